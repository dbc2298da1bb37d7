// Annotation sets and their annotations: finding sets by key, the searches
// by the class record in the "FACD" text, scale and transform of whole set
// lists, thread accessors, custom dimensions with their view matrices, and
// cosmetic sketches.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "m3dAnnotation.h"
#include "m3dDocument.h"
#include "m3dHoleAnalysis.h"
#include "mDocClassify.h"
#include "metaTestHelpers.h"

using metatest::liveNodes;
using metatest::parsed;
using metatest::textOf;
using metatest::str;
using metatest::valuesT;

namespace {

struct matrixS {
    double m[16];
};

// Builds the identity with the offset in entries 12 to 14, the same slots placedAt reads as the
// translation; translation(10, 0, 0) later moves the face point (2, 4, 6) to (12, 4, 6).
matrixS translation(double x, double y, double z) { return {{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, x, y, z, 1}}; }
// The first four entries are the image of x, namely (0, 1, 0), and the next four the image of y,
// namely (-1, 0, 0), so (x, y, z) goes to (-y, x, z); the direction (1, 0, 0) becomes (0, 1, 0)
// below.
matrixS turnAboutZ90() { return {{0, 1, 0, 0, -1, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}}; }

// Copies the first n doubles of a raw array so fixed arrays can be compared with expectNear.
valuesT valuesOf(const double* v, int n) { return valuesT(v, v + n); }

// The size check is an ASSERT inside a void helper, so a size mismatch returns from this helper
// only and skips the element checks; the test itself goes on. Each element then gets an absolute
// tolerance of 1e-12.
void expectNear(const valuesT& actual, const valuesT& expected) {
    ASSERT_EQ(actual.size(), expected.size());
    for (size_t i = 0; i < actual.size(); ++i) EXPECT_NEAR(actual[i], expected[i], 1e-12) << "value " << i;
}

// The FACD text of an instance, quoted for the tree text.
std::string facd(const std::string& instanceText) {
    // Puts a backslash before every quote and backslash so the instance text can be nested as one
    // quoted value; NAME { "x" } becomes NAME { \"x\" }.
    std::string quoted;
    for (char c : instanceText) {
        if (c == '"' || c == '\\') quoted += '\\';
        quoted += c;
    }
    return "FACD { \"" + quoted + "\" }";
}

// A class instance record that has only a NAME and no property list, so any lookup of a property
// in it finds nothing.
std::string record(const char* name) { return std::string("RCCINS { NAME { \"") + name + "\" } }"; }

// The "TAG" of every annotation in the list.
std::string tagsOf(m3dAnnotationListT& list) {
    // Joins the first value of each TAG child with single spaces, with no leading space, so an
    // empty list gives "" and compares equal to an empty expectation.
    std::string out;
    for (uint64_t i = 0; i < list.size(); ++i) {
        std::string tag = metaObjStrC(list[i].findChild(str("TAG")), 0).getValue().toStdString();
        out += (out.empty() ? "" : " ") + tag;
    }
    return out;
}

}  // namespace

