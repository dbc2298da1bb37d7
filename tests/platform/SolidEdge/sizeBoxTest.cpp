// What the CAD stand-in's kernel holds: the calls that make a part's
// geometry refuse numbers that are not finite and geometry outside the
// size box, naming themselves in their error and changing nothing; an
// assembly's occurrences are held to finite numbers only; and a document
// that holds a number that is not finite is never written.
#include <cmath>
#include <limits>

#include <gtest/gtest.h>

#include "seDocumentState.h"
#include "seToolsFixture.h"
#include "solidedge/seIds.h"
#include "testSupport.h"

using namespace setoolstest;

namespace {

const double kNaN = std::numeric_limits<double>::quiet_NaN();
const double kInfinity = std::numeric_limits<double>::infinity();

sestandin::seDocumentC& documentOf(IDispatch* document) {
    return *static_cast<sestandin::seDocumentC*>(sestandin::seObjectC::fromUnknown(document));
}

// All a document keeps: its state as its file would hold it, and where its
// occurrences stand.
std::wstring snapshot(IDispatch* document) {
    sestandin::seDocumentC& d = documentOf(document);
    std::wstring t = sestandin::writeDocumentText(d.state());
    for (const auto& r : d.occurrenceRecords())
        for (double v : r.matrix) t += L" " + sestandin::numberText(v);
    return t;
}

std::wstring argumentRefused(const wchar_t* call, int argument) {
    return std::wstring(call) + L": argument " + std::to_wstring(argument) + L" is not a finite number";
}
std::wstring outsideRefused(const wchar_t* call) {
    return std::wstring(call) + L": the geometry lies outside the size box (500 m from the origin on each axis)";
}
std::wstring notFiniteRefused(const wchar_t* call) {
    return std::wstring(call) + L": the geometry it makes holds a number that is not finite";
}

// The identity with one number of the 16 replaced.
std::vector<double> identityWith(size_t at, double value) {
    std::vector<double> m = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    m[at] = value;
    return m;
}

// The geometry calls, each made with one number that varies.
enum class callE {
    line,            // from (0, 0) to (v, 0) on XY
    arc,             // through (v, 0), (0, v), (-v, 0)
    arcOverTheTop,   // through three points inside the box on a circle of radius 520, over its top
    arcShortOfTop,   // through three points of that circle, ending before its top
    flatArc,         // through (-100, 0), (0, 1), (100, 0): its centre lies 5 km off
    circle,          // about (0, 0) of radius v
    extrusion,       // a 10 x 10 square on XY to the height v
    diagonalTurn,    // a 10 x 10 square with its corner at (v, -v) turned about the diagonal x = y:
                     // it stays 2 v / sqrt(2) from the axis, which it reaches across z
    plane,           // parallel to XY at the distance v
    systemOrigin,    // by a matrix whose origin stands at x = v
    systemAxis,      // by a matrix whose x axis is (1, v, 0)
    occurrence,      // an occurrence's matrix put with its origin at x = v
};

struct kernelRowS {
    const char* name;
    callE call;
    double value;
    std::wstring refusal;  // the error's description; empty when the geometry is made
};

class SizeBox : public toolsFixtureC {
protected:
    void SetUp() override {
        toolsFixtureC::SetUp();
        folder = testsupport::scratchDir(L"solidedge-sizebox-" + std::to_wstring(GetCurrentProcessId()));
    }
    void TearDown() override {
        assembly = nullptr;
        turnAxis = nullptr;
        for (const auto& f : files) DeleteFileW(f.c_str());
        toolsFixtureC::TearDown();
    }
    std::wstring file(const wchar_t* name) {
        files.push_back(folder + L"\\" + name);
        DeleteFileW(files.back().c_str());
        return files.back();
    }

    // An assembly with one occurrence of a saved plate at the identity.
    IDispatch* assemblyWithOccurrence() {
        if (assembly) return assembly;
        seCom::dispatchPtrT part = plate(false);
        std::wstring name = file(L"plate.par");
        seCom::call(part, did::document::SaveAs, {seCom::bstr(name.c_str())});
        seCom::call(part, did::document::Close, {seCom::vbool(false)});
        assembly = seCom::dispatchPtrT(add(L"SolidEdge.AssemblyDocument").get());
        seCom::doubleArrayC identity(identityWith(0, 1).data(), 16);
        seCom::call(seCom::getObject(assembly, did::assemblyDocument::Occurrences), did::occurrences::AddWithMatrix,
                    {seCom::bstr(name.c_str()), seCom::arrayRef(identity.ref())});
        return assembly;
    }

