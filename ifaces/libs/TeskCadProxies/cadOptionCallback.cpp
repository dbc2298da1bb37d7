// The option callback class: method table, registrar and converter.
#include "cadOptionCallback.h"

#include "cadProxies.h"

namespace TeskCadProxies {

namespace {

// The registrar for cadOptionCallbackC. cadProxyClasses.cpp takes the address of classInfo below,
// and that reference keeps this unit, and so this object, in any module that links the library.
proxyAutoRegisterT<cadOptionCallbackC> registerCadOptionCallback;

}  // namespace

const proxyClassInfoS& cadOptionCallbackC::classInfo() {
    typedef cadOptionCallbackC X;
    // Nine entries, one for each method except GetDispatch. Each number is the method's argument
    // count: 1 for HasOption and the getters (the name), 2 for the setters (name and value).
    // familyTableEnd closes the table.
    static const proxyMethodEntryS methods[] = {
        familyMethod<&X::HasOption>("HasOption", 1),
        familyMethod<&X::GetStringOption>("GetStringOption", 1),
        familyMethod<&X::GetIntegerOption>("GetIntegerOption", 1),
        familyMethod<&X::GetDoubleOption>("GetDoubleOption", 1),
        familyMethod<&X::GetBooleanOption>("GetBooleanOption", 1),
        familyMethod<&X::SetStringOption>("SetStringOption", 2),
        familyMethod<&X::SetIntegerOption>("SetIntegerOption", 2),
        familyMethod<&X::SetDoubleOption>("SetDoubleOption", 2),
        familyMethod<&X::SetBooleanOption>("SetBooleanOption", 2),
        familyTableEnd,
    };
    // Static, so it is built once, on the first call. Its parent is proxyObjectC, the same base
    // that familyInterfaceT is given.
    static const proxyClassInfoS info = familyRecord<proxyObjectC>("cadOptionCallbackC", methods);
    return info;
}

template <>
ProxyPtrT<cadOptionCallbackC> proxyFromDispatch<cadOptionCallbackC>(const mzIDispatchC& dispatch) {
    // The wrapper is cadOptionCallbackVBST on cadOptionCallbackC itself. It takes every forwarded
    // method from namedOptionsVBST.
    return nativeOrWrap<cadOptionCallbackC, cadOptionCallbackVBST<cadOptionCallbackC>>(dispatch);
}

}  // namespace TeskCadProxies
