// The CAD instance manager class: method table, registrar and converter.
#include "cadManager.h"

#include "cadProxies.h"

#include "cadProxyInfo.h"
#include "cadStartInfo.h"

namespace TeskCadProxies {

namespace {

proxyAutoRegisterT<cadManagerC> registerCadManager;

typedef cadManagerC X;
typedef ProxyPtrT<cadScriptingRootC> instanceT;
typedef int (X::*loadAllT)();
typedef takeObjectAsProxyT<cadScriptingRootC> takeInstanceObjectT;

// The shorter entries of the two terminations: the last int is 0.
int terminateDefault(X* manager, instanceT instance) { return manager->TerminateCadInstance(instance, 0); }
int terminateExclusiveDefault(X* manager, int owner, instanceT instance) {
    return manager->TerminateCadInstanceExclusive(owner, instance, 0);
}

}  // namespace

int cadManagerC::LoadProxyPackages(mzComStringC name) { return LoadProxyPackagesByName(mzComStringC(name)); }

const proxyClassInfoS& cadManagerC::classInfo() {
    static const proxyMethodEntryS methods[] = {
        familyMethod<&X::GetCadInstances>("GetCadInstances", 0),
        familyMethod<&X::GetCadInstancesReqLevel>("GetCadInstancesReqLevel", 1),
        familyMethod<&X::GetCadInstancesByCadName>("GetCadInstancesByCadName", 1),
        familyMethod<&X::GetCadInstancesByCadNameReqLevel>("GetCadInstancesByCadNameReqLevel", 2),
        familyMethod<&X::GetCadInstanceByCadIdentifier>("GetCadInstanceByCadIdentifier", 1),
        familyMethod<&X::GetProxyInfos>("GetProxyInfos", 0),
        familyMethod<&X::GetProxyInfo>("GetProxyInfo", 1),
        familyMethod<&X::GetExportFormats>("GetExportFormats", 0),
        familyMethod<&X::GetImportFormats>("GetImportFormats", 0),
        familyMethod<static_cast<loadAllT>(&X::LoadProxyPackages)>("LoadProxyPackages", 0),
        familyMethod<&X::LoadProxyPackagesByName>("LoadProxyPackages", 1),
        familyMethod<&X::GetCadStartInfos>("GetCadStartInfos", 0),
        familyMethod<&X::GetCadStartInfosByCadName>("GetCadStartInfosByCadName", 1),
        familyMethod<&X::GetSpecificCadStartInfo>("GetSpecificCadStartInfo", 2),
        familyMethod<&X::GetDefaultCadStartInfo>("GetDefaultCadStartInfo", 1),
        familyMethod<&X::StartCadInstance>("StartCadInstance", 1),
        familyMethod<&terminateDefault>("TerminateCadInstance", 1),
        familyMethod<&X::TerminateCadInstance>("TerminateCadInstance", 2),
        familyMethodTaking<&X::StartCadInstanceExclusive, takeAsT<int>, takeObjectAsProxyT<cadStartInfoC>>(
            "StartCadInstanceExclusive", 2),
        familyMethodTaking<&terminateExclusiveDefault, takeAsT<int>, takeInstanceObjectT>(
            "TerminateCadInstanceExclusive", 2),
        familyMethodTaking<&X::TerminateCadInstanceExclusive, takeAsT<int>, takeInstanceObjectT, takeAsT<int>>(
            "TerminatecadInstanceExclusive", 3),
        familyMethodTaking<&X::AcquireCadInstance, takeAsT<int>, takeInstanceObjectT>("AcquireCadInstance", 2),
        familyMethodTaking<&X::ReleaseCadInstance, takeAsT<int>, takeInstanceObjectT>("ReleaseCadInstance", 2),
        familyMethod<&X::AcquireCadInstanceByCadIdentifier>("AcquireCadInstanceByCadIdentifier", 2),
        familyMethod<&X::AcquireCadInstanceByCadName>("AcquireCadInstanceByCadName", 3),
        familyMethod<&X::CreateCadStartInfo>("CreateCadStartInfo", 0),
        familyMethod<&X::CreateCadStartInfoFromTemplate>("CreateCadStartInfoFromTemplate", 2),
        familyTableEnd,
    };
    static const proxyClassInfoS info = familyRecord<proxyObjectC>("cadManagerC", methods);
    return info;
}

template <>
ProxyPtrT<cadManagerC> proxyFromDispatch<cadManagerC>(const mzIDispatchC& dispatch) {
    return nativeOrWrap<cadManagerC, cadManagerVBSC>(dispatch);
}

}  // namespace TeskCadProxies
