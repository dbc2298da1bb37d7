// Identifier records (comparison, ordering, text forms, unique identifiers),
// the reference-counting bases and the smart pointers.
#include "mzComBase.h"

#include <windows.h>

#include <atomic>
#include <cstring>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "mzComString.h"
#include "vtableSlot.h"

using testsupport::vtableSlot;

namespace {

// Builds a byte-form record from a literal list. The vector gives fromBytes a contiguous buffer
// and its count, so {0x0a, 0xff} yields the record whose text is "0002:0aff".
mzIIDS bytesRecord(std::initializer_list<unsigned char> bytes) {
    std::vector<unsigned char> data(bytes);
    mzIIDS r;
    r.fromBytes(data.data(), unsigned(data.size()));
    return r;
}

// Turns a record's text form into a std::string so expectations compare plain text, such as
// "0000:mzIDispatch" for a name record.
std::string textOf(const mzIIDS& r) { return r.toString().toStdString(); }

// A component object that records what happens to it.
struct probeCountsS {
    // Raised on each finalRelease call. The counting test expects 1 after the last Release, even
    // though finalRelease there takes and drops a reference of its own.
    int finalReleases = 0;
    // Raised by the destructor. It reads 0 while references remain and 1 once the last one has
    // gone.
    int destroyed = 0;
};

class probeC : public mzComBaseC {
public:
    // counts must outlive the object, since the destructor and finalRelease both write through it.
    // touchInFinalRelease makes teardown take and drop a reference.
    explicit probeC(probeCountsS* counts, bool touchInFinalRelease = false)
        : counts_(counts), touch_(touchInFinalRelease) {}
    ~probeC() override { ++counts_->destroyed; }
    void finalRelease() override {
        ++counts_->finalReleases;
        // References taken and dropped while tearing down must not destroy
        // the object a second time.
        if (touch_) {
            // Raises the count from zero during teardown and lowers it again. The counting test
            // then checks that destroyed still ends at 1.
            AddRef();
            Release();
        }
    }

private:
    probeCountsS* counts_;
    bool touch_;
};

// An interface of the test and an object answering it through the wrapper.
struct mzITestProbe : mzIUnknown {
    // Fills *out and returns a status. The wrapped probe writes 7 and returns 0.
    virtual unsigned ping(int* out) = 0;
};
MZ_DECLARE_IID_RECORD(mzITestProbe)

}  // namespace

MZ_INTERFACE_ID(mzITestProbe, IID_mzITestProbe)

namespace {

// The wrapper template supplies counting and QueryInterface. The tests show it answers mzIUnknown
// at the interface pointer's own address and gives nothing for mzIException.
class wrappedProbeC : public defMZCOMWrapperNewT<wrappedProbeC, mzITestProbe> {
public:
    explicit wrappedProbeC(int* destroyed) : destroyed_(destroyed) {}
    // The destruction count goes to an int the caller owns, so a test can see which release of
    // several smart pointers deletes the object.
    ~wrappedProbeC() override { ++*destroyed_; }
    unsigned ping(int* out) override {
        *out = 7;
        return 0;
    }

private:
    int* destroyed_;
};

class dispatchProbeC : public mzComDispatchBaseC {
public:
    explicit dispatchProbeC(int* destroyed) : destroyed_(destroyed) {}
    ~dispatchProbeC() override { ++*destroyed_; }
    // Every invocation returns 1; the tests exercise only counting, the dispatch interface and
    // QueryInterface.
    unsigned invokeByName(const mzComStringC&, unsigned, const mzComVariantArrayC&, mzComVariantC&,
                          mzComPtrT<mzIException>&) override {
        return 1;
    }

private:
    int* destroyed_;
};

}  // namespace

