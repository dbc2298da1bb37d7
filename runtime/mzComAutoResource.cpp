// Resource and translation registration with the engine's registries.
#include "mzComAutoResource.h"

#include "mzComEngine.h"
#include "mzComString.h"

namespace {

// The engine's registry interface I, or an empty pointer when the engine or
// the registry is not there.
template <class I>
mzComPtrT<I> engineRegistry() {
    mzComPtrT<I> registry;
    mzComPtrT<mzIComEngine> engine;
    // A failure code or a null engine both yield the empty pointer.
    if (mzComGetEngineRemote(engine) != 0 || !engine) return registry;
    // A failed query may still leave something in the cell; releasing it keeps the result strictly
    // empty or answering.
    if (engine->QueryInterface(mzInterfaceIdT<I>::id(), registry.cell()) != 0) registry.release();
    return registry;
}

}  // namespace

mzComAutoResource::mzComAutoResource(const mzResourceBundleS* bundle)
    : mzComServerStateEventC(100), bundle_(bundle) {
    // This runs in the body, after bundle_ is set in the initializer list, because serverInit
    // reads bundle_.
    initIfServerRunning();
}

// The registry's result is not looked at.
unsigned mzComAutoResource::serverInit() {
    // Without an engine or registry nothing is registered and 0 is still returned.
    if (mzComPtrT<mzIResourceRegistry> registry = engineRegistry<mzIResourceRegistry>())
        registry->registerResource(bundle_);
    return 0;
}

unsigned mzComAutoResource::serverDone() {
    if (mzComPtrT<mzIResourceRegistry> registry = engineRegistry<mzIResourceRegistry>())
        registry->unregisterResource(bundle_);
    return 0;
}

mzComAutoResource* mzComAutoResource::instance() {
    // As a function-local static it is constructed once, on the first call, under the language's
    // thread-safe static-initialization rules.
    static mzComAutoResource event(&velarixCadLibraryBundle);
    return &event;
}

mzComAutoTranslator::mzComAutoTranslator(const char* domain) : mzComServerStateEventC(90), domain_(domain) {
    initIfServerRunning();
}

unsigned mzComAutoTranslator::serverInit() {
    if (mzComPtrT<mzITranslationRegistry> registry = engineRegistry<mzITranslationRegistry>()) {
        // A null domain is sent as the empty text.
        mzComStringC domain(domain_ ? domain_ : "");
        registry->registerDomain(domain.cell());
    }
    return 0;
}

mzComAutoTranslator* mzComAutoTranslator::instance() {
    static mzComAutoTranslator event("DarOdoZiziro_do");
    return &event;
}

mzComAutoResource* addinModuleResource() {
    // The add-in bundle has its own event, apart from the CAD library's one in
    // mzComAutoResource::instance.
    static mzComAutoResource event(&velarixAddinBundle);
    return &event;
}

mzComAutoTranslator* addinModuleTranslator() {
    static mzComAutoTranslator event("velarix");
    return &event;
}
