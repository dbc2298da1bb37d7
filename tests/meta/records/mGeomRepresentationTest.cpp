// Geometry representations: the operations over all representations follow
// the class registered for each key, alternative formats keep their data,
// and the lookups by format name and content key.
#include <gtest/gtest.h>

#include <string>

#include "mGeomRepresentation.h"
#include "metaObjScalar.h"
#include "metaTestHelpers.h"
#include "metaViewRegistry.h"

using metatest::parsed;
using metatest::textOf;

namespace {

// A representation class of the test's own, under a key of its own (the
// mesh content has its class in the library): its points follow scale and
// transform, the unit base is recorded, and its content is the node itself.
class testMeshContentC : public mGeomRepresentationC {
public:
    META_VIEW_CONSTRUCTORS(testMeshContentC, mGeomRepresentationC)
    static mzComStringC typeKey() { return mzComStringC("TESTREPCONTENT"); }

    int scale(double factor) override {
        metaObjListValContainerT<double>(getOrCreateChild("POINT3D"), 0).scaleValues(factor);
        return 1;
    }
    int transform(const double matrix[16]) override {
        metaObjListValContainerT<double>(getOrCreateChild("POINT3D"), 0).transformPoint3d(matrix);
        return 1;
    }
    void setUnitBase(double unit, bool) override { setTypedProperty<metaObjDoubleC>(*this, "UNITBASE", unit); }
    metaObjectC getContent() override { return metaObjectC(getTreePtr(), 0); }
};

metaViewRegistrationT<testMeshContentC, mGeomRepresentationC> registerTestMesh(mGeomRepresentationC::kInterfaceName);

const char* const kAltFormat =
    "ALTFMTREP { ALTFMTREPCONTENT { FMTNAME { \"STEP\" } CODE { 0 } SIZE { 3 } DATA { \"om9z\" } } }";
const char* const kProbe = "TESTREPCONTENT { FMTNAME { \"STEP\" } POINT3D { 1 2 3 } }";
const char* const kUnknown = "OTHERREP { POINT3D { 1 2 3 } }";

std::string reps(const char* a, const char* b, const char* c) {
    return std::string("GEOMREPS { ") + a + " " + b + " " + c + " }";
}

metaTreePtrT nth(const metaObjectC& view, int index) { return view.getChildAt(index); }

}  // namespace

TEST(MetaGeomReps, OperationsOverAllRepresentationsChangeOnlyRegisteredContent) {
    metaObjectC tree = parsed(reps(kAltFormat, kProbe, kUnknown).c_str());
    mGeomRepresentationsC list(tree.getTreePtr(), 0);
    const double translate[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 10, 20, 30, 1};

    EXPECT_EQ(list.scale(2.0), 1);
    EXPECT_EQ(list.transform(translate), 1);
    list.setUnitBase(25.4, 1);

    EXPECT_EQ(textOf(nth(list, 0)), textOf(parsed(kAltFormat).getTreePtr()));
    EXPECT_EQ(textOf(nth(list, 1)),
              "TESTREPCONTENT { FMTNAME { \"STEP\" } POINT3D { 12 24 36 } UNITBASE { 25.399999999999999 } }");
    EXPECT_EQ(textOf(nth(list, 2)), textOf(parsed(kUnknown).getTreePtr()));

    // One representation seen through the interface.
    const struct {
        int index;
        int scaled;
        const char* contentKey;
    } cases[] = {{0, 0, "ALTFMTREPCONTENT"}, {1, 1, "TESTREPCONTENT"}, {2, 0, ""}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.index);
        mGeomRepresentationC one = list.getAt(c.index);
        EXPECT_EQ(one.scale(1.0), c.scaled);
        EXPECT_EQ(one.getContentKey().toStdString(), c.contentKey);
    }
    EXPECT_EQ(mGeomRepresentationC().scale(2.0), 0);
    EXPECT_FALSE(mGeomRepresentationC().getContent().isValid());
}

TEST(MetaGeomReps, AlternativeFormatsAreFoundByNameIgnoringCaseAndNeverAsMeshes) {
    metaObjectC tree = parsed(
        "GEOMREPS { TESTREPCONTENT { FMTNAME { \"IGES\" } }"
        " ALTFMTREP"
        " ALTFMTREP { ALTFMTREPCONTENT { FMTNAME { \"iges\" } } }"
        " ALTFMTREP { ALTFMTREPCONTENT { FMTNAME { \"IGES\" } } }"
        " ALTFMTREP { ALTFMTREPCONTENT { FMTNAME { \"STEP\" } } } }");
    mGeomRepresentationsC list(tree.getTreePtr(), 0);

    struct caseS {
        const char* name;
        int index;  // -1: none
    };
    const caseS cases[] = {{"IGES", 2}, {"Iges", 2}, {"step", 4}, {"", 1}, {"JT", -1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        mGeomRepAltFormatC found = list.findAltFormat(mzComStringC(c.name));
        EXPECT_EQ(found.getTreePtr(), c.index < 0 ? metaTreePtrT() : nth(list, c.index));
    }
    // The content-less format gained no content; reading FMTNAME of the
    // others created nothing new.
    EXPECT_EQ(metatest::childKeys(nth(list, 1)), "");

    // By content key: the first format that has a content, the probe.
    EXPECT_EQ(list.findByContentKey(mzComStringC("ALTFMTREPCONTENT")).getTreePtr(), nth(list, 2));
    EXPECT_EQ(list.findByContentKey(mzComStringC("TESTREPCONTENT")).getTreePtr(), nth(list, 0));
    EXPECT_FALSE(list.findByContentKey(mzComStringC("altfmtrepcontent")).isValid());

    metaObjectC empty = parsed("GEOMREPS");
    mGeomRepresentationsC none(empty.getTreePtr(), 0);
    EXPECT_FALSE(none.findAltFormat(mzComStringC("IGES")).isValid());
    EXPECT_FALSE(none.findByContentKey(mzComStringC("ALTFMTREPCONTENT")).isValid());
}
