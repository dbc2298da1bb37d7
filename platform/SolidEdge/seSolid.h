// The stand-in's solid model of a part: reference planes, coordinate
// systems, profiles and features as kept state, and the body built from the
// features with its faces, edges and vertices.
//
// General rules:
// - Numbers pass as given (no unit conversion); points coincide within 1e-9.
// - A frame is an origin O, a unit normal N, a unit U and V = N x U; the 2D
//   point (u, v) of a frame stands at O + u*U + v*V.
// - A new part has the reference planes "XY" (N (0,0,1), U (1,0,0)), "YZ"
//   (N (1,0,0), U (0,0,-1)) and "ZX" (N (0,1,0), U (1,0,0)) through the
//   origin, and the coordinate system "Base" (the identity).
//
// Regions: the closed loops of a feature's profiles, chained by end points
// (or a lone circle). A loop inside an odd number of others bounds a hole.
//
// Extrusion along the profile's N: extent 13 with side 2 spans [0, d], with
// side 1 [-d, 0]; extent 2 = 13 adds side 2's span with distance 2. Faces:
// two planar caps and one side face per loop element (a line a planar one,
// an arc or circle a cylinder); edges: each element at both ends and a
// straight edge per loop vertex; vertices at the loop vertices. A draft is
// kept, not shaped.
//
// Revolution about the profile's axis, from the axis line's start to its
// end (the profile lies on one side of it): side 1 turns positively (right-
// hand rule), side 2 negatively; extent 2 = 13 adds the other sense by angle
// 2; 2 pi or more is a full turn. A line element gives a cylinder (parallel
// to the axis), a planar disc or annulus (perpendicular), a cone (inclined)
// or nothing (on the axis); an arc a sphere (centred on the axis), else a
// torus. A partial turn adds two planar end faces (the profile turned to the
// start and the end, the profile's O and U with N outward). Edges: each off-
// axis loop vertex's circle or arc and, for a partial turn, the loop
// elements at both ends (an element on the axis once).
//
// Cutouts remove the same solid; their faces' normals point into the
// removed space. Joining: a cap or hole opening lying in the plane of a
// planar face of the body, inside it and with the opposite normal, is not
// added: that face gains the loop as an inner loop and shares its edges.
// Nothing else is combined: overlapping solids keep their faces.
//
// Frames and parameters: a cap has the profile's O and U with N outward, a
// planar side face a loop vertex as O and U along its element. Planar faces
// take (u, v), cylinders and cones (theta, h) about the axis, spheres and
// tori (theta, phi), phi the angle in the plane through the axis from the
// radial direction towards the axis direction; a straight edge the
// distance from its start, a circular edge the angle. The parameters of a
// point are those of the nearest point of the bounded face or edge (planar:
// the projection when it falls in the region, else the nearest boundary
// point; elsewhere the projection clamped to the parameter ranges).
//
// Volume: area times span, or for a revolution the region's moment about
// the axis times the turned angle (Pappus); protrusions add, cutouts
// subtract. The first moment of each solid is summed the same way, from the
// region's moments (Green's theorem over its lines and arcs), so the centre
// is the exact centroid of what the volume counts.
//
// Holes: at each hole point a solid turned about the plane's normal through
// the point (a cutout): a cylinder of the hole's diameter to its depth, below
// a counterbore (type 34) or a countersink cone (type 35) at the opening; the
// bottom is flat, or with "VBottomDimType" 146 a cone of "BottomAngle" (full
// angle) whose tip lies beyond the depth.
#pragma once

#include <string>
#include <utility>
#include <vector>

