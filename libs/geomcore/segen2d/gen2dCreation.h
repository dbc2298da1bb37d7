// The creation context of one 2D run, which the 2D entries fill and the 2D
// reader carries, and the catalog's ping before every node.
#pragma once

#include "mzComDispatch.h"
#include "mzComString.h"
#include "seCall.h"

// The creation context of one 2D run.
struct seCreation2dS {
    mzIDispatchC catalogCallback;      // pinged before every node; may be empty
    seCom::dispatchPtrT application;   // the Solid Edge Application
    mzComStringC moduleName;           // configuration name of the creation options

    // Attached to the running Solid Edge: the Application the add-in is
    // connected to, or without a connection the running object table's;
    // without one, or when it has no Application interface, the
    // application stays null. Another failure of the query raises
    // _com_error.
    static seCreation2dS attachToRunning();
    seCreation2dS() = default;
    seCreation2dS(seCreation2dS&& other) noexcept;
    seCreation2dS& operator=(seCreation2dS&& other) noexcept;
};

// "ping" on the context's catalog callback; its result as an integer (0
// without a callback or a value).
int pingCatalogCallback(seCreation2dS& context);
