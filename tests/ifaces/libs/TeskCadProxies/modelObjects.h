// What the tests of the model-object classes (edges, faces, feature
// definitions, geometries, model definitions and representations) hand to
// the add-in: VBScript script objects of the class Answers, and native
// objects of the classes.
//
// answersScript() makes a script object from the bodies of its functions
// without arguments, one a line: "GetEdgeType = \"cadArcEdgeC\"" or
// "Set GetOrigin = H0" (the name is the word after a leading "Set"); a line
// that begins with "Function " is a whole function with its arguments
// ("Function Add(a, b)\n Add = a + b"), closed by the helper.
// H0 to H9 hold values that the test keeps there with keep(): engine
// objects made on the add-in's side (a vector's or a matrix's, another
// script object), which the script answers as they are. askedOf() gives the
// calls the object received without the keep() calls.
#pragma once

#include <initializer_list>
#include <string>
#include <vector>

#include "answeringObjects.h"  // kindOf, kindsOf
#include "nativeObjects.h"
#include "scriptObjects.h"

namespace proxiestest {

inline mzComPtrT<mzIDispatch> answersScript(const std::vector<std::wstring>& functions) {
    std::wstring code = L"Class Answers\n";
    for (int i = 0; i < 10; ++i) code += L"  Public H" + std::to_wstring(i) + L"\n";
    for (int i = 0; i < 10; ++i) {
        const std::wstring slot = L"H" + std::to_wstring(i);
        code += L"  Public Sub Keep" + std::to_wstring(i) + L"(v)\n    If IsObject(v) Then\n      Set " + slot +
                L" = v\n    Else\n      " + slot + L" = v\n    End If\n  End Sub\n";
    }
    for (const std::wstring& line : functions) {
        if (line.rfind(L"Function ", 0) == 0) {
            code += L"  Public " + line + L"\n  End Function\n";
            continue;
        }
        std::wstring rest = line.rfind(L"Set ", 0) == 0 ? line.substr(4) : line;
        const std::wstring name = rest.substr(0, rest.find_first_of(L" ="));
        code += L"  Public Function " + name + L"()\n    " + line + L"\n  End Function\n";
    }
    code += L"End Class\n";
    return scriptObject(code.c_str(), L"New Answers");
}
inline mzComPtrT<mzIDispatch> answersScript(std::initializer_list<const wchar_t*> functions) {
    return answersScript(std::vector<std::wstring>(functions.begin(), functions.end()));
}

// Puts the value into the slot H<slot> of an Answers object. A script
// object lives only while the add-in's side holds it (its host closes with
// its last object), so the value is also held here until the process ends.
inline void keep(const mzComPtrT<mzIDispatch>& script, int slot, const mzComVariantC& value) {
    static std::vector<mzComVariantC>* held = new std::vector<mzComVariantC>;
    held->push_back(value);
    mzComVariantC ignored;
    mzComPtrT<mzIException> exception;
    const std::string name = "Keep" + std::to_string(slot);
    if (script->invokeByName(mzComStringC(name.c_str()), 1, listOf({value}), ignored, exception) != 0)
        ADD_FAILURE() << "the script did not keep the value in " << name;
}

// The calls the object received, its keep() calls left out.
inline std::vector<std::string> askedOf(const mzComPtrT<mzIDispatch>& script) {
    std::vector<std::string> lines;
    for (const std::string& line : scriptCalls(script))
        if (line.rfind("Keep", 0) != 0) lines.push_back(line);
    return lines;
}

// Runs the operation; "<code>/<source>/<description>" of the
// proxyExecuteExceptionC it throws, or "no exception".
template <class F>
std::string executeFailureOf(F&& operation) {
    try {
        operation();
    } catch (const proxyExecuteExceptionC& e) {
        return std::to_string(e.code) + "/" + e.source.toStdString() + "/" + e.description.toStdString();
    }
    return "no exception";
}

// The object operations of a native model object with fixed answers: its
// type is its class name.
template <class T>
class nativeObjectT : public T {
public:
    mzIDispatchC GetDispatch() override { return nativeDispatchOf(this); }
    ProxyPtrT<cadScriptingRootC> GetScriptingRoot() override { return {}; }
    mzComStringC GetObjectType() override { return mzComStringC(T::classInfo().className); }
    bool IsValid() override { return true; }
    mzComStringC GetName() override { return mzComStringC("native"); }
    mzComVariantArrayC GetAttributes() override { return {}; }
    mzComVariantArrayC GetAttributesFilteredByFlags(int, int, int) override { return {}; }
    mzComVariantArrayC GetAttributesFilteredByName(mzComStringC) override { return {}; }
    ProxyPtrT<cadAttributeC> AddAttribute(mzComStringC, int, int, mzComVariantC, mzIDispatchC) override { return {}; }
    ProxyPtrT<cadAttributeC> AddAttribute(mzComStringC, int, int, mzComVariantC) override { return {}; }
};

// The same with the geometry item kind ("cadEdgeC", "cadFaceC", ...).
template <class T>
class nativeItemT : public nativeObjectT<T> {
public:
    explicit nativeItemT(const char* kind) : kind_(kind) {}
    mzComStringC GetGeometryItemType() override { return mzComStringC(kind_); }

private:
    const char* kind_;
};

// The feature-definition operations with fixed answers.
template <class T>
class nativeFeatureT : public nativeObjectT<T> {
public:
    mzComStringC GetFeatureType() override { return mzComStringC(T::classInfo().className); }
    int GetFeatureStatus() override { return 0; }
    ProxyPtrT<cadModelRepresentationC> GetOwner() override { return {}; }
    bool IsGrouped() override { return false; }
    mzComVariantArrayC GetGroupNames() override { return {}; }
    bool IsPatterned() override { return false; }
    mzComVariantArrayC GetPatternNames() override { return {}; }
    ProxyPtrT<cadFeatureDefinitionGeometryC> GetGeometry() override { return {}; }
};

}  // namespace proxiestest
