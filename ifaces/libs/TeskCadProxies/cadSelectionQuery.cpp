// The selection query class: method table, registrar and converter.
#include "cadSelectionQuery.h"

#include "cadProxies.h"

namespace TeskCadProxies {

namespace {

// Namespace-scope registrar with internal linkage, constructed during this unit's static
// initialisation.
proxyAutoRegisterT<cadSelectionQueryC> registerCadSelectionQuery;

}  // namespace

// The table and record are function-local statics, built once on the first call and shared by
// every later call.
const proxyClassInfoS& cadSelectionQueryC::classInfo() {
    typedef cadSelectionQueryC X;
    // The table covers every pure virtual of the interface except GetDispatch, 26 entries, in the
    // header's order. Each count matches the member's parameters; OnQueryCallbackFinished is the
    // only entry with two, and no entry takes more. familyTableEnd closes the list and stays last.
    static const proxyMethodEntryS methods[] = {
        familyMethod<&X::GetName>("GetName", 0),
        familyMethod<&X::SetName>("SetName", 1),
        familyMethod<&X::GetPromptText>("GetPromptText", 0),
        familyMethod<&X::SetPromptText>("SetPromptText", 1),
        familyMethod<&X::GetHelpText>("GetHelpText", 0),
        familyMethod<&X::SetHelpText>("SetHelpText", 1),
        familyMethod<&X::GetBaseType>("GetBaseType", 0),
        familyMethod<&X::SetBaseType>("SetBaseType", 1),
        familyMethod<&X::GetMinimumSelectionsRequired>("GetMinimumSelectionsRequired", 0),
        familyMethod<&X::SetMinimumSelectionsRequired>("SetMinimumSelectionsRequired", 1),
        familyMethod<&X::GetMaximumSelectionsRequired>("GetMaximumSelectionsRequired", 0),
        familyMethod<&X::SetMaximumSelectionsRequired>("SetMaximumSelectionsRequired", 1),
        familyMethod<&X::GetSelectionFilter>("GetSelectionFilter", 0),
        familyMethod<&X::SetSelectionFilter>("SetSelectionFilter", 1),
        familyMethod<&X::GetSelectionContext>("GetSelectionContext", 0),
        familyMethod<&X::GetSelectionQueryCallback>("GetSelectionQueryCallback", 0),
        familyMethod<&X::SetSelectionQueryCallback>("SetSelectionQueryCallback", 1),
        familyMethod<&X::GetSelectionQueryFinishedCallback>("GetSelectionQueryFinishedCallback", 0),
        familyMethod<&X::SetSelectionQueryFinishedCallback>("SetSelectionQueryFinishedCallback", 1),
        familyMethod<&X::GetCountSelections>("GetCountSelections", 0),
        familyMethod<&X::GetSelectionByIndex>("GetSelectionByIndex", 1),
        familyMethod<&X::GetSelections>("GetSelections", 0),
        familyMethod<&X::ClearSelections>("ClearSelections", 0),
        familyMethod<&X::AddSelection>("AddSelection", 1),
        familyMethod<&X::Execute>("Execute", 1),
        familyMethod<&X::OnQueryCallbackFinished>("OnQueryCallbackFinished", 2),
        familyTableEnd,
    };
    // The parent proxyObjectC is the same base the header gives familyInterfaceT; keep the two in
    // step.
    static const proxyClassInfoS info = familyRecord<proxyObjectC>("cadSelectionQueryC", methods);
    return info;
}

// Explicit specialisation, declared in the header so that every unit sees it before use; this is
// its only definition.
template <>
ProxyPtrT<cadSelectionQueryC> proxyFromDispatch<cadSelectionQueryC>(const mzIDispatchC& dispatch) {
    return nativeOrWrap<cadSelectionQueryC, cadSelectionQueryVBST<cadSelectionQueryC>>(dispatch);
}

}  // namespace TeskCadProxies
