// The dialog manager, dialogs and dialog callbacks: scripts calling a native
// manager by name, the wrappers' calls on script objects and their failure
// paths, the converters, and the manager made on the engine component.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engineTestHelpers.h"
#include "nativeObjects.h"
#include "scriptObjects.h"
#include "tesk/engineService.h"

using namespace proxiestest;

namespace {

typedef std::vector<std::string> linesT;

// A script dialog and a script callback of the catalog.
const wchar_t* const kDialogScript =
    L"Class Dialog\n"
    L"  Public Function SetProperty(name, value)\n"
    L"    SetProperty = 1\n"
    L"  End Function\n"
    L"  Public Function GetProperty(name)\n"
    L"    GetProperty = Empty\n"
    L"  End Function\n"
    L"  Public Function CanShowModal()\n"
    L"    CanShowModal = True\n"
    L"  End Function\n"
    L"  Public Function LockUI()\n"
    L"    LockUI = \"no\"\n"
    L"  End Function\n"
    L"  Public Function ShowModal()\n"
    L"    Err.Raise 1000, \"dialog\", \"the dialog is gone\"\n"
    L"  End Function\n"
    L"  Public Function Show()\n"
    L"    Show = 0\n"
    L"  End Function\n"
    L"End Class\n"
    L"Class Callback\n"
    L"  Public Function OnNotify(a, b)\n"
    L"    OnNotify = 0\n"
    L"  End Function\n"
    L"End Class\n";

// Each call makes a separate script Dialog object with its own call log.
mzComPtrT<mzIDispatch> scriptDialog() { return scriptObject(kDialogScript, L"New Dialog"); }

TEST(DialogManagerByName, ScriptsReachTheNativeOperations) {
    auto* manager = new nativeDialogManagerC;
    mzComPtrT<mzIDispatch> held = holdAsDispatch(manager);
    mzComPtrT<mzIDispatch> dialogObject = scriptDialog();

    // The dialog's dispatch, or empty for none; the name in any letter case.
    manager->toolDialog = proxyFromDispatch<cadDialogC>(mzIDispatchC(dialogObject));
    // The native manager answers the dispatch behind the proxy in toolDialog. By identityOf, that
    // is the script object itself.
    byNameS created = callByName(held.get(), "createtooldialog", listOf({mzComVariantC("Tools")}));
    ASSERT_EQ(created.rc, 0u) << created.description();
    EXPECT_EQ(identityOf(created.result), identityOf(dialogObject.get()));
    // With toolDialog reset, the call still succeeds and answers an empty value.
    manager->toolDialog.reset();
    byNameS none = callByName(held.get(), "CreateToolDialog", listOf({mzComVariantC("Tools")}));
    ASSERT_EQ(none.rc, 0u);
    EXPECT_TRUE(none.result.isEmpty());
    // Both calls are logged under the declared name, whatever letter case the caller used.
    EXPECT_EQ(manager->calls, (linesT{"CreateToolDialog(Tools)", "CreateToolDialog(Tools)"}));

    // A script receives the script dialog itself, or Empty.
    mzComPtrT<mzIDispatch> caller = scriptObject(
        L"Class Caller\n"
        L"  Public Function Tools(manager, dialog)\n"
        L"    Tools = Described(manager.createtooldialog(\"Tools\"), dialog)\n"
        L"  End Function\n"
        L"  Private Function Described(v, dialog)\n"
        L"    If IsEmpty(v) Then\n"
        L"      Described = \"empty\"\n"
        L"    ElseIf v Is dialog Then\n"
        L"      Described = \"the dialog\"\n"
        L"    Else\n"
        L"      Described = \"another object\"\n"
        L"    End If\n"
        L"  End Function\n"
        L"End Class\n",
        L"New Caller");
    // The same arguments serve both calls, and only toolDialog changes between them. The answer
    // goes from "empty" to "the dialog", which VBScript's Is confirms as the same object.
    const mzComVariantArrayC toolsArguments = listOf({mzComVariantC(held), mzComVariantC(dialogObject)});
    EXPECT_EQ(describe(callByName(caller.get(), "Tools", toolsArguments).result), "string:empty");
    manager->toolDialog = proxyFromDispatch<cadDialogC>(mzIDispatchC(dialogObject));
    EXPECT_EQ(describe(callByName(caller.get(), "Tools", toolsArguments).result), "string:the dialog");
    manager->toolDialog.reset();

    // An int for the name: refused strictly, taken converting.
    manager->calls.clear();
    // The int 5 is taken as the name, logged as "5", and HasDialog answers true.
    byNameS has = callByName(held.get(), "HasDialog", listOf({mzComVariantC(5)}));
    ASSERT_EQ(has.rc, 0u);
    EXPECT_EQ(describe(has.result), "bool:1");
    EXPECT_EQ(manager->calls, (linesT{"HasDialog(5)"}));

    // Two arguments match no overload, so the error text lists the candidates, among them
    // HasDialog(string).
    byNameS two = callByName(held.get(), "HasDialog", listOf({mzComVariantC("a"), mzComVariantC("b")}));
    EXPECT_NE(two.rc, 0u);
    EXPECT_NE(two.description().find("candidates are:\ncall bool HasDialog(string)"), std::string::npos)
        << two.description();

    // The native manager answers its three names as a list of strings.
    byNameS names = callByName(held.get(), "GetDialogNames");
    ASSERT_EQ(names.rc, 0u);
    mzComVariantArrayC list;
    ASSERT_EQ(names.result.getArray(&list), 0u);
    EXPECT_EQ(describeAll(list), (linesT{"string:First", "string:Second", "string:Third"}));
}

TEST(DialogWrappers, OperationsSendTheirNamesArgumentsAndConvertTheAnswer) {
    mzComPtrT<mzIDispatch> script = scriptDialog();
    ProxyPtrT<cadDialogC> dialog = proxyFromDispatch<cadDialogC>(mzIDispatchC(script));
    ASSERT_TRUE(dialog);
    // SetProperty answers 1, GetProperty's Empty comes back as an empty variant, and
    // CanShowModal's True converts to true.
    EXPECT_EQ(dialog->SetProperty(mzComStringC("title"), mzComVariantC(2.5)), 1);
    EXPECT_TRUE(dialog->GetProperty(mzComStringC("title")).isEmpty());
    EXPECT_TRUE(dialog->CanShowModal());
    EXPECT_EQ(scriptCalls(script),
              (linesT{"SetProperty/1(string:title,double:2.5)", "GetProperty/1(string:title)", "CanShowModal/1()"}));

    mzComPtrT<mzIDispatch> callbackScript = scriptObject(kDialogScript, L"New Callback");
    ProxyPtrT<cadDialogCallbackC> callback = proxyFromDispatch<cadDialogCallbackC>(mzIDispatchC(callbackScript));
    ASSERT_TRUE(callback);
    // The null dispatch argument is logged as "object:null", the other argument by its objectTag.
    EXPECT_EQ(callback->OnNotify(mzIDispatchC(script), mzIDispatchC()), 0);
    EXPECT_EQ(scriptCalls(callbackScript), (linesT{"OnNotify/1(" + objectTag(script.get()) + ",object:null)"}));
}

TEST(DialogWrappers, FailedCallsThrowWhatTheyLeft) {
    ProxyPtrT<cadDialogC> dialog = proxyFromDispatch<cadDialogC>(mzIDispatchC(scriptDialog()));
    ASSERT_TRUE(dialog);
    // LockUI answers "no", which does not convert, so the proxy throws with source
    // "Typeconversion" and code 1.
    exceptionTextS conversion = thrownBy([&] { dialog->LockUI(); });
    EXPECT_EQ(conversion.description, "Error convert return value in method 'LockUI'");
    EXPECT_EQ(conversion.source, "Typeconversion");
    EXPECT_EQ(conversion.code, 1);
    // An Err.Raise inside the script surfaces with its own description.
    EXPECT_EQ(thrownBy([&] { dialog->ShowModal(); }).description, "the dialog is gone");
    // Show succeeds before silentFailureS is set up. While silent lives, Show fails the way
    // silentFailureS arranges, and the proxy throws proxyExecuteExceptionC with the values checked
    // below.
    EXPECT_EQ(dialog->Show(), 0);
    silentFailureS silent("Show");
    try {
        dialog->Show();
        // Reaching this line means the failure was not turned into an exception.
        ADD_FAILURE() << "no exception";
    } catch (const proxyExecuteExceptionC& e) {
        EXPECT_EQ(e.code, 1);
        EXPECT_EQ(e.source.toStdString(), "Scripting");
        EXPECT_EQ(e.description.toStdString(), "DSP Exception");
    }
}

TEST(DialogManagerWrapper, TheListIsTheAnswersStringsAndNoListFails) {
    mzComPtrT<mzIDispatch> script = scriptObject(
        L"Class Manager\n"
        L"  Public names\n"
        L"  Public Function GetDialogNames()\n"
        L"    GetDialogNames = names\n"
        L"  End Function\n"
        L"  Public Function CreateDialog(name)\n"
        L"    Set CreateDialog = Nothing\n"
        L"  End Function\n"
        L"End Class\n"
        L"Function Listing()\n"
        L"  Set Listing = New Manager\n"
        L"  Listing.names = Array(\"A\", 3, \"B\")\n"
        L"End Function\n",
        L"Listing()");
    ProxyPtrT<cadDialogManagerC> manager = proxyFromDispatch<cadDialogManagerC>(mzIDispatchC(script));
    ASSERT_TRUE(manager);
    // Array("A", 3, "B") becomes three strings, with the 3 turned into an empty string in its
    // place.
    stringListT names = manager->GetDialogNames();
    ASSERT_EQ(names.size(), 3u);
    EXPECT_EQ(names[0].toStdString(), "A");
    EXPECT_EQ(names[1].toStdString(), "");
    EXPECT_EQ(names[2].toStdString(), "B");

    // Replaces names with the single string "A" and checks that the write succeeded.
    // GetDialogNames then answers no list and fails conversion.
    ASSERT_EQ(callByName(script.get(), "names", listOf({mzComVariantC("A")}), 4).rc, 0u);
    EXPECT_EQ(thrownBy([&] { manager->GetDialogNames(); }).description,
              "Error convert return value in method 'GetDialogNames'");

    // No object in the answer: no dialog, and no failure.
    EXPECT_FALSE(manager->CreateDialog(mzComStringC("x")));
}

TEST(DialogManagerWrapper, TheNoArgumentManagerIsTheEngineComponent) {
    auto logCreations = enginetest::standInExport<tcTestEngineLogCreationsF>("tcTestEngineLogCreations");
    auto substitute = enginetest::standInExport<tcTestEngineSubstituteF>("tcTestEngineSubstitute");
    auto callCount = enginetest::standInExport<tcTestEngineCallCountF>("tcTestEngineCallCount");
    auto call = enginetest::standInExport<tcTestEngineCallF>("tcTestEngineCall");
    ASSERT_TRUE(logCreations && substitute && callCount && call);
    mzComPtrT<mzIDispatch> component = scriptObject(
        L"Class Manager\n"
        L"  Public Function GetCountDialogs()\n"
        L"    GetCountDialogs = 4\n"
        L"  End Function\n"
        L"End Class\n",
        L"New Manager");
    // Makes the creation of "iface.cadassistdlgmgr" answer the script component and logs creations
    // only around the manager's constructor. Both settings are undone right after it, so later
    // tests see neither.
    substitute("iface.cadassistdlgmgr", component.get());
    logCreations(1);
    const int before = callCount();
    cadDialogManagerVBST<cadDialogManagerC> manager;
    logCreations(0);
    substitute(nullptr, nullptr);
    // The call reaches the substituted script component and answers its 4.
    EXPECT_EQ(manager.GetCountDialogs(), 4);
    linesT creations;
    // Reads only the records made since before. It collects each "create" record's text, narrowing
    // each wide character to a char, and exactly one creation must show.
    for (int i = before, n = callCount(); i < n; ++i) {
        tcEngineCallS c{};
        if (call(i, &c) == 0 && std::string(c.operation) == "create") {
            std::string text;
            for (const wchar_t* p = c.text; *p; ++p) text += char(*p);
            creations.push_back(text);
        }
    }
    EXPECT_EQ(creations, (linesT{"component|iface.cadassistdlgmgr|mzIDispatch|0"}));
}

TEST(DialogManagerWrapper, WithoutTheComponentEveryCallFailsOnANullObject) {
    // With the interface refused, the constructor sets no last exception and writes no log record.
    // The manager is left with no dispatch.
    enginetest::refuseInterface("iface.cadassistdlgmgr");
    const std::size_t recordsBefore = enginetest::logRecords().size();
    cadDialogManagerVBST<cadDialogManagerC> manager;
    EXPECT_FALSE(mzComGetLastException());
    EXPECT_EQ(enginetest::logRecords().size(), recordsBefore);
    EXPECT_FALSE(manager.GetDispatch());
    // Any call on that manager throws "Call on NULL object" from source "Invoke" with code 1.
    exceptionTextS failed = thrownBy([&] { manager.HasDialog(mzComStringC("ConfirmUI")); });
    EXPECT_EQ(failed.description, "Call on NULL object");
    EXPECT_EQ(failed.source, "Invoke");
    EXPECT_EQ(failed.code, 1);
}

TEST(DialogConverters, DialogsAreAlwaysWrappedCallbacksOnlyWhenNotNative) {
    mzComPtrT<mzIDispatch> script = scriptDialog();
    // Converting one script dialog twice gives two distinct proxies.
    ProxyPtrT<cadDialogC> a = proxyFromDispatch<cadDialogC>(mzIDispatchC(script));
    ProxyPtrT<cadDialogC> b = proxyFromDispatch<cadDialogC>(mzIDispatchC(script));
    ASSERT_TRUE(a && b);
    EXPECT_NE(a.get(), b.get());
    auto* nativeDialog = new nativeDialogC;
    mzComPtrT<mzIDispatch> heldDialog = holdAsDispatch(nativeDialog);
    // A native dialog is also wrapped rather than handed back. Show on the wrapper goes by name to
    // the native dialog and answers 7.
    ProxyPtrT<cadDialogC> wrapped = proxyFromDispatch<cadDialogC>(mzIDispatchC(heldDialog));
    ASSERT_TRUE(wrapped);
    EXPECT_NE(wrapped.get(), static_cast<cadDialogC*>(nativeDialog));
    EXPECT_EQ(wrapped->Show(), 7);  // by name on the native dialog
    // A null dispatch converts to a null proxy.
    EXPECT_FALSE(proxyFromDispatch<cadDialogC>(mzIDispatchC()));

    auto* nativeCallback = new nativeDialogCallbackC;
    mzComPtrT<mzIDispatch> heldCallback = holdAsDispatch(nativeCallback);
    // A native callback comes back as itself, and the returned pointer holds one more reference on
    // it.
    const LONG count = nativeCallback->refCount();
    ProxyPtrT<cadDialogCallbackC> same = proxyFromDispatch<cadDialogCallbackC>(mzIDispatchC(heldCallback));
    EXPECT_EQ(same.get(), nativeCallback);
    EXPECT_EQ(nativeCallback->refCount(), count + 1);
    // A script callback is wrapped, and the wrapper's dispatch is the script object itself.
    ProxyPtrT<cadDialogCallbackC> scripted = proxyFromDispatch<cadDialogCallbackC>(mzIDispatchC(script));
    ASSERT_TRUE(scripted);
    EXPECT_EQ(identityOf(scripted->GetDispatch().get()), identityOf(script.get()));
    EXPECT_FALSE(proxyFromDispatch<cadDialogCallbackC>(mzIDispatchC()));
}

}  // namespace
