// The occurrences of a pattern feature: occurrence 1 is the pattern's
// sources as they were built, every further one a copy of them at one
// place of the pattern profile (suppressed places have none). A feature of
// a copy answers "Edges" and "Faces" (1041, 1040) with the body elements
// built for it, in body order; it is the same object on every query.
//
// Pattern features: 6 the number of occurrences; 5 (index, array of
// objects by reference) the features of occurrence index; 7 (1) and 8 (1)
// the edges and faces of its copies; 19 (array of objects by reference) a
// one-element array of its first source feature. The arrays start at 1, as
// the CAD system's arrays may.
#include <cmath>

#include "sePart.h"
#include "seModel.h"
#include "solidedge/seDispIds.h"
#include "solidedge/seIds.h"

namespace sestandin {

namespace did = solidedge::dispid;

namespace {

// The pattern feature behind a pattern object, or false.
bool occurrencePatternOf(seObjectC& o, seDocumentC*& doc, size_t& index) { return patternFeatureOf(o, doc, index); }

long occurrenceCount(seDocumentC* doc, const seFeatureS& pattern) {
    const auto& profiles = doc->state().model.profiles;
    if (pattern.patternProfile < 0 || size_t(pattern.patternProfile) >= profiles.size()) return 1;
    return long(profiles[size_t(pattern.patternProfile)].pattern.copies().size()) + 1;
}

// The objects written into argument i, an array of objects by reference
// (its declaration), as a new array that starts at 1.
HRESULT writeObjects(seCallC& c, size_t i, const std::vector<IDispatch*>& objects) {
    VARIANT& target = *c.args[i];
    if (V_VT(&target) != (VT_ARRAY | VT_DISPATCH | VT_BYREF) || !V_ARRAYREF(&target)) return DISP_E_TYPEMISMATCH;
    SAFEARRAYBOUND bound{ULONG(objects.size()), 1};
    SAFEARRAY* a = SafeArrayCreate(VT_DISPATCH, 1, &bound);
    if (!a) return E_OUTOFMEMORY;
    for (long k = 0; k < long(objects.size()); ++k) {
        long at = k + 1;
        SafeArrayPutElement(a, &at, objects[size_t(k)]);
    }
    if (*V_ARRAYREF(&target)) SafeArrayDestroy(*V_ARRAYREF(&target));
    *V_ARRAYREF(&target) = a;
    return S_OK;
}

class sePatternCopyFeatureC final : public seObjectC {
public:
    sePatternCopyFeatureC(seDocumentC* doc, int pattern, int copy, int source)
        : seObjectC(classInfoOf()), doc(doc), pattern(pattern), copy(copy), source(source) {}
    static const seClassS& classInfoOf() {
        auto elements = [](bool faces) {
            return [faces](seObjectC& o, seCallC& c) -> HRESULT {
                auto& f = static_cast<sePatternCopyFeatureC&>(o);
                const seBodyS& body = f.doc->body();
                std::vector<int> indices;
                if (faces) {
                    for (size_t i = 0; i < body.faces.size(); ++i)
                        if (f.holds(body.faces[i])) indices.push_back(int(i));
                } else {
                    for (size_t i = 0; i < body.edges.size(); ++i)
                        if (f.holds(body.edges[i])) indices.push_back(int(i));
                }
                // Kept under the pattern feature's key, so a model change drops it.
                std::wstring key = L"Feature " + std::to_wstring(f.pattern) + L" copy " + std::to_wstring(f.copy) + L" of " +
                                   std::to_wstring(f.source);
                c.returnObject(partTopologyList(f.doc, key + (faces ? L":faces" : L":edges"), faces, indices));
                return S_OK;
            };
        };
        static const seClassS cls{L"PatternCopyFeature", SolidEdgePart::IID_Feature, {}, {
            {L"Faces", 1040, seGet, elements(true), declare(L"unconfirmed: i4")},
            {L"Edges", 1041, seGet, elements(false), declare(L"unconfirmed: i4")},
        }};
        return cls;
    }
    std::wstring label() const override {
        return L"Copy " + std::to_wstring(copy + 2) + L" of feature " + std::to_wstring(source + 1);
    }
    // A body element this copy made: two patterns may repeat one source.
    template <class elementT>
    bool holds(const elementT& e) const {
        return e.feature == pattern && e.patternCopy == copy && e.patternSource == source;
    }
    seDocumentC* doc;
    int pattern, copy, source;
};

// 7 and 8: the edges (faces) the pattern's copies added to the body, a new
// object for an element at every Item.
seMemberS patternElementsMember(const wchar_t* name, DISPID id, bool faces, seDeclS decl = {}) {
    return {name, id, seGet, [faces](seObjectC& o, seCallC& c) -> HRESULT {
                seDocumentC* doc = nullptr;
                size_t index = 0;
                if (!occurrencePatternOf(o, doc, index)) return DISP_E_MEMBERNOTFOUND;
                const seBodyS& body = doc->body();
                std::vector<int> indices;
                size_t n = faces ? body.faces.size() : body.edges.size();
                for (size_t i = 0; i < n; ++i)
                    if ((faces ? body.faces[i].feature : body.edges[i].feature) == int(index)) indices.push_back(int(i));
                c.returnObject(partTopologyList(doc, L"pattern:" + std::to_wstring(index) + (faces ? L":faces" : L":edges"),
                                                faces, indices, true));
                return S_OK;
            }, std::move(decl)};
}

}  // namespace

bool patternCopyFeatureOf(seObjectC* object, seDocumentC*& doc, int& pattern, int& copy, int& source) {
    auto* f = dynamic_cast<sePatternCopyFeatureC*>(object);
    if (!f) return false;
    doc = f->doc, pattern = f->pattern, copy = f->copy, source = f->source;
    return true;
}

std::vector<std::vector<double>> patternOccurrenceMatrices(seDocumentC* doc, size_t patternIndex) {
    std::vector<std::vector<double>> out{{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}};
    const sePartModelS& model = doc->state().model;
    if (patternIndex >= model.features.size()) return out;
    const seFeatureS& f = model.features[patternIndex];
    if (f.patternProfile < 0 || size_t(f.patternProfile) >= model.profiles.size()) return out;
    const seProfileS& profile = model.profiles[size_t(f.patternProfile)];
    const seFrameS& pf = profile.frame;
    const seVec3 centre = pf.at(profile.pattern.cx, profile.pattern.cy);
    for (const auto& motion : profile.pattern.copies()) {
        // Rows: the images of the axes, then where the origin goes.
        const double c = std::cos(motion.turn), s = std::sin(motion.turn);
        auto turn = [&](seVec3 v) { return c * v + s * cross(pf.n, v) + (dot(pf.n, v) * (1 - c)) * pf.n; };
        seVec3 x = turn({1, 0, 0}), y = turn({0, 1, 0}), z = turn({0, 0, 1});
        seVec3 t = motion.turn == 0 ? motion.du * pf.u + motion.dv * pf.v : centre - turn(centre);
        out.push_back({x.x, x.y, x.z, 0, y.x, y.y, y.z, 0, z.x, z.y, z.z, 0, t.x, t.y, t.z, 1});
    }
    return out;
}

std::vector<seMemberS> patternOccurrenceMembers() {
    return {
        patternElementsMember(L"PatternEdges", did::pattern::PatternEdges, false, declare(L"unconfirmed: i4")),
        patternElementsMember(L"PatternFaces", did::pattern::PatternFaces, true, declare(L"unconfirmed: i4")),
        {L"GetParentFeatures", did::pattern::GetParentFeatures, seMethod,
         [](seObjectC& o, seCallC& c) -> HRESULT {
             seDocumentC* doc = nullptr;
             size_t index = 0;
             if (!occurrencePatternOf(o, doc, index)) return DISP_E_MEMBERNOTFOUND;
             if (HRESULT hr = c.needArgs(1, 1); FAILED(hr)) return hr;
             const seFeatureS& pattern = doc->state().model.features[index];
             if (pattern.patternSources.empty()) return E_FAIL;
             return writeObjects(c, 0, {partFeatureObject(doc, size_t(pattern.patternSources.front()))});
         }, declare(L"&disp[]")},
        {L"OccurrenceCount", did::pattern::OccurrenceCount, seGet,
         [](seObjectC& o, seCallC& c) -> HRESULT {
             seDocumentC* doc = nullptr;
             size_t index = 0;
             if (!occurrencePatternOf(o, doc, index)) return DISP_E_MEMBERNOTFOUND;
             c.returnLong(occurrenceCount(doc, doc->state().model.features[index]));
             return S_OK;
         }, declare(L"unconfirmed:")},
        {L"GetOccurrenceFeatures", 5, seMethod,
         [](seObjectC& o, seCallC& c) -> HRESULT {
             seDocumentC* doc = nullptr;
             size_t index = 0;
             if (!occurrencePatternOf(o, doc, index)) return DISP_E_MEMBERNOTFOUND;
             if (HRESULT hr = c.needArgs(2, 2); FAILED(hr)) return hr;
             long occurrence = 0;
             if (HRESULT hr = c.longArg(0, occurrence); FAILED(hr)) return hr;
             doc->body();
             const seFeatureS& pattern = doc->state().model.features[index];
             if (occurrence < 1 || occurrence > occurrenceCount(doc, pattern)) return E_INVALIDARG;
             std::vector<IDispatch*> features;
             for (int source : pattern.patternSources) {
                 if (source < 0 || size_t(source) >= index) continue;
                 if (occurrence == 1) {
                     features.push_back(partFeatureObject(doc, size_t(source)));
                     continue;
                 }
                 int copy = int(occurrence - 2);
                 features.push_back(doc->cached(
                     L"patterncopy:" + std::to_wstring(index) + L":" + std::to_wstring(copy) + L":" + std::to_wstring(source),
                     [&]() { return seComPtrT<seObjectC>::adopt(new sePatternCopyFeatureC(doc, int(index), copy, source)); }));
             }
             if (HRESULT hr = writeObjects(c, 1, features); FAILED(hr)) return hr;
             c.returnLong(long(features.size()));
             return S_OK;
         }, declare(L"i4, &disp[]")},
    };
}

}  // namespace sestandin
