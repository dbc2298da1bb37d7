// The object engine of the core library stand-in: creation of objects by
// class name, the table of running objects with the catalog's named
// services, class factory registration, the thread marshaller, and the
// server-state blocks of the modules it is handed. It also answers the
// resource and translation registries (registries.cpp).
//
// The engine lives until the process ends, and is taken for gone once the
// library has been detached from an exiting process; its reference count is
// kept for the tests only. It never calls back into an object from inside that
// object's registration (a factory may register itself while its own
// singleton is still being built). Interface and class names are identifier
// records; named services are found ignoring letter case.
#include <windows.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "marshaller.h"
#include "registries.h"
#include "serviceObjects.h"
#include "services.h"
#include "standin/testRecords.h"
#include "xchgComponents.h"

extern "C" {
__declspec(dllexport) void tcTestServiceFail(const char* operation, int fail);
__declspec(dllexport) void tcTestMenuAddItemEx(const wchar_t* environment, const wchar_t* text, const wchar_t* help,
                                               int key, const wchar_t* parent, const wchar_t* icon);
__declspec(dllexport) void tcTestMenuSetAction(int key, const wchar_t* vbscript);
__declspec(dllexport) void tcTestConfigDirectory(const wchar_t* directory);
}

namespace teskcore {

// The component "tvntools.helpfu" (helpfuComponent.cpp), count 0.
mzIUnknown* newHelpfuComponent();
// "tvntools.pathname" (pathnameComponent.cpp) and "tvntools.geoformatmgr"
// (geoFormatManagerComponent.cpp), count 0.
mzIUnknown* newPathnameComponent();
mzIUnknown* newGeoFormatManager();

// The shapes of the add-in's interfaces the engine calls or offers. A
// reference parameter and a pointer pass the same way. They have external
// linkage: the objects behind them are built in other modules, which the
// compiler must not rule out.
struct classFactoryLikeI : mzIUnknown {
    virtual unsigned createInstance(mzIUnknown* outer, const mzIIDS& classId, mzIUnknown** cell) = 0;  // 3
    virtual unsigned listClasses(mzIUnknown* callback, int* changeCounter) = 0;                        // 4
};

namespace {

// Stores p with an added reference into an out cell, releasing what it held.
void storeInCell(mzIUnknown** cell, mzIUnknown* p) {
    if (p) p->AddRef();
    mzIUnknown* old = *cell;
    *cell = p;
    if (old) old->Release();
}

bool sameName(const mzIIDS& id, const char* name) { return id.length == 0 && std::strncmp(id.name, name, 32) == 0; }

std::string lowered(const char* text) {
    std::string s = text ? text : "";
    for (char& c : s) c = mzIIDS::foldCase(c);
    return s;
}

std::atomic<int> liveObjects{0};

// Set when the library is detached from a process that exits. From then on
// the system may unmap it at any time (it detaches the libraries in the
// reverse order of their start-up, so one loaded before this one is
// detached after it): a call into the engine then may reach code that is
// gone. The stand-in makes such a call visible: it ends the process with
// tcCallAfterExitDetachCode.
std::atomic<bool> detachedAtExit{false};

void engineStillLoaded() {
    if (detachedAtExit.load()) TerminateProcess(GetCurrentProcess(), tcCallAfterExitDetachCode);
}

// A component of the stand-in: answers "mzIUnknown" and "mzIDispatch" and
// has no members yet (every call by name fails). Deleted when its count
// returns to 0, unless it is one of the engine's named services.
class standInObjectC final : public dispatchLikeI {
public:
    // A logged object records its creation and its last release in the call
    // log (operations "createObject" and "lastRelease", text its class name).
    explicit standInObjectC(bool permanent, const wchar_t* loggedAs = nullptr)
        : permanent_(permanent), loggedAs_(loggedAs) {
        ++liveObjects;
        if (loggedAs_) recordEngineCall("createObject", this, loggedAs_, 0);
    }

