// Face, edge and plane searches on parts built in the stand-in, circles in
// one plane, coordinate systems and reference planes from a matrix, the base
// coordinate system and profile coordinates; the numbers the stand-in's
// calls refuse as its file does.
#include <cmath>
#include <functional>

#include <gtest/gtest.h>

#include "seFaces.h"
#include "seToolsFixture.h"
#include "testSupport.h"

using namespace setoolstest;

namespace {

// Adds two helpers to the tools fixture that turn a face into its ID, so the tests can compare
// faces as numbers; -1 stands for no face in both.
class Faces : public toolsFixtureC {
protected:
    // A null face gives -1 with no call made; otherwise the face's ID property is read through its
    // dispatch.
    long faceId(IDispatch* face) { return face ? seCom::toLong(seCom::get(face, did::face::ID)) : -1; }
    // The planar face of the plate whose plane is z = h.
    long capAt(IDispatch* part, double h) {
        // At (1, 1) the point keeps clear of the hole that plate(true) cuts around (10, 5), so on
        // the cap's plane it lies on the face itself, not in its opening.
        vectorC3d<double> p{1, 1, h};
        seCom::dispatchPtrT face;
        // The plane search returns 0 when it finds a face; any other result becomes -1, which the
        // callers' ASSERT_GT(…, 0) catches.
        return findPlaneWithPoint(seCom::dispatchPtrT(part), p, face) == 0 ? faceId(face) : -1;
    }
};

// Builds a zero-based VT_R8 vector of three doubles, written one element at a time at indices 0 to
// 2, for the array parameters of isSameCirclePlane.
SAFEARRAY* three(double x, double y, double z) {
    SAFEARRAY* a = SafeArrayCreateVector(VT_R8, 0, 3);
    double v[3] = {x, y, z};
    for (long i = 0; i < 3; ++i) SafeArrayPutElement(a, &i, &v[i]);
    return a;
}

}  // namespace

// The points below put the through hole's axis at (10, 5) with radius 2, in a plate from z 0 to z
// 5: the rim at (12, 5) and the cylinder point at (10, 7) both lie 2 from that axis.
TEST_F(Faces, AThroughCutOpensBothCapsAndItsMiddleLiesOnNoFace) {
    seCom::dispatchPtrT part = plate(true);
    long top = capAt(part, 5), bottom = capAt(part, 0);
    ASSERT_GT(top, 0);
    ASSERT_GT(bottom, 0);
    // Distinct IDs show that the caps are two separate faces, so the edge count below is checked
    // on each of them.
    EXPECT_NE(top, bottom);

    // onAFace says whether any face of the body holds the point; the point 2e-6 above the top face
    // must be on none, so the face test's tolerance lies below 2e-6.
    struct caseS {
        const char* name;
        vectorC3d<double> point;
        bool onAFace;
    } cases[] = {
        {"middle of the hole on the top plane", {10, 5, 5}, false},
        {"top face beside the hole", {3, 3, 5}, true},
        {"on the hole's rim", {12, 5, 5}, true},
        {"2e-6 above the top face", {3, 3, 5 + 2e-6}, false},
        {"on the cylinder of the hole", {10, 7, 2.5}, true},
    };
    for (auto& c : cases) {
        // The face list is fetched again for each point; its items are read from 1 to Count
        // through the default member, dispatch id 0.
        seCom::dispatchPtrT faces = bodyFaces(part, 1);
        long n = seCom::toLong(seCom::get(faces, did::topologyCollection::Count));
        bool on = false;
        for (long i = 1; i <= n; ++i) {
            seCom::dispatchPtrT face = seCom::callObject(faces, 0, {seCom::i4(i)});
            // Once one face holds the point, the || skips the remaining isPointOnFace calls for
            // that point.
            on = on || isPointOnFace(c.point, face);
        }
        EXPECT_EQ(on, c.onAFace) << c.name;
    }
    // The hole's circle is the caps' inner loop: each cap has the four
    // outer edges and the circle.
    seCom::dispatchPtrT planar = bodyFaces(part, 6);
    for (long i = 1; i <= seCom::toLong(seCom::get(planar, did::topologyCollection::Count)); ++i) {
        seCom::dispatchPtrT face = seCom::callObject(planar, 0, {seCom::i4(i)});
        // Only the two caps are checked; every other face in the list is skipped by its ID.
        if (faceId(face) != top && faceId(face) != bottom) continue;
        seCom::dispatchPtrT edges = seCom::getObject(face, did::face::Edges);
        // Five: the four straight outer edges plus the hole's circle.
        EXPECT_EQ(seCom::toLong(seCom::get(edges, did::topologyCollection::Count)), 5);
    }
    EXPECT_EQ(seCom::toLong(seCom::get(bodyFaces(part, 10), did::topologyCollection::Count)), 1);
}

