/*
 * Reads the catalog's physical properties from the document attributes' classification text. The
 * text is parsed, then the "tvn" record and its "TVNPHYPROP" identifier record are looked up, and
 * their variables are scaled into the result. A missing step at any point returns the defaults,
 * with found left false.
 */
#include "gen3dPhysicalValues.h"

#include <cmath>

#include "mDocClassify.h"
#include "seLog.h"

namespace {

double numberOf(const mDocClassifyIdInfoC& record, const char* name) {
    // A missing variable reads as the text "0", so an absent value becomes 0 instead of failing.
    return record.getVarValueByName(mzComStringC(name), mzComStringC("0")).toDouble();
}

}  // namespace

double gen3dPhysicalValuesS::centreLength() const {
    return std::sqrt(centre[0] * centre[0] + centre[1] * centre[1] + centre[2] * centre[2]);
}

gen3dPhysicalValuesS readPhysicalValues(mDocumentAttrC& attributes, bool checkpoints) {
    gen3dPhysicalValuesS values;
    // The text is parsed into a tree of its own: the document's node stays
    // as it is.
    metaObjectC parsed(metaParseTextS{}, attributes.getClassificationInfo(), 1, 1);
    if (!parsed.isValid() || !parsed.keyEquals(mDocClassifyListC::typeKey())) return values;
    mDocClassifyListC list(parsed.getTreePtr(), 0);
    mDocClassifyInfoC info = list.findByName(mzComStringC("tvn"));
    if (!info.isValid()) return values;
    if (checkpoints) SE_LOG(5000, mzComStringC("Checkpoint"));
    mDocClassifyIdInfoC record = info.getIdInfoOf(mzComStringC("TVNPHYPROP"), 0);
    if (!record.isValid() || !record.keyEquals(mDocClassifyIdInfoC::typeKey())) return values;
    if (checkpoints) SE_LOG(5000, mzComStringC("Checkpoint"));
    values.found = true;
    // Example: TVNVOLUMEEXACT 2500 gives volume 2.5, and TVNDENSITY 7.85 gives density 7850.
    values.volume = numberOf(record, "TVNVOLUMEEXACT") / 1000.0;
    values.mass = numberOf(record, "TVNMASSEXACT");
    values.density = numberOf(record, "TVNDENSITY") * 1000.0;
    // Only the X variable's presence is tested; a missing Y or Z still reads 0.
    if (record.getVarByName(mzComStringC("TVN_COG_X")).isValid()) {
        if (checkpoints) SE_LOG(5000, mzComStringC("Checkpoint"));
        values.centre[0] = numberOf(record, "TVN_COG_X") / 1000.0;
        values.centre[1] = numberOf(record, "TVN_COG_Y") / 1000.0;
        values.centre[2] = numberOf(record, "TVN_COG_Z") / 1000.0;
        values.centreGiven = true;
    }
    return values;
}
