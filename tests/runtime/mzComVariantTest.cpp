// Variants and variant lists over the core library stand-in's services: the
// empty and moved-from values, exact and converting reads, assignment across
// kinds, texts, element write-back, native vectors, values behind dispatch
// objects and script symbol references, bounded walks through cycles, and
// the fixed slots of the service tables. Every case checks that no variant,
// list or symbol of the stand-in outlives it.
#include "mzComVariant.h"

#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "engineTestHelpers.h"
#include "vtableSlot.h"

using testsupport::vtableSlot;

namespace {

// Live objects of the stand-in: "variant", "variantlist", "symbol".
int live(const char* kind) {
    auto fn = enginetest::standInExport<int (*)(const char*)>("tcTestLiveValues");
    return fn ? fn(kind) : -1;
}

std::string text(const mzComStringC& s) { return s.toStdString(); }

class VariantTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_NE(mzComVariantService(), nullptr);
        ASSERT_NE(mzComVariantArrayService(), nullptr);
        for (int k = 0; k < 3; ++k) before_[k] = live(kinds_[k]);
        ASSERT_NE(before_[0], -1) << "the stand-in has no instrumentation";
    }
    void TearDown() override {
        for (int k = 0; k < 3; ++k) EXPECT_EQ(live(kinds_[k]), before_[k]) << kinds_[k] << " objects leaked";
    }

private:
    const char* kinds_[3] = {"variant", "variantlist", "symbol"};
    int before_[3] = {};
};

// A dispatch object of the test whose default method (empty name) answers
// the value it is given, or a new object of its own class (an endless
// chain), and counts its calls.
class defaultMemberC : public mzComDispatchBaseC {
public:
    unsigned invokeByName(const mzComStringC& name, unsigned flags, const mzComVariantArrayC&, mzComVariantC& result,
                          mzComPtrT<mzIException>&) override {
        ++calls;
        if (!name.isEmpty() || flags != 1) return 1;
        if (endless) {
            auto* next = new defaultMemberC;
            next->endless = true;
            result = mzComPtrT<mzIDispatch>(next->dispatchInterface());
            return 0;
        }
        if (fail) {
            result = "partial";
            return 1;
        }
        result = answer;
        return 0;
    }

    mzComVariantC answer;
    bool endless = false;
    bool fail = false;
    int calls = 0;
};

mzComPtrT<mzIDispatch> newDispatch(mzComObjPtrT<defaultMemberC>& object) {
    object = new defaultMemberC;
    return mzComPtrT<mzIDispatch>(object->dispatchInterface());
}

mzIUnknown* identityOf(mzIUnknown* object) {
    mzComPtrT<mzIUnknown> unknown;
    mzComQueryUnknown(object, unknown);
    return unknown.get();  // kept alive by the caller's reference
}
mzIUnknown* heldIdentity(const mzComVariantC& v) {
    mzComPtrT<mzIUnknown> object;
    if (v.getObject(&object) != 0) return nullptr;
    return identityOf(object.get());
}

// The flag word of a stand-in symbol reference, set through its property.
void setSymbolFlags(mzScriptSymbolRefI* symbol, int flags) {
    mzComVariantArrayC arguments;
    arguments.append(flags);
    mzComVariantC result;
    mzComPtrT<mzIException> exception;
    ASSERT_EQ(symbol->invokeByName(mzComStringC("flags"), 4, arguments, result, exception), 0u);
}

}  // namespace

