/*
 * Implements the single placement manager, held in theManager from InitInstance until Teardown.
 * Initialize keeps the Application before the base's InternalInitialize and then registers the
 * strategies. Selection runs through generateSelection, which clears the selection and starts a
 * locate command with this manager as its selector. The filter methods first make sure such a
 * command exists. The process-wide runningLocateCommand is shared state: both the destructor and
 * Teardown detach it from this manager so that later picks never reach a freed object.
 */
#include "seplacementmanager.h"

#include "placementStrategiesClasses.h"

#include "SEScriptingRootProxy.h"
#include "TeskCadCommLog.h"
#include "cadScriptingRoot.h"
#include "placementStrategies.h"
#include "seAddInShared.h"
#include "seLocateCommand.h"

using TeskCadProxies::SE::SEScriptingRootProxyC;

namespace {

// Source name on every log line written by this file.
const char kManagerSource[] = "seplacementmanager";

// The one manager. InitInstance fills it only when it is empty, Teardown empties it, and Instance
// hands out new references to it.
mzComObjPtrT<sePlacementManager> theManager;

// A failure of a stop that must not leave its caller, logged at 40000.
template <class F>
void quietly(const char* where, F&& body) noexcept {
    // Nothing escapes: a _com_error is logged with its HRESULT in hex, and any other exception is
    // logged with text only.
    try {
        body();
    } catch (const _com_error& e) {
        addinLog(40000, kManagerSource, where, __LINE__,
                 mzComStringC("stopping the locate command failed: 0x") + mzComStringC::number(int(e.Error()), 16));
    } catch (...) {
        addinLog(40000, kManagerSource, where, __LINE__, mzComStringC("stopping the locate command failed"));
    }
}

}  // namespace

sePlacementManager::sePlacementManager() {
    logFrameC frame(kManagerSource, __func__, __LINE__, "sePlacementManager CTOR", 5000);
}

sePlacementManager::~sePlacementManager() {
    logFrameC frame(kManagerSource, __func__, __LINE__, "~sePlacementManager", 5000);
    // Empties the occurrence file name first, as the manager's first step of destruction.
    occurrenceProps.fileName = mzComStringC();
    // A locate command still filling this selector must not reach it.
    if (runningLocateCommand && runningLocateCommand->selector == this) runningLocateCommand->selector = nullptr;
}

mzComObjPtrT<sePlacementManager> sePlacementManager::InitInstance(seCom::dispatchPtrT application) {
    return InitInstance(std::move(application), ProxyPtrT<TeskCadProxies::cadScriptingRootC>());
}

mzComObjPtrT<sePlacementManager> sePlacementManager::InitInstance(seCom::dispatchPtrT application,
                                                                  ProxyPtrT<TeskCadProxies::cadScriptingRootC> root) {
    return logTracedCallT(kManagerSource, __func__, __LINE__, "InitInstance(seApp)", 5000, [&] {
        // A second call returns the existing manager. Its Application and root arguments are then
        // ignored.
        if (!theManager) {
            theManager = mzComObjPtrT<sePlacementManager>(new sePlacementManager());
            // A null root selects the Initialize that takes SEScriptingRootProxyC::Instance() as
            // the root.
            if (root)
                theManager->Initialize(application, root);
            else
                theManager->Initialize(application);
        }
        return mzComObjPtrT<sePlacementManager>(theManager);
    });
}

mzComObjPtrT<sePlacementManager> sePlacementManager::Instance() {
    return logTracedCallT(kManagerSource, __func__, __LINE__, "Instance()", 5000,
                          [] { return mzComObjPtrT<sePlacementManager>(theManager); });
}

void sePlacementManager::Teardown() {
    logFrameC frame(kManagerSource, __func__, __LINE__, "Teardown()", 5000);
    if (!theManager) return;
    // A locate command must not outlive the selector it fills.
    if (runningLocateCommand && runningLocateCommand->selector == static_cast<mySelectorC*>(theManager.get())) {
        // Taken as its own reference before the stop, which may fail. A failure is only logged, so
        // teardown always goes on.
        seCom::dispatchPtrT application = theManager->m_application;
        quietly("Teardown", [&] { stopLocateCommand(application); });
        // Checked again because a failed or incomplete stop can leave the command alive and still
        // pointing at this manager. Clearing its selector keeps later clicks away from the manager
        // about to be released.
        if (runningLocateCommand && runningLocateCommand->selector == static_cast<mySelectorC*>(theManager.get()))
            runningLocateCommand->selector = nullptr;
    }
    // Runs while theManager still holds the manager.
    theManager->Deinitialize();
    // Moving out empties theManager, so Instance answers null and a later InitInstance builds a
    // new manager.
    mzComObjPtrT<sePlacementManager> taken(std::move(theManager));
    taken.release();
}

unsigned sePlacementManager::Initialize(seCom::dispatchPtrT application) {
    mzComPtrT<SEScriptingRootProxyC> rootObject = SEScriptingRootProxyC::Instance();
    return Initialize(std::move(application), ProxyPtrT<TeskCadProxies::cadScriptingRootC>(rootObject.get()));
}

unsigned sePlacementManager::Initialize(seCom::dispatchPtrT application,
                                        ProxyPtrT<TeskCadProxies::cadScriptingRootC> root) {
    return logTracedCallT(kManagerSource, __func__, __LINE__, "Initialize(seApp)", 5000, [&]() -> unsigned {
        logFrameC frame(kManagerSource, __func__, __LINE__, "sePlacementManager::Initialize()", 5000);
        // The Application is stored before InternalInitialize and strategy registration.
        m_application = application;
        InternalInitialize(root, 1, 1);
        registerStrategies();
        return 0;
    });
}

