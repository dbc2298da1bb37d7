// The driver of the place-manager dialog against the dialog stand-in:
// configuration and tear-down, strategies, lock and report, the dialog's
// state, the two choice dialogs and the dialog's callback.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "TeskCadXchgPlacementManager2.h"
#include "answeringObjects.h"
#include "placeDialogStandIn.h"
#include "proxyFactory.h"
#include "xchgTestHelpers.h"

using namespace xchgtest;
using placementtest::placeDialogC;
using proxiestest::answeringObjectC;
using proxiestest::byNameS;
using proxiestest::listOf;
using TeskCadXchg::cadPlacementC;
using TeskCadXchg::cadPlacementManager2C;
using TeskCadXchg::cadPlacementStrategyC;

namespace {

// Counts how often the dialog's close reaches the manager and answers closeStatus, which the close
// test sets to 0 and then 3 to see a success and a failure.
class testManagerC : public cadPlacementManager2C {
public:
    unsigned OnDialogClosed() override {
        ++closed;
        return closeStatus;
    }
    unsigned closeStatus = 0;
    int closed = 0;
};

// Supports compares the placement's type with the strategy's own name, so a placement typed
// "TVN_CP_PLACE_TS" is supported only by the strategy of that name.
class testStrategyC : public cadPlacementStrategyC {
public:
    explicit testStrategyC(const char* name) : name_(name) {}
    unsigned GetName(mzComStringC& out) override {
        out = mzComStringC(name_.c_str());
        return 0;
    }
    unsigned GetDescription(mzComStringC& out) override {
        out = mzComStringC("d");
        return 0;
    }
    unsigned Supports(cadPlacementC& placement, bool& out) override {
        mzComStringC type;
        placement.GetType(type);
        out = type == mzComStringC(name_.c_str());
        return 0;
    }
    unsigned PrepareExecute(bool& out) override {
        out = true;
        return 0;
    }
    unsigned Execute(cadPlacementC&, mzComStringC&) override { return 0; }
    unsigned EndExecute() override { return 0; }

private:
    std::string name_;
};

mzComObjPtrT<cadPlacementStrategyC> asStrategy(const mzComObjPtrT<testStrategyC>& strategy) {
    // Hands the same object over as the base strategy type that RegisterStrategy and
    // UnregisterStrategy take.
    return mzComObjPtrT<cadPlacementStrategyC>(strategy.get());
}

class PlaceManagerDialog : public xchgFixtureC {
protected:
    placeDialogC dialog;
    mzComObjPtrT<testManagerC> manager = new testManagerC;

    // The journal is cleared so that expectations start after the configuration, which is command
    // #1.
    void initialize(int autoRepeat = 1, int negativeParts = 1) {
        ASSERT_EQ(manager->InternalInitialize(dialog.root(), autoRepeat, negativeParts), 0u);
        dialog.clearJournal();
    }
};

std::string exceptionText(const mzComPtrT<mzIException>& exception) {
    // Joins description and source as "description / source", for example "dialog gone / dialog".
    mzComStringC description, source;
    exception->getDescription(description);
    exception->getSource(source);
    return description.toStdString() + " / " + source.toStdString();
}

}  // namespace

// A trailing space in the option already turns preview images off: the journal shows the flag as 0
// for "1 ". The auto-repeat and negative-part arguments are sent as given, here 0 and 2.
TEST_F(PlaceManagerDialog, InitialisationConfiguresTheDialogWithTheManagerAsCallback) {
    EXPECT_TRUE(proxyFactory().hasClass(mzComStringC("cadPlacementManager2C")));
    dialog.setOption("PL_DisplayPreviewImages", "1 ");
    ASSERT_EQ(manager->InternalInitialize(dialog.root(), 0, 2), 0u);
    const linesT journal = dialog.journal();
    // Six lines: the command, three values, the callback and the execute.
    ASSERT_EQ(journal.size(), 6u);
    EXPECT_EQ(journal[0], "command ConfigurePlaceManagerDialog #1");
    EXPECT_EQ(linesT(journal.begin() + 1, journal.end() - 2),
              (linesT{"set AllowAutoRepeat=int:0", "set NegativePartsHandlingMode=int:2",
                      "set DisplayPreviewImages=int:0"}));
    // The callback's text holds an object tag that differs between runs, so only its prefix is
    // compared, and the held object is checked by identity against the manager.
    EXPECT_EQ(journal[4].substr(0, 13), "set Callback=");
    EXPECT_EQ(journal[5], "execute");
    EXPECT_EQ(placementtest::heldObject(dialog.configuration().at("Callback")),
              proxiestest::identityOf(manager->getControllingObject()));
    // The manager keeps the scripting root after configuring; deinitialisation clears it.
    EXPECT_TRUE(manager->scriptingRoot());

    // Only exactly "1" shows the preview images.
    struct caseS {
        const char* value;
        int flag;
    };
    for (const caseS& c : {caseS{"1", 1}, caseS{"true", 0}, caseS{" 1", 0}, caseS{"01", 0}, caseS{"", 0}}) {
        dialog.setOption("PL_DisplayPreviewImages", c.value);
        manager->InternalInitialize(dialog.root(), 1, 1);
        int flag = -1;
        dialog.configuration().at("DisplayPreviewImages").getInt(&flag);
        EXPECT_EQ(flag, c.flag) << "'" << c.value << "'";
    }
}

