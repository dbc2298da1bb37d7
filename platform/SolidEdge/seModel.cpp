#include "seModel.h"
#include "seCommand.h"

#include "seDraft.h"
#include "sePart.h"

#include <algorithm>
#include <cwctype>

#include "seDrop.h"
#include "seMeasuring.h"
#include "solidedge/seDispIds.h"

namespace sestandin {

namespace fw = SolidEdgeFramework;
namespace did = solidedge::dispid;

namespace {

// The answer of a save member: a save refused for the document's content
// with its reason as the call's error information.
HRESULT savedOrRefused(seCallC& c, HRESULT hr, const std::wstring& why) {
    // Only a failure that carries a non-empty reason goes through c.refuse, which hands the reason
    // to the caller. A success, or a failure whose why stayed empty, passes its HRESULT through
    // unchanged, so a save that fails without a reason answers its bare code.
    return FAILED(hr) && !why.empty() ? c.refuse(hr, why) : hr;
}

// The three window class names. fillingWindowProc compares child class names against documentClass
// and viewClass, so these strings must match what registerWindowClasses registers.
const wchar_t* frameClass = L"seStandInFrame";
const wchar_t* documentClass = L"seStandInDocument";
const wchar_t* viewClass = L"seStandInView";

// Child windows follow their parent's size: the document windows fill the
// main window, a view fills its document window.
LRESULT CALLBACK fillingWindowProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    // On WM_SIZE each child of the document or view class is stretched to the new client
    // rectangle, and children of other classes keep their size. The frame and the document windows
    // share this procedure, so resizing the main window resizes the document windows. Their own
    // WM_SIZE, sent by MoveWindow, then resizes each view.
    if (msg == WM_SIZE) {
        RECT rc;
        GetClientRect(hwnd, &rc);
        for (HWND child = GetWindow(hwnd, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
            // The buffer holds 64 characters. GetClassNameW cuts longer names short, which still
            // leaves room to compare the short class names used here.
            wchar_t cls[64] = {0};
            GetClassNameW(child, cls, 64);
            if (lstrcmpW(cls, documentClass) == 0 || lstrcmpW(cls, viewClass) == 0)
                MoveWindow(child, 0, 0, rc.right, rc.bottom, TRUE);
        }
        // WM_SIZE is fully handled here and does not reach DefWindowProcW.
        return 0;
    }
    // Because WM_CLOSE never reaches DefWindowProcW, the window is not destroyed by it, and main_
    // stays valid until shutdown calls DestroyWindow.
    if (msg == WM_CLOSE) return 0;  // the host ends the program, not the window
    return DefWindowProcW(hwnd, msg, wParam, lParam);
}

LRESULT CALLBACK viewWindowProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    // A view paints its invalid rectangle white and nothing else, whatever the document holds.
    if (msg == WM_PAINT) {
        PAINTSTRUCT ps;
        HDC dc = BeginPaint(hwnd, &ps);
        FillRect(dc, &ps.rcPaint, HBRUSH(GetStockObject(WHITE_BRUSH)));
        EndPaint(hwnd, &ps);
        return 0;
    }
    return DefWindowProcW(hwnd, msg, wParam, lParam);
}

// Registration runs once per process because of the static flag, and later Application objects
// reuse the classes. wc is reused across the three registrations. The frame and document classes
// share fillingWindowProc and the workspace background, and only the window procedure is swapped
// before the view class is registered.
void registerWindowClasses() {
    static bool done = false;
    if (done) return;
    done = true;
    WNDCLASSW wc = {};
    wc.hInstance = GetModuleHandleW(nullptr);
    wc.hCursor = LoadCursorW(nullptr, MAKEINTRESOURCEW(32512));
    wc.hbrBackground = HBRUSH(COLOR_APPWORKSPACE + 1);
    wc.lpfnWndProc = fillingWindowProc;
    wc.lpszClassName = frameClass;
    RegisterClassW(&wc);
    wc.lpszClassName = documentClass;
    RegisterClassW(&wc);
    wc.lpfnWndProc = viewWindowProc;
    wc.lpszClassName = viewClass;
    RegisterClassW(&wc);
}

// The window handle as a long, in the form the hWnd members return it. A null handle gives 0.
long windowLong(HWND hwnd) { return long(LONG_PTR(hwnd)); }

// Arguments of an event whose only argument is an object.
std::vector<seArgS> objectArgs(seObjectC* o) {
    seArgS a;
    a.vt = VT_DISPATCH;
    a.value = o ? o->label() : L"null object";
    return {a};
}

// The out arguments of one file user-interface call. Each starts as a mark
// of the stand-in's own that no sink hands back, so what still holds its
// mark after the call was left unwritten. The caller owns what the sink
// wrote; both are freed here.
class fileUiOutC {
public:
    // The value each number out slot holds before the call. A number still equal to it afterwards
    // counts as unwritten.
    static constexpr long unwrittenNumber = 0x5EED0FF;  // the stand-in's own mark
    // Each text slot starts as its own freshly allocated mark string, so a written slot can be
    // told apart by pointer. A sink that stores any BSTR, null included, replaces the pointer.
    fileUiOutC() {
        for (size_t i = 0; i < 3; ++i) {
            marks_[i] = SysAllocString(L"\x1A unwritten");
            texts[i] = marks_[i];
            numbers[i] = unwrittenNumber;
        }
    }
    // A slot the sink replaced holds the sink's string, which is freed here. Every mark is freed
    // once through marks_, whether or not its slot still points at it.
    ~fileUiOutC() {
        for (size_t i = 0; i < 3; ++i) {
            if (texts[i] != marks_[i]) SysFreeString(texts[i]);
            SysFreeString(marks_[i]);
        }
    }
    fileUiOutC(const fileUiOutC&) = delete;
    fileUiOutC& operator=(const fileUiOutC&) = delete;

    // This compares pointers, not contents. A sink that writes a string equal in text to the mark
    // still counts as having written.
    bool textWritten(size_t i) const { return texts[i] != marks_[i]; }
    // The text the sink wrote ("" for null or unwritten).
    std::wstring text(size_t i) const {
        // The copy uses SysStringLen, so the text keeps embedded null characters and its full
        // length.
        return textWritten(i) && texts[i] ? std::wstring(texts[i], SysStringLen(texts[i])) : std::wstring();
    }
    // "(\"a\", null, 0)": each of the first textCount texts and numberCount
    // numbers, "unwritten" for one the sink left alone.
    std::wstring describe(size_t textCount, size_t numberCount) const {
        // For example, describe(2, 0) with the first text untouched and the second set to "b"
        // gives ' (unwritten, "b")', where the second text is quoted by quoteText. A text slot the
        // sink set to null shows as null.
        std::wstring out;
        for (size_t i = 0; i < textCount; ++i) {
            if (!out.empty()) out += L", ";
            out += !textWritten(i) ? L"unwritten" : !texts[i] ? L"null" : quoteText(text(i));
        }
        for (size_t i = 0; i < numberCount; ++i)
            out += L", " + (numbers[i] == unwrittenNumber ? std::wstring(L"unwritten") : std::to_wstring(numbers[i]));
        return L" (" + out + L")";
    }
    // True only when every counted text pointer was replaced and every counted number differs from
    // unwrittenNumber. placePart uses it to note a sink that left an answer alone.
    bool allWritten(size_t textCount, size_t numberCount) const {
        for (size_t i = 0; i < textCount; ++i)
            if (!textWritten(i)) return false;
        for (size_t i = 0; i < numberCount; ++i)
            if (numbers[i] == unwrittenNumber) return false;
        return true;
    }

    // These are public so the event calls can pass &texts[i] and &numbers[i] straight to a sink as
    // out pointers. Each event uses only as many slots as its table row counts.
    BSTR texts[3];
    long numbers[3];

private:
    // The original mark pointers, kept so textWritten can compare against them and the destructor
    // can free them.
    BSTR marks_[3];
};

// The extension runs from the last dot, the dot included, and is compared without regard to case.
// So "a.b.PAR" matches ".par", and a name with no dot never matches.
bool hasExtension(const std::wstring& file, std::initializer_list<const wchar_t*> extensions) {
    size_t dot = file.find_last_of(L'.');
    if (dot == std::wstring::npos) return false;
    std::wstring ext = file.substr(dot);
    for (const wchar_t* e : extensions)
        if (equalsNoCase(ext, e)) return true;
    return false;
}

}  // namespace

// --- Application -------------------------------------------------------------------

