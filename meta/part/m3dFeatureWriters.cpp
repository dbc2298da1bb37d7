// The writers of the feature attributes: the extent and extent mode of
// "PARAM", the body type, the blend values, the "FACD" text of an
// annotation and the name of a runtime-class instance; the parent lookup of
// the collections.
//
// Every writer finds or creates its keyed child. Scalar values go through
// the scalar views, which leave a first child of another kind alone.
#include "m3dFeatBody.h"
#include "m3dFeature.h"

#include "m3dAnnotation.h"
#include "mRuntimeClass.h"
#include "metaKeys.h"

namespace {

// The list as three values (zeros unless exactly three), edit applied, the
// three written back.
template <class EditF>
void editParamValues(m3dFeatParamFieldC& list, EditF&& edit) {
    if (!list.isValid()) return;
    double v[3];
    list.getPoint3d(v, nullptr);
    edit(v);
    list.setValues(v, 3);
}

}  // namespace

// ---------------------------------------------------------------------------
// "PARAM"

void m3dFeatParamFieldC::setExtent(double value) {
    editParamValues(*this, [&](double v[3]) { v[0] = value; });
}

void m3dFeatParamFieldC::setExtentMode(int mode) {
    // A list of another length still keeps its extent, the first value:
    // setting the mode must not lose the depth or angle.
    double extent = isValid() && getCount() != 3 ? getFirstValueNode().getValue() : 0.0;
    bool exact = isValid() && getCount() == 3;
    editParamValues(*this, [&](double v[3]) {
        if (!exact) v[0] = extent;
        v[1] = mode == 1 ? 1.0 : 0.0;
        v[2] = mode == 2 ? 1.0 : 0.0;
    });
}

void m3dFeatGenC::setExtent(double value) {
    if (!isValid()) return;
    getParamField().setExtent(value);
}

void m3dFeatGenC::setExtentMode(int mode) {
    if (!isValid()) return;
    getParamField().setExtentMode(mode);
}

// ---------------------------------------------------------------------------
// Body type, blend values

void m3dFeatBodyC::setExtrudeType() { setType(metaKey("EXTRUDE")); }
void m3dFeatBodyC::setRotateType() { setType(metaKey("ROTATE")); }

void m3dFeatBlendChamferC::setOffset1(double value) {
    setTypedProperty<metaObjDoubleC>(*this, "BLENDCHAMFEROFF1", value);
}
void m3dFeatBlendChamferC::setOffset2(double value) {
    setTypedProperty<metaObjDoubleC>(*this, "BLENDCHAMFEROFF2", value);
}
void m3dFeatBlendRoundC::setRadius(double value) { setTypedProperty<metaObjDoubleC>(*this, "BLENDROUNDRAD", value); }

// ---------------------------------------------------------------------------
// Annotation text, runtime-class instance name

void m3dAnnotationC::setFacd(const mzComStringC& text) { setTypedProperty<metaObjStrC>(*this, "FACD", text); }

void mRCClassInstanceC::setName(const char* name) { setName(mzComStringC(name ? name : "", -1)); }

// ---------------------------------------------------------------------------
// Tree

metaTreePtrT getParentNode(metaTreePtrT node) { return node ? node.getParent() : metaTreePtrT(); }