TEST_F(Faces, TheFourFaceSearchesFindTheFacesOfATurnedPart) {
    seCom::dispatchPtrT part = turnedPart();
    // All the searches share one signature (part, point, output face), so one table can hold them;
    // they return 0 with the face set when they find one, and 1 with it left empty otherwise.
    typedef unsigned (*searchF)(seCom::dispatchPtrT, vectorC3d<double>&, seCom::dispatchPtrT&);
    // With c45 ≈ 0.7071 the cone point lies 3·c45·√2 = 3 from the z axis; its off point moves
    // about 1.414e-6 outwards and 1.414e-6 upwards, a step of length 2e-6 at 45°.
    const double c45 = std::sqrt(0.5);
    struct caseS {
        const char* name;
        searchF search;
        vectorC3d<double> on, off;  // off: 2e-6 away along the normal
    } cases[] = {
        {"plane", findPlaneWithPoint, {1, 1, 0}, {1, 1, -2e-6}},
        {"cylinder", findCylinderWithPoint, {0, 4, 3}, {0, 4 + 2e-6, 3}},
        {"cone", findConeWithPoint, {3 * c45, 3 * c45, 7}, {3 * c45 + 1e-6, 3 * c45 + 1e-6, 7 + 2e-6 * c45}},
        {"sphere pole", findSphereWithPoint, {0, 0, 10}, {0, 0, 10 + 2e-6}},
        {"sphere", findSphereWithPoint, {0, std::sqrt(3.0), 9}, {0, std::sqrt(3.0) * (1 + 1e-6), 9 + 1e-6}},
    };
    // The sphere rows fit a centre at (0, 0, 8) with radius 2: the pole (0, 0, 10) and (0, √3, 9)
    // both lie 2 away, and the off point adds 1e-6·(0, √3, 1), a step of length 2e-6 along that
    // radius.
    for (auto& c : cases) {
        seCom::dispatchPtrT face, none;
        EXPECT_EQ(c.search(part, c.on, face), 0u) << c.name;
        EXPECT_TRUE(face) << c.name;
        EXPECT_EQ(c.search(part, c.off, none), 1u) << c.name;
        EXPECT_FALSE(none) << c.name;
    }
    // A point of the cylinder is no plane's, cone's or sphere's.
    vectorC3d<double> onCylinder{-4, 0, 2};
    // (-4, 0, 2) lies 4 from the z axis, on the same cylinder as the table's (0, 4, 3), so the
    // other three searches must all answer 1.
    seCom::dispatchPtrT other;
    EXPECT_EQ(findPlaneWithPoint(part, onCylinder, other), 1u);
    EXPECT_EQ(findConeWithPoint(part, onCylinder, other), 1u);
    EXPECT_EQ(findSphereWithPoint(part, onCylinder, other), 1u);

    // The circle where the cylinder meets the cone.
    vectorC3d<double> onCircle{0, -4, 6};
    // (0, -4, 6) lies 4 from the axis at z 6, where the cylinder and the cone share their circular
    // edge.
    seCom::dispatchPtrT circle = findCircleWithPoint(part, onCircle);
    ASSERT_TRUE(circle);
    seCom::doubleArrayC centre;
    // CircleCenter writes the centre into the array passed by reference, and centre.values() reads
    // the three doubles back.
    seCom::call(seCom::getObject(circle, did::edge::Geometry), did::geometry::CircleCenter, {seCom::arrayRef(centre.ref())});
    EXPECT_EQ(centre.values(), (std::vector<double>{0, 0, 6}));
}

TEST_F(Faces, ThePlaneSearchFindsTheFaceAtThePointAndNotTwoMicronsAway) {
    seCom::dispatchPtrT part = plate(false);
    vectorC3d<double> on{4, 4, 5}, off{4, 4, 5 + 2e-6};
    seCom::dispatchPtrT face;
    EXPECT_EQ(findPlaneWithPoint(part, on, face), 0u);
    EXPECT_TRUE(face);
    seCom::dispatchPtrT none;
    EXPECT_EQ(findPlaneWithPoint(part, off, none), 1u);
    EXPECT_FALSE(none);
    // No cylinder on a plain plate.
    seCom::dispatchPtrT cylinder;
    // With no cylinder to find, the search returns 1 even for a point that lies on the plate.
    EXPECT_EQ(findCylinderWithPoint(part, on, cylinder), 1u);
}

