/*
 * Keeps two parallel lists, objects and their pick points, at matching indices, and mirrors the
 * objects into a single highlight set of the active document. A pick adds a new object with its
 * point or removes one already present, compared by COM identity through FindInSelection; button 2
 * empties both lists. Every change that goes through addOrToggle or ClearSelection ends in
 * DisplaySelection, which deletes all highlight sets and rebuilds one from the list. The base
 * AddSelection additionally notifies the placement manager singleton.
 */
#include "mySelector.h"

#include "TeskCadCommLog.h"
#include "seAddInShared.h"
#include "seDocuments.h"
#include "seplacementmanager.h"
#include "solidedge/seDispIds.h"
#include "solidedge/seIds.h"

namespace {

constexpr long kHighlightColour = 0xFF0000;
namespace did = solidedge::dispid;

// The IUnknown of an object (COM identity), released by the holder.
IUnknown* identityOf(IDispatch* object) {
    // The result carries a reference added by QueryInterface, which the caller must release; a
    // null object or a failed query counts as no identity.
    if (!object) return nullptr;
    IUnknown* unknown = nullptr;
    if (FAILED(object->QueryInterface(IID_IUnknown, reinterpret_cast<void**>(&unknown)))) return nullptr;
    return unknown;
}

}  // namespace

mySelectorC::~mySelectorC() {
    m_points.clear();
    m_objects.clear();
    m_application = nullptr;
}

long mySelectorC::AddSelection(IDispatch* object, int button, double x, double y, double z, IDispatch*) {
    logFrameC frame("dmaddin", __func__, __LINE__, "AddSelection", 5000);
    addOrToggle(object, button, x, y, z);
    // Button 2 returns before the notification, so emptying the list does not finish a placement
    // step.
    if (button == 2) return 0;
    mzComObjPtrT<sePlacementManager> manager = sePlacementManager::Instance();
    if (manager) manager->NotifyPlacementFinished(1);
    return 0;
}

void mySelectorC::addOrToggle(IDispatch* object, int button, double x, double y, double z) {
    // Example: picking face F with button 1 adds it; picking F again removes it and its point; any
    // pick with button 2 empties both lists.
    if (button == 2) {
        ClearSelection();
        return;
    }
    int index = FindInSelection(object);
    if (index < 0) {
        // The last point changes only when an object is added, not when a pick removes one.
        m_lastPoint = vectorC3d<double>{x, y, z};
        m_objects.emplace_back(object);
        m_points.append(m_lastPoint);
    } else {
        DelInSelection(index);
    }
    DisplaySelection();
}

int mySelectorC::FindInSelection(IDispatch* object) {
    logFrameC frame("dmaddin", __func__, __LINE__, "FindInSelection", 5000);
    IUnknown* wanted = identityOf(object);
    int found = -1;
    // The loop stops at the first match; a null or unqueryable object never matches and gives -1.
    for (size_t i = 0; wanted && i < m_objects.size() && found < 0; ++i) {
        IUnknown* held = identityOf(m_objects[i]);
        if (held == wanted) found = int(i);
        // Each held identity is released right after the comparison; only pointer equality of the
        // two identities is used.
        if (held) held->Release();
    }
    if (wanted) wanted->Release();
    return found;
}

void mySelectorC::DelInSelection(int index) {
    logFrameC frame("dmaddin", __func__, __LINE__, "DelInSelection", 5000);
    // An out-of-range index is ignored. Objects and points are erased at the same index to keep
    // the lists aligned, and no redraw happens here.
    if (index < 0 || size_t(index) >= m_objects.size()) return;
    m_objects.erase(m_objects.begin() + index);
    m_points.removeAt(size_t(index));
}

void mySelectorC::ClearSelection() {
    logFrameC frame("dmaddin", __func__, __LINE__, "ClearSelection", 5000);
    if (m_objects.empty()) return;
    m_objects.clear();
    m_points.setCount(0);
    DisplaySelection();
}

void mySelectorC::clearSelectionQuietly(const char* where) noexcept {
    try {
        ClearSelection();
    } catch (const _com_error& e) {
        addinLog(40000, "dmaddin", where, __LINE__,
                 mzComStringC("ClearSelection failed: ") + mzComStringC::number(int(e.Error()), 16));
    } catch (...) {
        addinLog(40000, "dmaddin", where, __LINE__, mzComStringC("ClearSelection failed"));
    }
    // The lists are cleared again so they end empty even when ClearSelection threw.
    m_objects.clear();
    m_points.setCount(0);
}

void mySelectorC::DisplaySelection() {
    logFrameC frame("dmaddin", __func__, __LINE__, "DisplaySelection", 5000);
    seCom::needObject(m_application.GetInterfacePtr());
    // The document type picks the interface: an assembly type asks for the assembly document, any
    // other for the part document. A mismatch yields no interface and raises E_POINTER.
    int type = int(seCom::toLong(seCom::get(m_application, did::application::ActiveDocumentType)));
    seCom::dispatchPtrT active = seCom::getObject(m_application, did::application::ActiveDocument);
    seCom::dispatchPtrT document = seCom::queryDispatch(
        active, isAssemblyType(type) ? SolidEdgeAssembly::IID_AssemblyDocument : SolidEdgePart::IID_PartDocument);
    if (!document) _com_issue_error(E_POINTER);
    seCom::dispatchPtrT sets = seCom::getObject(document, did::document::HighlightSets);
    long count = seCom::toLong(seCom::get(sets, did::highlightSets::Count));
    // Sets are deleted from the last index down to 1, so a deletion does not shift the indices
    // still to be visited. Every set is removed, not only the one this selector made.
    for (long k = count; k >= 1; --k) {
        seCom::dispatchPtrT set = seCom::item(sets, k);
        seCom::call(set, did::highlightSet::Delete);
    }
    if (m_objects.empty()) return;
    // One new set holds every pick in list order; its colour is set before Draw.
    seCom::dispatchPtrT set = seCom::callObject(sets, did::highlightSets::Add);
    for (auto& object : m_objects) seCom::call(set, did::highlightSet::AddItem, {seCom::disp(object)});
    seCom::put(set, did::highlightSet::Color, seCom::i4(kHighlightColour));
    seCom::call(set, did::highlightSet::Draw);
}
