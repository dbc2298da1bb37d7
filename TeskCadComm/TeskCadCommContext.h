// Engine contexts and global options. Every function that calls the
// engine's configuration, menu, dialog, option or exchange services runs
// inside a fresh context of the catalog's context service, activated for the
// length of the call, in which the variable "UserApp" names the registered
// user application:
//
//   mzComVariantC readSomething() {
//       TeskCadComm::apiContextGuardC guard = TeskCadComm::enterApiContext(kSource, signature, __LINE__);
//       ...  // "Deactivate" is sent on every way out, exceptions included
//   }
//
// Options are read with a default of the caller's and cached nowhere:
//
//   mzComVariantC value = TeskCadComm::getGlobalOptions(mzComStringC("velarix"))
//       .getOption(mzComStringC("Placement"), mzComStringC("PL_UseDragDropHandler"), mzComVariantC("1"));
//
// Calls that fail are shown through displayLastInvokeException and the
// caller goes on with its default or an empty result.
#pragma once

#include "TeskCadComm.h"

namespace TeskCadComm {

// A context of the context service (or none).
class contextC : public mzComApiPtrT<mzIDispatchC> {
public:
    contextC() = default;
    explicit contextC(const mzIDispatchC& context) : mzComApiPtrT<mzIDispatchC>(context) {}

    // "activate" and "Deactivate" (no arguments), "AddVariable" (name,
    // value); a failure is shown.
    void activate() const;
    void deactivate() const;
    void addVariable(const mzComStringC& name, const mzComVariantC& value) const;
};

// A context activated for the guard's lifetime: built from a context (a
// further reference), it sends "activate"; its destructor sends
// "Deactivate" and lets go of the context.
class apiContextGuardC : public contextC {
public:
    explicit apiContextGuardC(const contextC& context);
    ~apiContextGuardC() override;
    apiContextGuardC(const apiContextGuardC&) = delete;
    apiContextGuardC& operator=(const apiContextGuardC&) = delete;
};

// An opened configuration of the configuration service (or none).
class globalOptionsC : public mzComApiPtrT<mzIDispatchC> {
public:
    globalOptionsC() = default;
    explicit globalOptionsC(const mzIDispatchC& configuration) : mzComApiPtrT<mzIDispatchC>(configuration) {}

    // The value of the key as the configuration holds it, unconverted; a
    // copy of the default when the call fails or the key holds nothing.
    mzComVariantC getOption(const mzComStringC& section, const mzComStringC& key,
                            const mzComVariantC& defaultValue) const;
    // The values, respectively the keys, the configuration holds under the
    // section and key (an empty key: the whole section); an empty list when
    // the call fails or its result, resolved, is no list.
    mzComVariantArrayC getOptionArray(const mzComStringC& section, const mzComStringC& key) const;
    mzComVariantArrayC getOptionKeys(const mzComStringC& section, const mzComStringC& key) const;

private:
    mzComVariantArrayC listCall(const char* method, const char* recordPrefix, const char* signature,
                                const mzComStringC& section, const mzComStringC& key) const;
};

// A new context of "iface.contextservice" with the variable "UserApp" set
// to the registered user application; empty when the service is missing.
contextC getLocalContext();

// Writes "APICTXENTRY" and activates a fresh context (getLocalContext) for
// the returned guard's lifetime, with the record naming the caller.
apiContextGuardC enterApiContext(const char* sourceFile, const char* signature, int line);

// The configuration of the application name ("OpenWithConfigName"; an empty
// name opens the catalog's own, "Open"), read inside a context of its own.
globalOptionsC getGlobalOptions(const mzComStringC& applicationName);

}  // namespace TeskCadComm
