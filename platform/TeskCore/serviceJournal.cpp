// What the stand-in's services with state share: the journal of their
// calls, the test switches that make a call fail, the hook that lets a test
// look around while a call runs, the reading of call arguments, results and
// the exceptions of failed calls.
#include <windows.h>

#include <cstdio>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "registries.h"
#include "serviceObjects.h"

namespace teskcore {

namespace {

// One lock guards both the failing-call switches and the hook. callHook copies the hook under it
// and runs it only after letting go, so a hook can call tcTestServiceFail or tcTestServiceCallHook
// without locking a std::mutex its own thread already holds.
std::mutex journalSwitchLock;
// Holds bare operation names such as "save" and argument switches such as "save:a.txt". The sorted
// order lets callFailsByArgument find any "save:" entry with a single lower_bound. Inserting a
// name twice keeps one entry.
std::set<std::string> failingCalls;  // lower case
// Null means no hook; only tcTestServiceCallHook sets it.
tcTestServiceHookF hook = nullptr;

// Each byte goes through mzIIDS::foldCase. Both the stored switches and every looked-up name pass
// through this one function, so they always compare in the same folded form.
std::string journalLowered(const std::string& text) {
    std::string s = text;
    for (char& c : s) c = mzIIDS::foldCase(c);
    return s;
}

// The journal keeps operation names as C strings for as long as the log
// lives; each distinct name is kept once.
const char* internedName(const std::string& name) {
    // Set nodes never move, so a pointer handed out earlier stays valid after later insertions.
    static std::mutex lock;
    static std::set<std::string>* names = new std::set<std::string>();  // lives until the process ends
    std::lock_guard<std::mutex> hold(lock);
    // A name already present returns the existing node, so two calls named "Save" journal the very
    // same pointer.
    return names->insert(name).first->c_str();
}

// The exception object that storeException hands to a failed call's caller. Its count starts at 0
// and is raised to 1 by storeObject when it is stored into the caller's cell.
class standInExceptionC final : public exceptionShapeI {
public:
    standInExceptionC(const std::wstring& source, const std::wstring& description, int code)
        : source_(source), description_(description), code_(code) {}

