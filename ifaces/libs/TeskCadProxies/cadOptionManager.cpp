// The option manager class: method table, registrar and converter.
#include "cadOptionManager.h"

#include "cadProxies.h"

namespace TeskCadProxies {

namespace {

// The registrar for cadOptionManagerC. It stays linked because cadProxyClasses.cpp refers to
// classInfo in this unit.
proxyAutoRegisterT<cadOptionManagerC> registerCadOptionManager;

// The taker for a string argument. familyMethodTaking lists one taker per parameter, so the
// creation-option getters need this one for the name that follows the node.
typedef takeAsT<mzComStringC> takeNameT;

}  // namespace

const proxyClassInfoS& cadOptionManagerC::classInfo() {
    typedef cadOptionManagerC X;
    // Each entry pairs a member with its script name and argument count; for example,
    // SetStringOption takes section, name and value, so 3. SetCadCallback and the creation-option
    // methods use familyMethodTaking to set their own takers: takeNativeProxyT reads the callback,
    // takeMetaNodeT reads the node.
    static const proxyMethodEntryS methods[] = {
        familyMethod<&X::GetConfigKey>("GetConfigKey", 0),
        familyMethod<&X::SetConfigKey>("SetConfigKey", 1),
        familyMethodTaking<&X::SetCadCallback, takeNativeProxyT<cadOptionCallbackC>>("SetCadCallback", 1),
        familyMethod<&X::GetStringOption>("GetStringOption", 2),
        familyMethod<&X::GetIntegerOption>("GetIntegerOption", 2),
        familyMethod<&X::GetDoubleOption>("GetDoubleOption", 2),
        familyMethod<&X::GetBooleanOption>("GetBooleanOption", 2),
        familyMethod<&X::SetStringOption>("SetStringOption", 3),
        familyMethod<&X::SetIntegerOption>("SetIntegerOption", 3),
        familyMethod<&X::SetDoubleOption>("SetDoubleOption", 3),
        familyMethod<&X::SetBooleanOption>("SetBooleanOption", 3),
        familyMethod<&X::GetOptionCollection>("GetOptionCollection", 2),
        familyMethodTaking<&X::GetStringCreationOption, takeMetaNodeT, takeNameT>("GetStringCreationOption", 2),
        familyMethodTaking<&X::GetIntegerCreationOption, takeMetaNodeT, takeNameT>("GetIntegerCreationOption", 2),
        familyMethodTaking<&X::GetDoubleCreationOption, takeMetaNodeT, takeNameT>("GetDoubleCreationOption", 2),
        familyMethodTaking<&X::GetBooleanCreationOption, takeMetaNodeT, takeNameT>("GetBooleanCreationOption", 2),
        familyMethodTaking<&X::InitCreationOptions, takeMetaNodeT>("InitCreationOptions", 1),
        familyMethod<&X::RegisterOptionsProvider>("RegisterOptionsProvider", 1),
        familyMethod<&X::UnregisterOptionsProvider>("UnregisterOptionsProvider", 1),
        familyMethod<&X::GetOptionsProviders>("GetOptionsProviders", 0),
        familyMethod<&X::GetOptionsProvider>("GetOptionsProvider", 1),
        familyTableEnd,
    };
    // Built once, on the first call. It names proxyObjectC as parent, matching the
    // familyInterfaceT base.
    static const proxyClassInfoS info = familyRecord<proxyObjectC>("cadOptionManagerC", methods);
    return info;
}

template <>
ProxyPtrT<cadOptionManagerC> proxyFromDispatch<cadOptionManagerC>(const mzIDispatchC& dispatch) {
    // The wrapper is cadOptionManagerVBST on cadOptionManagerC itself, so every method forwards by
    // the name in the table above.
    return nativeOrWrap<cadOptionManagerC, cadOptionManagerVBST<cadOptionManagerC>>(dispatch);
}

}  // namespace TeskCadProxies
