/*
 * Implements the application object the catalog engine calls into. The constructor registers it in
 * the engine's running-object table and keeps the cookie in a process-wide atomic. getObject hands
 * out service objects by name: a new distance, measure or selection proxy for each request, the
 * placement singleton, or the catalog's Solid Edge component. The method table exposes
 * StartFlushlyn, ConvertFile, uploadAndCheckin and Verify to scripts. uploadAndCheckin packs one
 * file name into a SAFEARRAY for the document server's check-in, and showMessageBox shows engine
 * messages with Solid Edge's main window as owner.
 */
#include "myAppProxy.h"

#include <atomic>

#include "TeskCadCommLog.h"
#include "TeskCadWinComUtils.h"
#include "cadProxyFamily.h"
#include "mzComEngine.h"
#include "proxyFactory.h"
#include "TeskCadXchg.h"
#include "seAddIn.h"
#include "seEdgeBarController.h"
#include "myDistanceProxy.h"
#include "myMeasureProxy.h"
#include "mySelectionProxy.h"
#include "seplacementmanager.h"
#include "seApplicationUtils.h"
#include "solidedge/seDispIds.h"

namespace did = solidedge::dispid;

namespace {

// The method table of the class, in the order "StartFlushlyn",
// "ConvertFile", "uploadAndCheckin", "Verify".
const proxyMethodEntryS* myAppProxyMethods() {
    // The number after each name matches the method's parameter count: one for ConvertFile and
    // uploadAndCheckin, none for the others.
    typedef myAppProxy X;
    static const proxyMethodEntryS methods[] = {
        TeskCadProxies::familyMethod<&X::StartFlushlyn>("StartFlushlyn", 0),
        TeskCadProxies::familyMethod<&X::ConvertFile>("ConvertFile", 1),
        TeskCadProxies::familyMethod<&X::uploadAndCheckin>("uploadAndCheckin", 1),
        TeskCadProxies::familyMethod<&X::Verify>("Verify", 0),
        TeskCadProxies::familyTableEnd,
    };
    return methods;
}

proxyAutoRegisterT<myAppProxy> registerMyAppProxy;

// Holds the cookie of the last successful registration; 0 until one succeeds, and each later
// successful construction overwrites it.
std::atomic<unsigned> runningCookie{0};

// Appended in base 10, giving "tvntools.solidedge107", 21 characters, within the 31 the record
// allows.
constexpr int kCadVersion = 107;


// The component "iface.solidedge" told the Application when it does not
// know Solid Edge yet; null (with a trace) when it cannot be made.
mzComPtrT<mzIDispatch> catalogSolidEdge(IDispatch* application) {
    mzComPtrT<mzIDispatch> component;
    // A nonzero status or a null component both count as failure; the frame only traces it at
    // level 5000.
    if (mzComCreateComponent("iface.solidedge", 0, component) != 0 || !component) {
        logFrameC frame(__FILE__, __func__, __LINE__, "failed to retrieve iface.solidedge", 5000);
        return mzComPtrT<mzIDispatch>();
    }
    mzIDispatchC service(component.get());
    mzComVariantC known = service.invoke(mzComStringC("GetSolidEdge"));
    // SetSolidEdge is called only while GetSolidEdge answers no object, so later requests reuse
    // the first wrapped Application.
    if (!TeskCadProxies::dispatchFromVariant(known)) {
        mzIDispatchC wrapped = TeskCadWin::createScriptingProxy(application);
        service.invoke(mzComStringC("SetSolidEdge"), TeskCadProxies::variantFromDispatch(wrapped));
    }
    return component;
}

// The text of a COM error for the log: "<source>::<description>".
mzComStringC errorText(const _com_error& e) {
    // An empty _bstr_t may yield a null pointer, so empty parts become L""; a source "X" with no
    // description gives "X::".
    _bstr_t source = e.Source(), description = e.Description();
    return mzComStringC::fromWide(source.length() ? static_cast<const wchar_t*>(source) : L"") + "::" +
           mzComStringC::fromWide(description.length() ? static_cast<const wchar_t*>(description) : L"");
}

seCom::dispatchPtrT applicationOf(CSEAddIn* addIn) {
    // A null add-in gives the base a null Application, which later makes showMessageBox raise
    // E_POINTER.
    return addIn ? seCom::dispatchPtrT(addIn->GetEdgeApp()) : seCom::dispatchPtrT();
}

}  // namespace

myAppProxy::myAppProxy(CSEAddIn* addIn) : SolidEdgeBaseProxyC(applicationOf(addIn)), addIn_(addIn) {
    logFrameC frame(__FILE__, __func__, __LINE__, "myAppProxy ctor", 5000);
    // The name goes in a 32-byte record: at most 31 characters.
    mzComStringC name = mzComStringC("tvntools.solidedge") + mzComStringC::number(kCadVersion, 10);
    unsigned cookie = 0;
    // Only status 0 stores the cookie; a failed registration leaves any earlier cookie in place.
    if (mzComRegisterRunningObject(getControllingObject(), name.toStdString().c_str(), 4, &cookie) == 0)
        runningCookie = cookie;
}

myAppProxy::~myAppProxy() { logFrameC frame(__FILE__, __func__, __LINE__, "myAppProxy dtor", 5000); }

const proxyClassInfoS& myAppProxy::classInfo() {
    // The bases list is null-terminated.
    static const proxyClassInfoS* const bases[] = {&SolidEdgeBaseProxyC::classInfo(), nullptr};
    static const proxyClassInfoS info = {"myAppProxy", &TeskCadProxies::familyCast, bases, myAppProxyMethods(),
                                         nullptr, 0, nullptr};
    return info;
}

const proxyClassInfoS& myAppProxy::getClassInfo() { return classInfo(); }

