// The remote CAD connection: the add-in registers itself with the catalog's
// server applications (the part data manager among them) as a target for
// parts, through an engine object "tvntools.remotecadconn". When the user
// chooses a part there, the catalog calls the connection's owner back by
// script method ("InsertHandler" with a handler object whose "Export" writes
// the part, "CancelHandler", "UpdateHandler"); the owner, an ownerTargetC,
// turns those calls into the virtual operations of its
// remoteCadConnectionCallbackC.
//
//   class myTargetC : public TeskCadXchg::remoteCadConnectionCallbackC {
//       ~myTargetC() override { detachCallbacks(); }  // before target goes
//       int onInsert(mzIDispatchC handler) override { return exportFile(handler, target); }
//       mzComStringC target;
//   };
//   myTargetC target;
//   target.initCadConnection(mzComStringC("SE"), mzComStringC("Solid Edge"), mzComStringC("PAR"),
//                            mzComStringC("1"), 0);
//   target.activateServerApplications(0);
//   std::vector<remoteCadConnectionCallbackC*> handlers{&target};
//   int chosen = remoteCadConnectionCallbackC::waitRemoteCadConnectionComplete(handlers);
//
// Also here: the direct export of a part from the part data manager into a
// file.
#pragma once

#include <cstdint>
#include <mutex>
#include <typeinfo>
#include <vector>

#include "TeskCadXchg.h"
#include "mzComServerState.h"
#include "proxyClassInfo.h"
#include "proxyObject.h"

namespace TeskComApi {

// A dictionary object ("Keys" -> a list with "Count" and "Item" (index),
// "Item" (key)): the options of a connection. A null one means none.
class DictionaryObj : public mzIDispatchC {
public:
    using mzIDispatchC::mzIDispatchC;
    DictionaryObj() = default;
    DictionaryObj(const mzIDispatchC& dispatch) : mzIDispatchC(dispatch) {}
};

}  // namespace TeskComApi

namespace TeskCadXchg {

class ownerTargetC;

class remoteCadConnectionCallbackC : public mzComServerStateEventC {
public:
    // No connection, no owner target.
    remoteCadConnectionCallbackC();
    // Detaches the callbacks (detachCallbacks) unless that has been done. A
    // derived class whose operations use what it adds must have done it in
    // its own destructor: by the time this one runs, those parts are gone.
    ~remoteCadConnectionCallbackC() override;
    remoteCadConnectionCallbackC(const remoteCadConnectionCallbackC&) = delete;
    remoteCadConnectionCallbackC& operator=(const remoteCadConnectionCallbackC&) = delete;

    // Ends the connection, lets go of the owner target (a later call of the
    // catalog on it answers 0) and waits for the calls of the catalog still
    // running in this object on other threads; a call running on this thread
    // is the caller's own. After it no call of the catalog runs in the
    // object, until it is connected again. A derived class that overrides
    // onInsert, onCancel or onUpdate calls it first in its destructor (or
    // its owner calls it before destroying the object), so that no call runs
    // in, or enters, an object whose derived part is being destroyed; a
    // connected object of a derived class that did not is recorded as a
    // fault (level 40000, naming its class) when it is destroyed. Calls of
    // the catalog that wait for this thread must not be running: the wait
    // would not end.
    void detachCallbacks();

    unsigned serverInit() override { return 0; }
    // The engine connection ends: the connection is ended too.
    unsigned serverDone() override;

    // The catalog delivers a part, the user cancelled, an update arrived;
    // each returns the answer the catalog gets (1 here).
    virtual int onInsert(mzIDispatchC handler) { return 1; }
    virtual int onCancel(mzIDispatchC handler) { return 1; }
    virtual int onUpdate(mzIDispatchC handler) { return 1; }

    // Makes the connection object, a new owner target (free-threaded when
    // anyThread is nonzero), sets the connection's properties ("CadName" and
    // "CadDesc" when not empty, "insertHandler", "cancelHandler", "Owner",
    // "OutFormat", "OutVersion"), adds the options and registers
    // ("Register" 4). False when the object cannot be made, a property
    // cannot be set (the rest is skipped) or the registration answers 0. The
    // five-argument form has no options, the four-argument form takes the
    // description as the name.
    bool initCadConnection(const mzComStringC& cadName, const mzComStringC& cadDescription,
                           const mzComStringC& formatName, const mzComStringC& formatVersion,
                           TeskComApi::DictionaryObj& options, int anyThread);
    bool initCadConnection(const mzComStringC& cadName, const mzComStringC& cadDescription,
                           const mzComStringC& formatName, const mzComStringC& formatVersion, int anyThread);
    bool initCadConnection(const mzComStringC& cadDescription, const mzComStringC& formatName,
                           const mzComStringC& formatVersion, int anyThread);

