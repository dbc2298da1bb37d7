#include "m2dDocument.h"

#include "metaKeys.h"
#include "metaObjScalar.h"

#include "metaViewRegistry.h"

namespace {

template <class R, class OpF>
R forward(m2dDocumentC* self, R none, OpF&& op) {
    return metaForwardToPrototype<m2dDocumentC>(self, std::move(none), op);
}

}  // namespace

int m2dDocumentC::convertShapes(int mode, const metaKeyListT& keys) {
    return forward(this, 0, [&](m2dDocumentC* p) { return p->convertShapes(mode, keys); });
}

void m2dDocumentC::setUnitBase(double unit) {
    forward(this, 0, [&](m2dDocumentC* p) {
        p->setUnitBase(unit);
        return 0;
    });
}

metaNodeListT m2dDocumentC::getFigures() {
    return forward(this, metaNodeListT(), [&](m2dDocumentC* p) { return p->getFigures(); });
}

bool m2dDocumentC::getBoundingBox(double min[2], double max[2]) {
    return forward(this, false, [&](m2dDocumentC* p) { return p->getBoundingBox(min, max); });
}

int m2dDocumentC::scale(double factor) {
    return forward(this, 0, [&](m2dDocumentC* p) { return p->scale(factor); });
}

m2dDocAttrC m2dDocumentC::getDocAttributes() {
    return forward(this, m2dDocAttrC(), [&](m2dDocumentC* p) { return p->getDocAttributes(); });
}

m2dDocPrefsC m2dDocumentC::getDocPreferences() {
    return forward(this, m2dDocPrefsC(), [&](m2dDocumentC* p) { return p->getDocPreferences(); });
}

const mzComStringC& m2dDrawingC::typeKey() { return metaKeyOnce<"DRAWING">(); }

const mzComStringC& m2dFigureC::typeKey() { return metaKeyOnce<"FIGURE">(); }

m2dDocPrefsC m2dFigureC::getDocPreferences() {
    return m2dDocPrefsC(m2dBaseObjC::getOrCreateChild("FIGUREPREFS"), 0);
}

void m2dFigureC::setUnitBase(double unit) {
    m2dDocPrefsC prefs = getDocPreferences();
    applyUnitBaseChange(
        prefs, unit, [&](double f) { scale(f); }, [] {});
}

const mzComStringC& m2dShapeAttrC::typeKey() { return metaKeyOnce<"SHAPEATTR">(); }

mzComStringC m2dShapeAttrC::getClassification(int* found) {
    return getTypedProperty<metaObjStrC>(*this, "CLASSIFICATION", found);
}

int m2dDocumentC::getViewNumber() { return metaObjIntC(mDocumentC::getOrCreateChild("ANSICHTNO"), 0).get(nullptr); }
