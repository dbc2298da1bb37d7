/*
 * Connects an object to the AddIn's edge-bar events and answers them, and on request makes an
 * edge-bar page for a document with a dialog parented into that page's window. attach advises the
 * controller on the AddIn's edge-bar event source, and detach undoes that and destroys the dialog.
 * StartFlushlyn is the entry that first makes a page; after that, AddPage moves the same dialog
 * into each new page. m_page and m_dialog are the state that createPage, showPage and the event
 * handlers all test. While a page is being made, interactiveOffC holds the application
 * non-interactive.
 */
#include "seEdgeBarController.h"

#include "TeskCadXchg.h"
#include "seAddInShared.h"
#include "solidedge/seDispIds.h"
#include "solidedge/seIds.h"

namespace fw = SolidEdgeFramework;

namespace {

namespace did = solidedge::dispid;

constexpr long kPageResourceId = 1;
constexpr long kPageOptions = 2;
constexpr long kShowOptions = 2;

// The document in the form the edge-bar calls take, or null.
seCom::dispatchPtrT edgeBarForm(IDispatch* document) {
    // A failed QueryInterface returns an empty pointer, never a partly set one, so callers need to
    // test only for null.
    seCom::dispatchPtrT form;
    if (!document || FAILED(document->QueryInterface(fw::IID_EdgeBarDocument, reinterpret_cast<void**>(&form))))
        return seCom::dispatchPtrT();
    return form;
}

// Holds a document's application non-interactive while a page is made, and
// interactive again however the making ends.
class interactiveOffC {
public:
    // The constructor takes its own counted reference to the application, so the destructor can
    // restore it even after the caller's pointer has gone.
    explicit interactiveOffC(IDispatch* application) : application_(application) {
        seCom::put(application_, did::application::Interactive, seCom::vbool(false));
    }
    ~interactiveOffC() {
        // Any _com_error is caught and logged here. An exception must not leave a destructor that
        // may run while the stack unwinds after a raiseOnFailure in createPage.
        try {
            seCom::put(application_, did::application::Interactive, seCom::vbool(true));
        } catch (const _com_error& e) {
            ADDIN_LOG(40000, mzComStringC("making the application interactive again failed: 0x") +
                                 mzComStringC::number(int(e.Error()), 16));
        }
    }
    // Copying is deleted, so interactivity is turned back on exactly once for each time it was
    // turned off.
    interactiveOffC(const interactiveOffC&) = delete;
    interactiveOffC& operator=(const interactiveOffC&) = delete;

private:
    seCom::dispatchPtrT application_;
};

}  // namespace

// --- The dialog ---------------------------------------------------------------------------

