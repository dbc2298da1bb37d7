// What the tests of the scripting classes hand to the add-in in place of the
// catalog's script objects, and how they look at what came back.
//
// scriptObjectC answers "mzIUnknown" and "mzIDispatch" only (never
// "mzIComNativePointer"), logs every call by name (the name as sent, the
// flags, each argument's kind and value, the calling thread) and answers
// each method name (any letter case) as the test set it: a value, an error
// raised with a description, or a failure without exception. A name not set
// answers the empty value.
#pragma once

#include <windows.h>

#include <map>
#include <mutex>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "mzComBase.h"
#include "mzComDispatch.h"
#include "mzComException.h"
#include "mzComString.h"
#include "mzComVariant.h"
#include "proxyAutoTypeCast.h"

namespace proxiestest {

// A value as "<kind>:<value>": "empty", "int:2", "double:2.5", "bool:1",
// "string:x", "list:3", "object" or "object:null" (an object value without
// object), "native".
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
    if (value.getObject(&object) == 0) return object ? "object" : "object:null";
    if (value.hasNative()) return "native";
    return "other";
}

inline std::vector<std::string> describeAll(const mzComVariantArrayC& list) {
    std::vector<std::string> out;
    for (int i = 0; i < list.size(); ++i) out.push_back(describe(list[i]));
    return out;
}

class scriptObjectC : public defMZCOMWrapperNewT<scriptObjectC, mzIDispatch> {
public:
    struct callS {
        std::string name;
        unsigned flags;
        std::vector<std::string> arguments;
        mzComVariantArrayC values;  // the arguments as they came
        DWORD thread;
    };

    static mzComPtrT<mzIDispatch> make(scriptObjectC** out = nullptr) {
        auto* object = new scriptObjectC;
        if (out) *out = object;
        return mzComPtrT<mzIDispatch>(static_cast<mzIDispatch*>(object));
    }

    // The method answers the value from now on.
    void answer(const char* name, const mzComVariantC& value) { set(name, {kValue, value, ""}); }
    // The method raises an error with the description ("script" source).
    void raise(const char* name, const char* description) { set(name, {kRaise, mzComVariantC(), description}); }
    // The method fails with 1 and leaves no exception.
    void failSilently(const char* name) { set(name, {kSilent, mzComVariantC(), ""}); }

    std::vector<callS> calls() {
        std::lock_guard<std::mutex> hold(lock_);
        return calls_;
    }
    // Each call as "<name>/<flags>(<arguments>)".
    std::vector<std::string> callLines() {
        std::vector<std::string> lines;
        for (const callS& c : calls()) {
            std::string line = c.name + "/" + std::to_string(c.flags) + "(";
            for (std::size_t i = 0; i < c.arguments.size(); ++i) line += (i ? "," : "") + c.arguments[i];
            lines.push_back(line + ")");
        }
        return lines;
    }
    unsigned invokeByName(const mzComStringC& name, unsigned flags, const mzComVariantArrayC& arguments,
                          mzComVariantC& result, mzComPtrT<mzIException>& exception) override {
        answerS reply;
        {
            std::lock_guard<std::mutex> hold(lock_);
            calls_.push_back({name.toStdString(), flags, describeAll(arguments), arguments, GetCurrentThreadId()});
            auto found = answers_.find(lowered(name.toStdString()));
            if (found != answers_.end()) reply = found->second;
        }
        switch (reply.kind) {
        case kRaise:
            exception = mzComPtrT<mzIException>(static_cast<mzIException*>(
                new mzComExceptionC(1, mzComStringC("script"), mzComStringC(reply.description.c_str()))));
            return 1;
        case kSilent:
            return 1;
        default:
            result = reply.value;
            return 0;
        }
    }

private:
    enum kindE { kValue, kRaise, kSilent };
    struct answerS {
        kindE kind = kValue;
        mzComVariantC value;
        std::string description;
    };

    friend class defMZCOMWrapperNewT<scriptObjectC, mzIDispatch>;
    scriptObjectC() = default;
    ~scriptObjectC() override = default;

    static std::string lowered(std::string text) {
        for (char& c : text) c = char(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
        return text;
    }
    void set(const char* name, const answerS& reply) {
        std::lock_guard<std::mutex> hold(lock_);
        answers_[lowered(name)] = reply;
    }

    std::mutex lock_;
    std::map<std::string, answerS> answers_;
    std::vector<callS> calls_;
};

// A script object of the object model answering "GetObjectType" with type
// (and "GetName" with name when given).
inline mzComPtrT<mzIDispatch> typedScript(const char* type, scriptObjectC** out = nullptr, const char* name = nullptr) {
    scriptObjectC* script = nullptr;
    mzComPtrT<mzIDispatch> object = scriptObjectC::make(&script);
    script->answer("GetObjectType", mzComVariantC(type));
    if (name) script->answer("GetName", mzComVariantC(name));
    if (out) *out = script;
    return object;
}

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
inline byNameS callByName(mzIDispatch* object, const char* name, const mzComVariantArrayC& arguments = {}) {
    byNameS c;
    c.rc = object->invokeByName(mzComStringC(name), 1, arguments, c.result, c.exception);
    return c;
}

inline mzComVariantArrayC listOf(std::initializer_list<mzComVariantC> values) {
    mzComVariantArrayC list;
    for (const mzComVariantC& value : values) list.append(value);
    return list;
}

// The object an object value holds, as "mzIUnknown" (null when none).
inline mzIUnknown* identityOf(const mzComVariantC& value) {
    mzComPtrT<mzIUnknown> object;
    value.getObject(&object);
    return object.get();
}
inline mzIUnknown* identityOf(mzIUnknown* object) {
    mzComPtrT<mzIUnknown> identity;
    identity.queryAssign(object);
    return identity.get();
}

}  // namespace proxiestest
