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

// Pi to double precision, used in every expected volume and turn angle below.
constexpr double kPi = 3.14159265358979323846;

// Helpers that query a part through its dispatch interfaces. Every collection here is indexed from
// 1 up to its count.
class PartModel : public toolsFixtureC {
protected:
    // The face of the body that holds the point, or null.
    seCom::dispatchPtrT faceAt(IDispatch* part, vectorC3d<double> p) {
        // This searches the faces from query 1 and returns the first, in collection order, that
        // holds the point. The tests use a null result to prove that no face lies at a point.
        seCom::dispatchPtrT faces = bodyFaces(part, 1);
        for (long i = 1; i <= countOf(faces); ++i) {
            seCom::dispatchPtrT face = itemOf(faces, i);
            if (isPointOnFace(p, face)) return face;
        }
        return nullptr;
    }
    // The normal out of the material at a point of a face.
    std::vector<double> normalAt(IDispatch* face, vectorC3d<double> p) {
        // The point is mapped to face parameters first. Only one point is passed, and the guesses
        // and deviations arrays are left empty. GetNormal is then evaluated at those parameters.
        seCom::doubleArrayC points{p.x, p.y, p.z}, guesses, deviations, params, normals;
        seCom::longArrayC flags;
        seCom::call(face, did::face::GetParamAtPoint,
                    {seCom::i4(1), seCom::arrayRef(points.ref()), seCom::arrayRef(guesses.ref()), seCom::arrayRef(deviations.ref()),
                     seCom::arrayRef(params.ref()), seCom::longArrayRef(flags.ref())});
        seCom::call(face, did::face::GetNormal, {seCom::i4(1), seCom::arrayRef(params.ref()), seCom::arrayRef(normals.ref())});
        std::vector<double> n = normals.values();
        // Rounding to nine decimals lets exact vectors compare equal. For example,
        // 0.7071067811865476 becomes 0.707106781, matching the cone's expected normal, which is
        // built the same way. Adding 0.0 turns -0.0 into 0.0.
        for (double& v : n) v = std::round(v * 1e9) / 1e9 + 0.0;
        return n;
    }
    // Returns the Type of the face's Geometry object. The tests compare it with typeOf of an
    // interface id.
    static long geometryType(IDispatch* face) {
        return seCom::toLong(seCom::get(seCom::getObject(face, did::face::Geometry), did::Type));
    }
    double volume(IDispatch* part) { return seCom::toDouble(seCom::get(bodyOf(part), did::body::Volume)); }
    seCom::dispatchPtrT model(IDispatch* part) {
        seCom::dispatchPtrT models = seCom::getObject(part, did::partDocument::Models);
        return itemOf(models, 1);
    }
    // The Count-th item of the feature list is its last feature, so this is the status of the most
    // recently added one.
    long lastStatus(IDispatch* part, DISPID list) {
        seCom::dispatchPtrT features = seCom::getObject(model(part), list);
        seCom::dispatchPtrT feature = itemOf(features, seCom::toLong(seCom::get(features, did::features::Count)));
        return seCom::toLong(seCom::get(feature, did::feature::Status));
    }

    // What a part answers of each face of its body: id, geometry kind,
    // edges, and the points and normals at two parameter pairs.
    std::vector<std::wstring> faceSummary(IDispatch* part) {
        // Each face becomes one line: "id type edges", followed by two points and two normals.
        // Because to_wstring prints six decimals, two summaries are equal when their values agree
        // to that precision.
        std::vector<std::wstring> out;
        seCom::dispatchPtrT all = bodyFaces(part, 1);
        for (long i = 1; i <= countOf(all); ++i) {
            seCom::dispatchPtrT face = itemOf(all, i);
            std::wstring line = std::to_wstring(seCom::toLong(seCom::get(face, did::face::ID))) + L" " +
                                std::to_wstring(geometryType(face)) + L" " +
                                std::to_wstring(countOf(seCom::getObject(face, did::face::Edges)));
            // The four values are two (u, v) pairs, (0.25, 0.5) and (1.5, 0.75), so the count
            // passed is 2. Points and normals come back flattened as x, y, z per pair.
            seCom::doubleArrayC params{0.25, 0.5, 1.5, 0.75}, points, normals;
            seCom::call(face, did::face::GetPointAtParam, {seCom::i4(2), seCom::arrayRef(params.ref()), seCom::arrayRef(points.ref())});
            seCom::call(face, did::face::GetNormal, {seCom::i4(2), seCom::arrayRef(params.ref()), seCom::arrayRef(normals.ref())});
            for (double d : points.values()) line += L" " + std::to_wstring(d);
            for (double d : normals.values()) line += L" " + std::to_wstring(d);
            out.push_back(line);
        }
        return out;
    }

