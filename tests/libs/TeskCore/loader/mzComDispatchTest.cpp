// The dispatch client over test objects that record their calls: what each
// operation passes (name, flags, arguments, which exception cell), the
// failure records on an empty client, logging of failed value calls, the
// typed call instances with their argument packing and result conversion,
// construction and references, symbol references (cycles included), and the
// safe arrays of doubles. Every case checks that no variant, list or symbol
// of the core library stand-in outlives it.
#include "allocationCounter.h"
#include "mzComDispatch.h"

#include <objbase.h>

#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engineTestHelpers.h"
#include "mzComEngine.h"
#include "mzComLog.h"

using namespace enginetest;

namespace dispatchtest {

// One call as the object received it.
struct callS {
    // The recorder builds this from the quoted name, the flags in decimal and each argument
    // through describe, joined by ", ". For example, a call "Run" with flags 1 and the one
    // argument 3 is stored as "'Run' 1 (int 3)".
    std::string text;         // "'name' flags (argument, ...)"
    // Set by comparing addresses in invokeByName. It separates forms that hand the callee the
    // thread's own cell from forms that pass a local or caller-given cell.
    bool threadCell = false;  // the cell passed was the calling thread's last-exception cell
    // Each operation case requires this to be true, even though a stale exception is seeded first.
    // A client must therefore clear the cell, or pass a fresh one, before the callee sees it.
    bool cellWasEmpty = false;
};

// Declared ahead because recorderC::invokeByName prints its arguments with describe, while
// describe's body needs recorderC complete for its dynamic_cast.
std::string describe(const mzComVariantC& value);

// An object answering "mzIDispatch" that records every call and answers as
// the test says (by default 0 with the result untouched).
class recorderC : public mzComDispatchBaseC {
public:
    // The label is what describe prints for an argument holding this object, for example "object
    // target" or "object other" in the expected texts.
    explicit recorderC(const char* label) : label(label) {}

    // Records the call first and only then answers, so even a call whose answer fails is counted
    // in calls.
    unsigned invokeByName(const mzComStringC& name, unsigned flags, const mzComVariantArrayC& arguments,
                          mzComVariantC& result, mzComPtrT<mzIException>& exception) override {
        callS call;
        call.text = "'" + name.toStdString() + "' " + std::to_string(flags) + " (";
        // The i ? ", " : "" choice puts separators only between arguments. Two ints give "int 1,
        // int 2", and an empty list leaves "()".
        for (int i = 0; i < arguments.size(); ++i) call.text += (i ? ", " : "") + describe(arguments[i]);
        call.text += ")";
        // Identity of the cell, not its content, decides threadCell: only the very object returned
        // by mzComLastExceptionCell counts.
        call.threadCell = &exception == &mzComLastExceptionCell();
        call.cellWasEmpty = !exception;
        calls.push_back(call);
        // With no answer set, the call returns 0 and leaves result and exception as the client
        // passed them. This is what most operation cases rely on.
        return answer ? answer(result, exception) : 0;
    }

    std::string label;
    std::vector<callS> calls;
    // Tests install a callable here to play the callee: it can fill the result, set a chained
    // exception and choose the return code. Reset it to nullptr so later calls return 0 again.
    std::function<unsigned(mzComVariantC&, mzComPtrT<mzIException>&)> answer;
};

// An object that answers "mzIUnknown" only.
class plainObjectC : public mzComBaseC {};

// Probes in a fixed order: empty first, then int, string and object. The first accessor returning
// 0 decides the label, so a value readable as several types is reported by the earliest probe that
// accepts it.
std::string describe(const mzComVariantC& value) {
    if (value.isEmpty()) return "empty";
    int i = 0;
    if (value.getInt(&i) == 0) return "int " + std::to_string(i);
    mzComStringC s;
    if (value.getString(&s) == 0) return "string " + s.toStdString();
    mzComPtrT<mzIUnknown> object;
    if (value.getObject(&object) == 0) {
        // A variant holding a null object still answers getObject, so it is reported as "object
        // null" rather than "empty".
        if (!object) return "object null";
        // Recorders are recognised by casting the held mzIUnknown. Any other object prints as
        // plain "object" with no label.
        auto* recorder = dynamic_cast<recorderC*>(object.get());
        return recorder ? "object " + recorder->label : "object";
    }
    // Reached only when no probe accepts the value. asString supplies the text so the table still
    // gets something comparable.
    return "other " + value.asString().toStdString();
}

// Formats an exception as "source / description / code". The seeded stale exception prints as
// "Stale / left over / 1", which is why every expected record in these tables ends in "/ 1".
std::string recordText(mzComPtrT<mzIException> exception) {
    if (!exception) return "none";
    mzComStringC source, description;
    int code = 0;
    exception->getSource(source);
    exception->getDescription(description);
    exception->getCode(code);
    return source.toStdString() + " / " + description.toStdString() + " / " + std::to_string(code);
}
// Reads the calling thread's last-exception cell, the one most client forms report into.
std::string lastRecord() { return recordText(mzComGetLastException()); }

// Puts a known exception into the thread's cell before a case. The expected record then shows
// whether the call cleared it, replaced it or left it alone.
void seedStaleException() { mzComLastExceptionCell() = mzComMakeException("Stale", "left over"); }
const char* const kStale = "Stale / left over / 1";
// The record client-level forms leave when the client holds nothing.
const char* const kEmptyObject = "Dispatch Call / Empty Object / 1";
// The record the invokeByName path leaves on a null object. The typed call template reports the
// same.
const char* const kNullObject = "Invoke / Call on NULL object / 1";

// Appends the values in the order given, so the list's order is the argument order the recorder
// prints.
mzComVariantArrayC listOf(std::initializer_list<mzComVariantC> values) {
    mzComVariantArrayC list;
    for (const auto& v : values) list.append(v);
    return list;
}

// Live objects of the stand-in: "variant", "variantlist", "symbol".
int live(const char* kind) {
    // The export is looked up on every call. A missing export yields -1, which SetUp treats as
    // fatal.
    auto fn = standInExport<int (*)(const char*)>("tcTestLiveValues");
    return fn ? fn(kind) : -1;
}

// Counts the library's live variants, lists and symbols before and after each test. Any difference
// fails TearDown, so every case must release all it creates, including references held in cycles.
class DispatchClientTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Level 5000 is the level the failed-value-call test expects on its log records for this
        // channel.
        setLogLevel("tarvenn.codetrack", 5000);
        logChannelCodetrack.level = -2;  // fetched again at the next record
        clearLog();
        // The snapshot is taken after the fixture's recorders and clients exist, so only what the
        // test body creates is counted.
        for (int k = 0; k < 3; ++k) before_[k] = live(kinds_[k]);
        // Without the export the leak comparison would be meaningless, so the test stops here.
        ASSERT_NE(before_[0], -1) << "the stand-in has no instrumentation";
    }
    void TearDown() override {
        // Empties the thread's cell before counting, so an exception a test left there does not
        // count as a leak or outlive the test.
        mzComLastExceptionCell().release();
        // kinds_ and before_ share their index, so each kind is compared with its own snapshot.
        for (int k = 0; k < 3; ++k) EXPECT_EQ(live(kinds_[k]), before_[k]) << kinds_[k] << " objects leaked";
    }

    // A recorder held by the test, and a client on it.
    mzComObjPtrT<recorderC> object = new recorderC("target");
    // A second recorder, used as an object argument and as the object a symbol reference resolves
    // to. Its label "other" appears in the expected texts.
    mzComObjPtrT<recorderC> other = new recorderC("other");
    // The client takes one reference. ConstructionKeepsOneReference starts from refCount 2: the
    // test's pointer plus this client.
    mzIDispatchC client{object->dispatchInterface()};
    mzIDispatchC otherClient{other->dispatchInterface()};

