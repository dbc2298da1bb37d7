// Component model of the add-in: interface identifier records, the
// interfaces the library defines itself (mzIDispatch, mzIClassFactory,
// mzIException), the reference-counting base classes and the smart pointers
// through which all code holds interface and object pointers.
//
// Results of interface operations are unsigned: 0 success, 1 failure.
//
// Every interface the code names has a static identifier record reachable
// through an accessor (IID_mzIDispatch() ...), and every interface type used
// with mzComPtrT is bound to its record by MZ_INTERFACE_ID:
//
//   struct mzILogService : mzIUnknown { ... };
//   MZ_INTERFACE_ID(mzILogService, IID_mzILogService)
//
// Smart pointers never lock: each change of the held pointer is one
// compare-and-swap, so two threads releasing the same pointer release it once.
#pragma once

#include <utility>

#include <windows.h>

#include "baseRuntime.h"
#include "tesk/mzBase.h"

class mzComStringC;
class mzComVariantC;
class mzComVariantArrayC;
struct mzIException;

// ---------------------------------------------------------------------------
// Static identifier records, one per interface or class name the library
// names, all in the name form. Each accessor returns the same record on every
// call; the records are usable while the library's static objects are built.

#define MZ_DECLARE_IID_RECORD(name)                \
    inline const mzIIDS& IID_##name() {            \
        static const mzIIDS record(#name);         \
        return record;                             \
    }

MZ_DECLARE_IID_RECORD(mzIUnknown)
MZ_DECLARE_IID_RECORD(mzIDispatch)
MZ_DECLARE_IID_RECORD(mzIClassFactory)
MZ_DECLARE_IID_RECORD(mzIException)
MZ_DECLARE_IID_RECORD(mzIComEngine)
MZ_DECLARE_IID_RECORD(mzIComEngineFactory)
MZ_DECLARE_IID_RECORD(mzIComEngineROT)
MZ_DECLARE_IID_RECORD(mzIComEngineROT2)
MZ_DECLARE_IID_RECORD(mzIComRemoteApi)
MZ_DECLARE_IID_RECORD(mzIComObjectStub)
MZ_DECLARE_IID_RECORD(mzIComServiceFramework)
MZ_DECLARE_IID_RECORD(mzISystemMarshaller)
MZ_DECLARE_IID_RECORD(mzISystemMarshallerV5)
MZ_DECLARE_IID_RECORD(mzIExternalConState)
MZ_DECLARE_IID_RECORD(mzIExternalConStateV2)
MZ_DECLARE_IID_RECORD(mzIComMutexMgr)
MZ_DECLARE_IID_RECORD(mzIComSharedMemoryMgr)
MZ_DECLARE_IID_RECORD(mzILogService)
MZ_DECLARE_IID_RECORD(mzIResourceRegistry)
MZ_DECLARE_IID_RECORD(mzITranslationRegistry)
MZ_DECLARE_IID_RECORD(mzIByteReceiver)
MZ_DECLARE_IID_RECORD(mzIWCharReceiver)
MZ_DECLARE_IID_RECORD(mzIComAppMessageIface)
MZ_DECLARE_IID_RECORD(mzIComAppMessageIfaceExt)
MZ_DECLARE_IID_RECORD(mzICharsetFactory)
MZ_DECLARE_IID_RECORD(mzIPathService2)
MZ_DECLARE_IID_RECORD(mzIComDispatchWrapper)
MZ_DECLARE_IID_RECORD(mzIComNativePointer)
MZ_DECLARE_IID_RECORD(mzIComExternalConnection)
MZ_DECLARE_IID_RECORD(mzIThreadAffinity)
MZ_DECLARE_IID_RECORD(mzIThreadCreatorInfo)
MZ_DECLARE_IID_RECORD(mzIWeakRef)
MZ_DECLARE_IID_RECORD(mzIWeakReferable)
MZ_DECLARE_IID_RECORD(mzScriptSymbolRefI)
MZ_DECLARE_IID_RECORD(mzScriptSymbolTableI)
MZ_DECLARE_IID_RECORD(mzScriptModulI)
MZ_DECLARE_IID_RECORD(mzScriptCodeBagI)
MZ_DECLARE_IID_RECORD(mzScriptMgrExtI)
// The empty identifier: the default class ID where none is given.
MZ_DECLARE_IID_RECORD(MZIIDEMTPY)

