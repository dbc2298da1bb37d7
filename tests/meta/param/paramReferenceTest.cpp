// References between the elements of a parametric document: single
// references and reference lists, the model's and the model instance's
// lists with their lookups, features and feature instances.
#include <gtest/gtest.h>

#include "paramTestHelpers.h"

using namespace paramtest;

namespace {

// Four features F0 ... F3; the feature instance refers to its feature by
// the stored value, the model lists the same value.
std::string referringDocument(const char* stored) {
    // Both the instance's single reference and the model's list hold the same stored text, so the
    // two lookup paths read the same number.
    return std::string("PDOC { PFEATS { PFEAT { NAME { \"F0\" } } PFEAT { NAME { \"F1\" } } PFEAT { NAME { \"F2\" } }"
                       " PFEAT { NAME { \"F3\" } } }") +
           " PFEATIS { PFEATI { PFEATUREREF { " + stored + " } } }" + " PMODELS { PMODEL { PFEATREFS { " + stored +
           " } } } }";
}

}  // namespace

TEST(ParamReferences, AStoredNumberIsTruncatedAndOutsideTheListResolvesNothing) {
    struct caseS {
        const char* stored;
        const char* name;  // of the feature it resolves; "" for none
    };
    // 3.99 truncates to 3 and -0.9 truncates toward zero to 0; 4, 9, -1 and -2 fall outside
    // positions 0 to 3 and resolve nothing.
    const caseS cases[] = {
        {"3.99", "F3"}, {"-0.9", "F0"}, {"1.2", "F1"}, {"9", ""}, {"4", ""}, {"-2", ""}, {"-1", ""},
    };
    for (const caseS& c : cases) {
        SCOPED_TRACE(c.stored);
        metaObjectC tree = parsed(referringDocument(c.stored).c_str());
        m3dParamDocumentC document(tree.getTreePtr(), 0);
        m3dParamFeatureC single = document.getFeatureInstance(0).getFeature();
        m3dParamFeatureC listed = document.getModel(0).getFeature(0);
        // An empty expected name means the feature must be invalid.
        EXPECT_EQ(single.isValid(), *c.name != 0);
        EXPECT_EQ(single.getName().toStdString(), c.name);
        // Both paths must give the same node pointer, including when neither one resolves.
        EXPECT_EQ(listed.getTreePtr(), single.getTreePtr());
    }
}

TEST(ParamReferences, AMissingReferenceOrAnIndexOutsideTheListReadsPositionZero) {
    metaObjectC tree = parsed(referringDocument("2").c_str());
    m3dParamDocumentC document(tree.getTreePtr(), 0);
    m3dParamModelC model = document.getModel(0);
    // PFEATREFS { 2 } holds one entry, so the count is 1 and list position 0 resolves to F2.
    EXPECT_EQ(model.getFeatureCount(), 1);
    EXPECT_EQ(model.getFeature(0).getName().toStdString(), "F2");
    // A list position past the end reads document feature 0, F0, and not the list's first entry,
    // F2.
    EXPECT_EQ(model.getFeature(model.getFeatureCount() + 3).getName().toStdString(), "F0");
    EXPECT_EQ(model.getFeature(-1).getName().toStdString(), "F0");

    // A model without a list counts 0 and gains the empty list; an instance
    // without its reference reads the first feature.
    metaObjectC bare = parsed("PDOC { PFEATS { PFEAT { NAME { \"F0\" } } } PMODELS { PMODEL } PFEATIS { PFEATI } }");
    m3dParamDocumentC other(bare.getTreePtr(), 0);
    EXPECT_EQ(other.getModel(0).getFeatureCount(), 0);
    EXPECT_TRUE(at(bare, {"PMODELS", "PMODEL", "PFEATREFS"}));
    // The instance has no PFEATUREREF, so it reads feature 0.
    EXPECT_EQ(other.getFeatureInstance(0).getFeatureName().toStdString(), "F0");
}

