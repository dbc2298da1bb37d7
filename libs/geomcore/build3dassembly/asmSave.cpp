// Saving a built assembly.
#include "assemblyHandler.h"
#include "gen3dDocumentSave.h"
#include "m3dAsm.h"

// Delegates to the shared saveBuiltDocument with the assembly save settings and returns its result
// unchanged.
int meta3dComAssC::saveAsm(IDispatch* asmDocument, const m3dAsmC& ass, const mzComStringC& assFullName,
                           const mzComPathC& assPath, const mDocumentCreationOptionsC& opts,
                           const seCreation3dS& creation3dS) {
    return saveBuiltDocument(gen3dAssemblySave, asmDocument, ass, assFullName, assPath, opts, creation3dS);
}
