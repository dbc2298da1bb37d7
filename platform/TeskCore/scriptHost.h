// The stand-in's script host: runs VBScript on the system's VBScript engine
// through the Active Scripting interfaces, on the calling thread, as the
// catalog runs its script packages. A host opens one engine, gives it named
// items (objects as their IDispatch, other values as global variables),
// parses statements and expressions, calls the functions they define by name
// and closes the engine again; every failure leaves the description, line,
// column and text of the error behind. Values cross as the variant service's
// values (comVariants.h).
//
// The engine cannot be interrupted from outside (the engine of some systems
// does not implement it): a script that never ends keeps its thread.
#pragma once

#include <windows.h>
#include <activscp.h>

#include <string>
#include <vector>

#include "services.h"

namespace teskcore {

// Why the last operation of a host failed.
struct scriptErrorS {
    HRESULT code = S_OK;
    std::wstring description;  // the script's description, or what the host could not do
    std::wstring source;       // who raised it (the source of Err.Raise, the engine's kind of error)
    std::wstring sourceText;   // the failing line of the script text, when known
    unsigned line = 0;         // 1-based within the text parsed; 0 when not in a script
    int column = -1;           // 0-based; -1 when unknown

    // The description followed by " (line N, column C)" when the line is
    // known.
    std::wstring text() const;
};

class scriptHostC {
public:
    scriptHostC();
    ~scriptHostC();  // closes
    scriptHostC(const scriptHostC&) = delete;
    scriptHostC& operator=(const scriptHostC&) = delete;

    // Creates and starts the engine (nothing to do when it is open); false
    // with the error naming the missing component when there is none.
    bool open();
    bool isOpen() const { return engine_ != nullptr; }

    // A named item: an object value as its IDispatch (a named item of the
    // engine), any other value as a global variable holding a copy. The name
    // is a VBScript name (a letter, then letters, digits and "_").
    bool addItem(const std::wstring& name, mzVarH value);
    bool addObject(const std::wstring& name, IDispatch* object);

    // Runs the statements; the functions and subs they define stay for
    // call().
    bool run(const std::wstring& statements);
    // Evaluates the expression; its value into the cell (assigned into the
    // handle it holds, else a new value; a null cell receives nothing).
    bool evaluate(const std::wstring& expression, mzVariantCellS* result);
    // Evaluates the expression; its value as the engine gives it (the
    // caller clears it).
    bool evaluateRaw(const std::wstring& expression, VARIANT* value);
    // Calls the script's function or sub of that name (any letter case) with
    // the arguments; its value (empty for a sub) into the cell.
    bool call(const std::wstring& function, const std::vector<mzVarH>& arguments, mzVariantCellS* result);

    // Closes the engine and releases the site and every named item; the
    // host can be opened again.
    void close();

    const scriptErrorS& error() const { return error_; }
    // The error the engine reported to the host since this was last asked
    // (a call into an object of the script that failed reports it here, not
    // to the caller); false when there is none.
    bool takeReported(scriptErrorS& error);

    // Why no engine can be created on this machine; empty when one can.
    static std::wstring engineProblem();

private:
    class siteC;

    bool parse(const std::wstring& code, bool expression, VARIANT* value);
    // The error of a failed engine call (what the site reported, else the
    // exception the call gave, else what); false.
    bool failed(HRESULT hr, EXCEPINFO* info, const std::wstring& what);
    // A failure of the host itself; false.
    bool refused(HRESULT hr, const std::wstring& description);
    bool validName(const std::wstring& name);

    IActiveScript* engine_ = nullptr;
    IActiveScriptParse* parser_ = nullptr;
    siteC* site_ = nullptr;
    bool comStarted_ = false;
    std::vector<std::wstring> texts_;  // every text parsed, for the text of a failing line
    scriptErrorS error_;
};

}  // namespace teskcore
