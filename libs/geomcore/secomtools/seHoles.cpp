/*
 * Builds hole features in a part document from a drilling. createDrilling checks the drilling with
 * isDrillingConstructable, builds a frame from its direction and start point, and adds a hidden
 * reference plane normal to the direction. createDrilling2 then puts either a plain or countersunk
 * hole (createSimpleHole) or a counterbored hole (createCounterBore) on that plane. Each hole gets
 * new hole data from addHoleData, cleared by resetHoleData and shaped by the chamfer and V bottom
 * setters, plus a one-point profile at the plane's origin; it is added to the first model as a
 * finite hole of the drilling's depth. A failed hole status throws errorC, and the plane is hidden
 * only when the hole succeeds.
 */
#include "seHoles.h"

#include <cmath>
#include <ctime>
#include <numbers>

#include "TeskCadCommLog.h"
#include "m3dAnnotation.h"
#include "seApplicationUtils.h"
#include "seErrors.h"
#include "seFaces.h"
#include "seLog.h"
#include "seThreads.h"
#include "solidedge/seDispIds.h"
#include "solidedge/seIds.h"

using seCom::dispatchPtrT;

namespace {

// These are feature Status values: a kept thread must report kFeatureBuilt, and kFeatureFailed
// marks a hole as failed.
constexpr long kFeatureBuilt = 1216476310, kFeatureFailed = 1216476311;
namespace did = solidedge::dispid;

// The chamfer's (flag, value, value); a cleared chamfer passes its two
// values as missing. The result of the call is not looked at.
void chamfer(dispatchPtrT& holeData, const wchar_t* name, int flag, double a, double b, bool clear) {
    if (clear)
        seCom::byName::call(holeData, name, {seCom::intArg(flag), seCom::missing(), seCom::missing()});
    else
        seCom::byName::call(holeData, name, {seCom::intArg(flag), seCom::r8(a), seCom::r8(b)});
}

// The profile of one hole point at the plane's origin; errorC for an
// invalid profile.
dispatchPtrT holeProfile(IDispatch* part, IDispatch* refPlane, const mzComStringC& name) {
    dispatchPtrT set = seCom::callObject(seCom::getObject(part, did::partDocument::ProfileSets), did::profileSets::Add);
    dispatchPtrT profile = seCom::callObject(seCom::getObject(set, did::profileSet::Profiles), did::profiles::Add, {seCom::disp(refPlane)});
    seCom::put(profile, did::profile::Visible, seCom::vbool(false));
    seCom::callObject(seCom::getObject(profile, did::profile::HolePoints), did::holePoints::Add, {seCom::r8(0), seCom::r8(0)});
    // End with 1 closes the profile; any non-zero answer counts as an invalid profile.
    if (seCom::toLong(seCom::call(profile, did::profile::End, {seCom::i4(1)})) != 0)
        throw errorC(mzComStringC("Invalid Profile: ") + name);
    return profile;
}

dispatchPtrT firstModel(IDispatch* part) {
    // Collections here are one-based: item 1 is the first model, the one every hole is added to.
    return seCom::item(seCom::getObject(part, did::partDocument::Models), 1);
}

errorC generationFailed(const mzComStringC& name) {
    return errorC(translateAddinString("Generierung von %1 ist fehlgeschlagen").arg(name));
}

bool statusFailed(IDispatch* hole) {
    long status = 0;
    // A Status that cannot be read by name counts as not failed.
    return seCom::byName::getLong(hole, L"Status", status) && status == kFeatureFailed;
}

// The hole's plane is a reference plane by construction: its Visible is put
// through its own dispatch (an object of another kind refuses the member).
void hidePlane(IDispatch* refPlane) {
    seCom::needObject(refPlane);
    seCom::put(refPlane, did::refPlane::Visible, seCom::vbool(false));
}

int threadCount(m3dFeatDrillingC& drilling) { return drilling.getAnnotationSetThread().getChildCount(); }

m3dAnnotationThreadC firstThread(m3dFeatDrillingC& drilling) {
    // Assumes at least one thread child; every caller checks threadCount first.
    return m3dAnnotationThreadC(drilling.getAnnotationSetThread().getChildAt(0), 0);
}

}  // namespace

