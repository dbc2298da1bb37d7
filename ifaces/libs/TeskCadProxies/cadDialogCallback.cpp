// The dialog callback class: method table, registrar and converter.
#include "cadDialogCallback.h"

namespace TeskCadProxies {

namespace {

proxyAutoRegisterT<cadDialogCallbackC> registerCadDialogCallback;

}  // namespace

const proxyClassInfoS& cadDialogCallbackC::classInfo() {
    // No typedef here; the single entry names the member in full, and OnNotify's two objects give
    // the count of 2.
    static const proxyMethodEntryS methods[] = {
        familyMethod<&cadDialogCallbackC::OnNotify>("OnNotify", 2),
        familyTableEnd,
    };
    static const proxyClassInfoS info = familyRecord<proxyObjectC>("cadDialogCallbackC", methods);
    return info;
}

template <>
ProxyPtrT<cadDialogCallbackC> proxyFromDispatch<cadDialogCallbackC>(const mzIDispatchC& dispatch) {
    // nativeOrWrap is the same helper the cylinder, distance analysis and event converters use.
    return nativeOrWrap<cadDialogCallbackC, cadDialogCallbackVBST<cadDialogCallbackC>>(dispatch);
}

}  // namespace TeskCadProxies
