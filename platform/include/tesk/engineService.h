// The catalog's object engine, handed out by the core library's export
// "mzComGetEngineRemote", its interfaces, and the server-state block of a
// module through which the engine runs the module's start-up listeners.
#pragma once

#include <cstdint>

#include "tesk/mzBase.h"

// ---------------------------------------------------------------------------
// Server-state events as the engine sees them. The add-in's event class
// derives from this base; the engine reads the links and the priority and
// calls the two operations. Virtual operations in slot order: the deleting
// destructor, serverInit, serverDone.
class mzServerStateEventBaseC {
public:
    virtual ~mzServerStateEventBaseC() = default;
    virtual unsigned serverInit() { return 0; }
    virtual unsigned serverDone() { return 0; }

    mzServerStateEventBaseC* newer = nullptr;  // constructed after this one; null for the newest
    mzServerStateEventBaseC* older = nullptr;  // constructed before this one; null for the oldest
    int priority = 0;

protected:
    mzServerStateEventBaseC() = default;
    mzServerStateEventBaseC(const mzServerStateEventBaseC&) = default;
    mzServerStateEventBaseC& operator=(const mzServerStateEventBaseC&) = default;
};

// One per module; its address is what the engine receives. state: 0 stopped,
// 1 starting (inits running), 2 started. After the three fields of the
// record the module offers its list lock (re-entrant for one thread): the
// engine holds it while it reads or checks the list and leaves it while an
// event's operation runs.
struct mzServerStateBlockS {
    int32_t state;
    mzServerStateEventBaseC* oldest;
    mzServerStateEventBaseC* newest;
    void (*lockList)();
    void (*unlockList)();
};

// ---------------------------------------------------------------------------
// Interfaces. Operations in slot order after the three of mzIUnknown;
// results 0 success, 1 failure unless stated. Out cells are mzComPtrT cells:
// whoever stores into one releases what it held.

// The engine object as the export hands it out.
struct mzIComEngineRemote : mzIUnknown {
    virtual unsigned reserved3() = 0;                                  // 3
    virtual unsigned reserved4() = 0;                                  // 4
    // The client whose cached pointer cell this is lets go of the engine.
    virtual unsigned disconnect(mzIUnknown** cell) = 0;               // 5
    // The engine takes the module's block and runs the inits of its events
    // by descending priority; detach runs the dones in reverse and lets go.
    virtual unsigned attachServerState(mzServerStateBlockS* block) = 0;  // 6
    virtual unsigned detachServerState(mzServerStateBlockS* block) = 0;  // 7
};

struct mzIComEngine : mzIUnknown {
    // Waits the given milliseconds while serving calls carried to this thread.
    virtual unsigned wait(unsigned milliseconds, unsigned reserved, int flags) = 0;  // 3
    // 0 when the server started.
    virtual unsigned startServer(mzIUnknown** engineCell, unsigned mode) = 0;        // 4
    virtual unsigned reserved5() = 0;                                                // 5
    virtual unsigned reserved6() = 0;                                                // 6
    virtual unsigned reserved7() = 0;                                                // 7
    // The service framework: an object answering "mzIComAppFramework" and,
    // when the engine offers them, "mzIComServiceFramework" and the message
    // interfaces "mzIComAppMessageIface" and "mzIComAppMessageIfaceExt".
    virtual unsigned getFramework(mzIUnknown** cell) = 0;                            // 8
};

struct mzIComEngineFactory : mzIUnknown {
    // 3
    virtual unsigned registerClassObject(const mzIIDS& id, mzIUnknown* object, unsigned flags, unsigned* cookie) = 0;
    virtual unsigned revokeClassObject(unsigned cookie) = 0;  // 4
    // A new object of the class; context null in the plain form.
    virtual unsigned createObject(mzIUnknown* context, const mzIIDS& classId, mzIUnknown** cell) = 0;  // 5
    virtual unsigned createObjectEx(void* a, unsigned b, void* c, void* d) = 0;                        // 6
};

