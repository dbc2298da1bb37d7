// The geometry of a model object: a set of vertices, edges and faces that
// belongs to an owner. Two kinds are told apart by "GetGeometryType": 1 the
// geometry of a model representation, 2 that of a feature definition; any
// other answer is a plain geometry.
#pragma once

#include "cadObject.h"

namespace TeskCadProxies {

class cadGeometryC : public familyInterfaceT<cadGeometryC, cadObjectC> {
public:
    static const proxyClassInfoS& classInfo();

    virtual int GetGeometryType() = 0;
    virtual ProxyPtrT<cadObjectC> GetOwner() = 0;
    virtual proxyListT<cadGeometryItemC> GetItems() = 0;
    virtual proxyListT<cadVertexC> GetVertices() = 0;
    virtual proxyListT<cadEdgeC> GetEdges() = 0;
    virtual proxyListT<cadFaceC> GetFaces() = 0;
};

// The geometry level: the type and the six operations come from the script
// (the kinds' wrappers ask for the kind too).
template <class T>
class cadGeometryVBST : public askedTypeT<cadObjectVBST<T>> {
public:
    using askedTypeT<cadObjectVBST<T>>::askedTypeT;

    int GetGeometryType() override { return forwardCall<int>(this->dispatch_, "GetGeometryType"); }
    ProxyPtrT<cadObjectC> GetOwner() override {
        return proxyFromVariant<cadObjectC>(forwardCall<mzComVariantC>(this->dispatch_, "GetOwner"));
    }
    proxyListT<cadGeometryItemC> GetItems() override {
        return forwardProxyList<cadGeometryItemC>(this->dispatch_, "GetItems");
    }
    proxyListT<cadVertexC> GetVertices() override { return forwardProxyList<cadVertexC>(this->dispatch_, "GetVertices"); }
    proxyListT<cadEdgeC> GetEdges() override { return forwardProxyList<cadEdgeC>(this->dispatch_, "GetEdges"); }
    proxyListT<cadFaceC> GetFaces() override { return forwardProxyList<cadFaceC>(this->dispatch_, "GetFaces"); }
};

// Null for null, the native geometry itself, else the kind the object
// answers to "GetGeometryType" picks the kind's converter (1 a model
// representation's, 2 a feature definition's); any other answer, or none,
// gives a plain geometry. Never throws for the kind.
template <>
ProxyPtrT<cadGeometryC> proxyFromDispatch<cadGeometryC>(const mzIDispatchC& dispatch);

}  // namespace TeskCadProxies
