// The unknown face class: method table, registrar and converter.
#include "cadUnknownFace.h"

#include "cadProxies.h"

namespace TeskCadProxies {

namespace {

// Registers the unknown face class with the module when it is built at load time.
proxyAutoRegisterT<cadUnknownFaceC> registerCadUnknownFace;

}  // namespace

const proxyClassInfoS& cadUnknownFaceC::classInfo() {
    // Only the end marker: the class adds no methods, so scripts reach just those of cadFaceC,
    // which the next line names as the record's base.
    static const proxyMethodEntryS methods[] = {familyTableEnd};
    static const proxyClassInfoS info = familyRecord<cadFaceC>("cadUnknownFaceC", methods);
    return info;
}

template <>
ProxyPtrT<cadUnknownFaceC> proxyFromDispatch<cadUnknownFaceC>(const mzIDispatchC& dispatch) {
    return nativeOrWrap<cadUnknownFaceC, cadUnknownFaceVBST<cadUnknownFaceC>>(dispatch);
}

}  // namespace TeskCadProxies
