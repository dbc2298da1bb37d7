// A call of another apartment that waits in the test thread's queue when a
// test ends is answered by answerWaitingCalls while the apartment is still
// there, and nothing else of the queue is dispatched.
#include <windows.h>
#include <ole2.h>

#include <atomic>

#include <gtest/gtest.h>

#include "testSupport.h"

namespace {

// A drop target that counts the DragLeave calls it answered.
class countingTargetC : public IDropTarget {
public:
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** out) override {
        if (!out) return E_POINTER;
        if (IsEqualIID(iid, IID_IUnknown) || IsEqualIID(iid, IID_IDropTarget)) {
            *out = static_cast<IDropTarget*>(this);
            AddRef();
            return S_OK;
        }
        *out = nullptr;
        return E_NOINTERFACE;
    }
    ULONG STDMETHODCALLTYPE AddRef() override { return ULONG(++refs); }
    ULONG STDMETHODCALLTYPE Release() override { return ULONG(--refs); }
    HRESULT STDMETHODCALLTYPE DragEnter(IDataObject*, DWORD, POINTL, DWORD*) override { return S_OK; }
    HRESULT STDMETHODCALLTYPE DragOver(DWORD, POINTL, DWORD*) override { return S_OK; }
    HRESULT STDMETHODCALLTYPE DragLeave() override {
        ++leaves;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE Drop(IDataObject*, DWORD, POINTL, DWORD*) override { return S_OK; }

    std::atomic<long> refs{1};
    std::atomic<int> leaves{0};
};

// Calls DragLeave from a thread of the multi-threaded apartment through the
// proxy that the stream holds.
struct callerS {
    IStream* stream = nullptr;
    HRESULT result = E_FAIL;
    // Set once DragLeave has returned (releasing the proxy calls again).
    HANDLE answered = CreateEventW(nullptr, TRUE, FALSE, nullptr);

    static DWORD WINAPI run(void* p) {
        auto* self = static_cast<callerS*>(p);
        CoInitializeEx(nullptr, COINIT_MULTITHREADED);
        IDropTarget* proxy = nullptr;
        if (SUCCEEDED(CoGetInterfaceAndReleaseStream(self->stream, IID_IDropTarget, reinterpret_cast<void**>(&proxy)))) {
            self->result = proxy->DragLeave();
            SetEvent(self->answered);
            proxy->Release();
        }
        CoUninitialize();
        return 0;
    }
};

bool messageWaitsFor(HWND window) {
    MSG message;
    return PeekMessageW(&message, window, 0, 0, PM_NOREMOVE) != FALSE;
}

// A message waits for this thread's apartment window.
bool callWaits() {
    for (HWND window = FindWindowExW(HWND_MESSAGE, nullptr, L"OleMainThreadWndClass", nullptr); window;
         window = FindWindowExW(HWND_MESSAGE, window, L"OleMainThreadWndClass", nullptr))
        if (GetWindowThreadProcessId(window, nullptr) == GetCurrentThreadId() && messageWaitsFor(window)) return true;
    return false;
}

TEST(WaitingCalls, ACallWaitingWhenTheTestEndsIsAnsweredBeforeTheApartmentEnds) {
    ASSERT_EQ(OleInitialize(nullptr), S_OK);
    HWND own = CreateWindowExW(0, L"STATIC", L"own", 0, 0, 0, 10, 10, HWND_MESSAGE, nullptr, GetModuleHandleW(nullptr),
                               nullptr);
    ASSERT_NE(own, nullptr);
    countingTargetC target;
    callerS caller;
    ASSERT_EQ(CoMarshalInterThreadInterfaceInStream(IID_IDropTarget, &target, &caller.stream), S_OK);
    // Nothing answers the call until the test ends: it waits in the queue.
    HANDLE thread = CreateThread(nullptr, 0, callerS::run, &caller, 0, nullptr);
    ASSERT_NE(thread, nullptr);
    ASSERT_TRUE(PostMessageW(own, WM_APP, 0, 0));
    bool waiting = false;
    for (int i = 0; i < 500 && !(waiting = callWaits()); ++i) Sleep(10);
    ASSERT_TRUE(waiting) << "the call never reached this thread's queue";
    EXPECT_EQ(target.leaves, 0);

    EXPECT_GE(testsupport::answerWaitingCalls(), 1);
    EXPECT_EQ(WaitForSingleObject(caller.answered, 10000), WAIT_OBJECT_0) << "the call was not answered";
    EXPECT_EQ(caller.result, S_OK);
    EXPECT_EQ(target.leaves, 1);
    // The caller's release of its proxy is a call too.
    for (int i = 0; i < 1000 && WaitForSingleObject(thread, 10) == WAIT_TIMEOUT; ++i) testsupport::answerWaitingCalls();
    EXPECT_EQ(WaitForSingleObject(thread, 0), WAIT_OBJECT_0);
    // The test's own message is left in the queue.
    EXPECT_TRUE(messageWaitsFor(own));
    EXPECT_EQ(testsupport::answerWaitingCalls(), 0);

    CloseHandle(thread);
    CloseHandle(caller.answered);
    DestroyWindow(own);
    OleUninitialize();
}

}  // namespace
