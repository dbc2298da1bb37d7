/*
 * Implements the distance service object that getObject creates per request. Its two script
 * methods, each taking two objects, go through measure. measure unwraps the scripting proxies to
 * Solid Edge objects and picks the part or assembly distance method of the active document. It
 * returns the measured distance, or -1 for bad arguments or an unsupported document; COM failures
 * of the calls themselves raise.
 */
#include "myDistanceProxy.h"

#include "TeskCadCommLog.h"
#include "TeskCadWinComUtils.h"
#include "cadProxyFamily.h"
#include "proxyFactory.h"
#include "seAddInShared.h"
#include "solidedge/seDispIds.h"
#include "solidedge/seIds.h"

namespace {

proxyAutoRegisterT<myDistanceProxyC> registerMyDistanceProxy;

namespace did = solidedge::dispid;

// The -1 result of measure for unresolvable arguments or a document that is neither part nor
// assembly.
constexpr double kFailed = -1.0;

// A one-dimensional array of three doubles for a point Solid Edge writes,
// held by its owner.
struct distancePointS : seCom::safeArrayOwnerS {
    // Three doubles with lower bound 0; the array is null when allocation fails, checked before
    // use.
    distancePointS() : safeArrayOwnerS(SafeArrayCreateVector(VT_R8, 0, 3)) {}
};

}  // namespace

myDistanceProxyC::myDistanceProxyC(seCom::dispatchPtrT application) : application_(std::move(application)) {
    logFrameC frame(__FILE__, __func__, __LINE__, "ctor", 5000);
}

myDistanceProxyC::~myDistanceProxyC() { logFrameC frame(__FILE__, __func__, __LINE__, "dtor", 5000); }

const proxyClassInfoS& myDistanceProxyC::classInfo() {
    typedef myDistanceProxyC X;
    static const proxyMethodEntryS methods[] = {
        TeskCadProxies::familyMethod<&X::getDistance>("getDistance", 2),
        TeskCadProxies::familyMethod<&X::getNormalDistance>("getNormalDistance", 2),
        TeskCadProxies::familyTableEnd,
    };
    static const proxyClassInfoS info = TeskCadProxies::familyRecord<proxyObjectC>("myDistanceProxyC", methods);
    return info;
}

const proxyClassInfoS& myDistanceProxyC::getClassInfo() { return classInfo(); }

const mzIIDS& myDistanceProxyC::interfaceId() {
    static const mzIIDS id(classInfo().className);
    return id;
}

unsigned myDistanceProxyC::QueryInterface(const mzIIDS& id, mzIUnknown** cell) {
    if (cell && id == interfaceId()) {
        mzComStoreInCell(cell, static_cast<mzIDispatch*>(this));
        return 0;
    }
    return proxyObjectC::QueryInterface(id, cell);
}

double myDistanceProxyC::getDistance(mzIDispatchC a, mzIDispatchC b) {
    logFrameC frame(__FILE__, __func__, __LINE__, "getDistance", 5000);
    return measure(a, b, false);
}

double myDistanceProxyC::getNormalDistance(mzIDispatchC a, mzIDispatchC b) {
    logFrameC frame(__FILE__, __func__, __LINE__, "getDistance", 5000);
    return measure(a, b, true);
}

double myDistanceProxyC::measure(const mzIDispatchC& a, const mzIDispatchC& b, bool normal) {
    IDispatch* first = nullptr;
    IDispatch* second = nullptr;
    // When only one argument resolves, the reference already obtained is released before returning
    // -1.
    if (!TeskCadWin::resolveScriptingProxy(a, &first) || !TeskCadWin::resolveScriptingProxy(b, &second)) {
        if (first) first->Release();
        if (second) second->Release();
        ADDIN_LOG(5000, mzComStringC("illegal parameters"));
        return kFailed;
    }
    // The false adopts the references that resolveScriptingProxy handed out, matching the manual
    // Release on the failure path.
    seCom::dispatchPtrT objectA(first, false), objectB(second, false);

    seCom::dispatchPtrT document = seCom::getObject(application_, did::application::ActiveDocument);
    DISPID method = 0;
    // A part document is tried first, then an assembly; any other active document leaves method 0.
    if (seCom::dispatchPtrT part = seCom::queryDispatch(document, SolidEdgePart::IID_PartDocument))
        method = normal ? did::partDocument::PartNormalDistance : did::partDocument::PartDistance;
    else if (seCom::dispatchPtrT assembly = seCom::queryDispatch(document, SolidEdgeAssembly::IID_AssemblyDocument))
        method = normal ? did::assemblyDocument::NormalDistance : did::assemblyDocument::MinimumDistance;
    if (!method) {
        ADDIN_LOG(5000, mzComStringC("illegal document type"));
        return kFailed;
    }

    if (normal) {
        // The normal method writes five doubles; only the first is returned, and the trailing
        // argument is sent as missing.
        double values[5] = {0, 0, 0, 0, 0};
        seCom::call(document, method,
                    {seCom::disp(objectA), seCom::disp(objectB), seCom::doubleRef(&values[0]), seCom::doubleRef(&values[1]),
                     seCom::doubleRef(&values[2]), seCom::doubleRef(&values[3]), seCom::doubleRef(&values[4]),
                     seCom::missing()});
        return values[0];
    }
    double distance = 0;
    distancePointS pointA, pointB;
    // Allocation failure raises E_OUTOFMEMORY instead of passing a null array.
    if (!pointA.array || !pointB.array) seCom::check(E_OUTOFMEMORY);
    // Solid Edge writes the distance and a point on each object; only the distance is returned and
    // the points are freed by their owners.
    seCom::call(document, method,
                {seCom::disp(objectA), seCom::disp(objectB), seCom::doubleRef(&distance), seCom::arrayRef(&pointA.array),
                 seCom::arrayRef(&pointB.array)});
    return distance;
}
