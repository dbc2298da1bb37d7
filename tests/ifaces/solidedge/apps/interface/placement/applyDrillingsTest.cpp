// The holes of a placed part's negative members, cut into the assembly it
// was placed in: a plate picked at (5, 5, 5) (z 0 to 5), a placed part
// whose connection point system "CP_SYS" lies on that plate's top face,
// and a second plate below it (z -5 to 0). The connection-point drilling
// goes into the picked plate, the dependent one into the part the ray
// from the pick meets.
#include <cmath>
#include <cstdio>

#include "TeskCadCommDialogs.h"
#include "TeskCadXchgPlacementManager2.h"
#include "m3dAsm.h"
#include "m3dFeatureCollection.h"
#include "m3dPart.h"
#include "negativeHolesFixture.h"
#include "placementStrategiesHoles.h"
#include "seCall.h"
#include "seErrors.h"
#include "seApplicationUtils.h"
#include "serviceTestHelpers.h"

using namespace negativetest;
using namespace PlacementStrategies;

namespace {

const char* const kIdentity = "1 0 0 0 0 1 0 0 0 0 1 0 0 0 0 1";

// A member holding a negative part with one drilling.
std::string drillingMember(const char* start, const char* direction, double depth, double diameter,
                           const char* unitBase = "1000", const char* mat = kIdentity) {
    char text[700];
    std::snprintf(text, sizeof text,
                  "MEMBER { MAT { %s } PART { MTYP { NEG } PARTPREFS { UNITBASE { %s } } ITEMS { DRILLING { NAME { \"H\" } "
                  "STARTPOINT { %s } DIRECTION { %s } DEPTH { %.12g } DIAMETER { %.12g } } } } } ",
                  mat, unitBase, start, direction, depth, diameter);
    return text;
}

std::string placedAssembly(const std::string& negativeMembers, const char* unitBase = "1000") {
    return std::string("ASSEMBLY { ASMPREFS { UNITBASE { ") + unitBase + " } } MEMBER { MAT { " + kIdentity +
           " } PART { ITEMS { } } } " + negativeMembers + "}";
}

// The connection-point drilling from the top face down, the dependent one
// from the lower plate's top face down.
std::string bothDrillings() {
    return drillingMember("5 5 5", "0 0 -1", 5, 2) + drillingMember("5 5 0", "0 0 -1", 5, 2);
}

class ApplyDrillingsTest : public negativeFixtureC {
protected:
    void SetUp() override {
        negativeFixtureC::SetUp();
        servicetest::writeConfiguration(L"velarix", "[Interface]\n");
    }

    // Saves a new part and places it with the identity.
    dispatchPtrT placeFile(IDispatch* part, const wchar_t* name) {
        std::wstring file = folder + L"\\" + name;
        seCom::call(part, did::document::SaveAs, {seCom::bstr(file.c_str())});
        files.push_back(file);
        return placeFile(file);
    }
    dispatchPtrT placeFile(const std::wstring& file) {
        seCom::doubleArrayC identity({1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1});
        return seCom::callObject(seCom::getObject(assembly, did::assemblyDocument::Occurrences), did::occurrences::AddWithMatrix,
                                 {seCom::bstr(file.c_str()), seCom::arrayRef(identity.ref())});
    }
    static dispatchPtrT documentOfOccurrence(IDispatch* occurrence) {
        return seCom::getObject(occurrence, did::occurrence::OccurrenceDocument);
    }
    // A plate 20 x 10 x 5 above (side 2) or below (side 1) the XY plane.
    dispatchPtrT slab(long side) {
        dispatchPtrT part = newPart();
        dispatchPtrT base = profileOn(part, 1);
        rectangle(base, 0, 0, 20, 10);
        seCom::callObject(seCom::getObject(part, did::partDocument::Models), did::models::AddFiniteExtrudedProtrusion,
                          extrusionArgs(base, side, 5));
        releaseProfiles();
        return part;
    }
    // The planar face of a document at height z with the normal up.
    dispatchPtrT topFace(IDispatch* doc, double z) {
        const auto& faces = documentOf(doc)->body().faces;
        for (size_t i = 0; i < faces.size(); ++i)
            if (faces[i].surface == sestandin::seFaceS::surfaceE::plane && std::fabs(faces[i].frame.n.z - 1) < 1e-9 &&
                std::fabs(faces[i].frame.o.z - z) < 1e-9)
                return sestandin::partFaceObject(documentOf(doc), int(i));
        return {};
    }