TEST_F(PlaceManagerDialog, EveryExchangeIsAFreshCommand) {
    initialize();
    // Two locks are two commands: repeated locks are neither counted nor merged, and the command
    // numbers keep rising.
    manager->LockUI();
    manager->LockUI();
    manager->UnlockUI();
    EXPECT_EQ(dialog.journal(),
              (linesT{"command LockPlaceManagerDialog #2", "execute", "command LockPlaceManagerDialog #3", "execute",
                      "command UnlockPlaceManagerDialog #4", "execute"}));
}

TEST_F(PlaceManagerDialog, StrategiesAreRegisteredInOrderAndCalledByTheDialog) {
    initialize();
    mzComObjPtrT<testStrategyC> manual = new testStrategyC("Manual");
    mzComObjPtrT<testStrategyC> touch = new testStrategyC("TVN_CP_PLACE_TS");
    manager->RegisterStrategy(asStrategy(manual));
    manager->RegisterStrategy(asStrategy(touch));
    // The dialog keeps the strategies in registration order, as the identities of their
    // controlling objects.
    ASSERT_EQ(dialog.strategies(), (std::vector<mzIUnknown*>{proxiestest::identityOf(manual->getControllingObject()),
                                                             proxiestest::identityOf(touch->getControllingObject())}));

    // The dialog asks the strategies by name with its placement.
    answeringObjectC* script = nullptr;
    mzComPtrT<mzIDispatch> placement = answeringObjectC::make(&script);
    script->answer("GetType", mzComVariantC("TVN_CP_PLACE_TS"));
    // Strategy 0 is named "Manual", so a placement of the other type gets false, which the dialog
    // receives as int:0.
    EXPECT_EQ(proxiestest::describe(dialog.callStrategy(0, "Supports", listOf({mzComVariantC(placement)})).result),
              "int:0");
    EXPECT_EQ(proxiestest::describe(dialog.callStrategy(1, "Supports", listOf({mzComVariantC(placement)})).result),
              "int:1");
    // GetName reaches the strategy through the dialog and comes back as a string.
    EXPECT_EQ(proxiestest::describe(dialog.callStrategy(1, "GetName").result), "string:TVN_CP_PLACE_TS");

    // Unregistering is not checked against what the dialog knows.
    manager->UnregisterStrategy(asStrategy(manual));
    manager->UnregisterStrategy(asStrategy(manual));
    EXPECT_EQ(dialog.strategies(),
              (std::vector<mzIUnknown*>{proxiestest::identityOf(touch->getControllingObject())}));
    EXPECT_EQ(dialog.commands(), (linesT{"RegisterPlacementStrategy", "RegisterPlacementStrategy",
                                         "UnregisterPlacementStrategy", "UnregisterPlacementStrategy"}));
}

