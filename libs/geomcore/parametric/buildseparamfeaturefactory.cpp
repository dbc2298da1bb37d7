/*
 * Turns the standard bodies of a parametric document into CAD features and family-table values.
 * FeatureFactoryC maps each body type name to one creator. In the default pass, a creator builds
 * the body from its feature's first instance: a hidden coordinate system, a reference plane, a
 * profile with relations and named dimensions, then a revolve or extrusion. In each member pass,
 * it writes that instance's location and dimensions into the member. Names are the feature's name
 * plus a suffix with blanks turned into "_", so both passes must use the same suffixes to meet.
 */
#include "buildseparamfeaturefactory.h"

#include <oleauto.h>

#include <tuple>
#include <utility>
#include <vector>

#include "TeskCadCommLog.h"
#include "TeskCadWinCOM.h"
#include "TeskCadWinComUtils.h"
#include "m3dParamDocument.h"
#include "m3dParamFeature.h"
#include "m3dParamFeatureVector.h"
#include "m3dParamLocation.h"
#include "m3dParamModel.h"
#include "seFaces.h"
#include "solidedge/seDispIds.h"

// Interface identifiers used to narrow dispatch objects and to test which kind of object a family
// column holds.
const GUID kDimensionIid = {0x3F12B760, 0x2211, 0x11CE, {0x9B, 0x15, 0x08, 0x00, 0x36, 0x01, 0xCE, 0xDF}};
const GUID kVariableIid = {0x7647EDC3, 0x19D6, 0x11CF, {0xBC, 0xFB, 0x08, 0x00, 0x36, 0x8A, 0x11, 0x02}};
const GUID kVariablesIid = {0x7647EDC6, 0x19D6, 0x11CF, {0xBC, 0xFB, 0x08, 0x00, 0x36, 0x8A, 0x11, 0x02}};

namespace {

constexpr double kPi = 3.141592653589793;

const GUID kRelationsIid = {0x1CB73369, 0xA62A, 0x11CE, {0xB0, 0x5B, 0x08, 0x00, 0x36, 0x01, 0xDD, 0x4B}};
const GUID kDimensionsIid = {0x630DF5A0, 0x2211, 0x11CE, {0x9B, 0x15, 0x08, 0x00, 0x36, 0x01, 0xCE, 0xDF}};
const GUID kRevolutionAxisIid = {0xC6B68A90, 0x62ED, 0x11CE, {0x95, 0x56, 0x08, 0x00, 0x36, 0x1F, 0xFA, 0x01}};
const GUID kRevolvedIid = {0x224FD156, 0xA413, 0x11CE, {0x81, 0x8E, 0x08, 0x00, 0x36, 0x3A, 0x1E, 0x02}};
const GUID kExtrudedIid = {0x224FD153, 0xA413, 0x11CE, {0x81, 0x8E, 0x08, 0x00, 0x36, 0x3A, 0x1E, 0x02}};

namespace did = solidedge::dispid;

// The body runs inside the trace frame of the text (level 5000).
template <class F>
decltype(auto) traced(const char* signature, int line, const char* text, F&& body) {
    return logTracedFrameT(__FILE__, signature, line, text, 5000, std::forward<F>(body));
}
#define TRACED(text, ...) traced(__func__, __LINE__, text, __VA_ARGS__)

std::wstring wide(const _bstr_t& text) { return text.length() ? std::wstring(static_cast<const wchar_t*>(text)) : std::wstring(); }
std::wstring wide(const mzComStringC& text) { return text.toStdWString(); }
_variant_t bstrOf(const std::wstring& text) { return seCom::bstr(text.c_str()); }

// The text with every blank as "_".
std::wstring underscored(std::wstring text) {
    // Example: "Cone 1" followed by "_R" becomes "Cone_1_R".
    for (wchar_t& ch : text)
        if (ch == L' ') ch = L'_';
    return text;
}

// The text of a name property (absent reads empty).
std::wstring nameOf(IDispatch* object, DISPID id) { return wide(seCom::toText(seCom::get(object, id))); }

// One-element array of the profile, by reference, destroyed afterwards.
class profileArrayC {
public:
    // The single element at index 0 is the profile; SafeArrayPutElement takes its own reference,
    // which SafeArrayDestroy releases.
    explicit profileArrayC(IDispatch* profile) {
        array_ = SafeArrayCreateVector(VT_DISPATCH, 0, 1);
        if (!array_) throw _com_error(E_OUTOFMEMORY);
        long index = 0;
        seCom::check(SafeArrayPutElement(array_, &index, profile));
    }
    ~profileArrayC() {
        if (array_) SafeArrayDestroy(array_);
    }
    profileArrayC(const profileArrayC&) = delete;
    profileArrayC& operator=(const profileArrayC&) = delete;
    // The variant carries the address of array_, so the callee sees the array this object still
    // owns; the object must outlive the call.
    _variant_t ref() {
        _variant_t v;
        V_VT(&v) = VT_ARRAY | VT_DISPATCH | VT_BYREF;
        V_ARRAYREF(&v) = &array_;
        return v;
    }

private:
    SAFEARRAY* array_ = nullptr;
};

// The objects of one default body under construction.
struct bodyS {
    seCom::dispatchPtrT part;
    std::wstring name;  // the feature's NAME
    seCom::dispatchPtrT profile, relations, lines, dimensions;
    std::vector<seCom::dispatchPtrT> familyDimensions;