unsigned sePlacementManager::Deinitialize() {
    return logTracedCallT(kManagerSource, __func__, __LINE__, "Deinitialize()", 5000, [&]() -> unsigned {
        logFrameC frame(kManagerSource, __func__, __LINE__, "sePlacementManager::Deinitialize()", 5000);
        return InternalDeinitialize();
    });
}

unsigned sePlacementManager::PrePlace() {
    return logTracedCallT(kManagerSource, __func__, __LINE__, "PrePlace()", 5000, [&]() -> unsigned {
        generateSelection();
        return 0;
    });
}

unsigned sePlacementManager::generateSelection() {
    logFrameC frame(kManagerSource, __func__, __LINE__, "generateSelection()", 5000);
    // Cleared even when a locate command already runs. That command is then reused, not restarted.
    ClearSelection();
    if (runningLocateCommand) return 0;
    startLocateCommand(m_application, this);
    return 0;
}

unsigned sePlacementManager::terminateSelection() {
    return logTracedCallT(kManagerSource, __func__, __LINE__, "terminateSelection()", 5000, [&]() -> unsigned {
        // With no locate command, the selection is left as it is.
        if (!runningLocateCommand) return 0;
        ClearSelection();
        stopLocateCommand(m_application);
        return 0;
    });
}

unsigned sePlacementManager::OnDialogClosed() {
    return logTracedCallT(kManagerSource, __func__, __LINE__, "OnDialogClosed()", 5000, [&]() -> unsigned {
        terminateSelection();
        return 0;
    });
}

void sePlacementManager::CallClearSelection() {
    logFrameC frame(kManagerSource, __func__, __LINE__, "CallClearSelection()", 5000);
    ClearSelection();
}

mySelectorC::objectListT& sePlacementManager::getSelectedObjects() {
    logFrameC frame(kManagerSource, __func__, __LINE__, "getSelectedObjects()", 5000);
    return m_objects;
}

mySelectorC::pointListT& sePlacementManager::getSelectedPoints() {
    logFrameC frame(kManagerSource, __func__, __LINE__, "getSelectedPoints()", 5000);
    return m_points;
}

mzComStringC sePlacementManager::getnewDoc() {
    mzComStringC name = GetCadPlacedDocumentFileName();
    addinLog(5000, kManagerSource, __func__, __LINE__, name);
    return name;
}

bool sePlacementManager::haveLocateCommand() {
    // Say no command runs and addSelectionFilter is called: generateSelection clears the selection
    // and tries to start one. If Solid Edge gave no command object, runningLocateCommand stays
    // null and the call is logged and answers false.
    if (!runningLocateCommand) generateSelection();
    if (runningLocateCommand) return true;
    addinLog(5000, kManagerSource, __func__, __LINE__, mzComStringC("no locate command: the filter is not set"));
    return false;
}

unsigned sePlacementManager::addSelectionFilter(int entry) {
    if (!haveLocateCommand()) return 0;
    // Adds to whatever filter the command already has. Filter failures raise _com_error to the
    // caller.
    runningLocateCommand->AddLocateFilter(entry);
    return 0;
}

unsigned sePlacementManager::setSelectionFilter(int entry) {
    if (!haveLocateCommand()) return 0;
    // Replaces the filter. Calling setSelectionFilter(3) after an earlier add of 7 leaves only 3.
    runningLocateCommand->ClearLocateFilter();
    runningLocateCommand->AddLocateFilter(entry);
    return 0;
}

unsigned sePlacementManager::setSelectionFilters(std::vector<int> entries) {
    if (!haveLocateCommand()) return 0;
    runningLocateCommand->ClearLocateFilter();
    // An empty vector leaves the filter cleared.
    for (int entry : entries) runningLocateCommand->AddLocateFilter(entry);
    return 0;
}

unsigned sePlacementManager::closeDialogIfOpen() {
    // Without an open dialog, nothing happens.
    if (isDialogOpen()) EndPlace();
    return 0;
}

void sePlacementManager::setOccurrenceFlags(OccurrenceProps props) {
    // Only the two flags are copied; occurrenceProps.fileName keeps its value.
    occurrenceProps.makeAdjustable = props.makeAdjustable;
    occurrenceProps.adjustable = props.adjustable;
}

OccurrenceProps sePlacementManager::getOccurrenceProps() { return occurrenceProps; }

seCom::dispatchPtrT sePlacementManager::getApplication() { return m_application; }

// --- The strategies (placementStrategiesClasses.h) ---------------------------------
void sePlacementManager::registerStrategies() {
    // The four strategies are registered with the dialog in this fixed order.
    RegisterStrategy(mzComObjPtrT<TeskCadXchg::cadPlacementStrategyC>(new PlacementStrategies::ManualPlaceStrategy));
    RegisterStrategy(mzComObjPtrT<TeskCadXchg::cadPlacementStrategyC>(new PlacementStrategies::ConstrainByCylinderStrategy));
    RegisterStrategy(mzComObjPtrT<TeskCadXchg::cadPlacementStrategyC>(new PlacementStrategies::PointOnSurfaceStrategy));
    RegisterStrategy(mzComObjPtrT<TeskCadXchg::cadPlacementStrategyC>(new PlacementStrategies::TouchSurfaceStrategy));
}
