// Identifiers of the CAD system's object model, shared by the add-ins and by
// the stand-in of the CAD system: interface ids, class ids, program ids,
// registry locations, environment categories and the constants that pass
// between them.
//
// The add-in reaches most objects through IDispatch by dispatch id; the
// interface ids below are what it queries for and what the objects' type
// information carries. Where the CAD system's documentation gives no id for an
// object, the stand-in's objects carry one of its own, marked "stand-in's
// own": product code uses none of them (tests/ids/solidEdgeIds.py checks
// every id product code uses).
#pragma once

#include <windows.h>

#include <cwchar>

// --- Framework -------------------------------------------------------------
namespace SolidEdgeFramework {
inline constexpr GUID IID_Application = {0xDED89DB0, 0x45B6, 0x11CE, {0xB3, 0x07, 0x08, 0x00, 0x36, 0x3A, 0x1E, 0x02}};
inline constexpr GUID IID_Environment = {0x024091D0, 0x2BDB, 0x11CE, {0x8E, 0x45, 0x08, 0x00, 0x36, 0x01, 0xBB, 0xD5}};
inline constexpr GUID IID_Window = {0xE68F7241, 0xC6A7, 0x11CE, {0xA4, 0x34, 0x08, 0x00, 0x36, 0x7E, 0x05, 0x02}};
inline constexpr GUID IID_PropertySets = {0xAED8FE5F, 0x3129, 0x11D1, {0xBC, 0x83, 0x08, 0x00, 0x36, 0x0E, 0x1E, 0x02}};
inline constexpr GUID IID_UnitsOfMeasure = {0x431DF110, 0x2D0D, 0x11CF, {0x94, 0x42, 0x08, 0x00, 0x36, 0x01, 0xE0, 0x47}};
inline constexpr GUID IID_Reference = {0x8FF2DD02, 0x19B3, 0x11D1, {0xAE, 0xAF, 0x08, 0x00, 0x36, 0x16, 0xCE, 0x02}};
// The document form that the edge-bar calls take.
inline constexpr GUID IID_EdgeBarDocument = {0x206144CB, 0xE939, 0x4CDC, {0xA4, 0x1D, 0x49, 0x54, 0xAD, 0x3B, 0x0E, 0x4B}};
// The add-in installation data object ("SolidEdge.InstallData").
inline constexpr GUID IID_InstallData = {0x42E042A5, 0x18A0, 0x11D5, {0xBB, 0xB2, 0x00, 0xC0, 0x4F, 0x79, 0xBE, 0xA5}};

// The add-in collection, one add-in's AddIn object and a command-bar
// button.
inline constexpr GUID IID_AddIns = {0xA50D497A, 0x288A, 0x11D2, {0xB5, 0x86, 0x08, 0x00, 0x36, 0xE8, 0xB8, 0x02}};
inline constexpr GUID IID_AddIn = {0xA50D497D, 0x288A, 0x11D2, {0xB5, 0x86, 0x08, 0x00, 0x36, 0xE8, 0xB8, 0x02}};
inline constexpr GUID IID_CommandBarButton = {0x1D3DA505, 0x9BFF, 0x11D1, {0xBA, 0x96, 0x08, 0x00, 0x36, 0x23, 0x06, 0x02}};

// No id is published for these objects: the stand-in's objects carry ids
// of its own in their type information; the add-ins never query for them.
inline constexpr GUID IID_Documents = {0x5E6DD3D1, 0xF4E1, 0x4841, {0xAE, 0xDB, 0x75, 0xE2, 0x37, 0xA0, 0x85, 0x28}};  // stand-in's own
inline constexpr GUID IID_Windows = {0x616E5D5C, 0xACE7, 0x482F, {0x95, 0x61, 0x88, 0x07, 0x0F, 0x27, 0xDE, 0x34}};  // stand-in's own
inline constexpr GUID IID_View = {0x90F8FCB0, 0x3892, 0x4025, {0x9B, 0xEC, 0x20, 0x56, 0xC6, 0x1B, 0xF0, 0x8B}};  // stand-in's own
inline constexpr GUID IID_PropertySet = {0x6384A09D, 0x2AAC, 0x4692, {0xBA, 0x52, 0x27, 0xFA, 0xE1, 0x44, 0x8E, 0x8C}};  // stand-in's own
inline constexpr GUID IID_Property = {0x9B4122F0, 0xBA5C, 0x436E, {0xB5, 0xAB, 0xC7, 0x1B, 0x64, 0x02, 0x5C, 0x42}};  // stand-in's own
inline constexpr GUID IID_UnitOfMeasure = {0xA1C47395, 0xA02E, 0x4BCA, {0x8A, 0x52, 0xB0, 0xEF, 0xA5, 0x5A, 0xDC, 0x28}};  // stand-in's own
}  // namespace SolidEdgeFramework

