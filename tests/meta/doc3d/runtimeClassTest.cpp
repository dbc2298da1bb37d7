// Runtime class records: the record views, instances made from
// definitions, the property searches through base classes, and the guards
// against class graphs that refer to themselves.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "mRuntimeClass.h"
#include "metaTestHelpers.h"

using metatest::liveNodes;
using metatest::parsed;
using metatest::textOf;
using metatest::str;

namespace {

// A container of definitions parsed from text, viewed as a keyed container.
struct definitionsS {
    explicit definitionsS(const std::string& text) : tree(parsed(("DEFS { " + text + " }").c_str())),
                                                     container(tree.getTreePtr(), 0) {}
    metaObjectC tree;
    metaObjKeyContainerC container;
};

// A: W = 2.5, T = "x", base B; B: H = 1 and a W of its own, base C; C: Z.
const char* const kAbc =
    "RCCDEF { NAME { \"A\" } RCDPL { RCDPD { NAME { \"W\" } DEFVALUE { 2.5 } } "
    "RCDPS { NAME { \"T\" } DEFVALUE { \"x\" } } } RCBL { RCBE { NAME { \"B\" } RCIM { 0 } } } } "
    "RCCDEF { NAME { \"B\" } RCDPL { RCDPD { NAME { \"H\" } DEFVALUE { 1 } } RCDPD { NAME { \"W\" } DEFVALUE { 9 } } } "
    "RCBL { RCBE { NAME { \"C\" } } } } "
    "RCCDEF { NAME { \"C\" } RCDPL { RCDPS { NAME { \"Z\" } DEFVALUE { \"z\" } } } }";

std::string namesOf(mRCPropertyListT& list) {
    std::string out;
    for (uint64_t i = 0; i < list.size(); ++i) out += (out.empty() ? "" : " ") + list[i].getName().toStdString();
    return out;
}

}  // namespace

TEST(RuntimeClassRecords, AccessorsCreateTheirChildrenAndThePropertyListSearchFindsOrAppends) {
    metaObjectC tree = parsed("RCCINS { NAME { \"N\" } }");
    mRCClassInstanceC instance(tree.getTreePtr(), 0);
    EXPECT_FALSE(instance.hasBaseClasses());
    mRCClassInstancePropertiesC properties = instance.getProperties();
    EXPECT_EQ(textOf(tree.getTreePtr()), "RCCINS { NAME { \"N\" } RCIPL }");
    EXPECT_FALSE(instance.hasBaseClasses());

    // An empty type key finds nothing and appends nothing.
    EXPECT_FALSE(properties.findProperty(str("R"), mzComStringC()).isValid());
    EXPECT_EQ(properties.getCount(), 0);
    // With "RCIPD" the property is appended once and then found.
    mRCClassInstancePropertyC added = properties.findProperty(str("R"), str("RCIPD"));
    ASSERT_TRUE(added.isValid());
    EXPECT_EQ(properties.findProperty(str("R"), str("RCIPD")).getTreePtr(), added.getTreePtr());
    EXPECT_EQ(properties.findProperty(str("R"), mzComStringC()).getTreePtr(), added.getTreePtr());
    EXPECT_EQ(textOf(properties.getTreePtr()), "RCIPL { RCIPD { NAME { \"R\" } } }");

    // Of two namesakes the first wins; a property of an unknown kind is
    // still reached by index and its name read.
    metaObjectC two = parsed(
        "RCIPL { ODD { NAME { \"Q\" } } RCIPS { NAME { \"G\" } VALUE { \"first\" } } "
        "RCIPS { NAME { \"G\" } VALUE { \"second\" } } }");
    mRCClassInstancePropertiesC list(two.getTreePtr(), 0);
    mRCClassInstancePropertyC g = list.findProperty(str("G"), str("RCIPS"));
    EXPECT_EQ(mRCClassInstanceStringPropertyC(g.getTreePtr(), 0).getValue().toStdString(), "first");
    int found = 0;
    EXPECT_EQ(list.getAt(0, &found).getName().toStdString(), "Q");
    EXPECT_EQ(found, 1);
    EXPECT_FALSE(list.getAt(3, &found).isValid());
    EXPECT_EQ(found, 0);
    EXPECT_EQ(list.getCount(), 3);

    // Typed values: a missing value reads 0 / empty with found 0.
    mRCClassInstanceDoublePropertyC d(added.getTreePtr(), 0);
    EXPECT_EQ(d.getValue(&found), 0.0);
    EXPECT_EQ(found, 0);
    d.setValue(0.5);
    EXPECT_EQ(d.getValue(&found), 0.5);
    EXPECT_EQ(found, 1);

    // Replacing the base classes and a class value copies the source's
    // content over what was there.
    metaObjectC source = parsed("ANY { RCCINS { NAME { \"S\" } } }");
    instance.getBaseClasses().appendNewChild(str("OLD"));
    instance.setBaseClasses(source);
    EXPECT_EQ(textOf(instance.findChild(str("RCCIBC"))), "RCCIBC { RCCINS { NAME { \"S\" } } }");
    mRCClassInstanceClassPropertyC value(properties.appendProperty(str("RCIPCLASS")), 0);
    value.setInstance(mRCClassInstanceC(source.getChildAt(0), 0));
    EXPECT_EQ(value.getInstance().getName().toStdString(), "S");
    EXPECT_EQ(textOf(source.getTreePtr()), "ANY { RCCINS { NAME { \"S\" } } }");
}

