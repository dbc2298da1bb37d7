// Resource and translation registration: the library carries compiled
// translation catalogs inside itself, in resource bundles, and tells the
// engine at server start where they are (mzComAutoResource, priority 100)
// and under which translation domain to look texts up (mzComAutoTranslator,
// priority 90). Through the priorities the bundles are registered before the
// domains, and both before the scripting proxy classes (80) and the plain
// listeners (0); at shut-down the bundles are withdrawn after everything
// else. Domains are never withdrawn.
//
// The library has two such pairs: one for its static CAD library code
// (domain "DarOdoZiziro_do", the instance() getters) and one for the add-in
// module (domain "velarix", the add-in module's getters).
//
// When the engine or its registry is not there, nothing is registered and
// every operation still returns 0: the texts then stay untranslated.
#pragma once

#include "mzComBase.h"
#include "mzComServerState.h"
#include "tesk/engineService.h"

MZ_INTERFACE_ID(mzIResourceRegistry, IID_mzIResourceRegistry)
MZ_INTERFACE_ID(mzITranslationRegistry, IID_mzITranslationRegistry)

// Registers a resource bundle with the engine's "mzIResourceRegistry" at
// server init and unregisters it at server done.
class mzComAutoResource : public mzComServerStateEventC {
public:
    // The bundle record must live as long as the event.
    explicit mzComAutoResource(const mzResourceBundleS* bundle);

    unsigned serverInit() override;
    unsigned serverDone() override;

    // The event of the static CAD library's bundle (domain
    // "DarOdoZiziro_do"), made on the first call and destroyed at unload.
    static mzComAutoResource* instance();

    const mzResourceBundleS* bundle() const { return bundle_; }

private:
    const mzResourceBundleS* bundle_;
};

// Registers a translation domain with the engine's "mzITranslationRegistry"
// at server init; server done keeps the default (the domain stays).
class mzComAutoTranslator : public mzComServerStateEventC {
public:
    // The text must live as long as the event.
    explicit mzComAutoTranslator(const char* domain);

    unsigned serverInit() override;

    // The event of the domain "DarOdoZiziro_do", made on the first call and
    // destroyed at unload.
    static mzComAutoTranslator* instance();

    const char* domain() const { return domain_; }

private:
    const char* domain_;
};

// The add-in module's pair: its own bundle and the domain "velarix", made
// on the first call and destroyed at unload; the add-in's module
// registration calls each once at load.
mzComAutoResource* addinModuleResource();
mzComAutoTranslator* addinModuleTranslator();

// The two embedded bundles, generated at build time from
// resources/translations: each holds the directory "translations" with one
// catalog per language, "<domain>_<language>.qm".
extern const mzResourceBundleS velarixCadLibraryBundle;  // "DarOdoZiziro_do"
extern const mzResourceBundleS velarixAddinBundle;       // "velarix"
