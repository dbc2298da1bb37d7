// The part build context: its record lists, look-ups by name, copies of the
// feature records, the detail level and the draft documents.
#include <gtest/gtest.h>

#include "partBuildFixture.h"

namespace {

class partContextTestC : public buildtest::partBuildFixtureC {};

// The planes are named P0, P1 and so on, or all get the one name when it is given.
std::string namedPlanes(int n, const char* name = nullptr) {
    std::string text = "ITEMS {";
    for (int i = 0; i < n; ++i)
        text += " PLANE { NAME { \"" + (name ? std::string(name) : "P" + std::to_string(i)) + "\" } }";
    return text + " }";
}

// The ninth record opens a second block. The first eight must stay where they were, because the
// test compares their addresses after the growth.
TEST_F(partContextTestC, NinthRecordOpensASecondBlockAndEarlierPointersStay) {
    build(namedPlanes(9));
    metaObjectC items(tree.findChild(metatest::str("ITEMS")), 0);
    std::vector<sePlaneDataC*> records;
    for (int i = 0; i < 8; ++i) {
        // Each record is attached to its plane node so that findPlaneData can match it by that
        // node's name.
        records.push_back(part->addPlaneData());
        records.back()->attach(items.getChildAt(i), 0);
    }
    EXPECT_EQ(part->planes.blockCount(), 1u);
    sePlaneDataC* ninth = part->addPlaneData();
    ninth->attach(items.getChildAt(8), 0);
    EXPECT_EQ(part->planes.blockCount(), 2u);
    for (int i = 0; i < 8; ++i) EXPECT_EQ(part->findPlaneData(metatest::str(("P" + std::to_string(i)).c_str())), records[size_t(i)]);
    EXPECT_EQ(part->findPlaneData(metatest::str("P8")), ninth);
    EXPECT_EQ(part->findPlaneData(metatest::str("none")), nullptr);
}

// Two feature records sit over two planes both named Same. Lookup by name returns the earlier one,
// and first and last differ.
TEST_F(partContextTestC, FirstOfTwoRecordsNamedAlikeIsFound) {
    build(namedPlanes(2, "Same"));
    metaObjectC items(tree.findChild(metatest::str("ITEMS")), 0);
    m3dFeatGenC first(items.getChildAt(0), 0), second(items.getChildAt(1), 0);
    seFeatureDataC* a = part->addFeatureData(first);
    part->addFeatureData(second);
    EXPECT_EQ(part->findFeatureData(metatest::str("Same")), a);
    EXPECT_EQ(part->firstFeatureData(), a);
    EXPECT_NE(part->lastFeatureData(), a);
}

TEST_F(partContextTestC, EmptyContextAnswersSharedEmptyRecordsAndAnEmptyCopy) {
    build("");
    // Even with no records, first and last answer an empty record rather than null, so their
    // results can be dereferenced without a check.
    EXPECT_FALSE(part->lastFeatureData()->feature);
    EXPECT_FALSE(part->firstFeatureData()->isValid());
    blockArrayT<seFeatureDataC, 8> copy;
    part->copyFeatureDataList(copy);
    EXPECT_EQ(copy.size(), 0u);
    // An empty copy allocates no block.
    EXPECT_EQ(copy.blockCount(), 0u);
    EXPECT_EQ(part->noModelYet, 1);
    EXPECT_FALSE(part->model);
    // No adjustable dimensions: no call.
    clearJournal();
    part->addDimensionVariables();
    EXPECT_TRUE(calls().empty());
}

TEST_F(partContextTestC, CopyOfTheFeatureRecordsIsIndependentOfLaterRecords) {
    build(namedPlanes(2));
    metaObjectC items(tree.findChild(metatest::str("ITEMS")), 0);
    m3dFeatGenC first(items.getChildAt(0), 0), second(items.getChildAt(1), 0);
    seFeatureDataC* a = part->addFeatureData(first);
    // The application serves only as a dispatch whose pointer can be compared.
    a->feature = seCom::dispatchPtrT(application());
    a->addedFeatures.pushBack({seCom::dispatchPtrT(application())});
    blockArrayT<seFeatureDataC, 8> copy;
    part->copyFeatureDataList(copy);
    part->addFeatureData(second);
    ASSERT_EQ(copy.size(), 1u);
    // The copy shares the tree node and the COM object but holds its own addedFeatures storage.
    // The record added after the copy does not appear in it.
    EXPECT_EQ(copy[0].getTreePtr(), a->getTreePtr());
    EXPECT_EQ(copy[0].feature.GetInterfacePtr(), a->feature.GetInterfacePtr());
    EXPECT_EQ(copy[0].addedFeatures.size(), 1u);
    EXPECT_NE(&copy[0].addedFeatures[0], &a->addedFeatures[0]);
    EXPECT_EQ(part->features.size(), 2u);
}

TEST_F(partContextTestC, DetailLevelLeavesOutTheFacesOfExcludedFeaturesButTheBase) {
    // B1 is the base, F2 is the cut, and Fx names no item of the tree.
    const std::string detailed =
        "PARTLOD { PARTLODENTS { PARTLODENT { NAME { \"LO\" } PARTLODEXCFEATLST { \"B1\" \"Fx\" \"F2\" } } } } "
        "ITEMS { PLANE { NAME { \"P0\" } TYP { XY } } SKETCH { NAME { \"S1\" } SKETCHON { PLANE { \"P0\" } } "
        "LOOP { LINE { POINT { 0 0 } POINT { 20 0 } } LINE { POINT { 20 0 } POINT { 20 10 } } "
        "LINE { POINT { 20 10 } POINT { 0 10 } } LINE { POINT { 0 10 } POINT { 0 0 } } } } "
        "SKETCH { NAME { \"S2\" } SKETCHON { PLANE { \"P0\" } } LOOP { CIRCLE { POINT { 10 5 } RAD { 2 } } } } "
        "BASE { NAME { \"B1\" } TYP { EXTRUDE } USED { \"S1\" } PARAM { 5 0 0 } } "
        "CUT { NAME { \"F2\" } TYP { EXTRUDE } USED { \"S2\" } PARAM { 5 0 0 } } }";
    build(detailed);
    run();
    ASSERT_EQ(part->features.size(), 2u);
    // Status answers the failed value, so the removal is undone before Finish.
    forceValue(L"FaceRemoval", L"Status", sestandin::seFeatureFailed);
    clearJournal();
    part->applyDetailLevel();
    std::vector<std::wstring> order;
    for (auto& line : calls({L"SimplifiedModels", L"SimplifiedModel", L"SimplifiedBody", L"FaceRemoval", L"PartDocument"}))
        order.push_back(line.substr(0, line.find(L'(')));
    EXPECT_EQ(order, (std::vector<std::wstring>{L"SimplifiedModels get", L"Add method", L"Body get", L"RemoveFaces method",
                                                L"Status get", L"Undo method", L"Finish method", L"UpdateDocument method"}));
    // Without an exclusion list only the document is updated.
    build("ITEMS { }");
    clearJournal();
    part->applyDetailLevel();
    EXPECT_EQ(calls({L"PartDocument"}), (std::vector<std::wstring>{L"UpdateDocument method()"}));
    // The excluded features' faces are read by name. When the first read
    // fails a feature is passed over; when the second one does (after the
    // base's and the cut's first reads), the removal is handed the empty
    // list (which the stand-in takes).
    struct caseS {
        int passing;
        std::vector<std::wstring> order;
    } cases[] = {
        {0, {L"SimplifiedModels get", L"Add method", L"Body get", L"UpdateDocument method"}},
        {2, {L"SimplifiedModels get", L"Add method", L"Body get", L"RemoveFaces method", L"Status get", L"Finish method",
             L"UpdateDocument method"}},
    };
    // The Status forced above stays in force until the first case's clearFailures. In the second
    // case the removal is therefore finished, not undone. With passing 0, every feature's first
    // read of Faces fails, so nothing is removed.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.passing);
        build(detailed);
        run();
        failAfter(L"", L"Faces", c.passing);
        clearJournal();
        part->applyDetailLevel();
        sestandin::seJournalC::instance().clearFailures();
        order.clear();
        for (auto& line : calls({L"SimplifiedModels", L"SimplifiedModel", L"SimplifiedBody", L"FaceRemoval", L"PartDocument"})) {
            order.push_back(line.substr(0, line.find(L'(')));
            if (order.back() == L"RemoveFaces method") EXPECT_EQ(line, L"RemoveFaces method(null object)");
        }
        EXPECT_EQ(order, c.order);
    }
}

TEST_F(partContextTestC, MissingDocumentIsAPointerError) {
    metaObjectC partTree = metatest::parsed("PART { }");
    try {
        // The context refuses a null document while it is being constructed; reaching FAIL means
        // no error was raised.
        gen3dPartC context(m3dPartC(partTree.getTreePtr(), 0), seCom::dispatchPtrT());
        FAIL();
    } catch (const _com_error& e) {
        EXPECT_EQ(e.Error(), E_POINTER);
    }
}

TEST_F(partContextTestC, DraftDocumentFromTemplate) {
    seCom::dispatchPtrT documents = seCom::getObject(application(), solidedge::dispid::application::Documents);
    seCom::dispatchPtrT draft;
    // The new document comes back through the last argument. It must answer the draft document
    // interface, not only IDispatch.
    createDraftDocFromTemplate(mzComStringC("SolidEdge.DraftDocument"), mzComStringC(""), 1.0, documents, draft);
    ASSERT_TRUE(draft);
    EXPECT_TRUE(seCom::queryDispatch(draft, SolidEdgeDraft::IID_DraftDocument));
}

}  // namespace
