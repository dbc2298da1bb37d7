// The proxy description class: method table, registrar and converter.
#include "cadProxyInfo.h"

namespace TeskCadProxies {

namespace {

// Constructed during static initialisation of this file; nothing here reads it by name, so its
// constructor is all it contributes.
proxyAutoRegisterT<cadProxyInfoC> registerCadProxyInfo;

}  // namespace

const proxyClassInfoS& cadProxyInfoC::classInfo() {
    typedef cadProxyInfoC X;
    // Built once, on the first call, and kept for the process. The number beside each name equals
    // the parameter count of the method it points to: 1 for the index and format getters, 0
    // otherwise. GetDispatch has no row, so this table gives scripts no way to reach it. The
    // familyTableEnd row closes the table, so new rows go above it.
    static const proxyMethodEntryS methods[] = {
        familyMethod<&X::GetProxyName>("GetProxyName", 0),
        familyMethod<&X::GetCountProxyPackages>("GetCountProxyPackages", 0),
        familyMethod<&X::GetProxyPackages>("GetProxyPackages", 0),
        familyMethod<&X::GetProxyPackage>("GetProxyPackage", 1),
        familyMethod<&X::LoadProxyPackages>("LoadProxyPackages", 0),
        familyMethod<&X::GetCadName>("GetCadName", 0),
        familyMethod<&X::GetCountExtensions>("GetCountExtensions", 0),
        familyMethod<&X::GetExtensions>("GetExtensions", 0),
        familyMethod<&X::GetExtension>("GetExtension", 1),
        familyMethod<&X::GetCountExportFormats>("GetCountExportFormats", 0),
        familyMethod<&X::GetExportFormats>("GetExportFormats", 0),
        familyMethod<&X::GetExportFormat>("GetExportFormat", 1),
        familyMethod<&X::GetExportOptions>("GetExportOptions", 1),
        familyMethod<&X::GetCountImportFormats>("GetCountImportFormats", 0),
        familyMethod<&X::GetImportFormats>("GetImportFormats", 0),
        familyMethod<&X::GetImportFormat>("GetImportFormat", 1),
        familyMethod<&X::GetImportOptions>("GetImportOptions", 1),
        familyMethod<&X::GetImportVisible>("GetImportVisible", 1),
        familyMethod<&X::GetCountStartConfigurations>("GetCountStartConfigurations", 0),
        familyMethod<&X::GetStartConfigurations>("GetStartConfigurations", 0),
        familyMethod<&X::GetStartConfiguration>("GetStartConfiguration", 1),
        familyMethod<&X::GetDefaultStartConfiguration>("GetDefaultStartConfiguration", 0),
        familyMethod<&X::HasStartConfiguration>("HasStartConfiguration", 1),
        familyTableEnd,
    };
    // Initialised once from the table above; every call returns this same record, named by the
    // same string as the C++ class and tied to proxyObjectC.
    static const proxyClassInfoS info = familyRecord<proxyObjectC>("cadProxyInfoC", methods);
    return info;
}

template <>
ProxyPtrT<cadProxyInfoC> proxyFromDispatch<cadProxyInfoC>(const mzIDispatchC& dispatch) {
    // Either keeps the native object found behind the dispatch or builds a new cadProxyInfoVBSC on
    // it.
    return nativeOrWrap<cadProxyInfoC, cadProxyInfoVBSC>(dispatch);
}

}  // namespace TeskCadProxies