TEST(AnnotationSets, ASetIsFoundByKeyOrAppendedOnceAndTheFirstOfTwoWins) {
    metaObjectC tree = parsed(
        "ANNOTATIONSETS { ANNOTATIONSETFACE { TAG { \"first\" } } ANNOTATIONSETEDGE ANNOTATIONSETFACE { TAG { "
        "\"second\" } } }");
    m3dAnnotationSetsC sets(tree.getTreePtr(), 0);
    // Both ANNOTATIONSETFACE children are counted, so the count is three.
    EXPECT_EQ(sets.getCount(), 3);
    m3dAnnotationSetC face = sets.getAnnotationSet(str("ANNOTATIONSETFACE"));
    // With two sets under the same key, the lookup returns the first of them, child 0, and not
    // child 2.
    EXPECT_EQ(face.getTreePtr(), tree.getChildAt(0));

    // When no set has the key, the lookup appends a new one at the end and the count grows to
    // four.
    m3dAnnotationSetC points = sets.getAnnotationSet(str("ANNOTATIONSETPOINT"));
    EXPECT_EQ(sets.getCount(), 4);
    EXPECT_EQ(points.getTreePtr(), tree.getChildAt(3));
    // The second lookup finds the appended set, so the count stays at four and no duplicate is
    // added.
    EXPECT_EQ(sets.getAnnotationSet(str("ANNOTATIONSETPOINT")).getTreePtr(), points.getTreePtr());
    EXPECT_EQ(sets.getCount(), 4);
    EXPECT_EQ(metatest::childKeys(tree), "ANNOTATIONSETFACE ANNOTATIONSETEDGE ANNOTATIONSETFACE ANNOTATIONSETPOINT");

    // A new annotation goes to the end of its set.
    m3dAnnotationSetFeatureC feature(sets.getAnnotationSet(m3dAnnotationSetFeatureC::typeKey()), 0);
    // appendAnnotation returns the new node; the first one appended stays at index 0 after the
    // second append.
    m3dAnnotationC added = feature.appendAnnotation(m3dAnnotationFeatureC::typeKey());
    feature.appendAnnotation(m3dAnnotationFeatureC::typeKey());
    EXPECT_EQ(feature.getCount(), 2);
    EXPECT_EQ(feature.getAt(0).getTreePtr(), added.getTreePtr());
    // A default-constructed set has no tree to append to, so the result is invalid.
    EXPECT_FALSE(m3dAnnotationSetC().appendAnnotation(str("X")).isValid());

    // A document finds or creates its list.
    metaObjectC part = parsed("PART { NAME { \"p\" } }");
    m3dDocumentC document(part.getTreePtr(), 0);
    // Reading hasAnnotationSets creates nothing. getAnnotationSets then adds ANNOTATIONSETS after
    // NAME, and a second call returns that same node.
    EXPECT_FALSE(document.hasAnnotationSets());
    m3dAnnotationSetsC documentSets = document.getAnnotationSets();
    EXPECT_TRUE(document.hasAnnotationSets());
    EXPECT_EQ(document.getAnnotationSets().getTreePtr(), documentSets.getTreePtr());
    EXPECT_EQ(metatest::childKeys(part), "NAME ANNOTATIONSETS");
}

TEST(AnnotationSets, TheClassNameSearchIsExactAndCoversEverySetInOrder) {
    const std::string color = record("SYS_FaceAttributeColor");
    // The "broken" FACD holds an unfinished record, "number" holds a number instead of a string,
    // and "pair" holds two records.
    const std::string text =
        "ANNOTATIONSETS { ANNOTATIONSETFACE { "
        "ANNOTATIONFACE { TAG { \"c1\" } " + facd(color) + " } "
        "ANNOTATIONFACE { TAG { \"t\" } " + facd(record("SYS_FaceAttributeText")) + " } "
        "ANNOTATIONFACE { TAG { \"bare\" } } "
        "ANNOTATIONFACE { TAG { \"broken\" } FACD { \"RCCINS { NAME { \" } } "
        "ANNOTATIONFACE { TAG { \"number\" } FACD { 5 } } "
        // Two records in one text: the first counts, both are released.
        "ANNOTATIONFACE { TAG { \"pair\" } " + facd(record("SYS_FaceAttributeText") + " " + color) + " } "
        "ANNOTATIONFACE { TAG { \"c2\" } " + facd(color) + " } } "
        "ANNOTATIONSETFACE { ANNOTATIONFACE { TAG { \"c3\" } " + facd(color) + " } } }";
    metaObjectC tree = parsed(text.c_str());
    m3dAnnotationSetsC sets(tree.getTreePtr(), 0);
    // first covers only the first set, while sets also reaches the second set, which holds c3.
    m3dAnnotationSetC first(tree.getChildAt(0), 0);

    struct caseS {
        const char* name;
        const char* inFirst;
        const char* inAll;
    };
    // Matching is exact and case-sensitive, so the lowercase name finds nothing. c3 appears only
    // in the inAll results, because it is in the second set.
    const caseS cases[] = {
        {"SYS_FaceAttributeColor", "c1 c2", "c1 c2 c3"},
        {"sys_faceattributecolor", "", ""},
        {"SYS_FaceAttributeText", "t pair", "t pair"},
        // Annotations without a readable record match only the empty name.
        {"", "bare broken number", "bare broken number"},
    };
    for (int round = 0; round < 2; ++round) {
        // The first round adds the missing FACD children; after it the
        // searches leave no node behind.
        int before = liveNodes();
        for (const caseS& c : cases) {
            SCOPED_TRACE(c.name);
            m3dAnnotationListT inFirst = first.getAnnotationsByClassName(c.name);
            EXPECT_EQ(tagsOf(inFirst), c.inFirst);
            m3dAnnotationListT inAll = sets.getAnnotationsByClassName(c.name);
            EXPECT_EQ(tagsOf(inAll), c.inAll);
        }
        // Nodes are counted only in the second round, because the first round adds a FACD child to
        // "bare", which has none.
        if (round == 1) {
            EXPECT_EQ(liveNodes(), before);
        }
    }
    // A null name gives the same three matches as the empty name: bare, broken and number.
    EXPECT_EQ(first.getAnnotationsByClassName(nullptr).size(), 3u);

    // getFacd: the text, or empty with found 0, leaving an empty FACD.
    m3dAnnotationC bare = first.getAt(2);
    // out starts as "stale" and found starts at 1, so the checks show that getFacd overwrites both
    // when there is no text.
    mzComStringC out(str("stale"));
    int found = 1;
    bare.getFacd(out, &found);
    EXPECT_EQ(out.toStdString(), "");
    EXPECT_EQ(found, 0);
    // Reading the text of an annotation without FACD appends an empty FACD child after TAG.
    EXPECT_EQ(textOf(bare.getTreePtr()), "ANNOTATIONFACE { TAG { \"bare\" } FACD }");
    first.getAt(0).getFacd(out, &found);
    // The text comes back unescaped, identical to the record it was built from.
    EXPECT_EQ(out.toStdString(), color);
    EXPECT_EQ(found, 1);
}

