// The physical properties of a built part: material, catalog values and the
// model's recompute.
#include <gtest/gtest.h>

#include "builderFixture.h"
#include "gen3dHandlers.h"
#include "m3dPart.h"
#include "physicalValues.h"
#include "seModel.h"

using namespace buildertest;
using seCom::dispatchPtrT;

namespace {

// Builds a block in a new part, hands it to setPhysicalProperties together with the classification
// values of a bare PART tree, and reads back the journaled calls that this step alone made.
class PartPhysical : public builderFixtureC {
protected:
    // A block of 1 x 1 x 2: volume 2.
    dispatchPtrT block() {
        dispatchPtrT part = newPart();
        // A rectangle from (0, 0) to (1, 1) on profile plane 1, extruded to a depth of 2, gives
        // the volume of 2 that the tests divide masses by.
        dispatchPtrT base = profileOn(part, 1);
        rectangle(base, 0, 0, 1, 1);
        dispatchPtrT models = seCom::getObject(part, setoolstest::did::partDocument::Models);
        seCom::callObject(models, setoolstest::did::models::AddFiniteExtrudedProtrusion, extrusionArgs(base, 2, 2));
        // The profile array is destroyed once the extrusion is added, then reset to null, so a
        // later block() does not destroy it a second time.
        if (profileArray_) SafeArrayDestroy(profileArray_);
        profileArray_ = nullptr;
        return part;
    }
    void run(dispatchPtrT doc, const std::vector<std::pair<std::string, std::string>>& variables) {
        metaObjectC tree = metatest::parsed("PART { NAME { \"p\" } }");
        m3dPartC part(tree.getTreePtr(), 0);
        // Classification info is set only when values are given, so an empty list leaves the part
        // with none.
        if (!variables.empty()) part.getPartAttr().setClassificationInfo(mzComStringC(physicalClassification(variables).c_str()));
        mDocumentCreationOptionsC o = opts();
        // The journal is cleared here, after the block is built, so physicalCalls sees only the
        // calls of setPhysicalProperties.
        clearJournal();
        meta3dComPartC::setPhysicalProperties(o, &local, doc, part);
    }
    std::vector<std::wstring> physicalCalls() {
        std::vector<std::wstring> out;
        for (const auto& line : calls())
            for (const wchar_t* member : {L"SetPhysicalProperties", L"ComputePhysicalProperties", L"Apply ", L"Volume"})
                if (line.rfind(member, 0) == 0) out.push_back(line);
        return out;
    }
    sestandin::seDocumentC& state() { return *app->documents()->at(0); }
};

}  // namespace

TEST_F(PartPhysical, AMassAloneGivesTheDensityAndARecompute) {
    dispatchPtrT doc = block();
    // A mass of 3 over the volume of 2 gives the density of 1.5 in the recompute.
    run(doc, {{"TVNMASSEXACT", "3"}});
    EXPECT_EQ(physicalCalls(),
              (std::vector<std::wstring>{
                  L"Volume get()",
                  L"SetPhysicalProperties method(2, 0, 3, null array, null array, null array, null array, null array, null array)",
                  L"ComputePhysicalPropertiesWithDensity method(1.5, 0, 0, 0, 0, null array, null array, null array, null array, "
                  L"null array, null array, 0, 0)"}));
    EXPECT_DOUBLE_EQ(state().services.partUserValues.mass, 3);
    EXPECT_DOUBLE_EQ(state().services.modelValues.mass, 3);  // 1.5 x 2
}

TEST_F(PartPhysical, AMaterialWithoutValuesIsAppliedWithoutRecompute) {
    app->services.materials.push_back({L"Steel", 7.85});
    dispatchPtrT doc = block();
    setOption("Material", "Steel");
    run(doc, {});
    EXPECT_EQ(physicalCalls(), (std::vector<std::wstring>{L"Apply method(PartDocument Part1, \"Steel\")"}));
    EXPECT_EQ(state().services.material, L"Steel");
    // An unknown material is Solid Edge's refusal.
    options = metatest::parsed("CREAOPTS { }");
    // With the options parsed afresh, only the unknown material is set, and Solid Edge's refusal
    // reaches the caller as a _com_error.
    setOption("Material", "Unobtainium");
    EXPECT_THROW(run(doc, {}), _com_error);
}

TEST_F(PartPhysical, NeitherMaterialNorValuesRecomputesWithoutDensity) {
    dispatchPtrT doc = block();
    run(doc, {});
    EXPECT_EQ(physicalCalls(), (std::vector<std::wstring>{
                                   L"ComputePhysicalProperties method(0, 0, 0, 0, 0, null array, null array, null array, "
                                   L"null array, null array, null array, 0, 0)"}));
}

TEST_F(PartPhysical, ACentreAloneIsAWarningAndNoRecompute) {
    dispatchPtrT doc = block();
    enginetest::clearLog();
    // Centre-of-gravity values alone, with no mass or material, produce no physical calls, only a
    // warning at level 25.
    run(doc, {{"TVN_COG_X", "25"}, {"TVN_COG_Y", "0"}, {"TVN_COG_Z", "-5"}});
    EXPECT_TRUE(physicalCalls().empty());
    // The records hold UTF-8; the text has no translation here.
    std::string message = "Physikalische Eigenschaften k\xC3\xB6nnen nicht angewendet werden";
    auto lines = enginetest::logLines();
    EXPECT_TRUE(servicetest::hasLine(lines, "5000 Creation Warning: " + message));
    EXPECT_TRUE(servicetest::hasLine(lines, "5000 Level =25"));
    EXPECT_TRUE(servicetest::hasLine(lines, "5000 Source=Create Document"));
}