    unsigned QueryInterface(const mzIIDS& id, mzIUnknown** cell) override {
        if (!cell) return 1;
        if (sameName(id, "mzIUnknown") || sameName(id, "mzIDispatch")) {
            storeInCell(cell, this);
            return 0;
        }
        return 1;
    }
    int AddRef() override { return ++count_; }
    int Release() override {
        int n = --count_;
        if (n == 0 && !permanent_) {
            --liveObjects;
            if (loggedAs_) recordEngineCall("lastRelease", this, loggedAs_, 0);
            delete this;
        }
        return n;
    }
    unsigned invokeByName(const mzStringCellS*, unsigned, const mzVariantArrayCellS*, mzVariantCellS*, mzIUnknown**) override {
        return 1;
    }

private:
    std::atomic<int> count_{0};
    bool permanent_;
    const wchar_t* loggedAs_;
};

// The thread marshaller (marshallerC) lives in marshaller.cpp.

// The catalog's named services and creatable classes offered by the stand-in.
const char* const kNamedServices[] = {
    "iface.commservice",        "iface.configservice",       "iface.contextservice", "iface.menuservice",
    "iface.cadassistdlgmgr",    "iface.xchgservice",         "iface.metaoptionservice",
    "iface.cadattributeutils",  "iface.cadconstantfactory",  "iface.cadobjectfactory", "iface.solidedge",
    "Nerrowdesk.application",   "iface.cadexportmanager",
    "iface.cadcommandmanager",
};
const char* const kClasses[] = {
    "tvntools.scriptmanager", "tvntools.matrix4x4", "tvntools.pathname", "tvntools.geoformatmgr",
};

// Runs the inits of a module's events by descending priority (equal
// priorities in construction order), skipping events unlinked meanwhile, and
// the dones in exactly the reverse order. The module's list lock is held
// while the list is read and checked and left while an event runs.
class blockRunnerC {
public:
    explicit blockRunnerC(mzServerStateBlockS* block) : block_(block) {}

    void runInits() {
        lock();
        if (state() != 0) {
            unlock();
            return;
        }
        setState(1);
        std::vector<mzServerStateEventBaseC*> events = ordered();
        for (mzServerStateEventBaseC* event : events) {
            if (!isLinked(event)) continue;
            unlock();
            event->serverInit();
            lock();
        }
        setState(2);
        unlock();
    }

    void runDones() {
        lock();
        if (state() == 0) {
            unlock();
            return;
        }
        setState(0);
        std::vector<mzServerStateEventBaseC*> events = ordered();
        for (auto it = events.rbegin(); it != events.rend(); ++it) {
            if (!isLinked(*it)) continue;
            unlock();
            (*it)->serverDone();
            lock();
        }
        unlock();
    }

private:
    void lock() {
        if (block_->lockList) block_->lockList();
    }
    void unlock() {
        if (block_->unlockList) block_->unlockList();
    }
    int32_t state() { return std::atomic_ref<int32_t>(block_->state).load(); }
    void setState(int32_t s) { std::atomic_ref<int32_t>(block_->state).store(s); }

    std::vector<mzServerStateEventBaseC*> ordered() {
        std::vector<mzServerStateEventBaseC*> events;
        for (mzServerStateEventBaseC* e = block_->oldest; e; e = e->newer) events.push_back(e);
        std::stable_sort(events.begin(), events.end(),
                         [](const mzServerStateEventBaseC* a, const mzServerStateEventBaseC* b) {
                             return a->priority > b->priority;
                         });
        return events;
    }
    bool isLinked(const mzServerStateEventBaseC* event) {
        for (mzServerStateEventBaseC* e = block_->oldest; e; e = e->newer)
            if (e == event) return true;
        return false;
    }

    mzServerStateBlockS* block_;
};

class engineC : public mzIComEngineRemote, public mzIComEngine, public mzIComEngineFactory, public mzIComEngineROT2 {
public:
    engineC() {
        for (const char* name : kNamedServices) {
            mzIUnknown* service = newNamedService(name);  // the services with state (serviceObjects.h)
            if (!service) service = newXchgNamedService(name);  // the exchange services (xchgComponents.h)
            if (!service) service = new standInObjectC(true);
            service->AddRef();
            running_.emplace(mzIIDS(name), runningS{service, nextCookie_++});
        }
        applySwitchesOfTheEnvironment();
    }

