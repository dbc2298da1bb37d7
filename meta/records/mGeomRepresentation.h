// Geometry representations: further forms of a part's or assembly's
// geometry beside its feature tree, the children of the document's
// "GEOMREPS" list.
//
//   GEOMREPS            representation nodes, in order
//   ALTFMTREP           the object in another geometry format:
//     ALTFMTREPCONTENT  FMTNAME (the format's name) and the bytes as text
//   MESHREPCONTENT      a mesh
//
// Every representation is reached through the interface mGeomRepresentationC,
// whose operations run the class registered for the node's key under
// "mGeomRepresentationC"; a representation of an unregistered key is not
// scaled, transformed or given a unit base, and has no content. The data
// of an alternative format is never changed by geometric operations.
#pragma once

#include "metaKeys.h"
#include "metaObjBinData.h"
#include "metaObjContainer.h"

class mGeomRepresentationC : public metaObjectC {
public:
    static constexpr const char* kInterfaceName = "mGeomRepresentationC";

    META_VIEW_CONSTRUCTORS(mGeomRepresentationC, metaObjectC)
    ~mGeomRepresentationC() override = default;

    // Each forwards to the class registered for the node's key; without one
    // (or in a class that keeps the default) 0, nothing or an empty view.
    virtual int scale(double factor);
    // matrix: 16 doubles, row vectors, translation in elements 12 to 14.
    virtual int transform(const double matrix[16]);
    virtual void setUnitBase(double unit, bool flag);
    virtual metaObjectC getContent();

    // The node key of the content; empty when there is none.
    mzComStringC getContentKey();
};

class mGeomRepAltFormatContentC : public metaObjBinDataC {
public:
    META_VIEW_CONSTRUCTORS(mGeomRepAltFormatContentC, metaObjBinDataC)
    ~mGeomRepAltFormatContentC() override = default;

    static const mzComStringC& typeKey() { return metaKeyOnce<"ALTFMTREPCONTENT">(); }

    // FMTNAME, created when missing.
    mzComStringC getFormatName() const;

    // A view over a new unattached "ALTFMTREPCONTENT" node; with owned set
    // the view frees it, otherwise the caller attaches it to a tree.
    static mGeomRepAltFormatContentC createNode(int owned);
    // Each writes its string child (found or created).
    void setFileName(const mzComStringC& name);
    void setFormatName(const mzComStringC& name);
    void setFormatVersion(const mzComStringC& version);
    void setFormatOptions(const mzComStringC& options);
};

class mGeomRepAltFormatC : public mGeomRepresentationC {
public:
    META_VIEW_CONSTRUCTORS(mGeomRepAltFormatC, mGeomRepresentationC)
    ~mGeomRepAltFormatC() override = default;

    static const mzComStringC& typeKey() { return metaKeyOnce<"ALTFMTREP">(); }

    // The stored data stays as it is: both do nothing and answer 0.
    int scale(double factor) override;
    int transform(const double matrix[16]) override;
    // The ALTFMTREPCONTENT child, not created when missing (then an empty
    // view); not owned.
    metaObjectC getContent() override;

    // Appends a new "ALTFMTREPCONTENT" to the target's node holding the
    // bytes of the file at sourcePath, then "FMTNAME", "FMTVERSION",
    // "FMTOPTIONS" and "FILENAME". A file that cannot be read leaves the
    // content without data; the four strings are written all the same.
    static void addContentFromFile(metaObjectC& target, const mzComStringC& sourcePath, const mzComStringC& fileName,
                                   const mzComStringC& formatName, const mzComStringC& formatVersion,
                                   const mzComStringC& formatOptions);
};

class mGeomRepresentationsC : public metaObjListObjectCommonBaseTemplateC<mGeomRepresentationC> {
public:
    META_VIEW_CONSTRUCTORS(mGeomRepresentationsC, metaObjListObjectCommonBaseTemplateC<mGeomRepresentationC>)
    ~mGeomRepresentationsC() override = default;

    static const mzComStringC& typeKey() { return metaKeyOnce<"GEOMREPS">(); }

    // Over every representation, whatever its key; unregistered ones are
    // skipped. scale and transform answer 1.
    void setUnitBase(double unit, int flag);
    int scale(double factor);
    int transform(const double matrix[16]);

    // The first alternative format whose FMTNAME equals the name without
    // regard to case (other representations are skipped, whatever their
    // content); an empty view when there is none.
    mGeomRepAltFormatC findAltFormat(const mzComStringC& formatName);
    // The first representation whose content has the key (case-sensitive);
    // an empty view when there is none.
    mGeomRepresentationC findByContentKey(const mzComStringC& contentKey);
};