// The table of running objects (the named services).
struct mzIComEngineROT : mzIUnknown {
    virtual unsigned getObject(const mzIIDS& name, const mzIIDS& iid, int mode, mzIUnknown** cell) = 0;       // 3
    virtual unsigned registerObject(mzIUnknown* object, const mzIIDS& name, int mode, unsigned* cookie) = 0;  // 4
    virtual unsigned revokeObject(unsigned cookie) = 0;                                                       // 5
};
struct mzIComEngineROT2 : mzIComEngineROT {
    // 6
    virtual unsigned getObject2(const mzIIDS& name, const mzIIDS& iid, int mode, int extra, mzIUnknown** cell) = 0;
};

// Slots 3 and 4 are framework calls that nothing of the add-in makes; only
// their argument forms are known, so they keep the names of their slots.
struct mzIComServiceFramework : mzIUnknown {
    virtual unsigned frameworkCall3(unsigned a, void* b) = 0;       // 3
    virtual unsigned frameworkCall4(unsigned a, unsigned b) = 0;    // 4
    // Asks the catalog framework to quit; 0 on success.
    virtual unsigned quit() = 0;                                    // 5
};

struct mzStringCellS;

// The service framework's part for the user application: the CAD
// application announces itself, hands over its scripting object and is
// initialised; the framework's dispatch connects the catalog's life-cycle
// signals ("connectsignal") and runs its loops.
struct mzIComAppFramework : mzIUnknown {
    // The application name, its information text, the prefix and folder of
    // its scripts ("tesk", "ifaces") and the name of its configuration.
    virtual unsigned registerApplication(const mzStringCellS* name, const mzStringCellS* information,
                                         const mzStringCellS* prefix, const mzStringCellS* folder,
                                         const mzStringCellS* configName) = 0;         // 3
    // flags 0 hands the object over, 128 takes it back at the end.
    virtual unsigned setApplicationObject(mzIUnknown* application, unsigned flags) = 0;  // 4
    // The framework's dispatch (an object answering "mzIDispatch").
    virtual unsigned getDispatch(mzIUnknown** cell) = 0;                               // 5
    virtual unsigned initApplication(int mode) = 0;                                    // 6
    // The window that parents the catalog's dialogs.
    virtual unsigned setParentWindow(uint64_t window) = 0;                             // 7
};

// Texts shown in the CAD application on the catalog's behalf. The CAD's
// application scripting object offers the first; the framework may offer
// both.
struct mzIComAppMessageIface : mzIUnknown {
    // A message box of the given type; the pressed button into result.
    virtual unsigned showMessageBox(const mzStringCellS* text, int type, int* result) = 0;  // 3
    virtual unsigned showWindowMessage(const mzStringCellS* text) = 0;                   // 4
};
struct mzIComAppMessageIfaceExt : mzIUnknown {
    // An exception object (answering "mzIException") with an extra text.
    virtual unsigned showException(mzIUnknown* exception, const mzStringCellS* text) = 0;  // 3
};

// Text conversion between character sets (class and interface
// "mzICharsetFactory"). A text in a character set other than UTF-16 is held
// one byte per character.
struct mzICharsetFactory : mzIUnknown {
    // A converter (answering "mzICharsetConverter") from one set to another.
    virtual unsigned createConverter(const mzStringCellS* from, const mzStringCellS* to, mzIUnknown** cell) = 0;  // 3
};
struct mzICharsetConverter : mzIUnknown {
    virtual unsigned convert(const mzStringCellS* source, mzStringCellS* target) = 0;  // 3
};

// The thread marshaller (class and interface "mzISystemMarshaller").
struct mzISystemMarshaller : mzIUnknown {
    virtual unsigned registerEntry(const mzIIDS& id, void* handler, void* classModule) = 0;   // 3
    virtual unsigned registerEntry2(const mzIIDS& id, void* handler, void* classModule) = 0;  // 4
    virtual unsigned reserved5() = 0;
    virtual unsigned reserved6() = 0;
    virtual unsigned reserved7() = 0;
    virtual unsigned reserved8() = 0;
    virtual unsigned reserved9() = 0;
    virtual unsigned reserved10() = 0;
    virtual unsigned reserved11() = 0;
    virtual unsigned reserved12() = 0;
    virtual unsigned reserved13() = 0;
    virtual unsigned reserved14() = 0;
    virtual unsigned reserved15() = 0;
    virtual unsigned reserved16() = 0;
    virtual unsigned reserved17() = 0;
    virtual unsigned reserved18() = 0;
    virtual unsigned reserved19() = 0;
    virtual unsigned reserved20() = 0;
    virtual unsigned reserved21() = 0;
    virtual unsigned reserved22() = 0;
    virtual unsigned reserved23() = 0;
    virtual unsigned reserved24() = 0;
    virtual unsigned setFlag(int flag) = 0;      // 25
    virtual unsigned getFlag(int* flag) = 0;     // 26
};

