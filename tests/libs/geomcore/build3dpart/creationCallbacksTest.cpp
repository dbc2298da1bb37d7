// The catalog's creation callbacks around a whole build: for each callback
// of a part and of an assembly, what an answer of True, of False, no answer
// and a raised error make of the build, its file and its message.
#include <gtest/gtest.h>

#include "builderFixture.h"
#include "mzComPath.h"
#include "seModel.h"

using namespace buildertest;
using namespace setoolstest;

namespace {

// A plate of one extrusion, and an assembly without members.
const char* const kPart =
    "PART { NAME { \"plate\" } "
    "ITEMS { PLANE { NAME { \"P0\" } TYP { XY } } "
    "SKETCH { NAME { \"S1\" } SKETCHON { PLANE { \"P0\" } } LOOP { LINE { POINT { 0 0 } POINT { 20 0 } } "
    "LINE { POINT { 20 0 } POINT { 20 10 } } LINE { POINT { 20 10 } POINT { 0 10 } } "
    "LINE { POINT { 0 10 } POINT { 0 0 } } } } "
    "BASE { NAME { \"B1\" } TYP { EXTRUDE } USED { \"S1\" } PARAM { 4 0 0 } } } }";
const char* const kAssembly = "ASSEMBLY { NAME { \"frame\" } }";

enum class answerE { yes, no, none, raised };

const char* codeOf(answerE answer) {
    switch (answer) {
        case answerE::yes: return "Result = True";
        case answerE::no: return "Result = False";
        case answerE::none: return "checked = 1";
        case answerE::raised: return "Err.Raise 1000, \"catalog\", \"refused\"";
    }
    return "";
}

// What a build comes to.
struct outcomeS {
    bool built;           // seCreate3d answered 1
    bool named;           // the document's full name was recorded
    bool written;         // the file is there afterwards
    const char* message;  // the creation record's message; "raised" for the script's error
};

struct rowS {
    const char* callback;
    answerE answer;
    outcomeS part, assembly;
};

class CreationCallbacks : public builderFixtureC {
protected:
    void SetUp() override {
        builderFixtureC::SetUp();
        folder = testsupport::scratchDir(L"build3d-callbacks-" + std::to_wstring(GetCurrentProcessId()));
        creation.moduleName = mzComStringC("velarix");
    }
    void TearDown() override {
        closeAll();
        builderFixtureC::TearDown();
    }
    // Documents left open by a failed build are closed, so that the next
    // build does not find them.
    void closeAll() {
        while (app->documents()->count() > 0)
            seCom::call(app->documents()->at(0)->dispatch(), did::document::Close, {seCom::vbool(false)});
    }
    std::wstring fullName(const char* file) {
        return mzComPathC(mzComStringC::fromWide((folder + L"\\").c_str()) + mzComStringC(file)).normalized().toString().toStdWString();
    }
    // Builds the tree with the callback's code; the outcome against the row.
    void check(const char* text, const char* file, const rowS& row, const outcomeS& expected) {
        SCOPED_TRACE(std::string(row.callback) + " " + codeOf(row.answer) + " (" + file + ")");
        const std::wstring target = fullName(file);
        DeleteFileW(target.c_str());
        metaObjectC tree = metatest::parsed(text);
        setDocumentOption(tree.getTreePtr(), "poolPath", narrow(folder));
        setDocumentOption(tree.getTreePtr(), "FileName", file);
        setDocumentOption(tree.getTreePtr(), row.callback, codeOf(row.answer));
        creation.message = mzComStringC();
        const uint64_t names = creation.documentNames.size();
        EXPECT_EQ(runTree(tree), expected.built ? 1 : 0) << creation.message.toStdString();
        const bool named = creation.documentNames.size() == names + 1 &&
                           lastDocumentName(creation.documentNames).toStdWString() == target;
        EXPECT_EQ(named, expected.named);
        EXPECT_EQ(creation.documentNames.size(), names + (expected.named ? 1 : 0));
        EXPECT_EQ(GetFileAttributesW(target.c_str()) != INVALID_FILE_ATTRIBUTES, expected.written);
        const std::string message = creation.message.toStdString();
        if (std::string(expected.message) == "raised") {
            // The script's own number, description and source.
            EXPECT_EQ(message.rfind("1000: refused", 0), 0u) << message;
            EXPECT_EQ(message.substr(message.size() < 9 ? 0 : message.size() - 9), ", catalog") << message;
        } else {
            EXPECT_EQ(message, expected.message);
        }
        closeAll();
        DeleteFileW(target.c_str());
    }

