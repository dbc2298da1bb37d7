// The description of a CAD proxy, a set of script packages for one CAD
// system: its names, packages, extensions, export and import formats and
// options, and its start configurations. A native proxy description keeps
// the family's thread affinity; the wrapper runs script calls, and calls
// out, on the thread they arrive on.
#pragma once

#include "cadProxyFamily.h"
#include "cadStartInfo.h"

namespace TeskCadProxies {

// The list type GetStartConfigurations returns; the wrapper fills it through forwardProxyList with
// cadStartInfoC as the element type.
typedef proxyListT<cadStartInfoC> startInfoListT;

// Every operation but classInfo is pure, so objects come either from the wrapper below or from a
// native implementation; classInfo's table lists all of them except GetDispatch.
class cadProxyInfoC : public familyInterfaceT<cadProxyInfoC, proxyObjectC> {
public:
    static const proxyClassInfoS& classInfo();

    // The script object behind this description; the wrapper returns the dispatch it was built on.
    virtual mzIDispatchC GetDispatch() = 0;
    virtual mzComStringC GetProxyName() = 0;
    virtual mzComStringC GetCadName() = 0;
    // Packages, extensions, export formats, import formats and start configurations each come as a
    // count and a full list. All but start configurations also give a single entry by int index,
    // which the wrapper sends unchanged, so its range is whatever the script object accepts.
    virtual int GetCountProxyPackages() = 0;
    virtual stringListT GetProxyPackages() = 0;
    virtual mzComStringC GetProxyPackage(int index) = 0;
    virtual int LoadProxyPackages() = 0;
    virtual int GetCountExtensions() = 0;
    virtual stringListT GetExtensions() = 0;
    virtual mzComStringC GetExtension(int index) = 0;
    virtual int GetCountExportFormats() = 0;
    virtual stringListT GetExportFormats() = 0;
    virtual mzComStringC GetExportFormat(int index) = 0;
    // Options are looked up by format text rather than by index, on both the export and the import
    // side.
    virtual mzComStringC GetExportOptions(mzComStringC format) = 0;
    virtual int GetCountImportFormats() = 0;
    virtual stringListT GetImportFormats() = 0;
    virtual mzComStringC GetImportFormat(int index) = 0;
    virtual mzComStringC GetImportOptions(mzComStringC format) = 0;
    // An int, not a bool like HasStartConfiguration; the wrapper returns the script's number
    // unchanged.
    virtual int GetImportVisible(mzComStringC format) = 0;
    virtual int GetCountStartConfigurations() = 0;
    virtual startInfoListT GetStartConfigurations() = 0;
    // Unlike the other single-entry getters, start configurations are chosen by name, and
    // HasStartConfiguration tests a name.
    virtual ProxyPtrT<cadStartInfoC> GetDefaultStartConfiguration() = 0;
    virtual bool HasStartConfiguration(mzComStringC name) = 0;
    virtual ProxyPtrT<cadStartInfoC> GetStartConfiguration(mzComStringC name) = 0;
};

// The wrapper on a script proxy description; index arguments are sent as
// they are, nothing is checked or cached.
class cadProxyInfoVBSC : public cadProxyInfoC {
public:
    // disableThreadAffinity runs in the constructor body, after the base part is built, so every
    // wrapper leaves thread affinity off whichever way it was made.
    explicit cadProxyInfoVBSC(const mzIDispatchC& dispatch) : dispatch_(dispatch) { disableThreadAffinity(); }

    // The only member here that calls nothing on the script object.
    mzIDispatchC GetDispatch() override { return dispatch_; }
    mzComStringC GetProxyName() override { return forwardCall<mzComStringC>(dispatch_, "GetProxyName"); }
    mzComStringC GetCadName() override { return forwardCall<mzComStringC>(dispatch_, "GetCadName"); }
    int GetCountProxyPackages() override { return forwardCall<int>(dispatch_, "GetCountProxyPackages"); }
    // List getters go through forwardStringList rather than forwardCall, so the script's answer
    // becomes a stringListT.
    stringListT GetProxyPackages() override { return forwardStringList(dispatch_, "GetProxyPackages"); }
    mzComStringC GetProxyPackage(int index) override {
        return forwardCall<mzComStringC>(dispatch_, "GetProxyPackage", index);
    }
    int LoadProxyPackages() override { return forwardCall<int>(dispatch_, "LoadProxyPackages"); }
    int GetCountExtensions() override { return forwardCall<int>(dispatch_, "GetCountExtensions"); }
    stringListT GetExtensions() override { return forwardStringList(dispatch_, "GetExtensions"); }
    mzComStringC GetExtension(int index) override { return forwardCall<mzComStringC>(dispatch_, "GetExtension", index); }
    int GetCountExportFormats() override { return forwardCall<int>(dispatch_, "GetCountExportFormats"); }
    stringListT GetExportFormats() override { return forwardStringList(dispatch_, "GetExportFormats"); }
    mzComStringC GetExportFormat(int index) override {
        return forwardCall<mzComStringC>(dispatch_, "GetExportFormat", index);
    }
    mzComStringC GetExportOptions(mzComStringC format) override {
        return forwardCall<mzComStringC>(dispatch_, "GetExportOptions", format);
    }
    int GetCountImportFormats() override { return forwardCall<int>(dispatch_, "GetCountImportFormats"); }
    stringListT GetImportFormats() override { return forwardStringList(dispatch_, "GetImportFormats"); }
    mzComStringC GetImportFormat(int index) override {
        return forwardCall<mzComStringC>(dispatch_, "GetImportFormat", index);
    }
    mzComStringC GetImportOptions(mzComStringC format) override {
        return forwardCall<mzComStringC>(dispatch_, "GetImportOptions", format);
    }
    int GetImportVisible(mzComStringC format) override {
        return forwardCall<int>(dispatch_, "GetImportVisible", format);
    }
    int GetCountStartConfigurations() override { return forwardCall<int>(dispatch_, "GetCountStartConfigurations"); }
    // forwardProxyList turns each element of the script's answer into a cadStartInfoC proxy.
    startInfoListT GetStartConfigurations() override {
        return forwardProxyList<cadStartInfoC>(dispatch_, "GetStartConfigurations");
    }
    ProxyPtrT<cadStartInfoC> GetDefaultStartConfiguration() override {
        // The answer is read as a plain variant first and only then converted, so the conversion
        // rules are proxyFromVariant's; the named getter below does the same.
        return proxyFromVariant<cadStartInfoC>(forwardCall<mzComVariantC>(dispatch_, "GetDefaultStartConfiguration"));
    }
    bool HasStartConfiguration(mzComStringC name) override {
        return forwardCall<bool>(dispatch_, "HasStartConfiguration", name);
    }
    ProxyPtrT<cadStartInfoC> GetStartConfiguration(mzComStringC name) override {
        return proxyFromVariant<cadStartInfoC>(forwardCall<mzComVariantC>(dispatch_, "GetStartConfiguration", name));
    }

protected:
    // The wrapper's only state; it is set in the constructor and never reassigned in this class.
    mzIDispatchC dispatch_;
};

// A native proxy description behind the dispatch is used itself; any other
// dispatch gets a new wrapper.
template <>
ProxyPtrT<cadProxyInfoC> proxyFromDispatch<cadProxyInfoC>(const mzIDispatchC& dispatch);

}  // namespace TeskCadProxies
