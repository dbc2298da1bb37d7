// The relations of an assembly's occurrences and the references they are
// made between.
//
// Assembly documents: 16386 the relations: 4 (occurrence) grounds it; 5
// (reference, reference, VARIANT_BOOL normals aligned, two arrays of three
// doubles) a planar relation: the second plane at the offset 13 (0 at
// first) along the first's normal, 12 fixed (true) or free, 20 range on
// with the bounds 21 and 22; 6 (reference, reference, VARIANT_BOOL) an
// axial relation: the axes on one line, either direction (12 kept); 8 (ten
// arguments) an angular relation keeping its planes, axes, angle 14, range
// 21 and bounds 22, 23, which is not solved. Every relation answers
// "Delete" by name, a ground relation also 3.
//
// Solving: when a planar or axial relation is added or a value of it
// changes, the top-level occurrence its second reference sees through moves
// (the first's when that one is grounded; none when both are): the smallest
// turn that makes the planes or axes parallel as asked, then along the
// first plane's normal or onto the first axis; its other relations are then
// solved once in creation order, and when one of them still fails the
// occurrence goes back where it was.
//
// References: 38 (occurrence, VARIANT object) a reference (Type
// -768828720) to the object seen through that occurrence; "CreateReference"
// (occurrence, object or reference) one a level further out (Type
// -1879909117). Both answer 4 and "Object" (the object referred to), and
// 7 the occurrence they see through.
// Occurrence 17: its relations (3 count, 0 item).
//
// Placement gains: "AddTangent" (reference, reference, two arrays, double,
// 16-bit int) keeps a tangent relation that is not solved; "Orientation"
// (VT_INT) of an axial relation is kept; planar relations also answer
// PlanarRelation3d. An occurrence added by file name gets the ground
// relations a test asks for (one by default); a removed occurrence takes its
// relations with it. An assembly's file keeps its relations: kind,
// references, flags, values and orientation come back when it is opened.
//
// Touch placement gains: "AddPoint" (reference, 16-bit or 32-bit kind,
// reference) a point relation between two sphere faces, solved by moving
// the occurrence so that the centres coincide.
//
// A planar relation takes two planes, an axial one two axes and a point
// relation two spheres; another pair is refused with E_INVALIDARG.
#include <algorithm>
#include <cmath>
#include <type_traits>

#include "seCollection.h"
#include "seModel.h"
#include "sePart.h"
#include "solidedge/seDispIds.h"
#include "solidedge/seIds.h"

