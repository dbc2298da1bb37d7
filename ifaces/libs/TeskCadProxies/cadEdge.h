// An edge of the model's geometry: a line, an arc or an edge of any other
// kind, told by the class name its script answers to "GetEdgeType"; it
// knows the faces it belongs to and the vertices it ends in.
#pragma once

#include "cadGeometryItem.h"

namespace TeskCadProxies {

class cadEdgeC : public familyInterfaceT<cadEdgeC, cadGeometryItemC> {
public:
    static const proxyClassInfoS& classInfo();

    virtual mzComStringC GetEdgeType() = 0;
    virtual proxyListT<cadFaceC> GetFaces() = 0;
    // Each kind gives an empty list; the wrappers ask the script.
    virtual proxyListT<cadVertexC> GetVertices() = 0;
};

// The edge level of the three kinds' wrappers.
template <class T>
class cadEdgeVBST : public cadGeometryItemVBST<T> {
public:
    using cadGeometryItemVBST<T>::cadGeometryItemVBST;

    mzComStringC GetGeometryItemType() override {
        return forwardCall<mzComStringC>(this->dispatch_, "GetGeometryItemType");
    }
    mzComStringC GetEdgeType() override { return forwardCall<mzComStringC>(this->dispatch_, "GetEdgeType"); }
    proxyListT<cadFaceC> GetFaces() override { return forwardSizedProxyList<cadFaceC>(this->dispatch_, "GetFaces"); }
    proxyListT<cadVertexC> GetVertices() override {
        return forwardSizedProxyList<cadVertexC>(this->dispatch_, "GetVertices");
    }
};

// Null for null, the native edge itself, else the kind the object answers
// to "GetEdgeType" ("cadLineEdgeC", "cadArcEdgeC", exactly) picks the kind's
// converter; any other answer, or none, gives an unknown edge. Never throws
// for the type.
template <>
ProxyPtrT<cadEdgeC> proxyFromDispatch<cadEdgeC>(const mzIDispatchC& dispatch);

}  // namespace TeskCadProxies
