// The base of every object that the catalog's scripts call by method name:
// a reference-counted component object answering "mzIDispatch", optionally
// aggregated into a controlling object, bound to the thread that made it
// unless a derived class says otherwise, with a recursive object lock. The
// interfaces it hands out beside "mzIDispatch" are small separate objects
// made anew for every query (tear-offs): native pointer, thread affinity,
// thread creator, external connection and weak reference.
//
// The calls by name, the method maps and the thread marshalling live in
// proxyInvoke.cpp; the private part is proxyObjectPrivate.h.
#pragma once

#include <windows.h>

#include <cstdint>
#include <memory>

#include "mzComBase.h"
#include "mzComString.h"
#include "mzComVariant.h"
#include "proxyClassInfo.h"
#include "rwSpinLock.h"

class proxyObjectCPrivate;

// ---------------------------------------------------------------------------
// Interfaces handed out by the tear-offs. Operations in slot order after the
// three of mzIUnknown.

// How a remote channel lets go of the object; the object does not look at it.
enum mzIComExternalConnectionReleaseStateE : int {
    mzIComExternalConnectionReleaseNormal = 0,
    mzIComExternalConnectionReleaseLast = 1,
};

struct mzIComExternalConnection : mzIUnknown {
    virtual unsigned addConnection(const mzIIDS& channel) = 0;                                              // 3
    virtual unsigned releaseConnection(const mzIIDS& channel, mzIComExternalConnectionReleaseStateE state) = 0;  // 4
};

// The native object behind an interface, for callers of the same module.
struct mzIComNativePointer : mzIUnknown {
    virtual unsigned getClassName(mzComStringC& out) = 0;                                             // 3
    virtual unsigned getNativePointer(const mzComStringC& className, const void* token, void*& out) = 0;  // 4
};

struct mzIThreadAffinity : mzIUnknown {
    virtual unsigned getOwnerThreadId(uint64_t& out) = 0;  // 3
};

struct mzIThreadCreatorInfo : mzIUnknown {
    virtual unsigned reserved3() = 0;                        // 3: answers 1
    virtual unsigned getCreatorThreadId(uint64_t& out) = 0;  // 4
};

// A reference that does not keep its object alive.
struct mzIWeakRef : mzIUnknown {
    // The object's "mzIUnknown" into the cell, 0; 1 and an empty cell once
    // the reference is cut.
    virtual unsigned resolve(mzIUnknown** cell) = 0;  // 3
};

struct mzIWeakReferable : mzIUnknown {
    virtual unsigned getWeakReference(mzIUnknown** cell) = 0;  // 3
};

MZ_INTERFACE_ID(mzIComExternalConnection, IID_mzIComExternalConnection)
MZ_INTERFACE_ID(mzIComNativePointer, IID_mzIComNativePointer)
MZ_INTERFACE_ID(mzIThreadAffinity, IID_mzIThreadAffinity)
MZ_INTERFACE_ID(mzIThreadCreatorInfo, IID_mzIThreadCreatorInfo)
MZ_INTERFACE_ID(mzIWeakRef, IID_mzIWeakRef)
MZ_INTERFACE_ID(mzIWeakReferable, IID_mzIWeakReferable)

// Its address marks callers of this module: getNativePointer hands a raw
// pointer only to a caller that passes it.
extern const int moduleToken;

// ---------------------------------------------------------------------------
// The scripting object.

class proxyObjectC : public mzIDispatch, public mzComRefObjectC, public PMemManager {
public:
    // Count 0, bound to the calling thread, no controlling object.
    proxyObjectC();
    // As above; a non-null outer object becomes the controlling object (its
    // "mzIUnknown" is kept with a reference).
    explicit proxyObjectC(mzIUnknown* outer);
    proxyObjectC(const proxyObjectC&) = delete;
    proxyObjectC& operator=(const proxyObjectC&) = delete;

