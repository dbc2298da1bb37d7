// The import feature definition class: method table, registrar and converter.
#include "cadImportFeatureDefinition.h"

#include "cadProxies.h"

namespace TeskCadProxies {

namespace {

// Constructed during static initialization because it sits at namespace scope; nothing else in
// this file refers to it again.
proxyAutoRegisterT<cadImportFeatureDefinitionC> registerCadImportFeatureDefinition;

}  // namespace

// Built once, on the first call: the method array and the record are function-local statics, and
// the record keeps pointing at the array.
const proxyClassInfoS& cadImportFeatureDefinitionC::classInfo() {
    typedef cadImportFeatureDefinitionC X;
    static const proxyMethodEntryS methods[] = {
        familyMethod<&X::GetSourceFileName>("GetSourceFileName", 0),
        familyMethod<&X::GetSourceFormat>("GetSourceFormat", 0),
        familyMethod<&X::GetPosition>("GetPosition", 0),
        familyTableEnd,
    };
    // The record names cadFeatureDefinitionC as parent, which matches the base given to
    // familyInterfaceT in the header.
    static const proxyClassInfoS info = familyRecord<cadFeatureDefinitionC>("cadImportFeatureDefinitionC", methods);
    return info;
}

template <>
ProxyPtrT<cadImportFeatureDefinitionC> proxyFromDispatch<cadImportFeatureDefinitionC>(const mzIDispatchC& dispatch) {
    typedef cadImportFeatureDefinitionVBST<cadImportFeatureDefinitionC> wrapperT;
    // The expected type is the shared importFeatureType constant, which is the same string the
    // header declares for this kind.
    return featureKindFromDispatch<cadImportFeatureDefinitionC, wrapperT>(dispatch, importFeatureType);
}

}  // namespace TeskCadProxies
