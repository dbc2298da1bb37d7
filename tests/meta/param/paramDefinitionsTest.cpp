// Runtime classes and the records they give, annotations, attachments and
// attributes with their reverse lookups, and translations.
#include <gtest/gtest.h>

#include "paramTestHelpers.h"

using namespace paramtest;

namespace {

// Runtime class 0 ("Nut") references properties 1 then 0, and property 2 ("t") is left
// unreferenced. Annotation 0 points to class 0. Annotation 1 points to class 1, which has neither
// a name nor properties.
const char* const kNut =
    "PDOC { PRCCS { PRCC { PNAME { \"Nut\" } PRCCPREFS { 1 0 } } PRCC }"
    " PRCCPS { PRCCP { PNAME { \"m\" } PTYPE { \"S\" } PVALUE { \"M8\" } PEXPR { \"\" } }"
    " PRCCP { PNAME { \"s\" } PTYPE { \"d\" } PVALUE { \"13\" } PEXPR { \"2*m\" } }"
    " PRCCP { PNAME { \"t\" } PTYPE { \"s\" } PVALUE { \"abc\" } PEXPR { \"\" } } }"
    " PANNOS { PANNO { PRCCREF { 0 } } PANNO { PRCCREF { 1 } } } }";

}  // namespace

// The record lists properties in reference order, so "s" comes before "m". Type "d" gives an RCIPD
// with a numeric VALUE 13; type "S" gives an RCIPS that keeps the text "M8". The record is a new
// tree with no parent and no owner.
TEST(ParamRuntimeClasses, AnAnnotationYieldsAnUnattachedRecordOfItsClass) {
    metaObjectC tree = parsed(kNut);
    m3dParamDocumentC document(tree.getTreePtr(), 0);
    // The count is taken before creating the record, so the check after the release shows that
    // every node of the record was freed.
    const int outside = nodesOutside(tree);
    mRCClassInstanceC record = document.getAnnotation(0).createRuntimeClassInstance();
    ASSERT_TRUE(record.isValid());
    EXPECT_FALSE(record.getParent());
    EXPECT_FALSE(record.isOwned());
    EXPECT_EQ(textOf(record.getTreePtr()),
              "RCCINS { NAME { \"Nut\" } RCIPL { RCIPD { NAME { \"s\" } EXPR { \"2*m\" } VALUE { 13 } } "
              "RCIPS { NAME { \"m\" } EXPR { \"\" } VALUE { \"M8\" } } } }");
    // The record is not owned by any view, so it must be released by hand.
    metaTreeRelease(record.getTreePtr());
    EXPECT_EQ(nodesOutside(tree), outside);

    // A class without properties gives its NAME alone (here empty).
    mRCClassInstanceC bare = document.getAnnotation(1).createRuntimeClassInstance();
    EXPECT_EQ(textOf(bare.getTreePtr()), "RCCINS { NAME { \"\" } }");
    metaTreeRelease(bare.getTreePtr());
    EXPECT_EQ(document.getRuntimeClass(1).getPropertyCount(), 0);
    // Class 1 had no PRCCPREFS in the text; afterwards it has one, so asking about the properties
    // created the empty list.
    EXPECT_TRUE(metaObjectC(element(tree, "PRCCS", 1), 0).hasChild(str("PRCCPREFS")));
}

