// The interface table of the meta tree library stand-in (export
// "getIMetaTreeApi") and its test instrumentation exports.
#include <windows.h>
#include <xmmintrin.h>

#include <string>

#include "coreServices.h"
#include "metaCompare.h"
#include "metaNode.h"
#include "metaText.h"
#include "tesk/IMetaTreeApi.h"

using namespace metatree;

namespace {

// The calling thread's last error text, in a slot of the system's
// thread-local storage that DllMain empties when a thread ends. Not a
// thread_local object: one with a destructor makes the C++ runtime keep
// its thread-exit destructors under a key of the threads library, and the
// deletion of that key when the library is unloaded at process exit waited
// for ever after several threads had used it.
DWORD lastErrorSlot = TlsAlloc();

// Creates the thread's string on first use and parks it in the slot, so later calls on the same
// thread return the same text until dropLastErrorText frees it.
std::string& lastErrorText() {
    auto* text = static_cast<std::string*>(TlsGetValue(lastErrorSlot));
    if (!text) {
        text = new std::string();
        TlsSetValue(lastErrorSlot, text);
    }
    return *text;
}

// Returns at once once the slot has been freed at process detach, where lastErrorSlot is set to
// TLS_OUT_OF_INDEXES.
void dropLastErrorText() {
    if (lastErrorSlot == TLS_OUT_OF_INDEXES) return;
    delete static_cast<std::string*>(TlsGetValue(lastErrorSlot));
    TlsSetValue(lastErrorSlot, nullptr);
}

// Converts in two passes: the first asks for the byte count and the second fills the string. An
// empty input or a failed count gives an empty string.
std::string utf8(const std::wstring& w) {
    if (w.empty()) return {};
    int n = WideCharToMultiByte(CP_UTF8, 0, w.data(), int(w.size()), nullptr, 0, nullptr, nullptr);
    std::string s(size_t(n > 0 ? n : 0), '\0');
    if (n > 0) WideCharToMultiByte(CP_UTF8, 0, w.data(), int(w.size()), s.data(), n, nullptr, nullptr);
    return s;
}

// A node argument: null is an ordinary "no node"; anything else must be a
// live node of this library.
bool live(metaNodeH h, const char* operation) {
    // Null is refused without a complaint, so callers fail quietly on null but report a stale or
    // foreign handle through complain.
    if (!h) return false;
    if (isNode(h)) return true;
    complain("%s: the argument is not a live node", operation);
    return false;
}

// A node that is to be linked must head an unattached chain, and the place it
// goes to must not lie inside the chain itself.
bool linkable(metaNodeS* node, metaNodeS* target, const char* operation) {
    // Only the parent is checked. A node with a previous sibling but no parent passes, and the
    // linking calls then cut it off with cutFromPrevious.
    if (node->parent) {
        complain("%s: the node is still attached to a parent; detach it first", operation);
        return false;
    }
    // For example, appending a node to one of its own descendants would make a cycle, so it is
    // refused.
    if (chainContains(node, target)) {
        complain("%s: the target lies inside the chain being linked", operation);
        return false;
    }
    return true;
}

// Closes the handle at scope end unless it is INVALID_HANDLE_VALUE, so each early return in
// loadTree and saveTree still closes the file.
struct fileHandleC {
    HANDLE h;
    explicit fileHandleC(HANDLE handle) : h(handle) {}
    ~fileHandleC() {
        if (h != INVALID_HANDLE_VALUE) CloseHandle(h);
    }
};

// 1 GiB: this keeps the size within the int that MultiByteToWideChar takes and the DWORD of a
// single ReadFile.
constexpr LONGLONG kMaxFileBytes = 1LL << 30;

metaNodeS* loadTree(const std::wstring& path) {
    // The prefix is built first but is used only by the failures after the empty-name check, for
    // example "file 'a.txt': cannot be read".
    std::string where = "file '" + utf8(path) + "': ";
    if (path.empty()) {
        lastErrorText() = "no file name given";
        return nullptr;
    }
    fileHandleC file(CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                                 FILE_ATTRIBUTE_NORMAL, nullptr));
    if (file.h == INVALID_HANDLE_VALUE) {
        lastErrorText() = where + "cannot be opened (error " + std::to_string(GetLastError()) + ")";
        return nullptr;
    }
    LARGE_INTEGER size;
    // A failed size query and an oversized file share one message.
    if (!GetFileSizeEx(file.h, &size) || size.QuadPart > kMaxFileBytes) {
        lastErrorText() = where + "too large or unreadable";
        return nullptr;
    }
    std::string bytes(size_t(size.QuadPart), '\0');
    DWORD done = 0;
    size_t total = 0;
    // ReadFile may return fewer bytes than asked, so the loop reads on until the buffer is full. A
    // zero-byte read, meaning the file ended sooner than its size said, ends the loop and is
    // reported below.
    while (total < bytes.size()) {
        if (!ReadFile(file.h, bytes.data() + total, DWORD(bytes.size() - total), &done, nullptr) || done == 0) break;
        total += done;
    }
    if (total != bytes.size()) {
        lastErrorText() = where + "cannot be read";
        return nullptr;
    }
    // Skips a UTF-8 byte order mark. On a file shorter than three bytes the compare simply does
    // not match.
    size_t start = bytes.compare(0, 3, "\xEF\xBB\xBF") == 0 ? 3 : 0;
    std::wstring text;
    if (bytes.size() > start) {
        // MB_ERR_INVALID_CHARS makes any invalid UTF-8 sequence fail the count, which is reported
        // as not UTF-8. An empty file, or one holding only the mark, goes to the parser as empty
        // text.
        int n = MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, bytes.data() + start, int(bytes.size() - start), nullptr, 0);
        if (n <= 0) {
            lastErrorText() = where + "is not UTF-8 text";
            return nullptr;
        }
        text.resize(size_t(n));
        MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, bytes.data() + start, int(bytes.size() - start), text.data(), n);
    }
    // parseText writes its own message into the thread's error text. On failure the file prefix is
    // put in front of that message.
    metaNodeS* root = parseText(text, lastErrorText());
    if (!root) lastErrorText() = where + lastErrorText();
    return root;
}