    // Answers only "mzIUnknown" and "mzIException", with itself. Any other id returns 1 and leaves
    // the cell as it was.
    unsigned QueryInterface(const mzIIDS& id, mzIUnknown** cell) override {
        if (!cell) return 1;
        if (id.equalsName("mzIUnknown") || id.equalsName("mzIException")) {
            storeObject(cell, this);
            return 0;
        }
        return 1;
    }
    int AddRef() override { return InterlockedIncrement(&count_); }
    int Release() override {
        LONG n = InterlockedDecrement(&count_);
        // The last Release deletes the object, so nobody may touch it after the count reaches 0.
        if (n == 0) delete this;
        return int(n);
    }
    unsigned getSource(mzStringCellS* out) override { return setCellText(out, source_); }
    unsigned getDescription(mzStringCellS* out) override { return setCellText(out, description_); }
    // It never carries an inner exception: the out cell is cleared, releasing whatever it held.
    // setInner below accepts and drops its argument.
    unsigned getInner(mzIUnknown** out) override {
        if (!out) return 1;
        storeObject(out, nullptr);
        return 0;
    }
    unsigned setInner(mzIUnknown*) override { return 0; }
    unsigned getCode(int* out) override {
        if (!out) return 1;
        *out = code_;
        return 0;
    }

private:
    volatile LONG count_ = 0;
    std::wstring source_;
    std::wstring description_;
    int code_;
};

// The code and source a failing call raised (raiseCallException).
// The record is trivially destructible, and the source lives in the
// running call's frame: a thread-local object with a destructor makes the
// C++ runtime keep a thread key whose removal at unload can wait for good.
struct raisedS {
    // Stays false unless raiseCallException runs during the current call.
    bool set = false;
    // Defaults to 1, the same code storeException uses when a call raised nothing of its own.
    int code = 1;
    // Points at invokeByName's local raisedSource only while call() runs. Outside a call it is
    // null, so raiseCallException then records only the flag and the code.
    std::wstring* source = nullptr;
};
// Each thread keeps its own record, so calls running on different threads never see each other's
// raised code.
thread_local raisedS raised;

}  // namespace

// ---------------------------------------------------------------------------
// The engine's hooks.

mzIUnknown* newNamedService(const char* name) {
    // A null name gives null. The comparisons ignore letter case, so "IFACE.ContextService" also
    // matches. After the two names here, the UI services are asked first and then the shell's; the
    // first non-null object wins.
    if (!name) return nullptr;
    if (_stricmp(name, "iface.contextservice") == 0) return newContextService();
    if (_stricmp(name, "iface.configservice") == 0) return newConfigService();
    if (mzIUnknown* ui = newUiNamedService(name)) return ui;  // uiServices.cpp
    if (mzIUnknown* shell = newShellNamedService(name)) return shell;  // cadShellComponents.cpp
    return nullptr;
}

// Same order by class id: the charset factory, then the UI classes, then the shell's.
mzIUnknown* newServiceClassObject(const mzIIDS& classId) {
    if (classId.equalsName("mzICharsetFactory")) return newCharsetFactory();
    if (mzIUnknown* ui = newUiClassObject(classId)) return ui;  // uiComponents.cpp
    if (mzIUnknown* shell = newShellClassObject(classId)) return shell;  // cadShellComponents.cpp
    return nullptr;
}

// ---------------------------------------------------------------------------
// Texts.

std::string narrowText(const std::wstring& text) {
    // Returns early because a zero length would make the size query fail.
    if (text.empty()) return {};
    // The first pass only measures the output and the second writes it. If conversion fails, n is
    // 0 and the result is empty.
    int n = WideCharToMultiByte(CP_UTF8, 0, text.data(), int(text.size()), nullptr, 0, nullptr, nullptr);
    std::string out(size_t(n > 0 ? n : 0), '\0');
    if (n > 0) WideCharToMultiByte(CP_UTF8, 0, text.data(), int(text.size()), out.data(), n, nullptr, nullptr);
    return out;
}

std::wstring wideText(const std::string& text) {
    if (text.empty()) return {};
    int n = MultiByteToWideChar(CP_UTF8, 0, text.data(), int(text.size()), nullptr, 0);
    std::wstring out(size_t(n > 0 ? n : 0), L'\0');
    if (n > 0) MultiByteToWideChar(CP_UTF8, 0, text.data(), int(text.size()), out.data(), n);
    return out;
}

// A null b is not checked here, so callers must pass a real string.
bool sameNoCase(const std::wstring& a, const wchar_t* b) { return _wcsicmp(a.c_str(), b) == 0; }

// ---------------------------------------------------------------------------
// The journal and the switches.

bool callFails(const std::string& operation) {
    std::lock_guard<std::mutex> hold(journalSwitchLock);
    // The operation is lowered so it matches the lowered switches; "Save" finds a switch stored as
    // "SAVE".
    return failingCalls.count(journalLowered(operation)) != 0;
}

// Whether a switch names a call of the operation by its first argument
// ("operation:argument"): only then is the argument read for the switches.
bool callFailsByArgument(const std::string& operation) {
    std::lock_guard<std::mutex> hold(journalSwitchLock);
    // Example: switches {"save", "save:a.txt"} and operation "Save" give the prefix "save:".
    // "save" sorts before the prefix and is skipped; lower_bound lands on "save:a.txt", which
    // starts with the prefix, so the result is true.
    const std::string prefix = journalLowered(operation) + ":";
    auto at = failingCalls.lower_bound(prefix);
    return at != failingCalls.end() && at->compare(0, prefix.size(), prefix) == 0;
}

void callHook(const std::string& operation) {
    // The hook is copied under the lock and then run without it, so it can call back into the
    // switch functions.
    tcTestServiceHookF current;
    {
        std::lock_guard<std::mutex> hold(journalSwitchLock);
        current = hook;
    }
    // The hook gets a pointer that is valid only for the duration of its own call.
    if (current) current(operation.c_str());
}

std::wstring journalCut(const std::wstring& text) {
    // Example: a 5000-character text becomes its first 4096 characters followed by "...(5000
    // characters)". A text of exactly 4096 characters stays whole.
    if (text.size() <= kJournalTextLimit) return text;
    return text.substr(0, kJournalTextLimit) + L"...(" + std::to_wstring(text.size()) + L" characters)";
}

void journalCall(const std::string& operation, const void* object, const std::wstring& arguments, unsigned result) {
    // The name is interned because the log keeps a C string that must outlive the caller's
    // std::string.
    recordEngineCall(internedName(operation), object, journalCut(arguments), result);
}

std::wstring objectText(mzIUnknown* object) {
    if (!object) return L"object:null";
    mzIUnknown* identity = nullptr;
    // The object is identified by its mzIUnknown answer, so two interface pointers of one object
    // print the same. If the query fails, the pointer that was passed in is printed instead.
    if (object->QueryInterface(mzIIDS("mzIUnknown"), &identity) != 0 || !identity) identity = nullptr;
    // 40 characters hold "object:" plus the 16 hex digits of a 64-bit pointer.
    wchar_t text[40];
    swprintf(text, 40, L"object:%llx",
             static_cast<unsigned long long>(reinterpret_cast<uintptr_t>(identity ? identity : object)));
    // Drops the reference that QueryInterface added.
    if (identity) identity->Release();
    return text;
}

std::wstring valueText(mzVarH value) {
    mzIVariantService* variants = theVariantService();
    int kind = 0;
    // A null handle or a failed kind query is journaled as "empty". The getters' return codes
    // below are not checked, so a failed read prints the default value.
    if (!value || variants->kind(value, &kind) != 0) return L"empty";
    switch (kind) {
    case 0:
        return L"empty";
    case 1: {
        bool b = false;
        variants->getBool(value, &b);
        return b ? L"bool:1" : L"bool:0";
    }
    case 2: {
        int n = 0;
        variants->getInt(value, &n);
        return L"int:" + std::to_wstring(n);
    }
    case 3: {
        double d = 0;
        variants->getDouble(value, &d);
        wchar_t text[40];
        swprintf(text, 40, L"double:%g", d);
        return text;
    }
    case 4: {
        // Read in place: a long text is journaled cut.
        const std::wstring* text = stringText(heldString(value));
        // A string is journaled bare, with no "kind:" prefix; a null text becomes an empty piece.
        return text ? journalCut(*text) : std::wstring();
    }
    case 5: {
        mzVariantArrayCellS list{nullptr};
        unsigned size = 0;
        // Only the list's size is journaled. The list handle that getList hands out is released
        // whether or not the size query ran.
        if (variants->getList(value, &list) == 0) theVariantArrayService()->size(list.handle, &size);
        if (list.handle) theVariantArrayService()->release(&list.handle);
        return L"list:" + std::to_wstring(size);
    }
    case 6: {
        mzIUnknown* object = nullptr;
        variants->getObject(value, &object);
        std::wstring text = objectText(object);
        // Releases the reference that getObject added, once the text has been built.
        if (object) object->Release();
        return text;
    }
    default:
        // Kinds beyond 6 print as their number, such as "kind:9".
        return L"kind:" + std::to_wstring(kind);
    }
}

// ---------------------------------------------------------------------------
// Arguments and results.

// The caller's list outlives the call: its values are read in place, not
// copied (a long text in an argument costs nothing to pass).
callArgumentsC::callArgumentsC(const mzVariantArrayCellS* list) {
    // A null cell or a null handle gives a call with no arguments.
    if (!list || !list->handle) return;
    // Only the handles are copied. The values they point to stay the caller's, so this object must
    // not outlive the caller's list.
    if (const std::vector<mzVarH>* elements = listElements(list->handle)) values_ = *elements;
}

callArgumentsC::~callArgumentsC() = default;

int callArgumentsC::kind(int i) const {
    // Out of range gives -1; so does any negative index.
    if (i < 0 || i >= count()) return -1;
    int kind = 0;
    // A null element or a failed kind query reads as 0 (empty), so text, integer and object then
    // fail for it.
    if (!values_[size_t(i)] || theVariantService()->kind(values_[size_t(i)], &kind) != 0) return 0;
    return kind;
}

bool callArgumentsC::text(int i, std::wstring& out) const {
    if (kind(i) != 4) return false;
    const std::wstring* text = stringText(heldString(values_[size_t(i)]));
    if (!text) return false;
    // The text is copied into out; on every failure out is left untouched.
    out = *text;
    return true;
}

bool callArgumentsC::integer(int i, int& out) const {
    // Fails both for a non-int kind and when getInt itself fails.
    return kind(i) == 2 && theVariantService()->getInt(values_[size_t(i)], &out) == 0;
}

mzIUnknown* callArgumentsC::object(int i) const {
    if (kind(i) != 6) return nullptr;
    mzIUnknown* object = nullptr;
    if (theVariantService()->getObject(values_[size_t(i)], &object) != 0) return nullptr;
    // The caller owns the returned reference and must release it.
    return object;
}

mzVarH callArgumentsC::copy(int i) const {
    if (i < 0 || i >= count()) return nullptr;
    mzVarH out = nullptr;
    // A null element is copied as a new empty variant, never as null, so the caller always gets a
    // value it owns.
    if (!values_[size_t(i)]) {
        theVariantService()->createEmpty(&out);
        return out;
    }
    if (theVariantService()->createCopy(values_[size_t(i)], &out) != 0) return nullptr;
    return out;
}

std::wstring callArgumentsC::journalText() const {
    std::wstring text;
    // Example: arguments int 3, text "a" and a null handle give "int:3|a|empty".
    for (size_t i = 0; i < values_.size(); ++i) {
        if (i) text += L"|";
        text += valueText(values_[i]);
    }
    return text;
}

namespace {

template <class SetF, class CreateF>
unsigned storeResult(mzVariantCellS* result, SetF&& set, CreateF&& create) {
    if (!result) return 1;
    // A null result cell returns 1. An existing handle is set in place, so the caller's handle
    // keeps its identity; a null handle receives a new variant, owned by the cell's holder.
    return result->handle ? set(result->handle) : create(&result->handle);
}

}  // namespace

unsigned setResultString(mzVariantCellS* result, const std::wstring& text) {
    mzStringCellS cell{nullptr};
    // The text first goes into a temporary string handle. If that fails, 1 is returned before the
    // result is touched.
    if (setCellText(&cell, text) != 0) return 1;
    unsigned rc = storeResult(
        result, [&](mzVarH h) { return theVariantService()->setString(h, &cell); },
        [&](mzVarH* out) { return theVariantService()->createString(&cell, out); });
    // The temporary handle is released whether the variant took it or not.
    theStringService()->release(&cell.handle);
    return rc;
}

unsigned setResultInt(mzVariantCellS* result, int value) {
    return storeResult(
        result, [&](mzVarH h) { return theVariantService()->setInt(h, value); },
        [&](mzVarH* out) { return theVariantService()->createInt(&value, out); });
}

unsigned setResultObject(mzVariantCellS* result, mzIUnknown* object) {
    return storeResult(
        result, [&](mzVarH h) { return theVariantService()->setObject(h, object); },
        [&](mzVarH* out) { return theVariantService()->createObject(object, out); });
}

unsigned setResultStrings(mzVariantCellS* result, const std::vector<std::wstring>& texts) {
    mzIVariantArrayService* lists = theVariantArrayService();
    mzVariantArrayCellS list{nullptr};
    // Builds a fresh list. Each text goes through its own variant cell, which is appended and then
    // released.
    if (lists->createEmpty(&list.handle) != 0) return 1;
    unsigned rc = 0;
    for (const std::wstring& text : texts) {
        mzVariantCellS element{nullptr};
        // A failure marks the whole result failed but the loop goes on, so every element cell is
        // still released.
        if (setResultString(&element, text) != 0 || lists->append(list.handle, &element) != 0) rc = 1;
        if (element.handle) theVariantService()->release(&element.handle);
    }
    // The result is stored only when every element succeeded; an empty vector stores an empty
    // list.
    if (rc == 0)
        rc = storeResult(
            result, [&](mzVarH h) { return theVariantService()->setList(h, &list); },
            [&](mzVarH* out) { return theVariantService()->createList(&list, out); });
    // The local list handle is released on every path.
    lists->release(&list.handle);
    return rc;
}

void storeObject(mzIUnknown** cell, mzIUnknown* p) {
    if (!cell) return;
    // AddRef runs before the old value is released. Storing the object a cell already holds
    // therefore never drops its count to 0 in between. A null p empties the cell.
    if (p) p->AddRef();
    mzIUnknown* old = *cell;
    *cell = p;
    if (old) old->Release();
}

void storeException(mzIUnknown** cell, const std::wstring& source, const std::wstring& description, int code) {
    // Returns before allocating, so a null cell creates no object.
    if (!cell) return;
    // The new object starts at count 0; storeObject raises it to 1 for the cell.
    storeObject(cell, new standInExceptionC(source, description, code));
}

void raiseCallException(int code, const std::wstring& source) {
    raised.set = true;
    raised.code = code;
    // An empty source here makes the exception use the object's own source; see invokeByName.
    if (raised.source) *raised.source = source;
}

// ---------------------------------------------------------------------------
// Objects called by name.

serviceObjectC::serviceObjectC(const wchar_t* source, bool permanent) : source_(source), permanent_(permanent) {}

unsigned serviceObjectC::QueryInterface(const mzIIDS& id, mzIUnknown** cell) {
    if (!cell) return 1;
    // Answers its own two interfaces first, then whatever answersInterface in the subclass
    // accepts.
    if (id.equalsName("mzIUnknown") || id.equalsName("mzIDispatch")) {
        storeObject(cell, this);
        return 0;
    }
    // The subclass's answersInterface fills the cell itself when it accepts the id.
    return answersInterface(id, cell) ? 0 : 1;
}

// The count is atomic and starts at 0, so a fresh object is held by nobody.
int serviceObjectC::AddRef() { return ++count_; }

int serviceObjectC::Release() {
    int n = --count_;
    // A permanent object is never deleted; its count may return to 0 and rise again.
    if (n == 0 && !permanent_) delete this;
    return n;
}

unsigned serviceObjectC::invokeByName(const mzStringCellS* name, unsigned flags, const mzVariantArrayCellS* arguments,
                                      mzVariantCellS* result, mzIUnknown** exception) {
    // An owned object stays alive while its call runs, also when the call
    // lets go of the last outside reference; one that nobody holds yet (a
    // fresh component) is left as it was.
    const bool owned = ++count_ > 1;
    std::wstring method = cellText(name);
    // The UTF-8 form is the key for the switches, the hook and the journal.
    std::string operation = narrowText(method);
    callArgumentsC values(arguments);
    // The hook runs before the switches are checked, so it also sees calls that the switches make
    // fail.
    callHook(operation);
    std::wstring error;
    unsigned rc;
    std::wstring first;
    std::wstring raisedSource;
    // Saves this thread's raised record so that a nested call by name starts clean. The outer
    // call's record is restored afterwards.
    raisedS outer = raised;
    raised = raisedS{};
    // The bare-name switch is checked first. The first argument is read only when some
    // "operation:" switch exists and the argument is a text. Example: a switch "open:a.txt" fails
    // Open("A.TXT"), since "Open:A.TXT" is lowered before lookup.
    if (callFails(operation) ||
        (callFailsByArgument(operation) && values.text(0, first) && callFails(operation + ":" + narrowText(first)))) {
        // A switched call never reaches call(); its error reads like "Save failed".
        rc = 1;
        error = method + L" failed";
    } else {
        // A call that throws fails like any other: the count above must
        // come down again.
        raised.source = &raisedSource;
        try {
            rc = call(method, flags, values, result, error);
        } catch (...) {
            rc = 1;
            // Whatever was thrown, only the generic error text below is used.
            error.clear();
        }
        if (rc != 0 && error.empty()) error = method + L" failed";
    }
    // Takes what this call raised, then puts back the outer call's record.
    raisedS own = raised;
    raised = outer;
    if (rc != 0) {
        // Example: after raiseCallException(13, L""), the exception carries code 13 and the
        // object's source_. Without a raise, it carries code 1.
        if (own.set)
            storeException(exception, raisedSource.empty() ? source_ : raisedSource, error, own.code);
        else
            storeException(exception, source_, error);
    }
    // Each argument's text is cut on its own (valueText).
    recordEngineCall(internedName(operation), this, values.journalText(), rc);
    // A fresh object (count 0 before the call) is counted 1 during it, returns to 0 and is kept,
    // since owned is false. An object held once is counted 2; if the call released that outside
    // reference, the count falls to 0 here and the object is deleted.
    if (--count_ == 0 && owned && !permanent_) delete this;
    return rc;
}

}  // namespace teskcore

extern "C" {

__declspec(dllexport) void tcTestServiceFail(const char* operation, int fail) {
    std::lock_guard<std::mutex> hold(teskcore::journalSwitchLock);
    // A null operation clears every switch. A non-zero fail adds the lowered name and zero removes
    // it. Names may carry ":argument" so that only calls with that first text fail.
    if (!operation)
        teskcore::failingCalls.clear();
    else if (fail)
        teskcore::failingCalls.insert(teskcore::journalLowered(operation));
    else
        teskcore::failingCalls.erase(teskcore::journalLowered(operation));
}

__declspec(dllexport) void tcTestServiceCallHook(tcTestServiceHookF hook) {
    // A null hook removes it. A call that has already copied the old hook still runs it once.
    std::lock_guard<std::mutex> hold(teskcore::journalSwitchLock);
    teskcore::hook = hook;
}

}  // extern "C"