const seClassS& seApplicationC::classInfoOf() {
    using A = seApplicationC;
    // The Application's own members come first, then the service, command and document-server
    // members joined behind them. The table is a function-local static, built on the first call
    // and shared by every Application object.
    static const seClassS cls{
        L"Application",
        fw::IID_Application,
        {},
        joinMembers({
            memberOf<A>(L"ActiveDocument", did::application::ActiveDocument, seGet, &A::getActiveDocument, declare(L"unconfirmed:")),
            memberOf<A>(L"Name", did::application::Name, seGet, &A::getName, declare(L"unconfirmed:")),
            memberOf<A>(L"AddIns", did::application::AddIns, seGet, &A::getAddIns, declare(L"unconfirmed:")),
            boolField<A>(L"DisplayAlerts", did::application::DisplayAlerts, &A::displayAlerts_),
            memberOf<A>(L"Documents", did::application::Documents, seGet, &A::getDocuments, declare(L"unconfirmed:")),
            memberOf<A>(L"hWnd", did::application::hWnd, seGet, &A::getHwnd, declare(L"unconfirmed:")),
            boolField<A>(L"Interactive", did::application::Interactive, &A::interactive_),
            boolField<A>(L"ScreenUpdating", did::application::ScreenUpdating, &A::screenUpdating_),
            stringField<A>(L"StatusBar", did::application::StatusBar, &A::statusBar_),
            memberOf<A>(L"Windows", did::application::Windows, seGet, &A::getWindows, declare(L"unconfirmed:")),
            memberOf<A>(L"GeometricVersion", did::application::GeometricVersion, seGet, &A::getGeometricVersion, declare(L"unconfirmed:")),
            memberOf<A>(L"StartCommand", did::application::StartCommand, seMethod, &A::startCommand, declare(L"unconfirmed: i4")),
            memberOf<A>(L"GetGlobalParameter", did::application::GetGlobalParameter, seMethod, &A::getGlobalParameter,
                        declare(L"i4, &var")),
            memberOf<A>(L"SetGlobalParameter", did::application::SetGlobalParameter, seMethod, &A::setGlobalParameter,
                declare(L"unconfirmed: i4, var")),
            memberOf<A>(L"DoIdle", did::application::DoIdle, seMethod, &A::doIdle, declare(L"unconfirmed:")),
            memberOf<A>(L"Quit", did::application::Quit, seMethod, &A::quit, declare(L"unconfirmed:")),
            memberOf<A>(L"Visible", did::application::Visible, seGetPut, &A::visibleMember, declare(L"unconfirmed: = bool")),
        }, joinMembers(applicationServiceMembers(), joinMembers(applicationCommandMembers(), applicationDocumentServerMembers())))};
    return cls;
}

// Connection points for application, file UI and shortcut menu events are set up before anything
// can fire. Then the main window is created and shown at once if creation worked. If
// CreateWindowExW fails, main_ stays null and createWindow later gives documents no window. Last
// come the documents and add-ins collections and one environment object for each entry of
// solidedge::environments.
seApplicationC::seApplicationC() : seObjectC(classInfoOf()) {
    addConnectionPoint(fw::IID_ISEApplicationEvents, L"ISEApplicationEvents");
    addConnectionPoint(fw::IID_ISEFileUIEvents, L"ISEFileUIEvents");
    addConnectionPoint(fw::IID_ISEShortCutMenuEvents, L"ISEShortCutMenuEvents");
    registerWindowClasses();
    main_ = CreateWindowExW(0, frameClass, L"Solid Edge stand-in", WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN, 0, 0, 1024,
                            768, nullptr, nullptr, GetModuleHandleW(nullptr), nullptr);
    if (main_) {
        ShowWindow(main_, SW_SHOWNORMAL);
        UpdateWindow(main_);
    }
    documents_ = makeObject<seDocumentsC>(this);
    addIns_ = makeObject<seAddInsC>(this);
    for (const auto& env : solidedge::environments) environments_.push_back(makeObject<seEnvironmentC>(this, env));
}

seApplicationC::~seApplicationC() { shutdown(); }

// Commands are forgotten and add-ins detached first. Then the documents are taken out from the
// last to the first, each removed from the collection and detached. After that the active
// reference is dropped, the collection and environments are detached and the deferred objects are
// released. Only then is the main window destroyed, after each document's detach has already
// destroyed its own window.
void seApplicationC::shutdown() {
    forgetCommandsOf(this);
    if (addIns_) addIns_->detach();
    while (documents_ && documents_->count()) {
        // This local reference keeps the document alive across remove, which drops the
        // collection's reference. detach is then called on an object that still exists.
        seComPtrT<seDocumentC> doc(documents_->at(documents_->count() - 1));
        documents_->remove(doc.get());
        doc->detach();
    }
    active_.reset();
    if (documents_) documents_->detach();
    for (auto& env : environments_) env->detach();
    // Deferred objects are released only after documents, add-ins and environments are detached,
    // so their destructors run against a detached application.
    releaseDeferred();
    if (main_) {
        DestroyWindow(main_);
        main_ = nullptr;
    }
}

// Returns the first environment whose category id matches without regard to case, and nullptr when
// none does.
seEnvironmentC* seApplicationC::environment(const std::wstring& categoryId) const {
    for (const auto& env : environments_)
        if (equalsNoCase(env->info().categoryId, categoryId)) return env.get();
    return nullptr;
}

// Each line is kept in reportLines_ and is also passed to the reporter callback when one is set.
void seApplicationC::report(const std::wstring& line) {
    reportLines_.push_back(line);
    if (reporter_) reporter_(line);
}

// A null pointer is ignored. Any other object is held until releaseDeferred runs.
void seApplicationC::deferRelease(seComPtrT<IUnknown> object) {
    if (object) deferred_.push_back(std::move(object));
}

void seApplicationC::releaseDeferred() {
    // Releasing may run an add-in's destructor, which may defer more.
    while (!deferred_.empty()) {
        // Moving the list into a local vector before clearing it means releases that defer more
        // objects append to an empty deferred_. The outer loop then repeats until a round defers
        // nothing.
        std::vector<seComPtrT<IUnknown>> now;
        now.swap(deferred_);
        now.clear();
    }
}

// Fires through the application events' interface id. args is what the journal records for the
// event, and call makes the actual call on each sink.
seFireResultS seApplicationC::fireApplicationEvent(
    const wchar_t* name, std::vector<seArgS> args,
    const std::function<HRESULT(fw::ISEApplicationEvents*)>& call) {
    return fire<fw::ISEApplicationEvents>(fw::IID_ISEApplicationEvents, name, args, call);
}

// Asking again for the document already active, nullptr included, does nothing. Otherwise the
// order is fixed: BeforeWindowDeactivate on the old window, that window hidden, active_ switched,
// the new window shown, AfterWindowActivate, and last AfterActiveDocumentChange. The last one
// fires even when doc is null or has no window.
void seApplicationC::activate(seDocumentC* doc) {
    if (doc == active_.get()) return;
    // previous holds a reference to the old document while its window events fire and its window
    // is hidden.
    seComPtrT<seDocumentC> previous = active_;
    if (previous && previous->window()) {
        seWindowC* w = previous->window();
        fireApplicationEvent(L"BeforeWindowDeactivate", objectArgs(w),
                             [w](fw::ISEApplicationEvents* s) { return s->BeforeWindowDeactivate(w->dispatch()); });
        w->show(false);
    }
    active_ = doc;
    if (doc && doc->window()) {
        seWindowC* w = doc->window();
        w->show(true);
        fireApplicationEvent(L"AfterWindowActivate", objectArgs(w),
                             [w](fw::ISEApplicationEvents* s) { return s->AfterWindowActivate(w->dispatch()); });
    }
    fireApplicationEvent(L"AfterActiveDocumentChange", objectArgs(doc), [doc](fw::ISEApplicationEvents* s) {
        return s->AfterActiveDocumentChange(doc ? doc->dispatch() : nullptr);
    });
}

// Fires BeforeDocumentClose. doc must not be null, because the sink call dereferences it.
void seApplicationC::beforeClose(seDocumentC* doc) {
    fireApplicationEvent(L"BeforeDocumentClose", objectArgs(doc),
                         [doc](fw::ISEApplicationEvents* s) { return s->BeforeDocumentClose(doc->dispatch()); });
}

// Only closing the active document changes activation. close calls this after removing doc from
// the collection, so the next document is the last one still in the collection. When none is left,
// active_ stays empty and no change event fires.
void seApplicationC::closed(seDocumentC* doc) {
    if (active_.get() != doc) return;
    active_.reset();
    seDocumentC* next = documents_->count() ? documents_->at(documents_->count() - 1) : nullptr;
    if (next) activate(next);
}

// Needs an active assembly document. Each file UI sink is called with fresh out slots. The first
// sink that answers S_OK with a non-empty first text supplies the file, and an S_OK with empty
// text leaves the choice to later sinks. For example, sinks answering S_FALSE with "a.par" and
// then S_OK with "b.par" place "b.par". The file is appended to the assembly's occurrences and its
// geometric version goes up by one.
std::wstring seApplicationC::placePart() {
    seDocumentC* target = active_.get();
    if (!target || target->type() != solidedge::documentTypeAssembly) return L"place part: no active assembly";
    std::wstring placed;
    bool unwritten = false;
    fire<fw::ISEFileUIEvents>(fw::IID_ISEFileUIEvents, L"OnPlacePartUI", {}, [&](fw::ISEFileUIEvents* s) {
        fileUiOutC out;
        HRESULT hr = s->OnPlacePartUI(&out.texts[0], &out.texts[1]);
        // The flag collects over all sinks, so any one sink leaving either text untouched adds the
        // note to the outcome.
        unwritten |= !out.allWritten(2, 0);
        if (hr == S_OK && placed.empty()) placed = out.text(0);
        return hr;
    });
    // A sink that leaves an out argument alone hands back what Solid Edge
    // would read (and free) as its answer.
    const std::wstring note = unwritten ? L" (a sink left its answer unwritten)" : L"";
    // With no file given, no occurrence is added and the geometric version stays as it was.
    if (placed.empty()) return L"place part: no file was given" + note;
    target->state().occurrences.push_back(placed);
    ++target->state().geometricVersion;
    return L"place part: placed " + quoteText(placed) + L" into " + target->label() + note;
}

