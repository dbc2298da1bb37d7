// The body features (base and cut bodies, extrusions and revolutions),
// sweeps, blends and foreign-format features with the records they own.
#pragma once

#include "m3dFeature.h"
#include "metaObjBinData.h"

// -- Body features ------------------------------------------------------------------

// A base or cut body: "TYP" "EXTRUDE" or "ROTATE", "USED" the profile
// sketch, "PARAM" the extent.
class m3dFeatBodyC : public m3dFeatGenC {
public:
    META_VIEW_CONSTRUCTORS(m3dFeatBodyC, m3dFeatGenC)
    ~m3dFeatBodyC() override = default;

    mzComStringC getType();
    bool isExtrude() const;
    bool isRotate() const;

    // "USED", also when it holds no value.
    int getUsedFeatures(m3dNameListT& names) override;
    // "USED" when it equals oldName (1), then the default.
    int renameReference(const mzComStringC& oldName, const mzComStringC& newName) override;

    // The generic feature scale, then, for "TYP" "EXTRUDE", the extent
    // times the factor (a "PARAM" not holding three values becomes (e, 0,
    // 0)). A revolution keeps its angle. 1.
    int scale(double factor) override;
    // "TYP" := "EXTRUDE" ("ROTATE").
    void setExtrudeType();
    void setRotateType();

    // An extent to both sides of the profile sketch ("PARAM" mode 2) made
    // one-sided: a drafted extrusion becomes two halves (a copy of the body
    // and of its sketch, "_CPY"), any other extrusion or revolution starts
    // from its sketch moved to the far end onto a new plane. True when the
    // feature list was changed; false, nothing changed, for a body that is
    // not in "ITEMS", not two-sided, without its profile sketch, or a
    // revolution without a centre line.
    bool makeExtentOneSided();

    // "TYP" "ROTATE": the revolve axis (one record or none); "EXTRUDE": one
    // record per circular loop of the profile. The list's count afterwards.
    unsigned getAxes(featureAxisListT& axes) override;
    // "ROTATE": the centre line is parallel to the vector; "EXTRUDE": the
    // sketch normal is parallel to it and the profile is one full circle.
    // False for any other type.
    bool isAxisParallel(const double vector[3]) override;
};

class m3dFeatExtrudeC : public m3dFeatBodyC {
public:
    META_VIEW_CONSTRUCTORS(m3dFeatExtrudeC, m3dFeatBodyC)
    ~m3dFeatExtrudeC() override = default;

    // One record per loop of the profile sketch that holds exactly one
    // "CIRCLE" (the first loop of a cut with several loops is its outline
    // and skipped): the centre extruded by the extent along the sketch
    // normal as the extent mode says, diameter twice the radius. The list's
    // count afterwards.
    unsigned getCircularAxes(featureAxisListT& axes);
};

class m3dFeatRotateC : public m3dFeatBodyC {
public:
    META_VIEW_CONSTRUCTORS(m3dFeatRotateC, m3dFeatBodyC)
    ~m3dFeatRotateC() override = default;

    // The axis of the revolved body in part coordinates: the part of the
    // profile sketch's centre line that the profile's bounding box spans,
    // and the diameter of the cylinder around it. False without a "SKETCH"
    // profile, without a usable centre line, or for a half disc whose arc
    // lies on the centre line.
    bool getRevolveAxis(double start[3], double end[3], double& diameter);
};

// Whether two 3D directions are parallel or antiparallel: |1 - |cos a||
// within 1e-10. A zero vector counts as parallel to every direction.
bool vectorsParallel(const double a[3], const double b[3]);

class m3dFeatBaseC : public m3dFeatBodyC {
public:
    META_VIEW_CONSTRUCTORS(m3dFeatBaseC, m3dFeatBodyC)
    ~m3dFeatBaseC() override = default;
    static const mzComStringC& typeKey();
    // 0: adds material.
    int getSolidOperation() override;
};

class m3dFeatCutC : public m3dFeatBodyC {
public:
    META_VIEW_CONSTRUCTORS(m3dFeatCutC, m3dFeatBodyC)
    ~m3dFeatCutC() override = default;
    static const mzComStringC& typeKey();
    // 1: removes material.
    int getSolidOperation() override;
};

