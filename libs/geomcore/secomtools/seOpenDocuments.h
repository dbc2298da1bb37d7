// Open documents: whether a document of a file is open in the CAD system,
// either as a document of its own or as a member of an open assembly, and
// the conditional open that returns an open document or opens the file.
#pragma once

#include "mzComString.h"
#include "seCall.h"

// 1 and the document in seDocDsp when a document of the file docName is open
// (its normalised full name equals docName exactly) or is a member of an
// open assembly; else 0, seDocDsp unchanged.
int docIsLoaded(IDispatch* seApp, const mzComStringC& docName, seCom::dispatchPtrT& seDocDsp);
// The assembly search of docIsLoaded: 1 and the member's document, or 0.
// The assembly's selection is the same afterwards; nothing is thrown.
int findDocumentInAssembly(IDispatch* document, const mzComStringC& fullName, seCom::dispatchPtrT& out);
// The open part or assembly document one of whose two names equals name,
// searched from the last index down; null when none does.
seCom::dispatchPtrT GetDocumentByName(IDispatch* app, const mzComStringC& name, int unused);
// The open document of that name (activated when activate is not 0), else
// the document opened from the file. With the option "Interface" /
// "openAsReadOnly" (default 1) the global parameters 89 and 95 are -1
// during the open and restored afterwards, also when the open fails.
seCom::dispatchPtrT OpenDocCond(IDispatch* app, const mzComStringC& docName, int activate);
