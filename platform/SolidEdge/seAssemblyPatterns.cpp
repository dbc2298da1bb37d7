// The assembly patterns of an assembly document (sePart.h describes the
// members; seDocumentState.h how they are kept in the file).
#include <algorithm>

#include "seCollection.h"
#include "seModel.h"
#include "sePart.h"
#include "solidedge/seDispIds.h"
#include "solidedge/seIds.h"

namespace sestandin {

namespace {

// Dispatch id under which assemblyPatternDocumentMembers exposes the AssemblyPatterns property on
// a document.
constexpr DISPID kAssemblyPatterns = 16430;
constexpr DISPID kPatternsCount = 2;

// A dispatch view of one entry of the document's assemblyPatterns vector, held by position rather
// than by pointer, so each call reads the current record; index must stay below the vector's size.
class seAssemblyPatternC final : public seObjectC {
public:
    seAssemblyPatternC(seDocumentC* doc, size_t index) : seObjectC(classInfoOf()), doc(doc), index(index) {}
    static const seClassS& classInfoOf();
    std::wstring label() const override { return L"Assembly pattern " + record().name; }
    // Re-indexes the vector on each call, so the object stays usable after push_back reallocates;
    // a reference kept across a push_back does not.
    seAssemblyPatternS& record() const { return doc->state().assemblyPatterns[index]; }
    seDocumentC* doc;
    size_t index;
};

const seClassS& seAssemblyPatternC::classInfoOf() {
    static const seClassS cls{L"AssemblyPattern", GUID_NULL, {}, {
        {L"Name", 1042, seGet, [](seObjectC& o, seCallC& c) -> HRESULT {
             c.returnString(static_cast<seAssemblyPatternC&>(o).record().name);
             return S_OK;
         }, declare(L"unconfirmed:")},
        // The occurrences the pattern added.
        {L"Count", 2, seGet, [](seObjectC& o, seCallC& c) -> HRESULT {
             // Counts members, the occurrences the pattern added, not the occurrences it was
             // created from.
             c.returnLong(long(static_cast<seAssemblyPatternC&>(o).record().members.size()));
             return S_OK;
         }},
    }};
    return cls;
}

IDispatch* assemblyPatternObject(seDocumentC* d, size_t index) {
    // The cache key carries the index, so each pattern position has its own entry; the lambda only
    // builds the object handed to the cache.
    return d->cached(L"assemblypattern:" + std::to_wstring(index), [&]() -> seComPtrT<seObjectC> {
        return seComPtrT<seObjectC>::adopt(new seAssemblyPatternC(d, index));
    });
}

// row-vector 4 x 4 products and the inverse of a rigid motion.
std::vector<double> product(const std::vector<double>& a, const std::vector<double>& b) {
    // Row-major 4 x 4: out[r][c] sums a[r][k] * b[k][c], so with row vectors product(A, B) applies
    // A first and then B.
    std::vector<double> out(16, 0.0);
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            for (int k = 0; k < 4; ++k) out[size_t(r * 4 + c)] += a[size_t(r * 4 + k)] * b[size_t(k * 4 + c)];
    return out;
}
std::vector<double> rigidInverse(const std::vector<double>& m) {
    // Transposes the 3 x 3 rotation, which inverts it only for an orthonormal rotation without
    // scale, then sets the translation row to -t times that transpose.
    std::vector<double> out(16, 0.0);
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c) out[size_t(r * 4 + c)] = m[size_t(c * 4 + r)];
    for (int c = 0; c < 3; ++c)
        out[size_t(12 + c)] = -(m[12] * out[size_t(c)] + m[13] * out[size_t(4 + c)] + m[14] * out[size_t(8 + c)]);
    out[15] = 1;
    return out;
}

// The objects of an array argument of dispatches (or of variants holding them).
bool readObjects(seCallC& c, size_t i, std::vector<seObjectC*>& out) {
    const VARIANT& v = c.arg(i);
    SAFEARRAY* a = nullptr;
    // Arrays of dispatches or of variants are accepted, by value or by reference; anything else
    // leaves a null and returns false.
    if (V_VT(&v) == (VT_ARRAY | VT_DISPATCH) || V_VT(&v) == (VT_ARRAY | VT_VARIANT)) a = V_ARRAY(&v);
    else if (V_VT(&v) == (VT_ARRAY | VT_DISPATCH | VT_BYREF) || V_VT(&v) == (VT_ARRAY | VT_VARIANT | VT_BYREF))
        a = *V_ARRAYREF(&v);
    if (!a) return false;
    VARTYPE vt = VT_EMPTY;
    SafeArrayGetVartype(a, &vt);
    // These defaults give an empty loop if the bound queries fail.
    long lo = 0, hi = -1;
    SafeArrayGetLBound(a, 1, &lo);
    SafeArrayGetUBound(a, 1, &hi);
    for (long k = lo; k <= hi; ++k) {
        IDispatch* object = nullptr;
        if (vt == VT_VARIANT) {
            VARIANT e;
            VariantInit(&e);
            // A failed read returns false, with the objects already read left in out.
            if (FAILED(SafeArrayGetElement(a, &k, &e))) return false;
            // A variant element that is not a non-null dispatch leaves object null, and that null
            // is passed on to fromUnknown.
            if (V_VT(&e) == VT_DISPATCH && V_DISPATCH(&e)) {
                object = V_DISPATCH(&e);
                object->AddRef();
            }
            VariantClear(&e);
        } else if (FAILED(SafeArrayGetElement(a, &k, &object))) {
            return false;
        }
        out.push_back(seObjectC::fromUnknown(object));
        if (object) object->Release();  // the assembly keeps the occurrence
    }
    return true;
}

// An occurrence of the document, by index; false for anything else.
bool ownOccurrence(seDocumentC* d, seObjectC* object, size_t& index) {
    seDocumentC* owner = nullptr;
    // True only when the object is an occurrence and its owner is d, so occurrences of another
    // document are rejected.
    return occurrenceOf(object, owner, index) && owner == d;
}

// (name, occurrences, pattern reference, seed reference).
HRESULT createPattern(seDocumentC* d, seCallC& c) {
    // Exactly four arguments: name, occurrence array, pattern reference, seed reference.
    if (HRESULT hr = c.needArgs(4, 4); FAILED(hr)) return hr;
    seAssemblyPatternS pattern;
    if (HRESULT hr = c.stringArg(0, pattern.name); FAILED(hr)) return hr;
    std::vector<seObjectC*> occurrences;
    // An unreadable or empty array is rejected before anything is stored.
    if (!readObjects(c, 1, occurrences) || occurrences.empty()) return E_INVALIDARG;
    for (seObjectC* o : occurrences) {
        size_t index = 0;
        if (!ownOccurrence(d, o, index)) return E_INVALIDARG;
        pattern.occurrences.push_back(long(index));
    }
    // An argument counts only if it is a dispatch reference that resolves to a non-null object
    // held by an occurrence of d; that occurrence's index is written to occurrence.
    auto referenced = [&](size_t i, size_t& occurrence, seObjectC*& object) {
        const VARIANT& v = c.arg(i);
        seObjectC* holder = nullptr;
        return V_VT(&v) == VT_DISPATCH && referenceTargets(seObjectC::fromUnknown(V_DISPATCH(&v)), holder, object) && object &&
               ownOccurrence(d, holder, occurrence);
    };
    size_t patterned = 0, seeded = 0;
    seObjectC *patternObjectRef = nullptr, *seedObject = nullptr;
    if (!referenced(2, patterned, patternObjectRef) || !referenced(3, seeded, seedObject)) return E_INVALIDARG;
    // The pattern feature must belong to the part document of the occurrence that holds the
    // pattern reference.
    seDocumentC* part = d->occurrenceRecords()[patterned].document.get();
    seDocumentC* patternDoc = nullptr;
    size_t patternIndex = 0;
    if (!part || !patternFeatureOf(*patternObjectRef, patternDoc, patternIndex) || patternDoc != part) return E_INVALIDARG;
    const seFeatureS& feature = part->state().model.features[patternIndex];
    // A seed that is a feature of the part keeps copy at -1; otherwise it must be a copy made by
    // this same pattern, and patternCopyFeatureOf sets copy and the source feature.
    int copy = -1, source = featureIndexOf(seedObject->dispatch(), part);
    if (source < 0) {
        seDocumentC* copyDoc = nullptr;
        int copyPattern = -1;
        if (!patternCopyFeatureOf(seedObject, copyDoc, copyPattern, copy, source) || copyDoc != part ||
            copyPattern != int(patternIndex))
            return E_INVALIDARG;
    }
    // The seed's source feature must be one of the pattern's sources.
    if (std::find(feature.patternSources.begin(), feature.patternSources.end(), source) == feature.patternSources.end())
        return E_INVALIDARG;
    pattern.patternOccurrence = long(patterned);
    pattern.patternFeature = long(patternIndex);
    pattern.seedOccurrence = long(seeded);
    pattern.seedFeature = source;
    pattern.seedCopy = copy;

    // Each further pattern occurrence j: M' = M P^-1 S^-1 T_j P, S the seed's motion.
    std::vector<std::vector<double>> motions = patternOccurrenceMatrices(part, patternIndex);
    // An original seed (copy -1) maps to motion 0 and copy k to motion k + 1.
    const size_t seedIndex = size_t(copy + 1);
    if (seedIndex >= motions.size()) return E_INVALIDARG;
    const double* pm = d->occurrenceRecords()[patterned].matrix;
    // P places the pattern's part in the assembly; toPart undoes it and fromSeed undoes the seed's
    // own pattern motion.
    const std::vector<double> P(pm, pm + 16), toPart = rigidInverse(P), fromSeed = rigidInverse(motions[seedIndex]);
    for (long o : pattern.occurrences) {
        // rec is a copy, so it stays usable while addOccurrenceRecord adds occurrences in the
        // loop.
        const auto rec = d->occurrenceRecords()[size_t(o)];
        const std::vector<double> M(rec.matrix, rec.matrix + 16);
        for (size_t j = 0; j < motions.size(); ++j) {
            if (j == seedIndex) continue;
            // Left to right: into the part's frame, back from the seed's position, on to position
            // j, back into the assembly; two occurrences and four positions give six members.
            std::vector<double> moved = product(product(product(product(M, toPart), fromSeed), motions[j]), P);
            pattern.members.push_back(long(addOccurrenceRecord(d, rec.fileName, rec.document, moved.data())));
        }
    }
    // Stored only after every check has passed.
    d->state().assemblyPatterns.push_back(std::move(pattern));
    // The new pattern is the last entry, so its index is size - 1.
    c.returnObject(assemblyPatternObject(d, d->state().assemblyPatterns.size() - 1));
    return S_OK;
}

// Items come from assemblyPatternObject, so the list and the creation call hand out the same
// cached objects.
class seAssemblyPatternListC final : public seCollectionT<seAssemblyPatternListC, seAssemblyPatternC> {
public:
    explicit seAssemblyPatternListC(seDocumentC* doc) : seCollectionT(classInfoOf()), doc(doc) {}
    static const seClassS& classInfoOf();
    size_t count() const { return doc->state().assemblyPatterns.size(); }
    seAssemblyPatternC* at(size_t i) const {
        return static_cast<seAssemblyPatternC*>(seObjectC::fromUnknown(assemblyPatternObject(doc, i)));
    }
    IDispatch* parentObject() const { return doc->dispatch(); }
    // Item lookup by key compares the name exactly.
    static bool hasKey(const seAssemblyPatternC& p, const std::wstring& key) { return p.record().name == key; }
    seDocumentC* doc;
};

const seClassS& seAssemblyPatternListC::classInfoOf() {
    using S = seAssemblyPatternListC;
    static const seClassS cls{
        L"AssemblyPatterns",
        GUID_NULL,
        {},
        {
            S::itemMember(0, &S::hasKey),
            S::countMember(kPatternsCount),
            S::parentMember(1030),
            S::newEnumMember(),
            {L"CreateFromFeaturePattern", solidedge::dispid::assemblyPatterns::CreateFromFeaturePattern, seMethod,
             [](seObjectC& o, seCallC& c) -> HRESULT {
                 return createPattern(static_cast<seAssemblyPatternListC&>(o).doc, c);
             }, declare(L"unconfirmed: bstr, disp[], disp, disp")},
        }};
    return cls;
}

}  // namespace