TEST(ParamReferences, TheModelsListsAppendAndFindExactly) {
    metaObjectC tree = parsed(
        "PDOC { PFEATS { PFEAT { NAME { \"shaft\" } } PFEAT { NAME { \"Shaft\" } } }"
        " PATTRS { PATTR { NAME { \"Color\" } } }"
        " PMODELIS { PMODELI { NAME { \"M\" } } }"
        " PMODELS { PMODEL { PFEATREFS { 0 1 1 } PATTRREFS { 0 } PMODELIREFS { 0 } } } }");
    m3dParamDocumentC document(tree.getTreePtr(), 0);
    m3dParamModelC model = document.getModel(0);
    // Feature names compare with case: "Shaft" and "shaft" resolve to different features, and
    // "SHAFT" resolves to none.
    EXPECT_EQ(model.findFeature(str("Shaft")).getTreePtr(), element(tree, "PFEATS", 1));
    EXPECT_EQ(model.findFeature(str("shaft")).getTreePtr(), element(tree, "PFEATS", 0));
    EXPECT_FALSE(model.findFeature(str("SHAFT")).isValid());
    // The document's lookup through the model agrees with the model's own lookup.
    EXPECT_EQ(document.findFeature(model, str("Shaft")).getTreePtr(), element(tree, "PFEATS", 1));
    EXPECT_EQ(document.findAttribute(model, str("Color")).getTreePtr(), element(tree, "PATTRS", 0));
    EXPECT_FALSE(model.findAttribute(str("color")).isValid());
    EXPECT_EQ(document.findModelInstance(model, str("M")).getTreePtr(), element(tree, "PMODELIS", 0));

    // Appends take the position as it is.
    EXPECT_EQ(model.addFeatureReference(40), 1);
    EXPECT_EQ(valuesAt(tree, {"PMODELS", "PMODEL", "PFEATREFS"}), (valuesT{0, 1, 1, 40}));
    // List position 3 now holds 40, which lies outside PFEATS, so it resolves nothing; it does not
    // fall back to feature 0.
    EXPECT_FALSE(model.getFeature(3).isValid());
    // A model with no node still returns 1.
    EXPECT_EQ(m3dParamModelC().addFeatureReference(1), 1);
}

TEST(ParamReferences, AClassificationEntryBelongsToItsClassificationByNode) {
    metaObjectC tree = parsed(
        "PDOC { PCLASSES { PCLASS { NAME { \"ISO\" } PCLASSENTRYREFS { 0 1 } } PCLASS { NAME { \"DIN\" } } }"
        " PCLASSENTRIES { PCLASSENTRY { CLASSID { \"k1\" } PCLASSREF { 1 } }"
        " PCLASSENTRY { CLASSID { \"k1\" } PCLASSREF { 0 } } }"
        " PCLASSENTRYIS { PCLASSENTRYI { PCLASSENTRYREF { 0 } } PCLASSENTRYI { PCLASSENTRYREF { 1 } } }"
        " PMODELS { PMODEL { PCLASSENTRYREFS { 0 1 } } }"
        " PMODELIS { PMODELI { PCLASSENTRYIREFS { 0 1 } } } }");
    m3dParamDocumentC document(tree.getTreePtr(), 0);
    m3dParamModelC model = document.getModel(0);
    m3dParamClassificationC iso = document.getClassification(0);
    // Both listed entries have CLASSID "k1", but entry 0 points at class 1 and entry 1 at class 0,
    // so only entry 1 belongs to ISO.
    EXPECT_EQ(model.findClassificationEntry(iso, str("k1")).getTreePtr(), element(tree, "PCLASSENTRIES", 1));
    EXPECT_FALSE(model.findClassificationEntry(iso, str("K1")).isValid());

    // A copy of the classification with the same content is another node.
    metaObjectC copy(iso.copyNode(1), 1);
    // The copy has the same content, but the match compares nodes, so no entry belongs to it.
    EXPECT_FALSE(model.findClassificationEntry(m3dParamClassificationC(copy.getTreePtr(), 0), str("k1")).isValid());

    // The classification's own lookup goes by its list, not by PCLASSREF.
    EXPECT_EQ(document.findClassificationEntry(iso, str("k1")).getTreePtr(), element(tree, "PCLASSENTRIES", 0));

    // The entry instance of the model instance, in its three forms.
    m3dParamModelInstanceC instance = document.getModelInstance(0);
    // Entry instance 1 refers to entry 1, the ISO entry with "k1".
    metaTreePtrT expected = element(tree, "PCLASSENTRYIS", 1);
    EXPECT_EQ(instance.findClassificationEntryInstance(document.getClassificationEntry(1)).getTreePtr(), expected);
    EXPECT_EQ(instance.findClassificationEntryInstance(iso, str("k1")).getTreePtr(), expected);
    // Here the classification is found by its name, which compares exactly, so "iso" below finds
    // nothing.
    EXPECT_EQ(instance.findClassificationEntryInstance(str("ISO"), str("k1")).getTreePtr(), expected);
    EXPECT_FALSE(instance.findClassificationEntryInstance(str("iso"), str("k1")).isValid());
}