// Writes the text beside the target first and then moves it into place, so
// that a failed write leaves an existing file as it was.
bool saveTree(const std::wstring& path, const std::wstring& text) {
    if (path.empty()) return false;
    std::string bytes = utf8(text);
    // For example, "tree.txt" is written first as "tree.txt.partial"; CREATE_ALWAYS overwrites any
    // leftover partial file.
    std::wstring temp = path + L".partial";
    bool written = false;
    {
        fileHandleC file(CreateFileW(temp.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
        if (file.h == INVALID_HANDLE_VALUE) return false;
        size_t total = 0;
        DWORD done = 0;
        while (total < bytes.size()) {
            // Writes at most 1 GiB per WriteFile so that each chunk fits the DWORD count.
            DWORD chunk = DWORD(bytes.size() - total < (1u << 30) ? bytes.size() - total : (1u << 30));
            if (!WriteFile(file.h, bytes.data() + total, chunk, &done, nullptr) || done == 0) break;
            total += done;
        }
        // Leaving this scope closes the handle before the move; the file was opened with no
        // sharing.
        written = total == bytes.size();
    }
    // MOVEFILE_WRITE_THROUGH makes the call return only after the move is flushed. On any failure
    // the partial file is deleted and the target is left alone.
    if (written && MoveFileExW(temp.c_str(), path.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) return true;
    DeleteFileW(temp.c_str());
    return false;
}

// Takes ownership of a new chain. With no out cell the chain is freed at once and 1 is returned,
// so a constructor called with a null cell does not keep the node.
unsigned handOut(metaNodeS* n, metaNodeH* out) {
    if (!out) {
        freeChain(n);
        return 1;
    }
    *out = n;
    return 0;
}

// A walk that is handed a node mostly goes on to its next sibling or its
// first child: both are fetched ahead while the caller looks at the node, so
// that a walk over a tree larger than the processor's caches does not wait
// for each node in turn. (A fetch ahead never faults, not even for null.)
// The plain layout fetches nothing ahead.
void fetchAhead(const metaNodeS* n) {
#ifndef TESK_META_PLAIN_LAYOUT
    if (!n) return;
    _mm_prefetch(reinterpret_cast<const char*>(n->next), _MM_HINT_T0);
    _mm_prefetch(reinterpret_cast<const char*>(n->firstChild), _MM_HINT_T0);
#else
    (void)n;
#endif
}

// Serves the five navigation calls through a pointer to member, for example &metaNodeS::next for
// getNext. A null or dead node sets out to null and returns 1. A live node with no such link
// returns 0 with out null.
unsigned navigate(metaNodeH node, metaNodeH* out, metaNodeS* metaNodeS::*link, const char* operation) {
    countCall();
    if (!out) return 1;
    if (!live(node, operation)) {
        *out = nullptr;
        return 1;
    }
    *out = node->*link;
    fetchAhead(*out);
    return 0;
}

// Each reserved slot of the table answers 1 and complains, naming its slot number.
unsigned missing(int slot) {
    countCall();
    complain("IMetaTreeApi operation %d is not offered by this library", slot);
    return 1;
}

// The table is the single static object handed out by getIMetaTreeApi, so reference counting does
// nothing: AddRef and Release always answer 1.
struct metaTreeApiC final : IMetaTreeApi {
    unsigned QueryInterface(const mzIIDS& id, mzIUnknown** cell) override {
        countCall();
        if (!cell) return 1;
        if (!id.equalsName("mzIUnknown") && !id.equalsName("IMetaTreeApi")) return 1;
        // Releases the interface the cell held before putting this one there. No AddRef follows,
        // since counting does nothing here.
        if (*cell) (*cell)->Release();
        *cell = this;
        return 0;
    }
    int AddRef() override {
        countCall();
        return 1;
    }
    int Release() override {
        countCall();
        return 1;
    }

    unsigned getStamp(uint32_t* out) override {
        countCall();
        if (!out) return 1;
        *out = stamp();
        return 0;
    }
    unsigned unused4() override { return missing(4); }
    unsigned unused5() override { return missing(5); }
    unsigned unused6() override { return missing(6); }
    unsigned loadFile(const mzStringCellS& path, metaNodeH* out) override {
        countCall();
        if (!out) return 1;
        *out = nullptr;
        // On failure, loadTree leaves the reason in the thread's error text, where
        // tmTestLastErrorText can read it.
        metaNodeS* root = loadTree(readCell(path));
        return root ? handOut(root, out) : 1;
    }
    unsigned unused8() override { return missing(8); }
    unsigned parseText(const mzStringCellS& text, metaNodeH* out) override {
        countCall();
        if (!out) return 1;
        *out = nullptr;
        metaNodeS* root = metatree::parseText(readCell(text), lastErrorText());
        return root ? handOut(root, out) : 1;
    }
    unsigned unused10() override { return missing(10); }
    // result is cleared first and becomes 1 only when the file was replaced. a == 0 picks the
    // first form of writeText, and the last argument false gives the same text as writeText below,
    // not valueText.
    unsigned saveFile(metaNodeH node, const mzStringCellS& path, int a, int b, int* result) override {
        countCall();
        if (result) *result = 0;
        if (!live(node, "saveFile")) return 1;
        bool ok = saveTree(readCell(path), metatree::writeText(node, a == 0, false));
        if (result) *result = ok ? 1 : 0;
        return ok ? 0 : 1;
    }
    unsigned valueText(metaNodeH node, int a, int b, mzStringCellS& out) override {
        countCall();
        if (!live(node, "valueText")) return 1;
        return writeCell(out, metatree::writeText(node, a == 0, true)) ? 0 : 1;
    }
    unsigned writeText(metaNodeH node, int a, int b, mzStringCellS& out) override {
        countCall();
        if (!live(node, "writeText")) return 1;
        return writeCell(out, metatree::writeText(node, a == 0, false)) ? 0 : 1;
    }
    unsigned appendText(metaNodeH node, mzStringCellS& out) override {
        countCall();
        if (!live(node, "appendText")) return 1;
        // Appends the headText of the node to whatever the caller's cell already holds.
        return appendCell(out, headText(node)) ? 0 : 1;
    }
    unsigned unused15() override { return missing(15); }
    unsigned unused16() override { return missing(16); }
    unsigned copySingle(metaNodeH node, metaNodeH* out) override {
        countCall();
        if (!out || !live(node, "copySingle")) return 1;
        // copySingle and the two deep copies each count in copyCalls, which tmTestCopyCallCount
        // reports.
        ++copyCalls;
        return handOut(copyOne(node), out);
    }
    unsigned newKeyNode(const mzStringCellS& key, metaNodeH* out) override {
        countCall();
        if (!out) return 1;
        metaNodeS* n = metatree::newNode();
        n->setKey(readCell(key));
        return handOut(n, out);
    }
    // An int node is a number node that holds a double; for example, 7 is stored as 7.0. setInt
    // below does the same.
    unsigned newIntNode(int value, metaNodeH* out) override { return newDoubleNode(double(value), out); }
    unsigned newDoubleNode(double value, metaNodeH* out) override {
        countCall();
        if (!out) return 1;
        metaNodeS* n = metatree::newNode();
        n->kind = metaNodeS::kNumber;
        n->value = value;
        return handOut(n, out);
    }
    unsigned newStringNode(const mzStringCellS& value, metaNodeH* out) override {
        countCall();
        if (!out) return 1;
        metaNodeS* n = metatree::newNode();
        n->kind = metaNodeS::kString;
        n->text = readCell(value);
        return handOut(n, out);
    }
    unsigned newNode(metaNodeH* out) override {
        countCall();
        if (!out) return 1;
        return handOut(metatree::newNode(), out);
    }
    unsigned release(metaNodeH node) override {
        countCall();
        if (!live(node, "release")) return 1;
        // Only an unattached chain head can be released. A node with a parent or a previous
        // sibling is refused, and the message names which one.
        if (node->parent || node->prev) {
            complain("release: the node is still attached to a %s; detach it first",
                     node->parent ? "parent" : "previous sibling");
            return 1;
        }
        freeChain(node);
        touch();
        return 0;
    }
    unsigned hasKey(metaNodeH node, bool* out) override {
        countCall();
        if (!out) return 1;
        // out is false for a dead node as well as for one without a key; only the return code
        // tells the two apart.
        bool ok = live(node, "hasKey");
        *out = ok && node->hasKey;
        return ok ? 0 : 1;
    }
    unsigned hasString(metaNodeH node, bool* out) override {
        countCall();
        if (!out) return 1;
        bool ok = live(node, "hasString");
        *out = ok && node->kind == metaNodeS::kString;
        return ok ? 0 : 1;
    }
    unsigned hasNumber(metaNodeH node, bool* out) override {
        countCall();
        if (!out) return 1;
        bool ok = live(node, "hasNumber");
        *out = ok && node->kind == metaNodeS::kNumber;
        return ok ? 0 : 1;
    }
    unsigned getKey(metaNodeH node, mzStringCellS& out) override {
        countCall();
        // A node without a key fails with 1 and leaves the caller's cell as it was.
        if (!live(node, "getKey") || !node->hasKey) return 1;
        return writeCell(out, *node->key) ? 0 : 1;
    }
    unsigned getString(metaNodeH node, mzStringCellS& out) override {
        countCall();
        if (!live(node, "getString") || node->kind != metaNodeS::kString) return 1;
        return writeCell(out, node->text) ? 0 : 1;
    }
    unsigned getDouble(metaNodeH node, double* out) override {
        countCall();
        if (!out || !live(node, "getDouble") || node->kind != metaNodeS::kNumber) return 1;
        *out = node->value;
        return 0;
    }
    unsigned unused30() override { return missing(30); }
    unsigned getLocation(metaNodeH node, uint32_t* out) override {
        countCall();
        if (!out || !live(node, "getLocation")) return 1;
        *out = node->location;
        return 0;
    }
    unsigned setKey(metaNodeH node, const mzStringCellS& key) override {
        countCall();
        if (!live(node, "setKey")) return 1;
        node->setKey(readCell(key));
        touch();
        return 0;
    }
    unsigned setInt(metaNodeH node, int value) override { return setDouble(node, double(value)); }
    unsigned setDouble(metaNodeH node, double value) override {
        countCall();
        if (!live(node, "setDouble")) return 1;
        // Only a string node holds text: a number's write stays in the
        // node's first cache line.
        if (node->kind == metaNodeS::kString) node->text.clear();
        node->kind = metaNodeS::kNumber;
        node->value = value;
        touch();
        return 0;
    }
    unsigned setString(metaNodeH node, const mzStringCellS& value) override {
        countCall();
        if (!live(node, "setString")) return 1;
        node->kind = metaNodeS::kString;
        node->text = readCell(value);
        touch();
        return 0;
    }
    unsigned unused36() override { return missing(36); }
    // Both nodes must be live; copyValueOnto then does the copy and the change is marked with
    // touch.
    unsigned copyValue(metaNodeH target, metaNodeH source) override {
        countCall();
        if (!live(target, "copyValue") || !live(source, "copyValue")) return 1;
        copyValueOnto(target, source);
        touch();
        return 0;
    }
    unsigned query(metaNodeH pattern, metaNodeH first, int mode, metaNodeH* out) override {
        countCall();
        if (!out || !live(pattern, "query")) return 1;
        // Only mode 1 is handled. A null first is success with a null result, while a non-null
        // first must be live.
        if (mode != 1) {
            complain("query: mode %d is not offered (only mode 1)", mode);
            return 1;
        }
        if (first && !live(first, "query")) return 1;
        *out = first ? const_cast<metaNodeS*>(queryFirst(pattern, first)) : nullptr;
        fetchAhead(*out);
        return 0;
    }
    unsigned compareValue(metaNodeH a, metaNodeH b, int flags, int* out) override {
        countCall();
        if (!out || !live(a, "compareValue") || !live(b, "compareValue")) return 1;
        *out = compareValues(a, b);
        return 0;
    }
    unsigned unused40() override { return missing(40); }
    unsigned unused41() override { return missing(41); }
    unsigned getId(metaNodeH node, uint64_t* out) override {
        countCall();
        if (!out || !live(node, "getId")) return 1;
        *out = node->id;
        return 0;
    }
    unsigned unused43() override { return missing(43); }
    unsigned unused44() override { return missing(44); }
    unsigned copy(metaNodeH node, metaNodeH* out) override {
        countCall();
        if (!out || !live(node, "copy")) return 1;
        ++copyCalls;
        // The two deep copies differ only in the flag passed to copyDeep.
        return handOut(copyDeep(node, true), out);
    }
    unsigned copyAlt(metaNodeH node, metaNodeH* out) override {
        countCall();
        if (!out || !live(node, "copyAlt")) return 1;
        ++copyCalls;
        return handOut(copyDeep(node, false), out);
    }
    unsigned getParent(metaNodeH node, metaNodeH* out) override { return navigate(node, out, &metaNodeS::parent, "getParent"); }
    unsigned unused48() override { return missing(48); }
    unsigned getNext(metaNodeH node, metaNodeH* out) override {
        ++nextCalls;
        return navigate(node, out, &metaNodeS::next, "getNext");
    }
    unsigned getPrevious(metaNodeH node, metaNodeH* out) override { return navigate(node, out, &metaNodeS::prev, "getPrevious"); }
    unsigned getFirstChild(metaNodeH node, metaNodeH* out) override {
        return navigate(node, out, &metaNodeS::firstChild, "getFirstChild");
    }
    unsigned getLastChild(metaNodeH node, metaNodeH* out) override {
        return navigate(node, out, &metaNodeS::lastChild, "getLastChild");
    }
    unsigned unused53() override { return missing(53); }
    unsigned compare(metaNodeH a, metaNodeH b, int flags, int* out) override {
        countCall();
        if (!out || !live(a, "compare") || !live(b, "compare")) return 1;
        *out = compareTrees(a, b, (flags & 1) != 0, false);
        return 0;
    }
    unsigned detach(metaNodeH node, metaNodeH* out) override {
        countCall();
        if (!live(node, "detach")) return 1;
        unlink(node);
        touch();
        // out is optional; the detached node is handed back when it is given.
        if (out) *out = node;
        return 0;
    }
    unsigned unused56() override { return missing(56); }
    unsigned countFrom(metaNodeH node, int* out) override {
        countCall();
        if (!out) return 1;
        int count = 0;
        // Counts the node and its following siblings along next; for example, the second of three
        // siblings gives 2. A dead node gives 0 but the call still returns 0.
        if (live(node, "countFrom"))
            for (metaNodeS* n = node; n; n = n->next) ++count;
        *out = count;
        return 0;
    }
    unsigned unused58() override { return missing(58); }
    unsigned clear(metaNodeH node) override {
        countCall();
        if (!live(node, "clear")) return 1;
        // The children are unhooked before they are freed, so the node never points at freed
        // memory. The key is kept; only the children and the value go.
        metaNodeS* children = node->firstChild;
        node->firstChild = node->lastChild = nullptr;
        freeChain(children);
        node->kind = metaNodeS::kNone;
        node->text.clear();
        node->value = 0.0;
        node->raw = 0;
        touch();
        return 0;
    }
    unsigned insertFirst(metaNodeH node, metaNodeH parent) override {
        countCall();
        if (!live(node, "insertFirst") || !live(parent, "insertFirst") || !linkable(node, parent, "insertFirst")) return 1;
        // Cuts the node off from any previous sibling, so it and the siblings after it are linked
        // in as one chain.
        cutFromPrevious(node);
        linkChain(node, parent, nullptr, parent->firstChild);
        touch();
        return 0;
    }
    unsigned chainAfter(metaNodeH node, metaNodeH previous) override { return linkAfter(node, previous, "chainAfter"); }
    unsigned insertAfter(metaNodeH node, metaNodeH sibling) override { return linkAfter(node, sibling, "insertAfter"); }
    unsigned insertBefore(metaNodeH node, metaNodeH sibling) override {
        countCall();
        if (!live(node, "insertBefore") || !live(sibling, "insertBefore") || !linkable(node, sibling, "insertBefore")) return 1;
        cutFromPrevious(node);
        // A sibling at the head of its list has a null prev, and a sibling with no parent passes a
        // null parent to linkChain.
        linkChain(node, sibling->parent, sibling->prev, sibling);
        touch();
        return 0;
    }
    unsigned append(metaNodeH child, metaNodeH parent) override {
        countCall();
        if (!live(child, "append") || !live(parent, "append") || !linkable(child, parent, "append")) return 1;
        cutFromPrevious(child);
        linkChain(child, parent, parent->lastChild, nullptr);
        touch();
        return 0;
    }
    unsigned newKeyNodeA(const char* key, metaNodeH* out) override {
        countCall();
        if (!out) return 1;
        metaNodeS* n = metatree::newNode();
        std::wstring text;
        if (key && *key) {
            // Length -1 makes the count include the terminator, which the second resize drops; for
            // example, "ab" gives len 3 and a key of two characters. A null or empty key still
            // makes a key node, with an empty key.
            int len = MultiByteToWideChar(CP_ACP, 0, key, -1, nullptr, 0);
            if (len > 1) {
                text.resize(size_t(len));
                MultiByteToWideChar(CP_ACP, 0, key, -1, text.data(), len);
                text.resize(size_t(len - 1));
            }
        }
        n->setKey(text);
        return handOut(n, out);
    }
    unsigned nth(metaNodeH first, int index, metaNodeH* out) override {
        countCall();
        if (!out) return 1;
        *out = nullptr;
        if (!live(first, "nth")) return 1;
        // A negative index returns success with a null result. An index past the end also gives
        // null; for example, index 2 on a chain of two nodes.
        if (index < 0) return 0;
        metaNodeS* n = first;
        for (int i = 0; n && i < index; ++i) n = n->next;
        *out = n;
        return 0;
    }
    unsigned newChildAt(metaNodeH parent, const mzStringCellS& key, int position, metaNodeH* out) override {
        countCall();
        // Position -1 appends at the end, and 0 or more inserts before that child. A position past
        // the last child also appends, because before becomes null and the new node links after
        // lastChild. out is optional.
        if (!live(parent, "newChildAt") || position < -1) return 1;
        metaNodeS* before = nullptr;
        if (position >= 0) {
            before = parent->firstChild;
            for (int i = 0; before && i < position; ++i) before = before->next;
        }
        metaNodeS* n = metatree::newNode();
        n->setKey(readCell(key));
        linkChain(n, parent, before ? before->prev : parent->lastChild, before);
        touch();
        if (out) *out = n;
        return 0;
    }
    unsigned unused68() override { return missing(68); }
    unsigned unused69() override { return missing(69); }
    unsigned unused70() override { return missing(70); }
    unsigned unused71() override { return missing(71); }
    unsigned unused72() override { return missing(72); }
    unsigned hasRaw(metaNodeH node, bool* out) override {
        countCall();
        if (!out) return 1;
        bool ok = live(node, "hasRaw");
        *out = ok && node->kind == metaNodeS::kRaw;
        return ok ? 0 : 1;
    }
    unsigned getVariant(metaNodeH node, mzVariantCellS& out) override {
        countCall();
        mzIVariantService* v = variantService();
        if (!v || !live(node, "getVariant")) return 1;
        // Creates the caller's variant when the cell is null. A raw value goes in as an int64, and
        // a node with no value clears the variant.
        if (!out.handle && v->createEmpty(&out.handle)) return 1;
        switch (node->kind) {
        case metaNodeS::kRaw: return v->setInt64(out.handle, int64_t(node->raw));
        case metaNodeS::kNumber: return v->setDouble(out.handle, node->value);
        case metaNodeS::kString: {
            mzStringCellS text{nullptr};
            if (!writeCell(text, node->text)) return 1;
            unsigned rc = v->setString(out.handle, &text);
            // The temporary string is released after setString, whatever that call returned.
            stringService()->release(&text.handle);
            return rc;
        }
        case metaNodeS::kNone: break;
        }
        return v->clear(out.handle);
    }
    unsigned setRaw(metaNodeH node, uint64_t value) override {
        countCall();
        if (!live(node, "setRaw")) return 1;
        // Same as setDouble: the text is emptied only when the node held a string, before the kind
        // changes.
        if (node->kind == metaNodeS::kString) node->text.clear();
        node->kind = metaNodeS::kRaw;
        node->raw = value;
        touch();
        return 0;
    }
    unsigned getNodeNumber(metaNodeH node, int32_t* out) override {
        countCall();
        if (!out || !live(node, "getNodeNumber")) return 1;
        *out = node->number;
        return 0;
    }
    unsigned compareAlt(metaNodeH a, metaNodeH b, int flags, int* out) override {
        countCall();
        if (!out || !live(a, "compareAlt") || !live(b, "compareAlt")) return 1;
        *out = compareTrees(a, b, (flags & 1) != 0, true);
        return 0;
    }

private:
    unsigned linkAfter(metaNodeH node, metaNodeH sibling, const char* operation) {
        countCall();
        // Shared by chainAfter and insertAfter, which therefore behave the same apart from the
        // operation name in complaints.
        if (!live(node, operation) || !live(sibling, operation) || !linkable(node, sibling, operation)) return 1;
        cutFromPrevious(node);
        linkChain(node, sibling->parent, sibling, sibling->next);
        touch();
        return 0;
    }
};

}  // namespace

namespace {
std::atomic<int> apiExportCalls{0};
}  // namespace

extern "C" {

__declspec(dllexport) void getIMetaTreeApi(IMetaTreeApi** cell) {
    // Every caller gets the same static table; apiExportCalls counts the requests, and
    // tmTestGetApiCallCount reports that count.
    static metaTreeApiC api;
    ++apiExportCalls;
    if (cell) *cell = &api;
}

// These test exports read counters kept elsewhere in the library, each at the moment of the call.
__declspec(dllexport) int tmTestLiveNodeCount() { return liveNodes.load(); }
__declspec(dllexport) int tmTestCopyCallCount() { return copyCalls.load(); }
__declspec(dllexport) int tmTestGetNextCallCount() { return nextCalls.load(); }
__declspec(dllexport) int tmTestGetApiCallCount() { return apiExportCalls.load(); }
__declspec(dllexport) int tmTestInterfaceCallCount() { return int(interfaceCalls.load()); }
#ifdef TESK_META_PLAIN_LAYOUT
__declspec(dllexport) const char* tmTestNodeLayout() { return "plain"; }
#else
__declspec(dllexport) const char* tmTestNodeLayout() { return "packed"; }
#endif
__declspec(dllexport) int tmTestMaxNestingDepth() { return kMaxNesting; }
// The calling thread's own text. The pointer stays valid until that thread's next error or its
// exit.
__declspec(dllexport) const char* tmTestLastErrorText() { return lastErrorText().c_str(); }

BOOL WINAPI DllMain(HINSTANCE, DWORD reason, LPVOID reserved) {
    // A thread that ends normally frees its error text here.
    if (reason == DLL_THREAD_DETACH) dropLastErrorText();
    // At process exit (reserved set) other threads are gone without their
    // detach: their texts go with the process.
    if (reason == DLL_PROCESS_DETACH && !reserved) {
        dropLastErrorText();
        // Marks the slot as freed, so any later dropLastErrorText returns without touching it.
        TlsFree(lastErrorSlot);
        lastErrorSlot = TLS_OUT_OF_INDEXES;
    }
    return TRUE;
}

}  // extern "C"
