// Edges, faces and feature definitions: the converters that type them by
// the kind their script answers, their operations on script objects, the
// entries through which scripts call native ones, and the vectors and
// matrices that travel between the add-in and the scripts.
#include <atomic>
#include <cstdio>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "cadException.h"
#include "engineCalls.h"
#include "modelObjects.h"

using namespace proxiestest;

namespace {

typedef std::vector<std::string> linesT;

// Runs convert and returns the message of the cadExceptionC it throws, or "no exception" when it
// returns normally. Any other exception type passes through to the test.
std::string cadFailureOf(const std::function<void()>& convert) {
    try {
        convert();
    } catch (const cadExceptionC& e) {
        return e.message().toStdString();
    }
    return "no exception";
}

// Joins the description and source that thrownBy reports with a slash. A failed return-value
// conversion therefore reads "Error convert return value in method 'GetVertices'/Typeconversion",
// so one string comparison checks both parts.
std::string conversionErrorOf(const std::function<void()>& operation) {
    exceptionTextS e = thrownBy(operation);
    return e.description + "/" + e.source;
}

// Wraps the vector the way variantFromVector does. Tests bind it under a handle so that a script's
// "Set GetX = Hn" answers with an engine vector object.
mzComVariantC vectorValue(double x, double y, double z) { return variantFromVector(vectorC3d<double>{x, y, z}); }

// Starts from the default matrix, which the tests below compare against as the all-zero matrix.
// For i = 0..3, i * 5 gives indices 0, 5, 10 and 15, the diagonal of the 16-entry array. The
// offsets go in entries 12 to 14, so translation(1, 2, 3) gives m[12] = 1, m[13] = 2 and m[14] =
// 3.
matrixC4x4<double> translation(double x, double y, double z) {
    matrixC4x4<double> m;
    for (int i = 0; i < 4; ++i) m.m[i * 5] = 1;
    m.m[12] = x;
    m.m[13] = y;
    m.m[14] = z;
    return m;
}

// Uses %g, so whole numbers print without decimals: {1.5, -2, 4} gives "(1.5, -2, 4)" and the zero
// vector gives "(0, 0, 0)". snprintf never writes past the 80 bytes.
std::string textOf(const vectorC3d<double>& v) {
    char text[80];
    std::snprintf(text, sizeof text, "(%g, %g, %g)", v.x, v.y, v.z);
    return text;
}

// Compares all 16 entries exactly, with no tolerance. The expectations only compare matrices that
// were passed through unchanged or built the same way.
bool sameMatrix(const matrixC4x4<double>& a, const matrixC4x4<double>& b) {
    for (int i = 0; i < 16; ++i)
        if (a.m[i] != b.m[i]) return false;
    return true;
}

// Gives "null" for a missing proxy, so a single string expectation covers both a made wrapper and
// no wrapper, as in the item-converter cases at the end.
const char* classOf(proxyObjectC* object) { return object ? object->getClassInfo().className : "null"; }

// A native arc edge; its vertices are the interface's empty list.
class nativeArcEdgeC : public nativeItemT<cadArcEdgeC> {
public:
    // The string given to the base is what the item-kind entry answers: the by-name test reads
    // "cadEdgeC" back through getgeometryitemtype.
    nativeArcEdgeC() : nativeItemT<cadArcEdgeC>("cadEdgeC") {}
    mzComStringC GetEdgeType() override { return mzComStringC("cadArcEdgeC"); }
    proxyListT<cadFaceC> GetFaces() override { return {}; }
    vectorC3d<double> GetOrigin() override { return {}; }
    // The only non-zero vector of this class, so the by-name test can tell a real answer from the
    // zero vector.
    vectorC3d<double> GetAxis1() override { return {1, 0, -1}; }
    vectorC3d<double> GetAxis2() override { return {}; }
    double GetAngle1() override { return 0; }
    double GetAngle2() override { return 1; }
    double GetRadius() override { return 2; }
};

class nativeUnknownEdgeC : public nativeItemT<cadUnknownEdgeC> {
public:
    nativeUnknownEdgeC() : nativeItemT<cadUnknownEdgeC>("cadEdgeC") {}
    // Reports a kind that none of the converter cases map, and the by-name test reads it back
    // unchanged.
    mzComStringC GetEdgeType() override { return mzComStringC("cadSplineEdgeC"); }
    proxyListT<cadFaceC> GetFaces() override { return {}; }
    // Two vertices: the first a script's, the second none.
    proxyListT<cadVertexC> GetVertices() override {
        proxyListT<cadVertexC> list;
        // A script object with no answers, converted straight to a vertex. It comes back by name
        // as an "object" element, and the null entry after it comes back as "empty".
        list.pushBack(proxyFromDispatch<cadVertexC>(mzIDispatchC(answersScript({}))));
        list.pushBack(ProxyPtrT<cadVertexC>());
        return list;
    }
};

// A face of each of two kinds, with one line edge, one empty entry.
template <class T>
class nativeFaceT : public nativeItemT<T> {
public:
    // Every face of this template reports "cadFaceC" as its item kind.
    nativeFaceT() : nativeItemT<T>("cadFaceC") {}
    // The face type is the class name of T, so the cylinder face reports "cadCylinderFaceC" and
    // the plane face reports "cadPlaneFaceC".
    mzComStringC GetFaceType() override { return mzComStringC(T::classInfo().className); }
    proxyListT<cadEdgeC> GetEdges() override {
        proxyListT<cadEdgeC> list;
        // The line-edge kind converter wraps the empty script without asking it anything, and the
        // result is then held as a plain edge in the list.
        list.pushBack(ProxyPtrT<cadEdgeC>(proxyFromDispatch<cadLineEdgeC>(mzIDispatchC(answersScript({}))).get()));
        list.pushBack(ProxyPtrT<cadEdgeC>());
        return list;
    }
    // A plain string where a mesh would go; the by-name test expects "string:mesh".
    mzComVariantC GetMesh() override { return mzComVariantC("mesh"); }
    // Non-zero, so the by-name test can see the vector travel back as an engine object.
    vectorC3d<double> GetOrigin() override { return {4, 5, 6}; }
};

class nativeCylinderFaceC : public nativeFaceT<cadCylinderFaceC> {
public:
    vectorC3d<double> GetXDirection() override { return {}; }
    vectorC3d<double> GetYDirection() override { return {}; }
    vectorC3d<double> GetZDirection() override { return {}; }
    // Read back by name as "double:3", and the orientation below as "int:1", so each keeps its own
    // value type.
    double GetRadius() override { return 3; }
    double GetLength() override { return 4; }
    int GetOrientation() override { return 1; }
};

class nativePlaneFaceC : public nativeFaceT<cadPlaneFaceC> {
public:
    vectorC3d<double> GetNormal() override { return {}; }
    vectorC3d<double> GetUDirection() override { return {}; }
    vectorC3d<double> GetVDirection() override { return {}; }
};

class nativePlaneFeatureC : public nativeFeatureT<cadPlaneFeatureDefinitionC> {
public:
    // The normal and the offset are the values the by-name feature test checks.
    vectorC3d<double> GetNormal() override { return {0, 0, 1}; }
    vectorC3d<double> GetUDirection() override { return {}; }
    vectorC3d<double> GetVDirection() override { return {}; }
    double GetOffset() override { return 2.5; }
};

class nativeCsysFeatureC : public nativeFeatureT<cadCsysFeatureDefinitionC> {
public:
    // Checked by name against translation(1, 2, 3) after it returns as an engine object.
    matrixC4x4<double> GetPosition() override { return translation(1, 2, 3); }
};

class nativeComponentFeatureC : public nativeFeatureT<cadComponentFeatureDefinitionC> {
public:
    // A null model, which comes back by name as "empty".
    ProxyPtrT<cadModelDefinitionC> GetReferencedModel() override { return {}; }
    mzComStringC GetRepresentationName() override { return mzComStringC("Default"); }
    matrixC4x4<double> GetPosition() override { return {}; }
};

// ---------------------------------------------------------------------------
// Edges

TEST(EdgeConverter, TheEdgeKindPicksTheWrapperAndAnyOtherAnswerAnUnknownEdge) {
    struct caseS {
        const wchar_t* answer;
        const char* made;
    };
    // Only the exact spelling of a known kind picks its wrapper. A wrong case, a missing suffix,
    // the base name, an empty string, a number and an array all yield the unknown edge.
    const caseS cases[] = {
        {L"GetEdgeType = \"cadLineEdgeC\"", "cadLineEdgeC"},
        {L"GetEdgeType = \"cadArcEdgeC\"", "cadArcEdgeC"},
        {L"GetEdgeType = \"cadArcEdge\"", "cadUnknownEdgeC"},
        {L"GetEdgeType = \"cadlineedgec\"", "cadUnknownEdgeC"},
        {L"GetEdgeType = \"cadEdgeC\"", "cadUnknownEdgeC"},
        {L"GetEdgeType = \"\"", "cadUnknownEdgeC"},
        {L"GetEdgeType = 3", "cadUnknownEdgeC"},
        {L"GetEdgeType = Array(1)", "cadUnknownEdgeC"},
    };
    // Each object lives to the end: a new one never takes the address, and
    // so the log lines, of one before it.
    std::vector<mzComPtrT<mzIDispatch>> alive;
    for (const caseS& c : cases) {
        SCOPED_TRACE(testsupport::narrow(c.answer));
        // Each script answers only GetEdgeType, so the log shows exactly what the converter asked.
        mzComPtrT<mzIDispatch> script = answersScript({c.answer});
        alive.push_back(script);
        ProxyPtrT<cadEdgeC> edge = proxyFromVariant<cadEdgeC>(mzComVariantC(script));
        EXPECT_STREQ(classOf(edge.get()), c.made);
        // The converter makes exactly one GetEdgeType call, whatever the answer.
        EXPECT_EQ(askedOf(script), (linesT{"GetEdgeType/1()"}));
    }
    {
        // The braces limit silentFailureS to this one conversion. While it is in scope, the
        // converter is expected to fall back to the unknown edge rather than throw.
        silentFailureS failing("GetEdgeType");
        EXPECT_STREQ(classOf(proxyFromVariant<cadEdgeC>(mzComVariantC(answersScript({}))).get()), "cadUnknownEdgeC");
    }
    // An empty variant gives a null proxy.
    EXPECT_FALSE(proxyFromVariant<cadEdgeC>(mzComVariantC()));

    // The arc wrapper answers the ids of its interface tree.
    ProxyPtrT<cadEdgeC> arc =
        proxyFromVariant<cadEdgeC>(mzComVariantC(answersScript({L"GetEdgeType = \"cadArcEdgeC\""})));
    ASSERT_TRUE(arc);
    // Each id along the arc's chain, up to the object root, is answered with 0.
    for (const char* id : {"cadArcEdgeC", "cadEdgeC", "cadGeometryItemC", "cadObjectC"}) {
        mzComPtrT<mzIUnknown> answered;
        EXPECT_EQ(arc->QueryInterface(mzIIDS(id), answered.cell()), 0u) << id;
    }
    mzComPtrT<mzIUnknown> none;
    // A sibling kind is not part of the chain and is refused.
    EXPECT_NE(arc->QueryInterface(mzIIDS("cadLineEdgeC"), none.cell()), 0u);
}

TEST(EdgeConverter, NativeEdgesComeBackAsThemselvesAndTheKindConvertersAskNothing) {
    auto* native = new nativeArcEdgeC;
    mzComPtrT<mzIDispatch> held = holdAsDispatch(native);
    // The native object itself comes back, with no wrapper, whether it goes through the edge
    // converter, the arc converter or the geometry-item converter.
    EXPECT_EQ(proxyFromVariant<cadEdgeC>(mzComVariantC(held)).get(), static_cast<cadEdgeC*>(native));
    EXPECT_EQ(proxyFromDispatch<cadArcEdgeC>(mzIDispatchC(held)).get(), native);
    EXPECT_EQ(proxyFromDispatch<cadGeometryItemC>(mzIDispatchC(held)).get(), static_cast<cadGeometryItemC*>(native));

    mzComPtrT<mzIDispatch> arcScript = answersScript({L"GetEdgeType = \"cadArcEdgeC\""});
    // A kind converter wraps without asking: the script says arc, yet a line wrapper is made and
    // the script's log stays empty.
    ProxyPtrT<cadLineEdgeC> line = proxyFromDispatch<cadLineEdgeC>(mzIDispatchC(arcScript));
    EXPECT_STREQ(classOf(line.get()), "cadLineEdgeC");
    EXPECT_TRUE(askedOf(arcScript).empty());
    // A null dispatch gives a null proxy.
    EXPECT_FALSE(proxyFromDispatch<cadUnknownEdgeC>(mzIDispatchC()));
}

TEST(EdgeLists, FacesAndVerticesKeepTheScriptsOrderAndNullEntries) {
    // Nine elements fill more than one block of the list; blockCount is expected to be 2 below.
    std::wstring nine = L"GetFaces = Array(H0, H1, H2, H3, H4, H5, H6, H7, H8)";
    mzComPtrT<mzIDispatch> script = answersScript({nine.c_str(), L"GetVertices = Array(H9, Empty)",
                                                   L"GetEdgeType = \"cadLineEdgeC\"", L"GetAngle2 = \"x\""});
    std::vector<mzComPtrT<mzIDispatch>> faces;
    for (int i = 0; i < 9; ++i) {
        // Odd positions answer plane and even positions cone, so a wrong order or a shared type
        // would show in the class check.
        faces.push_back(answersScript({i % 2 ? L"GetFaceType = \"cadPlaneFaceC\"" : L"GetFaceType = \"cadConeFaceC\""}));
        // Binds face i to the handle Hi that the script's array names.
        keep(script, i, mzComVariantC(faces.back()));
    }
    mzComPtrT<mzIDispatch> vertex = answersScript({});
    keep(script, 9, mzComVariantC(vertex));
    ProxyPtrT<cadEdgeC> edge = proxyFromVariant<cadEdgeC>(mzComVariantC(script));
    ASSERT_TRUE(edge);

    proxyListT<cadFaceC> list = edge->GetFaces();
    ASSERT_EQ(list.size(), 9u);
    EXPECT_EQ(list.blockCount(), 2u);
    for (int i = 0; i < 9; ++i) {
        ASSERT_TRUE(list[uint64_t(i)]);
        // The wrapper at each position wraps the very script placed there, so the script's order
        // is kept.
        EXPECT_EQ(identityOf(list[uint64_t(i)]->GetDispatch().get()), identityOf(faces[std::size_t(i)].get()));
        EXPECT_STREQ(classOf(list[uint64_t(i)].get()), i % 2 ? "cadPlaneFaceC" : "cadConeFaceC");
    }
    proxyListT<cadVertexC> vertices = edge->GetVertices();
    ASSERT_EQ(vertices.size(), 2u);
    ASSERT_TRUE(vertices[0]);
    EXPECT_EQ(identityOf(vertices[0]->GetDispatch().get()), identityOf(vertex.get()));
    // An Empty element stays in the list as a null entry instead of being dropped.
    EXPECT_FALSE(vertices[1]);

    // An empty answer list: no elements, no block.
    mzComPtrT<mzIDispatch> bare = answersScript({L"GetFaces = Array()", L"GetVertices = \"x\""});
    ProxyPtrT<cadEdgeC> bareEdge = proxyFromVariant<cadEdgeC>(mzComVariantC(bare));
    proxyListT<cadFaceC> none = bareEdge->GetFaces();
    EXPECT_EQ(none.size(), 0u);
    EXPECT_EQ(none.blockCount(), 0u);
    EXPECT_EQ(conversionErrorOf([&] { bareEdge->GetVertices(); }),
              "Error convert return value in method 'GetVertices'/Typeconversion");
    mzComPtrT<mzIDispatch> text = answersScript({L"GetFaces = \"x\""});
    EXPECT_EQ(conversionErrorOf([&] { proxyFromVariant<cadEdgeC>(mzComVariantC(text))->GetFaces(); }),
              "Error convert return value in method 'GetFaces'/Typeconversion");
}

TEST(EdgeValues, VectorsComeFromTheEngineObjectAndAnythingElseIsTheZeroVector) {
    // GetOrigin answers an engine vector object, GetAxis1 a matrix object and GetAxis2 a string
    // that merely looks like a vector. Only the first is read as a vector; the other two give the
    // zero vector.
    mzComPtrT<mzIDispatch> script = answersScript({L"GetEdgeType = \"cadArcEdgeC\"", L"Set GetOrigin = H0",
                                                   L"Set GetAxis1 = H1", L"GetAxis2 = \"(1, 2, 3)\"",
                                                   L"GetAngle1 = 0.25", L"GetAngle2 = \"x\"", L"GetRadius = 7.5"});
    keep(script, 0, vectorValue(1.5, -2, 4));
    keep(script, 1, variantFromMatrix(translation(1, 2, 3)));
    ProxyPtrT<cadArcEdgeC> arc = proxyFromDispatch<cadArcEdgeC>(mzIDispatchC(script));
    ASSERT_TRUE(arc);
    EXPECT_EQ(textOf(arc->GetOrigin()), "(1.5, -2, 4)");
    EXPECT_EQ(textOf(arc->GetAxis1()), "(0, 0, 0)");
    EXPECT_EQ(textOf(arc->GetAxis2()), "(0, 0, 0)");
    EXPECT_EQ(arc->GetAngle1(), 0.25);
    EXPECT_EQ(arc->GetRadius(), 7.5);
    // Unlike the vector getters, a double getter that gets a string raises a conversion error.
    EXPECT_EQ(conversionErrorOf([&] { arc->GetAngle2(); }),
              "Error convert return value in method 'GetAngle2'/Typeconversion");
    // The log follows call order, with GetAngle2 last. GetEdgeType is absent because the arc kind
    // converter asks nothing.
    EXPECT_EQ(askedOf(script), (linesT{"GetOrigin/1()", "GetAxis1/1()", "GetAxis2/1()", "GetAngle1/1()",
                                       "GetRadius/1()", "GetAngle2/1()"}));
    // The line's end points, and a failed call is no zero vector.
    mzComPtrT<mzIDispatch> lineScript = answersScript({L"Set GetEndPoint1 = H0", L"GetEndPoint2 = Empty"});
    keep(lineScript, 0, vectorValue(0, 0, -9));
    ProxyPtrT<cadLineEdgeC> line = proxyFromDispatch<cadLineEdgeC>(mzIDispatchC(lineScript));
    EXPECT_EQ(textOf(line->GetEndPoint1()), "(0, 0, -9)");
    // An Empty answer also gives the zero vector.
    EXPECT_EQ(textOf(line->GetEndPoint2()), "(0, 0, 0)");
    // The failure stays in force until the end of the test. The call then raises an execute
    // failure instead of returning the zero vector.
    silentFailureS failing("GetEndPoint2");
    EXPECT_EQ(executeFailureOf([&] { line->GetEndPoint2(); }), "1/Scripting/DSP Exception");
}

TEST(EdgesByName, NativeEdgesAnswerTheirOwnEntriesOnly) {
    auto* arc = new nativeArcEdgeC;
    mzComPtrT<mzIDispatch> heldArc = holdAsDispatch(arc);
    // The vector leaves a by-name call as an engine object, which vectorFromVariant turns back
    // into (1, 0, -1).
    byNameS axis = callByName(heldArc.get(), "GetAxis1");
    ASSERT_EQ(axis.rc, 0u) << axis.description();
    EXPECT_EQ(kindOf(axis.result), "object");
    EXPECT_EQ(textOf(vectorFromVariant(axis.result)), "(1, 0, -1)");
    // The interface's empty vertex list, the item kind through the parent
    // table.
    byNameS vertices = callByName(heldArc.get(), "GetVertices");
    ASSERT_EQ(vertices.rc, 0u) << vertices.description();
    EXPECT_EQ(kindOf(vertices.result), "list:0");
    // The name is given in lower case and is still answered.
    EXPECT_EQ(kindOf(callByName(heldArc.get(), "getgeometryitemtype").result), "string:cadEdgeC");

    auto* unknown = new nativeUnknownEdgeC;
    mzComPtrT<mzIDispatch> heldUnknown = holdAsDispatch(unknown);
    // The unknown edge has neither arc nor line entries, so both calls fail with a non-zero code.
    EXPECT_NE(callByName(heldUnknown.get(), "GetOrigin").rc, 0u);
    EXPECT_NE(callByName(heldUnknown.get(), "GetEndPoint1").rc, 0u);
    byNameS listed = callByName(heldUnknown.get(), "GetVertices");
    ASSERT_EQ(listed.rc, 0u) << listed.description();
    mzComVariantArrayC elements;
    // getArray returns 0 when the result holds an array, and that array has one element per list
    // entry.
    ASSERT_EQ(listed.result.getArray(&elements), 0u);
    EXPECT_EQ(kindsOf(elements), (linesT{"object", "empty"}));
    EXPECT_EQ(kindOf(callByName(heldUnknown.get(), "GetEdgeType").result), "string:cadSplineEdgeC");
}

// ---------------------------------------------------------------------------
// Faces

TEST(FaceConverter, TheFaceKindPicksTheWrapperAndAnyOtherAnswerAnUnknownFace) {
    struct caseS {
        const wchar_t* answer;
        const char* made;
    };
    // As with edges, only the exact kind names match. "CadPlaneFaceC" differs from the real name
    // by a single capital and still gives the unknown face.
    const caseS cases[] = {
        {L"GetFaceType = \"cadPlaneFaceC\"", "cadPlaneFaceC"},
        {L"GetFaceType = \"cadCylinderFaceC\"", "cadCylinderFaceC"},
        {L"GetFaceType = \"cadConeFaceC\"", "cadConeFaceC"},
        {L"GetFaceType = \"CadPlaneFaceC\"", "cadUnknownFaceC"},
        {L"GetFaceType = \"cadPlaneFace\"", "cadUnknownFaceC"},
        {L"GetFaceType = \"cadFaceC\"", "cadUnknownFaceC"},
        {L"GetFaceType = 1.5", "cadUnknownFaceC"},
        {L"GetFaceType = Empty", "cadUnknownFaceC"},
    };
    // Each object lives to the end: a new one never takes the address, and
    // so the log lines, of one before it.
    std::vector<mzComPtrT<mzIDispatch>> alive;
    for (const caseS& c : cases) {
        SCOPED_TRACE(testsupport::narrow(c.answer));
        mzComPtrT<mzIDispatch> script = answersScript({c.answer});
        alive.push_back(script);
        EXPECT_STREQ(classOf(proxyFromVariant<cadFaceC>(mzComVariantC(script)).get()), c.made);
        EXPECT_EQ(askedOf(script), (linesT{"GetFaceType/1()"}));
    }
    mzComPtrT<mzIDispatch> plane = answersScript({L"GetFaceType = \"cadPlaneFaceC\""});
    // The cone kind converter wraps a script that says plane without asking it anything.
    EXPECT_STREQ(classOf(proxyFromDispatch<cadConeFaceC>(mzIDispatchC(plane)).get()), "cadConeFaceC");
    EXPECT_TRUE(askedOf(plane).empty());

    auto* cylinder = new nativeCylinderFaceC;
    mzComPtrT<mzIDispatch> held = holdAsDispatch(cylinder);
    // The face converter hands back the native cylinder itself.
    EXPECT_EQ(proxyFromDispatch<cadFaceC>(mzIDispatchC(held)).get(), static_cast<cadFaceC*>(cylinder));
    // A native face of another kind is wrapped by a kind converter.
    ProxyPtrT<cadPlaneFaceC> wrapped = proxyFromDispatch<cadPlaneFaceC>(mzIDispatchC(held));
    ASSERT_TRUE(wrapped);
    // The plane converter does not return the native cylinder; it makes a separate wrapper around
    // it.
    EXPECT_NE(static_cast<proxyObjectC*>(wrapped.get()), static_cast<proxyObjectC*>(cylinder));
}

TEST(FaceOperations, EdgesAreTypedOneByOneAndValuesPassUnchanged) {
    mzComPtrT<mzIDispatch> script =
        answersScript({L"GetFaceType = \"cadConeFaceC\"", L"GetEdges = Array(H0, Empty, H1)", L"Set GetMesh = H2",
                       L"GetAngle = 0.25", L"GetOrientation = 3", L"GetLength = \"x\"", L"GetObjectType = \"cadFaceC\"",
                       L"GetGeometryItemType = \"cadFaceC\""});
    mzComPtrT<mzIDispatch> arc = answersScript({L"GetEdgeType = \"cadArcEdgeC\""});
    mzComPtrT<mzIDispatch> line = answersScript({L"GetEdgeType = \"cadLineEdgeC\""});
    mzComPtrT<mzIDispatch> mesh = answersScript({});
    keep(script, 0, mzComVariantC(arc));
    keep(script, 1, mzComVariantC(line));
    keep(script, 2, mzComVariantC(mesh));
    ProxyPtrT<cadFaceC> face = proxyFromVariant<cadFaceC>(mzComVariantC(script));
    ASSERT_STREQ(classOf(face.get()), "cadConeFaceC");
    // The cone-only getters are reached through the concrete wrapper class.
    auto* cone = dynamic_cast<cadConeFaceC*>(face.get());
    ASSERT_NE(cone, nullptr);

    // Each element is typed by its own script's GetEdgeType. Those calls go to the arc and line
    // scripts, so they are not in this script's log.
    proxyListT<cadEdgeC> edges = face->GetEdges();
    ASSERT_EQ(edges.size(), 3u);
    EXPECT_STREQ(classOf(edges[0].get()), "cadArcEdgeC");
    EXPECT_FALSE(edges[1]);
    EXPECT_STREQ(classOf(edges[2].get()), "cadLineEdgeC");
    // The mesh comes back as the same object the script returned.
    EXPECT_EQ(identityOf(face->GetMesh()), identityOf(mesh.get()));
    EXPECT_EQ(cone->GetAngle(), 0.25);
    EXPECT_EQ(cone->GetOrientation(), 3);
    EXPECT_EQ(conversionErrorOf([&] { cone->GetLength(); }),
              "Error convert return value in method 'GetLength'/Typeconversion");
    EXPECT_EQ(face->GetObjectType().toStdString(), "cadFaceC");
    EXPECT_EQ(face->GetGeometryItemType().toStdString(), "cadFaceC");
    // GetFaceType appears once, from the conversion. Every operation after it is asked exactly
    // once, in call order.
    EXPECT_EQ(askedOf(script), (linesT{"GetFaceType/1()", "GetEdges/1()", "GetMesh/1()", "GetAngle/1()",
                                       "GetOrientation/1()", "GetLength/1()", "GetObjectType/1()",
                                       "GetGeometryItemType/1()"}));

    mzComPtrT<mzIDispatch> text = answersScript({L"GetEdges = \"x\""});
    EXPECT_EQ(conversionErrorOf([&] { proxyFromVariant<cadFaceC>(mzComVariantC(text))->GetEdges(); }),
              "Error convert return value in method 'GetEdges'/Typeconversion");
    // An element that is no edge object at all ends the operation.
    mzComPtrT<mzIDispatch> failing = answersScript({L"GetEdges = Array(H0)"});
    keep(failing, 0, mzComVariantC(answersScript({L"GetEdgeType = \"cadArcEdgeC\""})));
    // While GetEdgeType fails, the single element is expected to come back as an unknown edge,
    // just as a single edge does in the converter test.
    silentFailureS silent("GetEdgeType");
    EXPECT_STREQ(classOf(proxyFromVariant<cadFaceC>(mzComVariantC(failing))->GetEdges()[0].get()),
                 "cadUnknownEdgeC");
}

TEST(FacesByName, EachKindAnswersItsOwnEntriesAndEdgesAsObjects) {
    auto* cylinder = new nativeCylinderFaceC;
    mzComPtrT<mzIDispatch> heldCylinder = holdAsDispatch(cylinder);
    // GetAngle belongs to the cone, so the cylinder refuses it.
    EXPECT_NE(callByName(heldCylinder.get(), "GetAngle").rc, 0u);
    EXPECT_EQ(kindOf(callByName(heldCylinder.get(), "GetRadius").result), "double:3");
    EXPECT_EQ(kindOf(callByName(heldCylinder.get(), "GetOrientation").result), "int:1");
    EXPECT_EQ(kindOf(callByName(heldCylinder.get(), "GetMesh").result), "string:mesh");
    byNameS origin = callByName(heldCylinder.get(), "GetOrigin");
    EXPECT_EQ(textOf(vectorFromVariant(origin.result)), "(4, 5, 6)");

    auto* plane = new nativePlaneFaceC;
    mzComPtrT<mzIDispatch> heldPlane = holdAsDispatch(plane);
    // The plane has no radius entry.
    EXPECT_NE(callByName(heldPlane.get(), "GetRadius").rc, 0u);
    byNameS edges = callByName(heldPlane.get(), "GetEdges");
    ASSERT_EQ(edges.rc, 0u) << edges.description();
    mzComVariantArrayC elements;
    ASSERT_EQ(edges.result.getArray(&elements), 0u);
    // The line edge goes out as an object and the null entry as empty, matching the list
    // nativeFaceT builds.
    EXPECT_EQ(kindsOf(elements), (linesT{"object", "empty"}));
}

// ---------------------------------------------------------------------------
// Feature definitions

// A script feature definition: object type, feature type and the further
// functions.
mzComPtrT<mzIDispatch> featureScript(const wchar_t* objectType, const wchar_t* featureType,
                                     std::initializer_list<const wchar_t*> more = {}) {
    // The two type lines come first and any extra answers follow them.
    std::vector<std::wstring> lines = {std::wstring(L"GetObjectType = \"") + objectType + L"\"",
                                       std::wstring(L"GetFeatureType = \"") + featureType + L"\""};
    lines.insert(lines.end(), more.begin(), more.end());
    return answersScript(lines);
}

TEST(FeatureConverter, ObjectTypeThenFeatureTypeDecideAndEachConverterAsksAgain) {
    struct caseS {
        const wchar_t* objectType;
        const wchar_t* featureType;
        const char* outcome;
        linesT asked;
    };
    // both covers a converter asking each type once. twice covers a known feature kind: the
    // feature converter asks both types, then the kind converter it passes to asks both again.
    const linesT both = {"GetObjectType/1()", "GetFeatureType/1()"};
    const linesT twice = {"GetObjectType/1()", "GetFeatureType/1()", "GetObjectType/1()", "GetFeatureType/1()"};
    // The object type must be exactly "cadFeatureDefinitionC", or the converter throws "Unknown
    // Dispatch Type" after asking only that. "cadUnknownFeatureDefinitionC" gives the plain
    // wrapper, and any other feature type, including near misses and the empty string, throws
    // "Unknown Feature Type".
    const caseS cases[] = {
        {L"cadFeatureDefinitionC", L"cadUnknownFeatureDefinitionC", "cadFeatureDefinitionC", both},
        {L"cadFeatureDefinitionC", L"cadAxisFeatureDefinitionC", "cadAxisFeatureDefinitionC", twice},
        {L"cadFeatureDefinitionC", L"cadCsysFeatureDefinitionC", "cadCsysFeatureDefinitionC", twice},
        {L"cadFeatureDefinitionC", L"cadPlaneFeatureDefinitionC", "cadPlaneFeatureDefinitionC", twice},
        {L"cadFeatureDefinitionC", L"cadComponentFeatureDefinitionC", "cadComponentFeatureDefinitionC", twice},
        {L"cadFeatureDefinitionC", L"cadImportFeatureDefinitionC", "cadImportFeatureDefinitionC", twice},
        {L"cadFeatureDefinitionC", L"cadImportFeatureDefinition", "Unknown Feature Type", both},
        {L"cadFeatureDefinitionC", L"cadPlaneFeatureDefintionC", "Unknown Feature Type", both},
        {L"cadFeatureDefinitionC", L"cadFeatureDefinitionC", "Unknown Feature Type", both},
        {L"cadFeatureDefinitionC", L"", "Unknown Feature Type", both},
        {L"cadfeaturedefinitionc", L"cadAxisFeatureDefinitionC", "Unknown Dispatch Type", {"GetObjectType/1()"}},
        {L"cadObjectC", L"cadAxisFeatureDefinitionC", "Unknown Dispatch Type", {"GetObjectType/1()"}},
    };
    // Each object lives to the end: a new one never takes the address, and
    // so the log lines, of one before it.
    std::vector<mzComPtrT<mzIDispatch>> alive;
    for (const caseS& c : cases) {
        SCOPED_TRACE(testsupport::narrow(c.objectType) + " " + testsupport::narrow(c.featureType));
        mzComPtrT<mzIDispatch> script = featureScript(c.objectType, c.featureType);
        alive.push_back(script);
        std::string outcome;
        // A thrown cadExceptionC is recorded as the outcome, so a wrapper and a failure are
        // compared as one string.
        try {
            outcome = classOf(proxyFromDispatch<cadFeatureDefinitionC>(mzIDispatchC(script)).get());
        } catch (const cadExceptionC& e) {
            outcome = e.message().toStdString();
        }
        EXPECT_EQ(outcome, c.outcome);
        EXPECT_EQ(askedOf(script), c.asked);
    }
    // The plain wrapper is of no kind.
    ProxyPtrT<cadFeatureDefinitionC> plain = proxyFromDispatch<cadFeatureDefinitionC>(
        mzIDispatchC(featureScript(L"cadFeatureDefinitionC", L"cadUnknownFeatureDefinitionC")));
    // The plain wrapper is not an instance of any kind class.
    EXPECT_EQ(dynamic_cast<cadAxisFeatureDefinitionC*>(plain.get()), nullptr);
    EXPECT_EQ(dynamic_cast<cadCsysFeatureDefinitionC*>(plain.get()), nullptr);
}

TEST(FeatureConverter, KindConvertersWrapOnlyTheirKind) {
    // An object type equal to the kind's own name is rejected, because only
    // "cadFeatureDefinitionC" passes the first check.
    mzComPtrT<mzIDispatch> axisTyped = featureScript(L"cadAxisFeatureDefinitionC", L"cadAxisFeatureDefinitionC");
    EXPECT_EQ(cadFailureOf([&] { proxyFromDispatch<cadAxisFeatureDefinitionC>(mzIDispatchC(axisTyped)); }),
              "Unknown Dispatch Type");
    EXPECT_EQ(askedOf(axisTyped), (linesT{"GetObjectType/1()"}));

    mzComPtrT<mzIDispatch> axis = featureScript(L"cadFeatureDefinitionC", L"cadAxisFeatureDefinitionC");
    EXPECT_STREQ(classOf(proxyFromDispatch<cadAxisFeatureDefinitionC>(mzIDispatchC(axis)).get()),
                 "cadAxisFeatureDefinitionC");
    // A kind converter checks the feature type and throws for any other kind.
    EXPECT_EQ(cadFailureOf([&] { proxyFromDispatch<cadPlaneFeatureDefinitionC>(mzIDispatchC(axis)); }),
              "Unknown Feature Type");
    mzComPtrT<mzIDispatch> component = featureScript(L"cadFeatureDefinitionC", L"cadComponentFeatureDefinitionC");
    EXPECT_EQ(cadFailureOf([&] { proxyFromDispatch<cadImportFeatureDefinitionC>(mzIDispatchC(component)); }),
              "Unknown Feature Type");

    // Through the object model's converter: three object types, two feature
    // types.
    mzComPtrT<mzIDispatch> throughRoot = featureScript(L"cadFeatureDefinitionC", L"cadCsysFeatureDefinitionC");
    // The log holds the root converter's own GetObjectType, followed by the same two pairs the
    // twice case shows.
    EXPECT_STREQ(classOf(proxyFromDispatch<cadObjectC>(mzIDispatchC(throughRoot)).get()), "cadCsysFeatureDefinitionC");
    EXPECT_EQ(askedOf(throughRoot), (linesT{"GetObjectType/1()", "GetObjectType/1()", "GetFeatureType/1()",
                                            "GetObjectType/1()", "GetFeatureType/1()"}));

    // Null in, null out, nothing asked.
    EXPECT_FALSE(proxyFromVariant<cadCsysFeatureDefinitionC>(mzComVariantC()));
    EXPECT_FALSE(proxyFromDispatch<cadFeatureDefinitionC>(mzIDispatchC()));

    // Native feature definitions come back as themselves; a native object of
    // another class is asked through its own table.
    auto* plane = new nativePlaneFeatureC;
    mzComPtrT<mzIDispatch> heldPlane = holdAsDispatch(plane);
    // Both the feature converter and its own kind converter return the native plane itself.
    EXPECT_EQ(proxyFromDispatch<cadFeatureDefinitionC>(mzIDispatchC(heldPlane)).get(),
              static_cast<cadFeatureDefinitionC*>(plane));
    EXPECT_EQ(proxyFromDispatch<cadPlaneFeatureDefinitionC>(mzIDispatchC(heldPlane)).get(), plane);
    auto* document = new nativeDocumentC;
    mzComPtrT<mzIDispatch> heldDocument = holdAsDispatch(document);
    // The native document is not a feature definition, so the converter throws "Unknown Dispatch
    // Type".
    EXPECT_EQ(cadFailureOf([&] { proxyFromDispatch<cadFeatureDefinitionC>(mzIDispatchC(heldDocument)); }),
              "Unknown Dispatch Type");
}

TEST(FeatureOperations, PositionsOwnersListsAndConversionErrors) {
    mzComPtrT<mzIDispatch> csysScript =
        featureScript(L"cadFeatureDefinitionC", L"cadCsysFeatureDefinitionC",
                      {L"Set GetPosition = H0", L"GetOwner = Empty", L"GetGeometry = Empty",
                       L"GetGroupNames = Array(\"g1\", 2)", L"IsPatterned = \"x\"", L"GetFeatureStatus = 4"});
    // The position comes back as an engine matrix object.
    keep(csysScript, 0, variantFromMatrix(translation(10, 20, 30)));
    ProxyPtrT<cadCsysFeatureDefinitionC> csys = proxyFromDispatch<cadCsysFeatureDefinitionC>(mzIDispatchC(csysScript));
    ASSERT_TRUE(csys);
    EXPECT_TRUE(sameMatrix(csys->GetPosition(), translation(10, 20, 30)));
    // Empty answers for the owner and the geometry give null proxies.
    EXPECT_FALSE(csys->GetOwner());
    EXPECT_FALSE(csys->GetGeometry());
    // Each group name keeps its own type, so a number among the strings stays an int.
    EXPECT_EQ(describeAll(csys->GetGroupNames()), (linesT{"string:g1", "int:2"}));
    EXPECT_EQ(csys->GetFeatureStatus(), 4);
    EXPECT_EQ(conversionErrorOf([&] { csys->IsPatterned(); }),
              "Error convert return value in method 'IsPatterned'/Typeconversion");
    EXPECT_EQ(csys->GetObjectType().toStdString(), "cadFeatureDefinitionC");
    // A vector where a matrix was asked for: the all-zero matrix.
    keep(csysScript, 0, vectorValue(1, 2, 3));
    EXPECT_TRUE(sameMatrix(csys->GetPosition(), matrixC4x4<double>()));

    mzComPtrT<mzIDispatch> componentScript = featureScript(
        L"cadFeatureDefinitionC", L"cadComponentFeatureDefinitionC",
        {L"GetReferencedModel = Empty", L"Set GetOwner = H0", L"GetPosition = 5", L"GetRepresentationName = \"Default\""});
    // The owner is typed by its own object type, here a model representation.
    keep(componentScript, 0, mzComVariantC(answersScript({L"GetObjectType = \"cadModelRepresentationC\""})));
    ProxyPtrT<cadComponentFeatureDefinitionC> component =
        proxyFromDispatch<cadComponentFeatureDefinitionC>(mzIDispatchC(componentScript));
    ASSERT_TRUE(component);
    EXPECT_FALSE(component->GetReferencedModel());
    EXPECT_STREQ(classOf(component->GetOwner().get()), "cadModelRepresentationC");
    // A plain number as the position also gives the all-zero matrix.
    EXPECT_TRUE(sameMatrix(component->GetPosition(), matrixC4x4<double>()));
    EXPECT_EQ(component->GetRepresentationName().toStdString(), "Default");
    // An owner that is no model representation ends the operation.
    keep(componentScript, 0, mzComVariantC(answersScript({L"GetObjectType = \"cadDocumentC\""})));
    // Any other object type as the owner throws instead of giving null.
    EXPECT_EQ(cadFailureOf([&] { component->GetOwner(); }), "Unknown Dispatch Type");
}

TEST(FeaturesByName, EntriesOfTheKindAndValuesAsEngineObjects) {
    auto* plane = new nativePlaneFeatureC;
    mzComPtrT<mzIDispatch> heldPlane = holdAsDispatch(plane);
    // The plane kind has neither a GetPoint nor a GetPosition entry.
    EXPECT_NE(callByName(heldPlane.get(), "GetPoint").rc, 0u);
    EXPECT_NE(callByName(heldPlane.get(), "GetPosition").rc, 0u);
    EXPECT_EQ(kindOf(callByName(heldPlane.get(), "GetOffset").result), "double:2.5");
    EXPECT_EQ(textOf(vectorFromVariant(callByName(heldPlane.get(), "GetNormal").result)), "(0, 0, 1)");
    // IsGrouped is not overridden in nativePlaneFeatureC, yet by name it still answers false as
    // "bool:0", and the owner answers empty.
    EXPECT_EQ(kindOf(callByName(heldPlane.get(), "IsGrouped").result), "bool:0");
    EXPECT_EQ(kindOf(callByName(heldPlane.get(), "GetOwner").result), "empty");

    auto* csys = new nativeCsysFeatureC;
    mzComPtrT<mzIDispatch> heldCsys = holdAsDispatch(csys);
    byNameS position = callByName(heldCsys.get(), "GetPosition");
    ASSERT_EQ(position.rc, 0u) << position.description();
    EXPECT_EQ(kindOf(position.result), "object");
    // The csys position leaves as an engine object and reads back equal to the matrix the native
    // returned.
    EXPECT_TRUE(sameMatrix(matrixFromVariant(position.result), translation(1, 2, 3)));

    auto* component = new nativeComponentFeatureC;
    mzComPtrT<mzIDispatch> heldComponent = holdAsDispatch(component);
    EXPECT_EQ(kindOf(callByName(heldComponent.get(), "GetReferencedModel").result), "empty");
    EXPECT_EQ(kindOf(callByName(heldComponent.get(), "GetRepresentationName").result), "string:Default");
}

// ---------------------------------------------------------------------------
// Vectors and matrices

TEST(NativeValues, VectorsAndMatricesMakeTheRoundTripThroughTheEngineObjects) {
    // 1e300 checks that even a very large component survives the trip unchanged.
    const vectorC3d<double> v{1.5, -2, 1e300};
    mzComVariantC vectorObject = variantFromVector(v);
    EXPECT_EQ(kindOf(vectorObject), "object");
    EXPECT_EQ(textOf(vectorFromVariant(vectorObject)), textOf(v));
    const matrixC4x4<double> m = translation(-1, 0.5, 8);
    mzComVariantC matrixObject = variantFromMatrix(m);
    EXPECT_EQ(kindOf(matrixObject), "object");
    EXPECT_TRUE(sameMatrix(matrixFromVariant(matrixObject), m));
    // The native values themselves, without the engine object.
    EXPECT_TRUE(sameMatrix(matrixFromVariant(nativeVariantFromMatrix(m)), m));

    // A vector value made under the engine's vector ID is the same type.
    mzNativeTypeId engineVector = 0;
    // Asks the engine for its vector type id. A value built from that id and the address of v must
    // read back as v.
    ASSERT_EQ(mzComVariantC::nativeTypeId(&engineVector), 0u);
    EXPECT_EQ(vectorTypeId(), engineVector);
    EXPECT_EQ(textOf(vectorFromVariant(mzComVariantC(engineVector, &v))), textOf(v));
    mzComStringC name;
    vectorNativeType().typeName(name);
    EXPECT_EQ(name.toStdString(), "vectorC3d<double>");
    // 24 bytes, three doubles of 8 bytes each.
    EXPECT_EQ(vectorNativeType().size, 24);

    // Anything else: the zero vector, the all-zero matrix.
    for (const mzComVariantC& other : {mzComVariantC(), mzComVariantC("(1, 2, 3)"), mzComVariantC(4), matrixObject}) {
        EXPECT_EQ(textOf(vectorFromVariant(other)), "(0, 0, 0)");
    }
    // Empty, a double and a vector object all give the all-zero matrix.
    for (const mzComVariantC& other : {mzComVariantC(), mzComVariantC(2.5), vectorObject}) {
        EXPECT_TRUE(sameMatrix(matrixFromVariant(other), matrixC4x4<double>()));
    }
}

TEST(NativeValues, TheFirstConversionsOnTwoThreadsAtOnceRegisterEachTypeOnce) {
    // Each test runs in a process of its own: no conversion came before.
    std::atomic<int> ready{0};
    std::vector<std::thread> threads;
    for (int i = 0; i < 4; ++i)
        threads.emplace_back([i, &ready] {
            ++ready;
            while (ready.load() < 4) std::this_thread::yield();
            if (i % 2)
                variantFromVector(vectorC3d<double>{1, 2, 3});
            else
                matrixFromVariant(mzComVariantC());
        });
    for (std::thread& t : threads) t.join();
    int vectors = 0, matrices = 0;
    // Each registration is logged with the type name between bars. Exactly one line per type shows
    // the race registered neither type twice.
    for (const std::string& line : engineCallsSince(0, {"registerNativeType"})) {
        vectors += line.find("|vectorC3d<double>|") != std::string::npos;
        matrices += line.find("|matrixC4x4<double>|") != std::string::npos;
    }
    EXPECT_EQ(vectors, 1);
    EXPECT_EQ(matrices, 1);
    // Both ids are set once the registrations have run.
    EXPECT_NE(vectorTypeId(), 0u);
    EXPECT_NE(matrixTypeId(), 0u);
}

// ---------------------------------------------------------------------------
// The object model's converters

TEST(ModelConverters, FeatureDefinitionsEdgesAndFacesThroughTheObjectAndItemConverters) {
    ProxyPtrT<cadObjectC> feature = proxyFromDispatch<cadObjectC>(
        mzIDispatchC(featureScript(L"cadFeatureDefinitionC", L"cadUnknownFeatureDefinitionC")));
    // An unknown feature kind reached through the root converter also gives the plain wrapper.
    EXPECT_STREQ(classOf(feature.get()), "cadFeatureDefinitionC");

    struct caseS {
        const wchar_t* kind;
        const char* made;
    };
    // A known item kind picks its converter. The edge and face scripts answer no GetEdgeType or
    // GetFaceType, so they end as unknown. A lower-case kind or the base kind gives null, not an
    // exception.
    const caseS cases[] = {
        {L"GetGeometryItemType = \"cadEdgeC\"", "cadUnknownEdgeC"},
        {L"GetGeometryItemType = \"cadFaceC\"", "cadUnknownFaceC"},
        {L"GetGeometryItemType = \"cadVertexC\"", "cadVertexC"},
        {L"GetGeometryItemType = \"cadedgec\"", "null"},
        {L"GetGeometryItemType = \"cadGeometryItemC\"", "null"},
    };
    for (const caseS& c : cases) {
        SCOPED_TRACE(testsupport::narrow(c.kind));
        mzComPtrT<mzIDispatch> item = answersScript({c.kind, L"GetObjectType = \"cadGeometryItemC\""});
        // The item converter and the root converter must agree for every case.
        EXPECT_STREQ(classOf(proxyFromDispatch<cadGeometryItemC>(mzIDispatchC(item)).get()), c.made);
        EXPECT_STREQ(classOf(proxyFromDispatch<cadObjectC>(mzIDispatchC(item)).get()), c.made);
    }
}

}  // namespace
