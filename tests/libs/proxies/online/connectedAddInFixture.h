// The add-in object connected to the CAD stand-in in-process (under the
// main add-in's class id) and the application object made over it, as the
// connection road hands it to the engine.
#pragma once

#include "myAppProxy.h"
#include "addInTestHelpers.h"
#include "seAddIn.h"
#include "seToolsFixture.h"

namespace proxiestest {

// The integer a script method answered; -99 when it answered none.
inline int intOf(const mzComVariantC& v) {
    int out = -99;
    v.toInt(&out);
    return out;
}

class connectedAddInFixtureC : public setoolstest::toolsFixtureC {
protected:
    void SetUp() override {
        toolsFixtureC::SetUp();
        ASSERT_TRUE(addintest::addMainAddIn(*app.get(), addIn, object));
        ASSERT_EQ(object->raw_OnConnection(app->dispatch(), solidedge::connectAtStartup, addIn->dispatch()), S_OK);
        appObject = ProxyPtrT<myAppProxy>(new myAppProxy(object));
    }
    // A test that ends the connection itself releases the add-in object and
    // leaves object null.
    void TearDown() override {
        appObject = ProxyPtrT<myAppProxy>();
        if (object) {
            object->raw_OnDisconnection(solidedge::disconnectAtShutdown);
            object->Release();
            object = nullptr;
        }
        toolsFixtureC::TearDown();
    }

    sestandin::seAddInC* addIn = nullptr;
    ATL::CComObject<CSEAddIn>* object = nullptr;
    ProxyPtrT<myAppProxy> appObject;
};

}  // namespace proxiestest
