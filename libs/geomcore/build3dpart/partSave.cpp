// Saving a built part.
#include "gen3dDocumentSave.h"
#include "m3dPart.h"
#include "partHandler.h"

// Delegates to saveBuiltDocument with the part save kind, which applies the view, runs the save
// callbacks and writes the file; returns its result.
int meta3dComPartC::savePart(IDispatch* partDocument, const m3dPartC& part, const mzComStringC& partFullName,
                             const mzComPathC& partPath, const mDocumentCreationOptionsC& opts,
                             const seCreation3dS& creation3dS) {
    return saveBuiltDocument(gen3dPartSave, partDocument, part, partFullName, partPath, opts, creation3dS);
}
