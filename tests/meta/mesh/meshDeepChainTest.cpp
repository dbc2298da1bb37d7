// Mesh assemblies held in the pools of mesh assemblies, 5,000 deep: the
// scale and the unit change, through the document interface and through a
// geometry representation, run on a thread with the 1 MB stack of the CAD
// system's user-interface thread. Each stops at the nesting bound: one
// error record, and the tree node for node as it was.
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engineTestHelpers.h"
#include "mGeomRepresentation.h"
#include "mMeshDoc.h"
#include "metaTestHelpers.h"
#include "mzComLog.h"
#include "uiStackTestHelpers.h"

using metatest::str;

namespace {

constexpr int kMeshChainLength = 5000;

const char* const kMeshLevel =
    "MESHASM { MESHASMPREFS { UNITBASE { 10 } } MESHMEMS { MESHMEM { POOLID { 0 }"
    " MAT { 1 0 0 0 0 1 0 0 0 0 1 0 2 3 4 1 } EXPMAT { 1 0 0 0 0 1 0 0 0 0 1 0 1 1 1 1 } } }"
    " MESHSIZE { MINPK { 0 0 0 } MAXPK { 1 1 1 } } MESHDOCPOOL }";
const char* const kMeshInner =
    "MESHPART { MESHPARTPREFS { UNITBASE { 10 } } MESH3DPKS { POINT3D { 1 2 3 } } MESHSIZE { MINPK { 0 0 0 } MAXPK { 1 2 3 } } }";

// The chain, in the content of a geometry representation.
metaTreePtrT buildMeshChain(int levels) {
    metaTreePtrT inside = metatest::nestInLevels(metaTreeParseText(str(kMeshInner)), kMeshLevel, "MESHDOCPOOL", levels);
    if (!inside) return metaTreePtrT();
    metaTreePtrT content = metaTreeParseText(str("MESHREPCONTENT"));
    if (!metaTreeAppend(inside, content)) {
        metaTreeRelease(content);
        metaTreeRelease(inside);
        return metaTreePtrT();
    }
    return content;
}

struct meshPassS {
    const char* name;
    std::function<void(metaTreePtrT content)> run;
};

std::vector<meshPassS> meshPasses() {
    auto doc = [](metaTreePtrT content) { return mMeshDocC(content.getFirstChild(), 0); };
    return {
        {"scale", [=](metaTreePtrT c) { doc(c).scale(2.0); }},
        {"setUnitBase with the members", [=](metaTreePtrT c) { doc(c).setUnitBase(1000.0, true); }},
        {"representation scale", [](metaTreePtrT c) { mGeomRepresentationC(c, 0).scale(2.0); }},
        {"representation setUnitBase", [](metaTreePtrT c) { mGeomRepresentationC(c, 0).setUnitBase(1000.0, true); }},
    };
}

int meshStopRecords() {
    int n = 0;
    for (const auto& record : enginetest::logRecords())
        if (record.level == unsigned(logLevelException) && record.text.find("nest deeper than") != std::string::npos) ++n;
    return n;
}

}  // namespace

TEST(MeshDeepChains, TheScaleAndUnitChangeOfAssembliesInPoolsStopAtTheBound) {
    enginetest::setLogLevel("tarvenn.codetrack", logLevelException);
    logChannelCodetrack.level = -2;
    const int nodes = metatest::liveNodes();
    {
        metaObjectC built(buildMeshChain(kMeshChainLength), 1);
        ASSERT_TRUE(built.getTreePtr());
        for (const meshPassS& pass : meshPasses()) {
            SCOPED_TRACE(pass.name);
            metaObjectC tree(metaTreeCopy(built.getTreePtr(), false), 1);
            const std::vector<metaNodeH> before = metatest::nodesOf(tree.getTreePtr());
            enginetest::clearLog();
            EXPECT_TRUE(uistack::runOnUiSizedStack([&] { pass.run(tree.getTreePtr()); })) << "the stack overflowed";
            EXPECT_EQ(meshStopRecords(), 1);
            EXPECT_EQ(metaTreeCompare(tree.getTreePtr(), built.getTreePtr(), 1), 0);
            EXPECT_TRUE(metatest::nodesOf(tree.getTreePtr()) == before);
        }
    }
    EXPECT_EQ(metatest::liveNodes(), nodes);
    enginetest::setLogLevel("tarvenn.codetrack", logLevelNothing);
    logChannelCodetrack.level = -2;
}