    // The assembly with the picked plate, the placed part and the lower
    // plate, the pick's reference and the placed part's planar relation to
    // the picked plate; with group, a sub-assembly holding a plate like the
    // lower one stands between the placed part and the lower plate.
    void buildAssembly(bool group = false) {
        // Each assembly of a test has files of its own.
        const std::wstring n = std::to_wstring(++assemblies);
        std::wstring groupFile;
        if (group) {
            dispatchPtrT inner = slab(1);
            const std::wstring innerFile = folder + L"\\inner" + n + L".par";
            seCom::call(inner, did::document::SaveAs, {seCom::bstr(innerFile.c_str())});
            files.push_back(innerFile);
            assembly = dispatchPtrT(add(L"SolidEdge.AssemblyDocument").get());
            placeFile(innerFile);
            groupFile = folder + L"\\group" + n + L".asm";
            seCom::call(assembly, did::document::SaveAs, {seCom::bstr(groupFile.c_str())});
            files.push_back(groupFile);
            seCom::call(assembly, did::document::Close, {seCom::vbool(false)});
        }
        dispatchPtrT upper = slab(2), lower = slab(1);
        dispatchPtrT bolt = newPart();
        assembly = dispatchPtrT(add(L"SolidEdge.AssemblyDocument").get());
        picked = placeFile(upper, (L"upper" + n + L".par").c_str());
        placed = placeFile(bolt, (L"bolt" + n + L".par").c_str());
        if (group) {
            ASSERT_TRUE(placeFile(groupFile));
        }
        below = placeFile(lower, (L"lower" + n + L".par").c_str());
        pickedDoc = documentOfOccurrence(picked);
        belowDoc = documentOfOccurrence(below);
        boltDoc = documentOfOccurrence(placed);
        // The connection point's system in the placed document (the saved
        // file keeps no system's matrix).
        seCom::doubleArrayC cp({1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 5, 5, 5, 1});
        dispatchPtrT system = seCom::callObject(seCom::getObject(boltDoc, did::partDocument::CoordinateSystems),
                                                did::coordinateSystems::AddByMatrix, {seCom::arrayRef(cp.ref())});
        seCom::put(system, did::coordinateSystem::Name, seCom::bstr(L"CP_SYS"));
        ASSERT_TRUE(topFace(pickedDoc, 5));
        ASSERT_TRUE(topFace(belowDoc, 0)) << "the lower plate lies below the XY plane";
        dispatchPtrT cpFace = seCom::getObject(system, did::coordinateSystem::Plane, {seCom::i4(4)});
        pickedReference = seCom::callObject(assembly, 38, {seCom::disp(picked), seCom::disp(topFace(pickedDoc, 5))});
        dispatchPtrT boltReference = seCom::callObject(assembly, 38, {seCom::disp(placed), seCom::disp(cpFace)});
        insertionFace = cpFace;
        // Grounded, so that the relation's offset moves nothing here.
        for (IDispatch* occurrence : {picked.GetInterfacePtr(), placed.GetInterfacePtr(), below.GetInterfacePtr()})
            seCom::call(seCom::getObject(assembly, 16386), 4, {seCom::disp(occurrence)});
        seCom::doubleArrayC p1({5, 5, 5}), p2({5, 5, 5});
        relation = seCom::callObject(seCom::getObject(assembly, 16386), 5,
                                     {seCom::disp(pickedReference), seCom::disp(boltReference), seCom::vbool(true),
                                      seCom::arrayRef(p1.ref()), seCom::arrayRef(p2.ref())});
        ASSERT_TRUE(relation);
    }

    bool apply(const std::string& tree, const std::initializer_list<double>& cpMatrix) {
        placeTree(tree);
        TeskCadXchg::cadPlacementC placement = placementWith({{"DirectionNegative", mzComVariantC(0)},
                                                              {"ConnectionPointPositionInWorld", matrixValue(cpMatrix)}});
        proxiestest::answeringObjectC* name = nullptr;
        mzComPtrT<mzIDispatch> nameObject = proxiestest::answeringObjectC::make(&name);
        name->answer("GetValue", mzComVariantC(mzComStringC("Bolt,CP")));
        TeskCadXchg::cadPlacementParameterC pointName(nameObject);
        vectorC3d<double> point{5, 5, 5};
        return ApplyDrillings(pointName, boltDoc, placed, pickedReference, pickedDoc, picked, placement, assembly, true,
                              relation, point, picked);
    }

