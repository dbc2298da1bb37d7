// Reference planes: the kind predicates, the offset and rotation
// definitions in "PARAM", and the plane's answers to the feature interface
// (scale, transform, the planes it depends on, renaming a reference).
#include <cmath>

#include "m3dFeature.h"
#include "m3dMatrix.h"
#include "m3dNesting.h"
#include "m3dPlane.h"
#include "metaKeys.h"

namespace {

// The token of the view's "TYP" equals the text; creates nothing.
bool planeTypeIs(const metaObjectC& view, const char* text) {
    metaTreePtrT typ = view.findChild(metaKey("TYP"));
    if (!typ) return false;
    return metaObjKeyC(typ, 0).getValue() == metaKey(text);
}

// The axis tokens of a rotated plane's PARAM, by axis number.
const char* const kAxisTokens[3] = {"PA_X", "PA_Y", "PA_Z"};

}  // namespace

// ---------------------------------------------------------------------------
// Plane definitions of a feature

m3dOffsetPlaneParamC m3dFeatGenC::getOffsetPlaneParam() {
    return m3dOffsetPlaneParamC(getOrCreateChild("PARAM"), 0);
}

m3dRotPlaneParamC m3dFeatGenC::getRotPlaneParam() { return m3dRotPlaneParamC(getOrCreateChild("PARAM"), 0); }

int m3dFeatGenC::getOffsetDefinition(int& flip, double& distance, mzComStringC& referenceName) {
    return getOffsetPlaneParam().getOffset(flip, distance, referenceName);
}

int m3dFeatGenC::getRotDefinition(double& angle, mzComStringC& referenceName, int& axis) {
    return getRotPlaneParam().getRotation(angle, referenceName, axis);
}

void m3dFeatGenC::setOffsetDefinition(int flip, double distance, const mzComStringC& referenceName) {
    setType(metaKey("OFF_TO_PLANE"));
    getOffsetPlaneParam().setOffset(flip, distance, referenceName);
}

void m3dFeatGenC::setRotDefinition(double angle, const mzComStringC& referenceName, int axis) {
    setType(metaKey("ROT_TO_PLANE"));
    getRotPlaneParam().setRotation(angle, referenceName, axis);
}

// ---------------------------------------------------------------------------
// The rotation definition

int m3dRotPlaneParamC::getRotation(double& angle, mzComStringC& referenceName, int& axis) const {
    metaTreePtrT c0 = getChild(0);
    if (!nodeHasNumber(c0)) return 0;
    double number = 0.0;
    metaTreeGetDouble(c0, &number);
    angle = number;

    metaTreePtrT c1 = getChild(1);
    if (!nodeHasString(c1)) return 0;
    referenceName = getNodeStringValue(c1);

    metaTreePtrT c2 = getChild(2);
    if (!c2 || !c2.hasKey()) return 0;
    for (int i = 0; i < 3; ++i) {
        if (!metaTreeKeyEquals(c2, metaKey(kAxisTokens[i]))) continue;
        axis = i;
        return 1;
    }
    return 0;
}

void m3dRotPlaneParamC::setRotation(double angle, const mzComStringC& referenceName, int axis) {
    if (!isValid()) return;
    clear();
    mzComStringC token = axis >= 0 && axis < 3 ? metaKey(kAxisTokens[axis]) : mzComStringC();
    metaTreePtrT nodes[3] = {metaTreeNewDoubleNode(angle), metaTreeNewStringNode(referenceName),
                             metaTreeNewKeyNode(token)};
    for (metaTreePtrT node : nodes)
        if (node && !metaTreeAppend(node, getTreePtr())) metaTreeRelease(node);
    resetCache();
}

// ---------------------------------------------------------------------------
// Kinds

mzComStringC m3dPlaneC::getType(int* found) { return getTypedProperty<metaObjKeyC>(*this, "TYP", found); }

