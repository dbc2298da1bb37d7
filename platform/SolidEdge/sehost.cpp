// sehost.exe: the CAD system's stand-in as a program.
//
// It registers "SolidEdge.Application" and puts its Application into the
// running object table, reads the add-in registrations from the registry,
// connects the add-ins that connect automatically, runs a scenario and prints
// a plain report of what it did and what the add-ins did. At the end the
// add-ins are disconnected in reverse order.
//
//   sehost.exe [options] [step ...]
//     --script FILE     read the steps from FILE (one a line, # comments)
//     --only {CLSID}    consider only this add-in (repeatable)
//     --no-autoconnect  connect no add-in at start
//     --journal         print every journal entry as it is finished
//     --report FILE     write the report to FILE as well
//     --no-running-object  do not put the Application into the running
//                       object table (for tests that run several hosts)
//     --engine-switch WORD  a switch of the catalog engine's stand-in for
//                       the run (repeatable): fail-start, refuse:NAME,
//                       fail-call:OPERATION, menu-item:LIST|TEXT|HELP|KEY|
//                       PARENT|ICON, menu-action:KEY|VBSCRIPT (the action
//                       of the catalog button KEY), config-directory:FOLDER
//                       (the catalog's configuration files)
//     --engine-report   at the end, when an add-in loaded the engine's
//                       stand-in: its starts and stops and the objects in
//                       its running-object table (the step "engine"
//                       reports the same at that moment)
//     --engine-calls    the engine report with the engine's call journal
//
// Steps (words in double quotes may contain blanks):
//   new part|assembly|draft [TEMPLATE]   open FILE            activate N
//   property SET NAME text|int|double|bool VALUE              touch
//   save    saveas FILE    close [save]   show
//   command ID           event NAME [ARG...]                  drop FILE...
//   connect {CLSID}      disconnect {CLSID}
//   fail CLASS.MEMBER HRESULT|null|value:N [COUNT]
//   wait MS   serve [MS]   echo TEXT...   journal   quit
//   engine [PREFIX]   what the catalog engine of the add-ins did: its starts,
//                     stops and running objects, what its scripts recorded
//                     (test.Record), and the calls it logged
//                     (all with --engine-calls; with PREFIX those whose
//                     operation starts with it)
//
// "show" lists every document with its properties and occurrences; a part
// model adds its body (faces, edges, volume) and its features.
//
// Message boxes that an add-in shows are recorded in the report and closed
// with their default button. The exit code is 0 when every step succeeded,
// 1 when one failed, 2 for a bad command line or script.
#include <windows.h>
#include <ole2.h>

#include <cstdio>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "seBoxes.h"
#include "seDraft.h"
#include "seDrop.h"
#include "seModel.h"
#include "seRegistry.h"
#include "solidedge/seDispIds.h"
#include "tesk/engineService.h"

using namespace sestandin;

namespace {

FILE* reportFile = nullptr;
seApplicationC* theApp = nullptr;

void printLine(const std::wstring& line) {
    std::string bytes = utf8(line) + "\n";
    fwrite(bytes.data(), 1, bytes.size(), stdout);
    fflush(stdout);
    if (reportFile) {
        fwrite(bytes.data(), 1, bytes.size(), reportFile);
        fflush(reportFile);
    }
}

void report(const std::wstring& line) {
    if (theApp) theApp->report(line);
    else printLine(line);
}

// --- Steps -------------------------------------------------------------------------

void pumpMessages() {
    MSG msg;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
    }
}

void pumpFor(DWORD ms, bool untilQuit) {
    DWORD start = GetTickCount();
    for (;;) {
        pumpMessages();
        if (untilQuit && theApp->quitRequested()) return;
        DWORD elapsed = GetTickCount() - start;
        if (elapsed >= ms) return;
        MsgWaitForMultipleObjects(0, nullptr, FALSE, ms - elapsed < 50 ? ms - elapsed : 50, QS_ALLINPUT);
    }
}

bool parseLongWord(const std::wstring& w, long& out) {
    if (w.empty()) return false;
    wchar_t* end = nullptr;
    long long v = std::wcstoll(w.c_str(), &end, 0);
    if (!end || *end || v < -2147483648LL || v > 2147483647LL) return false;
    out = long(v);
    return true;
}