std::wstring seApplicationC::runCommand(long commandId) {
    // This reference holds the application alive across the sink calls, even if a sink releases
    // its own references meanwhile.
    seComPtrT<IDispatch> keep(dispatch());
    for (size_t i = addIns_->count(); i-- > 0;) {
        seAddInC* addIn = addIns_->at(i);
        // An add-in's command goes to its add-in event sinks: also to an
        // add-in object a test connected itself, in process.
        if ((addIn->connected() || addIn->events()->sinkCount(fw::IID_ISEAddInEvents) > 0) && addIn->hasCommand(commandId)) {
            // Holds the add-in object for the time its OnCommand runs.
            seComPtrT<IDispatch> keepAddIn(addIn->dispatch());
            seFireResultS r = addIn->fireCommand(commandId);
            return L"command " + std::to_wstring(commandId) + L" -> " + addIn->label() + L" OnCommand: " + r.text();
        }
    }
    std::wstring outcome;
    seFireResultS before = fireApplicationEvent(L"BeforeCommandRun", {seArgS::ofLong(commandId)},
                                                [commandId](fw::ISEApplicationEvents* s) { return s->BeforeCommandRun(commandId); });
    // The save command saves the active document through save and turns the HRESULT into text. A
    // refusal reason is not collected here.
    if (commandId == solidedge::commandSave) {
        if (!active_) {
            outcome = L"save: no active document";
        } else {
            HRESULT hr = active_->save();
            outcome = L"save " + active_->label() + L": " + hresultText(hr);
        }
    } else if (commandId == solidedge::commandPlacePart) {
        outcome = placePart();
    } else if (commandId == commandEndInteractive) {
        // Whether a command runs is read before it is ended, so the outcome tells whether anything
        // actually ended.
        bool running = runningCommandOf(this) != nullptr;
        endRunningCommand(this);
        outcome = running ? L"the running interactive command ended" : L"no interactive command runs";
    } else {
        outcome = L"no action of its own";
    }
    seFireResultS after = fireApplicationEvent(L"AfterCommandRun", {seArgS::ofLong(commandId)},
                                               [commandId](fw::ISEApplicationEvents* s) { return s->AfterCommandRun(commandId); });
    return L"command " + std::to_wstring(commandId) + L": " + outcome + L"; BeforeCommandRun " + before.text() +
           L"; AfterCommandRun " + after.text();
}

