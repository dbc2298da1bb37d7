/*
 * Implements command objects that add-ins make through CreateCommand, their mouse and command
 * windows, and the highlight sets of part and assembly documents. Every vtable method journals
 * itself through a seVtableCallC; when that call carries an injected failure, the method skips its
 * effect and answers through injectedResult. A process-wide map keyed by application holds each
 * application's running command and the number of commands it made: Start registers a command and
 * ends any other, end unregisters it, and forgetCommandsOf drops the entry. pick, clickEmpty, idle
 * and end fire events to the sinks advised on the command, its mouse and its windows.
 */
#include "seCommand.h"

#include <algorithm>
#include <map>
#include <memory>

#include "seModel.h"
#include "solidedge/seDispIds.h"
#include "solidedge/seIds.h"

namespace sestandin {

namespace fw = SolidEdgeFramework;
namespace did = solidedge::dispid;

namespace {

// The running command is held by a counted reference, so it stays alive while registered even if
// the client releases it; made counts successful CreateCommand calls.
struct appCommandsS {
    seComPtrT<seCommandC> running;
    long made = 0;
};

// Per application: its running command. The entry goes with the
// application's shutdown (endRunningCommand) or stays harmlessly empty.
std::map<seApplicationC*, appCommandsS>& commandsByApp() {
    // Built on first use and shared by every application in the process; it is keyed by raw
    // pointer, so an application's entry has to be dropped before that address can belong to
    // another one.
    static std::map<seApplicationC*, appCommandsS> all;
    return all;
}

// The answer of a vtable call with an injected failure, or S_OK to go on.
HRESULT injectedResult(const seVtableCallC& call) {
    // An injected failure in hresult mode answers its configured HRESULT; any other mode answers
    // S_OK, yet callers still return at once, so the method's effect is skipped either way.
    if (!call.injected()) return S_OK;
    return call.failure().mode == seFailureS::modeE::hresult ? call.failure().hr : S_OK;
}

// Shared body of the long-valued setters: journals the value at the vtable position given, and
// writes field only when nothing is injected, so an injected failure leaves the previous value in
// place.
HRESULT keepValue(seObjectC& object, const wchar_t* member, int position, long value, long& field) {
    seVtableCallC call(object, member, position, {seArgS::ofLong(value)});
    if (call.injected()) return call.done(injectedResult(call));
    field = value;
    return call.done(S_OK);
}

}  // namespace

// --- Mouse ------------------------------------------------------------------------------

// The mouse as ISEMouse: one COM identity with the mouse, answering
// ISEMouse's own positions 0 to 43. A pointer for ISEMouse promises no
// more: position 44 (PointOnGraphic of ISEMouseEx) lies past the table,
// where the CAD system's pointer would crash; here that position journals
// the call and answers E_UNEXPECTED.
struct seMouseC::plainMouseS final : public fw::ISEMouseEx {
    explicit plainMouseS(seMouseC& owner) : owner(owner) {}
    // Reached only by a client that calls one slot past ISEMouse; the output arguments are never
    // written.
    HRESULT STDMETHODCALLTYPE PointOnGraphic(long*, double*, double*, double*) override {
        seVtableCallC call(owner, L"PointOnGraphic past ISEMouse's table", 44, {});
        return call.done(E_UNEXPECTED);
    }