    // "mzIComNativePointer", "mzIThreadAffinity", "mzIThreadCreatorInfo",
    // "mzIComExternalConnection" and "mzIWeakReferable" each give a new
    // tear-off; "mzIDispatch" this object; any other ID goes to the
    // controlling object when there is one; "mzIUnknown" this object;
    // anything else 1 with the cell untouched.
    unsigned QueryInterface(const mzIIDS& id, mzIUnknown** cell) override;
    // Both count the controlling object first, then the own count; return
    // the own new count. The last Release destroys the object once.
    int AddRef() override;
    int Release() override;
    // The call by name (proxyInvoke.cpp).
    unsigned invokeByName(const mzComStringC& name, unsigned flags, const mzComVariantArrayC& arguments,
                          mzComVariantC& result, mzComPtrT<mzIException>& exception) override;
    // 0 when the object is not bound to a thread or its class has a method
    // that may run in any thread; else the creator thread's id.
    virtual uint64_t ownerThreadId();
    // The class chain's cast of this object for the record of exactly that
    // class name (case-sensitive, depth first through the bases); null when
    // no record of the chain has the name.
    virtual void* nativePointer(const mzComStringC& className);
    // The record of the object's class; derived classes return their own.
    virtual const proxyClassInfoS& getClassInfo();
    virtual ~proxyObjectC();
    // Both write one record on the proxy channel at level 10000 and return 0.
    virtual unsigned addRemoteConnection(const mzIIDS& channel);
    virtual unsigned releaseRemoteConnection(const mzIIDS& channel, mzIComExternalConnectionReleaseStateE state);

    // The record of proxyObjectC: class name "proxyObjectC", no bases, an
    // empty method table.
    static const proxyClassInfoS& classInfo();

    // The controlling object when set, else this object: what is handed out
    // when the object is passed as a value.
    mzIUnknown* getControllingObject();
    // Calls from any thread then run in the calling thread, serialised by
    // the object lock.
    void disableThreadAffinity();
    // Calls from any thread then run in the calling thread without the lock.
    void makeFreeThreaded();
    // The controlling object's "mzIUnknown"; null empties it.
    void setOuterObject(mzIUnknown* outer);
    void setCreatorThreadId(uint64_t threadId);
    uint64_t creatorThreadId() const;
    bool isLockFree() const;
    // The class name of getClassInfo().
    mzComStringC className();

    // The recursive object lock; nothing for a free-threaded object. unlock
    // from a thread that does not hold the lock changes nothing.
    void lock();
    void unlock();

    // The private part, for the dispatcher, the tear-offs and the script
    // module classes.
    proxyObjectCPrivate* privatePart() const { return d.get(); }

protected:
    std::unique_ptr<proxyObjectCPrivate> d;
};

// Holds the object lock of an object (possibly null) for a scope.
class proxyObjectLockHolderC {
public:
    explicit proxyObjectLockHolderC(proxyObjectC* object) : object_(object) {
        if (object_) object_->lock();
    }
    ~proxyObjectLockHolderC() {
        if (object_) object_->unlock();
    }
    proxyObjectLockHolderC(const proxyObjectLockHolderC&) = delete;
    proxyObjectLockHolderC& operator=(const proxyObjectLockHolderC&) = delete;

private:
    proxyObjectC* object_;
};

// ---------------------------------------------------------------------------
// Tear-off interfaces: the interface I implemented for an owner object. Each
// holds one owner reference per reference on itself, so the owner outlives
// it; queries go to the owner's controlling object. Slot order:
// QueryInterface, AddRef, Release, the operations of I, the destructor.
// Created with a count of 0; the first store into a cell counts it.
template <class I, class Owner>
class mzComTearOffIfaceT : public I {
public:
    explicit mzComTearOffIfaceT(Owner* owner) : count_(0), owner_(owner) {}
    mzComTearOffIfaceT(const mzComTearOffIfaceT&) = delete;
    mzComTearOffIfaceT& operator=(const mzComTearOffIfaceT&) = delete;

