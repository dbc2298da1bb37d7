// The placement strategies' geometry and relations against the CAD
// stand-in in-process: pre-positioning, axis comparison, relations that the
// stand-in solves, the cylinder and plane at a picked edge, connection point
// planes, unique names and write protection.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "TeskCadComm.h"
#include "TeskCadCommDialogs.h"
#include "TeskCadXchgPlacement.h"
#include "cadNativeTypes.h"
#include "placeDialogStandIn.h"
#include "placementStrategies.h"
#include "placementStrategiesClasses.h"
#include "seApplicationUtils.h"
#include "seCall.h"
#include "sePart.h"
#include "seFaces.h"
#include "seToolsFixture.h"

using namespace setoolstest;
using namespace PlacementStrategies;

namespace {

// Used only for the full turn, 2 * kPi, of the revolved shaft.
constexpr double kPi = 3.14159265358979323846;

// A case for prePositionMatrix. R is a 3x3 row-major turn of the selection, and b is both input
// and output: it is carried by R and made unit. expected is the 4x4 result, with the axes as rows
// and the translation in the last row.
struct matrixCaseS {
    const char* name;
    double R[9];
    vectorC3d<double> v, o, a, b;
    double expected[16];
    vectorC3d<double> expectedB;
};

// Unturned case: v = (1, 0, 0) turns onto b = (0, 2, 0) made unit, so the first row becomes (0, 1,
// 0) and the second (-1, 0, 0). The translation row is o minus a turned: (1, 2, 3) - (0, 0, 5) =
// (1, 2, -2). In the turned case, b = (0, 0, 3) times R's third row (0, -1, 0) gives (0, -3, 0),
// unit (0, -1, 0), so v turns the other way. With v already along b the turn is the identity and
// the translation is o - a = (1, 1, 1).
TEST(PrePositionMatrix, TurnsVOntoTheCarriedBAndMovesAOntoO) {
    const matrixCaseS cases[] = {
        {"unturned selection", {1, 0, 0, 0, 1, 0, 0, 0, 1}, {1, 0, 0}, {1, 2, 3}, {0, 0, 5}, {0, 2, 0},
         {0, 1, 0, 0, -1, 0, 0, 0, 0, 0, 1, 0, 1, 2, -2, 1}, {0, 1, 0}},
        {"selection turned about x", {1, 0, 0, 0, 0, 1, 0, -1, 0}, {1, 0, 0}, {1, 2, 3}, {0, 0, 5}, {0, 0, 3},
         {0, -1, 0, 0, 1, 0, 0, 0, 0, 0, 1, 0, 1, 2, -2, 1}, {0, -1, 0}},
        {"same direction", {1, 0, 0, 0, 1, 0, 0, 0, 1}, {0, 0, 1}, {1, 1, 1}, {0, 0, 0}, {0, 0, 7},
         {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 1, 1, 1, 1}, {0, 0, 1}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        vectorC3d<double> b = c.b;
        double M[16];
        ASSERT_TRUE(prePositionMatrix(c.R, c.v, c.o, c.a, b, M));
        for (int i = 0; i < 16; ++i) EXPECT_NEAR(M[i], c.expected[i], 1e-12) << i;
        EXPECT_NEAR(b.x, c.expectedB.x, 1e-12);
        EXPECT_NEAR(b.y, c.expectedB.y, 1e-12);
        EXPECT_NEAR(b.z, c.expectedB.z, 1e-12);
    }
}

// b = -4v is carried by the identity onto -v, the case where v and b point in opposite directions.
// The checks send v as a row vector through the upper 3x3, expecting -v, and send a = (1, 2, 3)
// through the whole matrix.
TEST(PrePositionMatrix, OppositeDirectionsGiveAHalfTurnWithoutNaN) {
    const double I[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
    const vectorC3d<double> directions[] = {{0, 0, 1}, {1, 0, 0}};
    for (const auto& v : directions) {
        vectorC3d<double> b{-4 * v.x, -4 * v.y, -4 * v.z};
        double M[16];
        ASSERT_TRUE(prePositionMatrix(I, v, {0, 0, 0}, {1, 2, 3}, b, M));
        // v turns onto -v, and a lands on the origin.
        double tx = v.x * M[0] + v.y * M[4] + v.z * M[8], ty = v.x * M[1] + v.y * M[5] + v.z * M[9],
               tz = v.x * M[2] + v.y * M[6] + v.z * M[10];
        EXPECT_NEAR(tx, -v.x, 1e-12);
        EXPECT_NEAR(ty, -v.y, 1e-12);
        EXPECT_NEAR(tz, -v.z, 1e-12);
        // Only the x and z of a's image are asserted, not its y.
        EXPECT_NEAR(1 * M[0] + 2 * M[4] + 3 * M[8] + M[12], 0, 1e-12);
        EXPECT_NEAR(1 * M[2] + 2 * M[6] + 3 * M[10] + M[14], 0, 1e-12);
    }
    // A point at infinity (a cone apex over tan(0)) makes no matrix.
    vectorC3d<double> b{0, 1, 0};
    double M[16];
    // An infinite a makes the call return false, and the test does not look at M.
    EXPECT_FALSE(prePositionMatrix(I, {1, 0, 0}, {0, 0, 0}, {std::numeric_limits<double>::infinity(), 0, 0}, b, M));
}

// The same 4e-7 offset of the base passes with an axis of length 2 but fails with length 10, so
// the accepted offset shrinks as the axis grows. An axis of length 5e-7 fails even with the base
// on it. Opposite directions along one line compare equal; a parallel line or a crossing direction
// does not.
TEST(CompareAxis, TheBasePointLiesOnTheSelectedAxisScaledByItsLength) {
    struct caseS {
        const char* name;
        vectorC3d<double> direction, base, axis, centre;
        bool expected;
    } cases[] = {
        {"axis of length 2, base 4e-7 off", {0, 0, 1}, {4e-7, 0, 3}, {0, 0, 2}, {0, 0, 0}, true},
        {"axis of length 10, base 4e-7 off", {0, 0, 1}, {4e-7, 0, 3}, {0, 0, 10}, {0, 0, 0}, false},
        {"axis of length 5e-7", {0, 0, 1}, {0, 0, 3}, {0, 0, 5e-7}, {0, 0, 0}, false},
        {"opposite directions on one line", {0, 0, -1}, {1, 1, 8}, {0, 0, 1}, {1, 1, 0}, true},
        {"parallel, another line", {0, 0, 1}, {1, 0, 0}, {0, 0, 1}, {0, 0, 0}, false},
        {"crossing directions", {1, 0, 0}, {0, 0, 0}, {0, 0, 1}, {0, 0, 0}, false},
    };
    for (const auto& c : cases) EXPECT_EQ(compareAxis(c.direction, c.base, c.axis, c.centre), c.expected) << c.name;
}

// The rows at indices 4-7 and 8-11, the frame's y and z axes, are negated for any non-zero value,
// here 3 and -1. The x row and the origin (4, 5, 6) stay. With 0 the frame comes back as given.
TEST(ConnectionPointFrame, ANegativeDirectionReversesYAndZAndKeepsXAndTheOrigin) {
    const double frame[16] = {0, 1, 0, 0, -1, 0, 0, 0, 0, 0, 1, 0, 4, 5, 6, 1};
    const double turned[16] = {0, 1, 0, 0, 1, 0, 0, 0, 0, 0, -1, 0, 4, 5, 6, 1};
    for (int negative : {0, 3, -1}) {
        double m[16];
        std::copy(frame, frame + 16, m);
        turnConnectionPointFrame(m, negative);
        for (int i = 0; i < 16; ++i) EXPECT_NEAR(m[i], negative ? turned[i] : frame[i], 1e-12) << negative << " " << i;
    }
}

// Everything after the first comma is kept, later commas included; with no comma the whole text
// comes back.
TEST(ConnectionPointName, TheNameFollowsTheFirstComma) {
    EXPECT_EQ(connectionPointBaseName(mzComStringC("KX,Flansch")), mzComStringC("Flansch"));
    EXPECT_EQ(connectionPointBaseName(mzComStringC("KX,A,B")), mzComStringC("A,B"));
    EXPECT_EQ(connectionPointBaseName(mzComStringC("Flansch")), mzComStringC("Flansch"));
}

// Each test works in a per-process scratch folder. Every file in files is made writable and then
// deleted in TearDown, because the write-protection test may leave a read-only attribute. The
// assembly pointer is dropped before the base TearDown.
class Placement : public toolsFixtureC {
protected:
    void SetUp() override {
        toolsFixtureC::SetUp();
        folder = testsupport::scratchDir(L"placement-" + std::to_wstring(GetCurrentProcessId()));
    }
    void TearDown() override {
        for (const auto& f : files) {
            SetFileAttributesW(f.c_str(), FILE_ATTRIBUTE_NORMAL);
            DeleteFileW(f.c_str());
        }
        assembly = nullptr;
        toolsFixtureC::TearDown();
    }
    // After SaveAs the document is closed with false, so from then on only the returned path is
    // usable.
    std::wstring save(seCom::dispatchPtrT doc, const wchar_t* name) {
        std::wstring full = folder + L"\\" + name;
        seCom::call(doc, did::document::SaveAs, {seCom::bstr(full.c_str())});
        seCom::call(doc, did::document::Close, {seCom::vbool(false)});
        files.push_back(full);
        return full;
    }
    // A coordinate system of that name at the matrix.
    static void addSystem(IDispatch* part, const wchar_t* name, std::initializer_list<double> matrix = {1, 0, 0, 0, 0, 1, 0, 0,
                                                                                                          0, 0, 1, 0, 0, 0, 0, 1}) {
        seCom::dispatchPtrT systems = seCom::getObject(part, did::partDocument::CoordinateSystems);
        seCom::doubleArrayC m(matrix);
        seCom::dispatchPtrT cs = seCom::callObject(systems, did::coordinateSystems::AddByMatrix, {seCom::arrayRef(m.ref())});
        seCom::put(cs, did::coordinateSystem::Name, seCom::bstr(name));
    }
    void newAssembly() { assembly = seCom::dispatchPtrT(add(L"SolidEdge.AssemblyDocument").get()); }
    // A saved assembly of two plain parts and, third, a part carrying the
    // system "Flansch_SYS"; its file, and the plain part's in otherFile.
    std::wstring subAssemblyWithCarrier(const wchar_t* prefix, std::wstring& otherFile) {
        seCom::dispatchPtrT carrier = newPart();
        addSystem(carrier, L"Flansch_SYS");
        std::wstring carrierFile = save(carrier, (std::wstring(prefix) + L"carrier.par").c_str());
        otherFile = save(newPart(), (std::wstring(prefix) + L"other.par").c_str());
        newAssembly();
        place(otherFile);
        place(otherFile);
        place(carrierFile);
        std::wstring subFile = folder + L"\\" + prefix + L"sub.asm";
        seCom::call(assembly, did::document::SaveAs, {seCom::bstr(subFile.c_str())});
        seCom::call(assembly, did::document::Close, {seCom::vbool(false)});
        files.push_back(subFile);
        return subFile;
    }
    // The default matrix is the identity, which puts the occurrence at the assembly's origin.
    seCom::dispatchPtrT place(const std::wstring& file, std::initializer_list<double> matrix = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1,
                                                                                                 0, 0, 0, 0, 1}) {
        seCom::dispatchPtrT occurrences = seCom::getObject(assembly, did::assemblyDocument::Occurrences);
        seCom::doubleArrayC m(matrix);
        return seCom::callObject(occurrences, did::occurrences::AddWithMatrix, {seCom::bstr(file.c_str()), seCom::arrayRef(m.ref())});
    }
    // Passes the occurrence to member 4 of collection 16386, the same collection relationCount
    // counts. The tests ground the picked part, and their pickedBefore checks show it stays where
    // it was.
    void ground(IDispatch* occurrence) {
        seCom::dispatchPtrT relations = seCom::getObject(assembly, 16386);
        seCom::call(relations, 4, {seCom::disp(occurrence)});
    }
    static seCom::dispatchPtrT documentOf(IDispatch* occurrence) {
        return seCom::getObject(occurrence, did::occurrence::OccurrenceDocument);
    }
    static std::vector<double> matrixOf(IDispatch* occurrence) {
        seCom::doubleArrayC m;
        seCom::call(occurrence, did::occurrence::GetMatrix, {seCom::arrayRef(m.ref())});
        return m.values();
    }
    // relation() is 1-based: with before relations, the new one is relation(before + 1).
    long relationCount() { return seCom::toLong(seCom::get(seCom::getObject(assembly, 16386), 3)); }
    seCom::dispatchPtrT relation(long i) { return seCom::callObject(seCom::getObject(assembly, 16386), 0, {seCom::i4(i)}); }

    std::wstring folder;
    std::vector<std::wstring> files;
    seCom::dispatchPtrT assembly;
};

// The plate sits at x = 50, so the top-face point (5, 5, 5) of the part is (55, 5, 5) in the
// assembly. The flange's CP_SYS origin is (3, 4, 1), which at the identity placement is the same
// in the assembly. findCPPlane finds the system by the base name plus "_SYS" and returns its Z
// plane. Both values of isMate must give a relation that holds, move only the flange and leave the
// grounded plate where it was.
TEST_F(Placement, PlanarAlignmentHoldsWithNormalsAlignedOrOppositeAndMovesOnlyTheInsertedPart) {
    std::wstring plateFile = save(plate(false), L"plate.par");
    seCom::dispatchPtrT flange = newPart();
    addSystem(flange, L"CP_SYS", {0, 1, 0, 0, -1, 0, 0, 0, 0, 0, 1, 0, 3, 4, 1, 1});
    std::wstring flangeFile = save(flange, L"flange.par");
    for (bool isMate : {true, false}) {
        SCOPED_TRACE(isMate ? "normals aligned" : "normals opposite");
        newAssembly();
        seCom::dispatchPtrT picked = place(plateFile, {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 50, 0, 0, 1});
        ground(picked);
        seCom::dispatchPtrT inserted = place(flangeFile);
        std::vector<double> pickedBefore = matrixOf(picked);
        std::vector<double> insertedBefore = matrixOf(inserted);

        vectorC3d<double> onTop{5, 5, 5};
        seCom::dispatchPtrT top;
        // The point is given in the part's own coordinates, so the plate's x = 50 placement does
        // not enter the lookup.
        ASSERT_EQ(findPlaneWithPoint(documentOf(picked), onTop, top), 0u);
        vectorC3d<double> normal;
        mzComStringC base("CP");
        seCom::dispatchPtrT cpPlane = findCPPlane(documentOf(inserted), mzComStringC("Z"), base, normal);
        ASSERT_TRUE(cpPlane);
        dispatchT planar = addPlanarAlign(assembly, inserted, cpPlane, picked, top, {55, 5, 5}, {3, 4, 1}, isMate);
        ASSERT_TRUE(planar);
        EXPECT_EQ(sestandin::relationHolds(planar), 1);
        EXPECT_EQ(matrixOf(picked), pickedBefore);
        EXPECT_NE(matrixOf(inserted), insertedBefore);
        seCom::call(assembly, did::document::Close, {seCom::vbool(false)});
    }
}

// The shaft is placed turned and at (7, 7, 7). The axial relation must bring the z row of its
// matrix onto the z axis (|m[10]| = 1) and its origin row to x = 10, y = 5, while the grounded
// plate stays. A plane given as the picked face makes addCylinderRelation raise E_POINTER.
TEST_F(Placement, AnInsertedCylinderIsTiedToAPickedHoleByAnAxialRelation) {
    std::wstring plateFile = save(plate(true), L"holed.par");
    std::wstring shaftFile = save(turnedPart(), L"shaft.par");
    newAssembly();
    seCom::dispatchPtrT picked = place(plateFile);
    ground(picked);
    seCom::dispatchPtrT inserted = place(shaftFile, {1, 0, 0, 0, 0, 0, 1, 0, 0, -1, 0, 0, 7, 7, 7, 1});
    std::vector<double> pickedBefore = matrixOf(picked);
    vectorC3d<double> inHole{12, 5, 2.5}, onShaft{4, 0, 3};
    seCom::dispatchPtrT hole, shaft;
    ASSERT_EQ(findCylinderWithPoint(documentOf(picked), inHole, hole), 0u);
    ASSERT_EQ(findCylinderWithPoint(documentOf(inserted), onShaft, shaft), 0u);
    long before = relationCount();
    mzComStringC msg;
    EXPECT_EQ(TouchSurfaceStrategy::addCylinderRelation(assembly, inserted, shaft, picked, hole, msg), 0u);
    ASSERT_EQ(relationCount(), before + 1);
    EXPECT_EQ(sestandin::relationHolds(relation(before + 1)), 1);
    EXPECT_EQ(matrixOf(picked), pickedBefore);
    // The shaft's axis now runs along z through the hole's centre.
    std::vector<double> m = matrixOf(inserted);
    EXPECT_NEAR(std::fabs(m[10]), 1, 1e-9);
    EXPECT_NEAR(m[12], 10, 1e-9);
    EXPECT_NEAR(m[13], 5, 1e-9);

    // A plane is no cylinder: the caller gets E_POINTER.
    vectorC3d<double> onTop{1, 1, 5};
    seCom::dispatchPtrT top;
    ASSERT_EQ(findPlaneWithPoint(documentOf(picked), onTop, top), 0u);
    try {
        TouchSurfaceStrategy::addCylinderRelation(assembly, inserted, shaft, picked, top, msg);
        ADD_FAILURE() << "no error";
    } catch (const _com_error& e) {
        EXPECT_EQ(e.Error(), E_POINTER);
    }
}

// Both cones are made with the same parameter 0.5, and the picked one is turned so its axis runs
// along x. Apex to apex means the inserted occurrence ends with exactly the picked one's matrix,
// checked to 1e-9.
TEST_F(Placement, ConesMeetApexToApexAndRefuseDifferentHalfAngles) {
    std::wstring insertedFile = save(conePart(0.5), L"cone-a.par");
    std::wstring pickedFile = save(conePart(0.5), L"cone-b.par");
    newAssembly();
    // The picked cone's axis runs along x, its occurrence moved by (100, 0, 0).
    seCom::dispatchPtrT picked = place(pickedFile, {0, 0, -1, 0, 0, 1, 0, 0, 1, 0, 0, 0, 100, 0, 0, 1});
    ground(picked);
    seCom::dispatchPtrT inserted = place(insertedFile);
    vectorC3d<double> onCone{2.5, 0, 1};
    seCom::dispatchPtrT insCone, selCone;
    ASSERT_EQ(findConeWithPoint(documentOf(inserted), onCone, insCone), 0u);
    ASSERT_EQ(findConeWithPoint(documentOf(picked), onCone, selCone), 0u);

    mzComStringC msg;
    ASSERT_EQ(TouchSurfaceStrategy::addConeRelation(assembly, inserted, insCone, picked, selCone, msg), 0u);
    std::vector<double> m = matrixOf(inserted);
    const double expected[16] = {0, 0, -1, 0, 0, 1, 0, 0, 1, 0, 0, 0, 100, 0, 0, 1};
    for (int i = 0; i < 16; ++i) EXPECT_NEAR(m[size_t(i)], expected[i], 1e-9) << i;
    // Axial (turned with "Orientation" 1) and tangent.
    long count = relationCount();
    // At least the ground, the axial and the tangent relation. The axial relation is read at count
    // - 1.
    ASSERT_GE(count, 3);
    seCom::dispatchPtrT axial = relation(count - 1);
    EXPECT_EQ(sestandin::relationHolds(axial), 1);
    TeskCadWin::invokeHelperC helper;
    long orientation = 0;
    EXPECT_EQ(helper.getProperty(axial.GetInterfacePtr(), "Orientation", orientation), 0);
    EXPECT_EQ(orientation, 1);
    // The tangent relation took both points by reference, as it declares
    // them; the 16-bit 0 by value converts to its Boolean.
    const sestandin::seJournalEntryS* tangent = nullptr;
    auto entries = seJournalC::instance().entries();
    for (const auto& e : entries)
        if (e.objectClass == L"Relations3d" && e.member == L"AddTangent") tangent = &e;
    ASSERT_TRUE(tangent);
    EXPECT_EQ(tangent->result, S_OK);
    ASSERT_EQ(tangent->args.size(), 6u);
    // The expected variant type of each argument: two objects, two double arrays by reference, a
    // double and a 16-bit integer. offDeclaration is expected to be empty.
    const VARTYPE shape[6] = {VT_DISPATCH, VT_DISPATCH, VT_ARRAY | VT_R8 | VT_BYREF, VT_ARRAY | VT_R8 | VT_BYREF, VT_R8, VT_I2};
    for (size_t i = 0; i < 6; ++i) EXPECT_EQ(tangent->args[i].vt, shape[i]) << "argument " << i + 1;
    EXPECT_EQ(tangent->offDeclaration, L"");
    {
        // The points by value are refused before the relation is looked at.
        sestandin::seShapeProbeC probe;
        seCom::doubleArrayC p1{0, 0, 0}, p2{0, 0, 0};
        try {
            seCom::call(seCom::getObject(assembly, did::assemblyDocument::Relations3d), did::relations3d::AddTangent,
                        {seCom::disp(nullptr), seCom::disp(nullptr), seCom::arrayOf(p1.get()), seCom::arrayOf(p2.get()),
                         seCom::r8(0), seCom::i2(0)});
            ADD_FAILURE() << "points by value taken";
        } catch (const _com_error& e) {
            EXPECT_EQ(e.Error(), DISP_E_TYPEMISMATCH);
        }
        EXPECT_EQ(relationCount(), count);
    }

    // A refused tangent: 1 with its text, the axial relation stays.
    fail(L"Relations3d", L"AddTangent");
    msg = mzComStringC();
    EXPECT_EQ(TouchSurfaceStrategy::addConeRelation(assembly, inserted, insCone, picked, selCone, msg), 1u);
    EXPECT_FALSE(msg.isEmpty());
    EXPECT_EQ(msg, translateAddinString("Tangentiale Beziehungen konnten nicht erstellt werden"));
    EXPECT_EQ(relationCount(), count + 1);
}

// conePart is given the tangent of each half angle. 0.3000015 differs from 0.3 by 1.5e-6 and is
// refused with Msg_placement_034 and no relation. 0.3000004 differs by 4e-7 and gets two
// relations.
TEST_F(Placement, ConeHalfAnglesMustAgreeWithinAMillionth) {
    struct caseS {
        double second;
        unsigned expected;
    } cases[] = {{0.3000015, 1u}, {0.3000004, 0u}};
    std::wstring firstFile = save(conePart(std::tan(0.3)), L"cone-0.par");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.second);
        // Both rounds save to cone-1.par, each time from a new part that is closed after saving.
        std::wstring secondFile = save(conePart(std::tan(c.second)), L"cone-1.par");
        newAssembly();
        seCom::dispatchPtrT picked = place(secondFile);
        ground(picked);
        seCom::dispatchPtrT inserted = place(firstFile);
        vectorC3d<double> onCone{2 + std::tan(0.3), 0, 1};
        vectorC3d<double> onOther{2 + std::tan(c.second), 0, 1};
        seCom::dispatchPtrT insCone, selCone;
        ASSERT_EQ(findConeWithPoint(documentOf(inserted), onCone, insCone), 0u);
        ASSERT_EQ(findConeWithPoint(documentOf(picked), onOther, selCone), 0u);
        long before = relationCount();
        mzComStringC msg;
        EXPECT_EQ(TouchSurfaceStrategy::addConeRelation(assembly, inserted, insCone, picked, selCone, msg), c.expected);
        if (c.expected) {
            EXPECT_EQ(msg, TeskCadComm::translateResourceText(mzComStringC("Msg_placement_034"), TeskCadComm::getUserApplicationName()));
            EXPECT_EQ(relationCount(), before);
        } else {
            EXPECT_EQ(relationCount(), before + 2);
        }
        seCom::call(assembly, did::document::Close, {seCom::vbool(false)});
    }
}

