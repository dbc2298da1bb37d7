// Feature collections: insertion, scale and transform of the items, the
// features using a feature, lookup by position, key and name (through
// alternate histories), renaming with references, and the two passes of
// the part's items before it is built.
#include "m3dFeatureCollection.h"

#include <cmath>

#include "m3dFeatBody.h"
#include "m3dFeatPattern.h"
#include "m3dNesting.h"
#include "m3dPart.h"
#include "m3dPartDetailLevel.h"
#include "metaKeys.h"
#include "metaViewRegistry.h"

namespace {

// The children of the node with an enumerator that never restarts.
template <class VisitF>
void forEachChildFixed(metaTreePtrT parent, VisitF&& visit) {
    // A null parent hands the enumerator a null start node instead of asking the null handle for
    // its first child.
    metaObjEnumC children(parent ? parent.getFirstChild() : metaTreePtrT(), true);
    // The walk goes on while next() reports another child; a visit that returns false ends it
    // early, and nothing is reported back to the caller.
    for (bool valid = children.isValid(); valid; valid = children.next())
        if (!visit(children.getCurrent())) return;
}

// The same with the live enumerator, which goes on where it was when the
// visit changed the tree (no child is visited twice).
template <class VisitF>
void forEachChildLive(metaTreePtrT parent, VisitF&& visit) {
    // The second argument, false here and true in forEachChildFixed, is the only difference
    // between the two helpers.
    metaObjEnumC children(parent ? parent.getFirstChild() : metaTreePtrT(), false);
    for (bool valid = children.isValid(); valid; valid = children.next())
        if (!visit(children.getCurrent())) return;
}

// The empty key, which every child matches; made once.
const mzComStringC& everyKey() {
    // The function-local static is initialised on the first call, so every later call returns a
    // reference to the same kept empty key.
    static const mzComStringC& none = metaKeyKept(mzComStringC());
    return none;
}

// The key of the node; empty for a node without one.
mzComStringC nodeKeyOf(metaTreePtrT node) { return node.hasKey() ? node.getKey() : mzComStringC(); }

}  // namespace

// ---------------------------------------------------------------------------
// Collections

const mzComStringC& m3dFeatAlternateHistoryC::typeKey() { return metaKeyOnce<"HISTORY">(); }
const mzComStringC& m3dPartItemsC::typeKey() { return metaKeyOnce<"ITEMS">(); }
const mzComStringC& m3dPartConstructionItemsC::typeKey() { return metaKeyOnce<"PARTCONSTITEMS">(); }

// An empty collection opens no pass (see scaleChildren).
int m3dFeatureBaseCollectionC::scale(double factor) {
    // A present node with no children reports success at once. A null node still goes on to
    // m3dRunPass, whose boolean answer becomes 1 or 0.
    if (getTreePtr() && !getTreePtr().getFirstChild()) return 1;
    return m3dRunPass(getTreePtr(), "m3dFeatureBaseCollectionC::scale", m3dPassEditsE::edits,
                      [&](const m3dNestingGuardC&) { scaleChildren(factor, everyKey()); }) ? 1 : 0;
}

int m3dFeatureBaseCollectionC::transform(const double matrix[16]) {
    // The empty-collection shortcut here matches the one in scale.
    if (getTreePtr() && !getTreePtr().getFirstChild()) return 1;
    return m3dRunPass(getTreePtr(), "m3dFeatureBaseCollectionC::transform", m3dPassEditsE::edits,
                      [&](const m3dNestingGuardC&) {
                          // A null matrix still runs the pass and can report 1, but it changes
                          // none of the children.
                          if (matrix) transformChildren(matrix, everyKey());
                      }) ? 1 : 0;
}

m3dFeatGenC m3dFeatureBaseCollectionC::getLast() const {
    // The base template's last node is wrapped as a feature handle.
    return m3dFeatGenC(metaObjListObjectCommonBaseTemplateC<m3dFeatGenC>::getLast(), 0);
}

m3dFeatGenC m3dFeatureBaseCollectionC::insertItem(const m3dFeatGenC& value, int deepCopy, metaTreePtrT before,
                                                  metaTreePtrT after) {
    metaTreePtrT self = getTreePtr();
    metaTreePtrT node = value.getTreePtr();
    // A null collection or a null item gives an unbound feature without touching either tree.
    if (!self || !node) return m3dFeatGenC();
    // A place given must be one of this collection's items; anything else
    // would link the item into another tree.
    if ((before && before.getParent() != self) || (after && !before && after.getParent() != self))
        return m3dFeatGenC();
    // The copy is of the item alone, not of the items chained after it.
    metaTreePtrT added = deepCopy ? metaTreeCopy(node, false) : node;
    if (!added) return m3dFeatGenC();
    // "before" wins over "after" when both are given. With neither, the item is appended as the
    // last child of this collection.
    bool linked = before ? metaTreeInsertBefore(added, before)
                  : after ? metaTreeInsertAfter(added, after)
                          : metaTreeAppend(added, self);
    if (!linked) {
        // Only a copy made here is released on failure; an item linked without copying stays with
        // its caller.
        if (deepCopy) metaTreeRelease(added);
        return m3dFeatGenC();
    }
    // The cached view of the children would still lack the new item, so it is reset after every
    // successful link.
    metaObjListContainerC::resetCache();
    return m3dFeatGenC(added, 0);
}

