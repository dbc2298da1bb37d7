// The distance analysis class: method table, registrar and converter.
#include "cadDistanceAnalysis.h"

#include "cadProxies.h"

namespace TeskCadProxies {

namespace {

proxyAutoRegisterT<cadDistanceAnalysisC> registerCadDistanceAnalysis;

}  // namespace

const proxyClassInfoS& cadDistanceAnalysisC::classInfo() {
    typedef cadDistanceAnalysisC X;
    // Both operations take the two selections, hence counts of 2; the table lists no GetDispatch.
    static const proxyMethodEntryS methods[] = {
        familyMethod<&X::GetDistanceBetween>("GetDistanceBetween", 2),
        familyMethod<&X::GetOrthogonalDistanceBetween>("GetOrthogonalDistanceBetween", 2),
        familyTableEnd,
    };
    // Built once on the first call and shared by every later one; proxyObjectC matches the base in
    // the declaration.
    static const proxyClassInfoS info = familyRecord<proxyObjectC>("cadDistanceAnalysisC", methods);
    return info;
}

template <>
ProxyPtrT<cadDistanceAnalysisC> proxyFromDispatch<cadDistanceAnalysisC>(const mzIDispatchC& dispatch) {
    return nativeOrWrap<cadDistanceAnalysisC, cadDistanceAnalysisVBST<cadDistanceAnalysisC>>(dispatch);
}

}  // namespace TeskCadProxies