// The circle on the top face at (12, 5, 5) is the rim of the hole. getCylinderAndPlane must return
// the hole's cylinder and the top plane, the same objects the point lookups return, and
// getPlaneOfEdge must return that same top plane.
TEST_F(Placement, APickedHoleEdgeGivesItsCylinderAndTheFaceHoldingItsCircle) {
    seCom::dispatchPtrT part = plate(true);
    vectorC3d<double> onRim{12, 5, 5};
    seCom::dispatchPtrT rim = findCircleWithPoint(part, onRim);
    ASSERT_TRUE(rim);
    seCom::dispatchPtrT plane;
    seCom::dispatchPtrT cylinder = ConstrainByCylinderStrategy::getCylinderAndPlane(rim, plane);
    ASSERT_TRUE(cylinder);
    vectorC3d<double> inHole{12, 5, 2.5}, onTop{1, 1, 5};
    seCom::dispatchPtrT hole, top;
    ASSERT_EQ(findCylinderWithPoint(part, inHole, hole), 0u);
    ASSERT_EQ(findPlaneWithPoint(part, onTop, top), 0u);
    EXPECT_TRUE(seCom::sameObject(cylinder, hole));
    EXPECT_TRUE(seCom::sameObject(plane, top));
    seCom::dispatchPtrT first;
    getPlaneOfEdge(rim, first);
    EXPECT_TRUE(seCom::sameObject(first, top));

    // The normal of the top face at its parameters (0, 0).
    vectorC3d<double> normal;
    // getFaceNormal returns true for the top; only the size of z is checked, not its sign.
    EXPECT_TRUE(getFaceNormal(top, normal));
    EXPECT_NEAR(std::fabs(normal.z), 1, 1e-12);

    // A straight edge has no circle.
    vectorC3d<double> onSide{5, 0, 5};
    // A straight side edge has no circle, so getCylinderAndPlane raises E_POINTER instead of
    // returning an empty pointer.
    seCom::dispatchPtrT straight = findEdgeWithPoint(part, onSide);
    ASSERT_TRUE(straight);
    try {
        ConstrainByCylinderStrategy::getCylinderAndPlane(straight, plane);
        ADD_FAILURE() << "no error";
    } catch (const _com_error& e) {
        EXPECT_EQ(e.Error(), E_POINTER);
    }
}

