// Picks on a patterned feature of a part placed in an assembly: the
// pattern question and the removal of repeated pattern positions.
#include <cstring>
#include <functional>
#include <string>

#include <gtest/gtest.h>

#include "TeskCadWinCOM.h"
#include "featurePatternFixture.h"
#include "placementStrategiesPatterns.h"
#include "seModel.h"
#include "sePart.h"
#include "seSolid.h"
#include "seToolsFixture.h"
#include "testSupport.h"

using namespace PlacementStrategies;
using seCom::dispatchPtrT;
namespace did = solidedge::dispid;

namespace {

// A plate with a boss on it, the boss repeated by a pattern on a grid of
// 2 x 3 places: six pattern occurrences, the first the boss itself.
sestandin::sePartModelS bossGrid() {
    using namespace sestandin;
    // Builds the four lines of a closed square with lower-left corner (x0, y0) and side a. Line i
    // runs from corner i to corner i+1, and the fifth corner repeats the first, so the last line
    // closes the loop. For example, square(1, 1, 1) gives (1,1)-(2,1), (2,1)-(2,2), (2,2)-(1,2)
    // and (1,2)-(1,1).
    auto square = [](double x0, double y0, double a) {
        std::vector<seElement2dS> l(4);
        double xs[5] = {x0, x0 + a, x0 + a, x0, x0}, ys[5] = {y0, y0, y0 + a, y0 + a, y0};
        for (int i = 0; i < 4; ++i) l[size_t(i)].x1 = xs[i], l[size_t(i)].y1 = ys[i], l[size_t(i)].x2 = xs[i + 1], l[size_t(i)].y2 = ys[i + 1];
        return l;
    };
    sePartModelS m = seDocumentStateS::defaults(solidedge::documentTypePart).model;
    m.hasModel = true;
    // Three profile sets, matching the set numbers 1 to 3 given to the profiles below.
    m.profileSets = 3;
    seProfileS plate, boss, places;
    plate.set = 1, boss.set = 2, places.set = 3;
    plate.elements = square(0, 0, 10);
    // The boss and its places start at z = 2, the plate's top, since the base feature below
    // extrudes the plate by 2.
    boss.frame.o = {0, 0, 2};
    boss.elements = square(1, 1, 1);
    places.frame.o = {0, 0, 2};
    places.elements = square(1, 1, 1);
    seProfilePatternS& grid = places.pattern;
    grid.kind = seProfilePatternS::kindE::rectangular;
    grid.x = 1, grid.y = 1, grid.width = 1, grid.height = 1;
    // count1 x count2 = 2 x 3 gives the six pattern occurrences.
    grid.count1 = 2, grid.count2 = 3, grid.spacing1 = 3, grid.spacing2 = 3;
    grid.elements = {0, 1, 2, 3};
    m.profiles = {plate, boss, places};
    seFeatureS base, bossFeature, pattern;
    // Profiles and features are referred to by their index in m.profiles and m.features: the base
    // uses profile 0, the plate, and the boss uses profile 1.
    base.profiles = {0}, base.distance = 2;
    bossFeature.profiles = {1}, bossFeature.distance = 1;
    pattern.kind = seFeatureS::kindE::pattern;
    pattern.name = L"Pattern 1";
    // The pattern takes its places from profile 2 and repeats feature 1, the boss.
    pattern.patternProfile = 2;
    pattern.patternSources = {1};
    m.features = {base, bossFeature, pattern};
    return m;
}

class PatternPicks : public setoolstest::toolsFixtureC {
protected:
    void SetUp() override {
        toolsFixtureC::SetUp();
        // Each test gets its own scratch folder named after the test, so the saved plate of one
        // test is never the file of another.
        const char* test = ::testing::UnitTest::GetInstance()->current_test_info()->name();
        std::wstring dir = testsupport::scratchDir(L"placement-patterns-" + std::wstring(test, test + strlen(test)));
        std::wstring file = dir + L"\\plate.par";
        dispatchPtrT part = newPart();
        auto* doc = dynamic_cast<sestandin::seDocumentC*>(sestandin::seObjectC::fromUnknown(part));
        ASSERT_NE(doc, nullptr);
        doc->state().model = bossGrid();
        doc->modelChanged();
        // The part is saved before the assembly is made, because the occurrence is added from this
        // file.
        seCom::call(part, did::document::SaveAs, {seCom::bstr(file.c_str())});
        assembly = dispatchPtrT(add(L"SolidEdge.AssemblyDocument").get());
        seCom::doubleArrayC identity({1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1});
        dispatchPtrT occurrences = seCom::getObject(assembly, did::assemblyDocument::Occurrences);
        occurrence = seCom::callObject(occurrences, did::occurrences::AddWithMatrix,
                                       {seCom::bstr(file.c_str()), seCom::arrayRef(identity.ref())});
        ASSERT_TRUE(occurrence);
        dispatchPtrT placed = byName(occurrence, "PartDocument");
        dispatchPtrT models = byName(placed, "Models");
        // model is the placed part's model as seen through the occurrence; element() reads its
        // patterns from here.
        model = itemOf(models, 1);
    }