TEST_F(PlaceManagerDialog, DeinitialisationUnregistersWhatTheDialogReportsLastFirst) {
    initialize();
    mzComObjPtrT<testStrategyC> first = new testStrategyC("a"), second = new testStrategyC("b");
    manager->RegisterStrategy(asStrategy(first));
    manager->RegisterStrategy(asStrategy(second));
    dialog.clearJournal();
    ASSERT_EQ(manager->InternalDeinitialize(), 0u);
    // Deinitialisation asks for the count, then fetches and unregisters from index count-1 down to
    // 0, here 1 then 0. It finally reconfigures with both flags 0 and an empty callback. Numbering
    // starts at #4 because the two registrations were #2 and #3.
    EXPECT_EQ(dialog.journal(),
              (linesT{"command GetCountPlacementStrategies #4", "execute", "get Count",
                      "command GetPlacementStrategyByIndex #5", "set Index=int:1", "execute", "get Strategy",
                      "command UnregisterPlacementStrategy #6",
                      "set Strategy=" + proxiestest::objectTag(second->getControllingObject()), "execute",
                      "command GetPlacementStrategyByIndex #7", "set Index=int:0", "execute", "get Strategy",
                      "command UnregisterPlacementStrategy #8",
                      "set Strategy=" + proxiestest::objectTag(first->getControllingObject()), "execute",
                      "command ConfigurePlaceManagerDialog #9", "set AllowAutoRepeat=int:0",
                      "set NegativePartsHandlingMode=int:0", "set Callback=empty", "execute"}));
    EXPECT_TRUE(dialog.strategies().empty());
    EXPECT_FALSE(manager->scriptingRoot());
}

TEST_F(PlaceManagerDialog, DeinitialisationCopesWithOddAnswers) {
    // A strategy answer without object still unregisters, with an empty object.
    initialize();
    dialog.answer("GetCountPlacementStrategies", "Count", mzComVariantC(1));
    EXPECT_EQ(manager->InternalDeinitialize(), 0u);
    const linesT journal = dialog.journal();
    ASSERT_GE(journal.size(), 10u);
    EXPECT_EQ(journal[8], "set Strategy=object:null");

    // A count that is no number: only the count and the reconfiguration.
    for (const mzComVariantC& count : {mzComVariantC("zwei"), mzComVariantC(0), mzComVariantC()}) {
        initialize();
        dialog.answer("GetCountPlacementStrategies", "Count", count);
        manager->InternalDeinitialize();
        EXPECT_EQ(dialog.commands(), (linesT{"GetCountPlacementStrategies", "ConfigurePlaceManagerDialog"}))
            << proxiestest::describe(count);
        EXPECT_FALSE(manager->scriptingRoot());
    }
}

TEST_F(PlaceManagerDialog, LockReportAndStateReachTheDialog) {
    initialize();
    manager->LockUI();
    EXPECT_TRUE(dialog.locked());
    EXPECT_TRUE(manager->isDialogLocked());
    manager->UnlockUI();
    EXPECT_FALSE(manager->isDialogLocked());
    enginetest::clearLog();
    // Results are passed through as given, negative values included, and the report answers 0.
    EXPECT_EQ(manager->NotifyPlacementFinished(-3), 0u);
    manager->NotifyPlacementFinished(1);
    EXPECT_EQ(dialog.successes(), (std::vector<int>{-3, 1}));
    EXPECT_TRUE(manager->isDialogOpen());
    manager->EndPlace();
    EXPECT_FALSE(dialog.open());
    EXPECT_FALSE(manager->isDialogOpen());

    // The state is read without conversion.
    struct caseS {
        mzComVariantC value;
        bool open;
    };
    // Only the integer answer counts as open here; a string "1", a boolean true and an empty
    // answer all read as closed.
    for (const caseS& c : {caseS{mzComVariantC(2), true}, caseS{mzComVariantC("1"), false},
                           caseS{mzComVariantC(true), false}, caseS{mzComVariantC(), false}}) {
        dialog.answer("GetPlaceManagerState", "IsOpen", c.value);
        EXPECT_EQ(manager->isDialogOpen(), c.open) << proxiestest::describe(c.value);
    }

    // The report is traced with its result.
    bool enter = false, leave = false;
    for (const auto& r : enginetest::logRecords()) {
        // Only trace records at level 5000 from the manager's own source file count.
        if (r.sourceFile != "TeskCadXchg\\TeskCadXchgPlacementManager2" || r.level != 5000) continue;
        if (r.text == "Enter Call NotifyPlacementFinished(succeeded)") enter = true;
        if (r.text == "Leave Call NotifyPlacementFinished(succeeded) -> 0") leave = true;
    }
    EXPECT_TRUE(enter);
    EXPECT_TRUE(leave);
}