// Only the exact type "S" is a string. Property "t" has type "s", so it becomes an RCIPD, and its
// text "abc" reads as 0.
TEST(ParamRuntimeClasses, OnlyTheTypeSIsAStringAndAnIndexOutsideReadsTheFirstProperty) {
    metaObjectC tree = parsed(kNut);
    m3dParamDocumentC document(tree.getTreePtr(), 0);
    m3dParamRuntimeClassC nut = document.getRuntimeClass(0);
    // Index 2 is past the two references, and the result is the document's property 0 rather than
    // an invalid view.
    EXPECT_EQ(nut.getProperty(nut.getPropertyCount()).getTreePtr(), element(tree, "PRCCPS", 0));
    // Appending reference 2 returns 1, and the record built afterwards gains "t" as its third
    // property.
    EXPECT_EQ(nut.addPropertyReference(2), 1);
    mRCClassInstanceC record = document.getAnnotation(0).createRuntimeClassInstance();
    // Child 0 of the record is NAME, so child 1 is the property list RCIPL.
    EXPECT_EQ(textOf(metaObjectC(record.getTreePtr(), 0).getChildAt(1)),
              "RCIPL { RCIPD { NAME { \"s\" } EXPR { \"2*m\" } VALUE { 13 } } "
              "RCIPS { NAME { \"m\" } EXPR { \"\" } VALUE { \"M8\" } } "
              "RCIPD { NAME { \"t\" } EXPR { \"\" } VALUE { 0 } } }");
    metaTreeRelease(record.getTreePtr());
}

// Annotation 0 lists instances 3 then 1. Features list it by PANNOREFS, models list it by
// PANNOREFS, and feature and model instances list instance 3 by PANNOIREFS. Copies lie outside the
// document, so their reverse lookups find no users.
TEST(ParamAnnotations, InstancesAndTheirUsersGoByTheListsAndByNode) {
    metaObjectC tree = parsed(
        "PDOC { PANNOS { PANNO { PANNOIREFS { 3 1 } } PANNO }"
        " PANNOIS { PANNOI PANNOI { PLOCATIONREF { 2 } PFEATUREVECTORREF { 0 } } PANNOI"
        " PANNOI { PANNOREF { 0 } PLOCATIONREF { 2 } PFEATUREVECTORREF { 0 } } }"
        " PFEATS { PFEAT { PANNOREFS { 0 1 0 } } PFEAT { PANNOREFS { 1 } } }"
        " PMODELS { PMODEL { PANNOREFS { 0 } } }"
        " PFEATIS { PFEATI { PANNOIREFS { 3 } } PFEATI { PANNOIREFS { 1 } } }"
        " PMODELIS { PMODELI { PANNOIREFS { 1 3 } } }"
        " PLOCS { PLOC { TYPE { 2 } } PLOC } }");
    m3dParamDocumentC document(tree.getTreePtr(), 0);
    m3dParamAnnotationC annotation = document.getAnnotation(0);
    // Instances 1 and 3 both have location 2 and feature vector 0. The lookup follows the order of
    // PANNOIREFS { 3 1 }, so it returns 3.
    EXPECT_EQ(annotation.indexOfInstance(2, 0), 3);
    EXPECT_EQ(annotation.indexOfInstance(2, 1), -1);

    // Feature 0 lists annotation 0 twice in { 0 1 0 }, so it appears twice. Feature 1 lists only
    // annotation 1.
    m3dParamFeatureListT features = annotation.getFeatures();
    ASSERT_EQ(features.size(), 2u);
    EXPECT_EQ(features[0].getTreePtr(), element(tree, "PFEATS", 0));
    EXPECT_EQ(features[1].getTreePtr(), element(tree, "PFEATS", 0));
    EXPECT_EQ(annotation.getModels().size(), 1u);
    metaObjectC copy(annotation.copyNode(1), 1);
    EXPECT_EQ(m3dParamAnnotationC(copy.getTreePtr(), 0).getFeatures().size(), 0u);
    // No model lists annotation 1, so the result is empty rather than invalid.
    EXPECT_EQ(document.getAnnotation(1).getModels().size(), 0u);

    m3dParamAnnotationInstanceC third = document.getAnnotationInstance(3);
    EXPECT_EQ(third.getAnnotation().getTreePtr(), annotation.getTreePtr());
    ASSERT_EQ(third.getFeatureInstances().size(), 1u);
    EXPECT_EQ(third.getFeatureInstances()[0].getTreePtr(), element(tree, "PFEATIS", 0));
    // Model instance 0 lists { 1 3 }, so instance 3 has exactly one user.
    EXPECT_EQ(third.getModelInstances().size(), 1u);
    metaObjectC instanceCopy(third.copyNode(1), 1);
    EXPECT_EQ(m3dParamAnnotationInstanceC(instanceCopy.getTreePtr(), 0).getModelInstances().size(), 0u);

    // A missing location reference reads the first location and is left
    // behind empty.
    m3dParamAnnotationInstanceC first = document.getAnnotationInstance(0);
    EXPECT_EQ(first.getLocation().getTreePtr(), element(tree, "PLOCS", 0));
    EXPECT_EQ(textOf(element(tree, "PANNOIS", 0)), "PANNOI { PLOCATIONREF }");
}

