// The named item "test" that the stand-in hands to every script it runs
// ("EvalVBSExpression", the script manager's modules, the exchange
// callbacks), so that tests can see what a script did:
//   test.Record text            keeps the text for the tests (in order, for
//                               the process: "tcTestScriptRecord...")
//   test.Raise text             notes the text as the script's raised
//                               exception; the script goes on
//   test.WriteFile path, text   writes the text (UTF-8) to the file, replacing it
//   test.AppendFile path, text  appends the text to the file (created when missing)
// A file that cannot be written fails the call with a script error.
#pragma once

#include <string>

#include "scriptHost.h"

namespace teskcore {

class testItemC;

// A script host with the item "test", opened when made (ready() tells
// whether that worked; the host's error says why not).
class testedScriptC {
public:
    testedScriptC();
    ~testedScriptC();
    testedScriptC(const testedScriptC&) = delete;
    testedScriptC& operator=(const testedScriptC&) = delete;

    bool ready() const { return ready_; }
    scriptHostC& host() { return host_; }
    // The text of the last test.Raise; false when none ran.
    bool raised(std::wstring& text) const;

private:
    scriptHostC host_;
    testItemC* item_;
    bool ready_;
};

}  // namespace teskcore
