// The query-finished callback class: method table, registrar and converter.
#include "cadSelectionQueryFinished.h"

#include "cadProxies.h"

namespace TeskCadProxies {

namespace {

// Links the class into the module's lists when it is built at load time.
proxyAutoRegisterT<cadSelectionQueryFinishedC> registerCadSelectionQueryFinished;

}  // namespace

const proxyClassInfoS& cadSelectionQueryFinishedC::classInfo() {
    // OnQueryFinished is listed with its three arguments: query, text and value.
    static const proxyMethodEntryS methods[] = {
        familyMethod<&cadSelectionQueryFinishedC::OnQueryFinished>("OnQueryFinished", 3),
        familyTableEnd,
    };
    // A function-local static: the record is made on the first call only, and every later call
    // returns the same one.
    static const proxyClassInfoS info = familyRecord<proxyObjectC>("cadSelectionQueryFinishedC", methods);
    return info;
}

template <>
ProxyPtrT<cadSelectionQueryFinishedC> proxyFromDispatch<cadSelectionQueryFinishedC>(const mzIDispatchC& dispatch) {
    // A script object that is no native callback gets a cadSelectionQueryFinishedVBST, which
    // forwards OnQueryFinished by name.
    return nativeOrWrap<cadSelectionQueryFinishedC, cadSelectionQueryFinishedVBST<cadSelectionQueryFinishedC>>(
        dispatch);
}

}  // namespace TeskCadProxies
