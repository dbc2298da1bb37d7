// The call journal of the stand-in and its failure injection.
//
// Every call that reaches a stand-in object (by dispatch id, by name, through
// a custom interface) and every call the stand-in makes into an add-in (the
// add-in contract, event sinks) is recorded in call order: object, member,
// kind, the arguments with their variant types, by-reference and missing
// flags, and the result. Tests and the host's report read it.
//
// A failure can be set up for any member: the call then answers a chosen
// HRESULT, a null object or a chosen value instead of doing its work.
#pragma once

#include <windows.h>

#include <functional>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "seVariant.h"

namespace sestandin {

enum class seCallKindE {
    get,      // property read through IDispatch
    put,      // property write through IDispatch
    putRef,   // property write by reference
    method,   // method call through IDispatch
    vtable,   // method of a custom interface of a stand-in object
    lookup,   // a name that GetIDsOfNames did not know
    connect,  // Advise or Unadvise on a connection point
    event,    // an event fired into an add-in's sink
    addIn,    // a call of the add-in contract into an add-in object
};
const wchar_t* callKindName(seCallKindE kind);
// DISPATCH_METHOD, DISPATCH_PROPERTYGET, ... to the kind.
seCallKindE callKindOfFlags(WORD flags);

struct seArgS {
    VARTYPE vt = VT_EMPTY;  // as passed, VT_BYREF included
    bool byRef = false;
    bool missing = false;   // a left-out optional argument
    std::wstring value;     // variantText of the value

    static seArgS of(const VARIANT& v);
    static seArgS ofLong(long v);
    static seArgS ofString(const std::wstring& v);
    static seArgS ofBool(bool v);
    static seArgS ofObject(bool present);
};

struct seJournalEntryS {
    unsigned long sequence = 0;
    std::wstring objectClass;  // "Application", "PartDocument", "AddIn", ...
    std::wstring object;       // the instance: "Application", "PartDocument Part1", "AddIn {...}"
    std::wstring member;       // the member's name; "#<id>" for an unknown dispatch id
    DISPID dispId = DISPID_UNKNOWN;  // for vtable calls: the position
    seCallKindE kind = seCallKindE::method;
    std::vector<seArgS> args;
    HRESULT result = S_OK;
    bool finished = false;
    std::wstring resultValue;  // variantText of the returned value, when there is one
    bool injected = false;     // the result came from an injected failure
    // What of the call is off its member's declaration (the dispatcher
    // refused it, or it passed an argument by reference to a member that
    // declares none), else empty.
    std::wstring offDeclaration;
    // The member called has no declaration: nothing checked the call.
    bool undeclared = false;
    bool probe = false;        // made while a shape probe ran (seShapeProbeC)

    // One line: "<seq> <object>.<member>[#id] <kind>(<vt> <value>, ...) -> <hr> [= value]"
    std::wstring text() const;
};

struct seFailureS {
    // hresult: the call answers hr; nullObject: it answers a null object;
    // value: it answers the value; raise: it answers nothing and throws
    // std::bad_alloc to its in-process caller, as the caller's own code does
    // when memory runs out in the middle of the call (the stand-in's own
    // device: a failure that is no COM error).
    enum class modeE { hresult, nullObject, value, raise };
    std::wstring objectClass;  // empty: any class
    std::wstring member;       // name, compared without regard to case
    modeE mode = modeE::hresult;
    HRESULT hr = E_FAIL;
    seVariantC value{};
    int remaining = -1;  // calls it still applies to; -1 for all
    // Calls of the member it lets through before it applies: a member that
    // must work a few times before it fails (the third Item of a walk).
    int passing = 0;
    // A failure with a description reaches the caller as DISP_E_EXCEPTION
    // with EXCEPINFO (scode = hr) and as the thread's error info.
    std::wstring description{};

    // A failure whose call answers the given object instead of its own.
    static seFailureS answering(std::wstring objectClass, std::wstring member, IDispatch* object) {
        seFailureS f;
        f.objectClass = std::move(objectClass);
        f.member = std::move(member);
        f.mode = modeE::value;
        VARIANT v;
        V_VT(&v) = VT_DISPATCH;
        V_DISPATCH(&v) = object;
        f.value = seVariantC(v);
        return f;
    }
};

class seJournalC {
public:
    static seJournalC& instance();

    // Opens an entry in call order and returns its index; finish adds the result.
    size_t begin(seJournalEntryS entry);
    void finish(size_t index, HRESULT result, const std::wstring& resultValue = {}, bool injected = false);
    // Notes what of the call of an open entry is off its member's declaration.
    void offDeclaration(size_t index, const std::wstring& what);
    // begin and finish in one.
    void record(seJournalEntryS entry);

    std::vector<seJournalEntryS> entries() const;
    void clear();

    void addFailure(seFailureS failure);
    void clearFailures();
    // The failure set up for this call, if any (its count is used up). A
    // failure that still lets calls pass counts this one and does not answer
    // it; the first matching failure that lets none pass does.
    bool takeFailure(const std::wstring& objectClass, const std::wstring& member, seFailureS& out);

    // Called with every entry when it is finished (the host prints them live).
    void setListener(std::function<void(const seJournalEntryS&)> listener);

    // Calls made while a probe runs are shape probes: the stand-in's own
    // tests of its dispatcher make calls off a member's declaration on
    // purpose, and the shapes file leaves them out.
    void beginProbe();
    void endProbe();

private:
    seJournalC() = default;
    mutable std::mutex mutex_;
    std::vector<seJournalEntryS> entries_;
    std::vector<seFailureS> failures_;
    unsigned long next_ = 1;
    int probes_ = 0;
    std::function<void(const seJournalEntryS&)> listener_;
};

// A shape probe for the time of a scope (see seJournalC::beginProbe).
class seShapeProbeC {
public:
    seShapeProbeC() { seJournalC::instance().beginProbe(); }
    ~seShapeProbeC() { seJournalC::instance().endProbe(); }
    seShapeProbeC(const seShapeProbeC&) = delete;
    seShapeProbeC& operator=(const seShapeProbeC&) = delete;
};

// The shape of a dispatch call as the shapes file writes it: the kind, then
// each argument's variant type, "missing" for a left-out one, and the value
// of a put after "=": "method(VT_I4, VT_ARRAY|VT_R8|VT_BYREF, missing)".
std::wstring callShapeText(const seJournalEntryS& entry);

}  // namespace sestandin
