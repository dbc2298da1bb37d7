// The component feature definition class: method table, registrar and converter.
#include "cadComponentFeatureDefinition.h"

#include "cadProxies.h"

namespace TeskCadProxies {

namespace {

// The registrar is a namespace-scope object constructed at static initialization, with its name
// private to this file.
proxyAutoRegisterT<cadComponentFeatureDefinitionC> registerCadComponentFeatureDefinition;

}  // namespace

const proxyClassInfoS& cadComponentFeatureDefinitionC::classInfo() {
    typedef cadComponentFeatureDefinitionC X;
    static const proxyMethodEntryS methods[] = {
        familyMethod<&X::GetReferencedModel>("GetReferencedModel", 0),
        familyMethod<&X::GetRepresentationName>("GetRepresentationName", 0),
        familyMethod<&X::GetPosition>("GetPosition", 0),
        familyTableEnd,
    };
    // The parent is cadFeatureDefinitionC, matching the interface's base; the three entries take
    // no arguments, and the record is built once, on the first call.
    static const proxyClassInfoS info = familyRecord<cadFeatureDefinitionC>("cadComponentFeatureDefinitionC", methods);
    return info;
}

template <>
ProxyPtrT<cadComponentFeatureDefinitionC> proxyFromDispatch<cadComponentFeatureDefinitionC>(
    const mzIDispatchC& dispatch) {
    // The typedef only shortens the call that follows.
    typedef cadComponentFeatureDefinitionVBST<cadComponentFeatureDefinitionC> wrapperT;
    // componentFeatureType is the type the object must report. An object of another feature kind
    // is not wrapped as a component.
    return featureKindFromDispatch<cadComponentFeatureDefinitionC, wrapperT>(dispatch, componentFeatureType);
}

}  // namespace TeskCadProxies
