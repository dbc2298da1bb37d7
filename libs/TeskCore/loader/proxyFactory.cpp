#include "proxyFactory.h"

#include <atomic>
#include <map>
#include <set>
#include <vector>

#include "moduleRegistry.h"
#include "mzComEngine.h"
#include "mzComEngineClasses.h"
#include "proxyObject.h"
#include "proxyObjectPrivate.h"
#include "rwSpinLock.h"

// The factory's state, its class-factory interface and its server-state
// event (priority 100: registered with the engine before the classes
// register themselves at 80). Its count starts at 1, the reference the
// factory holds on itself; it is destroyed with the singleton, never by its
// count.
class proxyFactoryCPrivate : public PPrivateData<proxyFactoryC>,
                             public defMZCOMWrapperNewT<proxyFactoryCPrivate, mzIClassFactory>,
                             public mzComServerStateEventC {
public:
    explicit proxyFactoryCPrivate(proxyFactoryC* owner);
    ~proxyFactoryCPrivate() override;

    // The count never destroys the factory.
    int Release() override { return decrementRefCount(); }

    unsigned createInstance(mzIUnknown* outer, const mzIIDS& classId, mzIUnknown** cell) override;
    unsigned listClasses(mzIUnknown* callback, int* changeCounter) override;

    unsigned serverInit() override;
    unsigned serverDone() override;

    // Files r under the exclusive lock held by the caller. path holds the
    // records being filed further up, so that a record naming itself among
    // its own ancestors ends the walk instead of recursing without end.
    void registerLocked(const proxyClassInfoS& r, std::vector<const proxyClassInfoS*>& path);
    const proxyClassInfoS* findLocked(const mzComStringC& name) const;

    // Revokes the engine registration and forgets the engine's change
    // counter, which the engine may free once the factory is gone from it.
    void revokeRegistration();

    mutable rwSpinLockC lock;
    unsigned cookie = 0;
    int* changeCounter = nullptr;
    std::map<mzComStringC, const proxyClassInfoS*> byName;
    std::map<mzComStringC, const proxyClassInfoS*> byCreatableName;
    std::map<mzComStringC, mzComPtrT<mzIDispatch>> sharedInstances;
    std::map<mzComStringC, std::set<mzComStringC>> ancestors;
};

namespace {

// The name of a name-form class ID as text (a 32-byte name need not end).
mzComStringC idName(const mzIIDS& id) {
    int n = 0;
    while (n < int(sizeof id.name) && id.name[n]) ++n;
    return mzComStringC(id.name, n);
}

// A new object of the record's create function, held with its first
// reference (so that it goes when the holder is dropped unused); empty when
// the function makes nothing.
mzComPtrT<mzIDispatch> makeObject(const proxyClassInfoS& record) {
    return mzComPtrT<mzIDispatch>(static_cast<mzIDispatch*>(record.create()));
}

}  // namespace

proxyFactoryCPrivate::proxyFactoryCPrivate(proxyFactoryC* owner)
    : PPrivateData<proxyFactoryC>(owner), mzComServerStateEventC(100) {
    incrementRefCount();
    initIfServerRunning();
}

proxyFactoryCPrivate::~proxyFactoryCPrivate() {
    // At unload the engine may still know the factory (its server-state
    // event is gone before the engine binding withdraws the module's block,
    // so serverDone does not run): take the registration back, so that the
    // engine keeps no pointer into a library that is going away. A
    // terminating process may have lost the core library already.
    if (cookie != 0 && !mzComProcessTerminating()) revokeRegistration();
}

void proxyFactoryCPrivate::revokeRegistration() {
    unsigned held;
    {
        rwSpinLockGuardC hold(lock, rwSpinLockGuardC::exclusive);
        held = cookie;
        cookie = 0;
        changeCounter = nullptr;
    }
    mzComRevokeClassObject(held);
}

void proxyFactoryCPrivate::registerLocked(const proxyClassInfoS& r, std::vector<const proxyClassInfoS*>& path) {
    if (!r.className) return;
    if (changeCounter) std::atomic_ref<int>(*changeCounter).fetch_add(1);
    mzComStringC name(r.className);
    if (r.creatableName) byCreatableName[mzComStringC(r.creatableName).toLower()] = &r;
    byName[name] = &r;
    if (!r.bases) return;
    path.push_back(&r);
    for (const proxyClassInfoS* const* b = r.bases; *b; ++b) {
        const proxyClassInfoS& base = **b;
        if (!base.className) continue;
        bool onPath = false;
        for (const proxyClassInfoS* p : path) onPath = onPath || p == &base;
        mzComStringC baseName(base.className);
        ancestors[name].insert(baseName);
        if (onPath) continue;
        registerLocked(base, path);
        auto found = ancestors.find(baseName);
        if (found != ancestors.end()) {
            std::set<mzComStringC> inherited = found->second;  // the map may be the same entry
            ancestors[name].insert(inherited.begin(), inherited.end());
        }
    }
    path.pop_back();
}

const proxyClassInfoS* proxyFactoryCPrivate::findLocked(const mzComStringC& name) const {
    auto creatable = byCreatableName.find(name.toLower());
    if (creatable != byCreatableName.end()) return creatable->second;
    auto named = byName.find(name);
    return named != byName.end() ? named->second : nullptr;
}

