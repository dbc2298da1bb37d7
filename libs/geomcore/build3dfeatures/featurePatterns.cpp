/*
 * Turns a part's pattern items into CAD pattern features or, failing that, into plain copies of
 * the base feature. Before the items are built, checkPatterns expands each pattern whose base is
 * not in its sketch plane, that matches neither a grid nor a circle, or that keeps too small a
 * share of its instances. The remaining items reach meta3dComPatternC::execute. There buildPattern
 * finds the base feature's record, builds a hidden profile holding a rectangular or circular
 * profile pattern, ends it and calls AddPattern with the base and its added features. Any failure
 * on that path falls back to expandPattern, which warns only when the nesting bound stops the
 * expansion.
 */
#include "featurePatterns.h"

#include <cmath>
#include <numbers>

#include "TeskCadComm.h"
#include "TeskCadCommLog.h"
#include "TeskCadXchg.h"
#include "featureHandlers.h"
#include "gen3dPart.h"
#include "m3dFeatPattern.h"
#include "m3dFeatureCollection.h"
#include "m3dNesting.h"
#include "mDocumentCreationOptions.h"
#include "seFaces.h"
#include "seLog.h"
#include "solidedge/seDispIds.h"
#include "solidedge/seIds.h"

using seCom::dispatchPtrT;

