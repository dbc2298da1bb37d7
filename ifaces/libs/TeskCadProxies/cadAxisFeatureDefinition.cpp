// The axis feature definition class: method table, registrar and converter.
#include "cadAxisFeatureDefinition.h"

#include "cadProxies.h"

namespace TeskCadProxies {

namespace {

// The registrar is defined at namespace scope, so it is constructed during static initialization;
// the unnamed namespace keeps its name private to this file.
proxyAutoRegisterT<cadAxisFeatureDefinitionC> registerCadAxisFeatureDefinition;

}  // namespace

const proxyClassInfoS& cadAxisFeatureDefinitionC::classInfo() {
    typedef cadAxisFeatureDefinitionC X;
    static const proxyMethodEntryS methods[] = {
        familyMethod<&X::GetPoint>("GetPoint", 0),
        familyMethod<&X::GetDirection>("GetDirection", 0),
        familyTableEnd,
    };
    // The parent is given as cadFeatureDefinitionC, matching the interface's base class, and the
    // static record is built once, on the first call.
    static const proxyClassInfoS info = familyRecord<cadFeatureDefinitionC>("cadAxisFeatureDefinitionC", methods);
    return info;
}

template <>
ProxyPtrT<cadAxisFeatureDefinitionC> proxyFromDispatch<cadAxisFeatureDefinitionC>(const mzIDispatchC& dispatch) {
    // axisFeatureType is the feature type the object must have to be wrapped as an axis.
    return featureKindFromDispatch<cadAxisFeatureDefinitionC, cadAxisFeatureDefinitionVBST<cadAxisFeatureDefinitionC>>(
        dispatch, axisFeatureType);
}

}  // namespace TeskCadProxies