TEST_F(PlaceManagerDialog, FailuresOfTheDialogReachTheCallerUnchanged) {
    initialize();
    dialog.failExecute("UnlockPlaceManagerDialog", "dialog gone");
    enginetest::clearLog();
    try {
        manager->UnlockUI();
        ADD_FAILURE() << "no exception";
    } catch (const mzComPtrT<mzIException>& exception) {
        EXPECT_EQ(exceptionText(exception), "dialog gone / dialog");
    }
    EXPECT_TRUE(servicetest::hasLine(enginetest::logLines(), "40000 Exception in UnlockUI()"));

    // No command for the name: the call on a null object.
    dialog.refuseCommand("LockPlaceManagerDialog");
    try {
        manager->LockUI();
        ADD_FAILURE() << "no exception";
    } catch (const mzComPtrT<mzIException>& exception) {
        EXPECT_EQ(exceptionText(exception), "Call on NULL object / Invoke");
    }
    // Unconfigured, the manager sends nothing and fails the same way.
    mzComObjPtrT<testManagerC> unconfigured = new testManagerC;
    EXPECT_THROW(unconfigured->NotifyPlacementFinished(1), mzComPtrT<mzIException>);
}

TEST_F(PlaceManagerDialog, TheChoiceDialogsAskYesOrNo) {
    initialize();
    int option = 7;
    // With no answer set for Option yet, the fill-patterns dialog answers 1 and sets the option to
    // -1.
    EXPECT_EQ(manager->DisplayQueryFillPatternsDialog(option), 1u);
    EXPECT_EQ(option, -1);
    const linesT patterns = dialog.journal();
    dialog.clearJournal();
    manager->askCreateHoles(option);
    const linesT holes = dialog.journal();
    const std::vector<std::wstring> holesTexts[] = {dialog.texts("Title"), dialog.texts("SidePanelText"),
                                                    dialog.texts("OptionTexts"), dialog.texts("OptionIcons")};
    ASSERT_GT(patterns.size(), 2u);
    // Besides the command number at entry 0, the side-panel text is the only line where the two
    // choice dialogs differ. So only its prefix is checked here, and both entries are skipped in
    // the comparison below.
    EXPECT_EQ(patterns[2].rfind("set SidePanelText=string:", 0), 0u) << patterns[2];
    linesT sequence = patterns;
    sequence[2] = "set SidePanelText";
    EXPECT_EQ(sequence, (linesT{"command DisplayChoiceDialog2 #2", "set Title=string:Bauteil platzieren",
                                "set SidePanelText", "set NoOKCancel=int:0", "set AllowPersistence=int:0",
                                "set Persistence=int:0", "set Options=list:2", "set OptionTexts=list:2",
                                "set OptionIcons=list:2", "execute", "get Option"}));
    ASSERT_EQ(holes.size(), patterns.size());
    for (size_t i = 0; i < holes.size(); ++i) {
        if (i != 0 && i != 2) {
            EXPECT_EQ(holes[i], patterns[i]);
        }
    }

    // The texts as the dialog receives them, wide: the German keys with
    // their accents (the engine translates every key to itself).
    typedef std::vector<std::wstring> textsT;
    EXPECT_EQ(holesTexts[0], textsT{L"Bauteil platzieren"});
    EXPECT_EQ(holesTexts[1], textsT{L"M\u00f6chten Sie in der Baugruppe Bohrl\u00f6cher erzeugen?"});
    EXPECT_EQ(holesTexts[2], (textsT{L"Bohrungen erzeugen", L"Bohrungen nicht erzeugen"}));
    EXPECT_EQ(holesTexts[3], (textsT{L":dlgchoice/choice.png", L":dlgchoice/choice.png"}));
    manager->DisplayQueryFillPatternsDialog(option);
    EXPECT_EQ(dialog.texts("SidePanelText"), textsT{L"M\u00f6chten Sie das Muster mit Instanzen f\u00fcllen?"});
    EXPECT_EQ(dialog.texts("OptionTexts"), (textsT{L"Das Muster mit Instanzen f\u00fcllen",
                                                   L"Instanzen nur an gew\u00e4hlten Positionen erstellen"}));
    EXPECT_EQ(dialog.texts("OptionIcons"), (textsT{L":cadassist_place/fill_pattern_24x24.png",
                                                   L":cadassist_place/fill_selected_24x24.png"}));

    struct caseS {
        mzComVariantC answer;
        int option;
        unsigned result;
    };
    // Only the exact texts "Yes" and "No" are choices, giving 1 and 0 with result 0. Another case,
    // another word, a number or nothing gives -1 with result 1, the same for both dialogs.
    const caseS cases[] = {
        {mzComVariantC("Yes"), 1, 0u},   {mzComVariantC("No"), 0, 0u},     {mzComVariantC("Abort"), -1, 1u},
        {mzComVariantC("yes"), -1, 1u},  {mzComVariantC("NO"), -1, 1u},    {mzComVariantC("Nein"), -1, 1u},
        {mzComVariantC(1), -1, 1u},      {mzComVariantC(), -1, 1u},
    };
    for (const caseS& c : cases) {
        dialog.answer("DisplayChoiceDialog2", "Option", c.answer);
        for (int which = 0; which < 2; ++which) {
            option = 7;
            unsigned result = which ? manager->askCreateHoles(option) : manager->DisplayQueryFillPatternsDialog(option);
            EXPECT_EQ(option, c.option) << proxiestest::describe(c.answer) << " " << which;
            EXPECT_EQ(result, c.result) << proxiestest::describe(c.answer) << " " << which;
        }
    }

    // An Execute that answers 0 reads nothing; any other answer lets it read.
    dialog.answer("DisplayChoiceDialog2", "Option", mzComVariantC("Yes"));
    dialog.executeAnswers("DisplayChoiceDialog2", mzComVariantC(0));
    dialog.clearJournal();
    option = 7;
    // With Execute answering 0, the journal ends at "execute" without "get Option", so the "Yes"
    // set above is never read.
    EXPECT_EQ(manager->askCreateHoles(option), 1u);
    EXPECT_EQ(option, -1);
    EXPECT_EQ(dialog.journal().back(), "execute");
    // A nonzero Execute answer, here 3, lets the manager read "Yes".
    dialog.executeAnswers("DisplayChoiceDialog2", mzComVariantC(3));
    EXPECT_EQ(manager->askCreateHoles(option), 0u);
    EXPECT_EQ(option, 1);
}

