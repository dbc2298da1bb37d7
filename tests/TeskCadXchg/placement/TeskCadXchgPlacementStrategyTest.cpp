// The placement strategy called by name as the place-manager dialog calls
// it: the results and failures of its script methods, its option store and
// preselections, and its icon lookups.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "TeskCadXchgPlacementStrategy.h"
#include "answeringObjects.h"
#include "proxyFactory.h"
#include "xchgTestHelpers.h"

using namespace xchgtest;
using proxiestest::answeringObjectC;
using proxiestest::byNameS;
using proxiestest::listOf;
using TeskCadXchg::cadPlacementC;
using TeskCadXchg::cadPlacementStrategyC;

namespace {

// A strategy whose abstract operations answer what the test set and note
// that they ran.
class testStrategyC : public cadPlacementStrategyC {
public:
    // Writes "Test" before returning nameStatus, so the text is set even when the call fails.
    // GetInternalName reads through this method, which is why its failure names GetName as the
    // source.
    unsigned GetName(mzComStringC& out) override {
        out = mzComStringC("Test");
        return nameStatus;
    }
    // Copies the current test string on each call, so changing description between calls changes
    // the next answer without building a new strategy.
    unsigned GetDescription(mzComStringC& out) override {
        out = mzComStringC(description.c_str());
        return descriptionStatus;
    }
    // Records the type that the placement's script object reports, which shows that the argument
    // reached the operation. The return code of GetType is ignored.
    unsigned Supports(cadPlacementC& placement, bool& out) override {
        mzComStringC type;
        placement.GetType(type);
        seen.push_back("Supports " + type.toStdString());
        out = supported;
        return 0;
    }
    unsigned PrepareExecute(bool& out) override {
        out = true;
        return 0;
    }
    // Returns 1 in either case, and the dispatcher does not look at it. If executeThrows is set,
    // the exception leaves before errors is written.
    unsigned Execute(cadPlacementC&, mzComStringC& errors) override {
        seen.push_back("Execute");
        if (executeThrows) throw proxyExecuteExceptionC(mzComStringC("y"), mzComStringC("x"), 5);
        errors = mzComStringC(executeErrors.c_str());
        return 1;
    }
    unsigned EndExecute() override { return endStatus; }

    std::string description;
    // A nonzero status makes the matching by-name call fail. A status of 0 lets it answer
    // normally.
    unsigned nameStatus = 0, descriptionStatus = 0, endStatus = 0;
    bool supported = true, executeThrows = false;
    std::string executeErrors;
    // Holds the operations that ran, in order, so a test can show whether an operation was
    // reached.
    std::vector<std::string> seen;
};

// Holds what a by-name call left behind: its return code, the exception code, and the exception's
// source and description.
struct failureS {
    unsigned rc;
    int code;
    std::string source, description;
};

// The code stays 0 when the call returned no exception object. Only a raised failure fills it in.
failureS failureOf(const byNameS& call) {
    failureS out{call.rc, 0, call.source(), call.description()};
    if (call.exception) call.exception->getCode(out.code);
    return out;
}

// Gives a "type:text" form such as "int:1", "string:" or "empty", which the expectations compare
// against.
std::string textOf(const mzComVariantC& value) { return proxiestest::describe(value); }

// Each test gets a fresh strategy held by a counted pointer, so the flags set by one test do not
// leak into the next.
class PlacementStrategy : public xchgFixtureC {
protected:
    mzComObjPtrT<testStrategyC> strategy = new testStrategyC;
    // Dispatches by method name with a list of variant arguments, as the script side does. The
    // arguments default to none.
    byNameS call(const char* method, const mzComVariantArrayC& arguments = {}) {
        return proxiestest::callByName(strategy.get(), method, arguments);
    }
};

}  // namespace

