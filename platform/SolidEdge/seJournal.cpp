#include "seJournal.h"

#include <shellapi.h>

#include <cwchar>
#include <set>

namespace sestandin {

namespace {

// A file of the program's own in the folder that an environment variable
// names (nothing without the variable): one per program and command line,
// named after them with every character a file name cannot hold replaced.
// Lines are appended whole, so that the processes of a test run may share a
// folder.
class dumpFileC {
public:
    dumpFileC(const wchar_t* variable, const wchar_t* ending) {
        wchar_t folder[MAX_PATH];
        DWORD n = GetEnvironmentVariableW(variable, folder, MAX_PATH);
        if (n == 0 || n >= MAX_PATH) return;
        std::wstring name;
        int argc = 0;
        LPWSTR* argv = CommandLineToArgvW(GetCommandLineW(), &argc);
        for (int i = 0; argv && i < argc; ++i) {
            std::wstring arg = argv[i];
            if (i == 0) {
                size_t slash = arg.find_last_of(L"\\/");
                if (slash != std::wstring::npos) arg.erase(0, slash + 1);
            }
            if (!name.empty()) name += L"_";
            name += arg;
        }
        if (argv) LocalFree(argv);
        for (wchar_t& c : name)
            if (c < 32 || std::wcschr(L"\\/:*?\"<>| ", c)) c = L'_';
        if (name.size() > 180) name.resize(180);
        std::wstring path = std::wstring(folder) + L"\\" + name + ending;
        file_ = CreateFileW(path.c_str(), FILE_APPEND_DATA, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                            OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    }
    bool open() const { return file_ != INVALID_HANDLE_VALUE; }
    // Appends the line (a line break is added) as UTF-8.
    void append(std::wstring line) {
        if (!open()) return;
        line += L"\n";
        int n = WideCharToMultiByte(CP_UTF8, 0, line.data(), int(line.size()), nullptr, 0, nullptr, nullptr);
        std::string bytes(size_t(n > 0 ? n : 0), '\0');
        if (n > 0) WideCharToMultiByte(CP_UTF8, 0, line.data(), int(line.size()), bytes.data(), n, nullptr, nullptr);
        DWORD written = 0;
        WriteFile(file_, bytes.data(), DWORD(bytes.size()), &written, nullptr);
    }

private:
    HANDLE file_ = INVALID_HANDLE_VALUE;
};

// With VELARIX_STANDIN_JOURNAL naming a folder, every finished entry is also
// appended to a file of that folder (".journal"), as its text without the
// sequence number. Two runs of the same programs can then be compared line
// for line (the order of calls included).
//
// With VELARIX_STANDIN_SHAPES naming a folder, every shape in which a member
// was called through IDispatch (".shapes"): one line the first time the
// program calls it so, "<class>\t<member>\t<shape>\t<verdict>", the verdict
// "ok", "undeclared" for a member without a declaration (nothing checked
// the call), or what of the call is off the member's declaration. Shape
// probes are left out. The test run's check of call shapes reads these files.
class journalDumpC {
public:
    static journalDumpC& instance() {
        static journalDumpC dump;
        return dump;
    }
    void write(const seJournalEntryS& entry) {
        if (journal_.open()) {
            std::wstring line = entry.text();
            size_t space = line.find(L' ');
            if (space != std::wstring::npos) line.erase(0, space + 1);
            journal_.append(std::move(line));
        }
        if (shapes_.open() && !entry.probe && isDispatchCall(entry.kind)) {
            std::wstring verdict = !entry.offDeclaration.empty() ? entry.offDeclaration
                                   : entry.undeclared                ? std::wstring(L"undeclared")
                                                                     : std::wstring(L"ok");
            std::wstring line = entry.objectClass + L"\t" + entry.member + L"\t" + callShapeText(entry) + L"\t" + verdict;
            if (seen_.insert(line).second) shapes_.append(std::move(line));
        }
    }

private:
    static bool isDispatchCall(seCallKindE kind) {
        return kind == seCallKindE::get || kind == seCallKindE::put || kind == seCallKindE::putRef ||
               kind == seCallKindE::method;
    }
    journalDumpC() : journal_(L"VELARIX_STANDIN_JOURNAL", L".journal"), shapes_(L"VELARIX_STANDIN_SHAPES", L".shapes") {}
    dumpFileC journal_;
    dumpFileC shapes_;
    std::set<std::wstring> seen_;
};

}  // namespace

const wchar_t* callKindName(seCallKindE kind) {
    switch (kind) {
    case seCallKindE::get: return L"get";
    case seCallKindE::put: return L"put";
    case seCallKindE::putRef: return L"putref";
    case seCallKindE::method: return L"method";
    case seCallKindE::vtable: return L"vtable";
    case seCallKindE::lookup: return L"lookup";
    case seCallKindE::connect: return L"connect";
    case seCallKindE::event: return L"event";
    case seCallKindE::addIn: return L"addin";
    }
    return L"?";
}

seCallKindE callKindOfFlags(WORD flags) {
    if (flags & DISPATCH_PROPERTYPUTREF) return seCallKindE::putRef;
    if (flags & DISPATCH_PROPERTYPUT) return seCallKindE::put;
    if (flags & DISPATCH_PROPERTYGET) return seCallKindE::get;
    return seCallKindE::method;
}

seArgS seArgS::of(const VARIANT& v) {
    seArgS a;
    a.vt = V_VT(&v);
    a.byRef = (V_VT(&v) & VT_BYREF) != 0;
    a.missing = isMissing(v);
    a.value = variantText(v);
    return a;
}

seArgS seArgS::ofLong(long v) {
    seArgS a;
    a.vt = VT_I4;
    a.value = std::to_wstring(v);
    return a;
}

seArgS seArgS::ofString(const std::wstring& v) {
    seArgS a;
    a.vt = VT_BSTR;
    a.value = quoteText(v);
    return a;
}

seArgS seArgS::ofBool(bool v) {
    seArgS a;
    a.vt = VT_BOOL;
    a.value = v ? L"true" : L"false";
    return a;
}

seArgS seArgS::ofObject(bool present) {
    seArgS a;
    a.vt = VT_DISPATCH;
    a.value = present ? L"object" : L"null object";
    return a;
}

std::wstring seJournalEntryS::text() const {
    std::wstring t = std::to_wstring(sequence) + L" " + object + L"." + member;
    if (dispId != DISPID_UNKNOWN) t += L"#" + std::to_wstring(dispId);
    t += L" ";
    t += callKindName(kind);
    t += L"(";
    for (size_t i = 0; i < args.size(); ++i) {
        if (i) t += L", ";
        t += vtName(args[i].vt) + L" " + args[i].value;
    }
    t += L")";
    if (finished) {
        t += L" -> " + hresultText(result);
        if (!resultValue.empty()) t += L" = " + resultValue;
        if (injected) t += L" (injected)";
    }
    return t;
}

std::wstring callShapeText(const seJournalEntryS& entry) {
    std::wstring t = callKindName(entry.kind);
    t += L"(";
    size_t positional = entry.args.size();
    bool put = entry.kind == seCallKindE::put || entry.kind == seCallKindE::putRef;
    if (put && positional) --positional;
    for (size_t i = 0; i < positional; ++i) {
        if (i) t += L", ";
        t += entry.args[i].missing ? std::wstring(L"missing") : vtName(entry.args[i].vt);
    }
    t += L")";
    if (put && !entry.args.empty()) t += L" = " + vtName(entry.args.back().vt);
    return t;
}

seJournalC& seJournalC::instance() {
    static seJournalC journal;
    return journal;
}

size_t seJournalC::begin(seJournalEntryS entry) {
    std::lock_guard<std::mutex> lock(mutex_);
    entry.sequence = next_++;
    entry.finished = false;
    if (probes_ > 0) entry.probe = true;
    entries_.push_back(std::move(entry));
    return entries_.size() - 1;
}

void seJournalC::finish(size_t index, HRESULT result, const std::wstring& resultValue, bool injected) {
    std::function<void(const seJournalEntryS&)> listener;
    seJournalEntryS copy;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        // The journal may have been cleared while the call ran.
        if (index >= entries_.size() || entries_[index].finished) return;
        auto& e = entries_[index];
        e.result = result;
        e.resultValue = resultValue;
        e.injected = injected;
        e.finished = true;
        listener = listener_;
        journalDumpC::instance().write(e);
        if (listener) copy = e;
    }
    if (listener) listener(copy);
}

void seJournalC::offDeclaration(size_t index, const std::wstring& what) {
    std::lock_guard<std::mutex> lock(mutex_);
    if (index < entries_.size() && !entries_[index].finished) entries_[index].offDeclaration = what;
}

void seJournalC::record(seJournalEntryS entry) {
    HRESULT hr = entry.result;
    std::wstring value = entry.resultValue;
    bool injected = entry.injected;
    finish(begin(std::move(entry)), hr, value, injected);
}

std::vector<seJournalEntryS> seJournalC::entries() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return entries_;
}