private:
    // The order here fixes which before_ slot belongs to which kind.
    const char* kinds_[3] = {"variant", "variantlist", "symbol"};
    int before_[3] = {};
};

// Turns a return code into text so it can be joined with a described result and compared with a
// table string.
std::string code(unsigned rc) { return std::to_string(rc); }

// Names one call instance for a table row: its signature and result type.
template <class Sig>
struct sigT;
// Splits a function type into its whole type and its result. The run helper uses ::result to
// declare the target value and ::type as the dispatchCallT argument. The primary template has no
// body, so a non-function type does not compile.
template <class R, class... A>
struct sigT<R(A...)> {
    using type = R(A...);
    using result = R;
};

}  // namespace dispatchtest

using namespace dispatchtest;

// Each case seeds the stale exception, runs one form on an empty client, and compares the form's
// outcome and the thread's record afterwards. Forms fall into three groups: Empty Object, NULL
// object, or the stale record left untouched.
TEST_F(DispatchClientTest, AnEmptyClientFailsEveryCallWithItsRecord) {
    // The client is const, which also checks that every form listed can be called on a const
    // client.
    const mzIDispatchC empty;
    struct caseS {
        const char* what;
        std::function<std::string()> call;
        const char* outcome;
        const char* record;  // the thread's last exception afterwards
    };
    mzComVariantC result;
    mzComPtrT<mzIException> given;
    // Each case names the form, calls it, gives its expected outcome text and the record expected
    // in the thread's cell.
    const caseS cases[] = {
        {"invokeByName", [&] { return code(empty.invokeByName("M", 1, mzComVariantArrayC(), result)); }, "1", kNullObject},
        {"_invoke", [&] { return describe(empty._invoke("M", mzComVariantArrayC())); }, "empty", kEmptyObject},
        {"invoke packed", [&] { return describe(empty.invoke("M", 1, "a")); }, "empty", kEmptyObject},
        {"_invokeAsync", [&] { return describe(empty._invokeAsync("M", mzComVariantArrayC())); }, "empty", kEmptyObject},
        {"invokeMethod", [&] { return code(empty.invokeMethod("M", mzComVariantArrayC(), result)); }, "1", kEmptyObject},
        {"getProperty", [&] { return describe(empty.getProperty("P")); }, "empty", kEmptyObject},
        {"getProperty code", [&] { return code(empty.getProperty("P", result)); }, "1", kEmptyObject},
        {"getPropertyDispatch", [&] { return std::string(empty.getPropertyDispatch("P") ? "set" : "null"); }, "null",
         kEmptyObject},
        {"getDefault code", [&] { return code(empty.getDefault(result)); }, "1", kEmptyObject},
        {"getDefault", [&] { return describe(empty.getDefault()); }, "empty", kEmptyObject},
        {"setProperty", [&] { return code(empty.setProperty("P", mzComVariantC(1))); }, "1", kEmptyObject},
        {"setProperty list", [&] { return code(empty.setProperty("P", listOf({1, 2}))); }, "1", kEmptyObject},
        {"setDefault", [&] { return code(empty.setDefault(mzComVariantC(1))); }, "1", kEmptyObject},
        {"isDispatch", [&] { return std::string(empty.isDispatch() ? "true" : "false"); }, "false", kEmptyObject},
        {"isSymbolRef", [&] { return std::string(empty.isSymbolRef() ? "true" : "false"); }, "false", kEmptyObject},
        {"call template", [&] {
             // n only gives the template its int target. The expected code 1 and NULL-object
             // record match invokeByName, not the Empty Object forms.
             int n = 0;
             return code(dispatchCallT<int()>(empty, "M", 1, n));
         }, "1", kNullObject},
        // The exception of this form goes to the given cell; the thread's is emptied.
        {"invokeMethodEx", [&] {
             // The given cell is seeded first. The expected text shows the stale content replaced
             // by the Empty Object record, while the thread's cell ends up empty ("none").
             given = mzComMakeException("Stale", "given");
             unsigned rc = empty.invokeMethodEx("M", mzComVariantArrayC(), result, given);
             return code(rc) + " " + recordText(given);
         }, "1 Dispatch Call / Empty Object / 1", "none"},
        // These keep the thread's cell as it was and leave no record.
        {"invokeDefault code", [&] { return code(empty.invokeDefault(result)); }, "1", kStale},
        {"invokeDefault", [&] { return describe(empty.invokeDefault()); }, "empty", kStale},
        {"setDefault with result", [&] { return code(empty.setDefault(mzComVariantC(1), result)); }, "1", kStale},
        {"resolveSymbolRef", [&] {
             // out starts as 7, so the expected "0 empty" shows the form writes an empty value
             // even though it reports success.
             mzComVariantC out(7);
             unsigned rc = empty.resolveSymbolRef(out);
             return code(rc) + " " + describe(out);
         }, "0 empty", kStale},
    };
    // Seeding inside the loop keeps each case independent. Without it, a case that leaves the cell
    // alone would show the previous case's record instead of kStale.
    for (const auto& c : cases) {
        seedStaleException();
        EXPECT_EQ(c.call(), c.outcome) << c.what;
        EXPECT_EQ(lastRecord(), c.record) << c.what;
    }
    // None of the failures above reach the log; only failed calls on a real object are logged, as
    // the next tests show.
    EXPECT_TRUE(logRecords().empty()) << "an empty client is no failed call to log";
}

