// The object model's root class: default text, method table, registrar and
// the converter that switches on the object type.
#include "cadObject.h"

#include "cadProxies.h"

namespace TeskCadProxies {

namespace {

// Static registrar for the object class, as in the other class files.
proxyAutoRegisterT<cadObjectC> registerCadObject;

// Overload selectors for the two AddAttribute forms, which the table lists separately by argument
// count.
typedef ProxyPtrT<cadAttributeC> (cadObjectC::*addAttributeFourT)(mzComStringC, int, int, mzComVariantC);
typedef ProxyPtrT<cadAttributeC> (cadObjectC::*addAttributeFiveT)(mzComStringC, int, int, mzComVariantC,
                                                                 mzIDispatchC);

// The row for a plain object: the bare object level, whose GetObjectType answers "cadObjectC"
// without asking the script.
ProxyPtrT<cadObjectC> plainObject(const mzIDispatchC& dispatch) {
    ProxyPtrT<cadObjectC> result;
    result = new cadObjectVBST<cadObjectC>(dispatch);
    return result;
}

// The types the converter knows, in this order.
const typeRowS<cadObjectC> objectTypes[] = {
    {"cadObjectC", &plainObject},
    {"cadAttributeC", &convertAs<cadObjectC, cadAttributeC>},
    {"cadDocumentC", &convertAs<cadObjectC, cadDocumentC>},
    {"cadModelDefinitionC", &convertAs<cadObjectC, cadModelDefinitionC>},
    {"cadModelRepresentationC", &convertAs<cadObjectC, cadModelRepresentationC>},
    {"cadFeatureDefinitionC", &convertAs<cadObjectC, cadFeatureDefinitionC>},
    {"cadGeometryC", &convertAs<cadObjectC, cadGeometryC>},
    {"cadGeometryItemC", &convertAs<cadObjectC, cadGeometryItemC>},
};

}  // namespace

// For a valid object named Part1 whose GetObjectType gives "cadDocumentC", the result is
// "cadDocumentC{ Valid: 1, Name: Part1 }".
mzComStringC cadObjectC::ToString() {
    mzComStringC name = GetName();
    bool valid = IsValid();
    mzComStringC type = GetObjectType();
    return type + "{ Valid: " + mzComStringC::number(valid ? 1 : 0, 10) + ", Name: " + name + " }";
}

const proxyClassInfoS& cadObjectC::classInfo() {
    typedef cadObjectC X;
    // Both AddAttribute entries use familyMethodTaking, so each argument has its own taking rule:
    // the value through takeSymbolValueT and, in the five-argument form, the object through
    // takeSymbolDispatchT.
    static const proxyMethodEntryS methods[] = {
        familyMethod<&X::GetScriptingRoot>("GetScriptingRoot", 0),
        familyMethod<&X::ToString>("ToString", 0),
        familyMethod<&X::IsValid>("IsValid", 0),
        familyMethod<&X::GetObjectType>("GetObjectType", 0),
        familyMethod<&X::GetName>("GetName", 0),
        familyMethod<&X::GetAttributes>("GetAttributes", 0),
        familyMethod<&X::GetAttributesFilteredByFlags>("GetAttributesFilteredByFlags", 3),
        familyMethod<&X::GetAttributesFilteredByName>("GetAttributesFilteredByName", 1),
        familyMethodTaking<static_cast<addAttributeFourT>(&X::AddAttribute), takeAsT<mzComStringC>, takeAsT<int>,
                           takeAsT<int>, takeSymbolValueT>("AddAttribute", 4),
        familyMethodTaking<static_cast<addAttributeFiveT>(&X::AddAttribute), takeAsT<mzComStringC>, takeAsT<int>,
                           takeAsT<int>, takeSymbolValueT, takeSymbolDispatchT>("AddAttribute", 5),
        familyTableEnd,
    };
    static const proxyClassInfoS info = familyRecord<proxyObjectC>("cadObjectC", methods);
    return info;
}

// Goes through the general converter, so the type name picks the class; the dynamic_cast leaves
// null for a null value and for any other model class, such as a document.
ProxyPtrT<cadAttributeC> attributeFromVariant(const mzComVariantC& value) {
    ProxyPtrT<cadObjectC> object = proxyFromVariant<cadObjectC>(value);
    return ProxyPtrT<cadAttributeC>(dynamic_cast<cadAttributeC*>(object.get()));
}

template <>
ProxyPtrT<cadObjectC> proxyFromDispatch<cadObjectC>(const mzIDispatchC& dispatch) {
    ProxyPtrT<cadObjectC> result;
    // A null dispatch gives the null proxy without asking anything.
    if (!dispatch) return result;
    // An object that is already a native proxy is returned itself, and no type is asked.
    result.queryFrom(dispatch);
    if (result) return result;
    const mzComStringC type = askTypeName(dispatch, "GetObjectType");
    // Rows are compared by exact name in table order; the first matching row converts, and a name
    // without a row falls through to the throw.
    for (const typeRowS<cadObjectC>& row : objectTypes)
        if (type == mzComStringC(row.typeName)) return row.convert(dispatch);
    throwUnknownDispatchType();
}

}  // namespace TeskCadProxies