TEST(AnnotationSets, TheClassReferenceSearchNeedsAllThreeFieldsAndLooksIntoBaseInstances) {
    auto reference = [](const char* tag, const char* name, const char* cls, const char* id, const char* inst,
                        bool classNameInBase) {
        std::string props = std::string("RCIPS { NAME { \"CLASSID\" } VALUE { \"") + id + "\" } } " +
                            "RCIPS { NAME { \"INSTID\" } VALUE { \"" + inst + "\" } }";
        std::string className = std::string("RCIPS { NAME { \"CLASSNAME\" } VALUE { \"") + cls + "\" } }";
        std::string instance = std::string("RCCINS { NAME { \"") + name + "\" } RCIPL { " + props +
                               (classNameInBase ? "" : " " + className) + " }" +
                               (classNameInBase ? " RCCIBC { RCCINS { NAME { \"BASE\" } RCIPL { " + className + " } } }"
                                                : "") +
                               " }";
        return std::string("ANNOTATIONFEAT { TAG { \"") + tag + "\" } " + facd(instance) + " }";
    };
    // Each variant differs from "hit" in exactly one field: the instance id, the class id, the
    // letter case of the class name, or the record name. "noProps" has no properties at all.
    const std::string text = "ANNOTATIONSETFEAT { " + reference("hit", "ECLASSREF", "Bolt", "C1", "I1", false) +
                             reference("inBase", "ECLASSREF", "Bolt", "C1", "I1", true) +
                             reference("otherInst", "ECLASSREF", "Bolt", "C1", "I2", false) +
                             reference("otherId", "ECLASSREF", "Bolt", "C2", "I1", false) +
                             reference("otherClass", "ECLASSREF", "bolt", "C1", "I1", false) +
                             reference("otherRecord", "ECLASSREFX", "Bolt", "C1", "I1", false) +
                             "ANNOTATIONFEAT { TAG { \"noProps\" } " + facd(record("ECLASSREF")) + " } }";
    metaObjectC tree = parsed(text.c_str());
    m3dAnnotationSetC set(tree.getTreePtr(), 0);

    metaObjectC classified = parsed("DOCCLASSIFYIDINFO { CLASSID { \"C1\" } INSTID { \"I1\" } }");
    mDocClassifyIdInfoC info(classified.getTreePtr(), 0);
    // Only the record named exactly ECLASSREF, with class name "Bolt" and both ids equal to the
    // info, matches. "inBase" shows that a class name found in the base instance counts.
    m3dAnnotationListT found = set.getAnnotationsByClassReference("Bolt", info);
    EXPECT_EQ(tagsOf(found), "hit inBase");

    // Missing properties read as empty strings on both sides.
    metaObjectC empty = parsed("DOCCLASSIFYIDINFO");
    mDocClassifyIdInfoC none(empty.getTreePtr(), 0);
    // With an empty name and an info without ids, only the record whose three properties are all
    // missing compares equal.
    m3dAnnotationListT blanks = set.getAnnotationsByClassReference("", none);
    EXPECT_EQ(tagsOf(blanks), "noProps");
}

