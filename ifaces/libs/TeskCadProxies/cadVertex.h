// A vertex of the model: a point with its three coordinates.
#pragma once

#include "cadGeometryItem.h"

namespace TeskCadProxies {

class cadVertexC : public familyInterfaceT<cadVertexC, cadGeometryItemC> {
public:
    static const proxyClassInfoS& classInfo();

    virtual double GetX() = 0;
    virtual double GetY() = 0;
    virtual double GetZ() = 0;
};

template <class T = cadVertexC>
class cadVertexVBST : public cadGeometryItemVBST<T> {
public:
    using cadGeometryItemVBST<T>::cadGeometryItemVBST;
    mzComStringC GetGeometryItemType() override {
        return forwardCall<mzComStringC>(this->dispatch_, "GetGeometryItemType");
    }
    double GetX() override { return forwardCall<double>(this->dispatch_, "GetX"); }
    double GetY() override { return forwardCall<double>(this->dispatch_, "GetY"); }
    double GetZ() override { return forwardCall<double>(this->dispatch_, "GetZ"); }
};

// Null for null, the native vertex itself, else a new wrapper; no type is
// asked.
template <>
ProxyPtrT<cadVertexC> proxyFromDispatch<cadVertexC>(const mzIDispatchC& dispatch);

}  // namespace TeskCadProxies
