// Sketches through the reader: loops of lines, arcs and circles chained in
// the profile, fixed elements, the centre line as axis, failures inside a
// loop, and where a sketch is placed.
#include <gtest/gtest.h>

#include <algorithm>

#include "partBuildFixture.h"
#include "seErrors.h"

using buildtest::options;

namespace {

namespace did = solidedge::dispid;

// A slot of two half-circle arcs of radius 1 about (0, 0) and (4, 0), joined by lines along y -1
// and y 1. Each element starts where the previous one ends.
const char* const kSlot =
    "LOOP { ARC { POINT { 0 1 } POINT { -1 0 } POINT { 0 -1 } } LINE { POINT { 0 -1 } POINT { 4 -1 } } "
    "ARC { POINT { 4 -1 } POINT { 5 0 } POINT { 4 1 } } LINE { POINT { 4 1 } POINT { 0 1 } } }";

class sketchTestC : public buildtest::partBuildFixtureC {
protected:
    // Wraps the given sketch content in sketch S1 on the XY plane P0.
    std::string items(const std::string& sketch) {
        return "ITEMS { PLANE { NAME { \"P0\" } TYP { XY } } SKETCH { NAME { \"S1\" } SKETCHON { PLANE { \"P0\" } } " +
               sketch + " } }";
    }
    // Every journaled Relations2d call, in order.
    std::vector<std::wstring> relationCalls() {
        std::vector<std::wstring> out;
        for (auto& line : calls({L"Relations2d"})) out.push_back(line);
        return out;
    }
};

TEST_F(sketchTestC, LoopOfArcsAndLinesIsChainedEndToStartAndClosed) {
    build(items(kSlot));
    run();
    ASSERT_EQ(model().profiles.size(), 1u);
    const auto& profile = model().profiles[0];
    ASSERT_EQ(profile.elements.size(), 4u);
    // Element 2 is the second arc. Its xm of 5 matches the middle point (5, 0) taken unchanged.
    EXPECT_NEAR(profile.elements[2].xm, 5, 1e-12);  // the XY plane's frame is the sketch's
    EXPECT_EQ(relationCalls(), (std::vector<std::wstring>{
                                   L"AddKeypoint method(Arc2d 1, 2, Line2d 2, 0, -1)",
                                   L"AddKeypoint method(Line2d 2, 1, Arc2d 3, 1, -1)",
                                   L"AddKeypoint method(Arc2d 3, 2, Line2d 4, 0, -1)",
                                   L"AddKeypoint method(Line2d 4, 1, Arc2d 1, 1, -1)",
                               }));
    EXPECT_TRUE(profile.fixed.empty());
    ASSERT_EQ(part->sketches.size(), 1u);
    EXPECT_EQ(part->sketches[0].plane, &part->planes[0]);
    // currentSketch is reset once the sketch is done.
    EXPECT_EQ(part->currentSketch, nullptr);
    // The profile's status after its loop.
    auto entries = sestandin::seJournalC::instance().entries();
    // Searching from the back finds the last End call.
    auto end = std::find_if(entries.rbegin(), entries.rend(), [](auto& e) { return e.member == L"End"; });
    ASSERT_NE(end, entries.rend());
    // The closed slot ends with 0, where the open pair of lines below ends with 1.
    EXPECT_EQ(end->resultValue, L"0");
}

TEST_F(sketchTestC, FixSketchesFixesEveryElementBeforeItIsRelated) {
    // options() prepends the fixSketches setting to the tree.
    build(options({{"fixSketches", "1"}}) + " " + items(kSlot));
    run();
    std::vector<std::wstring> order;
    // The first word of each call. Each element is grounded right after it is added, its relation
    // to the previous element follows, and the closing relation comes last.
    for (auto& line : calls({L"Lines2d", L"Arcs2d", L"Relations2d"})) order.push_back(line.substr(0, line.find(L' ')));
    EXPECT_EQ(order, (std::vector<std::wstring>{L"Add", L"AddGround", L"Add", L"AddGround", L"AddKeypoint", L"Add",
                                                L"AddGround", L"AddKeypoint", L"Add", L"AddGround", L"AddKeypoint",
                                                L"AddKeypoint"}));
    EXPECT_EQ(model().profiles[0].fixed, (std::vector<size_t>{0, 1, 2, 3}));
}

TEST_F(sketchTestC, RelationOfPointsApartMakesTheProfileInvalid) {
    // The second line starts at (4, 1), not at the first line's end (4, 0), yet both relations are
    // still added.
    build(items("LOOP { LINE { POINT { 0 0 } POINT { 4 0 } } LINE { POINT { 4 1 } POINT { 0 0 } } }"));
    run();
    EXPECT_EQ(model().profiles[0].relations.size(), 2u);
    auto entries = sestandin::seJournalC::instance().entries();
    auto end = std::find_if(entries.rbegin(), entries.rend(), [](auto& e) { return e.member == L"End"; });
    EXPECT_EQ(end->resultValue, L"1");
}

TEST_F(sketchTestC, UnknownChildOfALoopFailsAndLeavesTheLoopOpen) {
    // TEXT is not a sketch element.
    build(items("LOOP { LINE { POINT { 0 0 } POINT { 4 0 } } TEXT { \"x\" } LINE { POINT { 4 0 } POINT { 0 0 } } }"));
    try {
        run();
        FAIL() << "no error";
    } catch (const metaApiErrorC& e) {
        EXPECT_STREQ(e.what(), "unknown commando:TEXT");
    }
    // Only the first line was made before the failure. No relation was added, and currentSketch is
    // still reset.
    EXPECT_EQ(model().profiles[0].elements.size(), 1u);
    EXPECT_TRUE(relationCalls().empty());
    EXPECT_EQ(part->currentSketch, nullptr);
}

TEST_F(sketchTestC, CentreLineBecomesTheAxisWithoutBreakingTheChain) {
    // CENTER sits between the first two lines, which with the third close the triangle (0, 0), (4,
    // 0), (0, 3).
    build(items("LOOP { LINE { POINT { 0 0 } POINT { 4 0 } } CENTER { POINT { 0 -1 } POINT { 0 5 } } "
                "LINE { POINT { 4 0 } POINT { 0 3 } } LINE { POINT { 0 3 } POINT { 0 0 } } }"));
    run();
    const auto& profile = model().profiles[0];
    EXPECT_TRUE(profile.hasAxis);
    // Three relations for the three lines: the centre line is left out of the chain.
    EXPECT_EQ(relationCalls().size(), 3u);
    EXPECT_TRUE(part->sketches[0].axis);
    EXPECT_EQ(callsOf(L"Profile").size() > 0, true);
}

TEST_F(sketchTestC, SketchWithoutLoopsStillCreatesItsProfileContainer) {
    build(items(""));
    run();
    ASSERT_EQ(part->sketches.size(), 1u);
    EXPECT_TRUE(part->sketches[0].profiles);
    EXPECT_EQ(seCom::toLong(seCom::get(part->sketches[0].profiles, did::profiles::Count)), 0);
    EXPECT_EQ(model().profileSets, 1);
}

TEST_F(sketchTestC, ElementOutsideASketchIsAnError) {
    build("ITEMS { LINE { POINT { 0 0 } POINT { 1 0 } } }");
    try {
        // Runs the LINE node directly against the part, with no sketch open.
        reader.exeNode(nodeOf("LINE"), part.get(), 0);
        FAIL() << "no error";
    } catch (const errorC& e) {
        EXPECT_EQ(e.text.toStdString(), "sketch element outside a sketch: LINE");
    }
}

TEST_F(sketchTestC, UnknownItemBetweenTwoPlanesIsSkipped) {
    // WHATEVER has no handler.
    build("ITEMS { PLANE { NAME { \"A\" } TYP { XY } } WHATEVER { 1 } PLANE { NAME { \"B\" } TYP { YZ } } }");
    run();
    ASSERT_EQ(part->planes.size(), 2u);
    EXPECT_TRUE(part->findPlaneData(metatest::str("B")));
    EXPECT_EQ(model().refPlanes.size(), 3u);  // nothing created
}

}  // namespace