// TYPE values fall into four groups: 0 or 5, 1 or 6, 2 or 7, and 3 or 8. A missing TYPE reads as
// 0, and 4, 9 and 10 belong to no group.
TEST(ParamAttributes, TypeGroupsAndTheReadingsOfAValue) {
    struct typeCaseS {
        const char* type;  // the TYPE child, or none
        bool groups[4];
    };
    const typeCaseS types[] = {
        {"", {true, false, false, false}},        {"TYPE { 5 }", {true, false, false, false}},
        {"TYPE { 6 }", {false, true, false, false}}, {"TYPE { 2 }", {false, false, true, false}},
        {"TYPE { 8 }", {false, false, false, true}}, {"TYPE { 4 }", {false, false, false, false}},
        {"TYPE { 9 }", {false, false, false, false}}, {"TYPE { 10 }", {false, false, false, false}},
    };
    for (const typeCaseS& c : types) {
        SCOPED_TRACE(c.type);
        metaObjectC node = parsed((std::string("PATTR { ") + c.type + " }").c_str());
        m3dParamAttributeC attribute(node.getTreePtr(), 0);
        const bool groups[4] = {attribute.isType0or5(), attribute.isType1or6(), attribute.isType2or7(),
                                attribute.isType3or8()};
        for (int g = 0; g < 4; ++g) EXPECT_EQ(groups[g], c.groups[g]) << "group " << g;
    }
    // An instance whose attribute reference leads nowhere reads type 0.
    metaObjectC loose = parsed("PDOC { PATTRIS { PATTRI { PATTRIBUTEREF { 3 } } } }");
    // PATTRIBUTEREF 3 has no attribute to point to, since the document has no PATTRS.
    EXPECT_TRUE(m3dParamDocumentC(loose.getTreePtr(), 0).getAttributeInstance(0).isType0or5());

    struct valueCaseS {
        const char* value;
        bool asBool;
        int asInteger;
        double asDouble;
    };
    // The integer reading rejects "2.5" and gives 0 instead of truncating. Surrounding spaces, as
    // in " 7 ", are accepted. getBool is true exactly in the rows whose integer reading is
    // nonzero.
    const valueCaseS values[] = {
        {"12", true, 12, 12}, {"0", false, 0, 0}, {"2.5", false, 0, 2.5}, {"abc", false, 0, 0}, {" 7 ", true, 7, 7},
    };
    for (const valueCaseS& c : values) {
        SCOPED_TRACE(c.value);
        metaObjectC node = parsed((std::string("PATTRI { VALUE { \"") + c.value + "\" } }").c_str());
        m3dParamAttributeInstanceC instance(node.getTreePtr(), 0);
        EXPECT_EQ(instance.getBool(), c.asBool);
        EXPECT_EQ(instance.getInteger(), c.asInteger);
        EXPECT_EQ(instance.getDouble(), c.asDouble);
    }
}

