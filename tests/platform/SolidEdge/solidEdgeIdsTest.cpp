// Every id of the CAD system that the product uses (interfaces, classes and
// the add-ins' component category) against the value the CAD system gives
// it, written out here as text. The environment categories are
// tests/loader/environmentCategoriesTest.cpp's; that product code uses no
// id but these, and none only the stand-in knows, is the ids check's
// (tests/ids/solidEdgeIds.py).
#include <windows.h>
#include <objbase.h>

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "solidedge/seIds.h"
#include "solidedge/seInterfaces.h"

namespace {

// Each row pairs a name, printed only when the row fails, with the id the header defines and the
// text that id must print as. One table of rows covers each group of ids, so adding an id means
// adding one row.
struct idRowS {
    const char* name;
    // This is a reference, so the row reads the header's id object itself. The tables and the ids
    // both live at namespace scope, so each row's reference stays valid for every test.
    const GUID& value;
    // This is compared as exact text, so it must use the form StringFromGUID2 writes: braces,
    // upper-case hex digits and hyphens in the 8-4-4-4-12 layout. A lower-case or brace-less value
    // fails even when it names the same id.
    const wchar_t* expected;  // registry form
};

// Formats an id the way the registry shows it, so a mismatch prints two readable strings rather
// than two structs.
std::wstring idText(REFGUID id) {
    // The braced form takes 38 characters plus the terminator, 39 in all, so 40 fits with one to
    // spare. The buffer is zeroed first, so a failed call leaves an empty string.
    wchar_t text[40] = {0};
    // The return value is ignored. A failure leaves the zeroed buffer, and the row then fails as
    // an empty string against its expected text rather than crashing.
    StringFromGUID2(id, text, 40);
    return text;
}

// Shared by the three tests, so each table is checked the same way.
void expectRows(const std::vector<idRowS>& rows) {
    // EXPECT_EQ does not stop the loop, so one run reports every wrong row of a table, each tagged
    // with its name. An empty table passes with no checks at all.
    for (const auto& row : rows) EXPECT_EQ(idText(row.value), row.expected) << row.name;
}

namespace fw = SolidEdgeFramework;
namespace part = SolidEdgePart;
namespace assembly = SolidEdgeAssembly;
namespace draft = SolidEdgeDraft;
namespace geometry = SolidEdgeGeometry;

// The add-in contract: the interfaces an add-in answers and those it calls
// and sinks.
const std::vector<idRowS> contractRows = {
    {"ISolidEdgeAddIn", fw::IID_ISolidEdgeAddIn, L"{D3F30AE5-2582-11D2-BAF9-080036230602}"},
    {"ISEAddIn", fw::IID_ISEAddIn, L"{A50D497B-288A-11D2-B586-080036E8B802}"},
    {"ISEAddInEx", fw::IID_ISEAddInEx, L"{DC601E2F-5BB3-4BF2-A9C7-03E60975E897}"},
    {"ISEAddInEdgeBar", fw::IID_ISEAddInEdgeBar, L"{7824063B-7678-11D3-A3E3-0004AC969A5D}"},
    {"ISEAddInEdgeBarEx", fw::IID_ISEAddInEdgeBarEx, L"{21EBD9BE-7F3C-455D-B1C2-AC4102F389D5}"},
    {"ISECommand", fw::IID_ISECommand, L"{F3484607-2AF7-11D1-BA2F-080036230602}"},
    {"ISEMouse", fw::IID_ISEMouse, L"{F3484608-2AF7-11D1-BA2F-080036230602}"},
    {"ISEMouseEx", fw::IID_ISEMouseEx, L"{C3E5510F-72AA-11D3-A3E3-0004AC969A5D}"},
    {"ISEAddInEvents", fw::IID_ISEAddInEvents, L"{0F539244-4816-11D2-B5AC-080036E8B802}"},
    {"ISEApplicationEvents", fw::IID_ISEApplicationEvents, L"{90223887-09CD-11D1-BA07-080036230602}"},
    {"ISEFileUIEvents", fw::IID_ISEFileUIEvents, L"{ECC667A1-A4AA-11D1-AECC-08003616CE02}"},
    {"ISEShortCutMenuEvents", fw::IID_ISEShortCutMenuEvents, L"{906F7A2E-AC43-409D-9933-C9A88B930C99}"},
    {"ISEAddInEdgeBarEventsEx", fw::IID_ISEAddInEdgeBarEventsEx, L"{1D108618-612D-4AFB-AC17-2D776F5E68E8}"},
    {"ISECommandEvents", fw::IID_ISECommandEvents, L"{19466B47-2A10-11D1-BA2E-080036230602}"},
    {"ISEMouseEvents", fw::IID_ISEMouseEvents, L"{19466B48-2A10-11D1-BA2E-080036230602}"},
    {"ISECommandWindowEvents", fw::IID_ISECommandWindowEvents, L"{8460FFD7-2A24-11D1-BA2E-080036230602}"},
    {"ISEModelRecomputeEvents", fw::IID_ISEModelRecomputeEvents, L"{6A89DFD1-9E7D-11D1-AECC-08003616CE02}"},
};

// The object model: what the product queries its objects for.
const std::vector<idRowS> objectModelRows = {
    {"Application", fw::IID_Application, L"{DED89DB0-45B6-11CE-B307-0800363A1E02}"},
    {"Environment", fw::IID_Environment, L"{024091D0-2BDB-11CE-8E45-08003601BBD5}"},
    {"Window", fw::IID_Window, L"{E68F7241-C6A7-11CE-A434-0800367E0502}"},
    {"PropertySets", fw::IID_PropertySets, L"{AED8FE5F-3129-11D1-BC83-0800360E1E02}"},
    {"UnitsOfMeasure", fw::IID_UnitsOfMeasure, L"{431DF110-2D0D-11CF-9442-08003601E047}"},
    {"Reference", fw::IID_Reference, L"{8FF2DD02-19B3-11D1-AEAF-08003616CE02}"},
    {"EdgeBarDocument", fw::IID_EdgeBarDocument, L"{206144CB-E939-4CDC-A41D-4954AD3B0E4B}"},
    {"InstallData", fw::IID_InstallData, L"{42E042A5-18A0-11D5-BBB2-00C04F79BEA5}"},
    {"AddIns", fw::IID_AddIns, L"{A50D497A-288A-11D2-B586-080036E8B802}"},
    {"AddIn", fw::IID_AddIn, L"{A50D497D-288A-11D2-B586-080036E8B802}"},
    {"CommandBarButton", fw::IID_CommandBarButton, L"{1D3DA505-9BFF-11D1-BA96-080036230602}"},
    {"PartDocument", part::IID_PartDocument, L"{23C52E80-4698-11CE-B307-0800363A1E02}"},
    {"Pattern", part::IID_Pattern, L"{7F943B18-4EB5-11D2-A479-080036ECF202}"},
    {"Relations2d", part::IID_Relations2d, L"{1CB73369-A62A-11CE-B05B-08003601DD4B}"},
    {"Dimension", part::IID_Dimension, L"{3F12B760-2211-11CE-9B15-08003601CEDF}"},
    {"Dimensions", part::IID_Dimensions, L"{630DF5A0-2211-11CE-9B15-08003601CEDF}"},
    {"Variables", part::IID_Variables, L"{7647EDC6-19D6-11CF-BCFB-0800368A1102}"},
    {"VariableList", part::IID_VariableList, L"{1033E6A2-2F02-11CF-BD0C-0800368A1102}"},
    {"Variable", part::IID_Variable, L"{7647EDC3-19D6-11CF-BCFB-0800368A1102}"},
    {"RefAxis", part::IID_RefAxis, L"{C6B68A90-62ED-11CE-9556-0800361FFA01}"},
    {"RevolvedProtrusion", part::IID_RevolvedProtrusion, L"{224FD156-A413-11CE-818E-0800363A1E02}"},
    {"ExtrudedProtrusion", part::IID_ExtrudedProtrusion, L"{224FD153-A413-11CE-818E-0800363A1E02}"},
    {"ThreadInfo", part::IID_ThreadInfo, L"{0FD1A8BF-E221-11CE-81B1-0800363A1E02}"},
    {"FaceStyles", part::IID_FaceStyles, L"{A5E9BF70-A66F-11CE-815F-08003601E504}"},
    {"FaceStyle", part::IID_FaceStyle, L"{7F5EF5C0-A66F-11CE-815F-08003601E504}"},
    {"PMITexts", part::IID_PMITexts, L"{4A603C18-E750-11CE-BB40-080036776C02}"},
    {"AssemblyDocument", assembly::IID_AssemblyDocument, L"{00C6BF00-483B-11CE-951A-08003601BE52}"},
    {"Occurrence", assembly::IID_Occurrence, L"{600251C5-E2F4-11D2-BED3-080036B4D502}"},
    {"PlanarRelation3d", assembly::IID_PlanarRelation3d, L"{7A654020-9B75-11CE-A2AB-08003601B7AD}"},
    {"Relations3d", assembly::IID_Relations3d, L"{E0046380-54C4-11CE-951A-08003601BE52}"},
    {"DraftDocument", draft::IID_DraftDocument, L"{016B11FB-CDC0-11CE-A035-08003601E53B}"},
    {"Groups", draft::IID_Groups, L"{C1430B85-CE5D-11CE-9472-0800361C0602}"},
    {"Face", geometry::IID_Face, L"{09FCA063-DFBF-11D0-A275-080036C5ED02}"},
    {"Faces", geometry::IID_Faces, L"{09FCA061-DFBF-11D0-A275-080036C5ED02}"},
    {"Edge", geometry::IID_Edge, L"{09FCA075-DFBF-11D0-A275-080036C5ED02}"},
    {"Edges", geometry::IID_Edges, L"{09FCA06C-DFBF-11D0-A275-080036C5ED02}"},
    {"Body", geometry::IID_Body, L"{09FCA073-DFBF-11D0-A275-080036C5ED02}"},
    {"Vertex", geometry::IID_Vertex, L"{09FCA07D-DFBF-11D0-A275-080036C5ED02}"},
    {"Circle", geometry::IID_Circle, L"{09FCA081-DFBF-11D0-A275-080036C5ED02}"},
    {"Plane", geometry::IID_Plane, L"{8E2F94D1-EBA2-11D0-BC5E-0800360D1403}"},
    {"Cone", geometry::IID_Cone, L"{F925AA81-F74F-11D0-BC6A-0800360D1403}"},
    {"Cylinder", geometry::IID_Cylinder, L"{F925AA83-F74F-11D0-BC6A-0800360D1403}"},
    {"Sphere", geometry::IID_Sphere, L"{F925AA85-F74F-11D0-BC6A-0800360D1403}"},
};

// Classes and the component category of the add-ins.
const std::vector<idRowS> classRows = {
    {"class of SolidEdge.Application", solidedge::CLSID_Application, L"{DED89DB0-45B6-11CE-B307-0800363A1E02}"},
    {"class of SolidEdge.InstallData", solidedge::CLSID_InstallData, L"{42E042A6-18A0-11D5-BBB2-00C04F79BEA5}"},
    {"class AddInEvents", solidedge::CLSID_AddInEvents, L"{0F539243-4816-11D2-B5AC-080036E8B802}"},
    {"category Solid Edge Add-in", solidedge::CATID_AddIn, L"{26B1D2D1-2B03-11D2-B589-080036E8B802}"},
};

}  // namespace

// The interfaces an add-in implements, calls and sinks. A wrong one here makes QueryInterface or
// Advise fail between the product and the CAD system.
TEST(SolidEdgeIds, TheAddInContractsInterfacesAreTheOnesTheCadSystemGives) { expectRows(contractRows); }

// The object-model interfaces across the framework, part, assembly, draft and geometry namespaces.
// Each row's name comes first in its failure message.
TEST(SolidEdgeIds, TheObjectModelsInterfacesAreTheOnesTheCadSystemGives) { expectRows(objectModelRows); }

// Class ids and the component category the add-ins are registered under. A wrong category id would
// register add-ins under a category the CAD system does not read.
TEST(SolidEdgeIds, TheClassesAndTheAddInCategoryAreTheOnesTheCadSystemGives) { expectRows(classRows); }
