// The CAD instance manager: the running CAD instances (each as its
// scripting root), the descriptions of the CAD proxies, the start
// information of CAD instances, and the starting, acquiring, releasing and
// terminating of instances, plainly or exclusively. Calls by name keep to
// the thread that made the object.
#pragma once

#include "cadProxyDecls.h"

namespace TeskCadProxies {

// Each pure virtual is one script operation. The table in cadManager.cpp maps script names and
// argument counts onto them, and cadManagerVBSC implements every one by forwarding.
class cadManagerC : public familyInterfaceT<cadManagerC, proxyObjectC> {
public:
    static const proxyClassInfoS& classInfo();

    // Has no entry in the method table, so only C++ code reaches it; the wrapper returns the
    // dispatch it was built on.
    virtual mzIDispatchC GetDispatch() = 0;
    // Lists come back as raw variant arrays whose elements are left unconverted, while single
    // objects below come back as proxies.
    virtual mzComVariantArrayC GetCadInstances() = 0;
    virtual mzComVariantArrayC GetCadInstancesReqLevel(int level) = 0;
    virtual mzComVariantArrayC GetCadInstancesByCadName(mzComStringC cadName) = 0;
    virtual mzComVariantArrayC GetCadInstancesByCadNameReqLevel(mzComStringC cadName, int level) = 0;
    // The wrapper turns the script's answer into a proxy with proxyFromVariant, as it does for
    // every single-object result in this class.
    virtual ProxyPtrT<cadScriptingRootC> GetCadInstanceByCadIdentifier(mzComStringC identifier) = 0;
    virtual mzComVariantArrayC GetProxyInfos() = 0;
    virtual ProxyPtrT<cadProxyInfoC> GetProxyInfo(mzComStringC name) = 0;
    // The packages of the named proxy: LoadProxyPackagesByName.
    virtual int LoadProxyPackages(mzComStringC name);
    // Pure, unlike the one-argument overload above; the wrapper sends it as "LoadProxyPackages"
    // with no arguments.
    virtual int LoadProxyPackages() = 0;
    virtual mzComVariantArrayC GetExportFormats() = 0;
    virtual mzComVariantArrayC GetImportFormats() = 0;
    virtual mzComVariantArrayC GetCadStartInfos() = 0;
    virtual mzComVariantArrayC GetCadStartInfosByCadName(mzComStringC cadName) = 0;
    virtual ProxyPtrT<cadStartInfoC> GetSpecificCadStartInfo(mzComStringC first, mzComStringC second) = 0;
    virtual ProxyPtrT<cadStartInfoC> GetDefaultCadStartInfo(mzComStringC name) = 0;
    virtual ProxyPtrT<cadStartInfoC> CreateCadStartInfo() = 0;
    virtual ProxyPtrT<cadStartInfoC> CreateCadStartInfoFromTemplate(mzComStringC first, mzComStringC second) = 0;
    virtual ProxyPtrT<cadScriptingRootC> StartCadInstance(ProxyPtrT<cadStartInfoC> startInfo) = 0;
    // Default arguments on virtual functions bind to the static type. A call made through
    // cadManagerC therefore takes its 0 from this declaration even though the wrapper repeats the
    // default, so the two values must stay equal.
    virtual int TerminateCadInstance(ProxyPtrT<cadScriptingRootC> instance, int mode = 0) = 0;
    // The owner is the first argument of every exclusive, acquire and release call, and it is
    // passed through as a plain int.
    virtual ProxyPtrT<cadScriptingRootC> StartCadInstanceExclusive(int owner, ProxyPtrT<cadStartInfoC> startInfo) = 0;
    virtual int TerminateCadInstanceExclusive(int owner, ProxyPtrT<cadScriptingRootC> instance, int mode = 0) = 0;
    virtual int AcquireCadInstance(int owner, ProxyPtrT<cadScriptingRootC> instance) = 0;
    virtual int ReleaseCadInstance(int owner, ProxyPtrT<cadScriptingRootC> instance) = 0;
    virtual ProxyPtrT<cadScriptingRootC> AcquireCadInstanceByCadIdentifier(int owner, mzComStringC identifier) = 0;
    virtual ProxyPtrT<cadScriptingRootC> AcquireCadInstanceByCadName(int owner, mzComStringC cadName,
                                                                     int level) = 0;
    // In the wrapper this sends the script name "LoadProxyPackages" with one argument.
    // LoadProxyPackages("x") therefore runs cadManagerC::LoadProxyPackages, then this method, then
    // the script's LoadProxyPackages with "x".
    virtual int LoadProxyPackagesByName(mzComStringC name) = 0;
};

// The wrapper on a script manager. A proxy argument goes as its dispatch,
// a null one as the empty value.
class cadManagerVBSC : public cadManagerC {
public:
    // proxyFromDispatch returns null for a null dispatch before it wraps, so a wrapper made
    // through it holds a non-null dispatch.
    explicit cadManagerVBSC(const mzIDispatchC& dispatch) : dispatch_(dispatch) {}

    using cadManagerC::LoadProxyPackages;