TEST(RuntimeClassRecords, KeyPredicatesAnswerOnlyForTheirKey) {
    metaObjectC tree = parsed("X { RCCDEF RCCINS RCDPD RCDPS RCDPCLASS RCDPA rcdpd 5 }");
    bool (*const predicates[])(metaTreePtrT) = {isClassDefinitionNode, isClassInstanceNode, isDoublePropertyNode,
                                                 isStringPropertyNode,  isClassPropertyNode, isArrayPropertyNode};
    for (int p = 0; p < 6; ++p) {
        SCOPED_TRACE(p);
        for (int child = 0; child < 8; ++child) EXPECT_EQ(predicates[p](tree.getChildAt(child)), child == p);
        EXPECT_FALSE(predicates[p](mRCClassInstanceC().getTreePtr()));
    }
}

TEST(RuntimeClassInstances, ADefinitionWithABaseClassInstantiatesWithDefaultsAndOneSubInstancePerBase) {
    definitionsS defs(kAbc);
    EXPECT_EQ(countClassDefinitions(defs.container), 3);
    mRCClassInstanceC instance;
    ASSERT_TRUE(createClassInstance(defs.container, str("A"), instance));
    EXPECT_TRUE(instance.isOwned());
    EXPECT_EQ(instance.getParent(), metaTreePtrT());
    EXPECT_EQ(textOf(instance.getTreePtr()),
              "RCCINS { NAME { \"A\" } RCIPL { RCIPD { NAME { \"W\" } VALUE { 2.5 } } "
              "RCIPS { NAME { \"T\" } VALUE { \"x\" } } } RCCIBC { RCCINS { NAME { \"B\" } RCIPL { "
              "RCIPD { NAME { \"H\" } VALUE { 1 } } RCIPD { NAME { \"W\" } VALUE { 9 } } } RCCIBC { "
              "RCCINS { NAME { \"C\" } RCIPL { RCIPS { NAME { \"Z\" } VALUE { \"z\" } } } } } } } }");

    // Visible properties: B's W is hidden by A's; stopping at B.
    struct caseS {
        const char* stop;
        bool include;
        const char* names;
    };
    const caseS cases[] = {
        {"", true, "W T H Z"},
        {"B", false, "W T"},
        {"B", true, "W T H"},
        {"A", false, ""},
        {"C", true, "W T H Z"},
    };
    for (const caseS& c : cases) {
        SCOPED_TRACE(std::string(c.stop) + (c.include ? " included" : " excluded"));
        mRCPropertyListT list;
        instance.collectProperties(list, str(c.stop), c.include);
        EXPECT_EQ(namesOf(list), c.names);
    }
    mRCPropertyListT all;
    instance.getAllProperties(all);
    ASSERT_EQ(namesOf(all), "W T H Z");
    EXPECT_EQ(mRCClassInstanceDoublePropertyC(all[0].getTreePtr(), 0).getValue(), 2.5);

    // The property search goes through the bases; folding only when asked.
    mRCClassInstancePropertyC h = instance.findProperty(str("h"), false);
    ASSERT_TRUE(h.isValid());
    EXPECT_EQ(h.getName().toStdString(), "H");
    EXPECT_FALSE(instance.findProperty(str("h"), true).isValid());
    EXPECT_EQ(mRCClassInstanceStringPropertyC(instance.findProperty(str("Z"), true).getTreePtr(), 0)
                  .getValue()
                  .toStdString(),
              "z");
    EXPECT_FALSE(instance.findProperty(str("Z"), true, str("B"), true).isValid());

    // The instance of a class, depth first.
    EXPECT_EQ(instance.findInstanceOfClass(str("A")).getTreePtr(), instance.getTreePtr());
    EXPECT_EQ(instance.findInstanceOfClass(str("C")).getName().toStdString(), "C");
    EXPECT_FALSE(instance.findInstanceOfClass(str("D")).isValid());

    // Derivation follows the bases that are in the container.
    mRCClassDefinitionC a = findClassDefinition(defs.container, str("A"));
    EXPECT_TRUE(isDerivedFrom(defs.container, str("B"), a));
    EXPECT_TRUE(isDerivedFrom(defs.container, str("C"), a));
    EXPECT_FALSE(isDerivedFrom(defs.container, str("A"), a));
    EXPECT_EQ(a.getBaseClassEntryCount(), 1);
}