// Binds an interface type to its identifier record, so that templates can name
// the ID of their parameter: mzInterfaceIdT<I>::id().
template <class I>
struct mzInterfaceIdT;

#define MZ_INTERFACE_ID(Iface, accessor)                        \
    template <>                                                 \
    struct mzInterfaceIdT<Iface> {                              \
        static const mzIIDS& id() { return accessor(); }        \
    };

MZ_INTERFACE_ID(mzIUnknown, IID_mzIUnknown)
MZ_INTERFACE_ID(mzIByteReceiver, IID_mzIByteReceiver)
MZ_INTERFACE_ID(mzIWCharReceiver, IID_mzIWCharReceiver)

// A unique identifier in the byte form: "%3s:%8x:%8x:%4x" of the prefix, the
// process ID, the thread ID and a module-wide counter (cut at 32 characters).
// Returns 0, or 1 (out untouched) when the prefix is null or longer than 6
// characters.
unsigned mzComCreateUniqueId(const char* prefix, mzIIDS& out);

// Stores p into an interface cell with an added reference and releases what
// the cell held before (the contract of every out cell of QueryInterface).
void mzComStoreInCell(mzIUnknown** cell, mzIUnknown* p);

// ---------------------------------------------------------------------------
// Smart pointers. Each holds exactly one pointer; null means empty.

// Base of mzComPtrT; no data of its own.
class mzComPtrC {};

// What every owning pointer of the library shares: one pointer, counted
// references on construction and copy, the atomic release and assignment.
template <class T>
class mzComOwnedPtrBaseT {
public:
    T* get() const noexcept { return p_; }
    T* operator->() const noexcept { return p_; }
    T& operator*() const noexcept { return *p_; }
    explicit operator bool() const noexcept { return p_ != nullptr; }
    bool operator!() const noexcept { return p_ == nullptr; }
    T*& pointerCell() noexcept { return p_; }

    int release() {
        T* p = p_;
        if (!p) return 0;
        if (!atomicCompareExchangePtr<T>(&p_, p, nullptr).exchanged) return 0;
        return p->Release();
    }
    int reset() { return release(); }

protected:
    mzComOwnedPtrBaseT() noexcept : p_(nullptr) {}
    mzComOwnedPtrBaseT(T* raw) : p_(raw) {
        if (p_) p_->AddRef();
    }
    mzComOwnedPtrBaseT(const mzComOwnedPtrBaseT& other) : p_(other.p_) {
        if (p_) p_->AddRef();
    }
    mzComOwnedPtrBaseT(mzComOwnedPtrBaseT&& other) noexcept : p_(other.p_) { other.p_ = nullptr; }
    ~mzComOwnedPtrBaseT() { release(); }

    // Takes the other's pointer without counting and releases the old one.
    void moveFrom(mzComOwnedPtrBaseT& other) noexcept {
        if (this == &other) return;
        T* q = other.p_;
        other.p_ = nullptr;
        T* p = p_;
        p_ = q;
        if (p) p->Release();
    }

    // Counts q, swaps it in when the pointer is still what was read, and
    // releases the old one; when another thread stored a pointer meanwhile,
    // q is released again and the other pointer stays.
    void assignPointer(T* q) {
        T* p = p_;
        if (p == q) return;
        if (q) q->AddRef();
        if (atomicCompareExchangePtr<T>(&p_, p, q).exchanged) {
            if (p) p->Release();
        } else if (q) {
            q->Release();
        }
    }

    T* p_;
};

// Owning pointer to an interface.
template <class T>
class mzComPtrT : public mzComPtrC, public mzComOwnedPtrBaseT<T> {
    using baseT = mzComOwnedPtrBaseT<T>;
    using baseT::p_;

public:
    typedef T interfaceType;

    mzComPtrT() noexcept = default;
    // Stores the pointer and takes a reference.
    mzComPtrT(T* raw) : baseT(raw) {}
    mzComPtrT(const mzComPtrT& other) : baseT(other) {}
    // Takes the other's pointer; the other becomes empty. No counting.
    mzComPtrT(mzComPtrT&& other) noexcept : baseT(std::move(other)) {}
    // From a pointer of another interface or an implementation object: asks it
    // for T's ID; empty when the source is null or does not answer.
    template <class U>
    explicit mzComPtrT(U* source) {
        queryFrom(source);
    }
    template <class U>
    explicit mzComPtrT(const mzComPtrT<U>& source) {
        queryFrom(source.get());
    }

