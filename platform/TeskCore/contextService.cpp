// The catalog's context service "iface.contextservice" of the stand-in.
// "CreateContext" makes a new context; a context keeps the variables added
// to it ("AddVariable" name, value; a name added again takes the new value)
// and counts its activations: "activate" raises the count, "Deactivate"
// lowers it and fails on a context that is not active. Every call is
// journaled with the object called, so a test sees which context was
// activated and deactivated in which order.
#include <map>
#include <mutex>
#include <string>

#include "serviceObjects.h"

namespace teskcore {
namespace {

class contextC final : public serviceObjectC {
public:
    contextC() : serviceObjectC(L"iface.contextservice", false) {}
    ~contextC() override {
        for (auto& entry : variables_)
            if (entry.second.handle) theVariantService()->release(&entry.second.handle);
    }

protected:
    unsigned call(const std::wstring& name, unsigned flags, const callArgumentsC& arguments, mzVariantCellS*,
                  std::wstring& error) override {
        if (!(flags & 1)) return 1;
        std::lock_guard<std::mutex> hold(lock_);
        if (sameNoCase(name, L"activate") && arguments.count() == 0) {
            ++active_;
            return 0;
        }
        if (sameNoCase(name, L"Deactivate") && arguments.count() == 0) {
            if (active_ == 0) {
                error = L"the context is not active";
                return 1;
            }
            --active_;
            return 0;
        }
        if (sameNoCase(name, L"AddVariable") && arguments.count() == 2) {
            std::wstring variable;
            if (!arguments.text(0, variable) || variable.empty()) {
                error = L"a variable needs a name";
                return 1;
            }
            mzVariantCellS& value = variables_[variable];
            if (value.handle) theVariantService()->release(&value.handle);
            return copyArgument(arguments, 1, value);
        }
        error = L"no method " + name;
        return 1;
    }

private:
    // The argument's value as a variant of the context's own.
    static unsigned copyArgument(const callArgumentsC& arguments, int i, mzVariantCellS& out) {
        if (mzIUnknown* object = arguments.object(i)) {
            unsigned rc = theVariantService()->createObject(object, &out.handle);
            object->Release();
            return rc;
        }
        std::wstring text;
        if (arguments.text(i, text)) return setResultString(&out, text);
        return theVariantService()->createEmpty(&out.handle);
    }

    std::mutex lock_;
    int active_ = 0;
    std::map<std::wstring, mzVariantCellS> variables_;
};

class contextServiceC final : public serviceObjectC {
public:
    contextServiceC() : serviceObjectC(L"iface.contextservice", true) {}

protected:
    unsigned call(const std::wstring& name, unsigned flags, const callArgumentsC& arguments, mzVariantCellS* result,
                  std::wstring& error) override {
        if ((flags & 1) && sameNoCase(name, L"CreateContext") && arguments.count() == 0) {
            contextC* context = new contextC();
            context->AddRef();
            unsigned rc = setResultObject(result, context);
            context->Release();
            return rc;
        }
        error = L"no method " + name;
        return 1;
    }
};

}  // namespace

mzIUnknown* newContextService() { return new contextServiceC(); }

}  // namespace teskcore