namespace sestandin {

struct seVec3 {
    double x = 0, y = 0, z = 0;
};
seVec3 operator+(seVec3 a, seVec3 b);
seVec3 operator-(seVec3 a, seVec3 b);
seVec3 operator*(double s, seVec3 a);
double dot(seVec3 a, seVec3 b);
seVec3 cross(seVec3 a, seVec3 b);
double length(seVec3 a);
seVec3 unit(seVec3 a);

inline constexpr double seCoincidence = 1e-9;

struct seFrameS {
    seVec3 o;
    seVec3 n{0, 0, 1};
    seVec3 u{1, 0, 0};
    seVec3 v{0, 1, 0};
    seVec3 at(double pu, double pv) const { return o + pu * u + pv * v; }
    void coordinates(seVec3 p, double& pu, double& pv) const;
    static seFrameS of(seVec3 o, seVec3 n, seVec3 u);  // V = N x U, U made unit
};

// A 2D element of a profile.
struct seElement2dS {
    enum class kindE { line, arc, circle } kind = kindE::line;
    double x1 = 0, y1 = 0, x2 = 0, y2 = 0;  // line ends; arc start and end
    double xm = 0, ym = 0;                  // arc: a point between
    double cx = 0, cy = 0, r = 0;           // circle (and an arc's centre)
    double a0 = 0, sweep = 0;               // arc and circle: start angle and signed sweep
};
// An arc through three points (its centre, radius, start angle and sweep
// filled in); false when the points are collinear.
bool makeArc3(double x1, double y1, double xm, double ym, double x2, double y2, seElement2dS& out);

// A relation of two key points of a profile's elements (line 0 start, 1
// end; arc 1 start, 2 end).
struct seRelation2dS {
    size_t element1 = 0, element2 = 0;
    long point1 = 0, point2 = 0;
};

// A pattern of a profile's occurrences (profile 98 rectangular, 99
// circular): occurrence 0 is the original. Rectangular: count1 x count2
// places at (x + i s1, y + j s2) in the profile's (u, v), numbered
// n = i count2 + j + 1 for 15; circular: count places, occurrence k the
// point (px, py) turned about (cx, cy) by k times the angle (2 pi / count
// for 0), counter-clockwise about the profile's N when sense is 1.
struct seProfilePatternS {
    enum class kindE { none, rectangular, circular } kind = kindE::none;
    double x = 0, y = 0, width = 0, height = 0, angle = 0;
    long count1 = 0, count2 = 0;
    double spacing1 = 0, spacing2 = 0;
    double cx = 0, cy = 0, px = 0, py = 0;
    long sense = 1, count = 0;
    std::vector<long> suppressed;  // rectangular: n of 15; circular: k of 9
    std::vector<long> elements;    // its rectangle's lines or its circle among the profile's elements
    bool isSuppressed(long n) const;
    // Every occurrence but the original and the suppressed ones, as the
    // rigid motion in the profile's frame that carries the original there:
    // a shift (du, dv), or a turn by an angle (radians, about N) about
    // (cx, cy).
    struct motionS {
        double du = 0, dv = 0, turn = 0;
    };
    std::vector<motionS> copies() const;
};

struct seProfileS {
    seFrameS frame;
    std::vector<seElement2dS> elements;
    std::vector<size_t> fixed;              // elements fixed in place
    std::vector<seRelation2dS> relations;   // key points related
    std::vector<std::pair<double, double>> holePoints;
    bool hasAxis = false;
    seElement2dS axis;
    bool visible = true;
    int set = 0;  // the profile set or sketch holding it
    // Point elements (x, y) and the relations beyond key points: each kept
    // as its id and the text of its arguments ("Line2d 1:2, Point2d 1:0").
    std::vector<std::pair<double, double>> points;
    std::vector<std::pair<long, std::wstring>> moreRelations;
    seProfilePatternS pattern;  // 98 and 99 (sePartFeatures.cpp)
};

struct seRefPlaneS {
    seFrameS frame;
    std::wstring name;
    bool visible = true;
};

struct seCoordinateSystemS {
    double m[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    std::wstring name;
    bool visible = true;
    // The label of the edge the system is tied to (12); empty when free.
    std::wstring tiedTo;
};

inline constexpr long seFeatureBuilt = 1216476310;
inline constexpr long seFeatureFailed = 1216476311;

// The settings of a hole (HoleData): its type and diameter, and what was
// put into its members by dispatch id (numbers and texts) and by name.
struct seHoleDataS {
    long type = 33;
    double diameter = 0;
    std::vector<std::pair<long, double>> numbers;
    std::vector<std::pair<long, std::wstring>> texts;
    std::vector<std::pair<std::wstring, std::wstring>> named;  // by-name members, as text
    bool hasNumber(long id) const;
    double number(long id, double fallback = 0) const;
    std::wstring namedValue(const std::wstring& name) const;
};

// A thread put on a face of the body.
struct seThreadS {
    int holeData = -1;
    long faceId = 0;
    bool cylindrical = false;
    bool removed = false;
    std::wstring text;  // its info's 39
};

struct seFeatureS {
    enum class kindE {
        extrudedProtrusion,
        revolvedProtrusion,
        extrudedCutout,
        revolvedCutout,
        hole,
        sweptProtrusion,  // kept, adds no faces
        sweptCutout,
        pattern,  // copies of its sources at its profile's occurrences
    } kind = kindE::extrudedProtrusion;
    int holeData = -1;  // a hole's settings
    std::vector<int> profiles;  // indices into the part's profiles
    long extent = 13;
    long side = 2;
    double distance = 0;
    long extent2 = 44;
    long side2 = 1;
    double distance2 = 0;
    double angle = 0;
    double draft = 0;
    long forcedStatus = 0;  // a test's forced status; 0 for none
    std::vector<std::wstring> boundVariables;  // by driving dimension: the variable put into its 17499
    long status = seFeatureBuilt;
    std::wstring name;
    // Sweeps: the number of sketches, the profiles' types and one origin
    // (u, v) per sketch, as passed.
    long sweepSketches = 0;
    std::vector<long> sweepTypes;
    std::vector<std::pair<double, double>> sweepOrigins;
    // Patterns: the features copied (indices of features) and the threads
    // passed with them, the profile whose pattern places the copies.
    std::vector<int> patternSources;
    std::vector<int> patternThreads;
    int patternProfile = -1;
    bool deleted = false;  // a pattern's 16: built no more
    bool cutout() const { return kind == kindE::extrudedCutout || kind == kindE::revolvedCutout; }
    bool revolved() const { return kind == kindE::revolvedProtrusion || kind == kindE::revolvedCutout; }
};

// --- The body -----------------------------------------------------------------

struct seVertexS {
    seVec3 p;
};

struct seEdgeS {
    enum class kindE { straight, circular } kind = kindE::straight;
    seVec3 p0, p1;         // straight: start and end
    seFrameS frame;        // circular: centre o, axis n, angle 0 along u
    double r = 0, a0 = 0, sweep = 0;
    int start = -1, end = -1;  // vertices
    int feature = -1;
    // An edge of a pattern's copy: the copy (0 for the pattern's second
    // occurrence) and the feature copied; -1 for any other edge.
    int patternCopy = -1, patternSource = -1;
    seVec3 pointAt(double t) const;
    double paramOf(seVec3 p) const;  // of the nearest point of the bounded edge
    seVec3 startPoint() const { return kind == kindE::straight ? p0 : pointAt(a0); }
    seVec3 endPoint() const { return kind == kindE::straight ? p1 : pointAt(a0 + sweep); }
};

// A boundary element of a planar face in the face's (u, v).
struct seBoundary2dS {
    bool arc = false;
    double x1 = 0, y1 = 0, x2 = 0, y2 = 0;   // line
    double cx = 0, cy = 0, r = 0, a0 = 0, sweep = 0;  // arc or full circle
};

struct seFaceS {
    enum class surfaceE { plane, cylinder, cone, sphere, torus } surface = surfaceE::plane;
    // plane: its frame; curved faces: a point o on the axis, the axis n and
    // angle 0 along u.
    seFrameS frame;
    // cylinder: its radius; cone: the radius at h = 0, growing by slope per
    // unit of h; sphere and torus: the radius of the turned arc, whose
    // centre lies ring away from the axis (0 for a sphere) at o.
    double radius = 0;
    double slope = 0;
    double ring = 0;
    bool inward = false;       // curved faces: the normal points to the axis
    double p0min = 0, p0max = 0, p1min = 0, p1max = 0;  // parameter ranges of curved faces
    std::vector<std::vector<seBoundary2dS>> loops;      // planar: outer loop first
    std::vector<int> edges;    // outer loop's edges first
    int feature = -1;
    int patternCopy = -1, patternSource = -1;  // as an edge's
    long id = 0;

