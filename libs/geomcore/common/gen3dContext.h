// The context of one 3D build that the entry hands to its handlers: the
// caller's creation record, the run's data the reader carries, and the
// assembly build context of the MATES node.
#pragma once

#include "blockArray.h"
#include "m3dAsm.h"
#include "metaTreeApi.h"
#include "mzComDispatch.h"
#include "mzComString.h"
#include "seCall.h"

// One build's creation context, owned by the caller.
struct seCreation3dS {
    mzIDispatchC watchdog;              // handed on, never called here
    seCom::dispatchPtrT application;    // the running CAD application; must be set
    mzComStringC moduleName;            // configuration name of the creation options
    blockArrayT<mzComStringC, 8> documentNames;  // full names of the built documents, in completion order
    mzComStringC message;               // the error text of a failed build

    seCreation3dS() = default;
    seCreation3dS(seCreation3dS&& other) noexcept;
    seCreation3dS& operator=(seCreation3dS&& other) noexcept;

    // A context bound to the application running on the machine (the one the
    // add-in is connected to, when it is); without one (or when it has no
    // Application interface) application stays empty.
    static seCreation3dS createForLocal();
};

// The last entry of the names; empty without one.
mzComStringC lastDocumentName(const blockArrayT<mzComStringC, 8>& names);

// The per-run context the reader carries (its context pointer).
struct gen3dLocalDataC {
    seCreation3dS* creation = nullptr;
    int depth = 0;  // nesting depth of member documents; 0 for the root
    int mode = 0;   // run mode; the entry sets 5, PMI dimensions skip mode 3
};

// The assembly build context: the data pointer of the MATES node.
class gen3dAsmC {
public:
    gen3dAsmC(metaTreePtrT assemblyNode, seCom::dispatchPtrT document)
        : assembly(assemblyNode, 0), document(std::move(document)) {}
    virtual ~gen3dAsmC() = default;

    m3dAsmC assembly;
    seCom::dispatchPtrT document;
};