    seCom::dispatchPtrT lineFrom(double x1, double y1, double x2, double y2) {
        if (!lines) lines = seCom::getObject(profile, did::profile::Lines2d);
        return seCom::callObject(lines, did::elements2d::Add, {seCom::r8(x1), seCom::r8(y1), seCom::r8(x2), seCom::r8(y2)});
    }
    // Ties key point i of a to key point j of b; closedChain always joins point 1 of a line to
    // point 0 of the next.
    void keyPoints(IDispatch* a, long i, IDispatch* b, long j) {
        seCom::call(relations, did::relations2d::AddKeypoint, {seCom::disp(a), seCom::i4(i), seCom::disp(b), seCom::i4(j), seCom::i2(-1)});
    }
    void pair(DISPID relation, IDispatch* a, IDispatch* b) {
        seCom::call(relations, relation, {seCom::disp(a), seCom::disp(b), seCom::missing()});
    }
    void pointPair(DISPID relation, IDispatch* a, long i, IDispatch* b, long j) {
        seCom::call(relations, relation, {seCom::disp(a), seCom::i4(i), seCom::disp(b), seCom::i4(j), seCom::missing()});
    }
    void close() { seCom::call(profile, did::profile::End, {seCom::i4(1)}); }
    seCom::dispatchPtrT axisOf(IDispatch* line) {
        return seCom::queryDispatch(seCom::callObject(profile, did::profile::SetAxisOfRevolution, {seCom::disp(line)}), kRevolutionAxisIid);
    }
    // The point (0, 0), grounded.
    seCom::dispatchPtrT groundedOrigin() {
        seCom::dispatchPtrT points = seCom::getObject(profile, did::profile::Points2d);
        seCom::dispatchPtrT p = seCom::callObject(points, did::elements2d::Add, {seCom::r8(0.0), seCom::r8(0.0)});
        seCom::call(relations, did::relations2d::AddGround, {seCom::disp(p), seCom::missing()});
        return p;
    }
    seCom::dispatchPtrT dimensionCollection() {
        if (!dimensions) dimensions = seCom::queryDispatch(seCom::getObject(profile, did::profile::Dimensions), kDimensionsIid);
        return dimensions;
    }
    seCom::dispatchPtrT dimensionOn(IDispatch* element) {
        return seCom::callObject(dimensionCollection(), did::dimensions::AddLength, {seCom::disp(element)});
    }
    // Each element is passed with a point in the profile plane at z 0; the callers pass corner
    // coordinates of the lines they measure.
    seCom::dispatchPtrT distanceBetween(IDispatch* a, double x1, double y1, IDispatch* b, double x2, double y2) {
        return seCom::callObject(dimensionCollection(), did::dimensions::AddDistanceBetween,
                                 {seCom::disp(a), seCom::r8(x1), seCom::r8(y1), seCom::r8(0.0), seCom::vbool(false),
                                  seCom::disp(b), seCom::r8(x2), seCom::r8(y2), seCom::r8(0.0), seCom::vbool(false)});
    }
    // Names, shows and registers the dimensions in family order: each
    // named, then each shown, then each added to the family table.
    void registerDimensions(const std::vector<std::pair<seCom::dispatchPtrT, const wchar_t*>>& dims) {
        // Names are the feature name plus the suffix with blanks underscored, e.g. "Cone 1" and
        // "_R" give "Cone_1_R", the same name memberValues later looks up in each member.
        for (const auto& d : dims) seCom::put(d.first, did::dimension::Name, bstrOf(underscored(name + d.second)));
        for (const auto& d : dims) seCom::put(d.first, did::dimension::Display, seCom::vbool(true));
        for (const auto& d : dims) addToFamily(d.first);
    }
    // The family collection is fetched again on each call, and the dimension is added as a table
    // column in the form packDimension gives it.
    void addToFamily(IDispatch* dim) {
        seCom::dispatchPtrT members = seCom::getObject(part, did::partDocument::FamilyMembers);
        seCom::call(members, did::familyMembers::AddFamilyVariable, {packDimension(seCom::dispatchPtrT(dim))});
    }

