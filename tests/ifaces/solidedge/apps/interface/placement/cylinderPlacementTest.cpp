// The constrain-by-cylinder strategy placing a bolt on picked circular
// edges of a plate in an assembly: the occurrences and their relations as
// the stand-in solves them, the hole road's arguments, the refusals and
// their dialog states, and the pattern fill with the assembly patterns the
// stand-in keeps; also the origin and rotation angles occurrences answer.
#include <windows.h>
#include <ole2.h>

#include <cmath>
#include <algorithm>
#include <array>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "TeskCadComm.h"
#include "TeskCadCommDialogs.h"
#include "TeskCadXchgPlacement.h"
#include "TeskCadXchgPlacementManager2.h"
#include "cadNativeTypes.h"
#include "m3dParamLocation.h"
#include "negativeHolesFixture.h"
#include "featurePatternFixture.h"
#include "placeDialogStandIn.h"
#include "placementStrategiesClasses.h"
#include "placementStrategiesCylinder.h"
#include "seApplicationUtils.h"
#include "seCall.h"
#include "seFaces.h"
#include "seModel.h"
#include "sePart.h"
#include "seSolid.h"
#include "seToolsFixture.h"
#include "seplacementmanager.h"
#include "testSupport.h"

using namespace PlacementStrategies;
using seCom::dispatchPtrT;
namespace did = solidedge::dispid;

namespace {

constexpr double kPi = 3.14159265358979323846;

mzComStringC resource(const char* key) {
    return TeskCadComm::translateResourceText(mzComStringC(key), TeskCadComm::getUserApplicationName());
}

// A placement of the dialog: its parameters by name, each answering its
// value; a parameter marked unreadable raises from GetValue.
struct placementParamsS {
    // Maps each parameter name to the value its GetValue answers; makePlacement turns every entry
    // into one parameter object.
    std::map<std::string, mzComVariantC> values;
    // A name listed here still answers GetName, but its GetValue falls through to the raising
    // branch of parameterObject.
    std::vector<std::string> unreadable;
};

// Builds a parameter object that answers by method name. GetValue gives the captured value only
// when readable is true, and GetName gives the name. Any other method, and GetValue on an
// unreadable parameter, raises "no <method>" through the exception out-parameter.
mzComPtrT<mzIDispatch> parameterObject(const std::string& name, const mzComVariantC& value, bool readable) {
    return placementtest::byNameObjectC::make([name, value, readable](const std::string& method, const mzComVariantArrayC&,
                                                                       mzComVariantC& result, mzComPtrT<mzIException>& exception) {
        if (method == "GetValue" && readable) {
            result = value;
            return 0u;
        }
        if (method == "GetName") {
            result = mzComVariantC(mzComStringC(name.c_str()));
            return 0u;
        }
        return placementtest::raiseFrom(exception, "parameter", "no " + method);
    });
}

// The placement handed to Execute, together with the parameter objects it gives out, so tests can
// compare identities with what the strategy passed on.
struct placementS {
    TeskCadXchg::cadPlacementC placement;
    std::map<std::string, mzComPtrT<mzIDispatch>> parameters;
};

// The map sits behind a shared_ptr so the lambda that captures it keeps the parameter objects
// alive for as long as the placement object lives. The copy in out.parameters holds the same
// dispatch pointers, not new objects.
placementS makePlacement(const placementParamsS& params) {
    auto parameters = std::make_shared<std::map<std::string, mzComPtrT<mzIDispatch>>>();
    for (const auto& [name, value] : params.values) {
        // A name counts as readable unless it appears in params.unreadable; the lookup is linear,
        // which is fine for a handful of names.
        bool readable = std::find(params.unreadable.begin(), params.unreadable.end(), name) == params.unreadable.end();
        (*parameters)[name] = parameterObject(name, value, readable);
    }
    placementS out{TeskCadXchg::cadPlacementC(placementtest::byNameObjectC::make(
                       [parameters](const std::string& method, const mzComVariantArrayC& arguments, mzComVariantC& result,
                                    mzComPtrT<mzIException>& exception) {
                           if (method == "GetType") {
                               result = mzComVariantC(mzComStringC("TVN_CP_PLACE_PA"));
                               return 0u;
                           }
                           if (method == "GetCountComponentPathEntries") {
                               result = mzComVariantC(0);
                               return 0u;
                           }
                           // Looks up the first argument by name. An unknown name answers an empty
                           // variant rather than raising, and this is how a parameter erased from
                           // the values reaches the strategy.
                           if (method == "GetParameterByName") {
                               mzComStringC name;
                               arguments[0].getString(&name);
                               auto found = parameters->find(name.toStdString());
                               result = found == parameters->end() ? mzComVariantC() : mzComVariantC(found->second);
                               return 0u;
                           }
                           // Every other placement method, including ones the strategy might add
                           // later, raises so that an unexpected call shows up as a failure.
                           return placementtest::raiseFrom(exception, "placement", "no " + method);
                       })),
                   *parameters};
    return out;
}

using negativetest::matrixValue;

// The bolt's connection point "Bolt" at its origin, its Z axis along the shank.
placementParamsS boltParams() {
    placementParamsS p;
    p.values["PointName"] = mzComVariantC(mzComStringC("KX,Bolt"));
    p.values["DirectionNegative"] = mzComVariantC(0);
    p.values["DirectionName"] = mzComVariantC(mzComStringC("Z"));
    // The identity transform: the connection point sits at the bolt's own origin, with its Z along
    // the shank drawn by boltFile.
    p.values["ConnectionPointPositionInWorld"] = matrixValue({1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1});
    return p;
}

// What the hole road was handed on one call.
struct drillingCallS {
    // Holds the identity from proxiestest::identityOf, not a counted reference, so it is only
    // compared against placementParameters["PointName"] and never dereferenced.
    mzIUnknown* pointName = nullptr;
    dispatchPtrT insDoc, cpOcc, reference, drillDocument, pickedOccurrence, assembly, relation, orientation;
    bool directionNotNegative = false;
    // Copied at call time, so later moves of the occurrence do not change what the test checks.
    vectorC3d<double> pickedPoint;
    // The orientation occurrence's matrix read inside the hook, before the strategy goes on. Its
    // entries 12 to 14 are that occurrence's origin at the moment of the call.
    std::vector<double> orientationMatrix;
    size_t insertions = 0, planars = 0, axials = 0;  // journal entries before the call
};

class CylinderPlacement : public negativetest::negativeFixtureC {
protected:
    // Installs a hook in place of the cylinder drilling routine. The hook records every argument
    // and a snapshot of the journal counts, then returns true so the strategy carries on as if the
    // hole was cut.
    void SetUp() override {
        negativeFixtureC::SetUp();
        strategy = new ConstrainByCylinderStrategy;
        // The lambda captures this; TearDown clears the hook before the fixture goes away, so no
        // call can reach a dead fixture.
        cylinderDrillings() = [this](cadPlacementParameterC pointName, dispatchT insDoc, dispatchT cpOcc, dispatchT reference,
                                     dispatchT drillDocument, dispatchT pickedOccurrence, cadPlacementC&, dispatchT assemblyDoc,
                                     bool notNegative, dispatchT relation, vectorC3d<double>& pickedPoint, dispatchT orientation) {
            drillingCallS call;
            mzComPtrT<mzIDispatch> param;
            // The parameter wrapper is unwrapped to its dispatch so that its identity can be
            // compared with the object makePlacement created.
            pointName.GetDispatch(param);
            call.pointName = proxiestest::identityOf(param.get());
            call.insDoc = insDoc, call.cpOcc = cpOcc, call.reference = reference, call.drillDocument = drillDocument;
            call.pickedOccurrence = pickedOccurrence, call.assembly = assemblyDoc, call.relation = relation;
            call.orientation = orientation, call.directionNotNegative = notNegative, call.pickedPoint = pickedPoint;
            call.orientationMatrix = matrixOf(orientation);
            // The counts of insertions and relations already journaled when the hole road is
            // called. They show that each call comes after its own bolt's insertion and both of
            // its relations.
            call.insertions = journalCount(L"AddByFileName");
            call.planars = journalCount(L"AddPlanar");
            call.axials = journalCount(L"AddAxial");
            drillings.push_back(call);
            return true;
        };
    }
    void TearDown() override {
        // The hook must go first, because it refers to this fixture's drillings vector.
        cylinderDrillings() = nullptr;
        strategy.release();
        negativeFixtureC::TearDown();
    }

