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
    enum class kindE { extrudedProtrusion, revolvedProtrusion, extrudedCutout, revolvedCutout, hole } kind =
        kindE::extrudedProtrusion;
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

    static sePartModelS defaults();
    // The body built from the features in order; each feature's status is set.
    seBodyS build();
};

// The closed loops of a set of elements; false when a loop stays open.
bool chainLoops(const std::vector<seElement2dS>& elements, std::vector<std::vector<seElement2dS>>& loops);

}  // namespace sestandin
