// The AddIns collection, the AddIn objects with their connection road, the
// environments and the command-bar buttons.
#include <algorithm>

#include "seModel.h"
#include "solidedge/seDispIds.h"

namespace sestandin {

namespace fw = SolidEdgeFramework;
namespace did = solidedge::dispid;

namespace {

// The library whose code an object runs: the module of its first vtable.
HMODULE moduleOfObject(IUnknown* object) {
    HMODULE module = nullptr;
    if (!object) return nullptr;
    const void* vtable = *reinterpret_cast<void* const*>(object);
    if (!GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                            static_cast<LPCWSTR>(vtable), &module))
        return nullptr;
    return module;
}

// A null BSTR gives an empty string; otherwise the text is copied with the length from
// SysStringLen, so embedded null characters are kept.
std::wstring bstrText(BSTR b) { return b ? std::wstring(b, SysStringLen(b)) : std::wstring(); }

// A null out pointer gives E_POINTER. When allocation fails, *out is null and the result is
// E_OUTOFMEMORY. The explicit length keeps the whole string, including embedded nulls.
HRESULT newBstr(const std::wstring& text, BSTR* out) {
    if (!out) return E_POINTER;
    *out = SysAllocStringLen(text.data(), UINT(text.size()));
    return *out ? S_OK : E_OUTOFMEMORY;
}

// The elements of a one-dimensional array of the given element type.
HRESULT arrayElements(SAFEARRAY* array, VARTYPE want, LONG& lo, LONG& count) {
    // Checks are made in order: null array, then more than one dimension, then a wrong element
    // type, then unreadable bounds. lo and count are meaningful only when the result is S_OK.
    if (!array) return E_POINTER;
    if (SafeArrayGetDim(array) != 1) return E_INVALIDARG;
    VARTYPE vt = VT_EMPTY;
    if (FAILED(SafeArrayGetVartype(array, &vt)) || vt != want) return E_INVALIDARG;
    LONG hi = 0;
    if (FAILED(SafeArrayGetLBound(array, 1, &lo)) || FAILED(SafeArrayGetUBound(array, 1, &hi))) return E_INVALIDARG;
    // Bounds 1..3 give count 3. An empty array with lower bound 0 and upper bound -1 gives count
    // 0.
    count = hi - lo + 1;
    return S_OK;
}

// Builds the journal record for a by-reference array parameter. A null pointer, or a pointer to a
// null array, is recorded as the text "null array" rather than read.
seArgS arrayArg(SAFEARRAY** array, VARTYPE vt) {
    seArgS a;
    a.vt = VARTYPE(VT_ARRAY | vt | VT_BYREF);
    a.byRef = true;
    if (!array || !*array) {
        a.value = L"null array";
        return a;
    }
    // The temporary VARIANT borrows the caller's array only to turn it into text. It is never
    // cleared, so the array is left as it was.
    VARIANT v;
    V_VT(&v) = VARTYPE(VT_ARRAY | vt);
    V_ARRAY(&v) = *array;
    a.value = variantText(v);
    return a;
}

// "name\ndisplay text\nhelp text\ntooltip\n" into its parts.
seCommandS parseCommandText(const std::wstring& text, long id) {
    std::vector<std::wstring> parts;
    size_t pos = 0;
    while (pos <= text.size()) {
        size_t nl = text.find(L'\n', pos);
        if (nl == std::wstring::npos) {
            if (pos < text.size()) parts.push_back(text.substr(pos));
            break;
        }
        parts.push_back(text.substr(pos, nl - pos));
        pos = nl + 1;
    }
    seCommandS c;
    c.id = id;
    if (parts.size() > 0) c.name = parts[0];
    if (parts.size() > 1) c.displayText = parts[1];
    if (parts.size() > 2) c.helpText = parts[2];
    return c;
}

}  // namespace

// --- Environment -----------------------------------------------------------------

const seClassS& seEnvironmentC::classInfoOf() {
    using E = seEnvironmentC;
    // The member table is built once, on the first call (function-local static), and shared by
    // every Environment. Each entry ties a member name and dispatch id to its handler and access
    // kind.
    static const seClassS cls{L"Environment",
                              fw::IID_Environment,
                              {},
                              {
                                  memberOf<E>(L"Application", did::environment::Application, seGet, &E::getApplication),
                                  memberOf<E>(L"Name", did::environment::Name, seGet, &E::getName, declare(L"unconfirmed:")),
                                  memberOf<E>(L"CATID", did::environment::CATID, seGet, &E::getCatid),
                              }};
    return cls;
}

seEnvironmentC::seEnvironmentC(seApplicationC* app, const solidedge::environmentS& env)
    : seObjectC(classInfoOf()), app_(app), env_(env) {}

std::wstring seEnvironmentC::label() const { return std::wstring(L"Environment ") + env_.name; }

// With no application, the call fails with E_UNEXPECTED and returns no value.
HRESULT seEnvironmentC::getApplication(seCallC& c) {
    if (!app_) return E_UNEXPECTED;
    c.returnObject(app_->dispatch());
    return S_OK;
}

HRESULT seEnvironmentC::getName(seCallC& c) {
    c.returnString(env_.name);
    return S_OK;
}

HRESULT seEnvironmentC::getCatid(seCallC& c) {
    c.returnString(env_.categoryId);
    return S_OK;
}

// --- Button ------------------------------------------------------------------------

