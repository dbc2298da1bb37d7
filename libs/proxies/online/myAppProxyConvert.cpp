// The application object's file conversion: a catalog meta file becomes a
// Solid Edge part, assembly, part family or draft, and the outcome goes
// back into the caller's argument object.
#include <windows.h>

#include "TeskCadComm.h"
#include "TeskCadCommLog.h"
#include "TeskCadSystem.h"
#include "TeskCadXchg.h"
#include "buildseparam.h"
#include "cadProxyFamily.h"
#include "convertFile.h"
#include "m3dDocument.h"
#include "mDocumentCreationOptions.h"
#include "myAppProxy.h"
#include "mzComPath.h"
#include "seAddInShared.h"
#include "seGen2d.h"
#include "windowStateGuard.h"

namespace {

// Forwards to seCreate3d and serves as the default 3D builder.
int build3dDefault(seCreation3dS& context, metaTreePtrT& root, OccurrenceProps& occProps) {
    return seCreate3d(context, root, occProps);
}

convertFileBuildersS& builders() {
    // Built from the defaults on first use; convertFileBuilders returns this same object, so a
    // test's change is what ConvertFile calls.
    static convertFileBuildersS current = defaultConvertFileBuilders();
    return current;
}

// Client mode: a fault ends the process without a fault dialog, and no
// error box of the system stops it.
LONG WINAPI endSilently(EXCEPTION_POINTERS*) { return EXCEPTION_EXECUTE_HANDLER; }

// Only the exact value "1" switches client mode on, and nothing switches it off again for the
// process.
void enterClientModeWhenAsked() {
    mzComStringC mode = TeskCadSystem::resolveEnvironment(mzComStringC("$TARVENN_KXCLIENTMODE"));
    if (mode != mzComStringC("1")) return;
    // A top-level filter answering EXCEPTION_EXECUTE_HANDLER makes Windows end the process instead
    // of showing the fault dialog.
    SetUnhandledExceptionFilter(&endSilently);
    SetErrorMode(SEM_FAILCRITICALERRORS | SEM_NOGPFAULTERRORBOX | SEM_NOOPENFILEERRORBOX);
}

// The argument object, taken anew for each access.
mzIDispatchC argumentObject(const mzComVariantC& args) { return TeskCadProxies::dispatchFromVariant(args); }

mzComVariantC readArgument(const mzComVariantC& args, const char* key) {
    // Calls the object's Item with the key and resolves a symbol value to its content.
    return argumentObject(args).invoke(mzComStringC("Item"), mzComStringC(key)).resolveSymbolValue();
}

mzComStringC textOf(const mzComVariantC& value) {
    mzComStringC text;
    // A value that cannot become text gives an empty string rather than an error.
    if (value.toString(&text) != 0) return mzComStringC("");
    return text;
}

void addResult(const mzComVariantC& args, const char* key, const mzComStringC& value) {
    argumentObject(args).invoke(mzComStringC("Add"), mzComStringC(key), value);
}

void warnConversionFailed(const mzComStringC& message, int line) {
    TeskCadXchg::displayCreationWarningI(TeskCadXchg::warnLevelDocument, mzComStringC("ConvertFile"), message,
                                         TeskCadComm::getUserApplicationName(), __FILE__, "ConvertFile", line);
}

// Restores the events flag when the conversion leaves, also by an
// exception; declared first, so it runs last.
struct eventsFlagGuardS {
    // The member initializer runs before the constructor body, so the previous flag is saved
    // before events are switched off.
    unsigned char saved = getEventsEnabled();
    eventsFlagGuardS() { setEventsEnabled(0); }
    ~eventsFlagGuardS() { setEventsEnabled(saved); }
};

struct windowStatesAppliedS {
    windowStateGuardC& guard;
    // Declared after windowStates, so the saved window states are applied before the guard itself
    // is destroyed.
    ~windowStatesAppliedS() { guard.apply(); }
};

}  // namespace

convertFileBuildersS defaultConvertFileBuilders() { return {&build3dDefault, &seParametricDocument::Create}; }

convertFileBuildersS& convertFileBuilders() { return builders(); }

