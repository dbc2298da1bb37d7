// A negative part cut into the active part at picked circular edges and at
// picked points of planar faces: one build per pick through its hole
// frame, the stops at an unusable pick, and the dialog's reports.
#include "TeskCadCommDialogs.h"
#include "TeskCadXchgPlacementManager2.h"
#include "negativeHolesFixture.h"
#include "placementStrategiesClasses.h"
#include "placementStrategiesNegative.h"
#include "seApplicationUtils.h"

using namespace negativetest;
using namespace PlacementStrategies;

namespace {

// Translates a resource key the same way the strategy does, so status texts compare equal.
mzComStringC resourceText(const char* key) {
    return TeskCadComm::translateResourceText(mzComStringC(key), TeskCadComm::getUserApplicationName());
}

// Every test uses a fresh ConstrainByCylinderStrategy. errors starts as "untouched" so a test can
// see whether the strategy wrote to it.
class NegativeInsertion : public negativeFixtureC {
protected:
    // The coordinate systems the builds added, past the part's own.
    std::vector<sestandin::seCoordinateSystemS> addedSystems(IDispatch* part) {
        auto& all = modelOf(part).coordinateSystems;
        // The slice starts at systemsBefore, so preparedPlate must have been called on the same
        // part; otherwise the plate's own systems are included.
        return std::vector<sestandin::seCoordinateSystemS>(all.begin() + long(systemsBefore), all.end());
    }
    std::vector<std::wstring> groupNames(IDispatch* part) {
        std::vector<std::wstring> out;
        for (const auto& g : modelOf(part).groups) out.push_back(g.name);
        return out;
    }
    // All 16 entries must match holeFrame(n, o) within 1e-9, so each build's coordinate system is
    // exactly the hole frame of that normal and origin.
    static void expectFrame(const sestandin::seCoordinateSystemS& cs, const vectorC3d<double>& n, const vectorC3d<double>& o) {
        TeskCadProxies::matrixC4x4<double> f = holeFrame(n, o);
        for (int i = 0; i < 16; ++i) EXPECT_NEAR(cs.m[i], f.m[i], 1e-9) << i;
    }
    dispatchPtrT preparedPlate(std::initializer_list<std::pair<double, double>> holes) {
        dispatchPtrT part = platePart(holes);
        // The count is taken after the plate is built, so the plate's own coordinate systems are
        // not counted as builds.
        systemsBefore = modelOf(part).coordinateSystems.size();
        return part;
    }

    mzComObjPtrT<SEBaseStrategy> strategy = new ConstrainByCylinderStrategy;
    mzComStringC errors = mzComStringC("untouched");
    size_t systemsBefore = 0;
};

}  // namespace

TEST_F(NegativeInsertion, TwoPickedCirclesGiveTwoBuildsInPickOrderKeptInTheSavedPart) {
    dispatchPtrT part = preparedPlate({{5, 5}, {15, 5}});
    placeTree(negativePart("CB8"));
    // Each pick lies on the top face (z = 5) at radius 2 from a hole centre, so it is on that
    // hole's circular edge. The frames are then built at the centres (5, 5, 5) and (15, 5, 5).
    select({{7, 5, 5}, {17, 5, 5}}, part);
    TeskCadXchg::cadPlacementC placement = placementWith({{"DirectionNegative", mzComVariantC(0)}});

    EXPECT_EQ(strategy->insertFeatureWithCylinder(placement, errors), 0u);

    // One coordinate system per pick, at the circle's centre, its first
    // axis the top face's normal.
    std::vector<sestandin::seCoordinateSystemS> systems = addedSystems(part);
    ASSERT_EQ(systems.size(), 2u);
    expectFrame(systems[0], {0, 0, 1}, {5, 5, 5});
    expectFrame(systems[1], {0, 0, 1}, {15, 5, 5});
    // Groups are named after the part's short name and the pick number counted from 1, in pick
    // order.
    EXPECT_EQ(groupNames(part), (std::vector<std::wstring>{L"CB8 1", L"CB8 2"}));
    EXPECT_EQ(dialogCommands(), (std::vector<std::string>{"LockPlaceManagerDialog", "UnlockPlaceManagerDialog",
                                                          "NotifyPlacementFinished"}));
    EXPECT_EQ(dialog.successes(), (std::vector<int>{1}));
    EXPECT_FALSE(dialog.locked());
    EXPECT_TRUE(manager->getSelectedObjects().empty());
    // A successful run leaves the error text alone.
    EXPECT_EQ(errors, mzComStringC("untouched"));

    size_t holes = 0;
    for (const auto& f : modelOf(part).features) holes += f.kind == sestandin::seFeatureS::kindE::hole;
    EXPECT_EQ(holes, 2u);
    dispatchPtrT reopened;
    // The hole features and group names must survive saving the part and reopening it.
    saveAndReopen(part, L"two-places.par", reopened);
    ASSERT_TRUE(reopened);
    size_t reopenedHoles = 0;
    for (const auto& f : modelOf(reopened).features) reopenedHoles += f.kind == sestandin::seFeatureS::kindE::hole;
    EXPECT_EQ(reopenedHoles, 2u);
    EXPECT_EQ(groupNames(reopened), (std::vector<std::wstring>{L"CB8 1", L"CB8 2"}));
}

