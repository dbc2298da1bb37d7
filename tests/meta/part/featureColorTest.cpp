// The face colour of a feature: read from exactly one colour annotation of
// the annotation sets, removed from every set, written as one feature
// annotation whose text is the colour instance.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "m3dAnnotation.h"
#include "m3dFeature.h"
#include "mRuntimeClass.h"
#include "metaTestHelpers.h"

using metatest::childKeys;
using metatest::parsed;
using metatest::textOf;
using metatest::str;

namespace {

// The text of an instance of the class with the double properties, in the
// order given.
std::string instanceText(const char* className, const std::vector<std::pair<const char*, double>>& properties) {
    // Builds one instance, names its class, then sets each listed property as a double, looking it
    // up by name and the double type key; the instance's text is what the annotations carry.
    mRCClassInstanceC instance = mRCClassInstanceC::create(1);
    instance.setName(className);
    mRCClassInstancePropertiesC list = instance.getProperties();
    for (const auto& p : properties)
        mRCClassInstanceDoublePropertyC(list.findProperty(str(p.first), mRCClassInstanceDoublePropertyC::typeKey()).getTreePtr(), 0)
            .setValue(p.second);
    return instance.getText(1, 0).toStdString();
}

std::string colorText(double r, double g, double b) {
    // The properties go in R, G, B order here, while one case below writes B, G, R to show the
    // reader matches them by name.
    return instanceText("SYS_FaceAttributeColor", {{"R", r}, {"G", g}, {"B", b}});
}

// Appends an annotation with the "FACD" text to the set (found or created)
// of the feature's annotation sets.
void addAnnotation(m3dFeatGenC& feature, const char* setKey, const char* annotationKey, const std::string& facd) {
    m3dAnnotationSetC set = feature.getAnnotationSets().getAnnotationSet(str(setKey));
    // Each call appends another annotation, so two calls on one set key give two annotations in
    // the same set, as the "two in one set" case needs.
    set.appendAnnotation(str(annotationKey)).setFacd(mzComStringC(facd.c_str(), -1));
}

std::vector<double> colorOf(m3dFeatGenC& feature, bool* read) {
    // Every slot starts at -1, and the tests expect all three -1 whenever the read fails, so a
    // failed getFaceColor must leave the array as it was.
    double rgb[3] = {-1, -1, -1};
    *read = feature.getFaceColor(rgb);
    return {rgb[0], rgb[1], rgb[2]};
}

}  // namespace

// With no ANNOTATIONSETS child, reading and removing find nothing, and neither call adds any node
// to the tree.
TEST(FeatureColor, AFeatureWithoutAnnotationSetsHasNoColourAndStaysAsItIs) {
    metaObjectC tree = parsed("BASE { NAME { \"B\" } }");
    m3dFeatGenC feature(tree.getTreePtr(), 0);
    // It starts true so that the false expected below shows getFaceColor wrote it.
    bool read = true;
    EXPECT_EQ(colorOf(feature, &read), (std::vector<double>{-1, -1, -1}));
    EXPECT_FALSE(read);
    EXPECT_FALSE(feature.removeFaceColor());
    EXPECT_EQ(textOf(tree.getTreePtr()), "BASE { NAME { \"B\" } }");
    // An unbound view given a null array still just answers false.
    EXPECT_FALSE(m3dFeatGenC().getFaceColor(nullptr));
}

TEST(FeatureColor, OnlyASingleColourAnnotationIsRead) {
    struct annotationS {
        const char* set;
        std::string facd;
    };
    struct caseS {
        const char* what;
        std::vector<annotationS> annotations;
        bool read;
        std::vector<double> rgb;
    };
    const std::string red = colorText(1, 0, 0), blue = colorText(0, 0, 1);
    const caseS cases[] = {
        {"one colour among other annotations",
         {{"ANNOTATIONSETFEAT", instanceText("OTHER", {{"R", 5}})}, {"ANNOTATIONSETFACE", colorText(0.25, 0.5, 0.75)}},
         true,
         {0.25, 0.5, 0.75}},
        {"two in one set", {{"ANNOTATIONSETFEAT", red}, {"ANNOTATIONSETFEAT", blue}}, false, {-1, -1, -1}},
        {"two in two sets", {{"ANNOTATIONSETFEAT", red}, {"ANNOTATIONSETFACE", blue}}, false, {-1, -1, -1}},
        {"R and B only",
         {{"ANNOTATIONSETFEAT", instanceText("SYS_FaceAttributeColor", {{"R", 0.5}, {"B", 0.25}})}},
         true,
         {0.5, 0, 0.25}},
        {"matched by name, not position",
         {{"ANNOTATIONSETFEAT", instanceText("SYS_FaceAttributeColor", {{"B", 3}, {"G", 2}, {"R", 1}})}},
         true,
         {1, 2, 3}},
        {"a longer class name is no colour",
         {{"ANNOTATIONSETFEAT", instanceText("SYS_FaceAttributeColorX", {{"R", 1}})}},
         false,
         {-1, -1, -1}},
        {"an unreadable text is no colour", {{"ANNOTATIONSETFEAT", "{ {"}}, false, {-1, -1, -1}},
    };
    // Each case parses a fresh tree, so no annotations carry over from one case to the next.
    for (const caseS& c : cases) {
        SCOPED_TRACE(c.what);
        metaObjectC tree = parsed("BASE { }");
        m3dFeatGenC feature(tree.getTreePtr(), 0);
        for (const annotationS& a : c.annotations) addAnnotation(feature, a.set, "ANNOTATIONFEAT", a.facd);
        // Property G is never set in the "R and B only" case, yet it reads as 0, with read true.
        bool read = false;
        EXPECT_EQ(colorOf(feature, &read), c.rgb);
        EXPECT_EQ(read, c.read);
    }
}