std::vector<seMemberS> assemblyPatternDocumentMembers() {
    return {{L"AssemblyPatterns", kAssemblyPatterns, seGet, [](seObjectC& o, seCallC& c) -> HRESULT {
                 auto& d = static_cast<seDocumentC&>(o);
                 // Only assembly documents answer the property; other documents report
                 // DISP_E_MEMBERNOTFOUND.
                 if (!isAssembly(d)) return DISP_E_MEMBERNOTFOUND;
                 seDocumentC* doc = &d;
                 // One list object per document, cached under a fixed key.
                 c.returnObject(d.cached(L"assemblypatterns", [&]() -> seComPtrT<seObjectC> {
                     return seComPtrT<seObjectC>::adopt(new seAssemblyPatternListC(doc));
                 }));
                 return S_OK;
             }, declare(L"unconfirmed:")}};
}

// Keeps stored occurrence indexes in step after an occurrence is removed.
void assemblyPatternsOccurrenceRemoved(seDocumentC* owner, size_t index) {
    const long gone = long(index);
    auto shift = [gone](std::vector<long>& list) {
        // Entries equal to the removed index are dropped and higher ones move down by one: {2, 5,
        // 7} with 5 removed becomes {2, 6}.
        list.erase(std::remove(list.begin(), list.end(), gone), list.end());
        for (long& v : list)
            if (v > gone) --v;
    };
    for (auto& p : owner->state().assemblyPatterns) {
        shift(p.occurrences);
        shift(p.members);
        // The single pattern and seed references are set to -1 instead of being dropped.
        for (long* v : {&p.patternOccurrence, &p.seedOccurrence})
            if (*v > gone) --*v;
            else if (*v == gone) *v = -1;
    }
}

}  // namespace sestandin
