// A named integer counter kept in a configuration file of the engine's
// "tvntools.config" object, so that it survives the process: read, set,
// raised by one and compared with a limit. Every operation creates the
// configuration object and loads the file anew; nothing is cached. The
// results of the configuration calls are not checked: a missing class or an
// unreadable file reads as 0 and a failed save goes unnoticed.
#pragma once

#include "TeskCadComm.h"
#include "mzComPath.h"

namespace TeskCadComm {

class PersistentCounterC {
public:
    // The file name may hold environment references. A missing file, or a
    // file without the entry, receives the entry with the initial value; an
    // existing entry keeps its value.
    PersistentCounterC(const mzComStringC& configurationFile, const mzComStringC& section, const mzComStringC& key,
                       int initialValue);

    int getExecutionCounter();
    void setExecutionCounter(int newValue);
    // The value read plus one.
    void increment();
    // The value read is at least the limit.
    bool limitReached(int limit);

private:
    mzIDispatchC openConfiguration() const;

    mzComPathC configurationFile_;
    mzComStringC section_;
    mzComStringC key_;
};

}  // namespace TeskCadComm