    mzIUnknown* identity() { return static_cast<mzIComEngineRemote*>(this); }

    // mzIUnknown, shared by every interface of the engine.
    unsigned QueryInterface(const mzIIDS& id, mzIUnknown** cell) override {
        engineStillLoaded();
        if (!cell) return 1;
        if (id.length != 0 || refused(id.name)) return 1;
        mzIUnknown* answer = nullptr;
        if (sameName(id, "mzIUnknown"))
            answer = identity();
        else if (sameName(id, "mzIComEngine"))
            answer = static_cast<mzIComEngine*>(this);
        else if (sameName(id, "mzIComEngineFactory"))
            answer = static_cast<mzIComEngineFactory*>(this);
        else if (sameName(id, "mzIComEngineROT") || sameName(id, "mzIComEngineROT2"))
            answer = static_cast<mzIComEngineROT2*>(this);
        else if (sameName(id, "mzIResourceRegistry"))
            answer = theResourceRegistry();
        else if (sameName(id, "mzITranslationRegistry"))
            answer = theTranslationRegistry();
        if (!answer) return 1;
        storeInCell(cell, answer);
        return 0;
    }
    int AddRef() override {
        engineStillLoaded();
        return ++count_;
    }
    int Release() override {
        engineStillLoaded();
        return --count_;
    }

    // The engine object.
    unsigned reserved3() override { return 1; }
    unsigned reserved4() override { return 1; }
    // The connection stops: what was registered through it leaves the
    // running-object table (the engine's own services stay), so no entry
    // outlives the connection and the next one registers afresh.
    unsigned disconnect(mzIUnknown**) override {
        engineStillLoaded();
        ++disconnects_;
        std::vector<mzIUnknown*> dropped;
        {
            std::lock_guard<std::recursive_mutex> hold(lock_);
            for (auto it = running_.begin(); it != running_.end();) {
                if (it->second.registered) {
                    dropped.push_back(it->second.object);
                    it = running_.erase(it);
                } else {
                    ++it;
                }
            }
        }
        for (mzIUnknown* object : dropped) object->Release();
        return 0;
    }
    unsigned attachServerState(mzServerStateBlockS* block) override {
        engineStillLoaded();
        if (!block) return 1;
        {
            std::lock_guard<std::recursive_mutex> hold(lock_);
            if (!blocks_.insert(block).second) return 1;
        }
        blockRunnerC(block).runInits();
        return 0;
    }
    unsigned detachServerState(mzServerStateBlockS* block) override {
        engineStillLoaded();
        {
            std::lock_guard<std::recursive_mutex> hold(lock_);
            if (blocks_.erase(block) == 0) return 1;
        }
        ++stops_;
        blockRunnerC(block).runDones();
        return 0;
    }

    // mzIComEngine.
    // Calls carried to this thread by the marshaller run meanwhile.
    unsigned wait(unsigned milliseconds, unsigned, int) override {
        engineStillLoaded();
        ++waits_;
        return marshallerServe(milliseconds);
    }
    unsigned startServer(mzIUnknown**, unsigned mode) override {
        engineStillLoaded();
        ++starts_;
        lastMode_ = int(mode);
        return failStart_ ? 1 : 0;
    }
    unsigned reserved5() override { return 1; }
    unsigned reserved6() override { return 1; }
    unsigned reserved7() override { return 1; }
    unsigned getFramework(mzIUnknown** cell) override {
        engineStillLoaded();
        if (!cell) return 1;
        storeInCell(cell, theServiceFramework());
        return 0;
    }

