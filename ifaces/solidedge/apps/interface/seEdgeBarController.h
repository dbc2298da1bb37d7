// The edge-bar controller: advised on the AddIn's edge-bar events while the
// add-in is connected. Pages and the dialog hosting the catalog view are
// made on request of the catalog; until then the controller answers the
// edge bar's events without a page.
#pragma once

#include <windows.h>

#include "atlcom.h"
#include "solidedge/seInterfaces.h"

// The controller's own class id.
inline constexpr CLSID CLSID_EdgeBarController = {0x6F1C2B7E, 0x3D44, 0x4B8A, {0x9E, 0x21, 0x5A, 0x0D, 0x71, 0xC3, 0x42, 0x18}};

class CEdgeBarController : public SolidEdgeFramework::ISEAddInEdgeBarEventsEx,
                           public ATL::CComObjectRootEx<ATL::CComSingleThreadModel>,
                           public ATL::CComCoClass<CEdgeBarController, &CLSID_EdgeBarController> {
public:
    ~CEdgeBarController() override;

    HRESULT _InternalQueryInterface(REFIID iid, void** out);

    // Keeps the AddIn, takes its edge-bar event source (position 21) and
    // advises itself on it; 0, or the HRESULT of a COM error.
    HRESULT attach(SolidEdgeFramework::ISEAddInEx* addIn);
    // Unadvises, releases the source and the AddIn; 0, or the HRESULT of a
    // COM error.
    HRESULT detach();

    STDMETHOD(AddPage)(IDispatch* document) override;
    STDMETHOD(RemovePage)(IDispatch* document) override;
    STDMETHOD(IsPageDisplayable)(IDispatch* document, BSTR environmentCategory, VARIANT_BOOL* displayable) override;

    bool advised() const { return m_cookie != 0; }

private:
    IUnknown* m_source = nullptr;
    DWORD m_cookie = 0;
    HWND m_dialog = nullptr;
    long m_page = 0;
    SolidEdgeFramework::ISEAddInEx* m_addIn = nullptr;
};