TEST(AnnotationSets, ScalingAndTransformingTheListReachesEachSetByItsKey) {
    const char* text =
        "ANNOTATIONSETS { "
        "ANNOTATIONSETFACE { ANNOTATIONFACE { POINT3D { 1 2 3 } VEC3D { 1 0 0 } } } "
        "ANNOTATIONSETFEAT { ANNOTATIONFEAT { POINT3D { 1 2 3 } } ANNOTATIONFACE { POINT3D { 1 2 3 } } } "
        "ANNOTATIONSETCOSDRAWS { ANNOTATIONPOINT { POINT3D { 1 1 1 } } "
        "ANNOTATIONCOSSKETCH { MAT { 1 0 0 0 0 1 0 0 0 0 1 0 1 2 3 1 } COSSHAPES { LINE { POINT { 1 1 } POINT { 2 3 } } } } } "
        "ANNOTATIONSETPOINT { ANNOTATIONPOINT { POINT3D { 1 1 1 } } } }";
    metaObjectC tree = parsed(text);
    m3dAnnotationSetsC sets(tree.getTreePtr(), 0);
    // Scaling the whole list by 2 moves the face point from (1, 2, 3) to (2, 4, 6). The direction
    // is a vector, so it keeps (1, 0, 0).
    EXPECT_EQ(sets.scale(2), 1);

    m3dAnnotationFaceC face(m3dAnnotationSetC(tree.getChildAt(0), 0).getAt(0), 0);
    double p[3], d[3];
    face.getPoint(p);
    face.getDirection(d);
    expectNear(valuesOf(p, 3), {2, 4, 6});
    expectNear(valuesOf(d, 3), {1, 0, 0});
    // The feature set keeps its children as they were; so does the
    // cosmetic set with its point.
    EXPECT_EQ(textOf(tree.getChildAt(1)),
              "ANNOTATIONSETFEAT { ANNOTATIONFEAT { POINT3D { 1 2 3 } } ANNOTATIONFACE { POINT3D { 1 2 3 } } }");
    // Scaling the feature set directly also returns 0, which tells the caller nothing was changed.
    EXPECT_EQ(m3dGeomOpBaseC(tree.getChildAt(1), 0).scale(2), 0);
    // Inside the cosmetic set only the sketch changes: its MAT translation goes from (1, 2, 3) to
    // (2, 4, 6) and its 2D points double. The ANNOTATIONPOINT stays at (1, 1, 1).
    EXPECT_EQ(textOf(tree.getChildAt(2)),
              "ANNOTATIONSETCOSDRAWS { ANNOTATIONPOINT { POINT3D { 1 1 1 } } ANNOTATIONCOSSKETCH { "
              "MAT { 1 0 0 0 0 1 0 0 0 0 1 0 2 4 6 1 } COSSHAPES { LINE { POINT { 2 2 } POINT { 4 6 } } } } }");

    // A translation moves only the point; a quarter turn about z turns the
    // direction.
    EXPECT_EQ(sets.transform(translation(10, 0, 0).m), 1);
    face.getPoint(p);
    face.getDirection(d);
    expectNear(valuesOf(p, 3), {12, 4, 6});
    expectNear(valuesOf(d, 3), {1, 0, 0});
    // The turn sends the direction (1, 0, 0) to (0, 1, 0), while the feature set is still left
    // untouched.
    sets.transform(turnAboutZ90().m);
    face.getDirection(d);
    expectNear(valuesOf(d, 3), {0, 1, 0});
    EXPECT_EQ(textOf(tree.getChildAt(1)),
              "ANNOTATIONSETFEAT { ANNOTATIONFEAT { POINT3D { 1 2 3 } } ANNOTATIONFACE { POINT3D { 1 2 3 } } }");
    m3dAnnotationPointC point(m3dAnnotationSetC(tree.getChildAt(3), 0).getAt(0), 0);
    double q[3];
    point.getPoint().getPoint3d(q, nullptr);
    // The point set annotation goes through all three steps: (1, 1, 1) scales to (2, 2, 2),
    // translates to (12, 2, 2), and the turn (x, y) to (-y, x) gives (-2, 12, 2).
    expectNear(valuesOf(q, 3), {-2, 12, 2});
}

