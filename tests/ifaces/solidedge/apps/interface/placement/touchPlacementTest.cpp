// Touch-surface placement against the CAD stand-in's model with the
// place-manager dialog stand-in: the part's surface at its connection
// point chooses the handler, each handler ties or refuses the picked face,
// a refused pick does not stop the others, and an inserted assembly is
// placed through the sub-occurrence that carries the connection point.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "TeskCadComm.h"
#include "TeskCadCommDialogs.h"
#include "cadNativeTypes.h"
#include "featurePatternFixture.h"
#include "placeDialogStandIn.h"
#include "placementStrategiesClasses.h"
#include "seApplicationUtils.h"
#include "seCall.h"
#include "seCommand.h"
#include "seDocumentState.h"
#include "seJournal.h"
#include "seFaces.h"
#include "seModel.h"
#include "sePart.h"
#include "seToolsFixture.h"
#include "seplacementmanager.h"

using namespace setoolstest;
using namespace PlacementStrategies;

namespace {

// Resolves a message key through the application's name, so each expectation compares against the
// same translated text that the strategy writes, not the raw key.
mzComStringC translated(const char* key) {
    return TeskCadComm::translateResourceText(mzComStringC(key), TeskCadComm::getUserApplicationName());
}

// The knob (seToolsFixture's turned part) in the placed part's units: its
// bottom plane z = 0, cylinder r = 4 up to z = 6, cone up to r = 2 at
// z = 8, sphere of radius 2 about (0, 0, 8) up to z = 10.
placementtest::placementS touchAt(double x, double y, double z) {
    // Each coordinate is multiplied by 1000 before it goes into the connection-point property, so
    // touchAt(3, 0, 7) carries (3000, 0, 7000); the placement's last member stays empty.
    return {"TVN_CP_PLACE_TS",
            {{"ConnectionPointPositionInPart_0", TeskCadProxies::variantFromVector({x * 1000, y * 1000, z * 1000})}},
            {}};
}

class TouchPlacement : public toolsFixtureC {
protected:
    void SetUp() override {
        toolsFixtureC::SetUp();
        // The static makes the connection run once per process and caches its result, so a failed
        // first connection fails every later test's SetUp at the assertion.
        static const bool connected = TeskCadComm::TeskCadCommInit(1);
        ASSERT_TRUE(connected);
        // The process id keeps the scratch folders of concurrent runs apart, because every test
        // saves files under fixed names such as knob.par.
        folder = testsupport::scratchDir(L"touchplace-" + std::to_wstring(GetCurrentProcessId()));
        // The manager is built over the fixture's application and the dialog's root; TearDown
        // drops this reference before the manager's own Teardown.
        manager = sePlacementManager::InitInstance(seCom::dispatchPtrT(application()), dialog.root());
    }
    void TearDown() override {
        manager.release();
        sePlacementManager::Teardown();
        // The assembly pointer is cleared before the base fixture tears the application down.
        assembly = nullptr;
        toolsFixtureC::TearDown();
    }
    // Saves the document under the scratch folder, then closes it without saving again; the
    // returned full path is what place() inserts later, and the passed handle is closed
    // afterwards.
    std::wstring save(seCom::dispatchPtrT doc, const wchar_t* name) {
        std::wstring full = folder + L"\\" + name;
        seCom::call(doc, did::document::SaveAs, {seCom::bstr(full.c_str())});
        seCom::call(doc, did::document::Close, {seCom::vbool(false)});
        return full;
    }
    // Sets the dialog's "CadDocumentFileName", which names the file the strategy inserts for each
    // pick.
    void placing(const std::wstring& file) {
        dialog.setPlaced("CadDocumentFileName", mzComVariantC(mzComStringC::fromWide(file.c_str())));
    }
    // PrePlace runs once a new assembly exists, so each case or test starts from a manager
    // prepared for that assembly.
    void newAssembly() {
        assembly = seCom::dispatchPtrT(add(L"SolidEdge.AssemblyDocument").get());
        manager->PrePlace();
    }
    seCom::dispatchPtrT place(const std::wstring& file, double x = 0, double y = 0, double z = 0) {
        seCom::dispatchPtrT occurrences = seCom::getObject(assembly, did::assemblyDocument::Occurrences);
        // An identity rotation with the translation in elements 12 to 14; matrixOf and the
        // `through` lambda read matrices in this same layout.
        seCom::doubleArrayC m{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, x, y, z, 1};
        seCom::dispatchPtrT occurrence =
            seCom::callObject(occurrences, did::occurrences::AddWithMatrix, {seCom::bstr(file.c_str()), seCom::arrayRef(m.ref())});
        // Hands the new occurrence, through member 4, to the object that relationCount and
        // relation read under 16386.
        seCom::call(seCom::getObject(assembly, 16386), 4, {seCom::disp(occurrence)});
        return occurrence;
    }
    // The user picks the face of the occurrence's part that holds the point
    // (part coordinates) at the point in the assembly.
    void pickFace(IDispatch* occurrence, vectorC3d<double> inPart, vectorC3d<double> inAssembly,
                  unsigned (*find)(seCom::dispatchPtrT, vectorC3d<double>&, seCom::dispatchPtrT&)) {
        seCom::dispatchPtrT face;
        // find returns 0 on success and fills face with the face of the part document, which is
        // not yet usable as an assembly pick.
        ASSERT_EQ(find(documentOf(occurrence), inPart, face), 0u);
        // A pick in the assembly is a reference to the face seen through the
        // occurrence.
        seCom::dispatchPtrT reference = seCom::callObject(assembly, 38, {seCom::disp(occurrence), seCom::disp(face)});
        ASSERT_TRUE(reference);
        // Objects and points are appended in step, so the i-th point belongs to the i-th picked
        // object.
        manager->getSelectedObjects().push_back(reference);
        manager->getSelectedPoints().append(inAssembly);
    }
    static seCom::dispatchPtrT documentOf(IDispatch* occurrence) {
        return seCom::getObject(occurrence, did::occurrence::OccurrenceDocument);
    }
    static std::vector<double> matrixOf(IDispatch* occurrence) {
        seCom::doubleArrayC m;
        seCom::call(occurrence, did::occurrence::GetMatrix, {seCom::arrayRef(m.ref())});
        return m.values();
    }
    // Occurrences are indexed from 1 in insertion order, so occurrence(1) is the first one that
    // place() added.
    long occurrenceCount() { return seCom::toLong(seCom::get(seCom::getObject(assembly, did::assemblyDocument::Occurrences), 3)); }
    seCom::dispatchPtrT occurrence(long i) {
        return seCom::callObject(seCom::getObject(assembly, did::assemblyDocument::Occurrences), 0, {seCom::i4(i)});
    }
    long relationCount() { return seCom::toLong(seCom::get(seCom::getObject(assembly, 16386), 3)); }
    seCom::dispatchPtrT relation(long i) { return seCom::callObject(seCom::getObject(assembly, 16386), 0, {seCom::i4(i)}); }
    std::vector<long> filter() { return sestandin::runningCommandOf(app.get())->mouse()->locateFilter; }
    unsigned execute(const placementtest::placementS& placement, mzComStringC& errors) {
        // Wraps the test's description in the CAD placement type that Execute takes; errors
        // receives any refusal text the strategy writes.
        TeskCadXchg::cadPlacementC wrapped(placementtest::makePlacement(placement));
        return touch->Execute(wrapped, errors);
    }
    std::wstring status() { return app->statusText(); }
    static std::wstring wide(const mzComStringC& text) { return text.toStdWString(); }

