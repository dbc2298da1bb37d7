// Narrow text to BSTR and back, in the system code page, as the COM support
// classes expect: a null source gives null; the narrow copy is allocated
// with new[] and freed by its holder with delete[]. A failed allocation
// raises _com_error (E_OUTOFMEMORY), as the classes do themselves.
#include <windows.h>

#include <comdef.h>

#include <new>

namespace _com_util {

BSTR WINAPI ConvertStringToBSTR(const char* source) {
    if (!source) return nullptr;
    int length = MultiByteToWideChar(CP_ACP, 0, source, -1, nullptr, 0);
    if (length <= 0) return SysAllocString(L"");
    BSTR text = SysAllocStringLen(nullptr, UINT(length - 1));
    if (!text) _com_issue_error(E_OUTOFMEMORY);
    MultiByteToWideChar(CP_ACP, 0, source, -1, text, length);
    return text;
}

char* WINAPI ConvertBSTRToString(BSTR source) {
    if (!source) return nullptr;
    int units = int(SysStringLen(source));
    int length = WideCharToMultiByte(CP_ACP, 0, source, units, nullptr, 0, nullptr, nullptr);
    if (length < 0) length = 0;
    char* text = new (std::nothrow) char[size_t(length) + 1];
    if (!text) _com_issue_error(E_OUTOFMEMORY);
    if (length > 0) WideCharToMultiByte(CP_ACP, 0, source, units, text, length, nullptr, nullptr);
    text[length] = '\0';
    return text;
}

}  // namespace _com_util

// A failed call on an object raises _com_error with the HRESULT and the
// error information the object left for the interface, when it offers any.
void WINAPI _com_issue_errorex(HRESULT hr, IUnknown* object, REFIID iid) {
    IErrorInfo* info = nullptr;
    if (object) {
        ISupportErrorInfo* support = nullptr;
        if (SUCCEEDED(object->QueryInterface(IID_ISupportErrorInfo, reinterpret_cast<void**>(&support))) && support) {
            if (support->InterfaceSupportsErrorInfo(iid) == S_OK && GetErrorInfo(0, &info) != S_OK) info = nullptr;
            support->Release();
        }
    }
    throw _com_error(hr, info);
}