    bool isNull() const noexcept { return p_ == nullptr; }

    // The cell for out parameters (QueryInterface, getters that store an
    // interface): whoever stores into it releases what it held before.
    mzIUnknown** cell() noexcept { return reinterpret_cast<mzIUnknown**>(&p_); }

    // Takes the pointer out without releasing it; the caller owns the reference.
    T* detach() noexcept {
        T* p = p_;
        p_ = nullptr;
        return p;
    }

    mzComPtrT& operator=(const mzComPtrT& other) {
        this->assignPointer(other.p_);
        return *this;
    }
    mzComPtrT& operator=(T* raw) {
        this->assignPointer(raw);
        return *this;
    }
    mzComPtrT& operator=(mzComPtrT&& other) noexcept {
        this->moveFrom(other);
        return *this;
    }

    // Asks source for T's ID into this pointer; resets it when the source is
    // null or does not answer. Returns 0 when this pointer holds an answer.
    template <class U>
    unsigned queryAssign(U* source) {
        if (!source) {
            this->release();
            return 1;
        }
        unsigned rc = source->QueryInterface(mzInterfaceIdT<T>::id(), cell());
        if (rc != 0 || !p_) {
            this->release();
            return 1;
        }
        return 0;
    }
    template <class U>
    unsigned queryAssign(const mzComPtrT<U>& source) {
        return queryAssign(source.get());
    }

    static const mzIIDS& iid() { return mzInterfaceIdT<T>::id(); }

private:
    template <class U>
    void queryFrom(U* source) {
        if (!source) return;
        if (source->QueryInterface(mzInterfaceIdT<T>::id(), cell()) != 0) this->release();
    }
};

// A holder is laid out as the one interface pointer it holds: cell() hands
// out its pointer as an out cell, and moveHandle moves it by hand.
static_assert(sizeof(mzComPtrT<mzIUnknown>) == sizeof(mzIUnknown*));

template <class T, class U>
inline bool operator==(const mzComPtrT<T>& a, const mzComPtrT<U>& b) {
    return static_cast<const void*>(a.get()) == static_cast<const void*>(b.get());
}
template <class T, class U>
inline bool operator!=(const mzComPtrT<T>& a, const mzComPtrT<U>& b) {
    return !(a == b);
}

// Calls the object's QueryInterface with T's ID into out; 1 for a null object.
template <class T, class U>
inline unsigned query(U* object, mzComPtrT<T>& out) {
    if (!object) return 1;
    return object->QueryInterface(mzInterfaceIdT<T>::id(), out.cell());
}

// Owning pointer to an implementation object (not an interface); releases
// through the object's Release.
template <class T>
class mzComObjPtrT : public mzComOwnedPtrBaseT<T> {
    using baseT = mzComOwnedPtrBaseT<T>;

public:
    mzComObjPtrT() noexcept = default;
    mzComObjPtrT(T* raw) : baseT(raw) {}
    mzComObjPtrT(const mzComObjPtrT& other) : baseT(other) {}
    mzComObjPtrT(mzComObjPtrT&& other) noexcept : baseT(std::move(other)) {}

    mzComObjPtrT& operator=(const mzComObjPtrT& other) {
        this->assignPointer(other.p_);
        return *this;
    }
    mzComObjPtrT& operator=(T* raw) {
        this->assignPointer(raw);
        return *this;
    }
    mzComObjPtrT& operator=(mzComObjPtrT&& other) noexcept {
        this->moveFrom(other);
        return *this;
    }

};

// The native scripting object of class T (or derived from it) behind a
// component object of this module, null when there is none; defined with
// the scripting proxy family (cadProxyFamily.h), which every user of
// ProxyPtrT::queryFrom includes.
template <class T>
T* proxyNativeObjectOf(mzIUnknown* object);