m3dFeatGenC insertFeature(m3dFeatureBaseCollectionC& list, const m3dFeatGenC& feature, int deepCopy,
                          metaTreePtrT before, metaTreePtrT after) {
    // This is a plain forwarder to insertItem with the same arguments.
    return list.insertItem(feature, deepCopy, before, after);
}

m3dPassAnswerT<m3dNameListT> m3dFeatureBaseCollectionC::getFeaturesUsing(const mzComStringC& name) {
    // A pattern's references are looked up through the patterns before it;
    // the accessors on the way make the children a record lacks (a
    // sketch's placement), which a stop takes back.
    return m3dRunPass(getTreePtr(), "m3dFeatureBaseCollectionC::getFeaturesUsing", m3dPassEditsE::edits,
                      m3dNameListT(), [&](const m3dNestingGuardC& pass) {
        m3dNameListT result;
        forEachChildFixed(getTreePtr(), [&](metaTreePtrT child) {
            if (!pass.completed()) return false;
            // A child with no registered prototype has no way to report its references, so it is
            // skipped.
            std::pair<m3dFeatGenC*, metaTreePtrT> found = findFeaturePrototype(child);
            if (!found.first) return true;
            m3dNameListT used;
            {
                // The guard is scoped so that the prototype is bound to this child only while
                // getUsedFeatures runs.
                metaPrototypeGuardT<m3dFeatGenC> guard(found.first, child);
                guard.activate();
                found.first->getUsedFeatures(used);
            }
            m3dFeatGenC item(child, 0);
            // The item's name is added once for each matching entry. A feature that lists the name
            // twice therefore appears twice in the result.
            for (uint64_t i = 0; i < used.size(); ++i)
                if (used[i] == name) result.pushBack(item.getName());
            return true;
        });
        return result;
    });
}

m3dFeatGenC m3dFeatureBaseCollectionC::findFeature(const mzComStringC& name) {
    return m3dRunPass(getTreePtr(), "m3dFeatureBaseCollectionC::findFeature", m3dPassEditsE::none, m3dFeatGenC(),
                      [&](const m3dNestingGuardC& pass) {
        m3dFeatGenC result;
        // The search is depth-first. An item's own name is tested before its alternate history,
        // and the first match anywhere ends the walk.
        forEachChildLive(getTreePtr(), [&](metaTreePtrT child) {
            // A pass stopped on the way goes no further.
            if (!pass.completed()) return false;
            m3dFeatGenC item(child, 0);
            if (item.getName() == name) {
                result.attach(child, 0);
                return false;
            }
            if (item.hasAlternateHistory()) {
                m3dFeatGenC inner = item.getAlternateHistory().findFeature(name);
                if (inner.isValid()) {
                    result.attach(inner.getTreePtr(), 0);
                    return false;
                }
            }
            return true;
        });
        return result;
    }).value;
}

int m3dFeatureBaseCollectionC::renameReference(const mzComStringC& oldName, const mzComStringC& newName) {
    return m3dRunPass(getTreePtr(), "m3dFeatureBaseCollectionC::renameReference", m3dPassEditsE::edits, 0,
                      [&](const m3dNestingGuardC& pass) {
                          int count = 0;
                          // The count is the sum of what every child reports. A stopped pass ends
                          // the walk and returns the partial sum.
                          forEachChildFixed(getTreePtr(), [&](metaTreePtrT child) {
                              count += m3dFeatGenC(child, 0).renameReference(oldName, newName);
                              return pass.completed();
                          });
                          return count;
                      }).value;
}