    static size_t holesIn(IDispatch* doc) {
        size_t n = 0;
        for (const auto& f : modelOf(doc).features)
            n += f.kind == sestandin::seFeatureS::kindE::hole && f.status == sestandin::seFeatureBuilt;
        return n;
    }
    // Cylindrical faces of the saved and opened again document.
    size_t savedCylinders(IDispatch* doc, const wchar_t* name) {
        std::wstring file = folder + L"\\" + name;
        seCom::call(doc, did::document::SaveAs, {seCom::bstr(file.c_str())});
        files.push_back(file);
        dispatchPtrT reopened = seCom::callObject(docs.get(), did::documents::Open, {seCom::bstr(file.c_str())});
        size_t n = 0;
        for (const auto& f : documentOf(reopened)->body().faces) n += f.surface == sestandin::seFaceS::surfaceE::cylinder;
        return n;
    }
    size_t liveConstructions(IDispatch* doc) {
        size_t n = 0;
        for (const auto& c : sestandin::interpartConstructionsOf(doc)) n += !c.deleted;
        return n;
    }
    double relationOffset() { return seCom::toDouble(seCom::get(relation, 13)); }
    int warningsFrom(const std::string& source) {
        int n = 0;
        for (const auto& r : enginetest::logRecords()) n += r.text == "Source=" + source;
        return n;
    }

    int assemblies = 0;
    dispatchPtrT assembly, picked, placed, below, pickedDoc, belowDoc, boltDoc, pickedReference, relation, insertionFace;
};

// The connection point on the picked plate's top face, its Z axis into it.
const std::initializer_list<double> kIntoThePlate = {1, 0, 0, 0, 0, -1, 0, 0, 0, 0, -1, 0, 5, 5, 5, 1};

}  // namespace

TEST_F(ApplyDrillingsTest, BothHolesGoIntoThePickedAndTheLowerPlateAndStayInTheSavedParts) {
    buildAssembly();
    setModelingMode(pickedDoc, 1);
    setModelingMode(belowDoc, 1);
    EXPECT_TRUE(apply(placedAssembly(bothDrillings()), kIntoThePlate));

    EXPECT_EQ(holesIn(pickedDoc), 1u);
    EXPECT_EQ(holesIn(belowDoc), 1u);
    EXPECT_EQ(seCom::toLong(seCom::get(pickedDoc, 24753)), 2);
    EXPECT_EQ(seCom::toLong(seCom::get(belowDoc, 24753)), 2);
    // Each hole on a construction of its own part, linked by default; the
    // hole's coordinate system is tied to the construction's edge.
    ASSERT_EQ(sestandin::interpartConstructionsOf(pickedDoc).size(), 1u);
    ASSERT_EQ(sestandin::interpartConstructionsOf(belowDoc).size(), 1u);
    EXPECT_TRUE(sestandin::interpartConstructionsOf(pickedDoc)[0].linked);
    EXPECT_TRUE(sestandin::interpartConstructionsOf(belowDoc)[0].linked);
    // The lower plate's copy of the insertion face lies 5 above its top.
    EXPECT_NEAR(sestandin::interpartConstructionsOf(belowDoc)[0].frame.o.z, 5, 1e-9);
    EXPECT_EQ(modelOf(pickedDoc).coordinateSystems.back().tiedTo, L"InterpartConstruction 1 edge 2");
    EXPECT_NEAR(relationOffset(), 0, 1e-12);
    EXPECT_EQ(warningsFrom("ApplyDrillings"), 0);

    EXPECT_EQ(savedCylinders(pickedDoc, L"upper-drilled.par"), 1u);
    EXPECT_EQ(savedCylinders(belowDoc, L"lower-drilled.par"), 1u);
}