const seClassS& seButtonC::classInfoOf() {
    using B = seButtonC;
    // The button's member table: two plain field entries, the Style field and one method entry.
    // Caption is answered from commandBar_.
    static const seClassS cls{
        L"CommandBarButton",
        fw::IID_CommandBarButton,
        {},
        {
            stringField<B>(L"Caption", did::commandBarButton::Caption, &B::commandBar_, false),
            longField<B>(L"CommandId", did::commandBarButton::CommandId, &B::commandId_, false),
            longField<B>(L"Style", did::commandBarButton::Style, &B::style_),
            memberOf<B>(L"SetImageFile", did::commandBarButton::SetImageFile, seMethod, &B::setImageFile, declare(L"unconfirmed: bstr")),
        }};
    return cls;
}

seButtonC::seButtonC(const std::wstring& environment, const std::wstring& commandBar, long commandId)
    : seObjectC(classInfoOf()), environment_(environment), commandBar_(commandBar), commandId_(commandId) {}

std::wstring seButtonC::label() const { return L"CommandBarButton " + std::to_wstring(commandId_); }

// The image path is only stored. It shows up when reportHoldings lists the add-in's buttons after
// its disconnection.
HRESULT seButtonC::setImageFile(seCallC& c) {
    if (HRESULT hr = c.needArgs(1, 1); FAILED(hr)) return hr;
    return c.stringArg(0, imageFile_);
}

// --- AddInEvents ------------------------------------------------------------------------

const seClassS& seAddInEventsC::classInfoOf() {
    // Has no IID and no dispatch members. The object exists only as the source of ISEAddInEvents
    // sinks, which fireCommand reaches.
    static const seClassS cls{L"AddInEvents", GUID_NULL, {}, {}};
    return cls;
}

// The add-in's label is kept only to build this object's own label.
seAddInEventsC::seAddInEventsC(std::wstring addInLabel) : seObjectC(classInfoOf()), addIn_(std::move(addInLabel)) {
    addConnectionPoint(fw::IID_ISEAddInEvents, L"ISEAddInEvents");
}

std::wstring seAddInEventsC::label() const { return L"AddInEvents of " + addIn_; }

// --- AddIn ----------------------------------------------------------------------------

const seClassS& seAddInC::classInfoOf() {
    using A = seAddInC;
    static const seClassS cls{L"AddIn",
                              fw::IID_AddIn,
                              {},
                              {
                                  memberOf<A>(L"Application", did::addIn::Application, seGet, &A::getApplication),
                                  memberOf<A>(L"Connect", did::addIn::Connect, seGetPut, &A::connectMember,
                                      declare(L"unconfirmed: = bool")),
                                  stringField<A>(L"Description", did::addIn::Description, &A::description_),
                                  memberOf<A>(L"GUID", did::addIn::GUID, seGet, &A::getGuid, declare(L"unconfirmed:")),
                                  longField<A>(L"GuiVersion", did::addIn::GuiVersion, &A::guiVersion_),
                                  memberOf<A>(L"ProgID", did::addIn::ProgID, seGet, &A::getProgId),
                                  boolField<A>(L"Visible", did::addIn::Visible, &A::visible_),
                              }};
    return cls;
}

// description_ starts from the registration and can then change through put_Description. events_
// is made here so that fireCommand and get_AddInEvents find it. The add-in object itself carries
// the edge-bar event connection point, which fireEdgeBar* and get_AddInEdgeBarEvents use.
seAddInC::seAddInC(seApplicationC* app, seAddInRegistrationS registration)
    : seObjectC(classInfoOf()), app_(app), reg_(std::move(registration)), description_(reg_.description) {
    events_ = makeObject<seAddInEventsC>(label());
    addConnectionPoint(fw::IID_ISEAddInEdgeBarEventsEx, L"ISEAddInEdgeBarEventsEx");
}

// Page windows that RemovePage did not remove are destroyed with the add-in.
seAddInC::~seAddInC() {
    for (HWND page : pages_) DestroyWindow(page);
}

std::wstring seAddInC::label() const { return L"AddIn " + reg_.classIdText; }

void* seAddInC::queryCustom(REFIID iid) {
    void* p = nullptr;
    // The add-in interfaces are the object's own: a QueryInterface failure
    // set up for "AddIn" refuses them too.
    // "QueryInterface ISEAddInEx" refuses only the extended interface.
    seFailureS refused;
    // The general refusal is looked up first. The extended refusal is looked up only when no
    // general one was taken.
    if ((IsEqualIID(iid, fw::IID_ISEAddIn) || IsEqualIID(iid, fw::IID_ISEAddInEx)) &&
        seJournalC::instance().takeFailure(classInfo().name, L"QueryInterface", refused))
        return nullptr;
    if (IsEqualIID(iid, fw::IID_ISEAddInEx) &&
        seJournalC::instance().takeFailure(classInfo().name, L"QueryInterface ISEAddInEx", refused))
        return nullptr;
    // ISEAddIn and ISEAddInEx are answered with the same ISEAddInEx pointer, and the edge-bar pair
    // with the ISEAddInEdgeBarEx pointer. Any other IID yields null with no reference taken.
    if (IsEqualIID(iid, fw::IID_ISEAddIn) || IsEqualIID(iid, fw::IID_ISEAddInEx))
        p = static_cast<fw::ISEAddInEx*>(this);
    else if (IsEqualIID(iid, fw::IID_ISEAddInEdgeBar) || IsEqualIID(iid, fw::IID_ISEAddInEdgeBarEx))
        p = static_cast<fw::ISEAddInEdgeBarEx*>(this);
    // The returned pointer carries a reference for the caller, as QueryInterface requires.
    if (p) AddRef();
    return p;
}

// Disconnects with the shutdown mode only if connected, then drops the add-in's automation object.
// Clearing app_ makes later setConnect, get_Application and the registration calls return
// E_UNEXPECTED.
void seAddInC::detach() {
    if (connected_) setConnect(false, solidedge::disconnectAtShutdown);
    object_.reset();
    app_ = nullptr;
}

