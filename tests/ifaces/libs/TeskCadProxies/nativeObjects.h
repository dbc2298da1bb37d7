// Native objects of the scripting classes, as the add-in's own code would
// derive them: each records what reached it and answers fixed values.
#pragma once

#include <string>
#include <vector>

#include "cadProxies.h"

namespace proxiestest {

using namespace TeskCadProxies;

// Operations record "<operation>(<argument text>)" and the thread.
struct recorderS {
    // Entries arrive in call order as "<operation>(<argument text>)", and tests compare them with
    // expected strings. Only the operations that call note() leave an entry, so a silent operation
    // has no entry.
    std::vector<std::string> calls;
    // Stays 0 until the first note(), then holds the thread of the most recent one. A test can
    // compare it with the worker id that runOnWorker() returns to see where a marshalled call ran.
    DWORD lastThread = 0;
    void note(const std::string& call) {
        calls.push_back(call);
        lastThread = GetCurrentThreadId();
    }
};

// Only HasDialog, CreateDialog and CreateToolDialog record. The count and the name list are fixed
// answers that are set independently of each other.
class nativeDialogManagerC : public cadDialogManagerC, public recorderS {
public:
    // Empty until the test assigns it, so by default CreateToolDialog answers a null dialog just
    // as CreateDialog does.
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
    // Always answers an empty pointer after recording, so a caller sees the null-dialog path.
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
    // The wrapper is given an empty dispatch, so there is no script behind it; every operation not
    // overridden here is the wrapper's own, over that empty object.
    nativeDialogC() : cadDialogVBST<cadDialogC>(mzIDispatchC()) {}
    mzIDispatchC GetDispatch() override { return nativeDispatchOf(this); }
    // The fixed 7 shows that the native override answered and not the wrapper.
    int Show() override { return 7; }
};

class nativeDialogCallbackC : public cadDialogCallbackC {
public:
    mzIDispatchC GetDispatch() override { return nativeDispatchOf(this); }
    // Both arguments are ignored; every notification answers 1.
    int OnNotify(mzIDispatchC, mzIDispatchC) override { return 1; }
};

// A native start information; sets *destroyed when it goes.
class nativeStartInfoC : public cadStartInfoVBSC, public recorderS {
public:
    // destroyed defaults to null. When one is given, the destructor writes through it, so the
    // caller's bool must outlive this object.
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
    // Public so a test fills it directly. The count and the list below both derive from it, so
    // they always agree: two entries put in give a count of 2 and a two-element list.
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
    // Answers the list by value, so changes by the receiver leave configurations as the test set
    // it.
    startInfoListT GetStartConfigurations() override { return configurations; }
    // The default, the check and the lookup by name ignore configurations: empty, false and empty,
    // whatever the test put in.
    ProxyPtrT<cadStartInfoC> GetDefaultStartConfiguration() override { return {}; }
    bool HasStartConfiguration(mzComStringC) override { return false; }
    ProxyPtrT<cadStartInfoC> GetStartConfiguration(mzComStringC) override { return {}; }
};

// A native root forwarding to a script object; GetCadProcessId answers
// processId when it is not negative.
class nativeRootC : public cadScriptingRootVBST<cadScriptingRootC> {
public:
    explicit nativeRootC(const mzIDispatchC& script) : cadScriptingRootVBST<cadScriptingRootC>(script) {}
    // A negative value forwards to the script wrapper. Any value from 0 up answers as it stands:
    // processId = 4321 gives 4321, and -1 gives whatever the script's GetCadProcessId returns.
    int processId = -1;
    mzIDispatchC GetDispatch() override { return nativeDispatchOf(this); }
    int GetCadProcessId() override {
        return processId >= 0 ? processId : cadScriptingRootVBST<cadScriptingRootC>::GetCadProcessId();
    }
};

// A native command manager forwarding to a script object.
class nativeCommandManagerC : public cadCommandManagerVBST<cadCommandManagerC> {
public:
    explicit nativeCommandManagerC(const mzIDispatchC& script) : cadCommandManagerVBST<cadCommandManagerC>(script) {}
    mzIDispatchC GetDispatch() override { return nativeDispatchOf(this); }
};

class nativeCommandC : public cadCommandC, public recorderS {
public:
    mzIDispatchC GetDispatch() override { return nativeDispatchOf(this); }
    // Answers this same object, not a copy, so calls on the "clone" record into the same calls
    // list.
    ProxyPtrT<cadCommandC> Clone() override { return ProxyPtrT<cadCommandC>(this); }
    int Reset() override { return 0; }
    mzComStringC GetName() override { return mzComStringC("PlaceDocument"); }
    int SetName(mzComStringC) override { return 0; }
    mzComVariantArrayC GetParameterNames() override { return {}; }
    int AddParameterName(mzComStringC) override { return 0; }
    bool HasParameter(mzComStringC) override { return false; }
    mzComVariantC GetParameter(mzComStringC) override { return {}; }
    // Records only the parameter name; the value is neither checked nor kept, and GetParameter
    // still answers empty.
    int SetParameter(mzComStringC name, mzComVariantC) override {
        note("SetParameter(" + name.toStdString() + ")");
        return 1;
    }
    mzComVariantArrayC GetResultNames() override { return {}; }
    int AddResultName(mzComStringC) override { return 0; }
    bool HasResult(mzComStringC) override { return false; }
    mzComVariantC GetResult(mzComStringC) override { return {}; }
    int SetResult(mzComStringC, mzComVariantC) override { return 0; }
    int MergeOptions(mzIDispatchC options) override {
        // Writes "object" when options holds a dispatch and "null" when it is empty, so a test can
        // tell whether the option object was passed through.
        note(std::string("MergeOptions(") + (options ? "object" : "null") + ")");
        return 1;
    }
    int Execute() override {
        note("Execute()");
        return 1;
    }
};

class nativeEventC : public cadEventC, public recorderS {
public:
    mzIDispatchC GetDispatch() override { return nativeDispatchOf(this); }
    bool IsEnabled() override { return true; }
    int Enable() override { return 1; }
    int Disable() override { return 1; }
    int GetCountSubscriptions() override { return 0; }
    int AddSubscription(mzIDispatchC, mzComStringC) override { return 1; }
    // Records the subscription number. AddSubscription records nothing and the count stays 0, so
    // the number reaches here only as the caller passes it.
    int RemoveSubscription(int subscription) override {
        note("RemoveSubscription(" + std::to_string(subscription) + ")");
        return 1;
    }
};

// A native event manager forwarding to a script object.
class nativeEventManagerC : public cadEventManagerVBST<cadEventManagerC> {
public:
    explicit nativeEventManagerC(const mzIDispatchC& script) : cadEventManagerVBST<cadEventManagerC>(script) {}
    mzIDispatchC GetDispatch() override { return nativeDispatchOf(this); }
};

class nativeOptionCallbackC : public cadOptionCallbackVBST<cadOptionCallbackC> {
public:
    nativeOptionCallbackC() : cadOptionCallbackVBST<cadOptionCallbackC>(mzIDispatchC()) {}
    mzIDispatchC GetDispatch() override { return nativeDispatchOf(this); }
};

// A native option manager forwarding to a script object.
class nativeOptionManagerC : public cadOptionManagerVBST<cadOptionManagerC> {
public:
    explicit nativeOptionManagerC(const mzIDispatchC& script) : cadOptionManagerVBST<cadOptionManagerC>(script) {}
    mzIDispatchC GetDispatch() override { return nativeDispatchOf(this); }
};

// Mirrors nativeObjectT's fixed object answers with a document's own; only SaveAs records.
class nativeDocumentC : public cadDocumentC, public recorderS {
public:
    mzIDispatchC GetDispatch() override { return nativeDispatchOf(this); }
    ProxyPtrT<cadScriptingRootC> GetScriptingRoot() override { return {}; }
    mzComStringC GetObjectType() override { return mzComStringC("cadDocumentC"); }
    bool IsValid() override { return true; }
    mzComStringC GetName() override { return mzComStringC("native.par"); }
    mzComVariantArrayC GetAttributes() override { return {}; }
    mzComVariantArrayC GetAttributesFilteredByFlags(int, int, int) override { return {}; }
    mzComVariantArrayC GetAttributesFilteredByName(mzComStringC) override { return {}; }
    ProxyPtrT<cadAttributeC> AddAttribute(mzComStringC, int, int, mzComVariantC, mzIDispatchC) override { return {}; }
    ProxyPtrT<cadAttributeC> AddAttribute(mzComStringC, int, int, mzComVariantC) override { return {}; }
    mzComStringC GetFileName() override { return mzComStringC("c:\\native.par"); }
    mzComVariantArrayC GetAuxiliaryFileNames() override { return {}; }
    ProxyPtrT<cadModelDefinitionC> GetRootModelDefinition() override { return {}; }
    ProxyPtrT<cadModelDefinitionC> GetModelDefinitionByName(mzComStringC) override { return {}; }
    mzComVariantArrayC GetModelDefinitions() override { return {}; }
    bool IsModified() override { return false; }
    int Save() override { return 1; }
    // Records the target name; a plain Save answers 1 without recording.
    int SaveAs(mzComStringC name) override {
        note("SaveAs(" + name.toStdString() + ")");
        return 1;
    }
};

class nativeDocumentWindowC : public cadDocumentWindowVBST<cadDocumentWindowC> {
public:
    // Built over an empty dispatch; only GetWindowType and GetDispatch answer from here.
    nativeDocumentWindowC() : cadDocumentWindowVBST<cadDocumentWindowC>(mzIDispatchC()) {}
    mzIDispatchC GetDispatch() override { return nativeDispatchOf(this); }
    int GetWindowType() override { return 1; }
};

class nativeApplicationWindowC : public cadApplicationWindowVBST<cadApplicationWindowC> {
public:
    // Built over an empty dispatch; only GetHeight (480) and GetDispatch answer from here.
    nativeApplicationWindowC() : cadApplicationWindowVBST<cadApplicationWindowC>(mzIDispatchC()) {}
    mzIDispatchC GetDispatch() override { return nativeDispatchOf(this); }
    int GetHeight() override { return 480; }
};

class nativeBuilderC : public cadObjectBuilderC {
public:
    mzIDispatchC GetDispatch() override { return nativeDispatchOf(this); }
    // Answers an empty dispatch, so a builder registered with the factory never produces an
    // object.
    mzIDispatchC Build() override { return {}; }
};

// A native object factory that keeps the builders it is given.
class nativeObjectFactoryC : public cadObjectFactoryVBSC {
public:
    nativeObjectFactoryC() : cadObjectFactoryVBSC(mzIDispatchC()) {}
    // Filled by RegisterBuilder in call order. Duplicates are kept, and the root and name passed
    // with each builder are dropped.
    std::vector<ProxyPtrT<cadObjectBuilderC>> builders;
    mzIDispatchC GetDispatch() override { return nativeDispatchOf(this); }
    // Every registration succeeds with 1; nothing is checked or replaced.
    int RegisterBuilder(ProxyPtrT<cadScriptingRootC>, mzComStringC, ProxyPtrT<cadObjectBuilderC> builder) override {
        builders.push_back(builder);
        return 1;
    }
};

class nativeAttributeUtilsC : public cadAttributeUtilsVBSC, public recorderS {
public:
    nativeAttributeUtilsC() : cadAttributeUtilsVBSC(mzIDispatchC()) {}
    mzIDispatchC GetDispatch() override { return nativeDispatchOf(this); }
    // The object must not be null, because its name is read to write the record: an object named
    // "native" gives "GetAttributesRecursive(native)".
    mzComVariantArrayC GetAttributesRecursive(cadObjectPtrT object) override {
        note("GetAttributesRecursive(" + object->GetName().toStdString() + ")");
        return {};
    }
};

// A native CAD instance manager recording what reached it.
class nativeManagerC : public cadManagerVBSC, public recorderS {
public:
    nativeManagerC() : cadManagerVBSC(mzIDispatchC()) {}
    mzIDispatchC GetDispatch() override { return nativeDispatchOf(this); }
    // 9 here and 26 below are distinct answers, so a test can see which of the two loads reached
    // the native object.
    int LoadProxyPackages() override {
        note("LoadProxyPackages()");
        return 9;
    }
    int LoadProxyPackagesByName(mzComStringC name) override {
        note("LoadProxyPackagesByName(" + name.toStdString() + ")");
        return 26;
    }
    // The record joins the owner number with whether a root came along, as in
    // "AcquireCadInstance(3,root)" or "AcquireCadInstance(0,null)".
    int AcquireCadInstance(int owner, ProxyPtrT<cadScriptingRootC> instance) override {
        note("AcquireCadInstance(" + std::to_string(owner) + (instance ? ",root)" : ",null)"));
        return 1;
    }
    // C++ binds default arguments by the static type of the call, so a call through the base class
    // uses the base's default for mode, not this 0.
    int TerminateCadInstance(ProxyPtrT<cadScriptingRootC>, int mode = 0) override {
        note("TerminateCadInstance(" + std::to_string(mode) + ")");
        return 1;
    }
};

// An object of the scripting classes held as its "mzIDispatch" (the
// object's first reference).
template <class T>
mzComPtrT<mzIDispatch> holdAsDispatch(T* object) {
    // The static_cast selects T's mzIDispatch base, which must be unambiguous for T or the call
    // does not compile. The pointer is held as that interface, not as T.
    return mzComPtrT<mzIDispatch>(static_cast<mzIDispatch*>(object));
}

}  // namespace proxiestest
