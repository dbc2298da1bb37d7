// The dispatch client, its failure records and logging, symbol references
// seen from the client, the compiled call instances and the safe arrays of
// doubles.
#include "mzComDispatch.h"

#include <vector>

#include "mzComEngine.h"
#include "mzComLog.h"

namespace {

// Where failed value-form calls are logged from.
const char* const kLogSource = "..\\..\\libs\\TeskCore\\loader\\mzcomdsp";

// Wraps the source text in a string so every failure record in this file is built the same way;
// callers assign the result to a cell, which replaces whatever exception it held.
mzComPtrT<mzIException> makeRecord(const char* source, const mzComStringC& description) {
    return mzComMakeException(mzComStringC(source), description);
}

// Writes prefix + the chain text of the thread's exception at 5000. The
// exception stays in the cell: the text is built from a copy.
void logFailure(const mzComStringC& prefix, const char* signature, int line) {
    // The channel check comes first, so a disabled trace level costs no chain text and no copy of
    // the exception.
    if (!logChannelAllows(logChannelCodetrack, logLevelTrace)) return;
    mzComPtrT<mzIException> copy = mzComLastExceptionCell();
    mzComStringC text = prefix;
    // The chain text follows the prefix with no separator, which is why the prefixes passed in end
    // with "->".
    text += mzComExceptionChainText(copy, mzComStringC("\n"));
    logChannelWrite(logChannelCodetrack, logLevelTrace, kLogSource, signature, line, text);
}

}  // namespace

// ---------------------------------------------------------------------------
// Construction

mzIDispatchC mzIDispatchC::createByName(const char* className) {
    mzIDispatchC client;
    // A null class name returns the empty client without asking the engine at all.
    if (!className) return client;
    mzComPtrT<mzIUnknown> object;
    if (mzComCreateObjectByName(className, IID_mzIDispatch(), object.cell()) != 0) return client;
    // queryAssign asks the created object for mzIDispatch, so an object that does not answer still
    // leaves the returned client empty.
    client.queryAssign(object.get());
    return client;
}

// Same pattern as createByName: an engine failure or an object not answering mzIDispatch gives the
// empty client.
mzIDispatchC mzIDispatchC::createComponent(const char* name, int mode) {
    mzIDispatchC client;
    mzComPtrT<mzIUnknown> object;
    if (mzComCreateComponent(name, IID_mzIDispatch(), mode, object.cell(), 0) != 0) return client;
    client.queryAssign(object.get());
    return client;
}

// ---------------------------------------------------------------------------
// Calls

bool mzIDispatchC::checkObject() const {
    mzComPtrT<mzIException>& cell = mzComLastExceptionCell();
    // Releasing first means each checked call starts with an empty cell, so a record found there
    // afterwards belongs to this call alone.
    cell.release();
    if (get()) return true;
    cell = makeRecord("Dispatch Call", mzComStringC("Empty Object"));
    return false;
}

unsigned mzIDispatchC::checkedCall(const mzComStringC& name, unsigned flags, const mzComVariantArrayC& arguments,
                                   mzComVariantC& result) const {
    // An empty client gives 1 with the "Empty Object" record already in the cell; otherwise the
    // callee's code is returned and its exception lands in the thread's cell.
    if (!checkObject()) return 1;
    return get()->invokeByName(name, flags, arguments, result, mzComLastExceptionCell());
}

unsigned mzIDispatchC::quietCall(const mzComStringC& name, unsigned flags, const mzComVariantArrayC& arguments,
                                 mzComVariantC& result) const {
    if (!get()) return 1;
    // A local cell takes the callee's exception and is released on return, so the thread's cell
    // keeps whatever an earlier call left in it.
    mzComPtrT<mzIException> own;
    return get()->invokeByName(name, flags, arguments, result, own);
}

mzComVariantC mzIDispatchC::loggedCall(const mzComStringC& name, unsigned flags, const mzComVariantArrayC& arguments,
                                       const mzComStringC& logPrefix, const char* signature, int line) const {
    mzComVariantC result;
    // On an empty client the empty variant comes back and the "Empty Object" record stays in the
    // cell.
    if (!checkObject()) return result;
    mzComPtrT<mzIException>& cell = mzComLastExceptionCell();
    // A failure is logged and its exception left in the cell for the caller; a success releases
    // the cell, so it is always empty after a call that returned 0.
    if (get()->invokeByName(name, flags, arguments, result, cell) != 0) {
        logFailure(logPrefix, signature, line);
    } else {
        cell.release();
    }
    return result;
}