    seVec3 pointAt(double p0, double p1) const;
    seVec3 normalAt(double p0, double p1) const;
    void paramsOf(seVec3 p, double& p0, double& p1) const;
    bool insideRegion(double pu, double pv) const;  // planar faces
    // The smallest t >= -1e-6 at which the ray p + t d meets the bounded
    // face (within 1e-6); false when it misses it or d is zero. A ray lying
    // in a plane, or along a cylinder's or cone's surface, does not meet it.
    bool firstHit(seVec3 p, seVec3 d, double& t) const;
};

struct seBodyS {
    std::vector<seFaceS> faces;
    std::vector<seEdgeS> edges;
    std::vector<seVertexS> vertices;
    double volume = 0;
    seVec3 moment;  // the first moment of the volume: the integral of the point
    // The centroid of the solid (moment / volume); (0, 0, 0) without volume.
    seVec3 centre() const;
};

// A dimension of a profile: its name, value (when made: the length of an
// element, the distance of two parallel lines or of the pick points), its
// display flag, its type (3) and what it measures.
struct seFamilyDimensionS {
    std::wstring name;
    double value = 0;
    bool displayed = false;
    long type = 1;
    int profile = -1;
    std::wstring measures;
};

// One member of a part family: its values per column of the family table
// (unset ones hold no value), the features it suppresses (indices), its own
// file name and whether that file was written.
struct seFamilyMemberS {
    std::wstring name;
    std::vector<std::pair<bool, double>> values;
    std::vector<int> suppressed;
    std::wstring fileName;
    std::vector<std::wstring> writtenFiles;
};

// The part family: the table's columns (a dimension index into dimensions,
// a variable by name, or a feature's depth dimension), the members and the
// member applied last (-1 none).
struct seFamilyColumnS {
    enum class kindE { dimension, variable, featureDepth } kind = kindE::dimension;
    int index = -1;        // dimension or feature index
    std::wstring variable;
};
struct sePartFamilyS {
    std::vector<seFamilyColumnS> columns;
    std::vector<seFamilyMemberS> members;
    int applied = -1;
};

// A face style (PartDocument 24711): its name, the name it was made from,
// the four colour triples put by 1610678331, 1610678333, 1610678335 and
// 1610678337 (in that order of members, each in the order of the calls)
// and 25.
struct seFaceStyleS {
    std::wstring name;
    std::wstring parent;
    std::vector<std::pair<long, std::vector<float>>> colours;  // member id, (r, g, b) in call order
    float value25 = 0;
};

// A round (16.11) or chamfer (20.232 equal, 20.233 unequal with its face):
// the body edges and the values; the faces stay as they are.
struct seBlendS {
    enum class kindE { round, equalChamfer, unequalChamfer } kind = kindE::round;
    std::vector<int> edges;       // indices of body edges
    std::vector<double> values;   // round: a radius per edge; chamfers: the setbacks
    long faceId = 0;              // unequal chamfer: the face
};

// A PMI text (24747, its 7, 18): the work object's plane and attach points
// at its creation, and what its members were given.
struct sePmiAttachS {
    std::wstring object;  // the label of the object
    bool flag = false;
    double x = 0, y = 0, z = 0;
};
struct sePmiWorkS {
    int plane = -1;  // index of a reference plane, -1 for none
    std::vector<sePmiAttachS> attach;
};
struct sePmiTextS {
    int plane = -1;
    std::vector<sePmiAttachS> attach;
    long positionKind = 0;  // 0x6001300C
    std::vector<double> position;
    std::vector<double> offset;  // 0x6001300E
    bool shown = false;          // 0x3007
    std::wstring text;           // 7
};

// A group of objects (model 115, 21): its name and its members' labels.
struct seGroupS {
    std::wstring name;
    std::vector<std::wstring> members;
};

// The part's kept state.
struct sePartModelS {
    std::vector<seFamilyDimensionS> dimensions;
    sePartFamilyS family;
    std::vector<seRefPlaneS> refPlanes;
    std::vector<seCoordinateSystemS> coordinateSystems;
    int profileSets = 0;
    int sketches = 0;
    std::vector<seProfileS> profiles;
    std::vector<seFeatureS> features;
    std::vector<seHoleDataS> holeData;
    std::vector<seThreadS> threads;
    std::vector<std::pair<std::wstring, double>> variables;
    // What 24721's 101 was given: the variable's name and the dimension text.
    std::vector<std::pair<std::wstring, std::wstring>> dimensionVariables;
    bool hasModel = false;

    // --- Face styles, blends, PMI texts, groups (sePartFeatures.cpp) ---
    std::vector<seFaceStyleS> faceStyles;  // "Default" first in a new part
    long bodyStyle = 0, defaultStyle = 0;  // 24708 (0 and 1): indices of faceStyles
    std::vector<std::pair<long, long>> faceStyleOfFace;  // face id, style index
    std::vector<seBlendS> blends;
    std::vector<sePmiTextS> pmiTexts;
    sePmiWorkS pmiWork;
    std::vector<seGroupS> groups;
    // The "Type" an edge's geometry answers instead of its kind's (by the
    // edge's index in the body), as a test sets it.
    std::vector<std::pair<int, long>> edgeCurveTypes;
    // The style of a face (by id), -1 without one.
    long styleOfFace(long faceId) const;
    void setStyleOfFace(long faceId, long style);

    static sePartModelS defaults();
    // The body built from the features in order; each feature's status is set.
    seBodyS build();
};

// The closed loops of a set of elements; false when a loop stays open.
bool chainLoops(const std::vector<seElement2dS>& elements, std::vector<std::vector<seElement2dS>>& loops);

}  // namespace sestandin
