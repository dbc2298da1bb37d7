// The driver of the catalog's place-manager dialog, and what it reads
// about the placed and the target document.
#include "TeskCadXchgPlacementManager2.h"

#include "TeskCadXchg.h"
#include "TeskCadXchgPlacementTrace.h"
#include "cadCommandManager.h"
#include "cadNativeTypes.h"
#include "cadOptionManager.h"
#include "m3dBoundingBox.h"
#include "m3dNesting.h"
#include "mzComException.h"
#include "proxyAutoTypeCast.h"
#include "proxyFactory.h"
#include "tesk/prxMetaBase.h"

namespace TeskCadXchg {

using TeskCadProxies::cadCommandC;
using TeskCadProxies::cadCommandManagerC;
using TeskCadProxies::cadDocumentC;
using TeskCadProxies::cadModelDefinitionC;
using TeskCadProxies::cadModelRepresentationC;
using TeskCadProxies::cadOptionManagerC;
using TeskCadProxies::cadScriptingRootC;

namespace {

// Source tag passed as the first argument of every traced call in this file, so all of the
// manager's trace records share one origin.
const char* const kManagerSource = "TeskCadXchg\\TeskCadXchgPlacementManager2";
// Module name that both translateCadLibText overloads pass to translate; every dialog text shown
// by askChoice goes through it.
const char* const kTranslationModule = "DarOdoZiziro_do";

// Registers the class with the proxy factory at every server start.
proxyAutoRegisterT<cadPlacementManager2C> registerPlacementManager;

// Cast hook of the class info: it turns a proxy base pointer back into the manager, so the
// registered stubs can call manager members.
void* castToManager(proxyObjectC* object) { return static_cast<cadPlacementManager2C*>(object); }

// Stub behind the registered "OnDialogClosed" call. It always declares an int result type, but it
// only fills the result when a target object is present; a null target leaves the result unset.
void dialogClosedStub(void* target, proxyAutoParaListC&, proxyAutoTypeCastC& result, proxyTypeListT& types, bool) {
    types = proxyTypeListOf<int>();
    if (target) result.setInt(static_cast<cadPlacementManager2C*>(target)->OnDialogClosedChecked());
}

// What a call on a missing object throws: the "Call on NULL object"
// exception of the dispatch client.
[[noreturn]] void throwNullObjectCall(const char* method) {
    // The call is made on an empty dispatch client, so that the client raises and records its own
    // exception, which is then rethrown unchanged.
    mzComVariantC ignored;
    mzIDispatchC().invokeByName(mzComStringC(method), 1, mzComVariantArrayC(), ignored);
    mzComPtrT<mzIException> exception = mzComGetLastException();
    if (exception) throw exception;
    // Fallback used only when the empty call recorded no exception, so the function never returns.
    throwProxyExecuteException(mzComStringC("Call on NULL object"), mzComStringC("Invoke"), 1);
}

// One command of the dialog, handed out by the root's command manager;
// the command goes before the manager.
class dialogCommandC {
public:
    // Each missing link throws under the name of the call that could not be made: a null root
    // throws as "GetCommandManager", a null manager as "GetCommand", and a null command as the
    // command's own name.
    dialogCommandC(const ProxyPtrT<cadScriptingRootC>& root, const char* name) {
        if (!root) throwNullObjectCall("GetCommandManager");
        manager_ = root->GetCommandManager();
        if (!manager_) throwNullObjectCall("GetCommand");
        command_ = manager_->GetCommand(root, mzComStringC(name));
        if (!command_) throwNullObjectCall(name);
    }
    // Releases the command while the manager is still held, which is the same order the members
    // would be destroyed in anyway.
    ~dialogCommandC() {
        command_ = nullptr;
        manager_ = nullptr;
    }
    // Not copyable, so each command object is executed and released exactly once in the scope that
    // created it.
    dialogCommandC(const dialogCommandC&) = delete;
    dialogCommandC& operator=(const dialogCommandC&) = delete;