    // Identity and reference counting go to the owner, so both interface pointers share one object
    // and one count.
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** out) override { return owner.QueryInterface(iid, out); }
    ULONG STDMETHODCALLTYPE AddRef() override { return owner.AddRef(); }
    ULONG STDMETHODCALLTYPE Release() override { return owner.Release(); }
    // Each slot forwards to the owner's method, so the journal and the stored state are the same
    // whichever pointer the client called through.
    HRESULT STDMETHODCALLTYPE put_ScaleMode(long value) override { return owner.put_ScaleMode(value); }
    HRESULT STDMETHODCALLTYPE put_EnabledMove(VARIANT_BOOL enabled) override { return owner.put_EnabledMove(enabled); }
    HRESULT STDMETHODCALLTYPE put_WindowTypes(long value) override { return owner.put_WindowTypes(value); }
    HRESULT STDMETHODCALLTYPE put_LocateMode(long value) override { return owner.put_LocateMode(value); }
    HRESULT STDMETHODCALLTYPE put_DynamicsMode(long value) override { return owner.put_DynamicsMode(value); }
    HRESULT STDMETHODCALLTYPE ClearLocateFilter() override { return owner.ClearLocateFilter(); }
    HRESULT STDMETHODCALLTYPE AddToLocateFilter(long entry) override { return owner.AddToLocateFilter(entry); }
    HRESULT STDMETHODCALLTYPE reserved4() override { return owner.reserved4(); }
    HRESULT STDMETHODCALLTYPE reserved5() override { return owner.reserved5(); }
    HRESULT STDMETHODCALLTYPE reserved7() override { return owner.reserved7(); }
    HRESULT STDMETHODCALLTYPE reserved8() override { return owner.reserved8(); }
    HRESULT STDMETHODCALLTYPE reserved9() override { return owner.reserved9(); }
    HRESULT STDMETHODCALLTYPE reserved10() override { return owner.reserved10(); }
    HRESULT STDMETHODCALLTYPE reserved11() override { return owner.reserved11(); }
    HRESULT STDMETHODCALLTYPE reserved12() override { return owner.reserved12(); }
    HRESULT STDMETHODCALLTYPE reserved13() override { return owner.reserved13(); }
    HRESULT STDMETHODCALLTYPE reserved14() override { return owner.reserved14(); }
    HRESULT STDMETHODCALLTYPE reserved15() override { return owner.reserved15(); }
    HRESULT STDMETHODCALLTYPE reserved16() override { return owner.reserved16(); }
    HRESULT STDMETHODCALLTYPE reserved17() override { return owner.reserved17(); }
    HRESULT STDMETHODCALLTYPE reserved18() override { return owner.reserved18(); }
    HRESULT STDMETHODCALLTYPE reserved19() override { return owner.reserved19(); }
    HRESULT STDMETHODCALLTYPE reserved20() override { return owner.reserved20(); }
    HRESULT STDMETHODCALLTYPE reserved21() override { return owner.reserved21(); }
    HRESULT STDMETHODCALLTYPE reserved22() override { return owner.reserved22(); }
    HRESULT STDMETHODCALLTYPE reserved23() override { return owner.reserved23(); }
    HRESULT STDMETHODCALLTYPE reserved24() override { return owner.reserved24(); }
    HRESULT STDMETHODCALLTYPE reserved25() override { return owner.reserved25(); }
    HRESULT STDMETHODCALLTYPE reserved26() override { return owner.reserved26(); }
    HRESULT STDMETHODCALLTYPE reserved27() override { return owner.reserved27(); }
    HRESULT STDMETHODCALLTYPE reserved28() override { return owner.reserved28(); }
    HRESULT STDMETHODCALLTYPE reserved29() override { return owner.reserved29(); }
    HRESULT STDMETHODCALLTYPE reserved30() override { return owner.reserved30(); }
    HRESULT STDMETHODCALLTYPE reserved31() override { return owner.reserved31(); }
    HRESULT STDMETHODCALLTYPE reserved33() override { return owner.reserved33(); }
    HRESULT STDMETHODCALLTYPE reserved34() override { return owner.reserved34(); }
    HRESULT STDMETHODCALLTYPE reserved35() override { return owner.reserved35(); }
    HRESULT STDMETHODCALLTYPE reserved36() override { return owner.reserved36(); }
    HRESULT STDMETHODCALLTYPE reserved38() override { return owner.reserved38(); }
    HRESULT STDMETHODCALLTYPE reserved40() override { return owner.reserved40(); }
    HRESULT STDMETHODCALLTYPE reserved41() override { return owner.reserved41(); }

    // A plain reference, not a COM one: the wrapper lives in the owner's plain_ and is destroyed
    // with it.
    seMouseC& owner;
};

// mouseEvent fires the mouse events through this connection point.
seMouseC::seMouseC() : seObjectC(classInfoOf()) { addConnectionPoint(fw::IID_ISEMouseEvents, L"ISEMouseEvents"); }

seMouseC::~seMouseC() = default;

const seClassS& seMouseC::classInfoOf() {
    // Lists no dispatch members; clients use the mouse through the vtable interfaces that
    // queryCustom answers.
    static const seClassS cls{L"Mouse", GUID_NULL, {}, {}};
    return cls;
}

// Made on the first ISEMouse query and then kept, so every query returns the same pointer.
fw::ISEMouse* seMouseC::plainMouse() {
    if (!plain_) plain_ = std::make_unique<plainMouseS>(*this);
    return plain_.get();
}

