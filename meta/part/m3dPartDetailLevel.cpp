// The detail levels of a part: the entries under "PARTLOD", their names and
// exclusion lists, the searches over them and the application of a level to
// the part's items.
#include "m3dPartDetailLevel.h"

#include "m3dFeatureCollection.h"
#include "m3dPart.h"
#include "metaKeys.h"
#include "metaObjScalar.h"

namespace {

// The "PARTLODENT" children of the "PARTLODENTS" under the detail-level
// node, in order, each handed to visit until it answers true; nothing is
// created.
template <class VisitF>
void forEachEntry(const metaObjectC& levels, VisitF&& visit) {
    metaTreePtrT entries = levels.findChild(m3dPartDetailLevelEntriesC::typeKey());
    if (!entries) return;
    m3dPartDetailLevelEntriesC list(entries, 0);
    // The count is read again after each entry.
    for (int i = 0; i < list.getCount(); ++i)
        if (visit(list.getAt(i))) return;
}

// Whether the node has a "NAME" child holding the text; creates nothing.
bool nameEquals(metaTreePtrT node, const mzComStringC& text) {
    metaTreePtrT name = metaObjectC(node, 0).findChild(metaKey("NAME"));
    return name && metaObjStrC(name, 0).get(nullptr) == text;
}

}  // namespace

const mzComStringC& m3dPartDetailLevelExcludeFeatureListC::typeKey() { return metaKeyOnce<"PARTLODEXCFEATLST">(); }
const mzComStringC& m3dPartDetailLevelEntryC::typeKey() { return metaKeyOnce<"PARTLODENT">(); }
const mzComStringC& m3dPartDetailLevelEntriesC::typeKey() { return metaKeyOnce<"PARTLODENTS">(); }

void m3dPartDetailLevelEntryC::getName(mzComStringC& out, int* found) {
    out = getTypedProperty<metaObjStrC>(*this, "NAME", found);
}

mzComStringC m3dPartDetailLevelEntryC::getName(int* found) {
    mzComStringC name;
    getName(name, found);
    return name;
}

mzComStringC m3dPartDetailLevelEntryC::readName() const {
    metaTreePtrT name = findChild(metaKey("NAME"));
    return name ? mzComStringC(metaObjStrC(name, 0).get(nullptr)) : mzComStringC();
}

m3dPartDetailLevelExcludeFeatureListC m3dPartDetailLevelEntryC::getExcludeFeatureList() {
    return m3dPartDetailLevelExcludeFeatureListC(getOrCreateChild(m3dPartDetailLevelExcludeFeatureListC::typeKey()),
                                                 0);
}

bool m3dPartDetailLevelEntryC::excludes(const mzComStringC& featureName) const {
    metaTreePtrT list = findChild(m3dPartDetailLevelExcludeFeatureListC::typeKey());
    return list && m3dPartDetailLevelExcludeFeatureListC(list, 0).indexOf(featureName) >= 0;
}

void m3dPartDetailLevelEntriesC::removeAll() { removeChildren(m3dPartDetailLevelEntryC::typeKey()); }

m3dPartDetailLevelEntriesC m3dPartDetailLevelC::getEntries() {
    return m3dPartDetailLevelEntriesC(getOrCreateChild(m3dPartDetailLevelEntriesC::typeKey()), 0);
}

m3dPartDetailLevelEntryC m3dPartDetailLevelC::findEntry(const mzComStringC& name) const {
    m3dPartDetailLevelEntryC found;
    forEachEntry(*this, [&](const m3dPartDetailLevelEntryC& entry) {
        if (entry.readName() != name) return false;
        found = entry;
        return true;
    });
    return found;
}

m3dNameListT m3dPartDetailLevelC::getEntryNames() const {
    m3dNameListT names;
    forEachEntry(*this, [&](const m3dPartDetailLevelEntryC& entry) {
        names.pushBack(entry.readName());
        return false;
    });
    return names;
}

bool m3dPartDetailLevelC::isFeatureExcluded(const mzComStringC& entryName, const mzComStringC& featureName) const {
    bool excluded = false;
    forEachEntry(*this, [&](const m3dPartDetailLevelEntryC& entry) {
        excluded = entry.readName() == entryName && entry.excludes(featureName);
        return excluded;
    });
    return excluded;
}

bool m3dDocumentC::applyDetailLevel(const mzComStringC& name) {
    // Only a part has detail levels; no other document gains a "PARTLOD".
    if (!nodeKeyIs(getTreePtr(), "PART")) return false;
    m3dPartDetailLevelC levels = getPartDetailLevel();
    m3dPartDetailLevelEntryC entry = levels.findEntry(name);
    if (!entry.isValid()) return false;

    // The lists name items of the part's own feature list: a namesake
    // inside an alternate history or a pattern's copies is not meant and
    // stays.
    metaTreePtrT items = getPartItems().getTreePtr();
    // The names are read before the first item goes: removing items moves
    // the tree's stamp, after which every count and index would walk the
    // names again. The list is not below the items.
    blockArrayT<mzComStringC, 8> names;
    entry.getExcludeFeatureList().getStrings(names);
    for (uint64_t i = 0; i < names.size(); ++i) {
        const mzComStringC& featureName = names[i];
        for (metaTreePtrT item = items ? items.getFirstChild() : metaTreePtrT(); item; item = item.getNext()) {
            if (!nameEquals(item, featureName)) continue;
            metaTreeRelease(metaTreePtrT::detach(item));
            break;
        }
    }
    levels.getEntries().removeAll();
    return true;
}
