// The feature definition's geometry class: its record (no methods of its
// own), registrar and converter.
#include "cadFeatureDefinitionGeometry.h"

#include "cadProxies.h"

namespace TeskCadProxies {

namespace {

proxyAutoRegisterT<cadFeatureDefinitionGeometryC> registerCadFeatureDefinitionGeometry;

}  // namespace

const proxyClassInfoS& cadFeatureDefinitionGeometryC::classInfo() {
    static const proxyMethodEntryS methods[] = {familyTableEnd};
    static const proxyClassInfoS info = familyRecord<cadGeometryC>("cadFeatureDefinitionGeometryC", methods);
    return info;
}

template <>
ProxyPtrT<cadFeatureDefinitionGeometryC> proxyFromDispatch<cadFeatureDefinitionGeometryC>(
    const mzIDispatchC& dispatch) {
    return nativeOrWrap<cadFeatureDefinitionGeometryC, cadFeatureDefinitionGeometryVBST<cadFeatureDefinitionGeometryC>>(
        dispatch);
}

}  // namespace TeskCadProxies