TEST_F(VariantTest, EmptyAndMovedFromValuesReadAsEmpty) {
    mzComVariantC empty;
    EXPECT_TRUE(empty.isEmpty());
    EXPECT_EQ(text(empty.asString()), "");
    mzComVariantArrayC list;
    list.append(1);
    EXPECT_NE(empty.getArray(&list), 0u);
    EXPECT_EQ(list.size(), 1);  // left as it was

    int variantsBefore = live("variant");
    {
        mzComVariantC source(7);
        mzComVariantC target(std::move(source));
        EXPECT_EQ(source.handle(), nullptr);
        EXPECT_TRUE(source.isEmpty());
        EXPECT_EQ(text(source.asString()), "");
        EXPECT_EQ(text(source.typeName()), "");
        EXPECT_FALSE(source.isNumber());
        EXPECT_FALSE(source == source);  // a null handle is unequal to anything
        int x = -1;
        EXPECT_EQ(source.getInt(&x), 1u);
        EXPECT_EQ(source.toInt(&x), 1u);
        EXPECT_EQ(x, -1);
        EXPECT_NE(source.getArray(&list), 0u);
        EXPECT_EQ(list.size(), 1);
        EXPECT_EQ(live("variant"), variantsBefore + 1);  // one handle between the two
    }
    EXPECT_EQ(live("variant"), variantsBefore);

    // A moved-from variant takes a value again.
    mzComVariantC reused(1);
    mzComVariantC keeper(std::move(reused));
    reused = 2.5;
    double d = 0;
    EXPECT_EQ(reused.getDouble(&d), 0u);
    EXPECT_EQ(d, 2.5);
}

TEST_F(VariantTest, ExactReadsTakeOnlyTheirOwnKindAndLeaveTheTargetOnAMismatch) {
    mzComVariantArrayC someList;
    someList.append("x");
    mzComObjPtrT<defaultMemberC> object;
    mzComPtrT<mzIDispatch> dispatch = newDispatch(object);
    struct caseS {
        const char* what;
        mzComVariantC value;
        const char* ownKind;
    };
    const caseS table[] = {
        {"int 3", mzComVariantC(3), "int"},          {"double 2.5", mzComVariantC(2.5), "double"},
        {"bool", mzComVariantC(true), "bool"},       {"string", mzComVariantC("abc"), "string"},
        {"list", mzComVariantC(someList), "list"},   {"object", mzComVariantC(dispatch), "object"},
        {"empty", mzComVariantC(), "empty"},
    };
    for (const caseS& c : table) {
        SCOPED_TRACE(c.what);
        const std::string own = c.ownKind;
        EXPECT_EQ(text(c.value.typeName()), own);
        int i = -7;
        double d = -7.5;
        bool b = false;
        mzComStringC s("unchanged");
        mzComVariantArrayC l;
        l.append(99);
        mzComPtrT<mzIUnknown> o;
        EXPECT_EQ(c.value.getInt(&i) == 0, own == "int");
        EXPECT_EQ(c.value.getDouble(&d) == 0, own == "double");
        EXPECT_EQ(c.value.getBool(&b) == 0, own == "bool");
        EXPECT_EQ(c.value.getString(&s) == 0, own == "string");
        EXPECT_EQ(c.value.getArray(&l) == 0, own == "list");
        EXPECT_EQ(c.value.getObject(&o) == 0, own == "object");
        if (own != "int") {
            EXPECT_EQ(i, -7);
        }
        if (own != "double") {
            EXPECT_EQ(d, -7.5);
        }
        if (own != "bool") {
            EXPECT_FALSE(b);
        }
        if (own != "string") {
            EXPECT_EQ(text(s), "unchanged");
        }
        if (own != "list") {
            EXPECT_EQ(l.size(), 1);
        }
        if (own != "object") {
            EXPECT_FALSE(o);
        }
    }
}

