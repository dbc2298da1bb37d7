// The replacement of a feature by its alternate history: the history's
// items, renamed after the feature, are copied into the feature's place,
// what referred to the feature is pointed at them, and the feature leaves
// its collection together with the sketches and planes only it used.
#include "m3dFeatPattern.h"
#include "m3dFeature.h"
#include "m3dFeatureCollection.h"
#include "m3dNesting.h"
#include "m3dPartDetailLevel.h"

#include <deque>
#include <map>
#include <vector>

#include "m3dPart.h"
#include "m3dSketch.h"
#include "metaKeys.h"

namespace {

// Case-sensitive order of names for the maps of one replacement.
struct nameLessS {
    bool operator()(const mzComStringC& a, const mzComStringC& b) const { return a.compare(b, 1) < 0; }
};

typedef std::map<mzComStringC, std::vector<mzComStringC>, nameLessS> usedMapT;
typedef std::map<mzComStringC, int32_t, nameLessS> countMapT;

}  // namespace

mzComStringC itemNameOf(metaTreePtrT node) {
    metaTreePtrT name = metaObjectC(node, 0).findChild(metaKey("NAME"));
    return name ? getNodeStringValue(name.getFirstChild()) : mzComStringC();
}

metaTreePtrT findOwnItem(metaTreePtrT collection, const mzComStringC& name) {
    for (metaTreePtrT c = collection ? collection.getFirstChild() : metaTreePtrT(); c; c = c.getNext())
        if (itemNameOf(c) == name) return c;
    return metaTreePtrT();
}

namespace {

void releaseItem(metaTreePtrT node) {
    metaTreePtrT detached = metaTreePtrT::detach(node);
    if (detached) metaTreeRelease(detached);
}

// Every pattern of the collection whose base-feature reference names
// oldName now names newName, and its cached copies (of the old base) go.
void repointPatterns(metaTreePtrT collection, const mzComStringC& oldName, const mzComStringC& newName) {
    for (metaTreePtrT c = collection.getFirstChild(); c; c = c.getNext()) {
        if (!isPatternNode(c)) continue;
        m3dFeatPatternC pattern(c, 0);
        if (!pattern.hasChild(m3dFeatPatternBaseFeatC::typeKey())) continue;
        m3dFeatPatternBaseFeatC reference = pattern.getBaseFeatureRef();
        if (reference.getName() != oldName) continue;
        reference.setName(newName);
        pattern.dropAlternateHistory();
    }
}

// Every sketch of the collection that lies on a face of the feature named
// oldName gets a new face record, with the same point and direction, that
// names newName. The placement is found or created on every sketch.
void repointSketchFaces(metaTreePtrT collection, const mzComStringC& oldName, const mzComStringC& newName) {
    const mzComStringC faceKey = m3dSketchOnFaceParamC::typeKey();
    for (metaTreePtrT c = collection.getFirstChild(); c; c = c.getNext()) {
        if (!nodeKeyIs(c, "SKETCH")) continue;
        m3dSketchOnC placement = m3dSketchBaseC(c, 0).getSketchOn();
        if (!placement.hasChild(faceKey)) continue;
        m3dSketchOnFaceParamC face(placement.findChild(faceKey), 0);
        if (face.getName() != oldName) continue;
        point3dS point = face.getPoint(), direction = face.getDirection();
        placement.removeChild(faceKey);

        m3dSketchOnFaceParamC record(1);
        const double p[3] = {point.x, point.y, point.z}, v[3] = {direction.x, direction.y, direction.z};
        record.setPoint3d(p);
        record.setVec3d(v);
        record.setName(newName);
        placement.setFace(record);
    }
}

}  // namespace

int m3dFeatGenC::replaceByAlternateHistory() {
    // The replacement looks features up in the whole collection.
    metaTreePtrT list = getTreePtr().getParent() ? getTreePtr().getParent() : getTreePtr();
    return m3dRunPass(list, "m3dFeatGenC::replaceByAlternateHistory", m3dPassEditsE::edits, 0,
                      [&](const m3dNestingGuardC& nesting) {
        metaTreePtrT self = getTreePtr();
        if (!self || !hasAlternateHistory()) return 0;
        metaTreePtrT collection = self.getParent();
        // A feature outside a collection has no place to give its alternates.
        if (!collection) return 0;
        m3dFeatAlternateHistoryC history = getAlternateHistory();
        // A history without items replaces nothing: taking the feature away
        // would lose it and put nothing in its place.
        if (countChildNodes(history.getTreePtr()) == 0) return 0;

        // The history's items carry the feature's name from now on; renames
        // inside a history leave the part's detail levels alone.
        const mzComStringC name = getName();
        history.appendNameSuffix(metaKey("_ALT_") + name);
        if (!nesting.completed()) return 0;
        const mzComStringC lastName = itemNameOf(history.getTreePtr().getLastChild());

        repointPatterns(collection, name, lastName);
        repointSketchFaces(collection, name, lastName);

        // The alternates, in history order, go in front of the feature.
        m3dNameListT alternates;
        for (metaTreePtrT item = history.getTreePtr().getFirstChild(); item; item = item.getNext()) {
            alternates.pushBack(itemNameOf(item));
            metaTreePtrT copy = metaTreeCopy(item, false);
            if (copy && !metaTreeInsertBefore(copy, self)) metaTreeRelease(copy);
        }

        // Use counts: an item that adds or removes material counts once for
        // itself, every item once for each item that uses it.
        usedMapT used;
        countMapT count;
        for (metaTreePtrT c = collection.getFirstChild(); c; c = c.getNext()) {
            m3dFeatGenC item(c, 0);
            const mzComStringC itemName = itemNameOf(c);
            m3dNameListT names;
            item.getUsedFeatures(names);
            std::vector<mzComStringC>& entry = used[itemName];
            entry.clear();
            for (uint64_t i = 0; i < names.size(); ++i) entry.push_back(names[i]);
            count[itemName] = item.getSolidOperation() != 2 ? 1 : 0;
        }
        for (const auto& entry : used)
            for (const mzComStringC& v : entry.second) ++count[v];

        // What only the removed items used goes with them.
        std::deque<mzComStringC> work;
        std::vector<mzComStringC> removal;
        work.push_back(name);
        while (!work.empty()) {
            mzComStringC next = work.front();
            work.pop_front();
            removal.push_back(next);
            auto found = used.find(next);
            if (found == used.end()) continue;
            for (const mzComStringC& v : found->second)
                if (--count[v] == 0) work.push_back(v);
        }

        // A detail level that excluded the feature now excludes its alternates.
        metaTreePtrT part = metaObjectC(collection, 0).findAncestor(m3dPartC::typeKey());
        if (part) m3dPartC(part, 0).getPartDetailLevel().replaceExcludedFeature(name, alternates);

        // A lookup stopped on the way: the transaction takes the steps back.
        if (!nesting.completed()) return 0;
        // The feature itself is first in the list and goes last.
        for (size_t i = removal.size(); i-- > 1;) {
            metaTreePtrT node = findOwnItem(collection, removal[i]);
            if (node && node != self) releaseItem(node);
        }
        // This view no longer has a node to look at.
        setOwned(false);
        attach(metaTreePtrT(), 0);
        releaseItem(self);
        return 1;
    }).value;
}

