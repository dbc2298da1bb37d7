// The cylinder class: method table, registrar and converter.
#include "cadCylinderFace.h"

#include "cadProxies.h"

namespace TeskCadProxies {

namespace {

proxyAutoRegisterT<cadCylinderFaceC> registerCadCylinderFace;

}  // namespace

const proxyClassInfoS& cadCylinderFaceC::classInfo() {
    typedef cadCylinderFaceC X;
    // One entry per getter of the interface, all seven taking no arguments, hence each count of 0;
    // the table ends with familyTableEnd.
    static const proxyMethodEntryS methods[] = {
        familyMethod<&X::GetOrigin>("GetOrigin", 0),
        familyMethod<&X::GetXDirection>("GetXDirection", 0),
        familyMethod<&X::GetYDirection>("GetYDirection", 0),
        familyMethod<&X::GetZDirection>("GetZDirection", 0),
        familyMethod<&X::GetRadius>("GetRadius", 0),
        familyMethod<&X::GetLength>("GetLength", 0),
        familyMethod<&X::GetOrientation>("GetOrientation", 0),
        familyTableEnd,
    };
    static const proxyClassInfoS info = familyRecord<cadFaceC>("cadCylinderFaceC", methods);
    return info;
}

template <>
ProxyPtrT<cadCylinderFaceC> proxyFromDispatch<cadCylinderFaceC>(const mzIDispatchC& dispatch) {
    // Unlike the coordinate system converter, no feature type is passed; the wrapper adds no
    // methods of its own and takes all of them from cadAxialFaceLevelT over cadFaceVBST.
    return nativeOrWrap<cadCylinderFaceC, cadCylinderFaceVBST<cadCylinderFaceC>>(dispatch);
}

}  // namespace TeskCadProxies
