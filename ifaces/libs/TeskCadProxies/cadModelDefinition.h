// A model definition of a document.
#pragma once

#include "cadObject.h"

namespace TeskCadProxies {

class cadModelDefinitionC : public familyInterfaceT<cadModelDefinitionC, cadObjectC> {
public:
    static const proxyClassInfoS& classInfo();
};

// The model-definition level: its type is "cadModelDefinitionC" without a
// call.
template <class T = cadModelDefinitionC>
class cadModelDefinitionVBST : public cadObjectVBST<T> {
public:
    using cadObjectVBST<T>::cadObjectVBST;
    mzComStringC GetObjectType() override { return mzComStringC("cadModelDefinitionC"); }
};

// Null for null, the native object itself, else a new wrapper when the
// object's type is exactly "cadModelDefinitionC" ("Unknown Dispatch Type"
// otherwise).
template <>
ProxyPtrT<cadModelDefinitionC> proxyFromDispatch<cadModelDefinitionC>(const mzIDispatchC& dispatch);

}  // namespace TeskCadProxies
