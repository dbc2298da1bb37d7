// The display information of a 3D document: found without adding a node,
// and its matrix read as 16 values or else as the identity.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "m3dDocumentDisplay.h"
#include "metaTestHelpers.h"

using metatest::parsed;
using metatest::textOf;

namespace {

// Row-major identity that the display matrix falls back to whenever no usable MAT is read.
const double kIdentity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};

std::vector<double> matrixOf(const m3dDocumentDisplayC& display, int& found) {
    double m[16];
    // The -7 sentinel shows up in the result if getMatrix4x4 leaves any element unwritten, and
    // found starts at -1 so a call that never sets the flag is caught too.
    for (double& value : m) value = -7;  // every element must be written
    found = -1;
    display.getMatrix4x4(m, &found);
    return std::vector<double>(m, m + 16);
}

}  // namespace

TEST(DocumentDisplay, PresenceIsTestedWithoutAddingANode) {
    struct caseS {
        const char* tree;
        bool display, matrix;
    };
    const caseS cases[] = {
        {"PART { NAME { \"p\" } }", false, false},
        {"ASSEMBLY { DOCDISPPLAY { NAME { \"d\" } } }", true, false},
        {"PART { DOCDISPPLAY { } NAME { \"p\" } }", true, false},
        {"PART { NAME { \"p\" } DOCDISPPLAY { MAT { 1 2 3 } } }", true, true},
        // Only a direct child counts.
        {"PART { ITEMS { DOCDISPPLAY { MAT { } } } }", false, false},
    };
    for (const caseS& c : cases) {
        SCOPED_TRACE(c.tree);
        metaObjectC document = parsed(c.tree);
        // Taken before any lookup, so the final comparison fails if isPresentIn, findIn, hasMatrix
        // or findMatrix adds a node to the tree.
        const std::string before = textOf(document.getTreePtr());
        EXPECT_EQ(m3dDocumentDisplayC::isPresentIn(document), c.display);
        m3dDocumentDisplayC display = m3dDocumentDisplayC::findIn(document);
        EXPECT_EQ(display.isValid(), c.display);
        if (c.display) {
            EXPECT_TRUE(display.keyEquals(m3dDocumentDisplayC::typeKey()));
        }
        EXPECT_EQ(display.hasMatrix(), c.matrix);
        EXPECT_EQ(display.findMatrix().isValid(), c.matrix);
        int found = -1;
        std::vector<double> m = matrixOf(display, found);
        // Only the matrix-less cases are checked here; the case "MAT { 1 2 3 }" counts as having a
        // matrix, and how its values are read is checked in the next test.
        if (!c.matrix) {
            EXPECT_EQ(found, 0);
            EXPECT_EQ(m, std::vector<double>(kIdentity, kIdentity + 16));
        }
        EXPECT_EQ(textOf(document.getTreePtr()), before) << "nothing was added";
    }
    // A view of no node at all answers the same.
    m3dDocumentDisplayC none;
    // A default-constructed view and an empty document must answer "absent" without failing.
    EXPECT_FALSE(none.hasMatrix());
    EXPECT_FALSE(m3dDocumentDisplayC::isPresentIn(metaObjectC()));
    EXPECT_FALSE(m3dDocumentDisplayC::findIn(metaObjectC()).isValid());
}

TEST(DocumentDisplay, SixteenValuesAreTheMatrixAnyOtherLengthTheIdentity) {
    const std::vector<double> identity(kIdentity, kIdentity + 16);
    std::vector<double> sixteen;
    // Builds -3, -2.5, …, 4.5 (0.5 * i - 3 for i = 0..15), the same values as the first case's
    // text.
    for (int i = 0; i < 16; ++i) sixteen.push_back(0.5 * i - 3);
    struct caseS {
        const char* values;
        int found;
        std::vector<double> matrix;
    };
    // The 15-value, 17-value, four-value and empty lists all give found 0 and the identity, so
    // only exactly sixteen values are read as a matrix.
    const caseS cases[] = {
        {"-3 -2.5 -2 -1.5 -1 -0.5 0 0.5 1 1.5 2 2.5 3 3.5 4 4.5", 1, sixteen},
        {"-3 -2.5 -2 -1.5 -1 -0.5 0 0.5 1 1.5 2 2.5 3 3.5 4", 0, identity},
        {"-3 -2.5 -2 -1.5 -1 -0.5 0 0.5 1 1.5 2 2.5 3 3.5 4 4.5 5", 0, identity},
        {"0 0 -1 0", 0, identity},
        {"", 0, identity},
    };
    for (const caseS& c : cases) {
        SCOPED_TRACE(c.values);
        metaObjectC document = parsed((std::string("PART { DOCDISPPLAY { MAT { ") + c.values + " } } }").c_str());
        // The view bound to the node itself, as the display child's owner
        // leaves it (not owned).
        m3dDocumentDisplayC display(document.findChild(m3dDocumentDisplayC::typeKey()), 0);
        ASSERT_TRUE(display.isValid());
        int found = -1;
        EXPECT_EQ(matrixOf(display, found), c.matrix);
        EXPECT_EQ(found, c.found);
        // The view from findIn must give the same matrix as the view bound straight to the node;
        // found is reused and overwritten here.
        EXPECT_EQ(matrixOf(m3dDocumentDisplayC::findIn(document), found), c.matrix);
    }
}
