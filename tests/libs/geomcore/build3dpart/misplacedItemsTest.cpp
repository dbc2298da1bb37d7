// Trees that hold an item where no part is built, or numbers no geometry
// can be made of, through the generation entry: the build fails with a
// message that names the item, the caller receives it, the application's
// flags come back, and no part is written that cannot be opened again.
#include <gtest/gtest.h>

#include "builderFixture.h"
#include "gen3dBuildSteps.h"
#include "mzComPath.h"
#include "proxyAutoTypeCast.h"
#include "seErrors.h"
#include "seApplicationUtils.h"
#include "seDocumentState.h"
#include "solidedge/seDispIds.h"

using namespace buildertest;
using namespace setoolstest;

namespace {

const std::string kSquare =
    "LOOP { LINE { POINT { 0 0 } POINT { 20 0 } } LINE { POINT { 20 0 } POINT { 20 10 } } "
    "LINE { POINT { 20 10 } POINT { 0 10 } } LINE { POINT { 0 10 } POINT { 0 0 } } }";
const std::string kIdentity = "1 0 0 0 0 1 0 0 0 0 1 0 0 0 0 1";

std::string sketchText(const std::string& name, const std::string& on, const std::string& loop = kSquare,
                   const std::string& matrix = kIdentity) {
    return "SKETCH { NAME { \"" + name + "\" } SKETCHON { " + on + " } MAT { " + matrix + " } " + loop + " }";
}
std::string featureText(const char* key, const char* name, const char* param = "4 0 0") {
    return std::string(key) + " { NAME { \"" + name + "\" } TYP { EXTRUDE } USED { \"S1\" } PARAM { " + param + " } }";
}
// The plate: a plane, a square sketched on it and extruded; more items,
// connection points and annotation sets as given.
std::string plateTree(const std::string& items = "", const std::string& more = "") {
    return "PART { NAME { \"p\" } ITEMS { PLANE { NAME { \"P0\" } TYP { XY } } " + sketchText("S1", "PLANE { \"P0\" }") + " " +
           featureText("BASE", "B1") + " " + items + " } " + more + " }";
}
std::string planeText(const char* name, const std::string& matrix) {
    return std::string("PLANE { NAME { \"") + name + "\" } TYP { MAT } MAT { " + matrix + " } }";
}
std::string connectText(const std::string& matrix) {
    return "CONNECT { CONNPOINT { NAME { \"CP1\" } MAT { " + matrix + " } } }";
}
const char* const kDrilling =
    "DRILLING { NAME { \"D1\" } STARTPOINT { 10 5 4 } DIRECTION { 0 0 -1 } DIAMETER { 4 } DEPTH { 4 } }";

// A face annotation of the plate with a colour or a text ("FACD" holds the
// class record as quoted text).
std::string faceAnnotation(const std::string& place, const std::string& record) {
    std::string quoted;
    for (char c : record) {
        if (c == '"' || c == '\\') quoted += '\\';
        quoted += c;
    }
    return "ANNOTATIONSETS { ANNOTATIONSETFACE { ANNOTATIONFACE { " + place + " FACD { \"" + quoted + "\" } } } }";
}
std::string colourRecord(const char* red) {
    return std::string("RCCINS { NAME { \"sys_faceattributecolor\" } RCIPL { RCIPD { NAME { \"r\" } VALUE { ") + red + " } } } }";
}
const char* const kTextRecord =
    "RCCINS { NAME { \"sys_faceattributetext\" } RCIPL { RCIPS { NAME { \"text\" } VALUE { \"side\" } } } }";
const char* const kFront = "POINT3D { 10 0 2 } VEC3D { 0 -1 0 }";

// The plate with the cut "C1" of a circle and a pattern of it from the
// base position to the points, on a pattern sketch of the matrix.
std::string patternedPlate(const char* base, const char* points, const std::string& matrix) {
    return plateTree(sketchText("S2", "PLANE { \"P0\" }", "LOOP { CIRCLE { POINT { 5 5 } RAD { 1 } } }") + " " +
                     featureText("CUT", "C1", "2 0 0") + " FEATPATTERN { NAME { \"FP\" } FPBASEFEAT { NAME { \"C1\" } POINT3D { " +
                     base + " } } FPSKETCH { FPSKETCHPOINTS { " + points + " } MAT { " + matrix + " } } }");
}

struct treeCaseS {
    const char* name;
    std::string tree;
    const char* message;  // null: the build completes and its part opens again
    const char* fileName = "p.par";
};

class MisplacedItems : public builderFixtureC {
protected:
    void SetUp() override {
        builderFixtureC::SetUp();
        folder = testsupport::scratchDir(L"build3dpart-misplaced-" + std::to_wstring(GetCurrentProcessId()));
        fullName = mzComPathC(mzComStringC::fromWide((folder + L"\\p.par").c_str())).normalized().toString().toStdWString();
        creation.moduleName = mzComStringC("velarix");
    }
    void TearDown() override {
        DeleteFileW(fullName.c_str());
        builderFixtureC::TearDown();
    }
    bool flag(DISPID id) { return seCom::toBool(seCom::get(application(), id)); }
    void setFlag(DISPID id, bool v) { seCom::put(application(), id, seCom::vbool(v)); }

