/*
 * Implements the measure scripting object on top of the selector. measureDistanceChainStart stores
 * the bounds and kind, requires an assembly as the active document, starts the shared locate
 * command with the kind's filter entries and shows a prompt. The locate command then fills
 * m_objects through AddSelection. measureEnd measures neighbouring picks with the assembly's
 * MinimumDistance, falls back to MeasureDistance when that throws, and stops picking. orderChain
 * can reorder the picks beforehand into a greedy nearest-neighbour chain, and the destructor
 * detaches the shared runningLocateCommand from this object.
 */
#include "myMeasureProxy.h"

#include <vector>

#include "TeskCadComm.h"
#include "TeskCadCommDialogs.h"
#include "TeskCadCommLog.h"
#include "TeskCadWinCOM.h"
#include "seAddInShared.h"
#include "seApplicationUtils.h"
#include "seDocuments.h"
#include "seLocateCommand.h"
#include "solidedge/seDispIds.h"
#include "solidedge/seIds.h"

namespace {

namespace did = solidedge::dispid;

// The catalog's text of a message key.
mzComStringC text(const char* key) {
    // Translates the key through the resource catalog of the user application name, so every
    // status text and prompt below depends on that catalog.
    return TeskCadComm::translateResourceText(mzComStringC(key), TeskCadComm::getUserApplicationName());
}

mzComStringC unsupportedDocument() {
    // Used both when there is no active document and when measureEnd finds no assembly; the period
    // is appended after translation, outside the translated text.
    return translateAddinString(L"Aktiver Dokumenttyp wird nicht unterst\u00fctzt") + ".";
}

// The locate filter entries of a kind of pickable objects.
std::vector<int> filterOfKind(int kind) {
    // Kinds 0, 1, 2 and 4 have fixed lists, and kind 0 is the union of the other three (13, 16, 14
    // and 20). Kind 3 or any other value gives an empty list, so the locate command runs with its
    // filter cleared and no entry added.
    switch (kind) {
    case 0: return {20, 14, 13, 16};
    case 1: return {13};
    case 2: return {16, 14};
    case 4: return {20};
    default: return {};
    }
}

// The prompt's words for a kind of pickable objects.
mzComStringC kindText(int kind) {
    // Mirrors filterOfKind: kind 0 joins the three texts with commas, and kinds 1, 2 and 4 use one
    // text each. An unknown kind gives an empty string, which the prompt then inserts as is.
    switch (kind) {
    case 0: return text("Msg_PartConn_001") + "," + text("Msg_PartConn_002") + "," + text("Msg_PartConn_003");
    case 1: return text("Msg_PartConn_003");
    case 2: return text("Msg_PartConn_001");
    case 4: return text("Msg_PartConn_002");
    default: return mzComStringC("");
    }
}

// A one-dimensional array of three doubles for a point Solid Edge writes.
struct pointArrayS : seCom::safeArrayOwnerS {
    // The vector has lower bound 0 and three VT_R8 elements; a failed allocation is reported as
    // E_OUTOFMEMORY through seCom::check.
    pointArrayS() : safeArrayOwnerS(SafeArrayCreateVector(VT_R8, 0, 3)) {
        if (!array) seCom::check(E_OUTOFMEMORY);
    }
};

// The assembly's minimum distance between two objects.
double minimumDistance(const seCom::dispatchPtrT& assembly, const seCom::dispatchPtrT& a,
                       const seCom::dispatchPtrT& b) {
    // The call writes the distance and both points by reference; the points are needed as
    // out-arguments but are discarded here.
    double distance = 0;
    pointArrayS pointA, pointB;
    seCom::call(assembly, did::assemblyDocument::MinimumDistance,
                {seCom::disp(a), seCom::disp(b), seCom::doubleRef(&distance), seCom::arrayRef(&pointA.array),
                 seCom::arrayRef(&pointB.array)});
    return distance;
}

// The same through the assembly's general measurement, for when the
// minimum distance fails.
double measuredDistance(const seCom::dispatchPtrT& assembly, const seCom::dispatchPtrT& a,
                        const seCom::dispatchPtrT& b) {
    // MeasureDistance takes an extra integer argument (1 here) and also writes x, y and z by
    // reference; only the distance is returned.
    double distance = 0, x = 0, y = 0, z = 0;
    pointArrayS pointA, pointB;
    seCom::call(assembly, did::assemblyDocument::MeasureDistance,
                {seCom::disp(a), seCom::disp(b), seCom::i4(1), seCom::doubleRef(&distance), seCom::doubleRef(&x),
                 seCom::doubleRef(&y), seCom::doubleRef(&z), seCom::arrayRef(&pointA.array),
                 seCom::arrayRef(&pointB.array)});
    return distance;
}

}  // namespace

