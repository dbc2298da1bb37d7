// The hole analysis of one extruded or revolved feature and its profile
// sketch: whether it is a hole, and its description when it is.
#include "m3dFeatBody.h"
#include "m3dHoleAnalysis.h"

#include <cmath>
#include <cstring>
#include <numbers>
#include <utility>
#include <vector>

namespace {

constexpr double kTolerance = 1e-6;
// The most points a hole profile's chain may hold.
constexpr int kMaxChainPoints = kMaxHoleSegments + 1;

struct lineS {
    point2dS start;
    point2dS end;
};

bool samePoint(const point2dS& p, const point2dS& q) {
    return std::fabs(p.x - q.x) < kTolerance && std::fabs(p.y - q.y) < kTolerance;
}

bool samePoint(const double p[2], const point2dS& q) {
    return std::fabs(p[0] - q.x) < kTolerance && std::fabs(p[1] - q.y) < kTolerance;
}

// The sketch point (x, y, 0, 1) times the row-vector matrix.
void toPartSpace(const double m[16], const double p[2], double out[3]) {
    for (int j = 0; j < 3; ++j) out[j] = p[0] * m[j] + p[1] * m[4 + j] + m[12 + j];
}

// The vector brought to unit length; false, v untouched, for a vector
// without a finite length.
bool normalise(double v[3]) {
    double length = std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
    if (!(length > 0.0) || !std::isfinite(length)) return false;
    for (int i = 0; i < 3; ++i) v[i] /= length;
    return true;
}

// The point record added to the distinct points: an earlier record of the
// same point (within the tolerance in both coordinates) goes, so that the
// point moves to the end of the list.
void addDistinctPoint(profilePointListT& points, const profilePointS& record) {
    for (uint64_t i = 0; i < points.size(); ++i) {
        if (std::fabs(points[i].point[0] - record.point[0]) < kTolerance &&
            std::fabs(points[i].point[1] - record.point[1]) < kTolerance) {
            points.erase(i);
            break;
        }
    }
    points.pushBack(record);
}

// The lines of the loop; false when a shape of the loop is not a "LINE"
// (an arc or circle has no chord to stand for it) or has no two end points.
bool readLines(const m3dLoopC& loop, std::vector<lineS>& lines) {
    for (metaTreePtrT shape = loop.isValid() ? loop.getTreePtr().getFirstChild() : metaTreePtrT(); shape;
         shape = shape.getNext()) {
        if (!isLineNode(shape)) return false;
        lineS line;
        mBaseLine2dC view(shape, 0);
        if (!view.getEndPoints(line.start, line.end)) return false;
        lines.push_back(line);
    }
    return true;
}

// Chains the lines from the start point: the lines are searched from the
// last to the first for one that touches the current point (its start
// tried first, then its end); its other end is appended and the line is
// used up. False when a line is left that no point continues to.
bool chainLines(std::vector<lineS>& lines, const point2dS& start, std::vector<point2dS>& chain) {
    chain.push_back(start);
    while (!lines.empty()) {
        if (int(chain.size()) > kMaxChainPoints) return false;
        const point2dS current = chain.back();
        bool continued = false;
        for (size_t n = lines.size(); n-- > 0;) {
            if (samePoint(lines[n].start, current)) {
                chain.push_back(lines[n].end);
            } else if (samePoint(lines[n].end, current)) {
                chain.push_back(lines[n].start);
            } else {
                continue;
            }
            lines.erase(lines.begin() + std::ptrdiff_t(n));
            continued = true;
            break;
        }
        if (!continued) return false;
    }
    return true;
}

// One row of the hole shape table. Indices name segments; -1 is "none".
// depth lists the segments whose lengths add up to the depth.
struct holeShapeS {
    const char* kinds;
    int radius;
    const char* depth;
    int counterboreDepth, counterboreRadius;
    int countersinkDepth, countersinkAngle;
    int endCountersinkDepth, endCountersinkAngle;
    int endCounterboreDepth, endCounterboreRadius;
    int sink;
    int conic;
    bool inverted;
};

constexpr int N = -1;

// clang-format off
const holeShapeS kHoleShapes[] = {
    // kinds       R  depth    cbore  csink  ecsink ecbore sink conic inverted
    {"021",        1, "1",      N, N,  N, N,  N, N,  N, N,  N, N, false},
    {"023",        1, "12",     N, N,  N, N,  N, N,  N, N,  2, N, false},
    {"421",        1, "01",     N, N,  N, N,  N, N,  N, N,  0, N, true},
    {"031",        1, "1",      N, N,  N, N,  N, N,  N, N,  N, 1, false},
    {"041",        1, "1",      N, N,  N, N,  N, N,  N, N,  N, 1, true},
    {"0321",       2, "12",     N, N,  1, 1,  N, N,  N, N,  N, N, false},
    {"0323",       2, "123",    N, N,  1, 1,  N, N,  N, N,  3, N, false},
    {"0241",       1, "12",     N, N,  N, N,  2, 2,  N, N,  N, N, true},
    {"4241",       1, "012",    N, N,  N, N,  2, 2,  N, N,  0, N, true},
    {"0231",       1, "12",     1, 0,  N, N,  N, N,  N, N,  N, 2, false},
    {"0421",       1, "12",     N, N,  N, N,  N, N,  2, 2,  N, 1, true},
    {"0331",       1, "12",     N, N,  1, 1,  N, N,  N, N,  N, 2, false},
    {"0441",       1, "12",     N, N,  N, N,  2, 2,  N, N,  N, 1, true},
    {"02321",      3, "123",    1, 0,  2, 2,  N, N,  N, N,  N, N, false},
    {"02323",      3, "1234",   1, 0,  2, 2,  N, N,  N, N,  4, N, false},
    {"02121",      3, "13",     1, 0,  N, N,  N, N,  N, N,  N, N, false},
    {"02123",      3, "134",    1, 0,  N, N,  N, N,  N, N,  4, N, false},
    {"02421",      1, "123",    N, N,  N, N,  2, 2,  3, 3,  N, N, true},
    {"02021",      1, "13",     N, N,  N, N,  N, N,  3, 3,  N, N, true},
    {"42421",      1, "0123",   N, N,  N, N,  2, 2,  3, 3,  0, N, true},
    {"42021",      1, "013",    N, N,  N, N,  N, N,  3, 3,  0, N, true},
    {"03241",      2, "123",    N, N,  1, 1,  3, 3,  N, N,  N, N, false},
    {"02331",      3, "123",    1, 1,  2, 2,  N, N,  N, N,  N, 3, false},
    {"04421",      1, "123",    N, N,  N, N,  2, 2,  3, 3,  N, 1, true},
    {"02131",      3, "13",     1, 1,  N, N,  N, N,  N, N,  N, 3, false},
    {"04021",      1, "13",     N, N,  N, N,  N, N,  3, 3,  N, 1, true},
    {"023241",     3, "1234",   1, 1,  2, 2,  4, 4,  N, N,  N, N, false},
    {"021241",     3, "134",    1, 1,  N, N,  4, 4,  N, N,  N, N, false},
    {"032421",     2, "1234",   N, N,  1, 1,  3, 3,  4, 4,  N, N, true},
    {"032021",     2, "124",    N, N,  1, 1,  N, N,  4, 4,  N, N, true},
    {"021321",     4, "134",    1, 1,  3, 3,  N, N,  N, N,  N, N, false},
    {"021323",     4, "1345",   1, 1,  3, 3,  N, N,  N, N,  5, N, false},
    {"024021",     1, "124",    N, N,  N, N,  2, 2,  4, 4,  N, N, true},
    {"424021",     1, "0124",   N, N,  N, N,  2, 2,  4, 4,  0, N, true},
    {"021331",     4, "134",    1, 1,  3, 3,  N, N,  N, N,  N, 4, false},
    {"044021",     1, "124",    N, N,  N, N,  2, 2,  4, 4,  N, 1, true},
    {"0232421",    3, "12345",  1, 1,  2, 2,  4, 4,  5, 5,  N, N, false},
    {"0212421",    3, "1345",   1, 1,  N, N,  4, 4,  5, 5,  N, N, false},
    {"0232021",    3, "1235",   1, 1,  2, 2,  N, N,  5, 5,  N, N, true},
    {"0212021",    3, "135",    1, 1,  N, N,  N, N,  5, 5,  N, N, false},
    {"0213241",    4, "1345",   1, 1,  3, 3,  5, 5,  N, N,  N, N, false},
    {"0324021",    2, "1235",   N, N,  1, 1,  3, 3,  5, 5,  N, N, true},
    {"02132421",   4, "13456",  1, 1,  3, 3,  5, 5,  6, 6,  N, N, false},
    {"02132021",   4, "1346",   1, 1,  3, 3,  N, N,  6, 6,  N, N, false},
    {"02124021",   3, "1346",   1, 1,  N, N,  4, 4,  6, 6,  N, N, true},
    // The narrowing cone of segment 2 counts in the depth; no countersink
    // is recorded for it.
    {"02324021",   3, "12346",  1, 1,  N, N,  4, 4,  6, 6,  N, N, true},
    {"021324021",  4, "13457",  1, 1,  3, 3,  5, 5,  7, 7,  N, N, false},
};
// clang-format on

}  // namespace