    std::wstring folder;
};

}  // namespace

TEST_F(CreationCallbacks, EachCallbackAnsweringTrueFalseNothingOrAnErrorBuildsOrStopsTheDocument) {
    if (noScripts()) GTEST_SKIP() << problem;
    using A = answerE;
    const outcomeS built{true, true, true, ""};
    const outcomeS raisedBefore{false, false, false, "raised"};
    const outcomeS raisedAfterSaving{false, false, true, "raised"};
    // The walk is over: the document is saved and named.
    const outcomeS raisedAfterTheWalk{false, true, true, "raised"};
    const rowS rows[] = {
        // The application's callbacks: their answer is not looked at, only
        // their failure.
        {"AppBeforeCreate", A::yes, built, built},
        {"AppBeforeCreate", A::no, built, built},
        {"AppBeforeCreate", A::none, built, built},
        {"AppBeforeCreate", A::raised, raisedBefore, raisedBefore},
        {"AppAfterCreate", A::yes, built, built},
        {"AppAfterCreate", A::no, built, built},
        {"AppAfterCreate", A::none, built, built},
        {"AppAfterCreate", A::raised, raisedAfterTheWalk, raisedAfterTheWalk},
        // The document's callbacks: False stops the build with the abort
        // text; no answer is no False.
        {"DocBeforeCreate", A::yes, built, built},
        {"DocBeforeCreate", A::no, {false, false, false, "part before create abort"}, {false, false, false, "beforAsmCreate:Abort"}},
        {"DocBeforeCreate", A::none, built, built},
        {"DocBeforeCreate", A::raised, raisedBefore, raisedBefore},
        {"DocAfterCreate", A::yes, built, built},
        {"DocAfterCreate", A::no, {false, false, false, "Part after create abort"},
         {false, false, false, "Assembly after create abort"}},
        {"DocAfterCreate", A::none, built, built},
        {"DocAfterCreate", A::raised, raisedBefore, raisedBefore},
        {"DocBeforeSave", A::yes, built, built},
        {"DocBeforeSave", A::no, {false, false, false, "Part before save abort"},
         {false, false, false, "Assembly before save abort"}},
        {"DocBeforeSave", A::none, built, built},
        {"DocBeforeSave", A::raised, raisedBefore, raisedBefore},
        // True: the catalog has written the file itself (here it has not),
        // and the document counts as saved; False or nothing: the build
        // writes it; only a failure stops it.
        {"DocOnSave", A::yes, {true, true, false, ""}, {true, true, false, ""}},
        {"DocOnSave", A::no, built, built},
        {"DocOnSave", A::none, built, built},
        {"DocOnSave", A::raised, raisedBefore, raisedBefore},
        // After the write: False and a failure still fail the build.
        {"DocAfterSave", A::yes, built, built},
        {"DocAfterSave", A::no, {false, false, true, "Part after save abort"},
         {false, false, true, "Assembly after save abort"}},
        {"DocAfterSave", A::none, built, built},
        {"DocAfterSave", A::raised, raisedAfterSaving, raisedAfterSaving},
    };
    for (const rowS& row : rows) {
        check(kPart, "plate.par", row, row.part);
        check(kAssembly, "frame.asm", row, row.assembly);
    }
}
