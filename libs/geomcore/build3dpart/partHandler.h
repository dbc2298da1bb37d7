// The PART handler and the steps of a part's build that the tests reach.
#pragma once

#include "gen3dHandlerBase.h"

class m3dPartC;
class mDocumentCreationOptionsC;
struct seCreation3dS;
struct gen3dLocalDataC;

// The part handler: saving, the physical properties and the opening of a
// foreign-format file of a built part.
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
};
