// Reference-counting bases of the component model.
#include "mzComBase.h"

// The new pointer is counted before the old one is released, so storing the pointer the cell
// already holds never drops its last reference.
void mzComStoreInCell(mzIUnknown** cell, mzIUnknown* p) {
    if (!cell) return;
    if (p) p->AddRef();
    mzIUnknown* old = *cell;
    *cell = p;
    if (old) old->Release();
}

unsigned mzComBaseC::QueryInterface(const mzIIDS& id, mzIUnknown** cell) {
    if (!cell) return 1;
    if (id == IID_mzIUnknown()) {
        // An aggregated object answers with its outer object, so every mzIUnknown query yields one
        // identity.
        mzComStoreInCell(cell, controllingObject());
        return 0;
    }
    // Every other ID is answered only through the outer object; a standalone object answers
    // nothing else.
    if (mzIUnknown* outer = outer_) return outer->QueryInterface(id, cell);
    return 1;
}

int mzComBaseC::AddRef() {
    if (mzIUnknown* outer = outer_) return outer->AddRef();
    return incrementRefCount();
}

int mzComBaseC::Release() {
    if (mzIUnknown* outer = outer_) return outer->Release();
    LONG n = decrementRefCount();
    // Nonzero results return the new count.
    if (n != 0) return n;
    // References taken and dropped while the object is torn down must not
    // bring the count to 0 a second time.
    refCount_ = 1;
    finalRelease();
    delete this;
    return 0;
}

mzComBaseC::~mzComBaseC() = default;

void mzComBaseC::finalRelease() {}

bool mzComBaseC::setOuter(mzIUnknown* outer) {
    // The exchange succeeds only from null, so the first outer set wins and later calls return
    // false.
    return atomicCompareExchangePtr<mzIUnknown>(const_cast<mzIUnknown* volatile*>(&outer_), nullptr, outer).exchanged;
}

mzIUnknown* mzComBaseC::controllingObject() {
    mzIUnknown* outer = outer_;
    return outer ? outer : static_cast<mzIUnknown*>(this);
}

unsigned mzComDispatchBaseC::QueryInterface(const mzIIDS& id, mzIUnknown** cell) {
    if (!cell) return 1;
    // The cell is emptied first, so an unknown ID that reaches mzComBaseC and fails leaves it
    // null.
    if (mzIUnknown* old = *cell) {
        *cell = nullptr;
        old->Release();
    }
    if (id == IID_mzIDispatch()) {
        mzIDispatch* self = this;
        // AddRef through the dispatch sub-object forwards to mzComBaseC::AddRef, so it counts on
        // the outer object when there is one.
        self->AddRef();
        *cell = self;
        return 0;
    }
    return mzComBaseC::QueryInterface(id, cell);
}
