/*
 * Wraps the tree service interface, which is bound lazily from a module export, in free functions
 * and node methods. Every call goes through call, which succeeds only when the interface exists
 * and the operation returns 0. Outputs start as null, 0 or an empty string, so a failed call
 * yields those. Wrappers that change a tree first notify the thread's current journal, if one is
 * open. Linking, detaching and releasing also report their outcome to it, or let it take the
 * action over.
 */
#include "metaTreeApi.h"

#include <string>

#include "metaKeys.h"
#include "metaTreeJournal.h"
#include "startupError.h"
#include "startupLoader.h"

namespace {

// Nothing is bound here; the module and export are looked up on the first get.
metaTreeServiceC metaTreeService(L"TeskMetaApi", "getIMetaTreeApi");

// The interface, or null; every wrapper goes through it.
template <class OpF>
bool call(OpF&& op) {
    IMetaTreeApi* api = getMetaTreeApi();
    // A missing interface and a nonzero result both count as failure.
    return api && op(api) == 0;
}

metaTreePtrT navigate(metaTreePtrT node, unsigned (IMetaTreeApi::*read)(metaNodeH, metaNodeH*)) {
    // Starts null, so a failed navigation gives a null node.
    metaNodeH out = nullptr;
    call([&](IMetaTreeApi* api) { return (api->*read)(node.node(), &out); });
    return out;
}

// A link of the unattached chain from first on, noted by the thread's
// journal when one is open.
template <class OpF>
bool linking(metaTreePtrT first, OpF&& op) {
    metaTreeJournalC* journal = metaTreeJournalC::current();
    // The journal is told before the link and then whether it happened, so it can record only
    // links that took place.
    if (journal) journal->beforeLink(first);
    bool done = call(op);
    if (journal) journal->linked(done);
    return done;
}

bool test(metaTreePtrT node, unsigned (IMetaTreeApi::*kind)(metaNodeH, bool*)) {
    bool out = false;
    // False both when the call fails and when the answer is no; callers cannot tell these apart.
    return call([&](IMetaTreeApi* api) { return (api->*kind)(node.node(), &out); }) && out;
}

}  // namespace

IMetaTreeApi* metaTreeServiceC::get() {
    // Fast path once bound; the acquire pairs with the release store below.
    IMetaTreeApi* api = api_.load(std::memory_order_acquire);
    if (api) return api;
    if (bindModuleExport(moduleName_, exportName_, &slot_)) {
        // Through the generic function type, which converts to any other.
        auto generic = reinterpret_cast<void (*)()>(std::atomic_ref<FARPROC>(slot_).load(std::memory_order_acquire));
        IMetaTreeApi* cell = nullptr;
        reinterpret_cast<getIMetaTreeApiF>(generic)(&cell);
        if (cell) {
            // Every thread that gets here stores the same pointer.
            api_.store(cell, std::memory_order_release);
            return cell;
        }
    }
    // Reached when binding fails or the factory gives no interface. api_ stays null, so the next
    // get tries again.
    std::string text = "Error Load Service:";
    text += exportName_ ? exportName_ : "";
    showFatalStartupError(text.c_str());
    return nullptr;
}

IMetaTreeApi* getMetaTreeApi() { return metaTreeService.get(); }

// ---------------------------------------------------------------------------
// metaTreePtrT

mzComStringC metaTreePtrT::getKey() const {
    mzComStringC key;
    // A null or keyless node gives an empty key without calling the service.
    if (!node_ || !metaTreeHasKey(*this)) return key;
    call([&](IMetaTreeApi* api) { return api->getKey(node_, *key.cell()); });
    return key;
}

metaTreePtrT metaTreePtrT::getFirstChild() const { return navigate(*this, &IMetaTreeApi::getFirstChild); }
metaTreePtrT metaTreePtrT::getLastChild() const { return navigate(*this, &IMetaTreeApi::getLastChild); }
metaTreePtrT metaTreePtrT::getNext() const { return navigate(*this, &IMetaTreeApi::getNext); }
metaTreePtrT metaTreePtrT::getPrevious() const { return navigate(*this, &IMetaTreeApi::getPrevious); }
metaTreePtrT metaTreePtrT::getParent() const {
    // Unlike the other navigations, a null node never reaches the service here.
    if (!node_) return metaTreePtrT();
    return navigate(*this, &IMetaTreeApi::getParent);
}