// --- Documents ---------------------------------------------------------------
namespace SolidEdgePart {
inline constexpr GUID IID_PartDocument = {0x23C52E80, 0x4698, 0x11CE, {0xB3, 0x07, 0x08, 0x00, 0x36, 0x3A, 0x1E, 0x02}};
// No documented id: the stand-in's own.
inline constexpr GUID IID_Model = {0xDE9397E1, 0x3981, 0x44F1, {0xB3, 0x9D, 0xFD, 0x3A, 0x6C, 0xFC, 0xBF, 0x65}};  // stand-in's own
inline constexpr GUID IID_Models = {0x51784CCD, 0xF16C, 0x41C4, {0x88, 0x28, 0x4B, 0x43, 0xF3, 0xC1, 0xD7, 0xA9}};  // stand-in's own
// A reference plane has no interface id of its own to ask for: it is told by
// the name of its type in its type information.
inline constexpr const wchar_t* typeNameRefPlane = L"RefPlane";
inline constexpr GUID IID_Profile = {0x7D3F1A52, 0x60B8, 0x4E29, {0xA1, 0x4C, 0x95, 0x0E, 0x2B, 0x6D, 0x33, 0xC8}};  // stand-in's own
// The same holds for a coordinate system.
inline constexpr const wchar_t* typeNameCoordinateSystem = L"CoordinateSystem";
inline constexpr GUID IID_Feature = {0x3A90C7D5, 0x4E12, 0x4B8F, {0xA6, 0x3B, 0x0C, 0x7E, 0x91, 0x24, 0xD5, 0x68}};  // stand-in's own
inline constexpr GUID IID_RefPlanes = {0x0E81C985, 0xF0BB, 0x4B9F, {0x9B, 0x9A, 0x7F, 0x57, 0xCE, 0x54, 0x87, 0xAD}};  // stand-in's own
inline constexpr GUID IID_Relations2d = {0x1CB73369, 0xA62A, 0x11CE, {0xB0, 0x5B, 0x08, 0x00, 0x36, 0x01, 0xDD, 0x4B}};
inline constexpr GUID IID_Dimension = {0x3F12B760, 0x2211, 0x11CE, {0x9B, 0x15, 0x08, 0x00, 0x36, 0x01, 0xCE, 0xDF}};
inline constexpr GUID IID_Variables = {0x7647EDC6, 0x19D6, 0x11CF, {0xBC, 0xFB, 0x08, 0x00, 0x36, 0x8A, 0x11, 0x02}};
inline constexpr GUID IID_VariableList = {0x1033E6A2, 0x2F02, 0x11CF, {0xBD, 0x0C, 0x08, 0x00, 0x36, 0x8A, 0x11, 0x02}};
inline constexpr GUID IID_Variable = {0x7647EDC3, 0x19D6, 0x11CF, {0xBC, 0xFB, 0x08, 0x00, 0x36, 0x8A, 0x11, 0x02}};
// No documented id: the stand-in's own.
inline constexpr GUID IID_HoleData = {0x6B3F7E21, 0x4D8A, 0x4C19, {0x9E, 0x52, 0x31, 0xA7, 0x0C, 0xD4, 0x86, 0x1F}};  // stand-in's own
// The part family's objects: profile dimensions, the axis of revolution
// and the two protrusion kinds.
inline constexpr GUID IID_Dimensions = {0x630DF5A0, 0x2211, 0x11CE, {0x9B, 0x15, 0x08, 0x00, 0x36, 0x01, 0xCE, 0xDF}};
inline constexpr GUID IID_RefAxis = {0xC6B68A90, 0x62ED, 0x11CE, {0x95, 0x56, 0x08, 0x00, 0x36, 0x1F, 0xFA, 0x01}};
inline constexpr GUID IID_RevolvedProtrusion = {0x224FD156, 0xA413, 0x11CE, {0x81, 0x8E, 0x08, 0x00, 0x36, 0x3A, 0x1E, 0x02}};
inline constexpr GUID IID_ExtrudedProtrusion = {0x224FD153, 0xA413, 0x11CE, {0x81, 0x8E, 0x08, 0x00, 0x36, 0x3A, 0x1E, 0x02}};
inline constexpr GUID IID_ThreadInfo = {0x0FD1A8BF, 0xE221, 0x11CE, {0x81, 0xB1, 0x08, 0x00, 0x36, 0x3A, 0x1E, 0x02}};
// Face styles and the PMI texts of a part.
inline constexpr GUID IID_FaceStyles = {0xA5E9BF70, 0xA66F, 0x11CE, {0x81, 0x5F, 0x08, 0x00, 0x36, 0x01, 0xE5, 0x04}};
inline constexpr GUID IID_FaceStyle = {0x7F5EF5C0, 0xA66F, 0x11CE, {0x81, 0x5F, 0x08, 0x00, 0x36, 0x01, 0xE5, 0x04}};
inline constexpr GUID IID_PMITexts = {0x4A603C18, 0xE750, 0x11CE, {0xBB, 0x40, 0x08, 0x00, 0x36, 0x77, 0x6C, 0x02}};
// Pattern features.
inline constexpr GUID IID_Pattern = {0x7F943B18, 0x4EB5, 0x11D2, {0xA4, 0x79, 0x08, 0x00, 0x36, 0xEC, 0xF2, 0x02}};
}  // namespace SolidEdgePart
namespace SolidEdgeAssembly {
inline constexpr GUID IID_AssemblyDocument = {0x00C6BF00, 0x483B, 0x11CE, {0x95, 0x1A, 0x08, 0x00, 0x36, 0x01, 0xBE, 0x52}};
inline constexpr GUID IID_Occurrence = {0x600251C5, 0xE2F4, 0x11D2, {0xBE, 0xD3, 0x08, 0x00, 0x36, 0xB4, 0xD5, 0x02}};
inline constexpr GUID IID_PlanarRelation3d = {0x7A654020, 0x9B75, 0x11CE, {0xA2, 0xAB, 0x08, 0x00, 0x36, 0x01, 0xB7, 0xAD}};
inline constexpr GUID IID_Relations3d = {0xE0046380, 0x54C4, 0x11CE, {0x95, 0x1A, 0x08, 0x00, 0x36, 0x01, 0xBE, 0x52}};
// No documented id: the stand-in's own.
inline constexpr GUID IID_Occurrences = {0x9E4FD5C8, 0x8DDA, 0x43A4, {0x85, 0x28, 0xD7, 0x9E, 0x87, 0xE1, 0x9C, 0xF2}};  // stand-in's own
// The reference plane of an assembly: no interface id, told by its type's
// name like a part's reference plane.
inline constexpr const wchar_t* typeNameAsmRefPlane = L"AsmRefPlane";
}  // namespace SolidEdgeAssembly
namespace SolidEdgeDraft {
inline constexpr GUID IID_DraftDocument = {0x016B11FB, 0xCDC0, 0x11CE, {0xA0, 0x35, 0x08, 0x00, 0x36, 0x01, 0xE5, 0x3B}};
// The group collection of a sheet.
inline constexpr GUID IID_Groups = {0xC1430B85, 0xCE5D, 0x11CE, {0x94, 0x72, 0x08, 0x00, 0x36, 0x1C, 0x06, 0x02}};
}  // namespace SolidEdgeDraft

