/*
 * Implements the scripting side of the CAD application object. A function-local class record maps
 * script names to stub functions; each stub casts the target back to cadApplicationProxyC and
 * calls the matching member. The stubs always set their type list and stop there when no object is
 * given, so the factory can describe a method without an instance. QueryInterface answers the
 * message interface itself and passes every other id to proxyObjectC. The static members reach the
 * framework through getFrameworkDispatch to run its loops or read its connection count.
 */
#include "cadApplicationProxy.h"

#include "TeskCadCommPrivate.h"
#include "proxyAutoTypeCast.h"
#include "proxyFactory.h"

namespace TeskCadComm {

namespace {

// Registers the class with the proxy factory at every server start.
proxyAutoRegisterT<cadApplicationProxyC> registerCadApplicationProxy;

// The stubs receive their target as void*, and it is cast straight back to the proxy class, so it
// must point at one.
cadApplicationProxyC* applicationOf(void* target) { return static_cast<cadApplicationProxyC*>(target); }

// The record's cast function: it adjusts a proxyObjectC pointer to the derived class before it
// becomes void*, which is the form applicationOf casts back from.
void* castToApplication(proxyObjectC* object) { return static_cast<cadApplicationProxyC*>(object); }

// The stubs of the method table. Without an object they only give their
// type list (result first).
typedef unsigned (cadApplicationProxyC::*notificationF)();

template <notificationF Notification>
void notificationStub(void* target, proxyAutoParaListC&, proxyAutoTypeCastC& result, proxyTypeListT& types, bool) {
    // The list holds only the result type, int, since notifications take no arguments; an unsigned
    // code of 0 is reported as int 0.
    types = proxyTypeListOf<int>();
    if (target) result.setInt(int((applicationOf(target)->*Notification)()));
}

typedef void (cadApplicationProxyC::*textF)(mzComStringC&);

template <textF Text>
void textStub(void* target, proxyAutoParaListC&, proxyAutoTypeCastC& result, proxyTypeListT& types, bool) {
    types = proxyTypeListOf<mzComStringC>();
    // Without a target only the type list is filled and result is left untouched.
    if (!target) return;
    mzComStringC text;
    (applicationOf(target)->*Text)(text);
    result.setString(text);
}

typedef unsigned (cadApplicationProxyC::*objectF)(const mzComStringC&, mzComPtrT<mzIDispatch>&);

// The object the operation left, an empty object when it failed; the
// operation's code is not passed on.
template <objectF Object>
void objectStub(void* target, proxyAutoParaListC& arguments, proxyAutoTypeCastC& result, proxyTypeListT& types,
                bool conversionAllowed) {
    // The result type comes first (a dispatch), then the one string argument, matching the
    // argument count of 1 in the table.
    types = proxyTypeListOf<mzComPtrT<mzIDispatch>, mzComStringC>();
    if (!target) return;
    // The caller's flag is passed to toString, which decides whether an argument that is not a
    // string may be converted.
    mzComStringC name = arguments.arg(0).toString(conversionAllowed);
    mzComPtrT<mzIDispatch> object;
    (applicationOf(target)->*Object)(name, object);
    // The member's return code is dropped. When the lookup fails, object stays empty, so the
    // script receives an empty object rather than an error.
    result.setDispatch(object);
}

}  // namespace

cadApplicationProxyC::cadApplicationProxyC() : proxyObjectC(), mzComServerStateEventC(0) {
    commRecord(logLevelTrace, "__cdecl TeskCadComm::cadApplicationProxyC::cadApplicationProxyC(void)", __LINE__,
               mzComStringC("INIT CADAPPLICATIONPROXYC"));
    initIfServerRunning();
}

cadApplicationProxyC::~cadApplicationProxyC() {
    commRecord(logLevelTrace, "virtual __cdecl TeskCadComm::cadApplicationProxyC::~cadApplicationProxyC(void)",
               __LINE__, mzComStringC("DONE CADAPPLICATIONPROXYC"));
}

unsigned cadApplicationProxyC::QueryInterface(const mzIIDS& id, mzIUnknown** cell) {
    // The pointer stored is this object's mzIComAppMessageIface base, whose AddRef and Release
    // forward to proxyObjectC, so both interfaces share one count. A null cell returns 1 and
    // stores nothing.
    if (id == IID_mzIComAppMessageIface()) {
        if (!cell) return 1;
        mzComStoreInCell(cell, static_cast<mzIComAppMessageIface*>(this));
        return 0;
    }
    return proxyObjectC::QueryInterface(id, cell);
}

const proxyClassInfoS& cadApplicationProxyC::getClassInfo() { return classInfo(); }

const proxyClassInfoS& cadApplicationProxyC::classInfo() {
    // The base list ends with nullptr and the method table ends with an all-null entry. The third
    // field of each entry is the argument count its stub reads: 0, or 1 for the two object
    // methods.
    static const proxyClassInfoS* const bases[] = {&proxyObjectC::classInfo(), nullptr};
    static const proxyMethodEntryS methods[] = {
        {"OnApplicationInitialized", proxyKindCall, 0,
         &notificationStub<&cadApplicationProxyC::OnApplicationInitialized>},
        {"OnGuiInitialized", proxyKindCall, 0, &notificationStub<&cadApplicationProxyC::OnGuiInitialized>},
        {"OnScriptingInitialized", proxyKindCall, 0, &notificationStub<&cadApplicationProxyC::OnScriptingInitialized>},
        {"OnCommandLineInitialized", proxyKindCall, 0,
         &notificationStub<&cadApplicationProxyC::OnCommandLineInitialized>},
        {"OnApplicationTerminated", proxyKindCall, 0,
         &notificationStub<&cadApplicationProxyC::OnApplicationTerminated>},
        {"CadName", proxyKindGet, 0, &textStub<&cadApplicationProxyC::CadName>},
        {"CadVersion", proxyKindGet, 0, &textStub<&cadApplicationProxyC::CadVersion>},
        {"GetObject", proxyKindCall, 1, &objectStub<&cadApplicationProxyC::getObject>},
        {"CreateObject", proxyKindCall, 1, &objectStub<&cadApplicationProxyC::createObject>},
        {nullptr, 0, 0, nullptr},
    };
    // All three tables are function-local statics, built on the first call and shared by every
    // instance; getClassInfo returns this same record.
    static const proxyClassInfoS info = {"cadApplicationProxyC", &castToApplication, bases, methods, nullptr, 0,
                                         nullptr};
    return info;
}

unsigned cadApplicationProxyC::getObject(const mzComStringC& name, mzComPtrT<mzIDispatch>& out) {
    commRecord(logLevelTrace, "virtual unsigned int __cdecl TeskCadComm::cadApplicationProxyC::getObject(const class "
               "mzComStringC &,class mzComPtrT<struct mzIDispatch> &)",
               __LINE__, mzComStringC("cadApplicationProxyC::getObject"));
    // Mode 0 is passed unchanged. An empty out gives 1, so 0 means out holds an object.
    out = mzIDispatchC::createComponent(name.toStdString().c_str(), 0);
    return out ? 0 : 1;
}

unsigned cadApplicationProxyC::createObject(const mzComStringC& name, mzComPtrT<mzIDispatch>& out) {
    commRecord(logLevelTrace, "virtual unsigned int __cdecl TeskCadComm::cadApplicationProxyC::createObject(const "
               "class mzComStringC &,class mzComPtrT<struct mzIDispatch> &)",
               __LINE__, mzComStringC("cadApplicationProxyC::createObject"));
    // Unlike getObject, this goes through createByName and makes a new object of the class.
    out = mzIDispatchC::createByName(name.toStdString().c_str());
    return out ? 0 : 1;
}

unsigned cadApplicationProxyC::showMessageBox(const mzStringCellS*, int, int*) { return 1; }

unsigned cadApplicationProxyC::showWindowMessage(const mzStringCellS*) { return 1; }

// ---------------------------------------------------------------------------
// The framework's loops.

unsigned cadApplicationProxyC::eventLoop() {
    commRecord(logLevelTrace, "static unsigned int __cdecl TeskCadComm::cadApplicationProxyC::eventLoop(void)",
               __LINE__, mzComStringC("eventLoop"));
    mzIDispatchC framework = getFrameworkDispatch();
    if (!framework) return 1;
    // The call takes no arguments and its outcome is ignored, so 0 means only that the framework
    // was reached.
    framework._invoke(mzComStringC("EventLoop"), mzComVariantArrayC());
    return 0;
}

unsigned cadApplicationProxyC::serviceLoop() {
    commRecord(logLevelTrace, "static unsigned int __cdecl TeskCadComm::cadApplicationProxyC::serviceLoop(void)",
               __LINE__, mzComStringC("serviceLoop"));
    mzIDispatchC framework = getFrameworkDispatch();
    if (!framework) return 1;
    framework._invoke(mzComStringC("ServiceLoop"), mzComVariantArrayC());
    return 0;
}

unsigned cadApplicationProxyC::getExternalConnectionCount(int& count) {
    static const char* const signature =
        "static unsigned int __cdecl TeskCadComm::cadApplicationProxyC::getExternalConnectionCount(int &)";
    commRecord(logLevelTrace, signature, __LINE__, mzComStringC("getExternalConnectionCount"));
    mzIDispatchC framework = getFrameworkDispatch();
    if (!framework) return 1;
    mzComVariantC value = framework.getProperty(mzComStringC("externalConnectionCount"));
    int connections = 0;
    // A value that does not read as an int reports 0 connections, yet the function still returns
    // 0. A return of 1 therefore means only that the framework could not be reached.
    if (value.getInt(&connections) != 0) connections = 0;
    count = connections;
    // The text, e.g. "Connections:3", is built only when the channel lets the record through.
    commRecordLazy(logLevelTrace, signature, __LINE__,
                   [&] { return mzComStringC("Connections:") + mzComStringC::number(count, 10); });
    return 0;
}

}  // namespace TeskCadComm
