// Measuring between two objects of a document, computed from the analytic
// model: a face of a part stands for the end points of its edges, an edge
// for its end points, an occurrence of an assembly for the vertices of its
// part's body placed by the occurrence's matrix. The minimum distance is
// the least distance between the two point sets (exact for faces and
// bodies whose nearest points are vertices, as for aligned blocks); the
// nearest points go into the two point arrays. The normal distance, for a
// planar face as the first object, is the least distance of the second
// object's points from the face's plane, else the minimum distance.
//
// Assembly documents: 24583 "MinimumDistance" (a, b, distance, point a,
// point b) and 24604 "NormalDistance" (a, b, five doubles, an optional
// last argument). Part documents: 24695 "PartDistance" and 24706
// "PartNormalDistance" with the same arguments; assemblies also 24700
// "MeasureDistance" (a, b, a type, the distance, three doubles, point a,
// point b). Each fails like any member
// through the journal.
#include <cmath>
#include <limits>

#include "seMeasuring.h"
#include "seModel.h"
#include "sePart.h"
#include "solidedge/seDispIds.h"

namespace sestandin {

namespace {

namespace did = solidedge::dispid;

struct measuredS {
    std::vector<seVec3> points;
    const seFaceS* planarFace = nullptr;
    // A plane seen through a reference (its frame in the assembly), which
    // stands for the whole plane.
    bool referencedPlane = false;
    seFrameS plane;
};

IUnknown* unknownArg(const seCallC& c, size_t i) {
    const VARIANT& v = c.arg(i);
    if (V_VT(&v) == VT_DISPATCH || V_VT(&v) == VT_UNKNOWN) return V_UNKNOWN(&v);
    return nullptr;
}

seVec3 placed(const double (&m)[16], seVec3 p) {
    return {p.x * m[0] + p.y * m[4] + p.z * m[8] + m[12], p.x * m[1] + p.y * m[5] + p.z * m[9] + m[13],
            p.x * m[2] + p.y * m[6] + p.z * m[10] + m[14]};
}

// The points the object stands for; false for an object the document
// cannot measure.
bool measuredOf(seDocumentC& doc, IUnknown* object, measuredS& out) {
    if (!object) return false;
    sePartObjectS part = partObjectOf(object);
    if (part.doc == &doc && part.index >= 0 &&
        (part.kind == sePartObjectS::kindE::face || part.kind == sePartObjectS::kindE::edge)) {
        const seBodyS& body = doc.body();
        std::vector<int> edges;
        if (part.kind == sePartObjectS::kindE::face) {
            if (size_t(part.index) >= body.faces.size()) return false;
            const seFaceS& face = body.faces[size_t(part.index)];
            edges = face.edges;
            if (face.surface == seFaceS::surfaceE::plane) out.planarFace = &face;
        } else {
            edges.push_back(int(part.index));
        }
        for (int e : edges) {
            if (e < 0 || size_t(e) >= body.edges.size()) continue;
            out.points.push_back(body.edges[size_t(e)].startPoint());
            out.points.push_back(body.edges[size_t(e)].endPoint());
        }
        return !out.points.empty();
    }
    seDocumentC* owner = nullptr;
    size_t index = 0;
    auto* standIn = dynamic_cast<seObjectC*>(static_cast<IDispatch*>(object));
    if (standIn && occurrenceOf(standIn, owner, index) && owner == &doc) {
        auto& records = doc.occurrenceRecords();
        if (index >= records.size() || !records[index].document) return false;
        const auto& record = records[index];
        for (const auto& v : record.document->body().vertices) out.points.push_back(placed(record.matrix, v.p));
        return !out.points.empty();
    }
    // A planar face or point seen through a reference.
    seFrameS frame;
    bool axis = false;
    seVec3 point;
    if (standIn && referenceFrameOf(standIn, frame, axis) && !axis) {
        out.referencedPlane = true;
        out.plane = frame;
        return true;
    }
    if (standIn && worldPointOf(standIn, point)) {
        out.points.push_back(point);
        return true;
    }
    return false;
}

// The distance between a referenced plane and another plane (parallel
// planes at their offset, others meet) or points; false when neither
// object is a referenced plane.
bool referencedPlaneDistance(const measuredS& a, const measuredS& b, double& distance, seVec3& nearestA, seVec3& nearestB) {
    if (!a.referencedPlane && !b.referencedPlane) return false;
    const measuredS& p = a.referencedPlane ? a : b;
    const measuredS& q = a.referencedPlane ? b : a;
    seVec3 onP, onQ;
    if (q.referencedPlane) {
        bool parallel = length(cross(p.plane.n, q.plane.n)) < 1e-9;
        distance = parallel ? std::fabs(dot(p.plane.n, q.plane.o - p.plane.o)) : 0.0;
        onQ = q.plane.o;
        onP = onQ - dot(p.plane.n, onQ - p.plane.o) * p.plane.n;
    } else {
        distance = std::numeric_limits<double>::max();
        for (const auto& point : q.points)
            if (double d = std::fabs(dot(p.plane.n, point - p.plane.o)); d < distance) {
                distance = d;
                onQ = point;
                onP = point - dot(p.plane.n, point - p.plane.o) * p.plane.n;
            }
    }
    nearestA = a.referencedPlane ? onP : onQ;
    nearestB = a.referencedPlane ? onQ : onP;
    return true;
}

double minimumDistance(const measuredS& a, const measuredS& b, seVec3& nearestA, seVec3& nearestB) {
    double best = std::numeric_limits<double>::max();
    for (const auto& p : a.points)
        for (const auto& q : b.points)
            if (double d = length(q - p); d < best) {
                best = d;
                nearestA = p;
                nearestB = q;
            }
    return best;
}

HRESULT measureMember(seObjectC& o, seCallC& c, bool assembly, bool normal) {
    auto& doc = static_cast<seDocumentC&>(o);
    if (assembly ? !isAssembly(doc) : !isPart(doc)) return DISP_E_MEMBERNOTFOUND;
    if (HRESULT hr = normal ? c.needArgs(7, 8) : c.needArgs(5, 5); FAILED(hr)) return hr;
    measuredS a, b;
    if (!measuredOf(doc, unknownArg(c, 0), a) || !measuredOf(doc, unknownArg(c, 1), b)) return E_INVALIDARG;
    seVec3 nearestA, nearestB;
    double distance = 0;
    if (!referencedPlaneDistance(a, b, distance, nearestA, nearestB)) distance = minimumDistance(a, b, nearestA, nearestB);
    if (!normal) {
        if (HRESULT hr = writeDoubleRef(c, 2, distance); FAILED(hr)) return hr;
        if (HRESULT hr = writeArrayArgument(c, 3, {nearestA.x, nearestA.y, nearestA.z}); FAILED(hr)) return hr;
        return writeArrayArgument(c, 4, {nearestB.x, nearestB.y, nearestB.z});
    }
    if (a.planarFace) {
        distance = std::numeric_limits<double>::max();
        for (const auto& q : b.points)
            distance = std::min(distance, std::fabs(dot(a.planarFace->frame.n, q - a.planarFace->frame.o)));
    }
    if (HRESULT hr = writeDoubleRef(c, 2, distance); FAILED(hr)) return hr;
    for (size_t i = 3; i < 7; ++i)
        if (HRESULT hr = writeDoubleRef(c, i, 0); FAILED(hr)) return hr;
    return S_OK;
}

// The assembly's general measurement: a, b, a measuring type (4-byte
// integer), the distance and three further doubles (written 0), point a,
// point b. The distance is the minimum distance.
HRESULT measureDistanceMember(seObjectC& o, seCallC& c) {
    auto& doc = static_cast<seDocumentC&>(o);
    if (!isAssembly(doc)) return DISP_E_MEMBERNOTFOUND;
    if (HRESULT hr = c.needArgs(9, 9); FAILED(hr)) return hr;
    measuredS a, b;
    if (!measuredOf(doc, unknownArg(c, 0), a) || !measuredOf(doc, unknownArg(c, 1), b)) return E_INVALIDARG;
    seVec3 nearestA, nearestB;
    double distance = minimumDistance(a, b, nearestA, nearestB);
    if (HRESULT hr = writeDoubleRef(c, 3, distance); FAILED(hr)) return hr;
    for (size_t i = 4; i < 7; ++i)
        if (HRESULT hr = writeDoubleRef(c, i, 0); FAILED(hr)) return hr;
    if (HRESULT hr = writeArrayArgument(c, 7, {nearestA.x, nearestA.y, nearestA.z}); FAILED(hr)) return hr;
    return writeArrayArgument(c, 8, {nearestB.x, nearestB.y, nearestB.z});
}

}  // namespace

HRESULT writeDoubleRef(seCallC& c, size_t i, double value) {
    VARIANT* v = c.args[i];
    if (V_VT(v) == (VT_R8 | VT_BYREF)) {
        *V_R8REF(v) = value;
        return S_OK;
    }
    if (VARIANT* t = c.refTarget(i)) {
        VariantClear(t);
        V_VT(t) = VT_R8;
        V_R8(t) = value;
        return S_OK;
    }
    return DISP_E_TYPEMISMATCH;
}

std::vector<seMemberS> documentMeasureMembers() {
    return {
        {L"MinimumDistance", did::assemblyDocument::MinimumDistance, seMethod,
         [](seObjectC& o, seCallC& c) { return measureMember(o, c, true, false); }, declare(L"disp, disp, &r8, &r8[], &r8[]")},
        {L"NormalDistance", did::assemblyDocument::NormalDistance, seMethod,
         [](seObjectC& o, seCallC& c) { return measureMember(o, c, true, true); }, declare(L"disp, disp, &r8, &r8, &r8, &r8, &r8, var?")},
        {L"PartDistance", did::partDocument::PartDistance, seMethod,
         [](seObjectC& o, seCallC& c) { return measureMember(o, c, false, false); },
             declare(L"unconfirmed: disp, disp, &r8, &r8[], &r8[]")},
        {L"PartNormalDistance", did::partDocument::PartNormalDistance, seMethod,
         [](seObjectC& o, seCallC& c) { return measureMember(o, c, false, true); },
             declare(L"unconfirmed: disp, disp, &r8, &r8, &r8, &r8, &r8, var?")},
        {L"MeasureDistance", did::assemblyDocument::MeasureDistance, seMethod, measureDistanceMember, declare(L"disp, disp, i4, &r8, &r8, &r8, &r8, &r8[], &r8[]")},
    };
}

}  // namespace sestandin
