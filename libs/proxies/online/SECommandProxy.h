// The Solid Edge base of the add-in's native commands and the native events
// of Solid Edge: the model events "ModelChanged" and "ModelSaved", which
// the event manager registers and the add-in fires after Solid Edge
// commands.
#pragma once

#include "TeskCadProxiesCPP.h"

namespace TeskCadProxies {
namespace SE {

class SECommandProxyC : public cadCommandImplT<cadCommandC> {
public:
    static const proxyClassInfoS& classInfo();
    static const mzIIDS& interfaceId();
    unsigned QueryInterface(const mzIIDS& id, mzIUnknown** cell) override;
    const proxyClassInfoS& getClassInfo() override;
};

class SEEventProxyC : public cadEventImplT<cadEventC> {};

// A model event: starts disabled; fire sends {"EventName": its name} to
// the subscribers while enabled.
template <class Derived>
class SEModelEventProxyT : public SEEventProxyC {
public:
    ~SEModelEventProxyT() override {
        try {
            proxyExceptionGuard([&] { return onDisable(); });
        } catch (...) {
        }
    }

    static const mzIIDS& interfaceId() {
        static const mzIIDS id(Derived::classInfo().className);
        return id;
    }
    unsigned QueryInterface(const mzIIDS& id, mzIUnknown** cell) override {
        if (cell && id == interfaceId()) {
            mzComStoreInCell(cell, static_cast<mzIDispatch*>(this));
            return 0;
        }
        return SEEventProxyC::QueryInterface(id, cell);
    }
    const proxyClassInfoS& getClassInfo() override { return Derived::classInfo(); }

    bool onIsEnabled() override { return enabled != 0; }
    int onEnable() override {
        if (enabled) return 0;
        enabled = 1;
        return 1;
    }
    int onDisable() override {
        if (!enabled) return 0;
        enabled = 0;
        return 1;
    }

    // Notifies the subscribers when enabled; 1 always. An exception of the
    // notification leaves fire.
    int fire() {
        if (!enabled) return 1;
        mzIDispatchC data = createEngineDispatch("scripting.dictionary");
        callWithTextText(data, "Add", mzComStringC("EventName"), mzComStringC(Derived::eventName()));
        NotifySubscribers(data);
        return 1;
    }
    void suspend() {
        if (!enabled) return;
        enabled = 0;
        suspended = 1;
    }
    void resume() {
        if (!suspended) return;
        enabled = 1;
        suspended = 0;
    }

    unsigned char enabled = 0;
    unsigned char suspended = 0;
};

class SEModelChangedEventProxyC : public SEModelEventProxyT<SEModelChangedEventProxyC> {
public:
    static const proxyClassInfoS& classInfo();
    static const char* eventName() { return "ModelChanged"; }
};

class SEModelSavedEventProxyC : public SEModelEventProxyT<SEModelSavedEventProxyC> {
public:
    static const proxyClassInfoS& classInfo();
    static const char* eventName() { return "ModelSaved"; }
};

}  // namespace SE
}  // namespace TeskCadProxies