// Bounds and kind keep their defaults 1, 0 and -1. measureEnd would then need 2 <= n <= 1 picks,
// which no count meets.
myMeasureProxyC::myMeasureProxyC(seCom::dispatchPtrT application) : mySelectorC(std::move(application)) {
    logFrameC frame(__FILE__, __func__, __LINE__, "ctor", 5000);
}

myMeasureProxyC::~myMeasureProxyC() {
    logFrameC frame(__FILE__, __func__, __LINE__, "dtor", 5000);
    // The picks are emptied first, so the ClearSelection inside SwitchOnLocateCommand(false) finds
    // an empty list and does not call Solid Edge again.
    clearSelectionQuietly("myMeasureProxyC");
    // Any running locate command is stopped here, whichever selector it fills.
    if (!runningLocateCommand) return;
    try {
        runningLocateCommand->ClearLocateFilter();
        SwitchOnLocateCommand(false, 0);
    } catch (const _com_error& e) {
        ADDIN_LOG(40000, mzComStringC("stopping the locate command failed: 0x") +
                             mzComStringC::number(int(e.Error()), 16));
    } catch (...) {
        ADDIN_LOG(40000, mzComStringC("stopping the locate command failed"));
    }
    // If the command still exists and points at this object, its selector is cleared so it cannot
    // fill a destroyed object.
    if (runningLocateCommand && runningLocateCommand->selector == this) runningLocateCommand->selector = nullptr;
}

void myMeasureProxyC::SwitchOnLocateCommand(bool on, int kind) {
    logFrameC frame(__FILE__, __func__, __LINE__, "startLocateCommand", 5000);
    // Both switching on and switching off begin by emptying the picks, so a new round never
    // inherits old objects.
    ClearSelection();
    if (!on) {
        stopLocateCommand(m_application);
        return;
    }
    // A command that is already running keeps its filter and selector, and the kind passed now is
    // ignored.
    if (runningLocateCommand) return;
    startLocateCommand(m_application, this);
    // startLocateCommand may leave runningLocateCommand empty, in which case no filter is set.
    if (!runningLocateCommand) return;
    runningLocateCommand->ClearLocateFilter();
    // Example: kind 2 clears the filter and then adds the entries 16 and 14, in that order.
    for (int entry : filterOfKind(kind)) runningLocateCommand->AddLocateFilter(entry);
}

unsigned myMeasureProxyC::measureDistanceChainStart(const mzComStringC&, int minimum, int maximum, int kind) {
    logFrameC frame(__FILE__, __func__, __LINE__, "measureDistanceChain", 5000);
    // The bounds are stored before any check, so measureEnd uses them even when this start fails.
    minimum_ = minimum;
    maximum_ = maximum;
    kind_ = kind;
    // Every failure returns 1 without starting the locate command; only the two document failures
    // show a status text.
    if (!m_application) return 1;
    seCom::dispatchPtrT document = seCom::getObject(m_application, did::application::ActiveDocument);
    if (!document) {
        setStatusText(m_application, unsupportedDocument());
        return 1;
    }
    // The assembly test uses the document's dispatch type, not the Application's
    // ActiveDocumentType that DisplaySelection reads.
    if (!isAssemblyType(int(TeskCadWin::getDispatchType(document)))) {
        setStatusText(m_application, text("Msg_PartConn_012") + ".");
        return 1;
    }
    SwitchOnLocateCommand(true, kind);
    const mzComStringC kinds = kindText(kind);
    mzComStringC prompt;
    // Prompt choice, traced: minimum 1 and maximum 1 uses Msg_PartConn_004 with the kinds. Minimum
    // 2 and maximum 2 uses Msg_PartConn_005 with 3, the kinds and 2. Minimum 1 and maximum 3 uses
    // Msg_PartConn_006 with 2, 4, the kinds, 1 and 3.
    if (minimum == 1 && maximum == 1)
        prompt = text("Msg_PartConn_004").arg(kinds);
    else if (minimum == maximum)
        prompt = text("Msg_PartConn_005").arg(minimum + 1).arg(kinds).arg(minimum);
    else
        prompt = text("Msg_PartConn_006").arg(minimum + 1).arg(maximum + 1).arg(kinds).arg(minimum).arg(maximum);
    setStatusText(m_application, prompt);
    return 0;
}

