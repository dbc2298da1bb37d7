// The part document's hole data, variables, dimension variables and
// simplified models (sePart.h).
#include <cwchar>

#include "sePart.h"
#include "seModel.h"
#include "seSizeBox.h"
#include "solidedge/seDispIds.h"
#include "solidedge/seIds.h"

namespace sestandin {

namespace did = solidedge::dispid;

namespace {

// Formats with up to twelve significant digits in %g style, so 2.5 gives "2.5" and 45 gives "45";
// the 40-character buffer bounds swprintf's output.
std::wstring numberText(double v) {
    wchar_t text[40];
    swprintf(text, 40, L"%.12g", v);
    return text;
}

// A hole data of the part: by dispatch id 11 to 44 it keeps what is put and
// answers it; by name the chamfers and the further settings.
class seHoleDataC final : public seObjectC {
public:
    // Holds only the owning document and a zero-based index; the settings themselves live in the
    // document's model and are looked up again on each access through data().
    seHoleDataC(seDocumentC* doc, size_t index) : seObjectC(classInfoOf()), doc(doc), index(index) {}
    static const seClassS& classInfoOf();
    // Labels are one-based: index 0 shows as "HoleData 1".
    std::wstring label() const override { return L"HoleData " + std::to_wstring(index + 1); }
    // Returns a reference into the model's holeData vector, so the index must stay below its size
    // and the reference should not be held across calls that can grow the vector.
    seHoleDataS& data() const { return doc->state().model.holeData[index]; }
    seDocumentC* doc;
    size_t index;
};

// Builds a get/put property named "Member" plus the dispatch id, which reads and writes the double
// kept under that id in the hole data's id/value list.
seMemberS numberMember(DISPID id) {
    return {L"Member" + std::to_wstring(id), id, seGetPut, [id](seObjectC& o, seCallC& c) -> HRESULT {
                auto& h = static_cast<seHoleDataC&>(o);
                seHoleDataS& d = h.data();
                if (c.kind == seGet) {
                    // A get goes through the hole data's number(id), so what an id never put reads
                    // as is decided by that accessor, not here.
                    c.returnDouble(d.number(id));
                    return S_OK;
                }
                double v = 0;
                // The put value is read through geometryValue; if that fails its HRESULT is
                // returned before anything is stored.
                if (HRESULT hr = geometryValue(c, v); FAILED(hr)) return hr;
                // The holes made of these settings take the number.
                return changePartModel(c, h.doc, [&](sePartModelS&) {
                    // The linear search keeps one entry per id: an id already present is
                    // overwritten, a new one is appended, so the list keeps the order in which ids
                    // were first set.
                    for (auto& n : d.numbers)
                        if (n.first == id) {
                            n.second = v;
                            return;
                        }
                    d.numbers.push_back({id, v});
                });
            }, declare(L"unconfirmed: = var")};
}

// Same pattern as numberMember for strings: the property is named "Text" plus the id, and its
// value sits in the texts list keyed by that id.
seMemberS textMember(DISPID id) {
    return {L"Text" + std::to_wstring(id), id, seGetPut, [id](seObjectC& o, seCallC& c) -> HRESULT {
                seHoleDataS& d = static_cast<seHoleDataC&>(o).data();
                if (c.kind == seGet) {
                    for (const auto& t : d.texts)
                        if (t.first == id) {
                            c.returnString(t.second);
                            return S_OK;
                        }
                    // An id that was never put reads as an empty string rather than as an error.
                    c.returnString(L"");
                    return S_OK;
                }
                std::wstring v;
                if (HRESULT hr = c.stringValue(v); FAILED(hr)) return hr;
                // Text puts only change the stored list; they go through neither changePartModel
                // nor modelChanged.
                for (auto& t : d.texts)
                    if (t.first == id) {
                        t.second = v;
                        return S_OK;
                    }
                d.texts.push_back({id, v});
                return S_OK;
            }, declare(L"unconfirmed: = bstr")};
}

// Overwrites the value of an existing name or appends a new pair, so a name written only through
// here appears at most once.
void setNamed(seHoleDataS& d, const std::wstring& name, const std::wstring& value) {
    for (auto& n : d.named)
        if (n.first == name) {
            n.second = value;
            return;
        }
    d.named.push_back({name, value});
}

seMemberS namedMember(const wchar_t* name, DISPID id, seDeclS decl = {}) {
    std::wstring key = name;
    // The name is copied into key and captured by value, so the lambda does not depend on the
    // caller's pointer; the value is stored under that same name.
    return {name, id, seGetPut, [key](seObjectC& o, seCallC& c) -> HRESULT {
                auto& h = static_cast<seHoleDataC&>(o);
                if (c.kind == seGet) {
                    c.returnString(h.data().namedValue(key));
                    return S_OK;
                }
                std::wstring v;
                if (HRESULT hr = c.stringValue(v); FAILED(hr)) return hr;
                setNamed(h.data(), key, v);
                // After a named put the document is told its model changed; the chamfer methods
                // below store through setNamed without this call.
                h.doc->modelChanged();
                return S_OK;
            }, std::move(decl)};
}

// (flag, double, double): flag 0 clears the chamfer; kept as "flag a b".
seMemberS chamferMember(const wchar_t* name, DISPID id, seDeclS decl = {}) {
    std::wstring key = name;
    // A method, not a property, so its inputs are positional; for example (1, 2, 45) stores "1 2
    // 45" and (0) stores an empty text without reading arguments 1 and 2.
    return {name, id, seMethod, [key](seObjectC& o, seCallC& c) -> HRESULT {
                auto& h = static_cast<seHoleDataC&>(o);
                long flag = 0;
                // The flag is read first, and a failed read returns before the stored text
                // changes.
                if (HRESULT hr = c.longArg(0, flag); FAILED(hr)) return hr;
                if (flag == 0) {
                    setNamed(h.data(), key, L"");
                    return S_OK;
                }
                double a = 0, b = 0;
                if (HRESULT hr = geometryArgs(c, {{1, &a}, {2, &b}}); FAILED(hr)) return hr;
                // The stored flag is written as "1" for any nonzero input, so flag 5 with 2 and 45
                // also stores "1 2 45".
                setNamed(h.data(), key, L"1 " + numberText(a) + L" " + numberText(b));
                return S_OK;
            }, std::move(decl)};
}

const seClassS& seHoleDataC::classInfoOf() {
    // The member table is built once, on first call, in a function-local static, and every hole
    // data object shares it.
    static const seClassS cls = [] {
        seClassS c{L"HoleData", SolidEdgePart::IID_HoleData, {}, {}};
        namespace hd = did::holeData;
        // These nine ids each become a get/put double property through numberMember.
        for (DISPID id : {hd::CounterboreDiameter, hd::CounterboreDepth, hd::CountersinkDiameter, hd::CountersinkAngle,
                          hd::Value15, hd::Length, hd::HoleDiameter, hd::FeatureDiameter, hd::ThreadDiameter})
            c.members.push_back(numberMember(id));
        for (DISPID id : {hd::SizeText, hd::ThreadText, hd::SecondText, hd::ThirdText}) c.members.push_back(textMember(id));
        // Integers kept as numbers.
        for (DISPID id : {hd::FullLength, hd::ThreadStandard, hd::ThreadKind}) c.members.push_back(numberMember(id));
        // The three chamfer methods share chamferMember and differ only in the name they store
        // under and their dispatch id.
        c.members.push_back(chamferMember(L"SetStartChamfer", 1101, declare(L"unconfirmed: i4, r8?, r8?")));
        c.members.push_back(chamferMember(L"SetEndChamfer", 1102, declare(L"unconfirmed: i4, r8?, r8?")));
        c.members.push_back(chamferMember(L"SetNeckChamfer", 1103, declare(L"unconfirmed: i4, r8?, r8?")));
        // Whatever type the declaration lists, these settings are read with stringValue and kept
        // and answered as text.
        c.members.push_back(namedMember(L"ThreadDiameterOption", 1104, declare(L"unconfirmed: = i4")));
        c.members.push_back(namedMember(L"VBottomDimType", 1105, declare(L"unconfirmed: = i4")));
        c.members.push_back(namedMember(L"BottomAngle", 1106, declare(L"unconfirmed: = r8")));
        c.members.push_back(namedMember(L"TreatmentType", 1107));
        c.members.push_back(namedMember(L"Size", 1108, declare(L"unconfirmed: = bstr")));
        return c;
    }();
    return cls;
}

class seSingleC final : public seObjectC {
public:
    // One generic object type backs several classes in this file: the class table gives its
    // members, doc its document, and name an optional key such as a variable's or a query's name.
    seSingleC(const seClassS& cls, seDocumentC* doc, std::wstring name = {}) : seObjectC(cls), doc(doc), name(std::move(name)) {}
    // A non-empty name follows the class name after a space, as in "Variable Length".
    std::wstring label() const override { return classInfo().name + (name.empty() ? L"" : L" " + name); }
    seDocumentC* doc;
    std::wstring name;
};

// Asks the document's cache for key and hands it a factory that makes a seSingleC with the given
// class table and name; the document and class come from the caller.
IDispatch* single(seDocumentC* d, const std::wstring& key, const seClassS& cls, const std::wstring& name = {}) {
    return d->cached(key, [&]() -> seComPtrT<seObjectC> { return seComPtrT<seObjectC>::adopt(new seSingleC(cls, d, name)); });
}

// A static cast with no check: valid only for objects made as seSingleC.
seDocumentC* singleDocOf(seObjectC& o) { return static_cast<seSingleC&>(o).doc; }

const seClassS& holeDataCollectionClass() {
    static const seClassS cls{L"HoleDataCollection", GUID_NULL, {}, {
        {L"Add", did::holeDataCollection::Add, seMethod, [](seObjectC& o, seCallC& c) -> HRESULT {
             // Add reads only the type (argument 0) and diameter (argument 1); the other declared
             // optional arguments are not read.
             seDocumentC* d = singleDocOf(o);
             seHoleDataS h;
             // Any failure reading the type is answered as DISP_E_TYPEMISMATCH, whatever HRESULT
             // longArg gave.
             if (FAILED(c.longArg(0, h.type))) return DISP_E_TYPEMISMATCH;
             if (HRESULT hr = geometryArgs(c, {{1, &h.diameter}}); FAILED(hr)) return hr;
             auto& list = d->state().model.holeData;
             list.push_back(h);
             // The new entry is last, so the third hole data added gets index 2 and the cache key
             // "holedata:2".
             size_t index = list.size() - 1;
             // Keying the cache by index ties each returned object to one slot of holeData, which
             // seHoleDataC reads through that index.
             c.returnObject(d->cached(L"holedata:" + std::to_wstring(index), [&]() -> seComPtrT<seObjectC> {
                 return seComPtrT<seObjectC>::adopt(new seHoleDataC(d, index));
             }));
             return S_OK;
         },
             declare(L"unconfirmed: i4, r8, var?, var?, var?, var?, var?, var?, var?, var?, var?, var?, var?, var?, var?, var?, "
                     L"var?, var?, var?, var?, i2")},
    }};
    return cls;
}

// --- variables -------------------------------------------------------------------------

HRESULT returnVariableName(seObjectC& o, seCallC& c) {
    // Shared by Name and DisplayName, which both take no arguments and answer the stored name.
    if (HRESULT hr = c.needArgs(0, 0); FAILED(hr)) return hr;
    c.returnString(static_cast<seSingleC&>(o).name);
    return S_OK;
}

const seClassS& variableClass() {
    static const seClassS cls{L"Variable", SolidEdgePart::IID_Variable, {}, {
        {L"Name", did::variable::Name, seGet, returnVariableName, declare(L"unconfirmed:")},
        {L"DisplayName", did::variable::DisplayName, seGet, returnVariableName, declare(L"unconfirmed:")},
        // The value as text, read with the user locale's conversion.
        {L"SetValueText", did::variable::SetValueText, seMethod, [](seObjectC& o, seCallC& c) -> HRESULT {
             auto& v = static_cast<seSingleC&>(o);
             if (HRESULT hr = c.needArgs(1, 1); FAILED(hr)) return hr;
             // Only a BSTR is accepted; if it does not convert to a double, VariantChangeType's
             // failure is returned and no variable changes.
             if (V_VT(&c.arg(0)) != VT_BSTR) return DISP_E_TYPEMISMATCH;
             VARIANT number;
             VariantInit(&number);
             if (HRESULT hr = VariantChangeType(&number, const_cast<VARIANT*>(&c.arg(0)), 0, VT_R8); FAILED(hr)) return hr;
             // Every entry with this name takes the value, so entries added twice under one name
             // change together.
             for (auto& entry : v.doc->state().model.variables)
                 if (entry.first == v.name) entry.second = V_R8(&number);
             return S_OK;
         }, declare(L"unconfirmed: bstr")},
        {L"Value", did::variable::Value, seGetPut, [](seObjectC& o, seCallC& c) -> HRESULT {
             auto& v = static_cast<seSingleC&>(o);
             // Value uses the first entry with the name: a get answers it, a put writes the
             // converted value into that entry only.
             for (auto& entry : v.doc->state().model.variables)
                 if (entry.first == v.name) {
                     if (c.kind == seGet) {
                         c.returnDouble(entry.second);
                         return S_OK;
                     }
                     return c.doubleValue(entry.second);
                 }
             // A name no entry carries answers E_UNEXPECTED for both get and put.
             return E_UNEXPECTED;
         }, declare(L"unconfirmed: = r8")},
    }};
    return cls;
}

IDispatch* variableObject(seDocumentC* d, const std::wstring& name) {
    // The cache key is "variable:" plus the name, so variable objects are keyed by name rather
    // than by position.
    return single(d, L"variable:" + name, variableClass(), name);
}

const seClassS& variableListClass() {
    static const seClassS cls{L"VariableList", SolidEdgePart::IID_VariableList, {}, {
        {L"Count", did::variableList::Count, seGet, [](seObjectC& o, seCallC& c) -> HRESULT {
             auto& l = static_cast<seSingleC&>(o);
             long n = 0;
             // Counts entries whose name equals the queried name exactly, so two variables both
             // named "A" give 2.
             for (const auto& v : l.doc->state().model.variables) n += v.first == l.name;
             c.returnLong(n);
             return S_OK;
         }, declare(L"unconfirmed:")},
        {L"Item", 0, seMethod, [](seObjectC& o, seCallC& c) -> HRESULT {
             // Item does not read its argument: it answers the variable object for the queried
             // name when at least one entry matches, else DISP_E_BADINDEX.
             auto& l = static_cast<seSingleC&>(o);
             for (const auto& v : l.doc->state().model.variables)
                 if (v.first == l.name) {
                     c.returnObject(variableObject(l.doc, l.name));
                     return S_OK;
                 }
             return DISP_E_BADINDEX;
         }, declare(L"var")},
    }};
    return cls;
}

const seClassS& variablesClass() {
    static const seClassS cls{L"Variables", SolidEdgePart::IID_Variables, {}, {
        {L"Query", did::variables::Query, seMethod, [](seObjectC& o, seCallC& c) -> HRESULT {
             std::wstring name;
             // Only the first argument is read; the other declared arguments are ignored.
             if (HRESULT hr = c.stringArg(0, name); FAILED(hr)) return hr;
             // A new list per query: it counts what the query found.
             auto list = seComPtrT<seObjectC>::adopt(new seSingleC(variableListClass(), singleDocOf(o), name));
             c.returnObject(list->dispatch());
             return S_OK;
         }, declare(L"unconfirmed: bstr, var?, var?, var?")},
        {L"Count", did::variables::Count, seGet, [](seObjectC& o, seCallC& c) -> HRESULT {
             if (HRESULT hr = c.needArgs(0, 0); FAILED(hr)) return hr;
             // Counts all entries, duplicates included.
             c.returnLong(long(singleDocOf(o)->state().model.variables.size()));
             return S_OK;
         }, declare(L"unconfirmed:")},
        {L"Item", did::variables::Item, seMethod, [](seObjectC& o, seCallC& c) -> HRESULT {
             if (HRESULT hr = c.needArgs(1, 1); FAILED(hr)) return hr;
             // Only VT_I4 or VT_INT indexes pass; a text or a double index answers
             // DISP_E_TYPEMISMATCH.
             if (V_VT(&c.arg(0)) != VT_I4 && V_VT(&c.arg(0)) != VT_INT) return DISP_E_TYPEMISMATCH;
             long i = 0;
             if (HRESULT hr = c.longArg(0, i); FAILED(hr)) return hr;
             seDocumentC* d = singleDocOf(o);
             // One-based: i = 1 gives variables[0]; 0, negatives or values above the count answer
             // DISP_E_BADINDEX.
             if (i < 1 || size_t(i) > d->state().model.variables.size()) return DISP_E_BADINDEX;
             c.returnObject(variableObject(d, d->state().model.variables[size_t(i - 1)].first));
             return S_OK;
         }, declare(L"var")},
        {L"Add", did::variables::Add, seMethod, [](seObjectC& o, seCallC& c) -> HRESULT {
             std::wstring name;
             if (HRESULT hr = c.stringArg(0, name); FAILED(hr)) return hr;
             seDocumentC* d = singleDocOf(o);
             // The value stays 0 when the second argument is missing, is not a BSTR, or does not
             // convert.
             double value = 0;
             // The value text, when given, with the user locale's conversion.
             if (c.has(1) && V_VT(&c.arg(1)) == VT_BSTR) {
                 VARIANT number;
                 VariantInit(&number);
                 if (SUCCEEDED(VariantChangeType(&number, const_cast<VARIANT*>(&c.arg(1)), 0, VT_R8))) value = V_R8(&number);
             }
             // Appended with no check for an existing name, so Add can create entries sharing a
             // name.
             d->state().model.variables.push_back({name, value});
             c.returnObject(variableObject(d, name));
             return S_OK;
         }, declare(L"unconfirmed: bstr, bstr, var?")},
    }};
    return cls;
}

// --- dimension variables and simplified models ------------------------------------------

// The elements of a one-dimensional array argument (by value or by
// reference) of objects, texts or variants, each as a variant; false for
// any other argument.
bool variantElements(const VARIANT& v, std::vector<seVariantC>& out) {
    // Only array variants; a by-reference array is followed through its pointer, and a null
    // reference gives no array and false.
    if (!(V_VT(&v) & VT_ARRAY)) return false;
    SAFEARRAY* a = (V_VT(&v) & VT_BYREF) ? (V_ARRAYREF(&v) ? *V_ARRAYREF(&v) : nullptr) : V_ARRAY(&v);
    VARTYPE vt = VT_EMPTY;
    // Element types other than IDispatch, BSTR and VARIANT make the whole call false.
    if (!a || FAILED(SafeArrayGetVartype(a, &vt)) || (vt != VT_DISPATCH && vt != VT_BSTR && vt != VT_VARIANT)) return false;
    // Starting at lo 0 and hi -1 means the loop runs no times if the bound queries fail; only
    // dimension 1 is read, so bounds 1 to 3 give three elements.
    long lo = 0, hi = -1;
    SafeArrayGetLBound(a, 1, &lo);
    SafeArrayGetUBound(a, 1, &hi);
    for (long i = lo; i <= hi; ++i) {
        seVariantC e;
        if (vt == VT_VARIANT) {
            if (FAILED(SafeArrayGetElement(a, &i, e.get()))) return false;
        } else {
            // The element's own type: an IDispatch* or a BSTR, owned by e.
            void* element = nullptr;
            // SafeArrayGetElement hands back a copy here, an AddRef'd interface or a newly
            // allocated BSTR, which e then holds.
            if (FAILED(SafeArrayGetElement(a, &i, &element))) return false;
            V_VT(e.get()) = vt;
            if (vt == VT_DISPATCH) V_DISPATCH(e.get()) = static_cast<IDispatch*>(element);
            else V_BSTR(e.get()) = static_cast<BSTR>(element);
        }
        // out is appended to and never cleared, so a failure part way leaves the elements read so
        // far in it.
        out.push_back(e);
    }
    return true;
}

// The names of an array of the part's variables; false for anything else.
bool variableNames(const VARIANT& v, std::vector<std::wstring>& out) {
    std::vector<seVariantC> elements;
    if (!variantElements(v, elements)) return false;
    for (const auto& e : elements) {
        // An element counts only when it is a non-null dispatch that fromUnknown maps to one of
        // this program's objects.
        seObjectC* o = V_VT(&e.ref()) == VT_DISPATCH && V_DISPATCH(&e.ref()) ? seObjectC::fromUnknown(V_DISPATCH(&e.ref())) : nullptr;
        // Class identity is checked by the address of the static class table, so only Variable
        // objects pass and any other element makes the result false.
        if (!o || &o->classInfo() != &variableClass()) return false;
        out.push_back(static_cast<seSingleC*>(o)->name);
    }
    return true;
}

// The texts of an array of texts; false for anything else.
bool arrayTexts(const VARIANT& v, std::vector<std::wstring>& out) {
    std::vector<seVariantC> elements;
    if (!variantElements(v, elements)) return false;
    for (const auto& e : elements) {
        if (V_VT(&e.ref()) != VT_BSTR) return false;
        // A null BSTR is taken as an empty text.
        out.push_back(V_BSTR(&e.ref()) ? V_BSTR(&e.ref()) : L"");
    }
    return true;
}

const seClassS& dimensionVariablesClass() {
    static const seClassS cls{L"DimensionVariables", GUID_NULL, {}, {
        {L"AddDimensionVariables", did::dimensionVariables::AddDimensionVariables, seMethod, [](seObjectC& o, seCallC& c) -> HRESULT {
             // n is how many pairs to keep; longer arrays are allowed and their extra elements
             // ignored, so n = 2 with three names and two texts keeps two pairs.
             long n = 0;
             if (HRESULT hr = c.longArg(0, n); FAILED(hr)) return hr;
             if (c.count() < 3 || !(V_VT(c.args[1]) & VT_ARRAY) || !(V_VT(c.args[2]) & VT_ARRAY)) return DISP_E_TYPEMISMATCH;
             std::vector<std::wstring> names, texts;
             // All checks run before anything is stored: a negative n, wrong element types or
             // arrays shorter than n answer E_INVALIDARG and keep nothing.
             if (n < 0 || !variableNames(*c.args[1], names) || !arrayTexts(*c.args[2], texts) || names.size() < size_t(n) ||
                 texts.size() < size_t(n))
                 return E_INVALIDARG;
             // The pairs are kept.
             auto& kept = singleDocOf(o)->state().model.dimensionVariables;
             // Pairs are appended in array order, name i with text i.
             for (size_t i = 0; i < size_t(n); ++i) kept.push_back({names[i], texts[i]});
             c.returnLong(0);
             return S_OK;
         }, declare(L"unconfirmed: i4, &disp[], &bstr[]")},
        {L"Rollback", did::dimensionVariables::Rollback, seMethod, [](seObjectC&, seCallC&) -> HRESULT { return S_OK; },
            declare(L"unconfirmed:")},
    }};
    return cls;
}

const seClassS& faceRemovalClass() {
    static const seClassS cls{L"FaceRemoval", GUID_NULL, {}, {
        {L"Status", did::faceRemoval::Status, seGet, [](seObjectC&, seCallC& c) -> HRESULT {
             // Status answers seFeatureBuilt whatever the arguments.
             c.returnLong(seFeatureBuilt);
             return S_OK;
         }, declare(L"unconfirmed: var?")},
        {L"Undo", did::faceRemoval::Undo, seMethod, [](seObjectC&, seCallC&) -> HRESULT { return S_OK; }, declare(L"unconfirmed:")},
    }};
    return cls;
}

const seClassS& simplifiedBodyClass() {
    static const seClassS cls{L"SimplifiedBody", GUID_NULL, {}, {
        {L"RemoveFaces", did::simplifiedBody::RemoveFaces, seMethod, [](seObjectC& o, seCallC& c) -> HRESULT {
             // Only the first argument's type is checked; the object passed is neither read nor
             // kept.
             if (c.count() < 1 || V_VT(&c.arg(0)) != VT_DISPATCH) return DISP_E_TYPEMISMATCH;
             // The cache key "simplified:removal" is per document, so the same key is used for
             // every call on that document.
             c.returnObject(single(singleDocOf(o), L"simplified:removal", faceRemovalClass()));
             return S_OK;
         }, declare(L"unconfirmed: disp")},
    }};
    return cls;
}

const seClassS& simplifiedModelClass() {
    static const seClassS cls{L"SimplifiedModel", GUID_NULL, {}, {
        {L"Body", did::simplifiedModel::Body, seGet, [](seObjectC& o, seCallC& c) -> HRESULT {
             // Keyed "simplified:body" in the document's cache.
             c.returnObject(single(singleDocOf(o), L"simplified:body", simplifiedBodyClass()));
             return S_OK;
         }, declare(L"unconfirmed:")},
        {L"Finish", did::simplifiedModel::Finish, seMethod, [](seObjectC&, seCallC&) -> HRESULT { return S_OK; }, declare(L"unconfirmed:")},
    }};
    return cls;
}

const seClassS& simplifiedModelsClass() {
    static const seClassS cls{L"SimplifiedModels", GUID_NULL, {}, {
        {L"Add", did::simplifiedModels::Add, seMethod, [](seObjectC& o, seCallC& c) -> HRESULT {
             // Requires a non-null dispatch first argument; unlike RemoveFaces, a bad argument
             // here answers E_INVALIDARG.
             if (c.count() < 1 || V_VT(&c.arg(0)) != VT_DISPATCH || !V_DISPATCH(&c.arg(0))) return E_INVALIDARG;
             c.returnObject(single(singleDocOf(o), L"simplified:model", simplifiedModelClass()));
             return S_OK;
         }, declare(L"unconfirmed: disp")},
    }};
    return cls;
}

// Makes a document property whose getter asks the cache for an object of the given class, keyed by
// the property's own name.
seMemberS documentSingle(const wchar_t* name, DISPID id, const seClassS& (*cls)(), seDeclS decl = {}) {
    return {name, id, seGet, [name, cls](seObjectC& o, seCallC& c) -> HRESULT {
                auto& d = static_cast<seDocumentC&>(o);
                // On a document that isPart rejects, the property answers DISP_E_MEMBERNOTFOUND as
                // if it were absent.
                if (!isPart(d)) return DISP_E_MEMBERNOTFOUND;
                c.returnObject(single(&d, name, cls()));
                return S_OK;
            }, std::move(decl)};
}

}  // namespace

// Makes the file-local variableObject available to other files.
IDispatch* partVariableObject(seDocumentC* doc, const std::wstring& name) { return variableObject(doc, name); }

bool partVariableNameOf(IUnknown* object, const seDocumentC* doc, std::wstring& name) {
    // dynamic_cast plus the document and class checks accept only a Variable object of this
    // document; anything else returns false and leaves name untouched.
    auto* v = dynamic_cast<seSingleC*>(seObjectC::fromUnknown(object));
    if (!v || v->doc != doc || &v->classInfo() != &variableClass()) return false;
    name = v->name;
    return true;
}

int holeDataIndex(seObjectC* object, const seDocumentC* doc) {
    auto* h = dynamic_cast<seHoleDataC*>(object);
    // Answers -1 for objects that are not hole data or belong to another document, otherwise the
    // zero-based index into holeData.
    return h && h->doc == doc ? int(h->index) : -1;
}

// Each of the four entries is a get-only document property built by documentSingle.
std::vector<seMemberS> holeDocumentMembers() {
    return {
        documentSingle(L"HoleDataCollection", did::partDocument::HoleDataCollection, holeDataCollectionClass, declare(L"unconfirmed:")),
        documentSingle(L"Variables", did::partDocument::Variables, variablesClass, declare(L"unconfirmed:")),
        documentSingle(L"DimensionVariables", did::partDocument::DimensionVariables, dimensionVariablesClass, declare(L"unconfirmed:")),
        documentSingle(L"SimplifiedModels", did::partDocument::SimplifiedModels, simplifiedModelsClass, declare(L"unconfirmed:")),
    };
}

}  // namespace sestandin
