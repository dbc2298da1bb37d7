// The bridges between COM objects and engine components, the type test, the
// SAFEARRAY helpers, the message filter, the apartment guards, the running
// object table and the window helpers.
#include <windows.h>
#include <ole2.h>

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "TeskCadComm.h"
#include "TeskCadCommLog.h"
#include "TeskCadWinComUtils.h"
#include "engineTestHelpers.h"
#include "recordingDispatch.h"
#include "seModel.h"
#include "solidedge/seIds.h"
#include "testSupport.h"

using namespace enginetest;

namespace {

typedef std::vector<std::string> linesT;

// Gives the variant as text; when toString returns non-zero, the type name is shown in angle
// brackets instead, so a failed conversion still shows up plainly in an assertion message.
std::string text(const mzComVariantC& value) {
    mzComStringC s;
    if (value.toString(&s) != 0) return "<" + value.typeName().toStdString() + ">";
    return s.toStdString();
}

// Compares COM objects by their IUnknown pointer, since two interface pointers of one object may
// differ. The reference QueryInterface adds is dropped at once, so the result is only for
// comparison while the object is alive. Null input gives null.
IUnknown* identity(IUnknown* object) {
    IUnknown* id = nullptr;
    if (object) object->QueryInterface(IID_IUnknown, reinterpret_cast<void**>(&id));
    if (id) id->Release();
    return id;
}

// Exact, case-sensitive match against each recorded log line.
bool hasLine(const linesT& lines, const std::string& wanted) {
    for (const auto& l : lines)
        if (l == wanted) return true;
    return false;
}

// Runs the function on a thread of its own and waits for it.
template <class F>
void onNewThread(F&& body) {
    // A captureless lambda is needed to convert to a thread routine, so the body is reached
    // through the thread argument; job lives in this frame while the thread is waited for.
    struct jobS {
        F* body;
    } job{&body};
    HANDLE thread = CreateThread(
        nullptr, 0,
        [](void* p) -> DWORD {
            (*static_cast<jobS*>(p)->body)();
            return 0;
        },
        &job, 0, nullptr);
    // ASSERT_TRUE returns from this function on failure, so a thread that was not created is
    // neither waited for nor closed.
    ASSERT_TRUE(thread);
    WaitForSingleObject(thread, 10000);
    CloseHandle(thread);
}

// Declared first in a test, so it is destroyed last, after every COM object the test made, and
// OleUninitialize runs once they are gone.
class comThreadC {
public:
    comThreadC() { OleInitialize(nullptr); }
    ~comThreadC() { OleUninitialize(); }
};

}  // namespace

TEST(ScriptingProxy, AWrappedCadObjectIsCalledByNameAndResolvesToItself) {
    comThreadC ole;
    ASSERT_TRUE(TeskCadComm::TeskCadCommInit(1));
    // The "5000" prefix on the expected log lines below comes from the level set here for the
    // channel.
    setLogLevel("tarvenn.codetrack", 5000);
    logChannelCodetrack.level = -2;
    auto app = sestandin::makeObject<sestandin::seApplicationC>();
    // Emptied just before the call, so the lines checked next come only from createScriptingProxy.
    clearLog();
    mzIDispatchC proxy = TeskCadWin::createScriptingProxy(app->dispatch());
    ASSERT_TRUE(proxy);
    linesT lines = logLines();
    EXPECT_TRUE(hasLine(lines, "5000 create ok"));
    EXPECT_TRUE(hasLine(lines, "5000 Enter Call createScriptingProxy(inDsp)"));
    EXPECT_TRUE(hasLine(lines, "5000 Leave Call createScriptingProxy(inDsp) -> unknown"));

    // Calls by name reach the COM object; an object result is wrapped too.
    EXPECT_EQ(text(proxy.getProperty(mzComStringC("Name"))), "Application");
    mzIDispatchC documents = proxy.getPropertyDispatch(mzComStringC("Documents"));
    ASSERT_TRUE(documents);
    EXPECT_EQ(text(documents.getProperty(mzComStringC("Count"))), "0");
    mzComVariantC ignored;
    EXPECT_NE(proxy.invokeByName(mzComStringC("NoSuchMember"), 2, mzComVariantArrayC(), ignored), 0u);

    // A non-null value that is never a real pointer, so the test sees whether the call wrote the
    // out parameter.
    IDispatch* resolved = reinterpret_cast<IDispatch*>(1);
    EXPECT_TRUE(TeskCadWin::resolveScriptingProxy(proxy, &resolved));
    ASSERT_TRUE(resolved);
    // The resolved pointer is compared by identity, not by value, because it may be a different
    // interface pointer of the same application object.
    EXPECT_EQ(identity(resolved), identity(app->dispatch()));
    resolved->Release();

    // An engine dispatch that is no wrapper, and an empty one.
    resolved = reinterpret_cast<IDispatch*>(1);
    // A failed resolve overwrites the out parameter with null, replacing the value set just
    // before.
    EXPECT_FALSE(TeskCadWin::resolveScriptingProxy(mzIDispatchC::createComponent("iface.menuservice", 0), &resolved));
    EXPECT_EQ(resolved, nullptr);
    EXPECT_FALSE(TeskCadWin::resolveScriptingProxy(mzIDispatchC(), &resolved));

    // Without the wrapper class: empty, and no "create ok".
    refuseInterface("comadapter.dspwrapper");
    clearLog();
    EXPECT_FALSE(TeskCadWin::createScriptingProxy(app->dispatch()));
    EXPECT_FALSE(hasLine(logLines(), "5000 create ok"));
    // Wrappers are released before shutdown, while the application object they wrap still works.
    documents.reset();
    proxy.reset();
    app->shutdown();
}

