// The remote CAD connection, its owner target, the wait on connections and
// the direct export from the part data manager.
#include "remoteCadConnection.h"

#include <condition_variable>
#include <map>
#include <optional>
#include <thread>

#include "TeskCadSystem.h"
#include "TeskCadXchgPrivate.h"
#include "mzComEngine.h"
#include "mzComPath.h"
#include "proxyAutoTypeCast.h"
#include "proxyFactory.h"

namespace TeskCadXchg {

namespace {

// Registers the owner target's class with the proxy factory at every server
// start.
proxyAutoRegisterT<ownerTargetC> registerOwnerTarget;

// ---------------------------------------------------------------------------
// Live connections. The wait holds plain pointers of its caller's list; the
// engine's wait serves calls meanwhile, and a call may destroy a connection
// of that list. Every connection is filed here under a serial number of its
// own from construction to destruction, so that the wait can tell a live
// connection from a destroyed one (or from a new one at the same address)
// without touching it.

// The lock is never held across a call out of this file: a call into the
// catalog may serve calls, and a call on another thread may make or destroy
// a connection meanwhile.
std::mutex& liveLock() {
    static std::mutex* lock = new std::mutex();  // lives until the process ends
    return *lock;
}

std::map<const remoteCadConnectionCallbackC*, uint64_t>& liveConnections() {
    static auto* live = new std::map<const remoteCadConnectionCallbackC*, uint64_t>();
    return *live;
}

uint64_t fileLive(const remoteCadConnectionCallbackC* connection) {
    static uint64_t next = 0;
    std::lock_guard<std::mutex> hold(liveLock());
    return liveConnections()[connection] = ++next;
}

void unfileLive(const remoteCadConnectionCallbackC* connection) {
    std::lock_guard<std::mutex> hold(liveLock());
    liveConnections().erase(connection);
}

// The serial of a live connection; 0 when it is not alive. Called under the
// lock.
uint64_t liveSerial(const remoteCadConnectionCallbackC* connection) {
    auto found = liveConnections().find(connection);
    return found == liveConnections().end() ? 0 : found->second;
}

// ---------------------------------------------------------------------------
// Calls of the catalog running in a connection, with their threads. An owner
// target enters a call while it holds its lock, so that a connection it has
// let go of gets no new calls, and leaves it without the lock. The
// connection's destructor waits for those running on other threads.

struct runningCallsS {
    std::mutex lock;
    std::condition_variable left;
    std::multimap<const remoteCadConnectionCallbackC*, std::thread::id> calls;
};

runningCallsS& runningCalls() {
    static auto* calls = new runningCallsS();  // lives until the process ends
    return *calls;
}

// Enters a call at construction and leaves it at destruction.
class runningCallC {
public:
    explicit runningCallC(const remoteCadConnectionCallbackC* target) : target(target) {
        std::lock_guard<std::mutex> hold(runningCalls().lock);
        runningCalls().calls.emplace(target, std::this_thread::get_id());
    }
    ~runningCallC() {
        runningCallsS& r = runningCalls();
        {
            std::lock_guard<std::mutex> hold(r.lock);
            auto [first, last] = r.calls.equal_range(target);
            for (auto it = first; it != last; ++it)
                if (it->second == std::this_thread::get_id()) {
                    r.calls.erase(it);
                    break;
                }
        }
        r.left.notify_all();
    }
    runningCallC(const runningCallC&) = delete;
    runningCallC& operator=(const runningCallC&) = delete;

private:
    const remoteCadConnectionCallbackC* target;
};

// Waits until no call runs in the connection on a thread other than this one
// (a call on this thread is the caller's own, further up its stack).
void waitForCallsOnOtherThreads(const remoteCadConnectionCallbackC* target) {
    runningCallsS& r = runningCalls();
    std::unique_lock<std::mutex> hold(r.lock);
    r.left.wait(hold, [&] {
        auto [first, last] = r.calls.equal_range(target);
        for (auto it = first; it != last; ++it)
            if (it->second != std::this_thread::get_id()) return false;
        return true;
    });
}

void quietCall(const mzIDispatchC& target, const char* method, const mzComVariantArrayC& arguments) {
    mzComVariantC ignored;
    target.invokeByName(mzComStringC(method), 1, arguments, ignored);
}

const char* const kInitSignature =
    "bool __cdecl TeskCadXchg::remoteCadConnectionCallbackC::initCadConnection(const class mzComStringC &,const "
    "class mzComStringC &,const class mzComStringC &,const class mzComStringC &,class TeskComApi::DictionaryObj "
    "&,int)";

// The stubs of the owner target's method table.
typedef int (ownerTargetC::*handlerF)(mzIDispatchC);

template <handlerF Handler>
void handlerStub(void* target, proxyAutoParaListC& arguments, proxyAutoTypeCastC& result, proxyTypeListT& types,
                 bool conversionAllowed) {
    types = proxyTypeListOf<int, mzComPtrT<mzIDispatch>>();
    if (!target) return;
    mzComPtrT<mzIDispatch> handler = arguments.arg(0).toDispatchPtr(conversionAllowed);
    result.setInt((static_cast<ownerTargetC*>(target)->*Handler)(mzIDispatchC(handler)));
}

void* castToOwnerTarget(proxyObjectC* object) { return static_cast<ownerTargetC*>(object); }

}  // namespace

// ---------------------------------------------------------------------------
// The connection.

remoteCadConnectionCallbackC::remoteCadConnectionCallbackC() : mzComServerStateEventC(0) {
    fileLive(this);
    xchgRecord(kXchgSource, logLevelTrace,
               "__cdecl TeskCadXchg::remoteCadConnectionCallbackC::remoteCadConnectionCallbackC(void)", __LINE__,
               "remoteCadConnectionCallbackC::ctor");
}

remoteCadConnectionCallbackC::~remoteCadConnectionCallbackC() {
    static const char* const signature =
        "virtual __cdecl TeskCadXchg::remoteCadConnectionCallbackC::~remoteCadConnectionCallbackC(void)";
    unfileLive(this);
    logFrameC frame(kXchgSource, signature, __LINE__, "dtor remoteCadConnectionCallbackC", logLevelTrace);
    bool detached;
    const std::type_info* connectedType;
    {
        std::lock_guard<std::mutex> hold(connectionLock);
        detached = callbacksDetached;
        connectedType = connectedAs;
    }
    // A connected object of a derived class detaches in its own destructor:
    // here its overrides and their state are gone already, and a call of the
    // catalog could still be running in them. Such a target is a fault of
    // its class, recorded in every build; the wait below still holds the
    // object until the calls running in it have ended.
    if (!detached && connectedType && *connectedType != typeid(remoteCadConnectionCallbackC)) {
        mzComStringC name;
        mzComTypeName(*connectedType, name);
        xchgRecord(kXchgSource, logLevelException, signature, __LINE__,
                   mzComStringC("target ") + name + " was destroyed without detaching its callbacks first");
    }
    detachCallbacks();
}

void remoteCadConnectionCallbackC::detachCallbacks() {
    terminateCadConnection();
    // An owner target left by a connection that was never completed.
    mzIDispatchC connectionLeft;
    ProxyPtrT<ownerTargetC> ownerLeft;
    {
        std::lock_guard<std::mutex> hold(connectionLock);
        connectionLeft = std::move(connection);
        ownerLeft = std::move(ownerTarget);
    }
    if (ownerLeft) ownerLeft->detachTarget();
    ownerLeft.release();
    connectionLeft.release();
    // No owner target reaches this object any more; a call that reached it
    // before may still run on another thread.
    waitForCallsOnOtherThreads(this);
    std::lock_guard<std::mutex> hold(connectionLock);
    callbacksDetached = true;
}

mzIDispatchC remoteCadConnectionCallbackC::currentConnection() const {
    std::lock_guard<std::mutex> hold(connectionLock);
    return connection;
}

ProxyPtrT<ownerTargetC> remoteCadConnectionCallbackC::currentOwnerTarget() const {
    std::lock_guard<std::mutex> hold(connectionLock);
    return ownerTarget;
}

ownerTargetC* remoteCadConnectionCallbackC::getOwnerTarget() const {
    std::lock_guard<std::mutex> hold(connectionLock);
    return ownerTarget.get();
}

unsigned remoteCadConnectionCallbackC::serverDone() {
    static const char* const signature =
        "virtual unsigned int __cdecl TeskCadXchg::remoteCadConnectionCallbackC::serverDone(void)";
    logFrameC frame(kXchgSource, signature, __LINE__, "remoteCadConnectionCallbackC::serverDone", logLevelTrace);
    if (currentConnection())
        xchgRecord(kXchgSource, logLevelTrace, signature, __LINE__, "handler terminate in ServerDone is maybe not safe");
    terminateCadConnection();
    return 0;
}

// The calls go through references of this call's own: another thread may
// end the connection meanwhile.
bool remoteCadConnectionCallbackC::connectWith(const mzComStringC& cadName, const mzComStringC& cadDescription,
                                               const mzComStringC& formatName, const mzComStringC& formatVersion,
                                               TeskComApi::DictionaryObj* options, int anyThread) {
    const char* const signature = kInitSignature;
    xchgRecord(kXchgSource, logLevelTrace, signature, __LINE__, "create Server object");
    mzIDispatchC connection = mzIDispatchC::createByName("tvntools.remotecadconn");
    mzIDispatchC replaced;
    {
        std::lock_guard<std::mutex> hold(connectionLock);
        replaced = std::move(this->connection);
        this->connection = connection;
        connectedAs = &typeid(*this);
        callbacksDetached = false;
    }
    replaced.release();  // outside the lock: the release is a call into the catalog
    if (!connection) return false;
    xchgRecord(kXchgSource, logLevelTrace, signature, __LINE__, "create Server object ok");
    ProxyPtrT<ownerTargetC> ownerTarget = new ownerTargetC(this, anyThread);
    ProxyPtrT<ownerTargetC> earlier;
    {
        std::lock_guard<std::mutex> hold(connectionLock);
        earlier = std::move(this->ownerTarget);
        this->ownerTarget = ownerTarget;
    }
    // An earlier owner target no longer calls this connection.
    if (earlier) earlier->detachTarget();
    earlier.release();

    xchgRecord(kXchgSource, logLevelTrace, signature, __LINE__, "setup properties");
    auto put = [&](const char* name, const mzComVariantC& value, const char* text) {
        unsigned rc = logTracedCallT(kXchgSource, signature, __LINE__, text, logLevelTrace,
                                     [&]() -> unsigned { return connection.setProperty(mzComStringC(name), value); });
        return rc == 0;
    };
    if (cadName.length() != 0 &&
        !put("CadName", mzComVariantC(cadName), "remoteCadConnection.setProperty(\"CadName\",cadName)"))
        return false;
    if (cadDescription.length() != 0 &&
        !put("CadDesc", mzComVariantC(cadDescription), "remoteCadConnection.setProperty(\"CadDesc\",cadDescription)"))
        return false;
    if (!put("insertHandler", mzComVariantC("InsertHandler"),
             "remoteCadConnection.setProperty(\"insertHandler\",\"InsertHandler\")") ||
        !put("cancelHandler", mzComVariantC("CancelHandler"),
             "remoteCadConnection.setProperty(\"cancelHandler\",\"CancelHandler\")") ||
        !put("Owner", mzComVariantC(ownerTarget.get()), "remoteCadConnection.setProperty(\"Owner\",dspOwner.iface())") ||
        !put("OutFormat", mzComVariantC(formatName), "remoteCadConnection.setProperty(\"OutFormat\",formatName)") ||
        !put("OutVersion", mzComVariantC(formatVersion), "remoteCadConnection.setProperty(\"OutVersion\",formatVersion)"))
        return false;

    if (options && *options) {
        mzIDispatchC keys;
        dispatchCallT<mzIDispatchC()>(*options, mzComStringC("Keys"), 1, keys);
        for (int i = 0;; ++i) {
            int count = 0;
            if (dispatchCallT<int()>(keys, mzComStringC("Count"), 1, count) != 0 || i >= count) break;
            mzComVariantC key, value;
            dispatchCallT<mzComVariantC(int)>(keys, mzComStringC("Item"), 1, key, i);
            dispatchCallFnT<mzComVariantC()>::withList(*options, mzComStringC("Item"), 1, value,
                                                       dispatchPackArguments(key), nullptr);
            quietCall(connection.getPropertyDispatch(mzComStringC("Options")), "Add", dispatchPackArguments(key, value));
        }
    }

    xchgRecord(kXchgSource, logLevelTrace, signature, __LINE__, "register handler");
    return intCall(connection, "Register", dispatchPackArguments(4)) != 0;
}

bool remoteCadConnectionCallbackC::initCadConnection(const mzComStringC& cadName, const mzComStringC& cadDescription,
                                                     const mzComStringC& formatName,
                                                     const mzComStringC& formatVersion,
                                                     TeskComApi::DictionaryObj& options, int anyThread) {
    return logTracedFrameT(
        kXchgSource, kInitSignature, __LINE__,
        "initCadConnection(cadName, cadDescription, formatName, formatVersion, options, anyThread)", logLevelTrace,
        [&]() -> bool {
            return connectWith(cadName, cadDescription, formatName, formatVersion, &options, anyThread);
        });
}

bool remoteCadConnectionCallbackC::initCadConnection(const mzComStringC& cadName, const mzComStringC& cadDescription,
                                                     const mzComStringC& formatName,
                                                     const mzComStringC& formatVersion, int anyThread) {
    return logTracedFrameT(kXchgSource, kInitSignature, __LINE__,
                           "initCadConnection(cadName, cadDescription, formatName, formatVersion, anyThread)",
                           logLevelTrace, [&]() -> bool {
                               return connectWith(cadName, cadDescription, formatName, formatVersion, nullptr,
                                                  anyThread);
                           });
}

bool remoteCadConnectionCallbackC::initCadConnection(const mzComStringC& cadDescription,
                                                     const mzComStringC& formatName,
                                                     const mzComStringC& formatVersion, int anyThread) {
    return logTracedFrameT(kXchgSource, kInitSignature, __LINE__,
                           "initCadConnection(cadDescription, formatName, formatVersion, anyThread)", logLevelTrace,
                           [&]() -> bool {
                               return connectWith(cadDescription, cadDescription, formatName, formatVersion,
                                                  nullptr, anyThread);
                           });
}

void remoteCadConnectionCallbackC::enable() {
    logFrameC frame(kXchgSource, "void __cdecl TeskCadXchg::remoteCadConnectionCallbackC::enable(void)", __LINE__,
                    "enable", logLevelTrace);
    if (mzIDispatchC connection = currentConnection()) quietCall(connection, "Register", dispatchPackArguments(4));
}

void remoteCadConnectionCallbackC::disable() {
    logFrameC frame(kXchgSource, "void __cdecl TeskCadXchg::remoteCadConnectionCallbackC::disable(void)", __LINE__,
                    "disable", logLevelTrace);
    if (mzIDispatchC connection = currentConnection()) quietCall(connection, "Remove", mzComVariantArrayC());
}

namespace {

// "ServerCount" of a connection; 0 without one.
int serverCount(const mzIDispatchC& connection) {
    return logTracedFrameT(kXchgSource, "int __cdecl TeskCadXchg::remoteCadConnectionCallbackC::connected(void)",
                           __LINE__, "connected()", logLevelTrace, [&]() -> int {
                               if (!connection) return 0;
                               return intCall(connection, "ServerCount", mzComVariantArrayC());
                           });
}

}  // namespace

int remoteCadConnectionCallbackC::connected() { return serverCount(currentConnection()); }

void remoteCadConnectionCallbackC::addOption(const mzComStringC& name, const mzComVariantC& value) {
    xchgRecordLazy(kXchgSource, logLevelTrace,
                   "void __cdecl TeskCadXchg::remoteCadConnectionCallbackC::addOption(const class mzComStringC &,const "
                   "class mzComVariantC &)",
                   __LINE__, [&] {
                       return mzComStringC("add option ") + name + "='" + value.resolveValue().asString() + "'";
                   });
    mzIDispatchC connection = currentConnection();
    quietCall(connection.getPropertyDispatch(mzComStringC("Options")), "Remove", dispatchPackArguments(name));
    quietCall(connection.getPropertyDispatch(mzComStringC("Options")), "add", dispatchPackArguments(name, value));
}

void remoteCadConnectionCallbackC::resetOptions() {
    logFrameC frame(kXchgSource, "void __cdecl TeskCadXchg::remoteCadConnectionCallbackC::resetOptions(void)",
                    __LINE__, "resetOptions", logLevelTrace);
    mzIDispatchC connection = currentConnection();
    quietCall(connection.getPropertyDispatch(mzComStringC("Options")), "RemoveAll", mzComVariantArrayC());
}

mzComStringC remoteCadConnectionCallbackC::getOutFormat() {
    return currentConnection().getProperty(mzComStringC("OutFormat")).asString();
}

mzComStringC remoteCadConnectionCallbackC::getOutVersion() {
    return currentConnection().getProperty(mzComStringC("OutVersion")).asString();
}

bool remoteCadConnectionCallbackC::activateServerApplications(int flag) {
    return intCall(currentConnection(), "ActivateServerApplications", dispatchPackArguments(flag)) != 0;
}

mzComVariantArrayC remoteCadConnectionCallbackC::getServerApplications() {
    logFrameC frame(kXchgSource,
                    "class mzComVariantArrayC __cdecl TeskCadXchg::remoteCadConnectionCallbackC::getServerApplications("
                    "void)",
                    __LINE__, "getServerApplications", logLevelTrace);
    mzComVariantArrayC out;
    mzIDispatchC connection = currentConnection();
    if (!connection) return out;
    mzComVariantC result;
    mzComVariantArrayC applications;
    if (connection.invokeByName(mzComStringC("GetServerApplications"), 1, mzComVariantArrayC(), result) == 0)
        result.getArray(&applications);
    mzIDispatchC service = mzIDispatchC::createComponent("iface.xchgservice", 0);
    for (int i = 0; i < applications.size(); ++i) {
        mzComPtrT<mzIDispatch> application;
        if (applications[i].toDispatch(application) != 0 || !application) continue;
        mzComVariantC wrapper;
        service.invokeByName(mzComStringC("GetServerApplicationWrapper"), 1,
                             dispatchPackArguments(applications[i]), wrapper);
        mzComPtrT<mzIDispatch> wrapped;
        if (wrapper.toDispatch(wrapped) == 0 && wrapped)
            out.append(mzComVariantC(wrapped));
        else
            out.append(mzComVariantC(application));
    }
    return out;
}

namespace {

// The shared part of the two exports: the call, then the check of the file.
int exportThrough(const mzIDispatchC& connection, const mzIDispatchC& handler, const mzComStringC& target,
                  const mzComVariantArrayC& arguments) {
    static const char* const signature =
        "int __cdecl TeskCadXchg::remoteCadConnectionCallbackC::exportFile(class mzIDispatchC,const class "
        "mzComStringC &)";
    logFrameC frame(kXchgSource, signature, __LINE__, "exportFile", logLevelTrace);
    if (!connection) return 0;
    mzComPathC(target).remove();  // a missing file is no error
    int result = intCall(handler, "Export", arguments);
    if (result != 0) result = TeskCadSystem::fileExists(target) ? 1 : 0;
    xchgRecordLazy(kXchgSource, logLevelTrace, signature, __LINE__,
                   [&] { return mzComStringC("Export=") + mzComStringC::number(result, 10); });
    return result;
}

}  // namespace

int remoteCadConnectionCallbackC::exportFile(mzIDispatchC handler, const mzComStringC& target) {
    mzIDispatchC connection = currentConnection();
    return exportThrough(connection, handler, target, dispatchPackArguments(connection, target));
}

int remoteCadConnectionCallbackC::exportFile(mzIDispatchC handler, const mzComStringC& target,
                                             const mzComStringC& second, const mzComStringC& third) {
    return exportThrough(currentConnection(), handler, target, dispatchPackArguments(target, second, third));
}

bool remoteCadConnectionCallbackC::terminateCadConnection() {
    // Taken out under the lock: calls that begin now find no connection,
    // calls already running keep theirs alive by their own references.
    mzIDispatchC ending;
    ProxyPtrT<ownerTargetC> owner;
    {
        std::lock_guard<std::mutex> hold(connectionLock);
        if (!connection) return true;
        ending = std::move(connection);
        owner = std::move(ownerTarget);
    }
    logFrameC frame(kXchgSource, "bool __cdecl TeskCadXchg::remoteCadConnectionCallbackC::terminateCadConnection(void)",
                    __LINE__, "terminateCadConnection", logLevelTrace);
    int removed = intCall(ending, "Remove", mzComVariantArrayC());
    // Calls of the catalog that still reach the owner target find no
    // connection behind it.
    if (owner) owner->detachTarget();
    ending.release();
    owner.release();
    return removed != 0;
}

// ---------------------------------------------------------------------------
// The wait.

int remoteCadConnectionCallbackC::waitRemoteCadConnectionComplete(std::vector<remoteCadConnectionCallbackC*>& handlers) {
    static const char* const signature =
        "static int __cdecl TeskCadXchg::remoteCadConnectionCallbackC::waitRemoteCadConnectionComplete(class "
        "std::vector<class TeskCadXchg::remoteCadConnectionCallbackC *> &)";
    return logTracedFrameT(kXchgSource, signature, __LINE__, "waitRemoteCadConnectionComplete(handler)", logLevelTrace,
                           [&]() -> int {
        xchgRecord(kXchgSource, logLevelTrace, signature, __LINE__, "get current state");
        // One entry per position of the list: the connection seen there (by
        // its serial) and its owner target's counters at the start.
        struct snapshotS {
            uint64_t serial;
            LONG inserts;
            LONG cancels;
        };
        std::vector<snapshotS> snapshot;
        // The counters of a live, connected handler into entry; false when
        // the handler is not alive or not connected. The handler is touched
        // only under the lock, so that no other thread destroys it meanwhile;
        // the call by name goes out without the lock, on a reference of its
        // own to the connection.
        auto look = [](remoteCadConnectionCallbackC* handler, uint64_t serial, LONG& inserts, LONG& cancels) {
            mzIDispatchC connection;
            {
                std::lock_guard<std::mutex> hold(liveLock());
                if (serial == 0 || liveSerial(handler) != serial) return false;
                connection = handler->currentConnection();
            }
            const int servers = serverCount(connection);
            connection.release();
            if (servers == 0) return false;
            ProxyPtrT<ownerTargetC> owner;
            {
                std::lock_guard<std::mutex> hold(liveLock());
                // The call into the catalog may have served calls of its own.
                if (liveSerial(handler) != serial) return false;
                owner = handler->currentOwnerTarget();
            }
            if (!owner) return false;
            inserts = owner->insertCount;
            cancels = owner->cancelCount;
            return true;
        };
        auto serialAt = [&](size_t i) {
            std::lock_guard<std::mutex> hold(liveLock());
            return liveSerial(handlers[i]);
        };
        for (size_t i = 0; i < handlers.size(); ++i) {
            snapshotS entry{serialAt(i), 0, 0};
            if (!look(handlers[i], entry.serial, entry.inserts, entry.cancels)) entry.inserts = entry.cancels = 0;
            snapshot.push_back(entry);
        }
        for (;;) {
            bool any = false;
            if (handlers.empty()) break;
            for (size_t i = 0; i < handlers.size(); ++i) {
                uint64_t serial = serialAt(i);
                // A position whose connection is new since the start counts
                // from zero; a destroyed one is not touched.
                if (i >= snapshot.size())
                    snapshot.push_back({serial, 0, 0});
                else if (snapshot[i].serial != serial)
                    snapshot[i] = {serial, 0, 0};
                LONG inserts = 0, cancels = 0;
                if (!look(handlers[i], serial, inserts, cancels)) continue;
                any = true;
                if (inserts != snapshot[i].inserts) {
                    xchgRecord(kXchgSource, logLevelTrace, signature, __LINE__, "valid found");
                    return int(i);
                }
                if (cancels != snapshot[i].cancels) {
                    xchgRecord(kXchgSource, logLevelTrace, signature, __LINE__, "cancel found");
                    return -1;
                }
            }
            if (!any) break;
            // The user's choice has no time limit: the wait goes on while a
            // connection is there, serving the calls the engine carries here.
            mzComEngineWait(100, 0, 0);
        }
        xchgRecord(kXchgSource, logLevelTrace, signature, __LINE__, "fall back no valid");
        return -1;
    });
}

// ---------------------------------------------------------------------------
// The owner target.

ownerTargetC::ownerTargetC(remoteCadConnectionCallbackC* target, int anyThread)
    : proxyObjectC(), insertCount(0), cancelCount(0), target(target) {
    xchgRecord(kXchgSource, logLevelTrace,
               "__cdecl TeskCadXchg::ownerTargetC::ownerTargetC(class TeskCadXchg::remoteCadConnectionCallbackC *,int)",
               __LINE__, "ownerTargetC::ctor");
    if (anyThread) makeFreeThreaded();
}

ownerTargetC::~ownerTargetC() {
    xchgRecord(kXchgSource, logLevelTrace, "virtual __cdecl TeskCadXchg::ownerTargetC::~ownerTargetC(void)", __LINE__,
               "ownerTargetC::dtor");
}

void ownerTargetC::detachTarget() {
    std::lock_guard<std::mutex> hold(targetLock);
    target = nullptr;
}

template <class F>
int ownerTargetC::callTarget(const char* text, const char* signature, int line, F&& operation,
                             volatile LONG* counter) {
    logFrameC frame(kXchgSource, signature, line, text, logLevelTrace);
    remoteCadConnectionCallbackC* called = nullptr;
    std::optional<runningCallC> running;
    {
        std::lock_guard<std::mutex> hold(targetLock);
        if (!target) return 0;  // the connection has ended
        called = target;
        running.emplace(called);
    }
    // The operation runs without the lock: it may wait for the thread that
    // ends the connection. The target's destructor waits for it instead.
    int result = operation(*called);
    running.reset();
    // Counted once the operation has returned, so that a waiter sees the
    // call only when it has been handled.
    if (counter) atomicAdd(counter, 1);
    return result;
}

int ownerTargetC::InsertHandler(mzIDispatchC handler) {
    return callTarget("InsertHandler", "int __cdecl TeskCadXchg::ownerTargetC::InsertHandler(class mzIDispatchC)",
                      __LINE__, [&](remoteCadConnectionCallbackC& t) { return t.onInsert(handler); }, &insertCount);
}

int ownerTargetC::CancelHandler(mzIDispatchC handler) {
    return callTarget("CancelHandler", "int __cdecl TeskCadXchg::ownerTargetC::CancelHandler(class mzIDispatchC)",
                      __LINE__, [&](remoteCadConnectionCallbackC& t) { return t.onCancel(handler); }, &cancelCount);
}

int ownerTargetC::UpdateHandler(mzIDispatchC handler) {
    return callTarget("UpdateHandler", "int __cdecl TeskCadXchg::ownerTargetC::UpdateHandler(class mzIDispatchC)",
                      __LINE__, [&](remoteCadConnectionCallbackC& t) { return t.onUpdate(handler); }, nullptr);
}

const proxyClassInfoS& ownerTargetC::classInfo() {
    static const proxyClassInfoS* const bases[] = {&proxyObjectC::classInfo(), nullptr};
    static const proxyMethodEntryS methods[] = {
        {"InsertHandler", proxyKindCall, 1, &handlerStub<&ownerTargetC::InsertHandler>},
        {"CancelHandler", proxyKindCall, 1, &handlerStub<&ownerTargetC::CancelHandler>},
        {"UpdateHandler", proxyKindCall, 1, &handlerStub<&ownerTargetC::UpdateHandler>},
        {nullptr, 0, 0, nullptr},
    };
    static const proxyClassInfoS info = {"ownerTargetC", &castToOwnerTarget, bases, methods, nullptr, 0, nullptr};
    return info;
}

mzComStringC ownerTargetC::className() { return proxyAutoRegisterT<ownerTargetC>::className(); }

const mzIIDS& ownerTargetC::classId() { return proxyAutoRegisterT<ownerTargetC>::classId(); }

// ---------------------------------------------------------------------------
// The direct export.

bool exportFileFromNerrowdeskDirect(const mzComStringC& cadDescription, const mzComStringC& formatName,
                                    const mzComStringC& versionName, const mzComStringC& outputTarget) {
    static const char* const signature =
        "bool __cdecl TeskCadXchg::exportFileFromNerrowdeskDirect(const class mzComStringC &,const class mzComStringC "
        "&,const class mzComStringC &,const class mzComStringC &)";

    // The private connection: an insert writes the requested file, a cancel
    // gives 0.
    class localTargetC : public remoteCadConnectionCallbackC {
    public:
        localTargetC(const mzComStringC& cadDescription, const mzComStringC& formatName,
                     const mzComStringC& formatVersion, const mzComStringC* outputTarget, int* result)
            : outputTarget(outputTarget), result(result) {
            if (!initCadConnection(cadDescription, formatName, formatVersion, 0)) *result = 0;
            activateServerApplications(0);
        }
        // Its insert and cancel write through its pointers: no call of the
        // catalog may run in it once they are gone.
        ~localTargetC() override { detachCallbacks(); }
        int onInsert(mzIDispatchC handler) override {
            *result = exportFile(handler, *outputTarget);
            return *result;
        }
        int onCancel(mzIDispatchC) override {
            *result = 0;
            return 1;
        }

    private:
        const mzComStringC* outputTarget;
        int* result;
    };

    return logTracedFrameT(
        kXchgSource, signature, __LINE__,
        "exportFileFromNerrowdeskDirect(cadDescription,formatName,versionName,outputTarget)", logLevelTrace,
        [&]() -> bool {
            mzIDispatchC application = getNerrowdesk(0);
            if (!application) return false;
            xchgRecord(kXchgSource, logLevelTrace, signature, __LINE__, mzComStringC("Format =") + formatName);
            xchgRecord(kXchgSource, logLevelTrace, signature, __LINE__, mzComStringC("Version=") + versionName);
            xchgRecord(kXchgSource, logLevelTrace, signature, __LINE__, mzComStringC("Target =") + outputTarget);
            TeskCadSystem::deleteFile(outputTarget);  // a stale file never counts as success
            int result = -1;
            localTargetC target(cadDescription, formatName, versionName, &outputTarget, &result);
            std::vector<remoteCadConnectionCallbackC*> handlers{&target};
            if (remoteCadConnectionCallbackC::waitRemoteCadConnectionComplete(handlers) != 0) return false;
            if (!TeskCadSystem::fileExists(outputTarget)) result = 0;
            return result == 1;
        });
}

}  // namespace TeskCadXchg
