/*
 * Stores a document's creation options in a CREAOPTS node that holds a list of keyed settings and
 * a map of attribute groups, each created the first time getSettings or getAttrMap asks for it. A
 * lookup runs from mDocumentC::getCreationOptions through getSettings to
 * mDocumentCreationOptionSettingsC::getSetting. That method matches a detached pattern node
 * against the children and can append a new setting when asked. Keys are normalised both when
 * written and when looked up, so callers may use any spelling that the string service folds
 * together.
 */
#include "mDocumentCreationOptions.h"

#include "recordAccess.h"

// ---------------------------------------------------------------------------
// One setting

mDocumentCreationOptionSettingC mDocumentCreationOptionSettingC::create(int owned) {
    // getSetting creates its throwaway pattern node here with owned set to 1, so the view owns it.
    return mDocumentCreationOptionSettingC(metaTreeNewKeyNode(typeKey()), owned);
}

mzComStringC mDocumentCreationOptionSettingC::getKey() const {
    // writable lets this const read create a missing KEY child, so even a read can change the
    // tree.
    return getTypedProperty<metaObjStrC>(writable(*this), "KEY");
}

void mDocumentCreationOptionSettingC::setKey(const mzComStringC& key) {
    // Normalising on write keeps stored keys in the same form that getSetting searches for.
    setTypedProperty<metaObjStrC>(*this, "KEY", key.normalized());
}

mzComStringC mDocumentCreationOptionSettingC::getValue() const {
    return getTypedProperty<metaObjStrC>(writable(*this), "VAL");
}

void mDocumentCreationOptionSettingC::setValue(const mzComStringC& text) {
    setTypedProperty<metaObjStrC>(*this, "VAL", text);
}

mzComStringC mDocumentCreationOptionSettingC::getValueOr(const mzComStringC& defaultValue) const {
    mzComStringC value = getValue();
    return value.isEmpty() ? defaultValue : value;
}

double mDocumentCreationOptionSettingC::getDouble(double defaultValue) const {
    if (getValue().isEmpty()) return defaultValue;
    return getValue().toDouble();
}

int mDocumentCreationOptionSettingC::getInt(int defaultValue) const {
    if (getValue().isEmpty()) return defaultValue;
    return getValue().toInt();
}

bool mDocumentCreationOptionSettingC::isSetting(metaTreePtrT node) { return metaTreeKeyEquals(node, typeKey()); }

// ---------------------------------------------------------------------------
// The settings

mDocumentCreationOptionSettingC mDocumentCreationOptionSettingsC::getSetting(const mzComStringC& key, int create) {
    // The pattern: a detached setting whose KEY holds the normalised key;
    // the tree library answers the first child with that key and KEY.
    mDocumentCreationOptionSettingC pattern = mDocumentCreationOptionSettingC::create(1);
    setTypedProperty<metaObjStrC>(pattern, "KEY", key.normalized().normalized());
    metaTreePtrT first = isValid() ? getTreePtr().getFirstChild() : metaTreePtrT();
    // An empty view, or one with no children, skips the query; found then stays null and fails the
    // isSetting check below.
    metaTreePtrT found = first && pattern.isValid() ? metaTreeQuery(pattern.getTreePtr(), first, 1) : metaTreePtrT();
    // The kind check rejects a match that is not a CREAOPTSET node.
    if (mDocumentCreationOptionSettingC::isSetting(found)) return mDocumentCreationOptionSettingC(found, 0);
    if (!create) return mDocumentCreationOptionSettingC();
    // The new setting gets its KEY through setKey, so it is stored normalised in the form the
    // query expects; VAL stays absent until something sets it.
    mDocumentCreationOptionSettingC added = appendSetting();
    added.setKey(key);
    return added;
}

mDocumentCreationOptionSettingC mDocumentCreationOptionSettingsC::appendSetting() {
    return mDocumentCreationOptionSettingC(appendNewChild(mDocumentCreationOptionSettingC::typeKey()), 0);
}

blockArrayT<mzComStringC, 8> mDocumentCreationOptionSettingsC::getKeysWithPrefix(const mzComStringC& prefix) const {
    blockArrayT<mzComStringC, 8> keys;
    mzComStringC normalizedPrefix = prefix.normalized();
    for (int i = 0; i < getCount(); ++i) {
        mzComStringC key = getAt(i).getKey();
        // A match at position 0 means the stored key begins with the prefix; the result holds the
        // stored normalised keys, not the caller's spelling.
        if (key.indexOf(normalizedPrefix, 0, 1) == 0) keys.pushBack(key);
    }
    return keys;
}

// ---------------------------------------------------------------------------
// The options

mDocumentCreationOptionSettingsC mDocumentCreationOptionsC::getSettings() {
    return mDocumentCreationOptionSettingsC(getOrCreateChild(mDocumentCreationOptionSettingsC::typeKey()), 0);
}

mDocumentCreationOptionSettingC mDocumentCreationOptionsC::getSetting(const mzComStringC& key, int create) {
    return getSettings().getSetting(key, create);
}

mDocumentCreationOptionAttrMapC mDocumentCreationOptionsC::getAttrMap() {
    return mDocumentCreationOptionAttrMapC(getOrCreateChild(mDocumentCreationOptionAttrMapC::typeKey()), 0);
}

mExtAttrListC mDocumentCreationOptionsC::getFirstAttributeList() {
    mDocumentCreationOptionAttrMapC map = getAttrMap();
    // An empty map gives an empty view and never calls getAt(0).
    if (map.getCount() == 0) return mExtAttrListC();
    return map.getAt(0).getValue();
}

// This mDocumentC method is defined beside the options type; CREAOPTS is appended to the document
// on the first call.
mDocumentCreationOptionsC mDocumentC::getCreationOptions() {
    return mDocumentCreationOptionsC(getOrCreateChild(mDocumentCreationOptionsC::typeKey()), 0);
}
