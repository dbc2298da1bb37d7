// Events and the event manager: what the wrappers send, native events
// handed back as themselves, the operations scripts cannot call, and the
// subscription number taken strictly or converted.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "nativeObjects.h"
#include "scriptObjects.h"

using namespace proxiestest;

namespace {

typedef std::vector<std::string> linesT;

// Walks the class's method table up to the entry whose name is null. It answers the first entry
// with the given name, or nullptr when none matches.
const proxyMethodEntryS* entryOf(const proxyClassInfoS& record, const char* name) {
    for (const proxyMethodEntryS* e = record.methods; e->name; ++e)
        if (std::string(e->name) == name) return e;
    return nullptr;
}

// The catalog's script event manager, keeping the last event registered,
// and its script event.
const wchar_t* const kEventScript =
    L"Class EventManager\n"
    L"  Private lastName\n"
    L"  Private lastEvent\n"
    L"  Public Function RegisterEvent(name, event)\n"
    L"    lastName = name\n"
    L"    If IsObject(event) Then Set lastEvent = event Else lastEvent = event\n"
    L"    RegisterEvent = 1\n"
    L"  End Function\n"
    L"  Public Function RegisterCadOptions(options)\n"
    L"    RegisterCadOptions = 1\n"
    L"  End Function\n"
    L"  Public Function GetEvent(name)\n"
    L"    GetEvent = Empty\n"
    L"    If name <> lastName Then Exit Function\n"
    L"    If IsObject(lastEvent) Then Set GetEvent = lastEvent Else GetEvent = lastEvent\n"
    L"  End Function\n"
    L"End Class\n"
    L"Class Event\n"
    L"  Public Function NotifySubscribers(arguments)\n"
    L"    NotifySubscribers = 1\n"
    L"  End Function\n"
    L"  Public Function RemoveSubscription(number)\n"
    L"    RemoveSubscription = 1\n"
    L"  End Function\n"
    L"End Class\n"
    L"Class Plain\n"
    L"End Class\n";

TEST(EventManagerWrapper, NullEventsAndOptionsGoAsEmptyValuesAndNativeEventsComeBack) {
    mzComPtrT<mzIDispatch> script = scriptObject(kEventScript, L"New EventManager");
    ProxyPtrT<cadEventManagerC> manager = proxyFromDispatch<cadEventManagerC>(mzIDispatchC(script));
    // Null event and option-manager proxies reach the script as empty values.
    EXPECT_EQ(manager->RegisterEvent(mzComStringC("E"), ProxyPtrT<cadEventC>()), 1);
    EXPECT_EQ(manager->RegisterCadOptions(ProxyPtrT<cadOptionManagerC>()), 1);
    EXPECT_EQ(scriptCalls(script), (linesT{"RegisterEvent/1(string:E,empty)", "RegisterCadOptions/1(empty)"}));

    // The script keeps the native event it was given and answers it back.
    auto* native = new nativeEventC;
    mzComPtrT<mzIDispatch> held = holdAsDispatch(native);
    // The native event goes to the script as its held dispatch. The script keeps it, and GetEvent
    // answers the native object itself.
    manager->RegisterEvent(mzComStringC("ModelChanged"), ProxyPtrT<cadEventC>(native));
    EXPECT_EQ(scriptCalls(script).back(), "RegisterEvent/1(string:ModelChanged," + objectTag(held.get()) + ")");
    EXPECT_EQ(manager->GetEvent(mzComStringC("ModelChanged")).get(), native);
    // An unknown name leaves GetEvent at Empty, which converts to a null proxy.
    EXPECT_FALSE(manager->GetEvent(mzComStringC("Unknown")));
}

TEST(EventByName, NamesWithoutEntryAreNoMembersOfNativeObjects) {
    auto* event = new nativeEventC;
    mzComPtrT<mzIDispatch> heldEvent = holdAsDispatch(event);
    auto* manager = new nativeEventManagerC(mzIDispatchC(scriptObject(kEventScript, L"New Plain")));
    mzComPtrT<mzIDispatch> heldManager = holdAsDispatch(manager);
    // Neither GetEventNames on the manager nor NotifySubscribers on the native event can be called
    // by name. Both fail with rc 4 and a source saying the name is not a member of the object.
    byNameS names = callByName(heldManager.get(), "GetEventNames");
    byNameS notify = callByName(heldEvent.get(), "NotifySubscribers",
                                listOf({mzComVariantC(scriptObject(kEventScript, L"New Plain"))}));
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
    mzComPtrT<mzIDispatch> object = scriptObject(kEventScript, L"New Event");
    // Builds the event wrapper directly over the script object instead of through
    // proxyFromDispatch.
    cadEventVBST<cadEventC> event{mzIDispatchC(object)};
    mzComPtrT<mzIDispatch> arguments = scriptObject(kEventScript, L"New Plain");
    // NotifySubscribers sends only the argument object, and RemoveSubscription sends the int 3.
    EXPECT_EQ(event.NotifySubscribers(mzIDispatchC(arguments)), 1);
    EXPECT_EQ(event.RemoveSubscription(3), 1);
    EXPECT_EQ(scriptCalls(object),
              (linesT{"NotifySubscribers/1(" + objectTag(arguments.get()) + ")", "RemoveSubscription/1(int:3)"}));
}

TEST(EventByName, TheSubscriptionNumberIsTakenStrictlyOrConverted) {
    auto* event = new nativeEventC;
    mzComPtrT<mzIDispatch> held = holdAsDispatch(event);
    // The stub of the RemoveSubscription entry is called directly; its last argument is false for
    // the strict pass and true for the converting pass.
    const proxyMethodEntryS* remove = entryOf(cadEventC::classInfo(), "RemoveSubscription");
    ASSERT_NE(remove, nullptr);
    proxyAutoParaListC arguments(listOf({mzComVariantC(true)}));
    proxyAutoTypeCastC result;
    proxyTypeListT types = nullptr;
    void* target = static_cast<proxyObjectC*>(event);
    // In the strict pass, true is not taken as the number, so the stub throws and the native
    // method is never reached.
    EXPECT_THROW(remove->stub(target, arguments, result, types, false), proxyAutoTypeCastExceptionC);
    EXPECT_TRUE(event->calls.empty());
    // In the converting pass, true becomes 1, as the native log shows.
    remove->stub(target, arguments, result, types, true);
    EXPECT_EQ(event->calls, (linesT{"RemoveSubscription(1)"}));
    // By name, the string "two" is refused as the subscription number.
    byNameS text = callByName(held.get(), "RemoveSubscription", listOf({mzComVariantC("two")}));
    EXPECT_NE(text.rc, 0u);
}

}  // namespace
