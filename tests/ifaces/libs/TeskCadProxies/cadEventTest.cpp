// Events and the event manager: what the wrappers send, native events
// handed back as themselves, the operations scripts cannot call, and the
// subscription number taken strictly or converted.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "nativeObjects.h"
#include "answeringObjects.h"

using namespace proxiestest;

namespace {

typedef std::vector<std::string> linesT;

const proxyMethodEntryS* entryOf(const proxyClassInfoS& record, const char* name) {
    for (const proxyMethodEntryS* e = record.methods; e->name; ++e)
        if (std::string(e->name) == name) return e;
    return nullptr;
}

TEST(EventManagerWrapper, NullEventsAndOptionsGoAsEmptyValuesAndNativeEventsComeBack) {
    answeringObjectC* script = nullptr;
    ProxyPtrT<cadEventManagerC> manager =
        proxyFromDispatch<cadEventManagerC>(mzIDispatchC(answeringObjectC::make(&script)));
    script->answer("RegisterEvent", mzComVariantC(1));
    script->answer("RegisterCadOptions", mzComVariantC(1));
    EXPECT_EQ(manager->RegisterEvent(mzComStringC("E"), ProxyPtrT<cadEventC>()), 1);
    EXPECT_EQ(manager->RegisterCadOptions(ProxyPtrT<cadOptionManagerC>()), 1);
    EXPECT_EQ(script->callLines(), (linesT{"RegisterEvent/1(string:E,empty)", "RegisterCadOptions/1(empty)"}));

    auto* native = new nativeEventC;
    mzComPtrT<mzIDispatch> held = holdAsDispatch(native);
    manager->RegisterEvent(mzComStringC("ModelChanged"), ProxyPtrT<cadEventC>(native));
    script->answer("GetEvent", script->calls().back().values[1]);
    EXPECT_EQ(manager->GetEvent(mzComStringC("ModelChanged")).get(), native);
    script->answer("GetEvent", mzComVariantC());
    EXPECT_FALSE(manager->GetEvent(mzComStringC("Unknown")));
}

TEST(EventByName, NamesWithoutEntryAreNoMembersOfNativeObjects) {
    auto* event = new nativeEventC;
    mzComPtrT<mzIDispatch> heldEvent = holdAsDispatch(event);
    auto* manager = new nativeEventManagerC(mzIDispatchC(answeringObjectC::make()));
    mzComPtrT<mzIDispatch> heldManager = holdAsDispatch(manager);
    byNameS names = callByName(heldManager.get(), "GetEventNames");
    byNameS notify = callByName(heldEvent.get(), "NotifySubscribers", listOf({mzComVariantC(answeringObjectC::make())}));
    for (const byNameS* c : {&names, &notify}) {
        EXPECT_EQ(c->rc, 4u);
        EXPECT_NE(c->source().find("is not member of object"), std::string::npos) << c->source();
    }

    // The event of "RegisterEvent" must be an object.
    byNameS text = callByName(heldManager.get(), "RegisterEvent", listOf({mzComVariantC("E"), mzComVariantC("x")}));
    EXPECT_NE(text.rc, 0u);
    EXPECT_NE(text.description().find("type mismatch on parameter 2"), std::string::npos) << text.description();
}

TEST(EventWrapper, NotifySubscribersSendsTheArgumentObjectAlone) {
    answeringObjectC* script = nullptr;
    mzComPtrT<mzIDispatch> object = answeringObjectC::make(&script);
    cadEventVBST<cadEventC> event{mzIDispatchC(object)};
    script->answer("NotifySubscribers", mzComVariantC(1));
    script->answer("RemoveSubscription", mzComVariantC(1));
    mzComPtrT<mzIDispatch> arguments = answeringObjectC::make();
    EXPECT_EQ(event.NotifySubscribers(mzIDispatchC(arguments)), 1);
    EXPECT_EQ(event.RemoveSubscription(3), 1);
    EXPECT_EQ(script->callLines(), (linesT{"NotifySubscribers/1(object)", "RemoveSubscription/1(int:3)"}));
    EXPECT_EQ(identityOf(script->calls()[0].values[0]), identityOf(arguments.get()));
}

TEST(EventByName, TheSubscriptionNumberIsTakenStrictlyOrConverted) {
    auto* event = new nativeEventC;
    mzComPtrT<mzIDispatch> held = holdAsDispatch(event);
    const proxyMethodEntryS* remove = entryOf(cadEventC::classInfo(), "RemoveSubscription");
    ASSERT_NE(remove, nullptr);
    proxyAutoParaListC arguments(listOf({mzComVariantC(true)}));
    proxyAutoTypeCastC result;
    proxyTypeListT types = nullptr;
    void* target = static_cast<proxyObjectC*>(event);
    EXPECT_THROW(remove->stub(target, arguments, result, types, false), proxyAutoTypeCastExceptionC);
    EXPECT_TRUE(event->calls.empty());
    remove->stub(target, arguments, result, types, true);
    EXPECT_EQ(event->calls, (linesT{"RemoveSubscription(1)"}));
    byNameS text = callByName(held.get(), "RemoveSubscription", listOf({mzComVariantC("two")}));
    EXPECT_NE(text.rc, 0u);
}

}  // namespace