// The left record decides case sensitivity. A left name starting with "mzI" compares
// case-sensitively and any other left name ignores case, so the first two rows differ only in
// order yet give opposite answers.
TEST(ComIds, ComparisonRulesLeftRecordDecides) {
    struct caseS {
        const char* left;
        const char* right;
        bool equal;
    };
    const caseS table[] = {
        {"mzIUnknown", "MZIUNKNOWN", false},  // "mzI" on the left: case-sensitive
        {"MZIUNKNOWN", "mzIUnknown", true},
        {"mzIDispatch", "mzIDispatch", true},
        {"iface.configservice", "IFACE.CONFIGSERVICE", true},
        {"IFACE.CONFIGSERVICE", "iface.configservice", true},
        {"iface.configservice", "iface.commservice", false},
        {"", "", true},
    };
    for (const auto& c : table) {
        EXPECT_EQ(mzIIDS(c.left) == mzIIDS(c.right), c.equal) << c.left << " == " << c.right;
    }

    // Ordering ignores case for every name, so such names are one map key.
    std::map<mzIIDS, int> keys;
    // Both spellings share one key because ordering folds case even where equality would not.
    keys[mzIIDS("mzIDispatch")] = 1;
    keys[mzIIDS("MZIDISPATCH")] = 2;
    EXPECT_EQ(keys.size(), 1u);
    // After case folding, compare gives -1 for "alpha" against "BETA" and 1 for "beta" against
    // "ALPHA".
    EXPECT_EQ(mzIIDS("alpha").compare(mzIIDS("BETA")), -1);
    EXPECT_EQ(mzIIDS("beta").compare(mzIIDS("ALPHA")), 1);

    // 31-character cut.
    std::string forty(40, 'x');
    // Fills the 40 characters with a to z, then a to n, so the cut after 31 characters is visible
    // in the stored name.
    for (int i = 0; i < 40; ++i) forty[i] = char('a' + i % 26);
    mzIIDS cut(forty.c_str());
    EXPECT_EQ(std::string(cut.name), forty.substr(0, 31));
    std::string other = forty.substr(0, 31) + "DIFFERENT";
    // Only the first 31 characters are stored, so a name that differs only after them compares
    // equal.
    EXPECT_TRUE(cut == mzIIDS(other.c_str()));
    // A null name gives an empty stored name.
    EXPECT_EQ(mzIIDS(static_cast<const char*>(nullptr)).name[0], 0);

    // Byte form against name form and other lengths.
    mzIIDS three = bytesRecord({0xff, 0xff, 0xff});
    mzIIDS four = bytesRecord({0x00, 0x00, 0x00, 0x00});
    mzIIDS named("abc");
    // A byte record and a name record compare unequal in either order.
    EXPECT_FALSE(three == named);
    EXPECT_FALSE(named == three);
    // Across lengths, the shorter record orders first even with larger bytes: three 0xff bytes
    // come before four zero bytes.
    EXPECT_TRUE(three < four);
    EXPECT_FALSE(four < three);
    EXPECT_TRUE(bytesRecord({1, 2}) == bytesRecord({1, 2}));
    EXPECT_FALSE(bytesRecord({1, 2}) == bytesRecord({1, 3}));

    EXPECT_TRUE(mzIIDS("mzIDispatch").equalsName("MZIDISPATCH"));
    EXPECT_FALSE(three.equalsName(""));
}

