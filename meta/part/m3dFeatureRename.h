// Renaming inside alternate histories. The default of slot 6 renames the
// history of the view a call came in on, also when the call was forwarded
// to the class of the node's key; a class that has renamed the history
// itself says so, and the second pass, which would find no old name left,
// is skipped. So every history is walked once however deep histories nest.
#pragma once

#include "metaTreeApi.h"

// The alternate history of the feature has just been renamed on this
// thread.
void m3dNoteHistoryRenamed(metaTreePtrT feature);
