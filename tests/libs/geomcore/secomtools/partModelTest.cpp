// The CAD stand-in's part model as the document services see it: turned
// features with their faces, edges, normals and volume.
#include <cmath>

#include <gtest/gtest.h>

#include "metaTestHelpers.h"
#include "seFaces.h"
#include "seToolsFixture.h"
#include "solidedge/seIds.h"
#include "testSupport.h"

using namespace setoolstest;

namespace {

// Angles are passed in radians, and expected volumes and centroids are written as exact multiples
// of this value.
constexpr double kPi = 3.14159265358979323846;

// Builds parts through the document's dispatch members and questions their bodies: faces, normals,
// geometry kinds, volumes and feature status. The builders below add revolved features on profile
// plane 3.
class PartModel : public toolsFixtureC {
protected:
    // The face of the body that holds the point, or null.
    seCom::dispatchPtrT faceAt(IDispatch* part, vectorC3d<double> p) {
        // Query 1 is the one the tests use to count all faces of the body (seven for the plate:
        // two caps, four sides, the hole).
        seCom::dispatchPtrT faces = bodyFaces(part, 1);
        // The collection is 1-based. The first face in collection order that holds the point wins,
        // and null lets a test assert that no face is there.
        for (long i = 1; i <= countOf(faces); ++i) {
            seCom::dispatchPtrT face = itemOf(faces, i);
            if (isPointOnFace(p, face)) return face;
        }
        return nullptr;
    }
    // The normal out of the material at a point of a face.
    std::vector<double> normalAt(IDispatch* face, vectorC3d<double> p) {
        seCom::doubleArrayC points{p.x, p.y, p.z}, params, normals;
        seCom::longArrayC flags;
        // GetNormal takes surface parameters, not points. The point is therefore first turned into
        // its parameters, with count 1, and the normal is then taken at them.
        seCom::call(face, did::face::GetParamAtPoint, {seCom::i4(1), seCom::arrayRef(points.ref()), seCom::missing(),
                                                       seCom::missing(), seCom::arrayRef(params.ref()), seCom::longArrayRef(flags.ref())});
        seCom::call(face, did::face::GetNormal, {seCom::i4(1), seCom::arrayRef(params.ref()), seCom::arrayRef(normals.ref())});
        std::vector<double> n = normals.values();
        // Rounding to 9 decimals makes exact vector comparison possible, for example
        // 0.70710678118654757 becomes 0.707106781. Adding 0.0 turns a negative zero into a
        // positive one, so failure messages print 0, not -0.
        for (double& v : n) v = std::round(v * 1e9) / 1e9 + 0.0;
        return n;
    }
    static long geometryType(IDispatch* face) {
        // The geometry object's Type is compared with typeOf of an interface GUID, that is, its
        // Data1.
        return seCom::toLong(seCom::get(seCom::getObject(face, did::face::Geometry), did::Type));
    }
    double volume(IDispatch* part) { return seCom::toDouble(seCom::get(bodyOf(part), did::body::Volume)); }
    // The first model of the part's Models collection, the one whose feature lists the tests read.
    seCom::dispatchPtrT model(IDispatch* part) {
        seCom::dispatchPtrT models = seCom::getObject(part, did::partDocument::Models);
        return itemOf(models, 1);
    }
    // Count is also the 1-based index of the last item, so this reads the status of the feature
    // most recently added to the list.
    long lastStatus(IDispatch* part, DISPID list) {
        seCom::dispatchPtrT features = seCom::getObject(model(part), list);
        seCom::dispatchPtrT feature = itemOf(features, seCom::toLong(seCom::get(features, did::features::Count)));
        return seCom::toLong(seCom::get(feature, did::feature::Status));
    }

    // What a part answers of each face of its body: id, geometry kind,
    // edges, and the points and normals at two parameter pairs.
    std::vector<std::wstring> faceSummary(IDispatch* part) {
        std::vector<std::wstring> out;
        seCom::dispatchPtrT all = bodyFaces(part, 1);
        for (long i = 1; i <= countOf(all); ++i) {
            seCom::dispatchPtrT face = itemOf(all, i);
            std::wstring line = std::to_wstring(seCom::toLong(seCom::get(face, did::face::ID))) + L" " +
                                std::to_wstring(geometryType(face)) + L" " +
                                std::to_wstring(countOf(seCom::getObject(face, did::face::Edges)));
            // Two parameter pairs packed flat, (0.25, 0.5) and (1.5, 0.75), which is why count 2
            // is passed to both calls.
            seCom::doubleArrayC params{0.25, 0.5, 1.5, 0.75}, points, normals;
            seCom::call(face, did::face::GetPointAtParam, {seCom::i4(2), seCom::arrayRef(params.ref()), seCom::arrayRef(points.ref())});
            seCom::call(face, did::face::GetNormal, {seCom::i4(2), seCom::arrayRef(params.ref()), seCom::arrayRef(normals.ref())});
            // std::to_wstring writes six decimals, so the summaries compare points and normals to
            // that precision.
            for (double d : points.values()) line += L" " + std::to_wstring(d);
            for (double d : normals.values()) line += L" " + std::to_wstring(d);
            out.push_back(line);
        }
        return out;
    }

    // A cylinder of radius 4 from z = 0 to 6 turned about z (on ZX, whose
    // 2D point (u, v) stands at (u, 0, -v)), from +x towards +y by the angle.
    seCom::dispatchPtrT turnedCylinder(double angle = 2 * kPi) {
        seCom::dispatchPtrT part = newPart();
        seCom::dispatchPtrT profile = profileOn(part, 3);
        // On ZX, (0, 0), (4, 0), (4, -6), (0, -6) stand at (0, 0, 0), (4, 0, 0), (4, 0, 6), (0, 0,
        // 6). These are three sides of a 4 by 6 rectangle, and the axis from (0, 0) to (0, -6)
        // closes it along z.
        line(profile, 0, 0, 4, 0);
        line(profile, 4, 0, 4, -6);
        line(profile, 4, -6, 0, -6);
        seCom::dispatchPtrT a = axis(profile, 0, 0, 0, -6);
        // The third argument is the side. The partial-turn test shows that side 1 turns from +x
        // towards +y and side 2 the other way.
        seCom::callObject(seCom::getObject(part, did::partDocument::Models), did::models::AddFiniteRevolvedProtrusion,
                          revolutionArgs(profile, a, 1, angle));
        releaseProfiles();
        return part;
    }
    // A torus of ring 5 and radius 1 about z at z = 3.
    seCom::dispatchPtrT torusPart() {
        seCom::dispatchPtrT part = newPart();
        seCom::dispatchPtrT profile = profileOn(part, 3);
        // The centre (5, -3) stands at (5, 0, 3), and the axis through (0, 0) and (0, -1) is the z
        // axis. By Pappus the volume is 2 pi * 5 * pi * 1 squared = 10 pi squared.
        circle(profile, 5, -3, 1);
        seCom::dispatchPtrT a = axis(profile, 0, 0, 0, -1);
        seCom::callObject(seCom::getObject(part, did::partDocument::Models), did::models::AddFiniteRevolvedProtrusion,
                          revolutionArgs(profile, a, 1, 2 * kPi));
        releaseProfiles();
        return part;
    }
};

// The geometry Type a face answers equals Data1 of the interface GUID, which is how the expected
// kinds are written.
long typeOf(const GUID& g) { return long(g.Data1); }

}  // namespace