    // Returns itself, so parameters can be chained, as askChoice and InternalInitialize do.
    dialogCommandC& set(const char* name, const mzComVariantC& value) {
        command_->SetParameter(mzComStringC(name), value);
        return *this;
    }
    // Passes the command's own status through; askChoice treats 0 as a failed dialog, while the
    // other callers ignore it.
    int execute() { return command_->Execute(); }
    // Reads one named result; it is only meaningful after execute has run.
    mzComVariantC result(const char* name) { return command_->GetResult(mzComStringC(name)); }

private:
    ProxyPtrT<cadCommandManagerC> manager_;
    ProxyPtrT<cadCommandC> command_;
};

// An object value holding the object asked for "mzIUnknown" (none for a
// null object).
mzComVariantC objectValue(mzIUnknown* object) {
    // A failed query or a null input leaves this empty, so the variant then carries no object at
    // all.
    mzComPtrT<mzIUnknown> unknown;
    if (object) unknown.queryAssign(object);
    return mzComVariantC(unknown.get());
}

// The command with "Strategy" = the strategy's controlling object; the
// strategy reference is released afterwards.
void sendStrategy(const ProxyPtrT<cadScriptingRootC>& root, const char* name,
                  mzComObjPtrT<cadPlacementStrategyC>& strategy) {
    // The caller's by-value strategy parameter is handed in, so clearing it after execute drops
    // that copy's reference before the traced call returns.
    dialogCommandC command(root, name);
    // A null strategy sends an empty object value rather than being skipped.
    command.set("Strategy", objectValue(strategy ? strategy->getControllingObject() : nullptr));
    command.execute();
    strategy = nullptr;
}

// Keeps the order of its arguments; for example, {"Yes", "No"} becomes a two-element array with
// "Yes" at index 0.
mzComVariantC textList(std::initializer_list<mzComStringC> texts) {
    mzComVariantArrayC list;
    for (const mzComStringC& text : texts) list.append(mzComVariantC(text));
    return mzComVariantC(list);
}

mzComStringC textResult(const mzComVariantC& value) {
    mzComStringC text;
    // An answer that is not text reads as an empty string, so a missing name reaches callers as
    // empty rather than as an error.
    if (value.getString(&text) != 0) return mzComStringC();
    return text;
}

// The German texts are wide: they reach the translation with every
// character they hold, whatever the system's code page.
struct choiceTextsS {
    // Both questions and both option texts are translated before display; the icon entries are
    // resource paths and are passed through untranslated.
    const wchar_t* question;
    const wchar_t* yesText;
    const wchar_t* noText;
    const char* yesIcon;
    const char* noIcon;
};

// Returns 0 only for a clear "Yes" or "No". A failed dialog, or any other answer, returns 1 with
// option left at -1.
unsigned askChoice(const ProxyPtrT<cadScriptingRootC>& root, const choiceTextsS& texts, int& option) {
    // Preset so that every early exit, including an exception thrown from the command, leaves the
    // "no answer" value in the option.
    option = -1;
    dialogCommandC command(root, "DisplayChoiceDialog2");
    // The option keys "Yes" and "No" stay untranslated, because the answer read back is compared
    // against them; only the texts shown beside them are translated.
    command.set("Title", mzComVariantC(translateCadLibText("Bauteil platzieren")))
        .set("SidePanelText", mzComVariantC(translateCadLibText(texts.question)))
        .set("NoOKCancel", mzComVariantC(0))
        .set("AllowPersistence", mzComVariantC(0))
        .set("Persistence", mzComVariantC(0))
        .set("Options", textList({mzComStringC("Yes"), mzComStringC("No")}))
        .set("OptionTexts", textList({translateCadLibText(texts.yesText), translateCadLibText(texts.noText)}))
        .set("OptionIcons", textList({mzComStringC(texts.yesIcon), mzComStringC(texts.noIcon)}));
    // Execute returning 0 is taken as a dialog that failed or was not shown, so no answer is read
    // from it.
    if (command.execute() == 0) return 1;
    mzComStringC answer;
    command.result("Option").toString(&answer);
    // Maps the key to 1 for "Yes" and 0 for "No"; any other key, such as an empty one, gives -1
    // and a status of 1.
    if (answer == mzComStringC("Yes"))
        option = 1;
    else if (answer == mzComStringC("No"))
        option = 0;
    else
        option = -1;
    return option == -1 ? 1 : 0;
}

// The node of the dialog's meta document; null when the answer holds no
// meta object.
metaTreePtrT placedMetaNode(const ProxyPtrT<cadScriptingRootC>& root) {
    // Asks the same command as the GetCadPlaced accessors, but reads its meta document result
    // instead of the CAD objects.
    dialogCommandC command(root, "GetPlaceManagerPlacedDocument");
    command.execute();
    mzComVariantC answer = command.result("MetaDocument");
    mzComPtrT<mzIUnknown> object;
    // Both a result that is not an object and a null object give an empty node.
    if (answer.toObject(&object) != 0 || !object) return metaTreePtrT();
    mzComPtrT<prxMetaBaseI> meta;
    // An object that does not expose the meta base interface also gives an empty node, so the
    // callers only ever test for empty.
    if (meta.queryAssign(object) != 0) return metaTreePtrT();
    return TeskCadProxies::getMetaTreePtr(meta.get());
}

// Dot product. It is used to project points onto the connection direction; a zero direction makes
// every projection 0.
double dot3(const double a[3], const double b[3]) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }

// The point (x, y, z, 1) times the matrix, as row vector.
void transformPoint(const double p[3], const double m[16], double out[3]) {
    // Row-vector convention, with the translation held in m[12..14]. For example, p = (1, 2, 3)
    // with an identity matrix and m[12] = 10 gives (11, 2, 3).
    for (int c = 0; c < 3; ++c) out[c] = p[0] * m[c] + p[1] * m[4 + c] + p[2] * m[8 + c] + m[12 + c];
}

}  // namespace

// Narrow and wide texts take the same translation path; only the way the string is constructed
// differs.
mzComStringC translateCadLibText(const char* text) {
    return mzComStringC(text).translate(mzComStringC(kTranslationModule));
}

mzComStringC translateCadLibText(const wchar_t* text) {
    return mzComStringC(text).translate(mzComStringC(kTranslationModule));
}

