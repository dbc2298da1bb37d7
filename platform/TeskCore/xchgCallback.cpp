// "ExecuteCallback" (code, dictionary) of the stand-in's exchange service:
// the callback code is VBScript statements run by the system's VBScript
// engine (scriptHost.h) with one named item per entry of the dictionary (its
// key as the name: an object as the object, another value as a variable),
// read through the dictionary's "Keys", "Count", "Item" calls in the
// dictionary's order, and the variable "Result", empty at the start, whose
// value at the end is the callback's result. What the callback saw is
// journaled first as "ExecuteCallback.saw" ("<key>=<value>" per entry,
// joined by "|").
//
// The callback's outcome: a script that fails (Err.Raise, a syntax or run
// error) fails the call with the script's description and line, and its
// exception carries the script's error number (Err.Number: the low word of
// a VBScript error code) and source (Err.Source, else the engine's kind of
// error); a script that ran test.Raise fails the call with the raised text
// (code 1, the service's source), its result value still handed back;
// otherwise the call answers the value of "Result".
#include "scriptTestItem.h"
#include "xchgComponents.h"

namespace teskcore {

unsigned setResultValue(mzVariantCellS* result, mzVarH value);

// A call by name on the object with the given arguments (released by the
// caller); the result into out (owned by the caller). 0 on success.
unsigned callByName(mzIUnknown* object, const wchar_t* name, unsigned flags, std::vector<mzVarH> arguments,
                    mzVarH* out) {
    mzIUnknown* dispatch = nullptr;
    if (!object || object->QueryInterface(mzIIDS("mzIDispatch"), &dispatch) != 0 || !dispatch) return 1;
    mzVariantArrayCellS list{nullptr};
    theVariantArrayService()->createEmpty(&list.handle);
    for (mzVarH argument : arguments) {
        mzVariantCellS cell{argument};
        theVariantArrayService()->append(list.handle, &cell);
    }
    mzStringCellS method{nullptr};
    setCellText(&method, name);
    mzVariantCellS result{nullptr};
    mzIUnknown* exception = nullptr;
    unsigned rc = static_cast<dispatchLikeI*>(dispatch)->invokeByName(&method, flags, &list, &result, &exception);
    if (exception) exception->Release();
    theStringService()->release(&method.handle);
    theVariantArrayService()->release(&list.handle);
    dispatch->Release();
    if (rc == 0)
        *out = result.handle;
    else if (result.handle)
        theVariantService()->release(&result.handle);
    return rc;
}

namespace {

mzVarH callbackIntValue(int value) {
    mzVarH out = nullptr;
    theVariantService()->createInt(&value, &out);
    return out;
}

mzVarH callbackTextValue(const std::wstring& text) {
    mzVariantCellS cell{nullptr};
    setResultString(&cell, text);
    return cell.handle;
}

void releaseCallbackValue(mzVarH value) {
    if (value) theVariantService()->release(&value);
}

// An entry of the dictionary: its key and value (owned).
struct callbackEntryS {
    std::wstring name;
    mzVarH value = nullptr;
};

// The dictionary's entries in its order; empty when it cannot be read.
std::vector<callbackEntryS> dictionaryEntries(mzIUnknown* dictionary) {
    std::vector<callbackEntryS> entries;
    mzVarH keys = nullptr;
    if (callByName(dictionary, L"Keys", 1, {}, &keys) != 0) return entries;
    mzIUnknown* keyList = nullptr;
    theVariantService()->getObject(keys, &keyList);
    releaseCallbackValue(keys);
    mzVarH count = nullptr;
    int n = 0;
    if (callByName(keyList, L"Count", 1, {}, &count) == 0) theVariantService()->toInt(count, &n);
    releaseCallbackValue(count);
    for (int i = 0; i < n; ++i) {
        mzVarH index = callbackIntValue(i);
        mzVarH key = nullptr;
        unsigned rc = callByName(keyList, L"Item", 1, {index}, &key);
        releaseCallbackValue(index);
        if (rc != 0) break;
        mzStringCellS keyText{nullptr};
        theVariantService()->toString(key, &keyText);
        callbackEntryS entry;
        entry.name = cellText(&keyText);
        theStringService()->release(&keyText.handle);
        mzVarH lookup = callbackTextValue(entry.name);
        if (callByName(dictionary, L"Item", 1, {lookup}, &entry.value) != 0) entry.value = nullptr;
        releaseCallbackValue(lookup);
        releaseCallbackValue(key);
        entries.push_back(entry);
    }
    if (keyList) keyList->Release();
    return entries;
}

}  // namespace

unsigned executeCallbackCode(const callArgumentsC& arguments, mzVariantCellS* result, std::wstring& error) {
    std::wstring code;
    if (!arguments.text(0, code)) {
        error = L"the callback code is no text";
        return 1;
    }
    mzIUnknown* dictionary = arguments.object(1);
    std::vector<callbackEntryS> variables = dictionaryEntries(dictionary);
    if (dictionary) dictionary->Release();

    std::wstring saw;
    for (const callbackEntryS& variable : variables) {
        if (!saw.empty()) saw += L"|";
        saw += variable.name + L"=" + valueText(variable.value);
    }
    journalCall("ExecuteCallback.saw", nullptr, saw, 0);

    testedScriptC script;
    scriptHostC& host = script.host();
    bool ok = script.ready();
    for (const callbackEntryS& variable : variables) ok = ok && host.addItem(variable.name, variable.value);
    for (callbackEntryS& variable : variables) releaseCallbackValue(variable.value);
    mzVariantCellS value{nullptr};
    ok = ok && host.addItem(L"Result", nullptr) && host.run(code) && host.evaluate(L"Result", &value);
    unsigned rc = 0;
    std::wstring raised;
    if (!ok) {
        const scriptErrorS& failure = host.error();
        error = failure.text();
        // VBScript's own errors and those of Err.Raise come as control
        // facility codes holding Err.Number in their low word.
        int number = HRESULT_FACILITY(failure.code) == FACILITY_CONTROL ? int(HRESULT_CODE(failure.code)) : int(failure.code);
        if (FAILED(failure.code)) raiseCallException(number, failure.source);
        rc = 1;
    } else {
        setResultValue(result, value.handle);
        if (script.raised(raised)) {
            error = raised;
            rc = 1;
        }
    }
    releaseCallbackValue(value.handle);
    return rc;
}

}  // namespace teskcore
