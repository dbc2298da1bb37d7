// Reference planes and the planes sketches lie on.
#include <gtest/gtest.h>

#include <cmath>

#include "partBuildFixture.h"
#include "planesAndSketches.h"
#include "seErrors.h"
#include "testSupport.h"

using metatest::num;

namespace {

namespace did = solidedge::dispid;

class planeTestC : public buildtest::partBuildFixtureC {
protected:
    // Every journaled call on a RefPlanes object, in call order. The tests use it to see whether a
    // plane was added or only fetched.
    std::vector<std::wstring> parallelCalls() { return callsOf(L"RefPlanes"); }
    const sestandin::seRefPlaneS& lastPlane() { return model().refPlanes.back(); }
};

TEST_F(planeTestC, PrincipalPlanesAreTakenNotCreated) {
    build("ITEMS { PLANE { NAME { \"Y\" } TYP { YZ } } }");
    run();
    // Still three planes: the principal planes already exist, and YZ is fetched with Item(2)
    // rather than added.
    EXPECT_EQ(model().refPlanes.size(), 3u);
    EXPECT_EQ(parallelCalls(), (std::vector<std::wstring>{L"Item method(2)"}));
    // The YZ plane's normal is +x, so its component 0 is 1.
    EXPECT_DOUBLE_EQ(part->planes[0].normal[0], 1);
}

TEST_F(planeTestC, OffsetPlanesTakeTheSideFromFlagDistanceAndParent) {
    build("ITEMS { PLANE { NAME { \"P0\" } TYP { XY } } "
          "PLANE { NAME { \"P1\" } TYP { OFF_TO_PLANE } PARAM { 0 -3 \"P0\" } } "
          "PLANE { NAME { \"P2\" } TYP { XY } MAT { 1 0 0 0 0 -1 0 0 0 0 -1 0 0 0 0 1 } } "
          "PLANE { NAME { \"P3\" } TYP { OFF_TO_PLANE } PARAM { 1 4 \"P2\" } } "
          "PLANE { NAME { \"P4\" } TYP { OFF_TO_PLANE } PARAM { 1 4e-7 \"P0\" } } }");
    run();
    std::vector<std::wstring> added;
    for (auto& line : parallelCalls())
        if (line.rfind(L"AddParallelByDistance", 0) == 0) added.push_back(line);
    // There are three offset planes but only two adds, because P4 makes no call. P1 (flag 0,
    // distance -3 on P0) is passed distance 3 with side 1 and lands at z -3. P3 (flag 1, distance
    // 4 on the reversed P2) gets side 2 and lands at z 4. Both calls name RefPlane XY, since P2 is
    // the XY plane with a matrix.
    EXPECT_EQ(added, (std::vector<std::wstring>{
                         L"AddParallelByDistance method(RefPlane XY, 3, 1, missing, missing, 0, missing)",
                         L"AddParallelByDistance method(RefPlane XY, 4, 2, missing, missing, 0, missing)",
                     }));
    EXPECT_DOUBLE_EQ(part->planes[1].point[2], -3);
    // P2's MAT flips y and z, so its meta normal is -z and the record reports it as reversed.
    EXPECT_TRUE(part->planes[2].isReversed());
    EXPECT_DOUBLE_EQ(part->planes[3].point[2], 4);
    // A distance below 1e-6 reuses the parent's plane.
    EXPECT_EQ(part->planes[4].refPlane.GetInterfacePtr(), part->planes[0].refPlane.GetInterfacePtr());
    // Five planes are the three principal planes plus the ones added for P1 and P3. P2 reuses XY
    // and P4 reuses P0's plane.
    EXPECT_EQ(model().refPlanes.size(), 5u);
}

TEST_F(planeTestC, EveryFlagSignAndParentCombinationOffsetsAlongTheMetaNormal) {
    // P0 lies on XY with the meta normal +z; P2 on XY too, its meta normal
    // -z (reversed). The side flag offsets against the meta normal, a
    // negative distance as well, so z = (flag ? -1 : 1) * distance * (meta
    // normal z).
    struct caseS {
        // The PARAM text: the side flag, the signed distance and the parent's name.
        const char* param;
        // The side argument AddParallelByDistance is expected to receive. Side 1 pairs with z -3
        // and side 2 with a positive z in every row.
        const wchar_t* side;
        // The expected z of the new plane's origin. For example, "1 -3 P2" gives -1 * -3 * -1 =
        // -3.
        double z;
    } cases[] = {
        {"0 3 \"P0\"", L"2", 3},   {"1 3 \"P0\"", L"1", -3},  {"0 -3 \"P0\"", L"1", -3}, {"1 -3 \"P0\"", L"2", 3},
        {"0 3 \"P2\"", L"1", -3},  {"1 4 \"P2\"", L"2", 4},   {"0 -3 \"P2\"", L"2", 3},  {"1 -3 \"P2\"", L"1", -3},
    };
    for (const auto& c : cases) {
        // The tree is rebuilt on each pass, so P1 is always the third record, planes[2].
        build(std::string("ITEMS { PLANE { NAME { \"P0\" } TYP { XY } } "
                          "PLANE { NAME { \"P2\" } TYP { XY } MAT { 1 0 0 0 0 -1 0 0 0 0 -1 0 0 0 0 1 } } "
                          "PLANE { NAME { \"P1\" } TYP { OFF_TO_PLANE } PARAM { ") +
              c.param + " } } }");
        clearJournal();
        run();
        std::vector<std::wstring> added;
        for (auto& line : parallelCalls())
            if (line.rfind(L"AddParallelByDistance", 0) == 0) added.push_back(line);
        ASSERT_EQ(added.size(), 1u) << c.param;
        // Only the side and the trailing arguments are checked, not the distance.
        EXPECT_NE(added[0].find(std::wstring(L", ") + c.side + L", missing, missing, 0, missing)"), std::wstring::npos)
            << c.param << ": " << testsupport::narrow(added[0]);
        EXPECT_NEAR(part->planes[2].point[2], c.z, 1e-12) << c.param;
        EXPECT_NEAR(lastPlane().frame.o.z, c.z, 1e-12) << c.param;
    }
}

TEST_F(planeTestC, AForcedDirectionPlacesASketchOnAReversedPlaneByItsMatrix) {
    build("ITEMS { PLANE { NAME { \"P0\" } TYP { XY } } "
          "PLANE { NAME { \"P2\" } TYP { XY } MAT { 1 0 0 0 0 -1 0 0 0 0 -1 0 0 0 0 1 } } "
          "SKETCH { NAME { \"S0\" } SKETCHON { PLANE { \"P0\" } } } "
          "SKETCH { NAME { \"S2\" } SKETCHON { PLANE { \"P2\" } } MAT { 1 0 0 0 0 -1 0 0 0 0 -1 0 0 0 2 1 } } }");
    run();
    // Only P0 and P2 have plane records; the sketches add none.
    ASSERT_EQ(part->planes.size(), 2u);
    struct caseS {
        const char* sketch;
        bool force;
        bool ownPlane;  // a new plane from the sketch's matrix, else the record's
    } cases[] = {{"S2", true, true}, {"S2", false, false}, {"S0", true, false}};
    for (const auto& c : cases) {
        metaTreePtrT node;
        for (metaTreePtrT n = nodeOf("SKETCH"); n; n = n.getNext())
            if (m3dSketchC(n, 0).getName().toStdString() == c.sketch) node = n;
        ASSERT_TRUE(node) << c.sketch;
        m3dSketchC sketch(node, 0);
        size_t planes = model().refPlanes.size();
        seCom::dispatchPtrT refPlane;
        sePlaneDataC* record = nullptr;
        // getSketchPlane fills refPlane and record as out-parameters. The record is the SKETCHON
        // plane's in every case.
        getSketchPlane(sketch, part.get(), refPlane, record, c.force);
        sePlaneDataC& expected = part->planes[c.sketch == std::string("S2") ? 1 : 0];
        EXPECT_EQ(record, &expected) << c.sketch << c.force;
        EXPECT_EQ(model().refPlanes.size(), planes + (c.ownPlane ? 1 : 0)) << c.sketch << c.force;
        if (c.ownPlane) {
            EXPECT_NE(refPlane.GetInterfacePtr(), expected.refPlane.GetInterfacePtr());
            // S2's matrix flips z and carries the translation (0, 0, 2), so the new plane has
            // normal -z and lies at z 2.
            EXPECT_NEAR(lastPlane().frame.n.z, -1, 1e-12);
            EXPECT_NEAR(lastPlane().frame.o.z, 2, 1e-12);
        } else {
            EXPECT_EQ(refPlane.GetInterfacePtr(), expected.refPlane.GetInterfacePtr()) << c.sketch << c.force;
        }
    }
}

TEST_F(planeTestC, OffsetPlaneWithoutParentOrWithBadParamsFails) {
    // One parent name that was never built, and one PARAM with no name at all.
    for (const char* param : {"PARAM { 0 2 \"Q\" }", "PARAM { 0 2 }"}) {
        build(std::string("ITEMS { PLANE { NAME { \"P1\" } TYP { OFF_TO_PLANE } ") + param + " } }");
        try {
            run();
            FAIL() << param;
        } catch (const errorC& e) {
            // With no name in PARAM the message ends at the colon.
            EXPECT_EQ(e.text.toStdString(), std::string(param).find('Q') != std::string::npos ? "plane not found: Q"
                                                                                               : "plane not found: ");
        }
    }
}

TEST_F(planeTestC, AbsolutePlaneIsBuiltFromItsMatrix) {
    // The matrix rows are (1 0 0), (0 0 1) and (0 -1 0), with translation (0 7 0).
    build("ITEMS { PLANE { NAME { \"A\" } TYP { ABS_PLANE } MAT { 1 0 0 0 0 0 1 0 0 -1 0 0 0 7 0 1 } } }");
    run();
    std::vector<std::wstring> members;
    // Only member names are kept, with arguments cut at '('. A coordinate system is added from the
    // matrix, one of its axes is read, and a plane is added normal to that axis.
    for (auto& line : calls({L"CoordinateSystems", L"CoordinateSystem", L"RefPlanes"}))
        members.push_back(line.substr(0, line.find(L'(')));
    EXPECT_EQ(members, (std::vector<std::wstring>{L"AddByMatrix method", L"Axis get", L"AddNormalToCurve method"}));
    // The normal follows the matrix's third row (0 -1 0) and the point follows its translation.
    EXPECT_NEAR(part->planes[0].normal[1], -1, 1e-12);
    EXPECT_NEAR(part->planes[0].point[1], 7, 1e-12);
}

TEST_F(planeTestC, SketchOnAnUnbuiltPlaneFails) {
    build("ITEMS { SKETCH { NAME { \"S\" } SKETCHON { PLANE { \"Q\" } } } }");
    // A sketch needs its named plane already recorded, and Q was never built.
    try {
        run();
        FAIL();
    } catch (const errorC& e) {
        EXPECT_EQ(e.text.toStdString(), "plane not found: Q");
    }
}

TEST_F(planeTestC, SketchWithoutPlaneOnAPartWithoutModelIsPlacedByItsMatrix) {
    build("ITEMS { SKETCH { NAME { \"S\" } SKETCHON { FACE { POINT3D { 0 0 5 } VEC3D { 0 0 1 } } } "
          "MAT { 1 0 0 0 0 1 0 0 0 0 1 0 0 0 5 1 } LOOP { CIRCLE { POINT { 0 0 } RAD { 1 } } } } }");
    run();
    // The part has no model to find the face in, so no plane record is attached.
    EXPECT_EQ(part->sketches[0].plane, nullptr);
    // The plane made from MAT's translation lies at z 5.
    EXPECT_NEAR(lastPlane().frame.o.z, 5, 1e-12);
}

TEST_F(planeTestC, SketchOnTheTopFaceOfABlock) {
    build("ITEMS { SKETCH { NAME { \"S\" } SKETCHON { FACE { POINT3D { 10 5 5 } VEC3D { 0 0 1 } } } "
          "LOOP { CIRCLE { POINT { 0 0 } RAD { 1 } } } } }",
          plate(false));
    ASSERT_TRUE(part->model);
    // Cleared after the build, so only the sketch's plane calls are seen.
    clearJournal();
    run();
    std::vector<std::wstring> added;
    for (auto& line : callsOf(L"RefPlanes")) added.push_back(line);
    ASSERT_EQ(added.size(), 1u);
    EXPECT_EQ(added[0].substr(0, added[0].find(L'(')), L"AddParallelByDistance method");
    // The plane is added at distance 0 with side 2 and 1 in the sixth argument, where offset
    // planes pass 0.
    EXPECT_NE(added[0].find(L", 0, 2, missing, missing, 1, missing)"), std::wstring::npos) << added[0];
}

TEST_F(planeTestC, FaceNormalMustAgreeToTheSixthDecimal) {
    build("", plate(false));
    // Unit normals tilted in x whose z is 1 - 1.1e-6 and 1 - 1e-6. The first misses the face and
    // the second matches it.
    const double c0 = 0.9999989, c1 = 0.999999;
    vectorC3d<double> point{10, 5, 5};
    EXPECT_FALSE(findPlanarFace(part->model, point, {std::sqrt(1 - c0 * c0), 0, c0}));
    EXPECT_TRUE(findPlanarFace(part->model, point, {std::sqrt(1 - c1 * c1), 0, c1}));
    // An empty model finds no face.
    EXPECT_FALSE(findPlanarFace({}, point, {0, 0, 1}));
}

// The faces along the ray are counted and taken by name: when either
// fails there is no face (and a sketch on it is placed by its matrix).
TEST_F(planeTestC, AFaceListWhoseCountOrItemsCannotBeReadHasNoFace) {
    build("", plate(false));
    vectorC3d<double> point{10, 5, 5};
    for (const wchar_t* member : {L"Count", L"Item"}) {
        sestandin::seFailureS failure;
        failure.objectClass = L"Faces";
        failure.member = member;
        // A failure stays in effect until it is cleared, so each pass fails only the one member.
        sestandin::seJournalC::instance().addFailure(failure);
        EXPECT_FALSE(findPlanarFace(part->model, point, {0, 0, 1})) << testsupport::narrow(member);
        sestandin::seJournalC::instance().clearFailures();
    }
    // With the failures cleared, the same lookup finds the face.
    EXPECT_TRUE(findPlanarFace(part->model, point, {0, 0, 1}));
}

TEST_F(planeTestC, NegativeSketchOnAnotherPlaneNameCreatesNoPlane) {
    // Names are compared exactly; without a plane the profile cannot be
    // made, so a sketch with a loop fails in the builder, one without
    // loops still gets its record.
    struct caseS {
        const char* plane;
        const char* loop;
        // Whether execute raises a COM error.
        bool fails;
    } cases[] = {{"Plane AB", "LOOP { CIRCLE { POINT { 0 0 } RAD { 1 } } }", true},
                 {"plane xy", "LOOP { CIRCLE { POINT { 0 0 } RAD { 1 } } }", true},
                 {"", "", false}};
    for (const auto& c : cases) {
        build(std::string("ITEMS { SKETCH { NAME { \"N\" } SKETCHON { PLANE { \"") + c.plane + "\" } } " + c.loop + " } }");
        // The negative handler is driven directly, with the application as its placement and
        // coordinate system 1, rather than through run().
        meta3dComNegSketchC negative;
        negative.placement = seCom::dispatchPtrT(application());
        negative.coordinateSystemNumber = 1;
        clearJournal();
        size_t planes = model().refPlanes.size();
        bool failed = false;
        try {
            negative.execute(reader, nodeOf("SKETCH").getFirstChild(), part.get());
        } catch (const _com_error&) {
            failed = true;
        }
        EXPECT_EQ(failed, c.fails) << c.plane;
        // No plane is requested for any of these names.
        EXPECT_TRUE(callsOf(L"RefPlanes").empty()) << c.plane;
        EXPECT_EQ(model().refPlanes.size(), planes) << c.plane;
        // A sketch that failed leaves no record.
        EXPECT_EQ(part->sketches.size(), c.fails ? 0u : 1u) << c.plane;
    }
}

TEST_F(planeTestC, NegativeSketchPlaneIsNormalToAnAxisOfThePlacement) {
    struct caseS {
        const char* plane;
        const wchar_t* axis;
        const wchar_t* kind;
    } cases[] = {{"Plane ZX", L"axis2", L"9"}, {"Plane YZ", L"axis1", L"10"}, {"Plane XY", L"axis3", L"9"}};
    for (const auto& c : cases) {
        build(std::string("ITEMS { SKETCH { NAME { \"N\" } SKETCHON { PLANE { \"") + c.plane +
              "\" } } LOOP { CIRCLE { POINT { 0 0 } RAD { 1 } } } } }");
        meta3dComNegSketchC negative;
        negative.placement = seCom::dispatchPtrT(application());
        negative.coordinateSystemNumber = 1;
        clearJournal();
        negative.execute(reader, nodeOf("SKETCH").getFirstChild(), part.get());
        std::vector<std::wstring> planes = callsOf(L"RefPlanes");
        ASSERT_EQ(planes.size(), 1u) << c.plane;
        EXPECT_NE(planes[0].find(c.axis), std::wstring::npos) << planes[0];
        // The plane is added normal to the named axis of the Base system. Only the axis and the
        // kind vary between cases.
        EXPECT_NE(planes[0].find(std::wstring(L", 14, CoordinateSystem Base, ") + c.kind + L", 0, missing)"),
                  std::wstring::npos)
            << planes[0];
        // A profile container exists, so the sketch was built on the new plane.
        EXPECT_EQ(part->sketches.back().profiles ? 1 : 0, 1);
    }
}

}  // namespace
