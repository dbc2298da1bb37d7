/*
 * Implements the Solid Edge add-in object that Solid Edge connects, informs of environments and
 * events, and disconnects. Connection raises m_state from 0 to 1 once the comm library is up and
 * the application announced, and to 2 only when commands, scripting proxies and the edge bar
 * controller all exist; environment connection builds UI only at 2, and disconnection tears down
 * whatever state 1 or more left. The event handlers track the active document's name and geometric
 * version to fire the scripting ModelChanged and ModelSaved events. Module globals expose the
 * current instance and a switch that silences every handler.
 */
#include "seAddIn.h"

#include <ctime>

#include "SECommandProxy.h"
#include "SEScriptingRootProxy.h"
#include "TeskCadCommContext.h"
#include "TeskCadCommDialogs.h"
#include "TeskCadCommLog.h"
#include "TeskCadCommMenu.h"
#include "TeskCadWinCOM.h"
#include "TeskCadWinComUtils.h"
#include "myAppProxy.h"
#include "seApplicationUtils.h"
#include "seCommands.h"
#include "seEdgeBarController.h"
#include "seplacementmanager.h"
#include "solidedge/seDispIds.h"
#include "solidedge/seIds.h"

namespace did = solidedge::dispid;

namespace fw = SolidEdgeFramework;
using TeskCadProxies::SE::SEEventManagerProxyC;
using TeskCadProxies::SE::SEModelChangedEventProxyC;
using TeskCadProxies::SE::SEModelSavedEventProxyC;
using TeskCadProxies::SE::SEScriptingRootProxyC;

// Set by each constructed add-in and cleared only by the destructor of that same instance.
CSEAddIn* currentAddIn = nullptr;
// Read first by each EVT_ handler, which returns at once while it is 0; the constructor resets it
// to 1.
unsigned char eventsEnabled = 1;

unsigned char getEventsEnabled() { return eventsEnabled; }
void setEventsEnabled(unsigned char value) { eventsEnabled = value; }

// An empty pointer when no add-in exists, otherwise the add-in's application pointer.
seCom::dispatchPtrT currentApplication() {
    return currentAddIn ? currentAddIn->GetEdgeApp() : seCom::dispatchPtrT();
}

void addinLog(int level, const char* sourceFile, const char* signature, int line, const mzComStringC& text) {
    logChannelS& channel = codetrackChannel();
    // The channel decides from level whether the text is written at all.
    if (logChannelAllows(channel, level)) logChannelWrite(channel, unsigned(level), sourceFile, signature, line, text);
}

// Only meaningful inside a catch handler: the bare throw rethrows the exception being handled so
// it can be classified; a proxyExecuteExceptionC contributes its description, anything else the
// text of describeCurrentException.
mzComStringC entryFailureText(const char* where) {
    mzComStringC text = mzComStringC("exception in ") + where + ": ";
    try {
        throw;
    } catch (const proxyExecuteExceptionC& e) {
        return text + e.description;
    } catch (...) {
        return text + describeCurrentException().c_str();
    }
}

mzComStringC GetGlobalOptionWithDefault(const mzComStringC& section, const mzComStringC& key,
                                        const mzComStringC& defaultValue) {
    // Reads the add-in's own global option set with the default wrapped as a variant and converts
    // the answer to text, inside a traced log call.
    return logTracedCallT("dmaddin", __func__, __LINE__, "GetGlobalOptionWithDefault(section, key, defaultValue)", 5000,
                          [&] {
                              TeskCadComm::globalOptionsC options =
                                  TeskCadComm::getGlobalOptions(mzComStringC("velarix"));
                              return TeskCadComm::variantToString(
                                  options.getOption(section, key, mzComVariantC(defaultValue)));
                          });
}

namespace {

// Raises a failed HRESULT as a _com_error, so the connection steps using it leave the road by
// exception rather than by return.
void check(HRESULT hr) {
    if (FAILED(hr)) _com_issue_error(hr);
}

}  // namespace

// Accepts every drop without using the data.
bool CSEAddIn::myDragDropHandlerS::onDrop(const mzComStringC&, void*) { return true; }

CSEAddIn::CSEAddIn() {
    logFrameC frame("dmaddin", __func__, __LINE__, "CSEAddin CTOR", 5000);
    currentAddIn = this;
    eventsEnabled = 1;
}