    // Saves the document under the fixture folder and closes it without saving again, so doc must
    // not be used afterwards; the full path is returned for placing it.
    std::wstring save(dispatchPtrT doc, const wchar_t* name) {
        std::wstring full = folder + L"\\" + name;
        seCom::call(doc, did::document::SaveAs, {seCom::bstr(full.c_str())});
        seCom::call(doc, did::document::Close, {seCom::vbool(false)});
        return full;
    }
    // Adds a coordinate system with the identity matrix, so it coincides with the part origin, and
    // names it.
    static void addSystem(IDispatch* part, const wchar_t* name) {
        dispatchPtrT systems = seCom::getObject(part, did::partDocument::CoordinateSystems);
        seCom::doubleArrayC m({1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1});
        dispatchPtrT cs = seCom::callObject(systems, did::coordinateSystems::AddByMatrix, {seCom::arrayRef(m.ref())});
        seCom::put(cs, did::coordinateSystem::Name, seCom::bstr(name));
    }
    // The bolt: a shank of radius 2 from z = 0 to 10 with "Bolt_SYS" at its origin.
    std::wstring boltFile() {
        dispatchPtrT part = newPart();
        dispatchPtrT shank = profileOn(part, 1);
        circle(shank, 0, 0, 2);
        dispatchPtrT models = seCom::getObject(part, did::partDocument::Models);
        seCom::callObject(models, did::models::AddFiniteExtrudedProtrusion, extrusionArgs(shank, 2, 10));
        releaseProfiles();
        addSystem(part, L"Bolt_SYS");
        return save(part, L"bolt.par");
    }
    // A part turned about z from a profile (r, z) on the plane ZX.
    dispatchPtrT turned(const std::vector<std::array<double, 4>>& lines, const std::vector<std::array<double, 6>>& arcs, double axisTop) {
        dispatchPtrT part = newPart();
        dispatchPtrT profile = profileOn(part, 3);
        // Each line is (r, z, r, z) and each arc is three points (start, middle, end). Every z is
        // passed negated to the profile on plane 3, and the axis runs from the origin to -axisTop
        // to match.
        for (const auto& l : lines) line(profile, l[0], -l[1], l[2], -l[3]);
        for (const auto& a : arcs) arc(profile, a[0], -a[1], a[2], -a[3], a[4], -a[5]);
        dispatchPtrT a = axis(profile, 0, 0, 0, -axisTop);
        dispatchPtrT models = seCom::getObject(part, did::partDocument::Models);
        // 2 * kPi asks for a full turn, so every profile segment becomes a closed surface of
        // revolution about z.
        seCom::callObject(models, did::models::AddFiniteRevolvedProtrusion, revolutionArgs(profile, a, 1, 2 * kPi));
        releaseProfiles();
        return part;
    }

    // Replaces the fixture's assembly; earlier assemblies are closed by the tests themselves.
    void newAssembly() { assembly = dispatchPtrT(add(L"SolidEdge.AssemblyDocument").get()); }
    // Adds the file as an occurrence with the given 16 values. The tests put the translation in
    // entries 12 to 14, where expectSeated and matrixOf read it back.
    dispatchPtrT place(const std::wstring& file, std::initializer_list<double> matrix) {
        dispatchPtrT occurrences = seCom::getObject(assembly, did::assemblyDocument::Occurrences);
        seCom::doubleArrayC m(matrix);
        return seCom::callObject(occurrences, did::occurrences::AddWithMatrix, {seCom::bstr(file.c_str()), seCom::arrayRef(m.ref())});
    }
    void ground(IDispatch* occurrence) { seCom::call(seCom::getObject(assembly, 16386), 4, {seCom::disp(occurrence)}); }
    static dispatchPtrT occurrenceDocument(IDispatch* occurrence) { return seCom::getObject(occurrence, did::occurrence::OccurrenceDocument); }
    // Reads the occurrence's current 16-value matrix; the values reflect any move the relations
    // have made so far.
    static std::vector<double> matrixOf(IDispatch* occurrence) {
        seCom::doubleArrayC m;
        seCom::call(occurrence, did::occurrence::GetMatrix, {seCom::arrayRef(m.ref())});
        return m.values();
    }
    // The count is read by name each time, so occurrences added by Execute, including pattern
    // members, are included.
    long occurrenceCount() { return seCom::byName::count(seCom::byName::getObject(assembly, L"Occurrences")); }
    // Indices are 1-based: the plate placed first is 1, and the first bolt is 2.
    dispatchPtrT occurrence(long i) { return seCom::byName::item(seCom::byName::getObject(assembly, L"Occurrences"), i); }
    sestandin::seDocumentC* assemblyState() { return documentOf(assembly); }
    // The relations of an occurrence.
    std::vector<dispatchPtrT> relationsOf(IDispatch* occ) {
        dispatchPtrT list = seCom::getObject(occ, 17);
        std::vector<dispatchPtrT> out;
        for (long i = 1; i <= seCom::toLong(seCom::get(list, 3)); ++i) out.push_back(seCom::callObject(list, 0, {seCom::i4(i)}));
        return out;
    }
    // A pick: the reference to the circular (or any) edge at the point of
    // the occurrence's part, seen through the occurrence.
    dispatchPtrT edgePick(IDispatch* occ, vectorC3d<double> onEdge, bool circular = true) {
        dispatchPtrT doc = occurrenceDocument(occ);
        dispatchPtrT edge = circular ? findCircleWithPoint(doc, onEdge) : findEdgeWithPoint(doc, onEdge);
        EXPECT_TRUE(edge) << onEdge.x << " " << onEdge.y << " " << onEdge.z;
        return seCom::callObject(assembly, 38, {seCom::disp(occ), seCom::disp(edge)});
    }
    // Clears the manager's selection and refills it in pick order. Each pick gets a point (0,0,0),
    // (1,0,0) and so on, so the point list always has as many entries as the object list.
    void select(const std::vector<dispatchPtrT>& picks) {
        manager->CallClearSelection();
        double x = 0;
        for (const auto& p : picks) {
            manager->getSelectedObjects().push_back(p);
            manager->getSelectedPoints().append({x++, 0, 0});
        }
    }
    // Counts journal entries whose member equals the name; the bool comparison adds 0 or 1 per
    // entry.
    size_t journalCount(const wchar_t* member) {
        size_t n = 0;
        for (const auto& e : sestandin::seJournalC::instance().entries()) n += e.member == member;
        return n;
    }
    // Keeps the parameter objects on the fixture so tests can check which object the hole road
    // received. The error text Execute fills is dropped, and only its return value is reported.
    unsigned run(const placementParamsS& params) {
        placementS p = makePlacement(params);
        placementParameters = p.parameters;
        mzComStringC errors;
        return strategy->Execute(p.placement, errors);
    }
    // The bolt's shank axis lies on the line through point along ±z and its
    // origin on the plane z = top (assembly coordinates), the shank pointing down.
    static void expectSeated(IDispatch* bolt, double x, double y, double top) {
        std::vector<double> m = matrixOf(bolt);
        EXPECT_NEAR(m[8], 0, 1e-9);
        EXPECT_NEAR(m[9], 0, 1e-9);
        EXPECT_NEAR(m[10], -1, 1e-9);
        EXPECT_NEAR(m[12], x, 1e-9);
        EXPECT_NEAR(m[13], y, 1e-9);
        EXPECT_NEAR(m[14], top, 1e-9);
    }

