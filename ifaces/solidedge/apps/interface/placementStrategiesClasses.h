// The four Solid Edge placement strategies the place-manager dialog offers,
// and their common base: the names, descriptions, icons and flags they show,
// whether they apply to a placement, their preparation of the pick, and the
// clean-up of a placement that cannot be completed.
#pragma once

#include <vector>

#include "TeskCadXchgPlacementStrategy.h"
#include "cadNativeTypes.h"
#include "placementStrategies.h"

namespace PlacementStrategies {

// What a strategy shows in the place-manager dialog: the message keys of
// its name and of its description's two lines (a negative placed document
// shows the text of negativeDescriptionKey alone, when there is one), the
// option keys of its icon and preview in section "Placement" with the
// preview's default (the icon's is the place-action icon), and whether
// these operations trace as frames rather than as calls.
struct strategyTextsS {
    const char* nameKey;
    const char* descriptionKey;
    const char* interactionKey;
    const char* negativeDescriptionKey;
    const char* iconKey;
    const char* previewKey;
    const char* previewDefault;
    bool framed;
};

class SEBaseStrategy : public TeskCadXchg::cadPlacementStrategyC {
public:
    // The strategy's texts, as its row of the table gives them.
    unsigned GetIconName(mzComStringC& pOutResult) override;
    unsigned GetIconPreviewName(mzComStringC& pOutResult) override;
    unsigned GetName(mzComStringC& pOutResult) override;
    unsigned GetDescription(mzComStringC& pOutResult) override;
    // Clears the picks. 0.
    unsigned EndExecute() override;
    // Removes the inserted occurrence, forgets picks and pattern numbers,
    // hands the dialog back (unlocked, told the placement finished with 1)
    // and makes filter the locate filter of the next pick.
    virtual void cleanSelAndDelPart(IDispatch* insertedPart, int filter);

    // The pattern-number list.
    unsigned clearNums();
    unsigned isDuplicateEdge(int patternNum, int featureNum, int edgeNum);
    unsigned isDuplicateFace(int patternNum, int featureNum, int faceNum);
    std::vector<patternNumS>& patternNums() { return patternNums_; }

    // baseName, a blank and the smallest free number from number on.
    static mzComStringC makeUniqueName(const mzComStringC& baseName, IDispatch* collection, int number);

    // A negative placed part cut into the active part document at each
    // picked circular edge (the circle's centre) or at each picked point of
    // a planar face, through a hole frame whose first axis is the face
    // normal (reversed for "DirectionNegative" 1). The result of the last
    // startReader; 1 when nothing was picked or "DirectionNegative" is
    // missing (the point operation also when no pick reached startReader),
    // 0 after a stop at an unusable pick. pOutPlaceErrors is not written.
    unsigned insertFeatureWithCylinder(TeskCadXchg::cadPlacementC& placement, mzComStringC& pOutPlaceErrors);
    unsigned insertFeatureWithPoint(TeskCadXchg::cadPlacementC& placement, mzComStringC& pOutPlaceErrors);

    // Builds the placed negative part's sketches and drillings into target
    // (a part document) through placement (row vectors, translation in
    // metres), gathered in a feature group named after the part's short
    // name. 0 when the build ran through, 1 when an error of the build was
    // reported as a creation warning; a failing set-up of the creation
    // options and the COM errors before the build leave as exceptions.
    unsigned startReader(dispatchT target, TeskCadProxies::matrixC4x4<double>& placement);

