// The cosmetic sketches and the axes of a part, collected toward a reference
// direction: the Z row (elements 8 to 10) of the caller's matrix, in the
// part's coordinates. An assembly calls these for each member part with its
// matrix brought into the part's frame and moves the results back.
#include <cmath>

#include "m3dAnnotation.h"
#include "m3dFeatPattern.h"
#include "m3dFeatureCollection.h"
#include "m3dMatrix.h"
#include "m3dNesting.h"
#include "m3dPart.h"
#include "m3dSketch.h"
#include "metaKeys.h"

namespace {

// |N . Z| at least this: the sketch plane already faces Z (or -Z).
constexpr double kFacing = 0.99999999;
// |d . Z| at most this: the line runs across Z.
constexpr double kAcross = 1e-8;

double dot3(const double a[3], const double b[3]) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }

// Divides the vector by its length; a zero vector becomes non-numeric.
void normalise3(double v[3]) {
    double length = std::sqrt(dot3(v, v));
    for (int i = 0; i < 3; ++i) v[i] /= length;
}

// Appends the sketches of the "ANNOTATIONSETCOSDRAWS" set of the node's
// "ANNOTATIONSETS", when both exist; creates nothing.
void appendCosmeticDraws(metaTreePtrT owner, m3dCosSketchListT& out) {
    metaTreePtrT sets = metaObjectC(owner, 0).findChild(metaKey("ANNOTATIONSETS"));
    if (!sets) return;
    metaTreePtrT set = metaObjectC(sets, 0).findChild(m3dAnnotationSetCosmeticDrawsC::typeKey());
    if (set) out.append(m3dAnnotationSetCosmeticDrawsC(set, 0).getCosmeticSketches());
}

// The identity with the translation p.
void translation(const double p[3], double out[16]) {
    identityMatrix4x4(out);
    setMatrixTranslation(out, p);
}

// The placement that turns the sketch to face z: its own "MAT" when it
// already does, else "MAT" turned about the centre line. False when it
// cannot be turned (no centre line, a centre line that does not run across
// z, or no plane to turn).
bool facingPlacement(m3dAnnotationCosSketchC& sketch, const double z[3], double out[16]) {
    double m[16];
    sketch.getMatrix(m);
    double normal[3] = {m[8], m[9], m[10]};
    if (std::fabs(dot3(normal, z)) >= kFacing) {
        for (int i = 0; i < 16; ++i) out[i] = m[i];
        return true;
    }
    if (!sketch.hasCenterLine()) return false;
    point2dS s, e;
    sketch.getCenterLineEndPoints(s, e);
    const double s2[2] = {s.x, s.y}, e2[2] = {e.x, e.y};
    double a[3], b[3], d[3];
    sketchPointTo3d(m, s2, a);
    sketchPointTo3d(m, e2, b);
    geomSubtract3d(b, a, d);
    normalise3(d);
    // Written so that a zero-length line (a non-numeric direction) fails.
    if (!(std::fabs(dot3(d, z)) <= kAcross)) return false;
    double toward[3] = {z[0], z[1], z[2]};
    double theta = angleAboutAxis(d, normal, toward);
    if (!std::isfinite(theta)) return false;

    // C = M . T(-A) . R . T(A): placed by M, moved by -A, turned about d,
    // moved back by A. multMatrix4x4(x, y) applies y first.
    double minusA[3] = {-a[0], -a[1], -a[2]};
    double toOrigin[16], back[16], rotation[16], t1[16], t2[16];
    translation(minusA, toOrigin);
    translation(a, back);
    rotationMatrix(d[0], d[1], d[2], theta, rotation);
    multMatrix4x4(toOrigin, m, t1);
    multMatrix4x4(rotation, t1, t2);
    multMatrix4x4(back, t2, out);
    return true;
}

