// Script objects: VBScript objects of the script host as objects of the
// engine. The interfaces they answer, how flags and the empty name reach
// the VBScript object, the values that cross both ways, objects of the
// engine called back and returned as themselves, script errors, the call
// log and the switch that makes a call fail without exception. Linked with
// the stand-in's objects, so the objects are driven directly.
#include <windows.h>

#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "comVariants.h"
#include "scriptHost.h"
#include "scriptObjects.h"
#include "serviceObjects.h"
#include "tesk/engineService.h"

// Test hooks: the engine-call log and its entries, and a switch that makes calls of one method
// fail without raising an exception.
extern "C" int tcTestEngineCallCount();
extern "C" int tcTestEngineCall(int index, tcEngineCallS* out);
extern "C" void tcTestScriptObjectFailSilently(const char* name, int fail);

using namespace teskcore;

namespace {

// Class_Initialize stores one Part in kept_, so Make("Object") returns the same VBScript object on
// every call. Fail raises error 5 with the source "thing" and the caller's text.
const wchar_t* const kThing =
    L"Class Part\n"
    L"  Public Function Label()\n"
    L"    Label = \"part\"\n"
    L"  End Function\n"
    L"End Class\n"
    L"Class Thing\n"
    L"  Private name_\n"
    L"  Private kept_\n"
    L"  Private Sub Class_Initialize()\n"
    L"    name_ = \"first\"\n"
    L"    Set kept_ = New Part\n"
    L"  End Sub\n"
    L"  Public Default Function Value()\n"
    L"    Value = \"default\"\n"
    L"  End Function\n"
    L"  Public Property Get Name()\n"
    L"    Name = name_\n"
    L"  End Property\n"
    L"  Public Property Let Name(text)\n"
    L"    name_ = text\n"
    L"  End Property\n"
    L"  Public Function Twice(n)\n"
    L"    Twice = 2 * n\n"
    L"  End Function\n"
    L"  Public Function Echo(v)\n"
    L"    If IsObject(v) Then\n"
    L"      Set Echo = v\n"
    L"    Else\n"
    L"      Echo = v\n"
    L"    End If\n"
    L"  End Function\n"
    L"  Public Function Kind(v)\n"
    L"    Kind = \"Nothing\"\n"
    L"    If Not IsObject(v) Then\n"
    L"      Kind = TypeName(v)\n"
    L"    ElseIf Not v Is Nothing Then\n"
    L"      Kind = TypeName(v)\n"
    L"    End If\n"
    L"  End Function\n"
    L"  Public Function Make(which)\n"
    L"    Select Case which\n"
    L"      Case \"Empty\": Make = Empty\n"
    L"      Case \"Nothing\": Set Make = Nothing\n"
    L"      Case \"Integer\": Make = CInt(3)\n"
    L"      Case \"Long\": Make = CLng(70000)\n"
    L"      Case \"Boolean\": Make = True\n"
    L"      Case \"Double\": Make = 2.5\n"
    L"      Case \"String\": Make = \"text\"\n"
    L"      Case \"Array\": Make = Array(1, \"b\", Nothing)\n"
    L"      Case \"Object\": Set Make = kept_\n"
    L"    End Select\n"
    L"  End Function\n"
    L"  Public Function IsKept(o)\n"
    L"    IsKept = (o Is kept_)\n"
    L"  End Function\n"
    L"  Public Function AddWith(o, a, b)\n"
    L"    AddWith = o.Add(a, b)\n"
    L"  End Function\n"
    L"  Public Function Fail(what)\n"
    L"    Err.Raise 5, \"thing\", what\n"
    L"  End Function\n"
    L"End Class\n";

class ScriptObjects : public ::testing::Test {
protected:
    void SetUp() override {
        std::wstring problem = scriptHostC::engineProblem();
        if (!problem.empty()) GTEST_SKIP() << narrowText(problem);
        std::wstring error;
        // A return of 0 means the code ran and the expression produced a VBScript object, wrapped
        // for the engine in thing.
        ASSERT_EQ(newScriptObject(kThing, L"New Thing", &thing, error), 0u) << narrowText(error);
        ASSERT_NE(thing, nullptr);
    }
    void TearDown() override {
        if (thing) thing->Release();
        // The switch is cleared even after a failed test, so it cannot make calls fail in the
        // tests that run later.
        tcTestScriptObjectFailSilently(nullptr, 0);
    }