TEST_F(ApplyDrillingsTest, WhatStopsTheRoadAndWhatItLeaves) {
    struct caseS {
        const char* name;
        std::string tree;
        std::initializer_list<double> cp;
        bool pickedProtected, foundProtected, assemblyType10;
        bool result;
        size_t pickedHoles, belowHoles, pickedConstructions;
        double offset;
        const wchar_t* prompt;  // the picked-part text into the prompt line; null: untouched
        const wchar_t* status;  // the add-in text through the status line; null: untouched
    };
    const caseS cases[] = {
        {"the picked part is write protected", placedAssembly(bothDrillings()), kIntoThePlate, true, false, false, false, 0, 0, 0,
         0, L"Das selektierte Bauteil ist schreibgesch\u00fctzt", nullptr},
        {"one negative member only", placedAssembly(drillingMember("5 5 5", "0 0 -1", 5, 2)), kIntoThePlate, false, false,
         false, false, 1, 0, 1, 0, nullptr, nullptr},
        // The connection point 1 below the top, its axis out of the plate:
        // the hole starts 1 higher and the relation moves by -1.
        {"an assembly of type 10", placedAssembly(bothDrillings()), {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 5, 5, 4, 1}, false,
         false, true, false, 1, 0, 1, -1, nullptr, nullptr},
        {"no part at the expected distance", placedAssembly(drillingMember("5 5 5", "0 0 -1", 5, 2) +
                                                            drillingMember("5 5 1", "0 0 -1", 5, 2)),
         kIntoThePlate, false, false, false, true, 1, 0, 1, 0, nullptr, nullptr},
        {"the found part is write protected", placedAssembly(bothDrillings()), kIntoThePlate, false, true, false, true, 1, 0, 1,
         0, nullptr, L"Bohrungsteil ist schreibgesch\u00fctzt"},
        {"a dependent drilling of diameter 0", placedAssembly(drillingMember("5 5 5", "0 0 -1", 5, 2) +
                                                              drillingMember("5 5 0", "0 0 -1", 5, 0)),
         kIntoThePlate, false, false, false, false, 1, 0, 1, 0, nullptr, nullptr},
        // Millimetres: the same holes.
        {"a tree in millimetres", placedAssembly(drillingMember("5000 5000 5000", "0 0 -1", 5000, 2000, "1") +
                                                     drillingMember("5000 5000 0", "0 0 -1", 5000, 2000, "1"),
                                                 "1"),
         kIntoThePlate, false, false, false, true, 1, 1, 1, 0, nullptr, nullptr},
    };
    for (const caseS& c : cases) {
        SCOPED_TRACE(c.name);
        buildAssembly();
        if (c.pickedProtected) seCom::put(pickedDoc, did::document::Status, seCom::i4(4));
        if (c.foundProtected) seCom::put(belowDoc, did::document::Status, seCom::i4(4));
        if (c.assemblyType10) {
            ASSERT_TRUE(sestandin::setDocumentType(assembly, 10));
        }
        seCom::put(application(), did::application::StatusBar, seCom::bstr(L"untouched"));
        EXPECT_EQ(apply(c.tree, c.cp), c.result);
        EXPECT_EQ(holesIn(pickedDoc), c.pickedHoles);
        EXPECT_EQ(holesIn(belowDoc), c.belowHoles);
        EXPECT_EQ(liveConstructions(pickedDoc), c.pickedConstructions);
        EXPECT_NEAR(relationOffset(), c.offset, 1e-9);
        mzComStringC expected = c.prompt ? TeskCadXchg::translateCadLibText(c.prompt)
                                : c.status ? translateAddinString(c.status)
                                           : mzComStringC("untouched");
        EXPECT_EQ(statusText(), expected);
    }
}

// A member called by name that fails leaves its result empty: a step whose
// outcome is not looked at is passed over, a construction that cannot be
// made ends the road with the pointer error of the next call that needs
// it, a document without its application finds no dependent part.
TEST_F(ApplyDrillingsTest, AFailingMemberByNameIsPassedOverOrFailsAtTheNextCallThatNeedsIt) {
    const std::initializer_list<double> belowTheTop = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 5, 5, 4, 1};
    struct caseS {
        const wchar_t* objectClass;
        const wchar_t* member;
        bool type10;  // an assembly of type 10 with the connection point below the top
        HRESULT raised;
        bool result;
        size_t pickedHoles, belowHoles;
        double offset;
        int passing = 0;             // calls of the member that still work
        int times = -1;              // calls it then fails, -1 for all
        bool synchronous = false;    // the picked part in synchronous mode
        bool unlinked = false;       // the option LinkAssemblyHoles 0
        bool noDrilling = false;     // the negative member holds no drilling
        int pickedConstructions = -1;  // live ones; -1: not looked at
        int linkedConstructions = -1;  // of both parts; -1: not looked at
    } cases[] = {
        {L"PartDocument", L"GetModelingMode", false, S_OK, true, 1, 1, 0},
        {L"PartDocument", L"Recompute", false, S_OK, true, 1, 1, 0},
        {L"Occurrence", L"TopLevelDocument", false, S_OK, true, 1, 1, 0},
        {L"PartDocument", L"Application", false, S_OK, true, 1, 0, 0},
        {L"PlanarRelation3d", L"Offset", true, S_OK, false, 1, 0, 0},
        {L"PartDocument", L"Constructions", false, E_POINTER, false, 0, 0, 0},
        {L"InterpartConstructions", L"Add2", false, E_POINTER, false, 0, 0, 0},
        // The mode put by name is passed over; the drilling's own switch to
        // ordered modeling follows.
        {L"PartDocument", L"ModelingMode", false, S_OK, true, 1, 1, 0, 0, 1, true},
        // A construction whose drilling cannot be chosen stays when it
        // cannot be deleted.
        {L"InterpartConstruction", L"Delete", false, S_OK, false, 0, 0, 0, 0, -1, false, false, true, 1},
        // Links that cannot be broken stay: both, or the dependent part's.
        {L"InterpartConstruction", L"BreakLinks", false, S_OK, true, 1, 1, 0, 0, -1, false, true, false, 1, 2},
        {L"InterpartConstruction", L"BreakLinks", false, S_OK, true, 1, 1, 0, 1, -1, false, true, false, 1, 1},
        // The faces along the ray cannot be counted or taken (after the
        // picked part's construction's faces were): no part is found there.
        {L"Faces", L"Count", false, S_OK, true, 1, 0, 0, 1},
        {L"Faces", L"Item", false, S_OK, true, 1, 0, 0, 1},
    };
    for (const caseS& c : cases) {
        SCOPED_TRACE(testing::Message() << c.objectClass << "." << c.member << " after " << c.passing);
        if (c.unlinked) servicetest::writeConfiguration(L"velarix", "[Interface]\nLinkAssemblyHoles=0\n");
        buildAssembly();
        if (c.type10) {
            ASSERT_TRUE(sestandin::setDocumentType(assembly, 10));
        }
        if (c.synchronous) setModelingMode(pickedDoc, 1);
        failAfter(c.objectClass, c.member, c.passing, c.times);
        bool result = false;
        const HRESULT raised = setoolstest::comErrorOf([&] {
            result = apply(placedAssembly(c.noDrilling ? std::string("MEMBER { MAT { ") + kIdentity +
                                                             " } PART { MTYP { NEG } ITEMS { } } } "
                                                       : bothDrillings()),
                           c.type10 ? belowTheTop : kIntoThePlate);
        });
        sestandin::seJournalC::instance().clearFailures();
        if (c.unlinked) servicetest::writeConfiguration(L"velarix", "[Interface]\n");
        EXPECT_EQ(raised, c.raised);
        EXPECT_EQ(result, c.result);
        EXPECT_EQ(holesIn(pickedDoc), c.pickedHoles);
        EXPECT_EQ(holesIn(belowDoc), c.belowHoles);
        EXPECT_NEAR(relationOffset(), c.offset, 1e-9);
        if (c.synchronous) EXPECT_EQ(seCom::toLong(seCom::get(pickedDoc, did::partDocument::ModelingMode)), 2);
        if (c.pickedConstructions >= 0) EXPECT_EQ(liveConstructions(pickedDoc), size_t(c.pickedConstructions));
        if (c.linkedConstructions >= 0) {
            int linked = 0;
            for (IDispatch* doc : {pickedDoc.GetInterfacePtr(), belowDoc.GetInterfacePtr()})
                for (const auto& construction : sestandin::interpartConstructionsOf(doc)) linked += construction.linked;
            EXPECT_EQ(linked, c.linkedConstructions);
        }
    }
}