bool metaTreePtrT::hasKey() const { return node_ && metaTreeHasKey(*this); }

bool metaTreePtrT::appendChild(const metaTreePtrT& child, const metaTreePtrT& parent) {
    return child && parent && metaTreeAppend(child, parent);
}

metaTreePtrT metaTreePtrT::detach(const metaTreePtrT& node) {
    if (!node) return metaTreePtrT();
    metaTreeJournalC* journal = metaTreeJournalC::current();
    // noted records whether the journal took an entry, so only such an entry is withdrawn on
    // failure.
    bool noted = journal && journal->beforeDetach(node);
    metaNodeH reported = nullptr;
    if (!call([&](IMetaTreeApi* api) { return api->detach(node.node(), &reported); })) {
        // Withdraws the journal entry for a detach that did not happen.
        if (noted) journal->dropDetach();
        return metaTreePtrT();
    }
    // Returns the node the service reports, not necessarily the argument.
    return reported;
}

// ---------------------------------------------------------------------------
// Wrappers

uint32_t metaTreeGetStamp() {
    uint32_t stamp = 0;
    call([&](IMetaTreeApi* api) { return api->getStamp(&stamp); });
    return stamp;
}

metaTreePtrT metaTreeLoadFile(const mzComStringC& path) {
    metaNodeH root = nullptr;
    call([&](IMetaTreeApi* api) { return api->loadFile(*path.cell(), &root); });
    return root;
}

metaTreePtrT metaTreeParseText(const mzComStringC& text) {
    metaNodeH root = nullptr;
    call([&](IMetaTreeApi* api) { return api->parseText(*text.cell(), &root); });
    return root;
}

int metaTreeSaveFile(metaTreePtrT node, const mzComStringC& path, int a, int b) {
    int result = 0;
    // result stays 0 when the interface is missing or the call fails.
    call([&](IMetaTreeApi* api) { return api->saveFile(node.node(), *path.cell(), a, b, &result); });
    return result;
}

mzComStringC metaTreeWriteText(metaTreePtrT node, int a, int b) {
    mzComStringC text;
    call([&](IMetaTreeApi* api) { return api->writeText(node.node(), a, b, *text.cell()); });
    return text;
}

mzComStringC metaTreeValueText(metaTreePtrT node, int a, int b) {
    mzComStringC text;
    call([&](IMetaTreeApi* api) { return api->valueText(node.node(), a, b, *text.cell()); });
    return text;
}

metaTreePtrT metaTreeNewNode() {
    metaNodeH out = nullptr;
    call([&](IMetaTreeApi* api) { return api->newNode(&out); });
    return out;
}

metaTreePtrT metaTreeNewKeyNode(const mzComStringC& key) {
    metaNodeH out = nullptr;
    call([&](IMetaTreeApi* api) { return api->newKeyNode(*key.cell(), &out); });
    return out;
}

metaTreePtrT metaTreeNewIntNode(int value) {
    metaNodeH out = nullptr;
    call([&](IMetaTreeApi* api) { return api->newIntNode(value, &out); });
    return out;
}

metaTreePtrT metaTreeNewDoubleNode(double value) {
    metaNodeH out = nullptr;
    call([&](IMetaTreeApi* api) { return api->newDoubleNode(value, &out); });
    return out;
}

metaTreePtrT metaTreeNewStringNode(const mzComStringC& value) {
    metaNodeH out = nullptr;
    call([&](IMetaTreeApi* api) { return api->newStringNode(*value.cell(), &out); });
    return out;
}

metaTreePtrT metaTreeNewRawNode(uint64_t value) {
    metaTreePtrT node = metaTreeNewNode();
    // A node whose value cannot be set is released, so a failure leaves no unattached node behind.
    if (node && !metaTreeSetRaw(node, value)) {
        metaTreeRelease(node);
        return metaTreePtrT();
    }
    return node;
}