    // The profile goes in as a one-element array by reference; flag1 and flag2 are by-reference
    // arguments that must live through the call. Cone, cylinder, truncated cone and sphere pass
    // side 2 with a full turn; the torus passes side 1 with its own angle.
    void revolve(IDispatch* axis, long side, double angle) {
        seCom::dispatchPtrT models = seCom::getObject(part, did::partDocument::Models);
        profileArrayC profiles(profile);
        long flag1 = 1, flag2 = 1;
        seCom::call(models, did::models::AddFiniteRevolvedProtrusion,
                    {seCom::i4(1), profiles.ref(), seCom::disp(axis), seCom::i4(1), seCom::i4(13), seCom::i4(side),
                     seCom::r8(angle), seCom::disp(nullptr), seCom::longRef(&flag1), seCom::i4(44), seCom::i4(44),
                     seCom::r8(0.0), seCom::disp(nullptr), seCom::longRef(&flag2)});
    }
    // depth is the finite extent; the same keyPointFlag variable is passed in both by-reference
    // slots.
    void extrude(double depth) {
        seCom::dispatchPtrT models = seCom::getObject(part, did::partDocument::Models);
        profileArrayC profiles(profile);
        long keyPointFlag = 0;  // no key point is passed with it
        seCom::call(models, did::models::AddFiniteExtrudedProtrusion,
                    {seCom::i4(1), profiles.ref(), seCom::i4(1), seCom::i4(13), seCom::i4(2), seCom::r8(depth),
                     seCom::disp(nullptr), seCom::longRef(&keyPointFlag), seCom::disp(nullptr), seCom::i4(44),
                     seCom::r8(0.0), seCom::i4(44), seCom::i4(44), seCom::r8(0.0), seCom::i4(0), seCom::i4(44),
                     seCom::i4(44), seCom::r8(0.0), seCom::r8(0.0), seCom::i4(44), seCom::i4(44), seCom::r8(0.0),
                     seCom::disp(nullptr), seCom::longRef(&keyPointFlag), seCom::disp(nullptr), seCom::i4(44),
                     seCom::r8(0.0), seCom::i4(44), seCom::i4(44), seCom::r8(0.0), seCom::i4(0), seCom::i4(44),
                     seCom::i4(44), seCom::r8(0.0), seCom::r8(0.0)});
    }
    // The last feature of the part as the protrusion of its kind.
    seCom::dispatchPtrT lastBody(const GUID& kind) {
        // getFeatures updates the family first; the protrusion just added is taken to be the
        // feature with the highest index.
        seCom::dispatchPtrT features = getFeatures(part);
        long count = seCom::toLong(seCom::get(features, did::features::Count));
        return seCom::queryDispatch(seCom::item(features, count), kind);
    }
    void nameBody(IDispatch* body) { seCom::put(body, did::feature::Name, bstrOf(name)); }
};

// Steps 1 to 7 of every default body: the named coordinate system at the
// instance's placement, the reference plane on its principal plane, and a
// new profile on it with its relations.
bodyS beginBody(const m3dParamFeatureInstanceC& defaultInstance, seCom::dispatchPtrT actPart, long planeNumber) {
    // Cone, cylinder, truncated cone and torus pass plane number 2; sphere, cube and cuboid pass
    // 3. The coordinate system, the plane and the profile are all set invisible.
    m3dParamFeatureInstanceC instance = defaultInstance;
    bodyS b;
    b.part = actPart;
    // Every name below derives from b.name, e.g. "Cone 1 csys"; setupLocation later builds its
    // variable names from the same csys name.
    b.name = wide(instance.getFeature().getName());
    double m[16];
    instance.getLocation().getMatrix(m);
    seCom::dispatchPtrT csys = addCoordinateSystem(actPart, m);
    seCom::put(csys, did::coordinateSystem::Name, bstrOf(b.name + L" csys"));
    seCom::put(csys, did::coordinateSystem::Visible, seCom::vbool(false));
    seCom::dispatchPtrT principal = seCom::getObject(csys, did::coordinateSystem::Axis, {seCom::i4(planeNumber)});
    seCom::dispatchPtrT planes = seCom::getObject(actPart, did::partDocument::RefPlanes);
    seCom::dispatchPtrT plane = seCom::callObject(
        planes, did::refPlanes::AddNormalToCurve,
        {seCom::disp(principal), seCom::i4(14), seCom::disp(csys), seCom::i4(9), seCom::i4(0), seCom::missing()});
    seCom::put(plane, did::refPlane::Visible, seCom::vbool(false));
    seCom::dispatchPtrT sets = seCom::getObject(actPart, did::partDocument::ProfileSets);
    seCom::dispatchPtrT set = seCom::callObject(sets, did::profileSets::Add);
    seCom::dispatchPtrT profiles = seCom::getObject(set, did::profileSet::Profiles);
    b.profile = seCom::callObject(profiles, did::profiles::Add, {seCom::disp(plane)});
    seCom::put(b.profile, did::profile::Visible, seCom::vbool(false));
    b.relations = seCom::queryDispatch(seCom::getObject(b.profile, did::profile::Relations2d), kRelationsIid);
    return b;
}

// Reads entry index of the instance's feature vector. The index order each creator assumes (e.g. 0
// then 1 for the cone's r and h) must match that vector.
double measure(const m3dParamFeatureInstanceC& instance, int index) {
    return m3dParamFeatureInstanceC(instance).getFeatureVector().getDouble(index);
}

// The default bodies of the revolved kinds whose profile is a closed chain
// of lines from (x0, y0) (each tied to the one before, the last to the
// first), revolved by a full turn about the axis from (0, h) to (0, 0).
std::vector<seCom::dispatchPtrT> closedChain(bodyS& b, const std::vector<std::pair<double, double>>& corners) {
    // With the cylinder's corners (r,h), (0,h), (0,0), (r,0), lines[0] is the top edge, lines[1]
    // lies on the axis, lines[2] is the bottom and lines[3] is the outer side back to the start.
    // Callers rely on this numbering for their relations and dimensions.
    std::vector<seCom::dispatchPtrT> lines;
    for (size_t i = 0; i < corners.size(); ++i) {
        const auto& from = corners[i];
        const auto& to = corners[(i + 1) % corners.size()];
        lines.push_back(b.lineFrom(from.first, from.second, to.first, to.second));
        if (i > 0) b.keyPoints(lines[i - 1], 1, lines[i], 0);
    }
    b.keyPoints(lines.back(), 1, lines.front(), 0);
    return lines;
}

template <class T>
ISEFeature* createBody(const char* text, const m3dParamFeatureInstanceC& feature, seCom::dispatchPtrT actPart,
                       seCom::dispatchPtrT familyMember) {
    // A null familyMember selects the default body build; otherwise only the member's values are
    // written. The result is always null.
    return traced(__func__, __LINE__, text, [&]() -> ISEFeature* {
        T body;
        if (familyMember)
            body.CreateFeature(feature, actPart, familyMember);
        else
            body.CreateDefaultFeature(feature, actPart);
        return nullptr;
    });
}

const char kCreateText[] = "Create( feature, actPart, familyMember )";
const char kDefaultText[] = "CreateDefaultFeature(defaultInstance, actPart)";
const char kInstanceText[] = "CreateFeatureInstance(featInstance, actPart, familyMember)";

// The member's values of one feature instance: the location first, then
// each (suffix, measure, factor) dimension in ascending name order, into the member's
// dimension and into every table column of that name.
seCom::dispatchPtrT memberValues(const m3dParamFeatureInstanceC& featInstance, seCom::dispatchPtrT actPart,
                                 seCom::dispatchPtrT& familyMember,
                                 const std::vector<std::tuple<const wchar_t*, int, double>>& dimensions) {
    return TRACED(kInstanceText, [&]() -> seCom::dispatchPtrT {
        m3dParamFeatureInstanceC instance = featInstance;
        mzComStringC name = instance.getFeature().getName();
        // The location is written before the dimensions, and also when a creator lists none, so
        // every body kind gets its placement values.
        setupLocation(instance.getLocation(), actPart, familyMember, name + " csys");
        if (dimensions.empty()) return {};
        // The map orders entries by name, so values are written in that order whatever order the
        // creator lists them. Example: feature "C 1" with measures 5 and 8 writes C_1_H = 8 before
        // C_1_R = 5.
        std::map<std::wstring, double> values;
        for (const auto& d : dimensions)
            values.emplace(underscored(wide(name) + std::get<0>(d)), std::get<2>(d) * measure(instance, std::get<1>(d)));
        seCom::dispatchPtrT members = seCom::getObject(actPart, did::partDocument::FamilyMembers);
        for (const auto& v : values) {
            // A member lacking the named dimension throws, so the default body must have
            // registered the dimension under exactly this name.
            seCom::dispatchPtrT dim = getFamilyDimension(familyMember, _bstr_t(v.first.c_str()));
            if (!dim) throw _com_error(E_POINTER);
            seCom::put(dim, did::dimension::Value, seCom::r8(v.second));
            // Every table column holding a dimension of this name also gets the value for this
            // member; columns of other kinds come back null and are skipped.
            for (long j = 1; j <= seCom::toLong(seCom::get(members, did::familyMembers::VariableCount)); ++j) {
                seCom::dispatchPtrT column = getSafeFamilyDimensionByIndex(members, seCom::i4(j));
                if (column && nameOf(column, did::dimension::Name) == v.first)
                    seCom::invoke(familyMember, did::familyMember::VariableValue, DISPATCH_PROPERTYPUT, {seCom::i4(j), seCom::r8(v.second)});
            }
        }
        return {};
    });
}

}  // namespace