// The part holds "flansch_SYS" first, then two "Flansch_SYS" at z = 9 and z = 20. Only upper-case
// X, Y and Z are axes, and for them the normal is the matching unit axis of the identity frame.
// For "y" and "W" no plane comes back and the normal keeps its (7, 7, 7).
TEST_F(Placement, TheConnectionPointPlaneIsFoundByItsExactNameAndAxis) {
    seCom::dispatchPtrT part = newPart();
    addSystem(part, L"flansch_SYS");
    addSystem(part, L"Flansch_SYS", {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 9, 1});
    addSystem(part, L"Flansch_SYS", {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 20, 1});
    struct caseS {
        const char* axis;
        bool found;
        vectorC3d<double> normal;
    } cases[] = {{"X", true, {1, 0, 0}}, {"Y", true, {0, 1, 0}}, {"Z", true, {0, 0, 1}}, {"y", false, {7, 7, 7}}, {"W", false, {7, 7, 7}}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.axis);
        vectorC3d<double> normal{7, 7, 7};
        seCom::dispatchPtrT plane = findCPPlane(part, mzComStringC(c.axis), mzComStringC("Flansch"), normal);
        EXPECT_EQ(bool(plane), c.found);
        EXPECT_EQ(normal.x, c.normal.x);
        EXPECT_EQ(normal.y, c.normal.y);
        EXPECT_EQ(normal.z, c.normal.z);
        if (plane && std::string(c.axis) == "Z") {
            // The lower-numbered of the two systems of that name.
            seCom::doubleArrayC root;
            seCom::call(seCom::getObject(plane, did::face::Geometry), did::geometry::PlaneRootPoint, {seCom::arrayRef(root.ref())});
            EXPECT_EQ(root.at(2), 9);
        }
    }
    // Only a system of another case: nothing.
    seCom::dispatchPtrT other = newPart();
    addSystem(other, L"flansch_SYS");
    vectorC3d<double> normal;
    // The lower-case system alone is no match, because the name is compared with case.
    EXPECT_FALSE(findCPPlane(other, mzComStringC("Z"), mzComStringC("Flansch"), normal));
}

