// The private part of a scripting object: its thread mode, its object lock,
// its controlling object and its class's method map; and the process-wide
// cache of method maps, one per class-info record.
#pragma once

#include <windows.h>

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "baseRuntime.h"
#include "mzComBase.h"
#include "mzComString.h"
#include "privateData.h"
#include "proxyClassInfo.h"
#include "proxyObject.h"
#include "rwSpinLock.h"

class mzIDispatchC;
class mzComVariantC;
class proxyAutoParaListC;

// One method of a name: the record that declares it and its entry.
struct proxyMethodCandidateS {
    const proxyClassInfoS* record;
    const proxyMethodEntryS* entry;
};

// The key of a method name: its characters in upper case, so that "GetName"
// and "getname" are one key. Made once per name looked up; comparing keys
// then needs no call into the string service.
std::wstring proxyMethodKey(const mzComStringC& name);

// The methods of a class by name key: the class's own entries in table
// order, then those of each base record, depth first in the order of the
// base list.
typedef std::map<std::wstring, std::vector<proxyMethodCandidateS>> proxyMethodMapT;

class proxyObjectCPrivate : public PPrivateData<proxyObjectC> {
public:
    explicit proxyObjectCPrivate(proxyObjectC* owner);
    ~proxyObjectCPrivate();
    proxyObjectCPrivate(const proxyObjectCPrivate&) = delete;
    proxyObjectCPrivate& operator=(const proxyObjectCPrivate&) = delete;

    uint64_t creatorThreadId;
    bool threadBound;
    bool lockFree;
    // The method map of the object's class (owned by the cache); null until
    // first needed. Set together with hasThreadSafeMethods.
    const proxyMethodMapT* volatile methodMap;
    bool hasThreadSafeMethods;
    int lockCount;
    volatile LONG lockOwnerThread;
    mzComPtrT<mzIUnknown> outer;

    // The object lock (see proxyObjectC::lock).
    void lock();
    void unlock();

    // Settles methodMap and hasThreadSafeMethods for the record once, without
    // waiting for the object lock.
    void ensureMethodMap(const proxyClassInfoS& record);
    // Whether some method of that name has all bits of required in its kind
    // (argument count not considered); the two forms add the mark 0x4000,
    // respectively 0x8000, to the bits.
    bool hasMethod(const proxyClassInfoS& record, const mzComStringC& name, unsigned required);
    bool hasAsyncMethod(const proxyClassInfoS& record, const mzComStringC& name, unsigned bits);
    bool hasThreadSafeMethod(const proxyClassInfoS& record, const mzComStringC& name, unsigned bits);
    bool classHasThreadSafeMethods(const proxyClassInfoS& record);

    // Runs the first method of the name that matches the call kind and the
    // argument count and whose stub takes the arguments: every candidate
    // strictly first, then every candidate converting. False when none ran.
    bool findAndCall(const proxyClassInfoS& record, const mzComStringC& name, unsigned callKind,
                     proxyAutoParaListC& arguments, mzComVariantC& result, proxyTypeListT& types);
    // findAndCall, then the default-member fallbacks.
    bool callWithFallbacks(const mzComStringC& name, unsigned callKind, proxyAutoParaListC& arguments,
                           mzComVariantC& result, proxyTypeListT& types);
    // The target's invokeByName with the argument values as they are.
    unsigned forwardCall(mzIDispatchC& target, const mzComStringC& name, unsigned flags,
                         proxyAutoParaListC& arguments, mzComVariantC& result);

    // How many default members a call by name follows before it gives up:
    // an object whose default member returns itself ends the call with a
    // failure instead of recursing without end.
    static constexpr int kMaxDefaultChain = 16;
};

// The method maps of all classes, built on first request and kept until
// unload.
class proxyObjectCPrivateCache : public singletonT<proxyObjectCPrivateCache, -50000> {
    friend class singletonT<proxyObjectCPrivateCache, -50000>;

public:
    static constexpr const char* singletonName = "proxyObjectCPrivateCache";

    const proxyMethodMapT* methodMapFor(const proxyClassInfoS& record);

private:
    proxyObjectCPrivateCache() = default;
    ~proxyObjectCPrivateCache();

    rwSpinLockC lock_;
    std::map<const proxyClassInfoS*, proxyMethodMapT*> maps_;
};
