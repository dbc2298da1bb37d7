#include "seCommands.h"

#include <algorithm>
#include <iterator>
#include <utility>

#include "TeskCadCommDialogs.h"
#include "TeskCadCommLog.h"
#include "TeskCadWinCOM.h"
#include "seAddIn.h"
#include "seApplicationUtils.h"
#include "seDocuments.h"
#include "solidedge/seDispIds.h"
#include "solidedge/seIds.h"

namespace did = solidedge::dispid;

namespace {

CCommands* theCommands = nullptr;
bool commandBusy = false;

// The Solid Edge object types that get the catalog's context entries.
const long kContextTypes[] = {
    -2101998503, -2101194894, -2099521208, -2004545918, -1994967864, -1974090952, -1940558319, -1934200528,
    -1906466896, -1901787677, -1887900773, -1879909117, -1879909116, -1873862129, -1871757644, -1752010637,
    -1625749114, -1621393684, -1575914081, -1553526524, -1489778563, -1483539936, -1472076592, -1470838992,
    -1468087919, -1444717528, -1444717526, -1431348508, -1385224025, -1223346452, -1204891230, -1199320480,
    -1132312974, -1106524128, -1105952133, -1078402089, -1072882524, -1033222194, -1020639365, -848873917,
    -825730197,  -818300041,  -794120783,  -768828720,  -615522252,  -591258000,  -573089291,  -504033272,
    -483645223,  -461605375,  -416228998,  -398746894,  -396962225,  -326994721,  -292547215,  -109105343,
    -85880079,   66247736,    96955616,    97588292,    138029688,   176240055,   276679016,   281089316,
    313074017,   316506019,   395285420,   421475437,   421475439,   424701353,   438063868,   438630050,
    462094706,   462094710,   462094714,   462094718,   462094722,   462094730,   462094734,   462094738,
    462094742,   462094746,   499918320,   611936790,   630099633,   640059719,   676108639,   721904086,
    741566449,   758717329,   759182187,   785064758,   785064761,   839887038,   841561903,   963690016,
    980322967,   990795800,   1036932736,  1100034230,  1106163506,  1180468550,  1189339109,  1197717883,
    1233590176,  1323346977,  1336556513,  1453593158,  1501757264,  1587872528,  1647712262,  1718424353,
    1752082343,  1786053696,  1854650269,  1900166059,  1908287958,  1917772600,  2009702983,  2057842144,
    2057842149,  2113150980,  2113150981,  2137685236,
};
static_assert(std::size(kContextTypes) == 124);

bool isContextType(long type) { return std::binary_search(std::begin(kContextTypes), std::end(kContextTypes), type); }

// Makes the sink and connects it to the source; the holder keeps the new
// sink's one reference. A failed connection is not reported.
template <class Held>
void connectSink(Held& sink, IUnknown* source) {
    typename Held::Interface* made = nullptr;
    if (FAILED(Held::Interface::create(&made))) {
        sink = nullptr;
        return;
    }
    sink.Attach(made);
    sink->advise(source);
}

// Disconnects the sink from the source (when there is one) and lets it go.
template <class Held>
void disconnectSink(Held& sink, IUnknown* source) {
    if (!sink) return;
    if (source) sink->unadvise(source);
    sink = nullptr;
}

}  // namespace

void showAddinErrorBox() noexcept {
    try {
        TeskCadComm::showTVNMessageBox(translateAddinString("Quorvane"), translateAddinString("Fehler in Quorvane Addin"),
                                       mzComStringC("ok"), mzComStringC("critical"), mzComStringC(""), mzComStringC(""));
    } catch (...) {
        // The box is shown from inside a sink's failure path: when it cannot
        // be shown either, the record is what is left, and the sink still
        // returns to Solid Edge.
        try {
            ADDIN_LOG(40000, mzComStringC("the add-in's error box could not be shown"));
        } catch (...) {
        }
    }
}

// --- CCommands -----------------------------------------------------------------------

CCommands::CCommands() {
    ADDIN_LOG(5000, mzComStringC("ctor CCommands"));
    menu() = TeskCadComm::getCadIfaceUI();
    theCommands = this;
}

CCommands::~CCommands() {
    ADDIN_LOG(5000, mzComStringC("dtor CCommands"));
    if (theCommands == this) theCommands = nullptr;
    m_model = nullptr;
    m_modelEvents = nullptr;
    m_addIn = nullptr;
    m_addInEventSource = nullptr;
    m_application = nullptr;
}

