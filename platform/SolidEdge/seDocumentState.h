// What the stand-in keeps of a document, and its file format.
//
// A document file is readable text, one item a line:
//
//   sedocument 1
//   type part
//   status 0
//   geometricversion 3
//   unit 1 17
//   propertyset "Custom"
//   property "TARVENNIDSTR" VT_BSTR "4711"
//   property "Weight" VT_R8 1.5
//   end
//   occurrence "C:\\parts\\bolt.par"
//   placement 0 -1 0 0 1 0 0 0 0 0 1 0 10 0 0 1 adjustable 0 made 0
//   assemblypattern "autoPlace" 0 2 0 1 -1 occurrences 1 1 members 2 2 3
//   model 1 1 0
//   ...
//
// Part and assembly files end with their model (seModelFile.h); a file
// without it reads with the default template's model. A template is such a
// file.
//
// Texts are in double quotes with \\, \", \n, \r, \t and \xHH escaped; the
// file is UTF-8. Reading accepts exactly what writing produces (blank lines
// and lines starting with # aside) and reports the first line it cannot use.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

#include "seSolid.h"
#include "seVariant.h"

namespace sestandin {

struct sePropertyS {
    std::wstring name;
    seVariantC value;
};

struct sePropertySetS {
    std::wstring name;
    bool extensible = false;  // properties can be added (the "Custom" set)
    std::vector<sePropertyS> properties;
};

// Unit types of UnitsOfMeasure, 1-based: 1 length, 2 angle, 3 area, 4 volume,
// 5 mass, 6 density, ... up to unitCount.
inline constexpr size_t unitCount = 12;

// Where an occurrence stands and its flags; a file's occurrence without a
// placement line stands at the identity with both flags false.
struct seOccurrencePlacementS {
    double matrix[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    bool adjustable = false;
    bool madeAdjustable = false;
    bool isDefault() const;
};

// What a draft document holds: its sheet's extent, the groups made on the
// sheet and the 2D elements drawn there, each with the numbers its Add took,
// its group (-1 for the sheet itself) and the name of its line style.
//
//   sheet 0.297 0.21
//   group "plate"
//   element2d line 0 "Thin" 1 2 3 4       kind, group, style, numbers
struct seDraftElementS {
    std::wstring kind;  // "line", "circle", "arc", "ellipse", "ellipticarc"
    std::vector<double> numbers;
    long group = -1;
    std::wstring style;
};
struct seDraftS {
    double sheetWidth = 0.297;
    double sheetHeight = 0.21;
    std::vector<std::wstring> groups;
    std::vector<seDraftElementS> elements;
};

// An assembly pattern: occurrences of the assembly repeated along a
// feature pattern of a part seen through one of its occurrences, after a
// seed feature of that pattern. Occurrences are 0-based indices into the
// document's occurrences; the pattern and the seed are features of the
// patterned occurrence's part by their place in its model, the seed's copy
// -1 for the pattern's source itself or n for the source's copy in
// pattern occurrence n + 2.
//
//   assemblypattern "autoPlace" 0 2 0 1 -1 occurrences 1 2 members 2 3 4
//     name, patterned occurrence, pattern, seed occurrence, seed feature, seed copy
struct seAssemblyPatternS {
    std::wstring name;
    long patternOccurrence = -1, patternFeature = -1;
    long seedOccurrence = -1, seedFeature = -1, seedCopy = -1;
    std::vector<long> occurrences;  // the occurrences handed over
    std::vector<long> members;      // the occurrences the pattern added
};

// The form of a relation record of an assembly's file (seRelations.cpp).
inline constexpr size_t seRelationRecordSize = 26;
inline constexpr int seRelationKinds = 6;

struct seDocumentStateS {
    long type = 1;  // solidedge::documentTypeE
    long status = 0;
    long geometricVersion = 0;
    std::vector<long> units;  // unitCount values, index 0 for unit type 1
    std::vector<sePropertySetS> propertySets;
    std::vector<std::wstring> occurrences;  // files placed into an assembly
    // Beside occurrences, in the same order; it may be shorter (the rest
    // stand at the identity). The document fills it from its occurrence
    // records before it writes its file.
    std::vector<seOccurrencePlacementS> placements;
    std::vector<seAssemblyPatternS> assemblyPatterns;  // assemblies only
    // An assembly's relations, one record of numbers each, as the relations
    // write them before the file is written (seRelations.cpp): seRelationRecordSize
    // numbers, the first the kind (0 to seRelationKinds - 1).
    std::vector<std::vector<double>> relations;
    sePartModelS model;  // planes, coordinate systems, profiles, features (seSolid.h)
    seDraftS draft;      // draft documents only

    // A new document of a type as the default template makes it.
    static seDocumentStateS defaults(long type);
    sePropertySetS* findSet(const std::wstring& name);
};

// Whether documents of the type keep a part model (seSolid.h).
bool hasPartModel(long type);

// Property values a document can hold.
bool isPropertyType(VARTYPE vt);

// The type's word in the file ("part", "assembly", "draft", ...), and back.
std::wstring documentTypeWord(long type);
bool documentTypeOfWord(const std::wstring& word, long& type);
// The program id of a type and back (without regard to case).
std::wstring progIdOfType(long type);
bool typeOfProgId(const std::wstring& progId, long& type);

std::wstring writeDocumentText(const seDocumentStateS& state);
// False with the reason (and line number) in error.
bool readDocumentText(const std::wstring& text, seDocumentStateS& state, std::wstring& error);

// Files: UTF-8 without byte order mark. The results are HRESULTs of the file
// operations; reading a file whose content is not a document gives
// HRESULT_FROM_WIN32(ERROR_BAD_FORMAT) and the reason in error. A state whose
// text the reader would refuse (a number that is not finite) is not
// written: E_FAIL, with the reason in why when it is given.
HRESULT saveDocumentFile(const std::wstring& fileName, const seDocumentStateS& state, std::wstring* why = nullptr);
HRESULT loadDocumentFile(const std::wstring& fileName, seDocumentStateS& state, std::wstring& error);

// The full path of a file name (GetFullPathNameW), and its file name part.
std::wstring fullPathOf(const std::wstring& fileName);
std::wstring fileNamePart(const std::wstring& path);

}  // namespace sestandin