std::wstring joinFrom(const std::vector<std::wstring>& w, size_t from) {
    std::wstring t;
    for (size_t i = from; i < w.size(); ++i) t += (i > from ? L" " : L"") + w[i];
    return t;
}

void showDocument(seDocumentC* doc) {
    const auto& s = doc->state();
    report(L"document " + doc->label() + L": type " + std::to_wstring(s.type) + L", full name " +
           quoteText(doc->fullName()) + L", status " + std::to_wstring(s.status) + L", geometric version " +
           std::to_wstring(s.geometricVersion) + L", length unit " + std::to_wstring(s.units.empty() ? 0 : s.units[0]));
    for (const auto& set : s.propertySets)
        for (const auto& p : set.properties)
            if (V_VT(&p.value.ref()) != VT_BSTR || SysStringLen(V_BSTR(&p.value.ref())))
                report(L"  property " + quoteText(set.name) + L" " + quoteText(p.name) + L" " +
                       vtName(V_VT(&p.value.ref())) + L" " + variantText(p.value.ref()));
    for (const auto& o : s.occurrences) report(L"  occurrence " + quoteText(o));
    if (hasPartModel(s.type) && s.model.hasModel) {
        // The body as the features build it (a copy: building sets their
        // status).
        sePartModelS model = s.model;
        const seBodyS body = model.build();
        report(L"  body: " + std::to_wstring(body.faces.size()) + L" faces, " + std::to_wstring(body.edges.size()) +
               L" edges, volume " + numberText(body.volume));
        for (const auto& f : model.features)
            report(L"  feature " + quoteText(f.name));
    }
    if (s.type != solidedge::documentTypeDraft) return;
    report(L"  sheet " + numberText(s.draft.sheetWidth) + L" x " + numberText(s.draft.sheetHeight));
    for (const auto& g : s.draft.groups) report(L"  group " + quoteText(g));
    for (const auto& e : s.draft.elements) {
        std::wstring line = L"  element2d " + e.kind + L" group " + std::to_wstring(e.group) + L" style " + quoteText(e.style);
        for (double v : e.numbers) line += L" " + numberText(v);
        report(line);
    }
}

bool engineCalls = false;
void reportEngine(const std::string* prefix = nullptr);

