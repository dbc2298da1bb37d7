/*
 * Builds the automation object model of a part document and answers its members: the body with its
 * faces, edges, vertices and their geometry, reference planes, coordinate systems, profiles with
 * their 2D elements and relations, profile sets, features with their dimensions, holes, threads,
 * and the model with its recompute events. Most objects keep a document pointer and an index into
 * the document's part model (doc->state().model), and the lambdas of their static class tables
 * read or change that model on each call. Objects are made once per key through the document's
 * cache, so a repeated access answers the same object, except for lists built with newItems.
 * Changes that reshape the body go through changePartModel or modelChanged, and checkGeometry can
 * reject them. Array arguments and results pass through readDoubles and writeDoubles over
 * SAFEARRAYs, and the functions after the anonymous namespaces let other files reach these
 * objects.
 */
#include "sePart.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "seCollection.h"
#include "seModel.h"
#include "seServices.h"
#include "seSizeBox.h"
#include "solidedge/seDispIds.h"
#include "solidedge/seIds.h"

namespace sestandin {

namespace did = solidedge::dispid;
namespace geo = SolidEdgeGeometry;

namespace {

// --- arguments -------------------------------------------------------------------

// The SAFEARRAY a by-reference argument refers to: VT_ARRAY|VT_BYREF, or a
// by-reference variant holding an array (or nothing yet).
SAFEARRAY** arrayTarget(seCallC& c, size_t i, VARTYPE& vt) {
    // Returns the address of the array pointer the argument holds, so the caller can put a new
    // array in its place, and reports through vt the element type of what is there now. Null when
    // the argument is absent or is neither a typed array by reference nor a VARIANT by reference.
    if (i >= c.count()) return nullptr;
    VARIANT* v = c.args[i];
    // A typed array passed by reference, such as a Double array ByRef: its element type comes from
    // the variant's own type bits.
    if ((V_VT(v) & VT_ARRAY) && (V_VT(v) & VT_BYREF)) {
        vt = V_VT(v) & VT_TYPEMASK;
        return V_ARRAYREF(v);
    }
    // A VARIANT by reference, the usual form of an untyped Variant out argument.
    if (VARIANT* t = c.refTarget(i)) {
        // Anything but an array there (Empty, a number) is cleared and turned into an empty Double
        // array, so writeDoubles accepts a Variant that holds nothing yet; an array already there
        // keeps its element type, and a non-Double one is refused by the caller.
        if (!(V_VT(t) & VT_ARRAY)) {
            VariantClear(t);
            V_VT(t) = VT_ARRAY | VT_R8;
            V_ARRAY(t) = nullptr;
        }
        vt = V_VT(t) & VT_TYPEMASK;
        return &V_ARRAY(t);
    }
    return nullptr;
}

// The doubles of an array argument (by value or by reference); false when
// one is not finite, with notFinite set when it is given.
bool readDoubles(seCallC& c, size_t i, std::vector<double>& out, bool* notFinite = nullptr) {
    // Cleared first, so the caller never sees its old contents; a false return midway leaves the
    // numbers read before the element that failed.
    out.clear();
    if (i >= c.count()) return false;
    const VARIANT& v = c.arg(i);
    SAFEARRAY* a = nullptr;
    // A by-reference array is followed through its pointer; a null reference counts as no array at
    // all.
    if ((V_VT(&v) & VT_ARRAY) && (V_VT(&v) & VT_BYREF)) a = V_ARRAYREF(&v) ? *V_ARRAYREF(&v) : nullptr;
    else if (V_VT(&v) & VT_ARRAY) a = V_ARRAY(&v);
    if (!a) return false;
    // hi starts below lo, so if the bound calls fail the loop runs zero times and the result is an
    // empty, true read; an empty array (upper bound one below the lower) reads the same way.
    long lo = 0, hi = -1;
    SafeArrayGetLBound(a, 1, &lo);
    SafeArrayGetUBound(a, 1, &hi);
    VARTYPE vt = VT_EMPTY;
    SafeArrayGetVartype(a, &vt);
    // Walks the first dimension from its own lower bound, so a 1-based array reads like a 0-based
    // one: bounds 1..3 give three numbers in order.
    for (long k = lo; k <= hi; ++k) {
        if (vt == VT_R8) {
            double d = 0;
            SafeArrayGetElement(a, &k, &d);
            if (!std::isfinite(d)) {
                if (notFinite) *notFinite = true;
                return false;
            }
            out.push_back(d);
        } else if (vt == VT_VARIANT) {
            VARIANT e;
            VariantInit(&e);
            SafeArrayGetElement(a, &k, &e);
            double d = 0;
            variantToDouble(e, d);
            VariantClear(&e);
            if (!std::isfinite(d)) {
                if (notFinite) *notFinite = true;
                return false;
            }
            out.push_back(d);
        } else {
            return false;
        }
    }
    return true;
}

// Writes doubles into a Double array argument by reference (a new array).
HRESULT writeDoubles(seCallC& c, size_t i, const std::vector<double>& values) {
    VARTYPE vt = VT_R8;
    // vt starts as VT_R8 but arrayTarget overwrites it whenever a target exists, so the check
    // below tests the array really present.
    SAFEARRAY** target = arrayTarget(c, i, vt);
    if (!target || vt != VT_R8) return DISP_E_TYPEMISMATCH;
    // The new array is always 0-based with exactly values.size() elements, whatever the bounds of
    // the array it replaces; an empty vector gives an empty array.
    SAFEARRAY* a = SafeArrayCreateVector(VT_R8, 0, ULONG(values.size()));
    if (!a) return E_OUTOFMEMORY;
    for (long k = 0; k < long(values.size()); ++k) SafeArrayPutElement(a, &k, const_cast<double*>(&values[size_t(k)]));
    // The caller's old array is destroyed only once the new one exists, so an allocation failure
    // leaves the argument as it was.
    if (*target) SafeArrayDestroy(*target);
    *target = a;
    return S_OK;
}

// Writes longs into an optional Long array by reference (a new array); a
// left-out one is left out.
HRESULT writeLongs(seCallC& c, size_t i, const std::vector<long>& values) {
    // A flags argument the caller left out counts as success with nothing written.
    if (!c.has(i)) return S_OK;
    VARIANT* v = c.args[i];
    // Only a typed Long array by reference with a non-null reference is taken; unlike
    // writeDoubles, a Variant by reference is refused with a type mismatch.
    if (V_VT(v) != (VT_ARRAY | VT_I4 | VT_BYREF) || !V_ARRAYREF(v)) return DISP_E_TYPEMISMATCH;
    SAFEARRAY* a = SafeArrayCreateVector(VT_I4, 0, ULONG(values.size()));
    for (long k = 0; k < long(values.size()); ++k) SafeArrayPutElement(a, &k, const_cast<long*>(&values[size_t(k)]));
    if (*V_ARRAYREF(v)) SafeArrayDestroy(*V_ARRAYREF(v));
    *V_ARRAYREF(v) = a;
    return S_OK;
}

// Flattens a point or vector into the x, y, z order that every Double triple in this file uses.
std::vector<double> vecValues(seVec3 p) { return {p.x, p.y, p.z}; }

// This program's own object behind an object argument, or null when the argument is missing,
// Nothing, or neither a dispatch nor an unknown pointer; callers narrow it with dynamic_cast.
seObjectC* objectArg(seCallC& c, size_t i) {
    if (!c.has(i)) return nullptr;
    const VARIANT& v = c.arg(i);
    if (V_VT(&v) == VT_DISPATCH && V_DISPATCH(&v)) return seObjectC::fromUnknown(V_DISPATCH(&v));
    if (V_VT(&v) == VT_UNKNOWN && V_UNKNOWN(&v)) return seObjectC::fromUnknown(V_UNKNOWN(&v));
    return nullptr;
}

// --- a collection over the document's state -----------------------------------------

class seListC final : public seCollectionT<seListC, seObjectC> {
public:
    // Count and item are called on every access, so the list follows the document's current state
    // rather than a snapshot, unless the functions themselves captured one.
    typedef std::function<long()> countF;
    typedef std::function<IDispatch*(long)> itemF;  // 1-based; null when out of range
    seListC(const seClassS& cls, seDocumentC* doc, std::wstring label, countF count, itemF item, long type = 0,
            IDispatch* parent = nullptr, long tag = 0)
        : seCollectionT(cls), doc(doc), tag(tag), label_(std::move(label)), count_(std::move(count)), item_(std::move(item)),
          type_(type), parent_(parent) {}
    std::wstring label() const override { return label_; }

    // The collection base reaches elements through count and at; at takes a 0-based position and
    // passes the 1-based one that the item and make functions expect, so at(0) asks for item 1.
    size_t count() const { return size_t(count_()); }
    seComPtrT<seObjectC> at(size_t i) const {
        if (make_) return make_(long(i + 1));
        return seComPtrT<seObjectC>(seObjectC::fromUnknown(item_(long(i + 1))));
    }
    // Null when the list has no document or the document has no application object.
    IDispatch* applicationObject() const { return doc && doc->application() ? doc->application()->dispatch() : nullptr; }
    IDispatch* parentObject() const { return parent_; }

    // Answers the type number given at construction, 0 unless the creator passed one.
    static seMemberS typeMember() {
        return {L"Type", did::Type, seGet, [](seObjectC& o, seCallC& c) -> HRESULT {
                    c.returnLong(static_cast<seListC&>(o).type_);
                    return S_OK;
                }, declare(L"unconfirmed:")};
    }

    // Items made anew at every access, in place of the item function's: the
    // CAD system hands out a new object for an element at each access of
    // some collections.
    typedef std::function<seComPtrT<seObjectC>(long)> makeF;  // 1-based; null when out of range
    // Replaces any make function set before; once one is set, at() no longer calls the item
    // function.
    void makeItems(makeF make) { make_ = std::move(make); }