    // Runs the tree; the failure's description when the caller received
    // one, else nothing (and the result in built).
    void runCase(const treeCaseS& c) {
        SCOPED_TRACE(c.name);
        metaObjectC tree = metatest::parsed(c.tree.c_str());
        ASSERT_TRUE(tree.getTreePtr());
        setDocumentOption(tree.getTreePtr(), "poolPath", narrow(folder));
        setDocumentOption(tree.getTreePtr(), "FileName", c.fileName);
        DeleteFileW(fullName.c_str());
        creation.message = mzComStringC("");
        creation.documentNames.clear();
        setFlag(did::application::DisplayAlerts, true);
        setFlag(did::application::Interactive, false);
        enginetest::clearLog();
        metaTreePtrT root = tree.getTreePtr();
        OccurrenceProps props;
        bool threw = false;
        int built = 0;
        try {
            built = seCreate3d(creation, root, props);
        } catch (const proxyExecuteExceptionC& e) {
            threw = true;
            EXPECT_EQ(e.description, creation.message);
            EXPECT_EQ(e.source, mzComStringC("Error"));
        }
        if (c.message) {
            EXPECT_TRUE(threw);
            EXPECT_EQ(creation.message.toStdString(), c.message);
            EXPECT_TRUE(servicetest::hasLine(servicetest::recordLines(), std::string("5000 ") + c.message));
        } else {
            EXPECT_FALSE(threw) << creation.message.toStdString();
            EXPECT_EQ(built, 1);
        }
        // Either the build failed naming the item, or its part opens again.
        if (!threw && GetFileAttributesW(fullName.c_str()) != INVALID_FILE_ATTRIBUTES) {
            sestandin::seDocumentStateS state;
            std::wstring error;
            EXPECT_EQ(sestandin::loadDocumentFile(fullName, state, error), S_OK) << narrow(error);
        }
        EXPECT_TRUE(flag(did::application::DisplayAlerts));
        EXPECT_TRUE(flag(did::application::Interactive));
    }

