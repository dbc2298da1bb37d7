// The Solid Edge placement manager: one process-wide object that configures
// the catalog's place-manager dialog, registers the four Solid Edge
// placement strategies with it, runs the interactive selection for the
// strategies (its selector receives the user's picks from the locate
// command) and answers the dialog's "OnDialogClosed".
//
// The add-in makes it at connection (InitInstance) and tears it down at
// disconnection (Teardown); scripts reach it as "iface.placement".
#pragma once

#include <windows.h>

#include <vector>

#include "TeskCadXchgPlacementManager2.h"
#include "mySelector.h"
#include "mzComString.h"
#include "seOccurrences.h"

class sePlacementManager : public TeskCadXchg::cadPlacementManager2C, public mySelectorC {
public:
    sePlacementManager();
    ~sePlacementManager() override;

    // Creates the manager once and initialises it with the Application; a
    // new reference to the one manager.
    static mzComObjPtrT<sePlacementManager> InitInstance(seCom::dispatchPtrT application);
    // The same with the scripting root through which the dialog is reached
    // (the one above takes the add-in's scripting root).
    static mzComObjPtrT<sePlacementManager> InitInstance(seCom::dispatchPtrT application,
                                                         ProxyPtrT<TeskCadProxies::cadScriptingRootC> root);
    // A new reference to the manager; null before InitInstance and after
    // Teardown.
    static mzComObjPtrT<sePlacementManager> Instance();
    // Stops a locate command that fills the manager's selector, withdraws
    // the strategies from the dialog and releases the manager.
    static void Teardown();

    // Keeps the Application, configures the dialog and registers the
    // strategies (manual, constrain by cylinder, point on surface, touch
    // surface). 0.
    unsigned Initialize(seCom::dispatchPtrT application);
    unsigned Initialize(seCom::dispatchPtrT application, ProxyPtrT<TeskCadProxies::cadScriptingRootC> root);
    unsigned Deinitialize();

    // Selection road of the strategies.
    unsigned PrePlace();
    unsigned generateSelection();
    unsigned terminateSelection();
    unsigned OnDialogClosed() override;
    void CallClearSelection();
    objectListT& getSelectedObjects();
    pointListT& getSelectedPoints();
    // The file name of the document the dialog is placing.
    mzComStringC getnewDoc();

    // The locate filter of the running locate command; each starts the
    // selection when none runs. Without a locate command they set nothing.
    unsigned addSelectionFilter(int entry);
    unsigned setSelectionFilter(int entry);
    unsigned setSelectionFilters(std::vector<int> entries);

    // Closes the dialog when it says it is open.
    unsigned closeDialogIfOpen();
    // Copies the two flags into the occurrence options (the text stays).
    void setOccurrenceFlags(OccurrenceProps props);
    // A copy of the occurrence options.
    OccurrenceProps getOccurrenceProps();
    // The Application the manager was initialised with (a new reference).
    seCom::dispatchPtrT getApplication();

    OccurrenceProps occurrenceProps;

private:
    // Creates the four strategies and registers them with the dialog.
    void registerStrategies();
    // Starts the selection when no locate command runs; false (logged)
    // when there is still none.
    bool haveLocateCommand();
};
