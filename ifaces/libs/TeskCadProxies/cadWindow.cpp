// The window class: method table, registrar and the converter that
// switches on the window type.
#include "cadWindow.h"

#include "cadProxies.h"

namespace TeskCadProxies {

namespace {

// Registers the window class with the module when it is built at load time.
proxyAutoRegisterT<cadWindowC> registerCadWindow;

}  // namespace

const proxyClassInfoS& cadWindowC::classInfo() {
    typedef cadWindowC X;
    // Nine methods, none of them with arguments.
    static const proxyMethodEntryS methods[] = {
        familyMethod<&X::GetScriptingRoot>("GetScriptingRoot", 0),
        familyMethod<&X::IsValid>("IsValid", 0),
        familyMethod<&X::Close>("Close", 0),
        familyMethod<&X::Raise>("Raise", 0),
        familyMethod<&X::GetWindowType>("GetWindowType", 0),
        familyMethod<&X::GetX>("GetX", 0),
        familyMethod<&X::GetY>("GetY", 0),
        familyMethod<&X::GetWidth>("GetWidth", 0),
        familyMethod<&X::GetHeight>("GetHeight", 0),
        familyTableEnd,
    };
    static const proxyClassInfoS info = familyRecord<proxyObjectC>("cadWindowC", methods);
    return info;
}

template <>
ProxyPtrT<cadWindowC> proxyFromDispatch<cadWindowC>(const mzIDispatchC& dispatch) {
    // Starts null, which is what a null dispatch gets back.
    ProxyPtrT<cadWindowC> result;
    if (!dispatch) return result;
    // A native window behind the dispatch is returned without its type being asked.
    result.queryFrom(dispatch);
    if (result) return result;
    int type = 0;
    // A nonzero status from the call discards whatever was read, so a failing script falls through
    // to the plain wrapper.
    if (dispatchCallT<int()>(dispatch, mzComStringC("GetWindowType"), 1, type) != 0) type = 0;
    // Example: a script answering 1 is converted as a cadDocumentWindowC, one answering 2 as a
    // cadApplicationWindowC; 0 or 3 reaches the plain wrapper below.
    if (type == 1) return convertAs<cadWindowC, cadDocumentWindowC>(dispatch);
    if (type == 2) return convertAs<cadWindowC, cadApplicationWindowC>(dispatch);
    // Every other type gets the plain wrapper, which still forwards GetWindowType and the other
    // eight methods by name.
    result = new cadWindowVBST<cadWindowC>(dispatch);
    return result;
}

}  // namespace TeskCadProxies