// --- the factory -------------------------------------------------------------------------

FeatureFactoryC::FeatureFactoryC() {
    // Each type name maps to the same creator in both tables; a type not listed here is skipped by
    // both passes.
    Register(mzComStringC("Sphere"), &SESphere::Create);
    Register(mzComStringC("Cube"), &SECube::Create);
    Register(mzComStringC("Cuboid"), &SECuboid::Create);
    Register(mzComStringC("Cylinder"), &SECylinder::Create);
    Register(mzComStringC("Cone"), &SECone::Create);
    Register(mzComStringC("TruncatedCone"), &SETruncatedCone::Create);
    Register(mzComStringC("Torus"), &Torus_::Create);
    Register(mzComStringC("TorusSegment"), &TorusSegment::Create);
}

FeatureFactoryC& FeatureFactoryC::instance() {
    // A function-local static, built once on first use with all registrations done then.
    static FeatureFactoryC factory;
    return factory;
}

void FeatureFactoryC::Register(const mzComStringC& featureType, featureCreatorF pfnCreate) {
    TRACED("Register( featureType, pfnCreate )", [&]() {
        // Registering a type again replaces its creator in both tables.
        defaultCreators[featureType] = pfnCreate;
        instanceCreators[featureType] = pfnCreate;
    });
}

ISEFeature* FeatureFactoryC::CreateDefaultFeatures(const m3dParamDocumentC& paramDocument, seCom::dispatchPtrT actPart) {
    return TRACED("CreateDefaultFeatures(paramDocument, actPart )", [&]() -> ISEFeature* {
        ISEFeature* result = nullptr;
        m3dParamDocumentC document = paramDocument;
        int count = document.getFeatureCount();
        // Only each feature's first instance drives its default body; the returned value is the
        // last creator's result, null when no type is known.
        for (int i = 0; i < count; ++i) {
            m3dParamFeatureC feature = document.getFeature(i);
            m3dParamFeatureInstanceC first = feature.getInstance(0);
            auto found = defaultCreators.find(feature.getType());
            if (found == defaultCreators.end()) continue;
            result = found->second(first, actPart, seCom::dispatchPtrT());
        }
        return result;
    });
}

ISEFeature* FeatureFactoryC::CreateFeatures(const m3dParamModelInstanceC& model, seCom::dispatchPtrT actPart,
                                            seCom::dispatchPtrT familyMember) {
    return TRACED("CreateFeatures(model, actPart, familyMember )", [&]() -> ISEFeature* {
        ISEFeature* result = nullptr;
        m3dParamModelInstanceC instance = model;
        // The instance's features are walked in order, and each known type's creator runs with the
        // member, so only member values are written.
        for (int i = 0; i < instance.getFeatureInstanceCount(); ++i) {
            m3dParamFeatureInstanceC fi = instance.getFeatureInstance(i);
            auto found = instanceCreators.find(fi.getFeature().getType());
            if (found == instanceCreators.end()) continue;
            result = found->second(fi, actPart, familyMember);
        }
        return result;
    });
}

seCom::dispatchPtrT ISEFeature::CreateFeature(const m3dParamFeatureInstanceC& feature, seCom::dispatchPtrT actPart,
                                              seCom::dispatchPtrT& familyMember) {
    return TRACED("CreateFeature(feature, actPart, familyMember )", [&]() -> seCom::dispatchPtrT {
        // Whether the part already holds the feature changes nothing here.
        featureExists(m3dParamFeatureInstanceC(feature).getFeature().getName(), actPart);
        CreateFeatureInstance(feature, actPart, familyMember);
        return {};
    });
}

// --- the creators --------------------------------------------------------------------------

ISEFeature* SESphere::Create(const m3dParamFeatureInstanceC& f, seCom::dispatchPtrT p, seCom::dispatchPtrT m) {
    return createBody<SESphere>(kCreateText, f, p, m);
}
ISEFeature* SECube::Create(const m3dParamFeatureInstanceC& f, seCom::dispatchPtrT p, seCom::dispatchPtrT m) {
    return createBody<SECube>(kCreateText, f, p, m);
}
ISEFeature* SECuboid::Create(const m3dParamFeatureInstanceC& f, seCom::dispatchPtrT p, seCom::dispatchPtrT m) {
    return createBody<SECuboid>(kCreateText, f, p, m);
}
ISEFeature* SECylinder::Create(const m3dParamFeatureInstanceC& f, seCom::dispatchPtrT p, seCom::dispatchPtrT m) {
    return createBody<SECylinder>(kCreateText, f, p, m);
}
ISEFeature* SECone::Create(const m3dParamFeatureInstanceC& f, seCom::dispatchPtrT p, seCom::dispatchPtrT m) {
    return createBody<SECone>(kCreateText, f, p, m);
}
ISEFeature* SETruncatedCone::Create(const m3dParamFeatureInstanceC& f, seCom::dispatchPtrT p, seCom::dispatchPtrT m) {
    return createBody<SETruncatedCone>(kCreateText, f, p, m);
}
ISEFeature* Torus_::Create(const m3dParamFeatureInstanceC& f, seCom::dispatchPtrT p, seCom::dispatchPtrT m) {
    return createBody<Torus_>(kCreateText, f, p, m);
}
ISEFeature* TorusSegment::Create(const m3dParamFeatureInstanceC& f, seCom::dispatchPtrT p, seCom::dispatchPtrT m) {
    // Differs from the other creators only in the trace text.
    return createBody<TorusSegment>("Create( feature, actPart,familyMember )", f, p, m);
}