CCommands* CCommands::current() { return theCommands; }
// Made on first use: the handle is a server-state listener, and the
// library links no further listener at load.
TeskCadComm::cadIfaceUIC& CCommands::menu() {
    static TeskCadComm::cadIfaceUIC opened;
    return opened;
}

void CCommands::SetApplicationObject(IDispatch* application) {
    // Handed over again, the sinks are connected anew: the earlier ones
    // leave the Application they were connected to, or Solid Edge would
    // call both.
    disconnectSink(m_applicationEvents, m_application);
    disconnectSink(m_shortCutMenuEvents, m_application);
    disconnectSink(m_fileUIEvents, m_application);
    m_application = application;
    if (!m_application) return;
    connectSink(m_applicationEvents, m_application);
    connectSink(m_shortCutMenuEvents, m_application);
    connectSink(m_fileUIEvents, m_application);
}

// The add-in events are connected to the event source the AddIn hands out
// (position 4), which need not be the AddIn itself: the source is kept, and
// the sink leaves that source again, where its cookie was made.
void CCommands::SetAddInObject(sefw::ISEAddIn* addIn) {
    disconnectSink(m_addInEvents, m_addInEventSource);
    m_addInEventSource = nullptr;
    m_addIn = addIn;
    if (!m_addIn) return;
    IUnknown* source = nullptr;
    if (FAILED(m_addIn->get_AddInEvents(&source)) || !source) return;
    m_addInEventSource.Attach(source);
    connectSink(m_addInEvents, m_addInEventSource);
}

void CCommands::SetDocumentObject(IDispatch* document) {
    disconnectSink(m_modelRecomputeEvents, m_modelEvents);
    m_modelEvents = nullptr;
    m_model = nullptr;
    seCom::dispatchPtrT models = seCom::getObject(document, did::partDocument::Models);
    m_model = seCom::item(models, 1);
    m_modelEvents = seCom::getObject(m_model, did::model::EventSource);
    connectSink(m_modelRecomputeEvents, m_modelEvents);
}

void CCommands::UnadviseFromEvents() {
    ADDIN_LOG(5000, mzComStringC("UnadviseFromEvents"));
    disconnectSink(m_applicationEvents, m_application);
    // Each from the source it was connected to.
    disconnectSink(m_addInEvents, m_addInEventSource);
    m_addInEventSource = nullptr;
    disconnectSink(m_fileUIEvents, m_application);
    disconnectSink(m_shortCutMenuEvents, m_application);
    disconnectSink(m_modelRecomputeEvents, m_modelEvents);
    m_modelEvents = nullptr;
}

// --- Application events ------------------------------------------------------------

COM_DECLSPEC_NOTHROW
STDMETHODIMP CCommands::XApplicationEvents::AfterActiveDocumentChange(IDispatch*) {
    return solidEdgeEntry("AfterActiveDocumentChange", [] {
        if (currentAddIn) currentAddIn->EVT_AfterActiveDocumentChange(mzComStringC(""));
        return S_OK;
    });
}

COM_DECLSPEC_NOTHROW
STDMETHODIMP CCommands::XApplicationEvents::AfterCommandRun(long commandId) {
    return solidEdgeEntry("AfterCommandRun", [commandId] {
        if (currentAddIn) currentAddIn->EVT_AfterCommandRun(commandId);
        return S_OK;
    });
}

COM_DECLSPEC_NOTHROW
STDMETHODIMP CCommands::XApplicationEvents::AfterWindowActivate(IDispatch* window) {
    return solidEdgeEntry("AfterWindowActivate", [window] {
        if (currentAddIn) currentAddIn->EVT_AfterWindowActivate(window);
        return E_NOTIMPL;
    });
}

COM_DECLSPEC_NOTHROW
STDMETHODIMP CCommands::XApplicationEvents::BeforeDocumentClose(IDispatch* document) {
    return solidEdgeEntry("BeforeDocumentClose", [document] {
        try {
            if (currentAddIn) currentAddIn->EVT_BeforeDocumentClose(document);
        } catch (...) {
            showAddinErrorBox();  // shows or logs, never throws
        }
        return S_OK;
    });
}

// --- File UI events --------------------------------------------------------------------

