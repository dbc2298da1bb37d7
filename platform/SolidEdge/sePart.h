// The COM objects of a part's model and of an assembly's occurrences: views
// over the document's kept state (seSolid.h for the part model). Each
// element of an open document is one object: asking twice gives the same
// pointer. The objects keep a plain pointer to their document, which holds
// them (seDocumentC::cached) until it is closed or the body is rebuilt.
//
// "Type" of the objects: the Occurrences collection -825730197
// (0xCEC85B6B), an occurrence of an assembly file -1879909116 (0x8FF2DD04),
// of a part file 0x600251C5, a sub-occurrence -1020639365 (0xC32A477B); a
// geometry object the first 32 bits of its interface id. QueryInterface
// answers an object's own ids (a face's geometry only its kind's).
//
// Part documents: 24677 reference planes, 24688 coordinate systems, 24676
// profile sets, 24684 sketches, 24681 models (a model is the source of its
// recompute events, 52), "Recompute". Assembly
// documents: 16390 and "Occurrences", "UpdateAll". The members of each
// object are listed with its class in sePart.cpp; seDispIds.h names them.
//
// Occurrences, in order: file name, document, matrix (16 values, row
// vectors, translation 12 to 14), name ("<file name>:<n>") and flags. A
// placed file's document is read once per assembly, shared, and not in
// Documents; a sub-assembly's document holds its own occurrences, and its
// sub-occurrences stand for them.
#pragma once

#include "seObject.h"
#include "seSolid.h"