TEST_F(PlaceManagerDialog, ClosingTheDialogCallsTheManagerBack) {
    // The base class answers 1.
    mzComObjPtrT<cadPlacementManager2C> plain = new cadPlacementManager2C;
    ASSERT_EQ(plain->InternalInitialize(dialog.root(), 1, 1), 0u);
    byNameS closed = dialog.close();
    EXPECT_EQ(closed.rc, 0u);
    EXPECT_EQ(proxiestest::describe(closed.result), "int:1");

    initialize();
    EXPECT_EQ(proxiestest::describe(dialog.close().result), "int:1");
    EXPECT_EQ(manager->closed, 1);
    // A nonzero status turns into a failed callback with exception code 1, description "Error in
    // OnDialogClosed" and that method as its source.
    manager->closeStatus = 3;
    byNameS failed = dialog.close();
    EXPECT_NE(failed.rc, 0u);
    EXPECT_EQ(failed.description(), "Error in OnDialogClosed");
    EXPECT_EQ(failed.source(), "OnDialogClosed");
    int code = 0;
    failed.exception->getCode(code);
    EXPECT_EQ(code, 1);
    EXPECT_TRUE(manager->scriptingRoot()) << "the manager's state does not change";
}

TEST_F(PlaceManagerDialog, TheEnginesOwnCommandManagerServesTheDriver) {
    // A root whose command manager is the engine's; it has no options.
    mzIDispatchC engineCommands = mzIDispatchC::createComponent("iface.cadcommandmanager", 0);
    ASSERT_TRUE(engineCommands);
    // The root answers only GetCommandManager, with the engine's component; every other name gets
    // an empty answer with result 0.
    mzComPtrT<mzIDispatch> rootObject = placementtest::byNameObjectC::make(
        [engineCommands](const std::string& name, const mzComVariantArrayC&, mzComVariantC& result,
                         mzComPtrT<mzIException>&) -> unsigned {
            if (name == "GetCommandManager") result = mzComVariantC(static_cast<const mzComPtrT<mzIDispatch>&>(engineCommands));
            return 0;
        });
    ProxyPtrT<TeskCadProxies::cadScriptingRootC> root(
        new TeskCadProxies::cadScriptingRootVBST<>(mzIDispatchC(rootObject)));
    ASSERT_EQ(manager->InternalInitialize(root, 1, 1), 0u);
    servicetest::clearCalls();
    // No command of these names is registered with the engine, yet the report answers 0 and the
    // state reads closed. The call log shows that both executes reached the engine.
    EXPECT_EQ(manager->NotifyPlacementFinished(1), 0u);
    EXPECT_FALSE(manager->isDialogOpen()) << "a command nobody registered has no results";
    EXPECT_EQ(servicetest::callLines({"Execute:NotifyPlacementFinished", "Execute:GetPlaceManagerState"}).size(), 2u);
    // Deinitialisation over the engine's commands also answers 0.
    EXPECT_EQ(manager->InternalDeinitialize(), 0u);
}
