// The selection context class: method table, registrar and converter. Its
// record's parent is the query-finished record, through which a script
// reaches a native context's OnQueryFinished.
#include "cadSelectionContext.h"

#include "cadProxies.h"

namespace TeskCadProxies {

namespace {

// Namespace-scope object in the unnamed namespace: it has internal linkage and is constructed
// during this unit's static initialisation, before main runs.
proxyAutoRegisterT<cadSelectionContextC> registerCadSelectionContext;

}  // namespace

// Both tables below are function-local statics, built once on the first call with thread-safe
// initialisation, so every call returns a reference to the same record.
const proxyClassInfoS& cadSelectionContextC::classInfo() {
    // Alias that keeps each member pointer in the table short.
    typedef cadSelectionContextC X;
    // Each entry pairs a member with the name a script calls and a count that, in every row,
    // matches the member's parameter count; change both together when a signature changes.
    // GetDispatch has no entry, and familyTableEnd closes the list and stays last.
    static const proxyMethodEntryS methods[] = {
        familyMethod<&X::GetName>("GetName", 0),
        familyMethod<&X::SetName>("SetName", 1),
        familyMethod<&X::GetFirstQueryName>("GetFirstQueryName", 0),
        familyMethod<&X::SetFirstQueryName>("SetFirstQueryName", 1),
        familyMethod<&X::GetWorkflowCallback>("GetWorkflowCallback", 0),
        familyMethod<&X::SetWorkflowCallback>("SetWorkflowCallback", 1),
        familyMethod<&X::GetContextFinishedCallback>("GetContextFinishedCallback", 0),
        familyMethod<&X::SetContextFinishedCallback>("SetContextFinishedCallback", 1),
        familyMethod<&X::GetCountSelectionQueries>("GetCountSelectionQueries", 0),
        familyMethod<&X::GetSelectionQueryByName>("GetSelectionQueryByName", 1),
        familyMethod<&X::GetSelectionQueryByIndex>("GetSelectionQueryByIndex", 1),
        familyMethod<&X::AddSelectionQuery>("AddSelectionQuery", 1),
        familyMethod<&X::RemoveSelectionQuery>("RemoveSelectionQuery", 1),
        familyMethod<&X::ClearSelectionQueries>("ClearSelectionQueries", 0),
        familyMethod<&X::ClearSelections>("ClearSelections", 0),
        familyMethod<&X::GetCountSelectionsByQuery>("GetCountSelectionsByQuery", 1),
        familyMethod<&X::GetCountSelectionsByQueryName>("GetCountSelectionsByQueryName", 1),
        familyMethod<&X::GetSelectionsByQuery>("GetSelectionsByQuery", 1),
        familyMethod<&X::GetSelectionsByQueryName>("GetSelectionsByQueryName", 1),
        familyMethod<&X::GetSelectionByQueryAndIndex>("GetSelectionByQueryAndIndex", 2),
        familyMethod<&X::GetSelectionByQueryNameAndIndex>("GetSelectionByQueryNameAndIndex", 2),
        familyMethod<&X::Execute>("Execute", 1),
        familyTableEnd,
    };
    // The parent given here is the same base the header passes to familyInterfaceT; keep the two
    // in step.
    static const proxyClassInfoS info = familyRecord<cadSelectionQueryFinishedC>("cadSelectionContextC", methods);
    return info;
}

// The explicit specialisation is declared in the header so that every unit sees it before any use,
// as the language requires; this is its one definition.
template <>
ProxyPtrT<cadSelectionContextC> proxyFromDispatch<cadSelectionContextC>(const mzIDispatchC& dispatch) {
    return nativeOrWrap<cadSelectionContextC, cadSelectionContextVBST<cadSelectionContextC>>(dispatch);
}

}  // namespace TeskCadProxies