// Built once on first use. The bases list and the methods list each end in a null entry, which
// marks where they stop.
const proxyClassInfoS& cadPlacementManager2C::classInfo() {
    static const proxyClassInfoS* const bases[] = {&proxyObjectC::classInfo(), nullptr};
    // Only "OnDialogClosed" is reachable by name through the proxy layer; it is the callback that
    // InternalInitialize hands to the dialog.
    static const proxyMethodEntryS methods[] = {
        {"OnDialogClosed", proxyKindCall, 0, &dialogClosedStub},
        {nullptr, 0, 0, nullptr},
    };
    static const proxyClassInfoS info = {"cadPlacementManager2C", &castToManager, bases, methods, nullptr, 0, nullptr};
    return info;
}

// Identifier built from the class name string on the first call and shared afterwards.
const mzIIDS& cadPlacementManager2C::getClassId() {
    static const mzIIDS id("cadPlacementManager2C");
    return id;
}

// Drops the root reference here, in case InternalDeinitialize did not already clear it.
cadPlacementManager2C::~cadPlacementManager2C() { scriptingRoot_ = nullptr; }

// Always reports success, so OnDialogClosedChecked returns 1 here.
unsigned cadPlacementManager2C::OnDialogClosed() { return 0; }

// Turns a nonzero status into a proxy execute exception named "OnDialogClosed"; otherwise it
// answers 1 to the dialog through the stub.
int cadPlacementManager2C::OnDialogClosedChecked() {
    if (OnDialogClosed() != 0)
        throwProxyExecuteException(mzComStringC("Error in OnDialogClosed"), mzComStringC("OnDialogClosed"), 1);
    return 1;
}

unsigned cadPlacementManager2C::InternalInitialize(ProxyPtrT<cadScriptingRootC> pScriptingRoot, int iAutoRepeatMode,
                                                   int iNegativePartsMode) {
    return logTracedCallT(
        kManagerSource,
        "unsigned int __cdecl TeskCadXchg::cadPlacementManager2C::InternalInitialize(class "
        "ProxyPtrT<class TeskCadProxies::cadScriptingRootC>,int,int)",
        __LINE__, "InternalInitialize(pScriptingRoot, iAutoRepeatMode, iNegativePartsMode)", logLevelTrace,
        [&]() -> unsigned {
            // Must be stored first, because every dialogCommandC below is built from
            // scriptingRoot_. A null root is still stored, and the command built below then throws
            // as "GetCommandManager".
            scriptingRoot_ = pScriptingRoot;
            int preview = 0;
            {
                // Without a root there is no option manager, so the preview flag stays 0.
                ProxyPtrT<cadOptionManagerC> options = scriptingRoot_ ? scriptingRoot_->GetOptionManager()
                                                                      : ProxyPtrT<cadOptionManagerC>();
                // Only the exact string "1" turns previews on; a missing option or any other value
                // leaves them off.
                if (options &&
                    options->GetStringOption(mzComStringC("Placement"), mzComStringC("PL_DisplayPreviewImages")) ==
                        mzComStringC("1"))
                    preview = 1;
            }
            // Registers this object's controlling object as the dialog callback, through which the
            // dialog later calls OnDialogClosed.
            dialogCommandC command(scriptingRoot_, "ConfigurePlaceManagerDialog");
            command.set("AllowAutoRepeat", mzComVariantC(iAutoRepeatMode))
                .set("NegativePartsHandlingMode", mzComVariantC(iNegativePartsMode))
                .set("DisplayPreviewImages", mzComVariantC(preview))
                .set("Callback", objectValue(getControllingObject()));
            command.execute();
            return 0u;
        });
}

// Undoes InternalInitialize: it unregisters every strategy the dialog still holds, resets the
// dialog configuration, and only then drops the root, because each command needs that root.
unsigned cadPlacementManager2C::InternalDeinitialize() {
    return logTracedCallT(
        kManagerSource, "unsigned int __cdecl TeskCadXchg::cadPlacementManager2C::InternalDeinitialize(void)", __LINE__,
        "InternalDeinitialize()", logLevelTrace, [&]() -> unsigned {
            int count = 0;
            {
                dialogCommandC command(scriptingRoot_, "GetCountPlacementStrategies");
                command.execute();
                // A count that cannot be read as an int is treated as 0, so the loop is skipped.
                if (command.result("Count").toInt(&count) != 0) count = 0;
            }
            // Walks from the last index down to 0; for count 3 it visits 2, 1, 0. If unregistering
            // shifts later entries down, the indexes still to be visited stay valid.
            for (int index = count - 1; index >= 0; --index) {
                mzComPtrT<mzIDispatch> strategy;
                {
                    // Each lookup command lives in its own scope, so it is released before the
                    // unregister command is created.
                    dialogCommandC command(scriptingRoot_, "GetPlacementStrategyByIndex");
                    command.set("Index", mzComVariantC(index));
                    command.execute();
                    strategy = dispatchOfAnswer(command.result("Strategy"));
                }
                dialogCommandC command(scriptingRoot_, "UnregisterPlacementStrategy");
                command.set("Strategy", objectValue(strategy.get()));
                command.execute();
            }
            {
                // Clears auto repeat, the negative parts mode, and the callback with an empty
                // variant; unlike InternalInitialize, it sends no preview setting.
                dialogCommandC command(scriptingRoot_, "ConfigurePlaceManagerDialog");
                command.set("AllowAutoRepeat", mzComVariantC(0))
                    .set("NegativePartsHandlingMode", mzComVariantC(0))
                    .set("Callback", mzComVariantC());
                command.execute();
            }
            // Cleared last; any later command built from the manager then throws as
            // "GetCommandManager".
            scriptingRoot_ = nullptr;
            return 0u;
        });
}

