// The catalog's exact physical properties of a document: the variables of
// the classification record "tvn", identifier record "TVNPHYPROP", inside
// the attribute node's CLASSIFICATIONINFO text. Volume in the catalog's
// unit / 1000, mass as given, density x 1000, centre / 1000.
#pragma once

#include "mDocument.h"

struct gen3dPhysicalValuesS {
    bool found = false;  // the record and the identifier record exist
    double volume = 0, mass = 0, density = 0;
    bool centreGiven = false;  // "TVN_COG_X" exists
    double centre[3] = {0, 0, 0};

    double centreLength() const;
};

// Reads the values; with checkpoints the steps are traced as the assembly
// builder traces them.
gen3dPhysicalValuesS readPhysicalValues(mDocumentAttrC& attributes, bool checkpoints);