CSEAddIn::~CSEAddIn() {
    logFrameC frame("dmaddin", __func__, __LINE__, "CSEAddin DTOR", 5000);
    // Keeps the destruction of an older instance from clearing a newer one.
    if (currentAddIn == this) currentAddIn = nullptr;
    m_commandIds.clear();
    // The cached document name is a BSTR owned by this object.
    if (m_documentName) SysFreeString(m_documentName);
    m_modelSavedEvent.release();
    m_modelChangedEvent.release();
    // Undoes setConnectedApplication in case disconnection never ran.
    forgetConnectedApplication(m_application);
    m_application = nullptr;
    m_addIn = nullptr;
}

HRESULT CSEAddIn::_InternalQueryInterface(REFIID iid, void** out) {
    if (!out) return E_POINTER;
    IUnknown* answer = nullptr;
    // IUnknown is answered through the ISolidEdgeAddIn base so every IUnknown query yields the
    // same pointer.
    if (IsEqualIID(iid, IID_IUnknown) || IsEqualIID(iid, fw::IID_ISolidEdgeAddIn))
        answer = static_cast<fw::ISolidEdgeAddIn*>(this);
    else if (IsEqualIID(iid, IID_ISupportErrorInfo))
        answer = static_cast<ISupportErrorInfo*>(this);
    *out = answer;
    // *out was already written, so it is null on E_NOINTERFACE.
    if (!answer) return E_NOINTERFACE;
    answer->AddRef();
    return S_OK;
}

COM_DECLSPEC_NOTHROW
STDMETHODIMP CSEAddIn::InterfaceSupportsErrorInfo(REFIID) {
    return solidEdgeEntry("InterfaceSupportsErrorInfo", [] {
        logFrameC frame("dmaddin", "InterfaceSupportsErrorInfo", __LINE__, "InterfaceSupportsErrorInfo", 5000);
        // S_FALSE for every interface: no rich error information is promised.
        return S_FALSE;
    });
}

seCom::dispatchPtrT& CSEAddIn::GetEdgeApp() {
    logFrameC frame("dmaddin", __func__, __LINE__, "GetEdgeApp()", 5000);
    // Returned by reference, so callers share the member rather than a copy.
    return m_application;
}

ProxyPtrT<TeskCadProxies::cadScriptingRootC> CSEAddIn::scriptingRoot() {
    mzComPtrT<SEScriptingRootProxyC> root = SEScriptingRootProxyC::Instance();
    return ProxyPtrT<TeskCadProxies::cadScriptingRootC>(root.get());
}

// --- Connection -----------------------------------------------------------------------

// Each entry's frame is built inside its guard: it allocates.
HRESULT CSEAddIn::raw_OnConnection(IDispatch* application, long, IDispatch* addInInstance) {
    return solidEdgeEntry("raw_OnConnection", [&] {
        logFrameC frame("dmaddin", "raw_OnConnection", __LINE__, "raw_OnConnection", 5000);
        return connectionRoad(application, addInInstance);
    });
}

