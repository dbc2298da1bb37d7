// Holes from drillings in a block of the stand-in: the hole data written,
// the profile at the plane's origin, the hole's cylinders in the body, the
// checks a drilling must pass and the frame of its plane.
#include <gtest/gtest.h>

#include <cmath>
#include <regex>

#include "m3dFeatDrilling.h"
#include "metaTestHelpers.h"
#include "seErrors.h"
#include "seHoles.h"
#include "seModel.h"
#include "seToolsFixture.h"
#include "testSupport.h"

namespace {

using setoolstest::toolsFixtureC;
namespace did = solidedge::dispid;
using sestandin::seFaceS;

// Used below for the expected volumes of cylinders and cones.
constexpr double kPi = 3.14159265358979323846;

// Keeps the parsed drilling tree, the part and the hole's plane as members, which the helpers and
// the tests share.
class holesTestC : public toolsFixtureC {
protected:
    void TearDown() override {
        // The tree and the part are released here, before the base fixture's own teardown runs.
        tree = metaObjectC();
        part = nullptr;
        toolsFixtureC::TearDown();
    }
    // A drilling from the block's top face (z 5) downwards at (10, 5).
    m3dFeatDrillingC drilling(const std::string& values) {
        // The drilling is built from the pointer of the tree kept in the member; each call
        // replaces the previous tree.
        tree = metatest::parsed(("DRILLING { NAME { \"D7\" } STARTPOINT { 10 5 5 } DIRECTION { 0 0 -1 } " + values + " }").c_str());
        return m3dFeatDrillingC(tree.getTreePtr(), 0);
    }
    sestandin::seDocumentC& state() { return *static_cast<sestandin::seDocumentC*>(sestandin::seObjectC::fromUnknown(part)); }
    sestandin::sePartModelS& model() { return state().state().model; }
    // The most recent hole data; back() needs at least one hole to have been made.
    const sestandin::seHoleDataS& holeData() { return model().holeData.back(); }
    // The hole of the drilling in the block.
    seCom::dispatchPtrT hole(m3dFeatDrillingC d) {
        seCom::dispatchPtrT system;
        // The plane is stored in the member so tests can check it after a failure; a null plane
        // returns an empty result here and createDrilling2 is never called.
        plane = createDrilling(d, part, system);
        if (!plane) return {};
        return createDrilling2(d, part, plane);
    }
    std::vector<std::wstring> holeDataCalls() { return calls({L"HoleData"}); }

