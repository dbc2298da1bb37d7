// The CAD stand-in's modeller on its own: for every kind of feature it
// builds, a profile and its parameters against the faces (count and kind),
// edges and volume of the body worked out by hand, and the same body with
// the same face ids once the part has gone through its file.
#include <cmath>
#include <algorithm>
#include <functional>
#include <map>

#include <gtest/gtest.h>

#include "seDocumentState.h"
#include "seSolid.h"
#include "solidedge/seIds.h"
#include "testSupport.h"

using namespace sestandin;

namespace {

// Builds small part models by hand, each ending in one feature kind: extrusions, revolutions,
// holes, patterns, sweeps and blends. Each model is checked against the body that
// sePartModelS::build produces. Helpers add numbered profiles and features to a model, and reduce
// a body to surface counts, face ids and cylinder axes for comparison. Each table row pairs a
// model maker with its expected last-feature status, face counts, edge count, volume and axes. The
// loop builds each row, then writes the state as document text, reads it back and requires the
// same text, face ids, edges, volume, statuses and blends.
constexpr double kPi = 3.14159265358979323846;

// Sets only the end points; the element's kind stays at seElement2dS's default.
seElement2dS lineOf(double x1, double y1, double x2, double y2) {
    seElement2dS e;
    e.x1 = x1, e.y1 = y1, e.x2 = x2, e.y2 = y2;
    return e;
}
// A full sweep from angle 0, so the start and end points both sit at (cx + r, cy) and the circle
// is closed.
seElement2dS circleOf(double cx, double cy, double r) {
    seElement2dS e;
    e.kind = seElement2dS::kindE::circle;
    e.cx = cx, e.cy = cy, e.r = r, e.a0 = 0, e.sweep = 2 * kPi;
    e.x1 = e.x2 = cx + r, e.y1 = e.y2 = cy;
    return e;
}
// Four lines, each starting where the one before ends, so the loop is closed.
std::vector<seElement2dS> rectangleOf(double x0, double y0, double x1, double y1) {
    return {lineOf(x0, y0, x1, y0), lineOf(x1, y0, x1, y1), lineOf(x1, y1, x0, y1), lineOf(x0, y1, x0, y0)};
}

// A profile of its own set on the plane z = height (XY's frame).
int addProfile(sePartModelS& m, std::vector<seElement2dS> elements, double height = 0) {
    // Every profile gets a new set number by incrementing profileSets; the returned value is its
    // index in profiles.
    seProfileS p;
    p.set = ++m.profileSets;
    p.frame.o = {0, 0, height};
    p.elements = std::move(elements);
    m.profiles.push_back(p);
    return int(m.profiles.size() - 1);
}
// A profile on ZX, whose 2D point (u, v) stands at (u, 0, -v), with the
// line from (0, 0) to (0, -10) (the z axis) as its axis of revolution.
int addTurnedProfile(sePartModelS& m, std::vector<seElement2dS> elements) {
    // The frame built here is replaced below; p is taken after the push so the reference points
    // into the vector.
    int index = addProfile(m, std::move(elements));
    seProfileS& p = m.profiles[size_t(index)];
    p.frame = seFrameS::of({0, 0, 0}, {0, 1, 0}, {1, 0, 0});
    p.hasAxis = true;
    p.axis = lineOf(0, 0, 0, -10);
    return index;
}

// Only the first distance is set here; rows that need a second extent set it on the returned
// feature.
seFeatureS extrusion(seFeatureS::kindE kind, int profile, long side, double distance) {
    seFeatureS f;
    f.kind = kind;
    f.profiles = {profile};
    f.side = side;
    f.distance = distance;
    return f;
}
// Side is fixed at 1 for revolutions; the sweep angle is in radians.
seFeatureS revolution(seFeatureS::kindE kind, int profile, double angle) {
    seFeatureS f;
    f.kind = kind;
    f.profiles = {profile};
    f.side = 1;
    f.angle = angle;
    return f;
}

// A new part's model, with a plate 10 x 10 x 2 on XY (z from 0 to 2) when
// asked for.
sePartModelS newModel(bool plate) {
    // Starts from a new part's default model, so the ids and counters match those of a real
    // document.
    sePartModelS m = seDocumentStateS::defaults(solidedge::documentTypePart).model;
    m.hasModel = true;
    if (plate) m.features.push_back(extrusion(seFeatureS::kindE::extrudedProtrusion, addProfile(m, rectangleOf(0, 0, 10, 10)), 2, 2));
    return m;
}

// A hole feature at the points of a profile on XY (its depth goes up into
// the plate) with hole data of the type, diameter and further numbers.
void addHole(sePartModelS& m, std::vector<std::pair<double, double>> points, long type, double diameter, double depth,
             std::vector<std::pair<long, double>> numbers = {}, std::vector<std::pair<std::wstring, std::wstring>> named = {}) {
    // A hole profile holds points instead of elements; each point becomes one hole of the feature.
    int profile = addProfile(m, {});
    m.profiles[size_t(profile)].holePoints = std::move(points);
    seHoleDataS data;
    data.type = type;
    data.diameter = diameter;
    data.numbers = std::move(numbers);
    data.named = std::move(named);
    m.holeData.push_back(data);
    seFeatureS f;
    f.kind = seFeatureS::kindE::hole;
    f.profiles = {profile};
    // Points at the hole data pushed just above.
    f.holeData = int(m.holeData.size() - 1);
    f.distance = depth;
    m.features.push_back(f);
}

// A pattern of the last feature by the pattern of a profile on XY.
void addPattern(sePartModelS& m, seProfilePatternS pattern, std::vector<seElement2dS> elements) {
    // Must be called after the feature to be patterned, because the source is whatever feature is
    // last at that moment.
    int profile = addProfile(m, std::move(elements));
    m.profiles[size_t(profile)].pattern = std::move(pattern);
    seFeatureS f;
    f.kind = seFeatureS::kindE::pattern;
    f.name = L"Pattern 1";
    f.patternProfile = profile;
    f.patternSources = {int(m.features.size() - 1)};
    m.features.push_back(f);
}

// Face counts per surface kind; a row's brace list fills the counts in this order.
struct countsS {
    int planes = 0, cylinders = 0, cones = 0, spheres = 0, tori = 0;
    bool operator==(const countsS& o) const {
        return planes == o.planes && cylinders == o.cylinders && cones == o.cones && spheres == o.spheres && tori == o.tori;
    }
};
std::ostream& operator<<(std::ostream& os, const countsS& c) {
    return os << c.planes << " planes, " << c.cylinders << " cylinders, " << c.cones << " cones, " << c.spheres << " spheres, "
              << c.tori << " tori";
}
// Each surface kind has its own case, so every face is counted exactly once.
countsS countsOf(const seBodyS& body) {
    countsS c;
    for (const auto& f : body.faces) {
        switch (f.surface) {
            case seFaceS::surfaceE::plane: ++c.planes; break;
            case seFaceS::surfaceE::cylinder: ++c.cylinders; break;
            case seFaceS::surfaceE::cone: ++c.cones; break;
            case seFaceS::surfaceE::sphere: ++c.spheres; break;
            case seFaceS::surfaceE::torus: ++c.tori; break;
        }
    }
    return c;
}

// The id, kind and feature of every face, in body order.
std::vector<std::tuple<long, int, int>> faceIds(const seBodyS& body) {
    std::vector<std::tuple<long, int, int>> out;
    for (const auto& f : body.faces) out.emplace_back(f.id, int(f.surface), f.feature);
    return out;
}

// The points where the cylinders' axes cross the plane z = 0, rounded.
std::vector<std::pair<double, double>> cylinderAxes(const seBodyS& body) {
    std::vector<std::pair<double, double>> out;
    for (const auto& f : body.faces) {
        if (f.surface != seFaceS::surfaceE::cylinder || std::fabs(std::fabs(f.frame.n.z) - 1) > 1e-9) continue;
        // Adding 0.0 turns a rounded -0.0 into 0.0, so failure messages print 0.
        out.emplace_back(std::round(f.frame.o.x * 1e6) / 1e6 + 0.0, std::round(f.frame.o.y * 1e6) / 1e6 + 0.0);
    }
    std::sort(out.begin(), out.end());
    return out;
}

// One table row; an empty axes list skips the axis check.
struct featureRowS {
    const char* name;
    std::function<void(sePartModelS&)> make;
    long status;  // of the last feature
    countsS faces;
    size_t edges;
    double volume;
    std::vector<std::pair<double, double>> axes;  // of the cylinders along z, when given
};

}  // namespace