// Each case clears the recorder, seeds the stale exception, and makes exactly one call. The table
// fixes the flags each form sends: 1 for method calls, 2 for property and default reads, 4 for
// writes, and 513 for the async form. Default forms send the empty name ''.
TEST_F(DispatchClientTest, EveryOperationPassesItsNameFlagsArgumentsAndCell) {
    struct caseS {
        const char* what;
        std::function<void()> call;
        const char* received;
        bool threadCell;
    };
    mzComVariantC result;
    mzComPtrT<mzIException> given;
    // Passing mzComStringC values selects the string overloads of invoke rather than the const
    // char* ones.
    const mzComStringC s1("a"), s2("b"), s3("c");
    const caseS cases[] = {
        {"invokeByName", [&] { client.invokeByName("Named", 7, listOf({3}), result); }, "'Named' 7 (int 3)", true},
        {"_invoke", [&] { client._invoke("Run", listOf({"x"})); }, "'Run' 1 (string x)", true},
        {"invoke list", [&] { client.invoke("Run", listOf({1, 2})); }, "'Run' 1 (int 1, int 2)", true},
        {"invoke int", [&] { client.invoke("T", 5); }, "'T' 1 (int 5)", true},
        {"invoke text", [&] { client.invoke("T", "text"); }, "'T' 1 (string text)", true},
        {"invoke object", [&] { client.invoke("T", otherClient); }, "'T' 1 (object other)", true},
        {"invoke null object", [&] { client.invoke("T", mzIDispatchC()); }, "'T' 1 (object null)", true},
        {"invoke object, string", [&] { client.invoke("T", otherClient, s1); }, "'T' 1 (object other, string a)", true},
        {"invoke string, variant", [&] { client.invoke("T", s1, mzComVariantC(2)); }, "'T' 1 (string a, int 2)",
         true},
        {"invoke variant, variant", [&] { client.invoke("T", mzComVariantC(1), mzComVariantC("v")); },
         "'T' 1 (int 1, string v)", true},
        {"invoke three strings", [&] { client.invoke("T", s1, s2, s3); }, "'T' 1 (string a, string b, string c)",
         true},
        {"_invokeAsync", [&] { client._invokeAsync("Later", listOf({1})); }, "'Later' 513 (int 1)", true},
        {"invokeMethod", [&] { client.invokeMethod("M", listOf({"y"}), result); }, "'M' 1 (string y)", true},
        {"invokeMethodEx", [&] {
             // The caller's cell is seeded with an exception, yet the recorder must see it empty,
             // so the form clears the given cell before the call.
             given = mzComMakeException("Stale", "given");
             client.invokeMethodEx("M", listOf({1}), result, given);
         }, "'M' 1 (int 1)", false},
        {"invokeMethodEx without result", [&] {
             // The form without a result still passes the caller's cell and an empty argument
             // list.
             given = mzComMakeException("Stale", "given");
             client.invokeMethodEx("M", mzComVariantArrayC(), given);
         }, "'M' 1 ()", false},
        {"invokeDefault", [&] { client.invokeDefault(); }, "'' 1 ()", false},
        {"getProperty", [&] { client.getProperty("P"); }, "'P' 2 ()", true},
        {"getProperty code", [&] { client.getProperty("P", result); }, "'P' 2 ()", true},
        {"getPropertyDispatch", [&] { client.getPropertyDispatch("P"); }, "'P' 2 ()", true},
        {"getDefault", [&] { client.getDefault(result); }, "'' 2 ()", true},
        {"setProperty", [&] { client.setProperty("P", mzComVariantC(5)); }, "'P' 4 (int 5)", true},
        {"setProperty list", [&] { client.setProperty("P", listOf({1, "z"})); }, "'P' 4 (int 1, string z)", true},
        {"setDefault", [&] { client.setDefault(mzComVariantC("v")); }, "'' 4 (string v)", true},
        {"setDefault with result", [&] { client.setDefault(mzComVariantC("v"), result); }, "'' 4 (string v)", false},
    };
    // Clearing calls each time lets the size check prove that one operation makes exactly one
    // call.
    for (const auto& c : cases) {
        object->calls.clear();
        seedStaleException();
        c.call();
        ASSERT_EQ(object->calls.size(), 1u) << c.what;
        EXPECT_EQ(object->calls[0].text, c.received) << c.what;
        EXPECT_EQ(object->calls[0].threadCell, c.threadCell) << c.what;
        EXPECT_TRUE(object->calls[0].cellWasEmpty) << c.what;
        // The rfind(..., 0) == 0 test is a prefix match. invokeMethodEx cases are skipped because
        // that form empties the thread's cell, as the empty-client test shows. The other forms
        // that do not use the thread's cell must leave kStale in place.
        if (!c.threadCell && std::string(c.what).rfind("invokeMethodEx", 0) != 0) {
            EXPECT_EQ(lastRecord(), kStale) << c.what << " must leave the thread's cell alone";
        }
    }

    // The object tests make no call.
    object->calls.clear();
    // These queries answer from the client itself; the empty calls list afterwards shows none of
    // them reaches invokeByName.
    EXPECT_TRUE(client.isDispatch());
    EXPECT_FALSE(client.isSymbolRef());
    EXPECT_FALSE(client.symbolRef());
    EXPECT_TRUE(object->calls.empty());
}

