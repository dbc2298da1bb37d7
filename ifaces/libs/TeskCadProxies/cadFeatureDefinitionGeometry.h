// The geometry of a feature definition.
#pragma once

#include "cadGeometry.h"

namespace TeskCadProxies {

class cadFeatureDefinitionGeometryC : public familyInterfaceT<cadFeatureDefinitionGeometryC, cadGeometryC> {
public:
    static const proxyClassInfoS& classInfo();

    // A native feature definition's geometry is of kind 2; the wrapper asks
    // the script.
    int GetGeometryType() override { return 2; }
};

template <class T = cadFeatureDefinitionGeometryC>
class cadFeatureDefinitionGeometryVBST : public cadGeometryVBST<T> {
public:
    using cadGeometryVBST<T>::cadGeometryVBST;
};

// Null for null, the native object itself, else a new wrapper; no type is
// asked.
template <>
ProxyPtrT<cadFeatureDefinitionGeometryC> proxyFromDispatch<cadFeatureDefinitionGeometryC>(const mzIDispatchC& dispatch);

}  // namespace TeskCadProxies