    // The document the list reads; member lambdas reach it through as<seListC>(o).doc.
    seDocumentC* doc;
    long tag;  // which list of the document (profile set, feature kind, ...)

private:
    std::wstring label_;
    countF count_;
    itemF item_;
    // Empty until makeItems; when set it takes the place of item_.
    makeF make_;
    long type_;
    IDispatch* parent_;  // held by whoever holds the list
};

// Gives the document's list for key, making it on first use; its label is the document name, a
// space and the key, so a document named Part1 and key refplanes gives "Part1 refplanes". When a
// list already exists under key, the functions passed in this call are not used, so each key has
// to be paired with the same functions every time.
IDispatch* cachedList(seDocumentC* d, const std::wstring& key, const seClassS& cls, seListC::countF count,
                      seListC::itemF item, long type = 0, IDispatch* parent = nullptr, long tag = 0) {
    return d->cached(key, [&]() -> seComPtrT<seObjectC> {
        return seComPtrT<seObjectC>::adopt(new seListC(cls, d, d->name() + L" " + key, count, item, type, parent, tag));
    });
}

// --- geometry ----------------------------------------------------------------------

class seGeometryC final : public seObjectC {
public:
    // The kind only picks the class table, and so the Type and members answered; every kind shares
    // the frame, radius and half-angle fields.
    enum class kindE { plane, cylinder, cone, sphere, torus, circle, line };
    seGeometryC(kindE kind, seFrameS frame, double radius, double halfAngle = 0)
        : seObjectC(classOf(kind)), kind(kind), frame(frame), radius(radius), halfAngle(halfAngle) {}
    static const seClassS& classOf(kindE kind);
    kindE kind;
    long typeOverride = 0;  // a test's "Type" for an edge's geometry; 0 for none
    seFrameS frame;  // curved surfaces and circles: the axis through o along n
    double radius;
    double halfAngle;  // cones
};

// The Type a geometry reports is the first 32-bit field of its class's interface id, so each class
// answers its own number without a separate table.
long typeOfGuid(const GUID& g) { return long(g.Data1); }

// Each class table is a function-local static, built once on the first call and shared by every
// geometry of that kind.
const seClassS& seGeometryC::classOf(kindE kind) {
    auto typeMember = [](const GUID& g) {
        return seMemberS{L"Type", did::Type, seGet, [g](seObjectC& o, seCallC& c) -> HRESULT {
                             // A non-zero override wins over the number taken from the interface
                             // id.
                             long forced = static_cast<seGeometryC&>(o).typeOverride;
                             c.returnLong(forced ? forced : typeOfGuid(g));
                             return S_OK;
                         }, declare(L"unconfirmed:")};
    };
    // A method writing one vector of the frame, picked by the member pointer (o or n), into
    // argument 0 as a new Double array.
    auto arrayMember = [](const wchar_t* name, DISPID id, seVec3 seFrameS::*field, bool useNormal) {
        return seMemberS{name, id, seMethod, [field](seObjectC& o, seCallC& c) -> HRESULT {
                             auto& g = as<seGeometryC>(o);
                             return writeDoubles(c, 0, vecValues(g.frame.*field));
                         }, declare(L"&r8[]")};
    };
    static const seClassS plane{L"Plane", geo::IID_Plane, {}, {typeMember(geo::IID_Plane),
        arrayMember(L"GetNormal", did::geometry::PlaneNormal, &seFrameS::n, true),
        arrayMember(L"GetRootPoint", did::geometry::PlaneRootPoint, &seFrameS::o, false)}};
    // Axis, base point, centre and normal of the curved geometries and the
    // cone's half angle and radius, in the geometry's document.
    auto valueArray = [](const wchar_t* name, DISPID id, seVec3 (*of)(const seGeometryC&)) {
        return seMemberS{name, id, seMethod, [of](seObjectC& o, seCallC& c) -> HRESULT {
                             return writeDoubles(c, 0, vecValues(of(as<seGeometryC>(o))));
                         }, declare(L"&r8[]")};
    };
    // A getter returning one double computed from the geometry; only the cone uses it, for half
    // angle and radius.
    auto valueDouble = [](const wchar_t* name, DISPID id, double (*of)(const seGeometryC&)) {
        return seMemberS{name, id, seGet, [of](seObjectC& o, seCallC& c) -> HRESULT {
                             c.returnDouble(of(as<seGeometryC>(o)));
                             return S_OK;
                         }, declare(L"")};
    };
    // The axis of a cylinder, cone or circle is the frame's n, and its base or centre point is the
    // frame's o.
    auto axisOf = [](const seGeometryC& g) { return g.frame.n; };
    auto originOf = [](const seGeometryC& g) { return g.frame.o; };
    static const seClassS cylinder{
        L"Cylinder",
        geo::IID_Cylinder,
        {},
        {typeMember(geo::IID_Cylinder), valueArray(L"GetAxisVector", did::geometry::CylinderAxis, axisOf),
         valueArray(L"GetBasePoint", did::geometry::CylinderBasePoint, originOf)}};
    static const seClassS cone{
        L"Cone",
        geo::IID_Cone,
        {},
        {typeMember(geo::IID_Cone), valueArray(L"GetAxisVector", did::geometry::ConeAxis, axisOf),
         valueArray(L"GetBasePoint", did::geometry::ConeBasePoint, originOf),
         valueDouble(L"HalfAngle", did::geometry::ConeHalfAngle, [](const seGeometryC& g) { return g.halfAngle; }),
         valueDouble(L"Radius", did::geometry::ConeRadius, [](const seGeometryC& g) { return g.radius; })}};
    static const seClassS sphere{
        L"Sphere",
        geo::IID_Sphere,
        {},
        {typeMember(geo::IID_Sphere), valueArray(L"GetCenterPoint", did::geometry::SphereCenter, originOf)}};
    static const seClassS torus{L"Torus", geo::IID_Torus, {}, {typeMember(geo::IID_Torus)}};
    static const seClassS circle{
        L"Circle",
        geo::IID_Circle,
        {},
        {typeMember(geo::IID_Circle), arrayMember(L"GetCenterPoint", did::geometry::CircleCenter, &seFrameS::o, false),
         valueArray(L"GetNormal", did::geometry::CircleNormal, axisOf)}};
    static const seClassS line{L"Line", geo::IID_Line, {}, {typeMember(geo::IID_Line)}};
    // Any kind not listed, that is line, gets the line class.
    switch (kind) {
        case kindE::plane: return plane;
        case kindE::cylinder: return cylinder;
        case kindE::cone: return cone;
        case kindE::sphere: return sphere;
        case kindE::torus: return torus;
        case kindE::circle: return circle;
        default: return line;
    }
}

// --- body, faces, edges, vertices ---------------------------------------------------------

// A face or edge of the body (index >= 0), or one standing alone (the axes
// and planes of coordinate systems).
class seVertexC final : public seObjectC {
public:
    // A bare point with no document or index; GetPointData writes its three coordinates into
    // argument 0.
    explicit seVertexC(seVec3 p) : seObjectC(classInfoOf()), p(p) {}
    static const seClassS& classInfoOf() {
        static const seClassS cls{L"Vertex", geo::IID_Vertex, {}, {
            {L"GetPointData", did::vertex::GetPointData, seMethod, [](seObjectC& o, seCallC& c) -> HRESULT {
                 return writeDoubles(c, 0, vecValues(as<seVertexC>(o).p));
             }, declare(L"&r8[]")}}};
        return cls;
    }
    seVec3 p;
};

class seEdgeC final : public seObjectC {
public:
    // A standalone edge passes index -1 and a name; a body edge is labelled "Edge " and its index,
    // e.g. "Edge 3" for index 3. data is a copy, so the object keeps the edge as it was when the
    // object was made.
    seEdgeC(seDocumentC* doc, int index, seEdgeS data, std::wstring name = {})
        : seObjectC(classInfoOf()), doc(doc), index(index), data(data),
          name_(name.empty() ? L"Edge " + std::to_wstring(index) : std::move(name)) {}
    static const seClassS& classInfoOf();
    std::wstring label() const override { return name_; }
    seDocumentC* doc;
    int index;
    seEdgeS data;

private:
    std::wstring name_;
};

class seFaceC final : public seObjectC {
public:
    // The default label reads this->data.id, the id stored in the member, because the data
    // argument has already been moved into the member by then; id 12 gives "Face 12".
    seFaceC(seDocumentC* doc, int index, seFaceS data, std::wstring name = {})
        : seObjectC(classInfoOf()), doc(doc), index(index), data(std::move(data)),
          name_(name.empty() ? L"Face " + std::to_wstring(this->data.id) : std::move(name)) {}
    static const seClassS& classInfoOf();
    std::wstring label() const override { return name_; }
    seDocumentC* doc;
    int index;
    seFaceS data;

private:
    std::wstring name_;
};

// Declared ahead because a face's Parent needs it before seBodyC is defined.
IDispatch* bodyObject(seDocumentC* d);

// A face's and an edge's conversions between points and parameters: (count,
// points or parameters, ...), the results in Double arrays by reference. The
// point-to-parameter one takes two more arrays (guesses, distances) before
// its parameters and Long flags last, every one of the six required; the
// points and normals at parameters write into an array of their own.
const wchar_t* const paramAtPointDecl = L"i4, &r8[], &r8[], &r8[], &r8[], &i4[]";
const wchar_t* const atParamsDecl = L"i4, &r8[], &r8[]";

// True only for an index inside the body's face or edge list; the -1 of standalone objects is
// always outside.
bool inBody(seDocumentC* d, int index, bool face) {
    const seBodyS& b = d->body();
    return index >= 0 && size_t(index) < (face ? b.faces.size() : b.edges.size());
}

// A new object of the body's edge or face at index; null outside the body.
seComPtrT<seObjectC> newTopologyObject(seDocumentC* d, int index, bool face) {
    // Unlike cachedTopologyObject this skips the cache: two calls give two distinct objects for
    // one element.
    if (!inBody(d, index, face)) return {};
    const seBodyS& b = d->body();
    if (face) return seComPtrT<seObjectC>::adopt(new seFaceC(d, index, b.faces[size_t(index)]));
    return seComPtrT<seObjectC>::adopt(new seEdgeC(d, index, b.edges[size_t(index)]));
}

// The document's one object of the edge or face at index.
IDispatch* cachedTopologyObject(seDocumentC* d, int index, bool face) {
    // The key is "face:" or "edge:" and the index, e.g. "edge:4", so a body element answers one
    // object while that key stays cached.
    if (!inBody(d, index, face)) return nullptr;
    return d->cached((face ? L"face:" : L"edge:") + std::to_wstring(index),
                     [&]() { return newTopologyObject(d, index, face); });
}

IDispatch* edgeObject(seDocumentC* d, int index) { return cachedTopologyObject(d, index, false); }

IDispatch* faceObject(seDocumentC* d, int index) { return cachedTopologyObject(d, index, true); }

// Keyed by the caller, which passes the edge's label with :start or :end, so an edge's end answers
// the same vertex object each time.
IDispatch* vertexObject(seDocumentC* d, const std::wstring& key, seVec3 p) {
    return d->cached(key, [&]() -> seComPtrT<seObjectC> { return seComPtrT<seObjectC>::adopt(new seVertexC(p)); });
}

// Count, Item and enumeration come from the list base class; the Faces and Edges classes differ
// only in name and interface id.
const seClassS& facesClass() {
    static const seClassS cls{L"Faces", geo::IID_Faces, {}, {seListC::countMember(did::topologyCollection::Count),
        seListC::itemMember(did::topologyCollection::Item), seListC::newEnumMember()}};
    return cls;
}
const seClassS& edgesClass() {
    static const seClassS cls{L"Edges", geo::IID_Edges, {}, {seListC::countMember(did::topologyCollection::Count),
        seListC::itemMember(did::topologyCollection::Item), seListC::newEnumMember()}};
    return cls;
}

// A list of faces or edges of the body by their indices. With newItems
// every Item answers a new object for its element: only the element's ID
// tells that two of them are one.
IDispatch* topologyList(seDocumentC* d, const std::wstring& key, bool faces, std::vector<int> indices,
                        bool newItems = false) {
    // The lambdas copy the index vector, so a list keeps the selection made when it was first
    // created under key.
    IDispatch* list = cachedList(
        d, key, faces ? facesClass() : edgesClass(), [indices]() { return long(indices.size()); },
        [d, indices, faces](long i) -> IDispatch* {
            // Item is 1-based: for indices {5, 9}, Item(1) answers body face 5, Item(2) face 9 and
            // Item(3) Nothing.
            if (i < 1 || size_t(i) > indices.size()) return nullptr;
            return faces ? faceObject(d, indices[size_t(i - 1)]) : edgeObject(d, indices[size_t(i - 1)]);
        });
    // The make function is installed on every call, including when the list came out of the cache,
    // so its Items answer fresh objects however the list was first made.
    if (newItems && list)
        static_cast<seListC*>(seObjectC::fromUnknown(list))->makeItems([d, indices, faces](long i) -> seComPtrT<seObjectC> {
            if (i < 1 || size_t(i) > indices.size()) return {};
            return newTopologyObject(d, indices[size_t(i - 1)], faces);
        });
    return list;
}

// A face's or edge's geometry object.
IDispatch* geometryOf(seDocumentC* d, const std::wstring& key, seGeometryC::kindE kind, seFrameS frame, double radius,
                      double halfAngle = 0) {
    // Made on first use under key; a later call with the same key answers the first object and the
    // frame, radius and half angle passed are not used.
    return d->cached(key, [&]() -> seComPtrT<seObjectC> {
        return seComPtrT<seObjectC>::adopt(new seGeometryC(kind, frame, radius, halfAngle));
    });
}

const seClassS& seEdgeC::classInfoOf() {
    // Geometry and Curve share this getter.
    auto geometry = [](seObjectC& o, seCallC& c) -> HRESULT {
        auto& e = as<seEdgeC>(o);
        bool circular = e.data.kind == seEdgeS::kindE::circular;
        seFrameS f = e.data.frame;
        // A straight edge stores no frame, so one is built at p0 from the edge direction and its
        // cross product with the z axis; p0 (0,0,0) and p1 (2,0,0) give direction (1,0,0) and
        // cross product (0,-1,0).
        if (!circular) f = seFrameS::of(e.data.p0, cross(unit(e.data.p1 - e.data.p0), {0, 0, 1}), unit(e.data.p1 - e.data.p0));
        IDispatch* g = geometryOf(e.doc, e.label() + L":geometry", circular ? seGeometryC::kindE::circle : seGeometryC::kindE::line, f,
                                  e.data.r);
        // Only body edges consult the test overrides; every pair whose first value is this edge's
        // index is applied in order, so the last match wins, and it stays set on the cached
        // geometry object.
        if (e.index >= 0)
            for (const auto& t : e.doc->state().model.edgeCurveTypes)
                if (t.first == e.index) static_cast<seGeometryC*>(seObjectC::fromUnknown(g))->typeOverride = t.second;
        c.returnObject(g);
        return S_OK;
    };
    auto vertexMember = [](const wchar_t* name, DISPID id, bool start, seDeclS decl = {}) {
        return seMemberS{name, id, seGet, [start](seObjectC& o, seCallC& c) -> HRESULT {
                             auto& e = as<seEdgeC>(o);
                             // startPoint and endPoint come from the edge data, so straight and
                             // circular edges both answer.
                             seVec3 p = start ? e.data.startPoint() : e.data.endPoint();
                             c.returnObject(vertexObject(e.doc, e.label() + (start ? L":start" : L":end"), p));
                             return S_OK;
                         }, std::move(decl)};
    };
    static const seClassS cls{
        L"Edge",
        geo::IID_Edge,
        {},
        {
            {L"Geometry", did::edge::Geometry, seGet, geometry, declare(L"unconfirmed:")},
            {L"Curve", did::edge::Curve, seGet, geometry, declare(L"unconfirmed:")},
            vertexMember(L"StartVertex", did::edge::StartVertex, true, declare(L"unconfirmed:")),
            vertexMember(L"EndVertex", did::edge::EndVertex, false, declare(L"unconfirmed:")),
            // (out count, out array of dispatches): the faces of the body that
            // hold the edge, in body order.
            {L"GetFaces", did::edge::GetFaces, seMethod,
             [](seObjectC& o, seCallC& c) -> HRESULT {
                 auto& e = as<seEdgeC>(o);
                 std::vector<IDispatch*> faces;
                 // A standalone edge (index -1) belongs to no face: the count is 0 and the array
                 // empty.
                 if (e.index >= 0) {
                     const seBodyS& b = e.doc->body();
                     // A face holds the edge when its edge list contains the edge's index; faces
                     // come in body order, each once.
                     for (size_t i = 0; i < b.faces.size(); ++i)
                         if (std::find(b.faces[i].edges.begin(), b.faces[i].edges.end(), e.index) !=
                             b.faces[i].edges.end())
                             faces.push_back(faceObject(e.doc, int(i)));
                 }
                 // Argument 0 is the count as a Long by reference and argument 1 the array by
                 // reference.
                 SAFEARRAY** array = V_ARRAYREF(c.args[1]);
                 if (!array || !V_I4REF(c.args[0])) return E_POINTER;
                 SAFEARRAY* a = SafeArrayCreateVector(VT_DISPATCH, 0, ULONG(faces.size()));
                 if (!a) return E_OUTOFMEMORY;
                 // SafeArrayPutElement takes its own reference to each face object, so the array
                 // holds them apart from the cache.
                 for (long k = 0; k < long(faces.size()); ++k) SafeArrayPutElement(a, &k, faces[size_t(k)]);
                 *V_I4REF(c.args[0]) = long(faces.size());
                 // The old array is released only after the new one is built and the count
                 // written.
                 if (*array) SafeArrayDestroy(*array);
                 *array = a;
                 return S_OK;
             }, declare(L"&i4, &disp[]")},
            // The edge's id in its body (an edge standing alone has none).
            {L"ID", did::edge::ID, seGet,
             [](seObjectC& o, seCallC& c) -> HRESULT {
                 auto& e = as<seEdgeC>(o);
                 if (e.index < 0) return E_UNEXPECTED;
                 // IDs are 1-based: the body edge at index 0 answers 1.
                 c.returnLong(e.index + 1);
                 return S_OK;
             }, declare(L"unconfirmed:")},
            {L"CurveKind", did::edge::CurveKind, seGet,
             [](seObjectC& o, seCallC& c) -> HRESULT {
                 // 2 for a circular edge, 1 for any other kind.
                 c.returnLong(as<seEdgeC>(o).data.kind == seEdgeS::kindE::circular ? 2 : 1);
                 return S_OK;
             }, declare(L"unconfirmed:")},
            {L"GetEndPoints", did::edge::GetEndPoints, seMethod,
             [](seObjectC& o, seCallC& c) -> HRESULT {
                 auto& e = as<seEdgeC>(o);
                 // The start point goes to argument 0 and the end point to argument 1; when the
                 // first write fails the second array is left untouched.
                 if (HRESULT hr = writeDoubles(c, 0, vecValues(e.data.startPoint())); FAILED(hr)) return hr;
                 return writeDoubles(c, 1, vecValues(e.data.endPoint()));
             }, declare(L"&r8[], &r8[]")},
            {L"GetParamAtPoint", did::edge::GetParamAtPoint, seMethod,
             [](seObjectC& o, seCallC& c) -> HRESULT {
                 auto& e = as<seEdgeC>(o);
                 long n = 0;
                 std::vector<double> pts;
                 // Three numbers per point: n = 2 needs six, and any beyond 3n are ignored. The
                 // guesses and distances at arguments 2 and 3 are not read.
                 if (FAILED(c.longArg(0, n)) || !readDoubles(c, 1, pts) || long(pts.size()) < 3 * n)
                     return E_INVALIDARG;
                 std::vector<double> params;
                 for (long k = 0; k < n; ++k)
                     params.push_back(
                         e.data.paramOf({pts[size_t(3 * k)], pts[size_t(3 * k + 1)], pts[size_t(3 * k + 2)]}));
                 // Parameters go to argument 4 and one zero flag per point to argument 5.
                 if (HRESULT hr = writeDoubles(c, 4, params); FAILED(hr)) return hr;
                 return writeLongs(c, 5, std::vector<long>(size_t(n), 0));
             }, declare(paramAtPointDecl)},
            {L"GetPointAtParam", did::edge::GetPointAtParam, seMethod,
             [](seObjectC& o, seCallC& c) -> HRESULT {
                 auto& e = as<seEdgeC>(o);
                 long n = 0;
                 std::vector<double> params;
                 // Reads before it writes: one array may serve as both.
                 if (FAILED(c.longArg(0, n)) || !readDoubles(c, 1, params) || long(params.size()) < n)
                     return E_INVALIDARG;
                 // Each parameter gives x, y, z in turn, so n = 2 writes six numbers.
                 std::vector<double> out;
                 for (long k = 0; k < n; ++k) {
                     seVec3 p = e.data.pointAt(params[size_t(k)]);
                     out.insert(out.end(), {p.x, p.y, p.z});
                 }
                 return writeDoubles(c, 2, out);
             }, declare(atParamsDecl)},
        }};
    return cls;
}

// Any surface not listed maps to a torus.
seGeometryC::kindE geometryKind(seFaceS::surfaceE s) {
    switch (s) {
        case seFaceS::surfaceE::plane: return seGeometryC::kindE::plane;
        case seFaceS::surfaceE::cylinder: return seGeometryC::kindE::cylinder;
        case seFaceS::surfaceE::cone: return seGeometryC::kindE::cone;
        case seFaceS::surfaceE::sphere: return seGeometryC::kindE::sphere;
        default: return seGeometryC::kindE::torus;
    }
}

// (n, parameters, out vectors): a vector of the face at each (p0, p1).
seMemberS faceVectorsMember(const wchar_t* name, DISPID id, seVec3 (seFaceS::*at)(double, double) const) {
    // at is a member function of the face data, so GetNormal and GetPointAtParam share this code
    // and differ only in it.
    return {name, id, seMethod, [at](seObjectC& o, seCallC& c) -> HRESULT {
                auto& f = as<seFaceC>(o);
                long n = 0;
                std::vector<double> params;
                // Parameters come in pairs (p0, p1): n = 2 needs four numbers and writes six.
                if (FAILED(c.longArg(0, n)) || !readDoubles(c, 1, params) || long(params.size()) < 2 * n) return E_INVALIDARG;
                std::vector<double> out;
                for (long k = 0; k < n; ++k) {
                    seVec3 v = (f.data.*at)(params[size_t(2 * k)], params[size_t(2 * k + 1)]);
                    out.insert(out.end(), {v.x, v.y, v.z});
                }
                return writeDoubles(c, 2, out);
            }, declare(atParamsDecl)};
}

const seClassS& seFaceC::classInfoOf() {
    static const seClassS cls{L"Face", geo::IID_Face, {}, joinMembers({
        {L"Geometry", did::face::Geometry, seGet, [](seObjectC& o, seCallC& c) -> HRESULT {
             auto& f = as<seFaceC>(o);
             // A cone's axis points the way it widens.
             seFrameS frame = f.data.frame;
             // Example: slope -1 reverses n and gives a half angle of atan(1) = π/4. Other
             // surfaces keep the stored frame; the half angle only matters to cones, the one class
             // that reports it.
             if (f.data.surface == seFaceS::surfaceE::cone && f.data.slope < 0) frame.n = -1.0 * frame.n;
             c.returnObject(geometryOf(f.doc, f.label() + L":geometry", geometryKind(f.data.surface), frame, f.data.radius,
                                      std::atan(std::fabs(f.data.slope))));
             return S_OK;
         }, declare(L"unconfirmed:")},
        // A new object for an edge at every Item.
        {L"Edges", did::face::Edges, seGet, [](seObjectC& o, seCallC& c) -> HRESULT {
             auto& f = as<seFaceC>(o);
             // Keyed by the face label and :edges; newItems makes each Item a fresh edge object.
             c.returnObject(topologyList(f.doc, f.label() + L":edges", false, f.data.edges, true));
             return S_OK;
         }, declare(L"unconfirmed:")},
        faceVectorsMember(L"GetNormal", did::face::GetNormal, &seFaceS::normalAt),
        faceVectorsMember(L"GetPointAtParam", did::face::GetPointAtParam, &seFaceS::pointAt),
        {L"GetParamAtPoint", did::face::GetParamAtPoint, seMethod, [](seObjectC& o, seCallC& c) -> HRESULT {
             auto& f = as<seFaceC>(o);
             long n = 0;
             std::vector<double> pts;
             // Three numbers per point; the guesses and distances at arguments 2 and 3 are not
             // read. Two parameters per point go to argument 4 and one zero flag per point to
             // argument 5.
             if (FAILED(c.longArg(0, n)) || !readDoubles(c, 1, pts) || long(pts.size()) < 3 * n) return E_INVALIDARG;
             std::vector<double> params;
             std::vector<long> flags;
             for (long k = 0; k < n; ++k) {
                 double p0 = 0, p1 = 0;
                 f.data.paramsOf({pts[size_t(3 * k)], pts[size_t(3 * k + 1)], pts[size_t(3 * k + 2)]}, p0, p1);
                 params.insert(params.end(), {p0, p1});
                 flags.push_back(0);
             }
             if (HRESULT hr = writeDoubles(c, 4, params); FAILED(hr)) return hr;
             return writeLongs(c, 5, flags);
         }, declare(paramAtPointDecl)},
        {L"ID", did::face::ID, seGet, [](seObjectC& o, seCallC& c) -> HRESULT {
             // The id kept in the face data; the standalone planes of coordinate systems carry 0.
             c.returnLong(as<seFaceC>(o).data.id);
             return S_OK;
         }, declare(L"unconfirmed:")},
        {L"Parent", 1030, seGet, [](seObjectC& o, seCallC& c) -> HRESULT {
             auto& f = as<seFaceC>(o);
             // Only body faces have a parent body; a standalone face answers Nothing.
             c.returnObject(f.index >= 0 ? bodyObject(f.doc) : nullptr);
             return S_OK;
         }},
    }, faceStyleMembers())};
    return cls;
}

// The body's faces of a query type: 1 all, 6 planar, 7 conical, 9
// spherical, 10 cylindrical; any other value none.
std::vector<int> facesOfType(const seBodyS& b, long query) {
    // Indices follow body order: a body whose faces are plane, cylinder, plane gives {0, 2} for
    // query 6.
    std::vector<int> out;
    for (size_t i = 0; i < b.faces.size(); ++i) {
        seFaceS::surfaceE s = b.faces[i].surface;
        bool take = query == 1 || (query == 6 && s == seFaceS::surfaceE::plane) ||
                    (query == 7 && s == seFaceS::surfaceE::cone) || (query == 9 && s == seFaceS::surfaceE::sphere) ||
                    (query == 10 && s == seFaceS::surfaceE::cylinder);
        if (take) out.push_back(int(i));
    }
    return out;
}

// The faces the ray from p along d meets at t >= -1e-6, each at its first
// meeting, nearest first (a zero direction: the faces holding p).
std::vector<int> facesAlongRay(const seBodyS& b, seVec3 p, seVec3 d) {
    std::vector<std::pair<double, int>> hits;
    // Only an exact zero counts; a tiny non-zero direction still goes through firstHit.
    bool zero = length(d) == 0;
    for (size_t i = 0; i < b.faces.size(); ++i) {
        const seFaceS& f = b.faces[i];
        double t = 0;
        // With no direction a face counts when projecting p onto it and back lands within 1e-6 of
        // p; its t stays 0.
        if (zero) {
            double p0 = 0, p1 = 0;
            f.paramsOf(p, p0, p1);
            if (length(f.pointAt(p0, p1) - p) > 1e-6) continue;
        } else if (!f.firstHit(p, d, t)) {
            continue;
        }
        hits.push_back({t, int(i)});
    }
    // stable_sort keeps body order among equal distances, so with a zero direction, where every t
    // is 0, the faces come in body order.
    std::stable_sort(hits.begin(), hits.end(), [](const auto& x, const auto& y) { return x.first < y.first; });
    std::vector<int> out;
    for (const auto& h : hits) out.push_back(h.second);
    return out;
}

class seBodyC final : public seObjectC {
public:
    explicit seBodyC(seDocumentC* doc) : seObjectC(classInfoOf()), doc(doc) {}
    // Faces and Edges take a query number, and the list for each number is cached under its own
    // key.
    static const seClassS& classInfoOf() {
        static const seClassS cls{L"Body", geo::IID_Body, {}, joinMembers({
            {L"Faces", 1040, seGet, [](seObjectC& o, seCallC& c) -> HRESULT {
                 auto& b = as<seBodyC>(o);
                 long query = 0;
                 if (HRESULT hr = c.longArg(0, query); FAILED(hr)) return hr;
                 // Keyed by query, e.g. "body:faces:6"; the indices are worked out now and kept by
                 // the list.
                 c.returnObject(topologyList(b.doc, L"body:faces:" + std::to_wstring(query), true, facesOfType(b.doc->body(), query)));
                 return S_OK;
             }, declare(L"unconfirmed: i4")},
            {L"Edges", 1041, seGet, [](seObjectC& o, seCallC& c) -> HRESULT {
                 auto& b = as<seBodyC>(o);
                 long query = 0;
                 if (HRESULT hr = c.longArg(0, query); FAILED(hr)) return hr;
                 std::vector<int> all;
                 // Only query 1, all edges, answers any; every other number answers an empty list.
                 if (query == 1)
                     for (size_t i = 0; i < b.doc->body().edges.size(); ++i) all.push_back(int(i));
                 c.returnObject(topologyList(b.doc, L"body:edges:" + std::to_wstring(query), false, all));
                 return S_OK;
             }, declare(L"unconfirmed: i4")},
            {L"Volume", did::body::Volume, seGet, [](seObjectC& o, seCallC& c) -> HRESULT {
                 c.returnDouble(as<seBodyC>(o).doc->body().volume);
                 return S_OK;
             }, declare(L"unconfirmed:")},
            {L"FacesAlongRay", did::body::FacesAlongRay, seGet, [](seObjectC& o, seCallC& c) -> HRESULT {
                 auto& b = as<seBodyC>(o);
                 // Six doubles: the ray's point at arguments 0 to 2 and its direction at 3 to 5;
                 // any that fails to convert fails the call.
                 double a[6];
                 for (size_t i = 0; i < 6; ++i)
                     if (FAILED(c.doubleArg(i, a[i]))) return DISP_E_TYPEMISMATCH;
                 std::wstring key = L"body:ray";
                 // std::to_wstring writes each number with six decimals, so rays whose numbers
                 // agree to six places share one key and so one cached list.
                 for (double v : a) key += L":" + std::to_wstring(v);
                 c.returnObject(topologyList(b.doc, key, true, facesAlongRay(b.doc->body(), {a[0], a[1], a[2]}, {a[3], a[4], a[5]})));
                 return S_OK;
             }, declare(L"unconfirmed: r8, r8, r8, r8, r8, r8")},
        }, bodyStyleMembers())};
        return cls;
    }
    seDocumentC* doc;
};

IDispatch* bodyObject(seDocumentC* d) {
    // The body is asked for before the object is returned; the result is not used here.
    d->body();
    return d->cached(L"body", [&]() -> seComPtrT<seObjectC> { return seComPtrT<seObjectC>::adopt(new seBodyC(d)); });
}

// --- reference planes ---------------------------------------------------------------------

class seRefPlaneC final : public seObjectC {
public:
    seRefPlaneC(seDocumentC* doc, size_t index) : seObjectC(classInfoOf()), doc(doc), index(index) {}
    static const seClassS& classInfoOf();
    // Built from the plane's current name, so it changes when Name is set.
    std::wstring label() const override { return L"RefPlane " + plane().name; }
    // The object holds an index, not the plane, so it reads the current entry of the document's
    // list; the index has to stay inside that list.
    seRefPlaneS& plane() const { return doc->state().model.refPlanes[index]; }
    seDocumentC* doc;
    size_t index;
};

const seClassS& seRefPlaneC::classInfoOf() {
    auto frameMember = [](const wchar_t* name, DISPID id, seVec3 seFrameS::*field) {
        return seMemberS{name, id, seMethod, [field](seObjectC& o, seCallC& c) -> HRESULT {
                             return writeDoubles(c, 0, vecValues(as<seRefPlaneC>(o).plane().frame.*field));
                         }, declare(L"&r8[]")};
    };
    static const seClassS cls{L"RefPlane", GUID_NULL, {}, {
        frameMember(L"GetNormal", did::refPlane::GetNormal, &seFrameS::n),
        frameMember(L"GetRootPoint", did::refPlane::GetRootPoint, &seFrameS::o),
        frameMember(L"GetU", did::refPlane::GetU, &seFrameS::u),
        {L"Visible", did::refPlane::Visible, seGetPut, [](seObjectC& o, seCallC& c) -> HRESULT {
             seRefPlaneS& p = as<seRefPlaneC>(o).plane();
             if (c.kind == seGet) {
                 c.returnBool(p.visible);
                 return S_OK;
             }
             return c.boolValue(p.visible);
         }, declare(L"unconfirmed: = bool")},
        {L"Name", did::refPlane::Name, seGetPut, [](seObjectC& o, seCallC& c) -> HRESULT {
             seRefPlaneS& p = as<seRefPlaneC>(o).plane();
             if (c.kind == seGet) {
                 c.returnString(p.name);
                 return S_OK;
             }
             return c.stringValue(p.name);
         }, declare(L"unconfirmed: = bstr")},
    }};
    return cls;
}

IDispatch* refPlaneObject(seDocumentC* d, size_t index) {
    return d->cached(L"refplane:" + std::to_wstring(index), [&]() -> seComPtrT<seObjectC> {
        return seComPtrT<seObjectC>::adopt(new seRefPlaneC(d, index));
    });
}

// A plane the document's file can hold: finite, with a normal and a U.
bool usablePlaneFrame(const seFrameS& f) {
    // Each of o, n and u needs three finite numbers, and n and u must be non-zero; they need not
    // be of unit length.
    for (const seVec3& v : {f.o, f.n, f.u})
        if (!std::isfinite(v.x) || !std::isfinite(v.y) || !std::isfinite(v.z)) return false;
    return length(f.n) > 0 && length(f.u) > 0;
}

// A new reference plane of the frame, when the kernel holds it and the
// frame has a normal and a U.
HRESULT addRefPlane(seCallC& c, seDocumentC* d, seFrameS frame) {
    // checkGeometry decides first, so its error is the one returned when both checks would refuse
    // the frame.
    seExtentC extent;
    extent.frame(frame);
    if (HRESULT hr = checkGeometry(c, extent); FAILED(hr)) return hr;
    if (!usablePlaneFrame(frame)) return E_INVALIDARG;
    auto& planes = d->state().model.refPlanes;
    // Names count from the list size, so the third plane is RefPlane_3; new planes start visible.
    planes.push_back({frame, L"RefPlane_" + std::to_wstring(planes.size() + 1), true});
    c.returnObject(refPlaneObject(d, planes.size() - 1));
    return S_OK;
}

// The frame of a plane argument: a reference plane or a planar face.
bool planeFrameArg(seCallC& c, size_t i, seFrameS& out) {
    // Anything else, including a face that is not planar, gives false.
    seObjectC* o = objectArg(c, i);
    if (auto* p = dynamic_cast<seRefPlaneC*>(o)) {
        // A copy of the frame: later changes to the plane do not move what the caller builds from
        // it.
        out = p->plane().frame;
        return true;
    }
    if (auto* f = dynamic_cast<seFaceC*>(o)) {
        if (f->data.surface != seFaceS::surfaceE::plane) return false;
        out = f->data.frame;
        return true;
    }
    return false;
}

seVec3 systemAxis(const seCoordinateSystemS& cs, int row) {
    // Row row of the 4x4 matrix (elements 4·row to 4·row+2), normalised; the identity gives x, y
    // and z for rows 0, 1 and 2.
    return unit({cs.m[row * 4], cs.m[row * 4 + 1], cs.m[row * 4 + 2]});
}
// The translation sits in elements 12 to 14, the last row.
seVec3 systemOrigin(const seCoordinateSystemS& cs) { return {cs.m[12], cs.m[13], cs.m[14]}; }

// --- coordinate systems -------------------------------------------------------------------

class seCoordinateSystemC final : public seObjectC {
public:
    seCoordinateSystemC(seDocumentC* doc, size_t index) : seObjectC(classInfoOf()), doc(doc), index(index) {}
    static const seClassS& classInfoOf();
    std::wstring label() const override { return L"CoordinateSystem " + system().name; }
    // Reads the document's current entry by index, as seRefPlaneC does.
    seCoordinateSystemS& system() const { return doc->state().model.coordinateSystems[index]; }
    seDocumentC* doc;
    size_t index;
};

const seClassS& seCoordinateSystemC::classInfoOf() {
    // Axis(k), k from 1 to 3, answers a standalone straight edge from the system's origin to
    // origin plus unit axis k, so its length is 1.
    auto axisMember = [](const wchar_t* name, DISPID id, seDeclS decl = {}) {
        return seMemberS{name, id, seGet, [](seObjectC& o, seCallC& c) -> HRESULT {
                             auto& cs = as<seCoordinateSystemC>(o);
                             long k = 0;
                             if (HRESULT hr = c.longArg(0, k); FAILED(hr)) return hr;
                             // Only 1, 2 or 3: 2 picks the y row.
                             if (k < 1 || k > 3) return E_INVALIDARG;
                             seEdgeS e;
                             e.kind = seEdgeS::kindE::straight;
                             e.p0 = systemOrigin(cs.system());
                             e.p1 = e.p0 + systemAxis(cs.system(), int(k - 1));
                             // Cached under the system's label and k; the label carries the
                             // system's name, so renaming the system leads to a new axis object.
                             c.returnObject(cs.doc->cached(cs.label() + L":axis" + std::to_wstring(k), [&]() -> seComPtrT<seObjectC> {
                                 return seComPtrT<seObjectC>::adopt(new seEdgeC(cs.doc, -1, e, cs.label() + L" axis" + std::to_wstring(k)));
                             }));
                             return S_OK;
                         }, std::move(decl)};
    };
    static const seClassS cls{L"CoordinateSystem", GUID_NULL, {}, joinMembers({
        {L"Name", did::coordinateSystem::Name, seGetPut, [](seObjectC& o, seCallC& c) -> HRESULT {
             auto& cs = as<seCoordinateSystemC>(o);
             auto& s = cs.system();
             if (c.kind == seGet) {
                 c.returnString(s.name);
                 return S_OK;
             }
             // The old name is kept so nameCoordinateSystemVariables can follow the rename; that
             // call runs only after the new name was stored without error.
             std::wstring old = s.name;
             if (HRESULT hr = c.stringValue(s.name); FAILED(hr)) return hr;
             nameCoordinateSystemVariables(cs.doc, old, s.name, s.m);
             return S_OK;
         }, declare(L"unconfirmed: = bstr")},
        {L"Visible", did::coordinateSystem::Visible, seGetPut, [](seObjectC& o, seCallC& c) -> HRESULT {
             auto& s = as<seCoordinateSystemC>(o).system();
             if (c.kind == seGet) {
                 c.returnBool(s.visible);
                 return S_OK;
             }
             return c.boolValue(s.visible);
         }, declare(L"unconfirmed: = bool")},
        axisMember(L"Axis", did::coordinateSystem::Axis, declare(L"unconfirmed: i4")),
        {L"Plane", did::coordinateSystem::Plane, seGet, [](seObjectC& o, seCallC& c) -> HRESULT {
             auto& cs = as<seCoordinateSystemC>(o);
             long k = 0;
             if (HRESULT hr = c.longArg(0, k); FAILED(hr)) return hr;
             if (k < 4 || k > 6) return E_INVALIDARG;
             // 4: normal to z, 5: to x, 6: to y.
             int normalRow = k == 4 ? 2 : k == 5 ? 0 : 1;
             const seCoordinateSystemS& s = cs.system();
             seFaceS f;
             f.surface = seFaceS::surfaceE::plane;
             // The plane's U is the next axis after the normal, cyclically: Plane(4) has normal z
             // and U x, Plane(5) normal x and U y, Plane(6) normal y and U z.
             f.frame = seFrameS::of(systemOrigin(s), systemAxis(s, normalRow), systemAxis(s, (normalRow + 1) % 3));
             // Id 0 and index -1 make a face outside the body: its ID answers 0 and its Parent
             // Nothing.
             f.id = 0;
             c.returnObject(cs.doc->cached(cs.label() + L":plane" + std::to_wstring(k), [&]() -> seComPtrT<seObjectC> {
                 return seComPtrT<seObjectC>::adopt(new seFaceC(cs.doc, -1, f, cs.label() + L" plane" + std::to_wstring(k)));
             }));
             return S_OK;
         }, declare(L"unconfirmed: i4")},
    }, coordinateSystemTieMembers())};
    return cls;
}

IDispatch* coordinateSystemObject(seDocumentC* d, size_t index) {
    return d->cached(L"cs:" + std::to_wstring(index), [&]() -> seComPtrT<seObjectC> {
        return seComPtrT<seObjectC>::adopt(new seCoordinateSystemC(d, index));
    });
}

// A new coordinate system of the matrix, when the kernel holds it: its
// numbers finite (the lengths of its axes too) and, in a part, its origin
// inside the size box.
HRESULT addCoordinateSystem(seCallC& c, seDocumentC* d, const double m[16]) {
    // All sixteen numbers, each axis length and the origin go into the extent, so an axis length
    // is checked before normalising drops it.
    auto& list = d->state().model.coordinateSystems;
    seCoordinateSystemS cs;
    std::copy(m, m + 16, cs.m);
    seExtentC extent;
    for (double v : cs.m) extent.number(v);
    // The axes are the rows 0 to 2, normalised.
    for (int r = 0; r < 3; ++r) {
        extent.number(length({cs.m[r * 4], cs.m[r * 4 + 1], cs.m[r * 4 + 2]}));
        // The stored rows become unit vectors: a row (2, 0, 0) is kept as (1, 0, 0).
        seVec3 a = systemAxis(cs, r);
        cs.m[r * 4] = a.x, cs.m[r * 4 + 1] = a.y, cs.m[r * 4 + 2] = a.z;
    }
    extent.point(systemOrigin(cs));
    if (HRESULT hr = checkGeometry(c, extent, isPart(*d)); FAILED(hr)) return hr;
    // Named from the list size, the first being CoordinateSystem_1; the object is later found by
    // its index.
    cs.name = L"CoordinateSystem_" + std::to_wstring(list.size() + 1);
    list.push_back(cs);
    c.returnObject(coordinateSystemObject(d, list.size() - 1));
    return S_OK;
}

seVec3 turned(seVec3 v, int axis, double angle) {
    // Right-handed rotation about world axis 0, 1 or 2 (x, y, z); any other number turns about z.
    // (1,0,0) turned π/2 about z gives (0,1,0).
    double c = std::cos(angle), s = std::sin(angle);
    if (axis == 0) return {v.x, c * v.y - s * v.z, s * v.y + c * v.z};
    if (axis == 1) return {c * v.x + s * v.z, v.y, -s * v.x + c * v.z};
    return {c * v.x - s * v.y, s * v.x + c * v.y, v.z};
}

const seClassS& coordinateSystemsClass() {
    static const seClassS cls{L"CoordinateSystems", GUID_NULL, {}, {
        seListC::countMember(did::coordinateSystems::Count), seListC::itemMember(did::coordinateSystems::Item),
        {L"Application", did::coordinateSystems::Application, seGet, [](seObjectC& o, seCallC& c) -> HRESULT {
             // The application object of the list's document.
             c.returnObject(as<seListC>(o).doc->application());
             return S_OK;
         }, declare(L"unconfirmed:")},
        {L"AddByMatrix", did::coordinateSystems::AddByMatrix, seMethod, [](seObjectC& o, seCallC& c) -> HRESULT {
             std::vector<double> m;
             // geometryArray reads the array with E_INVALIDARG as its failure; at least 16 numbers
             // are needed, and only the first 16 are used, row by row.
             if (HRESULT hr = geometryArray(c, 0, m, E_INVALIDARG); FAILED(hr)) return hr;
             if (m.size() < 16) return E_INVALIDARG;
             return addCoordinateSystem(c, as<seListC>(o).doc, m.data());
         }, declare(L"&r8[]")},
        // A coordinate system relative to a base one: the base, an object,
        // a key point (a Long), the offsets x, y, z and three turns, each a
        // VARIANT; only the base is required.
        {L"Add", did::coordinateSystems::Add, seMethod, [](seObjectC& o, seCallC& c) -> HRESULT {
             seDocumentC* d = as<seListC>(o).doc;
             // Six to nine arguments: base, object, key point, three offsets and up to three
             // turns.
             if (HRESULT hr = c.needArgs(6, 9); FAILED(hr)) return hr;
             seCoordinateSystemS base;  // the world's frame without a base
             // A base that is not a coordinate system, or none, leaves the world frame; arguments
             // 1 and 2 are not read.
             if (auto* b = dynamic_cast<seCoordinateSystemC*>(objectArg(c, 0))) base = b->system();
             double x = 0, y = 0, z = 0, turns[3] = {0, 0, 0};
             if (HRESULT hr = geometryArgs(c, {{3, &x}, {4, &y}, {5, &z}}); FAILED(hr)) return hr;
             // Turns left out (or not given) are 0.
             for (size_t k = 0; k < 3; ++k)
                 if (c.has(6 + k))
                     if (HRESULT hr = geometryArgs(c, {{6 + k, &turns[k]}}); FAILED(hr)) return hr;
             // Offsets run along the base's axes: base origin (1,0,0) with axes x, y, z and x = 5
             // gives origin (6,0,0).
             seVec3 axes[3] = {systemAxis(base, 0), systemAxis(base, 1), systemAxis(base, 2)};
             seVec3 origin = systemOrigin(base) + x * axes[0] + y * axes[1] + z * axes[2];
             double m[16] = {0};
             for (int r = 0; r < 3; ++r) {
                 seVec3 a = axes[r];
                 // Each base axis is turned about world x, then y, then z, in that order; the
                 // turns do not follow the base's own axes.
                 for (int k = 0; k < 3; ++k) a = turned(a, k, turns[k]);
                 m[r * 4] = a.x, m[r * 4 + 1] = a.y, m[r * 4 + 2] = a.z;
             }
             // m[15] is 1 and the rest of the fourth column stays 0, the layout AddByMatrix takes
             // as well.
             m[12] = origin.x, m[13] = origin.y, m[14] = origin.z, m[15] = 1;
             return addCoordinateSystem(c, d, m);
         }, declare(L"disp, disp?, i4?, var?, var?, var?, var?, var?, var?")},
    }};
    return cls;
}

const seClassS& refPlanesClass() {
    static const seClassS cls{L"RefPlanes", SolidEdgePart::IID_RefPlanes, {}, {
        seListC::countMember(did::refPlanes::Count), seListC::itemMember(did::refPlanes::Item),
        {L"AddParallelByDistance", did::refPlanes::AddParallelByDistance, seMethod, [](seObjectC& o, seCallC& c) -> HRESULT {
             seDocumentC* d = as<seListC>(o).doc;
             seFrameS parent;
             // The parent is a reference plane or a planar face; anything else is E_INVALIDARG.
             if (!planeFrameArg(c, 0, parent)) return E_INVALIDARG;
             double distance = 0;
             long side = 2;
             if (HRESULT hr = geometryArgs(c, {{1, &distance}}); FAILED(hr)) return hr;
             // Side 1 puts the plane against the parent's normal, any other number along it:
             // normal (0,0,1), distance 10 and side 1 move the origin to (0,0,-10). The side
             // argument is required, since a failed conversion fails the call.
             if (FAILED(c.longArg(2, side))) return DISP_E_TYPEMISMATCH;
             seFrameS f = parent;
             f.o = parent.o + ((side == 1 ? -1.0 : 1.0) * distance) * parent.n;
             return addRefPlane(c, d, f);
         }, declare(L"unconfirmed: disp, r8, i4, var?, var?, i4, var?")},
        {L"AddNormalToCurve", did::refPlanes::AddNormalToCurve, seMethod, [](seObjectC& o, seCallC& c) -> HRESULT {
             seDocumentC* d = as<seListC>(o).doc;
             // The edge is argument 0, the coordinate system argument 2 and the axis kind argument
             // 3; argument 1 is not read.
             auto* edge = dynamic_cast<seEdgeC*>(objectArg(c, 0));
             auto* system = dynamic_cast<seCoordinateSystemC*>(objectArg(c, 2));
             long kind = 14;
             if (!edge || !system || FAILED(c.longArg(3, kind))) return E_INVALIDARG;
             seEdgeS e = edge->data;
             seVec3 start = e.startPoint();
             // The plane's normal is the edge's direction at its start: p0 to p1 for a straight
             // edge, the tangent cross(axis, start − centre) for a circular one.
             seVec3 n = e.kind == seEdgeS::kindE::straight ? unit(e.p1 - e.p0)
                                                          : unit(cross(e.frame.n, e.startPoint() - e.frame.o));
             // 9 picks the system's x axis, 10 its y, any other number its z.
             int row = kind == 9 ? 0 : kind == 10 ? 1 : 2;
             seVec3 u = systemAxis(system->system(), row);
             // The chosen axis with its part along n removed becomes the plane's U.
             seVec3 perpendicular = u - dot(u, n) * n;
             // When that axis runs along the normal, the next row is tried: z goes to x, x to y, y
             // to z.
             if (length(perpendicular) < seCoincidence) {
                 u = systemAxis(system->system(), (row + 1) % 3);  // x after z
                 perpendicular = u - dot(u, n) * n;
             }
             return addRefPlane(c, d, seFrameS::of(start, n, perpendicular));
         }, declare(L"unconfirmed: disp, i4, disp, i4, i4, var?")},
    }};
    return cls;
}

// --- profiles ------------------------------------------------------------------------

class seProfileC final : public seObjectC {
public:
    seProfileC(seDocumentC* doc, size_t index) : seObjectC(classInfoOf()), doc(doc), index(index) {}
    static const seClassS& classInfoOf();
    // Numbered by index from 1; the label does not depend on the profile's contents.
    std::wstring label() const override { return L"Profile " + std::to_wstring(index + 1); }
    seProfileS& profile() const { return doc->state().model.profiles[index]; }
    seDocumentC* doc;
    size_t index;
};

// One object per profile index, keyed "profile:" and the index.
IDispatch* profileObject(seDocumentC* d, size_t index) {
    return d->cached(L"profile:" + std::to_wstring(index), [&]() -> seComPtrT<seObjectC> {
        return seComPtrT<seObjectC>::adopt(new seProfileC(d, index));
    });
}

// A profile's 2D element object (what 103 and the collections hand out).
class seElement2dC final : public seObjectC {
public:
    // kind 0 is a line, 1 an arc, 2 a circle; the object uses it only for its label.
    seElement2dC(size_t profile, size_t element, int kind = 0)
        : seObjectC(classInfoOf()), profile(profile), element(element), kind(kind) {}
    static const seClassS& classInfoOf() {
        // The class lists the reference-axis interface id among the ids it answers and has no
        // members of its own.
        static const seClassS cls{L"Element2d", GUID_NULL, {SolidEdgePart::IID_RefAxis}, {}};
        return cls;
    }
    // "Line2d 2" (the profile's second element) and so on.
    std::wstring label() const override {
        return std::wstring(kind == 0 ? L"Line2d " : kind == 1 ? L"Arc2d " : L"Circle2d ") + std::to_wstring(element + 1);
    }
    size_t profile, element;
    int kind;
};

// A key point of an element: line 0 start, 1 end; arc 1 start, 2 end.
bool keyPoint(const seElement2dS& e, long point, double& x, double& y) {
    // Circles have no key points here, so a relation naming one fails.
    bool line = e.kind == seElement2dS::kindE::line, arc = e.kind == seElement2dS::kindE::arc;
    if ((line && point == 0) || (arc && point == 1)) {
        x = e.x1, y = e.y1;
        return true;
    }
    if ((line && point == 1) || (arc && point == 2)) {
        x = e.x2, y = e.y2;
        return true;
    }
    return false;
}

// The profile's status: 0 when its loops close, every relation joins
// coincident key points and (for a profile of hole points) it has a point.
long profileStatus(const seProfileS& p) {
    for (const seRelation2dS& r : p.relations) {
        double x1 = 0, y1 = 0, x2 = 0, y2 = 0;
        // A relation fails the profile when an element index is out of range, a point number is no
        // key point of its element, or its two points lie more than seCoincidence apart: a line
        // end at (1,0) related to an arc start at (1,0.5) gives status 1.
        if (r.element1 >= p.elements.size() || r.element2 >= p.elements.size() ||
            !keyPoint(p.elements[r.element1], r.point1, x1, y1) || !keyPoint(p.elements[r.element2], r.point2, x2, y2) ||
            std::hypot(x1 - x2, y1 - y2) > seCoincidence)
            return 1;
    }
    // A profile with hole points and no elements counts as complete.
    if (p.elements.empty() && !p.holePoints.empty()) return 0;
    std::vector<std::vector<seElement2dS>> loops;
    // Otherwise the elements must chain into closed loops; the loops built are not used.
    return chainLoops(p.elements, loops) ? 0 : 1;
}

// The element lists of a profile: 100 adds a line, an arc by three points
// or a circle.
const seClassS& elementsClass(int kind) {
    // kind 0 line, 1 arc, 2 circle, the same numbering as Element2d.
    auto addMember = [](int kind, seDeclS decl = {}) {
        return seMemberS{L"Add", did::elements2d::Add, seMethod, [kind](seObjectC& o, seCallC& c) -> HRESULT {
                             auto& list = as<seListC>(o);
                             // The list's tag is the index of its profile.
                             size_t profile = size_t(list.tag);
                             double a[6] = {0, 0, 0, 0, 0, 0};
                             // Lines take x1, y1, x2, y2; arcs three points as six numbers;
                             // circles centre x, y and radius.
                             size_t need = kind == 0 ? 4 : kind == 1 ? 6 : 3;
                             for (size_t i = 0; i < need; ++i)
                                 if (HRESULT hr = geometryArgs(c, {{i, &a[i]}}); FAILED(hr)) return hr;
                             seElement2dS e;
                             if (kind == 0) {
                                 e.kind = seElement2dS::kindE::line;
                                 e.x1 = a[0], e.y1 = a[1], e.x2 = a[2], e.y2 = a[3];
                             } else if (kind == 1) {
                                 // The arc passes through its three points.
                                 const seFrameS& frame = list.doc->state().model.profiles[profile].frame;
                                 seExtentC given;
                                 // The three points are checked in 3D through the profile frame
                                 // before the arc is made, so a point outside the size box fails
                                 // the call even when the arc itself could be made.
                                 for (size_t i = 0; i < 6; i += 2) given.point(frame.at(a[i], a[i + 1]));
                                 if (HRESULT hr = checkGeometry(c, given); FAILED(hr)) return hr;
                                 // When makeArc3 cannot make an arc from the points, the call
                                 // answers E_INVALIDARG.
                                 if (!makeArc3(a[0], a[1], a[2], a[3], a[4], a[5], e)) return E_INVALIDARG;
                             } else {
                                 e.kind = seElement2dS::kindE::circle;
                                 // A full circle: start angle 0, sweep 2π, start and end both at
                                 // (cx + r, cy); centre (0,0) and radius 2 put them at (2,0).
                                 e.cx = a[0], e.cy = a[1], e.r = a[2], e.a0 = 0, e.sweep = 2 * std::numbers::pi;
                                 e.x1 = e.x2 = a[0] + a[2], e.y1 = e.y2 = a[1];
                             }
                             // addProfileElement checks the finished element, stores it and
                             // answers its object.
                             return addProfileElement(c, list.doc, profile, e);
                         }, std::move(decl)};
    };
    // Each element-list class answers only Add; the lists themselves have no items.
    static const seClassS lines{L"Lines2d", GUID_NULL, {}, {addMember(0, declare(L"unconfirmed: r8, r8, r8, r8"))}};
    static const seClassS arcs{L"Arcs2d", GUID_NULL, {}, joinMembers({addMember(1,
        declare(L"unconfirmed: r8, r8, r8, r8, r8, r8"))}, arcFamilyMembers())};
    static const seClassS circles{L"Circles2d", GUID_NULL, {}, {addMember(2, declare(L"unconfirmed: r8, r8, r8"))}};
    return kind == 0 ? lines : kind == 1 ? arcs : circles;
}

// A profile's hole points: 100 (x, y) adds one.
const seClassS& holePointsClass() {
    static const seClassS cls{L"HolePoints", GUID_NULL, {}, {
        {L"Add", did::elements2d::Add, seMethod, [](seObjectC& o, seCallC& c) -> HRESULT {
             auto& list = as<seListC>(o);
             double x = 0, y = 0;
             if (HRESULT hr = geometryArgs(c, {{0, &x}, {1, &y}}); FAILED(hr)) return hr;
             // The tag picks the profile; the point is checked against the size box through its
             // frame, and on success the model is marked changed and Add answers Nothing.
             seProfileS& p = list.doc->state().model.profiles[size_t(list.tag)];
             if (HRESULT hr = checkProfilePoint(c, p, x, y); FAILED(hr)) return hr;
             p.holePoints.push_back({x, y});
             list.doc->modelChanged();
             c.returnObject(nullptr);
             return S_OK;
         }, declare(L"unconfirmed: r8, r8")},
    }};
    return cls;
}

// The 2D relations of a profile: 711 fixes an element, 719 relates two key
// points; both are kept.
class seRelations2dC final : public seObjectC {
public:
    seRelations2dC(seDocumentC* doc, size_t profile) : seObjectC(classInfoOf()), doc(doc), profile(profile) {}
    static const seClassS& classInfoOf() {
        static const seClassS cls{L"Relations2d", SolidEdgePart::IID_Relations2d, {}, joinMembers({
            {L"AddGround", did::relations2d::AddGround, seMethod, [](seObjectC& o, seCallC& c) -> HRESULT {
                 auto& r = as<seRelations2dC>(o);
                 // One or two arguments; the second is not read.
                 if (HRESULT hr = c.needArgs(1, 2); FAILED(hr)) return hr;
                 auto* e = dynamic_cast<seElement2dC*>(objectArg(c, 0));
                 size_t point = 0;
                 // Not an element: a dispatch that profilePointOf resolves to a point of this
                 // profile is recorded in moreRelations as a ground named "Point2d" and its
                 // 1-based number, so point 0 gives "Point2d 1".
                 if (!e && c.has(0) && V_VT(&c.arg(0)) == VT_DISPATCH &&
                     profilePointOf(V_DISPATCH(&c.arg(0)), r.doc, r.profile, point)) {
                     r.doc->state().model.profiles[r.profile].moreRelations.push_back(
                         {long(did::relations2d::AddGround), L"Point2d " + std::to_wstring(point + 1)});
                     return S_OK;
                 }
                 // An element must belong to this relations object's profile; its index goes into
                 // the fixed list, repeats included.
                 if (!e || e->profile != r.profile) return E_INVALIDARG;
                 r.doc->state().model.profiles[r.profile].fixed.push_back(e->element);
                 return S_OK;
             }, declare(L"unconfirmed: disp, i2?")},
            {L"AddKeypoint", did::relations2d::AddKeypoint, seMethod, [](seObjectC& o, seCallC& c) -> HRESULT {
                 auto& r = as<seRelations2dC>(o);
                 auto* a = dynamic_cast<seElement2dC*>(objectArg(c, 0));
                 auto* b = dynamic_cast<seElement2dC*>(objectArg(c, 2));
                 seRelation2dS relation;
                 // Elements at arguments 0 and 2, their key point numbers at 1 and 3, both
                 // elements of this profile. The point numbers are only checked later, by
                 // profileStatus.
                 if (!a || !b || a->profile != r.profile || b->profile != r.profile || FAILED(c.longArg(1, relation.point1)) ||
                     FAILED(c.longArg(3, relation.point2)))
                     return E_INVALIDARG;
                 relation.element1 = a->element;
                 relation.element2 = b->element;
                 r.doc->state().model.profiles[r.profile].relations.push_back(relation);
                 return S_OK;
             }, declare(L"unconfirmed: disp, i4, disp, i4, i2")},
        }, relationFamilyMembers())};
        return cls;
    }
    seDocumentC* doc;
    size_t profile;
};

const seClassS& seProfileC::classInfoOf() {
    auto listMember = [](const wchar_t* name, DISPID id, int kind, seDeclS decl = {}) {
        return seMemberS{name, id, seGet, [kind](seObjectC& o, seCallC& c) -> HRESULT {
                             auto& p = as<seProfileC>(o);
                             // The list for kind k is keyed by the profile label and k and tagged
                             // with the profile index so Add finds its profile; it counts 0 and
                             // answers no items.
                             c.returnObject(cachedList(p.doc, p.label() + L":elements" + std::to_wstring(kind), elementsClass(kind),
                                                       []() { return 0L; }, [](long) -> IDispatch* { return nullptr; }, 0,
                                                       nullptr, long(p.index)));
                             return S_OK;
                         }, std::move(decl)};
    };
    static const seClassS cls{L"Profile", SolidEdgePart::IID_Profile, {}, joinMembers({
        {L"Visible", did::profile::Visible, seGetPut, [](seObjectC& o, seCallC& c) -> HRESULT {
             seProfileS& p = as<seProfileC>(o).profile();
             if (c.kind == seGet) {
                 c.returnBool(p.visible);
                 return S_OK;
             }
             return c.boolValue(p.visible);
         }, declare(L"unconfirmed: = bool")},
        listMember(L"Lines2d", did::profile::Lines2d, 0, declare(L"unconfirmed:")),
        listMember(L"Arcs2d", did::profile::Arcs2d, 1, declare(L"unconfirmed:")),
        listMember(L"Circles2d", did::profile::Circles2d, 2, declare(L"unconfirmed:")),
        {L"Convert3DCoordinate", did::profile::Convert3DCoordinate, seMethod, [](seObjectC& o, seCallC& c) -> HRESULT {
             seProfileS& p = as<seProfileC>(o).profile();
             double x = 0, y = 0, z = 0;
             // Arguments 3 and 4 must be Doubles by reference; coordinates writes the point's 2D
             // coordinates in the profile frame straight into them.
             if (FAILED(c.doubleArg(0, x)) || FAILED(c.doubleArg(1, y)) || FAILED(c.doubleArg(2, z))) return DISP_E_TYPEMISMATCH;
             if (c.count() < 5 || V_VT(c.args[3]) != (VT_R8 | VT_BYREF) || V_VT(c.args[4]) != (VT_R8 | VT_BYREF))
                 return DISP_E_TYPEMISMATCH;
             p.frame.coordinates({x, y, z}, *V_R8REF(c.args[3]), *V_R8REF(c.args[4]));
             return S_OK;
         }, declare(L"r8, r8, r8, &r8, &r8")},
        {L"SetAxisOfRevolution", did::profile::SetAxisOfRevolution, seMethod, [](seObjectC& o, seCallC& c) -> HRESULT {
             auto& po = as<seProfileC>(o);
             auto* line = dynamic_cast<seElement2dC*>(objectArg(c, 0));
             seProfileS& p = po.profile();
             // Argument 0 must be a line element of this very profile.
             if (!line || line->profile != po.index || line->element >= p.elements.size() ||
                 p.elements[line->element].kind != seElement2dS::kindE::line)
                 return E_INVALIDARG;
             p.hasAxis = true;
             // The axis is a copy of the line; when it is taken out below, the elements after it
             // move down one place.
             p.axis = p.elements[line->element];
             // The axis stays out of the loops unless it closes a loop that
             // is open without it.
             std::vector<seElement2dS> without = p.elements;
             without.erase(without.begin() + long(line->element));
             std::vector<std::vector<seElement2dS>> loops;
             // Four lines closing a square plus a separate fifth line: without the fifth the
             // square still closes, so it leaves the elements. If the line is a side of the
             // square, taking it out opens the loop and it stays.
             if (chainLoops(without, loops)) p.elements = without;
             po.doc->modelChanged();
             // Answers the line object that was passed in.
             c.returnObject(line);
             return S_OK;
         }, declare(L"unconfirmed: disp")},
        {L"End", did::profile::End, seMethod, [](seObjectC& o, seCallC& c) -> HRESULT {
             c.returnLong(profileStatus(as<seProfileC>(o).profile()));
             return S_OK;
         }, declare(L"unconfirmed: i4")},
        {L"HolePoints", did::profile::HolePoints, seGet, [](seObjectC& o, seCallC& c) -> HRESULT {
             auto& p = as<seProfileC>(o);
             // Like the element lists: a count of 0, no items, and the profile index as tag for
             // Add.
             c.returnObject(cachedList(p.doc, p.label() + L":holepoints", holePointsClass(), []() { return 0L; },
                                       [](long) -> IDispatch* { return nullptr; }, 0, nullptr, long(p.index)));
             return S_OK;
         }, declare(L"unconfirmed:")},
        {L"Relations2d", did::profile::Relations2d, seGet, [](seObjectC& o, seCallC& c) -> HRESULT {
             auto& p = as<seProfileC>(o);
             // One relations object per profile label.
             c.returnObject(p.doc->cached(p.label() + L":relations", [&]() -> seComPtrT<seObjectC> {
                 return seComPtrT<seObjectC>::adopt(new seRelations2dC(p.doc, p.index));
             }));
             return S_OK;
         }, declare(L"unconfirmed:")},
    }, joinMembers(profileFamilyMembers(), profilePatternMembers()))};
    return cls;
}

// Profile sets (tag 0) and sketches (tag 1): 100 adds one.
class seProfileSetC final : public seObjectC {
public:
    // set is the number shared by profile sets and sketches; profiles carry it in their set field.
    seProfileSetC(seDocumentC* doc, int set) : seObjectC(classInfoOf()), doc(doc), set(set) {}
    static const seClassS& classInfoOf();
    seDocumentC* doc;
    int set;
};

// Indices into the document's profile list in list order, worked out on each call, so profiles
// added later show up.
std::vector<size_t> profilesOfSet(seDocumentC* d, int set) {
    std::vector<size_t> out;
    const auto& profiles = d->state().model.profiles;
    for (size_t i = 0; i < profiles.size(); ++i)
        if (profiles[i].set == set) out.push_back(i);
    return out;
}

const seClassS& profilesClass() {
    static const seClassS cls{L"Profiles", GUID_NULL, {}, {
        seListC::countMember(did::profiles::Count), seListC::itemMember(did::profiles::Item),
        {L"Add", did::profiles::Add, seMethod, [](seObjectC& o, seCallC& c) -> HRESULT {
             auto& list = as<seListC>(o);
             seFrameS frame;
             if (!planeFrameArg(c, 0, frame)) return E_INVALIDARG;
             seProfileS p;
             p.frame = frame;
             // The new profile joins the set whose number is the list's tag.
             p.set = int(list.tag);
             auto& profiles = list.doc->state().model.profiles;
             profiles.push_back(p);
             c.returnObject(profileObject(list.doc, profiles.size() - 1));
             return S_OK;
         }, declare(L"unconfirmed: disp")},
    }};
    return cls;
}

const seClassS& seProfileSetC::classInfoOf() {
    static const seClassS cls{L"ProfileSet", GUID_NULL, {}, {
        {L"Profiles", did::profileSet::Profiles, seGet, [](seObjectC& o, seCallC& c) -> HRESULT {
             auto& s = as<seProfileSetC>(o);
             seDocumentC* d = s.doc;
             int set = s.set;
             // Count and Item recompute the set's profiles each time: Item(1) is the set's first
             // profile in document order.
             c.returnObject(cachedList(
                 d, L"profiles:" + std::to_wstring(set), profilesClass(), [d, set]() { return long(profilesOfSet(d, set).size()); },
                 [d, set](long i) -> IDispatch* {
                     auto list = profilesOfSet(d, set);
                     if (i < 1 || size_t(i) > list.size()) return nullptr;
                     return profileObject(d, list[size_t(i - 1)]);
                 },
                 0, nullptr, set));
             return S_OK;
         }, declare(L"unconfirmed:")},
    }};
    return cls;
}

const seClassS& profileSetsClass(bool sketches) {
    // sketches decides which counter Add raises.
    auto addMember = [](bool sketches, seDeclS decl = {}) {
        return seMemberS{L"Add", did::profileSets::Add, seMethod, [sketches](seObjectC& o, seCallC& c) -> HRESULT {
                             seDocumentC* d = as<seListC>(o).doc;
                             // With two profile sets and one sketch so far, the next Add of either
                             // kind gets set 4 and raises its own counter; each set object is
                             // cached under its number.
                             auto& m = d->state().model;
                             // Sets and sketches share one numbering of sets.
                             int set = m.profileSets + m.sketches + 1;
                             (sketches ? m.sketches : m.profileSets)++;
                             c.returnObject(d->cached(L"set:" + std::to_wstring(set), [&]() -> seComPtrT<seObjectC> {
                                 return seComPtrT<seObjectC>::adopt(new seProfileSetC(d, set));
                             }));
                             return S_OK;
                         }, std::move(decl)};
    };
    // The ProfileSets and Sketches classes differ only in the counter their Add raises.
    static const seClassS sets{L"ProfileSets", GUID_NULL, {}, {addMember(false, declare(L"unconfirmed:"))}};
    static const seClassS sketchList{L"Sketches", GUID_NULL, {}, {addMember(true, declare(L"unconfirmed:"))}};
    return sketches ? sketchList : sets;
}

// --- models and features -------------------------------------------------------------

class seFeatureC final : public seObjectC {
public:
    seFeatureC(seDocumentC* doc, size_t index) : seObjectC(classInfoOf()), doc(doc), index(index) {}
    static const seClassS& classInfoOf();
    // Uses the feature's current name, which can repeat or be empty, hence cacheKey below.
    std::wstring label() const override { return L"Feature " + feature().name; }
    // The key of what the document keeps for this feature: by its place in
    // the model, as names repeat (features may also have none). The prefix
    // is the one a model change drops.
    std::wstring cacheKey() const { return L"Feature " + std::to_wstring(index); }
    // Reads the document's current entry at index, which has to stay in range.
    seFeatureS& feature() const { return doc->state().model.features[index]; }
    seDocumentC* doc;
    size_t index;

protected:
    // A protrusion answers the id of its kind.
    void* queryCustom(REFIID iid) override {
        // An extension of QueryInterface: the kind-specific interface id is answered only by a
        // feature of that kind, so an extruded protrusion does not answer the revolved one.
        seFeatureS::kindE k = feature().kind;
        if ((IsEqualIID(iid, SolidEdgePart::IID_RevolvedProtrusion) && k == seFeatureS::kindE::revolvedProtrusion) ||
            (IsEqualIID(iid, SolidEdgePart::IID_ExtrudedProtrusion) && k == seFeatureS::kindE::extrudedProtrusion)) {
            // The returned pointer counts as a reference, as COM asks of a successful query.
            AddRef();
            return dispatch();
        }
        return nullptr;
    }
};

IDispatch* featureObject(seDocumentC* d, size_t index) {
    // Cached under "feature:" and the index, apart from the feature's dependants, which use
    // cacheKey.
    return d->cached(L"feature:" + std::to_wstring(index), [&]() -> seComPtrT<seObjectC> {
        return seComPtrT<seObjectC>::adopt(new seFeatureC(d, index));
    });
}

// What the feature made that the body still has.
std::vector<int> featureFaces(seDocumentC* d, size_t feature) {
    // Matched by the feature index stored with each face and edge, in body order.
    std::vector<int> out;
    const seBodyS& b = d->body();
    for (size_t i = 0; i < b.faces.size(); ++i)
        if (b.faces[i].feature == int(feature)) out.push_back(int(i));
    return out;
}
std::vector<int> featureEdges(seDocumentC* d, size_t feature) {
    std::vector<int> out;
    const seBodyS& b = d->body();
    for (size_t i = 0; i < b.edges.size(); ++i)
        if (b.edges[i].feature == int(feature)) out.push_back(int(i));
    return out;
}

// A driving dimension of a feature: 3 its kind (1 an extent, 2 a draft
// angle), 17499 the variable bound to it (kept with the feature, so it
// outlives the object and goes into the file), 17501 its value as text.
class seDimensionC final : public seObjectC {
public:
    seDimensionC(seDocumentC* doc, size_t feature, size_t slot, long kind, double value, bool depth = false)
        : seObjectC(classInfoOf()), doc(doc), feature(feature), slot(slot), kind(kind), value(value), depth(depth) {}
    static const seClassS& classInfoOf() {
        static const seClassS cls{L"Dimension", SolidEdgePart::IID_Dimension, {}, {
            longField<seDimensionC>(L"DimensionType", did::dimension::Type, &seDimensionC::kind),
            {L"Name", did::dimension::Name, seGetPut, [](seObjectC& o, seCallC& c) -> HRESULT {
                 auto& d = as<seDimensionC>(o);
                 if (c.kind == seGet) {
                     // Until Name is set, a depth dimension answers a name built from its
                     // feature's current name; after that, and for other dimensions, the stored
                     // name, empty until set.
                     c.returnString(d.named || !d.depth ? d.name : featureDepthDimensionName(d.doc, d.feature));
                     return S_OK;
                 }
                 // Any put switches the getter to the stored name.
                 d.named = true;
                 return c.stringValue(d.name);
             }, declare(L"unconfirmed: = bstr")},
            boolField<seDimensionC>(L"DisplayDimension", did::dimension::Display, &seDimensionC::displayed),
            {L"Value", did::dimension::Value, seGetPut, [](seObjectC& o, seCallC& c) -> HRESULT {
                 auto& d = as<seDimensionC>(o);
                 // ofFeature is false for a dimension whose feature index is out of the current
                 // list.
                 bool ofFeature = d.depth && d.feature < d.doc->state().model.features.size();
                 if (c.kind == seGet) {
                     // The depth of an extruded feature reads the feature's current distance; a
                     // revolved feature's depth and every other dimension answer the stored value.
                     c.returnDouble(ofFeature && !d.doc->state().model.features[d.feature].revolved()
                                        ? d.doc->state().model.features[d.feature].distance
                                        : d.value);
                     return S_OK;
                 }
                 double value = 0;
                 // A put on a depth dimension of an existing feature writes the feature's distance
                 // through changePartModel, which restores the model and fails when the body
                 // leaves the bounds; the stored value changes only after that succeeds.
                 if (HRESULT hr = geometryValue(c, value); FAILED(hr)) return hr;
                 if (ofFeature) {
                     size_t feature = d.feature;
                     HRESULT hr = changePartModel(c, d.doc, [&](sePartModelS& model) { model.features[feature].distance = value; });
                     if (FAILED(hr)) return hr;
                 }
                 d.value = value;
                 return S_OK;
             }, declare(L"unconfirmed: = r8")},
            {L"Variable", did::dimension::Variable, seGetPut, [](seObjectC& o, seCallC& c) -> HRESULT {
                 auto& dim = as<seDimensionC>(o);
                 // Bound variables live with the feature, one slot per dimension.
                 std::vector<std::wstring>& bound = dim.doc->state().model.features[dim.feature].boundVariables;
                 if (c.kind == seGet) {
                     c.returnString(dim.slot < bound.size() ? bound[dim.slot] : L"");
                     return S_OK;
                 }
                 std::wstring v;
                 if (HRESULT hr = c.stringValue(v); FAILED(hr)) return hr;
                 // Setting slot 2 on an empty list grows it to three entries, the first two empty.
                 if (bound.size() <= dim.slot) bound.resize(dim.slot + 1);
                 bound[dim.slot] = v;
                 return S_OK;
             }, declare(L"unconfirmed: = bstr")},
            {L"Text", did::dimension::Text, seGet, [](seObjectC& o, seCallC& c) -> HRESULT {
                 wchar_t text[40];
                 // The stored value with up to 12 significant digits, 0.025 giving "0.025"; it is
                 // the value at creation or last put, not re-read from the feature.
                 swprintf(text, 40, L"%.12g", as<seDimensionC>(o).value);
                 c.returnString(text);
                 return S_OK;
             }, declare(L"unconfirmed:")},
        }};
        return cls;
    }
    std::wstring label() const override {
        // "Dimension " and the bound variable, or "Dimension " alone while the slot is unset.
        const auto& bound = doc->state().model.features[feature].boundVariables;
        return L"Dimension " + (slot < bound.size() ? bound[slot] : std::wstring());
    }
    seDocumentC* doc;
    size_t feature, slot;
    long kind;
    double value;
    bool depth;  // the feature's depth dimension: its value is the feature's extent
    // Set by the first put of Name; until then a depth dimension derives its name.
    bool named = false;
    std::wstring name;
    // Only stored: DisplayDimension reads and writes it.
    bool displayed = false;
};

// 0 for normal answers; 1 and 2 are test modes of GetDimensions, set through
// setFeatureDimensionsMode.
int featureDimensionsMode = 0;

const seClassS& seFeatureC::classInfoOf() {
    auto status = [](seObjectC& o, seCallC& c) -> HRESULT {
        auto& f = as<seFeatureC>(o);
        // The body is asked for first; only the call matters, its result is not used.
        f.doc->body();
        c.returnLong(f.feature().status);
        return S_OK;
    };
    static const seClassS cls{L"Feature", SolidEdgePart::IID_Feature, {}, {
        {L"Status", did::feature::Status, seGet, status, declare(L"unconfirmed: var?")},
        {L"Faces", 1040, seGet, [](seObjectC& o, seCallC& c) -> HRESULT {
             auto& f = as<seFeatureC>(o);
             c.returnObject(topologyList(f.doc, f.cacheKey() + L":faces", true, featureFaces(f.doc, f.index)));
             return S_OK;
         }, declare(L"unconfirmed: i4")},
        {L"Edges", 1041, seGet, [](seObjectC& o, seCallC& c) -> HRESULT {
             auto& f = as<seFeatureC>(o);
             // Keyed by cacheKey; the edges' indices are taken when the list is first made.
             c.returnObject(topologyList(f.doc, f.cacheKey() + L":edges", false, featureEdges(f.doc, f.index)));
             return S_OK;
         }, declare(L"unconfirmed: i4")},
        {L"GetDimensions", did::feature::Dimensions, seMethod, [](seObjectC& o, seCallC& c) -> HRESULT {
             auto& fo = as<seFeatureC>(o);
             const seFeatureS& f = fo.feature();
             // One per finite extent, then the draft angle.
             std::vector<std::pair<long, double>> kinds;
             // Extent type 13 marks a finite extent. An extrusion with extent 13, second extent 13
             // and draft 3 gives (1, distance), (1, distance2), (2, 3).
             if (f.extent == 13) kinds.push_back({1, f.revolved() ? f.angle : f.distance});
             if (f.extent2 == 13) kinds.push_back({1, f.distance2});
             if (f.draft != 0) kinds.push_back({2, f.draft});
             // Argument 0 is the count by reference and argument 1 the array by reference; the old
             // array is released and the slot emptied before anything else.
             SAFEARRAY** target = V_ARRAYREF(c.args[1]);
             if (*target) SafeArrayDestroy(*target);
             *target = nullptr;
             *V_I4REF(c.args[0]) = long(kinds.size());
             // Mode 1 returns with the count set and no array; mode 2 empties the list, and the
             // count written again at the end then reports 0 with an empty array.
             if (featureDimensionsMode == 1) return S_OK;  // a test's control: no array
             if (featureDimensionsMode == 2) kinds.clear();  // and an empty one
             // The array starts at 1, as the CAD system's arrays may.
             const long lower = 1;
             // Bounds run from 1 to the count: three dimensions sit at 1, 2 and 3.
             SAFEARRAYBOUND bound{ULONG(kinds.size()), lower};
             SAFEARRAY* a = SafeArrayCreate(VT_DISPATCH, 1, &bound);
             // Position 0 is the feature's shared depth dimension when the first extent is finite;
             // otherwise each position has its own cached dimension, with k as its slot.
             for (long k = 0; k < long(kinds.size()); ++k) {
                 // The first finite extent is the feature's depth dimension.
                 IDispatch* dim = k == 0 && f.extent == 13 ? featureDepthDimensionOf(fo.doc, fo.index)
                                         : fo.doc->cached(fo.cacheKey() + L":dimension" + std::to_wstring(k), [&]() -> seComPtrT<seObjectC> {
                                               return seComPtrT<seObjectC>::adopt(new seDimensionC(fo.doc, fo.index, size_t(k), kinds[size_t(k)].first, kinds[size_t(k)].second));
                                           });
                 long at = k + lower;
                 SafeArrayPutElement(a, &at, dim);
             }
             *target = a;
             *V_I4REF(c.args[0]) = long(kinds.size());
             return S_OK;
         }, declare(L"&i4, &disp[]")},
        {L"Undo", did::feature::Undo, seMethod, [](seObjectC&, seCallC&) -> HRESULT { return S_OK; }, declare(L"unconfirmed:")},
        {L"FeatureName", did::feature::Name, sePut, [](seObjectC& o, seCallC& c) -> HRESULT {
             // A put-only alias that writes the same name that Name reads.
             return c.stringValue(as<seFeatureC>(o).feature().name);
         }, declare(L"unconfirmed: = bstr")},
        {L"Name", 1042, seGetPut, [](seObjectC& o, seCallC& c) -> HRESULT {
             seFeatureS& f = as<seFeatureC>(o).feature();
             if (c.kind == seGet) {
                 c.returnString(f.name);
                 return S_OK;
             }
             return c.stringValue(f.name);
         }, declare(L"unconfirmed:")},
    }};
    return cls;
}

// The profiles of a feature's arguments 1 and 2 (a count and an array of
// profile objects by reference).
HRESULT profilesArg(seCallC& c, seDocumentC* d, std::vector<int>& out) {
    long n = 0;
    // Argument 0 is the number of profiles and argument 1 the array; out is appended to, not
    // cleared.
    if (FAILED(c.longArg(0, n)) || c.count() < 2) return E_INVALIDARG;
    const VARIANT& v = c.arg(1);
    SAFEARRAY* a = nullptr;
    if ((V_VT(&v) & VT_ARRAY) && (V_VT(&v) & VT_BYREF)) a = V_ARRAYREF(&v) ? *V_ARRAYREF(&v) : nullptr;
    else if (V_VT(&v) & VT_ARRAY) a = V_ARRAY(&v);
    if (!a) return E_INVALIDARG;
    long lo = 0;
    SafeArrayGetLBound(a, 1, &lo);
    VARTYPE vt = VT_EMPTY;
    SafeArrayGetVartype(a, &vt);
    // n elements are read from the array's lower bound; an array shorter than n leaves unknown
    // null and fails the call, and n of 0 gives no profiles and success.
    for (long k = 0; k < n; ++k) {
        long index = lo + k;
        IUnknown* unknown = nullptr;
        if (vt == VT_DISPATCH || vt == VT_UNKNOWN) {
            SafeArrayGetElement(a, &index, &unknown);
        } else if (vt == VT_VARIANT) {
            VARIANT e;
            VariantInit(&e);
            SafeArrayGetElement(a, &index, &e);
            // A Variant element must hold a non-null dispatch; it is asked for IUnknown so the
            // same release below covers both paths.
            if (V_VT(&e) == VT_DISPATCH && V_DISPATCH(&e)) V_DISPATCH(&e)->QueryInterface(IID_IUnknown, reinterpret_cast<void**>(&unknown));
            VariantClear(&e);
        }
        auto* p = dynamic_cast<seProfileC*>(seObjectC::fromUnknown(unknown));
        // Both paths give an owned reference, released once the lookup is done.
        if (unknown) unknown->Release();
        // Each profile must belong to this document.
        if (!p || p->doc != d) return E_INVALIDARG;
        out.push_back(int(p->index));
    }
    return S_OK;
}

// The 35 arguments of an extrusion: the number of profiles, the profiles
// (an array of objects by reference), the profile side, the extent, side
// and distance; an object, a Long by reference, an object, the draft
// settings; the second extent, side and distance with the same objects,
// reference and settings again. Every one is required: an object the
// feature does without is passed as a null object, not left out.
const wchar_t* const extrusionDecl =
    L"i4, &disp[], i4, i4, i4, r8, disp, &i4, disp, i4, r8, i4, i4, r8, i4, i4, i4, r8, r8, "
    L"i4, i4, r8, disp, &i4, disp, i4, r8, i4, i4, r8, i4, i4, i4, r8, r8";
// The 14 arguments of a revolution, all required: the number of profiles,
// the profiles, the axis, the profile side, the extent, side and angle, an
// object and a Long by reference, the second extent, side and angle, an
// object and the same reference.
const wchar_t* const revolutionDecl = L"i4, &disp[], disp, i4, i4, i4, r8, disp, &i4, i4, i4, r8, disp, &i4";

// Arguments of the 35-argument extrusion: 4-6 extent, side, distance; 14
// draft angle; 20-22 the second extent, side and distance.
HRESULT extrusionArgs(seCallC& c, seDocumentC* d, seFeatureS& f) {
    // Exactly 35 arguments. Positions are zero-based: extent 3, side 4, distance 5, draft 13,
    // second extent 19, second side 20, second distance 21; the rest are not read.
    if (HRESULT hr = c.needArgs(35, 35); FAILED(hr)) return hr;
    if (HRESULT hr = profilesArg(c, d, f.profiles); FAILED(hr)) return hr;
    if (FAILED(c.longArg(3, f.extent)) || FAILED(c.longArg(4, f.side)) || FAILED(c.longArg(19, f.extent2)) ||
        FAILED(c.longArg(20, f.side2)))
        return DISP_E_TYPEMISMATCH;
    return geometryArgs(c, {{5, &f.distance}, {13, &f.draft}, {21, &f.distance2}});
}

// Arguments of the 14-argument revolution: 5-7 extent, side, angle; 10-12
// the second extent, side and angle.
HRESULT revolutionArgs(seCallC& c, seDocumentC* d, seFeatureS& f) {
    // Exactly 14. Zero-based: extent 4, side 5, angle 6, second extent 9, second side 10, second
    // angle 11, kept in distance2; the axis at 2 is not read.
    if (HRESULT hr = c.needArgs(14, 14); FAILED(hr)) return hr;
    if (HRESULT hr = profilesArg(c, d, f.profiles); FAILED(hr)) return hr;
    if (FAILED(c.longArg(4, f.extent)) || FAILED(c.longArg(5, f.side)) || FAILED(c.longArg(9, f.extent2)) ||
        FAILED(c.longArg(10, f.side2)))
        return DISP_E_TYPEMISMATCH;
    return geometryArgs(c, {{6, &f.angle}, {11, &f.distance2}});
}

// Kinds not listed, that is revolved cutouts, are named RevolvedCutout.
const wchar_t* featureBaseName(seFeatureS::kindE k) {
    switch (k) {
        case seFeatureS::kindE::extrudedProtrusion: return L"ExtrudedProtrusion";
        case seFeatureS::kindE::revolvedProtrusion: return L"RevolvedProtrusion";
        case seFeatureS::kindE::extrudedCutout: return L"ExtrudedCutout";
        case seFeatureS::kindE::hole: return L"Hole";
        case seFeatureS::kindE::sweptProtrusion: return L"SweptProtrusion";
        case seFeatureS::kindE::sweptCutout: return L"SweptCutout";
        case seFeatureS::kindE::pattern: return L"Pattern";
        default: return L"RevolvedCutout";
    }
}

HRESULT addFeature(seCallC& c, seDocumentC* d, seFeatureS f, size_t& index) {
    // Numbered by how many features of the kind exist: with two extruded protrusions present, the
    // next is ExtrudedProtrusion3.
    long same = 0;
    for (const auto& g : d->state().model.features)
        if (g.kind == f.kind) ++same;
    f.name = featureBaseName(f.kind) + std::to_wstring(same + 1);
    // The feature goes in through changePartModel, so a body that leaves the bounds takes it out
    // again and the error is returned.
    HRESULT hr = changePartModel(c, d, [&](sePartModelS& model) {
        model.features.push_back(f);
        model.hasModel = true;
    });
    if (FAILED(hr)) return hr;
    // The new feature is the last of the list.
    index = d->state().model.features.size() - 1;
    return S_OK;
}

std::vector<size_t> featuresOfKind(seDocumentC* d, seFeatureS::kindE kind) {
    std::vector<size_t> out;
    const auto& features = d->state().model.features;
    for (size_t i = 0; i < features.size(); ++i)
        if (features[i].kind == kind) out.push_back(i);
    return out;
}

const seClassS& featureListClass(seFeatureS::kindE kind) {
    // Revolved kinds take the 14-argument form and the AddRevolved id, the others the 35-argument
    // form.
    auto addMember = [](seFeatureS::kindE kind) {
        bool revolved = kind == seFeatureS::kindE::revolvedProtrusion || kind == seFeatureS::kindE::revolvedCutout;
        return seMemberS{revolved ? L"AddRevolved" : L"AddExtruded", revolved ? did::features::AddRevolved : did::features::AddExtruded,
                         seMethod, [kind, revolved](seObjectC& o, seCallC& c) -> HRESULT {
                             seDocumentC* d = as<seListC>(o).doc;
                             seFeatureS f;
                             f.kind = kind;
                             if (HRESULT hr = revolved ? revolutionArgs(c, d, f) : extrusionArgs(c, d, f); FAILED(hr)) return hr;
                             size_t index = 0;
                             if (HRESULT hr = addFeature(c, d, f, index); FAILED(hr)) return hr;
                             c.returnObject(featureObject(d, index));
                             return S_OK;
                         }, declare(revolved ? revolutionDecl : extrusionDecl)};
    };
    static const seClassS lists[4] = {
        {L"ExtrudedProtrusions", GUID_NULL, {}, {seListC::countMember(did::features::Count), seListC::itemMember(did::features::Item), addMember(seFeatureS::kindE::extrudedProtrusion)}},
        {L"RevolvedProtrusions", GUID_NULL, {}, {seListC::countMember(did::features::Count), seListC::itemMember(did::features::Item), addMember(seFeatureS::kindE::revolvedProtrusion)}},
        {L"ExtrudedCutouts", GUID_NULL, {}, {seListC::countMember(did::features::Count), seListC::itemMember(did::features::Item), addMember(seFeatureS::kindE::extrudedCutout)}},
        {L"RevolvedCutouts", GUID_NULL, {}, {seListC::countMember(did::features::Count), seListC::itemMember(did::features::Item), addMember(seFeatureS::kindE::revolvedCutout)}},
    };
    // Picked by the kind's numeric value, so this table's order has to match the enum's order of
    // these four kinds, and no other kind may be passed.
    return lists[int(kind)];
}

// A thread on a face: 16411 its status, 16404 removes it, 16412 its info
// (39 the text).
class seThreadC final : public seObjectC {
public:
    seThreadC(seDocumentC* doc, size_t index) : seObjectC(classInfoOf()), doc(doc), index(index) {}
    static const seClassS& classInfoOf();
    std::wstring label() const override { return L"Thread " + std::to_wstring(index + 1); }
    seThreadS& thread() const { return doc->state().model.threads[index]; }
    seDocumentC* doc;
    size_t index;
};

class seThreadInfoC final : public seObjectC {
public:
    explicit seThreadInfoC(seThreadC* thread) : seObjectC(classInfoOf()), thread(thread) {}
    static const seClassS& classInfoOf() {
        static const seClassS cls{L"ThreadInfo", SolidEdgePart::IID_ThreadInfo, {}, {
            {L"Text", did::threadInfo::Text, seGetPut, [](seObjectC& o, seCallC& c) -> HRESULT {
                 seThreadS& t = as<seThreadInfoC>(o).thread->thread();
                 if (c.kind == seGet) {
                     c.returnString(t.text);
                     return S_OK;
                 }
                 return c.stringValue(t.text);
             }, declare(L"unconfirmed: = bstr")},
        }};
        return cls;
    }
    seThreadC* thread;  // held by the document's cache
};

const seClassS& seThreadC::classInfoOf() {
    static const seClassS cls{L"Thread", GUID_NULL, {}, {
        {L"ThreadStatus", did::thread::Status, seGet, [](seObjectC& o, seCallC& c) -> HRESULT {
             const seThreadS& t = as<seThreadC>(o).thread();
             // Built only on a cylindrical face and while not deleted; otherwise failed.
             c.returnLong(t.cylindrical && !t.removed ? seFeatureBuilt : seFeatureFailed);
             return S_OK;
         }, declare(L"unconfirmed: var?")},
        {L"Delete", did::thread::Delete, seMethod, [](seObjectC& o, seCallC&) -> HRESULT {
             // Delete only marks the thread; the entry stays, so later threads keep their indices
             // and objects.
             as<seThreadC>(o).thread().removed = true;
             return S_OK;
         }, declare(L"unconfirmed:")},
        {L"ThreadInfo", did::thread::Info, seGet, [](seObjectC& o, seCallC& c) -> HRESULT {
             auto& t = as<seThreadC>(o);
             // One info object per thread label; it points back to the thread object to read and
             // write its text.
             c.returnObject(t.doc->cached(t.label() + L":info", [&]() -> seComPtrT<seObjectC> {
                 return seComPtrT<seObjectC>::adopt(new seThreadInfoC(&t));
             }));
             return S_OK;
         }, declare(L"unconfirmed:")},
    }};
    return cls;
}

// The first object of a one-dimensional array argument.
seObjectC* firstOfArray(seCallC& c, size_t i) {
    if (i >= c.count()) return nullptr;
    const VARIANT& v = c.arg(i);
    if (!(V_VT(&v) & VT_ARRAY)) return nullptr;
    // By reference or by value; a non-array, a null array or an array of anything but dispatches
    // gives null.
    SAFEARRAY* a = (V_VT(&v) & VT_BYREF) ? (V_ARRAYREF(&v) ? *V_ARRAYREF(&v) : nullptr) : V_ARRAY(&v);
    if (!a) return nullptr;
    long lo = 0;
    SafeArrayGetLBound(a, 1, &lo);
    VARTYPE vt = VT_EMPTY;
    SafeArrayGetVartype(a, &vt);
    if (vt != VT_DISPATCH) return nullptr;
    IDispatch* d = nullptr;
    // The element at the lower bound; a null entry or a failed read gives null.
    if (FAILED(SafeArrayGetElement(a, &lo, &d)) || !d) return nullptr;
    seObjectC* o = seObjectC::fromUnknown(d);
    d->Release();  // the array holds it
    return o;
}

const seClassS& holesClass() {
    static const seClassS cls{L"Holes", GUID_NULL, {}, {
        seListC::countMember(did::features::Count), seListC::itemMember(did::features::Item),
        {L"AddFinite", did::holes::AddFinite, seMethod, [](seObjectC& o, seCallC& c) -> HRESULT {
             seDocumentC* d = as<seListC>(o).doc;
             auto* profile = dynamic_cast<seProfileC*>(objectArg(c, 0));
             seFeatureS f;
             f.kind = seFeatureS::kindE::hole;
             f.holeData = holeDataIndex(objectArg(c, 3), d);
             // Profile at argument 0 from this document, side at 1, hole data at 3 through
             // holeDataIndex, where a negative index means none; distance at 2.
             if (!profile || profile->doc != d || f.holeData < 0 || FAILED(c.longArg(1, f.side))) return E_INVALIDARG;
             if (HRESULT hr = geometryArgs(c, {{2, &f.distance}}, E_INVALIDARG); FAILED(hr)) return hr;
             f.profiles = {int(profile->index)};
             size_t index = 0;
             if (HRESULT hr = addFeature(c, d, f, index); FAILED(hr)) return hr;
             c.returnObject(featureObject(d, index));
             return S_OK;
         }, declare(L"unconfirmed: disp, i4, r8, disp")},
    }};
    return cls;
}

const seClassS& threadsClass() {
    static const seClassS cls{L"Threads", GUID_NULL, {}, {
        {L"Add", did::threads::Add, seMethod, [](seObjectC& o, seCallC& c) -> HRESULT {
             seDocumentC* d = as<seListC>(o).doc;
             seThreadS t;
             // Hole data at argument 0, the face as the first element of the array at 2, and the
             // array at 4 must have a first object; arguments 1, 3 and 5 are not read.
             t.holeData = holeDataIndex(objectArg(c, 0), d);
             auto* face = dynamic_cast<seFaceC*>(firstOfArray(c, 2));
             if (t.holeData < 0 || !face || !firstOfArray(c, 4)) return E_INVALIDARG;
             t.faceId = face->data.id;
             // A thread on a face that is not cylindrical is kept but reports a failed status.
             t.cylindrical = face->data.surface == seFaceS::surfaceE::cylinder;
             auto& threads = d->state().model.threads;
             threads.push_back(t);
             size_t index = threads.size() - 1;
             // The Threads list counts threads but answers no items; a thread is reached through
             // the object returned here.
             c.returnObject(d->cached(L"thread:" + std::to_wstring(index), [&]() -> seComPtrT<seObjectC> {
                 return seComPtrT<seObjectC>::adopt(new seThreadC(d, index));
             }));
             return S_OK;
         }, declare(L"unconfirmed: disp, i4, disp[], i4[], disp[], var?")},
    }};
    return cls;
}

class seModelC final : public seObjectC {
public:
    // The model is its own event source (52): the connection point of the
    // recompute events.
    explicit seModelC(seDocumentC* doc) : seObjectC(classInfoOf()), doc(doc) {
        // Registered at construction, so a sink can connect as soon as the model object exists.
        addConnectionPoint(SolidEdgeFramework::IID_ISEModelRecomputeEvents, L"ISEModelRecomputeEvents");
    }
    static const seClassS& classInfoOf() {
        auto listMember = [](const wchar_t* name, DISPID id, seFeatureS::kindE kind, seDeclS decl = {}) {
            return seMemberS{name, id, seGet, [kind](seObjectC& o, seCallC& c) -> HRESULT {
                                 seDocumentC* d = as<seModelC>(o).doc;
                                 // Keyed "features:" plus the kind's base name; each Count and
                                 // Item recomputes the features of that kind in model order.
                                 c.returnObject(cachedList(
                                     d, std::wstring(L"features:") + featureBaseName(kind), featureListClass(kind),
                                     [d, kind]() { return long(featuresOfKind(d, kind).size()); },
                                     [d, kind](long i) -> IDispatch* {
                                         auto list = featuresOfKind(d, kind);
                                         if (i < 1 || size_t(i) > list.size()) return nullptr;
                                         return featureObject(d, list[size_t(i - 1)]);
                                     }));
                                 return S_OK;
                             }, std::move(decl)};
        };
        // This file's model members come first, then the shared service, family and feature
        // members.
        static const seClassS cls{L"Model", SolidEdgePart::IID_Model, {}, joinMembers({
            listMember(L"ExtrudedProtrusions", did::model::ExtrudedProtrusions, seFeatureS::kindE::extrudedProtrusion,
                declare(L"unconfirmed:")),
            listMember(L"RevolvedProtrusions", did::model::RevolvedProtrusions, seFeatureS::kindE::revolvedProtrusion,
                declare(L"unconfirmed:")),
            listMember(L"ExtrudedCutouts", did::model::ExtrudedCutouts, seFeatureS::kindE::extrudedCutout, declare(L"unconfirmed:")),
            listMember(L"RevolvedCutouts", did::model::RevolvedCutouts, seFeatureS::kindE::revolvedCutout, declare(L"unconfirmed:")),
            {L"Document", did::model::Document, seGet, [](seObjectC& o, seCallC& c) -> HRESULT {
                 c.returnObject(as<seModelC>(o).doc);
                 return S_OK;
             }, declare(L"unconfirmed:")},
            {L"Body", did::model::Body, seGet, [](seObjectC& o, seCallC& c) -> HRESULT {
                 c.returnObject(bodyObject(as<seModelC>(o).doc));
                 return S_OK;
             }, declare(L"unconfirmed:")},
            {L"EventSource", did::model::EventSource, seGet, [](seObjectC& o, seCallC& c) -> HRESULT {
                 // The model answers itself, since it holds the connection point.
                 c.returnObject(o.dispatch());
                 return S_OK;
             }, declare(L"unconfirmed:")},
            {L"Holes", did::model::Holes, seGet, [](seObjectC& o, seCallC& c) -> HRESULT {
                 seDocumentC* d = as<seModelC>(o).doc;
                 c.returnObject(cachedList(
                     d, L"features:Hole", holesClass(), [d]() { return long(featuresOfKind(d, seFeatureS::kindE::hole).size()); },
                     [d](long i) -> IDispatch* {
                         auto list = featuresOfKind(d, seFeatureS::kindE::hole);
                         if (i < 1 || size_t(i) > list.size()) return nullptr;
                         return featureObject(d, list[size_t(i - 1)]);
                     }));
                 return S_OK;
             }, declare(L"unconfirmed:")},
            {L"Threads", did::model::Threads, seGet, [](seObjectC& o, seCallC& c) -> HRESULT {
                 seDocumentC* d = as<seModelC>(o).doc;
                 c.returnObject(cachedList(d, L"threads", threadsClass(), [d]() { return long(d->state().model.threads.size()); },
                                           [](long) -> IDispatch* { return nullptr; }));
                 return S_OK;
             }, declare(L"unconfirmed:")},
        }, joinMembers(modelServiceMembers(), joinMembers(modelFamilyMembers(), modelFeatureMembers())))};
        return cls;
    }
    seDocumentC* doc;
};

}  // namespace

seDocumentC* modelDocumentOf(seObjectC& model) {
    // Compares class tables instead of using dynamic_cast: only a real model object gives its
    // document.
    if (&model.classInfo() != &seModelC::classInfoOf()) return nullptr;
    return static_cast<seModelC&>(model).doc;
}

namespace {

IDispatch* modelObject(seDocumentC* d) {
    return d->cached(L"model", [&]() -> seComPtrT<seObjectC> { return seComPtrT<seObjectC>::adopt(new seModelC(d)); });
}

}  // namespace

bool fireModelRecomputeEvent(seDocumentC* d, const std::wstring& name, long flag, seFireResultS& r) {
    namespace fw = SolidEdgeFramework;
    using R = fw::ISEModelRecomputeEvents;
    // No events for a document that is not a part or has no model yet; the caller gets false.
    if (!isPart(*d) || !d->state().model.hasModel) return false;
    // modelObject makes the model object when needed; sinks connected to it receive the event.
    auto* model = static_cast<seModelC*>(seObjectC::fromUnknown(modelObject(d)));
    const auto& features = d->state().model.features;
    // The feature events name the model's last feature.
    IDispatch* feature = features.empty() ? nullptr : featureObject(d, features.size() - 1);
    // Describes the feature events' arguments: the flag and whether a feature object goes with it.
    std::vector<seArgS> featureArgs = {seArgS::ofLong(flag), seArgS::ofObject(feature != nullptr)};
    auto fireFeature = [&](const wchar_t* event, HRESULT (STDMETHODCALLTYPE R::*method)(long, IDispatch*)) {
        r = model->fire<R>(fw::IID_ISEModelRecomputeEvents, event, featureArgs,
                           [&](R* sink) { return (sink->*method)(flag, feature); });
    };
    // Names match regardless of case; any other name fires nothing and returns false.
    if (equalsNoCase(name, L"BeforeRecompute"))
        r = model->fire<R>(fw::IID_ISEModelRecomputeEvents, L"BeforeRecompute", {}, [](R* sink) { return sink->BeforeRecompute(); });
    else if (equalsNoCase(name, L"AfterFeatureIsAdded")) fireFeature(L"AfterFeatureIsAdded", &R::AfterFeatureIsAdded);
    else if (equalsNoCase(name, L"BeforeFeatureIsDeleted")) fireFeature(L"BeforeFeatureIsDeleted", &R::BeforeFeatureIsDeleted);
    else if (equalsNoCase(name, L"AfterFeatureIsModified")) fireFeature(L"AfterFeatureIsModified", &R::AfterFeatureIsModified);
    else if (equalsNoCase(name, L"AfterRecompute"))
        r = model->fire<R>(fw::IID_ISEModelRecomputeEvents, L"AfterRecompute", {}, [](R* sink) { return sink->AfterRecompute(); });
    else if (equalsNoCase(name, L"BeforeModelIsDeleted"))
        r = model->fire<R>(fw::IID_ISEModelRecomputeEvents, L"BeforeModelIsDeleted", {seArgS::ofObject(true)},
                           [model](R* sink) { return sink->BeforeModelIsDeleted(model->dispatch()); });
    else
        return false;
    // true once an event was fired; what the sinks answered is in r.
    return true;
}

namespace {

const seClassS& modelsClass() {
    auto addMember = [](const wchar_t* name, DISPID id, seFeatureS::kindE kind) {
        return seMemberS{name, id, seMethod, [kind](seObjectC& o, seCallC& c) -> HRESULT {
                             seDocumentC* d = as<seListC>(o).doc;
                             seFeatureS f;
                             f.kind = kind;
                             bool revolved = kind == seFeatureS::kindE::revolvedProtrusion;
                             // Extrusion or revolution arguments as in the feature lists; the
                             // feature joins the part's model.
                             if (HRESULT hr = revolved ? revolutionArgs(c, d, f) : extrusionArgs(c, d, f); FAILED(hr)) return hr;
                             // On a part that has a model the protrusion joins it.
                             size_t index = 0;
                             if (HRESULT hr = addFeature(c, d, f, index); FAILED(hr)) return hr;
                             // Answers the model, not the new feature.
                             c.returnObject(modelObject(d));
                             return S_OK;
                         }, declare(kind == seFeatureS::kindE::revolvedProtrusion ? revolutionDecl : extrusionDecl)};
    };
    // Count and Item come from the list base class over the one-model list.
    static const seClassS cls{L"Models", SolidEdgePart::IID_Models, {}, joinMembers({
        seListC::countMember(did::models::Count), seListC::itemMember(did::models::Item),
        addMember(L"AddFiniteExtrudedProtrusion", did::models::AddFiniteExtrudedProtrusion, seFeatureS::kindE::extrudedProtrusion),
        addMember(L"AddFiniteRevolvedProtrusion", did::models::AddFiniteRevolvedProtrusion, seFeatureS::kindE::revolvedProtrusion),
    }, modelsFeatureMembers())};
    return cls;
}

// --- document members ----------------------------------------------------------------

seMemberS partMember(const wchar_t* name, DISPID id, WORD kinds, std::function<HRESULT(seDocumentC&, seCallC&)> fn, seDeclS decl = {}) {
    return {name, id, kinds, [fn](seObjectC& o, seCallC& c) -> HRESULT {
                // Outside a part document the member answers as if it did not exist.
                if (!isPart(docOf(o))) return DISP_E_MEMBERNOTFOUND;
                return fn(docOf(o), c);
            }, std::move(decl)};
}

}  // namespace

// Other files read array arguments through the same rules as the members here.
bool readArrayArgument(seCallC& c, size_t i, std::vector<double>& out, bool* notFinite) { return readDoubles(c, i, out, notFinite); }

sePartObjectS partObjectOf(IUnknown* object) {
    sePartObjectS out;
    seObjectC* o = seObjectC::fromUnknown(object);
    // A foreign object gives the default result; an object of another class of this program gets
    // only its label.
    if (!o) return out;
    out.label = o->label();
    if (auto* f = dynamic_cast<seFaceC*>(o)) {
        out.kind = sePartObjectS::kindE::face;
        out.doc = f->doc, out.index = f->index, out.faceId = f->data.id;
    } else if (auto* e = dynamic_cast<seEdgeC*>(o)) {
        out.kind = sePartObjectS::kindE::edge;
        out.doc = e->doc, out.index = e->index;
    } else if (auto* p = dynamic_cast<seProfileC*>(o)) {
        out.kind = sePartObjectS::kindE::profile;
        out.doc = p->doc, out.index = long(p->index);
    } else if (auto* ft = dynamic_cast<seFeatureC*>(o)) {
        out.kind = sePartObjectS::kindE::feature;
        out.doc = ft->doc, out.index = long(ft->index);
    } else if (auto* t = dynamic_cast<seThreadC*>(o)) {
        out.kind = sePartObjectS::kindE::thread;
        out.doc = t->doc, out.index = long(t->index);
    } else if (auto* cs = dynamic_cast<seCoordinateSystemC*>(o)) {
        out.kind = sePartObjectS::kindE::coordinateSystem;
        out.doc = cs->doc, out.index = long(cs->index);
    } else if (auto* rp = dynamic_cast<seRefPlaneC*>(o)) {
        out.kind = sePartObjectS::kindE::refPlane;
        out.doc = rp->doc, out.index = long(rp->index);
    }
    return out;
}

IDispatch* partFeatureObject(seDocumentC* doc, size_t index) { return featureObject(doc, index); }
seDocumentC* partListDocument(seObjectC& list) {
    // Only the lists of this file know their document.
    auto* l = dynamic_cast<seListC*>(&list);
    return l ? l->doc : nullptr;
}
IDispatch* partFaceObject(seDocumentC* doc, int index) { return faceObject(doc, index); }

bool bodyItemOf(seObjectC* object, seDocumentC*& doc, int& kind, int& index) {
    if (auto* face = dynamic_cast<seFaceC*>(object)) {
        // kind 1 for a face, 2 for an edge; standalone ones give index -1, which bodyItemObject
        // turns back into null.
        doc = face->doc, kind = 1, index = face->index;
        return true;
    }
    if (auto* edge = dynamic_cast<seEdgeC*>(object)) {
        doc = edge->doc, kind = 2, index = edge->index;
        return true;
    }
    return false;
}

IDispatch* bodyItemObject(seDocumentC* doc, int kind, int index) {
    if (!doc) return nullptr;
    return kind == 1 ? faceObject(doc, index) : kind == 2 ? edgeObject(doc, index) : nullptr;
}
IDispatch* partTopologyList(seDocumentC* doc, const std::wstring& key, bool faces, std::vector<int> indices,
                            bool newItems) {
    return topologyList(doc, key, faces, std::move(indices), newItems);
}
IDispatch* partBodyObject(seDocumentC* doc) { return bodyObject(doc); }
IDispatch* partModelObject(seDocumentC* doc) { return modelObject(doc); }
HRESULT partProfilesArg(seCallC& c, seDocumentC* doc, std::vector<int>& out) { return profilesArg(c, doc, out); }
HRESULT partAddFeature(seCallC& c, seDocumentC* doc, seFeatureS feature, size_t& index) {
    return addFeature(c, doc, std::move(feature), index);
}

IDispatch* partProfileElement(seDocumentC* doc, size_t profile, long element) {
    // profile and element must be in range; the key "element:profile:element" is the one
    // addProfileElement uses, so both answer one object.
    const seElement2dS& e = doc->state().model.profiles[profile].elements[size_t(element)];
    int kind = e.kind == seElement2dS::kindE::line ? 0 : e.kind == seElement2dS::kindE::arc ? 1 : 2;
    return doc->cached(L"element:" + std::to_wstring(profile) + L":" + std::to_wstring(element), [&]() -> seComPtrT<seObjectC> {
        return seComPtrT<seObjectC>::adopt(new seElement2dC(profile, size_t(element), kind));
    });
}
HRESULT writeArrayArgument(seCallC& c, size_t i, const std::vector<double>& values) { return writeDoubles(c, i, values); }

IDispatch* coordinateSystemsObject(seDocumentC* p) {
    // Count and Item follow the current list: Item(1) is the first coordinate system.
    return cachedList(p, L"coordinatesystems", coordinateSystemsClass(), [p]() { return long(p->state().model.coordinateSystems.size()); },
                      [p](long i) -> IDispatch* {
                          if (i < 1 || size_t(i) > p->state().model.coordinateSystems.size()) return nullptr;
                          return coordinateSystemObject(p, size_t(i - 1));
                      });
}

bool vertexPointOf(seObjectC* object, seVec3& point) {
    auto* v = dynamic_cast<seVertexC*>(object);
    if (!v) return false;
    point = v->p;
    return true;
}

// partMember wraps the part-only members; UpdateDocument and UpdateAll check the document kind
// themselves, as they also answer on assemblies.
std::vector<seMemberS> modelDocumentMembers() {
    return joinMembers({
        partMember(L"RefPlanes", did::partDocument::RefPlanes, seGet, [](seDocumentC& d, seCallC& c) -> HRESULT {
            // Count and Item read the document's current planes, so planes added later appear.
            seDocumentC* p = &d;
            c.returnObject(cachedList(p, L"refplanes", refPlanesClass(), [p]() { return long(p->state().model.refPlanes.size()); },
                                      [p](long i) -> IDispatch* {
                                          if (i < 1 || size_t(i) > p->state().model.refPlanes.size()) return nullptr;
                                          return refPlaneObject(p, size_t(i - 1));
                                      }));
            return S_OK;
        }, declare(L"unconfirmed:")),
        partMember(L"CoordinateSystems", did::partDocument::CoordinateSystems, seGet, [](seDocumentC& d, seCallC& c) -> HRESULT {
            c.returnObject(coordinateSystemsObject(&d));
            return S_OK;
        }, declare(L"unconfirmed:")),
        partMember(L"ProfileSets", did::partDocument::ProfileSets, seGet, [](seDocumentC& d, seCallC& c) -> HRESULT {
            // The profile sets and sketches lists count 0 and have no items; they serve Add.
            c.returnObject(cachedList(&d, L"profilesets", profileSetsClass(false), []() { return 0L; },
                                      [](long) -> IDispatch* { return nullptr; }));
            return S_OK;
        }, declare(L"unconfirmed:")),
        partMember(L"Sketches", did::partDocument::Sketches, seGet, [](seDocumentC& d, seCallC& c) -> HRESULT {
            c.returnObject(cachedList(&d, L"sketches", profileSetsClass(true), []() { return 0L; },
                                      [](long) -> IDispatch* { return nullptr; }));
            return S_OK;
        }),
        partMember(L"Models", did::partDocument::Models, seGet, [](seDocumentC& d, seCallC& c) -> HRESULT {
            seDocumentC* p = &d;
            // A part has at most one model: the count turns to 1 once hasModel is set.
            c.returnObject(cachedList(p, L"models", modelsClass(), [p]() { return p->state().model.hasModel ? 1L : 0L; },
                                      [p](long i) -> IDispatch* {
                                          return i == 1 && p->state().model.hasModel ? modelObject(p) : nullptr;
                                      }));
            return S_OK;
        }, declare(L"unconfirmed:")),
        {L"UpdateDocument", did::document::UpdateDocument, seMethod, [](seObjectC& o, seCallC&) -> HRESULT {
             // Nothing to update: succeeds on a part or an assembly, absent elsewhere.
             return isPart(docOf(o)) || isAssembly(docOf(o)) ? S_OK : DISP_E_MEMBERNOTFOUND;
         }, declare(L"unconfirmed:")},
        partMember(L"Recompute", did::partDocument::Recompute, seMethod, [](seDocumentC& d, seCallC&) -> HRESULT {
            seFireResultS fired;
            // BeforeRecompute, then the rebuild, then AfterRecompute; what the sinks answered is
            // not used, and on a part without a model neither event fires.
            fireModelRecomputeEvent(&d, L"BeforeRecompute", 0, fired);
            d.modelChanged();
            fireModelRecomputeEvent(&d, L"AfterRecompute", 0, fired);
            return S_OK;
        }, declare(L"unconfirmed:")),
        {L"UpdateAll", did::assemblyDocument::UpdateAll, seMethod, [](seObjectC& o, seCallC&) -> HRESULT {
             return isAssembly(docOf(o)) ? S_OK : DISP_E_MEMBERNOTFOUND;
         }, declare(L"unconfirmed:")},
    }, joinMembers(partFamilyDocumentMembers(), interpartDocumentMembers()));
}

bool profileContextOf(seObjectC& object, seDocumentC*& doc, size_t& profile) {
    if (auto* p = dynamic_cast<seProfileC*>(&object)) {
        doc = p->doc, profile = p->index;
        return true;
    }
    if (auto* r = dynamic_cast<seRelations2dC*>(&object)) {
        doc = r->doc, profile = r->profile;
        return true;
    }
    if (auto* l = dynamic_cast<seListC*>(&object)) {
        // A list counts only when its tag is a valid profile index of its document.
        if (!l->doc || l->tag < 0 || size_t(l->tag) >= l->doc->state().model.profiles.size()) return false;
        doc = l->doc, profile = size_t(l->tag);
        return true;
    }
    return false;
}

bool profileElementOf(IUnknown* object, seDocumentC*& doc, size_t& profile, size_t& element) {
    auto* e = dynamic_cast<seElement2dC*>(seObjectC::fromUnknown(object));
    if (!e) return false;
    // Profile and element indices come from the element object.
    profile = e->profile, element = e->element;
    return true;
}

IDispatch* featureObjectOf(seDocumentC* doc, size_t feature) { return featureObject(doc, feature); }

int featureIndexOf(IUnknown* object, const seDocumentC* doc) {
    auto* f = dynamic_cast<seFeatureC*>(seObjectC::fromUnknown(object));
    // -1 for anything that is not a feature of doc.
    return f && f->doc == doc ? int(f->index) : -1;
}

IDispatch* featureDepthDimensionOf(seDocumentC* doc, size_t feature) {
    // Cached apart from GetDimensions' other entries; kind 1, slot 0, and the value is a revolved
    // feature's angle or else its distance, taken at creation.
    return doc->cached(L"feature:" + std::to_wstring(feature) + L":depth", [&]() -> seComPtrT<seObjectC> {
        const seFeatureS& f = doc->state().model.features[feature];
        return seComPtrT<seObjectC>::adopt(new seDimensionC(doc, feature, 0, 1, f.revolved() ? f.angle : f.distance, true));
    });
}

int featureOfDepthDimension(IUnknown* object, const seDocumentC* doc) {
    auto* d = dynamic_cast<seDimensionC*>(seObjectC::fromUnknown(object));
    // -1 unless it is a depth dimension of this document.
    return d && d->doc == doc && d->depth ? int(d->feature) : -1;
}

std::wstring featureDepthDimensionName(seDocumentC* doc, size_t feature) {
    // Spaces become underscores: "My Cut" gives "My_Cut_FiniteDepth"; an index out of range gives
    // "_FiniteDepth".
    std::wstring name = feature < doc->state().model.features.size() ? doc->state().model.features[feature].name : L"";
    for (wchar_t& ch : name)
        if (ch == L' ') ch = L'_';
    return name + L"_FiniteDepth";
}

void setFeatureDimensionsMode(int mode) { featureDimensionsMode = mode; }

HRESULT addProfileElement(seCallC& c, seDocumentC* doc, size_t profile, const seElement2dS& element) {
    seProfileS& p = doc->state().model.profiles[profile];
    seExtentC extent;
    // The element is checked in 3D through the profile frame before it is stored; a failure leaves
    // the profile as it was.
    extent.element(p.frame, element);
    if (HRESULT hr = checkGeometry(c, extent); FAILED(hr)) return hr;
    p.elements.push_back(element);
    doc->modelChanged();
    size_t ei = p.elements.size() - 1;
    int kind = element.kind == seElement2dS::kindE::line ? 0 : element.kind == seElement2dS::kindE::arc ? 1 : 2;
    // Same key as partProfileElement, so both hand out one object per element.
    c.returnObject(doc->cached(L"element:" + std::to_wstring(profile) + L":" + std::to_wstring(ei), [&]() -> seComPtrT<seObjectC> {
        return seComPtrT<seObjectC>::adopt(new seElement2dC(profile, ei, kind));
    }));
    return S_OK;
}

HRESULT changePartModel(seCallC& c, seDocumentC* doc, const std::function<void(sePartModelS&)>& change) {
    // A full copy of the model is the point to return to.
    sePartModelS before = doc->state().model;
    change(doc->state().model);
    doc->modelChanged();
    seExtentC extent;
    extent.body(doc->body());
    // The rebuilt body must pass checkGeometry; otherwise the copy is put back, the body rebuilt
    // from it and the error returned.
    if (HRESULT hr = checkGeometry(c, extent); FAILED(hr)) {
        doc->state().model = std::move(before);
        doc->modelChanged();
        return hr;
    }
    return S_OK;
}

HRESULT checkProfilePoint(seCallC& c, const seProfileS& profile, double x, double y) {
    seExtentC extent;
    // Profile coordinates go to 3D through the frame before the check.
    extent.point(profile.frame.at(x, y));
    return checkGeometry(c, extent);
}

bool sphereCentreOf(seObjectC* object, seVec3& centre) {
    auto* f = dynamic_cast<seFaceC*>(object);
    // Only spherical faces have a centre here, taken from the frame's origin.
    if (!f || f->data.surface != seFaceS::surfaceE::sphere) return false;
    centre = f->data.frame.o;
    return true;
}

bool geometryFrameOf(seObjectC* object, seFrameS& frame, bool& axis) {
    if (auto* p = dynamic_cast<seRefPlaneC*>(object)) {
        frame = p->plane().frame;
        axis = false;
        return true;
    }
    if (auto* f = dynamic_cast<seFaceC*>(object)) {
        // Cylinders and cones stand for their axes.
        bool turned = f->data.surface == seFaceS::surfaceE::cylinder || f->data.surface == seFaceS::surfaceE::cone;
        if (f->data.surface != seFaceS::surfaceE::plane && !turned) return false;
        // A plane gives its frame as a plane; a cylinder or cone gives its frame as an axis.
        frame = f->data.frame;
        axis = turned;
        return true;
    }
    if (auto* e = dynamic_cast<seEdgeC*>(object)) {
        if (e->data.kind != seEdgeS::kindE::straight) return false;
        // A straight edge sets only o, its start, and n, its unit direction; frame.u keeps
        // whatever the caller passed in.
        frame.o = e->data.p0;
        frame.n = unit(e->data.p1 - e->data.p0);
        axis = true;
        return true;
    }
    return false;
}

// --- Faces and edges standing alone (interpart constructions, seInterpart.cpp) ------

IDispatch* standaloneFaceObject(seDocumentC* doc, const std::wstring& key, const seFaceS& face, const std::wstring& label) {
    // Standalone faces carry index -1, so their Parent is Nothing; cached under the caller's key.
    return doc->cached(key, [&]() -> seComPtrT<seObjectC> { return seComPtrT<seObjectC>::adopt(new seFaceC(doc, -1, face, label)); });
}

IDispatch* standaloneEdgeObject(seDocumentC* doc, const std::wstring& key, const seEdgeS& edge, const std::wstring& label) {
    return doc->cached(key, [&]() -> seComPtrT<seObjectC> { return seComPtrT<seObjectC>::adopt(new seEdgeC(doc, -1, edge, label)); });
}

IDispatch* standaloneTopologyList(seDocumentC* doc, const std::wstring& key, bool faces, std::function<long()> count,
                                  std::function<IDispatch*(long)> item) {
    // The caller's count and item functions drive the list, under cachedList's rules for repeated
    // keys.
    return cachedList(doc, key, faces ? facesClass() : edgesClass(), std::move(count), std::move(item));
}


}  // namespace sestandin