// Fires a named event for the host, matching the name without regard to case. Document events use
// the active document, window events its window, and environment events the environment found from
// argument 0. The result is false, with the reason in outcome, for an unknown name or an argument
// that does not convert. Otherwise it is true with "name: <fire result>".
bool seApplicationC::fireEvent(const std::wstring& name, const std::vector<std::wstring>& args, std::wstring& outcome) {
    seComPtrT<IDispatch> keep(dispatch());
    seDocumentC* doc = active_.get();
    seWindowC* win = doc ? doc->window() : nullptr;
    IDispatch* docDispatch = doc ? doc->dispatch() : nullptr;
    IDispatch* winDispatch = win ? win->dispatch() : nullptr;
    auto argText = [&](size_t i) { return i < args.size() ? args[i] : std::wstring(); };
    // Argument 0 is tried first as a category id. When that fails it is tried as an environment
    // name, "Part" when argument 0 is empty, and the last environment that matches by name wins.
    seEnvironmentC* env = environment(argText(0));
    if (!env)
        for (const auto& e : environments_)
            if (equalsNoCase(e->info().name, argText(0).empty() ? L"Part" : argText(0))) env = e.get();
    IDispatch* envDispatch = env ? env->dispatch() : nullptr;

    using E = fw::ISEApplicationEvents;
    seFireResultS r;
    // Each one-object event is chosen by a member pointer. o is what the sinks receive and so is
    // the object whose label the journal records. With no active document or window, sinks receive
    // a null object.
    auto docEvent = [&](const wchar_t* n, HRESULT (STDMETHODCALLTYPE E::*m)(IDispatch*), IDispatch* o, seObjectC* so) {
        r = fireApplicationEvent(n, objectArgs(so), [&](E* s) { return (s->*m)(o); });
    };
    if (equalsNoCase(name, L"AfterActiveDocumentChange")) docEvent(L"AfterActiveDocumentChange", &E::AfterActiveDocumentChange, docDispatch, doc);
    else if (equalsNoCase(name, L"AfterDocumentOpen")) docEvent(L"AfterDocumentOpen", &E::AfterDocumentOpen, docDispatch, doc);
    else if (equalsNoCase(name, L"AfterDocumentSave")) docEvent(L"AfterDocumentSave", &E::AfterDocumentSave, docDispatch, doc);
    else if (equalsNoCase(name, L"AfterNewDocumentOpen")) docEvent(L"AfterNewDocumentOpen", &E::AfterNewDocumentOpen, docDispatch, doc);
    else if (equalsNoCase(name, L"BeforeDocumentClose")) docEvent(L"BeforeDocumentClose", &E::BeforeDocumentClose, docDispatch, doc);
    else if (equalsNoCase(name, L"BeforeDocumentSave")) docEvent(L"BeforeDocumentSave", &E::BeforeDocumentSave, docDispatch, doc);
    else if (equalsNoCase(name, L"AfterNewWindow")) docEvent(L"AfterNewWindow", &E::AfterNewWindow, winDispatch, win);
    else if (equalsNoCase(name, L"AfterWindowActivate")) docEvent(L"AfterWindowActivate", &E::AfterWindowActivate, winDispatch, win);
    else if (equalsNoCase(name, L"BeforeWindowDeactivate")) docEvent(L"BeforeWindowDeactivate", &E::BeforeWindowDeactivate, winDispatch, win);
    else if (equalsNoCase(name, L"AfterEnvironmentActivate")) docEvent(L"AfterEnvironmentActivate", &E::AfterEnvironmentActivate, envDispatch, env);
    else if (equalsNoCase(name, L"BeforeEnvironmentDeactivate")) docEvent(L"BeforeEnvironmentDeactivate", &E::BeforeEnvironmentDeactivate, envDispatch, env);
    else if (equalsNoCase(name, L"AfterCommandRun") || equalsNoCase(name, L"BeforeCommandRun")) {
        // A command id given as text is converted with variantToLong. With no argument the event
        // fires with id 0.
        long id = 0;
        if (!args.empty() && FAILED(variantToLong(seVariantC::ofString(argText(0)).ref(), id))) {
            outcome = L"not a command id: " + argText(0);
            return false;
        }
        bool after = equalsNoCase(name, L"AfterCommandRun");
        r = fireApplicationEvent(after ? L"AfterCommandRun" : L"BeforeCommandRun", {seArgS::ofLong(id)},
                                 [&](E* s) { return after ? s->AfterCommandRun(id) : s->BeforeCommandRun(id); });
    } else if (equalsNoCase(name, L"BeforeQuit")) {
        r = fireApplicationEvent(L"BeforeQuit", {}, [](E* s) { return s->BeforeQuit(); });
    } else if (equalsNoCase(name, L"AfterDocumentPrint") || equalsNoCase(name, L"BeforeDocumentPrint")) {
        // Both print events pass device context 0 together with the identity transform and the
        // zero rectangle below.
        bool after = equalsNoCase(name, L"AfterDocumentPrint");
        r = fireApplicationEvent(after ? L"AfterDocumentPrint" : L"BeforeDocumentPrint", objectArgs(doc), [&](E* s) {
            // The device context and the view's transform and rectangle of the
            // stand-in's printer, which draws nothing.
            double modelToDevice[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
            long rectangle[4] = {0, 0, 0, 0};
            return after ? s->AfterDocumentPrint(docDispatch, 0, modelToDevice, rectangle)
                         : s->BeforeDocumentPrint(docDispatch, 0, modelToDevice, rectangle);
        });
    } else {
        // The recompute events of the active part's model, with a flag.
        for (const wchar_t* recompute : {L"BeforeRecompute", L"AfterFeatureIsAdded", L"BeforeFeatureIsDeleted",
                                         L"AfterFeatureIsModified", L"AfterRecompute", L"BeforeModelIsDeleted"}) {
            if (!equalsNoCase(name, recompute)) continue;
            long flag = 0;
            if (!args.empty() && FAILED(variantToLong(seVariantC::ofString(argText(0)).ref(), flag))) {
                outcome = L"not a flag: " + argText(0);
                return false;
            }
            if (!doc || !fireModelRecomputeEvent(doc, name, flag, r)) {
                outcome = std::wstring(recompute) + L": no model";
                return false;
            }
            outcome = std::wstring(recompute) + L": " + r.text();
            return true;
        }
        // The file user-interface events: every argument is an out value.
        using F = fw::ISEFileUIEvents;
        // One row per file UI event: its name, how many text and number out slots it has, and a
        // function that calls it on a sink with a fileUiOutC's slots. describe reads the same
        // counts.
        struct fileEventS {
            const wchar_t* name;
            size_t texts, numbers;
            HRESULT (*call)(F*, fileUiOutC&);
        };
        static const fileEventS fileEvents[] = {
            {L"OnFileOpenUI", 2, 0, [](F* s, fileUiOutC& o) { return s->OnFileOpenUI(&o.texts[0], &o.texts[1]); }},
            {L"OnFileSaveAsUI", 2, 0, [](F* s, fileUiOutC& o) { return s->OnFileSaveAsUI(&o.texts[0], &o.texts[1]); }},
            {L"OnFileNewUI", 2, 0, [](F* s, fileUiOutC& o) { return s->OnFileNewUI(&o.texts[0], &o.texts[1]); }},
            {L"OnFileSaveAsImageUI", 2, 3,
             [](F* s, fileUiOutC& o) {
                 return s->OnFileSaveAsImageUI(&o.texts[0], &o.texts[1], &o.numbers[0], &o.numbers[1], &o.numbers[2]);
             }},
            {L"OnPlacePartUI", 2, 0, [](F* s, fileUiOutC& o) { return s->OnPlacePartUI(&o.texts[0], &o.texts[1]); }},
            {L"OnCreateInPlacePartUI", 3, 0,
             [](F* s, fileUiOutC& o) { return s->OnCreateInPlacePartUI(&o.texts[0], &o.texts[1], &o.texts[2]); }},
        };
        const fileEventS* fe = nullptr;
        for (const auto& e : fileEvents)
            if (equalsNoCase(name, e.name)) fe = &e;
        // Each sink gets its own fileUiOutC, so its out values are described and freed right after
        // its own call. answers collects the descriptions in sink order.
        if (fe) {
            std::wstring answers;
            r = fire<F>(fw::IID_ISEFileUIEvents, fe->name, {}, [&](F* s) {
                fileUiOutC out;
                HRESULT hr = fe->call(s, out);
                answers += out.describe(fe->texts, fe->numbers);
                return hr;
            });
            outcome = fe->name + std::wstring(L": ") + r.text() + answers;
            return true;
        }
        // Argument 0 is handed to the sinks as the BSTR category, and argument 1 is an optional
        // type number for the located object.
        if (equalsNoCase(name, L"BuildMenu")) {
            using M = fw::ISEShortCutMenuEvents;
            std::wstring answers;
            // With a type number the sinks get a located object of that
            // type, else the active document.
            IDispatch* located = docDispatch;
            seComPtrT<seLocatedObjectC> locatedObject;
            if (!argText(1).empty()) {
                long type = 0;
                if (FAILED(variantToLong(seVariantC::ofString(argText(1)).ref(), type))) {
                    outcome = L"not a type number: " + argText(1);
                    return false;
                }
                // locatedObject holds the object through the whole firing, so the pointer handed
                // to the sinks stays valid.
                locatedObject = makeObject<seLocatedObjectC>(type);
                located = locatedObject->dispatch();
            }
            r = fire<M>(fw::IID_ISEShortCutMenuEvents, L"BuildMenu", objectArgs(doc), [&](M* s) {
                // The arrays a sink hands back are described and then destroyed here. v only wraps
                // them and is never cleared, so each array is destroyed exactly once, by
                // SafeArrayDestroy.
                SAFEARRAY* texts = nullptr;
                SAFEARRAY* ids = nullptr;
                BSTR cat = SysAllocString(argText(0).c_str());
                HRESULT hr = s->BuildMenu(cat, 0, located, &texts, &ids);
                SysFreeString(cat);
                VARIANT v;
                if (texts) {
                    V_VT(&v) = VT_ARRAY | VT_BSTR;
                    V_ARRAY(&v) = texts;
                    answers += L" " + variantText(v);
                    SafeArrayDestroy(texts);
                }
                if (ids) {
                    V_VT(&v) = VT_ARRAY | VT_I4;
                    V_ARRAY(&v) = ids;
                    answers += L" " + variantText(v);
                    SafeArrayDestroy(ids);
                }
                return hr;
            });
            outcome = L"BuildMenu: " + r.text() + answers;
            return true;
        }
        // An unmatched name fires nothing.
        outcome = L"unknown event " + name;
        return false;
    }
    outcome = name + L": " + r.text();
    return true;
}

// Each file is handled on its own. A .par, .asm or .psm file dropped on an assembly becomes an
// occurrence of it and raises its geometric version, without any file UI event. Any other file, or
// any drop without an assembly target, goes through Documents.open, which activates the document
// it opens or finds. Each drop is reported and appended to drops_.
void seApplicationC::filesDropped(seDocumentC* target, const std::vector<std::wstring>& files) {
    seComPtrT<IDispatch> keep(dispatch());
    // Holds the target document for all files of the drop, since opening a file can change
    // activation.
    seComPtrT<seDocumentC> keepTarget(target);
    for (const auto& file : files) {
        seDropS drop;
        drop.target = target ? target->label() : L"(none)";
        drop.files = {file};
        if (target && target->type() == solidedge::documentTypeAssembly && hasExtension(file, {L".par", L".asm", L".psm"})) {
            target->state().occurrences.push_back(file);
            ++target->state().geometricVersion;
            drop.action = L"placed";
        } else {
            seComPtrT<seDocumentC> opened;
            HRESULT hr = documents_->open(file, opened);
            drop.action = SUCCEEDED(hr) ? L"opened as " + opened->label() : L"failed " + hresultText(hr);
        }
        report(L"drop " + quoteText(file) + L" on " + drop.target + L": " + drop.action);
        drops_.push_back(std::move(drop));
    }
}

HRESULT seApplicationC::getActiveDocument(seCallC& c) {
    c.returnObject(active_ ? active_->dispatch() : nullptr);
    return S_OK;
}

// "Application" while no document is active; else the environment of the
// active document.
HRESULT seApplicationC::getName(seCallC& c) {
    const wchar_t* name = L"Application";
    if (active_) {
        // Draft, assembly and the two synchronous types have their own names. Every other type
        // gives "Part".
        switch (active_->state().type) {
        case solidedge::documentTypeDraft: name = L"Detail"; break;
        case solidedge::documentTypeAssembly: name = L"Assembly"; break;
        case solidedge::documentTypeSyncPart: name = L"DMPart"; break;
        case solidedge::documentTypeSyncAssembly: name = L"DMAssembly"; break;
        default: name = L"Part"; break;
        }
    }
    c.returnString(name);
    return S_OK;
}

HRESULT seApplicationC::getAddIns(seCallC& c) {
    c.returnObject(addIns_->dispatch());
    return S_OK;
}

HRESULT seApplicationC::getDocuments(seCallC& c) {
    c.returnObject(documents_->dispatch());
    return S_OK;
}

// Gives 0 when the main window could not be created.
HRESULT seApplicationC::getHwnd(seCallC& c) {
    c.returnLong(windowLong(main_));
    return S_OK;
}

// Each read makes a new Windows collection. It reads the documents' windows at the time of each
// use, not at the time of the read.
HRESULT seApplicationC::getWindows(seCallC& c) {
    auto windows = makeObject<seWindowsC>(this);
    c.returnObject(windows->dispatch());
    return S_OK;
}

// Gives 0 without an active document.
HRESULT seApplicationC::getGeometricVersion(seCallC& c) {
    c.returnLong(active_ ? active_->state().geometricVersion : 0);
    return S_OK;
}

// Runs the command at once and reports its outcome line. Once the id is read, the answer is S_OK
// even when the command's own save failed.
HRESULT seApplicationC::startCommand(seCallC& c) {
    long id = 0;
    if (HRESULT hr = c.needArgs(1, 1); FAILED(hr)) return hr;
    if (HRESULT hr = c.longArg(0, id); FAILED(hr)) return hr;
    report(runCommand(id));
    return S_OK;
}

// Takes a parameter number and a variant passed by reference. An unknown number answers a VT_I2 0.
// VariantClear runs before either write, so whatever the caller's variant held is dropped first.
HRESULT seApplicationC::getGlobalParameter(seCallC& c) {
    long number = 0;
    if (HRESULT hr = c.needArgs(2, 2); FAILED(hr)) return hr;
    if (HRESULT hr = c.longArg(0, number); FAILED(hr)) return hr;
    VARIANT* out = c.refTarget(1);
    if (!out) return DISP_E_TYPEMISMATCH;  // the value comes back through a variant reference
    auto it = globalParameters_.find(number);
    VariantClear(out);
    if (it != globalParameters_.end()) {
        VariantCopy(out, const_cast<VARIANT*>(&it->second.ref()));
    } else {
        V_VT(out) = VT_I2;
        V_I2(out) = 0;
    }
    return S_OK;
}

// The value must pass isPropertyType. It is stored under the number as a seVariantC, replacing any
// earlier value for that number.
HRESULT seApplicationC::setGlobalParameter(seCallC& c) {
    long number = 0;
    if (HRESULT hr = c.needArgs(2, 2); FAILED(hr)) return hr;
    if (HRESULT hr = c.longArg(0, number); FAILED(hr)) return hr;
    const VARIANT& v = c.arg(1);
    if (!isPropertyType(V_VT(&v))) return DISP_E_TYPEMISMATCH;
    globalParameters_[number] = seVariantC(v);
    return S_OK;
}

// Counts the calls and does nothing else.
HRESULT seApplicationC::doIdle(seCallC& c) {
    ++idleCount_;
    return S_OK;
}

// Only the first call fires BeforeQuit, sets quit_ and reports the request. Later calls answer
// S_OK and do nothing.
HRESULT seApplicationC::quit(seCallC& c) {
    if (!quit_) {
        fireApplicationEvent(L"BeforeQuit", {}, [](fw::ISEApplicationEvents* s) { return s->BeforeQuit(); });
        quit_ = true;
        report(L"quit requested");
    }
    return S_OK;
}

// A put changes visible_ even when there is no main window. With a window it also shows or hides
// it.
HRESULT seApplicationC::visibleMember(seCallC& c) {
    if (c.kind == seGet) {
        c.returnBool(visible_);
        return S_OK;
    }
    HRESULT hr = c.boolValue(visible_);
    if (SUCCEEDED(hr) && main_) ShowWindow(main_, visible_ ? SW_SHOWNORMAL : SW_HIDE);
    return hr;
}

// --- Documents ---------------------------------------------------------------------

const seClassS& seDocumentsC::classInfoOf() {
    using D = seDocumentsC;
    // The documents' own members come first, with the service members joined behind them.
    static const seClassS cls{L"Documents",
                              fw::IID_Documents,
                              {},
                              joinMembers({
                                  D::itemMember(did::documents::Item, &D::hasKey),
                                  D::applicationMember(did::documents::Application),
                                  memberOf<D>(L"Add", did::documents::Add, seMethod, &D::addMember, declare(L"unconfirmed: bstr, var?")),
                                  D::countMember(did::documents::Count),
                                  memberOf<D>(L"Open", did::documents::Open, seMethod, &D::openMember,
                                      declare(L"unconfirmed: bstr, var?, var?, var?, var?, var?")),
                                  D::newEnumMember(),
                              }, documentsServiceMembers())};
    return cls;
}

seDocumentsC::seDocumentsC(seApplicationC* app) : seCollectionT(classInfoOf()), app_(app) {}

IDispatch* seDocumentsC::applicationObject() const { return app_ ? app_->dispatch() : nullptr; }

// A key matches a document's short name or its full path, without regard to case.
bool seDocumentsC::hasKey(const seDocumentC& doc, const std::wstring& key) {
    return equalsNoCase(doc.name(), key) || equalsNoCase(doc.fullName(), key);
}

// Drops the collection's references to all documents and clears the application pointer. After
// that, add and open answer E_UNEXPECTED.
void seDocumentsC::detach() {
    docs_.clear();
    app_ = nullptr;
}

// An empty name never matches, so a document that has no file yet is never found by its full name.
seDocumentC* seDocumentsC::findByFullName(const std::wstring& fullName) const {
    if (fullName.empty()) return nullptr;
    for (const auto& d : docs_)
        if (equalsNoCase(d->fullName(), fullName)) return d.get();
    return nullptr;
}

// A document not in the collection is ignored. keep holds the document past the erase, so its last
// release, if any, comes at the end of this function.
void seDocumentsC::remove(seDocumentC* doc) {
    auto it = std::find_if(docs_.begin(), docs_.end(), [doc](const seComPtrT<seDocumentC>& d) { return d.get() == doc; });
    if (it == docs_.end()) return;
    seComPtrT<seDocumentC> keep = *it;
    docs_.erase(it);
}

// A document with no file is named from its type and a per-type counter that only ever grows. For
// example, two new parts and then an assembly are named Part1, Part2 and Assembly1. The order of
// steps is: window created, AfterDocumentOpen or AfterNewDocumentOpen, AfterNewWindow when there
// is a window, then activate with its window and active-document events. The answer is always
// S_OK.
HRESULT seDocumentsC::adopt(seDocumentStateS state, const std::wstring& fullName, bool opened,
                            seComPtrT<seDocumentC>& out) {
    std::wstring name;
    if (fullName.empty()) {
        std::wstring base = state.type == solidedge::documentTypeAssembly ? L"Assembly"
                            : state.type == solidedge::documentTypeDraft  ? L"Draft"
                                                                          : L"Part";
        name = base + std::to_wstring(++counters_[state.type]);
    } else {
        name = fileNamePart(fullName);
    }
    auto doc = makeObject<seDocumentC>(app_, std::move(state), name, fullName);
    docs_.push_back(doc);
    // The window exists before the events fire, so sinks can already reach it from the document.
    doc->createWindow();
    using E = fw::ISEApplicationEvents;
    seDocumentC* d = doc.get();
    if (opened)
        app_->fireApplicationEvent(L"AfterDocumentOpen", objectArgs(d), [d](E* s) { return s->AfterDocumentOpen(d->dispatch()); });
    else
        app_->fireApplicationEvent(L"AfterNewDocumentOpen", objectArgs(d),
                                   [d](E* s) { return s->AfterNewDocumentOpen(d->dispatch()); });
    if (seWindowC* w = d->window())
        app_->fireApplicationEvent(L"AfterNewWindow", objectArgs(w), [w](E* s) { return s->AfterNewWindow(w->dispatch()); });
    app_->activate(d);
    out = doc;
    return S_OK;
}

// progId must map to a document type. A template file is optional. When given, it must load and be
// of the same type. Its occurrences, placements and geometric version are dropped, so the new
// document starts with none. Load and type failures are reported with their reason.
HRESULT seDocumentsC::add(const std::wstring& progId, const std::wstring& templateFile, seComPtrT<seDocumentC>& out) {
    if (!app_) return E_UNEXPECTED;
    long type = 0;
    if (!typeOfProgId(progId, type)) return E_INVALIDARG;
    seDocumentStateS state = seDocumentStateS::defaults(type);
    if (!templateFile.empty()) {
        std::wstring error;
        HRESULT hr = loadDocumentFile(templateFile, state, error);
        if (FAILED(hr)) {
            app_->report(L"Documents.Add: template " + quoteText(templateFile) + L": " + error);
            return hr;
        }
        if (state.type != type) {
            app_->report(L"Documents.Add: template " + quoteText(templateFile) + L" is a " + documentTypeWord(state.type) +
                         L" document, not a " + documentTypeWord(type));
            return E_INVALIDARG;
        }
        state.occurrences.clear();
        state.placements.clear();
        state.geometricVersion = 0;
    }
    return adopt(std::move(state), L"", false, out);
}

// The name is made a full path first. A document already open under that path is activated and
// returned without reading the file and without any open events.
HRESULT seDocumentsC::open(const std::wstring& fileName, seComPtrT<seDocumentC>& out) {
    if (!app_) return E_UNEXPECTED;
    if (fileName.empty()) return E_INVALIDARG;
    std::wstring full = fullPathOf(fileName);
    if (seDocumentC* already = findByFullName(full)) {
        app_->activate(already);
        out = already;
        return S_OK;
    }
    seDocumentStateS state;
    std::wstring error;
    HRESULT hr = loadDocumentFile(full, state, error);
    if (FAILED(hr)) {
        app_->report(L"Documents.Open: " + error);
        return hr;
    }
    return adopt(std::move(state), full, true, out);
}

// Takes a progId and an optional template file, and returns the new document.
HRESULT seDocumentsC::addMember(seCallC& c) {
    if (HRESULT hr = c.needArgs(1, 2); FAILED(hr)) return hr;
    std::wstring progId, templateFile;
    if (HRESULT hr = c.stringArg(0, progId); FAILED(hr)) return hr;
    if (c.has(1))
        if (HRESULT hr = c.stringArg(1, templateFile); FAILED(hr)) return hr;
    seComPtrT<seDocumentC> doc;
    HRESULT hr = add(progId, templateFile, doc);
    if (SUCCEEDED(hr)) c.returnObject(doc->dispatch());
    return hr;
}

// Up to six arguments are accepted, but only the file name is read.
HRESULT seDocumentsC::openMember(seCallC& c) {
    if (HRESULT hr = c.needArgs(1, 6); FAILED(hr)) return hr;
    std::wstring file;
    if (HRESULT hr = c.stringArg(0, file); FAILED(hr)) return hr;
    seComPtrT<seDocumentC> doc;
    HRESULT hr = open(file, doc);
    if (SUCCEEDED(hr)) c.returnObject(doc->dispatch());
    return hr;
}

// --- Document ---------------------------------------------------------------------------

std::vector<seMemberS> seDocumentC::documentMembers() {
    using D = seDocumentC;
    // The document's own members come first. Each group is appended behind them in this order, and
    // every document class built by classOfType gets the same list.
    std::vector<seMemberS> members = {
        memberOf<D>(L"Type", did::Type, seGet, &D::getType, declare(L"unconfirmed:")),
        memberOf<D>(L"Name", did::document::Name, seGet, &D::getName, declare(L"unconfirmed:")),
        memberOf<D>(L"FullName", did::document::FullName, seGet, &D::getFullName, declare(L"unconfirmed:")),
        memberOf<D>(L"Application", did::document::Application, seGet, &D::getApplication, declare(L"unconfirmed:")),
        memberOf<D>(L"Parent", did::document::Parent, seGet, &D::getApplication, declare(L"unconfirmed:")),
        memberOf<D>(L"Close", did::document::Close, seMethod, &D::closeMember, declare(L"unconfirmed: var?, var?, var?")),
        memberOf<D>(L"Save", did::document::Save, seMethod, &D::saveMember, declare(L"unconfirmed:")),
        memberOf<D>(L"SaveAs", did::document::SaveAs, seMethod, &D::saveAsMember,
            declare(L"unconfirmed: bstr, var?, var?, var?, var?, var?, var?, var?, var?")),
        memberOf<D>(L"SaveCopyAs", did::document::SaveCopyAs, seMethod, &D::saveCopyAsMember, declare(L"unconfirmed: bstr")),
        memberOf<D>(L"PropertySets", did::document::PropertySets, seGet, &D::getPropertySets, declare(L"unconfirmed:")),
        memberOf<D>(L"Status", did::document::Status, seGetPut, &D::statusMember, declare(L"unconfirmed: = i4")),
        memberOf<D>(L"UnitsOfMeasure", did::document::UnitsOfMeasure, seGet, &D::getUnits, declare(L"unconfirmed:")),
        memberOf<D>(L"GeometricVersion", did::document::GeometricVersion, seGet, &D::getGeometricVersion, declare(L"unconfirmed:")),
        memberOf<D>(L"ReadOnly", did::document::ReadOnly, seGetPut, &D::readOnlyMember, declare(L"unconfirmed: = bool")),
        memberOf<D>(L"Activate", did::Activate, seMethod, &D::activateMember, declare(L"unconfirmed:")),
    };
    for (auto& m : modelDocumentMembers()) members.push_back(std::move(m));
    for (auto& m : occurrenceDocumentMembers()) members.push_back(std::move(m));
    for (auto& m : assemblyPatternDocumentMembers()) members.push_back(std::move(m));
    for (auto& m : documentServiceMembers()) members.push_back(std::move(m));
    for (auto& m : holeDocumentMembers()) members.push_back(std::move(m));
    for (auto& m : featureDocumentMembers()) members.push_back(std::move(m));
    for (auto& m : buildDocumentMembers()) members.push_back(std::move(m));
    for (auto& m : relationDocumentMembers()) members.push_back(std::move(m));
    for (auto& m : draftDocumentMembers()) members.push_back(std::move(m));
    for (auto& m : highlightDocumentMembers()) members.push_back(std::move(m));
    for (auto& m : placementDocumentMembers()) members.push_back(std::move(m));
    for (auto& m : documentMeasureMembers()) members.push_back(std::move(m));
    return members;
}

// Every document also answers the form the edge-bar calls take.
const seClassS& seDocumentC::classOfType(long type) {
    // Each table is built once. Synchronous assemblies share the assembly class, and every type
    // that is neither assembly nor draft, synchronous parts included, gets the part class.
    static const seClassS part{L"PartDocument", SolidEdgePart::IID_PartDocument, {fw::IID_EdgeBarDocument}, documentMembers()};
    static const seClassS assembly{L"AssemblyDocument", SolidEdgeAssembly::IID_AssemblyDocument, {fw::IID_EdgeBarDocument}, documentMembers()};
    static const seClassS draft{L"DraftDocument", SolidEdgeDraft::IID_DraftDocument, {fw::IID_EdgeBarDocument}, documentMembers()};
    if (type == solidedge::documentTypeAssembly || type == solidedge::documentTypeSyncAssembly) return assembly;
    if (type == solidedge::documentTypeDraft) return draft;
    return part;
}

seDocumentC::seDocumentC(seApplicationC* app, seDocumentStateS state, const std::wstring& name,
                         const std::wstring& fullName)
    : seObjectC(classOfType(state.type)), app_(app), state_(std::move(state)), name_(name), fullName_(fullName) {
    // Makes the units list exactly unitCount long. A shorter list is padded with zeros and a
    // longer one is cut.
    if (state_.units.size() != unitCount) state_.units.resize(unitCount, 0);
}

seDocumentC::~seDocumentC() { detach(); }

// For example, "PartDocument Part1".
std::wstring seDocumentC::label() const { return classInfo().name + L" " + name_; }

// Does nothing without an application, with a window already made, or without a main window. The
// document frame is a hidden child sized to the main window's client area, and it is shown on
// activation. The view is a visible child of the frame. If the frame cannot be made there is no
// window. A failed view still yields a window whose view has a null handle.
void seDocumentC::createWindow() {
    if (!app_ || window_ || !app_->mainWindow()) return;
    RECT rc;
    GetClientRect(app_->mainWindow(), &rc);
    HWND frame = CreateWindowExW(0, documentClass, name_.c_str(), WS_CHILD | WS_CLIPCHILDREN, 0, 0, rc.right, rc.bottom,
                                 app_->mainWindow(), nullptr, GetModuleHandleW(nullptr), nullptr);
    if (!frame) return;
    HWND view = CreateWindowExW(0, viewClass, L"", WS_CHILD | WS_VISIBLE, 0, 0, rc.right, rc.bottom, frame, nullptr,
                                GetModuleHandleW(nullptr), nullptr);
    window_ = makeObject<seWindowC>(this, frame, view);
}

// Clears the object cache, the placed documents and the occurrence records, and destroys the
// window. A null app_ makes later members answer E_UNEXPECTED. close and the destructor both come
// through here.
void seDocumentC::detach() {
    cache_.clear();
    placedDocuments_.clear();
    occurrenceRecords_.clear();
    if (window_) {
        window_->detach();
        window_.reset();
    }
    app_ = nullptr;
}

// When keepName is true, as for Save and SaveCopyAs, the check for another open document is
// skipped and name, full name and read-only stay as they are. When it is false, the document takes
// the new file's name and is no longer read-only. BeforeDocumentSave fires before the write even
// if the write then fails. AfterDocumentSave fires only after a successful write.
HRESULT seDocumentC::saveAs(const std::wstring& fileName, bool keepName, std::wstring* why) {
    if (!app_) return E_UNEXPECTED;
    if (fileName.empty()) return E_INVALIDARG;
    std::wstring full = fullPathOf(fileName);
    if (!keepName) {
        seDocumentC* other = app_->documents()->findByFullName(full);
        if (other && other != this) return E_ACCESSDENIED;  // that file is open as another document
    }
    using E = fw::ISEApplicationEvents;
    app_->fireApplicationEvent(L"BeforeDocumentSave", objectArgs(this), [this](E* s) { return s->BeforeDocumentSave(dispatch()); });
    // Occurrences moved or flagged since the file was read go into it too.
    const auto& records = occurrenceRecords();
    // The placements written out are the current occurrence records, replacing those read from the
    // file. storeRelations also brings the relations into the state before saveDocumentFile runs.
    state_.placements.assign(records.begin(), records.end());
    storeRelations(this);
    HRESULT hr = saveDocumentFile(full, state_, why);
    if (FAILED(hr)) {
        app_->report(L"save " + label() + L" as " + quoteText(full) + L" failed: " + hresultText(hr));
        return hr;
    }
    if (!keepName) {
        fullName_ = full;
        name_ = fileNamePart(full);
        readOnly_ = false;
    }
    app_->fireApplicationEvent(L"AfterDocumentSave", objectArgs(this), [this](E* s) { return s->AfterDocumentSave(dispatch()); });
    return S_OK;
}

HRESULT seDocumentC::save(std::wstring* why) {
    if (!app_) return E_UNEXPECTED;
    // A document that has no file yet needs a name: Save cannot make one up.
    if (fullName_.empty()) return E_FAIL;
    // A read-only document is refused before any save event fires.
    if (readOnly_) return E_ACCESSDENIED;
    return saveAs(fullName_, true, why);
}

// Saves first when asked. A failing save aborts the close and leaves the document open and in the
// collection. keep holds the document while remove drops the collection's reference. Then
// BeforeDocumentClose fires, the document is removed, detach destroys its window, and closed
// activates another document.
HRESULT seDocumentC::close(bool saveChanges, const std::wstring& fileName, std::wstring* why) {
    if (!app_) return E_UNEXPECTED;
    seComPtrT<seDocumentC> keep(this);
    if (saveChanges) {
        HRESULT hr = fileName.empty() ? save(why) : saveAs(fileName, false, why);
        if (FAILED(hr)) return hr;
    }
    // Copied because detach sets app_ to null before closed is called.
    seApplicationC* app = app_;
    app->beforeClose(this);
    app->documents()->remove(this);
    detach();
    app->closed(this);
    return S_OK;
}

HRESULT seDocumentC::getType(seCallC& c) {
    c.returnLong(state_.type);
    return S_OK;
}

HRESULT seDocumentC::getName(seCallC& c) {
    c.returnString(name_);
    return S_OK;
}

HRESULT seDocumentC::getFullName(seCallC& c) {
    c.returnString(fullName_);
    return S_OK;
}

HRESULT seDocumentC::getApplication(seCallC& c) {
    if (!app_) return E_UNEXPECTED;
    c.returnObject(app_->dispatch());
    return S_OK;
}

// Argument 0 is the save flag and argument 1 a file name to save to. A third argument is accepted
// but not read.
HRESULT seDocumentC::closeMember(seCallC& c) {
    if (HRESULT hr = c.needArgs(0, 3); FAILED(hr)) return hr;
    bool saveChanges = false;
    std::wstring file;
    if (c.has(0))
        if (HRESULT hr = c.boolArg(0, saveChanges); FAILED(hr)) return hr;
    if (c.has(1))
        if (HRESULT hr = c.stringArg(1, file); FAILED(hr)) return hr;
    std::wstring why;
    return savedOrRefused(c, close(saveChanges, file, &why), why);
}

HRESULT seDocumentC::saveMember(seCallC& c) {
    if (HRESULT hr = c.needArgs(0, 0); FAILED(hr)) return hr;
    std::wstring why;
    return savedOrRefused(c, save(&why), why);
}

// Of up to nine arguments only the file name is read. The document takes that name.
HRESULT seDocumentC::saveAsMember(seCallC& c) {
    if (HRESULT hr = c.needArgs(1, 9); FAILED(hr)) return hr;
    std::wstring file;
    if (HRESULT hr = c.stringArg(0, file); FAILED(hr)) return hr;
    std::wstring why;
    return savedOrRefused(c, saveAs(file, false, &why), why);
}

// Writes through saveAs with keepName true. The document keeps its name and read-only flag, and no
// read-only or other-document check applies.
HRESULT seDocumentC::saveCopyAsMember(seCallC& c) {
    if (HRESULT hr = c.needArgs(1, 1); FAILED(hr)) return hr;
    std::wstring file;
    if (HRESULT hr = c.stringArg(0, file); FAILED(hr)) return hr;
    std::wstring why;
    return savedOrRefused(c, saveAs(file, true, &why), why);
}

// Each read makes a new PropertySets object over the document's state.
HRESULT seDocumentC::getPropertySets(seCallC& c) {
    auto sets = makeObject<sePropertySetsC>(this);
    c.returnObject(sets->dispatch());
    return S_OK;
}

HRESULT seDocumentC::getUnits(seCallC& c) {
    auto units = makeObject<seUnitsC>(this);
    c.returnObject(units->dispatch());
    return S_OK;
}

HRESULT seDocumentC::getGeometricVersion(seCallC& c) {
    c.returnLong(state_.geometricVersion);
    return S_OK;
}

HRESULT seDocumentC::activateMember(seCallC& c) {
    if (!app_) return E_UNEXPECTED;
    app_->activate(this);
    return S_OK;
}

HRESULT seDocumentC::readOnlyMember(seCallC& c) {
    if (c.kind == seGet) {
        c.returnBool(readOnly_);
        return S_OK;
    }
    return c.boolValue(readOnly_);
}

HRESULT seDocumentC::statusMember(seCallC& c) {
    if (c.kind == seGet) {
        c.returnLong(state_.status);
        return S_OK;
    }
    return c.longValue(state_.status);
}

// --- Property sets ------------------------------------------------------------------------

const seClassS& sePropertySetsC::classInfoOf() {
    using P = sePropertySetsC;
    static const seClassS cls{L"PropertySets",
                              fw::IID_PropertySets,
                              {},
                              {
                                  P::itemMember(did::propertySets::Item, &P::hasKey),
                                  P::countMember(did::propertySets::Count),
                                  memberOf<P>(L"Save", did::propertySets::Save, seMethod, &P::saveMember, declare(L"unconfirmed:")),
                                  P::newEnumMember(),
                              }};
    return cls;
}

sePropertySetsC::sePropertySetsC(seDocumentC* doc) : seCollectionT(classInfoOf()), doc_(doc) {}

std::wstring sePropertySetsC::label() const { return L"PropertySets of " + doc_->name(); }

// The count is read from the document state on every call. at makes a new set object for the index
// each time.
size_t sePropertySetsC::count() const { return doc_->state().propertySets.size(); }

seComPtrT<sePropertySetC> sePropertySetsC::at(size_t index) const {
    return makeObject<sePropertySetC>(doc_.get(), index);
}

bool sePropertySetsC::hasKey(const sePropertySetC& set, const std::wstring& key) {
    return equalsNoCase(set.name(), key);
}

HRESULT sePropertySetsC::saveMember(seCallC& c) {
    // The values live in the document's state already; they reach the file
    // with the document's next save.
    return c.needArgs(0, 0);
}

const seClassS& sePropertySetC::classInfoOf() {
    using P = sePropertySetC;
    static const seClassS cls{L"PropertySet",
                              fw::IID_PropertySet,
                              {},
                              {
                                  P::itemMember(did::propertySet::Item, &P::hasKey),
                                  P::countMember(did::propertySet::Count),
                                  memberOf<P>(L"Name", did::propertySet::Name, seGet, &P::getName, declare(L"unconfirmed:")),
                                  memberOf<P>(L"Add", did::propertySet::Add, seMethod, &P::addMember, declare(L"unconfirmed: var, var")),
                                  P::newEnumMember(),
                              }};
    return cls;
}

// set_ is an index into the document state's property sets, so the object reads the state live.
sePropertySetC::sePropertySetC(seDocumentC* doc, size_t set) : seCollectionT(classInfoOf()), doc_(doc), set_(set) {}

std::wstring sePropertySetC::label() const { return L"PropertySet " + set().name; }

seComPtrT<sePropertyC> sePropertySetC::at(size_t index) const {
    return makeObject<sePropertyC>(doc_.get(), set_, index);
}

bool sePropertySetC::hasKey(const sePropertyC& property, const std::wstring& key) {
    return equalsNoCase(property.name(), key);
}

HRESULT sePropertySetC::getName(seCallC& c) {
    c.returnString(set().name);
    return S_OK;
}

// Checks run in this order: two arguments, a string name, a value present, a property type, an
// extensible set, a non-empty name, and no existing property of that name regardless of case. For
// example, adding "Owner" a second time answers E_INVALIDARG. On success the property is appended
// and a Property object for its new index is returned.
HRESULT sePropertySetC::addMember(seCallC& c) {
    if (HRESULT hr = c.needArgs(2, 2); FAILED(hr)) return hr;
    std::wstring name;
    if (HRESULT hr = c.stringArg(0, name); FAILED(hr)) return hr;
    if (!c.has(1)) return DISP_E_PARAMNOTFOUND;
    const VARIANT& value = c.arg(1);
    if (!isPropertyType(V_VT(&value))) return DISP_E_TYPEMISMATCH;
    auto& s = set();
    // Only the custom set takes new properties; the others have a fixed list.
    if (!s.extensible) return E_ACCESSDENIED;
    if (name.empty()) return E_INVALIDARG;
    for (const auto& p : s.properties)
        if (equalsNoCase(p.name, name)) return E_INVALIDARG;
    s.properties.push_back({name, seVariantC(value)});
    auto p = makeObject<sePropertyC>(doc_.get(), set_, s.properties.size() - 1);
    c.returnObject(p->dispatch());
    return S_OK;
}

const seClassS& sePropertyC::classInfoOf() {
    using P = sePropertyC;
    static const seClassS cls{L"Property",
                              fw::IID_Property,
                              {},
                              {
                                  memberOf<P>(L"Name", did::property::Name, seGet, &P::getName, declare(L"unconfirmed:")),
                                  // Its value written as a variant by reference.
                                  memberOf<P>(L"Value", did::property::Value, seGetPut, &P::valueMember,
                                              declare(L"= &var")),
                              }};
    return cls;
}

sePropertyC::sePropertyC(seDocumentC* doc, size_t set, size_t property)
    : seObjectC(classInfoOf()), doc_(doc), set_(set), property_(property) {}

std::wstring sePropertyC::label() const { return L"Property " + property().name; }

HRESULT sePropertyC::getName(seCallC& c) {
    c.returnString(property().name);
    return S_OK;
}

// A put needs a value, or it answers DISP_E_PARAMNOTFOUND. A value passed by reference is
// dereferenced first, so either form stores the plain value after the isPropertyType check.
HRESULT sePropertyC::valueMember(seCallC& c) {
    if (c.kind == seGet) {
        c.returnVariant(property().value.ref());
        return S_OK;
    }
    if (!c.value) return DISP_E_PARAMNOTFOUND;
    const VARIANT& v = derefVariant(*c.value);
    if (!isPropertyType(V_VT(&v))) return DISP_E_TYPEMISMATCH;
    property().value = seVariantC(v);
    return S_OK;
}

// --- Units ------------------------------------------------------------------------------------

const seClassS& seUnitsC::classInfoOf() {
    using U = seUnitsC;
    static const seClassS cls{L"UnitsOfMeasure",
                              fw::IID_UnitsOfMeasure,
                              {},
                              {
                                  U::countMember(did::unitsOfMeasure::Count),
                                  U::itemMember(did::unitsOfMeasure::Item),
                                  U::newEnumMember(),
                              }};
    return cls;
}

seUnitsC::seUnitsC(seDocumentC* doc) : seCollectionT(classInfoOf()), doc_(doc) {}

std::wstring seUnitsC::label() const { return L"UnitsOfMeasure of " + doc_->name(); }

// The count equals unitCount, since the document constructor sized the list.
size_t seUnitsC::count() const { return doc_->state().units.size(); }

seComPtrT<seUnitC> seUnitsC::at(size_t index) const { return makeObject<seUnitC>(doc_.get(), index); }

const seClassS& seUnitC::classInfoOf() {
    using U = seUnitC;
    static const seClassS cls{L"UnitOfMeasure",
                              fw::IID_UnitOfMeasure,
                              {},
                              {
                                  memberOf<U>(L"Type", did::unitOfMeasure::Type, seGet, &U::getType, declare(L"unconfirmed:")),
                                  memberOf<U>(L"Value", did::unitOfMeasure::Value, seGetPut, &U::valueMember,
                                      declare(L"unconfirmed: = i4")),
                              }};
    return cls;
}

seUnitC::seUnitC(seDocumentC* doc, size_t index) : seObjectC(classInfoOf()), doc_(doc), index_(index) {}

// Both the label and Type count from 1, so index 0 is "UnitOfMeasure 1" with Type 1.
std::wstring seUnitC::label() const { return L"UnitOfMeasure " + std::to_wstring(index_ + 1); }

HRESULT seUnitC::getType(seCallC& c) {
    c.returnLong(long(index_ + 1));
    return S_OK;
}

// value refers straight into the document state, so a put through longValue changes the document
// at once.
HRESULT seUnitC::valueMember(seCallC& c) {
    long& value = doc_->state().units[index_];
    if (c.kind == seGet) {
        c.returnLong(value);
        return S_OK;
    }
    return c.longValue(value);
}

// --- Windows ------------------------------------------------------------------------------------

const seClassS& seViewC::classInfoOf() {
    using V = seViewC;
    static const seClassS cls{L"View",
                              fw::IID_View,
                              {},
                              joinMembers({
                                  memberOf<V>(L"hWnd", did::view::hWnd, seGet, &V::getHwnd, declare(L"unconfirmed:")),
                              }, viewServiceMembers())};
    return cls;
}

seViewC::seViewC(seWindowC* window, HWND hwnd) : seObjectC(classInfoOf()), window_(window), hwnd_(hwnd) {}

// Gives 0 when the view has no window.
HRESULT seViewC::getHwnd(seCallC& c) {
    c.returnLong(windowLong(window_ ? hwnd_ : nullptr));
    return S_OK;
}


// The located object BuildMenu hands to sinks. It has no interface id and a single member, Type,
// which answers the number it was made with.
seLocatedObjectC::seLocatedObjectC(long type) : seObjectC(classInfoOf()), type_(type) {}

const seClassS& seLocatedObjectC::classInfoOf() {
    static const seClassS cls{L"LocatedObject", GUID_NULL, {}, {
        {L"Type", did::Type, seGet, [](seObjectC& o, seCallC& c) -> HRESULT {
             c.returnLong(static_cast<seLocatedObjectC&>(o).type());
             return S_OK;
         }, declare(L"unconfirmed:")},
    }};
    return cls;
}

const seClassS& seWindowC::classInfoOf() {
    using W = seWindowC;
    static const seClassS cls{L"Window",
                              fw::IID_Window,
                              {},
                              {
                                  memberOf<W>(L"View", did::window::View, seGet, &W::getView, declare(L"unconfirmed:")),
                                  memberOf<W>(L"hWnd", did::window::hWnd, seGet, &W::getHwnd, declare(L"unconfirmed:")),
                                  memberOf<W>(L"Visible", did::window::Visible, seGetPut, &W::visibleMember,
                                      declare(L"unconfirmed: = bool")),
                                  memberOf<W>(L"WindowState", did::window::WindowState, seGetPut, &W::stateMember,
                                      declare(L"unconfirmed: = i4")),
                                  memberOf<W>(L"Document", did::window::Document, seGet, &W::getDocument, declare(L"unconfirmed:")),
                                  memberOf<W>(L"Caption", did::window::Caption, seGet, &W::getCaption, declare(L"unconfirmed:")),
                                  memberOf<W>(L"Activate", did::Activate, seMethod, &W::activateMember, declare(L"unconfirmed:")),
                              }};
    return cls;
}

// The view object is made even for a null view handle. The drop target is registered only for a
// real view. A failed registration is reported, and the window is still made.
seWindowC::seWindowC(seDocumentC* doc, HWND frame, HWND view)
    : seObjectC(classInfoOf()), doc_(doc), frame_(frame), view_(makeObject<seViewC>(this, view)) {
    if (view) {
        dropTarget_ = makeViewDropTarget(this);
        HRESULT hr = RegisterDragDrop(view, dropTarget_.get());
        if (FAILED(hr) && doc && doc->application())
            doc->application()->report(L"the view of " + doc->label() + L" takes no drops: RegisterDragDrop " +
                                       hresultText(hr));
    }
}

seWindowC::~seWindowC() { detach(); }

std::wstring seWindowC::label() const { return L"Window " + (doc_ ? doc_->name() : std::wstring(L"(closed)")); }

// visible_ changes even without a frame. Showing resizes the frame to its parent's client area
// before it is shown and raised.
void seWindowC::show(bool shown) {
    visible_ = shown;
    if (!frame_) return;
    if (shown) {
        RECT rc;
        if (HWND parent = GetParent(frame_); parent && GetClientRect(parent, &rc))
            MoveWindow(frame_, 0, 0, rc.right, rc.bottom, TRUE);
        ShowWindow(frame_, SW_SHOW);
        BringWindowToTop(frame_);
    } else {
        ShowWindow(frame_, SW_HIDE);
    }
}

// Drag and drop is revoked on the view's handle before the view and drop target are detached.
// Destroying the frame then also destroys its child view window, as DestroyWindow does for
// children.
void seWindowC::detach() {
    if (view_) {
        if (view_->hwnd()) RevokeDragDrop(view_->hwnd());
        view_->detach();
    }
    if (dropTarget_) {
        detachViewDropTarget(dropTarget_.get());
        dropTarget_.reset();
    }
    if (frame_) {
        DestroyWindow(frame_);
        frame_ = nullptr;
    }
    doc_ = nullptr;
}

HRESULT seWindowC::getView(seCallC& c) {
    c.returnObject(view_ ? view_->dispatch() : nullptr);
    return S_OK;
}

HRESULT seWindowC::getHwnd(seCallC& c) {
    c.returnLong(windowLong(frame_));
    return S_OK;
}

// A put goes through show, so the frame is shown or hidden along with the flag.
HRESULT seWindowC::visibleMember(seCallC& c) {
    if (c.kind == seGet) {
        c.returnBool(visible_);
        return S_OK;
    }
    bool shown = false;
    HRESULT hr = c.boolValue(shown);
    if (SUCCEEDED(hr)) show(shown);
    return hr;
}

// The window state is stored and read back only.
HRESULT seWindowC::stateMember(seCallC& c) {
    if (c.kind == seGet) {
        c.returnLong(windowState_);
        return S_OK;
    }
    return c.longValue(windowState_);
}

HRESULT seWindowC::getDocument(seCallC& c) {
    c.returnObject(doc_ ? doc_->dispatch() : nullptr);
    return S_OK;
}

HRESULT seWindowC::getCaption(seCallC& c) {
    c.returnString(doc_ ? doc_->name() : L"");
    return S_OK;
}

// Activating a window activates its document, with the same events as any activation.
HRESULT seWindowC::activateMember(seCallC& c) {
    if (!doc_ || !doc_->application()) return E_UNEXPECTED;
    doc_->application()->activate(doc_);
    return S_OK;
}

const seClassS& seWindowsC::classInfoOf() {
    using W = seWindowsC;
    static const seClassS cls{L"Windows",
                              fw::IID_Windows,
                              {},
                              {
                                  W::itemMember(did::windows::Item),
                                  W::countMember(did::windows::Count),
                                  W::newEnumMember(),
                              }};
    return cls;
}

seWindowsC::seWindowsC(seApplicationC* app) : seCollectionT(classInfoOf()), app_(app) {}

// Counts by calling at until it answers null, so documents without a window are not counted.
size_t seWindowsC::count() const {
    size_t n = 0;
    while (at(n)) ++n;
    return n;
}

// Returns the index-th window among the documents in collection order, skipping documents without
// one. For example, with documents A (window), B (none) and C (window), at(1) is C's window.
seWindowC* seWindowsC::at(size_t index) const {
    if (seDocumentsC* docs = app_->documents())
        for (size_t i = 0; i < docs->count(); ++i)
            if (seWindowC* w = docs->at(i)->window())
                if (index-- == 0) return w;
    return nullptr;
}

}  // namespace sestandin

