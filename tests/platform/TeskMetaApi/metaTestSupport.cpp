/*
 * Loads the meta tree library and the core library on first use and binds their exports by name,
 * keeping the handles and the interface table in function-local statics for the whole test run.
 * The tree helpers wrap each out-parameter call of the table, return its output directly and
 * ignore the result code, so a failed call shows up as null, 0, an empty string or 99. Text passes
 * through cellC, which creates a core string handle from a wide string and releases it when the
 * helper returns.
 */
#include "metaTestSupport.h"
#include "standin/testRecords.h"

namespace metatest {

namespace {

// GetProcAddress yields null for a missing export, which the callers test; the cast goes through
// void* to turn the procedure pointer into F.
template <class F>
F bind(HMODULE module, const char* name) {
    return reinterpret_cast<F>(reinterpret_cast<void*>(GetProcAddress(module, name)));
}

template <class T>
T* coreService(const char* exportName) {
    // This is a static local of a template, so each service type loads its own handle once.
    static HMODULE core = testsupport::loadTarvennLibrary(L"TeskCore");
    auto fn = bind<mzServiceExportF>(core, exportName);
    mzIUnknown* cell = nullptr;
    // A missing export leaves cell null, so the service pointer returned is null.
    if (fn) fn(&cell);
    return static_cast<T*>(cell);
}

}  // namespace

HMODULE library() {
    static HMODULE module = testsupport::loadTarvennLibrary(L"TeskMetaApi");
    return module;
}

IMetaTreeApi* api() {
    // The lambda runs once; if the export is missing, the table stays null for every later call.
    static IMetaTreeApi* table = [] {
        IMetaTreeApi* t = nullptr;
        auto fn = bind<getIMetaTreeApiF>(library(), "getIMetaTreeApi");
        if (fn) fn(&t);
        return t;
    }();
    return table;
}

mzIStringService* strings() { return coreService<mzIStringService>("getStringService"); }
mzIVariantService* variants() { return coreService<mzIVariantService>("getVariantService"); }

int counter(const char* exportName) {
    auto fn = bind<tmTestCounterF>(library(), exportName);
    // -1 marks a missing export and lies below any count.
    return fn ? fn() : -1;
}
int liveNodes() { return counter(TM_TEST_LIVE_NODES); }
std::string lastError() {
    auto fn = bind<const char* (*)()>(library(), TM_TEST_LAST_ERROR);
    return fn ? fn() : "<no export>";
}

// The length is passed explicitly, so a text that holds a null character reaches the library
// whole.
cellC::cellC(const std::wstring& text) { strings()->createFromWide(text.data(), int(text.size()), &cell.handle); }
cellC::~cellC() {
    if (cell.handle) strings()->release(&cell.handle);
}
std::wstring cellC::text() const { return cellText(cell); }

std::wstring cellText(const mzStringCellS& cell) {
    tcWideTextS r;
    // With no handle, r stays empty, and so does the returned text.
    if (cell.handle) strings()->writeWide(cell.handle, &r);
    return r.text;
}

metaNodeH parse(const std::wstring& text) {
    cellC t(text);
    metaNodeH root = nullptr;
    api()->parseText(t, &root);
    return root;
}

std::wstring writeText(metaNodeH node, int alone) {
    cellC out;
    api()->writeText(node, alone, 0, out);
    return out.text();
}

std::wstring valueText(metaNodeH node, int alone) {
    cellC out;
    api()->valueText(node, alone, 0, out);
    return out.text();
}

metaNodeH keyNode(const std::wstring& key) {
    cellC k(key);
    metaNodeH n = nullptr;
    api()->newKeyNode(k, &n);
    return n;
}

metaNodeH stringNode(const std::wstring& value) {
    cellC v(value);
    metaNodeH n = nullptr;
    api()->newStringNode(v, &n);
    return n;
}

metaNodeH doubleNode(double value) {
    metaNodeH n = nullptr;
    api()->newDoubleNode(value, &n);
    return n;
}

metaNodeH firstChild(metaNodeH node) {
    metaNodeH n = nullptr;
    api()->getFirstChild(node, &n);
    return n;
}

metaNodeH next(metaNodeH node) {
    metaNodeH n = nullptr;
    api()->getNext(node, &n);
    return n;
}

metaNodeH parentOf(metaNodeH node) {
    metaNodeH n = nullptr;
    api()->getParent(node, &n);
    return n;
}

std::wstring keyOf(metaNodeH node) {
    bool has = false;
    api()->hasKey(node, &has);
    // A node whose key is the text ~ reads the same as a keyless one.
    if (!has) return L"~";
    cellC k;
    api()->getKey(node, k);
    return k.text();
}

std::wstring chainKeys(metaNodeH node) {
    std::wstring s;
    for (metaNodeH n = node; n; n = next(n)) s += (s.empty() ? L"" : L" ") + keyOf(n);
    return s;
}

std::wstring childKeys(metaNodeH node) { return chainKeys(firstChild(node)); }

uint32_t stamp() {
    uint32_t s = 0;
    api()->getStamp(&s);
    return s;
}

uint64_t idOf(metaNodeH node) {
    uint64_t id = 0;
    api()->getId(node, &id);
    return id;
}

int32_t numberOf(metaNodeH node) {
    int32_t n = 0;
    api()->getNodeNumber(node, &n);
    return n;
}

int compareTrees(metaNodeH a, metaNodeH b, int flags) {
    int r = 99;
    api()->compare(a, b, flags, &r);
    return r;
}

int compareChains(metaNodeH a, metaNodeH b, int flags) {
    int r = 99;
    api()->compareAlt(a, b, flags, &r);
    return r;
}

void release(metaNodeH node) {
    if (node) api()->release(node);
}

std::wstring examplePath(const wchar_t* name) {
    // For a directory /src/ex and bracket.meta this builds Z:\src\ex\bracket.meta, with every
    // slash turned into a backslash.
    std::wstring w = L"Z:" + testsupport::widen(VELARIX_EXAMPLES_UNIX_DIR) + L"/" + name;
    for (auto& c : w)
        if (c == L'/') c = L'\\';
    return w;
}

}  // namespace metatest