    std::wstring folder, fullName;
};

// Items at the top of the tree after the part, or below a node that runs
// its children without a part: each handler that builds into a part (or
// an assembly) refuses the node by its key, whether it is reached directly,
// through HISTORY or in place of a drilling.
TEST_F(MisplacedItems, AnItemBesideThePartFailsTheBuildNamingItsKey) {
    const std::string history = "HISTORY { PLANE { NAME { \"P9\" } TYP { XY } } }";
    const treeCaseS cases[] = {
        {"plane", plateTree() + " PLANE { NAME { \"P9\" } TYP { XY } }", "item outside a part: PLANE"},
        {"sketch", plateTree() + " " + sketchText("S9", "PLANE { \"P0\" }"), "item outside a part: SKETCH"},
        {"base", plateTree() + " " + featureText("BASE", "B9"), "item outside a part: BASE"},
        {"cut", plateTree() + " " + featureText("CUT", "C9"), "item outside a part: CUT"},
        {"plane through history", plateTree() + " " + history, "item outside a part: PLANE"},
        {"drilling", plateTree() + " " + kDrilling, "item outside a part: DRILLING"},
        {"drilling through history", plateTree() + " HISTORY { " + kDrilling + " }", "item outside a part: DRILLING"},
        {"items", plateTree() + " ITEMS { " + featureText("CUT", "C9") + " }", "item outside a part: CUT"},
        {"connection points", plateTree() + " " + connectText(kIdentity), "item outside a part: CONNECT"},
        {"pattern", plateTree() + " FEATPATTERN { NAME { \"F9\" } }", "item outside a part: FEATPATTERN"},
        {"sweep", plateTree() + " SWEEP { NAME { \"W9\" } }", "item outside a part: SWEEP"},
        {"blend", plateTree() + " BLEND { NAME { \"R9\" } }", "item outside a part: BLEND"},
        {"annotation sets", plateTree() + " ANNOTATIONSETS { ANNOTATIONSET { } }", "item outside a part: ANNOTATIONSETS"},
        {"loop", plateTree() + " " + kSquare, "sketch element outside a sketch: LOOP"},
        {"mates beside the part", plateTree() + " MATES { NAME { \"M\" } }", "node outside an assembly: MATES"},
        {"mates among the items", plateTree("MATES { NAME { \"M\" } }"), "node outside an assembly: MATES"},
    };
    for (const auto& c : cases) runCase(c);
}

// Numbers read from the tree that no geometry can be made of: a NaN or an
// infinity where a handler hands numbers to a geometry call, and a matrix
// that gives no frame. The build fails naming the item; the body colour
// has a failure path of its own (a warning), a face colour that is not a
// number is skipped as a style that cannot be made, and the part is built.
TEST_F(MisplacedItems, NonFiniteNumbersAndDegenerateFramesFailTheBuildNamingTheItem) {
    const std::string nanShift = "1 0 0 0 0 1 0 0 0 0 1 0 #nan 0 0 1";
    const std::string zero = "0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0";
    const std::string uAlongNormal = "0 0 1 0 0 1 0 0 0 0 1 0 0 0 0 1";
    const treeCaseS cases[] = {
        {"plane matrix with a NaN", plateTree(planeText("P1", nanShift)), "not a finite number: PLANE P1"},
        {"all-zero plane matrix", plateTree(planeText("P1", zero)), "degenerate frame: PLANE P1"},
        {"plane whose U lies along its normal", plateTree(planeText("P1", uAlongNormal)), "degenerate frame: PLANE P1"},
        {"offset plane at a NaN distance",
         plateTree("PLANE { NAME { \"P2\" } TYP { OFF_TO_PLANE } PARAM { 0 #nan \"P0\" } }"), "not a finite number: PLANE P2"},
        {"sketch point at infinity",
         plateTree(sketchText("S2", "PLANE { \"P0\" }", "LOOP { LINE { POINT { #inf 0 } POINT { 20 0 } } }")),
         "not a finite number: LINE in SKETCH S2"},
        {"circle of a NaN radius", plateTree(sketchText("S2", "PLANE { \"P0\" }", "LOOP { CIRCLE { POINT { 5 5 } RAD { #nan } } }")),
         "not a finite number: CIRCLE in SKETCH S2"},
        {"arc through a NaN point",
         plateTree(sketchText("S2", "PLANE { \"P0\" }", "LOOP { ARC { POINT { 0 0 } POINT { #nan 1 } POINT { 2 0 } } }")),
         "not a finite number: ARC in SKETCH S2"},
        {"sketch matrix with a NaN", plateTree(sketchText("S2", "PLANE { \"P0\" }", kSquare, nanShift)),
         "not a finite number: SKETCH S2"},
        {"sketch placed by an all-zero matrix", plateTree(sketchText("S2", "", kSquare, zero)), "degenerate frame: SKETCH S2"},
        {"sketch on a face at infinity",
         plateTree(sketchText("S2", "FACE { POINT3D { 0 0 #inf } VEC3D { 0 0 1 } }")), "not a finite number: SKETCH S2"},
        {"connection point matrix with a NaN", plateTree("", connectText(nanShift)), "not a finite number: CONNPOINT CP1"},
        {"all-zero connection point matrix", plateTree("", connectText(zero)), "degenerate frame: CONNPOINT CP1"},
        {"extrusion of infinite depth", plateTree(featureText("CUT", "C1", "#inf 0 0")), "not a finite number: CUT C1"},
        {"draft angle NaN",
         plateTree("CUT { NAME { \"C1\" } TYP { EXTRUDE } USED { \"S1\" } PARAM { 2 0 0 } EXTDFTANGLE { #nan } }"),
         "not a finite number: CUT C1"},
        {"drilling at a NaN depth",
         plateTree("DRILLING { NAME { \"D1\" } STARTPOINT { 10 5 4 } DIRECTION { 0 0 -1 } DIAMETER { 4 } DEPTH { #nan } }"),
         "not a finite number: DRILLING D1"},
        {"drilling without a direction",
         plateTree("DRILLING { NAME { \"D1\" } STARTPOINT { 10 5 4 } DIRECTION { 0 0 0 } DIAMETER { 4 } DEPTH { 4 } }"),
         "degenerate frame: DRILLING D1"},
        {"thread of a NaN length",
         plateTree(sketchText("S2", "PLANE { \"P0\" }", "LOOP { CIRCLE { POINT { 5 5 } RAD { 2 } } }") +
                   " BASE { NAME { \"B2\" } TYP { EXTRUDE } USED { \"S2\" } PARAM { 8 0 0 } ANNOTATIONSETS { ANNOTATIONSETTHREAD { "
                   "ANNOTATIONTHREAD { THDESC { \"M4\" } ANNOTATIONTHREADSPEC { ANNOTATIONCYLTHREADSPEC { THDIA { 4 } THFEATDIA { 4 } "
                   "THLEN { #nan } ANNOFTDIASTARTPNT { 7 5 0 } ANNOFTDIAENDPNT { 7 5 8 } } } } } } }"),
         "not a finite number: ANNOTATIONTHREAD in BASE B2"},
        // A grid from the origin that the all-zero sketch gives the base; three
        // places of a circle about (10, 5), whose sketch has a NaN in a column
        // the base's place and the grid do not read.
        {"grid on an all-zero pattern sketch matrix", patternedPlate("5 5 0", "POINT { 10 0 } POINT { 0 10 }", zero),
         "degenerate frame: FEATPATTERN FP"},
        {"circle on a pattern sketch matrix with a NaN",
         patternedPlate("13 5 0", "POINT { 10 8 } POINT { 7 5 }", "1 0 0 0 0 1 0 0 0 0 1 #nan 0 0 0 1"),
         "not a finite number: FEATPATTERN FP"},
        {"the patterned plate", patternedPlate("13 5 0", "POINT { 10 8 } POINT { 7 5 }", kIdentity), nullptr},
        {"coloured face annotation at a NaN point",
         plateTree("", faceAnnotation("POINT3D { #nan 0 2 } VEC3D { 0 -1 0 }", colourRecord("255"))),
         "not a finite number: ANNOTATIONFACE in ANNOTATIONSETS"},
        {"face text along an infinite normal",
         plateTree("", faceAnnotation("POINT3D { 10 0 2 } VEC3D { 0 #inf 0 }", kTextRecord)),
         "not a finite number: ANNOTATIONFACE in ANNOTATIONSETS"},
        {"face text offset by a box at infinity",
         plateTree("", "BBOX3D { POINTS3D { POINT3D { 0 0 0 } POINT3D { #inf 8 0 } } } " + faceAnnotation(kFront, kTextRecord)),
         "not a finite number: BBOX3D"},
        {"face colour NaN", plateTree("", faceAnnotation(kFront, colourRecord("#nan"))), nullptr},
        {"face text", plateTree("", faceAnnotation(kFront, kTextRecord)), nullptr},
        {"body colour NaN", "PART { NAME { \"p\" } RGBCOLOR { #nan 0 0 } ITEMS { PLANE { NAME { \"P0\" } TYP { XY } } " +
                                sketchText("S1", "PLANE { \"P0\" }") + " " + featureText("BASE", "B1") + " } }",
         nullptr},
        {"the plate itself", plateTree(), nullptr},
    };
    for (const auto& c : cases) runCase(c);
}

// A sketch whose matrix stretches its points beyond what the CAD system's
// kernel holds (an axis 1e308 long; every number finite, so the item's own
// checks pass): the arc's call refuses the points, the build fails with
// that call's error and saves nothing, and the next part of the same
// session builds.
TEST_F(MisplacedItems, GeometryTheKernelCannotHoldFailsTheBuildNamingTheCall) {
    const std::string stretched = "1 1e+308 0 0 0 1 0 0 0 0 1 0 -39 -44 31 1";
    const std::string arcLoop =
        "LOOP { ARC { POINT { 24 0 } POINT { 0 24 } POINT { -24 0 } } LINE { POINT { -24 0 } POINT { 24 0 } } }";
    mzComStringC expected;
    translateAddinString(expected, "Fehler bei der Erstellung von Geometrie: %1");
    const std::string message =
        expected.arg(mzComStringC("Arcs2d.Add: the geometry lies outside the size box (500 m from the origin on each axis)"))
            .toStdString();
    runCase({"sketch stretched by an axis 1e308 long", plateTree(sketchText("S2", "PLANE { \"P0\" }", arcLoop, stretched)),
             message.c_str()});
    EXPECT_EQ(GetFileAttributesW(fullName.c_str()), INVALID_FILE_ATTRIBUTES);
    runCase({"the plate, built next", plateTree(), nullptr});
    EXPECT_NE(GetFileAttributesW(fullName.c_str()), INVALID_FILE_ATTRIBUTES);
}

// A device name as "FileName" is refused before anything is made, though
// the device is "there" for a test of the file's existence.
TEST_F(MisplacedItems, ADeviceNameAsTheFileNameBuildsNothing) {
    const treeCaseS cases[] = {
        {"nul", plateTree(), "file name names a device: NUL.par", "NUL.par"},
        {"con", plateTree(), "file name names a device: con", "con"},
    };
    clearJournal();
    for (const auto& c : cases) runCase(c);
    EXPECT_TRUE(entriesOf(L"Add").empty());
}

// A name that Windows takes for a device reaches the device, not a file in
// the target folder, in whichever component it stands.
TEST(TargetFileName, DeviceNamesAreRefusedInEveryComponentAndLookAlikesPass) {
    for (const char* name : {"CON", "con.par", "NUL.par", "Aux.PAR", "prn.tar.gz", "COM1.par", "com9", "LPT1.par", "lpt9.asm",
                             "CON.", "nul .par", "AUX...", "NUL  ", "sub\\AUX.par", "COM3\\x.par", "a/lpt2/b.par",
                             "CONIN$", "conout$.par", "CONIN$ .par", "Conout$.", "sub\\conin$\\x.par"}) {
        try {
            checkTargetFileName(mzComStringC(name));
            ADD_FAILURE() << name << " accepted";
        } catch (const errorC& e) {
            EXPECT_EQ(e.text.toStdString(), std::string("file name names a device: ") + name);
        }
    }
    for (const char* name : {"plate.par", "CONSOLE.par", "COM10.par", "COM0.par", "LPT.par", "xnul.par", "con_x.par",
                             "sub\\conn\\x.par", "nul-stack\\a.asm", ".con", "CONIN.par", "CONOUT.par", "CONIN$$.par",
                             "xconout$.par"}) {
        EXPECT_NO_THROW(checkTargetFileName(mzComStringC(name))) << name;
    }
}

}  // namespace