TEST_F(ApplyDrillingsTest, WithoutNegativePartsNothingIsTouched) {
    buildAssembly();
    clearJournal();
    EXPECT_FALSE(apply(placedAssembly(""), kIntoThePlate));
    EXPECT_TRUE(calls().empty());
    EXPECT_EQ(liveConstructions(pickedDoc), 0u);
}

TEST_F(ApplyDrillingsTest, LinksOfBothConstructionsBreakWhenTheOptionSaysSo) {
    servicetest::writeConfiguration(L"velarix", "[Interface]\nLinkAssemblyHoles=0\n");
    buildAssembly();
    EXPECT_TRUE(apply(placedAssembly(bothDrillings()), kIntoThePlate));
    ASSERT_EQ(sestandin::interpartConstructionsOf(pickedDoc).size(), 1u);
    ASSERT_EQ(sestandin::interpartConstructionsOf(belowDoc).size(), 1u);
    EXPECT_FALSE(sestandin::interpartConstructionsOf(pickedDoc)[0].linked);
    EXPECT_FALSE(sestandin::interpartConstructionsOf(belowDoc)[0].linked);
    EXPECT_EQ(holesIn(belowDoc), 1u);
}

TEST_F(ApplyDrillingsTest, AHoleSolidEdgeCannotBuildIsReportedAndTheRoadAnswersTrue) {
    buildAssembly();
    // A drilling of depth 0 matches the connection point at its start; the
    // hole cannot be generated.
    EXPECT_TRUE(apply(placedAssembly(drillingMember("5 5 5", "0 0 -1", 0, 2)), kIntoThePlate));
    EXPECT_EQ(holesIn(pickedDoc), 0u);
    EXPECT_EQ(warningsFrom("ApplyDrillings"), 1);
    EXPECT_TRUE(setoolstest::logHas("Level =0"));
}

