// What the dialog driver reads about the placed and the target document:
// the CAD objects with their fallbacks, the names, the meta document, its
// negative parts and the placement offset of negative parts.
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "TeskCadXchg.h"
#include "TeskCadXchgPlacementManager2.h"
#include "answeringObjects.h"
#include "cadNativeTypes.h"
#include "m3dNesting.h"
#include "placeDialogStandIn.h"
#include "uiStackTestHelpers.h"
#include "xchgTestHelpers.h"

using namespace xchgtest;
using placementtest::byNameObjectC;
using placementtest::placeDialogC;
using proxiestest::answeringObjectC;
using proxiestest::identityOf;
using proxiestest::typedScript;
using TeskCadXchg::cadPlacementC;
using TeskCadXchg::cadPlacementManager2C;

namespace {

class PlacedDocuments : public xchgFixtureC {
protected:
    placeDialogC dialog;
    mzComObjPtrT<cadPlacementManager2C> manager = new cadPlacementManager2C;

    void SetUp() override {
        xchgFixtureC::SetUp();
        ASSERT_EQ(manager->InternalInitialize(dialog.root(), 1, 1), 0u);
        dialog.clearJournal();
    }
    // The placed document's meta tree.
    void place(const metaObjectC& tree) {
        // The tree reaches the manager as a dispatch made from its pointer, so the tests can
        // compare the tree the manager reads back with this one by pointer.
        dialog.setPlaced("MetaDocument", mzComVariantC(TeskCadXchg::getDispatchFromMetaObject(tree.getTreePtr(), 0)));
    }
    // Counts the log records for entering exactly this call text. The walk tests use it to count
    // how many documents a recursive walk entered, for example 4 for an assembly and the first
    // three of its members.
    int enterRecords(const std::string& text) {
        int n = 0;
        for (const auto& r : enginetest::logRecords())
            if (r.text == "Enter Call " + text) ++n;
        return n;
    }
};

template <class P>
mzIUnknown* identityOfProxy(const ProxyPtrT<P>& proxy) {
    // An empty proxy maps to null. Otherwise the identity of the wrapped dispatch is compared, so
    // a getter passes when it hands back the object the dialog was given, whatever interface
    // pointer the proxy holds.
    return proxy ? identityOf(proxy->GetDispatch().get()) : nullptr;
}

// A placement whose parameters answer the values by name; a name without
// value is a parameter the placement does not have.
mzComPtrT<mzIDispatch> placementWith(std::map<std::string, mzComVariantC> values) {
    // The map is captured by value, so the object keeps its answers after the caller's map is
    // gone. The first argument is read as the parameter name before the method name is checked.
    // Any other method, or an unknown name, answers an empty variant with result 0, which the
    // manager sees as a missing parameter rather than a failure.
    return byNameObjectC::make([values](const std::string& name, const mzComVariantArrayC& arguments,
                                        mzComVariantC& result, mzComPtrT<mzIException>&) -> unsigned {
        mzComStringC key;
        arguments[0].getString(&key);
        auto found = values.find(key.toStdString());
        if (name != "GetParameterByName" || found == values.end()) {
            result = mzComVariantC();
            return 0;
        }
        answeringObjectC* parameter = nullptr;
        // Each hit yields a new answering object whose GetValue returns the stored variant, for
        // example GetParameterByName("DirectionName") gives a parameter answering "Z".
        mzComPtrT<mzIDispatch> object = answeringObjectC::make(&parameter);
        parameter->answer("GetValue", found->second);
        result = mzComVariantC(object);
        return 0;
    });
}

mzComVariantC frameAt(double x, double y, double z) {
    // The frame starts as the identity and carries the position in elements 12 to 14, the same
    // layout as the MAT of kNegativeInAssembly, so frameAt(0, 0, 9) is a connection point 9 along
    // the Z axis.
    TeskCadProxies::matrixC4x4<double> frame;
    frame.m[0] = frame.m[5] = frame.m[10] = frame.m[15] = 1.0;
    frame.m[12] = x;
    frame.m[13] = y;
    frame.m[14] = z;
    return TeskCadProxies::variantFromMatrix(frame);
}

// The member's matrix holds the translation 0 0 2 in elements 12 to 14, the same layout frameAt
// uses, and the part's box spans 0 to 3 on Z. The offset cases measure connection points at Z 9
// and Z 5 against this part.
const char* const kNegativeInAssembly =
    "ASSEMBLY { MEMBER { MAT { 1 0 0 0 0 1 0 0 0 0 1 0 0 0 2 1 } "
    "PART { MTYP { NEG } BBOX3D { POINTS3D { POINT3D { 0 0 0 } POINT3D { 1 1 3 } } } } } }";

}  // namespace