TEST_F(NegativeInsertion, AnUnusablePickStopsTheRunAndHandsThePickBack) {
    struct caseS {
        const char* name;
        bool atCircles;
        std::vector<vectorC3d<double>> picks;
        bool withDirection;
        unsigned result;
        size_t builds;
        long filter;
        const char* status;  // a resource key; null: none
    };
    // The first case's second pick, (0, 5, 5), lies on the plate's straight edge at x = 0. It
    // stops the run after one build, with result 0.
    const caseS cases[] = {
        {"a straight edge after a circle", true, {{7, 5, 5}, {0, 5, 5}}, true, 0, 1, 16, "Msg_placement_010"},
        {"no direction parameter at a circle", true, {{7, 5, 5}}, false, 1, 0, 16, nullptr},
        {"no direction parameter at a point", false, {{2, 2, 5}}, false, 1, 0, 20, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        dispatchPtrT part = preparedPlate({{5, 5}});
        placeTree(negativePart("CB8"));
        select(c.picks, part);
        // A pattern entry is planted so the test can see which stops clear the pattern numbers.
        strategy->patternNums().push_back({1, 0, 2, 3, -1, 0});
        // The status is preset to "before" to tell a stop that writes a message from one that
        // leaves the status unchanged.
        setStatusText(application(), mzComStringC("before"));
        dialog.clearJournal();
        size_t reports = dialog.successes().size();
        std::map<std::string, mzComVariantC> parameters;
        if (c.withDirection) parameters["DirectionNegative"] = mzComVariantC(0);
        TeskCadXchg::cadPlacementC placement = placementWith(parameters);

        unsigned result = c.atCircles ? strategy->insertFeatureWithCylinder(placement, errors)
                                      : strategy->insertFeatureWithPoint(placement, errors);
        EXPECT_EQ(result, c.result);
        EXPECT_EQ(addedSystems(part).size(), c.builds);
        EXPECT_EQ(modelOf(part).groups.size(), c.builds);
        // The pick is handed back: the running command's locate filter is left as a single value,
        // 16 after circle picks and 20 after point picks.
        EXPECT_EQ(filter(), (std::vector<long>{c.filter}));
        // Each stop adds exactly one report, and that report is 0.
        ASSERT_EQ(dialog.successes().size(), reports + 1);
        EXPECT_EQ(dialog.successes().back(), 0);
        EXPECT_FALSE(dialog.locked());
        EXPECT_TRUE(manager->getSelectedObjects().empty());
        // Only the stop at a straight edge forgets the pattern numbers.
        EXPECT_EQ(strategy->patternNums().empty(), c.status != nullptr);
        EXPECT_EQ(statusText(), c.status ? resourceText(c.status) : mzComStringC("before"));
        // Strategy and manager are shared across cases, so their numbers and state are reset
        // before the next case.
        strategy->clearNums();
        manager->PrePlace();
    }
}

TEST_F(NegativeInsertion, APointOffAnyPlanarFaceIsSkippedAndTheOthersAreBuilt) {
    dispatchPtrT part = preparedPlate({{5, 5}});
    placeTree(negativePart("CB8"));
    // The middle point lies on the hole's wall.
    select({{12, 2, 5}, {7, 5, 2.5}, {18, 8, 5}}, part);
    TeskCadXchg::cadPlacementC placement = placementWith({{"DirectionNegative", mzComVariantC(0)}});

    EXPECT_EQ(strategy->insertFeatureWithPoint(placement, errors), 0u);
    std::vector<sestandin::seCoordinateSystemS> systems = addedSystems(part);
    ASSERT_EQ(systems.size(), 2u);
    expectFrame(systems[0], {0, 0, 1}, {12, 2, 5});
    expectFrame(systems[1], {0, 0, 1}, {18, 8, 5});
    // The skipped point leaves a translated status message and a log line, yet the run still ends
    // with a single success report.
    EXPECT_EQ(statusText(), TeskCadXchg::translateCadLibText(L"Es d\u00fcrfen keine Referenz Ebenen selektiert werden"));
    EXPECT_TRUE(setoolstest::logHas("The selected object wasn't a plane, could be a reference plane."));
    EXPECT_EQ(dialog.successes(), (std::vector<int>{1}));
    EXPECT_TRUE(manager->getSelectedObjects().empty());
}

TEST_F(NegativeInsertion, DirectionNegativeOneReversesTheNormalBeforeTheFrameIsBuilt) {
    struct caseS {
        const char* name;
        mzComVariantC value;
        double z;
    };
    // Only the value 1 reverses the top face's normal; 0 and 2 keep it pointing up.
    const caseS cases[] = {{"1", mzComVariantC(1), -1}, {"0", mzComVariantC(0), 1}, {"2", mzComVariantC(2), 1}};
    dispatchPtrT part = preparedPlate({{5, 5}});
    placeTree(negativePart("CB8"));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The same part is reused for every case, so the count is taken again each time and the
        // newest system is checked.
        size_t before = modelOf(part).coordinateSystems.size();
        select({{7, 5, 5}}, part);
        TeskCadXchg::cadPlacementC placement = placementWith({{"DirectionNegative", c.value}});
        EXPECT_EQ(strategy->insertFeatureWithCylinder(placement, errors), 0u);
        ASSERT_EQ(modelOf(part).coordinateSystems.size(), before + 1);
        expectFrame(modelOf(part).coordinateSystems.back(), {0, 0, c.z}, {5, 5, 5});
    }
}

