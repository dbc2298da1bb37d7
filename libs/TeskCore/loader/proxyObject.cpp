// The scripting object: construction, reference counting, the tear-offs it
// hands out, the native pointer check, weak references, thread modes and the
// object lock.
#include "proxyObject.h"

#include "mzComLog.h"
#include "proxyObjectPrivate.h"

// Only the address of this constant matters: getNativePointer hands out a raw pointer only to a
// caller that passes this very address as its token.
const int moduleToken = 0;

namespace {

const char kSourceFile[] = "..\\..\\libs\\TeskCore\\loader\\proxyobject";

// The cast of the base record: the object pointer is handed back unchanged, as the native pointer
// for the name "proxyObjectC".
void* castProxyObject(proxyObjectC* object) { return object; }

// Stores a new tear-off into the cell; the store takes its first reference.
template <class T>
unsigned storeTearOff(proxyObjectC* owner, mzIUnknown** cell) {
    // Each query makes a new tear-off bound to owner, so two queries for the same interface give
    // two distinct objects.
    mzComStoreInCell(cell, new T(owner));
    return 0;
}

void writeConnectionRecord(proxyObjectC& object, const mzIIDS& channel, const char* signature) {
    // The level is checked first, so the text is only built when info logging is on.
    if (!logChannelAllows(logChannelProxyObj, logLevelInfo)) return;
    mzComStringC text = mzComStringC("called on %1 for channel %2")
                            .arg(mzComStringC(object.getClassInfo().className))
                            .arg(channel.toString());
    logChannelWrite(logChannelProxyObj, logLevelInfo, kSourceFile, signature, __LINE__, text);
}

}  // namespace

// ---------------------------------------------------------------------------
// Private part.

proxyObjectCPrivate::proxyObjectCPrivate(proxyObjectC* o)
    : PPrivateData<proxyObjectC>(o),
      creatorThreadId(currentThreadId()),
      threadBound(true),
      lockFree(false),
      methodMap(nullptr),
      hasThreadSafeMethods(false),
      lockCount(0),
      lockOwnerThread(0) {}

proxyObjectCPrivate::~proxyObjectCPrivate() = default;

// A reentrant spin lock keyed by thread id, where an owner of 0 means free; it is a no-op for a
// free-threaded object.
void proxyObjectCPrivate::lock() {
    if (lockFree) return;
    LONG self = LONG(currentThreadId());
    // Comparing with self and exchanging self changes nothing; it only reads the owner atomically.
    // A thread that does not own the lock then retries the swap from 0 to its id, sleeping 1 ms
    // between tries.
    if (atomicCompareExchangeInt(&lockOwnerThread, self, self).value != self) {
        while (!atomicCompareExchangeInt(&lockOwnerThread, 0, self).exchanged) Sleep(1);
    }
    // Only the owning thread reaches this line, so the count needs no atomic step.
    ++lockCount;
}

// Unlocks must pair with locks: after two lock calls, the first unlock takes the count from 2 to 1
// and the second frees the owner.
void proxyObjectCPrivate::unlock() {
    if (lockFree) return;
    LONG self = LONG(currentThreadId());
    // A thread that does not own the lock returns without touching it.
    if (atomicCompareExchangeInt(&lockOwnerThread, self, self).value != self) return;
    if (--lockCount == 0) atomicCompareExchangeInt(&lockOwnerThread, self, 0);
}

// ---------------------------------------------------------------------------
// The object.

proxyObjectC::proxyObjectC() : d(new proxyObjectCPrivate(this)) {}

proxyObjectC::proxyObjectC(mzIUnknown* outer) : d(new proxyObjectCPrivate(this)) { setOuterObject(outer); }

proxyObjectC::~proxyObjectC() = default;

