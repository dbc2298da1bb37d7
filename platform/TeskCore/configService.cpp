// The catalog's configuration service "iface.configservice" of the
// stand-in. "GetConfig" gives a new configuration object; "Open" loads the
// catalog's global configuration, "OpenWithConfigName" (name) that of an
// application, each from a file in the directory a test names
// (tcTestConfigDirectory): <directory>\global.cfg and <directory>\<name>.cfg.
//
// The file holds sections and keys, one "key=value" per line under a
// "[section]" line; blanks around keys and values are dropped, lines
// beginning with ";" or "#" are comments, names are compared exactly. A
// key given on several lines holds several values, in the order of the
// file. The service never invents a value: an absent key answers the empty
// value, and the caller's default applies.
//
//   "GetGlobalOption" (section, key)       the key's first value as a string
//   "GetGlobalOptionArray" (section, key)  the values of a key with several a
//                                          list, of a key with one that value
//                                          alone; with an empty key the list
//                                          of every value of the section
//   "GetGlobalOptionKeys" (section, key)   with an empty key the list of the
//                                          section's keys (each once); else
//                                          the keys below "<key>/", without
//                                          that prefix
// Both list calls keep the order of the file.
#include <windows.h>

#include <mutex>
#include <string>
#include <vector>

#include "serviceObjects.h"

namespace teskcore {
namespace {

std::mutex directoryLock;
std::wstring configDirectory;

struct entryS {
    std::wstring section;
    std::wstring key;
    std::wstring value;
};

std::wstring trimmed(const std::wstring& text) {
    size_t first = text.find_first_not_of(L" \t\r");
    if (first == std::wstring::npos) return {};
    size_t last = text.find_last_not_of(L" \t\r");
    return text.substr(first, last - first + 1);
}

// The entries of the file in order; false when it cannot be read.
bool readConfigFile(const std::wstring& path, std::vector<entryS>& entries) {
    HANDLE file = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    if (file == INVALID_HANDLE_VALUE) return false;
    std::string bytes;
    char buffer[4096];
    DWORD got = 0;
    bool ok = true;
    while ((ok = ReadFile(file, buffer, sizeof buffer, &got, nullptr) != 0) && got > 0) bytes.append(buffer, got);
    CloseHandle(file);
    if (!ok) return false;
    if (bytes.size() >= 3 && bytes.compare(0, 3, "\xEF\xBB\xBF") == 0) bytes.erase(0, 3);
    std::wstring text = wideText(bytes);
    std::wstring section;
    size_t start = 0;
    while (start <= text.size()) {
        size_t end = text.find(L'\n', start);
        if (end == std::wstring::npos) end = text.size();
        std::wstring line = trimmed(text.substr(start, end - start));
        start = end + 1;
        if (line.empty() || line[0] == L';' || line[0] == L'#') continue;
        if (line.front() == L'[' && line.back() == L']') {
            section = trimmed(line.substr(1, line.size() - 2));
            continue;
        }
        size_t equals = line.find(L'=');
        if (equals == std::wstring::npos) continue;
        std::wstring key = trimmed(line.substr(0, equals));
        if (key.empty()) continue;
        entries.push_back({section, key, trimmed(line.substr(equals + 1))});
    }
    return true;
}

class configurationC final : public serviceObjectC {
public:
    configurationC() : serviceObjectC(L"iface.configservice", false) {}

protected:
    unsigned call(const std::wstring& name, unsigned flags, const callArgumentsC& arguments, mzVariantCellS* result,
                  std::wstring& error) override {
        if (!(flags & 1)) return 1;
        std::lock_guard<std::mutex> hold(lock_);
        if (sameNoCase(name, L"Open") && arguments.count() == 0) return open(L"global", error);
        if (sameNoCase(name, L"OpenWithConfigName") && arguments.count() == 1) {
            std::wstring config;
            if (!arguments.text(0, config) || config.empty() || config.find_first_of(L"\\/:") != std::wstring::npos ||
                config.find(L"..") != std::wstring::npos) {
                error = L"no valid configuration name";
                return 1;
            }
            return open(config, error);
        }
        std::wstring section, key;
        if (arguments.count() != 2 || !arguments.text(0, section) || !arguments.text(1, key)) {
            error = L"no method " + name + L" with these arguments";
            return 1;
        }
        if (!opened_) {
            error = L"the configuration is not open";
            return 1;
        }
        if (sameNoCase(name, L"GetGlobalOption")) {
            for (const entryS& e : entries_)
                if (e.section == section && e.key == key) return setResultString(result, e.value);
            return clearResult(result);
        }
        if (sameNoCase(name, L"GetGlobalOptionArray")) {
            std::vector<std::wstring> values;
            for (const entryS& e : entries_)
                if (e.section == section && (key.empty() || e.key == key)) values.push_back(e.value);
            if (values.empty()) return clearResult(result);
            if (values.size() == 1 && !key.empty()) return setResultString(result, values[0]);
            return setResultStrings(result, values);
        }
        if (sameNoCase(name, L"GetGlobalOptionKeys")) {
            std::wstring prefix = key.empty() ? std::wstring() : key + L"/";
            std::vector<std::wstring> keys;
            for (const entryS& e : entries_) {
                if (e.section != section || e.key.compare(0, prefix.size(), prefix) != 0) continue;
                std::wstring below = e.key.substr(prefix.size());
                if (below.empty()) continue;
                bool seen = false;
                for (const std::wstring& k : keys) seen = seen || k == below;
                if (!seen) keys.push_back(below);
            }
            if (keys.empty()) return clearResult(result);
            return setResultStrings(result, keys);
        }
        error = L"no method " + name;
        return 1;
    }

private:
    unsigned open(const std::wstring& config, std::wstring& error) {
        std::wstring directory;
        {
            std::lock_guard<std::mutex> hold(directoryLock);
            directory = configDirectory;
        }
        std::vector<entryS> entries;
        if (directory.empty() || !readConfigFile(directory + L"\\" + config + L".cfg", entries)) {
            error = L"no configuration " + config;
            return 1;
        }
        entries_ = std::move(entries);
        opened_ = true;
        return 0;
    }

    static unsigned clearResult(mzVariantCellS* result) {
        if (!result) return 1;
        return result->handle ? theVariantService()->clear(result->handle) : theVariantService()->createEmpty(&result->handle);
    }

    std::mutex lock_;
    bool opened_ = false;
    std::vector<entryS> entries_;
};

class configServiceC final : public serviceObjectC {
public:
    configServiceC() : serviceObjectC(L"iface.configservice", true) {}

protected:
    unsigned call(const std::wstring& name, unsigned flags, const callArgumentsC& arguments, mzVariantCellS* result,
                  std::wstring& error) override {
        if ((flags & 1) && sameNoCase(name, L"GetConfig") && arguments.count() == 0) {
            configurationC* config = new configurationC();
            config->AddRef();
            unsigned rc = setResultObject(result, config);
            config->Release();
            return rc;
        }
        error = L"no method " + name;
        return 1;
    }
};

}  // namespace

mzIUnknown* newConfigService() { return new configServiceC(); }

}  // namespace teskcore

extern "C" {

__declspec(dllexport) void tcTestConfigDirectory(const wchar_t* directory) {
    std::lock_guard<std::mutex> hold(teskcore::directoryLock);
    teskcore::configDirectory = directory ? directory : L"";
}

}  // extern "C"