// --- default bodies ------------------------------------------------------------------------

seCom::dispatchPtrT SECone::CreateDefaultFeature(const m3dParamFeatureInstanceC& defaultInstance,
                                                 seCom::dispatchPtrT actPart) {
    return TRACED(kDefaultText, [&]() -> seCom::dispatchPtrT {
        // The triangle is made of l1 (on the axis, (0,h) to (0,0)), l2 (the base radius) and l3
        // (the slant), joined end to start. The separate axis line is drawn after close.
        bodyS b = beginBody(defaultInstance, actPart, 2);
        double r = measure(defaultInstance, 0), h = measure(defaultInstance, 1);
        seCom::dispatchPtrT l1 = b.lineFrom(0, h, 0, 0), l2 = b.lineFrom(0, 0, r, 0);
        b.keyPoints(l1, 1, l2, 0);
        seCom::dispatchPtrT l3 = b.lineFrom(r, 0, 0, h);
        b.keyPoints(l2, 1, l3, 0);
        b.keyPoints(l3, 1, l1, 0);
        b.close();
        seCom::dispatchPtrT axisLine = b.lineFrom(0, h, 0, 0);
        b.groundedOrigin();
        // With r 10 and h 30, the length dimensions on l2 and l1 read 10 and 30. They are
        // registered as _R then _H, and members write _H first by name order.
        seCom::dispatchPtrT radius = b.dimensionOn(l2), height = b.dimensionOn(l1);
        b.registerDimensions({{radius, L"_R"}, {height, L"_H"}});
        // The axis is taken from its line only for the revolve, once the
        // dimensions have joined the family.
        b.revolve(b.axisOf(axisLine), 2, 2 * kPi);
        b.nameBody(b.lastBody(kRevolvedIid));
        return {};
    });
}

seCom::dispatchPtrT SECylinder::CreateDefaultFeature(const m3dParamFeatureInstanceC& defaultInstance,
                                                     seCom::dispatchPtrT actPart) {
    return TRACED(kDefaultText, [&]() -> seCom::dispatchPtrT {
        // Three perpendicular relations, plus l[1] colinear with the axis line, keep the rectangle
        // square and on the axis.
        bodyS b = beginBody(defaultInstance, actPart, 2);
        double r = measure(defaultInstance, 0), h = measure(defaultInstance, 1);
        auto l = closedChain(b, {{r, h}, {0, h}, {0, 0}, {r, 0}});
        b.pair(did::relations2d::AddPerpendicular, l[0], l[1]);
        b.pair(did::relations2d::AddPerpendicular, l[1], l[2]);
        b.pair(did::relations2d::AddPerpendicular, l[2], l[3]);
        b.close();
        seCom::dispatchPtrT axisLine = b.lineFrom(0, h, 0, 0);
        b.pair(did::relations2d::AddColinear, l[1], axisLine);
        b.groundedOrigin();
        // _H spans l[0] to l[2] (h) and _R spans l[1] to l[3] (r): with r 4 and h 12 they read 12
        // and 4.
        seCom::dispatchPtrT height = b.distanceBetween(l[0], r, h, l[2], 0, 0);
        seCom::dispatchPtrT radius = b.distanceBetween(l[1], 0, h, l[3], r, 0);
        b.registerDimensions({{height, L"_H"}, {radius, L"_R"}});
        // As for the cone: the axis is taken at the revolve.
        b.revolve(b.axisOf(axisLine), 2, 2 * kPi);
        b.nameBody(b.lastBody(kRevolvedIid));
        return {};
    });
}

seCom::dispatchPtrT SETruncatedCone::CreateDefaultFeature(const m3dParamFeatureInstanceC& defaultInstance,
                                                          seCom::dispatchPtrT actPart) {
    return TRACED(kDefaultText, [&]() -> seCom::dispatchPtrT {
        bodyS b = beginBody(defaultInstance, actPart, 2);
        // Measure 0 is the radius at height 0 and measure 1 the radius at height h. No relations
        // or dimensions are added, so members change only this body's location.
        double r1 = measure(defaultInstance, 0), r2 = measure(defaultInstance, 1), h = measure(defaultInstance, 2);
        closedChain(b, {{r2, h}, {0, h}, {0, 0}, {r1, 0}});
        b.close();
        seCom::dispatchPtrT axis = b.axisOf(b.lineFrom(0, h, 0, 0));
        b.revolve(axis, 2, 2 * kPi);
        b.nameBody(b.lastBody(kRevolvedIid));
        return {};
    });
}