// Runs one step; false when it failed (the reason is in the report).
bool runStep(const std::vector<std::wstring>& w, bool& stop) {
    seApplicationC* app = theApp;
    const std::wstring& verb = w[0];
    auto need = [&](size_t min, size_t max) {
        if (w.size() - 1 < min || w.size() - 1 > max) {
            report(L"  " + verb + L": wrong number of arguments");
            return false;
        }
        return true;
    };
    auto active = [&]() -> seDocumentC* {
        seDocumentC* d = app->activeDocument();
        if (!d) report(L"  " + verb + L": no active document");
        return d;
    };
    auto result = [&](HRESULT hr, const std::wstring& what) {
        report(L"  " + what + L" -> " + hresultText(hr));
        return SUCCEEDED(hr);
    };

    if (verb == L"new") {
        if (!need(1, 2)) return false;
        std::wstring progId = w[1] == L"part"       ? solidedge::progIdPartDocument
                              : w[1] == L"assembly" ? solidedge::progIdAssemblyDocument
                              : w[1] == L"draft"    ? solidedge::progIdDraftDocument
                                                    : w[1];
        seComPtrT<seDocumentC> doc;
        HRESULT hr = app->documents()->add(progId, w.size() > 2 ? w[2] : L"", doc);
        return result(hr, SUCCEEDED(hr) ? L"new " + doc->label() : L"new " + w[1]);
    }
    if (verb == L"open") {
        if (!need(1, 1)) return false;
        seComPtrT<seDocumentC> doc;
        HRESULT hr = app->documents()->open(w[1], doc);
        return result(hr, SUCCEEDED(hr) ? L"open " + doc->label() : L"open " + quoteText(w[1]));
    }
    if (verb == L"activate") {
        long n = 0;
        if (!need(1, 1) || !parseLongWord(w[1], n) || n < 1 || size_t(n) > app->documents()->count()) {
            report(L"  activate: no document " + (w.size() > 1 ? w[1] : L""));
            return false;
        }
        app->activate(app->documents()->at(size_t(n - 1)));
        report(L"  activate " + app->activeDocument()->label());
        return true;
    }
    if (verb == L"property") {
        if (!need(4, 4)) return false;
        seDocumentC* doc = active();
        if (!doc) return false;
        seVariantC value;
        long l = 0;
        if (w[3] == L"text") value = seVariantC::ofString(w[4]);
        else if (w[3] == L"int" && parseLongWord(w[4], l)) value = seVariantC::ofLong(l);
        else if (w[3] == L"double") {
            wchar_t* end = nullptr;
            double d = std::wcstod(w[4].c_str(), &end);
            if (!end || *end || w[4].empty()) {
                report(L"  property: not a number: " + w[4]);
                return false;
            }
            value = seVariantC::ofDouble(d);
        } else if (w[3] == L"bool" && (w[4] == L"true" || w[4] == L"false")) value = seVariantC::ofBool(w[4] == L"true");
        else {
            report(L"  property: bad type or value: " + w[3] + L" " + w[4]);
            return false;
        }
        sePropertySetS* set = doc->state().findSet(w[1]);
        if (!set) {
            report(L"  property: no property set " + quoteText(w[1]));
            return false;
        }
        for (auto& p : set->properties)
            if (equalsNoCase(p.name, w[2])) {
                p.value = value;
                report(L"  property " + quoteText(set->name) + L" " + quoteText(p.name) + L" = " + variantText(value.ref()));
                return true;
            }
        if (!set->extensible) {
            report(L"  property: " + quoteText(set->name) + L" takes no new properties");
            return false;
        }
        set->properties.push_back({w[2], value});
        report(L"  property " + quoteText(set->name) + L" " + quoteText(w[2]) + L" added = " + variantText(value.ref()));
        return true;
    }
    if (verb == L"touch") {
        seDocumentC* doc = active();
        if (!doc) return false;
        ++doc->state().geometricVersion;
        report(L"  " + doc->label() + L" geometric version " + std::to_wstring(doc->state().geometricVersion));
        return true;
    }
    if (verb == L"save") {
        seDocumentC* doc = active();
        return doc && result(doc->save(), L"save " + doc->label());
    }
    if (verb == L"saveas") {
        if (!need(1, 1)) return false;
        seDocumentC* doc = active();
        return doc && result(doc->saveAs(w[1], false), L"save " + doc->label() + L" as " + quoteText(w[1]));
    }
    if (verb == L"close") {
        if (!need(0, 1)) return false;
        seComPtrT<seDocumentC> doc(active());
        return doc && result(doc->close(w.size() > 1 && w[1] == L"save", L""), L"close " + doc->label());
    }
    if (verb == L"show") {
        for (size_t i = 0; i < app->documents()->count(); ++i) showDocument(app->documents()->at(i));
        return true;
    }
    if (verb == L"command") {
        long id = 0;
        if (!need(1, 1) || !parseLongWord(w[1], id)) {
            report(L"  command: not a command id");
            return false;
        }
        report(L"  " + app->runCommand(id));
        return true;
    }
    if (verb == L"event") {
        if (!need(1, 3)) return false;
        std::wstring outcome;
        bool ok = app->fireEvent(w[1], std::vector<std::wstring>(w.begin() + 2, w.end()), outcome);
        report(L"  " + outcome);
        return ok;
    }
    if (verb == L"drop") {
        if (!need(1, 64)) return false;
        seDocumentC* doc = active();
        if (!doc || !doc->window()) return false;
        std::vector<std::wstring> files;
        for (size_t i = 1; i < w.size(); ++i) files.push_back(fullPathOf(w[i]));
        size_t before = app->drops().size();
        DWORD effect = 0;
        HRESULT hr = dragFilesOnto(doc->window()->viewWindow(), files, effect);
        report(L"  drag onto the view of " + doc->label() + L" -> " + hresultText(hr) + L", effect " + std::to_wstring(effect));
        return hr == DRAGDROP_S_DROP && app->drops().size() > before;
    }
    if (verb == L"connect" || verb == L"disconnect") {
        if (!need(1, 1)) return false;
        seAddInC* addIn = app->addIns()->find(w[1]);
        if (!addIn) {
            report(L"  " + verb + L": no add-in " + w[1]);
            return false;
        }
        bool on = verb == L"connect";
        return result(addIn->setConnect(on, on ? long(solidedge::connectByUser) : long(solidedge::disconnectByUser)),
                      verb + L" " + addIn->label());
    }
    if (verb == L"fail") {
        if (!need(2, 3)) return false;
        seFailureS f;
        size_t dot = w[1].find(L'.');
        if (dot == std::wstring::npos) {
            f.member = w[1];
        } else {
            f.objectClass = w[1].substr(0, dot);
            f.member = w[1].substr(dot + 1);
        }
        long l = 0;
        if (w[2] == L"null") f.mode = seFailureS::modeE::nullObject;
        else if (w[2].rfind(L"value:", 0) == 0 && parseLongWord(w[2].substr(6), l)) {
            f.mode = seFailureS::modeE::value;
            f.value = seVariantC::ofLong(l);
        } else if (!parseHresult(w[2], f.hr)) {
            report(L"  fail: not an HRESULT, null or value:N: " + w[2]);
            return false;
        }
        if (w.size() > 3 && (!parseLongWord(w[3], l) || l < 1)) {
            report(L"  fail: bad count " + w[3]);
            return false;
        }
        if (w.size() > 3) f.remaining = int(l);
        seJournalC::instance().addFailure(f);
        report(L"  " + w[1] + L" will answer " + w[2]);
        return true;
    }
    if (verb == L"wait" || verb == L"serve") {
        long ms = verb == L"serve" ? 60000 : 0;
        if (!need(verb == L"wait" ? 1 : 0, 1) || (w.size() > 1 && (!parseLongWord(w[1], ms) || ms < 0))) return false;
        pumpFor(DWORD(ms), verb == L"serve");
        if (verb == L"serve") report(app->quitRequested() ? L"  served until Quit" : L"  served until the time ran out");
        return true;
    }
    if (verb == L"echo") {
        report(L"  " + joinFrom(w, 1));
        return true;
    }
    if (verb == L"engine") {
        if (!need(0, 1)) return false;
        const std::string prefix = w.size() > 1 ? utf8(w[1]) : std::string();
        reportEngine(w.size() > 1 ? &prefix : nullptr);
        return true;
    }
    if (verb == L"journal") {
        for (const auto& e : seJournalC::instance().entries()) report(L"  journal " + e.text());
        return true;
    }
    if (verb == L"quit") {
        stop = true;
        return true;
    }
    report(L"  unknown step " + verb);
    return false;
}

