// Shared helpers of the view layer tests: the stand-in library's test
// counters, trees from text, and the keys of a node's children.
#pragma once

#include <windows.h>

#include <cstddef>
#include <cstdio>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "metaObjContainer.h"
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

// Every node of the tree in document order: the same nodes, not only equal
// ones, as a check that an edit taken back left the tree's own nodes.
inline std::vector<metaNodeH> nodesOf(metaTreePtrT root) {
    std::vector<metaNodeH> out;
    metaTreeWalkPreOrder(root, true, [&](metaTreePtrT n) {
        out.push_back(n.node());
        return false;
    });
    return out;
}

// A string of the core library from 8-bit text.
inline mzComStringC str(const char* text) { return mzComStringC(text, -1); }

typedef std::vector<double> valuesT;

// The numbers of a value list node; empty for a missing node.
inline valuesT valuesOf(metaTreePtrT node) {
    if (!node) return {};
    return metaObjListValContainerT<double>(node, 0).getValues();
}

// Two lists of numbers agree in length and, value by value, within the
// tolerance.
inline void expectNear(const valuesT& actual, const valuesT& expected, double tolerance = 1e-12) {
    ASSERT_EQ(actual.size(), expected.size());
    for (size_t i = 0; i < actual.size(); ++i) EXPECT_NEAR(actual[i], expected[i], tolerance) << "value " << i;
}

// A number as text with every digit it has, for building trees.
inline std::string num(double value) {
    char text[40];
    std::snprintf(text, sizeof text, "%.17g", value);
    return text;
}

// The first node from root on (root included) with the key, in pre-order;
// null when there is none.
inline metaTreePtrT firstWithKey(metaTreePtrT root, const char* key) {
    metaTreePtrT found;
    const mzComStringC wanted(key, -1);
    metaTreeWalkPreOrder(root, true, [&](metaTreePtrT node) {
        if (!metaTreeKeyEquals(node, wanted)) return false;
        found = node;
        return true;
    });
    return found;
}

// A chain deeper than any text the tree library reads, built in memory from
// the inside out so that every link joins two small trees: `levels` trees
// of the text `level`, each holding the next one in its first node with the
// key `hole`, the innermost holding `inside`. The outermost level (inside
// itself for 0 levels); null, with nothing left alive, when a level has no
// such node or a link fails.
inline metaTreePtrT nestInLevels(metaTreePtrT inside, const char* level, const char* hole, int levels) {
    for (int i = 0; i < levels && inside; ++i) {
        metaTreePtrT next = metaTreeParseText(mzComStringC(level, -1));
        metaTreePtrT place = firstWithKey(next, hole);
        if (!place || !metaTreeAppend(inside, place)) {
            metaTreeRelease(next);
            metaTreeRelease(inside);
            return metaTreePtrT();
        }
        inside = next;
    }
    return inside;
}

// Whether the system hands the thread slot out again, that is whether it
// was freed: slots are taken until it comes back or none is left, and all
// are given back.
inline bool threadSlotIsFree(DWORD slot) {
    std::vector<DWORD> taken;
    bool found = false;
    for (int i = 0; i < 4096 && !found; ++i) {
        DWORD index = TlsAlloc();
        if (index == TLS_OUT_OF_INDEXES) break;
        taken.push_back(index);
        found = index == slot;
    }
    for (DWORD index : taken) TlsFree(index);
    return found;
}

}  // namespace metatest
