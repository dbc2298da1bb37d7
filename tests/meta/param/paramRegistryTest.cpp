// The parametric view classes in the view registry and the dispatch of the
// entity slots and the document slots by node key.
#include <gtest/gtest.h>

#include <stdexcept>
#include <typeinfo>

#include "metaViewRegistry.h"
#include "paramTestHelpers.h"

using namespace paramtest;

namespace {

// Looks up the interface's index by name, then the prototype registered for the key under that
// index. A null result means no class is registered for that key under that interface.
metaObjectC* prototypeFor(const char* iface, const char* key) {
    metaObjectInterfaceHlpGlbC* registry = metaObjectInterfaceHlpGlbC::getInstance();
    return registry->findPrototype(registry->getInterfaceIndex(iface), str(key));
}

// A class whose scale fails, registered for a key of its own.
class throwingEntityC : public m3dParamEntityC {
public:
    META_VIEW_CONSTRUCTORS(throwingEntityC, m3dParamEntityC)
    static mzComStringC typeKey() { return mzComStringC("PTHROWTEST", -1); }
    // Throwing from the slot lets the test check what the dispatch leaves on the shared prototype
    // when a slot fails partway.
    int scale(double) override { throw std::runtime_error("scale failed"); }
};

// The registration runs during static initialisation, before any test. That is why prototypeFor
// can find "PTHROWTEST" under the entity interface later.
metaViewRegistrationT<throwingEntityC, m3dParamEntityC> registerThrowing(m3dParamEntityC::kInterfaceName);

}  // namespace

TEST(ParamRegistry, EveryElementKeyResolvesUnderItsInterfaceToItsClass) {
    struct caseS {
        const char* iface;
        const char* key;
        const std::type_info* type;
    };
    // Rows with a null type expect no prototype. Lookup needs the exact key under the one
    // interface named. So PPART, found under the model interface, and PDOC, found under the
    // document interface, are absent under the entity interface.
    const caseS cases[] = {
        {"m3dParamEntityC", "PANNO", &typeid(m3dParamAnnotationC)},
        {"m3dParamEntityC", "PANNOI", &typeid(m3dParamAnnotationInstanceC)},
        {"m3dParamEntityC", "PATTACH", &typeid(m3dParamAttachmentC)},
        {"m3dParamEntityC", "PATTACHI", &typeid(m3dParamAttachmentInstanceC)},
        {"m3dParamEntityC", "PATTR", &typeid(m3dParamAttributeC)},
        {"m3dParamEntityC", "PATTRI", &typeid(m3dParamAttributeInstanceC)},
        {"m3dParamEntityC", "PCLASS", &typeid(m3dParamClassificationC)},
        {"m3dParamEntityC", "PCLASSENTRY", &typeid(m3dParamClassificationEntryC)},
        {"m3dParamEntityC", "PCLASSENTRYI", &typeid(m3dParamClassificationEntryInstanceC)},
        {"m3dParamEntityC", "PCLASSVALUE", &typeid(m3dParamClassificationValueC)},
        {"m3dParamEntityC", "PCLASSVALUEI", &typeid(m3dParamClassificationValueInstanceC)},
        {"m3dParamEntityC", "PFEAT", &typeid(m3dParamFeatureC)},
        {"m3dParamEntityC", "PFEATI", &typeid(m3dParamFeatureInstanceC)},
        {"m3dParamEntityC", "PFEATVEC", &typeid(m3dParamFeatureVectorC)},
        {"m3dParamEntityC", "PFEATVECDESC", &typeid(m3dParamFeatureVectorDescC)},
        {"m3dParamEntityC", "PFEATVECDDESC", &typeid(m3dParamFeatureVectorDoubleElementDescC)},
        {"m3dParamEntityC", "PFEAETVECV2DESC", &typeid(m3dParamFeatureVectorVector2dElementDescC)},
        {"m3dParamEntityC", "PFEAETVECV3DESC", &typeid(m3dParamFeatureVectorVector3dElementDescC)},
        {"m3dParamEntityC", "PLOC", &typeid(m3dParamLocationC)},
        {"m3dParamEntityC", "PMODEL", &typeid(m3dParamModelC)},
        {"m3dParamEntityC", "PMODELI", &typeid(m3dParamModelInstanceC)},
        {"m3dParamModelC", "PASM", &typeid(m3dParamAssemblyC)},
        {"m3dParamModelC", "PPART", &typeid(m3dParamPartC)},
        {"m3dParamModelInstanceC", "PASMI", &typeid(m3dParamAssemblyInstanceC)},
        {"m3dParamModelInstanceC", "PPARTI", &typeid(m3dParamPartInstanceC)},
        {"m3dDocumentC", "PDOC", &typeid(m3dParamDocumentC)},
        // The descriptor keys are spelled as the trees spell them.
        {"m3dParamEntityC", "PFEATVECV2DESC", nullptr},
        {"m3dParamEntityC", "PPART", nullptr},
        {"m3dParamEntityC", "PDOC", nullptr},
    };
    for (const caseS& c : cases) {
        SCOPED_TRACE(std::string(c.iface) + " " + c.key);
        metaObjectC* prototype = prototypeFor(c.iface, c.key);
        // A null type means absence is expected; continue skips the class check.
        if (!c.type) {
            EXPECT_EQ(prototype, nullptr);
            continue;
        }
        // ASSERT stops the case before typeid dereferences a null prototype.
        ASSERT_NE(prototype, nullptr);
        // typeid on a dereferenced polymorphic pointer gives the dynamic class, so the exact
        // registered class must match, not just a base of it.
        EXPECT_TRUE(typeid(*prototype) == *c.type);
    }
}

