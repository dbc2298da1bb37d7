// Support of the stand-in's small catalog components that are called by
// method or property name, the way the dispatch client calls them: the
// call interface, a reference-counted base answering "mzIUnknown" and
// "mzIDispatch", the arguments of a call as texts and numbers, and the
// result values.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

#include "services.h"

namespace teskcore {

// The call by name.
using byNameCallI = dispatchLikeI;

// Deleted when its count returns to 0.
class byNameComponentC : public byNameCallI {
public:
    virtual ~byNameComponentC() = default;

    unsigned QueryInterface(const mzIIDS& id, mzIUnknown** cell) override;
    int AddRef() override { return InterlockedIncrement(&count_); }
    int Release() override;

private:
    volatile LONG count_ = 0;
};

// One argument: its kind (4 string, 2 int, -1 missing), its text and number.
struct byNameArgumentS {
    int kind = -1;
    std::wstring text;
    int number = 0;
};

std::vector<byNameArgumentS> byNameArguments(const mzVariantArrayCellS* arguments);
std::wstring byNameText(const mzStringCellS* name);

// The result variant (created when the cell has none); 0 when stored.
unsigned byNameResultString(mzVariantCellS* result, const std::wstring& text);
unsigned byNameResultInt(mzVariantCellS* result, int value);
unsigned byNameResultObject(mzVariantCellS* result, mzIUnknown* object);

}  // namespace teskcore
