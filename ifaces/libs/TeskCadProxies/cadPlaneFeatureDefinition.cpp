// The plane feature definition class: method table, registrar and converter.
#include "cadPlaneFeatureDefinition.h"

#include "cadProxies.h"

namespace TeskCadProxies {

namespace {

proxyAutoRegisterT<cadPlaneFeatureDefinitionC> registerCadPlaneFeatureDefinition;

}  // namespace

const proxyClassInfoS& cadPlaneFeatureDefinitionC::classInfo() {
    typedef cadPlaneFeatureDefinitionC X;
    // Four entries, none taking an argument. Three answer vectors and GetOffset a double.
    static const proxyMethodEntryS methods[] = {
        familyMethod<&X::GetNormal>("GetNormal", 0),
        familyMethod<&X::GetUDirection>("GetUDirection", 0),
        familyMethod<&X::GetVDirection>("GetVDirection", 0),
        familyMethod<&X::GetOffset>("GetOffset", 0),
        familyTableEnd,
    };
    // The parent is cadFeatureDefinitionC, matching the familyInterfaceT base. The record name
    // equals planeFeatureType, the string the converter below passes on.
    static const proxyClassInfoS info = familyRecord<cadFeatureDefinitionC>("cadPlaneFeatureDefinitionC", methods);
    return info;
}

template <>
ProxyPtrT<cadPlaneFeatureDefinitionC> proxyFromDispatch<cadPlaneFeatureDefinitionC>(const mzIDispatchC& dispatch) {
    typedef cadPlaneFeatureDefinitionVBST<cadPlaneFeatureDefinitionC> wrapperT;
    // Unlike the option and face converters, which use nativeOrWrap, this one hands
    // planeFeatureType to featureKindFromDispatch, so the object's feature type is part of the
    // conversion.
    return featureKindFromDispatch<cadPlaneFeatureDefinitionC, wrapperT>(dispatch, planeFeatureType);
}

}  // namespace TeskCadProxies
