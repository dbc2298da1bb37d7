// The view of a built document's first window: the display matrix turns the
// camera, else the named view "iso" is shown; fits.
#include <gtest/gtest.h>

#include <string>

#include "m3dDocument.h"
#include "metaTestHelpers.h"
#include "seModel.h"
#include "seToolsFixture.h"
#include "seViews.h"

using namespace setoolstest;
using seCom::dispatchPtrT;

namespace {

class Views : public toolsFixtureC {
protected:
    void SetUp() override {
        toolsFixtureC::SetUp();
        doc = newPart();
        if (!app->documents()->at(0)->window()) GTEST_SKIP() << "the stand-in has no windows here";
    }
    void TearDown() override {
        doc = nullptr;
        toolsFixtureC::TearDown();
    }
    sestandin::seViewStateS& view() {
        // The view is looked up anew on each call and returned by reference. This lets tests
        // preset the camera and then read what the call under test left in it.
        sestandin::seComPtrT<IDispatch> v = setest::getObject(app->documents()->at(0)->window()->dispatch(), did::window::View);
        return static_cast<sestandin::seViewC*>(sestandin::seObjectC::fromUnknown(v.get()))->state;
    }
    // The calls of the application, the document's windows, window and view.
    std::vector<std::wstring> viewCalls() {
        std::vector<std::wstring> out;
        for (const auto& line : calls({L"Application", L"PartDocument", L"Windows", L"Window", L"View"}))
            if (line.rfind(L"Type ", 0) != 0) out.push_back(line);
        return out;
    }
    dispatchPtrT doc;
};

}  // namespace

TEST_F(Views, WithoutMatrixTheIsoViewIsShownAndFittedTwice) {
    // A part with no display entry and one whose display entry has a name but no MAT both fall
    // back to the named view.
    for (const char* text : {"PART { NAME { \"p\" } }", "PART { DOCDISPPLAY { NAME { \"d\" } } }"}) {
        metaObjectC tree = metatest::parsed(text);
        // Clearing on each pass keeps one call's journal and log per expectation.
        clearJournal();
        enginetest::clearLog();
        applyViewInformation(doc, m3dDocumentC(tree.getTreePtr(), 0), true);
        EXPECT_EQ(viewCalls(), (std::vector<std::wstring>{
                                   L"Parent get()", L"DoIdle method()", L"Windows get()", L"Count get()",
                                   L"Item method(1)", L"View get()", L"DoIdle method()", L"Fit method()",
                                   L"DoIdle method()", L"ApplyNamedView method(\"iso\")", L"Fit method()"}))
            << text;
        EXPECT_TRUE(servicetest::hasLine(enginetest::logLines(), "5000 Show named view"));
        EXPECT_EQ(view().namedView, L"iso");
    }
    // Two fits per call over two passes make 4.
    EXPECT_EQ(view().fits, 4);
}

TEST_F(Views, TheDisplayMatrixTurnsTheCameraAboutItsTarget) {
    sestandin::seCameraS& camera = view().camera;
    camera.c = 7;
    // The eye is at (0, 0, 50), the target at the origin and up is (0, 0, 1), so the distance is
    // 50. The last seven values must come through untouched.
    double start[16] = {0, 0, 50, 0, 0, 0, 0, 0, 1, 11, 12, 13, 14, 15, 16, 17};
    std::copy(start, start + 16, camera.d);
    metaObjectC tree = metatest::parsed("PART { DOCDISPPLAY { MAT { 0 0 -1 0 0 1 0 0 1 0 0 0 0 0 0 1 } } }");
    clearJournal();
    applyViewInformation(doc, m3dDocumentC(tree.getTreePtr(), 0), true);
    std::vector<std::wstring> viewOnly;
    for (const auto& line : calls({L"View"})) viewOnly.push_back(line.substr(0, line.find(L' ')));
    EXPECT_EQ(viewOnly, (std::vector<std::wstring>{L"BeginCameraDynamics", L"GetCamera", L"SetCamera", L"Fit"}));
    // The target less 50 along the matrix's third row (1, 0, 0) gives the eye (-50, 0, 0). Up
    // becomes the matrix's diagonal (0, 1, 0).
    double expected[16] = {-50, 0, 0, 0, 0, 0, 0, 1, 0, 11, 12, 13, 14, 15, 16, 17};
    EXPECT_EQ(view().camera.c, 7);
    for (int i = 0; i < 16; ++i) EXPECT_DOUBLE_EQ(view().camera.d[i], expected[i]) << i;
    EXPECT_TRUE(view().namedView.empty());
}

