// The 3D generation entry: one walk of a part or assembly meta tree with the
// application flags off, the creation options and unit base set up, the
// occurrence options read, the catalog's application callbacks around the
// walk, each node dispatched to the handler of its key (gen3dHandlers.h),
// and each failure turned into the creation record's message and one
// exception.
#pragma once

#include "gen3dContext.h"
#include "reader.h"
#include "seOccurrences.h"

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
