// A model representation: one representation of a model definition, the
// owner of feature definitions.
#pragma once

#include "cadObject.h"

namespace TeskCadProxies {

class cadModelRepresentationC : public familyInterfaceT<cadModelRepresentationC, cadObjectC> {
public:
    static const proxyClassInfoS& classInfo();
};

// The model-representation level: the type comes from the script.
template <class T = cadModelRepresentationC>
class cadModelRepresentationVBST : public askedTypeT<cadObjectVBST<T>> {
public:
    using askedTypeT<cadObjectVBST<T>>::askedTypeT;
};

// Null for null, the native object itself, else a new wrapper when the
// object's type is exactly "cadModelRepresentationC" ("Unknown Dispatch
// Type" otherwise).
template <>
ProxyPtrT<cadModelRepresentationC> proxyFromDispatch<cadModelRepresentationC>(const mzIDispatchC& dispatch);

}  // namespace TeskCadProxies
