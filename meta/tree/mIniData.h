// Ini data views: settings in the shape of an ini file kept in a meta tree,
// read by section and key.
//
//   ini data   any number of "SECTION"
//   "SECTION"  "NAME" (string), any number of "ENTRY"
//   "ENTRY"    "KEY" (string), "TEXT" (string)
//
// Sections are found by name and entries by key ignoring letter case; when
// several match, the last one in the tree wins. The three strings are typed
// properties: reading one that is missing leaves an empty child behind.
// Nothing reports an error: a missing section or entry is an empty view.
#pragma once

#include "metaKeys.h"
#include "metaObject.h"

class mIniSectionC;
class mIniEntryC;

class mIniBaseC : public metaObjectC {
public:
    META_VIEW_CONSTRUCTORS(mIniBaseC, metaObjectC)
    ~mIniBaseC() override = default;

    // On the node holding the sections.
    int getSectionCount() const;
    // The i-th "SECTION" child (0-based); empty when there is none.
    mIniSectionC getSection(int i) const;
    mIniSectionC findSection(const mzComStringC& name) const;

    // On the node holding the entries (a section).
    int getEntryCount() const;
    mIniEntryC getEntry(int i) const;
    mIniEntryC findEntry(const mzComStringC& key) const;
    // The matching entry's "TEXT" with found 1; the empty string with found
    // 0 when no entry matches.
    mzComStringC getText(const mzComStringC& key, int* found) const;
    // The matching entry's "TEXT" (empty when it has none), or a copy of
    // the default when no entry matches.
    mzComStringC getText(const mzComStringC& key, const mzComStringC& defaultText) const;

    // The view's node is a name token with the key "ENTRY".
    bool isEntry() const;

    using metaObjectC::getText;
};

class mIniSectionC : public mIniBaseC {
public:
    META_VIEW_CONSTRUCTORS(mIniSectionC, mIniBaseC)
    ~mIniSectionC() override = default;
    static const mzComStringC& typeKey() { return metaKeyOnce<"SECTION">(); }

    mzComStringC getName() const;
};

class mIniEntryC : public mIniBaseC {
public:
    META_VIEW_CONSTRUCTORS(mIniEntryC, mIniBaseC)
    ~mIniEntryC() override = default;
    static const mzComStringC& typeKey() { return metaKeyOnce<"ENTRY">(); }

    mzComStringC getKey() const;
    mzComStringC getText() const;
    using mIniBaseC::getText;
};
