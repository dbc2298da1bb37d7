// The model representation's geometry class: its record (no methods of its
// own), registrar and converter.
#include "cadModelRepresentationGeometry.h"

#include "cadProxies.h"

namespace TeskCadProxies {

namespace {

proxyAutoRegisterT<cadModelRepresentationGeometryC> registerCadModelRepresentationGeometry;

}  // namespace

const proxyClassInfoS& cadModelRepresentationGeometryC::classInfo() {
    static const proxyMethodEntryS methods[] = {familyTableEnd};
    static const proxyClassInfoS info = familyRecord<cadGeometryC>("cadModelRepresentationGeometryC", methods);
    return info;
}

template <>
ProxyPtrT<cadModelRepresentationGeometryC> proxyFromDispatch<cadModelRepresentationGeometryC>(
    const mzIDispatchC& dispatch) {
    typedef cadModelRepresentationGeometryVBST<cadModelRepresentationGeometryC> wrapperT;
    return nativeOrWrap<cadModelRepresentationGeometryC, wrapperT>(dispatch);
}

}  // namespace TeskCadProxies
