// A vertex of the model.
#pragma once

#include "cadGeometryItem.h"

namespace TeskCadProxies {

class cadVertexC : public familyInterfaceT<cadVertexC, cadGeometryItemC> {
public:
    static const proxyClassInfoS& classInfo();
};

template <class T = cadVertexC>
class cadVertexVBST : public cadGeometryItemVBST<T> {
public:
    using cadGeometryItemVBST<T>::cadGeometryItemVBST;
    mzComStringC GetGeometryItemType() override {
        return forwardCall<mzComStringC>(this->dispatch_, "GetGeometryItemType");
    }
};

// Null for null, the native vertex itself, else a new wrapper; no type is
// asked.
template <>
ProxyPtrT<cadVertexC> proxyFromDispatch<cadVertexC>(const mzIDispatchC& dispatch);

}  // namespace TeskCadProxies
