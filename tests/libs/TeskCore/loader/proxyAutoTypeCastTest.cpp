// The call stub contract: the argument list and its recorded index, write-
// backs of by-reference arguments (into script variables, and failing ones
// that must neither throw nor run past the first failure), the converters
// and result setters of the holder, the type names of the stubs' type lists,
// and the exceptions with their throw helpers.
#include "proxyAutoTypeCast.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "mzComDispatch.h"
#include "proxyTestClasses.h"

using namespace proxytest;

namespace proxytest {

// A dispatch object whose default method gives a fixed text.
class textDefaultC : public mzComDispatchBaseC {
public:
    // Answers only the default member, an empty name called with flags 1, by setting the result to
    // the text "from default" and returning 0. Any other name or flag value returns 1 and leaves
    // the result untouched. Converters that look for a default value therefore get this text, and
    // every other call to the object fails.
    unsigned invokeByName(const mzComStringC& name, unsigned flags, const mzComVariantArrayC&, mzComVariantC& result,
                          mzComPtrT<mzIException>&) override {
        if (!name.isEmpty() || flags != 1) return 1;
        result = mzComStringC("from default");
        return 0;
    }
};

}  // namespace proxytest

namespace {

// Makes a symbol reference that holds value and sets its "flags" property to 1, giving the
// converters a bound variable to follow to its content. If creation fails, the EXPECT records the
// failure and a null pointer is returned, so the caller's ASSERT_TRUE stops the test.
mzComPtrT<mzScriptSymbolRefI> boundSymbol(const mzComVariantC& value) {
    mzComPtrT<mzScriptSymbolRefI> symbol;
    EXPECT_EQ(mzComCreateSymbolRef(value, symbol), 0u);
    if (symbol) {
        EXPECT_EQ(mzIDispatchC(symbol).setProperty("flags", mzComVariantC(1)), 0u);
    }
    return symbol;
}

// Returns true only when f throws proxyAutoTypeCastExceptionC with code 1. If f returns normally
// the result is false. Any other exception type is not caught here and escapes to the test
// framework.
bool throwsTypeCast(const std::function<void()>& f) {
    try {
        f();
    } catch (const proxyAutoTypeCastExceptionC& e) {
        return e.code == 1;
    }
    return false;
}

// lastIndex starts at -1 and then holds the index of the most recent arg call, even one that
// throws. For example, it is 1 after arg(1), 2 after arg(2) throws, and -1 after arg(-1) throws.
TEST(ProxyAutoTypeCastTest, ArgumentListRecordsEveryIndexAskedFor) {
    proxyAutoParaListC list(argsOf(1, "two"));
    EXPECT_EQ(list.count(), 2);
    EXPECT_EQ(list.lastIndex(), -1);
    int one = 0;
    EXPECT_EQ(list.arg(0).value.getInt(&one), 0u);
    EXPECT_EQ(one, 1);
    EXPECT_EQ(list.arg(1).toString(false).toStdString(), "two");
    EXPECT_EQ(list.lastIndex(), 1);
    // An index past the end (2 for a count of 2) and a negative index both throw the type-cast
    // exception, and each one still updates lastIndex.
    for (int outside : {2, -1}) {
        EXPECT_TRUE(throwsTypeCast([&] { list.arg(outside); }));
        EXPECT_EQ(list.lastIndex(), outside);
    }
    // The values go back out as they came in.
    mzComVariantArrayC out;
    list.toVariantArray(out);
    ASSERT_EQ(out.size(), 2);
    EXPECT_EQ(out[1].asString().toStdString(), "two");

    // An empty list has a count of 0 and a lastIndex of -1. writeBackAll has nothing to run and
    // returns true, and arg(0) is already out of range.
    proxyAutoParaListC none(mzComVariantArrayC{});
    EXPECT_EQ(none.count(), 0);
    EXPECT_EQ(none.lastIndex(), -1);
    EXPECT_TRUE(none.writeBackAll());
    EXPECT_TRUE(throwsTypeCast([&] { none.arg(0); }));
}

// Write-backs run in index order. The first failure, at index 0, stops the walk and stores its
// index in failed. The helper bound at index 2 is freed without running, so runs counts only one
// call.
TEST(ProxyAutoTypeCastTest, FailedWriteBackStopsTheRestAndNeverThrows) {
    int runs = 0;
    {
        proxyAutoParaListC list(argsOf(1, 2, 3));
        list.arg(0).bindWriteBack(new failingWriteBackC(&runs));
        list.arg(2).bindWriteBack(new failingWriteBackC(&runs));
        // failed starts at -1 so the check below shows that writeBackAll really stored an index.
        int failed = -1;
        EXPECT_FALSE(list.writeBackAll(&failed));
        EXPECT_EQ(failed, 0);
        EXPECT_EQ(runs, 1);  // the second helper was freed without writing
        EXPECT_FALSE(list.arg(2).hasWriteBack());
    }
    // A list dropped with a failing helper still pending runs it once and
    // does not throw.
    EXPECT_NO_THROW({
        proxyAutoParaListC list(argsOf(1));
        list.arg(0).bindWriteBack(new failingWriteBackC(&runs));
    });
    // The count is 2: one run from the first block and one from the list that was destroyed with
    // its helper still bound.
    EXPECT_EQ(runs, 2);
}

TEST(ProxyAutoTypeCastTest, ByReferenceArgumentGoesBackIntoItsScriptVariable) {
    // A script variable passed by reference: a symbol that does not stand
    // for its value.
    mzComPtrT<mzScriptSymbolRefI> symbol;
    ASSERT_EQ(mzComCreateSymbolRef(mzComVariantC(5), symbol), 0u);
    {
        proxyAutoParaListC list(argsOf(symbol, 8));
        // bindByReference<int> reads the symbol's current content, 5, into an int the caller can
        // change. writeBackAll then stores the changed value, 7, back into the symbol.
        int& variable = list.arg(0).bindByReference<int>();
        EXPECT_EQ(variable, 5);
        variable = 7;
        // A plain value has nowhere to go back to; its write-back succeeds.
        int& plain = list.arg(1).bindByReference<int>();
        EXPECT_EQ(plain, 8);
        plain = 9;
        // Both write-backs succeed, so writeBackAll returns true. The list goes out of scope at
        // the end of the block, before the symbol is read.
        EXPECT_TRUE(list.writeBackAll());
    }
    mzComVariantC now;
    ASSERT_EQ(symbol->getValue(now), 0u);
    int value = 0;
    EXPECT_EQ(now.getInt(&value), 0u);
    EXPECT_EQ(value, 7);

    // Content of the wrong kind is a type mismatch when binding.
    proxyAutoParaListC list(argsOf("not a number"));
    // Binding text as an int throws, and the failed bind leaves no write-back helper on that
    // argument.
    EXPECT_TRUE(throwsTypeCast([&] { list.arg(0).bindByReference<int>(); }));
    EXPECT_FALSE(list.arg(0).hasWriteBack());
}

TEST(ProxyAutoTypeCastTest, StringConverterTakesTextStrictlyAndConvertsOnRequest) {
    mzComPtrT<mzIDispatch> textDefault(new textDefaultC);
    mzComPtrT<mzIUnknown> plain(new plainObjectC);
    struct caseS {
        const char* what;
        mzComVariantC value;
        const char* strict;      // null: rejected
        const char* converting;  // null: rejected
    };
    // Strict mode accepts a string and the default value of a dispatch. Converting mode also turns
    // an int into its text, so 5 becomes "5". A plain object without dispatch and an empty value
    // are rejected in both modes.
    const caseS cases[] = {
        {"string", mzComVariantC("abc"), "abc", "abc"},
        {"int", mzComVariantC(5), nullptr, "5"},
        {"dispatch with a default", mzComVariantC(textDefault), "from default", "from default"},
        {"plain object", mzComVariantC(plain), nullptr, nullptr},
        {"empty", mzComVariantC(), nullptr, nullptr},
    };
    for (const caseS& c : cases) {
        SCOPED_TRACE(c.what);
        proxyAutoTypeCastC holder;
        holder.value = c.value;
        for (bool convert : {false, true}) {
            // convert picks which column of the case applies. A null expectation means the call
            // must throw the type-cast exception.
            const char* expected = convert ? c.converting : c.strict;
            if (expected) {
                EXPECT_EQ(holder.toString(convert).toStdString(), expected);
                // The free function proxyArgToString is expected to give the same text as the
                // holder's own method in every accepted case.
                EXPECT_EQ(proxyArgToString(holder, convert).toStdString(), expected);
            } else {
                EXPECT_TRUE(throwsTypeCast([&] { holder.toString(convert); }));
            }
        }
    }
}

TEST(ProxyAutoTypeCastTest, DispatchConverterFollowsBoundVariablesAndNeedsADispatch) {
    mzComPtrT<mzIDispatch> target(new textDefaultC);
    mzComPtrT<mzIUnknown> plain(new plainObjectC);
    mzComPtrT<mzScriptSymbolRefI> variable = boundSymbol(mzComVariantC(target));
    ASSERT_TRUE(variable);
    struct caseS {
        const char* what;
        mzComVariantC value;
        bool accepted;
    };
    // Only a dispatch, or a variable holding one, resolves. The result is the same target either
    // way, and convert makes no difference to which values are accepted.
    const caseS cases[] = {
        {"dispatch", mzComVariantC(target), true},
        {"variable holding it", mzComVariantC(variable), true},
        {"object without dispatch", mzComVariantC(plain), false},
        {"int", mzComVariantC(3), false},
        {"empty", mzComVariantC(), false},
    };
    for (const caseS& c : cases) {
        SCOPED_TRACE(c.what);
        proxyAutoTypeCastC holder;
        holder.value = c.value;
        for (bool convert : {false, true}) {
            if (c.accepted) {
                // The variable case passes only if the converter reads the dispatch held inside
                // the symbol rather than returning the symbol itself.
                EXPECT_EQ(holder.toDispatchPtr(convert).get(), target.get());
            } else {
                EXPECT_TRUE(throwsTypeCast([&] { holder.toDispatchPtr(convert); }));
            }
        }
    }
}

TEST(ProxyAutoTypeCastTest, ResultSettersAndVariantText) {
    proxyAutoTypeCastC r;
    EXPECT_FALSE(r.isObject());
    // Each setter replaces the previous content of value: first an int, then a string, then a
    // dispatch.
    r.setInt(12);
    int i = 0;
    EXPECT_EQ(r.value.getInt(&i), 0u);
    EXPECT_EQ(i, 12);
    r.setString("s");
    EXPECT_EQ(variantToString(r.value).toStdString(), "s");
    mzComPtrT<mzIDispatch> object(new textDefaultC);
    r.setDispatch(object);
    EXPECT_TRUE(r.isObject());
    mzComPtrT<mzIDispatch> back;
    EXPECT_EQ(r.value.toDispatch(back), 0u);
    EXPECT_EQ(back.get(), object.get());
    // The holder's isObject needs an actual object, so setting a null dispatch makes it false even
    // though the variant keeps its object kind.
    r.setDispatch(mzComPtrT<mzIDispatch>());
    EXPECT_FALSE(r.isObject());
    EXPECT_TRUE(r.value.isObject());  // an object value without object

    // variantToString takes a string only, without conversion.
    EXPECT_EQ(variantToString(mzComVariantC(5)).toStdString(), "");
    EXPECT_EQ(variantToString(mzComVariantC()).toStdString(), "");
}

// An empty type that none of the known names cover, so proxyTypeName is expected to report the
// type's own name, "someRecordS".
struct someRecordS {};

TEST(ProxyAutoTypeCastTest, TypeNamesOfTheStubPositions) {
    struct caseS {
        const std::type_info& type;
        const char* name;
    };
    // Positions are given as pointer type_infos. The two COM pointer types and proxyObjectC all
    // map to "object", the holder maps to "any", and the parameter list maps to "list of any".
    const caseS cases[] = {
        {typeid(int*), "int"},
        {typeid(double*), "double"},
        {typeid(mzComStringC*), "string"},
        {typeid(mzComPtrT<mzIDispatch>*), "object"},
        {typeid(mzComPtrT<mzIUnknown>*), "object"},
        {typeid(proxyObjectC*), "object"},
        {typeid(proxyAutoTypeCastC*), "any"},
        {typeid(proxyAutoParaListC*), "list of any"},
        {typeid(bool*), "bool"},
        {typeid(someRecordS*), "someRecordS"},
    };
    for (const caseS& c : cases) EXPECT_EQ(proxyTypeName(c.type).toStdString(), c.name) << c.type.name();

    // A stub called without an object only reports its types.
    proxyAutoParaListC none;
    proxyAutoTypeCastC result;
    proxyTypeListT types = nullptr;
    // With a null target, the stub only points types at its list. The result stays empty and no
    // argument is read, so lastIndex stays -1 afterwards.
    stubsS::typed(nullptr, none, result, types, false);
    ASSERT_NE(types, nullptr);
    std::vector<std::string> names;
    // types is an array of type_info pointers ending with a null entry, and the loop stops at that
    // entry.
    for (int k = 0; types[k]; ++k) names.push_back(proxyTypeName(*types[k]).toStdString());
    EXPECT_EQ(names, (std::vector<std::string>{"int", "string", "object"}));
    EXPECT_TRUE(result.value.isEmpty());
    EXPECT_EQ(none.lastIndex(), -1);
}

TEST(ProxyAutoTypeCastTest, ExceptionsCarryTheirTextsInTheGivenOrder) {
    try {
        // The helper takes the description first and the source second. The catch block checks
        // that each text lands in its own field.
        throwProxyExecuteException("DSP Exception", "Scripting", 1);
        FAIL() << "nothing thrown";
    } catch (const proxyExecuteExceptionC& e) {
        EXPECT_EQ(e.source.toStdString(), "Scripting");
        EXPECT_EQ(e.description.toStdString(), "DSP Exception");
        EXPECT_EQ(e.code, 1);
    }
    EXPECT_TRUE(throwsTypeCast([] { throwTypeCastException(); }));

    mzComPtrT<mzIException> inner = mzComMakeException("src", "desc");
    auto* counted = static_cast<mzComExceptionC*>(inner.get());
    // The reference count before the throw is the baseline. It shows that the thrown exception
    // holds an extra reference while it is alive.
    const LONG before = counted->refCount();
    try {
        throwProxyExecuteComException(inner, 3);
    } catch (const proxyExecuteComExceptionC& e) {
        EXPECT_EQ(e.exception.get(), inner.get());
        EXPECT_EQ(e.code, 3);
        EXPECT_GT(counted->refCount(), before);  // the exception holds its own reference
    }
    // Once the catch block ends, the exception object is destroyed and its reference released, so
    // the count is back to the baseline.
    EXPECT_EQ(counted->refCount(), before);
}

}  // namespace