    // mzIComEngineFactory. Registration only stores the factory.
    unsigned registerClassObject(const mzIIDS& id, mzIUnknown* object, unsigned, unsigned* cookie) override {
        engineStillLoaded();
        if (!object || !cookie) return 1;
        (void)id;
        object->AddRef();
        std::lock_guard<std::recursive_mutex> hold(lock_);
        *cookie = nextCookie_++;
        factories_.emplace_back(*cookie, object);
        return 0;
    }
    unsigned revokeClassObject(unsigned cookie) override {
        engineStillLoaded();
        mzIUnknown* factory = nullptr;
        {
            std::lock_guard<std::recursive_mutex> hold(lock_);
            auto it = std::find_if(factories_.begin(), factories_.end(),
                                   [&](const auto& entry) { return entry.first == cookie; });
            if (it == factories_.end()) return 1;
            factory = it->second;
            factories_.erase(it);
        }
        factory->Release();
        return 0;
    }
    unsigned createObject(mzIUnknown* context, const mzIIDS& classId, mzIUnknown** cell) override {
        engineStillLoaded();
        if (!cell) return 1;
        logCreation("class", classId, nullptr, 0);
        if (mzIUnknown* object = substitute(classId)) {
            storeInCell(cell, object);
            object->Release();
            return 0;
        }
        if (classId.length == 0 && !refused(classId.name)) {
            if (classId.equalsName("mzISystemMarshaller")) {
                storeInCell(cell, &marshaller_);
                return 0;
            }
            if (classId.equalsName("MZSCR.Symbol")) {
                storeInCell(cell, newScriptSymbol());
                return 0;
            }
            if (classId.equalsName("tvntools.helpfu")) {
                storeInCell(cell, newHelpfuComponent());
                return 0;
            }
            if (classId.equalsName("tvntools.pathname")) {
                storeInCell(cell, newPathnameComponent());
                return 0;
            }
            if (classId.equalsName("tvntools.geoformatmgr")) {
                storeInCell(cell, newGeoFormatManager());
                return 0;
            }
            if (mzIUnknown* object = newServiceClassObject(classId)) {
                storeInCell(cell, object);
                return 0;
            }
            if (mzIUnknown* object = newXchgClassObject(classId)) {
                storeInCell(cell, object);
                return 0;
            }
            if (classId.equalsName("tvntools.matrix4x4")) {
                storeInCell(cell, new standInObjectC(false, L"tvntools.matrix4x4"));
                return 0;
            }
            for (const char* name : kClasses) {
                if (classId.equalsName(name)) {
                    storeInCell(cell, new standInObjectC(false));
                    return 0;
                }
            }
        }
        // The registered factories, asked outside the lock.
        std::vector<mzIUnknown*> factories;
        {
            std::lock_guard<std::recursive_mutex> hold(lock_);
            for (const auto& entry : factories_) {
                entry.second->AddRef();
                factories.push_back(entry.second);
            }
        }
        unsigned rc = 1;
        for (mzIUnknown* object : factories) {
            mzIUnknown* factory = nullptr;
            if (rc != 0 && object->QueryInterface(mzIIDS("mzIClassFactory"), &factory) == 0 && factory) {
                if (static_cast<classFactoryLikeI*>(factory)->createInstance(context, classId, cell) == 0 && *cell)
                    rc = 0;
                factory->Release();
            }
            object->Release();
        }
        return rc;
    }
    unsigned createObjectEx(void*, unsigned, void*, void*) override { return 1; }