// Sends the strategy under "Strategy"; the status is 0 unless sendStrategy throws.
unsigned cadPlacementManager2C::RegisterStrategy(mzComObjPtrT<cadPlacementStrategyC> strategy) {
    return logTracedCallT(kManagerSource,
                          "unsigned int __cdecl TeskCadXchg::cadPlacementManager2C::RegisterStrategy(class "
                          "mzComObjPtrT<class TeskCadXchg::cadPlacementStrategyC>)",
                          __LINE__, "RegisterStrategy(strategy)", logLevelTrace, [&]() -> unsigned {
                              sendStrategy(scriptingRoot_, "RegisterPlacementStrategy", strategy);
                              return 0u;
                          });
}

// Same path as RegisterStrategy, but with the unregister command.
unsigned cadPlacementManager2C::UnregisterStrategy(mzComObjPtrT<cadPlacementStrategyC> strategy) {
    return logTracedCallT(kManagerSource,
                          "unsigned int __cdecl TeskCadXchg::cadPlacementManager2C::UnregisterStrategy(class "
                          "mzComObjPtrT<class TeskCadXchg::cadPlacementStrategyC>)",
                          __LINE__, "UnregisterStrategy(strategy)", logLevelTrace, [&]() -> unsigned {
                              sendStrategy(scriptingRoot_, "UnregisterPlacementStrategy", strategy);
                              return 0u;
                          });
}

// A temporary command is built, executed and released within one statement, and its status is
// ignored.
unsigned cadPlacementManager2C::EndPlace() {
    return logTracedCallT(kManagerSource, "unsigned int __cdecl TeskCadXchg::cadPlacementManager2C::EndPlace(void)", __LINE__,
                          "EndPlace()", logLevelTrace, [&]() -> unsigned {
                              dialogCommandC(scriptingRoot_, "ClosePlaceManagerDialog").execute();
                              return 0u;
                          });
}

unsigned cadPlacementManager2C::LockUI() {
    return logTracedCallT(kManagerSource, "unsigned int __cdecl TeskCadXchg::cadPlacementManager2C::LockUI(void)", __LINE__,
                          "LockUI()", logLevelTrace, [&]() -> unsigned {
                              dialogCommandC(scriptingRoot_, "LockPlaceManagerDialog").execute();
                              return 0u;
                          });
}

unsigned cadPlacementManager2C::UnlockUI() {
    return logTracedCallT(kManagerSource, "unsigned int __cdecl TeskCadXchg::cadPlacementManager2C::UnlockUI(void)", __LINE__,
                          "UnlockUI()", logLevelTrace, [&]() -> unsigned {
                              dialogCommandC(scriptingRoot_, "UnlockPlaceManagerDialog").execute();
                              return 0u;
                          });
}

// Passes succeeded unchanged, so any nonzero value reaches the dialog as it is.
unsigned cadPlacementManager2C::NotifyPlacementFinished(int succeeded) {
    return logTracedCallT(kManagerSource,
                          "unsigned int __cdecl TeskCadXchg::cadPlacementManager2C::NotifyPlacementFinished(int)",
                          __LINE__, "NotifyPlacementFinished(succeeded)", logLevelTrace, [&]() -> unsigned {
                              dialogCommandC command(scriptingRoot_, "NotifyPlacementFinished");
                              command.set("Success", mzComVariantC(succeeded));
                              command.execute();
                              return 0u;
                          });
}

// Not traced. A state that cannot be read as an int counts as closed.
bool cadPlacementManager2C::isDialogOpen() {
    dialogCommandC command(scriptingRoot_, "GetPlaceManagerState");
    command.execute();
    int open = 0;
    if (command.result("IsOpen").getInt(&open) != 0) open = 0;
    return open != 0;
}

// Asks the same state command again rather than sharing one answer with isDialogOpen; an
// unreadable value counts as unlocked.
bool cadPlacementManager2C::isDialogLocked() {
    dialogCommandC command(scriptingRoot_, "GetPlaceManagerState");
    command.execute();
    int locked = 0;
    if (command.result("IsLocked").getInt(&locked) != 0) locked = 0;
    return locked != 0;
}

