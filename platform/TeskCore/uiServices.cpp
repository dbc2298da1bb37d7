// The catalog's user-interface services of the stand-in:
// - "iface.menuservice": "GetMenu" gives the catalog menu; on it "Open"
//   (1), the name and icon getters ("GetMenuName", "GetToolbarSmallIcon",
//   ...: texts), "GetMenuListForEnvironment" (environment) gives the list of
//   that environment (empty when the test gave it no items), "ExecuteMenu"
//   (key) runs the VBScript action the test gave the key (on the system's
//   VBScript engine, with the item "test" and, while the framework holds a
//   user application, the item "Application": that object, called by name,
//   as the catalog's scripts reach the CAD application's scripting object;
//   a script error fails the call with the script's description and line)
//   and answers 1, "TestMenu"
//   (key, text) true when the key is an item's;
//   a list answers "Count" and "Item" (index), an item the properties
//   "DisplayText", "DisplayShortText", "HelpText", "Key", "Parent",
//   "Separator", "Callback", "SmallIcon", "LargeIcon", "ExtraLargeIcon".
//   "TranslateResourceText" (text, application) answers the test's
//   translation of the text, else the catalog's own text of a message key
//   it knows (the measuring prompts "Msg_PartConn_..."), else the text
//   itself.
// - "iface.commservice": "ShowMessageBox" (four texts), "ShowAbout",
//   "ShowHelp" (topic), "openFileDialog" (three texts: the test's answer),
//   "GetWorkingDialog" (an object with "Show" (text) and "Hide"),
//   "EvalVBSExpression" (code: a VBScript expression evaluated by the
//   system's VBScript engine, scriptHost.h; a script error fails the call
//   with the script's description and line).
// - "iface.cadassistdlgmgr": "HasDialog" (name: 1 for "ConfirmUI", else 0),
//   "CreateDialog" (name: a dialog), on a dialog "SetProperty" (name,
//   value) and "ShowModal" (the test's answer, "ok" at first).
// Every call is journaled; the service switches make any of them fail.
#include <windows.h>

#include <map>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "comVariants.h"
#include "scriptTestItem.h"
#include "serviceObjects.h"