// A "BASE" node seen as an extrusion and as a base feature; the two
// m3dFeatGenC parts keep their own slots and share the one node handle.
class m3dFeatBaseExtrudeC : public m3dFeatExtrudeC, public m3dFeatBaseC {
public:
    m3dFeatBaseExtrudeC() = default;
    m3dFeatBaseExtrudeC(metaTreePtrT node, int owned) : m3dFeatExtrudeC(node, owned) {}
    ~m3dFeatBaseExtrudeC() override = default;
    static const mzComStringC& typeKey();
};

class m3dFeatBaseRotateC : public m3dFeatRotateC, public m3dFeatBaseC {
public:
    m3dFeatBaseRotateC() = default;
    m3dFeatBaseRotateC(metaTreePtrT node, int owned) : m3dFeatRotateC(node, owned) {}
    ~m3dFeatBaseRotateC() override = default;
    static const mzComStringC& typeKey();
};

// -- Sweeps -------------------------------------------------------------------------

// "SWEEPSKLIST": the names of the swept sketches, in order.
class m3dFeatSweepSketchListC : public metaObjListStrContainerC {
public:
    META_VIEW_CONSTRUCTORS(m3dFeatSweepSketchListC, metaObjListStrContainerC)
    ~m3dFeatSweepSketchListC() override = default;
    static const mzComStringC& typeKey();
};

class m3dFeatSweepC : public m3dFeatGenC {
public:
    META_VIEW_CONSTRUCTORS(m3dFeatSweepC, m3dFeatGenC)
    ~m3dFeatSweepC() override = default;
    static const mzComStringC& typeKey();

    // "SOLIDOP" (found or created); 0 without a number.
    int getSolidOp();
    m3dFeatSweepSketchListC getSketchList();

    // 1 when "SOLIDOP" is not 0, else 0.
    int getSolidOperation() override;
    // Every name of "SWEEPSKLIST".
    int getUsedFeatures(m3dNameListT& names) override;
    // Every entry equal to oldName, then the default.
    int renameReference(const mzComStringC& oldName, const mzComStringC& newName) override;

    // A sweep of more than two sketches keeps the first two and is followed
    // by copies (its name, the number, "_CPY") over each next pair. True
    // when it was split.
    bool splitSketchPairs();
};

// -- Blends -------------------------------------------------------------------------

class m3dFeatBlendChamferC : public m3dGeomOpBaseC {
public:
    META_VIEW_CONSTRUCTORS(m3dFeatBlendChamferC, m3dGeomOpBaseC)
    ~m3dFeatBlendChamferC() override = default;
    static const mzComStringC& typeKey();
    double getOffset1();
    double getOffset2();
    void setOffset1(double value);
    void setOffset2(double value);
    // Both offsets times the factor. 1.
    int scale(double factor) override;
    // Offsets are lengths only: nothing changes. 1.
    int transform(const double matrix[16]) override;
};

class m3dFeatBlendRoundC : public m3dGeomOpBaseC {
public:
    META_VIEW_CONSTRUCTORS(m3dFeatBlendRoundC, m3dGeomOpBaseC)
    ~m3dFeatBlendRoundC() override = default;
    static const mzComStringC& typeKey();
    double getRadius();
    void setRadius(double value);
    // The radius times the factor. 1.
    int scale(double factor) override;
    // Nothing changes. 1.
    int transform(const double matrix[16]) override;
};

// "BLENDSURREF": a point on a surface and a direction there.
class m3dBlendRefSurfaceC : public m3dGeomOpBaseC {
public:
    META_VIEW_CONSTRUCTORS(m3dBlendRefSurfaceC, m3dGeomOpBaseC)
    ~m3dBlendRefSurfaceC() override = default;
    static const mzComStringC& typeKey();
    mObjVec3dC getVec3d();
    mObjPoint3dC getPoint3d();
    // The three values, (0, 0, 0) unless exactly three.
    void getDirection(double out[3]);
    void getPoint(double out[3]);
    // Every value of "POINT3D" times the factor. 1.
    int scale(double factor) override;
    // "POINT3D" as a point, "VEC3D" as a direction (not normalised). 1.
    int transform(const double matrix[16]) override;
};

class m3dFeatBlendFacesC : public m3dGeomOpBaseC, public metaObjKeyContainerTemplateC<m3dBlendRefSurfaceC> {
public:
    m3dFeatBlendFacesC() = default;
    m3dFeatBlendFacesC(metaTreePtrT node, int owned) : m3dGeomOpBaseC(node, owned) {}
    ~m3dFeatBlendFacesC() override = default;
    static const mzComStringC& typeKey();
    // Every child through the registry. 1.
    int scale(double factor) override;
    int transform(const double matrix[16]) override;
};