TEST(AnnotationThreads, AccessorsReadAndWriteTheSizesAndPoints) {
    metaObjectC tree = parsed(
        "ANNOTATIONTHREAD { THDESC { \"M10\" } THSTDNAME { \"ISO\" } ANNOTATIONTHREADSPEC { ANNOTATIONCYLTHREADSPEC { "
        "THDIA { 10 } THFEATDIA { 8.5 } THLEN { 20 } ANNOTHAXISPNT { 1 0 0 } ANNOTHAXISDIR { 0 0 1 } "
        "ANNOFTDIAENDPNT { 1 2 } } } }");
    m3dAnnotationThreadC thread(tree.getTreePtr(), 0);
    EXPECT_EQ(thread.getThreadDescription().toStdString(), "M10");
    EXPECT_EQ(thread.getStandardName().toStdString(), "ISO");
    // The sizes record, read and written through the helpers its accessors
    // forward to.
    metaObjectC sizes(threadSizesNode(tree.getTreePtr()), 0);
    ASSERT_TRUE(sizes.isValid());
    int found = 0;
    // A missing size reads as 0 and reports found 0. The read does not create it; the later scale
    // does.
    EXPECT_EQ(threadSizeValue(sizes, "THPITCH", &found), 0.0);
    EXPECT_EQ(found, 0);

    // Scaling by 2 doubles the lengths: THDIA from 10 to 20, THFEATDIA from 8.5 to 17 and THLEN
    // from 20 to 40. The axis start point moves from (1, 0, 0) to (2, 0, 0), while the axis
    // direction stays a unit vector.
    EXPECT_EQ(thread.scale(2), 1);
    EXPECT_EQ(threadSizeValue(sizes, "THDIA", &found), 20);
    EXPECT_EQ(found, 1);
    // A null found pointer is accepted when the caller does not need the flag.
    EXPECT_EQ(threadSizeValue(sizes, "THFEATDIA", nullptr), 17);
    EXPECT_EQ(threadSizeValue(sizes, "THLEN", nullptr), 40);
    EXPECT_EQ(threadSizeValue(sizes, "THPITCH", &found), 0.0);  // created by the scale
    EXPECT_EQ(found, 1);
    double p[3];
    // The template argument selects which point record under the sizes node is read.
    threadSizePoint<m3dAnnotationThreadAxisStartPointC>(sizes, p);
    expectNear(valuesOf(p, 3), {2, 0, 0});
    threadSizePoint<m3dAnnotationThreadAxisDirectionC>(sizes, p);
    expectNear(valuesOf(p, 3), {0, 0, 1});
    // A point that does not hold three values reads as the origin; a setter
    // rebuilds it with three.
    threadSizePoint<m3dAnnotationThreadFeatureDiameterEndPointC>(sizes, p);
    expectNear(valuesOf(p, 3), {0, 0, 0});
    const double end[3] = {4, 5, 6};
    // The stored end point had only the two values 1 and 2; after this write it holds three values
    // and reads back exactly.
    setThreadSizePoint<m3dAnnotationThreadFeatureDiameterEndPointC>(sizes, end);
    threadSizePoint<m3dAnnotationThreadFeatureDiameterEndPointC>(sizes, p);
    expectNear(valuesOf(p, 3), {4, 5, 6});
    // Overwrites the THPITCH of 0 that the scale created.
    setThreadSizeValue(sizes, "THPITCH", 1.25);
    EXPECT_EQ(threadSizeValue(sizes, "THPITCH", nullptr), 1.25);
    // Neither the scale nor the setters touch the description stored outside the sizes record.
    EXPECT_EQ(thread.getThreadDescription().toStdString(), "M10");
}