TEST_F(VariantTest, ConvertingReadsTakeNumbersAsBoolIntAndDoubleAndEveryKindAsItself) {
    mzComVariantC half(2.5);
    int i = -1;
    EXPECT_NE(half.getInt(&i), 0u);
    EXPECT_EQ(i, -1);
    EXPECT_EQ(half.toInt(&i), 0u);
    EXPECT_EQ(i, 2);

    struct numberS {
        const char* what;
        mzComVariantC value;
        bool asBool;
        int asInt;
        double asDouble;
    };
    const numberS numbers[] = {
        {"double -2.5", mzComVariantC(-2.5), true, -2, -2.5}, {"int 0", mzComVariantC(0), false, 0, 0.0},
        {"int 7", mzComVariantC(7), true, 7, 7.0},           {"bool true", mzComVariantC(true), true, 1, 1.0},
        {"int64", mzComVariantC::fromInt64(12), true, 12, 12.0},
    };
    for (const numberS& c : numbers) {
        SCOPED_TRACE(c.what);
        bool b = !c.asBool;
        int n = -99;
        double d = -99;
        EXPECT_EQ(c.value.toBool(&b), 0u);
        EXPECT_EQ(c.value.toInt(&n), 0u);
        EXPECT_EQ(c.value.toDouble(&d), 0u);
        EXPECT_EQ(b, c.asBool);
        EXPECT_EQ(n, c.asInt);
        EXPECT_EQ(d, c.asDouble);
    }

    // Not numbers: the target is left; a double beyond the int range does
    // not become some other int.
    for (const mzComVariantC& v : {mzComVariantC("5"), mzComVariantC(), mzComVariantC(1e20)}) {
        int n = -99;
        bool b = true;
        EXPECT_NE(v.toInt(&n), 0u) << text(v.displayText());
        EXPECT_EQ(n, -99);
        if (!v.isNumber()) {
            EXPECT_NE(v.toBool(&b), 0u);
            EXPECT_TRUE(b);
        }
    }

    // Texts, lists and objects convert to their own kind.
    mzComStringC s;
    EXPECT_EQ(mzComVariantC("abc").toString(&s), 0u);
    EXPECT_EQ(text(s), "abc");
    EXPECT_EQ(mzComVariantC(7).toString(&s), 0u);
    EXPECT_EQ(text(s), "7");
    mzComVariantArrayC list;
    list.append(1);
    list.append(2);
    mzComVariantArrayC out;
    EXPECT_EQ(mzComVariantC(list).toVariantArray(&out), 0u);
    EXPECT_EQ(out.size(), 2);
    mzComObjPtrT<defaultMemberC> object;
    mzComPtrT<mzIDispatch> dispatch = newDispatch(object);
    mzComPtrT<mzIUnknown> held;
    EXPECT_EQ(mzComVariantC(dispatch).toObject(&held), 0u);
    EXPECT_EQ(held.get(), identityOf(dispatch.get()));
    EXPECT_NE(mzComVariantC(3).toVariantArray(&out), 0u);
    EXPECT_EQ(out.size(), 2);
}

TEST_F(VariantTest, AssignmentReplacesTheValueOfAnyKind) {
    mzComVariantC v("text");
    v = 5;
    int i = 0;
    mzComStringC s("unchanged");
    EXPECT_EQ(v.getInt(&i), 0u);
    EXPECT_EQ(i, 5);
    EXPECT_NE(v.getString(&s), 0u);
    EXPECT_EQ(text(v.typeName()), "int");

    mzComVariantArrayC list;
    list.append("a");
    v = list;
    EXPECT_TRUE(v.isArray());
    list.append("b");  // the variant holds a copy
    mzComVariantArrayC back;
    ASSERT_EQ(v.getArray(&back), 0u);
    EXPECT_EQ(back.size(), 1);

    v = true;
    EXPECT_EQ(text(v.typeName()), "bool");
    v = L"wide";
    EXPECT_EQ(text(v.asString()), "wide");

    mzComObjPtrT<defaultMemberC> object;
    mzComPtrT<mzIDispatch> dispatch = newDispatch(object);
    v = dispatch;
    EXPECT_TRUE(v.holdsDispatch());
    EXPECT_EQ(heldIdentity(v), identityOf(dispatch.get()));
    // The object is released with the value it was part of.
    int before = object->refCount();
    v = 1.5;
    EXPECT_EQ(object->refCount(), before - 1);

    // Copies are independent; the copy of a moved-from variant is empty.
    mzComVariantC copy = v;
    copy = 9;
    double d = 0;
    EXPECT_EQ(v.getDouble(&d), 0u);
    EXPECT_EQ(d, 1.5);
    mzComVariantC gone(std::move(copy));
    mzComVariantC fromGone(copy);
    EXPECT_TRUE(fromGone.isEmpty());
    EXPECT_NE(fromGone.handle(), nullptr);
    v.clear();
    EXPECT_TRUE(v.isEmpty());
}