// The five tear-off interfaces and mzIDispatch are answered here even when an outer object exists.
// Every other id, mzIUnknown included, goes to the outer object, so the outer's identity is the
// one callers see; a null cell or an unknown id without an outer gives 1.
unsigned proxyObjectC::QueryInterface(const mzIIDS& id, mzIUnknown** cell) {
    if (!cell) return 1;
    if (id == IID_mzIComNativePointer()) return storeTearOff<mzINativePointerImplC>(this, cell);
    if (id == IID_mzIThreadAffinity()) return storeTearOff<mzIThreadAffinityImplC>(this, cell);
    if (id == IID_mzIThreadCreatorInfo()) return storeTearOff<mzIThreadCreatorInfoImplC>(this, cell);
    if (id == IID_mzIComExternalConnection()) return storeTearOff<mzIComExternalConnectionImplC>(this, cell);
    if (id == IID_mzIWeakReferable()) return storeTearOff<mzIWeakReferableImplC>(this, cell);
    if (id == IID_mzIDispatch()) {
        mzComStoreInCell(cell, static_cast<mzIDispatch*>(this));
        return 0;
    }
    if (mzIUnknown* outer = d->outer.get()) return outer->QueryInterface(id, cell);
    if (id == IID_mzIUnknown()) {
        mzComStoreInCell(cell, static_cast<mzIDispatch*>(this));
        return 0;
    }
    return 1;
}

// With an outer object, each reference is counted on both objects; Release undoes both.
int proxyObjectC::AddRef() {
    if (mzIUnknown* outer = d->outer.get()) outer->AddRef();
    return incrementRefCount();
}

int proxyObjectC::Release() {
    // The private part goes with the object; the outer object's reference
    // is read first.
    if (mzIUnknown* outer = d ? d->outer.get() : nullptr) outer->Release();
    LONG n = decrementRefCount();
    if (n != 0) return n;
    // References taken and dropped while the object is torn down (by a
    // destructor that hands the object to a helper, say) must not bring the
    // count to 0 a second time and destroy it again.
    refCount_ = 1;
    delete this;
    return 0;
}

// 0 means callers of any thread may call in place: the object is not thread-bound, or its class
// tables have a method marked thread-safe. Otherwise calls belong to the creator thread.
uint64_t proxyObjectC::ownerThreadId() {
    if (!d->threadBound) return 0;
    d->ensureMethodMap(getClassInfo());
    return d->hasThreadSafeMethods ? 0 : d->creatorThreadId;
}

namespace {

// A depth-first search through the bases in their listed order for the record of that exact class
// name. A match without a cast yields null, and the search goes on with the remaining bases.
void* nativePointerOf(const proxyClassInfoS& record, const mzComStringC& className, proxyObjectC* object,
                      int depth) {
    if (record.className && mzComStringC(record.className) == className)
        return record.cast ? record.cast(object) : nullptr;
    // Records are static data and their chains end; the depth only guards
    // against a record that names itself among its bases.
    if (!record.bases || depth > 64) return nullptr;
    for (const proxyClassInfoS* const* base = record.bases; *base; ++base) {
        if (void* p = nativePointerOf(**base, className, object, depth + 1)) return p;
    }
    return nullptr;
}

}  // namespace

void* proxyObjectC::nativePointer(const mzComStringC& className) {
    return nativePointerOf(getClassInfo(), className, this, 0);
}

const proxyClassInfoS& proxyObjectC::classInfo() {
    // The table holds only its terminating entry, so the base class contributes no methods to a
    // method map.
    static const proxyMethodEntryS methods[] = {{nullptr, 0, 0, nullptr}};
    static const proxyClassInfoS info = {"proxyObjectC", &castProxyObject, nullptr, methods, nullptr, 0, nullptr};
    return info;
}

const proxyClassInfoS& proxyObjectC::getClassInfo() { return classInfo(); }

// Only logs; the connection count is not kept.
unsigned proxyObjectC::addRemoteConnection(const mzIIDS& channel) {
    writeConnectionRecord(*this, channel,
                          "unsigned int __cdecl proxyObjectC::addRemoteConnection(const struct mzIIDS &)");
    return 0;
}

unsigned proxyObjectC::releaseRemoteConnection(const mzIIDS& channel, mzIComExternalConnectionReleaseStateE) {
    writeConnectionRecord(*this, channel,
                          "unsigned int __cdecl proxyObjectC::releaseRemoteConnection(const struct mzIIDS &,enum "
                          "mzIComExternalConnectionReleaseStateE)");
    return 0;
}

// The same identity that QueryInterface gives for mzIUnknown.
mzIUnknown* proxyObjectC::getControllingObject() {
    if (mzIUnknown* outer = d->outer.get()) return outer;
    return static_cast<mzIDispatch*>(this);
}

// Calls from any thread now run in place instead of being marshalled, but they still take the
// object lock.
void proxyObjectC::disableThreadAffinity() {
    d->threadBound = false;
    d->lockFree = false;
}

