// The document window class: method table, registrar and converter.
#include "cadDocumentWindow.h"

#include "cadProxies.h"

namespace TeskCadProxies {

namespace {

proxyAutoRegisterT<cadDocumentWindowC> registerCadDocumentWindow;

}  // namespace

const proxyClassInfoS& cadDocumentWindowC::classInfo() {
    typedef cadDocumentWindowC X;
    // Four entries; SetActiveRepresentation alone takes an argument, the representation.
    static const proxyMethodEntryS methods[] = {
        familyMethod<&X::GetDocument>("GetDocument", 0),
        familyMethod<&X::GetActiveRepresentation>("GetActiveRepresentation", 0),
        familyMethod<&X::SetActiveRepresentation>("SetActiveRepresentation", 1),
        familyMethod<&X::Activate>("Activate", 0),
        familyTableEnd,
    };
    // The base is cadWindowC, as in the declaration; the table holds only the four operations this
    // class adds.
    static const proxyClassInfoS info = familyRecord<cadWindowC>("cadDocumentWindowC", methods);
    return info;
}

template <>
ProxyPtrT<cadDocumentWindowC> proxyFromDispatch<cadDocumentWindowC>(const mzIDispatchC& dispatch) {
    // Unlike the document converter, no type is asked here: any non-native dispatch gets a
    // document window wrapper.
    return nativeOrWrap<cadDocumentWindowC, cadDocumentWindowVBST<cadDocumentWindowC>>(dispatch);
}

}  // namespace TeskCadProxies
