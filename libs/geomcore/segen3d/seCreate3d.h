// The 3D generation entry: one walk of a part or assembly meta tree with the
// application flags off, the creation options and unit base set up, the
// occurrence options read, the catalog's application callbacks around the
// walk, each node dispatched to the handler of its key (gen3dHandlers.h),
// and each failure turned into the creation record's message and one
// exception.
#pragma once

#include "blockArray.h"
#include "m3dAsm.h"
#include "metaTreeApi.h"
#include "mzComDispatch.h"
#include "mzComString.h"
#include "reader.h"
#include "seCall.h"
#include "seOccurrences.h"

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

    // A context bound to the application running on the machine; without
    // one (or when it has no Application interface) application stays empty.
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

// The 3D reader; owns its handlers. Its context is the run's gen3dLocalDataC.
class myMetaReaderC : public metaReaderC {
public:
    myMetaReaderC() = default;
    ~myMetaReaderC() override = default;
    void exeNode(metaTreePtrT node, void* data, int forceClass) override;

    gen3dLocalDataC& localData() const { return *static_cast<gen3dLocalDataC*>(context()); }
};

// Builds the documents of the tree whose first node is root (root and its
// following siblings). 1 when the build completed; every failure leaves by
// an exception.
int seCreate3d(seCreation3dS& options, metaTreePtrT& root, OccurrenceProps& occProps);
// The same for a meta tree stored in a file; 0 when no tree could be loaded.
int seCreate3d(seCreation3dS& options, mzComStringC fileName, OccurrenceProps& occProps);

// Registers the twenty handlers in their order (the entry's own table).
void registerGen3dHandlers(metaReaderC& reader);
