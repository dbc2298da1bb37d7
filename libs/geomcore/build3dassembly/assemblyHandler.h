// The ASSEMBLY handler and the steps of an assembly's build that the tests
// reach.
#pragma once

#include "gen3dHandlerBase.h"

class m3dAsmC;
class mDocumentCreationOptionsC;
struct seCreation3dS;
struct gen3dLocalDataC;

// The assembly handler: saving and the physical properties of a built
// assembly.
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

// Rows 0 and 1 made unit length, row 2 their cross product; the rest kept.
void orthonormalizeMatrix4x4(double m[16]);