    void make(const kernelRowS& row, IDispatch* document, IDispatch* profile) {
        const double v = row.value;
        switch (row.call) {
            case callE::line: line(profile, 0, 0, v, 0); break;
            case callE::arc: arc(profile, v, 0, 0, v, -v, 0); break;
            case callE::arcOverTheTop: arc(profile, 480, 200, 200, 480, -200, 480); break;
            case callE::arcShortOfTop: arc(profile, 480, 200, 520 * std::cos(0.7), 520 * std::sin(0.7), 200, 480); break;
            case callE::flatArc: arc(profile, -100, 0, 0, 1, 100, 0); break;
            case callE::circle: circle(profile, 0, 0, v); break;
            case callE::extrusion:
                seCom::callObject(seCom::getObject(document, did::partDocument::Models), did::models::AddFiniteExtrudedProtrusion,
                                  extrusionArgs(profile, 2, v));
                releaseProfiles();
                break;
            case callE::diagonalTurn:
                seCom::callObject(seCom::getObject(document, did::partDocument::Models), did::models::AddFiniteRevolvedProtrusion,
                                  revolutionArgs(profile, turnAxis, 1, 2 * std::acos(-1.0)));
                releaseProfiles();
                break;
            case callE::plane: {
                seCom::dispatchPtrT planes = seCom::getObject(document, did::partDocument::RefPlanes);
                seCom::dispatchPtrT xy = seCom::objectOf(seCom::invoke(planes, 0, DISPATCH_METHOD | DISPATCH_PROPERTYGET, {seCom::i4(1)}));
                seCom::call(planes, did::refPlanes::AddParallelByDistance,
                            {seCom::disp(xy), seCom::r8(v), seCom::i4(2), seCom::missing(), seCom::missing(), seCom::i4(0), seCom::missing()});
                break;
            }
            case callE::systemOrigin:
            case callE::systemAxis: {
                seCom::doubleArrayC m(identityWith(row.call == callE::systemOrigin ? 12 : 1, v).data(), 16);
                seCom::call(seCom::getObject(document, did::partDocument::CoordinateSystems), did::coordinateSystems::AddByMatrix,
                            {seCom::arrayRef(m.ref())});
                break;
            }
            case callE::occurrence: {
                seCom::doubleArrayC m(identityWith(12, v).data(), 16);
                seCom::dispatchPtrT occurrences = seCom::getObject(document, did::assemblyDocument::Occurrences);
                seCom::call(itemOf(occurrences, 1), did::occurrence::PutMatrix, {seCom::arrayRef(m.ref()), seCom::vbool(true)});
                break;
            }
        }
    }

    // Makes the row's call on a new part (or the assembly): a refused call
    // answers E_INVALIDARG with its description and leaves the document as
    // it was; a call that is made changes it.
    void run(const kernelRowS& row) {
        SCOPED_TRACE(row.name);
        bool ofAssembly = row.call == callE::occurrence;
        seCom::dispatchPtrT document = ofAssembly ? seCom::dispatchPtrT(assemblyWithOccurrence()) : newPart();
        seCom::dispatchPtrT profile;
        if (!ofAssembly) profile = profileOn(document, 1);
        if (row.call == callE::extrusion) rectangle(profile, 0, 0, 10, 10);
        if (row.call == callE::diagonalTurn) {
            const double v = row.value;
            rectangle(profile, v - 10, -v, v, -v + 10);
            turnAxis = axis(profile, 0, 0, 100, 100);
        }
        std::wstring before = snapshot(document);
        std::wstring description;
        HRESULT hr = comErrorOf([&] { make(row, document, profile); }, &description);
        turnAxis = nullptr;
        if (row.refusal.empty()) {
            EXPECT_EQ(hr, S_OK) << testsupport::narrow(description);
            EXPECT_NE(snapshot(document), before);
        } else {
            EXPECT_EQ(hr, E_INVALIDARG);
            EXPECT_EQ(testsupport::narrow(description), testsupport::narrow(row.refusal));
            EXPECT_EQ(snapshot(document), before);
        }
        if (!ofAssembly) seCom::call(document, did::document::Close, {seCom::vbool(false)});
    }

    std::wstring folder;
    std::vector<std::wstring> files;
    seCom::dispatchPtrT assembly;
    seCom::dispatchPtrT turnAxis;  // the axis a diagonal turn's square is drawn with
};

}  // namespace

