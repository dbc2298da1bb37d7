// Mirrored features: a mirror feature in a feature list names a mirror
// plane ("MIRRORPLANENAME") and base features ("FPBASEFEATS" > "FPBASEFEAT"
// > "NAME"). The expansion pass replaces it by reflected copies of each base
// feature, of its profile sketch and of the reference plane that sketch lies
// on, all named with one suffix and appended to the mirror's own list.
#pragma once

#include "m3dFeature.h"

// "FPBASEFEAT" of a mirror: the NAME of one base feature.
class m3dFeatMirrorBaseFeatC : public m3dBaseObjC {
public:
    META_VIEW_CONSTRUCTORS(m3dFeatMirrorBaseFeatC, m3dBaseObjC)
    ~m3dFeatMirrorBaseFeatC() override = default;
    static const mzComStringC& typeKey();
    // "NAME" (found or created).
    mzComStringC getName();
};

// "FPBASEFEATS": the base-feature references of a mirror, in order.
class m3dFeatMirrorBaseFeatsC : public metaObjKeyContainerTemplateC<m3dFeatMirrorBaseFeatC> {
public:
    META_VIEW_CONSTRUCTORS(m3dFeatMirrorBaseFeatsC, metaObjKeyContainerTemplateC<m3dFeatMirrorBaseFeatC>)
    ~m3dFeatMirrorBaseFeatsC() override = default;
    static const mzComStringC& typeKey();
};

// The reflection in the plane through p with the normal n, in the layout of
// every 3D transform (row vectors, translation in elements 12 to 14): a
// point x maps to x - 2 ((x - p) . n) n. The normal is taken as given; the
// matrix reflects only for a unit normal. False, out the identity, when p
// or n holds a value that is not finite or n is zero, so that no NaN can
// come out of it.
bool mirrorMatrix(double out[16], const double p[3], const double n[3]);

// Expands the mirror feature in its list: for every base feature, in order,
// [a copy of the plane its sketch lies on,] a copy of its profile sketch and
// a copy of the feature are appended, reflected in the mirror plane and
// named with the suffix "_MIOP" plus the number of items the list held
// before. Then the mirror's node leaves the list and the view owns it.
// The part's detail levels follow: an exclusion of the mirror becomes the
// exclusion of all copies, and an exclusion of a base feature also excludes
// that feature's copies.
//
// False, leaving the list unchanged, when the mirror is in no list, when its
// plane, a base feature or a base feature's profile sketch cannot be found,
// when the plane has no usable normal (zero or not finite), or when a lookup
// on the way stopped at the nesting bound (an error record says so).
bool expandMirrorFeature(m3dFeatGenC& mirror);