TEST(RuntimeClassInstances, ModifiersMissingClassesAndRepeatedRunsAreHandledAsDefined) {
    // A base with modifier 1 and a base that is not in the container are
    // skipped; isDerivedFrom ignores the missing one even by its name.
    definitionsS defs(
        "RCCDEF { NAME { \"A\" } RCBL { RCBE { NAME { \"B\" } RCIM { 1 } } RCBE { NAME { \"GONE\" } } } } "
        "RCCDEF { NAME { \"B\" } }");
    mRCClassInstanceC instance;
    ASSERT_TRUE(createClassInstance(defs.container, str("A"), instance));
    EXPECT_FALSE(instance.hasBaseClasses());
    mRCClassDefinitionC a = findClassDefinition(defs.container, str("A"));
    EXPECT_TRUE(isDerivedFrom(defs.container, str("B"), a));  // the modifier is not looked at
    EXPECT_FALSE(isDerivedFrom(defs.container, str("GONE"), a));

    // A class that is not there: false, the target as it was.
    mRCClassInstanceC keep = mRCClassInstanceC::create(1);
    keep.setName(str("K"));
    metaTreePtrT before = keep.getTreePtr();
    EXPECT_FALSE(createClassInstance(defs.container, str("a"), keep));
    EXPECT_EQ(keep.getTreePtr(), before);
    EXPECT_EQ(textOf(keep.getTreePtr()), "RCCINS { NAME { \"K\" } }");
    EXPECT_FALSE(findClassDefinition(defs.container, str("a")).isValid());

    // Instantiating into the same instance twice appends everything twice.
    definitionsS one("RCCDEF { NAME { \"P\" } RCDPL { RCDPD { NAME { \"V\" } DEFVALUE { 3 } } } }");
    mRCClassInstanceC target = mRCClassInstanceC::create(1);
    mRCClassDefinitionC p = findClassDefinition(one.container, str("P"));
    instantiateClass(target, p, one.container);
    instantiateClass(target, p, one.container);
    EXPECT_EQ(target.getProperties().getCount(), 2);
}

TEST(RuntimeClassInstances, ClassTypedAndArrayPropertiesAreConverted) {
    definitionsS defs(
        "RCCDEF { NAME { \"A\" } RCDPL { RCDPCLASS { NAME { \"P\" } CLNM { \"B\" } } "
        "RCDPCLASS { NAME { \"Q\" } CLNM { \"NONE\" } } "
        "RCDPA { NAME { \"L\" } TYPE { \"RCDPCLASS\" } SUBTYPE { \"B\" } RCDPAP { RCDPD { NAME { \"E\" } DEFVALUE { 4 } } "
        "RCDPCLASS { NAME { \"F\" } CLNM { \"B\" } } } } "
        "RCDPA { NAME { \"M\" } TYPE { \"RCDPS\" } SUBTYPE { \"ignored\" } } "
        "RCDPA { NAME { \"O\" } TYPE { \"ODD\" } } ODD { NAME { \"X\" } } } } "
        "RCCDEF { NAME { \"B\" } RCDPL { RCDPD { NAME { \"H\" } DEFVALUE { 1 } } } }");
    mRCClassInstanceC instance;
    ASSERT_TRUE(createClassInstance(defs.container, str("A"), instance));
    const std::string b = "RCCINS { NAME { \"B\" } RCIPL { RCIPD { NAME { \"H\" } VALUE { 1 } } } }";
    EXPECT_EQ(textOf(instance.getProperties().getTreePtr()),
              "RCIPL { RCIPCLASS { NAME { \"P\" } " + b + " } RCIPCLASS { NAME { \"Q\" } } "
              "RCIPA { NAME { \"L\" } TYPE { \"RCIPCLASS\" } SUBTYPE { \"B\" } RCIPAP { "
              "RCIPD { NAME { \"E\" } VALUE { 4 } } RCIPCLASS { NAME { \"F\" } " + b + " } } } "
              "RCIPA { NAME { \"M\" } TYPE { \"RCIPS\" } RCIPAP } RCIPA { NAME { \"O\" } TYPE { \"\" } RCIPAP } }");
    mRCClassInstanceClassPropertyC p(instance.getProperties().getAt(0).getTreePtr(), 0);
    EXPECT_EQ(p.getInstance().getName().toStdString(), "B");
}