unsigned proxyFactoryCPrivate::createInstance(mzIUnknown* outer, const mzIIDS& classId, mzIUnknown** cell) {
    if (outer || classId.length != 0 || !cell) return 1;
    mzComStringC key = idName(classId).toLower();
    const proxyClassInfoS* record = nullptr;
    mzComPtrT<mzIDispatch> shared;
    {
        rwSpinLockGuardC hold(lock, rwSpinLockGuardC::shared);
        auto found = byCreatableName.find(key);
        if (found != byCreatableName.end()) record = found->second;
        if (record && (record->flags & proxyClassShared)) {
            auto instance = sharedInstances.find(key);
            if (instance != sharedInstances.end()) shared = instance->second;
        }
    }
    if (!record || !record->create) return 1;
    if (!(record->flags & proxyClassShared)) {
        mzComPtrT<mzIDispatch> made = makeObject(*record);
        if (!made) return 1;
        return made->QueryInterface(IID_mzIUnknown(), cell) == 0 ? 0 : 1;
    }
    if (!shared) {
        // Made outside any lock; when another thread stored an instance
        // meanwhile, that one is handed out and the new one dropped.
        mzComPtrT<mzIDispatch> made = makeObject(*record);
        if (!made) return 1;
        rwSpinLockGuardC hold(lock, rwSpinLockGuardC::exclusive);
        mzComPtrT<mzIDispatch>& slot = sharedInstances[key];
        if (!slot) slot = made;
        shared = slot;
    }
    return shared->QueryInterface(IID_mzIUnknown(), cell) == 0 ? 0 : 1;
}

unsigned proxyFactoryCPrivate::listClasses(mzIUnknown* callback, int* counter) {
    std::map<mzComStringC, const proxyClassInfoS*> creatable;
    {
        rwSpinLockGuardC hold(lock, rwSpinLockGuardC::exclusive);
        changeCounter = counter;
        creatable = byCreatableName;
    }
    if (!callback) return 0;
    auto* listener = static_cast<mzIClassListCallback*>(callback);
    for (const auto& entry : creatable) {
        wchar_t path[2048];
        path[0] = 0;
        moduleFilePathOf(reinterpret_cast<const void*>(entry.second->create), path, 2048);
        mzIIDS id(entry.first.toLocal8Bit().c_str());
        listener->classListed(interfacePointer(), id, mzComStringC(path));
    }
    return 0;
}

unsigned proxyFactoryCPrivate::serverInit() {
    unsigned registered;
    {
        rwSpinLockGuardC hold(lock, rwSpinLockGuardC::shared);
        registered = cookie;
    }
    if (registered != 0) return 0;
    unsigned newCookie = 0;
    mzComRegisterClassObject(interfacePointer(), &newCookie);
    rwSpinLockGuardC hold(lock, rwSpinLockGuardC::exclusive);
    cookie = newCookie;
    return 0;
}

unsigned proxyFactoryCPrivate::serverDone() {
    std::map<mzComStringC, mzComPtrT<mzIDispatch>> dropped;
    {
        rwSpinLockGuardC hold(lock, rwSpinLockGuardC::exclusive);
        dropped.swap(sharedInstances);
    }
    // Released outside the lock: a shared object's destructor may use the
    // factory.
    dropped.clear();
    revokeRegistration();
    return 0;
}

// ---------------------------------------------------------------------------

proxyFactoryC::proxyFactoryC() : d(nullptr) { d = new proxyFactoryCPrivate(this); }

proxyFactoryC::~proxyFactoryC() { delete d; }

proxyFactoryC& proxyFactory() { return *proxyFactoryC::instance(); }

void proxyFactoryC::registerClass(const proxyClassInfoS& record) {
    std::vector<const proxyClassInfoS*> path;
    rwSpinLockGuardC hold(d->lock, rwSpinLockGuardC::exclusive);
    d->registerLocked(record, path);
}

const proxyClassInfoS* proxyFactoryC::findClass(const mzComStringC& name) const {
    rwSpinLockGuardC hold(d->lock, rwSpinLockGuardC::shared);
    return d->findLocked(name);
}

bool proxyFactoryC::hasClass(const mzComStringC& name) const { return findClass(name) != nullptr; }

bool proxyFactoryC::isCreatable(const mzComStringC& name) const {
    const proxyClassInfoS* record = findClass(name);
    return record && record->create;
}

proxyObjectC* proxyFactoryC::createObject(const mzComStringC& name) const {
    const proxyClassInfoS* record = findClass(name);
    return record && record->create ? record->create() : nullptr;
}

bool proxyFactoryC::classNameOfCreatable(const mzComStringC& creatableName, mzComStringC& out) const {
    rwSpinLockGuardC hold(d->lock, rwSpinLockGuardC::shared);
    auto found = d->byCreatableName.find(creatableName.toLower());
    if (found == d->byCreatableName.end()) return false;
    out = mzComStringC(found->second->className);
    return true;
}

bool proxyFactoryC::inherits(const mzComStringC& className, const mzComStringC& ancestorName) const {
    rwSpinLockGuardC hold(d->lock, rwSpinLockGuardC::shared);
    auto found = d->ancestors.find(className);
    return found != d->ancestors.end() && found->second.count(ancestorName) != 0;
}

void proxyFactoryC::forEachClass(proxyClassVisitorC* visitor) const {
    std::map<mzComStringC, const proxyClassInfoS*> copy;
    {
        rwSpinLockGuardC hold(d->lock, rwSpinLockGuardC::shared);
        copy = d->byName;
    }
    if (!visitor) return;
    for (const auto& entry : copy) visitor->visitClass(*entry.second);
}

mzIClassFactory* proxyFactoryC::classFactory() const { return d->interfacePointer(); }
