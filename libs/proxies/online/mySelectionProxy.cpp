/*
 * Implements the selection scripting object. A static method table registers four script methods
 * with the proxy family, and proxyAutoRegisterT registers the class itself. interActiveSelect
 * starts the shared locate command with a filter for the requested type and shows a prompt dialog.
 * The locate command fills the selector through AddSelection, and getSelections returns the picks
 * wrapped as scripting proxies. cleanUp and test empty the picks and stop picking, and the
 * destructor stops a locate command that still fills this object.
 */
#include "mySelectionProxy.h"

#include "TeskCadCommDialogs.h"
#include "TeskCadCommLog.h"
#include "TeskCadWinComUtils.h"
#include "cadProxyFamily.h"
#include "proxyFactory.h"
#include "seAddInShared.h"
#include "seApplicationUtils.h"
#include "seLocateCommand.h"

namespace {

// The variant list of a script variable, written back after the call.
struct takeVariantArrayRefT {
    typedef mzComVariantArrayC* type;
    typedef mzComVariantArrayC declared;
    // The bool parameter is ignored; the returned pointer is what interActiveSelect receives as
    // its last argument.
    static mzComVariantArrayC* take(proxyAutoTypeCastC& argument, bool) {
        return &argument.bindByReference<mzComVariantArrayC>();
    }
};

using TeskCadProxies::familyMethod;
using TeskCadProxies::familyMethodTaking;
using TeskCadProxies::takeAsT;

const proxyMethodEntryS* mySelectionProxyMethods() {
    // Each entry's number is its count of script arguments, and interActiveSelect's six argument
    // takers match its parameters in order. The static table is built on the first call and ends
    // with familyTableEnd.
    static const proxyMethodEntryS methods[] = {
        familyMethod<&mySelectionProxyC::test>("test", 0),
        familyMethod<&mySelectionProxyC::cleanUp>("cleanUp", 0),
        familyMethodTaking<&mySelectionProxyC::interActiveSelect, takeAsT<mzComStringC>, takeAsT<mzComStringC>,
                           takeAsT<mzComStringC>, takeAsT<int>, takeAsT<int>, takeVariantArrayRefT>(
            "interActiveSelect", 6),
        familyMethod<&mySelectionProxyC::getSelections>("getSelections", 0),
        TeskCadProxies::familyTableEnd,
    };
    return methods;
}

// It is defined at namespace scope, so it is constructed when the module initialises.
proxyAutoRegisterT<mySelectionProxyC> registerMySelectionProxy;

// The locate filter entries of a selection type (compared case-sensitively).
std::vector<int> filterOfType(const mzComStringC& type) {
    // Only the exact lowercase words match: "Face" or "component" gives an empty list, so the
    // filter is only cleared.
    std::string text = type.toStdString();
    if (text == "all") return {32, 31, 23, 33, 35, 67, 51};
    if (text == "face") return {32};
    if (text == "edge") return {31};
    return {};
}

}  // namespace

mySelectionProxyC::mySelectionProxyC(seCom::dispatchPtrT application) : mySelectorC(std::move(application)) {}

mySelectionProxyC::~mySelectionProxyC() {
    // A locate command must not outlive the selector it fills.
    if (runningLocateCommand && runningLocateCommand->selector == this) {
        try {
            // Stopping may throw a COM error or anything else; both are logged at level 40000 so
            // the destructor does not throw.
            stopLocateCommand(m_application);
        } catch (const _com_error& e) {
            ADDIN_LOG(40000, mzComStringC("stopping the locate command failed: 0x") +
                                 mzComStringC::number(int(e.Error()), 16));
        } catch (...) {
            ADDIN_LOG(40000, mzComStringC("stopping the locate command failed"));
        }
        // The selector is checked again because stopping may fail and leave the command alive;
        // clearing its pointer keeps it from calling into the destroyed object.
        if (runningLocateCommand && runningLocateCommand->selector == this) runningLocateCommand->selector = nullptr;
    }
}

const proxyClassInfoS& mySelectionProxyC::classInfo() {
    static const proxyClassInfoS* const bases[] = {&proxyObjectC::classInfo(), nullptr};
    // The base list names only proxyObjectC, not mySelectorC, and the method table comes from
    // mySelectionProxyMethods.
    static const proxyClassInfoS info = {"mySelectionProxyC", &TeskCadProxies::familyCast, bases,
                                         mySelectionProxyMethods(), nullptr, 0, nullptr};
    return info;
}

const proxyClassInfoS& mySelectionProxyC::getClassInfo() { return classInfo(); }

const mzIIDS& mySelectionProxyC::interfaceId() {
    // The id is derived from the class name and built once.
    static const mzIIDS id(classInfo().className);
    return id;
}

long mySelectionProxyC::AddSelection(IDispatch* object, int button, double x, double y, double z, IDispatch*) {
    logFrameC frame("dmaddin", __func__, __LINE__, "AddSelection", 5000);
    // It returns 0 for every button, including button 2, which empties the picks.
    addOrToggle(object, button, x, y, z);
    return 0;
}

void mySelectionProxyC::SwitchOnLocateCommand(bool on, const mzComStringC& type) {
    logFrameC frame("dmaddin", __func__, __LINE__, "startLocateCommand", 5000);
    ClearSelection();
    if (!on) {
        stopLocateCommand(m_application);
        return;
    }
    // A command that is already running keeps its filter and selector, and the type is then
    // ignored.
    if (runningLocateCommand) return;
    startLocateCommand(m_application, this);
    if (!runningLocateCommand) return;
    runningLocateCommand->ClearLocateFilter();
    for (int entry : filterOfType(type)) runningLocateCommand->AddLocateFilter(entry);
}

int mySelectionProxyC::test() {
    // Shows a modal message box, then empties the picks and stops picking; the result is 1 in
    // every case.
    MessageBoxW(nullptr, L"Hello", L"Hello", MB_OK);
    ClearSelection();
    SwitchOnLocateCommand(false, mzComStringC(""));
    return 1;
}

int mySelectionProxyC::cleanUp() {
    ClearSelection();
    // When switching off, the type argument is not used.
    SwitchOnLocateCommand(false, mzComStringC(""));
    return 1;
}

mzComStringC mySelectionProxyC::interActiveSelect(const mzComStringC& type, const mzComStringC& prompt,
                                                  const mzComStringC&, int, int, mzComVariantArrayC*) {
    // Type "component" shows the prompt without starting a locate command. Any other type starts
    // one, and an unknown type gets an empty filter.
    if (type.toStdString() != "component") SwitchOnLocateCommand(true, type);
    setStatusText(m_application, prompt);
    // The script receives the dialog's answer text. The locate command is not stopped here, so
    // picks are read later through getSelections.
    return TeskCadComm::showTVNMessageBox(translateAddinString("Quorvane"), prompt, mzComStringC("okcancel"),
                                          mzComStringC("information"), mzComStringC(""), mzComStringC(""));
}

mzComVariantArrayC mySelectionProxyC::getSelections() {
    mzComVariantArrayC list;
    // Each pick becomes one entry in pick order. A pick that cannot be wrapped yields a null entry
    // rather than being dropped, so indices still match the picks.
    for (auto& object : m_objects) {
        mzIDispatchC wrapped = TeskCadWin::createScriptingProxy(object);
        if (wrapped)
            list.append(TeskCadProxies::variantFromDispatch(wrapped));
        else
            list.append(mzComVariantC(static_cast<mzIUnknown*>(nullptr)));
    }
    return list;
}
