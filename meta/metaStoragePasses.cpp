/*
 * Both passes are empty: loading resolves nothing, and preparing a write returns null.
 */
#include "metaStoragePasses.h"

void metaStorageResolveLoaded(metaTreePtrT) {}

metaTreePtrT metaStoragePrepareWrite(metaTreePtrT, int) { return metaTreePtrT(); }
