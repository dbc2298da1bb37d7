// The document services of the stand-in (seServices.h describes them).
#include "seServices.h"

#include <cmath>
#include <cstring>

#include "seCollection.h"
#include "seModel.h"
#include "sePart.h"
#include "solidedge/seDispIds.h"
#include "solidedge/seIds.h"

namespace sestandin {

namespace did = solidedge::dispid;

namespace {

// Value that the Type property of every reference object reports; the code gives it no other
// meaning.
constexpr long kReferenceType = -768828720;

// Both the ordinary and the synchronous assembly types count as assemblies, so match search,
// physical totals and the assembly-only members treat them alike.
bool isAssemblyDoc(const seDocumentC& d) {
    return d.type() == solidedge::documentTypeAssembly || d.type() == solidedge::documentTypeSyncAssembly;
}

template <class T>
T& self(seObjectC& o) {
    // Unchecked downcast used by the member handlers; it holds only because each class table is
    // attached to objects of the class named in the cast.
    return static_cast<T&>(o);
}

// --- by-reference arguments ------------------------------------------------------

// The storage a by-reference argument of the type points to (VT_xx|VT_BYREF,
// or a variant by reference, which is then given the type).
template <class T>
T* refSlot(seCallC& c, size_t i, VARTYPE vt) {
    // An index past the argument count gives null, which each writer below turns into
    // DISP_E_TYPEMISMATCH.
    if (i >= c.count()) return nullptr;
    VARIANT* v = c.args[i];
    // A by-reference argument of exactly the wanted type is written through its own pointer, with
    // no change of type.
    if (V_VT(v) == (vt | VT_BYREF)) return reinterpret_cast<T*>(V_BYREF(v));
    // Otherwise a variant passed by reference is retyped when its type differs: it is cleared, set
    // to vt and its eight data bytes zeroed. A slot holding a VT_BSTR and asked for as VT_R8
    // becomes 0.0 before the caller writes into it.
    if (VARIANT* t = c.refTarget(i)) {
        if (V_VT(t) != vt) {
            VariantClear(t);
            V_VT(t) = vt;
            std::memset(&V_UI8(t), 0, sizeof(V_UI8(t)));
        }
        // Every value member starts at the same place in the variant's data union, so the address
        // of V_UI1 serves for any T.
        return reinterpret_cast<T*>(&V_UI1(t));
    }
    // A plain value or any other argument has nowhere to write to.
    return nullptr;
}

HRESULT writeDouble(seCallC& c, size_t i, double value) {
    double* slot = refSlot<double>(c, i, VT_R8);
    if (!slot) return DISP_E_TYPEMISMATCH;
    *slot = value;
    return S_OK;
}

HRESULT writeLong(seCallC& c, size_t i, long value) {
    long* slot = refSlot<long>(c, i, VT_I4);
    if (!slot) return DISP_E_TYPEMISMATCH;
    *slot = value;
    return S_OK;
}

HRESULT writeBoolValue(seCallC& c, size_t i, VARIANT_BOOL value) {
    VARIANT_BOOL* slot = refSlot<VARIANT_BOOL>(c, i, VT_BOOL);
    if (!slot) return DISP_E_TYPEMISMATCH;
    *slot = value;
    return S_OK;
}

HRESULT writeText(seCallC& c, size_t i, const std::wstring& value) {
    BSTR* slot = refSlot<BSTR>(c, i, VT_BSTR);
    if (!slot) return DISP_E_TYPEMISMATCH;
    // The string already in the slot is released before the new one is stored, so writing the same
    // argument again does not keep the old text.
    SysFreeString(*slot);
    *slot = SysAllocString(value.c_str());
    return S_OK;
}

// Doubles of an argument, none when it holds no array.
std::vector<double> doublesOf(seCallC& c, size_t i) {
    std::vector<double> out;
    // A failed read may leave part of an array behind; clearing makes failure always yield an
    // empty vector, which callers store as it is.
    if (!readArrayArgument(c, i, out)) out.clear();
    return out;
}

// The one text of a VARIANT holding an array of texts (by value or by
// reference).
HRESULT firstTextOf(seCallC& c, size_t i, std::wstring& out) {
    // A missing argument is reported as DISP_E_PARAMNOTFOUND, not as a type mismatch.
    if (!c.has(i)) return DISP_E_PARAMNOTFOUND;
    const VARIANT& v = c.arg(i);
    SAFEARRAY* a = nullptr;
    // Only an array of BSTRs is accepted, held directly or reached through a by-reference pointer;
    // a null reference pointer falls through to the mismatch.
    if (V_VT(&v) == (VT_ARRAY | VT_BSTR)) a = V_ARRAY(&v);
    else if (V_VT(&v) == (VT_ARRAY | VT_BSTR | VT_BYREF) && V_ARRAYREF(&v)) a = *V_ARRAYREF(&v);
    if (!a) return DISP_E_TYPEMISMATCH;
    long lower = 0, upper = -1;
    SafeArrayGetLBound(a, 1, &lower);
    SafeArrayGetUBound(a, 1, &upper);
    // An empty array, with its upper bound below its lower one, has no first text.
    if (upper < lower) return E_INVALIDARG;
    BSTR text = nullptr;
    // Only the element at the lower bound is read and later ones are ignored; the element comes
    // back as a copy, which is freed once copied into out.
    if (FAILED(SafeArrayGetElement(a, &lower, &text))) return DISP_E_TYPEMISMATCH;
    // A null BSTR reads as the empty string.
    out.assign(text ? text : L"", text ? SysStringLen(text) : 0);
    SysFreeString(text);
    return S_OK;
}

seObjectC* objectArgument(seCallC& c, size_t i) {
    if (!c.has(i)) return nullptr;
    const VARIANT& v = c.arg(i);
    // Dispatch and unknown interfaces are both mapped back to the object; any other variant type
    // gives null.
    if (V_VT(&v) == VT_DISPATCH || V_VT(&v) == VT_UNKNOWN) return seObjectC::fromUnknown(V_UNKNOWN(&v));
    return nullptr;
}

seApplicationC* applicationOf(IDispatch* owner) {
    seObjectC* o = seObjectC::fromUnknown(owner);
    // Null when the owner is not an object of this library or is not the application.
    return o ? dynamic_cast<seApplicationC*>(o) : nullptr;
}

// A member of a stand-in object called without the journal (the stand-in's
// own walks); the result, empty when the member is missing or failed.
seVariantC ownCall(seObjectC& object, DISPID id, WORD kind, std::vector<seVariantC> args = {}) {
    seVariantC result;
    // The member is looked up by DISPID in the object's own class table and its handler called
    // directly.
    const seMemberS* m = object.classInfo().byId(id);
    if (!m) return result;
    seCallC call;
    call.kind = kind;
    // The call only borrows the variants; they live in args and result, which outlast the handler
    // call.
    for (auto& a : args) call.args.push_back(a.get());
    call.result = result.get();
    // On failure any partly written result is cleared, so callers see an empty variant.
    if (FAILED(m->handler(object, call))) VariantClear(result.get());
    return result;
}

seObjectC* objectOfVariant(const seVariantC& v) {
    // Only a VT_DISPATCH result is mapped; a VT_UNKNOWN result gives null here.
    if (v.vt() != VT_DISPATCH) return nullptr;
    return seObjectC::fromUnknown(V_DISPATCH(&v.ref()));
}

// Occurrence i (0-based) of an assembly document as its stand-in object.
seComPtrT<seObjectC> occurrenceOf(seDocumentC& assembly, size_t i) {
    // Goes through the document's own Occurrences and Item members, so the result is the same
    // object the public collection gives.
    seVariantC list = ownCall(assembly, did::assemblyDocument::Occurrences, seGet);
    seObjectC* occurrences = objectOfVariant(list);
    if (!occurrences) return {};
    // Item counts from 1: record 0 is fetched as Item(1), record 4 as Item(5).
    seVariantC item = ownCall(*occurrences, did::occurrences::Item, seMethod, {seVariantC::ofLong(long(i + 1))});
    return seComPtrT<seObjectC>(objectOfVariant(item));
}

// The centre of the body: the centroid of its solid, (0, 0, 0) without volume.
seVec3 bodyCentre(seDocumentC& part) { return part.body().centre(); }

// --- windows and views ---------------------------------------------------------------

class seDocumentWindowsC final : public seCollectionT<seDocumentWindowsC, seWindowC> {
public:
    // The document is held in a counted pointer, and the collection reads its window on every
    // call.
    explicit seDocumentWindowsC(seDocumentC* doc) : seCollectionT(classInfoOf()), doc_(doc) {}
    static const seClassS& classInfoOf() {
        using W = seDocumentWindowsC;
        static const seClassS cls{L"Windows", SolidEdgeFramework::IID_Windows, {}, {
            W::itemMember(did::windows::Item),
            W::countMember(did::windows::Count),
            W::newEnumMember(),
        }};
        return cls;
    }
    std::wstring label() const override { return L"Windows of " + doc_->name(); }
    // A document has one window or none, so the count is 1 exactly when window() is set.
    size_t count() const { return doc_->window() ? 1 : 0; }
    // The index is ignored because there is at most one window.
    seWindowC* at(size_t) const { return doc_->window(); }

private:
    seComPtrT<seDocumentC> doc_;
};

// The camera turned to a named view about its target, its distance kept.
bool turnCamera(seCameraS& camera, const std::wstring& name) {
    // The camera is read as d[0..2] eye, d[3..5] target and d[6..8] up vector; the other entries
    // are left as they are.
    double* d = camera.d;
    // Eye-to-target distance, kept so that the new view is as far away as the old one; an eye
    // sitting on the target stays there.
    double dist = std::sqrt((d[0] - d[3]) * (d[0] - d[3]) + (d[1] - d[4]) * (d[1] - d[4]) + (d[2] - d[5]) * (d[2] - d[5]));
    seVec3 direction, up;
    // Names are matched without regard to case; each gives a fixed direction from target towards
    // eye and a fixed up vector.
    if (equalsNoCase(name, L"iso")) {
        // For iso the direction (1,-1,1) and up (-1,1,2) are made unit length; they are at right
        // angles, since -1 - 1 + 2 = 0.
        direction = unit({1, -1, 1});
        up = unit({-1, 1, 2});
    } else if (equalsNoCase(name, L"front")) {
        direction = {0, -1, 0};
        up = {0, 0, 1};
    } else if (equalsNoCase(name, L"top")) {
        direction = {0, 0, 1};
        up = {0, 1, 0};
    } else if (equalsNoCase(name, L"left")) {
        direction = {-1, 0, 0};
        up = {0, 0, 1};
    } else {
        // An unknown name leaves the camera unchanged.
        return false;
    }
    // The eye is placed along the direction from the unchanged target: target (0,0,0), distance 10
    // and front give eye (0,-10,0).
    d[0] = d[3] + dist * direction.x;
    d[1] = d[4] + dist * direction.y;
    d[2] = d[5] + dist * direction.z;
    // The up vector is replaced outright, not turned from its old value.
    d[6] = up.x;
    d[7] = up.y;
    d[8] = up.z;
    return true;
}

// --- the select set and the query -------------------------------------------------------

class seReferenceC final : public seObjectC {
public:
    explicit seReferenceC(seObjectC* occurrence) : seObjectC(classInfoOf()), occurrence_(occurrence) {}
    static const seClassS& classInfoOf() {
        auto object = [](seObjectC& o, seCallC& c) -> HRESULT {
            // Returns the wrapped occurrence's dispatch interface, or null when the reference
            // wraps nothing.
            c.returnObject(self<seReferenceC>(o).occurrence_ ? self<seReferenceC>(o).occurrence_->dispatch() : nullptr);
            return S_OK;
        };
        static const seClassS cls{L"Reference", SolidEdgeFramework::IID_Reference, {}, {
            {L"Type", did::Type, seGet, [](seObjectC&, seCallC& c) -> HRESULT {
                 c.returnLong(kReferenceType);
                 return S_OK;
             }, declare(L"unconfirmed:")},
            {L"Object", did::reference::Object, seGet, object, declare(L"unconfirmed:")},
        }};
        return cls;
    }
    // The occurrence may be null; the label then reads "nothing".
    std::wstring label() const override { return L"Reference to " + (occurrence_ ? occurrence_->label() : L"nothing"); }

private:
    seComPtrT<seObjectC> occurrence_;
};

// The matches of a search text below an assembly: the top occurrences as
// themselves, the nested ones as references.
void collectMatches(seDocumentC& assembly, const std::wstring& text, bool nested,
                    std::vector<seComPtrT<IDispatch>>& out) {
    // Records and occurrences share their order, so record i is fetched as occurrence i.
    auto& records = assembly.occurrenceRecords();
    for (size_t i = 0; i < records.size(); ++i) {
        // The search text is compared, without regard to case, with fileNamePart of the record's
        // file name rather than with the whole path.
        if (equalsNoCase(fileNamePart(records[i].fileName), text)) {
            // A record whose occurrence cannot be fetched is skipped without error.
            if (seComPtrT<seObjectC> occurrence = occurrenceOf(assembly, i)) {
                // Matches inside a sub-assembly are wrapped in a reference object; matches at the
                // top level are returned as the occurrence itself.
                if (nested) {
                    auto reference = makeObject<seReferenceC>(occurrence.get());
                    out.emplace_back(reference->dispatch());
                } else {
                    out.emplace_back(occurrence->dispatch());
                }
            }
        }
        seDocumentC* sub = records[i].document.get();
        // Every sub-assembly is searched whether or not its own record matched, depth first, so a
        // matching record comes before the matches found inside it.
        if (sub && isAssemblyDoc(*sub)) collectMatches(*sub, text, true, out);
    }
}

class seQueryC final : public seObjectC {
public:
    explicit seQueryC(seDocumentC* doc) : seObjectC(classInfoOf()), doc(doc) {}
    static const seClassS& classInfoOf() {
        // Builds a get/put member for one bool field of the document's services, picked by member
        // pointer, so Flag4 and Flag5 share one handler.
        auto flag = [](const wchar_t* name, DISPID id, bool seDocumentServicesS::*field) {
            return seMemberS{name, id, seGetPut, [field](seObjectC& o, seCallC& c) -> HRESULT {
                                 // Query state lives in the document's services, not in the query
                                 // object.
                                 auto& s = self<seQueryC>(o).doc->services;
                                 if (c.kind == seGet) {
                                     c.returnBool(s.*field);
                                     return S_OK;
                                 }
                                 // On put the argument is converted into the field by boolValue,
                                 // which gives the call's result.
                                 return c.boolValue(s.*field);
                             }, declare(L"unconfirmed: = bool")};
        };
        static const seClassS cls{L"Query", GUID_NULL, {}, {
            {L"Scope", did::query::Scope, seGetPut, [](seObjectC& o, seCallC& c) -> HRESULT {
                 // Scope is a long kept in the document's services; put converts the argument
                 // through longValue.
                 auto& s = self<seQueryC>(o).doc->services;
                 if (c.kind == seGet) {
                     c.returnLong(s.queryScope);
                     return S_OK;
                 }
                 return c.longValue(s.queryScope);
             }, declare(L"unconfirmed: = i4")},
            flag(L"Flag4", did::query::Flag4, &seDocumentServicesS::queryFlag4),
            flag(L"Flag5", did::query::Flag5, &seDocumentServicesS::queryFlag5),
            {L"Clear", did::query::Clear, seMethod, [](seObjectC& o, seCallC& c) -> HRESULT {
                 auto& s = self<seQueryC>(o).doc->services;
                 // After Clear, MatchesCount reports 0 until AddCriteria is called again.
                 s.criterion.clear();
                 s.criterionSet = false;
                 return c.needArgs(0, 0);
             }, declare(L"unconfirmed:")},
            {L"AddCriteria", did::query::AddCriteria, seMethod, [](seObjectC& o, seCallC& c) -> HRESULT {
                 // Exactly four arguments are needed, but only the fourth, at index 3, is read, as
                 // the search text; the others are only counted.
                 if (HRESULT hr = c.needArgs(4, 4); FAILED(hr)) return hr;
                 std::wstring text;
                 if (HRESULT hr = c.stringArg(3, text); FAILED(hr)) return hr;
                 auto& s = self<seQueryC>(o).doc->services;
                 // A new criterion replaces the old one; criteria do not add up.
                 s.criterion = text;
                 s.criterionSet = true;
                 return S_OK;
             }, declare(L"unconfirmed: i4, bstr, i4, var")},
            {L"MatchesCount", did::query::MatchesCount, seGet, [](seObjectC& o, seCallC& c) -> HRESULT {
                 // Matches are searched again on every read, so the count follows changes to the
                 // assembly made after the criterion was set.
                 c.returnLong(long(self<seQueryC>(o).matches().size()));
                 return S_OK;
             }, declare(L"unconfirmed:")},
        }};
        return cls;
    }
    std::wstring label() const override { return L"Query of " + doc->name(); }
    std::vector<seComPtrT<IDispatch>> matches() const {
        std::vector<seComPtrT<IDispatch>> out;
        // Without a criterion there are no matches at all, not every occurrence.
        if (doc->services.criterionSet) collectMatches(*doc, doc->services.criterion, false, out);
        return out;
    }
    seDocumentC* doc;  // the document holds the query
};

IDispatch* queryObject(seDocumentC* d) {
    // Cached on the document under a fixed key, so each read of Query returns the same query
    // object for that document.
    return d->cached(L"services:query", [&]() -> seComPtrT<seObjectC> { return seComPtrT<seObjectC>::adopt(new seQueryC(d)); });
}

class seQueriesC final : public seObjectC {
public:
    explicit seQueriesC(seDocumentC* doc) : seObjectC(classInfoOf()), doc(doc) {}
    static const seClassS& classInfoOf() {
        static const seClassS cls{L"Queries", GUID_NULL, {}, {
            {L"Query", did::queries::Query, seGet, [](seObjectC& o, seCallC& c) -> HRESULT {
                 c.returnObject(queryObject(self<seQueriesC>(o).doc));
                 return S_OK;
             }, declare(L"unconfirmed:")},
        }};
        return cls;
    }
    seDocumentC* doc;
};

class seSelectSetC final : public seCollectionT<seSelectSetC, seObjectC> {
public:
    explicit seSelectSetC(seDocumentC* doc) : seCollectionT(classInfoOf()), doc_(doc) {}
    static const seClassS& classInfoOf() {
        using S = seSelectSetC;
        static const seClassS cls{L"SelectSet", GUID_NULL, {}, {
            S::itemMember(did::selectSet::Item),
            S::countMember(did::selectSet::Count),
            S::newEnumMember(),
            memberOf<S>(L"Add", did::selectSet::Add, seMethod, &S::addMember, declare(L"unconfirmed: disp")),
            memberOf<S>(L"RemoveAll", did::selectSet::RemoveAll, seMethod, &S::removeAllMember, declare(L"unconfirmed:")),
        }};
        return cls;
    }
    std::wstring label() const override { return L"SelectSet of " + doc_->name(); }
    // Count and items come from the document's services, so every SelectSet object of one document
    // sees the same selection.
    size_t count() const { return doc_->services.selectSet.size(); }
    seComPtrT<seObjectC> at(size_t i) const {
        // Stored dispatch pointers are mapped back to objects; i must be below count().
        return seComPtrT<seObjectC>(seObjectC::fromUnknown(doc_->services.selectSet[i].get()));
    }

private:
    HRESULT addMember(seCallC& c) {
        if (HRESULT hr = c.needArgs(1, 1); FAILED(hr)) return hr;
        seObjectC* o = objectArgument(c, 0);
        // A missing or foreign object gives DISP_E_TYPEMISMATCH and leaves the set unchanged.
        if (!o) return DISP_E_TYPEMISMATCH;
        auto& set = doc_->services.selectSet;
        // Adding a query adds its matches as they are now; changing the criterion later does not
        // alter what was added.
        if (auto* query = dynamic_cast<seQueryC*>(o)) {
            for (auto& m : query->matches()) set.push_back(m);
        } else {
            // Other objects are appended as they are; adding one object twice lists it twice.
            set.emplace_back(o->dispatch());
        }
        return S_OK;
    }
    HRESULT removeAllMember(seCallC& c) {
        // The selection is emptied before the argument count is checked.
        doc_->services.selectSet.clear();
        return c.needArgs(0, 0);
    }
    seComPtrT<seDocumentC> doc_;
};

// --- physical properties ---------------------------------------------------------------

// The totals of an assembly from its occurrences: masses and volumes summed,
// the centre mass-weighted through the occurrences' matrices.
sePhysicalS assemblyTotals(seDocumentC& assembly) {
    sePhysicalS total;
    seVec3 weighted;
    // Records without a loaded document add nothing to the totals.
    for (auto& rec : assembly.occurrenceRecords()) {
        seDocumentC* d = rec.document.get();
        if (!d) continue;
        double mass = 0, volume = 0;
        seVec3 centre;
        if (isAssemblyDoc(*d)) {
            // A sub-assembly is totalled recursively in its own coordinates, then placed by this
            // record's matrix just like a part.
            sePhysicalS sub = assemblyTotals(*d);
            mass = sub.mass;
            volume = sub.volume;
            // A sub-assembly's total always has three centre values, since each total sets them
            // from a vector.
            if (sub.centre.size() == 3) centre = {sub.centre[0], sub.centre[1], sub.centre[2]};
        } else {
            // Part mass follows partMassOf's order of precedence; volume and centre use the part's
            // own user values when set, else its body.
            mass = partMassOf(*d);
            auto& s = d->services;
            volume = s.hasPartUserValues ? s.partUserValues.volume : d->body().volume;
            if (s.hasPartUserValues && s.partUserValues.centre.size() == 3)
                centre = {s.partUserValues.centre[0], s.partUserValues.centre[1], s.partUserValues.centre[2]};
            else
                centre = bodyCentre(*d);
        }
        // The matrix is read as sixteen values with the translation in m[12..14]: a centre (1,0,0)
        // under the identity with m[12] = 5 lands at (6,0,0).
        const double* m = rec.matrix;
        seVec3 placed{centre.x * m[0] + centre.y * m[4] + centre.z * m[8] + m[12],
                      centre.x * m[1] + centre.y * m[5] + centre.z * m[9] + m[13],
                      centre.x * m[2] + centre.y * m[6] + centre.z * m[10] + m[14]};
        total.mass += mass;
        total.volume += volume;
        // Each placed centre is weighted by its mass.
        weighted = weighted + mass * placed;
    }
    // Masses 1 at x = 0 and 3 at x = 4 give a weighted sum of 12 and a centre at x = 3; a total
    // mass of zero gives the origin.
    seVec3 centre = total.mass != 0 ? (1.0 / total.mass) * weighted : seVec3{};
    total.centre = {centre.x, centre.y, centre.z};
    // The centre of volume is the same mass-weighted point, not a volume-weighted one.
    total.centreOfVolume = total.centre;
    return total;
}

class seAssemblyPhysicalC final : public seObjectC {
public:
    explicit seAssemblyPhysicalC(seDocumentC* doc) : seObjectC(classInfoOf()), doc(doc) {}
    static const seClassS& classInfoOf() {
        static const seClassS cls{L"PhysicalProperties", GUID_NULL, {}, {
            {L"UserValues", did::assemblyPhysicalProperties::UserValues, seGetPut, [](seObjectC& o, seCallC& c) -> HRESULT {
                 auto& s = self<seAssemblyPhysicalC>(o).doc->services;
                 if (c.kind == seGet) {
                     c.returnBool(s.userValuesInForce);
                     return S_OK;
                 }
                 // UserValues only switches between stored values and computed totals; it stores
                 // no values itself.
                 return c.boolValue(s.userValuesInForce);
             }, declare(L"unconfirmed: = bool")},
            {L"Update", did::assemblyPhysicalProperties::Update, seMethod, [](seObjectC& o, seCallC& c) -> HRESULT {
                 seDocumentC* d = self<seAssemblyPhysicalC>(o).doc;
                 // Update totals the current occurrences and stores the result; until it has run,
                 // computedValues keep their default.
                 d->services.computedValues = assemblyTotals(*d);
                 d->services.computed = true;
                 return c.needArgs(0, 0);
             }, declare(L"unconfirmed:")},
            {L"Get", did::assemblyPhysicalProperties::Get, seMethod, [](seObjectC& o, seCallC& c) -> HRESULT {
                 if (HRESULT hr = c.needArgs(13, 13); FAILED(hr)) return hr;
                 auto& s = self<seAssemblyPhysicalC>(o).doc->services;
                 // User values are reported only when switched on by UserValues and also supplied
                 // by SetUser; otherwise the last Update result is.
                 const sePhysicalS& v = s.userValuesInForce && s.hasUserValues ? s.userValues : s.computedValues;
                 HRESULT hr = S_OK;
                 // keep holds the first failing write but lets the remaining outputs still be
                 // written.
                 auto keep = [&hr](HRESULT r) {
                     if (SUCCEEDED(hr)) hr = r;
                 };
                 keep(writeDouble(c, 0, v.mass));
                 keep(writeDouble(c, 1, v.volume));
                 keep(writeDouble(c, 2, v.area));
                 // An empty centre is reported as (0,0,0) so the caller always gets three values.
                 keep(writeArrayArgument(c, 3, v.centre.empty() ? std::vector<double>{0, 0, 0} : v.centre));
                 keep(writeArrayArgument(c, 4, v.centreOfVolume.empty() ? std::vector<double>{0, 0, 0} : v.centreOfVolume));
                 // Outputs 5 to 10 are always zero vectors, and outputs 11 and 12 are always
                 // false.
                 for (size_t i = 5; i <= 10; ++i) keep(writeArrayArgument(c, i, {0, 0, 0}));
                 keep(writeBoolValue(c, 11, VARIANT_FALSE));
                 keep(writeBoolValue(c, 12, VARIANT_FALSE));
                 return hr;
             }, declare(L"&r8, &r8, &r8, &r8[], &r8[], &r8[], &r8[], &r8[], &r8[], &r8[], &r8[], &bool, &bool")},
            {L"SetUser", did::assemblyPhysicalProperties::SetUser, seMethod, [](seObjectC& o, seCallC& c) -> HRESULT {
                 if (HRESULT hr = c.needArgs(12, 12); FAILED(hr)) return hr;
                 auto& s = self<seAssemblyPhysicalC>(o).doc->services;
                 sePhysicalS v;
                 // SetUser takes volume, area, mass in that order, while Get writes mass, volume,
                 // area.
                 if (FAILED(c.doubleArg(0, v.volume)) || FAILED(c.doubleArg(1, v.area)) || FAILED(c.doubleArg(2, v.mass)))
                     return DISP_E_TYPEMISMATCH;
                 // Of the array arguments only 3 and 4 are read; one that holds no array leaves an
                 // empty vector, which Get reports as (0,0,0).
                 v.centre = doublesOf(c, 3);
                 v.centreOfVolume = doublesOf(c, 4);
                 s.userValues = v;
                 // The stored values take effect only once UserValues is set true.
                 s.hasUserValues = true;
                 return S_OK;
             }, declare(L"&r8, &r8, &r8, &r8[], &r8[], &r8[], &r8[], &r8[], &r8[], &r8[], &r8[], &r8")},
        }};
        return cls;
    }
    std::wstring label() const override { return L"PhysicalProperties of " + doc->name(); }
    seDocumentC* doc;
};

// The imported bodies of a part (one for a part opened from a foreign file).
class seImportedBodyC final : public seObjectC {
public:
    explicit seImportedBodyC(seDocumentC* doc) : seObjectC(classInfoOf()), doc(doc) {}
    static const seClassS& classInfoOf();
    std::wstring label() const override { return L"ImportedBody " + fileNamePart(doc->services.importedFile); }
    seDocumentC* doc;
};

HRESULT healMember(seObjectC&, seCallC& c) {
    if (HRESULT hr = c.needArgs(2, 2); FAILED(hr)) return hr;
    bool a = false, b = false;
    // Heal only checks that both arguments convert to bool, then succeeds.
    if (FAILED(c.boolArg(0, a)) || FAILED(c.boolArg(1, b))) return DISP_E_TYPEMISMATCH;
    return S_OK;
}

const seClassS& seImportedBodyC::classInfoOf() {
    static const seClassS cls{L"ImportedBody", GUID_NULL, {}, {
        {L"Heal", did::model::Heal, seMethod, &healMember, declare(L"unconfirmed: bool, bool")},
        {L"FileName", 1060, seGet, [](seObjectC& o, seCallC& c) -> HRESULT {
             c.returnString(self<seImportedBodyC>(o).doc->services.importedFile);
             return S_OK;
         }, declare(L"unconfirmed:")},
        {L"FileSize", 1061, seGet, [](seObjectC& o, seCallC& c) -> HRESULT {
             c.returnLong(long(self<seImportedBodyC>(o).doc->services.importedSize));
             return S_OK;
         }, declare(L"unconfirmed:")},
    }};
    return cls;
}

class seImportedBodiesC final : public seCollectionT<seImportedBodiesC, seImportedBodyC> {
public:
    explicit seImportedBodiesC(seDocumentC* doc) : seCollectionT(classInfoOf()), doc_(doc) {}
    static const seClassS& classInfoOf() {
        using B = seImportedBodiesC;
        static const seClassS cls{L"ImportedBodies", GUID_NULL, {}, {
            B::itemMember(did::models::Item),
            B::countMember(did::models::Count),
            B::newEnumMember(),
        }};
        return cls;
    }
    std::wstring label() const override { return L"ImportedBodies of " + doc_->name(); }
    // The single body exists only for a document marked as imported; otherwise the collection is
    // empty.
    size_t count() const { return doc_->services.imported ? 1 : 0; }
    IDispatch* body() const {
        seDocumentC* d = doc_.get();
        // Cached on the document, so each Item call and each ImportedBodies object gives the same
        // body object.
        return d->cached(L"services:imported", [&]() -> seComPtrT<seObjectC> { return seComPtrT<seObjectC>::adopt(new seImportedBodyC(d)); });
    }
    // Any index gives the one body.
    seImportedBodyC* at(size_t) const { return static_cast<seImportedBodyC*>(seObjectC::fromUnknown(body())); }

private:
    seComPtrT<seDocumentC> doc_;
};

// --- the material table -------------------------------------------------------------------

class seMaterialTableC final : public seObjectC {
public:
    explicit seMaterialTableC(seApplicationC* app) : seObjectC(classInfoOf()), app_(app) {}
    static const seClassS& classInfoOf() {
        static const seClassS cls{L"MaterialTable", GUID_NULL, {}, {
            {L"Apply", did::materialTable::Apply, seMethod, [](seObjectC& o, seCallC& c) -> HRESULT {
                 if (HRESULT hr = c.needArgs(2, 2); FAILED(hr)) return hr;
                 auto* doc = dynamic_cast<seDocumentC*>(objectArgument(c, 0));
                 std::wstring name;
                 // The first argument must be a part document and the second a text; anything else
                 // is a type mismatch.
                 if (!doc || !isPart(*doc) || FAILED(c.stringArg(1, name))) return DISP_E_TYPEMISMATCH;
                 for (const auto& m : self<seMaterialTableC>(o).app_->services.materials)
                     if (equalsNoCase(m.name, name)) {
                         // The first entry whose name matches wins and the table's own spelling is
                         // stored; an unknown name gives E_INVALIDARG and leaves the part
                         // unchanged.
                         doc->services.material = m.name;
                         doc->services.density = m.density;
                         return S_OK;
                     }
                 return E_INVALIDARG;
             }, declare(L"unconfirmed: disp, bstr")},
        }};
        return cls;
    }

private:
    seComPtrT<seApplicationC> app_;
};

// --- Insight -------------------------------------------------------------------------------

class seInsightC final : public seObjectC {
public:
    explicit seInsightC(seApplicationC* app) : seObjectC(classInfoOf()), app_(app) {}
    static const seClassS& classInfoOf();
    // Insight state lives in the application's services, so it outlasts the new Insight object
    // created on each property read.
    seInsightServerS& server() { return app_->services.insight; }
    seApplicationC& app() { return *app_.get(); }

private:
    seComPtrT<seApplicationC> app_;
};

using insightF = HRESULT (*)(seInsightC&, seCallC&);

seMemberS insightMember(const wchar_t* name, DISPID id, insightF fn, seDeclS decl = {}) {
    // Adapts a handler taking the Insight object to the generic member signature.
    return {name, id, seMethod, [fn](seObjectC& o, seCallC& c) { return fn(self<seInsightC>(o), c); }, std::move(decl)};
}

HRESULT insightCheckIn(seInsightC& i, seCallC& c) {
    if (HRESULT hr = c.needArgs(3, 3); FAILED(hr)) return hr;
    std::wstring name;
    // The file name is the first text of the array in argument 1; argument 0 is only counted.
    if (HRESULT hr = firstTextOf(c, 1, name); FAILED(hr)) return hr;
    if (seInsightFileS* f = i.server().findFile(name)) {
        // Checking in a known file clears its checked-out mark; an unknown file is added to the
        // server.
        f->checkedOut = false;
    } else {
        i.server().files.push_back({name});
    }
    return S_OK;
}

HRESULT insightCheckOut(seInsightC& i, seCallC& c) {
    if (HRESULT hr = c.needArgs(2, 2); FAILED(hr)) return hr;
    std::wstring name;
    if (HRESULT hr = firstTextOf(c, 1, name); FAILED(hr)) return hr;
    seInsightFileS* f = i.server().findFile(name);
    // Only files already on the server can be checked out.
    if (!f) return E_INVALIDARG;
    f->checkedOut = true;
    return S_OK;
}

HRESULT insightCreateFolder(seInsightC& i, seCallC& c) {
    if (HRESULT hr = c.needArgs(2, 2); FAILED(hr)) return hr;
    std::wstring name;
    if (HRESULT hr = firstTextOf(c, 1, name); FAILED(hr)) return hr;
    // Folder names stay unique without regard to case.
    if (!i.server().hasFolder(name)) i.server().folders.push_back(name);
    return S_OK;
}

HRESULT insightFileExists(seInsightC& i, seCallC& c) {
    if (HRESULT hr = c.needArgs(2, 2); FAILED(hr)) return hr;
    std::wstring name;
    if (HRESULT hr = c.stringArg(0, name); FAILED(hr)) return hr;
    // A known file reports the server's existsAnswer; an unknown one always reports false.
    return writeBoolValue(c, 1, i.server().findFile(name) ? i.server().existsAnswer : VARIANT_FALSE);
}

HRESULT insightFolderExists(seInsightC& i, seCallC& c) {
    if (HRESULT hr = c.needArgs(2, 2); FAILED(hr)) return hr;
    std::wstring name;
    if (HRESULT hr = c.stringArg(0, name); FAILED(hr)) return hr;
    return writeBoolValue(c, 1, i.server().hasFolder(name) ? VARIANT_TRUE : VARIANT_FALSE);
}

HRESULT insightSupported(seInsightC& i, seCallC& c) {
    if (HRESULT hr = c.needArgs(1, 1); FAILED(hr)) return hr;
    return writeBoolValue(c, 0, i.server().supported ? VARIANT_TRUE : VARIANT_FALSE);
}

HRESULT insightCredentials(seInsightC& i, seCallC& c) {
    if (HRESULT hr = c.needArgs(4, 4); FAILED(hr)) return hr;
    // All four texts are read before any is stored, so a failing argument leaves the previous
    // credentials in place.
    std::vector<std::wstring> texts(4);
    for (size_t k = 0; k < 4; ++k)
        if (HRESULT hr = c.stringArg(k, texts[k]); FAILED(hr)) return hr;
    i.server().credentials = texts;
    return S_OK;
}

HRESULT insightDeveloperLog(seInsightC& i, seCallC& c) {
    if (HRESULT hr = c.needArgs(1, 1); FAILED(hr)) return hr;
    const VARIANT& v = c.arg(0);
    // A bool argument's raw value is also kept in developerLogValue; boolArg then converts the
    // argument, of any type, into developerLog.
    if (V_VT(&v) == VT_BOOL) i.server().developerLogValue = V_BOOL(&v);
    return c.boolArg(0, i.server().developerLog);
}

HRESULT insightDownload(seInsightC& i, seCallC& c) {
    if (HRESULT hr = c.needArgs(7, 7); FAILED(hr)) return hr;
    std::wstring name;
    if (HRESULT hr = c.stringArg(0, name); FAILED(hr)) return hr;
    // Only files known to the server can be downloaded.
    if (!i.server().findFile(name)) return E_INVALIDARG;
    std::wstring cache;
    auto& parameters = i.app().globalParameters();
    auto it = parameters.find(22);
    // The download folder is global parameter 22 as text; when it is absent, cannot be converted
    // or is empty, the call fails with E_FAIL.
    if (it == parameters.end() || FAILED(variantToString(it->second.ref(), cache)) || cache.empty()) return E_FAIL;
    // The local path is the folder, a backslash and fileNamePart of the name.
    std::wstring local = cache + L"\\" + fileNamePart(name);
    // The copy overwrites an existing local file; if copying fails an empty file is created at
    // that path, and only a failure to create it is reported.
    if (!CopyFileW(name.c_str(), local.c_str(), FALSE)) {
        HANDLE file = CreateFileW(local.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
        if (file == INVALID_HANDLE_VALUE) return HRESULT_FROM_WIN32(GetLastError());
        CloseHandle(file);
    }
    // The local path goes to argument 2, which must be a by-reference text.
    return writeText(c, 2, local);
}

HRESULT insightSetState(seInsightC& i, seCallC& c) {
    if (HRESULT hr = c.needArgs(8, 8); FAILED(hr)) return hr;
    std::wstring name;
    long state = 0;
    // Eight arguments are required, but only the name and the state are read.
    if (FAILED(c.stringArg(0, name)) || FAILED(c.longArg(1, state))) return DISP_E_TYPEMISMATCH;
    seInsightFileS* f = i.server().findFile(name);
    if (!f) return E_INVALIDARG;
    f->state = state;
    return S_OK;
}

const seClassS& seInsightC::classInfoOf() {
    namespace ins = did::insight;
    static const seClassS cls{L"Insight", GUID_NULL, {}, {
        insightMember(L"Download", ins::Download, &insightDownload, declare(L"bstr, i4, &bstr, var?, var?, var?, var?")),
        insightMember(L"CheckOut", ins::CheckOut, &insightCheckOut, declare(L"unconfirmed: i4, var")),
        insightMember(L"CheckIn", ins::CheckIn, &insightCheckIn, declare(L"unconfirmed: i4, var, var?")),
        insightMember(L"SetCredentials", ins::SetCredentials, &insightCredentials, declare(L"unconfirmed: bstr, bstr, bstr, bstr")),
        insightMember(L"DeveloperLog", ins::DeveloperLog, &insightDeveloperLog, declare(L"unconfirmed: bool")),
        insightMember(L"SetState", ins::SetState, &insightSetState, declare(L"unconfirmed: bstr, i4, var?, var?, var?, var?, var?, var?")),
        insightMember(L"FileExists", ins::FileExists, &insightFileExists, declare(L"bstr, &bool")),
        insightMember(L"CreateFolder", ins::CreateFolder, &insightCreateFolder, declare(L"unconfirmed: i4, var")),
        insightMember(L"FolderExists", ins::FolderExists, &insightFolderExists, declare(L"bstr, &bool")),
        insightMember(L"Supported", ins::Supported, &insightSupported, declare(L"&bool")),
    }};
    return cls;
}

// --- document members -----------------------------------------------------------------------

using documentF = std::function<HRESULT(seDocumentC&, seCallC&)>;

// A member of the document kinds the test admits.
seMemberS kindMember(const wchar_t* name, DISPID id, WORD kinds, bool (*admits)(const seDocumentC&), documentF fn,
                     seDeclS decl = {}) {
    return {name, id, kinds, [admits, fn](seObjectC& o, seCallC& c) -> HRESULT {
                // A document of a kind the test rejects gets DISP_E_MEMBERNOTFOUND, so the member
                // looks absent there; a null test admits every kind.
                if (admits && !admits(docOf(o))) return DISP_E_MEMBERNOTFOUND;
                return fn(docOf(o), c);
            }, std::move(decl)};
}

bool partOrAssembly(const seDocumentC& d) { return isPart(d) || isAssemblyDoc(d); }

HRESULT setPartPhysical(seDocumentC& d, seCallC& c) {
    if (HRESULT hr = c.needArgs(9, 9); FAILED(hr)) return hr;
    sePhysicalS v;
    // The order is volume, area, mass, then the centre from argument 3; the last five arguments
    // are only counted.
    if (FAILED(c.doubleArg(0, v.volume)) || FAILED(c.doubleArg(1, v.area)) || FAILED(c.doubleArg(2, v.mass)))
        return DISP_E_TYPEMISMATCH;
    v.centre = doublesOf(c, 3);
    d.services.partUserValues = v;
    // These values then come first in partMassOf and in assembly totals.
    d.services.hasPartUserValues = true;
    return S_OK;
}

// Model 103 (density given) and 36 (the material's density, or 0).
HRESULT computePhysical(seObjectC& o, seCallC& c, bool densityGiven) {
    seDocumentC* d = modelDocumentOf(o);
    // A model that belongs to no document gives E_UNEXPECTED.
    if (!d) return E_UNEXPECTED;
    if (HRESULT hr = c.needArgs(13, 13); FAILED(hr)) return hr;
    double density = 0;
    if (densityGiven) {
        // With a given density argument 0 supplies it; argument 1 is read by neither variant.
        if (FAILED(c.doubleArg(0, density))) return DISP_E_TYPEMISMATCH;
    } else {
        density = d->services.density;
    }
    sePhysicalS v;
    v.volume = d->body().volume;
    // Density 7.8 and volume 2 give mass 15.6; a part without a material has density 0 and so mass
    // 0.
    v.mass = density * v.volume;
    seVec3 centre = bodyCentre(*d);
    v.centre = {centre.x, centre.y, centre.z};
    d->services.modelValues = v;
    d->services.modelComputed = true;
    // The density used is stored back, so a call with a given density changes the document's
    // density for later calls and for partMassOf.
    d->services.density = density;
    HRESULT hr = S_OK;
    auto keep = [&hr](HRESULT r) {
        if (SUCCEEDED(hr)) hr = r;
    };
    // Mass goes to 2, volume to 3 and area 0 to 4, then centre to 5, zero vectors to 6 to 10, 0 to
    // 11 and a long 0 to 12; the first failure is returned.
    keep(writeDouble(c, 2, v.mass));
    keep(writeDouble(c, 3, v.volume));
    keep(writeDouble(c, 4, 0));
    keep(writeArrayArgument(c, 5, v.centre));
    for (size_t i = 6; i <= 10; ++i) keep(writeArrayArgument(c, i, {0, 0, 0}));
    keep(writeDouble(c, 11, 0));
    keep(writeLong(c, 12, 0));
    return hr;
}

}  // namespace

seInsightFileS* seInsightServerS::findFile(const std::wstring& name) {
    // Lookup ignores case and returns the first matching entry.
    for (auto& f : files)
        if (equalsNoCase(f.name, name)) return &f;
    return nullptr;
}

bool seInsightServerS::hasFolder(const std::wstring& name) const {
    for (const auto& f : folders)
        if (equalsNoCase(f, name)) return true;
    return false;
}

double partMassOf(seDocumentC& part) {
    auto& s = part.services;
    // Precedence: user values from SetPhysicalProperties, then the last model computation, then
    // density times body volume.
    if (s.hasPartUserValues) return s.partUserValues.mass;
    if (s.modelComputed) return s.modelValues.mass;
    return s.density * part.body().volume;
}

std::vector<seMemberS> applicationServiceMembers() {
    auto app = [](seObjectC& o) -> seApplicationC& { return static_cast<seApplicationC&>(o); };
    return {
        {L"ActiveDocumentType", did::application::ActiveDocumentType, seGet, [app](seObjectC& o, seCallC& c) -> HRESULT {
             seDocumentC* active = app(o).activeDocument();
             // With no active document the type reads as 0.
             c.returnLong(active ? active->type() : 0);
             return S_OK;
         }, declare(L"unconfirmed:")},
        {L"Insight", did::application::Insight, seGet, [app](seObjectC& o, seCallC& c) -> HRESULT {
             seApplicationC& a = app(o);
             // Without a server the property returns a null object rather than failing.
             if (!a.services.insight.present) {
                 c.returnObject(nullptr);
                 return S_OK;
             }
             // A new object is made on every read; its state lives in the application.
             auto insight = makeObject<seInsightC>(&a);
             c.returnObject(insight->dispatch());
             return S_OK;
         }, declare(L"unconfirmed:")},
        {L"MaterialTable", did::application::MaterialTable, seGet, [app](seObjectC& o, seCallC& c) -> HRESULT {
             // A new table object per read, backed by the application's material list.
             auto table = makeObject<seMaterialTableC>(&app(o));
             c.returnObject(table->dispatch());
             return S_OK;
         }, declare(L"unconfirmed:")},
    };
}

std::vector<seMemberS> documentsServiceMembers() {
    auto appOf = [](seObjectC& o) { return applicationOf(static_cast<seDocumentsC&>(o).applicationObject()); };
    return {
        {L"OpenWithTemplate", did::documents::OpenWithTemplate, seMethod, [appOf](seObjectC& o, seCallC& c) -> HRESULT {
             seApplicationC* app = appOf(o);
             if (!app) return E_UNEXPECTED;
             // Two or three arguments are allowed; the optional third is never read.
             if (HRESULT hr = c.needArgs(2, 3); FAILED(hr)) return hr;
             std::wstring file, templateFile;
             if (FAILED(c.stringArg(0, file)) || FAILED(c.stringArg(1, templateFile))) return DISP_E_TYPEMISMATCH;
             WIN32_FILE_ATTRIBUTE_DATA data;
             // The file must exist and not be a directory; the same attribute data supplies the
             // size recorded below.
             if (!GetFileAttributesExW(file.c_str(), GetFileExInfoStandard, &data) ||
                 (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY))
                 return HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND);
             seComPtrT<seDocumentC> doc;
             // The new part is created from the template, not from the file; the file is recorded
             // only as its imported body.
             if (HRESULT hr = app->documents()->add(progIdOfType(solidedge::documentTypePart), templateFile, doc); FAILED(hr))
                 return hr;
             doc->services.imported = true;
             doc->services.importedFile = fullPathOf(file);
             // The size joins the two 32-bit halves: high 1 and low 16 give 4294967312.
             doc->services.importedSize = (static_cast<long long>(data.nFileSizeHigh) << 32) | data.nFileSizeLow;
             doc->state().model.hasModel = true;
             doc->modelChanged();
             c.returnObject(doc->dispatch());
             return S_OK;
         }, declare(L"unconfirmed: bstr, bstr, var?")},
        {L"TemplateFolder", did::documents::TemplateFolder, seGet, [appOf](seObjectC& o, seCallC& c) -> HRESULT {
             seApplicationC* app = appOf(o);
             if (!app) return E_UNEXPECTED;
             c.returnString(app->services.templateFolder);
             return S_OK;
         }, declare(L"unconfirmed:")},
    };
}

std::vector<seMemberS> documentServiceMembers() {
    // Shared handler for members that take no arguments and do nothing else.
    auto noArguments = [](seDocumentC&, seCallC& c) { return c.needArgs(0, 0); };
    return {
        kindMember(L"Windows", did::document::DocumentWindows, seGet, nullptr, [](seDocumentC& d, seCallC& c) -> HRESULT {
            // A new collection per read; it reads the document's window each time it is asked.
            auto windows = makeObject<seDocumentWindowsC>(&d);
            c.returnObject(windows->dispatch());
            return S_OK;
        }, declare(L"unconfirmed:")),
        kindMember(L"UpdateModel", did::document::UpdateModel, seMethod, &partOrAssembly, noArguments, declare(L"unconfirmed:")),
        kindMember(L"SelectSet", did::assemblyDocument::SelectSet, seGet, &isAssemblyDoc, [](seDocumentC& d, seCallC& c) -> HRESULT {
            // A new SelectSet per read, while its contents live in the document's services.
            auto set = makeObject<seSelectSetC>(&d);
            c.returnObject(set->dispatch());
            return S_OK;
        }, declare(L"unconfirmed:")),
        kindMember(L"Queries", did::assemblyDocument::Queries, seGet, &isAssemblyDoc, [](seDocumentC& d, seCallC& c) -> HRESULT {
            seDocumentC* p = &d;
            // Cached, so repeated reads return the same Queries object.
            c.returnObject(d.cached(L"services:queries", [&]() -> seComPtrT<seObjectC> { return seComPtrT<seObjectC>::adopt(new seQueriesC(p)); }));
            return S_OK;
        }, declare(L"unconfirmed:")),
        kindMember(L"PhysicalProperties", did::assemblyDocument::PhysicalProperties, seGet, &isAssemblyDoc,
                   [](seDocumentC& d, seCallC& c) -> HRESULT {
                       seDocumentC* p = &d;
                       // Cached, so each read returns the same PhysicalProperties object, whose
                       // values live in the document's services.
                       c.returnObject(d.cached(L"services:physical", [&]() -> seComPtrT<seObjectC> {
                           return seComPtrT<seObjectC>::adopt(new seAssemblyPhysicalC(p));
                       }));
                       return S_OK;
                   }, declare(L"unconfirmed:")),
        kindMember(L"SetPhysicalProperties", did::partDocument::SetPhysicalProperties, seMethod, &isPart, &setPartPhysical,
                   declare(L"unconfirmed: &r8, &r8, &r8, &r8[], &r8[], &r8[], &r8[], &r8[], &r8[]")),
        kindMember(L"ImportedBodies", did::partDocument::ImportedBodies, seGet, &isPart, [](seDocumentC& d, seCallC& c) -> HRESULT {
            seDocumentC* p = &d;
            // Cached per document, like the body it hands out.
            c.returnObject(d.cached(L"services:importedbodies", [&]() -> seComPtrT<seObjectC> {
                return seComPtrT<seObjectC>::adopt(new seImportedBodiesC(p));
            }));
            return S_OK;
        }, declare(L"unconfirmed:")),
    };
}

std::vector<seMemberS> modelServiceMembers() {
    return {
        {L"ComputePhysicalProperties", did::model::ComputePhysicalProperties, seMethod,
         [](seObjectC& o, seCallC& c) { return computePhysical(o, c, false); }, declare(L"r8, r8, &r8, &r8, &r8, &r8[], &r8[], &r8[], &r8[], &r8[], &r8[], &r8, &i4")},
        {L"ComputePhysicalPropertiesWithDensity", did::model::ComputePhysicalPropertiesWithDensity, seMethod,
         [](seObjectC& o, seCallC& c) { return computePhysical(o, c, true); }, declare(L"r8, r8, &r8, &r8, &r8, &r8[], &r8[], &r8[], &r8[], &r8[], &r8[], &r8, &i4")},
        {L"Heal", did::model::Heal, seMethod, &healMember, declare(L"unconfirmed: bool, bool")},
    };
}

std::vector<seMemberS> viewServiceMembers() {
    auto state = [](seObjectC& o) -> seViewStateS& { return static_cast<seViewC&>(o).state; };
    return {
        {L"Fit", did::view::Fit, seMethod, [state](seObjectC& o, seCallC& c) -> HRESULT {
             if (!static_cast<seViewC&>(o).attached()) return E_UNEXPECTED;
             // The fit counter is raised before the argument count is checked.
             ++state(o).fits;
             return c.needArgs(0, 0);
         }, declare(L"unconfirmed:")},
        {L"BeginCameraDynamics", did::view::BeginCameraDynamics, seMethod,
         [](seObjectC&, seCallC& c) { return c.needArgs(0, 0); }, declare(L"unconfirmed:")},
        // The camera as a Long and sixteen doubles: read all by reference,
        // set all by value.
        {L"GetCamera", did::view::GetCamera, seMethod, [state](seObjectC& o, seCallC& c) -> HRESULT {
             if (HRESULT hr = c.needArgs(17, 17); FAILED(hr)) return hr;
             const seCameraS& camera = state(o).camera;
             // The Long goes to argument 0 and d[0..15] to arguments 1 to 16; the first failed
             // write stops the call and leaves later outputs unwritten.
             if (HRESULT hr = writeLong(c, 0, camera.c); FAILED(hr)) return hr;
             for (size_t i = 0; i < 16; ++i)
                 if (HRESULT hr = writeDouble(c, i + 1, camera.d[i]); FAILED(hr)) return hr;
             return S_OK;
         }, declare(L"&i4, &r8, &r8, &r8, &r8, &r8, &r8, &r8, &r8, &r8, &r8, &r8, &r8, &r8, &r8, &r8, &r8")},
        {L"SetCamera", did::view::SetCamera, seMethod, [state](seObjectC& o, seCallC& c) -> HRESULT {
             if (HRESULT hr = c.needArgs(17, 17); FAILED(hr)) return hr;
             seCameraS camera;
             // All seventeen values are read into a local camera first, so one bad argument leaves
             // the view's camera unchanged.
             if (FAILED(c.longArg(0, camera.c))) return DISP_E_TYPEMISMATCH;
             for (size_t i = 0; i < 16; ++i)
                 if (FAILED(c.doubleArg(i + 1, camera.d[i]))) return DISP_E_TYPEMISMATCH;
             state(o).camera = camera;
             return S_OK;
         }, declare(L"i4, r8, r8, r8, r8, r8, r8, r8, r8, r8, r8, r8, r8, r8, r8, r8, r8")},
        {L"ApplyNamedView", did::view::ApplyNamedView, seMethod, [state](seObjectC& o, seCallC& c) -> HRESULT {
             if (HRESULT hr = c.needArgs(1, 1); FAILED(hr)) return hr;
             std::wstring name;
             if (FAILED(c.stringArg(0, name))) return DISP_E_TYPEMISMATCH;
             // An unknown view name gives E_INVALIDARG and keeps both the camera and the recorded
             // view name.
             if (!turnCamera(state(o).camera, name)) return E_INVALIDARG;
             // The name is recorded as passed, in the caller's case.
             state(o).namedView = name;
             return S_OK;
         }, declare(L"unconfirmed: var")},
    };
}

}  // namespace sestandin
