// The MATES handler: relations between the "_SYS" coordinate systems of two
// placed parts, the check that puts a moved occurrence back and grounds it,
// ranged and rotational mates, and the member paths.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>

#include "builderFixture.h"
#include "gen3dHandlers.h"
#include "m3dDocument.h"
#include "m3dMate.h"
#include "matesHandler.h"
#include "seErrors.h"
#include "uiStackTestHelpers.h"

using namespace buildertest;
using namespace setoolstest;

namespace {

constexpr double kPi = 3.14159265358979323846;
const char* const kIdentity = "1 0 0 0 0 1 0 0 0 0 1 0 0 0 0 1";
const char* const kFlipped = "1 0 0 0 0 -1 0 0 0 0 -1 0 0 0 0 1";  // z against the first point's

class Mates : public builderFixtureC {
protected:
    void SetUp() override {
        builderFixtureC::SetUp();
        folder = testsupport::scratchDir(L"build3dmates-" + std::to_wstring(GetCurrentProcessId()));
        fileA = part(L"a.par", L"CPA_SYS");
        fileB = part(L"b.par", L"CPB_SYS");
    }
    // A new assembly with both parts at the origin.
    void newAssembly() {
        if (assembly) seCom::call(assembly, did::document::Close, {seCom::vbool(false)});
        assembly = seCom::dispatchPtrT(add(L"SolidEdge.AssemblyDocument").get());
        place(fileA);
        place(fileB);
    }
    void TearDown() override {
        assembly = nullptr;
        DeleteFileW(fileA.c_str());
        DeleteFileW(fileB.c_str());
        for (const auto& f : extraFiles) DeleteFileW(f.c_str());
        builderFixtureC::TearDown();
    }
    // A saved part with a coordinate system of that name at the origin.
    std::wstring part(const wchar_t* file, const wchar_t* system) {
        seCom::dispatchPtrT doc = newPart();
        seCom::dispatchPtrT systems = seCom::getObject(doc, did::partDocument::CoordinateSystems);
        seCom::doubleArrayC m{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
        seCom::dispatchPtrT cs = seCom::callObject(systems, did::coordinateSystems::AddByMatrix, {seCom::arrayRef(m.ref())});
        seCom::put(cs, did::coordinateSystem::Name, seCom::bstr(system));
        std::wstring full = folder + L"\\" + file;
        seCom::call(doc, did::document::SaveAs, {seCom::bstr(full.c_str())});
        seCom::call(doc, did::document::Close, {seCom::vbool(false)});
        return full;
    }
    // A saved assembly of the files, each at the origin.
    std::wstring subAssembly(const wchar_t* file, const std::vector<std::wstring>& members) {
        seCom::dispatchPtrT keep = assembly;
        assembly = seCom::dispatchPtrT(add(L"SolidEdge.AssemblyDocument").get());
        for (const auto& m : members) place(m);
        std::wstring full = folder + L"\\" + file;
        seCom::call(assembly, did::document::SaveAs, {seCom::bstr(full.c_str())});
        seCom::call(assembly, did::document::Close, {seCom::vbool(false)});
        assembly = keep;
        extraFiles.push_back(full);
        return full;
    }
    void place(const std::wstring& file) {
        seCom::dispatchPtrT occurrences = seCom::getObject(assembly, did::assemblyDocument::Occurrences);
        seCom::doubleArrayC m{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
        seCom::call(occurrences, did::occurrences::AddWithMatrix, {seCom::bstr(file.c_str()), seCom::arrayRef(m.ref())});
    }
    seCom::dispatchPtrT occurrence(long i) {
        return seCom::callObject(seCom::getObject(assembly, did::assemblyDocument::Occurrences), 0, {seCom::i4(i)});
    }
    std::vector<double> matrixOf(long i) {
        seCom::doubleArrayC m;
        seCom::call(occurrence(i), did::occurrence::GetMatrix, {seCom::arrayRef(m.ref())});
        return m.values();
    }
    // The tree: two members with their connection points, the mates.
    void makeTree(const std::string& mates, const char* matB = kFlipped, bool useMates = true) {
        newAssembly();
        tree = metatest::parsed(("ASSEMBLY { NAME { \"top\" } MEMBER { PART { NAME { \"a\" } CONNECT { CONNPOINT { NAME { \"CPA\" } MAT { " +
                                 std::string(kIdentity) + " } } } } } MEMBER { PART { NAME { \"b\" } CONNECT { CONNPOINT { NAME { \"CPB\" } MAT { " +
                                 matB + " } } } } } MATES { " + mates + " } }")
                                    .c_str());
        if (useMates)
            m3dDocumentC(tree.getTreePtr(), 0).getCreationOptions().getSetting(mzComStringC("useAsmMates"), 1).setValue(mzComStringC("1"));
    }
    static std::string mate(const char* key, const std::string& values, const char* refs = "\"CPA@1\" \"CPB@2\"") {
        return std::string(key) + " { MEMBER { " + refs + " } " + values + " }";
    }
    // Top occurrence 1 is a sub-assembly of A and B; top occurrence 2 is A.
    // The mate ties B in the sub-assembly to the top's A.
    void nestedTree() {
        std::wstring sub = subAssembly(L"s.asm", {fileA, fileB});
        if (assembly) seCom::call(assembly, did::document::Close, {seCom::vbool(false)});
        assembly = seCom::dispatchPtrT(add(L"SolidEdge.AssemblyDocument").get());
        place(sub);
        place(fileA);
        tree = metatest::parsed(("ASSEMBLY { NAME { \"top\" } MEMBER { ASSEMBLY { NAME { \"s\" } MEMBER { PART { NAME { \"a\" } } } "
                                 "MEMBER { PART { NAME { \"b\" } CONNECT { CONNPOINT { NAME { \"CPB\" } MAT { " + std::string(kFlipped) +
                                 " } } } } } } } MEMBER { PART { NAME { \"a\" } CONNECT { CONNPOINT { NAME { \"CPA\" } MAT { " +
                                 std::string(kIdentity) + " } } } } } MATES { " +
                                 mate("TRANSZ", "VALUE { 0 }", "\"CPB@2@1\" \"CPA@2\"") + " } }")
                                    .c_str());
        m3dDocumentC(tree.getTreePtr(), 0).getCreationOptions().getSetting(mzComStringC("useAsmMates"), 1).setValue(mzComStringC("1"));
    }
    void run() {
        gen3dAsmC context(tree.getTreePtr(), assembly);
        myMetaReaderC reader;
        meta3dComMatesC handler;
        metaObjectC matesNode(metaObjectC(tree.getTreePtr(), 0).findChild(mzComStringC("MATES")), 0);
        clearJournal();
        enginetest::clearLog();
        handler.execute(reader, matesNode.getChildAt(0), &context);
    }
    std::vector<std::wstring> argsOf(const wchar_t* member, size_t n = 0) {
        auto entries = entriesOf(member);
        std::vector<std::wstring> out;
        if (n < entries.size())
            for (const auto& a : entries[n].args) out.push_back(a.missing ? L"missing" : a.value);
        return out;
    }
    size_t warnings() {
        size_t n = 0;
        for (const auto& line : servicetest::recordLines()) n += line == "5000 Msg   =Some constraints failed." ? 1 : 0;
        return n;
    }
    static double number(const std::wstring& text) { return std::stod(text); }

    std::wstring folder, fileA, fileB;
    std::vector<std::wstring> extraFiles;
    seCom::dispatchPtrT assembly;
    metaObjectC tree;
};

TEST_F(Mates, APlanarMateThatHoldsMovesNothingOneThatMovesIsErasedAndGrounded) {
    makeTree(mate("TRANSZ", "VALUE { 0 }"));
    run();
    ASSERT_EQ(entriesOf(L"AddPlanar").size(), 1u);
    EXPECT_EQ(argsOf(L"AddPlanar")[2], L"true");
    EXPECT_EQ(argsOf(L"Offset"), std::vector<std::wstring>{L"0"});
    EXPECT_TRUE(entriesOf(L"AddGround").empty());
    EXPECT_EQ(warnings(), 0u);
    EXPECT_EQ(matrixOf(2)[14], 0.0);

    makeTree(mate("TRANSZ", "VALUE { 7 }"));
    run();
    EXPECT_TRUE(servicetest::hasLine(servicetest::recordLines(), "5000 Some mates are incorrect and will be erased"));
    EXPECT_EQ(entriesOf(L"AddGround").size(), 1u);
    EXPECT_FALSE(entriesOf(L"PutMatrix").empty());
    EXPECT_EQ(warnings(), 1u);
    auto m = matrixOf(2);
    EXPECT_NEAR(m[14], 0.0, 1e-9);
    // B's relations went with it; only its ground relation is left.
    seCom::dispatchPtrT relations = seCom::getObject(occurrence(2), 17);
    EXPECT_EQ(seCom::toLong(seCom::get(relations, 3)), 1);
}

TEST_F(Mates, ARangedMatePutsBBackAtOnceAndNothingIsMadeWithoutTheOption) {
    makeTree(mate("TRANSZ", "FREEVAL { 2 } MINVAL { 0 } MAXVAL { 5 }"));
    run();
    EXPECT_EQ(argsOf(L"FixedOffset"), std::vector<std::wstring>{L"false"});
    EXPECT_EQ(argsOf(L"RangedOffset"), std::vector<std::wstring>{L"true"});
    EXPECT_EQ(argsOf(L"MinimumOffset"), std::vector<std::wstring>{L"0"});
    EXPECT_EQ(argsOf(L"MaximumOffset"), std::vector<std::wstring>{L"5"});
    EXPECT_EQ(entriesOf(L"PutMatrix").size(), 1u);
    EXPECT_TRUE(entriesOf(L"AddGround").empty());
    EXPECT_EQ(warnings(), 0u);

    makeTree(mate("TRANSZ", "VALUE { 7 }"), kFlipped, false);
    run();
    EXPECT_TRUE(entriesOf(L"AddPlanar").empty());
    EXPECT_TRUE(entriesOf(L"AddGround").empty());
}

TEST_F(Mates, RotationalMatesTheirAnglesAndGroups) {
    // Orientation 2 (z axes the same way): the angle as given, then -30°.
    makeTree(mate("ROTATEZ", "VALUE { 30 }"), kIdentity);
    run();
    ASSERT_EQ(entriesOf(L"AddAxial").size(), 1u);
    EXPECT_EQ(argsOf(L"AddAxial")[2], L"false");
    auto angular = argsOf(L"AddAngular");
    ASSERT_EQ(angular.size(), 10u);
    EXPECT_NEAR(number(angular[6]), 30 * kPi / 180, 1e-12);
    EXPECT_EQ(angular[7], L"true");
    ASSERT_EQ(argsOf(L"Angle").size(), 1u);
    EXPECT_NEAR(number(argsOf(L"Angle")[0]), -30 * kPi / 180, 1e-12);
    // Orientation 1: half a turn more, no 14.
    makeTree(mate("ROTATEZ", "VALUE { 30 }"));
    run();
    EXPECT_NEAR(number(argsOf(L"AddAngular")[6]), 210 * kPi / 180, 1e-12);
    EXPECT_TRUE(entriesOf(L"Angle").empty());
    // Two mates between the same points: one group, in node order.
    makeTree(mate("TRANSZ", "VALUE { 0 }") + " " + mate("ROTATEZ", "VALUE { 30 }"));
    run();
    EXPECT_EQ(entriesOf(L"AddPlanar").size(), 1u);
    EXPECT_EQ(entriesOf(L"AddAxial").size(), 1u);
    EXPECT_LT(entriesOf(L"AddPlanar")[0].sequence, entriesOf(L"AddAxial")[0].sequence);
    // A swivel of 0.01 skips its group; a tilt of 0.00005 does not.
    makeTree(mate("TRANSZ", "VALUE { 0 }") + " " + mate("SWIVEL", "VALUE { 0.01 }"));
    run();
    EXPECT_TRUE(entriesOf(L"AddPlanar").empty());
    makeTree(mate("TRANSZ", "VALUE { 0 }") + " " + mate("TILT", "VALUE { 0.00005 }"));
    run();
    EXPECT_EQ(entriesOf(L"AddPlanar").size(), 1u);
}

TEST_F(Mates, MemberPathsSelectOccurrencesOrFail) {
    // A number 0 selects nothing: the group is skipped.
    makeTree(mate("TRANSZ", "VALUE { 0 }", "\"CPA@1\" \"CPB@0\""));
    run();
    EXPECT_TRUE(entriesOf(L"AddPlanar").empty());
    // A number beyond the occurrences ends the build, through the look-up
    // of the occurrence and through the removal of the ground relations
    // alike; the text keeps its accent whatever the code page.
    makeTree(mate("TRANSZ", "VALUE { 0 }", "\"CPA@1\" \"CPB@3\""));
    const std::wstring name(seCom::toText(seCom::get(assembly, did::document::Name)));
    struct caseS {
        const char* what;
        std::function<void()> call;
        const wchar_t* tail;
    };
    const caseS cases[] = {
        {"the build", [&]() { run(); }, L" Occurrences. Invalid mate path."},
        {"the ground relations",
         [&]() {
             memberPathC path(mzComStringC("CPB@3"));
             removeGroundMates(assembly, path);
         },
         L" occurrences. Invalid mate path."},
    };
    for (const caseS& c : cases) {
        SCOPED_TRACE(c.what);
        enginetest::clearLog();
        try {
            c.call();
            ADD_FAILURE() << "no error";
        } catch (const errorC& e) {
            EXPECT_EQ(e.code, 50);
            EXPECT_EQ(e.text.toStdWString(), name + L" doesn\u00b4t have 3" + c.tail);
        }
        const std::vector<std::wstring> log = enginetest::logWideLines();
        EXPECT_NE(std::find(log.begin(), log.end(), L"5000 " + name + L" doesn\u00b4t have 3" + c.tail), log.end());
    }
    EXPECT_DOUBLE_EQ(adjustMateAngle(200, 1), 20);
    EXPECT_DOUBLE_EQ(adjustMateAngle(30, 1), 210);
    EXPECT_DOUBLE_EQ(adjustMateAngle(30, 2), 30);
}

// A member path 2,000 levels deep through an assembly file that names
// itself among its occurrences (the stand-in opens it one level deeper at
// every step, each occurrence placed with its ground relations), on a
// thread with the CAD system's user-interface stack: both walks follow it
// to its end, one level after the other, and the ground relations of
// every level go. A path whose last number is beyond the occurrences there
// fails as a short one does, with its record, and removes nothing.
TEST_F(Mates, AMemberPathThousandsOfLevelsDeepIsFollowedToItsEnd) {
    constexpr int kLevels = 2000;
    auto placeGrounded = [&](const std::wstring& file) {
        EXPECT_TRUE(seCom::byName::call(seCom::getObject(assembly, did::assemblyDocument::Occurrences), L"AddByFileName",
                                        {seCom::bstr(file.c_str())}));
    };
    seCom::dispatchPtrT keep = assembly;
    const std::wstring self = folder + L"\\self.asm";
    for (const std::vector<std::wstring>& members : {std::vector<std::wstring>{fileA}, std::vector<std::wstring>{self, fileB}}) {
        assembly = seCom::dispatchPtrT(add(L"SolidEdge.AssemblyDocument").get());
        for (const auto& m : members) placeGrounded(m);
        seCom::call(assembly, did::document::SaveAs, {seCom::bstr(self.c_str())});
        seCom::call(assembly, did::document::Close, {seCom::vbool(false)});
    }
    extraFiles.push_back(self);
    if (keep) seCom::call(keep, did::document::Close, {seCom::vbool(false)});
    assembly = seCom::dispatchPtrT(add(L"SolidEdge.AssemblyDocument").get());
    placeGrounded(self);
    std::string ones;
    // Every level is a document the stand-in reads from the file.
    for (int level = 1; level < kLevels; ++level) ones += "@1";
    struct rowS {
        const char* what;
        const char* last;  // the number of the innermost level
        bool ground;       // the walk removes ground relations
        const wchar_t* failure;  // the end of the error's text, null for none
        size_t removed;    // the ground relations removed
    };
    const rowS rows[] = {
        {"the occurrence", "@2", false, nullptr, 0},
        {"the occurrence beyond the last", "@3", false, L" doesn\u00b4t have 3 Occurrences. Invalid mate path.", 0},
        // Before the row that removes them all.
        {"the ground relations beyond the last", "@3", true, L" doesn\u00b4t have 3 occurrences. Invalid mate path.", 0},
        {"the ground relations", "@2", true, nullptr, size_t(kLevels)},
    };
    for (const rowS& row : rows) {
        SCOPED_TRACE(row.what);
        clearJournal();
        enginetest::clearLog();
        memberPathC path(mzComStringC(("CPB" + std::string(row.last) + ones).c_str()));
        // What the walk answered, asserted here on the test's thread.
        seCom::dispatchPtrT found;
        int code = 0;
        std::wstring text;
        EXPECT_TRUE(uistack::runOnUiSizedStack([&] {
            try {
                if (row.ground)
                    removeGroundMates(assembly, path);
                else
                    found = getOccFromPath(assembly, path);
            } catch (const errorC& e) {
                code = e.code;
                text = e.text.toStdWString();
            }
        })) << "the stack overflowed";
        EXPECT_EQ(entriesOf(L"Remove").size(), row.removed);
        if (!row.failure) {
            EXPECT_EQ(code, 0);
            if (!row.ground) {
                // The look-up's answer: the file's last occurrence, 2,000 levels down.
                EXPECT_TRUE(found);
                if (found)
                    EXPECT_EQ(std::wstring(seCom::toText(seCom::get(found, did::occurrence::OccurrenceFileName))), fileB);
            }
            continue;
        }
        EXPECT_FALSE(found);
        EXPECT_EQ(code, 50);
        EXPECT_EQ(text, L"self.asm" + std::wstring(row.failure));
        const std::vector<std::wstring> log = enginetest::logWideLines();
        EXPECT_NE(std::find(log.begin(), log.end(), L"5000 " + text), log.end());
    }
}

// A number that is not finite where a mate hands it to its relation (its
// offset or angle, a bound of its range, the place of a connection point)
// fails the build naming the mate before the relation is made.
TEST_F(Mates, NumbersThatAreNotFiniteFailNamingTheMate) {
    struct caseS {
        const char* name;
        std::string mates;
        const char* matB;
        const char* message;
        const wchar_t* relation;  // not made
    };
    const caseS cases[] = {
        {"offset", mate("TRANSZ", "VALUE { #nan }"), kFlipped, "not a finite number: TRANSZ CPA<->CPB", L"AddPlanar"},
        {"bound of the range", mate("TRANSZ", "FREEVAL { 2 } MINVAL { 0 } MAXVAL { #inf }"), kFlipped,
         "not a finite number: TRANSZ CPA<->CPB", L"AddPlanar"},
        {"connection point", mate("TRANSZ", "VALUE { 0 }"), "1 0 0 0 0 -1 0 0 0 0 -1 0 #nan 0 0 1",
         "not a finite number: TRANSZ CPA<->CPB", L"AddPlanar"},
        {"angle", mate("ROTATEZ", "VALUE { #inf }"), kIdentity, "not a finite number: ROTATEZ CPA<->CPB", L"AddAngular"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        makeTree(c.mates, c.matB);
        try {
            run();
            ADD_FAILURE() << "no error";
        } catch (const errorC& e) {
            EXPECT_EQ(e.text.toStdString(), c.message);
        } catch (...) {
            ADD_FAILURE() << "another error";
        }
        EXPECT_TRUE(entriesOf(c.relation).empty());
    }
    // The same mates with finite numbers are made.
    makeTree(mate("TRANSZ", "FREEVAL { 2 } MINVAL { 0 } MAXVAL { 5 }"));
    run();
    EXPECT_EQ(entriesOf(L"AddPlanar").size(), 1u);
}

TEST_F(Mates, AMateOfMembersTheTreeDoesNotHoldHasNoOrientationAndARotationFails) {
    // The CAD assembly has two more occurrences than the tree has members;
    // their parts hold a system named for the empty connection point.
    std::wstring plain = part(L"plain.par", L"_SYS");
    extraFiles.push_back(plain);
    makeTree(mate("ROTATEZ", "VALUE { 30 }", "\"CPA@3\" \"CPB@4\""));
    place(plain);
    place(plain);
    try {
        run();
        ADD_FAILURE() << "no error";
    } catch (const errorC& e) {
        EXPECT_EQ(e.code, 50);
        EXPECT_EQ(e.text.toStdString(), "Mate error orientation is 0: <->");
    }
    EXPECT_TRUE(entriesOf(L"AddAngular").empty());
    // A planar mate of the same members is made all the same, its normals
    // taken as opposed.
    makeTree(mate("TRANSZ", "VALUE { 0 }", "\"CPA@3\" \"CPB@4\""));
    place(plain);
    place(plain);
    run();
    ASSERT_EQ(entriesOf(L"AddPlanar").size(), 1u);
    EXPECT_EQ(argsOf(L"AddPlanar")[2], L"false");
}

TEST_F(Mates, ANestedPathTakesTheSubAssemblysOccurrenceAndItsReferencesAreBuiltOutwards) {
    nestedTree();
    run();
    auto references = entriesOf(L"CreateReference");
    ASSERT_EQ(references.size(), 2u);
    std::wstring subName = seCom::toText(seCom::get(seCom::getObject(occurrence(1), did::occurrence::OccurrenceDocument), did::document::Name)).GetBSTR();
    std::wstring topName = seCom::toText(seCom::get(assembly, did::document::Name)).GetBSTR();
    EXPECT_NE(references[0].object.find(subName), std::wstring::npos) << references[0].object;
    EXPECT_NE(references[1].object.find(topName), std::wstring::npos) << references[1].object;
    ASSERT_EQ(entriesOf(L"AddPlanar").size(), 1u);
    EXPECT_EQ(argsOf(L"AddPlanar")[0].rfind(L"Reference to Reference to ", 0), 0u) << argsOf(L"AddPlanar")[0];
    EXPECT_EQ(argsOf(L"AddPlanar")[1].rfind(L"Reference to Reference to ", 0), std::wstring::npos);
    EXPECT_EQ(warnings(), 0u);
}

// Members called by name that fail leave their result empty. A relation
// that cannot be deleted stays beside the ground relation of the put-back
// occurrence; a reference that cannot be made in the sub-assembly, or
// outwards in the top assembly, leaves the mate without its reference and
// the relation call that is handed the empty reference raises.
TEST_F(Mates, AFailingMemberByNameLeavesTheRelationOrEndsTheMateAtTheRelationCall) {
    struct caseS {
        const wchar_t* objectClass;
        const wchar_t* member;
        int passing;     // calls of the member that still work
        bool nested;     // the nested path of the sub-assembly, else a moved planar mate
        HRESULT raised;  // S_OK: the mate is made
        long relationsOfB;
    } cases[] = {
        {L"PlanarRelation3d", L"Delete", 0, false, S_OK, 2},
        {L"AssemblyDocument", L"CreateReference", 0, true, E_INVALIDARG, 0},
        {L"AssemblyDocument", L"CreateReference", 1, true, E_INVALIDARG, 0},
    };
    for (const caseS& c : cases) {
        SCOPED_TRACE(testing::Message() << c.objectClass << "." << c.member << " after " << c.passing);
        if (c.nested) {
            nestedTree();
        } else {
            makeTree(mate("TRANSZ", "VALUE { 7 }"));
        }
        failAfter(c.objectClass, c.member, c.passing);
        const HRESULT raised = setoolstest::comErrorOf([&] {
            run();
        });
        seJournalC::instance().clearFailures();
        EXPECT_EQ(raised, c.raised);
        if (c.nested) {
            EXPECT_EQ(entriesOf(L"CreateReference").size(), 2u) << "both levels are asked";
            auto planar = entriesOf(L"AddPlanar");
            ASSERT_EQ(planar.size(), 1u);
            EXPECT_EQ(planar[0].result, E_INVALIDARG);
            EXPECT_TRUE(entriesOf(L"AddGround").empty());
        } else {
            EXPECT_EQ(entriesOf(L"AddGround").size(), 1u);
            EXPECT_NEAR(matrixOf(2)[14], 0.0, 1e-9);
            EXPECT_EQ(seCom::toLong(seCom::get(seCom::getObject(occurrence(2), 17), 3)), c.relationsOfB);
        }
    }
}

}  // namespace
