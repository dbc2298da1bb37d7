// The property sets of a built document: the catalog identifier (custom
// property "TARVENNIDSTR") and the attributes of the creation options'
// attribute map, one property set per map key, one typed property per
// attribute. Both writers test first whether the property exists; they
// answer false when they wrote something and true when they wrote nothing.
#pragma once

#include "mDocumentCreationOptions.h"
#include "mExtAttr.h"
#include "mzComString.h"
#include "seCall.h"

// "TARVENNIDSTR" := value in the property set named folder (exact case). A
// set that does not exist is no error: nothing is written.
bool SetMident(IDispatch* props, const mzComStringC& folder, const mzComStringC& value, int dupTest);
// One attribute as a property of the set named folder. An existing property
// keeps its type; a new one is typed by the attribute's CUSTOM ("boolean",
// "integer", "double", else text). errorC for a combined type on a new
// property and for any failure of adding one.
bool SetPropAttr(IDispatch* propsPtr, const mzComStringC& folder, mExtAttrBaseC& item, int dupTest);
// Every attribute with a NAME of every pair of the map, in order; true when
// none was written.
bool setDocumentAttributes(const mDocumentCreationOptionAttrMapC& attrMap, IDispatch* props);
// 1 and the value of the named property as text, or 0.
int getPropertyText(IDispatch* props, const mzComStringC& setName, const mzComStringC& propName, mzComStringC& out);
int countAttributePairs(const mDocumentCreationOptionAttrMapC& attrMap);