// The callee fills a partial result, sets a two-level exception and returns 1. The three value
// forms must each return that partial result, keep the outer exception in the thread's cell and
// write one log record.
TEST_F(DispatchClientTest, AFailedValueCallLogsTheChainAndKeepsTheException) {
    object->answer = [](mzComVariantC& result, mzComPtrT<mzIException>& exception) -> unsigned {
        result = "partial";
        // The third argument chains "Inner" under "Script". The expected log text lists both
        // levels, outer first.
        exception = mzComMakeException("Script", "boom", mzComMakeException("Inner", "deep"));
        return 1;
    };
    struct caseS {
        const char* what;
        std::function<mzComVariantC()> call;
        const char* signature;
        int line;
        const char* text;
    };
    // Each case carries the exact signature and position the log record must report, and its text.
    // Both invoke forms prefix "mzIDispatchC::invoke ->", while getProperty prefixes "error:" and
    // the property name.
    const caseS cases[] = {
        {"_invoke", [&] { return client._invoke("Run", mzComVariantArrayC()); },
         "class mzComVariantC __cdecl mzIDispatchC::_invoke(const class mzComStringC &,const class "
         "mzComVariantArrayC &) const",
         321, "mzIDispatchC::invoke ->\nScript\nboom\nInner\ndeep"},
        {"_invokeAsync", [&] { return client._invokeAsync("Run", mzComVariantArrayC()); },
         "class mzComVariantC __cdecl mzIDispatchC::_invokeAsync(const class mzComStringC &,const class "
         "mzComVariantArrayC &) const",
         344, "mzIDispatchC::invoke ->\nScript\nboom\nInner\ndeep"},
        {"getProperty", [&] { return client.getProperty("Size"); },
         "class mzComVariantC __cdecl mzIDispatchC::getProperty(const class mzComStringC &) const", 237,
         "error:Size::getProperty ->\nScript\nboom\nInner\ndeep"},
    };
    for (const auto& c : cases) {
        // The log is cleared per case, so the size check of 1 ties the record to this call alone.
        clearLog();
        EXPECT_EQ(describe(c.call()), "string partial") << c.what << ": the result as the callee left it";
        // Only the outer exception is visible through the thread's cell; the inner one appears
        // only in the logged text.
        EXPECT_EQ(lastRecord(), "Script / boom / 1") << c.what;
        auto records = logRecords();
        ASSERT_EQ(records.size(), 1u) << c.what;
        EXPECT_EQ(records[0].channel, "tarvenn.codetrack");
        EXPECT_EQ(records[0].level, 5000u);
        EXPECT_EQ(records[0].sourceFile, "..\\..\\libs\\TeskCore\\loader\\mzcomdsp");
        EXPECT_EQ(records[0].signature, c.signature);
        EXPECT_EQ(records[0].line, c.line);
        EXPECT_EQ(records[0].text, c.text);
    }
    // The code forms return the callee's code and log nothing.
    clearLog();
    mzComVariantC result;
    // invokeMethod returns the callee's code 1 and leaves the same exception, but writes no log
    // record.
    EXPECT_EQ(client.invokeMethod("Run", mzComVariantArrayC(), result), 1u);
    EXPECT_EQ(lastRecord(), "Script / boom / 1");
    EXPECT_TRUE(logRecords().empty());

    // A successful call after a failed one leaves the thread's cell empty.
    object->answer = [](mzComVariantC& result, mzComPtrT<mzIException>&) -> unsigned {
        result = 9;
        return 0;
    };
    // After the earlier failure left "Script / boom" in the thread's cell, a successful call must
    // empty it, so lastRecord gives "none".
    EXPECT_EQ(describe(client._invoke("Run", mzComVariantArrayC())), "int 9");
    EXPECT_EQ(lastRecord(), "none");
}

