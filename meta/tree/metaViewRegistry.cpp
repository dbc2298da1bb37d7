#include "metaViewRegistry.h"

#include "mzComLog.h"

metaObjectInterfaceHlpGlbC::metaObjectInterfaceHlpGlbC() : mzComServerStateEventC(-5000) {
    initIfServerRunning();
}

metaObjectInterfaceHlpGlbC::~metaObjectInterfaceHlpGlbC() { clearMaps(); }

int metaObjectInterfaceHlpGlbC::getInterfaceIndex(const char* interfaceClassName) {
    std::string name = interfaceClassName ? interfaceClassName : "";
    rwSpinLockGuardC hold(lock_, rwSpinLockGuardC::exclusive);
    for (size_t i = 0; i < names_.size(); ++i)
        if (names_[i] == name) return int(i);
    names_.push_back(name);
    interfaces_.emplace_back();
    return int(names_.size() - 1);
}

bool metaObjectInterfaceHlpGlbC::registerHelper(int index, metaHelperFactoryF factory) {
    rwSpinLockGuardC hold(lock_, rwSpinLockGuardC::exclusive);
    if (!factory || index < 0 || size_t(index) >= interfaces_.size()) return false;
    interfaces_[size_t(index)].factories.push_back(factory);
    return true;
}

int metaObjectInterfaceHlpGlbC::interfaceCount() {
    rwSpinLockGuardC hold(lock_, rwSpinLockGuardC::shared);
    return int(names_.size());
}

namespace {

// The calling thread's last hit of each of the first interfaces: the map
// entry (whose key was made once, when the maps were built) and the
// generation of the maps it belongs to. A walk over many nodes of one key
// then compares each key once instead of searching the map.
struct lastHitS {
    unsigned generation;
    const std::pair<const mzComStringC, metaObjectInterfaceHlpC*>* entry;
};
constexpr size_t kRememberedInterfaces = 32;
thread_local lastHitS lastHits[kRememberedInterfaces];

// Moves whenever maps are built or cleared (under the registry's exclusive
// lock), for the life of the process.
unsigned mapsGeneration = 1;

}  // namespace

namespace {

// The level of the registry's error records: a program built without the
// view layer's table cannot dispatch a single view operation.
constexpr int kRegistryErrorLevel = 50000;

[[noreturn]] void failWithoutViewTable(const std::string& interfaceName, const mzComStringC& key) {
    std::string text = "no table of view classes is registered (the program does not link velarix_meta): the "
                       "lookup of \"" +
                       key.toStdString() + "\" under \"" + interfaceName + "\" cannot be answered";
    if (logChannelAllows(logChannelCodetrack, kRegistryErrorLevel))
        logChannelWrite(logChannelCodetrack, kRegistryErrorLevel, "meta\\tree\\metaViewRegistry",
                        "metaObjectC *__cdecl metaObjectInterfaceHlpGlbC::findPrototype(int,const mzComStringC &)",
                        __LINE__, mzComStringC(text.c_str(), -1));
    throw metaViewTableMissingC(text);
}

}  // namespace

void metaObjectInterfaceHlpGlbC::viewTableRegistered() {
    rwSpinLockGuardC hold(lock_, rwSpinLockGuardC::exclusive);
    viewTable_ = true;
}

bool metaObjectInterfaceHlpGlbC::hasViewTable() {
    rwSpinLockGuardC hold(lock_, rwSpinLockGuardC::shared);
    return viewTable_;
}

metaObjectC* metaObjectInterfaceHlpGlbC::findPrototype(int index, const mzComStringC& key) {
    rwSpinLockGuardC hold(lock_, rwSpinLockGuardC::shared);
    if (!viewTable_) {
        std::string name = index >= 0 && size_t(index) < names_.size() ? names_[size_t(index)] : "?";
        hold.release();
        failWithoutViewTable(name, key);
    }
    if (!built_) {
        hold.release();
        buildMaps();
        return findPrototype(index, key);
    }
    if (index < 0 || size_t(index) >= interfaces_.size()) return nullptr;
    lastHitS* hit = size_t(index) < kRememberedInterfaces ? &lastHits[index] : nullptr;
    if (hit && hit->generation == mapsGeneration && hit->entry && hit->entry->first == key)
        return hit->entry->second->getPrototype();
    const auto& map = interfaces_[size_t(index)].map;
    auto found = map.find(key);
    if (found == map.end()) return nullptr;
    if (hit) *hit = lastHitS{mapsGeneration, &*found};
    return found->second->getPrototype();
}

void metaObjectInterfaceHlpGlbC::buildMaps() {
    rwSpinLockGuardC hold(lock_, rwSpinLockGuardC::exclusive);
    if (built_) return;  // another thread built them meanwhile
    for (interfaceS& entry : interfaces_) {
        for (metaHelperFactoryF factory : entry.factories) {
            metaObjectInterfaceHlpC* helper = factory();
            if (!helper) continue;
            metaObjectInterfaceHlpC*& slot = entry.map[helper->typeKey()];
            delete slot;  // a later registration for the same key wins
            slot = helper;
        }
    }
    ++mapsGeneration;
    built_ = true;
}

void metaObjectInterfaceHlpGlbC::clearMaps() {
    rwSpinLockGuardC hold(lock_, rwSpinLockGuardC::exclusive);
    if (!built_) return;
    built_ = false;
    ++mapsGeneration;
    for (interfaceS& entry : interfaces_) {
        for (auto& pair : entry.map) delete pair.second;
        entry.map.clear();
    }
}

unsigned metaObjectInterfaceHlpGlbC::serverDone() {
    clearMaps();
    return 0;
}

int metaInterfaceIndex(int& cachedIndex, const char* interfaceClassName) {
    if (cachedIndex == -1) cachedIndex = metaObjectInterfaceHlpGlbC::getInstance()->getInterfaceIndex(interfaceClassName);
    return cachedIndex;
}