// Each getter sends its own GetPlaceManagerPlacedDocument and reads one value. A text answer comes
// back as it is, while a representation name answered as the integer 17 yields an empty string.
// The leave record carries the returned text.
TEST_F(PlacedDocuments, EachGetterSendsItsCommandOnceAndReadsTextsWithoutConversion) {
    dialog.setPlaced("CadDocumentFileName", mzComVariantC("C:\\parts\\bolt.par"));
    dialog.setPlaced("CadModelDefinitionName", mzComVariantC("bolt"));
    dialog.setPlaced("CadModelRepresentationName", mzComVariantC(17));
    EXPECT_EQ(manager->GetCadPlacedDocumentFileName().toStdString(), "C:\\parts\\bolt.par");
    EXPECT_EQ(dialog.journal(),
              (linesT{"command GetPlaceManagerPlacedDocument #2", "execute", "get CadDocumentFileName"}));
    EXPECT_EQ(manager->GetCadPlacedModelDefinitionName().toStdString(), "bolt");
    EXPECT_EQ(manager->GetCadPlacedModelRepresentationName().toStdString(), "") << "a number is no name";
    EXPECT_EQ(dialog.commands(), (linesT{"GetPlaceManagerPlacedDocument", "GetPlaceManagerPlacedDocument",
                                         "GetPlaceManagerPlacedDocument"}));
    EXPECT_TRUE(hasRecord("Leave Call GetCadPlacedDocumentFileName() -> C:\\parts\\bolt.par"));
}

// The journal fixes the lookup order: the dialog's representation first, and only when that is
// empty the definition, whose GetDefaultRepresentation is then called with no arguments.
TEST_F(PlacedDocuments, ThePlacedRepresentationFallsBackToTheDefinitionsDefault) {
    answeringObjectC* definitionScript = nullptr;
    mzComPtrT<mzIDispatch> definition = typedScript("cadModelDefinitionC", &definitionScript);
    mzComPtrT<mzIDispatch> representation = typedScript("cadModelRepresentationC");
    definitionScript->answer("GetDefaultRepresentation", mzComVariantC(representation));
    dialog.setPlaced("CadModelDefinition", mzComVariantC(definition));

    EXPECT_EQ(identityOfProxy(manager->GetCadPlacedModelRepresentation()), identityOf(representation.get()));
    EXPECT_EQ(dialog.journal(), (linesT{"command GetPlaceManagerPlacedDocument #2", "execute",
                                        "get CadModelRepresentation", "get CadModelDefinition"}));
    EXPECT_TRUE(servicetest::hasLine(definitionScript->callLines(), "GetDefaultRepresentation/1()"));
    EXPECT_EQ(identityOfProxy(manager->GetCadPlacedModelDefinition()), identityOf(definition.get()));

    // Without definition: the default representation of the document's
    // root definition.
    answeringObjectC* documentScript = nullptr;
    mzComPtrT<mzIDispatch> document = typedScript("cadDocumentC", &documentScript);
    documentScript->answer("GetRootModelDefinition", mzComVariantC(definition));
    // Clearing the definition forces the fallback through the CadDocument's
    // GetRootModelDefinition, which both the representation getter and the definition getter then
    // follow.
    dialog.setPlaced("CadModelDefinition", mzComVariantC());
    dialog.setPlaced("CadDocument", mzComVariantC(document));
    EXPECT_EQ(identityOfProxy(manager->GetCadPlacedModelRepresentation()), identityOf(representation.get()));
    EXPECT_EQ(identityOfProxy(manager->GetCadPlacedModelDefinition()), identityOf(definition.get()));
    EXPECT_EQ(identityOfProxy(manager->GetCadPlacedDocument()), identityOf(document.get()));

    // A representation the dialog gives is taken as it is.
    mzComPtrT<mzIDispatch> own = typedScript("cadModelRepresentationC");
    dialog.setPlaced("CadModelRepresentation", mzComVariantC(own));
    EXPECT_EQ(identityOfProxy(manager->GetCadPlacedModelRepresentation()), identityOf(own.get()));

    // Nothing at all: null, and no call on a missing document.
    placeDialogC bare;
    mzComObjPtrT<cadPlacementManager2C> other = new cadPlacementManager2C;
    other->InternalInitialize(bare.root(), 1, 1);
    EXPECT_FALSE(other->GetCadPlacedModelRepresentation());
    EXPECT_FALSE(other->GetCadPlacedModelDefinition());
}

