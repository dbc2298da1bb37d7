// Mesh parts: the tessellated geometry of one part.
//
//   MESHPART
//     MESHPARTPREFS  UNITBASE (double; missing or 0 counts as 1)
//     MESHSIZE       MINPK, MAXPK (3 doubles each)
//     MESH3DPKS      POINT3D children: the points
//     MESH3DNORS     POINT3D children: the normals
//     MESHPATCHES    MESHPATCH children, each with
//       MPKNRS       0-based positions of its points in MESH3DPKS
//       MNORNRS      0-based positions of its normals in MESH3DNORS
//     MESHPARTTHRS   MESHPARTTHR children, each with MPTS and MPTE (3
//                    doubles: start and end point) and MPTD (the diameter)
//
// Nothing in the system walks the patches downwards: a patch reaches its
// lists through its container and the part above it, so the two patch keys
// above are only this system's names for them.
//
// Transforming, scaling and converting the unit of a part changes its
// points, normals and size; threads and patches keep their values. A
// normal that comes out of a transformation with length 0, and the normal
// of a degenerate patch, is (0, 0, 0).
#pragma once

#include "mMeshDoc.h"
#include "metaGeom.h"

class mMeshPartC;

class mMeshPartPointsC : public metaObjListPoint3dContainerC {
public:
    META_VIEW_CONSTRUCTORS(mMeshPartPointsC, metaObjListPoint3dContainerC)
    ~mMeshPartPointsC() override = default;
    static const mzComStringC& typeKey();

    // Appends empty "POINT3D" children until there are at least n.
    void setCount(int n);
    // The entries at positions 0 and 1, each read as a point.
    void getFirstTwo(double first[3], double second[3]) const;
    void setFirstTwo(const double first[3], const double second[3]);
};

class mMeshPartNormalsC : public metaObjListPoint3dContainerC {
public:
    META_VIEW_CONSTRUCTORS(mMeshPartNormalsC, metaObjListPoint3dContainerC)
    ~mMeshPartNormalsC() override = default;
    static const mzComStringC& typeKey();
};

class mMeshPointNumbersC : public metaObjListValContainerT<int> {
public:
    META_VIEW_CONSTRUCTORS(mMeshPointNumbersC, metaObjListValContainerT<int>)
    ~mMeshPointNumbersC() override = default;
    static const mzComStringC& typeKey();
};

class mMeshNormalNumbersC : public metaObjListValContainerT<int> {
public:
    META_VIEW_CONSTRUCTORS(mMeshNormalNumbersC, metaObjListValContainerT<int>)
    ~mMeshNormalNumbersC() override = default;
    static const mzComStringC& typeKey();
};

class mMeshPatchesC;

class mMeshPatchC : public metaObjectC {
public:
    META_VIEW_CONSTRUCTORS(mMeshPatchC, metaObjectC)
    static const mzComStringC& typeKey();

    mMeshPointNumbersC getPointNumbers();
    mMeshNormalNumbersC getNormalNumbers();
    mMeshPatchesC getPatches();
    // The unit normal of the plane through the patch's first three points,
    // turned to the side of its first normal (a dot product of exactly 0
    // keeps it); (0, 0, 0) when the points do not span a plane. Nothing is
    // written (missing "MPKNRS" and "MNORNRS" are created empty).
    void computeNormal(const metaObjListPoint3dContainerC& points, const metaObjListPoint3dContainerC& normals,
                       double out[3]);
    // The same with the lists of the part that holds the patch.
    void computeNormal(double out[3]);
};

class mMeshPatchesC : public mMesh3dBaseC, public metaObjKeyContainerTemplateC<mMeshPatchC> {
public:
    META_VIEW_CONSTRUCTORS(mMeshPatchesC, mMesh3dBaseC)
    ~mMeshPatchesC() override = default;
    static const mzComStringC& typeKey();

    mMeshPartC getPart();
};

class mMeshPartThreadStartPointC : public metaObjPoint3dC {
public:
    META_VIEW_CONSTRUCTORS(mMeshPartThreadStartPointC, metaObjPoint3dC)
    ~mMeshPartThreadStartPointC() override = default;
    static const mzComStringC& typeKey();
};

class mMeshPartThreadEndPointC : public metaObjPoint3dC {
public:
    META_VIEW_CONSTRUCTORS(mMeshPartThreadEndPointC, metaObjPoint3dC)
    ~mMeshPartThreadEndPointC() override = default;
    static const mzComStringC& typeKey();
};

class mMeshPartThreadC : public mMesh3dBaseC {
public:
    META_VIEW_CONSTRUCTORS(mMeshPartThreadC, mMesh3dBaseC)
    ~mMeshPartThreadC() override = default;
    static const mzComStringC& typeKey();

    mMeshPartThreadStartPointC getStart();
    mMeshPartThreadEndPointC getEnd();
    // "MPTD"; 0 with *found 0 when it holds no number.
    double getDiameter(int* found);
    void setDiameter(double diameter);
    // Both points mapped by the matrix; the diameter times the length of
    // the matrix's first row (m0, m1, m2), so a translation keeps it.
    void transform(const double matrix[16]);
};

class mMeshPartThreadsC : public metaObjKeyContainerTemplateC<mMeshPartThreadC> {
public:
    META_VIEW_CONSTRUCTORS(mMeshPartThreadsC, metaObjKeyContainerTemplateC<mMeshPartThreadC>)
    ~mMeshPartThreadsC() override = default;
    static const mzComStringC& typeKey();

    // The index-th thread; an empty view past the end.
    mMeshPartThreadC getThread(int index) const { return getAt(index); }
    void transform(const double matrix[16]);
};

class mMeshPartC : public mMeshDocC {
public:
    META_VIEW_CONSTRUCTORS(mMeshPartC, mMeshDocC)
    ~mMeshPartC() override = default;
    static const mzComStringC& typeKey();

    // An unchanged unit writes nothing; otherwise the part is scaled by
    // old / new and the new unit is stored. The flag has no effect.
    void setUnitBase(double unit, bool flag) override;
    // Points, normals (without the translation, then renormalised) and the
    // size corners.
    void transform(const double matrix[16]) override;
    // transform with diag(factor, factor, factor, 1).
    void scale(double factor) override;
    mMeshPrefsC getPreferences() override;

    mMeshPartPrefsC getPartPreferences();
    mMeshPartPointsC getPoints();
    mMeshPartNormalsC getNormals();
    mMeshPartThreadsC getThreads();
    void transformThreads(const double matrix[16]);
};
