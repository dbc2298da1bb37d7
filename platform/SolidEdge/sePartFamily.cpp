// The part family of a part document: profile points, arcs by centre,
// relations beyond key points, profile dimensions, the features of a model
// in creation order, the family table with its members, and the placement
// variables of named coordinate systems.
//
// Members: 24687 family members (10 add, 5 count, 0 item, 12 a dimension or
// variable joins the table, 13 column count, 14 a column's object); a
// member: 4 its document, 13 name, 16 and 18 its variables (the columns,
// then any a test listed for it alone), 17 put a column's value, 26 apply,
// 28 suppress a feature, 32 file name, 30 write the file with the member
// applied. Applying writes each set value into its dimension, variable or
// feature depth. Counts and argument types are checked.
#include <cmath>
#include <numbers>

#include "seCollection.h"
#include "seModel.h"
#include "sePart.h"
#include "seSizeBox.h"
#include "solidedge/seDispIds.h"
#include "solidedge/seIds.h"

namespace sestandin {

namespace did = solidedge::dispid;

namespace {

// Exposes a part document's model state through dispatch members: points and dimensions added to a
// profile, relations stored as text, an arc built from its centre, start and end, the model's
// feature list, and the family table with its members. Each object holds only its document pointer
// plus indices such as profile, point, dimension or member, so every call reads the document state
// live instead of keeping a snapshot. Objects come from the document's cached() call under string
// keys like "familymember:" followed by an index. A family member stores one optional value per
// table column, and Apply or Populate writes the set values into dimensions, named variables or
// feature distances before calling modelChanged.
HRESULT needType(const seCallC& c, size_t i, VARTYPE vt) {
    if (!c.has(i)) return DISP_E_PARAMNOTFOUND;
    return V_VT(&c.arg(i)) == vt ? S_OK : DISP_E_TYPEMISMATCH;
}
// Turns a coordinate-system name into a variable-name prefix, e.g. "CS 1" becomes "CS_1".
std::wstring blanksAsUnderscores(std::wstring text) {
    for (wchar_t& ch : text)
        if (ch == L' ') ch = L'_';
    return text;
}

// Used by partDocumentMember so that documents without a part model report member-not-found.
bool keepsPartModel(const seDocumentC& d) { return hasPartModel(d.type()); }
// Returns a reference into the document state, so edits through it change the document directly.
sePartFamilyS& familyOf(seDocumentC* d) { return d->state().model.family; }

// --- points, dimensions -------------------------------------------------------------

class sePoint2dC final : public seObjectC {
public:
    // Index is zero-based within the profile's point list; the label shows it one-based.
    sePoint2dC(seDocumentC* doc, size_t profile, size_t index)
        : seObjectC(classInfoOf()), doc(doc), profile(profile), index(index) {}
    static const seClassS& classInfoOf() {
        static const seClassS cls{L"Point2d", GUID_NULL, {}, {}};
        return cls;
    }
    // Index 0 gives "Point2d 1", the same text describeProfileObject builds for a point argument.
    std::wstring label() const override { return L"Point2d " + std::to_wstring(index + 1); }
    seDocumentC* doc;
    size_t profile, index;
};

// An object of a profile (its point list or dimension collection).
class seProfilePartC final : public seObjectC {
public:
    // One class serves both the Points2d and Dimensions lists; the seClassS passed in decides
    // which members it answers.
    seProfilePartC(const seClassS& cls, seDocumentC* doc, size_t profile)
        : seObjectC(cls), doc(doc), profile(profile) {}
    // Label joins the class name with the one-based profile number, e.g. profile 0 of a Dimensions
    // list gives "Dimensions 1".
    std::wstring label() const override { return classInfo().name + L" " + std::to_wstring(profile + 1); }
    seDocumentC* doc;
    size_t profile;
};

class seFamilyDimensionC final : public seObjectC {
public:
    seFamilyDimensionC(seDocumentC* doc, size_t index) : seObjectC(classInfoOf()), doc(doc), index(index) {}
    static const seClassS& classInfoOf();
    std::wstring label() const override { return L"Dimension " + dimension().name; }
    // Looks the dimension up by position on every call, so the reference stays valid only until
    // model.dimensions is resized.
    seFamilyDimensionS& dimension() const { return doc->state().model.dimensions[index]; }
    seDocumentC* doc;
    size_t index;
};

const seClassS& seFamilyDimensionC::classInfoOf() {
    static const seClassS cls{L"Dimension", SolidEdgePart::IID_Dimension, {}, {
        {L"Name", did::dimension::Name, seGetPut, [](seObjectC& o, seCallC& c) -> HRESULT {
             auto& d = as<seFamilyDimensionC>(o).dimension();
             if (c.kind == seGet) {
                 c.returnString(d.name);
                 return S_OK;
             }
             // A put accepts only an exact BSTR; other variant types are rejected without
             // conversion.
             if (!c.value || V_VT(c.value) != VT_BSTR) return DISP_E_TYPEMISMATCH;
             return c.stringValue(d.name);
         }, declare(L"unconfirmed: = bstr")},
        {L"DisplayDimension", did::dimension::Display, seGetPut, [](seObjectC& o, seCallC& c) -> HRESULT {
             auto& d = as<seFamilyDimensionC>(o).dimension();
             if (c.kind == seGet) {
                 c.returnBool(d.displayed);
                 return S_OK;
             }
             if (!c.value || V_VT(c.value) != VT_BOOL) return DISP_E_TYPEMISMATCH;
             return c.boolValue(d.displayed);
         }, declare(L"unconfirmed: = bool")},
        {L"DimensionType", did::dimension::Type, seGetPut, [](seObjectC& o, seCallC& c) -> HRESULT {
             auto& d = as<seFamilyDimensionC>(o).dimension();
             if (c.kind == seGet) {
                 c.returnLong(d.type);
                 return S_OK;
             }
             // Unlike the other puts here, no VT check is made before the value is handed to
             // longValue.
             return c.longValue(d.type);
         }, declare(L"unconfirmed:")},
        {L"Value", did::dimension::Value, seGetPut, [](seObjectC& o, seCallC& c) -> HRESULT {
             auto& d = as<seFamilyDimensionC>(o).dimension();
             if (c.kind == seGet) {
                 c.returnDouble(d.value);
                 return S_OK;
             }
             if (!c.value || V_VT(c.value) != VT_R8) return DISP_E_TYPEMISMATCH;
             return c.doubleValue(d.value);
         }, declare(L"unconfirmed: = r8")},
    }};
    return cls;
}

IDispatch* familyDimensionObject(seDocumentC* d, size_t index) {
    // The key carries the dimension index, so each request for the same index goes through the
    // same cache entry.
    return d->cached(L"familydimension:" + std::to_wstring(index), [&]() -> seComPtrT<seObjectC> {
        return seComPtrT<seObjectC>::adopt(new seFamilyDimensionC(d, index));
    });
}
// Gives -1 for objects of another type or from another document; AddFamilyVariable tries this
// first.
int familyDimensionIndexOf(IUnknown* object, const seDocumentC* doc) {
    auto* d = dynamic_cast<seFamilyDimensionC*>(seObjectC::fromUnknown(object));
    return d && d->doc == doc ? int(d->index) : -1;
}

// The element or point an argument holds, as the relation texts name it.
bool describeProfileObject(const seCallC& c, size_t i, seDocumentC* doc, size_t profile, std::wstring& out,
                           const seElement2dS** element = nullptr) {
    // A missing argument, a non-dispatch variant or a null dispatch all count as "not a profile
    // object".
    if (needType(c, i, VT_DISPATCH) != S_OK || !V_DISPATCH(&c.arg(i))) return false;
    IUnknown* object = V_DISPATCH(&c.arg(i));
    seDocumentC* unused = doc;
    size_t p = 0, e = 0;
    // profileElementOf fills p and e; an element from another profile is rejected even when found.
    if (profileElementOf(object, unused, p, e)) {
        if (p != profile) return false;
        // An element index past the end of the element list selects the profile's axis, e.g. with
        // three elements, e = 3 picks the axis.
        const seElement2dS& el = doc->state().model.profiles[p].elements.size() > e ? doc->state().model.profiles[p].elements[e]
                                                                                     : doc->state().model.profiles[p].axis;
        if (element) *element = &el;
        seObjectC* so = seObjectC::fromUnknown(object);
        out = so->label();
        return true;
    }
    // A point yields only its text and leaves *element untouched, so callers that need geometry
    // see it as unset.
    size_t point = 0;
    if (profilePointOf(object, doc, profile, point)) {
        out = L"Point2d " + std::to_wstring(point + 1);
        return true;
    }
    return false;
}

// A line gives its length, e.g. (0,0) to (3,4) gives 5; a circle gives its diameter; any other
// kind gives its endpoint chord.
double lineLength(const seElement2dS& e) {
    if (e.kind == seElement2dS::kindE::line) return std::hypot(e.x2 - e.x1, e.y2 - e.y1);
    if (e.kind == seElement2dS::kindE::circle) return 2 * e.r;
    return std::hypot(e.x2 - e.x1, e.y2 - e.y1);
}

// The distance of two parallel lines; false when they are not parallel.
bool parallelDistance(const seElement2dS& a, const seElement2dS& b, double& out) {
    // Parallelism is a cross-product test relative to both lengths; lines shorter than
    // seCoincidence are refused. The distance is the offset's cross product with a's direction
    // over a's length: a from (0,0) to (4,0) and b starting at (1,3) give |1*0 - 3*4| / 4 = 3.
    if (a.kind != seElement2dS::kindE::line || b.kind != seElement2dS::kindE::line) return false;
    double dx = a.x2 - a.x1, dy = a.y2 - a.y1, ex = b.x2 - b.x1, ey = b.y2 - b.y1;
    double la = std::hypot(dx, dy), lb = std::hypot(ex, ey);
    if (la < seCoincidence || lb < seCoincidence || std::fabs(dx * ey - dy * ex) > 1e-9 * la * lb) return false;
    out = std::fabs((b.x1 - a.x1) * dy - (b.y1 - a.y1) * dx) / la;
    return true;
}

const seClassS& dimensionsClass() {
    static const seClassS cls{L"Dimensions", SolidEdgePart::IID_Dimensions, {}, {
        {L"AddLength", did::dimensions::AddLength, seMethod, [](seObjectC& o, seCallC& c) -> HRESULT {
             // Needs one argument that is an element of this profile; a point or an element of
             // another profile yields DISP_E_TYPEMISMATCH. The value is measured from the
             // element's geometry, and the returned object indexes the new last entry.
             auto& list = as<seProfilePartC>(o);
             if (HRESULT hr = c.needArgs(1, 1); FAILED(hr)) return hr;
             std::wstring what;
             const seElement2dS* e = nullptr;
             if (!describeProfileObject(c, 0, list.doc, list.profile, what, &e) || !e) return DISP_E_TYPEMISMATCH;
             seFamilyDimensionS d;
             d.value = lineLength(*e);
             d.profile = int(list.profile);
             d.measures = what;
             auto& dims = list.doc->state().model.dimensions;
             dims.push_back(d);
             c.returnObject(familyDimensionObject(list.doc, dims.size() - 1));
             return S_OK;
         }, declare(L"unconfirmed: disp")},
        {L"AddDistanceBetween", did::dimensions::AddDistanceBetween, seMethod, [](seObjectC& o, seCallC& c) -> HRESULT {
             auto& list = as<seProfilePartC>(o);
             // Ten arguments: object, x, y, z, bool, then the same five for the second pick.
             if (HRESULT hr = c.needArgs(10, 10); FAILED(hr)) return hr;
             std::wstring first, second;
             const seElement2dS *a = nullptr, *b = nullptr;
             if (!describeProfileObject(c, 0, list.doc, list.profile, first, &a) ||
                 !describeProfileObject(c, 5, list.doc, list.profile, second, &b))
                 return DISP_E_TYPEMISMATCH;
             // p[0..2] holds the first picked point and p[3..5] the second.
             double p[6];
             for (size_t k = 0; k < 3; ++k) {
                 if (needType(c, 1 + k, VT_R8) != S_OK || needType(c, 6 + k, VT_R8) != S_OK) return DISP_E_TYPEMISMATCH;
                 p[k] = V_R8(&c.arg(1 + k));
                 p[3 + k] = V_R8(&c.arg(6 + k));
             }
             // The two bool arguments are type-checked only; their values are not read.
             if (needType(c, 4, VT_BOOL) != S_OK || needType(c, 9, VT_BOOL) != S_OK) return DISP_E_TYPEMISMATCH;
             seFamilyDimensionS d;
             // Two parallel lines give their perpendicular distance. Otherwise the straight 3D
             // distance between the picked points is used, e.g. (0,0,0) and (3,4,0) give 5.
             if (!a || !b || !parallelDistance(*a, *b, d.value))
                 d.value = std::sqrt((p[3] - p[0]) * (p[3] - p[0]) + (p[4] - p[1]) * (p[4] - p[1]) + (p[5] - p[2]) * (p[5] - p[2]));
             seExtentC measured;
             measured.number(d.value);
             // The measured value is validated before anything is stored, so a failure leaves the
             // dimension list unchanged.
             if (HRESULT hr = checkGeometry(c, measured, false); FAILED(hr)) return hr;
             d.profile = int(list.profile);
             d.measures = first + L", " + second;
             auto& dims = list.doc->state().model.dimensions;
             dims.push_back(d);
             c.returnObject(familyDimensionObject(list.doc, dims.size() - 1));
             return S_OK;
         }, declare(L"unconfirmed: disp, r8, r8, r8, bool, disp, r8, r8, r8, bool")},
    }};
    return cls;
}

const seClassS& pointsClass() {
    static const seClassS cls{L"Points2d", GUID_NULL, {}, {
        {L"Add", did::elements2d::Add, seMethod, [](seObjectC& o, seCallC& c) -> HRESULT {
             auto& list = as<seProfilePartC>(o);
             // The VT_R8 check comes first, then geometryArgs reads x and y and checkProfilePoint
             // validates them against the profile before the push.
             if (HRESULT hr = c.needArgs(2, 2); FAILED(hr)) return hr;
             if (needType(c, 0, VT_R8) != S_OK || needType(c, 1, VT_R8) != S_OK) return DISP_E_TYPEMISMATCH;
             double x = 0, y = 0;
             if (HRESULT hr = geometryArgs(c, {{0, &x}, {1, &y}}); FAILED(hr)) return hr;
             if (HRESULT hr = checkProfilePoint(c, list.doc->state().model.profiles[list.profile], x, y); FAILED(hr)) return hr;
             auto& points = list.doc->state().model.profiles[list.profile].points;
             points.push_back({x, y});
             // The new point's zero-based index forms part of the cache key
             // "point:<profile>:<index>".
             size_t index = points.size() - 1;
             seDocumentC* d = list.doc;
             size_t profile = list.profile;
             c.returnObject(d->cached(L"point:" + std::to_wstring(profile) + L":" + std::to_wstring(index),
                                      [&]() -> seComPtrT<seObjectC> {
                                          return seComPtrT<seObjectC>::adopt(new sePoint2dC(d, profile, index));
                                      }));
             return S_OK;
         }, declare(L"unconfirmed: r8, r8")},
    }};
    return cls;
}

seMemberS profilePartMember(const wchar_t* name, DISPID id, const seClassS& (*cls)(), const wchar_t* key, seDeclS decl = {}) {
    // A getter shared by the profile's Dimensions and Points2d lists; cls chooses the class, and
    // key plus the profile index forms the cache key. A missing profile context fails with
    // E_UNEXPECTED before the argument count is checked.
    return {name, id, seGet, [cls, key](seObjectC& o, seCallC& c) -> HRESULT {
                seDocumentC* d = nullptr;
                size_t profile = 0;
                if (!profileContextOf(o, d, profile)) return E_UNEXPECTED;
                if (HRESULT hr = c.needArgs(0, 0); FAILED(hr)) return hr;
                c.returnObject(d->cached(std::wstring(key) + std::to_wstring(profile), [&]() -> seComPtrT<seObjectC> {
                    return seComPtrT<seObjectC>::adopt(new seProfilePartC(cls(), d, profile));
                }));
                return S_OK;
            }, std::move(decl)};
}

// 708/709 (element, key point, element, key point, -) and 715/721
// (element, element, -), kept as their texts.
seMemberS relationMember(const wchar_t* name, DISPID id, bool withKeyPoints, seDeclS decl = {}) {
    // With key points the arguments are (object, i4, object, i4, optional); without them, (object,
    // object, optional). The optional last argument is not read.
    return {name, id, seMethod, [id, withKeyPoints](seObjectC& o, seCallC& c) -> HRESULT {
                seDocumentC* d = nullptr;
                size_t profile = 0;
                if (!profileContextOf(o, d, profile)) return E_UNEXPECTED;
                size_t objects = withKeyPoints ? 4 : 2;
                if (HRESULT hr = c.needArgs(objects, objects + 1); FAILED(hr)) return hr;
                std::wstring a, b;
                size_t second = withKeyPoints ? 2 : 1;
                // No element pointer is requested, so points and elements are both accepted here.
                if (!describeProfileObject(c, 0, d, profile, a) || !describeProfileObject(c, second, d, profile, b))
                    return DISP_E_TYPEMISMATCH;
                if (withKeyPoints) {
                    if (needType(c, 1, VT_I4) != S_OK || needType(c, 3, VT_I4) != S_OK) return DISP_E_TYPEMISMATCH;
                    // Each key point number is appended after a colon, e.g. key point 2 turns text
                    // A into "A:2".
                    a += L":" + std::to_wstring(V_I4(&c.arg(1)));
                    b += L":" + std::to_wstring(V_I4(&c.arg(3)));
                }
                // Stored as the dispid plus the joined text; nothing checks for an identical
                // earlier relation.
                d->state().model.profiles[profile].moreRelations.push_back({long(id), a + L", " + b});
                return S_OK;
            }, std::move(decl)};
}

// --- features of a model ---------------------------------------------------------------

class seAllFeaturesC final : public seCollectionT<seAllFeaturesC, seObjectC> {
public:
    // A live view over model.features; count and items are read from the document on every call.
    explicit seAllFeaturesC(seDocumentC* doc) : seCollectionT(classInfoOf()), doc(doc) {}
    static const seClassS& classInfoOf() {
        static const seClassS cls{L"Features", GUID_NULL, {}, {
            countMember(did::features::Count),
            {L"Item", did::features::Item, seMethod, [](seObjectC& o, seCallC& c) -> HRESULT {
                 auto& f = as<seAllFeaturesC>(o);
                 if (HRESULT hr = c.needArgs(1, 1); FAILED(hr)) return hr;
                 // Accepts VT_I4 or VT_INT and takes a one-based index, so 1 maps to feature 0.
                 if (V_VT(&c.arg(0)) != VT_I4 && V_VT(&c.arg(0)) != VT_INT) return DISP_E_TYPEMISMATCH;
                 long i = 0;
                 if (HRESULT hr = c.longArg(0, i); FAILED(hr)) return hr;
                 if (i < 1 || size_t(i) > f.count()) return DISP_E_BADINDEX;
                 c.returnObject(featureObjectOf(f.doc, size_t(i - 1)));
                 return S_OK;
             }, declare(L"var")},
        }};
        return cls;
    }
    std::wstring label() const override { return L"Features"; }
    size_t count() const { return doc->state().model.features.size(); }
    // Zero-based here, unlike Item; it wraps the same featureObjectOf result.
    seComPtrT<seObjectC> at(size_t i) const {
        return seComPtrT<seObjectC>(seObjectC::fromUnknown(featureObjectOf(doc, i)));
    }
    seDocumentC* doc;
};

// --- the family table -------------------------------------------------------------------

IDispatch* columnObject(seDocumentC* d, const seFamilyColumnS& column) {
    // Any kind other than dimension or variable is treated as a feature depth, with column.index
    // naming the feature.
    switch (column.kind) {
        case seFamilyColumnS::kindE::dimension: return familyDimensionObject(d, size_t(column.index));
        case seFamilyColumnS::kindE::variable: return partVariableObject(d, column.variable);
        default: return featureDepthDimensionOf(d, size_t(column.index));
    }
}

class seFamilyMemberC final : public seObjectC {
public:
    seFamilyMemberC(seDocumentC* doc, size_t index) : seObjectC(classInfoOf()), doc(doc), index(index) {}
    static const seClassS& classInfoOf();
    std::wstring label() const override { return L"FamilyMember " + member().name; }
    // Looks the member up by position on every call, like dimension() above.
    seFamilyMemberS& member() const { return familyOf(doc).members[index]; }
    // The member's variables: the columns, then its own list.
    std::vector<IDispatch*> variables() const {
        // Columns come first, then own, e.g. two columns and own {"W"} give three entries, with
        // one-based index 3 naming W.
        std::vector<IDispatch*> out;
        for (const auto& column : familyOf(doc).columns) out.push_back(columnObject(doc, column));
        for (const auto& name : own) out.push_back(partVariableObject(doc, name));
        return out;
    }
    void apply() const;

