// Scripting objects: the tear-offs they hand out and the owner references
// those hold, aggregation under a controlling object, the thread modes and
// owner thread rules, the native pointer check, weak references, the
// recursive object lock, destruction exactly once, and the remote-connection
// records.
#include "proxyObject.h"

#include <atomic>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engineTestHelpers.h"
#include "mzComException.h"
#include "mzComLog.h"
#include "proxyObjectPrivate.h"
#include "proxyTestClasses.h"
#include "vtableSlot.h"

using namespace proxytest;
using testsupport::vtableSlot;

namespace proxytest {

// A shape that tells when it is destroyed.
class probeC : public testShapeC {
public:
    // Stores the caller's counter; the counter must outlive the object, since the destructor
    // writes through this pointer.
    explicit probeC(int* destroyed) : destroyed_(destroyed) {}
    // Adds one per destruction, so the tests can check for 0 while references remain and exactly 1
    // after the last one goes.
    ~probeC() override { ++*destroyed_; }

private:
    // Not owned: it points at a local of the test that made the object.
    int* destroyed_;
};

// A shape whose destructor hands the object to a helper that takes and drops
// a reference, as a destructor that logs through a smart pointer would.
class selfTouchingC : public testShapeC {
public:
    explicit selfTouchingC(int* destroyed) : destroyed_(destroyed) {}
    // Counts first, then wraps this in a smart pointer and releases it again while the destructor
    // runs; the test that uses this class expects the counter to stay at 1, so that reference must
    // not start a second destruction.
    ~selfTouchingC() override {
        ++*destroyed_;
        mzComPtrT<mzIDispatch> again(static_cast<mzIDispatch*>(this));
        again.release();
    }

private:
    int* destroyed_;
};

// A controlling object: answers "mzIUnknown" and "mzIException".
class outerC : public mzComExceptionC {
public:
    // Passes "outer" as both strings to the exception base; the aggregation tests use it only for
    // its identity, its reference count and its answer to IID_mzIException.
    outerC() : mzComExceptionC(mzComStringC("outer"), mzComStringC("outer")) {}
};

}  // namespace proxytest