// ISEMouse gets the narrower wrapper and ISEMouseEx the full object; both add a reference first,
// as the pointer a query returns must carry one.
void* seMouseC::queryCustom(REFIID iid) {
    if (IsEqualIID(iid, fw::IID_ISEMouse)) {
        AddRef();
        return plainMouse();
    }
    if (IsEqualIID(iid, fw::IID_ISEMouseEx)) {
        AddRef();
        return static_cast<fw::ISEMouseEx*>(this);
    }
    return nullptr;
}

HRESULT seMouseC::put_ScaleMode(long value) { return keepValue(*this, L"put_ScaleMode", 3, value, scaleMode); }

// The journal records the flag as a bool, while the field keeps the raw VARIANT_BOOL.
HRESULT seMouseC::put_EnabledMove(VARIANT_BOOL enabled) {
    seVtableCallC call(*this, L"put_EnabledMove", 6, {seArgS::ofBool(enabled != VARIANT_FALSE)});
    if (call.injected()) return call.done(injectedResult(call));
    enabledMove = enabled;
    return call.done(S_OK);
}

HRESULT seMouseC::put_WindowTypes(long value) { return keepValue(*this, L"put_WindowTypes", 32, value, windowTypes); }
HRESULT seMouseC::put_LocateMode(long value) { return keepValue(*this, L"put_LocateMode", 37, value, locateMode); }
HRESULT seMouseC::put_DynamicsMode(long value) { return keepValue(*this, L"put_DynamicsMode", 39, value, dynamicsMode); }

// The filter keeps entries in call order, duplicates included, until the next ClearLocateFilter.
HRESULT seMouseC::ClearLocateFilter() {
    seVtableCallC call(*this, L"ClearLocateFilter", 42, {});
    if (call.injected()) return call.done(injectedResult(call));
    locateFilter.clear();
    return call.done(S_OK);
}

HRESULT seMouseC::AddToLocateFilter(long entry) {
    seVtableCallC call(*this, L"AddToLocateFilter", 43, {seArgS::ofLong(entry)});
    if (call.injected()) return call.done(injectedResult(call));
    locateFilter.push_back(entry);
    return call.done(S_OK);
}

// Answers what the last click recorded in mouseEvent: 1 and the click point when an object was
// located, otherwise 0 and the origin. The injection check comes before the pointer check, so an
// injected failure wins over E_POINTER.
HRESULT seMouseC::PointOnGraphic(long* found, double* x, double* y, double* z) {
    seVtableCallC call(*this, L"PointOnGraphic", 44, {});
    if (call.injected()) return call.done(injectedResult(call));
    if (!found || !x || !y || !z) return call.done(E_POINTER);
    *found = lastFound;
    *x = lastPoint[0];
    *y = lastPoint[1];
    *z = lastPoint[2];
    return call.done(S_OK);
}

// --- Command window -------------------------------------------------------------------------

seCommandWindowC::seCommandWindowC() : seObjectC(classInfoOf()) {
    // sinksLeft counts the sinks still advised on this point, for every window the command has
    // handed out.
    addConnectionPoint(fw::IID_ISECommandWindowEvents, L"ISECommandWindowEvents");
}

const seClassS& seCommandWindowC::classInfoOf() {
    static const seClassS cls{L"CommandWindow", GUID_NULL, {}, {}};
    return cls;
}

// --- Command -------------------------------------------------------------------------------

seCommandC::seCommandC(seApplicationC* app, long kind)
    : seObjectC(classInfoOf()), app_(app), kind_(kind), mouse_(makeObject<seMouseC>()) {
    // Each command owns its own mouse, made together with it; with a null application, Start and
    // end leave the registry alone.
    addConnectionPoint(fw::IID_ISECommandEvents, L"ISECommandEvents");
}

seCommandC::~seCommandC() = default;

const seClassS& seCommandC::classInfoOf() {
    static const seClassS cls{L"Command", GUID_NULL, {}, {}};
    return cls;
}

// Answers only ISECommand; every other interface is left to the base object's handling.
void* seCommandC::queryCustom(REFIID iid) {
    if (IsEqualIID(iid, fw::IID_ISECommand)) {
        AddRef();
        return static_cast<fw::ISECommand*>(this);
    }
    return nullptr;
}

