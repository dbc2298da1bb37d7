// The interface of the catalog's meta tree library (TeskMetaApi.dll, export
// "getIMetaTreeApi"): one table of operations on opaque node pointers.
//
// Slot numbers are binary contract; each declaration carries its slot. Slots
// 0..2 are the mzIUnknown operations (the interface object lives as long as
// the library). Slots marked "unused" have no caller in the add-in; the
// library answers them with a loud failure. Every operation returns 0 on
// success and 1 on failure; results come back through out-parameters, which
// callers preset (a failing call leaves them alone unless it says otherwise).
//
// Nodes: a node has an optional key (a name token), an optional value
// (string, number - int and double are one numeric kind - or a raw 64-bit
// value), ordered children and parent and sibling links. Strings cross as
// string cells of the core library's string service (stringService.h), so the
// library and its callers share one string representation.
//
// getVariant fills a variant cell of the core library's variant service: a
// raw value arrives as the service's 64-bit kind (variant operations 72/73),
// a number as a double, a string as a string, a node without a value as empty.
//
// compareAlt has no slot of its own in the original table; it lives in the
// first free slot after the table, 77.
//
// What the stand-in library (platform/TeskMetaApi) does where the table
// leaves it open:
// - Null node arguments fail (result 1); the navigation reads (getParent,
//   getNext, getPrevious, getFirstChild, getLastChild, nth) then also set
//   *out to null and the has... tests answer false. Exceptions: countFrom
//   counts 0 nodes from null, and query answers no match for a null first
//   candidate. A pointer that is not a live node of the library is reported
//   on stderr and the debugger output and fails.
// - Keys: an empty key text gives a node without a key (hasKey false).
//   getKey, getString and getDouble fail on a node without a key, a string or
//   a number and leave out alone.
// - Every node gets a non-zero persistent ID when it is made (parsed, loaded
//   or created in memory); copies keep the ID of their source, so IDs are
//   unique only up to copies. IDs are not part of the text.
// - The change stamp moves on every edit of any tree: setKey, the value
//   setters, copyValue, clear, the linking operations, detach, release and
//   newChildAt. Making new unattached nodes, parsing and copying do not move it.
// - Linking (insertFirst, chainAfter, insertAfter, insertBefore, append) takes
//   a node that has no parent, together with the unattached siblings chained
//   after it (a previous unattached sibling keeps the chain in front of it).
//   It refuses loudly a node that still has a parent and a target that lies
//   inside the chain itself. chainAfter and insertAfter are the same.
// - Text: one node per line with nested braces (the format is described in
//   platform/TeskMetaApi/metaText.h); numbers with 17 significant digits, so
//   a tree written and parsed again has the same pre-order shape and values.
//   The reader accepts at most 10000 levels of nesting (tmTestMaxNestingDepth);
//   deeper text, unbalanced braces, unterminated strings, binary data and
//   empty text give no root and leave an error text with the line
//   (tmTestLastErrorText). Trees built in memory may be deeper: copy,
//   compare, write and release never recurse.
// - Files are UTF-8 text; paths are Windows paths.
#pragma once

#include "tesk/variantService.h"

typedef struct metaNodeS* metaNodeH;

