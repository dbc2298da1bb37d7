// Rounds and chamfers on a 10 x 10 x 10 block: the faces named by a point
// and normal, their edges (all, or the shared ones), the edge filter, and
// which CAD call a blend becomes.
#include <gtest/gtest.h>

#include <comdef.h>

#include "partBuildFixture.h"

namespace {

const char* const kBlock =
    "ITEMS { PLANE { NAME { \"P0\" } TYP { XY } } SKETCH { NAME { \"S1\" } SKETCHON { PLANE { \"P0\" } } LOOP { "
    "LINE { POINT { 0 0 } POINT { 10 0 } } LINE { POINT { 10 0 } POINT { 10 10 } } LINE { POINT { 10 10 } POINT { 0 10 } } "
    "LINE { POINT { 0 10 } POINT { 0 0 } } } } BASE { NAME { \"B1\" } TYP { EXTRUDE } USED { \"S1\" } PARAM { 10 0 0 } } } ";

const char* const kTop = "BLENDSURREF { POINT3D { 5 5 10 } VEC3D { 0 0 1 } }";
const char* const kFront = "BLENDSURREF { POINT3D { 5 0 5 } VEC3D { 0 -1 0 } }";
// 2e-6 above the top face, so this point lies on no face of the block.
const char* const kAboveTop = "BLENDSURREF { POINT3D { 5 5 10.000002 } VEC3D { 0 0 1 } }";

// Every edge of each listed face.
std::string faces(const std::string& refs) { return "BLENDFACES { " + refs + " }"; }
// Only the edges the listed faces share.
std::string shared(const std::string& refs) { return "BLENDFACESINTER { " + refs + " }"; }
std::string round(double radius) { return "BLENDROUND { BLENDROUNDRAD { " + metatest::num(radius) + " } }"; }
std::string chamfer(double a, double b) {
    return "BLENDCHAMFER { BLENDCHAMFEROFF1 { " + metatest::num(a) + " } BLENDCHAMFEROFF2 { " + metatest::num(b) + " } }";
}

class blendTestC : public buildtest::partBuildFixtureC {
protected:
    // The block built, then the blend run on it.
    // failingFacesMember: a member of the face lists that fails by name
    // while the blend runs.
    void blend(const std::string& selections, const std::string& kind,
               const std::vector<std::pair<int, long>>& curveTypes = {}, const wchar_t* failingFacesMember = nullptr) {
        // The curve types and the failing member are set after the full run and the journal clear,
        // and before the BLEND node alone runs, so they affect only the blend and the journal
        // holds only its calls.
        build(std::string(kBlock) + "EXTRA { BLEND { NAME { \"R1\" } BLENDSEL { " + selections + " } " + kind + " } }");
        run();
        model().edgeCurveTypes = curveTypes;
        clearJournal();
        if (failingFacesMember) fail(L"Faces", failingFacesMember);
        reader.exeNode(nodeOf("BLEND"), part.get(), 0);
    }
    // Index of the plane face that faces up with its origin above z = 9, or -1.
    int topFace() {
        for (size_t i = 0; i < body().faces.size(); ++i)
            if (body().faces[i].surface == sestandin::seFaceS::surfaceE::plane && body().faces[i].frame.n.z > 0.5 &&
                body().faces[i].frame.o.z > 9)
                return int(i);
        return -1;
    }
    std::vector<std::wstring> blendCalls() { return calls({L"Rounds", L"Chamfers"}); }
};

TEST_F(blendTestC, FacesSelectionTakesEveryEdgeOfEachFaceOncePerSelection) {
    struct caseS {
        std::string selections;
        size_t edges;
    } cases[] = {
        {faces(std::string(kTop) + " " + kTop), 4},
        {faces(kTop) + " " + faces(kTop), 8},
        {shared(std::string(kTop) + " " + kFront), 1},
        {shared(std::string(kAboveTop) + " " + kFront) + " " + faces(kTop), 4},
    };
    for (const auto& c : cases) {
        blend(c.selections, round(0.5));
        ASSERT_EQ(model().blends.size(), 1u) << c.selections;
        EXPECT_EQ(model().blends[0].edges.size(), c.edges) << c.selections;
        EXPECT_EQ(model().blends[0].values, std::vector<double>(c.edges, 0.5));
        ASSERT_EQ(part->features.size(), 2u);
        EXPECT_EQ(recordName(part->features[1]).toStdString(), "R1");
    }
    auto calls = blendCalls();
    // Each blend clears the journal, so only the last case's call remains, with its 4 values.
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].rfind(L"Add method(4, ", 0), 0u) << calls[0];
    EXPECT_NE(calls[0].find(L"[0.5, 0.5, 0.5, 0.5], missing, missing, missing, missing)"), std::wstring::npos) << calls[0];
}