TEST(ComIds, TextFormsParseAndRefuse) {
    // The text form is four hex digits of the byte length and a colon, followed by the name
    // (length 0000) or by two lowercase hex digits per byte.
    EXPECT_EQ(textOf(mzIIDS("mzIDispatch")), "0000:mzIDispatch");
    EXPECT_EQ(textOf(bytesRecord({0x0a, 0xff})), "0002:0aff");

    mzIIDS parsed;
    // Uppercase hex is accepted, and the name buffer is zero-terminated after the two bytes, as
    // name[2] checks.
    ASSERT_TRUE(parsed.fromString("0002:0AFF", 9));
    EXPECT_TRUE(parsed == bytesRecord({0x0a, 0xff}));
    EXPECT_EQ(parsed.name[2], 0);

    ASSERT_TRUE(parsed.fromString(mzComStringC("0000:iface.commservice")));
    EXPECT_TRUE(parsed == mzIIDS("iface.commservice"));
    // A name parsed from text has length 0, the same as a record built from a name.
    EXPECT_EQ(parsed.length, 0u);

    // Round trip of a full 32-byte record.
    std::vector<unsigned char> full(32);
    // The bytes i*7+1 vary across the record. 32 bytes is written as 0x20, hence the prefix
    // "0020:".
    for (int i = 0; i < 32; ++i) full[i] = (unsigned char)(i * 7 + 1);
    mzIIDS big;
    big.fromBytes(full.data(), 32);
    std::string bigText = textOf(big);
    EXPECT_EQ(bigText.substr(0, 5), "0020:");
    mzIIDS back;
    ASSERT_TRUE(back.fromString(bigText.c_str(), unsigned(bigText.size())));
    EXPECT_TRUE(back == big);

    struct badS {
        const char* text;
        const char* why;
    };
    // Every malformed text must be refused; the why string names the case when an expectation
    // fails.
    for (const auto& c : {badS{"0002:0a", "second byte missing"}, badS{"12345", "no colon in fifth place"},
                          badS{"00g2:0aff", "length digit not hexadecimal"}, badS{"0002:0axf", "byte not hexadecimal"},
                          badS{"", "empty"}, badS{"0000", "too short"}}) {
        mzIIDS r;
        EXPECT_FALSE(r.fromString(c.text, unsigned(std::strlen(c.text)))) << c.why;
    }
    // A null text is refused even when a nonzero length is given.
    EXPECT_FALSE(parsed.fromString(nullptr, 5));

    // A length field above 32 is refused and the record keeps its content.
    mzIIDS kept("keep.me");
    // 0x21 is 33, one over the 32-byte limit. The parse fails and the record still equals
    // "keep.me" with length 0.
    std::string tooLong = "0021:" + std::string(66, '0');
    EXPECT_FALSE(kept.fromString(tooLong.c_str(), unsigned(tooLong.size())));
    EXPECT_TRUE(kept == mzIIDS("keep.me"));
    EXPECT_EQ(kept.length, 0u);
    std::string huge = "ffff:00";
    EXPECT_FALSE(kept.fromString(huge.c_str(), unsigned(huge.size())));
    // For "ffff:00" the test requires only a refusal and a length still within 32.
    EXPECT_LE(kept.length, 32u);
}

TEST(ComIds, UniqueIdentifiers) {
    mzIIDS untouched("before");
    // Here a seven-character prefix and a null prefix both return 1 and leave the record as it
    // was; the three- and six-character prefixes below are accepted.
    EXPECT_EQ(mzComCreateUniqueId("sevench", untouched), 1u);
    EXPECT_TRUE(untouched == mzIIDS("before"));
    EXPECT_EQ(mzComCreateUniqueId(nullptr, untouched), 1u);

    mzIIDS a, b;
    ASSERT_EQ(mzComCreateUniqueId("abc", a), 0u);
    ASSERT_EQ(mzComCreateUniqueId("abc", b), 0u);
    EXPECT_GT(a.length, 0u);
    EXPECT_LE(a.length, 32u);
    // An accepted identifier starts with the prefix and a colon, is zero-terminated at its length,
    // and differs between two calls on one thread.
    EXPECT_EQ(std::string(a.name, 4), "abc:");
    EXPECT_EQ(std::strlen(a.name), a.length);
    EXPECT_FALSE(a == b);

    ASSERT_EQ(mzComCreateUniqueId("sixsix", a), 0u);
    EXPECT_EQ(std::string(a.name, 7), "sixsix:");

    // Identifiers made on another thread differ through the thread ID.
    mzIIDS fromThread;
    // The identifier made on a second thread is compared with one made on this thread.
    std::thread([&] { mzComCreateUniqueId("abc", fromThread); }).join();
    EXPECT_FALSE(fromThread == b);
}

TEST(ComBase, CountingFinalReleaseAndQueryInterface) {
    probeCountsS counts;
    probeC* probe = new probeC(&counts, true);
    EXPECT_EQ(probe->refCount(), 0);
    // A new object starts at count 0, so the first AddRef returns 1.
    EXPECT_EQ(probe->AddRef(), 1);
    EXPECT_EQ(probe->AddRef(), 2);
    EXPECT_EQ(probe->Release(), 1);

    // An unsupported ID answers 1 and leaves the cell's previous content.
    probeCountsS otherCounts;
    mzComPtrT<mzIUnknown> cell(new probeC(&otherCounts));
    mzIUnknown* previous = cell.get();
    // An unsupported ID returns 1 without releasing what the cell holds, so the other probe stays
    // at count 1.
    EXPECT_EQ(probe->QueryInterface(mzIIDS("mzIDispatch"), cell.cell()), 1u);
    EXPECT_EQ(cell.get(), previous);
    EXPECT_EQ(static_cast<probeC*>(previous)->refCount(), 1);

    // "mzIUnknown" answers the object itself and releases the cell's old pointer.
    EXPECT_EQ(probe->QueryInterface(IID_mzIUnknown(), cell.cell()), 0u);
    EXPECT_EQ(cell.get(), static_cast<mzIUnknown*>(probe));
    // Filling the cell released its previous object, which destroyed it, and took a reference on
    // probe, raising its count from 1 to 2.
    EXPECT_EQ(otherCounts.destroyed, 1);
    EXPECT_EQ(probe->refCount(), 2);

    cell.release();
    EXPECT_EQ(counts.destroyed, 0);
    // The last Release returns 0, runs finalRelease once and deletes the object.
    EXPECT_EQ(probe->Release(), 0);
    EXPECT_EQ(counts.finalReleases, 1);
    EXPECT_EQ(counts.destroyed, 1);
}