TEST(AnnotationCustomDims, ViewNumbersGiveTheStandardViewMatrices) {
    struct caseS {
        const char* viewNr;
        // The image of x is read from entries 0 to 2 and the image of z from entries 8 to 10 of
        // the matrix.
        valuesT x, z;  // the images of (1, 0, 0) and (0, 0, 1)
    };
    const caseS cases[] = {
        {"VIEWNR { 0 }", {1, 0, 0}, {0, 0, 1}},   {"VIEWNR { 1 }", {-1, 0, 0}, {0, 0, -1}},
        {"VIEWNR { 2 }", {0, 0, -1}, {1, 0, 0}},  {"VIEWNR { 3 }", {0, 0, 1}, {-1, 0, 0}},
        {"VIEWNR { 4 }", {1, 0, 0}, {0, 1, 0}},   {"VIEWNR { 5 }", {1, 0, 0}, {0, -1, 0}},
        {"VIEWNR { 6 }", {1, 0, 0}, {0, 0, 1}},   {"VIEWNR { -1 }", {1, 0, 0}, {0, 0, 1}},
        {"", {1, 0, 0}, {0, 0, 1}},               {"VIEWNR { \"2\" }", {1, 0, 0}, {0, 0, 1}},
    };
    for (const caseS& c : cases) {
        SCOPED_TRACE(c.viewNr);
        metaObjectC tree = parsed((std::string("ANNOCUSTDIMVIEW { ") + c.viewNr + " }").c_str());
        double m[16];
        m3dAnnotationCustomDimViewC(tree.getTreePtr(), 0).getViewMatrix(m);
        expectNear(valuesOf(m, 3), c.x);
        expectNear(valuesOf(m + 8, 3), c.z);
        // Neither the translation slots nor the last column may carry anything.
        EXPECT_EQ(m[3] + m[7] + m[11] + m[12] + m[13] + m[14], 0.0);
        EXPECT_EQ(m[15], 1.0);
        // Checks that the stored second axis, entries 4 to 6, has unit length.
        EXPECT_EQ(m[5] * m[5] + m[4] * m[4] + m[6] * m[6], 1.0);
    }
}

