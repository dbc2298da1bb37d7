// The creation options of a meta document: named settings that the
// catalog's option service fills before a document is built, and groups of
// attributes that the builders write into the CAD document's properties.
//
//   CREAOPTS          the document's options
//     CREAOPTSETS     CREAOPTSET items, in order
//       CREAOPTSET    KEY (the setting's name, stored normalised), VAL (text)
//     CREAOPTATTRMAP  PAIR items: CREAOPTATTRMAPKEY (the group's key) and
//                     EXTATTRLIST (the group's attributes)
//
// Settings are found by the string service's normalised form of their name
// ("PoolPath" and "poolPath" name the same setting); of two settings with
// one KEY the first in child order wins. Every value is text; the typed
// reads convert it. Reads create the child they read when it is missing
// (CREAOPTSETS, CREAOPTATTRMAP, KEY, VAL), a lookup without create never
// adds a setting, and nothing throws: a missing setting is an empty view
// whose value reads as the empty string or the given default.
#pragma once

#include "blockArray.h"
#include "mDocument.h"
#include "mExtAttr.h"
#include "metaKeys.h"
#include "metaObjContainer.h"
#include "metaObjScalar.h"

class mDocumentCreationOptionSettingC : public metaObjectC {
public:
    META_VIEW_CONSTRUCTORS(mDocumentCreationOptionSettingC, metaObjectC)
    ~mDocumentCreationOptionSettingC() override = default;

    static const mzComStringC& typeKey() { return metaKeyOnce<"CREAOPTSET">(); }

    // A new CREAOPTSET node outside any tree, owned by the view when owned
    // is not 0.
    static mDocumentCreationOptionSettingC create(int owned);

    mzComStringC getKey() const;
    // KEY becomes the normalised form of the key.
    void setKey(const mzComStringC& key);
    mzComStringC getValue() const;
    void setValue(const mzComStringC& text);
    // VAL, or the default when VAL is empty.
    mzComStringC getValueOr(const mzComStringC& defaultValue) const;
    // The default when VAL is empty; else VAL converted (a text that is no
    // number gives 0, not the default).
    double getDouble(double defaultValue) const;
    int getInt(int defaultValue) const;

    bool isSetting() const { return isSetting(getTreePtr()); }
    static bool isSetting(metaTreePtrT node);
};

class mDocumentCreationOptionSettingsC : public metaObjKeyContainerTemplateC<mDocumentCreationOptionSettingC> {
public:
    META_VIEW_CONSTRUCTORS(mDocumentCreationOptionSettingsC,
                           metaObjKeyContainerTemplateC<mDocumentCreationOptionSettingC>)
    ~mDocumentCreationOptionSettingsC() override = default;

    static const mzComStringC& typeKey() { return metaKeyOnce<"CREAOPTSETS">(); }

    // The first setting whose KEY is the normalised key; with create not 0
    // a missing one is appended with that KEY (and no VAL). Else an empty
    // view.
    mDocumentCreationOptionSettingC getSetting(const mzComStringC& key, int create);
    // A new CREAOPTSET without KEY and VAL at the end.
    mDocumentCreationOptionSettingC appendSetting();
    // The stored KEYs, in child order, that begin with the normalised
    // prefix (compared case-sensitively).
    blockArrayT<mzComStringC, 8> getKeysWithPrefix(const mzComStringC& prefix) const;
};

class mDocumentCreationOptionAttrMapKeyC : public metaObjStrC {
public:
    META_VIEW_CONSTRUCTORS(mDocumentCreationOptionAttrMapKeyC, metaObjStrC)
    ~mDocumentCreationOptionAttrMapKeyC() override = default;

    static const mzComStringC& typeKey() { return metaKeyOnce<"CREAOPTATTRMAPKEY">(); }
};

typedef metaObjDictPairTemplateC<mDocumentCreationOptionAttrMapKeyC, mExtAttrListC> mDocumentCreationOptionAttrPairC;

class mDocumentCreationOptionAttrMapC : public metaObjDictTemplateC<mDocumentCreationOptionAttrMapKeyC, mExtAttrListC> {
public:
    META_VIEW_CONSTRUCTORS(mDocumentCreationOptionAttrMapC, metaObjDictTemplateC)
    ~mDocumentCreationOptionAttrMapC() override = default;

    static const mzComStringC& typeKey() { return metaKeyOnce<"CREAOPTATTRMAP">(); }
};

class mDocumentCreationOptionsC : public metaObjectC {
public:
    META_VIEW_CONSTRUCTORS(mDocumentCreationOptionsC, metaObjectC)
    ~mDocumentCreationOptionsC() override = default;

    static const mzComStringC& typeKey() { return metaKeyOnce<"CREAOPTS">(); }

    mDocumentCreationOptionSettingsC getSettings();
    mDocumentCreationOptionSettingC getSetting(const mzComStringC& key, int create);
    mDocumentCreationOptionAttrMapC getAttrMap();
    // The attribute list of the map's first entry; an empty view when the
    // map has none.
    mExtAttrListC getFirstAttributeList();
};

// A document's options: mDocumentC::getCreationOptions.