void resetHoleDescription(holeDescriptionS& hole) {
    std::memset(&hole, 0, sizeof hole);
    hole.counterbore = 1;
    hole.countersink = 1;
    hole.endCountersink = 1;
    hole.endCounterbore = 1;
}

bool analyseExtrudedHole(holeDescriptionS& hole, m3dFeatExtrudeC& feature, const m3dSketchBaseC& sketch) {
    resetHoleDescription(hole);
    if (!feature.isValid() || !sketch.isValid()) return false;
    if (feature.hasDraftAngle() && feature.getDraftAngle() != 0.0) return false;
    int side = feature.getExtentSide();
    if (side == 2) return false;

    m3dLoopsC loops = sketch.getLoops();
    if (loops.getLoopCount() != 1) return false;
    m3dLoopC loop = getFirstLoop(loops);
    if (loop.getChildCount() != 1) return false;
    // Only a circle is read as one: a radius read from another shape would
    // add a "RAD" child to it and describe nothing real.
    metaTreePtrT shape = loop.getChildAt(0);
    if (!nodeKeyIs(shape, "CIRCLE")) return false;
    m3dCircleC circle(shape, 0);
    point2dS centre = circle.getCenter();
    double radius = circle.getRadius();

    double m[16];
    sketch.getMatrix(m);
    const double c[2] = {centre.x, centre.y};
    toPartSpace(m, c, hole.startPoint);
    double sign = side == 1 ? -1.0 : 1.0;
    for (int i = 0; i < 3; ++i) {
        hole.direction[i] = sign * m[8 + i];
        hole.orientation[i] = m[i];
    }
    hole.depth = feature.getFirstParam();
    hole.radius = radius;
    hole.counterbore = 0;
    hole.countersink = 0;
    hole.sinkBottom = 0;
    hole.endCountersink = 0;
    hole.endCounterbore = 0;
    return true;
}

