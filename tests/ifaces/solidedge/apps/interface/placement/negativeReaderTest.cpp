// The reader that builds a negative part into the picked part through a
// frame: the coordinate system it stands on, the group it gathers the
// build into, the blanked reference planes, the process locale and the
// application's flags around the build, and the failures it reports.
#include <clocale>

#include "TeskCadCommDialogs.h"
#include "negativeHolesFixture.h"
#include "placementStrategiesClasses.h"
#include "placementStrategiesNegative.h"
#include "seApplicationUtils.h"
#include "seErrors.h"

using namespace negativetest;
using namespace PlacementStrategies;

namespace {

// A sketch on the frame's plane YZ and the body made from it, which the
// reader cuts out, after the drilling.
const char* const kCutOut =
    "SKETCH { NAME { \"S\" } SKETCHON { PLANE { \"Plane YZ\" } } LOOP { CIRCLE { POINT { 0 0 } RAD { 1.5 } } } } "
    "BASE { NAME { \"B\" } TYP { EXTRUDE } USED { \"S\" } PARAM { 1 0 0 } } ";

class NegativeReader : public negativeFixtureC {
protected:
    void SetUp() override {
        negativeFixtureC::SetUp();
        part = platePart({});
        // The build stands the negative part's sketches at the frame's
        // translation scaled to the tree's millimetres (here 10, 5, 5, on
        // the plate's top), which must lie inside the kernel's size box.
        frame = holeFrame({0, 0, 1}, {0.010, 0.005, 0.005});
        interactive = flag(did::application::Interactive);
        alerts = flag(did::application::DisplayAlerts);
    }
    void TearDown() override {
        if (auto answer = enginetest::standInExport<tcTestXchgAnswerF>("tcTestXchgAnswer")) answer(nullptr, nullptr);
        part = nullptr;
        negativeFixtureC::TearDown();
    }
    bool flag(DISPID id) { return seCom::toBool(seCom::get(application(), id)); }
    void expectFlagsBack() {
        EXPECT_EQ(flag(did::application::Interactive), interactive);
        EXPECT_EQ(flag(did::application::DisplayAlerts), alerts);
    }
    std::vector<bool> planeVisibility() {
        std::vector<bool> out;
        for (const auto& p : modelOf(part).refPlanes) out.push_back(p.visible);
        return out;
    }
    int warningsFrom(const std::string& source) {
        int n = 0;
        for (const auto& r : enginetest::logRecords()) n += r.text == "Source=" + source;
        return n;
    }

    mzComObjPtrT<SEBaseStrategy> strategy = new PointOnSurfaceStrategy;
    dispatchPtrT part;
    TeskCadProxies::matrixC4x4<double> frame;
    bool interactive = false, alerts = false;
};

}  // namespace

TEST_F(NegativeReader, TheBuildIsGatheredFromItsCoordinateSystemToTheLastFeatureUnderTheFirstFreeName) {
    placeTree(negativePart("CB8", kCutOut));
    auto& model = modelOf(part);
    model.groups.push_back({L"CB8 1", {}});
    model.groups.push_back({L"CB8 3", {}});
    const size_t systems = model.coordinateSystems.size(), planes = model.refPlanes.size(), features = model.features.size();
    enginetest::clearLog();

    EXPECT_EQ(strategy->startReader(part, frame), 0u);

    ASSERT_EQ(model.coordinateSystems.size(), systems + 1);
    for (int i = 0; i < 16; ++i) EXPECT_NEAR(model.coordinateSystems.back().m[i], frame.m[i], 1e-12) << i;
    // The drilling's hole and the cut-out.
    ASSERT_EQ(model.features.size(), features + 2);
    EXPECT_EQ(model.features[features].kind, sestandin::seFeatureS::kindE::hole);
    EXPECT_EQ(model.features[features + 1].kind, sestandin::seFeatureS::kindE::extrudedCutout);
    ASSERT_EQ(model.groups.size(), 3u);
    EXPECT_EQ(model.groups[2].name, L"CB8 2");
    dispatchPtrT system = seCom::callObject(seCom::getObject(part, did::partDocument::CoordinateSystems), 0,
                                            {seCom::i4(long(systems + 1))});
    dispatchPtrT last = seCom::callObject(seCom::getObject(itemOf(seCom::getObject(part, did::partDocument::Models), 1),
                                                           did::model::Features),
                                          0, {seCom::i4(long(features + 2))});
    EXPECT_EQ(model.groups[2].members, (std::vector<std::wstring>{sestandin::seObjectC::fromUnknown(system)->label(),
                                                                  sestandin::seObjectC::fromUnknown(last)->label()}));

    // The planes the build added are blanked, the part's own stay shown.
    std::vector<bool> visible = planeVisibility();
    ASSERT_GT(visible.size(), planes);
    for (size_t i = 0; i < visible.size(); ++i) EXPECT_EQ(visible[i], i < planes) << i;
    EXPECT_TRUE(setoolstest::logHas("-------------Start Creation-----------"));
    EXPECT_TRUE(setoolstest::logHas("-------------Creation finished-----------"));
    expectFlagsBack();
}

