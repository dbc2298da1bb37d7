// The geometry class: its record.
#include "cadGeometry.h"

#include "cadProxies.h"

namespace TeskCadProxies {

const proxyClassInfoS& cadGeometryC::classInfo() {
    static const proxyMethodEntryS methods[] = {familyTableEnd};
    static const proxyClassInfoS info = familyRecord<cadObjectC>("cadGeometryC", methods);
    return info;
}

}  // namespace TeskCadProxies
