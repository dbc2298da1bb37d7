// The handlers of the 3D walk: one class per node key, each taking its key
// from the type key of the view that reads its node. The reader calls
// execute with the keyed node's FIRST CHILD (its parent is the keyed node)
// and the data its caller passed: null at the top level and for member
// documents, the part build context for a part's items, connection points
// and annotation sets, the assembly build context for MATES.
//
// Each execute body lives with the builder of its node kind.
#pragma once

#include "reader.h"

class myMetaComC : public metaComC {
public:
    explicit myMetaComC(const mzComStringC& key) : metaComC(key) {}
    ~myMetaComC() override = default;
};

#define GEN3D_HANDLER(name)                                                          \
    class name : public myMetaComC {                                                 \
    public:                                                                          \
        name();                                                                      \
        void execute(metaReaderC& reader, metaTreePtrT node, void* data) override;   \
    };

GEN3D_HANDLER(meta3dComItemsC)
GEN3D_HANDLER(meta3dComAssC)
GEN3D_HANDLER(meta3dComPartC)
GEN3D_HANDLER(meta3dComPlaneC)
GEN3D_HANDLER(meta3dComSketchC)
GEN3D_HANDLER(meta3dComCircleC)
GEN3D_HANDLER(meta3dComLoopC)
GEN3D_HANDLER(meta3dComMatesC)
GEN3D_HANDLER(meta3dComConnectionsC)
GEN3D_HANDLER(meta3dComLineC)
GEN3D_HANDLER(meta3dComCenterLineC)
GEN3D_HANDLER(meta3dComArcC)
GEN3D_HANDLER(meta3dComFeatBaseC)
GEN3D_HANDLER(meta3dComFeatCutC)
GEN3D_HANDLER(meta3dComPatternC)
GEN3D_HANDLER(meta3dComFeatSweepC)
GEN3D_HANDLER(meta3dComAnnotationSetsC)
GEN3D_HANDLER(meta3dComFeatDrillingC)
GEN3D_HANDLER(meta3dComFeatDrillingHistoryC)
GEN3D_HANDLER(meta3dComFeatBlendC)

#undef GEN3D_HANDLER

// The trace frame every execute runs in: "execute(reader,node,data)" at 5000.
#define GEN3D_EXECUTE_FRAME(body) \
    logTracedFrameT(__FILE__, __func__, __LINE__, "execute(reader,node,data)", 5000, [&]() body)
