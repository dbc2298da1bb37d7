// Revolved features through the reader: the first creates the model, later
// ones join the revolved collections; cutouts, their failures and the
// direction kinds.
#include <gtest/gtest.h>

#include <cmath>

#include "partBuildFixture.h"
#include "seErrors.h"

using sestandin::seFaceS;

namespace {

// Expected angles and volume are multiples of pi: 360 degrees is checked as 2 pi, 180 as pi, and
// the turned rectangle's volume as pi times 4 squared times 6.
constexpr double kPi = 3.14159265358979323846;

// A rectangle 4 x 6 on ZX (2D (u, v) at (u, 0, -v)) with its left side as
// the centre line.
const char* const kTurned =
    "PLANE { NAME { \"P0\" } TYP { ZX } } "
    "SKETCH { NAME { \"S1\" } SKETCHON { PLANE { \"P0\" } } MAT { 1 0 0 0 0 0 -1 0 0 1 0 0 0 0 0 1 } "
    "LOOP { LINE { POINT { 0 0 } POINT { 4 0 } } LINE { POINT { 4 0 } POINT { 4 6 } } "
    "LINE { POINT { 4 6 } POINT { 0 6 } } LINE { POINT { 0 6 } POINT { 0 0 } } } "
    "CENTER { POINT { 0 0 } POINT { 0 6 } } } "
    "SKETCH { NAME { \"S2\" } SKETCHON { PLANE { \"P0\" } } MAT { 1 0 0 0 0 0 -1 0 0 1 0 0 0 0 0 1 } "
    "LOOP { LINE { POINT { 0 0 } POINT { 4 0 } } LINE { POINT { 4 0 } POINT { 4 6 } } "
    "LINE { POINT { 4 6 } POINT { 0 6 } } LINE { POINT { 0 6 } POINT { 0 0 } } } } ";

// Builds one item of the given key with type ROTATE on sketch S1, with the parameters passed
// through verbatim; for example rotate("BASE", "R1", "360 0 0") gives BASE { NAME { "R1" } TYP {
// ROTATE } USED { "S1" } PARAM { 360 0 0 } }.
std::string rotate(const char* key, const char* name, const char* param) {
    return std::string(key) + " { NAME { \"" + name + "\" } TYP { ROTATE } USED { \"S1\" } PARAM { " + param + " } }";
}

class revolutionTestC : public buildtest::partBuildFixtureC {
protected:
    // Walks the journal from its newest entry, so the most recent call of the member wins; a null
    // cls matches any class. Arguments left out read as "missing", and an empty vector means no
    // such call was made.
    std::vector<std::wstring> argsOf(const wchar_t* cls, const wchar_t* member) {
        auto entries = sestandin::seJournalC::instance().entries();
        for (auto e = entries.rbegin(); e != entries.rend(); ++e)
            if (e->member == member && (!cls || e->objectClass == cls)) {
                std::vector<std::wstring> out;
                for (auto& a : e->args) out.push_back(a.missing ? L"missing" : a.value);
                return out;
            }
        return {};
    }
};

TEST_F(revolutionTestC, FirstRevolutionCreatesTheModelAndIsChecked) {
    build(std::string("ITEMS { ") + kTurned + rotate("BASE", "R1", "360 0 0") + " }");
    run();
    auto a = argsOf(nullptr, L"AddFiniteRevolvedProtrusion");
    ASSERT_EQ(a.size(), 14u);
    EXPECT_EQ(a[4], L"13");
    EXPECT_EQ(a[5], L"1");
    // The 360 of PARAM arrives in the call as radians.
    EXPECT_NEAR(std::stod(a[6]), 2 * kPi, 1e-12);
    EXPECT_EQ(a[9], L"44");
    ASSERT_TRUE(part->model);
    ASSERT_EQ(part->features.size(), 1u);
    EXPECT_EQ(model().features[0].status, sestandin::seFeatureBuilt);
    EXPECT_EQ(buildtest::facesOf(body(), seFaceS::surfaceE::cylinder), 1);
    // Turning the 4 wide, 6 high rectangle about its left side gives a cylinder of radius 4 and
    // height 6, so pi * 16 * 6, about 301.59.
    EXPECT_NEAR(body().volume, kPi * 16 * 6, 1e-6);
}

TEST_F(revolutionTestC, RevolutionAfterAnExtrusionTurnsBothWays) {
    build(std::string("ITEMS { ") + kTurned +
          "BASE { NAME { \"B1\" } TYP { EXTRUDE } USED { \"S2\" } PARAM { 2 0 0 } } " + rotate("BASE", "R1", "180 0 1") +
          " }");
    run();
    // With a body already made by the extrusion, the revolution goes through the
    // RevolvedProtrusions collection rather than the call that creates the model.
    auto a = argsOf(L"RevolvedProtrusions", L"AddRevolved");
    ASSERT_EQ(a.size(), 14u);
    EXPECT_EQ(a[4], L"13");
    // With the third parameter 1, the call carries a second extent of pi after the first, one for
    // each way the half turn goes.
    EXPECT_EQ(a[5], L"2");
    EXPECT_NEAR(std::stod(a[6]), kPi, 1e-12);
    EXPECT_EQ(a[9], L"13");
    EXPECT_EQ(a[10], L"1");
    EXPECT_NEAR(std::stod(a[11]), kPi, 1e-12);
    EXPECT_EQ(part->features.size(), 2u);
    EXPECT_FALSE(calls({L"Feature"}).empty());  // the status is read
}

TEST_F(revolutionTestC, RevolvedCutoutFailuresAndTheMissingModel) {
    build(std::string("ITEMS { ") + kTurned + rotate("CUT", "C1", "90 0 0") + " }");
    try {
        run();
        FAIL();
    } catch (const _com_error& e) {
        EXPECT_EQ(e.Error(), E_POINTER);  // a cut revolution before any body
    }
    // The cut stands outside the items and runs after them.
    build(std::string("ITEMS { ") + kTurned + rotate("BASE", "R1", "360 0 0") + " } " + rotate("CUT", "C1", "90 0 0"));
    run();
    // Status is forced to read back as failed, so the cut's own status check throws with the
    // feature and sketch names.
    forceValue(L"Feature", L"Status", sestandin::seFeatureFailed);
    try {
        // Only the CUT node runs here; the items were already built by the previous run.
        run("CUT");
        FAIL();
    } catch (const errorC& e) {
        EXPECT_EQ(e.text.toStdString(), "last revolved cutout failed C1, sketch: S1");
    }
    // The failed cutout adds no record, leaving only the base revolution's.
    EXPECT_EQ(part->features.size(), 1u);
}

}  // namespace
