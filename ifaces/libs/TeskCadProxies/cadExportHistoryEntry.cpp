// The export history entry class: method table, registrar and converter.
#include "cadExportHistoryEntry.h"

#include "cadProxies.h"

namespace TeskCadProxies {

namespace {

// The registrar object for the class lives at namespace scope in this translation unit and is
// constructed during its static initialization.
proxyAutoRegisterT<cadExportHistoryEntryC> registerCadExportHistoryEntry;

}  // namespace

const proxyClassInfoS& cadExportHistoryEntryC::classInfo() {
    typedef cadExportHistoryEntryC X;
    // Each entry pairs a member with its script name and a number that matches the member's
    // parameter count, zero for every getter here; GetDispatch is not listed, and familyTableEnd
    // closes the table.
    static const proxyMethodEntryS methods[] = {
        familyMethod<&X::GetName>("GetName", 0),
        familyMethod<&X::GetDisplayName>("GetDisplayName", 0),
        familyMethod<&X::GetMetaFileName>("GetMetaFileName", 0),
        familyMethod<&X::GetFormat>("GetFormat", 0),
        familyMethod<&X::GetSubFormat>("GetSubFormat", 0),
        familyMethod<&X::GetOptions>("GetOptions", 0),
        familyTableEnd,
    };
    // Both statics are built once, on the first call; the record names the class and its parent
    // proxyObjectC.
    static const proxyClassInfoS info = familyRecord<proxyObjectC>("cadExportHistoryEntryC", methods);
    return info;
}

template <>
ProxyPtrT<cadExportHistoryEntryC> proxyFromDispatch<cadExportHistoryEntryC>(const mzIDispatchC& dispatch) {
    // No type name is asked before wrapping, unlike the face and feature definition converters.
    return wrapDispatch<cadExportHistoryEntryC, cadExportHistoryEntryVBST<cadExportHistoryEntryC>>(dispatch);
}

}  // namespace TeskCadProxies