// A display matrix of any length but 16 reads as the identity: the eye goes
// to the target minus the distance along z, the up direction is the
// identity's diagonal. The tree is read, never added to.
TEST_F(Views, AMatrixOfAnyOtherLengthTurnsTheCameraAsTheIdentity) {
    // The three matrices have fifteen, seventeen and one value.
    for (const char* values : {"0 0 -1 0 0 1 0 0 1 0 0 0 0 0 0", "0 0 -1 0 0 1 0 0 1 0 0 0 0 0 0 1 5", "2"}) {
        SCOPED_TRACE(values);
        sestandin::seCameraS& camera = view().camera;
        camera.c = 3;
        // The eye (4, 0, 3) lies 5 from the target at the origin, hence the expected eye (0, 0,
        // -5).
        double start[16] = {4, 0, 3, 0, 0, 0, 0, 0, 1, 11, 12, 13, 14, 15, 16, 17};
        std::copy(start, start + 16, camera.d);
        metaObjectC tree = metatest::parsed((std::string("PART { DOCDISPPLAY { MAT { ") + values + " } } }").c_str());
        const std::string before = metatest::textOf(tree.getTreePtr());
        applyViewInformation(doc, m3dDocumentC(tree.getTreePtr(), 0), true);
        double expected[16] = {0, 0, -5, 0, 0, 0, 1, 1, 1, 11, 12, 13, 14, 15, 16, 17};
        for (int i = 0; i < 16; ++i) EXPECT_DOUBLE_EQ(view().camera.d[i], expected[i]) << i;
        EXPECT_TRUE(view().namedView.empty());
        EXPECT_EQ(metatest::textOf(tree.getTreePtr()), before);
    }
    // An empty display entry has no matrix, so the named view is applied instead.
    metaObjectC bare = metatest::parsed("PART { NAME { \"p\" } DOCDISPPLAY { } }");
    const std::string before = metatest::textOf(bare.getTreePtr());
    applyViewInformation(doc, m3dDocumentC(bare.getTreePtr(), 0), true);
    EXPECT_EQ(view().namedView, L"iso");
    EXPECT_EQ(metatest::textOf(bare.getTreePtr()), before) << "no display child or matrix is made";
}

TEST_F(Views, AMissingWindowEndsTheCallWithItsLogLine) {
    metaObjectC tree = metatest::parsed("PART { NAME { \"p\" } }");
    // Count answers 0 from now on, so there is no first window and the call stops right after
    // reading the count.
    sestandin::seFailureS none;
    none.objectClass = L"Windows";
    none.member = L"Count";
    none.mode = sestandin::seFailureS::modeE::value;
    none.value = sestandin::seVariantC::ofLong(0);
    seJournalC::instance().addFailure(none);
    // Clearing the journal leaves the failure added above in force.
    clearJournal();
    applyViewInformation(doc, m3dDocumentC(tree.getTreePtr(), 0), true);
    EXPECT_TRUE(servicetest::hasLine(enginetest::logLines(), "5000 NULL: illegal state"));
    EXPECT_EQ(viewCalls().back(), L"Count get()");
    clearJournal();
    // The fit alone stops at the same point.
    fitFirstWindowView(doc);
    EXPECT_EQ(viewCalls(), (std::vector<std::wstring>{L"Parent get()", L"DoIdle method()", L"Windows get()", L"Count get()"}));
    seJournalC::instance().clearFailures();

    // A first window that is no window: the other log line, no further call.
    seJournalC::instance().addFailure(sestandin::seFailureS::answering(L"Windows", L"Item", docs.get()));
    enginetest::clearLog();
    clearJournal();
    applyViewInformation(doc, m3dDocumentC(tree.getTreePtr(), 0), true);
    EXPECT_TRUE(servicetest::hasLine(enginetest::logLines(), "5000 (active) window == NULL: illegal state"));
    // The call ends at the Item that answered, before any View get.
    EXPECT_EQ(viewCalls().back(), L"Item method(1)");
}

TEST_F(Views, TheFirstWindowsViewIsFittedBetweenIdles) {
    clearJournal();
    fitFirstWindowView(doc);
    // DoIdle runs before the windows are read and on both sides of the fit.
    EXPECT_EQ(viewCalls(), (std::vector<std::wstring>{L"Parent get()", L"DoIdle method()", L"Windows get()",
                                                      L"Count get()", L"Item method(1)", L"View get()",
                                                      L"DoIdle method()", L"Fit method()", L"DoIdle method()"}));
    EXPECT_EQ(view().fits, 1);
    // A null document raises a _com_error.
    EXPECT_THROW(fitFirstWindowView(nullptr), _com_error);
}