    // Reads a property by name and passes arg only when withArg is set. The fetched pointer is
    // wrapped as it comes back, so a read that leaves out null gives an empty pointer.
    static dispatchPtrT byName(IDispatch* o, const char* name, long arg = 0, bool withArg = false) {
        TeskCadWin::invokeHelperC helper;
        IDispatch* out = nullptr;
        if (withArg) helper.getProperty(o, name, out, arg);
        else helper.getProperty(o, name, out);
        return dispatchPtrT(out, false);
    }
    // Calls the collection's default member, dispatch id 0, as method or property get with the
    // index as given; the tests count from 1.
    static dispatchPtrT itemOf(IDispatch* collection, long i) {
        return seCom::objectOf(seCom::invoke(collection, 0, DISPATCH_METHOD | DISPATCH_PROPERTYGET, {seCom::i4(i)}));
    }

    // Edge (face) k of feature j of a pattern occurrence, as the placed
    // part holds it.
    dispatchPtrT element(long occurrenceNum, long j, long k, bool face = false) {
        // The pattern is item 1 of the collection the model gives for id 55. occurrenceFeature
        // then gives feature j of occurrence occurrenceNum, and its Edges or Faces, read by name
        // with argument 1, give element k.
        dispatchPtrT pattern = itemOf(seCom::getObject(model, 55), 1);
        dispatchPtrT f = placementtest::occurrenceFeature(pattern, occurrenceNum, size_t(j));
        return itemOf(byName(f, face ? "Faces" : "Edges", 1, true), k);
    }
    // A pick: a reference to the element through the occurrence.
    dispatchPtrT pick(IDispatch* object) {
        return seCom::callObject(assembly, 38, {seCom::disp(occurrence), seCom::disp(object)});
    }
    // An edge of the plate, on no pattern.
    dispatchPtrT plateEdge() {
        // Feature 0 of the placed document is bossGrid's base feature, the plate, whose edges lie
        // on no pattern.
        auto* doc = dynamic_cast<sestandin::seDocumentC*>(sestandin::seObjectC::fromUnknown(byName(occurrence, "PartDocument")));
        return itemOf(byName(sestandin::partFeatureObject(doc, 0), "Edges", 1, true), 1);
    }

    // Replaces the selection with the picks in order and gives pick i the point (i, 0, 0), so the
    // x of a surviving point tells which pick it came with. For example, picks 0, 1, 2, 3 with
    // pick 2 removed leave x = 0, 1, 3.
    void select(std::initializer_list<dispatchPtrT> picks) {
        objects.clear();
        points.clear();
        double x = 0;
        for (const auto& p : picks) {
            objects.push_back(p);
            points.append({x, 0, 0});
            x += 1;
        }
    }
    // Lists the record's fields in a fixed order, so a whole record can be compared as one vector.
    static std::vector<int> fields(const patternNumS& n) {
        return {n.patternNum, n.secondNum, n.edgeNum, n.featureNum, n.faceNum, n.selectionNum};
    }

