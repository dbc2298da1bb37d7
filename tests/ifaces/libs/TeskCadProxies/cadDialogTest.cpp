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

TEST(DialogManagerByName, ScriptsReachTheNativeOperations) {
    auto* manager = new nativeDialogManagerC;
    mzComPtrT<mzIDispatch> held = holdAsDispatch(manager);
    scriptObjectC* script = nullptr;
    mzComPtrT<mzIDispatch> dialogObject = scriptObjectC::make(&script);

    // The dialog's dispatch, or empty for none; the name in any letter case.
    manager->toolDialog = proxyFromDispatch<cadDialogC>(mzIDispatchC(dialogObject));
    byNameS created = callByName(held.get(), "createtooldialog", listOf({mzComVariantC("Tools")}));
    ASSERT_EQ(created.rc, 0u) << created.description();
    EXPECT_EQ(identityOf(created.result), identityOf(dialogObject.get()));
    manager->toolDialog.reset();
    byNameS none = callByName(held.get(), "CreateToolDialog", listOf({mzComVariantC("Tools")}));
    ASSERT_EQ(none.rc, 0u);
    EXPECT_TRUE(none.result.isEmpty());
    EXPECT_EQ(manager->calls, (linesT{"CreateToolDialog(Tools)", "CreateToolDialog(Tools)"}));

    // An int for the name: refused strictly, taken converting.
    manager->calls.clear();
    byNameS has = callByName(held.get(), "HasDialog", listOf({mzComVariantC(5)}));
    ASSERT_EQ(has.rc, 0u);
    EXPECT_EQ(describe(has.result), "bool:1");
    EXPECT_EQ(manager->calls, (linesT{"HasDialog(5)"}));

    byNameS two = callByName(held.get(), "HasDialog", listOf({mzComVariantC("a"), mzComVariantC("b")}));
    EXPECT_NE(two.rc, 0u);
    EXPECT_NE(two.description().find("candidates are:\ncall bool HasDialog(string)"), std::string::npos)
        << two.description();

    byNameS names = callByName(held.get(), "GetDialogNames");
    ASSERT_EQ(names.rc, 0u);
    mzComVariantArrayC list;
    ASSERT_EQ(names.result.getArray(&list), 0u);
    EXPECT_EQ(describeAll(list), (linesT{"string:First", "string:Second", "string:Third"}));
}

TEST(DialogWrappers, OperationsSendTheirNamesArgumentsAndConvertTheAnswer) {
    scriptObjectC* script = nullptr;
    ProxyPtrT<cadDialogC> dialog = proxyFromDispatch<cadDialogC>(mzIDispatchC(scriptObjectC::make(&script)));
    ASSERT_TRUE(dialog);
    script->answer("SetProperty", mzComVariantC(1));
    script->answer("CanShowModal", mzComVariantC(true));
    EXPECT_EQ(dialog->SetProperty(mzComStringC("title"), mzComVariantC(2.5)), 1);
    EXPECT_TRUE(dialog->GetProperty(mzComStringC("title")).isEmpty());
    EXPECT_TRUE(dialog->CanShowModal());
    EXPECT_EQ(script->callLines(),
              (linesT{"SetProperty/1(string:title,double:2.5)", "GetProperty/1(string:title)", "CanShowModal/1()"}));

    scriptObjectC* callbackScript = nullptr;
    ProxyPtrT<cadDialogCallbackC> callback =
        proxyFromDispatch<cadDialogCallbackC>(mzIDispatchC(scriptObjectC::make(&callbackScript)));
    callbackScript->answer("OnNotify", mzComVariantC(0));
    mzComPtrT<mzIDispatch> first = scriptObjectC::make();
    EXPECT_EQ(callback->OnNotify(mzIDispatchC(first), mzIDispatchC()), 0);
    EXPECT_EQ(callbackScript->callLines(), (linesT{"OnNotify/1(object,object:null)"}));
}

TEST(DialogWrappers, FailedCallsThrowWhatTheyLeft) {
    scriptObjectC* script = nullptr;
    ProxyPtrT<cadDialogC> dialog = proxyFromDispatch<cadDialogC>(mzIDispatchC(scriptObjectC::make(&script)));
    script->answer("LockUI", mzComVariantC("no"));
    script->raise("ShowModal", "the dialog is gone");
    script->failSilently("Show");

    exceptionTextS conversion = thrownBy([&] { dialog->LockUI(); });
    EXPECT_EQ(conversion.description, "Error convert return value in method 'LockUI'");
    EXPECT_EQ(conversion.source, "Typeconversion");
    EXPECT_EQ(conversion.code, 1);
    EXPECT_EQ(thrownBy([&] { dialog->ShowModal(); }).description, "the dialog is gone");
    try {
        dialog->Show();
        ADD_FAILURE() << "no exception";
    } catch (const proxyExecuteExceptionC& e) {
        EXPECT_EQ(e.code, 1);
        EXPECT_EQ(e.source.toStdString(), "Scripting");
        EXPECT_EQ(e.description.toStdString(), "DSP Exception");
    }
}

