// The geometry of a model object (of a feature definition or a model
// representation).
#pragma once

#include "cadObject.h"

namespace TeskCadProxies {

class cadGeometryC : public familyInterfaceT<cadGeometryC, cadObjectC> {
public:
    static const proxyClassInfoS& classInfo();
};

// The geometry level: the type comes from the script.
template <class T>
class cadGeometryVBST : public askedTypeT<cadObjectVBST<T>> {
public:
    using askedTypeT<cadObjectVBST<T>>::askedTypeT;
};

}  // namespace TeskCadProxies
