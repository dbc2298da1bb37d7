// The four Solid Edge placement strategies: what they show in the
// place-manager dialog, whether they apply to a placement, their
// preparation of the pick, and the common base's insertion, clean-up and
// pattern-number list.
#include "placementStrategiesClasses.h"
#include "placementStrategiesPatterns.h"
#include "placementStrategiesPrivate.h"

#include "TeskCadComm.h"
#include "TeskCadCommContext.h"
#include "TeskCadCommDialogs.h"
#include "TeskCadCommLog.h"
#include "TeskCadXchgPlacement.h"
#include "TeskCadXchgPlacementManager2.h"
#include "m3dPart.h"
#include "seApplicationUtils.h"
#include "solidedge/seIds.h"
#include "metaObject.h"
#include "seplacementmanager.h"

namespace PlacementStrategies {

namespace {

// The source name on every trace and log line of this file. Every call here passes the same level,
// 5000.
const char* const kStrategiesSource = "placementStrategies.cpp";
// The place-action icon. It is the default of every strategy's icon option and the touch row's
// preview default.
const char* const kDefaultIcon = ":/cadplacement/icons/place_action_24x24.png";

// The first and second description lines, translated.
mzComStringC twoLines(const char* first, const char* second) { return translated(first) + "\n" + translated(second); }

// An option of section "Placement" of this add-in's configuration.
mzComStringC placementOption(const char* key, const char* defaultValue) {
    // Reads key from section "Placement" of the "velarix" options. When the option is absent, the
    // default comes back, converted to a string.
    return TeskCadComm::getGlobalOptions(mzComStringC("velarix"))
        .getOption(mzComStringC("Placement"), mzComStringC(key), mzComVariantC(mzComStringC(defaultValue)))
        .asString();
}

mzComObjPtrT<sePlacementManager> manager() { return sePlacementManager::Instance(); }

// Compares the placement's type text with type by string equality. value starts
// default-constructed, and GetType's status is not consulted.
bool typeIs(TeskCadXchg::cadPlacementC& placement, const char* type) {
    mzComStringC value;
    placement.GetType(value);
    return value == mzComStringC(type);
}

// Runs body inside a traced call record and reports 0 as the operation's status. framed below does
// the same inside a frame record.
template <class F>
unsigned traced(int line, const char* text, F&& body) {
    return logTracedCallT(kStrategiesSource, "", line, text, 5000, [&]() -> unsigned {
        body();
        return 0;
    });
}
template <class F>
unsigned framed(int line, const char* text, F&& body) {
    return logTracedFrameT(kStrategiesSource, "", line, text, 5000, [&]() -> unsigned {
        body();
        return 0;
    });
}

// The operation traced as its strategy's texts say.
template <class F>
unsigned tracedAs(const strategyTextsS& texts, int line, const char* text, F&& body) {
    // Chooses frame or call tracing from the row's framed flag. Only the touch row sets it, so
    // only that strategy traces its icon, preview, name and description as frames.
    return texts.framed ? framed(line, text, body) : traced(line, text, body);
}

// The four strategies' texts, in the order the placement manager registers
// them: manual, constrain by cylinder, point on surface, touch surface.
const strategyTextsS kStrategyTexts[] = {
    {"Msg_placement_001", "Msg_placement_052", "Msg_placement_049", "Msg_placement_047", "PL_StrategyCadIcon",
     "PL_StrategyCadPreview", "", false},
    {"Msg_placement_006", "Msg_placement_007", "Msg_placement_009", nullptr, "PL_StrategyHoleIcon",
     "PL_StrategyCadPreview", "", false},
    {"Msg_placement_013", "Msg_placement_002", "Msg_placement_003", nullptr, "PL_StrategySurfacePointIcon",
     "PL_StrategySurfacePointPreview", "", false},
    {"Msg_placement_030", "Msg_placement_031", "Msg_placement_032", nullptr, "PL_StrategyTouchIcon",
     "PL_StrategyTouchPreview", kDefaultIcon, true},
};

}  // namespace

mzComStringC translated(const char* key) {
    // The key is looked up among the resource texts of the user application's name.
    return TeskCadComm::translateResourceText(mzComStringC(key), TeskCadComm::getUserApplicationName());
}

// Loads the placement manager's new document into a meta tree and asks the part at index 0 whether
// it is negative. Without a manager the tree is built from a default-constructed file name.
bool placedDocumentIsNegative() {
    mzComObjPtrT<sePlacementManager> m = manager();
    mzComStringC file = m ? m->getnewDoc() : mzComStringC();
    metaObjectC tree(metaLoadFileS{}, file, 1, 1);
    m3dPartC part(tree, 0);
    return part.isNegative();
}

// --- placement targets and insertion ---------------------------------------------------

bool hasPlacementTarget() {
    mzComObjPtrT<sePlacementManager> m = manager();
    // Without a manager this throws E_POINTER, whereas the text getters simply skip the manager's
    // work.
    if (!m) throw _com_error(E_POINTER);
    dispatchT application = m->getApplication();
    return hasPlacementTargetIn(application);
}

// Inserts the manager's new document with the manager's occurrence options, inside a frame trace.
dispatchT insertComponent(IDispatch* activeDoc) {
    return logTracedFrameT(kStrategiesSource, __func__, __LINE__, "insertComponent(activeDoc)", 5000, [&]() -> dispatchT {
        mzComObjPtrT<sePlacementManager> m = manager();
        if (!m) throw _com_error(E_POINTER);
        dispatchT application = m->getApplication();
        dispatchT occurrence = insertPlacedFile(activeDoc, m->getnewDoc(), application, m->getOccurrenceProps());
        // When no occurrence came, the manager is told the placement finished with 0 before null
        // is returned.
        if (!occurrence) m->NotifyPlacementFinished(0);
        return occurrence;
    });
}

// --- the common base ---------------------------------------------------------------------

unsigned SEBaseStrategy::GetIconName(mzComStringC& out) {
    // The icon comes from the row's option key, defaulting to the place-action icon. The preview
    // uses its own key and its row's default.
    return tracedAs(texts_, __LINE__, "GetIconName(pOutResult)",
                    [&] { out = placementOption(texts_.iconKey, kDefaultIcon); });
}
unsigned SEBaseStrategy::GetIconPreviewName(mzComStringC& out) {
    return tracedAs(texts_, __LINE__, "GetIconPreviewName(pOutResult)",
                    [&] { out = placementOption(texts_.previewKey, texts_.previewDefault); });
}
unsigned SEBaseStrategy::GetName(mzComStringC& out) {
    return tracedAs(texts_, __LINE__, "GetName(pOutResult)", [&] { out = translated(texts_.nameKey); });
}
unsigned SEBaseStrategy::GetDescription(mzComStringC& out) {
    return tracedAs(texts_, __LINE__, "GetDescription(pOutResult)", [&] {
        // When the row has a negative key and the placed document is negative, that text is shown
        // alone. Otherwise the description and interaction lines are joined by a newline. Because
        // && short-circuits, only the manual row (Msg_placement_047) ever loads the placed
        // document here.
        out = texts_.negativeDescriptionKey && placedDocumentIsNegative()
                  ? translated(texts_.negativeDescriptionKey)
                  : twoLines(texts_.descriptionKey, texts_.interactionKey);
    });
}

unsigned SEBaseStrategy::EndExecute() {
    return logTracedCallT(kStrategiesSource, __func__, __LINE__, "EndExecute()", 5000, [&]() -> unsigned {
        // The selection is cleared only when a manager exists. The result is 0 either way.
        if (mzComObjPtrT<sePlacementManager> m = manager()) m->CallClearSelection();
        return 0;
    });
}

void SEBaseStrategy::cleanSelAndDelPart(IDispatch* insertedPart, int filter) {
    // The steps run in this order: delete the inserted part by name, forget the pattern numbers,
    // clear the selection, unlock the UI, report finished with 1, set the filter, then idle the
    // application. A missing manager throws E_POINTER before the part is touched.
    logTracedFrameT(kStrategiesSource, __func__, __LINE__, "cleanSelAndDelPart( insertedPart, filter )", 5000, [&]() {
        mzComObjPtrT<sePlacementManager> m = manager();
        if (!m) throw _com_error(E_POINTER);
        seCom::byName::call(insertedPart, L"Delete");
        clearNums();
        m->CallClearSelection();
        m->UnlockUI();
        m->NotifyPlacementFinished(1);
        m->setSelectionFilter(filter);
        dispatchT application = m->getApplication();
        // DoIdle runs only when the manager returns an application.
        if (application) seCom::call(application, did::application::DoIdle);
    });
}

unsigned SEBaseStrategy::clearNums() {
    return logTracedFrameT(kStrategiesSource, __func__, __LINE__, "clearNums()", 5000, [&]() -> unsigned {
        patternNums_.clear();
        return 0;
    });
}

// Scans linearly and returns 1 for the first record that matches all of patternNum, featureNum and
// edgeNum; secondNum, faceNum and selectionNum are ignored. Example: with the record {2, 5, 7},
// the call (2, 5, 7) gives 1 and (2, 5, 8) gives 0. An empty list gives 0.
unsigned isDuplicateEdge(const std::vector<patternNumS>& patternNums, int patternNum, int featureNum, int edgeNum) {
    return logTracedFrameT(kStrategiesSource, "isDuplicateEdge", __LINE__, "isDuplicateEdge( patternNum, featureNum, edgeNum )", 5000, [&]() -> unsigned {
        for (const auto& r : patternNums)
            if (r.patternNum == patternNum && r.featureNum == featureNum && r.edgeNum == edgeNum) return 1;
        return 0;
    });
}

// This is the face counterpart of isDuplicateEdge. It compares faceNum instead of edgeNum, so a
// record matches either test only by its own field.
unsigned isDuplicateFace(const std::vector<patternNumS>& patternNums, int patternNum, int featureNum, int faceNum) {
    return logTracedFrameT(kStrategiesSource, "isDuplicateFace", __LINE__, "isDuplicateFace( patternNum, featureNum, faceNum )", 5000, [&]() -> unsigned {
        for (const auto& r : patternNums)
            if (r.patternNum == patternNum && r.featureNum == featureNum && r.faceNum == faceNum) return 1;
        return 0;
    });
}

// Both members test this strategy's own list, which clearNums empties.
unsigned SEBaseStrategy::isDuplicateEdge(int patternNum, int featureNum, int edgeNum) {
    return PlacementStrategies::isDuplicateEdge(patternNums_, patternNum, featureNum, edgeNum);
}

unsigned SEBaseStrategy::isDuplicateFace(int patternNum, int featureNum, int faceNum) {
    return PlacementStrategies::isDuplicateFace(patternNums_, patternNum, featureNum, faceNum);
}

// --- what the cylinder and point strategies share -------------------------------------

bool readPickPlacementParams(cadPlacementC& placement, const char* missingAxisText, pickPlacementParamsS& out) {
    // Logs text on the codetrack channel under "Execute" when the level allows, then yields false.
    // Each failed step therefore returns false directly.
    auto missing = [](int line, const char* text) {
        if (logChannelAllows(codetrackChannel(), 5000))
            logChannelWrite(codetrackChannel(), 5000, kStrategiesSource, "Execute", line, mzComStringC(text));
        return false;
    };
    // The parameter must both be read and carry a dispatch. out.pointName keeps it for the caller.
    if (placement.GetParameter(mzComStringC("PointName"), out.pointName) != 0 || !out.pointName.dispatch())
        return missing(__LINE__, "PointName access failed");
    mzComVariantC pointValue;
    // A value the catalog could not give arrives empty.
    if (out.pointName.GetValue(pointValue) != 0 || pointValue.isEmpty()) return missing(__LINE__, "CP Name value access failed");
    cadPlacementParameterC negative;
    if (placement.GetParameter(mzComStringC("DirectionNegative"), negative) != 0 || !negative.dispatch())
        return missing(__LINE__, "DirectionNegative access failed");
    mzComVariantC negativeValue;
    // A missing DirectionNegative parameter fails the read. An unreadable or non-integer value
    // only falls back to 0.
    if (negative.GetValue(negativeValue) != 0 || negativeValue.resolveValue().getInt(&out.directionNegative) != 0)
        out.directionNegative = 0;
    cadPlacementParameterC axis;
    if (placement.GetParameter(mzComStringC("DirectionName"), axis) != 0 || !axis.dispatch())
        return missing(__LINE__, missingAxisText);
    mzComVariantC axisValue;
    axis.GetValue(axisValue);
    // The axis value is resolved and converted to a string whatever GetValue reported.
    out.axisName = axisValue.resolveValue().asString();
    // true only when all three parameters were found. On a false return, the fields written before
    // the failing step stay written.
    return true;
}

// Returns false and does nothing while the manager holds picks. Otherwise it logs, reports
// finished with 0, shows Msg_placement_012 on the status line and unlocks the UI, returning true
// so the caller stops.
bool reportNothingPicked(sePlacementManager& m, IDispatch* application) {
    if (!m.getSelectedObjects().empty()) return false;
    if (logChannelAllows(codetrackChannel(), 5000))
        logChannelWrite(codetrackChannel(), 5000, kStrategiesSource, "Execute", __LINE__, mzComStringC("Error nothing was selected"));
    m.NotifyPlacementFinished(0);
    setStatusText(application, translated("Msg_placement_012"));
    m.UnlockUI();
    return true;
}

// --- manual placement --------------------------------------------------------------------------

ManualPlaceStrategy::ManualPlaceStrategy() : SEBaseStrategy(kStrategyTexts[0]) {}
unsigned ManualPlaceStrategy::GetDoExecuteImmediate(int& out) {
    // Manual placement executes immediately. It is the only operation here that writes no trace.
    out = 1;
    return 0;
}
unsigned ManualPlaceStrategy::GetCanExecuteRepeated(int& out) {
    // Manual placement does not repeat.
    return traced(__LINE__, "GetCanExecuteRepeated(pOutResult)", [&] { out = 0; });
}
unsigned ManualPlaceStrategy::Supports(TeskCadXchg::cadPlacementC& placement, bool& out) {
    // Applies only to type "Manual" with a non-negative placed document. Negativity is tested
    // first, so the document is loaded for every placement type.
    return traced(__LINE__, "Supports(placement, pOutResult)",
                  [&] { out = !placedDocumentIsNegative() && typeIs(placement, "Manual"); });
}
unsigned ManualPlaceStrategy::PrepareExecute(bool& out) {
    return traced(__LINE__, "PrepareExecute(pOutResult)", [&] {
        // PrePlace runs only with a manager, but the preparation reports success either way.
        if (mzComObjPtrT<sePlacementManager> m = manager()) m->PrePlace();
        out = true;
    });
}

// --- constrain by cylinder -----------------------------------------------------------------------

ConstrainByCylinderStrategy::ConstrainByCylinderStrategy() : SEBaseStrategy(kStrategyTexts[1]) {}
unsigned ConstrainByCylinderStrategy::GetCanExecuteRepeated(int& out) {
    // The cylinder strategy can execute repeatedly.
    return framed(__LINE__, "GetCanExecuteRepeated(pOutResult)", [&] { out = 1; });
}
unsigned ConstrainByCylinderStrategy::Supports(TeskCadXchg::cadPlacementC& placement, bool& out) {
    // This is the same test as the point-on-surface strategy, so both apply to "TVN_CP_PLACE_PA"
    // placements. hasPlacementTarget, which can throw, is reached only when the type matches.
    return framed(__LINE__, "Supports(placement, pOutResult)",
                  [&] { out = typeIs(placement, "TVN_CP_PLACE_PA") && hasPlacementTarget(); });
}
unsigned ConstrainByCylinderStrategy::PrepareExecute(bool& out) {
    return traced(__LINE__, "PrepareExecute(pOutResult)", [&] {
        mzComObjPtrT<sePlacementManager> m = manager();
        if (m) {
            m->PrePlace();
            // The locate filter is set after PrePlace. Without a manager neither step runs, yet
            // out is still true.
            m->setSelectionFilter(16);
        }
        out = true;
    });
}

// --- point on surface -----------------------------------------------------------------------------

PointOnSurfaceStrategy::PointOnSurfaceStrategy() : SEBaseStrategy(kStrategyTexts[2]) {}
unsigned PointOnSurfaceStrategy::GetDoExecuteImmediate(int& out) {
    // Unlike manual placement, the point strategy does not execute immediately.
    return traced(__LINE__, "GetDoExecuteImmediate(pOutResult)", [&] { out = 0; });
}
unsigned PointOnSurfaceStrategy::GetCanExecuteRepeated(int& out) {
    return traced(__LINE__, "GetCanExecuteRepeated(pOutResult)", [&] { out = 1; });
}
unsigned PointOnSurfaceStrategy::Supports(TeskCadXchg::cadPlacementC& placement, bool& out) {
    return traced(__LINE__, "Supports(placement, pOutResult)",
                  [&] { out = typeIs(placement, "TVN_CP_PLACE_PA") && hasPlacementTarget(); });
}
unsigned PointOnSurfaceStrategy::PrepareExecute(bool& out) {
    return traced(__LINE__, "PrepareExecute(pOutResult)", [&] {
        mzComObjPtrT<sePlacementManager> m = manager();
        if (m) {
            m->PrePlace();
            dispatchT application = m->getApplication();
            // The active part is switched from synchronous to ordered modelling before the filter
            // is set. A null application makes this throw E_POINTER.
            changeModelingMode(application);
            m->setSelectionFilter(20);
        }
        out = true;
    });
}

// --- touch surface -----------------------------------------------------------------------------------

TouchSurfaceStrategy::TouchSurfaceStrategy() : SEBaseStrategy(kStrategyTexts[3]) {
    // Hands the same keys its row already names to the base class's setters.
    SetIconNameKey(mzComStringC("PL_StrategyTouchIcon"));
    SetIconPreviewNameKey(mzComStringC("PL_StrategyTouchPreview"));
}
unsigned TouchSurfaceStrategy::GetCanExecuteRepeated(int& out) {
    return framed(__LINE__, "GetCanExecuteRepeated(pOutResult)", [&] { out = 1; });
}
unsigned TouchSurfaceStrategy::Supports(TeskCadXchg::cadPlacementC& placement, bool& out) {
    return framed(__LINE__, "Supports(placement, pOutResult)",
                  [&] { out = typeIs(placement, "TVN_CP_PLACE_TS") && hasPlacementTarget(); });
}
unsigned TouchSurfaceStrategy::PrepareExecute(bool& out) {
    return framed(__LINE__, "PrepareExecute(pOutResult)", [&] {
        mzComObjPtrT<sePlacementManager> m = manager();
        if (m) {
            m->PrePlace();
            // Both filters, 22 and 21, are set in one call after PrePlace.
            m->setSelectionFilters({22, 21});
        }
        out = true;
    });
}

void TouchSurfaceStrategy::cleanSelAndDelPart(IDispatch* insertedPart, int filter) {
    // The base clean-up sets filter first. Filters 22 and 20 are then added to it when a manager
    // exists.
    SEBaseStrategy::cleanSelAndDelPart(insertedPart, filter);
    if (mzComObjPtrT<sePlacementManager> m = manager()) {
        m->addSelectionFilter(22);
        m->addSelectionFilter(20);
    }
}

}  // namespace PlacementStrategies