// A linear search over every command of every group, whatever its environment.
bool seAddInC::hasCommand(long commandId) const {
    for (const auto& g : groups_)
        for (const auto& c : g.commands)
            if (c.id == commandId) return true;
    return false;
}

// OnCommand goes to the sinks of the separate events object, not to the add-in's own connection
// point. The journal records the command id.
seFireResultS seAddInC::fireCommand(long commandId) {
    return events_->fire<fw::ISEAddInEvents>(fw::IID_ISEAddInEvents, L"OnCommand", {seArgS::ofLong(commandId)},
                                             [commandId](fw::ISEAddInEvents* s) { return s->OnCommand(commandId); });
}

// Edge-bar events go to sinks on the add-in's own connection point. The journal records only
// whether a document was passed, not which one.
seFireResultS seAddInC::fireEdgeBarAddPage(IDispatch* document) {
    return fire<fw::ISEAddInEdgeBarEventsEx>(fw::IID_ISEAddInEdgeBarEventsEx, L"AddPage", {seArgS::ofObject(document != nullptr)},
                                             [document](fw::ISEAddInEdgeBarEventsEx* s) { return s->AddPage(document); });
}

seFireResultS seAddInC::fireEdgeBarRemovePage(IDispatch* document) {
    return fire<fw::ISEAddInEdgeBarEventsEx>(fw::IID_ISEAddInEdgeBarEventsEx, L"RemovePage", {seArgS::ofObject(document != nullptr)},
                                             [document](fw::ISEAddInEdgeBarEventsEx* s) { return s->RemovePage(document); });
}

// displayable starts false, so it stays false when no sink answers. Each sink call overwrites it,
// so if fire calls several sinks, the last answer counts.
seFireResultS seAddInC::fireEdgeBarIsPageDisplayable(IDispatch* document, bool& displayable) {
    displayable = false;
    return fire<fw::ISEAddInEdgeBarEventsEx>(
        fw::IID_ISEAddInEdgeBarEventsEx, L"IsPageDisplayable", {seArgS::ofObject(document != nullptr)},
        [&](fw::ISEAddInEdgeBarEventsEx* s) {
            VARIANT_BOOL answer = VARIANT_FALSE;
            // The environment argument is a freshly allocated empty BSTR. It is freed right after
            // the call, so a sink must not keep it.
            BSTR environment = SysAllocString(L"");
            HRESULT hr = s->IsPageDisplayable(document, environment, &answer);
            SysFreeString(environment);
            displayable = answer != VARIANT_FALSE;
            return hr;
        });
}

// Asking for the current state succeeds without any callback, so connecting twice calls
// OnConnection only once.
HRESULT seAddInC::setConnect(bool connect, long mode) {
    if (connect == connected_) return S_OK;
    if (!app_) return E_UNEXPECTED;
    // An add-in that asks for its own connection to change while it is being
    // connected or disconnected is refused: the road in progress decides.
    if (busy_) {
        app_->report(label() + L": Connect " + (connect ? L"true" : L"false") +
                     L" refused while the add-in is being connected or disconnected");
        return E_UNEXPECTED;
    }
    // Holds a reference to this object's dispatch interface across the road. If the add-in
    // releases its last reference from OnConnection or OnDisconnection, this object still outlives
    // the call.
    seComPtrT<IDispatch> keep(dispatch());
    busy_ = true;
    HRESULT hr = connect ? this->connect(mode) : disconnect(mode);
    busy_ = false;
    return hr;
}

// The connection road: create the add-in's class in process, remember its library, call
// OnConnection, then call OnConnectToEnvironment for each category in the registration. Each
// callback is bracketed in the journal.
HRESULT seAddInC::connect(long mode) {
    app_->report(label() + L" " + quoteText(reg_.description) + L": connecting");
    seComPtrT<fw::ISolidEdgeAddIn> addIn;
    HRESULT hr = CoCreateInstance(reg_.classId, nullptr, CLSCTX_INPROC_SERVER, fw::IID_ISolidEdgeAddIn,
                                  reinterpret_cast<void**>(addIn.put()));
    // A creation that reports success yet returns no interface is treated as E_NOINTERFACE.
    if (FAILED(hr) || !addIn) {
        if (SUCCEEDED(hr)) hr = E_NOINTERFACE;
        app_->report(label() + L": cannot create the add-in: " + hresultText(hr));
        return hr;
    }
    // connected_ and instance_ are set before OnConnection. Calls the add-in makes back into this
    // object from there see it connected, and get_Object can fall back to the instance.
    instance_ = addIn;
    connected_ = true;
    // The library is kept for reportHoldings, which counts the Application's sinks whose code lies
    // in it.
    module_ = moduleOfObject(addIn.get());

    seJournalEntryS e;
    e.objectClass = L"AddIn";
    e.object = label();
    e.member = L"OnConnection";
    e.kind = seCallKindE::addIn;
    // The two object arguments are recorded under the labels of the application and of this
    // add-in.
    e.args = {seArgS::ofObject(true), seArgS::ofLong(mode), seArgS::ofObject(true)};
    e.args[0].value = app_->label();
    e.args[2].value = label();
    auto& journal = seJournalC::instance();
    // begin and finish bracket the call, so the entry made at begin receives the add-in's result.
    size_t index = journal.begin(std::move(e));
    hr = addIn->OnConnection(app_->dispatch(), mode, dispatch());
    journal.finish(index, hr);
    app_->report(label() + L": OnConnection -> " + hresultText(hr));
    // A failed OnConnection undoes the state set above. The add-in is handed to deferRelease,
    // which keeps its own reference until the application releases deferred objects.
    if (FAILED(hr)) {
        connected_ = false;
        instance_.reset();
        app_->deferRelease(seComPtrT<IUnknown>(addIn.get()));
        return hr;
    }
    for (const auto& category : reg_.environmentCategories) {
        // The loop also stops when the add-in reconnected with another instance during an earlier
        // environment callback.
        if (!connected_ || instance_.get() != addIn.get()) break;  // disconnected meanwhile
        seEnvironmentC* env = app_->environment(category);
        if (!env) {
            app_->report(label() + L": unknown environment category " + category + L" skipped");
            continue;
        }
        // first is true only the first time this add-in meets a category. disconnect does not
        // clear environmentsSeen_, so a reconnection passes false for categories seen before. For
        // categories A, B, A the flags are true, true, false.
        bool first = environmentsSeen_.insert(env->info().categoryId).second;
        seJournalEntryS ce;
        ce.objectClass = L"AddIn";
        ce.object = label();
        ce.member = L"OnConnectToEnvironment";
        ce.kind = seCallKindE::addIn;
        ce.args = {seArgS::ofString(env->info().categoryId), seArgS::ofObject(true), seArgS::ofBool(first)};
        ce.args[1].value = env->label();
        size_t ci = journal.begin(std::move(ce));
        // The category BSTR lives only for the call. A failing OnConnectToEnvironment is only
        // reported, and connect still returns S_OK.
        BSTR cat = SysAllocString(env->info().categoryId);
        HRESULT chr = addIn->OnConnectToEnvironment(cat, env->dispatch(), first ? VARIANT_TRUE : VARIANT_FALSE);
        SysFreeString(cat);
        journal.finish(ci, chr);
        app_->report(label() + L": OnConnectToEnvironment " + env->info().name + (first ? L" (first time)" : L"") +
                     L" -> " + hresultText(chr));
    }
    app_->report(label() + L": connected");
    return S_OK;
}

