// Mirrored features: the mirror's records, the reflection matrix and the
// pass that replaces a mirror feature by reflected copies of its base
// features, their profile sketches and the planes those sketches lie on.
#include "m3dFeatMirror.h"

#include <cmath>
#include <string>

#include "m3dFeatBody.h"
#include "m3dFeatureCollection.h"
#include "m3dMatrix.h"
#include "m3dPart.h"
#include "m3dPartDetailLevel.h"
#include "m3dPlane.h"
#include "m3dSketch.h"
#include "metaKeys.h"
#include "metaViewRegistry.h"

namespace {

void setIdentity(double out[16]) {
    for (int i = 0; i < 16; ++i) out[i] = (i % 5 == 0) ? 1.0 : 0.0;
}

mzComStringC suffixed(const mzComStringC& name, const mzComStringC& suffix) {
    mzComStringC out = name;
    out += suffix;
    return out;
}

// The item's own transform: the class registered for its key under
// "m3dFeatGenC", bound to the node for the call; the generic feature
// content (annotation sets, alternate history) without one.
void transformByKey(metaTreePtrT node, const double matrix[16]) {
    std::pair<m3dFeatGenC*, metaTreePtrT> found = findFeaturePrototype(node);
    if (!found.first) {
        m3dFeatGenC(node, 0).transform(matrix);
        return;
    }
    metaPrototypeGuardT<m3dFeatGenC> guard(found.first, found.second);
    guard.activate();
    found.first->transform(matrix);
}

// Links the copy held by holder at the end of the list; the list owns it
// from then on. A copy that cannot be linked stays with holder, which
// releases it.
bool appendCopy(m3dFeatureBaseCollectionC& items, metaObjectC& holder) {
    metaTreePtrT copy = holder.getTreePtr();
    if (!copy) return false;
    if (!items.insertItem(m3dFeatGenC(copy, 0), 0, metaTreePtrT(), metaTreePtrT()).isValid()) return false;
    holder.attach(copy, 0);
    return true;
}

// A base feature with its profile sketch, and the names of its copies.
struct mirrorBaseS {
    metaTreePtrT feature;
    metaTreePtrT sketch;
    mzComStringC name;
    m3dNameListT copies;
};

}  // namespace

// ---------------------------------------------------------------------------
// Records

const mzComStringC& m3dFeatMirrorBaseFeatC::typeKey() { return metaKeyOnce<"FPBASEFEAT">(); }
const mzComStringC& m3dFeatMirrorBaseFeatsC::typeKey() { return metaKeyOnce<"FPBASEFEATS">(); }

mzComStringC m3dFeatMirrorBaseFeatC::getName() { return getTypedProperty<metaObjStrC>(*this, "NAME"); }

mzComStringC m3dFeatGenC::getMirrorPlaneName() { return getTypedProperty<metaObjStrC>(*this, "MIRRORPLANENAME"); }

m3dFeatMirrorBaseFeatsC m3dFeatGenC::getMirrorBaseFeats() {
    return m3dFeatMirrorBaseFeatsC(getOrCreateChild(m3dFeatMirrorBaseFeatsC::typeKey()), 0);
}

m3dFeatGenC m3dFeatureBaseCollectionC::appendNewFeature(const mzComStringC& itemKey) {
    if (!isValid()) return m3dFeatGenC();
    return m3dFeatGenC(metaObjListContainerC::appendChild(itemKey), 0);
}

// ---------------------------------------------------------------------------
// The reflection

bool mirrorMatrix(double out[16], const double p[3], const double n[3]) {
    if (!out) return false;
    setIdentity(out);
    if (!p || !n || !allFinite(p, 3) || !allFinite(n, 3)) return false;
    if (n[0] == 0.0 && n[1] == 0.0 && n[2] == 0.0) return false;
    double m[16];
    double distance = p[0] * n[0] + p[1] * n[1] + p[2] * n[2];
    for (int r = 0; r < 3; ++r) {
        for (int c = 0; c < 3; ++c) m[4 * r + c] = (r == c ? 1.0 : 0.0) - 2.0 * n[r] * n[c];
        m[4 * r + 3] = 0.0;
        m[12 + r] = 2.0 * distance * n[r];
    }
    m[15] = 1.0;
    // Finite but huge values can still overflow.
    if (!allFinite(m, 16)) return false;
    for (int i = 0; i < 16; ++i) out[i] = m[i];
    return true;
}

// ---------------------------------------------------------------------------
// The pass