// Option 1 means fill the pattern with instances, and 0 means create instances only at the chosen
// positions; the status follows askChoice.
unsigned cadPlacementManager2C::DisplayQueryFillPatternsDialog(int& option) {
    static const choiceTextsS texts = {L"M\u00f6chten Sie das Muster mit Instanzen f\u00fcllen?",
                                       L"Das Muster mit Instanzen f\u00fcllen",
                                       L"Instanzen nur an gew\u00e4hlten Positionen erstellen",
                                       ":cadassist_place/fill_pattern_24x24.png",
                                       ":cadassist_place/fill_selected_24x24.png"};
    return askChoice(scriptingRoot_, texts, option);
}

// Option 1 means create holes and 0 means do not. Both choices use the same icon.
unsigned cadPlacementManager2C::askCreateHoles(int& option) {
    static const choiceTextsS texts = {L"M\u00f6chten Sie in der Baugruppe Bohrl\u00f6cher erzeugen?", L"Bohrungen erzeugen",
                                       L"Bohrungen nicht erzeugen", ":dlgchoice/choice.png", ":dlgchoice/choice.png"};
    return askChoice(scriptingRoot_, texts, option);
}

// ---------------------------------------------------------------------------
// The placed and the target document.

ProxyPtrT<cadDocumentC> cadPlacementManager2C::GetCadPlacedDocument() {
    // Returns whatever "CadDocument" converts to, with no fallback; this may be null.
    return logTracedCallT(kManagerSource,
                          "class ProxyPtrT<class TeskCadProxies::cadDocumentC> __cdecl "
                          "TeskCadXchg::cadPlacementManager2C::GetCadPlacedDocument(void)",
                          __LINE__, "GetCadPlacedDocument()", logLevelTrace, [&]() -> ProxyPtrT<cadDocumentC> {
                              dialogCommandC command(scriptingRoot_, "GetPlaceManagerPlacedDocument");
                              command.execute();
                              return TeskCadProxies::proxyFromVariant<cadDocumentC>(command.result("CadDocument"));
                          });
}

mzComStringC cadPlacementManager2C::GetCadPlacedDocumentFileName() {
    return logTracedCallT(kManagerSource,
                          "class mzComStringC __cdecl "
                          "TeskCadXchg::cadPlacementManager2C::GetCadPlacedDocumentFileName(void)",
                          __LINE__, "GetCadPlacedDocumentFileName()", logLevelTrace, [&]() -> mzComStringC {
                              dialogCommandC command(scriptingRoot_, "GetPlaceManagerPlacedDocument");
                              command.execute();
                              // An answer that is not text gives an empty name.
                              return textResult(command.result("CadDocumentFileName"));
                          });
}

namespace {

// "CadModelDefinition", else the root definition of "CadDocument" (null,
// asking nothing, when that is empty too).
ProxyPtrT<cadModelDefinitionC> placedDefinition(dialogCommandC& command) {
    // The explicit definition wins. The root definition of the document is asked for only when the
    // definition is empty, and only when a document is present.
    ProxyPtrT<cadModelDefinitionC> definition =
        TeskCadProxies::proxyFromVariant<cadModelDefinitionC>(command.result("CadModelDefinition"));
    if (definition) return definition;
    ProxyPtrT<cadDocumentC> document = TeskCadProxies::proxyFromVariant<cadDocumentC>(command.result("CadDocument"));
    // Returns the empty definition, so a null result means both answers were empty.
    if (!document) return definition;
    return document->GetRootModelDefinition();
}

}  // namespace

// Reads the definition directly or falls back to the document's root definition, through
// placedDefinition.
ProxyPtrT<cadModelDefinitionC> cadPlacementManager2C::GetCadPlacedModelDefinition() {
    return logTracedCallT(kManagerSource,
                          "class ProxyPtrT<class TeskCadProxies::cadModelDefinitionC> __cdecl "
                          "TeskCadXchg::cadPlacementManager2C::GetCadPlacedModelDefinition(void)",
                          __LINE__, "GetCadPlacedModelDefinition()", logLevelTrace,
                          [&]() -> ProxyPtrT<cadModelDefinitionC> {
                              dialogCommandC command(scriptingRoot_, "GetPlaceManagerPlacedDocument");
                              command.execute();
                              return placedDefinition(command);
                          });
}

mzComStringC cadPlacementManager2C::GetCadPlacedModelDefinitionName() {
    return logTracedCallT(kManagerSource,
                          "class mzComStringC __cdecl "
                          "TeskCadXchg::cadPlacementManager2C::GetCadPlacedModelDefinitionName(void)",
                          __LINE__, "GetCadPlacedModelDefinitionName()", logLevelTrace, [&]() -> mzComStringC {
                              dialogCommandC command(scriptingRoot_, "GetPlaceManagerPlacedDocument");
                              command.execute();
                              return textResult(command.result("CadModelDefinitionName"));
                          });
}