TEST(AnnotationCustomDims, ScaleAndTransformMoveReferencePointsAndTextPositionsOnly) {
    const char* text =
        "ANNOCUSTDIMP2P { ANNOCUSTDIMTYPE { \"PARALLEL\" } ANNOCUSTDIMREFPOINTS { "
        "ANNOCUSTDIMREFPOINT { POINT3D { 1 0 0 } ANNOCUSTDIMREFPOINTCN { \"a\" } } "
        "ANNOCUSTDIMREFPOINT { POINT3D { 0 2 0 } ANNOCUSTDIMREFPOINTCN { \"b\" } } } "
        "ANNOCUSTDIMVIEWLIST { ANNOCUSTDIMVIEW { VIEWNR { 2 } VIEWTEXT { \"L\" } VIEWTEXTALIGN { 1 } "
        "ANNOCUSTOMDIMVIEWTEXTPOST { 1 1 1 } } ANNOCUSTDIMVIEW { VIEWNR { 4 } ANNOCUSTOMDIMVIEWTEXTPOST { 0 0 3 } } } }";
    metaObjectC tree = parsed(text);
    m3dGeomOpBaseC generic(tree.getTreePtr(), 0);
    // Through the generic base, only reference points and text positions change. For example, (1,
    // 0, 0) scales to (2, 0, 0) and then translates to (2, 0, 10), and the text position (0, 0, 3)
    // goes to (0, 0, 6) and then (0, 0, 16). The type, view numbers, text and alignment keep their
    // values.
    EXPECT_EQ(generic.scale(2), 1);
    EXPECT_EQ(generic.transform(translation(0, 0, 10).m), 1);
    EXPECT_EQ(textOf(tree.getTreePtr()),
              "ANNOCUSTDIMP2P { ANNOCUSTDIMTYPE { \"PARALLEL\" } ANNOCUSTDIMREFPOINTS { "
              "ANNOCUSTDIMREFPOINT { POINT3D { 2 0 10 } ANNOCUSTDIMREFPOINTCN { \"a\" } } "
              "ANNOCUSTDIMREFPOINT { POINT3D { 0 4 10 } ANNOCUSTDIMREFPOINTCN { \"b\" } } } "
              "ANNOCUSTDIMVIEWLIST { ANNOCUSTDIMVIEW { VIEWNR { 2 } VIEWTEXT { \"L\" } VIEWTEXTALIGN { 1 } "
              "ANNOCUSTOMDIMVIEWTEXTPOST { 2 2 12 } } ANNOCUSTDIMVIEW { VIEWNR { 4 } ANNOCUSTOMDIMVIEWTEXTPOST { 0 0 16 } } "
              "} }");

    // The typed accessors read back the same moved values that the tree text shows.
    m3dAnnotationCustomDimP2PC dim(tree.getTreePtr(), 0);
    EXPECT_EQ(dim.getType().toStdString(), "PARALLEL");
    m3dAnnotationCustomDimRefPointListC points = dim.getRefPoints();
    ASSERT_EQ(points.getCount(), 2);
    double p[3];
    points.getAt(1).getPoint(p);
    expectNear(valuesOf(p, 3), {0, 4, 10});
    EXPECT_EQ(points.getAt(1).getPointName().toStdString(), "b");
    m3dAnnotationCustomDimViewListC views = dim.getViews();
    ASSERT_EQ(views.getCount(), 2);
    m3dAnnotationCustomDimViewC view = views.getAt(0);
    EXPECT_EQ(view.getViewNumber(), 2);
    EXPECT_EQ(view.getViewText().toStdString(), "L");
    EXPECT_EQ(view.getTextAlignment(), 1);
    view.getTextPosition(p);
    expectNear(valuesOf(p, 3), {2, 2, 12});

    // Missing lists appear empty; a view without a position gets an empty one.
    metaObjectC bare = parsed("ANNOCUSTDIMP2P { ANNOCUSTDIMREFPOINTS { ANNOCUSTDIMREFPOINT } }");
    // Scaling adds an empty POINT3D to the point record that had none and an empty view list after
    // the reference points.
    EXPECT_EQ(m3dGeomOpBaseC(bare.getTreePtr(), 0).scale(2), 1);
    EXPECT_EQ(textOf(bare.getTreePtr()),
              "ANNOCUSTDIMP2P { ANNOCUSTDIMREFPOINTS { ANNOCUSTDIMREFPOINT { POINT3D } } ANNOCUSTDIMVIEWLIST }");
    metaObjectC lone = parsed("ANNOCUSTDIMVIEW { VIEWNR { 1 } }");
    // A view scaled on its own gets an empty text position appended after VIEWNR.
    m3dGeomOpBaseC(lone.getTreePtr(), 0).scale(2);
    EXPECT_EQ(textOf(lone.getTreePtr()), "ANNOCUSTDIMVIEW { VIEWNR { 1 } ANNOCUSTOMDIMVIEWTEXTPOST }");
}

