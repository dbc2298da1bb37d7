// Key helpers for passes that look many nodes up by key: a key read into
// one reused string, several keys found in one walk over the children, and
// keys made once for the life of the process.
#pragma once

#include <cstddef>

#include "metaTreeApi.h"

// Reads the node's key into cell (an existing string is reused); false, with
// cell as it was, when the node has no key or is null.
bool metaTreeReadKey(metaTreePtrT node, mzComStringC& cell);

// The first child of parent with each of the keys, found in one walk that
// reads every child's key once: out[i] is the first child whose key equals
// *keys[i] exactly, null when no child has it.
void metaTreeFirstChildrenWithKeys(metaTreePtrT parent, const mzComStringC* const keys[], int count,
                                   metaTreePtrT out[]);

// The key with the text, a string of its own on every call.
inline mzComStringC metaKey(const char* text) { return mzComStringC(text, -1); }

// A key made on first use and kept to the end of the process, for the keys a
// pass asks for on every node:
//   static const mzComStringC& members = metaKeyKept(m3dMemberC::typeKey());
// It is never released: the core library that holds the string may be gone
// before a static of the views would be destroyed.
inline const mzComStringC& metaKeyKept(const mzComStringC& key) { return *new mzComStringC(key); }

// The text of a key as a template argument: metaKeyOnce<"LINE">().
template <std::size_t N>
struct metaKeyTextS {
    char text[N];
    constexpr metaKeyTextS(const char (&source)[N]) {
        for (std::size_t i = 0; i < N; ++i) text[i] = source[i];
    }
};

// The key with the text, made on its first use and kept like metaKeyKept's:
// the type keys of the view classes, which every lookup by class asks for.
template <metaKeyTextS Text>
const mzComStringC& metaKeyOnce() {
    static const mzComStringC& kept = *new mzComStringC(Text.text, -1);
    return kept;
}
