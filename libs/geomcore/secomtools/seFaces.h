// Geometry services on part documents: the face or edge of a part's body
// that holds a point (by kind), the point-on-face and point-on-edge tests,
// whether two circles lie in one plane, coordinate systems and reference
// planes from a 4x4 matrix, the part's base coordinate system, and sketch
// coordinates in a profile's 2D coordinates.
//
// The body is the part's models (24681), the first model, its body (49).
// Points are in the part's coordinates; matrices 16 doubles, row vectors,
// translation in 12 to 14, passed on unchanged.
#pragma once

#include <functional>

#include "mzComNativeType.h"
#include "seCall.h"

namespace seGeomType {
inline constexpr long circle = 167551105;    // 0x09FCA081
inline constexpr long cylinder = -114972029;  // 0xF925AA83
}  // namespace seGeomType

// 0 with the first face of the kind that holds the point; 1 when none does
// or the search failed (logged).
unsigned findPlaneWithPoint(seCom::dispatchPtrT doc, vectorC3d<double>& point, seCom::dispatchPtrT& out);
unsigned findConeWithPoint(seCom::dispatchPtrT doc, vectorC3d<double>& point, seCom::dispatchPtrT& out);
unsigned findSphereWithPoint(seCom::dispatchPtrT doc, vectorC3d<double>& point, seCom::dispatchPtrT& out);
unsigned findCylinderWithPoint(seCom::dispatchPtrT doc, vectorC3d<double>& point, seCom::dispatchPtrT& out);
// selPlane := the first planar face whose plane holds the point and whose
// normal points along the axis (normalised in place when a face with the
// point in its plane is met; a zero or non-finite axis is left as it is and
// matches nothing). Always 0.
unsigned findPlaneWithPoint(seCom::dispatchPtrT selPartDoc, vectorC3d<double>& cpOffsetVec,
                            vectorC3d<double>& cpAxisVec, seCom::dispatchPtrT& selPlane);
// The first circular edge, or any edge, that holds the point; null.
seCom::dispatchPtrT findCircleWithPoint(seCom::dispatchPtrT doc, vectorC3d<double>& point);
seCom::dispatchPtrT findEdgeWithPoint(seCom::dispatchPtrT doc, vectorC3d<double>& point);

// The first face of the model's body along the ray from point in direction
// norm that accept takes; null when none does. The faces along the ray are
// counted and taken by name: a list that cannot be read has no face.
seCom::dispatchPtrT firstFaceAlongRay(IDispatch* model, const vectorC3d<double>& point, const vectorC3d<double>& norm,
                                      const std::function<bool(IDispatch* face)>& accept);

// The parameters of the point on a face (two) or an edge (one), as
// GetParamAtPoint (234 on a face, 270 on an edge) answers them: every array
// it writes is one of its own, the flags a Long array.
void paramsAtPoint(IDispatch* faceOrEdge, bool edge, const vectorC3d<double>& point, seCom::doubleArrayC& params);

// The topology's id of a face (its 608) or an edge ("ID" by name): one face
// or one edge has one id. The CAD system may answer a new object for one
// face at every ask, so COM identity does not tell; callers that compare
// many read each id once. _com_error when the id cannot be read.
long topologyId(IDispatch* object, bool edge);

// The point lies on the bounded face or edge: strictly nearer than 1e-6.
bool isPointOnFace(const vectorC3d<double>& point, IDispatch* face);
bool isPointOnEdge(const vectorC3d<double>& point, IDispatch* edge);
// The first circular edge of the collection within 1e-6 of the point; null.
seCom::dispatchPtrT findCircleEdgeAtPoint(IDispatch* edges, vectorC3d<double>& point);
// From the last face on, the first cylindrical one within 1e-6; null.
seCom::dispatchPtrT findCylinderFaceAtPoint(IDispatch* faces, vectorC3d<double>& point);
// Parallel normals and centres in one plane normal to normal2 (used as
// given). The four arrays are destroyed.
bool isSameCirclePlane(SAFEARRAY* normal1, SAFEARRAY* centre1, SAFEARRAY* normal2, SAFEARRAY* centre2);

seCom::dispatchPtrT addCoordinateSystem(IDispatch* doc, const double matrix[16]);
// A coordinate system from the matrix and a reference plane on its third
// axis (the result).
seCom::dispatchPtrT createRefPlaneFromMatrix(IDispatch* doc, const double matrix[16],
                                             seCom::dispatchPtrT& coordinateSystem);
// The last coordinate system whose name holds "base" without regard to case.
seCom::dispatchPtrT findBaseCoordinateSystem(IDispatch* coordinateSystems);
// A sketch point (or direction) in the profile's 2D coordinates; a null
// profile leaves it.
void toProfileCoordinates(IDispatch* profile, const double matrix[16], double point[2]);
void toProfileDirection(IDispatch* profile, const double matrix[16], double vector[2]);
