/*
 * Default bodies of the 3D document interface. Each operation hands itself to the prototype
 * registered for the node's key under "m3dDocumentC" and returns a neutral value when no class
 * answers. getDocument picks a holder's "PART" child before its "ASSEMBLY" child. A document's new
 * unit base is passed to existing geometry representations.
 */
#include "m3dDocument.h"

#include "m3dNesting.h"
#include "mGeomRepresentation.h"
#include "metaViewRegistry.h"

namespace {

// One template serves both results and void operations: none is what the call yields when no
// registered prototype runs op.
template <class R, class OpF>
R forward(m3dDocumentC* self, R none, OpF&& op) {
    return metaForwardToPrototype<m3dDocumentC>(self, std::move(none), op);
}

}  // namespace

metaNodeListT m3dDocumentC::getPartNodes() {
    return forward(this, metaNodeListT(), [&](m3dDocumentC* p) { return p->getPartNodes(); });
}

metaNodeListT m3dDocumentC::getDocumentNodes() {
    return forward(this, metaNodeListT(), [&](m3dDocumentC* p) { return p->getDocumentNodes(); });
}

void m3dDocumentC::getCosmeticSketches(const double matrix[16], metaObjectC& container) {
    // Void operations pass 0 as the neutral value and make the lambda return 0, so they share the
    // forwarding path of the value-returning ones.
    forward(this, 0, [&](m3dDocumentC* p) {
        p->getCosmeticSketches(matrix, container);
        return 0;
    });
}

void m3dDocumentC::getAxes(const double matrix[16], featureAxisListT& axes, bool all) {
    forward(this, 0, [&](m3dDocumentC* p) {
        p->getAxes(matrix, axes, all);
        return 0;
    });
}

void m3dDocumentC::setUnitBase(double unit, bool withSubDocuments) {
    forward(this, 0, [&](m3dDocumentC* p) {
        p->setUnitBase(unit, withSubDocuments);
        return 0;
    });
}

void m3dDocumentC::resolvePatterns(bool withSubDocuments) {
    forward(this, 0, [&](m3dDocumentC* p) {
        p->resolvePatterns(withSubDocuments);
        return 0;
    });
}

void m3dDocumentC::copyBodySketches(bool withSubDocuments) {
    forward(this, 0, [&](m3dDocumentC* p) {
        p->copyBodySketches(withSubDocuments);
        return 0;
    });
}

void m3dDocumentC::copySweepSketches(bool withSubDocuments) {
    forward(this, 0, [&](m3dDocumentC* p) {
        p->copySweepSketches(withSubDocuments);
        return 0;
    });
}

void m3dDocumentC::buildTaperAlternates(bool withSubDocuments) {
    forward(this, 0, [&](m3dDocumentC* p) {
        p->buildTaperAlternates(withSubDocuments);
        return 0;
    });
}

m3dDocAttrC m3dDocumentC::getDocAttr() {
    return forward(this, m3dDocAttrC(), [&](m3dDocumentC* p) { return p->getDocAttr(); });
}

m3dDocPrefsC m3dDocumentC::getDocPrefs() {
    return forward(this, m3dDocPrefsC(), [&](m3dDocumentC* p) { return p->getDocPrefs(); });
}

m3dDocumentC m3dDocumentContainerC::getDocument() const {
    // While pass keys are held, children are located through the kept keys from the first child
    // on, not by key text. Both branches try part first, so a holder with both children yields its
    // part.
    if (const m3dPassKeysC* kept = m3dPassKeysHeld()) {
        metaTreePtrT first = getTreePtr() ? getTreePtr().getFirstChild() : metaTreePtrT();
        metaTreePtrT document = m3dPassFindFrom(*kept, m3dPassKeyE::part, first);
        if (!document) document = m3dPassFindFrom(*kept, m3dPassKeyE::assembly, first);
        return m3dDocumentC(document, 0);
    }
    // Without kept keys, the same order is used by text lookup. A holder with neither child gives
    // an empty view; nothing is created.
    metaTreePtrT document = findChild(m3dPassKeyText(m3dPassKeyE::part));
    if (!document) document = findChild(m3dPassKeyText(m3dPassKeyE::assembly));
    return m3dDocumentC(document, 0);
}

// Only an existing "GEOMREPS" child is reached; the bool is passed on as 1 or 0.
void giveUnitToGeomRepresentations(m3dDocumentC& document, double unit, bool flag) {
    metaTreePtrT reps = document.m3dGeomOpBaseC::findChild(mGeomRepresentationsC::typeKey());
    if (reps) mGeomRepresentationsC(reps, 0).setUnitBase(unit, flag ? 1 : 0);
}
