// The stand-in engine's driver of the class factories registered with it:
// creation by class ID and the listing of classes with the engine's change
// counter, each started by a test through an export. The listing callback
// records what every factory reports.
#include <windows.h>

#include <atomic>
#include <mutex>
#include <string>
#include <vector>

#include "services.h"
#include "standin/classFactoryDriver.h"
#include "tesk/stringService.h"

namespace teskcore {

// Defined by the engine: the registered class factories in registration
// order, each with an added reference for the caller.
std::vector<mzIUnknown*> registeredClassObjects();

// The shape of the listing callback as a factory calls it: its first own
// operation receives each class. A reference parameter and a pointer pass
// the same way. External linkage, so that the compiler cannot assume it
// knows every object behind it.
struct classListCallbackLikeI : mzIUnknown {
    virtual unsigned classListed(mzIUnknown* factory, const mzIIDS& classId, const mzStringCellS* modulePath) = 0;  // 3
};

// The factory's interface as the driver calls it.
struct drivenFactoryLikeI : mzIUnknown {
    virtual unsigned createInstance(mzIUnknown* outer, const mzIIDS& classId, mzIUnknown** cell) = 0;  // 3
    virtual unsigned listClasses(mzIUnknown* callback, int* changeCounter) = 0;                        // 4
};

namespace {

struct listedS {
    mzIUnknown* factory;
    mzIIDS classId;
    std::wstring modulePath;
};

std::mutex recordLock;
std::vector<listedS> listed;
// The engine's change counter; it lives as long as the process, so a
// factory that keeps it too long writes here instead of into freed memory,
// and a test sees the write.
alignas(4) int changeCounter = 0;

class recordingCallbackC final : public classListCallbackLikeI {
public:
    unsigned QueryInterface(const mzIIDS& id, mzIUnknown** cell) override {
        if (!cell || !id.equalsName("mzIUnknown")) return 1;
        mzIUnknown* old = *cell;
        *cell = this;
        if (old) old->Release();
        return 0;
    }
    int AddRef() override { return 1; }
    int Release() override { return 1; }
    unsigned classListed(mzIUnknown* factory, const mzIIDS& classId, const mzStringCellS* modulePath) override {
        std::lock_guard<std::mutex> hold(recordLock);
        listed.push_back({factory, classId, cellText(modulePath)});
        return 0;
    }
};

recordingCallbackC recorder;

// The factory interface of a registered object (with a reference), or null.
drivenFactoryLikeI* factoryOf(mzIUnknown* object) {
    mzIUnknown* factory = nullptr;
    if (object->QueryInterface(mzIIDS("mzIClassFactory"), &factory) != 0 || !factory) return nullptr;
    return static_cast<drivenFactoryLikeI*>(factory);
}

}  // namespace
}  // namespace teskcore

extern "C" {

__declspec(dllexport) unsigned tcTestClassFactoryCreate(mzIUnknown* outer, const mzIIDS* classId, mzIUnknown** cell) {
    if (!classId || !cell) return 1;
    unsigned rc = 1;
    for (mzIUnknown* object : teskcore::registeredClassObjects()) {
        if (rc != 0) {
            if (teskcore::drivenFactoryLikeI* factory = teskcore::factoryOf(object)) {
                rc = factory->createInstance(outer, *classId, cell);
                factory->Release();
            }
        }
        object->Release();
    }
    return rc;
}

__declspec(dllexport) int tcTestClassFactoryList(int withCounter) {
    {
        std::lock_guard<std::mutex> hold(teskcore::recordLock);
        teskcore::listed.clear();
    }
    int asked = 0;
    for (mzIUnknown* object : teskcore::registeredClassObjects()) {
        if (teskcore::drivenFactoryLikeI* factory = teskcore::factoryOf(object)) {
            factory->listClasses(&teskcore::recorder, withCounter ? &teskcore::changeCounter : nullptr);
            factory->Release();
            ++asked;
        }
        object->Release();
    }
    return asked;
}

__declspec(dllexport) int tcTestClassFactoryCounter() {
    return std::atomic_ref<int>(teskcore::changeCounter).load();
}

__declspec(dllexport) int tcTestClassFactoryListedCount() {
    std::lock_guard<std::mutex> hold(teskcore::recordLock);
    return int(teskcore::listed.size());
}

__declspec(dllexport) int tcTestClassFactoryListed(int index, tcListedClassS* out) {
    std::lock_guard<std::mutex> hold(teskcore::recordLock);
    if (!out || index < 0 || index >= int(teskcore::listed.size())) return 1;
    const teskcore::listedS& entry = teskcore::listed[size_t(index)];
    out->factory = entry.factory;
    out->classId = entry.classId;
    size_t n = entry.modulePath.size() < 2047 ? entry.modulePath.size() : 2047;
    entry.modulePath.copy(out->modulePath, n);
    out->modulePath[n] = 0;
    return 0;
}

}  // extern "C"
