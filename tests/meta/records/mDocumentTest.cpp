// Document base views: the document kind test, the binding rules of copied
// views, the unit-base accessors and the rule by which parts, assemblies
// and figures change their unit base.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "m2dDocument.h"
#include "m3dAsm.h"
#include "m3dParamDocument.h"
#include "m3dPart.h"
#include "mGeomRepresentation.h"
#include "metaObjectRef.h"
#include "metaTestHelpers.h"
#include "metaViewRegistry.h"

using metatest::childKeys;
using metatest::liveNodes;
using metatest::parsed;
using metatest::textOf;

namespace {

// Documents whose own scale only records the factors it was given.
template <class DocumentT>
class recordingT : public DocumentT {
public:
    recordingT(metaTreePtrT node) : DocumentT(node, 0) {}
    // Records the factor and returns 1 without touching the tree. Only the figure path reads its
    // factor from here; the part and assembly paths push the factor they observe in their
    // matrices.
    int scale(double factor) override {
        factors.push_back(factor);
        return 1;
    }
    std::vector<double> factors;
};

// A geometry representation that keeps the unit base it was given.
class unitProbeRepC : public mGeomRepresentationC {
public:
    META_VIEW_CONSTRUCTORS(unitProbeRepC, mGeomRepresentationC)
    static mzComStringC typeKey() { return mzComStringC("UNITPROBEREP"); }
    // Stores the unit as a SEEN number child, so the unit-base test can find it under the document
    // with findMatch; the second argument is ignored.
    void setUnitBase(double unit, bool) override { setTypedProperty<metaObjDoubleC>(*this, "SEEN", unit); }
};

// This static registration is what lets the UNITPROBEREP nodes under GEOMREPS carry a SEEN child
// after a unit change; without it the SEEN assertions in the unit-base test fail.
metaViewRegistrationT<unitProbeRepC, mGeomRepresentationC> registerUnitProbe(mGeomRepresentationC::kInterfaceName);

}  // namespace

TEST(DocumentKinds, OnlyANodeKeyedASSEMBLYIsAnAssembly) {
    metaObjectC tree = parsed("L { ASSEMBLY assembly ASMPREFS 5 }");
    metaTreePtrT assembly = tree.getChildAt(0);
    struct caseS {
        const char* what;
        metaTreePtrT node;
        bool expected;
    };
    // Only the exact key counts: the lower-case key, the similar ASMPREFS key, the value node 5
    // and a null pointer all answer false.
    const caseS cases[] = {
        {"ASSEMBLY", assembly, true},
        {"lower case", tree.getChildAt(1), false},
        {"ASMPREFS", tree.getChildAt(2), false},
        {"value node", tree.getChildAt(3), false},
        {"null", metaTreePtrT(), false},
    };
    for (const caseS& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(isAssemblyNode(c.node), c.expected);
    }
    // The type keys are pinned to the literal node keys the parsed texts in these tests use.
    for (const auto& [key, text] : {std::pair{m2dDrawingC::typeKey(), "DRAWING"}, {m2dFigureC::typeKey(), "FIGURE"},
                                    {m3dAsmC::typeKey(), "ASSEMBLY"}, {m3dParamDocumentC::typeKey(), "PDOC"},
                                    {m3dPartC::typeKey(), "PART"}})
        EXPECT_EQ(key.toStdString(), text);
}

TEST(DocumentViews, CopyingAnOwningViewCopiesTheSubtreeAndANonOwningOneSharesTheNode) {
    metaObjectC tree = parsed("L { PART { NAME { \"a\" } } }");
    metaTreePtrT part = tree.getChildAt(0);
    int before = liveNodes();
    {
        m3dPartC owner(part, 0);
        // Detaching moves the part out of the list into the view's ownership, which is why the
        // list is empty once the views are gone.
        ASSERT_TRUE(owner.m3dGeomOpBaseC::detach(1));
        EXPECT_TRUE(owner.isOwned());
        m3dPartC copy(owner);
        EXPECT_NE(copy.getTreePtr(), part);
        EXPECT_TRUE(copy.isOwned());
        // The copy adds one whole subtree, PART, NAME and its text, three nodes, so the copy is
        // deep rather than shared.
        EXPECT_EQ(liveNodes(), before + 3);

        // Changing one copy leaves the other as it was.
        metaObjStrC(copy.m3dGeomOpBaseC::findChild(mzComStringC("NAME")), 0).set("b");
        EXPECT_EQ(owner.getName().toStdString(), "a");
        EXPECT_EQ(copy.getName().toStdString(), "b");
    }
    // Both owners released their own subtree.
    EXPECT_EQ(liveNodes(), before - 3);
    EXPECT_EQ(childKeys(tree), "");

    metaObjectC other = parsed("L { PART }");
    m3dDocumentC viewer(other.getChildAt(0), 0);
    // A view that does not own its node copies only the pointer.
    m3dDocumentC shared(viewer);
    EXPECT_EQ(shared.getTreePtr(), viewer.getTreePtr());
    EXPECT_FALSE(shared.isOwned());
}