// Unlike PointOnGraphic, a null out pointer is refused before the injection check, and the out
// value is cleared first, so an injected failure leaves it null. Every call returns the same mouse
// with a new reference.
HRESULT seCommandC::get_Mouse(IUnknown** mouse) {
    seVtableCallC call(*this, L"get_Mouse", 3, {});
    if (!mouse) return call.done(E_POINTER);
    *mouse = nullptr;
    if (call.injected()) return call.done(injectedResult(call));
    *mouse = static_cast<IDispatch*>(mouse_.get());
    mouse_->AddRef();
    return call.done(S_OK, mouse_->label());
}

HRESULT seCommandC::get_Window(IUnknown** commandWindow) {
    seVtableCallC call(*this, L"get_Window", 4, {});
    if (!commandWindow) return call.done(E_POINTER);
    *commandWindow = nullptr;
    if (call.injected()) return call.done(injectedResult(call));
    // A new window object at every call: an add-in unadvises on the one it
    // advised on.
    windows_.push_back(makeObject<seCommandWindowC>());
    seCommandWindowC* window = windows_.back().get();
    *commandWindow = window->dispatch();
    window->AddRef();
    return call.done(S_OK, window->label());
}

HRESULT seCommandC::Start() {
    seVtableCallC call(*this, L"Start", 11, {});
    if (call.injected()) return call.done(injectedResult(call));
    // Holds this command alive while another command ends and while the Activate sinks run.
    seComPtrT<IDispatch> keep(dispatch());
    if (app_) {
        // operator[] creates the application's record on first use.
        auto& entry = commandsByApp()[app_];
        // A different running command is ended first, so its Terminate fires before this command's
        // Activate; starting the same command again does not end it.
        if (entry.running && entry.running.get() != this) endRunningCommand(app_);
        // Stored through a fresh lookup rather than through entry, which stays correct even if the
        // entry was dropped while the previous command ended.
        commandsByApp()[app_].running = seComPtrT<seCommandC>(this);
    }
    started_ = true;
    // Activate fires only after the command is registered and marked started, so sinks already
    // find it running.
    fire<fw::ISECommandEvents>(fw::IID_ISECommandEvents, L"Activate", {},
                               [](fw::ISECommandEvents* s) { return s->Activate(); });
    return call.done(S_OK);
}

// For example, one command sink, one mouse sink and two windows with one sink each give 4.
size_t seCommandC::sinksLeft() const {
    size_t n = sinkCount(fw::IID_ISECommandEvents) + mouse_->sinkCount(fw::IID_ISEMouseEvents);
    for (const auto& w : windows_) n += w->sinkCount(fw::IID_ISECommandWindowEvents);
    return n;
}

// Fires MouseDown only when mouseDown is set, then always MouseClick; no MouseUp is sent.
void seCommandC::pick(IDispatch* located, short button, double x, double y, double z, bool mouseDown) {
    mouseS m;
    m.button = button;
    m.x = x, m.y = y, m.z = z;
    m.located = located;
    if (mouseDown) mouseEvent(mouseEventE::down, m);
    mouseEvent(mouseEventE::click, m);
}

// With nothing located, the click leaves PointOnGraphic answering 0 and the origin.
void seCommandC::clickEmpty(short button) {
    mouseS m;
    m.button = button;
    mouseEvent(mouseEventE::click, m);
}