TEST_F(NegativeInsertion, WithNothingPickedBothOperationsReportFailureThenTheEnd) {
    // The plate has no holes because nothing is picked.
    dispatchPtrT part = preparedPlate({});
    placeTree(negativePart("CB8"));
    TeskCadXchg::cadPlacementC placement = placementWith({{"DirectionNegative", mzComVariantC(0)}});
    for (bool atCircles : {true, false}) {
        SCOPED_TRACE(atCircles ? "circles" : "points");
        select({}, part);
        setStatusText(application(), mzComStringC("before"));
        size_t reports = dialog.successes().size();
        unsigned result = atCircles ? strategy->insertFeatureWithCylinder(placement, errors)
                                    : strategy->insertFeatureWithPoint(placement, errors);
        EXPECT_EQ(result, 1u);
        // An empty selection gives result 1 and two reports, first 0 and then 1, plus the status
        // message, and nothing is built.
        EXPECT_EQ(std::vector<int>(dialog.successes().begin() + long(reports), dialog.successes().end()),
                  (std::vector<int>{0, 1}));
        EXPECT_FALSE(dialog.locked());
        EXPECT_EQ(statusText(), resourceText("Msg_placement_012"));
        EXPECT_TRUE(addedSystems(part).empty());
    }
}

TEST_F(NegativeInsertion, APickedPointWithoutAnEdgeRaisesAPointerError) {
    dispatchPtrT part = preparedPlate({{5, 5}});
    placeTree(negativePart("CB8"));
    // (10, 5, 5) is on the top face but 5 from the hole centre, on no edge. The strategy throws a
    // _com_error with E_POINTER instead of returning, and nothing is built.
    select({{10, 5, 5}}, part);
    TeskCadXchg::cadPlacementC placement = placementWith({{"DirectionNegative", mzComVariantC(0)}});
    try {
        strategy->insertFeatureWithCylinder(placement, errors);
        ADD_FAILURE() << "no error";
    } catch (const _com_error& e) {
        EXPECT_EQ(e.Error(), E_POINTER);
    }
    EXPECT_TRUE(addedSystems(part).empty());
}
