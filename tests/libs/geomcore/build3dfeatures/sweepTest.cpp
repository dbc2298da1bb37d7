// Swept protrusions and cutouts: the profiles of every named sketch with one
// origin per sketch; the first body feature creates the model.
#include <gtest/gtest.h>

#include <comdef.h>

#include "partBuildFixture.h"
#include "seErrors.h"
#include "solidedge/seDispIds.h"

namespace {

namespace did = solidedge::dispid;

using sestandin::seFeatureS;

// Path is a rectangle on XY whose first line starts at (2, 1), Section is one circle on ZX, and
// Two holds two circle loops, so one sketch yields two profiles.
const char* const kSketches =
    "PLANE { NAME { \"P0\" } TYP { XY } } PLANE { NAME { \"P1\" } TYP { ZX } } "
    "SKETCH { NAME { \"Path\" } SKETCHON { PLANE { \"P0\" } } LOOP { LINE { POINT { 2 1 } POINT { 20 1 } } "
    "LINE { POINT { 20 1 } POINT { 20 10 } } LINE { POINT { 20 10 } POINT { 2 10 } } LINE { POINT { 2 10 } POINT { 2 1 } } } } "
    "SKETCH { NAME { \"Section\" } SKETCHON { PLANE { \"P1\" } } LOOP { CIRCLE { POINT { 3 4 } RAD { 1 } } } } "
    "SKETCH { NAME { \"Two\" } SKETCHON { PLANE { \"P0\" } } LOOP { CIRCLE { POINT { 30 0 } RAD { 1 } } } "
    "LOOP { CIRCLE { POINT { 40 0 } RAD { 1 } } } } ";
// A 50 x 50 square extruded by 5, so a model already exists before the sweep runs.
const char* const kBase =
    "SKETCH { NAME { \"S0\" } SKETCHON { PLANE { \"P0\" } } LOOP { LINE { POINT { 0 0 } POINT { 50 0 } } "
    "LINE { POINT { 50 0 } POINT { 50 50 } } LINE { POINT { 50 50 } POINT { 0 50 } } LINE { POINT { 0 50 } POINT { 0 0 } } } } "
    "BASE { NAME { \"B0\" } TYP { EXTRUDE } USED { \"S0\" } PARAM { 5 0 0 } } ";

// The sketch names go into SWEEPSKLIST verbatim and must be quoted by the caller; SOLIDOP 0 gives
// a protrusion and 1 a cutout in the tests below.
std::string sweep(const char* sketches, int solidOp) {
    return std::string("SWEEP { NAME { \"W1\" } SWEEPSKLIST { ") + sketches + " } SOLIDOP { " + std::to_string(solidOp) + " } }";
}

class sweepTestC : public buildtest::partBuildFixtureC {
protected:
    // Returns the arguments of the newest method call on the class, skipping property reads and
    // writes; missing arguments read as "missing", and no match gives an empty vector.
    std::vector<std::wstring> argsOf(const wchar_t* cls) {
        auto entries = sestandin::seJournalC::instance().entries();
        for (auto e = entries.rbegin(); e != entries.rend(); ++e)
            if (e->objectClass == cls && e->kind == sestandin::seCallKindE::method) {
                std::vector<std::wstring> out;
                for (auto& a : e->args) out.push_back(a.missing ? L"missing" : a.value);
                return out;
            }
        return {};
    }
    const seFeatureS& lastFeature() { return model().features.back(); }