namespace {

// The smallest step angle the circle detector accepts, in both checkPatterns and buildPattern.
constexpr double kMinStepAngle = 0.5;  // degrees
namespace did = solidedge::dispid;
constexpr GUID kIID_Relations2d = {0x1CB73369, 0xA62A, 0x11CE, {0xB0, 0x5B, 0x08, 0x00, 0x36, 0x01, 0xDD, 0x4B}};

int option(gen3dPartC* part, const char* key) {
    return part->getCreationOptions().getSetting(mzComStringC(key), 0).getInt(0);
}

// Zero for perpendicular directions; both callers compare its size against a small tolerance.
double dot2(const point2dS& a, const point2dS& b) { return a.x * b.x + a.y * b.y; }

// A new profile on the plane, in a new profile set or sketch, hidden.
dispatchPtrT newProfile(gen3dPartC* part, IDispatch* plane) {
    // With useFeatSketches at 0 the set goes into ProfileSets, otherwise into Sketches; both are
    // reached through the same Add and Profiles dispids.
    DISPID sets = option(part, "useFeatSketches") == 0 ? did::partDocument::ProfileSets : did::partDocument::Sketches;
    dispatchPtrT set = seCom::callObject(seCom::getObject(part->partDocument, sets), did::profileSets::Add);
    dispatchPtrT profile = seCom::callObject(seCom::getObject(set, did::profileSet::Profiles), did::profiles::Add, {seCom::disp(plane)});
    seCom::put(profile, did::profile::Visible, seCom::vbool(false));
    return profile;
}

// Fixes the pattern's defining elements in the profile.
void fixElements(IDispatch* profile, const _variant_t& elements) {
    dispatchPtrT relations = seCom::queryDispatch(seCom::getObject(profile, did::profile::Relations2d), kIID_Relations2d);
    seCom::needObject(relations.GetInterfacePtr());
    auto ground = [&](IDispatch* element) {
        seCom::call(relations, did::relations2d::AddGround, {seCom::disp(element), seCom::i2(-1)});
    };
    // A single object is grounded directly, each element of an array in turn, and anything else is
    // left alone.
    if (V_VT(&elements) == VT_DISPATCH) {
        ground(V_DISPATCH(&elements));
        return;
    }
    if (!(V_VT(&elements) & VT_ARRAY) || !V_ARRAY(&elements)) return;
    SAFEARRAY* a = V_ARRAY(&elements);
    long lower = 0, upper = -1;
    seCom::check(SafeArrayGetLBound(a, 1, &lower));
    seCom::check(SafeArrayGetUBound(a, 1, &upper));
    for (long i = lower; i <= upper; ++i) {
        IDispatch* element = nullptr;
        seCom::check(SafeArrayGetElement(a, &i, &element));
        // Adopts the reference SafeArrayGetElement added, so each element is released after
        // grounding.
        dispatchPtrT held(element, false);
        ground(held);
    }
}

void sketchTo3d(const double matrix[16], const point2dS& p, double out[3]) {
    double q[2] = {p.x, p.y};
    sketchPointTo3d(matrix, q, out);
}

// The rectangular road: a profile on the grid's plane with its counts and
// spacings, the empty cells suppressed.
dispatchPtrT linearProfile(gen3dPartC* part, m3dFeatPatternC& pattern, featPatternGeomLinearC& linear) {
    double sketchMatrix[16];
    pattern.getPatternSketch().getMatrix(sketchMatrix);
    // The frame comes from the first point and the two direction ends mapped to 3D. Rows 0 and 1
    // hold the direction vectors, row 3 the origin and row 2 their cross product. With an identity
    // sketch, p0 (0,0), d1 (1,0) and d2 (0,1) give the identity matrix.
    point2dS p0 = linear.points()[0], d1 = linear.direction1(), d2 = linear.direction2();
    double t0[3], t1[3], t2[3];
    sketchTo3d(sketchMatrix, p0, t0);
    sketchTo3d(sketchMatrix, {p0.x + d1.x, p0.y + d1.y}, t1);
    sketchTo3d(sketchMatrix, {p0.x + d2.x, p0.y + d2.y}, t2);
    double m[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    for (int k = 0; k < 3; ++k) {
        m[k] = t1[k] - t0[k];
        m[4 + k] = t2[k] - t0[k];
        m[12 + k] = t0[k];
    }
    m[8] = m[1] * m[6] - m[2] * m[5];
    m[9] = m[2] * m[4] - m[0] * m[6];
    m[10] = m[0] * m[5] - m[1] * m[4];
    const mzComStringC item = itemText(m3dFeatPatternC::typeKey(), pattern.getName());
    // Checked before any plane or profile is created in the document.
    checkFrameMatrix(m, item);
    const double spacings[2] = {linear.spacing1(), linear.spacing2()};
    checkFiniteNumbers(spacings, 2, item);
    dispatchPtrT coordinateSystem;
    dispatchPtrT plane = createRefPlaneFromMatrix(part->partDocument, m, coordinateSystem);
    // Only the plane is kept; the coordinate system is released straight away.
    coordinateSystem = nullptr;
    dispatchPtrT profile = newProfile(part, plane);

    long count1 = linear.count1(), count2 = linear.count2();
    double spacing1 = linear.spacing1(), spacing2 = linear.spacing2();
    // A zero spacing on a single-count side borrows the other side's spacing: count2 1, spacing2 0
    // and spacing1 10 give spacing2 10.
    if (std::fabs(spacing2) < 1e-6 && count2 == 1) spacing2 = spacing1;
    if (std::fabs(spacing1) < 1e-6 && count1 == 1) spacing1 = spacing2;
    dispatchPtrT grid = seCom::callObject(
        seCom::getObject(profile, did::profilePatterns::Rectangular), did::profilePatterns::AddRectangular,
        {seCom::r8(0.0), seCom::r8(0.0), seCom::r8(count1 * spacing1), seCom::r8(count2 * spacing2), seCom::r8(0.0),
         seCom::i4(2), seCom::i4(count1), seCom::i4(count2), seCom::r8(spacing1), seCom::r8(spacing2), seCom::missing(),
         seCom::missing(), seCom::missing(), seCom::missing()});
    if (option(part, "fixSketches")) fixElements(profile, seCom::call(grid, did::rectangularPattern::Lines));

    featPatternIndexListT indices;
    linear.getInstanceIndices(indices);
    // Fewer indices than cells means some places are empty.
    if (long(indices.size()) < count1 * count2) {
        long rows = seCom::toLong(seCom::get(grid, did::rectangularPattern::Count1)), columns = seCom::toLong(seCom::get(grid, did::rectangularPattern::Count2));
        for (long i = 0; i < rows; ++i)
            for (long j = 0; j < columns; ++j)
                if (!containsIndex(indices, int(j * rows + i)))
                    seCom::invoke(grid, did::rectangularPattern::Suppress, DISPATCH_PROPERTYPUT, {seCom::i4(i * columns + 1 + j), seCom::vbool(true)});
    }
    return profile;
}

// The circular road: a profile on the pattern sketch's plane with the
// circle's count and step, the empty places suppressed.
dispatchPtrT circularProfile(gen3dPartC* part, m3dFeatPatternC& pattern, featPatternGeomCircleC& circle) {
    double sketchMatrix[16];
    pattern.getPatternSketch().getMatrix(sketchMatrix);
    const mzComStringC item = itemText(m3dFeatPatternC::typeKey(), pattern.getName());
    checkFrameMatrix(sketchMatrix, item);
    const double circleNumbers[5] = {circle.centre().x, circle.centre().y, circle.points()[0].x, circle.points()[0].y,
                                     circle.stepAngle()};
    checkFiniteNumbers(circleNumbers, 5, item);
    dispatchPtrT coordinateSystem;
    dispatchPtrT plane = createRefPlaneFromMatrix(part->partDocument, sketchMatrix, coordinateSystem);
    coordinateSystem = nullptr;
    dispatchPtrT profile = newProfile(part, plane);
    double centre[2] = {circle.centre().x, circle.centre().y};
    double first[2] = {circle.points()[0].x, circle.points()[0].y};
    // Both points move from sketch to profile coordinates before AddCircular reads them.
    toProfileCoordinates(profile, sketchMatrix, centre);
    toProfileCoordinates(profile, sketchMatrix, first);
    double step = circle.stepAngle();  // 0 when no step was found
    // The step goes from degrees to radians, and the direction flag is 1 for counter-clockwise.
    dispatchPtrT ring = seCom::callObject(
        seCom::getObject(profile, did::profilePatterns::Circular), did::profilePatterns::AddCircular,
        {seCom::r8(centre[0]), seCom::r8(centre[1]), seCom::r8(first[0]), seCom::r8(first[1]),
         seCom::i4(circle.counterClockwise() ? 1 : 0), seCom::i4(1), seCom::i4(circle.getInstanceCount()),
         seCom::r8(step / 180 * std::numbers::pi)});
    if (option(part, "fixSketches")) fixElements(profile, seCom::call(ring, did::circularPattern::Circle));

    featPatternIndexListT indices;
    circle.getInstanceIndices(indices);
    // Only an incomplete circle has copies suppressed: every copy from 1 to Copies whose number is
    // not among the indices.
    if (!circle.isComplete(&indices)) {
        long copies = seCom::toLong(seCom::get(ring, did::circularPattern::Copies));
        for (long k = 1; k <= copies; ++k)
            if (!containsIndex(indices, int(k)))
                seCom::invoke(ring, did::circularPattern::Suppress, DISPATCH_PROPERTYPUT, {seCom::i4(k), seCom::vbool(true)});
    }
    return profile;
}

// The pattern feature over the base and its added features; false when
// the CAD system did not build it (a pattern it made is deleted again).
bool addPatternFeature(gen3dPartC* part, m3dFeatPatternC& pattern, seFeatureDataC* base, IDispatch* profile) {
    // The base feature fills slot 0 and its added features the rest, so count is one more than the
    // added list.
    long count = long(base->addedFeatures.size()) + 1;
    SAFEARRAY* features = SafeArrayCreateVector(VT_DISPATCH, 0, ULONG(count));
    if (!features) throw _com_error(E_OUTOFMEMORY);
    // featuresVariant owns the array from here on and frees it when the function returns.
    _variant_t featuresVariant;
    V_VT(&featuresVariant) = VT_ARRAY | VT_DISPATCH;
    V_ARRAY(&featuresVariant) = features;
    for (long i = 0; i < count; ++i) {
        IDispatch* feature = i == 0 ? base->feature.GetInterfacePtr() : base->addedFeatures[uint64_t(i - 1)].object.GetInterfacePtr();
        seCom::check(SafeArrayPutElement(features, &i, feature));
    }
    dispatchPtrT made = seCom::callObject(seCom::getObject(part->model, did::partFeatures::Patterns), did::partFeatures::AddPattern,
                                          {seCom::i4(count), featuresVariant, seCom::disp(profile), seCom::i4(0)});
    if (!made) return false;
    // A pattern with a bad status is deleted, so a failed attempt leaves no feature behind before
    // the expansion.
    if (seCom::toLong(seCom::get(made, did::pattern::Status, {seCom::missing()})) != solidedge::featureStatusOk) {
        seCom::call(made, did::pattern::Delete);
        return false;
    }
    // Recorded only after a good status, keyed by the pattern node.
    seFeatureDataC* record = part->addFeatureData(pattern);
    record->feature = seCom::queryDispatch(made, IID_IDispatch);
    return true;
}

// The pattern replaced by plain copies of its base feature. An expansion
// that the nesting bound stopped fails the pattern alone: the creation
// warning carries the expansion's error, and the part goes on being built
// without the pattern.
void expandPattern(m3dFeatPatternC& pattern) {
    m3dNestingStopS stop;
    // The warning is raised only when expand returns 0 and the stop reports it stopped.
    if (pattern.expand(stop) != 0 || !stop.stopped()) return;
    mzComStringC message = m3dNestingStopText(stop);
    SE_LOG(5000, message);
    TeskCadXchg::displayCreationWarningI(TeskCadXchg::warnLevelGeometry, mzComStringC("Geometry engine"), message,
                                         TeskCadComm::getUserApplicationName(), __FILE__, __func__, __LINE__);
}

void buildPattern(metaTreePtrT patternNode, gen3dPartC* part) {
    m3dFeatPatternC pattern(patternNode, 0);
    seFeatureDataC* base = part->findFeatureData(pattern.getBaseFeatureRef().getName());
    // With no record, or a record without a feature, the pattern is expanded and no profile is
    // made.
    bool failed = !base || !base->feature;
    dispatchPtrT profile;
    if (!failed) {
        m3dFeatPatternSketchC sketch = pattern.getPatternSketch();
        bool rotationCentre = sketch.hasRotationCenter();
        featPatternGeomLinearC linear(pattern, 1);
        featPatternGeomCircleC circle(pattern, 1, kMinStepAngle);
        // The grid wins when it is detected, no rotation centre is given and its directions are
        // perpendicular within 1e-5.
        if (linear.detect() && !rotationCentre && std::fabs(dot2(linear.direction1(), linear.direction2())) < 1e-5) {
            profile = linearProfile(part, pattern, linear);
        } else {
            bool onCircle = circle.detect() != 0;
            if (onCircle && rotationCentre) {
                double given[2];
                sketch.getRotationCenterValue(given);
                // A given rotation centre must lie within 1e-5 of the detected circle's centre, or
                // the pattern is expanded.
                onCircle = std::hypot(given[0] - circle.centre().x, given[1] - circle.centre().y) <= 1e-5;
            }
            if (onCircle) profile = circularProfile(part, pattern, circle);
            else failed = true;
        }
        // The profile is ended before AddPattern uses it.
        if (profile) seCom::call(profile, did::profile::End, {seCom::i4(4)});
        if (!failed) failed = !addPatternFeature(part, pattern, base, profile);
    }
    if (failed) {
        SE_LOG(5000, mzComStringC("Pattern expanded: ") + pattern.getName());
        expandPattern(pattern);
    }
}

}  // namespace

bool containsIndex(const featPatternIndexListT& indices, int value) {
    // Linear search; the list is compared as int values.
    for (uint64_t i = 0; i < indices.size(); ++i)
        if (int(indices[i]) == value) return true;
    return false;
}

meta3dComPatternC::meta3dComPatternC() : myMetaComC(m3dFeatPatternC::typeKey()) {}

void meta3dComPatternC::execute(metaReaderC&, metaTreePtrT node, void* data) {
    logTracedFrameT(__FILE__, __func__, __LINE__, "execute(reader,node,data)", 5000, [&]() {
        // Like the body features, the handler node's parent is the pattern item.
        metaTreePtrT patternNode = node.getParent();
        if (!patternNode) return;
        gen3dPartC* part = partContextOf(data, key);
        buildPattern(patternNode, part);
    });
}

void checkPatterns(const m3dPartC& part) {
    logTracedFrameT(__FILE__, __func__, __LINE__, "checkPatterns(part)", 5000, [&]() {
        metaTreePtrT items = metaObjectC(part.getTreePtr(), 0).findChild(m3dPartItemsC::typeKey());
        if (!items) return;
        mzComStringC patternKey = m3dFeatPatternC::typeKey();
        // The next item is taken first: copies an expansion inserts are not visited.
        for (metaTreePtrT item = items.getFirstChild(), next; item; item = next) {
            next = item.getNext();
            if (item.getKey().compare(patternKey) != 0) continue;
            m3dFeatPatternC pattern(item, 0);
            bool expand = false;
            if (!pattern.isBasePositionInSketchPlane()) {
                expand = true;
            } else {
                long n = 0;
                bool rejected = false;
                featPatternGeomLinearC linear(pattern, 1);
                featPatternGeomCircleC circle(pattern, 1, kMinStepAngle);
                featPatternIndexListT indices;
                bool grid = linear.detect() != 0;
                if (grid) {
                    // A grid's instance count is the product of its two counts.
                    n = long(linear.count1()) * linear.count2();
                    // Rejected when there are fewer than 3 cells or the directions are not
                    // perpendicular within 1e-6, a tighter tolerance than buildPattern's 1e-5.
                    rejected = n < 3 || std::fabs(dot2(linear.direction1(), linear.direction2())) > 1e-6;
                    linear.getInstanceIndices(indices);
                }
                // Points on a circle can also read as a skewed grid: a
                // rejected grid may still be a circle.
                if (!grid || rejected) {
                    n = 0;
                    indices.resize(0);
                    if (circle.detect()) {
                        n = circle.getInstanceCount();
                        rejected = false;
                        circle.getInstanceIndices(indices);
                    }
                }
                // Expanded when nothing was found, the grid was rejected, or under 1% of the
                // places are kept: 1 index of 200 gives 0.005.
                expand = n == 0 || rejected || double(indices.size()) / double(n) < 0.01;
            }
            if (expand) expandPattern(pattern);
        }
    });
}
