// The part document view ("PART") with the records directly below a part:
// attributes, preferences, tool documents, and the lookup of expression
// references.
//
// A part holds no data of its own: every attribute is a keyed child. Its
// scale and transform decide which children follow a change of size or
// placement; its unit change and its passes hand most of the work to the
// feature list ("ITEMS") and, when asked, to the documents of its tool
// documents. Its cosmetic sketches and axes (slots 4 and 5) are collected
// toward a reference direction (m3dPartCosmetic.cpp).
#pragma once

#include "m3dDocument.h"
#include "m3dFeature.h"
#include "metaObjContainer.h"
#include "metaObjectRef.h"

class m3dAnnotationCosSketchC;
class m3dPartConstructionItemsC;

// A tool document: holds a "PART" or an "ASSEMBLY" that is used to shape
// the part.
class m3dToolDocumentC : public m3dDocumentContainerC {
public:
    META_VIEW_CONSTRUCTORS(m3dToolDocumentC, m3dDocumentContainerC)
    ~m3dToolDocumentC() override = default;

    static const mzComStringC& typeKey();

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

    static const mzComStringC& typeKey();

    // Every "TOOLDOC" child through the registry; 1.
    int scale(double factor) override;
    int transform(const double matrix[16]) override;
};

// The attributes of a part ("PARTATTR"), with the document-name prefixes
// "DOCNAMEPRE".
class m3dPartAttrC : public m3dDocAttrC {
public:
    META_VIEW_CONSTRUCTORS(m3dPartAttrC, m3dDocAttrC)
    static const mzComStringC& typeKey();
};

// The preferences of a part ("PARTPREFS"), with the unit base "UNITBASE".
class m3dPartDocPrefsC : public m3dDocPrefsC {
public:
    META_VIEW_CONSTRUCTORS(m3dPartDocPrefsC, m3dDocPrefsC)
    static const mzComStringC& typeKey();
};

class m3dColorRGBC;
class m3dMaterialC;

class m3dPartC : public m3dDocumentC {
public:
    META_VIEW_CONSTRUCTORS(m3dPartC, m3dDocumentC)
    ~m3dPartC() override = default;

    // The body colour "RGBCOLOR" and the material "MATERIAL", each found or
    // created (m3dPartLook.h).
    m3dColorRGBC getColor();
    m3dMaterialC getMaterial();

    static const mzComStringC& typeKey();

    // The content scaled (geometry representations included), then the
    // document of every tool document ("TOOLDOCS" found or created), also
    // for a factor of 1. 1.
    int scale(double factor) override;
    // Items ("ITEMS" found or created), then the existing connection
    // points, tool documents, annotation sets, bounding box and geometry
    // representations. The construction items are not moved. 1.
    int transform(const double matrix[16]) override;
    // Both lists hold only the part's own node (tool documents are not
    // listed).
    metaNodeListT getPartNodes() override;
    metaNodeListT getDocumentNodes() override;
    // The unit-base rule on "PARTPREFS": a unit of 0 (or no number)
    // changes nothing at all; an unchanged unit scales nothing; otherwise
    // the content is scaled by current / new (the geometry representations
    // get the new unit instead), the new unit is stored and, with
    // withToolDocuments, the document of every tool document is scaled by
    // the same factor.
    void setUnitBase(double unit, bool withToolDocuments) override;
    // The pattern, body-sketch and sweep-sketch passes of the items; with
    // the flag the same pass then runs on the document of every tool
    // document.
    void resolvePatterns(bool withToolDocuments) override;
    void copyBodySketches(bool withToolDocuments) override;
    void copySweepSketches(bool withToolDocuments) override;
    // The taper pass of the items only; the flag is ignored.
    void buildTaperAlternates(bool withToolDocuments) override;
    // The "PARTATTR" ("PARTPREFS") child, found or created.
    m3dDocAttrC getDocAttr() override;
    m3dDocPrefsC getDocPrefs() override;