TEST_F(NegativeReader, BothHandlersStandOnTheCoordinateSystemMadeForTheFrame) {
    placeTree(negativePart("CB8", kCutOut));
    // A second build on the same part: the handlers take the newest system.
    EXPECT_EQ(strategy->startReader(part, frame), 0u);
    TeskCadProxies::matrixC4x4<double> second = holeFrame({0, 0, 1}, {0.004, 0.004, 0.005});
    // Placed anew: the first build rewrote the tree's sketch for its frame.
    placeTree(negativePart("CB8", kCutOut));
    clearJournal();
    EXPECT_EQ(strategy->startReader(part, second), 0u);
    const long newest = long(modelOf(part).coordinateSystems.size());
    int onNewest = 0, onOthers = 0;
    for (const auto& e : sestandin::seJournalC::instance().entries()) {
        if (e.objectClass != L"CoordinateSystems" || e.member != L"Item" || e.args.empty()) continue;
        (e.args[0].value == std::to_wstring(newest) ? onNewest : onOthers)++;
    }
    // The drilling, the sketch and the group's first object.
    EXPECT_GE(onNewest, 3);
    EXPECT_EQ(onOthers, 0);
}

TEST_F(NegativeReader, TheLocaleIsCForTheBuildAndComesBackOnEveryExit) {
    const char* german = std::setlocale(LC_ALL, "German_Germany.1252");
    if (!german) GTEST_SKIP() << "no German locale here";
    const std::string before = german;
    placeTree(negativePart("CB8"));
    EXPECT_EQ(strategy->startReader(part, frame), 0u);
    EXPECT_EQ(std::string(std::setlocale(LC_ALL, nullptr)), before);

    auto answer = enginetest::standInExport<tcTestXchgAnswerF>("tcTestXchgAnswer");
    ASSERT_TRUE(answer);
    answer("metaoption.SetupObjectWithConfigName", "int:0");
    answer("metaoption.SetupObject", "int:0");
    const size_t systems = modelOf(part).coordinateSystems.size();
    try {
        strategy->startReader(part, frame);
        ADD_FAILURE() << "no error";
    } catch (const errorC& e) {
        EXPECT_EQ(e.text, mzComStringC("setupMetaCreationOptions failed"));
        EXPECT_EQ(e.code, 0);
    }
    EXPECT_EQ(std::string(std::setlocale(LC_ALL, nullptr)), before);
    // The coordinate system made first stays.
    EXPECT_EQ(modelOf(part).coordinateSystems.size(), systems + 1);
    expectFlagsBack();
    std::setlocale(LC_ALL, "C");
}

