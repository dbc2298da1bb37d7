#include "m3dPart.h"

#include <cmath>

#include "m3dAnnotation.h"
#include "m3dAsm.h"
#include "m3dBoundingBox.h"
#include "m3dFeatBody.h"
#include "m3dFeatPattern.h"
#include "m3dFeatureCollection.h"
#include "m3dNesting.h"
#include "mGeomRepresentation.h"
#include "metaKeys.h"

namespace {

// op on the document of every tool document, in order. The count is read
// again after each step, so a tool document that a step appends is
// visited too.
template <class OpF>
void forEachToolDocument(m3dToolDocumentsC tools, OpF&& op) {
    for (int i = 0; i < tools.getCount(); ++i) {
        m3dDocumentC document = tools.getChild(i).getDocument();
        op(document);
    }
}

}  // namespace

// ---------------------------------------------------------------------------
// Records

const mzComStringC& m3dToolDocumentC::typeKey() { return metaKeyOnce<"TOOLDOC">(); }

int m3dToolDocumentC::scale(double factor) { return getDocument().scale(factor); }

int m3dToolDocumentC::transform(const double matrix[16]) { return getDocument().transform(matrix); }

const mzComStringC& m3dToolDocumentsC::typeKey() { return metaKeyOnce<"TOOLDOCS">(); }

int m3dToolDocumentsC::scale(double factor) {
    return scaleChildren(factor, m3dPassKeyText(m3dPassKeyE::toolDocument)) ? 1 : 0;
}

int m3dToolDocumentsC::transform(const double matrix[16]) {
    return transformChildren(matrix, m3dPassKeyText(m3dPassKeyE::toolDocument)) ? 1 : 0;
}

const mzComStringC& m3dPartAttrC::typeKey() { return metaKeyOnce<"PARTATTR">(); }

const mzComStringC& m3dPartDocPrefsC::typeKey() { return metaKeyOnce<"PARTPREFS">(); }

// ---------------------------------------------------------------------------
// Document base

void m3dDocumentC::getModelType(mzComStringC& out, int* found) {
    out = mzComStringC();
    if (found) *found = 0;
    if (!getTreePtr()) return;
    out = metaObjKeyC(m3dGeomOpBaseC::getOrCreateChild(metaKey("MTYP")), 0).get(found);
}

// ---------------------------------------------------------------------------
// Connection points

void m3dConnPointC::setMatrix(const double matrix[16]) {
    if (isValid() && matrix) getMatrixList().setValues(matrix, 16);
}

m3dConnectionsC m3dConnectionsC::getEnclosing(const metaObjectVirtualDataBaseC& view) {
    return m3dConnectionsC(metaObjectC(view.getTreePtr(), 0).findAncestor(m3dConnectionsC::typeKey()), 0);
}

// ---------------------------------------------------------------------------
// Part accessors

const mzComStringC& m3dPartC::typeKey() { return metaKeyOnce<"PART">(); }

m3dPartAttrC m3dPartC::getPartAttr() {
    return m3dPartAttrC(m3dGeomOpBaseC::getOrCreateChild(m3dPartAttrC::typeKey()), 0);
}

m3dPartDocPrefsC m3dPartC::getPartDocPrefs() {
    return m3dPartDocPrefsC(m3dGeomOpBaseC::getOrCreateChild(m3dPartDocPrefsC::typeKey()), 0);
}

m3dDocAttrC m3dPartC::getDocAttr() { return getPartAttr(); }

m3dDocPrefsC m3dPartC::getDocPrefs() { return getPartDocPrefs(); }

m3dPartConstructionItemsC m3dPartC::getConstructionItems() {
    return m3dPartConstructionItemsC(m3dGeomOpBaseC::getOrCreateChild(m3dPartConstructionItemsC::typeKey()), 0);
}

bool m3dPartC::hasConstructionItems() const {
    return m3dGeomOpBaseC::hasChild(m3dPartConstructionItemsC::typeKey());
}