unsigned myMeasureProxyC::measureEnd(mzComVariantC& result) {
    logFrameC frame(__FILE__, __func__, __LINE__, "measureDistanceChain", 5000);
    mzComVariantArrayC distances;
    if (!m_application) return 1;
    seCom::dispatchPtrT document = seCom::getObject(m_application, did::application::ActiveDocument);
    // A part document or no document yields no assembly interface and ends with the
    // unsupported-document text.
    seCom::dispatchPtrT assembly = seCom::queryDispatch(document, SolidEdgeAssembly::IID_AssemblyDocument);
    if (!assembly) {
        setStatusText(m_application, unsupportedDocument());
        return 1;
    }
    if (!isAssemblyType(int(TeskCadWin::getDispatchType(assembly)))) {
        setStatusText(m_application, text("Msg_PartConn_012"));
        return 1;
    }
    // The picks are emptied when picking stops: measure a copy.
    const objectListT picks = m_objects;
    const long n = long(picks.size());
    // n picks give n-1 distances, so the distance bounds become minimum_+1 to maximum_+1 picks;
    // with minimum 1 and maximum 3, two to four picks are accepted.
    const bool within = minimum_ + 1 <= n && n <= maximum_ + 1;
    if (within) {
        // Only neighbours in pick order are measured: picks A, B and C give A-B, then B-C, never
        // A-C.
        for (long i = 0; i + 1 < n; ++i) {
            double distance = 0;
            try {
                distance = minimumDistance(assembly, picks[i], picks[i + 1]);
            } catch (...) {
                ADDIN_LOG(5000, mzComStringC("Access violation in activeDocument->MinimumDistance now trying "
                                             "activeDocument->MeasureDistance with identical parameters "));
                distance = measuredDistance(assembly, picks[i], picks[i + 1]);
            }
            // Each distance is scaled by 1000 before storing: 0.025 becomes 25.
            distances.append(mzComVariantC(distance * 1000));
        }
    }
    // Picking is switched off before a wrong count is reported, so picking again needs a new
    // start.
    SwitchOnLocateCommand(false, 0);
    if (!within) {
        setStatusText(m_application, text("Msg_PartConn_007"));
        return 1;
    }
    result = distances;
    return 0;
}

// With no picks nothing is measured. Otherwise an active assembly is required, and its absence
// raises E_POINTER through seCom::check before the picks change.
void myMeasureProxyC::orderChain() {
    if (m_objects.empty()) return;
    seCom::dispatchPtrT document = m_application ? seCom::getObject(m_application, did::application::ActiveDocument)
                                                 : seCom::dispatchPtrT();
    seCom::dispatchPtrT assembly = seCom::queryDispatch(document, SolidEdgeAssembly::IID_AssemblyDocument);
    if (!assembly) seCom::check(E_POINTER);
    // The reorder works on a copy and assigns m_objects only once at the end, so an exception from
    // a distance call leaves the picks as they were.
    objectListT old = m_objects;
    size_t start = 0;
    double widest = -1;
    // Each pair is measured once, n(n-1)/2 calls in all. The widest pair's first index becomes the
    // start; on ties the earlier pair wins, because only a strictly larger distance replaces it. A
    // single pick starts at 0.
    for (size_t i = 0; i < old.size(); ++i)
        for (size_t j = i + 1; j < old.size(); ++j) {
            double d = minimumDistance(assembly, old[i], old[j]);
            if (d > widest) widest = d, start = i;
        }
    objectListT chain{old[start]};
    old.erase(old.begin() + long(start));
    // Greedy nearest neighbour: each remaining pick is measured against chain.back(), and the
    // first strictly smallest wins. Example: from start S with A at 5, B at 2 and C at 2, B is
    // chosen and the search continues from B.
    while (!old.empty()) {
        size_t nearest = 0;
        double least = 0;
        for (size_t k = 0; k < old.size(); ++k) {
            double d = minimumDistance(assembly, chain.back(), old[k]);
            if (k == 0 || d < least) least = d, nearest = k;
        }
        chain.push_back(old[nearest]);
        old.erase(old.begin() + long(nearest));
    }
    // Only m_objects is reordered, so afterwards a point in m_points no longer matches the object
    // at the same index.
    m_objects = chain;
}