TEST(ParamReferences, TheModelInstanceIdentifierIsTheValueOfTheFirstExactMIDENT) {
    const char* text =
        "PDOC { PATTRS { PATTR { NAME { \"Mident\" } } PATTR { NAME { \"MIDENT\" } } PATTR { NAME { \"MIDENT\" } } }"
        " PATTRIS { PATTRI { PATTRIBUTEREF { 0 } VALUE { \"X\" } } PATTRI { PATTRIBUTEREF { 1 } VALUE { \"A-17\" } }"
        " PATTRI { PATTRIBUTEREF { 2 } VALUE { \"B\" } } }"
        " PMODELIS { PMODELI { PATTRIREFS { 0 1 2 } } PMODELI { PATTRIREFS { 0 } } }"
        " PMODELS { PMODEL { PMODELIREFS { 0 } } PMODEL } }";
    metaObjectC tree = parsed(text);
    m3dParamDocumentC document(tree.getTreePtr(), 0);
    // Only attributes named exactly "MIDENT" count. Attribute 1 is the first such, so its
    // instance's "A-17" wins over "B", and the "X" of "Mident" is ignored.
    EXPECT_EQ(document.getModelInstance(0).getMIdent().toStdString(), "A-17");
    // Instance 1 lists only the instance of "Mident", so it reads empty.
    EXPECT_EQ(document.getModelInstance(1).getMIdent().toStdString(), "");
    // Model 0 reads the identifier through its listed model instance; model 1 lists none and reads
    // empty.
    EXPECT_EQ(document.getModel(0).getMIdent().toStdString(), "A-17");
    EXPECT_EQ(document.getModel(1).getMIdent().toStdString(), "");
    m3dParamModelInstanceC first = document.getModelInstance(0);
    // Attribute instance lookup matches the name "Mident" exactly, which gives attribute instance
    // 0.
    EXPECT_EQ(document.findAttributeInstance(first, str("Mident")).getTreePtr(), element(tree, "PATTRIS", 0));
}

TEST(ParamReferences, TheModelInstanceLooksUpAnnotationsAndAttachmentsByDefinition) {
    metaObjectC tree = parsed(
        "PDOC { PANNOS { PANNO PANNO } PANNOIS { PANNOI { PANNOREF { 1 } } PANNOI { PANNOREF { 0 } } }"
        " PATTACHS { PATTACH { IDENT { \"ab\" } } PATTACH { IDENT { \"AB\" } } }"
        " PATTACHIS { PATTACHI { PATTACHREF { 1 } } PATTACHI { PATTACHREF { 0 } } }"
        " PMODELIS { PMODELI { PANNOIREFS { 0 1 } PATTACHIREFS { 0 1 } } } }");
    m3dParamDocumentC document(tree.getTreePtr(), 0);
    m3dParamModelInstanceC instance = document.getModelInstance(0);
    // Annotation 0 is referred to by annotation instance 1, which is found through the model
    // instance's PANNOIREFS.
    EXPECT_EQ(instance.findAnnotationInstance(document.getAnnotation(0)).getTreePtr(), element(tree, "PANNOIS", 1));
    metaObjectC copy(document.getAnnotation(0).copyNode(1), 1);
    // A copied annotation is another node and matches no instance.
    EXPECT_FALSE(instance.findAnnotationInstance(m3dParamAnnotationC(copy.getTreePtr(), 0)).isValid());

    // By ident: "ab" is attachment 0, and attachment instance 1 refers to it.
    EXPECT_EQ(instance.findAttachmentInstance(str("ab")).getTreePtr(), element(tree, "PATTACHIS", 1));
    m3dParamAttachmentC upper = document.getAttachment(1);
    EXPECT_EQ(instance.findAttachmentInstance(upper).getTreePtr(), element(tree, "PATTACHIS", 0));
    // Idents compare exactly, so "aB" finds nothing.
    EXPECT_FALSE(instance.findAttachmentInstance(str("aB")).isValid());
    // An attachment instance reads its ident from its attachment; instance 0 refers to attachment
    // 1, "AB".
    EXPECT_EQ(document.getAttachmentInstance(0).getIdent().toStdString(), "AB");
}