HRESULT seAddInC::disconnect(long mode) {
    // A local reference keeps the add-in alive after instance_ is reset below. With no instance,
    // OnDisconnection is skipped but still journaled with S_OK.
    seComPtrT<fw::ISolidEdgeAddIn> addIn = instance_;
    seJournalEntryS e;
    e.objectClass = L"AddIn";
    e.object = label();
    e.member = L"OnDisconnection";
    e.kind = seCallKindE::addIn;
    e.args = {seArgS::ofLong(mode)};
    auto& journal = seJournalC::instance();
    size_t index = journal.begin(std::move(e));
    HRESULT hr = addIn ? addIn->OnDisconnection(mode) : S_OK;
    journal.finish(index, hr);
    // The state is cleared only after OnDisconnection, so during that call the add-in still reads
    // Connect as true.
    connected_ = false;
    instance_.reset();
    // The add-in's automation object goes with its connection: its code may
    // be unloaded next.
    object_.reset();
    // The result of OnDisconnection is only reported; disconnect succeeds whatever it returned.
    if (app_) {
        app_->report(label() + L": OnDisconnection -> " + hresultText(hr));
        reportHoldings();
        app_->report(label() + L": disconnected");
        // The add-in may be running (it disconnected itself from one of its
        // commands): it is released when the host's current step has ended.
        app_->deferRelease(seComPtrT<IUnknown>(addIn.get()));
    }
    return S_OK;
}

// What the add-in left with the host after its disconnection: its command
// groups and buttons, and the sinks still connected to its own event
// sources and to the Application's (those whose code is in its library).
void seAddInC::reportHoldings() {
    // Each group is listed with its commands as id and joined texts. A command 5 named Cmd with
    // texts Run and Help appears as 5 followed by the quoted three lines.
    for (const auto& g : groups_) {
        const solidedge::environmentS* env = solidedge::findEnvironment(g.environmentCategory.c_str());
        std::wstring text = label() + L": holds command group " + quoteText(g.category) + L" in " +
                            (env ? std::wstring(env->name) : g.environmentCategory) + L", resource file " +
                            quoteText(g.resourceFile) + L":";
        for (const auto& c : g.commands)
            text += L" " + std::to_wstring(c.id) + L" " + quoteText(c.name + L"\n" + c.displayText + L"\n" + c.helpText);
        app_->report(text);
    }
    for (const auto& b : buttons_) {
        const solidedge::environmentS* env = solidedge::findEnvironment(b->environment().c_str());
        app_->report(label() + L": holds button " + std::to_wstring(b->commandId()) + L" " + quoteText(b->commandBar()) +
                     L" in " + (env ? std::wstring(env->name) : b->environment()) + L", style " +
                     std::to_wstring(b->style()) + L", image " + quoteText(b->imageFile()));
    }
    // Counts the sinks still on the add-in's and the events object's connection points. When the
    // library is known, it adds the Application's sinks whose vtable lies in that library.
    size_t left = allSinks().size() + events_->allSinks().size();
    if (module_)
        for (const auto& sink : app_->allSinks()) left += moduleOfObject(sink.get()) == module_ ? 1 : 0;
    if (left) app_->report(label() + L": " + std::to_wstring(left) + L" event sink(s) still connected after OnDisconnection");
    // Forgets the library handle, since the library may be unloaded after the deferred release.
    module_ = nullptr;
}

HRESULT seAddInC::getApplication(seCallC& c) {
    if (!app_) return E_UNEXPECTED;
    c.returnObject(app_->dispatch());
    return S_OK;
}

// A get returns the state. A put reads the boolean and goes through setConnect with the by-user
// modes, as put_Connect does.
HRESULT seAddInC::connectMember(seCallC& c) {
    if (c.kind == seGet) {
        c.returnBool(connected_);
        return S_OK;
    }
    bool connect = false;
    if (HRESULT hr = c.boolValue(connect); FAILED(hr)) return hr;
    return setConnect(connect, connect ? long(solidedge::connectByUser) : long(solidedge::disconnectByUser));
}

