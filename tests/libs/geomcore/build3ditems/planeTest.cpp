// Reference planes and the planes sketches lie on.
#include <gtest/gtest.h>

#include <cmath>

#include "partBuildFixture.h"
#include "planesAndSketches.h"
#include "seErrors.h"

using metatest::num;

namespace {

namespace did = solidedge::dispid;

class planeTestC : public buildtest::partBuildFixtureC {
protected:
    std::vector<std::wstring> parallelCalls() { return callsOf(L"RefPlanes"); }
    const sestandin::seRefPlaneS& lastPlane() { return model().refPlanes.back(); }
};

TEST_F(planeTestC, PrincipalPlanesAreTakenNotCreated) {
    build("ITEMS { PLANE { NAME { \"Y\" } TYP { YZ } } }");
    run();
    EXPECT_EQ(model().refPlanes.size(), 3u);
    EXPECT_EQ(parallelCalls(), (std::vector<std::wstring>{L"Item method(2)"}));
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
    EXPECT_EQ(added, (std::vector<std::wstring>{
                         L"AddParallelByDistance method(RefPlane XY, 3, 1, missing, missing, 0, missing)",
                         L"AddParallelByDistance method(RefPlane XY, 4, 2, missing, missing, 0, missing)",
                     }));
    EXPECT_DOUBLE_EQ(part->planes[1].point[2], -3);
    EXPECT_TRUE(part->planes[2].isReversed());
    EXPECT_DOUBLE_EQ(part->planes[3].point[2], 4);
    // A distance below 1e-6 reuses the parent's plane.
    EXPECT_EQ(part->planes[4].refPlane.GetInterfacePtr(), part->planes[0].refPlane.GetInterfacePtr());
    EXPECT_EQ(model().refPlanes.size(), 5u);
}

TEST_F(planeTestC, OffsetPlaneWithoutParentOrWithBadParamsFails) {
    for (const char* param : {"PARAM { 0 2 \"Q\" }", "PARAM { 0 2 }"}) {
        build(std::string("ITEMS { PLANE { NAME { \"P1\" } TYP { OFF_TO_PLANE } ") + param + " } }");
        try {
            run();
            FAIL() << param;
        } catch (const errorC& e) {
            EXPECT_EQ(e.text.toStdString(), std::string(param).find('Q') != std::string::npos ? "plane not found: Q"
                                                                                               : "plane not found: ");
        }
    }
}

TEST_F(planeTestC, AbsolutePlaneIsBuiltFromItsMatrix) {
    build("ITEMS { PLANE { NAME { \"A\" } TYP { ABS_PLANE } MAT { 1 0 0 0 0 0 1 0 0 -1 0 0 0 7 0 1 } } }");
    run();
    std::vector<std::wstring> members;
    for (auto& line : calls({L"CoordinateSystems", L"CoordinateSystem", L"RefPlanes"}))
        members.push_back(line.substr(0, line.find(L'(')));
    EXPECT_EQ(members, (std::vector<std::wstring>{L"AddByMatrix method", L"Axis get", L"AddNormalToCurve method"}));
    EXPECT_NEAR(part->planes[0].normal[1], -1, 1e-12);
    EXPECT_NEAR(part->planes[0].point[1], 7, 1e-12);
}

TEST_F(planeTestC, SketchOnAnUnbuiltPlaneFails) {
    build("ITEMS { SKETCH { NAME { \"S\" } SKETCHON { PLANE { \"Q\" } } } }");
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
    EXPECT_EQ(part->sketches[0].plane, nullptr);
    EXPECT_NEAR(lastPlane().frame.o.z, 5, 1e-12);
}

TEST_F(planeTestC, SketchOnTheTopFaceOfABlock) {
    build("ITEMS { SKETCH { NAME { \"S\" } SKETCHON { FACE { POINT3D { 10 5 5 } VEC3D { 0 0 1 } } } "
          "LOOP { CIRCLE { POINT { 0 0 } RAD { 1 } } } } }",
          plate(false));
    ASSERT_TRUE(part->model);
    clearJournal();
    run();
    std::vector<std::wstring> added;
    for (auto& line : callsOf(L"RefPlanes")) added.push_back(line);
    ASSERT_EQ(added.size(), 1u);
    EXPECT_EQ(added[0].substr(0, added[0].find(L'(')), L"AddParallelByDistance method");
    EXPECT_NE(added[0].find(L", 0, 2, missing, missing, 1, missing)"), std::wstring::npos) << added[0];
}

TEST_F(planeTestC, FaceNormalMustAgreeToTheSixthDecimal) {
    build("", plate(false));
    const double c0 = 0.9999989, c1 = 0.999999;
    vectorC3d<double> point{10, 5, 5};
    EXPECT_FALSE(findPlanarFace(part->model, point, {std::sqrt(1 - c0 * c0), 0, c0}));
    EXPECT_TRUE(findPlanarFace(part->model, point, {std::sqrt(1 - c1 * c1), 0, c1}));
    EXPECT_FALSE(findPlanarFace({}, point, {0, 0, 1}));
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
        negative.execute(reader, seCom::dispatchPtrT() ? metaTreePtrT() : nodeOf("SKETCH").getFirstChild(), part.get());
        std::vector<std::wstring> planes = callsOf(L"RefPlanes");
        ASSERT_EQ(planes.size(), 1u) << c.plane;
        EXPECT_NE(planes[0].find(c.axis), std::wstring::npos) << planes[0];
        EXPECT_NE(planes[0].find(std::wstring(L", 14, CoordinateSystem Base, ") + c.kind + L", 0, missing)"),
                  std::wstring::npos)
            << planes[0];
        EXPECT_EQ(part->sketches.back().profiles ? 1 : 0, 1);
    }
}

}  // namespace