namespace {

// The mirror in its list, run as one pass: the lookups it makes follow
// alternate histories, and a lookup that stops leaves nothing it found to
// act on (the pass's transaction takes the copies made so far back).
bool expandMirrorIn(m3dFeatGenC& mirror, m3dPartItemsC& items, const m3dNestingGuardC& pass) {
    m3dFeatGenC plane = items.findFeature(mirror.getMirrorPlaneName());
    if (!plane.isValid()) return false;

    // Everything is looked up before the list changes, so that a failure
    // leaves it as it was. A base feature without its profile sketch would
    // give a copy that uses nothing; it fails the pass like a missing base.
    blockArrayT<mirrorBaseS, 8> bases;
    m3dFeatMirrorBaseFeatsC references = mirror.getMirrorBaseFeats();
    for (int i = 0; i < references.getCount(); ++i) {
        m3dFeatBodyC feature(items.findFeature(references.getAt(i).getName()).getTreePtr(), 0);
        if (!feature.isValid()) return false;
        m3dSketchC sketch = feature.getProfileSketch();
        if (!sketch.isValid() || !pass.completed()) return false;
        mirrorBaseS base;
        base.feature = feature.getTreePtr();
        base.sketch = sketch.getTreePtr();
        base.name = feature.getName();
        bases.pushBack(base);
    }

    // The plane's origin row and normal row. The normal is made of unit
    // length, so that a plane matrix with scaled rows still reflects; a
    // zero or non-finite one has no plane to reflect in.
    double planeMatrix[16];
    plane.getMatrix(planeMatrix);
    double origin[3] = {planeMatrix[12], planeMatrix[13], planeMatrix[14]};
    double normal[3] = {planeMatrix[8], planeMatrix[9], planeMatrix[10]};
    double length = std::sqrt(normal[0] * normal[0] + normal[1] * normal[1] + normal[2] * normal[2]);
    if (!allFinite(origin, 3) || !std::isfinite(length) || !(length > 1e-12)) return false;
    for (double& v : normal) v /= length;
    double matrix[16];
    if (!mirrorMatrix(matrix, origin, normal)) return false;

    std::string count = std::to_string(countChildNodes(items.getTreePtr()));
    mzComStringC suffix = metaKey("_MIOP");
    suffix += count.c_str();

    m3dNameListT allCopies;
    for (uint64_t b = 0; b < bases.size(); ++b) {
        mirrorBaseS& base = bases[b];
        m3dFeatGenC sketch(base.sketch, 0);

        // The sketch copy: its loops and its face reference are mirrored
        // with the frame.
        metaObjectC sketchHolder(metaObjectC(base.sketch, 0).copyNode(1), 1);
        metaTreePtrT sketchCopy = sketchHolder.getTreePtr();
        mzComStringC sketchName = suffixed(sketch.getName(), suffix);
        m3dFeatGenC(sketchCopy, 0).setName(sketchName);
        m3dSketchC(sketchCopy, 0).transform(matrix);

        m3dSketchOnC on = m3dSketchBaseC(base.sketch, 0).getSketchOn();
        if (on.hasPlane()) {
            // The plane is looked for beside the sketch first (a sketch of
            // an alternate history may lie on a plane of that history),
            // then in the mirror's list.
            mzComStringC planeName = on.getPlaneName();
            m3dFeatGenC source = sketch.getCollection().findFeature(planeName);
            if (!source.isValid()) source = items.findFeature(planeName);
            if (!pass.completed()) return false;
            double sourceMatrix[16];
            m3dPlaneC(source.getTreePtr(), 0).getMatrix(sourceMatrix);

            m3dPlaneC planeCopy(items.appendNewFeature(m3dPlaneC::typeKey()).getTreePtr(), 0);
            planeCopy.setMatrix(sourceMatrix);
            planeCopy.transform(matrix);
            mzComStringC planeCopyName = suffixed(m3dFeatGenC(source.getTreePtr(), 0).getName(), suffix);
            planeCopy.setName(planeCopyName);
            if (planeCopy.isValid()) {
                base.copies.pushBack(planeCopyName);
                allCopies.pushBack(planeCopyName);
            }

            metaObjectC(sketchCopy, 0).removeChild(m3dSketchOnC::typeKey());
            m3dSketchBaseC(sketchCopy, 0).getSketchOn().setPlaneName(planeCopyName);
        }
        if (appendCopy(items, sketchHolder)) {
            base.copies.pushBack(sketchName);
            allCopies.pushBack(sketchName);
        }

        metaObjectC featureHolder(metaObjectC(base.feature, 0).copyNode(1), 1);
        metaTreePtrT featureCopy = featureHolder.getTreePtr();
        transformByKey(featureCopy, matrix);
        mzComStringC featureName = suffixed(base.name, suffix);
        m3dFeatGenC copyView(featureCopy, 0);
        copyView.setName(featureName);
        copyView.setUsed(sketchName);
        if (appendCopy(items, featureHolder)) {
            base.copies.pushBack(featureName);
            allCopies.pushBack(featureName);
        }
    }

    // The detail levels name the items of the part's own list: an exclusion
    // of the mirror becomes one of all its copies, and a level that leaves
    // out a base feature leaves out its reflection as well. A mirror inside
    // an alternate history is none of those items.
    metaTreePtrT itemsNode = items.getTreePtr();
    metaTreePtrT partNode = itemsNode.getParent();
    if (isItemsNode(itemsNode) && nodeKeyIs(partNode, "PART") &&
        metaObjectC(partNode, 0).hasChild(m3dPartDetailLevelC::typeKey())) {
        m3dPartDetailLevelC levels = m3dPartC(partNode, 0).getPartDetailLevel();
        levels.replaceExcludedFeature(mirror.getName(), allCopies);
        for (uint64_t b = 0; b < bases.size(); ++b) {
            const mirrorBaseS& base = bases[b];
            if (base.feature.getParent() != itemsNode) continue;
            m3dNameListT names;
            names.pushBack(base.name);
            names.append(base.copies);
            levels.replaceExcludedFeature(base.name, names);
        }
    }

    if (!pass.completed()) return false;
    // The mirror leaves the list; the caller's view owns and releases it.
    mirror.detach(1);
    return true;
}

}  // namespace

bool expandMirrorFeature(m3dFeatGenC& mirror) {
    m3dPartItemsC items(mirror.getCollection().getTreePtr(), 0);
    if (!items.isValid()) return false;
    return m3dRunPass(items.getTreePtr(), "expandMirrorFeature", m3dPassEditsE::edits, false,
                      [&](const m3dNestingGuardC& pass) { return expandMirrorIn(mirror, items, pass); })
        .value;
}