COM_DECLSPEC_NOTHROW
STDMETHODIMP CCommands::XFileUIEvents::OnPlacePartUI(BSTR* fileName, BSTR* appendToTitle) {
    sinkOut::clearAll(fileName, appendToTitle);
    HRESULT hr = solidEdgeEntry("OnPlacePartUI", [&]() -> HRESULT {
        try {
            static OccurrenceProps placePartRecord;
            if (currentAddIn)
                return currentAddIn->EVT_OnPlacePartUI(fileName, appendToTitle, placePartRecord) >= 0 ? S_OK
                                                                                                    : E_NOTIMPL;
        } catch (...) {
            showAddinErrorBox();
        }
        return E_NOTIMPL;
    });
    // Without an answer nothing is handed back, not even a text written
    // before a failure.
    if (hr != S_OK) {
        sinkOut::drop(fileName);
        sinkOut::drop(appendToTitle);
    }
    return hr;
}

// --- Shortcut menu ---------------------------------------------------------------------

COM_DECLSPEC_NOTHROW
STDMETHODIMP CCommands::XShortCutMenuEvents::BuildMenu(BSTR, long, IDispatch* locatedObject, SAFEARRAY** entryTexts,
                                                       SAFEARRAY** commandIds) {
    // Both arrays are out: the caller gets null ones unless entries are
    // offered, also when the answer is a failure.
    if (entryTexts) *entryTexts = nullptr;
    if (commandIds) *commandIds = nullptr;
    return solidEdgeEntry("BuildMenu", [&]() -> HRESULT {
        if (!locatedObject || !currentAddIn) return S_OK;
        // An object whose type cannot be read answers 0, which is no context type.
        if (!isContextType(TeskCadWin::getDispatchType(locatedObject))) return S_OK;
        if (!entryTexts || !commandIds) return E_POINTER;

        SAFEARRAYBOUND bound = {0, 0};
        seCom::safeArrayOwnerS texts{SafeArrayCreate(VT_BSTR, 1, &bound)};
        seCom::safeArrayOwnerS ids{SafeArrayCreate(VT_I4, 1, &bound)};
        if (!texts.array || !ids.array) return E_OUTOFMEMORY;
        seCom::dispatchPtrT document = seCom::getObject(currentAddIn->GetEdgeApp(), did::application::ActiveDocument);
        bool assembly = isAssemblyType(int(TeskCadWin::getDispatchType(document)));
        TeskCadComm::menuListC list =
            CCommands::menu().getMenuListForEnvironment(mzComStringC(assembly ? "asm,context" : "part,context"));
        const std::wstring word = assembly ? L"asm" : L"part";
        LONG n = 0;
        for (int i = 0, count = list.count(); i < count; ++i) {
            std::wstring text = list.item(i).displayText().toStdWString();
            auto found = currentAddIn->commandIds().find(text + word);
            // An entry without a command id is left out: the two lists stay
            // parallel.
            if (found == currentAddIn->commandIds().end()) continue;
            bound.cElements = ULONG(n + 1);
            SafeArrayRedim(texts.array, &bound);
            SafeArrayRedim(ids.array, &bound);
            BSTR b = SysAllocString(text.c_str());
            SafeArrayPutElement(texts.array, &n, b);
            SysFreeString(b);
            LONG id = found->second;
            SafeArrayPutElement(ids.array, &n, &id);
            ++n;
        }
        *entryTexts = texts.handOver();
        *commandIds = ids.handOver();
        return S_OK;
    });
}

// --- Add-in events ------------------------------------------------------------------------

CCommands::XAddInEvents::XAddInEvents() { ADDIN_LOG(5000, mzComStringC("Ctor XAddInEvents")); }
CCommands::XAddInEvents::~XAddInEvents() { ADDIN_LOG(5000, mzComStringC("Dtor XAddInEvents")); }

HRESULT CCommands::XAddInEvents::raw_OnCommand(long commandId) {
    return solidEdgeEntry("raw_OnCommand", [commandId]() -> HRESULT {
        mzComStringC text = mzComStringC("raw_OnCommand:") + mzComStringC::number(int(commandId), 10);
        logFrameC frame("dmaddin", "raw_OnCommand", __LINE__, text, 5000);
        if (commandBusy) return S_OK;
        // Cleared on every way out, or every later button press would be
        // dropped as arriving while this one runs.
        commandBusy = true;
        struct busyResetS {
            ~busyResetS() { commandBusy = false; }
        } busyReset;
        try {
            CCommands::menu().executeMenuItem(int(commandId));
        } catch (...) {
            ADDIN_LOG(5000, mzComStringC("exception"));
            showAddinErrorBox();
        }
        return S_OK;
    });
}
