// The coordinate system feature definition class: method table, registrar and converter.
#include "cadCsysFeatureDefinition.h"

#include "cadProxies.h"

namespace TeskCadProxies {

namespace {

// A namespace-scope object with internal linkage, so its constructor runs once during this file's
// static initialization, and its name clashes with no other file's registrar.
proxyAutoRegisterT<cadCsysFeatureDefinitionC> registerCadCsysFeatureDefinition;

}  // namespace

const proxyClassInfoS& cadCsysFeatureDefinitionC::classInfo() {
    typedef cadCsysFeatureDefinitionC X;
    static const proxyMethodEntryS methods[] = {
        familyMethod<&X::GetPosition>("GetPosition", 0),
        familyTableEnd,
    };
    // Built once, on the first call, from the table above; cadFeatureDefinitionC matches the base
    // named in the class's familyInterfaceT.
    static const proxyClassInfoS info = familyRecord<cadFeatureDefinitionC>("cadCsysFeatureDefinitionC", methods);
    return info;
}

template <>
ProxyPtrT<cadCsysFeatureDefinitionC> proxyFromDispatch<cadCsysFeatureDefinitionC>(const mzIDispatchC& dispatch) {
    return featureKindFromDispatch<cadCsysFeatureDefinitionC, cadCsysFeatureDefinitionVBST<cadCsysFeatureDefinitionC>>(
        dispatch, csysFeatureType);
}

}  // namespace TeskCadProxies
