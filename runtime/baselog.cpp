/*
 * Appends diagnostic lines to the file named by the ENABLE_BASELOG environment variable, which is
 * read again on every call, so logging follows the variable while the process runs.
 * baselog_message prefixes each text with the process and thread identifiers and appends it by
 * opening the file afresh. The singleton and cleanup records are formatted into wide text and then
 * passed through baselog_message. When the variable is unset or too long for the buffer, every
 * function returns without writing.
 */
#include "baselog.h"

#include <windows.h>

#include <cstdlib>
#include <cstring>
#include <cwchar>
#include <string>

namespace {

constexpr DWORD kLogPathCapacity = 260;
constexpr size_t longestText = 4070;
constexpr int retryCount = 5;

// The file named by ENABLE_BASELOG, read afresh; false when not set (or
// longer than the buffer).
bool baselogPath(wchar_t (&path)[kLogPathCapacity]) {
    // The call returns 0 when the variable is unset, and returns the needed size including the
    // terminator when the buffer is too small. A 300-character value returns 301, which is not
    // below 260, so it is rejected.
    DWORD n = GetEnvironmentVariableW(L"ENABLE_BASELOG", path, kLogPathCapacity);
    return n > 0 && n < kLogPathCapacity;
}

const wchar_t* baseName(const wchar_t* path) {
    const wchar_t* name = path;
    for (const wchar_t* p = path; *p; ++p)
        if (*p == L'\\' || *p == L'/') name = p + 1;
    return name;
}

void appendLine(const wchar_t* path, const std::wstring& line) {
    for (int attempt = 0; attempt <= retryCount; ++attempt) {
        // Share mode 0 makes the open fail while another writer holds the file, which is why the
        // open is retried.
        HANDLE file = CreateFileW(path, FILE_APPEND_DATA, 0, nullptr, OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
        if (file != INVALID_HANDLE_VALUE) {
            DWORD written = 0;
            WriteFile(file, line.data(), DWORD(line.size() * sizeof(wchar_t)), &written, nullptr);
            CloseHandle(file);
            return;
        }
        // Attempts 0 to 5 wait 500, 400, 300, 200, 100 and 0 ms; once all six fail, the line is
        // dropped.
        Sleep(DWORD((retryCount - attempt) * 100));
    }
}

}  // namespace

bool baselogEnabled() {
    wchar_t path[kLogPathCapacity];
    return baselogPath(path);
}

void baselog_message(const wchar_t* text) {
    wchar_t path[kLogPathCapacity];
    if (!baselogPath(path)) return;
    if (!text) text = L"";
    // A text that is too long is replaced by the failure notice rather than cut.
    if (std::wcslen(text) > longestText) text = L"baselog_message(): LOG FAILURE";

    wchar_t prefix[32];
    std::swprintf(prefix, 32, L"[%10d][%10d] ", int(GetCurrentProcessId()), int(GetCurrentThreadId()));
    std::wstring line(prefix);
    line += text;
    line += L'\n';
    appendLine(path, line);
}

void baselog_singleton_changed(const char* typeName, const void* callback, int priority, int event) {
    if (!baselogEnabled()) return;

    wchar_t executable[kLogPathCapacity] = L"";
    DWORD n = GetModuleFileNameW(nullptr, executable, kLogPathCapacity);
    // A truncated path makes the call return the full capacity, so the last slot is overwritten
    // with the terminator.
    executable[n < kLogPathCapacity ? n : kLogPathCapacity - 1] = 0;

    std::string name(typeName ? typeName : "");
    if (name.size() >= 2048) {
        baselog_message(L"baselog_singleton_changed(): LOG FAILURE");
        name.resize(2047);
    }
    std::wstring wideName(name.size() + 1, L'\0');
    size_t converted = std::mbstowcs(wideName.data(), name.c_str(), wideName.size());
    // The conversion uses the current C locale; a text it cannot convert leaves the name empty.
    wideName.resize(converted == size_t(-1) ? 0 : converted);

    wchar_t module[kLogPathCapacity] = L"";
    MEMORY_BASIC_INFORMATION memory{};
    if (callback && VirtualQuery(callback, &memory, sizeof memory) && memory.AllocationBase) {
        DWORD m = GetModuleFileNameW(static_cast<HMODULE>(memory.AllocationBase), module, kLogPathCapacity);
        module[m < kLogPathCapacity ? m : kLogPathCapacity - 1] = 0;
    }

    const wchar_t* format = event == 0   ? L"[%11d] SINGLETON INSTANTIATED %ls [%ls, %ls]"
                            : event == 1 ? L"[%11d] SINGLETON DESTROYING %ls [%ls, %ls]"
                                         : L"[%11d] SINGLETON DESTROYED    %ls [%ls, %ls]";
    // 64 characters cover the fixed text and the priority, plus the name and two paths; if
    // swprintf still fails, it returns a negative value and the record becomes empty.
    size_t capacity = 64 + wideName.size() + kLogPathCapacity * 2;
    std::wstring record(capacity, L'\0');
    int length = std::swprintf(record.data(), capacity, format, priority, wideName.c_str(), executable,
                               baseName(module));
    record.resize(length < 0 ? 0 : size_t(length));
    baselog_message(record.c_str());
}

void baselog_global_cleanup(const wchar_t* modulePath) {
    if (!baselogEnabled()) return;
    if (!modulePath) modulePath = L"";
    // The notice is logged, but the path is still written, cut below.
    if (std::wcslen(modulePath) >= kLogPathCapacity) baselog_message(L"baselog_global_cleanup(): LOG FAILURE");

    // At most 1023 characters; a longer path is cut.
    std::wstring record = L"[           ] GLOBAL CLEANUP OF      ";
    record += modulePath;
    if (record.size() > 1023) record.resize(1023);
    baselog_message(record.c_str());
}
