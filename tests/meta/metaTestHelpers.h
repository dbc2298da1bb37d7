// Shared helpers of the view layer tests: the stand-in library's test
// counters, trees from text, and the keys of a node's children.
#pragma once

#include <windows.h>

#include <string>

#include "metaObject.h"
#include "tesk/IMetaTreeApi.h"

namespace metatest {

// A counter export of the tree library (TM_TEST_...); the library is bound
// first. -1 when the export is missing.
inline int counter(const char* exportName) {
    getMetaTreeApi();
    HMODULE module = GetModuleHandleW(L"TeskMetaApi.dll");
    auto fn = reinterpret_cast<tmTestCounterF>(reinterpret_cast<void (*)()>(GetProcAddress(module, exportName)));
    return fn ? fn() : -1;
}
inline int liveNodes() { return counter(TM_TEST_LIVE_NODES); }
inline int nextCalls() { return counter(TM_TEST_NEXT_CALLS); }

// An owning view of the tree parsed from text.
inline metaObjectC parsed(const char* text) { return metaObjectC(metaParseTextS{}, mzComStringC(text), 1, 0); }

inline std::string keyOf(metaTreePtrT node) {
    if (!node) return "<null>";
    if (!metaTreeHasKey(node)) return "~";
    return node.getKey().toStdString();
}

// Keys of the children, joined by spaces ("~" for a node without a key).
inline std::string childKeys(metaTreePtrT node) {
    std::string out;
    for (metaTreePtrT c = node.getFirstChild(); c; c = c.getNext()) out += (out.empty() ? "" : " ") + keyOf(c);
    return out;
}
inline std::string childKeys(const metaObjectC& view) { return childKeys(view.getTreePtr()); }

// The tree as one line of text.
inline std::string textOf(metaTreePtrT node) {
    mzComStringC text = metaTreeWriteText(node, 1, 0);
    std::string s = text.toStdString();
    std::string out;
    bool space = false;
    for (char c : s) {
        if (c == '\r' || c == '\n' || c == ' ' || c == '\t') {
            space = !out.empty();
            continue;
        }
        if (space) out += ' ';
        space = false;
        out += c;
    }
    return out;
}

}  // namespace metatest