TEST(RuntimeClassInstances, SelfReferringClassesEndAndNothingLeaksPerProperty) {
    // A among its own bases, A holding a property of its own class, and the
    // pair B -> C -> B.
    definitionsS defs(
        "RCCDEF { NAME { \"A\" } RCDPL { RCDPCLASS { NAME { \"SELF\" } CLNM { \"A\" } } "
        "RCDPCLASS { NAME { \"OTHER\" } CLNM { \"B\" } } } RCBL { RCBE { NAME { \"A\" } } } } "
        "RCCDEF { NAME { \"B\" } RCDPL { RCDPD { NAME { \"V\" } } } RCBL { RCBE { NAME { \"C\" } } } } "
        "RCCDEF { NAME { \"C\" } RCBL { RCBE { NAME { \"B\" } } } }");
    mRCClassInstanceC instance;
    ASSERT_TRUE(createClassInstance(defs.container, str("A"), instance));
    // The class on the path is not instantiated below itself.
    EXPECT_FALSE(instance.hasBaseClasses());
    EXPECT_EQ(textOf(instance.getTreePtr()),
              "RCCINS { NAME { \"A\" } RCIPL { RCIPCLASS { NAME { \"SELF\" } } RCIPCLASS { NAME { \"OTHER\" } "
              "RCCINS { NAME { \"B\" } RCIPL { RCIPD { NAME { \"V\" } VALUE { 0 } } } RCCIBC { RCCINS { "
              "NAME { \"C\" } RCIPL } } } } } }");

    for (const char* name : {"A", "B", "C"}) {
        SCOPED_TRACE(name);
        mRCClassDefinitionC definition = findClassDefinition(defs.container, str(name));
        // Each class reaches itself through the cycle.
        EXPECT_TRUE(isDerivedFrom(defs.container, str(name), definition));
        EXPECT_FALSE(isDerivedFrom(defs.container, str("D"), definition));
    }

    // Once the definitions have all the children their reading creates,
    // instantiating again and dropping the result leaves no node behind.
    int before = liveNodes();
    {
        mRCClassInstanceC again;
        ASSERT_TRUE(createClassInstance(defs.container, str("A"), again));
        mRCPropertyListT list;
        again.getAllProperties(list);
        EXPECT_EQ(list.size(), 2u);
    }
    EXPECT_EQ(liveNodes(), before);
}

TEST(RuntimeClassInstances, DeepInstanceTreesAreSearchedToTheDepthLimit) {
    // A chain of base-class instances deeper than the searches follow.
    std::string text;
    const int levels = kRuntimeClassMaxDepth + 10;
    for (int i = 0; i < levels; ++i) text += "RCCINS { NAME { \"L" + std::to_string(i) + "\" } RCCIBC { ";
    text += "RCCINS { NAME { \"BOTTOM\" } RCIPL { RCIPD { NAME { \"DEEP\" } } } }";
    for (int i = 0; i < levels; ++i) text += " } }";
    metaObjectC tree = parsed(text.c_str());
    mRCClassInstanceC instance(tree.getTreePtr(), 0);
    EXPECT_EQ(instance.findInstanceOfClass(str("L3")).getName().toStdString(), "L3");
    EXPECT_FALSE(instance.findInstanceOfClass(str("BOTTOM")).isValid());
    EXPECT_FALSE(instance.findProperty(str("DEEP"), true).isValid());
    mRCPropertyListT list;
    instance.getAllProperties(list);
    EXPECT_EQ(list.size(), 0u);
}
