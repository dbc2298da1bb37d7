// The selection filter class: method table, registrar and converter.
#include "cadSelectionFilter.h"

#include "cadProxies.h"

namespace TeskCadProxies {

namespace {

proxyAutoRegisterT<cadSelectionFilterC> registerCadSelectionFilter;

}  // namespace

const proxyClassInfoS& cadSelectionFilterC::classInfo() {
    typedef cadSelectionFilterC X;
    // A cadExceptionC out of Accepts reaches the dispatcher as it is.
    static const proxyMethodEntryS methods[] = {
        familyMethod<&X::GetName>("GetName", 0),
        familyMethod<&X::SetName>("SetName", 1),
        familyMethod<&X::GetFilterCallback>("GetFilterCallback", 0),
        familyMethod<&X::SetFilterCallback>("SetFilterCallback", 1),
        familyMethod<&X::Accepts>("Accepts", 3),
        familyTableEnd,
    };
    static const proxyClassInfoS info = familyRecord<proxyObjectC>("cadSelectionFilterC", methods);
    return info;
}

template <>
ProxyPtrT<cadSelectionFilterC> proxyFromDispatch<cadSelectionFilterC>(const mzIDispatchC& dispatch) {
    return nativeOrWrap<cadSelectionFilterC, cadSelectionFilterVBST<cadSelectionFilterC>>(dispatch);
}

}  // namespace TeskCadProxies