    dispatchPtrT assembly, occurrence, model;
    // objects and points are parallel lists, so the removal functions must drop an object and its
    // point together.
    mySelectorC::objectListT objects;
    mySelectorC::pointListT points;
};

}  // namespace

TEST_F(PatternPicks, LaterPicksOfARecordedPatternPositionLeaveTheSelectionWithTheirPoints) {
    // Duplicates are judged by pattern, feature and edge, not by occurrence. again (occurrence 4,
    // edge 3) repeats first (occurrence 1, edge 3) and is removed, while fourth (occurrence 2,
    // edge 1) is a new position.
    dispatchPtrT first = pick(element(1, 0, 3)), x = pick(plateEdge()), again = pick(element(4, 0, 3)),
                 fourth = pick(element(2, 0, 1));
    ASSERT_TRUE(first && x && again && fourth);
    select({first, x, again, fourth});
    patternNumListT nums;
    // The plate edge lies on no pattern and gets no record, so three picks are kept but only two
    // records are made.
    EXPECT_EQ(seekAndDestroyDuplicateEdges(nums, objects, points), 0u);

    ASSERT_EQ(objects.size(), 3u);
    ASSERT_EQ(points.count(), 3u);
    EXPECT_EQ(objects[0].GetInterfacePtr(), first.GetInterfacePtr());
    EXPECT_EQ(objects[1].GetInterfacePtr(), x.GetInterfacePtr());
    EXPECT_EQ(objects[2].GetInterfacePtr(), fourth.GetInterfacePtr());
    // Each pick keeps its own point.
    EXPECT_EQ(points[1].x, 1.0);
    EXPECT_EQ(points[2].x, 3.0);
    ASSERT_EQ(nums.size(), 2u);
    // The first record holds pattern 1, occurrence 1, edge 3, feature 0, face -1 for an edge pick,
    // and selection 0. The fourth pick is recorded with selection 2, its index once the duplicate
    // is gone.
    EXPECT_EQ(fields(nums[0]), (std::vector<int>{1, 1, 3, 0, -1, 0}));
    EXPECT_EQ(fields(nums[1]), (std::vector<int>{1, 2, 1, 0, -1, 2}));

    // The lookup goes by selection number, not by occurrence. 2 finds record 1, while 1 finds
    // nothing even though record 0 has occurrence 1, because selection 1 is the plate edge.
    EXPECT_EQ(findPatternEntry(nums, 2), 1);
    EXPECT_EQ(findPatternEntry(nums, 1), -1);
    EXPECT_EQ(findPatternEntry({}, 0), -1);
}

TEST_F(PatternPicks, FacesOfOnePatternPositionKeepTheFirstPick) {
    // Face 4 of occurrences 2 and 5 is one pattern position, so the later pick is dropped.
    dispatchPtrT a = pick(element(2, 0, 4, true)), b = pick(element(5, 0, 4, true));
    ASSERT_TRUE(a && b);
    select({a, b});
    patternNumListT nums;
    seekAndDestroyDuplicateFaces(nums, objects, points);
    ASSERT_EQ(objects.size(), 1u);
    EXPECT_EQ(objects[0].GetInterfacePtr(), a.GetInterfacePtr());
    ASSERT_EQ(nums.size(), 1u);
    // For a face pick the edge field is -1 and the face field holds 4.
    EXPECT_EQ(fields(nums[0]), (std::vector<int>{1, 2, -1, 0, 4, 0}));
}

