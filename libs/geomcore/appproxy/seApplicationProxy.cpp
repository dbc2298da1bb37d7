/*
 * Implements the Solid Edge application proxy. A static registration object makes the class known
 * to the proxy factory. classInfo describes the class with the base application proxy as its only
 * base and an empty method table. getObject answers one name with the insight proxy and passes
 * every other name to the base.
 */
#include "seApplicationProxy.h"

#include "TeskCadCommLog.h"
#include "cadProxyFamily.h"
#include "insightProxy.h"
#include "proxyFactory.h"

namespace {

// Registers the class with the proxy factory during static initialisation.
proxyAutoRegisterT<SolidEdgeBaseProxyC> registerSolidEdgeBaseProxy;

const char* kInsightName = "iface.solidedgeinsight";
constexpr int kCadVersion = 107;

}  // namespace

SolidEdgeBaseProxyC::SolidEdgeBaseProxyC(seCom::dispatchPtrT app) : application(std::move(app)) {
    logFrameC frame(__FILE__, __func__, __LINE__, "SolidEdgeBaseProxyC ctor", 5000);
}

SolidEdgeBaseProxyC::~SolidEdgeBaseProxyC() {
    logFrameC frame(__FILE__, __func__, __LINE__, "SolidEdgeBaseProxyC dtor", 5000);
    // Releases the Application reference explicitly while the destructor's log frame is still
    // open.
    application = nullptr;
}

const proxyClassInfoS& SolidEdgeBaseProxyC::classInfo() {
    // A null pointer ends the base list.
    static const proxyClassInfoS* const bases[] = {&TeskCadComm::cadApplicationProxyC::classInfo(), nullptr};
    static const proxyMethodEntryS methods[] = {TeskCadProxies::familyTableEnd};
    static const proxyClassInfoS info = {"SolidEdgeBaseProxyC", &TeskCadProxies::familyCast, bases, methods, nullptr, 0,
                                         nullptr};
    return info;
}

const proxyClassInfoS& SolidEdgeBaseProxyC::getClassInfo() { return classInfo(); }

const mzIIDS& SolidEdgeBaseProxyC::interfaceId() {
    // Built once from the class name on first use.
    static const mzIIDS id(classInfo().className);
    return id;
}

unsigned SolidEdgeBaseProxyC::getObject(const mzComStringC& name, mzComPtrT<mzIDispatch>& out) {
    logFrameC frame(__FILE__, __func__, __LINE__, "getObject", 5000);
    if (name.compare(mzComStringC(kInsightName), 0) == 0) {
        // The insight proxy is built around the held Application, and 0 is returned without
        // checking it.
        createInsightProxy(application, out);
        return 0;
    }
    return cadApplicationProxyC::getObject(name, out);
}

void SolidEdgeBaseProxyC::CadName(mzComStringC& out) { out = mzComStringC("solidedge"); }

// The version number is written in base 10, giving "107".
void SolidEdgeBaseProxyC::CadVersion(mzComStringC& out) { out = mzComStringC::number(kCadVersion, 10); }
