/*
 * Sets up the view of a built document's first window. Both public entry points go through
 * idleAndFirstWindowView, which lets the application idle, finds window 1's view, and idles again
 * when there is one. applyViewInformation tries applyDocumentDisplay first, which rewrites the
 * camera from the meta document's display matrix. Only when that applied nothing does it show the
 * "iso" named view. Each path fits the view when asked to. fitFirstWindowView only fits, and logs
 * nothing when the window is missing.
 */
#include "seViews.h"

#include <cmath>

#include "m3dDocumentDisplay.h"
#include "seLog.h"
#include "solidedge/seDispIds.h"
#include "solidedge/seIds.h"

using seCom::dispatchPtrT;

const char* const kNamedViewLeft = "left";
const char* const kNamedViewFront = "front";
const char* const kNamedViewTop = "top";
const char* const kNamedViewIso = "iso";

namespace {

namespace did = solidedge::dispid;

// The view of the document's first window, or null (with the reason logged
// when logMissing).
dispatchPtrT firstWindowView(IDispatch* doc, bool logMissing) {
    dispatchPtrT windows = seCom::getObject(doc, did::document::DocumentWindows);
    // A missing windows collection and a count of zero both end here with a null view.
    if (!windows || seCom::toLong(seCom::get(windows, did::windows::Count)) == 0) {
        if (logMissing) SE_LOG(5000, mzComStringC("NULL: illegal state"));
        return {};
    }
    dispatchPtrT item = seCom::item(windows, 1);
    dispatchPtrT window = seCom::queryDispatch(item, SolidEdgeFramework::IID_Window);
    if (!window) {
        if (logMissing) SE_LOG(5000, mzComStringC("(active) window == NULL: illegal state"));
        return {};
    }
    dispatchPtrT view = seCom::getObject(window, did::window::View);
    if (!view && logMissing) SE_LOG(5000, mzComStringC("view == NULL: illegal state"));
    return view;
}

// The application's idle, then the first window's view; with a view the
// application idles once more. A null document raises E_POINTER.
dispatchPtrT idleAndFirstWindowView(IDispatch* doc, bool logMissing, dispatchPtrT& application) {
    seCom::needObject(doc);
    application = seCom::getObject(doc, did::document::Parent);
    seCom::call(application, did::application::DoIdle);
    dispatchPtrT view = firstWindowView(doc, logMissing);
    if (view) seCom::call(application, did::application::DoIdle);
    return view;
}

}  // namespace

bool hasDocumentDisplay(const metaObjectC& documentNode) { return m3dDocumentDisplayC::isPresentIn(documentNode); }

bool hasDisplayMatrix(const metaObjectC& displayNode) {
    return m3dDocumentDisplayC(displayNode.getTreePtr(), 0).hasMatrix();
}

// Fit and the idle run before the fallback check. A document without display data is therefore
// fitted, then gets the named view, then is fitted again.
void applyViewInformation(IDispatch* doc, const m3dDocumentC& metaDoc, bool fit) {
    dispatchPtrT application;
    dispatchPtrT view = idleAndFirstWindowView(doc, true, application);
    if (!view) return;
    int applied = applyDocumentDisplay(view, metaDoc);
    if (fit) seCom::call(view, did::view::Fit);
    seCom::call(application, did::application::DoIdle);
    if (applied) return;
    SE_LOG(5000, mzComStringC("Show named view"));
    seCom::call(view, did::view::ApplyNamedView, {seCom::bstr(mzComStringC(kNamedViewIso).toStdWString().c_str())});
    if (fit) seCom::call(view, did::view::Fit);
}

// Returns 0 without touching the view when the document has no display node or no matrix.
// GetCamera fills c and 16 doubles; entries 0–2 and 3–5 are read as two points, and dist is the
// distance between them. The new first point is the second point moved back by dist along matrix
// entries 8–10. If that row has length 1, the two points stay dist apart. c and entries 9–15 go
// back unchanged.
int applyDocumentDisplay(IDispatch* view, const m3dDocumentC& metaDoc) {
    metaObjectC document(metaDoc.getTreePtr(), 0);
    if (!hasDocumentDisplay(document)) return 0;
    m3dDocumentDisplayC display = m3dDocumentDisplayC::findIn(document);
    if (!hasDisplayMatrix(display)) return 0;
    // Any length but 16 reads as the identity.
    double m[16];
    display.getMatrix4x4(m, nullptr);

    seCom::call(view, did::view::BeginCameraDynamics);
    long c = 0;
    // Zeroed, so any entry GetCamera leaves unwritten reads as 0.
    double d[16] = {0};
    seCom::argsT readArgs = {seCom::longRef(&c)};
    for (double& value : d) readArgs.push_back(seCom::doubleRef(&value));
    seCom::call(view, did::view::GetCamera, readArgs);

    double dist = std::sqrt((d[0] - d[3]) * (d[0] - d[3]) + (d[1] - d[4]) * (d[1] - d[4]) + (d[2] - d[5]) * (d[2] - d[5]));
    double camera[16] = {d[3] - m[8] * dist, d[4] - m[9] * dist, d[5] - m[10] * dist, d[3], d[4], d[5],
                         // The up direction: the matrix's diagonal.
                         m[0], m[5], m[10], d[9], d[10], d[11], d[12], d[13], d[14], d[15]};
    seCom::argsT writeArgs = {seCom::i4(c)};
    for (double value : camera) writeArgs.push_back(seCom::r8(value));
    seCom::call(view, did::view::SetCamera, writeArgs);
    return 1;
}

void fitFirstWindowView(IDispatch* doc) {
    dispatchPtrT application;
    dispatchPtrT view = idleAndFirstWindowView(doc, false, application);
    if (!view) return;
    seCom::call(view, did::view::Fit);
    seCom::call(application, did::application::DoIdle);
}
