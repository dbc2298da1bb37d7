// The entry object of the scripting object model, one per connected CAD
// instance: the service objects (constant and object factories, attribute
// utilities, selection, option, command, event, dialog and export
// managers), the instance's identity and state, its documents and windows.
// Constructing any root, wrapper or native, loads the catalog's core proxy
// package once per process.
#pragma once

#include "cadProxyDecls.h"

namespace TeskCadProxies {

class cadScriptingRootC : public familyInterfaceT<cadScriptingRootC, proxyObjectC> {
public:
    static const proxyClassInfoS& classInfo();

    // Makes and drops a "tvntools.matrix4x4" object and loads the core
    // proxy package (loadCoreProxyPackage); never fails on their account.
    cadScriptingRootC();

    int AddRef() override;
    int Release() override;

    virtual mzIDispatchC GetDispatch() = 0;
    // Each service getter makes a new wrapper on a new component; a
    // component that cannot be made leaves the wrapper on a null dispatch.
    virtual ProxyPtrT<cadConstantFactoryC> GetConstantFactory();
    virtual ProxyPtrT<cadObjectFactoryC> GetObjectFactory();
    virtual ProxyPtrT<cadAttributeUtilsC> GetAttributeUtils();
    virtual ProxyPtrT<cadDialogManagerC> GetDialogManager();
    virtual ProxyPtrT<cadExportManagerC> GetExportManager();
    virtual ProxyPtrT<cadSelectionManagerC> GetSelectionManager() = 0;
    virtual ProxyPtrT<cadOptionManagerC> GetOptionManager() = 0;
    virtual ProxyPtrT<cadCommandManagerC> GetCommandManager() = 0;
    virtual ProxyPtrT<cadEventManagerC> GetEventManager() = 0;
    // The CAD name, "_" and the process id in decimal.
    virtual mzComStringC GetCadUniqueIdentifier();
    virtual int GetCadProcessId() = 0;
    virtual mzComStringC GetCadName() = 0;
    virtual int GetCadState() = 0;
    virtual int Configure(mzIDispatchC configuration) = 0;
    virtual bool HasFileExtension(int kind) = 0;
    virtual mzComStringC GetFileExtension(int kind) = 0;
    virtual mzComStringC GetFileExtensions(int kind) = 0;
    virtual bool HasActiveDocument() = 0;
    virtual mzComStringC GetActiveDocumentName() = 0;
    virtual ProxyPtrT<cadDocumentC> GetActiveDocument() = 0;
    virtual bool IsDocumentExisting(mzComStringC name) = 0;
    virtual bool IsDocumentOpened(mzComStringC name) = 0;
    // Every element converted: one that is no document throws for the
    // whole call; one without object gives null.
    virtual proxyListT<cadDocumentC> GetDocuments() = 0;
    virtual ProxyPtrT<cadDocumentC> GetDocumentByName(mzComStringC name) = 0;
    virtual ProxyPtrT<cadDocumentC> OpenDocument(mzComStringC name, mzIDispatchC options) = 0;
    virtual ProxyPtrT<cadDocumentC> OpenDocument(mzComStringC name) = 0;
    virtual int CloseDocument(ProxyPtrT<cadDocumentC> document) = 0;
    virtual int CloseAllDocuments() = 0;
    virtual ProxyPtrT<cadWindowC> GetActiveWindow() = 0;
    virtual mzComVariantArrayC GetWindows() = 0;
    virtual ProxyPtrT<cadDocumentC> GetDocumentByWindow(ProxyPtrT<cadWindowC> window) = 0;
    virtual ProxyPtrT<cadWindowC> GetWindowByDocument(ProxyPtrT<cadDocumentC> document) = 0;
    virtual ProxyPtrT<cadWindowC> CreateDocumentWindow(ProxyPtrT<cadDocumentC> document,
                                                       ProxyPtrT<cadModelDefinitionC> definition,
                                                       ProxyPtrT<cadModelRepresentationC> representation,
                                                       mzIDispatchC options) = 0;
    virtual mzComVariantArrayC GetRunningProcesses() = 0;
    virtual int Terminate() = 0;
    virtual mzComStringC CreateRepresentationName(mzComStringC first, mzComStringC second, mzComStringC third) = 0;
};

// Loads the script package "package.cadproxy.core" through the script
// manager, once per process: once the manager was made, later calls do
// nothing, whether or not the package loaded; without a script manager a
// later call tries again.
void loadCoreProxyPackage();
// Has the script manager load the package (mode 0, no extra text); the
// result code and results are dropped. False when there is no script
// manager.
bool loadScriptPackage(const char* package);

// The wrapper on the root's script object: every operation but the native
// ones sends its own name.
template <class T = cadScriptingRootC>
class cadScriptingRootVBST : public T {
public:
    explicit cadScriptingRootVBST(const mzIDispatchC& dispatch) : dispatch_(dispatch) {}

