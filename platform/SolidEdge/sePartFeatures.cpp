// Swept features, patterns, face styles, rounds and chamfers, PMI texts and
// groups of a part (sePart.h): views over the part's kept state
// (seSolid.h) that keep their document by a plain pointer, like the other
// objects of the model.
//
// Model: 24 and 25 the swept protrusions and cutouts (12 with 18
// arguments: n sketches, the profiles, a type per profile, an origin per
// sketch, ...); 55 the patterns (2: n, the features, the pattern profile,
// 0); 16 the rounds (11: n, edges, a radius per edge, four optional); 20
// the chamfers (232: n, edges, setback; 233: face, n, edges, two setbacks);
// 115 the groups (21: n, objects). Models: 242 a new model by a sweep.
// Profile: 98 (1) and 99 (6) add a rectangular or circular pattern.
// PartDocument: 24711 the face styles, 24708 (kind, out style), 24747 the
// PMI object. Face: 605 its style. Body: 516 (n, faces, style).
#include <cmath>
#include <functional>

#include "seCollection.h"
#include "seModel.h"
#include "sePart.h"
#include "seSizeBox.h"
#include "solidedge/seDispIds.h"
#include "solidedge/seIds.h"

namespace sestandin {

namespace did = solidedge::dispid;

namespace {

// --- arguments ---------------------------------------------------------------------

// The array an argument holds (by value, by reference, or in a variant
// reference); null without one.
SAFEARRAY* arrayOfArg(seCallC& c, size_t i) {
    // An index past the last argument gives null, so a left-out argument reads the same as one
    // that holds no array.
    if (i >= c.count()) return nullptr;
    const VARIANT& v = c.arg(i);
    // Only the VT_ARRAY bit is tested here, so an array of any element type passes. Each caller
    // checks the element type itself.
    if (!(V_VT(&v) & VT_ARRAY)) return nullptr;
    // A by-reference array may point at a null SAFEARRAY*. That case also yields null, and the
    // null pointer is not followed.
    return (V_VT(&v) & VT_BYREF) ? (V_ARRAYREF(&v) ? *V_ARRAYREF(&v) : nullptr) : V_ARRAY(&v);
}

// The elements of an array of objects (VT_DISPATCH, VT_UNKNOWN or variants
// holding objects); false for another array or none. Null elements stay.
bool objectsOfArg(seCallC& c, size_t i, std::vector<seComPtrT<IUnknown>>& out) {
    // out is cleared first. On a false return it may still hold the elements read before the one
    // that failed.
    out.clear();
    SAFEARRAY* a = arrayOfArg(c, i);
    // Only one-dimensional arrays are taken; an array of two dimensions returns false.
    if (!a || SafeArrayGetDim(a) != 1) return false;
    // hi starts one below lo, so the loop runs zero times if the bound calls leave them unset.
    // Bounds 1..3 give k = 1, 2, 3, three elements.
    long lo = 0, hi = -1;
    SafeArrayGetLBound(a, 1, &lo);
    SafeArrayGetUBound(a, 1, &hi);
    VARTYPE vt = VT_EMPTY;
    // The element type is read once for the whole array and decides how every element is fetched.
    SafeArrayGetVartype(a, &vt);
    for (long k = lo; k <= hi; ++k) {
        IUnknown* unknown = nullptr;
        if (vt == VT_DISPATCH || vt == VT_UNKNOWN) {
            // For an array of interface pointers, SafeArrayGetElement hands back a pointer it has
            // already AddRef'd. That reference is adopted below without another AddRef.
            if (FAILED(SafeArrayGetElement(a, &k, &unknown))) return false;
        } else if (vt == VT_VARIANT) {
            VARIANT e;
            VariantInit(&e);
            if (FAILED(SafeArrayGetElement(a, &k, &e))) return false;
            // A variant holding anything but a non-null object (a number, VT_EMPTY) leaves unknown
            // null. That slot becomes a null entry, not a failure.
            if ((V_VT(&e) == VT_DISPATCH || V_VT(&e) == VT_UNKNOWN) && V_UNKNOWN(&e)) {
                unknown = V_UNKNOWN(&e);
                // This AddRef balances the Release that VariantClear does on the copied variant,
                // leaving exactly one reference for adopt.
                unknown->AddRef();
            }
            VariantClear(&e);
        } else {
            return false;
        }
        // adopt takes over the reference without adding one. Null slots are pushed too, so out
        // keeps the array's length and order.
        out.push_back(seComPtrT<IUnknown>::adopt(unknown));
    }
    return true;
}

// The longs of an array argument.
bool longsOfArg(seCallC& c, size_t i, std::vector<long>& out) {
    out.clear();
    SAFEARRAY* a = arrayOfArg(c, i);
    if (!a || SafeArrayGetDim(a) != 1) return false;
    long lo = 0, hi = -1;
    SafeArrayGetLBound(a, 1, &lo);
    SafeArrayGetUBound(a, 1, &hi);
    for (long k = lo; k <= hi; ++k) {
        VARIANT e;
        VariantInit(&e);
        VARTYPE vt = VT_EMPTY;
        SafeArrayGetVartype(a, &vt);
        if (vt == VT_VARIANT) {
            if (FAILED(SafeArrayGetElement(a, &k, &e))) return false;
        } else {
            // In an array of plain values, the element is read straight into the variant's value
            // storage and tagged with the array's own type, so VariantChangeType below can convert
            // it.
            V_VT(&e) = vt;
            if (FAILED(SafeArrayGetElement(a, &k, &V_I4(&e)))) return false;
        }
        VARIANT l;
        VariantInit(&l);
        // With flags 0, VariantChangeType converts by value. A double 2.6 becomes 3, a string "7"
        // becomes 7, and text that is not a number fails.
        HRESULT hr = VariantChangeType(&l, &e, 0, VT_I4);
        VariantClear(&e);
        // One element that cannot be made a Long fails the whole array, and the caller sees false.
        if (FAILED(hr)) return false;
        out.push_back(V_I4(&l));
    }
    return true;
}

// The 2D origins of a sweep: an array of variants each holding an array
// of two doubles.
bool originsOfArg(seCallC& c, size_t i, std::vector<std::pair<double, double>>& out) {
    out.clear();
    SAFEARRAY* a = arrayOfArg(c, i);
    if (!a || SafeArrayGetDim(a) != 1) return false;
    VARTYPE vt = VT_EMPTY;
    SafeArrayGetVartype(a, &vt);
    // Each element must itself be a variant, since it has to carry an inner array.
    if (vt != VT_VARIANT) return false;
    long lo = 0, hi = -1;
    SafeArrayGetLBound(a, 1, &lo);
    SafeArrayGetUBound(a, 1, &hi);
    for (long k = lo; k <= hi; ++k) {
        VARIANT e;
        VariantInit(&e);
        if (FAILED(SafeArrayGetElement(a, &k, &e))) return false;
        // The inner array must be held by value and be non-null. A by-reference inner array is
        // refused.
        bool ok = (V_VT(&e) & VT_ARRAY) && !(V_VT(&e) & VT_BYREF) && V_ARRAY(&e);
        double xy[2] = {0, 0};
        if (ok) {
            long plo = 0, phi = -1;
            SafeArrayGetLBound(V_ARRAY(&e), 1, &plo);
            SafeArrayGetUBound(V_ARRAY(&e), 1, &phi);
            // The inner array must have exactly two elements: bounds 0..1 or 1..2 pass, bounds
            // 0..2 fail.
            ok = phi - plo + 1 == 2;
            for (long q = 0; ok && q < 2; ++q) {
                long at = plo + q;
                // The two coordinates are read in order, and the loop stops at the first read that
                // fails.
                ok = SUCCEEDED(SafeArrayGetElement(V_ARRAY(&e), &at, &xy[q]));
            }
        }
        // The copied element and its inner array are released before ok is checked, on both the
        // success and the failure path.
        VariantClear(&e);
        if (!ok) return false;
        out.push_back({xy[0], xy[1]});
    }
    return true;
}

// Reads n consecutive double arguments starting at from and narrows each one to float. For
// example, from 0 and n 3 read arguments 0, 1 and 2. The first failure is left in hr, and an empty
// vector is returned.
std::vector<float> floatsOf(seCallC& c, size_t from, size_t n, HRESULT& hr) {
    std::vector<float> out;
    hr = S_OK;
    for (size_t i = from; i < from + n; ++i) {
        double d = 0;
        if (FAILED(hr = c.doubleArg(i, d))) return {};
        out.push_back(float(d));
    }
    return out;
}

// --- a list over the part's state ------------------------------------------------------

class seStateListC final : public seCollectionT<seStateListC, seObjectC> {
public:
    // Count and items come from callbacks run on every call. The list stores no members of its
    // own, so it follows the model as features, blends, groups or styles are added.
    typedef std::function<long()> countF;
    typedef std::function<IDispatch*(long)> itemF;  // 1-based; null when out of range
    seStateListC(const seClassS& cls, seDocumentC* doc, std::wstring label, countF count, itemF item)
        : seCollectionT(cls), doc(doc), label_(std::move(label)), count_(std::move(count)), item_(std::move(item)) {}
    std::wstring label() const override { return label_; }
    size_t count() const { return size_t(count_()); }
    // at is 0-based while the item callback is 1-based, so at(0) asks for item 1.
    seComPtrT<seObjectC> at(size_t i) const { return seComPtrT<seObjectC>(seObjectC::fromUnknown(item_(long(i + 1)))); }
    // doc is public so that the Add members of each list class can reach the document through
    // as<seStateListC>.
    seDocumentC* doc;

private:
    std::wstring label_;
    countF count_;
    itemF item_;
};

// Hands d->cached a key and a factory for the list. The factory labels the list with the
// document's name, a space and the key, and gives it the class whose members callers will reach.
IDispatch* stateList(seDocumentC* d, const std::wstring& key, const seClassS& cls, seStateListC::countF count,
                     seStateListC::itemF item) {
    return d->cached(key, [&]() -> seComPtrT<seObjectC> {
        return seComPtrT<seObjectC>::adopt(new seStateListC(cls, d, d->name() + L" " + key, count, item));
    });
}

// An object of the part's state: its document and its index in a list.
class seStateObjectC : public seObjectC {
public:
    // What index means depends on the class. It is the feature index for a Pattern, the profile
    // index for a profile's pattern lists and patterns, and the index into blends, groups, face
    // styles or PMI texts for those. It is 0 for PMI and PMIWork.
    seStateObjectC(const seClassS& cls, seDocumentC* doc, size_t index, std::wstring label)
        : seObjectC(cls), doc(doc), index(index), label_(std::move(label)) {}
    std::wstring label() const override { return label_; }
    // The model is reached through the document on each call, so the object holds no reference
    // into the model's vectors.
    sePartModelS& model() const { return doc->state().model; }
    seDocumentC* doc;
    size_t index;

private:
    std::wstring label_;
};

// Same scheme as stateList: d->cached is given the key and a factory that makes a state object
// with the class, index and label passed in.
IDispatch* stateObject(seDocumentC* d, const std::wstring& key, const seClassS& cls, size_t index, const std::wstring& label) {
    return d->cached(key, [&]() -> seComPtrT<seObjectC> {
        return seComPtrT<seObjectC>::adopt(new seStateObjectC(cls, d, index, label));
    });
}

// Unchecked cast. It may only be given objects whose class was built for seStateObjectC, that is,
// objects made through stateObject.
seStateObjectC& stateOf(seObjectC& o) { return static_cast<seStateObjectC&>(o); }

// A get/put member over a text or a flag of the model item a state object
// stands for; field picks it out of the model by the object's index.
seMemberS stateTextMember(const wchar_t* name, DISPID id, std::wstring& (*field)(sePartModelS&, size_t)) {
    // field returns a reference into the model, so a put writes the model item in place, and a get
    // reads its current value.
    return {name, id, seGetPut, [field](seObjectC& o, seCallC& c) -> HRESULT {
                auto& s = stateOf(o);
                std::wstring& text = field(s.model(), s.index);
                if (c.kind == seGet) {
                    c.returnString(text);
                    return S_OK;
                }
                // For a put, stringValue writes the assigned value straight into the model's
                // string.
                return c.stringValue(text);
            }, declare(L"unconfirmed: = bstr")};
}
seMemberS stateFlagMember(const wchar_t* name, DISPID id, bool& (*field)(sePartModelS&, size_t)) {
    return {name, id, seGetPut, [field](seObjectC& o, seCallC& c) -> HRESULT {
                auto& s = stateOf(o);
                bool& flag = field(s.model(), s.index);
                if (c.kind == seGet) {
                    c.returnBool(flag);
                    return S_OK;
                }
                // For a put, boolValue writes the assigned value straight into the model's flag.
                return c.boolValue(flag);
            }, declare(L"unconfirmed: = bool")};
}

// --- swept features ------------------------------------------------------------------------

// The 18 arguments of a sweep: the number of sketches, the profiles, their
// types and the sketches' origins (arrays by value), a required VARIANT of
// any value (an empty one included; only a left-out one is refused), the
// sweep's settings (Longs, Doubles and two objects, all required) and two
// optional arguments.
const wchar_t* const sweepDecl =
    L"i4, arr, arr, arr, var, i4, i4, r8, disp, i4, r8, disp, i4, r8, i4, r8, var?, var?";

// The 18 arguments of a sweep into a feature of the kind.
HRESULT sweepArgs(seCallC& c, seDocumentC* d, seFeatureS& f) {
    // needArgs is given 18 as both bounds. Only the first four arguments are read into the
    // feature; the settings that follow are not read here.
    if (HRESULT hr = c.needArgs(18, 18); FAILED(hr)) return hr;
    // The sketch count goes straight into the feature. An argument that is not a Long gives
    // DISP_E_TYPEMISMATCH.
    if (FAILED(c.longArg(0, f.sweepSketches))) return DISP_E_TYPEMISMATCH;
    std::vector<seComPtrT<IUnknown>> profiles;
    // The profiles must be a non-empty array of objects. A non-object array, or no array, gives
    // E_INVALIDARG.
    if (!objectsOfArg(c, 1, profiles) || profiles.empty()) return E_INVALIDARG;
    for (auto& p : profiles) {
        sePartObjectS o = partObjectOf(p.get());
        // Every profile must be a profile of this same document. Its index into the model's
        // profiles is what the feature keeps.
        if (o.kind != sePartObjectS::kindE::profile || o.doc != d) return E_INVALIDARG;
        f.profiles.push_back(int(o.index));
    }
    // There is one sweep type per profile: two profiles need exactly two types.
    if (!longsOfArg(c, 2, f.sweepTypes) || f.sweepTypes.size() != profiles.size()) return E_INVALIDARG;
    // There is one origin per sketch, apart from the profile count. For example, three sketches
    // need three (u, v) pairs even with a single profile.
    if (!originsOfArg(c, 3, f.sweepOrigins) || long(f.sweepOrigins.size()) != f.sweepSketches) return E_INVALIDARG;
    // A NaN or infinite coordinate in any origin is refused through refuseNotFiniteArg, which
    // names argument 3.
    for (const auto& [u, v] : f.sweepOrigins)
        if (!std::isfinite(u) || !std::isfinite(v)) return refuseNotFiniteArg(c, 3);
    return S_OK;
}

// Two class objects that differ only in the feature kind their Add writes. Both are built on the
// first call and returned by reference after that.
const seClassS& sweptListClass(bool cutouts) {
    auto addMember = [](bool cutouts) {
        // Add fills a feature of the list's kind from the sweep arguments, lets partAddFeature
        // store it and report its index, and returns the feature object at that index.
        return seMemberS{L"Add", did::partFeatures::AddSwept, seMethod, [cutouts](seObjectC& o, seCallC& c) -> HRESULT {
                             seDocumentC* d = as<seStateListC>(o).doc;
                             seFeatureS f;
                             f.kind = cutouts ? seFeatureS::kindE::sweptCutout : seFeatureS::kindE::sweptProtrusion;
                             if (HRESULT hr = sweepArgs(c, d, f); FAILED(hr)) return hr;
                             size_t index = 0;
                             if (HRESULT hr = partAddFeature(c, d, f, index); FAILED(hr)) return hr;
                             c.returnObject(partFeatureObject(d, index));
                             return S_OK;
                         }, declare(sweepDecl)};
    };
    static const seClassS protrusions{L"SweptProtrusions", GUID_NULL, {}, {
        seStateListC::countMember(did::partFeatures::ListCount), seStateListC::itemMember(did::Item), addMember(false)}};
    static const seClassS cutoutList{L"SweptCutouts", GUID_NULL, {}, {
        seStateListC::countMember(did::partFeatures::ListCount), seStateListC::itemMember(did::Item), addMember(true)}};
    return cutouts ? cutoutList : protrusions;
}

// Collects, on every call, the indices of live features of one kind, skipping deleted ones. For
// example, sweeps at features 2, 5 and 7 with 5 deleted give {2, 7}, so Item(2) is feature 7.
std::vector<size_t> featuresOf(seDocumentC* d, seFeatureS::kindE kind) {
    std::vector<size_t> out;
    const auto& features = d->state().model.features;
    for (size_t i = 0; i < features.size(); ++i)
        if (features[i].kind == kind && !features[i].deleted) out.push_back(i);
    return out;
}

// Count and Item both rescan the model, so a Delete or a new feature shifts positions in the list
// at once.
IDispatch* featureKindList(seDocumentC* d, const std::wstring& key, const seClassS& cls, seFeatureS::kindE kind,
                           std::function<IDispatch*(seDocumentC*, size_t)> object) {
    return stateList(
        d, key, cls, [d, kind]() { return long(featuresOf(d, kind).size()); },
        [d, kind, object](long i) -> IDispatch* {
            auto list = featuresOf(d, kind);
            // Item 0, a negative item, or an item past the last gives null.
            if (i < 1 || size_t(i) > list.size()) return nullptr;
            return object(d, list[size_t(i - 1)]);
        });
}

// --- patterns --------------------------------------------------------------------------

const seClassS& patternClass() {
    static const seClassS cls{L"Pattern", SolidEdgePart::IID_Feature, {SolidEdgePart::IID_Pattern}, joinMembers({
        {L"Status", did::pattern::Status, seGet, [](seObjectC& o, seCallC& c) -> HRESULT {
             auto& p = stateOf(o);
             // Status takes zero or one argument. The argument is not read.
             if (HRESULT hr = c.needArgs(0, 1); FAILED(hr)) return hr;
             // The document's body is requested before the stored status is read and returned.
             p.doc->body();
             c.returnLong(p.model().features[p.index].status);
             return S_OK;
         }, declare(L"unconfirmed: var?")},
        {L"Delete", did::pattern::Delete, seMethod, [](seObjectC& o, seCallC&) -> HRESULT {
             auto& p = stateOf(o);
             // Delete only marks the feature, so the indices of the others, and of objects keyed
             // by them, stay as they were. featuresOf then leaves it out of every list.
             p.model().features[p.index].deleted = true;
             p.doc->modelChanged();
             return S_OK;
         }, declare(L"unconfirmed:")},
        {L"Name", 1042, seGet, [](seObjectC& o, seCallC& c) -> HRESULT {
             auto& p = stateOf(o);
             c.returnString(p.model().features[p.index].name);
             return S_OK;
         }},
    }, patternOccurrenceMembers())};
    return cls;
}

// One object per feature, keyed by the feature's index. Its label carries the feature's name as it
// was when the object was made.
IDispatch* patternObject(seDocumentC* d, size_t feature) {
    return stateObject(d, L"pattern:" + std::to_wstring(feature), patternClass(), feature,
                       L"Pattern " + d->state().model.features[feature].name);
}

const seClassS& patternsClass() {
    static const seClassS cls{L"Patterns", GUID_NULL, {}, {
        seStateListC::countMember(did::partFeatures::ListCount), seStateListC::itemMember(did::Item),
        {L"Add", did::partFeatures::AddPattern, seMethod, [](seObjectC& o, seCallC& c) -> HRESULT {
             seDocumentC* d = as<seStateListC>(o).doc;
             // Exactly four arguments are required. The fourth is not read.
             if (HRESULT hr = c.needArgs(4, 4); FAILED(hr)) return hr;
             long n = 0;
             std::vector<seComPtrT<IUnknown>> objects;
             // The count must be at least 1 and equal to the number of objects: n = 2 with three
             // objects fails.
             if (FAILED(c.longArg(0, n)) || !objectsOfArg(c, 1, objects) || n < 1 || size_t(n) != objects.size())
                 return E_INVALIDARG;
             seFeatureS f;
             f.kind = seFeatureS::kindE::pattern;
             for (auto& object : objects) {
                 sePartObjectS po = partObjectOf(object.get());
                 if (po.doc != d) return E_INVALIDARG;
                 // Sources may be features or threads of this document. They go into two lists,
                 // each keeping the order given.
                 if (po.kind == sePartObjectS::kindE::feature) f.patternSources.push_back(int(po.index));
                 else if (po.kind == sePartObjectS::kindE::thread) f.patternThreads.push_back(int(po.index));
                 else return E_INVALIDARG;
             }
             // The profile must be a plain VT_DISPATCH argument. Anything else passes null to
             // partObjectOf and fails the kind check below.
             sePartObjectS profile = partObjectOf(c.has(2) && V_VT(&c.arg(2)) == VT_DISPATCH ? V_DISPATCH(&c.arg(2)) : nullptr);
             // The profile must already carry a pattern, set by RectangularPatterns.Add or
             // CircularPatterns.Add. That call has to come before this one, or Add gives
             // E_INVALIDARG.
             if (profile.kind != sePartObjectS::kindE::profile || profile.doc != d ||
                 d->state().model.profiles[size_t(profile.index)].pattern.kind == seProfilePatternS::kindE::none)
                 return E_INVALIDARG;
             f.patternProfile = int(profile.index);
             size_t index = 0;
             if (HRESULT hr = partAddFeature(c, d, f, index); FAILED(hr)) return hr;
             // The caller gets the Pattern object for the new feature, not the generic feature
             // object.
             c.returnObject(patternObject(d, index));
             return S_OK;
         }, declare(L"unconfirmed: i4, disp[], disp, i4")},
    }};
    return cls;
}

// Profile patterns: the rectangular pattern (12, 13 its counts, 15
// suppresses, 16 its rectangle's lines) and the circular one (6 the copies,
// 9 suppresses, 1 its circle).
seProfilePatternS& patternOf(seStateObjectC& p) { return p.model().profiles[p.index].pattern; }

// Adds or removes occurrence n in the pattern's suppressed list, within low..high. For example, a
// 3 by 2 rectangular pattern allows 1..6. Suppressing an occurrence twice keeps a single entry,
// and releasing one that is not there changes nothing.
HRESULT suppress(seObjectC& o, seCallC& c, long low, long high) {
    auto& p = stateOf(o);
    long n = 0;
    bool on = false;
    // Argument 0 is the occurrence number, and the property's assigned value says whether it is
    // suppressed.
    if (FAILED(c.longArg(0, n)) || FAILED(c.boolValue(on))) return DISP_E_TYPEMISMATCH;
    if (n < low || n > high) return DISP_E_BADINDEX;
    auto& list = patternOf(p).suppressed;
    auto at = std::find(list.begin(), list.end(), n);
    if (on && at == list.end()) list.push_back(n);
    if (!on && at != list.end()) list.erase(at);
    // The model is reported changed even when the list was left as it was.
    p.doc->modelChanged();
    return S_OK;
}

// The pattern's own elements of the profile (made once): the rectangle's
// four lines or the circle.
std::vector<long>& patternElements(seStateObjectC& p) {
    // Once made, the element indices are kept in the pattern and returned as they are on later
    // calls.
    seProfileS& profile = p.model().profiles[p.index];
    seProfilePatternS& pt = profile.pattern;
    if (!pt.elements.empty()) return pt.elements;
    // Each new element goes onto the profile's own element list, and its position there is
    // recorded as a pattern element.
    auto add = [&](seElement2dS e) {
        profile.elements.push_back(e);
        pt.elements.push_back(long(profile.elements.size() - 1));
    };
    if (pt.kind == seProfilePatternS::kindE::rectangular) {
        // The corners run from (x, y) along the width, then up the height, and back. For x = 0, y
        // = 0, width 10 and height 5, the lines are (0,0)-(10,0), (10,0)-(10,5), (10,5)-(0,5) and
        // (0,5)-(0,0).
        double xs[4] = {pt.x, pt.x + pt.width, pt.x + pt.width, pt.x};
        double ys[4] = {pt.y, pt.y, pt.y + pt.height, pt.y + pt.height};
        for (int q = 0; q < 4; ++q) {
            seElement2dS e;
            e.kind = seElement2dS::kindE::line;
            // (q + 1) % 4 joins the fourth corner back to the first, closing the rectangle.
            e.x1 = xs[q], e.y1 = ys[q], e.x2 = xs[(q + 1) % 4], e.y2 = ys[(q + 1) % 4];
            add(e);
        }
    } else {
        seElement2dS e;
        e.kind = seElement2dS::kindE::circle;
        // The radius is the distance from the centre to the given point. A centre (0, 0) and a
        // point (3, 4) give r = 5.
        e.cx = pt.cx, e.cy = pt.cy, e.r = std::hypot(pt.px - pt.cx, pt.py - pt.cy);
        e.a0 = 0, e.sweep = 2 * 3.14159265358979323846;
        // The circle starts and ends at its rightmost point (cx + r, cy) and sweeps a full turn
        // from angle 0.
        e.x1 = e.x2 = e.cx + e.r, e.y1 = e.y2 = e.cy;
        add(e);
    }
    // The model is reported changed only when the elements are first made.
    p.doc->modelChanged();
    return pt.elements;
}

const seClassS& rectangularPatternClass() {
    static const seClassS cls{L"RectangularPattern", GUID_NULL, {}, {
        {L"Count1", did::rectangularPattern::Count1, seGet, [](seObjectC& o, seCallC& c) -> HRESULT {
             c.returnLong(patternOf(stateOf(o)).count1);
             return S_OK;
         }, declare(L"unconfirmed:")},
        {L"Count2", did::rectangularPattern::Count2, seGet, [](seObjectC& o, seCallC& c) -> HRESULT {
             c.returnLong(patternOf(stateOf(o)).count2);
             return S_OK;
         }, declare(L"unconfirmed:")},
        {L"Suppress", did::rectangularPattern::Suppress, sePut, [](seObjectC& o, seCallC& c) -> HRESULT {
             const seProfilePatternS& pt = patternOf(stateOf(o));
             // Occurrences are numbered 1 to count1 × count2; for example, 3 by 4 allows 1..12.
             return suppress(o, c, 1, pt.count1 * pt.count2);
         }, declare(L"unconfirmed: i4 = bool")},
        // Its four defining lines as an array of variants that starts at 1,
        // as the CAD system's arrays may.
        {L"Lines", did::rectangularPattern::Lines, seMethod, [](seObjectC& o, seCallC& c) -> HRESULT {
             auto& p = stateOf(o);
             std::vector<long> elements = patternElements(p);
             // A lower bound of 1 and one slot per element, so the four lines sit at positions 1
             // to 4.
             SAFEARRAYBOUND bound{ULONG(elements.size()), 1};
             SAFEARRAY* a = SafeArrayCreate(VT_VARIANT, 1, &bound);
             if (!a) return E_OUTOFMEMORY;
             for (long k = 0; k < long(elements.size()); ++k) {
                 VARIANT e;
                 V_VT(&e) = VT_DISPATCH;
                 V_DISPATCH(&e) = partProfileElement(p.doc, p.index, elements[size_t(k)]);
                 long at = k + 1;
                 // Each variant, holding one line's element object, is put at position k + 1.
                 SafeArrayPutElement(a, &at, &e);
             }
             VARIANT v;
             V_VT(&v) = VT_ARRAY | VT_VARIANT;
             V_ARRAY(&v) = a;
             c.returnVariant(v);
             SafeArrayDestroy(a);
             return S_OK;
         }, declare(L"unconfirmed:")},
    }};
    return cls;
}

const seClassS& circularPatternClass() {
    static const seClassS cls{L"CircularPattern", GUID_NULL, {}, {
        {L"Copies", did::circularPattern::Copies, seGet, [](seObjectC& o, seCallC& c) -> HRESULT {
             // Copies is the count less one: a count of 6 reports 5.
             c.returnLong(patternOf(stateOf(o)).count - 1);
             return S_OK;
         }, declare(L"unconfirmed:")},
        {L"Suppress", did::circularPattern::Suppress, sePut, [](seObjectC& o, seCallC& c) -> HRESULT {
             // The range is 1 to count − 1. With a count of 1 the range is empty, and every
             // occurrence is refused with DISP_E_BADINDEX.
             return suppress(o, c, 1, patternOf(stateOf(o)).count - 1);
         }, declare(L"unconfirmed: i4 = bool")},
        {L"Circle", did::circularPattern::Circle, seMethod, [](seObjectC& o, seCallC& c) -> HRESULT {
             auto& p = stateOf(o);
             // A circular pattern has a single element, the circle, so front() is that element.
             c.returnObject(partProfileElement(p.doc, p.index, patternElements(p).front()));
             return S_OK;
         }, declare(L"unconfirmed:")},
    }};
    return cls;
}

// A profile's pattern lists: 1 (98) and 6 (99) give the profile its pattern.
const seClassS& profilePatternsClass(bool circular) {
    // A profile holds one pattern. Add assigns a fresh one, which replaces any earlier pattern
    // together with its made elements and its suppressed list.
    static const seClassS rectangular{L"RectangularPatterns", GUID_NULL, {}, {
        {L"Add", did::profilePatterns::AddRectangular, seMethod, [](seObjectC& o, seCallC& c) -> HRESULT {
             auto& list = stateOf(o);
             // 10 to 14 arguments are accepted. The last four are not read.
             if (HRESULT hr = c.needArgs(10, 14); FAILED(hr)) return hr;
             seProfilePatternS pt;
             pt.kind = seProfilePatternS::kindE::rectangular;
             long two = 0;
             // Argument 5 is only checked to be a Long; its value is dropped.
             if (FAILED(c.longArg(5, two)) || FAILED(c.longArg(6, pt.count1)) || FAILED(c.longArg(7, pt.count2)))
                 return DISP_E_TYPEMISMATCH;
             // geometryArgs maps argument positions to fields: 0 and 1 the corner, 2 and 3 the
             // size, 4 the angle, and 8 and 9 the two spacings.
             if (HRESULT hr = geometryArgs(c, {{0, &pt.x}, {1, &pt.y}, {2, &pt.width}, {3, &pt.height}, {4, &pt.angle},
                                               {8, &pt.spacing1}, {9, &pt.spacing2}});
                 FAILED(hr))
                 return hr;
             // Both counts must be at least 1, so the Suppress range 1..count1 × count2 is never
             // empty.
             if (pt.count1 < 1 || pt.count2 < 1) return E_INVALIDARG;
             list.model().profiles[list.index].pattern = pt;
             list.doc->modelChanged();
             // The pattern object is keyed by the profile's index, so a profile has one
             // rectangular pattern object.
             c.returnObject(stateObject(list.doc, L"rectpattern:" + std::to_wstring(list.index), rectangularPatternClass(),
                                        list.index, L"RectangularPattern " + std::to_wstring(list.index + 1)));
             return S_OK;
         }, declare(L"unconfirmed: r8, r8, r8, r8, r8, i4, i4, i4, r8, r8, var?, var?, var?, var?")},
    }};
    static const seClassS circularList{L"CircularPatterns", GUID_NULL, {}, {
        {L"Add", did::profilePatterns::AddCircular, seMethod, [](seObjectC& o, seCallC& c) -> HRESULT {
             auto& list = stateOf(o);
             // Exactly eight arguments are required. Argument 5 is read only to check it is a
             // Long.
             if (HRESULT hr = c.needArgs(8, 8); FAILED(hr)) return hr;
             seProfilePatternS pt;
             pt.kind = seProfilePatternS::kindE::circular;
             long one = 0;
             if (FAILED(c.longArg(4, pt.sense)) || FAILED(c.longArg(5, one)) || FAILED(c.longArg(6, pt.count)))
                 return DISP_E_TYPEMISMATCH;
             // Arguments 0 and 1 are the centre, 2 and 3 a point giving the radius, and 7 the
             // angle. The sense and the count come from arguments 4 and 6.
             if (HRESULT hr = geometryArgs(c, {{0, &pt.cx}, {1, &pt.cy}, {2, &pt.px}, {3, &pt.py}, {7, &pt.angle}}); FAILED(hr))
                 return hr;
             // A count of at least 1 is required. A count of exactly 1 leaves Copies at 0.
             if (pt.count < 1) return E_INVALIDARG;
             list.model().profiles[list.index].pattern = pt;
             list.doc->modelChanged();
             c.returnObject(stateObject(list.doc, L"circpattern:" + std::to_wstring(list.index), circularPatternClass(),
                                        list.index, L"CircularPattern " + std::to_wstring(list.index + 1)));
             return S_OK;
         }, declare(L"unconfirmed: r8, r8, r8, r8, i4, i4, i4, r8")},
    }};
    return circular ? circularList : rectangular;
}

// --- rounds, chamfers, groups ---------------------------------------------------------------

const seClassS& blendClass(seBlendS::kindE kind) {
    // Round and Chamfer have no members of their own beyond what the class machinery gives.
    static const seClassS round{L"Round", SolidEdgePart::IID_Feature, {}, {}};
    static const seClassS chamfer{L"Chamfer", SolidEdgePart::IID_Feature, {}, {}};
    // Both chamfer kinds, equal and unequal, map to the Chamfer class.
    return kind == seBlendS::kindE::round ? round : chamfer;
}

// Rounds and chamfers share one numbering in the blends list. For example, a round added first and
// a chamfer second are labelled "Round 1" and "Chamfer 2".
IDispatch* blendObject(seDocumentC* d, size_t index) {
    const seBlendS& b = d->state().model.blends[index];
    return stateObject(d, L"blend:" + std::to_wstring(index), blendClass(b.kind), index,
                       std::wstring(b.kind == seBlendS::kindE::round ? L"Round " : L"Chamfer ") + std::to_wstring(index + 1));
}

// The body edges of an edge array argument with their count in argument
// n; E_INVALIDARG for an empty or mismatched array or a foreign edge.
HRESULT edgesArg(seCallC& c, size_t countArg, size_t arrayArg, seDocumentC* d, std::vector<int>& out) {
    long n = 0;
    std::vector<seComPtrT<IUnknown>> objects;
    // The count must match the array length and the array must not be empty: n = 2 with three
    // edges gives E_INVALIDARG.
    if (FAILED(c.longArg(countArg, n)) || !objectsOfArg(c, arrayArg, objects) || objects.empty() || size_t(n) != objects.size())
        return E_INVALIDARG;
    for (auto& object : objects) {
        sePartObjectS e = partObjectOf(object.get());
        // Each edge must be an edge of this document with a non-negative index.
        if (e.kind != sePartObjectS::kindE::edge || e.doc != d || e.index < 0) return E_INVALIDARG;
        out.push_back(int(e.index));
    }
    return S_OK;
}

IDispatch* addBlend(seDocumentC* d, seBlendS b) {
    // Every kind of blend is appended to the same list. Its position there is the index of the
    // returned object.
    auto& blends = d->state().model.blends;
    blends.push_back(std::move(b));
    return blendObject(d, blends.size() - 1);
}

const seClassS& roundsClass() {
    static const seClassS cls{L"Rounds", GUID_NULL, {}, {
        seStateListC::countMember(did::partFeatures::ListCount), seStateListC::itemMember(did::Item),
        {L"Add", did::partFeatures::AddRound, seMethod, [](seObjectC& o, seCallC& c) -> HRESULT {
             seDocumentC* d = as<seStateListC>(o).doc;
             // 3 to 7 arguments are accepted. The last four are not read.
             if (HRESULT hr = c.needArgs(3, 7); FAILED(hr)) return hr;
             seBlendS b;
             b.kind = seBlendS::kindE::round;
             if (HRESULT hr = edgesArg(c, 0, 1, d, b.edges); FAILED(hr)) return hr;
             // Argument 2 is read as an array of values, with E_INVALIDARG given as the code to
             // fail with.
             if (HRESULT hr = geometryArray(c, 2, b.values, E_INVALIDARG); FAILED(hr)) return hr;
             // There is one radius per edge: three edges need three radii.
             if (b.values.size() != b.edges.size()) return E_INVALIDARG;
             c.returnObject(addBlend(d, b));
             return S_OK;
         }, declare(L"unconfirmed: i4, disp[], r8[], var?, var?, var?, var?")},
    }};
    return cls;
}

const seClassS& chamfersClass() {
    static const seClassS cls{L"Chamfers", GUID_NULL, {}, {
        seStateListC::countMember(did::partFeatures::ListCount), seStateListC::itemMember(did::Item),
        {L"AddEqualSetback", did::partFeatures::AddEqualChamfer, seMethod, [](seObjectC& o, seCallC& c) -> HRESULT {
             seDocumentC* d = as<seStateListC>(o).doc;
             if (HRESULT hr = c.needArgs(3, 3); FAILED(hr)) return hr;
             seBlendS b;
             b.kind = seBlendS::kindE::equalChamfer;
             if (HRESULT hr = edgesArg(c, 0, 1, d, b.edges); FAILED(hr)) return hr;
             double setback = 0;
             // The single setback is stored as the blend's only value.
             if (HRESULT hr = geometryArgs(c, {{2, &setback}}); FAILED(hr)) return hr;
             b.values = {setback};
             c.returnObject(addBlend(d, b));
             return S_OK;
         }, declare(L"unconfirmed: i4, disp[], r8")},
        {L"AddUnequalSetback", did::partFeatures::AddUnequalChamfer, seMethod, [](seObjectC& o, seCallC& c) -> HRESULT {
             seDocumentC* d = as<seStateListC>(o).doc;
             if (HRESULT hr = c.needArgs(5, 5); FAILED(hr)) return hr;
             seBlendS b;
             b.kind = seBlendS::kindE::unequalChamfer;
             // The face must be a plain VT_DISPATCH face of this document. The chamfer keeps the
             // face's id, not its index.
             sePartObjectS face = partObjectOf(c.has(0) && V_VT(&c.arg(0)) == VT_DISPATCH ? V_DISPATCH(&c.arg(0)) : nullptr);
             if (face.kind != sePartObjectS::kindE::face || face.doc != d) return E_INVALIDARG;
             b.faceId = face.faceId;
             // The face takes argument 0, so the edge count and the edge array move to arguments 1
             // and 2.
             if (HRESULT hr = edgesArg(c, 1, 2, d, b.edges); FAILED(hr)) return hr;
             double s1 = 0, s2 = 0;
             if (HRESULT hr = geometryArgs(c, {{3, &s1}, {4, &s2}}); FAILED(hr)) return hr;
             // The two setbacks are stored in argument order: value 0 from argument 3, value 1
             // from argument 4.
             b.values = {s1, s2};
             c.returnObject(addBlend(d, b));
             return S_OK;
         }, declare(L"unconfirmed: disp, i4, disp[], r8, r8")},
    }};
    return cls;
}

const seClassS& groupClass() {
    static const seClassS cls{L"Group", GUID_NULL, {}, {
        stateTextMember(L"Name", did::group::Name,
                        [](sePartModelS& m, size_t i) -> std::wstring& { return m.groups[i].name; }),
    }};
    return cls;
}

IDispatch* groupObject(seDocumentC* d, size_t index) {
    // One Group object per group index, labelled by its 1-based position.
    return stateObject(d, L"group:" + std::to_wstring(index), groupClass(), index, L"Group " + std::to_wstring(index + 1));
}

// A model's groups: a class of its own name, apart from a sheet's Groups.
const seClassS& groupsClass() {
    static const seClassS cls{L"ModelGroups", GUID_NULL, {}, {
        seStateListC::countMember(did::partFeatures::ListCount), seStateListC::itemMember(did::Item),
        {L"Add", did::partFeatures::AddGroup, seMethod, [](seObjectC& o, seCallC& c) -> HRESULT {
             seDocumentC* d = as<seStateListC>(o).doc;
             if (HRESULT hr = c.needArgs(2, 2); FAILED(hr)) return hr;
             long n = 0;
             std::vector<seComPtrT<IUnknown>> objects;
             // The count must match the number of objects, and at least one is needed.
             if (FAILED(c.longArg(0, n)) || !objectsOfArg(c, 1, objects) || objects.empty() || size_t(n) != objects.size())
                 return E_INVALIDARG;
             auto& groups = d->state().model.groups;
             seGroupS g;
             // The default name counts the groups already there: with two groups, the new one is
             // named "Group3".
             g.name = L"Group" + std::to_wstring(groups.size() + 1);
             for (auto& object : objects) {
                 seObjectC* so = seObjectC::fromUnknown(object.get());
                 if (!so) return E_INVALIDARG;
                 // The group stores the label each object has now, as text, not a reference to the
                 // object.
                 g.members.push_back(so->label());
             }
             groups.push_back(g);
             c.returnObject(groupObject(d, groups.size() - 1));
             return S_OK;
         }, declare(L"i4, &disp[]")},
        // A group from a first to a last object of the part (a coordinate
        // system, a feature, a reference plane): it keeps the two.
        {L"AddByRange", did::partFeatures::AddGroupFromTo, seMethod, [](seObjectC& o, seCallC& c) -> HRESULT {
             seDocumentC* d = as<seStateListC>(o).doc;
             if (HRESULT hr = c.needArgs(2, 2); FAILED(hr)) return hr;
             seGroupS g;
             for (int i = 0; i < 2; ++i) {
                 // Both arguments must be plain VT_DISPATCH objects of this program. The first is
                 // stored, then the last.
                 seObjectC* so = V_VT(&c.arg(i)) == VT_DISPATCH ? seObjectC::fromUnknown(V_DISPATCH(&c.arg(i))) : nullptr;
                 if (!so) return E_INVALIDARG;
                 g.members.push_back(so->label());
             }
             auto& groups = d->state().model.groups;
             g.name = L"Group" + std::to_wstring(groups.size() + 1);
             groups.push_back(g);
             c.returnObject(groupObject(d, groups.size() - 1));
             return S_OK;
         }, declare(L"unconfirmed: disp, disp")},
    }};
    return cls;
}

// --- face styles -----------------------------------------------------------------------

const seClassS& faceStyleClass() {
    auto colour = [](const wchar_t* name, DISPID id) {
        // Each SetColourN call appends a record tagged with its own DISPID. Calling one twice
        // leaves two records, not one replaced.
        return seMemberS{name, id, seMethod, [id](seObjectC& o, seCallC& c) -> HRESULT {
                             auto& s = stateOf(o);
                             HRESULT hr = S_OK;
                             // Three floats are read from arguments 0 to 2; the first that fails
                             // is returned as the error.
                             std::vector<float> rgb = floatsOf(c, 0, 3, hr);
                             if (FAILED(hr)) return hr;
                             s.model().faceStyles[s.index].colours.push_back({long(id), rgb});
                             return S_OK;
                         }, declare(L"unconfirmed: r4, r4, r4")};
    };
    static const seClassS cls{L"FaceStyle", SolidEdgePart::IID_FaceStyle, {}, {
        stateTextMember(L"Name", did::faceStyle::Name,
                        [](sePartModelS& m, size_t i) -> std::wstring& { return m.faceStyles[i].name; }),
        colour(L"SetColour1", did::faceStyle::Colour1),
        colour(L"SetColour2", did::faceStyle::Colour2),
        colour(L"SetColour3", did::faceStyle::Colour3),
        colour(L"SetColour4", did::faceStyle::Colour4),
        {L"Value25", did::faceStyle::Value25, seGetPut, [](seObjectC& o, seCallC& c) -> HRESULT {
             auto& s = stateOf(o);
             seFaceStyleS& style = s.model().faceStyles[s.index];
             if (c.kind == seGet) {
                 c.returnDouble(style.value25);
                 return S_OK;
             }
             double v = 0;
             // A put takes the assigned value. A call of any other kind takes the value from
             // argument 0.
             HRESULT hr = c.kind == sePut ? c.doubleValue(v) : c.doubleArg(0, v);
             if (FAILED(hr)) return hr;
             // The value is kept as a float, so a double is narrowed to the nearest float.
             style.value25 = float(v);
             return S_OK;
         }},
    }};
    return cls;
}

// A part whose state came without styles gets "Default" when first asked.
sePartModelS& styledModel(seDocumentC* d) {
    // Runs only while there are no styles at all. It adds "Default" at index 0 and points both the
    // body style and the default style at it, so later calls add nothing.
    sePartModelS& m = d->state().model;
    if (m.faceStyles.empty()) {
        seFaceStyleS style;
        style.name = L"Default";
        m.faceStyles.push_back(style);
        m.bodyStyle = m.defaultStyle = 0;
    }
    return m;
}

IDispatch* faceStyleObject(seDocumentC* d, long index) {
    sePartModelS& m = styledModel(d);
    // An index outside the styles gives null. FaceStyles Item passes i − 1, so Item(0) asks for −1
    // and gets null.
    if (index < 0 || size_t(index) >= m.faceStyles.size()) return nullptr;
    return stateObject(d, L"facestyle:" + std::to_wstring(index), faceStyleClass(), size_t(index),
                       L"FaceStyle " + m.faceStyles[size_t(index)].name);
}

// The index of a face style object of the document; -1 for another object.
long faceStyleIndex(seDocumentC* d, IUnknown* object) {
    seObjectC* o = seObjectC::fromUnknown(object);
    // The object is recognised by the identity of its class object, so only objects made with
    // faceStyleClass match.
    if (!o || &o->classInfo() != &faceStyleClass()) return -1;
    auto& s = stateOf(*o);
    // A face style of another document also gives −1.
    return s.doc == d ? long(s.index) : -1;
}

const seClassS& faceStylesClass() {
    static const seClassS cls{L"FaceStyles", SolidEdgePart::IID_FaceStyles, {}, {
        seStateListC::countMember(did::faceStyles::Count), seStateListC::itemMember(did::faceStyles::Item),
        {L"Add", did::faceStyles::Add, seMethod, [](seObjectC& o, seCallC& c) -> HRESULT {
             seDocumentC* d = as<seStateListC>(o).doc;
             std::wstring name, parent;
             // The name is required and the parent is optional; one or two arguments are accepted.
             if (HRESULT hr = c.needArgs(1, 2); FAILED(hr)) return hr;
             if (FAILED(c.stringArg(0, name)) || (c.has(1) && FAILED(c.stringArg(1, parent)))) return DISP_E_TYPEMISMATCH;
             sePartModelS& m = styledModel(d);
             seFaceStyleS style;
             // The whole style is copied, colours and Value25 included. If several styles bear the
             // parent's name, the last one wins. With none matching, the new style starts blank.
             for (const auto& s : m.faceStyles)
                 if (s.name == parent) style = s;  // the parent's colours
             // The copied name and parent are then replaced by the new style's own.
             style.name = name;
             style.parent = parent;
             m.faceStyles.push_back(style);
             c.returnObject(faceStyleObject(d, long(m.faceStyles.size() - 1)));
             return S_OK;
         }, declare(L"unconfirmed: bstr, bstr")},
    }};
    return cls;
}

// Writes an object into a by-reference argument (IDispatch** or a variant).
HRESULT writeObjectArg(seCallC& c, size_t i, IDispatch* object) {
    if (i >= c.count()) return DISP_E_PARAMNOTFOUND;
    VARIANT* v = c.args[i];
    // For an IDispatch** argument, the old pointer is released and the new one stored with its own
    // reference, so the caller ends up holding one reference.
    if (V_VT(v) == (VT_BYREF | VT_DISPATCH)) {
        if (*V_DISPATCHREF(v)) (*V_DISPATCHREF(v))->Release();
        *V_DISPATCHREF(v) = object;
        if (object) object->AddRef();
        return S_OK;
    }
    // Otherwise refTarget gives the variant the argument refers to, if any. It is cleared and then
    // set to hold the object.
    if (VARIANT* t = c.refTarget(i)) {
        VariantClear(t);
        V_VT(t) = VT_DISPATCH;
        V_DISPATCH(t) = object;
        if (object) object->AddRef();
        return S_OK;
    }
    // An argument that is neither kind of reference gets DISP_E_TYPEMISMATCH.
    return DISP_E_TYPEMISMATCH;
}

// --- PMI texts ---------------------------------------------------------------------------

sePmiAttachS callAttachOf(seCallC& c, HRESULT& hr) {
    sePmiAttachS a;
    // Argument 0 must be an object of this program, given as a dispatch or unknown pointer.
    seObjectC* o = c.has(0) && (V_VT(&c.arg(0)) == VT_DISPATCH || V_VT(&c.arg(0)) == VT_UNKNOWN)
                       ? seObjectC::fromUnknown(V_UNKNOWN(&c.arg(0)))
                       : nullptr;
    hr = o ? S_OK : E_INVALIDARG;
    if (!o) return a;
    // The attachment keeps the object's current label, not the object.
    a.object = o->label();
    // The flag and x, y, z come from arguments 1 to 4, and the first failure stays in hr. On
    // failure, a holds only the fields read before it.
    if (FAILED(hr = c.boolArg(1, a.flag)) || FAILED(hr = c.doubleArg(2, a.x)) || FAILED(hr = c.doubleArg(3, a.y)) ||
        FAILED(hr = c.doubleArg(4, a.z)))
        return a;
    return a;
}

const seClassS& pmiWorkClass() {
    static const seClassS cls{L"PMIWork", GUID_NULL, {}, {
        {L"SetPlane", did::pmi::SetPlane, seMethod, [](seObjectC& o, seCallC& c) -> HRESULT {
             auto& w = stateOf(o);
             sePartObjectS plane = partObjectOf(c.has(0) && V_VT(&c.arg(0)) == VT_DISPATCH ? V_DISPATCH(&c.arg(0)) : nullptr);
             // The plane must be a reference plane of the work object's own document.
             if (plane.kind != sePartObjectS::kindE::refPlane || plane.doc != w.doc) return E_INVALIDARG;
             w.model().pmiWork.plane = int(plane.index);
             return S_OK;
         }, declare(L"unconfirmed: disp")},
        {L"Reset", did::pmi::Reset, seMethod, [](seObjectC& o, seCallC&) -> HRESULT {
             // Reset puts back a default-built work state, which drops the plane and every
             // attachment.
             stateOf(o).model().pmiWork = sePmiWorkS();
             return S_OK;
         }, declare(L"unconfirmed:")},
        {L"AddAttach", did::pmi::AddAttach, seMethod, [](seObjectC& o, seCallC& c) -> HRESULT {
             HRESULT hr = S_OK;
             sePmiAttachS a = callAttachOf(c, hr);
             if (FAILED(hr)) return hr;
             // Attachments accumulate across calls until Reset.
             stateOf(o).model().pmiWork.attach.push_back(a);
             return S_OK;
         }, declare(L"unconfirmed: disp, bool, r8, r8, r8")},
    }};
    return cls;
}

const seClassS& pmiTextClass() {
    // Reads three consecutive double arguments into out, which is cleared first. A failure leaves
    // only the values read before it.
    auto doubles = [](seCallC& c, size_t from, std::vector<double>& out) -> HRESULT {
        out.clear();
        for (size_t i = from; i < from + 3; ++i) {
            double d = 0;
            if (HRESULT hr = c.doubleArg(i, d); FAILED(hr)) return hr;
            out.push_back(d);
        }
        return S_OK;
    };
    static const seClassS cls{L"PMIText", GUID_NULL, {}, {
        {L"SetPosition", did::pmi::TextPosition, seMethod, [doubles](seObjectC& o, seCallC& c) -> HRESULT {
             auto& t = stateOf(o);
             sePmiTextS& text = t.model().pmiTexts[t.index];
             // Argument 0 is the position kind, and the three coordinates follow in arguments 1 to
             // 3.
             if (FAILED(c.longArg(0, text.positionKind))) return DISP_E_TYPEMISMATCH;
             return doubles(c, 1, text.position);
         }, declare(L"unconfirmed: i4, r8, r8, r8")},
        {L"SetOffset", did::pmi::TextOffset, seMethod, [doubles](seObjectC& o, seCallC& c) -> HRESULT {
             auto& t = stateOf(o);
             // The offset's three coordinates are arguments 0 to 2.
             return doubles(c, 0, t.model().pmiTexts[t.index].offset);
         }, declare(L"unconfirmed: r8, r8, r8")},
        stateFlagMember(L"Shown", did::pmi::TextShown,
                        [](sePartModelS& m, size_t i) -> bool& { return m.pmiTexts[i].shown; }),
        stateTextMember(L"Text", did::pmi::Text,
                        [](sePartModelS& m, size_t i) -> std::wstring& { return m.pmiTexts[i].text; }),
    }};
    return cls;
}

IDispatch* pmiTextObject(seDocumentC* d, size_t index) {
    return stateObject(d, L"pmitext:" + std::to_wstring(index), pmiTextClass(), index, L"PMIText " + std::to_wstring(index + 1));
}

const seClassS& pmiTextsClass() {
    static const seClassS cls{L"PMITexts", SolidEdgePart::IID_PMITexts, {}, {
        seStateListC::countMember(did::partFeatures::ListCount), seStateListC::itemMember(did::Item),
        {L"Work", did::pmi::Work, seGet, [](seObjectC& o, seCallC& c) -> HRESULT {
             seDocumentC* d = as<seStateListC>(o).doc;
             // Work is keyed "pmiwork" with index 0. It stands for the document's single work
             // state and holds no data of its own.
             c.returnObject(stateObject(d, L"pmiwork", pmiWorkClass(), 0, L"PMIWork"));
             return S_OK;
         }, declare(L"unconfirmed:")},
        {L"Add", did::pmi::AddText, seMethod, [](seObjectC& o, seCallC& c) -> HRESULT {
             seDocumentC* d = as<seStateListC>(o).doc;
             seObjectC* work = c.has(0) && V_VT(&c.arg(0)) == VT_DISPATCH ? seObjectC::fromUnknown(V_DISPATCH(&c.arg(0))) : nullptr;
             // The argument only has to be a PMIWork object. The plane and attachments are taken
             // from this document's model.
             if (!work || &work->classInfo() != &pmiWorkClass()) return E_INVALIDARG;
             sePartModelS& m = d->state().model;
             sePmiTextS text;
             text.plane = m.pmiWork.plane;
             // The attachments are copied and the work state is left as it is, so the next text
             // gets the same attachments unless Reset runs first.
             text.attach = m.pmiWork.attach;
             m.pmiTexts.push_back(text);
             c.returnObject(pmiTextObject(d, m.pmiTexts.size() - 1));
             return S_OK;
         }, declare(L"unconfirmed: disp")},
    }};
    return cls;
}

// Handed to pmiDimensionMembers so that those members can reach the document from the PMI object.
seDocumentC* pmiDocument(seObjectC& o) { return stateOf(o).doc; }

const seClassS& pmiClass() {
    static const seClassS cls{L"PMI", GUID_NULL, {}, joinMembers({
        {L"Texts", did::pmi::Texts, seGet, [](seObjectC& o, seCallC& c) -> HRESULT {
             seDocumentC* d = stateOf(o).doc;
             // Count is the number of PMI texts. Item i is text i − 1, and null outside 1..count.
             c.returnObject(stateList(d, L"pmitexts", pmiTextsClass(), [d]() { return long(d->state().model.pmiTexts.size()); },
                                      [d](long i) -> IDispatch* {
                                          if (i < 1 || size_t(i) > d->state().model.pmiTexts.size()) return nullptr;
                                          return pmiTextObject(d, size_t(i - 1));
                                      }));
             return S_OK;
         }, declare(L"unconfirmed:")},
    }, pmiDimensionMembers(&pmiDocument))};
    return cls;
}

// Wraps a member of a document that only a part document answers. Any other document gets
// DISP_E_MEMBERNOTFOUND, as though the member were not there.
seMemberS partOnly(const wchar_t* name, DISPID id, WORD kinds, std::function<HRESULT(seDocumentC&, seCallC&)> fn,
                   seDeclS decl = {}) {
    return {name, id, kinds, [fn](seObjectC& o, seCallC& c) -> HRESULT {
                auto& d = static_cast<seDocumentC&>(o);
                if (!isPart(d)) return DISP_E_MEMBERNOTFOUND;
                return fn(d, c);
            }, std::move(decl)};
}

}  // namespace

std::vector<seMemberS> modelFeatureMembers() {
    auto list = [](const wchar_t* name, DISPID id, std::function<IDispatch*(seDocumentC*)> make, seDeclS decl = {}) {
        return seMemberS{name, id, seGet, [make](seObjectC& o, seCallC& c) -> HRESULT {
                             // Each list is reached from a model object. When no document can be
                             // found for it, the member gives E_UNEXPECTED.
                             seDocumentC* d = modelDocumentOf(o);
                             if (!d) return E_UNEXPECTED;
                             c.returnObject(make(d));
                             return S_OK;
                         }, std::move(decl)};
    };
    return {
        list(L"SweptProtrusions", did::partFeatures::SweptProtrusions, [](seDocumentC* d) {
            // Each list's key names its feature kind, so the document keeps one list per kind.
            return featureKindList(d, L"features:SweptProtrusion", sweptListClass(false), seFeatureS::kindE::sweptProtrusion,
                                   partFeatureObject);
        }, declare(L"unconfirmed:")),
        list(L"SweptCutouts", did::partFeatures::SweptCutouts, [](seDocumentC* d) {
            return featureKindList(d, L"features:SweptCutout", sweptListClass(true), seFeatureS::kindE::sweptCutout,
                                   partFeatureObject);
        }, declare(L"unconfirmed:")),
        list(L"Patterns", did::partFeatures::Patterns, [](seDocumentC* d) {
            return featureKindList(d, L"features:Pattern", patternsClass(), seFeatureS::kindE::pattern, patternObject);
        }, declare(L"unconfirmed:")),
        list(L"Rounds", did::partFeatures::Rounds, [](seDocumentC* d) {
            // Rounds counts and yields every blend, chamfers included.
            return stateList(d, L"rounds", roundsClass(), [d]() { return long(d->state().model.blends.size()); },
                             [d](long i) -> IDispatch* {
                                 if (i < 1 || size_t(i) > d->state().model.blends.size()) return nullptr;
                                 return blendObject(d, size_t(i - 1));
                             });
        }, declare(L"unconfirmed:")),
        list(L"Chamfers", did::partFeatures::Chamfers, [](seDocumentC* d) {
            // Chamfers counts and yields every blend, rounds included.
            return stateList(d, L"chamfers", chamfersClass(), [d]() { return long(d->state().model.blends.size()); },
                             [d](long i) -> IDispatch* {
                                 if (i < 1 || size_t(i) > d->state().model.blends.size()) return nullptr;
                                 return blendObject(d, size_t(i - 1));
                             });
        }, declare(L"unconfirmed:")),
        list(L"Groups", did::partFeatures::Groups, [](seDocumentC* d) {
            return stateList(d, L"groups", groupsClass(), [d]() { return long(d->state().model.groups.size()); },
                             [d](long i) -> IDispatch* {
                                 if (i < 1 || size_t(i) > d->state().model.groups.size()) return nullptr;
                                 return groupObject(d, size_t(i - 1));
                             });
        }, declare(L"unconfirmed:")),
    };
}

std::vector<seMemberS> modelsFeatureMembers() {
    return {
        {L"AddSweptProtrusion", did::partFeatures::AddSweptModel, seMethod, [](seObjectC& o, seCallC& c) -> HRESULT {
             // Works like the swept lists' Add, but on the models list. After the feature is
             // stored, it returns the model object rather than the feature.
             seDocumentC* d = partListDocument(o);
             if (!d) return E_UNEXPECTED;
             seFeatureS f;
             f.kind = seFeatureS::kindE::sweptProtrusion;
             if (HRESULT hr = sweepArgs(c, d, f); FAILED(hr)) return hr;
             size_t index = 0;
             if (HRESULT hr = partAddFeature(c, d, f, index); FAILED(hr)) return hr;
             c.returnObject(partModelObject(d));
             return S_OK;
         }, declare(sweepDecl)},
    };
}

std::vector<seMemberS> profilePatternMembers() {
    auto list = [](const wchar_t* name, DISPID id, bool circular, seDeclS decl = {}) {
        return seMemberS{name, id, seGet, [circular](seObjectC& o, seCallC& c) -> HRESULT {
                             // The profile is found from the object's own dispatch pointer. Any
                             // object that is not a profile gives E_UNEXPECTED.
                             sePartObjectS p = partObjectOf(o.dispatch());
                             if (p.kind != sePartObjectS::kindE::profile) return E_UNEXPECTED;
                             // The key combines the kind with the profile's index, so each profile
                             // has one list of each kind.
                             c.returnObject(stateObject(p.doc, (circular ? L"circpatterns:" : L"rectpatterns:") + std::to_wstring(p.index),
                                                        profilePatternsClass(circular), size_t(p.index),
                                                        (circular ? L"CircularPatterns " : L"RectangularPatterns ") +
                                                            std::to_wstring(p.index + 1)));
                             return S_OK;
                         }, std::move(decl)};
    };
    return {list(L"RectangularPatterns", did::profilePatterns::Rectangular, false, declare(L"unconfirmed:")),
            list(L"CircularPatterns", did::profilePatterns::Circular, true, declare(L"unconfirmed:"))};
}

std::vector<seMemberS> faceStyleMembers() {
    return {
        {L"Style", did::partStyles::FaceStyle, WORD(seGetPut | DISPATCH_PROPERTYPUTREF), [](seObjectC& o, seCallC& c) -> HRESULT {
             sePartObjectS f = partObjectOf(o.dispatch());
             // The object must resolve to a face of a document with a non-negative index.
             if (!f.doc || f.index < 0) return E_UNEXPECTED;
             sePartModelS& m = styledModel(f.doc);
             if (c.kind == seGet) {
                 // The style stored for the face id is turned into its object. An index outside
                 // the styles gives null.
                 c.returnObject(faceStyleObject(f.doc, m.styleOfFace(f.faceId)));
                 return S_OK;
             }
             // The assigned value must be a face style of the face's own document; anything else
             // gives E_INVALIDARG.
             long style = c.value && (V_VT(c.value) == VT_DISPATCH || V_VT(c.value) == VT_UNKNOWN)
                              ? faceStyleIndex(f.doc, V_UNKNOWN(c.value))
                              : -1;
             if (style < 0) return E_INVALIDARG;
             m.setStyleOfFace(f.faceId, style);
             return S_OK;
         }, declare(L"unconfirmed: = disp")},
    };
}

std::vector<seMemberS> bodyStyleMembers() {
    return {
        {L"SetFacesStyle", did::partStyles::SetFacesStyle, seMethod, [](seObjectC& o, seCallC& c) -> HRESULT {
             if (HRESULT hr = c.needArgs(3, 3); FAILED(hr)) return hr;
             long n = 0;
             std::vector<seComPtrT<IUnknown>> faces;
             // The count must equal the number of faces, and at least one face is needed.
             if (FAILED(c.longArg(0, n)) || !objectsOfArg(c, 1, faces) || faces.empty() || size_t(n) != faces.size())
                 return E_INVALIDARG;
             seDocumentC* d = nullptr;
             std::vector<long> ids;
             for (auto& face : faces) {
                 sePartObjectS f = partObjectOf(face.get());
                 // The first face fixes the document, and every later face must belong to it.
                 if (f.kind != sePartObjectS::kindE::face || f.index < 0 || (d && f.doc != d)) return E_INVALIDARG;
                 d = f.doc;
                 ids.push_back(f.faceId);
             }
             // The style is looked up in the faces' document, so a style of another part gives −1
             // and E_INVALIDARG.
             long style = c.has(2) && V_VT(&c.arg(2)) == VT_DISPATCH ? faceStyleIndex(d, V_DISPATCH(&c.arg(2))) : -1;
             if (style < 0) return E_INVALIDARG;
             // Every face is restyled, and only after all of them and the style have been checked,
             // so a refused call changes nothing.
             for (long id : ids) styledModel(d).setStyleOfFace(id, style);
             return S_OK;
         }, declare(L"unconfirmed: i4, disp[], disp")},
    };
}

// One PMI object per document, keyed "pmi" with index 0.
IDispatch* documentPmiObject(seDocumentC* d) { return stateObject(d, L"pmi", pmiClass(), 0, L"PMI"); }

std::vector<seMemberS> featureDocumentMembers() {
    return {
        partOnly(L"FaceStyles", did::partStyles::FaceStyles, seGet, [](seDocumentC& doc, seCallC& c) -> HRESULT {
            seDocumentC* d = &doc;
            // Count goes through styledModel, so a part with no styles reports 1, its "Default".
            c.returnObject(stateList(d, L"facestyles", faceStylesClass(), [d]() { return long(styledModel(d).faceStyles.size()); },
                                     [d](long i) -> IDispatch* { return faceStyleObject(d, i - 1); }));
            return S_OK;
        }, declare(L"unconfirmed:")),
        partOnly(L"GetFaceStyle", did::partStyles::GetStyle, seMethod, [](seDocumentC& doc, seCallC& c) -> HRESULT {
            long kind = 0;
            if (HRESULT hr = c.needArgs(2, 2); FAILED(hr)) return hr;
            if (FAILED(c.longArg(0, kind))) return DISP_E_TYPEMISMATCH;
            // Kind 0 asks for the body style and kind 1 for the default style. Any other kind is
            // refused.
            if (kind != 0 && kind != 1) return E_INVALIDARG;
            sePartModelS& m = styledModel(&doc);
            // The style object is written into argument 1, which must be a reference to a dispatch
            // or a variant.
            return writeObjectArg(c, 1, faceStyleObject(&doc, kind == 0 ? m.bodyStyle : m.defaultStyle));
        }, declare(L"unconfirmed: i4, &disp")),
        partOnly(L"PMI", did::partStyles::PMI, seGet, [](seDocumentC& doc, seCallC& c) -> HRESULT {
            c.returnObject(documentPmiObject(&doc));
            return S_OK;
        }, declare(L"unconfirmed:")),
    };
}

bool patternFeatureOf(seObjectC& object, seDocumentC*& doc, size_t& index) {
    // Only objects of the Pattern class match. On false, doc and index are left as they were.
    if (&object.classInfo() != &patternClass()) return false;
    auto& p = stateOf(object);
    // Gives back the pattern's document and the index of its feature in the model.
    doc = p.doc, index = p.index;
    return true;
}

}  // namespace sestandin
