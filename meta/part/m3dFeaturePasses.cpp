// The passes that rewrite a part's items before it is built: body features
// whose extent runs to both sides of their sketch are made one-sided,
// sweeps over more than two sketches become chains of two-sketch sweeps,
// and base and cut features trade places for a negative part.
//
// Items are found by their own "NAME" among the collection's children only:
// a namesake inside another item's alternate history is never taken, and a
// pattern is never asked for its copies (which would compute them) just to
// find a name.
#include "m3dFeatBody.h"
#include "m3dFeatPattern.h"
#include "m3dFeature.h"
#include "m3dFeatureCollection.h"
#include "m3dNesting.h"
#include "m3dPartDetailLevel.h"
#include "m3dPlane.h"

#include <cmath>
#include <vector>

#include "m3dMatrix.h"
#include "m3dPart.h"
#include "m3dSketch.h"
#include "metaKeys.h"

namespace {

// Whether an item of the collection, or of an alternate history already
// held by one of them, carries the name.
// The histories are followed with a list of the collections still to read,
// not by recursion: histories can nest to any depth.
bool nameTaken(metaTreePtrT collection, const mzComStringC& name) {
    std::vector<metaTreePtrT> pending;
    if (collection) pending.push_back(collection);
    while (!pending.empty()) {
        metaTreePtrT list = pending.back();
        pending.pop_back();
        for (metaTreePtrT c = list.getFirstChild(); c; c = c.getNext()) {
            if (itemNameOf(c) == name) return true;
            if (metaTreePtrT history = metaObjectC(c, 0).findChild(m3dFeatAlternateHistoryC::typeKey()))
                pending.push_back(history);
        }
    }
    return false;
}

// stem + "_CPY" when no item has that name yet, else stem + n + "_CPY" for
// the first free n from 1, so that two passes over one item never make two
// items of one name.
mzComStringC uniqueCopyName(metaTreePtrT collection, const mzComStringC& stem) {
    mzComStringC name = stem + "_CPY";
    for (int n = 1; nameTaken(collection, name); ++n) name = stem + mzComStringC::number(n) + "_CPY";
    return name;
}

// The first pattern of the collection whose base-feature reference names
// the feature; null when none.
metaTreePtrT findPatternOf(metaTreePtrT collection, const mzComStringC& baseName) {
    for (metaTreePtrT c = collection.getFirstChild(); c; c = c.getNext()) {
        if (!isPatternNode(c)) continue;
        m3dFeatPatternC pattern(c, 0);
        if (pattern.hasChild(m3dFeatPatternBaseFeatC::typeKey()) && pattern.getBaseFeatureRef().getName() == baseName)
            return c;
    }
    return metaTreePtrT();
}

// The patterns of the feature repeat what it was before the pass: their
// cached copies go, to be made anew from the changed feature.
void dropPatternCaches(metaTreePtrT collection, const mzComStringC& baseName) {
    for (metaTreePtrT c = collection.getFirstChild(); c; c = c.getNext()) {
        if (!isPatternNode(c)) continue;
        m3dFeatPatternC pattern(c, 0);
        if (pattern.hasChild(m3dFeatPatternBaseFeatC::typeKey()) && pattern.getBaseFeatureRef().getName() == baseName)
            pattern.dropAlternateHistory();
    }
}

// A detail level that excluded the item now excludes the copies made of it
// too (nothing is created in a part without detail levels).
void excludeCopiesToo(metaTreePtrT collection, const mzComStringC& name, const m3dNameListT& copies) {
    metaTreePtrT partNode = metaObjectC(collection, 0).findAncestor(m3dPartC::typeKey());
    if (!partNode || copies.size() == 0) return;
    m3dPartC part(partNode, 0);
    if (!metaObjectC(partNode, 0).hasChild(m3dPartDetailLevelC::typeKey())) return;
    m3dNameListT names;
    names.pushBack(name);
    for (uint64_t i = 0; i < copies.size(); ++i) names.pushBack(copies[i]);
    part.getPartDetailLevel().replaceExcludedFeature(name, names);
}

void excludeCopyToo(metaTreePtrT collection, const mzComStringC& name, const mzComStringC& copy) {
    m3dNameListT copies;
    copies.pushBack(copy);
    excludeCopiesToo(collection, name, copies);
}

// A copy of the node (with its subtree) linked right after it, renamed;
// null when it could not be made.
metaTreePtrT copyAfter(metaTreePtrT node, const mzComStringC& name) {
    metaTreePtrT copy = metaTreeCopy(node, false);
    if (!copy) return metaTreePtrT();
    if (!metaTreeInsertAfter(copy, node)) {
        metaTreeRelease(copy);
        return metaTreePtrT();
    }
    m3dFeatGenC(copy, 0).setName(name);
    return copy;
}

// A draft angle below 1e-12 in magnitude is none; a NaN counts as one.
bool isDrafted(m3dFeatGenC& feature) {
    if (!feature.hasDraftAngle()) return false;
    return !(std::fabs(feature.getDraftAngle()) < 1e-12);
}

void translationMatrix(double x, double y, double z, double out[16]) {
    identityMatrix4x4(out);
    out[12] = x;
    out[13] = y;
    out[14] = z;
}

// The drafted extrusion: it keeps the half along the sketch normal and a
// copy of it, on a copy of the sketch, takes the half against it.
bool splitDraftedExtrusion(m3dFeatBodyC& body, metaTreePtrT collection, metaTreePtrT sketch, double extent) {
    metaTreePtrT self = body.getTreePtr();
    const mzComStringC bodyName = body.getName(), sketchName = itemNameOf(sketch);
    metaTreePtrT sketchCopy = copyAfter(sketch, uniqueCopyName(collection, sketchName));
    if (!sketchCopy) return false;
    metaTreePtrT bodyCopy = copyAfter(self, uniqueCopyName(collection, bodyName));
    if (!bodyCopy) {
        metaTreeRelease(metaTreePtrT::detach(sketchCopy));
        return false;
    }
    m3dFeatBodyC copy(bodyCopy, 0);
    const mzComStringC sketchCopyName = itemNameOf(sketchCopy), bodyCopyName = itemNameOf(bodyCopy);
    copy.setUsed(sketchCopyName);
    const double along[3] = {extent, 0.0, 0.0}, against[3] = {extent, 1.0, 0.0};
    body.getParamField().setValues(along, 3);
    copy.getParamField().setValues(against, 3);

    // Every pattern of the body repeats a changed feature now; the first
    // one gets a twin that repeats the other half.
    metaTreePtrT pattern = findPatternOf(collection, bodyName);
    dropPatternCaches(collection, bodyName);
    if (pattern) {
        const mzComStringC patternName = itemNameOf(pattern);
        metaTreePtrT patternCopy = copyAfter(pattern, uniqueCopyName(collection, patternName));
        if (patternCopy) {
            m3dFeatPatternC twin(patternCopy, 0);
            twin.getBaseFeatureRef().setName(bodyCopyName);
            twin.dropAlternateHistory();
            excludeCopyToo(collection, patternName, itemNameOf(patternCopy));
        }
    }
    excludeCopyToo(collection, bodyName, bodyCopyName);
    excludeCopyToo(collection, sketchName, sketchCopyName);
    return true;
}

// Whether an item of the collection other than the body uses the sketch.
// Patterns repeat features, never sketches, and are not asked.
bool sketchIsShared(metaTreePtrT collection, metaTreePtrT body, const mzComStringC& sketchName) {
    for (metaTreePtrT c = collection.getFirstChild(); c; c = c.getNext()) {
        if (c == body || isPatternNode(c)) continue;
        m3dNameListT used;
        m3dFeatGenC(c, 0).getUsedFeatures(used);
        if (nameListIndexOf(used, sketchName) >= 0) return true;
    }
    return false;
}

}  // namespace

