// The dialog manager class: method table, registrar and converter.
#include "cadDialogManager.h"

namespace TeskCadProxies {

namespace {

proxyAutoRegisterT<cadDialogManagerC> registerCadDialogManager;

}  // namespace

const proxyClassInfoS& cadDialogManagerC::classInfo() {
    typedef cadDialogManagerC X;
    // Five entries, one per operation, each with its parameter count; GetDispatch is not listed.
    // CreateDialog is the operation's name here because the header undefines the Windows macro of
    // that name.
    static const proxyMethodEntryS methods[] = {
        familyMethod<&X::GetCountDialogs>("GetCountDialogs", 0),
        familyMethod<&X::HasDialog>("HasDialog", 1),
        familyMethod<&X::CreateDialog>("CreateDialog", 1),
        familyMethod<&X::CreateToolDialog>("CreateToolDialog", 1),
        familyMethod<&X::GetDialogNames>("GetDialogNames", 0),
        familyTableEnd,
    };
    static const proxyClassInfoS info = familyRecord<proxyObjectC>("cadDialogManagerC", methods);
    return info;
}

template <>
ProxyPtrT<cadDialogManagerC> proxyFromDispatch<cadDialogManagerC>(const mzIDispatchC& dispatch) {
    // Same helper as the dialog converter, wrapDispatch rather than nativeOrWrap.
    return wrapDispatch<cadDialogManagerC, cadDialogManagerVBST<cadDialogManagerC>>(dispatch);
}

}  // namespace TeskCadProxies