    // A torus of ring 5 and radius 1 about z at z = 3.
    seCom::dispatchPtrT torusPart() {
        seCom::dispatchPtrT part = newPart();
        // On plane 3, a profile point (x, y) lies at (x, 0, -y). For example, the circle centred
        // at (5, -3) becomes a ring at radius 5 and height z 3.
        seCom::dispatchPtrT profile = profileOn(part, 3);
        circle(profile, 5, -3, 1);
        seCom::dispatchPtrT a = axis(profile, 0, 0, 0, -1);
        // Side 1 with an angle of 2 pi makes a full turn about the axis from (0, 0) to (0, -1),
        // which is the z axis.
        seCom::callObject(seCom::getObject(part, did::partDocument::Models), did::models::AddFiniteRevolvedProtrusion,
                          revolutionArgs(profile, a, 1, 2 * kPi));
        releaseProfiles();
        return part;
    }
};

// Takes the first field of an interface id as the long that a geometry's Type is compared against.
long typeOf(const GUID& g) { return long(g.Data1); }

}  // namespace

TEST_F(PartModel, AFullTurnMakesADiscACylinderAConeAndASphereWithThePappusVolume) {
    seCom::dispatchPtrT part = turnedPart();
    // The turned part's last revolved protrusion must report the built status.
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
    long previousId = 0;
    for (long i = 1; i <= 4; ++i) {
        const faceS& f = faces[i - 1];
        seCom::dispatchPtrT face = itemOf(all, i);
        EXPECT_EQ(geometryType(face), f.type) << f.name;
        EXPECT_TRUE(isPointOnFace(f.point, face)) << f.name;
        EXPECT_EQ(normalAt(face, f.point), f.normal) << f.name;
        long id = seCom::toLong(seCom::get(face, did::face::ID));
        // Ids must rise along the collection, matching creation order along the profile.
        EXPECT_GT(id, previousId) << f.name;
        previousId = id;
    }

    // The circles of the three vertices off the axis, and no others.
    seCom::dispatchPtrT edges = bodyList(part, "Edges", 1);
    // The circles are at z 0 and z 6 (radius 4) and at z 8 (radius 2). The sphere's top at z 10
    // lies on the axis and adds no edge. Each edge reports CurveKind 2.
    ASSERT_EQ(countOf(edges), 3);
    for (long i = 1; i <= 3; ++i) EXPECT_EQ(seCom::toLong(seCom::get(itemOf(edges, i), did::edge::CurveKind)), 2);
    // The cylinder shares the circles at z = 0 and z = 6.
    EXPECT_EQ(countOf(seCom::getObject(itemOf(all, 2), did::face::Edges)), 2);

    // 16 pi * 6 + a frustum 2/3 pi * 28 + a half ball 16/3 pi.
    EXPECT_NEAR(volume(part), 120 * kPi, 1e-9);
}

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
        // A quarter turn keeps a quarter of the full 120 pi, which is 30 pi. In the third case the
        // second extent adds another quarter in the other sense, giving 60 pi.
        seCom::dispatchPtrT part = turnedPart(kPi / 2, c.side, c.extent2, c.angle2);

        EXPECT_NEAR(volume(part), c.volume, 1e-9) << c.name;
        // The four turned faces plus two planar end faces make six. Three of them are planar: the
        // disc and both ends.
        EXPECT_EQ(countOf(bodyFaces(part, 1)), 6) << c.name;
        EXPECT_EQ(countOf(bodyFaces(part, 6)), 3) << c.name;
        // Three arcs, four elements off the axis at each end, the axis once.
        EXPECT_EQ(countOf(bodyList(part, "Edges", 1)), 12) << c.name;
        seCom::dispatchPtrT plus = faceAt(part, {0, 2, 3}), minus = faceAt(part, {0, -2, 3});
        EXPECT_EQ(bool(plus), c.atPlus90) << c.name;
        EXPECT_EQ(bool(minus), c.atMinus90) << c.name;
        if (plus) {
            // At either end, the material lies on the +x side of the plane x = 0, so the outward
            // normal is (-1, 0, 0).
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
    // The rectangle spans x 1 to 3 and z 0 to 2. The axis is the z axis, and it is turned a
    // quarter, positively, on side 1.
    rectangle(profile, 1, 0, 3, -2);
    seCom::dispatchPtrT a = axis(profile, 0, 0, 0, -2);
    seCom::callObject(seCom::getObject(part, did::partDocument::Models), did::models::AddFiniteRevolvedProtrusion,
                      revolutionArgs(profile, a, 1, kPi / 2));
    releaseProfiles();
    seCom::dispatchPtrT start = faceAt(part, {2, 0, 1});
    ASSERT_TRUE(start);
    // The turn runs from y = 0 towards +y, so the start face at y = 0 has its outward normal at
    // -y.
    EXPECT_EQ(normalAt(start, {2, 0, 1}), (std::vector<double>{0, -1, 0}));
    // The ring's inner cylinder faces the axis.
    seCom::dispatchPtrT inner = faceAt(part, {std::sqrt(0.5), std::sqrt(0.5), 1});
    ASSERT_TRUE(inner);
    EXPECT_EQ(geometryType(inner), typeOf(SolidEdgeGeometry::IID_Cylinder));
    // The ring's area is pi (9 - 1) and its height is 2, giving 16 pi. A quarter of that is 4 pi.
    EXPECT_NEAR(volume(part), kPi / 4 * (9 - 1) * 2, 1e-9);
}

