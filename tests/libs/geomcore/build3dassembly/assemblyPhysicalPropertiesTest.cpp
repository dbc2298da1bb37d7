// The physical properties of a built assembly through its physical
// properties object.
#include <gtest/gtest.h>

#include "builderFixture.h"
#include "gen3dHandlers.h"
#include "m3dAsm.h"
#include "physicalValues.h"
#include "seModel.h"

using namespace buildertest;
using seCom::dispatchPtrT;

namespace {

// Each run adds a fresh assembly document, stores the variables as the assembly's classification
// text and hands both to setPhysicalProperties.
class AssemblyPhysical : public builderFixtureC {
protected:
    void run(const std::vector<std::pair<std::string, std::string>>& variables) {
        doc = dispatchPtrT(add(L"SolidEdge.AssemblyDocument").get());
        metaObjectC tree = metatest::parsed("ASM { NAME { \"a\" } }");
        m3dAsmC ass(tree.getTreePtr(), 0);
        ass.getAsmAttr().setClassificationInfo(mzComStringC(physicalClassification(variables).c_str()));
        mDocumentCreationOptionsC o = opts();
        // The journal is cleared just before the call, so steps() and entriesOf() see only what
        // setPhysicalProperties did.
        clearJournal();
        meta3dComAssC::setPhysicalProperties(o, &local, doc, ass);
    }
    std::vector<std::wstring> steps() {
        std::vector<std::wstring> out;
        for (const auto& line : calls({L"Application", L"AssemblyDocument", L"PhysicalProperties"}))
            if (line.rfind(L"Type ", 0) != 0) out.push_back(line.substr(0, line.find(L'(')));
        return out;
    }
    sestandin::seDocumentServicesS& services() { return app->documents()->at(0)->services; }
    dispatchPtrT doc;
};

}  // namespace

TEST_F(AssemblyPhysical, ADensityWithAVolumeGivesTheMass) {
    run({{"TVNVOLUMEEXACT", "500"}, {"TVNDENSITY", "2.7"}});
    // The document is updated and idled before the properties object is fetched; UserValues is
    // switched off for Update and Get, then switched on again before SetUser.
    EXPECT_EQ(steps(), (std::vector<std::wstring>{L"UpdateModel method", L"UpdateDocument method",
                                                  L"DoIdle method", L"PhysicalProperties get", L"UserValues put",
                                                  L"DoIdle method", L"Update method", L"Get method", L"UserValues put",
                                                  L"SetUser method"}));
    auto puts = entriesOf(L"UserValues");
    ASSERT_EQ(puts.size(), 2u);
    EXPECT_EQ(puts[0].args[0].value, L"false");
    EXPECT_EQ(puts[1].args[0].value, L"true");
    auto set = entriesOf(L"SetUser");
    ASSERT_EQ(set.size(), 1u);
    ASSERT_EQ(set[0].args.size(), 12u);
    // The volume 500 is written as 0.5, that is 500 / 1000, and the mass is the density times the
    // given volume: 500 × 2.7 = 1350, sent at argument positions 2 and 11.
    EXPECT_EQ(set[0].args[0].value, L"0.5");
    EXPECT_EQ(set[0].args[2].value, L"1350");
    EXPECT_EQ(set[0].args[11].value, L"1350");
    EXPECT_TRUE(services().hasUserValues);
    EXPECT_DOUBLE_EQ(services().userValues.mass, 1350);
    EXPECT_DOUBLE_EQ(services().userValues.volume, 0.5);
    EXPECT_EQ(services().userValues.centre, (std::vector<double>{0, 0, 0}));  // Solid Edge's own centre
}

TEST_F(AssemblyPhysical, AGivenCentreIsWrittenInSolidEdgesUnits) {
    run({{"TVNMASSEXACT", "4"}, {"TVN_COG_X", "25"}, {"TVN_COG_Y", "0"}, {"TVN_COG_Z", "-5"}});
    ASSERT_TRUE(services().hasUserValues);
    EXPECT_DOUBLE_EQ(services().userValues.mass, 4);  // a mass without density stays as given
    ASSERT_EQ(services().userValues.centre.size(), 3u);
    // The centre given as 25, 0 and -5 is divided by 1000, giving 0.025, 0 and -0.005.
    EXPECT_DOUBLE_EQ(services().userValues.centre[0], 0.025);
    EXPECT_DOUBLE_EQ(services().userValues.centre[1], 0);
    EXPECT_DOUBLE_EQ(services().userValues.centre[2], -0.005);
}

TEST_F(AssemblyPhysical, ADecimalCommaReadsZeroAndAloneWritesNothing) {
    run({{"TVNDENSITY", "2,7"}});
    // "2,7" reads as zero, and with no volume or mass there is nothing to write, so the properties
    // object is never fetched.
    EXPECT_TRUE(entriesOf(L"PhysicalProperties").empty());
    EXPECT_FALSE(services().hasUserValues);
}
