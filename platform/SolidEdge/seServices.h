// The stand-in's document services: what the builders and the scripting
// objects do to finished documents, kept as state a test can read and set.
//
// Application: 76 the active document's type (0 without one); 86 the Insight
// object (null when insight.present is false); 96 the material table, whose
// 6 (document, name) gives a part the material and its density from
// materials (an unknown name fails with E_INVALIDARG). Documents: 7 (file,
// template, -) a new part from the template with one imported body that
// records the file's name and size (a missing file fails); 8 the template
// folder. Documents' windows (48: 3 count, 0 item); the view of a window
// keeps a camera (59 reads, 60 writes, 62 turns it to a named view about its
// target, 1 fits, 6 a method of its own).
//
// Assembly documents: 39 the select set (3 count, 0 item, 6 remove all, 4
// add one: the query object adds its matches); 24594, then its 10, the query
// object (puts 3, 4, 5 kept, 10 clears, 8 sets the criterion, 11 the number
// of matches: occurrences at any depth whose file name part equals the text
// without regard to case, a top one as itself, a nested one as a reference
// whose 4 and "Object" give the occurrence); 16388 the physical properties
// (14 user values in force, 10 computes from the occurrences, 7 reads, 16
// keeps user values).
//
// Part documents: 5017 keeps user physical properties; the model's 103 and
// 36 compute mass = density x volume and the centre from the body; the
// items of the models and of 24686 (the imported bodies) answer 126.
// Documents answer 1 and 24614 (recorded only).
//
// The Insight object is a server of files and folders a test fills: 7
// checks in, 6 checks out, 26 creates a folder, 25 and 28 whether a file or
// folder exists, 32 support, 11 keeps the credentials, 17 the developer-log
// flag, 0 downloads a file into the cache folder (global parameter 22), 22
// sets a file's state.
#pragma once

#include <windows.h>
#include <oaidl.h>

#include <string>
#include <vector>

#include "seComPtr.h"
#include "seObject.h"

namespace sestandin {

struct seInsightFileS {
    std::wstring name;
    bool checkedOut = false;
    long state = 0;
};

struct seInsightServerS {
    bool present = true;  // Application 86 answers the object
    std::vector<seInsightFileS> files;
    std::vector<std::wstring> folders;
    // What 25 writes for a file the server has (VARIANT_TRUE, or another
    // value a test chooses).
    VARIANT_BOOL existsAnswer = VARIANT_TRUE;
    bool supported = true;
    std::vector<std::wstring> credentials;  // the four texts of 11
    bool developerLog = false;
    short developerLogValue = 0;  // the VARIANT_BOOL as 17 received it

    // Without regard to case; null when the server lacks it.
    seInsightFileS* findFile(const std::wstring& name);
    bool hasFolder(const std::wstring& name) const;
};

struct seMaterialS {
    std::wstring name;
    double density = 0;
};

// What the application keeps for the services.
struct seHostServicesS {
    seInsightServerS insight;
    std::vector<seMaterialS> materials;
    std::wstring templateFolder;  // Documents 8
};

// A view's camera as 59 and 60 pass it: an integer and sixteen doubles (eye,
// target, up, seven further values).
struct seCameraS {
    long c = 0;
    double d[16] = {0, 0, 100, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0};
};

struct seViewStateS {
    seCameraS camera;
    long fits = 0;
    std::wstring namedView;  // the last one shown
};

// Physical properties as the documents keep them.
struct sePhysicalS {
    double volume = 0, area = 0, mass = 0;
    std::vector<double> centre;  // empty, or x, y, z
    std::vector<double> centreOfVolume;
};

// What the 3D builder sets on a document beside its model: the part's
// modelling mode (24753: 1 synchronous, 2 ordered) and its section-view
// flag (24724).
struct seBuildStateS {
    long modelingMode = 1;
    bool sectionView = false;
};

// What a document keeps for the services.
struct seDocumentServicesS {
    // Assembly: the select set, and the query object's state.
    std::vector<seComPtrT<IDispatch>> selectSet;
    long queryScope = 0;
    bool queryFlag4 = false, queryFlag5 = false;
    std::wstring criterion;
    bool criterionSet = false;
    // Assembly: the physical properties object.
    bool userValuesInForce = false;
    bool computed = false;
    sePhysicalS computedValues;
    bool hasUserValues = false;
    sePhysicalS userValues;
    // Part: an imported body (Documents 7).
    bool imported = false;
    std::wstring importedFile;
    long long importedSize = 0;
    // Part: the material the table gave it, user values of 5017, and the
    // model's last computed values.
    std::wstring material;
    double density = 0;
    bool hasPartUserValues = false;
    sePhysicalS partUserValues;
    bool modelComputed = false;
    sePhysicalS modelValues;
    // What a build sets on a document (seBuildMembers.cpp).
    seBuildStateS build;
};

class seDocumentC;
class seViewC;

// The member lists the classes of the model add (seModel.cpp, sePart.cpp).
std::vector<seMemberS> applicationServiceMembers();
std::vector<seMemberS> documentsServiceMembers();
std::vector<seMemberS> documentServiceMembers();
std::vector<seMemberS> modelServiceMembers();
std::vector<seMemberS> viewServiceMembers();
// The builder's document members (seBuildMembers.cpp).
std::vector<seMemberS> buildDocumentMembers();

// The mass of a part document for an assembly's sum: its user values when
// it has them, else density x volume of its body.
double partMassOf(seDocumentC& part);

}  // namespace sestandin