m3dToolDocumentsC m3dPartC::getToolDocuments() {
    return m3dToolDocumentsC(m3dGeomOpBaseC::getOrCreateChild(m3dToolDocumentsC::typeKey()), 0);
}

bool m3dPartC::hasToolDocuments() const { return m3dGeomOpBaseC::hasChild(m3dToolDocumentsC::typeKey()); }

m3dNameListT m3dPartC::getDocumentNamePrefixes() {
    m3dNameListT prefixes;
    if (!getTreePtr()) return prefixes;
    m3dPartAttrC attr = getPartAttr();
    metaObjListStrContainerC(attr.m3dBaseObjC::getOrCreateChild(metaKey("DOCNAMEPRE")), 0).getStrings(prefixes);
    return prefixes;
}

m3dPartC m3dPartC::getParentPart(const metaObjectVirtualDataBaseC& view) {
    return m3dPartC(view.getTreePtr().getParent(), 0);
}

metaNodeListT m3dPartC::getPartNodes() {
    metaNodeListT nodes;
    if (getTreePtr()) nodes.pushBack(getTreePtr());
    return nodes;
}

metaNodeListT m3dPartC::getDocumentNodes() { return getPartNodes(); }

// ---------------------------------------------------------------------------
// Scale and transform

namespace {

// The records of a part that its scale reaches, looked up in one walk over
// the part's children (each the first child with its key; null when
// missing).
struct partRecordsS {
    enum { items, connections, annotationSets, constructionItems, boundingBox, geomReps, toolDocuments, count };
    metaTreePtrT node[count];

    explicit partRecordsS(const metaObjectVirtualDataBaseC& part) {
        if (const m3dPassKeysC* kept = m3dPassKeysHeld()) {
            using K = m3dPassKeyE;
            static const K passKeys[count] = {K::items,       K::connections, K::annotationSets, K::constructionItems,
                                              K::boundingBox, K::geomReps,    K::toolDocuments};
            metaTreePtrT first = part.getTreePtr() ? part.getTreePtr().getFirstChild() : metaTreePtrT();
            for (int i = 0; i < count; ++i) node[i] = m3dPassFindFrom(*kept, passKeys[i], first);
            return;
        }
        static const mzComStringC* const keys[count] = {
            &metaKeyKept(m3dPartItemsC::typeKey()),      &metaKeyKept(m3dConnectionsC::typeKey()),
            &metaKeyKept(m3dAnnotationSetsC::typeKey()), &metaKeyKept(m3dPartConstructionItemsC::typeKey()),
            &metaKeyKept(m3dBoundingBoxC::typeKey()),    &metaKeyKept(mGeomRepresentationsC::typeKey()),
            &metaKeyKept(m3dToolDocumentsC::typeKey())};
        metaTreeFirstChildrenWithKeys(part.getTreePtr(), keys, count, node);
    }
};

// The items (found or created), the connection points, annotation sets,
// construction items, bounding box and, with withGeomReps, the geometry
// representations, each when the part has it.
void scalePartContent(m3dPartC& part, const partRecordsS& records, double factor, bool withGeomReps) {
    metaTreePtrT items = records.node[partRecordsS::items];
    (items ? m3dPartItemsC(items, 0) : part.getPartItems()).scale(factor);
    if (metaTreePtrT n = records.node[partRecordsS::connections]) m3dConnectionsC(n, 0).scale(factor);
    if (metaTreePtrT n = records.node[partRecordsS::annotationSets]) m3dAnnotationSetsC(n, 0).scale(factor);
    if (metaTreePtrT n = records.node[partRecordsS::constructionItems]) m3dPartConstructionItemsC(n, 0).scale(factor);
    if (metaTreePtrT n = records.node[partRecordsS::boundingBox]) m3dBoundingBoxC(n, 0).scale(factor);
    metaTreePtrT reps = records.node[partRecordsS::geomReps];
    if (reps && withGeomReps) mGeomRepresentationsC(reps, 0).scale(factor);
}

}  // namespace

