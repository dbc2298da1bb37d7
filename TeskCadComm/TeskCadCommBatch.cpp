/*
 * Implements the counter on the engine's configuration object. The constructor resolves the file
 * name and makes sure the entry exists. Each later read or write opens a fresh object through
 * openConfiguration, loads the file and calls the object by method name. increment and
 * limitReached are built on the read and the write, so one increment loads the file twice and
 * saves it once.
 */
#include "TeskCadCommBatch.h"

#include "TeskCadCommPrivate.h"
#include "TeskCadSystem.h"

namespace TeskCadComm {

namespace {

const char* const kBatchSource = "TeskCadComm\\TeskCadCommBatch";

// Base 10: 42 becomes "42", the form in which every entry is written.
mzComStringC decimal(int value) { return mzComStringC::number(value, 10); }

}  // namespace

PersistentCounterC::PersistentCounterC(const mzComStringC& configurationFile, const mzComStringC& section,
                                       const mzComStringC& key, int initialValue) {
    static const char* const signature =
        "__cdecl TeskCadComm::PersistentCounterC::PersistentCounterC(const class mzComStringC &,const class "
        "mzComStringC &,const class mzComStringC &,int)";
    logChannelS& channel = codetrackChannel();
    if (logChannelAllows(channel, logLevelTrace))
        logChannelWrite(channel, unsigned(logLevelTrace), kBatchSource, signature, __LINE__,
                        mzComStringC("PersistentCounterC CTOR"));
    // Resolved before openConfiguration, which reads this member.
    configurationFile_ = mzComPathC(TeskCadSystem::resolveEnvironment(configurationFile));
    mzIDispatchC configuration = openConfiguration();
    section_ = section;
    key_ = key;
    // An existing file is loaded first so that EntryExists sees its contents; a missing file gets
    // the entry added and saved without a load.
    if (configurationFile_.exists()) {
        configuration.invoke(mzComStringC("LoadConfig"));
        int exists = 0;
        // exists starts at 0, so a check that yields nothing is taken as a missing entry and the
        // initial value is written.
        configuration.invoke(mzComStringC("EntryExists"), section_, key_).toInt(&exists);
        if (exists == 0) {
            configuration.invoke(mzComStringC("AddEntry"), section_, key_, decimal(initialValue));
            configuration.invoke(mzComStringC("SaveConfig"));
        }
    } else {
        configuration.invoke(mzComStringC("AddEntry"), section_, key_, decimal(initialValue));
        configuration.invoke(mzComStringC("SaveConfig"));
    }
}

mzIDispatchC PersistentCounterC::openConfiguration() const {
    mzIDispatchC configuration = mzIDispatchC::createByName("tvntools.config");
    configuration.invoke(mzComStringC("SetConfigName"), configurationFile_.toString());
    return configuration;
}

int PersistentCounterC::getExecutionCounter() {
    static const char* const signature = "int __cdecl TeskCadComm::PersistentCounterC::getExecutionCounter(void)";
    return logTracedFrameT(kBatchSource, signature, __LINE__, "getExecutionCounter()", logLevelTrace, [&] {
        mzIDispatchC configuration = openConfiguration();
        configuration.invoke(mzComStringC("LoadConfig"));
        mzComStringC text;
        configuration.invoke(mzComStringC("GetEntry"), section_, key_).toString(&text);
        return text.toInt();
    });
}

void PersistentCounterC::setExecutionCounter(int newValue) {
    static const char* const signature = "void __cdecl TeskCadComm::PersistentCounterC::setExecutionCounter(int)";
    logTracedFrameT(kBatchSource, signature, __LINE__, "setExecutionCounter( newValue )", logLevelTrace, [&] {
        mzIDispatchC configuration = openConfiguration();
        configuration.invoke(mzComStringC("LoadConfig"));
        // The new value is written with AddEntry, the same call that creates the entry, and then
        // saved.
        configuration.invoke(mzComStringC("AddEntry"), section_, key_, decimal(newValue));
        configuration.invoke(mzComStringC("SaveConfig"));
    });
}

// E.g. a stored "4" is read as 4 and "5" is written back.
void PersistentCounterC::increment() { setExecutionCounter(getExecutionCounter() + 1); }

// E.g. a stored 3 against a limit of 3 gives true.
bool PersistentCounterC::limitReached(int limit) { return getExecutionCounter() >= limit; }

}  // namespace TeskCadComm