    struct answerS {
        // 99 marks a call that never reached invokeByName because the object did not answer the
        // dispatch interface.
        unsigned rc = 99;
        std::string value;      // the result in the log's form; "failed: <description>" for a failed call
        mzIUnknown* object = nullptr;  // the object the result holds, kept by held
        // held owns the reference on object. The raw pointer stays comparable after the answer is
        // gone, but it is only guaranteed alive while held lives.
        std::shared_ptr<mzIUnknown> held;
        std::wstring error;     // the exception's description
        bool exception = false;
    };

    // The call by name with the arguments (each released here).
    answerS call(mzIUnknown* object, const wchar_t* name, unsigned flags, std::vector<mzVarH> arguments = {}) {
        mzIUnknown* dispatch = nullptr;
        answerS out;
        if (object->QueryInterface(mzIIDS("mzIDispatch"), &dispatch) != 0 || !dispatch) return out;
        mzVariantArrayCellS list{nullptr};
        theVariantArrayService()->createEmpty(&list.handle);
        for (mzVarH& value : arguments) {
            mzVariantCellS cell{value};
            theVariantArrayService()->append(list.handle, &cell);
            // Each argument is released right after it is appended, so the list must hold its own
            // reference.
            if (value) theVariantService()->release(&value);
        }
        mzStringCellS method{nullptr};
        setCellText(&method, name);
        mzVariantCellS result{nullptr};
        mzIUnknown* exception = nullptr;
        // The object's dispatch answer is treated as a dispatchLikeI so it can be called by name
        // with the flags, the list and the result and exception cells.
        out.rc = static_cast<dispatchLikeI*>(dispatch)->invokeByName(&method, flags, &list, &result, &exception);
        out.value = narrowText(scriptValueText(result.handle));
        if (result.handle && theVariantService()->getObject(result.handle, &out.object) == 0 && out.object)
            out.held.reset(out.object, [](mzIUnknown* object) { object->Release(); });
        out.exception = exception != nullptr;
        out.error = exceptionDescription(exception);
        // On failure, value is overwritten with the description, so tests that compare only value
        // still see why the call failed.
        if (out.rc != 0) out.value = "failed: " + narrowText(out.error);
        if (exception) exception->Release();
        if (result.handle) theVariantService()->release(&result.handle);
        theStringService()->release(&method.handle);
        theVariantArrayService()->release(&list.handle);
        dispatch->Release();
        return out;
    }

    static mzVarH intValue(int n) {
        mzVariantCellS cell{nullptr};
        setResultInt(&cell, n);
        return cell.handle;
    }
    static mzVarH textValue(const wchar_t* text) {
        mzVariantCellS cell{nullptr};
        setResultString(&cell, text);
        return cell.handle;
    }
    static mzVarH objectValue(mzIUnknown* object) {
        mzVarH value = nullptr;
        theVariantService()->createObject(object, &value);
        return value;
    }

    // Made in SetUp and released in TearDown; it stays null when the test is skipped.
    mzIUnknown* thing = nullptr;
};

// An object of the engine: "Add" (a, b) answers a + b and counts.
class adderC final : public serviceObjectC {
public:
    adderC() : serviceObjectC(L"adder", false) {}
    // Counts only successful Adds, so a refused call leaves it unchanged.
    int adds = 0;

protected:
    unsigned call(const std::wstring& name, unsigned, const callArgumentsC& arguments, mzVariantCellS* result,
                  std::wstring& error) override {
        int a = 0, b = 0;
        if (name == L"Add" && arguments.integer(0, a) && arguments.integer(1, b)) {
            ++adds;
            return setResultInt(result, a + b);
        }
        error = L"adder cannot " + name;
        return 1;
    }
};

}  // namespace

TEST_F(ScriptObjects, AnswerTheComponentInterfacesOnly) {
    struct caseS {
        const char* id;
        bool answered;
    };
    const caseS cases[] = {{"mzIUnknown", true},
                           {"mzIDispatch", true},
                           {"mzIComNativePointer", false},
                           {"mzIComDispatchWrapper", false},
                           {"mzIException", false}};
    for (const caseS& c : cases) {
        mzIUnknown* answer = nullptr;
        // Only the two answered interfaces succeed, and both answer with thing itself.
        // Native-pointer, wrapper and exception queries are refused.
        EXPECT_EQ(thing->QueryInterface(mzIIDS(c.id), &answer) == 0, c.answered) << c.id;
        if (c.answered) {
            EXPECT_EQ(answer, thing) << c.id;
        }
        if (answer) answer->Release();
    }
}

