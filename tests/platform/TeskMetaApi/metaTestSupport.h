// Shared helpers of the meta tree library tests: the library and its table,
// string cells of the core library, and a few tree shortcuts.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tesk/IMetaTreeApi.h"
#include "testSupport.h"

namespace metatest {

HMODULE library();
IMetaTreeApi* api();
mzIStringService* strings();
mzIVariantService* variants();

// A counter export of the library (TM_TEST_...).
int counter(const char* exportName);
int liveNodes();
std::string lastError();

// A string cell that owns its handle.
struct cellC {
    mzStringCellS cell{nullptr};
    cellC() = default;
    explicit cellC(const std::wstring& text);
    ~cellC();
    cellC(const cellC&) = delete;
    cellC& operator=(const cellC&) = delete;
    std::wstring text() const;
    operator mzStringCellS&() { return cell; }
};

std::wstring cellText(const mzStringCellS& cell);

// Tree shortcuts over the interface (each asserts nothing itself).
metaNodeH parse(const std::wstring& text);
std::wstring writeText(metaNodeH node, int alone = 1);
std::wstring valueText(metaNodeH node, int alone = 1);
metaNodeH keyNode(const std::wstring& key);
metaNodeH stringNode(const std::wstring& value);
metaNodeH doubleNode(double value);
metaNodeH firstChild(metaNodeH node);
metaNodeH next(metaNodeH node);
metaNodeH parentOf(metaNodeH node);
std::wstring keyOf(metaNodeH node);
// Keys (or "~" for keyless nodes) of the chain from node on, joined by spaces.
std::wstring chainKeys(metaNodeH node);
// Keys of the children of node.
std::wstring childKeys(metaNodeH node);
uint32_t stamp();
uint64_t idOf(metaNodeH node);
int32_t numberOf(metaNodeH node);
int compareTrees(metaNodeH a, metaNodeH b, int flags = 1);
int compareChains(metaNodeH a, metaNodeH b, int flags = 1);
// Releases quietly the chain from node (null allowed).
void release(metaNodeH node);

// Windows path of a file of the source tree's examples folder.
std::wstring examplePath(const wchar_t* name);

}  // namespace metatest