// ---------------------------------------------------------------------------
// The body pass

bool m3dFeatBodyC::makeExtentOneSided() {
    metaTreePtrT self = getTreePtr();
    if (!self || getExtentMode() != 2) return false;
    metaTreePtrT collection = self.getParent();
    if (!isItemsNode(collection) || getExtentMode() != 2) return false;
    const mzComStringC type = getTypeToken();
    const bool extrude = type == metaKey("EXTRUDE"), rotate = type == metaKey("ROTATE");
    if (!extrude && !rotate) return false;
    const double extent = getFirstParam();
    if (!std::isfinite(extent)) return false;
    // The profile sketch must be one of the items: there is nothing to move
    // or copy otherwise.
    metaTreePtrT sketch = findOwnItem(collection, getUsed());
    if (!nodeKeyIs(sketch, "SKETCH")) return false;

    if (extrude && isDrafted(*this)) return splitDraftedExtrusion(*this, collection, sketch, extent);

    // The sketch's new placement at the far end of the extent, worked out
    // before anything changes.
    double m[16];
    m3dSketchBaseC(sketch, 0).getMatrix(m);
    double param[3];
    if (extrude) {
        // Back along the normal as stored (not normalised).
        for (int i = 0; i < 3; ++i) m[12 + i] -= extent * m[8 + i];
        param[0] = 2.0 * extent, param[1] = 0.0, param[2] = 0.0;
    } else {
        // Turned by the extent about the centre line; without a centre line
        // of some length there is no axis to turn about, and the revolution
        // is left two-sided.
        double a[3], b[3];
        if (!m3dSketchBaseC(sketch, 0).getCenterLine3d(a, b)) return false;
        const double axis[3] = {b[0] - a[0], b[1] - a[1], b[2] - a[2]};
        if (!allFinite(a, 3) || !allFinite(axis, 3) || vectorDot(axis, axis) == 0.0) return false;
        double toOrigin[16], rotation[16], back[16], partial[16], turn[16], moved[16];
        translationMatrix(-a[0], -a[1], -a[2], toOrigin);
        rotationMatrix(axis[0], axis[1], axis[2], extent, rotation);
        translationMatrix(a[0], a[1], a[2], back);
        // multMatrix4x4(a, b) applies b first, then a.
        multMatrix4x4(rotation, toOrigin, partial);
        multMatrix4x4(back, partial, turn);
        multMatrix4x4(turn, m, moved);
        for (int i = 0; i < 16; ++i) m[i] = moved[i];
        param[0] = 2.0 * extent, param[1] = 1.0, param[2] = 0.0;
    }
    if (!allFinite(m, 16)) return false;

    // A sketch that other features stand on stays where it is: this body
    // gets a copy of its own to move.
    const mzComStringC bodyName = getName();
    mzComStringC sketchName = itemNameOf(sketch);
    if (sketchIsShared(collection, self, sketchName)) {
        metaTreePtrT own = copyAfter(sketch, uniqueCopyName(collection, sketchName + "_" + bodyName));
        if (!own) return false;
        excludeCopyToo(collection, sketchName, itemNameOf(own));
        sketch = own;
        sketchName = itemNameOf(own);
        setUsed(sketchName);
    }

    const mzComStringC planeName = uniqueCopyName(collection, sketchName);
    m3dFeatureBaseCollectionC items(collection, 0);
    m3dAbsPlaneC plane(planeName, m, 1);
    if (!items.insertItem(plane, 1, sketch, metaTreePtrT()).isValid()) return false;
    m3dSketchBaseC moved(sketch, 0);
    moved.setMatrix(m);
    moved.removeChild(m3dSketchOnC::typeKey());
    moved.getSketchOn().setPlaneName(planeName);
    getParamField().setValues(param, 3);
    dropPatternCaches(collection, bodyName);
    return true;
}