// The dialog asks for a description and a user interaction, and both come from the one description
// text. The proxy class is checked first so that every by-name call below has a class to go to.
TEST_F(PlacementStrategy, TheDescriptionIsSplitAtItsFirstLineBreak) {
    EXPECT_TRUE(proxyFactory().hasClass(mzComStringC("cadPlacementStrategyC")));
    struct caseS {
        const char* description;
        const char* first;
        const char* rest;
    };
    // Only the first break splits the text. "A\nB\nC" gives "A" and "B\nC". A text with no break
    // leaves the rest empty, and a leading break leaves the first part empty.
    const caseS cases[] = {
        {"Bohrung\nKante wählen", "string:Bohrung", "string:Kante wählen"},
        {"A\nB\nC", "string:A", "string:B\nC"},
        {"Alles in einer Zeile", "string:Alles in einer Zeile", "string:"},
        {"\nnur Interaktion", "string:", "string:nur Interaktion"},
    };
    for (const caseS& c : cases) {
        strategy->description = c.description;
        EXPECT_EQ(textOf(call("GetDescription").result), c.first) << c.description;
        EXPECT_EQ(textOf(call("GetUserInteraction").result), c.rest) << c.description;
    }
}

// GetUserInteraction goes through the same description operation, so its failure also carries
// GetDescription as the source.
TEST_F(PlacementStrategy, FailingOperationsRaiseUnderTheirMethodNames) {
    strategy->descriptionStatus = 1;
    for (const char* method : {"GetDescription", "GetUserInteraction"}) {
        failureS f = failureOf(call(method));
        EXPECT_NE(f.rc, 0u) << method;
        EXPECT_EQ(f.code, 1) << method;
        EXPECT_EQ(f.source, "GetDescription") << method;
        EXPECT_EQ(f.description, "Error in GetDescription") << method;
    }
    // The internal name is the display name, and fails as it does.
    EXPECT_EQ(textOf(call("GetInternalName").result), "string:Test");
    // A status of 2 is enough to fail. Only the source and description are checked here.
    strategy->nameStatus = 2;
    failureS internal = failureOf(call("GetInternalName"));
    EXPECT_EQ(internal.source, "GetName");
    EXPECT_EQ(internal.description, "Error in GetName");
    strategy->endStatus = 1;
    EXPECT_EQ(failureOf(call("EndExecute")).description, "Error in EndExecute");
}

TEST_F(PlacementStrategy, StepsAnswerTheScriptWithFlagsAndTheErrorText) {
    answeringObjectC* script = nullptr;
    // The script object answers GetType with "Manual". That answer is the type that Supports
    // records.
    mzComPtrT<mzIDispatch> placement = answeringObjectC::make(&script);
    script->answer("GetType", mzComVariantC("Manual"));
    // Boolean answers reach the script as ints, 1 for true and 0 for false.
    EXPECT_EQ(textOf(call("Supports", listOf({mzComVariantC(placement)})).result), "int:1");
    strategy->supported = false;
    EXPECT_EQ(textOf(call("Supports", listOf({mzComVariantC(placement)})).result), "int:0");
    EXPECT_EQ(textOf(call("PrepareExecute").result), "int:1");
    EXPECT_EQ(textOf(call("EndExecute").result), "int:1");
    // Neither flag is overridden by testStrategyC, so both 0 answers come from the strategy class
    // itself.
    EXPECT_EQ(textOf(call("GetDoExecuteImmediate").result), "int:0");
    EXPECT_EQ(textOf(call("GetCanExecuteRepeated").result), "int:0");

    // Execute's own code is not looked at: the error text is the answer.
    strategy->executeErrors = "kein Teil";
    byNameS executed = call("Execute", listOf({mzComVariantC(placement)}));
    // The call succeeds and raises no exception even though Execute returned 1.
    EXPECT_EQ(executed.rc, 0u);
    EXPECT_FALSE(executed.exception);
    EXPECT_EQ(textOf(executed.result), "string:kein Teil");
    // Whatever it throws reaches the script as the one Execute failure.
    strategy->executeThrows = true;
    // The thrown exception carried code 5 and its own source and description. The script sees code
    // 1, source "Execute" and "Error in Execute" in their place.
    failureS thrown = failureOf(call("Execute", listOf({mzComVariantC(placement)})));
    EXPECT_NE(thrown.rc, 0u);
    EXPECT_EQ(thrown.code, 1);
    EXPECT_EQ(thrown.source, "Execute");
    EXPECT_EQ(thrown.description, "Error in Execute");
    // The second Execute is listed because it was recorded before the throw.
    EXPECT_EQ(strategy->seen, (linesT{"Supports Manual", "Supports Manual", "Execute", "Execute"}));
}

