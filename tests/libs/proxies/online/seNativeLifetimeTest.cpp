// Native commands and events must go before the engine connection stops:
// one still alive when it stops is warned about, one released before is
// not.
#include <string>

#include <gtest/gtest.h>

#include "SECommandProxy.h"
#include "TeskCadComm.h"
#include "engineTestHelpers.h"
#include "mzComLog.h"

using namespace TeskCadProxies::SE;

namespace {

// The least a native command needs: work that answers 1.
class idleCommandC : public SECommandProxyC {
public:
    int onExecute() override { return 1; }
};

// Counts the log records that contain the text anywhere.
int recordsWith(const std::string& text) {
    int n = 0;
    for (const auto& r : enginetest::logRecords()) n += r.text.find(text) != std::string::npos ? 1 : 0;
    return n;
}

TEST(NativeLifetime, WhatIsStillAliveWhenTheEngineStopsIsWarnedAbout) {
    enginetest::setLogLevel("tarvenn.codetrack", 5000);
    logChannelCodetrack.level = -2;
    // The engine connection must be up before native objects are made.
    ASSERT_TRUE(TeskCadComm::TeskCadCommInit(1));
    // These two stay alive across TeskCadCommTerm and are the ones warned about.
    ProxyPtrT<idleCommandC> liveCommand(new idleCommandC);
    ProxyPtrT<SEModelChangedEventProxyC> liveEvent(new SEModelChangedEventProxyC);
    {
        // Released before the end of this scope, and so before the connection stops; being enabled
        // does not bring a warning once the event is gone.
        ProxyPtrT<idleCommandC> gone(new idleCommandC);
        ProxyPtrT<SEModelSavedEventProxyC> goneEvent(new SEModelSavedEventProxyC);
        goneEvent->Enable();
    }
    EXPECT_EQ(recordsWith("was not destroyed before TeskCadCommTerm"), 0);
    EXPECT_TRUE(TeskCadComm::TeskCadCommTerm());
    // Exactly one command warning and one event warning: one record for each live object.
    EXPECT_EQ(recordsWith("Warning: native command was not destroyed before TeskCadCommTerm stopped the engine connection"),
              1);
    EXPECT_EQ(recordsWith("Warning: native event was not destroyed before TeskCadCommTerm stopped the engine connection"), 1);
}

}  // namespace