// Like disableThreadAffinity, but lock and unlock also become no-ops, so calls run without any
// serialisation.
void proxyObjectC::makeFreeThreaded() {
    d->threadBound = false;
    d->lockFree = true;
}

// Keeps the outer object's mzIUnknown identity, not the given pointer; if that query fails, the
// outer object ends up cleared.
void proxyObjectC::setOuterObject(mzIUnknown* outer) {
    if (!outer) {
        d->outer.release();
        return;
    }
    mzComPtrT<mzIUnknown> identity;
    if (outer->QueryInterface(IID_mzIUnknown(), identity.cell()) != 0) identity.release();
    d->outer = identity;
}

// Changes the thread that invokeByName compares against and marshals calls to.
void proxyObjectC::setCreatorThreadId(uint64_t threadId) { d->creatorThreadId = threadId; }

uint64_t proxyObjectC::creatorThreadId() const { return d->creatorThreadId; }

bool proxyObjectC::isLockFree() const { return d->lockFree; }

mzComStringC proxyObjectC::className() { return mzComStringC(getClassInfo().className); }

void proxyObjectC::lock() { d->lock(); }

void proxyObjectC::unlock() { d->unlock(); }

// ---------------------------------------------------------------------------
// Tear-offs.

unsigned mzIComExternalConnectionImplC::addConnection(const mzIIDS& channel) {
    return owner_->addRemoteConnection(channel);
}

unsigned mzIComExternalConnectionImplC::releaseConnection(const mzIIDS& channel,
                                                          mzIComExternalConnectionReleaseStateE state) {
    return owner_->releaseRemoteConnection(channel, state);
}

unsigned mzINativePointerImplC::getClassName(mzComStringC& out) {
    out = mzComStringC(owner_->getClassInfo().className);
    return 0;
}

unsigned mzINativePointerImplC::getNativePointer(const mzComStringC& className, const void* token, void*& out) {
    // A caller of another module must not receive a raw pointer.
    if (token != &moduleToken) return 1;
    out = owner_->nativePointer(className);
    // Null when no record in the chain has that name, or the matching one has no cast.
    return out ? 0 : 1;
}

unsigned mzIThreadAffinityImplC::getOwnerThreadId(uint64_t& out) {
    out = owner_->ownerThreadId();
    return 0;
}

// Always fails.
unsigned mzIThreadCreatorInfoImplC::reserved3() { return 1; }

unsigned mzIThreadCreatorInfoImplC::getCreatorThreadId(uint64_t& out) {
    out = owner_->creatorThreadId();
    return 0;
}

// The weak reference is made on the first request under the exclusive lock and shared by later
// ones. The lock is let go before the final query, while answer keeps its own reference to the
// weak reference.
unsigned mzIWeakReferableImplC::getWeakReference(mzIUnknown** cell) {
    if (!cell) return 1;
    mzComPtrT<mzIUnknown> identity;
    QueryInterface(IID_mzIUnknown(), identity.cell());
    rwSpinLockGuardC hold(lock_, rwSpinLockGuardC::exclusive);
    if (!weakRef_) {
        weakObject_ = new mzIWeakRefC(identity.get());
        weakRef_.queryAssign(weakObject_->interfacePointer());
    }
    mzComPtrT<mzIWeakRef> answer = weakRef_;
    hold.release();
    return answer->QueryInterface(IID_mzIWeakRef(), cell);
}

mzIWeakReferableImplC::~mzIWeakReferableImplC() {
    if (weakRef_) {
        // Holders of the weak reference get null from resolve from now on.
        weakObject_->cut();
        weakRef_.release();
    }
}

unsigned mzIWeakRefC::resolve(mzIUnknown** cell) {
    if (!cell) return 1;
    // The shared lock keeps cut from clearing the target during the query; a target already cut
    // stores null and gives 1.
    rwSpinLockGuardC hold(lock_, rwSpinLockGuardC::shared);
    if (mzIUnknown* target = target_) return target->QueryInterface(IID_mzIUnknown(), cell);
    mzComStoreInCell(cell, nullptr);
    return 1;
}

void mzIWeakRefC::cut() {
    rwSpinLockGuardC hold(lock_, rwSpinLockGuardC::exclusive);
    target_ = nullptr;
}