bool m3dFeatureBaseCollectionC::renameFeature(const mzComStringC& oldName, const mzComStringC& newName) {
    return m3dRunPass(getTreePtr(), "m3dFeatureBaseCollectionC::renameFeature", m3dPassEditsE::edits, false,
                      [&](const m3dNestingGuardC& pass) {
        // findFeature also searches alternate histories, so the feature found may sit below this
        // collection rather than in it.
        m3dFeatGenC feature = findFeature(oldName);
        if (!feature.isValid() || !pass.completed()) return false;
        feature.setName(newName);
        // References are renamed only after the feature itself is renamed. If the pass stopped in
        // between, the call returns false even though the name has already changed.
        renameReference(oldName, newName);
        if (!pass.completed()) return false;

        // The exclusion lists of the detail levels name items of the part's
        // own lists. An item inside an alternate history is not one of them:
        // its rename must not move the exclusion of a namesake item.
        metaTreePtrT self = getTreePtr();
        // The second test catches an item found inside a child's alternate history: its parent is
        // that history, not this collection.
        bool inHistory = nodeKeyIs(self, "HISTORY") || feature.getTreePtr().getParent() != self;
        if (inHistory) return true;
        // The part is searched for upward from this collection. With no part ancestor, no detail
        // level is updated and the rename still counts as done.
        metaTreePtrT part = m3dGeomOpBaseC::findAncestor(m3dPartC::typeKey());
        if (part) {
            m3dNameListT names;
            names.pushBack(newName);
            m3dPartC(part, 0).getPartDetailLevel().replaceExcludedFeature(oldName, names);
        }
        return true;
    }).value;
}

bool m3dFeatureBaseCollectionC::appendNameSuffix(const mzComStringC& suffix) {
    return m3dRunPass(getTreePtr(), "m3dFeatureBaseCollectionC::appendNameSuffix", m3dPassEditsE::edits, false,
                      [&](const m3dNestingGuardC& pass) {
                          bool any = false;
                          // For example, the suffix "_1" turns an item "Hole" into "Hole_1"
                          // through renameFeature, so the item's references and its detail-level
                          // exclusions follow the new name.
                          forEachChildFixed(getTreePtr(), [&](metaTreePtrT child) {
                              any = true;
                              mzComStringC name = m3dFeatGenC(child, 0).getName();
                              mzComStringC renamed = name;
                              renamed += suffix;
                              renameFeature(name, renamed);
                              return pass.completed();
                          });
                          // The result is true as soon as one child was visited, whatever the
                          // individual renames returned.
                          return any;
                      }).value;
}

m3dNameListT m3dFeatureBaseCollectionC::getDirectlyUsedFeatures(const mzComStringC& featureName, bool reduce) {
    m3dNameListT list;
    findFeature(featureName).getUsedFeatures(list);
    // A feature that is not found, or that uses nothing, yields an empty list.
    if (list.size() == 0 || !reduce) return list;
    // Reduction drops names that another listed name already uses. For example, if A uses B and C
    // and B uses C, the loop at i=0 reads B's list [C] and removes C, leaving [B]. The list
    // shrinks during the loop, so its size is read again on each pass.
    for (uint64_t i = 0; i < list.size(); ++i) {
        m3dNameListT used;
        findFeature(list[i]).getUsedFeatures(used);
        // The scan runs backwards so that removing entry n does not shift the entries still to be
        // checked.
        for (int n = int(list.size()) - 1; n >= 0; --n)
            if (nameListIndexOf(used, list[uint64_t(n)]) >= 0) nameListRemoveAt(list, n);
    }
    return list;
}

unsigned m3dFeatureBaseCollectionC::getAxes(featureAxisListT& axes) {
    // The accessors on the way make the children a record lacks.
    return m3dRunPass(getTreePtr(), "m3dFeatureBaseCollectionC::getAxes", m3dPassEditsE::edits, 0u,
                      [&](const m3dNestingGuardC& pass) {
                          forEachChildFixed(getTreePtr(), [&](metaTreePtrT child) {
                              // Each child fills a list of its own, which is then appended to the
                              // caller's list.
                              featureAxisListT fresh;
                              m3dFeatGenC(child, 0).getAxes(fresh);
                              axes.append(fresh);
                              return pass.completed();
                          });
                          // The count includes any axes the caller's list already held before the
                          // call.
                          return unsigned(axes.size());
                      }).value;
}

m3dPartC m3dFeatureBaseCollectionC::getPart() const {
    metaTreePtrT self = getTreePtr();
    // The collection's parent node is taken as the part without checking its key.
    return m3dPartC(self ? self.getParent() : metaTreePtrT(), 0);
}

// ---------------------------------------------------------------------------
// Part items

m3dFeatGenC m3dPartItemsC::getAt(int index) const {
    // A negative index gives an unbound feature instead of being passed to getChild.
    return m3dFeatGenC(index < 0 ? metaTreePtrT() : getChild(index), 0);
}