HRESULT seAddInC::getGuid(seCallC& c) {
    c.returnString(reg_.classIdText);
    return S_OK;
}

HRESULT seAddInC::getProgId(seCallC& c) {
    c.returnString(reg_.progId);
    return S_OK;
}

HRESULT seAddInC::get_Application(IDispatch** application) {
    seVtableCallC call(*this, L"get_Application", 3, {});
    if (!application) return call.done(E_POINTER);
    *application = nullptr;
    // With an injected failure, an hresult-mode failure returns its code. Any other mode returns
    // S_OK with the out pointer left null.
    if (call.injected()) return call.done(call.failure().mode == seFailureS::modeE::hresult ? call.failure().hr : S_OK);
    if (!app_) return call.done(E_UNEXPECTED);
    *application = app_->dispatch();
    (*application)->AddRef();
    return call.done(S_OK, app_->label());
}

// Returns the separate events object, with the reference taken on that object.
HRESULT seAddInC::get_AddInEvents(IUnknown** eventSource) {
    seVtableCallC call(*this, L"get_AddInEvents", 4, {});
    if (!eventSource) return call.done(E_POINTER);
    *eventSource = nullptr;
    if (call.injected()) return call.done(call.failure().mode == seFailureS::modeE::hresult ? call.failure().hr : S_OK);
    *eventSource = events_->dispatch();
    events_->AddRef();
    return call.done(S_OK, events_->label());
}

// Not subject to injected failures; it always answers the current state unless the pointer is
// null.
HRESULT seAddInC::get_Connect(VARIANT_BOOL* connected) {
    seVtableCallC call(*this, L"get_Connect", 5, {});
    if (!connected) return call.done(E_POINTER);
    *connected = connected_ ? VARIANT_TRUE : VARIANT_FALSE;
    return call.done(S_OK, connected_ ? L"true" : L"false");
}

// An injected failure returns its hresult whatever its mode, unlike the getters. Otherwise it goes
// through setConnect, so a change during a connection in progress is refused.
HRESULT seAddInC::put_Connect(VARIANT_BOOL connect) {
    seVtableCallC call(*this, L"put_Connect", 6, {seArgS::ofBool(connect != VARIANT_FALSE)});
    if (call.injected()) return call.done(call.failure().hr);
    bool on = connect != VARIANT_FALSE;
    return call.done(setConnect(on, on ? long(solidedge::connectByUser) : long(solidedge::disconnectByUser)));
}

// A null out pointer gives E_POINTER through newBstr. This getter has no injected-failure check.
HRESULT seAddInC::get_Description(BSTR* description) {
    seVtableCallC call(*this, L"get_Description", 7, {});
    return call.done(newBstr(description_, description));
}

// A null BSTR stores an empty description.
HRESULT seAddInC::put_Description(BSTR description) {
    seVtableCallC call(*this, L"put_Description", 8, {seArgS::ofString(bstrText(description))});
    if (call.injected()) return call.done(call.failure().hr);
    description_ = bstrText(description);
    return call.done(S_OK);
}

HRESULT seAddInC::get_GUID(BSTR* classIdText) {
    seVtableCallC call(*this, L"get_GUID", 9, {});
    return call.done(newBstr(reg_.classIdText, classIdText));
}

HRESULT seAddInC::get_GuiVersion(long* version) {
    seVtableCallC call(*this, L"get_GuiVersion", 10, {});
    if (!version) return call.done(E_POINTER);
    *version = guiVersion_;
    return call.done(S_OK);
}

HRESULT seAddInC::put_GuiVersion(long version) {
    seVtableCallC call(*this, L"put_GuiVersion", 11, {seArgS::ofLong(version)});
    if (call.injected()) return call.done(call.failure().hr);
    guiVersion_ = version;
    return call.done(S_OK);
}

HRESULT seAddInC::get_Object(IDispatch** addInObject) {
    seVtableCallC call(*this, L"get_Object", 12, {});
    if (!addInObject) return call.done(E_POINTER);
    *addInObject = nullptr;
    if (call.injected()) return call.done(call.failure().hr);
    // What the add-in put there; otherwise its own object when that
    // answers IDispatch, else none.
    if (object_) {
        *addInObject = object_.get();
        object_->AddRef();
    } else if (instance_) {
        // The QueryInterface result is not checked. A refusal leaves the out pointer null, and the
        // call succeeds with "none".
        instance_->QueryInterface(IID_IDispatch, reinterpret_cast<void**>(addInObject));
    }
    return call.done(S_OK, *addInObject ? L"object" : L"none");
}

// A null object clears the stored one. disconnect and detach also drop it.
HRESULT seAddInC::put_Object(IDispatch* addInObject) {
    seVtableCallC call(*this, L"put_Object", 13, {seArgS::ofObject(addInObject != nullptr)});
    if (call.injected()) return call.done(call.failure().hr);
    object_ = seComPtrT<IDispatch>(addInObject);
    return call.done(S_OK);
}

HRESULT seAddInC::get_ProgID(BSTR* progId) {
    seVtableCallC call(*this, L"get_ProgID", 14, {});
    return call.done(newBstr(reg_.progId, progId));
}

HRESULT seAddInC::get_Visible(VARIANT_BOOL* visible) {
    seVtableCallC call(*this, L"get_Visible", 15, {});
    if (!visible) return call.done(E_POINTER);
    *visible = visible_ ? VARIANT_TRUE : VARIANT_FALSE;
    return call.done(S_OK);
}

