// The command manager class: method table, registrar and converter.
#include "cadCommandManager.h"

#include "cadProxies.h"

namespace TeskCadProxies {

namespace {

// The registrar is a namespace-scope object constructed at static initialization, with its name
// kept private to this file.
proxyAutoRegisterT<cadCommandManagerC> registerCadCommandManager;

}  // namespace

const proxyClassInfoS& cadCommandManagerC::classInfo() {
    typedef cadCommandManagerC X;
    // The counts include the root. GetRegisteredCommandNames takes the root alone, so 1. Every
    // other entry takes the root plus a command or a name, so 2.
    static const proxyMethodEntryS methods[] = {
        familyMethod<&X::RegisterCommand>("RegisterCommand", 2),
        familyMethod<&X::UnregisterCommand>("UnregisterCommand", 2),
        familyMethod<&X::HasCommand>("HasCommand", 2),
        familyMethod<&X::GetCommand>("GetCommand", 2),
        familyMethod<&X::GetRegisteredCommandNames>("GetRegisteredCommandNames", 1),
        familyTableEnd,
    };
    // The parent is proxyObjectC, the interface's base.
    static const proxyClassInfoS info = familyRecord<proxyObjectC>("cadCommandManagerC", methods);
    return info;
}

template <>
ProxyPtrT<cadCommandManagerC> proxyFromDispatch<cadCommandManagerC>(const mzIDispatchC& dispatch) {
    // The type is not checked, so any dispatch that is not native is wrapped as a manager.
    return nativeOrWrap<cadCommandManagerC, cadCommandManagerVBST<cadCommandManagerC>>(dispatch);
}

}  // namespace TeskCadProxies
