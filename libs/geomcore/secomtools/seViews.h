// The view of a built document's first window: turned to the catalog's view
// direction (the meta document's display matrix, "DOCDISPPLAY" with "MAT")
// or showing the named view "iso", and fitted.
#pragma once

#include "m3dDocument.h"
#include "seCall.h"

// The named views; only "iso" is shown.
extern const char* const kNamedViewLeft;
extern const char* const kNamedViewFront;
extern const char* const kNamedViewTop;
extern const char* const kNamedViewIso;

// Part and assembly documents alike. A missing window or view is logged and
// ends the call normally; a null document raises _com_error(E_POINTER).
void applyViewInformation(IDispatch* doc, const m3dDocumentC& metaDoc, bool fit);
// 1 when the document's display matrix was applied to the view's camera, 0
// when the document has none.
int applyDocumentDisplay(IDispatch* view, const m3dDocumentC& metaDoc);
// Fits the view of the document's first window; nothing without one.
void fitFirstWindowView(IDispatch* doc);

// The display information's presence, tested without creating anything.
bool hasDocumentDisplay(const metaObjectC& documentNode);
bool hasDisplayMatrix(const metaObjectC& displayNode);