    // Registers the connection again ("Register" 4), respectively withdraws
    // it ("Remove"), without ending it.
    void enable();
    void disable();
    // The number of server applications reached ("ServerCount"); 0 without a
    // connection.
    int connected();
    // Replaces the option of that name; removes every option.
    void addOption(const mzComStringC& name, const mzComVariantC& value);
    void resetOptions();
    // The connection's "OutFormat" and "OutVersion" as text.
    mzComStringC getOutFormat();
    mzComStringC getOutVersion();
    // "ActivateServerApplications" (flag); true when it answers a nonzero int.
    bool activateServerApplications(int flag);
    // The server applications, each replaced by the exchange service's
    // wrapper when it offers one.
    mzComVariantArrayC getServerApplications();
    // Deletes the target, then has the handler export the part into it
    // ("Export" with the connection and the target, respectively with the
    // three texts): 1 when the handler answered nonzero and the file exists
    // afterwards, else 0; 0 without a connection.
    int exportFile(mzIDispatchC handler, const mzComStringC& target);
    int exportFile(mzIDispatchC handler, const mzComStringC& target, const mzComStringC& second,
                   const mzComStringC& third);
    // Withdraws the connection ("Remove") and lets go of it and of the owner
    // target, whose pointer to this object is cleared first (a later call of
    // the catalog on it answers 0). A call already running on another thread
    // goes on undisturbed and is not waited for: it may itself wait for the
    // thread that ends the connection. True without a connection; else
    // whether "Remove" answered nonzero. The object can be connected again.
    bool terminateCadConnection();

    // Blocks until a connection of the list delivers a part (its position
    // in the list) or is cancelled, or until no connection of the list is
    // connected any more (-1). Every 100 ms the engine serves the calls it
    // carries to this thread. A handler destroyed meanwhile counts as not
    // connected and is not touched again.
    static int waitRemoteCadConnectionComplete(std::vector<remoteCadConnectionCallbackC*>& handlers);

    ownerTargetC* getOwnerTarget() const;
    mzIDispatchC getConnection() const { return currentConnection(); }

protected:
    // The connection and the owner target with a reference of the caller's
    // own, taken under the lock, so that a call through them goes on while
    // another thread ends the connection.
    mzIDispatchC currentConnection() const;
    ProxyPtrT<ownerTargetC> currentOwnerTarget() const;

    // Guarded by connectionLock, which is held only while they are read or
    // exchanged, never across a call out of the add-in (a call into the
    // catalog may serve calls that end the connection).
    ProxyPtrT<ownerTargetC> ownerTarget;
    mzIDispatchC connection;
    mutable std::mutex connectionLock;

private:
    // The body of the three forms of initCadConnection.
    bool connectWith(const mzComStringC& cadName, const mzComStringC& cadDescription,
                     const mzComStringC& formatName, const mzComStringC& formatVersion,
                     TeskComApi::DictionaryObj* options, int anyThread);
    // The type of the complete object when it was last connected, and
    // whether its callbacks have been detached since.
    const std::type_info* connectedAs = nullptr;
    bool callbacksDetached = false;
};

// The owner handed to the catalog as the connection's "Owner": the script
// methods "InsertHandler", "CancelHandler" and "UpdateHandler" (handler)
// -> int call the target's onInsert, onCancel and onUpdate. An insert or a
// cancel is counted once its operation has returned.
class ownerTargetC : public proxyObjectC {
public:
    // Counters 0; free-threaded when anyThread is nonzero (calls then run at
    // once on the catalog's thread).
    ownerTargetC(remoteCadConnectionCallbackC* target, int anyThread);
    ~ownerTargetC() override;

    const proxyClassInfoS& getClassInfo() override { return classInfo(); }

    int InsertHandler(mzIDispatchC handler);
    int CancelHandler(mzIDispatchC handler);
    int UpdateHandler(mzIDispatchC handler);

    // Clears the pointer to the target: calls after it answer 0 and count
    // nothing. A call already running is not waited for (the target's
    // detachCallbacks waits for it).
    void detachTarget();

    // The class record "ownerTargetC", its name and its ID.
    static const proxyClassInfoS& classInfo();
    static mzComStringC className();
    static const mzIIDS& classId();

    // Completed "InsertHandler" and "CancelHandler" calls; raised
    // atomically, read without a lock.
    volatile LONG insertCount;
    volatile LONG cancelCount;

private:
    template <class F>
    int callTarget(const char* text, const char* signature, int line, F&& operation, volatile LONG* counter);

    remoteCadConnectionCallbackC* target;  // not owned; null once the connection ended
    std::mutex targetLock;                 // held while the target is read or cleared, never across a call
};

// Exports the part chosen in the part data manager into outputTarget
// through a private, not free-threaded connection: the previous file is
// deleted, the server applications are activated and the wait serves the
// catalog's calls until the user chooses (the handler writes the file) or
// cancels. True when the file was written.
bool exportFileFromNerrowdeskDirect(const mzComStringC& cadDescription, const mzComStringC& formatName,
                                    const mzComStringC& versionName, const mzComStringC& outputTarget);

}  // namespace TeskCadXchg