namespace sestandin {

class seDocumentC;

// The document members of the model, added to every document's class; a
// member that does not fit the document's type answers
// DISP_E_MEMBERNOTFOUND.
std::vector<seMemberS> modelDocumentMembers();
// The doubles of an array argument (by value or by reference; false when
// one is not finite, with notFinite set when it is given), and a new array
// of doubles written into a by-reference argument.
bool readArrayArgument(seCallC& c, size_t i, std::vector<double>& out, bool* notFinite = nullptr);
HRESULT writeArrayArgument(seCallC& c, size_t i, const std::vector<double>& values);
// A double written into a by-reference argument.
HRESULT writeDoubleRef(seCallC& c, size_t i, double value);

// The document of a model object; null for any other object.
seDocumentC* modelDocumentOf(seObjectC& model);
// The part documents' hole data (24682), variables (8193), dimension
// variables (24721) and simplified models (24703) (sePartHoles.cpp).
std::vector<seMemberS> holeDocumentMembers();
// The index of a hole data object of the document; -1 for another object.
int holeDataIndex(seObjectC* object, const seDocumentC* doc);

// What the features of sePartFeatures.cpp use of the model's objects: the
// kind of a model object, its document and its index (a face or edge: its
// index in the body, -1 for one standing alone; its face id), and the
// objects by index.
struct sePartObjectS {
    enum class kindE { none, face, edge, profile, feature, thread, coordinateSystem, refPlane } kind = kindE::none;
    seDocumentC* doc = nullptr;
    long index = 0;
    long faceId = 0;
    std::wstring label;
};
sePartObjectS partObjectOf(IUnknown* object);
IDispatch* partFeatureObject(seDocumentC* doc, size_t index);
// The document of one of the model's collections (Models and the like).
seDocumentC* partListDocument(seObjectC& list);
IDispatch* partFaceObject(seDocumentC* doc, int index);
// A cached "Faces" or "Edges" list of body elements by index.
IDispatch* partTopologyList(seDocumentC* doc, const std::wstring& key, bool faces, std::vector<int> indices);
IDispatch* partBodyObject(seDocumentC* doc);
IDispatch* partModelObject(seDocumentC* doc);
// Arguments 0 and 1 of a feature: the count and the array of profiles.
HRESULT partProfilesArg(seCallC& c, seDocumentC* doc, std::vector<int>& out);
// Appends a feature named after its kind and rebuilds the body, when the
// kernel holds the body it makes (seSizeBox.h): its index; else the call's
// refusal, with the model as it was.
HRESULT partAddFeature(seCallC& c, seDocumentC* doc, seFeatureS feature, size_t& index);
// Fires one of the recompute events of the part's model (ISEModelRecomputeEvents
// by its method name) into the sinks of its event source; the feature events
// carry the flag and the model's last feature. False (nothing fired) for
// another name or a document without a model. "Recompute" fires
// BeforeRecompute and AfterRecompute around its work.
bool fireModelRecomputeEvent(seDocumentC* doc, const std::wstring& name, long flag, seFireResultS& r);
// The object of an element of a profile (what 711 fixes).
IDispatch* partProfileElement(seDocumentC* doc, size_t profile, long element);

// Swept features, patterns, face styles, rounds and chamfers, PMI texts
// and groups (sePartFeatures.cpp): the members each class adds.
std::vector<seMemberS> modelFeatureMembers();      // Model: 24, 25, 55, 16, 20, 115
std::vector<seMemberS> modelsFeatureMembers();     // Models: 242
std::vector<seMemberS> profilePatternMembers();    // Profile: 98, 99
std::vector<seMemberS> faceStyleMembers();         // Face: 605
std::vector<seMemberS> bodyStyleMembers();         // Body: 516
std::vector<seMemberS> featureDocumentMembers();   // PartDocument: 24711, 24708, 24747
// A pattern's occurrences and elements (sePatternOccurrences.cpp), joined
// to the class of the model's patterns (55): 5, 6, 7, 8 and 19.
std::vector<seMemberS> patternOccurrenceMembers();
// The document and feature index of a pattern object of 55; false for any
// other object (sePartFeatures.cpp).
bool patternFeatureOf(seObjectC& object, seDocumentC*& doc, size_t& index);

// The frame of a planar face or reference plane (axis false), or of a
// straight edge, cylinder or cone (axis true: a point of the axis and its
// unit direction as o and n); false for any other object.
bool geometryFrameOf(seObjectC* object, seFrameS& frame, bool& axis);

// PMI dimensions (sePmiDimensions.cpp): the members of the PMI object (2,
// the dimension collection; docOf gives the PMI object's document) and of
// the documents (assembly 24669 its PMI object, 24581 its coordinate
// systems). What they read of the model: a document's coordinate systems
// (24688 of a part), the point of a vertex, the point of a vertex or of a
// reference to one as the document holding the reference sees it, and the
// PMI object of a document (sePartFeatures.cpp).
std::vector<seMemberS> pmiDimensionMembers(seDocumentC* (*docOf)(seObjectC&));
std::vector<seMemberS> pmiDimensionDocumentMembers();
IDispatch* coordinateSystemsObject(seDocumentC* doc);
bool vertexPointOf(seObjectC* object, seVec3& point);
// The centre of a sphere face.
bool sphereCentreOf(seObjectC* object, seVec3& centre);
bool worldPointOf(seObjectC* object, seVec3& point);
IDispatch* documentPmiObject(seDocumentC* doc);

// The assembly document and index of an occurrence object; false for any
// other object. The occurrence object of an index (seOccurrence.cpp).
bool occurrenceOf(seObjectC* object, seDocumentC*& owner, size_t& index);
IDispatch* occurrenceItem(seDocumentC* owner, size_t index);
// The relations of an assembly document (16386) and those of one of its
// occurrences (17), documents 38 and "CreateReference" (seRelations.cpp).
std::vector<seMemberS> relationDocumentMembers();
IDispatch* occurrenceRelationsObject(seDocumentC* owner, size_t index);
// The assembly's relations into its state before its file is written
// (state().relations; seRelations.cpp); read back from there when the
// document's relations are first asked for.
void storeRelations(seDocumentC* doc);
// A face (kind 1) or edge (kind 2) of a part's body: its document, kind and
// index in the body; false for any other object. The face or edge of a
// document's body by kind and index, null for none (sePart.cpp).
bool bodyItemOf(seObjectC* object, seDocumentC*& doc, int& kind, int& index);
IDispatch* bodyItemObject(seDocumentC* doc, int kind, int index);

// "Occurrences" of assembly documents (seOccurrence.cpp).
std::vector<seMemberS> occurrenceDocumentMembers();
// A new occurrence of the file (its document read before) at the matrix;
// its index.
size_t addOccurrenceRecord(seDocumentC* d, const std::wstring& file, const seComPtrT<seDocumentC>& placed, const double m[16]);

// --- Assembly patterns (seAssemblyPatterns.cpp) ------------------------------------
// Assembly documents' "AssemblyPatterns": "Count", "Item" and 7 (name,
// array of occurrences, reference to a feature pattern, reference to a
// seed feature of it) a pattern that adds, for every further occurrence of
// the feature pattern, an occurrence of each handed one's file moved by the
// motion from the seed's pattern occurrence to that one.
std::vector<seMemberS> assemblyPatternDocumentMembers();
// The occurrence at index is being removed: the patterns forget it and
// later indices move up.
void assemblyPatternsOccurrenceRemoved(seDocumentC* owner, size_t index);
// The occurrence and the object a reference (38 or "CreateReference") sees
// (seRelations.cpp); false for another object.
bool referenceTargets(seObjectC* reference, seObjectC*& occurrence, seObjectC*& object);
// A feature copy of a pattern occurrence (sePatternOccurrences.cpp): its
// document, pattern feature, copy (pattern occurrence copy + 2) and source
// feature; false for another object.
bool patternCopyFeatureOf(seObjectC* object, seDocumentC*& doc, int& pattern, int& copy, int& source);
// Row-vector matrices of every occurrence of a pattern feature, in order:
// the first the identity, each further one the motion that carries the
// sources there in the part's coordinates.
std::vector<std::vector<double>> patternOccurrenceMatrices(seDocumentC* doc, size_t patternIndex);

// --- Placement (seRelations.cpp, seOccurrence.cpp, sePlacementMembers.cpp) --------
// The ground relations an occurrence added by file name gets (a test's
// count, one by default).
void addInsertionGroundRelations(seDocumentC* owner, size_t index);
void setInsertionGroundRelations(int count);
// The occurrence at index is being removed: its relations go, later
// occurrences move up.
void occurrenceRemoved(seDocumentC* owner, size_t index);
// 1 when a planar, axial or point relation holds, 0 when not, -1 for another
// object or a deleted relation.
int relationHolds(IDispatch* relation);
// Documents: "SeekWriteAccess".
std::vector<seMemberS> placementDocumentMembers();
// Test control: a part document answers "Type" 8, or an assembly 10; false
// for another change.
bool setDocumentType(IDispatch* document, long type);

// --- The part family's view of the model (sePart.cpp) ---------------------------
// The profile an element list, a profile or its relations belong to.
bool profileContextOf(seObjectC& object, seDocumentC*& doc, size_t& profile);
// The 2D element behind an object (kind 0 line, 1 arc, 2 circle).
bool profileElementOf(IUnknown* object, seDocumentC*& doc, size_t& profile, size_t& element);
// A feature's object, and the feature behind an object (-1 for others).
IDispatch* featureObjectOf(seDocumentC* doc, size_t feature);
int featureIndexOf(IUnknown* object, const seDocumentC* doc);
// A feature's depth dimension (what 4128 hands out first), and the feature
// behind such a dimension (-1 for other objects).
IDispatch* featureDepthDimensionOf(seDocumentC* doc, size_t feature);
int featureOfDepthDimension(IUnknown* object, const seDocumentC* doc);
// The name a depth dimension reads: its own when one was put, else the
// feature's name with blanks as "_" and "_FiniteDepth".
std::wstring featureDepthDimensionName(seDocumentC* doc, size_t feature);
// Appends an element to a profile and answers its object, when the kernel
// holds the element where the profile's frame places it (seSizeBox.h);
// else the call's refusal, with nothing added.
HRESULT addProfileElement(seCallC& c, seDocumentC* doc, size_t profile, const seElement2dS& element);
// Changes the part's model and rebuilds its body: S_OK when the kernel
// holds the body (seSizeBox.h); else the model is put back as it was and
// the call is refused.
HRESULT changePartModel(seCallC& c, seDocumentC* doc, const std::function<void(sePartModelS&)>& change);
// S_OK when the point (x, y) of the profile lies inside the size box; else
// the call's refusal.
HRESULT checkProfilePoint(seCallC& c, const seProfileS& profile, double x, double y);
// Test control of 4128: 0 an array from index 0, 1 no array, 2 an array
// starting at 1.
void setFeatureDimensionsMode(int mode);

// --- The part family's members (sePartFamily.cpp) --------------------------------
// Point elements of profiles: a point object's profile and index.
bool profilePointOf(IUnknown* object, const seDocumentC* doc, size_t profile, size_t& point);
// Members joined to the classes of sePart.cpp.
std::vector<seMemberS> profileFamilyMembers();     // 16 dimensions, 118 points
std::vector<seMemberS> arcFamilyMembers();         // 101
std::vector<seMemberS> relationFamilyMembers();    // 708, 709, 715, 721
std::vector<seMemberS> modelFamilyMembers();       // 30 features, 47
std::vector<seMemberS> partFamilyDocumentMembers();  // 24687, 5032
// The six placement variables of a coordinate system named name: created
// with the matrix's translations and rotations 0, or renamed from oldName.
void nameCoordinateSystemVariables(seDocumentC* doc, const std::wstring& oldName, const std::wstring& name,
                                   const double m[16]);
// Test control: a member lists a variable of the part that is no column.
HRESULT listMemberVariable(IDispatch* member, const std::wstring& variable);

// The part's variables (sePartHoles.cpp): the object of a variable, and the
// name of the variable behind an object.
IDispatch* partVariableObject(seDocumentC* doc, const std::wstring& name);
bool partVariableNameOf(IUnknown* object, const seDocumentC* doc, std::wstring& name);

// --- Interpart constructions and the hole road's members (seInterpart.cpp) ---------
// A face or edge of the document that belongs to no body (a construction's
// copy), kept under key; and a faces (edges) list of such objects.
IDispatch* standaloneFaceObject(seDocumentC* doc, const std::wstring& key, const seFaceS& face, const std::wstring& label);
IDispatch* standaloneEdgeObject(seDocumentC* doc, const std::wstring& key, const seEdgeS& edge, const std::wstring& label);
IDispatch* standaloneTopologyList(seDocumentC* doc, const std::wstring& key, bool faces, std::function<long()> count,
                                  std::function<IDispatch*(long)> item);
// The frame of a face, reference plane or edge as the document holding a
// reference to it sees it (seRelations.cpp); false for other objects.
bool referenceFrameOf(seObjectC* object, seFrameS& frame, bool& axis);
// The placement of an occurrence in its assembly, or of a reference to an
// occurrence (the inner matrix, then the outer); false for other objects.
bool occurrenceMatrixOf(seObjectC* object, double m[16]);
// Part documents: "Constructions" (its "InterpartConstructions") and
// "GetModelingMode".
std::vector<seMemberS> interpartDocumentMembers();
// Coordinate systems: 12 ties the system to an edge.
std::vector<seMemberS> coordinateSystemTieMembers();
// Occurrences: "TopLevelDocument".
std::vector<seMemberS> interpartOccurrenceMembers();
// Test control and view: "Add2" answers a one-element collection of the
// construction (true) or the construction itself.
void setInterpartAddAnswersCollection(bool collection);
// With true, an occurrence of an assembly file answers the "Type" of an
// occurrence of a part file, so that a walk over the occurrences takes the
// sub-assembly for a part (seOccurrence.cpp).
void setSubAssembliesAnswerPartType(bool partType);
struct seInterpartStateS {
    bool linked = true;
    bool deleted = false;
    seFrameS frame;  // the copied face in the part's coordinates
};
// The constructions made in a part document, in order.
std::vector<seInterpartStateS> interpartConstructionsOf(IDispatch* partDocument);

}  // namespace sestandin
