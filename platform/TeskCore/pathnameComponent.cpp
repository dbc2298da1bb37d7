// The catalog component "tvntools.pathname" of the core library stand-in: a
// path held as text and taken apart.
//   "append" (text)    method: joins the text to the path with one "\" (the
//                      text alone when the path is empty); answers 1
//   "Ext"              method: the file type of the last part, dot included
//                      ("" without one)
//   "Path", "Name"     property gets: an object whose default value (a method
//                      call with the empty name) is the folder, or the last
//                      part
//   "native"           method: the path with "\" as separator
//   "unlink"           method: removes the file the path names; 1 when removed
// Either separator is accepted in what is appended. A test switch makes
// every call fail, and the removals are recorded.
#include <atomic>
#include <mutex>
#include <string>
#include <vector>

#include "serviceObjects.h"

namespace teskcore {

namespace {

std::atomic<bool> pathnameFailCalls{false};
std::mutex pathnameLock;
std::vector<std::wstring> unlinked;  // the native paths "unlink" was asked for

bool isPathSeparator(wchar_t c) { return c == L'\\' || c == L'/'; }

std::wstring native(std::wstring path) {
    for (wchar_t& c : path)
        if (c == L'/') c = L'\\';
    return path;
}

size_t lastSeparator(const std::wstring& path) { return path.find_last_of(L"\\/"); }

std::wstring folderOf(const std::wstring& path) {
    size_t at = lastSeparator(path);
    return at == std::wstring::npos ? std::wstring() : path.substr(0, at);
}

std::wstring nameOf(const std::wstring& path) {
    size_t at = lastSeparator(path);
    return at == std::wstring::npos ? path : path.substr(at + 1);
}

std::wstring pathnameTypeOf(const std::wstring& path) {
    std::wstring name = nameOf(path);
    size_t dot = name.rfind(L'.');
    return dot == std::wstring::npos ? std::wstring() : name.substr(dot);
}

// The answer of "Path" and "Name": a text as the default value.
class textValueC final : public serviceObjectC {
public:
    explicit textValueC(std::wstring text) : serviceObjectC(L"tvntools.pathname", false), text_(std::move(text)) {}

protected:
    unsigned call(const std::wstring& name, unsigned flags, const callArgumentsC&, mzVariantCellS* result,
                  std::wstring&) override {
        if (pathnameFailCalls || !name.empty() || !(flags & 1)) return 1;
        return setResultString(result, text_);
    }

private:
    std::wstring text_;
};

class pathnameComponentC final : public serviceObjectC {
public:
    pathnameComponentC() : serviceObjectC(L"tvntools.pathname", false) {}

protected:
    unsigned call(const std::wstring& method, unsigned flags, const callArgumentsC& args, mzVariantCellS* result,
                  std::wstring&) override {
        if (pathnameFailCalls) return 1;
        bool call = (flags & 1) != 0, get = (flags & 2) != 0;
        std::wstring text;
        if (call && method == L"append") {
            if (args.count() != 1 || !args.text(0, text)) return 1;
            append(text);
            return setResultInt(result, 1);
        }
        if (call && method == L"Ext" && args.count() == 0) return setResultString(result, pathnameTypeOf(path_));
        if (call && method == L"native" && args.count() == 0) return setResultString(result, native(path_));
        if (call && method == L"unlink" && args.count() == 0) {
            std::wstring file = native(path_);
            {
                std::lock_guard<std::mutex> hold(pathnameLock);
                unlinked.push_back(file);
            }
            return setResultInt(result, !file.empty() && DeleteFileW(file.c_str()) ? 1 : 0);
        }
        if (get && (method == L"Path" || method == L"Name") && args.count() == 0) {
            mzIUnknown* value = new textValueC(method == L"Path" ? folderOf(path_) : nameOf(path_));
            value->AddRef();
            unsigned rc = setResultObject(result, value);
            value->Release();
            return rc;
        }
        return 1;
    }

private:
    void append(const std::wstring& text) {
        if (path_.empty()) {
            path_ = text;
            return;
        }
        while (!path_.empty() && isPathSeparator(path_.back())) path_.pop_back();
        size_t start = 0;
        while (start < text.size() && isPathSeparator(text[start])) ++start;
        path_ += L'\\';
        path_ += text.substr(start);
    }

    std::wstring path_;
};

}  // namespace

mzIUnknown* newPathnameComponent() { return new pathnameComponentC(); }

}  // namespace teskcore

extern "C" {

// Every call of "tvntools.pathname" fails from now on (1) or works again (0).
__declspec(dllexport) void tcTestPathnameFail(int fail) { teskcore::pathnameFailCalls = fail != 0; }
// How many removals were asked for, and the index-th one's native path
// (UTF-16; null past the last, valid until the next call).
__declspec(dllexport) int tcTestPathnameUnlinkCount() {
    std::lock_guard<std::mutex> hold(teskcore::pathnameLock);
    return int(teskcore::unlinked.size());
}
__declspec(dllexport) const wchar_t* tcTestPathnameUnlinked(int index) {
    std::lock_guard<std::mutex> hold(teskcore::pathnameLock);
    if (index < 0 || size_t(index) >= teskcore::unlinked.size()) return nullptr;
    return teskcore::unlinked[size_t(index)].c_str();
}

}  // extern "C"
