// The connection point from the placement parameters: its frame in the
// world, its plane and the occurrence that carries it on the inserted part.
#include "TeskCadCommLog.h"
#include "TeskCadWinCOM.h"
#include "TeskCadXchgPlacement.h"
#include "cadNativeTypes.h"
#include "m3dMatrix.h"
#include "m3dParamLocation.h"
#include "placementStrategies.h"
#include "placementStrategiesPrivate.h"
#include "seDocuments.h"

namespace PlacementStrategies {

namespace {

const char* const kParamsSource = "placementStrategiesParams.cpp";

// Returns the placement's component path as zero-based occurrence indices, top level first. An
// entry that cannot be read becomes 0; when the count cannot be read it stays 0 and the path is
// empty.
std::vector<int> componentPath(cadPlacementC& placement) {
    int count = 0;
    placement.GetCountComponentPathEntries(count);
    std::vector<int> path;
    for (int i = 0; i < count; ++i) {
        int entry = 0;
        if (placement.GetComponentPathEntry(i, entry) != 0) entry = 0;
        path.push_back(entry);
    }
    return path;
}

// A null document gives false; otherwise the dispatch type decides, so a part document gives false
// and its plane is searched in the document itself.
bool isAssemblyDocument(IDispatch* doc) { return doc && isAssemblyType(int(TeskCadWin::getDispatchType(doc))); }

}  // namespace

// Each failing step returns false: a missing parameter, no dispatch behind it, or an unreadable
// value. An empty value counts as missing too, so callers need not test value for emptiness.
bool parameterValue(cadPlacementC& placement, const char* name, mzComVariantC& value) {
    cadPlacementParameterC parameter;
    if (placement.GetParameter(mzComStringC(name), parameter) != 0) return false;
    if (!parameter.dispatch()) return false;
    if (parameter.GetValue(value) != 0) return false;
    return !value.isEmpty();
}

// With directionNegative 0 the frame stays as it is. Otherwise it is combined with the matrix
// makeRotationMatrix builds from (180, 0, 0), and the result is copied back in place through out.
void turnConnectionPointFrame(double cpMatrix[16], int directionNegative) {
    if (!directionNegative) return;
    double R[16], out[16];
    makeRotationMatrix(R, 180, 0, 0);
    multMatrix4x4(cpMatrix, R, out);  // R x cpMatrix
    std::copy(out, out + 16, cpMatrix);
}

// Returns the text after the first comma, or the whole name when there is none: "Part,CP1" gives
// "CP1" and "a,b,c" gives "b,c".
mzComStringC connectionPointBaseName(const mzComStringC& pointName) {
    int comma = pointName.indexOf(mzComStringC(","));
    return comma < 0 ? pointName : pointName.mid(comma + 1);
}

unsigned getConnectionPointMatrix(cadPlacementC& placement, TeskCadProxies::matrixC4x4<double>& cpMatrix) {
    return logTracedFrameT(kParamsSource, __func__, __LINE__, "getConnectionPointMatrix( placement, cpMatrix )", 5000, [&]() -> unsigned {
        int negative = 0;
        mzComVariantC flag;
        // A missing or non-integer "DirectionNegative" leaves negative at 0, so the frame is then
        // not turned.
        if (parameterValue(placement, "DirectionNegative", flag) && flag.resolveValue().getInt(&negative) != 0) negative = 0;
        mzComVariantC position;
        // Without a position, 1 is returned and cpMatrix is untouched. When the position cannot be
        // read as a native matrix, cpMatrix keeps its incoming value, is still turned, and 0 is
        // returned.
        if (!parameterValue(placement, "ConnectionPointPositionInWorld", position)) return 1;
        TeskCadProxies::matrixC4x4<double> held;
        if (position.resolveValue().getNativeValue(TeskCadProxies::matrixTypeId(), &held) == 0) cpMatrix = held;
        turnConnectionPointFrame(cpMatrix.m, negative);
        return 0;
    });
}

// Walks the component path from the insertion document's top-level occurrences down through
// sub-occurrences, then searches the plane in the document reached at the last level; returns 0
// when one is found. Path entries are 0-based and item is 1-based, hence path[level] + 1: path {2,
// 0} takes the third top-level occurrence, then that occurrence's first sub-occurrence. Only the
// top-level occurrence is written to cpOcc.
unsigned planeFromComponentPath(IDispatch* insDoc, const std::vector<int>& path, const mzComStringC& cpAxisName,
                                const mzComStringC& baseName, dispatchT& cpOcc, dispatchT& insFace) {
    seCom::byName::call(insDoc, L"ActivateAll");
    dispatchT collection = seCom::byName::getObject(insDoc, L"Occurrences");
    dispatchT doc;
    for (size_t level = 0; level < path.size(); ++level) {
        dispatchT occ = seCom::byName::item(collection, path[level] + 1);
        if (level == 0) {
            cpOcc = occ;
            doc = seCom::byName::getObject(occ, L"OccurrenceDocument");
        } else {
            doc = seCom::byName::getObject(occ, L"SubOccurrenceDocument");
        }
        collection = seCom::byName::getObject(occ, L"SubOccurrences");
    }
    vectorC3d<double> scratch;
    // With an empty path no document is reached, findCPPlane is not called, and insFace keeps what
    // the caller passed in.
    if (doc) insFace = findCPPlane(doc, cpAxisName, baseName, scratch);
    return insFace ? 0 : 1;
}

unsigned getPlaneFromParams(IDispatch* insDoc, dispatchT& cpOcc, cadPlacementC& placement,
                            cadPlacementParameterC& connectionPointNameParam, const mzComStringC& cpAxisName,
                            dispatchT& insFace) {
    return logTracedFrameT(kParamsSource, __func__, __LINE__,
                           "getPlaneFromParams( insDoc, cpOcc, placement, connectionPointNameParam, cpAxisName, insFace )", 5000,
                           [&]() -> unsigned {
        mzComVariantC value;
        // An unreadable or empty name gives 1 before anything is searched.
        if (connectionPointNameParam.GetValue(value) != 0 || value.isEmpty()) return 1;
        mzComStringC baseName = connectionPointBaseName(value.asString());
        // For a part document cpOcc is left untouched and the plane is searched in insDoc itself.
        if (isAssemblyDocument(insDoc)) return planeFromComponentPath(insDoc, componentPath(placement), cpAxisName, baseName, cpOcc, insFace);
        vectorC3d<double> scratch;
        insFace = findCPPlane(insDoc, cpAxisName, baseName, scratch);
        return insFace ? 0u : 1u;
    });
}

unsigned getOccFromParams(IDispatch* insDoc, dispatchT& cpOcc, cadPlacementC& placement) {
    return logTracedFrameT(kParamsSource, __func__, __LINE__, "getOccFromParams( insDoc, cpOcc, placement )", 5000, [&]() -> unsigned {
        // Always returns 0. cpOcc is set only for an assembly with at least one path entry, and
        // then to the same top-level occurrence planeFromComponentPath takes at level 0.
        if (!isAssemblyDocument(insDoc)) return 0;
        seCom::byName::call(insDoc, L"ActivateAll");
        int count = 0;
        placement.GetCountComponentPathEntries(count);
        if (count < 1) return 0;
        int entry = 0;
        if (placement.GetComponentPathEntry(0, entry) != 0) entry = 0;
        cpOcc = seCom::byName::item(seCom::byName::getObject(insDoc, L"Occurrences"), entry + 1);
        return 0;
    });
}

}  // namespace PlacementStrategies