bool m3dPlaneC::isAbsolute() const { return planeTypeIs(*this, "ABS_PLANE"); }
bool m3dPlaneC::isOffset() const { return planeTypeIs(*this, "OFF_TO_PLANE"); }
bool m3dPlaneC::isRotated() const { return planeTypeIs(*this, "ROT_TO_PLANE"); }
bool m3dPlaneC::isPlaneXY() const { return planeTypeIs(*this, "XY"); }
bool m3dPlaneC::isPlaneYZ() const { return planeTypeIs(*this, "YZ"); }
bool m3dPlaneC::isPlaneZX() const { return planeTypeIs(*this, "ZX"); }
bool m3dPlaneC::isBasic() const { return isPlaneXY() || isPlaneZX() || isPlaneYZ(); }
bool m3dPlaneC::isPlane() const { return isPlaneNode(getTreePtr()); }

bool isBasicPlaneView(const m3dGeomOpBaseC& view) {
    return isPlaneNode(view.getTreePtr()) && m3dPlaneC(view.getTreePtr(), 0).isBasic();
}

bool isOffsetPlaneView(const m3dGeomOpBaseC& view) {
    return isPlaneNode(view.getTreePtr()) && m3dPlaneC(view.getTreePtr(), 0).isOffset();
}

// ---------------------------------------------------------------------------
// Feature interface

int m3dPlaneC::scale(double factor) {
    return m3dRunPass(getTreePtr(), "m3dPlaneC::scale", m3dPassEditsE::edits, 0, [&](const m3dNestingGuardC& nesting) {
        scaleFeatureContent(factor);
        if (!isValid()) return 1;

        double m[16];
        getMatrix(m);
        scaleMatrixTranslation(m, factor);
        setMatrix(m);

        if (isOffset()) {
            // Only a distance that was read is scaled: a PARAM that cannot be
            // read keeps what it holds rather than getting values nobody wrote.
            int flip = 0;
            double distance = 0.0;
            mzComStringC reference;
            if (getOffsetDefinition(flip, distance, reference))
                setOffsetDefinition(flip, distance * factor, reference);
        }
        return 1;
    }).value;
}

int m3dPlaneC::transform(const double matrix[16]) {
    return m3dRunPass(getTreePtr(), "m3dPlaneC::transform", m3dPassEditsE::edits, 0,
                      [&](const m3dNestingGuardC& nesting) {
        if (!matrix) return 0;
        transformFeatureContent(matrix);
        if (!isValid()) return 0;

        // A moved plane is no longer tied to its reference plane. PARAM stays;
        // nothing reads it once TYP says "ABS_PLANE".
        if (!isAbsolute()) setType(metaKey("ABS_PLANE"));

        double m[16], placed[16];
        getMatrix(m);
        multMatrix4x4(matrix, m, placed);  // the plane's placement first, then the matrix
        if (matrixIsMirroring(placed))
            for (int i = 4; i < 7; ++i) placed[i] = -placed[i];  // right-handed again, the normal kept
        setMatrix(placed);
        return 1;
    }).value;
}

int m3dPlaneC::getUsedFeatures(m3dNameListT& names) {
    // The name as far as PARAM could be read: empty when nothing could.
    mzComStringC reference;
    if (isOffset()) {
        int flip = 0;
        double distance = 0.0;
        getOffsetDefinition(flip, distance, reference);
        names.pushBack(reference);
    } else if (isRotated()) {
        double angle = 0.0;
        int axis = 0;
        getRotDefinition(angle, reference, axis);
        names.pushBack(reference);
    }
    return 1;
}

int m3dPlaneC::renameReference(const mzComStringC& oldName, const mzComStringC& newName) {
    return m3dRunPass(getTreePtr(), "m3dPlaneC::renameReference", m3dPassEditsE::edits, 0,
                      [&](const m3dNestingGuardC& nesting) {
        int count = 0;
        mzComStringC reference;
        if (isOffset()) {
            int flip = 0;
            double distance = 0.0;
            getOffsetDefinition(flip, distance, reference);
            if (reference == oldName) {
                setOffsetDefinition(flip, distance, newName);
                count = 1;
            }
        } else if (isRotated()) {
            // An axis that could not be read is written back as the empty key,
            // not as an axis nobody gave.
            double angle = 0.0;
            int axis = -1;
            getRotDefinition(angle, reference, axis);
            if (reference == oldName) {
                setRotDefinition(angle, newName, axis);
                count = 1;
            }
        }
        count += m3dFeatGenC::renameReference(oldName, newName);
        return count;
    }).value;
}
