// Component exceptions: component calls do not throw across the component
// boundary; a failed operation returns 1 and leaves an mzIException that says
// what went wrong. mzComExceptionC is the library's own exception object.
// Every thread has one last-exception cell, which the dispatch client empties
// before each call and in which a failed call leaves its exception; every
// thread's cell is emptied when the server stops.
#pragma once

#include "baseRuntime.h"
#include "mzComBase.h"
#include "mzComServerState.h"
#include "mzComString.h"
#include "threadSlots.h"

// Created with a count of 0 and kept by the first pointer that takes a
// reference. Its operations cannot fail; they return 0.
class mzComExceptionC : public defMZCOMWrapperNewT<mzComExceptionC, mzIException> {
public:
    mzComExceptionC(const mzComStringC& source, const mzComStringC& description,
                    const mzComPtrT<mzIException>& inner = mzComPtrT<mzIException>());
    mzComExceptionC(int code, const mzComStringC& source, const mzComStringC& description,
                    const mzComPtrT<mzIException>& inner = mzComPtrT<mzIException>());

    unsigned getSource(mzComStringC& out) override;
    unsigned getDescription(mzComStringC& out) override;
    // The next exception of the chain (empty at the end).
    unsigned getInner(mzComPtrT<mzIException>& out) override;
    // Appends the exception at the end of the chain; a null argument, or one
    // that does not answer "mzIException", changes nothing.
    unsigned setInner(mzIUnknown* exception) override;
    unsigned getCode(int& out) override;

private:
    int code_;
    mzComStringC description_;
    mzComStringC source_;
    mzComPtrT<mzIException> inner_;
};

// A new exception with code 1.
mzComPtrT<mzIException> mzComMakeException(const mzComStringC& source, const mzComStringC& description,
                                           const mzComPtrT<mzIException>& inner = mzComPtrT<mzIException>());

// The longest chain a walk along inner exceptions follows: a ring made by a
// foreign exception object ends there.
constexpr int mzComMaxExceptionChain = 256;

// Which of the two texts of each exception a chain text gives first.
enum mzExceptionTextOrderE { sourceFirst = 0, descriptionFirst = 1 };

// Appends, for each exception from the given one inward (at most
// mzComMaxExceptionChain), separator + first text + separator + second text
// to out, in the given order of source and description. Nothing for an empty
// pointer.
void mzComAppendChainText(const mzComPtrT<mzIException>& exception, mzComStringC& out, const mzComStringC& separator,
                          mzExceptionTextOrderE order);

// The chain text: for each exception from the outermost inward, separator +
// source + separator + description, appended to out. Returns false when
// there was an exception (the text is in out), true when the pointer was
// empty (out untouched). The pointer passed in is emptied.
bool mzComExceptionText(mzComPtrT<mzIException>& exception, mzComStringC& out, const mzComStringC& separator);
// The chain text starting from an empty text.
mzComStringC mzComExceptionChainText(mzComPtrT<mzIException>& exception, const mzComStringC& separator);
// Whether the chain text (stored in out, which is emptied first) is non-empty.
bool mzComExceptionHasText(mzComPtrT<mzIException>& exception, mzComStringC& out, const mzComStringC& separator);

// A copy (added reference) of the calling thread's last exception; empty
// when there is none.
mzComPtrT<mzIException> mzComGetLastException();
// out is emptied; with a last exception it receives the chain text with the
// separator "\n", and the result says whether that text is non-empty.
bool mzComGetLastErrorText(mzComStringC& out);
// The calling thread's cell, created empty when missing (for the dispatch
// client, which empties and fills it).
mzComPtrT<mzIException>& mzComLastExceptionCell();

// One thread-local slot whose per-thread value is a heap V, created empty on
// first need and deleted whenever the slot manager destroys the thread's
// value. A singleton (cleanup priority 0) that frees its slot at unload.
template <class V>
class mzThreadLocalStorageMgrT : public singletonT<mzThreadLocalStorageMgrT<V>, 0> {
    friend class singletonT<mzThreadLocalStorageMgrT<V>, 0>;

public:
    static constexpr const char* singletonName = "mzThreadLocalStorageMgrT";

    // The calling thread's value, created when missing.
    V& value() {
        void** cell = mzTlsValue(slot_);
        if (!*cell) *cell = new V();
        return *static_cast<V*>(*cell);
    }
    // The calling thread's value, or null.
    V* existing() {
        void** cell = mzTlsValue(slot_);
        return static_cast<V*>(*cell);
    }
    // Destroys every thread's value; the slot stays allocated.
    void destroyAllValues() { mzTlsDestroySlotValues(slot_); }
    unsigned slot() const { return slot_; }

private:
    mzThreadLocalStorageMgrT() : slot_(mzTlsAlloc(&destroyValue)) {}
    ~mzThreadLocalStorageMgrT() { mzTlsFree(slot_); }
    static void destroyValue(void* value) { delete static_cast<V*>(value); }

    unsigned slot_;
};

typedef mzThreadLocalStorageMgrT<mzComPtrT<mzIException>> mzLastExceptionStorageT;

// Server-state event of priority 0: at serverDone destroys every thread's
// last exception, so that no exception object outlives the server.
class clearLastErrorC : public mzComServerStateEventC {
public:
    clearLastErrorC() : mzComServerStateEventC(0) {}
    unsigned serverDone() override;
};