TEST_F(VariantTest, EveryValueHasATextAndEqualityComparesValues) {
    mzComVariantArrayC list;
    list.append(1);
    list.append("b");
    struct caseS {
        mzComVariantC value;
        const char* asString;
        const char* display;
    };
    const caseS table[] = {
        {mzComVariantC(42), "42", "42"},
        {mzComVariantC(2.5), "2.5", "2.5"},
        {mzComVariantC(0.1), "0.1", "0.1"},
        {mzComVariantC(true), "1", "true"},
        {mzComVariantC("abc"), "abc", "\"abc\""},
        {mzComVariantC(list), "[1, b]", "[1, \"b\"]"},
        {mzComVariantC(), "", ""},
        {mzComVariantC(static_cast<mzIUnknown*>(nullptr)), "null object", "null object"},
    };
    for (const caseS& c : table) {
        EXPECT_EQ(text(c.value.asString()), c.asString);
        EXPECT_EQ(text(c.value.displayText()), c.display);
    }

    EXPECT_TRUE(mzComVariantC(2) == mzComVariantC(2.0));
    EXPECT_TRUE(mzComVariantC("a") == mzComVariantC("a"));
    EXPECT_TRUE(mzComVariantC("a") != mzComVariantC("A"));
    EXPECT_TRUE(mzComVariantC(1) != mzComVariantC("1"));
    EXPECT_TRUE(mzComVariantC(list) == mzComVariantC(list));
    EXPECT_TRUE(mzComVariantC() == mzComVariantC());
}

TEST_F(VariantTest, ListCopiesAndSizesWithoutAHandle) {
    mzComVariantArrayC source;
    source.append(1);
    mzComVariantArrayC moved(std::move(source));
    EXPECT_EQ(source.handle(), nullptr);
    EXPECT_EQ(source.size(), 0);
    int lists = live("variantlist");
    mzComVariantArrayC copy(source);
    EXPECT_NE(copy.handle(), nullptr);  // a new empty list
    EXPECT_EQ(copy.size(), 0);
    EXPECT_EQ(live("variantlist"), lists + 1);
    copy.append(5);
    EXPECT_EQ(copy.size(), 1);
    EXPECT_EQ(source.size(), 0);

    // Assignment copies; operations on a list without handle do nothing or
    // make one.
    mzComVariantArrayC assigned;
    assigned = moved;
    assigned.append(2);
    EXPECT_EQ(moved.size(), 1);
    EXPECT_EQ(assigned.size(), 2);
    source.removeAt(0);
    source.clear();
    EXPECT_EQ(source[0].handle(), nullptr);
    source.resize(2);
    EXPECT_EQ(source.size(), 2);
    EXPECT_TRUE(source[1].isEmpty());
}

TEST_F(VariantTest, ElementsWriteBackOnlyWhenAssigned) {
    mzComVariantArrayC list;
    list.append(1);
    list.append(2);

    auto element = list[0];
    int i = 0;
    ASSERT_EQ(element.toInt(&i), 0u);
    EXPECT_EQ(i, 1);
    element = mzComVariantC(10);
    EXPECT_EQ(list[0].toInt(&i), 0u);
    EXPECT_EQ(i, 10);
    EXPECT_EQ(element.getInt(&i), 0u);  // the element reads the stored value again
    EXPECT_EQ(i, 10);
    list[1] = "two";
    EXPECT_EQ(text(list[1].asString()), "two");

    // Changing the copy without assigning leaves the list.
    mzComVariantC copy = list[0];
    copy = 20;
    list[0].clear();
    EXPECT_EQ(list[0].getInt(&i), 0u);
    EXPECT_EQ(i, 10);

    // A variant without handle stores nothing; an index outside the list
    // reads as empty and stores nothing.
    mzComVariantC gone(3);
    mzComVariantC keeper(std::move(gone));
    list[0] = gone;
    EXPECT_EQ(list[0].getInt(&i), 0u);
    EXPECT_EQ(i, 10);
    EXPECT_TRUE(list[5].isEmpty());
    list[5] = mzComVariantC(1);
    list[-1] = mzComVariantC(1);
    EXPECT_EQ(list.size(), 2);

    // One element copied to another through element references.
    list[1] = list[0];
    EXPECT_EQ(list[1].getInt(&i), 0u);
    EXPECT_EQ(i, 10);
    const mzComVariantArrayC& view = list;
    EXPECT_EQ(view[1].getInt(&i), 0u);

    list.removeAt(0);
    EXPECT_EQ(list.size(), 1);
    list.resize(3);
    EXPECT_TRUE(list[2].isEmpty());
    list.clear();
    EXPECT_EQ(list.size(), 0);
}

