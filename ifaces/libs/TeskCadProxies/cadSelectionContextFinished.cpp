// The context-finished callback class: method table, registrar and
// converter.
#include "cadSelectionContextFinished.h"

#include "cadProxies.h"

namespace TeskCadProxies {

namespace {

// Constructed at this unit's static initialisation, like the registrars of the other selection
// classes.
proxyAutoRegisterT<cadSelectionContextFinishedC> registerCadSelectionContextFinished;

}  // namespace

const proxyClassInfoS& cadSelectionContextFinishedC::classInfo() {
    // One entry for the one method; its count 3 matches the context, text and value parameters.
    // GetDispatch has no entry.
    static const proxyMethodEntryS methods[] = {
        familyMethod<&cadSelectionContextFinishedC::OnContextFinished>("OnContextFinished", 3),
        familyTableEnd,
    };
    // The parent is proxyObjectC, the same base the header gives familyInterfaceT.
    static const proxyClassInfoS info = familyRecord<proxyObjectC>("cadSelectionContextFinishedC", methods);
    return info;
}

template <>
ProxyPtrT<cadSelectionContextFinishedC> proxyFromDispatch<cadSelectionContextFinishedC>(const mzIDispatchC& dispatch) {
    return nativeOrWrap<cadSelectionContextFinishedC, cadSelectionContextFinishedVBST<cadSelectionContextFinishedC>>(
        dispatch);
}

}  // namespace TeskCadProxies