HRESULT CSEAddIn::connectionRoad(IDispatch* application, IDispatch* addInInstance) {
    // A failed init leaves m_state at 0, so disconnection will not call TeskCadCommTerm; the
    // answer is S_FALSE rather than a failure.
    if (!TeskCadComm::TeskCadCommInit(1)) {
        MessageBoxA(nullptr, "Error in initAddin", "Quorvane error", MB_OK);
        return S_FALSE;
    }
    // Stored before the application check, so it is set even if that check fails.
    m_addIn = addInInstance;
    if (!application) return E_POINTER;
    m_application = seCom::queryDispatch(application, fw::IID_Application);
    // An application that does not answer IID_Application aborts the road through check.
    if (!m_application) check(E_NOINTERFACE);
    // What the builders attach to, rather than the first Solid Edge that the
    // running object table answers.
    setConnectedApplication(m_application);

    // The engine keeps the application object once it is announced.
    myAppProxy* appProxy = new myAppProxy(this);
    m_commands = nullptr;
    mzComPtrT<mzIDispatch> appDispatch;
    appProxy->getControllingObject()->QueryInterface(IID_mzIDispatch(), appDispatch.cell());
    TeskCadComm::setUserApplication(appDispatch, mzComStringC("velarix"),
                                    TeskCadComm::formatVersionText(11, 0, 0, 194809));
    // From here disconnection cleans up and terminates the comm library, even if a later step
    // fails.
    m_state = 1;

    // An incomplete environment ends the road with S_OK but leaves m_state at 1, so no environment
    // gets a user interface.
    if (!TeskCadComm::TeskCadEnvironmentCheck()) {
        MessageBoxW(nullptr, L"Quorvane environment is incomplete. interface deactivated", L"Quorvane Addin", MB_OK);
        return S_OK;
    }

    long mainWindow = seCom::toLong(seCom::get(m_application, did::application::hWnd));
    TeskCadComm::setUIParentWindow(int64_t(LONG_PTR(TeskCadWin::toWindowHandle(int(mainWindow)))));

    // GuiVersion receives the clock() count at this moment rather than a fixed number.
    seCom::put(m_addIn, did::addIn::GuiVersion, seCom::i4(long(clock())));
    seCom::put(m_addIn, did::addIn::Description, seCom::bstr(L"\nQuorvane"));
    seCom::put(m_addIn, did::addIn::Visible, seCom::vbool(true));

    ATL::CComObject<CCommands>* commands = nullptr;
    // The new object is stored in m_commands right away, before the interfaces it needs are
    // fetched.
    HRESULT hr = ATL::CComObject<CCommands>::CreateInstance(&commands);
    if (FAILED(hr)) return hr;
    m_commands = commands;

    fw::ISEAddIn* seAddIn = nullptr;
    // The ISEAddIn and IDispatch references are held only long enough to hand them to the commands
    // object and are released on every path below.
    hr = addInInstance->QueryInterface(fw::IID_ISEAddIn, reinterpret_cast<void**>(&seAddIn));
    if (FAILED(hr)) return hr;
    IDispatch* appAsDispatch = nullptr;
    hr = application->QueryInterface(IID_IDispatch, reinterpret_cast<void**>(&appAsDispatch));
    if (FAILED(hr)) {
        seAddIn->Release();
        return hr;
    }
    m_commands->SetApplicationObject(appAsDispatch);
    m_commands->SetAddInObject(seAddIn);
    appAsDispatch->Release();
    seAddIn->Release();

    initScriptingProxies();

    ATL::CComObject<CEdgeBarController>* controller = nullptr;
    // Each check keeps the order: controller created, ISEAddInEx obtained, attached; a failure
    // leaves m_state at 1.
    check(ATL::CComObject<CEdgeBarController>::CreateInstance(&controller));
    m_edgeBarController = controller;
    fw::ISEAddInEx* addInEx = nullptr;
    check(m_addIn->QueryInterface(fw::IID_ISEAddInEx, reinterpret_cast<void**>(&addInEx)));
    hr = m_edgeBarController->attach(addInEx);
    // Released before check, so a failed attach does not keep the reference.
    addInEx->Release();
    check(hr);

    // Only reached when every step above succeeded.
    m_state = 2;
    return S_OK;
}

CEdgeBarController* CSEAddIn::edgeBarController() const { return m_edgeBarController; }

void CSEAddIn::initScriptingProxies() {
    // The guard keeps the API context entered for the whole function.
    TeskCadComm::apiContextGuardC context = TeskCadComm::enterApiContext("dmaddin", __func__, __LINE__);
    mzComPtrT<SEScriptingRootProxyC> rootObject = SEScriptingRootProxyC::InitInstance();
    ProxyPtrT<TeskCadProxies::cadScriptingRootC> root(rootObject.get());
    // Each missing piece throws proxyExecuteExceptionC with a reason, which leaves m_state at 1.
    if (!root) throw proxyExecuteExceptionC(mzComStringC("no scripting root"), mzComStringC("Scripting"), 1);
    sePlacementManager::InitInstance(m_application);
    ProxyPtrT<TeskCadProxies::cadCommandManagerC> commandManager = root->GetCommandManager();
    if (!commandManager)
        throw proxyExecuteExceptionC(mzComStringC("no command manager"), mzComStringC("Scripting"), 1);
    ProxyPtrT<TeskCadProxies::cadCommandC> command =
        commandManager->GetCommand(root, mzComStringC("RegisterCadInstance"));
    if (!command)
        throw proxyExecuteExceptionC(mzComStringC("RegisterCadInstance is not available"), mzComStringC("Scripting"), 1);
    command->Execute();
    // Set only after Execute returns, so cleanup sends UnregisterCadInstance only for an instance
    // that was registered.
    m_instanceRegistered = true;

    mzComPtrT<SEEventManagerProxyC> eventManager = SEEventManagerProxyC::InitInstance(root);
    // Without an event manager both events stay empty and the handlers below fire nothing.
    if (eventManager) {
        m_modelChangedEvent = eventManager->GetEvent(mzComStringC("ModelChanged"));
        m_modelSavedEvent = eventManager->GetEvent(mzComStringC("ModelSaved"));
    }
}

// --- Environments -----------------------------------------------------------------------