namespace sestandin {

// make runs only the first time a key is asked for. A null result is cached too, so later calls
// answer nullptr without calling make again.
IDispatch* seDocumentC::cached(const std::wstring& key, const std::function<seComPtrT<seObjectC>()>& make) {
    auto it = cache_.find(key);
    if (it == cache_.end()) it = cache_.emplace(key, make()).first;
    return it->second ? it->second->dispatch() : nullptr;
}

// Removes the entry and hands it to the caller. An unknown key gives an empty pointer.
seComPtrT<seObjectC> seDocumentC::takeCached(const std::wstring& key) {
    auto it = cache_.find(key);
    if (it == cache_.end()) return {};
    seComPtrT<seObjectC> out = it->second;
    cache_.erase(it);
    return out;
}

// A null object is ignored. Any other object replaces what the key held.
void seDocumentC::putCached(const std::wstring& key, seComPtrT<seObjectC> object) {
    if (object) cache_[key] = object;
}

// The body is built from the model on first use and kept until modelChanged marks it stale.
const seBodyS& seDocumentC::body() {
    if (!bodyValid_) {
        body_ = state_.model.build();
        bodyValid_ = true;
    }
    return body_;
}

// Marks the body for rebuilding. Cached objects whose key starts with one of the body prefixes are
// dropped, and all others stay. For example, a key "Face 3" is dropped.
void seDocumentC::modelChanged() {
    bodyValid_ = false;
    // The body's objects stand for the old body.
    for (auto it = cache_.begin(); it != cache_.end();) {
        const std::wstring& k = it->first;
        bool bodyObject = k.rfind(L"face:", 0) == 0 || k.rfind(L"edge:", 0) == 0 || k.rfind(L"Face ", 0) == 0 ||
                          k.rfind(L"Edge ", 0) == 0 || k.rfind(L"body:", 0) == 0 || k.rfind(L"Feature ", 0) == 0;
        it = bodyObject ? cache_.erase(it) : std::next(it);
    }
}

}  // namespace sestandin