TEST_F(ScriptObjects, FlagsChooseMethodPropertyReadOrWriteAndTheEmptyNameTheDefault) {
    // Flag 1 calls a method, flag 2 reads a property and flag 4 writes one, as the Name read,
    // write and read again show.
    EXPECT_EQ(call(thing, L"Twice", 1, {intValue(21)}).value, "int:42");
    EXPECT_EQ(call(thing, L"Name", 2).value, "string:first");
    answerS written = call(thing, L"Name", 4, {textValue(L"second")});
    EXPECT_EQ(written.rc, 0u) << narrowText(written.error);
    EXPECT_EQ(call(thing, L"Name", 2).value, "string:second");
    // The empty name reaches Value, the class's Default function.
    EXPECT_EQ(call(thing, L"", 1).value, "string:default");
    // A name the class does not have fails with an exception.
    answerS missing = call(thing, L"Nope", 1);
    EXPECT_EQ(missing.rc, 1u);
    EXPECT_TRUE(missing.exception);
    EXPECT_NE(narrowText(missing.error).find("Nope"), std::string::npos) << narrowText(missing.error);
}

TEST_F(ScriptObjects, ValuesCrossInBothDirections) {
    // From the script.
    struct outS {
        const wchar_t* which;
        std::string value;
    };
    // Integer and Long both come back as int. An array that holds Nothing still counts as three
    // items.
    const outS answers[] = {
        {L"Empty", "empty"},        {L"Nothing", "object:null"}, {L"Integer", "int:3"},
        {L"Long", "int:70000"},     {L"Boolean", "bool:1"},      {L"Double", "double:2.5"},
        {L"String", "string:text"}, {L"Array", "list:3"},
    };
    for (const outS& a : answers) EXPECT_EQ(call(thing, L"Make", 1, {textValue(a.which)}).value, a.value) << narrowText(a.which);

    // Into the script: the kind the script sees.
    mzVarH truth = nullptr, number = nullptr, none = nullptr, list = nullptr;
    theVariantService()->createBool(true, &truth);
    double half = 0.5;
    theVariantService()->createDouble(&half, &number);
    theVariantService()->createEmpty(&none);
    mzVariantArrayCellS items{nullptr};
    theVariantArrayService()->createEmpty(&items.handle);
    theVariantService()->createList(&items, &list);
    theVariantArrayService()->release(&items.handle);
    struct inS {
        mzVarH value;
        std::string kind;
    };
    // An int sent in arrives as a Long, a null object as Nothing, and an empty list as the array
    // type Variant().
    const inS arguments[] = {{none, "string:Empty"},       {objectValue(nullptr), "string:Nothing"},
                             {intValue(7), "string:Long"}, {truth, "string:Boolean"},
                             {number, "string:Double"},    {textValue(L"x"), "string:String"},
                             {list, "string:Variant()"}};
    for (const inS& a : arguments) EXPECT_EQ(call(thing, L"Kind", 1, {a.value}).value, a.kind);

    // A VBScript object comes as a script object, the same one while it
    // lives, and goes back to the script as the VBScript object itself.
    answerS first = call(thing, L"Make", 1, {textValue(L"Object")});
    ASSERT_NE(first.object, nullptr);
    mzIUnknown* part = first.object;
    // The extra reference keeps part alive while each answer's held releases its own.
    part->AddRef();
    EXPECT_EQ(call(thing, L"Make", 1, {textValue(L"Object")}).object, part);
    EXPECT_EQ(call(part, L"Label", 1).value, "string:part");
    // IsKept is true, so what went back into the script was the original VBScript object, not a
    // new wrapper.
    EXPECT_EQ(call(thing, L"IsKept", 1, {objectValue(part)}).value, "bool:1");
    EXPECT_EQ(call(thing, L"Echo", 1, {objectValue(part)}).object, part);
    mzIUnknown* native = nullptr;
    EXPECT_NE(part->QueryInterface(mzIIDS("mzIComNativePointer"), &native), 0u);
    part->Release();
}