namespace sestandin {

namespace {

constexpr long kDocumentReferenceType = -768828720;
constexpr long kOccurrenceReferenceType = -1879909117;
constexpr GUID kGroundRelationIid = {0x6D4CC840, 0x9B76, 0x11CE, {0xA2, 0xAB, 0x08, 0x00, 0x36, 0x01, 0xB7, 0xAD}};
constexpr GUID kRelationsIid = {0xE0046380, 0x54C4, 0x11CE, {0x95, 0x1A, 0x08, 0x00, 0x36, 0x01, 0xBE, 0x52}};
constexpr GUID kPlanarRelationIid = {0x7A654020, 0x9B75, 0x11CE, {0xA2, 0xAB, 0x08, 0x00, 0x36, 0x01, 0xB7, 0xAD}};
constexpr double kTolerance = 1e-7;
int insertionGroundRelations = 1;

// --- references -------------------------------------------------------------------

class seReference3dC final : public seObjectC {
public:
    seReference3dC(seObjectC* occurrence, seObjectC* object, long type)
        : seObjectC(classInfoOf()), occurrence(occurrence), object(object), type(type) {}
    static const seClassS& classInfoOf() {
        auto target = [](seObjectC& o, seCallC& c) -> HRESULT {
            auto& r = static_cast<seReference3dC&>(o);
            c.returnObject(r.object ? r.object->dispatch() : nullptr);
            return S_OK;
        };
        static const seClassS cls{L"Reference", SolidEdgeFramework::IID_Reference, {}, {
            {L"Type", solidedge::dispid::Type, seGet, [](seObjectC& o, seCallC& c) -> HRESULT {
                 c.returnLong(static_cast<seReference3dC&>(o).type);
                 return S_OK;
             }, declare(L"unconfirmed:")},
            {L"Object", solidedge::dispid::reference::Object, seGet, target, declare(L"unconfirmed:")},
            // The occurrence the reference sees through.
            {L"Parent", solidedge::dispid::reference::Parent, seGet, [](seObjectC& o, seCallC& c) -> HRESULT {
                 auto& r = static_cast<seReference3dC&>(o);
                 c.returnObject(r.occurrence ? r.occurrence->dispatch() : nullptr);
                 return S_OK;
             }, declare(L"unconfirmed:")},
        }};
        return cls;
    }
    std::wstring label() const override { return L"Reference to " + (object ? object->label() : L"nothing"); }
    seComPtrT<seObjectC> occurrence;
    seComPtrT<seObjectC> object;
    long type;
};

// The frame of an object as the document holding the reference sees it.
bool worldFrame(seObjectC* object, seFrameS& frame, bool& axis) {
    auto* ref = dynamic_cast<seReference3dC*>(object);
    if (!ref) return geometryFrameOf(object, frame, axis);
    seDocumentC* owner = nullptr;
    size_t index = 0;
    if (!occurrenceOf(ref->occurrence.get(), owner, index) || !worldFrame(ref->object.get(), frame, axis)) return false;
    const double* m = owner->occurrenceRecords()[index].matrix;
    auto point = [m](seVec3 p) {
        return seVec3{p.x * m[0] + p.y * m[4] + p.z * m[8] + m[12], p.x * m[1] + p.y * m[5] + p.z * m[9] + m[13],
                      p.x * m[2] + p.y * m[6] + p.z * m[10] + m[14]};
    };
    auto direction = [m](seVec3 d) {
        return seVec3{d.x * m[0] + d.y * m[4] + d.z * m[8], d.x * m[1] + d.y * m[5] + d.z * m[9],
                      d.x * m[2] + d.y * m[6] + d.z * m[10]};
    };
    frame.o = point(frame.o);
    frame.n = unit(direction(frame.n));
    frame.u = unit(direction(frame.u));
    frame.v = unit(direction(frame.v));
    return true;
}

}  // namespace

namespace {

// The point of what a reference chain ends in (leaf), as the document
// holding the outermost reference sees it.
bool worldPointThrough(seObjectC* object, seVec3& point, bool (*leaf)(seObjectC*, seVec3&)) {
    auto* ref = dynamic_cast<seReference3dC*>(object);
    if (!ref) return leaf(object, point);
    seDocumentC* owner = nullptr;
    size_t index = 0;
    if (!occurrenceOf(ref->occurrence.get(), owner, index) || !worldPointThrough(ref->object.get(), point, leaf)) return false;
    const double* m = owner->occurrenceRecords()[index].matrix;
    point = seVec3{point.x * m[0] + point.y * m[4] + point.z * m[8] + m[12], point.x * m[1] + point.y * m[5] + point.z * m[9] + m[13],
                   point.x * m[2] + point.y * m[6] + point.z * m[10] + m[14]};
    return true;
}

}  // namespace

bool worldPointOf(seObjectC* object, seVec3& point) { return worldPointThrough(object, point, vertexPointOf); }

namespace {

bool worldSphereCentreOf(seObjectC* object, seVec3& point) { return worldPointThrough(object, point, sphereCentreOf); }

// The occurrence of doc that a reference sees through; -1 for none.
long topOccurrence(seDocumentC* doc, seObjectC* object) {
    auto* ref = dynamic_cast<seReference3dC*>(object);
    if (!ref) return -1;
    seDocumentC* owner = nullptr;
    size_t index = 0;
    if (!occurrenceOf(ref->occurrence.get(), owner, index)) return -1;
    return owner == doc ? long(index) : -1;
}

// --- relations --------------------------------------------------------------------

enum class kindE { ground, planar, axial, angular, tangent, point };

struct relationS {
    kindE kind = kindE::ground;
    long grounded = -1;  // the occurrence of a ground relation
    seComPtrT<seObjectC> ref1, ref2, axis1, axis2;
    bool aligned = false;
    double offset = 0;
    bool fixed = true;
    bool range = false;
    double low = 0, high = 0;
    bool flag1 = false, flag2 = false, flag3 = false, flag4 = false;
    double angle = 0;
    long orientation = 0;
    bool deleted = false;
    bool involves(seDocumentC* d, long occurrence) const {
        if (kind == kindE::ground) return grounded == occurrence;
        return topOccurrence(d, ref1.get()) == occurrence || topOccurrence(d, ref2.get()) == occurrence;
    }
};

class seRelations3dC;

class seRelation3dC final : public seObjectC {
public:
    seRelation3dC(seRelations3dC* owner, size_t index, kindE kind) : seObjectC(classOf(kind)), owner(owner), index(index) {}
    static const seClassS& classOf(kindE kind);
    relationS& data() const;
    void changed();
    seRelations3dC* owner;  // held by the document's cache with this object
    size_t index;
};

class seRelations3dC final : public seCollectionT<seRelations3dC, seRelation3dC> {
public:
    explicit seRelations3dC(seDocumentC* doc) : seCollectionT(classInfoOf()), doc(doc) { restore(); }
    static const seClassS& classInfoOf();
    size_t count() const { return live().size(); }
    seComPtrT<seRelation3dC> at(size_t i) const { return seComPtrT<seRelation3dC>(object(live()[i])); }
    std::vector<size_t> live(long occurrence = -2) const {
        std::vector<size_t> out;
        for (size_t i = 0; i < relations.size(); ++i)
            if (!relations[i].deleted && (occurrence == -2 || relations[i].involves(doc, occurrence))) out.push_back(i);
        return out;
    }
    seRelation3dC* object(size_t i) const {
        return static_cast<seRelation3dC*>(seObjectC::fromUnknown(doc->cached(L"relation3d:" + std::to_wstring(i), [&]() {
            return seComPtrT<seObjectC>::adopt(new seRelation3dC(const_cast<seRelations3dC*>(this), i, relations[i].kind));
        })));
    }
    bool grounded(long occurrence) const {
        for (const auto& r : relations)
            if (!r.deleted && r.kind == kindE::ground && r.grounded == occurrence) return true;
        return false;
    }
    bool satisfied(const relationS& r) const;
    void moveFor(const relationS& r, long mover, bool secondMoves);
    void solve(size_t index);
    HRESULT add(seCallC& c, relationS r);
    // The relations as records of the document file, and back (below).
    void store() const;
    void restore();

