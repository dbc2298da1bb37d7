// The selection manager class: method table, registrar and converter.
#include "cadSelectionManager.h"

#include "cadProxies.h"

namespace TeskCadProxies {

namespace {

// Namespace-scope registrar with internal linkage, constructed during this unit's static
// initialisation.
proxyAutoRegisterT<cadSelectionManagerC> registerCadSelectionManager;

}  // namespace

// The table and record are function-local statics, built once on the first call, so every caller
// shares the same record.
const proxyClassInfoS& cadSelectionManagerC::classInfo() {
    typedef cadSelectionManagerC X;
    // The table covers every pure virtual of the interface except GetDispatch, 25 entries, in an
    // order of its own rather than the header's, and each count matches the member's parameters.
    // The three result entries are registered under capitalised names, unlike the lower-case words
    // the wrapper sends to the catalog's object.
    static const proxyMethodEntryS methods[] = {
        familyMethod<&X::Reset>("Reset", 0),
        familyMethod<&X::CreateSelection>("CreateSelection", 0),
        familyMethod<&X::CreateSelectionContext>("CreateSelectionContext", 0),
        familyMethod<&X::RegisterSelectionContext>("RegisterSelectionContext", 1),
        familyMethod<&X::UnregisterSelectionContext>("UnregisterSelectionContext", 1),
        familyMethod<&X::HasSelectionContext>("HasSelectionContext", 1),
        familyMethod<&X::GetSelectionContext>("GetSelectionContext", 1),
        familyMethod<&X::CreateSelectionQuery>("CreateSelectionQuery", 0),
        familyMethod<&X::RegisterSelectionQuery>("RegisterSelectionQuery", 1),
        familyMethod<&X::UnregisterSelectionQuery>("UnregisterSelectionQuery", 1),
        familyMethod<&X::HasSelectionQuery>("HasSelectionQuery", 1),
        familyMethod<&X::GetSelectionQuery>("GetSelectionQuery", 1),
        familyMethod<&X::CreateSelectionFilter>("CreateSelectionFilter", 0),
        familyMethod<&X::RegisterSelectionFilter>("RegisterSelectionFilter", 1),
        familyMethod<&X::UnregisterSelectionFilter>("UnregisterSelectionFilter", 1),
        familyMethod<&X::HasSelectionFilter>("HasSelectionFilter", 1),
        familyMethod<&X::GetSelectionFilter>("GetSelectionFilter", 1),
        familyMethod<&X::GetSelectionQueryCallback>("GetSelectionQueryCallback", 1),
        familyMethod<&X::GetPreselections>("GetPreselections", 0),
        familyMethod<&X::ClearPreselections>("ClearPreselections", 0),
        familyMethod<&X::AddPreselection>("AddPreselection", 1),
        familyMethod<&X::RemovePreselection>("RemovePreselection", 1),
        familyMethod<&X::ResultSucceeded>("ResultSucceeded", 0),
        familyMethod<&X::ResultAborted>("ResultAborted", 0),
        familyMethod<&X::ResultFailed>("ResultFailed", 0),
        familyTableEnd,
    };
    // The parent proxyObjectC is the same base the header gives familyInterfaceT; keep the two in
    // step.
    static const proxyClassInfoS info = familyRecord<proxyObjectC>("cadSelectionManagerC", methods);
    return info;
}

// Explicit specialisation, declared in the header so that every unit sees it before use; this is
// its only definition.
template <>
ProxyPtrT<cadSelectionManagerC> proxyFromDispatch<cadSelectionManagerC>(const mzIDispatchC& dispatch) {
    return nativeOrWrap<cadSelectionManagerC, cadSelectionManagerVBST<cadSelectionManagerC>>(dispatch);
}

}  // namespace TeskCadProxies
