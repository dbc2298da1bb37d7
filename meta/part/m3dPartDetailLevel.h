// The detail levels of a part: "PARTLOD" with its entries and their lists
// of excluded features.
#pragma once

#include "m3dFeature.h"

// -- Detail levels ----------------------------------------------------------------

// "PARTLODEXCFEATLST": the names of the features a detail level leaves
// out, in order.
class m3dPartDetailLevelExcludeFeatureListC : public metaObjListStrContainerC {
public:
    META_VIEW_CONSTRUCTORS(m3dPartDetailLevelExcludeFeatureListC, metaObjListStrContainerC)
    ~m3dPartDetailLevelExcludeFeatureListC() override = default;
    static const mzComStringC& typeKey();
};

// "PARTLODENT": one detail level, its "NAME" (names may repeat) and its
// exclusion list (m3dPartDetailLevel.cpp).
class m3dPartDetailLevelEntryC : public m3dBaseObjC {
public:
    META_VIEW_CONSTRUCTORS(m3dPartDetailLevelEntryC, m3dBaseObjC)
    ~m3dPartDetailLevelEntryC() override = default;
    static const mzComStringC& typeKey();

    // "NAME" (found or created); empty with *found 0 when it holds none.
    void getName(mzComStringC& out, int* found);
    mzComStringC getName(int* found = nullptr);
    // The "NAME" string without creating it; empty when there is none.
    mzComStringC readName() const;
    // "PARTLODEXCFEATLST" (found or created).
    m3dPartDetailLevelExcludeFeatureListC getExcludeFeatureList();
    // Whether the exclusion list holds the name; creates nothing.
    bool excludes(const mzComStringC& featureName) const;
};

// "PARTLODENTS": the detail levels, the "PARTLODENT" children in order.
class m3dPartDetailLevelEntriesC : public metaObjKeyContainerTemplateC<m3dPartDetailLevelEntryC> {
public:
    META_VIEW_CONSTRUCTORS(m3dPartDetailLevelEntriesC, metaObjKeyContainerTemplateC<m3dPartDetailLevelEntryC>)
    ~m3dPartDetailLevelEntriesC() override = default;
    static const mzComStringC& typeKey();
    // Detaches and frees every "PARTLODENT" child; other children stay.
    void removeAll();
};

// "PARTLOD": the detail levels of a part ("PARTLODENTS" > "PARTLODENT" >
// "PARTLODEXCFEATLST", lists of excluded feature names).
class m3dPartDetailLevelC : public m3dBaseObjC {
public:
    META_VIEW_CONSTRUCTORS(m3dPartDetailLevelC, m3dBaseObjC)
    ~m3dPartDetailLevelC() override = default;
    static const mzComStringC& typeKey();

    // "PARTLODENTS" (found or created).
    m3dPartDetailLevelEntriesC getEntries();
    // The first entry named name (exact); an empty view when none is. The
    // searches below create nothing.
    m3dPartDetailLevelEntryC findEntry(const mzComStringC& name) const;
    // The "NAME" of every entry, in order (empty for an entry without one).
    m3dNameListT getEntryNames() const;
    // Whether any entry named entryName (all of them, not only the first)
    // excludes the feature.
    bool isFeatureExcluded(const mzComStringC& entryName, const mzComStringC& featureName) const;

    // In every entry's exclusion list, each entry equal to name is replaced
    // by the names of the list, in order. Creates nothing.
    void replaceExcludedFeature(const mzComStringC& name, const m3dNameListT& names);
};
