// The script manager's extension interface "mzScriptMgrExtI", as the
// add-in and the core library stand-in both see it: the engine object
// "tvntools.scriptmanager" answers it beside "mzIDispatch".
#pragma once

#include "tesk/mzBase.h"
#include "tesk/stringService.h"

// Slots 0 to 2 are mzIUnknown's, 3 to 21 are reserved (they fail), 22
// loads a script package. A string passes as the address of its cell.
struct mzScriptMgrExtI : mzIUnknown {
    virtual unsigned reserved3() = 0;
    virtual unsigned reserved4() = 0;
    virtual unsigned reserved5() = 0;
    virtual unsigned reserved6() = 0;
    virtual unsigned reserved7() = 0;
    virtual unsigned reserved8() = 0;
    virtual unsigned reserved9() = 0;
    virtual unsigned reserved10() = 0;
    virtual unsigned reserved11() = 0;
    virtual unsigned reserved12() = 0;
    virtual unsigned reserved13() = 0;
    virtual unsigned reserved14() = 0;
    virtual unsigned reserved15() = 0;
    virtual unsigned reserved16() = 0;
    virtual unsigned reserved17() = 0;
    virtual unsigned reserved18() = 0;
    virtual unsigned reserved19() = 0;
    virtual unsigned reserved20() = 0;
    virtual unsigned reserved21() = 0;
    // Loads the named package; the two out cells receive objects of the
    // script manager's or stay as they are.
    virtual unsigned loadPackage(int mode, const mzStringCellS* package, const mzStringCellS* extra,
                                 mzIUnknown** first, mzIUnknown** second) = 0;  // 22
};

// Test switch of the stand-in (export "tcTestScriptManagerLoadResult"):
// what loadPackage answers from now on (0 at first). Each loadPackage call
// is recorded in the call log as operation "loadPackage", text
// "int:<mode>|<package>|<extra>", result the answer.
typedef void (*tcTestScriptManagerLoadResultF)(unsigned result);