// turnedPart() turns a profile in full into a disc at z 0, a cylinder of radius 4 up to z 6, a
// cone to radius 2 at z 8 and a half sphere up to z 10.
TEST_F(PartModel, AFullTurnMakesADiscACylinderAConeAndASphereWithThePappusVolume) {
    seCom::dispatchPtrT part = turnedPart();
    EXPECT_EQ(lastStatus(part, did::model::RevolvedProtrusions), sestandin::seFeatureBuilt);
    struct queryS {
        long query, count;
    } queries[] = {{1, 4}, {6, 1}, {7, 1}, {9, 1}, {10, 1}, {8, 0}};
    for (const auto& q : queries) EXPECT_EQ(countOf(bodyFaces(part, q.query)), q.count) << q.query;

    // In creation order along the profile, each with its normal out of the
    // material.
    const double r2 = std::sqrt(0.5);
    struct faceS {
        const char* name;
        long type;
        vectorC3d<double> point;
        std::vector<double> normal;
    } faces[] = {
        {"disc", typeOf(SolidEdgeGeometry::IID_Plane), {1, 1, 0}, {0, 0, -1}},
        {"cylinder", typeOf(SolidEdgeGeometry::IID_Cylinder), {4, 0, 3}, {1, 0, 0}},
        {"cone", typeOf(SolidEdgeGeometry::IID_Cone), {0, 3, 7}, {0, std::round(r2 * 1e9) / 1e9, std::round(r2 * 1e9) / 1e9}},
        {"sphere", typeOf(SolidEdgeGeometry::IID_Sphere), {0, 0, 10}, {0, 0, 1}},
    };
    seCom::dispatchPtrT all = bodyFaces(part, 1);
    // Ids rise in creation order, so each face must carry a larger id than the one before it.
    long previousId = 0;
    for (long i = 1; i <= 4; ++i) {
        const faceS& f = faces[i - 1];
        seCom::dispatchPtrT face = itemOf(all, i);
        EXPECT_EQ(geometryType(face), f.type) << f.name;
        EXPECT_TRUE(isPointOnFace(f.point, face)) << f.name;
        EXPECT_EQ(normalAt(face, f.point), f.normal) << f.name;
        long id = seCom::toLong(seCom::get(face, did::face::ID));
        EXPECT_GT(id, previousId) << f.name;
        previousId = id;
    }

    // The circles of the three vertices off the axis, and no others.
    seCom::dispatchPtrT edges = bodyList(part, "Edges", 1);
    ASSERT_EQ(countOf(edges), 3);
    for (long i = 1; i <= 3; ++i) EXPECT_EQ(seCom::toLong(seCom::get(itemOf(edges, i), did::edge::CurveKind)), 2);
    // The cylinder shares the circles at z = 0 and z = 6.
    EXPECT_EQ(countOf(seCom::getObject(itemOf(all, 2), did::face::Edges)), 2);

    // 16 pi * 6 + a frustum 2/3 pi * 28 + a half ball 16/3 pi.
    EXPECT_NEAR(volume(part), 120 * kPi, 1e-9);
}

// A quarter turn keeps a quarter of 120 pi, that is 30 pi. Adding a second quarter in the other
// sense doubles it to 60 pi. The extent2 value chooses whether angle2 is used.
TEST_F(PartModel, APartialTurnEndsInTwoPlanarFacesOnItsSide) {
    struct caseS {
        const char* name;
        long side, extent2;
        double angle2, volume;
        bool atPlus90, atMinus90;  // a face holds (0, 2, 3), (0, -2, 3)
        std::vector<double> endNormal;  // at the end that holds a point
    } cases[] = {
        {"side 1 turns positively", 1, 44, 0, 30 * kPi, true, false, {-1, 0, 0}},
        {"side 2 turns negatively", 2, 44, 0, 30 * kPi, false, true, {-1, 0, 0}},
        {"the second extent adds the other sense", 1, 13, kPi / 2, 60 * kPi, true, true, {-1, 0, 0}},
    };
    for (const auto& c : cases) {
        seCom::dispatchPtrT part = turnedPart(kPi / 2, c.side, c.extent2, c.angle2);

        EXPECT_NEAR(volume(part), c.volume, 1e-9) << c.name;
        // The four turned faces plus two planar end faces give six.
        EXPECT_EQ(countOf(bodyFaces(part, 1)), 6) << c.name;
        EXPECT_EQ(countOf(bodyFaces(part, 6)), 3) << c.name;
        // Three arcs, four elements off the axis at each end, the axis once.
        EXPECT_EQ(countOf(bodyList(part, "Edges", 1)), 12) << c.name;
        // Both points lie at radius 2, z 3, in the plane x = 0, where the quarter turns end. Side
        // 1 ends on +y, side 2 on -y, and the two-extent case on both.
        seCom::dispatchPtrT plus = faceAt(part, {0, 2, 3}), minus = faceAt(part, {0, -2, 3});
        EXPECT_EQ(bool(plus), c.atPlus90) << c.name;
        EXPECT_EQ(bool(minus), c.atMinus90) << c.name;
        if (plus) {
            // In every case the material lies on the +x side of the plane x = 0, so each end
            // face's normal is -x.
            EXPECT_EQ(normalAt(plus, {0, 2, 3}), c.endNormal) << c.name;
        }
        if (minus) {
            EXPECT_EQ(normalAt(minus, {0, -2, 3}), c.endNormal) << c.name;
        }
        // The end face keeps the profile's holes out: beyond the cone no face.
        EXPECT_FALSE(faceAt(part, {0, 3.5, 7.8})) << c.name;
    }
    // Side 1 starts at the profile: its start face's normal points away from
    // the turn.
    seCom::dispatchPtrT part = newPart();
    seCom::dispatchPtrT profile = profileOn(part, 3);
    // On ZX the rectangle spans x 1 to 3 and z 0 to 2. Turned a quarter about z, it gives a
    // quarter ring.
    rectangle(profile, 1, 0, 3, -2);
    seCom::dispatchPtrT a = axis(profile, 0, 0, 0, -2);
    seCom::callObject(seCom::getObject(part, did::partDocument::Models), did::models::AddFiniteRevolvedProtrusion,
                      revolutionArgs(profile, a, 1, kPi / 2));
    releaseProfiles();
    seCom::dispatchPtrT start = faceAt(part, {2, 0, 1});
    ASSERT_TRUE(start);
    // The start face lies in the plane y = 0. The turn goes into +y, so the outward normal is -y.
    EXPECT_EQ(normalAt(start, {2, 0, 1}), (std::vector<double>{0, -1, 0}));
    // The ring's inner cylinder faces the axis.
    seCom::dispatchPtrT inner = faceAt(part, {std::sqrt(0.5), std::sqrt(0.5), 1});
    ASSERT_TRUE(inner);
    EXPECT_EQ(geometryType(inner), typeOf(SolidEdgeGeometry::IID_Cylinder));
    // The quarter of the annulus between radius 1 and radius 3 has area pi / 4 * (9 - 1) = 2 pi.
    // At height 2 that gives 4 pi.
    EXPECT_NEAR(volume(part), kPi / 4 * (9 - 1) * 2, 1e-9);
}