seCom::dispatchPtrT SESphere::CreateDefaultFeature(const m3dParamFeatureInstanceC& defaultInstance,
                                                   seCom::dispatchPtrT actPart) {
    return TRACED(kDefaultText, [&]() -> seCom::dispatchPtrT {
        // The arc is centred at (0,0) and runs from (0,-r) to (0,r). The line between those points
        // closes the half disc and also gives the revolution axis, which is taken before close.
        bodyS b = beginBody(defaultInstance, actPart, 3);
        double r = measure(defaultInstance, 0);
        seCom::dispatchPtrT arcs = seCom::getObject(b.profile, did::profile::Arcs2d);
        seCom::dispatchPtrT arc = seCom::callObject(
            arcs, did::arcs2d::AddByCenterStartEnd, {seCom::r8(0.0), seCom::r8(0.0), seCom::r8(0.0), seCom::r8(-r), seCom::r8(0.0), seCom::r8(r)});
        seCom::dispatchPtrT line = b.lineFrom(0, -r, 0, r);
        seCom::dispatchPtrT axis = b.axisOf(line);
        b.keyPoints(arc, 2, line, 1);
        b.keyPoints(arc, 1, line, 0);
        b.close();
        seCom::dispatchPtrT origin = b.groundedOrigin();
        b.pointPair(did::relations2d::AddVertical, line, 2, origin, 0);
        // With r 5, the dimension on the axis line, which is 10 long, reads 10.
        b.registerDimensions({{b.dimensionOn(line), L"_R"}});
        b.revolve(axis, 2, 2 * kPi);
        b.nameBody(b.lastBody(kRevolvedIid));
        return {};
    });
}

seCom::dispatchPtrT SECube::CreateDefaultFeature(const m3dParamFeatureInstanceC& defaultInstance,
                                                 seCom::dispatchPtrT actPart) {
    return TRACED(kDefaultText, [&]() -> seCom::dispatchPtrT {
        bodyS b = beginBody(defaultInstance, actPart, 3);
        // A square of side a centred on the origin: a 20 gives corners at ±10 and an extrusion 20
        // deep. No relations or dimensions are added, so members change only the location.
        double a = measure(defaultInstance, 0);
        double p = 0.5 * a, n = -0.5 * a;
        closedChain(b, {{p, p}, {n, p}, {n, n}, {p, n}});
        b.close();
        b.extrude(a);
        b.nameBody(b.lastBody(kExtrudedIid));
        return {};
    });
}

seCom::dispatchPtrT SECuboid::CreateDefaultFeature(const m3dParamFeatureInstanceC& defaultInstance,
                                                   seCom::dispatchPtrT actPart) {
    return TRACED(kDefaultText, [&]() -> seCom::dispatchPtrT {
        bodyS b = beginBody(defaultInstance, actPart, 3);
        double a = measure(defaultInstance, 0), bb = measure(defaultInstance, 1), c = measure(defaultInstance, 2);
        // Corners give l[0] the top edge, l[1] the left, l[2] the bottom and l[3] the right, each
        // tied to the grounded origin by a vertical or horizontal relation.
        double xa = 0.5 * a, ya = 0.5 * bb;
        auto l = closedChain(b, {{xa, ya}, {-xa, ya}, {-xa, -ya}, {xa, -ya}});
        b.pair(did::relations2d::AddPerpendicular, l[0], l[1]);
        b.pair(did::relations2d::AddPerpendicular, l[1], l[2]);
        b.pair(did::relations2d::AddPerpendicular, l[2], l[3]);
        b.close();
        seCom::dispatchPtrT origin = b.groundedOrigin();
        b.pointPair(did::relations2d::AddVertical, l[0], 2, origin, 0);
        b.pointPair(did::relations2d::AddHorizontal, l[1], 2, origin, 0);
        b.pointPair(did::relations2d::AddVertical, l[2], 2, origin, 0);
        b.pointPair(did::relations2d::AddHorizontal, l[3], 2, origin, 0);
        // _T spans top to bottom (bb) and _B spans left to right (a). With a 40, bb 20 and c 10,
        // they read 20 and 40, and the extrusion is 10 deep.
        seCom::dispatchPtrT t = b.distanceBetween(l[0], xa, ya, l[2], -xa, -ya);
        seCom::dispatchPtrT width = b.distanceBetween(l[1], -xa, ya, l[3], xa, -ya);
        b.registerDimensions({{t, L"_T"}, {width, L"_B"}});
        b.extrude(c);
        seCom::dispatchPtrT body = b.lastBody(kExtrudedIid);
        // The extrusion's first dimension joins the family when it is an extent.
        long count = 0;
        seCom::safeArrayOwnerS dims;
        // The count and the array come back through by-reference arguments; dims owns the returned
        // array.
        seCom::call(body, did::feature::Dimensions, {seCom::longRef(&count), seCom::objectArrayRef(&dims.array)});
        if (!dims.array) throw _com_error(E_FAIL);
        // The first element is at the array's own lower bound.
        const std::vector<seCom::dispatchPtrT> dimensions = seCom::arrayObjects(dims.array);
        if (dimensions.empty()) throw _com_error(E_INVALIDARG);
        seCom::dispatchPtrT depth = seCom::queryDispatch(dimensions.front(), kDimensionIid);
        if (!depth) throw _com_error(E_POINTER);
        if (seCom::toLong(seCom::get(depth, did::dimension::Type)) == 1) b.addToFamily(depth);
        b.nameBody(body);
        return {};
    });
}

namespace {
seCom::dispatchPtrT torusBody(const m3dParamFeatureInstanceC& defaultInstance, seCom::dispatchPtrT actPart, bool segment) {
    bodyS b = beginBody(defaultInstance, actPart, 2);
    // Measure 0 is the circle's radius t and measure 1 its centre distance d. The circle at (d, 0)
    // is revolved about a short line on the y axis, which only sets the direction.
    double t = measure(defaultInstance, 0), d = measure(defaultInstance, 1);
    // A segment turns by measure 2 in degrees (90 gives π/2, about 1.5708); a full torus turns 2π.
    double angle = segment ? measure(defaultInstance, 2) * kPi / 180 : 2 * kPi;
    seCom::dispatchPtrT circles = seCom::getObject(b.profile, did::profile::Circles2d);
    seCom::call(circles, did::elements2d::Add, {seCom::r8(d), seCom::r8(0.0), seCom::r8(t)});
    b.close();
    seCom::dispatchPtrT axis = b.axisOf(b.lineFrom(0, 0, 0, 0.01));
    b.revolve(axis, 1, angle);
    b.nameBody(b.lastBody(kRevolvedIid));
    return {};
}
}  // namespace

