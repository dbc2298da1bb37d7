// The engine object "progress.factory" of the stand-in: "CreateProgress"
// (three numbers, a flag) and "CreateMarquee" () answer a new progress
// object unless the answer table (object "progress") says otherwise. A
// progress object takes "SetRange" (one or two numbers) and "SetText"
// (text) and answers 1. Every call is journaled with its arguments.
#include "xchgComponents.h"

namespace teskcore {

namespace {

class progressC final : public serviceObjectC {
public:
    progressC() : serviceObjectC(L"progress", false) {}

protected:
    unsigned call(const std::wstring& name, unsigned, const callArgumentsC& arguments, mzVariantCellS* result,
                  std::wstring& error) override {
        if ((sameNoCase(name, L"SetRange") && (arguments.count() == 1 || arguments.count() == 2)) ||
            (sameNoCase(name, L"SetText") && arguments.count() == 1))
            return xchgAnswer("progress", name, L"int:1", result);
        error = L"no method " + name;
        return 1;
    }
};

class progressFactoryC final : public serviceObjectC {
public:
    progressFactoryC() : serviceObjectC(L"progress.factory", false) {}

protected:
    unsigned call(const std::wstring& name, unsigned, const callArgumentsC& arguments, mzVariantCellS* result,
                  std::wstring& error) override {
        if ((sameNoCase(name, L"CreateProgress") && arguments.count() == 4) ||
            (sameNoCase(name, L"CreateMarquee") && arguments.count() == 0)) {
            std::wstring answer;
            if (xchgAnswerFor("progress", name, answer)) return xchgStoreAnswer(result, answer);
            progressC* progress = new progressC();
            progress->AddRef();
            unsigned rc = setResultObject(result, progress);
            progress->Release();
            return rc;
        }
        error = L"no method " + name;
        return 1;
    }
};

}  // namespace

mzIUnknown* newProgressFactory() { return new progressFactoryC(); }

}  // namespace teskcore
