// The plane class: method table, registrar and converter.
#include "cadPlaneFace.h"

#include "cadProxies.h"

namespace TeskCadProxies {

namespace {

proxyAutoRegisterT<cadPlaneFaceC> registerCadPlaneFace;

}  // namespace

const proxyClassInfoS& cadPlaneFaceC::classInfo() {
    typedef cadPlaneFaceC X;
    // All four take no argument and answer a vector, which cadPlaneFaceVBST reads with
    // forwardVector.
    static const proxyMethodEntryS methods[] = {
        familyMethod<&X::GetOrigin>("GetOrigin", 0),
        familyMethod<&X::GetNormal>("GetNormal", 0),
        familyMethod<&X::GetUDirection>("GetUDirection", 0),
        familyMethod<&X::GetVDirection>("GetVDirection", 0),
        familyTableEnd,
    };
    // The parent is cadFaceC, the same base familyInterfaceT is given, not proxyObjectC as the
    // option classes use.
    static const proxyClassInfoS info = familyRecord<cadFaceC>("cadPlaneFaceC", methods);
    return info;
}

template <>
ProxyPtrT<cadPlaneFaceC> proxyFromDispatch<cadPlaneFaceC>(const mzIDispatchC& dispatch) {
    return nativeOrWrap<cadPlaneFaceC, cadPlaneFaceVBST<cadPlaneFaceC>>(dispatch);
}

}  // namespace TeskCadProxies