TEST_F(VariantTest, NativeVectorsTravelAsCopiesAndAFailedReadLeavesTheRecord) {
    mzNativeTypeId type = 0;
    ASSERT_EQ(mzComVariantC::nativeTypeId(&type), 0u);
    ASSERT_NE(type, 0u);

    mzComNativeVectorS point;
    EXPECT_NE(mzComVariantC().getNativeValue(type, &point), 0u);
    EXPECT_NE(mzComVariantC(4).getNativeValue(type, &point), 0u);
    EXPECT_EQ(point.x, 0.0);
    EXPECT_EQ(point.y, 0.0);
    EXPECT_EQ(point.z, 0.0);

    mzComNativeVectorS source{1.0, -2.0, 3.5};
    mzComVariantC native(type, &source);
    source.x = 100;  // the variant holds a copy
    ASSERT_EQ(native.getNativeValue(type, &point), 0u);
    EXPECT_EQ(point.x, 1.0);
    EXPECT_EQ(point.y, -2.0);
    EXPECT_EQ(point.z, 3.5);
    EXPECT_TRUE(native.hasNative(type));
    EXPECT_EQ(text(native.asString()), "(1, -2, 3.5)");

    // Another type ID reads nothing; a copy holds the same record.
    mzComNativeVectorS other{7, 7, 7};
    EXPECT_NE(native.getNativeValue(type + 1, &other), 0u);
    EXPECT_EQ(other.x, 7.0);
    mzComVariantC copy = native;
    EXPECT_TRUE(copy == native);

    // setNative on a moved-from variant makes a new native value; a type the
    // service does not know fails and stores nothing.
    mzComVariantC keeper(std::move(copy));
    EXPECT_EQ(copy.setNative(type, &other), 0u);
    ASSERT_EQ(copy.getNativeValue(type, &point), 0u);
    EXPECT_EQ(point.x, 7.0);
    mzComVariantC plain(1);
    EXPECT_NE(plain.setNative(type + 1, &other), 0u);
    EXPECT_FALSE(plain.hasNative());
}

TEST_F(VariantTest, ResolveValueFollowsDefaultMembersToTheLastValue) {
    mzComObjPtrT<defaultMemberC> outer, inner;
    mzComPtrT<mzIDispatch> outerDispatch = newDispatch(outer);
    mzComPtrT<mzIDispatch> innerDispatch = newDispatch(inner);
    inner->answer = 42;
    outer->answer = innerDispatch;

    int i = 0;
    mzComVariantC resolved = mzComVariantC(outerDispatch).resolveValue();
    ASSERT_EQ(resolved.getInt(&i), 0u);
    EXPECT_EQ(i, 42);
    EXPECT_EQ(outer->calls, 1);
    EXPECT_EQ(inner->calls, 1);

    ASSERT_EQ(mzComVariantC(17).resolveValue().getInt(&i), 0u);
    EXPECT_EQ(i, 17);

    // A failing default member: the result as the call left it.
    inner->fail = true;
    EXPECT_EQ(text(mzComVariantC(outerDispatch).resolveValue().asString()), "partial");
    outer->answer.clear();  // breaks the reference to the inner object

    // toDispatch: an object without a dispatch resets the target, a value
    // without an object leaves it.
    mzComPtrT<mzIDispatch> target = innerDispatch;
    EXPECT_NE(mzComVariantC(5).toDispatch(target), 0u);
    EXPECT_TRUE(target);
    EXPECT_NE(mzComVariantC(static_cast<mzIUnknown*>(nullptr)).toDispatch(target), 0u);
    EXPECT_FALSE(target);
}

