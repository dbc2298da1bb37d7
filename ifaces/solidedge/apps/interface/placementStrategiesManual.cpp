// Manual placement: the placed file (or the file of the chosen model
// representation beside it) is dragged into Solid Edge with the mouse, or
// handed to Solid Edge's place-part command. Negative parts are refused.
#include "TeskCadComm.h"
#include "TeskCadCommContext.h"
#include "TeskCadCommDialogs.h"
#include "TeskCadCommLog.h"
#include "mzComPath.h"
#include "placementStrategiesClasses.h"
#include "placementStrategiesPrivate.h"
#include "seAddInShared.h"
#include "seApplicationUtils.h"
#include "seLog.h"
#include "seplacementmanager.h"
#include "solidedge/seDispIds.h"

namespace PlacementStrategies {

namespace {

const char* const kManualSource = "placementStrategiesManual.cpp";

// A representation name that names a file of the placed file's directory:
// no separator, no drive colon, not only dots ("." and ".." are the
// directory itself and its parent).
bool isPlainFileName(const mzComStringC& name) {
    if (name.contains('\\') || name.contains('/') || name.contains(':')) return false;
    for (int i = 0; i < name.length(); ++i)
        if (name.mid(i, 1) != mzComStringC(".")) return true;
    return false;
}

}  // namespace

mzComStringC ManualPlaceStrategy::representationFile(const mzComStringC& placedFile, const mzComStringC& representationName) {
    if (representationName.isEmpty() || !isPlainFileName(representationName)) return mzComStringC();
    mzComPathC placed(placedFile);
    mzComStringC name = representationName;
    if (!name.contains('.')) name = name + "." + placed.extension();
    mzComStringC candidate = placed.directory().toString() + "/" + name;
    return mzComPathC(candidate).exists() ? candidate : mzComStringC();
}

unsigned ManualPlaceStrategy::Execute(TeskCadXchg::cadPlacementC&, mzComStringC&) {
    return logTracedCallT(kManualSource, __func__, __LINE__, "Execute(placement, pOutPlaceErrors)", 5000, [&]() -> unsigned {
        mzComObjPtrT<sePlacementManager> m = sePlacementManager::Instance();
        if (!m) throw _com_error(E_POINTER);
        if (placedDocumentIsNegative()) {
            SE_LOG(5000, mzComStringC("manual placement is not applicable on negative feature"));
            mzComStringC text = TeskCadComm::translateResourceText(mzComStringC("Msg_placement_047"),
                                                                   TeskCadComm::getUserApplicationName());
            seCom::dispatchPtrT application = m->getApplication();
            seCom::put(application, solidedge::dispid::application::StatusBar, seCom::bstr(text.toBstr()));
            return 0;
        }

        mzComStringC path = m->getnewDoc();
        mzComStringC representation = m->GetCadPlacedModelRepresentationName();
        if (!representation.isEmpty()) {
            path = representationFile(path, representation);
            if (path.isEmpty()) path = m->GetCadPlacedDocumentFileName();
        }

        mzComStringC option = TeskCadComm::getGlobalOptions(mzComStringC("velarix"))
                                  .getOption(mzComStringC("Placement"), mzComStringC("PL_UseDragDropHandler"),
                                             mzComVariantC(mzComStringC("1")))
                                  .asString();
        seCom::dispatchPtrT application = m->getApplication();
        if (option.toInt() != 0) {
            m->LockUI();
            placeFileByMouse(application, path);
            m->UnlockUI();
        } else {
            m->UnlockUI();
            mzComStringC placed = m->getnewDoc();
            InsertPartInActiveAssembly(placed, application, m->getOccurrenceProps());
        }
        m->NotifyPlacementFinished(1);
        return 0;
    });
}

}  // namespace PlacementStrategies
