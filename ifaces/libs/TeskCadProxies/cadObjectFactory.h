// The catalog's object factory ("iface.cadobjectfactory"): objects made by
// builder name, the registration of builders, and in-process objects.
#pragma once

#include "cadObjectBuilder.h"

namespace TeskCadProxies {

class cadObjectFactoryC : public familyInterfaceT<cadObjectFactoryC, proxyObjectC> {
public:
    static const proxyClassInfoS& classInfo();

    virtual mzIDispatchC GetDispatch() = 0;
    virtual int RegisterBuilder(ProxyPtrT<cadScriptingRootC> root, mzComStringC name,
                                ProxyPtrT<cadObjectBuilderC> builder) = 0;
    virtual int RegisterBuilder(mzComStringC name, ProxyPtrT<cadObjectBuilderC> builder) = 0;
    virtual int UnregisterBuilder(ProxyPtrT<cadScriptingRootC> root, mzComStringC name) = 0;
    virtual int UnregisterBuilder(mzComStringC name) = 0;
    virtual stringListT GetBuilderNames(ProxyPtrT<cadScriptingRootC> root) = 0;
    virtual stringListT GetBuilderNames() = 0;
    // The made object; null, without failure, when the answer holds none.
    virtual mzIDispatchC Build(mzComStringC name) = 0;
    virtual mzIDispatchC CreateInProcessObject(mzComStringC name) = 0;
    virtual mzIDispatchC GetInProcessObject(mzComStringC name) = 0;
};

// The wrapper on the factory component. The in-process objects go by the
// names the component answers, "createInProcesObject" and
// "getInProcessObject".
class cadObjectFactoryVBSC : public cadObjectFactoryC {
public:
    explicit cadObjectFactoryVBSC(const mzIDispatchC& dispatch) : dispatch_(dispatch) {}
    // On a new "iface.cadobjectfactory"; on a null dispatch when it cannot
    // be created (every call then fails).
    cadObjectFactoryVBSC() : dispatch_(createComponentDispatch(mzComStringC("iface.cadobjectfactory"))) {}

    mzIDispatchC GetDispatch() override { return dispatch_; }
    int RegisterBuilder(ProxyPtrT<cadScriptingRootC> root, mzComStringC name,
                        ProxyPtrT<cadObjectBuilderC> builder) override;
    int RegisterBuilder(mzComStringC name, ProxyPtrT<cadObjectBuilderC> builder) override;
    int UnregisterBuilder(ProxyPtrT<cadScriptingRootC> root, mzComStringC name) override;
    int UnregisterBuilder(mzComStringC name) override;
    stringListT GetBuilderNames(ProxyPtrT<cadScriptingRootC> root) override;
    stringListT GetBuilderNames() override;
    mzIDispatchC Build(mzComStringC name) override;
    mzIDispatchC CreateInProcessObject(mzComStringC name) override;
    mzIDispatchC GetInProcessObject(mzComStringC name) override;

protected:
    mzIDispatchC dispatch_;
};

}  // namespace TeskCadProxies