TEST_F(blendTestC, SharedEdgeOfTopAndFrontIsTheirCommonOne) {
    blend(shared(std::string(kTop) + " " + kFront), round(1));
    // The id of each of the two faces' four edges is read once, not at
    // every comparison.
    int idReads = 0;
    for (const auto& e : sestandin::seJournalC::instance().entries())
        idReads += e.objectClass == L"Edge" && e.member == L"ID" && e.kind == sestandin::seCallKindE::get;
    // Four edges on each of two faces give 8 reads.
    EXPECT_EQ(idReads, 8);
    ASSERT_EQ(model().blends.size(), 1u);
    const sestandin::seEdgeS& e = body().edges[size_t(model().blends[0].edges[0])];
    // The top and front faces meet along y = 0, z = 10.
    EXPECT_NEAR(e.p0.y, 0, 1e-12);
    EXPECT_NEAR(e.p1.y, 0, 1e-12);
    EXPECT_NEAR(e.p0.z, 10, 1e-12);
    EXPECT_NEAR(e.p1.z, 10, 1e-12);
}

TEST_F(blendTestC, ChamferSetbacksDecideEqualOrOnePerFace) {
    struct caseS {
        double a, b;
        size_t calls;
        const wchar_t* member;
    } cases[] = {{1.5, 1.5 + 5e-11, 1, L"AddEqualSetback"}, {1.5, 2, 2, L"AddUnequalSetback"}};
    for (const auto& c : cases) {
        blend(faces(std::string(kTop) + " " + kFront), chamfer(c.a, c.b));
        auto calls = blendCalls();
        ASSERT_EQ(calls.size(), c.calls);
        for (const auto& line : calls) EXPECT_EQ(line.rfind(c.member, 0), 0u) << line;
        EXPECT_EQ(part->features.size(), 1u);  // chamfers get no record
    }
    // Each unequal chamfer has the edges of its face.
    ASSERT_EQ(model().blends.size(), 2u);
    EXPECT_EQ(model().blends[0].edges.size(), 4u);
    EXPECT_EQ(model().blends[1].edges.size(), 4u);
    EXPECT_NE(model().blends[0].faceId, model().blends[1].faceId);
}

TEST_F(blendTestC, ChamferWinsOverRound) {
    // Given both, only the chamfer is made.
    blend(faces(kTop), chamfer(1, 1) + " " + round(2));
    auto calls = blendCalls();
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].rfind(L"AddEqualSetback", 0), 0u);
}

TEST_F(blendTestC, EdgesOfTheFilteredCurveTypesAreLeftOut) {
    build(kBlock);
    run();
    int top = topFace();
    ASSERT_GE(top, 0);
    std::vector<int> edges = body().faces[size_t(top)].edges;
    // The two edges given these curve types are dropped, and the other two keep their order.
    blend(faces(kTop), round(0.5), {{edges[0], 462094738}, {edges[1], 462094742}});
    ASSERT_EQ(model().blends.size(), 1u);
    EXPECT_EQ(model().blends[0].edges, (std::vector<int>{edges[2], edges[3]}));
}

TEST_F(blendTestC, AFacesPointOffEveryFaceEndsTheBuild) {
    try {
        // A faces point on no face ends with E_POINTER; a shared selection with no common edge
        // reaches the round and fails with E_INVALIDARG.
        blend(faces(kAboveTop), round(0.5));
        FAIL();
    } catch (const _com_error& e) {
        EXPECT_EQ(e.Error(), E_POINTER);
    }
    // Without any edge the round itself fails.
    try {
        blend(shared(std::string(kAboveTop) + " " + kFront), round(0.5));
        FAIL();
    } catch (const _com_error& e) {
        EXPECT_EQ(e.Error(), E_INVALIDARG);
    }
    EXPECT_TRUE(model().blends.empty());
    // Faces along the ray that cannot be counted or taken by name: no face
    // either, and the same end.
    for (const wchar_t* member : {L"Count", L"Item"}) {
        SCOPED_TRACE(testsupport::narrow(member));
        try {
            blend(faces(kTop), round(0.5), {}, member);
            ADD_FAILURE() << "no error";
        } catch (const _com_error& e) {
            EXPECT_EQ(e.Error(), E_POINTER);
        }
        // Cleared so the failing member does not carry into the next iteration.
        sestandin::seJournalC::instance().clearFailures();
        EXPECT_TRUE(model().blends.empty());
    }
}

}  // namespace
