// The Solid Edge scripting root, command manager and event manager: three
// process-wide singletons of the add-in, made at connection and released at
// disconnection.
//
// - The root wraps the engine object "iface.solidedge", which the catalog's
//   package "package.cadproxy.solidedge" implements; the root has the
//   engine load that package first.
// - The command manager wraps "iface.cadcommandmanager"; it registers the
//   add-in's native commands "PlaceDocument" and "LoadKx2AndPlace".
// - The event manager wraps the root's event manager; it registers the
//   model events "ModelChanged" and "ModelSaved" and the root's option
//   manager, and unregisters them when it goes.
#pragma once

#include "cadProxies.h"

namespace TeskCadProxies {
namespace SE {

class SEScriptingRootProxyC : public cadScriptingRootVBST<cadScriptingRootC> {
public:
    explicit SEScriptingRootProxyC(const mzIDispatchC& dispatch);
    ~SEScriptingRootProxyC() override;

    static const proxyClassInfoS& classInfo();
    static const mzIIDS& interfaceId();
    unsigned QueryInterface(const mzIIDS& id, mzIUnknown** cell) override;
    const proxyClassInfoS& getClassInfo() override;

    // Makes the root once (the package loaded, the command manager made)
    // and answers it. A missing "tvntools.scriptmanager" raises
    // proxyExecuteExceptionC and leaves the root empty.
    static mzComPtrT<SEScriptingRootProxyC> InitInstance();
    // The root; null before InitInstance and after Teardown.
    static mzComPtrT<SEScriptingRootProxyC> Instance();
    // Releases the command manager, then the root; nothing without a root.
    static void Teardown();
};

class SECommandManagerProxyC : public cadCommandManagerVBST<cadCommandManagerC> {
public:
    SECommandManagerProxyC();
    ~SECommandManagerProxyC() override;

    static const proxyClassInfoS& classInfo();
    static const mzIIDS& interfaceId();
    unsigned QueryInterface(const mzIIDS& id, mzIUnknown** cell) override;
    const proxyClassInfoS& getClassInfo() override;

    static mzComPtrT<SECommandManagerProxyC> InitInstance();
    static mzComPtrT<SECommandManagerProxyC> Instance();
    static void Teardown();
};

class SEEventManagerProxyC : public cadEventManagerVBST<cadEventManagerC> {
public:
    explicit SEEventManagerProxyC(const ProxyPtrT<cadScriptingRootC>& root);
    ~SEEventManagerProxyC() override;

    static mzComPtrT<SEEventManagerProxyC> InitInstance(const ProxyPtrT<cadScriptingRootC>& root);
    static mzComPtrT<SEEventManagerProxyC> Instance();
    static void Teardown();
};

}  // namespace SE
}  // namespace TeskCadProxies
