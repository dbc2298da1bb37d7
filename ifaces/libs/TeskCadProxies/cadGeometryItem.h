// Vertices, edges and faces: objects of the model that tell their item kind
// by class name ("cadVertexC", "cadEdgeC" or "cadFaceC").
#pragma once

#include "cadObject.h"

namespace TeskCadProxies {

class cadGeometryItemC : public familyInterfaceT<cadGeometryItemC, cadObjectC> {
public:
    static const proxyClassInfoS& classInfo();

    virtual mzComStringC GetGeometryItemType() = 0;
};

// The item level: the type comes from the script; the item kind is
// forwarded by the level of each kind.
template <class T>
class cadGeometryItemVBST : public askedTypeT<cadObjectVBST<T>> {
public:
    using askedTypeT<cadObjectVBST<T>>::askedTypeT;
};

// Null for null, the native item itself, else the item kind the object
// answers to "GetGeometryItemType" picks the kind's converter; an unknown
// kind gives null.
template <>
ProxyPtrT<cadGeometryItemC> proxyFromDispatch<cadGeometryItemC>(const mzIDispatchC& dispatch);

}  // namespace TeskCadProxies