void seJournalC::clear() {
    std::lock_guard<std::mutex> lock(mutex_);
    entries_.clear();
}

void seJournalC::addFailure(seFailureS failure) {
    std::lock_guard<std::mutex> lock(mutex_);
    failures_.push_back(std::move(failure));
}

void seJournalC::clearFailures() {
    std::lock_guard<std::mutex> lock(mutex_);
    failures_.clear();
}

bool seJournalC::takeFailure(const std::wstring& objectClass, const std::wstring& member, seFailureS& out) {
    std::lock_guard<std::mutex> lock(mutex_);
    for (auto it = failures_.begin(); it != failures_.end(); ++it) {
        if (!it->objectClass.empty() && !equalsNoCase(it->objectClass, objectClass)) continue;
        if (!equalsNoCase(it->member, member)) continue;
        if (it->remaining == 0) continue;
        if (it->passing > 0) {
            --it->passing;
            continue;
        }
        out = *it;
        if (it->remaining > 0 && --it->remaining == 0) failures_.erase(it);
        return true;
    }
    return false;
}

void seJournalC::beginProbe() {
    std::lock_guard<std::mutex> lock(mutex_);
    ++probes_;
}

void seJournalC::endProbe() {
    std::lock_guard<std::mutex> lock(mutex_);
    if (probes_ > 0) --probes_;
}

void seJournalC::setListener(std::function<void(const seJournalEntryS&)> listener) {
    std::lock_guard<std::mutex> lock(mutex_);
    listener_ = std::move(listener);
}

}  // namespace sestandin