    // Returns the held dispatch itself, so a caller can hand it back to the script unchanged.
    mzIDispatchC GetDispatch() override { return dispatch_; }
    // Goes through list, which returns the array exactly as the script built it.
    mzComVariantArrayC GetCadInstances() override { return list("GetCadInstances"); }
    mzComVariantArrayC GetCadInstancesReqLevel(int level) override { return list("GetCadInstancesReqLevel", level); }
    mzComVariantArrayC GetCadInstancesByCadName(mzComStringC cadName) override {
        return list("GetCadInstancesByCadName", cadName);
    }
    mzComVariantArrayC GetCadInstancesByCadNameReqLevel(mzComStringC cadName, int level) override {
        return list("GetCadInstancesByCadNameReqLevel", cadName, level);
    }
    // value yields the answer as one variant, and proxyFromVariant turns that into the requested
    // proxy type.
    ProxyPtrT<cadScriptingRootC> GetCadInstanceByCadIdentifier(mzComStringC identifier) override {
        return proxyFromVariant<cadScriptingRootC>(value("GetCadInstanceByCadIdentifier", identifier));
    }
    mzComVariantArrayC GetProxyInfos() override { return list("GetProxyInfos"); }
    ProxyPtrT<cadProxyInfoC> GetProxyInfo(mzComStringC name) override {
        return proxyFromVariant<cadProxyInfoC>(value("GetProxyInfo", name));
    }
    // Calls forwardCall directly because the result is an int, which neither helper below
    // produces.
    int LoadProxyPackages() override { return forwardCall<int>(dispatch_, "LoadProxyPackages"); }
    mzComVariantArrayC GetExportFormats() override { return list("GetExportFormats"); }
    mzComVariantArrayC GetImportFormats() override { return list("GetImportFormats"); }
    mzComVariantArrayC GetCadStartInfos() override { return list("GetCadStartInfos"); }
    mzComVariantArrayC GetCadStartInfosByCadName(mzComStringC cadName) override {
        return list("GetCadStartInfosByCadName", cadName);
    }
    ProxyPtrT<cadStartInfoC> GetSpecificCadStartInfo(mzComStringC first, mzComStringC second) override {
        return proxyFromVariant<cadStartInfoC>(value("GetSpecificCadStartInfo", first, second));
    }
    ProxyPtrT<cadStartInfoC> GetDefaultCadStartInfo(mzComStringC name) override {
        return proxyFromVariant<cadStartInfoC>(value("GetDefaultCadStartInfo", name));
    }
    ProxyPtrT<cadStartInfoC> CreateCadStartInfo() override {
        return proxyFromVariant<cadStartInfoC>(value("CreateCadStartInfo"));
    }
    ProxyPtrT<cadStartInfoC> CreateCadStartInfoFromTemplate(mzComStringC first, mzComStringC second) override {
        return proxyFromVariant<cadStartInfoC>(value("CreateCadStartInfoFromTemplate", first, second));
    }
    ProxyPtrT<cadScriptingRootC> StartCadInstance(ProxyPtrT<cadStartInfoC> startInfo) override {
        // The start-info proxy is packed by variantFromProxy before the script call.
        return proxyFromVariant<cadScriptingRootC>(value("StartCadInstance", variantFromProxy(startInfo)));
    }
    // Repeats the base default of 0; the base declaration's default is the one a call through
    // cadManagerC uses.
    int TerminateCadInstance(ProxyPtrT<cadScriptingRootC> instance, int mode = 0) override {
        return forwardCall<int>(dispatch_, "TerminateCadInstance", variantFromProxy(instance), mode);
    }
    ProxyPtrT<cadScriptingRootC> StartCadInstanceExclusive(int owner, ProxyPtrT<cadStartInfoC> startInfo) override {
        return proxyFromVariant<cadScriptingRootC>(value("StartCadInstanceExclusive", owner, variantFromProxy(startInfo)));
    }
    int TerminateCadInstanceExclusive(int owner, ProxyPtrT<cadScriptingRootC> instance, int mode = 0) override {
        // The mode is always sent, so the script sees three arguments even when the caller relied
        // on the default.
        return forwardCall<int>(dispatch_, "TerminateCadInstanceExclusive", owner, variantFromProxy(instance), mode);
    }
    int AcquireCadInstance(int owner, ProxyPtrT<cadScriptingRootC> instance) override {
        return forwardCall<int>(dispatch_, "AcquireCadInstance", owner, variantFromProxy(instance));
    }
    int ReleaseCadInstance(int owner, ProxyPtrT<cadScriptingRootC> instance) override {
        return forwardCall<int>(dispatch_, "ReleaseCadInstance", owner, variantFromProxy(instance));
    }
    ProxyPtrT<cadScriptingRootC> AcquireCadInstanceByCadIdentifier(int owner, mzComStringC identifier) override {
        return proxyFromVariant<cadScriptingRootC>(value("AcquireCadInstanceByCadIdentifier", owner, identifier));
    }
    ProxyPtrT<cadScriptingRootC> AcquireCadInstanceByCadName(int owner, mzComStringC cadName, int level) override {
        return proxyFromVariant<cadScriptingRootC>(value("AcquireCadInstanceByCadName", owner, cadName, level));
    }
    // The script name is "LoadProxyPackages" rather than the C++ name; only the argument count
    // differs from the zero-argument call above.
    int LoadProxyPackagesByName(mzComStringC name) override {
        return forwardCall<int>(dispatch_, "LoadProxyPackages", name);
    }

protected:
    // Helper for single results: every caller passes the returned variant on to proxyFromVariant.
    template <class... A>
    mzComVariantC value(const char* name, const A&... arguments) {
        return forwardCall<mzComVariantC>(dispatch_, name, arguments...);
    }
    // Helper for list results, which are returned as the script built them, with no conversion of
    // the elements.
    template <class... A>
    mzComVariantArrayC list(const char* name, const A&... arguments) {
        return forwardCall<mzComVariantArrayC>(dispatch_, name, arguments...);
    }

    // The wrapper's only state; every forwarded call names its script method on this dispatch.
    mzIDispatchC dispatch_;
};

// Null for null, the native manager itself, else a new wrapper; no type is
// asked.
template <>
ProxyPtrT<cadManagerC> proxyFromDispatch<cadManagerC>(const mzIDispatchC& dispatch);

}  // namespace TeskCadProxies
