// Steps the part and assembly handlers share: the target names of a
// document, the check that keeps its file inside the target folder
// (checkTargetFileName, seFileNames.h), and the creation callbacks around
// a build.
#pragma once

#include "mDocumentCreationOptions.h"
#include "metaTreeApi.h"
#include "mzComPath.h"
#include "mzComString.h"
#include "seCall.h"
#include "seFileNames.h"

// The resolved "poolPath" and the normalised full name of "FileName" in it.
struct gen3dTargetS {
    mzComPathC folder;
    mzComStringC fullName;
};
gen3dTargetS targetOfOptions(const mDocumentCreationOptionsC& opts);

// A document of the full name is open in the application, or its file is on
// disk: the handlers then only name it.
bool targetPresent(IDispatch* application, const gen3dTargetS& target);

// Runs a creation callback ("DocBeforeCreate", "DocAfterCreate") with the
// node and a scripting proxy of the document (which may be empty); when it
// fails or answers false, the catalog's exception is thrown, else errorC
// with the abort text.
void runCreationCallback(const mDocumentCreationOptionsC& opts, const char* key, metaTreePtrT node,
                         IDispatch* document, const char* abortText);