unsigned mzIDispatchC::invokeByName(const mzComStringC& name, unsigned flags, const mzComVariantArrayC& arguments,
                                    mzComVariantC& result) const {
    mzComPtrT<mzIException>& cell = mzComLastExceptionCell();
    cell.release();
    if (get()) return get()->invokeByName(name, flags, arguments, result, cell);
    // Differs from checkObject only in the record's texts; the callee's code otherwise passes
    // through unchanged.
    cell = makeRecord("Invoke", mzComStringC("Call on NULL object"));
    return 1;
}

mzComVariantC mzIDispatchC::_invoke(const mzComStringC& name, const mzComVariantArrayC& arguments) const {
    // Flag 1 is a method call; the signature text and number only mark the position in the log
    // entry.
    return loggedCall(name, 1, arguments, mzComStringC("mzIDispatchC::invoke ->"),
                      "class mzComVariantC __cdecl mzIDispatchC::_invoke(const class mzComStringC &,const class "
                      "mzComVariantArrayC &) const",
                      321);
}

mzComVariantC mzIDispatchC::_invokeAsync(const mzComStringC& name, const mzComVariantArrayC& arguments) const {
    // 0x201 combines the asynchronous flag with the method-call flag; failures use the same log
    // prefix as _invoke.
    return loggedCall(name, 0x201, arguments, mzComStringC("mzIDispatchC::invoke ->"),
                      "class mzComVariantC __cdecl mzIDispatchC::_invokeAsync(const class mzComStringC &,const "
                      "class mzComVariantArrayC &) const",
                      344);
}

unsigned mzIDispatchC::invokeMethod(const mzComStringC& name, const mzComVariantArrayC& arguments,
                                    mzComVariantC& result) const {
    // The unsigned form of a method call: checked like getProperty, never logged.
    return checkedCall(name, 1, arguments, result);
}

unsigned mzIDispatchC::invokeMethodEx(const mzComStringC& name, const mzComVariantArrayC& arguments,
                                      mzComVariantC& result, mzComPtrT<mzIException>& exception) const {
    exception.release();
    // Both cells are emptied before the call, so afterwards the thread's cell is empty and only
    // the given cell can hold this call's exception.
    mzComLastExceptionCell().release();
    if (!get()) {
        exception = makeRecord("Dispatch Call", mzComStringC("Empty Object"));
        return 1;
    }
    return get()->invokeByName(name, 1, arguments, result, exception);
}

unsigned mzIDispatchC::invokeMethodEx(const mzComStringC& name, const mzComVariantArrayC& arguments,
                                      mzComPtrT<mzIException>& exception) const {
    // The result goes to a local variant that is dropped on return.
    mzComVariantC discarded;
    return invokeMethodEx(name, arguments, discarded, exception);
}

unsigned mzIDispatchC::invokeDefault(mzComVariantC& result) const {
    // An empty name addresses the default member; the empty list means no arguments.
    return quietCall(mzComStringC(), 1, mzComVariantArrayC(), result);
}

mzComVariantC mzIDispatchC::invokeDefault() const {
    mzComVariantC result;
    // Any failure clears what the callee put in result, so this value form gives an empty variant
    // on failure, unlike _invoke and getProperty.
    if (invokeDefault(result) != 0) result.clear();
    return result;
}

mzComVariantC mzIDispatchC::getProperty(const mzComStringC& name) const {
    mzComStringC prefix("error:");
    prefix += name;
    // For the name "Color" the log line starts "error:Color::getProperty ->", followed by the
    // exception chain.
    prefix += "::getProperty ->";
    return loggedCall(name, 2, mzComVariantArrayC(), prefix,
                      "class mzComVariantC __cdecl mzIDispatchC::getProperty(const class mzComStringC &) const", 237);
}

unsigned mzIDispatchC::getProperty(const mzComStringC& name, mzComVariantC& result) const {
    return checkedCall(name, 2, mzComVariantArrayC(), result);
}

mzIDispatchC mzIDispatchC::getPropertyDispatch(const mzComStringC& name) const {
    mzIDispatchC value;
    // The bool from dispatchTakeResult is ignored: a failed read or a value without an mzIDispatch
    // object just leaves value empty.
    dispatchTakeResult(getProperty(name), value);
    return value;
}

unsigned mzIDispatchC::getDefault(mzComVariantC& result) const {
    // Goes through checkedCall, so unlike invokeDefault it empties the thread's cell and records
    // "Empty Object" on an empty client.
    return checkedCall(mzComStringC(), 2, mzComVariantArrayC(), result);
}

mzComVariantC mzIDispatchC::getDefault() const {
    mzComVariantC result;
    if (getDefault(result) != 0) result.clear();
    return result;
}

