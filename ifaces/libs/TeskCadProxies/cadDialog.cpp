// The dialog class: method table, registrar and converter.
#include "cadDialog.h"

namespace TeskCadProxies {

namespace {

proxyAutoRegisterT<cadDialogC> registerCadDialog;

}  // namespace

const proxyClassInfoS& cadDialogC::classInfo() {
    typedef cadDialogC X;
    // The number after each name equals the method's parameter count: GetProperty takes the name,
    // SetProperty the name and the value. GetDispatch has no entry.
    static const proxyMethodEntryS methods[] = {
        familyMethod<&X::CanLockUI>("CanLockUI", 0),
        familyMethod<&X::LockUI>("LockUI", 0),
        familyMethod<&X::UnlockUI>("UnlockUI", 0),
        familyMethod<&X::CanShowModal>("CanShowModal", 0),
        familyMethod<&X::CanShowModeless>("CanShowModeless", 0),
        familyMethod<&X::IsConfiguring>("IsConfiguring", 0),
        familyMethod<&X::BeginConfigure>("BeginConfigure", 0),
        familyMethod<&X::EndConfigure>("EndConfigure", 0),
        familyMethod<&X::GetProperty>("GetProperty", 1),
        familyMethod<&X::SetProperty>("SetProperty", 2),
        familyMethod<&X::Show>("Show", 0),
        familyMethod<&X::ShowModal>("ShowModal", 0),
        familyTableEnd,
    };
    // The base record is proxyObjectC, as in the class declaration; both statics are built on
    // first use and live to program end.
    static const proxyClassInfoS info = familyRecord<proxyObjectC>("cadDialogC", methods);
    return info;
}

template <>
ProxyPtrT<cadDialogC> proxyFromDispatch<cadDialogC>(const mzIDispatchC& dispatch) {
    // Uses wrapDispatch where the dialog callback converter uses nativeOrWrap.
    return wrapDispatch<cadDialogC, cadDialogVBST<cadDialogC>>(dispatch);
}

}  // namespace TeskCadProxies
