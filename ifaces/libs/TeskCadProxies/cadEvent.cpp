// The event class: method table, registrar and converter.
#include "cadEvent.h"

#include "cadProxies.h"

namespace TeskCadProxies {

namespace {

proxyAutoRegisterT<cadEventC> registerCadEvent;

}  // namespace

const proxyClassInfoS& cadEventC::classInfo() {
    typedef cadEventC X;
    // Six entries with their parameter counts: AddSubscription takes the subscriber and the text,
    // RemoveSubscription the subscription number. GetDispatch is not listed.
    static const proxyMethodEntryS methods[] = {
        familyMethod<&X::IsEnabled>("IsEnabled", 0),
        familyMethod<&X::Enable>("Enable", 0),
        familyMethod<&X::Disable>("Disable", 0),
        familyMethod<&X::GetCountSubscriptions>("GetCountSubscriptions", 0),
        familyMethod<&X::AddSubscription>("AddSubscription", 2),
        familyMethod<&X::RemoveSubscription>("RemoveSubscription", 1),
        familyTableEnd,
    };
    // proxyObjectC is the base record, as in the declaration.
    static const proxyClassInfoS info = familyRecord<proxyObjectC>("cadEventC", methods);
    return info;
}

template <>
ProxyPtrT<cadEventC> proxyFromDispatch<cadEventC>(const mzIDispatchC& dispatch) {
    // Same helper as the cylinder and distance analysis converters.
    return nativeOrWrap<cadEventC, cadEventVBST<cadEventC>>(dispatch);
}

}  // namespace TeskCadProxies