TEST_F(PlacementStrategy, APlacementArgumentWithoutObjectIsRefusedBeforeTheOperation) {
    // Scans the method table until it reaches an entry with a null name, which ends the table. The
    // assert stops the test if Supports is not in the table.
    const proxyMethodEntryS* entry = cadPlacementStrategyC::classInfo().methods;
    while (entry->name && std::string(entry->name) != "Supports") ++entry;
    ASSERT_TRUE(entry->name);
    // Converts the strategy to the pointer form that the stub expects as its target.
    void* target = cadPlacementStrategyC::classInfo().cast(strategy.get());
    // A string, an int, an empty variant and a null object pointer are each refused as a
    // placement.
    for (const mzComVariantC& value : {mzComVariantC("Manual"), mzComVariantC(3), mzComVariantC(),
                                       mzComVariantC(static_cast<mzIUnknown*>(nullptr))}) {
        mzComVariantArrayC values = listOf({value});
        proxyAutoParaListC arguments(values);
        proxyAutoTypeCastC result;
        proxyTypeListT types = nullptr;
        EXPECT_THROW(entry->stub(target, arguments, result, types, false), proxyAutoTypeCastExceptionC)
            << textOf(value);
    }
    // The conversion fails before Supports runs, so nothing was recorded.
    EXPECT_TRUE(strategy->seen.empty());
    // Through the dispatcher the call fails and nothing ran.
    EXPECT_NE(call("Supports", listOf({mzComVariantC("Manual")})).rc, 0u);
    EXPECT_TRUE(strategy->seen.empty());
}

TEST_F(PlacementStrategy, PreselectionsAreCountedAndHandedBackAsANewList) {
    EXPECT_EQ(textOf(call("HasPreselections").result), "int:0");
    // The five entries are of mixed types and include an empty one. The count below is 5
    // regardless of their types.
    mzComVariantArrayC five = listOf({mzComVariantC(1), mzComVariantC("b"), mzComVariantC(2.5), mzComVariantC(),
                                      mzComVariantC(5)});
    EXPECT_EQ(textOf(call("SetPreselections", listOf({mzComVariantC(five)})).result), "int:1");
    EXPECT_EQ(textOf(call("HasPreselections").result), "int:5") << "the number of entries, not a flag";
    mzComVariantC returned = call("GetPreselections").result;
    mzComVariantArrayC list;
    ASSERT_EQ(returned.getArray(&list), 0u);
    EXPECT_EQ(proxiestest::describeAll(list), proxiestest::describeAll(five));
    // Reading builds a new list. It is neither the list that was passed in nor the strategy's
    // stored list.
    EXPECT_NE(list.handle(), five.handle());
    EXPECT_NE(list.handle(), strategy->preselections().handle());
    // Changing the returned list leaves the strategy's own.
    list.append(mzComVariantC(6));
    EXPECT_EQ(textOf(call("HasPreselections").result), "int:5");
}

TEST_F(PlacementStrategy, SettingAnOptionAgainReplacesItsValue) {
    EXPECT_EQ(textOf(call("SetOption", listOf({mzComVariantC("depth"), mzComVariantC(4)})).result), "int:1");
    // Clearing here leaves only the calls made by the second SetOption.
    servicetest::clearCalls();
    EXPECT_EQ(textOf(call("SetOption", listOf({mzComVariantC("depth"), mzComVariantC("6")})).result), "int:1");
    // Both spellings of add are collected. Exactly three calls show that an existing key is
    // checked, removed and added again.
    const linesT sent = servicetest::callLines({"Exists", "Remove", "Add", "add"});
    ASSERT_EQ(sent.size(), 3u);
    EXPECT_EQ(sent[0].substr(0, 6), "Exists");
    EXPECT_EQ(sent[1].substr(0, 6), "Remove");
    EXPECT_EQ(sent[2].substr(0, 3), "Add");
    // The second value was a string, so it reads back as a string.
    EXPECT_EQ(textOf(call("GetOption", listOf({mzComVariantC("depth")})).result), "string:6");
    EXPECT_EQ(textOf(call("HasOption", listOf({mzComVariantC("depth")})).result), "int:1");
    EXPECT_EQ(textOf(call("HasOption", listOf({mzComVariantC("width")})).result), "int:0");
    EXPECT_EQ(textOf(call("ClearOptions").result), "int:1");
    EXPECT_EQ(textOf(call("HasOption", listOf({mzComVariantC("depth")})).result), "int:0");
}

