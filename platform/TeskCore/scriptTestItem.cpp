// The named item "test" of the stand-in's scripts (see scriptTestItem.h).
#include "scriptTestItem.h"

#include <mutex>
#include <vector>

#include "comObject.h"
#include "serviceObjects.h"

namespace teskcore {

namespace {

// One lock for the process-wide record list, which the scripts of every host fill and the exported
// functions below read and clear.
std::mutex testItemLock;
std::vector<std::wstring>& recordList() {
    static auto* records = new std::vector<std::wstring>();  // lives until the process ends
    return *records;
}

// Text is converted by narrowText before writing. Append mode opens with FILE_APPEND_DATA and
// OPEN_ALWAYS, so a missing file is created and writes land at its end; otherwise CREATE_ALWAYS
// replaces the file. Empty text skips WriteFile, but the file is still created or emptied, and the
// result is true because 0 written equals 0 bytes.
bool writeFile(const std::wstring& path, const std::wstring& text, bool append) {
    if (path.empty()) return false;
    std::string bytes = narrowText(text);
    HANDLE file = CreateFileW(path.c_str(), append ? FILE_APPEND_DATA : GENERIC_WRITE, FILE_SHARE_READ, nullptr,
                              append ? OPEN_ALWAYS : CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return false;
    DWORD written = 0;
    BOOL ok = bytes.empty() || WriteFile(file, bytes.data(), DWORD(bytes.size()), &written, nullptr);
    CloseHandle(file);
    return ok && written == bytes.size();
}

// The IDs start at 1 and must stay contiguous in this order, because Invoke rejects any ID outside
// kRecord..kAppendFile.
enum memberE : DISPID { kRecord = 1, kRaise, kWriteFile, kAppendFile };

}  // namespace

class testItemC final : public dispatchObjectC {
public:
    // Only the first name is matched, ignoring letter case ("record" gives kRecord). A call with
    // further names, which carry named arguments, fails even when the first name is known.
    HRESULT STDMETHODCALLTYPE GetIDsOfNames(REFIID, LPOLESTR* names, UINT count, LCID, DISPID* ids) override {
        static const std::pair<const wchar_t*, DISPID> members[] = {
            {L"Record", kRecord}, {L"Raise", kRaise}, {L"WriteFile", kWriteFile}, {L"AppendFile", kAppendFile}};
        if (!names || !ids || count == 0) return E_INVALIDARG;
        for (UINT i = 0; i < count; ++i) ids[i] = DISPID_UNKNOWN;
        for (const auto& member : members)
            if (_wcsicmp(names[0], member.first) == 0) ids[0] = member.second;
        return ids[0] == DISPID_UNKNOWN || count > 1 ? DISP_E_UNKNOWNNAME : S_OK;
    }
    HRESULT STDMETHODCALLTYPE Invoke(DISPID id, REFIID, LCID, WORD kind, DISPPARAMS* params, VARIANT* result,
                                     EXCEPINFO* info, UINT*) override {
        // Property reads and writes are refused; each member is reachable only as a method call.
        if (!(kind & DISPATCH_METHOD)) return DISP_E_MEMBERNOTFOUND;
        const UINT wanted = id == kWriteFile || id == kAppendFile ? 2 : 1;
        if (id < kRecord || id > kAppendFile) return DISP_E_MEMBERNOTFOUND;
        // The argument count must match exactly: two for the file members, one for Record and
        // Raise.
        if (!params || params->cArgs != wanted) return DISP_E_BADPARAMCOUNT;
        // DISPPARAMS hold the last argument first.
        std::wstring texts[2];
        for (UINT i = 0; i < wanted; ++i) {
            VARIANT text;
            VariantInit(&text);
            // Each argument is turned into text by the standard conversion, so test.Record 3
            // records "3". The reversed index makes texts[0] the first argument as written in the
            // script, which is the path for the file members.
            if (FAILED(VariantChangeType(&text, &params->rgvarg[wanted - 1 - i], 0, VT_BSTR))) return DISP_E_TYPEMISMATCH;
            texts[i] = V_BSTR(&text) ? V_BSTR(&text) : L"";
            VariantClear(&text);
        }
        // Each member returns Empty, so the script can call it as a sub or as a function.
        if (result) VariantInit(result);
        switch (id) {
        case kRecord: {
            std::lock_guard<std::mutex> hold(testItemLock);
            recordList().push_back(texts[0]);
            return S_OK;
        }
        case kRaise:
            // Only the latest Raise text is kept, and raised_ stays set for the life of the item.
            raised_ = true;
            raisedText_ = texts[0];
            return S_OK;
        default:
            if (writeFile(texts[0], texts[1], id == kAppendFile)) return S_OK;
            if (info) {
                *info = EXCEPINFO{};
                info->scode = E_FAIL;
                // Returning DISP_E_EXCEPTION with this description makes the engine raise a script
                // error carrying the description.
                info->bstrDescription = SysAllocString((L"cannot write the file '" + texts[0] + L"'").c_str());
            }
            return DISP_E_EXCEPTION;
        }
    }

    bool raised_ = false;
    std::wstring raisedText_;
};

testedScriptC::testedScriptC() : item_(new testItemC()) {
    item_->AddRef();
    // ready_ is false when either the engine or the item could not be set up; the host's error()
    // says which.
    ready_ = host_.open() && host_.addObject(L"test", item_);
}

testedScriptC::~testedScriptC() {
    // The host is closed first, so the engine releases its own reference to the item before this
    // one is dropped.
    host_.close();
    item_->Release();
}

bool testedScriptC::raised(std::wstring& text) const {
    if (!item_->raised_) return false;
    text = item_->raisedText_;
    return true;
}

}  // namespace teskcore

extern "C" {

// How many texts the scripts' test.Record left since the last clear.
__declspec(dllexport) int tcTestScriptRecordCount() {
    std::lock_guard<std::mutex> hold(teskcore::testItemLock);
    return int(teskcore::recordList().size());
}
// The index-th recorded text (UTF-16); null past the last. Valid until the
// next clear.
__declspec(dllexport) const wchar_t* tcTestScriptRecord(int index) {
    std::lock_guard<std::mutex> hold(teskcore::testItemLock);
    auto& list = teskcore::recordList();
    if (index < 0 || size_t(index) >= list.size()) return nullptr;
    return list[size_t(index)].c_str();
}
__declspec(dllexport) void tcTestScriptRecordClear() {
    std::lock_guard<std::mutex> hold(teskcore::testItemLock);
    teskcore::recordList().clear();
}

}  // extern "C"
