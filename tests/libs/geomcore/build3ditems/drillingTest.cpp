// Drillings: a hole where the CAD system can make one, else a warning and
// the drilling's replacement features, built next by the walk; the HISTORY
// walk; the negative part's drilling on the placement's first axis.
#include <gtest/gtest.h>

#include "drillings.h"
#include "engineTestHelpers.h"
#include "partBuildFixture.h"
#include "testSupport.h"

using setoolstest::logHas;

namespace {

const char* const kBlock =
    "PLANE { NAME { \"P0\" } TYP { XY } } SKETCH { NAME { \"S1\" } SKETCHON { PLANE { \"P0\" } } LOOP { "
    "LINE { POINT { 0 0 } POINT { 20 0 } } LINE { POINT { 20 0 } POINT { 20 10 } } LINE { POINT { 20 10 } POINT { 0 10 } } "
    "LINE { POINT { 0 10 } POINT { 0 0 } } } } BASE { NAME { \"B1\" } TYP { EXTRUDE } USED { \"S1\" } PARAM { 5 0 0 } } ";

// A drilling from the block's top at (10, 5); more values and children
// added as given.
std::string drilling(const char* name, const std::string& more = "") {
    return std::string("DRILLING { NAME { \"") + name +
           "\" } STARTPOINT { 10 5 5 } DIRECTION { 0 0 -1 } DIAMETER { 4 } DEPTH { 5 } " + more + " }";
}

// What the drilling is replaced by: a circle sketched on P0 and cut up.
const char* const kAlternates =
    "HISTORY { SKETCH { NAME { \"SA\" } SKETCHON { PLANE { \"P0\" } } LOOP { CIRCLE { POINT { 10 5 } RAD { 2 } } } } "
    "CUT { NAME { \"CA\" } TYP { EXTRUDE } USED { \"SA\" } PARAM { 5 0 0 } } }";

class drillingTestC : public buildtest::partBuildFixtureC {
protected:
    void SetUp() override {
        partBuildFixtureC::SetUp();
        if (auto fn = enginetest::standInExport<void (*)(const wchar_t*, const wchar_t*)>("tcTestTranslationSet"))
            fn(L"Msg_3dExport_002", L"In %1 a drilling was built from plain features");
    }
    std::vector<std::string> featureNames() {
        std::vector<std::string> out;
        for (uint64_t i = 0; i < part->features.size(); ++i) out.push_back(recordName(part->features[i]).toStdString());
        return out;
    }
    int warnings() {
        int n = 0;
        for (const auto& r : enginetest::logRecords()) n += r.text.rfind("Creation Warning: ", 0) == 0;
        return n;
    }
    std::string documentName() {
        std::wstring n = state().name();
        return std::string(n.begin(), n.end());
    }
};

TEST_F(drillingTestC, UnbuildableDrillingWarnsAndItsAlternatesAreBuiltNext) {
    build(std::string("ITEMS { ") + kBlock + drilling("D2", std::string("ENDCOUNTERSINKDEPTH { 1 } ") + kAlternates) + " }");
    run();
    EXPECT_TRUE(logHas("Drilling is not constructable in SE"));
    EXPECT_EQ(warnings(), 1);
    EXPECT_TRUE(logHas("Level =50"));
    EXPECT_TRUE(logHas("Source=Geometry engine"));
    EXPECT_TRUE(logHas("Msg   =In " + documentName() + " a drilling was built from plain features"));
    EXPECT_EQ(featureNames(), (std::vector<std::string>{"B1", "CA_ALT_D2"}));
    EXPECT_TRUE(part->findSketchData(mzComStringC("SA_ALT_D2")));
    ASSERT_EQ(model().features.size(), 2u);
    EXPECT_EQ(model().features[1].kind, sestandin::seFeatureS::kindE::extrudedCutout);
    EXPECT_EQ(buildtest::facesOf(body(), sestandin::seFaceS::surfaceE::cylinder), 1);
}

TEST_F(drillingTestC, HistoryItemBuildsTheDrillingsAlternatesThenTheNextChild) {
    build(std::string("ITEMS { ") + kBlock + "HISTORY { " +
          drilling("D2", std::string("ENDCOUNTERSINKDEPTH { 1 } ") + kAlternates) +
          " PLANE { NAME { \"P9\" } TYP { ZX } } } }");
    run();
    EXPECT_EQ(featureNames(), (std::vector<std::string>{"B1", "CA_ALT_D2"}));
    EXPECT_TRUE(part->findPlaneData(mzComStringC("P9")));
    // The plane came after the cut.
    auto calls = this->calls({L"ExtrudedCutouts", L"RefPlanes"});
    ASSERT_GE(calls.size(), 2u);
    EXPECT_EQ(calls.back().rfind(L"Item", 0), 0u) << calls.back();
}

TEST_F(drillingTestC, BuildableDrillingRecordsItsHole) {
    build(std::string("ITEMS { ") + kBlock + drilling("D3") + " }");
    run();
    EXPECT_EQ(warnings(), 0);
    EXPECT_EQ(featureNames(), (std::vector<std::string>{"B1", "D3"}));
    ASSERT_EQ(model().features.size(), 2u);
    EXPECT_EQ(model().features[1].kind, sestandin::seFeatureS::kindE::hole);
    EXPECT_TRUE(part->features[1].feature);
}

TEST_F(drillingTestC, HistoryWalkSkipsKeysWithoutHandler) {
    build("ITEMS { HISTORY { PLANE { NAME { \"P1\" } TYP { XY } } NOSUCHITEM { 1 } PLANE { NAME { \"P2\" } TYP { YZ } } } }");
    run();
    EXPECT_TRUE(part->findPlaneData(mzComStringC("P1")));
    EXPECT_TRUE(part->findPlaneData(mzComStringC("P2")));
}

TEST_F(drillingTestC, NegativeDrillingStandsOnThePlacementsFirstAxis) {
    build(std::string("ITEMS { ") + kBlock + drilling("D4") + " " + drilling("D5", "CONIC { 1 }") + " }");
    run("ITEMS");
    size_t before = part->features.size();
    meta3dComNegFeatDrillingC negative;
    negative.placement = seCom::dispatchPtrT(application());
    negative.coordinateSystemNumber = 1;
    clearJournal();
    metaTreePtrT d4 = nodeOf("DRILLING");
    negative.execute(reader, d4.getFirstChild(), part.get());
    EXPECT_FALSE(model().coordinateSystems[0].visible);
    auto planes = callsOf(L"RefPlanes");
    ASSERT_EQ(planes.size(), 1u);
    EXPECT_EQ(planes[0], L"AddNormalToCurve method(CoordinateSystem Base axis1, 14, CoordinateSystem Base, 10, 0)");
    auto axes = callsOf(L"CoordinateSystem");
    EXPECT_NE(std::find(axes.begin(), axes.end(), L"Axis get(1)"), axes.end());
    ASSERT_EQ(part->features.size(), before + 1);
    EXPECT_EQ(recordName(part->features[before]).toStdString(), "D4");

    // A conic drilling is replaced as in the part builder (it has no alternates here).
    enginetest::clearLog();
    negative.execute(reader, d4.getNext().getFirstChild(), part.get());
    EXPECT_EQ(part->features.size(), before + 1);
    EXPECT_EQ(warnings(), 1);
}

// The negative drilling reaches the plane's collection, the axis and the
// new plane by name: when one of them fails there is no plane, the hole's
// profile cannot be made on it and the handler raises; no hole is recorded.
TEST_F(drillingTestC, ANegativeDrillingWithoutItsPlaneRaisesAndRecordsNothing) {
    build(std::string("ITEMS { ") + kBlock + drilling("D4") + " }");
    run("ITEMS");
    size_t before = part->features.size();
    struct rowS {
        const wchar_t* cls;
        const wchar_t* member;
    } rows[] = {{L"PartDocument", L"RefPlanes"}, {L"CoordinateSystem", L"Axis"}, {L"RefPlanes", L"AddNormalToCurve"}};
    for (const rowS& row : rows) {
        SCOPED_TRACE(testsupport::narrow(row.member));
        meta3dComNegFeatDrillingC negative;
        negative.setApplication(seCom::dispatchPtrT(application()));
        negative.setCoordinateSystemNumber(1);
        sestandin::seFailureS failure;
        failure.objectClass = row.cls;
        failure.member = row.member;
        sestandin::seJournalC::instance().addFailure(failure);
        EXPECT_THROW(negative.execute(reader, nodeOf("DRILLING").getFirstChild(), part.get()), _com_error);
        sestandin::seJournalC::instance().clearFailures();
        EXPECT_EQ(part->features.size(), before);
    }
}

}  // namespace