TEST(ParamAttributes, LookupsByValueIdentAndName) {
    metaObjectC tree = parsed(
        "PDOC { PATTRS { PATTR { NAME { \"Color\" } PATTRIREFS { 0 1 } } PATTR { NAME { \"Color\" } } }"
        " PATTRIS { PATTRI { PATTRIBUTEREF { 0 } VALUE { \"AB\" } } PATTRI { PATTRIBUTEREF { 1 } VALUE { \"ab\" } } }"
        " PATTACHS { PATTACH { IDENT { \"doc-1\" } PATTACHIREFS { 0 } } }"
        " PATTACHIS { PATTACHI { PATTACHREF { 0 } } }"
        " PMODELIS { PMODELI { PATTRIREFS { 0 } PATTACHIREFS { 0 0 } } PMODELI { PATTRIREFS { 1 0 } } } }");
    m3dParamDocumentC document(tree.getTreePtr(), 0);
    m3dParamAttributeC color = document.getAttribute(0);
    // Values are compared by case: "ab" matches instance 1, not instance 0 ("AB").
    EXPECT_EQ(color.findInstance(str("ab")).getTreePtr(), element(tree, "PATTRIS", 1));
    EXPECT_FALSE(color.findInstance(str("Ab")).isValid());

    // Through the lookup by name: MI1 finds its first "Color" instance.
    m3dParamModelInstanceListT users = document.getAttributeInstance(0).getModelInstances();
    ASSERT_EQ(users.size(), 1u);
    EXPECT_EQ(users[0].getTreePtr(), element(tree, "PMODELIS", 0));

    m3dParamAttachmentInstanceC attached = document.getAttachmentInstance(0);
    EXPECT_EQ(attached.getIdent().toStdString(), "doc-1");
    EXPECT_EQ(attached.getModelInstances().size(), 2u);  // listed twice
    // Attachment 0 lists instance 0 in PATTACHIREFS, so getInstance(0) returns the same node found
    // through the document.
    EXPECT_EQ(document.getAttachment(0).getInstance(0).getTreePtr(), attached.getTreePtr());
    // Attributes and attachments are not geometric: scale returns 1 and, as the other tests show,
    // leaves the tree unchanged.
    EXPECT_EQ(color.scale(2), 1);
    EXPECT_EQ(m3dParamEntityC(element(tree, "PATTACHS", 0), 0).scale(2), 1);
}

TEST(ParamTranslations, PairsInOrderAndTheFirstOfALanguageWins) {
    // PTRANSS holds a foreign NOTE child and a PAIR without a language. Only the PAIR counts, so
    // the starting count is 1.
    metaObjectC tree = parsed("PFEAT { PTRANSS { NOTE { PLANG { \"fr\" } } PAIR { PTRANS { \"x\" } } } }");
    m3dParamFeatureC feature(tree.getTreePtr(), 0);
    EXPECT_EQ(feature.getTranslationCount(), 1);
    EXPECT_EQ(feature.addTranslation(str("en"), str("Pin")), 1);
    feature.addTranslation(str("de"), str("Stift"));
    feature.addTranslation(str("en"), str("Peg"));
    EXPECT_EQ(feature.getTranslationCount(), 4);
    // Two pairs have language "en"; the earlier one, "Pin", wins over "Peg".
    EXPECT_EQ(feature.getTranslation(str("en")).toStdString(), "Pin");
    EXPECT_EQ(feature.getTranslation(str("de")).toStdString(), "Stift");
    // The foreign child is not compared; the pair without language gains an
    // empty one.
    EXPECT_EQ(feature.getTranslation(str("fr")).toStdString(), "");
    // Child 0 is NOTE, so child 1 is the original PAIR. The search appended an empty PLANG to it.
    EXPECT_EQ(textOf(metaObjectC(at(tree, {"PTRANSS"}), 0).getChildAt(1)), "PAIR { PTRANS { \"x\" } PLANG }");

    metaObjectC fresh = parsed("PANNO");
    EXPECT_EQ(m3dParamAnnotationC(fresh.getTreePtr(), 0).getTranslationCount(), 0);
    // Counting on a bare annotation creates an empty PTRANSS.
    EXPECT_EQ(textOf(fresh.getTreePtr()), "PANNO { PTRANSS }");
}