TEST_F(PartModel, ACircleTurnedAwayFromTheAxisIsATorus) {
    seCom::dispatchPtrT part = torusPart();
    seCom::dispatchPtrT faces = bodyFaces(part, 1);
    ASSERT_EQ(countOf(faces), 1);
    seCom::dispatchPtrT torus = itemOf(faces, 1);
    EXPECT_EQ(geometryType(torus), typeOf(SolidEdgeGeometry::IID_Torus));
    EXPECT_EQ(countOf(bodyList(part, "Edges", 1)), 0);
    // (6, 0, 3) is the outer equator, (0, -4, 3) the inner equator, whose normal points away from
    // the axis's side towards +y, and (0, 5, 4) the top.
    EXPECT_EQ(normalAt(torus, {6, 0, 3}), (std::vector<double>{1, 0, 0}));
    EXPECT_EQ(normalAt(torus, {0, -4, 3}), (std::vector<double>{0, 1, 0}));
    EXPECT_EQ(normalAt(torus, {0, 5, 4}), (std::vector<double>{0, 0, 1}));
    // (5, 0, 3) is the centre of the ring's tube, inside the solid and on no face.
    EXPECT_FALSE(isPointOnFace({5, 0, 3}, torus));
    EXPECT_NEAR(volume(part), 2 * kPi * 5 * kPi, 1e-9);
}

TEST_F(PartModel, ATurnedPocketOpensTheTopFaceAndSubtractsItsVolume) {
    seCom::dispatchPtrT part = turnedCylinder();
    seCom::dispatchPtrT profile = profileOn(part, 3);
    // On ZX this profile spans x 0 to 2 and z 4 to 6. Turned about z, it removes a cylinder of
    // radius 2 and depth 2 from the top: 8 pi out of 96 pi.
    line(profile, 0, -4, 2, -4);
    line(profile, 2, -4, 2, -6);
    line(profile, 2, -6, 0, -6);
    seCom::dispatchPtrT a = axis(profile, 0, -4, 0, -6);
    // Cutouts are added through the model's RevolvedCutouts list, while protrusions here go
    // through the part's Models collection.
    seCom::callObject(seCom::getObject(model(part), did::model::RevolvedCutouts), did::features::AddRevolved,
                      revolutionArgs(profile, a, 1, 2 * kPi));
    releaseProfiles();
    EXPECT_EQ(lastStatus(part, did::model::RevolvedCutouts), sestandin::seFeatureBuilt);
    EXPECT_NEAR(volume(part), 96 * kPi - 8 * kPi, 1e-9);

    // The pocket's opening joins the top: no face in its middle, the top
    // with the circle as its inner loop beside it.
    EXPECT_FALSE(faceAt(part, {0, 0, 6}));
    seCom::dispatchPtrT top = faceAt(part, {3, 0, 6});
    ASSERT_TRUE(top);
    // The top's two edges are the outer circle of radius 4 and the pocket's circle of radius 2.
    EXPECT_EQ(countOf(seCom::getObject(top, did::face::Edges)), 2);
    // The pocket's faces point into the removed space.
    seCom::dispatchPtrT wall = faceAt(part, {2, 0, 5});
    ASSERT_TRUE(wall);
    // The pocket wall at radius 2 faces -x, towards the axis, and the floor at z 4 faces up, both
    // into the removed space.
    EXPECT_EQ(normalAt(wall, {2, 0, 5}), (std::vector<double>{-1, 0, 0}));
    seCom::dispatchPtrT floor = faceAt(part, {1, 0, 4});
    ASSERT_TRUE(floor);
    EXPECT_EQ(normalAt(floor, {1, 0, 4}), (std::vector<double>{0, 0, 1}));
}

TEST_F(PartModel, ARevolutionWithoutAnAxisOrAcrossItBuildsNothing) {
    struct caseS {
        const char* name;
        bool withAxis;
        double x0;  // the profile's inner edge
    } cases[] = {{"without an axis", false, 1}, {"across the axis", true, -1}};
    for (const auto& c : cases) {
        seCom::dispatchPtrT part = newPart();
        seCom::dispatchPtrT profile = profileOn(part, 3);
        rectangle(profile, c.x0, 0, 3, -2);
        seCom::dispatchPtrT a = c.withAxis ? axis(profile, 0, 0, 0, -2) : nullptr;
        seCom::callObject(seCom::getObject(part, did::partDocument::Models), did::models::AddFiniteRevolvedProtrusion,
                          revolutionArgs(profile, a, 1, kPi));
        releaseProfiles();
        EXPECT_EQ(lastStatus(part, did::model::RevolvedProtrusions), sestandin::seFeatureFailed) << c.name;
        EXPECT_EQ(countOf(bodyFaces(part, 1)), 0) << c.name;
    }
}

TEST_F(PartModel, APlateWithAThroughCutComesBackFromItsFileWithTheSameFacesAndIds) {
    // plate(true) makes a plate with a through cut. Its face summary and volume are recorded
    // before the part is saved, closed and opened again from the file.
    seCom::dispatchPtrT part = plate(true);
    std::vector<std::wstring> before = faceSummary(part);
    ASSERT_EQ(before.size(), 7u);  // two caps, four sides, the hole
    double volumeBefore = volume(part);

    std::wstring file = testsupport::scratchDir(L"secomtools-model") + L"\\plate.par";
    // Removes a file an earlier run may have left, so SaveAs writes a new one.
    DeleteFileW(file.c_str());
    seCom::call(part, did::document::SaveAs, {seCom::bstr(file.c_str())});
    seCom::call(part, did::document::Close);
    // Dropping the pointer after Close leaves no reference to the closed document.
    part = nullptr;
    seCom::dispatchPtrT reopened = seCom::callObject(docs.get(), did::documents::Open, {seCom::bstr(file.c_str())});
    ASSERT_TRUE(reopened);

    // Ids and the face order are kept through the file, so the summaries must match exactly.
    EXPECT_EQ(faceSummary(reopened), before);
    EXPECT_DOUBLE_EQ(volume(reopened), volumeBefore);
    EXPECT_FALSE(faceAt(reopened, {10, 5, 5}));
    EXPECT_TRUE(faceAt(reopened, {3, 3, 5}));
    EXPECT_EQ(lastStatus(reopened, did::model::ExtrudedCutouts), sestandin::seFeatureBuilt);
    // The planes and the profiles come back too: a new profile on XY and a
    // feature on it extend the model as before.
    EXPECT_EQ(seCom::toLong(seCom::get(seCom::getObject(reopened, did::partDocument::RefPlanes), did::refPlanes::Count)), 3);
    seCom::dispatchPtrT boss = profileOn(reopened, 1);
    circle(boss, 5, 5, 1);
    seCom::callObject(seCom::getObject(model(reopened), did::model::ExtrudedProtrusions), did::features::AddExtruded,
                      extrusionArgs(boss, 2, 3));
    releaseProfiles();
    EXPECT_NEAR(volume(reopened), volumeBefore + kPi * 3, 1e-9);
}

