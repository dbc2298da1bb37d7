#include "metaObjectRef.h"

#include <vector>

#include "baseRuntime.h"
#include "metaNodeIndex.h"
#include "threadSlots.h"

namespace {

// ---------------------------------------------------------------------------
// Per-thread pass state

struct refPassStateS {
    metaTreePtrT root;    // the root of the pass last re-rooted to
    metaNodeIndexC index;  // rooted at root
    // By position - 1: whether the node lies inside a reference's stored
    // value. Filled when the index is first built after re-rooting.
    std::vector<uint8_t> storage;
    bool storageMarked = false;
};

void destroyPassState(void* value) { delete static_cast<refPassStateS*>(value); }

unsigned passSlot = 0;

void freePassStateSlot() { mzTlsFree(passSlot); }

// Allocated by the first caller, at the latest when the library loads (the
// static below), and released when the library unloads.
unsigned passStateSlot() {
    static const bool allocated = [] {
        passSlot = mzTlsAlloc(&destroyPassState);
        registerGlobalCleanup(&freePassStateSlot, 0);
        return true;
    }();
    (void)allocated;
    return passSlot;
}

[[maybe_unused]] const unsigned passSlotAtLoad = passStateSlot();

refPassStateS& passState() {
    void** cell = mzTlsValue(passStateSlot());
    if (!*cell) *cell = new refPassStateS();
    return *static_cast<refPassStateS*>(*cell);
}

// Re-roots the thread's index when the pass root is not the one remembered.
refPassStateS& passStateFor(metaTreePtrT root) {
    refPassStateS& state = passState();
    if (!(state.root == root)) {
        state.index.setRoot(root);
        state.root = root;
        state.storage.clear();
        state.storageMarked = false;
    }
    return state;
}

// The nodes below node.
int countDescendants(metaTreePtrT node) {
    int count = 0;
    metaTreePtrT first = node.getFirstChild();
    if (!first) return 0;
    std::vector<metaTreePtrT> stack{first};
    while (!stack.empty()) {
        metaTreePtrT n = stack.back();
        stack.pop_back();
        ++count;
        if (metaTreePtrT next = n.getNext()) stack.push_back(next);
        if (metaTreePtrT child = n.getFirstChild()) stack.push_back(child);
    }
    return count;
}

bool isReferenceNode(metaTreePtrT node) { return dynamic_cast<metaObjectRefC*>(getCustomStorage(node)) != nullptr; }

// Marks, in the index's walk order, the nodes below a "REFTRGPTR" child of
// a reference: the stored values, which resolving rewrites.
void markStorage(refPassStateS& state) {
    state.storageMarked = true;
    state.storage.assign(size_t(state.index.nodeCount()), 0);
    for (int position = 1; position <= state.index.nodeCount(); ++position) {
        metaTreePtrT node = state.index.nodeAt(position, 0);
        if (!metaTreeKeyEquals(node, mRefTargetPtrC::typeKey()) || !isReferenceNode(node.getParent())) continue;
        // The node's subtree follows it in the walk order.
        int below = countDescendants(node);
        for (int i = position + 1; i <= position + below && i <= state.index.nodeCount(); ++i)
            state.storage[size_t(i - 1)] = 1;
    }
}

void putLittleEndian(uint8_t* bytes, uint64_t value, int n) {
    for (int i = 0; i < n; ++i) bytes[i] = uint8_t(value >> (8 * i));
}

uint64_t takeLittleEndian(const uint8_t* bytes, int n) {
    uint64_t value = 0;
    for (int i = 0; i < n; ++i) value |= uint64_t(bytes[i]) << (8 * i);
    return value;
}

}  // namespace

// ---------------------------------------------------------------------------
// The value

mRefTargetPtrC metaObjectRefC::getTargetPtr() const {
    metaObjectC& self = const_cast<metaObjectRefC&>(*this);
    return mRefTargetPtrC(self.getOrCreateChild(mRefTargetPtrC::typeKey()), 0);
}

