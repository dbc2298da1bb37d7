// The object builder class: method table, registrar and converter.
#include "cadObjectBuilder.h"

#include "cadProxies.h"

namespace TeskCadProxies {

namespace {

proxyAutoRegisterT<cadObjectBuilderC> registerCadObjectBuilder;

// A builder's object goes to the script as an object value, null included.
objectValueS buildForScript(cadObjectBuilderC* builder) { return objectValueS{builder->Build()}; }

}  // namespace

const proxyClassInfoS& cadObjectBuilderC::classInfo() {
    static const proxyMethodEntryS methods[] = {
        familyMethod<&buildForScript>("Build", 0),
        familyTableEnd,
    };
    static const proxyClassInfoS info = familyRecord<proxyObjectC>("cadObjectBuilderC", methods);
    return info;
}

template <>
ProxyPtrT<cadObjectBuilderC> proxyFromDispatch<cadObjectBuilderC>(const mzIDispatchC& dispatch) {
    return nativeOrWrap<cadObjectBuilderC, cadObjectBuilderVBST<cadObjectBuilderC>>(dispatch);
}

}  // namespace TeskCadProxies