// --- Geometry (queried by the builders and the placement code) ------------
namespace SolidEdgeGeometry {
inline constexpr GUID IID_Face = {0x09FCA063, 0xDFBF, 0x11D0, {0xA2, 0x75, 0x08, 0x00, 0x36, 0xC5, 0xED, 0x02}};
inline constexpr GUID IID_Faces = {0x09FCA061, 0xDFBF, 0x11D0, {0xA2, 0x75, 0x08, 0x00, 0x36, 0xC5, 0xED, 0x02}};
inline constexpr GUID IID_Edge = {0x09FCA075, 0xDFBF, 0x11D0, {0xA2, 0x75, 0x08, 0x00, 0x36, 0xC5, 0xED, 0x02}};
inline constexpr GUID IID_Edges = {0x09FCA06C, 0xDFBF, 0x11D0, {0xA2, 0x75, 0x08, 0x00, 0x36, 0xC5, 0xED, 0x02}};
inline constexpr GUID IID_Body = {0x09FCA073, 0xDFBF, 0x11D0, {0xA2, 0x75, 0x08, 0x00, 0x36, 0xC5, 0xED, 0x02}};
inline constexpr GUID IID_Vertex = {0x09FCA07D, 0xDFBF, 0x11D0, {0xA2, 0x75, 0x08, 0x00, 0x36, 0xC5, 0xED, 0x02}};
inline constexpr GUID IID_Circle = {0x09FCA081, 0xDFBF, 0x11D0, {0xA2, 0x75, 0x08, 0x00, 0x36, 0xC5, 0xED, 0x02}};
inline constexpr GUID IID_Plane = {0x8E2F94D1, 0xEBA2, 0x11D0, {0xBC, 0x5E, 0x08, 0x00, 0x36, 0x0D, 0x14, 0x03}};
inline constexpr GUID IID_Cone = {0xF925AA81, 0xF74F, 0x11D0, {0xBC, 0x6A, 0x08, 0x00, 0x36, 0x0D, 0x14, 0x03}};
inline constexpr GUID IID_Cylinder = {0xF925AA83, 0xF74F, 0x11D0, {0xBC, 0x6A, 0x08, 0x00, 0x36, 0x0D, 0x14, 0x03}};
inline constexpr GUID IID_Sphere = {0xF925AA85, 0xF74F, 0x11D0, {0xBC, 0x6A, 0x08, 0x00, 0x36, 0x0D, 0x14, 0x03}};
// No documented id: the stand-in's own.
inline constexpr GUID IID_Line = {0x4C1D3E21, 0x7A90, 0x4B6E, {0x9F, 0x12, 0x6E, 0x3A, 0x51, 0xD4, 0x02, 0x8B}};  // stand-in's own
inline constexpr GUID IID_Torus = {0x5A2E8F33, 0x1C4B, 0x4D7A, {0xB3, 0x65, 0x2F, 0x8C, 0x90, 0x1E, 0x47, 0xA6}};  // stand-in's own
}  // namespace SolidEdgeGeometry

