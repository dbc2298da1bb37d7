// The edge-bar controller: advised on the AddIn's edge-bar events while the
// add-in is connected. With the option UI/UseActiveXFlushlyn set, the
// catalog's start request makes a page of the edge bar for the active
// document and the dialog that hosts the catalog's view control in it;
// later pages move the one dialog. Until the first request the controller
// answers the edge bar's events without a page.
#pragma once

#include <windows.h>

#include "atlcom.h"
#include "atlhost.h"
#include "seCall.h"
#include "solidedge/seInterfaces.h"

// The controller's own class id.
inline constexpr CLSID CLSID_EdgeBarController = {0x6F1C2B7E, 0x3D44, 0x4B8A, {0x9E, 0x21, 0x5A, 0x0D, 0x71, 0xC3, 0x42, 0x18}};

// The dialog of the edge-bar page: template 109, the catalog's view as its
// control 201, kept at the size of the dialog's client area.
class CAtlFlushlynDialog3 : public ATL::CAxDialogImpl<CAtlFlushlynDialog3> {
public:
    enum { IDD = 109 };
    static constexpr int kViewControlId = 201;

    BOOL ProcessWindowMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result) override;
};

class CEdgeBarController : public SolidEdgeFramework::ISEAddInEdgeBarEventsEx,
                           public ATL::CComObjectRootEx<ATL::CComSingleThreadModel>,
                           public ATL::CComCoClass<CEdgeBarController, &CLSID_EdgeBarController> {
public:
    ~CEdgeBarController() override;

    HRESULT _InternalQueryInterface(REFIID iid, void** out);

    // Keeps the AddIn, takes its edge-bar event source (position 21) and
    // advises itself on it; 0, or the HRESULT of a COM error.
    HRESULT attach(SolidEdgeFramework::ISEAddInEx* addIn);
    // Unadvises, releases the source and the AddIn, and destroys the dialog
    // (window and object); 0, or the HRESULT of a COM error.
    HRESULT detach();

    STDMETHOD(AddPage)(IDispatch* document) override;
    STDMETHOD(RemovePage)(IDispatch* document) override;
    STDMETHOD(IsPageDisplayable)(IDispatch* document, BSTR environmentCategory, VARIANT_BOOL* displayable) override;

    // The catalog's start request, for the add-in's Application: with
    // UI/UseActiveXFlushlyn 0 (or no number) the engine's own view and its
    // result; else, for the active document, the page with the hosted view:
    // 1 when the page was made now, 0 when the dialog existed and the page
    // is only shown again; without an active document the engine's view
    // and 1. COM errors of the edge bar propagate.
    int StartFlushlyn(IDispatch* application);

    bool advised() const { return m_cookie != 0; }
    HWND dialogWindow() const { return m_dialog ? m_dialog->m_hWnd : nullptr; }
    long page() const { return m_page; }

private:
    // Makes (or moves the dialog to) the document's page; E_FAIL without a
    // document, its application, or when the edge bar gives no page.
    HRESULT createPage(IDispatch* document);
    // Shows the page for the document when both page and dialog exist.
    HRESULT showPage(IDispatch* document);
    // Destroys the dialog's window, then the dialog object: the window's
    // last messages still reach the whole object.
    void destroyDialog();
    using edgeBarPtrT =
        _com_ptr_t<_com_IIID<SolidEdgeFramework::ISEAddInEdgeBarEx, &SolidEdgeFramework::IID_ISEAddInEdgeBarEx>>;
    // The AddIn's edge-bar interface, or null.
    edgeBarPtrT edgeBar();

    // The event source and the AddIn: one counted reference each.
    _com_ptr_t<_com_IIID<IUnknown, &IID_IUnknown>> m_source;
    DWORD m_cookie = 0;
    CAtlFlushlynDialog3* m_dialog = nullptr;
    long m_page = 0;
    _com_ptr_t<_com_IIID<SolidEdgeFramework::ISEAddInEx, &SolidEdgeFramework::IID_ISEAddInEx>> m_addIn;
};