seFireResultS seCommandC::mouseEvent(mouseEventE event, const mouseS& m) {
    // Both references keep the command and its mouse alive while sinks run and possibly release
    // them.
    seComPtrT<IDispatch> keep(dispatch());
    seComPtrT<IDispatch> keepMouse(mouse_->dispatch());
    IDispatch* win = window() ? window()->dispatch() : nullptr;
    using M = fw::ISEMouseEvents;
    typedef HRESULT (STDMETHODCALLTYPE M::*plainT)(short, short, double, double, double, IDispatch*, long, IDispatch*);
    struct eventS {
        const wchar_t* name;
        plainT method;  // null for the drag
    };
    static const eventS events[] = {
        {L"MouseDown", &M::MouseDown},   {L"MouseUp", &M::MouseUp},
        {L"MouseMove", &M::MouseMove},   {L"MouseClick", &M::MouseClick},
        {L"MouseDblClick", &M::MouseDblClick}, {L"MouseDrag", nullptr},
    };
    // The table is indexed by the enum value, so its rows must stay in the same order as
    // mouseEventE.
    const eventS& e = events[size_t(event)];
    // Only a click updates what PointOnGraphic answers; a MouseDown that comes before it leaves
    // the old values.
    if (event == mouseEventE::click) {
        mouse_->lastFound = m.located ? 1 : 0;
        mouse_->lastPoint[0] = m.located ? m.x : 0;
        mouse_->lastPoint[1] = m.located ? m.y : 0;
        mouse_->lastPoint[2] = m.located ? m.z : 0;
    }
    // Journal arguments: the button, then the drag state for a drag, then whether an object was
    // located for every event but MouseDown. A click on a located object journals the button and
    // true.
    std::vector<seArgS> args = {seArgS::ofLong(m.button)};
    if (event == mouseEventE::drag) args.push_back(seArgS::ofLong(m.dragState));
    if (event != mouseEventE::down) args.push_back(seArgS::ofObject(m.located != nullptr));
    return mouse_->fire<M>(fw::IID_ISEMouseEvents, e.name, args, [&](M* s) {
        // MouseDrag has an extra drag-state parameter, so it is called directly instead of through
        // the shared member-pointer signature.
        if (!e.method) return s->MouseDrag(m.button, m.shift, m.x, m.y, m.z, win, m.dragState, m.keyPointType, m.located);
        return (s->*(e.method))(m.button, m.shift, m.x, m.y, m.z, win, m.keyPointType, m.located);
    });
}

seFireResultS seCommandC::idle(long idleCount, int& unwritten) {
    seComPtrT<IDispatch> keep(dispatch());
    // A value of the stand-in's own that no sink answers.
    constexpr VARIANT_BOOL unwrittenMark = 0x5A5A;
    // unwritten counts the sinks that returned from Idle without writing their out value.
    unwritten = 0;
    return fire<fw::ISECommandEvents>(fw::IID_ISECommandEvents, L"Idle", {seArgS::ofLong(idleCount)},
                                      [&](fw::ISECommandEvents* s) {
                                          // The flag is preset to the mark; if it is still the
                                          // mark after the call, this sink never wrote it.
                                          VARIANT_BOOL more = unwrittenMark;
                                          HRESULT hr = s->Idle(idleCount, &more);
                                          if (more == unwrittenMark) ++unwritten;
                                          return hr;
                                      });
}

void seCommandC::end() {
    seComPtrT<IDispatch> keep(dispatch());
    if (app_) {
        auto found = commandsByApp().find(app_);
        // Unregisters only while this command is still the running one, so ending a command that
        // was superseded leaves the newer one registered.
        if (found != commandsByApp().end() && found->second.running.get() == this) found->second.running.reset();
    }
    started_ = false;
    // Terminate fires after the command has left the registry, so sinks no longer find it running.
    fire<fw::ISECommandEvents>(fw::IID_ISECommandEvents, L"Terminate", {},
                               [](fw::ISECommandEvents* s) { return s->Terminate(); });
}

// Null when the application has no record or nothing is running; the pointer carries no added
// reference.
seCommandC* runningCommandOf(seApplicationC* app) {
    auto found = commandsByApp().find(app);
    return found == commandsByApp().end() ? nullptr : found->second.running.get();
}

long commandsMadeBy(seApplicationC* app) {
    auto found = commandsByApp().find(app);
    return found == commandsByApp().end() ? 0 : found->second.made;
}

void endRunningCommand(seApplicationC* app) {
    auto found = commandsByApp().find(app);
    if (found == commandsByApp().end() || !found->second.running) return;
    // Copies the reference first, because end() resets the registry slot and would otherwise drop
    // the last reference while Terminate is firing.
    seComPtrT<seCommandC> command = found->second.running;
    command->end();
}

// Drops the record and its reference to the running command without firing Terminate.
void forgetCommandsOf(seApplicationC* app) { commandsByApp().erase(app); }

std::vector<seMemberS> applicationCommandMembers() {
    return {
        {L"CreateCommand", did::application::CreateCommand, seMethod, [](seObjectC& o, seCallC& c) -> HRESULT {
             long kind = 0;
             if (HRESULT hr = c.needArgs(1, 1); FAILED(hr)) return hr;
             if (HRESULT hr = c.longArg(0, kind); FAILED(hr)) return hr;
             auto* app = static_cast<seApplicationC*>(&o);
             auto command = makeObject<seCommandC>(app, kind);
             // Counted only after the argument checks pass; the new command is not registered as
             // running until its Start.
             ++commandsByApp()[app].made;
             c.returnObject(command->dispatch());
             return S_OK;
         }, declare(L"unconfirmed: i4")},
    };
}

