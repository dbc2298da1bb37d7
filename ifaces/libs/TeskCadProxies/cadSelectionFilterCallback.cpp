// The filter callback class: method table, registrar and converter.
#include "cadSelectionFilterCallback.h"

#include "TeskCadProxiesCPP.h"
#include "cadProxies.h"

namespace TeskCadProxies {

namespace {

proxyAutoRegisterT<cadSelectionFilterCallbackC> registerCadSelectionFilterCallback;

// Accepts for a script: a cadExceptionC of the operation goes on as
// proxyExecuteExceptionC, so that the script sees its code and texts.
bool acceptsForScript(cadSelectionFilterCallbackC* callback, ProxyPtrT<cadSelectionC> selection,
                      ProxyPtrT<cadSelectionQueryC> query, mzComVariantC value) {
    return proxyExceptionGuard([&] { return callback->Accepts(selection, query, value); });
}

}  // namespace

bool forwardAccepts(const mzIDispatchC& target, const ProxyPtrT<cadSelectionC>& selection,
                    const ProxyPtrT<cadSelectionQueryC>& query, const mzComVariantC& value) {
    return forwardCall<bool>(target, "Accepts", variantFromProxy(selection), variantFromProxy(query), value);
}

const proxyClassInfoS& cadSelectionFilterCallbackC::classInfo() {
    static const proxyMethodEntryS methods[] = {
        familyMethod<&acceptsForScript>("Accepts", 3),
        familyTableEnd,
    };
    static const proxyClassInfoS info = familyRecord<proxyObjectC>("cadSelectionFilterCallbackC", methods);
    return info;
}

template <>
ProxyPtrT<cadSelectionFilterCallbackC> proxyFromDispatch<cadSelectionFilterCallbackC>(const mzIDispatchC& dispatch) {
    return nativeOrWrap<cadSelectionFilterCallbackC, cadSelectionFilterCallbackVBST<cadSelectionFilterCallbackC>>(
        dispatch);
}

}  // namespace TeskCadProxies
