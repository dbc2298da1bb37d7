// The options provider class: method table, registrar and converter.
#include "cadOptionsProvider.h"

#include "cadProxies.h"

namespace TeskCadProxies {

namespace {

// The registrar for cadOptionsProviderC, kept linked by the reference to classInfo in
// cadProxyClasses.cpp.
proxyAutoRegisterT<cadOptionsProviderC> registerCadOptionsProvider;

}  // namespace

const proxyClassInfoS& cadOptionsProviderC::classInfo() {
    typedef cadOptionsProviderC X;
    // Fourteen entries. AddBooleanOption counts 5 (the name, the value and three strings), while
    // GetOptionNames and GetSectionKey take none. HasOption and the typed get and set entries have
    // the same names and counts as in the callback's table, matching the methods namedOptionsVBST
    // forwards for both classes.
    static const proxyMethodEntryS methods[] = {
        familyMethod<&X::AddBooleanOption>("AddBooleanOption", 5),
        familyMethod<&X::GetOptionNames>("GetOptionNames", 0),
        familyMethod<&X::GetOptionMetaData>("GetOptionMetaData", 1),
        familyMethod<&X::GetSectionKey>("GetSectionKey", 0),
        familyMethod<&X::SetSectionKey>("SetSectionKey", 1),
        familyMethod<&X::HasOption>("HasOption", 1),
        familyMethod<&X::GetStringOption>("GetStringOption", 1),
        familyMethod<&X::GetIntegerOption>("GetIntegerOption", 1),
        familyMethod<&X::GetDoubleOption>("GetDoubleOption", 1),
        familyMethod<&X::GetBooleanOption>("GetBooleanOption", 1),
        familyMethod<&X::SetStringOption>("SetStringOption", 2),
        familyMethod<&X::SetIntegerOption>("SetIntegerOption", 2),
        familyMethod<&X::SetDoubleOption>("SetDoubleOption", 2),
        familyMethod<&X::SetBooleanOption>("SetBooleanOption", 2),
        familyTableEnd,
    };
    // Built once, on the first call. Its parent is proxyObjectC, as in the familyInterfaceT base.
    static const proxyClassInfoS info = familyRecord<proxyObjectC>("cadOptionsProviderC", methods);
    return info;
}

template <>
ProxyPtrT<cadOptionsProviderC> proxyFromDispatch<cadOptionsProviderC>(const mzIDispatchC& dispatch) {
    // cadOptionsProviderVBST adds the provider's five own methods on top of the named-option
    // forwarding it shares with the callback wrapper.
    return nativeOrWrap<cadOptionsProviderC, cadOptionsProviderVBST<cadOptionsProviderC>>(dispatch);
}

}  // namespace TeskCadProxies