unsigned mzIDispatchC::setProperty(const mzComStringC& name, const mzComVariantC& value) const {
    mzComVariantArrayC arguments;
    // The single value becomes a one-element argument list; the put's result variant is discarded.
    arguments.append(value);
    mzComVariantC result;
    return checkedCall(name, 4, arguments, result);
}

unsigned mzIDispatchC::setProperty(const mzComStringC& name, const mzComVariantArrayC& arguments) const {
    mzComVariantC result;
    return checkedCall(name, 4, arguments, result);
}

// Goes through setProperty, so the thread's cell is emptied and an empty client records "Empty
// Object", unlike the two-argument setDefault.
unsigned mzIDispatchC::setDefault(const mzComVariantC& value) const { return setProperty(mzComStringC(), value); }

unsigned mzIDispatchC::setDefault(const mzComVariantC& value, mzComVariantC& result) const {
    mzComVariantArrayC arguments;
    arguments.append(value);
    return quietCall(mzComStringC(), 4, arguments, result);
}

// ---------------------------------------------------------------------------
// Object tests and symbol references

bool mzIDispatchC::isDispatch() const {
    // checkObject empties the thread's cell even when the object is present; an empty client also
    // leaves "Empty Object" there.
    if (!checkObject()) return false;
    mzComPtrT<mzIUnknown> identity;
    // The object is first asked for its mzIUnknown identity and that identity then for
    // mzIDispatch; either query failing gives false.
    if (identity.queryAssign(get()) != 0) return false;
    mzComPtrT<mzIDispatch> dispatch;
    return dispatch.queryAssign(identity.get()) == 0;
}

// Also empties the thread's cell through checkObject; the returned pointer counts as true only
// when the query answered.
bool mzIDispatchC::isSymbolRef() const { return checkObject() && symbolRef(); }

mzComPtrT<mzScriptSymbolRefI> mzIDispatchC::symbolRef() const {
    mzComPtrT<mzScriptSymbolRefI> symbol;
    symbol.queryAssign(get());
    return symbol;
}

unsigned mzIDispatchC::resolveHeldSymbolRef(mzComVariantC& value) {
    mzComPtrT<mzIDispatch> held;
    if (value.toDispatch(held) != 0) return 0;
    mzComVariantC found;
    if (mzIDispatchC(held).resolveSymbolRef(found) != 0) return 1;
    // found is empty when the walk ended without an object, so a successful walk can still leave
    // value empty.
    value = found;
    return 0;
}

unsigned mzIDispatchC::resolveSymbolRef(mzComVariantC& out) const {
    // The references met so far, held so that no address can be reused by a
    // new object while the walk runs.
    std::vector<mzComPtrT<mzIUnknown>> seen;
    // An empty client ends the walk on the first pass with out cleared and 0.
    mzComPtrT<mzIDispatch> current = *this;
    for (;;) {
        if (!current) {
            out.clear();
            return 0;
        }
        mzComPtrT<mzScriptSymbolRefI> symbol;
        // The first object that does not answer mzScriptSymbolRefI ends the walk successfully.
        if (symbol.queryAssign(current.get()) != 0) {
            out = current;  // asked for "mzIUnknown" by the variant
            return 0;
        }
        mzComPtrT<mzIUnknown> identity;
        // Cycles are found by comparing identities; when the mzIUnknown query fails, the symbol
        // pointer cast to mzIUnknown is compared instead.
        if (identity.queryAssign(symbol.get()) != 0) identity = static_cast<mzIUnknown*>(symbol.get());
        // A loop fails here: if A refers to B and B back to A, seen holds A then B, and meeting A
        // again clears out and gives 1.
        for (const auto& met : seen) {
            if (met.get() == identity.get()) {
                out.clear();
                return 1;
            }
        }
        // The count is checked before adding, so a chain of exactly kMaxChain references still
        // resolves and the next reference fails.
        if (int(seen.size()) >= mzComVariantC::kMaxChain) {
            out.clear();
            return 1;
        }
        seen.push_back(std::move(identity));

        mzComVariantC value;
        mzComPtrT<mzIUnknown> object;
        mzComPtrT<mzIDispatch> next;
        // Any step failing (no value, no object, no mzIDispatch) leaves next empty, and the next
        // pass ends the walk with out cleared and 0.
        if (symbol->getValue(value) == 0 && value.toObject(&object) == 0 && object) next.queryAssign(object.get());
        current = std::move(next);
    }
}