TEST_F(PartModel, ATemplateGivesItsModelButNotItsOccurrences) {
    // A half-turned part serves as template. It gets a renamed plane, a hidden plane, and a
    // coordinate system name with a non-ASCII letter and quotes, so that text survives the file.
    seCom::dispatchPtrT tpl = turnedPart(kPi);
    seCom::dispatchPtrT planes = seCom::getObject(tpl, did::partDocument::RefPlanes);
    seCom::put(itemOf(planes, 1), did::refPlane::Name, seCom::bstr(L"Top"));
    seCom::put(itemOf(planes, 2), did::refPlane::Visible, seCom::vbool(false));
    seCom::dispatchPtrT systems = seCom::getObject(tpl, did::partDocument::CoordinateSystems);
    seCom::put(itemOf(systems, 1), did::coordinateSystem::Name, seCom::bstr(L"Werkst\u00fcck \"A\""));
    std::wstring dir = testsupport::scratchDir(L"secomtools-model");
    std::wstring partTemplate = dir + L"\\turned.par";
    seCom::call(tpl, did::document::SaveAs, {seCom::bstr(partTemplate.c_str())});
    std::vector<std::wstring> faces = faceSummary(tpl);

    // Documents.Add with a template path makes a new document, a different object from the
    // still-open template, with the template's faces, plane settings and coordinate system name.
    seCom::dispatchPtrT copy = seCom::callObject(docs.get(), did::documents::Add, {seCom::bstr(L"SolidEdge.PartDocument"), seCom::bstr(partTemplate.c_str())});
    ASSERT_TRUE(copy);
    EXPECT_NE(copy.GetInterfacePtr(), tpl.GetInterfacePtr());
    EXPECT_EQ(faceSummary(copy), faces);
    seCom::dispatchPtrT copiedPlanes = seCom::getObject(copy, did::partDocument::RefPlanes);
    EXPECT_EQ(std::wstring(seCom::toText(seCom::get(itemOf(copiedPlanes, 1), did::refPlane::Name))), L"Top");
    EXPECT_FALSE(seCom::toBool(seCom::get(itemOf(copiedPlanes, 2), did::refPlane::Visible)));
    EXPECT_TRUE(seCom::toBool(seCom::get(itemOf(copiedPlanes, 3), did::refPlane::Visible)));
    seCom::dispatchPtrT copiedSystems = seCom::getObject(copy, did::partDocument::CoordinateSystems);
    EXPECT_EQ(std::wstring(seCom::toText(seCom::get(itemOf(copiedSystems, 1), did::coordinateSystem::Name))),
              L"Werkst\u00fcck \"A\"");

    // An assembly template's occurrences stay behind.
    seCom::dispatchPtrT assembly = seCom::dispatchPtrT(add(L"SolidEdge.AssemblyDocument").get());
    // A 4 by 4 identity matrix, 16 values, places the part where its file has it.
    seCom::doubleArrayC identity{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    seCom::callObject(seCom::getObject(assembly, did::assemblyDocument::Occurrences), did::occurrences::AddWithMatrix,
                      {seCom::bstr(partTemplate.c_str()), seCom::arrayRef(identity.ref())});
    std::wstring assemblyTemplate = dir + L"\\normal.asm";
    seCom::call(assembly, did::document::SaveAs, {seCom::bstr(assemblyTemplate.c_str())});
    seCom::dispatchPtrT fromAssembly = seCom::callObject(
        docs.get(), did::documents::Add, {seCom::bstr(L"SolidEdge.AssemblyDocument"), seCom::bstr(assemblyTemplate.c_str())});
    // The assembly saved with one occurrence gives a new assembly with none.
    EXPECT_EQ(seCom::toLong(seCom::get(seCom::getObject(fromAssembly, did::assemblyDocument::Occurrences), did::occurrences::Count)), 0);
}

TEST_F(PartModel, ModelLinesOfADocumentFileAreCheckedWhenRead) {
    // A file without its model has the default template's.
    sestandin::seDocumentStateS state;
    std::wstring error;
    // The same state object is read twice. Its planes go from three to none, so a read replaces
    // the model instead of adding to it.
    ASSERT_TRUE(sestandin::readDocumentText(L"sedocument 1\ntype part\n", state, error)) << error;
    EXPECT_EQ(state.model.refPlanes.size(), 3u);
    EXPECT_EQ(state.model.coordinateSystems.size(), 1u);
    // One written with an empty model keeps it empty (a template may hold
    // no coordinate system).
    ASSERT_TRUE(sestandin::readDocumentText(L"sedocument 1\ntype part\nmodel 0 0 0\n", state, error)) << error;
    EXPECT_TRUE(state.model.refPlanes.empty());
    EXPECT_TRUE(state.model.coordinateSystems.empty());

    const wchar_t* broken[] = {
        L"type draft\nmodel 0 0 0\n",
        L"type part\nrefplane \"A\" 1 0 0 0 0 0 1 1 0 0\n",
        L"type part\nmodel 0 0 0\nrefplane \"A\" 1 0 0 0 0 0 0 1 0 0\n",
        L"type part\nmodel 0 0 0\nrefplane \"A\" 2 0 0 0 0 0 1 1 0 0\n",
        L"type part\nmodel 0 0 0\ncoordinatesystem \"B\" 1 1 0 0\n",
        L"type part\nmodel 0 1 0\nprofile 2 1 0 0 0 0 0 1 1 0 0\n",
        L"type part\nmodel 0 1 0\nelement line 0 0 1 1 0 0 0 0 0 0 0\n",
        L"type part\nmodel 0 1 0\nprofile 1 1 0 0 0 0 0 1 1 0 0\nelement spline 0 0 1 1 0 0 0 0 0 0 0\n",
        L"type part\nmodel 0 1 0\nprofile 1 1 0 0 0 0 0 1 1 0 0\nelement line 0 0 1 nan 0 0 0 0 0 0 0\n",
        L"type part\nmodel 0 1 0\nprofile 1 1 0 0 0 0 0 1 1 0 0\naxis circle 0 0 1 1 0 0 0 0 0 0 0\n",
        L"type part\nmodel 1 0 0\nfeature extrudedprotrusion \"F\" 13 2 5 44 1 0 0 0 0 1 0\n",
        L"type part\nmodel 1 0 0\nfeature bent \"F\" 13 2 5 44 1 0 0 0 0 0\n",
        L"type part\nmodel 1 0 0\nfeature extrudedprotrusion \"F\" 13 2 5 44 1 0 0 0 0 2 0\n",
    };
    // The version line is put in front of each body. Every one must be refused, with an error that
    // starts with "line ".
    for (const wchar_t* body : broken) {
        std::wstring text = std::wstring(L"sedocument 1\n") + body;
        EXPECT_FALSE(sestandin::readDocumentText(text, state, error)) << testsupport::narrow(text);
        EXPECT_EQ(error.rfind(L"line ", 0), 0u) << testsupport::narrow(error);
    }
}

namespace {

// The ids of the faces that 68 answers for a ray, in its order.
std::vector<long> rayFaceIds(IDispatch* body, vectorC3d<double> p, vectorC3d<double> d) {
    // The ray's start point and direction go in as six doubles. The answer is a collection of
    // faces, ordered as the test names: nearest first.
    seCom::dispatchPtrT faces = seCom::getObject(body, did::body::FacesAlongRay,
                                                 {seCom::r8(p.x), seCom::r8(p.y), seCom::r8(p.z), seCom::r8(d.x),
                                                  seCom::r8(d.y), seCom::r8(d.z)});
    std::vector<long> ids;
    long n = seCom::toLong(seCom::get(faces, did::topologyCollection::Count));
    for (long i = 1; i <= n; ++i)
        ids.push_back(seCom::toLong(seCom::get(seCom::callObject(faces, 0, {seCom::i4(i)}), did::face::ID)));
    return ids;
}

}  // namespace

TEST_F(PartModel, TheRaySearchFindsTheCurvedFacesItMeetsNearestFirst) {
    // A disc at z 0, a cylinder of radius 4 to z 6, a cone to radius 2 at z
    // 8 and a half sphere to z 10; and a torus of ring 5 and radius 1 at z 3.
    seCom::dispatchPtrT turned = turnedPart(), ring = torusPart();
    struct caseS {
        const char* name;
        bool torus;
        vectorC3d<double> from, direction;
        // For example, in "sphere off the axis" the half sphere has centre z 8 and radius 2, so
        // the ray down at x 1 meets it at z 8 + sqrt(4 - 1). In "slanted", (6 - t, 0, 9 - t) meets
        // the cone, where radius = 10 - z, at t 2.5, which is (3.5, 0, 6.5), and the disc at t 9,
        // which is (-3, 0, 0).
        std::vector<vectorC3d<double>> met;  // a point of each face met, in order
    } cases[] = {
        {"cylinder from outside", false, {10, 0, 3}, {-1, 0, 0}, {{4, 0, 3}}},
        {"cone, direction not unit", false, {10, 0, 7}, {-2, 0, 0}, {{3, 0, 7}}},
        {"sphere, then the disc", false, {0, 0, 20}, {0, 0, -1}, {{0, 0, 10}, {0, 0, 0}}},
        {"cone from above, then the disc", false, {3, 0, 20}, {0, 0, -1}, {{3, 0, 7}, {3, 0, 0}}},
        {"sphere off the axis", false, {1, 0, 20}, {0, 0, -1}, {{1, 0, 8 + std::sqrt(3.0)}, {1, 0, 0}}},
        {"cylinder from inside", false, {0, 0, 3}, {0, 1, 0}, {{0, 4, 3}}},
        {"slanted through the cone and the disc", false, {6, 0, 9}, {-1, 0, -1}, {{3.5, 0, 6.5}, {-3, 0, 0}}},
        {"starting on the sphere", false, {0, 0, 10}, {0, 0, 1}, {{0, 0, 10}}},
        {"past the part", false, {10, 0, 3}, {0, 1, 0}, {}},
        {"away from the part", false, {10, 0, 3}, {1, 0, 0}, {}},
        {"torus from outside", true, {10, 0, 3}, {-1, 0, 0}, {{6, 0, 3}}},
        {"torus from its hole", true, {0, 0, 3}, {0, 1, 0}, {{0, 4, 3}}},
        {"torus from above", true, {5, 0, 10}, {0, 0, -1}, {{5, 0, 4}}},
        {"through the torus's hole", true, {0, 0, 10}, {0, 0, -1}, {}},
    };
    for (const auto& c : cases) {
        // Raw pointers are enough here, since `turned` and `ring` keep both parts alive for the
        // whole loop.
        IDispatch* part = c.torus ? ring.GetInterfacePtr() : turned.GetInterfacePtr();
        std::vector<long> expected;
        // Points on the expected faces are turned into face ids through faceAt, so the expected
        // list does not depend on how ids are numbered.
        for (const auto& p : c.met) {
            seCom::dispatchPtrT face = faceAt(part, p);
            ASSERT_TRUE(face) << c.name;
            expected.push_back(seCom::toLong(seCom::get(face, did::face::ID)));
        }
        EXPECT_EQ(rayFaceIds(bodyOf(part), c.from, c.direction), expected) << c.name;
    }
}

namespace {

// The centre that the model's 103 computes (density 1).
std::vector<double> computedCentre(IDispatch* model) {
    double mass = 0, volume = 0, area = 0, accuracy = 0;
    long status = 0;
    SAFEARRAY* arrays[6] = {};
    // Density 1, then outputs by reference: mass, volume and area, six arrays, the accuracy and
    // the status.
    seCom::argsT args = {seCom::r8(1), seCom::r8(0), seCom::doubleRef(&mass), seCom::doubleRef(&volume),
                         seCom::doubleRef(&area)};
    for (auto& a : arrays) args.push_back(seCom::arrayRef(&a));
    args.push_back(seCom::doubleRef(&accuracy));
    args.push_back(seCom::longRef(&status));
    seCom::call(model, did::model::ComputePhysicalPropertiesWithDensity, args);
    std::vector<double> centre;
    // Only the first array is read, as the three centre coordinates. If it is null, the centre
    // stays empty and the comparison fails.
    if (arrays[0]) {
        for (long i = 0; i < 3; ++i) {
            double v = 0;
            SafeArrayGetElement(arrays[0], &i, &v);
            centre.push_back(v);
        }
    }
    // Every array the call filled is destroyed, the ones not read included.
    for (auto* a : arrays)
        if (a) SafeArrayDestroy(a);
    return centre;
}

}  // namespace

TEST_F(PartModel, TheComputedCentreIsTheCentroidOfTheSolid) {
    // A plate 20 x 10 x 5 with a through hole of radius 2 at (4, 5): the
    // hole moves the centre away from it.
    seCom::dispatchPtrT block = plate(false);
    seCom::dispatchPtrT cut = profileOn(block, 1);
    circle(cut, 4, 5, 2);
    seCom::callObject(seCom::getObject(model(block), did::model::ExtrudedCutouts), did::features::AddExtruded,
                      extrusionArgs(cut, 2, 5));
    releaseProfiles();
    double holeArea = kPi * 4;
    // The plate is uniformly 5 thick, so areas weight the x centre: (200 * 10 - 4 pi * 4) / (200 -
    // 4 pi) is about 10.40, moved away from the hole at x 4.
    metatest::expectNear(computedCentre(model(block)), {(200 * 10 - holeArea * 4) / (200 - holeArea), 5, 2.5}, 1e-9);

    // Turned in full: a cylinder (radius 4, z 0 to 6), a frustum to radius 2
    // at z 8 and a half sphere: on the axis at the weighted heights.
    seCom::dispatchPtrT turned = turnedPart();
    double v1 = 96 * kPi, v2 = 56 * kPi / 3, v3 = 16 * kPi / 3;
    // A frustum's centroid lies h (R squared + 2Rr + 3r squared) / (4 (R squared + Rr + r
    // squared)) above its base, here 2 * 44 / 112 above z 6. A half ball's centroid lies 3r / 8
    // above its base, here 0.75 above z 8. The cylinder's lies at z 3.
    double z = (v1 * 3 + v2 * (6 + 2 * (16 + 16 + 12) / (4.0 * 28)) + v3 * (8 + 3 * 2 / 8.0)) / (v1 + v2 + v3);
    metatest::expectNear(computedCentre(model(turned)), {0, 0, z}, 1e-9);

    // Half a cylinder of radius 4 turned from +x towards +y: its centroid
    // lies 16 / (3 pi) off the axis, halfway round.
    metatest::expectNear(computedCentre(model(turnedCylinder(kPi))), {0, 16 / (3 * kPi), 3}, 1e-9);
}

// The state is built by hand, written to text, read back and compared field by field. Finally the
// text written again must equal the first.
TEST_F(PartModel, HoleDataThreadsVariablesAndRelationsComeBackFromTheFile) {
    using namespace sestandin;
    seDocumentStateS state = seDocumentStateS::defaults(solidedge::documentTypePart);
    sePartModelS& m = state.model;
    m.hasModel = true;
    m.profileSets = 2;
    seProfileS sketch;
    sketch.set = 1;
    seElement2dS l1, l2;
    l1.x2 = 4, l2.x1 = 4, l2.y2 = 3;
    sketch.elements = {l1, l2};
    sketch.fixed = {0, 1};
    sketch.relations = {{0, 1, 1, 0}};
    seProfileS points;
    points.set = 2;
    points.holePoints = {{0, 0}, {2.5, -1}};
    m.profiles = {sketch, points};
    seHoleDataS data;
    data.type = 35, data.diameter = 6;
    // 9.000000000000002 is not 9. Exact equality after the read shows the text keeps every digit
    // of a double.
    data.numbers = {{14, 90}, {13, 9.000000000000002}};
    data.texts = {{39, L"M8x1"}, {25, L""}};
    data.named = {{L"VBottomDimType", L"146"}, {L"SetStartChamfer", L"1 1.5 45"}};
    // The hole feature refers to hole data by index, here 1, the second, empty entry.
    m.holeData = {data, seHoleDataS{}};
    seFeatureS extrusion;
    extrusion.profiles = {0};
    extrusion.distance = 5;
    extrusion.boundVariables = {L"H"};
    seFeatureS hole;
    hole.kind = seFeatureS::kindE::hole;
    hole.name = L"D4123";
    hole.profiles = {1};
    hole.holeData = 1;
    hole.distance = 12;
    m.features = {extrusion, hole};
    m.threads = {{0, 7, true, true, L"M8 \"LH\""}};
    m.variables = {{L"H", 15.5}, {L"W", -0.25}};
    m.dimensionVariables = {{L"H", L"15.5"}};

    std::wstring text = writeDocumentText(state), error;
    seDocumentStateS back;
    ASSERT_TRUE(readDocumentText(text, back, error)) << testsupport::narrow(error);
    const sePartModelS& r = back.model;
    ASSERT_EQ(r.profiles.size(), 2u);
    EXPECT_EQ(r.profiles[0].fixed, (std::vector<size_t>{0, 1}));
    ASSERT_EQ(r.profiles[0].relations.size(), 1u);
    EXPECT_EQ(r.profiles[0].relations[0].element2, 1u);
    EXPECT_EQ(r.profiles[0].relations[0].point1, 1);
    EXPECT_EQ(r.profiles[1].holePoints, points.holePoints);
    ASSERT_EQ(r.holeData.size(), 2u);
    EXPECT_EQ(r.holeData[0].type, 35);
    EXPECT_EQ(r.holeData[0].numbers, data.numbers);
    EXPECT_EQ(r.holeData[0].texts, data.texts);
    EXPECT_EQ(r.holeData[0].named, data.named);
    ASSERT_EQ(r.features.size(), 2u);
    EXPECT_EQ(r.features[0].boundVariables, (std::vector<std::wstring>{L"H"}));
    // The extrusion never set holeData and reads back -1, while the hole reads back its index 1.
    EXPECT_EQ(r.features[0].holeData, -1);
    EXPECT_EQ(r.features[1].kind, seFeatureS::kindE::hole);
    EXPECT_EQ(r.features[1].holeData, 1);
    ASSERT_EQ(r.threads.size(), 1u);
    EXPECT_EQ(r.threads[0].faceId, 7);
    EXPECT_TRUE(r.threads[0].cylindrical && r.threads[0].removed);
    EXPECT_EQ(r.threads[0].text, L"M8 \"LH\"");
    EXPECT_EQ(r.variables, m.variables);
    EXPECT_EQ(r.dimensionVariables, m.dimensionVariables);
    // Nothing else is lost: the file read back writes the same text.
    EXPECT_EQ(writeDocumentText(back), text);
}

TEST_F(PartModel, PatternsAndSweepsComeBackFromTheFileAndBuildTheSameBody) {
    using namespace sestandin;
    // Four lines around the square with corner (x0, y0) and side a. The fifth coordinate repeats
    // the first, so the last line closes back to the start.
    auto square = [](double x0, double y0, double a) {
        seElement2dS l[4];
        double xs[5] = {x0, x0 + a, x0 + a, x0, x0}, ys[5] = {y0, y0, y0 + a, y0 + a, y0};
        for (int i = 0; i < 4; ++i) l[i].x1 = xs[i], l[i].y1 = ys[i], l[i].x2 = xs[i + 1], l[i].y2 = ys[i + 1];
        return std::vector<seElement2dS>(l, l + 4);
    };
    seDocumentStateS state = seDocumentStateS::defaults(solidedge::documentTypePart);
    sePartModelS& m = state.model;
    m.hasModel = true;
    m.profileSets = 4;
    seProfileS plate, boss, places, path;
    plate.set = 1, boss.set = 2, places.set = 3, path.set = 4;
    plate.elements = square(0, 0, 10);
    boss.frame.o = {0, 0, 2};
    boss.elements = square(1, 1, 1);
    places.frame.o = {0, 0, 2};
    places.elements = square(1, 1, 1);
    seProfilePatternS& grid = places.pattern;
    grid.kind = seProfilePatternS::kindE::rectangular;
    grid.x = 1, grid.y = 1, grid.width = 1, grid.height = 1;
    // A 2 by 2 grid with spacing 3 and place 4 suppressed, built from the four lines of the square
    // profile.
    grid.count1 = 2, grid.count2 = 2, grid.spacing1 = 3, grid.spacing2 = 3;
    grid.suppressed = {4};
    grid.elements = {0, 1, 2, 3};
    path.elements = square(0, 0, 2);
    m.profiles = {plate, boss, places, path};
    seFeatureS base, bossFeature, pattern, sweep;
    base.profiles = {0}, base.distance = 2;
    bossFeature.profiles = {1}, bossFeature.distance = 1;
    pattern.kind = seFeatureS::kindE::pattern;
    pattern.name = L"Pattern 1";
    pattern.patternProfile = 2;
    pattern.patternSources = {1};
    pattern.patternThreads = {0};
    sweep.kind = seFeatureS::kindE::sweptProtrusion;
    sweep.profiles = {3};
    sweep.sweepSketches = 1;
    sweep.sweepTypes = {1, 2};
    sweep.sweepOrigins = {{0.5, -0.25}};
    m.features = {base, bossFeature, pattern, sweep};
    // A copy by value with the pattern deleted and its sources cleared gives the volume without
    // copies, while `m` stays unchanged.
    sePartModelS unpatterned = m;
    unpatterned.features[2].deleted = true;
    unpatterned.features[2].patternSources.clear();
    // Boss and plate give 10 * 10 * 2 + 1, plus whatever the sweep adds. The two extra copies of
    // the unit boss then add 2.
    double plainVolume = unpatterned.build().volume;
    seBodyS body = m.build();
    // Two places of the grid get a copy: the first is the original, the
    // fourth is suppressed.
    EXPECT_NEAR(body.volume, plainVolume + 2, 1e-9);

    std::wstring text = writeDocumentText(state), error;
    seDocumentStateS back;
    ASSERT_TRUE(readDocumentText(text, back, error)) << testsupport::narrow(error);
    sePartModelS& r = back.model;
    ASSERT_EQ(r.profiles.size(), 4u);
    EXPECT_EQ(r.profiles[2].pattern.kind, seProfilePatternS::kindE::rectangular);
    EXPECT_EQ(r.profiles[2].pattern.suppressed, (std::vector<long>{4}));
    EXPECT_EQ(r.profiles[2].pattern.elements, (std::vector<long>{0, 1, 2, 3}));
    ASSERT_EQ(r.features.size(), 4u);
    EXPECT_EQ(r.features[2].patternProfile, 2);
    EXPECT_EQ(r.features[2].patternSources, (std::vector<int>{1}));
    EXPECT_EQ(r.features[2].patternThreads, (std::vector<int>{0}));
    EXPECT_EQ(r.features[3].sweepSketches, 1);
    EXPECT_EQ(r.features[3].sweepTypes, (std::vector<long>{1, 2}));
    EXPECT_EQ(r.features[3].sweepOrigins, sweep.sweepOrigins);
    seBodyS rebuilt = r.build();
    EXPECT_NEAR(rebuilt.volume, body.volume, 1e-9);
    // The rebuilt body must match in face count as well as volume.
    EXPECT_EQ(rebuilt.faces.size(), body.faces.size());
    EXPECT_EQ(writeDocumentText(back), text);

    // Broken pattern and sweep lines are refused.
    const std::wstring start = L"sedocument 1\ntype part\nmodel 1 1 0\nprofile 1 1 0 0 0 0 0 1 1 0 0\n"
                               L"element line 0 0 1 0 0 0 0 0 0 0 0\n";
    const wchar_t* broken[] = {
        L"profilepattern 3 0 0 1 1 0 2 2 3 3 0 0 0 0 1 0 0 0",
        L"profilepattern 1 0 0 1 1 0 2 2 3 3 0 0 0 0 1 0 0 1 1",
        L"profilepattern 1 0 0 1 1 0 2 2 3 3 0 0 0 0 1 0 2 4",
        L"feature extrudedprotrusion \"F\" 13 2 5 44 1 0 0 0 0 1 0\nfeaturepattern 0 0 0 0",
        L"feature pattern \"P\" 13 2 5 44 1 0 0 0 0 0\nfeaturepattern 0 0 1 0 0",
        L"feature pattern \"P\" 13 2 5 44 1 0 0 0 0 0\nfeaturepattern 4 0 0 0",
        L"feature sweptprotrusion \"S\" 13 2 5 44 1 0 0 0 0 1 0\nfeaturesweep 1 0 1 0.5",
    };
    for (const wchar_t* line : broken) {
        std::wstring bad = start + line + L"\n";
        EXPECT_FALSE(readDocumentText(bad, back, error)) << testsupport::narrow(bad);
    }
}

TEST_F(PartModel, TheKeptSettingsOfAFileAreCheckedWhenRead) {
    // Two beginnings: a profile holding one element, and a model with hole data. Each broken line
    // is added after one of them.
    const wchar_t* profile = L"type part\nmodel 1 1 0\nprofile 1 1 0 0 0 0 0 1 1 0 0\nelement line 0 0 1 0 0 0 0 0 0 0 0\n";
    const wchar_t* hole = L"type part\nmodel 1 1 0\nprofile 1 1 0 0 0 0 0 1 1 0 0\nholedata 33 6\n";
    struct caseS {
        const wchar_t* start;
        const wchar_t* line;
    } broken[] = {
        {profile, L"fixed 1"},
        {profile, L"relation 0 1 0 3"},
        {profile, L"relation 0 1 2 0"},
        {profile, L"holepoint 1"},
        {L"type part\nmodel 1 0 0\n", L"fixed 0"},
        {L"type part\nmodel 1 0 0\n", L"holenumber 13 9"},
        {hole, L"holenumber 13 inf"},
        {hole, L"holesetting \"Size\""},
        {hole, L"feature extrudedprotrusion \"F\" 13 2 5 44 1 0 0 0 0 1 0\nfeatureholedata 0"},
        {hole, L"feature hole \"H\" 13 2 5 44 1 0 0 0 0 1 0\nfeatureholedata 1"},
        {hole, L"thread 1 4 1 0 \"M8\""},
        {hole, L"thread 0 4 2 0 \"M8\""},
        {hole, L"variable \"H\" nan"},
        {hole, L"dimensionvariable \"H\""},
    };
    sestandin::seDocumentStateS state;
    std::wstring error;
    for (const auto& c : broken) {
        std::wstring text = std::wstring(L"sedocument 1\n") + c.start + c.line + L"\n";
        EXPECT_FALSE(sestandin::readDocumentText(text, state, error)) << testsupport::narrow(text);
        EXPECT_EQ(error.rfind(L"line ", 0), 0u) << testsupport::narrow(error);
    }
    // The same beginnings are sound.
    EXPECT_TRUE(sestandin::readDocumentText(std::wstring(L"sedocument 1\n") + profile + L"fixed 0\nrelation 0 1 0 0\n", state,
                                            error))
        << testsupport::narrow(error);
    EXPECT_TRUE(sestandin::readDocumentText(std::wstring(L"sedocument 1\n") + hole +
                                                L"feature hole \"H\" 13 2 5 44 1 0 0 0 0 1 0\nfeatureholedata 0\n"
                                                L"thread 0 4 1 0 \"M8\"\n",
                                            state, error))
        << testsupport::narrow(error);
}

namespace {

// A part with every kept item that is not a feature: profile points and
// relations by text, dimensions, a family of two members, face styles with
// their colours, blends, PMI texts with their work plane, and a group.
sestandin::seDocumentStateS partWithItems() {
    using namespace sestandin;
    // The defaults of a new part already hold the "Default" face style. The red style is pushed
    // after it, at index 1, which the body style and face 7 name.
    seDocumentStateS state = seDocumentStateS::defaults(solidedge::documentTypePart);
    sePartModelS& m = state.model;
    m.hasModel = true;
    m.profileSets = 1;
    seProfileS p;
    p.set = 1;
    seElement2dS line;
    line.x2 = 1;
    p.elements = {line};
    p.points = {{0.5, 0.25}, {-1, 2}};
    p.moreRelations = {{708, L"Line2d 1:2, Point2d 1:0"}};
    m.profiles = {p};
    seFeatureS base;
    base.profiles = {0};
    base.distance = 2;
    m.features = {base};
    m.dimensions = {{L"V1", 0.02, true, 3, 0, L"line 1"}, {L"V2", 1.5, false, 1, -1, L""}};
    m.family.columns = {{seFamilyColumnS::kindE::dimension, 1, L""},
                        {seFamilyColumnS::kindE::variable, -1, L"Depth \"A\""},
                        {seFamilyColumnS::kindE::featureDepth, 0, L""}};
    seFamilyMemberS small, large;
    small.name = L"M8";
    small.values = {{true, 8}, {false, 0}, {true, 0.5}};
    small.suppressed = {0};
    small.fileName = L"C:\\parts\\m8.par";
    small.writtenFiles = {L"C:\\parts\\m8.par"};
    large.name = L"M 10";
    large.values = {{true, 10}, {true, 2}, {false, 0}};
    m.family.members = {small, large};
    // The family's applied member is an index into the members, here "M 10".
    m.family.applied = 1;
    seFaceStyleS red;
    red.name = L"Red";
    red.parent = L"Default";
    red.colours = {{1610678331, {1.0f, 0.0f, 0.0f}}, {1610678333, {0.5f, 0.25f, 0.0f}}};
    red.value25 = 0.75f;
    m.faceStyles.push_back(red);
    m.bodyStyle = 1;
    m.faceStyleOfFace = {{7, 1}, {9, 0}};
    m.blends = {{seBlendS::kindE::round, {2, 4}, {0.001, 0.002}, 0},
                {seBlendS::kindE::unequalChamfer, {3}, {0.001, 0.0015}, 12}};
    sePmiTextS note;
    note.plane = 2;
    note.attach = {{L"face 7", true, 0.1, 0.2, 0.3}};
    note.positionKind = 2;
    note.position = {0.01, 0.02, 0};
    note.offset = {0.005, 0};
    note.shown = true;
    note.text = L"Ra 1.6";
    m.pmiTexts = {note};
    m.pmiWork.plane = 0;
    m.pmiWork.attach = {{L"edge 3", false, 0, 0, 0.01}};
    m.groups = {{L"Thread \"M8\"", {L"csys 1", L"pmi 1"}}};
    return state;
}

TEST_F(PartModel, DimensionsTheFamilyStylesBlendsPmiTextsAndGroupsComeBackFromTheFile) {
    using namespace sestandin;
    seDocumentStateS state = partWithItems();
    const sePartModelS& m = state.model;
    std::wstring text = writeDocumentText(state), error;
    seDocumentStateS back;
    ASSERT_TRUE(readDocumentText(text, back, error)) << testsupport::narrow(error);
    const sePartModelS& r = back.model;
    ASSERT_EQ(r.profiles.size(), 1u);
    EXPECT_EQ(r.profiles[0].points, m.profiles[0].points);
    EXPECT_EQ(r.profiles[0].moreRelations, m.profiles[0].moreRelations);
    ASSERT_EQ(r.dimensions.size(), 2u);
    EXPECT_EQ(r.dimensions[0].name, L"V1");
    // Exact equality again shows that a double such as 0.02 comes back unchanged.
    EXPECT_EQ(r.dimensions[0].value, 0.02);
    EXPECT_TRUE(r.dimensions[0].displayed);
    EXPECT_EQ(r.dimensions[0].type, 3);
    EXPECT_EQ(r.dimensions[0].measures, L"line 1");
    EXPECT_EQ(r.dimensions[1].profile, -1);
    ASSERT_EQ(r.family.columns.size(), 3u);
    EXPECT_EQ(r.family.columns[1].kind, seFamilyColumnS::kindE::variable);
    EXPECT_EQ(r.family.columns[1].variable, L"Depth \"A\"");
    EXPECT_EQ(r.family.columns[2].kind, seFamilyColumnS::kindE::featureDepth);
    ASSERT_EQ(r.family.members.size(), 2u);
    EXPECT_EQ(r.family.members[0].values, m.family.members[0].values);
    EXPECT_EQ(r.family.members[0].suppressed, (std::vector<int>{0}));
    EXPECT_EQ(r.family.members[0].fileName, L"C:\\parts\\m8.par");
    EXPECT_EQ(r.family.members[0].writtenFiles, m.family.members[0].writtenFiles);
    EXPECT_EQ(r.family.members[1].name, L"M 10");
    EXPECT_EQ(r.family.members[1].values, m.family.members[1].values);
    EXPECT_EQ(r.family.applied, 1);
    // The new part's "Default" style stays first; the one added follows.
    ASSERT_EQ(r.faceStyles.size(), 2u);
    EXPECT_EQ(r.faceStyles[0].name, L"Default");
    EXPECT_EQ(r.faceStyles[1].parent, L"Default");
    // m.faceStyles[1] is the red style pushed after "Default", compared with what was read back at
    // the same index.
    EXPECT_EQ(r.faceStyles[1].colours, m.faceStyles[1].colours);
    EXPECT_EQ(r.faceStyles[1].value25, 0.75f);
    EXPECT_EQ(r.bodyStyle, 1);
    // styleOfFace looks up the face-to-style pairs written for faces 7 and 9.
    EXPECT_EQ(r.styleOfFace(7), 1);
    EXPECT_EQ(r.styleOfFace(9), 0);
    ASSERT_EQ(r.blends.size(), 2u);
    EXPECT_EQ(r.blends[0].edges, (std::vector<int>{2, 4}));
    EXPECT_EQ(r.blends[0].values, m.blends[0].values);
    EXPECT_EQ(r.blends[1].kind, seBlendS::kindE::unequalChamfer);
    EXPECT_EQ(r.blends[1].faceId, 12);
    ASSERT_EQ(r.pmiTexts.size(), 1u);
    EXPECT_EQ(r.pmiTexts[0].text, L"Ra 1.6");
    EXPECT_EQ(r.pmiTexts[0].plane, 2);
    EXPECT_EQ(r.pmiTexts[0].position, m.pmiTexts[0].position);
    EXPECT_EQ(r.pmiTexts[0].offset, m.pmiTexts[0].offset);
    EXPECT_TRUE(r.pmiTexts[0].shown);
    ASSERT_EQ(r.pmiTexts[0].attach.size(), 1u);
    EXPECT_EQ(r.pmiTexts[0].attach[0].object, L"face 7");
    EXPECT_TRUE(r.pmiTexts[0].attach[0].flag);
    EXPECT_EQ(r.pmiTexts[0].attach[0].z, 0.3);
    EXPECT_EQ(r.pmiWork.plane, 0);
    ASSERT_EQ(r.pmiWork.attach.size(), 1u);
    EXPECT_EQ(r.pmiWork.attach[0].object, L"edge 3");
    ASSERT_EQ(r.groups.size(), 1u);
    EXPECT_EQ(r.groups[0].name, L"Thread \"M8\"");
    EXPECT_EQ(r.groups[0].members, m.groups[0].members);
    // Nothing else is lost: the file read back writes the same text.
    EXPECT_EQ(writeDocumentText(back), text);
}

TEST_F(PartModel, BrokenItemLinesOfAFileAreRefused) {
    // The same header as in the pattern test: one profile with one element. Each broken line,
    // added alone, must fail with an error that starts with "line ".
    const std::wstring start = L"sedocument 1\ntype part\nmodel 1 1 0\nprofile 1 1 0 0 0 0 0 1 1 0 0\n"
                               L"element line 0 0 1 0 0 0 0 0 0 0 0\n";
    const wchar_t* broken[] = {
        L"point 1 1 0 0",                                  // no such profile
        L"point 0 2 0 0 1",                                // a point short
        L"morerelation 0 x \"Line2d 1:2\"",                // id not a number
        L"dimension \"V\" nan 1 3 0 \"\"",                 // not finite
        L"dimension \"V\" 1 1 3 4 \"\"",                   // no such profile
        L"familycolumn dimension 0 \"\"",                  // no dimension yet
        L"familycolumn other 0 \"\"",                      // unknown kind
        L"familymember \"M\" \"m.par\" 2 1",               // a value short
        L"familymember \"M\" \"m.par\" 1 x 0 0",           // not a number
        L"familyapplied 0",                                // no member yet
        L"facestyle \"S\" \"\" 0 1 5 2 1",                 // a colour short
        L"partstyles 3 0",                                 // no such style
        L"facestyleofface 7 4",                            // no such style
        L"blend fillet 0 1 2 1 0.1",                       // unknown kind
        L"blend round 0 1 -2 1 0.1",                       // negative edge
        L"pmitext 9 0 1 \"T\" 0 0",                        // no such plane
        L"pmiattach \"face\" 1 0 0 0",                     // no text yet
        L"pmiwork 5",                                      // no such plane
        L"partgroup \"G\" 2 \"a\"",                        // a member short
    };
    sestandin::seDocumentStateS back;
    std::wstring error;
    for (const wchar_t* line : broken) {
        std::wstring bad = start + line + L"\n";
        EXPECT_FALSE(sestandin::readDocumentText(bad, back, error)) << testsupport::narrow(bad);
        EXPECT_EQ(error.rfind(L"line ", 0), 0u) << testsupport::narrow(error);
    }
    // Sound lines of each kind are taken.
    const std::wstring sound = start +
                               L"point 0 1 0.5 0.5\ndimension \"V\" 1 1 3 0 \"\"\nfamilycolumn dimension 0 \"\"\n"
                               L"familymember \"M\" \"m.par\" 1 - 0 0\nfamilyapplied 0\nfacestyle \"S\" \"\" 0 1 5 3 1 0 0\n"
                               L"partstyles 0 0\nblend round 0 1 2 1 0.1\npmitext -1 0 1 \"T\" 0 0\n"
                               L"pmiattach \"face\" 1 0 0 0\npartgroup \"G\" 1 \"a\"\n";
    // All the sound lines are read together in one file, so each one is taken in the presence of
    // the lines before it that it refers to.
    EXPECT_TRUE(sestandin::readDocumentText(sound, back, error)) << testsupport::narrow(error);
}

}  // namespace