TEST(ComBase, AggregatedObjectForwardsToItsOuter) {
    probeCountsS outerCounts, innerCounts;
    mzComPtrT<mzIUnknown> outer(new probeC(&outerCounts));
    probeC* inner = new probeC(&innerCounts);
    EXPECT_FALSE(inner->hasOuter());
    EXPECT_EQ(inner->controllingObject(), static_cast<mzIUnknown*>(inner));
    // setOuter succeeds only the first time. After it, AddRef, Release and QueryInterface on the
    // inner object act on the outer object.
    EXPECT_TRUE(inner->setOuter(outer.get()));
    EXPECT_FALSE(inner->setOuter(static_cast<mzIUnknown*>(inner)));  // only the first one is kept
    EXPECT_EQ(inner->controllingObject(), outer.get());

    auto outerProbe = static_cast<probeC*>(outer.get());
    // AddRef on the inner object returns the outer count: 1 from the outer pointer plus this
    // reference.
    EXPECT_EQ(inner->AddRef(), 2);  // the outer object's count
    EXPECT_EQ(outerProbe->refCount(), 2);
    EXPECT_EQ(inner->Release(), 1);

    mzComPtrT<mzIUnknown> asked;
    // Asking the inner object for mzIUnknown yields the outer object's identity.
    EXPECT_EQ(inner->QueryInterface(IID_mzIUnknown(), asked.cell()), 0u);
    EXPECT_EQ(asked.get(), outer.get());
    asked.release();
    // Other IDs go to the outer object, which does not know them either.
    EXPECT_EQ(inner->QueryInterface(IID_mzIDispatch(), asked.cell()), 1u);
    EXPECT_FALSE(asked);

    // The inner object's own count was never used, so it is deleted directly; the outer object
    // lives on until its pointer releases it.
    delete inner;  // an aggregated part is owned by its outer object
    EXPECT_EQ(innerCounts.destroyed, 1);
    outer.release();
    EXPECT_EQ(outerCounts.destroyed, 1);
}