void mzIDispatchC::setReturnConversionError(const mzComStringC& methodName, mzComPtrT<mzIException>* cell) {
    mzComStringC description("Error convert return value in method '");
    description += methodName;
    description += "'";
    mzComPtrT<mzIException> record = makeRecord("Typeconversion", description);
    // A null cell pointer selects the thread's cell; the typed calls pass null when the caller
    // gave no exception cell.
    if (cell) {
        *cell = record;
    } else {
        mzComLastExceptionCell() = record;
    }
}

// ---------------------------------------------------------------------------
// The call instances of this module

template struct dispatchCallFnT<mzComVariantC()>;
// Explicit instantiations matching the extern declarations in the header, so other modules link to
// this code instead of instantiating these signatures themselves.
template struct dispatchCallFnT<int()>;
template struct dispatchCallFnT<mzIDispatchC()>;
template struct dispatchCallFnT<mzComVariantC(int)>;
template struct dispatchCallFnT<mzComVariantC(int, mzComStringC)>;
template struct dispatchCallFnT<int(const char*)>;
template struct dispatchCallFnT<mzIDispatchC(const char*)>;
template struct dispatchCallFnT<mzComVariantC(const char*, mzComStringC)>;
template struct dispatchCallFnT<mzComVariantC(const char*, mzIDispatchC, const char*)>;
template struct dispatchCallFnT<mzComVariantC(mzComStringC)>;
template struct dispatchCallFnT<int(mzComStringC)>;
template struct dispatchCallFnT<mzIDispatchC(mzComStringC)>;
template struct dispatchCallFnT<mzComVariantC(mzComStringC, mzComVariantC)>;
template struct dispatchCallFnT<mzComVariantC(mzComStringC, mzComStringC)>;
template struct dispatchCallFnT<mzComStringC(mzComStringC, mzComStringC)>;
template struct dispatchCallFnT<mzComStringC(mzComStringC, mzComStringC, mzComStringC)>;
template struct dispatchCallFnT<int(mzComStringC, mzComStringC, mzComStringC)>;
template struct dispatchCallFnT<mzComVariantC(mzComStringC, mzComStringC, mzComStringC, mzComStringC)>;
template struct dispatchCallFnT<int(mzIDispatchC)>;
template struct dispatchCallFnT<int(mzIDispatchC, mzComStringC)>;
template struct dispatchCallFnT<mzComVariantC(mzIDispatchC, mzComStringC)>;

// ---------------------------------------------------------------------------
// Safe arrays of doubles

namespace {

HRESULT makeDoubleSafeArray(const double* values, ULONG count, SAFEARRAY*& target) {
    // The values check comes before the target is touched, so a null pointer leaves any old array
    // in place.
    if (!values) return E_POINTER;
    if (target) {
        // One lock is the holder's own; more belong to someone still using it.
        if (target->cLocks > 1) return DISP_E_ARRAYISLOCKED;
        // A single lock is released first because SafeArrayDestroy refuses a locked array.
        if (target->cLocks == 1) SafeArrayUnlock(target);
        HRESULT hr = SafeArrayDestroy(target);
        // If destroying fails the target still points to the old array and its error is returned.
        if (FAILED(hr)) return hr;
        target = nullptr;
    }
    SAFEARRAY* array = SafeArrayCreateVector(VT_R8, 0, count);
    if (!array) return E_OUTOFMEMORY;
    // Each element is copied by index; on failure the partial array is destroyed and the target
    // stays null, since any old array is already gone.
    for (LONG i = 0; i < LONG(count); ++i) {
        double value = values[i];
        HRESULT hr = SafeArrayPutElement(array, &i, &value);
        if (FAILED(hr)) {
            SafeArrayDestroy(array);
            return hr;
        }
    }
    // The target receives the new array only after every element is in place.
    target = array;
    return S_OK;
}

}  // namespace

HRESULT makeDoubleSafeArray16(const double* values, SAFEARRAY*& target) {
    // Reads exactly 16 doubles from values, so the caller must supply that many.
    return makeDoubleSafeArray(values, 16, target);
}

// Reads exactly 3 doubles from values.
HRESULT makeDoubleSafeArray3(const double* values, SAFEARRAY*& target) { return makeDoubleSafeArray(values, 3, target); }

// Reads exactly 2 doubles from values.
HRESULT makeDoubleSafeArray2(const double* values, SAFEARRAY*& target) { return makeDoubleSafeArray(values, 2, target); }

HRESULT makeDoubleSafeArray2(double first, double second, SAFEARRAY*& target) {
    // The two values are copied into a local array so the pointer-based builder can be reused.
    const double values[2] = {first, second};
    return makeDoubleSafeArray(values, 2, target);
}