TEST_F(PlacementStrategy, WithoutAnOptionStoreTheOptionsAnswerQuietly) {
    // The refusal is lifted right after the constructor, so only this strategy lacks an option
    // store.
    enginetest::refuseInterface("scripting.dictionary");
    mzComObjPtrT<testStrategyC> bare = new testStrategyC;
    enginetest::refuseInterface("scripting.dictionary", false);
    EXPECT_FALSE(bare->optionDictionary());
    auto ask = [&](const char* method, const mzComVariantArrayC& arguments) {
        return proxiestest::callByName(bare.get(), method, arguments);
    };
    // Without a store, HasOption answers 0, GetOption answers empty, and SetOption still answers
    // 1. None of them fail by name.
    byNameS has = ask("HasOption", listOf({mzComVariantC("depth")}));
    EXPECT_EQ(has.rc, 0u);
    EXPECT_EQ(textOf(has.result), "int:0");
    EXPECT_EQ(textOf(ask("GetOption", listOf({mzComVariantC("depth")})).result), "empty");
    byNameS set = ask("SetOption", listOf({mzComVariantC("depth"), mzComVariantC(4)}));
    EXPECT_EQ(set.rc, 0u);
    EXPECT_FALSE(set.exception);
    EXPECT_EQ(textOf(set.result), "int:1");
    // The native operation leaves the failure in the last-exception slot.
    bare->SetOption(mzComStringC("depth"), mzComVariantC(4));
    mzComPtrT<mzIException> last = mzComGetLastException();
    ASSERT_TRUE(last);
    mzComStringC text;
    last->getDescription(text);
    EXPECT_EQ(text.toStdString(), "Call on NULL object");
}

TEST_F(PlacementStrategy, IconsComeFromThePlacementOptionsOfTheCadKey) {
    // Without a key: the default icon, without asking the options.
    servicetest::clearCalls();
    // With no CAD key set, the default icon is returned and no GetGlobalOption call is made.
    EXPECT_EQ(textOf(call("GetIconName").result), "string::/cadplacement/icons/place_action_24x24.png");
    EXPECT_TRUE(servicetest::callLines({"GetGlobalOption"}).empty());

    strategy->SetCadKey(mzComStringC("velarix"));
    strategy->SetIconNameKey(mzComStringC("PL_TestIcon"));
    strategy->SetIconPreviewNameKey(mzComStringC("PL_TestPreview"));
    servicetest::writeConfiguration(L"velarix", "[Placement]\nPL_Other=y.png\n");
    // A Placement section without the icon key still gives the default icon. The preview name
    // falls back to the string form of an empty variant.
    EXPECT_EQ(textOf(call("GetIconName").result), "string::/cadplacement/icons/place_action_24x24.png");
    EXPECT_EQ(textOf(call("GetIconPreviewName").result), "string:" + mzComVariantC().asString().toStdString());
    servicetest::writeConfiguration(L"velarix", "[Placement]\nPL_TestIcon=x.png\nPL_TestPreview=p.png\n");
    // Once the keys are present, their configured values are returned.
    EXPECT_EQ(textOf(call("GetIconName").result), "string:x.png");
    EXPECT_EQ(textOf(call("GetIconPreviewName").result), "string:p.png");
    // Both setters and getters are traced with their call text.
    EXPECT_TRUE(hasRecord("Enter Call SetIconNameKey(value)"));
    EXPECT_TRUE(hasRecord("Leave Call GetIconName(pOutResult)"));
}