BOOL CAtlFlushlynDialog3::ProcessWindowMessage(HWND window, UINT message, WPARAM wParam, LPARAM, LRESULT& result) {
    result = 0;
    switch (message) {
    // Returning TRUE in result lets the dialog manager set the default focus.
    case WM_INITDIALOG:
        applyDialogInit(IDD);
        result = TRUE;
        return TRUE;
    case WM_COMMAND:
        // HIWORD 0 picks out a button or menu notification. Other notifications from the same ids
        // fall through with FALSE.
        if ((LOWORD(wParam) == IDOK || LOWORD(wParam) == IDCANCEL) && HIWORD(wParam) == 0) {
            EndDialog(LOWORD(wParam));
            return TRUE;
        }
        return FALSE;
    // These are reported as handled, so default processing for them never runs.
    case WM_DESTROY:
    case WM_DRAWITEM:
    case WM_KILLFOCUS:
    case WM_CANCELMODE:
        return TRUE;
    case WM_SIZE: {
        RECT client;
        GetClientRect(window, &client);
        // The view control is resized without being moved, so it fills the client area from its
        // own origin. For example, a 300×500 client area gives a 300×500 view.
        if (HWND view = GetDlgItem(kViewControlId))
            SetWindowPos(view, nullptr, 0, 0, client.right - client.left, client.bottom - client.top,
                         SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
        return TRUE;
    }
    case WM_SHOWWINDOW: {
        RECT client;
        GetClientRect(window, &client);
        const UINT flags = RDW_UPDATENOW | RDW_ERASE | RDW_INVALIDATE;
        RedrawWindow(window, &client, nullptr, flags);
        if (HWND view = GetDlgItem(kViewControlId)) RedrawWindow(view, &client, nullptr, flags);
        RedrawWindow(window, &client, nullptr, flags);
        return TRUE;
    }
    default:
        return FALSE;
    }
}

// --- The controller ---------------------------------------------------------------------------

CEdgeBarController::~CEdgeBarController() {
    // Unadvising happens only when attach got as far as a cookie.
    if (m_source && m_cookie) ATL::AtlUnadvise(m_source, fw::IID_ISEAddInEdgeBarEventsEx, m_cookie);
    m_source = nullptr;
    m_addIn = nullptr;
}

HRESULT CEdgeBarController::_InternalQueryInterface(REFIID iid, void** out) {
    if (!out) return E_POINTER;
    *out = nullptr;
    // Both IIDs are answered with the same interface pointer, which the caller receives with one
    // reference added.
    if (!IsEqualIID(iid, IID_IUnknown) && !IsEqualIID(iid, fw::IID_ISEAddInEdgeBarEventsEx)) return E_NOINTERFACE;
    auto* answer = static_cast<fw::ISEAddInEdgeBarEventsEx*>(this);
    answer->AddRef();
    *out = answer;
    return S_OK;
}

HRESULT CEdgeBarController::attach(fw::ISEAddInEx* addIn) {
    if (!addIn) return E_POINTER;
    m_addIn = addIn;
    IUnknown* source = nullptr;
    // The source comes back with a reference. Attach takes it over without adding another, and
    // m_source releases it.
    HRESULT hr = m_addIn->get_AddInEdgeBarEvents(&source);
    if (FAILED(hr)) return hr;
    // A success that returns no source counts as a failure, so m_source and m_cookie stay empty.
    if (!source) return E_POINTER;
    m_source.Attach(source);
    return ATL::AtlAdvise(m_source, static_cast<fw::ISEAddInEdgeBarEventsEx*>(this), fw::IID_ISEAddInEdgeBarEventsEx,
                          &m_cookie);
}

HRESULT CEdgeBarController::detach() {
    HRESULT hr = S_OK;
    if (m_source) {
        // The unadvise result is kept but does not stop the clean-up. The source, the cookie, the
        // AddIn, the dialog and the page are all cleared either way, and the failure is reported
        // afterwards.
        if (m_cookie) hr = ATL::AtlUnadvise(m_source, fw::IID_ISEAddInEdgeBarEventsEx, m_cookie);
        m_source = nullptr;
    }
    m_cookie = 0;
    m_addIn = nullptr;
    // No window of the library outlives the connection.
    destroyDialog();
    m_page = 0;
    return FAILED(hr) ? hr : S_OK;
}

CEdgeBarController::edgeBarPtrT CEdgeBarController::edgeBar() {
    edgeBarPtrT bar;
    // The edge-bar interface is queried again on each call. It is null before attach, after
    // detach, and when the AddIn does not implement it.
    if (!m_addIn || FAILED(m_addIn->QueryInterface(fw::IID_ISEAddInEdgeBarEx, reinterpret_cast<void**>(&bar))))
        return edgeBarPtrT();
    return bar;
}

HRESULT CEdgeBarController::createPage(IDispatch* document) {
    if (!document) return E_FAIL;
    seCom::dispatchPtrT application = seCom::getObject(document, did::document::Application);
    if (!application) return E_FAIL;
    // From here until the function returns, whether normally or by a throw, the application is
    // non-interactive.
    interactiveOffC making(application);

    wchar_t library[520] = {};
    GetModuleFileNameW(ATL::AtlCodeModule(), library, 520);
    edgeBarPtrT bar = edgeBar();
    if (!bar) raiseOnFailure(E_NOINTERFACE, fw::IID_ISEAddInEdgeBarEx);
    // A page made earlier is removed before a new one is added, so the controller holds only one
    // page id.
    if (m_page) raiseOnFailure(bar->RemovePage(document, m_page, 0), fw::IID_ISEAddInEdgeBar);

    _bstr_t file(library), tooltip(L"Flushlyn");
    long page = 0;
    HRESULT hr = bar->AddPageEx(document, file, kPageResourceId, tooltip, kPageOptions, &page);
    // m_page is cleared before raising, so a failed AddPageEx leaves no stale id for detach or for
    // the next createPage to remove.
    m_page = SUCCEEDED(hr) ? page : 0;
    raiseOnFailure(hr, fw::IID_ISEAddInEdgeBarEx);
    if (!m_page) return E_FAIL;

    raiseOnFailure(bar->SetActivePage(document, m_page, kShowOptions), fw::IID_ISEAddInEdgeBar);
    // The page id is used directly as the window handle that the dialog is parented to.
    HWND pageWindow = HWND(LONG_PTR(m_page));
    if (!m_dialog) {
        m_dialog = new CAtlFlushlynDialog3();
        m_dialog->Create(pageWindow);
    } else {
        // The existing dialog is reused when it can be reparented. If its window is gone or
        // SetParent fails, the dialog is rebuilt in the new page.
        if (!m_dialog->IsWindow() || !SetParent(m_dialog->m_hWnd, pageWindow)) {
            destroyDialog();
            m_dialog = new CAtlFlushlynDialog3();
            m_dialog->Create(pageWindow);
        }
        // The posted WM_SIZE makes the reused dialog fit its view to the new page's size.
        if (m_dialog->m_hWnd) PostMessageW(m_dialog->m_hWnd, WM_SIZE, 0, 0);
    }
    return S_OK;
}

void CEdgeBarController::destroyDialog() {
    if (!m_dialog) return;
    // The window is destroyed while the object still exists, so its final messages reach a live
    // object.
    m_dialog->DestroyWindow();
    delete m_dialog;
    m_dialog = nullptr;
}

HRESULT CEdgeBarController::showPage(IDispatch* document) {
    edgeBarPtrT bar = edgeBar();
    if (!bar) return E_FAIL;
    // Nothing is shown until StartFlushlyn has made both the page and the dialog.
    if (m_page && m_dialog) raiseOnFailure(bar->SetActivePage(document, m_page, kShowOptions), fw::IID_ISEAddInEdgeBar);
    return S_OK;
}

COM_DECLSPEC_NOTHROW
STDMETHODIMP CEdgeBarController::AddPage(IDispatch* document) {
    return solidEdgeEntry("AddPage", [&]() -> HRESULT {
        seCom::dispatchPtrT form = edgeBarForm(document);
        if (!form) return E_FAIL;
        // Before the first start request, m_dialog is null and no page is made for new documents.
        if (m_dialog) {
            createPage(form);
            showPage(form);
        }
        return S_OK;
    });
}

COM_DECLSPEC_NOTHROW
STDMETHODIMP CEdgeBarController::RemovePage(IDispatch* document) {
    return solidEdgeEntry("RemovePage", [&]() -> HRESULT {
        seCom::dispatchPtrT form = edgeBarForm(document);
        if (!form) return E_FAIL;
        seCom::dispatchPtrT application = seCom::getObject(form, did::document::Application);
        // A failed property call throws, and the entry guard turns the throw into a failure
        // result.
        seCom::dispatchPtrT documents = seCom::getObject(application, did::application::Documents);
        seCom::get(documents, did::documents::Count);
        return S_OK;
    });
}

// Every page is displayable, also when the body fails.
COM_DECLSPEC_NOTHROW
STDMETHODIMP CEdgeBarController::IsPageDisplayable(IDispatch* document, BSTR, VARIANT_BOOL* displayable) {
    // The out value is set before the guarded body runs, so even a throw inside it leaves
    // VARIANT_TRUE.
    if (displayable) *displayable = VARIANT_TRUE;
    return solidEdgeEntry("IsPageDisplayable", [&] {
        if (edgeBarForm(document)) {
            // The resize is requested only for a page and dialog that already exist.
            if (m_page && m_dialog && m_dialog->m_hWnd) PostMessageW(m_dialog->m_hWnd, WM_SIZE, 0, 0);
        }
        return S_OK;
    });
}

int CEdgeBarController::StartFlushlyn(IDispatch* application) {
    const int useView =
        GetGlobalOptionWithDefault(mzComStringC("UI"), mzComStringC("UseActiveXFlushlyn"), mzComStringC("0")).toInt();
    // With the option at "0", or at a value with no number, the engine's own dialog is used and
    // the edge bar is left alone.
    if (useView == 0) return TeskCadXchg::startFlushlynDialog() ? 1 : 0;

    seCom::dispatchPtrT active =
        application ? seCom::getObject(application, did::application::ActiveDocument) : seCom::dispatchPtrT();
    seCom::dispatchPtrT document = edgeBarForm(active);
    if (!document) {
        TeskCadXchg::startFlushlynDialog();
        return 1;
    }
    // The engine's dialog is closed so the catalog does not appear both there and in the page.
    TeskCadXchg::closeFlushlynDialog();
    if (m_dialog) {
        showPage(document);
        return 0;
    }
    createPage(document);
    showPage(document);
    if (!edgeBar()) return 0;
    showPage(document);
    return 1;
}