    metaObjectC tree;
    seCom::dispatchPtrT part, plane;
};

TEST_F(holesTestC, CountersunkHoleInABlock) {
    part = plate(false);
    // The volume before the hole, so that the removed volume can be checked at the end.
    double volume = state().body().volume;
    clearJournal();
    ASSERT_TRUE(hole(drilling("DIAMETER { 6 } DEPTH { 12 } COUNTERSINKDEPTH { 1.5 } COUNTERSINKANGLE { 90 }")));
    auto added = calls({L"HoleDataCollection"});
    ASSERT_EQ(added.size(), 1u);
    // Add's first argument is 35, the type that the hole data then holds.
    EXPECT_EQ(added[0].substr(0, added[0].find(L',')), L"Add method(35");
    // Member13 gets 9, the countersink's diameter: 6 + 2·1.5·tan 45° = 9; Member14 gets the 90°
    // angle; the last SetStartChamfer carries the depth 1.5 and half that angle, 45.
    EXPECT_EQ(holeDataCalls(), (std::vector<std::wstring>{
                                   L"Member14 put(90)", L"Member13 put(9)",
                                   L"SetEndChamfer method(0, missing, missing)",
                                   L"SetStartChamfer method(0, missing, missing)", L"ThreadDiameterOption put(1)",
                                   L"VBottomDimType put(145)", L"SetStartChamfer method(1, 1.5, 45)"}));
    EXPECT_EQ(holeData().type, 35);
    EXPECT_DOUBLE_EQ(holeData().number(13), 9);
    const auto& profile = model().profiles.back();
    ASSERT_EQ(profile.holePoints.size(), 1u);
    // The hole point sits at the profile's origin, the drilling's start point (10, 5, 5).
    EXPECT_EQ(profile.holePoints[0], std::make_pair(0.0, 0.0));
    auto holes = calls({L"Holes"});
    ASSERT_EQ(holes.size(), 1u);
    // The Holes call carries the depth 12 and the first hole data.
    EXPECT_NE(holes[0].find(L", 2, 12, HoleData 1)"), std::wstring::npos) << holes[0];
    EXPECT_FALSE(model().refPlanes.back().visible);
    // The body: a cone from radius 4.5 at the top face down to radius 3 at
    // depth 1.5, then a cylinder of radius 3 to depth 12 (z 5 to -7).
    const auto& body = state().body();
    std::vector<const seFaceS*> cylinders, cones;
    for (const auto& f : body.faces) {
        if (f.surface == seFaceS::surfaceE::cylinder) cylinders.push_back(&f);
        if (f.surface == seFaceS::surfaceE::cone) cones.push_back(&f);
    }
    ASSERT_EQ(cylinders.size(), 1u);
    ASSERT_EQ(cones.size(), 1u);
    EXPECT_NEAR(cylinders[0]->radius, 3, 1e-12);
    // The cylinder runs from z 3.5, the countersink's bottom at 5 − 1.5, down to z −7, that is 5 −
    // 12.
    EXPECT_NEAR(cylinders[0]->pointAt(0, cylinders[0]->p1min).z, 3.5, 1e-12);
    EXPECT_NEAR(cylinders[0]->pointAt(0, cylinders[0]->p1max).z, -7, 1e-12);
    const seFaceS& cone = *cones[0];
    sestandin::seVec3 top = cone.pointAt(0, cone.p1min), bottom = cone.pointAt(0, cone.p1max);
    EXPECT_NEAR(top.z, 5, 1e-12);
    EXPECT_NEAR(std::hypot(top.x - 10, top.y - 5), 4.5, 1e-12);
    EXPECT_NEAR(bottom.z, 3.5, 1e-12);
    EXPECT_NEAR(std::hypot(bottom.x - 10, bottom.y - 5), 3, 1e-12);
    // Its normal points into the removed space: up and towards the axis.
    sestandin::seVec3 n = cone.normalAt(0, 0.5 * (cone.p1min + cone.p1max));
    EXPECT_NEAR(n.z, std::sqrt(0.5), 1e-12);
    EXPECT_NEAR(std::hypot(n.x, n.y), std::sqrt(0.5), 1e-12);
    sestandin::seVec3 at = cone.pointAt(0, 0.5 * (cone.p1min + cone.p1max));
    // The radial part of the normal points against the offset from the axis at (10, 5), that is,
    // inwards.
    EXPECT_LT((at.x - 10) * n.x + (at.y - 5) * n.y, 0);
    // The opening joins the top face as its inner loop: no face of its own.
    int topFaces = 0;
    for (const auto& f : body.faces)
        if (f.surface == seFaceS::surfaceE::plane && std::fabs(f.frame.o.z - 5) < 1e-12) {
            ++topFaces;
            ASSERT_EQ(f.loops.size(), 2u);
            EXPECT_NEAR(f.loops[1][0].r, 4.5, 1e-12);
        }
    EXPECT_EQ(topFaces, 1);
    // The cylinder below the cone and the cone's frustum leave the volume.
    double frustum = kPi * 1.5 / 3 * (4.5 * 4.5 + 4.5 * 3 + 9);
    EXPECT_NEAR(body.volume, volume - kPi * 9 * 10.5 - frustum, 1e-6);
}

TEST_F(holesTestC, AVBottomEndsInAConeBeyondTheDepth) {
    part = plate(false);
    double volume = state().body().volume;
    ASSERT_TRUE(hole(drilling("DIAMETER { 6 } DEPTH { 4 } SINKANGLE { 118 }")));
    // A 118° sink angle gives a cone of half angle 59°, whose tip lies 3 / tan 59° ≈ 3 / 1.664 ≈
    // 1.80 below the cylinder's end.
    double tip = 3 / std::tan(59 * kPi / 180);
    const auto& body = state().body();
    int cones = 0;
    for (const auto& f : body.faces) {
        if (f.surface != seFaceS::surfaceE::cone) continue;
        ++cones;
        sestandin::seVec3 a = f.pointAt(0, f.p1min), b = f.pointAt(0, f.p1max);
        EXPECT_NEAR(std::max(a.z, b.z), 1, 1e-12);  // the cylinder's end at depth 4
        EXPECT_NEAR(std::min(a.z, b.z), 1 - tip, 1e-12);
    }
    EXPECT_EQ(cones, 1);
    // The cylinder, π·9·4, plus the tip cone, π·r²·h/3 with r 3 and h the tip height.
    EXPECT_NEAR(body.volume, volume - kPi * 9 * 4 - kPi * 9 * tip / 3, 1e-6);
}

TEST_F(holesTestC, AHoleAndItsDataComeBackFromTheFile) {
    part = plate(false);
    ASSERT_TRUE(hole(drilling("DIAMETER { 6 } DEPTH { 12 } COUNTERSINKDEPTH { 1.5 } COUNTERSINKANGLE { 90 } SINKANGLE { 118 }")));
    // The hole data, hole points, face IDs with their surface kinds, and the volume are copied
    // before the save, to compare with the reopened part.
    sestandin::seHoleDataS data = holeData();
    std::vector<std::pair<double, double>> points = model().profiles.back().holePoints;
    std::vector<std::pair<long, int>> faces;
    for (const auto& f : state().body().faces) faces.push_back({f.id, int(f.surface)});
    double volume = state().body().volume;

    std::wstring file = testsupport::scratchDir(L"secomtools-holes") + L"\\hole.par";
    // Removes any file left from an earlier run, so SaveAs writes a new one.
    DeleteFileW(file.c_str());
    seCom::call(part, did::document::SaveAs, {seCom::bstr(file.c_str())});
    seCom::call(part, did::document::Close);
    // The plane belongs to the closed document, so it is dropped before the reopen.
    plane = nullptr;
    part = seCom::callObject(seCom::getObject(application(), did::application::Documents), did::documents::Open,
                             {seCom::bstr(file.c_str())});
    ASSERT_TRUE(part);
    ASSERT_EQ(model().holeData.size(), 1u);
    EXPECT_EQ(holeData().type, 35);
    EXPECT_EQ(holeData().numbers, data.numbers);
    EXPECT_EQ(holeData().named, data.named);
    // The start chamfer's three arguments come back as one text: 1, 1.5 and 45.
    EXPECT_EQ(holeData().namedValue(L"SetStartChamfer"), L"1 1.5 45");
    EXPECT_EQ(model().profiles.back().holePoints, points);
    EXPECT_EQ(model().features.back().kind, sestandin::seFeatureS::kindE::hole);
    EXPECT_EQ(model().features.back().holeData, 0);
    std::vector<std::pair<long, int>> reopened;
    for (const auto& f : state().body().faces) reopened.push_back({f.id, int(f.surface)});
    // The same face IDs and surface kinds in the same order show that the body is rebuilt as it
    // was.
    EXPECT_EQ(reopened, faces);
    EXPECT_DOUBLE_EQ(state().body().volume, volume);
}

TEST_F(holesTestC, CounterboredHoleIsNamedAfterTheDrilling) {
    part = plate(false);
    tree = metatest::parsed("DRILLING { NAME { \"D4\" } STARTPOINT { 10 5 5 } DIRECTION { 0 0 -1 } DIAMETER { 6 } "
                            "DEPTH { 4 } COUNTERBOREDEPTH { 2 } COUNTERBOREDIAMETER { 10 } }");
    clearJournal();
    ASSERT_TRUE(hole(m3dFeatDrillingC(tree.getTreePtr(), 0)));
    // A counterbored hole's data is type 34, against 35 for the countersunk one.
    EXPECT_EQ(holeData().type, 34);
    EXPECT_DOUBLE_EQ(holeData().number(12), 2);
    EXPECT_DOUBLE_EQ(holeData().number(11), 10);
    EXPECT_TRUE(holeData().hasNumber(15));
    auto order = holeDataCalls();
    auto put23 = std::find(order.begin(), order.end(), L"Member23 put(6)");
    ASSERT_NE(put23, order.end());
    auto entries = sestandin::seJournalC::instance().entries();
    size_t holeAt = 0, dataAt = 0;
    // Finds the last AddFinite and the last Member23 in the journal; the hole must come before the
    // put.
    for (size_t i = 0; i < entries.size(); ++i) {
        if (entries[i].member == L"AddFinite") holeAt = i;
        if (entries[i].member == L"Member23") dataAt = i;
    }
    EXPECT_LT(holeAt, dataAt);
    EXPECT_TRUE(std::regex_match(model().features.back().name, std::wregex(L"D4[0-9]+")));
    // The counterbore's floor holds the hole's opening.
    int floors = 0;
    for (const auto& f : state().body().faces)
        if (f.surface == seFaceS::surfaceE::plane && std::fabs(f.frame.o.z - 3) < 1e-12 && f.loops.size() == 2) ++floors;
    EXPECT_EQ(floors, 1);
}

TEST_F(holesTestC, VBottomIsWrittenOnlyForASinkAngle) {
    part = plate(false);
    ASSERT_TRUE(hole(drilling("DIAMETER { 6 } DEPTH { 4 } SINKANGLE { 118 }")));
    // With a sink angle the dim type is 146 and the angle 118 is written; without one it is 145
    // and BottomAngle stays empty.
    EXPECT_EQ(holeData().namedValue(L"VBottomDimType"), L"146");
    EXPECT_EQ(holeData().namedValue(L"BottomAngle"), L"118");
    // The second hole's data is the newest, and holeData() reads that one.
    ASSERT_TRUE(hole(drilling("DIAMETER { 6 } DEPTH { 4 }")));
    EXPECT_EQ(holeData().namedValue(L"VBottomDimType"), L"145");
    EXPECT_EQ(holeData().namedValue(L"BottomAngle"), L"");
}

TEST_F(holesTestC, DrillingsThatCannotBecomeAHole) {
    struct caseS {
        const char* values;
        bool constructable;
    } cases[] = {
        {"DIAMETER { 8 } COUNTERBOREDIAMETER { 12 } COUNTERSINKDEPTH { 2 } COUNTERSINKANGLE { 90 }", true},
        {"DIAMETER { 8 } COUNTERBOREDIAMETER { 13 } COUNTERSINKDEPTH { 2 } COUNTERSINKANGLE { 90 }", false},
        {"DIAMETER { 8 } ENDCOUNTERSINKDEPTH { 1 }", false},
        {"DIAMETER { 8 } ENDCOUNTERBOREDIAMETER { 2e-6 }", false},
        {"DIAMETER { 8 } ENDCOUNTERBOREDEPTH { 1e-9 }", false},
        {"DIAMETER { 8 } CONIC { 1 }", false},
        {"DIAMETER { 8 } ANNOTATIONSETS { ANNOTATIONSETTHREAD { ANNOTATIONTHREAD { } ANNOTATIONTHREAD { } } }", false},
    };
    // In the first row the countersink's top, 8 + 2·2·tan 45° = 12, equals the counterbore
    // diameter; with 13 they differ and the drilling is refused; each other row brings an end
    // countersink, a tiny end counterbore, a CONIC value or two thread annotations, and is
    // refused.
    for (const auto& c : cases) EXPECT_EQ(isDrillingConstructable(drilling(c.values)), c.constructable) << c.values;
}

TEST_F(holesTestC, PlaneOfTheDrillingFollowsItsDirection) {
    part = newPart();
    struct caseS {
        const char* direction;
        std::vector<double> rows;
    } cases[] = {
        {"0 1 0", {1, 0, 0, 0, 0, 0, -1, 0, 0, 1, 0, 0, 5, 0, 0, 1}},
        // A short direction along y keeps the first product.
        {"0 0.5 0", {1, 0, 0, 0, 0, 0, -1, 0, 0, 1, 0, 0, 5, 0, 0, 1}},
        {"0 0 1", {-1, 0, 0, 0, 0, -1, 0, 0, 0, 0, 1, 0, 5, 0, 0, 1}},
    };
    // Each direction from (5, 0, 0) gives rows for x, y and z, then the origin: z is the
    // normalised direction and x × y = z; for (0, 1, 0), x is (1, 0, 0) and y is (0, 0, −1); for
    // (0, 0, 1), x is (−1, 0, 0) and y is (0, −1, 0).
    for (const auto& c : cases) {
        tree = metatest::parsed(("DRILLING { STARTPOINT { 5 0 0 } DIRECTION { " + std::string(c.direction) + " } }").c_str());
        m3dFeatDrillingC d(tree.getTreePtr(), 0);
        clearJournal();
        seCom::dispatchPtrT system;
        seCom::dispatchPtrT made = createDrilling(d, part, system);
        ASSERT_TRUE(made) << c.direction;
        ASSERT_TRUE(system);
        const auto& cs = model().coordinateSystems.back();
        // Compared entry by entry within 1e-12 against the expected 16 values.
        metatest::expectNear(std::vector<double>(cs.m, cs.m + 16), c.rows, 1e-12);
        EXPECT_FALSE(model().refPlanes.back().visible);
        auto planes = calls({L"RefPlanes"});
        ASSERT_EQ(planes.size(), 1u);
        EXPECT_NE(planes[0].find(L"AddNormalToCurve method("), std::wstring::npos);
        EXPECT_NE(planes[0].find(L", 14, CoordinateSystem CoordinateSystem_"), std::wstring::npos);
        EXPECT_NE(planes[0].find(L", 9, 0)"), std::wstring::npos) << planes[0];
        // The only call on the system reads its third axis.
        EXPECT_EQ(calls({L"CoordinateSystem"}), (std::vector<std::wstring>{L"Axis get(3)"}));
    }
    // No direction: nothing is created.
    size_t systems = model().coordinateSystems.size();
    // A zero direction yields no plane, and the count of coordinate systems stays as it was.
    tree = metatest::parsed("DRILLING { STARTPOINT { 5 0 0 } DIRECTION { 0 0 0 } }");
    m3dFeatDrillingC none(tree.getTreePtr(), 0);
    seCom::dispatchPtrT system;
    EXPECT_FALSE(createDrilling(none, part, system));
    EXPECT_EQ(model().coordinateSystems.size(), systems);
}

TEST_F(holesTestC, InvalidProfileAndFailedHoleAreErrors) {
    part = plate(false);
    sestandin::seFailureS f;
    f.objectClass = L"Profile";
    f.member = L"End";
    f.mode = sestandin::seFailureS::modeE::value;
    f.value = sestandin::seVariantC::ofLong(1);
    // With remaining at 1, only the next End call fails, answering 1 instead of its own result.
    f.remaining = 1;
    sestandin::seJournalC::instance().addFailure(f);
    try {
        hole(drilling("DIAMETER { 6 } DEPTH { 4 }"));
        FAIL();
    } catch (const errorC& e) {
        EXPECT_EQ(e.text.toStdString(), "Invalid Profile: D7");
    }
    f.objectClass = L"Feature";
    f.member = L"Status";
    // The same failure record is reused for the feature's Status, now answering the failed state.
    f.value = sestandin::seVariantC::ofLong(sestandin::seFeatureFailed);
    sestandin::seJournalC::instance().addFailure(f);
    clearJournal();
    try {
        hole(drilling("DIAMETER { 6 } DEPTH { 4 }"));
        FAIL();
    } catch (const errorC& e) {
        EXPECT_NE(e.text.toStdString().find("D7"), std::string::npos) << e.text.toStdString();
    }
    // After the failed status the feature is undone, as the last call on it shows.
    EXPECT_EQ(calls({L"Feature"}).back(), L"Undo method()");
}

// Each member the hole services call by name, failed: without the plane's
// collection, the axis or the new plane there is no plane and no hole (the
// drilling handler then builds the drilling's alternate history); the hole
// data's settings and the plane's and hole's by-name members report their
// failure by their result only, and the hole is made.
TEST_F(holesTestC, AFailingMemberCalledByNameLeavesItsResultEmpty) {
    part = plate(false);
    const std::string plain = "DIAMETER { 6 } DEPTH { 4 } SINKANGLE { 118 }";
    const std::string counterbored =
        "DIAMETER { 6 } DEPTH { 4 } COUNTERBOREDEPTH { 1 } COUNTERBOREDIAMETER { 9 } COUNTERSINKDEPTH { 1.5 } "
        "COUNTERSINKANGLE { 90 }";
    struct rowS {
        const wchar_t* cls;
        const wchar_t* member;
        // Passed to fail() as its count: -1 in every row except Visible, which fails once.
        int times;
        const std::string* values;
        bool made;
    } rows[] = {
        {L"PartDocument", L"RefPlanes", -1, &plain, false},
        {L"CoordinateSystem", L"Axis", -1, &plain, false},
        {L"RefPlanes", L"AddNormalToCurve", -1, &plain, false},
        {L"RefPlane", L"Visible", 1, &plain, true},
        {L"HoleData", L"SetEndChamfer", -1, &plain, true},
        {L"HoleData", L"SetStartChamfer", -1, &plain, true},
        {L"HoleData", L"SetNeckChamfer", -1, &counterbored, true},
        {L"HoleData", L"ThreadDiameterOption", -1, &plain, true},
        {L"HoleData", L"VBottomDimType", -1, &plain, true},
        {L"HoleData", L"BottomAngle", -1, &plain, true},
        // The counterbored hole reads "Status" only by name.
        {L"Feature", L"Status", -1, &counterbored, true},
    };
    for (const rowS& row : rows) {
        SCOPED_TRACE(testsupport::narrow(row.member));
        clearJournal();
        fail(row.cls, row.member, E_FAIL, row.times);
        seCom::dispatchPtrT made;
        // No row may throw: each failure either stops the work before the hole or is absorbed by
        // the failing call's result.
        EXPECT_NO_THROW(made = hole(drilling(*row.values)));
        sestandin::seJournalC::instance().clearFailures();
        EXPECT_EQ(bool(made), row.made);
        // A Holes call appears exactly when a hole was made.
        EXPECT_EQ(calls({L"Holes"}).size(), row.made ? 1u : 0u);
        // Rows that fail before the plane exists leave the member plane null.
        if (!row.made) EXPECT_FALSE(plane);
    }
}

}  // namespace