const mzIIDS& myAppProxy::interfaceId() {
    // Derived from the class name, so every instance answers the same id.
    static const mzIIDS id(classInfo().className);
    return id;
}

unsigned myAppProxy::getObject(const mzComStringC& name, mzComPtrT<mzIDispatch>& out) {
    auto is = [&name](const char* text) { return name.compare(mzComStringC(text), 0) == 0; };
    // out is cleared first, so a null object leaves it empty and still answers 0; QueryInterface
    // stores the controlling object's dispatch interface.
    auto hand = [&out](proxyObjectC* object) {
        out = mzComPtrT<mzIDispatch>();
        if (object) object->getControllingObject()->QueryInterface(IID_mzIDispatch(), out.cell());
        return 0u;
    };
    // Each request builds a fresh object bound to this Application.
    if (is("iface.distance")) return hand(new myDistanceProxyC(application));
    if (is("iface.measure")) return hand(new myMeasureProxyC(application));
    if (is("iface.placement")) {
        // Before the add-in connects, Instance gives null and the caller gets an empty out with
        // status 0.
        mzComObjPtrT<sePlacementManager> manager = sePlacementManager::Instance();
        return hand(manager.get());
    }
    if (is("iface.selection")) return hand(new mySelectionProxyC(application));
    if (is("iface.cadapplication")) {
        mzComPtrT<mzIDispatch> component = catalogSolidEdge(application);
        // This is the only path that answers 1.
        if (!component) return 1;
        out = component;
        return 0;
    }
    return SolidEdgeBaseProxyC::getObject(name, out);
}

int myAppProxy::uploadAndCheckin(const mzComStringC& fileName) {
    // The array and its element are held by their owners, so both go on
    // every way out, also when something other than a COM error ends the
    // check-in.
    seCom::safeArrayOwnerS files{SafeArrayCreateVector(VT_VARIANT, 0, 1)};
    // SafeArrayPutElement copies the variant into the array, so element keeps its own BSTR,
    // released by _variant_t.
    _variant_t element;
    V_VT(&element) = VT_BSTR;
    V_BSTR(&element) = SysAllocString(fileName.toStdWString().c_str());
    LONG first = 0;
    if (!files.array || !V_BSTR(&element) ||
        FAILED(SafeArrayPutElement(files.array, &first, &element))) {
        ADDIN_LOG(40000, mzComStringC("Failed to create input for CheckInDocumentsToTeamCenterServer!"));
        return 0;
    }
    try {
        // Lets Solid Edge process idle work before the document server is fetched.
        seCom::call(application, did::application::DoIdle);
        seCom::dispatchPtrT server = seCom::getObject(application, did::application::DocumentServer);
        VARIANT list;
        // VT_BYREF makes the variant point at files.array itself rather than carry a copy of it.
        V_VT(&list) = VT_ARRAY | VT_VARIANT | VT_BYREF;
        V_ARRAYREF(&list) = &files.array;
        HRESULT answer = S_OK;
        seCom::invoke(server, did::documentServer::CheckInDocuments, DISPATCH_METHOD,
                      {_variant_t(list), seCom::vbool(false)}, &answer);
        // Only S_OK counts as success; S_FALSE or any failure code falls through to the log and 0.
        if (answer == S_OK) return 1;
        ADDIN_LOG(40000, mzComStringC("CheckInDocumentsToTeamCenterServer failed!"));
    } catch (const _com_error& e) {
        ADDIN_LOG(40000, mzComStringC("CheckInDocumentsToTeamCenterServer failed: ") + errorText(e));
    } catch (...) {
        // The check-in tells its failures by its result and the log only.
        ADDIN_LOG(40000, mzComStringC("CheckInDocumentsToTeamCenterServer failed!"));
    }
    return 0;
}

int myAppProxy::StartFlushlyn() {
    return logTracedCallT(__FILE__, __func__, __LINE__, "StartFlushlyn()", 5000, [this] {
        CEdgeBarController* controller = addIn_ ? addIn_->edgeBarController() : nullptr;
        // Without a connected add-in or an edge-bar controller, the engine's own dialog opens and
        // its bool result is mapped to 1 or 0.
        if (!controller) return TeskCadXchg::startFlushlynDialog() ? 1 : 0;
        return controller->StartFlushlyn(addIn_->GetEdgeApp());
    });
}

int myAppProxy::Verify() {
    return logTracedCallT(__FILE__, __func__, __LINE__, "Verify()", 5000, [] { return 1; });
}

unsigned myAppProxy::OnApplicationInitialized() {
    logFrameC frame(__FILE__, __func__, __LINE__, "OnApplicationInitialized", 5000);
    return 1;
}

unsigned myAppProxy::showMessageBox(const mzStringCellS* text, int type, int* result) {
    if (!application) _com_issue_error(E_POINTER);
    // Property 28 (hWnd) gives the window handle as a long, converted to an HWND owner.
    long handle = seCom::toLong(seCom::get(application, did::application::hWnd));
    HWND owner = TeskCadWin::toWindowHandle(int(handle));
    mzComStringC message = text ? mzComStringC(mzComStringC::fromCell(*text)) : mzComStringC();
    std::wstring caption = translateAddinString("Quorvane").toStdWString();
    // type is passed unchanged as the MessageBox style flags; the pressed button id is stored only
    // when result is given.
    int pressed = MessageBoxW(owner, message.toStdWString().c_str(), caption.c_str(), UINT(type));
    if (result) *result = pressed;
    return 0;
}

unsigned myAppProxy::showWindowMessage(const mzStringCellS*) {
    logFrameC frame(__FILE__, __func__, __LINE__, "showWindowMessage", 5000);
    return 1;
}

unsigned myAppProxy::runningObjectCookie() { return runningCookie; }
