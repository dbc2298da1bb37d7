// The document class: method table, registrar and converter.
#include "cadDocument.h"

#include "cadProxies.h"

namespace TeskCadProxies {

namespace {

proxyAutoRegisterT<cadDocumentC> registerCadDocument;

}  // namespace

const proxyClassInfoS& cadDocumentC::classInfo() {
    typedef cadDocumentC X;
    // Eight entries, each with its parameter count: GetModelDefinitionByName takes the name and
    // SaveAs the file name; the rest take none.
    static const proxyMethodEntryS methods[] = {
        familyMethod<&X::GetFileName>("GetFileName", 0),
        familyMethod<&X::GetAuxiliaryFileNames>("GetAuxiliaryFileNames", 0),
        familyMethod<&X::GetRootModelDefinition>("GetRootModelDefinition", 0),
        familyMethod<&X::GetModelDefinitionByName>("GetModelDefinitionByName", 1),
        familyMethod<&X::GetModelDefinitions>("GetModelDefinitions", 0),
        familyMethod<&X::IsModified>("IsModified", 0),
        familyMethod<&X::Save>("Save", 0),
        familyMethod<&X::SaveAs>("SaveAs", 1),
        familyTableEnd,
    };
    // The base record is cadObjectC, as in the declaration.
    static const proxyClassInfoS info = familyRecord<cadObjectC>("cadDocumentC", methods);
    return info;
}

template <>
ProxyPtrT<cadDocumentC> proxyFromDispatch<cadDocumentC>(const mzIDispatchC& dispatch) {
    // The object is asked through its GetObjectType method, and the expected answer is spelled
    // here as the same string as the record name above; the two are written separately, so
    // changing one means changing the other.
    return nativeOrTypedWrap<cadDocumentC, cadDocumentVBST<cadDocumentC>>(dispatch, "GetObjectType", "cadDocumentC");
}

}  // namespace TeskCadProxies