uint64_t metaObjectRefC::storedId() const {
    uint8_t bytes[8] = {};
    if (getTargetPtr().get(bytes, 8) < 0) return 0;
    return takeLittleEndian(bytes, 8);
}

metaTreePtrT metaObjectRefC::getTarget() const {
    if (!isValid()) return metaTreePtrT();
    uint64_t id = storedId();
    if (id == 0) return metaTreePtrT();
    return metaNodeIndexC::searchIdNear(getTreePtr(), id, metaTreePtrT());
}

metaTreePtrT metaObjectRefC::findTarget(int up, int down) const {
    if (!isValid()) return metaTreePtrT();
    uint64_t id = storedId();
    if (id == 0) return metaTreePtrT();
    return metaNodeIndexC::searchIdAround(getTreePtr(), up, down, id);
}

void metaObjectRefC::setTarget(metaTreePtrT node) {
    if (!isValid()) return;
    uint8_t bytes[8];
    putLittleEndian(bytes, metaTreeGetId(node), 8);
    getTargetPtr().set(bytes, 8, 0);
}

int metaObjectRefC::getPosition() const {
    if (!isValid()) return 0;
    uint8_t bytes[4] = {};
    if (getTargetPtr().get(bytes, 4) < 0) return 0;
    return int(int32_t(uint32_t(takeLittleEndian(bytes, 4))));
}

void metaObjectRefC::setPosition(int position) {
    if (!isValid()) return;
    uint8_t bytes[4];
    putLittleEndian(bytes, uint32_t(position), 4);
    getTargetPtr().set(bytes, 4, 0);
}

bool metaObjectRefC::hasCanonicalValue() const {
    metaTreePtrT value = findChild(mRefTargetPtrC::typeKey());
    if (!value) return false;
    static const char* const keys[] = {"CODE", "SIZE", "DATA"};
    metaTreePtrT child = value.getFirstChild();
    for (const char* key : keys) {
        if (!metaTreeKeyEquals(child, mzComStringC(key))) return false;
        metaTreePtrT leaf = child.getFirstChild();
        if (!leaf || leaf.getNext() || leaf.getFirstChild() || metaTreeHasKey(leaf)) return false;
        child = child.getNext();
    }
    return !child;
}

// ---------------------------------------------------------------------------
// The passes

int metaObjectRefC::beginResolve(metaTreePtrT) {
    passState().root = metaTreePtrT();
    return 1;
}

int metaObjectRefC::resolve(metaTreePtrT root) {
    refPassStateS& state = passStateFor(root);
    int position = getPosition();
    metaTreePtrT target = state.index.nodeAt(position, 0);
    // The storage marks are taken on the first lookup after re-rooting,
    // before this pass has rewritten any stored value.
    if (!state.storageMarked) markStorage(state);
    if (target && size_t(position - 1) < state.storage.size() && state.storage[size_t(position - 1)])
        target = metaTreePtrT();
    setTarget(target);
    return 1;
}

int metaObjectRefC::beginCopy(metaTreePtrT) {
    passState().root = metaTreePtrT();
    // The copy gets a value of exactly this shape; a reference of another
    // shape would make the written tree longer or shorter than the source
    // from here on and shift every later position.
    if (isValid() && !hasCanonicalValue()) {
        uint8_t bytes[8];
        putLittleEndian(bytes, storedId(), 8);
        getTargetPtr().set(bytes, 8, 0);
    }
    return 1;
}

metaTreePtrT metaObjectRefC::copyFor(metaTreePtrT root) {
    refPassStateS& state = passStateFor(root);
    metaTreePtrT target = getTarget();
    int position = target ? state.index.positionOf(target, 0) : 0;
    metaTreePtrT copy = copyNode(1);
    if (!copy) return metaTreePtrT();
    metaObjectRefC written(copy, 0);
    written.setPosition(position);
    return copy;
}

unsigned metaReferencePassSlot() { return passStateSlot(); }
