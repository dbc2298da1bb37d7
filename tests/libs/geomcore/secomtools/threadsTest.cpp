// Thread descriptions on hole data: the configured rules, threads per unit,
// the hand, the diameters and the length.
#include <gtest/gtest.h>

#include <cmath>

#include "m3dAnnotation.h"
#include "metaTestHelpers.h"
#include "seHoles.h"
#include "seModel.h"
#include "seThreads.h"
#include "seToolsFixture.h"
#include "testSupport.h"

namespace {

namespace did = solidedge::dispid;

class threadsTestC : public setoolstest::toolsFixtureC {
protected:
    void SetUp() override {
        toolsFixtureC::SetUp();
        // The first rule turns M8x1 into three comma-separated parts, M8x1, 1 and the threads per
        // unit; the second turns M8x1 LH into two parts, M8x1-LH and 1. The $1 and $2 take the
        // braced groups.
        servicetest::writeConfiguration(L"velarix", "[Threads]\nM{\\d+}x{[\\d.]+}=M$1x$2,$2,{threadsperunit}\n"
                                                    "M{\\d+}x{[\\d.]+} LH=M$1x$2-LH,$2\n");
        // These are created after the configuration is written. setHoleThreadData and
        // processUnitBase write into this hole data, and data() finds it as the last one of the
        // part's model.
        part = newPart();
        holeData = addHoleData(part, 37, 0.0);
    }
    void TearDown() override {
        tree = metaObjectC();
        holeData = nullptr;
        part = nullptr;
        toolsFixtureC::TearDown();
    }
    // A thread annotation inside a part of unit base 1 (or outside any part).
    m3dAnnotationThreadC thread(const std::string& description, const std::string& threadSpec, bool inPart = true) {
        // The design unit base is 25.4 and the part's unit base is 1, so pitch 1 gives the 25.4
        // threads per unit that the first test reads back. threadSpec goes in verbatim as the
        // cylinder spec's children.
        std::string annotation = "ANNOTATIONTHREAD { THDESC { \"" + description +
                                 "\" } DESIGNUNITBASE { 25.4 } ANNOTATIONTHREADSPEC { ANNOTATIONCYLTHREADSPEC { " + threadSpec +
                                 " } } }";
        // The tree is kept in the member so that the returned annotation's node stays valid.
        // Without inPart the annotation is the root and has no part unit base.
        tree = metatest::parsed((inPart ? "PART { PARTPREFS { UNITBASE { 1 } } " + annotation + " }" : annotation).c_str());
        metaTreePtrT cursor = tree.getTreePtr();
        return m3dAnnotationThreadC(metaObjectC::findMatch(cursor, metatest::str("ANNOTATIONTHREAD"), -1), 0);
    }
    const sestandin::seHoleDataS& data() {
        // back() is the hole data added last, so once a test adds a new one (as the left-hand test
        // does), every later read goes to that one.
        auto* doc = static_cast<sestandin::seDocumentC*>(sestandin::seObjectC::fromUnknown(part));
        return doc->state().model.holeData.back();
    }
    std::wstring text(long id) {
        for (const auto& t : data().texts)
            if (t.first == id) return t.second;
        return L"<none>";
    }

