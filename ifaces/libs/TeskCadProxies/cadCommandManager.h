// The registry of the commands of one scripting root: commands are
// registered, unregistered, looked up and listed by name, always with the
// root they belong to.
#pragma once

#include "cadCommand.h"

namespace TeskCadProxies {

class cadCommandManagerC : public familyInterfaceT<cadCommandManagerC, proxyObjectC> {
public:
    static const proxyClassInfoS& classInfo();

    virtual mzIDispatchC GetDispatch() = 0;
    virtual int RegisterCommand(ProxyPtrT<cadScriptingRootC> root, ProxyPtrT<cadCommandC> command) = 0;
    virtual int UnregisterCommand(ProxyPtrT<cadScriptingRootC> root, ProxyPtrT<cadCommandC> command) = 0;
    virtual bool HasCommand(ProxyPtrT<cadScriptingRootC> root, mzComStringC name) = 0;
    // Null when the registry answers no object.
    virtual ProxyPtrT<cadCommandC> GetCommand(ProxyPtrT<cadScriptingRootC> root, mzComStringC name) = 0;
    // An element that is no string gives "".
    virtual stringListT GetRegisteredCommandNames(ProxyPtrT<cadScriptingRootC> root) = 0;
};

// Each operation sends the root first (the empty value for a null root).
template <class T = cadCommandManagerC>
class cadCommandManagerVBST : public T {
public:
    explicit cadCommandManagerVBST(const mzIDispatchC& dispatch) : dispatch_(dispatch) {}

    mzIDispatchC GetDispatch() override { return dispatch_; }
    int RegisterCommand(ProxyPtrT<cadScriptingRootC> root, ProxyPtrT<cadCommandC> command) override {
        return forwardCall<int>(dispatch_, "RegisterCommand", variantFromProxy(root), variantFromProxy(command));
    }
    int UnregisterCommand(ProxyPtrT<cadScriptingRootC> root, ProxyPtrT<cadCommandC> command) override {
        return forwardCall<int>(dispatch_, "UnregisterCommand", variantFromProxy(root), variantFromProxy(command));
    }
    bool HasCommand(ProxyPtrT<cadScriptingRootC> root, mzComStringC name) override {
        return forwardCall<bool>(dispatch_, "HasCommand", variantFromProxy(root), name);
    }
    ProxyPtrT<cadCommandC> GetCommand(ProxyPtrT<cadScriptingRootC> root, mzComStringC name) override {
        return proxyFromVariant<cadCommandC>(
            forwardCall<mzComVariantC>(dispatch_, "GetCommand", variantFromProxy(root), name));
    }
    stringListT GetRegisteredCommandNames(ProxyPtrT<cadScriptingRootC> root) override {
        return stringListFrom(forwardCall<mzComVariantArrayC>(dispatch_, "GetRegisteredCommandNames", variantFromProxy(root)));
    }

protected:
    mzIDispatchC dispatch_;
};

// Null for null, the native manager itself, else a new wrapper; no type is
// asked.
template <>
ProxyPtrT<cadCommandManagerC> proxyFromDispatch<cadCommandManagerC>(const mzIDispatchC& dispatch);

}  // namespace TeskCadProxies
