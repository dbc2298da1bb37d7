// The attribute class: method table, registrar and converter.
#include "cadAttribute.h"

#include "cadProxies.h"

namespace TeskCadProxies {

namespace {

// Registrar object, constructed during static initialization.
proxyAutoRegisterT<cadAttributeC> registerCadAttribute;

}  // namespace

const proxyClassInfoS& cadAttributeC::classInfo() {
    typedef cadAttributeC X;
    // SetValue is the one entry with an argument count of 1; the four getters take 0.
    static const proxyMethodEntryS methods[] = {
        familyMethod<&X::GetAttributeClass>("GetAttributeClass", 0),
        familyMethod<&X::GetAttributeType>("GetAttributeType", 0),
        familyMethod<&X::IsReadOnly>("IsReadOnly", 0),
        familyMethod<&X::GetValue>("GetValue", 0),
        familyMethod<&X::SetValue>("SetValue", 1),
        familyTableEnd,
    };
    // Built once on the first call; the family it extends is cadObjectC.
    static const proxyClassInfoS info = familyRecord<cadObjectC>("cadAttributeC", methods);
    return info;
}

template <>
ProxyPtrT<cadAttributeC> proxyFromDispatch<cadAttributeC>(const mzIDispatchC& dispatch) {
    // A foreign dispatch is asked "GetObjectType" and is wrapped only when it answers exactly
    // "cadAttributeC".
    return nativeOrTypedWrap<cadAttributeC, cadAttributeVBST<cadAttributeC>>(dispatch, "GetObjectType",
                                                                            "cadAttributeC");
}

}  // namespace TeskCadProxies
