// The document server of the Application (property 102): its
// "CheckInDocumentsToTeamCenterServer" (0x60010001) takes a one-dimensional
// array of VARIANT texts by reference and a Boolean, records the file names
// for the application and answers S_OK, or S_FALSE while
// answerFalse is set. A failure with a source and a description is set up
// through the journal (class "DocumentServer").
#include <map>

#include "seMeasuring.h"
#include "seModel.h"
#include "solidedge/seDispIds.h"

namespace sestandin {

namespace {

namespace did = solidedge::dispid;

// {4A1D7C2E-93B5-4F0C-8E61-2D5B7A9C3F10}
const GUID kDocumentServerIid = {0x4A1D7C2E, 0x93B5, 0x4F0C, {0x8E, 0x61, 0x2D, 0x5B, 0x7A, 0x9C, 0x3F, 0x10}};

class seDocumentServerC final : public seObjectC {
public:
    explicit seDocumentServerC(seApplicationC* app) : seObjectC(classInfoOf()), app_(app) {}
    std::wstring label() const override { return L"DocumentServer"; }

    static const seClassS& classInfoOf() {
        static const seClassS cls{
            L"DocumentServer",
            kDocumentServerIid,
            {},
            {
                {L"CheckInDocumentsToTeamCenterServer", did::documentServer::CheckInDocuments,
                 seMethod, [](seObjectC& o, seCallC& c) { return static_cast<seDocumentServerC&>(o).checkIn(c); },
                     declare(L"unconfirmed: &var[], bool")},
            }};
        return cls;
    }

private:
    HRESULT checkIn(seCallC& c) {
        if (HRESULT hr = c.needArgs(2, 2); FAILED(hr)) return hr;
        const VARIANT& list = c.arg(0);
        if (V_VT(&list) != (VT_ARRAY | VT_VARIANT | VT_BYREF) || !V_ARRAYREF(&list) || !*V_ARRAYREF(&list))
            return DISP_E_TYPEMISMATCH;
        bool flag = false;
        if (FAILED(c.boolArg(1, flag))) return DISP_E_TYPEMISMATCH;
        SAFEARRAY* array = *V_ARRAYREF(&list);
        if (SafeArrayGetDim(array) != 1) return E_INVALIDARG;
        LONG lo = 0, hi = -1;
        SafeArrayGetLBound(array, 1, &lo);
        SafeArrayGetUBound(array, 1, &hi);
        std::vector<std::wstring> names;
        for (LONG i = lo; i <= hi; ++i) {
            VARIANT element;
            VariantInit(&element);
            if (FAILED(SafeArrayGetElement(array, &i, &element))) return E_INVALIDARG;
            if (V_VT(&element) != VT_BSTR) {
                VariantClear(&element);
                return DISP_E_TYPEMISMATCH;
            }
            names.emplace_back(V_BSTR(&element), SysStringLen(V_BSTR(&element)));
            VariantClear(&element);
        }
        if (!app_) return E_UNEXPECTED;
        seDocumentServerS& server = documentServerOf(app_);
        server.checkIns.push_back(std::move(names));
        return server.answerFalse ? S_FALSE : S_OK;
    }

    seApplicationC* app_;
};

}  // namespace

seDocumentServerS& documentServerOf(const seApplicationC* app) {
    // One record per application object for the process.
    static std::map<const seApplicationC*, seDocumentServerS> servers;
    return servers[app];
}

std::vector<seMemberS> applicationDocumentServerMembers() {
    return {
        {L"DocumentServer", did::application::DocumentServer, seGet, [](seObjectC& o, seCallC& c) -> HRESULT {
             auto server = makeObject<seDocumentServerC>(&static_cast<seApplicationC&>(o));
             c.returnObject(server->dispatch());
             return S_OK;
         }, declare(L"unconfirmed:")},
    };
}

}  // namespace sestandin