// Three-step fallback: the explicit representation, then the default representation of the
// definition found by placedDefinition, and otherwise null.
ProxyPtrT<cadModelRepresentationC> cadPlacementManager2C::GetCadPlacedModelRepresentation() {
    return logTracedCallT(
        kManagerSource,
        "class ProxyPtrT<class TeskCadProxies::cadModelRepresentationC> __cdecl "
        "TeskCadXchg::cadPlacementManager2C::GetCadPlacedModelRepresentation(void)",
        __LINE__, "GetCadPlacedModelRepresentation()", logLevelTrace, [&]() -> ProxyPtrT<cadModelRepresentationC> {
            dialogCommandC command(scriptingRoot_, "GetPlaceManagerPlacedDocument");
            command.execute();
            ProxyPtrT<cadModelRepresentationC> representation =
                TeskCadProxies::proxyFromVariant<cadModelRepresentationC>(command.result("CadModelRepresentation"));
            if (representation) return representation;
            ProxyPtrT<cadModelDefinitionC> definition = placedDefinition(command);
            // No definition either, so the empty representation is returned.
            if (!definition) return representation;
            return definition->GetDefaultRepresentation();
        });
}

mzComStringC cadPlacementManager2C::GetCadPlacedModelRepresentationName() {
    return logTracedCallT(kManagerSource,
                          "class mzComStringC __cdecl "
                          "TeskCadXchg::cadPlacementManager2C::GetCadPlacedModelRepresentationName(void)",
                          __LINE__, "GetCadPlacedModelRepresentationName()", logLevelTrace, [&]() -> mzComStringC {
                              dialogCommandC command(scriptingRoot_, "GetPlaceManagerPlacedDocument");
                              command.execute();
                              return textResult(command.result("CadModelRepresentationName"));
                          });
}

// Unlike the placed accessors, the target assembly accessors have no fallback; each returns only
// its own named result, converted.
ProxyPtrT<cadDocumentC> cadPlacementManager2C::GetCadTargetAssemblyDocument() {
    return logTracedCallT(kManagerSource,
                          "class ProxyPtrT<class TeskCadProxies::cadDocumentC> __cdecl "
                          "TeskCadXchg::cadPlacementManager2C::GetCadTargetAssemblyDocument(void)",
                          __LINE__, "GetCadTargetAssemblyDocument()", logLevelTrace, [&]() -> ProxyPtrT<cadDocumentC> {
                              dialogCommandC command(scriptingRoot_, "GetPlaceManagerTargetAssembly");
                              command.execute();
                              return TeskCadProxies::proxyFromVariant<cadDocumentC>(command.result("CadDocument"));
                          });
}

ProxyPtrT<cadModelDefinitionC> cadPlacementManager2C::GetCadTargetAssemblyModelDefinition() {
    return logTracedCallT(kManagerSource,
                          "class ProxyPtrT<class TeskCadProxies::cadModelDefinitionC> __cdecl "
                          "TeskCadXchg::cadPlacementManager2C::GetCadTargetAssemblyModelDefinition(void)",
                          __LINE__, "GetCadTargetAssemblyModelDefinition()", logLevelTrace,
                          [&]() -> ProxyPtrT<cadModelDefinitionC> {
                              dialogCommandC command(scriptingRoot_, "GetPlaceManagerTargetAssembly");
                              command.execute();
                              return TeskCadProxies::proxyFromVariant<cadModelDefinitionC>(
                                  command.result("CadModelDefinition"));
                          });
}

ProxyPtrT<cadModelRepresentationC> cadPlacementManager2C::GetCadTargetAssemblyModelRepresentation() {
    return logTracedCallT(kManagerSource,
                          "class ProxyPtrT<class TeskCadProxies::cadModelRepresentationC> __cdecl "
                          "TeskCadXchg::cadPlacementManager2C::GetCadTargetAssemblyModelRepresentation(void)",
                          __LINE__, "GetCadTargetAssemblyModelRepresentation()", logLevelTrace,
                          [&]() -> ProxyPtrT<cadModelRepresentationC> {
                              dialogCommandC command(scriptingRoot_, "GetPlaceManagerTargetAssembly");
                              command.execute();
                              return TeskCadProxies::proxyFromVariant<cadModelRepresentationC>(
                                  command.result("CadModelRepresentation"));
                          });
}

// Built from the meta node of the placed document; with no node it returns a default-constructed
// document, which the negative-part checks then receive.
m3dDocumentC cadPlacementManager2C::GetM3dDocument() {
    return logTracedCallT(kManagerSource, "class m3dDocumentC __cdecl TeskCadXchg::cadPlacementManager2C::GetM3dDocument(void)",
                          __LINE__, "GetM3dDocument()", logLevelTrace, [&]() -> m3dDocumentC {
                              metaTreePtrT node = placedMetaNode(scriptingRoot_);
                              if (!node) return m3dDocumentC();
                              // The view and the document both use 0 as their second argument, the
                              // same as GetShellDocument.
                              metaObjectC view(node, 0);
                              return m3dDocumentC(view, 0);
                          });
}

// Same meta node as GetM3dDocument, seen as a shell document instead.
pShellDocBaseC cadPlacementManager2C::GetShellDocument() {
    return logTracedCallT(kManagerSource,
                          "class pShellDocBaseC __cdecl TeskCadXchg::cadPlacementManager2C::GetShellDocument(void)",
                          __LINE__, "GetShellDocument()", logLevelTrace, [&]() -> pShellDocBaseC {
                              metaTreePtrT node = placedMetaNode(scriptingRoot_);
                              if (!node) return pShellDocBaseC();
                              metaObjectC view(node, 0);
                              return pShellDocBaseC(view, 0);
                          });
}

