/*
 * Implements the two native place commands, each as a clonable command object that declares its
 * parameter names in the constructor. Each onExecute reads its parameters first and then runs the
 * placement inside underErrorHandling, which turns any exception into one creation warning and a
 * result of 0. PlaceDocument takes a meta tree from the "MetaDocument" object. It draws 2D roots
 * through place2dDocument and places part, assembly or check-in roots into the active assembly, by
 * mouse or by insertion as the Placement option says. LoadKx2AndPlace loads the meta file named by
 * "FileName" and draws it only when its root is 2D.
 */
#include "SEPlaceCommands.h"

#include <windows.h>

#include <stdexcept>

#include "TeskCadComm.h"
#include "TeskCadCommContext.h"
#include "TeskCadCommDialogs.h"
#include "TeskCadCommLog.h"
#include "TeskCadXchg.h"
#include "cadProxyFamily.h"
#include "m2dDocument.h"
#include "m3dAsm.h"
#include "m3dPart.h"
#include "seAddInShared.h"
#include "seApplicationUtils.h"
#include "seErrors.h"
#include "seGen2d.h"
#include "seOccurrences.h"
#include "solidedge/seDispIds.h"
#include "solidedge/seIds.h"

namespace did = solidedge::dispid;

namespace {

const char kPlaceCommandSource[] = "SEPlaceDocumentCommandProxy";

// The system's text for an error code, without the line end.
mzComStringC systemMessage(HRESULT hr) {
    // With FORMAT_MESSAGE_ALLOCATE_BUFFER the system allocates the text and writes its address
    // into text, hence the cast of &text and the LocalFree below; an unknown code gives n 0 and an
    // empty message.
    wchar_t* text = nullptr;
    DWORD n = FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
                             nullptr, DWORD(hr), 0, reinterpret_cast<wchar_t*>(&text), 0, nullptr);
    std::wstring message = n && text ? std::wstring(text, n) : std::wstring();
    if (text) LocalFree(text);
    // Trailing CR, LF and blanks are trimmed, so "The parameter is incorrect.\r\n" becomes "The
    // parameter is incorrect.".
    while (!message.empty() && (message.back() == L'\n' || message.back() == L'\r' || message.back() == L' '))
        message.pop_back();
    return mzComStringC::fromWide(message.c_str());
}

void reportWarning(const mzComStringC& message, int line) {
    // The caller's line goes to both the log record at 5000 and the document-level warning titled
    // "Create Document", so each names the catch site.
    addinLog(5000, kPlaceCommandSource, "onExecute", line, message);
    TeskCadXchg::displayCreationWarningI(TeskCadXchg::warnLevelDocument, mzComStringC("Create Document"), message,
                                         TeskCadComm::getUserApplicationName(), __FILE__, "onExecute", line);
}

// Runs a placement step: an error is reported as one creation warning and
// gives 0; else the step's result.
template <class F>
int underErrorHandling(F&& body) {
    // errorC shows its own text, a COM error shows the translated template with the system text as
    // %1, and anything else shows resource text "Msg_3dExport_001"; a std::runtime_error therefore
    // lands in the last branch and its own text is not shown.
    try {
        return body();
    } catch (const errorC& error) {
        reportWarning(error.text, __LINE__);
    } catch (const _com_error& error) {
        reportWarning(translateAddinString("Fehler bei der Erstellung von Geometrie: %1").arg(systemMessage(error.Error())),
                      __LINE__);
    } catch (...) {
        reportWarning(TeskCadComm::translateResourceText(mzComStringC("Msg_3dExport_001"),
                                                         TeskCadComm::getUserApplicationName()),
                      __LINE__);
    }
    return 0;
}

// The add-in's Application (E_POINTER without one) and its active document
// as an assembly (null when it is none).
seCom::dispatchPtrT activeAssembly(seCom::dispatchPtrT& app) {
    // app is an out parameter so callers keep the Application even when the active document is no
    // assembly; a missing Application raises E_POINTER, which the caller's error handling turns
    // into a warning.
    app = currentApplication();
    if (!app) _com_issue_error(E_POINTER);
    seCom::dispatchPtrT document = seCom::getObject(app, did::application::ActiveDocument);
    return seCom::queryDispatch(document, SolidEdgeAssembly::IID_AssemblyDocument);
}

bool is2dRoot(const metaObjectC& meta) {
    return meta.keyEquals(m2dFigureC::typeKey()) || meta.keyEquals(m2dDrawingC::typeKey());
}

