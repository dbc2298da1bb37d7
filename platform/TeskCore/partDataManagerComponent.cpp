// The part data manager "Nerrowdesk.application" of the stand-in (one
// instance for the process, created by class name and found as a running
// component alike; a test makes it unavailable with tcTestEngineRefuse),
// and the surrogate application "dllhost64.application".
//
// The part data manager keeps what its members were asked to do:
// - "OpenProjectFileByMident" (part identifier) opens the project of the
//   identifier and answers 1; an empty identifier opens nothing and
//   answers 0; an identifier that is no text fails the call.
// - "ActiveDocument" is the document of the open project, empty while no
//   project is open. Its "Export" (format, version, target file) writes the
//   target as the line "exported <project> as <format> <version>" and
//   answers 1, or 0 when the file cannot be written.
// - "ExportFile" (format, version, target file) on the application does the
//   same for the open project, and answers 0 while none is open.
// - "activateApplication" () makes the application the active one and
//   answers 1.
// - "MainWindow" is the main window: its "RaiseWindow" () raises it, the
//   "lower" () of its "Widget" lowers it; both answer 1.
// A test reads this state back with tcTestNerrowdeskState and makes any
// member fail by its name with tcTestServiceFail. The answer table (object
// "nerrowdesk", keyed by the member's name) still replaces a member's
// answer: the answers other than 0 and 1 that the catalog may give (a 2, a
// text) are not modelled here, and only a test can ask for them.
//
// The surrogate application: "CreateObject" (class name) answers a new
// geometry format manager made inside it for "tvntools.geoformatmgr"
// (unless the answer table, object "host", says otherwise) and fails for
// any other class.
#include <cstdio>
#include <mutex>

#include "xchgComponents.h"

namespace teskcore {

namespace {

// What the part data manager's members were asked to do.
struct pdmStateS {
    std::wstring project;                // the open project's identifier; empty for none
    std::wstring window = L"normal";     // "normal", "raised", "lowered"
    bool active = false;                 // activateApplication was called
    std::vector<std::wstring> exported;  // the files written, in order
};

std::mutex pdmLock;
pdmStateS pdm;
std::wstring pdmAnswer;  // the text tcTestNerrowdeskState last handed out

// Writes the open project into the target; false when no project is open
// or the file cannot be written.
bool exportProject(const std::wstring& format, const std::wstring& version, const std::wstring& target) {
    std::wstring project;
    {
        std::lock_guard<std::mutex> hold(pdmLock);
        project = pdm.project;
    }
    if (project.empty() || target.empty()) return false;
    FILE* file = _wfopen(target.c_str(), L"wb");
    if (!file) return false;
    std::string line = narrowText(L"exported " + project + L" as " + format + L" " + version) + "\n";
    bool ok = std::fwrite(line.data(), 1, line.size(), file) == line.size();
    ok = std::fclose(file) == 0 && ok;
    if (ok) {
        std::lock_guard<std::mutex> hold(pdmLock);
        pdm.exported.push_back(target);
    }
    return ok;
}

// The three texts of an export; false (with the error) when one is none.
bool exportTexts(const callArgumentsC& arguments, std::wstring texts[3], std::wstring& error) {
    for (int i = 0; i < 3; ++i)
        if (!arguments.text(i, texts[i])) {
            error = L"the export's argument " + std::to_wstring(i + 1) + L" is no text";
            return false;
        }
    return true;
}

enum class pdmPartE { application, window, widget, document };

// One of the part data manager's objects. A member answers from the answer
// table when the table has an entry for it, else from the state.
class pdmObjectC final : public serviceObjectC {
public:
    pdmObjectC(const wchar_t* source, pdmPartE part) : serviceObjectC(source, true), part_(part) {}