class m3dFeatBlendFacesIntersectionC : public m3dGeomOpBaseC,
                                       public metaObjKeyContainerTemplateC<m3dBlendRefSurfaceC> {
public:
    m3dFeatBlendFacesIntersectionC() = default;
    m3dFeatBlendFacesIntersectionC(metaTreePtrT node, int owned) : m3dGeomOpBaseC(node, owned) {}
    ~m3dFeatBlendFacesIntersectionC() override = default;
    static const mzComStringC& typeKey();
    // Every child through the registry. 1.
    int scale(double factor) override;
    int transform(const double matrix[16]) override;
};

// "BLENDSEL": the faces ("BLENDFACES") and intersections ("BLENDFACESINTER").
class m3dFeatBlendSelectionC : public m3dGeomOpBaseC, public metaObjKeyContainerC {
public:
    m3dFeatBlendSelectionC() = default;
    m3dFeatBlendSelectionC(metaTreePtrT node, int owned) : m3dGeomOpBaseC(node, owned) {}
    ~m3dFeatBlendSelectionC() override = default;
    static const mzComStringC& typeKey();
    // The index-th child of any key; null when out of range.
    metaTreePtrT getChildNode(int index) const;
};

class m3dFeatBlendC : public m3dFeatGenC {
public:
    META_VIEW_CONSTRUCTORS(m3dFeatBlendC, m3dFeatGenC)
    ~m3dFeatBlendC() override = default;
    static const mzComStringC& typeKey();
    m3dFeatBlendChamferC getChamfer();
    m3dFeatBlendRoundC getRound();
    m3dFeatBlendSelectionC getSelection();
    bool hasRound() const;
    bool hasChamfer() const;
    // The chamfer when there is one, else the round (found or created),
    // then every child of "BLENDSEL" (found or created) through the
    // registry. The annotation sets and the alternate history stay. 1.
    int scale(double factor) override;
    int transform(const double matrix[16]) override;
};

// -- Foreign-format features ------------------------------------------------------

// "FEATDATA": the file of a foreign-format feature, kept as binary data.
class m3dFeatForeignDataC : public metaObjBinDataC, public m3dBaseObjC {
public:
    m3dFeatForeignDataC() = default;
    m3dFeatForeignDataC(metaTreePtrT node, int owned) : metaObjBinDataC(node, owned) {}
    m3dFeatForeignDataC(const metaObjectVirtualDataBaseC& source, int owned) : metaObjBinDataC(source, owned) {}
    ~m3dFeatForeignDataC() override = default;
    static const mzComStringC& typeKey();
};

// "FEATINFO": the file name, format name and version of a foreign feature.
class m3dFeatForeignInfoC : public m3dBaseObjC {
public:
    META_VIEW_CONSTRUCTORS(m3dFeatForeignInfoC, m3dBaseObjC)
    ~m3dFeatForeignInfoC() override = default;
    static const mzComStringC& typeKey();

    // "FILENAME" (found or created), reduced to its last component: the
    // text after the last "/" or "\", whichever comes last. The builder
    // joins it onto a folder of its own, so no folder part may pass.
    mzComStringC getFileName();
    mzComStringC getFormatName();
    mzComStringC getFormatVersion();
    void setFileName(const mzComStringC& name);
    void setFormatName(const mzComStringC& name);
    void setFormatVersion(const mzComStringC& version);
};

// The last component of a path: the text after the last "/" or "\",
// whichever comes last; the whole text when it has neither.
mzComStringC pathLastComponent(const mzComStringC& path);

// "FOEFEAT": a feature given as a file of another format; no class is
// registered for it, so the feature slots answer their defaults.
class m3dFeatForeignC : public m3dFeatGenC {
public:
    META_VIEW_CONSTRUCTORS(m3dFeatForeignC, m3dFeatGenC)
    ~m3dFeatForeignC() override = default;
    static const mzComStringC& typeKey();

    m3dFeatForeignDataC getData();
    m3dFeatForeignInfoC getInfo();
    // Loads the file at path into a new "FEATDATA" and records file name
    // (the path's last component), format name and version in "FEATINFO".
    // Only when the file loads are the old data and info replaced; false,
    // the feature unchanged, otherwise.
    bool setForeignData(const mzComStringC& formatName, const mzComStringC& formatVersion, const mzComStringC& path);
};