TEST_F(NegativeReader, AnErrorOfTheBuildIsReportedAsACreationWarningAndLeavesNoGroup) {
    struct caseS {
        const char* name;
        std::string items;
        const wchar_t* failingClass;
        const wchar_t* failingMember;
        const char* source;
    };
    const caseS cases[] = {
        // A sketch element outside any sketch stops the build with the
        // builders' error.
        {"builder error", "LINE { POINT { 0 0 } POINT { 1 0 } } ", nullptr, nullptr, "BaseStrategy::startReader"},
        {"COM error", "", L"RefPlanes", L"AddNormalToCurve", "Create Document"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        placeTree(negativePart("CB8", c.items));
        if (c.failingClass) fail(c.failingClass, c.failingMember);
        const size_t groups = modelOf(part).groups.size();
        enginetest::clearLog();
        EXPECT_EQ(strategy->startReader(part, frame), 1u);
        sestandin::seJournalC::instance().clearFailures();
        EXPECT_EQ(warningsFrom(c.source), 1);
        EXPECT_EQ(modelOf(part).groups.size(), groups);
        EXPECT_FALSE(setoolstest::logHas("-------------Creation finished-----------"));
        expectFlagsBack();
    }
    // The COM error's text is the add-in's translated geometry message.
    mzComStringC prefix = translateAddinString("Fehler bei der Erstellung von Geometrie: %1").arg(mzComStringC(""));
    EXPECT_TRUE(setoolstest::logHas("Msg   =" + prefix.toStdString()));
    EXPECT_TRUE(setoolstest::logHas("Level =0"));
}

TEST_F(NegativeReader, APlacedDocumentThatIsNoNegativePartIsReadFromThePlacedFile) {
    std::wstring file = folder + L"\\negative.txt";
    metaObjectC stored = metatest::parsed(negativePart("FILE").c_str());
    ASSERT_EQ(stored.saveFile(mzComStringC(file.c_str()), 1, 0), 1);
    files.push_back(file);
    placeTree("PART { SHORTNAME { \"PLACED\" } ITEMS { } }", file.c_str());

    EXPECT_EQ(strategy->startReader(part, frame), 0u);
    ASSERT_FALSE(modelOf(part).groups.empty());
    EXPECT_EQ(modelOf(part).groups.back().name, L"FILE 1");
    EXPECT_EQ(modelOf(part).features.back().kind, sestandin::seFeatureS::kindE::hole);
}

TEST_F(NegativeReader, ALastPlaneEndsTheGroupAtTheReferencePlaneBuiltForIt) {
    struct caseS {
        const char* name;
        const char* planes;
        bool endsAtPlane;
    };
    const caseS cases[] = {
        {"a plane of its own", "PLANE { NAME { \"P0\" } TYP { XY } } PLANE { NAME { \"P9\" } TYP { OFF_TO_PLANE } PARAM { 0 2 \"P0\" } } ",
         true},
        // A principal plane is none the build added: the last feature stays
        // the end.
        {"a principal plane", "PLANE { NAME { \"P9\" } TYP { XY } } ", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        placeTree(negativePart("CB8", c.planes));
        EXPECT_EQ(strategy->startReader(part, frame), 0u);
        const auto& model = modelOf(part);
        ASSERT_FALSE(model.groups.empty());
        dispatchPtrT planes = seCom::getObject(part, did::partDocument::RefPlanes);
        const long count = seCom::toLong(seCom::get(planes, did::refPlanes::Count));
        dispatchPtrT lastPlane = seCom::objectOf(
            seCom::invoke(planes, did::refPlanes::Item, DISPATCH_METHOD | DISPATCH_PROPERTYGET, {seCom::i4(count)}));
        dispatchPtrT features = seCom::getObject(itemOf(seCom::getObject(part, did::partDocument::Models), 1), did::model::Features);
        dispatchPtrT lastFeature = seCom::callObject(features, 0, {seCom::i4(seCom::toLong(seCom::get(features, 5)))});
        ASSERT_TRUE(lastPlane && lastFeature);
        ASSERT_EQ(model.groups.back().members.size(), 2u);
        EXPECT_EQ(model.groups.back().members[1],
                  sestandin::seObjectC::fromUnknown(c.endsAtPlane ? lastPlane : lastFeature)->label());
    }
}
