// The 2D generation: drawing a 2D meta document ("DRAWING" or "FIGURE")
// into Solid Edge draft geometry.
//
// start2DGeneration makes a new draft from a template, draws the document
// into it, saves it into a target folder under the name the document's
// creation options give and optionally closes it; place2dDocument draws the
// document into the active draft. Both run seGen2d: the unit base 1000, the
// Application's Boolean 18 off for the run, and the 2D reader walking the
// tree with the figure and drawing handlers (gen2dHandlers.h). Every
// exception of the walk becomes a creation warning (source "Create
// Document") and the result 0.
#pragma once

#include "gen2dCreation.h"
#include "m2dDocument.h"
#include "mDllIfaceExecuteIO.h"
#include "mzComPath.h"
#include "mzComString.h"

// A new draft from the document's creation options ("TemplateName",
// "FileName" and the view number), drawn, saved into the target folder and,
// with close, closed. 0 on success (also when the target file exists; it
// is left untouched), 1 on failure, with the response text in the record
// when one is given. A file name that names a device is refused before
// anything is made, with a creation warning (checkTargetFileName). The
// option set-up's and the template service's exceptions are not caught.
unsigned start2DGeneration(m2dDocumentC& document, seCreation2dS& context, mzComPathC target, bool close,
                           mDllIfaceExecuteIOC* record);
// Draws the document into the active draft; seGen2d's result. The option
// set-up's errorC passes.
int place2dDocument(metaObjectC& document);
// Sets up the document's creation options for "velarix"; 0, or errorC.
unsigned prepareDocument(metaObjectC& document);
// The run; 1 when the walk ended normally, 0 when it raised an exception.
int seGen2d(seCreation2dS& context, metaTreePtrT root);
// The run over the tree stored in the file; 0 without a tree.
int seGen2dFromFile(seCreation2dS& context, const char* fileName);

// Writes the text into the record's "RESTEXT" when there is a record, and
// logs it at 5000.
void setResponse(mzComStringC text, mDllIfaceExecuteIOC* record);

// The file name of the draft: "FileName", a blank, the view number and
// ".dft", with every character that cannot stand in one Windows file name
// (the path separators, the drive and stream separator ":", "*", "?", the
// double quote, "<", ">", "|" and control characters) replaced by "_".
mzComStringC draftTargetFileName(m2dDocumentC& document);