seCom::dispatchPtrT Torus_::CreateDefaultFeature(const m3dParamFeatureInstanceC& defaultInstance,
                                                 seCom::dispatchPtrT actPart) {
    return TRACED(kDefaultText, [&]() { return torusBody(defaultInstance, actPart, false); });
}
seCom::dispatchPtrT TorusSegment::CreateDefaultFeature(const m3dParamFeatureInstanceC& defaultInstance,
                                                       seCom::dispatchPtrT actPart) {
    return TRACED(kDefaultText, [&]() { return torusBody(defaultInstance, actPart, true); });
}

// --- family-member values ---------------------------------------------------------------

seCom::dispatchPtrT SECone::CreateFeatureInstance(const m3dParamFeatureInstanceC& fi, seCom::dispatchPtrT p,
                                                  seCom::dispatchPtrT& m) {
    // The suffixes and measure indexes match the default body: _R from measure 0, _H from measure
    // 1.
    return memberValues(fi, p, m, {{L"_R", 0, 1.0}, {L"_H", 1, 1.0}});
}
seCom::dispatchPtrT SECylinder::CreateFeatureInstance(const m3dParamFeatureInstanceC& fi, seCom::dispatchPtrT p,
                                                      seCom::dispatchPtrT& m) {
    return memberValues(fi, p, m, {{L"_R", 0, 1.0}, {L"_H", 1, 1.0}});
}
// Agrees with the default cuboid: m0 is measured by "_B", m1 by "_T".
seCom::dispatchPtrT SECuboid::CreateFeatureInstance(const m3dParamFeatureInstanceC& fi, seCom::dispatchPtrT p,
                                                    seCom::dispatchPtrT& m) {
    return memberValues(fi, p, m, {{L"_T", 1, 1.0}, {L"_B", 0, 1.0}, {L"_FiniteDepth", 2, 1.0}});
}
seCom::dispatchPtrT SESphere::CreateFeatureInstance(const m3dParamFeatureInstanceC& fi, seCom::dispatchPtrT p,
                                                    seCom::dispatchPtrT& m) {
    // The default sphere's "_R" spans the diameter: the member agrees.
    return memberValues(fi, p, m, {{L"_R", 0, 2.0}});
}
// The cube, truncated cone, torus and torus segment list no dimensions, so their members receive
// only location values.
seCom::dispatchPtrT SECube::CreateFeatureInstance(const m3dParamFeatureInstanceC& fi, seCom::dispatchPtrT p,
                                                  seCom::dispatchPtrT& m) {
    return memberValues(fi, p, m, {});
}
seCom::dispatchPtrT SETruncatedCone::CreateFeatureInstance(const m3dParamFeatureInstanceC& fi, seCom::dispatchPtrT p,
                                                           seCom::dispatchPtrT& m) {
    return memberValues(fi, p, m, {});
}
seCom::dispatchPtrT Torus_::CreateFeatureInstance(const m3dParamFeatureInstanceC& fi, seCom::dispatchPtrT p,
                                                  seCom::dispatchPtrT& m) {
    return memberValues(fi, p, m, {});
}
seCom::dispatchPtrT TorusSegment::CreateFeatureInstance(const m3dParamFeatureInstanceC& fi, seCom::dispatchPtrT p,
                                                        seCom::dispatchPtrT& m) {
    return memberValues(fi, p, m, {});
}

// --- part functions ------------------------------------------------------------------------

seCom::dispatchPtrT getFeatures(seCom::dispatchPtrT part) {
    return TRACED("getFeatures(part)", [&]() -> seCom::dispatchPtrT {
        // Each call updates the family before reading the first model's features; with no first
        // model the result is null, which featureExists treats as no match.
        seCom::call(part, did::partDocument::UpdateFamily);
        seCom::dispatchPtrT models = seCom::getObject(part, did::partDocument::Models);
        seCom::dispatchPtrT model = seCom::itemAt(models, did::models::Item, {seCom::intArg(1)});
        if (!model) return {};
        return seCom::getObject(model, did::model::Features);
    });
}

bool featureExists(mzComStringC featName, seCom::dispatchPtrT part) {
    return TRACED("featureExists(featName,part)", [&]() -> bool {
        seCom::dispatchPtrT features = getFeatures(part);
        if (!features) return false;
        std::wstring wanted = wide(featName);
        for (long p = 1;; ++p) {
            // The count is read again on each step; an unreadable name stays empty, and the first
            // exact match ends the search.
            if (p > seCom::toLong(seCom::get(features, did::features::Count))) return false;
            seCom::dispatchPtrT item = seCom::itemAt(features, did::features::Item, {seCom::intArg(int(p))});
            _bstr_t name;  // empty when it cannot be read
            seCom::byName::getText(item, L"Name", name);
            if (wide(name) == wanted) return true;
        }
    });
}

_variant_t packDimension(seCom::dispatchPtrT dim) {
    return TRACED("packDimension(dim)", [&]() -> _variant_t {
        // A null or non-dispatch dimension packs as a VT_DISPATCH variant holding null, and any
        // other query failure throws. The reference from QueryInterface passes to the variant,
        // which releases it.
        IDispatch* pointer = nullptr;
        if (dim) {
            HRESULT hr = dim->QueryInterface(IID_IDispatch, reinterpret_cast<void**>(&pointer));
            if (FAILED(hr) && hr != E_NOINTERFACE) throw _com_error(hr);
        }
        _variant_t packed;
        V_VT(&packed) = VT_DISPATCH;
        V_DISPATCH(&packed) = pointer;  // the variant owns the reference
        return packed;
    });
}

// --- family lookups and the location ------------------------------------------------------

namespace {
// Column j of the table when it has the wanted interface.
seCom::dispatchPtrT familyColumnOfKind(seCom::dispatchPtrT members, const _variant_t& j, const GUID& iid) {
    seCom::needObject(members.GetInterfacePtr());
    seCom::dispatchPtrT item = seCom::getObject(members, did::familyMembers::Variable, {j});
    // Column j comes back null when it lacks the wanted interface, so callers can walk every
    // column and skip other kinds.
    if (!TeskCadWin::TestObjectGUIDCOM(item, iid)) return {};
    return seCom::queryDispatch(item, iid);
}
}  // namespace

