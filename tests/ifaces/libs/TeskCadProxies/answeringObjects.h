// A plain C++ object standing for a script object where a test sets each
// method's answer by name (answeringObjectC): it answers "mzIUnknown" and
// "mzIDispatch" only (never "mzIComNativePointer"), logs every call by
// name (the name as sent, the flags, each argument's kind and value, the
// calling thread) and answers each method name (any letter case) as the
// test set it: a value, an error raised with a description, or a failure
// without exception. A name not set answers the empty value. The tests of
// the VBScript objects of the script host are in scriptObjects.h.
#pragma once

#include <windows.h>

#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "scriptObjects.h"

namespace proxiestest {

// A value's kind as describe() writes it, objects only as "object" or
// "object:null" (an object value without object).
inline std::string kindOf(const mzComVariantC& value) {
    mzComPtrT<mzIUnknown> object;
    if (!value.isEmpty() && value.getObject(&object) == 0) return object ? "object" : "object:null";
    return describe(value);
}

inline std::vector<std::string> kindsOf(const mzComVariantArrayC& list) {
    std::vector<std::string> out;
    for (int i = 0; i < list.size(); ++i) out.push_back(kindOf(list[i]));
    return out;
}

class answeringObjectC : public defMZCOMWrapperNewT<answeringObjectC, mzIDispatch> {
public:
    struct callS {
        std::string name;
        unsigned flags;
        std::vector<std::string> arguments;
        mzComVariantArrayC values;  // the arguments as they came
        DWORD thread;
    };

    static mzComPtrT<mzIDispatch> make(answeringObjectC** out = nullptr) {
        auto* object = new answeringObjectC;
        if (out) *out = object;
        return mzComPtrT<mzIDispatch>(static_cast<mzIDispatch*>(object));
    }

    // The method answers the value from now on.
    void answer(const char* name, const mzComVariantC& value) { set(name, {kValue, value, ""}); }
    // The method raises an error with the description ("script" source).
    void raise(const char* name, const char* description) { set(name, {kRaise, mzComVariantC(), description}); }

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
            calls_.push_back({name.toStdString(), flags, kindsOf(arguments), arguments, GetCurrentThreadId()});
            auto found = answers_.find(lowered(name.toStdString()));
            if (found != answers_.end()) reply = found->second;
        }
        if (reply.kind == kRaise) {
            exception = mzComPtrT<mzIException>(static_cast<mzIException*>(
                new mzComExceptionC(1, mzComStringC("script"), mzComStringC(reply.description.c_str()))));
            return 1;
        }
        result = reply.value;
        return 0;
    }

private:
    enum kindE { kValue, kRaise };
    struct answerS {
        kindE kind = kValue;
        mzComVariantC value;
        std::string description;
    };

    friend class defMZCOMWrapperNewT<answeringObjectC, mzIDispatch>;
    answeringObjectC() = default;
    ~answeringObjectC() override = default;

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

// An object of the object model answering "GetObjectType" with type (and
// "GetName" with name when given).
inline mzComPtrT<mzIDispatch> typedScript(const char* type, answeringObjectC** out = nullptr,
                                          const char* name = nullptr) {
    answeringObjectC* script = nullptr;
    mzComPtrT<mzIDispatch> object = answeringObjectC::make(&script);
    script->answer("GetObjectType", mzComVariantC(type));
    if (name) script->answer("GetName", mzComVariantC(name));
    if (out) *out = script;
    return object;
}

}  // namespace proxiestest
