// The part document view ("PART") with its tool documents.
//
// A part's scale and transform, its cosmetic sketches and axes and its own
// share of the feature passes belong to the part model and arrive with it;
// until then they are the forwarding defaults of the 3D document interface.
#pragma once

#include "m3dDocument.h"
#include "metaObjContainer.h"

// A tool document: holds a "PART" or an "ASSEMBLY" that is used to shape
// the part.
class m3dToolDocumentC : public m3dDocumentContainerC {
public:
    META_VIEW_CONSTRUCTORS(m3dToolDocumentC, m3dDocumentContainerC)
    ~m3dToolDocumentC() override = default;

    static mzComStringC typeKey();

    // The scale (transform) of the document it holds, through the document
    // interface, and that operation's result: 0 when it holds none.
    int scale(double factor) override;
    int transform(const double matrix[16]) override;
};

// The tool documents of a part ("TOOLDOC" children).
class m3dToolDocumentsC : public m3dGeomOpBaseC, public metaObjKeyContainerTemplateC<m3dToolDocumentC> {
public:
    META_VIEW_CONSTRUCTORS(m3dToolDocumentsC, m3dGeomOpBaseC)
    ~m3dToolDocumentsC() override = default;

    static mzComStringC typeKey();

    // Every "TOOLDOC" child through the registry; 1.
    int scale(double factor) override;
    int transform(const double matrix[16]) override;
};

class m3dPartC : public m3dDocumentC {
public:
    META_VIEW_CONSTRUCTORS(m3dPartC, m3dDocumentC)
    ~m3dPartC() override = default;

    static mzComStringC typeKey();

    // The unit-base rule on "PARTPREFS": the part is scaled by current /
    // new through its own scale, its geometry representations get the new
    // unit, then the new unit is stored; with
    // withToolDocuments the document of every "TOOLDOC" of "TOOLDOCS"
    // (found or created) is scaled by the same factor.
    void setUnitBase(double unit, bool withToolDocuments) override;
    // The "PARTPREFS" child (found or created).
    m3dDocPrefsC getDocPrefs() override;
    // The "PARTATTR" child (found or created).
    m3dDocAttrC getDocAttr() override;
    // Both lists hold only the part's own node (tool documents are not
    // listed).
    metaNodeListT getPartNodes() override;
    metaNodeListT getDocumentNodes() override;
    // The part's own share of these passes arrives with the feature model;
    // with the flag the same pass then runs on the document of every tool
    // document.
    void resolvePatterns(bool withToolDocuments) override;
    void copyBodySketches(bool withToolDocuments) override;
    void copySweepSketches(bool withToolDocuments) override;
    // Runs on the part's items only; the flag is ignored.
    void buildTaperAlternates(bool withToolDocuments) override;

    // The "TOOLDOCS" child (found or created).
    m3dToolDocumentsC getToolDocuments();
};