TEST_F(PatternPicks, APickThatIsNoReferenceRaisesAndKeepsTheRecordsMadeSoFar) {
    // The second entry is the element itself, not a reference through the occurrence.
    select({pick(element(1, 0, 2)), element(3, 0, 2)});
    patternNumListT nums;
    try {
        seekAndDestroyDuplicateEdges(nums, objects, points);
        FAIL() << "no error";
    } catch (const _com_error& e) {
        EXPECT_EQ(e.Error(), E_POINTER);
    }
    // The first pick's record stays even though the call raised on the second, and no pick is
    // removed.
    EXPECT_EQ(nums.size(), 1u);
    EXPECT_EQ(objects.size(), 2u);
}

// The way from a pick to its patterns reads the picked part's document, its
// models and a feature's edges or faces by name: one that fails leaves its
// result empty, and the next call that needs it raises E_POINTER. The
// pattern question reads the edges or faces of the pattern's parent feature
// by name the same way.
TEST_F(PatternPicks, AFailingReadByNameOnTheWayToThePatternsRaisesAPointerError) {
    struct caseS {
        const wchar_t* objectClass;
        const wchar_t* member;
        bool faces;
        bool question = false;  // the pattern question, else the duplicate search
    } cases[] = {{L"Occurrence", L"PartDocument", false},
                 {L"PartDocument", L"Models", false},
                 {L"", L"Edges", false},
                 {L"", L"Faces", true},  // the feature's, of whichever class
                 {L"", L"Edges", false, true},
                 {L"", L"Faces", true, true}};
    // Each case selects before calling fail, because element() itself reads Edges or Faces by name
    // and must still succeed while the pick is made.
    for (const caseS& c : cases) {
        SCOPED_TRACE(testing::Message() << c.objectClass << "." << c.member << (c.question ? " in the question" : ""));
        select({pick(element(1, 0, 2, c.faces))});
        fail(c.objectClass, c.member);
        patternNumListT nums;
        int asked = 0;
        try {
            // The comma expression counts the question and answers false. asked staying 0 shows
            // the failure came before any question.
            auto ask = [&](int&) { return ++asked, false; };
            if (c.question && c.faces)
                usePatternsFaceSelection(objects, ask);
            else if (c.question)
                usePatternsEdgeSelection(objects, ask);
            else if (c.faces)
                seekAndDestroyDuplicateFaces(nums, objects, points);
            else
                seekAndDestroyDuplicateEdges(nums, objects, points);
            ADD_FAILURE() << "no error";
        } catch (const _com_error& e) {
            EXPECT_EQ(e.Error(), E_POINTER);
        }
        // Failures are cleared before the next case, so in each case only that case's member
        // fails.
        sestandin::seJournalC::instance().clearFailures();
        EXPECT_TRUE(nums.empty());
        EXPECT_EQ(objects.size(), 1u);
        EXPECT_EQ(asked, 0);
    }
}

TEST_F(PatternPicks, TheFirstPickOnAPatternAsksOnceAndItsAnswerDecides) {
    struct caseS {
        bool fails;
        int option;
        int expected;
    };
    // Without a failure, the result is the option the answer set (1, 0 or -1). A failing answer
    // gives -1 whatever option it set.
    const caseS cases[] = {{false, 1, 1}, {false, 0, 0}, {false, -1, -1}, {true, -1, -1}};
    for (const caseS& c : cases) {
        // Two of the three picks lie on the pattern, after a plate edge, yet the question is asked
        // only once.
        select({pick(plateEdge()), pick(element(3, 0, 1)), pick(element(1, 0, 2))});
        int asked = 0;
        int result = usePatternsEdgeSelection(objects, [&](int& option) {
            ++asked;
            option = c.option;
            return c.fails;
        });
        EXPECT_EQ(result, c.expected) << c.option << (c.fails ? " failing" : "");
        EXPECT_EQ(asked, 1);
    }
}

