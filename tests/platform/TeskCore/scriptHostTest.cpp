// The stand-in's script host on the system's VBScript engine: values in and
// out, named items, the functions of a script, errors, and that closing lets
// go of everything. Linked with the stand-in's objects, so the host is
// driven directly.
#include <windows.h>
#include <oleauto.h>

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "comVariants.h"
#include "scriptHost.h"
#include "serviceObjects.h"

// Test hook that replaces the script engine's class id. The last test shows that it answers 0 when
// it accepts an id, 1 for text that is no class id, and that the test passes null before its
// assertions.
extern "C" int tcTestScriptEngineClass(const wchar_t* classId);

using namespace teskcore;

namespace {

// The value's text in the journal's form ("int:7", "double:3.5", ...).
std::string journal(mzVarH value) { return narrowText(valueText(value)); }

// Releases only a held handle. release clears it, so the cell can be filled again.
void release(mzVariantCellS& cell) {
    if (cell.handle) theVariantService()->release(&cell.handle);
}

// Builds the value with the same result helper that service objects use; the caller owns the
// returned handle.
mzVarH intValue(int n) {
    mzVariantCellS cell{nullptr};
    setResultInt(&cell, n);
    return cell.handle;
}

mzVarH textValue(const wchar_t* text) {
    mzVariantCellS cell{nullptr};
    setResultString(&cell, text);
    return cell.handle;
}

// A COM object of the test: "Twice" (n) answers 2n, "Fail" fails with a
// COM exception; counts its references.
class twiceC final : public IDispatch {
public:
    // Starts at 1 for the test's own reference. Release never deletes, because the object lives on
    // the test's stack; the count only lets the test see that the host gave back every reference
    // it took.
    long count = 1;

    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID id, void** out) override {
        if (id != IID_IUnknown && id != IID_IDispatch) {
            *out = nullptr;
            return E_NOINTERFACE;
        }
        *out = this;
        AddRef();
        return S_OK;
    }
    ULONG STDMETHODCALLTYPE AddRef() override { return ULONG(++count); }
    ULONG STDMETHODCALLTYPE Release() override { return ULONG(--count); }
    HRESULT STDMETHODCALLTYPE GetTypeInfoCount(UINT* n) override {
        *n = 0;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE GetTypeInfo(UINT, LCID, ITypeInfo**) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE GetIDsOfNames(REFIID, LPOLESTR* names, UINT, LCID, DISPID* ids) override {
        // Names are matched without regard to case, so the script may call Twice in any spelling.
        // They map to dispatch ids 1 and 2, which Invoke switches on.
        if (_wcsicmp(names[0], L"Twice") == 0) ids[0] = 1;
        else if (_wcsicmp(names[0], L"Fail") == 0) ids[0] = 2;
        else return DISP_E_UNKNOWNNAME;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE Invoke(DISPID id, REFIID, LCID, WORD, DISPPARAMS* params, VARIANT* result,
                                     EXCEPINFO* info, UINT*) override {
        // Filling the exception record and answering DISP_E_EXCEPTION is what makes the engine
        // report "twice refused" as the error's description.
        if (id == 2) {
            *info = EXCEPINFO{};
            info->scode = E_FAIL;
            info->bstrDescription = SysAllocString(L"twice refused");
            return DISP_E_EXCEPTION;
        }
        VARIANT n;
        VariantInit(&n);
        // The single argument is converted to a 4-byte integer, so any value VariantChangeType can
        // turn into one is accepted. A wrong argument count or a failed conversion is a type
        // mismatch.
        if (params->cArgs != 1 || FAILED(VariantChangeType(&n, &params->rgvarg[0], 0, VT_I4))) return DISP_E_TYPEMISMATCH;
        // The result pointer is checked because a caller that ignores the value may pass none.
        if (result) {
            V_VT(result) = VT_I4;
            V_I4(result) = 2 * V_I4(&n);
        }
        return S_OK;
    }
};

// An object of the stand-in called by name: "Add" (a, b) answers a + b,
// "Self" answers itself, any other call fails.
class adderC final : public serviceObjectC {
public:
    adderC() : serviceObjectC(L"adder", false) {}
    // Reads the reference count by adding one and releasing it: Release answers the count that is
    // left, which equals the count before AddRef.
    int references() {
        AddRef();
        return Release();
    }

protected:
    unsigned call(const std::wstring& name, unsigned, const callArgumentsC& arguments, mzVariantCellS* result,
                  std::wstring& error) override {
        int a = 0, b = 0;
        // Add needs both arguments readable as integers, otherwise it falls through to the error.
        // Self hands back this object, so the engine can see its own pointer come back.
        if (name == L"Add" && arguments.integer(0, a) && arguments.integer(1, b)) return setResultInt(result, a + b);
        if (name == L"Self") return setResultObject(result, this);
        error = L"adder cannot " + name;
        // A nonzero answer with text in error is a failure. That text becomes the script error's
        // description, as the failure table below expects.
        return 1;
    }
};

class ScriptHost : public ::testing::Test {
protected:
    void SetUp() override {
        std::wstring problem = scriptHostC::engineProblem();
        // Without a usable engine, every test of this fixture is skipped instead of failing.
        if (!problem.empty()) GTEST_SKIP() << narrowText(problem);
    }
};

}  // namespace

TEST_F(ScriptHost, ExpressionsGiveTheVariantServicesValues) {
    scriptHostC host;
    ASSERT_TRUE(host.open()) << narrowText(host.error().text());
    mzVarH list = nullptr;
    {
        // A list in: a one-dimensional array.
        mzVariantArrayCellS items{nullptr};
        theVariantArrayService()->createEmpty(&items.handle);
        mzVariantCellS a{intValue(4)}, b{textValue(L"x")};
        theVariantArrayService()->append(items.handle, &a);
        theVariantArrayService()->append(items.handle, &b);
        // The list is built from the array, then the array and both values are released here. The
        // list must therefore hold its own references to them.
        theVariantService()->createList(&items, &list);
        theVariantArrayService()->release(&items.handle);
        release(a);
        release(b);
    }
    mzVarH number = intValue(20), text = textValue(L"abc"), truth = nullptr;
    theVariantService()->createBool(true, &truth);
    ASSERT_TRUE(host.addItem(L"n", number));
    ASSERT_TRUE(host.addItem(L"s", text));
    ASSERT_TRUE(host.addItem(L"l", list));
    ASSERT_TRUE(host.addItem(L"t", truth));
    // An item with a null value reaches the script as Empty, which the IsEmpty(e) case checks.
    ASSERT_TRUE(host.addItem(L"e", nullptr));
    // The test's handles are released right after they are added, so the host must keep its own
    // references for as long as it is open.
    for (mzVarH* v : {&number, &text, &list, &truth}) theVariantService()->release(v);

    struct caseS {
        const wchar_t* expression;
        std::string value;
    };
    // Worked cases: 2147483647 + 1 overflows a Long and becomes a Double, printed to six
    // significant digits. CByte(200) + CByte(55) is 255, still a Byte, and comes back as int. Null
    // reads as empty, just like Empty. Strings print with no prefix. The long expression joins 40,
    // abc, UBound(l) = 1, l(1) = "x", True and True.
    const caseS cases[] = {
        {L"1+2*3", "int:7"},
        {L"\"a\" & 5", "a5"},
        {L"7 / 2", "double:3.5"},
        {L"2147483647 + 1", "double:2.14748e+09"},
        {L"Not True", "bool:0"},
        {L"Empty", "empty"},
        {L"Null", "empty"},
        {L"n * 2 & s & UBound(l) & l(1) & t & IsEmpty(e)", "40abc1xTrueTrue"},
        {L"Array(1, \"b\", Array(2, 3))", "list:3"},
        {L"l", "list:2"},
        {L"CByte(200) + CByte(55)", "int:255"},
    };
    for (const caseS& c : cases) {
        mzVariantCellS out{nullptr};
        EXPECT_TRUE(host.evaluate(c.expression, &out)) << narrowText(c.expression) << ": "
                                                       << narrowText(host.error().text());
        EXPECT_EQ(journal(out.handle), c.value) << narrowText(c.expression);
        release(out);
    }
    // Into an existing value: assigned, the handle stays.
    mzVariantCellS out{textValue(L"before")};
    mzVarH before = out.handle;
    ASSERT_TRUE(host.evaluate(L"1 + 1", &out));
    EXPECT_EQ(out.handle, before);
    EXPECT_EQ(journal(out.handle), "int:2");
    release(out);
}

TEST_F(ScriptHost, NamedObjectsAreCalledAndReleasedWhenTheHostCloses) {
    twiceC twice;
    adderC* adder = new adderC();
    // The extra reference keeps adder alive past the host, and adderStart records the count before
    // the host takes any.
    adder->AddRef();
    const int adderStart = adder->references();
    {
        scriptHostC host;
        ASSERT_TRUE(host.addObject(L"obj", &twice));
        mzVarH value = nullptr;
        // createObject wraps adder in a variant handle that is released right after addItem, so
        // the host's item keeps its own reference.
        theVariantService()->createObject(adder, &value);
        ASSERT_TRUE(host.addItem(L"adder", value));
        theVariantService()->release(&value);

        mzVariantCellS out{nullptr};
        ASSERT_TRUE(host.evaluate(L"obj.Twice(21)", &out)) << narrowText(host.error().text());
        EXPECT_EQ(journal(out.handle), "int:42");
        // Twice(2) gives 4, and Add(4, 3) gives 7. A value from one named item is passed as an
        // argument into another.
        ASSERT_TRUE(host.evaluate(L"adder.Add(obj.Twice(2), 3)", &out)) << narrowText(host.error().text());
        EXPECT_EQ(journal(out.handle), "int:7");
        // The stand-in's object comes back as itself.
        ASSERT_TRUE(host.evaluate(L"adder.Self", &out));
        mzIUnknown* back = nullptr;
        theVariantService()->getObject(out.handle, &back);
        EXPECT_EQ(back, static_cast<mzIUnknown*>(adder));
        // getObject handed over a reference, which is released here.
        if (back) back->Release();
        release(out);

        // Failures inside the items: the engine's report, the item's
        // description; the host stays usable.
        struct failureS {
            const wchar_t* expression;
            std::string description;
        };
        const failureS failures[] = {
            {L"obj.Nope", "Object doesn't support this property or method"},
            {L"obj.Fail", "twice refused"},
            {L"adder.Subtract(1, 2)", "adder cannot Subtract"},
        };
        for (const failureS& f : failures) {
            EXPECT_FALSE(host.evaluate(f.expression, &out)) << narrowText(f.expression);
            EXPECT_EQ(narrowText(host.error().description), f.description) << narrowText(f.expression);
            EXPECT_EQ(host.error().line, 1u) << narrowText(f.expression);
            // A failed evaluation leaves an emptied cell null; out was released just before the
            // loop.
            EXPECT_EQ(out.handle, nullptr);
        }
        ASSERT_TRUE(host.evaluate(L"obj.Twice(5)", &out));
        release(out);
        EXPECT_GT(twice.count, 1);
        host.close();
        // Closing drops every reference the host took on both objects, so twice goes back to 1 and
        // adder goes back to its starting count.
        EXPECT_EQ(twice.count, 1);
        EXPECT_EQ(adder->references(), adderStart);

        // Reopened, the host has none of the old items.
        EXPECT_FALSE(host.evaluate(L"obj.Twice(1)", &out));
        EXPECT_EQ(twice.count, 1);
    }
    EXPECT_EQ(adder->references(), adderStart);
    adder->Release();
}

TEST_F(ScriptHost, AScriptsFunctionsAreCalledByName) {
    scriptHostC host;
    // calls is declared but never assigned, so its first increment takes Empty + 1 to 1.
    ASSERT_TRUE(host.run(L"Dim calls\n"
                         L"Function Tenfold(x)\n"
                         L"  calls = calls + 1\n"
                         L"  Tenfold = x * 10\n"
                         L"End Function\n"
                         L"Function Both(x, y)\n"
                         L"  Both = Tenfold(x) & \"/\" & y\n"
                         L"End Function\n"
                         L"Sub Fail(what)\n"
                         L"  Err.Raise 5, \"src\", what\n"
                         L"End Sub\n"))
        << narrowText(host.error().text());
    mzVarH four = intValue(4), text = textValue(L"b");
    mzVariantCellS out{nullptr};
    // Arguments are passed as handles that call does not consume; the test releases four and text
    // itself further down.
    ASSERT_TRUE(host.call(L"Tenfold", {four}, &out)) << narrowText(host.error().text());
    EXPECT_EQ(journal(out.handle), "int:40");
    // Functions are found regardless of case, so "both" reaches Both.
    ASSERT_TRUE(host.call(L"both", {four, text}, &out)) << narrowText(host.error().text());
    EXPECT_EQ(journal(out.handle), "40/b");
    // The script keeps its state between calls.
    ASSERT_TRUE(host.evaluate(L"calls", &out));
    // Tenfold ran twice: once directly and once inside Both, so the script's state carried over
    // between calls.
    EXPECT_EQ(journal(out.handle), "int:2");
    release(out);

    EXPECT_FALSE(host.call(L"Fail", {text}, &out));
    EXPECT_EQ(narrowText(host.error().description), "b");
    EXPECT_EQ(narrowText(host.error().source), "src");
    EXPECT_EQ(host.error().line, 10u);
    EXPECT_EQ(narrowText(host.error().sourceText), "  Err.Raise 5, \"src\", what");
    // text() starts with the description, followed by the line and column.
    EXPECT_EQ(narrowText(host.error().text()).rfind("b (line 10, column ", 0), 0u) << narrowText(host.error().text());
    EXPECT_EQ(out.handle, nullptr);

    EXPECT_FALSE(host.call(L"Missing", {}, &out));
    EXPECT_EQ(narrowText(host.error().description), "the script has no function Missing");

    // A syntax error runs nothing.
    EXPECT_FALSE(host.run(L"calls = 100\nIf Then"));
    EXPECT_EQ(host.error().line, 2u);
    ASSERT_TRUE(host.evaluate(L"calls", &out));
    EXPECT_EQ(journal(out.handle), "int:2");
    release(out);
    theVariantService()->release(&four);
    theVariantService()->release(&text);

    // Names of items must be script names.
    for (const wchar_t* bad : {L"", L"1x", L"a b", L"x-y"}) {
        EXPECT_FALSE(host.addItem(bad, nullptr)) << narrowText(bad);
        EXPECT_NE(narrowText(host.error().description).find("is no name"), std::string::npos);
    }
}

TEST_F(ScriptHost, HostsRunOneAfterTheOtherAndAgainAfterClosing) {
    scriptHostC first;
    ASSERT_TRUE(first.run(L"Function F()\nF = \"first\"\nEnd Function"));
    first.close();
    scriptHostC second;
    ASSERT_TRUE(second.run(L"Function F()\nF = \"second\"\nEnd Function"));
    mzVariantCellS out{nullptr};
    ASSERT_TRUE(second.call(L"F", {}, &out));
    EXPECT_EQ(journal(out.handle), "second");
    // Reopened, the first host starts from nothing.
    EXPECT_FALSE(first.call(L"F", {}, &out));
    ASSERT_TRUE(first.run(L"Function F()\nF = \"again\"\nEnd Function"));
    ASSERT_TRUE(first.call(L"F", {}, &out));
    EXPECT_EQ(journal(out.handle), "again");
    release(out);
}

TEST(ScriptHostWithoutEngine, EveryOperationNamesTheMissingEngine) {
    // An id that names no registered class makes engine creation fail for everything below, until
    // the id is reset.
    ASSERT_EQ(tcTestScriptEngineClass(L"{00000000-0000-0000-0000-00000000E0E0}"), 0);
    std::string problem = narrowText(scriptHostC::engineProblem());
    scriptHostC host;
    mzVariantCellS out{nullptr};
    const bool results[] = {host.open(), host.run(L"x = 1"), host.evaluate(L"1", &out), host.call(L"F", {}, &out),
                            host.addItem(L"x", nullptr)};
    std::string description = narrowText(host.error().description);
    // The reset comes before any assertion that could end the test early, so later tests get the
    // real engine.
    ASSERT_EQ(tcTestScriptEngineClass(nullptr), 0);
    for (bool ok : results) EXPECT_FALSE(ok);
    EXPECT_EQ(out.handle, nullptr);
    EXPECT_NE(problem.find("VBScript"), std::string::npos) << problem;
    EXPECT_NE(description.find("VBScript"), std::string::npos) << description;
    // Text that is not a class id is refused with 1.
    EXPECT_EQ(tcTestScriptEngineClass(L"not a class"), 1);
}