TEST(DocumentViews, UnitBaseAccessorsCreateTheChildAndWriteItsNumber) {
    metaObjectC prefs = parsed("PARTPREFS");
    mDocumentPrefsC view(prefs.getTreePtr(), 0);
    int found = -1;
    // Reading a missing unit base adds an empty UNITBASE child and reports 0 with found set to 0.
    EXPECT_EQ(view.getUnitBase(&found), 0.0);
    EXPECT_EQ(found, 0);
    EXPECT_EQ(textOf(prefs.getTreePtr()), "PARTPREFS { UNITBASE }");
    view.setUnitBase(25.4);
    EXPECT_EQ(view.getUnitBase(&found), 25.4);
    EXPECT_EQ(found, 1);

    // A value of another kind is not overwritten.
    metaObjectC text = parsed("PARTPREFS { UNITBASE { \"mm\" } }");
    // The text value fails as a number, so the setter leaves it rather than replacing its kind.
    mDocumentPrefsC(text.getTreePtr(), 0).setUnitBase(2);
    EXPECT_EQ(textOf(text.getTreePtr()), "PARTPREFS { UNITBASE { \"mm\" } }");

    // Empty views answer 0 and change nothing.
    mDocumentPrefsC empty;
    empty.setUnitBase(3);
    EXPECT_EQ(empty.getUnitBase(&found), 0.0);
    EXPECT_EQ(found, 0);
}

TEST(DocumentViews, AUnitBaseChangeScalesByCurrentOverNewAndStoresTheNewUnit) {
    struct stepS {
        double unit;
        double factor;  // 0: not scaled
        double stored;
    };
    // From a missing unit (read as 1) to 1000, again to 1000, to 0, to a
    // value that is no number, back to 1.
    const stepS steps[] = {
        {1000, 0.001, 1000}, {1000, 0, 1000}, {0, 0, 1000}, {std::nan(""), 0, 1000}, {1, 1000, 1},
    };
    struct kindS {
        const char* text;
        const char* prefsKey;
    };
    // Element 12 of each matrix is 1, so the ratio of after to before at that index is the factor
    // applied in that step.
    const kindS kinds[] = {{"PART { GEOMREPS { UNITPROBEREP } CONNECT { CONNPOINT { MAT { 1 0 0 0 0 1 0 0 0 0 1 0 1 0 0 1 } } } }",
                            "PARTPREFS"},
                           {"ASSEMBLY { GEOMREPS { UNITPROBEREP } MEMBER { MAT { 1 0 0 0 0 1 0 0 0 0 1 0 1 0 0 1 } } }",
                            "ASMPREFS"},
                           {"FIGURE", "FIGUREPREFS"}};
    for (const kindS& kind : kinds) {
        SCOPED_TRACE(kind.text);
        metaObjectC document = parsed(kind.text);
        metaTreePtrT node = document.getTreePtr();
        // All three views sit on the same node; only the one matching the parsed kind is driven in
        // a step.
        recordingT<m3dPartC> part(node);
        recordingT<m3dAsmC> assembly(node);
        recordingT<m2dFigureC> figure(node);
        for (const stepS& step : steps) {
            SCOPED_TRACE(step.unit);
            std::vector<double>* factors = &part.factors;
            if (std::string(kind.text).rfind("PART", 0) == 0) {
                // A part converts its content, not through its scale: the
                // factor shows in its connection point.
                metaObjectC connect(metaObjectC(node, 0).findChild(mzComStringC("CONNECT")), 0);
                m3dConnPointC point(connect.findChild(mzComStringC("CONNPOINT")), 0);
                double before[16], after[16];
                point.getMatrix(before);
                part.setUnitBase(step.unit, true);
                point.getMatrix(after);
                // A factor is recorded only when the translation changed, so the unscaled steps
                // leave the list empty.
                if (after[12] != before[12]) part.factors.push_back(after[12] / before[12]);
            } else if (std::string(kind.text).rfind("ASSEMBLY", 0) == 0) {
                // An assembly converts its own data, not through its scale:
                // the factor shows in its member's translation.
                m3dMemberC member(metaObjectC(node, 0).findChild(mzComStringC("MEMBER")), 0);
                double before[16], after[16];
                member.getMatrix(before);
                assembly.setUnitBase(step.unit, true);
                member.getMatrix(after);
                if (after[12] != before[12]) assembly.factors.push_back(after[12] / before[12]);
                factors = &assembly.factors;
            } else {
                // A figure scales through its own scale, which recordingT intercepts.
                figure.setUnitBase(step.unit);
                factors = &figure.factors;
            }
            if (step.factor == 0) {
                EXPECT_TRUE(factors->empty());
            } else {
                ASSERT_EQ(factors->size(), 1u);
                EXPECT_DOUBLE_EQ(factors->front(), step.factor);
            }
            // Cleared so the next step's check sees only its own factor.
            factors->clear();
            mDocumentPrefsC prefs(metaObjectC(node, 0).findChild(mzComStringC(kind.prefsKey)), 0);
            EXPECT_EQ(prefs.getUnitBase(nullptr), step.stored);
            // The 3D documents hand the unit to their representations.
            metaTreePtrT cursor = node;
            metaTreePtrT seen = metaObjectC::findMatch(cursor, mzComStringC("SEEN"), -1);
            // The figure has no GEOMREPS, so no SEEN child is expected for it.
            if (kind.prefsKey != std::string("FIGUREPREFS")) {
                ASSERT_TRUE(seen);
                EXPECT_EQ(metaObjDoubleC(seen, 0).getValue(), step.stored);
            }
        }
    }
}

TEST(DocumentViews, AReferenceHandsItsTargetOutAsANonOwningShapeView) {
    metaObjectC tree = parsed("L { LINE MOREF }");
    metaTreePtrT line = tree.getChildAt(0);
    metaObjectRefC ref(tree.getChildAt(1), 0);
    // With no target set, the shape view is invalid; after setTarget it points at the line without
    // owning it, so releasing it leaves the line in the list.
    EXPECT_FALSE(ref.getTargetShape().isValid());
    ref.setTarget(line);
    m2dShapeBaseC shape = ref.getTargetShape();
    EXPECT_EQ(shape.getTreePtr(), line);
    EXPECT_FALSE(shape.isOwned());
}
