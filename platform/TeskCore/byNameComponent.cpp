/*
 * Implements the reference-counted base of the by-name components and the helpers that turn a
 * call's variant arguments into plain kinds, texts and numbers, then store plain results back into
 * a variant cell. QueryInterface answers only the two named interfaces, and Release deletes the
 * object when its count falls to zero. byNameArguments reads each element through the
 * variant-array and variant services and releases every element and string it obtains. The result
 * helpers reuse the variant already in the cell when there is one; otherwise they create a new
 * variant into the cell.
 */
#include "byNameComponent.h"

namespace teskcore {

// Any other interface id returns 1 and leaves the caller's cell untouched.
unsigned byNameComponentC::QueryInterface(const mzIIDS& id, mzIUnknown** cell) {
    if (!cell) return 1;
    if (!id.equalsName("mzIUnknown") && !id.equalsName("mzIDispatch")) return 1;
    // The reference is added before the old occupant of the cell is released, so when the cell
    // already holds this object its count never drops to 0 in between.
    AddRef();
    mzIUnknown* old = *cell;
    *cell = this;
    if (old) old->Release();
    return 0;
}

int byNameComponentC::Release() {
    // Returns the count after decrementing; 0 means the object has just been deleted.
    LONG n = InterlockedDecrement(&count_);
    if (n == 0) delete this;
    return int(n);
}

std::vector<byNameArgumentS> byNameArguments(const mzVariantArrayCellS* arguments) {
    std::vector<byNameArgumentS> out;
    unsigned count = 0;
    // count stays 0 when there is no argument array or size fails, which yields an empty vector.
    if (arguments) theVariantArrayService()->size(arguments->handle, &count);
    for (unsigned i = 0; i < count; ++i) {
        byNameArgumentS argument;
        mzVarH value = nullptr;
        // An element that cannot be read still adds a default argument of kind -1, keeping
        // positions aligned with the call's arguments.
        if (theVariantArrayService()->getElement(arguments->handle, int(i), &value) == 0 && value) {
            mzIVariantService* variants = theVariantService();
            variants->kind(value, &argument.kind);
            // Only kind 4 (string) and kind 2 (int) are read; any other kind keeps its code with
            // empty text and number 0.
            if (argument.kind == 4) {
                mzStringCellS cell{nullptr};
                variants->getString(value, &cell);
                argument.text = cellText(&cell);
                // The string cell is released once its text has been copied out.
                theStringService()->release(&cell.handle);
            } else if (argument.kind == 2) {
                variants->getInt(value, &argument.number);
            }
            variants->release(&value);
        }
        out.push_back(argument);
    }
    return out;
}

std::wstring byNameText(const mzStringCellS* name) { return cellText(name); }

unsigned byNameResultString(mzVariantCellS* result, const std::wstring& text) {
    if (!result) return 1;
    mzStringCellS cell{nullptr};
    // Fails with 1 before touching the result when the text cannot be put into a string cell.
    if (setCellText(&cell, text) != 0) return 1;
    unsigned rc = result->handle ? theVariantService()->setString(result->handle, &cell)
                                 : theVariantService()->createString(&cell, &result->handle);
    theStringService()->release(&cell.handle);
    return rc;
}

unsigned byNameResultInt(mzVariantCellS* result, int value) {
    if (!result) return 1;
    return result->handle ? theVariantService()->setInt(result->handle, value)
                          : theVariantService()->createInt(&value, &result->handle);
}

unsigned byNameResultObject(mzVariantCellS* result, mzIUnknown* object) {
    if (!result) return 1;
    return result->handle ? theVariantService()->setObject(result->handle, object)
                          : theVariantService()->createObject(object, &result->handle);
}

}  // namespace teskcore
