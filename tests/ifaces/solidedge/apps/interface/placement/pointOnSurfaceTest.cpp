// The point-on-surface placement: occurrences on picked points of faces
// of the active assembly, each tied to its face by a planar relation, and
// a negative part cut into the active part instead.
#include "TeskCadCommDialogs.h"
#include "TeskCadXchgPlacementManager2.h"
#include "negativeHolesFixture.h"
#include "placementStrategiesClasses.h"

using namespace negativetest;
using namespace PlacementStrategies;

namespace {

class PointOnSurface : public negativeFixtureC {
protected:
    mzComObjPtrT<PointOnSurfaceStrategy> strategy = new PointOnSurfaceStrategy;
    mzComStringC errors;
};

}  // namespace

TEST_F(PointOnSurface, ANegativePartInASynchronousPartBuildsNothingAndAnOrderedOneIsCut) {
    struct caseS {
        const char* name;
        long mode;
        bool built;
    };
    const caseS cases[] = {{"synchronous", 1, false}, {"ordered", 2, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        dispatchPtrT part = platePart({});
        setModelingMode(part, c.mode);
        placeTree(negativePart("CB8"));
        const size_t systems = modelOf(part).coordinateSystems.size();
        select({{2, 2, 5}}, part);
        strategy->patternNums().push_back({1, 0, 2, 3, -1, 0});
        manager->setSelectionFilter(20);
        dialog.clearJournal();
        size_t reports = dialog.successes().size();
        TeskCadXchg::cadPlacementC placement = placementWith({{"DirectionNegative", mzComVariantC(0)}});

        EXPECT_EQ(strategy->Execute(placement, errors), 0u);
        EXPECT_EQ(modelOf(part).coordinateSystems.size(), systems + (c.built ? 1 : 0));
        EXPECT_TRUE(manager->getSelectedObjects().empty());
        EXPECT_FALSE(dialog.locked());
        ASSERT_EQ(dialog.successes().size(), reports + 1);
        EXPECT_EQ(dialog.successes().back(), c.built ? 1 : 0);
        if (!c.built) {
            EXPECT_TRUE(strategy->patternNums().empty());
            EXPECT_EQ(filter(), (std::vector<long>{16}));
            EXPECT_EQ(statusText(), TeskCadXchg::translateCadLibText("Synchrone Dokumente werden nicht unterstützt"));
            EXPECT_TRUE(setoolstest::logHas("sync doc are not supported"));
            EXPECT_EQ(dialogCommands(), (std::vector<std::string>{"UnlockPlaceManagerDialog", "NotifyPlacementFinished"}));
        } else {
            EXPECT_EQ(dialogCommands(), (std::vector<std::string>{"LockPlaceManagerDialog", "UnlockPlaceManagerDialog",
                                                                  "NotifyPlacementFinished"}));
        }
        strategy->clearNums();
    }
}