namespace {

// Queries id into holder and returns the result cast to I; holder owns the reference, so the
// returned pointer is valid only while holder keeps it. A nonzero query result gives nullptr.
template <class I>
I* queried(mzIUnknown* object, mzComPtrT<mzIUnknown>& holder, const mzIIDS& id) {
    if (object->QueryInterface(id, holder.cell()) != 0) return nullptr;
    return static_cast<I*>(holder.get());
}

// A raw new object starts with no references here, so the count of 2 after two queries is exactly
// the two tear-offs' owner references; dropping the first leaves 1, and dropping the second
// destroys the object.
TEST(ProxyObjectTest, EachQueryOfATearOffMakesANewObjectThatHoldsTheOwner) {
    const mzIIDS* ids[] = {&IID_mzIComNativePointer(), &IID_mzIThreadAffinity(), &IID_mzIThreadCreatorInfo(),
                           &IID_mzIComExternalConnection(), &IID_mzIWeakReferable()};
    for (const mzIIDS* id : ids) {
        SCOPED_TRACE(id->name);
        int destroyed = 0;
        auto* proxy = new probeC(&destroyed);
        mzComPtrT<mzIUnknown> first, second;
        ASSERT_EQ(proxy->QueryInterface(*id, first.cell()), 0u);
        ASSERT_EQ(proxy->QueryInterface(*id, second.cell()), 0u);
        // Each query makes a new tear-off rather than handing back a cached one.
        EXPECT_NE(first.get(), second.get());
        // The tear-off is a separate object, not the owner's dispatch interface.
        EXPECT_NE(static_cast<void*>(first.get()), static_cast<void*>(static_cast<mzIDispatch*>(proxy)));
        EXPECT_EQ(proxy->refCount(), 2);
        // A tear-off answers the owner's identity.
        mzComPtrT<mzIUnknown> identity;
        ASSERT_EQ(first->QueryInterface(IID_mzIUnknown(), identity.cell()), 0u);
        EXPECT_EQ(static_cast<void*>(identity.get()), static_cast<void*>(static_cast<mzIDispatch*>(proxy)));
        // Released first, so that only the two tear-offs hold the owner for the counts that
        // follow.
        identity.release();
        first.release();
        EXPECT_EQ(destroyed, 0);
        EXPECT_EQ(proxy->refCount(), 1);
        second.release();
        EXPECT_EQ(destroyed, 1);
    }
}

// The destroyed counter is checked after the scope, once the holder's single reference is gone.
TEST(ProxyObjectTest, AnswersDispatchAndUnknownWithItselfAndNothingElse) {
    int destroyed = 0;
    {
        mzComPtrT<mzIDispatch> proxy(new probeC(&destroyed));
        mzIUnknown* self = proxy.get();
        mzComPtrT<mzIUnknown> cell;
        ASSERT_EQ(proxy->QueryInterface(IID_mzIDispatch(), cell.cell()), 0u);
        EXPECT_EQ(cell.get(), self);
        ASSERT_EQ(proxy->QueryInterface(IID_mzIUnknown(), cell.cell()), 0u);
        // The same cell is reused; each successful query overwrites it with the same self pointer.
        EXPECT_EQ(cell.get(), self);
        // An unknown ID leaves the cell as it was.
        EXPECT_EQ(proxy->QueryInterface(IID_mzIException(), cell.cell()), 1u);
        EXPECT_EQ(cell.get(), self);
        // A null cell gives the same failure code, 1.
        EXPECT_EQ(proxy->QueryInterface(IID_mzIException(), nullptr), 1u);
    }
    EXPECT_EQ(destroyed, 1);
}

// The proxy is aggregated under outer, then given one reference; outerBase is read after both, so
// the later outer counts are relative to that point.
TEST(ProxyObjectTest, AggregatedObjectAnswersItsOwnInterfacesAndTheOutersIdentity) {
    mzComPtrT<mzIException> outerHolder(new outerC);
    auto* outer = static_cast<outerC*>(outerHolder.get());
    int destroyed = 0;
    auto* proxy = new probeC(&destroyed);
    proxy->setOuterObject(outerHolder.get());
    proxy->AddRef();
    const LONG outerBase = outer->refCount();
    {
        mzComPtrT<mzIUnknown> dispatch, identity, foreign, affinity, viaTearOff;
        ASSERT_EQ(proxy->QueryInterface(IID_mzIDispatch(), dispatch.cell()), 0u);
        EXPECT_EQ(static_cast<void*>(dispatch.get()), static_cast<void*>(static_cast<mzIDispatch*>(proxy)));
        ASSERT_EQ(proxy->QueryInterface(IID_mzIUnknown(), identity.cell()), 0u);
        // The identity comes from the controlling object, not the proxy, while the dispatch query
        // above still returns the proxy itself.
        EXPECT_EQ(static_cast<void*>(identity.get()), static_cast<void*>(outer->interfacePointer()));
        EXPECT_EQ(proxy->getControllingObject(), identity.get());
        // An ID only the outer object knows.
        ASSERT_EQ(proxy->QueryInterface(IID_mzIException(), foreign.cell()), 0u);
        EXPECT_EQ(static_cast<void*>(foreign.get()), static_cast<void*>(outer->interfacePointer()));
        // Own tear-offs, whose queries go to the outer object.
        ASSERT_EQ(proxy->QueryInterface(IID_mzIThreadAffinity(), affinity.cell()), 0u);
        ASSERT_EQ(affinity->QueryInterface(IID_mzIUnknown(), viaTearOff.cell()), 0u);
        EXPECT_EQ(viaTearOff.get(), identity.get());
        // identity and foreign are the outer's pointers and do not count on the proxy.
        EXPECT_EQ(proxy->refCount(), 3);  // ours, dispatch and the tear-off's owner reference
    }
    // Counting goes to both objects.
    EXPECT_EQ(outer->refCount(), outerBase);
    // An aggregated AddRef raises the proxy's own count, 1 to 2, and also the outer's count by
    // one; Release moves both back.
    EXPECT_EQ(proxy->AddRef(), 2);
    EXPECT_EQ(outer->refCount(), outerBase + 1);
    EXPECT_EQ(proxy->Release(), 1);
    EXPECT_EQ(outer->refCount(), outerBase);
    // The last release destroys the proxy; outer then loses the proxy's reference as well, as the
    // check below expects.
    proxy->Release();
    EXPECT_EQ(destroyed, 1);
    // Our reference and the one the proxy kept on its controlling object.
    EXPECT_EQ(outer->refCount(), outerBase - 2);
}

// A variant built from a proxy pointer, or assigned one over an int, must hold the controlling
// object: the proxy itself when plain, the outer when aggregated, and null for a null pointer.
TEST(ProxyObjectTest, AVariantHoldsAProxyAsItsControllingObject) {
    mzComPtrT<mzIException> outerHolder(new outerC);
    auto* outer = static_cast<outerC*>(outerHolder.get());
    int destroyed = 0;
    auto* plain = new probeC(&destroyed);
    auto* aggregated = new probeC(&destroyed);
    // Aggregated before its first reference, so that the counts of both
    // objects move together from the start.
    aggregated->setOuterObject(outerHolder.get());
    // These holders take the first references, after the aggregation at the line above.
    mzComPtrT<mzIDispatch> plainHolder(static_cast<mzIDispatch*>(plain));
    mzComPtrT<mzIDispatch> aggregatedHolder(static_cast<mzIDispatch*>(aggregated));

    const struct {
        const char* what;
        probeC* proxy;
        mzIUnknown* expected;
    } cases[] = {
        {"plain proxy", plain, static_cast<mzIUnknown*>(static_cast<mzIDispatch*>(plain))},
        {"aggregated proxy", aggregated, outer->interfacePointer()},
        {"null proxy", nullptr, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        mzComVariantC constructed(c.proxy);
        mzComVariantC assigned(7);
        // Assignment over a variant that already holds 7 must give the same result as
        // construction.
        assigned = c.proxy;
        for (const mzComVariantC* v : {&constructed, &assigned}) {
            mzComPtrT<mzIUnknown> held;
            EXPECT_EQ(v->getObject(&held), 0u);
            EXPECT_EQ(static_cast<void*>(held.get()), static_cast<void*>(c.expected));
        }
    }
}

// Cases: a plain shape is owned by its making thread; disabling affinity or making it
// free-threaded gives owner 0, and only free-threaded is lock-free; a widget, whose class has a
// thread-safe method, gets owner 0 without any mode change.
TEST(ProxyObjectTest, OwnerThreadFollowsTheThreadModeAndTheClassMarks) {
    const uint64_t self = GetCurrentThreadId();
    struct caseS {
        const char* what;
        int mode;  // 0 as made, 1 affinity disabled, 2 free-threaded
        bool widget;
        uint64_t owner;
        bool lockFree;
    };
    const caseS cases[] = {
        {"bound", 0, false, self, false},
        {"affinity disabled", 1, false, 0, false},
        {"free-threaded", 2, false, 0, true},
        {"class with a thread-safe method", 0, true, 0, false},
    };
    for (const caseS& c : cases) {
        SCOPED_TRACE(c.what);
        mzComPtrT<mzIDispatch> holder(c.widget ? static_cast<proxyObjectC*>(new testWidgetC)
                                               : static_cast<proxyObjectC*>(new testShapeC));
        auto* proxy = static_cast<proxyObjectC*>(holder.get());
        if (c.mode == 1) proxy->disableThreadAffinity();
        if (c.mode == 2) proxy->makeFreeThreaded();
        mzComPtrT<mzIUnknown> a, ci;
        auto* affinity = queried<mzIThreadAffinity>(proxy, a, IID_mzIThreadAffinity());
        auto* creator = queried<mzIThreadCreatorInfo>(proxy, ci, IID_mzIThreadCreatorInfo());
        ASSERT_TRUE(affinity && creator);
        // Seeded with 77, so a getter that leaves the value unwritten fails the checks.
        uint64_t owner = 77, made = 77;
        EXPECT_EQ(affinity->getOwnerThreadId(owner), 0u);
        EXPECT_EQ(owner, c.owner);
        EXPECT_EQ(creator->getCreatorThreadId(made), 0u);
        // The creator stays this thread in every mode.
        EXPECT_EQ(made, self);
        EXPECT_EQ(creator->reserved3(), 1u);
        EXPECT_EQ(proxy->isLockFree(), c.lockFree);
    }
}

// The object is made on a worker and outlives it through holder; both its creator and its owner
// are the worker's thread id.
TEST(ProxyObjectTest, AnObjectMadeInAnotherThreadBelongsToThatThread) {
    mzComPtrT<mzIDispatch> holder;
    DWORD workerId = 0;
    {
        workerThreadC worker([&] { holder = mzComPtrT<mzIDispatch>(new testShapeC); });
        ASSERT_TRUE(worker.join(10000));
        // The id is read after join but before the worker object leaves this scope.
        workerId = worker.id();
    }
    auto* proxy = static_cast<proxyObjectC*>(holder.get());
    EXPECT_EQ(proxy->creatorThreadId(), uint64_t(workerId));
    EXPECT_EQ(proxy->ownerThreadId(), uint64_t(workerId));
    EXPECT_NE(proxy->ownerThreadId(), uint64_t(GetCurrentThreadId()));
}

TEST(ProxyObjectTest, NativePointerNeedsTheExactClassNameAndThisModulesToken) {
    mzComPtrT<mzIDispatch> holder(new testWidgetC);
    auto* widget = static_cast<testWidgetC*>(static_cast<proxyObjectC*>(holder.get()));
    struct caseS {
        const char* className;
        void* expected;
    };
    // Each class of the chain gives the object cast to that class, so base classes may give
    // another address; only exact letter case matches, and an empty name gives null.
    const caseS cases[] = {
        {"testWidgetC", widget},
        {"testShapeC", static_cast<testShapeC*>(widget)},
        {"proxyObjectC", static_cast<proxyObjectC*>(widget)},
        {"testwidgetc", nullptr},  // letter case counts
        {"testItemC", nullptr},    // not in the class chain
        {"", nullptr},
    };
    mzComPtrT<mzIUnknown> np;
    auto* native = queried<mzIComNativePointer>(widget, np, IID_mzIComNativePointer());
    ASSERT_NE(native, nullptr);
    for (const caseS& c : cases) {
        SCOPED_TRACE(c.className);
        EXPECT_EQ(widget->nativePointer(c.className), c.expected);
        // Seeded nonnull: with this module's token, an unknown name still writes null into out and
        // returns 1.
        void* out = reinterpret_cast<void*>(0x1);
        EXPECT_EQ(native->getNativePointer(c.className, &moduleToken, out), c.expected ? 0u : 1u);
        EXPECT_EQ(out, c.expected);
        // A foreign token gets nothing, even for a valid name.
        void* untouched = reinterpret_cast<void*>(0x2);
        // A token pointer other than &moduleToken, and a null one, gets code 1 for every name and
        // leaves the out value as it was.
        const int foreignToken = 0;
        EXPECT_EQ(native->getNativePointer(c.className, &foreignToken, untouched), 1u);
        EXPECT_EQ(native->getNativePointer(c.className, nullptr, untouched), 1u);
        EXPECT_EQ(untouched, reinterpret_cast<void*>(0x2));
    }
    mzComStringC name;
    EXPECT_EQ(native->getClassName(name), 0u);
    EXPECT_EQ(name.toStdString(), "testWidgetC");
    EXPECT_EQ(widget->className().toStdString(), "testWidgetC");
}

// The weak reference resolves only while the tear-off that gave it lives; the object itself is
// kept alive by keep throughout.
TEST(ProxyObjectTest, WeakReferenceResolvesWhileItsTearOffLivesAndNotAfter) {
    int destroyed = 0;
    auto* proxy = new probeC(&destroyed);
    mzComPtrT<mzIDispatch> keep(static_cast<mzIDispatch*>(proxy));
    mzComPtrT<mzIUnknown> w;
    auto* referable = queried<mzIWeakReferable>(proxy, w, IID_mzIWeakReferable());
    ASSERT_NE(referable, nullptr);
    mzComPtrT<mzIUnknown> firstRef, secondRef;
    ASSERT_EQ(referable->getWeakReference(firstRef.cell()), 0u);
    ASSERT_EQ(referable->getWeakReference(secondRef.cell()), 0u);
    EXPECT_EQ(firstRef.get(), secondRef.get());  // one weak reference per tear-off
    auto* weak = static_cast<mzIWeakRef*>(firstRef.get());

    // The weak reference answers itself for its own IDs only.
    mzComPtrT<mzIUnknown> probe;
    EXPECT_EQ(weak->QueryInterface(IID_mzIWeakRef(), probe.cell()), 0u);
    EXPECT_EQ(probe.get(), static_cast<mzIUnknown*>(weak));
    EXPECT_EQ(weak->QueryInterface(IID_mzIDispatch(), probe.cell()), 1u);
    EXPECT_FALSE(probe);

    mzComPtrT<mzIUnknown> resolved;
    ASSERT_EQ(weak->resolve(resolved.cell()), 0u);
    EXPECT_EQ(static_cast<void*>(resolved.get()), static_cast<void*>(static_cast<mzIDispatch*>(proxy)));
    resolved.release();
    // Counted after resolved is released, so the one-step drop below is the tear-off's owner
    // reference alone.
    const LONG before = proxy->refCount();
    w.release();  // the tear-off goes; the object stays alive through keep
    EXPECT_EQ(proxy->refCount(), before - 1);
    EXPECT_EQ(destroyed, 0);
    // Fails although the object is still alive: releasing the tear-off ended resolution.
    EXPECT_EQ(weak->resolve(resolved.cell()), 1u);
    EXPECT_FALSE(resolved);
    // A null cell also gives 1.
    EXPECT_EQ(weak->resolve(nullptr), 1u);
    secondRef.release();
    firstRef.release();  // the weak reference outlives its object harmlessly
    keep.release();
    EXPECT_EQ(destroyed, 1);
}

TEST(ProxyObjectTest, ObjectLockIsRecursivePerThreadAndIgnoresOtherHolders) {
    mzComPtrT<mzIDispatch> holder(new testShapeC);
    auto* proxy = static_cast<proxyObjectC*>(holder.get());
    proxyObjectCPrivate* p = proxy->privatePart();
    const LONG self = LONG(GetCurrentThreadId());

    // Count 1, owner this thread; the holder below raises it to 2 and lowers it back on leaving
    // its scope.
    proxy->lock();
    {
        proxyObjectLockHolderC again(proxy);
        EXPECT_EQ(p->lockCount, 2);
        EXPECT_EQ(p->lockOwnerThread, self);
    }
    EXPECT_EQ(p->lockCount, 1);

    // Another thread neither releases the lock nor gets it while it is held:
    // whenever it gets in, this thread must have let go first.
    std::atomic<bool> letGo{false}, entered{false}, enteredWhileHeld{false};
    eventC tried;
    workerThreadC worker([&] {
        // An unlock from a thread that does not own the lock must change neither the owner nor the
        // count.
        proxy->unlock();
        tried.set();
        proxy->lock();
        // letGo is set before the unlock at the end, so true here means the worker got in while
        // this thread still held the lock.
        enteredWhileHeld = !letGo.load();
        entered = true;
        proxy->unlock();
    });
    ASSERT_TRUE(tried.wait(10000));
    // The worker's unlock released nothing; give it the processor a few times
    // so that it tries while the lock is held (the check does not depend on it).
    EXPECT_EQ(p->lockOwnerThread, self);
    EXPECT_EQ(p->lockCount, 1);
    // Up to 20 yields for the worker to try; the outcome checks hold however many of them it gets.
    for (int i = 0; i < 20 && !entered.load(); ++i) SwitchToThread();
    EXPECT_EQ(p->lockOwnerThread, self);
    letGo = true;
    proxy->unlock();
    ASSERT_TRUE(worker.join(10000));
    EXPECT_TRUE(entered.load());
    EXPECT_FALSE(enteredWhileHeld.load()) << "the worker got the lock while this thread held it";
    // After the worker's own lock and unlock, the lock is fully free: owner 0, count 0.
    EXPECT_EQ(p->lockOwnerThread, 0);
    EXPECT_EQ(p->lockCount, 0);

    // Free-threaded objects have no lock; a null holder does nothing.
    proxy->makeFreeThreaded();
    proxy->lock();
    EXPECT_EQ(p->lockOwnerThread, 0);
    proxy->unlock();
    // Constructing and destroying a holder with null must not touch any object.
    proxyObjectLockHolderC nothing(nullptr);
}

TEST(ProxyObjectTest, ReferencesTakenDuringDestructionDoNotDestroyTwice) {
    int destroyed = 0;
    {
        // The only reference ends with this scope, which runs the self-touching destructor.
        mzComPtrT<mzIDispatch> holder(new selfTouchingC(&destroyed));
    }
    EXPECT_EQ(destroyed, 1);
}

TEST(ProxyObjectTest, RemoteConnectionsWriteOneRecordEach) {
    // Level 10000 on the channel, so both records are kept; the log is cleared so only this test's
    // records remain.
    enginetest::setLogLevel("tarvenn.libs.TeskCore.mzcom.proxyobj", 10000);
    enginetest::clearLog();
    mzComPtrT<mzIDispatch> holder(new testShapeC);
    mzComPtrT<mzIUnknown> c;
    auto* connection = queried<mzIComExternalConnection>(holder.get(), c, IID_mzIComExternalConnection());
    ASSERT_NE(connection, nullptr);
    // The text of each record is built from channel.toString, so the expected line is made the
    // same way.
    mzIIDS channel("remoteChannel");
    EXPECT_EQ(connection->addConnection(channel), 0u);
    // Adding and releasing the last connection each write one identical record, hence two equal
    // lines.
    EXPECT_EQ(connection->releaseConnection(channel, mzIComExternalConnectionReleaseLast), 0u);
    std::vector<std::string> lines;
    for (const auto& r : enginetest::logRecords())
        if (r.channel == "tarvenn.libs.TeskCore.mzcom.proxyobj")
            lines.push_back(std::to_string(r.level) + " " + r.text);
    const std::string expected = "10000 called on testShapeC for channel " + channel.toString().toStdString();
    EXPECT_EQ(lines, (std::vector<std::string>{expected, expected}));
}

TEST(ProxyObjectTest, OperationsKeepTheirSlots) {
    // These numbers pin the virtual-table layout; adding or reordering virtual members ahead of
    // one changes its slot and fails the matching check.
    EXPECT_EQ(vtableSlot(&proxyObjectC::invokeByName), 3);
    EXPECT_EQ(vtableSlot(&proxyObjectC::ownerThreadId), 4);
    EXPECT_EQ(vtableSlot(&proxyObjectC::nativePointer), 5);
    EXPECT_EQ(vtableSlot(&proxyObjectC::getClassInfo), 6);
    EXPECT_EQ(vtableSlot(&mzIComNativePointer::getNativePointer), 4);
    EXPECT_EQ(vtableSlot(&mzIThreadCreatorInfo::getCreatorThreadId), 4);
    EXPECT_EQ(vtableSlot(&mzIWeakRef::resolve), 3);
    EXPECT_EQ(vtableSlot(&mzIComExternalConnection::releaseConnection), 4);
}

}  // namespace