// pResult is written only when a part is reached, so an empty assembly leaves it as it was;
// callers set it first, as CalculatePartConnectionPlacementOffset does.
unsigned cadPlacementManager2C::HasModelNegativeParts(bool& pResult) {
    return logTracedCallT(kManagerSource,
                          "unsigned int __cdecl TeskCadXchg::cadPlacementManager2C::HasModelNegativeParts(bool &)",
                          __LINE__, "HasModelNegativeParts(pResult)", logLevelTrace,
                          [&]() -> unsigned { return InternalHasModelNegativeParts(GetM3dDocument(), pResult); });
}

// Depth-first search that stops at the first negative part. A nonzero status from any level is
// passed straight up.
unsigned cadPlacementManager2C::InternalHasModelNegativeParts(const m3dDocumentC& document, bool& pResult) {
    return logTracedCallT(
        kManagerSource,
        "unsigned int __cdecl TeskCadXchg::cadPlacementManager2C::InternalHasModelNegativeParts(const class "
        "m3dDocumentC,bool &)",
        __LINE__, "InternalHasModelNegativeParts(document, pResult)", logLevelTrace, [&]() -> unsigned {
            // One level per sub-assembly: a guard bounds it, and a tree
            // nested too deep answers the failure before any member is
            // looked at.
            m3dNestingGuardC nesting(document.getTreePtr(), "cadPlacementManager2C::InternalHasModelNegativeParts");
            // A tree nested too deep returns 1 before its members are looked at.
            if (!nesting.measureFirst()) return 1u;
            // Any node that is not an assembly is treated as a part below.
            if (isAssemblyNode(document.getTreePtr())) {
                m3dMembersC members = m3dAsmC(document, 0).getMembers();
                for (int index = 0; index < members.getCount(m3dMemberC::typeKey()); ++index) {
                    m3dDocumentC member = members.getMember(index).getDocument();
                    // A failure in a member ends the whole search with status 1.
                    if (InternalHasModelNegativeParts(member, pResult) != 0) return 1u;
                    // Stops at the first member whose subtree holds a negative part; the remaining
                    // members are not visited.
                    if (pResult) return 0u;
                }
                return 0u;
            }
            // Leaf case: the answer is whether this single part is negative.
            pResult = m3dPartC(document, 0).isNegative();
            return 0u;
        });
}

// Collects every negative part in depth-first member order. It appends to pResults without
// clearing it first.
unsigned cadPlacementManager2C::InternalGetModelNegativeParts(const m3dDocumentC& document,
                                                              pageMemC<m3dPartC>& pResults) {
    return logTracedCallT(
        kManagerSource,
        "unsigned int __cdecl TeskCadXchg::cadPlacementManager2C::InternalGetModelNegativeParts(const class "
        "m3dDocumentC,class pageMemC<class m3dPartC> &)",
        __LINE__, "InternalGetModelNegativeParts(document, pResults)", logLevelTrace, [&]() -> unsigned {
            // One level per sub-assembly: a guard bounds it, and a tree
            // nested too deep answers the failure before any member is
            // looked at.
            m3dNestingGuardC nesting(document.getTreePtr(), "cadPlacementManager2C::InternalGetModelNegativeParts");
            if (!nesting.measureFirst()) return 1u;
            if (isAssemblyNode(document.getTreePtr())) {
                m3dMembersC members = m3dAsmC(document, 0).getMembers();
                for (int index = 0; index < members.getCount(m3dMemberC::typeKey()); ++index) {
                    m3dDocumentC member = members.getMember(index).getDocument();
                    // A failure in any member aborts with 1, but keeps the parts already appended.
                    if (InternalGetModelNegativeParts(member, pResults) != 0) return 1u;
                }
                return 0u;
            }
            // The appended part is built from the tree of the node itself.
            if (document.isNegative()) pResults.append(m3dPartC(document.getTreePtr(), 0));
            return 0u;
        });
}

// Not traced itself; the status comes from the internal walk.
unsigned cadPlacementManager2C::GetModelNegativeParts(pageMemC<m3dPartC>& pResults) {
    return InternalGetModelNegativeParts(GetM3dDocument(), pResults);
}

// True only when the placed document is itself a negative part; an assembly gives false even when
// it contains negative parts.
bool cadPlacementManager2C::IsNegativeObjectPlacement() {
    return logTracedCallT(kManagerSource, "bool __cdecl TeskCadXchg::cadPlacementManager2C::IsNegativeObjectPlacement(void)",
                          __LINE__, "IsNegativeObjectPlacement()", logLevelTrace, [&]() -> bool {
                              m3dDocumentC document = GetM3dDocument();
                              // A key other than the part key, including that of an empty
                              // document, gives false without asking isNegative.
                              if (!metaObjectC(document.getTreePtr(), 0).keyEquals(m3dPartC::typeKey())) return false;
                              return m3dPartC(document, 0).isNegative();
                          });
}