// Each row calls one typed instance of dispatchCallT with fixed arguments. It checks the packed
// arguments the recorder received, and the code and converted target after the callee answers with
// the row's value.
TEST_F(DispatchClientTest, CallInstancesPackTheirArgumentsAndConvertTheirResults) {
    struct caseS {
        const char* what;
        mzComVariantC answer;  // what the callee puts into the result
        std::function<std::string()> call;
        const char* received;
        const char* outcome;
    };
    const mzComStringC a("a"), b("b"), c("c"), d("d");
    const mzComVariantC v(2);
    const mzIDispatchC none;
    // if constexpr chooses the printing by target type. An int or string target prints directly, a
    // dispatch client is wrapped in a variant for describe, and a variant target goes to describe
    // as it is.
    auto outcome = [](unsigned rc, const auto& value) {
        if constexpr (std::is_same_v<std::decay_t<decltype(value)>, int>)
            return code(rc) + " int " + std::to_string(value);
        else if constexpr (std::is_same_v<std::decay_t<decltype(value)>, mzComStringC>)
            return code(rc) + " string " + value.toStdString();
        else if constexpr (std::is_same_v<std::decay_t<decltype(value)>, mzIDispatchC>)
            return code(rc) + " " + describe(mzComVariantC(value));
        else
            return code(rc) + " " + describe(value);
    };
    // Calls instance Sig with the arguments and reports "rc result".
    auto run = [&](auto sig, auto... arguments) {
        using fnT = typename decltype(sig)::type;
        // The target is value-initialised, so an int starts at 0 and the others start empty.
        typename decltype(sig)::result value{};
        // Every row calls method "M" with flags 1. Row arguments are forwarded unchanged, so the
        // template's own packing decides how they appear in the recorder.
        unsigned rc = dispatchCallT<fnT>(client, "M", 1, value, arguments...);
        return outcome(rc, value);
    };
    // A variant holding the other client, returned by rows whose target is a dispatch client.
    // Their outcome then reads "object other".
    auto otherObject = mzComVariantC(otherClient);
    const caseS cases[] = {
        {"variant()", mzComVariantC(4), [&] { return run(sigT<mzComVariantC()>{}); }, "'M' 1 ()", "0 int 4"},
        {"int()", mzComVariantC(4), [&] { return run(sigT<int()>{}); }, "'M' 1 ()", "0 int 4"},
        {"int() from a double", mzComVariantC(2.5), [&] { return run(sigT<int()>{}); }, "'M' 1 ()", "0 int 2"},
        {"dispatch()", otherObject, [&] { return run(sigT<mzIDispatchC()>{}); }, "'M' 1 ()", "0 object other"},
        {"variant(int)", mzComVariantC("r"), [&] { return run(sigT<mzComVariantC(int)>{}, 3); }, "'M' 1 (int 3)",
         "0 string r"},
        {"variant(int, string)", mzComVariantC(), [&] { return run(sigT<mzComVariantC(int, mzComStringC)>{}, 3, a); },
         "'M' 1 (int 3, string a)", "0 empty"},
        {"int(const char*)", mzComVariantC(1), [&] { return run(sigT<int(const char*)>{}, "t"); },
         "'M' 1 (string t)", "0 int 1"},
        {"int(null text)", mzComVariantC(1), [&] { return run(sigT<int(const char*)>{}, (const char*)nullptr); },
         "'M' 1 (string )", "0 int 1"},
        {"dispatch(const char*)", otherObject, [&] { return run(sigT<mzIDispatchC(const char*)>{}, "t"); },
         "'M' 1 (string t)", "0 object other"},
        {"variant(const char*, string)", v,
         [&] { return run(sigT<mzComVariantC(const char*, mzComStringC)>{}, "t", a); }, "'M' 1 (string t, string a)",
         "0 int 2"},
        {"variant(const char*, object, const char*)", v,
         [&] { return run(sigT<mzComVariantC(const char*, mzIDispatchC, const char*)>{}, "t", otherClient, "u"); },
         "'M' 1 (string t, object other, string u)", "0 int 2"},
        {"a null object argument is an empty object", v,
         [&] { return run(sigT<mzComVariantC(const char*, mzIDispatchC, const char*)>{}, "t", none, "u"); },
         "'M' 1 (string t, object null, string u)", "0 int 2"},
        {"variant(string)", v, [&] { return run(sigT<mzComVariantC(mzComStringC)>{}, a); }, "'M' 1 (string a)",
         "0 int 2"},
        {"int(string)", mzComVariantC(8), [&] { return run(sigT<int(mzComStringC)>{}, a); }, "'M' 1 (string a)",
         "0 int 8"},
        {"dispatch(string)", otherObject, [&] { return run(sigT<mzIDispatchC(mzComStringC)>{}, a); },
         "'M' 1 (string a)", "0 object other"},
        {"variant(string, variant)", v, [&] { return run(sigT<mzComVariantC(mzComStringC, mzComVariantC)>{}, a, v); },
         "'M' 1 (string a, int 2)", "0 int 2"},
        {"variant(string, string)", v, [&] { return run(sigT<mzComVariantC(mzComStringC, mzComStringC)>{}, a, b); },
         "'M' 1 (string a, string b)", "0 int 2"},
        {"string(string, string)", mzComVariantC("out"),
         [&] { return run(sigT<mzComStringC(mzComStringC, mzComStringC)>{}, a, b); }, "'M' 1 (string a, string b)",
         "0 string out"},
        {"string(string, string) from a number", mzComVariantC(5),
         [&] { return run(sigT<mzComStringC(mzComStringC, mzComStringC)>{}, a, b); }, "'M' 1 (string a, string b)",
         "0 string 5"},
        {"string(string x3)", mzComVariantC("out"),
         [&] { return run(sigT<mzComStringC(mzComStringC, mzComStringC, mzComStringC)>{}, a, b, c); },
         "'M' 1 (string a, string b, string c)", "0 string out"},
        {"int(string x3)", mzComVariantC(6),
         [&] { return run(sigT<int(mzComStringC, mzComStringC, mzComStringC)>{}, a, b, c); },
         "'M' 1 (string a, string b, string c)", "0 int 6"},
        {"variant(string x4)", v,
         [&] { return run(sigT<mzComVariantC(mzComStringC, mzComStringC, mzComStringC, mzComStringC)>{}, a, b, c, d); },
         "'M' 1 (string a, string b, string c, string d)", "0 int 2"},
        {"int(object)", mzComVariantC(1), [&] { return run(sigT<int(mzIDispatchC)>{}, otherClient); },
         "'M' 1 (object other)", "0 int 1"},
        {"int(object, string)", mzComVariantC(1),
         [&] { return run(sigT<int(mzIDispatchC, mzComStringC)>{}, otherClient, a); }, "'M' 1 (object other, string a)",
         "0 int 1"},
        {"variant(object, string)", v,
         [&] { return run(sigT<mzComVariantC(mzIDispatchC, mzComStringC)>{}, otherClient, a); },
         "'M' 1 (object other, string a)", "0 int 2"},
    };
    for (const auto& c : cases) {
        object->calls.clear();
        // The row's answer is copied into a loop-local that the lambda holds by reference. That is
        // why object->answer is reset after the loop, before the local is gone for good.
        const mzComVariantC answer = c.answer;
        object->answer = [&answer](mzComVariantC& result, mzComPtrT<mzIException>&) -> unsigned {
            result = answer;
            return 0;
        };
        EXPECT_EQ(c.call(), c.outcome) << c.what;
        ASSERT_EQ(object->calls.size(), 1u) << c.what;
        EXPECT_EQ(object->calls[0].text, c.received) << c.what;
        // Every typed instance hands the callee the thread's cell, and a successful conversion
        // leaves that cell empty.
        EXPECT_TRUE(object->calls[0].threadCell) << c.what;
        EXPECT_EQ(lastRecord(), "none") << c.what;
    }
    object->answer = nullptr;

    // A variant result is the caller's own variant, filled by the callee.
    mzComVariantC* seen = nullptr;
    // Captures the address of the result the callee receives. Equality with &mine proves the
    // callee fills the caller's variant, not a temporary copied back.
    object->answer = [&seen](mzComVariantC& result, mzComPtrT<mzIException>&) -> unsigned {
        seen = &result;
        return 0;
    };
    mzComVariantC mine(1);
    // Flags 2 here, unlike the table's 1, shows the template passes the caller's flags through
    // unchanged.
    EXPECT_EQ(dispatchCallT<mzComVariantC()>(client, "M", 2, mine), 0u);
    EXPECT_EQ(seen, &mine);
    EXPECT_EQ(object->calls.back().text, "'M' 2 ()") << "the caller's flags";
    object->answer = nullptr;
}