metaTreePtrT metaTreeNewChildAt(metaTreePtrT parent, const mzComStringC& key, int position) {
    metaNodeH out = nullptr;
    metaTreeJournalC* journal = metaTreeJournalC::current();
    if (journal) journal->beforeChild();
    call([&](IMetaTreeApi* api) { return api->newChildAt(parent.node(), *key.cell(), position, &out); });
    // madeChild is sent only when a node was actually created; beforeChild was sent either way.
    if (journal && out) journal->madeChild(out);
    return out;
}

metaTreePtrT metaTreeCopySingle(metaTreePtrT node) {
    metaNodeH out = nullptr;
    call([&](IMetaTreeApi* api) { return api->copySingle(node.node(), &out); });
    return out;
}

metaTreePtrT metaTreeCopy(metaTreePtrT node, bool withSiblings) {
    metaNodeH out = nullptr;
    // withSiblings chooses between the two copy operations of the service.
    call([&](IMetaTreeApi* api) { return withSiblings ? api->copy(node.node(), &out) : api->copyAlt(node.node(), &out); });
    return out;
}

void metaTreeRelease(metaTreePtrT node) {
    if (metaTreeJournalC* journal = node ? metaTreeJournalC::current() : nullptr)
        if (journal->putOffRelease(node)) return;
    if (node) call([&](IMetaTreeApi* api) { return api->release(node.node()); });
}

bool metaTreeHasKey(metaTreePtrT node) { return test(node, &IMetaTreeApi::hasKey); }
// A matcher is built per call; to test many nodes against one key, use one metaTreeKeyMatcherC.
bool metaTreeKeyEquals(metaTreePtrT node, const mzComStringC& key) { return metaTreeKeyMatcherC(key).matches(node); }

// The library fails getKey for a node without a key and leaves the cell
// alone, so a failed read never compares the previous candidate's key.
bool metaTreeReadKey(metaTreePtrT node, mzComStringC& cell) {
    return node && call([&](IMetaTreeApi* api) { return api->getKey(node.node(), *cell.cell()); });
}

void metaTreeFirstChildrenWithKeys(metaTreePtrT parent, const mzComStringC* const keys[], int count,
                                   metaTreePtrT out[]) {
    // All slots are cleared first, so keys not found come back null.
    for (int i = 0; i < count; ++i) out[i] = metaTreePtrT();
    // The walk stops once every slot is filled. A null entry in keys is never filled, so it keeps
    // the walk going to the last child.
    int missing = count;
    mzComStringC text = mzComStringC::adoptHandle(nullptr);  // made by the first read
    for (metaTreePtrT child = parent ? parent.getFirstChild() : metaTreePtrT(); child && missing > 0;
         child = child.getNext()) {
        // Keyless children are skipped.
        if (!metaTreeReadKey(child, text)) continue;
        for (int i = 0; i < count; ++i) {
            // Each slot takes the first matching child. For keys {A, B} and children A, A, B, the
            // result is the first A and B. A child matching equal keys fills every such slot.
            if (out[i] || !keys[i] || text != *keys[i]) continue;
            out[i] = child;
            --missing;
        }
    }
}

// text_ is reused as the read cell across calls.
bool metaTreeKeyMatcherC::matches(metaTreePtrT node) { return metaTreeReadKey(node, text_) && text_ == key_; }

metaTreePtrT metaTreeKeyMatcherC::findFrom(metaTreePtrT first) {
    metaTreePtrT node = first;
    while (node && !matches(node)) node = node.getNext();
    return node;
}
bool metaTreeHasString(metaTreePtrT node) { return test(node, &IMetaTreeApi::hasString); }
bool metaTreeHasNumber(metaTreePtrT node) { return test(node, &IMetaTreeApi::hasNumber); }
bool metaTreeHasRaw(metaTreePtrT node) { return test(node, &IMetaTreeApi::hasRaw); }

bool metaTreeGetString(metaTreePtrT node, mzComStringC& out) {
    return call([&](IMetaTreeApi* api) { return api->getString(node.node(), *out.cell()); });
}

bool metaTreeGetDouble(metaTreePtrT node, double* out) {
    // A null output pointer fails without calling the service.
    return out && call([&](IMetaTreeApi* api) { return api->getDouble(node.node(), out); });
}