// The hole's plane is hidden through its own dispatch, by the dispatch id
// of a reference plane's Visible: no interface is asked of it first.
TEST_F(holesTestC, ThePlaneOfAHoleIsHiddenThroughItsOwnDispatch) {
    part = plate(false);
    for (const char* values : {"DIAMETER { 6 } DEPTH { 4 }",
                               "DIAMETER { 6 } DEPTH { 4 } COUNTERBOREDEPTH { 1 } COUNTERBOREDIAMETER { 9 }"}) {
        SCOPED_TRACE(values);
        m3dFeatDrillingC d = drilling(values);
        seCom::dispatchPtrT system;
        plane = createDrilling(d, part, system);
        // The plane and the system answer only IDispatch, under their type names.
        expectOnlyDispatchNamed(plane, L"RefPlane");
        expectOnlyDispatchNamed(system, L"CoordinateSystem");
        // Shown again, so that the hole's own put is the one that hides it.
        seCom::put(plane, did::refPlane::Visible, seCom::vbool(true));
        ASSERT_TRUE(model().refPlanes.back().visible);
        clearJournal();
        EXPECT_TRUE(createDrilling2(d, part, plane));
        EXPECT_FALSE(model().refPlanes.back().visible);
        // The last call on the reference plane is that hiding put.
        EXPECT_EQ(calls({L"RefPlane"}).back(), L"Visible put(false)");
    }
}
