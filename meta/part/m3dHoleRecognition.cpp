// The hole recognition pass: cut features of a part (or of every part of an
// assembly tree) whose profile is a hole become drilling features.
#include <cmath>
#include <string>

#include "m3dFeatBody.h"
#include "m3dFeatDrilling.h"
#include "m3dFeatPattern.h"
#include "m3dFeatureCollection.h"
#include "m3dHoleAnalysis.h"
#include "m3dNesting.h"
#include "m3dPartDetailLevel.h"
#include "metaKeys.h"

namespace {

constexpr double kDiameterTolerance = 1e-6;

bool nodeIsPart(metaTreePtrT node) { return nodeKeyIs(node, "PART"); }

// The string the node holds; false when it holds none.
bool stringOf(metaTreePtrT node, mzComStringC& out) { return node && metaTreeGetString(node, out); }

// The string value of the node's child with the key (the child's first
// child holds it); empty without one. Creates nothing.
mzComStringC childString(metaTreePtrT node, const char* childKey) {
    mzComStringC text;
    metaTreePtrT child = node ? metaObjectC(node, 0).findChild(metaKey(childKey)) : metaTreePtrT();
    if (child) stringOf(child.getFirstChild(), text);
    return text;
}

mzComStringC nameOf(metaTreePtrT node) { return childString(node, "NAME"); }

// The set with the key among the node's "ANNOTATIONSETS"; null when there
// is none. Creates nothing.
metaTreePtrT findAnnotationSet(metaTreePtrT owner, const char* setKey) {
    if (!owner) return metaTreePtrT();
    metaTreePtrT sets = metaObjectC(owner, 0).findChild(metaKey("ANNOTATIONSETS"));
    if (!sets) return metaTreePtrT();
    return metaObjectC(sets, 0).findChild(metaKey(setKey));
}

// Appends a copy of every child of the source to the target, in order.
void copyChildren(metaTreePtrT source, metaTreePtrT target) {
    if (!source || !target) return;
    for (metaTreePtrT child = source.getFirstChild(); child; child = child.getNext()) {
        metaTreePtrT copy = metaTreeCopy(child, false);
        if (copy && !metaTreeAppend(copy, target)) metaTreeRelease(copy);
    }
}

// A new set with the key on the drilling, holding copies of the children of
// the source set.
void copyAnnotationSet(m3dFeatDrillingC& drilling, metaTreePtrT source, const char* setKey) {
    if (!source) return;
    m3dAnnotationSetsC sets = drilling.getAnnotationSets();
    m3dAnnotationSetC set = appendAnnotationSet(sets, metaKey(setKey));
    copyChildren(source, set.getTreePtr());
}

// Whether every cylindrical thread annotation of the set fits the hole: its
// feature diameter equals the hole's diameter within 1e-6. Annotations of
// another kind of thread, or without sizes, are not looked at.
bool threadsFitHole(metaTreePtrT threads, double diameter) {
    if (!threads) return true;
    for (metaTreePtrT annotation = threads.getFirstChild(); annotation; annotation = annotation.getNext()) {
        metaTreePtrT sizes = threadSizesNode(annotation);
        if (!isCylindricalThreadSpec(sizes)) continue;
        metaObjectC sizesView(sizes, 0);
        double threadDiameter = threadSizeValue(sizesView, "THFEATDIA", nullptr);
        if (!(std::fabs(threadDiameter - diameter) <= kDiameterTolerance)) return false;
    }
    return true;
}


// The profile sketch of the feature among the items themselves: the item
// named by the feature's "USED". Only when the items hold none is the
// lookup through the alternate histories taken, which may answer a copy
// kept in another feature's history.
m3dSketchC findItemsProfileSketch(metaTreePtrT items, m3dFeatGenC& feature) {
    mzComStringC used = childString(feature.getTreePtr(), "USED");
    if (used.toStdString().empty()) return m3dSketchC();
    for (metaTreePtrT child = items.getFirstChild(); child; child = child.getNext())
        if (nameOf(child) == used) return m3dSketchC(child, 0);
    return feature.getProfileSketch();
}

void releaseDetached(metaTreePtrT node) {
    metaTreePtrT detached = metaTreePtrT::detach(node);
    if (detached) metaTreeRelease(detached);
}

// The exclusion list of one detail level: of the names listed there, the
// first takes the drilling's name and the others go.
void replaceExcludedNames(metaTreePtrT list, const m3dNameListT& names, const mzComStringC& drillingName) {
    bool replaced = false;
    metaTreePtrT item = list.getFirstChild();
    while (item) {
        metaTreePtrT next = item.getNext();
        mzComStringC text;
        if (stringOf(item, text) && nameListIndexOf(names, text) >= 0) {
            if (!replaced) {
                metaTreeSetString(item, drillingName);
                replaced = true;
            } else {
                releaseDetached(item);
            }
        }
        item = next;
    }
}

}  // namespace