    // mzIComEngineROT2.
    unsigned getObject(const mzIIDS& name, const mzIIDS& iid, int mode, mzIUnknown** cell) override {
        engineStillLoaded();
        if (!cell) return 1;
        logCreation("component", name, &iid, mode);
        if (mzIUnknown* object = substitute(name)) {
            unsigned rc = object->QueryInterface(iid, cell);
            object->Release();
            return rc;
        }
        if (name.length == 0 && refused(name.name)) return 1;  // a service a test made absent
        mzIUnknown* object = nullptr;
        {
            std::lock_guard<std::recursive_mutex> hold(lock_);
            auto found = running_.find(name);
            if (found == running_.end()) return 1;
            object = found->second.object;
            object->AddRef();
        }
        unsigned rc = object->QueryInterface(iid, cell);
        object->Release();
        return rc;
    }
    unsigned registerObject(mzIUnknown* object, const mzIIDS& name, int flags, unsigned* cookie) override {
        engineStillLoaded();
        if (!object || !cookie) return 1;
        std::lock_guard<std::recursive_mutex> hold(lock_);
        if (running_.count(name)) return 1;
        object->AddRef();
        *cookie = nextCookie_++;
        running_.emplace(name, runningS{object, *cookie, true, flags});
        return 0;
    }
    // The entries registered through the engine, as "<name> <flags>".
    std::vector<std::string> registeredObjects() {
        std::lock_guard<std::recursive_mutex> hold(lock_);
        std::vector<std::string> out;
        for (const auto& entry : running_)
            if (entry.second.registered)
                out.push_back(std::string(entry.first.name, strnlen(entry.first.name, 32)) + " " +
                              std::to_string(entry.second.flags));
        return out;
    }
    unsigned revokeObject(unsigned cookie) override {
        engineStillLoaded();
        mzIUnknown* object = nullptr;
        {
            std::lock_guard<std::recursive_mutex> hold(lock_);
            auto it = std::find_if(running_.begin(), running_.end(),
                                   [&](const auto& entry) { return entry.second.cookie == cookie; });
            if (it == running_.end()) return 1;
            object = it->second.object;
            running_.erase(it);
        }
        object->Release();
        return 0;
    }
    unsigned getObject2(const mzIIDS& name, const mzIIDS& iid, int mode, int, mzIUnknown** cell) override {
        return getObject(name, iid, mode, cell);
    }

    // The registered class factories in registration order, each with an
    // added reference (for the test driver of the class factories).
    std::vector<mzIUnknown*> classObjects() {
        std::lock_guard<std::recursive_mutex> hold(lock_);
        std::vector<mzIUnknown*> out;
        for (const auto& entry : factories_) {
            entry.second->AddRef();
            out.push_back(entry.second);
        }
        return out;
    }

