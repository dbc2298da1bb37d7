// The vertex class: method table, registrar and converter.
#include "cadVertex.h"

#include "cadProxies.h"

namespace TeskCadProxies {

namespace {

// Registers the vertex class with the module when it is built at load time.
proxyAutoRegisterT<cadVertexC> registerCadVertex;

}  // namespace

const proxyClassInfoS& cadVertexC::classInfo() {
    typedef cadVertexC X;
    // The three coordinate getters take no arguments.
    static const proxyMethodEntryS methods[] = {
        familyMethod<&X::GetX>("GetX", 0),
        familyMethod<&X::GetY>("GetY", 0),
        familyMethod<&X::GetZ>("GetZ", 0),
        familyTableEnd,
    };
    // The base record is cadGeometryItemC, matching the class's own base.
    static const proxyClassInfoS info = familyRecord<cadGeometryItemC>("cadVertexC", methods);
    return info;
}

template <>
ProxyPtrT<cadVertexC> proxyFromDispatch<cadVertexC>(const mzIDispatchC& dispatch) {
    // The wrapper, cadVertexVBST, forwards GetX, GetY, GetZ and GetGeometryItemType to the script
    // object by name.
    return nativeOrWrap<cadVertexC, cadVertexVBST<cadVertexC>>(dispatch);
}

}  // namespace TeskCadProxies