TEST_F(SizeBox, GeometryCallsRefuseWhatTheKernelCannotHoldAndMakeWhatLiesInsideTheBox) {
    const double justOutside = 500.001, justInside = 499.999;
    const kernelRowS rows[] = {
        {"line to NaN", callE::line, kNaN, argumentRefused(L"Lines2d.Add", 3)},
        {"line to infinity", callE::line, kInfinity, argumentRefused(L"Lines2d.Add", 3)},
        {"line to 1e308", callE::line, 1e308, outsideRefused(L"Lines2d.Add")},
        {"line just outside", callE::line, justOutside, outsideRefused(L"Lines2d.Add")},
        {"line just inside", callE::line, justInside, L""},
        {"arc through NaN", callE::arc, kNaN, argumentRefused(L"Arcs2d.Add", 1)},
        {"arc through infinity", callE::arc, -kInfinity, argumentRefused(L"Arcs2d.Add", 1)},
        {"arc through 1e308", callE::arc, 1e308, outsideRefused(L"Arcs2d.Add")},
        {"arc just outside", callE::arc, justOutside, outsideRefused(L"Arcs2d.Add")},
        {"arc just inside", callE::arc, justInside, L""},
        {"arc through points inside, over the top of its circle", callE::arcOverTheTop, 0, outsideRefused(L"Arcs2d.Add")},
        {"arc of that circle ending before its top", callE::arcShortOfTop, 0, L""},
        {"flat arc whose centre lies outside the box", callE::flatArc, 0, L""},
        {"circle of a NaN radius", callE::circle, kNaN, argumentRefused(L"Circles2d.Add", 3)},
        {"circle of an infinite radius", callE::circle, kInfinity, argumentRefused(L"Circles2d.Add", 3)},
        {"circle of radius 1e308", callE::circle, 1e308, outsideRefused(L"Circles2d.Add")},
        {"circle just outside", callE::circle, justOutside, outsideRefused(L"Circles2d.Add")},
        {"circle just inside", callE::circle, justInside, L""},
        {"extrusion NaN high", callE::extrusion, kNaN, argumentRefused(L"Models.AddFiniteExtrudedProtrusion", 6)},
        {"extrusion infinitely high", callE::extrusion, kInfinity, argumentRefused(L"Models.AddFiniteExtrudedProtrusion", 6)},
        {"extrusion 1e308 high (its volume overflows)", callE::extrusion, 1e308, notFiniteRefused(L"Models.AddFiniteExtrudedProtrusion")},
        {"extrusion just outside", callE::extrusion, justOutside, outsideRefused(L"Models.AddFiniteExtrudedProtrusion")},
        {"extrusion just inside", callE::extrusion, justInside, L""},
        {"square turned about the diagonal beyond the box", callE::diagonalTurn, 360, outsideRefused(L"Models.AddFiniteRevolvedProtrusion")},
        {"square turned about the diagonal inside the box", callE::diagonalTurn, 350, L""},
        {"plane at a NaN distance", callE::plane, kNaN, argumentRefused(L"RefPlanes.AddParallelByDistance", 2)},
        {"plane at infinity", callE::plane, kInfinity, argumentRefused(L"RefPlanes.AddParallelByDistance", 2)},
        {"plane at 1e308", callE::plane, 1e308, outsideRefused(L"RefPlanes.AddParallelByDistance")},
        {"plane just outside", callE::plane, justOutside, outsideRefused(L"RefPlanes.AddParallelByDistance")},
        {"plane just inside", callE::plane, justInside, L""},
        {"coordinate system at NaN", callE::systemOrigin, kNaN, argumentRefused(L"CoordinateSystems.AddByMatrix", 1)},
        {"coordinate system at infinity", callE::systemOrigin, kInfinity, argumentRefused(L"CoordinateSystems.AddByMatrix", 1)},
        {"coordinate system at 1e308", callE::systemOrigin, 1e308, outsideRefused(L"CoordinateSystems.AddByMatrix")},
        {"coordinate system just outside", callE::systemOrigin, -justOutside, outsideRefused(L"CoordinateSystems.AddByMatrix")},
        {"coordinate system just inside", callE::systemOrigin, -justInside, L""},
        {"coordinate system with a NaN in an axis", callE::systemAxis, kNaN, argumentRefused(L"CoordinateSystems.AddByMatrix", 1)},
        {"coordinate system with an infinite axis", callE::systemAxis, kInfinity, argumentRefused(L"CoordinateSystems.AddByMatrix", 1)},
        {"coordinate system whose axis is 1e308 long", callE::systemAxis, 1e308, notFiniteRefused(L"CoordinateSystems.AddByMatrix")},
        {"coordinate system with a long axis it normalises", callE::systemAxis, 1e10, L""},
        {"occurrence moved to NaN", callE::occurrence, kNaN, argumentRefused(L"Occurrence.PutMatrix", 1)},
        {"occurrence moved to infinity", callE::occurrence, -kInfinity, argumentRefused(L"Occurrence.PutMatrix", 1)},
        // An assembly is no part: its occurrences may stand anywhere finite.
        {"occurrence moved to 1e308", callE::occurrence, 1e308, L""},
        {"occurrence moved just outside the box", callE::occurrence, justOutside, L""},
    };
    for (const auto& row : rows) run(row);
}