_variant_t oneElementArray(VARTYPE vt, void* element) {
    SAFEARRAY* array = SafeArrayCreateVector(vt, 0, 1);
    if (!array) throw _com_error(E_OUTOFMEMORY);
    long index = 0;
    HRESULT hr = SafeArrayPutElement(array, &index, element);
    // On a failed put the array is destroyed before the throw; on success the returned variant
    // owns the array, and clearing the variant destroys it.
    if (FAILED(hr)) {
        SafeArrayDestroy(array);
        throw _com_error(hr);
    }
    _variant_t v;
    V_VT(&v) = VARTYPE(VT_ARRAY | vt);
    V_ARRAY(&v) = array;
    return v;
}


dispatchPtrT addHoleData(IDispatch* part, long type, double diameter) {
    // Passes 21 arguments in order: type and diameter, 18 missing ones, and a final short of -1.
    seCom::argsT args = {seCom::i4(type), seCom::r8(diameter)};
    for (int i = 0; i < 18; ++i) args.push_back(seCom::missing());
    args.push_back(seCom::i2(-1));
    return seCom::callObject(seCom::getObject(part, did::partDocument::HoleDataCollection), did::holeDataCollection::Add, args);
}

void clearStartChamfer(dispatchPtrT& h) { chamfer(h, L"SetStartChamfer", 0, 0, 0, true); }
void clearEndChamfer(dispatchPtrT& h) { chamfer(h, L"SetEndChamfer", 0, 0, 0, true); }
void clearNeckChamfer(dispatchPtrT& h) { chamfer(h, L"SetNeckChamfer", 0, 0, 0, true); }
void resetVBottomDimType(dispatchPtrT& h) { seCom::byName::put(h, L"VBottomDimType", seCom::intArg(145)); }
void setTreatmentType44(dispatchPtrT& h) { seCom::byName::put(h, L"TreatmentType", seCom::intArg(44)); }
void setHoleDataMember28(dispatchPtrT& h) { seCom::put(h, did::holeData::ThreadStandard, seCom::i4(149)); }

void resetHoleData(dispatchPtrT& h) {
    // The setters must run after this reset: otherwise the 145 here would replace setHoleVBottom's
    // 146, and chamfers set earlier would be cleared.
    clearEndChamfer(h);
    clearStartChamfer(h);
    setThreadDiameterOption1(h);
    resetVBottomDimType(h);
}

void setStartChamferFromCountersink(dispatchPtrT& h, m3dFeatDrillingC& drilling) {
    double depth = drilling.getCountersinkDepth();
    // Example: depth 2 and countersink angle 90 give SetStartChamfer(1, 2, 45). A depth of at most
    // 1e-6 leaves the chamfer as resetHoleData cleared it.
    if (depth > 1e-6) chamfer(h, L"SetStartChamfer", 1, depth, drilling.getCountersinkAngle() * 0.5, false);
}

void setEndChamferFromEndCountersink(dispatchPtrT& h, m3dFeatDrillingC& drilling) {
    double depth = drilling.getEndCountersinkDepth();
    if (depth > 1e-6) chamfer(h, L"SetEndChamfer", 1, depth, drilling.getEndCountersinkAngle() * 0.5, false);
}

void setNeckChamferFromCountersink(dispatchPtrT& h, m3dFeatDrillingC& drilling) {
    double depth = drilling.getCountersinkDepth(), angle = drilling.getCountersinkAngle();
    if (!(depth > 1e-6 && angle > 1e-6)) return;
    double half = angle * 0.5;
    // The first value is the depth times the tangent of the half angle in radians: depth 2 with
    // angle 90 gives 2 and 45; angle 120 gives about 3.46 and 60.
    chamfer(h, L"SetNeckChamfer", 1, depth * std::tan(half * std::numbers::pi / 180), half, false);
}

