// The occurrence structure of assemblies, through calls by name: the
// occurrence options that travel with a document from generation to
// placement, the search for what directly holds an occurrence, the
// accumulated matrix of an occurrence in nested sub-assemblies, the
// document of a face picked in an assembly, reference objects, walks over
// all occurrences and making a placed occurrence adjustable.
//
// Type codes of the objects ("Type"): sub-assembly occurrence 0x8FF2DD04,
// sub-occurrence 0xC32A477B, reference 0xD22C9AD0, occurrence collection
// 0xCEC85B6B. Matrices are 16 doubles, row vectors, translation in 12 to 14.
#pragma once

#include <vector>

#include "metaObject.h"
#include "seCall.h"

namespace seOccType {
inline constexpr long subAssembly = -1879909116;  // 0x8FF2DD04
inline constexpr long subOccurrence = -1020639365;  // 0xC32A477B
inline constexpr long reference = -768828720;  // 0xD22C9AD0
inline constexpr long occurrences = -825730197;  // 0xCEC85B6B
}  // namespace seOccType

struct OccurrenceProps {
    bool makeAdjustable = false;  // a placed part occurrence: "MakeAdjustablePart"
    bool adjustable = false;      // a placed assembly occurrence: "Adjustable" := true
    mzComStringC fileName;        // the shell's pending place-part file
};

// Fills the flags from the "adjustable" creation options of a 3D meta
// document (an ASSEMBLY and its first member with a PART, or a PART); any
// other document changes nothing. Always true.
bool readOccurrenceProps(OccurrenceProps& props, const metaObjectC& document);

// What directly holds the occurrence child, searched from container down:
// container, a sub-assembly occurrence below it, or null.
seCom::dispatchPtrT getParentOcc(seCom::dispatchPtrT container, seCom::dispatchPtrT child);
// M(occurrence) x M(first parent) x ... x M(outermost occurrence).
void getOccurrenceMatrix(seCom::dispatchPtrT occurrence, seCom::dispatchPtrT searchRoot, double matrix[16]);
// The document that owns a face picked in an assembly; errorC for a parent
// that is neither a sub-assembly occurrence nor an occurrence collection.
seCom::dispatchPtrT getParentDocOfFace(seCom::dispatchPtrT face);
// The document that directly holds the occurrence.
seCom::dispatchPtrT getParentOccDocument(seCom::dispatchPtrT occurrence);
// A reference's "Object", else the object itself.
seCom::dispatchPtrT resolveReferenceObject(seCom::dispatchPtrT object);
int resolveReferenceInPlace(seCom::dispatchPtrT& object);
// The occurrences at any depth, pre-order.
void getAllChildsOfAsm(seCom::dispatchPtrT assembly, std::vector<seCom::dispatchPtrT>& list);
// 1 with the occurrence's document when an occurrence at any depth refers to
// the file (a drive connected to a share also matches the share's path).
int findOccurrenceDocumentByFileName(seCom::dispatchPtrT document, const mzComStringC& fileName,
                                     seCom::dispatchPtrT& out);

typedef seCom::dispatchPtrT (*occurrenceCallbackF)(void* context, seCom::dispatchPtrT occurrence);
// The callback for every occurrence (sub-assembly occurrences are descended
// into, not called); the first non-null result ends the walk.
seCom::dispatchPtrT forEachOccurrence(seCom::dispatchPtrT document, occurrenceCallbackF callback, void* context);
// Applies the options to a just placed occurrence and resets them.
bool makeAdjustableOcc(seCom::dispatchPtrT occurrence, OccurrenceProps& props);
seCom::dispatchPtrT makeAllChildrenAdjustable(void* props, seCom::dispatchPtrT occurrence);