void m3dPartC::scaleContent(double factor, bool withGeomReps) {
    if (factor == 1.0 || !getTreePtr()) return;
    scalePartContent(*this, partRecordsS(*this), factor, withGeomReps);
}

int m3dPartC::scale(double factor) {
    // A factor of 1 leaves the part's own records alone and so would not
    // reach their histories: that scale measures the nesting first.
    return m3dRunPass(getTreePtr(), "m3dPartC::scale", m3dPassEditsE::none, 0, [&](const m3dNestingGuardC& nesting) {
        if (factor == 1.0 && !nesting.measureFirst()) return 0;
        m3dNestingTransactionC edits(nesting, true);
        if (!getTreePtr()) return 1;
        partRecordsS records(*this);
        if (factor != 1.0) scalePartContent(*this, records, factor, true);
        // The tool documents follow every scale, a factor of 1 included.
        metaTreePtrT tools = records.node[partRecordsS::toolDocuments];
        (tools ? m3dToolDocumentsC(tools, 0) : getToolDocuments()).scale(factor);
        return 1;
    }).value;
}

int m3dPartC::transform(const double matrix[16]) {
    return m3dRunPass(getTreePtr(), "m3dPartC::transform", m3dPassEditsE::keptKeys, 0,
                      [&](const m3dNestingGuardC& nesting) {
        if (!matrix) return 0;
        if (!getTreePtr()) return 1;
        getPartItems().transform(matrix);
        if (hasConnections()) getConnections().transform(matrix);
        if (hasToolDocuments()) getToolDocuments().transform(matrix);
        if (hasAnnotationSets())
            m3dAnnotationSetsC(m3dGeomOpBaseC::findChild(m3dAnnotationSetsC::typeKey()), 0).transform(matrix);
        if (hasBoundingBox()) getBoundingBox().transform(matrix);
        if (hasGeomRepresentations()) getGeomRepresentations().transform(matrix);
        // The construction items keep their place on purpose: they are scaled
        // with the part but not moved with it.
        return 1;
    }).value;
}

// ---------------------------------------------------------------------------
// Unit change and passes

void m3dPartC::setUnitBase(double unit, bool withToolDocuments) {
    m3dRunPass(getTreePtr(), "m3dPartC::setUnitBase", m3dPassEditsE::keptKeys, [&](const m3dNestingGuardC& nesting) {
        // A unit of 0 reads and writes nothing, not even the preferences; one
        // that is no number would turn every length into garbage.
        if (unit == 0.0 || !std::isfinite(unit) || !getTreePtr()) return;
        m3dPartDocPrefsC prefs = getPartDocPrefs();
        double factor = applyUnitBaseChange(
            prefs, unit, [&](double f) { scaleContent(f, false); },
            // The representations take the new unit rather than a scale.
            [&] { giveUnitToGeomRepresentations(*this, unit, true); });
        if (factor == 0.0 || !withToolDocuments || !hasToolDocuments()) return;
        // A tool document is scaled by the parent's factor and keeps its own
        // "UNITBASE" on purpose: its lengths follow the part it shapes.
        forEachToolDocument(getToolDocuments(), [&](m3dDocumentC& d) { d.scale(factor); });
    });
}

void m3dPartC::resolvePatterns(bool withToolDocuments) {
    m3dRunPass(getTreePtr(), "m3dPartC::resolvePatterns", m3dPassEditsE::edits, [&](const m3dNestingGuardC& nesting) {
        if (!getTreePtr()) return;
        m3dPartItemsC items = getPartItems();
        items.resolvePatterns();
        if (withToolDocuments)
            forEachToolDocument(getToolDocuments(), [](m3dDocumentC& d) { d.resolvePatterns(true); });
    });
}