// On the target side each value is its own command (#2 to #4), and an empty definition or
// representation stays null. The document is never asked for its root definition, as the last
// check shows.
TEST_F(PlacedDocuments, TheTargetAssemblyHasNoFallbacks) {
    answeringObjectC* documentScript = nullptr;
    mzComPtrT<mzIDispatch> document = typedScript("cadDocumentC", &documentScript);
    dialog.setTarget("CadDocument", mzComVariantC(document));
    EXPECT_FALSE(manager->GetCadTargetAssemblyModelDefinition());
    EXPECT_FALSE(manager->GetCadTargetAssemblyModelRepresentation());
    EXPECT_EQ(identityOfProxy(manager->GetCadTargetAssemblyDocument()), identityOf(document.get()));
    EXPECT_EQ(dialog.journal(),
              (linesT{"command GetPlaceManagerTargetAssembly #2", "execute", "get CadModelDefinition",
                      "command GetPlaceManagerTargetAssembly #3", "execute", "get CadModelRepresentation",
                      "command GetPlaceManagerTargetAssembly #4", "execute", "get CadDocument"}));
    EXPECT_FALSE(servicetest::hasLine(documentScript->callLines(), "GetRootModelDefinition/1()"));
}

TEST_F(PlacedDocuments, TheMetaDocumentIsAViewOnTheDialogsTree) {
    metaObjectC tree = metatest::parsed("PART { MTYP { NEG } }");
    place(tree);
    // The returned document wraps the dialog's tree without owning it, and the shell document
    // wraps that same tree.
    m3dDocumentC document = manager->GetM3dDocument();
    EXPECT_EQ(document.getTreePtr(), tree.getTreePtr());
    EXPECT_FALSE(document.isOwned());
    EXPECT_EQ(manager->GetShellDocument().getTreePtr(), tree.getTreePtr());

    // An answer without meta object gives an unbound view: not negative.
    for (const mzComVariantC& answer : {mzComVariantC(), mzComVariantC(typedScript("cadDocumentC"))}) {
        dialog.setPlaced("MetaDocument", answer);
        EXPECT_FALSE(manager->GetM3dDocument().getTreePtr());
        EXPECT_FALSE(manager->GetShellDocument().getTreePtr());
        bool negative = false;
        // Even then the query answers 0 and leaves the flag as it was, false here, rather than
        // failing.
        EXPECT_EQ(manager->HasModelNegativeParts(negative), 0u);
        EXPECT_FALSE(negative);
        EXPECT_FALSE(manager->IsNegativeObjectPlacement());
    }
}