    mzIUnknown* window = nullptr;    // the application's main window
    mzIUnknown* widget = nullptr;    // the window's widget
    mzIUnknown* document = nullptr;  // the application's document

protected:
    unsigned call(const std::wstring& name, unsigned flags, const callArgumentsC& arguments, mzVariantCellS* result,
                  std::wstring& error) override {
        bool get = (flags & 2) && arguments.count() == 0;
        bool method = (flags & 1) != 0;
        std::wstring answer;
        auto answered = [&](int count) {
            return arguments.count() == count && xchgAnswerFor("nerrowdesk", name, answer);
        };
        switch (part_) {
            case pdmPartE::application:
                if (get && sameNoCase(name, L"MainWindow")) {
                    if (answered(0)) return xchgStoreAnswer(result, answer);
                    return setResultObject(result, window);
                }
                if (get && sameNoCase(name, L"ActiveDocument")) {
                    if (answered(0)) return xchgStoreAnswer(result, answer);
                    bool open;
                    {
                        std::lock_guard<std::mutex> hold(pdmLock);
                        open = !pdm.project.empty();
                    }
                    return open ? setResultObject(result, document) : xchgStoreAnswer(result, L"empty");
                }
                if (method && sameNoCase(name, L"OpenProjectFileByMident") && arguments.count() == 1) {
                    std::wstring mident;
                    if (!arguments.text(0, mident)) {
                        error = L"the part identifier is no text";
                        return 1;
                    }
                    if (!mident.empty()) {
                        std::lock_guard<std::mutex> hold(pdmLock);
                        pdm.project = mident;
                    }
                    if (answered(1)) return xchgStoreAnswer(result, answer);
                    return setResultInt(result, mident.empty() ? 0 : 1);
                }
                if (method && sameNoCase(name, L"activateApplication") && arguments.count() == 0) {
                    {
                        std::lock_guard<std::mutex> hold(pdmLock);
                        pdm.active = true;
                    }
                    if (answered(0)) return xchgStoreAnswer(result, answer);
                    return setResultInt(result, 1);
                }
                if (method && sameNoCase(name, L"ExportFile") && arguments.count() == 3) return exportCall(arguments, result, error);
                break;
            case pdmPartE::window:
                if (get && sameNoCase(name, L"Widget")) {
                    if (answered(0)) return xchgStoreAnswer(result, answer);
                    return setResultObject(result, widget);
                }
                if (method && sameNoCase(name, L"RaiseWindow") && arguments.count() == 0) return windowCall(L"raised", result);
                break;
            case pdmPartE::widget:
                if (method && sameNoCase(name, L"lower") && arguments.count() == 0) return windowCall(L"lowered", result);
                break;
            case pdmPartE::document:
                if (method && sameNoCase(name, L"Export") && arguments.count() == 3) return exportCall(arguments, result, error);
                break;
        }
        error = L"no member " + name;
        return 1;
    }

private:
    // "Export" and "ExportFile": the open project into the target.
    unsigned exportCall(const callArgumentsC& arguments, mzVariantCellS* result, std::wstring& error) {
        std::wstring texts[3];
        if (!exportTexts(arguments, texts, error)) return 1;
        bool written = exportProject(texts[0], texts[1], texts[2]);
        std::wstring answer;
        if (xchgAnswerFor("nerrowdesk", part_ == pdmPartE::document ? L"Export" : L"ExportFile", answer))
            return xchgStoreAnswer(result, answer);
        return setResultInt(result, written ? 1 : 0);
    }
    unsigned windowCall(const wchar_t* state, mzVariantCellS* result) {
        {
            std::lock_guard<std::mutex> hold(pdmLock);
            pdm.window = state;
        }
        std::wstring answer;
        if (xchgAnswerFor("nerrowdesk", part_ == pdmPartE::window ? L"RaiseWindow" : L"lower", answer))
            return xchgStoreAnswer(result, answer);
        return setResultInt(result, 1);
    }

    pdmPartE part_;
};

mzIUnknown* permanent(pdmObjectC* object) {
    object->AddRef();
    return object;
}

class surrogateHostC final : public serviceObjectC {
public:
    surrogateHostC() : serviceObjectC(L"dllhost64.application", false) {}

protected:
    unsigned call(const std::wstring& name, unsigned flags, const callArgumentsC& arguments, mzVariantCellS* result,
                  std::wstring& error) override {
        std::wstring className;
        if (!(flags & 1) || !sameNoCase(name, L"CreateObject") || arguments.count() != 1 ||
            !arguments.text(0, className)) {
            error = L"no method " + name;
            return 1;
        }
        std::wstring answer;
        if (xchgAnswerFor("host", name, answer)) return xchgStoreAnswer(result, answer);
        if (!sameNoCase(className, L"tvntools.geoformatmgr")) {
            error = L"no class " + className;
            return 1;
        }
        mzIUnknown* manager = newGeoFormatManager();
        manager->AddRef();
        unsigned rc = setResultObject(result, manager);
        manager->Release();
        return rc;
    }
};

}  // namespace

mzIUnknown* theNerrowdesk() {
    // The objects live until the process ends.
    static mzIUnknown* application = [] {
        auto* widget = new pdmObjectC(L"Nerrowdesk.widget", pdmPartE::widget);
        auto* window = new pdmObjectC(L"Nerrowdesk.window", pdmPartE::window);
        auto* document = new pdmObjectC(L"Nerrowdesk.document", pdmPartE::document);
        auto* app = new pdmObjectC(L"Nerrowdesk.application", pdmPartE::application);
        window->widget = permanent(widget);
        app->window = permanent(window);
        app->document = permanent(document);
        return permanent(app);
    }();
    return application;
}

mzIUnknown* newSurrogateHost() { return new surrogateHostC(); }

}  // namespace teskcore

extern "C" {

// What the part data manager keeps (see above): "project" (the open
// project's identifier, "" for none), "window" ("normal", "raised",
// "lowered"), "active" ("1" once activateApplication was called, else "0"),
// "exported" (the files written, joined by "|"); null for another name.
// Valid until the next call.
// The part data manager starts afresh for the next test: no project, the
// window normal, not activated, nothing exported.
__declspec(dllexport) void tcTestNerrowdeskReset() {
    std::lock_guard<std::mutex> hold(teskcore::pdmLock);
    teskcore::pdm = teskcore::pdmStateS();
}

__declspec(dllexport) const wchar_t* tcTestNerrowdeskState(const char* what) {
    std::lock_guard<std::mutex> hold(teskcore::pdmLock);
    const std::string item = what ? what : "";
    const teskcore::pdmStateS& s = teskcore::pdm;
    if (item == "project") {
        teskcore::pdmAnswer = s.project;
    } else if (item == "window") {
        teskcore::pdmAnswer = s.window;
    } else if (item == "active") {
        teskcore::pdmAnswer = s.active ? L"1" : L"0";
    } else if (item == "exported") {
        teskcore::pdmAnswer.clear();
        for (const std::wstring& file : s.exported)
            teskcore::pdmAnswer += (teskcore::pdmAnswer.empty() ? L"" : L"|") + file;
    } else {
        return nullptr;
    }
    return teskcore::pdmAnswer.c_str();
}

}  // extern "C"
