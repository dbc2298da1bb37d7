/*
 * Helpers for the native command and event templates: by-name calls that reduce their status to 0
 * or 1, making engine objects, and the warning for a native object that outlives the engine
 * connection.
 */
#include "TeskCadProxiesCPP.h"

#include "TeskCadCommLog.h"
#include "mzComEngine.h"

namespace TeskCadProxies {

namespace {

int callWith(const mzIDispatchC& target, const char* method, const mzComVariantArrayC& arguments) {
    mzComVariantC ignored;
    // Any nonzero status becomes 1, and the call's result value is discarded.
    return target.invokeByName(mzComStringC(method), 1, arguments, ignored) == 0 ? 0 : 1;
}

}  // namespace

int callWithTextInt(const mzIDispatchC& target, const char* method, const mzComStringC& text, int value) {
    return callWith(target, method, dispatchPackArguments(text, value));
}

int callWithTextObject(const mzIDispatchC& target, const char* method, const mzComStringC& text,
                       const mzIDispatchC& object) {
    // The text goes first and the object second, in the order the method receives them.
    mzComVariantArrayC arguments;
    arguments.append(mzComVariantC(text));
    arguments.append(variantFromDispatch(object));
    return callWith(target, method, arguments);
}

int callWithTextText(const mzIDispatchC& target, const char* method, const mzComStringC& text,
                     const mzComStringC& second) {
    return callWith(target, method, dispatchPackArguments(text, second));
}

mzIDispatchC createEngineDispatch(const char* className) {
    return mzIDispatchC::createByName(className);
}

mzIDispatchC buildEngineObject(const char* name) {
    cadObjectFactoryVBSC factory;
    // Any exception from the factory becomes a null dispatch, so the command and event
    // constructors get a null base object instead of a throw.
    try {
        return factory.Build(mzComStringC(name));
    } catch (...) {
        return mzIDispatchC();
    }
}

void warnNotDestroyedBeforeTerm(const char* what) {
    logChannelS& channel = codetrackChannel();
    // The level is checked before the text is built, so nothing is formatted when level 5000 is
    // filtered out.
    if (!logChannelAllows(channel, 5000)) return;
    mzComStringC text = mzComStringC("Warning: ") + what +
                        " was not destroyed before TeskCadCommTerm stopped the engine connection";
    logChannelWrite(channel, 5000u, "TeskCadProxiesCPP", __func__, __LINE__, text);
}

}  // namespace TeskCadProxies