// Each row makes the callee answer a value the target cannot take. The call must then return 1
// with a Typeconversion record naming the method, first with no cell and then with a caller-given
// cell.
TEST_F(DispatchClientTest, AResultThatDoesNotConvertRecordsTheTypeconversionFailure) {
    mzComObjPtrT<plainObjectC> plain = new plainObjectC;
    struct caseS {
        const char* what;
        mzComVariantC answer;
        std::function<unsigned(mzComPtrT<mzIException>*)> call;
    };
    const caseS cases[] = {
        {"int from a text that is no number", mzComVariantC("abc"),
         [&](mzComPtrT<mzIException>* cell) {
             // n starts at 5, so a failed conversion is seen to leave the target untouched rather
             // than zeroed.
             int n = 5;
             unsigned rc = dispatchCallT<int(mzComStringC)>(client, "Count", 1, n, mzComStringC("x"), cell);
             EXPECT_EQ(n, 5) << "the target stays as it was";
             return rc;
         }},
        {"dispatch from a number", mzComVariantC(3),
         [&](mzComPtrT<mzIException>* cell) {
             mzIDispatchC d;
             return dispatchCallT<mzIDispatchC()>(client, "Count", 1, d, cell);
         }},
        {"dispatch from an object without mzIDispatch", mzComVariantC(static_cast<mzIUnknown*>(plain.get())),
         [&](mzComPtrT<mzIException>* cell) {
             mzIDispatchC d;
             return dispatchCallT<mzIDispatchC(const char*)>(client, "Count", 1, d, "x", cell);
         }},
        {"dispatch from an empty object", mzComVariantC(static_cast<mzIUnknown*>(nullptr)),
         [&](mzComPtrT<mzIException>* cell) {
             mzIDispatchC d;
             return dispatchCallT<mzIDispatchC(mzComStringC)>(client, "Count", 1, d, mzComStringC("x"), cell);
         }},
        {"list from an int", mzComVariantC(3),
         [&](mzComPtrT<mzIException>* cell) {
             // The withList form takes the argument list itself, here empty, instead of packing
             // separate arguments.
             mzComVariantArrayC list;
             return dispatchCallFnT<mzComVariantArrayC()>::withList(client, "Count", 1, list, mzComVariantArrayC(),
                                                                    cell);
         }},
    };
    // The method name from the call is quoted inside the description, and the code is 1.
    const std::string record = "Typeconversion / Error convert return value in method 'Count' / 1";
    for (const auto& c : cases) {
        const mzComVariantC answer = c.answer;
        object->answer = [&answer](mzComVariantC& result, mzComPtrT<mzIException>&) -> unsigned {
            result = answer;
            return 0;
        };
        // Without a cell the record lands in the thread's cell.
        EXPECT_EQ(c.call(nullptr), 1u) << c.what;
        EXPECT_EQ(lastRecord(), record) << c.what;

        // With a cell it lands there, the cell's previous exception released.
        mzComObjPtrT<mzComExceptionC> previous = new mzComExceptionC(mzComStringC("Old"), mzComStringC("one"));
        mzComPtrT<mzIException> cell(previous->interfacePointer());
        ASSERT_EQ(previous->refCount(), 2);
        EXPECT_EQ(c.call(&cell), 1u) << c.what;
        EXPECT_EQ(recordText(cell), record) << c.what;
        EXPECT_EQ(previous->refCount(), 1) << c.what;
        // With a given cell, the thread's cell is emptied rather than left holding the record.
        EXPECT_EQ(lastRecord(), "none") << c.what;
    }

    // A failed call returns the callee's code with its exception; nothing is
    // converted.
    object->answer = [](mzComVariantC& result, mzComPtrT<mzIException>& exception) -> unsigned {
        result = "abc";
        exception = mzComMakeException("Script", "refused");
        return 4;
    };
    int n = 0;
    mzComPtrT<mzIException> cell;
    EXPECT_EQ(dispatchCallT<int()>(client, "Count", 1, n, &cell), 4u);
    EXPECT_EQ(lastRecord(), "Script / refused / 1");
    EXPECT_FALSE(cell);
    object->answer = nullptr;
}

TEST_F(DispatchClientTest, ConstructionKeepsOneReferenceAndAsksForTheDispatch) {
    // The count is 2 before the block, so the additions below are the clients' own references.
    ASSERT_EQ(object->refCount(), 2);  // the test's pointer and the client
    {
        // The temporary mzComPtrT is released at the end of the statement, so only the client's
        // reference remains from this line.
        mzIDispatchC fromPointer(mzComPtrT<mzIDispatch>(object->dispatchInterface()));
        mzIDispatchC copy(client);
        // The double cast reaches mzIUnknown through mzComBaseC, a different interface pointer
        // than the dispatch one. That client must query for mzIDispatch to end at
        // dispatchInterface.
        mzComPtrT<mzIUnknown> unknown(static_cast<mzIUnknown*>(static_cast<mzComBaseC*>(object.get())));
        mzIDispatchC fromOtherInterface(unknown);
        mzIDispatchC fromRawObject(object.get());
        EXPECT_EQ(fromPointer.get(), object->dispatchInterface());
        EXPECT_EQ(copy.get(), object->dispatchInterface());
        EXPECT_EQ(fromOtherInterface.get(), object->dispatchInterface());
        EXPECT_EQ(fromRawObject.get(), object->dispatchInterface());
        // 2 before, plus the four clients and the unknown pointer, gives 7.
        EXPECT_EQ(object->refCount(), 7);
        // Moving transfers the reference: copy becomes empty and the count stays at 7.
        mzIDispatchC moved(std::move(copy));
        EXPECT_FALSE(copy);
        EXPECT_EQ(object->refCount(), 7);
        // Assigning the other client releases this object once, so the count drops from 7 to 6.
        fromPointer = otherClient;
        EXPECT_EQ(object->refCount(), 6);
    }
    EXPECT_EQ(object->refCount(), 2) << "each client releases its reference";

    // Sources without a dispatch give an empty client.
    mzComObjPtrT<plainObjectC> plain = new plainObjectC;
    EXPECT_FALSE(mzIDispatchC(plain.get()));
    EXPECT_FALSE(mzIDispatchC(mzComPtrT<mzIUnknown>()));
    EXPECT_FALSE(mzIDispatchC(static_cast<mzIUnknown*>(nullptr)));
    // plain still has only the test's reference, so failed queries keep nothing.
    EXPECT_EQ(plain->refCount(), 1);

    // Creation through the engine.
    int liveBefore = engineCounter("liveObjects");
    {
        // createByName makes one engine object. The liveObjects counter goes up by one while
        // created holds it and returns to its old value after the block.
        mzIDispatchC created = mzIDispatchC::createByName("tvntools.matrix4x4");
        EXPECT_TRUE(created.isDispatch());
        EXPECT_FALSE(created.isSymbolRef());
        EXPECT_EQ(engineCounter("liveObjects"), liveBefore + 1);
        // The temporaries on these two lines are released at the end of their statements, so they
        // do not disturb the count checked after the block.
        EXPECT_TRUE(mzIDispatchC::createByName("MZSCR.Symbol").isSymbolRef());
        EXPECT_TRUE(mzIDispatchC::createComponent("iface.menuservice", 0).isDispatch());
    }
    EXPECT_EQ(engineCounter("liveObjects"), liveBefore);
    EXPECT_FALSE(mzIDispatchC::createByName("tvntools.nosuchclass"));
    // A null name gives an empty client, like an unknown class name.
    EXPECT_FALSE(mzIDispatchC::createByName(nullptr));
    EXPECT_FALSE(mzIDispatchC::createComponent("iface.nosuchservice", 0));
}

