/*
 * Reads an INI-like model from the tree: sections and entries are children keyed by their type
 * keys, and their names, keys and text are the string properties NAME, KEY and TEXT. Lookup by
 * name or key walks the matching children from the last one back, so when two share a name the
 * later one wins. getText builds on findEntry and tells a hit from a miss through isEntry. It
 * reports a miss either through the found flag or by returning the given default.
 */
#include "mIniData.h"

#include "metaObjContainer.h"
#include "metaObjScalar.h"

namespace {

// An invalid view gives a default-constructed string; the const_cast lets the const view reach
// getTypedProperty, which takes a non-const reference.
mzComStringC stringProperty(const metaObjectC& view, const char* key) {
    if (!view.isValid()) return mzComStringC();
    return getTypedProperty<metaObjStrC>(const_cast<metaObjectC&>(view), key);
}

// The last child with the key whose property equals text ignoring case.
metaTreePtrT findLast(const metaObjectC& view, const mzComStringC& childKey, const char* property,
                      const mzComStringC& text) {
    metaObjKeyContainerC children(view.getTreePtr(), 0);
    // With no child of the key the count is 0, the loop does not run and a null pointer comes
    // back, which the callers wrap in a view.
    for (int i = children.getCount(childKey) - 1; i >= 0; --i) {
        metaTreePtrT child = children.getChild(childKey, i);
        if (stringProperty(metaObjectC(child, 0), property).compare(text, 0) == 0) return child;
    }
    return metaTreePtrT();
}

}  // namespace

int mIniBaseC::getSectionCount() const {
    return metaObjKeyContainerC(getTreePtr(), 0).getCount(mIniSectionC::typeKey());
}

mIniSectionC mIniBaseC::getSection(int i) const {
    return mIniSectionC(metaObjKeyContainerC(getTreePtr(), 0).getChild(mIniSectionC::typeKey(), i), 0);
}

mIniSectionC mIniBaseC::findSection(const mzComStringC& name) const {
    return mIniSectionC(findLast(*this, mIniSectionC::typeKey(), "NAME", name), 0);
}

int mIniBaseC::getEntryCount() const { return metaObjKeyContainerC(getTreePtr(), 0).getCount(mIniEntryC::typeKey()); }

mIniEntryC mIniBaseC::getEntry(int i) const {
    return mIniEntryC(metaObjKeyContainerC(getTreePtr(), 0).getChild(mIniEntryC::typeKey(), i), 0);
}

mIniEntryC mIniBaseC::findEntry(const mzComStringC& key) const {
    return mIniEntryC(findLast(*this, mIniEntryC::typeKey(), "KEY", key), 0);
}

mzComStringC mIniBaseC::getText(const mzComStringC& key, int* found) const {
    mIniEntryC entry = findEntry(key);
    bool isEntry = entry.isEntry();
    if (found) *found = isEntry ? 1 : 0;
    return isEntry ? entry.getText() : mzComStringC();
}

mzComStringC mIniBaseC::getText(const mzComStringC& key, const mzComStringC& defaultText) const {
    mIniEntryC entry = findEntry(key);
    return entry.isEntry() ? entry.getText() : mzComStringC(defaultText);
}

bool mIniBaseC::isEntry() const { return keyEquals(mIniEntryC::typeKey()); }

mzComStringC mIniSectionC::getName() const { return stringProperty(*this, "NAME"); }
mzComStringC mIniEntryC::getKey() const { return stringProperty(*this, "KEY"); }
mzComStringC mIniEntryC::getText() const { return stringProperty(*this, "TEXT"); }