TEST_F(PatternPicks, NoPickOnAPatternGivesZeroWithoutAQuestion) {
    select({pick(plateEdge())});
    int asked = 0;
    // Neither function asks when no pick lies on a pattern; both give 0.
    EXPECT_EQ(usePatternsEdgeSelection(objects, [&](int&) { return ++asked, false; }), 0);
    EXPECT_EQ(usePatternsFaceSelection(objects, [&](int&) { return ++asked, false; }), 0);
    EXPECT_EQ(asked, 0);
    select({pick(element(2, 0, 1, true))});
    // A face on the pattern asks once, and the 1 the answer sets through the reference is
    // returned.
    EXPECT_EQ(usePatternsFaceSelection(objects, [&](int& o) { return ++asked, o = 1, false; }), 1);
    EXPECT_EQ(asked, 1);
}

// Each of the four runs inside its trace frame: what it logs of its own
// work (the duplicate check of the second pick, the pattern's elements)
// lies between the frame's Enter and Leave records, and an exception
// leaving it is logged at 40000 inside the frame.
TEST_F(PatternPicks, EachFunctionRunsInItsTraceFrameAndLogsAnExceptionInside) {
    // The record logged when the answer refuses. refused returns true, which the edge and face
    // question cases expect to end in -1.
    const std::string failed = "5000 usePatternsFaceSelection placementManager.DisplayQueryFillPatternsDialog failed";
    auto refused = [](int&) { return true; };
    patternNumListT nums;
    struct caseS {
        const char* frame;
        std::vector<std::string> inner;  // records of the function's own work, in order
        bool faces;
        std::function<void()> run;
    };
    const caseS cases[] = {
        {"seekAndDestroyDuplicateEdges()", {"5000 Enter Frame isDuplicateEdge( patternNum, featureNum, edgeNum )"}, false, [&] { seekAndDestroyDuplicateEdges(nums, objects, points); }},
        {"seekAndDestroyDuplicateFaces()", {"5000 Enter Frame isDuplicateFace( patternNum, featureNum, faceNum )"}, true, [&] { seekAndDestroyDuplicateFaces(nums, objects, points); }},
        {"usePatternsEdgeSelection(placementManager)", {"5000 Enter Frame getAllEdges( currentEdges, pattern )", failed}, false,
         [&] { EXPECT_EQ(usePatternsEdgeSelection(objects, refused), -1); }},
        {"usePatternsFaceSelection(placementManager)", {"5000 Enter Frame getAllCones( currentFaces, pattern )", failed}, true,
         [&] { EXPECT_EQ(usePatternsFaceSelection(objects, refused), -1); }},
    };
    // Gives the index of the first line equal to line at or after from, or lines.size() when there
    // is none, so the ASSERT_LT checks below test that the line is present.
    auto position = [](const std::vector<std::string>& lines, const std::string& line, size_t from = 0) {
        for (size_t i = from; i < lines.size(); ++i)
            if (lines[i] == line) return i;
        return lines.size();
    };
    for (const caseS& c : cases) {
        SCOPED_TRACE(c.frame);
        const std::string enter = std::string("5000 Enter Frame ") + c.frame, leave = std::string("5000 Leave Frame ") + c.frame;
        for (bool raising : {false, true}) {
            SCOPED_TRACE(raising ? "raising" : "running");
            nums.clear();
            // Both picks are element 1 of feature 0 in occurrences 2 and 3, one pattern position,
            // so the second pick reaches the duplicate check logged inside the frame.
            dispatchPtrT onPattern = element(2, 0, 1, c.faces);
            // A pick that is no reference raises E_POINTER.
            select({raising ? onPattern : pick(onPattern), pick(element(3, 0, 1, c.faces))});
            enginetest::clearLog();
            if (raising) {
                EXPECT_THROW(c.run(), _com_error);
            } else {
                c.run();
            }
            std::vector<std::string> lines = servicetest::recordLines();
            size_t begin = position(lines, enter), end = position(lines, leave);
            ASSERT_LT(begin, lines.size());
            ASSERT_LT(end, lines.size());
            // A second Enter after the first would mean the frame was entered twice.
            EXPECT_EQ(position(lines, enter, begin + 1), lines.size()) << "one frame only";
            std::vector<std::string> inner = c.inner;
            // When raising, the only inner record checked is the exception line logged at 40000.
            if (raising) inner = {std::string("40000 Exception in ") + c.frame};
            // Each expected record is searched from just after the previous one, so the records
            // must appear in the given order and each before Leave.
            size_t at = begin;
            for (const std::string& record : inner) {
                at = position(lines, record, at + 1);
                EXPECT_LT(at, end) << record;
            }
        }
    }
}