TEST_F(PlacedDocuments, NegativePartsAreFoundInPartsAndThroughAssemblies) {
    // The four members, in order: a standard part, a part with no type, the negative part "a", and
    // a nested assembly holding the negative part "b".
    metaObjectC assembly = metatest::parsed(
        "ASSEMBLY { MEMBER { PART { MTYP { STD } } } MEMBER { PART } MEMBER { PART { MTYP { NEG } NAME { \"a\" } } } "
        "MEMBER { ASSEMBLY { MEMBER { PART { MTYP { NEG } NAME { \"b\" } } } } } }");
    place(assembly);
    enginetest::clearLog();
    bool negative = false;
    // Four enter records mean the search stops at part "a", the third member, and never enters the
    // nested assembly.
    EXPECT_EQ(manager->HasModelNegativeParts(negative), 0u);
    EXPECT_TRUE(negative);
    EXPECT_EQ(enterRecords("InternalHasModelNegativeParts(document, pResult)"), 4) << "the assembly and three members";

    pageMemC<m3dPartC> parts;
    // Unlike the yes/no query, the collection walks on into the nested assembly. It lists both
    // negative parts in document order, as views that do not own their trees.
    EXPECT_EQ(manager->GetModelNegativeParts(parts), 0u);
    ASSERT_EQ(parts.size(), 2u);
    EXPECT_EQ(metatest::textOf(parts[0].getTreePtr()), "PART { MTYP { NEG } NAME { \"a\" } }");
    EXPECT_EQ(metatest::textOf(parts[1].getTreePtr()), "PART { MTYP { NEG } NAME { \"b\" } }");
    EXPECT_FALSE(parts[0].isOwned());
    EXPECT_FALSE(manager->IsNegativeObjectPlacement()) << "assemblies are not looked into";

    metaObjectC part = metatest::parsed("PART { MTYP { NEG } }");
    place(part);
    negative = false;
    manager->HasModelNegativeParts(negative);
    EXPECT_TRUE(negative);
    // With a negative part as the placed document itself, the placement counts as a
    // negative-object placement, and the collection holds that single part.
    EXPECT_TRUE(manager->IsNegativeObjectPlacement());
    pageMemC<m3dPartC> one;
    manager->GetModelNegativeParts(one);
    EXPECT_EQ(one.size(), 1u);

    // The flag is written only at parts: an empty assembly keeps it.
    metaObjectC empty = metatest::parsed("ASSEMBLY");
    place(empty);
    negative = true;
    manager->HasModelNegativeParts(negative);
    EXPECT_TRUE(negative);
    // A member part without type writes false over the true that the empty assembly left standing.
    metaObjectC plain = metatest::parsed("ASSEMBLY { MEMBER { PART } }");
    place(plain);
    manager->HasModelNegativeParts(negative);
    EXPECT_FALSE(negative);
}

namespace {

// `levels` assemblies, each the document of the next one's member, a
// negative part innermost; built in memory from the inside out.
metaTreePtrT negativePartNestedIn(int levels) {
    // The part is parsed once and wrapped `levels` times in the assembly template at its MEMBER.
    // So levels 2 gives two assemblies around the part, three levels counting the part.
    return metatest::nestInLevels(metaTreeParseText(mzComStringC("PART { MTYP { NEG } }")), "ASSEMBLY { MEMBER }",
                                  "MEMBER", levels);
}

}  // namespace

// A negative part below nested assemblies, on a thread with the CAD
// system's user-interface stack. Nested as deep as the bound (the part
// counts as a level), both walks find it. One level deeper, and 5,000
// deep, both answer their failure with one error record before they look
// at a member; the flag, the list and the tree stay as they were.
TEST_F(PlacedDocuments, NegativePartsOfAssembliesNestedTooDeepAreNotLookedFor) {
    // Each row holds how many assemblies wrap the part, the walk's expected answer and the number
    // of stop records. With m3dNestingLimit - 1 assemblies the chain is exactly m3dNestingLimit
    // levels deep, the deepest that is still found. With m3dNestingLimit assemblies it is one
    // level too many.
    struct chainS {
        int assemblies;
        unsigned answer;
        int records;  // of the stop
    };
    for (const chainS& chain :
         {chainS{m3dNestingLimit - 1, 0u, 0}, chainS{m3dNestingLimit, 1u, 1}, chainS{5000, 1u, 1}}) {
        SCOPED_TRACE(chain.assemblies);
        metaObjectC tree(negativePartNestedIn(chain.assemblies), 1);
        ASSERT_TRUE(tree.getTreePtr());
        // A separate copy of the tree, compared with it at the end to show that the walks changed
        // nothing.
        metaObjectC before(metaTreeCopy(tree.getTreePtr(), false), 1);
        place(tree);
        const m3dDocumentC document = manager->GetM3dDocument();
        ASSERT_EQ(document.getTreePtr(), tree.getTreePtr());
        bool negative = false;
        pageMemC<m3dPartC> parts;
        // Both walks are called through their internal entry points on the same document. Each is
        // paired with the log frame text of its own recursion, so its enter records can be counted
        // apart.
        struct walkS {
            const char* name;
            const char* frame;
            std::function<unsigned()> run;
        };
        const walkS walks[] = {
            {"HasModelNegativeParts", "InternalHasModelNegativeParts(document, pResult)",
             [&] { return manager->InternalHasModelNegativeParts(document, negative); }},
            {"GetModelNegativeParts", "InternalGetModelNegativeParts(document, pResults)",
             [&] { return manager->InternalGetModelNegativeParts(document, parts); }},
        };
        for (const walkS& walk : walks) {
            SCOPED_TRACE(walk.name);
            enginetest::clearLog();
            // 2 is neither expected answer, so an answer that is never assigned shows up as a
            // mismatch.
            unsigned answer = 2;
            // The walk runs on a stack sized like the CAD system's user-interface thread, and the
            // helper's result reports whether that stack overflowed.
            EXPECT_TRUE(uistack::runOnUiSizedStack([&] { answer = walk.run(); })) << "the stack overflowed";
            EXPECT_EQ(answer, chain.answer);
            int stopped = 0;
            // Stop records are those at level 40000 that mention the nesting message and this
            // walk's name, so a stop logged by the other walk is not counted.
            for (const auto& r : enginetest::logRecords())
                if (r.level == 40000u && r.text.find("nest deeper than") != std::string::npos &&
                    r.text.find(walk.name) != std::string::npos)
                    ++stopped;
            EXPECT_EQ(stopped, chain.records);
            // Every document on the way, or the outermost alone.
            EXPECT_EQ(enterRecords(walk.frame), chain.records ? 1 : chain.assemblies + 1);
        }
        // Answer 0 means the part was found: the flag is true and exactly one part is listed. On a
        // stop, both stay at their start values.
        const bool found = chain.answer == 0;
        EXPECT_EQ(negative, found);
        EXPECT_EQ(parts.size(), found ? 1u : 0u);
        EXPECT_EQ(metaTreeCompare(tree.getTreePtr(), before.getTreePtr(), 1), 0);
    }
}