TEST(ComUtilities, TheTypeTestComparesTheGuidOfTheTypeInformation) {
    comThreadC ole;
    auto app = sestandin::makeObject<sestandin::seApplicationC>();
    // The result is 1 only when the object's type information carries the given interface id. Null
    // and an object without type information both give 0.
    EXPECT_EQ(TeskCadWin::TestObjectGUIDCOM(app->dispatch(), SolidEdgeFramework::IID_Application), 1);
    EXPECT_EQ(TeskCadWin::TestObjectGUIDCOM(app->dispatch(), SolidEdgeFramework::IID_Window), 0);
    EXPECT_EQ(TeskCadWin::TestObjectGUIDCOM(nullptr, SolidEdgeFramework::IID_Application), 0);
    wintest::recordingDispatchC plain;
    EXPECT_EQ(TeskCadWin::TestObjectGUIDCOM(&plain, SolidEdgeFramework::IID_Application), 0);
    app->shutdown();
}

// What a script's TypeName shows: the name its own type information gives,
// compared exactly; nothing for an object without type information.
TEST(ComUtilities, TheTypeNameIsTheOneTheObjectsTypeInformationGives) {
    comThreadC ole;
    auto app = sestandin::makeObject<sestandin::seApplicationC>();
    wintest::recordingDispatchC plain;
    EXPECT_EQ(TeskCadWin::getDispatchTypeName(app->dispatch()), L"Application");
    EXPECT_EQ(TeskCadWin::getDispatchTypeName(&plain), L"");
    EXPECT_EQ(TeskCadWin::getDispatchTypeName(nullptr), L"");
    // Cases show the name test is exact: a case change, a prefix, an empty name and a null name
    // all fail.
    struct caseS {
        IDispatch* object;
        const wchar_t* name;
        bool is;
    } cases[] = {
        {app->dispatch(), L"Application", true},
        {app->dispatch(), L"application", false},
        {app->dispatch(), L"Applicatio", false},
        {app->dispatch(), L"", false},
        {app->dispatch(), nullptr, false},
        {&plain, L"", false},
        {nullptr, L"Application", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(TeskCadWin::isDispatchOfType(c.object, c.name), c.is) << (c.name ? testsupport::narrow(c.name) : "null");
    app->shutdown();
}

TEST(ComUtilities, SafeArraysHonourTheirLowerBoundAndRefuseWrongSizes) {
    // A 3-element array from lower bound 1 is read from index 1.
    ATL::CComSafeArray<double> fromOne(3, 1);
    for (LONG i = 1; i <= 3; ++i) fromOne.SetAt(i, 10.0 * i);
    double p3[3] = {0, 0, 0};
    TeskCadWin::safeArrayToPoint3d(fromOne, p3);
    EXPECT_EQ(p3[0], 10.0);
    EXPECT_EQ(p3[2], 30.0);
    double p2[2] = {0, 0};
    TeskCadWin::safeArrayToPoint2d(fromOne, p2);
    EXPECT_EQ(p2[1], 20.0);

    // Two elements for a 3D point: two copied, then E_INVALIDARG.
    ATL::CComSafeArray<double> two(2, 0);
    two.SetAt(0, 1.5);
    two.SetAt(1, 2.5);
    double out[3] = {-1, -1, -1};
    try {
        TeskCadWin::safeArrayToPoint3d(two, out);
        ADD_FAILURE() << "no exception";
    } catch (const ATL::CAtlException& e) {
        EXPECT_EQ(HRESULT(e), E_INVALIDARG);
    }
    EXPECT_EQ(out[0], 1.5);
    EXPECT_EQ(out[1], 2.5);
    EXPECT_EQ(out[2], -1.0);

    // A default array holds no SAFEARRAY, and reading a matrix from it throws E_FAIL.
    ATL::CComSafeArray<double> none;
    try {
        TeskCadWin::safeArrayToMatrix(none, out);
        ADD_FAILURE() << "no exception";
    } catch (const ATL::CAtlException& e) {
        EXPECT_EQ(HRESULT(e), E_FAIL);
    }
    out[0] = -1;
    // A count of 0 and a negative count both copy nothing, so out[0] keeps -1.
    TeskCadWin::copySafeArrayDoubles(two, 0, out);  // nothing to copy
    TeskCadWin::copySafeArrayDoubles(two, -2, out);
    EXPECT_EQ(out[0], -1.0);

    // The writer replaces what the array held, from lower bound 0.
    double matrix[16];
    for (int i = 0; i < 16; ++i) matrix[i] = i * 0.5;
    // Starts with 5 elements from lower bound 3. The writer replaces it with 16 elements from
    // bound 0, so the matrix read back matches element for element.
    ATL::CComSafeArray<double> target(5, 3);
    TeskCadWin::makeDoubleSafeArray(matrix, 16, target);
    EXPECT_EQ(target.GetLowerBound(), 0);
    EXPECT_EQ(target.GetCount(), 16u);
    double back[16] = {};
    TeskCadWin::safeArrayToMatrix(target, back);
    for (int i = 0; i < 16; ++i) EXPECT_EQ(back[i], matrix[i]) << i;
    // A count of zero leaves the wrapper holding no array.
    TeskCadWin::makeDoubleSafeArray(matrix, 0, target);
    EXPECT_EQ(static_cast<SAFEARRAY*>(target), nullptr);
}

TEST(ComUtilities, TheMessageFilterAnswersAndRestoresThePreviousFilter) {
    comThreadC ole;
    {
        // Constructing the filter makes it the thread's message filter, and its scope's end puts
        // back the earlier one, checked after the block.
        TeskCadWin::IMessageFilterImpl filter;
        IMessageFilter* asked = nullptr;
        EXPECT_EQ(filter.QueryInterface(IID_IMessageFilter, reinterpret_cast<void**>(&asked)), S_OK);
        EXPECT_EQ(asked, static_cast<IMessageFilter*>(&filter));
        void* other = reinterpret_cast<void*>(1);
        EXPECT_EQ(filter.QueryInterface(IID_IDispatch, &other), E_NOINTERFACE);
        EXPECT_EQ(other, nullptr);
        // The count moves by one and never deletes the object.
        ULONG n = filter.Release();
        EXPECT_EQ(filter.Release(), n - 1);
        EXPECT_EQ(filter.AddRef(), n);
        EXPECT_EQ(filter.AddRef(), n + 1);
        EXPECT_EQ(filter.HandleInComingCall(CALLTYPE_TOPLEVEL, nullptr, 0, nullptr), DWORD(SERVERCALL_ISHANDLED));
        // -1 cancels a call the server rejected. RETRYLATER is retried after 5000 milliseconds.
        EXPECT_EQ(filter.RetryRejectedCall(nullptr, 0, SERVERCALL_REJECTED), DWORD(-1));
        EXPECT_EQ(filter.RetryRejectedCall(nullptr, 0, SERVERCALL_RETRYLATER), 5000u);
        EXPECT_EQ(filter.MessagePending(nullptr, 0, PENDINGTYPE_TOPLEVEL), DWORD(PENDINGMSG_WAITNOPROCESS));

        // While it is in force, it is the thread's filter.
        IMessageFilter* current = nullptr;
        ASSERT_EQ(CoRegisterMessageFilter(nullptr, &current), S_OK);
        EXPECT_EQ(current, static_cast<IMessageFilter*>(&filter));
        CoRegisterMessageFilter(current, nullptr);
        if (current) current->Release();
    }
    IMessageFilter* after = reinterpret_cast<IMessageFilter*>(1);
    ASSERT_EQ(CoRegisterMessageFilter(nullptr, &after), S_OK);
    // No filter was registered before this one, so restoring leaves the thread with none.
    EXPECT_EQ(after, nullptr);
}

TEST(ComUtilities, ApartmentGuardsUninitialiseOnlyWhatTheyInitialised) {
    // A fresh thread starts with no apartment, so the outer guard's CoInitialize gives S_OK and
    // the inner one S_FALSE.
    onNewThread([] {
        {
            TeskCadWin::comInitGuardC guard;
            EXPECT_EQ(guard.result(), S_OK);
            {
                TeskCadWin::comInitGuardC inner;
                EXPECT_EQ(inner.result(), S_FALSE);
            }
            // The inner guard left the apartment alone.
            HRESULT again = CoInitialize(nullptr);
            EXPECT_EQ(again, S_FALSE);
            if (SUCCEEDED(again)) CoUninitialize();
        }
        // The outer one undid only its own initialisation: the inner
        // guard's S_FALSE call still counts, so the apartment stays.
        HRESULT after = CoInitialize(nullptr);
        EXPECT_EQ(after, S_FALSE);
        CoUninitialize();
        CoUninitialize();
        HRESULT fresh = CoInitialize(nullptr);
        EXPECT_EQ(fresh, S_OK);
        if (SUCCEEDED(fresh)) CoUninitialize();
    });
    onNewThread([] {
        TeskCadWin::threadComInitC perThread;
        // Gives this thread's own result cell. A second call returns the same cell rather than
        // initialising again.
        HRESULT* cell = perThread.ensure();
        ASSERT_NE(cell, nullptr);
        EXPECT_EQ(*cell, S_OK);
        EXPECT_EQ(perThread.ensure(), cell);
    });
    onNewThread([] {
        // Repeated calls on one thread succeed and leave the apartment initialised, which the
        // S_FALSE below shows.
        EXPECT_TRUE(TeskCadWin::ensureThreadComInit());
        EXPECT_TRUE(TeskCadWin::ensureThreadComInit());
        HRESULT again = CoInitialize(nullptr);
        EXPECT_EQ(again, S_FALSE) << "the thread's apartment is initialised";
        if (SUCCEEDED(again)) CoUninitialize();
    });
}

TEST(ComUtilities, TheRunningObjectTableKnowsTheObjectUnderItsItemMoniker) {
    comThreadC ole;
    wintest::recordingDispatchC recording;
    IDispatch* object = &recording;
    const GUID guid = {0x1234ABCD, 0x0102, 0x0304, {0xA1, 0xB2, 0xC3, 0xD4, 0xE5, 0xF6, 0x07, 0x18}};
    unsigned long cookie = 0;
    ASSERT_EQ(TeskCadWin::RegisterWithROT(object, 0, guid, cookie), 1);

    IRunningObjectTable* table = nullptr;
    ASSERT_EQ(GetRunningObjectTable(0, &table), S_OK);
    IMoniker* moniker = nullptr;
    ASSERT_EQ(CreateItemMoniker(L"!", L"{1234ABCD-0102-0304-A1B2-C3D4E5F60718}", &moniker), S_OK);
    IUnknown* found = nullptr;
    EXPECT_EQ(table->GetObject(moniker, &found), S_OK);
    EXPECT_EQ(identity(found), identity(object));
    if (found) found->Release();

    EXPECT_TRUE(TeskCadWin::RevokeFromROT(cookie));
    // The cookie is spent by the first revoke, so a second revoke fails.
    EXPECT_FALSE(TeskCadWin::RevokeFromROT(cookie));
    EXPECT_NE(table->IsRunning(moniker), S_OK);
    moniker->Release();
    table->Release();
}

TEST(ComUtilities, WindowHandlesAndTheThreadsMainWindow) {
    // -1 is sign-extended to a handle with every bit set, and a positive value keeps its bits.
    EXPECT_EQ(TeskCadWin::toWindowHandle(-1), reinterpret_cast<HWND>(~uintptr_t(0)));
    EXPECT_EQ(TeskCadWin::toWindowHandle(0x12345), reinterpret_cast<HWND>(uintptr_t(0x12345)));
    EXPECT_FALSE(TeskCadWin::setApplicationForegroundWindow(nullptr));
    TeskCadWin::outputDebugText(nullptr);

    // A new thread owns no windows yet. Among a hidden window, a visible unowned one and a visible
    // owned one, only the visible unowned window is expected as the main window.
    onNewThread([] {
        EXPECT_EQ(TeskCadWin::getApplicationMainWindow(), nullptr);
        HWND hidden = CreateWindowExW(0, L"STATIC", L"hidden", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
        HWND main = CreateWindowExW(0, L"STATIC", L"main", WS_POPUP | WS_VISIBLE, 0, 0, 10, 10, nullptr, nullptr,
                                    nullptr, nullptr);
        HWND owned = CreateWindowExW(0, L"STATIC", L"owned", WS_POPUP | WS_VISIBLE, 0, 0, 10, 10, main, nullptr,
                                     nullptr, nullptr);
        EXPECT_EQ(TeskCadWin::getApplicationMainWindow(), main);
        // Owned window first, so it is gone before its owner.
        DestroyWindow(owned);
        DestroyWindow(main);
        DestroyWindow(hidden);
    });
}