TEST(ParamRegistry, APlainEntityViewScalesByTheClassOfTheNodesKey) {
    struct caseS {
        const char* text;
        const char* after;  // null: unchanged
    };
    // A null after means the text must read the same after scaling. The first row traces the
    // values {2 0 -1} times 3 to {6 0 -3}; PDELS 1 likewise becomes 3.
    const caseS cases[] = {
        {"PLOC { TYPE { 2 } PLOCVALS { 2 0 -1 } }", "PLOC { TYPE { 2 } PLOCVALS { 6 0 -3 } }"},
        // A vector reads its point lists, which are created empty.
        {"PFEATVEC { TYPE { \"none\" } PDELS { 1 } }", "PFEATVEC { TYPE { \"none\" } PDELS { 3 } PV2ELS PV3ELS }"},
        // Classes that keep the entity's slots find themselves and stop.
        {"PCLASSVALUE { NAME { \"v\" } PLOCVALS { 2 } }", nullptr},
        // No class for the key, or only under the model interfaces.
        {"PXYZ { PLOCVALS { 2 } }", nullptr},
        {"PPART { PLOCVALS { 2 } }", nullptr},
        {"PASMI { PLOCVALS { 2 } }", nullptr},
    };
    for (const caseS& c : cases) {
        SCOPED_TRACE(c.text);
        metaObjectC node = parsed(c.text);
        // A plain entity view over the node. Its scale dispatches by the node's key to the class
        // registered under the entity interface.
        m3dParamEntityC view(node.getTreePtr(), 0);
        // The call returns 1 in every row: for scaled nodes, for classes that find themselves and
        // stop, and for keys with no class under this interface.
        EXPECT_EQ(view.scale(3), 1);
        EXPECT_EQ(textOf(node.getTreePtr()), c.after ? c.after : c.text);
        const double identity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
        // The identity transform must also return 1; the text is not checked again after it.
        EXPECT_EQ(view.transform(identity), 1);
    }
    // A view with no tree still returns 1.
    EXPECT_EQ(m3dParamEntityC().scale(3), 1);
}

TEST(ParamRegistry, AFailingSlotLeavesThePrototypeOnItsFormerNode) {
    metaObjectC before = parsed("PTHROWTEST");
    metaObjectC target = parsed("PTHROWTEST { NAME { \"t\" } }");
    metaObjectC* prototype = prototypeFor(m3dParamEntityC::kInterfaceName, "PTHROWTEST");
    ASSERT_NE(prototype, nullptr);
    // Attaching the prototype to another node first lets the test see whether the dispatch puts it
    // back.
    prototype->attach(before.getTreePtr(), 0);

    m3dParamEntityC view(target.getTreePtr(), 0);
    // The dispatch hands the call to the registered prototype, whose scale throws; the exception
    // must reach the caller.
    EXPECT_THROW(view.scale(2), std::runtime_error);
    // Even after the throw, the prototype is back on its former node and not owned.
    EXPECT_EQ(prototype->getTreePtr(), before.getTreePtr());
    EXPECT_FALSE(prototype->isOwned());
    // Detaching with an empty tree pointer leaves the global prototype holding no node of this
    // test's trees once they go out of scope.
    prototype->attach(metaTreePtrT(), 0);
}

TEST(ParamRegistry, APlainDocumentViewReachesTheParametricSlots) {
    metaObjectC tree = parsed("PDOC { PLOCS { PLOC { TYPE { 2 } PLOCVALS { 10 20 30 } } } }");
    m3dDocumentC document(tree.getTreePtr(), 0);

    // The location values {10 20 30} become {1 2 3}, each divided by 10. UNITBASE 10 is written
    // under a PDOCPREFS that the tree did not have before.
    document.setUnitBase(10, false);
    EXPECT_EQ(valuesAt(tree, {"PLOCS", "PLOC", "PLOCVALS"}), (valuesT{1, 2, 3}));
    EXPECT_EQ(valuesAt(tree, {"PDOCPREFS", "UNITBASE"}), (valuesT{10}));

    // The document's node list here holds just the root itself.
    metaNodeListT nodes = document.getDocumentNodes();
    ASSERT_EQ(nodes.size(), 1u);
    EXPECT_EQ(nodes[0], tree.getTreePtr());

    // The preferences are found, or created once.
    m3dDocPrefsC prefs = document.getDocPrefs();
    // getDocPrefs finds the PDOCPREFS that setUnitBase created.
    EXPECT_EQ(prefs.getTreePtr(), at(tree, {"PDOCPREFS"}));
    metaObjectC bare = parsed("PDOC");
    // On a bare PDOC, getDocPrefs appends an empty PDOCPREFS and returns a valid view of it.
    m3dDocPrefsC created = m3dDocumentC(bare.getTreePtr(), 0).getDocPrefs();
    ASSERT_TRUE(created.isValid());
    EXPECT_EQ(created.getTreePtr(), at(bare, {"PDOCPREFS"}));
    EXPECT_EQ(textOf(bare.getTreePtr()), "PDOC { PDOCPREFS }");
    // A second call from a fresh view finds the existing child, so the text still shows a single
    // PDOCPREFS.
    m3dDocumentC(bare.getTreePtr(), 0).getDocPrefs();
    EXPECT_EQ(textOf(bare.getTreePtr()), "PDOC { PDOCPREFS }");
}