    seDocumentC* doc;
    std::vector<relationS> relations;
};

seRelations3dC* relationsOf(seDocumentC* d) {
    return static_cast<seRelations3dC*>(seObjectC::fromUnknown(d->cached(L"relations3d", [&]() {
        return seComPtrT<seObjectC>::adopt(new seRelations3dC(d));
    })));
}

// --- relations in the document file -----------------------------------------------
//
// One record of numbers a relation: kind, grounded occurrence, aligned,
// offset, fixed, ranged, low, high, the four flags, angle, orientation, then
// the references ref1, ref2, axis1, axis2, each as occurrence index, kind of
// the body item (1 face, 2 edge) and its index in the occurrence's body, or
// -1, 0, -1 for none. A reference is written when it sees a face or an edge
// of the part of one of the document's own occurrences; a relation with a
// reference this file cannot name (one through a nested occurrence) is not
// written, nor is a deleted one.

constexpr size_t kRecordSize = seRelationRecordSize;
static_assert(int(kindE::point) + 1 == seRelationKinds, "every kind of relation has its number in the file");

bool writeReference(seDocumentC* doc, seObjectC* object, std::vector<double>& out) {
    if (!object) {
        out.insert(out.end(), {-1, 0, -1});
        return true;
    }
    auto* ref = dynamic_cast<seReference3dC*>(object);
    seDocumentC* owner = nullptr;
    size_t occurrence = 0;
    seDocumentC* part = nullptr;
    int kind = 0, index = 0;
    if (!ref || !occurrenceOf(ref->occurrence.get(), owner, occurrence) || owner != doc ||
        !bodyItemOf(ref->object.get(), part, kind, index))
        return false;
    out.insert(out.end(), {double(occurrence), double(kind), double(index)});
    return true;
}

seComPtrT<seObjectC> readReference(seDocumentC* doc, const double* at, bool& ok) {
    if (at[0] < 0) return {};
    size_t occurrence = size_t(at[0]);
    auto& records = doc->occurrenceRecords();
    IDispatch* occ = occurrence < records.size() ? occurrenceItem(doc, occurrence) : nullptr;
    IDispatch* item = occ ? bodyItemObject(records[occurrence].document.get(), int(at[1]), int(at[2])) : nullptr;
    if (!occ || !item) {
        ok = false;
        return {};
    }
    return seComPtrT<seObjectC>::adopt(
        new seReference3dC(seObjectC::fromUnknown(occ), seObjectC::fromUnknown(item), kDocumentReferenceType));
}

void seRelations3dC::store() const {
    std::vector<std::vector<double>> records;
    for (const relationS& r : relations) {
        if (r.deleted) continue;
        std::vector<double> n = {double(int(r.kind)), double(r.grounded), double(r.aligned), r.offset, double(r.fixed),
                                 double(r.range), r.low, r.high, double(r.flag1), double(r.flag2), double(r.flag3),
                                 double(r.flag4), r.angle, double(r.orientation)};
        bool named = true;
        for (seObjectC* ref : {r.ref1.get(), r.ref2.get(), r.axis1.get(), r.axis2.get()}) named = named && writeReference(doc, ref, n);
        if (named) records.push_back(std::move(n));
    }
    doc->state().relations = std::move(records);
}

void seRelations3dC::restore() {
    for (const auto& n : doc->state().relations) {
        if (n.size() != kRecordSize || n[0] < 0 || n[0] >= double(seRelationKinds)) continue;
        relationS r;
        r.kind = kindE(int(n[0]));
        r.grounded = long(n[1]);
        r.aligned = n[2] != 0;
        r.offset = n[3];
        r.fixed = n[4] != 0;
        r.range = n[5] != 0;
        r.low = n[6];
        r.high = n[7];
        r.flag1 = n[8] != 0, r.flag2 = n[9] != 0, r.flag3 = n[10] != 0, r.flag4 = n[11] != 0;
        r.angle = n[12];
        r.orientation = long(n[13]);
        bool ok = true;
        r.ref1 = readReference(doc, &n[14], ok);
        r.ref2 = readReference(doc, &n[17], ok);
        r.axis1 = readReference(doc, &n[20], ok);
        r.axis2 = readReference(doc, &n[23], ok);
        if (r.kind == kindE::ground && (r.grounded < 0 || size_t(r.grounded) >= doc->occurrenceRecords().size())) ok = false;
        if (ok) relations.push_back(std::move(r));
    }
}

relationS& seRelation3dC::data() const { return owner->relations[index]; }
void seRelation3dC::changed() { owner->solve(index); }

// Test control: with VELARIX_STANDIN_FLIP_PLANAR set in the environment a
// planar relation takes the opposite sense (a mate is solved and checked as
// an align, and the other way round). A deliberately wrong solver, to show
// which tests notice it; never set in a normal run.
bool planarAligned(const relationS& r) {
    wchar_t value[8];
    bool flipped = GetEnvironmentVariableW(L"VELARIX_STANDIN_FLIP_PLANAR", value, 8) > 0;
    return r.aligned != flipped;
}

// The relations that move occurrences.
bool isSolved(kindE kind) { return kind == kindE::planar || kind == kindE::axial || kind == kindE::point; }

bool seRelations3dC::satisfied(const relationS& r) const {
    if (r.deleted || !isSolved(r.kind)) return true;
    if (r.kind == kindE::point) {
        seVec3 c1, c2;
        if (!worldSphereCentreOf(r.ref1.get(), c1) || !worldSphereCentreOf(r.ref2.get(), c2)) return true;
        return length(c2 - c1) < kTolerance;
    }
    seFrameS f1, f2;
    bool a1 = false, a2 = false;
    if (!worldFrame(r.ref1.get(), f1, a1) || !worldFrame(r.ref2.get(), f2, a2)) return true;
    if (r.kind == kindE::planar) {
        double c = dot(f1.n, f2.n);
        if (std::fabs(c - (planarAligned(r) ? 1.0 : -1.0)) > kTolerance) return false;
        double d = dot(f2.o - f1.o, f1.n);
        if (r.range) return d >= r.low - kTolerance && d <= r.high + kTolerance;
        return !r.fixed || std::fabs(d - r.offset) < kTolerance;
    }
    if (std::fabs(std::fabs(dot(f1.n, f2.n)) - 1.0) > kTolerance) return false;
    seVec3 w = f2.o - f1.o;
    return length(w - dot(w, f1.n) * f1.n) < kTolerance;
}

// The occurrence's matrix times a world turn about centre and a shift.
void applyWorld(double m[16], const double turn[9], seVec3 centre, seVec3 shift) {
    double out[16];
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 3; ++c) {
            double v = 0;
            for (int k = 0; k < 3; ++k) v += m[r * 4 + k] * turn[k * 3 + c];
            out[r * 4 + c] = v;
        }
    seVec3 t{centre.x - (centre.x * turn[0] + centre.y * turn[3] + centre.z * turn[6]) + shift.x,
             centre.y - (centre.x * turn[1] + centre.y * turn[4] + centre.z * turn[7]) + shift.y,
             centre.z - (centre.x * turn[2] + centre.y * turn[5] + centre.z * turn[8]) + shift.z};
    out[12] += t.x, out[13] += t.y, out[14] += t.z;
    for (int r = 0; r < 4; ++r) out[r * 4 + 3] = m[r * 4 + 3];
    std::copy(out, out + 16, m);
}

// The row-vector turn that takes a onto b by the smallest angle.
void turnBetween(seVec3 a, seVec3 b, double t[9]) {
    seVec3 k = cross(a, b);
    double s = length(k), c = dot(a, b);
    for (int i = 0; i < 9; ++i) t[i] = i % 4 == 0 ? 1 : 0;
    if (s < 1e-12) {
        if (c > 0) return;
        seVec3 p = std::fabs(a.x) < 0.9 ? seVec3{1, 0, 0} : seVec3{0, 1, 0};
        k = unit(cross(a, p));
        s = 0;
        c = -1;
    } else {
        k = (1.0 / s) * k;
    }
    double kk[3] = {k.x, k.y, k.z};
    // Column form R = cI + s[k]x + (1 - c)kk^T, stored transposed for rows.
    double R[9];
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) R[i * 3 + j] = (i == j ? c : 0) + (1 - c) * kk[i] * kk[j];
    R[1] -= s * kk[2], R[2] += s * kk[1], R[3] += s * kk[2], R[5] -= s * kk[0], R[6] -= s * kk[1], R[7] += s * kk[0];
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) t[i * 3 + j] = R[j * 3 + i];
}

