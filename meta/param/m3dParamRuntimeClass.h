// Runtime classes ("PRCCS": a "PNAME" and the class's properties) and their
// properties ("PRCCPS": "PNAME", "PTYPE", "PVALUE", "PEXPR", all texts).
// They have no key of their own and no registration: whatever key the
// writer of the tree gave them is accepted, and their slots are the
// entity's.
#pragma once

#include "m3dParamEntity.h"

class m3dParamRuntimeClassC : public m3dParamEntityC {
public:
    META_VIEW_CONSTRUCTORS(m3dParamRuntimeClassC, m3dParamEntityC)
    ~m3dParamRuntimeClassC() override = default;

    mzComStringC getPName();
    // "PRCCPREFS": the class's properties in "PRCCPS", in order.
    M3D_PARAM_REFERENCE_FAMILY(Property, addPropertyReference, m3dParamRuntimeClassPropertyReferencesC,
                               m3dParamRuntimeClassPropertyC)
};

class m3dParamRuntimeClassPropertyC : public m3dParamEntityC {
public:
    META_VIEW_CONSTRUCTORS(m3dParamRuntimeClassPropertyC, m3dParamEntityC)
    ~m3dParamRuntimeClassPropertyC() override = default;

    mzComStringC getPName();
    // The exact text "S" marks a string property; any other a number.
    mzComStringC getPType();
    mzComStringC getPValue();
    mzComStringC getPExpr();
};