// --- Highlight sets ---------------------------------------------------------------------------

seHighlightSetC::seHighlightSetC(seHighlightSetsC* owner) : seObjectC(classInfoOf()), owner(owner) {}

const seClassS& seHighlightSetC::classInfoOf() {
    using H = seHighlightSetC;
    static const seClassS cls{L"HighlightSet", GUID_NULL, {}, {
        {L"AddItem", did::highlightSet::AddItem, seMethod, [](seObjectC& o, seCallC& c) -> HRESULT {
             if (HRESULT hr = c.needArgs(1, 1); FAILED(hr)) return hr;
             const VARIANT& v = c.arg(0);
             if (V_VT(&v) != VT_DISPATCH || !V_DISPATCH(&v)) return E_INVALIDARG;
             static_cast<H&>(o).items.emplace_back(V_DISPATCH(&v));
             return S_OK;
         }, declare(L"unconfirmed: disp")},
        longField<H>(L"Color", did::highlightSet::Color, &H::color),
        {L"Draw", did::highlightSet::Draw, seMethod, [](seObjectC& o, seCallC&) -> HRESULT {
             ++static_cast<H&>(o).draws;
             return S_OK;
         }, declare(L"unconfirmed:")},
        {L"Delete", did::highlightSet::Delete, seMethod, [](seObjectC& o, seCallC&) -> HRESULT {
             // Once the collection is gone or has already removed the set, owner is null and
             // Delete does nothing.
             auto& self = static_cast<H&>(o);
             if (self.owner) self.owner->remove(&self);
             return S_OK;
         }, declare(L"unconfirmed:")},
    }};
    return cls;
}

seHighlightSetsC::seHighlightSetsC() : seCollectionT(classInfoOf()) {}

seHighlightSetsC::~seHighlightSetsC() {
    // Clears each surviving set's back pointer, so a later Delete on it cannot reach the destroyed
    // collection.
    for (auto& set : sets) set->owner = nullptr;
}

const seClassS& seHighlightSetsC::classInfoOf() {
    using S = seHighlightSetsC;
    static const seClassS cls{L"HighlightSets", GUID_NULL, {}, {
        S::itemMember(did::highlightSets::Item),
        S::countMember(did::highlightSets::Count),
        {L"Add", did::highlightSets::Add, seMethod, [](seObjectC& o, seCallC& c) -> HRESULT {
             auto& self = static_cast<S&>(o);
             // The new set points back to this collection, which is how its Delete finds it.
             auto set = makeObject<seHighlightSetC>(&self);
             self.sets.push_back(set);
             c.returnObject(set->dispatch());
             return S_OK;
         }, declare(L"unconfirmed:")},
    }};
    return cls;
}

void seHighlightSetsC::remove(seHighlightSetC* set) {
    for (auto it = sets.begin(); it != sets.end(); ++it)
        if (it->get() == set) {
            // Holds a reference across the erase, so the set is not freed while remove is still
            // working on it.
            seComPtrT<seHighlightSetC> keep = *it;
            keep->owner = nullptr;
            sets.erase(it);
            return;
        }
}

seHighlightSetsC* highlightSetsOf(seDocumentC* document) {
    // Made on the first request and cached on the document under this key, so later requests
    // return the same collection.
    IDispatch* sets = document->cached(L"highlightsets", [] { return seComPtrT<seObjectC>(makeObject<seHighlightSetsC>().get()); });
    return static_cast<seHighlightSetsC*>(seObjectC::fromUnknown(sets));
}

std::vector<seMemberS> highlightDocumentMembers() {
    return {
        {L"HighlightSets", did::document::HighlightSets, seGet, [](seObjectC& o, seCallC& c) -> HRESULT {
             auto& d = static_cast<seDocumentC&>(o);
             // Parts and assemblies, synchronous ones too.
             const long t = d.type();
             // Any other document type answers DISP_E_MEMBERNOTFOUND, as if it had no such member.
             if (t != solidedge::documentTypePart && t != solidedge::documentTypeAssembly &&
                 t != solidedge::documentTypeSyncPart && t != solidedge::documentTypeSyncAssembly)
                 return DISP_E_MEMBERNOTFOUND;
             c.returnObject(highlightSetsOf(&d)->dispatch());
             return S_OK;
         }, declare(L"unconfirmed:")},
    };
}

}  // namespace sestandin