    // The arguments of the swept protrusion the product makes of "Path" and
    // "Section", made again from its sketches, the fifth one given.
    std::vector<_variant_t> sweepOfPathAndSection(const _variant_t& fifth) {
        // Each array is handed to a _variant_t below, whose clearing destroys it, so nothing here
        // is freed by hand; the returned vector holds copies of those variants.
        SAFEARRAY* profiles = SafeArrayCreateVector(VT_DISPATCH, 0, 2);
        SAFEARRAY* types = SafeArrayCreateVector(VT_I4, 0, 2);
        SAFEARRAY* origins = SafeArrayCreateVector(VT_VARIANT, 0, 2);
        _variant_t profilesArg, typesArg, originsArg;
        V_VT(&profilesArg) = VT_ARRAY | VT_DISPATCH;
        V_ARRAY(&profilesArg) = profiles;
        V_VT(&typesArg) = VT_ARRAY | VT_I4;
        V_ARRAY(&typesArg) = types;
        V_VT(&originsArg) = VT_ARRAY | VT_VARIANT;
        V_ARRAY(&originsArg) = origins;
        const char* names[] = {"Path", "Section"};
        for (long i = 0; i < 2; ++i) {
            // Item 1 is the first profile of each sketch's data.
            seCom::dispatchPtrT profile = seCom::item(part->findSketchData(names[i])->profiles, 1);
            EXPECT_EQ(SafeArrayPutElement(profiles, &i, profile.GetInterfacePtr()), S_OK);
            long type = 48;
            EXPECT_EQ(SafeArrayPutElement(types, &i, &type), S_OK);
            // Each sketch gets one origin, a two-element array of zeros.
            SAFEARRAY* point = SafeArrayCreateVector(VT_R8, 0, 2);
            for (long k = 0; k < 2; ++k) {
                double v = 0;
                EXPECT_EQ(SafeArrayPutElement(point, &k, &v), S_OK);
            }
            _variant_t origin;
            V_VT(&origin) = VT_ARRAY | VT_R8;
            V_ARRAY(&origin) = point;
            EXPECT_EQ(SafeArrayPutElement(origins, &i, &origin), S_OK);
        }
        // none is a dispatch variant holding a null pointer, which the journal shows as "null
        // object"; notGiven is the VT_ERROR / DISP_E_PARAMNOTFOUND form COM uses for an argument
        // left out, shown as "missing".
        _variant_t none;
        V_VT(&none) = VT_DISPATCH;
        V_DISPATCH(&none) = nullptr;
        _variant_t notGiven;
        V_VT(&notGiven) = VT_ERROR;
        V_ERROR(&notGiven) = DISP_E_PARAMNOTFOUND;
        // The eighteen values follow the order checked in the first test: count, profiles, types,
        // origins, the fifth, then the thirteen values of its rest list.
        return {_variant_t(2L), profilesArg, typesArg, originsArg, fifth, _variant_t(1L), _variant_t(44L), _variant_t(0.0),
                none, _variant_t(44L), _variant_t(0.0), none, _variant_t(50L), _variant_t(0.0), _variant_t(50L),
                _variant_t(0.0), notGiven, notGiven};
    }
    // Invoked with the arguments in declaration order; the failing
    // argument's position in DISPPARAMS goes into argError.
    static HRESULT invokeWith(IDispatch* object, DISPID id, const std::vector<_variant_t>& args, UINT& argError) {
        // IDispatch::Invoke expects rgvarg last argument first, so the list is reversed. These
        // VARIANTs are shallow copies sharing the resources of args, which must outlive the call
        // and are the only ones cleared.
        std::vector<VARIANT> reversed;
        for (size_t i = args.size(); i-- > 0;) reversed.push_back(args[i]);
        DISPPARAMS params = {reversed.data(), nullptr, UINT(reversed.size()), 0};
        _variant_t result;
        // Preset so that a value Invoke does not overwrite stays recognisable.
        argError = UINT(-1);
        return object->Invoke(id, IID_NULL, 0, DISPATCH_METHOD, &params, &result, nullptr, &argError);
    }
};

TEST_F(sweepTestC, ProtrusionOnAModelTakesBothSketchesWithTheirOrigins) {
    build(std::string("ITEMS { ") + kSketches + kBase + sweep("\"Path\" \"Section\"", 0) + " }");
    run();
    auto a = argsOf(L"SweptProtrusions");
    ASSERT_EQ(a.size(), 18u);
    EXPECT_EQ(a[0], L"2");
    // One type entry per profile.
    EXPECT_EQ(a[2], L"[48, 48]");
    EXPECT_EQ(a[4], L"empty") << "an empty VARIANT: a value given for a required parameter";
    const std::vector<std::wstring> rest = {L"1", L"44", L"0", L"null object", L"44", L"0", L"null object",
                                            L"50", L"0", L"50", L"0", L"missing", L"missing"};
    EXPECT_EQ(std::vector<std::wstring>(a.begin() + 5, a.end()), rest);
    const seFeatureS& f = lastFeature();
    EXPECT_EQ(f.kind, seFeatureS::kindE::sweptProtrusion);
    EXPECT_EQ(f.profiles.size(), 2u);
    // The origins: each sketch's first shape's start in its profile's (u, v);
    // ZX has (u, v) = (x, -z).
    ASSERT_EQ(f.sweepOrigins.size(), 2u);
    // Path's first line starts at (2, 1) on XY, so its origin is (2, 1).
    EXPECT_NEAR(f.sweepOrigins[0].first, 2, 1e-12);
    EXPECT_NEAR(f.sweepOrigins[0].second, 1, 1e-12);
    EXPECT_EQ(recordName(part->features.back()).toStdString(), "W1");
    EXPECT_TRUE(part->features.back().feature);
}

// The product's sweep made again with its fifth argument left out is refused,
// as a real Solid Edge refuses a required VARIANT left out; given empty, it
// builds the sweep.
TEST_F(sweepTestC, TheSameSweepWithItsFifthArgumentLeftOutIsRefused) {
    build(std::string("ITEMS { ") + kSketches + kBase + sweep("\"Path\" \"Section\"", 0) + " }");
    run();
    ASSERT_EQ(argsOf(L"SweptProtrusions").size(), 18u);
    // Counted first so the refused call can be shown to add no feature.
    const size_t features = model().features.size();
    seCom::dispatchPtrT sweeps = seCom::getObject(part->model, did::partFeatures::SweptProtrusions);
    ASSERT_TRUE(sweeps);
    _variant_t leftOut;
    V_VT(&leftOut) = VT_ERROR;
    V_ERROR(&leftOut) = DISP_E_PARAMNOTFOUND;
    UINT argError = 0;
    {
        sestandin::seShapeProbeC probe;  // a call off the declaration on purpose
        EXPECT_EQ(invokeWith(sweeps, did::partFeatures::AddSwept, sweepOfPathAndSection(leftOut), argError),
                  DISP_E_PARAMNOTOPTIONAL);
    }
    // In the reversed DISPPARAMS the fifth of eighteen arguments sits at 18 - 1 - 4 = 13.
    EXPECT_EQ(argError, 13u) << "the fifth of eighteen";
    EXPECT_EQ(model().features.size(), features);
    // The same arguments with an empty VARIANT in fifth place are accepted and add exactly one
    // feature.
    EXPECT_EQ(invokeWith(sweeps, did::partFeatures::AddSwept, sweepOfPathAndSection(_variant_t()), argError), S_OK);
    EXPECT_EQ(model().features.size(), features + 1);
}

TEST_F(sweepTestC, CutoutGoesToTheCutoutsAndFirstSweepCreatesTheModel) {
    build(std::string("ITEMS { ") + kSketches + kBase + sweep("\"Path\" \"Section\"", 1) + " }");
    run();
    EXPECT_EQ(argsOf(L"SweptCutouts").size(), 18u);
    EXPECT_EQ(lastFeature().kind, seFeatureS::kindE::sweptCutout);

    // Without kBase no body exists yet, so noModelYet starts at 1 and the sweep goes through
    // Models.
    build(std::string("ITEMS { ") + kSketches + sweep("\"Path\" \"Section\"", 0) + " }");
    EXPECT_EQ(part->noModelYet, 1);
    run();
    EXPECT_EQ(argsOf(L"Models").size(), 18u);
    EXPECT_EQ(part->noModelYet, 0);
    EXPECT_TRUE(part->model);
    EXPECT_EQ(part->features.size(), 0u);  // the sweep that made the model has no record
    EXPECT_TRUE(model().hasModel);
}

TEST_F(sweepTestC, SketchOfTwoProfilesGivesBothButOneOrigin) {
    build(std::string("ITEMS { ") + kSketches + kBase + sweep("\"Path\" \"Two\"", 0) + " }");
    run();
    auto a = argsOf(L"SweptProtrusions");
    ASSERT_EQ(a.size(), 18u);
    EXPECT_EQ(a[0], L"2");
    // Path gives one profile and Two gives two, so three types; the origins stay one per sketch,
    // hence 2.
    EXPECT_EQ(a[2], L"[48, 48, 48]");
    EXPECT_EQ(lastFeature().profiles.size(), 3u);
    EXPECT_EQ(lastFeature().sweepOrigins.size(), 2u);
}

TEST_F(sweepTestC, EmptyListAndUnknownSketchFailBeforeAnyFeatureCall) {
    // A SWEEPSKLIST with no names fails with E_INVALIDARG before SweptProtrusions is called at
    // all.
    build(std::string("ITEMS { ") + kSketches + kBase + "SWEEP { NAME { \"W1\" } SWEEPSKLIST } }");
    try {
        run();
        FAIL();
    } catch (const _com_error& e) {
        EXPECT_EQ(e.Error(), E_INVALIDARG);
    }
    EXPECT_TRUE(callsOf(L"SweptProtrusions").empty());

    // An unknown sketch name is reported with both the feature and the sketch name.
    build(std::string("ITEMS { ") + kSketches + kBase + sweep("\"Path\" \"Nowhere\"", 0) + " }");
    try {
        run();
        FAIL();
    } catch (const errorC& e) {
        EXPECT_EQ(e.text.toStdString(), "last swept feature failed: W1, unknown sketch: Nowhere");
    }
}

}  // namespace