    // Test switches and counters.
    void refuse(const char* name, bool on) {
        std::lock_guard<std::recursive_mutex> hold(lock_);
        if (!name)
            refused_.clear();
        else if (on)
            refused_.insert(lowered(name));
        else
            refused_.erase(lowered(name));
    }
    void failStart(bool on) { failStart_ = on; }
    // The switches a program that cannot reach the test exports (a host
    // that loads the catalog through an add-in) sets for the whole run:
    // TESKCORE_TEST_SWITCHES holds words separated by ";": "fail-start",
    // "refuse:<name>", "fail-call:<operation>" (tcTestServiceFail),
    // "menu-item:<list>|<text>|<help>|<key>|<parent>|<icon>"
    // (tcTestMenuAddItemEx), "menu-action:<key>|<VBScript statements>"
    // (tcTestMenuSetAction) and "config-directory:<folder>", the folder of
    // the configuration files (tcTestConfigDirectory). A malformed word is
    // left out.
    void applySwitchesOfTheEnvironment() {
        std::vector<wchar_t> buffer(8192);
        DWORD n = GetEnvironmentVariableW(L"TESKCORE_TEST_SWITCHES", buffer.data(), DWORD(buffer.size()));
        if (n == 0 || n >= buffer.size()) return;
        const std::wstring all(buffer.data(), n);
        auto fields = [](const std::wstring& text) {
            std::vector<std::wstring> out;
            size_t pos = 0;
            for (size_t bar; (bar = text.find(L'|', pos)) != std::wstring::npos; pos = bar + 1)
                out.push_back(text.substr(pos, bar - pos));
            out.push_back(text.substr(pos));
            return out;
        };
        auto after = [](const std::wstring& word, const wchar_t* prefix, std::wstring& rest) {
            const size_t length = wcslen(prefix);
            if (word.compare(0, length, prefix) != 0 || word.size() == length) return false;
            rest = word.substr(length);
            return true;
        };
        size_t pos = 0;
        while (pos <= all.size()) {
            size_t end = all.find(L';', pos);
            if (end == std::wstring::npos) end = all.size();
            const std::wstring word = all.substr(pos, end - pos);
            pos = end + 1;
            std::wstring rest;
            if (word == L"fail-start") {
                failStart_ = true;
            } else if (after(word, L"refuse:", rest)) {
                refuse(std::string(rest.begin(), rest.end()).c_str(), true);
            } else if (after(word, L"fail-call:", rest)) {
                tcTestServiceFail(std::string(rest.begin(), rest.end()).c_str(), 1);
            } else if (after(word, L"menu-item:", rest)) {
                const std::vector<std::wstring> f = fields(rest);
                if (f.size() == 6)
                    tcTestMenuAddItemEx(f[0].c_str(), f[1].c_str(), f[2].c_str(), _wtoi(f[3].c_str()), f[4].c_str(),
                                        f[5].c_str());
            } else if (after(word, L"menu-action:", rest)) {
                const size_t bar = rest.find(L'|');
                if (bar != std::wstring::npos) tcTestMenuSetAction(_wtoi(rest.substr(0, bar).c_str()), rest.c_str() + bar + 1);
            } else if (after(word, L"config-directory:", rest)) {
                tcTestConfigDirectory(rest.c_str());
            }
        }
    }
    // An object of the test's answers for the name (component or class)
    // until it is removed (null); a null name removes every one.
    void setSubstitute(const char* name, mzIUnknown* object) {
        if (object) object->AddRef();
        mzIUnknown* old = nullptr;
        std::vector<mzIUnknown*> all;
        {
            std::lock_guard<std::recursive_mutex> hold(lock_);
            if (!name) {
                for (auto& entry : substitutes_) all.push_back(entry.second);
                substitutes_.clear();
            } else {
                auto found = substitutes_.find(lowered(name));
                if (found != substitutes_.end()) {
                    old = found->second;
                    substitutes_.erase(found);
                }
                if (object) substitutes_.emplace(lowered(name), object);
            }
        }
        if (old) old->Release();
        for (mzIUnknown* each : all) each->Release();
        if (!name && object) object->Release();
    }
    void logCreations(bool on) { logCreations_ = on; }
    bool refusesName(const char* name) { return refused(name); }
    int counter(const std::string& which) {
        std::lock_guard<std::recursive_mutex> hold(lock_);
        if (which == "refs") return count_;
        if (which == "starts") return starts_;
        if (which == "stops") return stops_;
        if (which == "lastMode") return lastMode_;
        if (which == "disconnects") return disconnects_;
        if (which == "waits") return waits_;
        if (which == "attached") return int(blocks_.size());
        if (which == "marshallerFlag") return marshaller_.flag;
        if (which == "classObjects") return int(factories_.size());
        if (which == "runningObjects") return int(running_.size());
        if (which == "liveObjects") return liveObjects;
        return -1;
    }

private:
    struct runningS {
        mzIUnknown* object;
        unsigned cookie;
        bool registered = false;  // through registerObject (not one of the engine's services)
        int flags = 0;
    };
    struct idLessS {
        bool operator()(const mzIIDS& a, const mzIIDS& b) const { return a < b; }
    };

    // The test's object for the name, with an added reference; null when
    // there is none.
    mzIUnknown* substitute(const mzIIDS& id) {
        if (id.length != 0) return nullptr;
        char text[33] = {};
        std::memcpy(text, id.name, 32);
        std::lock_guard<std::recursive_mutex> hold(lock_);
        auto found = substitutes_.find(lowered(text));
        if (found == substitutes_.end()) return nullptr;
        found->second->AddRef();
        return found->second;
    }
    // A creation request by name into the call log, as
    // "<component|class>|<name>|<interface>|<mode>", while the switch is on.
    void logCreation(const char* what, const mzIIDS& name, const mzIIDS* iid, int mode) {
        if (!logCreations_) return;
        auto text = [](const mzIIDS& id) {
            char buffer[33] = {};
            std::memcpy(buffer, id.name, 32);
            return std::wstring(buffer, buffer + std::strlen(buffer));
        };
        std::wstring line = std::wstring(what, what + std::strlen(what)) + L"|" + text(name) + L"|" +
                            (iid ? text(*iid) : std::wstring()) + L"|" + std::to_wstring(mode);
        recordEngineCall("create", nullptr, line, 0);
    }

