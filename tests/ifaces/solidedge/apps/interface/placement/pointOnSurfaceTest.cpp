// The point-on-surface placement: occurrences on picked points of faces
// of the active assembly, each tied to its face by a planar relation, and
// a negative part cut into the active part instead.
#include <algorithm>
#include <cmath>

#include "TeskCadCommDialogs.h"
#include "TeskCadXchgPlacementManager2.h"
#include "negativeHolesFixture.h"
#include "placementStrategiesClasses.h"
#include "seFaces.h"

using namespace negativetest;
using namespace PlacementStrategies;

namespace {

class PointOnSurface : public negativeFixtureC {
protected:
    // Saves under the fixture's folder, closes without saving again and records the path in files.
    std::wstring save(IDispatch* doc, const wchar_t* name) {
        std::wstring full = folder + L"\\" + name;
        seCom::call(doc, did::document::SaveAs, {seCom::bstr(full.c_str())});
        seCom::call(doc, did::document::Close, {seCom::vbool(false)});
        files.push_back(full);
        return full;
    }
    // A block 40 x 10 x 20 grounded in a new active assembly, and a small
    // part whose connection point "KP" sits at its origin, its Z axis up:
    // the placed document.
    void blockAssembly() {
        dispatchPtrT block = newPart();
        dispatchPtrT base = profileOn(block, 1);
        // A 40 x 10 base extruded by 20 gives the block, with its top face at z = 20 where the
        // picks below lie.
        rectangle(base, 0, 0, 40, 10);
        dispatchPtrT models = seCom::getObject(block, did::partDocument::Models);
        seCom::callObject(models, did::models::AddFiniteExtrudedProtrusion, extrusionArgs(base, 2, 20));
        releaseProfiles();
        std::wstring blockFile = save(block, L"block.par");
        dispatchPtrT pin = newPart();
        dispatchPtrT square = profileOn(pin, 1);
        // The pin's square spans -1 to 1 about the origin and is extruded by 3.
        rectangle(square, -1, -1, 1, 1);
        dispatchPtrT pinModels = seCom::getObject(pin, did::partDocument::Models);
        seCom::callObject(pinModels, did::models::AddFiniteExtrudedProtrusion, extrusionArgs(square, 2, 3));
        releaseProfiles();
        dispatchPtrT systems = seCom::getObject(pin, did::partDocument::CoordinateSystems);
        seCom::doubleArrayC identity({1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1});
        // An identity coordinate system named KP_SYS, so the connection point sits at the pin's
        // origin with its Z axis up.
        dispatchPtrT cs = seCom::callObject(systems, did::coordinateSystems::AddByMatrix, {seCom::arrayRef(identity.ref())});
        seCom::put(cs, did::coordinateSystem::Name, seCom::bstr(L"KP_SYS"));
        pinFile = save(pin, L"pin.par");

        // The block is the first occurrence of the new assembly, so pins placed later are
        // occurrences 2, 3 and on.
        assembly = dispatchPtrT(add(L"SolidEdge.AssemblyDocument").get());
        seCom::doubleArrayC at({1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1});
        dispatchPtrT occurrences = seCom::getObject(assembly, did::assemblyDocument::Occurrences);
        blockOcc = seCom::callObject(occurrences, did::occurrences::AddWithMatrix, {seCom::bstr(blockFile.c_str()), seCom::arrayRef(at.ref())});
        seCom::call(seCom::getObject(assembly, 16386), 4, {seCom::disp(blockOcc)});
        // The placed tree names the pin file, so Execute inserts the pin for each pick.
        placeTree("PART { SHORTNAME { \"PIN\" } ITEMS { } }", pinFile.c_str());
    }
    // A pick on the block's top face at the point: a reference through the
    // block's occurrence.
    dispatchPtrT topPick(const vectorC3d<double>& at) {
        dispatchPtrT doc = seCom::getObject(blockOcc, did::occurrence::OccurrenceDocument);
        // findPlaneWithPoint takes its point by non-const reference, so a copy is passed and the
        // const at stays as given.
        vectorC3d<double> p = at;
        dispatchPtrT face;
        // 0 means a planar face holding the point was found.
        EXPECT_EQ(findPlaneWithPoint(doc, p, face), 0u);
        return seCom::callObject(assembly, 38, {seCom::disp(blockOcc), seCom::disp(face)});
    }
    // Objects and points are appended side by side, pick i with point i.
    void pickAll(const std::vector<std::pair<dispatchPtrT, vectorC3d<double>>>& picks) {
        manager->getSelectedObjects().clear();
        manager->getSelectedPoints().clear();
        for (const auto& p : picks) {
            manager->getSelectedObjects().push_back(p.first);
            manager->getSelectedPoints().append(p.second);
        }
    }
    // The values Execute reads from the placement. The missing-parameter test drops each of the
    // first three in turn.
    std::map<std::string, mzComVariantC> parameters() {
        return {{"PointName", mzComVariantC(mzComStringC("KX,KP"))},
                {"DirectionNegative", mzComVariantC(0)},
                {"DirectionName", mzComVariantC(mzComStringC("Z"))},
                {"ConnectionPointPositionInWorld", matrixValue({1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1})}};
    }
    long occurrenceCount() { return seCom::toLong(seCom::get(seCom::getObject(assembly, did::assemblyDocument::Occurrences), 3)); }
    dispatchPtrT occurrence(long i) {
        return seCom::callObject(seCom::getObject(assembly, did::assemblyDocument::Occurrences), 0, {seCom::i4(i)});
    }
    long relationCount() { return seCom::toLong(seCom::get(seCom::getObject(assembly, 16386), 3)); }
    dispatchPtrT relation(long i) { return seCom::callObject(seCom::getObject(assembly, 16386), 0, {seCom::i4(i)}); }
    // Fills a 16-value array through GetMatrix. The tests read the translation from values 12 to
    // 14 and the Z axis's own component from value 10.
    static std::vector<double> matrixOf(IDispatch* occ) {
        seCom::doubleArrayC m;
        seCom::call(occ, did::occurrence::GetMatrix, {seCom::arrayRef(m.ref())});
        return m.values();
    }

