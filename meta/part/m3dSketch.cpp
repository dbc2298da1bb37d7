// The sketch feature: its scale and transform with the loops and shapes,
// the reference it reports and renames, and the body feature that uses it.
#include "m3dSketch.h"

#include "m3dFeatBody.h"
#include "m3dFeatPattern.h"
#include "m3dFeatureCollection.h"
#include "m3dMatrix.h"
#include "m3dNesting.h"
#include "metaKeys.h"
#include "metaViewRegistry.h"

namespace {

// The feature's generic content: its annotation sets and its alternate
// history. A sketch handles it here rather than through the forwarding
// default of its feature part, which would find the sketch's own class
// registered for "SKETCH" and scale or move the whole sketch a second time.
template <class OpF>
void forGenericContent(m3dSketchC& sketch, OpF&& op) {
    metaTreePtrT sets = sketch.findChild(mzComStringC("ANNOTATIONSETS", -1));
    if (sets) {
        metaPrototypeRefT<m3dGeomOpBaseC> ref(sets);
        if (ref.get()) {
            metaPrototypeGuardT<m3dGeomOpBaseC> guard = ref.bind();
            guard.activate();
            op(*ref.get());
        }
    }
    metaTreePtrT history = sketch.findChild(m3dFeatAlternateHistoryC::typeKey());
    if (history) {
        m3dFeatAlternateHistoryC view(history, 0);
        op(view);
    }
}

}  // namespace

m3dSketchC::~m3dSketchC() = default;

const mzComStringC& m3dSketchC::typeKey() { return metaKeyOnce<"SKETCH">(); }

m3dSketchShapeCollectionC m3dSketchC::getShapeCollection() {
    return m3dSketchShapeCollectionC(getOrCreateChild(m3dSketchShapeCollectionC::typeKey()), 0);
}

int m3dSketchC::hasShapeCollection() const { return hasChild(m3dSketchShapeCollectionC::typeKey()) ? 1 : 0; }

int m3dSketchC::scale(double factor) {
    if (!isValid()) return 1;
    m3dSketchBaseC::scale(factor);
    forGenericContent(*this, [&](m3dGeomOpBaseC& content) { content.scale(factor); });
    if (getLoopCount() > 0) getLoops().scale(factor);
    if (hasShapeCollection()) getShapeCollection().scale(factor);
    return 1;
}

int m3dSketchC::transform(const double matrix[16]) {
    if (!matrix) return 0;
    if (!isValid()) return 1;
    forGenericContent(*this, [&](m3dGeomOpBaseC& content) { content.transform(matrix); });
    double m[16], placed[16];
    getMatrix(m);
    multMatrix4x4(matrix, m, placed);  // taken before the base changes "MAT"
    m3dSketchBaseC::transform(matrix);
    getSketchOn().transform(matrix);
    if (isMirrored(placed)) {
        // The base turned the frame's Y axis round; mirroring the shapes in
        // sketch y puts them back where the matrix takes them.
        const matrix3x3S mirror = mirrorYMatrix3x3();
        getLoops().transform(mirror);
        getShapeCollection().transform(mirror);
    }
    return 1;
}

int m3dSketchC::getUsedFeatures(m3dNameListT& names) {
    if (!isValid()) return 1;
    m3dSketchOnC on = getSketchOn();
    if (on.hasPlane())
        names.pushBack(on.getPlaneName());
    else if (on.hasFace())
        names.pushBack(m3dSketchOnFaceParamC(on.findChild(m3dSketchOnFaceParamC::typeKey()), 0).getName());
    return 1;
}

int m3dSketchC::renameReference(const mzComStringC& oldName, const mzComStringC& newName) {
    return m3dRunPass(getTreePtr(), "m3dSketchC::renameReference", m3dPassEditsE::edits, 0,
                      [&](const m3dNestingGuardC&) {
                          if (!isValid()) return 0;
                          int count = renamePlaneReference(oldName, newName);
                          return count + m3dFeatGenC::renameReference(oldName, newName);
                      }).value;
}

m3dFeatBodyC getUsingBodyFeature(const m3dSketchBaseC& sketch) {
    metaTreePtrT parent = sketch.getParent();
    if (!parent || !parent.hasKey() || !(parent.getKey() == m3dPartItemsC::typeKey())) return m3dFeatBodyC();
    metaTreePtrT nameNode = sketch.findChild(mzComStringC("NAME", -1));
    mzComStringC name = nameNode ? metaObjStrC(nameNode, 0).getValue() : mzComStringC();
    m3dFeatureBaseCollectionC items(parent, 0);
    m3dPassAnswerT<m3dNameListT> users = items.getFeaturesUsing(name);
    if (!users.completed || users.value.size() != 1) return m3dFeatBodyC();
    return m3dFeatBodyC(items.findFeature(users.value[0]).getTreePtr(), 0);
}

int isUsingBodyPatterned(const m3dSketchBaseC& sketch) {
    m3dFeatBodyC body = getUsingBodyFeature(sketch);
    if (!body.isValid()) return 0;
    return body.findPattern().isValid() ? 1 : 0;
}
