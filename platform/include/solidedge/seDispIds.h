// Dispatch ids of the members of the CAD system's objects, as the stand-in
// answers them. The members are also reachable by name (the names are those
// given here without regard to case); a name and its id reach the same member.
//
// Most ids are the CAD system's own. An id whose comment begins with
// "stand-in's own" is not: the CAD system gives the member no id we know (the
// add-in reaches it by name) or has no such member (the stand-in's own
// controls). Product code never calls such an id by id; the test run checks
// that (tests/ids/dispIds.py).
#pragma once

#include <windows.h>
#include <oaidl.h>

namespace solidedge::dispid {

// Members that many objects share.
inline constexpr DISPID Item = 0;        // default member of every collection
inline constexpr DISPID Type = 1000;  // stand-in's own: the object's kind code, read by name ("Type")
inline constexpr DISPID Activate = 1004;  // stand-in's own: "Activate", called by name

namespace application {
inline constexpr DISPID ActiveDocument = 2;
inline constexpr DISPID Name = 3;  // "Application" without an active document, else its environment
inline constexpr DISPID AddIns = 9;
inline constexpr DISPID DisplayAlerts = 18;
inline constexpr DISPID Documents = 21;
inline constexpr DISPID hWnd = 28;  // main window handle as a 32-bit Long
inline constexpr DISPID Interactive = 29;
inline constexpr DISPID ScreenUpdating = 44;
inline constexpr DISPID StatusBar = 46;
inline constexpr DISPID Windows = 61;
inline constexpr DISPID ActiveDocumentType = 76;  // the active document's type, 0 without one
inline constexpr DISPID GeometricVersion = 1008;  // stand-in's own: of the active document, 0 without one
inline constexpr DISPID Insight = 86;             // the document management object, or null
inline constexpr DISPID MaterialTable = 96;
inline constexpr DISPID CreateCommand = 78;
inline constexpr DISPID StartCommand = 79;
inline constexpr DISPID GetGlobalParameter = 83;  // (Long number, VARIANT* value)
inline constexpr DISPID SetGlobalParameter = 84;  // (Long number, VARIANT value)
inline constexpr DISPID DoIdle = 94;
inline constexpr DISPID DocumentServer = 102;  // the document management server
inline constexpr DISPID Quit = 1001;  // stand-in's own
inline constexpr DISPID Visible = 1002;  // stand-in's own
}  // namespace application

namespace documents {
inline constexpr DISPID Item = 0;  // 1-based index, or the name or full name
inline constexpr DISPID Application = 1;
inline constexpr DISPID Add = 2;  // (program id, optional template file)
inline constexpr DISPID Count = 3;
inline constexpr DISPID Open = 6;  // (file name, five optional arguments)
inline constexpr DISPID OpenWithTemplate = 7;  // (file name, template, optional)
inline constexpr DISPID TemplateFolder = 8;    // text
}  // namespace documents

// Part, assembly and draft documents.
namespace document {
inline constexpr DISPID Application = 3;
inline constexpr DISPID Close = 6;  // (optional save changes, optional file name, optional third)
inline constexpr DISPID FullName = 9;
inline constexpr DISPID Name = 18;
inline constexpr DISPID Parent = 22;
inline constexpr DISPID Save = 34;
inline constexpr DISPID SaveAs = 35;  // (file name, eight optional arguments)
inline constexpr DISPID SaveCopyAs = 36;
inline constexpr DISPID PropertySets = 52;
inline constexpr DISPID Status = 57;  // the document state value, a Long
inline constexpr DISPID UnitsOfMeasure = 68;
inline constexpr DISPID GeometricVersion = 1006;  // stand-in's own
inline constexpr DISPID ReadOnly = 1007;  // stand-in's own: read by name
inline constexpr DISPID Windows = 1005;  // stand-in's own
inline constexpr DISPID DocumentWindows = 48;
inline constexpr DISPID UpdateDocument = 1;            // no arguments (parts and assemblies)
inline constexpr DISPID UpdateModel = 24614;          // no arguments
inline constexpr DISPID HighlightSets = 77;  // parts and assemblies
}  // namespace document

// Part and assembly documents (the model; the stand-in's tests use these by name).
namespace partDocument {
inline constexpr DISPID ProfileSets = 24676;
inline constexpr DISPID RefPlanes = 24677;
inline constexpr DISPID Models = 24681;
inline constexpr DISPID Sketches = 24684;
inline constexpr DISPID CoordinateSystems = 24688;
inline constexpr DISPID HoleDataCollection = 24682;
inline constexpr DISPID Variables = 8193;
inline constexpr DISPID DimensionVariables = 24721;  // 101 (n, objects, texts), 103
inline constexpr DISPID SimplifiedModels = 24703;    // 1 (model)
inline constexpr DISPID Recompute = 1020;  // stand-in's own: called by name
inline constexpr DISPID ImportedBodies = 24686;
inline constexpr DISPID SetPhysicalProperties = 5017;  // (nine by reference)
inline constexpr DISPID FamilyMembers = 24687;
inline constexpr DISPID UpdateFamily = 5032;
inline constexpr DISPID ModelingMode = 24753;  // 1 synchronous, 2 ordered
inline constexpr DISPID SectionViewFlag = 24724;  // VARIANT_BOOL
// (a, b, distance, point a, point b) and (a, b, five doubles, optional)
inline constexpr DISPID PartDistance = 24695;
inline constexpr DISPID PartNormalDistance = 24706;
}  // namespace partDocument
namespace dimensionVariables {  // PartDocument 24721
inline constexpr DISPID AddDimensionVariables = 101;  // (n, objects by reference, texts by reference)
inline constexpr DISPID Rollback = 103;               // after a failed 101
}  // namespace dimensionVariables
// The simplified model of a detail level: PartDocument 24703 adds one for a
// model; its body removes the faces of left-out features.
namespace simplifiedModels {
inline constexpr DISPID Add = 1;  // (model)
}  // namespace simplifiedModels
namespace simplifiedModel {
inline constexpr DISPID Body = 14;
inline constexpr DISPID Finish = 79;
}  // namespace simplifiedModel
namespace simplifiedBody {
inline constexpr DISPID RemoveFaces = 1;  // (faces): a face removal
}  // namespace simplifiedBody
namespace faceRemoval {
inline constexpr DISPID Undo = 10;
inline constexpr DISPID Status = 13;  // (one optional)
}  // namespace faceRemoval
namespace assemblyDocument {
inline constexpr DISPID Occurrences = 16390;
inline constexpr DISPID UpdateAll = 1021;  // stand-in's own: called by name
inline constexpr DISPID SelectSet = 39;
inline constexpr DISPID PhysicalProperties = 16388;
inline constexpr DISPID Queries = 24594;
inline constexpr DISPID Relations3d = 16386;
inline constexpr DISPID CreateReference3d = 38;  // (occurrence, VARIANT object): a reference through the occurrence
// (a, b, distance, point a, point b), (a, b, five doubles, optional) and
// (a, b, x, y, z, point a, point b)
inline constexpr DISPID MinimumDistance = 24583;
inline constexpr DISPID NormalDistance = 24604;
inline constexpr DISPID MeasureDistance = 24700;
inline constexpr DISPID CreateReference = 1071;  // stand-in's own: (occurrence, object): a reference seen in this document, called by name
inline constexpr DISPID AsmRefPlanes = 24578;
inline constexpr DISPID CoordinateSystems = 24581;  // the collection of a part's 24688
inline constexpr DISPID ActivateAll = 24613;
inline constexpr DISPID PMI = 24669;                // the PMI object, as a part's 24747
}  // namespace assemblyDocument
namespace asmRefPlanes {
inline constexpr DISPID Item = 0;
inline constexpr DISPID Count = 2;
inline constexpr DISPID AddParallelByDistance = 5;  // (plane, distance, four optional)
}  // namespace asmRefPlanes
namespace asmRefPlane {
inline constexpr DISPID GetNormal = 4;     // (SAFEARRAY by reference)
inline constexpr DISPID GetRootPoint = 5;  // (SAFEARRAY by reference)
inline constexpr DISPID GetU = 6;          // (SAFEARRAY by reference): an in-plane direction
inline constexpr DISPID Visible = 8;
}  // namespace asmRefPlane
namespace queries {
inline constexpr DISPID Query = 10;
}  // namespace queries
namespace query {
inline constexpr DISPID Scope = 3;
inline constexpr DISPID Flag4 = 4;
inline constexpr DISPID Flag5 = 5;
inline constexpr DISPID AddCriteria = 8;  // (Long, text, Long, VARIANT search value)
inline constexpr DISPID Clear = 10;
inline constexpr DISPID MatchesCount = 11;
}  // namespace query
namespace selectSet {
inline constexpr DISPID Item = 0;
inline constexpr DISPID Count = 3;
inline constexpr DISPID Add = 4;
inline constexpr DISPID RemoveAll = 6;
}  // namespace selectSet
namespace highlightSets {
inline constexpr DISPID Item = 0;
inline constexpr DISPID Count = 3;
inline constexpr DISPID Add = 4;
}  // namespace highlightSets
namespace highlightSet {
inline constexpr DISPID AddItem = 1;  // (object)
inline constexpr DISPID Draw = 5;
inline constexpr DISPID Delete = 6;
inline constexpr DISPID Color = 8;
}  // namespace highlightSet
namespace documentServer {
inline constexpr DISPID CheckInDocuments = 0x60010001;  // (file list by reference, VARIANT_BOOL)
}  // namespace documentServer
namespace reference {
inline constexpr DISPID Object = 4;
inline constexpr DISPID Parent = 7;  // the occurrence the reference sees through
}  // namespace reference
namespace assemblyPhysicalProperties {
inline constexpr DISPID Update = 10;
inline constexpr DISPID Get = 7;        // (13 by reference)
inline constexpr DISPID SetUser = 16;   // (12 by reference)
inline constexpr DISPID UserValues = 14;  // VARIANT_BOOL
}  // namespace assemblyPhysicalProperties
namespace materialTable {
inline constexpr DISPID Apply = 6;  // (document, material name)
}  // namespace materialTable
namespace insight {
inline constexpr DISPID Download = 0;
inline constexpr DISPID CheckOut = 6;
inline constexpr DISPID CheckIn = 7;
inline constexpr DISPID SetCredentials = 11;
inline constexpr DISPID DeveloperLog = 17;
inline constexpr DISPID SetState = 22;
inline constexpr DISPID FileExists = 25;
inline constexpr DISPID CreateFolder = 26;
inline constexpr DISPID FolderExists = 28;
inline constexpr DISPID Supported = 32;
}  // namespace insight

namespace refPlanes {
inline constexpr DISPID Item = 0;
inline constexpr DISPID Count = 5;
inline constexpr DISPID AddParallelByDistance = 101;  // (parent, distance, side, -, -, flag, -)
inline constexpr DISPID AddNormalToCurve = 104;       // (edge, 14, system, axis kind, flag, -)
}  // namespace refPlanes
namespace refPlane {
inline constexpr DISPID GetNormal = 5;     // (SAFEARRAY by reference)
inline constexpr DISPID GetRootPoint = 6;  // (SAFEARRAY by reference)
inline constexpr DISPID GetU = 7;          // (SAFEARRAY by reference)
inline constexpr DISPID Visible = 9;
inline constexpr DISPID Name = 102;
}  // namespace refPlane

namespace coordinateSystems {
inline constexpr DISPID Item = 0;
inline constexpr DISPID Application = 3;
inline constexpr DISPID Count = 5;
// (base, null, 16384, x, y, z, three turns): the published declarations
// give this list to AddRelativeToCoordinateSystem (their Add takes seven
// VARIANTs); the name here is the stand-in's.
inline constexpr DISPID Add = 9;
inline constexpr DISPID AddByMatrix = 16;  // (SAFEARRAY of 16 by reference)
}  // namespace coordinateSystems
namespace coordinateSystem {
inline constexpr DISPID Name = 5;
inline constexpr DISPID Axis = 6;   // (1 to 3): a straight edge
inline constexpr DISPID Visible = 10;
inline constexpr DISPID Plane = 18;  // (4, 5, 6): the planar face normal to z, x, y
inline constexpr DISPID SetOrientationByEdge = 12;  // (flag, the system, an edge, a mode, six optional)
}  // namespace coordinateSystem

// Interpart constructions of a part document ("Constructions", then
// "InterpartConstructions", whose "Add2" answers one construction or a
// one-element list of it).
namespace interpartConstruction {
inline constexpr DISPID Edges = 8206;  // (1): its edges (a topology collection)
inline constexpr DISPID Faces = 8207;  // (1): its faces (a topology collection)
}  // namespace interpartConstruction
namespace constructionList {
inline constexpr DISPID Item = 0;
inline constexpr DISPID Count = 5;
}  // namespace constructionList

namespace profileSets {
inline constexpr DISPID Add = 100;
}  // namespace profileSets
namespace profileSet {
inline constexpr DISPID Profiles = 5;
}  // namespace profileSet
namespace profiles {
inline constexpr DISPID Item = 0;
inline constexpr DISPID Count = 5;
inline constexpr DISPID Add = 102;  // (plane)
}  // namespace profiles
namespace profile {
inline constexpr DISPID End = 100;   // (n): 0 when every loop is closed
inline constexpr DISPID Convert3DCoordinate = 101;  // (x, y, z, out u, out v)
inline constexpr DISPID SetAxisOfRevolution = 103;  // (line)
inline constexpr DISPID Visible = 8;
inline constexpr DISPID Lines2d = 10;
inline constexpr DISPID Arcs2d = 11;
inline constexpr DISPID Circles2d = 12;
inline constexpr DISPID HolePoints = 9;    // 100 (x, y) adds a hole point
inline constexpr DISPID Relations2d = 17;
inline constexpr DISPID Dimensions = 16;   // 100 (element), 120 (element, x, y, z, flag, element, x, y, z, flag)
inline constexpr DISPID Points2d = 118;    // 100 (x, y)
}  // namespace profile
namespace arcs2d {
inline constexpr DISPID AddByCenterStartEnd = 101;  // (xc, yc, x1, y1, x2, y2)
}  // namespace arcs2d
namespace dimensions {
inline constexpr DISPID AddLength = 100;           // (element)
inline constexpr DISPID AddDistanceBetween = 120;  // (element, x, y, z, flag, element, x, y, z, flag)
}  // namespace dimensions
namespace relations2d {
inline constexpr DISPID AddGround = 711;    // (element, VT_I2 -1)
inline constexpr DISPID AddKeypoint = 719;  // (element, key point, element, key point, VT_I2 -1)
inline constexpr DISPID AddHorizontal = 708;   // (element, key point, element, key point, -)
inline constexpr DISPID AddVertical = 709;     // (element, key point, element, key point, -)
inline constexpr DISPID AddPerpendicular = 715;  // (element, element, -)
inline constexpr DISPID AddColinear = 721;       // (element, element, -)
}  // namespace relations2d
namespace elements2d {
inline constexpr DISPID Add = 100;  // lines (x1, y1, x2, y2), arcs by three points, circles (x, y, r)
}  // namespace elements2d

namespace models {
inline constexpr DISPID Item = 0;
inline constexpr DISPID Count = 5;
// The published declarations give the 35 arguments of 254 to
// AddExtrudedProtrusion and the 14 of 255 to AddRevolvedProtrusion (their
// AddFinite... members take 4 to 8 and 5 to 7): the names here are the
// stand-in's.
inline constexpr DISPID AddFiniteExtrudedProtrusion = 254;  // 35 arguments
inline constexpr DISPID AddFiniteRevolvedProtrusion = 255;  // 14 arguments
}  // namespace models
namespace model {
inline constexpr DISPID ExtrudedProtrusions = 8;
inline constexpr DISPID RevolvedProtrusions = 9;
inline constexpr DISPID ExtrudedCutouts = 10;
inline constexpr DISPID RevolvedCutouts = 11;
inline constexpr DISPID Document = 48;
inline constexpr DISPID Body = 49;
inline constexpr DISPID EventSource = 52;  // IUnknown: the source of the recompute events
inline constexpr DISPID ComputePhysicalProperties = 36;             // (density, accuracy, by reference ...)
inline constexpr DISPID ComputePhysicalPropertiesWithDensity = 103;  // the same arguments
inline constexpr DISPID Heal = 126;                                  // (VARIANT_BOOL, VARIANT_BOOL)
inline constexpr DISPID Holes = 12;    // 11 (profile, 2, depth, hole data)
inline constexpr DISPID Threads = 54;  // 11 (hole data, 1, faces, types, edges, -)
inline constexpr DISPID Features = 30;  // every feature in creation order
inline constexpr DISPID Update = 47;    // (one optional argument)
}  // namespace model
namespace features {
inline constexpr DISPID Item = 0;
inline constexpr DISPID Count = 5;
inline constexpr DISPID AddRevolved = 14;  // 14 arguments
inline constexpr DISPID AddExtruded = 20;  // 35 arguments
}  // namespace features
namespace feature {
inline constexpr DISPID Status = 4123;
inline constexpr DISPID Dimensions = 4128;  // (I4 by reference, SAFEARRAY by reference)
inline constexpr DISPID Undo = 4116;
inline constexpr DISPID Name = 4109;         // put
}  // namespace feature
namespace holes {
inline constexpr DISPID AddFinite = 11;  // (profile, side, depth, hole data)
}  // namespace holes
namespace threads {
inline constexpr DISPID Add = 11;  // (hole data, 1, faces, face types, edges, -)
}  // namespace threads
namespace holeDataCollection {  // PartDocument 24682
inline constexpr DISPID Add = 10;  // (hole type, diameter, 18 optional, VT_I2 -1)
}  // namespace holeDataCollection
// SolidEdgePart::HoleData: what the holes and threads write (doubles unless
// said otherwise).
namespace holeData {
inline constexpr DISPID CounterboreDiameter = 11;
inline constexpr DISPID CounterboreDepth = 12;
inline constexpr DISPID CountersinkDiameter = 13;
inline constexpr DISPID CountersinkAngle = 14;     // degrees
inline constexpr DISPID Value15 = 15;              // 0.0 for a counterbored hole
inline constexpr DISPID FullLength = 20;           // Long: 16 the thread runs the whole length
inline constexpr DISPID Length = 21;               // the thread's length
inline constexpr DISPID HoleDiameter = 23;
inline constexpr DISPID FeatureDiameter = 24;
inline constexpr DISPID SizeText = 25;             // text
inline constexpr DISPID ThreadStandard = 28;       // Long: 149
inline constexpr DISPID ThreadKind = 32;           // Long: 164
inline constexpr DISPID ThreadDiameter = 37;
inline constexpr DISPID ThreadText = 39;           // text
inline constexpr DISPID SecondText = 43;           // text
inline constexpr DISPID ThirdText = 44;            // text
}  // namespace holeData
namespace holePoints {  // Profile 9
inline constexpr DISPID Add = 100;  // (x, y)
}  // namespace holePoints
namespace thread {
inline constexpr DISPID Status = 16411;
inline constexpr DISPID Delete = 16404;
inline constexpr DISPID Info = 16412;
}  // namespace thread
namespace threadInfo {  // Thread 16412
inline constexpr DISPID Text = 39;
}  // namespace threadInfo
namespace familyMembers {
inline constexpr DISPID Item = 0;
inline constexpr DISPID Count = 5;
inline constexpr DISPID Add = 10;                // (name)
inline constexpr DISPID AddFamilyVariable = 12;  // (dimension or variable)
inline constexpr DISPID VariableCount = 13;
inline constexpr DISPID Variable = 14;           // (index)
}  // namespace familyMembers
namespace familyMember {
inline constexpr DISPID Document = 4;
inline constexpr DISPID Name = 13;
inline constexpr DISPID VariableCount = 16;
inline constexpr DISPID VariableValue = 17;      // put (index, R8)
inline constexpr DISPID Variable = 18;           // (index)
inline constexpr DISPID Apply = 26;
inline constexpr DISPID AddSuppressedFeature = 28;  // (feature)
inline constexpr DISPID Populate = 30;
inline constexpr DISPID FileName = 32;
}  // namespace familyMember
namespace variables {
inline constexpr DISPID Item = 0;
inline constexpr DISPID Add = 22;   // (name, value text, -)
inline constexpr DISPID Count = 20;
inline constexpr DISPID Query = 27;  // (name, three optional): a variable list
}  // namespace variables
namespace variableList {  // what Variables 27 answers
inline constexpr DISPID Item = 0;
inline constexpr DISPID Count = 50;
}  // namespace variableList
namespace variable {
inline constexpr DISPID DisplayName = 1;
inline constexpr DISPID Value = 3;
inline constexpr DISPID SetValueText = 8;  // (text)
inline constexpr DISPID Name = 12;
}  // namespace variable
namespace dimension {
inline constexpr DISPID Value = 0;        // R8
inline constexpr DISPID Display = 4;      // put BOOL
inline constexpr DISPID Name = 17495;
inline constexpr DISPID Type = 3;         // 1 an extent, 2 a draft angle
inline constexpr DISPID Variable = 17499;
inline constexpr DISPID Text = 17501;
}  // namespace dimension

// --- Swept features, patterns, rounds and chamfers, groups, face styles and
// PMI texts of a part ---
namespace partFeatures {
// The 18 arguments of 12 on 24 and 25 and of the models' 242 are the list
// the published declarations give the lofted features' Add and
// AddLoftedProtrusion (the swept features' Add takes 15): the names here
// are the stand-in's.
inline constexpr DISPID SweptProtrusions = 24;  // model: 12 (18 arguments)
inline constexpr DISPID SweptCutouts = 25;      // model: 12 (18 arguments)
inline constexpr DISPID Patterns = 55;          // model: 2 (n, features, profile, 0)
inline constexpr DISPID Rounds = 16;            // model: 11 (n, edges, radii, 4 optional)
inline constexpr DISPID Chamfers = 20;          // model: 232, 233
inline constexpr DISPID Groups = 115;           // model: 21 (n, objects)
inline constexpr DISPID AddSwept = 12;
inline constexpr DISPID AddSweptModel = 242;    // models: a new model by a sweep
inline constexpr DISPID AddPattern = 2;
inline constexpr DISPID AddRound = 11;
inline constexpr DISPID AddEqualChamfer = 232;    // (n, edges, setback)
inline constexpr DISPID AddUnequalChamfer = 233;  // (face, n, edges, setback 1, setback 2)
inline constexpr DISPID AddGroup = 21;
inline constexpr DISPID AddGroupFromTo = 20;  // groups: (first object, last object)
inline constexpr DISPID ListCount = 5;  // patterns, rounds, chamfers, groups, sweeps
}  // namespace partFeatures
namespace pattern {
inline constexpr DISPID GetOccurrenceFeatures = 5;  // (occurrence index, out array of its features)
inline constexpr DISPID OccurrenceCount = 6;
inline constexpr DISPID PatternEdges = 7;        // (1): the edges of the pattern's copies
inline constexpr DISPID PatternFaces = 8;        // (1): the faces of the pattern's copies
inline constexpr DISPID GetParentFeatures = 19;  // (array of one dispatch by reference): the patterned feature
inline constexpr DISPID Status = 13;  // (one optional)
inline constexpr DISPID Delete = 16;
}  // namespace pattern
namespace group {
inline constexpr DISPID Name = 5001;
}  // namespace group
namespace profilePatterns {
inline constexpr DISPID Rectangular = 98;  // its 1 adds one
inline constexpr DISPID Circular = 99;     // its 6 adds one
inline constexpr DISPID AddRectangular = 1;  // (x, y, width, height, angle, 2, count1, count2, spacing1, spacing2, 4 optional)
inline constexpr DISPID AddCircular = 6;     // (cx, cy, px, py, sense, 1, count, angle)
}  // namespace profilePatterns
namespace rectangularPattern {
inline constexpr DISPID Lines = 16;     // its rectangle's four lines (an array of objects)
inline constexpr DISPID Count1 = 12;
inline constexpr DISPID Count2 = 13;
inline constexpr DISPID Suppress = 15;  // indexed put (n, VARIANT_BOOL)
}  // namespace rectangularPattern
namespace circularPattern {
inline constexpr DISPID Circle = 1;     // its circle
inline constexpr DISPID Copies = 6;     // the count less one
inline constexpr DISPID Suppress = 9;   // indexed put (k, VARIANT_BOOL)
}  // namespace circularPattern
namespace faceStyles {  // PartDocument 24711
inline constexpr DISPID Item = 0;
inline constexpr DISPID Count = 3;
inline constexpr DISPID Add = 6;  // (name, parent name)
}  // namespace faceStyles
namespace faceStyle {
inline constexpr DISPID Name = 1;
inline constexpr DISPID Colour1 = 1610678331;  // three floats each
inline constexpr DISPID Colour2 = 1610678333;
inline constexpr DISPID Colour3 = 1610678335;
inline constexpr DISPID Colour4 = 1610678337;
inline constexpr DISPID Value25 = 25;  // a float
}  // namespace faceStyle
namespace partStyles {
inline constexpr DISPID FaceStyles = 24711;
inline constexpr DISPID GetStyle = 24708;  // (kind, out style): 0 the body's, 1 the default
inline constexpr DISPID PMI = 24747;
inline constexpr DISPID FaceStyle = 605;      // face: get and put
inline constexpr DISPID SetFacesStyle = 516;  // body: (n, faces, style)
}  // namespace partStyles
namespace pmi {
inline constexpr DISPID Texts = 7;        // the text collection
inline constexpr DISPID Work = 17;        // the text collection's work object
inline constexpr DISPID AddText = 18;     // (work object)
inline constexpr DISPID SetPlane = 6;     // work object: (plane)
inline constexpr DISPID Reset = 8;        // work object
inline constexpr DISPID AddAttach = 9;    // work object: (object, VARIANT_BOOL, x, y, z)
inline constexpr DISPID TextPosition = 0x6001300C;  // text: (kind, x, y, z)
inline constexpr DISPID TextOffset = 0x6001300E;    // text: (x, y, z)
inline constexpr DISPID TextShown = 0x3007;         // text: VARIANT_BOOL
inline constexpr DISPID Text = 7;                   // text: the text
inline constexpr DISPID Dimensions = 2;             // the PMI dimension collection
}  // namespace pmi
// PMI dimensions (the PMI object's 2): the collection, its setup object,
// a dimension, its format and its display data.
namespace pmiDimensions {
inline constexpr DISPID Setup = 18;
inline constexpr DISPID Add = 19;  // (setup): a dimension of what the setup holds
}  // namespace pmiDimensions
namespace pmiDimensionSetup {
inline constexpr DISPID SetElement = 2;  // (Long 0 or 1, object, four VARIANT_BOOL, three doubles)
inline constexpr DISPID SetDimensionType = 3;    // (Long)
inline constexpr DISPID SetMeasureType = 4;      // (Long)
inline constexpr DISPID Reset = 5;
inline constexpr DISPID SetAxis = 6;             // (edge)
inline constexpr DISPID SetPlane = 8;            // (plane)
inline constexpr DISPID SetOrientationType = 10;  // (Long)
inline constexpr DISPID SetProjected = 12;       // (VARIANT_BOOL)
}  // namespace pmiDimensionSetup
namespace pmiDimension {
inline constexpr DISPID Value = 0;  // double
inline constexpr DISPID Format = 2;
inline constexpr DISPID BreakPosition = 10;  // Long
inline constexpr DISPID BreakDistance = 11;
inline constexpr DISPID Shown = 14;          // VARIANT_BOOL
inline constexpr DISPID TrackDistance = 19;
inline constexpr DISPID PrefixString = 23;
inline constexpr DISPID OverrideString = 27;
inline constexpr DISPID DisplayType = 34;    // Long
inline constexpr DISPID Edge = 42;
inline constexpr DISPID TextScale = 12297;
inline constexpr DISPID DisplayData = 17500;
inline constexpr DISPID PMIPlane = 17602;
inline constexpr DISPID TrackDistanceFlag = 17609;  // VARIANT_BOOL
inline constexpr DISPID DisplayKind = 24577;        // Long
inline constexpr DISPID Delete = 1610694668;
}  // namespace pmiDimension
namespace pmiDimensionFormat {
inline constexpr DISPID Orientation = 29;  // Long
inline constexpr DISPID Offset = 45;
}  // namespace pmiDimensionFormat
namespace pmiDimensionDisplay {
inline constexpr DISPID Kind = 7;
}  // namespace pmiDimensionDisplay

namespace body {
inline constexpr DISPID Volume = 59;
inline constexpr DISPID FacesAlongRay = 68;  // (x, y, z, dx, dy, dz)
}  // namespace body
namespace topologyCollection {  // faces and edges
inline constexpr DISPID Item = 0;
inline constexpr DISPID Count = 23;
}  // namespace topologyCollection
namespace face {
inline constexpr DISPID Edges = 38;
inline constexpr DISPID Geometry = 39;
inline constexpr DISPID GetNormal = 229;        // (n, params, out normals)
inline constexpr DISPID GetPointAtParam = 233;  // (n, params, out points)
inline constexpr DISPID GetParamAtPoint = 234;  // (n, points, -, -, out params, out flags)
inline constexpr DISPID ID = 608;
}  // namespace face
namespace edge {
inline constexpr DISPID EndVertex = 74;
inline constexpr DISPID Geometry = 76;
inline constexpr DISPID Curve = 78;
inline constexpr DISPID StartVertex = 80;
inline constexpr DISPID CurveKind = 264;        // 2 circular, 1 straight
inline constexpr DISPID GetEndPoints = 267;     // (out start, out end)
inline constexpr DISPID GetParamAtPoint = 270;  // (n, points, -, -, out params, -)
inline constexpr DISPID GetPointAtParam = 273;  // (n, params, out points)
inline constexpr DISPID GetFaces = 75;          // (out count, out array of the faces that hold the edge)
inline constexpr DISPID ID = 1022;  // stand-in's own: the edge's id in its body, read by name ("ID")
}  // namespace edge
namespace vertex {
inline constexpr DISPID GetPointData = 124;  // (SAFEARRAY by reference)
}  // namespace vertex
namespace geometry {
inline constexpr DISPID PlaneNormal = 195;
inline constexpr DISPID PlaneRootPoint = 197;
inline constexpr DISPID CircleNormal = 346;
inline constexpr DISPID CircleCenter = 347;
inline constexpr DISPID CylinderAxis = 202;       // (SAFEARRAY by reference)
inline constexpr DISPID CylinderBasePoint = 203;  // (SAFEARRAY by reference): a point of the axis
inline constexpr DISPID ConeAxis = 215;           // (SAFEARRAY by reference)
inline constexpr DISPID ConeBasePoint = 216;      // (SAFEARRAY by reference): a point of the axis
inline constexpr DISPID ConeHalfAngle = 219;      // radians
inline constexpr DISPID ConeRadius = 221;         // at the base point
inline constexpr DISPID SphereCenter = 209;       // (SAFEARRAY by reference)
}  // namespace geometry

namespace occurrences {
inline constexpr DISPID Item = 0;
inline constexpr DISPID Count = 3;
inline constexpr DISPID AddWithMatrix = 6;  // (file name, SAFEARRAY of 16 by reference)
}  // namespace occurrences
namespace relations3d {
inline constexpr DISPID Item = 0;
inline constexpr DISPID Count = 3;
inline constexpr DISPID AddGround = 4;     // (occurrence)
inline constexpr DISPID AddPlanar = 5;     // (reference, reference, VARIANT_BOOL aligned, two arrays of three)
inline constexpr DISPID AddAxial = 6;      // (reference, reference, VARIANT_BOOL)
inline constexpr DISPID AddAngular = 8;    // (reference, reference, two VARIANT_BOOL, two references, angle, three VARIANT_BOOL)
// stand-in's own: (reference, reference, two arrays by reference, double, Boolean), called by name
inline constexpr DISPID AddTangent = 1090;
inline constexpr DISPID AddPoint = 1094;  // stand-in's own: (reference, point kind, reference), called by name
}  // namespace relations3d
namespace relation3d {
inline constexpr DISPID FixedOffset = 12;
inline constexpr DISPID Offset = 13;
inline constexpr DISPID Delete = 1070;  // stand-in's own: called by name
}  // namespace relation3d
namespace planarRelation3d {
inline constexpr DISPID RangedOffset = 20;   // VARIANT_BOOL
inline constexpr DISPID MinimumOffset = 21;
inline constexpr DISPID MaximumOffset = 22;
}  // namespace planarRelation3d
namespace axialRelation3d {
inline constexpr DISPID FixedRotate = 12;  // VARIANT_BOOL
}  // namespace axialRelation3d
namespace angularRelation3d {
inline constexpr DISPID Angle = 14;        // radians
inline constexpr DISPID RangedAngle = 21;  // VARIANT_BOOL
inline constexpr DISPID MinimumAngle = 22;
inline constexpr DISPID MaximumAngle = 23;
}  // namespace angularRelation3d
namespace groundRelation3d {
inline constexpr DISPID Remove = 3;
}  // namespace groundRelation3d
namespace occurrence {
inline constexpr DISPID PartDocument = 7;
inline constexpr DISPID Subassembly = 10;
inline constexpr DISPID Relations3d = 17;  // the relations of the occurrence
inline constexpr DISPID IncludeInBom = 29;
inline constexpr DISPID PutMatrix = 23;  // (SAFEARRAY by reference, VARIANT_BOOL)
inline constexpr DISPID GetMatrix = 24;  // (SAFEARRAY by reference)
inline constexpr DISPID OccurrenceDocument = 38;
inline constexpr DISPID OccurrenceFileName = 39;
inline constexpr DISPID Displayed = 54;
inline constexpr DISPID GetTransform = 22;  // (six doubles by reference: origin, turns about x, y, z in radians)
}  // namespace occurrence
namespace assemblyPatterns {
inline constexpr DISPID CreateFromFeaturePattern = 7;  // (name, occurrence array, pattern reference, seed reference)
}  // namespace assemblyPatterns

namespace propertySets {
inline constexpr DISPID Item = 0;  // 1-based index or the set's name
inline constexpr DISPID Count = 1;
inline constexpr DISPID Save = 5;
}  // namespace propertySets

namespace propertySet {
inline constexpr DISPID Item = 0;  // 1-based index or the property's name
inline constexpr DISPID Count = 1;
inline constexpr DISPID Name = 6;
inline constexpr DISPID Add = 8;  // (name, value)
}  // namespace propertySet

namespace property {
inline constexpr DISPID Name = 1;
inline constexpr DISPID Value = 2;
}  // namespace property

namespace unitsOfMeasure {
inline constexpr DISPID Count = 1;
inline constexpr DISPID Item = 7;  // 1-based unit type
}  // namespace unitsOfMeasure

namespace unitOfMeasure {
inline constexpr DISPID Type = 1;
inline constexpr DISPID Value = 2;
}  // namespace unitOfMeasure

namespace windows {
inline constexpr DISPID Item = 0;
inline constexpr DISPID Count = 3;
}  // namespace windows

namespace window {
inline constexpr DISPID View = 4;
inline constexpr DISPID hWnd = 0x4008;  // the frame's window handle as a Long
inline constexpr DISPID Visible = 0x4015;
inline constexpr DISPID WindowState = 0x4018;
inline constexpr DISPID Document = 1010;  // stand-in's own
inline constexpr DISPID Caption = 1011;  // stand-in's own
}  // namespace window

namespace view {
inline constexpr DISPID Fit = 1;
inline constexpr DISPID BeginCameraDynamics = 6;  // no arguments
// 59 and 60: the published declarations give these lists to GetCameraEx
// and SetCameraEx (GetCamera takes eleven); the names here are the
// stand-in's.
inline constexpr DISPID GetCamera = 59;           // (Long, sixteen doubles, all by reference)
inline constexpr DISPID SetCamera = 60;           // (Long, sixteen doubles)
inline constexpr DISPID ApplyNamedView = 62;      // (VARIANT text)
inline constexpr DISPID hWnd = 1012;  // stand-in's own: the view's window handle as a Long
}  // namespace view

// Draft documents: the sheet, its setup, its groups and 2D elements.
namespace draftDocument {
inline constexpr DISPID ActiveSheet = 4198;
}  // namespace draftDocument
namespace sheet {
inline constexpr DISPID SheetSetup = 123;
inline constexpr DISPID Groups = 2049;
inline constexpr DISPID Lines2d = 4097;
inline constexpr DISPID Circles2d = 4098;
inline constexpr DISPID Arcs2d = 4099;
inline constexpr DISPID Ellipses2d = 4100;
inline constexpr DISPID EllipticArcs2d = 4106;
}  // namespace sheet
namespace sheetSetup {
inline constexpr DISPID SheetHeight = 11;  // double
inline constexpr DISPID SheetWidth = 13;   // double
}  // namespace sheetSetup
namespace groups {
inline constexpr DISPID Count = 3;
inline constexpr DISPID Add = 100;  // (VARIANT name)
}  // namespace groups
namespace draftGroup {
inline constexpr DISPID Lines2d = 8203;
inline constexpr DISPID Circles2d = 8204;
inline constexpr DISPID Arcs2d = 8205;
inline constexpr DISPID Ellipses2d = 8206;
inline constexpr DISPID EllipticArcs2d = 8209;
}  // namespace draftGroup
// Add (100) of the draft's element collections: lines (x1, y1, x2, y2),
// circles (x, y, r), arcs (three points), ellipses (x, y, ax, ay, ratio,
// orientation), elliptical arcs (the same, then two angles in radians).
namespace draftElement {
inline constexpr DISPID Style = 1;
}  // namespace draftElement
namespace geometryStyle {
inline constexpr DISPID LinearName = 10;  // text
}  // namespace geometryStyle

namespace addIns {
inline constexpr DISPID Item = 0;  // 1-based index
inline constexpr DISPID Application = 1;
inline constexpr DISPID Count = 3;
}  // namespace addIns

namespace addIn {
inline constexpr DISPID Application = 1;
inline constexpr DISPID Connect = 2;
inline constexpr DISPID Description = 3;
inline constexpr DISPID GUID = 4;  // class id text, braces, upper case
inline constexpr DISPID GuiVersion = 5;
inline constexpr DISPID ProgID = 6;
inline constexpr DISPID Visible = 8;
}  // namespace addIn

namespace environment {
inline constexpr DISPID Application = 1;
inline constexpr DISPID Name = 5;
inline constexpr DISPID CATID = 6;
}  // namespace environment

namespace commandBarButton {
inline constexpr DISPID Caption = 1011;  // stand-in's own
inline constexpr DISPID CommandId = 1013;  // stand-in's own
inline constexpr DISPID Style = 0x10030007;
inline constexpr DISPID SetImageFile = 0x1001001C;  // (icon file path)
}  // namespace commandBarButton

}  // namespace solidedge::dispid