// The top assembly holds the plain part first and the sub-assembly second, so path entries are
// zero-based. {1, 2} means the sub-assembly and then its third occurrence, the carrier. cpOcc is
// the top-level occurrence the path enters, and it is returned even when its part has no plane.
// With an empty path neither cpOcc nor insFace is set.
TEST_F(Placement, AComponentPathLeadsThroughThePlacedAssemblyToTheConnectionPointsPart) {
    std::wstring otherFile;
    std::wstring subFile = subAssemblyWithCarrier(L"", otherFile);
    newAssembly();
    place(otherFile);
    seCom::dispatchPtrT sub = place(subFile);
    seCom::dispatchPtrT placed = assembly;

    struct caseS {
        const char* name;
        std::vector<int> path;
        const char* axis;
        unsigned result;
        long cpOcc;  // 1-based, 0 for none
    } cases[] = {
        {"top occurrence 2, its third", {1, 2}, "Z", 0u, 2},
        {"its first holds no such system", {1, 0}, "Z", 1u, 2},
        {"lower-case axis", {1, 2}, "z", 1u, 2},
        {"empty path", {}, "Z", 1u, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        dispatchT cpOcc, insFace;
        EXPECT_EQ(planeFromComponentPath(placed, c.path, mzComStringC(c.axis), mzComStringC("Flansch"), cpOcc, insFace), c.result);
        EXPECT_EQ(bool(insFace), c.result == 0);
        if (c.cpOcc)
            EXPECT_TRUE(seCom::sameObject(cpOcc, c.cpOcc == 2 ? sub : seCom::dispatchPtrT()));
        else
            EXPECT_FALSE(cpOcc);
    }
}

// A document opened read-only is asked for write access. When access is granted it counts as
// unprotected and ReadOnly reads 0 again. A read-only file attribute or a failing SeekWriteAccess
// counts as protected. Status 3 or 4 counts as protected without ReadOnly being read at all.
TEST_F(Placement, WriteProtectionAsksForWriteAccessFirst) {
    std::wstring file = save(newPart(), L"guarded.par");
    seCom::dispatchPtrT doc = seCom::callObject(docs.get(), did::documents::Open, {seCom::bstr(file.c_str())});
    ASSERT_TRUE(doc);
    EXPECT_FALSE(isWriteProtected(doc));
    seCom::put(doc, did::document::ReadOnly, seCom::vbool(true));
    EXPECT_FALSE(isWriteProtected(doc));  // access granted
    EXPECT_EQ(seCom::toLong(seCom::get(doc, did::document::ReadOnly)), 0);

    seCom::put(doc, did::document::ReadOnly, seCom::vbool(true));
    SetFileAttributesW(file.c_str(), FILE_ATTRIBUTE_READONLY);
    EXPECT_TRUE(isWriteProtected(doc));
    SetFileAttributesW(file.c_str(), FILE_ATTRIBUTE_NORMAL);

    fail(L"PartDocument", L"SeekWriteAccess");
    EXPECT_TRUE(isWriteProtected(doc));
    seJournalC::instance().clearFailures();

    seCom::put(doc, did::document::ReadOnly, seCom::vbool(false));
    for (long status : {3L, 4L}) {
        seCom::put(doc, did::document::Status, seCom::i4(status));
        clearJournal();
        EXPECT_TRUE(isWriteProtected(doc));
        for (const auto& line : calls()) EXPECT_EQ(line.find(L"ReadOnly"), std::wstring::npos) << "status " << status;
    }
}

// setInsertionGroundRelations sets how many relations the insertion attaches. For attached = 2 the
// count is 2 + 2 - 1 = 3: one relation stays on the occurrence and the journal holds one Delete.
TEST_F(Placement, InsertionRemovesTheRelationsSolidEdgeAttachedOnInsertion) {
    std::wstring plateFile = save(plate(false), L"base.par");
    std::wstring flangeFile = save(newPart(), L"inserted.par");
    // Deleting by ascending index moves later relations up: of two attached,
    // the second stays.
    struct caseS {
        int attached, deleted;
    } cases[] = {{0, 0}, {1, 1}, {2, 1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.attached);
        newAssembly();
        ground(place(plateFile));
        ground(place(plateFile));
        sestandin::setInsertionGroundRelations(c.attached);
        clearJournal();
        dispatchT occurrence = insertPlacedFile(assembly, mzComStringC(flangeFile.c_str()), application(), {});
        // Reset before the ASSERT, so a failing row does not leave later tests with another count.
        sestandin::setInsertionGroundRelations(1);
        ASSERT_TRUE(occurrence);
        EXPECT_EQ(relationCount(), 2 + c.attached - c.deleted);
        EXPECT_EQ(seCom::toLong(seCom::get(seCom::getObject(occurrence, 17), 3)), c.attached - c.deleted);
        int deleted = 0;
        // Counts the GroundRelation3d journal lines that begin with Delete.
        for (const auto& line : calls({L"GroundRelation3d"})) deleted += line.rfind(L"Delete", 0) == 0;
        EXPECT_EQ(deleted, c.deleted);
        seCom::call(assembly, did::document::Close, {seCom::vbool(false)});
    }
    // No assembly to insert into, or a file that cannot be read: nothing,
    // and the status line says so.
    const std::wstring targets[] = {L"part", L"missing file"};
    for (const auto& target : targets) {
        SCOPED_TRACE(std::string(target.begin(), target.end()));
        seCom::dispatchPtrT doc;
        std::wstring file = flangeFile;
        if (target == L"part") {
            doc = newPart();
        } else {
            newAssembly();
            doc = assembly;
            file = folder + L"\\nothing.par";
        }
        EXPECT_FALSE(insertPlacedFile(doc, mzComStringC(file.c_str()), application(), {}));
        mzComStringC expected =
            TeskCadComm::translateResourceText(mzComStringC("Msg_placement_025"), TeskCadComm::getUserApplicationName()) + ": " + mzComStringC(file.c_str());
        EXPECT_EQ(mzComStringC(app->statusText().c_str()), expected);
    }
}

// The active document decides. A new part is a target, also after its type is set to 8. An empty
// assembly is not, but with two occurrences and type 10 it is. An added draft is not, and a null
// application raises E_POINTER.
TEST_F(Placement, APlacementTargetIsAPartOrAnAssemblyWithOccurrences) {
    std::wstring plateFile = save(plate(false), L"target.par");
    seCom::dispatchPtrT part = newPart();
    EXPECT_TRUE(hasPlacementTargetIn(application()));
    ASSERT_TRUE(sestandin::setDocumentType(part, 8));
    EXPECT_TRUE(hasPlacementTargetIn(application()));
    newAssembly();
    EXPECT_FALSE(hasPlacementTargetIn(application()));
    place(plateFile);
    place(plateFile);
    ASSERT_TRUE(sestandin::setDocumentType(assembly, 10));
    EXPECT_TRUE(hasPlacementTargetIn(application()));
    add(L"SolidEdge.DraftDocument");
    EXPECT_FALSE(hasPlacementTargetIn(application()));
    try {
        hasPlacementTargetIn(nullptr);
        ADD_FAILURE() << "no error";
    } catch (const _com_error& e) {
        EXPECT_EQ(e.Error(), E_POINTER);
    }
}

// The groups are "Pattern 1", "pattern 2" and "Pattern 3", and the third argument is the first
// number tried. From 1, "Pattern 1" is taken and "Pattern 2" is free, because "pattern 2" differs
// in case. From 3, "Pattern 3" is taken and 4 is free. "pattern" from 1 finds "pattern 1" free.
TEST_F(Placement, AUniqueNameTakesTheFirstFreeNumberComparingCase) {
    seCom::dispatchPtrT part = plate(false);
    seCom::dispatchPtrT models = seCom::getObject(part, did::partDocument::Models);
    seCom::dispatchPtrT model = seCom::objectOf(seCom::invoke(models, 0, DISPATCH_METHOD | DISPATCH_PROPERTYGET, {seCom::i4(1)}));
    seCom::dispatchPtrT groups = seCom::getObject(model, did::partFeatures::Groups);
    seCom::dispatchPtrT face = itemOf(bodyFaces(part, 1), 1);
    // Each group holds the plate's first body face, passed as a one-element object array by
    // reference.
    for (const wchar_t* name : {L"Pattern 1", L"pattern 2", L"Pattern 3"}) {
        seCom::safeArrayOwnerS objects{SafeArrayCreateVector(VT_DISPATCH, 0, 1)};
        long k = 0;
        SafeArrayPutElement(objects.array, &k, face.GetInterfacePtr());
        seCom::dispatchPtrT group =
            seCom::callObject(groups, did::partFeatures::AddGroup, {seCom::i4(1), seCom::objectArrayRef(&objects.array)});
        seCom::put(group, did::group::Name, seCom::bstr(name));
    }
    EXPECT_EQ(SEBaseStrategy::makeUniqueName(mzComStringC("Pattern"), groups, 1), mzComStringC("Pattern 2"));
    EXPECT_EQ(SEBaseStrategy::makeUniqueName(mzComStringC("Pattern"), groups, 3), mzComStringC("Pattern 4"));
    EXPECT_EQ(SEBaseStrategy::makeUniqueName(mzComStringC("pattern"), groups, 1), mzComStringC("pattern 1"));
}

// The property 24753 goes from 1 to 2 on the active part. With an assembly active the call only
// has to return; no value is checked.
TEST_F(Placement, TheModelingModeOfAnActivePartBecomesOrdered) {
    seCom::dispatchPtrT part = newPart();
    seCom::put(part, 24753, seCom::i4(1));
    changeModelingMode(application());
    EXPECT_EQ(seCom::toLong(seCom::get(part, 24753)), 2);
    // An assembly is left alone; no application raises E_POINTER.
    newAssembly();
    changeModelingMode(application());
    try {
        changeModelingMode(nullptr);
        ADD_FAILURE() << "no error";
    } catch (const _com_error& e) {
        EXPECT_EQ(e.Error(), E_POINTER);
    }
}

// --- The placement's parameters, read from a placement of the dialog ------------------------------

// The parameter of the placement by name.
cadPlacementParameterC parameterOf(cadPlacementC& placement, const char* name) {
    cadPlacementParameterC parameter;
    // The result of GetParameter is ignored, so a missing name yields a default-constructed
    // parameter.
    placement.GetParameter(mzComStringC(name), parameter);
    return parameter;
}

mzComStringC parameterText(cadPlacementC& placement, const char* name) {
    mzComVariantC value;
    // Reads the value of the named parameter as text; the tests use it for DirectionName.
    parameterOf(placement, name).GetValue(value);
    return value.asString();
}

// The first four rows give the position as a native variant and the last as the engine's matrix
// object, and both forms are read. DirectionNegative turns the frame when it is a non-zero number
// (3 or 1). It does not when it is 0, text or absent.
TEST(ConnectionPointFromPlacement, TheFrameComesFromThePositionAndANegativeDirectionTurnsIt) {
    TeskCadProxies::matrixC4x4<double> frame;
    const double rows[16] = {0, 1, 0, 0, -1, 0, 0, 0, 0, 0, 1, 0, 4, 5, 6, 1};
    const double turned[16] = {0, 1, 0, 0, 1, 0, 0, 0, 0, 0, -1, 0, 4, 5, 6, 1};
    std::copy(rows, rows + 16, frame.m);
    struct caseS {
        const char* name;
        mzComVariantC position;
        mzComVariantC negative;  // empty: no such parameter
        bool turns;
    };
    const caseS cases[] = {
        {"DirectionNegative 0", TeskCadProxies::nativeVariantFromMatrix(frame), mzComVariantC(0), false},
        {"DirectionNegative 3", TeskCadProxies::nativeVariantFromMatrix(frame), mzComVariantC(3), true},
        {"DirectionNegative no number", TeskCadProxies::nativeVariantFromMatrix(frame), mzComVariantC("left"), false},
        {"no DirectionNegative", TeskCadProxies::nativeVariantFromMatrix(frame), mzComVariantC(), false},
        {"the engine's matrix object", TeskCadProxies::variantFromMatrix(frame), mzComVariantC(1), true},
    };
    for (const caseS& c : cases) {
        SCOPED_TRACE(c.name);
        placementtest::placementStandInC standIn;
        standIn.type("TVN_CP_PLACE_PA").parameter("ConnectionPointPositionInWorld", c.position);
        if (!c.negative.isEmpty()) standIn.parameter("DirectionNegative", c.negative);
        cadPlacementC placement(standIn.object());
        TeskCadProxies::matrixC4x4<double> out;
        ASSERT_EQ(getConnectionPointMatrix(placement, out), 0u);
        for (int i = 0; i < 16; ++i) EXPECT_NEAR(out.m[i], c.turns ? turned[i] : rows[i], 1e-12) << i;
    }
    // Without a position the caller's matrix stays.
    placementtest::placementStandInC standIn;
    standIn.parameter("DirectionNegative", mzComVariantC(1));
    cadPlacementC placement(standIn.object());
    TeskCadProxies::matrixC4x4<double> out;
    out.m[5] = 7;
    EXPECT_EQ(getConnectionPointMatrix(placement, out), 1u);
    EXPECT_EQ(out.m[5], 7);
    EXPECT_EQ(out.m[0], 0);
}

// For a part document the placement's path is never read, since no ComponentPath call reaches the
// placement. cpOcc stays empty, and getOccFromParams returns 0 with no occurrence. The point name
// is taken after its comma. "y", a part holding only "flansch_SYS", and a placement without
// PointName all give 1 and no face.
TEST_F(Placement, ThePointNameOfThePlacementSeeksItsSystemOnAPlacedPartWhateverThePath) {
    seCom::dispatchPtrT part = newPart();
    addSystem(part, L"flansch_SYS");
    addSystem(part, L"Flansch_SYS", {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 9, 1});
    seCom::dispatchPtrT lowerOnly = newPart();
    addSystem(lowerOnly, L"flansch_SYS");
    struct caseS {
        const char* name;
        IDispatch* doc;
        const char* pointName;  // null: the placement has none
        const char* direction;
        unsigned result;
    } cases[] = {
        {"the name after the comma, axis Z", part, "KX,Flansch", "Z", 0u},
        {"axis y in lower case", part, "KX,Flansch", "y", 1u},
        {"only a system of another case", lowerOnly, "KX,Flansch", "Z", 1u},
        {"no point name", part, nullptr, "Z", 1u},
    };
    for (const caseS& c : cases) {
        SCOPED_TRACE(c.name);
        placementtest::placementStandInC standIn;
        standIn.type("TVN_CP_PLACE_PA").parameter("DirectionName", mzComVariantC(c.direction)).path({0, 2});
        if (c.pointName) standIn.parameter("PointName", mzComVariantC(c.pointName));
        cadPlacementC placement(standIn.object());
        cadPlacementParameterC pointName = parameterOf(placement, "PointName");
        dispatchT cpOcc, insFace;
        EXPECT_EQ(getPlaneFromParams(c.doc, cpOcc, placement, pointName, parameterText(placement, "DirectionName"), insFace), c.result);
        EXPECT_EQ(bool(insFace), c.result == 0);
        EXPECT_FALSE(cpOcc);
        if (insFace) {
            seCom::doubleArrayC root;
            seCom::call(seCom::getObject(insFace, did::face::Geometry), did::geometry::PlaneRootPoint, {seCom::arrayRef(root.ref())});
            EXPECT_EQ(root.at(2), 9) << "the system of that exact name";
        }
        for (const std::string& call : standIn.calls())
            EXPECT_EQ(call.find("ComponentPath"), std::string::npos) << "a placed part ignores the path: " << call;
        dispatchT occ;
        EXPECT_EQ(getOccFromParams(c.doc, occ, placement), 0u);
        EXPECT_FALSE(occ);
    }
}

// Here the sub-assembly is placed first, so the path's first entry is 0. {0, 0} reaches an
// occurrence without the system and gives 1 and no face, but cpOcc is still the sub-assembly.
// getOccFromParams returns 0 in every row: it gives the path's first occurrence, or none for an
// empty path.
TEST_F(Placement, ThePlacementsPathChoosesTheOccurrenceAndTheSubOccurrenceHoldingTheSystem) {
    std::wstring otherFile;
    std::wstring subFile = subAssemblyWithCarrier(L"path-", otherFile);
    newAssembly();
    seCom::dispatchPtrT sub = place(subFile);
    place(otherFile);
    seCom::dispatchPtrT placed = assembly;

    struct caseS {
        const char* name;
        std::vector<int> path;
        unsigned result;
        bool cpOccIsSub;
    } cases[] = {
        {"first occurrence, its third", {0, 2}, 0u, true},
        {"first occurrence, its first", {0, 0}, 1u, true},
        {"empty path", {}, 1u, false},
    };
    for (const caseS& c : cases) {
        SCOPED_TRACE(c.name);
        placementtest::placementStandInC standIn;
        standIn.type("TVN_CP_PLACE_PA").parameter("PointName", mzComVariantC("KX,Flansch")).path(c.path);
        cadPlacementC placement(standIn.object());
        cadPlacementParameterC pointName = parameterOf(placement, "PointName");
        dispatchT cpOcc, insFace;
        EXPECT_EQ(getPlaneFromParams(placed, cpOcc, placement, pointName, mzComStringC("Z"), insFace), c.result);
        EXPECT_EQ(bool(insFace), c.result == 0);
        EXPECT_EQ(bool(cpOcc), c.cpOccIsSub);
        if (cpOcc) {
            EXPECT_TRUE(seCom::sameObject(cpOcc, sub));
        }
        dispatchT occ;
        EXPECT_EQ(getOccFromParams(placed, occ, placement), 0u);
        EXPECT_EQ(bool(occ), c.cpOccIsSub);
        if (occ) {
            EXPECT_TRUE(seCom::sameObject(occ, sub));
        }
    }
}

// Two cylinders share the z axis, with radii 4 and 2 per the profile. The faces are walked in the
// query's own order and the cylinders kept as they are found, so cylinders[0] is simply the first
// one, whatever its radius.
TEST_F(Placement, OfTwoCylindersOnTheConnectionAxisTheFirstOfTheFaceQueryIsTaken) {
    // A stepped shaft turned about z: radius 4 up to z = 6, radius 2 up to 10.
    seCom::dispatchPtrT part = newPart();
    seCom::dispatchPtrT profile = profileOn(part, 3);
    line(profile, 0, 0, 4, 0);
    line(profile, 4, 0, 4, -6);
    line(profile, 4, -6, 2, -6);
    line(profile, 2, -6, 2, -10);
    line(profile, 2, -10, 0, -10);
    seCom::dispatchPtrT a = axis(profile, 0, 0, 0, -10);
    seCom::callObject(seCom::getObject(part, did::partDocument::Models), did::models::AddFiniteRevolvedProtrusion,
                      revolutionArgs(profile, a, 1, 2 * kPi));
    releaseProfiles();
    std::wstring shaftFile = save(part, L"stepped.par");
    newAssembly();
    seCom::dispatchPtrT shaft = place(shaftFile, {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 30, 0, 0, 1});

    // The cylinders of the face query, in its order.
    seCom::dispatchPtrT faces = bodyFaces(documentOf(shaft), 10);
    std::vector<seCom::dispatchPtrT> cylinders;
    for (long i = 1; i <= seCom::toLong(seCom::get(faces, 23)); ++i) {
        seCom::dispatchPtrT face = itemOf(faces, i);
        if (seCom::queryDispatch(seCom::getObject(face, did::face::Geometry), SolidEdgeGeometry::IID_Cylinder))
            cylinders.push_back(face);
    }
    ASSERT_EQ(cylinders.size(), 2u) << "both steps are cylinders on the axis";

    seCom::doubleArrayC zAxis({0, 0, 1}), origin({0, 0, 0}), aside({1, 0, 0});
    dispatchT found;
    // The shaft sits at x = 30 in the assembly, yet the axis through the origin finds it, so axis
    // and offset are taken in the part's own coordinates. An offset of 1 along x finds nothing and
    // leaves the result unset.
    EXPECT_EQ(getCylinderFromAxisAndOffset(shaft, zAxis.get(), origin.get(), found), 0u);
    EXPECT_TRUE(seCom::sameObject(found, cylinders[0]));
    dispatchT none;
    EXPECT_EQ(getCylinderFromAxisAndOffset(shaft, zAxis.get(), aside.get(), none), 1u) << "no cylinder on a line beside the axis";
    EXPECT_FALSE(none);
}

// --- Relations in the assembly's file -------------------------------------------------------

TEST_F(Placement, AnAssemblysRelationsComeBackWithItsFile) {
    // Relation 1 is the ground, 2 the axial relation made below and 3 the planar one. After the
    // assembly is saved and reopened the same three come back in that order and still hold. The
    // value put on relation 2 and the occurrences' matrices are unchanged.
    std::wstring plateFile = save(plate(true), L"kept-holed.par");
    std::wstring shaftFile = save(turnedPart(), L"kept-shaft.par");
    std::wstring flangeFile = save(plate(false), L"kept-plate.par");
    newAssembly();
    seCom::dispatchPtrT picked = place(plateFile);
    ground(picked);
    seCom::dispatchPtrT shaft = place(shaftFile, {1, 0, 0, 0, 0, 0, 1, 0, 0, -1, 0, 0, 7, 7, 7, 1});
    seCom::dispatchPtrT inserted = place(flangeFile);
    vectorC3d<double> inHole{12, 5, 2.5}, onShaft{4, 0, 3}, onTop{1, 1, 5};
    seCom::dispatchPtrT hole, shaftFace, top;
    ASSERT_EQ(findCylinderWithPoint(documentOf(picked), inHole, hole), 0u);
    ASSERT_EQ(findCylinderWithPoint(documentOf(shaft), onShaft, shaftFace), 0u);
    ASSERT_EQ(findPlaneWithPoint(documentOf(picked), onTop, top), 0u);
    mzComStringC msg;
    ASSERT_EQ(TouchSurfaceStrategy::addCylinderRelation(assembly, shaft, shaftFace, picked, hole, msg), 0u);
    // The axial relation is relation 2 because the ground relation came first.
    seCom::put(relation(2), 1092, seCom::i4(1));
    // The second plate's bottom on the first one's top, normals opposite:
    // after reopening the relation must still read so.
    vectorC3d<double> onBottom{1, 1, 0};
    seCom::dispatchPtrT bottom;
    ASSERT_EQ(findPlaneWithPoint(documentOf(inserted), onBottom, bottom), 0u);
    ASSERT_TRUE(addPlanarAlign(assembly, inserted, bottom, picked, top, {1, 1, 5}, {1, 1, 0}, false));
    ASSERT_EQ(sestandin::relationHolds(relation(3)), 1);
    ASSERT_EQ(relationCount(), 3);
    const std::vector<double> shaftAt = matrixOf(shaft), flangeAt = matrixOf(inserted);

    std::wstring file = folder + L"\\kept.asm";
    seCom::call(assembly, did::document::SaveAs, {seCom::bstr(file.c_str())});
    seCom::call(assembly, did::document::Close, {seCom::vbool(false)});
    files.push_back(file);
    // Reassigning assembly to the reopened document lets relationCount, relation() and TearDown
    // work on it.
    assembly = seCom::callObject(docs.get(), did::documents::Open, {seCom::bstr(file.c_str())});
    ASSERT_TRUE(assembly);

    ASSERT_EQ(relationCount(), 3);
    EXPECT_EQ(sestandin::relationHolds(relation(1)), -1) << "the ground relation";
    EXPECT_EQ(sestandin::relationHolds(relation(2)), 1) << "the axial relation, between the same faces";
    EXPECT_EQ(sestandin::relationHolds(relation(3)), 1) << "the planar relation, normals still opposite";
    EXPECT_EQ(seCom::toLong(seCom::get(relation(2), 1092)), 1) << "the orientation";
    EXPECT_TRUE(seCom::queryDispatch(relation(3), SolidEdgeAssembly::IID_PlanarRelation3d)) << "a planar relation";
    seCom::dispatchPtrT occurrences = seCom::getObject(assembly, did::assemblyDocument::Occurrences);
    // Items are taken by 1-based index in the order they were placed: 1 the plate, 2 the shaft, 3
    // the flange.
    seCom::dispatchPtrT reopenedFlange = seCom::callObject(occurrences, 0, {seCom::i4(3)});
    EXPECT_EQ(matrixOf(seCom::callObject(occurrences, 0, {seCom::i4(2)})), shaftAt);
    EXPECT_EQ(matrixOf(reopenedFlange), flangeAt);

    // The references still see the faces: a new offset moves the flange
    // along the plate's normal, the plate stays grounded.
    const std::vector<double> plateAt = matrixOf(seCom::callObject(occurrences, 0, {seCom::i4(1)}));
    // Putting 2.0 on 13 of the reopened planar relation moves the flange by 2 in z (matrix entry
    // 14) and leaves the grounded plate's matrix unchanged, so the reopened relation still acts on
    // both faces.
    seCom::put(relation(3), 13, seCom::r8(2.0));
    EXPECT_EQ(sestandin::relationHolds(relation(3)), 1);
    EXPECT_NEAR(std::fabs(matrixOf(reopenedFlange)[14] - flangeAt[14]), 2, 1e-9);
    EXPECT_EQ(matrixOf(seCom::callObject(occurrences, 0, {seCom::i4(1)})), plateAt);
    seCom::call(assembly, did::document::Close, {seCom::vbool(false)});
}

// --- Members called by name that fail ---------------------------------------------------------
//
// A member read or called by name that fails leaves its result empty: the
// service goes on with it and the next call that needs the object fails
// (E_POINTER), or the service's own failure path follows.

struct byNameFailureS {
    const wchar_t* objectClass;
    const wchar_t* member;
    // Passed to fail() as the number of calls the failure applies to.
    int times;  // calls the failure applies to, -1 for all
};

// Narrows each wide character to a char; the class and member names used here are plain ASCII.
std::string rowName(const byNameFailureS& f) {
    std::wstring w = std::wstring(f.objectClass) + L"." + f.member;
    return std::string(w.begin(), w.end());
}

// Two grounded plates give two relations, and the insertion attaches a third. A failure of the
// occurrences or of AddByFileName inserts nothing and sets the status line. A failing Item or
// Delete still inserts but leaves the attached relation, 3 in all.
TEST_F(Placement, AFailingMemberByNameOfTheInsertionInsertsNothingOrKeepsTheAssemblysOwnRelations) {
    std::wstring plateFile = save(plate(false), L"failing-base.par");
    std::wstring flangeFile = save(newPart(), L"failing-inserted.par");
    struct caseS {
        byNameFailureS failure;
        bool inserted;
        long relations;  // the two of the plates, one attached on insertion
    } cases[] = {
        // Without the count before the insertion nothing can be told apart:
        // the attached relation stays with the plates' own.
        {{L"AssemblyDocument", L"Relations3d", 1}, true, 3},
        {{L"Relations3d", L"Count", 1}, true, 3},
        {{L"AssemblyDocument", L"Occurrences", -1}, false, 2},
        {{L"Occurrences", L"AddByFileName", -1}, false, 2},
        {{L"Relations3d", L"Item", -1}, true, 3},
        {{L"GroundRelation3d", L"Delete", -1}, true, 3},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(rowName(c.failure));
        newAssembly();
        ground(place(plateFile));
        ground(place(plateFile));
        sestandin::setInsertionGroundRelations(1);
        fail(c.failure.objectClass, c.failure.member, E_FAIL, c.failure.times);
        dispatchT occurrence = insertPlacedFile(assembly, mzComStringC(flangeFile.c_str()), application(), {});
        // Cleared right after the insertion, so relationCount and the status read afterwards are
        // not hit by the injected failure.
        seJournalC::instance().clearFailures();
        EXPECT_EQ(bool(occurrence), c.inserted);
        EXPECT_EQ(relationCount(), c.relations);
        if (!c.inserted) {
            EXPECT_EQ(mzComStringC(app->statusText().c_str()),
                      TeskCadComm::translateResourceText(mzComStringC("Msg_placement_025"),
                                                         TeskCadComm::getUserApplicationName()) +
                          ": " + mzComStringC(flangeFile.c_str()));
        }
        seCom::call(assembly, did::document::Close, {seCom::vbool(false)});
    }
}

TEST_F(Placement, AFailingReadByNameOfWriteProtectionOrTargetCountsAsTheSaferAnswer) {
    std::wstring file = save(newPart(), L"failing-guarded.par");
    seCom::dispatchPtrT doc = seCom::callObject(docs.get(), did::documents::Open, {seCom::bstr(file.c_str())});
    ASSERT_TRUE(doc);
    // An unread "Status" goes on to "ReadOnly"; an unread "ReadOnly" is
    // protection, after write access was asked for.
    struct caseS {
        byNameFailureS failure;
        bool protectedDocument;
        size_t seekWriteAccess;
    } cases[] = {{{L"PartDocument", L"Status", -1}, false, 0}, {{L"PartDocument", L"ReadOnly", -1}, true, 1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(rowName(c.failure));
        // Each failure is cleared before the journal is searched for SeekWriteAccess lines, so the
        // next row starts without it.
        fail(c.failure.objectClass, c.failure.member);
        clearJournal();
        EXPECT_EQ(isWriteProtected(doc), c.protectedDocument);
        seJournalC::instance().clearFailures();
        size_t asked = 0;
        for (const auto& line : calls({L"PartDocument"})) asked += line.rfind(L"SeekWriteAccess", 0) == 0;
        EXPECT_EQ(asked, c.seekWriteAccess);
    }

    // An assembly whose occurrences cannot be counted is no target.
    std::wstring plateFile = save(plate(false), L"failing-target.par");
    newAssembly();
    place(plateFile);
    // The assembly is a target before any failure. A failure on reading its occurrences or their
    // count then makes it none.
    ASSERT_TRUE(hasPlacementTargetIn(application()));
    for (const byNameFailureS& f :
         {byNameFailureS{L"AssemblyDocument", L"Occurrences", -1}, byNameFailureS{L"Occurrences", L"Count", -1}}) {
        SCOPED_TRACE(rowName(f));
        fail(f.objectClass, f.member);
        EXPECT_FALSE(hasPlacementTargetIn(application()));
        seJournalC::instance().clearFailures();
    }
}

// A failure at any step on the way to the system (the collection, its count, an item, its name or
// its plane) gives no plane and no exception. Once the failures are cleared the lookup works
// again.
TEST_F(Placement, AFailingMemberByNameOfTheConnectionPointLookupsFindsNoPlaneOrRaisesAtTheNextCall) {
    seCom::dispatchPtrT part = newPart();
    addSystem(part, L"Flansch_SYS");
    for (const byNameFailureS& f :
         {byNameFailureS{L"PartDocument", L"CoordinateSystems", -1}, byNameFailureS{L"CoordinateSystems", L"Count", -1},
          byNameFailureS{L"CoordinateSystems", L"Item", -1}, byNameFailureS{L"CoordinateSystem", L"Name", -1},
          byNameFailureS{L"CoordinateSystem", L"Plane", -1}}) {
        SCOPED_TRACE(rowName(f));
        fail(f.objectClass, f.member);
        vectorC3d<double> normal;
        EXPECT_FALSE(findCPPlane(part, mzComStringC("Z"), mzComStringC("Flansch"), normal));
        seJournalC::instance().clearFailures();
    }
    vectorC3d<double> normal;
    ASSERT_TRUE(findCPPlane(part, mzComStringC("Z"), mzComStringC("Flansch"), normal));

    // Through a placed assembly's occurrences: a step that gives nothing
    // ends the path without a plane; the document of the first level is
    // not needed when a deeper level gives its own.
    std::wstring otherFile;
    std::wstring subFile = subAssemblyWithCarrier(L"failing-", otherFile);
    newAssembly();
    place(otherFile);
    seCom::dispatchPtrT sub = place(subFile);
    struct pathCaseS {
        byNameFailureS failure;
        unsigned result;
        bool cpOcc;
    } paths[] = {
        {{L"AssemblyDocument", L"ActivateAll", -1}, 0u, true},
        {{L"AssemblyDocument", L"Occurrences", -1}, 1u, false},
        {{L"Occurrences", L"Item", -1}, 1u, false},
        {{L"Occurrence", L"OccurrenceDocument", -1}, 0u, true},
        {{L"Occurrence", L"SubOccurrences", -1}, 1u, true},
        {{L"SubOccurrences", L"Item", -1}, 1u, true},
        {{L"SubOccurrence", L"SubOccurrenceDocument", -1}, 1u, true},
    };
    // A failing ActivateAll changes nothing. Losing the top occurrences or their item ends without
    // cpOcc, and a failing OccurrenceDocument still yields the plane. Any failure below the top
    // level gives 1 but keeps cpOcc as the sub-assembly.
    for (const auto& c : paths) {
        SCOPED_TRACE(rowName(c.failure));
        fail(c.failure.objectClass, c.failure.member);
        dispatchT cpOcc, insFace;
        EXPECT_EQ(planeFromComponentPath(assembly, {1, 2}, mzComStringC("Z"), mzComStringC("Flansch"), cpOcc, insFace),
                  c.result);
        seJournalC::instance().clearFailures();
        EXPECT_EQ(bool(insFace), c.result == 0);
        EXPECT_EQ(bool(cpOcc), c.cpOcc);
        if (c.cpOcc) EXPECT_TRUE(seCom::sameObject(cpOcc, sub));
    }
    // The occurrence of the path's first entry: the activation's result is
    // not looked at; without the occurrences or their item there is none.
    placementtest::placementStandInC standIn;
    standIn.type("TVN_CP_PLACE_PA").path({1, 2});
    cadPlacementC placement(standIn.object());
    struct occurrenceCaseS {
        byNameFailureS failure;
        bool found;
    } occurrences[] = {
        {{L"AssemblyDocument", L"ActivateAll", -1}, true},
        {{L"AssemblyDocument", L"Occurrences", -1}, false},
        {{L"Occurrences", L"Item", -1}, false},
    };
    for (const auto& c : occurrences) {
        SCOPED_TRACE(rowName(c.failure));
        fail(c.failure.objectClass, c.failure.member);
        dispatchT occ;
        EXPECT_EQ(getOccFromParams(assembly, occ, placement), 0u);
        seJournalC::instance().clearFailures();
        EXPECT_EQ(bool(occ), c.found);
        if (c.found) EXPECT_TRUE(seCom::sameObject(occ, sub));
    }
    seCom::call(assembly, did::document::Close, {seCom::vbool(false)});

    // The connection cylinder needs the occurrence's body and its faces.
    std::wstring shaftFile = save(turnedPart(), L"failing-shaft.par");
    newAssembly();
    seCom::dispatchPtrT shaft = place(shaftFile);
    seCom::doubleArrayC zAxis({0, 0, 1}), origin({0, 0, 0});
    dispatchT found;
    ASSERT_EQ(getCylinderFromAxisAndOffset(shaft, zAxis.get(), origin.get(), found), 0u);
    // When any step from the occurrence down to the body's faces fails,
    // getCylinderFromAxisAndOffset raises E_POINTER and leaves its result unset.
    for (const byNameFailureS& f :
         {byNameFailureS{L"Occurrence", L"OccurrenceDocument", -1}, byNameFailureS{L"PartDocument", L"Models", -1},
          byNameFailureS{L"Models", L"Item", -1}, byNameFailureS{L"Model", L"Body", -1},
          byNameFailureS{L"Body", L"Faces", -1}}) {
        SCOPED_TRACE(rowName(f));
        fail(f.objectClass, f.member);
        dispatchT none;
        try {
            getCylinderFromAxisAndOffset(shaft, zAxis.get(), origin.get(), none);
            ADD_FAILURE() << "no error";
        } catch (const _com_error& e) {
            EXPECT_EQ(e.Error(), E_POINTER);
        }
        seJournalC::instance().clearFailures();
        EXPECT_FALSE(none);
    }
    seCom::call(assembly, did::document::Close, {seCom::vbool(false)});
}

// A failing Type read makes that geometry count as neither kind. With Cylinder.Type failing no
// cylinder is returned but the plane is. With Plane.Type failing, neither getCylinderAndPlane nor
// getPlaneOfEdge returns a plane.
TEST_F(Placement, AFailingGeometryTypeByNameIsNoneOfTheKindsAtAPickedEdge) {
    seCom::dispatchPtrT part = plate(true);
    vectorC3d<double> onRim{12, 5, 5};
    seCom::dispatchPtrT rim = findCircleWithPoint(part, onRim);
    ASSERT_TRUE(rim);
    struct caseS {
        byNameFailureS failure;
        bool cylinder, plane;
    } cases[] = {{{L"Cylinder", L"Type", -1}, false, true}, {{L"Plane", L"Type", -1}, true, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(rowName(c.failure));
        fail(c.failure.objectClass, c.failure.member);
        seCom::dispatchPtrT plane;
        seCom::dispatchPtrT cylinder = ConstrainByCylinderStrategy::getCylinderAndPlane(rim, plane);
        seCom::dispatchPtrT first;
        getPlaneOfEdge(rim, first);
        seJournalC::instance().clearFailures();
        EXPECT_EQ(bool(cylinder), c.cylinder);
        EXPECT_EQ(bool(plane), c.plane);
        EXPECT_EQ(bool(first), c.plane);
    }
}

TEST_F(Placement, AFailingRelationsMemberByNameMakesNoRelationAndTheCallerRefuses) {
    std::wstring plateFile = save(plate(true), L"failing-holed.par");
    std::wstring shaftFile = save(turnedPart(), L"failing-turned.par");
    newAssembly();
    seCom::dispatchPtrT picked = place(plateFile);
    ground(picked);
    seCom::dispatchPtrT inserted = place(shaftFile, {1, 0, 0, 0, 0, 0, 1, 0, 0, -1, 0, 0, 7, 7, 7, 1});
    vectorC3d<double> inHole{12, 5, 2.5}, onShaft{4, 0, 3}, onTop{1, 1, 5};
    seCom::dispatchPtrT hole, shaft, top;
    ASSERT_EQ(findCylinderWithPoint(documentOf(picked), inHole, hole), 0u);
    ASSERT_EQ(findCylinderWithPoint(documentOf(inserted), onShaft, shaft), 0u);
    ASSERT_EQ(findPlaneWithPoint(documentOf(picked), onTop, top), 0u);
    const mzComStringC refused =
        TeskCadComm::translateResourceText(mzComStringC("Msg_placement_029"), TeskCadComm::getUserApplicationName());
    for (const byNameFailureS& f :
         {byNameFailureS{L"AssemblyDocument", L"Relations3d", -1}, byNameFailureS{L"Relations3d", L"AddAxial", -1}}) {
        SCOPED_TRACE(rowName(f));
        // Read before fail(), because relationCount goes through the relations collection itself.
        long before = relationCount();
        fail(f.objectClass, f.member);
        mzComStringC msg;
        // If reading the relations or AddAxial fails, addCylinderRelation returns 1 with the
        // translated Msg_placement_029 and adds nothing.
        EXPECT_EQ(TouchSurfaceStrategy::addCylinderRelation(assembly, inserted, shaft, picked, hole, msg), 1u);
        seJournalC::instance().clearFailures();
        EXPECT_EQ(msg, refused);
        EXPECT_EQ(relationCount(), before);
    }
    seCom::dispatchPtrT flange = place(save(plate(false), L"failing-flange.par"));
    vectorC3d<double> onBottom{1, 1, 0};
    seCom::dispatchPtrT bottom;
    ASSERT_EQ(findPlaneWithPoint(documentOf(flange), onBottom, bottom), 0u);
    long planes = relationCount();
    // With AddPlanar failing, addPlanarAlign returns an empty result and the count is unchanged.
    fail(L"Relations3d", L"AddPlanar");
    EXPECT_FALSE(addPlanarAlign(assembly, flange, bottom, picked, top, {1, 1, 5}, {1, 1, 0}, false));
    seJournalC::instance().clearFailures();
    EXPECT_EQ(relationCount(), planes);
    seCom::call(assembly, did::document::Close, {seCom::vbool(false)});

    // Cones: an "Orientation" that cannot be put leaves the axial relation
    // and the tangent one is still made.
    std::wstring insertedCone = save(conePart(0.5), L"failing-cone-a.par");
    std::wstring pickedCone = save(conePart(0.5), L"failing-cone-b.par");
    newAssembly();
    seCom::dispatchPtrT selected = place(pickedCone);
    ground(selected);
    seCom::dispatchPtrT moved = place(insertedCone);
    vectorC3d<double> onCone{2.5, 0, 1};
    seCom::dispatchPtrT insCone, selCone;
    ASSERT_EQ(findConeWithPoint(documentOf(moved), onCone, insCone), 0u);
    ASSERT_EQ(findConeWithPoint(documentOf(selected), onCone, selCone), 0u);
    long before = relationCount();
    // With the Orientation put failing, addConeRelation still returns 0 and adds two relations.
    fail(L"AxialRelation3d", L"Orientation");
    mzComStringC msg;
    EXPECT_EQ(TouchSurfaceStrategy::addConeRelation(assembly, moved, insCone, selected, selCone, msg), 0u);
    seJournalC::instance().clearFailures();
    EXPECT_EQ(relationCount(), before + 2);
    seCom::call(assembly, did::document::Close, {seCom::vbool(false)});
}

}  // namespace