TEST_F(PartModel, ACircleTurnedAwayFromTheAxisIsATorus) {
    seCom::dispatchPtrT part = torusPart();
    seCom::dispatchPtrT faces = bodyFaces(part, 1);
    ASSERT_EQ(countOf(faces), 1);
    seCom::dispatchPtrT torus = itemOf(faces, 1);
    EXPECT_EQ(geometryType(torus), typeOf(SolidEdgeGeometry::IID_Torus));
    // A full circle turned about a line it does not touch leaves no boundary, so there are no
    // edges.
    EXPECT_EQ(countOf(bodyList(part, "Edges", 1)), 0);
    EXPECT_EQ(normalAt(torus, {6, 0, 3}), (std::vector<double>{1, 0, 0}));
    EXPECT_EQ(normalAt(torus, {0, -4, 3}), (std::vector<double>{0, 1, 0}));
    // The three normals are at the outer equator (+x), the inner equator at radius 4 (pointing
    // towards the axis, +y at -y), and the top of the tube (+z).
    EXPECT_EQ(normalAt(torus, {0, 5, 4}), (std::vector<double>{0, 0, 1}));
    // The tube's centre line at radius 5 lies inside the material, not on the surface.
    EXPECT_FALSE(isPointOnFace({5, 0, 3}, torus));
    // Pappus: 2 pi times ring 5 times the tube area pi gives 10 pi squared.
    EXPECT_NEAR(volume(part), 2 * kPi * 5 * kPi, 1e-9);
}

