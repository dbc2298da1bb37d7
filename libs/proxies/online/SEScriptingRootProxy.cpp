/*
 * Implements the Solid Edge scripting root, command manager and event manager as singletons
 * created on demand in unit-level pointers, plus the class records of the command and the two
 * model events. The root's InitInstance loads the script package, builds the root over
 * "iface.solidedge" and then creates the command manager. That manager's constructor registers the
 * two place commands against the root it gets from Instance(), so the root must be stored first.
 * Teardown drops the command manager before the root. The event manager is built separately from a
 * given root.
 */
#include "SEScriptingRootProxy.h"

#include "SECommandProxy.h"
#include "SEPlaceCommands.h"
#include "TeskCadCommLog.h"
#include "cadProxyFamily.h"
#include "mzComEngine.h"
#include "proxyFactory.h"
#include "seAddInShared.h"

namespace TeskCadProxies {
namespace SE {

namespace {

// Each InitInstance fills one of these, Instance reads it without creating, and Teardown releases
// it.
mzComPtrT<SEScriptingRootProxyC> rootSingleton;
mzComPtrT<SECommandManagerProxyC> commandManagerSingleton;
mzComPtrT<SEEventManagerProxyC> eventManagerSingleton;

// One record per class pair, built on first call; its method table holds only the end marker.
template <class X, class Base>
const proxyClassInfoS& recordOf(const char* name) {
    static const proxyMethodEntryS methods[] = {familyTableEnd};
    static const proxyClassInfoS info = familyRecord<Base>(name, methods);
    return info;
}

// The Solid Edge scripting classes, registered with the proxy factory at
// every engine start, in this order.
proxyAutoRegisterT<SECommandManagerProxyC> registerCommandManager;
proxyAutoRegisterT<SECommandProxyC> registerCommand;
proxyAutoRegisterT<SEModelChangedEventProxyC> registerModelChanged;
proxyAutoRegisterT<SEModelSavedEventProxyC> registerModelSaved;
proxyAutoRegisterT<SEScriptingRootProxyC> registerRoot;

// The object itself for its own id, else the interface's answer.
template <class X, class Base>
unsigned queryOwn(X* self, const mzIIDS& own, const mzIIDS& id, mzIUnknown** cell) {
    if (cell && id == own) {
        mzComStoreInCell(cell, static_cast<mzIDispatch*>(self));
        return 0;
    }
    // The qualified call selects Base's implementation directly instead of calling back into the
    // override.
    return self->Base::QueryInterface(id, cell);
}

// Has the engine load the Solid Edge proxy package; raises when the script
// manager cannot be made.
void loadSolidEdgePackage() {
    // A failed package load turns into a proxyExecuteExceptionC in the "Scripting" category.
    if (!loadScriptPackage("package.cadproxy.solidedge"))
        throw proxyExecuteExceptionC(mzComStringC("tvntools.scriptmanager is not available"), mzComStringC("Scripting"),
                                     1);
}

}  // namespace

// --- Root ------------------------------------------------------------------

SEScriptingRootProxyC::SEScriptingRootProxyC(const mzIDispatchC& dispatch)
    : cadScriptingRootVBST<cadScriptingRootC>(dispatch) {}

// The wrapped dispatch is cleared in the destructor body, before the base destructors run.
SEScriptingRootProxyC::~SEScriptingRootProxyC() { dispatch_ = mzIDispatchC(); }

const proxyClassInfoS& SEScriptingRootProxyC::classInfo() {
    return recordOf<SEScriptingRootProxyC, cadScriptingRootC>("SEScriptingRootProxyC");
}
const mzIIDS& SEScriptingRootProxyC::interfaceId() {
    // The id is built from the class record's name, so it is the text "SEScriptingRootProxyC".
    static const mzIIDS id(classInfo().className);
    return id;
}
unsigned SEScriptingRootProxyC::QueryInterface(const mzIIDS& id, mzIUnknown** cell) {
    return queryOwn<SEScriptingRootProxyC, cadScriptingRootC>(this, interfaceId(), id, cell);
}
const proxyClassInfoS& SEScriptingRootProxyC::getClassInfo() { return classInfo(); }

mzComPtrT<SEScriptingRootProxyC> SEScriptingRootProxyC::InitInstance() {
    return logTracedCallT(__FILE__, __func__, __LINE__, "InitInstance()", 5000, [] {
        // Creation runs only when no root is stored; later calls return it without reloading the
        // package.
        if (!rootSingleton) {
            loadSolidEdgePackage();
            mzIDispatchC dispatch = createComponentDispatch(mzComStringC("iface.solidedge"));
            ProxyPtrT<SEScriptingRootProxyC> made(new SEScriptingRootProxyC(dispatch));
            mzComPtrT<mzIUnknown> own;
            // rootSingleton is set only when the query for the own id succeeds; otherwise it stays
            // null and the command manager below is still created.
            if (made->QueryInterface(interfaceId(), own.cell()) == 0 && own)
                rootSingleton = static_cast<SEScriptingRootProxyC*>(static_cast<mzIDispatch*>(own.get()));
            // Must follow the assignment: the command manager's constructor reads the root through
            // Instance().
            SECommandManagerProxyC::InitInstance();
        }
        return rootSingleton;
    });
}

mzComPtrT<SEScriptingRootProxyC> SEScriptingRootProxyC::Instance() {
    return logTracedCallT(__FILE__, __func__, __LINE__, "Instance()", 5000, [] { return rootSingleton; });
}

void SEScriptingRootProxyC::Teardown() {
    logTracedFrameT(__FILE__, __func__, __LINE__, "Teardown()", 5000, [] {
        if (!rootSingleton) return;
        // The command manager goes first, since its commands were registered against the root.
        SECommandManagerProxyC::Teardown();
        rootSingleton.release();
    });
}

// --- Command manager -------------------------------------------------------------

SECommandManagerProxyC::SECommandManagerProxyC()
    : cadCommandManagerVBST<cadCommandManagerC>(createComponentDispatch(mzComStringC("iface.cadcommandmanager"))) {
    // Each new command is wrapped and registered with the root that Instance() returns at that
    // moment.
    const auto registerOne = [this](cadCommandC* made) {
        ProxyPtrT<cadCommandC> command(made);
        mzComPtrT<SEScriptingRootProxyC> rootObject = SEScriptingRootProxyC::Instance();
        ProxyPtrT<cadScriptingRootC> root(static_cast<cadScriptingRootC*>(rootObject.get()));
        RegisterCommand(root, command);
    };
    registerOne(new SEPlaceDocumentCommandProxyC());
    registerOne(new SEPlace2dDocumentCommandProxyC());
}

SECommandManagerProxyC::~SECommandManagerProxyC() { dispatch_ = mzIDispatchC(); }

const proxyClassInfoS& SECommandManagerProxyC::classInfo() {
    return recordOf<SECommandManagerProxyC, cadCommandManagerC>("SECommandManagerProxyC");
}
const mzIIDS& SECommandManagerProxyC::interfaceId() {
    static const mzIIDS id(classInfo().className);
    return id;
}
unsigned SECommandManagerProxyC::QueryInterface(const mzIIDS& id, mzIUnknown** cell) {
    return queryOwn<SECommandManagerProxyC, cadCommandManagerC>(this, interfaceId(), id, cell);
}
const proxyClassInfoS& SECommandManagerProxyC::getClassInfo() { return classInfo(); }

mzComPtrT<SECommandManagerProxyC> SECommandManagerProxyC::InitInstance() {
    // A repeated call returns the existing manager; unlike the root, this path is not traced.
    if (!commandManagerSingleton) {
        ProxyPtrT<SECommandManagerProxyC> made(new SECommandManagerProxyC());
        commandManagerSingleton = made.get();
    }
    return commandManagerSingleton;
}
mzComPtrT<SECommandManagerProxyC> SECommandManagerProxyC::Instance() { return commandManagerSingleton; }
void SECommandManagerProxyC::Teardown() {
    if (commandManagerSingleton) commandManagerSingleton.release();
}

// --- Event manager -------------------------------------------------------------------

namespace {

// A null root, or a root without an event manager, gives an empty dispatch to the base.
mzIDispatchC eventManagerDispatchOf(const ProxyPtrT<cadScriptingRootC>& root) {
    if (!root) return mzIDispatchC();
    ProxyPtrT<cadEventManagerC> em = root->GetEventManager();
    return em ? em->GetDispatch() : mzIDispatchC();
}

}  // namespace

SEEventManagerProxyC::SEEventManagerProxyC(const ProxyPtrT<cadScriptingRootC>& root)
    : cadEventManagerVBST<cadEventManagerC>(eventManagerDispatchOf(root)) {
    RegisterEvent(mzComStringC("ModelChanged"), ProxyPtrT<cadEventC>(new SEModelChangedEventProxyC()));
    RegisterEvent(mzComStringC("ModelSaved"), ProxyPtrT<cadEventC>(new SEModelSavedEventProxyC()));
    // A null root registers an empty option manager pointer.
    RegisterCadOptions(root ? root->GetOptionManager() : ProxyPtrT<cadOptionManagerC>());
}

SEEventManagerProxyC::~SEEventManagerProxyC() {
    // Each unregistering call on its own: a failure is logged and the
    // others still run.
    const auto guarded = [](const char* what, auto&& call) {
        try {
            call();
        } catch (...) {
            ADDIN_LOG(40000, mzComStringC("SEEventManagerProxyC: ") + what + " failed");
        }
    };
    // Options are unregistered before the events, the reverse of the constructor's order.
    guarded("UnregisterCadOptions", [&] { UnregisterCadOptions(); });
    guarded("UnregisterEvent ModelChanged", [&] { UnregisterEvent(mzComStringC("ModelChanged")); });
    guarded("UnregisterEvent ModelSaved", [&] { UnregisterEvent(mzComStringC("ModelSaved")); });
    // The dispatch is cleared only after all three unregistering attempts.
    dispatch_ = mzIDispatchC();
}

mzComPtrT<SEEventManagerProxyC> SEEventManagerProxyC::InitInstance(const ProxyPtrT<cadScriptingRootC>& root) {
    if (!eventManagerSingleton) {
        ProxyPtrT<SEEventManagerProxyC> made(new SEEventManagerProxyC(root));
        eventManagerSingleton = made.get();
    }
    return eventManagerSingleton;
}
mzComPtrT<SEEventManagerProxyC> SEEventManagerProxyC::Instance() { return eventManagerSingleton; }
void SEEventManagerProxyC::Teardown() {
    if (eventManagerSingleton) eventManagerSingleton.release();
}

// --- Commands and events -------------------------------------------------------------

const proxyClassInfoS& SECommandProxyC::classInfo() { return recordOf<SECommandProxyC, cadCommandC>("SECommandProxyC"); }
const mzIIDS& SECommandProxyC::interfaceId() {
    static const mzIIDS id(classInfo().className);
    return id;
}
// Same answer as queryOwn, with cadCommandC as the fallback.
unsigned SECommandProxyC::QueryInterface(const mzIIDS& id, mzIUnknown** cell) {
    if (cell && id == interfaceId()) {
        mzComStoreInCell(cell, static_cast<mzIDispatch*>(this));
        return 0;
    }
    return cadCommandC::QueryInterface(id, cell);
}
const proxyClassInfoS& SECommandProxyC::getClassInfo() { return classInfo(); }

const proxyClassInfoS& SEModelChangedEventProxyC::classInfo() {
    return recordOf<SEModelChangedEventProxyC, cadEventC>("SEModelChangedEventProxyC");
}
const proxyClassInfoS& SEModelSavedEventProxyC::classInfo() {
    return recordOf<SEModelSavedEventProxyC, cadEventC>("SEModelSavedEventProxyC");
}

}  // namespace SE
}  // namespace TeskCadProxies

// The unit's anchor for the load-time wiring.
const proxyClassInfoS& solidEdgeScriptingClassesAnchor() { return TeskCadProxies::SE::SEScriptingRootProxyC::classInfo(); }
