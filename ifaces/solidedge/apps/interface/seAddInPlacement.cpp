// The add-in's place-part road: the pending placement, the start of Solid
// Edge's place-part command and the answer to its place-part event.
#include "TeskCadCommLog.h"
#include "TeskCadSystem.h"
#include "seAddIn.h"
#include "solidedge/seDispIds.h"
#include "solidedge/seIds.h"

namespace did = solidedge::dispid;

// Filled by preparePlacementI before it starts the place-part command; the later place-part event
// reads it and empties it.
OccurrenceProps pendingPlacement;

CSEAddIn* getCurrentAddIn() { return currentAddIn; }

namespace {

// A new BSTR of the text in place of the old one (freed first).
void replaceString(BSTR* target, const mzComStringC& text) {
    if (!target) return;
    // The copy is made before the old string is freed, so a failed allocation throws with *target
    // left as it was.
    BSTR copy = SysAllocString(text.toStdWString().c_str());
    if (!copy) _com_issue_error(E_OUTOFMEMORY);
    if (*target) SysFreeString(*target);
    *target = copy;
}

}  // namespace

void InsertPartInActiveAssembly(mzComStringC& fileName, seCom::dispatchPtrT application, OccurrenceProps props) {
    logFrameC frame("dmaddin", __func__, __LINE__, "InsertPartInActiveAssembly", 5000);
    ADDIN_LOG(5000, mzComStringC("correct environment found"));
    ADDIN_LOG(5000, mzComStringC("use placement code"));
    CSEAddIn::preparePlacementI(fileName, props);
    // Drops this by-value copy of the Application before returning; the placement itself goes
    // through currentApplication().
    application = nullptr;
}

void CSEAddIn::preparePlacementI(const mzComStringC& fileName, OccurrenceProps props) {
    logFrameC frame("dmaddin", __func__, __LINE__, "prepare placement", 5000);
    // Only the file and the two flags are copied into the pending placement; any other member of
    // props is ignored.
    pendingPlacement.makeAdjustable = props.makeAdjustable;
    pendingPlacement.adjustable = props.adjustable;
    pendingPlacement.fileName = fileName;
    // The placement is stored before this check, so it stays pending even when E_POINTER is
    // thrown.
    seCom::dispatchPtrT app = currentApplication();
    if (!app) _com_issue_error(E_POINTER);
    seCom::call(app, did::application::DoIdle);
    seCom::call(app, did::application::StartCommand, {seCom::i4(solidedge::commandPlacePart)});
    seCom::call(app, did::application::DoIdle);
}

HRESULT CSEAddIn::EVT_OnPlacePartUI(BSTR* fileName, BSTR* configuration, OccurrenceProps& props) {
    logFrameC frame("dmaddin", __func__, __LINE__, "EVT_OnPlacePartUI", 5000);
    HRESULT result = E_NOTIMPL;
    // With no file pending, or a pending file that no longer exists, the event answers E_NOTIMPL
    // and the pending placement is left as it is.
    if (pendingPlacement.fileName.isEmpty()) return result;
    ADDIN_LOG(5000, mzComStringC("Name Ok"));
    if (!TeskCadSystem::fileExists(pendingPlacement.fileName)) return result;
    ADDIN_LOG(5000, mzComStringC("setup placement"));
    replaceString(fileName, pendingPlacement.fileName);
    // The configuration string also receives the file name.
    replaceString(configuration, pendingPlacement.fileName);
    props = pendingPlacement;
    // Emptied only after the copy into props, so a throw from replaceString leaves the placement
    // pending.
    pendingPlacement.fileName = mzComStringC("");
    pendingPlacement.makeAdjustable = false;
    pendingPlacement.adjustable = false;
    return S_OK;
}
