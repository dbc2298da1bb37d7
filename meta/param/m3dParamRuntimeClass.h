// Runtime classes ("PRCCS") and their properties ("PRCCPS"). They have no
// key of their own and no registration: whatever key the writer of the tree
// gave them is accepted, and their slots are the entity's.
#pragma once

#include "m3dParamEntity.h"

class m3dParamRuntimeClassC : public m3dParamEntityC {
public:
    META_VIEW_CONSTRUCTORS(m3dParamRuntimeClassC, m3dParamEntityC)
    ~m3dParamRuntimeClassC() override = default;
};

class m3dParamRuntimeClassPropertyC : public m3dParamEntityC {
public:
    META_VIEW_CONSTRUCTORS(m3dParamRuntimeClassPropertyC, m3dParamEntityC)
    ~m3dParamRuntimeClassPropertyC() override = default;
};
