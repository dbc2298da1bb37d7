// Native objects of the scripting classes, as the add-in's own code would
// derive them: each records what reached it and answers fixed values.
#pragma once

#include <string>
#include <vector>

#include "cadDialog.h"
#include "cadDialogCallback.h"
#include "cadDialogManager.h"
#include "cadProxyInfo.h"
#include "cadStartInfo.h"

namespace proxiestest {

using namespace TeskCadProxies;

// Operations record "<operation>(<argument text>)" and the thread.
struct recorderS {
    std::vector<std::string> calls;
    DWORD lastThread = 0;
    void note(const std::string& call) {
        calls.push_back(call);
        lastThread = GetCurrentThreadId();
    }
};

class nativeDialogManagerC : public cadDialogManagerC, public recorderS {
public:
    ProxyPtrT<cadDialogC> toolDialog;  // what CreateToolDialog answers

    mzIDispatchC GetDispatch() override { return nativeDispatchOf(this); }
    int GetCountDialogs() override { return 2; }
    stringListT GetDialogNames() override {
        stringListT names;
        for (const char* name : {"First", "Second", "Third"}) names.pushBack(mzComStringC(name));
        return names;
    }
    bool HasDialog(mzComStringC name) override {
        note("HasDialog(" + name.toStdString() + ")");
        return true;
    }
    ProxyPtrT<cadDialogC> CreateDialog(mzComStringC name) override {
        note("CreateDialog(" + name.toStdString() + ")");
        return ProxyPtrT<cadDialogC>();
    }
    ProxyPtrT<cadDialogC> CreateToolDialog(mzComStringC name) override {
        note("CreateToolDialog(" + name.toStdString() + ")");
        return toolDialog;
    }
};

// A native dialog, derived from the wrapper template with one operation of
// its own.
class nativeDialogC : public cadDialogVBST<cadDialogC> {
public:
    nativeDialogC() : cadDialogVBST<cadDialogC>(mzIDispatchC()) {}
    mzIDispatchC GetDispatch() override { return nativeDispatchOf(this); }
    int Show() override { return 7; }
};

class nativeDialogCallbackC : public cadDialogCallbackC {
public:
    mzIDispatchC GetDispatch() override { return nativeDispatchOf(this); }
    int OnNotify(mzIDispatchC, mzIDispatchC) override { return 1; }
};

// A native start information; sets *destroyed when it goes.
class nativeStartInfoC : public cadStartInfoVBSC, public recorderS {
public:
    explicit nativeStartInfoC(bool* destroyed = nullptr) : cadStartInfoVBSC(mzIDispatchC()), destroyed_(destroyed) {}
    ~nativeStartInfoC() override {
        if (destroyed_) *destroyed_ = true;
    }
    mzIDispatchC GetDispatch() override { return nativeDispatchOf(this); }
    mzComStringC GetProxyName() override {
        note("GetProxyName()");
        return mzComStringC("native");
    }
    int SetEnhancedProperties(mzIDispatchC) override {
        note("SetEnhancedProperties()");
        return 1;
    }

private:
    bool* destroyed_;
};

// A native proxy description: every operation answers a fixed value; the
// start configurations are what the test puts in.
class nativeProxyInfoC : public cadProxyInfoC, public recorderS {
public:
    startInfoListT configurations;

    mzIDispatchC GetDispatch() override { return nativeDispatchOf(this); }
    mzComStringC GetProxyName() override {
        note("GetProxyName()");
        return mzComStringC("proxy");
    }
    mzComStringC GetCadName() override { return mzComStringC("cad"); }
    int GetCountProxyPackages() override { return 0; }
    stringListT GetProxyPackages() override { return {}; }
    mzComStringC GetProxyPackage(int) override { return {}; }
    int LoadProxyPackages() override { return 0; }
    int GetCountExtensions() override { return 0; }
    stringListT GetExtensions() override { return {}; }
    mzComStringC GetExtension(int) override { return {}; }
    int GetCountExportFormats() override { return 0; }
    stringListT GetExportFormats() override { return {}; }
    mzComStringC GetExportFormat(int) override { return {}; }
    mzComStringC GetExportOptions(mzComStringC) override { return {}; }
    int GetCountImportFormats() override { return 0; }
    stringListT GetImportFormats() override { return {}; }
    mzComStringC GetImportFormat(int) override { return {}; }
    mzComStringC GetImportOptions(mzComStringC) override { return {}; }
    int GetImportVisible(mzComStringC) override { return 0; }
    int GetCountStartConfigurations() override { return int(configurations.size()); }
    startInfoListT GetStartConfigurations() override { return configurations; }
    ProxyPtrT<cadStartInfoC> GetDefaultStartConfiguration() override { return {}; }
    bool HasStartConfiguration(mzComStringC) override { return false; }
    ProxyPtrT<cadStartInfoC> GetStartConfiguration(mzComStringC) override { return {}; }
};

// An object of the scripting classes held as its "mzIDispatch" (the
// object's first reference).
template <class T>
mzComPtrT<mzIDispatch> holdAsDispatch(T* object) {
    return mzComPtrT<mzIDispatch>(static_cast<mzIDispatch*>(object));
}

}  // namespace proxiestest