TEST_F(Faces, CircleAndEdgeSearchesTellCircularFromStraightEdges) {
    seCom::dispatchPtrT part = plate(true);
    vectorC3d<double> onCircle{10, 7, 5}, onStraight{5, 0, 5};
    // (10, 7, 5) is on the hole's top rim, 2 from (10, 5); (5, 0, 5) lies on a straight edge of
    // the top face.
    EXPECT_TRUE(findCircleWithPoint(part, onCircle));
    EXPECT_FALSE(findCircleWithPoint(part, onStraight));
    EXPECT_TRUE(findEdgeWithPoint(part, onStraight));
    // findCircleEdgeAtPoint scans this edge list, not the part.
    seCom::dispatchPtrT edges = bodyList(part, "Edges", 1);
    // The circle searches accept up to 1e-6 (the face test is stricter).
    vectorC3d<double> atTolerance{10, 7 + 0.9e-6, 5}, beyond{10, 7 + 3e-6, 5};
    // 0.9e-6 off the rim is accepted and 3e-6 is not, which puts the circle tolerance between the
    // two.
    EXPECT_TRUE(findCircleEdgeAtPoint(edges, atTolerance));
    EXPECT_FALSE(findCircleEdgeAtPoint(edges, beyond));
    vectorC3d<double> onCylinder{12, 5, 2};
    // (12, 5, 2) is on the hole's cylinder, 2 from its axis and partway down the plate.
    EXPECT_TRUE(findCylinderFaceAtPoint(bodyFaces(part, 1), onCylinder));
}

TEST_F(Faces, WithoutAModelTheSearchesLogAndReportNotFound) {
    // A new part has no body, so each search fails inside and reports not found instead of
    // throwing.
    seCom::dispatchPtrT part = newPart();
    vectorC3d<double> p{0, 0, 0};
    seCom::dispatchPtrT face;
    EXPECT_EQ(findPlaneWithPoint(part, p, face), 1u);
    EXPECT_EQ(findConeWithPoint(part, p, face), 1u);
    EXPECT_FALSE(findCircleWithPoint(part, p));
    EXPECT_FALSE(face);
    // Each search logs its exception under code 5000; the circle search's line also names
    // findConeWithPoint.
    auto lines = servicetest::recordLines();
    EXPECT_TRUE(servicetest::hasLine(lines, "5000 Exception in findPlaneWithPoint"));
    EXPECT_TRUE(servicetest::hasLine(lines, "5000 Exception in findConeWithPoint"));
    EXPECT_TRUE(servicetest::hasLine(lines, "5000 Exception findCircleWithPoint findConeWithPoint"));
}

TEST_F(Faces, ThePlaneSearchWithAnAxisNormalisesItAndLeavesAZeroAxisAlone) {
    seCom::dispatchPtrT part = plate(false);
    struct caseS {
        const char* name;
        vectorC3d<double> axis;
        bool found;
        double lengthAfter;
    } cases[] = {
        {"along the normal", {0, 0, 3}, true, 1},
        {"opposite", {0, 0, -3}, false, 1},
        {"zero", {0, 0, 0}, false, 0},
    };
    // The same point on the top face is tried with each axis, which is passed by reference and
    // normalised in place; (0, 0, -3) becomes length 1 but points against the top face's normal,
    // so no face matches.
    for (auto& c : cases) {
        vectorC3d<double> point{7, 2, 5}, axis = c.axis;
        seCom::dispatchPtrT face;
        // This overload returns 0 in every case, even with no face found; whether a face matched
        // shows only in face.
        EXPECT_EQ(findPlaneWithPoint(part, point, axis, face), 0u) << c.name;
        EXPECT_EQ(bool(face), c.found) << c.name;
        // A zero axis must keep length 0: dividing it by its own length would give NaN, which the
        // next check rules out.
        double len = std::sqrt(axis.x * axis.x + axis.y * axis.y + axis.z * axis.z);
        EXPECT_FALSE(std::isnan(len)) << c.name;
        EXPECT_NEAR(len, c.lengthAfter, 1e-12) << c.name;
    }
}