TEST_F(ScriptObjects, ObjectsOfTheEngineAreCalledBackAndReturnAsThemselves) {
    auto* adder = new adderC();
    adder->AddRef();
    // AddWith calls o.Add inside the script, which reaches adderC::call and yields 2 + 3 = 5.
    EXPECT_EQ(call(thing, L"AddWith", 1, {objectValue(adder), intValue(2), intValue(3)}).value, "int:5");
    EXPECT_EQ(adder->adds, 1);
    answerS echoed = call(thing, L"Echo", 1, {objectValue(adder)});
    EXPECT_EQ(echoed.object, static_cast<mzIUnknown*>(adder));
    // The engine object's failure reaches the script as its error.
    answerS failed = call(thing, L"AddWith", 1, {objectValue(adder), textValue(L"a"), intValue(3)});
    EXPECT_EQ(failed.rc, 1u);
    EXPECT_EQ(narrowText(failed.error), "adder cannot Add");
    adder->Release();
}

TEST_F(ScriptObjects, AScriptErrorIsTheCallsExceptionWithTheScriptsDescription) {
    answerS failed = call(thing, L"Fail", 1, {textValue(L"the part is gone")});
    EXPECT_EQ(failed.rc, 1u);
    EXPECT_TRUE(failed.exception);
    EXPECT_EQ(narrowText(failed.error), "the part is gone");
    // After the script error, the same object still answers, with Twice(1) = 2.
    EXPECT_EQ(call(thing, L"Twice", 1, {intValue(1)}).value, "int:2");  // the object goes on
}

TEST_F(ScriptObjects, EveryCallIsLoggedAsSentAndTheSwitchFailsWithoutException) {
    const int before = tcTestEngineCallCount();
    call(thing, L"tWiCe", 1, {intValue(4)});
    call(thing, L"Name", 4, {textValue(L"x")});
    mzVarH none = nullptr;
    theVariantService()->createEmpty(&none);
    call(thing, L"Kind", 1, {none});
    call(thing, L"Kind", 1, {objectValue(nullptr)});
    // While the switch is on for "twice", the call answers 1 and has no exception object. The call
    // is still logged, which gives the first of the two identical Twice lines.
    tcTestScriptObjectFailSilently("twice", 1);
    answerS silent = call(thing, L"Twice", 1, {intValue(4)});
    EXPECT_EQ(silent.rc, 1u);
    EXPECT_FALSE(silent.exception);
    tcTestScriptObjectFailSilently("twice", 0);
    EXPECT_EQ(call(thing, L"Twice", 1, {intValue(4)}).value, "int:8");

    std::vector<std::string> lines;
    for (int i = before, n = tcTestEngineCallCount(); i < n; ++i) {
        tcEngineCallS c{};
        ASSERT_EQ(tcTestEngineCall(i, &c), 0);
        // Only entries whose argument is thing are kept, so calls from other objects are ignored.
        // Each line is the name exactly as sent (tWiCe), the flags and the arguments in the log's
        // form.
        if (c.argument == thing) lines.push_back(std::string(c.operation) + " " + narrowText(c.text));
    }
    EXPECT_EQ(lines, (std::vector<std::string>{"tWiCe 1|int:4", "Name 4|string:x", "Kind 1|empty",
                                               "Kind 1|object:null", "Twice 1|int:4", "Twice 1|int:4"}));
}

TEST(ScriptObjectsMade, ACodeOrValueThatGivesNoObjectIsRefused) {
    std::wstring problem = scriptHostC::engineProblem();
    if (!problem.empty()) GTEST_SKIP() << narrowText(problem);
    struct caseS {
        const wchar_t* code;
        const wchar_t* expression;
        const char* error;
    };
    const caseS cases[] = {
        {L"Class A\nEnd Class", L"42", "no VBScript object"},
        {L"Class A\nEnd Class", L"Nothing", "no VBScript object"},
        {L"If Then", L"New A", "line 1"},
        {L"Class A\nEnd Class", L"New B", nullptr},
    };
    for (const caseS& c : cases) {
        mzIUnknown* object = nullptr;
        std::wstring error;
        // Every refusal answers 1 and leaves the output null.
        EXPECT_EQ(newScriptObject(c.code, c.expression, &object, error), 1u) << narrowText(c.expression);
        EXPECT_EQ(object, nullptr);
        EXPECT_FALSE(error.empty());
        if (c.error) {
            EXPECT_NE(narrowText(error).find(c.error), std::string::npos) << narrowText(error);
        }
    }
}
