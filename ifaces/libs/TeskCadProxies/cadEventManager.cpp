// The event manager class: method table, registrar and converter.
#include "cadEventManager.h"

#include "cadProxies.h"

namespace TeskCadProxies {

namespace {

proxyAutoRegisterT<cadEventManagerC> registerCadEventManager;

}  // namespace

const proxyClassInfoS& cadEventManagerC::classInfo() {
    typedef cadEventManagerC X;
    // Ten entries with their parameter counts; GetEventNames and GetDispatch are left out.
    static const proxyMethodEntryS methods[] = {
        familyMethod<&X::GetCountEvents>("GetCountEvents", 0),
        familyMethod<&X::GetEvent>("GetEvent", 1),
        familyMethodTaking<&X::RegisterEvent, takeAsT<mzComStringC>, takeObjectAsProxyT<cadEventC>>("RegisterEvent", 2),
        familyMethod<&X::UnregisterEvent>("UnregisterEvent", 1),
        familyMethod<&X::DisableEvent>("DisableEvent", 1),
        familyMethod<&X::EnableEvent>("EnableEvent", 1),
        familyMethod<&X::DisableAllEvents>("DisableAllEvents", 0),
        familyMethod<&X::EnableAllEvents>("EnableAllEvents", 0),
        familyMethod<&X::RegisterCadOptions>("RegisterCadOptions", 1),
        familyMethod<&X::UnregisterCadOptions>("UnregisterCadOptions", 0),
        familyTableEnd,
    };
    // Built once on the first call and shared by every later one.
    static const proxyClassInfoS info = familyRecord<proxyObjectC>("cadEventManagerC", methods);
    return info;
}

template <>
ProxyPtrT<cadEventManagerC> proxyFromDispatch<cadEventManagerC>(const mzIDispatchC& dispatch) {
    // No type is asked; this is the same helper the event converter uses.
    return nativeOrWrap<cadEventManagerC, cadEventManagerVBST<cadEventManagerC>>(dispatch);
}

}  // namespace TeskCadProxies
