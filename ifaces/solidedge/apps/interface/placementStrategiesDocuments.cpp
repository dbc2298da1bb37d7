// What the placement strategies ask of and do to Solid Edge documents:
// whether one may be changed or receive a placement, the modelling mode a
// placement into a part needs, and the insertion of the placed file as an
// occurrence.
#include "TeskCadComm.h"
#include "TeskCadCommDialogs.h"
#include "TeskCadCommLog.h"
#include "TeskCadWinCOM.h"  // getDispatchType
#include "placementStrategies.h"
#include "seApplicationUtils.h"
#include "seDocuments.h"
#include "solidedge/seDispIds.h"
#include "solidedge/seIds.h"

namespace PlacementStrategies {

namespace {

namespace did = solidedge::dispid;

const char* const kDocumentsSource = "placementStrategiesDocuments.cpp";

// "ReadOnly" is non-zero; a read that fails counts as non-zero.
bool readOnly(IDispatch* document) {
    long value = 1;
    return !seCom::byName::getLong(document, L"ReadOnly", value) || value != 0;
}

// The number of relations of the assembly's "Relations3d"; false when it
// cannot be read.
bool relationCount(IDispatch* assembly, long& count) {
    return seCom::byName::getLong(seCom::byName::getObject(assembly, L"Relations3d"), L"Count", count);
}

}  // namespace

bool isWriteProtected(IDispatch* document) {
    long status = 0;
    if (seCom::byName::getLong(document, L"Status", status) && (status == 3 || status == 4)) return true;
    if (!readOnly(document)) return false;
    seCom::byName::call(document, L"SeekWriteAccess", {seCom::i2(-1)});
    return readOnly(document);
}

void changeModelingMode(IDispatch* application) {
    if (!application) throw _com_error(E_POINTER);
    dispatchT active = seCom::getObject(application, did::application::ActiveDocument);
    if (!active) return;
    // A document that is no part document is left alone; another failure of
    // the query raises.
    IUnknown* part = seCom::query(active, SolidEdgePart::IID_PartDocument);
    if (!part) return;
    part->Release();
    if (seCom::toLong(seCom::get(active, did::partDocument::ModelingMode)) == 1)
        seCom::put(active, did::partDocument::ModelingMode, seCom::i4(2));
}

bool hasPlacementTargetIn(IDispatch* application) {
    if (!application) throw _com_error(E_POINTER);
    seCom::call(application, did::application::DoIdle);
    dispatchT active = seCom::getObject(application, did::application::ActiveDocument);
    int type = int(TeskCadWin::getDispatchType(active));
    if (isPartType(type)) return true;
    if (!isAssemblyType(type)) return false;
    dispatchT occurrences = seCom::byName::getObject(active, L"Occurrences");
    return occurrences && seCom::byName::count(occurrences) > 0;
}

dispatchT insertPlacedFile(IDispatch* activeDoc, const mzComStringC& fileName, IDispatch* application, OccurrenceProps props) {
    // Without the number of relations before the insertion the attached
    // ones cannot be told from the assembly's own: none is deleted then.
    long before = 0;
    const bool counted = relationCount(activeDoc, before);
    dispatchT occurrence = seCom::byName::callObject(seCom::byName::getObject(activeDoc, L"Occurrences"),
                                                     L"AddByFileName", {seCom::bstr(fileName.toBstr())});
    if (!occurrence) {
        mzComStringC text = mzComStringC("Failed to insert selected component! ") + fileName;
        if (logChannelAllows(codetrackChannel(), 5000))
            logChannelWrite(codetrackChannel(), 5000, kDocumentsSource, __func__, __LINE__, text);
        if (application)
            setStatusText(application, TeskCadComm::translateResourceText(mzComStringC("Msg_placement_025"), TeskCadComm::getUserApplicationName()) +
                                           ": " + fileName);
        return {};
    }
    if (counted) {
        // The relations Solid Edge attached on insertion go, in ascending order.
        dispatchT relations = seCom::byName::getObject(activeDoc, L"Relations3d");
        long after = seCom::byName::count(relations);
        for (long i = before + 1; i <= after; ++i) {
            dispatchT relation = seCom::byName::item(relations, i);
            if (relation) seCom::byName::call(relation, L"Delete");
        }
    } else if (logChannelAllows(codetrackChannel(), 5000)) {
        logChannelWrite(codetrackChannel(), 5000, kDocumentsSource, __func__, __LINE__,
                        mzComStringC("the relations of the assembly could not be counted: none is deleted"));
    }
    makeAdjustableOcc(occurrence, props);
    return occurrence;
}

}  // namespace PlacementStrategies