TEST(StandInFeatures, EachFeatureKindBuildsTheFacesEdgesAndVolumeWorkedOutByHandAndKeepsThemThroughItsFile) {
    using K = seFeatureS::kindE;
    // Both wrappers overwrite the model first, so each row starts from a fresh part with or
    // without the 10 x 10 x 2 plate.
    auto plateWith = [](std::function<void(sePartModelS&)> more) {
        return [more](sePartModelS& m) {
            m = newModel(true);
            more(m);
        };
    };
    auto alone = [](std::function<void(sePartModelS&)> more) {
        return [more](sePartModelS& m) {
            m = newModel(false);
            more(m);
        };
    };
    // A simple hole of diameter 2 at (5, 5).
    auto simpleHole = [](double depth) { return [depth](sePartModelS& m) { addHole(m, {{5, 5}}, 33, 2, depth); }; };
    // A through cut of a circle of radius 0.5 at the point.
    auto smallCut = [](double x, double y) {
        // The profile sits at z = 2, and the cut is 2 deep; each cut removes π · 0.25 · 2 = π/2.
        return [x, y](sePartModelS& m) {
            m.features.push_back(extrusion(K::extrudedCutout, addProfile(m, {circleOf(x, y, 0.5)}, 2), 1, 2));
        };
    };
    // 2 x 2 places spaced 3 in x and 4 in y from the cut at (2, 2), which gives axes at (2, 2),
    // (5, 2), (2, 6) and (5, 6).
    seProfilePatternS grid;
    grid.kind = seProfilePatternS::kindE::rectangular;
    grid.x = 1.5, grid.y = 1.5, grid.width = 1, grid.height = 1;
    grid.count1 = 2, grid.count2 = 2, grid.spacing1 = 3, grid.spacing2 = 4;
    grid.elements = {0, 1, 2, 3};
    // Suppressing place 4 drops one copy; the row expects (5, 6) to be the missing one.
    seProfilePatternS gridWithout4 = grid;
    gridWithout4.suppressed = {4};
    // Four places about (5, 5), starting from (8, 5), which gives cuts at (8, 5), (5, 8), (2, 5)
    // and (5, 2).
    seProfilePatternS ring;
    ring.kind = seProfilePatternS::kindE::circular;
    ring.cx = 5, ring.cy = 5, ring.px = 8, ring.py = 5, ring.count = 4;
    ring.elements = {0};
    // Three places a quarter turn apart, clockwise per its row, which gives (8, 5), (5, 2) and (2,
    // 5).
    seProfilePatternS halfRing = ring;
    halfRing.count = 3, halfRing.angle = kPi / 2, halfRing.sense = 0;

    // Failed rows expect the body as it was before the failing feature: the plate's 6 planes, 12
    // edges and 200, or nothing at all when there is no plate.
    const featureRowS rows[] = {
        // Extrusions.
        {"a plate", plateWith([](sePartModelS&) {}), seFeatureBuilt, {6}, 12, 200, {}},
        {"a plate both ways from its profile", alone([](sePartModelS& m) {
             seFeatureS f = extrusion(K::extrudedProtrusion, addProfile(m, rectangleOf(0, 0, 10, 10)), 1, 1);
             // The two distances together give a thickness of 1 + 2 = 3, so the volume is 10 · 10
             // · 3 = 300.
             f.extent2 = 13, f.distance2 = 2;
             m.features.push_back(f);
         }), seFeatureBuilt, {6}, 12, 300, {}},
        {"a boss on the plate", plateWith([](sePartModelS& m) {
             // A boss of radius 1 and height 3 on top adds 3π and one top plane, so 7 planes in
             // all.
             m.features.push_back(extrusion(K::extrudedProtrusion, addProfile(m, {circleOf(5, 5, 1)}, 2), 2, 3));
         }), seFeatureBuilt, {7, 1}, 14, 200 + 3 * kPi, {{5, 5}}},
        {"a square through cut", plateWith([](sePartModelS& m) {
             // Removes 2 · 2 · 2 = 8 and adds four inner planes, giving 10 planes and 24 edges.
             m.features.push_back(extrusion(K::extrudedCutout, addProfile(m, rectangleOf(4, 4, 6, 6), 2), 1, 2));
         }), seFeatureBuilt, {10}, 24, 192, {}},
        {"a round through cut", plateWith([](sePartModelS& m) {
             m.features.push_back(extrusion(K::extrudedCutout, addProfile(m, {circleOf(5, 5, 1)}, 2), 1, 2));
         }), seFeatureBuilt, {6, 1}, 14, 200 - 2 * kPi, {{5, 5}}},
        {"a round pocket", plateWith([](sePartModelS& m) {
             // Depth 1 leaves a bottom plane, and removes π · 1 · 1.
             m.features.push_back(extrusion(K::extrudedCutout, addProfile(m, {circleOf(5, 5, 1)}, 2), 1, 1));
         }), seFeatureBuilt, {7, 1}, 14, 200 - kPi, {{5, 5}}},
        {"an extrusion of nothing", alone([](sePartModelS& m) {
             m.features.push_back(extrusion(K::extrudedProtrusion, addProfile(m, {}), 2, 2));
         }), seFeatureFailed, {}, 0, 0, {}},
        // Revolutions (Pappus: the angle times the profile's first moment
        // about the axis).
        {"a full turn of a rectangle on the axis: a cylinder", alone([](sePartModelS& m) {
             // In (u, v) the rectangle spans 0..4 by 0..-6, so the result is radius 4 and height
             // 6, with volume π · 16 · 6 = 96π.
             m.features.push_back(revolution(K::revolvedProtrusion, addTurnedProfile(m, rectangleOf(0, 0, 4, -6)), 2 * kPi));
         }), seFeatureBuilt, {2, 1}, 2, 96 * kPi, {{0, 0}}},
        {"a full turn of a triangle: a cone", alone([](sePartModelS& m) {
             // A triangle with radius 2 and height 4 gives a cone of volume π · 4 · 4 / 3 = 16π/3.
             m.features.push_back(revolution(K::revolvedProtrusion,
                                             addTurnedProfile(m, {lineOf(0, 0, 2, 0), lineOf(2, 0, 0, -4), lineOf(0, -4, 0, 0)}), 2 * kPi));
         }), seFeatureBuilt, {1, 0, 1}, 1, 16 * kPi / 3, {}},
        {"a full turn of a half circle: a ball", alone([](sePartModelS& m) {
             seElement2dS arc;
             // A half circle through (0, 0), (1, -1) and (0, -2) has centre (0, -1) and radius 1,
             // giving a ball of 4π/3. A failed arc stops this row.
             ASSERT_TRUE(makeArc3(0, 0, 1, -1, 0, -2, arc));
             m.features.push_back(revolution(K::revolvedProtrusion, addTurnedProfile(m, {arc, lineOf(0, -2, 0, 0)}), 2 * kPi));
         }), seFeatureBuilt, {0, 0, 0, 1}, 0, 4 * kPi / 3, {}},
        {"a full turn of a circle off the axis: a torus", alone([](sePartModelS& m) {
             // With centre distance 5 and radius 1, Pappus gives 2π · 5 · π · 1 = 10π².
             m.features.push_back(revolution(K::revolvedProtrusion, addTurnedProfile(m, {circleOf(5, -3, 1)}), 2 * kPi));
         }), seFeatureBuilt, {0, 0, 0, 0, 1}, 0, 10 * kPi * kPi, {}},
        {"a quarter turn of a rectangle off the axis", alone([](sePartModelS& m) {
             // The area is 4 and its centroid lies at u = 2, so a quarter turn gives (π/2) · 2 · 4
             // = 4π.
             m.features.push_back(revolution(K::revolvedProtrusion, addTurnedProfile(m, rectangleOf(1, 0, 3, -2)), kPi / 2));
         }), seFeatureBuilt, {4, 2}, 12, 4 * kPi, {}},
        {"a turned pocket in the top of a cylinder", alone([](sePartModelS& m) {
             m.features.push_back(revolution(K::revolvedProtrusion, addTurnedProfile(m, rectangleOf(0, 0, 4, -6)), 2 * kPi));
             // Removes radius 2 and height 2, which is 8π, at the top: 96π - 8π = 88π, adding one
             // inner plane and one cylinder.
             m.features.push_back(revolution(K::revolvedCutout, addTurnedProfile(m, rectangleOf(0, -4, 2, -6)), 2 * kPi));
         }), seFeatureBuilt, {3, 2}, 4, 88 * kPi, {{0, 0}, {0, 0}}},
        {"a turn without an axis", alone([](sePartModelS& m) {
             int p = addTurnedProfile(m, rectangleOf(1, 0, 3, -2));
             // Without an axis the revolution cannot be built and the feature fails.
             m.profiles[size_t(p)].hasAxis = false;
             m.features.push_back(revolution(K::revolvedProtrusion, p, kPi));
         }), seFeatureFailed, {}, 0, 0, {}},
        // Holes at (5, 5) of diameter 2 from the plate's bottom.
        {"a simple blind hole", plateWith(simpleHole(1)), seFeatureBuilt, {7, 1}, 14, 200 - kPi, {{5, 5}}},
        {"a simple hole through", plateWith(simpleHole(2)), seFeatureBuilt, {6, 1}, 14, 200 - 2 * kPi, {{5, 5}}},
        {"a hole with a V bottom of 90 degrees", plateWith([](sePartModelS& m) {
             // Depth 0.5 removes π/2, and a 90-degree cone of radius 1 and height 1 removes π/3.
             addHole(m, {{5, 5}}, 33, 2, 0.5, {}, {{L"VBottomDimType", L"146"}, {L"BottomAngle", L"90"}});
         }), seFeatureBuilt, {6, 1, 1}, 14, 200 - kPi / 2 - kPi / 3, {{5, 5}}},
        {"a counterbore 4 deep 0.5", plateWith([](sePartModelS& m) {
             // Per its name, radius 2 over 0.5 removes 2π, then radius 1 over the remaining 1
             // removes π: 3π in all.
             addHole(m, {{5, 5}}, 34, 2, 1.5, {{11, 4}, {12, 0.5}});
         }), seFeatureBuilt, {8, 2}, 16, 200 - 3 * kPi, {{5, 5}, {5, 5}}},
        {"a countersink 4 at 90 degrees", plateWith([](sePartModelS& m) {
             // A frustum from radius 2 to 1 over depth 1 removes 7π/3, and radius 1 over the
             // remaining 0.5 removes π/2: 17π/6.
             addHole(m, {{5, 5}}, 35, 2, 1.5, {{13, 4}, {14, 90}});
         }), seFeatureBuilt, {7, 1, 1}, 15, 200 - 17 * kPi / 6, {{5, 5}}},
        {"a counterbore deeper than the hole", plateWith([](sePartModelS& m) {
             addHole(m, {{5, 5}}, 34, 2, 0.5, {{11, 4}, {12, 1}});
         }), seFeatureFailed, {6}, 12, 200, {}},
        {"a counterbore with a V bottom of 120 degrees", plateWith([](sePartModelS& m) {
             // The counterbore removes 2π and the bore removes π/2. A 120-degree cone of radius 1
             // has height 1/√3, which removes π/(3√3).
             addHole(m, {{5, 5}}, 34, 2, 1, {{11, 4}, {12, 0.5}}, {{L"VBottomDimType", L"146"}, {L"BottomAngle", L"120"}});
         }), seFeatureBuilt, {7, 2, 1}, 16, 200 - 2.5 * kPi - kPi / (3 * std::sqrt(3.0)), {{5, 5}, {5, 5}}},
        {"a countersink deeper than the hole", plateWith([](sePartModelS& m) {
             // Like the deep counterbore above, the failed hole leaves the plate unchanged.
             addHole(m, {{5, 5}}, 35, 2, 0.5, {{13, 4}, {14, 90}});
         }), seFeatureFailed, {6}, 12, 200, {}},
        {"a hole without points", plateWith([](sePartModelS& m) { addHole(m, {}, 33, 2, 1); }), seFeatureFailed, {6}, 12, 200, {}},
        {"two simple holes of one feature", plateWith([](sePartModelS& m) { addHole(m, {{2, 2}, {7, 3}}, 33, 2, 1); }),
         seFeatureBuilt, {8, 2}, 16, 200 - 2 * kPi, {{2, 2}, {7, 3}}},
        // Patterns of a through cut of radius 0.5 at (2, 2) or (8, 5).
        {"a rectangular pattern 2 x 2", plateWith([&](sePartModelS& m) {
             smallCut(2, 2)(m);
             // The pattern profile's rectangle surrounds the source cut at (2, 2); its four lines
             // are the pattern's elements 0 to 3.
             addPattern(m, grid, rectangleOf(1.5, 1.5, 2.5, 2.5));
         }), seFeatureBuilt, {6, 4}, 20, 200 - 2 * kPi, {{2, 2}, {2, 6}, {5, 2}, {5, 6}}},
        {"a rectangular pattern with its fourth place suppressed", plateWith([&](sePartModelS& m) {
             smallCut(2, 2)(m);
             addPattern(m, gridWithout4, rectangleOf(1.5, 1.5, 2.5, 2.5));
         }), seFeatureBuilt, {6, 3}, 18, 200 - 1.5 * kPi, {{2, 2}, {2, 6}, {5, 2}}},
        {"a circular pattern of 4 about the middle", plateWith([&](sePartModelS& m) {
             smallCut(8, 5)(m);
             addPattern(m, ring, {circleOf(5, 5, 3)});
         }), seFeatureBuilt, {6, 4}, 20, 200 - 2 * kPi, {{2, 5}, {5, 2}, {5, 8}, {8, 5}}},
        {"a circular pattern of 3 by quarter turns clockwise", plateWith([&](sePartModelS& m) {
             smallCut(8, 5)(m);
             addPattern(m, halfRing, {circleOf(5, 5, 3)});
         }), seFeatureBuilt, {6, 3}, 18, 200 - 1.5 * kPi, {{2, 5}, {5, 2}, {8, 5}}},
        {"a pattern of a hole", plateWith([&](sePartModelS& m) {
             // Four blind holes of π each remove 4π, and their four bottoms bring the plate to 10
             // planes.
             addHole(m, {{2, 2}}, 33, 2, 1);
             addPattern(m, grid, rectangleOf(1.5, 1.5, 2.5, 2.5));
         }), seFeatureBuilt, {10, 4}, 20, 200 - 4 * kPi, {{2, 2}, {2, 6}, {5, 2}, {5, 6}}},
        // Sweeps are kept and add no faces; rounds and chamfers are kept on
        // their edges and leave the faces as they are.
        {"a swept protrusion", plateWith([](sePartModelS& m) {
             seFeatureS f = extrusion(K::sweptProtrusion, addProfile(m, {circleOf(5, 5, 1)}, 2), 2, 0);
             // A sweep is kept in the model but leaves the body as the plate was.
             f.sweepSketches = 1, f.sweepTypes = {1, 2}, f.sweepOrigins = {{5, 5}};
             m.features.push_back(f);
         }), seFeatureBuilt, {6}, 12, 200, {}},
        {"a swept cutout", plateWith([](sePartModelS& m) {
             seFeatureS f = extrusion(K::sweptCutout, addProfile(m, {circleOf(5, 5, 1)}, 2), 2, 0);
             f.sweepSketches = 1, f.sweepTypes = {1, 2}, f.sweepOrigins = {{5, 5}};
             m.features.push_back(f);
         }), seFeatureBuilt, {6}, 12, 200, {}},
        {"a round and two chamfers", plateWith([](sePartModelS& m) {
             // Blends refer to edges by index and change no faces; the file check below compares
             // their kinds, edges and values.
             m.blends = {{seBlendS::kindE::round, {0, 1}, {0.5, 0.25}, 0},
                         {seBlendS::kindE::equalChamfer, {2}, {0.2}, 0},
                         {seBlendS::kindE::unequalChamfer, {3}, {0.1, 0.3}, 1}};
         }), seFeatureBuilt, {6}, 12, 200, {}},
    };
    // Each row builds into a fresh model; the trace adds the row name to any failure.
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        sePartModelS m;
        row.make(m);
        seBodyS body = m.build();
        // Checked before reading back() so an empty model fails here instead of reading past the
        // end.
        ASSERT_FALSE(m.features.empty());
        EXPECT_EQ(m.features.back().status, row.status);
        EXPECT_EQ(countsOf(body), row.faces);
        EXPECT_EQ(body.edges.size(), row.edges);
        EXPECT_NEAR(body.volume, row.volume, 1e-9);
        if (!row.axes.empty()) {
            EXPECT_EQ(cylinderAxes(body), row.axes);
        }
        // Every face has its own id.
        std::map<long, int> ids;
        // The map's size equals the face count only when no id repeats.
        for (const auto& f : body.faces) ++ids[f.id];
        EXPECT_EQ(ids.size(), body.faces.size());

        // Through the file: the same text again, the same body with the
        // same ids, the statuses and the blends.
        seDocumentStateS state = seDocumentStateS::defaults(solidedge::documentTypePart);
        // The row's model goes into a full default part state, so the text holds everything a real
        // file would.
        state.model = m;
        std::wstring text = writeDocumentText(state), error;
        seDocumentStateS back;
        ASSERT_TRUE(readDocumentText(text, back, error)) << testsupport::narrow(error);
        // Writing what was read must give the same text, so reading and writing lose nothing.
        EXPECT_EQ(writeDocumentText(back), text);
        seBodyS rebuilt = back.model.build();
        // Rebuilding from the file gives the same ids in the same order, which keeps face
        // references valid across a save.
        EXPECT_EQ(faceIds(rebuilt), faceIds(body));
        EXPECT_EQ(rebuilt.edges.size(), body.edges.size());
        EXPECT_NEAR(rebuilt.volume, body.volume, 1e-9);
        ASSERT_EQ(back.model.features.size(), m.features.size());
        // Failed statuses are kept too, so a reopened part does not retry or drop its failed
        // features.
        for (size_t i = 0; i < m.features.size(); ++i) EXPECT_EQ(back.model.features[i].status, m.features[i].status) << i;
        ASSERT_EQ(back.model.blends.size(), m.blends.size());
        for (size_t i = 0; i < m.blends.size(); ++i) {
            EXPECT_EQ(back.model.blends[i].kind, m.blends[i].kind);
            EXPECT_EQ(back.model.blends[i].edges, m.blends[i].edges);
            EXPECT_EQ(back.model.blends[i].values, m.blends[i].values);
        }
    }
}
