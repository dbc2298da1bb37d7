// The feature collections: the items of a part ("ITEMS"), of a feature's
// alternate history ("HISTORY") and the construction items of a part.
#pragma once

#include "m3dFeature.h"
#include "m3dNesting.h"

// -- Feature collections ---------------------------------------------------------

class m3dFeatureBaseCollectionC : public m3dGeomOpBaseC, public metaObjListObjectCommonBaseTemplateC<m3dFeatGenC> {
public:
    m3dFeatureBaseCollectionC() = default;
    m3dFeatureBaseCollectionC(metaTreePtrT node, int owned) : m3dGeomOpBaseC(node, owned) {}
    m3dFeatureBaseCollectionC(const metaObjectVirtualDataBaseC& source, int owned) : m3dGeomOpBaseC(source, owned) {}
    ~m3dFeatureBaseCollectionC() override = default;

    // Every item whose key has a class registered under "m3dGeomOpBaseC"
    // gets that class's operation, in order; the others stay. 1.
    int scale(double factor) override;
    int transform(const double matrix[16]) override;

    // The last item; unbound for an empty list.
    m3dFeatGenC getLast() const;
    // A new empty child with the key at the end of the list, as a view that
    // does not own it; unbound for an unbound collection.
    m3dFeatGenC appendNewFeature(const mzComStringC& key);
    using metaObjListObjectCommonBaseTemplateC<m3dFeatGenC>::getAt;

    // Inserts the value's node (a deep copy when deepCopy is set) before
    // before, else after after, else at the end; a view of the inserted
    // node (unbound when nothing was inserted).
    m3dFeatGenC insertItem(const m3dFeatGenC& value, int deepCopy, metaTreePtrT before, metaTreePtrT after);

    // The names of the items that use name (through slot 5), in item order;
    // not completed (and empty) when the search stopped on the way.
    m3dPassAnswerT<m3dNameListT> getFeaturesUsing(const mzComStringC& name);
    // The first item named name, searched depth first through alternate
    // histories; unbound when none.
    m3dFeatGenC findFeature(const mzComStringC& name);
    m3dFeatGenC findByName(const mzComStringC& name) { return findFeature(name); }

    // Slot 6 on every item; the sum.
    int renameReference(const mzComStringC& oldName, const mzComStringC& newName);
    // Renames the feature and every reference to it in this collection; the
    // part's detail-level exclusions follow, unless the feature lies in an
    // alternate history. False when no feature has the name.
    bool renameFeature(const mzComStringC& oldName, const mzComStringC& newName);
    // Every item renamed to its name plus the suffix; false for an empty
    // collection.
    bool appendNameSuffix(const mzComStringC& suffix);
    // The features the named feature uses; with reduce, only those none of
    // the others uses in turn.
    m3dNameListT getDirectlyUsedFeatures(const mzComStringC& featureName, bool reduce);

    // Slot 2 of every item, appended to the list; the list's element count.
    unsigned getAxes(featureAxisListT& axes);
    unsigned collectAxes(featureAxisListT& axes) { return getAxes(axes); }
    // "BASE" items become "CUT" and "CUT" items "BASE", here and in the
    // alternate histories of the other items (see ::invertSolidOperations).
    void invertSolidOperations();

    // A part view over the parent node.
    m3dPartC getPart() const;

    // The node operations used most, through the collection's view base
    // (the list base is a second metaObjectC over the same handle).
    bool isValid() const { return m3dGeomOpBaseC::isValid(); }
    bool keyEquals(const mzComStringC& text) const { return m3dGeomOpBaseC::keyEquals(text); }
    bool hasChild(const mzComStringC& key) const { return m3dGeomOpBaseC::hasChild(key); }
    metaTreePtrT getParent() const { return m3dGeomOpBaseC::getParent(); }
};

// Inserts the feature into the list (see insertItem).
m3dFeatGenC insertFeature(m3dFeatureBaseCollectionC& list, const m3dFeatGenC& feature, int deepCopy,
                          metaTreePtrT before, metaTreePtrT after);

// "HISTORY": the features that can replace their owner, in build order.
class m3dFeatAlternateHistoryC : public m3dFeatureBaseCollectionC {
public:
    META_VIEW_CONSTRUCTORS(m3dFeatAlternateHistoryC, m3dFeatureBaseCollectionC)
    ~m3dFeatAlternateHistoryC() override = default;
    static const mzComStringC& typeKey();
};

// "ITEMS": the part's features.
class m3dPartItemsC : public m3dFeatureBaseCollectionC {
public:
    META_VIEW_CONSTRUCTORS(m3dPartItemsC, m3dFeatureBaseCollectionC)
    ~m3dPartItemsC() override = default;
    static const mzComStringC& typeKey();

    // The index-th item of any key; unbound when out of range.
    m3dFeatGenC getAt(int index) const;
    m3dFeatGenC getAt(int index, int* found) const { return m3dFeatureBaseCollectionC::getAt(index, found); }
    // The first item whose node key equals key; unbound when none.
    m3dFeatGenC getItemByKey(const mzComStringC& key) const;

    // Slot 4 on the selected items: mode 0 those whose key is in keys, mode
    // 1 those whose key is not, any other mode none. 0 at the first failure
    // (later items are not visited), else 1.
    int buildAlternateHistories(int mode, const m3dNameListT& keys);
    // Replaces every extrusion with a draft angle that carries an alternate
    // history by that history. True.
    bool buildTaperAlternates();

    // The rewriting passes the part document runs on its items: patterns
    // expanded into copies, body features and sweeps given sketches of their
    // own. Each answers the number of items it changed.
    int resolvePatterns();
    int copyBodySketches(unsigned flags);
    int copySweepSketches();
};

// Whether the alternate-history pass selects an item with the node key:
// mode 0 when the key is in keys, mode 1 when it is not, never in any other
// mode. A node without key has the empty key.
bool alternateHistorySelects(int mode, const m3dNameListT& keys, const mzComStringC& key);

// "PARTCONSTITEMS": the construction items of a part.
class m3dPartConstructionItemsC : public m3dFeatureBaseCollectionC {
public:
    META_VIEW_CONSTRUCTORS(m3dPartConstructionItemsC, m3dFeatureBaseCollectionC)
    ~m3dPartConstructionItemsC() override = default;
    static const mzComStringC& typeKey();
};
