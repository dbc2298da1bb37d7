// The replacement of a feature by its alternate history, and the rewriting
// passes of a part's items.
//
// Only the test is here so far: a feature without an alternate history is
// not replaced. Copying the history into the feature's place, repointing
// the references and removing what only the feature used arrive with the
// feature passes; until then no feature is replaced and the answer is 0,
// and the item passes leave the items as they are.
#include "m3dFeature.h"

int m3dFeatGenC::replaceByAlternateHistory() {
    if (!hasAlternateHistory()) return 0;
    return 0;
}

int m3dPartItemsC::resolvePatterns() { return 0; }

int m3dPartItemsC::copyBodySketches(unsigned) { return 0; }

int m3dPartItemsC::copySweepSketches() { return 0; }
