// The Solid Edge side of interactive placement: what the four placement
// strategies share. Geometry from the placement parameters (the connection
// point's frame, its plane and occurrence on the inserted part, the
// inserted part's cylinder on the connection point axis, the cylinder or
// cone and plane at a picked circular edge, the faces and edges of a
// feature pattern, unique feature names), the assembly relations with the
// pre-positioning of the inserted occurrence, and the insertion of the
// placed document as an occurrence with its clean-up.
//
// Solid Edge objects are plain dispatch pointers; faces, edges and
// geometries are reached by dispatch id (seCall.h) or by name. Matrices
// are 16 doubles in rows for row vectors, translation in 12 to 14.
#pragma once

#include <vector>

#include "mzComNativeType.h"
#include "mzComString.h"
#include "TeskCadXchgPlacementStrategy.h"
#include "seCall.h"
#include "seOccurrences.h"

namespace TeskCadXchg {
class cadPlacementC;
class cadPlacementParameterC;
}  // namespace TeskCadXchg
namespace TeskCadProxies {
template <class T>
struct matrixC4x4;
}

namespace PlacementStrategies {

typedef seCom::dispatchPtrT dispatchT;
using TeskCadXchg::cadPlacementC;
using TeskCadXchg::cadPlacementParameterC;

// Type codes of face geometries ("Type": the first 32 bits of the
// interface id).
namespace geometryCode {
inline constexpr long cylinder = long(0xF925AA83);
inline constexpr long cone = long(0xF925AA81);
inline constexpr long plane = long(0x8E2F94D1);
}  // namespace geometryCode

// --- Geometry from placement parameters ---------------------------------------------

// The connection point frame in the world from "ConnectionPointPositionInWorld",
// turned half a turn about its own X axis when "DirectionNegative" is
// nonzero. 1 (cpMatrix untouched) when the position is missing or unreadable.
unsigned getConnectionPointMatrix(cadPlacementC& placement, TeskCadProxies::matrixC4x4<double>& cpMatrix);
// The frame turned half a turn about its own X axis when directionNegative
// is nonzero (its Y and Z axes reversed, X and origin kept).
void turnConnectionPointFrame(double cpMatrix[16], int directionNegative);
// The connection point's name in a "PointName" value: the text after its
// first comma, the whole text without one.
mzComStringC connectionPointBaseName(const mzComStringC& pointName);
// getPlaneFromParams on a placed assembly: cpOcc the occurrence of the first
// path entry, the plane from the document at the end of the path; 0 when
// insFace was found (an empty path finds none).
unsigned planeFromComponentPath(IDispatch* insDoc, const std::vector<int>& path, const mzComStringC& cpAxisName,
                                const mzComStringC& baseName, dispatchT& cpOcc, dispatchT& insFace);
// The principal plane ("X" 5, "Y" 6, "Z" 4) of the first coordinate system
// named baseName + "_SYS" (case-sensitive); empty when none or another axis.
dispatchT findCPPlane(IDispatch* partDoc, const mzComStringC& axisName, const mzComStringC& baseName,
                      vectorC3d<double>& insNormalVec);
// The connection point's plane (insFace) and the top-level occurrence of the
// component path (cpOcc, placed assemblies only); 0 when insFace was found.
unsigned getPlaneFromParams(IDispatch* insDoc, dispatchT& cpOcc, cadPlacementC& placement,
                            cadPlacementParameterC& connectionPointNameParam, const mzComStringC& cpAxisName,
                            dispatchT& insFace);
// The top-level occurrence of the component path of a placed assembly.
// Always 0.
unsigned getOccFromParams(IDispatch* insDoc, dispatchT& cpOcc, cadPlacementC& placement);
// The first cylinder of the occurrence's document whose axis is the line
// through cpOffset along cpAxis; 0 found, 1 not.
unsigned getCylinderFromAxisAndOffset(IDispatch* cpOcc, SAFEARRAY* cpAxis, SAFEARRAY* cpOffset, dispatchT& insCylinder);
// The cylinder (else the cone) of the edge's faces, the last of each kind,
// and in plane the last planar face that holds the edge's circle.
dispatchT getCylinderAndPlane(IDispatch* edge, dispatchT& plane);
// The first planar face of the edge (result untouched when none).
void getPlaneOfEdge(IDispatch* edge, dispatchT& result);
// The face's normal at its parameters (0, 0). Always true.
bool getFaceNormal(IDispatch* face, vectorC3d<double>& normal);
// Every face (edge) of the pattern and of its parent feature, appended.
void getAllCones(std::vector<dispatchT>& currentFaces, IDispatch* pattern);
void getAllEdges(std::vector<dispatchT>& currentEdges, IDispatch* pattern);

// --- Assembly relations ---------------------------------------------------------------

// Turns v onto b (b carried into assembly coordinates by the selected
// occurrence and normalised for the caller) and carries a onto o, then
// writes the matrix to the occurrence; a matrix with a non-finite element
// is not written. Always true.
bool prePositionOccurrence(IDispatch* activeDoc, IDispatch* occurrence, IDispatch* face, IDispatch* selOcc,
                           const vectorC3d<double>& v, const vectorC3d<double>& o, const vectorC3d<double>& a,
                           vectorC3d<double>& b);
// The matrix prePositionOccurrence writes, from R (the selected
// occurrence's 3 x 3 turn, rows); false when it has a non-finite element.
bool prePositionMatrix(const double R[9], const vectorC3d<double>& v, const vectorC3d<double>& o,
                       const vectorC3d<double>& a, vectorC3d<double>& b, double M[16]);
// The two directions are parallel and the base point lies on the selected
// axis (1e-6, lengths as passed).
bool compareAxis(SAFEARRAY* currentDirection, SAFEARRAY* currentBasePoint, SAFEARRAY* selAxis, SAFEARRAY* selCenterPt);
bool compareAxis(const vectorC3d<double>& currentDirection, const vectorC3d<double>& currentBasePoint,
                 const vectorC3d<double>& selAxis, const vectorC3d<double>& selCenterPt);
// Relations of "Relations3d" between the inserted and the selected face;
// null when Solid Edge made none.
dispatchT addAxialMate(IDispatch* activeDoc, IDispatch* insertedOcc, IDispatch* insFace, IDispatch* selOcc,
                       IDispatch* selFace);
dispatchT addTangentMate(IDispatch* activeDoc, IDispatch* insertedOcc, IDispatch* insFace, IDispatch* selOcc,
                         IDispatch* selFace);
dispatchT addPlanarAlign(IDispatch* activeDoc, IDispatch* insertedOcc, IDispatch* insFace, IDispatch* selOcc,
                         IDispatch* selFace, const vectorC3d<double>& selPoint, const vectorC3d<double>& cpPosition,
                         bool isMate);
// The inserted cylinder (cone) turned and moved onto the picked one and
// tied with an axial relation (cones also tangent, "Orientation" 1); 1 with
// the user's message in msg when a relation could not be made or the cones'
// half angles differ.
unsigned addCylinderRelation(IDispatch* activeDoc, IDispatch* insertedOcc, IDispatch* insFace, IDispatch* selOcc,
                             IDispatch* selFace, mzComStringC& msg);
unsigned addConeRelation(IDispatch* activeDoc, IDispatch* insertedOcc, IDispatch* insFace, IDispatch* selOcc,
                         IDispatch* selFace, mzComStringC& msg);
// The picked reference (or what it refers to) is among the selection.
bool alreadyInSelection(const std::vector<dispatchT>& m_Selection, IDispatch* selReference);

// --- Occurrence insertion and targets ------------------------------------------------------

// The placed document as a new occurrence of the active assembly, without
// the relations Solid Edge attached on insertion; null when none came.
dispatchT insertComponent(IDispatch* activeDoc);
// The active document is a part, or an assembly with an occurrence.
bool hasPlacementTarget();
// The same for the active document of an application; E_POINTER for none.
bool hasPlacementTargetIn(IDispatch* application);
// insertComponent's work for a file, the application (whose status line
// tells of a failure) and the occurrence options: null, after the log line
// and the status text, when no occurrence came.
dispatchT insertPlacedFile(IDispatch* activeDoc, const mzComStringC& fileName, IDispatch* application,
                           OccurrenceProps props);
// The document must not be changed (after asking Solid Edge for write access).
bool isWriteProtected(IDispatch* document);
// Sets the active part document from synchronous (1) to ordered (2)
// modelling; E_POINTER for a null application.
void changeModelingMode(IDispatch* application);

// baseName, a blank and the smallest k >= number that no item of the
// collection is named (case-sensitive).
mzComStringC makeUniqueName(const mzComStringC& baseName, IDispatch* collection, int number);

// One record of the pattern-number list of a strategy.
struct patternNumS {
    int patternNum = -1;
    int secondNum = -1;
    int edgeNum = -1;
    int featureNum = -1;
    int faceNum = -1;
    int selectionNum = -1;
};

// --- The strategies ---------------------------------------------------------------------

// The base of the four Solid Edge strategies: the pattern numbers of the
// picks of one execution.
class SEBaseStrategy : public TeskCadXchg::cadPlacementStrategyC {
public:
    SEBaseStrategy() = default;
    ~SEBaseStrategy() override = default;
    unsigned GetName(mzComStringC& pOutResult) override;
    unsigned GetDescription(mzComStringC& pOutResult) override;
    unsigned Supports(TeskCadXchg::cadPlacementC& placement, bool& pOutResult) override;
    unsigned PrepareExecute(bool& pOutResult) override;
    unsigned Execute(TeskCadXchg::cadPlacementC& placement, mzComStringC& pOutPlaceErrors) override;
    unsigned EndExecute() override;

    std::vector<patternNumS> patternNums;
};

class ManualPlaceStrategy : public SEBaseStrategy {};
class ConstrainByCylinderStrategy : public SEBaseStrategy {};
class PointOnSurfaceStrategy : public SEBaseStrategy {};
class TouchSurfaceStrategy : public SEBaseStrategy {
public:
    // Its icon and preview come from "PL_StrategyTouchIcon" and
    // "PL_StrategyTouchPreview".
    TouchSurfaceStrategy();
};

}  // namespace PlacementStrategies