void setHoleVBottom(dispatchPtrT& h, m3dFeatDrillingC& drilling) {
    double angle = drilling.getSinkAngle();
    // Only exactly 0 skips; any other angle switches the dimension type and is put unchanged.
    if (angle == 0) return;
    seCom::byName::put(h, L"VBottomDimType", seCom::intArg(146));
    seCom::byName::put(h, L"BottomAngle", seCom::r8(angle));
}

bool isDrillingConstructable(m3dFeatDrillingC drilling) {
    if (drilling.getConic() != 0) return false;
    if (drilling.getEndCounterboreDiameter() > 1e-6) return false;
    if (threadCount(drilling) > 1) return false;
    // A non-number counts as non-zero.
    if (!(drilling.getEndCounterboreDepth() == 0) || !(drilling.getEndCountersinkDepth() == 0)) return false;
    double counterbore = drilling.getCounterboreDiameter(), sinkDepth = drilling.getCountersinkDepth();
    if (counterbore > 1e-6 && sinkDepth > 1e-6) {
        double expected = (counterbore - drilling.getDiameter()) * 0.5 / sinkDepth;
        // pi / 360 converts degrees to radians and halves the angle in one step. Example: diameter
        // 10, counterbore 14 and sink depth 2 give an expected 1, which an angle of 90 meets since
        // tan 45° is 1; an angle of 100 is refused.
        if (std::fabs(std::tan(drilling.getCountersinkAngle() * std::numbers::pi / 360) - expected) > 1e-6) return false;
    }
    return true;
}

dispatchPtrT createRefPlaneFromMatrixByName(IDispatch* part, const double matrix[16], dispatchPtrT& coordinateSystem) {
    dispatchPtrT refPlanes = seCom::byName::getObject(part, L"RefPlanes");
    dispatchPtrT system = addCoordinateSystem(part, matrix);
    // Set before the plane is added, so the caller holds the new coordinate system even when
    // AddNormalToCurve throws.
    coordinateSystem = system;
    dispatchPtrT axis = seCom::byName::getObject(system, L"Axis", {seCom::intArg(3)});
    return seCom::byName::callObject(
        refPlanes, L"AddNormalToCurve",
        {seCom::disp(axis), seCom::intArg(14), seCom::disp(system), seCom::intArg(9), seCom::i4(0)});
}

dispatchPtrT createDrilling(m3dFeatDrillingC& drilling, IDispatch* part, dispatchPtrT& coordinateSystem) {
    return logTracedFrameT(__FILE__, __func__, __LINE__, "createDrilling(drilling, partDocument, coord)", 5000,
                           [&]() -> dispatchPtrT {
        // A rejected drilling creates nothing and answers null, which the caller must check before
        // createDrilling2.
        if (!isDrillingConstructable(m3dFeatDrillingC(drilling, 0))) return {};
        double s[3], d[3];
        drilling.getStartPoint(s);
        drilling.getDirection(d);
        double length = std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
        // Without a direction there is no frame to build the hole in.
        if (!(length > 0) || !std::isfinite(length)) return {};
        auto cross = [](const double a[3], const double b[3], double out[3]) {
            out[0] = a[1] * b[2] - a[2] * b[1];
            out[1] = a[2] * b[0] - a[0] * b[2];
            out[2] = a[0] * b[1] - a[1] * b[0];
        };
        auto norm = [](const double v[3]) { return std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]); };
        const double zAxis[3] = {0, 0, 1}, yAxis[3] = {0, 1, 0};
        double x[3], y[3];
        cross(d, zAxis, x);
        // The product is not normalised, so this test also depends on the direction's length.
        // Example: d = (0,0,5) gives d × z = 0, so d × y = (-5,0,0) is used instead; x becomes
        // (-1,0,0), and y = d × x normalises to (0,-1,0).
        if (norm(x) < 0.7) {
            double other[3];
            cross(d, yAxis, other);
            // A short direction along y has no second product: the first stays.
            if (norm(other) > 0) x[0] = other[0], x[1] = other[1], x[2] = other[2];
        }
        double nx = norm(x);
        for (double& v : x) v /= nx;
        // y comes from d and the unit x, so the three rows are mutually perpendicular; d itself
        // stays unnormalised in the third row.
        cross(d, x, y);
        double ny = norm(y);
        for (double& v : y) v /= ny;
        // The rows are x, y and the direction, followed by the start point as the translation in
        // 12 to 14.
        double matrix[16] = {x[0], x[1], x[2], 0, y[0], y[1], y[2], 0, d[0], d[1], d[2], 0, s[0], s[1], s[2], 1};
        dispatchPtrT plane = createRefPlaneFromMatrixByName(part, matrix, coordinateSystem);
        seCom::byName::put(plane, L"Visible", seCom::vbool(false));
        return plane;
    });
}

