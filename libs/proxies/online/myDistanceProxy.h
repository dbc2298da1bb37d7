// The distance scripting object "myDistanceProxyC": the distance between
// two objects of the active Solid Edge document, measured by Solid Edge
// (a part document's own distance methods, an assembly's minimum distance
// and normal distance). The application object makes a new one for every
// request of "iface.distance".
#pragma once

#include "mzComDispatch.h"
#include "proxyObject.h"
#include "seCall.h"

class myDistanceProxyC : public proxyObjectC {
public:
    explicit myDistanceProxyC(seCom::dispatchPtrT application);
    ~myDistanceProxyC() override;

    static const proxyClassInfoS& classInfo();
    const proxyClassInfoS& getClassInfo() override;
    static const mzIIDS& interfaceId();
    // Its own interface id answers the object itself.
    unsigned QueryInterface(const mzIIDS& id, mzIUnknown** cell) override;

    // The minimum distance as Solid Edge reports it; -1.0 for an argument
    // that is no Solid Edge object or a document that is neither a part nor
    // an assembly.
    double getDistance(mzIDispatchC a, mzIDispatchC b);
    // The normal distance (the first of the five values Solid Edge gives);
    // -1.0 on the same failures.
    double getNormalDistance(mzIDispatchC a, mzIDispatchC b);

private:
    double measure(const mzIDispatchC& a, const mzIDispatchC& b, bool normal);

    seCom::dispatchPtrT application_;
};
