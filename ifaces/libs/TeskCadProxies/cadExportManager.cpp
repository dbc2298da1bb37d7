// The export manager class: method table, registrar and converter.
#include "cadExportManager.h"

#include "cadProxies.h"

namespace TeskCadProxies {

namespace {

// The registrar object for the manager class, constructed during static initialization of this
// translation unit.
proxyAutoRegisterT<cadExportManagerC> registerCadExportManager;

// These argument adapters serve the familyMethodTaking entries: the instance argument is taken as
// cadInstanceT and text arguments as mzComStringC.
typedef takeAsT<cadInstanceT> takeInstanceT;
typedef takeAsT<mzComStringC> takeTextT;

}  // namespace

const proxyClassInfoS& cadExportManagerC::classInfo() {
    typedef cadExportManagerC X;
    // Entries whose members take an instance, a meta node or an object use familyMethodTaking with
    // one adapter per parameter, in parameter order. For example, AddHistoryEntry lists instance,
    // text, text, meta node and dispatch-or-null for its five parameters. The remaining entries
    // use plain familyMethod.
    static const proxyMethodEntryS methods[] = {
        familyMethod<&X::GetCountHistoryEntries>("GetCountHistoryEntries", 1),
        familyMethod<&X::HasHistoryEntry>("HasHistoryEntry", 2),
        familyMethod<&X::GetHistoryEntries>("GetHistoryEntries", 1),
        familyMethod<&X::GetHistoryEntry>("GetHistoryEntry", 2),
        familyMethodTaking<&X::AddHistoryEntry, takeInstanceT, takeTextT, takeTextT, takeMetaNodeT,
                           takeDispatchOrNullT>("AddHistoryEntry", 5),
        familyMethod<&X::RemoveHistoryEntry>("RemoveHistoryEntry", 2),
        familyMethod<&X::GetExportMode>("GetExportMode", 1),
        familyMethod<&X::SetExportMode>("SetExportMode", 2),
        familyMethodTaking<&X::AddCallbackHandler, takeInstanceT, takeTextT, takeTextT, takeTextT, takeTextT,
                           takeDispatchOrNullT>("AddCallbackHandler", 6),
        familyMethod<&X::RemoveCallbackHandler>("RemoveCallbackHandler", 3),
        familyMethodTaking<&X::AddCadExportHandler, takeInstanceT, takeTextT, takeTextT, takeTextT, takeTextT,
                           takeTextT, takeDispatchOrNullT>("AddCadExportHandler", 7),
        familyMethod<&X::RemoveCadExportHandler>("RemoveCadExportHandler", 5),
        familyMethodTaking<&X::RegisterCadInstance, takeInstanceT, takeDispatchOrNullT>("RegisterCadInstance", 2),
        familyMethod<&X::UnregisterCadInstance>("UnregisterCadInstance", 1),
        familyTableEnd,
    };
    // The parent given to the record is proxyObjectC, matching the base the interface derives
    // from.
    static const proxyClassInfoS info = familyRecord<proxyObjectC>("cadExportManagerC", methods);
    return info;
}

template <>
ProxyPtrT<cadExportManagerC> proxyFromDispatch<cadExportManagerC>(const mzIDispatchC& dispatch) {
    // Like the history entry converter, this asks no type name before wrapping.
    return wrapDispatch<cadExportManagerC, cadExportManagerVBST<cadExportManagerC>>(dispatch);
}

}  // namespace TeskCadProxies
