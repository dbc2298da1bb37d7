// The mates of an assembly ("MATES"): each ties two members together at two
// connection points, a translational mate ("TRANSZ") at a distance along
// their Z axes, a rotational one at an angle about them. A side of a mate
// is named by a member reference, connection-point name "@" member path
// (m3dMemberPath.h).
#pragma once

#include "m3dAsm.h"
#include "metaObjContainer.h"

class m3dMateC;
class m3dMatesC;

// The two member references of a mate ("MEMBER" under the mate): string
// values, reference 0 first.
class m3dMateMembersC : public m3dBaseObjC, public metaObjListStrContainerC {
public:
    META_VIEW_CONSTRUCTORS(m3dMateMembersC, m3dBaseObjC)
    ~m3dMateMembersC() override = default;

    static const mzComStringC& typeKey();

    // Entries 0 and 1; empty for missing ones.
    void getReferences(mzComStringC& reference0, mzComStringC& reference1) const;
    // The member paths (connection-point names) of both references; false,
    // with the outputs unchanged, when the view is not on a "MEMBER" node.
    bool getMemberPaths(mzComStringC& path0, mzComStringC& path1) const;
    bool getConnPointNames(mzComStringC& name0, mzComStringC& name1) const;
    // Pads the list to two entries (further entries are kept) and writes
    // entries 0 and 1.
    void setReferences(const mzComStringC& reference0, const mzComStringC& reference1);
    // Replaces the connection-point names, keeping the member paths.
    void setConnPointNames(const mzComStringC& name0, const mzComStringC& name1);
};

typedef blockArrayT<m3dMateC, 8> m3dMateListT;
typedef blockArrayT<m3dMateListT, 8> m3dMateGroupListT;

// A mate of any key.
class m3dMateC : public m3dGeomOpBaseC {
public:
    META_VIEW_CONSTRUCTORS(m3dMateC, m3dGeomOpBaseC)
    ~m3dMateC() override = default;

    // The "MEMBER" child, found or created.
    m3dMateMembersC getMateMembers();
    // The mate list holding the mate (its parent).
    m3dMatesC getMates() const;

    // The members both references address in the mate's assembly; true
    // when both resolve.
    bool getMembers(m3dMemberC& member0, m3dMemberC& member1);
    // The connection points both references name in the parts of their
    // members; false when a path or a member fails or a member holds no
    // part. A name without a point leaves that output empty.
    bool getConnPoints(m3dConnPointC& point0, m3dConnPointC& point1);
    // Writes both references from the members and connection-point names;
    // false, with nothing changed, when either cannot be built.
    bool setMembers(const m3dMemberC& member0, const mzComStringC& name0, const m3dMemberC& member1,
                    const mzComStringC& name1);

    // 1 when the Z axes of the two connection points, in the assembly's
    // frame, point against each other; 2 when they point the same way or
    // are perpendicular; 0 when a member, a matrix chain or a point cannot
    // be found.
    int getOrientation();
};

// A translational mate ("TRANSZ") and the value accessors shared by every
// mate: "VALUE" is a fixed value, "FREEVAL" the start of a free one within
// "MINVAL" to "MAXVAL".
class m3dMateTransZC : public m3dMateC {
public:
    META_VIEW_CONSTRUCTORS(m3dMateTransZC, m3dMateC)
    ~m3dMateTransZC() override = default;

    static const mzComStringC& typeKey();

    // The values; 0 (found 0) when absent. Reading creates nothing.
    double getValue(int* found = nullptr) const;
    double getFreeValue(int* found = nullptr) const;
    double getMinValue(int* found = nullptr) const;
    double getMaxValue(int* found = nullptr) const;
    // The child is found or created and its value written.
    void setValue(double value);
    void setFreeValue(double value);
    void setMinValue(double value);
    void setMaxValue(double value);
    bool hasValue() const;
    bool hasFreeValue() const;
    bool hasMinValue() const;
    bool hasMaxValue() const;

    // "VALUE" (else "FREEVAL"), "MINVAL" and "MAXVAL" times the factor;
    // absent values stay absent. 1.
    int scale(double factor) override;
};

// The mates of an assembly ("MATES"): every child, of any key, in order.
class m3dMatesC : public m3dGeomOpBaseC, public metaObjListObjectCommonBaseTemplateC<m3dMateC> {
public:
    META_VIEW_CONSTRUCTORS(m3dMatesC, m3dGeomOpBaseC)
    ~m3dMatesC() override = default;

    static const mzComStringC& typeKey();

    // The i-th child; an empty view when out of range.
    m3dMateC getMate(int index) const;
    int getMateCount() const;
    // The assembly holding the list (its parent).
    m3dAsmC getAssembly() const;

    // Every child through its registered class; 1.
    int scale(double factor) override;
    int transform(const double matrix[16]) override;

    // Groups of mates with equal member paths and connection-point names,
    // side by side, in the order of their first mate.
    m3dMateGroupListT groupByConnection();
    // One group per distinct second member path, in order of first
    // appearance.
    m3dMateGroupListT groupBySecondMember();
    // The mates whose first (second) member path equals the path.
    m3dMateListT selectByFirstMember(const mzComStringC& path);
    m3dMateListT selectBySecondMember(const mzComStringC& path);
};