dispatchPtrT createDrilling2(m3dFeatDrillingC& drilling, IDispatch* part, IDispatch* refPlane) {
    return logTracedFrameT(__FILE__, __func__, __LINE__, "createDrilling2(drilling, partDocument, refPlane)", 5000,
                           [&]() -> dispatchPtrT {
        // A NaN depth is not 0, so it takes the counterbore path.
        if (drilling.getCounterboreDepth() == 0) return createSimpleHole(drilling, part, refPlane);
        return createCounterBore(drilling, part, refPlane);
    });
}

dispatchPtrT createSimpleHole(m3dFeatDrillingC& drilling, IDispatch* part, IDispatch* refPlane) {
    double depth = drilling.getDepth(), diameter = drilling.getDiameter();
    double sinkDepth = drilling.getCountersinkDepth(), sinkAngle = drilling.getCountersinkAngle();
    double endSinkAngle = drilling.getEndCountersinkAngle();
    mzComStringC name = drilling.getName();
    int threads = threadCount(drilling);
    dispatchPtrT holeData;
    // Countersink hole data (35) is used only with a countersink depth, no end countersink angle
    // and no thread; anything else starts as plain hole data (33).
    if (std::fabs(sinkDepth) > 1e-6 && std::fabs(endSinkAngle) < 1e-12 && threads == 0) {
        holeData = addHoleData(part, 35, diameter);
        seCom::put(holeData, did::holeData::CountersinkAngle, seCom::r8(sinkAngle));
        // Example: diameter 10, sink depth 2 and angle 90 give 10 + 2·2·tan 45° = 14.
        seCom::put(holeData, did::holeData::CountersinkDiameter,
                   seCom::r8(diameter + 2 * sinkDepth * std::tan(sinkAngle * std::numbers::pi / 360)));
    } else {
        holeData = addHoleData(part, 33, diameter);
    }
    resetHoleData(holeData);
    dispatchPtrT profile = holeProfile(part, refPlane, name);
    dispatchPtrT model = firstModel(part);
    dispatchPtrT hole = seCom::callObject(seCom::getObject(model, did::model::Holes), did::holes::AddFinite,
                                          {seCom::disp(profile), seCom::i4(2), seCom::r8(depth), seCom::disp(holeData)});
    // A hole that fails at creation is undone before the throw; a failure found after the setters
    // below is thrown without an undo.
    if (seCom::toLong(seCom::get(hole, did::feature::Status, {seCom::missing()})) == kFeatureFailed) {
        seCom::call(hole, did::feature::Undo);
        throw generationFailed(name);
    }
    // Thread, chamfers and V bottom go onto the hole data after the hole exists; the status is
    // read again afterwards.
    if (threads) {
        m3dAnnotationThreadC thread = firstThread(drilling);
        setHoleThreadData(nullptr, thread, holeData);
    }
    setStartChamferFromCountersink(holeData, drilling);
    setEndChamferFromEndCountersink(holeData, drilling);
    setHoleVBottom(holeData, drilling);
    if (statusFailed(hole)) throw generationFailed(name);
    // The plane is hidden only on success; a throw leaves it as it was.
    hidePlane(refPlane);
    return hole;
}

