/*
 * Implements the two class-serving helpers. mzComClassModule gathers factory creators and
 * marshaller entries through declareClasses. At serverInit it turns each creator's object into a
 * registered class factory and keeps the returned cookies, so serverDone can revoke them and empty
 * its tables. mzComDefaultClassFactory answers createInstance from a ready object first, then from
 * a creator looked up under its lock.
 */
#include "mzComEngineClasses.h"

#include <string>

#include "moduleRegistry.h"
#include "mzComEngine.h"

// ---------------------------------------------------------------------------
// mzComClassModule

struct mzComClassModule::privateS {
    // Orders keys by mzIIDS's operator<; this order is the one in which serverInit hands
    // marshaller entries to the engine.
    struct idLessS {
        bool operator()(const mzIIDS& a, const mzIIDS& b) const { return a < b; }
    };
    std::vector<mzComFactoryCreatorF> creators;
    std::vector<unsigned> cookies;
    std::map<mzIIDS, void*, idLessS> entries;
    std::map<mzIIDS, void*, idLessS> entries2;
};

// 10000 is the server-state event priority passed to the base.
mzComClassModule::mzComClassModule() : mzComServerStateEventC(10000), d_(new privateS) {}

mzComClassModule::~mzComClassModule() { delete d_; }

void mzComClassModule::addFactoryCreator(mzComFactoryCreatorF creator) {
    if (creator) d_->creators.push_back(creator);
}

// emplace keeps the first handler given for an ID; later ones for the same ID are dropped.
void mzComClassModule::addMarshallerEntry(const mzIIDS& id, void* handler) { d_->entries.emplace(id, handler); }

void mzComClassModule::addMarshallerEntry2(const mzIIDS& id, void* handler) { d_->entries2.emplace(id, handler); }

size_t mzComClassModule::registeredFactoryCount() const { return d_->cookies.size(); }

unsigned mzComClassModule::serverInit() {
    // The tables are refilled on each start, since serverDone empties them; a stop and restart
    // does not duplicate entries.
    declareClasses();
    for (mzComFactoryCreatorF creator : d_->creators) {
        mzIUnknown* made = creator();
        if (!made) continue;
        mzComPtrT<mzIUnknown> factory;
        // Only the object's mzIUnknown answer is registered; an object that answers nothing is
        // skipped without registration.
        if (made->QueryInterface(IID_mzIUnknown(), factory.cell()) != 0 || !factory) continue;
        unsigned cookie = 0;
        // A factory that cannot be registered is skipped.
        if (mzComRegisterClassObject(factory.get(), &cookie) == 0) d_->cookies.push_back(cookie);
    }
    // The marshaller's results are ignored, and the module itself is passed as the class module of
    // each entry.
    for (const auto& entry : d_->entries) mzComMarshallerRegisterEntry(entry.first, entry.second, this);
    for (const auto& entry : d_->entries2) mzComMarshallerRegisterEntry2(entry.first, entry.second, this);
    return 0;
}

unsigned mzComClassModule::serverDone() {
    // Each cookie leaves the list before it is revoked, oldest first, so registeredFactoryCount
    // falls as revocation proceeds.
    while (!d_->cookies.empty()) {
        unsigned cookie = d_->cookies.front();
        d_->cookies.erase(d_->cookies.begin());
        mzComRevokeClassObject(cookie);
    }
    d_->creators.clear();
    d_->entries.clear();
    d_->entries2.clear();
    return 0;
}

// ---------------------------------------------------------------------------
// mzComDefaultClassFactory

mzComDefaultClassFactory::mzComDefaultClassFactory() = default;
mzComDefaultClassFactory::~mzComDefaultClassFactory() = default;

unsigned mzComDefaultClassFactory::QueryInterface(const mzIIDS& id, mzIUnknown** cell) {
    if (!cell) return 1;
    if (id == IID_mzIClassFactory()) {
        mzComStoreInCell(cell, static_cast<mzIClassFactory*>(this));
        return 0;
    }
    return mzComBaseC::QueryInterface(id, cell);
}

unsigned mzComDefaultClassFactory::createInstance(mzIUnknown* outer, const mzIIDS& classId, mzIUnknown** cell) {
    if (!cell) return 1;
    mzComClassCreatorF creator = nullptr;
    {
        lazyCriticalSectionLockC hold(lock_);
        auto ready = objects_.find(classId);
        if (ready != objects_.end()) {
            // Whatever the cell already held is released and cleared before the ready object's
            // answer is stored.
            mzIUnknown* old = *cell;
            *cell = nullptr;
            if (old) old->Release();
            // A ready entry holding null still returns 0, with the cell left empty.
            if (ready->second) ready->second->QueryInterface(IID_mzIUnknown(), cell);
            return 0;
        }
        auto found = creators_.find(classId);
        if (found == creators_.end()) return 1;
        creator = found->second;
    }
    // The lookup result is copied out so the creator runs after the lock scope closes.
    return creator(this, outer, cell);
}

unsigned mzComDefaultClassFactory::listClasses(mzIUnknown* callback, int* changeCounter) {
    (void)changeCounter;
    if (!callback) return 1;
    // No QueryInterface is made: the cast relies on callback being that interface's own pointer.
    auto* listener = static_cast<mzIClassListCallback*>(callback);
    lazyCriticalSectionLockC hold(lock_);
    for (const auto& entry : creators_) {
        wchar_t path[4000];
        // Cleared first so a creator in no module is listed with an empty path.
        path[0] = 0;
        moduleFilePathOf(reinterpret_cast<const void*>(entry.second), path, 4000);
        // The callback runs while the factory's lock is held.
        listener->classListed(this, entry.first, mzComStringC(path));
    }
    return 0;
}

void mzComDefaultClassFactory::addObject(const mzIIDS& classId, mzIUnknown* object) {
    lazyCriticalSectionLockC hold(lock_);
    objects_.emplace(classId, mzComPtrT<mzIUnknown>(object));
}

void mzComDefaultClassFactory::addCreator(const mzIIDS& classId, mzComClassCreatorF creator) {
    if (!creator) return;
    lazyCriticalSectionLockC hold(lock_);
    creators_.emplace(classId, creator);
}
