// What the placement strategies ask of and do to Solid Edge documents:
// whether one may be changed or receive a placement, the modelling mode a
// placement into a part needs, and the insertion of the placed file as an
// occurrence.
#include "TeskCadComm.h"
#include "TeskCadCommDialogs.h"
#include "TeskCadCommLog.h"
#include "TeskCadWinCOM.h"
#include "placementStrategies.h"
#include "seApplicationUtils.h"
#include "seByName.h"
#include "seDocuments.h"
#include "solidedge/seIds.h"

namespace PlacementStrategies {

namespace {

constexpr DISPID kActiveDocument = 2;
constexpr DISPID kModelingMode = 24753;
constexpr DISPID kApplicationRefresh = 94;
const char* const kSource = "placementStrategiesDocuments.cpp";

// "ReadOnly" as a 16-bit integer; a read that fails counts as non-zero.
short readOnlyOf(IDispatch* document) {
    TeskCadWin::invokeHelperC helper;
    short value = 1;
    try {
        if (helper.getProperty(document, "ReadOnly", value) != 0) return 1;
    } catch (const _com_error&) {
        return 1;
    }
    return value;
}

}  // namespace

bool isWriteProtected(IDispatch* document) {
    TeskCadWin::invokeHelperC helper;
    long status = 0;
    if (helper.getProperty(document, "Status", status) == 0 && (status == 3 || status == 4)) return true;
    if (readOnlyOf(document) == 0) return false;
    VARIANT ignored;
    VariantInit(&ignored);
    helper.callMethod(document, "SeekWriteAccess", ignored, short(-1));
    VariantClear(&ignored);
    return readOnlyOf(document) != 0;
}

void changeModelingMode(IDispatch* application) {
    if (!application) throw _com_error(E_POINTER);
    dispatchT active = seCom::getObject(application, kActiveDocument);
    if (!active) return;
    // A document that is no part document is left alone; another failure of
    // the query raises.
    IUnknown* part = seCom::query(active, SolidEdgePart::IID_PartDocument);
    if (!part) return;
    part->Release();
    if (seCom::toLong(seCom::get(active, kModelingMode)) == 1) seCom::put(active, kModelingMode, seCom::i4(2));
}

bool hasPlacementTargetIn(IDispatch* application) {
    if (!application) throw _com_error(E_POINTER);
    seCom::call(application, kApplicationRefresh);
    dispatchT active = seCom::getObject(application, kActiveDocument);
    int type = int(TeskCadWin::getDispatchType(active));
    if (isPartType(type)) return true;
    if (!isAssemblyType(type)) return false;
    dispatchT occurrences = seByName::object(active, "Occurrences");
    return occurrences && seByName::count(occurrences) > 0;
}

dispatchT insertPlacedFile(IDispatch* activeDoc, const mzComStringC& fileName, IDispatch* application, OccurrenceProps props) {
    long before = seByName::count(seByName::object(activeDoc, "Relations3d"));
    dispatchT occurrences = seByName::object(activeDoc, "Occurrences");
    dispatchT occurrence;
    if (occurrences) {
        TeskCadWin::invokeHelperC helper;
        IDispatch* added = nullptr;
        if (helper.callMethod(occurrences.GetInterfacePtr(), "AddByFileName", added, fileName.toBstr()) == 0)
            occurrence = dispatchT(added, false);
    }
    if (!occurrence) {
        mzComStringC text = mzComStringC("Failed to insert selected component! ") + fileName;
        if (logChannelAllows(codetrackChannel(), 5000))
            logChannelWrite(codetrackChannel(), 5000, kSource, __func__, __LINE__, text);
        if (application)
            setStatusText(application, TeskCadComm::translateResourceText(mzComStringC("Msg_placement_025"), TeskCadComm::getUserApplicationName()) +
                                           ": " + fileName);
        return {};
    }
    // The relations Solid Edge attached on insertion go, in ascending order.
    dispatchT relations = seByName::object(activeDoc, "Relations3d");
    long after = seByName::count(relations);
    for (long i = before + 1; i <= after; ++i) {
        dispatchT relation = seByName::item(relations, i);
        if (relation) seByName::callMethod(relation, "Delete");
    }
    makeAdjustableOcc(occurrence, props);
    return occurrence;
}

}  // namespace PlacementStrategies
