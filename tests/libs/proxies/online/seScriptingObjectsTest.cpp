// The native commands and model events and the Solid Edge scripting root
// with its command and event managers, against the engine stand-in: the
// command protocol as the observers see it, the events' switches and
// notifications, and the singletons' life cycle with what they register.
#include <algorithm>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "SECommandProxy.h"
#include "SEScriptingRootProxy.h"
#include "answeringObjects.h"
#include "engineCalls.h"
#include "serviceTestHelpers.h"

using namespace proxiestest;
using namespace TeskCadProxies;
using namespace TeskCadProxies::SE;

namespace {

typedef std::vector<std::string> linesT;

// A command whose work the test sets: a result, or an exception thrown.
class testCommandC : public SECommandProxyC {
public:
    enum class doE { answer, throwCad, throwComponent };
    doE what = doE::answer;
    int answer = 0;

    // The observer is handed to the base command's "AddObserver" by name; the call's result is
    // ignored.
    void addObserver(const mzIDispatchC& observer) {
        mzComVariantC ignored;
        baseCommand().invokeByName(mzComStringC("AddObserver"), 1, dispatchPackArguments(observer), ignored);
    }
    int onExecute() override {
        // A CAD exception with number 9; Execute turns it into a proxy exception with code 1,
        // while the observers get an object keeping 9.
        if (what == doE::throwCad) throw cadExceptionC(9, mzComStringC("Geo"), mzComStringC("bad"));
        if (what == doE::throwComponent)
            throw mzComPtrT<mzIException>(static_cast<mzIException*>(
                new mzComExceptionC(4, mzComStringC("Script"), mzComStringC("as it came"))));
        return answer;
    }
};

// Reads the dictionary's "Item" of the key through dispatch.
mzComVariantC itemOf(const mzComVariantC& dictionary, const char* key) {
    mzIDispatchC d = dispatchFromVariant(dictionary);
    return d.invoke(mzComStringC("Item"), mzComStringC(key));
}

// The observer's calls as "<text>" (the first argument).
linesT notifications(answeringObjectC* observer) {
    linesT out;
    // A call without arguments gives an empty string, so every call keeps its place in the list.
    for (const auto& c : observer->calls()) out.push_back(c.arguments.empty() ? "" : c.arguments[0]);
    return out;
}

// Members are made in declaration order, so the observer object exists when the constructor
// registers it with the command.
struct commandFixtureS {
    answeringObjectC* observer = nullptr;
    mzComPtrT<mzIDispatch> observerObject = answeringObjectC::make(&observer);
    ProxyPtrT<testCommandC> command{new testCommandC};
    commandFixtureS() { command->addObserver(mzIDispatchC(observerObject)); }
};

TEST(NativeCommand, TheProtocolReportsBeginAndCompleteWithTheSuccessValue) {
    commandFixtureS f;
    const int from = engineCallCount();
    f.command->answer = 0;
    EXPECT_EQ(f.command->Execute(), 0);
    EXPECT_EQ(notifications(f.observer), (linesT{"string:OnBegin", "string:OnComplete"}));
    // The dictionary the observers got says "Success" 0 as an integer.
    const auto calls = f.observer->calls();
    // The OnComplete call's second value is the dictionary; its "Success" is the integer that
    // Execute returned.
    EXPECT_EQ(kindOf(itemOf(calls[1].values[1], "Success")), "int:0");
    // "ClearResults" comes before "OnBegin"; "ClearParameters" after the work.
    linesT order;
    // The part before the first '|' of each engine call line is the call's name.
    for (const auto& line : engineCallsSince(from, {"ClearResults", "NotifyObserver", "ClearParameters"}))
        order.push_back(line.substr(0, line.find('|')));
    EXPECT_EQ(order, (linesT{"ClearResults", "NotifyObserver", "ClearParameters", "NotifyObserver"}));
}

TEST(NativeCommand, ACadExceptionReachesTheObserversAsAnObjectAndTheScriptWithItsTexts) {
    commandFixtureS f;
    const int from = engineCallCount();
    f.command->what = testCommandC::doE::throwCad;
    try {
        f.command->Execute();
        ADD_FAILURE() << "Execute did not throw";
    } catch (const proxyExecuteExceptionC& e) {
        EXPECT_EQ(e.description.toStdString(), "bad");
        EXPECT_EQ(e.source.toStdString(), "Geo");
        // The proxy exception carries code 1 while the CAD exception had number 9.
        EXPECT_EQ(e.code, 1);
    }
    EXPECT_EQ(notifications(f.observer), (linesT{"string:OnBegin", "string:OnException"}));
    mzIDispatchC exception = dispatchFromVariant(itemOf(f.observer->calls()[1].values[1], "Exception"));
    ASSERT_TRUE(exception);
    EXPECT_EQ(kindOf(exception.getProperty(mzComStringC("Number"))), "int:9");
    EXPECT_EQ(kindOf(exception.getProperty(mzComStringC("Source"))), "string:Geo");
    EXPECT_EQ(kindOf(exception.getProperty(mzComStringC("Description"))), "string:bad");
    // An exception skips the ClearParameters that follows successful work.
    EXPECT_TRUE(engineCallsSince(from, {"ClearParameters"}).empty());
}

TEST(NativeCommand, AComponentExceptionPassesUnchangedAndAFailingProtocolCallDoesNotStopIt) {
    commandFixtureS f;
    f.command->what = testCommandC::doE::throwComponent;
    EXPECT_EQ(thrownBy([&] { f.command->Execute(); }).description, "as it came");
    // A component exception is not reported to the observers: only OnBegin.
    EXPECT_EQ(notifications(f.observer), (linesT{"string:OnBegin"}));

    commandFixtureS g;
    // ClearResults is made to fail; the command still runs and completes, and the failure is
    // turned off again before any assertion can stop the test.
    servicetest::failCall("ClearResults");
    g.command->answer = 3;
    EXPECT_EQ(g.command->Execute(), 3);
    servicetest::failCall("ClearResults", false);
    EXPECT_EQ(notifications(g.observer), (linesT{"string:OnBegin", "string:OnComplete"}));
}

TEST(NativeCommand, CloneIsNotImplemented) {
    ProxyPtrT<testCommandC> command(new testCommandC);
    try {
        command->Clone();
        ADD_FAILURE() << "Clone did not throw";
    } catch (const proxyExecuteExceptionC& e) {
        EXPECT_EQ(e.description.toStdString(), "Not Implemented");
        EXPECT_EQ(e.source.toStdString(), "Proxies");
        EXPECT_EQ(e.code, -1);
    }
}

TEST(ModelEvents, SwitchesAnswerWhetherTheyChangedAndOnlyAnEnabledEventNotifies) {
    ProxyPtrT<SEModelChangedEventProxyC> event(new SEModelChangedEventProxyC);
    // Enable and Disable answer 1 when they change the switch and 0 when it was already so.
    EXPECT_EQ(event->Enable(), 1);
    EXPECT_EQ(event->Enable(), 0);
    EXPECT_TRUE(event->IsEnabled());
    EXPECT_EQ(event->Disable(), 1);
    EXPECT_EQ(event->Disable(), 0);

    answeringObjectC* subscriber = nullptr;
    mzComPtrT<mzIDispatch> held = answeringObjectC::make(&subscriber);
    event->AddSubscription(mzIDispatchC(held), mzComStringC("OnModelEvent"));
    const int from = engineCallCount();
    {
        // Records object creations while in scope; the disabled event's fire must create no
        // dictionary.
        creationLogC creations;
        // A disabled event still answers 1 from fire, but its subscriber gets no call.
        EXPECT_EQ(event->fire(), 1);
    }
    EXPECT_TRUE(subscriber->calls().empty());
    for (const auto& line : engineCallsSince(from, {"create"}))
        EXPECT_EQ(line.find("scripting.dictionary"), std::string::npos) << line;

    event->Enable();
    EXPECT_EQ(event->fire(), 1);
    ASSERT_EQ(subscriber->calls().size(), 1u);
    // The subscriber gets one dictionary naming the event.
    EXPECT_EQ(kindOf(itemOf(subscriber->calls()[0].values[0], "EventName")), "string:ModelChanged");

    // suspend and resume keep the switch; resume alone changes nothing.
    event->suspend();
    EXPECT_FALSE(event->IsEnabled());
    event->resume();
    EXPECT_TRUE(event->IsEnabled());
    event->Disable();
    event->resume();
    EXPECT_FALSE(event->IsEnabled());
}

// --- Root and managers -------------------------------------------------------------

int count(const linesT& lines, const std::string& text) {
    return int(std::count_if(lines.begin(), lines.end(), [&](const std::string& l) { return l.find(text) != std::string::npos; }));
}

TEST(SolidEdgeRoot, MadeOnceRegistersTheCommandsOnceAndAgainAfterTeardown) {
    EXPECT_FALSE(SEScriptingRootProxyC::Instance());
    // Teardown with no root does nothing and must not fail.
    SEScriptingRootProxyC::Teardown();  // nothing to do
    const int from = engineCallCount();
    auto root = SEScriptingRootProxyC::InitInstance();
    ASSERT_TRUE(root);
    // A second InitInstance answers the same root and registers nothing more.
    auto again = SEScriptingRootProxyC::InitInstance();
    EXPECT_EQ(root.get(), again.get());
    linesT calls = engineCallsSince(from, {"loadPackage", "SetName"});
    // The package is loaded once, and each of the two commands is named and registered once.
    EXPECT_EQ(count(calls, "loadPackage|int:0|package.cadproxy.solidedge|"), 1);
    EXPECT_EQ(count(calls, "PlaceDocument"), 1);
    EXPECT_EQ(count(calls, "LoadKx2AndPlace"), 1);
    EXPECT_EQ(engineCallsSince(from, {"RegisterCommand"}).size(), 2u);
    EXPECT_TRUE(SECommandManagerProxyC::Instance());

    // The references are released before Teardown; after it both the root and the command manager
    // are gone.
    root.release();
    again.release();
    SEScriptingRootProxyC::Teardown();
    EXPECT_FALSE(SEScriptingRootProxyC::Instance());
    EXPECT_FALSE(SECommandManagerProxyC::Instance());
    const int second = engineCallCount();
    root = SEScriptingRootProxyC::InitInstance();
    // A new root after teardown registers both commands and loads the package again.
    EXPECT_EQ(engineCallsSince(second, {"RegisterCommand"}).size(), 2u);
    EXPECT_EQ(count(engineCallsSince(second, {"loadPackage"}), "package.cadproxy.solidedge"), 1);
    root.release();
    SEScriptingRootProxyC::Teardown();
}

TEST(SolidEdgeRoot, WithoutTheScriptManagerTheRootStaysEmpty) {
    enginetest::refuseInterface("tvntools.scriptmanager");
    // The refused script manager makes InitInstance throw and leaves no root; the refusal is
    // lifted before the check.
    EXPECT_THROW(SEScriptingRootProxyC::InitInstance(), proxyExecuteExceptionC);
    enginetest::refuseInterface("tvntools.scriptmanager", false);
    EXPECT_FALSE(SEScriptingRootProxyC::Instance());
}

TEST(SolidEdgeEventManager, RegistersEventsAndOptionsAndUnregistersThemEvenWhenOneFails) {
    auto rootObject = SEScriptingRootProxyC::InitInstance();
    ProxyPtrT<cadScriptingRootC> root(rootObject.get());
    const int from = engineCallCount();
    auto manager = SEEventManagerProxyC::InitInstance(root);
    ASSERT_TRUE(manager);
    // A second InitInstance answers the same manager and registers nothing more.
    EXPECT_EQ(manager.get(), SEEventManagerProxyC::InitInstance(root).get());
    linesT made = engineCallsSince(from, {"RegisterEvent", "RegisterCadOptions"});
    // Registration order: ModelChanged, then ModelSaved, then the CAD options.
    ASSERT_EQ(made.size(), 3u);
    EXPECT_NE(made[0].find("ModelChanged"), std::string::npos);
    EXPECT_NE(made[1].find("ModelSaved"), std::string::npos);
    EXPECT_EQ(made[2].substr(0, made[2].find('|')), "RegisterCadOptions");
    // The events come back as the native objects.
    auto changed = manager->GetEvent(mzComStringC("ModelChanged"));
    EXPECT_TRUE(dynamic_cast<SEModelChangedEventProxyC*>(changed.get()));
    changed.release();

    // The root's teardown leaves the event manager.
    rootObject.release();
    root.release();
    SEScriptingRootProxyC::Teardown();
    EXPECT_TRUE(SEEventManagerProxyC::Instance());

    manager.release();
    // Unregistering ModelChanged fails; teardown must still unregister the rest and clear the
    // instance.
    servicetest::failCall("UnregisterEvent:ModelChanged");
    const int down = engineCallCount();
    SEEventManagerProxyC::Teardown();
    servicetest::failCall("UnregisterEvent:ModelChanged", false);
    linesT gone = engineCallsSince(down, {"UnregisterCadOptions", "UnregisterEvent"});
    // Unregistering runs opposite to registering: the options first, then ModelChanged, then
    // ModelSaved, whose call is made even though the one before failed.
    ASSERT_EQ(gone.size(), 3u);
    EXPECT_EQ(gone[0].substr(0, gone[0].find('|')), "UnregisterCadOptions");
    EXPECT_NE(gone[1].find("ModelChanged"), std::string::npos);
    EXPECT_NE(gone[2].find("ModelSaved"), std::string::npos);
    EXPECT_FALSE(SEEventManagerProxyC::Instance());
}

}  // namespace
