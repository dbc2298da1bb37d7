// The model definition class: method table, registrar and converter.
#include "cadModelDefinition.h"

#include "cadException.h"
#include "cadProxies.h"

namespace TeskCadProxies {

namespace {

proxyAutoRegisterT<cadModelDefinitionC> registerCadModelDefinition;

// The attributes of a family-table representation: a list whose elements
// go through the object model's converter. A null element stays null; an
// object of another class ends the call with "Unknown Dispatch Type", so
// that it is never taken for an attribute.
struct takeAttributeListT {
    typedef proxyListT<cadAttributeC> type;
    typedef mzComVariantArrayC declared;
    static proxyListT<cadAttributeC> take(proxyAutoTypeCastC& argument, bool convert) {
        mzComVariantArrayC values = proxyArgToVariantArray(argument, convert);
        proxyListT<cadAttributeC> attributes;
        const int n = values.size();
        attributes.resize(uint64_t(n));
        for (int i = 0; i < n; ++i) {
            ProxyPtrT<cadObjectC> object = proxyFromVariant<cadObjectC>(values[i]);
            cadAttributeC* attribute = dynamic_cast<cadAttributeC*>(object.get());
            if (object && !attribute) throwUnknownDispatchType();
            attributes[uint64_t(i)] = ProxyPtrT<cadAttributeC>(attribute);
        }
        return attributes;
    }
};

}  // namespace

const proxyClassInfoS& cadModelDefinitionC::classInfo() {
    typedef cadModelDefinitionC X;
    static const proxyMethodEntryS methods[] = {
        familyMethod<&X::IsRootModel>("IsRootModel", 0),
        familyMethod<&X::IsEmbedded>("IsEmbedded", 0),
        familyMethod<&X::GetDocument>("GetDocument", 0),
        familyMethod<&X::GetModelType>("GetModelType", 0),
        familyMethod<&X::GetDefaultRepresentationName>("GetDefaultRepresentationName", 0),
        familyMethod<&X::GetDefaultRepresentation>("GetDefaultRepresentation", 0),
        familyMethod<&X::GetRepresentationByName>("GetRepresentationByName", 1),
        familyMethod<&X::GetRepresentations>("GetRepresentations", 0),
        familyMethod<&X::GetRepresentationsFiltered>("GetRepresentationsFiltered", 5),
        familyMethodTaking<&X::AddFamilyTableRepresentation, takeAsT<mzComStringC>, takeAttributeListT,
                           takeSymbolDispatchT>("AddFamilyTableRepresentation", 3),
        familyTableEnd,
    };
    static const proxyClassInfoS info = familyRecord<cadObjectC>("cadModelDefinitionC", methods);
    return info;
}

template <>
ProxyPtrT<cadModelDefinitionC> proxyFromDispatch<cadModelDefinitionC>(const mzIDispatchC& dispatch) {
    return nativeOrTypedWrap<cadModelDefinitionC, cadModelDefinitionVBST<cadModelDefinitionC>>(
        dispatch, "GetObjectType", "cadModelDefinitionC");
}

}  // namespace TeskCadProxies