TEST(FeatureColor, WritingMakesTheOneFeatureAnnotationThatReadsBack) {
    metaObjectC tree = parsed("BASE { NAME { \"B\" } }");
    m3dFeatGenC feature(tree.getTreePtr(), 0);
    const double first[3] = {1, 0.5, 0};
    feature.setFaceColor(first);

    // Writing to a bare feature creates ANNOTATIONSETS holding a single ANNOTATIONSETFEAT with a
    // single ANNOTATIONFEAT.
    metaTreePtrT sets = tree.findChild(str("ANNOTATIONSETS"));
    ASSERT_TRUE(sets);
    EXPECT_EQ(childKeys(sets), "ANNOTATIONSETFEAT");
    metaTreePtrT set = sets.getFirstChild();
    EXPECT_EQ(childKeys(set), "ANNOTATIONFEAT");
    m3dAnnotationC annotation(set.getFirstChild(), 0);
    EXPECT_EQ(annotation.getClassRecord().getName().toStdString(), "SYS_FaceAttributeColor");
    bool read = false;
    EXPECT_EQ(colorOf(feature, &read), (std::vector<double>{1, 0.5, 0}));
    EXPECT_TRUE(read);

    // A second colour replaces the annotation; other annotations stay.
    addAnnotation(feature, "ANNOTATIONSETFEAT", "ANNOTATIONFEAT", instanceText("OTHER", {}));
    const double second[3] = {0.1, 0.2, 0.3};
    // The old colour annotation is removed, the OTHER one stays first, and the new colour is
    // appended after it, so the set still holds two annotations.
    feature.setFaceColor(second);
    EXPECT_EQ(childKeys(set), "ANNOTATIONFEAT ANNOTATIONFEAT");
    EXPECT_EQ(m3dAnnotationC(set.getFirstChild(), 0).getClassRecord().getName().toStdString(), "OTHER");
    EXPECT_EQ(colorOf(feature, &read), (std::vector<double>{0.1, 0.2, 0.3}));
    EXPECT_TRUE(read);
}

TEST(FeatureColor, ColoursInEverySetAreReplacedAndRemoved) {
    metaObjectC tree = parsed("BASE { }");
    m3dFeatGenC feature(tree.getTreePtr(), 0);
    addAnnotation(feature, "ANNOTATIONSETFACE", "ANNOTATIONFACE", colorText(0, 0, 1));
    addAnnotation(feature, "ANNOTATIONSETFACE", "ANNOTATIONFACE", instanceText("OTHER", {}));

    // The colour just written is the one that reads back, not "two colours".
    const double green[3] = {0, 1, 0};
    // The blue colour sits in ANNOTATIONSETFACE; writing removes it there and adds the new one in
    // an ANNOTATIONSETFEAT set placed after the face set.
    feature.setFaceColor(green);
    bool read = false;
    EXPECT_EQ(colorOf(feature, &read), (std::vector<double>{0, 1, 0}));
    EXPECT_TRUE(read);
    metaTreePtrT sets = tree.findChild(str("ANNOTATIONSETS"));
    EXPECT_EQ(childKeys(sets), "ANNOTATIONSETFACE ANNOTATIONSETFEAT");
    // Only the OTHER annotation is left in the face set.
    EXPECT_EQ(childKeys(sets.getFirstChild()), "ANNOTATIONFACE");

    // Removal takes any text naming the class, in every set; the rest stays.
    addAnnotation(feature, "ANNOTATIONSETFACE", "ANNOTATIONFACE", instanceText("SYS_FaceAttributeColorX", {}));
    EXPECT_TRUE(feature.removeFaceColor());
    EXPECT_EQ(colorOf(feature, &read), (std::vector<double>{-1, -1, -1}));
    EXPECT_FALSE(read);
    // Removal empties the feature set but keeps the set node, and the face set keeps only OTHER.
    EXPECT_EQ(childKeys(sets.getFirstChild()), "ANNOTATIONFACE");
    EXPECT_EQ(childKeys(sets.getFirstChild().getNext()), "");
    // Nothing naming the class is left, so a second removal reports false.
    EXPECT_FALSE(feature.removeFaceColor());
}