TEST_F(PartModel, ATurnedPocketOpensTheTopFaceAndSubtractsItsVolume) {
    seCom::dispatchPtrT part = turnedCylinder();
    seCom::dispatchPtrT profile = profileOn(part, 3);
    // This profile spans z 4 to 6 and radius 0 to 2. Turned in full, it removes pi · 4 · 2 = 8 pi
    // from the cylinder's 96 pi.
    line(profile, 0, -4, 2, -4);
    line(profile, 2, -4, 2, -6);
    line(profile, 2, -6, 0, -6);
    seCom::dispatchPtrT a = axis(profile, 0, -4, 0, -6);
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
    // The top is bounded by two edges: the outer circle at radius 4 and the pocket's circle at
    // radius 2.
    EXPECT_EQ(countOf(seCom::getObject(top, did::face::Edges)), 2);
    // The pocket's faces point into the removed space.
    seCom::dispatchPtrT wall = faceAt(part, {2, 0, 5});
    ASSERT_TRUE(wall);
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
    seCom::dispatchPtrT part = plate(true);
    std::vector<std::wstring> before = faceSummary(part);
    ASSERT_EQ(before.size(), 7u);  // two caps, four sides, the hole
    double volumeBefore = volume(part);

    std::wstring file = testsupport::scratchDir(L"secomtools-model") + L"\\plate.par";
    DeleteFileW(file.c_str());
    seCom::call(part, did::document::SaveAs, {seCom::bstr(file.c_str())});
    seCom::call(part, did::document::Close);
    // Dropping the reference after Close makes sure the part reaches the test afterwards only
    // through the reopened file.
    part = nullptr;
    seCom::dispatchPtrT reopened = seCom::callObject(docs.get(), did::documents::Open, {seCom::bstr(file.c_str())});
    ASSERT_TRUE(reopened);

    // Equal summaries mean the ids, geometry kinds, edge counts, and sampled points and normals
    // all survive the file, to six decimals.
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
    seCom::dispatchPtrT tpl = turnedPart(kPi);
    seCom::dispatchPtrT planes = seCom::getObject(tpl, did::partDocument::RefPlanes);
    seCom::put(itemOf(planes, 1), did::refPlane::Name, seCom::bstr(L"Top"));
    seCom::put(itemOf(planes, 2), did::refPlane::Visible, seCom::vbool(false));
    seCom::dispatchPtrT systems = seCom::getObject(tpl, did::partDocument::CoordinateSystems);
    // The name mixes a non-ASCII letter with embedded quotes, so saving and copying must carry the
    // text exactly.
    seCom::put(itemOf(systems, 1), did::coordinateSystem::Name, seCom::bstr(L"Werkst\u00fcck \"A\""));
    std::wstring dir = testsupport::scratchDir(L"secomtools-model");
    std::wstring partTemplate = dir + L"\\turned.par";
    seCom::call(tpl, did::document::SaveAs, {seCom::bstr(partTemplate.c_str())});
    std::vector<std::wstring> faces = faceSummary(tpl);

    // Adding a document from a template must give a new object with the template's faces, plane
    // names, visibility and coordinate system name.
    seCom::dispatchPtrT copy = seCom::callObject(docs.get(), did::documents::Add, {seCom::bstr(L"SolidEdge.PartDocument"), seCom::bstr(partTemplate.c_str())});
    ASSERT_TRUE(copy);
    EXPECT_NE(copy.GetInterfacePtr(), tpl.GetInterfacePtr());
    EXPECT_EQ(faceSummary(copy), faces);
    seCom::dispatchPtrT copiedPlanes = seCom::getObject(copy, did::partDocument::RefPlanes);
    EXPECT_EQ(std::wstring(seCom::toText(seCom::get(itemOf(copiedPlanes, 1), did::refPlane::Name))), L"Top");
    EXPECT_FALSE(seCom::toBool(seCom::get(itemOf(copiedPlanes, 2), did::refPlane::Visible)));
    // Plane 3 was never changed and must still be visible.
    EXPECT_TRUE(seCom::toBool(seCom::get(itemOf(copiedPlanes, 3), did::refPlane::Visible)));
    seCom::dispatchPtrT copiedSystems = seCom::getObject(copy, did::partDocument::CoordinateSystems);
    EXPECT_EQ(std::wstring(seCom::toText(seCom::get(itemOf(copiedSystems, 1), did::coordinateSystem::Name))),
              L"Werkst\u00fcck \"A\"");

    // An assembly template's occurrences stay behind.
    seCom::dispatchPtrT assembly = seCom::dispatchPtrT(add(L"SolidEdge.AssemblyDocument").get());
    // The 4x4 identity matrix places the occurrence at the part's own position.
    seCom::doubleArrayC identity{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    seCom::callObject(seCom::getObject(assembly, did::assemblyDocument::Occurrences), did::occurrences::AddWithMatrix,
                      {seCom::bstr(partTemplate.c_str()), seCom::arrayRef(identity.ref())});
    std::wstring assemblyTemplate = dir + L"\\normal.asm";
    seCom::call(assembly, did::document::SaveAs, {seCom::bstr(assemblyTemplate.c_str())});
    seCom::dispatchPtrT fromAssembly = seCom::callObject(
        docs.get(), did::documents::Add, {seCom::bstr(L"SolidEdge.AssemblyDocument"), seCom::bstr(assemblyTemplate.c_str())});
    // The document made from the assembly template starts with zero occurrences, although the
    // template holds one.
    EXPECT_EQ(seCom::toLong(seCom::get(seCom::getObject(fromAssembly, did::assemblyDocument::Occurrences), did::occurrences::Count)), 0);
}

namespace {

// The ids of the faces that 68 answers for a ray, in its order.
std::vector<long> rayFaceIds(IDispatch* body, vectorC3d<double> p, vectorC3d<double> d) {
    // The six doubles are the ray's start point and direction.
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
        // Both parts are built once and shared by all cases.
        IDispatch* part = c.torus ? ring.GetInterfacePtr() : turned.GetInterfacePtr();
        std::vector<long> expected;
        for (const auto& p : c.met) {
            seCom::dispatchPtrT face = faceAt(part, p);
            ASSERT_TRUE(face) << c.name;
            // The expected ids are looked up through faceAt at points on the faces. The test
            // therefore checks the order of faces met, not fixed id values.
            expected.push_back(seCom::toLong(seCom::get(face, did::face::ID)));
        }
        // For example, starting at (6, 0, 9) along (-1, 0, -1), the ray meets the cone where x =
        // 10 - z, at t = 2.5, giving (3.5, 0, 6.5). It then meets the disc at t = 9, giving x -3.
        // An off-axis ray at x 1 meets the sphere of radius 2 about z 8 at 8 + sqrt 3.
        EXPECT_EQ(rayFaceIds(bodyOf(part), c.from, c.direction), expected) << c.name;
    }
}

namespace {

// The centre that the model's 103 computes (density 1).
std::vector<double> computedCentre(IDispatch* model) {
    double mass = 0, volume = 0, area = 0, accuracy = 0;
    long status = 0;
    // Six output arrays come back from the call. Only the first, holding the centre's x, y and z,
    // is read. All that are non-null are destroyed afterwards.
    SAFEARRAY* arrays[6] = {};
    // The density is 1, so the mass equals the volume.
    seCom::argsT args = {seCom::r8(1), seCom::r8(0), seCom::doubleRef(&mass), seCom::doubleRef(&volume),
                         seCom::doubleRef(&area)};
    for (auto& a : arrays) args.push_back(seCom::arrayRef(&a));
    args.push_back(seCom::doubleRef(&accuracy));
    args.push_back(seCom::longRef(&status));
    seCom::call(model, did::model::ComputePhysicalPropertiesWithDensity, args);
    std::vector<double> centre;
    if (arrays[0]) {
        for (long i = 0; i < 3; ++i) {
            double v = 0;
            SafeArrayGetElement(arrays[0], &i, &v);
            centre.push_back(v);
        }
    }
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
    // The plate has area 200 with its centroid at x 10. The hole has area 4 pi at x 4. So x =
    // (2000 - 16 pi) / (200 - 4 pi) ≈ 10.40. y stays 5 and z stays 2.5.
    metatest::expectNear(computedCentre(model(block)), {(200 * 10 - holeArea * 4) / (200 - holeArea), 5, 2.5}, 1e-9);

    // Turned in full: a cylinder (radius 4, z 0 to 6), a frustum to radius 2
    // at z 8 and a half sphere: on the axis at the weighted heights.
    seCom::dispatchPtrT turned = turnedPart();
    double v1 = 96 * kPi, v2 = 56 * kPi / 3, v3 = 16 * kPi / 3;
    // The cylinder's centroid is at 3. The frustum's centroid is 6 + 2 · 44 / 112 ≈ 6.79, from its
    // radii 4 and 2. The half ball's is 8 + 3 · 2 / 8 = 8.75. Each is weighted by its volume.
    double z = (v1 * 3 + v2 * (6 + 2 * (16 + 16 + 12) / (4.0 * 28)) + v3 * (8 + 3 * 2 / 8.0)) / (v1 + v2 + v3);
    metatest::expectNear(computedCentre(model(turned)), {0, 0, z}, 1e-9);

    // Half a cylinder of radius 4 turned from +x towards +y: its centroid
    // lies 16 / (3 pi) off the axis, halfway round.
    metatest::expectNear(computedCentre(model(turnedCylinder(kPi))), {0, 16 / (3 * kPi), 3}, 1e-9);
}