// What the catalog engine's stand-in did in this process, when an add-in
// loaded it: how often it was started and stopped, the entries of its
// running-object table, the texts its scripts recorded, and the calls it
// journaled (every one with --engine-calls, or those whose operation starts
// with the prefix).
void reportEngine(const std::string* prefix) {
    HMODULE core = GetModuleHandleW(L"TeskCore.dll");
    if (!core) {
        report(L"sehost: engine: not loaded");
        return;
    }
    auto counter = reinterpret_cast<int (*)(const char*)>(
        reinterpret_cast<void (*)()>(GetProcAddress(core, "tcTestEngineCounter")));
    auto count = reinterpret_cast<tcTestEngineCallCountF>(
        reinterpret_cast<void (*)()>(GetProcAddress(core, "tcTestEngineCallCount")));
    auto call = reinterpret_cast<tcTestEngineCallF>(reinterpret_cast<void (*)()>(GetProcAddress(core, "tcTestEngineCall")));
    if (!counter || !count || !call) {
        report(L"sehost: engine: the library has no test exports");
        return;
    }
    report(L"sehost: engine: " + std::to_wstring(counter("starts")) + L" start(s), " +
           std::to_wstring(counter("stops")) + L" stop(s)");
    if (auto registered = reinterpret_cast<const char* (*)()>(
            reinterpret_cast<void (*)()>(GetProcAddress(core, "tcTestEngineRegisteredObjects")))) {
        std::wstring all = fromUtf8(registered());
        for (size_t pos = 0, end; (end = all.find(L'\n', pos)) != std::wstring::npos; pos = end + 1)
            report(L"sehost: engine running object " + all.substr(pos, end - pos));
    }
    // What the catalog's scripts recorded through their item "test".
    auto recordCount = reinterpret_cast<int (*)()>(
        reinterpret_cast<void (*)()>(GetProcAddress(core, "tcTestScriptRecordCount")));
    auto record = reinterpret_cast<const wchar_t* (*)(int)>(
        reinterpret_cast<void (*)()>(GetProcAddress(core, "tcTestScriptRecord")));
    for (int i = 0, n = recordCount && record ? recordCount() : 0; i < n; ++i)
        if (const wchar_t* text = record(i)) report(L"sehost: engine script record " + std::wstring(text));
    for (int i = 0, n = engineCalls || prefix ? count() : 0; i < n; ++i) {
        tcEngineCallS c{};
        if (call(i, &c) != 0) break;
        std::string operation = c.operation ? c.operation : "";
        if (prefix && operation.compare(0, prefix->size(), *prefix) != 0) continue;
        report(L"sehost: engine call " + fromUtf8(operation) + L"(" + (c.text ? c.text : L"") + L")" +
               (c.result ? L" failed" : L""));
    }
}