    std::wstring folder;
    placementtest::placeDialogC dialog;
    mzComObjPtrT<sePlacementManager> manager;
    // Made once per test, so pattern numbers pushed or left behind by one loop iteration persist
    // into the next unless they are cleared.
    mzComObjPtrT<TouchSurfaceStrategy> touch = new TouchSurfaceStrategy;
    seCom::dispatchPtrT assembly;
};

// The plate's top plane is picked in every case, and only the connection point on the knob moves;
// the edge points test priority, e.g. (4, 0, 6) lies on both cylinder and cone and the cone's
// refusal wins, and (4, 0, 0) lies on both cylinder and plane and the cylinder's wins.
TEST_F(TouchPlacement, ThePartsSurfaceAtTheConnectionPointChoosesTheHandler) {
    const std::wstring knob = save(turnedPart(), L"knob.par");
    const std::wstring plate = save(this->plate(false), L"plate.par");
    placing(knob);
    struct caseS {
        const char* name;
        vectorC3d<double> cp;
        const char* refusal;  // the message key against a picked plane; null: placed
        std::vector<long> filter;
    } cases[] = {
        {"cone", {3, 0, 7}, "Msg_placement_033", {21, 22, 20}},
        {"cone before cylinder", {4, 0, 6}, "Msg_placement_033", {21, 22, 20}},
        {"cone before sphere", {2, 0, 8}, "Msg_placement_033", {21, 22, 20}},
        {"sphere", {0, 0, 10}, "Msg_placement_035", {22, 22, 20}},
        {"cylinder", {4, 0, 3}, "Msg_placement_036", {21, 22, 20}},
        {"cylinder before plane", {4, 0, 0}, "Msg_placement_036", {21, 22, 20}},
        {"plane", {1, 0, 0}, nullptr, {22, 21}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        newAssembly();
        // Filters are set before each execution, so the filter afterwards shows what the handler
        // left rather than what the last case left.
        manager->setSelectionFilters({22, 21});
        place(plate);
        pickFace(occurrence(1), {5, 5, 5}, {5, 5, 5}, findPlaneWithPoint);
        // The dialog's success list grows across cases, so its length is taken here and only this
        // case's entries are sliced off below.
        const size_t reported = dialog.successes().size();
        long relations = relationCount();
        mzComStringC errors;
        EXPECT_EQ(execute(touchAt(c.cp.x, c.cp.y, c.cp.z), errors), 0u);
        const std::vector<int> successes(dialog.successes().begin() + long(reported), dialog.successes().end());
        EXPECT_EQ(filter(), c.filter);
        EXPECT_TRUE(manager->getSelectedObjects().empty());
        EXPECT_FALSE(dialog.locked());
        // On a refusal the occurrence inserted for the pick is removed, leaving only the plate,
        // and the dialog hears two successes.
        if (c.refusal) {
            EXPECT_EQ(occurrenceCount(), 1) << "the refused pick's occurrence is gone";
            EXPECT_EQ(status(), wide(translated(c.refusal)));
            // Only the cone handler writes the error text.
            EXPECT_EQ(errors.toStdString(), std::string(c.name).rfind("cone", 0) == 0 ? translated(c.refusal).toStdString() : "");
            EXPECT_EQ(successes, (std::vector<int>{1, 1}));
        } else {
            ASSERT_EQ(occurrenceCount(), 2);
            ASSERT_EQ(relationCount(), relations + 1);
            EXPECT_EQ(sestandin::relationHolds(relation(relations + 1)), 1);
            EXPECT_TRUE(errors.isEmpty());
            EXPECT_EQ(successes, (std::vector<int>{1}));
        }
        // Closing without saving leaves the next case to start from a fresh assembly.
        seCom::call(assembly, did::document::Close, {seCom::vbool(false)});
    }
}

// The first pick, the plate's plane, is refused for a cone connection point; the second, the cone
// of a knob placed at x = 50, still gets its own inserted knob.
TEST_F(TouchPlacement, ARefusedPickIsCleanedUpAndTheNextOneIsStillPlaced) {
    const std::wstring knob = save(turnedPart(), L"knob.par");
    const std::wstring plate = save(this->plate(false), L"plate.par");
    placing(knob);
    newAssembly();
    seCom::dispatchPtrT plateOcc = place(plate);
    seCom::dispatchPtrT pickedKnob = place(knob, 50, 0, 0);
    pickFace(plateOcc, {5, 5, 5}, {5, 5, 5}, findPlaneWithPoint);
    pickFace(pickedKnob, {3, 0, 7}, {53, 0, 7}, findConeWithPoint);
    long relations = relationCount();

    // The dialog runs the placement; its answer is the error text.
    proxiestest::byNameS run = dialog.execute(3, touchAt(3, 0, 7));
    ASSERT_EQ(run.rc, 0u) << run.description();
    mzComStringC errors;
    run.result.getString(&errors);
    EXPECT_EQ(errors, translated("Msg_placement_033"));

    // The first pick's occurrence is gone, the second is tied to the
    // picked cone by an axial and a tangent relation.
    ASSERT_EQ(occurrenceCount(), 3);
    seCom::dispatchPtrT inserted = occurrence(3);
    ASSERT_EQ(relationCount(), relations + 2);
    EXPECT_EQ(sestandin::relationHolds(relation(relations + 1)), 1);
    std::vector<double> m = matrixOf(inserted);
    // The inserted knob's translation equals the picked knob's (50, 0, 0): with their cones tied,
    // the two knobs coincide.
    EXPECT_NEAR(m[12], 50, 1e-9);
    EXPECT_NEAR(m[13], 0, 1e-9);
    EXPECT_NEAR(m[14], 0, 1e-9);
    // The clean-up reported 1, the end once more.
    EXPECT_EQ(dialog.successes(), (std::vector<int>{1, 1}));
    EXPECT_FALSE(dialog.locked());
    EXPECT_EQ(filter(), (std::vector<long>{21, 22, 20}));
}

// The inserted cone uses tan(0.4); the picked cones differ from 0.4 by 8e-7 (kept) and by 5e-6
// (refused). Both points are taken at z = 2 on a radius of 2 + 2·tan(angle), e.g. about 2.8456 for
// 0.4.
TEST_F(TouchPlacement, ConeHalfAnglesDifferingByMoreThanAMillionthAreRefused) {
    const std::wstring inserted = save(conePart(std::tan(0.4)), L"cone-a.par");
    placing(inserted);
    struct caseS {
        double picked;
        bool refused;
    } cases[] = {{0.4000008, false}, {0.400005, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.picked);
        const std::wstring picked = save(conePart(std::tan(c.picked)), L"cone-b.par");
        newAssembly();
        seCom::dispatchPtrT pickedOcc = place(picked);
        // The pick uses the picked cone's own angle, and the connection point below uses the
        // inserted cone's angle, so each point lies on its own cone's surface.
        pickFace(pickedOcc, {2 + 2 * std::tan(c.picked), 0, 2}, {2 + 2 * std::tan(c.picked), 0, 2}, findConeWithPoint);
        long relations = relationCount();
        mzComStringC errors;
        EXPECT_EQ(execute(touchAt(2 + 2 * std::tan(0.4), 0, 2), errors), 0u);
        if (c.refused) {
            EXPECT_EQ(errors, translated("Msg_placement_034"));
            EXPECT_EQ(status(), wide(translated("Msg_placement_034")));
            EXPECT_EQ(occurrenceCount(), 1);
        } else {
            EXPECT_TRUE(errors.isEmpty()) << errors.toStdString();
            EXPECT_EQ(relationCount(), relations + 2);
        }
        seCom::call(assembly, did::document::Close, {seCom::vbool(false)});
    }
}

TEST_F(TouchPlacement, SpheresArePrePositionedAndTiedByAPointRelation) {
    const std::wstring knob = save(turnedPart(), L"knob.par");
    placing(knob);
    newAssembly();
    // The knob is placed at (30, 20, 0), so the top of its sphere, (0, 0, 10) in the part, is
    // picked at (30, 20, 10).
    seCom::dispatchPtrT picked = place(knob, 30, 20, 0);
    pickFace(picked, {0, 0, 10}, {30, 20, 10}, findSphereWithPoint);
    // The journal is cleared so the call scans below see only what Execute did.
    clearJournal();
    mzComStringC errors;
    EXPECT_EQ(execute(touchAt(0, 0, 10), errors), 0u);
    ASSERT_EQ(occurrenceCount(), 2);
    seCom::dispatchPtrT inserted = occurrence(2);

    // "AddPoint" by name: the inserted side, 7, the picked side.
    std::vector<std::wstring> points;
    // Keeps only the Relations3d journal lines that start with AddPoint; exactly one point
    // relation must be made.
    for (const std::wstring& line : calls({L"Relations3d"}))
        if (line.rfind(L"AddPoint", 0) == 0) points.push_back(line);
    ASSERT_EQ(points.size(), 1u);
    EXPECT_NE(points[0].find(L", 7, "), std::wstring::npos) << points[0];
    // The matrix was written before the relation.
    bool written = false;
    // Counts any PutMatrix on an Occurrence since the journal was cleared.
    for (const std::wstring& line : calls({L"Occurrence"})) written |= line.rfind(L"PutMatrix", 0) == 0;
    EXPECT_TRUE(written);
    // The centres coincide after the solve.
    std::vector<double> m = matrixOf(inserted);
    // The sphere's centre (0, 0, 8) in the part maps through the inserted matrix to 8 times the z
    // row plus the translation, which must equal the picked knob's centre, (30, 20, 8).
    EXPECT_NEAR(8 * m[8] + m[12], 30, 1e-9);
    EXPECT_NEAR(8 * m[9] + m[13], 20, 1e-9);
    EXPECT_NEAR(8 * m[10] + m[14], 8, 1e-9);
    // The newest relation, the last by index, is the point relation.
    EXPECT_EQ(sestandin::relationHolds(relation(relationCount())), 1);
    EXPECT_EQ(dialog.successes(), (std::vector<int>{1}));
}

// A member called by name that fails leaves its result empty: without the
// active document nothing is inserted, without the inserted part's document
// no surface is found at the connection point, without the point relation
// the pick is refused.
TEST_F(TouchPlacement, AFailingMemberByNameEndsInTheStrategysOwnRefusals) {
    // Each case makes one named member fail during Execute; the expected result, occurrence count,
    // status and success slice show how far the strategy got before it stopped.
    const std::wstring knob = save(turnedPart(), L"knob.par");
    const std::wstring plate = save(this->plate(false), L"plate.par");
    placing(knob);
    struct caseS {
        const wchar_t* objectClass;
        const wchar_t* member;
        bool sphere;  // the sphere's point relation, else a plane on the plate
        unsigned result;
        long occurrences;
        std::wstring status;
        std::vector<int> successes;
    } cases[] = {
        {L"Application",
         L"ActiveDocument",
         false,
         1u,
         1,
         wide(translated("Msg_placement_025") + ": " + mzComStringC::fromWide(knob.c_str())),
         {0}},
        {L"Occurrence", L"OccurrenceDocument", false, 1u, 2, wide(translated("Msg_placement_038")), {0}},
        {L"AssemblyDocument",
         L"Relations3d",
         true,
         0u,
         1,
         wide(translateAddinString("Punkt Beziehungen konnten nicht erstellt werden.")),
         {1, 1}},
        {L"Relations3d",
         L"AddPoint",
         true,
         0u,
         1,
         wide(translateAddinString("Punkt Beziehungen konnten nicht erstellt werden.")),
         {1, 1}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.objectClass << "." << c.member);
        newAssembly();
        if (c.sphere) {
            // The sphere cases pick the top of a knob placed at (30, 20, 0); the others pick the
            // plate's top plane, which fits the plane connection point (1, 0, 0).
            pickFace(place(knob, 30, 20, 0), {0, 0, 10}, {30, 20, 10}, findSphereWithPoint);
        } else {
            place(plate);
            pickFace(occurrence(1), {5, 5, 5}, {5, 5, 5}, findPlaneWithPoint);
        }
        const size_t reported = dialog.successes().size();
        // The failure is armed only after the picks, so only Execute meets it, and it is cleared
        // right after Execute so the checks and the Close that follow run normally.
        fail(c.objectClass, c.member);
        mzComStringC errors;
        // A failing ActiveDocument or OccurrenceDocument returns 1; a failing Relations3d or
        // AddPoint returns 0 and removes the inserted knob, leaving one occurrence.
        EXPECT_EQ(execute(c.sphere ? touchAt(0, 0, 10) : touchAt(1, 0, 0), errors), c.result);
        sestandin::seJournalC::instance().clearFailures();
        EXPECT_EQ(occurrenceCount(), c.occurrences);
        EXPECT_EQ(status(), c.status);
        EXPECT_EQ(std::vector<int>(dialog.successes().begin() + long(reported), dialog.successes().end()), c.successes);
        EXPECT_FALSE(dialog.locked());
        seCom::call(assembly, did::document::Close, {seCom::vbool(false)});
    }
}

TEST_F(TouchPlacement, TheSphereMatrixTurnsXOntoTheCarriedNormalAndRefusesANormalWithoutDirection) {
    // Identity rotation with translation (5, 6, 7); the expected translations never contain these
    // values, only -d turned.
    const double I[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 5, 6, 7, 1};
    // In the row layout used here, this matrix carries y onto -x and x onto y.
    const double turnedAboutZ[16] = {0, 1, 0, 0, -1, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct caseS {
        const char* name;
        vectorC3d<double> normal;
        const double* selected;
        vectorC3d<double> d;
        bool written;
        vectorC3d<double> x;  // where the part's x axis goes
        vectorC3d<double> t;  // the translation
    } cases[] = {
        {"along +x: no turn", {2, 0, 0}, I, {1, 2, 3}, true, {1, 0, 0}, {-1, -2, -3}},
        {"along -x: half a turn about z", {-1, 0, 0}, I, {1, 2, 3}, true, {-1, 0, 0}, {1, 2, -3}},
        {"along z", {0, 0, 1}, I, {1, 0, 0}, true, {0, 0, 1}, {0, 0, -1}},
        {"y carried onto -x by the picked occurrence", {0, 1, 0}, turnedAboutZ, {0, 0, 0}, true, {-1, 0, 0}, {0, 0, 0}},
        {"zero normal", {0, 0, 0}, I, {1, 2, 3}, false, {}, {}},
        {"non-finite normal", {nan, 0, 1}, I, {1, 2, 3}, false, {}, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        double R[16];
        // The return value says whether R was written; a zero or NaN normal returns false, and R
        // is then left unread.
        ASSERT_EQ(TouchSurfaceStrategy::sphereMatrix(c.normal, c.selected, c.d, R), c.written);
        if (!c.written) continue;
        EXPECT_NEAR(R[0], c.x.x, 1e-12);
        EXPECT_NEAR(R[1], c.x.y, 1e-12);
        EXPECT_NEAR(R[2], c.x.z, 1e-12);
        EXPECT_NEAR(R[12], c.t.x, 1e-12);
        EXPECT_NEAR(R[13], c.t.y, 1e-12);
        EXPECT_NEAR(R[14], c.t.z, 1e-12);
    }
}

// With no picks, Execute still returns 0, reports 0 and then 1 to the dialog, shows status
// Msg_placement_012 and inserts nothing.
TEST_F(TouchPlacement, NothingPickedOrNoSurfaceAtTheConnectionPoint) {
    const std::wstring knob = save(turnedPart(), L"knob.par");
    const std::wstring plate = save(this->plate(false), L"plate.par");
    placing(knob);
    newAssembly();
    mzComStringC errors;
    EXPECT_EQ(execute(touchAt(0, 0, 10), errors), 0u);
    EXPECT_EQ(dialog.successes(), (std::vector<int>{0, 1}));
    EXPECT_EQ(status(), wide(translated("Msg_placement_012")));
    EXPECT_EQ(occurrenceCount(), 0);

    // No surface: the occurrence stays, picks and pattern numbers go, the
    // dialog hears false.
    place(plate);
    pickFace(occurrence(1), {5, 5, 5}, {5, 5, 5}, findPlaneWithPoint);
    pickFace(occurrence(1), {6, 5, 5}, {6, 5, 5}, findPlaneWithPoint);
    // The pattern numbers are seeded here only to show that the no-surface path clears them.
    touch->patternNums().push_back({1, 0, -1, 2, 3, 0});
    dialog.clearJournal();
    // (10, 10, 10) lies outside the knob, whose radius is at most 4 and whose height is at most
    // 10, so no handler is chosen and Execute returns 1.
    EXPECT_EQ(execute(touchAt(10, 10, 10), errors), 1u);
    EXPECT_EQ(occurrenceCount(), 2) << "one occurrence, left in the assembly";
    EXPECT_TRUE(manager->getSelectedObjects().empty());
    EXPECT_TRUE(touch->patternNums().empty());
    EXPECT_FALSE(dialog.locked());
    EXPECT_EQ(dialog.successes(), (std::vector<int>{0, 1, 0}));
    EXPECT_EQ(status(), wide(translated("Msg_placement_038")));
    EXPECT_TRUE(errors.isEmpty());
}

// The selection holds the part document's face itself rather than an assembly reference to it.
TEST_F(TouchPlacement, APickThatIsNoReferenceLeavesAsAPointerErrorBeforeAnyInsertion) {
    const std::wstring knob = save(turnedPart(), L"knob.par");
    const std::wstring plate = save(this->plate(false), L"plate.par");
    placing(knob);
    newAssembly();
    seCom::dispatchPtrT plateOcc = place(plate);
    seCom::dispatchPtrT face;
    vectorC3d<double> onTop{5, 5, 5};
    ASSERT_EQ(findPlaneWithPoint(documentOf(plateOcc), onTop, face), 0u);
    manager->getSelectedObjects().push_back(face);
    manager->getSelectedPoints().append(onTop);
    mzComStringC errors;
    // The E_POINTER escapes Execute as a _com_error, so it never unlocks the dialog or inserts
    // anything; the checks after the catch confirm both.
    try {
        execute(touchAt(1, 0, 0), errors);
        ADD_FAILURE() << "no error";
    } catch (const _com_error& e) {
        EXPECT_EQ(e.Error(), E_POINTER);
    }
    EXPECT_EQ(occurrenceCount(), 1);
    EXPECT_TRUE(dialog.locked());
}

// The knob sits 3 units up inside a group assembly, and the plate is placed at x = 40 with its top
// at z = 5; the knob's bottom point (1, 0, 0) must end up on that top.
TEST_F(TouchPlacement, AnInsertedAssemblyIsPlacedThroughTheSubOccurrenceThatCarriesTheConnectionPoint) {
    const std::wstring knob = save(turnedPart(), L"knob.par");
    const std::wstring plate = save(this->plate(false), L"plate.par");
    // An assembly holding the knob, moved up by 3 inside it.
    assembly = seCom::dispatchPtrT(add(L"SolidEdge.AssemblyDocument").get());
    place(knob, 0, 0, 3);
    const std::wstring group = save(assembly, L"group.asm");
    placing(group);
    newAssembly();
    seCom::dispatchPtrT plateOcc = place(plate, 40, 0, 0);
    pickFace(plateOcc, {5, 5, 5}, {45, 5, 5}, findPlaneWithPoint);
    long relations = relationCount();
    placementtest::placementS placement = touchAt(1, 0, 0);
    // The component path leads into the inserted group's occurrences, the route by which the
    // connection point reaches the knob.
    placement.componentPath = {0};
    mzComStringC errors;
    EXPECT_EQ(execute(placement, errors), 0u);
    ASSERT_EQ(occurrenceCount(), 2);
    ASSERT_EQ(relationCount(), relations + 1);
    // The knob's bottom (z = 3 in the group) lies on the plate's top.
    EXPECT_EQ(sestandin::relationHolds(relation(relations + 1)), 1);
    seCom::dispatchPtrT insertedGroup = occurrence(2);
    seCom::dispatchPtrT subOccurrences = seCom::getObject(documentOf(insertedGroup), did::assemblyDocument::Occurrences);
    seCom::dispatchPtrT sub = seCom::callObject(subOccurrences, 0, {seCom::i4(1)});
    std::vector<double> top = matrixOf(insertedGroup), inner = matrixOf(sub);
    // The connection point (1, 0, 0) of the knob, through the sub-occurrence
    // and the inserted assembly: on the plate's top.
    auto through = [](const std::vector<double>& m, vectorC3d<double> p) {
        return vectorC3d<double>{p.x * m[0] + p.y * m[4] + p.z * m[8] + m[12], p.x * m[1] + p.y * m[5] + p.z * m[9] + m[13],
                                 p.x * m[2] + p.y * m[6] + p.z * m[10] + m[14]};
    };
    // Part to group first, then group to assembly: (1, 0, 0) rises 3 inside the group, and the
    // inserted group's matrix must bring that point to z = 5.
    EXPECT_NEAR(through(top, through(inner, {1, 0, 0})).z, 5, 1e-9);
}

// A plate 20 x 10 x 5 with a hole of radius 2 at (5, 5), repeated by a
// pattern at x = 10 and 15.
class TouchPatternFill : public TouchPlacement {
protected:
    void SetUp() override {
        TouchPlacement::SetUp();
        // Builds a 20 x 10 profile extruded into a plate, cuts a circle of radius 2 at (5, 5),
        // then has the helper pattern the second feature, the cutout.
        seCom::dispatchPtrT part = newPart();
        seCom::dispatchPtrT base = profileOn(part, 1);
        rectangle(base, 0, 0, 20, 10);
        seCom::dispatchPtrT model =
            seCom::callObject(seCom::getObject(part, did::partDocument::Models), did::models::AddFiniteExtrudedProtrusion, extrusionArgs(base, 2, 5));
        seCom::dispatchPtrT hole = profileOn(part, 1);
        circle(hole, 5, 5, 2);
        seCom::callObject(seCom::getObject(model, did::model::ExtrudedCutouts), did::features::AddExtruded, extrusionArgs(hole, 2, 5));
        releaseProfiles();
        // A fatal failure inside the helper stops SetUp here instead of saving a part that has no
        // pattern.
        ASSERT_NO_FATAL_FAILURE(placementtest::repeatSecondFeatureThreeTimes(part));
        plateFile = save(part, L"patterned.par");
        // The placed file is the knob, and its path is taken from save().
        placing(save(turnedPart(), L"knob.par"));
    }
    // The wall of the hole in pattern occurrence n, picked through the
    // plate's occurrence.
    seCom::dispatchPtrT wallPick(IDispatch* plateOcc, long n) {
        // Walks from the plate occurrence's document down to its first model's first pattern,
        // takes pattern occurrence n, and returns the first of its faces whose geometry is a
        // cylinder, wrapped as a reference seen through the plate occurrence.
        seCom::dispatchPtrT models = seCom::getObject(documentOf(plateOcc), did::partDocument::Models);
        seCom::dispatchPtrT model = seCom::callObject(models, did::Item, {seCom::i4(1)});
        seCom::dispatchPtrT pattern = seCom::callObject(seCom::getObject(model, did::partFeatures::Patterns), did::Item, {seCom::i4(1)});
        seCom::dispatchPtrT f = placementtest::occurrenceFeature(pattern, n);
        TeskCadWin::invokeHelperC helper;
        IDispatch* list = nullptr;
        helper.getProperty(f.GetInterfacePtr(), "Faces", list, 1L);
        seCom::dispatchPtrT faces(list, false);
        for (long k = 1; k <= seCom::toLong(seCom::get(faces, did::topologyCollection::Count)); ++k) {
            seCom::dispatchPtrT face = seCom::callObject(faces, did::topologyCollection::Item, {seCom::i4(k)});
            if (!seCom::queryDispatch(seCom::getObject(face, did::face::Geometry), SolidEdgeGeometry::IID_Cylinder)) continue;
            return seCom::callObject(assembly, did::assemblyDocument::CreateReference3d, {seCom::disp(plateOcc), seCom::disp(face)});
        }
        // When no cylinder face is found, the test is failed and an empty pointer is returned.
        ADD_FAILURE() << "no hole wall in pattern occurrence " << n;
        return {};
    }

    std::wstring plateFile;
};

}  // namespace

// Picks on the walls of three pattern positions of one hole: filling the
// pattern keeps the first pick, ties one knob to it and repeats that knob
// along the picked part's pattern as "autoPlace"; declining places a knob
// at every pick and makes no assembly pattern.
TEST_F(TouchPatternFill, FillingThePatternPlacesOnceAndRepeatsAlongThePattern) {
    struct caseS {
        const char* answer;
        long knobs;      // occurrences inserted for picks
        size_t patterns;
    };
    // Both answers end with four occurrences: Yes gives plate, one knob and two pattern members;
    // No gives plate and three knobs.
    const caseS cases[] = {{"Yes", 1, 1}, {"No", 3, 0}};
    for (const caseS& c : cases) {
        SCOPED_TRACE(c.answer);
        newAssembly();
        seCom::dispatchPtrT plateOcc = place(plateFile);
        for (long n = 1; n <= 3; ++n) {
            manager->getSelectedObjects().push_back(wallPick(plateOcc, n));
            // Pick points (5n, 3, 2) lie 2 below each hole centre (5n, 5), on the walls of the
            // holes at x = 5, 10 and 15.
            manager->getSelectedPoints().append({5.0 * double(n), 3, 2});
        }
        // Sets the reply that DisplayChoiceDialog2's Option returns when the strategy asks whether
        // to fill the pattern.
        dialog.answer("DisplayChoiceDialog2", "Option", mzComVariantC(mzComStringC(c.answer)));
        const size_t reported = dialog.successes().size();
        mzComStringC errors;
        EXPECT_EQ(execute(touchAt(4, 0, 3), errors), 0u);
        auto* state = dynamic_cast<sestandin::seDocumentC*>(sestandin::seObjectC::fromUnknown(assembly));
        ASSERT_NE(state, nullptr);
        const auto& patterns = state->state().assemblyPatterns;
        ASSERT_EQ(patterns.size(), c.patterns);
        ASSERT_EQ(occurrenceCount(), 1 + c.knobs + (c.patterns ? 2 : 0));
        // Each inserted knob must stand on its hole's axis: |m[10]| = 1 keeps its z axis vertical,
        // and knob k sits at x = 5·(k - 1), y = 5, the centres 5, 10 and 15.
        for (long k = 2; k <= 1 + c.knobs; ++k) {
            SCOPED_TRACE(k);
            // The knob's cylinder stands on the axis of its hole.
            std::vector<double> m = matrixOf(occurrence(k));
            EXPECT_NEAR(std::fabs(m[10]), 1, 1e-9);
            EXPECT_NEAR(m[12], 5.0 * double(k - 1), 1e-9);
            EXPECT_NEAR(m[13], 5, 1e-9);
        }
        if (c.patterns) {
            EXPECT_EQ(patterns[0].name, L"autoPlace");
            EXPECT_EQ(patterns[0].occurrences, (std::vector<long>{1}));
            EXPECT_EQ(patterns[0].patternOccurrence, 0);
            EXPECT_EQ(patterns[0].patternFeature, 2);
            EXPECT_EQ(patterns[0].seedFeature, 1);
            EXPECT_EQ(patterns[0].members, (std::vector<long>{2, 3}));
        }
        // After a completed fill or decline, the pattern numbers and selection are cleared, and
        // the dialog hears a single success.
        EXPECT_TRUE(touch->patternNums().empty());
        EXPECT_TRUE(manager->getSelectedObjects().empty());
        EXPECT_FALSE(dialog.locked());
        EXPECT_EQ(std::vector<int>(dialog.successes().begin() + long(reported), dialog.successes().end()), (std::vector<int>{1}));
        seCom::call(assembly, did::document::Close, {seCom::vbool(false)});
    }
}

// Filling the pattern reads the picked part's patterns and the pattern by
// name, after the pattern question read them by id: a read that fails leaves
// its result empty and the next call that needs it raises E_POINTER out of
// Execute; the knob placed at the first pick stays, no pattern is made.
TEST_F(TouchPatternFill, AFailingReadByNameOfThePatternRaisesAPointerErrorAndKeepsTheKnob) {
    struct caseS {
        const wchar_t* objectClass;
        const wchar_t* member;
        // The reads by id before: one each for the question's first pick,
        // one each per pick for the duplicate search.
        int passing;
    } cases[] = {{L"Model", L"Patterns", 4}, {L"Patterns", L"Item", 4}};
    for (const caseS& c : cases) {
        SCOPED_TRACE(testing::Message() << c.objectClass << "." << c.member);
        newAssembly();
        seCom::dispatchPtrT plateOcc = place(plateFile);
        for (long n = 1; n <= 3; ++n) {
            manager->getSelectedObjects().push_back(wallPick(plateOcc, n));
            manager->getSelectedPoints().append({5.0 * double(n), 3, 2});
        }
        dialog.answer("DisplayChoiceDialog2", "Option", mzComVariantC(mzComStringC("Yes")));
        // The first four reads by id pass, the next one fails, so the failure lands on the read by
        // name that the fill makes.
        failAfter(c.objectClass, c.member, c.passing);
        mzComStringC errors;
        // comErrorOf runs the call and returns the HRESULT of the _com_error it raises.
        const HRESULT raised = setoolstest::comErrorOf([&] {
            execute(touchAt(4, 0, 3), errors);
        });
        sestandin::seJournalC::instance().clearFailures();
        EXPECT_EQ(raised, E_POINTER);
        // Plate plus the knob already placed at the first pick; the knob stays although Execute is
        // left by the error.
        EXPECT_EQ(occurrenceCount(), 2);
        auto* state = dynamic_cast<sestandin::seDocumentC*>(sestandin::seObjectC::fromUnknown(assembly));
        ASSERT_NE(state, nullptr);
        EXPECT_TRUE(state->state().assemblyPatterns.empty());
        EXPECT_TRUE(dialog.locked());
        // Execute left by an exception, so the test unlocks the dialog and clears the strategy's
        // numbers itself before the next case.
        manager->UnlockUI();
        touch->clearNums();
        seCom::call(assembly, did::document::Close, {seCom::vbool(false)});
    }
}

// A pick whose reference sees through no occurrence is refused with a
// pointer error before anything is inserted (in an assembly already at the
// pattern question); the dialog stays locked.
TEST_F(TouchPlacement, AReferenceWithoutAnOccurrenceIsRefusedBeforeAnyInsertion) {
    const std::wstring knob = save(turnedPart(), L"knob.par");
    const std::wstring plate = save(this->plate(false), L"plate.par");
    placing(knob);
    for (long type : {3L, 10L}) {
        SCOPED_TRACE(type);
        newAssembly();
        pickFace(place(plate), {5, 5, 5}, {5, 5, 5}, findPlaneWithPoint);
        if (type != 3) {
            ASSERT_TRUE(sestandin::setDocumentType(assembly, type));
        }
        sestandin::seFailureS empty;
        empty.objectClass = L"Reference";
        empty.member = L"Parent";
        // In nullObject mode, Reference.Parent returns an empty object instead of failing the
        // call.
        empty.mode = sestandin::seFailureS::modeE::nullObject;
        seJournalC::instance().addFailure(empty);
        mzComStringC errors;
        try {
            execute(touchAt(1, 0, 0), errors);
            ADD_FAILURE() << "no error";
        } catch (const _com_error& e) {
            EXPECT_EQ(e.Error(), E_POINTER);
        }
        seJournalC::instance().clearFailures();
        EXPECT_EQ(occurrenceCount(), 1);
        EXPECT_TRUE(dialog.locked());
        // The pick is still selected because the error leaves Execute before the selection is
        // cleared, so the test unlocks and clears it itself.
        EXPECT_EQ(manager->getSelectedObjects().size(), 1u);
        manager->UnlockUI();
        manager->CallClearSelection();
        seCom::call(assembly, did::document::Close, {seCom::vbool(false)});
    }
}