namespace teskcore {
namespace {

struct menuItemS {
    std::wstring environment;
    std::wstring text;
    int key = 0;
    bool separator = false;
    // An item given with its own help text, parent and icon answers them;
    // the others answer texts made from the display text.
    bool detailed = false;
    std::wstring help{}, parent{}, icon{};
};

std::mutex uiLock;
// The test's menu items, translations, odd answers and dialog answer; they
// live until the process ends.
std::vector<menuItemS>& menuItems() {
    static auto* items = new std::vector<menuItemS>();
    return *items;
}
std::map<std::wstring, std::wstring>& translations() {
    static auto* table = new std::map<std::wstring, std::wstring>();
    return *table;
}
// The VBScript actions of "ExecuteMenu", by key.
std::map<int, std::wstring>& menuActions() {
    static auto* actions = new std::map<int, std::wstring>();
    return *actions;
}
std::set<std::string>& oddAnswers() {
    static auto* calls = new std::set<std::string>();
    return *calls;
}
std::wstring& dialogAnswer() {
    static auto* answer = new std::wstring(L"ok");
    return *answer;
}

// The catalog's own texts of the message keys it knows; "%N" marks the
// places the caller fills.
const wchar_t* catalogText(const std::wstring& key) {
    static const std::map<std::wstring, const wchar_t*> texts = {
        {L"Msg_PartConn_001", L"faces"},
        {L"Msg_PartConn_002", L"edges"},
        {L"Msg_PartConn_003", L"parts"},
        {L"Msg_PartConn_004", L"Pick two %1 to measure their distance"},
        {L"Msg_PartConn_005", L"Pick %1 %2 to measure %3 distances"},
        {L"Msg_PartConn_006", L"Pick %1 to %2 %3 to measure %4 to %5 distances"},
        {L"Msg_PartConn_007", L"The number of picked objects does not fit the measurement"},
        {L"Msg_PartConn_012", L"Distances are measured in an assembly only"},
    };
    auto found = texts.find(key);
    return found == texts.end() ? nullptr : found->second;
}

bool odd(const char* call) {
    std::lock_guard<std::mutex> hold(uiLock);
    return oddAnswers().count(call) != 0;
}

unsigned newServiceResult(mzVariantCellS* result, serviceObjectC* object) {
    object->AddRef();
    unsigned rc = setResultObject(result, object);
    object->Release();
    return rc;
}

unsigned noServiceMember(const std::wstring& name, std::wstring& error) {
    error = L"no member " + name;
    return 1;
}

// ---------------------------------------------------------------------------
// The menu service.

class menuItemC final : public serviceObjectC {
public:
    explicit menuItemC(menuItemS item) : serviceObjectC(L"iface.menuservice", false), item_(std::move(item)) {}

protected:
    unsigned call(const std::wstring& name, unsigned flags, const callArgumentsC& arguments, mzVariantCellS* result,
                  std::wstring& error) override {
        if (!(flags & 2) || arguments.count() != 0) return noServiceMember(name, error);
        if (sameNoCase(name, L"Key"))
            return odd("Key") ? setResultString(result, L"no number") : setResultInt(result, item_.key);
        if (sameNoCase(name, L"Separator")) {
            if (odd("Separator")) return setResultString(result, L"perhaps");
            if (!result) return 1;
            return result->handle ? theVariantService()->setBool(result->handle, item_.separator)
                                  : theVariantService()->createBool(item_.separator, &result->handle);
        }
        if (sameNoCase(name, L"DisplayText") || sameNoCase(name, L"DisplayShortText"))
            return setResultString(result, item_.text);
        if (item_.detailed) {
            if (sameNoCase(name, L"HelpText")) return setResultString(result, item_.help);
            if (sameNoCase(name, L"Parent")) return setResultString(result, item_.parent);
            if (sameNoCase(name, L"ExtraLargeIcon")) return setResultString(result, item_.icon);
        }
        if (sameNoCase(name, L"HelpText")) return setResultString(result, L"help:" + item_.text);
        if (sameNoCase(name, L"Parent")) return setResultString(result, item_.environment);
        if (sameNoCase(name, L"Callback")) return setResultString(result, L"callback:" + item_.text);
        if (sameNoCase(name, L"SmallIcon") || sameNoCase(name, L"LargeIcon") ||
            sameNoCase(name, L"ExtraLargeIcon"))
            return setResultString(result, name + L":" + item_.text);
        return noServiceMember(name, error);
    }

private:
    menuItemS item_;
};

class menuListC final : public serviceObjectC {
public:
    explicit menuListC(std::vector<menuItemS> items)
        : serviceObjectC(L"iface.menuservice", false), items_(std::move(items)) {}

protected:
    unsigned call(const std::wstring& name, unsigned, const callArgumentsC& arguments, mzVariantCellS* result,
                  std::wstring& error) override {
        if (sameNoCase(name, L"Count") && arguments.count() == 0)
            return odd("Count") ? setResultString(result, L"several") : setResultInt(result, int(items_.size()));
        if (sameNoCase(name, L"Item") && arguments.count() == 1 && arguments.kind(0) == 2) {
            int index = 0;
            arguments.integer(0, index);
            if (index < 0 || size_t(index) >= items_.size()) {
                error = L"no item " + std::to_wstring(index);
                return 1;
            }
            return newServiceResult(result, new menuItemC(items_[size_t(index)]));
        }
        return noServiceMember(name, error);
    }

private:
    std::vector<menuItemS> items_;
};

class catalogMenuC final : public serviceObjectC {
public:
    catalogMenuC() : serviceObjectC(L"iface.menuservice", false) {}

protected:
    unsigned call(const std::wstring& name, unsigned, const callArgumentsC& arguments, mzVariantCellS* result,
                  std::wstring& error) override {
        if (sameNoCase(name, L"Open") && arguments.count() == 0)
            return odd("Open") ? setResultString(result, L"opened") : setResultInt(result, 1);
        if (sameNoCase(name, L"GetMenuListForEnvironment") && arguments.count() == 1) {
            std::wstring environment;
            if (!arguments.text(0, environment)) return noServiceMember(name, error);
            if (odd("GetMenuListForEnvironment")) return setResultInt(result, 7);
            std::vector<menuItemS> items;
            {
                std::lock_guard<std::mutex> hold(uiLock);
                for (const menuItemS& item : menuItems())
                    if (item.environment == environment) items.push_back(item);
            }
            return newServiceResult(result, new menuListC(std::move(items)));
        }
        if (sameNoCase(name, L"ExecuteMenu") && arguments.count() == 1 && arguments.kind(0) == 2) {
            int key = 0;
            arguments.integer(0, key);
            std::wstring action;
            {
                std::lock_guard<std::mutex> hold(uiLock);
                auto found = menuActions().find(key);
                if (found != menuActions().end()) action = found->second;
            }
            // The lock is not held while the script runs: it may call back
            // into the menu service.
            if (!action.empty()) {
                testedScriptC script;
                bool ready = script.ready();
                if (mzIUnknown* application = theUserApplication()) {
                    IDispatch* facade = comFacadeFor(application);
                    application->Release();
                    ready = ready && facade && script.host().addObject(L"Application", facade);
                    if (facade) facade->Release();
                }
                if (!ready || !script.host().run(action)) {
                    error = script.host().error().text();
                    return 1;
                }
            }
            return setResultInt(result, 1);
        }
        if (sameNoCase(name, L"TestMenu") && arguments.count() == 2 && arguments.kind(0) == 2) {
            int key = 0;
            arguments.integer(0, key);
            bool known = false;
            {
                std::lock_guard<std::mutex> hold(uiLock);
                for (const menuItemS& item : menuItems()) known = known || item.key == key;
            }
            if (!result) return 1;
            return result->handle ? theVariantService()->setBool(result->handle, known)
                                  : theVariantService()->createBool(known, &result->handle);
        }
        for (const wchar_t* getter : {L"GetMenuName", L"GetMenuSmallIcon", L"GetMenuLargeIcon",
                                      L"GetMenuExtraLargeIcon", L"GetToolbarName", L"GetToolbarSmallIcon",
                                      L"GetToolbarLargeIcon", L"GetToolbarExtraLargeIcon"})
            if (sameNoCase(name, getter) && arguments.count() == 0) return setResultString(result, L"Quorvane:" + name);
        return noServiceMember(name, error);
    }
};

class menuServiceC final : public serviceObjectC {
public:
    menuServiceC() : serviceObjectC(L"iface.menuservice", true) {}

protected:
    unsigned call(const std::wstring& name, unsigned, const callArgumentsC& arguments, mzVariantCellS* result,
                  std::wstring& error) override {
        if (sameNoCase(name, L"GetMenu") && arguments.count() == 0) return newServiceResult(result, new catalogMenuC());
        if (sameNoCase(name, L"TranslateResourceText") && arguments.count() == 2) {
            std::wstring text, application;
            if (!arguments.text(0, text) || !arguments.text(1, application)) return noServiceMember(name, error);
            std::wstring translation = text;
            {
                std::lock_guard<std::mutex> hold(uiLock);
                auto found = translations().find(text);
                if (found != translations().end()) translation = found->second;
                else if (const wchar_t* own = catalogText(text)) translation = own;
            }
            return setResultString(result, translation);
        }
        return noServiceMember(name, error);
    }
};

// ---------------------------------------------------------------------------
// The comm service and the dialog manager.

class workingDialogC final : public serviceObjectC {
public:
    workingDialogC() : serviceObjectC(L"iface.commservice", false) {}

protected:
    unsigned call(const std::wstring& name, unsigned, const callArgumentsC& arguments, mzVariantCellS* result,
                  std::wstring& error) override {
        if ((sameNoCase(name, L"Show") && arguments.count() == 1) || (sameNoCase(name, L"Hide") && arguments.count() == 0))
            return setResultInt(result, 1);
        return noServiceMember(name, error);
    }
};

class commServiceC final : public serviceObjectC {
public:
    commServiceC() : serviceObjectC(L"iface.commservice", true) {}

protected:
    unsigned call(const std::wstring& name, unsigned, const callArgumentsC& arguments, mzVariantCellS* result,
                  std::wstring& error) override {
        int n = arguments.count();
        if (sameNoCase(name, L"ShowMessageBox") && n == 4) return setResultInt(result, 1);
        if ((sameNoCase(name, L"ShowAbout") && n == 0) || (sameNoCase(name, L"ShowHelp") && n == 1))
            return setResultInt(result, 1);
        if (sameNoCase(name, L"openFileDialog") && n == 3) {
            std::lock_guard<std::mutex> hold(uiLock);
            return setResultString(result, dialogAnswer());
        }
        if (sameNoCase(name, L"GetWorkingDialog") && n == 0) return newServiceResult(result, new workingDialogC());
        if (sameNoCase(name, L"EvalVBSExpression") && n == 1) {
            std::wstring code;
            if (!arguments.text(0, code)) return noServiceMember(name, error);
            testedScriptC script;
            if (script.ready() && script.host().evaluate(code, result)) return 0;
            error = script.host().error().text();
            return 1;
        }
        return noServiceMember(name, error);
    }
};

class assistDialogC final : public serviceObjectC {
public:
    assistDialogC() : serviceObjectC(L"iface.cadassistdlgmgr", false) {}

protected:
    unsigned call(const std::wstring& name, unsigned, const callArgumentsC& arguments, mzVariantCellS* result,
                  std::wstring& error) override {
        if (sameNoCase(name, L"SetProperty") && arguments.count() == 2) {
            std::wstring property;
            if (!arguments.text(0, property)) return noServiceMember(name, error);
            return setResultInt(result, 1);
        }
        if (sameNoCase(name, L"ShowModal") && arguments.count() == 0) {
            std::lock_guard<std::mutex> hold(uiLock);
            return setResultString(result, dialogAnswer());
        }
        return noServiceMember(name, error);
    }
};

class dialogManagerC final : public serviceObjectC {
public:
    dialogManagerC() : serviceObjectC(L"iface.cadassistdlgmgr", true) {}

protected:
    unsigned call(const std::wstring& name, unsigned, const callArgumentsC& arguments, mzVariantCellS* result,
                  std::wstring& error) override {
        std::wstring dialog;
        if (arguments.count() != 1 || !arguments.text(0, dialog)) return noServiceMember(name, error);
        if (sameNoCase(name, L"HasDialog")) return setResultInt(result, dialog == L"ConfirmUI" ? 1 : 0);
        if (sameNoCase(name, L"CreateDialog")) {
            if (dialog != L"ConfirmUI") {
                error = L"no dialog " + dialog;
                return 1;
            }
            return newServiceResult(result, new assistDialogC());
        }
        return noServiceMember(name, error);
    }
};

}  // namespace

mzIUnknown* newUiNamedService(const char* name) {
    if (_stricmp(name, "iface.menuservice") == 0) return new menuServiceC();
    if (_stricmp(name, "iface.commservice") == 0) return new commServiceC();
    if (_stricmp(name, "iface.cadassistdlgmgr") == 0) return new dialogManagerC();
    return nullptr;
}

}  // namespace teskcore