namespace solidedge {

// --- Classes, program ids, registry ------------------------------------------

// The class of "SolidEdge.Application"; the stand-in's host registers the
// program id with it and puts its Application into the running object
// table under it.
inline constexpr GUID CLSID_Application = {0xDED89DB0, 0x45B6, 0x11CE, {0xB3, 0x07, 0x08, 0x00, 0x36, 0x3A, 0x1E, 0x02}};

inline constexpr const wchar_t* progIdApplication = L"SolidEdge.Application";
inline constexpr const wchar_t* progIdPartDocument = L"SolidEdge.PartDocument";
inline constexpr const wchar_t* progIdAssemblyDocument = L"SolidEdge.AssemblyDocument";
inline constexpr const wchar_t* progIdDraftDocument = L"SolidEdge.DraftDocument";
// The installation data object and its class.
inline constexpr const wchar_t* progIdInstallData = L"SolidEdge.InstallData";
inline constexpr GUID CLSID_InstallData = {0x42E042A6, 0x18A0, 0x11D5, {0xBB, 0xB2, 0x00, 0xC0, 0x4F, 0x79, 0xBE, 0xA5}};

// The class of an AddIn's event source in the type library: the source of
// ISEAddInEvents, which ISEAddIn hands out at position 4.
inline constexpr GUID CLSID_AddInEvents = {0x0F539243, 0x4816, 0x11D2, {0xB5, 0xAC, 0x08, 0x00, 0x36, 0xE8, 0xB8, 0x02}};

// Component category "Solid Edge Add-in": every add-in class implements it.
inline constexpr GUID CATID_AddIn = {0x26B1D2D1, 0x2B03, 0x11D2, {0xB5, 0x89, 0x08, 0x00, 0x36, 0xE8, 0xB8, 0x02}};
inline constexpr const wchar_t* catidAddInText = L"{26B1D2D1-2B03-11D2-B589-080036E8B802}";
inline constexpr const wchar_t* addInCategoryDescription = L"Solid Edge Add-in";

// Values and subkeys under HKEY_CLASSES_ROOT\CLSID\{add-in class id}.
inline constexpr const wchar_t* addInDescriptionValue = L"409";
inline constexpr const wchar_t* addInAutoConnectValue = L"AutoConnect";
inline constexpr const wchar_t* addInEnvironmentCategoriesKey = L"Environment Categories";
// Per-user add-in settings under HKEY_CURRENT_USER; the class id text in
// braces follows after a backslash. An "AutoConnect" value here overrides the
// one under HKEY_CLASSES_ROOT.
inline constexpr const wchar_t* userAddInsKey = L"SOFTWARE\\Unigraphics Solutions\\Solid Edge\\Version 107\\AddIns";
// The same settings as current releases keep them, under a key of the
// release (Version 226 is Solid Edge 2026); an "AutoConnect" value here
// overrides both of the above.
inline constexpr const wchar_t* userReleaseAddInsKey = L"SOFTWARE\\Siemens\\Solid Edge\\Version 226\\AddIns";

// --- Environments ----------------------------------------------------------

// The ten environment categories an add-in may register for, each with the
// name that its environment object reports (dispatch id 5). The order is the
// registration order of the add-ins: Part, Assembly, Draft, drawing-view
// editing, Sheet Metal, Weldment, Application, and the synchronous Part,
// Assembly and Sheet Metal. The add-in looks for the names "Detail" (the
// draft), "Assembly", "DMAssembly" (the synchronous assembly) and
// "Application"; the other names are the stand-in's own.
struct environmentS {
    const wchar_t* categoryId;  // registry form: braces, upper case
    const wchar_t* name;
};
inline constexpr environmentS environments[10] = {
    {L"{26618396-09D6-11D1-BA07-080036230602}", L"Part"},
    {L"{26618395-09D6-11D1-BA07-080036230602}", L"Assembly"},
    {L"{08244193-B78D-11D2-9216-00C04F79BE98}", L"Detail"},
    {L"{8DBC3B5F-02D6-4241-BE96-B12EAF83FAE6}", L"DrawingViewEdit"},
    {L"{26618398-09D6-11D1-BA07-080036230602}", L"SheetMetal"},
    {L"{7313526A-276F-11D4-B64E-00C04F79B2BF}", L"Weldment"},
    {L"{26618394-09D6-11D1-BA07-080036230602}", L"Application"},
    {L"{D9B0BB85-3A6C-4086-A0BB-88A1AAD57A58}", L"DMPart"},
    {L"{2C3C2A72-3A4A-471D-98B5-E3A8CFA4A2BF}", L"DMAssembly"},
    {L"{9CBF2809-FF80-4DBC-98F2-B82DABF3530F}", L"DMSheetMetal"},
};

// The environment of a category id text (compared without regard to case),
// or null.
inline const environmentS* findEnvironment(const wchar_t* categoryId) {
    if (!categoryId) return nullptr;
    for (const auto& e : environments)
        if (_wcsicmp(e.categoryId, categoryId) == 0) return &e;
    return nullptr;
}

// --- Constants ---------------------------------------------------------------

// Document type codes ("Type" of a document).
enum documentTypeE : long {
    documentTypePart = 1,
    documentTypeDraft = 2,
    documentTypeAssembly = 3,
    documentTypeSyncPart = 8,
    documentTypeSyncAssembly = 10,
};

// Connect modes passed to OnConnection and disconnect modes passed to
// OnDisconnection; both count from 1.
enum connectModeE : long {
    connectAtStartup = 1,
    connectByUser = 2,
    connectExternally = 3,
};
enum disconnectModeE : long {
    disconnectAtShutdown = 1,
    disconnectByUser = 2,
    disconnectExternally = 3,
};

// Commands of the CAD system itself that the add-in refers to.
inline constexpr long commandSave = 57603;        // E103
inline constexpr long commandPlacePart = 32791;   // the assembly's place-part command

// Status value of a feature that was built.
inline constexpr long featureStatusOk = 1216476310;  // 4881F496

}  // namespace solidedge