TEST_F(Faces, CirclesShareAPlaneByTheUnnormalisedSecondNormal) {
    struct caseS {
        double n2z, dz;
        bool same;
    } cases[] = {{-3, 3e-7, true}, {-3, 4e-7, false}, {-1, 0, true}, {2, 4e-7, true}, {2, 6e-7, false}};
    // The table fits a rule that |n2z|·dz stays under 1e-6: 3·3e-7 = 9e-7 and 2·4e-7 = 8e-7 pass,
    // while 3·4e-7 and 2·6e-7, both 1.2e-6, fail; n2z of -3 and -1 show that the normal's sign
    // does not matter.
    for (const auto& c : cases)
        EXPECT_EQ(isSameCirclePlane(three(0, 0, 1), three(1, 1, c.dz), three(0, 0, c.n2z), three(5, 5, 0)), c.same)
            << c.n2z << " " << c.dz;
    // Perpendicular normals give different planes, even though both points are the origin.
    EXPECT_FALSE(isSameCirclePlane(three(0, 0, 1), three(0, 0, 0), three(1, 0, 0), three(0, 0, 0)));
}

TEST_F(Faces, TheBaseCoordinateSystemIsTheLastWhoseNameHoldsBase) {
    seCom::dispatchPtrT part = newPart();
    seCom::dispatchPtrT systems = seCom::getObject(part, did::partDocument::CoordinateSystems);
    double identity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    // "Base" is the new part's own; two more before it are added and renamed.
    seCom::dispatchPtrT first = addCoordinateSystem(part, identity);
    seCom::dispatchPtrT second = addCoordinateSystem(part, identity);
    seCom::dispatchPtrT base = seCom::callObject(systems, 0, {seCom::i4(1)});
    // The names now run BASEPLATE, cs2, Base in collection order; the last one that holds the text
    // wins, so "Base" is found rather than BASEPLATE.
    seCom::put(base, did::coordinateSystem::Name, seCom::bstr(L"BASEPLATE"));
    seCom::put(first, did::coordinateSystem::Name, seCom::bstr(L"cs2"));
    seCom::put(second, did::coordinateSystem::Name, seCom::bstr(L"Base"));
    seCom::dispatchPtrT found = findBaseCoordinateSystem(systems);
    ASSERT_TRUE(found);
    EXPECT_EQ(std::wstring(seCom::toText(seCom::get(found, did::coordinateSystem::Name))), L"Base");
    // With the third name no longer holding the text, BASEPLATE is found, so the match is not a
    // case-sensitive test for "Base".
    seCom::put(second, did::coordinateSystem::Name, seCom::bstr(L"Grundsystem \xe4"));
    found = findBaseCoordinateSystem(systems);
    EXPECT_EQ(std::wstring(seCom::toText(seCom::get(found, did::coordinateSystem::Name))), L"BASEPLATE");
}

TEST_F(Faces, APlaneFromAMatrixStandsOnTheSystemsThirdAxis) {
    seCom::dispatchPtrT part = newPart();
    // The rows are the axes, then the origin: x (0, 1, 0), y (0, 0, 1), z (1, 0, 0), origin (3, 4,
    // 5); the plane's normal must equal the third row and its root point the fourth.
    double m[16] = {0, 1, 0, 0, 0, 0, 1, 0, 1, 0, 0, 0, 3, 4, 5, 1};
    clearJournal();
    seCom::dispatchPtrT system;
    seCom::dispatchPtrT plane = createRefPlaneFromMatrix(part, m, system);
    ASSERT_TRUE(plane);
    ASSERT_TRUE(system);
    std::vector<std::wstring> members;
    // Dispatch ids 16, 6 and 104 pick out the three members, and their order in the journal is the
    // order of the calls.
    for (const auto& e : seJournalC::instance().entries())
        if (e.dispId == 16 || e.dispId == 6 || e.dispId == 104) members.push_back(e.member);
    EXPECT_EQ(members, (std::vector<std::wstring>{L"AddByMatrix", L"Axis", L"AddNormalToCurve"}));
    for (const auto& e : seJournalC::instance().entries()) {
        if (e.dispId == 6) {
            ASSERT_EQ(e.args.size(), 1u);
            // Axis is read with 3, the system's third axis, which the plane then stands on.
            EXPECT_EQ(e.args[0].value, L"3");
        }
        if (e.dispId == 104) {
            // Of AddNormalToCurve's six arguments, the second must be 14, the fourth 9 and the
            // fifth 0, and the last is passed as missing.
            ASSERT_EQ(e.args.size(), 6u);
            EXPECT_EQ(e.args[1].value, L"14");
            EXPECT_EQ(e.args[3].value, L"9");
            EXPECT_EQ(e.args[4].value, L"0");
            EXPECT_TRUE(e.args[5].missing);
        }
    }
    seCom::doubleArrayC normal, root;
    seCom::call(plane, did::refPlane::GetNormal, {seCom::arrayRef(normal.ref())});
    seCom::call(plane, did::refPlane::GetRootPoint, {seCom::arrayRef(root.ref())});
    EXPECT_EQ(normal.values(), (std::vector<double>{1, 0, 0}));
    EXPECT_EQ(root.values(), (std::vector<double>{3, 4, 5}));
}