// The node of the catalog meta object in the parameter; null when it holds
// no object answering "prxMetaBaseI".
metaTreePtrT metaNodeOf(const mzComVariantC& value) {
    mzIDispatchC object = TeskCadProxies::dispatchFromVariant(value);
    mzComPtrT<prxMetaBaseI> meta;
    if (!object || meta.queryAssign(object.get()) != 0 || !meta) return metaTreePtrT();
    return TeskCadProxies::getMetaTreePtr(meta.get());
}

}  // namespace

// Built on first use and the same object on every later call.
const mzComStringC& checkInOutKey() {
    static const mzComStringC key("CHECKINOUT");
    return key;
}

bool isDrawingNode(const metaObjectC& object) { return object.keyEquals(m2dDrawingC::typeKey()); }
bool isCheckInOutNode(const metaObjectC& object) { return object.keyEquals(checkInOutKey()); }

namespace TeskCadProxies {
namespace SE {

SEPlaceDocumentCommandProxyC::SEPlaceDocumentCommandProxyC() {
    SetName(mzComStringC("PlaceDocument"));
    // The parameter names are declared in this order: "MetaDocument", "CadDocument",
    // "CadDocumentFileName".
    for (const char* name : {"MetaDocument", "CadDocument", "CadDocumentFileName"}) AddParameterName(mzComStringC(name));
}

ProxyPtrT<cadCommandC> SEPlaceDocumentCommandProxyC::onClone() {
    return ProxyPtrT<cadCommandC>(new SEPlaceDocumentCommandProxyC());
}

int SEPlaceDocumentCommandProxyC::onExecute() {
    metaTreePtrT node = metaNodeOf(GetParameter(mzComStringC("MetaDocument")));
    mzComStringC fileName = variantToString(GetParameter(mzComStringC("CadDocumentFileName")));
    // The parameters were read before this block, so only the placement itself is under the error
    // handling.
    return underErrorHandling([&]() -> int {
        // Without a meta tree there is nothing to place: reported as an
        // error of the placement.
        if (!node) throw std::runtime_error("no meta document");
        metaObjectC meta(node, 0);
        seCom::dispatchPtrT app;
        // Called before the 2D test, so a missing Application fails a drawing placement too.
        seCom::dispatchPtrT assembly = activeAssembly(app);
        if (is2dRoot(meta)) {
            place2dDocument(meta);
            return 1;
        }
        // A non-2D root with no active assembly places nothing and still answers 1.
        if (!assembly) return 1;
        if (meta.keyEquals(checkInOutKey()) || meta.keyEquals(m3dPartC::typeKey()) ||
            meta.keyEquals(m3dAsmC::typeKey())) {
            // The default "1" selects the mouse drag; only a value whose toInt is 0, such as "0",
            // reads the occurrence properties from the tree and inserts the file directly.
            mzComStringC option =
                GetGlobalOptionWithDefault(mzComStringC("Placement"), mzComStringC("PL_UseDragDropHandler"),
                                           mzComStringC("1"));
            if (option.toInt() != 0) {
                placeFileByMouse(app, fileName);
            } else {
                OccurrenceProps props;
                readOccurrenceProps(props, meta);
                InsertPartInActiveAssembly(fileName, app, props);
            }
        }
        // Roots other than the five handled keys fall through here and answer 1 without placing
        // anything.
        return 1;
    });
}

SEPlace2dDocumentCommandProxyC::SEPlace2dDocumentCommandProxyC() {
    SetName(mzComStringC("LoadKx2AndPlace"));
    AddParameterName(mzComStringC("FileName"));
}

ProxyPtrT<cadCommandC> SEPlace2dDocumentCommandProxyC::onClone() {
    return ProxyPtrT<cadCommandC>(new SEPlace2dDocumentCommandProxyC());
}

int SEPlace2dDocumentCommandProxyC::onExecute() {
    mzComStringC fileName = variantToString(GetParameter(mzComStringC("FileName")));
    // The file is loaded outside the error handling, so a failure while loading does not become a
    // creation warning.
    metaObjectC tree(metaLoadFileS{}, fileName, 1, 1);
    return underErrorHandling([&]() -> int {
        seCom::dispatchPtrT app;
        // The result is discarded; the call serves only to raise E_POINTER when there is no
        // Application.
        activeAssembly(app);
        // A root that is not a figure or drawing is ignored, and the command still answers 1.
        if (is2dRoot(tree)) place2dDocument(tree);
        return 1;
    });
}

}  // namespace SE
}  // namespace TeskCadProxies