struct IMetaTreeApi : mzIUnknown {
    virtual unsigned getStamp(uint32_t* out) = 0;                                         // 3
    virtual unsigned unused4() = 0;                                                       // 4
    virtual unsigned unused5() = 0;                                                       // 5
    virtual unsigned unused6() = 0;                                                       // 6
    // A new unattached root (with its following top-level siblings) read from
    // a file or parsed from text; *out stays null on any failure.
    virtual unsigned loadFile(const mzStringCellS& path, metaNodeH* out) = 0;             // 7
    virtual unsigned unused8() = 0;                                                       // 8
    virtual unsigned parseText(const mzStringCellS& text, metaNodeH* out) = 0;            // 9
    virtual unsigned unused10() = 0;                                                      // 10
    // Writes the node (a != 0: the node alone, else with its following
    // siblings) to a file; *result is 1 when the file was written completely,
    // else 0 (an existing file is then left as it was). b has no meaning.
    virtual unsigned saveFile(metaNodeH node, const mzStringCellS& path, int a, int b, int* result) = 0; // 11
    // The node on one line: its key, value and subtree (a != 0: the node
    // alone, else with its following siblings; b has no meaning). It parses
    // back into an equal node: a value node gives its value's text alone, a
    // keyed node such as VAL { 5 } comes back with its key and children.
    virtual unsigned valueText(metaNodeH node, int a, int b, mzStringCellS& out) = 0;     // 12
    // Text of the subtree (a != 0: the node alone, else with following
    // siblings; b has no meaning), one node per line.
    virtual unsigned writeText(metaNodeH node, int a, int b, mzStringCellS& out) = 0;     // 13
    // Appends the node's own text (key and value, no children) to out; the
    // same node content always gives the same text.
    virtual unsigned appendText(metaNodeH node, mzStringCellS& out) = 0;                  // 14
    virtual unsigned unused15() = 0;                                                      // 15
    virtual unsigned unused16() = 0;                                                      // 16
    virtual unsigned copySingle(metaNodeH node, metaNodeH* out) = 0;                      // 17
    virtual unsigned newKeyNode(const mzStringCellS& key, metaNodeH* out) = 0;            // 18
    virtual unsigned newIntNode(int value, metaNodeH* out) = 0;                           // 19
    virtual unsigned newDoubleNode(double value, metaNodeH* out) = 0;                     // 20
    virtual unsigned newStringNode(const mzStringCellS& value, metaNodeH* out) = 0;       // 21
    virtual unsigned newNode(metaNodeH* out) = 0;                                         // 22
    // Frees an unattached node with its subtree and the unattached siblings
    // chained after it (a parsed root goes with its top-level siblings; a
    // detached node has none). Refuses, loudly, a node that still has a parent
    // or a previous sibling.
    virtual unsigned release(metaNodeH node) = 0;                                         // 23
    virtual unsigned hasKey(metaNodeH node, bool* out) = 0;                               // 24
    virtual unsigned hasString(metaNodeH node, bool* out) = 0;                            // 25
    virtual unsigned hasNumber(metaNodeH node, bool* out) = 0;                            // 26
    virtual unsigned getKey(metaNodeH node, mzStringCellS& out) = 0;                      // 27
    virtual unsigned getString(metaNodeH node, mzStringCellS& out) = 0;                   // 28
    virtual unsigned getDouble(metaNodeH node, double* out) = 0;                          // 29
    virtual unsigned unused30() = 0;                                                      // 30
    // Source line of a parsed or loaded node, 0 for nodes made in memory.
    virtual unsigned getLocation(metaNodeH node, uint32_t* out) = 0;                      // 31
    virtual unsigned setKey(metaNodeH node, const mzStringCellS& key) = 0;                // 32
    virtual unsigned setInt(metaNodeH node, int value) = 0;                               // 33
    virtual unsigned setDouble(metaNodeH node, double value) = 0;                         // 34
    virtual unsigned setString(metaNodeH node, const mzStringCellS& value) = 0;           // 35
    virtual unsigned unused36() = 0;                                                      // 36
    // The source's value (or its lack of one) onto the target; keys and
    // children stay as they are.
    virtual unsigned copyValue(metaNodeH target, metaNodeH source) = 0;                   // 37
    // Mode 1: the first node from `first` on, in sibling order, whose key
    // equals the pattern's key and which has, for each child of the pattern,
    // a child with the same key holding the same string value (the string of
    // that child's first child; no string counts as the empty string).
    // *out is null when nothing matches or first is null. Other modes fail.
    virtual unsigned query(metaNodeH pattern, metaNodeH first, int mode, metaNodeH* out) = 0; // 38
    // Compares the two nodes' own values (kind, then value); 0 when equal.
    virtual unsigned compareValue(metaNodeH a, metaNodeH b, int flags, int* out) = 0;     // 39
    virtual unsigned unused40() = 0;                                                      // 40
    virtual unsigned unused41() = 0;                                                      // 41
    // Persistent ID: non-zero for every node (parsed, loaded or made in
    // memory) and kept by copies.
    virtual unsigned getId(metaNodeH node, uint64_t* out) = 0;                            // 42
    virtual unsigned unused43() = 0;                                                      // 43
    virtual unsigned unused44() = 0;                                                      // 44
    // Deep unattached copies: copy takes the following siblings along,
    // copyAlt only the node.
    virtual unsigned copy(metaNodeH node, metaNodeH* out) = 0;                            // 45
    virtual unsigned copyAlt(metaNodeH node, metaNodeH* out) = 0;                         // 46
    virtual unsigned getParent(metaNodeH node, metaNodeH* out) = 0;                       // 47
    virtual unsigned unused48() = 0;                                                      // 48
    virtual unsigned getNext(metaNodeH node, metaNodeH* out) = 0;                         // 49
    virtual unsigned getPrevious(metaNodeH node, metaNodeH* out) = 0;                     // 50
    virtual unsigned getFirstChild(metaNodeH node, metaNodeH* out) = 0;                   // 51
    virtual unsigned getLastChild(metaNodeH node, metaNodeH* out) = 0;                    // 52
    virtual unsigned unused53() = 0;                                                      // 53
    // Deep comparison of two subtrees, the nodes themselves without their
    // following siblings (flags bit 0: keys compared too, else only values and
    // shape); 0 when equal, else -1 or 1.
    virtual unsigned compare(metaNodeH a, metaNodeH b, int flags, int* out) = 0;          // 54
    // Unlinks the node (and only it) from its parent and siblings.
    virtual unsigned detach(metaNodeH node, metaNodeH* out) = 0;                          // 55
    virtual unsigned unused56() = 0;                                                      // 56
    // Nodes from node to the end of its sibling chain (0 for a null node).
    virtual unsigned countFrom(metaNodeH node, int* out) = 0;                             // 57
    virtual unsigned unused58() = 0;                                                      // 58
    // Frees the children and removes the value; the key stays.
    virtual unsigned clear(metaNodeH node) = 0;                                           // 59
    // Links: node (with the chain of unattached siblings after it) as first
    // child of parent, after a sibling, or before a sibling.
    virtual unsigned insertFirst(metaNodeH node, metaNodeH parent) = 0;                   // 60
    virtual unsigned chainAfter(metaNodeH node, metaNodeH previous) = 0;                  // 61
    virtual unsigned insertAfter(metaNodeH node, metaNodeH sibling) = 0;                  // 62
    virtual unsigned insertBefore(metaNodeH node, metaNodeH sibling) = 0;                 // 63
    // Appends the child, with the chain linked after it, as last child.
    virtual unsigned append(metaNodeH child, metaNodeH parent) = 0;                       // 64
    virtual unsigned newKeyNodeA(const char* key, metaNodeH* out) = 0;                    // 65
    // The index-th node of the sibling chain from first (0: first itself);
    // null when out of range.
    virtual unsigned nth(metaNodeH first, int index, metaNodeH* out) = 0;                 // 66
    // New keyed child at a position among the children (-1 or a position
    // past the end: at the end; below -1 fails).
    virtual unsigned newChildAt(metaNodeH parent, const mzStringCellS& key, int position, metaNodeH* out) = 0; // 67
    virtual unsigned unused68() = 0;                                                      // 68
    virtual unsigned unused69() = 0;                                                      // 69
    virtual unsigned unused70() = 0;                                                      // 70
    virtual unsigned unused71() = 0;                                                      // 71
    virtual unsigned unused72() = 0;                                                      // 72
    virtual unsigned hasRaw(metaNodeH node, bool* out) = 0;                               // 73
    virtual unsigned getVariant(metaNodeH node, mzVariantCellS& out) = 0;                 // 74
    virtual unsigned setRaw(metaNodeH node, uint64_t value) = 0;                          // 75
    // Unique among live nodes, never reused within the process.
    virtual unsigned getNodeNumber(metaNodeH node, int32_t* out) = 0;                     // 76
    // Second comparison of the same shape as compare; it compares the two
    // nodes together with the siblings that follow them (a value list such as
    // the children of a VAL node compares whole); 0 when equal.
    virtual unsigned compareAlt(metaNodeH a, metaNodeH b, int flags, int* out) = 0;       // 77
};

typedef void (*getIMetaTreeApiF)(IMetaTreeApi** cell);

// Test instrumentation of the stand-in library, exported under these names
// for test programs only; the add-in never binds them. The copy count covers
// copySingle, copy and copyAlt; the API count covers calls of the export
// "getIMetaTreeApi"; the error text is the last parse or load
// error of the calling thread (empty after a success).
typedef int (*tmTestCounterF)();
#define TM_TEST_LIVE_NODES "tmTestLiveNodeCount"
#define TM_TEST_COPY_CALLS "tmTestCopyCallCount"
#define TM_TEST_NEXT_CALLS "tmTestGetNextCallCount"
#define TM_TEST_API_CALLS "tmTestGetApiCallCount"
#define TM_TEST_MAX_DEPTH "tmTestMaxNestingDepth"
#define TM_TEST_LAST_ERROR "tmTestLastErrorText"  // const char* (*)(): error text with the line