    metaObjectC tree;
    seCom::dispatchPtrT part, holeData;
};

TEST_F(threadsTestC, MatchingRuleWritesTheThreePartsAndTheSettings) {
    m3dAnnotationThreadC t = thread("M8x1", "THPITCH { 1 } THDIA { 8 } THFEATDIA { 6.8 } THLEN { 7.1234567 }");
    setHoleThreadData(nullptr, t, holeData);
    EXPECT_DOUBLE_EQ(data().number(32), 164);
    EXPECT_EQ(data().namedValue(L"Size"), L"M8x1");
    // The first rule's text M8x1,1,25.4 is split at its last two commas: M8x1 goes to 25, 1 to 43
    // and 25.4 to 44.
    EXPECT_EQ(text(25), L"M8x1");
    EXPECT_EQ(text(39), L"M8x1");
    EXPECT_EQ(text(43), L"1");
    EXPECT_EQ(text(44), L"25.4");
    EXPECT_DOUBLE_EQ(data().number(28), 149);
    // Thread larger than the feature: option 1, and the matched rule's 23.
    EXPECT_EQ(data().namedValue(L"ThreadDiameterOption"), L"1");
    // The thread diameter is 8 and the feature diameter 6.8. The next test swaps the two inputs
    // and still expects 6.8 in 24 and 8 in 37.
    EXPECT_DOUBLE_EQ(data().number(24), 6.8);
    EXPECT_DOUBLE_EQ(data().number(37), 8);
    EXPECT_DOUBLE_EQ(data().number(23), 8);
    // Without a part the length is written, cut to six decimals.
    EXPECT_DOUBLE_EQ(data().number(21), 7.123456);
    EXPECT_FALSE(data().hasNumber(20));
}

TEST_F(threadsTestC, FeatureLargerThanTheThreadTakesOptionTwo) {
    m3dAnnotationThreadC t = thread("M8x1", "THPITCH { 1 } THDIA { 6.8 } THFEATDIA { 8 }");
    setHoleThreadData(nullptr, t, holeData);
    EXPECT_EQ(data().namedValue(L"ThreadDiameterOption"), L"2");
    EXPECT_DOUBLE_EQ(data().number(24), 6.8);
    EXPECT_DOUBLE_EQ(data().number(37), 8);
    EXPECT_FALSE(data().hasNumber(23));
}

TEST_F(threadsTestC, LeftHandAndUnmatchedDescriptionsWriteNoText) {
    // The description is plain M8x1, and direction 1 alone sends it to the left-hand rule, whose
    // text M8x1-LH,1 has one comma.
    m3dAnnotationThreadC t = thread("M8x1", "THPITCH { 1 } THDIR { 1 }");
    EXPECT_TRUE(processUnitBase(t, holeData));  // the left-hand rule
    EXPECT_EQ(text(25), L"M8x1-LH");
    EXPECT_EQ(text(43), L"");  // one comma: first and third part
    EXPECT_EQ(text(44), L"1");
    // A fresh hole data makes the empty texts below belong to the unmatched call. The log is
    // cleared so that the record found comes from that call.
    holeData = addHoleData(part, 37, 0.0);
    enginetest::clearLog();
    m3dAnnotationThreadC other = thread("G1/2", "THPITCH { 1 }");
    EXPECT_FALSE(processUnitBase(other, holeData));
    EXPECT_TRUE(data().texts.empty());
    EXPECT_TRUE(setoolstest::logHas("Didnt find G1/2 in cfg"));
    // A partial match does not apply.
    m3dAnnotationThreadC partial = thread("M8x1.25 fine", "THPITCH { 1 }");
    EXPECT_FALSE(processUnitBase(partial, holeData));
}

TEST_F(threadsTestC, ThreadsPerUnitWithoutPitchOrPartIsEmpty) {
    m3dAnnotationThreadC t = thread("M8x1", "THDIA { 8 }", false);
    EXPECT_TRUE(processUnitBase(t, holeData));
    EXPECT_EQ(text(44), L"");
    // 25.4 over pitch 1.25 is 20.32, which is expected as 20.3 within 1e-12; pitch 0 gives NaN.
    EXPECT_NEAR(threadsPerUnit(25.4, 1.25, 1), 20.3, 1e-12);
    EXPECT_TRUE(std::isnan(threadsPerUnit(25.4, 0, 1)));
}

TEST_F(threadsTestC, TextSplitsAtTheLastTwoCommas) {
    struct caseS {
        const char* text;
        const char *first, *second, *third;
    } cases[] = {{"a,b,c,d", "a,b", "c", "d"}, {"a,b", "a", "", "b"}, {"a", "a", "", ""}};
    for (const auto& c : cases) {
        mzComStringC first, second, third;
        splitThreadText(mzComStringC(c.text), first, second, third);
        EXPECT_EQ(first.toStdString(), c.first) << c.text;
        EXPECT_EQ(second.toStdString(), c.second) << c.text;
        EXPECT_EQ(third.toStdString(), c.third) << c.text;
    }
}

}  // namespace

// The members the thread services call by name, failed: a failed "Size" or
// "ThreadDiameterOption" leaves that setting out and writes the others; a
// feature whose faces or edges cannot be read has no thread geometry.
TEST_F(threadsTestC, AFailingMemberCalledByNameLeavesItsResultEmpty) {
    m3dAnnotationThreadC t = thread("M8x1", "THPITCH { 1 } THDIA { 8 } THFEATDIA { 6.8 } THLEN { 7 }");
    // Both members fail on every call (times -1) until cleared. Clearing comes before the plate is
    // built, so only Faces and Edges fail there.
    fail(L"HoleData", L"Size");
    fail(L"HoleData", L"ThreadDiameterOption");
    setHoleThreadData(nullptr, t, holeData);
    sestandin::seJournalC::instance().clearFailures();
    EXPECT_EQ(data().namedValue(L"Size"), L"");
    EXPECT_EQ(data().namedValue(L"ThreadDiameterOption"), L"");
    EXPECT_EQ(text(25), L"M8x1");
    EXPECT_DOUBLE_EQ(data().number(24), 6.8);
    EXPECT_DOUBLE_EQ(data().number(37), 8);

    seCom::dispatchPtrT block = plate(true);
    seCom::dispatchPtrT models = seCom::getObject(block, did::partDocument::Models);
    seCom::dispatchPtrT model = seCom::callObject(models, did::models::Item, {seCom::i4(1)});
    seCom::dispatchPtrT features = seCom::getObject(model, did::model::ExtrudedCutouts);
    // The plate's through hole is the first extruded cutout of its first model.
    seCom::dispatchPtrT cut = seCom::callObject(features, did::features::Item, {seCom::i4(1)});
    ASSERT_TRUE(cut);
    for (const wchar_t* member : {L"Faces", L"Edges"}) {
        // One member fails per pass and is cleared at the end of that pass, so each case sees only
        // its own failure.
        fail(L"Feature", member);
        seCom::dispatchPtrT face, edge;
        EXPECT_FALSE(getThreadSelectGeometry(t, cut, face, edge)) << testsupport::narrow(member);
        EXPECT_FALSE(edge);
        sestandin::seJournalC::instance().clearFailures();
    }
}
