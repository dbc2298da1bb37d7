#include "seEdgeBarController.h"

#include "seCall.h"
#include "solidedge/seIds.h"

namespace fw = SolidEdgeFramework;

CEdgeBarController::~CEdgeBarController() {
    if (m_source) {
        if (m_cookie) ATL::AtlUnadvise(m_source, fw::IID_ISEAddInEdgeBarEventsEx, m_cookie);
        m_source->Release();
    }
    if (m_addIn) m_addIn->Release();
}

HRESULT CEdgeBarController::_InternalQueryInterface(REFIID iid, void** out) {
    if (IsEqualIID(iid, IID_IUnknown) || IsEqualIID(iid, fw::IID_ISEAddInEdgeBarEventsEx)) {
        *out = static_cast<fw::ISEAddInEdgeBarEventsEx*>(this);
        return S_OK;
    }
    return E_NOINTERFACE;
}

HRESULT CEdgeBarController::attach(fw::ISEAddInEx* addIn) {
    if (!addIn) return E_POINTER;
    addIn->AddRef();
    if (m_addIn) m_addIn->Release();
    m_addIn = addIn;
    IUnknown* source = nullptr;
    HRESULT hr = m_addIn->get_AddInEdgeBarEvents(&source);
    if (FAILED(hr)) return hr;
    if (!source) return E_POINTER;
    if (m_source) m_source->Release();
    m_source = source;
    return ATL::AtlAdvise(m_source, static_cast<fw::ISEAddInEdgeBarEventsEx*>(this), fw::IID_ISEAddInEdgeBarEventsEx,
                          &m_cookie);
}

HRESULT CEdgeBarController::detach() {
    HRESULT hr = S_OK;
    if (m_source) {
        if (m_cookie) hr = ATL::AtlUnadvise(m_source, fw::IID_ISEAddInEdgeBarEventsEx, m_cookie);
        m_source->Release();
        m_source = nullptr;
    }
    m_cookie = 0;
    if (m_addIn) {
        m_addIn->Release();
        m_addIn = nullptr;
    }
    return FAILED(hr) ? hr : S_OK;
}

HRESULT CEdgeBarController::AddPage(IDispatch* document) {
    IUnknown* form = nullptr;
    if (!document || FAILED(document->QueryInterface(fw::IID_EdgeBarDocument, reinterpret_cast<void**>(&form))))
        return E_FAIL;
    form->Release();
    // Without the dialog no page is made: the catalog asks for it first.
    return S_OK;
}

HRESULT CEdgeBarController::RemovePage(IDispatch* document) {
    IUnknown* form = nullptr;
    if (!document || FAILED(document->QueryInterface(fw::IID_EdgeBarDocument, reinterpret_cast<void**>(&form))))
        return E_FAIL;
    form->Release();
    try {
        seCom::dispatchPtrT application = seCom::getObject(document, 3);
        seCom::dispatchPtrT pages = seCom::getObject(application, 21);
        seCom::get(pages, 3);
    } catch (const _com_error& e) {
        return e.Error();
    }
    return S_OK;
}

HRESULT CEdgeBarController::IsPageDisplayable(IDispatch* document, BSTR, VARIANT_BOOL* displayable) {
    if (displayable) *displayable = VARIANT_TRUE;
    IUnknown* form = nullptr;
    if (document && SUCCEEDED(document->QueryInterface(fw::IID_EdgeBarDocument, reinterpret_cast<void**>(&form)))) {
        form->Release();
        if (m_page && m_dialog) PostMessageW(m_dialog, WM_SIZE, 0, 0);
    }
    return S_OK;
}
