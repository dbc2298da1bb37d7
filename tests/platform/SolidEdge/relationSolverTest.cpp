// The CAD stand-in's relation solver on its own: sets of relations between
// the faces of two occurrences against the occurrence matrices worked out
// by hand, the relations that cannot hold reported as not holding with
// their occurrence left where it was, the pairs of faces that cannot carry
// a relation refused, and every set the same once the assembly has gone
// through its file.
#include <cmath>
#include <functional>
#include <map>

#include <gtest/gtest.h>

#include "sePart.h"
#include "seFaces.h"
#include "seToolsFixture.h"
#include "testSupport.h"

using namespace setoolstest;

namespace {

constexpr double kPi = 3.14159265358979323846;

// The 16 numbers run row by row, so shifted(30, 0, 5) is {1,0,0,0, 0,1,0,0, 0,0,1,0, 30,0,5,1}.
typedef std::vector<double> matrixT;  // row vectors: a point p goes to p * M, the shift in 12..14

// The turn is a 3 x 3 matrix written row by row, identity by default; each of its rows gets a 0
// appended and the shift takes the last row with a 1.
matrixT shifted(double x, double y, double z, matrixT turn = {1, 0, 0, 0, 1, 0, 0, 0, 1}) {
    return {turn[0], turn[1], turn[2], 0, turn[3], turn[4], turn[5], 0, turn[6], turn[7], turn[8], 0, x, y, z, 1};
}

// A part's value also names its file, part0.par to part3.par, so each kind keeps its own file.
enum class partE { block, cylinder, cone, ball };
// Mate and align both become a planar relation and differ only in the flag passed to it.
enum class relationE { mate, align, axial, tangent, point };

// The holds of a relation the assembly refused to make.
constexpr int kRefused = -2;

struct relationRowS {
    relationE kind;
    vectorC3d<double> onA, onB;  // a point of each face in its part's coordinates
    // An offset of exactly 0 is never put, so a row with 0 keeps whatever the relation was made
    // with.
    double offset = 0;           // put after the relation is added, when not 0
};

// One case: both occurrences are of the same part, the first always added at the identity and the
// second at startB; the expected matrices and holds are read after every relation is added.
struct solverRowS {
    const char* name;
    partE part;
    matrixT startB;
    bool groundA, groundB;
    std::vector<relationRowS> relations;
    matrixT expectedA, expectedB;
    std::vector<int> holds;  // relationHolds of each relation, kRefused when it was not made
};

class RelationSolver : public toolsFixtureC {
protected:
    void SetUp() override {
        toolsFixtureC::SetUp();
        // The process id in the folder's name keeps runs in separate processes from sharing files.
        folder = testsupport::scratchDir(L"solidedge-relations-" + std::to_wstring(GetCurrentProcessId()));
    }
    void TearDown() override {
        assembly = nullptr;
        for (const auto& f : files) DeleteFileW(f.second.c_str());
        toolsFixtureC::TearDown();
    }

    // The part's file, built and saved once.
    std::wstring fileOf(partE kind) {
        // Part files are cached across the rows of a test, so each kind is built and saved once
        // and every later row reuses its file.
        auto found = files.find(kind);
        if (found != files.end()) return found->second;
        seCom::dispatchPtrT part;
        switch (kind) {
            case partE::block: part = plate(false); break;  // 20 x 10 x 5
            case partE::cylinder: part = turnedCylinder(); break;  // radius 4, z 0 to 6 about z
            case partE::cone: part = conePart(0.5); break;  // radius 2 at z 0 to 4 at z 4, its axis from z 4 to 0
            case partE::ball: part = turnedPart(); break;   // a half sphere of radius 2 about (0, 0, 8)
        }
        std::wstring file = folder + L"\\part" + std::to_wstring(int(kind)) + L".par";
        // A file left at the path by an earlier run is removed before the save.
        DeleteFileW(file.c_str());
        seCom::call(part, did::document::SaveAs, {seCom::bstr(file.c_str())});
        // The part is closed unsaved once written; the assembly then reaches it only through the
        // file's path.
        seCom::call(part, did::document::Close, {seCom::vbool(false)});
        files[kind] = file;
        return file;
    }

