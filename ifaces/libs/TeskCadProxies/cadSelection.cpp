// The selection class: method table, registrar and converter.
#include "cadSelection.h"

#include "cadProxies.h"

namespace TeskCadProxies {

namespace {

// Constructed during static initialisation; nothing here reads it by name.
proxyAutoRegisterT<cadSelectionC> registerCadSelection;

}  // namespace

const proxyClassInfoS& cadSelectionC::classInfo() {
    typedef cadSelectionC X;
    // Every operation but GetDispatch has a row. The "GetObject" string is untouched by macros,
    // but &X::GetObject relies on cadSelection.h having removed the Windows GetObject macro before
    // this point.
    static const proxyMethodEntryS methods[] = {
        familyMethod<&X::IsValid>("IsValid", 0),
        familyMethod<&X::GetObjectType>("GetObjectType", 0),
        familyMethod<&X::ToString>("ToString", 0),
        familyMethod<&X::GetContext>("GetContext", 0),
        familyMethod<&X::SetContext>("SetContext", 1),
        familyMethod<&X::GetComponentPathList>("GetComponentPathList", 0),
        familyMethod<&X::GetComponentPath>("GetComponentPath", 0),
        familyMethod<&X::SetComponentPathList>("SetComponentPathList", 1),
        familyMethod<&X::SetComponentPath>("SetComponentPath", 1),
        familyMethod<&X::GetObject>("GetObject", 0),
        familyMethod<&X::SetObject>("SetObject", 1),
        familyMethod<&X::GetPoint>("GetPoint", 0),
        familyMethod<&X::SetPoint>("SetPoint", 1),
        familyMethod<&X::SetHighlight>("SetHighlight", 1),
        familyMethod<&X::GetComponentPathMatrix>("GetComponentPathMatrix", 0),
        familyTableEnd,
    };
    // Initialised once on the first call and returned unchanged afterwards.
    static const proxyClassInfoS info = familyRecord<proxyObjectC>("cadSelectionC", methods);
    return info;
}

template <>
ProxyPtrT<cadSelectionC> proxyFromDispatch<cadSelectionC>(const mzIDispatchC& dispatch) {
    // Wraps the dispatch in cadSelectionVBST over the interface itself, which is the template's
    // default argument.
    return nativeOrWrap<cadSelectionC, cadSelectionVBST<cadSelectionC>>(dispatch);
}

}  // namespace TeskCadProxies