    // A negative part is not cut into a synchronous part (document type 8,
    // or modelling mode 1): the pattern numbers and picks are forgotten, the
    // dialog is unlocked and told the placement failed, the locate filter
    // becomes 16 and the user is told. true when it refused; E_POINTER when
    // the active document is no part.
    bool refuseSynchronousPart(IDispatch* application);

protected:
    explicit SEBaseStrategy(const strategyTextsS& texts) : texts_(texts) {}
    std::vector<patternNumS> patternNums_;

private:
    const strategyTextsS& texts_;
};

class ManualPlaceStrategy : public SEBaseStrategy {
public:
    ManualPlaceStrategy();
    unsigned GetDoExecuteImmediate(int& pOutResult) override;
    unsigned GetCanExecuteRepeated(int& pOutResult) override;
    unsigned Supports(TeskCadXchg::cadPlacementC& placement, bool& pOutResult) override;
    unsigned PrepareExecute(bool& pOutResult) override;
    unsigned Execute(TeskCadXchg::cadPlacementC& placement, mzComStringC& pOutPlaceErrors) override;
    // The file of the chosen model representation beside the placed file:
    // its directory, "/" and the name (with the placed file's extension
    // when the name has no "."). Empty when the name is empty, cannot name
    // a file of that directory (it holds "\\", "/" or ":", or only dots) or
    // the file does not exist.
    static mzComStringC representationFile(const mzComStringC& placedFile, const mzComStringC& representationName);
};

class ConstrainByCylinderStrategy : public SEBaseStrategy {
public:
    ConstrainByCylinderStrategy();
    unsigned GetCanExecuteRepeated(int& pOutResult) override;
    unsigned Supports(TeskCadXchg::cadPlacementC& placement, bool& pOutResult) override;
    unsigned PrepareExecute(bool& pOutResult) override;
    unsigned Execute(TeskCadXchg::cadPlacementC& placement, mzComStringC& pOutPlaceErrors) override;
    // The cylinder (else the cone) of the edge's faces, the last of each
    // kind, and in plane the last planar face that holds the edge's circle;
    // E_POINTER for an edge that is no circle.
    static dispatchT getCylinderAndPlane(IDispatch* edge, dispatchT& plane);
    // Appends to the placement manager's picks a reference through selPart
    // to every circular edge of currentEdges whose circle lies in the plane
    // of selectedEdge's circle, unless the picks already hold that object
    // (through any reference); its point is the circle's centre in the
    // active assembly. Items that are no circular edge are passed over.
    // E_POINTER when selectedEdge is missing or no circle, or the active
    // document is no assembly. Always 0.
    static unsigned addEdgesToSelection(IDispatch* currentEdges, IDispatch* selectedEdge, IDispatch* selPart);
};

class PointOnSurfaceStrategy : public SEBaseStrategy {
public:
    PointOnSurfaceStrategy();
    unsigned GetDoExecuteImmediate(int& pOutResult) override;
    unsigned GetCanExecuteRepeated(int& pOutResult) override;
    unsigned Supports(TeskCadXchg::cadPlacementC& placement, bool& pOutResult) override;
    unsigned PrepareExecute(bool& pOutResult) override;
    unsigned Execute(TeskCadXchg::cadPlacementC& placement, mzComStringC& pOutPlaceErrors) override;
};

class TouchSurfaceStrategy : public SEBaseStrategy {
public:
    TouchSurfaceStrategy();
    unsigned GetCanExecuteRepeated(int& pOutResult) override;
    unsigned Supports(TeskCadXchg::cadPlacementC& placement, bool& pOutResult) override;
    unsigned PrepareExecute(bool& pOutResult) override;
    unsigned Execute(TeskCadXchg::cadPlacementC& placement, mzComStringC& pOutPlaceErrors) override;
    // The base clean-up, then the locate filters 22 and 20 added.
    void cleanSelAndDelPart(IDispatch* insertedPart, int filter) override;
    // The handlers of the part's surface at the connection point: the
    // relation of that kind when the picked face is of the same kind, else
    // (and when the relation is refused) the clean-up with the locate filter
    // 21 (cone, cylinder), 22 (sphere) or 20 (plane) and the user's message.
    // Always 0. The cone handler writes its refusal texts into
    // pOutPlaceErrors; the sphere handler first moves the occurrence.
    unsigned handleConeTS(IDispatch* activeDoc, IDispatch* insertedOcc, IDispatch* insFace, IDispatch* selOcc,
                          IDispatch* selFace, IDispatch* application, mzComStringC& pOutPlaceErrors);
    unsigned handleSphereTS(IDispatch* activeDoc, IDispatch* insertedOcc, IDispatch* insFace, IDispatch* selOcc,
                            IDispatch* selFace, IDispatch* application, const vectorC3d<double>& cpPos);
    unsigned handleCylinderTS(IDispatch* activeDoc, IDispatch* insertedOcc, IDispatch* insFace, IDispatch* selOcc,
                              IDispatch* selFace, IDispatch* application);
    unsigned handlePlaneTS(IDispatch* activeDoc, IDispatch* insertedOcc, IDispatch* insFace, IDispatch* selOcc,
                           IDispatch* selFace, IDispatch* application, const vectorC3d<double>& selPoint,
                           const vectorC3d<double>& cpPos, bool isMate);
    // The sphere handler's matrix: the part's x axis turned onto the picked
    // face's normal as the picked occurrence turns it (selMatrix), the
    // translation minus d (picked centre minus part centre) turned alike.
    // false when the matrix has a non-finite element or the normal no
    // direction.
    static bool sphereMatrix(const vectorC3d<double>& normal, const double selMatrix[16], const vectorC3d<double>& d,
                             double R[16]);
    // The inserted cylinder (cone) turned and moved onto the picked one and
    // tied with an axial relation (cones also tangent, with "Orientation"
    // 1); 1 with the user's message in msg when a relation could not be
    // made or the cones' half angles differ.
    static unsigned addCylinderRelation(IDispatch* activeDoc, IDispatch* insertedOcc, IDispatch* insFace, IDispatch* selOcc,
                                        IDispatch* selFace, mzComStringC& msg);
    static unsigned addConeRelation(IDispatch* activeDoc, IDispatch* insertedOcc, IDispatch* insFace, IDispatch* selOcc,
                                    IDispatch* selFace, mzComStringC& msg);
};

}  // namespace PlacementStrategies