extern "C" {

// Back to the start: no menu items or actions, no translations, no odd
// answers, the dialogs answer "ok".
__declspec(dllexport) void tcTestUiReset() {
    std::lock_guard<std::mutex> hold(teskcore::uiLock);
    teskcore::menuItems().clear();
    teskcore::translations().clear();
    teskcore::oddAnswers().clear();
    teskcore::menuActions().clear();
    teskcore::dialogAnswer() = L"ok";
}
// "ExecuteMenu" with the key runs the VBScript statements from now on (an
// empty or null text: no action).
__declspec(dllexport) void tcTestMenuSetAction(int key, const wchar_t* vbscript) {
    std::lock_guard<std::mutex> hold(teskcore::uiLock);
    if (vbscript && *vbscript)
        teskcore::menuActions()[key] = vbscript;
    else
        teskcore::menuActions().erase(key);
}
// Appends an item to the menu list of the environment.
__declspec(dllexport) void tcTestMenuAddItem(const wchar_t* environment, const wchar_t* text, int key, int separator) {
    std::lock_guard<std::mutex> hold(teskcore::uiLock);
    teskcore::menuItems().push_back(
        {environment ? environment : L"", text ? text : L"", key, separator != 0});
}
// Appends an item with its help text, parent menu and extra-large icon.
__declspec(dllexport) void tcTestMenuAddItemEx(const wchar_t* environment, const wchar_t* text, const wchar_t* help,
                                               int key, const wchar_t* parent, const wchar_t* icon) {
    std::lock_guard<std::mutex> hold(teskcore::uiLock);
    teskcore::menuItemS item{environment ? environment : L"", text ? text : L"", key, false};
    item.detailed = true;
    item.help = help ? help : L"";
    item.parent = parent ? parent : L"";
    item.icon = icon ? icon : L"";
    teskcore::menuItems().push_back(std::move(item));
}
// The text's translation for "TranslateResourceText".
__declspec(dllexport) void tcTestTranslationSet(const wchar_t* text, const wchar_t* translation) {
    if (!text) return;
    std::lock_guard<std::mutex> hold(teskcore::uiLock);
    teskcore::translations()[text] = translation ? translation : L"";
}
// From now on (1) or no longer (0) the call answers a value of the wrong
// kind: "Open" and "Count" a text, "GetMenuListForEnvironment" the number
// 7, an item's "Key" and "Separator" a text.
__declspec(dllexport) void tcTestUiOddAnswer(const char* call, int on) {
    if (!call) return;
    std::lock_guard<std::mutex> hold(teskcore::uiLock);
    if (on)
        teskcore::oddAnswers().insert(call);
    else
        teskcore::oddAnswers().erase(call);
}
// What "ShowModal" and "openFileDialog" answer.
__declspec(dllexport) void tcTestDialogAnswer(const wchar_t* answer) {
    std::lock_guard<std::mutex> hold(teskcore::uiLock);
    teskcore::dialogAnswer() = answer ? answer : L"";
}

}  // extern "C"
