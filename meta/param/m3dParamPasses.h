// The copy-on-write passes that scale and transform the instances of a
// parametric document.
//
// Instances never edit a location or a feature vector in place, since other
// instances may share it: they point at an existing entry with the moved
// values, or at a moved copy appended to the document. The model instances
// treat their feature and annotation instances the same way: each one is
// copied, the copy moved, and then the owner's entry points at the copy, at
// an equal instance the definition already lists, or (when nothing moved)
// stays and the copy is dropped. Nothing is ever removed that was there
// before. A reference that names no entry is left as it is, and nothing is
// copied or appended for it.
//
// Each pass takes its instance view by value (a second view on the same
// node) and changes the tree, not the view.
#pragma once

#include "m3dParamAnnotation.h"
#include "m3dParamFeature.h"
#include "m3dParamModel.h"

// The passes of a placed instance (a feature or an annotation instance).
// setLocationMatrix points it at a location of its location's TYPE whose
// matrix is m: an existing one, or a moved copy of its location.
void m3dParamSetLocationMatrix(m3dParamPlacedInstanceC& instance, const double m[16]);
// The location's translation times the factor (the rotation stays).
void m3dParamScaleLocation(m3dParamPlacedInstanceC& instance, double factor);
// The location's matrix times the matrix.
void m3dParamTransformLocation(m3dParamPlacedInstanceC& instance, const double matrix[16]);
// The vector's doubles, 2D and 3D elements times the factor, each unless its
// "SCALEINV" is set.
void m3dParamScaleFeatureVector(m3dParamPlacedInstanceC& instance, double factor);
// The vector's 2D and 3D elements turned by the rotation part unless
// "ROTINV" is set and moved by the translation unless "TRANSINV" is set.
void m3dParamTransformFeatureVector(m3dParamPlacedInstanceC& instance, const double matrix[16]);

#define M3D_PARAM_PLACED_PASSES(InstanceC)                                   \
    void setLocationMatrix(InstanceC instance, const double m[16]);          \
    void scaleLocation(InstanceC instance, double factor);                   \
    void transformLocation(InstanceC instance, const double matrix[16]);     \
    void scaleFeatureVector(InstanceC instance, double factor);              \
    void transformFeatureVector(InstanceC instance, const double matrix[16]);
M3D_PARAM_PLACED_PASSES(m3dParamFeatureInstanceC)
M3D_PARAM_PLACED_PASSES(m3dParamAnnotationInstanceC)
#undef M3D_PARAM_PLACED_PASSES

// The instance-list passes over the owner's "PANNOIREFS" or "PFEATIREFS".
void scaleAnnotationInstances(m3dParamFeatureInstanceC owner, double factor);
void transformAnnotationInstances(m3dParamFeatureInstanceC owner, const double matrix[16]);
void scaleAnnotationInstances(m3dParamModelInstanceC owner, double factor);
void transformAnnotationInstances(m3dParamModelInstanceC owner, const double matrix[16]);
void scaleFeatureInstances(m3dParamModelInstanceC owner, double factor);
void transformFeatureInstances(m3dParamModelInstanceC owner, const double matrix[16]);
