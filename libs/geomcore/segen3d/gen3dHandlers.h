// The handlers of the 3D walk: one class per node key, each taking its key
// from the type key of the view that reads its node. The reader calls
// execute with the keyed node's FIRST CHILD (its parent is the keyed node)
// and the data its caller passed: null at the top level and for member
// documents, the part build context for a part's items, connection points
// and annotation sets, the assembly build context for MATES.
//
// Each execute body lives with the builder of its node kind.
#pragma once

#include "mzComPath.h"
#include "reader.h"
#include "seCall.h"

class m3dAsmC;
class m3dPartC;
class mDocumentCreationOptionsC;
struct seCreation3dS;
struct gen3dLocalDataC;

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
GEN3D_HANDLER(meta3dComFeatDrillingC)
GEN3D_HANDLER(meta3dComFeatDrillingHistoryC)
GEN3D_HANDLER(meta3dComFeatBlendC)

#undef GEN3D_HANDLER

// The part build context of a handler that builds into a part: its data
// pointer. A node that stands outside a part (beside the part at the top
// of the tree, or below a node that runs its children without one) has
// none: errorC "item outside a part: " followed by the node's key.
class gen3dPartC;
gen3dPartC* partContextOf(void* data, const mzComStringC& key);

// The numbers of an item read from the tree, checked before a geometry
// call takes them; item is the node's key and name ("PLANE P1").
// A NaN or an infinity: errorC "not a finite number: " + item.
void checkFiniteNumbers(const double* values, size_t count, const mzComStringC& item);
// A placement matrix (row vectors) that is to become a frame: its numbers
// finite, and a normal (row 2) and a U direction (row 0) that is not along
// the normal; errorC "degenerate frame: " + item otherwise.
void checkFrameMatrix(const double matrix[16], const mzComStringC& item);
// The key and the name of an item, as the two checks name it.
mzComStringC itemText(const mzComStringC& key, const mzComStringC& name);

// The annotation-set handler, with its face colours and texts, stands in
// build3ditems/annotationSets.h.
class meta3dComAnnotationSetsC;

// The assembly handler (build3dassembly/): saving and the physical
// properties of a built assembly.
class meta3dComAssC : public myMetaComC {
public:
    meta3dComAssC();
    void execute(metaReaderC& reader, metaTreePtrT node, void* data) override;

    // Writes the document to fullName with the save callbacks of the
    // creation options; 1, every failure thrown.
    static int saveAsm(IDispatch* asmDocument, const m3dAsmC& ass, const mzComStringC& assFullName,
                       const mzComPathC& assPath, const mDocumentCreationOptionsC& opts,
                       const seCreation3dS& creation3dS);
    // The catalog's exact physical properties written into the document.
    static void setPhysicalProperties(mDocumentCreationOptionsC& opts, gen3dLocalDataC* ctrl, IDispatch* newAsmDocument,
                                      m3dAsmC& ass);
};

// The part handler (build3dpart/): saving, the physical properties and the
// opening of a foreign-format file of a built part.
class meta3dComPartC : public myMetaComC {
public:
    meta3dComPartC();
    void execute(metaReaderC& reader, metaTreePtrT node, void* data) override;

    static int savePart(IDispatch* partDocument, const m3dPartC& part, const mzComStringC& partFullName,
                        const mzComPathC& partPath, const mDocumentCreationOptionsC& opts,
                        const seCreation3dS& creation3dS);
    // The material of the creation options, the catalog's exact physical
    // properties, and the model's recompute.
    static void setPhysicalProperties(mDocumentCreationOptionsC& opts, gen3dLocalDataC* ctrl, IDispatch* newPartDocument,
                                      m3dPartC& part);
    // The part's foreign feature written to the temporary folder and opened
    // with a part template; newPartDocument holds the document.
    static void openForeignFeature(IDispatch* docs, const m3dPartC& part, mzComPathC templFromCFG,
                                   seCom::dispatchPtrT& newPartDocument);
    // Before the items are built: expands each pattern of the part's items
    // that will not become a pattern feature (build3dfeatures/).
    static void checkPatterns(const m3dPartC& part);
};

// Rows 0 and 1 made unit length, row 2 their cross product; the rest kept.
void orthonormalizeMatrix4x4(double m[16]);

// The trace frame every execute runs in: "execute(reader,node,data)" at 5000.
#define GEN3D_EXECUTE_FRAME(body) \
    logTracedFrameT(__FILE__, __func__, __LINE__, "execute(reader,node,data)", 5000, [&]() body)