// ---------------------------------------------------------------------------
// Small helpers

bool isDrilling(metaTreePtrT node) { return isDrillingNode(node); }

m3dFeatDrillingC newDrillingFeature() { return m3dFeatDrillingC(metaTreeNewKeyNode(m3dFeatDrillingC::typeKey()), 1); }

m3dAnnotationSetC appendAnnotationSet(m3dAnnotationSetsC& sets, const mzComStringC& setKey) {
    metaTreePtrT parent = sets.getTreePtr();
    if (!parent) return m3dAnnotationSetC();
    metaTreePtrT node = metaTreeNewKeyNode(setKey);
    if (!node) return m3dAnnotationSetC();
    if (!metaTreeAppend(node, parent)) {
        metaTreeRelease(node);
        return m3dAnnotationSetC();
    }
    sets.resetCache();
    return m3dAnnotationSetC(node, 0);
}

metaTreePtrT threadSizesNode(metaTreePtrT threadAnnotation) {
    if (!threadAnnotation) return metaTreePtrT();
    std::string annotationKey = m3dAnnotationThreadC::typeKey().toStdString();
    for (metaTreePtrT child = threadAnnotation.getFirstChild(); child; child = child.getNext()) {
        if (!metaTreeHasKey(child)) continue;
        std::string childKey = child.getKey().toStdString();
        if (childKey.size() > annotationKey.size() && childKey.compare(0, annotationKey.size(), annotationKey) == 0)
            return child.getFirstChild();
    }
    return metaTreePtrT();
}

mzComStringC threadSizesKey(const char* kind, const mzComStringC& containerKey) {
    static const std::string prefix = "ANNOTATION";
    std::string text = containerKey.toStdString();
    if (!kind || text.compare(0, prefix.size(), prefix) != 0) return mzComStringC();
    text.insert(prefix.size(), kind);
    return mzComStringC(text.c_str(), -1);
}

bool isCylindricalThreadSpec(metaTreePtrT sizes) {
    if (!sizes || !metaTreeHasKey(sizes)) return false;
    metaTreePtrT container = sizes.getParent();
    if (!container || !metaTreeHasKey(container)) return false;
    mzComStringC expected = threadSizesKey("CYL", container.getKey());
    return !expected.toStdString().empty() && sizes.getKey() == expected;
}

// ---------------------------------------------------------------------------
// The pass

bool convertHoles(holeDescriptionS& hole, m3dDocumentC& document) {
    if (nodeIsPart(document.getTreePtr())) {
        m3dPartC part(document.getTreePtr(), 0);
        return convertPartHoles(hole, part);
    }
    m3dAsmC assembly(document.getTreePtr(), 0);
    return convertAssemblyHoles(hole, assembly);
}

bool convertAssemblyHoles(holeDescriptionS& hole, m3dAsmC& assembly) {
    if (!assembly.getTreePtr()) return true;
    return m3dRunPass(assembly.getTreePtr(), "convertAssemblyHoles", m3dPassEditsE::edits,
                      [&](const m3dNestingGuardC& pass) {
        // The conversion edits inside the members' documents, never the
        // members.
        assembly.getMembers().forEachFixed([&](m3dMemberC member) {
            if (!pass.completed()) return;
            m3dDocumentC document = member.getDocument();
            if (!document.getTreePtr()) return;
            if (nodeIsPart(document.getTreePtr())) {
                m3dPartC part(document.getTreePtr(), 0);
                convertPartHoles(hole, part);
            } else {
                m3dAsmC inner(document.getTreePtr(), 0);
                convertAssemblyHoles(hole, inner);
            }
        });
    });
}