bool metaTreeGetVariant(metaTreePtrT node, mzComVariantC& out) {
    return call([&](IMetaTreeApi* api) { return api->getVariant(node.node(), *out.cell()); });
}

int32_t metaTreeGetNodeNumber(metaTreePtrT node) {
    int32_t number = 0;
    // A null node gives 0 without calling the service.
    if (node) call([&](IMetaTreeApi* api) { return api->getNodeNumber(node.node(), &number); });
    return number;
}

bool metaTreeSetKey(metaTreePtrT node, const mzComStringC& key) {
    // The journal is notified before the change, even if the call then fails.
    if (metaTreeJournalC* journal = metaTreeJournalC::current()) journal->beforeKey(node);
    return call([&](IMetaTreeApi* api) { return api->setKey(node.node(), *key.cell()); });
}

bool metaTreeSetInt(metaTreePtrT node, int value) {
    if (metaTreeJournalC* journal = metaTreeJournalC::current()) journal->beforeValue(node);
    return call([&](IMetaTreeApi* api) { return api->setInt(node.node(), value); });
}

bool metaTreeSetDouble(metaTreePtrT node, double value) {
    if (metaTreeJournalC* journal = metaTreeJournalC::current()) journal->beforeValue(node);
    return call([&](IMetaTreeApi* api) { return api->setDouble(node.node(), value); });
}

bool metaTreeSetDoubleOver(metaTreePtrT node, double old, double value) {
    // Gives the journal the caller's old value instead of letting it read the node.
    if (metaTreeJournalC* journal = metaTreeJournalC::current()) journal->beforeNumber(node, old);
    return call([&](IMetaTreeApi* api) { return api->setDouble(node.node(), value); });
}

bool metaTreeReadNumbers(metaTreePtrT list, metaTreePtrT nodes[], double numbers[], unsigned n) {
    // Talks to the interface directly so the whole list is read with one interface lookup.
    IMetaTreeApi* api = list ? getMetaTreeApi() : nullptr;
    if (!api) return false;
    unsigned read = 0;
    metaNodeH child = nullptr;
    api->getFirstChild(list.node(), &child);
    while (child) {
        // Fails when there are more than n children or when any child is not a number; arrays may
        // be partly written by then.
        if (read == n || api->getDouble(child, &numbers[read]) != 0) return false;
        nodes[read++] = child;
        metaNodeH next = nullptr;
        api->getNext(child, &next);
        child = next;
    }
    // Fewer than n children also fail: with n = 3 and two children, read ends at 2.
    return read == n;
}

void metaTreeSetDoublesOver(const metaTreePtrT nodes[], const double old[], const double values[], unsigned n) {
    metaTreeJournalC* journal = metaTreeJournalC::current();
    IMetaTreeApi* api = getMetaTreeApi();
    for (unsigned i = 0; i < n; ++i) {
        // Each node is reported before its change; results from setDouble are not checked.
        if (journal) journal->beforeNumber(nodes[i], old[i]);
        if (api) api->setDouble(nodes[i].node(), values[i]);
    }
}

bool metaTreeSetString(metaTreePtrT node, const mzComStringC& value) {
    if (metaTreeJournalC* journal = metaTreeJournalC::current()) journal->beforeValue(node);
    return call([&](IMetaTreeApi* api) { return api->setString(node.node(), *value.cell()); });
}

bool metaTreeSetRaw(metaTreePtrT node, uint64_t value) {
    if (metaTreeJournalC* journal = metaTreeJournalC::current()) journal->beforeValue(node);
    return call([&](IMetaTreeApi* api) { return api->setRaw(node.node(), value); });
}

bool metaTreeCopyValue(metaTreePtrT target, metaTreePtrT source) {
    // Only the target is reported, since only it changes.
    if (metaTreeJournalC* journal = metaTreeJournalC::current()) journal->beforeValue(target);
    return call([&](IMetaTreeApi* api) { return api->copyValue(target.node(), source.node()); });
}

bool metaTreeClear(metaTreePtrT node) {
    if (metaTreeJournalC* journal = metaTreeJournalC::current()) journal->beforeClear(node);
    return call([&](IMetaTreeApi* api) { return api->clear(node.node()); });
}

