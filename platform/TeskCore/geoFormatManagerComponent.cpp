// The catalog component "tvntools.geoformatmgr" of the core library
// stand-in: the geometry format manager. Its one method, "convertFile"
// (source file, target file, format name, options; four texts), answers 1
// when it converted: the format is one of the configured format names
// (compared without regard to case; none by default) and the source file
// can be read. It then writes the target as the line "converted <format>
// from <file type of the source>" followed by the source's bytes. Otherwise
// it writes nothing and answers 0. Every call is recorded with whether its
// source file existed at the time, and a test switch makes every call fail.
#include <atomic>
#include <cstdio>
#include <mutex>
#include <string>
#include <vector>

#include "serviceObjects.h"

namespace teskcore {

namespace {

struct conversionS {
    std::wstring source, target, format, options;
    bool sourceExisted = false;
};

std::atomic<bool> failCalls{false};
std::mutex conversionLock;
std::vector<std::wstring> formats;  // the formats that convert
std::vector<conversionS> calls;

std::wstring record(const conversionS& c) {
    return c.format + L"|" + c.source + L"|" + c.target + L"|" + c.options + L"|" +
           (c.sourceExisted ? L"existed" : L"missing");
}

bool knownFormat(const std::wstring& format) {
    std::lock_guard<std::mutex> hold(conversionLock);
    for (const std::wstring& known : formats)
        if (!format.empty() && _wcsicmp(known.c_str(), format.c_str()) == 0) return true;
    return false;
}

bool readFile(const std::wstring& path, std::string& bytes) {
    FILE* file = _wfopen(path.c_str(), L"rb");
    if (!file) return false;
    char buffer[4096];
    size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, file)) > 0) bytes.append(buffer, n);
    bool ok = !std::ferror(file);
    std::fclose(file);
    return ok;
}

std::string narrow(const std::wstring& text) {
    std::string out;
    for (wchar_t c : text) out += c < 0x80 ? char(c) : '?';
    return out;
}

std::wstring typeOf(const std::wstring& path) {
    size_t slash = path.find_last_of(L"\\/");
    std::wstring name = slash == std::wstring::npos ? path : path.substr(slash + 1);
    size_t dot = name.rfind(L'.');
    return dot == std::wstring::npos ? std::wstring() : name.substr(dot);
}

bool convert(const conversionS& c) {
    if (!knownFormat(c.format)) return false;
    std::string bytes;
    if (!readFile(c.source, bytes)) return false;
    FILE* file = _wfopen(c.target.c_str(), L"wb");
    if (!file) return false;
    std::string head = "converted " + narrow(c.format) + " from " + narrow(typeOf(c.source)) + "\n";
    bool ok = std::fwrite(head.data(), 1, head.size(), file) == head.size() &&
              std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    return std::fclose(file) == 0 && ok;
}

class geoFormatManagerC final : public serviceObjectC {
public:
    geoFormatManagerC() : serviceObjectC(L"tvntools.geoformatmgr", false) {}

protected:
    unsigned call(const std::wstring& name, unsigned flags, const callArgumentsC& args, mzVariantCellS* result,
                  std::wstring&) override {
        if (failCalls || name != L"convertFile" || !(flags & 1) || args.count() != 4) return 1;
        conversionS c;
        if (!args.text(0, c.source) || !args.text(1, c.target) || !args.text(2, c.format) ||
            !args.text(3, c.options))
            return 1;
        c.sourceExisted = GetFileAttributesW(c.source.c_str()) != INVALID_FILE_ATTRIBUTES;
        {
            std::lock_guard<std::mutex> hold(conversionLock);
            calls.push_back(c);
        }
        return setResultInt(result, convert(c) ? 1 : 0);
    }
};

std::wstring lastRecord;

}  // namespace

mzIUnknown* newGeoFormatManager() { return new geoFormatManagerC(); }

}  // namespace teskcore

extern "C" {

// Every call of "tvntools.geoformatmgr" fails from now on (1) or works
// again (0).
__declspec(dllexport) void tcTestGeoFormatFail(int fail) { teskcore::failCalls = fail != 0; }
// The format names that convert from now on, separated by ","; null or ""
// for none.
__declspec(dllexport) void tcTestGeoFormatSetFormats(const wchar_t* names) {
    std::lock_guard<std::mutex> hold(teskcore::conversionLock);
    teskcore::formats.clear();
    std::wstring list = names ? names : L"";
    size_t start = 0;
    while (start <= list.size()) {
        size_t comma = list.find(L',', start);
        if (comma == std::wstring::npos) comma = list.size();
        if (comma > start) teskcore::formats.push_back(list.substr(start, comma - start));
        start = comma + 1;
    }
}
// The manager starts afresh for the next test: its calls work, no format
// converts and no conversion has been asked for.
__declspec(dllexport) void tcTestGeoFormatReset() {
    teskcore::failCalls = false;
    std::lock_guard<std::mutex> hold(teskcore::conversionLock);
    teskcore::formats.clear();
    teskcore::calls.clear();
}
// How many conversions were asked for, and the index-th as
// "<format>|<source>|<target>|<options>|existed" (or "|missing": the source
// file was not there); null past the last, valid until the next call.
__declspec(dllexport) int tcTestGeoFormatCallCount() {
    std::lock_guard<std::mutex> hold(teskcore::conversionLock);
    return int(teskcore::calls.size());
}
__declspec(dllexport) const wchar_t* tcTestGeoFormatCall(int index) {
    std::lock_guard<std::mutex> hold(teskcore::conversionLock);
    if (index < 0 || size_t(index) >= teskcore::calls.size()) return nullptr;
    teskcore::lastRecord = teskcore::record(teskcore::calls[size_t(index)]);
    return teskcore::lastRecord.c_str();
}

}  // extern "C"
