// The geometry of a model representation.
#pragma once

#include "cadGeometry.h"

namespace TeskCadProxies {

class cadModelRepresentationGeometryC : public familyInterfaceT<cadModelRepresentationGeometryC, cadGeometryC> {
public:
    static const proxyClassInfoS& classInfo();

    // A native model representation's geometry is of kind 1; the wrapper
    // asks the script.
    int GetGeometryType() override { return 1; }
};

template <class T = cadModelRepresentationGeometryC>
class cadModelRepresentationGeometryVBST : public cadGeometryVBST<T> {
public:
    using cadGeometryVBST<T>::cadGeometryVBST;
};

// Null for null, the native object itself, else a new wrapper; neither type
// nor kind is asked.
template <>
ProxyPtrT<cadModelRepresentationGeometryC> proxyFromDispatch<cadModelRepresentationGeometryC>(
    const mzIDispatchC& dispatch);

}  // namespace TeskCadProxies
