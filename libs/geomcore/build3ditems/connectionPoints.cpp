// The connection points of a part: a named coordinate system per point,
// its name the point's followed by "_SYS", so that placements and the user
// find them in the document.
#include "TeskCadCommLog.h"
#include "gen3dPart.h"
#include "itemHandlers.h"
#include "m3dAsm.h"
#include "seFaces.h"
#include "seLog.h"
#include "solidedge/seDispIds.h"

namespace {
namespace did = solidedge::dispid;
}

meta3dComConnectionsC::meta3dComConnectionsC() : myMetaComC(m3dConnectionsC::typeKey()) {}

void meta3dComConnectionsC::execute(metaReaderC&, metaTreePtrT node, void* data) {
    logTracedFrameT(__FILE__, __func__, __LINE__, "execute(reader,node,data)", 5000, [&]() {
        metaTreePtrT connectNode = node.getParent();
        if (!connectNode) return;
        gen3dPartC* part = partContextOf(data, key);
        m3dConnectionsC connections(connectNode, 0);
        int count = connections.getCount();
        for (int i = 0; i < count; ++i) {
            m3dConnPointC point = connections.getAt(i);
            mzComStringC name = point.getName();
            SE_LOG(5000, mzComStringC("Connection Point: ") + name);
            double matrix[16];
            point.getMatrix(matrix);
            checkFrameMatrix(matrix, itemText(metaObjectC(point.getTreePtr(), 0).getKey(), name));
            seCom::dispatchPtrT system = addCoordinateSystem(part->partDocument, matrix);
            seCom::needObject(system.GetInterfacePtr());
            seCom::put(system, did::coordinateSystem::Name, seCom::bstr((name + "_SYS").toBstr()));
        }
    });
}