void m3dPartC::copyBodySketches(bool withToolDocuments) {
    m3dRunPass(getTreePtr(), "m3dPartC::copyBodySketches", m3dPassEditsE::edits, [&](const m3dNestingGuardC& nesting) {
        if (!getTreePtr()) return;
        // The part always hands every extrusion and revolution to the items'
        // pass; its own flag only decides whether the tool documents follow.
        m3dPartItemsC items = getPartItems();
        items.copyBodySketches(1u);
        if (withToolDocuments)
            forEachToolDocument(getToolDocuments(), [](m3dDocumentC& d) { d.copyBodySketches(true); });
    });
}

void m3dPartC::copySweepSketches(bool withToolDocuments) {
    m3dRunPass(getTreePtr(), "m3dPartC::copySweepSketches", m3dPassEditsE::edits, [&](const m3dNestingGuardC& nesting) {
        if (!getTreePtr()) return;
        m3dPartItemsC items = getPartItems();
        items.copySweepSketches();
        if (withToolDocuments)
            forEachToolDocument(getToolDocuments(), [](m3dDocumentC& d) { d.copySweepSketches(true); });
    });
}

void m3dPartC::buildTaperAlternates(bool) {
    m3dRunPass(getTreePtr(), "m3dPartC::buildTaperAlternates", m3dPassEditsE::edits,
               [&](const m3dNestingGuardC& nesting) {
        if (getTreePtr()) getPartItems().buildTaperAlternates();
    });
}

void m3dPartC::swapBaseAndCutFeatures() {
    m3dRunPass(getTreePtr(), "m3dPartC::swapBaseAndCutFeatures", m3dPassEditsE::edits,
               [&](const m3dNestingGuardC& nesting) {
        if (!getTreePtr()) return;
        m3dPartItemsC items = getPartItems();
        ::invertSolidOperations(items);
    });
}

void invertSolidOperations(m3dFeatureBaseCollectionC& items) {
    // Recurses once per alternate history.
    m3dRunPass(items.getTreePtr(), "m3dFeatureBaseCollectionC::invertSolidOperations", m3dPassEditsE::edits,
               [&](const m3dNestingGuardC& nesting) {
        if (!items.isValid()) return;
        const mzComStringC base = m3dFeatBaseC::typeKey(), cut = m3dFeatCutC::typeKey(),
                           pattern = m3dFeatPatternC::typeKey();
        // The walk changes keys and what lies inside the items, never which
        // items there are.
        items.forEachFixed([&](m3dFeatGenC item) {
            metaTreePtrT node = item.getTreePtr();
            if (metaTreeKeyEquals(node, base)) {
                metaTreeSetKey(node, cut);
            } else if (metaTreeKeyEquals(node, cut)) {
                metaTreeSetKey(node, base);
            } else if (metaTreeKeyEquals(node, pattern)) {
                // A pattern's alternate history is its expansion: computing it
                // here and inverting it would turn the part's patterned cuts
                // into material and leave keys behind that a second run cannot
                // restore. The pattern repeats its base feature, which the walk
                // inverts where it stands; copies cached before hold the old
                // operation and go.
                m3dFeatPatternC(node, 0).dropAlternateHistory();
            } else if (item.hasAlternateHistory()) {
                m3dFeatAlternateHistoryC history = item.getAlternateHistory();
                invertSolidOperations(history);
            }
        });
    });
}

// ---------------------------------------------------------------------------
// Expression references

metaObjectRefC getPartExprRefReference(m3dPartExprRefC& entry) {
    return metaObjectRefC(entry.getOrCreateChild(metaObjectRefC::typeKey()), 0);
}

m3dPartExprRefC findPartExprRefByTarget(const m3dPartExprRefsC& refs, metaTreePtrT node) {
    // The reference view makes a missing reference node inside its entry;
    // the entries themselves stay as they are.
    blockArrayT<metaTreePtrT, 8> entries = refs.snapshot();
    for (uint64_t i = 0; i < entries.size(); ++i) {
        m3dPartExprRefC entry(entries[i], 0);
        if (getPartExprRefReference(entry).getTarget() == node) return entry;
    }
    return m3dPartExprRefC();
}