// queryDispatch returns true when it fails, which is why its result is compared with the fails
// column. out is preset to the other client so failures are seen to reset it to null rather than
// leave it.
TEST_F(DispatchClientTest, VariantsTestForADispatchAndListsTakeObjectsByTheirIdentity) {
    mzComObjPtrT<plainObjectC> plain = new plainObjectC;
    // The object's identity is its mzIUnknown reached through mzComBaseC. It is the pointer a list
    // must store for the dispatch sub-object.
    mzIUnknown* identity = static_cast<mzComBaseC*>(object.get());
    struct caseS {
        const char* what;
        mzComVariantC value;
        bool fails;
    };
    const caseS cases[] = {
        {"a dispatch", mzComVariantC(client), false},
        {"an object without mzIDispatch", mzComVariantC(static_cast<mzIUnknown*>(plain.get())), true},
        {"an empty object", mzComVariantC(static_cast<mzIUnknown*>(nullptr)), true},
        {"a number", mzComVariantC(3), true},
        {"the empty value", mzComVariantC(), true},
    };
    for (const auto& c : cases) {
        mzComPtrT<mzIDispatch> out(otherClient);
        EXPECT_EQ(c.value.queryDispatch(out), c.fails) << c.what;
        EXPECT_EQ(out.get(), c.fails ? nullptr : object->dispatchInterface()) << c.what;
    }

    // The dispatch sub-object goes into the list as the object's identity.
    mzComVariantArrayC list;
    list.appendObject(object->dispatchInterface());
    // A null pointer still takes a slot, as a null object, so the list has three entries.
    list.appendObject(nullptr);
    list.appendObject(plain.get());
    ASSERT_EQ(list.size(), 3);
    mzComPtrT<mzIUnknown> held;
    ASSERT_EQ(list[0].getObject(&held), 0u);
    EXPECT_EQ(held.get(), identity);
    EXPECT_EQ(describe(list[1]), "object null");
    ASSERT_EQ(list[2].getObject(&held), 0u);
    EXPECT_EQ(held.get(), static_cast<mzIUnknown*>(plain.get()));
}

// inner refers to the other client, outer refers to inner, and number refers to 5.
// resolveSymbolRef follows references until it meets something that is not one.
TEST_F(DispatchClientTest, ResolveSymbolRefWalksReferencesToTheFirstOtherObject) {
    mzComPtrT<mzScriptSymbolRefI> inner, outer, number;
    ASSERT_EQ(mzComCreateSymbolRef(mzComVariantC(otherClient), inner), 0u);
    ASSERT_EQ(mzComCreateSymbolRef(mzComVariantC(inner), outer), 0u);
    ASSERT_EQ(mzComCreateSymbolRef(mzComVariantC(5), number), 0u);
    struct caseS {
        const char* what;
        mzIDispatchC start;
        const char* outcome;
    };
    const caseS cases[] = {
        {"two references to an object", mzIDispatchC(outer), "0 object other"},
        {"one reference", mzIDispatchC(inner), "0 object other"},
        {"no reference at all", otherClient, "0 object other"},
        {"a reference to a number", mzIDispatchC(number), "0 empty"},
    };
    for (const auto& c : cases) {
        // out starts as 1, so every expected outcome shows it overwritten, either by the object or
        // by empty.
        mzComVariantC out(1);
        unsigned rc = c.start.resolveSymbolRef(out);
        EXPECT_EQ(code(rc) + " " + describe(out), c.outcome) << c.what;
    }
    // The same walk replacing what a variant holds.
    mzComVariantC held(outer), number5(5);
    // resolveHeldSymbolRef replaces what the variant holds in place. A value that is no reference,
    // like 5, is left as it was.
    EXPECT_EQ(mzIDispatchC::resolveHeldSymbolRef(held), 0u);
    EXPECT_EQ(describe(held), "object other");
    EXPECT_EQ(mzIDispatchC::resolveHeldSymbolRef(number5), 0u);
    EXPECT_EQ(describe(number5), describe(mzComVariantC(5)));
    EXPECT_TRUE(mzIDispatchC(outer).isSymbolRef());
    // symbolRef gives back the very reference the client was built from.
    EXPECT_EQ(mzIDispatchC(outer).symbolRef().get(), outer.get());
    EXPECT_TRUE(other->calls.empty()) << "the object found is not called";
}