// The hole builder refuses a hole profile Solid Edge answers with the
// status 7: its error ends the road with a creation warning and the answer
// true; no hole is built and the construction stays.
TEST_F(ApplyDrillingsTest, AHoleProfileAnsweringSevenEndsTheRoadWithItsCreationWarning) {
    buildAssembly();
    sestandin::seFailureS status;
    status.objectClass = L"Profile";
    status.member = L"End";
    status.mode = sestandin::seFailureS::modeE::value;
    status.value = sestandin::seVariantC::ofLong(7);
    status.remaining = 1;
    sestandin::seJournalC::instance().addFailure(status);
    enginetest::clearLog();
    EXPECT_TRUE(apply(placedAssembly(bothDrillings()), kIntoThePlate));
    EXPECT_EQ(holesIn(pickedDoc), 0u);
    EXPECT_EQ(holesIn(belowDoc), 0u);
    EXPECT_EQ(liveConstructions(pickedDoc), 1u);
    EXPECT_EQ(warningsFrom("ApplyDrillings"), 1);
    EXPECT_TRUE(setoolstest::logHas("Invalid Profile: H"));
    EXPECT_TRUE(setoolstest::logHas("Level =0"));
}

// A sub-assembly that the occurrence walk hands to the ray search as a part
// raises a pointer error there twice (the walk tries it once more): the
// search ends as if nothing were found, so the lower plate after it gets no
// hole although the ray meets it, and the road answers true.
TEST_F(ApplyDrillingsTest, ASubAssemblyRaisingInTheRaySearchEndsItWithNothingFound) {
    buildAssembly(true);
    sestandin::setSubAssembliesAnswerPartType(true);
    enginetest::clearLog();
    const bool result = apply(placedAssembly(bothDrillings()), kIntoThePlate);
    sestandin::setSubAssembliesAnswerPartType(false);
    EXPECT_TRUE(result);
    EXPECT_EQ(holesIn(pickedDoc), 1u);
    EXPECT_EQ(holesIn(belowDoc), 0u);
    int raised = 0;
    for (const std::string& line : servicetest::recordLines()) raised += line == "40000 Exception in findByRay( ray, occurrence )";
    EXPECT_EQ(raised, 2);
}

TEST_F(ApplyDrillingsTest, AConstructionAnsweredInAOneElementCollectionIsUsedItself) {
    buildAssembly();
    sestandin::setInterpartAddAnswersCollection(true);
    bool result = apply(placedAssembly(drillingMember("5 5 5", "0 0 -1", 5, 2)), kIntoThePlate);
    sestandin::setInterpartAddAnswersCollection(false);
    EXPECT_FALSE(result);
    EXPECT_EQ(holesIn(pickedDoc), 1u);
    EXPECT_EQ(modelOf(pickedDoc).coordinateSystems.back().tiedTo, L"InterpartConstruction 1 edge 2");
}

TEST_F(ApplyDrillingsTest, TheRaySearchTakesAPartMetAtTheExpectedDistanceFromItsDrillingsRim) {
    buildAssembly();
    struct caseS {
        const char* name;
        vectorC3d<double> origin, direction;
        double radius, expected;
        bool skipBelow, found;
    };
    const caseS cases[] = {
        {"down onto the lower plate's top, 5 away", {5, 5, 5}, {0, 0, -1}, 1, 5.0004, false, true},
        {"2 thousandths off", {5, 5, 5}, {0, 0, -1}, 1, 5.002, false, false},
        {"the lower plate passed over", {5, 5, 5}, {0, 0, -1}, 1, 5, true, false},
        // Along Z the rim lies towards +X for a ray down, -X for one up.
        {"beside the plate, the rim on it", {-0.5, 5, 5}, {0, 0, -1}, 1, 5, false, true},
        {"beside the plate without a rim", {-0.5, 5, 5}, {0, 0, -1}, 0, 5, false, false},
        {"up from beyond the far end, the rim on it", {20.5, 5, -10}, {0, 0, 1}, 1, 10, false, true},
        {"up beside the near end, the rim off it", {0.5, 5, -10}, {0, 0, 1}, 1, 10, false, false},
        // Along X the rim lies towards -Y; the end face met crosses the
        // insertion face's plane.
        {"along X, the rim on the plate", {-10, 10.5, -2}, {1, 0, 0}, 1, 0, false, true},
        {"along X, the rim beside it", {-10, 0.5, -2}, {1, 0, 0}, 1, 0, false, false},
    };
    dispatchPtrT reference;
    createNestedReference(assembly, placed, insertionFace, reference);
    ASSERT_TRUE(reference);
    for (const caseS& c : cases) {
        SCOPED_TRACE(c.name);
        drillingRayS ray;
        ray.origin[0] = c.origin.x, ray.origin[1] = c.origin.y, ray.origin[2] = c.origin.z;
        ray.direction[0] = c.direction.x, ray.direction[1] = c.direction.y, ray.direction[2] = c.direction.z;
        ray.radius = c.radius;
        ray.pickedOccurrence = c.skipBelow ? below : picked;
        ray.placedOccurrence = placed;
        ray.insertionFaceReference = reference;
        ray.expectedDistance = c.expected;
        dispatchPtrT found = findByRay(&ray, below);
        EXPECT_EQ(bool(found), c.found);
        if (found) {
            EXPECT_TRUE(seCom::sameObject(found, below));
        }
        // The picked and the placed occurrence are never the part to drill.
        EXPECT_FALSE(findByRay(&ray, placed));
    }
}