TEST(DialogManagerWrapper, TheListIsTheAnswersStringsAndNoListFails) {
    scriptObjectC* script = nullptr;
    ProxyPtrT<cadDialogManagerC> manager =
        proxyFromDispatch<cadDialogManagerC>(mzIDispatchC(scriptObjectC::make(&script)));
    script->answer("GetDialogNames", mzComVariantC(listOf({mzComVariantC("A"), mzComVariantC(3), mzComVariantC("B")})));
    stringListT names = manager->GetDialogNames();
    ASSERT_EQ(names.size(), 3u);
    EXPECT_EQ(names[0].toStdString(), "A");
    EXPECT_EQ(names[1].toStdString(), "");
    EXPECT_EQ(names[2].toStdString(), "B");

    script->answer("GetDialogNames", mzComVariantC("A"));
    EXPECT_EQ(thrownBy([&] { manager->GetDialogNames(); }).description,
              "Error convert return value in method 'GetDialogNames'");

    // No object in the answer: no dialog, and no failure.
    script->answer("CreateDialog", mzComVariantC(static_cast<mzIUnknown*>(nullptr)));
    EXPECT_FALSE(manager->CreateDialog(mzComStringC("x")));
}

TEST(DialogManagerWrapper, TheNoArgumentManagerIsTheEngineComponent) {
    auto logCreations = enginetest::standInExport<tcTestEngineLogCreationsF>("tcTestEngineLogCreations");
    auto substitute = enginetest::standInExport<tcTestEngineSubstituteF>("tcTestEngineSubstitute");
    auto callCount = enginetest::standInExport<tcTestEngineCallCountF>("tcTestEngineCallCount");
    auto call = enginetest::standInExport<tcTestEngineCallF>("tcTestEngineCall");
    ASSERT_TRUE(logCreations && substitute && callCount && call);
    scriptObjectC* script = nullptr;
    mzComPtrT<mzIDispatch> component = scriptObjectC::make(&script);
    script->answer("GetCountDialogs", mzComVariantC(4));
    substitute("iface.cadassistdlgmgr", component.get());
    logCreations(1);
    const int before = callCount();
    cadDialogManagerVBST<cadDialogManagerC> manager;
    logCreations(0);
    substitute(nullptr, nullptr);
    EXPECT_EQ(manager.GetCountDialogs(), 4);
    linesT creations;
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
    enginetest::refuseInterface("iface.cadassistdlgmgr");
    const std::size_t recordsBefore = enginetest::logRecords().size();
    cadDialogManagerVBST<cadDialogManagerC> manager;
    EXPECT_FALSE(mzComGetLastException());
    EXPECT_EQ(enginetest::logRecords().size(), recordsBefore);
    EXPECT_FALSE(manager.GetDispatch());
    exceptionTextS failed = thrownBy([&] { manager.HasDialog(mzComStringC("ConfirmUI")); });
    EXPECT_EQ(failed.description, "Call on NULL object");
    EXPECT_EQ(failed.source, "Invoke");
    EXPECT_EQ(failed.code, 1);
}

TEST(DialogConverters, DialogsAreAlwaysWrappedCallbacksOnlyWhenNotNative) {
    mzComPtrT<mzIDispatch> script = scriptObjectC::make();
    ProxyPtrT<cadDialogC> a = proxyFromDispatch<cadDialogC>(mzIDispatchC(script));
    ProxyPtrT<cadDialogC> b = proxyFromDispatch<cadDialogC>(mzIDispatchC(script));
    ASSERT_TRUE(a && b);
    EXPECT_NE(a.get(), b.get());
    auto* nativeDialog = new nativeDialogC;
    mzComPtrT<mzIDispatch> heldDialog = holdAsDispatch(nativeDialog);
    ProxyPtrT<cadDialogC> wrapped = proxyFromDispatch<cadDialogC>(mzIDispatchC(heldDialog));
    ASSERT_TRUE(wrapped);
    EXPECT_NE(wrapped.get(), static_cast<cadDialogC*>(nativeDialog));
    EXPECT_EQ(wrapped->Show(), 7);  // by name on the native dialog
    EXPECT_FALSE(proxyFromDispatch<cadDialogC>(mzIDispatchC()));

    auto* nativeCallback = new nativeDialogCallbackC;
    mzComPtrT<mzIDispatch> heldCallback = holdAsDispatch(nativeCallback);
    const LONG count = nativeCallback->refCount();
    ProxyPtrT<cadDialogCallbackC> same = proxyFromDispatch<cadDialogCallbackC>(mzIDispatchC(heldCallback));
    EXPECT_EQ(same.get(), nativeCallback);
    EXPECT_EQ(nativeCallback->refCount(), count + 1);
    ProxyPtrT<cadDialogCallbackC> scripted = proxyFromDispatch<cadDialogCallbackC>(mzIDispatchC(script));
    ASSERT_TRUE(scripted);
    EXPECT_EQ(identityOf(scripted->GetDispatch().get()), identityOf(script.get()));
    EXPECT_FALSE(proxyFromDispatch<cadDialogCallbackC>(mzIDispatchC()));
}

}  // namespace