int usage(const wchar_t* why) {
    fwprintf(stderr, L"sehost: %ls\nusage: sehost.exe [--script FILE] [--only {CLSID}]... [--no-autoconnect] "
                     L"[--journal] [--report FILE] [--no-running-object] [--engine-switch WORD]... [--engine-report] [--engine-calls] "
                     L"[step ...]\n",
             why);
    return 2;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
    SetErrorMode(SEM_FAILCRITICALERRORS | SEM_NOGPFAULTERRORBOX | SEM_NOOPENFILEERRORBOX);
    std::vector<std::vector<std::wstring>> steps;
    std::vector<std::wstring> only;
    bool autoConnect = true, journal = false, runningObject = true, engineReport = false;
    std::wstring engineSwitches;
    std::wstring reportPath;
    for (int i = 1; i < argc; ++i) {
        std::wstring a = argv[i];
        auto value = [&]() -> const wchar_t* { return i + 1 < argc ? argv[++i] : nullptr; };
        if (a == L"--script") {
            const wchar_t* file = value();
            if (!file) return usage(L"--script needs a file");
            std::ifstream in(file, std::ios::binary);
            if (!in) return usage(L"cannot read the script file");
            std::stringstream s;
            s << in.rdbuf();
            std::wstring text = fromUtf8(s.str());
            size_t pos = 0, lineNo = 0;
            while (pos < text.size()) {
                size_t end = text.find(L'\n', pos);
                if (end == std::wstring::npos) end = text.size();
                std::wstring line = text.substr(pos, end - pos);
                pos = end + 1;
                ++lineNo;
                std::vector<std::wstring> words;
                if (!splitWords(line, words, false)) {
                    fwprintf(stderr, L"sehost: script line %u: unterminated text\n", unsigned(lineNo));
                    return 2;
                }
                if (!words.empty() && words[0][0] != L'#') steps.push_back(words);
            }
        } else if (a == L"--only") {
            const wchar_t* id = value();
            GUID g;
            if (!id || !parseGuid(id, g)) return usage(L"--only needs a class id in braces");
            only.push_back(guidText(g));
        } else if (a == L"--no-autoconnect") {
            autoConnect = false;
        } else if (a == L"--no-running-object") {
            runningObject = false;
        } else if (a == L"--engine-switch") {
            const wchar_t* word = value();
            if (!word || !*word) return usage(L"--engine-switch needs a word");
            engineSwitches += (engineSwitches.empty() ? L"" : L";") + std::wstring(word);
        } else if (a == L"--engine-report") {
            engineReport = true;
        } else if (a == L"--engine-calls") {
            engineReport = engineCalls = true;
        } else if (a == L"--journal") {
            journal = true;
        } else if (a == L"--report") {
            const wchar_t* file = value();
            if (!file) return usage(L"--report needs a file");
            reportPath = file;
        } else if (a == L"--help" || a == L"-h") {
            usage(L"the CAD system's stand-in");
            return 0;
        } else if (a.rfind(L"--", 0) == 0) {
            return usage(L"unknown option");
        } else {
            std::vector<std::wstring> words;
            if (!splitWords(a, words, false)) return usage(L"unterminated text in a step");
            if (!words.empty()) steps.push_back(words);
        }
    }
    if (!reportPath.empty()) {
        reportFile = _wfopen(reportPath.c_str(), L"wb");
        if (!reportFile) return usage(L"cannot write the report file");
    }

    // Read by the engine's stand-in when an add-in first reaches it.
    if (!engineSwitches.empty()) SetEnvironmentVariableW(L"TESKCORE_TEST_SWITCHES", engineSwitches.c_str());

    HRESULT hr = OleInitialize(nullptr);
    if (FAILED(hr)) {
        printLine(L"sehost: OLE cannot be initialised: " + hresultText(hr));
        return 1;
    }
    // A box is reported with the type bits it shows and its owner.
    auto boxes = std::make_unique<seBoxRecorderC>([](const shownbox::shownBoxS& box, int button) {
        std::wostringstream type;
        type << L"0x" << std::hex << std::uppercase << box.type;
        const wchar_t* owner = !box.owner                                        ? L"none"
                               : theApp && box.owner == theApp->mainWindow() ? L"the main window"
                                                                                 : L"another window";
        report(L"message box " + quoteText(box.caption) + L": " + quoteText(box.text) + L" (type " + type.str() + L", owner " +
               owner + L", closed with button " + std::to_wstring(button) + L")");
    });

    int exitCode = 0;
    {
        auto app = makeObject<seApplicationC>();
        theApp = app.get();
        app->setReporter(printLine);
        if (journal)
            seJournalC::instance().setListener([](const seJournalEntryS& e) { printLine(L"journal " + e.text()); });

        wchar_t self[MAX_PATH * 2] = {0};
        GetModuleFileNameW(nullptr, self, MAX_PATH * 2);
        std::wstring typeLibrary = self;
        typeLibrary = typeLibrary.substr(0, typeLibrary.find_last_of(L"\\/") + 1) + L"sehost.tlb";
        hr = registerApplicationClass(typeLibrary);
        report(L"sehost: " + std::wstring(solidedge::progIdApplication) + L" registered as " +
               guidText(solidedge::CLSID_Application) + L": " + hresultText(hr));
        // The installation data object for the add-ins (not reported: a
        // scenario's report stays as it was).
        registerInstallDataClass();
        DWORD rotCookie = 0;
        if (runningObject) {
            hr = RegisterActiveObject(static_cast<IUnknown*>(app->dispatch()), solidedge::CLSID_Application,
                                      ACTIVEOBJECT_STRONG, &rotCookie);
            report(L"sehost: running object table: " + hresultText(hr));
        }
        report(L"sehost: main window " + std::to_wstring(long(LONG_PTR(app->mainWindow()))));

        std::vector<std::wstring> notes;
        for (auto& reg : readAddInRegistrations(notes)) {
            bool wanted = only.empty();
            for (const auto& o : only)
                if (equalsNoCase(o, reg.classIdText)) wanted = true;
            if (!wanted) continue;
            std::wstring cats;
            for (const auto& c : reg.environmentCategories) {
                const solidedge::environmentS* env = solidedge::findEnvironment(c.c_str());
                cats += L" " + (env ? std::wstring(env->name) : c);
            }
            report(L"sehost: add-in " + reg.classIdText + L" " + quoteText(reg.description) + L" found, AutoConnect " +
                   (reg.autoConnect ? L"1" : L"0") + L", environments:" + cats);
            app->addIns()->add(reg);
        }
        for (const auto& n : notes) report(L"sehost: " + n);
        if (autoConnect)
            for (size_t i = 0; i < app->addIns()->count(); ++i) {
                seAddInC* a = app->addIns()->at(i);
                if (a->registration().autoConnect && !a->connected()) a->setConnect(true, solidedge::connectAtStartup);
                app->releaseDeferred();
            }
        pumpMessages();

        bool stop = false;
        for (size_t i = 0; i < steps.size() && !stop; ++i) {
            report(L"step " + std::to_wstring(i + 1) + L": " + joinFrom(steps[i], 0));
            bool ok = false;
            try {
                ok = runStep(steps[i], stop);
            } catch (...) {
                report(L"  the step ended with an exception");
            }
            app->releaseDeferred();
            pumpMessages();
            if (!ok) {
                report(L"  step " + std::to_wstring(i + 1) + L" failed");
                exitCode = 1;
            }
            if (app->quitRequested()) stop = true;
        }

        report(L"sehost: shutting down");
        app->addIns()->detach();
        if (rotCookie) RevokeActiveObject(rotCookie, nullptr);
        app->shutdown();
        if (engineReport) reportEngine();
        report(L"sehost: done, exit code " + std::to_wstring(exitCode));
        theApp = nullptr;
        seJournalC::instance().setListener(nullptr);
    }
    boxes.reset();
    OleUninitialize();
    if (reportFile) fclose(reportFile);
    return exitCode;
}