TEST_F(VariantTest, ResolveValueStopsOnCyclesAndEndlessChains) {
    mzComObjPtrT<defaultMemberC> self;
    mzComPtrT<mzIDispatch> dispatch = newDispatch(self);
    self->answer = dispatch;  // its default member returns itself

    mzComVariantC out(1);
    EXPECT_EQ(mzComVariantC(dispatch).resolveValue(out), 1u);
    EXPECT_TRUE(out.isEmpty());
    EXPECT_EQ(self->calls, 1);
    EXPECT_TRUE(mzComVariantC(dispatch).resolveValue().isEmpty());
    self->answer.clear();  // breaks the cycle

    // A new object at every level: the walk ends at the chain limit.
    mzComObjPtrT<defaultMemberC> endless;
    mzComPtrT<mzIDispatch> first = newDispatch(endless);
    endless->endless = true;
    EXPECT_EQ(mzComVariantC(first).resolveValue(out), 1u);
    EXPECT_TRUE(out.isEmpty());
}

TEST_F(VariantTest, SymbolReferencesFollowTheChainRule) {
    mzComPtrT<mzScriptSymbolRefI> second, first;
    ASSERT_EQ(mzComCreateSymbolRef(mzComVariantC(5), second), 0u);
    ASSERT_EQ(mzComCreateSymbolRef(mzComVariantC(second), first), 0u);
    mzComVariantC firstValue(first);

    // The chain ends at the second reference, not at its value.
    mzComVariantC chain = firstValue.resolveSymbolChain();
    EXPECT_EQ(heldIdentity(chain), identityOf(second.get()));
    EXPECT_TRUE(chain.symbolRef());

    // resolveSymbol takes one step, and only when the flag is set.
    EXPECT_FALSE(firstValue.holdsBoundSymbol());
    EXPECT_EQ(heldIdentity(firstValue.resolveSymbol()), identityOf(first.get()));
    setSymbolFlags(first.get(), 1);
    EXPECT_TRUE(firstValue.holdsBoundSymbol());
    EXPECT_EQ(heldIdentity(firstValue.resolveSymbol()), identityOf(second.get()));
    EXPECT_EQ(heldIdentity(firstValue.resolveSymbolChain()), identityOf(second.get()));

    // Every reference read whatever its flag: the value at the end.
    int i = 0;
    ASSERT_EQ(firstValue.resolveSymbolValue().getInt(&i), 0u);
    EXPECT_EQ(i, 5);
    // A symbol's default member is its value, so resolveValue reaches it too.
    ASSERT_EQ(firstValue.resolveValue().getInt(&i), 0u);
    EXPECT_EQ(i, 5);

    // No reference: copies, and an empty symbolRef.
    mzComVariantC plain(3);
    EXPECT_FALSE(plain.symbolRef());
    ASSERT_EQ(plain.resolveSymbolChain().getInt(&i), 0u);
    EXPECT_EQ(i, 3);
    ASSERT_EQ(plain.resolveSymbol().getInt(&i), 0u);
    EXPECT_EQ(i, 3);

    // Writing a reference's value through the dispatch operation.
    ASSERT_EQ(mzComSetSymbolValue(second.get(), mzComVariantC("new")), 0u);
    mzComVariantC now;
    ASSERT_EQ(second->getValue(now), 0u);
    EXPECT_EQ(text(now.asString()), "new");
}

