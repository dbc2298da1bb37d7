// The CAD instance manager class: method table, registrar and converter.
#include "cadManager.h"

#include "cadProxies.h"

#include "cadProxyInfo.h"
#include "cadStartInfo.h"

namespace TeskCadProxies {

namespace {

// Constructed during static initialization because it sits at namespace scope; nothing below
// refers to it.
proxyAutoRegisterT<cadManagerC> registerCadManager;

typedef cadManagerC managerT;
typedef ProxyPtrT<cadScriptingRootC> instanceT;
// This is a pointer to the zero-argument overload of LoadProxyPackages. The name alone is
// ambiguous between the two overloads, so the table casts to this type to pick the one that takes
// nothing.
typedef int (managerT::*loadAllT)();
// Named once because four table entries read their instance argument with it: both exclusive
// terminations, the acquire and the release.
typedef takeObjectAsProxyT<cadScriptingRootC> takeInstanceObjectT;

// The shorter entries of the two terminations: the last int is 0.
int terminateDefault(managerT* manager, instanceT instance) { return manager->TerminateCadInstance(instance, 0); }
// Lets a two-argument script call reach the three-argument TerminateCadInstanceExclusive. The
// owner and the instance pass through, and the mode becomes 0.
int terminateExclusiveDefault(managerT* manager, int owner, instanceT instance) {
    return manager->TerminateCadInstanceExclusive(owner, instance, 0);
}

}  // namespace

// This overload is non-pure and defined out of line, so a subclass that implements only
// LoadProxyPackagesByName still answers LoadProxyPackages(name). For example,
// LoadProxyPackages("x") ends in the script's "LoadProxyPackages" called with "x".
int cadManagerC::LoadProxyPackages(mzComStringC name) { return LoadProxyPackagesByName(mzComStringC(name)); }

const proxyClassInfoS& cadManagerC::classInfo() {
    // Two script names appear twice with different argument counts: LoadProxyPackages with 0 and
    // 1, and TerminateCadInstance with 1 and 2. The one-argument TerminateCadInstance goes through
    // terminateDefault. Entries built with familyMethodTaking name an explicit reader for each
    // argument: an int owner through takeAsT<int>, and objects through the object-to-proxy
    // readers.
    static const proxyMethodEntryS methods[] = {
        familyMethod<&managerT::GetCadInstances>("GetCadInstances", 0),
        familyMethod<&managerT::GetCadInstancesReqLevel>("GetCadInstancesReqLevel", 1),
        familyMethod<&managerT::GetCadInstancesByCadName>("GetCadInstancesByCadName", 1),
        familyMethod<&managerT::GetCadInstancesByCadNameReqLevel>("GetCadInstancesByCadNameReqLevel", 2),
        familyMethod<&managerT::GetCadInstanceByCadIdentifier>("GetCadInstanceByCadIdentifier", 1),
        familyMethod<&managerT::GetProxyInfos>("GetProxyInfos", 0),
        familyMethod<&managerT::GetProxyInfo>("GetProxyInfo", 1),
        familyMethod<&managerT::GetExportFormats>("GetExportFormats", 0),
        familyMethod<&managerT::GetImportFormats>("GetImportFormats", 0),
        familyMethod<static_cast<loadAllT>(&managerT::LoadProxyPackages)>("LoadProxyPackages", 0),
        familyMethod<&managerT::LoadProxyPackagesByName>("LoadProxyPackages", 1),
        familyMethod<&managerT::GetCadStartInfos>("GetCadStartInfos", 0),
        familyMethod<&managerT::GetCadStartInfosByCadName>("GetCadStartInfosByCadName", 1),
        familyMethod<&managerT::GetSpecificCadStartInfo>("GetSpecificCadStartInfo", 2),
        familyMethod<&managerT::GetDefaultCadStartInfo>("GetDefaultCadStartInfo", 1),
        familyMethod<&managerT::StartCadInstance>("StartCadInstance", 1),
        familyMethod<&terminateDefault>("TerminateCadInstance", 1),
        familyMethod<&managerT::TerminateCadInstance>("TerminateCadInstance", 2),
        familyMethodTaking<&managerT::StartCadInstanceExclusive, takeAsT<int>, takeObjectAsProxyT<cadStartInfoC>>(
            "StartCadInstanceExclusive", 2),
        familyMethodTaking<&terminateExclusiveDefault, takeAsT<int>, takeInstanceObjectT>(
            "TerminateCadInstanceExclusive", 2),
        familyMethodTaking<&managerT::TerminateCadInstanceExclusive, takeAsT<int>, takeInstanceObjectT, takeAsT<int>>(
            "TerminatecadInstanceExclusive", 3),
        familyMethodTaking<&managerT::AcquireCadInstance, takeAsT<int>, takeInstanceObjectT>("AcquireCadInstance", 2),
        familyMethodTaking<&managerT::ReleaseCadInstance, takeAsT<int>, takeInstanceObjectT>("ReleaseCadInstance", 2),
        familyMethod<&managerT::AcquireCadInstanceByCadIdentifier>("AcquireCadInstanceByCadIdentifier", 2),
        familyMethod<&managerT::AcquireCadInstanceByCadName>("AcquireCadInstanceByCadName", 3),
        familyMethod<&managerT::CreateCadStartInfo>("CreateCadStartInfo", 0),
        familyMethod<&managerT::CreateCadStartInfoFromTemplate>("CreateCadStartInfoFromTemplate", 2),
        familyTableEnd,
    };
    // The parent is proxyObjectC, the class's own base, and the record keeps pointing at the
    // static table above.
    static const proxyClassInfoS info = familyRecord<proxyObjectC>("cadManagerC", methods);
    return info;
}

template <>
ProxyPtrT<cadManagerC> proxyFromDispatch<cadManagerC>(const mzIDispatchC& dispatch) {
    // The wrapper made here is cadManagerVBSC, which forwards each call by name to the dispatch it
    // holds.
    return nativeOrWrap<cadManagerC, cadManagerVBSC>(dispatch);
}

}  // namespace TeskCadProxies
