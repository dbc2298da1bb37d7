// Calling an add-in's event sink as Solid Edge calls it: a method by its
// vtable position (QueryInterface, AddRef and Release are 0 to 2) with the
// arguments Solid Edge passes there, and out arguments that start as marks
// no sink writes, so that one left alone shows.
#pragma once

#include <windows.h>
#include <oleauto.h>

#include <string>

namespace sinkcall {

// The method at the position, called with the arguments as given.
template <class... A>
HRESULT atPosition(IUnknown* object, int position, A... args) {
    typedef HRESULT(STDMETHODCALLTYPE * methodT)(IUnknown*, A...);
    methodT* table = *reinterpret_cast<methodT**>(object);
    return table[position](object, args...);
}

// Up to three out texts and three out numbers, each holding a mark.
class outArgsC {
public:
    static constexpr long unwrittenNumber = 0x6EAD0FF;
    static constexpr VARIANT_BOOL unwrittenFlag = 0x2B2B;
    outArgsC() {
        for (int i = 0; i < 3; ++i) {
            marks_[i] = SysAllocString(L"unwritten mark");
            texts[i] = marks_[i];
            numbers[i] = unwrittenNumber;
        }
    }
    ~outArgsC() {
        for (int i = 0; i < 3; ++i) {
            if (texts[i] != marks_[i]) SysFreeString(texts[i]);
            SysFreeString(marks_[i]);
        }
    }
    outArgsC(const outArgsC&) = delete;
    outArgsC& operator=(const outArgsC&) = delete;

    // "null, null, 0": the first textCount texts ("unwritten", "null" or the
    // text) and numberCount numbers.
    std::wstring describe(int textCount, int numberCount) const {
        std::wstring out;
        for (int i = 0; i < textCount; ++i) {
            if (i) out += L", ";
            if (texts[i] == marks_[i]) out += L"unwritten";
            else if (!texts[i]) out += L"null";
            else out += L"\"" + std::wstring(texts[i], SysStringLen(texts[i])) + L"\"";
        }
        for (int i = 0; i < numberCount; ++i)
            out += L", " + (numbers[i] == unwrittenNumber ? std::wstring(L"unwritten") : std::to_wstring(numbers[i]));
        return out;
    }

    BSTR texts[3];
    long numbers[3];

private:
    BSTR marks_[3];
};

// The file user-interface events at their positions: the texts and numbers
// each takes, and the call with the out arguments.
struct fileEventS {
    const char* name;
    int position;
    int texts, numbers;
};
inline const fileEventS fileEvents[] = {
    {"OnFileOpenUI", 3, 2, 0},        {"OnFileSaveAsUI", 4, 2, 0}, {"OnFileNewUI", 5, 2, 0},
    {"OnFileSaveAsImageUI", 6, 2, 3}, {"OnPlacePartUI", 7, 2, 0},  {"OnCreateInPlacePartUI", 8, 3, 0},
};
inline HRESULT callFileEvent(IUnknown* sink, const fileEventS& e, outArgsC& out) {
    if (e.numbers)
        return atPosition(sink, e.position, &out.texts[0], &out.texts[1], &out.numbers[0], &out.numbers[1],
                          &out.numbers[2]);
    if (e.texts == 3) return atPosition(sink, e.position, &out.texts[0], &out.texts[1], &out.texts[2]);
    return atPosition(sink, e.position, &out.texts[0], &out.texts[1]);
}

}  // namespace sinkcall