void seRelations3dC::moveFor(const relationS& r, long mover, bool secondMoves) {
    const double none[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
    if (r.kind == kindE::point) {
        seVec3 fixedCentre, movingCentre;
        if (!worldSphereCentreOf(secondMoves ? r.ref1.get() : r.ref2.get(), fixedCentre) ||
            !worldSphereCentreOf(secondMoves ? r.ref2.get() : r.ref1.get(), movingCentre))
            return;
        applyWorld(doc->occurrenceRecords()[size_t(mover)].matrix, none, {0, 0, 0}, fixedCentre - movingCentre);
        return;
    }
    seFrameS fixedFrame, moving;
    bool a = false;
    seObjectC* fixedRef = secondMoves ? r.ref1.get() : r.ref2.get();
    seObjectC* movingRef = secondMoves ? r.ref2.get() : r.ref1.get();
    if (!worldFrame(fixedRef, fixedFrame, a) || !worldFrame(movingRef, moving, a)) return;
    double* m = doc->occurrenceRecords()[size_t(mover)].matrix;
    double turn[9];
    seVec3 target = fixedFrame.n;
    if (r.kind == kindE::planar ? !planarAligned(r) : dot(moving.n, fixedFrame.n) < 0) target = -1.0 * target;
    turnBetween(moving.n, target, turn);
    applyWorld(m, turn, moving.o, {0, 0, 0});
    worldFrame(movingRef, moving, a);
    if (r.kind == kindE::axial) {
        seVec3 w = fixedFrame.o - moving.o;
        applyWorld(m, none, {0, 0, 0}, w - dot(w, fixedFrame.n) * fixedFrame.n);
        return;
    }
    // The plane of the first reference gives the normal in both cases.
    seFrameS first = secondMoves ? fixedFrame : moving;
    seFrameS second = secondMoves ? moving : fixedFrame;
    double d = dot(second.o - first.o, first.n);
    double wanted = d;
    if (r.range)
        wanted = std::min(std::max(d, r.low), r.high);
    else if (r.fixed)
        wanted = r.offset;
    double shift = secondMoves ? wanted - d : d - wanted;
    applyWorld(m, none, {0, 0, 0}, shift * first.n);
}

void seRelations3dC::solve(size_t index) {
    const relationS& r = relations[index];
    if (r.deleted || !isSolved(r.kind) || satisfied(r)) return;
    long first = topOccurrence(doc, r.ref1.get()), second = topOccurrence(doc, r.ref2.get());
    bool secondMoves = second >= 0 && !grounded(second);
    long mover = secondMoves ? second : (first >= 0 && !grounded(first) ? first : -1);
    if (mover < 0) return;
    double before[16];
    double* m = doc->occurrenceRecords()[size_t(mover)].matrix;
    std::copy(m, m + 16, before);
    moveFor(r, mover, secondMoves);
    for (size_t other : live(mover)) {
        if (other == index || satisfied(relations[other])) continue;
        const relationS& o = relations[other];
        if (!isSolved(o.kind)) continue;
        moveFor(o, mover, topOccurrence(doc, o.ref2.get()) == mover);
    }
    for (size_t other : live(mover))
        if (!satisfied(relations[other])) {
            std::copy(before, before + 16, m);
            return;
        }
}

// Whether the references can carry a relation of the kind: two planes a
// planar relation, two axes (cylinders, cones, straight edges) an axial
// one, two spheres a point relation. Another pair is refused, so that a
// relation that could never hold is not reported as holding.
bool fitsRelation(const relationS& r) {
    if (r.kind == kindE::point) {
        seVec3 c;
        return worldSphereCentreOf(r.ref1.get(), c) && worldSphereCentreOf(r.ref2.get(), c);
    }
    seFrameS f;
    bool a1 = false, a2 = false;
    if (!worldFrame(r.ref1.get(), f, a1) || !worldFrame(r.ref2.get(), f, a2)) return false;
    return r.kind == kindE::planar ? !a1 && !a2 : a1 && a2;
}

HRESULT seRelations3dC::add(seCallC& c, relationS r) {
    if (isSolved(r.kind) && !fitsRelation(r)) return E_INVALIDARG;
    relations.push_back(r);
    size_t index = relations.size() - 1;
    solve(index);
    c.returnObject(object(index)->dispatch());
    return S_OK;
}

seObjectC* refArg(seCallC& c, size_t i) {
    if (!c.has(i)) return nullptr;
    const VARIANT& v = c.arg(i);
    IUnknown* u = V_VT(&v) == VT_DISPATCH ? V_DISPATCH(&v) : V_VT(&v) == VT_UNKNOWN ? V_UNKNOWN(&v) : nullptr;
    return u ? seObjectC::fromUnknown(u) : nullptr;
}

const seClassS& seRelations3dC::classInfoOf() {
    using S = seRelations3dC;
    auto self = [](seObjectC& o) -> S& { return static_cast<S&>(o); };
    static const seClassS cls{L"Relations3d", kRelationsIid, {}, {
        S::itemMember(0),
        S::countMember(3),
        {L"AddGround", solidedge::dispid::relations3d::AddGround, seMethod, [self](seObjectC& o, seCallC& c) -> HRESULT {
             seDocumentC* owner = nullptr;
             size_t index = 0;
             if (!occurrenceOf(refArg(c, 0), owner, index) || owner != self(o).doc) return E_INVALIDARG;
             relationS r;
             r.kind = kindE::ground;
             r.grounded = long(index);
             return self(o).add(c, r);
         }, declare(L"unconfirmed: disp")},
        {L"AddPlanar", solidedge::dispid::relations3d::AddPlanar, seMethod, [self](seObjectC& o, seCallC& c) -> HRESULT {
             if (HRESULT hr = c.needArgs(5, 5); FAILED(hr)) return hr;
             relationS r;
             r.kind = kindE::planar;
             r.ref1 = seComPtrT<seObjectC>(refArg(c, 0));
             r.ref2 = seComPtrT<seObjectC>(refArg(c, 1));
             if (!r.ref1 || !r.ref2 || FAILED(c.boolArg(2, r.aligned))) return E_INVALIDARG;
             return self(o).add(c, r);
         }, declare(L"disp, disp, bool, &r8[], &r8[]")},
        {L"AddAxial", solidedge::dispid::relations3d::AddAxial, seMethod, [self](seObjectC& o, seCallC& c) -> HRESULT {
             if (HRESULT hr = c.needArgs(3, 3); FAILED(hr)) return hr;
             relationS r;
             r.kind = kindE::axial;
             r.ref1 = seComPtrT<seObjectC>(refArg(c, 0));
             r.ref2 = seComPtrT<seObjectC>(refArg(c, 1));
             if (!r.ref1 || !r.ref2 || FAILED(c.boolArg(2, r.aligned))) return E_INVALIDARG;
             return self(o).add(c, r);
         }, declare(L"unconfirmed: disp, disp, bool")},
        // The two constraining points by reference, as the planar
        // relation's; the offset, then a Boolean.
        {L"AddTangent", 1090, seMethod, [self](seObjectC& o, seCallC& c) -> HRESULT {
             if (HRESULT hr = c.needArgs(6, 6); FAILED(hr)) return hr;
             relationS r;
             r.kind = kindE::tangent;
             r.ref1 = seComPtrT<seObjectC>(refArg(c, 0));
             r.ref2 = seComPtrT<seObjectC>(refArg(c, 1));
             bool halfSpacePositive = false;
             if (!r.ref1 || !r.ref2 || FAILED(c.doubleArg(4, r.offset)) || FAILED(c.boolArg(5, halfSpacePositive)))
                 return E_INVALIDARG;
             return self(o).add(c, r);
         }, declare(L"disp, disp, &r8[], &r8[], r8, bool")},
        {L"AddPoint", 1094, seMethod, [self](seObjectC& o, seCallC& c) -> HRESULT {
             if (HRESULT hr = c.needArgs(3, 3); FAILED(hr)) return hr;
             relationS r;
             r.kind = kindE::point;
             r.ref1 = seComPtrT<seObjectC>(refArg(c, 0));
             r.ref2 = seComPtrT<seObjectC>(refArg(c, 2));
             long pointKind = 0;
             if (!r.ref1 || !r.ref2 || FAILED(c.longArg(1, pointKind))) return E_INVALIDARG;
             r.orientation = pointKind;
             return self(o).add(c, r);
         }, declare(L"unconfirmed: disp, i4, disp")},
        {L"AddAngular", solidedge::dispid::relations3d::AddAngular, seMethod, [self](seObjectC& o, seCallC& c) -> HRESULT {
             if (HRESULT hr = c.needArgs(10, 10); FAILED(hr)) return hr;
             relationS r;
             r.kind = kindE::angular;
             r.ref1 = seComPtrT<seObjectC>(refArg(c, 0));
             r.ref2 = seComPtrT<seObjectC>(refArg(c, 1));
             r.axis1 = seComPtrT<seObjectC>(refArg(c, 4));
             r.axis2 = seComPtrT<seObjectC>(refArg(c, 5));
             if (FAILED(c.boolArg(2, r.flag1)) || FAILED(c.boolArg(3, r.flag2)) || FAILED(c.doubleArg(6, r.angle)) ||
                 FAILED(c.boolArg(7, r.range)) || FAILED(c.boolArg(8, r.flag3)) || FAILED(c.boolArg(9, r.flag4)))
                 return DISP_E_TYPEMISMATCH;
             return self(o).add(c, r);
         }, declare(L"unconfirmed: disp, disp, bool, bool, disp, disp, r8, bool, bool, bool")},
    }};
    return cls;
}

seMemberS deleteMember(const wchar_t* name, DISPID id, seDeclS decl = {}) {
    return {name, id, seMethod, [](seObjectC& o, seCallC&) -> HRESULT {
                static_cast<seRelation3dC&>(o).data().deleted = true;
                return S_OK;
            }, std::move(decl)};
}
template <class T>
seMemberS valueMember(const wchar_t* name, DISPID id, T relationS::*field, seDeclS decl = {}) {
    return {name, id, seGetPut, [field](seObjectC& o, seCallC& c) -> HRESULT {
                auto& rel = static_cast<seRelation3dC&>(o);
                relationS& r = rel.data();
                if (c.kind == seGet) {
                    if constexpr (std::is_same_v<T, bool>)
                        c.returnBool(r.*field);
                    else
                        c.returnDouble(r.*field);
                    return S_OK;
                }
                HRESULT hr;
                if constexpr (std::is_same_v<T, bool>)
                    hr = c.boolValue(r.*field);
                else
                    hr = c.doubleValue(r.*field);
                if (SUCCEEDED(hr)) rel.changed();
                return hr;
            }, std::move(decl)};
}

const seClassS& seRelation3dC::classOf(kindE kind) {
    static const seClassS ground{L"GroundRelation3d", kGroundRelationIid, {}, {
        deleteMember(L"Delete", 1070, declare(L"unconfirmed:")),
        deleteMember(L"Remove", solidedge::dispid::groundRelation3d::Remove, declare(L"unconfirmed:"))}};
    static const seClassS planar{L"PlanarRelation3d", kPlanarRelationIid, {}, {
        deleteMember(L"Delete", 1070, declare(L"unconfirmed:")),
        valueMember(L"Offset", solidedge::dispid::relation3d::Offset, &relationS::offset, declare(L"unconfirmed: = r8")),
        valueMember(L"FixedOffset", solidedge::dispid::relation3d::FixedOffset, &relationS::fixed, declare(L"unconfirmed: = bool")),
        valueMember(L"RangedOffset", solidedge::dispid::planarRelation3d::RangedOffset, &relationS::range, declare(L"unconfirmed: = bool")),
        valueMember(L"MinimumOffset", solidedge::dispid::planarRelation3d::MinimumOffset, &relationS::low, declare(L"unconfirmed: = r8")),
        valueMember(L"MaximumOffset", solidedge::dispid::planarRelation3d::MaximumOffset, &relationS::high, declare(L"unconfirmed: = r8")),
    }};
    static const seClassS axial{L"AxialRelation3d", GUID_NULL, {}, {
        deleteMember(L"Delete", 1070),
        valueMember(L"FixedRotate", solidedge::dispid::axialRelation3d::FixedRotate, &relationS::fixed),
        {L"Orientation", 1092, seGetPut, [](seObjectC& o, seCallC& c) -> HRESULT {
             relationS& r = static_cast<seRelation3dC&>(o).data();
             if (c.kind == seGet) {
                 c.returnLong(r.orientation);
                 return S_OK;
             }
             return c.longValue(r.orientation);
         }, declare(L"unconfirmed: = i4")},
    }};
    static const seClassS tangent{L"TangentRelation3d", GUID_NULL, {}, {deleteMember(L"Delete", 1070)}};
    static const seClassS point{L"PointRelation3d", GUID_NULL, {}, {deleteMember(L"Delete", 1070)}};
    static const seClassS angular{L"AngularRelation3d", GUID_NULL, {}, {
        deleteMember(L"Delete", 1070),
        valueMember(L"Angle", solidedge::dispid::angularRelation3d::Angle, &relationS::angle, declare(L"unconfirmed: = r8")),
        valueMember(L"RangedAngle", solidedge::dispid::angularRelation3d::RangedAngle, &relationS::range),
        valueMember(L"MinimumAngle", solidedge::dispid::angularRelation3d::MinimumAngle, &relationS::low),
        valueMember(L"MaximumAngle", solidedge::dispid::angularRelation3d::MaximumAngle, &relationS::high),
    }};
    switch (kind) {
        case kindE::ground: return ground;
        case kindE::planar: return planar;
        case kindE::axial: return axial;
        case kindE::tangent: return tangent;
        case kindE::point: return point;
        default: return angular;
    }
}

// The relations of one occurrence, made again for every call.
class seOccurrenceRelationsC final : public seCollectionT<seOccurrenceRelationsC, seRelation3dC> {
public:
    seOccurrenceRelationsC(seDocumentC* doc, size_t index) : seCollectionT(classInfoOf()), doc(doc), index(index) {}
    static const seClassS& classInfoOf() {
        using S = seOccurrenceRelationsC;
        static const seClassS cls{L"OccurrenceRelations3d", kRelationsIid, {}, {S::itemMember(0), S::countMember(3)}};
        return cls;
    }
    size_t count() const { return relationsOf(doc)->live(long(index)).size(); }
    seComPtrT<seRelation3dC> at(size_t i) const {
        seRelations3dC* all = relationsOf(doc);
        return seComPtrT<seRelation3dC>(all->object(all->live(long(index))[i]));
    }
    seDocumentC* doc;
    size_t index;
};

HRESULT makeReference(seCallC& c, long type) {
    if (HRESULT hr = c.needArgs(2, 2); FAILED(hr)) return hr;
    seObjectC* occurrence = refArg(c, 0);
    seObjectC* object = refArg(c, 1);
    seDocumentC* owner = nullptr;
    size_t index = 0;
    if (!occurrence || !object || !occurrenceOf(occurrence, owner, index)) return E_INVALIDARG;
    auto ref = makeObject<seReference3dC>(occurrence, object, type);
    c.returnObject(ref->dispatch());
    return S_OK;
}

}  // namespace

