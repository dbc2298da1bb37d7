/*
 * Forwards the load and write entry points unchanged to the custom-storage passes.
 */
#include "metaStoragePasses.h"

#include "metaCustomStorage.h"

void metaStorageResolveLoaded(metaTreePtrT root) { resolveStorage(root, 0); }

metaTreePtrT metaStoragePrepareWrite(metaTreePtrT node, int nodeOnly) { return prepareCopy(node, nodeOnly); }
