// What the tests of the scripting classes hand to the add-in in place of the
// catalog's script objects, and how they look at what came back.
//
// A script object is a VBScript object of the engine stand-in's script host:
// a test writes a VBScript class for its case (the item "test" is at hand)
// and makes an instance with scriptObject(). The object answers "mzIUnknown"
// and "mzIDispatch" only and records every call by name in the engine's call
// log: scriptCalls() gives them as "<name>/<flags>(<argument>,...)", each
// argument as describe() writes it, an object as objectTag() writes it.
// silentFailureS makes the named calls of every script object fail with 1
// and no exception.
#pragma once

#include <windows.h>

#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engineTestHelpers.h"
#include "mzComBase.h"
#include "mzComDispatch.h"
#include "mzComException.h"
#include "mzComString.h"
#include "mzComVariant.h"
#include "proxyAutoTypeCast.h"
#include "tesk/engineService.h"

namespace proxiestest {

// The object's identity ("mzIUnknown"; null when none).
inline mzIUnknown* identityOf(mzIUnknown* object) {
    mzComPtrT<mzIUnknown> identity;
    identity.queryAssign(object);
    return identity.get();
}
// The object an object value holds, by its identity.
inline mzIUnknown* identityOf(const mzComVariantC& value) {
    mzComPtrT<mzIUnknown> object;
    value.getObject(&object);
    return identityOf(object.get());
}

// An object as the call log writes it: "object:<identity in hex>", or
// "object:null".
inline std::string objectTag(mzIUnknown* object) {
    mzIUnknown* identity = identityOf(object);
    if (!identity) return "object:null";
    char text[40];
    std::snprintf(text, sizeof text, "object:%llx",
                  static_cast<unsigned long long>(reinterpret_cast<uintptr_t>(identity)));
    return text;
}

// A value as "<kind>:<value>": "empty", "int:2", "double:2.5", "bool:1",
// "string:x", "list:3", objectTag() for an object value, "native".
inline std::string describe(const mzComVariantC& value) {
    if (value.isEmpty()) return "empty";
    int i = 0;
    double d = 0;
    bool b = false;
    mzComStringC s;
    mzComVariantArrayC list;
    mzComPtrT<mzIUnknown> object;
    if (value.getInt(&i) == 0) return "int:" + std::to_string(i);
    if (value.getBool(&b) == 0) return std::string("bool:") + (b ? "1" : "0");
    if (value.getDouble(&d) == 0) {
        char text[40];
        std::snprintf(text, sizeof text, "double:%g", d);
        return text;
    }
    if (value.getString(&s) == 0) return "string:" + s.toStdString();
    if (value.getArray(&list) == 0) return "list:" + std::to_string(list.size());
    if (value.getObject(&object) == 0) return objectTag(object.get());
    if (value.hasNative()) return "native";
    return "other";
}

inline std::vector<std::string> describeAll(const mzComVariantArrayC& list) {
    std::vector<std::string> out;
    for (int i = 0; i < list.size(); ++i) out.push_back(describe(list[i]));
    return out;
}

// Where the engine's call log stood when each script object was made: an
// object made at the address of one gone before must not inherit its calls.
inline std::map<mzIUnknown*, int>& scriptObjectBirths() {
    static std::map<mzIUnknown*, int> births;
    return births;
}

// A new script object: the VBScript code runs in a host of its own and the
// expression gives the object ("New Dialog"). Null, and a failure of the
// test, when the script does not give one.
inline mzComPtrT<mzIDispatch> scriptObject(const wchar_t* code, const wchar_t* expression) {
    mzComPtrT<mzIDispatch> out;
    auto make = enginetest::standInExport<tcTestScriptObjectNewF>("tcTestScriptObjectNew");
    if (!make) {
        ADD_FAILURE() << "the engine stand-in makes no script objects";
        return out;
    }
    mzIUnknown* object = nullptr;
    tcWideTextS error;
    if (make(code, expression, &object, &error) != 0 || !object) {
        ADD_FAILURE() << "no script object: " << testsupport::narrow(error.text.c_str());
        return out;
    }
    out.queryAssign(object);
    object->Release();
    auto count = enginetest::standInExport<tcTestEngineCallCountF>("tcTestEngineCallCount");
    if (count) scriptObjectBirths()[identityOf(out.get())] = count();
    return out;
}

// The calls by name the object received since it was made (by scriptObject), in
// order: "<name>/<flags>(<arguments>)".
inline std::vector<std::string> scriptCalls(mzIUnknown* object) {
    std::vector<std::string> lines;
    auto count = enginetest::standInExport<tcTestEngineCallCountF>("tcTestEngineCallCount");
    auto call = enginetest::standInExport<tcTestEngineCallF>("tcTestEngineCall");
    mzIUnknown* identity = identityOf(object);
    if (!count || !call || !identity) return lines;
    auto born = scriptObjectBirths().find(identity);
    for (int i = born == scriptObjectBirths().end() ? 0 : born->second, n = count(); i < n; ++i) {
        tcEngineCallS c{};
        if (call(i, &c) != 0) break;
        if (c.argument != identity) continue;
        // The text: the flags, then each argument, joined by "|".
        std::string text = testsupport::narrow(c.text ? c.text : L"");
        std::size_t bar = text.find('|');
        std::string line = std::string(c.operation) + "/" + text.substr(0, bar) + "(";
        if (bar != std::string::npos) {
            std::string arguments = text.substr(bar + 1);
            for (char& ch : arguments)
                if (ch == '|') ch = ',';
            line += arguments;
        }
        lines.push_back(line + ")");
    }
    return lines;
}
inline std::vector<std::string> scriptCalls(const mzComPtrT<mzIDispatch>& object) { return scriptCalls(object.get()); }

// While it lives, the named calls of every script object fail with 1 and
// leave no exception.
struct silentFailureS {
    std::string name;
    explicit silentFailureS(const char* call) : name(call) { set(1); }
    ~silentFailureS() { set(0); }
    silentFailureS(const silentFailureS&) = delete;
    silentFailureS& operator=(const silentFailureS&) = delete;

private:
    void set(int fail) {
        auto fn = enginetest::standInExport<tcTestScriptObjectFailSilentlyF>("tcTestScriptObjectFailSilently");
        if (fn)
            fn(name.c_str(), fail);
        else
            ADD_FAILURE() << "the engine stand-in has no switch for silent failures";
    }
};

// The description, source and code of a component exception.
struct exceptionTextS {
    std::string description, source;
    int code = 0;
};
inline exceptionTextS textOf(const mzComPtrT<mzIException>& exception) {
    exceptionTextS out;
    if (!exception) return out;
    mzComStringC text;
    exception->getDescription(text);
    out.description = text.toStdString();
    exception->getSource(text);
    out.source = text.toStdString();
    exception->getCode(out.code);
    return out;
}

// Runs the operation; the component exception it throws, or an empty text
// with ADD_FAILURE when it throws none.
template <class F>
exceptionTextS thrownBy(F&& operation) {
    try {
        operation();
    } catch (const mzComPtrT<mzIException>& exception) {
        return textOf(exception);
    }
    ADD_FAILURE() << "no component exception was thrown";
    return {};
}

// A call by name on an object as a script makes it.
struct byNameS {
    unsigned rc = 99;
    mzComVariantC result;
    mzComPtrT<mzIException> exception;
    std::string description() const { return textOf(exception).description; }
    std::string source() const { return textOf(exception).source; }
};
inline byNameS callByName(mzIDispatch* object, const char* name, const mzComVariantArrayC& arguments = {},
                          unsigned flags = 1) {
    byNameS c;
    c.rc = object->invokeByName(mzComStringC(name), flags, arguments, c.result, c.exception);
    return c;
}

inline mzComVariantArrayC listOf(std::initializer_list<mzComVariantC> values) {
    mzComVariantArrayC list;
    for (const mzComVariantC& value : values) list.append(value);
    return list;
}

// Writes the value into the script object's property (flags 4), as a
// script's assignment does; the write is a call of the object's call log,
// whose line this gives.
inline std::string writeProperty(const mzComPtrT<mzIDispatch>& script, const char* property,
                                 const mzComVariantC& value) {
    byNameS written = callByName(script.get(), property, listOf({value}), 4);
    EXPECT_EQ(written.rc, 0u) << property << ": " << written.description();
    return std::string(property) + "/4(" + describe(value) + ")";
}

// A script object of the object model answering "GetObjectType" with type.
inline mzComPtrT<mzIDispatch> typedScriptObject(const char* type) {
    const std::wstring code =
        L"Class Typed\n"
        L"  Public Function GetObjectType()\n"
        L"    GetObjectType = \"" + testsupport::widen(type) + L"\"\n"
        L"  End Function\n"
        L"End Class\n";
    return scriptObject(code.c_str(), L"New Typed");
}

}  // namespace proxiestest