    // Slot 4: copies of the part's cosmetic sketches appended under the
    // container, each facing the Z row (elements 8 to 10) of the matrix:
    // one whose normal is already along it keeps its "MAT", a tilted one is
    // turned about its centre line when that line runs across the Z row,
    // and is left out otherwise. Each copy carries the part's "DOCNR" in
    // "COSSKETCHOWNERPARTNR". A part with feature patterns is read through
    // an expanded copy; the part itself is not changed.
    void getCosmeticSketches(const double matrix[16], metaObjectC& container) override;
    // Slot 5: the axes of the items, each tagged with the part's "DOCNR";
    // with all every one, else only those across the Z row of the matrix
    // (alignment 2) or along it (alignment 1).
    void getAxes(const double matrix[16], featureAxisListT& axes, bool all) override;
    // The cosmetic sketches of the part's own "ANNOTATIONSETCOSDRAWS" set,
    // then those of each item's, in item order; creates nothing but a
    // missing "ITEMS".
    blockArrayT<m3dAnnotationCosSketchC, 8> collectCosmeticSketches();
    // The cosmetic sketches of a "SKETCH" item (m3dSketchC's list, which
    // creates the sets); an empty list for any other item.
    static blockArrayT<m3dAnnotationCosSketchC, 8> getItemCosmeticSketches(const m3dFeatGenC& item);

    // Lengths of the part itself: items, connection points, annotation
    // sets, construction items, bounding box and, with withGeomReps, the
    // geometry representations (each only when present, the items found
    // or created). Nothing for a factor of exactly 1.
    void scaleContent(double factor, bool withGeomReps);
    // Base features become cuts and cuts base features, in the items and
    // in the alternate histories of the other items.
    void swapBaseAndCutFeatures();
    void invertSolidOperations() { swapBaseAndCutFeatures(); }

    // -- Records (found or created unless said otherwise) -----------------
    m3dPartAttrC getPartAttr();
    m3dPartDocPrefsC getPartDocPrefs();
    m3dPartConstructionItemsC getConstructionItems();
    bool hasConstructionItems() const;
    m3dToolDocumentsC getToolDocuments();
    bool hasToolDocuments() const;
    // Every string of "DOCNAMEPRE" under "PARTATTR" (both found or
    // created), in order.
    m3dNameListT getDocumentNamePrefixes();
    // The part over the parent node of the view's node.
    static m3dPartC getParentPart(const metaObjectVirtualDataBaseC& view);
};

// The exchange of base and cut features over a feature list: by index,
// the count read again after each item, "BASE" becomes "CUT" and "CUT"
// becomes "BASE"; another item with an alternate history has the walk run
// over that history. Feature patterns are skipped: their alternate history
// is their expansion, which the walk must neither compute nor invert, so
// that running it twice restores every key.
void invertSolidOperations(m3dFeatureBaseCollectionC& items);

// The angle in degrees, in [0, 360), that turns u into v about the axis a
// by the right-hand rule, for u and v across a; the three vectors are
// normalised in place.
double angleAboutAxis(double a[3], double u[3], double v[3]);

// -- Expressions ------------------------------------------------------------------

// "PARTEXPRREFDEP": the variables an expression depends on.
class m3dPartEpxrRefDependVarsC : public metaObjListStrContainerC {
public:
    META_VIEW_CONSTRUCTORS(m3dPartEpxrRefDependVarsC, metaObjListStrContainerC)
    ~m3dPartEpxrRefDependVarsC() override = default;
    static const mzComStringC& typeKey();
};

// "PARTEXPRREF": one expression reference.
class m3dPartExprRefC : public m3dBaseObjC {
public:
    META_VIEW_CONSTRUCTORS(m3dPartExprRefC, m3dBaseObjC)
    ~m3dPartExprRefC() override = default;
    static const mzComStringC& typeKey();
    // "EXPR" (found or created).
    mzComStringC getExpression(int* found = nullptr);
    // "PARTEXPRREFDEP" (found or created).
    m3dPartEpxrRefDependVarsC getDependVars();
};

class m3dPartExprRefsC : public metaObjKeyContainerTemplateC<m3dPartExprRefC>, public m3dBaseObjC {
public:
    m3dPartExprRefsC() = default;
    m3dPartExprRefsC(metaTreePtrT node, int owned) : metaObjKeyContainerTemplateC<m3dPartExprRefC>(node, owned) {}
    ~m3dPartExprRefsC() override = default;
    static const mzComStringC& typeKey();
};

class m3dPartExprC : public m3dBaseObjC {
public:
    META_VIEW_CONSTRUCTORS(m3dPartExprC, m3dBaseObjC)
    ~m3dPartExprC() override = default;
    static const mzComStringC& typeKey();
};

// The "MOREF" reference of an expression reference (found or created).
metaObjectRefC getPartExprRefReference(m3dPartExprRefC& entry);
// The first entry whose "MOREF" resolves to the node (by identity); an
// empty view when none does.
m3dPartExprRefC findPartExprRefByTarget(const m3dPartExprRefsC& refs, metaTreePtrT node);