// Owning pointer to a scripting proxy object.
template <class T>
class ProxyPtrT : public mzComOwnedPtrBaseT<T> {
    using baseT = mzComOwnedPtrBaseT<T>;

public:
    ProxyPtrT() noexcept = default;
    ProxyPtrT(T* raw) : baseT(raw) {}
    ProxyPtrT(const ProxyPtrT& other) : baseT(other) {}
    ProxyPtrT(ProxyPtrT&& other) noexcept : baseT(std::move(other)) {}
    // From a component pointer: only the native object behind it (queryFrom).
    template <class U>
    explicit ProxyPtrT(const mzComPtrT<U>& object) {
        queryFrom(object.get());
    }

    // Releases the held pointer, then holds the native T behind the object,
    // if any (null when the object is null, not of this module or no T).
    // The object is kept alive by a reference of its own meanwhile: it may
    // be the one held, with the held reference its last.
    ProxyPtrT& queryFrom(mzIUnknown* object) {
        if (object) object->AddRef();
        this->release();
        if (object) {
            if (T* native = proxyNativeObjectOf<T>(object)) *this = native;
            object->Release();
        }
        return *this;
    }
    template <class U>
    ProxyPtrT& queryFrom(const mzComPtrT<U>& object) {
        return queryFrom(static_cast<mzIUnknown*>(object.get()));
    }

    // Takes a reference to q, releases the held pointer, then stores q when
    // the cell is still empty; when another thread stored a pointer
    // meanwhile, q is released again and the other pointer stays.
    ProxyPtrT& operator=(T* q) {
        if (q == this->p_) return *this;
        if (q) q->AddRef();
        this->release();
        if (!atomicCompareExchangePtr<T>(&this->p_, nullptr, q).exchanged && q) q->Release();
        return *this;
    }
    ProxyPtrT& operator=(const ProxyPtrT& other) { return *this = other.p_; }
    ProxyPtrT& operator=(ProxyPtrT&& other) noexcept {
        this->moveFrom(other);
        return *this;
    }
};

// The target takes the source's pointer and the source becomes empty; the
// pointer's count does not change. A pointer the target held before is
// released, so that it cannot leak. Serves every one-pointer holder.
template <class H>
inline void moveHandle(H& target, H& source) {
    if (&target == &source) return;
    auto* held = target.pointerCell();
    target.pointerCell() = source.pointerCell();
    source.pointerCell() = nullptr;
    if (held) held->Release();
}

// ---------------------------------------------------------------------------
// Interfaces defined by the library. Slots in declaration order after the
// three of mzIUnknown; no virtual destructors (objects go through Release).

// Objects called by method name. flags and the use of the arguments are
// those of the dispatch client.
struct mzIDispatch : mzIUnknown {
    virtual unsigned invokeByName(const mzComStringC& name, unsigned flags, const mzComVariantArrayC& arguments,
                                  mzComVariantC& result, mzComPtrT<mzIException>& exception) = 0;  // 3
};

// Class factories. createInstance stores a new object (or a shared one)
// answering the class ID into the cell; listClasses reports every creatable
// class to the callback and, when changeCounter is not null, the factory's
// registration counter.
struct mzIClassFactory : mzIUnknown {
    virtual unsigned createInstance(mzIUnknown* outer, const mzIIDS& classId, mzIUnknown** cell) = 0;  // 3
    virtual unsigned listClasses(mzIUnknown* callback, int* changeCounter) = 0;                        // 4
};

// Exception objects of failed component calls; a chain through getInner.
struct mzIException : mzIUnknown {
    virtual unsigned getSource(mzComStringC& out) = 0;                   // 3
    virtual unsigned getDescription(mzComStringC& out) = 0;              // 4
    virtual unsigned getInner(mzComPtrT<mzIException>& out) = 0;         // 5
    virtual unsigned setInner(mzIUnknown* exception) = 0;                // 6
    virtual unsigned getCode(int& out) = 0;                              // 7
};

MZ_INTERFACE_ID(mzIDispatch, IID_mzIDispatch)
MZ_INTERFACE_ID(mzIClassFactory, IID_mzIClassFactory)
MZ_INTERFACE_ID(mzIException, IID_mzIException)

// ---------------------------------------------------------------------------
// Reference-counting bases.