m3dFeatGenC m3dPartItemsC::getItemByKey(const mzComStringC& itemKey) const {
    metaTreePtrT self = getTreePtr();
    for (metaTreePtrT c = self ? self.getFirstChild() : metaTreePtrT(); c; c = c.getNext())
        if (c.hasKey() && metaTreeKeyEquals(c, itemKey)) return m3dFeatGenC(c, 0);
    return m3dFeatGenC();
}

// Mode 0 selects items whose key is listed, and mode 1 selects those not listed. For example, with
// keys ["A"], an item with key "B" is chosen only in mode 1. Any other mode selects nothing.
bool alternateHistorySelects(int mode, const m3dNameListT& keys, const mzComStringC& itemKey) {
    bool listed = nameListIndexOf(keys, itemKey) >= 0;
    if (mode == 0) return listed;
    if (mode == 1) return !listed;
    return false;
}

int m3dPartItemsC::buildAlternateHistories(int mode, const m3dNameListT& keys) {
    // An unsupported mode reports success without running a pass.
    if (mode != 0 && mode != 1) return 1;
    return m3dRunPass(getTreePtr(), "m3dPartItemsC::buildAlternateHistories", m3dPassEditsE::edits, 0,
                      [&](const m3dNestingGuardC& pass) {
                          int result = 1;
                          forEachChildLive(getTreePtr(), [&](metaTreePtrT child) {
                              // A child without a key is tested with the empty key.
                              if (!alternateHistorySelects(mode, keys, nodeKeyOf(child))) return true;
                              // The first failed build stops the walk and makes the result 0.
                              // Builds done before it stay in the tree.
                              if (m3dFeatGenC(child, 0).buildAlternateHistory() == 0) {
                                  result = 0;
                                  return false;
                              }
                              return pass.completed();
                          });
                          return result;
                      }).value;
}

bool m3dFeatGenC::hasTaperAlternate() {
    // A taper alternate needs three things: a draft angle, a magnitude of at least 1e-12, and an
    // existing alternate history.
    if (!hasDraftAngle()) return false;
    // A NaN angle is no draft angle.
    if (!(std::fabs(getDraftAngle()) >= 1e-12)) return false;
    return hasAlternateHistory();
}

bool m3dPartItemsC::buildTaperAlternates() {
    return m3dRunPass(getTreePtr(), "m3dPartItemsC::buildTaperAlternates", m3dPassEditsE::edits,
                      [&](const m3dNestingGuardC& pass) {
                          // The live enumerator lets replaceByAlternateHistory change the tree
                          // while the walk continues.
                          forEachChildLive(getTreePtr(), [&](metaTreePtrT child) {
                              m3dFeatExtrudeC item(child, 0);
                              // Items that are not extrudes are passed over, so the walk
                              // continues.
                              if (!item.isValid() || !item.isExtrude()) return true;
                              if (item.hasTaperAlternate()) item.replaceByAlternateHistory();
                              return pass.completed();
                          });
                      });
}

bool m3dFeatGenC::buildTaperAlternate() {
    if (!hasTaperAlternate()) return false;
    // The answer is false when there is no taper alternate; otherwise it is whether the
    // replacement succeeded.
    return replaceByAlternateHistory() != 0;
}

// ---------------------------------------------------------------------------
// Lookup from a feature

m3dFeatureBaseCollectionC m3dFeatGenC::getCollection() const {
    metaTreePtrT node = getTreePtr();
    // The feature's parent node is viewed as its collection.
    return m3dFeatureBaseCollectionC(node ? node.getParent() : metaTreePtrT(), 0);
}

m3dFeatPatternC m3dFeatGenC::findPattern() {
    m3dFeatureBaseCollectionC collection = getCollection();
    if (!collection.isValid()) return m3dFeatPatternC();
    mzComStringC name = getName();
    m3dFeatPatternC result;
    forEachChildLive(collection.getTreePtr(), [&](metaTreePtrT child) {
        if (!isPatternNode(child)) return true;
        m3dFeatPatternC pattern(child, 0);
        // The pattern's base reference is resolved by name through findFeature, which includes
        // alternate histories. It is then compared by name with this feature, and the first
        // pattern that matches is returned.
        m3dFeatGenC base = collection.findFeature(pattern.getBaseFeatureRef().getName());
        if (base.isValid() && base.getName() == name) {
            result.attach(child, 0);
            return false;
        }
        return true;
    });
    return result;
}

// This is the same lookup as findPattern.
m3dFeatPatternC m3dFeatGenC::getUsingPattern() { return findPattern(); }

m3dFeatGenC m3dFeatGenC::getNextItem() const {
    metaTreePtrT node = getTreePtr();
    // The next sibling is returned; after the last item it is an unbound feature.
    return m3dFeatGenC(node ? node.getNext() : metaTreePtrT(), 0);
}