    mzIDispatchC GetDispatch() override { return dispatch_; }
    ProxyPtrT<cadSelectionManagerC> GetSelectionManager() override {
        return proxyFromVariant<cadSelectionManagerC>(value("GetSelectionManager"));
    }
    ProxyPtrT<cadOptionManagerC> GetOptionManager() override {
        return proxyFromVariant<cadOptionManagerC>(value("GetOptionManager"));
    }
    ProxyPtrT<cadCommandManagerC> GetCommandManager() override {
        return proxyFromVariant<cadCommandManagerC>(value("GetCommandManager"));
    }
    ProxyPtrT<cadEventManagerC> GetEventManager() override {
        return proxyFromVariant<cadEventManagerC>(value("GetEventManager"));
    }
    int GetCadProcessId() override { return forwardCall<int>(dispatch_, "GetCadProcessId"); }
    mzComStringC GetCadName() override { return forwardCall<mzComStringC>(dispatch_, "GetCadName"); }
    int GetCadState() override { return forwardCall<int>(dispatch_, "GetCadState"); }
    int Configure(mzIDispatchC configuration) override { return forwardCall<int>(dispatch_, "Configure", configuration); }
    bool HasFileExtension(int kind) override { return forwardCall<bool>(dispatch_, "HasFileExtension", kind); }
    mzComStringC GetFileExtension(int kind) override {
        return forwardCall<mzComStringC>(dispatch_, "GetFileExtension", kind);
    }
    mzComStringC GetFileExtensions(int kind) override {
        return forwardCall<mzComStringC>(dispatch_, "GetFileExtensions", kind);
    }
    bool HasActiveDocument() override { return forwardCall<bool>(dispatch_, "HasActiveDocument"); }
    mzComStringC GetActiveDocumentName() override { return forwardCall<mzComStringC>(dispatch_, "GetActiveDocumentName"); }
    ProxyPtrT<cadDocumentC> GetActiveDocument() override {
        return proxyFromVariant<cadDocumentC>(value("GetActiveDocument"));
    }
    bool IsDocumentExisting(mzComStringC name) override { return forwardCall<bool>(dispatch_, "IsDocumentExisting", name); }
    bool IsDocumentOpened(mzComStringC name) override { return forwardCall<bool>(dispatch_, "IsDocumentOpened", name); }
    proxyListT<cadDocumentC> GetDocuments() override { return forwardProxyList<cadDocumentC>(dispatch_, "GetDocuments"); }
    ProxyPtrT<cadDocumentC> GetDocumentByName(mzComStringC name) override {
        return proxyFromVariant<cadDocumentC>(value("GetDocumentByName", name));
    }
    ProxyPtrT<cadDocumentC> OpenDocument(mzComStringC name, mzIDispatchC options) override {
        return proxyFromVariant<cadDocumentC>(value("OpenDocument", name, options));
    }
    ProxyPtrT<cadDocumentC> OpenDocument(mzComStringC name) override {
        return proxyFromVariant<cadDocumentC>(value("OpenDocument", name));
    }
    int CloseDocument(ProxyPtrT<cadDocumentC> document) override {
        return forwardCall<int>(dispatch_, "CloseDocument", variantFromProxy(document));
    }
    int CloseAllDocuments() override { return forwardCall<int>(dispatch_, "CloseAllDocuments"); }
    ProxyPtrT<cadWindowC> GetActiveWindow() override { return proxyFromVariant<cadWindowC>(value("GetActiveWindow")); }
    mzComVariantArrayC GetWindows() override { return forwardCall<mzComVariantArrayC>(dispatch_, "GetWindows"); }
    ProxyPtrT<cadDocumentC> GetDocumentByWindow(ProxyPtrT<cadWindowC> window) override {
        return proxyFromVariant<cadDocumentC>(value("GetDocumentByWindow", variantFromProxy(window)));
    }
    ProxyPtrT<cadWindowC> GetWindowByDocument(ProxyPtrT<cadDocumentC> document) override {
        return proxyFromVariant<cadWindowC>(value("GetWindowByDocument", variantFromProxy(document)));
    }
    ProxyPtrT<cadWindowC> CreateDocumentWindow(ProxyPtrT<cadDocumentC> document,
                                               ProxyPtrT<cadModelDefinitionC> definition,
                                               ProxyPtrT<cadModelRepresentationC> representation,
                                               mzIDispatchC options) override {
        return proxyFromVariant<cadWindowC>(value("CreateDocumentWindow", variantFromProxy(document),
                                                  variantFromProxy(definition), variantFromProxy(representation),
                                                  options));
    }
    mzComVariantArrayC GetRunningProcesses() override {
        return forwardCall<mzComVariantArrayC>(dispatch_, "GetRunningProcesses");
    }
    int Terminate() override { return forwardCall<int>(dispatch_, "Terminate"); }
    mzComStringC CreateRepresentationName(mzComStringC first, mzComStringC second, mzComStringC third) override {
        return forwardCall<mzComStringC>(dispatch_, "CreateRepresentationName", first, second, third);
    }

protected:
    template <class... A>
    mzComVariantC value(const char* name, const A&... arguments) {
        return forwardCall<mzComVariantC>(dispatch_, name, arguments...);
    }

    mzIDispatchC dispatch_;
};

// Null for null, the native root itself, else a new wrapper; no type is
// asked.
template <>
ProxyPtrT<cadScriptingRootC> proxyFromDispatch<cadScriptingRootC>(const mzIDispatchC& dispatch);

}  // namespace TeskCadProxies
