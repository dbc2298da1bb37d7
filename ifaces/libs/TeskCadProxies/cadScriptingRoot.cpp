// The scripting root class: construction, the package load, the native
// service getters and identifier, method table, registrar and converter.
#include "cadScriptingRoot.h"

#include "cadProxies.h"
#include "mzComEngine.h"
#include "tesk/scriptManagerExt.h"

namespace TeskCadProxies {

namespace {

// Constructed during static initialisation; nothing in this file reads it by name.
proxyAutoRegisterT<cadScriptingRootC> registerCadScriptingRoot;

// Set once a script manager was made; read and set on the thread that
// builds roots (the CAD system's user-interface thread).
bool corePackageRequested = false;

// Member-pointer types for the two OpenDocument overloads. &X::OpenDocument on its own is
// ambiguous, so the table casts it to one of these to pick the one-argument or the two-argument
// version.
typedef ProxyPtrT<cadDocumentC> (cadScriptingRootC::*openOneT)(mzComStringC);
typedef ProxyPtrT<cadDocumentC> (cadScriptingRootC::*openTwoT)(mzComStringC, mzIDispatchC);

}  // namespace

bool loadScriptPackage(const char* packageName) {
    mzComPtrT<mzIUnknown> created;
    // False when creation returns any nonzero code or leaves the pointer empty; either case lets
    // loadCoreProxyPackage try again on its next call.
    if (mzComCreateObjectByName("tvntools.scriptmanager", IID_mzScriptMgrExtI(), created.cell()) != 0 || !created)
        return false;
    // The object was asked for with IID_mzScriptMgrExtI, which is why the plain pointer is treated
    // as that interface.
    auto* manager = static_cast<mzScriptMgrExtI*>(created.get());
    const mzComStringC package(packageName);
    const mzComStringC none("");
    // Both out-values start null, so the checks below release only what loadPackage actually
    // filled in.
    mzIUnknown* first = nullptr;
    mzIUnknown* second = nullptr;
    manager->loadPackage(0, package.cell(), none.cell(), &first, &second);
    // The two objects loadPackage hands back are not kept; each is released at once.
    if (first) first->Release();
    if (second) second->Release();
    return true;
}

void loadCoreProxyPackage() {
    if (corePackageRequested) return;
    // Trace: a first call whose manager cannot be made leaves the flag false; a second call that
    // makes it sets the flag true; a third returns at the check above.
    corePackageRequested = loadScriptPackage("package.cadproxy.core");
}

// For cadScriptingRootVBST this base constructor runs before dispatch_ is set, so nothing here may
// call an operation that forwards to the script object.
cadScriptingRootC::cadScriptingRootC() {
    mzComPtrT<mzIUnknown> matrix;
    mzComCreateObjectByName("tvntools.matrix4x4", IID_mzIDispatch(), matrix.cell());
    loadCoreProxyPackage();
}

// Both counts are proxyObjectC's; these overrides add nothing of their own.
int cadScriptingRootC::AddRef() { return proxyObjectC::AddRef(); }
int cadScriptingRootC::Release() { return proxyObjectC::Release(); }

// None of these five service getters is pure. Each call does its own new, so two calls never
// return the same object.
ProxyPtrT<cadConstantFactoryC> cadScriptingRootC::GetConstantFactory() {
    return ProxyPtrT<cadConstantFactoryC>(new cadConstantFactoryVBSC());
}
ProxyPtrT<cadObjectFactoryC> cadScriptingRootC::GetObjectFactory() {
    return ProxyPtrT<cadObjectFactoryC>(new cadObjectFactoryVBSC());
}
ProxyPtrT<cadAttributeUtilsC> cadScriptingRootC::GetAttributeUtils() {
    return ProxyPtrT<cadAttributeUtilsC>(new cadAttributeUtilsVBSC());
}
ProxyPtrT<cadDialogManagerC> cadScriptingRootC::GetDialogManager() {
    return ProxyPtrT<cadDialogManagerC>(new cadDialogManagerVBST<cadDialogManagerC>());
}
ProxyPtrT<cadExportManagerC> cadScriptingRootC::GetExportManager() {
    return ProxyPtrT<cadExportManagerC>(new cadExportManagerVBST<cadExportManagerC>());
}

// Example: GetCadProcessId returning 4120 and GetCadName returning "CadA" give "CadA_4120". In the
// wrapper that is two script calls, with the process id fetched first.
mzComStringC cadScriptingRootC::GetCadUniqueIdentifier() {
    const mzComStringC id = mzComStringC::number(GetCadProcessId(), 10);
    return GetCadName() + "_" + id;
}

const proxyClassInfoS& cadScriptingRootC::classInfo() {
    typedef cadScriptingRootC X;
    // The two OpenDocument rows share the script name and differ only in the number, 1 or 2, which
    // matches each overload's parameter count. Every mzIDispatchC parameter is taken through
    // takeDispatchOrNullT; those rows are in Configure, the two-argument OpenDocument and
    // CreateDocumentWindow, and they use familyMethodTaking. GetDispatch, AddRef and Release have
    // no row.
    static const proxyMethodEntryS methods[] = {
        familyMethod<&X::GetConstantFactory>("GetConstantFactory", 0),
        familyMethod<&X::GetObjectFactory>("GetObjectFactory", 0),
        familyMethod<&X::GetAttributeUtils>("GetAttributeUtils", 0),
        familyMethod<&X::GetDialogManager>("GetDialogManager", 0),
        familyMethod<&X::GetExportManager>("GetExportManager", 0),
        familyMethod<&X::GetSelectionManager>("GetSelectionManager", 0),
        familyMethod<&X::GetOptionManager>("GetOptionManager", 0),
        familyMethod<&X::GetCommandManager>("GetCommandManager", 0),
        familyMethod<&X::GetEventManager>("GetEventManager", 0),
        familyMethod<&X::GetCadUniqueIdentifier>("GetCadUniqueIdentifier", 0),
        familyMethod<&X::GetCadProcessId>("GetCadProcessId", 0),
        familyMethod<&X::GetCadName>("GetCadName", 0),
        familyMethod<&X::GetCadState>("GetCadState", 0),
        familyMethodTaking<&X::Configure, takeDispatchOrNullT>("Configure", 1),
        familyMethod<&X::HasFileExtension>("HasFileExtension", 1),
        familyMethod<&X::GetFileExtension>("GetFileExtension", 1),
        familyMethod<&X::GetFileExtensions>("GetFileExtensions", 1),
        familyMethod<&X::HasActiveDocument>("HasActiveDocument", 0),
        familyMethod<&X::GetActiveDocumentName>("GetActiveDocumentName", 0),
        familyMethod<&X::GetActiveDocument>("GetActiveDocument", 0),
        familyMethod<&X::IsDocumentExisting>("IsDocumentExisting", 1),
        familyMethod<&X::IsDocumentOpened>("IsDocumentOpened", 1),
        familyMethod<&X::GetDocuments>("GetDocuments", 0),
        familyMethod<&X::GetDocumentByName>("GetDocumentByName", 1),
        familyMethod<static_cast<openOneT>(&X::OpenDocument)>("OpenDocument", 1),
        familyMethodTaking<static_cast<openTwoT>(&X::OpenDocument), takeAsT<mzComStringC>, takeDispatchOrNullT>(
            "OpenDocument", 2),
        familyMethod<&X::CloseDocument>("CloseDocument", 1),
        familyMethod<&X::CloseAllDocuments>("CloseAllDocuments", 0),
        familyMethod<&X::GetActiveWindow>("GetActiveWindow", 0),
        familyMethod<&X::GetWindows>("GetWindows", 0),
        familyMethod<&X::GetDocumentByWindow>("GetDocumentByWindow", 1),
        familyMethod<&X::GetWindowByDocument>("GetWindowByDocument", 1),
        familyMethodTaking<&X::CreateDocumentWindow, takeAsT<ProxyPtrT<cadDocumentC>>,
                           takeAsT<ProxyPtrT<cadModelDefinitionC>>, takeAsT<ProxyPtrT<cadModelRepresentationC>>,
                           takeDispatchOrNullT>("CreateDocumentWindow", 4),
        familyMethod<&X::GetRunningProcesses>("GetRunningProcesses", 0),
        familyMethod<&X::Terminate>("Terminate", 0),
        familyMethod<&X::CreateRepresentationName>("CreateRepresentationName", 3),
        familyTableEnd,
    };
    // Initialised once on the first call; every later call returns the same record.
    static const proxyClassInfoS info = familyRecord<proxyObjectC>("cadScriptingRootC", methods);
    return info;
}

template <>
ProxyPtrT<cadScriptingRootC> proxyFromDispatch<cadScriptingRootC>(const mzIDispatchC& dispatch) {
    // The wrapper type is cadScriptingRootVBST instantiated with the root interface itself, which
    // is the template's default.
    return nativeOrWrap<cadScriptingRootC, cadScriptingRootVBST<cadScriptingRootC>>(dispatch);
}

}  // namespace TeskCadProxies