    mzComObjPtrT<PointOnSurfaceStrategy> strategy = new PointOnSurfaceStrategy;
    mzComStringC errors;
    dispatchPtrT assembly, blockOcc;
    std::wstring pinFile;
};

}  // namespace

TEST_F(PointOnSurface, ANegativePartInASynchronousPartBuildsNothingAndAnOrderedOneIsCut) {
    struct caseS {
        const char* name;
        long mode;
        bool built;
        long type = 1;  // 8: a synchronous part document
        const wchar_t* failing = nullptr;  // a member of the part that fails by name
    };
    // Mode 1 refuses and mode 2 builds. A document type of 8 refuses even in mode 2, and a failing
    // ActivateAll still leaves the part cut.
    const caseS cases[] = {{"synchronous", 1, false},
                           {"ordered", 2, true},
                           {"a synchronous part document", 2, false, 8},
                           // Its result is not looked at: the part is cut all the same.
                           {"ordered, ActivateAll failing", 2, true, 1, L"ActivateAll"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        dispatchPtrT part = platePart({});
        setModelingMode(part, c.mode);
        if (c.type != 1) {
            ASSERT_TRUE(sestandin::setDocumentType(part, c.type));
        }
        placeTree(negativePart("CB8"));
        // The coordinate systems are counted before Execute, because a build adds exactly one.
        const size_t systems = modelOf(part).coordinateSystems.size();
        select({{2, 2, 5}}, part);
        // A pattern record and filter 20 are set up first, so the refused path can be seen to
        // clear the records and reset the filter to 16.
        strategy->patternNums().push_back({1, 0, 2, 3, -1, 0});
        manager->setSelectionFilter(20);
        dialog.clearJournal();
        size_t reports = dialog.successes().size();
        TeskCadXchg::cadPlacementC placement = placementWith({{"DirectionNegative", mzComVariantC(0)}});

        // The failure is armed after all setup reads, so only Execute meets it, and it is cleared
        // right after so the next case starts clean.
        if (c.failing) fail(L"PartDocument", c.failing);
        EXPECT_EQ(strategy->Execute(placement, errors), 0u);
        sestandin::seJournalC::instance().clearFailures();
        EXPECT_EQ(modelOf(part).coordinateSystems.size(), systems + (c.built ? 1 : 0));
        EXPECT_TRUE(manager->getSelectedObjects().empty());
        EXPECT_FALSE(dialog.locked());
        // Each Execute makes exactly one report: 1 when the part was cut, 0 when it was refused.
        ASSERT_EQ(dialog.successes().size(), reports + 1);
        EXPECT_EQ(dialog.successes().back(), c.built ? 1 : 0);
        if (!c.built) {
            EXPECT_TRUE(strategy->patternNums().empty());
            EXPECT_EQ(filter(), (std::vector<long>{16}));
            EXPECT_EQ(statusText(), TeskCadXchg::translateCadLibText(L"Synchrone Dokumente werden nicht unterst\u00fctzt"));
            EXPECT_TRUE(setoolstest::logHas("sync doc are not supported"));
            // The refused path unlocks without ever locking; the built path locks first.
            EXPECT_EQ(dialogCommands(), (std::vector<std::string>{"UnlockPlaceManagerDialog", "NotifyPlacementFinished"}));
        } else {
            EXPECT_EQ(dialogCommands(), (std::vector<std::string>{"LockPlaceManagerDialog", "UnlockPlaceManagerDialog",
                                                                  "NotifyPlacementFinished"}));
        }
        // Drops the records a built case leaves, so the next case starts with only its own.
        strategy->clearNums();
    }
}

TEST_F(PointOnSurface, EachPickGetsAnOccurrenceOnItsPointTiedToTheFaceByAPlanarRelation) {
    blockAssembly();
    const vectorC3d<double> first{10, 5, 20}, second{30, 5, 20};
    // Two picks on the block's top at z = 20, 20 apart along x.
    pickAll({{topPick(first), first}, {topPick(second), second}});
    TeskCadXchg::cadPlacementC placement = placementWith(parameters());
    const long relations = relationCount();
    dialog.clearJournal();

    EXPECT_EQ(strategy->Execute(placement, errors), 0u);
    // The block plus one pin per pick.
    ASSERT_EQ(occurrenceCount(), 3);
    ASSERT_EQ(relationCount(), relations + 2);
    for (long i = 0; i < 2; ++i) {
        SCOPED_TRACE(i);
        const vectorC3d<double>& pick = i == 0 ? first : second;
        // Pick i's pin is occurrence i + 2, in pick order, and its relation is number relations +
        // 1 + i.
        std::vector<double> m = matrixOf(occurrence(i + 2));
        ASSERT_EQ(m.size(), 16u);
        // The connection point on the pick, its axis along the face normal.
        EXPECT_NEAR(m[12], pick.x, 1e-9);
        EXPECT_NEAR(m[13], pick.y, 1e-9);
        EXPECT_NEAR(m[14], pick.z, 1e-9);
        // The Z axis's Z component has size 1: the pin's axis lies along the face normal, either
        // way round.
        EXPECT_NEAR(std::fabs(m[10]), 1.0, 1e-9);
        dispatchPtrT planar = relation(relations + 1 + i);
        EXPECT_TRUE(seCom::queryDispatch(planar, SolidEdgeAssembly::IID_PlanarRelation3d));
        EXPECT_EQ(sestandin::relationHolds(planar), 1);
    }
    // One report at the end, then the unlock.
    std::vector<std::string> commands = dialogCommands();
    ASSERT_GE(commands.size(), 3u);
    EXPECT_EQ(commands.front(), "LockPlaceManagerDialog");
    // Here the report comes before the unlock, the reverse of the order in the negative-part case.
    EXPECT_EQ(std::vector<std::string>(commands.end() - 2, commands.end()),
              (std::vector<std::string>{"NotifyPlacementFinished", "UnlockPlaceManagerDialog"}));
    // One report for both picks, not one per pick.
    EXPECT_EQ(dialog.successes(), (std::vector<int>{1}));
    EXPECT_TRUE(manager->getSelectedObjects().empty());
}

// A member called by name that fails leaves its result empty: the part is
// placed without it, or the relations that cannot be reached raise E_POINTER
// out of Execute with the occurrence inserted.
TEST_F(PointOnSurface, AFailingMemberByNameLeavesItsResultEmptyAndTheNextCallDecides) {
    struct caseS {
        const wchar_t* objectClass;
        const wchar_t* member;
        HRESULT raised;  // S_OK: Execute returns 0
        long relationsAdded;
    } cases[] = {
        {L"AssemblyDocument", L"ActivateAll", S_OK, 1},
        {L"Occurrence", L"PartDocument", S_OK, 1},
        // The relations cannot be counted before the insertion either: the
        // one attached on insertion stays.
        {L"AssemblyDocument", L"Relations3d", E_POINTER, 1},
    };
    for (const caseS& c : cases) {
        SCOPED_TRACE(testing::Message() << c.objectClass << "." << c.member);
        // Each case builds a new assembly with one pick, so an occurrence count of 2 means the
        // block and the one pin.
        blockAssembly();
        const vectorC3d<double> at{10, 5, 20};
        pickAll({{topPick(at), at}});
        TeskCadXchg::cadPlacementC placement = placementWith(parameters());
        const long relations = relationCount();
        fail(c.objectClass, c.member);
        // The HRESULT of a COM error leaving the block is kept, S_OK when none does; Execute's 0
        // is checked only when it returns.
        const HRESULT raised = setoolstest::comErrorOf([&] {
            EXPECT_EQ(strategy->Execute(placement, errors), 0u);
        });
        sestandin::seJournalC::instance().clearFailures();
        EXPECT_EQ(raised, c.raised);
        EXPECT_EQ(occurrenceCount(), 2);
        EXPECT_EQ(relationCount(), relations + c.relationsAdded);
        // A raised error leaves the dialog locked, so it is unlocked here before the check and the
        // next case.
        if (c.raised != S_OK) manager->UnlockUI();
        EXPECT_FALSE(dialog.locked());
        // Closed without saving, so the next case's blockAssembly starts from a fresh assembly.
        seCom::call(assembly, did::document::Close, {seCom::vbool(false)});
    }
}

TEST_F(PointOnSurface, AMissingParameterEndsWithTheDialogLockedAndNotNotified) {
    blockAssembly();
    const vectorC3d<double> at{10, 5, 20};
    // ConnectionPointPositionInWorld is not among these.
    for (const char* missing : {"PointName", "DirectionNegative", "DirectionName"}) {
        SCOPED_TRACE(missing);
        pickAll({{topPick(at), at}});
        std::map<std::string, mzComVariantC> values = parameters();
        values.erase(missing);
        TeskCadXchg::cadPlacementC placement = placementWith(values);
        size_t reports = dialog.successes().size();
        // A missing parameter returns 1 before any pin is inserted: only the block remains, the
        // dialog stays locked and no report is made.
        EXPECT_EQ(strategy->Execute(placement, errors), 1u);
        EXPECT_TRUE(dialog.locked());
        EXPECT_EQ(dialog.successes().size(), reports);
        EXPECT_EQ(occurrenceCount(), 1);
        EXPECT_TRUE(setoolstest::logHas(std::string(missing) + " access failed"));
        // Unlocked by hand, since Execute left the dialog locked, so the next round starts
        // unlocked.
        manager->UnlockUI();
    }
}

TEST_F(PointOnSurface, ASecondPickThatIsNoReferenceIsRefusedAndTheFirstPlacementStays) {
    blockAssembly();
    const vectorC3d<double> first{10, 5, 20}, second{30, 5, 20};
    dispatchPtrT doc = seCom::getObject(blockOcc, did::occurrence::OccurrenceDocument);
    vectorC3d<double> p = second;
    dispatchPtrT bareFace;
    // The face is found on the block's own document and is not turned into a reference through the
    // occurrence, which the second pick would need.
    ASSERT_EQ(findPlaneWithPoint(doc, p, bareFace), 0u);
    pickAll({{topPick(first), first}, {bareFace, second}});
    TeskCadXchg::cadPlacementC placement = placementWith(parameters());
    const long relations = relationCount();

    EXPECT_EQ(strategy->Execute(placement, errors), 0u);
    EXPECT_EQ(occurrenceCount(), 2) << "the second occurrence is deleted";
    // Only the first pick's relation is added, and it holds.
    EXPECT_EQ(relationCount(), relations + 1);
    EXPECT_EQ(sestandin::relationHolds(relation(relations + 1)), 1);
    EXPECT_EQ(filter(), (std::vector<long>{20}));
    // The texts with their characters (the translation gives back the key).
    EXPECT_EQ(statusText().toStdWString(), L"Es d\u00fcrfen keine Referenz Ebenen selektiert werden");
    const std::vector<std::wstring> log = enginetest::logWideLines();
    EXPECT_NE(std::find(log.begin(), log.end(), L"5000 the selected object wasn\u00b4t a plane, may be a ref plane"),
              log.end());
    // The selection is emptied and the dialog unlocked even though the second pick was refused,
    // and a single report of 1 is made.
    EXPECT_TRUE(manager->getSelectedObjects().empty());
    EXPECT_FALSE(dialog.locked());
    EXPECT_EQ(dialog.successes(), (std::vector<int>{1}));
}
