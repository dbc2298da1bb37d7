// The command class: method table, registrar and converter.
#include "cadCommand.h"

#include "cadProxies.h"

namespace TeskCadProxies {

namespace {

// The registrar is a namespace-scope object, so it is constructed at static initialization; the
// unnamed namespace keeps its name out of other files.
proxyAutoRegisterT<cadCommandC> registerCadCommand;

}  // namespace

const proxyClassInfoS& cadCommandC::classInfo() {
    typedef cadCommandC X;
    // Each number equals the parameter count of its method; SetParameter takes a name and a value,
    // so 2. GetDispatch has no entry. MergeOptions is the only one bound through
    // familyMethodTaking with takeDispatchOrNullT, because its one argument is an mzIDispatchC.
    static const proxyMethodEntryS methods[] = {
        familyMethod<&X::Clone>("Clone", 0),
        familyMethod<&X::Reset>("Reset", 0),
        familyMethod<&X::GetName>("GetName", 0),
        familyMethod<&X::SetName>("SetName", 1),
        familyMethod<&X::AddParameterName>("AddParameterName", 1),
        familyMethod<&X::GetParameterNames>("GetParameterNames", 0),
        familyMethod<&X::HasParameter>("HasParameter", 1),
        familyMethod<&X::GetParameter>("GetParameter", 1),
        familyMethod<&X::SetParameter>("SetParameter", 2),
        familyMethod<&X::AddResultName>("AddResultName", 1),
        familyMethod<&X::GetResultNames>("GetResultNames", 0),
        familyMethod<&X::HasResult>("HasResult", 1),
        familyMethod<&X::GetResult>("GetResult", 1),
        familyMethod<&X::SetResult>("SetResult", 2),
        familyMethod<&X::Execute>("Execute", 0),
        familyMethodTaking<&X::MergeOptions, takeDispatchOrNullT>("MergeOptions", 1),
        familyTableEnd,
    };
    // The parent is proxyObjectC, the same base the interface declares.
    static const proxyClassInfoS info = familyRecord<proxyObjectC>("cadCommandC", methods);
    return info;
}

template <>
ProxyPtrT<cadCommandC> proxyFromDispatch<cadCommandC>(const mzIDispatchC& dispatch) {
    // No feature type is compared here, unlike the feature definition converters, so any dispatch
    // that is not native is wrapped.
    return nativeOrWrap<cadCommandC, cadCommandVBST<cadCommandC>>(dispatch);
}

}  // namespace TeskCadProxies