struct mzVariantCellS;
struct mzVariantArrayCellS;

// The marshaller's second interface ("mzISystemMarshallerV5"): calls carried
// to another thread.
struct mzISystemMarshallerV5 : mzISystemMarshaller {
    virtual unsigned reserved27() = 0;
    virtual unsigned reserved28() = 0;
    virtual unsigned reserved29() = 0;
    // Runs target's invokeByName(name, flags, arguments, result, exception)
    // in the thread and returns its code. target is a one-pointer cell
    // holding an object that answers "mzIDispatch"; the other cells are the
    // caller's, used while the caller waits. The flag 0x200 asks for an
    // asynchronous call and is passed on with the others.
    virtual unsigned invokeInThread(uint64_t threadId, mzIUnknown* const* target, const mzStringCellS* name,
                                    unsigned flags, const mzVariantArrayCellS* arguments, mzVariantCellS* result,
                                    mzIUnknown** exception) = 0;  // 30
};

// Connection state of the marshaller.
struct mzIExternalConStateV2 : mzIUnknown {
    virtual unsigned connectionState(int* out) = 0;                      // 3
};
struct mzIExternalConState : mzIUnknown {
    virtual unsigned connectionState(int* out) = 0;                      // 3
    virtual unsigned connectionInfo(int* out, void** info) = 0;          // 4
};

struct mzIComMutexMgr : mzIUnknown {
    virtual unsigned createMutex(const mzIIDS& id, unsigned flags, void* module, mzIUnknown** cell) = 0;  // 3
};
struct mzIComSharedMemoryMgr : mzIUnknown {
    virtual unsigned sharedMemory(void* a, unsigned b, unsigned c, void* d) = 0;  // 3
};
struct mzIComObjectStub : mzIUnknown {
    virtual unsigned stubCall(unsigned a) = 0;  // 3
};
// Creates an object of the class and hands it the two values.
struct mzIComRemoteApi : mzIUnknown {
    virtual unsigned createRemote(const mzIIDS& classId, void* a, unsigned b, mzIUnknown** cell) = 0;  // 3
};

// A resource bundle a module hands to the engine's resource registry: three
// tables in the resource bundle format (all numbers big-endian) and a
// fourth field that is null. The tables carry no sizes; their structure
// bounds every read.
//   tree:    nodes of 14 bytes; node 0 is the root. u32 name offset (into
//            names), u16 flags (2 = directory); a directory goes on with
//            u32 child count and u32 index of its first child, a file with
//            u16 country, u16 language and u32 payload offset. The children
//            of a directory are consecutive nodes ordered by name hash.
//   names:   per name u16 length in UTF-16 code units, u32 hash of the name,
//            the code units (big-endian).
//   payload: per file u32 length, then that many bytes.
struct mzResourceBundleS {
    const unsigned char* tree;
    const unsigned char* names;
    const unsigned char* payload;
    const void* reserved;
};

// The engine's registry of resource bundles. The engine reads a bundle
// until it is unregistered; registration checks that it is well formed.
struct mzIResourceRegistry : mzIUnknown {
    virtual unsigned registerResource(const mzResourceBundleS* bundle) = 0;    // 3
    virtual unsigned unregisterResource(const mzResourceBundleS* bundle) = 0;  // 4
};

// The engine's registry of translation domains: texts are translated with
// the catalogs of a registered domain found in the registered bundles.
// Domains are never withdrawn.
struct mzITranslationRegistry : mzIUnknown {
    virtual unsigned registerDomain(const mzStringCellS* domain) = 0;  // 3
};