    dispatchPtrT assembly;
    mzComObjPtrT<ConstrainByCylinderStrategy> strategy;
    // One entry per hook call in call order; tests clear it before each run they inspect.
    std::vector<drillingCallS> drillings;
    // Filled by run; the map's pointers are the ones the strategy may pass on, such as PointName.
    std::map<std::string, mzComPtrT<mzIDispatch>> placementParameters;
};

TEST_F(CylinderPlacement, TwoPickedHolesGetABoltEachTiedByPlaneAndAxisAndTheHoleRoad) {
    // Two holes of radius 2 at (5, 5) and (15, 5) in part coordinates; the pick points (7, 5, 5)
    // and (17, 5, 5) lie on their rims at z = 5.
    std::wstring plate = save(holedPlate({{5, 5, 2}, {15, 5, 2}}), L"plate.par");
    std::wstring bolt = boltFile();
    dialog.setPlaced("CadDocumentFileName", mzComVariantC(mzComStringC(bolt.c_str())));
    newAssembly();
    // The plate turned a quarter about z and moved away from the origin.
    dispatchPtrT plateOcc = place(plate, {0, 1, 0, 0, -1, 0, 0, 0, 0, 0, 1, 0, 50, 20, 0, 1});
    ground(plateOcc);
    std::vector<dispatchPtrT> picks = {edgePick(plateOcc, {7, 5, 5}), edgePick(plateOcc, {17, 5, 5})};
    select(picks);
    // Pattern numbers are queued before the run; the run must leave them empty once it succeeds.
    strategy->patternNums().push_back({1, 1, 2, 0, -1, 0});
    // Both journals are cleared so that the counts below and the dialog commands cover this run
    // only.
    clearJournal();
    dialog.clearJournal();
    size_t reported = dialog.successes().size();

    EXPECT_EQ(run(boltParams()), 0u);

    // The plate plus one bolt per pick.
    ASSERT_EQ(occurrenceCount(), 3);
    EXPECT_EQ(journalCount(L"AddByFileName"), 2u);
    // The plate's hole centres (5, 5) and (15, 5) in the assembly.
    expectSeated(occurrence(2), 45, 25, 5);
    expectSeated(occurrence(3), 45, 35, 5);
    for (long i : {2L, 3L}) {
        SCOPED_TRACE(i);
        std::vector<dispatchPtrT> relations = relationsOf(occurrence(i));
        ASSERT_EQ(relations.size(), 2u);
        for (const auto& r : relations) EXPECT_EQ(sestandin::relationHolds(r), 1);
    }

    ASSERT_EQ(drillings.size(), 2u);
    for (size_t i = 0; i < 2; ++i) {
        SCOPED_TRACE(i);
        const drillingCallS& d = drillings[i];
        dispatchPtrT bolted = occurrence(long(i) + 2);
        // After this pick's insertion and both of its relations.
        EXPECT_EQ(d.insertions, i + 1);
        EXPECT_EQ(d.planars, i + 1);
        EXPECT_EQ(d.axials, i + 1);
        EXPECT_EQ(d.pointName, proxiestest::identityOf(placementParameters["PointName"].get()));
        // The inserted bolt is handed over as insDoc's source, as cpOcc and as the orientation.
        // The plate is handed over as the drill document and the picked occurrence.
        EXPECT_TRUE(seCom::sameObject(d.insDoc, occurrenceDocument(bolted)));
        EXPECT_TRUE(seCom::sameObject(d.cpOcc, bolted));
        EXPECT_TRUE(seCom::sameObject(d.orientation, bolted));
        EXPECT_TRUE(seCom::sameObject(d.drillDocument, occurrenceDocument(plateOcc)));
        EXPECT_TRUE(seCom::sameObject(d.pickedOccurrence, plateOcc));
        EXPECT_TRUE(seCom::sameObject(d.assembly, assembly));
        // The very reference object from the pick, compared by pointer, is passed on unchanged.
        EXPECT_EQ(d.reference.GetInterfacePtr(), picks[i].GetInterfacePtr());
        EXPECT_TRUE(d.directionNotNegative);
        // The relation handed to the hole road is the planar one.
        EXPECT_TRUE(seCom::queryDispatch(d.relation, SolidEdgeAssembly::IID_PlanarRelation3d));
        // The point is the occurrence's origin as it stood then.
        EXPECT_NEAR(d.pickedPoint.x, d.orientationMatrix[12], 1e-12);
        EXPECT_NEAR(d.pickedPoint.y, d.orientationMatrix[13], 1e-12);
        EXPECT_NEAR(d.pickedPoint.z, d.orientationMatrix[14], 1e-12);
    }

    // A finished run empties both the selection and the pattern numbers.
    EXPECT_TRUE(manager->getSelectedObjects().empty());
    EXPECT_TRUE(strategy->patternNums().empty());
    EXPECT_FALSE(dialog.locked());
    // Exactly one success report, with the value 1, for the whole run rather than one per bolt.
    ASSERT_EQ(dialog.successes().size(), reported + 1);
    EXPECT_EQ(dialog.successes().back(), 1);
    std::vector<std::string> commands = dialogCommands();
    ASSERT_GE(commands.size(), 2u);
    // The dialog is locked first and unlocked last, with the finish notice just before the unlock.
    EXPECT_EQ(commands.front(), "LockPlaceManagerDialog");
    EXPECT_EQ(commands[commands.size() - 2], "NotifyPlacementFinished");
    EXPECT_EQ(commands.back(), "UnlockPlaceManagerDialog");
}

// The circular edges that lie in the plane of a picked circle join the
// picks as references through the picked part, each object once (an object
// the picks hold through another reference is not added), each with its
// circle's centre in the assembly as its point; other edges, circles of
// other planes and items that are no edges are passed over.
TEST_F(CylinderPlacement, CoplanarCircularEdgesJoinThePicksOnceEach) {
    // Radii 2 and 1, so the rim of the second hole passes through (16, 5) rather than (17, 5).
    std::wstring plate = save(holedPlate({{5, 5, 2}, {15, 5, 1}}), L"plate.par");
    newAssembly();
    // Turned a quarter about z and moved: (x, y, z) lands at (50 - y, 20 + x, z).
    dispatchPtrT plateOcc = place(plate, {0, 1, 0, 0, -1, 0, 0, 0, 0, 0, 1, 0, 50, 20, 0, 1});
    dispatchPtrT doc = occurrenceDocument(plateOcc);
    auto circleAt = [&](vectorC3d<double> p) { return findCircleWithPoint(doc, p); };
    dispatchPtrT top1 = circleAt({7, 5, 5}), top2 = circleAt({16, 5, 5}), bottom1 = circleAt({7, 5, 0}), bottom2 = circleAt({16, 5, 0});
    ASSERT_TRUE(top1 && top2 && bottom1 && bottom2);
    // The body of the first model holds the edge and face lists that addEdgesToSelection is given.
    dispatchPtrT body = seCom::getObject(seCom::byName::item(seCom::getObject(doc, did::partDocument::Models), 1), did::model::Body);
    // Reads Edges or Faces from the body through the invoke helper. dispatchPtrT(list, false)
    // adopts the returned reference without adding one.
    auto topology = [&](const char* kind) {
        TeskCadWin::invokeHelperC helper;
        IDispatch* list = nullptr;
        helper.getProperty(body, kind, list, 1);
        return dispatchPtrT(list, false);
    };
    dispatchPtrT allEdges = topology("Edges"), allFaces = topology("Faces");
    // The face list is not empty, so the later call with faces proves that non-edges are passed
    // over rather than there being nothing to scan.
    ASSERT_GT(seCom::toLong(seCom::get(allFaces, did::topologyCollection::Count)), 0);
    select({edgePick(plateOcc, {7, 5, 5})});
    // These references point into the manager's own lists, so they show what addEdgesToSelection
    // appends.
    auto& objects = manager->getSelectedObjects();
    auto& points = manager->getSelectedPoints();
    auto expectPick = [&](size_t i, IDispatch* edge, vectorC3d<double> point) {
        SCOPED_TRACE(i);
        ASSERT_LT(i, objects.size());
        EXPECT_TRUE(seCom::queryDispatch(objects[i], SolidEdgeFramework::IID_Reference));
        EXPECT_TRUE(seCom::sameObject(resolveReferenceObject(objects[i]), edge));
        EXPECT_TRUE(seCom::sameObject(resolveReferenceObject(seCom::getObject(objects[i], did::reference::Parent)), plateOcc));
        EXPECT_NEAR(points[i].x, point.x, 1e-9);
        EXPECT_NEAR(points[i].y, point.y, 1e-9);
        EXPECT_NEAR(points[i].z, point.z, 1e-9);
    };

    // The picked circle itself is held already, through the pick.
    EXPECT_EQ(ConstrainByCylinderStrategy::addEdgesToSelection(allEdges, top1, plateOcc), 0u);
    ASSERT_EQ(objects.size(), 2u);
    ASSERT_EQ(points.count(), 2u);
    expectPick(1, top2, {45, 35, 5});
    // Nothing new on a second call, nothing from a list of faces.
    EXPECT_EQ(ConstrainByCylinderStrategy::addEdgesToSelection(allEdges, top1, plateOcc), 0u);
    EXPECT_EQ(ConstrainByCylinderStrategy::addEdgesToSelection(allFaces, top1, plateOcc), 0u);
    EXPECT_EQ(objects.size(), 2u);
    // From a bottom circle: both bottom circles, in the list's order.
    EXPECT_EQ(ConstrainByCylinderStrategy::addEdgesToSelection(allEdges, bottom2, plateOcc), 0u);
    ASSERT_EQ(objects.size(), 4u);
    ASSERT_EQ(points.count(), 4u);
    const bool firstIsHole1 = seCom::sameObject(resolveReferenceObject(objects[2]), bottom1);
    expectPick(firstIsHole1 ? 2 : 3, bottom1, {45, 25, 0});
    expectPick(firstIsHole1 ? 3 : 2, bottom2, {45, 35, 0});
    // The strategy logs entering the method under its signature text.
    EXPECT_TRUE(servicetest::hasLine(servicetest::recordLines(),
                                     "5000 Enter Frame addEdgesToSelection( currentEdges, selectedEdge, selPart )"));

    // A selected edge that is missing or no circle.
    vectorC3d<double> onStraight{10, 0, 5};
    dispatchPtrT straight = findEdgeWithPoint(doc, onStraight);
    ASSERT_TRUE(straight);
    ASSERT_FALSE(seCom::queryDispatch(seCom::getObject(straight, did::edge::Geometry), SolidEdgeGeometry::IID_Circle));
    for (IDispatch* selected : {static_cast<IDispatch*>(nullptr), straight.GetInterfacePtr()}) {
        enginetest::clearLog();
        try {
            ConstrainByCylinderStrategy::addEdgesToSelection(allEdges, selected, plateOcc);
            ADD_FAILURE() << "no error";
        } catch (const _com_error& e) {
            EXPECT_EQ(e.Error(), E_POINTER);
        }
        EXPECT_TRUE(servicetest::hasLine(servicetest::recordLines(),
                                         "40000 Exception in addEdgesToSelection( currentEdges, selectedEdge, selPart )"));
    }
    EXPECT_EQ(objects.size(), 4u);
}

// A pick whose reference sees through no occurrence leaves Execute as a
// pointer error before a relation is made: in an assembly at the pattern
// question, in an assembly of another type in the loop over the picks.
TEST_F(CylinderPlacement, AReferenceWithoutAnOccurrenceLeavesAsAPointerError) {
    std::wstring plate = save(holedPlate({{5, 5, 2}}), L"plate.par");
    dialog.setPlaced("CadDocumentFileName", mzComVariantC(mzComStringC(boltFile().c_str())));
    // Type 3 is left as the new assembly has it, and type 10 is set explicitly. The comment above
    // says where each type raises.
    for (long type : {3L, 10L}) {
        SCOPED_TRACE(type);
        newAssembly();
        dispatchPtrT plateOcc = place(plate, {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1});
        ground(plateOcc);
        if (type != 3) {
            ASSERT_TRUE(sestandin::setDocumentType(assembly, type));
        }
        select({edgePick(plateOcc, {7, 5, 5})});
        // From here on, Reference.Parent answers a null object, so no pick reaches an occurrence.
        sestandin::seFailureS empty;
        empty.objectClass = L"Reference";
        empty.member = L"Parent";
        empty.mode = sestandin::seFailureS::modeE::nullObject;
        sestandin::seJournalC::instance().addFailure(empty);
        clearJournal();
        drillings.clear();
        try {
            run(boltParams());
            ADD_FAILURE() << "no error";
        } catch (const _com_error& e) {
            EXPECT_EQ(e.Error(), E_POINTER);
        }
        // Failures are cleared before the checks, so the checks' own calls are not affected.
        sestandin::seJournalC::instance().clearFailures();
        EXPECT_EQ(journalCount(L"AddPlanar"), 0u);
        EXPECT_EQ(journalCount(L"AddAxial"), 0u);
        EXPECT_TRUE(drillings.empty());
        // A raise leaves the dialog locked, so the test unlocks it by hand and closes the assembly
        // to start the next type fresh.
        EXPECT_TRUE(dialog.locked());
        manager->UnlockUI();
        seCom::call(assembly, did::document::Close, {seCom::vbool(false)});
    }
}

TEST_F(CylinderPlacement, DirectionNegativeOneAlignsBothRelationsAndTellsTheHoleRoad) {
    std::wstring plate = save(holedPlate({{5, 5, 2}}), L"plate.par");
    dialog.setPlaced("CadDocumentFileName", mzComVariantC(mzComStringC(boltFile().c_str())));
    struct caseS {
        mzComVariantC value;
        bool aligned;
    } cases[] = {{mzComVariantC(1), true}, {mzComVariantC(2), false}, {mzComVariantC(mzComStringC("eins")), false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.aligned);
        newAssembly();
        dispatchPtrT plateOcc = place(plate, {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1});
        ground(plateOcc);
        select({edgePick(plateOcc, {7, 5, 5})});
        drillings.clear();
        placementParamsS params = boltParams();
        params.values["DirectionNegative"] = c.value;
        EXPECT_EQ(run(params), 0u);
        ASSERT_EQ(drillings.size(), 1u);
        // The hole road is told the opposite of the alignment.
        EXPECT_EQ(drillings[0].directionNotNegative, !c.aligned);
        // Aligned normals leave the shank pointing up out of the hole.
        std::vector<double> m = matrixOf(occurrence(2));
        // Entry 10 is the bolt z's assembly z component: +1 when the relations are aligned, -1
        // otherwise.
        EXPECT_NEAR(m[10], c.aligned ? 1 : -1, 1e-9);
        for (const auto& r : relationsOf(occurrence(2))) EXPECT_EQ(sestandin::relationHolds(r), 1);
        seCom::call(assembly, did::document::Close, {seCom::vbool(false)});
    }
}

TEST_F(CylinderPlacement, EachRefusalEndsWithItsResultAndDialogState) {
    std::wstring plate = save(holedPlate({{5, 5, 2}}), L"plate.par");
    // A dome: a flat disc and a half sphere meet in a circle with neither
    // cylinder nor cone; a turned part whose circle at z = 6 lies between a
    // cylinder and a cone, in no plane.
    std::wstring dome = save(turned({{0, 0, 4, 0}}, {{4, 0, 4 * std::sqrt(0.5), 4 * std::sqrt(0.5), 0, 4}}, 4), L"dome.par");
    // Profile segments in (r, z): a bottom disc, a cylinder from z = 0 to 6, a cone from radius 4
    // at z = 6 to radius 2 at z = 8, and a top disc. The pick (4, 0, 6) is the circle where the
    // cylinder meets the cone.
    std::wstring stepped = save(turned({{0, 0, 4, 0}, {4, 0, 4, 6}, {4, 6, 2, 8}, {2, 8, 0, 8}}, {}, 8), L"stepped.par");
    std::wstring bolt = boltFile();

    enum class pickE { none, hole, straight, dome, stepped };
    struct caseS {
        const char* name;
        std::string removed, unreadable, pointName;
        bool missingFile, offAxis;
        std::vector<pickE> picks;
        unsigned result;
        bool locked;
        std::vector<int> reports;  // what the dialog was told
        // Compared against what the status bar holds after the run; untouched means the run wrote
        // nothing there.
        mzComStringC status;       // empty: left alone
        long bolts;                // bolts left in the assembly
        // Only read when bolts is non-zero. False means the first bolt was inserted but has no
        // relations left.
        bool firstTied;            // the first bolt keeps its two relations
    };
    // The status is preset to this text before each run, so a run that writes nothing leaves
    // exactly this text.
    const mzComStringC untouched("untouched");
    const caseS cases[] = {
        {"no PointName", "PointName", "", "", false, false, {pickE::hole}, 1, true, {}, untouched, 0, false},
        {"PointName unreadable", "", "PointName", "", false, false, {pickE::hole}, 1, true, {}, untouched, 0, false},
        {"no DirectionNegative", "DirectionNegative", "", "", false, false, {pickE::hole}, 1, true, {}, untouched, 0, false},
        {"no DirectionName", "DirectionName", "", "", false, false, {pickE::hole}, 1, true, {}, untouched, 0, false},
        {"nothing picked", "", "", "", false, false, {}, 0, false, {0}, resource("Msg_placement_012"), 0, false},
        {"placed file missing", "", "", "", true, false, {pickE::hole}, 1, true, {0}, untouched, 0, false},
        {"second pick straight", "", "", "", false, false, {pickE::hole, pickE::straight}, 0, false, {1},
         resource("Msg_placement_010"), 1, true},
        {"second pick on no cylinder", "", "", "", false, false, {pickE::hole, pickE::dome}, 0, false, {1},
         translateAddinString(L"Es wurde keine zylindrische Fl\u00e4che am selektierten Teil gefunden"), 1, true},
        {"second circle in no plane", "", "", "", false, false, {pickE::hole, pickE::stepped}, 0, false, {1},
         resource("Msg_3dExport_003"), 1, true},
        {"no connection point plane", "", "", "KX,Nut", false, false, {pickE::hole, pickE::hole}, 0, false, {1},
         translateAddinString(L"Verkn\u00fcpfungen k\u00f6nnen nicht erstellt werden"), 1, false},
        {"no bolt cylinder on the axis", "", "", "", false, true, {pickE::hole}, 0, false, {1},
         translateAddinString(L"Es wurde keine zylindrische Fl\u00e4che am eingef\u00fcgten Teil gefunden"), 0, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        dialog.setPlaced("CadDocumentFileName",
                         mzComVariantC(mzComStringC(c.missingFile ? (folder + L"\\gone.par").c_str() : bolt.c_str())));
        newAssembly();
        dispatchPtrT plateOcc = place(plate, {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 30, 0, 0, 1});
        ground(plateOcc);
        std::vector<dispatchPtrT> picks;
        for (pickE p : c.picks) {
            if (p == pickE::hole) picks.push_back(edgePick(plateOcc, {7, 5, 5}));
            if (p == pickE::straight) picks.push_back(edgePick(plateOcc, {10, 0, 5}, false));
            if (p == pickE::dome) {
                // The dome and stepped parts are placed at x = -30, apart from the plate at x =
                // 30. Their picks use part coordinates.
                dispatchPtrT occ = place(dome, {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, -30, 0, 0, 1});
                ground(occ);
                picks.push_back(edgePick(occ, {4, 0, 0}));
            }
            if (p == pickE::stepped) {
                dispatchPtrT occ = place(stepped, {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, -30, 0, 0, 1});
                ground(occ);
                picks.push_back(edgePick(occ, {4, 0, 6}));
            }
        }
        long before = occurrenceCount();
        select(picks);
        strategy->patternNums().push_back({1, 1, 2, 0, -1, 5});
        placementParamsS params = boltParams();
        // For cases with no removed name this erases nothing, because no parameter has an empty
        // name.
        params.values.erase(c.removed);
        if (!c.unreadable.empty()) params.unreadable.push_back(c.unreadable);
        if (!c.pointName.empty()) params.values["PointName"] = mzComVariantC(mzComStringC(c.pointName.c_str()));
        // Moves the connection point to x = 100, off the line of the shank, so no bolt cylinder
        // lies on the axis.
        if (c.offAxis) params.values["ConnectionPointPositionInWorld"] = matrixValue({1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 100, 0, 0, 1});
        setStatusText(application(), untouched);
        size_t reported = dialog.successes().size();
        drillings.clear();

        EXPECT_EQ(run(params), c.result);
        EXPECT_EQ(dialog.locked(), c.locked);
        // Only the reports made during this run, taken after the count saved before it.
        EXPECT_EQ(std::vector<int>(dialog.successes().begin() + long(reported), dialog.successes().end()), c.reports);
        // A missing file reports the resource text, ": ", and then the path.
        mzComStringC status = c.missingFile ? resource("Msg_placement_025") + ": " + mzComStringC((folder + L"\\gone.par").c_str())
                                            : c.status;
        EXPECT_EQ(mzComStringC(app->statusText().c_str()), status);
        // Bolts are counted on top of the plate and any dome or stepped parts placed for the
        // picks.
        ASSERT_EQ(occurrenceCount(), before + c.bolts);
        if (c.bolts) {
            std::vector<dispatchPtrT> relations = relationsOf(occurrence(before + 1));
            EXPECT_EQ(relations.size(), c.firstTied ? 2u : 0u);
            for (const auto& r : relations) EXPECT_EQ(sestandin::relationHolds(r), 1);
        }
        // A refusal by the clean-up, and the plane step's end, forget the picks and pattern numbers.
        bool forgotten = !c.locked && !c.picks.empty();
        // The selection is also empty when nothing was picked to begin with.
        EXPECT_EQ(manager->getSelectedObjects().empty(), forgotten || c.picks.empty());
        EXPECT_EQ(strategy->patternNums().empty(), forgotten);
        // The dialog is reopened, the assembly closed, the pattern numbers cleared and the UI
        // unlocked, so every case starts from the same state.
        dialog.setOpen(true);
        seCom::call(assembly, did::document::Close, {seCom::vbool(false)});
        strategy->clearNums();
        manager->UnlockUI();
    }
}

// A plate whose hole at (5, 5) is repeated by a pattern at x = 10 and 15,
// and a hole of its own at (18.5, 8.5), turned a quarter about z and moved
// in the assembly.
class PatternFill : public CylinderPlacement {
protected:
    void SetUp() override {
        CylinderPlacement::SetUp();
        // Two holes, with radii 2 and 1; the helper then patterns one feature into three
        // occurrences, which is what rimPick walks.
        dispatchPtrT part = holedPlate({{5, 5, 2}, {18.5, 8.5, 1}});
        ASSERT_NO_FATAL_FAILURE(placementtest::repeatSecondFeatureThreeTimes(part));
        plateFile = save(part, L"patterned.par");
        dialog.setPlaced("CadDocumentFileName", mzComVariantC(mzComStringC(boltFile().c_str())));
        newAssembly();
        // The same quarter turn as in the other tests, so plate x steps become assembly y steps.
        plateOcc = place(plateFile, {0, 1, 0, 0, -1, 0, 0, 0, 0, 0, 1, 0, 50, 20, 0, 1});
        ground(plateOcc);
    }
    // The top rim of the hole in pattern occurrence n: the circle at z = 5
    // among the edges of that occurrence's feature.
    dispatchPtrT rimPick(long n) {
        // The first model's first pattern is read through ids, and its occurrence n gives the
        // feature whose edges are searched.
        dispatchPtrT model = itemOf(seCom::getObject(occurrenceDocument(plateOcc), did::partDocument::Models), 1);
        dispatchPtrT pattern = itemOf(seCom::getObject(model, 55), 1);
        dispatchPtrT f = placementtest::occurrenceFeature(pattern, n);
        TeskCadWin::invokeHelperC helper;
        IDispatch* list = nullptr;
        helper.getProperty(f.GetInterfacePtr(), "Edges", list, 1L);
        dispatchPtrT edges(list, false);
        for (long k = 1; k <= seCom::byName::count(edges); ++k) {
            dispatchPtrT edge = itemOf(edges, k);
            dispatchPtrT circle = seCom::queryDispatch(seCom::getObject(edge, 76), SolidEdgeGeometry::IID_Circle);
            if (!circle) continue;
            seCom::doubleArrayC centre;
            seCom::call(circle, 347, {seCom::arrayRef(centre.ref())});
            // The rim sought is the circle centred at z = 5 and at x = 5 + 5(n - 1): x = 5, 10 and
            // 15 for n = 1, 2 and 3. The first match becomes a reference through the plate
            // occurrence.
            if (std::fabs(centre.at(2) - 5) < 1e-9 && std::fabs(centre.at(0) - (5 + 5 * double(n - 1))) < 1e-9)
                return seCom::callObject(assembly, 38, {seCom::disp(plateOcc), seCom::disp(edge)});
        }
        // No match fails the test and returns an empty pointer, which would then be selected as an
        // empty pick.
        ADD_FAILURE() << "no rim in pattern occurrence " << n;
        return {};
    }
    // Sets the reply the dialog gives to DisplayChoiceDialog2 for its Option entry; the pattern
    // question reads it.
    void answer(const char* option) { dialog.answer("DisplayChoiceDialog2", "Option", mzComVariantC(mzComStringC(option))); }

    std::wstring plateFile;
    dispatchPtrT plateOcc;
};

TEST_F(PatternFill, FillingThePatternPlacesTheFirstPickAndRepeatsItAlongThePattern) {
    select({rimPick(1), rimPick(2), rimPick(3)});
    answer("Yes");
    EXPECT_EQ(run(boltParams()), 0u);

    // With Yes, the pattern picks are filled by an assembly pattern instead of cut holes.
    EXPECT_TRUE(drillings.empty()) << "no holes are cut";
    // One bolt for the remaining pick, two more from the assembly pattern.
    ASSERT_EQ(occurrenceCount(), 4);
    EXPECT_EQ(journalCount(L"AddByFileName"), 1u);
    dispatchPtrT bolt = occurrence(2);
    expectSeated(bolt, 45, 25, 5);
    EXPECT_EQ(relationsOf(bolt).size(), 2u);
    const auto& patterns = assemblyState()->state().assemblyPatterns;
    ASSERT_EQ(patterns.size(), 1u);
    EXPECT_EQ(patterns[0].name, L"autoPlace");
    // The pattern repeats only occurrence 1 of the document's state, and members 2 and 3 are the
    // copies it made.
    EXPECT_EQ(patterns[0].occurrences, (std::vector<long>{1}));
    EXPECT_EQ(patterns[0].patternOccurrence, 0);
    EXPECT_EQ(patterns[0].patternFeature, 3);
    EXPECT_EQ(patterns[0].seedFeature, 1);
    EXPECT_EQ(patterns[0].seedCopy, -1);
    EXPECT_EQ(patterns[0].members, (std::vector<long>{2, 3}));
    // The pattern's steps of 5 along the plate's x run along the assembly's y.
    std::vector<double> seated = matrixOf(bolt);
    for (long k : {1L, 2L}) {
        std::vector<double> m = matrixOf(occurrence(2 + k));
        for (int i = 0; i < 12; ++i) EXPECT_NEAR(m[size_t(i)], seated[size_t(i)], 1e-9) << i;
        EXPECT_NEAR(m[12], 45, 1e-9);
        EXPECT_NEAR(m[13], 25 + 5 * double(k), 1e-9);
        EXPECT_NEAR(m[14], 5, 1e-9);
    }
    EXPECT_FALSE(dialog.locked());
    EXPECT_EQ(dialog.successes().back(), 1);

    // The pattern is kept through save and reopen.
    std::wstring file = folder + L"\\filled.asm";
    seCom::call(assembly, did::document::SaveAs, {seCom::bstr(file.c_str())});
    seCom::call(assembly, did::document::Close, {seCom::vbool(false)});
    // The reopened document replaces the fixture's assembly, so assemblyState() below reads the
    // reloaded state.
    assembly = seCom::callObject(docs.get(), did::documents::Open, {seCom::bstr(file.c_str())});
    ASSERT_TRUE(assembly);
    dispatchPtrT kept = seCom::byName::getObject(assembly, L"AssemblyPatterns");
    ASSERT_EQ(seCom::byName::count(kept), 1);
    dispatchPtrT first = seCom::byName::item(kept, 1);
    TeskCadWin::invokeHelperC helper;
    // Filled by the helper and cleared after the compare to free the returned string.
    VARIANT v;
    VariantInit(&v);
    ASSERT_EQ(helper.getProperty(first.GetInterfacePtr(), "Name", v), 0);
    EXPECT_EQ(std::wstring(V_BSTR(&v)), L"autoPlace");
    VariantClear(&v);
    const auto& reread = assemblyState()->state().assemblyPatterns;
    ASSERT_EQ(reread.size(), 1u);
    EXPECT_EQ(reread[0].members, (std::vector<long>{2, 3}));
    EXPECT_EQ(reread[0].seedFeature, 1);
    EXPECT_EQ(occurrenceCount(), 4);
}

TEST_F(PatternFill, ThePatternComesOnlyWhereThePickIndexIsItsEntryAndARaisingOneDoesNotStopTheLoop) {
    // The own hole first: the pattern's entry (0) is not its pick (1).
    dispatchPtrT own = edgePick(plateOcc, {19.5, 8.5, 5});
    select({own, rimPick(2)});
    answer("Yes");
    EXPECT_EQ(run(boltParams()), 0u);
    // The plate and two bolts, with no pattern, because the pattern's entry is at index 0 while
    // its pick sits at index 1.
    EXPECT_EQ(occurrenceCount(), 3);
    EXPECT_TRUE(assemblyState()->state().assemblyPatterns.empty());
    EXPECT_TRUE(drillings.empty());

    // The pattern pick first, and its creation raises: the next pick is still placed.
    select({rimPick(1), own});
    // Only CreateFromFeaturePattern fails. The first bolt stays (occurrence 4), and the own hole
    // still gets occurrence 5 with both relations.
    fail(L"AssemblyPatterns", L"CreateFromFeaturePattern");
    EXPECT_EQ(run(boltParams()), 0u);
    EXPECT_EQ(occurrenceCount(), 5);
    EXPECT_TRUE(assemblyState()->state().assemblyPatterns.empty());
    // The failure is reported on the status bar while the run still counts as a success.
    EXPECT_EQ(mzComStringC(app->statusText().c_str()), translateAddinString("Muster kann nicht erstellt werden"));
    EXPECT_EQ(relationsOf(occurrence(5)).size(), 2u);
    EXPECT_EQ(dialog.successes().back(), 1);
}

// Assembly patterns that cannot be reached by name: the pattern is not made
// and the placement goes on.
TEST_F(PatternFill, AssemblyPatternsThatCannotBeReadMakeNoPatternAndThePlacementGoesOn) {
    select({rimPick(1), rimPick(2), rimPick(3)});
    answer("Yes");
    // Reading AssemblyPatterns by name fails for the whole run; only one bolt is added, and the
    // status reports that the pattern was not made.
    fail(L"AssemblyDocument", L"AssemblyPatterns");
    EXPECT_EQ(run(boltParams()), 0u);
    // Failures are cleared right after the run so the checks below read the real collections.
    sestandin::seJournalC::instance().clearFailures();
    EXPECT_EQ(occurrenceCount(), 2);
    EXPECT_EQ(relationsOf(occurrence(2)).size(), 2u);
    EXPECT_TRUE(assemblyState()->state().assemblyPatterns.empty());
    EXPECT_EQ(mzComStringC(app->statusText().c_str()), translateAddinString("Muster kann nicht erstellt werden"));
    EXPECT_EQ(dialog.successes().back(), 1);
}

// The pattern of the first pick reads the picked part's patterns and the
// pattern by name, after the pattern question read them by id: a read that
// fails leaves its result empty and the next call that needs it raises
// E_POINTER out of Execute; the bolt placed so far stays.
TEST_F(PatternFill, AFailingReadByNameOfThePatternRaisesAPointerErrorAndKeepsTheBolt) {
    struct caseS {
        const wchar_t* objectClass;
        const wchar_t* member;
        // The reads by id before: one each for the question's first pick,
        // one each per pick for the duplicate search.
        int passing;
    } cases[] = {{L"Model", L"Patterns", 4}, {L"Patterns", L"Item", 4}};
    for (const caseS& c : cases) {
        SCOPED_TRACE(testing::Message() << c.objectClass << "." << c.member);
        newAssembly();
        plateOcc = place(plateFile, {0, 1, 0, 0, -1, 0, 0, 0, 0, 0, 1, 0, 50, 20, 0, 1});
        ground(plateOcc);
        select({rimPick(1), rimPick(2), rimPick(3)});
        answer("Yes");
        // The first passing reads succeed and every later one fails; each case's count is
        // explained in the comment on its field.
        failAfter(c.objectClass, c.member, c.passing);
        // comErrorOf returns the HRESULT of a _com_error raised inside the lambda, and S_OK if
        // none is raised.
        const HRESULT raised = setoolstest::comErrorOf([&] {
            run(boltParams());
        });
        sestandin::seJournalC::instance().clearFailures();
        EXPECT_EQ(raised, E_POINTER);
        EXPECT_EQ(occurrenceCount(), 2);
        EXPECT_TRUE(assemblyState()->state().assemblyPatterns.empty());
        // A raise out of Execute leaves the dialog locked, so the UI is unlocked and the numbers
        // are cleared for the next case.
        EXPECT_TRUE(dialog.locked());
        manager->UnlockUI();
        strategy->clearNums();
    }
}

TEST_F(PatternFill, AnsweringNoCutsHolesAndAbortingLeavesEverything) {
    select({rimPick(1), rimPick(2)});
    answer("No");
    EXPECT_EQ(run(boltParams()), 0u);
    // With No, each rim pick gets its own bolt and its own cut hole: the plate plus two bolts, and
    // two hook calls.
    EXPECT_EQ(occurrenceCount(), 3);
    EXPECT_EQ(drillings.size(), 2u);
    EXPECT_TRUE(assemblyState()->state().assemblyPatterns.empty());

    select({rimPick(1), rimPick(2)});
    // Abort inserts nothing, unlocks the dialog, reports nothing and keeps both picks selected.
    answer("Abort");
    size_t reported = dialog.successes().size();
    EXPECT_EQ(run(boltParams()), 0u);
    EXPECT_EQ(occurrenceCount(), 3);
    EXPECT_FALSE(dialog.locked());
    EXPECT_EQ(dialog.successes().size(), reported);
    EXPECT_EQ(manager->getSelectedObjects().size(), 2u);
}

// A member called by name that fails leaves its result empty: the bolt is
// placed without what the member would have given, or the next call that
// needs the object raises E_POINTER out of Execute.
TEST_F(CylinderPlacement, AFailingMemberByNameLeavesItsResultEmptyAndTheNextCallDecides) {
    std::wstring plate = save(holedPlate({{5, 5, 2}}), L"plate.par");
    dialog.setPlaced("CadDocumentFileName", mzComVariantC(mzComStringC(boltFile().c_str())));
    struct caseS {
        const wchar_t* objectClass;
        const wchar_t* member;
        bool type10;           // an assembly of type 10 asks no pattern question
        HRESULT raised;        // S_OK: Execute returns 0
        long occurrences;
        size_t boltRelations;  // of the inserted bolt
        bool drillDocument;    // the hole road is handed the picked part's document
    } cases[] = {
        {L"AssemblyDocument", L"ActivateAll", false, S_OK, 2, 2, true},
        // The pattern question reads the picked part's document first.
        {L"Occurrence", L"PartDocument", false, E_POINTER, 1, 0, false},
        {L"Occurrence", L"PartDocument", true, S_OK, 2, 2, false},
        {L"Relations3d", L"AddAxial", false, S_OK, 2, 1, true},
        // Not counted before the insertion, the relation attached on insertion stays.
        {L"AssemblyDocument", L"Relations3d", false, E_POINTER, 2, 1, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.objectClass << "." << c.member << (c.type10 ? " in type 10" : ""));
        newAssembly();
        dispatchPtrT plateOcc = place(plate, {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1});
        ground(plateOcc);
        if (c.type10) {
            ASSERT_TRUE(sestandin::setDocumentType(assembly, 10));
        }
        select({edgePick(plateOcc, {7, 5, 5})});
        drillings.clear();
        fail(c.objectClass, c.member);
        const HRESULT raised = setoolstest::comErrorOf([&] {
            // This expectation only counts when no error is raised; otherwise comErrorOf leaves
            // the lambda at the raise.
            EXPECT_EQ(run(boltParams()), 0u);
        });
        sestandin::seJournalC::instance().clearFailures();
        EXPECT_EQ(raised, c.raised);
        ASSERT_EQ(occurrenceCount(), c.occurrences);
        // The bolt's relations are only checked when it was inserted.
        if (c.occurrences == 2) EXPECT_EQ(relationsOf(occurrence(2)).size(), c.boltRelations);
        if (c.raised == S_OK) {
            ASSERT_EQ(drillings.size(), 1u);
            // A failing PartDocument read leaves the drill document empty when it is handed to the
            // hole road.
            EXPECT_EQ(bool(drillings[0].drillDocument), c.drillDocument);
            EXPECT_FALSE(dialog.locked());
        } else {
            // A raise stops Execute before any hole is cut, and the locked dialog is unlocked by
            // hand.
            EXPECT_TRUE(drillings.empty());
            manager->UnlockUI();
        }
        seCom::call(assembly, did::document::Close, {seCom::vbool(false)});
    }
}

TEST_F(CylinderPlacement, ANegativePartIsCutIntoAnOrderedPartOnlyAndNeverInserted) {
    struct caseS {
        const char* name;
        long mode;
        bool built;
        // A default of 1 leaves the part's type as it is; only the third case sets type 8.
        long type = 1;  // 8: a synchronous part document
    };
    const caseS cases[] = {{"synchronous mode", 1, false}, {"ordered", 2, true}, {"a synchronous part document", 2, false, 8}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        dispatchPtrT part = platePart({{5, 5}});
        negativeFixtureC::setModelingMode(part, c.mode);
        if (c.type != 1) {
            ASSERT_TRUE(sestandin::setDocumentType(part, c.type));
        }
        // The negative part is placed in the selection's tree before the pick on the part at (7,
        // 5, 5).
        placeTree(negativetest::negativePart("CB8"));
        const size_t systems = modelOf(part).coordinateSystems.size();
        negativeFixtureC::select({{7, 5, 5}}, part);
        strategy->patternNums().push_back({1, 0, 2, 3, -1, 0});
        manager->setSelectionFilter(20);
        size_t reports = dialog.successes().size();
        setStatusText(application(), mzComStringC("untouched"));
        clearJournal();

        // Only DirectionNegative is given; a negative part needs no PointName or DirectionName.
        EXPECT_EQ(run({{{"DirectionNegative", mzComVariantC(0)}}, {}}), 0u);
        EXPECT_EQ(journalCount(L"AddByFileName"), 0u);
        // Cutting into an ordered part adds one coordinate system to the part; a refusal adds
        // none, and no case inserts a bolt.
        EXPECT_EQ(modelOf(part).coordinateSystems.size(), systems + (c.built ? 1 : 0));
        EXPECT_TRUE(manager->getSelectedObjects().empty());
        EXPECT_FALSE(dialog.locked());
        ASSERT_EQ(dialog.successes().size(), reports + 1);
        // The single report is 1 when the part was built and 0 when it was refused.
        EXPECT_EQ(dialog.successes().back(), c.built ? 1 : 0);
        // Pattern numbers are consumed only when the part is built.
        EXPECT_EQ(strategy->patternNums().empty(), !c.built);
        if (!c.built) {
            EXPECT_EQ(filter(), (std::vector<long>{16}));
            EXPECT_EQ(statusText(), TeskCadXchg::translateCadLibText(L"Synchrone Dokumente werden nicht unterst\u00fctzt"));
        }
        strategy->clearNums();
    }
}

TEST(OccurrenceTransform, TheAnglesInDegreesRebuildTheRotationAndTheOriginIsTheTranslation) {
    // A separate test with its own simulated application, so COM is set up here and torn down at
    // the end.
    OleInitialize(nullptr);
    {
        auto app = sestandin::makeObject<sestandin::seApplicationC>();
        seCom::dispatchPtrT docs = seCom::getObject(app->dispatch(), did::application::Documents);
        seCom::dispatchPtrT asmDoc = seCom::callObject(docs, did::documents::Add, {seCom::bstr(L"SolidEdge.AssemblyDocument")});
        seCom::dispatchPtrT part = seCom::callObject(docs, did::documents::Add, {seCom::bstr(L"SolidEdge.PartDocument")});
        std::wstring dir = testsupport::scratchDir(L"occurrence-transform-" + std::to_wstring(GetCurrentProcessId()));
        std::wstring file = dir + L"\\p.par";
        seCom::call(part, did::document::SaveAs, {seCom::bstr(file.c_str())});
        seCom::call(part, did::document::Close, {seCom::vbool(false)});
        // The cases include a middle angle of +90 and of -90, where the three angles are not
        // unique, and the all-zero rotation.
        const double angleCases[][3] = {{30, -50, 120}, {0, 0, 0}, {170, 10, -95}, {40, 90, 25}, {-15, -90, 60}};
        for (const auto& a : angleCases) {
            SCOPED_TRACE(a[0]);
            SCOPED_TRACE(a[1]);
            double r[16];
            makeRotationMatrix(r, a[0], a[1], a[2]);
            // The translation goes into entries 12 to 14, and GetOrigin-style output must give it
            // back exactly.
            r[12] = 0.5, r[13] = -2, r[14] = 7;
            seCom::doubleArrayC m(r, 16);
            seCom::dispatchPtrT occs = seCom::getObject(asmDoc, did::assemblyDocument::Occurrences);
            seCom::dispatchPtrT occ =
                seCom::callObject(occs, did::occurrences::AddWithMatrix, {seCom::bstr(file.c_str()), seCom::arrayRef(m.ref())});
            // Preset to 9 so that any output the call does not write shows up as a mismatch.
            double v[6] = {9, 9, 9, 9, 9, 9};
            seCom::call(occ, 22, {seCom::doubleRef(&v[0]), seCom::doubleRef(&v[1]), seCom::doubleRef(&v[2]),
                                  seCom::doubleRef(&v[3]), seCom::doubleRef(&v[4]), seCom::doubleRef(&v[5])});
            EXPECT_DOUBLE_EQ(v[0], 0.5);
            EXPECT_DOUBLE_EQ(v[1], -2);
            EXPECT_DOUBLE_EQ(v[2], 7);
            double back[16];
            // The three angles come back in radians and are turned into degrees for
            // makeRotationMatrix. The rebuilt rotation must match the original even where the
            // angles differ from the input.
            makeRotationMatrix(back, v[3] * 180 / kPi, v[4] * 180 / kPi, v[5] * 180 / kPi);
            for (int i = 0; i < 11; ++i) EXPECT_NEAR(back[i], r[i], 1e-9) << i;
        }
        seCom::call(asmDoc, did::document::Close, {seCom::vbool(false)});
        // The application is shut down before the scope ends so its documents close while COM is
        // still initialised.
        app->shutdown();
    }
    OleUninitialize();
}

}  // namespace