int m3dPartItemsC::copyBodySketches(unsigned flags) {
    // The feature lookups of each body recurse through alternate histories.
    return m3dRunPass(getTreePtr(), "m3dPartItemsC::copyBodySketches", m3dPassEditsE::edits, 0,
                      [&](const m3dNestingGuardC& nesting) {
        int changed = 0;
        metaObjEnumC children(getTreePtr() ? getTreePtr().getFirstChild() : metaTreePtrT(), false);
        for (bool valid = children.isValid(); valid; valid = children.next()) {
            m3dFeatBodyC body(children.getCurrent(), 0);
            if (!body.hasType()) continue;
            const mzComStringC type = body.getTypeToken();
            const bool extrude = type == metaKey("EXTRUDE"), rotate = type == metaKey("ROTATE");
            if (!extrude && !rotate) continue;
            const bool selected = (flags & 1u) != 0 || ((flags & 2u) != 0 && extrude && isDrafted(body)) ||
                                  ((flags & 4u) != 0 && extrude) || ((flags & 8u) != 0 && rotate);
            if (selected && body.makeExtentOneSided()) ++changed;
            if (!nesting.completed()) break;
        }
        return changed;
    }).value;
}

// ---------------------------------------------------------------------------
// The sweep pass

bool m3dFeatSweepC::splitSketchPairs() {
    metaTreePtrT self = getTreePtr();
    if (!self) return false;
    m3dFeatSweepSketchListC list = getSketchList();
    m3dNameListT names;
    const int n = list.getStrings(names);
    // The copies go next to the sweep, so it must stand in a collection.
    if (n <= 2 || !self.getParent()) return false;

    m3dNameListT pair;
    pair.pushBack(names[0]);
    pair.pushBack(names[1]);
    list.setStrings(pair);

    const mzComStringC name = getName();
    m3dNameListT copies;
    metaTreePtrT previous = self;
    for (int i = 1; i <= n - 2; ++i) {
        metaTreePtrT copy = metaTreeCopy(self, false);
        if (!copy) continue;
        if (!metaTreeInsertAfter(copy, previous)) {
            metaTreeRelease(copy);
            continue;
        }
        previous = copy;
        m3dFeatSweepC sweep(copy, 0);
        sweep.setName(name + mzComStringC::number(i) + "_CPY");
        m3dNameListT next;
        next.pushBack(names[uint64_t(i)]);
        next.pushBack(names[uint64_t(i) + 1]);
        sweep.getSketchList().setStrings(next);
        copies.pushBack(itemNameOf(copy));
    }
    dropPatternCaches(self.getParent(), name);
    excludeCopiesToo(self.getParent(), name, copies);
    return true;
}

int m3dPartItemsC::copySweepSketches() {
    int changed = 0;
    // From the last item to the first: the copies land behind the sweep
    // being split and are never visited.
    metaTreePtrT self = getTreePtr();
    for (metaTreePtrT c = self ? self.getLastChild() : metaTreePtrT(); c;) {
        metaTreePtrT previous = c.getPrevious();
        if (isSweepNode(metaObjectC(c, 0)) && m3dFeatSweepC(c, 0).splitSketchPairs()) ++changed;
        c = previous;
    }
    return changed;
}

// ---------------------------------------------------------------------------
// Base and cut exchanged

void m3dFeatureBaseCollectionC::invertSolidOperations() { ::invertSolidOperations(*this); }