HRESULT seAddInC::put_Visible(VARIANT_BOOL visible) {
    seVtableCallC call(*this, L"put_Visible", 16, {seArgS::ofBool(visible != VARIANT_FALSE)});
    if (call.injected()) return call.done(call.failure().hr);
    visible_ = visible != VARIANT_FALSE;
    return call.done(S_OK);
}

// Shared by SetAddInInfo and SetAddInInfoEx. All arguments are journaled before any check, so even
// refused calls leave a full record.
HRESULT seAddInC::registerGroup(const wchar_t* member, int position, const std::wstring& resource,
                                BSTR environmentCategory, BSTR categoryName, const long (&imageIds)[4],
                                long commandCount, SAFEARRAY** commandTexts, SAFEARRAY** commandIds) {
    std::vector<seArgS> args = {seArgS::ofString(resource), seArgS::ofString(bstrText(environmentCategory)),
                                seArgS::ofString(bstrText(categoryName))};
    for (long id : imageIds) args.push_back(seArgS::ofLong(id));
    args.push_back(seArgS::ofLong(commandCount));
    args.push_back(arrayArg(commandTexts, VT_BSTR));
    args.push_back(arrayArg(commandIds, VT_I4));
    seVtableCallC call(*this, member, position, std::move(args));
    if (call.injected()) return call.done(call.failure().hr);
    if (!app_) return call.done(E_UNEXPECTED);
    if (!commandTexts || !commandIds) return call.done(E_POINTER);
    // With command texts bounded 0..2, ids bounded 1..3 and a count of 3, command i reads text 0+i
    // and id 1+i.
    LONG textLo = 0, textCount = 0, idLo = 0, idCount = 0;
    if (FAILED(arrayElements(*commandTexts, VT_BSTR, textLo, textCount)) ||
        FAILED(arrayElements(*commandIds, VT_I4, idLo, idCount)))
        return call.done(E_INVALIDARG);
    // The count must match both lists: a longer count would read past them.
    if (commandCount < 0 || commandCount != textCount || commandCount != idCount) return call.done(E_INVALIDARG);
    // An unknown category is refused. The group stores the category as the environment table gives
    // it, not as passed, so later matches compare one form.
    const solidedge::environmentS* env = solidedge::findEnvironment(bstrText(environmentCategory).c_str());
    if (!env) return call.done(E_INVALIDARG);

    seCommandGroupS group;
    group.environmentCategory = env->categoryId;
    group.category = bstrText(categoryName);
    group.resourceFile = resource;
    group.imageIds.assign(std::begin(imageIds), std::end(imageIds));
    for (LONG i = 0; i < commandCount; ++i) {
        LONG ti = textLo + i, ii = idLo + i;
        BSTR text = nullptr;
        LONG id = 0;
        // A failed read frees any text copy (SysFreeString ignores null) and returns before the
        // merge, so nothing of this call is stored.
        if (FAILED(SafeArrayGetElement(*commandTexts, &ti, &text)) || FAILED(SafeArrayGetElement(*commandIds, &ii, &id))) {
            SysFreeString(text);
            return call.done(E_INVALIDARG);
        }
        group.commands.push_back(parseCommandText(bstrText(text), id));
        SysFreeString(text);
    }
    // The report lists only the commands of this call, built before they are merged.
    std::wstring text = label() + L": command group " + quoteText(group.category) + L" in " + env->name + L":";
    for (const auto& c : group.commands) text += L" " + std::to_wstring(c.id) + L" " + quoteText(c.displayText);
    // A group registered again for the same environment and category gains
    // the new commands; a command id registered again keeps one entry, with
    // the newer texts.
    auto same = std::find_if(groups_.begin(), groups_.end(), [&](const seCommandGroupS& g) {
        return g.environmentCategory == group.environmentCategory && g.category == group.category;
    });
    // Merge example: an existing group with commands 1 and 2, given 2 and 3, ends with 1, then 2
    // with the new texts, then 3. Its resource file and images are replaced.
    if (same == groups_.end()) {
        groups_.push_back(std::move(group));
    } else {
        same->resourceFile = group.resourceFile;
        same->imageIds = group.imageIds;
        for (auto& command : group.commands) {
            auto known = std::find_if(same->commands.begin(), same->commands.end(),
                                      [&](const auto& c) { return c.id == command.id; });
            if (known == same->commands.end()) same->commands.push_back(std::move(command));
            else *known = std::move(command);
        }
    }
    app_->report(text);
    return call.done(S_OK);
}

HRESULT seAddInC::SetAddInInfo(long instanceHandle, BSTR environmentCategory, BSTR categoryName,
                               long colorBitmapMedium, long colorBitmapLarge, long monochromeBitmapMedium,
                               long monochromeBitmapLarge, long commandCount, SAFEARRAY** commandTexts,
                               SAFEARRAY** commandIds) {
    // The handle comes as 32 bits: a module loaded above them is not found
    // and the group keeps no resource file.
    wchar_t module[520] = {0};
    // When the handle names no module, the buffer stays empty and the group's resource file is
    // empty text.
    if (instanceHandle) GetModuleFileNameW(HMODULE(ULONG_PTR(ULONG(instanceHandle))), module, 520);
    // Image ids in the order registerGroup journals and stores them.
    const long images[4] = {colorBitmapMedium, colorBitmapLarge, monochromeBitmapMedium, monochromeBitmapLarge};
    return registerGroup(L"SetAddInInfo", 17, module, environmentCategory, categoryName, images, commandCount,
                         commandTexts, commandIds);
}