TEST(ComBase, DispatchBaseAndWrapper) {
    int destroyed = 0;
    // The cast through mzComBaseC picks its mzIUnknown base. Building the dispatch pointer from
    // object queries and takes a second reference, hence count 2.
    mzComPtrT<mzIUnknown> object(static_cast<mzComBaseC*>(new dispatchProbeC(&destroyed)));
    mzComPtrT<mzIDispatch> dispatch(object);
    ASSERT_TRUE(dispatch);
    auto* probe = static_cast<dispatchProbeC*>(static_cast<mzComBaseC*>(object.get()));
    EXPECT_EQ(dispatch.get(), probe->dispatchInterface());
    EXPECT_EQ(probe->refCount(), 2);
    // Counting through the dispatch table reaches the same count.
    dispatch->AddRef();
    EXPECT_EQ(probe->refCount(), 3);
    dispatch->Release();

    // Its QueryInterface empties the cell first, also for an unknown ID.
    mzComPtrT<mzIUnknown> cell(object);
    // The dispatch QueryInterface first releases the copy in the cell, bringing the count back to
    // 2, and then finds the ID unsupported.
    EXPECT_EQ(dispatch->QueryInterface(mzIIDS("mzIClassFactory"), cell.cell()), 1u);
    EXPECT_FALSE(cell);
    EXPECT_EQ(probe->refCount(), 2);
    object.release();
    dispatch.release();
    // The object is destroyed only after both pointers have released it.
    EXPECT_EQ(destroyed, 1);

    int wrappedGone = 0;
    mzComPtrT<mzITestProbe> wrapped(static_cast<mzITestProbe*>(new wrappedProbeC(&wrappedGone)));
    int answer = 0;
    EXPECT_EQ(wrapped->ping(&answer), 0u);
    EXPECT_EQ(answer, 7);
    mzComPtrT<mzIUnknown> unknown(wrapped);
    // The wrapper answers mzIUnknown at the same address as the interface pointer.
    EXPECT_EQ(static_cast<void*>(unknown.get()), static_cast<void*>(wrapped.get()));
    mzComPtrT<mzIException> notAnswered(wrapped);
    EXPECT_FALSE(notAnswered);
    unknown.release();
    // unknown held its own reference, so releasing it leaves the object alive until wrapped
    // releases too.
    EXPECT_EQ(wrappedGone, 0);
    wrapped.release();
    EXPECT_EQ(wrappedGone, 1);

    // Slots of the library's interfaces.
    EXPECT_EQ(vtableSlot(&mzIDispatch::invokeByName), 3);
    EXPECT_EQ(vtableSlot(&mzIClassFactory::createInstance), 3);
    EXPECT_EQ(vtableSlot(&mzIClassFactory::listClasses), 4);
    EXPECT_EQ(vtableSlot(&mzIException::getSource), 3);
    EXPECT_EQ(vtableSlot(&mzIException::getDescription), 4);
    EXPECT_EQ(vtableSlot(&mzIException::getInner), 5);
    EXPECT_EQ(vtableSlot(&mzIException::setInner), 6);
    EXPECT_EQ(vtableSlot(&mzIException::getCode), 7);
    EXPECT_EQ(vtableSlot(&mzIByteReceiver::receive), 3);
    EXPECT_EQ(vtableSlot(&mzIWCharReceiver::receive), 3);
}

TEST(ComPtr, ReleaseAssignmentAndQueries) {
    // Releasing an empty pointer returns 0 and calls nothing.
    mzComPtrT<mzIUnknown> empty;
    // release and reset on an empty pointer both return 0.
    EXPECT_EQ(empty.release(), 0);
    EXPECT_EQ(empty.reset(), 0);

    probeCountsS counts;
    probeC* raw = new probeC(&counts);
    mzComPtrT<mzIUnknown> a(static_cast<mzIUnknown*>(raw));
    EXPECT_EQ(raw->refCount(), 1);

    // Self-assignment changes no count.
    mzComPtrT<mzIUnknown>& alias = a;
    a = alias;
    EXPECT_EQ(raw->refCount(), 1);
    mzComPtrT<mzIUnknown> b(a);
    // b and a already hold raw, so this assignment leaves the count at 2.
    b = a;
    EXPECT_EQ(raw->refCount(), 2);

    probeCountsS otherCounts;
    probeC* other = new probeC(&otherCounts);
    // Assigning a raw pointer takes a reference on other and drops b's reference on raw, bringing
    // raw from 2 to 1.
    b = static_cast<mzIUnknown*>(other);
    EXPECT_EQ(raw->refCount(), 1);
    EXPECT_EQ(other->refCount(), 1);
    // Assigning nullptr drops other's only reference, which destroys it.
    b = nullptr;
    EXPECT_EQ(otherCounts.destroyed, 1);

    // Moves pass the pointer on without counting.
    mzComPtrT<mzIUnknown> moved(static_cast<mzComPtrT<mzIUnknown>&&>(a));
    EXPECT_FALSE(a);
    EXPECT_EQ(raw->refCount(), 1);
    mzComPtrT<mzIUnknown> target;
    // moveHandle passes the pointer from moved into target and empties moved; the count stays at
    // 1.
    moveHandle(target, moved);
    EXPECT_FALSE(moved);
    EXPECT_EQ(target.get(), static_cast<mzIUnknown*>(raw));
    EXPECT_EQ(raw->refCount(), 1);

    // Queries for another interface: null when not answered, reset on failure.
    mzComPtrT<mzIDispatch> dispatch(target);
    EXPECT_FALSE(dispatch);
    mzComPtrT<mzIUnknown> filled(target);
    // queryAssign from null returns 1 and empties the target.
    EXPECT_EQ(filled.queryAssign(static_cast<mzIUnknown*>(nullptr)), 1u);
    EXPECT_FALSE(filled);
    EXPECT_EQ(filled.queryAssign(target), 0u);
    EXPECT_EQ(filled.get(), target.get());
    EXPECT_EQ(raw->refCount(), 2);
    int destroyed = 0;
    mzComPtrT<mzIDispatch> wrongKind(static_cast<mzComBaseC*>(new dispatchProbeC(&destroyed)));
    ASSERT_TRUE(wrongKind);
    mzComPtrT<mzITestProbe> probeIface;
    // The dispatch object does not answer the test interface, so queryAssign returns 1 and leaves
    // the pointer empty.
    EXPECT_EQ(probeIface.queryAssign(wrongKind), 1u);
    EXPECT_FALSE(probeIface);
    wrongKind.release();
    EXPECT_EQ(destroyed, 1);

    // release returns the count that remains: filled's release leaves 1, and target's leaves 0 and
    // destroys the probe.
    EXPECT_EQ(filled.release(), 1);
    EXPECT_EQ(target.release(), 0);
    EXPECT_EQ(counts.destroyed, 1);
}

