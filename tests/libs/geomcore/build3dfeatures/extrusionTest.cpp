// Extruded features through the reader: the first creates the model, later
// ones join its collections; drafts, failures, adjustable dimensions and a
// plate with a hole end to end.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "partBuildFixture.h"
#include "seErrors.h"
#include "testSupport.h"

using buildtest::options;
using sestandin::seFaceS;

namespace {

namespace did = solidedge::dispid;

// Pi to double precision, used to turn the draft's degrees into radians and to work out the volume
// left by the cylindrical hole.
constexpr double kPi = 3.14159265358979323846;

// A closed 20 by 10 rectangle of four lines on plane P0, named S1 so that every record made by
// feature() can use it; its area of 200 drives the expected volumes below.
const char* const kRectangle =
    "SKETCH { NAME { \"S1\" } SKETCHON { PLANE { \"P0\" } } LOOP { LINE { POINT { 0 0 } POINT { 20 0 } } "
    "LINE { POINT { 20 0 } POINT { 20 10 } } LINE { POINT { 20 10 } POINT { 0 10 } } "
    "LINE { POINT { 0 10 } POINT { 0 0 } } } }";

// Builds one extruded record on sketch S1: key picks BASE or CUT, param goes verbatim into PARAM,
// and more is appended inside the record after PARAM, as the draft angle is below. The first PARAM
// value is the extent, so "12 0 0" gives a body 12 high.
std::string feature(const char* key, const char* name, const char* param, const std::string& more = "") {
    return std::string(key) + " { NAME { \"" + name + "\" } TYP { EXTRUDE } USED { \"S1\" } PARAM { " + param +
           " } " + more + " }";
}

class extrusionTestC : public buildtest::partBuildFixtureC {
protected:
    // Puts the features in an ITEMS block after the plane P0 and the sketch S1 they use; before
    // goes ahead of ITEMS, which is how options and part expressions reach the reader.
    std::string items(const std::string& features, const std::string& before = "") {
        return before + " ITEMS { PLANE { NAME { \"P0\" } TYP { XY } } " + kRectangle + " " + features + " }";
    }
    // The arguments of the last call of the member, as journal values.
    std::vector<std::wstring> argsOf(const wchar_t* member) {
        // The journal is scanned from its newest entry backwards, so of several calls of the same
        // member only the last counts; a member never called gives an empty vector, which the size
        // assertions then catch.
        auto entries = sestandin::seJournalC::instance().entries();
        for (auto e = entries.rbegin(); e != entries.rend(); ++e)
            if (e->member == member) {
                std::vector<std::wstring> out;
                // Omitted arguments become the word "missing" so they compare as text alongside
                // the present ones.
                for (auto& a : e->args) out.push_back(a.missing ? L"missing" : a.value);
                return out;
            }
        return {};
    }
};

TEST_F(extrusionTestC, FirstBaseCreatesTheModelAndSpansItsDistance) {
    build(items(feature("BASE", "B1", "12 0 0")));
    run();
    auto a = argsOf(L"AddFiniteExtrudedProtrusion");
    // The first base must go through AddFiniteExtrudedProtrusion with its full list of 35
    // arguments; the indices checked below are positions in that list, and index 5 carries the
    // extent 12 from PARAM.
    ASSERT_EQ(a.size(), 35u);
    EXPECT_EQ(a[0], L"1");
    EXPECT_EQ(a[2], L"1");
    EXPECT_EQ(a[3], L"13");
    EXPECT_EQ(a[4], L"2");
    EXPECT_EQ(a[5], L"12");
    // These five positions must all hold the same value; the streamed index shows which one
    // differs.
    for (int i : {9, 11, 12, 19, 20}) EXPECT_EQ(a[size_t(i)], L"44") << i;
    EXPECT_EQ(a[21], L"0");
    // Building the first base clears noModelYet and leaves the part with its model and one record
    // that holds a feature object.
    EXPECT_EQ(part->noModelYet, 0);
    ASSERT_TRUE(part->model);
    ASSERT_EQ(part->features.size(), 1u);
    EXPECT_TRUE(part->features[0].feature);
    EXPECT_EQ(callsOf(L"Feature").size() > 0, true);
    // The vertices must span z from the sketch plane at 0 up to the extent 12, and the volume must
    // be 200 times 12, that is 2400.
    double zmin = 1e9, zmax = -1e9;
    for (const auto& v : body().vertices) zmin = std::min(zmin, v.p.z), zmax = std::max(zmax, v.p.z);
    EXPECT_NEAR(zmin, 0, 1e-12);
    EXPECT_NEAR(zmax, 12, 1e-12);
    EXPECT_NEAR(body().volume, 20 * 10 * 12, 1e-9);
}

TEST_F(extrusionTestC, LaterBaseJoinsTheProtrusionsAndItsDraftIsInRadians) {
    build(items(feature("BASE", "B1", "12 0 0") + " " + feature("BASE", "B2", "12 1 0", "EXTDFTANGLE { -3 }")));
    run();
    // With a model already in place, the second base goes through AddExtruded and not through the
    // call that creates the model.
    auto a = argsOf(L"AddExtruded");
    ASSERT_EQ(a.size(), 35u);
    EXPECT_EQ(a[4], L"1");
    EXPECT_EQ(a[11], L"173");
    EXPECT_EQ(a[12], L"4");
    // The draft given as -3 degrees in EXTDFTANGLE must arrive as a positive 3 degrees in radians,
    // 3 * pi / 180, about 0.05236.
    EXPECT_NEAR(std::stod(a[13]), 3 * kPi / 180, 1e-12);
    EXPECT_EQ(part->features.size(), 2u);
}

TEST_F(extrusionTestC, CutBeforeAnyBaseCreatesTheModel) {
    build(items(feature("CUT", "C1", "5 0 0")));
    run();
    // With no body yet there is nothing to cut into, so a first cut is made through the call that
    // creates the model.
    EXPECT_EQ(argsOf(L"AddFiniteExtrudedProtrusion").size(), 35u);
    EXPECT_EQ(model().features.size(), 1u);
    EXPECT_EQ(part->noModelYet, 1);  // a cut never clears it
}

TEST_F(extrusionTestC, CutOverAPartWithAModelBuildsACutout) {
    // The placement code's part: the first cut goes into the existing body.
    seCom::dispatchPtrT plate = this->plate(false);
    build(items(feature("CUT", "C1", "3 0 0")), plate);
    EXPECT_EQ(part->noModelYet, 0);
    // The volume is read before run so the assertion below can show that the cut removed material.
    double before = body().volume;
    run();
    EXPECT_EQ(model().features.back().kind, sestandin::seFeatureS::kindE::extrudedCutout);
    EXPECT_LT(body().volume, before);
}

TEST_F(extrusionTestC, FailedCutoutAndUnknownSketchAreErrors) {
    build(items(feature("BASE", "B1", "12 0 0") + " " + feature("CUT", "C1", "5 0 0")));
    // The forced failed Status makes run throw an error that names the cutout and its sketch; only
    // the base's record remains afterwards.
    forceValue(L"Feature", L"Status", sestandin::seFeatureFailed);
    try {
        run();
        FAIL();
    } catch (const errorC& e) {
        EXPECT_EQ(e.text.toStdString(), "last extruded cutout failed: C1, sketch: S1");
    }
    EXPECT_EQ(part->features.size(), 1u);
    // The journal's failures are cleared so the builds that follow start without them.
    sestandin::seJournalC::instance().clearFailures();

    // This BASE has no TYP and uses a sketch S9 that does not exist; the error text calls it a
    // revolved protrusion and names the unknown sketch.
    build("ITEMS { BASE { NAME { \"R1\" } USED { \"S9\" } PARAM { 90 0 0 } } }");
    try {
        run();
        FAIL();
    } catch (const errorC& e) {
        EXPECT_EQ(e.text.toStdString(), "last revolved protrusion failed: R1 unknown sketch: S9");
    }
    // A CUT on an unknown sketch is reported as an extruded protrusion, with a comma before
    // "unknown sketch" unlike the revolved message.
    build("ITEMS { CUT { NAME { \"C2\" } TYP { EXTRUDE } USED { \"S9\" } PARAM { 9 0 0 } } }");
    try {
        run();
        FAIL();
    } catch (const errorC& e) {
        EXPECT_EQ(e.text.toStdString(), "last extruded protrusion failed: C2, unknown sketch: S9");
    }
}

TEST_F(extrusionTestC, PlateWithAHoleCutFromItsTopFace) {
    // A plate 5 thick gets a second sketch on its top face, picked by the point (10, 5, 5) with
    // normal +z and placed at height 5 by MAT; the circle of radius 2 at (10, 5) is then cut the
    // full 5.
    build(items(feature("BASE", "B1", "5 0 0") +
                " SKETCH { NAME { \"S2\" } SKETCHON { FACE { POINT3D { 10 5 5 } VEC3D { 0 0 1 } } } "
                "MAT { 1 0 0 0 0 1 0 0 0 0 1 0 0 0 5 1 } LOOP { CIRCLE { POINT { 10 5 } RAD { 2 } } } } "
                "CUT { NAME { \"C1\" } TYP { EXTRUDE } USED { \"S2\" } PARAM { 5 1 0 } }"));
    run();
    ASSERT_EQ(part->features.size(), 2u);
    // Only planar faces that the hole passes through have two loops, and the first edge of the
    // inner loop must be an arc of radius 2.
    int withInnerLoop = 0;
    for (const auto& f : body().faces)
        if (f.surface == seFaceS::surfaceE::plane && f.loops.size() == 2) {
            ++withInnerLoop;
            EXPECT_TRUE(f.loops[1][0].arc);
            EXPECT_NEAR(f.loops[1][0].r, 2, 1e-12);
        }
    EXPECT_EQ(withInnerLoop, 2);  // top and bottom
    EXPECT_EQ(buildtest::facesOf(body(), seFaceS::surfaceE::cylinder), 1);
    // The volume is 20 * 10 * 5 less the hole's pi * 2^2 * 5, which is 1000 - 20 pi, about 937.17.
    EXPECT_NEAR(body().volume, 20 * 10 * 5 - kPi * 4 * 5, 1e-6);

    // The saved file comes back with the same faces.
    std::vector<long> ids;
    for (const auto& f : body().faces) ids.push_back(f.id);
    std::wstring file = testsupport::scratchDir(L"build3dfeatures") + L"\\plate.par";
    // Any file left by an earlier run is deleted first so SaveAs writes a new one.
    DeleteFileW(file.c_str());
    seCom::call(document, did::document::SaveAs, {seCom::bstr(file.c_str())});
    part.reset();
    seCom::call(document, did::document::Close);
    seCom::dispatchPtrT documents = seCom::getObject(application(), did::application::Documents);
    // document is replaced by the reopened file, so the face ids and the volume below are read
    // from what was saved.
    document = seCom::callObject(documents, did::documents::Open, {seCom::bstr(file.c_str())});
    ASSERT_TRUE(document);
    std::vector<long> reopened;
    for (const auto& f : body().faces) reopened.push_back(f.id);
    EXPECT_EQ(reopened, ids);
    EXPECT_NEAR(body().volume, 20 * 10 * 5 - kPi * 4 * 5, 1e-6);
}

// The part's expression on the BASE's driving value.
std::string adjustable(const char* expr, const char* depends) {
    // Prefixes the adjustable option and a part expression whose text is expr and whose
    // dependencies are the quoted names in depends; it reaches the reader through the second
    // argument of items().
    return options({{"adjustable", "1"}}) + " PARTEXPR { PARTEXPRREFS { PARTEXPRREF { EXPR { \"" + expr +
           "\" } PARTEXPRREFDEP { " + depends + " } } } }";
}

TEST_F(extrusionTestC, AdjustableBaseBindsItsDrivingDimensionToAVariable) {
    build(items(feature("BASE", "B1", "15 0 0"), adjustable("H", "\"H\"")));
    // The expression's reference is pointed at the BASE's extent node, which makes that extent the
    // dimension the expression drives.
    m3dPartExprRefC entry(nodeOf("PARTEXPRREF"), 0);
    getPartExprRefReference(entry).setTarget(m3dFeatGenC(nodeOf("BASE"), 0).getExtent().getTreePtr());
    run();
    std::vector<std::wstring> variables = callsOf(L"Variables");
    ASSERT_GE(variables.size(), 2u);
    // The first Variables call is a query, checked only by its method name; the second adds H with
    // an empty formula and an omitted last argument.
    EXPECT_EQ(variables[0].substr(0, variables[0].find(L'(')), L"Query method");
    EXPECT_EQ(variables[1], L"Add method(\"H\", \"\", missing)");
    ASSERT_EQ(model().variables.size(), 1u);
    // The variable takes the extent's value 15, and the adjustable dimension records the text
    // "15".
    EXPECT_DOUBLE_EQ(model().variables[0].second, 15.0);
    ASSERT_EQ(part->adjustableDimensions.size(), 1u);
    EXPECT_EQ(std::wstring(part->adjustableDimensions[0].second), L"15");
    // The first extent's dimension is bound to the variable.
    std::vector<std::wstring> dimension = callsOf(L"Dimension");
    EXPECT_NE(std::find(dimension.begin(), dimension.end(), L"Variable put(\"H\")"), dimension.end());
    EXPECT_EQ(model().features[0].boundVariables, (std::vector<std::wstring>{L"H"}));
    // The journal is emptied so that only the calls made by addDimensionVariables are counted.
    clearJournal();
    part->addDimensionVariables();
    auto dims = callsOf(L"DimensionVariables");
    ASSERT_EQ(dims.size(), 1u);
    EXPECT_EQ(dims[0].substr(0, dims[0].find(L'(')), L"AddDimensionVariables method");
    // Solid Edge got the variable with the dimension's text.
    EXPECT_EQ(model().dimensionVariables, (std::vector<std::pair<std::wstring, std::wstring>>{{L"H", L"15"}}));
    // A status other than 0 is followed by 103.
    forceValue(L"DimensionVariables", L"AddDimensionVariables", 1);
    clearJournal();
    part->addDimensionVariables();
    dims = callsOf(L"DimensionVariables");
    // With the forced status there are two calls: the add, then a Rollback with no arguments.
    ASSERT_EQ(dims.size(), 2u);
    EXPECT_EQ(dims[1], L"Rollback method()");
}

TEST_F(extrusionTestC, FormulasAndSeveralNamesBindNothing) {
    // Case one is the formula H*2 on a single name; case two is the plain H with two dependencies,
    // H and W. Neither may bind a dimension.
    for (auto c : {std::pair<const char*, const char*>{"H*2", "\"H\""}, {"H", "\"H\" \"W\""}}) {
        build(items(feature("BASE", "B1", "15 0 0"), adjustable(c.first, c.second)));
        m3dPartExprRefC entry(nodeOf("PARTEXPRREF"), 0);
        getPartExprRefReference(entry).setTarget(m3dFeatGenC(nodeOf("BASE"), 0).getExtent().getTreePtr());
        // Each case starts with an empty journal, so an empty Dimension list means that this case
        // made no Dimension call.
        clearJournal();
        run();
        EXPECT_TRUE(callsOf(L"Dimension").empty()) << c.first;
        EXPECT_EQ(part->adjustableDimensions.size(), 0u);
    }
}

}  // namespace
