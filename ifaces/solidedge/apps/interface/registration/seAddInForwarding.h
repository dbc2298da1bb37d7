// The ISolidEdgeAddIn methods of an add-in object, each handed on unchanged
// to the object's own raw_OnConnection, raw_OnConnectToEnvironment and
// raw_OnDisconnection. Both add-in classes derive from it with themselves as
// the argument.
#pragma once

#include <windows.h>
#include <oaidl.h>

#include "solidedge/seInterfaces.h"

template <class AddIn>
class solidEdgeAddInForwardT : public SolidEdgeFramework::ISolidEdgeAddIn {
public:
    STDMETHOD(OnConnection)(IDispatch* application, long connectMode, IDispatch* addInInstance) override {
        return self()->raw_OnConnection(application, connectMode, addInInstance);
    }
    STDMETHOD(OnConnectToEnvironment)(BSTR environmentCategory, IDispatch* environment,
                                      VARIANT_BOOL firstTime) override {
        return self()->raw_OnConnectToEnvironment(environmentCategory, environment, firstTime);
    }
    STDMETHOD(OnDisconnection)(long disconnectMode) override { return self()->raw_OnDisconnection(disconnectMode); }

private:
    AddIn* self() { return static_cast<AddIn*>(this); }
};