TEST_F(ApplyDrillingsTest, TheConnectionPointHoleFollowsTheFlagTheDocumentTypeAndTheConstruction) {
    struct caseS {
        const char* name;
        std::string members;
        std::initializer_list<double> cp;
        bool directionNotNegative;
        long documentType;  // 1, or 8 (not a plain part)
        bool result, raised;
        double offset;       // 99: untouched
        size_t systems;      // coordinate systems added
        bool tied;
        double directionZ;   // the drilling's DIRECTION afterwards (z)
        size_t holes;
        const char* warningSource;  // null: none
        bool synchronousMode = false;  // the document answers modelling mode 1 at first
    };
    const std::initializer_list<double> below1 = {1, 0, 0, 0, 0, -1, 0, 0, 0, 0, -1, 0, 5, 5, 4, 1};
    const std::string one = drillingMember("5 5 5", "0 0 -1", 5, 2);
    const caseS cases[] = {
        {"along the axis, flag set: no offset, no second system", one, below1, true, 1, true, false, 99, 1, true, -1, 1, nullptr},
        // The face normal as it is.
        {"along the axis, flag cleared: offset t, a second system at 0", one, below1, false, 1, true, false, 1, 2, true, 1, 1,
         nullptr},
        {"a negative member without drilling first",
         "MEMBER { MAT { 1 0 0 0 0 1 0 0 0 0 1 0 0 0 0 1 } PART { MTYP { NEG } ITEMS { } } } " + one, below1, true, 1, false,
         false, 99, 0, false, -1, 0, "handleCPDrilling"},
        {"a drilling Solid Edge cannot build",
         "MEMBER { MAT { 1 0 0 0 0 1 0 0 0 0 1 0 0 0 0 1 } PART { MTYP { NEG } PARTPREFS { UNITBASE { 1000 } } ITEMS { "
         "DRILLING { STARTPOINT { 5 5 5 } DIRECTION { 0 0 -1 } DEPTH { 5 } DIAMETER { 2 } CONIC { 1 } } } } } ",
         below1, true, 1, false, false, 99, 0, false, -1, 0, "Geometry Engine"},
        // A synchronous part: turned ordered, neither tied nor offset.
        {"a synchronous part document, flag cleared", one, below1, false, 8, true, false, 99, 1, false, 1, 1, nullptr, true},
    };
    for (const caseS& c : cases) {
        SCOPED_TRACE(c.name);
        buildAssembly();
        placeTree(placedAssembly(c.members));
        if (c.documentType != 1) {
            ASSERT_TRUE(sestandin::setDocumentType(pickedDoc, c.documentType));
        }
        if (c.synchronousMode) setModelingMode(pickedDoc, 1);
        dispatchPtrT reference;
        createNestedReference(assembly, placed, insertionFace, reference);
        dispatchPtrT construction = createInterpartConstruction(picked, reference, assembly);
        ASSERT_TRUE(construction);
        const size_t systemsBefore = modelOf(pickedDoc).coordinateSystems.size();
        TeskCadProxies::matrixC4x4<double> cp;
        std::copy(c.cp.begin(), c.cp.end(), cp.m);
        double offset = 99;
        int memberIndex = -1;
        int sourceWarnings = c.warningSource ? warningsFrom(c.warningSource) : 0;
        bool result = false, raised = false;
        try {
            result = handleCPDrilling(manager, pickedDoc, construction, cp, c.directionNotNegative, offset, memberIndex);
        } catch (const errorC&) {
            raised = true;
        }
        EXPECT_EQ(result, c.result);
        EXPECT_EQ(raised, c.raised);
        EXPECT_NEAR(offset, c.offset, 1e-9);
        const auto& systems = modelOf(pickedDoc).coordinateSystems;
        ASSERT_EQ(systems.size() - systemsBefore, c.systems);
        if (c.systems > 0) {
            EXPECT_EQ(!systems[systemsBefore].tiedTo.empty(), c.tied);
        }
        if (c.systems == 2) {  // shifted by 0 along the first one's axis
            for (int k = 12; k < 15; ++k) EXPECT_NEAR(systems[systemsBefore + 1].m[k], systems[systemsBefore].m[k], 1e-9);
        }
        EXPECT_EQ(holesIn(pickedDoc), c.holes);
        if (c.synchronousMode) {
            EXPECT_EQ(seCom::toLong(seCom::get(pickedDoc, did::partDocument::ModelingMode)), 2);
        }
        if (c.warningSource) {
            EXPECT_EQ(warningsFrom(c.warningSource), sourceWarnings + 1);
        } else {
            m3dAsmC tree(placedTree, 0);
            m3dPartC part = tree.getMembers().getMember(memberIndex < 0 ? 1 : memberIndex).getPart();
            double direction[3];
            m3dFeatDrillingC(part.getPartItems().getItemByKey("DRILLING"), 0).getDirection(direction);
            EXPECT_NEAR(direction[2], c.directionZ, 1e-9);
            EXPECT_EQ(memberIndex, 1);
        }
    }
}