profilePointS projectOnAxis(const double point[2], const double a[2], const double u[2]) {
    profilePointS record;
    record.point[0] = point[0];
    record.point[1] = point[1];
    double t = (point[0] - a[0]) * u[0] + (point[1] - a[1]) * u[1];
    record.foot[0] = a[0] + t * u[0];
    record.foot[1] = a[1] + t * u[1];
    record.axial = (record.foot[0] - a[0]) * u[0] + (record.foot[1] - a[1]) * u[1];
    double dx = point[0] - record.foot[0];
    double dy = point[1] - record.foot[1];
    record.radius = std::sqrt(dx * dx + dy * dy);
    // The axis direction turned clockwise by 90 degrees is (uy, -ux).
    record.side = dx * u[1] - dy * u[0];
    return record;
}

int classifySegments(const profilePointListT& chain, profileSegmentS segments[kMaxHoleSegments]) {
    if (chain.size() < 2) return 0;
    if (chain.size() - 1 > uint64_t(kMaxHoleSegments)) return -1;
    int count = 0;
    for (uint64_t i = 0; i + 1 < chain.size(); ++i) {
        const profilePointS& from = chain[i];
        const profilePointS& to = chain[i + 1];
        double length = to.axial - from.axial;
        if (length < -kTolerance) return -1;
        double change = to.radius - from.radius;
        profileSegmentS& segment = segments[count++];
        segment.length = length;
        segment.radius = std::fmax(from.radius, to.radius);
        segment.angle = std::fabs(std::atan2(change, length)) * 360.0 / std::numbers::pi;
        if (length < kTolerance)
            segment.kind = change > 0.0 ? 0 : 1;
        else if (std::fabs(change) < kTolerance)
            segment.kind = 2;
        else
            segment.kind = change < 0.0 ? 3 : 4;
    }
    return count;
}

