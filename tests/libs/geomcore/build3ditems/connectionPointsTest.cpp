// Connection points become coordinate systems named after them with "_SYS".
#include <gtest/gtest.h>

#include "partBuildFixture.h"

namespace {

class connectionPointsTestC : public buildtest::partBuildFixtureC {};

TEST_F(connectionPointsTestC, EachPointGivesANamedSystemAtItsMatrix) {
    // The second point has no MAT and is expected to get the identity. The third point reuses the
    // name CP1 with a matrix whose translation is (0, 0, 3).
    build("CONNECT { CONNPOINT { NAME { \"CP1\" } MAT { 1 0 0 0 0 1 0 0 0 0 1 0 10 0 0 1 } } "
          "CONNPOINT { NAME { \"CP2\" } } CONNPOINT { NAME { \"CP1\" } MAT { 0 1 0 0 -1 0 0 0 0 0 1 0 0 0 3 1 } } }");
    run("CONNECT");
    const auto& systems = model().coordinateSystems;
    ASSERT_EQ(systems.size(), 4u);  // "Base" and the three
    const double moved[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 10, 0, 0, 1};
    const double identity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    // The 16 values hold the translation at indices 12 to 14, as the 10 at index 12 of moved
    // shows.
    for (int i = 0; i < 16; ++i) {
        EXPECT_DOUBLE_EQ(systems[1].m[i], moved[i]) << i;
        EXPECT_DOUBLE_EQ(systems[2].m[i], identity[i]) << i;
    }
    EXPECT_EQ(systems[1].name, L"CP1_SYS");
    EXPECT_EQ(systems[2].name, L"CP2_SYS");
    EXPECT_EQ(systems[3].name, L"CP1_SYS");  // no check for duplicates
    EXPECT_DOUBLE_EQ(systems[3].m[14], 3);
}

TEST_F(connectionPointsTestC, ConnectWithoutPointsMakesNoCall) {
    build("CONNECT { }");
    // Clearing the journal after the build leaves only the calls made while running CONNECT.
    clearJournal();
    run("CONNECT");
    EXPECT_TRUE(calls({L"CoordinateSystems", L"CoordinateSystem"}).empty());
    // Only the Base system remains, so an empty CONNECT adds no coordinate system.
    EXPECT_EQ(model().coordinateSystems.size(), 1u);
}

}  // namespace