namespace {

// Only the tools fixture: this test builds its own part and needs no assembly or occurrence.
class PatternCopies : public setoolstest::toolsFixtureC {};

}  // namespace

// Two patterns repeat the same boss: the feature of a pattern occurrence
// holds the edges of that pattern's copy only, so a pick is numbered in the
// pattern that made it.
TEST_F(PatternCopies, TwoPatternsOfOneSourceKeepTheirOwnCopies) {
    sestandin::sePartModelS m = bossGrid();
    // A copy of the places profile in a new set 4, laid out 1 x 2 with spacing 1.5, so the second
    // pattern has places of its own.
    sestandin::seProfileS places = m.profiles[2];
    places.set = 4;
    places.pattern.count1 = 1, places.pattern.count2 = 2, places.pattern.spacing2 = 1.5;
    m.profileSets = 4;
    m.profiles.push_back(places);
    // The second pattern repeats the same source feature 1 but takes its places from the new
    // profile 3.
    sestandin::seFeatureS second = m.features[2];
    second.name = L"Pattern 2";
    second.patternProfile = 3;
    m.features.push_back(second);
    dispatchPtrT part = newPart();
    auto* doc = dynamic_cast<sestandin::seDocumentC*>(sestandin::seObjectC::fromUnknown(part));
    ASSERT_NE(doc, nullptr);
    doc->state().model = m;
    doc->modelChanged();
    dispatchPtrT model = seCom::objectOf(seCom::invoke(seCom::getObject(part, solidedge::dispid::partDocument::Models), 0,
                                                       DISPATCH_METHOD | DISPATCH_PROPERTYGET, {seCom::i4(1)}));
    dispatchPtrT patterns = seCom::getObject(model, 55);
    ASSERT_EQ(seCom::toLong(seCom::get(patterns, 5)), 2);
    auto copyEdges = [&](long p) {
        dispatchPtrT pattern = seCom::objectOf(seCom::invoke(patterns, 0, DISPATCH_METHOD | DISPATCH_PROPERTYGET, {seCom::i4(p)}));
        // Occurrence 2 of each pattern is taken, since the first occurrence is the boss itself.
        dispatchPtrT f = placementtest::occurrenceFeature(pattern, 2);
        TeskCadWin::invokeHelperC helper;
        IDispatch* out = nullptr;
        helper.getProperty(f, "Edges", out, 1);
        return dispatchPtrT(out, false);
    };
    dispatchPtrT ofFirst = copyEdges(1), ofSecond = copyEdges(2);
    ASSERT_TRUE(ofFirst && ofSecond);
    // The boss is a square block, so each copy has 12 edges.
    EXPECT_EQ(seCom::toLong(seCom::get(ofFirst, 23)), 12);
    EXPECT_EQ(seCom::toLong(seCom::get(ofSecond, 23)), 12);
    // All 144 pairs are compared: no edge object of one copy is an edge object of the other.
    for (long k = 1; k <= 12; ++k)
        for (long l = 1; l <= 12; ++l) {
            dispatchPtrT a = seCom::objectOf(seCom::invoke(ofFirst, 0, DISPATCH_METHOD | DISPATCH_PROPERTYGET, {seCom::i4(k)}));
            dispatchPtrT b = seCom::objectOf(seCom::invoke(ofSecond, 0, DISPATCH_METHOD | DISPATCH_PROPERTYGET, {seCom::i4(l)}));
            EXPECT_NE(a.GetInterfacePtr(), b.GetInterfacePtr()) << k << " " << l;
        }
}