// The stand-in's own reading: the command joins the add-in's group without
// a category in the environment, under the id it came with.
HRESULT seAddInC::AddCommand(BSTR environmentCategory, BSTR commandText, long commandId, long* assignedId) {
    seVtableCallC call(*this, L"AddCommand", 18,
                       {seArgS::ofString(bstrText(environmentCategory)), seArgS::ofString(bstrText(commandText)),
                        seArgS::ofLong(commandId)});
    // The out id is zeroed before the injected-failure check, so every failure past this point
    // leaves 0.
    if (!assignedId) return call.done(E_POINTER);
    *assignedId = 0;
    if (call.injected()) return call.done(call.failure().hr);
    if (!app_) return call.done(E_UNEXPECTED);
    const solidedge::environmentS* env = solidedge::findEnvironment(bstrText(environmentCategory).c_str());
    if (!env) return call.done(E_INVALIDARG);
    seCommandS command = parseCommandText(bstrText(commandText), commandId);
    // Commands added this way share one group per environment, with an empty category. It is made
    // on the first such call. A second AddCommand with the same id replaces the texts and keeps
    // one entry.
    auto group = std::find_if(groups_.begin(), groups_.end(), [&](const seCommandGroupS& g) {
        return g.environmentCategory == env->categoryId && g.category.empty();
    });
    if (group == groups_.end()) {
        seCommandGroupS made;
        made.environmentCategory = env->categoryId;
        groups_.push_back(std::move(made));
        group = groups_.end() - 1;
    }
    auto known = std::find_if(group->commands.begin(), group->commands.end(),
                              [&](const seCommandS& c) { return c.id == commandId; });
    if (known == group->commands.end()) group->commands.push_back(command);
    else *known = command;
    *assignedId = commandId;
    app_->report(label() + L": command " + std::to_wstring(commandId) + L" " + quoteText(command.displayText) + L" in " +
                 env->name);
    return call.done(S_OK, std::to_wstring(commandId));
}

HRESULT seAddInC::SetAddInInfoEx(BSTR resourceFile, BSTR environmentCategory, BSTR categoryName,
                                 long colorBitmapMedium, long colorBitmapLarge, long monochromeBitmapMedium,
                                 long monochromeBitmapLarge, long commandCount, SAFEARRAY** commandTexts,
                                 SAFEARRAY** commandIds) {
    const long images[4] = {colorBitmapMedium, colorBitmapLarge, monochromeBitmapMedium, monochromeBitmapLarge};
    // The resource file is passed as given, not looked up from a module.
    return registerGroup(L"SetAddInInfoEx", 20, bstrText(resourceFile), environmentCategory, categoryName, images,
                         commandCount, commandTexts, commandIds);
}

// Each call makes a new button, even for a command id or bar already used. The buttons are kept
// for reportHoldings, and the caller gets the button's dispatch interface with a reference.
HRESULT seAddInC::AddCommandBarButton(BSTR environmentCategory, BSTR commandBarName, long commandId,
                                      IDispatch** button) {
    seVtableCallC call(*this, L"AddCommandBarButton", 19,
                       {seArgS::ofString(bstrText(environmentCategory)), seArgS::ofString(bstrText(commandBarName)),
                        seArgS::ofLong(commandId)});
    if (!button) return call.done(E_POINTER);
    *button = nullptr;
    if (call.injected()) return call.done(call.failure().mode == seFailureS::modeE::hresult ? call.failure().hr : S_OK);
    if (!app_) return call.done(E_UNEXPECTED);
    const solidedge::environmentS* env = solidedge::findEnvironment(bstrText(environmentCategory).c_str());
    if (!env) return call.done(E_INVALIDARG);
    auto b = makeObject<seButtonC>(env->categoryId, bstrText(commandBarName), commandId);
    buttons_.push_back(b);
    *button = b->dispatch();
    (*button)->AddRef();
    app_->report(label() + L": button for command " + std::to_wstring(commandId) + L" on " +
                 quoteText(bstrText(commandBarName)) + L" in " + env->name);
    return call.done(S_OK, b->label());
}

// The edge-bar events source is the add-in itself, whose constructor added that connection point.
// The reference is taken on the add-in.
HRESULT seAddInC::get_AddInEdgeBarEvents(IUnknown** eventSource) {
    seVtableCallC call(*this, L"get_AddInEdgeBarEvents", 21, {});
    if (!eventSource) return call.done(E_POINTER);
    *eventSource = nullptr;
    if (call.injected()) return call.done(call.failure().mode == seFailureS::modeE::hresult ? call.failure().hr : S_OK);
    *eventSource = static_cast<IDispatch*>(this);
    AddRef();
    return call.done(S_OK, label());
}

// --- Edge bar -------------------------------------------------------------------------------

HRESULT seAddInC::addPage(const wchar_t* member, int position, IDispatch* document, const std::wstring* resourceFile,
                          long resourceId, BSTR tooltip, long options, long* page) {
    // The document is described from a borrowed VARIANT. AddPageEx also gets its resource file
    // inserted second, so each method's journal follows its own parameter order.
    std::vector<seArgS> args = {describeArg([&] {
                                    VARIANT v;
                                    V_VT(&v) = VT_DISPATCH;
                                    V_DISPATCH(&v) = document;
                                    return v;
                                }()),
                                seArgS::ofLong(resourceId), seArgS::ofString(bstrText(tooltip)), seArgS::ofLong(options)};
    if (resourceFile) args.insert(args.begin() + 1, seArgS::ofString(*resourceFile));
    seVtableCallC call(*this, member, position, std::move(args));
    if (!page) return call.done(E_POINTER);
    *page = 0;
    if (call.injected()) return call.done(call.failure().mode == seFailureS::modeE::hresult ? call.failure().hr : S_OK);
    if (!app_ || !app_->mainWindow()) return call.done(E_UNEXPECTED);
    if (!document) return call.done(E_INVALIDARG);
    // A page is a hidden 300 by 600 Static child of the main window, captioned with the tooltip.
    // SetActivePage shows it.
    HWND hwnd = CreateWindowExW(WS_EX_CONTROLPARENT, L"Static", bstrText(tooltip).c_str(), WS_CHILD | WS_CLIPCHILDREN,
                                0, 0, 300, 600, app_->mainWindow(), nullptr, GetModuleHandleW(nullptr), nullptr);
    if (!hwnd) return call.done(HRESULT_FROM_WIN32(GetLastError()));
    pages_.push_back(hwnd);
    // Remembers which document the page belongs to, for the check in RemovePage.
    pageDocuments_[hwnd] = seObjectC::fromUnknown(document);
    *page = long(LONG_PTR(hwnd));
    return call.done(S_OK, std::to_wstring(*page));
}