bool recogniseHole(holeDescriptionS& hole, const m3dSketchBaseC& sketch, m3dFeatGenC& feature) {
    m3dAnnotationSetThreadC threads = feature.getAnnotationSetThread();
    if (threads.isValid() && countChildNodes(threads.getTreePtr()) >= 2) return false;
    m3dFeatBodyC body(feature.getTreePtr(), 0);
    if (body.isRotate()) {
        m3dFeatRotateC rotate(feature.getTreePtr(), 0);
        return analyseRevolvedHole(hole, rotate, sketch);
    }
    if (body.isExtrude()) {
        m3dFeatExtrudeC extrude(feature.getTreePtr(), 0);
        return analyseExtrudedHole(hole, extrude, sketch);
    }
    return false;
}

m3dFeatDrillingC writeDrilling(const holeDescriptionS& hole, int counter, const m3dSketchBaseC& sketch,
                               m3dFeatGenC& feature) {
    m3dFeatDrillingC drilling = newDrillingFeature();
    if (!drilling.isValid()) return drilling;

    std::string name = "Drilling " + std::to_string(counter);
    drilling.setName(name.c_str());
    drilling.setDepth(hole.depth);
    drilling.setDiameter(2.0 * hole.radius);
    drilling.setStartPoint(hole.startPoint);
    drilling.setDirection(hole.direction);
    drilling.setOrientation(hole.orientation);
    if (hole.inverted) drilling.setInverted(1);
    drilling.setConic(hole.conic ? 1 : 0);
    drilling.setConeAngle(hole.conic ? hole.coneAngle : 0.0);
    drilling.setCounterboreDepth(hole.counterbore ? hole.counterboreDepth : 0.0);
    drilling.setCounterboreDiameter(hole.counterbore ? 2.0 * hole.counterboreRadius : 0.0);
    drilling.setCountersinkDepth(hole.countersink ? hole.countersinkDepth : 0.0);
    drilling.setCountersinkAngle(hole.countersink ? hole.countersinkAngle : 0.0);
    setTypedProperty<metaObjDoubleC>(drilling, "SINKANGLE", hole.sinkBottom ? hole.sinkAngle : 0.0);
    drilling.setEndCountersinkDepth(hole.endCountersink ? hole.endCountersinkDepth : 0.0);
    drilling.setEndCountersinkAngle(hole.endCountersink ? hole.endCountersinkAngle : 0.0);
    drilling.setEndCounterboreDepth(hole.endCounterbore ? hole.endCounterboreDepth : 0.0);
    drilling.setEndCounterboreDiameter(hole.endCounterbore ? 2.0 * hole.endCounterboreRadius : 0.0);

    // What the drilling replaces, kept as its alternate history.
    m3dFeatAlternateHistoryC history = drilling.getAlternateHistory();
    m3dFeatGenC sketchCopy = insertFeature(history, m3dFeatGenC(sketch.getTreePtr(), 0), 1, metaTreePtrT(),
                                           metaTreePtrT());
    m3dFeatGenC featureCopy = insertFeature(history, feature, 1, metaTreePtrT(), metaTreePtrT());

    // The thread annotations of the feature and the cosmetic drawings of
    // the sketch go with the drilling. The drawings keep the set key
    // "ANNOTATIONSETCOSDRAWS", under which the cosmetic sketches are
    // collected.
    copyAnnotationSet(drilling, findAnnotationSet(featureCopy.getTreePtr(), "ANNOTATIONSETTHREAD"),
                      "ANNOTATIONSETTHREAD");
    copyAnnotationSet(drilling, findAnnotationSet(sketchCopy.getTreePtr(), "ANNOTATIONSETCOSDRAWS"),
                      "ANNOTATIONSETCOSDRAWS");

    // A thread that runs against the drilling turns it round.
    m3dAnnotationSetThreadC threads = drilling.getAnnotationSetThread();
    metaTreePtrT first = threads.isValid() ? threads.getTreePtr().getFirstChild() : metaTreePtrT();
    metaTreePtrT sizes = threadSizesNode(first);
    if (sizes) {
        metaObjectC sizesView(sizes, 0);
        double axis[3];
        threadSizePoint<m3dAnnotationThreadAxisDirectionC>(sizesView, axis);
        double direction[3];
        drilling.getDirection(direction);
        if (vectorDot(axis, direction) < 0.0) drilling.invert();
    }
    return drilling;
}