    bool refused(const char* name) {
        std::lock_guard<std::recursive_mutex> hold(lock_);
        char text[33] = {};
        std::memcpy(text, name, 32);
        return refused_.count(lowered(text)) != 0;
    }

    std::recursive_mutex lock_;
    std::atomic<int> count_{0};
    std::atomic<int> starts_{0};
    std::atomic<int> stops_{0};  // server-state lists withdrawn
    std::atomic<int> lastMode_{-1};
    std::atomic<int> disconnects_{0};
    std::atomic<int> waits_{0};  // calls of wait
    std::atomic<bool> failStart_{false};
    std::atomic<bool> logCreations_{false};
    std::map<std::string, mzIUnknown*> substitutes_;  // each with a reference
    unsigned nextCookie_ = 1;
    std::set<std::string> refused_;
    std::set<mzServerStateBlockS*> blocks_;
    std::vector<std::pair<unsigned, mzIUnknown*>> factories_;
    std::map<mzIIDS, runningS, idLessS> running_;
    marshallerC marshaller_;
};

engineC& engine() {
    static engineC* instance = new engineC();  // lives until the process ends
    return *instance;
}

std::atomic<bool> failExport{false};

}  // namespace

mzIComEngineRemote* theEngine() { return &engine(); }

bool engineRefuses(const mzIIDS& id) { return id.length == 0 && engine().refusesName(id.name); }
bool engineRefuses(const char* name) { return name && engineRefuses(mzIIDS(name)); }

std::vector<mzIUnknown*> registeredClassObjects() { return engine().classObjects(); }

unsigned engineExport(mzIUnknown** cell) {
    engineStillLoaded();
    if (!cell || failExport) return 1;
    storeInCell(cell, engine().identity());
    return 0;
}

}  // namespace teskcore

extern "C" {

// The detach from an exiting process is the one with reserved set.
BOOL WINAPI DllMain(HINSTANCE, DWORD reason, LPVOID reserved) {
    if (reason == DLL_PROCESS_DETACH && reserved) teskcore::detachedAtExit = true;
    return TRUE;
}

}  // extern "C"

// Test switches of the engine.
extern "C" {

// The engine stops answering the named interface or class (refuse 1) or
// answers it again (0); a null name answers everything again.
__declspec(dllexport) void tcTestEngineRefuse(const char* name, int refuse) {
    teskcore::engine().refuse(name, refuse != 0);
}
// From now on the named component or class is the given object (its
// queried interface for a component), until the name is given null; a null
// name removes every such object.
__declspec(dllexport) void tcTestEngineSubstitute(const char* name, mzIUnknown* object) {
    teskcore::engine().setSubstitute(name, object);
}
// Every creation request by name (component or class) is recorded in the
// call log as operation "create" while this is on (1).
__declspec(dllexport) void tcTestEngineLogCreations(int on) { teskcore::engine().logCreations(on != 0); }
// startServer fails from now on (1) or succeeds again (0).
__declspec(dllexport) void tcTestEngineFailStart(int fail) { teskcore::engine().failStart(fail != 0); }
// The export "mzComGetEngineRemote" fails from now on (1) or works again (0).
__declspec(dllexport) void tcTestEngineFailExport(int fail) { teskcore::failExport = fail != 0; }
// "refs", "starts", "stops", "lastMode", "disconnects", "waits" (calls of
// the engine's wait), "attached", "marshallerFlag", "classObjects",
// "runningObjects" or "liveObjects"; -1 for another name.
__declspec(dllexport) int tcTestEngineCounter(const char* which) {
    return teskcore::engine().counter(which ? which : "");
}
// The entries registered in the running-object table, one "<name> <flags>"
// a line; the text lives until the next call.
__declspec(dllexport) const char* tcTestEngineRegisteredObjects() {
    static std::string text;
    text.clear();
    for (const auto& line : teskcore::engine().registeredObjects()) text += line + "\n";
    return text.c_str();
}

}  // extern "C"
