// Feature colours: a face style named after the colour, found among the
// part's styles or made from the default style, on every face of the
// feature.
#include <gtest/gtest.h>

#include "featureColors.h"
#include "partBuildFixture.h"

namespace {

// A 10 by 10 by 10 block B1 and a cylinder B2 of radius 2 and height 4 centred at (30, 0); the
// cylinder spans x from 28 to 32, so it stays clear of the block.
const char* const kTwoBlocks =
    "ITEMS { PLANE { NAME { \"P0\" } TYP { XY } } SKETCH { NAME { \"S1\" } SKETCHON { PLANE { \"P0\" } } LOOP { "
    "LINE { POINT { 0 0 } POINT { 10 0 } } LINE { POINT { 10 0 } POINT { 10 10 } } LINE { POINT { 10 10 } POINT { 0 10 } } "
    "LINE { POINT { 0 10 } POINT { 0 0 } } } } BASE { NAME { \"B1\" } TYP { EXTRUDE } USED { \"S1\" } PARAM { 10 0 0 } } "
    "SKETCH { NAME { \"S2\" } SKETCHON { PLANE { \"P0\" } } LOOP { CIRCLE { POINT { 30 0 } RAD { 2 } } } } "
    "BASE { NAME { \"B2\" } TYP { EXTRUDE } USED { \"S2\" } PARAM { 4 0 0 } } }";

// The style name expected for the colour (0.25, 0.5, 1): each component printed with six decimals
// inside RGB(...).
const wchar_t* const kName = L"RGB(0.250000,0.500000,1.000000)";

vectorC3d<double> colour(double r, double g, double b) {
    // The red, green and blue parts go into x, y and z of the vector that setFeatureColor takes.
    vectorC3d<double> c;
    c.x = r, c.y = g, c.z = b;
    return c;
}

class featureColorTestC : public buildtest::partBuildFixtureC {
protected:
    void SetUp() override {
        partBuildFixtureC::SetUp();
        // Each test starts with both blocks built and an empty journal, so only the colouring
        // calls are seen.
        build(kTwoBlocks);
        run();
        clearJournal();
    }
    // Index of the first style in the model's list with that name, or -1 when no style has it.
    long styleNamed(const std::wstring& name) {
        for (size_t i = 0; i < model().faceStyles.size(); ++i)
            if (model().faceStyles[i].name == name) return long(i);
        return -1;
    }
    // Every face of the feature (model index) shows the style.
    bool allFacesShow(int feature, long style) {
        // Faces are matched to the feature by its model index; a feature with no faces gives
        // false, so an empty match cannot pass for success.
        int faces = 0;
        for (const auto& f : body().faces) {
            if (f.feature != feature) continue;
            ++faces;
            if (model().styleOfFace(f.id) != style) return false;
        }
        return faces > 0;
    }
    size_t stylesAdded() {
        size_t n = 0;
        // rfind with position 0 tests for a prefix, so each FaceStyles line that starts with "Add
        // method(" counts once.
        for (const auto& line : callsOf(L"FaceStyles")) n += line.rfind(L"Add method(", 0) == 0;
        return n;
    }
};

TEST_F(featureColorTestC, NewStyleFromTheDefaultWithItsFourColours) {
    // A coloured feature returns 1; the new style is added under the RGB name, based on the style
    // named Default.
    EXPECT_EQ(setFeatureColor(part.get(), &part->features[0], colour(0.25, 0.5, 1)), 1);
    auto added = callsOf(L"FaceStyles");
    EXPECT_NE(std::find(added.begin(), added.end(), std::wstring(L"Add method(\"") + kName + L"\", \"Default\")"), added.end());
    long style = styleNamed(kName);
    ASSERT_GE(style, 0);
    const auto& colours = model().faceStyles[size_t(style)].colours;
    ASSERT_EQ(colours.size(), 4u);
    // The four colour entries must appear in exactly this order of keys, and each must carry the
    // same three floats.
    const long order[4] = {1610678335, 1610678331, 1610678337, 1610678333};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(colours[size_t(i)].first, order[i]);
        EXPECT_EQ(colours[size_t(i)].second, (std::vector<float>{0.25f, 0.5f, 1.0f}));
    }
    EXPECT_TRUE(allFacesShow(0, style));
    // The style reaches only feature 0's faces, not those of B2.
    EXPECT_FALSE(allFacesShow(1, style));
}

TEST_F(featureColorTestC, SecondFeatureFindsTheStyleAlsoAsTheLastOne) {
    setFeatureColor(part.get(), &part->features[0], colour(0.25, 0.5, 1));
    // More styles after it would hide an off-by-one search; put it last.
    sestandin::seFaceStyleS other;
    other.name = L"Other";
    // Inserting Other at position 1 moves the RGB style to the end of the list.
    model().faceStyles.insert(model().faceStyles.begin() + 1, other);
    long style = styleNamed(kName);
    ASSERT_EQ(size_t(style), model().faceStyles.size() - 1);
    clearJournal();
    setFeatureColor(part.get(), &part->features[1], colour(0.25, 0.5, 1));
    // The second feature reuses the existing style and adds none.
    EXPECT_EQ(stylesAdded(), 0u);
    EXPECT_TRUE(allFacesShow(1, style));
}

TEST_F(featureColorTestC, FaceThatShowsTheStyleIsNotPutAgain) {
    setFeatureColor(part.get(), &part->features[1], colour(1, 0, 0.5));
    EXPECT_GE(styleNamed(L"RGB(1.000000,0.000000,0.500000)"), 0);
    clearJournal();
    setFeatureColor(part.get(), &part->features[1], colour(1, 0, 0.5));
    // A repeat colouring still reads the faces but puts no Style on any of them; a null part or a
    // null feature returns 0.
    for (const auto& line : callsOf(L"Face")) EXPECT_EQ(line.rfind(L"Style put", 0), std::wstring::npos) << line;
    EXPECT_FALSE(callsOf(L"Face").empty());
    EXPECT_EQ(setFeatureColor(nullptr, &part->features[1], colour(1, 0, 0)), 0);
    EXPECT_EQ(setFeatureColor(part.get(), nullptr, colour(1, 0, 0)), 0);
}

// The feature's faces are read by name: when that fails the list is empty
// and counting it raises E_POINTER; the style is made all the same and no
// face shows it.
TEST_F(featureColorTestC, FacesThatCannotBeReadByNameRaiseAPointerErrorAndLeaveTheFaces) {
    fail(L"", L"Faces");
    try {
        setFeatureColor(part.get(), &part->features[0], colour(0.25, 0.5, 1));
        ADD_FAILURE() << "no error";
    } catch (const _com_error& e) {
        EXPECT_EQ(e.Error(), E_POINTER);
    }
    // The injected failure is cleared so the model's styles and faces can be read again.
    sestandin::seJournalC::instance().clearFailures();
    long style = styleNamed(kName);
    ASSERT_GE(style, 0);
    EXPECT_FALSE(allFacesShow(0, style));
}

TEST(roundToMultiple, HalvesGoAwayFromZero) {
    // Halves round away from zero: 7.5 / 5 = 1.5 gives 10, -7.5 gives -10, 7.4 / 5 = 1.48 gives 5,
    // and -2.5 / 5 = -0.5 gives -5.
    EXPECT_DOUBLE_EQ(roundToMultiple(7.5, 5), 10);
    EXPECT_DOUBLE_EQ(roundToMultiple(-7.5, 5), -10);
    EXPECT_DOUBLE_EQ(roundToMultiple(7.4, 5), 5);
    EXPECT_DOUBLE_EQ(roundToMultiple(-2.5, 5), -5);
}

}  // namespace