// The reference count of a component object.
class mzComRefObjectC {
public:
    mzComRefObjectC() noexcept : refCount_(0) {}
    mzComRefObjectC(const mzComRefObjectC&) noexcept : refCount_(0) {}
    mzComRefObjectC& operator=(const mzComRefObjectC&) noexcept { return *this; }

    // Atomic increment and decrement; return the new count.
    LONG incrementRefCount() { return atomicAdd(&refCount_, 1); }
    LONG decrementRefCount() { return atomicAdd(&refCount_, -1); }
    LONG refCount() const { return refCount_; }

protected:
    volatile LONG refCount_;
};

// Carried beside the count by every component class; the objects use the
// ordinary heap.
class PMemManager {};

// Base of the library's component objects. The count starts at 0: the first
// smart pointer that takes the object keeps it. An object aggregated into
// another forwards counting and unknown IDs to its outer object.
class mzComBaseC : public mzIUnknown, public mzComRefObjectC, public PMemManager {
public:
    mzComBaseC() noexcept : outer_(nullptr) {}
    mzComBaseC(const mzComBaseC&) = delete;
    mzComBaseC& operator=(const mzComBaseC&) = delete;

    // "mzIUnknown" answers the controlling object; any other ID goes to the
    // outer object when there is one, else the result is 1 and the cell is
    // left as it was.
    unsigned QueryInterface(const mzIIDS& id, mzIUnknown** cell) override;
    int AddRef() override;
    // At 0 the count is set back to 1 (references taken and dropped during
    // destruction cannot destroy the object twice), finalRelease runs, then
    // the object is deleted; returns 0.
    int Release() override;
    virtual ~mzComBaseC();
    // Called just before destruction; does nothing by default.
    virtual void finalRelease();

    // Stores the outer object only when none is set; true when it was stored.
    bool setOuter(mzIUnknown* outer);
    // The outer object when set, else the object itself.
    mzIUnknown* controllingObject();
    bool hasOuter() const { return outer_ != nullptr; }

protected:
    mzIUnknown* volatile outer_;
};

// The three mzIUnknown operations of a class that implements further
// interfaces beside mzComBaseC, forwarded to mzComBaseC (each further
// interface brings its own table whose first slots need them).
#define MZCOM_FORWARD_REFCOUNT_TO_BASE()                            \
    int AddRef() override { return mzComBaseC::AddRef(); }          \
    int Release() override { return mzComBaseC::Release(); }

// mzComBaseC with an mzIDispatch sub-object; a derived class supplies
// invokeByName.
class mzComDispatchBaseC : public mzComBaseC, public mzIDispatch {
public:
    // Empties the cell, answers "mzIDispatch" with the dispatch sub-object and
    // passes every other ID to mzComBaseC.
    unsigned QueryInterface(const mzIIDS& id, mzIUnknown** cell) override;
    MZCOM_FORWARD_REFCOUNT_TO_BASE()

    mzIDispatch* dispatchInterface() { return static_cast<mzIDispatch*>(this); }
};

// Implementation wrapper of the interface I for the class T:
//
//   class mzComExceptionC : public defMZCOMWrapperNewT<mzComExceptionC, mzIException> { ... };
//
// Slot order: QueryInterface, AddRef, Release, the operations of I, the
// destructor. The count starts at 0. QueryInterface empties the cell, answers
// "mzIUnknown" and I's ID with the object and returns 1 for every other ID;
// Release deletes the object when the count reaches 0.
template <class T, class I>
class defMZCOMWrapperNewT : public I, public mzComRefObjectC, public PMemManager {
public:
    typedef I wrappedInterface;

    unsigned QueryInterface(const mzIIDS& id, mzIUnknown** cell) override {
        if (!cell) return 1;
        if (mzIUnknown* old = *cell) {
            *cell = nullptr;
            old->Release();
        }
        if (id == IID_mzIUnknown() || id == mzInterfaceIdT<I>::id()) {
            I* self = this;
            self->AddRef();
            *cell = self;
            return 0;
        }
        return 1;
    }
    int AddRef() override { return incrementRefCount(); }
    int Release() override {
        LONG n = decrementRefCount();
        if (n == 0) delete this;
        return n;
    }
    virtual ~defMZCOMWrapperNewT() = default;

    I* interfacePointer() { return this; }

protected:
    defMZCOMWrapperNewT() = default;
};
