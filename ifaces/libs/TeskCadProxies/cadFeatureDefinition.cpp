// The feature definition class: method table, registrar and the converter
// that switches on the feature type.
#include "cadFeatureDefinition.h"

#include "cadException.h"
#include "cadProxies.h"

namespace TeskCadProxies {

namespace {

// The registrar object for the feature definition class, constructed during static initialization
// of this translation unit.
proxyAutoRegisterT<cadFeatureDefinitionC> registerCadFeatureDefinition;

// This is the row converter for unknownFeatureType. It constructs the base-level wrapper directly,
// with no further type check, because proxyFromDispatch has already checked both type names before
// it reaches a row.
ProxyPtrT<cadFeatureDefinitionC> plainFeatureDefinition(const mzIDispatchC& dispatch) {
    ProxyPtrT<cadFeatureDefinitionC> result;
    result = new cadFeatureDefinitionVBST<cadFeatureDefinitionC>(dispatch);
    return result;
}

// The feature types the converter knows, in this order.
const typeRowS<cadFeatureDefinitionC> featureTypes[] = {
    {unknownFeatureType, &plainFeatureDefinition},
    {componentFeatureType, &convertAs<cadFeatureDefinitionC, cadComponentFeatureDefinitionC>},
    {csysFeatureType, &convertAs<cadFeatureDefinitionC, cadCsysFeatureDefinitionC>},
    {planeFeatureType, &convertAs<cadFeatureDefinitionC, cadPlaneFeatureDefinitionC>},
    {axisFeatureType, &convertAs<cadFeatureDefinitionC, cadAxisFeatureDefinitionC>},
    {importFeatureType, &convertAs<cadFeatureDefinitionC, cadImportFeatureDefinitionC>},
};

}  // namespace

// The table lists the eight feature-definition operations; those of cadObjectC come through the
// parent named in the record.
const proxyClassInfoS& cadFeatureDefinitionC::classInfo() {
    typedef cadFeatureDefinitionC X;
    static const proxyMethodEntryS methods[] = {
        familyMethod<&X::GetFeatureType>("GetFeatureType", 0),
        familyMethod<&X::GetFeatureStatus>("GetFeatureStatus", 0),
        familyMethod<&X::IsGrouped>("IsGrouped", 0),
        familyMethod<&X::GetGroupNames>("GetGroupNames", 0),
        familyMethod<&X::IsPatterned>("IsPatterned", 0),
        familyMethod<&X::GetPatternNames>("GetPatternNames", 0),
        familyMethod<&X::GetOwner>("GetOwner", 0),
        familyMethod<&X::GetGeometry>("GetGeometry", 0),
        familyTableEnd,
    };
    // The record names cadObjectC as its parent, matching the base of the interface.
    static const proxyClassInfoS info = familyRecord<cadObjectC>("cadFeatureDefinitionC", methods);
    return info;
}

// This is defined here and declared [[noreturn]] in the header. Through the one-message
// constructor, the exception carries code -1 and source "Proxies".
void throwUnknownFeatureType() { throw cadExceptionC(mzComStringC("Unknown Feature Type")); }

template <>
ProxyPtrT<cadFeatureDefinitionC> proxyFromDispatch<cadFeatureDefinitionC>(const mzIDispatchC& dispatch) {
    ProxyPtrT<cadFeatureDefinitionC> result;
    if (!dispatch) return result;
    // A native definition of a special kind comes back as it is, typed as the base class, and is
    // not wrapped again.
    result.queryFrom(dispatch);
    if (result) return result;
    // The object type is checked before the feature type, so an object of another class fails with
    // "Unknown Dispatch Type" and is never asked "GetFeatureType".
    if (askTypeName(dispatch, "GetObjectType") != mzComStringC("cadFeatureDefinitionC")) throwUnknownDispatchType();
    // For example, an answer equal to unknownFeatureType ("cadUnknownFeatureDefinitionC") matches
    // the first row and yields the plain wrapper.
    const mzComStringC type = askTypeName(dispatch, "GetFeatureType");
    // Rows are compared in table order by exact string equality, and the first match returns.
    for (const typeRowS<cadFeatureDefinitionC>& row : featureTypes)
        if (type == mzComStringC(row.typeName)) return row.convert(dispatch);
    // Any feature type without a row ends here. Because the call is [[noreturn]], the function
    // needs no return statement after it.
    throwUnknownFeatureType();
}

}  // namespace TeskCadProxies