TEST_F(DispatchClientTest, ResolveSymbolRefFailsOnCyclesAndOverlongChains) {
    // A reference whose value is itself, and two that hold each other.
    mzComPtrT<mzScriptSymbolRefI> self, first, second;
    // self is created empty and then given itself as value. This forms a loop that reference
    // counting alone cannot free.
    ASSERT_EQ(mzComCreateSymbolRef(self), 0u);
    ASSERT_EQ(mzComSetSymbolValue(self.get(), mzComVariantC(self)), 0u);
    ASSERT_EQ(mzComCreateSymbolRef(first), 0u);
    // second refers to first, and first is then set to second, closing a loop of two.
    ASSERT_EQ(mzComCreateSymbolRef(mzComVariantC(first), second), 0u);
    ASSERT_EQ(mzComSetSymbolValue(first.get(), mzComVariantC(second)), 0u);

    // Chains of kMaxChain references end at the object; one more fails.
    auto chainOf = [&](int length) {
        std::vector<mzComPtrT<mzScriptSymbolRefI>> chain(length);
        mzComVariantC value(otherClient);
        for (auto& link : chain) {
            EXPECT_EQ(mzComCreateSymbolRef(value, link), 0u);
            value = mzComVariantC(link);
        }
        return chain;
    };
    // kMaxChain links still reach the object; kMaxChain + 1 must fail with code 1 and an empty
    // result.
    auto longest = chainOf(mzComVariantC::kMaxChain);
    auto tooLong = chainOf(mzComVariantC::kMaxChain + 1);

    struct caseS {
        const char* what;
        mzIDispatchC start;
        const char* outcome;
    };
    const caseS cases[] = {
        {"itself", mzIDispatchC(self), "1 empty"},
        {"a loop of two", mzIDispatchC(first), "1 empty"},
        {"the longest chain", mzIDispatchC(longest.back()), "0 object other"},
        {"one link too many", mzIDispatchC(tooLong.back()), "1 empty"},
    };
    for (const auto& c : cases) {
        mzComVariantC out(1);
        unsigned rc = c.start.resolveSymbolRef(out);
        EXPECT_EQ(code(rc) + " " + describe(out), c.outcome) << c.what;
    }

    // Breaking the loops lets the references go.
    ASSERT_EQ(mzComSetSymbolValue(self.get(), mzComVariantC(0)), 0u);
    ASSERT_EQ(mzComSetSymbolValue(first.get(), mzComVariantC(0)), 0u);
}

namespace dispatchtest {


// "count values" of a safe array, or what is wrong with its shape.
std::string safeArrayText(SAFEARRAY* array) {
    // Gives the element count followed by each value times ten, truncated to int. For example 1.5,
    // -2, 3 become "3 15 -20 30". Any shape other than a one-dimensional, zero-based array of
    // doubles is reported as a mismatch.
    if (!array) return "null";
    VARTYPE type = VT_EMPTY;
    LONG lower = -1, upper = -1;
    if (SafeArrayGetDim(array) != 1 || FAILED(SafeArrayGetVartype(array, &type)) || type != VT_R8 ||
        FAILED(SafeArrayGetLBound(array, 1, &lower)) || FAILED(SafeArrayGetUBound(array, 1, &upper)) || lower != 0)
        return "not a vector of doubles";
    // With lower bound 0 the count is upper + 1.
    std::string text = std::to_string(upper + 1);
    for (LONG i = 0; i <= upper; ++i) {
        double d = 0;
        SafeArrayGetElement(array, &i, &d);
        // Multiplying by ten keeps one decimal in integer text, but truncates: 0.25 prints as 2.
        text += " " + std::to_string(int(d * 10));
    }
    return text;
}

}  // namespace dispatchtest

TEST(DoubleSafeArrays, MakingAnArrayTwiceReplacesTheFirst) {
    testhelpers::allocationCounterC counter;
    // The malloc spy counts live COM task allocations, which makes leaks visible. It must be
    // revoked before the test ends.
    ASSERT_EQ(CoRegisterMallocSpy(&counter), S_OK);

    double matrix[16];
    for (int i = 0; i < 16; ++i) matrix[i] = i + 0.5;
    SAFEARRAY* target = nullptr;
    ASSERT_EQ(makeDoubleSafeArray16(matrix, target), S_OK);
    // oneArray is the allocation count of a single 16-element array; later checks compare against
    // it.
    const int oneArray = counter.live;
    EXPECT_GT(oneArray, 0);
    // New values 100 + i print as 1000 through 1150.
    for (int i = 0; i < 16; ++i) matrix[i] = 100 + i;
    ASSERT_EQ(makeDoubleSafeArray16(matrix, target), S_OK);
    // An unchanged count after the second call means the first array was destroyed when the target
    // was replaced.
    EXPECT_EQ(counter.live, oneArray) << "the first array is destroyed";
    EXPECT_EQ(safeArrayText(target),
              "16 1000 1010 1020 1030 1040 1050 1060 1070 1080 1090 1100 1110 1120 1130 1140 1150");

    // The smaller forms replace it the same way.
    const double point[3] = {1.5, -2, 3};
    ASSERT_EQ(makeDoubleSafeArray3(point, target), S_OK);
    EXPECT_EQ(safeArrayText(target), "3 15 -20 30");
    ASSERT_EQ(makeDoubleSafeArray2(0.5, 0.25, target), S_OK);
    EXPECT_EQ(safeArrayText(target), "2 5 2");
    const double pair[2] = {7, 8};
    ASSERT_EQ(makeDoubleSafeArray2(pair, target), S_OK);
    EXPECT_EQ(safeArrayText(target), "2 70 80");
    // After all the replacements the count still matches what one array needed.
    EXPECT_EQ(counter.live, oneArray) << "still one array alive";

    // An array held locked once (as by its holder) is unlocked and replaced;
    // one locked by someone else as well is left alone.
    ASSERT_EQ(SafeArrayLock(target), S_OK);
    ASSERT_EQ(makeDoubleSafeArray3(point, target), S_OK);
    EXPECT_EQ(safeArrayText(target), "3 15 -20 30");
    SAFEARRAY* locked = target;
    // Two locks on the new array exceed what the function undoes, so it refuses with
    // DISP_E_ARRAYISLOCKED and keeps the target.
    SafeArrayLock(target);
    SafeArrayLock(target);
    EXPECT_EQ(makeDoubleSafeArray16(matrix, target), DISP_E_ARRAYISLOCKED);
    EXPECT_EQ(target, locked);
    // Both locks are removed so the array can be destroyed at the end.
    SafeArrayUnlock(target);
    SafeArrayUnlock(target);

    // No values: the target is left as it was.
    EXPECT_EQ(makeDoubleSafeArray16(nullptr, target), E_POINTER);
    EXPECT_EQ(target, locked);

    // Destroying the last array must bring the spy's count to 0.
    ASSERT_EQ(SafeArrayDestroy(target), S_OK);
    EXPECT_EQ(counter.live, 0) << "nothing else is left alive";
    EXPECT_EQ(CoRevokeMallocSpy(), S_OK);
}