    // Occurrences are counted from 1, in the order they were added.
    seCom::dispatchPtrT occurrence(long i) {
        return seCom::callObject(seCom::getObject(assembly, did::assemblyDocument::Occurrences), did::occurrences::Item, {seCom::i4(i)});
    }
    matrixT matrixOf(long i) {
        seCom::doubleArrayC m;
        seCom::call(occurrence(i), did::occurrence::GetMatrix, {seCom::arrayRef(m.ref())});
        matrixT out = m.values();
        // Rounding to nine decimals lets the exact comparisons with the hand-worked matrices pass:
        // a cosine that comes out as 6.1e-17 becomes 0, and adding 0.0 turns a -0.0 into 0.
        for (double& v : out) v = std::round(v * 1e9) / 1e9 + 0.0;
        return out;
    }
    // A reference to the face of the occurrence's part that holds the point.
    seCom::dispatchPtrT faceReference(long i, vectorC3d<double> p) {
        seCom::dispatchPtrT occ = occurrence(i);
        seCom::dispatchPtrT part = seCom::getObject(occ, did::occurrence::PartDocument);
        // Only the part's first body is searched.
        seCom::dispatchPtrT faces = bodyFaces(part, 1);
        for (long k = 1; k <= countOf(faces); ++k) {
            seCom::dispatchPtrT face = itemOf(faces, k);
            // The first face that holds the point wins, so the points used lie inside a face, away
            // from its edges.
            if (isPointOnFace(p, face))
                return seCom::callObject(assembly, did::assemblyDocument::CreateReference3d, {seCom::disp(occ), seCom::disp(face)});
        }
        // The failure is not fatal: the relation is then made with a null reference and the row
        // fails on its results.
        ADD_FAILURE() << "no face at " << p.x << " " << p.y << " " << p.z;
        return nullptr;
    }
    // The relation made, or null when the assembly refused it.
    seCom::dispatchPtrT relate(seCom::dispatchPtrT relations, const relationRowS& r) {
        // The first face is always on occurrence 1 and the second on occurrence 2.
        seCom::dispatchPtrT a = faceReference(1, r.onA), b = faceReference(2, r.onB);
        // The two point arrays are passed as zeros.
        seCom::doubleArrayC p1{0, 0, 0}, p2{0, 0, 0};
        seCom::dispatchPtrT made;
        try {
            switch (r.kind) {
                case relationE::mate:
                case relationE::align:
                    // The flag is true only for an align, so a mate passes false.
                    made = seCom::callObject(relations, did::relations3d::AddPlanar,
                                             {seCom::disp(a), seCom::disp(b), seCom::vbool(r.kind == relationE::align),
                                              seCom::arrayRef(p1.ref()), seCom::arrayRef(p2.ref())});
                    break;
                case relationE::axial:
                    made = seCom::callObject(relations, did::relations3d::AddAxial, {seCom::disp(a), seCom::disp(b), seCom::vbool(false)});
                    break;
                case relationE::tangent:
                    made = seCom::callObject(relations, did::relations3d::AddTangent,
                                             {seCom::disp(a), seCom::disp(b), seCom::arrayRef(p1.ref()), seCom::arrayRef(p2.ref()),
                                              seCom::r8(0), seCom::vbool(true)});
                    break;
                case relationE::point:
                    made = seCom::callObject(relations, did::relations3d::AddPoint, {seCom::disp(a), seCom::i4(1), seCom::disp(b)});
                    break;
            }
        } catch (const _com_error& e) {
            EXPECT_EQ(e.Error(), E_INVALIDARG);
            return nullptr;
        }
        // The offset is put only on a relation that was made.
        if (made && r.offset != 0) seCom::put(made, did::relation3d::Offset, seCom::r8(r.offset));
        return made;
    }
    // relationHolds of every relation of the assembly, the ground ones too.
    std::vector<int> everyHolds() {
        // Ground relations count too, so the list compared after reopening covers the whole set.
        seCom::dispatchPtrT relations = seCom::getObject(assembly, did::assemblyDocument::Relations3d);
        std::vector<int> out;
        // Count is read again on every pass and items are counted from 1.
        for (long i = 1; i <= seCom::toLong(seCom::get(relations, did::relations3d::Count)); ++i)
            out.push_back(sestandin::relationHolds(seCom::callObject(relations, did::relations3d::Item, {seCom::i4(i)})));
        return out;
    }

    std::wstring folder;
    std::map<partE, std::wstring> files;
    seCom::dispatchPtrT assembly;
};

}  // namespace