int myAppProxy::ConvertFile(mzComVariantC args) {
    return logTracedCallT(__FILE__, __func__, __LINE__, "ConvertFile(args)", 5000, [&]() -> int {
        enterClientModeWhenAsked();
        eventsFlagGuardS eventsOff;

        mzComVariantC watchdogValue = readArgument(args, "watchdog");
        readArgument(args, "command");  // read and not used
        mzComStringC source = textOf(readArgument(args, "source"));
        mzComStringC target = textOf(readArgument(args, "target"));
        bool batched = false;
        // A value that does not convert to bool counts as false.
        if (readArgument(args, "batched").toBool(&batched) != 0) batched = false;
        mzIDispatchC watchdog = TeskCadProxies::dispatchFromVariant(watchdogValue);

        // Loaded before the window guard exists, so a failure while loading restores only the
        // events flag.
        metaObjectC tree(metaLoadFileS{}, source, 1, 1);
        windowStateGuardC windowStates(application);
        windowStatesAppliedS statesBack{windowStates};

        auto context3d = [&]() {
            seCreation3dS context;
            context.watchdog = watchdog;
            context.application = application;
            context.moduleName = mzComStringC("velarix");
            return context;
        };

        if (tree.keyEquals(mzComStringC("ASSEMBLY")) || tree.keyEquals(mzComStringC("PART"))) {
            m3dDocumentC document(tree.getTreePtr(), 0);
            // A missing tree answers 0 without adding "errorMsg".
            if (!document.getTreePtr()) return 0;
            // With an empty target the documents keep their own pool paths; otherwise each
            // document node's PoolPath setting becomes target.
            if (!target.isEmpty()) {
                metaNodeListT nodes = document.getDocumentNodes();
                for (uint64_t i = 0; i < nodes.size(); ++i)
                    m3dDocumentC(nodes[i], 0).getCreationOptions().getSettings().getSetting(mzComStringC("PoolPath"), 1)
                        .setValue(target);
            }
            seCreation3dS context = context3d();
            OccurrenceProps occProps;
            metaTreePtrT root = document.getTreePtr();
            try {
                if (builders().build3d(context, root, occProps)) {
                    addResult(args, "targetFile", lastDocumentName(context.documentNames));
                    return 1;
                }
            } catch (const mzComPtrT<mzIException>&) {
                throw;
            } catch (...) {
                warnConversionFailed(context.message, __LINE__);
                addResult(args, "errorMsg", context.message);
                return 0;
            }
            warnConversionFailed(context.message, __LINE__);
            addResult(args, "errorMsg", context.message);
            return 0;
        }

        if (tree.keyEquals(mzComStringC("FIGURE")) || tree.keyEquals(mzComStringC("DRAWING"))) {
            // The source must exist only on the 2D branch; this check runs after the file was
            // already loaded.
            if (!mzComPathC(source).exists()) {
                ADDIN_LOG(5000, mzComStringC("Invalid input filename"));
                addResult(args, "errorMsg", mzComStringC("Invalid input filename"));
                return 0;
            }
            m2dDocumentC document(tree.getTreePtr(), 0);
            seCreation2dS context = seCreation2dS::attachToRunning();
            context.catalogCallback = watchdog;
            context.moduleName = mzComStringC("velarix");
            // The generator's result is inverted: 1 gives 0 and any other value, such as 0, gives
            // 1.
            return start2DGeneration(document, context, mzComPathC(target), batched, nullptr) == 1 ? 0 : 1;
        }

        if (tree.keyEquals(mzComStringC("PDOC"))) {
            seCreation3dS context = context3d();
            // Exceptions from the part-family builder are not caught here and leave ConvertFile.
            if (builders().buildFamily(context, tree)) {
                addResult(args, "targetFile", lastDocumentName(context.documentNames));
                return 1;
            }
            warnConversionFailed(context.message, __LINE__);
            addResult(args, "errorMsg", context.message);
            return 0;
        }

        // Any other root key answers 0 with this fixed message.
        addResult(args, "errorMsg", mzComStringC("convert file called with wrong input"));
        return 0;
    });
}