void storeRelations(seDocumentC* doc) {
    if (doc && isAssembly(*doc)) relationsOf(doc)->store();
}

void addInsertionGroundRelations(seDocumentC* owner, size_t index) {
    seRelations3dC* all = relationsOf(owner);
    for (int i = 0; i < insertionGroundRelations; ++i) {
        relationS r;
        r.kind = kindE::ground;
        r.grounded = long(index);
        all->relations.push_back(r);
    }
}

void setInsertionGroundRelations(int count) { insertionGroundRelations = count; }

void occurrenceRemoved(seDocumentC* owner, size_t index) {
    seRelations3dC* all = relationsOf(owner);
    for (auto& r : all->relations) {
        if (!r.deleted && r.involves(owner, long(index))) r.deleted = true;
        if (r.kind == kindE::ground && r.grounded > long(index)) --r.grounded;
    }
    // Occurrence relation lists are keyed by the occurrence's number.
    size_t count = owner->occurrenceRecords().size() + 1;
    owner->takeCached(L"occurrencerelations:" + std::to_wstring(index));
    for (size_t i = index + 1; i < count; ++i) {
        seComPtrT<seObjectC> list = owner->takeCached(L"occurrencerelations:" + std::to_wstring(i));
        if (list) static_cast<seOccurrenceRelationsC*>(list.get())->index = i - 1;
        owner->putCached(L"occurrencerelations:" + std::to_wstring(i - 1), list);
    }
}