// Gives the offset along the connection axis, in target units; the result is 0 when the model has
// no negative parts.
unsigned cadPlacementManager2C::CalculatePartConnectionPlacementOffset(const cadPlacementC& placement,
                                                                       double targetUnitFactor, double& pOutResult) {
    return logTracedCallT(
        kManagerSource,
        "unsigned int __cdecl TeskCadXchg::cadPlacementManager2C::CalculatePartConnectionPlacementOffset(const "
        "class TeskCadXchg::cadPlacementC &,double,double &)",
        __LINE__, "CalculatePartConnectionPlacementOffset(placement, targetUnitFactor, pOutResult)", logLevelTrace,
        [&]() -> unsigned {
            bool negative = false;
            // Status 1 here means the nesting guard tripped somewhere in the tree.
            if (HasModelNegativeParts(negative) != 0) return 1u;
            if (!negative) {
                pOutResult = 0.0;
                return 0u;
            }
            // Its status is not checked; a walk that aborted leaves only the parts it had
            // collected by then.
            pageMemC<m3dPartC> parts;
            GetModelNegativeParts(parts);

            // A parameter that is missing or fails to read leaves an empty variant, so each read
            // below falls back to its own default.
            auto value = [&](const char* name) {
                cadPlacementParameterC parameter;
                placement.GetParameter(mzComStringC(name), parameter);
                mzComVariantC result;
                parameter.GetValue(result);
                return result;
            };
            double unitBase = 1.0;
            // Without a readable unit base, the factor is 1.0, which leaves the offset unscaled.
            if (value("UnitBase").getDouble(&unitBase) != 0) unitBase = 1.0;
            const TeskCadProxies::matrixC4x4<double> frame =
                TeskCadProxies::matrixFromVariant(value("ConnectionPointPositionInWorld"));
            mzComStringC directionName;
            value("DirectionName").getString(&directionName);
            int directionNegative = 0;
            if (value("DirectionNegative").getInt(&directionNegative) != 0) directionNegative = 0;

            double direction[3] = {0.0, 0.0, 0.0};
            int row = -1;
            // Chooses a matrix row as the axis: "X" picks row 0, "Y" row 1 and "Z" row 2. Any
            // other name keeps the zero direction, which makes every projection 0 and so the final
            // result 0.
            if (directionName == mzComStringC("X"))
                row = 0;
            else if (directionName == mzComStringC("Y"))
                row = 1;
            else if (directionName == mzComStringC("Z"))
                row = 2;
            if (row >= 0)
                for (int c = 0; c < 3; ++c) direction[c] = frame.m[row * 4 + c];
            // The translation row of the frame, which is the connection point in world
            // coordinates.
            const double position[3] = {frame.m[12], frame.m[13], frame.m[14]};
            // Starts as the connection point's coordinate along the axis.
            pOutResult = dot3(position, direction);

            // Both values start at 0, so only parts that reach past 0 along the axis can change
            // them.
            double largest = 0.0;
            double previous = 0.0;
            // For each negative part, finds how far its box reaches along the axis in world
            // coordinates, keeping the largest reach and the value it replaced.
            for (uint64_t i = 0; i < parts.size(); ++i) {
                m3dPartC& part = parts[i];
                double matrix[16];
                // The matrix comes from the member node that is the part's parent, placing the
                // part's box within the model.
                m3dMemberC(metaObjectC(part.getTreePtr(), 0).getParent(), 0).getMatrix(matrix);
                mObjPoints3dC points = part.getBoundingBox().getPoints();
                double corner[2][3];
                for (int k = 0; k < 2; ++k) {
                    double raw[3] = {0.0, 0.0, 0.0};
                    int found = 0;
                    points.getPoint(k).getPoint3d(raw, &found);
                    // A corner that cannot be read is taken as the origin, so it lands on the
                    // member's translation.
                    if (!found) raw[0] = raw[1] = raw[2] = 0.0;
                    transformPoint(raw, matrix, corner[k]);
                }
                const double a = dot3(corner[0], direction);
                const double b = dot3(corner[1], direction);
                // The farther of the two box corners along the axis.
                const double d = a > b ? a : b;
                // previous holds the largest value before the latest increase, not the second
                // largest overall. For example, reaches of 5, 3, 8 give previous 5 and largest 8,
                // while reaches of 8, 5 leave previous 0.
                if (d > largest) {
                    previous = largest;
                    largest = d;
                }
            }
            // With no earlier maximum, previous takes the largest value. For reaches of 8 and 5,
            // both become 8.
            if (previous == 0.0) previous = largest;
            // Example: position 100, reaches 40 then 60 give largest 60 and previous 40; since 100
            // > 40, the offset becomes 40.
            if (pOutResult > previous) pOutResult -= largest;
            // Flips the sign for a negative direction, so the 40 from the example above becomes
            // -40.
            if (directionNegative != 0) pOutResult = -pOutResult;
            // Scales by unitBase / targetUnitFactor; with unitBase 1000 and targetUnitFactor 1, an
            // offset of 0.04 becomes 40.
            pOutResult = pOutResult * unitBase / targetUnitFactor;
            return 0u;
        });
}

}  // namespace TeskCadXchg
