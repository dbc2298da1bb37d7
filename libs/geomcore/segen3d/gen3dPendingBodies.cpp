// The execute bodies whose builders are not in the library yet: each runs
// its trace frame and builds nothing. A builder that brings its handler's
// body removes that handler's line here.
#include "TeskCadCommLog.h"
#include "gen3dHandlers.h"

#define GEN3D_PENDING(name) \
    void name::execute(metaReaderC&, metaTreePtrT, void*) { GEN3D_EXECUTE_FRAME({}); }

