// Names of bounded length for documents, and short identifiers.
//
// Names that reach the CAD system are often limited in length. A document's
// name (NAME) is used when it fits; else a short identifier is made from the
// document's preferred short name (SHORTNAME), from a digest of the
// document's content, or from a check value; the last resort is a name
// unique within the process.
//
//   check-value identifier  "TVN_" and the CRC-32 of the text in ten decimal
//                           digits (an unsigned number, zero-padded)
//   unique name             "TVN_<counter>_<seconds since 1970>"; the counter
//                           counts up from 1 in each process
//
// The digest comes from the catalog component "tvntools.helpfu" (method
// "MD5Calculate" with the document's subtree as meta text, the identifier
// alphabet and the length limit). A component that cannot be created or
// fails gives no digest, and the callers fall back; its failure stays in
// the calling thread's last-exception cell.
#pragma once

#include <cstdint>

#include "mDocument.h"
#include "metaTreeApi.h"

// The characters of a digest identifier.
inline constexpr const char* kShortIdentAlphabet = "abcdefghijklmnopqrstuvwxyz0123456789";

// A document's generated names: mDocumentC::getShortName, getNameLimited
// and makeShortName.

// The text unchanged when it is shorter than maxLen; else its letters and
// digits when they are 10 or more and fewer than maxLen; else the digest
// identifier of the node's content (not asked for a null node, nor by the
// form without node); else the check-value identifier of the text.
mzComStringC makeShortIdent(metaTreePtrT node, const mzComStringC& text, int maxLen);
mzComStringC makeShortIdent(const mzComStringC& text, int maxLen);

// The digest component's identifier of the node's subtree written as meta
// text; empty for a null node, an empty text or a failing component.
mzComStringC makeDigestIdent(metaTreePtrT node, int maxLen);

// "TVN_<n>_<t>": the process's counter increased by one, and the time.
mzComStringC makeUniqueName();

// The standard CRC-32 (IEEE 802.3); 0 for no bytes.
uint32_t computeCrc32(const void* bytes, unsigned length);