TEST_F(ApplyDrillingsTest, TheDependentHoleStartsItsDepthAwayTurnedWhenTheDirectionsAgree) {
    struct caseS {
        const char* name;
        std::string members;
        std::initializer_list<double> cp;
        bool result, raised;
        size_t systems;
        double secondZ, secondAxisZ;  // the second system's origin (z) and Z axis (z)
        size_t holes;
        const wchar_t* status;  // add-in text through the status line
        const wchar_t* prompt;  // catalog text into the prompt line
        bool synchronous = false;  // a synchronous part document (type 8, modelling mode 1)
    };
    const std::string cpMember = drillingMember("5 5 5", "0 0 -1", 5, 2);
    const caseS cases[] = {
        {"the directions agree: turned half a turn", cpMember + drillingMember("5 5 0", "0 0 -1", 5, 2),
         kIntoThePlate, true, false, 2, -5, 1, 1, nullptr, nullptr},
        {"the directions differ: not turned", cpMember + drillingMember("5 5 0", "0 0 -1", 5, 2),
         {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 5, 5, 5, 1}, true, false, 2, -5, -1, 1, nullptr, nullptr},
        {"no other negative member", cpMember, kIntoThePlate, false, false, 0, 0, 0, 0,
         L"Ein ung\u00fcltiger Verbindungspunkt wurde selektiert", nullptr},
        {"the other member has no drilling",
         cpMember + "MEMBER { MAT { 1 0 0 0 0 1 0 0 0 0 1 0 0 0 0 1 } PART { MTYP { NEG } ITEMS { } } } ", kIntoThePlate, false,
         false, 0, 0, 0, 0, nullptr, L"Msg_placement_027"},
        {"a synchronous part: turned ordered and tied all the same", cpMember + drillingMember("5 5 0", "0 0 -1", 5, 2),
         kIntoThePlate, true, false, 2, -5, 1, 1, nullptr, nullptr, true},
    };
    for (const caseS& c : cases) {
        SCOPED_TRACE(c.name);
        buildAssembly();
        placeTree(placedAssembly(c.members));
        dispatchPtrT reference;
        createNestedReference(assembly, placed, insertionFace, reference);
        dispatchPtrT construction = createInterpartConstruction(below, reference, assembly);
        ASSERT_TRUE(construction);
        if (c.synchronous) {
            ASSERT_TRUE(sestandin::setDocumentType(belowDoc, 8));
            setModelingMode(belowDoc, 1);
        }
        seCom::put(application(), did::application::StatusBar, seCom::bstr(L"untouched"));
        const size_t systemsBefore = modelOf(belowDoc).coordinateSystems.size();
        TeskCadProxies::matrixC4x4<double> cp;
        std::copy(c.cp.begin(), c.cp.end(), cp.m);
        bool result = false, raised = false;
        try {
            result = handleDrilling(manager, belowDoc, construction, cp, true, 1);
        } catch (const errorC&) {
            raised = true;
        }
        EXPECT_EQ(result, c.result);
        EXPECT_EQ(raised, c.raised);
        const auto& systems = modelOf(belowDoc).coordinateSystems;
        ASSERT_EQ(systems.size() - systemsBefore, c.systems);
        if (c.systems == 2) {
            EXPECT_FALSE(systems[systemsBefore].tiedTo.empty());
            EXPECT_NEAR(systems[systemsBefore + 1].m[14], c.secondZ, 1e-9);
            EXPECT_NEAR(systems[systemsBefore + 1].m[10], c.secondAxisZ, 1e-9);
        }
        EXPECT_EQ(holesIn(belowDoc), c.holes);
        if (c.synchronous) {
            EXPECT_EQ(seCom::toLong(seCom::get(belowDoc, did::partDocument::ModelingMode)), 2);
        }
        mzComStringC expected = c.status   ? translateAddinString(c.status)
                                : c.prompt ? TeskCadComm::translateResourceText(mzComStringC(c.prompt),
                                                                                TeskCadComm::getUserApplicationName())
                                           : mzComStringC("untouched");
        EXPECT_EQ(statusText(), expected);
    }
}
