// Classifications with their entries, values and instances, and the
// document classification records of a model instance.
#include <gtest/gtest.h>

#include "paramTestHelpers.h"

using namespace paramtest;

namespace {

// Entry instance 1 ("b") of the entry "k2" in the classification "ISO"
// holds a value instance of the value "d" and one whose value is missing;
// entry instance 0 ("a") of "k1", in another classification also named
// "ISO", holds none. The model instance lists (1, 0, 1).
const char* const kRecords =
    "PDOC { PCLASSES { PCLASS { NAME { \"ISO\" } PCLASSENTRYREFS { 0 } } PCLASS { NAME { \"ISO\" } } }"
    " PCLASSENTRIES { PCLASSENTRY { CLASSID { \"k1\" } PCLASSREF { 1 } }"
    " PCLASSENTRY { CLASSID { \"k2\" } PCLASSREF { 0 } PCLASSVALUEREFS { 0 } } }"
    " PCLASSVALUES { PCLASSVALUE { VALUEID { \"d\" } VALUENAME { \"dia\" } PCLASSENTRYREF { 1 } } }"
    " PCLASSENTRYIS { PCLASSENTRYI { INSTANCEID { \"a\" } PCLASSENTRYREF { 0 } }"
    " PCLASSENTRYI { INSTANCEID { \"b\" } PCLASSENTRYREF { 1 } PCLASSVALUEIREFS { 0 1 } } }"
    " PCLASSVALUEIS { PCLASSVALUEI { PCLASSVALUEREF { 0 } VALUE { \"8\" } UNIT { \"mm\" } }"
    " PCLASSVALUEI { PCLASSVALUEREF { 5 } VALUE { \"7,25\" } UNIT { \"mm\" } } }"
    " PMODELS { PMODEL { PCLASSENTRYREFS { 1 1 } } }"
    " PMODELIS { PMODELI { PCLASSENTRYIREFS { 1 0 1 } } PMODELI } }";

const char* const kB =
    "DOCCLASSIFYIDINFO { CLASSID { \"k2\" } INSTID { \"b\" } DOCCLASSIFYVARLIST { DOCCLASSIFYVARINFO { VARID { "
    "\"d\" } VARNAME { \"dia\" } VALUE { \"8\" } UNIT { \"mm\" } } DOCCLASSIFYVARINFO { VARID { \"\" } VARNAME { "
    "\"\" } VALUE { \"7,25\" } UNIT { \"mm\" } } } }";
const char* const kA = "DOCCLASSIFYIDINFO { CLASSID { \"k1\" } INSTID { \"a\" } DOCCLASSIFYVARLIST }";

}  // namespace

TEST(ParamClassifications, ReferencesLookupsAndUsers) {
    metaObjectC tree = parsed(kRecords);
    m3dParamDocumentC document(tree.getTreePtr(), 0);
    m3dParamClassificationC iso = document.getClassification(0);
    EXPECT_EQ(iso.getEntry(iso.getEntryCount() + 2).getTreePtr(), element(tree, "PCLASSENTRIES", 0));
    EXPECT_EQ(iso.findEntry(str("k1")).getTreePtr(), element(tree, "PCLASSENTRIES", 0));
    EXPECT_FALSE(iso.findEntry(str("K1")).isValid());
    EXPECT_FALSE(iso.findEntry(str("k2")).isValid());  // not listed by it
    EXPECT_EQ(document.getClassification(1).getEntryCount(), 0);

    m3dParamClassificationEntryC k2 = document.getClassificationEntry(1);
    EXPECT_EQ(k2.getClassification().getTreePtr(), iso.getTreePtr());
    EXPECT_EQ(k2.findValue(str("d")).getTreePtr(), element(tree, "PCLASSVALUES", 0));
    EXPECT_FALSE(k2.findValue(str("D")).isValid());
    EXPECT_EQ(k2.getModels().size(), 2u);  // listed twice by one model

    // An entry without "PCLASSREF" belongs to the first classification.
    metaObjectC bare = parsed("PDOC { PCLASSES { PCLASS } PCLASSENTRIES { PCLASSENTRY } }");
    m3dParamDocumentC other(bare.getTreePtr(), 0);
    EXPECT_EQ(other.getClassificationEntry(0).getClassification().getTreePtr(), element(bare, "PCLASSES", 0));

    m3dParamClassificationEntryInstanceC b = document.getClassificationEntryInstance(1);
    EXPECT_EQ(b.findValueInstance(str("d")).getTreePtr(), element(tree, "PCLASSVALUEIS", 0));
    EXPECT_EQ(b.findValueInstance(str("")).getTreePtr(), element(tree, "PCLASSVALUEIS", 1));
    EXPECT_EQ(b.getModelInstances().size(), 2u);
    EXPECT_EQ(document.getClassificationValueInstance(1).getEntryInstances().size(), 1u);

    // Adding references.
    metaObjectC lone = parsed("PCLASSENTRY");
    m3dParamClassificationEntryC entry(lone.getTreePtr(), 0);
    EXPECT_EQ(entry.addValueReference(5), 1);
    EXPECT_EQ(textOf(lone.getTreePtr()), "PCLASSENTRY { PCLASSVALUEREFS { 5 } }");
    EXPECT_EQ(m3dParamClassificationEntryC().addValueReference(5), 1);

    // None of them is geometric.
    const std::string before = textOf(tree.getTreePtr());
    const double move[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 5, 5, 5, 1};
    for (const char* list : {"PCLASSES", "PCLASSENTRIES", "PCLASSENTRYIS", "PCLASSVALUES", "PCLASSVALUEIS"}) {
        m3dParamEntityC view(element(tree, list, 0), 0);
        EXPECT_EQ(view.scale(2), 1) << list;
        EXPECT_EQ(view.transform(move), 1) << list;
    }
    EXPECT_EQ(textOf(tree.getTreePtr()), before);
}

TEST(ParamClassificationRecords, OneRecordPerNameAndOneIdentifierPerReference) {
    metaObjectC tree = parsed(kRecords);
    m3dParamDocumentC document(tree.getTreePtr(), 0);
    const int outside = nodesOutside(tree);
    mDocClassifyListC list = document.getModelInstance(0).getDocClassifyList();
    ASSERT_TRUE(list.isValid());
    EXPECT_FALSE(list.getParent());
    const std::string once = std::string("DOCCLASSIFYLIST { DOCCLASSIFYINFO { NAME { \"ISO\" } DOCCLASSIFYIDLIST { ") +
                             kB + " " + kA + " " + kB + " } } }";
    EXPECT_EQ(textOf(list.getTreePtr()), once);

    // Filling again reuses the record by name and appends every identifier.
    document.getModelInstance(0).fillDocClassifyList(list);
    EXPECT_EQ(list.getCount(), 1);
    EXPECT_EQ(list.getAt(0).getIdList().getCount(), 6);

    // A name in other letters is a record of its own; an instance without
    // entry instances adds nothing.
    metaObjStrC(metaObjectC(element(tree, "PCLASSES", 1), 0).findChild(str("NAME")), 0).set(str("iso"));
    document.getModelInstance(0).fillDocClassifyList(list);
    EXPECT_EQ(list.getCount(), 2);
    EXPECT_EQ(list.getAt(1).getName().toStdString(), "iso");
    const std::string filled = textOf(list.getTreePtr());
    document.getModelInstance(1).fillDocClassifyList(list);
    EXPECT_EQ(textOf(list.getTreePtr()), filled);

    metaTreeRelease(list.getTreePtr());
    EXPECT_EQ(nodesOutside(tree), outside);
}