TEST_F(RelationSolver, EachSetOfRelationsPlacesTheOccurrencesWhereTheyWereWorkedOutByHand) {
    const matrixT I = shifted(0, 0, 0);
    // With row vectors, turning over about x sends y to -y and z to -z and leaves x.
    const matrixT overX = {1, 0, 0, 0, -1, 0, 0, 0, -1};  // turned over about x
    const matrixT overY = {-1, 0, 0, 0, 1, 0, 0, 0, -1};  // turned over about y
    // Rows give the images of x, y and z: x stays, y goes to z, z goes to -y.
    const matrixT lyingOnY = {1, 0, 0, 0, 0, 1, 0, -1, 0};  // z along -y
    // The block's faces: top z 5, bottom z 0, the sides x 20 and x 0.
    const vectorC3d<double> top{10, 5, 5}, bottom{10, 5, 0}, side20{20, 5, 2.5}, side0{0, 5, 2.5};
    const vectorC3d<double> mantle{4, 0, 3}, coneFace{3, 0, 2}, sphere{0, 0, 10};
    // These lie inside the flat top of the cylinder at z 6 and the flat floor of the half ball, so
    // they pick planar faces rather than the mantle or the sphere.
    const vectorC3d<double> cylinderTop{1, 1, 6}, ballFloor{1, 0, 0};  // planar faces of the cylinder and the half ball
    using R = relationE;
    // Worked cases: a mate of the top (z 5) with the bottom (z 0) lifts B from z 0 to z 5, an
    // offset of 2 to z 7; mating side x 20 with side x 0 then moves B from x 30 to x 20.
    const solverRowS rows[] = {
        {"a mate puts the bottom on the top", partE::block, shifted(30, 0, 0), true, false,
         {{R::mate, top, bottom}}, I, shifted(30, 0, 5), {1}},
        {"a mate at an offset lifts it by the offset along the first normal", partE::block, shifted(30, 0, 0), true, false,
         {{R::mate, top, bottom, 2}}, I, shifted(30, 0, 7), {1}},
        {"a negative offset sinks it", partE::block, shifted(30, 0, 0), true, false,
         {{R::mate, top, bottom, -1.5}}, I, shifted(30, 0, 3.5), {1}},
        {"an align puts the bottoms in one plane", partE::block, shifted(30, 0, 3), true, false,
         {{R::align, bottom, bottom}}, I, shifted(30, 0, 0), {1}},
        {"an align at an offset", partE::block, shifted(30, 0, 3), true, false,
         {{R::align, bottom, bottom, 1}}, I, shifted(30, 0, -1), {1}},
        {"a mate of a block lying turned over only moves it", partE::block, shifted(30, 0, 12, overX), true, false,
         {{R::mate, top, top}}, I, shifted(30, 0, 10, overX), {1}},
        {"a mate of top to top turns it over about its face's root", partE::block, shifted(30, 0, 0), true, false,
         {{R::mate, top, top}}, I, shifted(30, 0, 10, overY), {1}},
        {"a mate and a mate of the sides", partE::block, shifted(30, 0, 0), true, false,
         {{R::mate, top, bottom}, {R::mate, side20, side0}}, I, shifted(20, 0, 5), {1, 1}},
        {"the first occurrence moves when the second is grounded", partE::block, shifted(30, 0, 0), false, true,
         {{R::mate, top, bottom}}, shifted(0, 0, -5), shifted(30, 0, 0), {1}},
        {"nothing moves when both are grounded", partE::block, shifted(30, 0, 0), true, true,
         {{R::mate, top, bottom}}, I, shifted(30, 0, 0), {0}},
        {"an axial relation of cylinders", partE::cylinder, shifted(10, 5, 3), true, false,
         {{R::axial, mantle, mantle}}, I, shifted(0, 0, 3), {1}},
        {"an axial relation stands a lying cylinder up", partE::cylinder, shifted(10, 5, 3, lyingOnY), true, false,
         {{R::axial, mantle, mantle}}, I, shifted(0, 0, 3), {1}},
        {"cones stand for their axes", partE::cone, shifted(10, 5, 0), true, false,
         {{R::axial, coneFace, coneFace}}, I, shifted(0, 0, 0), {1}},
        {"a tangent relation is kept and moves nothing", partE::cylinder, shifted(10, 5, 3), true, false,
         {{R::tangent, mantle, mantle}}, I, shifted(10, 5, 3), {-1}},
        {"a point relation puts the sphere centres together", partE::ball, shifted(10, 5, 1), true, false,
         {{R::point, sphere, sphere}}, I, shifted(0, 0, 0), {1}},
        {"an align that conflicts with a mate leaves it at the mate", partE::block, shifted(30, 0, 0), true, false,
         {{R::mate, top, bottom}, {R::align, bottom, bottom}}, I, shifted(30, 0, 5), {1, 0}},
        {"a second offset that disagrees leaves it at the first", partE::block, shifted(30, 0, 0), true, false,
         {{R::mate, top, bottom}, {R::mate, top, bottom, 2}}, I, shifted(30, 0, 5), {1, 0}},
        {"an over-constrained set that agrees holds", partE::block, shifted(30, 0, 0), true, false,
         {{R::mate, top, bottom}, {R::mate, top, bottom}, {R::align, top, top, 5}, {R::mate, side20, side0}}, I,
         shifted(20, 0, 5), {1, 1, 1, 1}},
        {"a point relation of the sphere and a flat face is refused", partE::ball, shifted(10, 5, 1), true, false,
         {{R::point, sphere, ballFloor}}, I, shifted(10, 5, 1), {kRefused}},
        {"an axial relation of planes is refused", partE::block, shifted(30, 0, 0), true, false,
         {{R::axial, top, bottom}}, I, shifted(30, 0, 0), {kRefused}},
        {"a mate of a plane and a cylinder is refused", partE::cylinder, shifted(10, 5, 3), true, false,
         {{R::mate, cylinderTop, mantle}}, I, shifted(10, 5, 3), {kRefused}},
        {"a refused relation leaves the set as it was", partE::block, shifted(30, 0, 0), true, false,
         {{R::mate, top, bottom}, {R::axial, side20, side0}}, I, shifted(30, 0, 5), {1, kRefused}},
    };
    // Each row gets a new assembly; only the part files carry over between rows.
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        assembly = seCom::dispatchPtrT(add(L"SolidEdge.AssemblyDocument").get());
        std::wstring file = fileOf(row.part);
        seCom::dispatchPtrT occurrences = seCom::getObject(assembly, did::assemblyDocument::Occurrences);
        // Occurrence 1 goes in at the identity, then occurrence 2 at startB; faceReference relies
        // on these indices.
        for (const matrixT& m : {I, row.startB}) {
            seCom::doubleArrayC values(m.data(), unsigned(m.size()));
            seCom::call(occurrences, did::occurrences::AddWithMatrix, {seCom::bstr(file.c_str()), seCom::arrayRef(values.ref())});
        }
        seCom::dispatchPtrT relations = seCom::getObject(assembly, did::assemblyDocument::Relations3d);
        // Grounds are in place before any relation is added, so each relation is solved with the
        // occurrences already fixed.
        if (row.groundA) seCom::call(relations, did::relations3d::AddGround, {seCom::disp(occurrence(1))});
        if (row.groundB) seCom::call(relations, did::relations3d::AddGround, {seCom::disp(occurrence(2))});
        std::vector<seCom::dispatchPtrT> made;
        for (const auto& r : row.relations) made.push_back(relate(relations, r));
        EXPECT_EQ(matrixOf(1), row.expectedA);
        EXPECT_EQ(matrixOf(2), row.expectedB);
        std::vector<int> holds;
        // A relation the assembly refused has no object, so it is recorded as kRefused.
        for (const auto& r : made) holds.push_back(r ? sestandin::relationHolds(r) : kRefused);
        EXPECT_EQ(holds, row.holds);

        // Through the file: the same places and the same relations.
        const std::vector<int> before = everyHolds();
        const std::wstring saved = folder + L"\\assembly.asm";
        // The same path serves every row, so the last row's file is removed first.
        DeleteFileW(saved.c_str());
        seCom::call(assembly, did::document::SaveAs, {seCom::bstr(saved.c_str())});
        seCom::call(assembly, did::document::Close, {seCom::vbool(false)});
        // The reopened document replaces the closed one, and its matrices are checked against the
        // same expected values.
        assembly = seCom::callObject(docs.get(), did::documents::Open, {seCom::bstr(saved.c_str())});
        EXPECT_EQ(matrixOf(1), row.expectedA);
        EXPECT_EQ(matrixOf(2), row.expectedB);
        EXPECT_EQ(everyHolds(), before);
        seCom::call(assembly, did::document::Close, {seCom::vbool(false)});
        // The pointer is cleared and the saved file deleted so the next row starts with no
        // assembly held.
        assembly = nullptr;
        DeleteFileW(saved.c_str());
    }
}