TEST_F(VariantTest, ASymbolWhoseValueIsItselfFailsInsteadOfHanging) {
    mzComPtrT<mzScriptSymbolRefI> loop;
    ASSERT_EQ(mzComCreateSymbolRef(loop), 0u);
    ASSERT_EQ(mzComSetSymbolValue(loop.get(), mzComVariantC(loop)), 0u);
    setSymbolFlags(loop.get(), 1);
    mzComVariantC value(loop);

    mzComVariantC out(1);
    EXPECT_EQ(value.resolveSymbolChain(out), 1u);
    EXPECT_TRUE(out.isEmpty());
    out = 1;
    EXPECT_EQ(value.resolveSymbolValue(out), 1u);
    EXPECT_TRUE(out.isEmpty());
    out = 1;
    EXPECT_EQ(value.resolveValue(out), 1u);
    EXPECT_TRUE(out.isEmpty());
    // One step is no walk: the value, which is the reference itself.
    EXPECT_EQ(heldIdentity(value.resolveSymbol()), identityOf(loop.get()));

    // Two references holding each other fail the same way.
    mzComPtrT<mzScriptSymbolRefI> other;
    ASSERT_EQ(mzComCreateSymbolRef(mzComVariantC(loop), other), 0u);
    ASSERT_EQ(mzComSetSymbolValue(loop.get(), mzComVariantC(other)), 0u);
    EXPECT_EQ(value.resolveSymbolChain(out), 1u);

    // Breaking the cycles lets the references go.
    ASSERT_EQ(mzComSetSymbolValue(loop.get(), mzComVariantC(0)), 0u);
    ASSERT_EQ(mzComSetSymbolValue(other.get(), mzComVariantC(0)), 0u);
}

TEST(VariantServiceTables, SlotNumbersAreFixed) {
    EXPECT_EQ(vtableSlot(&mzIVariantService::isBool), 46);
    EXPECT_EQ(vtableSlot(&mzIVariantService::isPointer), 49);
    EXPECT_EQ(vtableSlot(&mzIVariantService::equal), 53);
    EXPECT_EQ(vtableSlot(&mzIVariantService::displayText), 58);
    EXPECT_EQ(vtableSlot(&mzIVariantService::getNative), 64);
    EXPECT_EQ(vtableSlot(&mzIVariantService::sameKind), 68);

    EXPECT_EQ(vtableSlot(&mzIVariantArrayService::createEmpty), 3);
    EXPECT_EQ(vtableSlot(&mzIVariantArrayService::release), 5);
    EXPECT_EQ(vtableSlot(&mzIVariantArrayService::getElement), 8);
    EXPECT_EQ(vtableSlot(&mzIVariantArrayService::append), 11);
    EXPECT_EQ(vtableSlot(&mzIVariantArrayService::contains), 12);
    EXPECT_EQ(vtableSlot(&mzIVariantArrayService::slice), 16);
    EXPECT_EQ(vtableSlot(&mzIVariantArrayService::removeAt), 19);

    EXPECT_EQ(vtableSlot(&mzScriptSymbolRefI::invokeByName), 3);
    EXPECT_EQ(vtableSlot(&mzScriptSymbolRefI::getValue), 4);
    EXPECT_EQ(vtableSlot(&mzScriptSymbolRefI::getFlags), 5);
}

// Values made and freed on several threads at once are counted exactly: the
// stand-in's live counts are what the leak checks of every case rest on.
TEST_F(VariantTest, LiveCountsStayExactWhileThreadsMakeAndFreeValues) {
    const int start = live("variant");
    constexpr int kThreads = 4, kHeld = 100, kChurn = 5000;
    std::vector<std::vector<mzComVariantC>> held(kThreads);
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([&, t] {
            for (int i = 0; i < kChurn; ++i) {
                mzComVariantC value(i);
                mzComVariantC copy(value);
            }
            for (int i = 0; i < kHeld; ++i) held[size_t(t)].emplace_back(i);
        });
    for (std::thread& thread : threads) thread.join();
    EXPECT_EQ(live("variant"), start + kThreads * kHeld);
    held.clear();
    EXPECT_EQ(live("variant"), start);
}
