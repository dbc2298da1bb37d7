/*
 * Implements the library's exception object, the helpers that turn an exception chain into text,
 * and access to each thread's last-exception cell. setInner adds to a chain by passing the call
 * down to the last exception, after checking that the added chain does not already contain this
 * object. The text helpers walk the chain through getInner, never more than mzComMaxExceptionChain
 * steps, and empty the pointer they are given. The last exception lives in the
 * mzLastExceptionStorageT singleton, and the file-scope clearLastError event destroys every
 * thread's value at serverDone.
 */
#include "mzComException.h"

namespace {
// The file's one server-state event object; its serverDone, at the end of this file, empties every
// thread's cell.
clearLastErrorC clearLastError;
}

// Delegates with code 1, the code every exception from mzComMakeException carries.
mzComExceptionC::mzComExceptionC(const mzComStringC& source, const mzComStringC& description,
                                 const mzComPtrT<mzIException>& inner)
    : mzComExceptionC(1, source, description, inner) {}

mzComExceptionC::mzComExceptionC(int code, const mzComStringC& source, const mzComStringC& description,
                                 const mzComPtrT<mzIException>& inner)
    : code_(code), description_(description), source_(source), inner_(inner) {}

unsigned mzComExceptionC::getSource(mzComStringC& out) {
    out = source_;
    return 0;
}

unsigned mzComExceptionC::getDescription(mzComStringC& out) {
    out = description_;
    return 0;
}

unsigned mzComExceptionC::getInner(mzComPtrT<mzIException>& out) {
    out = inner_;
    return 0;
}

unsigned mzComExceptionC::setInner(mzIUnknown* exception) {
    // Recursion: each exception that already has an inner one passes the call on, so the new
    // exception is attached to the last exception of the chain.
    if (inner_) return inner_->setInner(exception);
    if (!exception) return 0;
    mzComPtrT<mzIException> added;
    // A failed QueryInterface and an empty answer both leave the chain as it was and still return
    // 0.
    if (exception->QueryInterface(IID_mzIException(), added.cell()) != 0 || !added) return 0;
    // A chain that already holds this exception would become a ring, and
    // every walk along it endless: it is not attached.
    mzComPtrT<mzIException> walk = added;
    // The walk ends at the added chain's end or after mzComMaxExceptionChain steps; a longer added
    // chain is attached without checking past that point.
    for (int depth = 0; walk && depth < mzComMaxExceptionChain; ++depth) {
        if (walk.get() == interfacePointer()) return 0;
        mzComPtrT<mzIException> next;
        // next starts empty and getInner's code is ignored, so an exception that gives nothing
        // back ends the walk.
        walk->getInner(next);
        walk = next;
    }
    inner_ = added;
    return 0;
}

unsigned mzComExceptionC::getCode(int& out) {
    out = code_;
    return 0;
}

mzComPtrT<mzIException> mzComMakeException(const mzComStringC& source, const mzComStringC& description,
                                           const mzComPtrT<mzIException>& inner) {
    // The new object starts with a count of 0; the returned pointer takes the first reference and
    // so owns it.
    return mzComPtrT<mzIException>(static_cast<mzIException*>(new mzComExceptionC(source, description, inner)));
}

void mzComAppendChainText(const mzComPtrT<mzIException>& exception, mzComStringC& out, const mzComStringC& separator,
                          mzExceptionTextOrderE order) {
    mzComPtrT<mzIException> current(exception);
    // Example with separator "\n" and sourceFirst: A("s1","d1") whose inner is B("s2","d2")
    // appends "\ns1\nd1\ns2\nd2".
    for (int depth = 0; current && depth < mzComMaxExceptionChain; ++depth) {
        mzComStringC source;
        mzComStringC description;
        current->getSource(source);
        current->getDescription(description);
        // Any order other than sourceFirst puts the description first.
        bool sourceLeads = order == sourceFirst;
        out += separator;
        out += sourceLeads ? source : description;
        out += separator;
        out += sourceLeads ? description : source;
        mzComPtrT<mzIException> inner;
        current->getInner(inner);
        current = inner;
    }
}

bool mzComExceptionText(mzComPtrT<mzIException>& exception, mzComStringC& out, const mzComStringC& separator) {
    if (!exception) return true;
    mzComAppendChainText(exception, out, separator, sourceFirst);
    // Because of this step, mzComExceptionChainText and mzComExceptionHasText also empty the
    // pointer passed to them.
    exception.release();
    return false;
}

mzComStringC mzComExceptionChainText(mzComPtrT<mzIException>& exception, const mzComStringC& separator) {
    mzComStringC text;
    mzComExceptionText(exception, text, separator);
    return text;
}

bool mzComExceptionHasText(mzComPtrT<mzIException>& exception, mzComStringC& out, const mzComStringC& separator) {
    // out is replaced, not appended to: with an empty pointer it becomes empty and the result is
    // false.
    out = mzComExceptionChainText(exception, separator);
    return !out.isEmpty();
}

mzComPtrT<mzIException>& mzComLastExceptionCell() { return mzLastExceptionStorageT::instance()->value(); }

mzComPtrT<mzIException> mzComGetLastException() {
    // existing() instead of value(), so reading never creates a cell for a thread that has none.
    mzComPtrT<mzIException>* cell = mzLastExceptionStorageT::instance()->existing();
    return cell ? *cell : mzComPtrT<mzIException>();
}

bool mzComGetLastErrorText(mzComStringC& out) {
    out.clear();
    mzComPtrT<mzIException> last = mzComGetLastException();
    if (!last) return false;
    // last is a local copy, so the emptying inside mzComExceptionText leaves the thread's cell
    // holding its exception.
    return mzComExceptionHasText(last, out, mzComStringC("\n"));
}

unsigned clearLastErrorC::serverDone() {
    // When the storage is not in its ready state, nothing is destroyed and the call still returns
    // 0.
    if (mzLastExceptionStorageT::state() == mzLastExceptionStorageT::ready)
        mzLastExceptionStorageT::instance()->destroyAllValues();
    return 0;
}