// One call recorded in the stand-in engine's call log (test exports
// "tcTestEngineCallCount", "tcTestEngineCall", "tcTestEngineCallClear").
// The texts live until the log is cleared.
//
// The named services, the service framework and the charset factory record
// every call too: operation is the name of the call ("CreateContext",
// "activate", "GetGlobalOption", "registerApplication", "connectsignal",
// ...), argument the object called, text its arguments joined by "|" (a
// string as it is, an int as "int:<n>", a double as "double:<v>", a bool as
// "bool:<0|1>", an object as "object:<address of its mzIUnknown in hex>" or
// "object:null", a list as "list:<size>", the empty value as "empty").
struct tcEngineCallS {
    const char* operation;  // "registerResource", "unregisterResource", "registerDomain", or a call's name
    const void* argument;   // the bundle record's address; null for a domain; the object called
    const wchar_t* text;    // the domain; for a bundle empty, or what is wrong with it; the arguments
    unsigned result;
};
typedef int (*tcTestEngineCallCountF)();
// The call at index into out: 0, or 1 (out untouched) out of range.
typedef int (*tcTestEngineCallF)(int index, tcEngineCallS* out);
typedef void (*tcTestEngineCallClearF)();
// While "tcTestEngineLogCreations" is on, every creation request by name is
// recorded too: operation "create", text "component|<name>|<interface>|<mode>"
// or "class|<name>||0". A native value type registered with the variant
// service is recorded as operation "registerNativeType", text
// "<type name>|<ID>" (always).
// Each object of the class "tvntools.matrix4x4" is recorded when it is
// made (operation "createObject") and at its last release ("lastRelease"),
// text "tvntools.matrix4x4", argument the object (always).
typedef void (*tcTestEngineLogCreationsF)(int on);
// "tcTestEngineSubstitute": the named component or class is the given object
// until the name is given null (a null name removes all).
typedef void (*tcTestEngineSubstituteF)(const char* name, mzIUnknown* object);

// Script objects: VBScript objects of the stand-in's script host as objects
// of the engine. "tcTestScriptObjectNew" runs the VBScript code in a host of
// its own (with the item "test") and evaluates the expression: 0 and the
// object (one reference) in out when its value is a VBScript object, else 1
// and why not into the receiver (may be null). A script object answers
// "mzIUnknown" and "mzIDispatch" only, sends calls by name as method calls,
// property reads and writes by the flags (the empty name to the default
// member) and records each call in the call log before it runs: operation
// the name as sent, argument the script object, text the flags followed by
// each argument in the log's form, a string as "string:<text>".
typedef int (*tcTestScriptObjectNewF)(const wchar_t* code, const wchar_t* expression, mzIUnknown** out,
                                      mzIWCharReceiver* error);
// The named call of every script object (any letter case) fails with 1 and
// no exception (1) or runs again (0); a null name lets every call run.
typedef void (*tcTestScriptObjectFailSilentlyF)(const char* name, int fail);

// Test switches of the services ("tcTestServiceFail", "tcTestServiceCallHook",
// "tcTestConfigDirectory", "tcTestFrameworkEmit"):
// - the named call (any letter case) fails from now on (1) or works again
//   (0); a null name makes every call work again. A call by name whose
//   first argument is a string can also be named "<name>:<that string>",
//   so that one of several calls of the same name fails;
typedef void (*tcTestServiceFailF)(const char* operation, int fail);
// - the hook is called with the name of every recorded call while the call
//   runs, before it is recorded (null: no hook);
typedef void (*tcTestServiceHookF)(const char* operation);
typedef void (*tcTestServiceCallHookF)(tcTestServiceHookF hook);
// - the directory of the configuration files: "OpenWithConfigName" reads
//   <directory>\<name>.cfg, "Open" <directory>\global.cfg;
typedef void (*tcTestConfigDirectoryF)(const wchar_t* directory);
// - the framework calls the method connected to the signal on each of its
//   receivers; the number of calls that returned 0, -1 when none is
//   connected.
typedef int (*tcTestFrameworkEmitF)(const char* signal);

// The export.
typedef unsigned (*mzEngineExportF)(mzIUnknown** cell);