bool convertPartHoles(holeDescriptionS& hole, m3dPartC& part) {
    if (!part.getTreePtr()) return true;
    // The lookups on the way (the profile sketch, the pattern repeating the
    // feature, the features still using the sketch) follow patterns and
    // histories: the conversion is a pass, so that a lookup that stops
    // stops it, and its transaction takes the part's conversion back.
    return m3dRunPass(part.getTreePtr(), "convertPartHoles", m3dPassEditsE::edits, [&](const m3dNestingGuardC& pass) {
        bool negative = part.isNegative();
        m3dPartItemsC items = part.getPartItems();
        metaTreePtrT itemsNode = items.getTreePtr();
        int counter = 1;

        for (int index = 0; index < countChildNodes(itemsNode) && pass.completed(); ++index) {
            metaTreePtrT node = metaTreeNth(itemsNode.getFirstChild(), index);
            if (!node) break;
            if (!nodeKeyIs(node, negative ? "BASE" : "CUT")) continue;

            m3dFeatGenC feature(node, 0);
            m3dSketchC sketch = findItemsProfileSketch(itemsNode, feature);
            if (!sketch.isValid()) continue;
            m3dFeatPatternC pattern = feature.getUsingPattern();
            if (!pass.completed()) break;
            if (!recogniseHole(hole, sketch, feature)) continue;
            if (!threadsFitHole(feature.getAnnotationSetThread().getTreePtr(), 2.0 * hole.radius)) continue;

            m3dFeatDrillingC written = writeDrilling(hole, counter, sketch, feature);
            if (!written.isValid()) continue;
            m3dFeatGenC drilling = insertFeature(items, written, 0, metaTreePtrT(), node);
            if (!drilling.isValid()) continue;
            // The items hold the drilling now.
            written.attach(written.getTreePtr(), 0);

            if (pattern.isValid()) {
                pattern.getPatternBaseFeature().setName(drilling.getName());
                pattern.dropAlternateHistory();
            }

            // The feature goes; its sketch too, unless another item still
            // uses it (two features may share one profile), and only when
            // the sketch is an item of this list. A search that did not
            // complete tells nothing: the sketch stays, and the stop ends
            // the pass.
            mzComStringC sketchName = nameOf(sketch.getTreePtr());
            releaseDetached(node);
            items.resetCache();
            if (sketch.getTreePtr().getParent() == itemsNode) {
                m3dPassAnswerT<m3dNameListT> users = items.getFeaturesUsing(sketchName);
                if (!users.completed) break;
                if (users.value.size() == 0) {
                    releaseDetached(sketch.getTreePtr());
                    items.resetCache();
                }
            }
            ++counter;
            // The walk goes on after the drilling, wherever the removed
            // items stood.
            index = metaTreeIndexInParent(drilling.getTreePtr());
            if (index < 0) break;
        }
        if (pass.completed()) updateDetailLevels(part);
    });
}

void updateDetailLevels(m3dPartC& part) {
    if (!part.getTreePtr()) return;
    metaTreePtrT itemsNode = part.getPartItems().getTreePtr();
    m3dPartDetailLevelC levels = part.getPartDetailLevel();
    metaTreePtrT entries = levels.getOrCreateChild("PARTLODENTS");
    if (!itemsNode || !entries) return;

    for (metaTreePtrT item = itemsNode.getFirstChild(); item; item = item.getNext()) {
        if (!isDrilling(item)) continue;
        metaTreePtrT history = metaObjectC(item, 0).findChild(m3dFeatAlternateHistoryC::typeKey());
        if (!history) continue;
        m3dNameListT names;
        for (metaTreePtrT feature = history.getFirstChild(); feature; feature = feature.getNext()) {
            mzComStringC name = nameOf(feature);
            if (!name.toStdString().empty() && nameListIndexOf(names, name) < 0) names.pushBack(name);
        }
        if (names.size() == 0) continue;
        mzComStringC drillingName = nameOf(item);
        for (metaTreePtrT entry = entries.getFirstChild(); entry; entry = entry.getNext()) {
            if (!nodeKeyIs(entry, "PARTLODENT")) continue;
            metaTreePtrT list = metaObjectC(entry, 0).findChild(metaKey("PARTLODEXCFEATLST"));
            if (list) replaceExcludedNames(list, names, drillingName);
        }
    }
}
