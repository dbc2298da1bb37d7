// The stand-in's services with state: the named services
// "iface.contextservice" (contextService.cpp) and "iface.configservice"
// (configService.cpp), the engine's service framework with its dispatch
// (appFramework.cpp) and the class "mzICharsetFactory" (charsetFactory.cpp),
// and what they share (serviceJournal.cpp): the objects called by name, the
// reading of call arguments, the exceptions of failed calls, the journal of
// every call and the test switches that make a call fail.
#pragma once

#include <windows.h>

#include <atomic>
#include <string>
#include <vector>

#include "services.h"

namespace teskcore {

// The engine's hooks: the object of a named service with state (count 0,
// kept by the engine for the process's life), null for the other names; a
// new object of a class with state (count 0), null for the other classes;
// the service framework (process lifetime); and (engine.cpp) whether a test
// made the engine refuse the name of an interface, class or service.
mzIUnknown* newNamedService(const char* name);
mzIUnknown* newServiceClassObject(const mzIIDS& classId);
mzIUnknown* theServiceFramework();
// The user application the framework holds (setApplicationObject), with a
// reference for the caller; null while none is held.
mzIUnknown* theUserApplication();
bool engineRefuses(const mzIIDS& id);
bool engineRefuses(const char* name);

mzIUnknown* newContextService();
mzIUnknown* newConfigService();
mzIUnknown* newCharsetFactory();
// The user-interface services ("iface.menuservice", "iface.commservice",
// "iface.cadassistdlgmgr", uiServices.cpp) and classes ("tvntools.config",
// "tvntools.scriptmanager", "comadapter.dspwrapper", uiComponents.cpp);
// null for other names.
mzIUnknown* newUiNamedService(const char* name);
mzIUnknown* newUiClassObject(const mzIIDS& classId);
// The engine objects of the add-in shell's scripting objects
// ("iface.solidedge", "iface.cadcommandmanager", "iface.cadobjectfactory",
// "tvntools.exception"; cadShellComponents.cpp); null for other names.
mzIUnknown* newShellNamedService(const char* name);
mzIUnknown* newShellClassObject(const mzIIDS& classId);
// A new command of the catalog's place-manager dialog for one of its command
// names, over the dialog's state of the process; null for other names
// (placeDialogCommands.cpp).
mzIUnknown* newPlaceDialogCommand(const std::wstring& name);

// ---------------------------------------------------------------------------
// The journal.

// Whether a test made the named call fail (any letter case).
bool callFails(const std::string& operation);
// Runs the test hook for the call; called while the call runs.
void callHook(const std::string& operation);
// Texts longer than this are journaled as their first kJournalTextLimit
// characters followed by "...(<length> characters)": a call that carries a
// long text (the whole text of a large meta tree) costs the journal no more
// than a short one. The components that keep what they were given for the
// tests (the digest component's arguments) keep it whole.
constexpr size_t kJournalTextLimit = 4096;
std::wstring journalCut(const std::wstring& text);
// Records the call in the engine's call log.
void journalCall(const std::string& operation, const void* object, const std::wstring& arguments, unsigned result);

// The text of a value in the journal's form (see tcEngineCallS); a string
// longer than kJournalTextLimit is cut (journalCut).
std::wstring valueText(mzVarH value);
std::wstring objectText(mzIUnknown* object);

// ---------------------------------------------------------------------------
// Calls by name.

// The shape of an exception object as its callers see it (a string cell
// and a reference pass the same way). External linkage: the callers are
// built in other modules.
struct exceptionShapeI : mzIUnknown {
    virtual unsigned getSource(mzStringCellS* out) = 0;       // 3
    virtual unsigned getDescription(mzStringCellS* out) = 0;  // 4
    virtual unsigned getInner(mzIUnknown** out) = 0;          // 5
    virtual unsigned setInner(mzIUnknown* exception) = 0;     // 6
    virtual unsigned getCode(int* out) = 0;                   // 7
};

// The arguments of one call, read out of the caller's list (copies).
class callArgumentsC {
public:
    explicit callArgumentsC(const mzVariantArrayCellS* list);
    ~callArgumentsC();
    callArgumentsC(const callArgumentsC&) = delete;
    callArgumentsC& operator=(const callArgumentsC&) = delete;

    int count() const { return int(values_.size()); }
    // The kind number of the variant service; -1 past the end.
    int kind(int i) const;
    // The value when it is a string (else false).
    bool text(int i, std::wstring& out) const;
    // The value when it is an int (else false).
    bool integer(int i, int& out) const;
    // The held object with a reference (null when it holds none).
    mzIUnknown* object(int i) const;
    // A new copy of the value (owned by the caller); null past the end.
    mzVarH copy(int i) const;
    // Every argument in the journal's form, joined by "|".
    std::wstring journalText() const;

private:
    std::vector<mzVarH> values_;
};

// Results of calls by name, into the caller's result cell.
unsigned setResultString(mzVariantCellS* result, const std::wstring& text);
unsigned setResultInt(mzVariantCellS* result, int value);
unsigned setResultObject(mzVariantCellS* result, mzIUnknown* object);
unsigned setResultStrings(mzVariantCellS* result, const std::vector<std::wstring>& texts);

// A failed call's exception (code 1) into the caller's cell.
void storeException(mzIUnknown** cell, const std::wstring& source, const std::wstring& description, int code = 1);

// A call that fails for a reason with its own code and source (a script's
// error number and source) names them here before it returns; the
// exception of the failed call then carries them instead of 1 and the
// object's source. Kept for the calling thread's current call only.
void raiseCallException(int code, const std::wstring& source);

// Stores p with an added reference into an out cell, releasing what it held.
void storeObject(mzIUnknown** cell, mzIUnknown* p);

// An object of the stand-in called by name: answers "mzIUnknown" and
// "mzIDispatch". Each call is looked up in the test switches, passed to the
// hook, run by call() and journaled under the name it was called by; a
// failed call leaves an exception whose source is the object's source text
// and whose code is 1, unless the call raised its own (raiseCallException).
// A permanent object lives until the process ends; the others are deleted
// when their count returns to 0.
class serviceObjectC : public dispatchLikeI {
public:
    serviceObjectC(const wchar_t* source, bool permanent);
    virtual ~serviceObjectC() = default;

    unsigned QueryInterface(const mzIIDS& id, mzIUnknown** cell) override;
    int AddRef() override;
    int Release() override;
    unsigned invokeByName(const mzStringCellS* name, unsigned flags, const mzVariantArrayCellS* arguments,
                          mzVariantCellS* result, mzIUnknown** exception) override;

protected:
    // Runs the call; 0 on success, else 1 with what went wrong in error.
    virtual unsigned call(const std::wstring& name, unsigned flags, const callArgumentsC& arguments,
                          mzVariantCellS* result, std::wstring& error) = 0;
    // A further interface the object answers with itself (cell set), or
    // false.
    virtual bool answersInterface(const mzIIDS&, mzIUnknown** /*cell*/) { return false; }

private:
    std::wstring source_;
    bool permanent_;
    std::atomic<int> count_{0};
};

// Texts.
std::string narrowText(const std::wstring& text);
std::wstring wideText(const std::string& text);
bool sameNoCase(const std::wstring& a, const wchar_t* b);

}  // namespace teskcore