    seDocumentC* doc;
    size_t index;
    // Kept on this object rather than in the document's member record.
    std::vector<std::wstring> own;  // a test's variables listed for this member alone
};

void seFamilyMemberC::apply() const {
    sePartModelS& m = doc->state().model;
    const seFamilyMemberS& mine = member();
    // Loops up to the shorter of the column list and the member's values, so columns added after
    // values were set are skipped. Each value pairs a "set" flag with the number.
    for (size_t j = 0; j < m.family.columns.size() && j < mine.values.size(); ++j) {
        // Unset entries leave their target alone, e.g. values {true,10},{false,0} change only the
        // first column's target, to 10.
        if (!mine.values[j].first) continue;
        double v = mine.values[j].second;
        const seFamilyColumnS& column = m.family.columns[j];
        if (column.kind == seFamilyColumnS::kindE::dimension) {
            m.dimensions[size_t(column.index)].value = v;
        } else if (column.kind == seFamilyColumnS::kindE::variable) {
            // Every variable with the column's name is updated, so duplicate names all take the
            // value.
            for (auto& var : m.variables)
                if (var.first == column.variable) var.second = v;
        } else if (size_t(column.index) < m.features.size()) {
            m.features[size_t(column.index)].distance = v;
        }
    }
    // Records which member was applied before notifying the model.
    m.family.applied = int(index);
    doc->modelChanged();
}

HRESULT longIndexArg(const seCallC& c, size_t i, long& out) {
    // Accepts only VT_I4, whereas Features.Item also takes VT_INT.
    if (HRESULT hr = needType(c, i, VT_I4); FAILED(hr)) return hr;
    out = V_I4(&c.arg(i));
    return S_OK;
}

const seClassS& seFamilyMemberC::classInfoOf() {
    static const seClassS cls{L"FamilyMember", GUID_NULL, {}, {
        {L"Document", did::familyMember::Document, seGet, [](seObjectC& o, seCallC& c) -> HRESULT {
             c.returnObject(as<seFamilyMemberC>(o).doc);
             return S_OK;
         }, declare(L"unconfirmed:")},
        {L"Name", did::familyMember::Name, seGet, [](seObjectC& o, seCallC& c) -> HRESULT {
             c.returnString(as<seFamilyMemberC>(o).member().name);
             return S_OK;
         }, declare(L"unconfirmed:")},
        {L"VariableCount", did::familyMember::VariableCount, seGet, [](seObjectC& o, seCallC& c) -> HRESULT {
             if (HRESULT hr = c.needArgs(0, 0); FAILED(hr)) return hr;
             // Counts table columns plus this member's own variables.
             c.returnLong(long(as<seFamilyMemberC>(o).variables().size()));
             return S_OK;
         }, declare(L"unconfirmed:")},
        {L"Variable", did::familyMember::Variable, seGet, [](seObjectC& o, seCallC& c) -> HRESULT {
             if (HRESULT hr = c.needArgs(1, 1); FAILED(hr)) return hr;
             long i = 0;
             if (HRESULT hr = longIndexArg(c, 0, i); FAILED(hr)) return hr;
             auto list = as<seFamilyMemberC>(o).variables();
             // One-based; the own variables follow the columns, as in variables().
             if (i < 1 || size_t(i) > list.size()) return DISP_E_BADINDEX;
             c.returnObject(list[size_t(i - 1)]);
             return S_OK;
         }, declare(L"unconfirmed: i4")},
        {L"VariableValue", did::familyMember::VariableValue, sePut, [](seObjectC& o, seCallC& c) -> HRESULT {
             auto& m = as<seFamilyMemberC>(o);
             if (HRESULT hr = c.needArgs(1, 1); FAILED(hr)) return hr;
             long j = 0;
             if (HRESULT hr = longIndexArg(c, 0, j); FAILED(hr)) return hr;
             // The index must name a table column; own variables cannot be set through this put.
             if (!c.value || V_VT(c.value) != VT_R8) return DISP_E_TYPEMISMATCH;
             size_t columns = familyOf(m.doc).columns.size();
             if (j < 1 || size_t(j) > columns) return DISP_E_BADINDEX;
             auto& values = m.member().values;
             // Pads with unset entries so each column has a slot, e.g. three columns, no values
             // and j = 2 give {false,0},{true,v},{false,0}.
             if (values.size() < columns) values.resize(columns, {false, 0.0});
             values[size_t(j - 1)] = {true, V_R8(c.value)};
             return S_OK;
         }, declare(L"unconfirmed: i4 = r8")},
        {L"Apply", did::familyMember::Apply, seMethod, [](seObjectC& o, seCallC& c) -> HRESULT {
             if (HRESULT hr = c.needArgs(0, 0); FAILED(hr)) return hr;
             auto& m = as<seFamilyMemberC>(o);
             // apply() reads the document state itself, so the model reference passed to the
             // lambda goes unused.
             return changePartModel(c, m.doc, [&](sePartModelS&) { m.apply(); });
         }, declare(L"unconfirmed:")},
        {L"AddSuppressedFeature", did::familyMember::AddSuppressedFeature, seMethod, [](seObjectC& o, seCallC& c) -> HRESULT {
             auto& m = as<seFamilyMemberC>(o);
             if (HRESULT hr = c.needArgs(1, 1); FAILED(hr)) return hr;
             if (HRESULT hr = needType(c, 0, VT_DISPATCH); FAILED(hr)) return hr;
             // Gives -1 for anything that is not a feature of this document, which becomes
             // E_INVALIDARG.
             int feature = featureIndexOf(V_DISPATCH(&c.arg(0)), m.doc);
             if (feature < 0) return E_INVALIDARG;
             // Appended as is; adding the same feature twice stores it twice.
             m.member().suppressed.push_back(feature);
             return S_OK;
         }, declare(L"unconfirmed: disp")},
        {L"FileName", did::familyMember::FileName, seGetPut, [](seObjectC& o, seCallC& c) -> HRESULT {
             auto& m = as<seFamilyMemberC>(o).member();
             if (c.kind == seGet) {
                 c.returnString(m.fileName);
                 return S_OK;
             }
             if (!c.value || V_VT(c.value) != VT_BSTR) return DISP_E_TYPEMISMATCH;
             return c.stringValue(m.fileName);
         }, declare(L"unconfirmed: = bstr")},
        {L"Populate", did::familyMember::Populate, seMethod, [](seObjectC& o, seCallC& c) -> HRESULT {
             auto& m = as<seFamilyMemberC>(o);
             if (HRESULT hr = c.needArgs(0, 0); FAILED(hr)) return hr;
             // An empty file name fails before anything is applied.
             std::wstring file = m.member().fileName;
             if (file.empty()) return E_INVALIDARG;
             // The member is applied before saving so the written file carries its values; the
             // applied state stays even when the save then fails.
             if (HRESULT hr = changePartModel(c, m.doc, [&](sePartModelS&) { m.apply(); }); FAILED(hr)) return hr;
             std::wstring why;
             // A save that gives a reason is refused with that text; otherwise its raw HRESULT is
             // returned.
             if (HRESULT hr = saveDocumentFile(file, m.doc->state(), &why); FAILED(hr)) return why.empty() ? hr : c.refuse(hr, why);
             // Only a successful write is recorded.
             m.member().writtenFiles.push_back(file);
             return S_OK;
         }, declare(L"unconfirmed:")},
    }};
    return cls;
}

IDispatch* familyMemberObject(seDocumentC* d, size_t index) {
    // Cache key "familymember:<index>"; the object refers to the member by position.
    return d->cached(L"familymember:" + std::to_wstring(index), [&]() -> seComPtrT<seObjectC> {
        return seComPtrT<seObjectC>::adopt(new seFamilyMemberC(d, index));
    });
}

class seFamilyMembersC final : public seCollectionT<seFamilyMembersC, seObjectC> {
public:
    explicit seFamilyMembersC(seDocumentC* doc) : seCollectionT(classInfoOf()), doc(doc) {}
    static const seClassS& classInfoOf();
    std::wstring label() const override { return L"FamilyMembers"; }
    size_t count() const { return familyOf(doc).members.size(); }
    seComPtrT<seObjectC> at(size_t i) const {
        return seComPtrT<seObjectC>(seObjectC::fromUnknown(familyMemberObject(doc, i)));
    }
    seDocumentC* doc;
};

const seClassS& seFamilyMembersC::classInfoOf() {
    using S = seFamilyMembersC;
    static const seClassS cls{L"FamilyMembers", GUID_NULL, {}, {
        S::countMember(did::familyMembers::Count),
        {L"Item", did::familyMembers::Item, seMethod, [](seObjectC& o, seCallC& c) -> HRESULT {
             auto& f = as<S>(o);
             if (HRESULT hr = c.needArgs(1, 1); FAILED(hr)) return hr;
             long i = 0;
             if (HRESULT hr = longIndexArg(c, 0, i); FAILED(hr)) return hr;
             // One-based, so 1 returns member 0.
             if (i < 1 || size_t(i) > f.count()) return DISP_E_BADINDEX;
             c.returnObject(familyMemberObject(f.doc, size_t(i - 1)));
             return S_OK;
         }, declare(L"var")},
        {L"Add", did::familyMembers::Add, seMethod, [](seObjectC& o, seCallC& c) -> HRESULT {
             auto& f = as<S>(o);
             if (HRESULT hr = c.needArgs(1, 1); FAILED(hr)) return hr;
             if (HRESULT hr = needType(c, 0, VT_BSTR); FAILED(hr)) return hr;
             seFamilyMemberS m;
             // The name is copied unchanged; no check stops two members sharing a name.
             c.stringArg(0, m.name);
             auto& members = familyOf(f.doc).members;
             members.push_back(m);
             // The returned object indexes the new last member; existing members' value lists are
             // not extended.
             c.returnObject(familyMemberObject(f.doc, members.size() - 1));
             return S_OK;
         }, declare(L"unconfirmed: bstr")},
        {L"AddFamilyVariable", did::familyMembers::AddFamilyVariable, seMethod, [](seObjectC& o, seCallC& c) -> HRESULT {
             auto& f = as<S>(o);
             if (HRESULT hr = c.needArgs(1, 1); FAILED(hr)) return hr;
             if (HRESULT hr = needType(c, 0, VT_DISPATCH); FAILED(hr)) return hr;
             IUnknown* object = V_DISPATCH(&c.arg(0));
             seFamilyColumnS column;
             int index = -1;
             // Checked in order dimension, feature depth, variable; the first match decides the
             // column's kind.
             if ((index = familyDimensionIndexOf(object, f.doc)) >= 0) {
                 column.kind = seFamilyColumnS::kindE::dimension;
             } else if ((index = featureOfDepthDimension(object, f.doc)) >= 0) {
                 column.kind = seFamilyColumnS::kindE::featureDepth;
             } else if (partVariableNameOf(object, f.doc, column.variable)) {
                 column.kind = seFamilyColumnS::kindE::variable;
             } else {
                 return E_INVALIDARG;
             }
             // For a variable column the index stays -1 and the column is found by
             // column.variable.
             column.index = index;
             familyOf(f.doc).columns.push_back(column);
             return S_OK;
         }, declare(L"unconfirmed: disp")},
        {L"VariableCount", did::familyMembers::VariableCount, seGet, [](seObjectC& o, seCallC& c) -> HRESULT {
             if (HRESULT hr = c.needArgs(0, 0); FAILED(hr)) return hr;
             // Counts table columns only, unlike a member's VariableCount, which adds its own
             // list.
             c.returnLong(long(familyOf(as<S>(o).doc).columns.size()));
             return S_OK;
         }, declare(L"unconfirmed:")},
        {L"Variable", did::familyMembers::Variable, seGet, [](seObjectC& o, seCallC& c) -> HRESULT {
             auto& f = as<S>(o);
             if (HRESULT hr = c.needArgs(1, 1); FAILED(hr)) return hr;
             long j = 0;
             if (HRESULT hr = longIndexArg(c, 0, j); FAILED(hr)) return hr;
             const auto& columns = familyOf(f.doc).columns;
             if (j < 1 || size_t(j) > columns.size()) return DISP_E_BADINDEX;
             // One-based, mapped onto the same columnObject a member's Variable returns.
             c.returnObject(columnObject(f.doc, columns[size_t(j - 1)]));
             return S_OK;
         }, declare(L"unconfirmed: i4")},
    }};
    return cls;
}

seMemberS partDocumentMember(const wchar_t* name, DISPID id, WORD kinds, std::function<HRESULT(seDocumentC&, seCallC&)> fn,
                             seDeclS decl = {}) {
    return {name, id, kinds, [fn](seObjectC& o, seCallC& c) -> HRESULT {
                // The static_cast assumes these members sit only on a document object.
                auto& d = static_cast<seDocumentC&>(o);
                if (!keepsPartModel(d)) return DISP_E_MEMBERNOTFOUND;
                return fn(d, c);
            }, std::move(decl)};
}

}  // namespace

// True only for a Point2d of the same document and profile, giving its zero-based index.
bool profilePointOf(IUnknown* object, const seDocumentC* doc, size_t profile, size_t& point) {
    auto* p = dynamic_cast<sePoint2dC*>(seObjectC::fromUnknown(object));
    if (!p || p->doc != doc || p->profile != profile) return false;
    point = p->index;
    return true;
}

std::vector<seMemberS> profileFamilyMembers() {
    return {
        profilePartMember(L"Dimensions", did::profile::Dimensions, dimensionsClass, L"profiledimensions:", declare(L"unconfirmed:")),
        profilePartMember(L"Points2d", did::profile::Points2d, pointsClass, L"profilepoints:", declare(L"unconfirmed:")),
    };
}

std::vector<seMemberS> arcFamilyMembers() {
    return {
        {L"AddByCenterStartEnd", did::arcs2d::AddByCenterStartEnd, seMethod, [](seObjectC& o, seCallC& c) -> HRESULT {
             seDocumentC* d = nullptr;
             size_t profile = 0;
             if (!profileContextOf(o, d, profile)) return E_UNEXPECTED;
             // Six coordinates: centre x, y, start x, y, end x, y, each required finite.
             if (HRESULT hr = c.needArgs(6, 6); FAILED(hr)) return hr;
             double a[6];
             for (size_t i = 0; i < 6; ++i) {
                 if (needType(c, i, VT_R8) != S_OK) return DISP_E_TYPEMISMATCH;
                 a[i] = V_R8(&c.arg(i));
                 if (!std::isfinite(a[i])) return refuseNotFiniteArg(c, i);
             }
             // The arc's centre, start and end.
             for (size_t i = 0; i < 6; i += 2)
                 if (HRESULT hr = checkProfilePoint(c, d->state().model.profiles[profile], a[i], a[i + 1]); FAILED(hr)) return hr;
             // Counter-clockwise from the start to the end about the centre.
             double r = std::hypot(a[2] - a[0], a[3] - a[1]);
             double a0 = std::atan2(a[3] - a[1], a[2] - a[0]), a1 = std::atan2(a[5] - a[1], a[4] - a[0]);
             double sweep = a1 - a0;
             while (sweep <= 0) sweep += 2 * std::numbers::pi;
             double mid = a0 + sweep / 2;
             seElement2dS e;
             // The arc is built through start, the middle point and end; a failed build gives
             // E_INVALIDARG. Example: centre (0,0), start (1,0), end (0,1) give a sweep of pi/2
             // and a middle point near (0.707, 0.707); swapping start and end gives 3pi/2 and a
             // middle near (-0.707, -0.707).
             if (!makeArc3(a[2], a[3], a[0] + r * std::cos(mid), a[1] + r * std::sin(mid), a[4], a[5], e)) return E_INVALIDARG;
             // The radius comes from the start alone; the end is passed to makeArc3 at its given
             // position.
             return addProfileElement(c, d, profile, e);
         }, declare(L"unconfirmed: r8, r8, r8, r8, r8, r8")},
    };
}

std::vector<seMemberS> relationFamilyMembers() {
    return {
        relationMember(L"AddHorizontal", did::relations2d::AddHorizontal, true, declare(L"unconfirmed: disp, i4, disp, i4, var?")),
        relationMember(L"AddVertical", did::relations2d::AddVertical, true, declare(L"unconfirmed: disp, i4, disp, i4, var?")),
        relationMember(L"AddPerpendicular", did::relations2d::AddPerpendicular, false, declare(L"unconfirmed: disp, disp, var?")),
        relationMember(L"AddColinear", did::relations2d::AddColinear, false, declare(L"unconfirmed: disp, disp, var?")),
    };
}

std::vector<seMemberS> modelFamilyMembers() {
    return {
        {L"Features", did::model::Features, seGet, [](seObjectC& o, seCallC& c) -> HRESULT {
             seDocumentC* d = modelDocumentOf(o);
             if (!d) return E_UNEXPECTED;
             // One "allfeatures" cache key per document.
             c.returnObject(d->cached(L"allfeatures", [&]() -> seComPtrT<seObjectC> {
                 return seComPtrT<seObjectC>::adopt(new seAllFeaturesC(d));
             }));
             return S_OK;
         }, declare(L"unconfirmed:")},
        {L"Update", did::model::Update, seMethod, [](seObjectC& o, seCallC& c) -> HRESULT {
             // Accepts one optional argument, which is not read; a missing model document still
             // returns S_OK.
             if (HRESULT hr = c.needArgs(0, 1); FAILED(hr)) return hr;
             if (seDocumentC* d = modelDocumentOf(o)) d->modelChanged();
             return S_OK;
         }, declare(L"unconfirmed: var?")},
    };
}

std::vector<seMemberS> partFamilyDocumentMembers() {
    return {
        partDocumentMember(L"FamilyMembers", did::partDocument::FamilyMembers, seGet, [](seDocumentC& d, seCallC& c) -> HRESULT {
            if (HRESULT hr = c.needArgs(0, 0); FAILED(hr)) return hr;
            seDocumentC* p = &d;
            c.returnObject(d.cached(L"familymembers", [&]() -> seComPtrT<seObjectC> {
                return seComPtrT<seObjectC>::adopt(new seFamilyMembersC(p));
            }));
            return S_OK;
        }, declare(L"unconfirmed:")),
        partDocumentMember(L"UpdateFamily", did::partDocument::UpdateFamily, seMethod, [](seDocumentC& d, seCallC& c) -> HRESULT {
            if (HRESULT hr = c.needArgs(0, 0); FAILED(hr)) return hr;
            // Only notifies the model; no member's values are applied here.
            d.modelChanged();
            return S_OK;
        }, declare(L"unconfirmed:")),
    };
}

void nameCoordinateSystemVariables(seDocumentC* doc, const std::wstring& oldName, const std::wstring& name,
                                   const double m[16]) {
    static const wchar_t* const suffixes[6] = {L"_X_Translation", L"_Y_Translation", L"_Z_Translation",
                                               L"_X_Rotation",    L"_Y_Rotation",    L"_Z_Rotation"};
    auto& variables = doc->state().model.variables;
    std::wstring before = blanksAsUnderscores(oldName), after = blanksAsUnderscores(name);
    for (int k = 0; k < 6; ++k) {
        // Translations take m[12], m[13] and m[14]; rotations start at 0.
        double value = k < 3 ? m[12 + k] : 0.0;
        bool renamed = false;
        for (auto& v : variables)
            if (!oldName.empty() && v.first == before + suffixes[k]) {
                v.first = after + suffixes[k];
                renamed = true;
            }
        if (!renamed) variables.push_back({after + suffixes[k], value});
    }
}

HRESULT listMemberVariable(IDispatch* member, const std::wstring& variable) {
    // Anything that is not a family member object gives E_INVALIDARG; the name is appended without
    // checking that the variable exists.
    auto* m = dynamic_cast<seFamilyMemberC*>(seObjectC::fromUnknown(member));
    if (!m) return E_INVALIDARG;
    m->own.push_back(variable);
    return S_OK;
}

}  // namespace sestandin