seCom::dispatchPtrT getSafeFamilyDimensionByIndex(seCom::dispatchPtrT members, _variant_t j) {
    return TRACED("getSafeFamilyDimensionByIndex(members, j )",
                  [&]() { return familyColumnOfKind(members, j, kDimensionIid); });
}

seCom::dispatchPtrT getSafeFamilyVariableByIndex(seCom::dispatchPtrT members, _variant_t j) {
    return TRACED("getSafeFamilyVariableByIndex(members, j )",
                  [&]() { return familyColumnOfKind(members, j, kVariableIid); });
}

seCom::dispatchPtrT getFamilyVariable(IDispatch* familyMember, _bstr_t requestedVariable) {
    return TRACED("getFamilyVariable(familyMember,requestedVariable)", [&]() -> seCom::dispatchPtrT {
        long n = seCom::toLong(seCom::get(familyMember, did::familyMember::VariableCount));
        // Scans the member's variables from 1 to n, skipping entries that are not variables, and
        // matches the display name exactly; returns null when none matches.
        for (long i = 1; i <= n; ++i) {
            seCom::dispatchPtrT item = seCom::getObject(familyMember, did::familyMember::Variable, {seCom::i4(i)});
            if (!TeskCadWin::TestObjectGUIDCOM(item, kVariableIid)) continue;
            seCom::dispatchPtrT variable = seCom::queryDispatch(item, kVariableIid);
            if (!variable) throw _com_error(E_POINTER);
            if (wide(seCom::toText(seCom::get(variable, did::variable::DisplayName))) == wide(requestedVariable))
                return variable;
        }
        return {};
    });
}

seCom::dispatchPtrT getFamilyDimension(seCom::dispatchPtrT familyMember, _bstr_t requestedVariable) {
    return TRACED("getFamilyDimension( familyMember,requestedVariable )", [&]() -> seCom::dispatchPtrT {
        seCom::needObject(familyMember.GetInterfacePtr());
        long n = seCom::toLong(seCom::get(familyMember, did::familyMember::VariableCount));
        std::wstring wanted = wide(requestedVariable);
        // Unlike getFamilyVariable, this matches on the dimension's Name, not a display name.
        for (long i = 1; i <= n; ++i) {
            seCom::dispatchPtrT item = seCom::getObject(familyMember, did::familyMember::Variable, {seCom::i4(i)});
            if (!TeskCadWin::TestObjectGUIDCOM(item, kDimensionIid)) continue;
            seCom::dispatchPtrT dim = seCom::queryDispatch(item, kDimensionIid);
            if (!dim) throw _com_error(E_POINTER);
            if (nameOf(dim, did::dimension::Name) == wanted) return dim;
        }
        return {};
    });
}

void setupLocation(const m3dParamLocationC& location, seCom::dispatchPtrT actPart, seCom::dispatchPtrT& familyMember,
                   mzComStringC csysName) {
    TRACED("setupLocation( location, actPart, familyMember, csysName)", [&]() {
        m3dParamLocationC loc = location;
        std::wstring base = wide(csysName);
        std::map<std::wstring, double> values;  // ordinal order of the names
        // Example: the csys name "Cube 1 csys" gives "Cube_1_csys_X_Translation"; the map writes
        // the six names in ordinal order.
        values[underscored(base + L" X Translation")] = loc.getTranslationX();
        values[underscored(base + L" Y Translation")] = loc.getTranslationY();
        values[underscored(base + L" Z Translation")] = loc.getTranslationZ();
        // Rotations are turned from degrees into radians (90 becomes about 1.5708); translations
        // pass unchanged.
        values[underscored(base + L" X Rotation")] = loc.getRotationX() * kPi / 180;
        values[underscored(base + L" Y Rotation")] = loc.getRotationY() * kPi / 180;
        values[underscored(base + L" Z Rotation")] = loc.getRotationZ() * kPi / 180;
        seCom::dispatchPtrT members = seCom::getObject(actPart, did::partDocument::FamilyMembers);
        // Every column of the name gets the member's value.
        auto setColumns = [&](const std::wstring& name, double value) {
            for (long j = 1; j <= seCom::toLong(seCom::get(members, did::familyMembers::VariableCount)); ++j) {
                seCom::dispatchPtrT w = getSafeFamilyVariableByIndex(members, seCom::i4(j));
                if (w && nameOf(w, did::variable::Name) == name)
                    seCom::invoke(familyMember, did::familyMember::VariableValue, DISPATCH_PROPERTYPUT, {seCom::i4(j), seCom::r8(value)});
            }
        };
        for (const auto& pair : values) {
            seCom::dispatchPtrT v = getFamilyVariable(familyMember, _bstr_t(pair.first.c_str()));
            // When the member already lists the variable, its table columns get the value and the
            // variable's text is set. Otherwise every part variable of that name is added as a
            // family column and filled.
            if (v) {
                setColumns(pair.first, pair.second);
                // The platform's text of the number (user locale).
                _variant_t number = seCom::r8(pair.second), text;
                seCom::check(VariantChangeType(&text, &number, 0, VT_BSTR));
                seCom::call(v, did::variable::SetValueText, {text});
                continue;
            }
            seCom::dispatchPtrT vars = seCom::queryDispatch(seCom::getObject(actPart, did::partDocument::Variables), kVariablesIid);
            for (long i = 1; i <= seCom::toLong(seCom::get(vars, did::variables::Count)); ++i) {
                seCom::dispatchPtrT item = seCom::item(vars, i);
                // A name with no matching part variable is left without a column or value.
                if (wide(TeskCadWin::getDispatchName(item)) != pair.first) continue;
                seCom::call(members, did::familyMembers::AddFamilyVariable, {seCom::disp(item)});
                setColumns(pair.first, pair.second);
            }
        }
    });
}
