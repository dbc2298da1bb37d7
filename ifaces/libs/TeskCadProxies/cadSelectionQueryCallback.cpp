// The query callback class: method table, registrar and converter.
#include "cadSelectionQueryCallback.h"

#include "cadProxies.h"

namespace TeskCadProxies {

namespace {

// A registration object: built at load time, it links the class into the module's lists, and
// nothing else refers to it by name.
proxyAutoRegisterT<cadSelectionQueryCallbackC> registerCadSelectionQueryCallback;

}  // namespace

const proxyClassInfoS& cadSelectionQueryCallbackC::classInfo() {
    // Execute is listed with its two arguments, the query and the value; familyTableEnd closes the
    // table.
    static const proxyMethodEntryS methods[] = {
        familyMethod<&cadSelectionQueryCallbackC::Execute>("Execute", 2),
        familyTableEnd,
    };
    static const proxyClassInfoS info = familyRecord<proxyObjectC>("cadSelectionQueryCallbackC", methods);
    return info;
}

template <>
ProxyPtrT<cadSelectionQueryCallbackC> proxyFromDispatch<cadSelectionQueryCallbackC>(const mzIDispatchC& dispatch) {
    // A script callback that is no native one gets cadSelectionQueryCallbackVBST over this class,
    // which forwards Execute by name.
    return nativeOrWrap<cadSelectionQueryCallbackC, cadSelectionQueryCallbackVBST<cadSelectionQueryCallbackC>>(
        dispatch);
}

}  // namespace TeskCadProxies
