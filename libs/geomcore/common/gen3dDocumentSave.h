// Saving a built part or assembly under the catalog's three save callbacks:
// "DocBeforeSave" may stop the save, "DocOnSave" may stop it or take the
// writing over (a result that converts to true), "DocAfterSave" may still
// declare a failure. The document's state (57) is set from "documentState"
// first, and a missing target folder is created after "DocBeforeSave".
#pragma once

#include "m3dDocument.h"
#include "mDocumentCreationOptions.h"
#include "mzComPath.h"
#include "mzComString.h"
#include "seCall.h"

struct seCreation3dS;

// What differs between the part's save and the assembly's.
struct gen3dSaveKindS {
    bool part;               // the part's steps (its own idles, a checked folder)
    const char* traceText;   // the frame's call text
    const char* beforeAbort;
    const char* onAbort;
    const char* afterAbort;
};

extern const gen3dSaveKindS gen3dPartSave;
extern const gen3dSaveKindS gen3dAssemblySave;

// 1 when the document was written or the catalog wrote it; every failure is
// thrown (errorC, the catalog's exception, or _com_error).
int saveBuiltDocument(const gen3dSaveKindS& kind, IDispatch* document, const m3dDocumentC& view,
                      const mzComStringC& fullName, const mzComPathC& folder, const mDocumentCreationOptionsC& opts,
                      const seCreation3dS& creation);

// The text of a creation option; empty when it is missing (nothing is
// added to the options).
mzComStringC creationOptionText(const mDocumentCreationOptionsC& opts, const char* key);
