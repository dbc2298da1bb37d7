// The place-manager dialog driver and the placement strategy base.
#include "TeskCadXchgPlacementManager2.h"

#include "TeskCadCommLog.h"
#include "TeskCadXchgPlacementStrategy.h"
#include "cadCommand.h"
#include "cadCommandManager.h"
#include "cadOptionManager.h"
#include "cadProxyFamily.h"
#include "cadScriptingRoot.h"
#include "proxyAutoTypeCast.h"
#include "proxyFactory.h"

namespace TeskCadXchg {

using TeskCadProxies::cadCommandC;
using TeskCadProxies::cadCommandManagerC;
using TeskCadProxies::cadScriptingRootC;

namespace {

const char kManagerSource[] = "TeskCadXchg\\TeskCadXchgPlacementManager2";

// Static instances, so whatever proxyAutoRegisterT does for each of the two classes happens during
// static initialization, before any manager or strategy object is built.
proxyAutoRegisterT<cadPlacementManager2C> registerCadPlacementManager2;
proxyAutoRegisterT<cadPlacementStrategyC> registerCadPlacementStrategy;

// These are the cast entries stored in each classInfo. The static_cast moves from proxyObjectC* to
// the derived type and does no check, so the caller must pass an object that really is of that
// class.
void* castToManager(proxyObjectC* object) { return static_cast<cadPlacementManager2C*>(object); }
void* castToStrategy(proxyObjectC* object) { return static_cast<cadPlacementStrategyC*>(object); }

// The entry behind "OnDialogClosed" in the manager's method table. It declares an int result, then
// fills it with 1 or lets the exception from OnDialogClosedChecked pass. A null target leaves
// result unset. The parameter list and the trailing bool are not read.
void onDialogClosedStub(void* target, proxyAutoParaListC&, proxyAutoTypeCastC& result, proxyTypeListT& types, bool) {
    types = proxyTypeListOf<int>();
    if (target) result.setInt(static_cast<cadPlacementManager2C*>(target)->OnDialogClosedChecked());
}

// Pairs of parameter name and value. runDialogCommand calls SetParameter on them in the order
// written.
typedef std::initializer_list<std::pair<const char*, mzComVariantC>> parametersT;

// One dialog command: a fresh command of the root's command manager, its
// parameters in order, executed; the named results read into results.
void runDialogCommand(const ProxyPtrT<cadScriptingRootC>& root, const char* name, parametersT parameters,
                      std::initializer_list<std::pair<const char*, mzComVariantC*>> results = {}) {
    // Each missing link throws the same "Call on NULL object" exception, so a caller cannot tell
    // which one was null. Before InternalInitialize, or after InternalDeinitialize,
    // m_scriptingRoot is null and every dialog method ends here.
    if (!root) throwProxyExecuteException(mzComStringC("Call on NULL object"), mzComStringC("Invoke"), 1);
    ProxyPtrT<cadCommandManagerC> manager = root->GetCommandManager();
    if (!manager) throwProxyExecuteException(mzComStringC("Call on NULL object"), mzComStringC("Invoke"), 1);
    ProxyPtrT<cadCommandC> command = manager->GetCommand(root, mzComStringC(name));
    if (!command) throwProxyExecuteException(mzComStringC("Call on NULL object"), mzComStringC("Invoke"), 1);
    for (const auto& parameter : parameters) command->SetParameter(mzComStringC(parameter.first), parameter.second);
    // Results are read only after Execute returns. If Execute throws, no caller variant is
    // written.
    command->Execute();
    // Each named result overwrites the caller's variant, whatever it held before.
    for (const auto& result : results) *result.second = command->GetResult(mzComStringC(result.first));
}

// A null object becomes a variant holding a null IUnknown. Otherwise the object's controlling
// object is passed, not the proxyObjectC pointer itself.
mzComVariantC objectValue(proxyObjectC* object) {
    if (!object) return mzComVariantC(static_cast<mzIUnknown*>(nullptr));
    return mzComVariantC(static_cast<mzIUnknown*>(object->getControllingObject()));
}

}  // namespace

// --- Dialog driver ------------------------------------------------------------------------

cadPlacementManager2C::cadPlacementManager2C() = default;
// The destructor only drops the root. It sends no dialog command, so unregistering strategies and
// clearing the callback happen only in InternalDeinitialize.
cadPlacementManager2C::~cadPlacementManager2C() { m_scriptingRoot.release(); }

// Function-local statics are built once, on the first call. The base list holds proxyObjectC and
// ends with nullptr. The method table ends with an all-null entry.
const proxyClassInfoS& cadPlacementManager2C::classInfo() {
    static const proxyClassInfoS* const bases[] = {&proxyObjectC::classInfo(), nullptr};
    // "OnDialogClosed" is the one name listed. A call by that name reaches onDialogClosedStub.
    static const proxyMethodEntryS methods[] = {
        {"OnDialogClosed", proxyKindCall, 0, &onDialogClosedStub},
        {nullptr, 0, 0, nullptr},
    };
    static const proxyClassInfoS info = {"cadPlacementManager2C", &castToManager, bases, methods, nullptr, 0, nullptr};
    return info;
}

const proxyClassInfoS& cadPlacementManager2C::getClassInfo() { return classInfo(); }

// The id is built from the class name string alone, once, on first use.
const mzIIDS& cadPlacementManager2C::interfaceId() {
    static const mzIIDS id(classInfo().className);
    return id;
}

// The base accepts every close by returning 0. An override that returns non-zero makes
// OnDialogClosedChecked throw.
unsigned cadPlacementManager2C::OnDialogClosed() { return 0; }

int cadPlacementManager2C::OnDialogClosedChecked() {
    if (OnDialogClosed() != 0)
        throwProxyExecuteException(mzComStringC("Error in OnDialogClosed"), mzComStringC("OnDialogClosed"), 1);
    return 1;
}

unsigned cadPlacementManager2C::InternalInitialize(ProxyPtrT<cadScriptingRootC> pScriptingRoot, int iAutoRepeatMode,
                                                   int iNegativePartsMode) {
    // The body runs inside logTracedCallT together with the source, the function, the line and the
    // call text. The method returns what logTracedCallT returns. The body reports failure only by
    // the exceptions of runDialogCommand.
    return logTracedCallT(kManagerSource, __func__, __LINE__,
                          "InternalInitialize(pScriptingRoot, iAutoRepeatMode, iNegativePartsMode)", 5000,
                          [&]() -> unsigned {
                              // The root is stored before any command, because runDialogCommand
                              // reads it. It stays stored even if the configure command then
                              // throws.
                              m_scriptingRoot = pScriptingRoot;
                              int preview = 0;
                              // Preview is 1 only when an option manager exists and the Placement
                              // option "PL_DisplayPreviewImages" is exactly "1". "true", " 1", or
                              // no option manager at all gives 0.
                              if (auto options = m_scriptingRoot->GetOptionManager())
                                  preview = options->GetStringOption(mzComStringC("Placement"),
                                                                     mzComStringC("PL_DisplayPreviewImages"))
                                                        .toStdString() == "1"
                                                ? 1
                                                : 0;
                              // Four parameters go in this order. Callback carries this manager's
                              // controlling object, which is how the dialog's "OnDialogClosed"
                              // call can reach this object.
                              runDialogCommand(m_scriptingRoot, "ConfigurePlaceManagerDialog",
                                               {{"AllowAutoRepeat", mzComVariantC(iAutoRepeatMode)},
                                                {"NegativePartsHandlingMode", mzComVariantC(iNegativePartsMode)},
                                                {"DisplayPreviewImages", mzComVariantC(preview)},
                                                {"Callback", objectValue(this)}});
                              return 0;
                          });
}

unsigned cadPlacementManager2C::InternalDeinitialize() {
    return logTracedCallT(kManagerSource, __func__, __LINE__, "InternalDeinitialize()", 5000, [&]() -> unsigned {
        mzComVariantC countValue;
        runDialogCommand(m_scriptingRoot, "GetCountPlacementStrategies", {}, {{"Count", &countValue}});
        int count = 0;
        // A Count that does not convert to an int counts as 0, so the loop below does not run.
        if (countValue.toInt(&count) != 0) count = 0;
        // The loop runs from count-1 down to 0; for example, a count of 3 asks for index 2, then
        // 1, then 0. Each strategy is unregistered before the next lower index is fetched.
        for (int index = count - 1; index >= 0; --index) {
            mzComVariantC strategy;
            runDialogCommand(m_scriptingRoot, "GetPlacementStrategyByIndex", {{"Index", mzComVariantC(index)}},
                             {{"Strategy", &strategy}});
            mzComPtrT<mzIUnknown> object;
            // A Strategy result that is not an object becomes a null pointer.
            // UnregisterPlacementStrategy is still sent, with that null.
            if (strategy.toObject(&object) != 0) object = mzComPtrT<mzIUnknown>();
            runDialogCommand(m_scriptingRoot, "UnregisterPlacementStrategy",
                             {{"Strategy", mzComVariantC(static_cast<mzIUnknown*>(object.get()))}});
        }
        // The reset sends zeros and an empty Callback variant. Unlike the configure step in
        // InternalInitialize, DisplayPreviewImages is not sent.
        runDialogCommand(m_scriptingRoot, "ConfigurePlaceManagerDialog",
                         {{"AllowAutoRepeat", mzComVariantC(0)},
                          {"NegativePartsHandlingMode", mzComVariantC(0)},
                          {"Callback", mzComVariantC()}});
        // The root is released last, after every command that needs it. From here on, all dialog
        // methods throw at the null check.
        m_scriptingRoot.release();
        return 0;
    });
}

unsigned cadPlacementManager2C::RegisterStrategy(mzComObjPtrT<cadPlacementStrategyC> strategy) {
    return logTracedCallT(kManagerSource, __func__, __LINE__, "RegisterStrategy(strategy)", 5000, [&]() -> unsigned {
        // The manager keeps no list of strategies; InternalDeinitialize asks the dialog which ones
        // it holds. A null strategy is still sent, as a null IUnknown.
        runDialogCommand(m_scriptingRoot, "RegisterPlacementStrategy", {{"Strategy", objectValue(strategy.get())}});
        return 0;
    });
}

unsigned cadPlacementManager2C::NotifyPlacementFinished(int succeeded) {
    return logTracedCallT(kManagerSource, __func__, __LINE__, "NotifyPlacementFinished(succeeded)", 5000,
                          [&]() -> unsigned {
                              runDialogCommand(m_scriptingRoot, "NotifyPlacementFinished",
                                               {{"Success", mzComVariantC(succeeded)}});
                              return 0;
                          });
}

unsigned cadPlacementManager2C::EndPlace() {
    return logTracedCallT(kManagerSource, __func__, __LINE__, "EndPlace()", 5000, [&]() -> unsigned {
        // Closing the dialog neither unregisters strategies nor releases the root;
        // InternalDeinitialize is still needed for that.
        runDialogCommand(m_scriptingRoot, "ClosePlaceManagerDialog", {});
        return 0;
    });
}

// Unlike the methods above, this one is not wrapped in logTracedCallT, so exceptions from
// runDialogCommand reach the caller directly.
bool cadPlacementManager2C::isDialogOpen() {
    mzComVariantC open;
    runDialogCommand(m_scriptingRoot, "GetPlaceManagerState", {}, {{"IsOpen", &open}});
    int value = 0;
    // IsOpen is read with getInt, where InternalDeinitialize uses toInt for Count. Any failed read
    // counts as closed.
    if (open.getInt(&value) != 0) value = 0;
    return value != 0;
}

mzComStringC cadPlacementManager2C::GetCadPlacedDocumentFileName() {
    mzComVariantC name;
    runDialogCommand(m_scriptingRoot, "GetPlaceManagerPlacedDocument", {}, {{"CadDocumentFileName", &name}});
    mzComStringC text;
    // A result that will not convert to a string gives an empty string, the same as an empty file
    // name.
    if (name.toString(&text) != 0) return mzComStringC();
    return text;
}

// --- Strategy base ----------------------------------------------------------------------------

cadPlacementStrategyC::cadPlacementStrategyC() = default;
cadPlacementStrategyC::~cadPlacementStrategyC() = default;

const proxyClassInfoS& cadPlacementStrategyC::classInfo() {
    static const proxyClassInfoS* const bases[] = {&proxyObjectC::classInfo(), nullptr};
    // Only the terminating entry is present, so no method of the strategy is listed by name.
    static const proxyMethodEntryS methods[] = {{nullptr, 0, 0, nullptr}};
    static const proxyClassInfoS info = {"cadPlacementStrategyC", &castToStrategy, bases, methods, nullptr, 0, nullptr};
    return info;
}

const proxyClassInfoS& cadPlacementStrategyC::getClassInfo() { return classInfo(); }

// As for the manager, the id comes from the class name, here "cadPlacementStrategyC".
const mzIIDS& cadPlacementStrategyC::interfaceId() {
    static const mzIIDS id(classInfo().className);
    return id;
}

}  // namespace TeskCadXchg
