// Interpart constructions of a part document and the members the hole road
// of a placement reads.
//
// Part documents: 24760 "Constructions", whose 1 "InterpartConstructions"
// is a collection (5 count, 0 item) with 10 "Add2" (occurrence or a
// reference to one, reference to a face seen in the assembly): the face is
// copied into the part, carried by the inverse of the occurrence's matrix,
// as a planar face with a square of four edges (side 0.02) round its
// origin. A construction answers 8207 (1) its faces, 8206 (1) its edges
// (both 23 count, 0 item), 11 "Delete" and 12 "BreakLinks". A switch makes
// "Add2" answer a one-element collection {1B73DCA5-BD5D-11D3-A422-0004AC968F18}
// (5 count, 0 item) of the construction. 24761 "GetModelingMode" reads the
// modelling mode of 24753.
//
// Coordinate systems: 12 (flag, the system, an edge, a mode, six optional)
// ties the system to the edge (its label is kept). Occurrences: 1097
// "TopLevelDocument", the assembly that holds the occurrence.
#include <cmath>

#include "seCollection.h"
#include "seModel.h"
#include "sePart.h"
#include "seSizeBox.h"
#include "solidedge/seDispIds.h"

namespace sestandin {

namespace {

namespace did = solidedge::dispid;

// Dispatch ids of the members defined here: the first two are document members, the next four
// belong to the list and to a construction, and the last to an occurrence.
constexpr DISPID kConstructions = 24760;
constexpr DISPID kGetModelingMode = 24761;
constexpr DISPID kInterpartConstructions = 1;
constexpr DISPID kAdd2 = 10;
constexpr DISPID kDelete = 11;
constexpr DISPID kBreakLinks = 12;
constexpr DISPID kTopLevelDocument = 1097;
// The interface id reported by the one-element collection that Add2 returns under the switch.
constexpr GUID kAddAnswerIid = {0x1B73DCA5, 0xBD5D, 0x11D3, {0xA4, 0x22, 0x00, 0x04, 0xAC, 0x96, 0x8F, 0x18}};
// Half the side of the square of edges, so the square's side is 0.02.
constexpr double kHalfSide = 0.01;

// Set by setInterpartAddAnswersCollection; one setting for every document of the process.
bool addAnswersCollection = false;

// Gives the object behind argument i when it is a non-null dispatch or unknown pointer, as
// seObjectC::fromUnknown resolves it; an absent, omitted or other-typed argument gives null.
seObjectC* linkedObjectArgument(seCallC& c, size_t i) {
    if (i >= c.count() || !c.has(i)) return nullptr;
    const VARIANT& v = c.arg(i);
    if ((V_VT(&v) == VT_DISPATCH || V_VT(&v) == VT_UNKNOWN) && V_UNKNOWN(&v)) return seObjectC::fromUnknown(V_UNKNOWN(&v));
    return nullptr;
}

// A point or direction carried back by a rigid placement (row vectors).
seVec3 intoPart(const double m[16], seVec3 p, bool point) {
    // Subtracts the translation (m[12..14]) for points only, then multiplies by the transpose of
    // the rotation block, which undoes a rigid rotation. Example: with identity rotation and
    // translation (1,2,3), the point (1,2,4) maps to (0,0,1), while the direction (0,0,1) stays
    // (0,0,1).
    seVec3 q = point ? seVec3{p.x - m[12], p.y - m[13], p.z - m[14]} : p;
    return {q.x * m[0] + q.y * m[1] + q.z * m[2], q.x * m[4] + q.y * m[5] + q.z * m[6],
            q.x * m[8] + q.y * m[9] + q.z * m[10]};
}

class seInterpartListC;

class seInterpartC final : public seObjectC {
public:
    // index counts deleted constructions too, so an object's index, and with it its state, stays
    // fixed after deletions.
    seInterpartC(seInterpartListC* list, size_t index) : seObjectC(classInfoOf()), list(list), index(index) {}
    static const seClassS& classInfoOf();
    // Numbered by state index plus one, with deleted entries counted; the label is also the prefix
    // of the cache keys of its faces and edges.
    std::wstring label() const override { return L"InterpartConstruction " + std::to_wstring(index + 1); }
    seInterpartStateS& state() const;
    seDocumentC* doc() const;
    seInterpartListC* list;  // held by the document, which holds this object
    size_t index;
};

class seInterpartListC final : public seCollectionT<seInterpartListC, seInterpartC> {
public:
    explicit seInterpartListC(seDocumentC* doc) : seCollectionT(classInfoOf()), doc(doc) {}
    static const seClassS& classInfoOf();
    std::wstring label() const override { return L"InterpartConstructions"; }
    // Deleted entries stay in states so that indices remain stable; only live ones are counted.
    size_t count() const {
        size_t n = 0;
        for (const auto& s : states)
            if (!s.deleted) ++n;
        return n;
    }
    // i counts live entries only: with states [live, deleted, live], at(1) returns the object for
    // k = 2.
    seComPtrT<seInterpartC> at(size_t i) const {
        for (size_t k = 0; k < states.size(); ++k)
            if (!states[k].deleted && i-- == 0) return object(k);
        return {};
    }
    // One object per state index, cached on the document under "interpart:k", so repeated lookups
    // return the same object.
    seComPtrT<seInterpartC> object(size_t k) const {
        auto* self = const_cast<seInterpartListC*>(this);
        return seComPtrT<seInterpartC>(static_cast<seInterpartC*>(seObjectC::fromUnknown(doc->cached(
            L"interpart:" + std::to_wstring(k),
            [&]() -> seComPtrT<seObjectC> { return seComPtrT<seObjectC>::adopt(new seInterpartC(self, k)); }))));
    }
    HRESULT add(seCallC& c);
    seDocumentC* doc;
    // Only grows: Delete marks an entry instead of removing it.
    std::vector<seInterpartStateS> states;
};

seInterpartStateS& seInterpartC::state() const { return list->states[index]; }
seDocumentC* seInterpartC::doc() const { return list->doc; }

// The one-element answer of "Add2" under the switch.
class seInterpartAnswerC final : public seCollectionT<seInterpartAnswerC, seInterpartC> {
public:
    explicit seInterpartAnswerC(seComPtrT<seInterpartC> item) : seCollectionT(classInfoOf()), item(std::move(item)) {}
    static const seClassS& classInfoOf() {
        using S = seInterpartAnswerC;
        static const seClassS cls{L"InterpartConstructionList", kAddAnswerIid, {}, {S::countMember(5), S::itemMember(0)}};
        return cls;
    }
    // Always one item, whatever index is asked for.
    size_t count() const { return 1; }
    seComPtrT<seInterpartC> at(size_t) const { return item; }
    seComPtrT<seInterpartC> item;
};

HRESULT seInterpartListC::add(seCallC& c) {
    // Exactly two arguments: the occurrence (or a reference to one) and the reference to a face.
    if (HRESULT hr = c.needArgs(2, 2); FAILED(hr)) return hr;
    double m[16];
    seFrameS world;
    bool axis = false;
    // Refuses an argument that gives no occurrence matrix or no reference frame, and refuses a
    // reference that is an axis.
    if (!occurrenceMatrixOf(linkedObjectArgument(c, 0), m) || !referenceFrameOf(linkedObjectArgument(c, 1), world, axis) || axis)
        return E_INVALIDARG;
    seInterpartStateS s;
    // The face's origin, normal and u direction are carried into part coordinates, and the normal
    // is made unit length again.
    s.frame = seFrameS::of(intoPart(m, world.o, true), unit(intoPart(m, world.n, false)), intoPart(m, world.u, false));
    // The copy is the part's geometry.
    seExtentC extent;
    extent.frame(s.frame);
    // The frame is checked as part geometry before anything is stored, so a refused copy leaves
    // states unchanged.
    if (HRESULT hr = checkGeometry(c, extent); FAILED(hr)) return hr;
    states.push_back(s);
    // The object is made for the new last index, so its label number equals the new size of
    // states.
    seComPtrT<seInterpartC> made = object(states.size() - 1);
    if (addAnswersCollection) {
        auto answer = makeObject<seInterpartAnswerC>(made);
        c.returnObject(answer->dispatch());
    } else {
        c.returnObject(made->dispatch());
    }
    return S_OK;
}

const seClassS& seInterpartListC::classInfoOf() {
    using S = seInterpartListC;
    static const seClassS cls{L"InterpartConstructions", GUID_NULL, {}, {
        S::countMember(5), S::itemMember(0), memberOf<S>(L"Add2", kAdd2, seMethod, &S::add, declare(L"unconfirmed: disp, disp"))}};
    return cls;
}

// One list per document, cached under "interpartconstructions" and made on first use, so its
// states persist across calls.
seInterpartListC* interpartList(seDocumentC* doc) {
    return static_cast<seInterpartListC*>(seObjectC::fromUnknown(doc->cached(
        L"interpartconstructions", [&]() -> seComPtrT<seObjectC> { return seComPtrT<seObjectC>::adopt(new seInterpartListC(doc)); })));
}

// The square of edges round the copied face's origin, counter-clockwise.
seEdgeS squareEdge(const seFrameS& f, int k) {
    // Five corners close the loop: edge k runs from corner k to corner k + 1, so k = 3 runs from
    // (-1,1) to (-1,-1), each scaled by kHalfSide on the frame.
    const double corners[5][2] = {{-1, -1}, {1, -1}, {1, 1}, {-1, 1}, {-1, -1}};
    seEdgeS e;
    e.kind = seEdgeS::kindE::straight;
    e.p0 = f.at(kHalfSide * corners[k][0], kHalfSide * corners[k][1]);
    e.p1 = f.at(kHalfSide * corners[k + 1][0], kHalfSide * corners[k + 1][1]);
    return e;
}

// An omitted first argument counts as 1; a value that cannot be read as a long gives
// DISP_E_TYPEMISMATCH, and any value other than 1 gives E_INVALIDARG.
HRESULT needQuery(seCallC& c) {
    long query = 1;
    if (c.count() > 0 && c.has(0) && FAILED(c.longArg(0, query))) return DISP_E_TYPEMISMATCH;
    return query == 1 ? S_OK : E_INVALIDARG;
}

const seClassS& seInterpartC::classInfoOf() {
    static const seClassS cls{
        L"InterpartConstruction",
        GUID_NULL,
        {},
        {
            {L"Faces", did::interpartConstruction::Faces, seGet,
             [](seObjectC& o, seCallC& c) -> HRESULT {
                 auto& ip = static_cast<seInterpartC&>(o);
                 if (HRESULT hr = needQuery(c); FAILED(hr)) return hr;
                 seDocumentC* d = ip.doc();
                 const std::wstring key = ip.label();
                 seFaceS face;
                 face.surface = seFaceS::surfaceE::plane;
                 // The face is built from the construction's current frame on each get.
                 face.frame = ip.state().frame;
                 // A one-item list under a key made from the label; any index other than 1 gives
                 // null.
                 c.returnObject(standaloneTopologyList(
                     d, key + L":faces", true, []() { return 1L; },
                     [d, key, face](long i) -> IDispatch* {
                         return i == 1 ? standaloneFaceObject(d, key + L":face", face, key + L" face") : nullptr;
                     }));
                 return S_OK;
             }, declare(L"unconfirmed: i4")},
            {L"Edges", did::interpartConstruction::Edges, seGet,
             [](seObjectC& o, seCallC& c) -> HRESULT {
                 auto& ip = static_cast<seInterpartC&>(o);
                 if (HRESULT hr = needQuery(c); FAILED(hr)) return hr;
                 seDocumentC* d = ip.doc();
                 const std::wstring key = ip.label();
                 seFrameS f = ip.state().frame;
                 c.returnObject(standaloneTopologyList(
                     d, key + L":edges", false, []() { return 4L; },
                     [d, key, f](long i) -> IDispatch* {
                         if (i < 1 || i > 4) return nullptr;
                         std::wstring name = key + L" edge " + std::to_wstring(i);
                         return standaloneEdgeObject(d, key + L":edge" + std::to_wstring(i), squareEdge(f, int(i - 1)),
                                                     name);
                     }));
                 return S_OK;
             }, declare(L"unconfirmed: i4")},
            {L"Delete", kDelete, seMethod,
             [](seObjectC& o, seCallC&) -> HRESULT {
                 // Only marks the state: the construction leaves count and at, but keeps its
                 // index, its label and its cache entry.
                 static_cast<seInterpartC&>(o).state().deleted = true;
                 return S_OK;
             }, declare(L"unconfirmed:")},
            {L"BreakLinks", kBreakLinks, seMethod,
             [](seObjectC& o, seCallC&) -> HRESULT {
                 // Clears only the link flag; the copied frame stays as it was.
                 static_cast<seInterpartC&>(o).state().linked = false;
                 return S_OK;
             }, declare(L"unconfirmed:")},
        }};
    return cls;
}

class seConstructionsC final : public seObjectC {
public:
    explicit seConstructionsC(seDocumentC* doc) : seObjectC(classInfoOf()), doc(doc) {}
    static const seClassS& classInfoOf() {
        static const seClassS cls{L"Constructions", GUID_NULL, {}, {
            {L"InterpartConstructions", kInterpartConstructions, seGet, [](seObjectC& o, seCallC& c) -> HRESULT {
                 c.returnObject(interpartList(static_cast<seConstructionsC&>(o).doc)->dispatch());
                 return S_OK;
             }, declare(L"unconfirmed:")}}};
        return cls;
    }
    seDocumentC* doc;
};

}  // namespace

std::vector<seMemberS> interpartDocumentMembers() {
    return {
        {L"Constructions", kConstructions, seGet, [](seObjectC& o, seCallC& c) -> HRESULT {
             auto& d = static_cast<seDocumentC&>(o);
             // Only part documents answer these members; any other document answers as if the
             // member were absent.
             if (!isPart(d)) return DISP_E_MEMBERNOTFOUND;
             seDocumentC* p = &d;
             // One Constructions object per document, cached under "constructions".
             c.returnObject(d.cached(L"constructions", [&]() -> seComPtrT<seObjectC> {
                 return seComPtrT<seObjectC>::adopt(new seConstructionsC(p));
             }));
             return S_OK;
         }, declare(L"unconfirmed:")},
        {L"GetModelingMode", kGetModelingMode, seMethod, [](seObjectC& o, seCallC& c) -> HRESULT {
             auto& d = static_cast<seDocumentC&>(o);
             if (!isPart(d)) return DISP_E_MEMBERNOTFOUND;
             // Returns the modelling mode kept in the document's build services.
             c.returnLong(d.services.build.modelingMode);
             return S_OK;
         }, declare(L"unconfirmed:")},
    };
}

std::vector<seMemberS> coordinateSystemTieMembers() {
    return {{L"SetOrientationByEdge", did::coordinateSystem::SetOrientationByEdge, seMethod,
             [](seObjectC& o, seCallC& c) -> HRESULT {
                 // Takes four to ten arguments; argument 2 must be an edge and the object itself a
                 // coordinate system, and nothing else is checked.
                 if (HRESULT hr = c.needArgs(4, 10); FAILED(hr)) return hr;
                 sePartObjectS cs = partObjectOf(o.dispatch());
                 seObjectC* edge = linkedObjectArgument(c, 2);
                 sePartObjectS e = partObjectOf(edge ? edge->dispatch() : nullptr);
                 if (cs.kind != sePartObjectS::kindE::coordinateSystem || e.kind != sePartObjectS::kindE::edge)
                     return E_INVALIDARG;
                 // Stores the edge's label, not the edge, on the coordinate system at its index in
                 // the model.
                 cs.doc->state().model.coordinateSystems[size_t(cs.index)].tiedTo = edge->label();
                 return S_OK;
             }, declare(L"unconfirmed: bool, disp, disp, i4, var?, var?, var?, var?, var?, var?")}};
}

std::vector<seMemberS> interpartOccurrenceMembers() {
    return {{L"TopLevelDocument", kTopLevelDocument, seGet, [](seObjectC& o, seCallC& c) -> HRESULT {
                 seDocumentC* owner = nullptr;
                 size_t index = 0;
                 // E_UNEXPECTED when the object is not an occurrence that a document holds.
                 if (!occurrenceOf(&o, owner, index)) return E_UNEXPECTED;
                 c.returnObject(owner->dispatch());
                 return S_OK;
             }, declare(L"unconfirmed:")}};
}

void setInterpartAddAnswersCollection(bool collection) { addAnswersCollection = collection; }

// Returns a copy of the states, deleted ones included, for a part document, and an empty list for
// anything else; the call creates the document's list if there is none yet.
std::vector<seInterpartStateS> interpartConstructionsOf(IDispatch* partDocument) {
    auto* d = dynamic_cast<seDocumentC*>(seObjectC::fromUnknown(partDocument));
    if (!d || !isPart(*d)) return {};
    return interpartList(d)->states;
}

}  // namespace sestandin