bool referenceTargets(seObjectC* reference, seObjectC*& occurrence, seObjectC*& object) {
    auto* ref = dynamic_cast<seReference3dC*>(reference);
    if (!ref) return false;
    occurrence = ref->occurrence.get();
    object = ref->object.get();
    return true;
}

int relationHolds(IDispatch* relation) {
    auto* r = dynamic_cast<seRelation3dC*>(seObjectC::fromUnknown(relation));
    if (!r) return -1;
    const relationS& d = r->data();
    if (d.deleted) return -1;
    if (!isSolved(d.kind)) return -1;
    return r->owner->satisfied(d) ? 1 : 0;
}

IDispatch* occurrenceRelationsObject(seDocumentC* owner, size_t index) {
    return owner->cached(L"occurrencerelations:" + std::to_wstring(index), [&]() {
        return seComPtrT<seObjectC>::adopt(new seOccurrenceRelationsC(owner, index));
    });
}

std::vector<seMemberS> relationDocumentMembers() {
    auto assemblyOnly = [](const wchar_t* name, DISPID id, WORD kinds, std::function<HRESULT(seDocumentC&, seCallC&)> fn,
                           seDeclS decl = {}) {
        return seMemberS{name, id, kinds, [fn](seObjectC& o, seCallC& c) -> HRESULT {
                             auto& d = static_cast<seDocumentC&>(o);
                             if (!isAssembly(d)) return DISP_E_MEMBERNOTFOUND;
                             return fn(d, c);
                         }, std::move(decl)};
    };
    return {
        assemblyOnly(L"Relations3d", solidedge::dispid::assemblyDocument::Relations3d, seGet, [](seDocumentC& d, seCallC& c) -> HRESULT {
            c.returnObject(relationsOf(&d)->dispatch());
            return S_OK;
        }, declare(L"unconfirmed:")),
        assemblyOnly(L"CreateReference3d", solidedge::dispid::assemblyDocument::CreateReference3d, seMethod,
                     [](seDocumentC&, seCallC& c) { return makeReference(c, kDocumentReferenceType); },
                         declare(L"unconfirmed: disp, disp")),
        assemblyOnly(L"CreateReference", solidedge::dispid::assemblyDocument::CreateReference, seMethod,
                     [](seDocumentC&, seCallC& c) { return makeReference(c, kOccurrenceReferenceType); },
                         declare(L"unconfirmed: disp, disp")),
    };
}

// --- the hole road's view of references ----------------------------------------------

bool referenceFrameOf(seObjectC* object, seFrameS& frame, bool& axis) { return worldFrame(object, frame, axis); }

bool occurrenceMatrixOf(seObjectC* object, double m[16]) {
    seDocumentC* owner = nullptr;
    size_t index = 0;
    if (occurrenceOf(object, owner, index)) {
        std::copy(owner->occurrenceRecords()[index].matrix, owner->occurrenceRecords()[index].matrix + 16, m);
        return true;
    }
    auto* ref = dynamic_cast<seReference3dC*>(object);
    double inner[16], outer[16];
    if (!ref || !occurrenceMatrixOf(ref->object.get(), inner) || !occurrenceMatrixOf(ref->occurrence.get(), outer)) return false;
    for (int r = 0; r < 4; ++r)
        for (int k = 0; k < 4; ++k) {
            double v = 0;
            for (int j = 0; j < 4; ++j) v += inner[r * 4 + j] * outer[j * 4 + k];
            m[r * 4 + k] = v;
        }
    return true;
}


}  // namespace sestandin