HRESULT seAddInC::AddPage(IDispatch* document, long resourceInstance, long resourceId, BSTR tooltip, long options,
                          long* page) {
    // Journaled without a resource file argument.
    return addPage(L"AddPage", 3, document, nullptr, resourceId, tooltip, options, page);
}

HRESULT seAddInC::AddPageEx(IDispatch* document, BSTR resourceFile, long resourceId, BSTR tooltip, long options,
                            long* page) {
    const std::wstring file = bstrText(resourceFile);
    return addPage(L"AddPageEx", 6, document, &file, resourceId, tooltip, options, page);
}

HRESULT seAddInC::RemovePage(IDispatch* document, long page, long options) {
    seVtableCallC call(*this, L"RemovePage", 4, {seArgS::ofObject(document != nullptr), seArgS::ofLong(page), seArgS::ofLong(options)});
    if (call.injected()) return call.done(call.failure().hr);
    HWND hwnd = HWND(LONG_PTR(page));
    auto it = std::find(pages_.begin(), pages_.end(), hwnd);
    // A page this add-in did not create, or one already removed, is refused.
    if (it == pages_.end()) return call.done(E_INVALIDARG);
    // Another document's page stays: this document has none to remove.
    if (pageDocuments_[hwnd] != seObjectC::fromUnknown(document)) return call.done(S_OK, L"not this document's page");
    DestroyWindow(hwnd);
    pages_.erase(it);
    pageDocuments_.erase(hwnd);
    // Forgets the active page when it is the one destroyed.
    if (activePage_ == hwnd) activePage_ = nullptr;
    return call.done(S_OK);
}

HRESULT seAddInC::SetActivePage(IDispatch* document, long page, long options) {
    seVtableCallC call(*this, L"SetActivePage", 5, {seArgS::ofObject(document != nullptr), seArgS::ofLong(page), seArgS::ofLong(options)});
    if (call.injected()) return call.done(call.failure().hr);
    HWND hwnd = HWND(LONG_PTR(page));
    if (std::find(pages_.begin(), pages_.end(), hwnd) == pages_.end()) return call.done(E_INVALIDARG);
    // Shows the chosen page and hides every other page of this add-in. The document argument is
    // not checked.
    for (HWND p : pages_) ShowWindow(p, p == hwnd ? SW_SHOW : SW_HIDE);
    activePage_ = hwnd;
    return call.done(S_OK);
}

// --- AddIns ---------------------------------------------------------------------------------

const seClassS& seAddInsC::classInfoOf() {
    using A = seAddInsC;
    static const seClassS cls{L"AddIns",
                              fw::IID_AddIns,
                              {},
                              {
                                  A::itemMember(did::addIns::Item, &A::hasKey),
                                  A::applicationMember(did::addIns::Application),
                                  A::countMember(did::addIns::Count),
                                  A::newEnumMember(),
                              }};
    return cls;
}

seAddInsC::seAddInsC(seApplicationC* app) : seCollectionT(classInfoOf()), app_(app) {}

IDispatch* seAddInsC::applicationObject() const { return app_ ? app_->dispatch() : nullptr; }

// Case-insensitive match on either the class id text or the ProgID, so Item accepts both forms.
bool seAddInsC::hasKey(const seAddInC& addIn, const std::wstring& key) {
    return equalsNoCase(addIn.registration().classIdText, key) || equalsNoCase(addIn.registration().progId, key);
}

seAddInC* seAddInsC::add(seAddInRegistrationS registration) {
    // Registrations are unique by class id text, ignoring case. A repeated registration returns
    // the existing add-in and is discarded.
    if (seAddInC* existing = find(registration.classIdText)) return existing;
    items_.push_back(makeObject<seAddInC>(app_, std::move(registration)));
    return items_.back().get();
}

seAddInC* seAddInsC::find(const std::wstring& classIdText) const {
    for (const auto& a : items_)
        if (equalsNoCase(a->registration().classIdText, classIdText)) return a.get();
    return nullptr;
}

// The position is 1-based, matching the collection's items; 0 means not in the list.
long seAddInsC::indexOf(const seAddInC* addIn) const {
    for (size_t i = 0; i < items_.size(); ++i)
        if (items_[i].get() == addIn) return long(i + 1);
    return 0;
}

void seAddInsC::detach() {
    // Disconnected in the reverse order of the list.
    for (size_t i = items_.size(); i-- > 0;) {
        // The local reference keeps the add-in alive while its own disconnection runs.
        seComPtrT<seAddInC> a = items_[i];
        a->detach();
    }
    // After every disconnection, the application releases the add-ins that disconnect handed to
    // deferRelease. This happens before the list is emptied.
    if (app_) app_->releaseDeferred();
    items_.clear();
    app_ = nullptr;
}

}  // namespace sestandin