// In each round four threads release the same pointer at once. The count must drop from 2 to 1
// only once, so only one of the racing releases may reach the object.
TEST(ComPtr, ConcurrentReleasesReleaseOnce) {
    probeCountsS counts;
    mzComPtrT<mzIUnknown> keeper(static_cast<mzIUnknown*>(new probeC(&counts)));
    auto* probe = static_cast<probeC*>(keeper.get());
    for (int round = 0; round < 30; ++round) {
        mzComPtrT<mzIUnknown> shared(keeper);
        ASSERT_EQ(probe->refCount(), 2);
        std::atomic<bool> go{false};
        std::vector<std::thread> threads;
        for (int t = 0; t < 4; ++t) {
            threads.emplace_back([&] {
                // Spinning on go lets all four threads start their release as close together as
                // possible.
                while (!go.load()) {
                }
                shared.release();
            });
        }
        go = true;
        for (auto& t : threads) t.join();
        ASSERT_EQ(probe->refCount(), 1) << "round " << round;
        ASSERT_FALSE(shared);
    }
    keeper.release();
    EXPECT_EQ(counts.destroyed, 1);
}

TEST(ComPtr, ObjectAndProxyPointers) {
    probeCountsS counts;
    {
        // mzComObjPtrT holds the concrete class and counts like mzComPtrT: the copy gives 2, and
        // assigning the same object again keeps 2.
        mzComObjPtrT<probeC> obj(new probeC(&counts));
        EXPECT_EQ(obj->refCount(), 1);
        mzComObjPtrT<probeC> copy(obj);
        EXPECT_EQ(obj->refCount(), 2);
        copy = obj;
        EXPECT_EQ(obj->refCount(), 2);
        // A second release on the already emptied copy returns 0.
        EXPECT_EQ(copy.release(), 1);
        EXPECT_EQ(copy.release(), 0);
    }
    EXPECT_EQ(counts.destroyed, 1);

    probeCountsS p1, p2;
    probeC* first = new probeC(&p1);
    probeC* second = new probeC(&p2);
    {
        ProxyPtrT<probeC> proxy;
        // The proxy takes first's only reference. Assigning second later releases first, which
        // destroys it, and adds a reference to second.
        proxy = first;
        EXPECT_EQ(first->refCount(), 1);
        proxy = first;  // the same pointer again: no change
        EXPECT_EQ(first->refCount(), 1);
        ProxyPtrT<probeC> other(second);
        proxy = second;
        EXPECT_EQ(p1.destroyed, 1);
        EXPECT_EQ(second->refCount(), 2);
        // nullptr releases the proxy's reference. Assigning the other proxy then shares second
        // again, and leaving the block drops both references, which destroys it.
        proxy = nullptr;
        EXPECT_FALSE(proxy);
        EXPECT_EQ(second->refCount(), 1);
        proxy = other;
        EXPECT_EQ(second->refCount(), 2);
    }
    EXPECT_EQ(p2.destroyed, 1);
}
