/*
 * Implements the part view and its tool-document containers. Scale and transform pass from the
 * "TOOLDOCS" container to each "TOOLDOC" child, and from there to the document that child holds.
 * The part's unit change and its pattern and sketch passes reach into every tool document only
 * when their flag is set. "PARTPREFS", "PARTATTR" and "TOOLDOCS" are found or created on each
 * access, so a getter may add a node to the tree.
 */
#include "m3dPart.h"

mzComStringC m3dToolDocumentC::typeKey() { return mzComStringC("TOOLDOC", -1); }

int m3dToolDocumentC::scale(double factor) { return getDocument().scale(factor); }

int m3dToolDocumentC::transform(const double matrix[16]) { return getDocument().transform(matrix); }

mzComStringC m3dToolDocumentsC::typeKey() { return mzComStringC("TOOLDOCS", -1); }

int m3dToolDocumentsC::scale(double factor) {
    // The children's own results are not gathered; the container answers 1 whatever they return.
    scaleChildren(factor, m3dToolDocumentC::typeKey());
    return 1;
}

int m3dToolDocumentsC::transform(const double matrix[16]) {
    transformChildren(matrix, m3dToolDocumentC::typeKey());
    return 1;
}

mzComStringC m3dPartC::typeKey() { return mzComStringC("PART", -1); }

m3dDocPrefsC m3dPartC::getDocPrefs() { return m3dDocPrefsC(m3dGeomOpBaseC::getOrCreateChild("PARTPREFS"), 0); }

m3dToolDocumentsC m3dPartC::getToolDocuments() {
    return m3dToolDocumentsC(m3dGeomOpBaseC::getOrCreateChild(m3dToolDocumentsC::typeKey()), 0);
}

void m3dPartC::setUnitBase(double unit, bool withToolDocuments) {
    m3dDocPrefsC prefs = getDocPrefs();
    // The returned factor is what the part was scaled by; a factor of 0 returns at once without
    // touching the tool documents.
    double factor = applyUnitBaseChange(
        prefs, unit, [&](double f) { scale(f); }, [&] { giveUnitToGeomRepresentations(*this, unit, withToolDocuments); });
    if (factor == 0.0 || !withToolDocuments) return;
    m3dToolDocumentsC tools = getToolDocuments();
    int count = tools.getCount();
    // Only scale is called on the tool documents, not setUnitBase, and the count is read once
    // before the loop.
    for (int i = 0; i < count; ++i) tools.getChild(i).getDocument().scale(factor);
}

m3dDocAttrC m3dPartC::getDocAttr() { return m3dDocAttrC(m3dGeomOpBaseC::getOrCreateChild("PARTATTR"), 0); }

metaNodeListT m3dPartC::getPartNodes() {
    metaNodeListT nodes;
    // A part without a tree gives an empty list.
    if (getTreePtr()) nodes.pushBack(getTreePtr());
    return nodes;
}

metaNodeListT m3dPartC::getDocumentNodes() { return getPartNodes(); }

namespace {

// op on the document of every tool document, in order.
template <class OpF>
void forEachToolDocument(m3dPartC& part, OpF&& op) {
    // A part without a tree is skipped before getToolDocuments can be called on it; the count is
    // re-read on every turn of the loop.
    if (!part.getTreePtr()) return;
    m3dToolDocumentsC tools = part.getToolDocuments();
    for (int i = 0; i < tools.getCount(); ++i) {
        m3dDocumentC document = tools.getChild(i).getDocument();
        op(document);
    }
}

}  // namespace

void m3dPartC::resolvePatterns(bool withToolDocuments) {
    // Without the flag these passes do nothing here, and the part's own items are not touched
    // either way.
    if (withToolDocuments) forEachToolDocument(*this, [](m3dDocumentC& d) { d.resolvePatterns(true); });
}

void m3dPartC::copyBodySketches(bool withToolDocuments) {
    if (withToolDocuments) forEachToolDocument(*this, [](m3dDocumentC& d) { d.copyBodySketches(true); });
}

void m3dPartC::copySweepSketches(bool withToolDocuments) {
    if (withToolDocuments) forEachToolDocument(*this, [](m3dDocumentC& d) { d.copySweepSketches(true); });
}

void m3dPartC::buildTaperAlternates(bool) {}
