// Threads on a boss: one hole data and thread per annotation, kept on the
// feature's record; a thread the CAD system reports unsound is removed; the
// length against the boss's thread face.
#include <gtest/gtest.h>

#include "partBuildFixture.h"
#include "seHoles.h"
#include "seThreads.h"

namespace {

namespace did = solidedge::dispid;

std::string annotation(const char* description, double length) {
    // One cylindrical thread annotation with pitch 1 and diameter 8 over the given length, from
    // (4, 0, 0) to (4, 0, 10) along the side of the boss.
    return std::string("ANNOTATIONTHREAD { THDESC { \"") + description +
           "\" } DESIGNUNITBASE { 1 } ANNOTATIONTHREADSPEC { ANNOTATIONCYLTHREADSPEC { THPITCH { 1 } THDIA { 8 } "
           "THFEATDIA { 8 } THLEN { " + metatest::num(length) +
           " } ANNOFTDIASTARTPNT { 4 0 0 } ANNOFTDIAENDPNT { 4 0 10 } } } }";
}

// A boss: a circle of radius 4 extruded 10, with the annotations.
std::string boss(const std::string& annotations) {
    // The ANNOTATIONSETS block is written only when annotations are given, so boss("") yields a
    // BASE with no annotation set at all.
    return "PARTPREFS { UNITBASE { 1 } } ITEMS { PLANE { NAME { \"P0\" } TYP { XY } } SKETCH { NAME { \"S1\" } "
           "SKETCHON { PLANE { \"P0\" } } LOOP { CIRCLE { POINT { 0 0 } RAD { 4 } } } } "
           "BASE { NAME { \"B1\" } TYP { EXTRUDE } USED { \"S1\" } PARAM { 10 0 0 } " +
           (annotations.empty() ? std::string() : "ANNOTATIONSETS { ANNOTATIONSETTHREAD { " + annotations + " } } ") + "} }";
}

class featureThreadsTestC : public buildtest::partBuildFixtureC {
protected:
    void SetUp() override {
        partBuildFixtureC::SetUp();
        // Writes the Threads configuration that the tests rely on to produce the thread text M8
        // from the M8 annotations.
        servicetest::writeConfiguration(L"velarix", "[Threads]\nM{\\d+}=M$1,,\n");
    }
};

TEST_F(featureThreadsTestC, TwoAnnotationsGiveTwoThreadsOnTheBossRecord) {
    build(boss(annotation("M8", 10) + " " + annotation("M8", 6)));
    run();
    auto added = calls({L"HoleDataCollection"});
    ASSERT_EQ(added.size(), 2u);
    // Each annotation adds one hole data, and the first argument of each is 37.
    for (auto& a : added) EXPECT_EQ(a.substr(0, a.find(L',')), L"Add method(37") << a;
    auto threads = calls({L"Threads"});
    ASSERT_EQ(threads.size(), 2u);
    // The first Threads call must name HoleData 1, 1.
    EXPECT_NE(threads[0].find(L"HoleData 1, 1, "), std::wstring::npos) << threads[0];
    ASSERT_EQ(model().threads.size(), 2u);
    for (const auto& t : model().threads) {
        EXPECT_TRUE(t.cylindrical);
        EXPECT_EQ(t.text, L"M8");  // the hole data's 25
    }
    ASSERT_EQ(part->features.size(), 1u);
    // Both threads are kept on the boss's own record, not as separate feature records.
    EXPECT_EQ(part->features[0].addedFeatures.size(), 2u);
    // The thread types passed: 29.
    auto entries = sestandin::seJournalC::instance().entries();
    // Every Threads call passes its fourth argument as an array of 4-byte integers.
    for (const auto& e : entries) {
        if (e.objectClass == L"Threads") {
            EXPECT_EQ(e.args[3].vt, VT_ARRAY | VT_I4);
        }
    }
}

TEST_F(featureThreadsTestC, UnsoundThreadIsRemovedAndItsHoleDataStays) {
    build(boss(annotation("M8", 10)));
    // With the thread reported failed, it is marked removed, its hole data stays, the record's
    // addedFeatures stays empty and the removal is logged with the thread's text.
    forceValue(L"Thread", L"ThreadStatus", sestandin::seFeatureFailed);
    run();
    ASSERT_EQ(model().threads.size(), 1u);
    EXPECT_TRUE(model().threads[0].removed);
    EXPECT_EQ(model().holeData.size(), 1u);
    EXPECT_EQ(part->features[0].addedFeatures.size(), 0u);
    EXPECT_TRUE(setoolstest::logHas("thread removed M8"));
}

TEST_F(featureThreadsTestC, FeatureWithoutAnnotationsMakesNoThreadCall) {
    build(boss(""));
    run();
    EXPECT_TRUE(calls({L"HoleDataCollection"}).empty());
    EXPECT_TRUE(calls({L"Threads"}).empty());
}

TEST_F(featureThreadsTestC, LengthAgainstTheBossThreadFace) {
    build(boss(""));
    run();
    seCom::dispatchPtrT feature = part->features[0].feature;
    // Length 10 matches the boss height and 9 falls short; the thread face measures 10 in both
    // cases, and the hole data gets number 20 for the full length or number 21 set to 9 for the
    // shorter one.
    for (double length : {10.0, 9.0}) {
        metaObjectC thread = metatest::parsed(("PART { PARTPREFS { UNITBASE { 1 } } " + annotation("M8", length) + " }").c_str());
        // Child 1 is the annotation, because child 0 is PARTPREFS.
        m3dAnnotationThreadC view(thread.getChildAt(1), 0);
        seCom::dispatchPtrT face, edge;
        ASSERT_TRUE(getThreadSelectGeometry(view, feature, face, edge));
        EXPECT_NEAR(getThreadFaceLength(face), 10, 1e-12);
        // Each pass adds its own hole data, so back() is the one that processThreadLength has just
        // filled.
        seCom::dispatchPtrT data = addHoleData(document, 37, 0.0);
        processThreadLength(feature, view, data);
        const auto& d = model().holeData.back();
        if (length == 10) {
            EXPECT_DOUBLE_EQ(d.number(20), 16);
            EXPECT_FALSE(d.hasNumber(21));
        } else {
            EXPECT_DOUBLE_EQ(d.number(21), 9);
            EXPECT_FALSE(d.hasNumber(20));
        }
    }
}

}  // namespace