// The copies of the part's cosmetic sketches that face z, appended under
// the container in collection order.
void appendFacingCopies(m3dPartC& part, const double matrix[16], metaObjectC& container) {
    m3dCosSketchListT sketches = part.collectCosmeticSketches();
    const double z[3] = {matrix[8], matrix[9], matrix[10]};
    bool numbered = false;
    int docNr = 0;
    for (uint64_t i = 0; i < sketches.size(); ++i) {
        // The copy is read and written, never the part's own sketch, whose
        // accessors would add missing children.
        metaTreePtrT node = sketches[i].m3dGeomOpBaseC::copyNode(1);
        if (!node) continue;
        m3dCosSketchRetC copy(node, 0);
        double placement[16];
        if (!facingPlacement(copy, z, placement)) {
            metaTreeRelease(node);
            continue;
        }
        copy.setMatrix(placement);
        if (!numbered) {
            docNr = part.getDocNr();
            numbered = true;
        }
        copy.setOwnerPartNr(docNr);
        if (!container.appendChild(node, 0)) metaTreeRelease(node);
    }
}

}  // namespace

double angleAboutAxis(double a[3], double u[3], double v[3]) {
    normalise3(a);
    normalise3(u);
    normalise3(v);
    // u and v in the frame of the rows u, a x u, a.
    double across[3] = {a[1] * u[2] - a[2] * u[1], a[2] * u[0] - a[0] * u[2], a[0] * u[1] - a[1] * u[0]};
    double ux = dot3(u, u), uy = dot3(u, across);
    double vx = dot3(v, u), vy = dot3(v, across);
    double theta = std::atan2(ux * vy - uy * vx, ux * vx + uy * vy) * 180.0 / 3.141592653589793;
    if (theta > 360.0) theta -= 360.0;
    if (theta < 0.0) theta += 360.0;
    return theta;
}

m3dCosSketchListT m3dPartC::collectCosmeticSketches() {
    m3dCosSketchListT sketches;
    appendCosmeticDraws(getTreePtr(), sketches);
    // Only the items themselves: features inside alternate histories or
    // pattern copies are not visited. Collecting changes no item.
    metaTreePtrT items = getPartItems().getTreePtr();
    for (metaTreePtrT item = items ? items.getFirstChild() : metaTreePtrT(); item; item = item.getNext())
        appendCosmeticDraws(item, sketches);
    return sketches;
}

m3dCosSketchListT m3dPartC::getItemCosmeticSketches(const m3dFeatGenC& item) {
    if (!isSketchNode(item)) return m3dCosSketchListT();
    return m3dSketchC(item.getTreePtr(), 0).getCosmeticSketches();
}

void m3dPartC::getCosmeticSketches(const double matrix[16], metaObjectC& container) {
    m3dRunPass(getTreePtr(), "m3dPartC::getCosmeticSketches", m3dPassEditsE::edits,
               [&](const m3dNestingGuardC& nesting) {
        if (!matrix || !getTreePtr()) return;
        if (getPartItems().getItemByKey(m3dFeatPatternC::typeKey()).isValid()) {
            // The patterns are expanded on a copy, so that the sketches of the
            // pattern's copies are found and the part keeps its patterns. The
            // copy is read directly: should an expansion leave a pattern
            // behind, it is not expanded again.
            m3dPartC expanded(m3dGeomOpBaseC::copyNode(1), 1);
            if (!expanded.getTreePtr()) return;
            expanded.expandAllPatterns();
            appendFacingCopies(expanded, matrix, container);
            return;
        }
        appendFacingCopies(*this, matrix, container);
    });
}

void m3dPartC::getAxes(const double matrix[16], featureAxisListT& axes, bool all) {
    m3dRunPass(getTreePtr(), "m3dPartC::getAxes", m3dPassEditsE::edits, [&](const m3dNestingGuardC& nesting) {
        // The accessors on the way make the children a record lacks.
        if (!matrix || !getTreePtr()) return;
        featureAxisListT found;
        unsigned count = getPartItems().collectAxes(found);
        int docNr = getDocNr();
        const double z[3] = {matrix[8], matrix[9], matrix[10]};
        for (unsigned i = 0; i < count; ++i) {
            featureAxisS axis = found[i];
            axis.documentNumber = docNr;
            if (!all) {
                double d[3];
                geomSubtract3d(axis.endPoint, axis.startPoint, d);
                normalise3(d);
                // A degenerate axis has no direction: neither along nor across.
                double c = std::fabs(dot3(d, z));
                if (c < kAcross)
                    axis.alignment = featureAxisS::kPerpendicular;
                else if (c > kFacing)
                    axis.alignment = featureAxisS::kParallel;
                else
                    continue;
            }
            axes.pushBack(axis);
        }
    });
}
