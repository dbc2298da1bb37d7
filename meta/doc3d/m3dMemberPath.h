// Member references and member paths.
//
// A member reference is connection-point name "@" member path, split at the
// first "@". A member path is 1-based member positions joined by "@": the
// last position selects among the members of the assembly the path is
// resolved against, each earlier one among the members of the sub-assembly
// the next one selected, and the first the addressed member itself (2@3 is
// the second member of the sub-assembly held by the third member).
#pragma once

#include "m3dAsm.h"

// Splits at the last "@": answers the number after it and leaves the text
// before it. Without "@" answers the number of the whole text and leaves the
// empty text. Text that is no number counts 0.
int splitNameAndNumber(mzComStringC& text);
// A member path as the look-ups consume it: the path (the text after the
// reference's first "@", empty without "@") and a working copy that
// splitNameAndNumber shortens; reset copies the path back.
class memberPathC {
public:
    memberPathC() = default;
    explicit memberPathC(const mzComStringC& reference);
    void reset() { work = path; }
    const mzComStringC& getText() const { return path; }

    mzComStringC path;
    mzComStringC work;
};
// Cuts the last "@" and the number after it off the working copy.
int splitNameAndNumber(memberPathC& path);

// The member path of a reference (after its first "@"); empty without "@".
mzComStringC splitReference(const mzComStringC& reference);
// The connection-point name of a reference (before its first "@"); empty
// without "@".
mzComStringC referenceConnPointName(const mzComStringC& reference);
// The reference with its connection-point name replaced: name "@" path.
mzComStringC setReferenceConnPointName(const mzComStringC& reference, const mzComStringC& name);

// The member the path addresses below the assembly; an empty member when it
// addresses none. Creates nothing.
m3dMemberC resolveMemberPath(const mzComStringC& path, const metaObjectVirtualDataBaseC& assembly);
// The path of the member below the assembly; false (path empty) when the
// member is not below it.
bool buildMemberPath(const metaObjectVirtualDataBaseC& assembly, const metaObjectVirtualDataBaseC& member,
                     mzComStringC& path);
// The reference to the named connection point of the part the member
// holds; empty when the member is not below the assembly, holds no part or
// the part has no such point.
mzComStringC buildMateMemberReference(const metaObjectVirtualDataBaseC& assembly,
                                      const metaObjectVirtualDataBaseC& member, const mzComStringC& name);
m3dMemberC findMemberByReference(const mzComStringC& reference, const metaObjectVirtualDataBaseC& assembly);
// The connection point a reference names; an empty view when its member
// does not resolve, holds no part, or the part has no such point.
m3dConnPointC findConnPointByReference(const mzComStringC& reference, const metaObjectVirtualDataBaseC& assembly);