bool matchHoleShape(holeDescriptionS& hole, const profileSegmentS* segments, int count) {
    if (count < 3 || count > kMaxHoleSegments || !segments) return false;
    char kinds[kMaxHoleSegments + 1];
    for (int i = 0; i < count; ++i) {
        if (segments[i].kind < 0 || segments[i].kind > 4) return false;
        kinds[i] = char('0' + segments[i].kind);
    }
    kinds[count] = '\0';
    for (const holeShapeS& row : kHoleShapes) {
        if (std::strcmp(row.kinds, kinds) != 0) continue;
        auto length = [&](int i) { return segments[i].length; };
        auto radius = [&](int i) { return segments[i].radius; };
        auto angle = [&](int i) { return segments[i].angle; };
        hole.radius = radius(row.radius);
        hole.depth = 0.0;
        for (const char* d = row.depth; *d; ++d) hole.depth += length(*d - '0');

        hole.counterbore = row.counterboreDepth != N;
        hole.counterboreDepth = hole.counterbore ? length(row.counterboreDepth) : 0.0;
        hole.counterboreRadius = hole.counterbore ? radius(row.counterboreRadius) : 0.0;
        hole.countersink = row.countersinkDepth != N;
        hole.countersinkDepth = hole.countersink ? length(row.countersinkDepth) : 0.0;
        hole.countersinkAngle = hole.countersink ? angle(row.countersinkAngle) : 0.0;
        hole.endCountersink = row.endCountersinkDepth != N;
        hole.endCountersinkDepth = hole.endCountersink ? length(row.endCountersinkDepth) : 0.0;
        hole.endCountersinkAngle = hole.endCountersink ? angle(row.endCountersinkAngle) : 0.0;
        hole.endCounterbore = row.endCounterboreDepth != N;
        hole.endCounterboreDepth = hole.endCounterbore ? length(row.endCounterboreDepth) : 0.0;
        hole.endCounterboreRadius = hole.endCounterbore ? radius(row.endCounterboreRadius) : 0.0;
        hole.sinkBottom = row.sink != N;
        hole.sinkAngle = hole.sinkBottom ? angle(row.sink) : 0.0;
        hole.conic = row.conic != N;
        hole.coneAngle = hole.conic ? angle(row.conic) : 0.0;
        hole.inverted = row.inverted ? 1 : 0;
        return true;
    }
    return false;
}

void reverseHole(holeDescriptionS& hole) {
    for (int i = 0; i < 3; ++i) {
        hole.startPoint[i] += hole.depth * hole.direction[i];
        hole.direction[i] = 0.0 - hole.direction[i];
        hole.orientation[i] = 0.0 - hole.orientation[i];
    }
    std::swap(hole.counterbore, hole.endCounterbore);
    std::swap(hole.counterboreDepth, hole.endCounterboreDepth);
    std::swap(hole.counterboreRadius, hole.endCounterboreRadius);
    std::swap(hole.countersink, hole.endCountersink);
    std::swap(hole.countersinkDepth, hole.endCountersinkDepth);
    std::swap(hole.countersinkAngle, hole.endCountersinkAngle);
}