TEST_F(Faces, ProfileCoordinatesOfAYzProfileAndANullProfile) {
    seCom::dispatchPtrT part = newPart();
    seCom::dispatchPtrT profile = profileOn(part, 2);
    double identity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    // With the identity matrix, the point (2, 3) comes out as (0, 3) on this profile.
    double p[2] = {2, 3};
    toProfileCoordinates(profile, identity, p);
    EXPECT_NEAR(p[0], 0, 1e-12);
    EXPECT_NEAR(p[1], 3, 1e-12);
    double q[2] = {2, 3};
    // A null profile leaves the point untouched.
    toProfileCoordinates(nullptr, identity, q);
    EXPECT_EQ(q[0], 2);
    EXPECT_EQ(q[1], 3);
    // This matrix moves the origin by (7, 7, 7), yet the direction (2, 3) still maps to (0, 3): a
    // direction ignores the translation row.
    double shifted[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 7, 7, 7, 1};
    double d[2] = {2, 3};
    toProfileDirection(profile, shifted, d);
    EXPECT_NEAR(d[0], 0, 1e-12);
    EXPECT_NEAR(d[1], 3, 1e-12);
}

// What the document's file could not hold again is refused by the calls
// that would keep it: a number that is not finite, and a plane without a
// normal; no reference plane is added by any of them.
TEST_F(Faces, NonFiniteNumbersAndPlanesWithoutANormalAreRefusedAndNothingIsKept) {
    const double nan = std::nan("");
    // HUGE_VAL is positive infinity, the second kind of non-finite input tried here.
    const double inf = HUGE_VAL;
    seCom::dispatchPtrT part = newPart();
    seCom::dispatchPtrT planes = seCom::getObject(part, did::partDocument::RefPlanes);
    // The first reference plane, read through the default member, is the parent of the offset
    // plane in the third case.
    seCom::dispatchPtrT xy = seCom::objectOf(seCom::invoke(planes, 0, DISPATCH_METHOD | DISPATCH_PROPERTYGET, {seCom::i4(1)}));
    seCom::dispatchPtrT profile = profileOn(part, 1);
    struct caseS {
        const char* name;
        std::function<void()> call;
    } cases[] = {
        {"matrix with a NaN", [&] {
             double m[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, nan, 0, 0, 1};
             seCom::dispatchPtrT system;
             createRefPlaneFromMatrix(part, m, system);
         }},
        {"all-zero matrix", [&] {
             // With every entry zero, the matrix has no third axis to give the plane a normal.
             double m[16] = {0};
             seCom::dispatchPtrT system;
             createRefPlaneFromMatrix(part, m, system);
         }},
        {"offset at a NaN distance", [&] {
             seCom::call(planes, did::refPlanes::AddParallelByDistance,
                         {seCom::disp(xy), seCom::r8(nan), seCom::i4(2), seCom::missing(), seCom::missing(), seCom::i4(0),
                          seCom::missing()});
         }},
        {"line to infinity", [&] { line(profile, 0, 0, inf, 0); }},
        {"circle of a NaN radius", [&] { circle(profile, 0, 0, nan); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each call must end in a _com_error rather than return; SCOPED_TRACE names the case that
        // does not.
        EXPECT_THROW(c.call(), _com_error);
    }
    // The count stays at the new part's 3, so none of the five refused calls left a reference
    // plane behind.
    EXPECT_EQ(seCom::toLong(seCom::get(planes, did::refPlanes::Count)), 3);
}

// The members the face searches call by name, failed: without the body's
// faces or edges a search finds nothing (the search's exception is logged);
// a face list whose count or items cannot be read has no face at the point.
TEST_F(Faces, AFailingMemberCalledByNameLeavesItsResultEmpty) {
    seCom::dispatchPtrT part = plate(true);
    seCom::dispatchPtrT faces = bodyFaces(part, 1);
    vectorC3d<double> top{1, 1, 5}, onCylinder{12, 5, 2}, onCircle{12, 5, 5};
    // Checked before any failure is set, so every false result below comes from the failed member.
    ASSERT_TRUE(findCylinderFaceAtPoint(faces, onCylinder));
    struct rowS {
        const wchar_t* cls;
        const wchar_t* member;
        std::function<void()> check;
    } rows[] = {
        {L"Body", L"Faces", [&] {
             seCom::dispatchPtrT face;
             EXPECT_EQ(findPlaneWithPoint(part, top, face), 1u);
             EXPECT_FALSE(face);
             EXPECT_TRUE(servicetest::hasLine(servicetest::recordLines(), "5000 Exception in findPlaneWithPoint"));
         }},
        {L"Body", L"Edges", [&] { EXPECT_FALSE(findCircleWithPoint(part, onCircle)); }},
        {L"Faces", L"Count", [&] { EXPECT_FALSE(findCylinderFaceAtPoint(faces, onCylinder)); }},
        // The empty item fails at its geometry's read.
        {L"Faces", L"Item", [&] {
             // Unlike in the other rows, the search does not absorb this error: the call must
             // throw, with E_POINTER.
             try {
                 findCylinderFaceAtPoint(faces, onCylinder);
                 ADD_FAILURE() << "no error";
             } catch (const _com_error& e) {
                 EXPECT_EQ(e.Error(), E_POINTER);
             }
         }},
    };
    for (const rowS& row : rows) {
        SCOPED_TRACE(testsupport::narrow(row.member));
        // The log is cleared for each row, so a line logged by an earlier row cannot satisfy this
        // row's check.
        enginetest::clearLog();
        fail(row.cls, row.member);
        row.check();
        // Clearing the failures after each check keeps one row's failure from reaching the next
        // row.
        seJournalC::instance().clearFailures();
    }
    // With every failure cleared, the circle search finds the rim again, so no row left a lasting
    // change.
    EXPECT_TRUE(findCircleWithPoint(part, onCircle));
}

// A face whose geometry is a reference plane: the plane is told by the name
// of its type (it answers no interface id), its normal is read through the
// reference plane's member, and the root point, which only a plane gives,
// ends the search there; a later face that would match is not reached.
TEST_F(Faces, ThePlaneSearchWithAnAxisTellsAReferencePlaneByItsTypeName) {
    seCom::dispatchPtrT part = plate(false);
    // Identity axes with origin (7, 2, 5) put the reference plane at z 5, through the same point
    // as the plate's top face, with its normal along z.
    double m[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 7, 2, 5, 1};
    seCom::dispatchPtrT system;
    seCom::dispatchPtrT refPlane = createRefPlaneFromMatrix(part, m, system);
    expectOnlyDispatchNamed(refPlane, L"RefPlane");
    vectorC3d<double> point{7, 2, 5}, axis{0, 0, 3};
    seCom::dispatchPtrT face;
    // Without it, the search finds the plate's top face.
    ASSERT_EQ(findPlaneWithPoint(part, point, axis, face), 0u);
    ASSERT_TRUE(face);

    // The next read of a face's Geometry, and only that one since remaining is 1, answers with the
    // reference plane instead of the face's own surface.
    auto failure = sestandin::seFailureS::answering(L"Face", L"Geometry", refPlane);
    failure.remaining = 1;
    seJournalC::instance().addFailure(failure);
    clearJournal();
    enginetest::clearLog();
    face = nullptr;
    // The earlier search normalised axis in place to (0, 0, 1); resetting it gives both searches
    // the same input.
    axis = {0, 0, 3};
    // The result is still 0 but face stays empty: the search stops at the reference plane and
    // returns no face.
    EXPECT_EQ(findPlaneWithPoint(part, point, axis, face), 0u);
    EXPECT_FALSE(face);
    auto asked = calls({L"RefPlane"});
    ASSERT_EQ(asked.size(), 1u);
    // rfind from position 0 returning 0 means the single call starts with "GetNormal method(".
    EXPECT_EQ(asked[0].rfind(L"GetNormal method(", 0), 0u);
    EXPECT_TRUE(servicetest::hasLine(servicetest::recordLines(), "5000 Exception in findPlaneWithPoint"));
}