    unsigned QueryInterface(const mzIIDS& id, mzIUnknown** cell) override {
        rwSpinLockGuardC hold(lock_, rwSpinLockGuardC::shared);
        return owner_->getControllingObject()->QueryInterface(id, cell);
    }
    // Returns the owner's count.
    int AddRef() override {
        rwSpinLockGuardC hold(lock_, rwSpinLockGuardC::exclusive);
        int r = owner_->AddRef();
        ++count_;
        return r;
    }
    // Returns the owner's count. The tear-off is destroyed before its last
    // owner reference goes, so that whatever it cuts on destruction (a weak
    // reference) is cut while the owner is still alive.
    int Release() override {
        Owner* owner = owner_;
        rwSpinLockGuardC hold(lock_, rwSpinLockGuardC::exclusive);
        LONG n = --count_;
        hold.release();
        if (n == 0) delete this;
        return owner->Release();
    }
    virtual ~mzComTearOffIfaceT() = default;

    Owner* owner() const { return owner_; }
    LONG tearOffCount() const { return count_; }

protected:
    LONG count_;  // changed only under the exclusive lock
    rwSpinLockC lock_;
    Owner* owner_;
};

// The five tear-offs of proxyObjectC.

class mzIComExternalConnectionImplC : public mzComTearOffIfaceT<mzIComExternalConnection, proxyObjectC> {
public:
    using mzComTearOffIfaceT::mzComTearOffIfaceT;
    unsigned addConnection(const mzIIDS& channel) override;
    unsigned releaseConnection(const mzIIDS& channel, mzIComExternalConnectionReleaseStateE state) override;
};

class mzINativePointerImplC : public mzComTearOffIfaceT<mzIComNativePointer, proxyObjectC> {
public:
    using mzComTearOffIfaceT::mzComTearOffIfaceT;
    unsigned getClassName(mzComStringC& out) override;
    // 1 with out untouched for a token other than &moduleToken; else out =
    // the owner's nativePointer(className), 0 when that is not null.
    unsigned getNativePointer(const mzComStringC& className, const void* token, void*& out) override;
};

class mzIThreadAffinityImplC : public mzComTearOffIfaceT<mzIThreadAffinity, proxyObjectC> {
public:
    using mzComTearOffIfaceT::mzComTearOffIfaceT;
    unsigned getOwnerThreadId(uint64_t& out) override;
};

class mzIThreadCreatorInfoImplC : public mzComTearOffIfaceT<mzIThreadCreatorInfo, proxyObjectC> {
public:
    using mzComTearOffIfaceT::mzComTearOffIfaceT;
    unsigned reserved3() override;
    unsigned getCreatorThreadId(uint64_t& out) override;
};

class mzIWeakRefC;

class mzIWeakReferableImplC : public mzComTearOffIfaceT<mzIWeakReferable, proxyObjectC> {
public:
    using mzComTearOffIfaceT::mzComTearOffIfaceT;
    // The same weak reference on every call; it resolves while this
    // tear-off lives.
    unsigned getWeakReference(mzIUnknown** cell) override;
    // Cuts the weak reference.
    ~mzIWeakReferableImplC() override;

private:
    mzComPtrT<mzIWeakRef> weakRef_;
    mzIWeakRefC* weakObject_ = nullptr;  // the object behind weakRef_
};

// The weak reference: a raw pointer to the referenced object's "mzIUnknown",
// no reference held, null once cut. "mzIUnknown" and "mzIWeakRef" answer the
// object itself.
class mzIWeakRefC : public defMZCOMWrapperNewT<mzIWeakRefC, mzIWeakRef> {
public:
    explicit mzIWeakRefC(mzIUnknown* target) : target_(target) {}
    unsigned resolve(mzIUnknown** cell) override;
    // Waits for a resolve running in another thread, then cuts.
    void cut();

private:
    rwSpinLockC lock_;
    mzIUnknown* target_;
};