HRESULT CSEAddIn::raw_OnConnectToEnvironment(BSTR environmentCategory, IDispatch* environment,
                                             VARIANT_BOOL firstTime) {
    return solidEdgeEntry("raw_OnConnectToEnvironment", [&]() -> HRESULT {
        logFrameC frame("dmaddin", "raw_OnConnectToEnvironment", __LINE__, "OnConnectToEnvironemnt", 5000);
        // Before state 2 each environment call is only logged and answered S_OK.
        if (m_state == 2) return CreateUserInterface(environmentCategory, environment, firstTime);
        ADDIN_LOG(5000, mzComStringC("return because init is not complete"));
        return S_OK;
    });
}

// --- Disconnection -----------------------------------------------------------------------

// A disconnection that breaks off answers its failure.
HRESULT CSEAddIn::raw_OnDisconnection(long) {
    return solidEdgeEntry("raw_OnDisconnection", [&] {
        logFrameC frame("dmaddin", "raw_OnDisconnection", __LINE__, "OnDisConnectToEnvironemnt", 5000);
        return disconnectionRoad();
    });
}

HRESULT CSEAddIn::disconnectionRoad() {
    // Logged only; the teardown below still runs for state 1.
    if (m_state != 2) ADDIN_LOG(5000, mzComStringC("return because init is not complete"));
    // A road that failed late (state 1) left sinks and scripting objects
    // behind: they go as after a complete road, before the engine stops.
    if (m_state >= 1) {
        // Exceptions from scripting cleanup are logged and swallowed so the edge bar and commands
        // are still released.
        try {
            cleanUpScriptingProxies();
        } catch (...) {
            ADDIN_LOG(40000, mzComStringC("exception in cleanUpScriptingProxies"));
        }
        if (m_edgeBarController) {
            m_edgeBarController->detach();
            m_edgeBarController = nullptr;
        }
        if (m_commands) {
            m_commands->UnadviseFromEvents();
            m_commands = nullptr;
        }
    }
    // A drop handler can exist from a window activation whatever the state.
    if (m_dropHandler) {
        delete m_dropHandler;
        m_dropHandler = nullptr;
    }
    forgetConnectedApplication(m_application);
    m_application = nullptr;
    // Terminates the comm library only once m_state left 0, which happens after the application
    // was announced.
    if (m_state > 0) TeskCadComm::TeskCadCommTerm();
    // Always S_OK whatever failed above.
    return S_OK;
}

void CSEAddIn::cleanUpScriptingProxies() {
    mzComPtrT<SEScriptingRootProxyC> rootObject = SEScriptingRootProxyC::Instance();
    try {
        // The placement manager goes first, and its failure does not stop the rest.
        sePlacementManager::Teardown();
    } catch (...) {
        ADDIN_LOG(40000, mzComStringC("exception in the placement manager's tear-down"));
    }
    // Entering the API context is skipped when nothing is left to tear down, e.g. after a road
    // that never created the root.
    bool anything = rootObject || m_modelChangedEvent || m_modelSavedEvent || SEEventManagerProxyC::Instance();
    if (!anything) return;
    TeskCadComm::apiContextGuardC context = TeskCadComm::enterApiContext("dmaddin", __func__, __LINE__);
    if (rootObject && m_instanceRegistered) {
        // Cleared before Execute, so a throwing unregister is not attempted again.
        m_instanceRegistered = false;
        try {
            ProxyPtrT<TeskCadProxies::cadScriptingRootC> root(rootObject.get());
            ProxyPtrT<TeskCadProxies::cadCommandManagerC> commandManager = root->GetCommandManager();
            ProxyPtrT<TeskCadProxies::cadCommandC> command =
                commandManager ? commandManager->GetCommand(root, mzComStringC("UnregisterCadInstance"))
                               : ProxyPtrT<TeskCadProxies::cadCommandC>();
            if (command) command->Execute();
        } catch (...) {
            ADDIN_LOG(40000, mzComStringC("exception in UnregisterCadInstance"));
        }
    }
    // The local reference is dropped before the singleton's Teardown; likewise both events are
    // released before the event manager's.
    rootObject.release();
    SEScriptingRootProxyC::Teardown();
    m_modelChangedEvent.release();
    m_modelSavedEvent.release();
    SEEventManagerProxyC::Teardown();
}

// --- Event handlers ----------------------------------------------------------------------------