TEST(AnnotationCosmeticSketches, TheMatrixDefaultsToTheIdentityAndAMirrorKeepsTheShapesInPlace) {
    // A MAT with only three values reads as the identity, and so does a missing MAT.
    metaObjectC tree = parsed("ANNOTATIONCOSSKETCH { MAT { 1 2 3 } }");
    m3dAnnotationCosSketchC sketch(tree.getTreePtr(), 0);
    double m[16];
    sketch.getMatrix(m);
    expectNear(valuesOf(m, 16), {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1});
    metaObjectC none = parsed("ANNOTATIONCOSSKETCH");
    m3dAnnotationCosSketchC(none.getTreePtr(), 0).getMatrix(m);
    EXPECT_EQ(m[0] + m[5] + m[10] + m[15], 4.0);

    // Scale without a centre line creates none.
    metaObjectC scaled = parsed("ANNOTATIONCOSSKETCH { COSSHAPES { CIRCLE { POINT { 1 2 } RAD { 3 } } } }");
    // The circle centre doubles from (1, 2) to (2, 4) and the radius from 3 to 6. An identity MAT
    // is appended, because the sketch had none.
    EXPECT_EQ(m3dGeomOpBaseC(scaled.getTreePtr(), 0).scale(2), 1);
    EXPECT_EQ(textOf(scaled.getTreePtr()),
              "ANNOTATIONCOSSKETCH { COSSHAPES { CIRCLE { POINT { 2 4 } RAD { 6 } } } "
              "MAT { 1 0 0 0 0 1 0 0 0 0 1 0 0 0 0 1 } }");

    // A sketch placed at (1, 0, 5), mirrored in x: every shape point stays
    // where the mirror puts it, and the frame stays right-handed.
    metaObjectC placed = parsed(
        "ANNOTATIONCOSSKETCH { MAT { 1 0 0 0 0 1 0 0 0 0 1 0 1 0 5 1 } COSSHAPES { LINE { POINT { 1 2 } POINT { 3 4 } } } "
        "CENTER { POINT { 0 1 } POINT { 0 2 } } }");
    m3dAnnotationCosSketchC mirrored(placed.getTreePtr(), 0);
    // Negates x and keeps y, z and the origin.
    const double mirrorX[16] = {-1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    EXPECT_EQ(m3dGeomOpBaseC(placed.getTreePtr(), 0).transform(mirrorX), 1);
    mirrored.getMatrix(m);
    // The determinant of the stored 3x3 part stays positive, so the mirror is not kept in the
    // frame and must be applied to the shape coordinates.
    EXPECT_GT(m[8] * (m[1] * m[6] - m[2] * m[5]) + m[9] * (m[2] * m[4] - m[0] * m[6]) +
                  m[10] * (m[0] * m[5] - m[1] * m[4]),
              0.0);
    // Places a 2D point in 3D as x times entries 0 to 2, plus y times entries 4 to 6, plus the
    // translation in entries 12 to 14.
    auto placedAt = [&](const point2dS& q) {
        valuesT out(3);
        for (int c = 0; c < 3; ++c) out[size_t(c)] = q.x * m[c] + q.y * m[4 + c] + m[12 + c];
        return out;
    };
    mBaseLine2dC line(mirrored.getShapes().getChildAt(0), 0);
    // Before the mirror, the start point (1, 2) sat at (2, 2, 5) and the end point (3, 4) at (4,
    // 4, 5). After it they sit at (-2, 2, 5) and (-4, 4, 5), the mirror images of those places.
    expectNear(placedAt(line.getStartPoint()), {-2, 2, 5});
    expectNear(placedAt(line.getEndPoint()), {-4, 4, 5});
    m3dCenterLineC centre = mirrored.getCenterLine();
    // The centre line end (0, 2) sat at (1, 2, 5) and now sits at (-1, 2, 5).
    expectNear(placedAt(centre.getEndPoint()), {-1, 2, 5});

    // A plain turn changes only the matrix.
    metaObjectC turned = parsed("ANNOTATIONCOSSKETCH { COSSHAPES { LINE { POINT { 1 2 } POINT { 3 4 } } } }");
    // The sketch had no MAT, so the identity is turned and the result is exactly the turn matrix,
    // while the shape points keep their values.
    m3dGeomOpBaseC(turned.getTreePtr(), 0).transform(turnAboutZ90().m);
    EXPECT_EQ(textOf(turned.getTreePtr()),
              "ANNOTATIONCOSSKETCH { COSSHAPES { LINE { POINT { 1 2 } POINT { 3 4 } } } "
              "MAT { 0 1 0 0 -1 0 0 0 0 0 1 0 0 0 0 1 } }");
    // Writes the owner number as an integer property on the first sketch, which had no such child
    // before.
    sketch.setOwnerPartNr(7);
    EXPECT_EQ(getTypedProperty<metaObjIntC>(sketch, "COSSKETCHOWNERPARTNR"), 7);
}