TEST_F(PlacedDocuments, TheOffsetOfNegativePartsAlongTheConnectionDirection) {
    metaObjectC tree = metatest::parsed(kNegativeInAssembly);
    place(tree);
    struct caseS {
        const char* name;
        double z;
        const char* direction;
        mzComVariantC negative;
        mzComVariantC unitBase;
        double expected;
    };
    // All rows pass 4.0 as the second argument. Z at 9 with unit base 2 gives 2.0, and its negated
    // twin gives -2.0. Z at 5 gives 2.5. A lower-case or other axis gives 0. No unit base gives
    // 1.0, and a negative flag and unit base given as strings give that same 1.0.
    const caseS cases[] = {
        {"beyond the part", 9, "Z", mzComVariantC(0), mzComVariantC(2.0), 2.0},
        {"negated", 9, "Z", mzComVariantC(1), mzComVariantC(2.0), -2.0},
        {"not beyond the part", 5, "Z", mzComVariantC(0), mzComVariantC(2.0), 2.5},
        {"lower-case direction", 9, "y", mzComVariantC(0), mzComVariantC(2.0), 0.0},
        {"another axis", 9, "X", mzComVariantC(0), mzComVariantC(2.0), 0.0},
        {"no unit base", 9, "Z", mzComVariantC(0), mzComVariantC(), 1.0},
        {"mistyped flags", 9, "Z", mzComVariantC("1"), mzComVariantC("2"), 1.0},
    };
    for (const caseS& c : cases) {
        std::map<std::string, mzComVariantC> values = {{"ConnectionPointPositionInWorld", frameAt(0, 0, c.z)},
                                                       {"DirectionName", mzComVariantC(c.direction)},
                                                       {"DirectionNegative", c.negative}};
        // Leaving the entry out makes the placement answer UnitBase as a parameter it does not
        // have, not as an empty value.
        if (!c.unitBase.isEmpty()) values["UnitBase"] = c.unitBase;
        cadPlacementC placement(placementWith(values));
        // -99 is no expected offset, so an offset that the call never writes fails the check.
        double offset = -99;
        EXPECT_EQ(manager->CalculatePartConnectionPlacementOffset(placement, 4.0, offset), 0u) << c.name;
        EXPECT_DOUBLE_EQ(offset, c.expected) << c.name;
    }

    // Without negative parts the offset is 0.
    metaObjectC plain = metatest::parsed("PART");
    // A part without negative type: the call still answers 0 and writes 0 over the -99.
    place(plain);
    double offset = -99;
    cadPlacementC placement(placementWith({{"ConnectionPointPositionInWorld", frameAt(0, 0, 9)},
                                           {"DirectionName", mzComVariantC("Z")}}));
    EXPECT_EQ(manager->CalculatePartConnectionPlacementOffset(placement, 4.0, offset), 0u);
    EXPECT_EQ(offset, 0.0);
}
