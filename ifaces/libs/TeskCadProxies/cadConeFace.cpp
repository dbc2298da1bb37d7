// The cone class: method table, registrar and converter.
#include "cadConeFace.h"

#include "cadProxies.h"

namespace TeskCadProxies {

namespace {

// The registrar is a namespace-scope object constructed at static initialization, with its name
// private to this file.
proxyAutoRegisterT<cadConeFaceC> registerCadConeFace;

}  // namespace

const proxyClassInfoS& cadConeFaceC::classInfo() {
    typedef cadConeFaceC X;
    // None of the eight entries takes an argument. Of these, cadConeFaceVBST implements only
    // GetAngle itself, and the other seven come from cadAxialFaceLevelT.
    static const proxyMethodEntryS methods[] = {
        familyMethod<&X::GetOrigin>("GetOrigin", 0),
        familyMethod<&X::GetXDirection>("GetXDirection", 0),
        familyMethod<&X::GetYDirection>("GetYDirection", 0),
        familyMethod<&X::GetZDirection>("GetZDirection", 0),
        familyMethod<&X::GetRadius>("GetRadius", 0),
        familyMethod<&X::GetLength>("GetLength", 0),
        familyMethod<&X::GetAngle>("GetAngle", 0),
        familyMethod<&X::GetOrientation>("GetOrientation", 0),
        familyTableEnd,
    };
    // The parent is cadFaceC, the interface's base.
    static const proxyClassInfoS info = familyRecord<cadFaceC>("cadConeFaceC", methods);
    return info;
}

template <>
ProxyPtrT<cadConeFaceC> proxyFromDispatch<cadConeFaceC>(const mzIDispatchC& dispatch) {
    // The type is not checked, so an object that is not a cone is still wrapped, and the mismatch
    // shows only when a forwarded call fails.
    return nativeOrWrap<cadConeFaceC, cadConeFaceVBST<cadConeFaceC>>(dispatch);
}

}  // namespace TeskCadProxies