HRESULT CSEAddIn::EVT_AfterActiveDocumentChange(const mzComStringC&) {
    if (!eventsEnabled) return 0;
    logFrameC frame("dmaddin", __func__, __LINE__, "EVT_AfterActiveDocumentChange", 5000);
    if (!m_application) return 0;
    seCom::dispatchPtrT document;
    try {
        // An application named "Application" is skipped; COM errors while reading count as no
        // document.
        if (std::wstring(_bstr_t(seCom::get(m_application, did::application::Name))) == L"Application") return 0;
        document = seCom::getObject(m_application, did::application::ActiveDocument);
    } catch (const _com_error&) {
        return 0;
    }
    if (!document) return 0;
    _bstr_t name;
    // A name that cannot be read keeps the previous one.
    if (seCom::byName::getText(document, L"Name", name)) {
        if (m_documentName) SysFreeString(m_documentName);
        m_documentName = SysAllocString(static_cast<const wchar_t*>(name));
    }
    long version = 0;
    // Stored as the baseline that EVT_AfterCommandRun compares against.
    if (seCom::byName::getLong(document, L"GeometricVersion", version)) m_geometricVersion = int(version);
    return 0;
}

HRESULT CSEAddIn::EVT_AfterCommandRun(long commandId) {
    if (!eventsEnabled) return 0;
    logFrameC frame("dmaddin", __func__, __LINE__, "EVT_AfterCommandRun", 5000);
    if (!m_application) return 0;
    seCom::dispatchPtrT document;
    try {
        document = seCom::getObject(m_application, did::application::ActiveDocument);
        if (!document) return 0;
        if (std::wstring(_bstr_t(seCom::get(m_application, did::application::Name))) == L"Application") return 0;
    } catch (const _com_error&) {
        return 0;
    }
    try {
        // A save command only fires ModelSaved; the version check is skipped for it.
        if (commandId == solidedge::commandSave) {
            if (auto* saved = dynamic_cast<SEModelSavedEventProxyC*>(m_modelSavedEvent.get())) saved->fire();
            return 0;
        }
        _bstr_t name;
        if (!seCom::byName::getText(document, L"Name", name)) return 0;
        // Only a command in the same document as the last activation can mark a change.
        bool same = m_documentName && name.length() > 0 && wcscmp(static_cast<const wchar_t*>(name), m_documentName) == 0;
        if (!same) return 0;
        // Starts from the document type value and takes the geometric version when it can be read.
        // Example: baseline 7, document answers 8: the baseline becomes 8 and ModelChanged fires;
        // a later command still reading 8 fires nothing.
        int candidate = int(seCom::toLong(seCom::get(m_application, did::application::ActiveDocumentType)));
        long version = 0;
        if (seCom::byName::getLong(document, L"GeometricVersion", version)) candidate = int(version);
        if (candidate != m_geometricVersion) {
            m_geometricVersion = candidate;
            if (auto* changed = dynamic_cast<SEModelChangedEventProxyC*>(m_modelChangedEvent.get())) changed->fire();
        }
    } catch (...) {
    }
    // Always 0; any exception from the checks or the firing is swallowed.
    return 0;
}

HRESULT CSEAddIn::EVT_AfterWindowActivate(IDispatch* window) {
    if (!eventsEnabled) return 0;
    logFrameC frame("dmaddin", __func__, __LINE__, "EVT_AfterWindowActivate", 5000);
    // The previous window's handler is deleted first, so at most one exists and it follows the
    // active window.
    if (m_dropHandler) {
        delete m_dropHandler;
        m_dropHandler = nullptr;
    }
    if (!window) return 0;
    IDispatch* seWindow = nullptr;
    if (FAILED(window->QueryInterface(fw::IID_Window, reinterpret_cast<void**>(&seWindow))) || !seWindow) return 0;
    seCom::dispatchPtrT held(seWindow, false);
    HWND handle = TeskCadWin::toWindowHandle(int(seCom::toLong(seCom::get(held, did::window::hWnd))));
    // The handler is set up on the window's first child window, not on the window itself.
    HWND child = GetWindow(handle, GW_CHILD);
    m_dropHandler = new myDragDropHandlerS(child);
    m_dropHandler->registerFormatHandler(mzComStringC("TESK_EXPORT"));
    m_dropHandler->enable();
    return 0;
}

HRESULT CSEAddIn::EVT_BeforeDocumentClose(IDispatch*) {
    if (!eventsEnabled) return 0;
    logFrameC frame("dmaddin", __func__, __LINE__, "EVT_BeforeDocumentClose", 5000);
    return 0;
}

HRESULT CSEAddIn::EVT_BeforeCommandRun(long) {
    if (!eventsEnabled) return 0;
    logFrameC frame("dmaddin", __func__, __LINE__, "EVT_BeforeCommandRun", 5000);
    // Unlike the other handlers this answers E_NOTIMPL.
    return E_NOTIMPL;
}