// A document whose state holds a number that is not finite (set here past
// the calls that refuse one) is not written, so that no file is left that
// its reader refuses; a sound one is written and reads again.
TEST_F(SizeBox, ADocumentHoldingANumberThatIsNotFiniteIsNeverWritten) {
    using sestandin::seDocumentStateS;
    struct saveRowS {
        const char* name;
        long type;
        void (*spoil)(seDocumentStateS&);
        double written;  // the number refused; 0 for a sound document
    };
    const saveRowS rows[] = {
        {"an arc whose centre is NaN", solidedge::documentTypePart,
         [](seDocumentStateS& s) {
             sestandin::seProfileS p;
             sestandin::seElement2dS e;
             e.kind = sestandin::seElement2dS::kindE::arc;
             e.cx = kNaN;
             p.elements.push_back(e);
             s.model.profiles.push_back(p);
         },
         kNaN},
        // The reader takes a placement of any number: only the save's own
        // check keeps it from the file.
        {"an occurrence at infinity", solidedge::documentTypeAssembly,
         [](seDocumentStateS& s) {
             s.occurrences.push_back(L"C:\\parts\\plate.par");
             s.placements.resize(1);
             s.placements[0].matrix[12] = kInfinity;
         },
         kInfinity},
        {"a property of minus infinity", solidedge::documentTypePart,
         [](seDocumentStateS& s) {
             sestandin::sePropertySetS* custom = s.findSet(L"Custom");
             ASSERT_TRUE(custom);
             VARIANT v;
             V_VT(&v) = VT_R8;
             V_R8(&v) = -kInfinity;
             custom->properties.push_back({L"Weight", sestandin::seVariantC(v)});
         },
         -kInfinity},
        {"a sound part", solidedge::documentTypePart, [](seDocumentStateS&) {}, 0},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        std::wstring name = file(L"spoiled.par");
        seDocumentStateS state = seDocumentStateS::defaults(row.type);
        row.spoil(state);
        std::wstring why;
        HRESULT hr = sestandin::saveDocumentFile(name, state, &why);
        bool written = GetFileAttributesW(name.c_str()) != INVALID_FILE_ATTRIBUTES;
        if (row.written != 0) {
            EXPECT_EQ(hr, E_FAIL);
            EXPECT_NE(why.find(L": not a finite number: " + sestandin::numberText(row.written)), std::wstring::npos) << testsupport::narrow(why);
            EXPECT_FALSE(written);
        } else {
            EXPECT_EQ(hr, S_OK) << testsupport::narrow(why);
            seDocumentStateS read;
            std::wstring error;
            EXPECT_EQ(sestandin::loadDocumentFile(name, read, error), S_OK) << testsupport::narrow(error);
        }
    }
}

// The save member that meets such a document answers with the reason in
// its error, and the document saves once the number is gone.
TEST_F(SizeBox, ASaveRefusedForItsContentNamesTheCallAndTheDocumentSavesOnceMended) {
    seCom::dispatchPtrT part = plate(false);
    std::wstring name = file(L"mended.par");
    auto& variables = documentOf(part).state().model.variables;
    variables.push_back({L"H", kNaN});
    std::wstring description;
    EXPECT_EQ(comErrorOf([&] { seCom::call(part, did::document::SaveAs, {seCom::bstr(name.c_str())}); }, &description), E_FAIL);
    const std::wstring start = L"PartDocument.SaveAs: the document cannot be written, its file could not be read again: ";
    EXPECT_EQ(description.substr(0, start.size()), start) << testsupport::narrow(description);
    EXPECT_EQ(GetFileAttributesW(name.c_str()), INVALID_FILE_ATTRIBUTES);

    variables.pop_back();
    seCom::call(part, did::document::SaveAs, {seCom::bstr(name.c_str())});
    sestandin::seDocumentStateS read;
    std::wstring error;
    EXPECT_EQ(sestandin::loadDocumentFile(name, read, error), S_OK) << testsupport::narrow(error);
    EXPECT_EQ(read.model.features.size(), 1u);
}