bool analyseRevolvedHole(holeDescriptionS& hole, m3dFeatRotateC& feature, const m3dSketchBaseC& sketch) {
    resetHoleDescription(hole);
    if (!feature.isValid() || !sketch.isValid()) return false;
    if (feature.getFirstParam() != 360.0) return false;
    if (!sketch.hasCenterLine()) return false;

    // The axis, in the sketch and in the part.
    point2dS axisStart, axisEnd;
    if (!sketch.getCenterLinePoints(axisStart, axisEnd)) return false;
    const double a[2] = {axisStart.x, axisStart.y};
    const double b[2] = {axisEnd.x, axisEnd.y};
    double axisLength = std::hypot(b[0] - a[0], b[1] - a[1]);
    if (!(axisLength > 0.0) || !std::isfinite(axisLength)) return false;
    const double u[2] = {(b[0] - a[0]) / axisLength, (b[1] - a[1]) / axisLength};
    double m[16];
    sketch.getMatrix(m);
    double a3[3], b3[3], axis3[3];
    toPartSpace(m, a, a3);
    toPartSpace(m, b, b3);
    for (int i = 0; i < 3; ++i) axis3[i] = b3[i] - a3[i];
    if (!normalise(axis3)) return false;

    // The loops are read from a copy, so that merging lines leaves the
    // sketch as it is.
    m3dLoopsC copies(metaTreeNewNode(), 1);
    if (!copies.isValid()) return false;
    sketch.getLoops().forEachFixed([&](m3dLoopC loop) { appendLoop(copies.getTreePtr(), loop); });
    if (m3dLoopsC(copies.getTreePtr(), 0).getLoopCount() != 1) return false;
    m3dLoopC loop = getFirstLoop(m3dLoopsC(copies.getTreePtr(), 0));
    loop.mergeCollinearLines();
    std::vector<lineS> lines;
    if (!readLines(loop, lines)) return false;

    // The distinct end points, projected on the axis.
    profilePointListT points;
    for (const lineS& line : lines) {
        const double s[2] = {line.start.x, line.start.y};
        const double e[2] = {line.end.x, line.end.y};
        addDistinctPoint(points, projectOnAxis(s, a, u));
        addDistinctPoint(points, projectOnAxis(e, a, u));
    }

    // Exactly two points on the axis, the profile's start and end.
    int onAxis[2] = {-1, -1};
    int axisCount = 0;
    for (uint64_t i = 0; i < points.size(); ++i) {
        if (points[i].radius >= kTolerance) continue;
        if (axisCount == 2) return false;
        onAxis[axisCount++] = int(i);
    }
    if (axisCount != 2) return false;
    profilePointS s0 = points[uint64_t(onAxis[0])];
    profilePointS s1 = points[uint64_t(onAxis[1])];
    if (s1.axial < s0.axial) std::swap(s0, s1);

    // One side of the axis, between the two axis points.
    double sign = 0.0;
    for (uint64_t i = 0; i < points.size(); ++i) {
        const profilePointS& p = points[i];
        if (std::fabs(p.side) > kTolerance) {
            double pointSign = p.side > 0.0 ? 1.0 : -1.0;
            if (sign == 0.0)
                sign = pointSign;
            else if (pointSign != sign)
                return false;
        }
        if (p.axial < s0.axial - kTolerance || p.axial > s1.axial + kTolerance) return false;
    }

    // The line on the axis between the two is not part of the hole wall.
    const point2dS p0{s0.point[0], s0.point[1]};
    const point2dS p1{s1.point[0], s1.point[1]};
    bool axisLineFound = false;
    for (size_t i = 0; i < lines.size(); ++i) {
        if ((samePoint(lines[i].start, p0) && samePoint(lines[i].end, p1)) ||
            (samePoint(lines[i].start, p1) && samePoint(lines[i].end, p0))) {
            lines.erase(lines.begin() + std::ptrdiff_t(i));
            axisLineFound = true;
            break;
        }
    }
    if (!axisLineFound) return false;

    std::vector<point2dS> chainPoints;
    if (!chainLines(lines, p0, chainPoints)) return false;
    if (int(chainPoints.size()) > kMaxChainPoints) return false;
    // A closed profile leads back to the far axis point; an open one that
    // ends elsewhere describes no hole.
    if (!samePoint(s1.point, chainPoints.back())) return false;
    profilePointListT chain;
    for (const point2dS& p : chainPoints) {
        const double xy[2] = {p.x, p.y};
        chain.pushBack(projectOnAxis(xy, a, u));
    }

    profileSegmentS segments[kMaxHoleSegments];
    int count = classifySegments(chain, segments);
    if (count < 0) return false;
    if (!matchHoleShape(hole, segments, count)) return false;

    toPartSpace(m, s0.point, hole.startPoint);
    double normal[3] = {m[8], m[9], m[10]};
    normalise(normal);
    for (int i = 0; i < 3; ++i) {
        hole.direction[i] = axis3[i];
        hole.orientation[i] = normal[i];
    }
    if (hole.inverted) reverseHole(hole);
    return true;
}

// ---------------------------------------------------------------------------
// Loops

m3dLoopC getFirstLoop(const m3dLoopsC& loops) { return loops.getLoop(0); }

metaTreePtrT appendLoop(metaTreePtrT loops, const m3dLoopC& loop) {
    metaTreePtrT source = loop.getTreePtr();
    if (!loops || !source) return metaTreePtrT();
    metaTreePtrT copy = metaTreeCopy(source, false);
    if (!copy) return metaTreePtrT();
    if (!metaTreeAppend(copy, loops)) {
        metaTreeRelease(copy);
        return metaTreePtrT();
    }
    return copy;
}