TEST(ParamFeatures, IndexOfInstanceAnswersTheStoredPosition) {
    metaObjectC tree = parsed(
        "PDOC { PFEATIS { PFEATI { PLOCATIONREF { 1 } PFEATUREVECTORREF { 3 } } PFEATI }"
        " PFEATS { PFEAT { PFEATIREFS { 2 0 } } PFEAT { PFEATIREFS { 7 } } } }");
    m3dParamDocumentC document(tree.getTreePtr(), 0);
    m3dParamFeatureC feature = document.getFeature(0);
    // The answer is the stored instance number 0, not list position 1 where it sits in PFEATIREFS
    // { 2 0 }.
    EXPECT_EQ(feature.indexOfInstance(1, 3), 0);
    EXPECT_EQ(feature.indexOfInstance(1, 4), -1);
    // Feature 0 lists instance 0, which has (1, 3), and entry 2, which names no instance, so (0,
    // 0) matches nothing.
    EXPECT_EQ(feature.indexOfInstance(0, 0), -1);
    // An entry that names no instance is not an instance at (0, 0).
    EXPECT_EQ(document.getFeature(1).indexOfInstance(0, 0), -1);

    // The number is appended as given, and the count becomes 3.
    EXPECT_EQ(feature.addInstance(5), 1);
    EXPECT_EQ(feature.getInstanceCount(), 3);
    EXPECT_EQ(valuesOf(metaObjectC(element(tree, "PFEATS", 0), 0).findChild(str("PFEATIREFS"))),
              (valuesT{2, 0, 5}));
}

TEST(ParamFeatures, TheModelInstancesOfAFeatureInstanceGoThroughTheLookupByFeatureName) {
    metaObjectC tree = parsed(
        "PDOC { PFEATS { PFEAT { NAME { \"F\" } } }"
        " PFEATIS { PFEATI { PFEATUREREF { 0 } } PFEATI { PFEATUREREF { 0 } } PFEATI { PFEATUREREF { 0 } } }"
        " PMODELIS { PMODELI { PFEATIREFS { 1 } } PMODELI { PFEATIREFS { 0 } } PMODELI { PFEATIREFS { 1 0 } } } }");
    m3dParamDocumentC document(tree.getTreePtr(), 0);
    // Each model instance answers the first of its instances of feature "F": model instance 0
    // gives 1, model instance 1 gives 0, and model instance 2 gives 1. Only model instance 1
    // therefore counts for instance 0.
    m3dParamModelInstanceListT users = document.getFeatureInstance(0).getModelInstances();
    ASSERT_EQ(users.size(), 1u);
    EXPECT_EQ(users[0].getTreePtr(), element(tree, "PMODELIS", 1));

    // Instance 1 is the answer of model instances 0 and 2; instance 2 is listed nowhere.
    EXPECT_EQ(document.getFeatureInstance(1).getModelInstances().size(), 2u);
    EXPECT_EQ(document.getFeatureInstance(2).getModelInstances().size(), 0u);
    m3dParamModelInstanceC both = document.getModelInstance(2);
    // Model instance 2 lists instances 1 and 0, and the name lookup answers the first, instance 1.
    EXPECT_EQ(document.findFeatureInstance(both, str("F")).getTreePtr(), element(tree, "PFEATIS", 1));
}

TEST(ParamFeatures, AFeatureInstanceRewritesItsReferencesInPlace) {
    metaObjectC tree = parsed("PDOC { PFEATIS { PFEATI { PLOCATIONREF { 2.5 } } } PLOCS { PLOC PLOC PLOC PLOC } }");
    m3dParamFeatureInstanceC instance = m3dParamDocumentC(tree.getTreePtr(), 0).getFeatureInstance(0);
    // The stored 2.5 is overwritten in its node with 3, and the missing vector reference is
    // created after it.
    instance.setLocationRef(3);
    instance.setFeatureVectorRef(1);
    EXPECT_EQ(textOf(element(tree, "PFEATIS", 0)), "PFEATI { PLOCATIONREF { 3 } PFEATUREVECTORREF { 1 } }");
    // The rewritten reference resolves to PLOCS position 3.
    EXPECT_EQ(instance.getLocation().getTreePtr(), element(tree, "PLOCS", 3));
}
