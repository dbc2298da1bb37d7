// Counts the task allocator's blocks alive that were made while it was
// registered with CoRegisterMallocSpy (safe arrays live there, and the texts
// of a call once the system's text cache is off).
#pragma once

#include <objbase.h>

namespace testhelpers {

class allocationCounterC : public IMallocSpy {
public:
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID id, void** out) override {
        static const GUID unknownId = {0x00000000, 0x0000, 0x0000, {0xC0, 0, 0, 0, 0, 0, 0, 0x46}};
        static const GUID spyId = {0x0000001d, 0x0000, 0x0000, {0xC0, 0, 0, 0, 0, 0, 0, 0x46}};
        if (IsEqualGUID(id, unknownId) || IsEqualGUID(id, spyId)) {
            *out = this;
            return S_OK;
        }
        *out = nullptr;
        return E_NOINTERFACE;
    }
    ULONG STDMETHODCALLTYPE AddRef() override { return 2; }
    ULONG STDMETHODCALLTYPE Release() override { return 1; }
    SIZE_T STDMETHODCALLTYPE PreAlloc(SIZE_T size) override { return size; }
    void* STDMETHODCALLTYPE PostAlloc(void* block) override {
        if (block) ++live;
        return block;
    }
    void* STDMETHODCALLTYPE PreFree(void* block, BOOL spied) override {
        if (block && spied) --live;
        return block;
    }
    void STDMETHODCALLTYPE PostFree(BOOL) override {}
    SIZE_T STDMETHODCALLTYPE PreRealloc(void* block, SIZE_T size, void** request, BOOL) override {
        *request = block;
        return size;
    }
    void* STDMETHODCALLTYPE PostRealloc(void* block, BOOL) override { return block; }
    void* STDMETHODCALLTYPE PreGetSize(void* block, BOOL) override { return block; }
    SIZE_T STDMETHODCALLTYPE PostGetSize(SIZE_T size, BOOL) override { return size; }
    void* STDMETHODCALLTYPE PreDidAlloc(void* block, BOOL) override { return block; }
    int STDMETHODCALLTYPE PostDidAlloc(void*, BOOL, int actual) override { return actual; }
    void STDMETHODCALLTYPE PreHeapMinimize() override {}
    void STDMETHODCALLTYPE PostHeapMinimize() override {}

    int live = 0;
};

// Turns the process's text cache off, so that every text is a block of the
// task allocator; false when the system offers no switch.
inline bool textCacheOff() {
    HMODULE automation = GetModuleHandleW(L"oleaut32.dll");
    auto off = automation ? reinterpret_cast<void(WINAPI*)()>(
                                reinterpret_cast<void*>(GetProcAddress(automation, "SetOaNoCache")))
                          : nullptr;
    if (!off) return false;
    off();
    return true;
}

}  // namespace testhelpers