metaTreePtrT metaTreeQuery(metaTreePtrT pattern, metaTreePtrT first, int mode) {
    metaNodeH out = nullptr;
    call([&](IMetaTreeApi* api) { return api->query(pattern.node(), first.node(), mode, &out); });
    return out;
}

int metaTreeCompare(metaTreePtrT a, metaTreePtrT b, int flags) {
    int out = 0;
    call([&](IMetaTreeApi* api) { return api->compare(a.node(), b.node(), flags, &out); });
    return out;
}

int metaTreeCompareAlt(metaTreePtrT a, metaTreePtrT b, int flags) {
    int out = 0;
    call([&](IMetaTreeApi* api) { return api->compareAlt(a.node(), b.node(), flags, &out); });
    return out;
}

bool metaTreeDetach(metaTreePtrT node) {
    metaTreeJournalC* journal = metaTreeJournalC::current();
    bool noted = journal && journal->beforeDetach(node);
    metaNodeH out = nullptr;
    bool done = call([&](IMetaTreeApi* api) { return api->detach(node.node(), &out); });
    // Withdraws the journal entry for a detach that did not happen.
    if (noted && !done) journal->dropDetach();
    return done;
}

bool metaTreeRemove(metaTreePtrT node) {
    // The node is released only after a successful detach, and the journal may still put the
    // release off.
    if (!node || !metaTreeDetach(node)) return false;
    metaTreeRelease(node);
    return true;
}

int metaTreeCountFrom(metaTreePtrT node) {
    int count = 0;
    call([&](IMetaTreeApi* api) { return api->countFrom(node.node(), &count); });
    return count;
}

metaTreePtrT metaTreeNth(metaTreePtrT first, int index) {
    metaNodeH out = nullptr;
    call([&](IMetaTreeApi* api) { return api->nth(first.node(), index, &out); });
    return out;
}

bool metaTreeInsertFirst(metaTreePtrT node, metaTreePtrT parent) {
    // The inserted node is passed to the journal as the first node of the chain being linked.
    return linking(node, [&](IMetaTreeApi* api) { return api->insertFirst(node.node(), parent.node()); });
}

bool metaTreeInsertAfter(metaTreePtrT node, metaTreePtrT sibling) {
    return linking(node, [&](IMetaTreeApi* api) { return api->insertAfter(node.node(), sibling.node()); });
}

bool metaTreeInsertBefore(metaTreePtrT node, metaTreePtrT sibling) {
    return linking(node, [&](IMetaTreeApi* api) { return api->insertBefore(node.node(), sibling.node()); });
}

bool metaTreeAppend(metaTreePtrT child, metaTreePtrT parent) {
    return linking(child, [&](IMetaTreeApi* api) { return api->append(child.node(), parent.node()); });
}

bool metaTreeChainAfter(metaTreePtrT node, metaTreePtrT previous) {
    return linking(node, [&](IMetaTreeApi* api) { return api->chainAfter(node.node(), previous.node()); });
}

uint64_t metaTreeGetId(metaTreePtrT node) {
    uint64_t id = 0;
    // 0 for a null node or a failed call, which references store as no target.
    if (node) call([&](IMetaTreeApi* api) { return api->getId(node.node(), &id); });
    return id;
}

uint32_t metaTreeGetLocation(metaTreePtrT node) {
    uint32_t location = 0;
    if (node) call([&](IMetaTreeApi* api) { return api->getLocation(node.node(), &location); });
    return location;
}

bool metaTreeAppendText(metaTreePtrT node, mzComStringC& out) {
    // Appends the node's own text to out, which the subtree CRC uses for each node.
    return node && call([&](IMetaTreeApi* api) { return api->appendText(node.node(), *out.cell()); });
}

// Zero-based index by linear scan; -1 for a null node or one without a parent. The third child
// gives 2.
int metaTreeIndexInParent(metaTreePtrT node) {
    metaTreePtrT parent = node ? node.getParent() : metaTreePtrT();
    if (!parent) return -1;
    int index = 0;
    for (metaTreePtrT child = parent.getFirstChild(); child; child = child.getNext(), ++index)
        if (child == node) return index;
    return -1;
}
