// The part data manager "Nerrowdesk.application" of the stand-in (one
// instance for the process, created by class name and found as a running
// component alike; a test makes it unavailable with tcTestEngineRefuse),
// and the surrogate application "dllhost64.application".
//
// The part data manager: property "MainWindow" (a window with the method
// "RaiseWindow" and the property "Widget", an object with the method
// "lower"), property "ActiveDocument" (a document with the method "Export"
// (three texts)), the methods "OpenProjectFileByMident" (text),
// "activateApplication" () and "ExportFile" (three texts). Every answer
// comes from the answer table (object "nerrowdesk", keyed by the member's
// name); the methods answer 1 by default, the properties their object.
//
// The surrogate application: "CreateObject" (class name) answers a new
// geometry format manager made inside it for "tvntools.geoformatmgr"
// (unless the answer table, object "host", says otherwise) and fails for
// any other class.
#include "xchgComponents.h"

namespace teskcore {

namespace {

// A member object of the part data manager: its methods answer from the
// table, its properties give their member objects.
class pdmObjectC final : public serviceObjectC {
public:
    pdmObjectC(const wchar_t* source, std::vector<std::pair<std::wstring, int>> methods,
               std::vector<std::pair<std::wstring, mzIUnknown*>> properties)
        : serviceObjectC(source, true), methods_(std::move(methods)), properties_(std::move(properties)) {}

protected:
    unsigned call(const std::wstring& name, unsigned flags, const callArgumentsC& arguments, mzVariantCellS* result,
                  std::wstring& error) override {
        if (flags & 2)
            for (const auto& property : properties_)
                if (sameNoCase(name, property.first.c_str()) && arguments.count() == 0) {
                    std::wstring answer;
                    if (xchgAnswerFor("nerrowdesk", name, answer)) return xchgStoreAnswer(result, answer);
                    return setResultObject(result, property.second);
                }
        if (flags & 1)
            for (const auto& method : methods_)
                if (sameNoCase(name, method.first.c_str()) && arguments.count() == method.second)
                    return xchgAnswer("nerrowdesk", name, L"int:1", result);
        error = L"no member " + name;
        return 1;
    }

private:
    std::vector<std::pair<std::wstring, int>> methods_;          // name, argument count
    std::vector<std::pair<std::wstring, mzIUnknown*>> properties_;  // name, member object
};

mzIUnknown* permanent(mzIUnknown* object) {
    object->AddRef();
    return object;
}

class surrogateHostC final : public serviceObjectC {
public:
    surrogateHostC() : serviceObjectC(L"dllhost64.application", false) {}

protected:
    unsigned call(const std::wstring& name, unsigned flags, const callArgumentsC& arguments, mzVariantCellS* result,
                  std::wstring& error) override {
        std::wstring className;
        if (!(flags & 1) || !sameNoCase(name, L"CreateObject") || arguments.count() != 1 ||
            !arguments.text(0, className)) {
            error = L"no method " + name;
            return 1;
        }
        std::wstring answer;
        if (xchgAnswerFor("host", name, answer)) return xchgStoreAnswer(result, answer);
        if (!sameNoCase(className, L"tvntools.geoformatmgr")) {
            error = L"no class " + className;
            return 1;
        }
        mzIUnknown* manager = newGeoFormatManager();
        manager->AddRef();
        unsigned rc = setResultObject(result, manager);
        manager->Release();
        return rc;
    }
};

}  // namespace

mzIUnknown* theNerrowdesk() {
    // The members and the application live until the process ends.
    static mzIUnknown* application = [] {
        mzIUnknown* widget = permanent(new pdmObjectC(L"Nerrowdesk.widget", {{L"lower", 0}}, {}));
        mzIUnknown* window =
            permanent(new pdmObjectC(L"Nerrowdesk.window", {{L"RaiseWindow", 0}}, {{L"Widget", widget}}));
        mzIUnknown* document = permanent(new pdmObjectC(L"Nerrowdesk.document", {{L"Export", 3}}, {}));
        return permanent(new pdmObjectC(
            L"Nerrowdesk.application",
            {{L"OpenProjectFileByMident", 1}, {L"activateApplication", 0}, {L"ExportFile", 3}},
            {{L"MainWindow", window}, {L"ActiveDocument", document}}));
    }();
    return application;
}

mzIUnknown* newSurrogateHost() { return new surrogateHostC(); }

}  // namespace teskcore