dispatchPtrT createCounterBore(m3dFeatDrillingC& drilling, IDispatch* part, IDispatch* refPlane) {
    double depth = drilling.getDepth(), diameter = drilling.getDiameter();
    double boreDepth = drilling.getCounterboreDepth(), boreDiameter = drilling.getCounterboreDiameter();
    mzComStringC name = drilling.getName();
    // Counterbore data (34) receives every setting before AddFinite, unlike the simple hole, and
    // its countersink becomes a neck chamfer rather than a start chamfer.
    dispatchPtrT holeData = addHoleData(part, 34, diameter);
    resetHoleData(holeData);
    seCom::put(holeData, did::holeData::CounterboreDepth, seCom::r8(boreDepth));
    seCom::put(holeData, did::holeData::CounterboreDiameter, seCom::r8(boreDiameter));
    setNeckChamferFromCountersink(holeData, drilling);
    setEndChamferFromEndCountersink(holeData, drilling);
    seCom::put(holeData, did::holeData::Value15, seCom::r8(0.0));
    setHoleVBottom(holeData, drilling);
    dispatchPtrT profile = holeProfile(part, refPlane, name);
    dispatchPtrT model = firstModel(part);
    dispatchPtrT hole = seCom::callObject(seCom::getObject(model, did::model::Holes), did::holes::AddFinite,
                                          {seCom::disp(profile), seCom::i4(2), seCom::r8(depth), seCom::disp(holeData)});
    // The diameter is put again once the hole exists.
    seCom::put(holeData, did::holeData::HoleDiameter, seCom::r8(diameter));
    if (!name.isEmpty()) {
        // The processor clock reading is appended: "D1" at 1234 ticks becomes "D11234". An empty
        // name leaves the name the CAD system gave.
        name = name + mzComStringC::number(int(std::clock()));
        seCom::put(hole, did::feature::Name, seCom::bstr(name.toBstr()));
    }
    if (threadCount(drilling)) {
        m3dAnnotationThreadC thread = firstThread(drilling);
        // The thread gets its own hole data (37, diameter 0), filled from the first thread only.
        dispatchPtrT threadData = addHoleData(part, 37, 0.0);
        setHoleThreadData(nullptr, thread, threadData);
        dispatchPtrT face, edge;
        // Without a face and an edge from getThreadSelectGeometry, no thread is added and the hole
        // stays as it is.
        if (getThreadSelectGeometry(thread, hole, face, edge)) {
            dispatchPtrT threadFeature;
            try {
                long type = 29;
                _variant_t faces = oneElementArray(VT_DISPATCH, face.GetInterfacePtr());
                // Three one-element arrays hold the face, its type 29 and the edge, as Threads.Add
                // receives them.
                _variant_t types = oneElementArray(VT_I4, &type);
                _variant_t edges = oneElementArray(VT_DISPATCH, edge.GetInterfacePtr());
                threadFeature = seCom::callObject(seCom::getObject(model, did::model::Threads), did::threads::Add,
                                                  {seCom::disp(threadData), seCom::i4(1), faces, types, edges,
                                                   seCom::missing()});
            } catch (...) {
                threadFeature = nullptr;  // a thread the CAD system refuses is dropped
            }
            // A thread whose status is not kFeatureBuilt is logged with its description and
            // deleted; the hole itself is kept.
            if (threadFeature &&
                seCom::toLong(seCom::get(threadFeature, did::thread::Status, {seCom::missing()})) != kFeatureBuilt) {
                SE_LOG(5000, mzComStringC("thread removed ") + thread.getThreadDescription());
                seCom::call(threadFeature, did::thread::Delete);
            }
        }
    }
    // The hole's status is checked again after the thread work; a failed hole throws, and the
    // plane stays visible.
    if (statusFailed(hole)) throw generationFailed(name);
    hidePlane(refPlane);
    return hole;
}
