// The parametric document: its lists, appends and preferences, the finders
// by name, type and values, and the unit change.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>

#include "paramTestHelpers.h"

using namespace paramtest;
using metatest::num;

// getLocationCount creates a missing PLOCS, but getLocation with an index outside the list changes
// nothing; it returns an invalid view whose type reads 0.
TEST(ParamDocument, AFreshDocumentCreatesAnEmptyListOnFirstAskAndReadsNothingFromOutside) {
    metaObjectC tree = parsed("PDOC");
    m3dParamDocumentC document(tree.getTreePtr(), 0);
    EXPECT_EQ(document.getLocationCount(), 0);
    EXPECT_EQ(textOf(tree.getTreePtr()), "PDOC { PLOCS }");

    m3dParamLocationC outside = document.getLocation(0);
    EXPECT_FALSE(outside.isValid());
    EXPECT_EQ(outside.getType(), 0);
    EXPECT_FALSE(document.getLocation(-1).isValid());
    EXPECT_EQ(textOf(tree.getTreePtr()), "PDOC { PLOCS }");

    // Positions count children of any key; a model list hands out the part
    // kind as a model.
    metaObjectC models = parsed("PDOC { PMODELS { PMODEL X PPART { NAME { \"p\" } } } }");
    m3dParamDocumentC withModels(models.getTreePtr(), 0);
    // The count includes X, so positions are child positions regardless of key.
    EXPECT_EQ(withModels.getModelCount(), 3);
    m3dParamModelC part = withModels.getModel(2);
    EXPECT_EQ(part.getTreePtr(), element(models, "PMODELS", 2));
    EXPECT_TRUE(part.keyEquals(str("PPART")));
    EXPECT_EQ(part.getName().toStdString(), "p");
}

// Each add must append the very node it is given as the third child of the list and leave the
// first two in place.
TEST(ParamDocument, EachListAppendsTheElementsOwnNodeUnderItsKey) {
    struct caseS {
        const char* list;
        std::function<int(m3dParamDocumentC&, metaTreePtrT)> add;
        std::function<int(m3dParamDocumentC&)> count;
    };
// The macro builds two lambdas for each list. One wraps the node in that list's element view, with
// 0 so that the view does not own it, and passes it to add<singular>. The other calls
// get<singular>Count.
#define LIST_CASE(key, singular, element)                                                                    \
    caseS {                                                                                                  \
        key, [](m3dParamDocumentC& d, metaTreePtrT n) { return d.add##singular(element(n, 0)); },           \
            [](m3dParamDocumentC& d) { return d.get##singular##Count(); }                                    \
    }
    const caseS cases[] = {
        LIST_CASE("PANNOS", Annotation, m3dParamAnnotationC),
        LIST_CASE("PANNOIS", AnnotationInstance, m3dParamAnnotationInstanceC),
        LIST_CASE("PATTACHS", Attachment, m3dParamAttachmentC),
        LIST_CASE("PATTRS", Attribute, m3dParamAttributeC),
        LIST_CASE("PATTRIS", AttributeInstance, m3dParamAttributeInstanceC),
        LIST_CASE("PCLASSES", Classification, m3dParamClassificationC),
        LIST_CASE("PCLASSENTRIES", ClassificationEntry, m3dParamClassificationEntryC),
        LIST_CASE("PCLASSENTRYIS", ClassificationEntryInstance, m3dParamClassificationEntryInstanceC),
        LIST_CASE("PCLASSVALUES", ClassificationValue, m3dParamClassificationValueC),
        LIST_CASE("PCLASSVALUEIS", ClassificationValueInstance, m3dParamClassificationValueInstanceC),
        LIST_CASE("PFEATS", Feature, m3dParamFeatureC),
        LIST_CASE("PFEATIS", FeatureInstance, m3dParamFeatureInstanceC),
        LIST_CASE("PFEATVECS", FeatureVector, m3dParamFeatureVectorC),
        LIST_CASE("PFEATVECDESCS", FeatureVectorDesc, m3dParamFeatureVectorDescC),
        LIST_CASE("PLOCS", Location, m3dParamLocationC),
        LIST_CASE("PMODELS", Model, m3dParamModelC),
        LIST_CASE("PMODELIS", ModelInstance, m3dParamModelInstanceC),
        LIST_CASE("PRCCS", RuntimeClass, m3dParamRuntimeClassC),
        LIST_CASE("PRCCPS", RuntimeClassProperty, m3dParamRuntimeClassPropertyC),
        LIST_CASE("PATTACHIS", AttachmentInstance, m3dParamAttachmentInstanceC),
    };
#undef LIST_CASE
    for (const caseS& c : cases) {
        SCOPED_TRACE(c.list);
        metaObjectC tree = parsed((std::string("PDOC { ") + c.list + " { A B } }").c_str());
        m3dParamDocumentC document(tree.getTreePtr(), 0);
        metaTreePtrT first = element(tree, c.list, 0), second = element(tree, c.list, 1);
        // The key "NEW" is not one of the list's element keys and is still accepted; once
        // appended, the node belongs to the tree.
        metaTreePtrT entry = metaTreeNewKeyNode(str("NEW"));
        EXPECT_EQ(c.add(document, entry), 1);
        EXPECT_EQ(c.count(document), 3);
        EXPECT_EQ(element(tree, c.list, 2), entry);  // the node itself, not a copy
        EXPECT_EQ(element(tree, c.list, 0), first);
        EXPECT_EQ(element(tree, c.list, 1), second);
    }
}

TEST(ParamDocument, AnAppendWithoutElementOrListChangesNothing) {
    metaObjectC tree = parsed("PDOC { PMODELIS { PMODELI } PATTACHIS }");
    m3dParamDocumentC document(tree.getTreePtr(), 0);
    const std::string text = textOf(tree.getTreePtr());
    // Both calls change nothing, but they answer differently: an invalid model instance still
    // returns 1, while an invalid attachment instance returns 0.
    EXPECT_EQ(document.addModelInstance(m3dParamModelInstanceC()), 1);
    EXPECT_EQ(document.addAttachmentInstance(m3dParamAttachmentInstanceC()), 0);
    EXPECT_EQ(textOf(tree.getTreePtr()), text);

    // The attachment instance alone tells whether it was appended.
    metaObjectC loose(str("PATTACHI"), 1);
    m3dParamAttachmentInstanceC instance(loose.getTreePtr(), 0);
    // A document view without a tree returns 0 and leaves the node without a parent.
    EXPECT_EQ(m3dParamDocumentC().addAttachmentInstance(instance), 0);
    EXPECT_FALSE(loose.getParent());
    loose.attach(loose.getTreePtr(), 0);  // the tree takes the node over
    // After the attach the view no longer frees the node, so the tree can own it once it is
    // appended under PATTACHIS.
    EXPECT_EQ(document.addAttachmentInstance(instance), 1);
    EXPECT_EQ(loose.getParent(), at(tree, {"PATTACHIS"}));
}

TEST(ParamDocument, PreferenceStringsAreFoundOrCreated) {
    metaObjectC tree = parsed("PDOC { PDOCPREFS { ROOTMODEL { \"R\" } } }");
    m3dParamDocumentPreferencesC prefs = m3dParamDocumentC(tree.getTreePtr(), 0).getDocPreferences();
    int found = -1;
    // found is set to 1 when ROOTMODEL exists. The missing SELECTEDINSTANCE returns empty text,
    // sets found to 0, and is created empty.
    EXPECT_EQ(prefs.getRootModel(&found).toStdString(), "R");
    EXPECT_EQ(found, 1);
    EXPECT_EQ(prefs.getSelectedInstance(&found).toStdString(), "");
    EXPECT_EQ(found, 0);
    EXPECT_EQ(textOf(tree.getTreePtr()), "PDOC { PDOCPREFS { ROOTMODEL { \"R\" } SELECTEDINSTANCE } }");
}

// Each finder compares text by case and returns the first match in list order. The PPART also
// named "Main" sits at position 2, after PMODEL 1, so it is not returned.
TEST(ParamDocument, FindersByNameAndTypeTakeTheFirstExactMatch) {
    metaObjectC tree = parsed(
        "PDOC { PMODELS { PMODEL { NAME { \"Other\" } } PMODEL { NAME { \"Main\" } } PPART { NAME { \"Main\" } } }"
        " PCLASSES { PCLASS { NAME { \"ISO\" } } }"
        " PFEATVECDESCS { PFEATVECDESC { TYPE { \"shaft\" } } PFEATVECDESC { TYPE { \"shaft\" } } } }");
    m3dParamDocumentC document(tree.getTreePtr(), 0);
    EXPECT_EQ(document.findModel(str("Main")).getTreePtr(), element(tree, "PMODELS", 1));
    EXPECT_FALSE(document.findModel(str("main")).isValid());
    EXPECT_EQ(document.findClassification(str("ISO")).getTreePtr(), element(tree, "PCLASSES", 0));
    EXPECT_FALSE(document.findClassification(str("iso")).isValid());
    EXPECT_EQ(document.findFeatureVectorDesc(str("shaft")).getTreePtr(), element(tree, "PFEATVECDESCS", 0));
    EXPECT_FALSE(document.findFeatureVectorDesc(str("Shaft")).isValid());
}

// The arguments are the type, then the longs, doubles, strings, 2D points and 3D points. An empty
// list is not compared, so the bare type query finds the first "T" at position 1.
TEST(ParamDocument, FindFeatureVectorComparesOnlyTheGivenElements) {
    const std::string tree = "PDOC { PFEATVECS { PFEATVEC { TYPE { \"U\" } PDELS { 2.5 } }"
                             " PFEATVEC { TYPE { \"T\" } PDELS { " + num(2.5 + 2e-8) + " } }"
                             " PFEATVEC { TYPE { \"T\" } PDELS { " + num(2.5 + 5e-9) + " 7 } PLELS { 4 }"
                             " PSELS { \"M8\" } PV2ELS { POINT { 1 2 } } PV3ELS { POINT3D { 1 2 3 } } } } }";
    metaObjectC doc = parsed(tree.c_str());
    m3dParamDocumentC document(doc.getTreePtr(), 0);
    EXPECT_EQ(document.findFeatureVector(str("T"), {}, {}, {}, {}, {}), 1);
    // Vector 1 is off from 2.5 by 2e-8 and misses; vector 2 is off by 5e-9 and matches, so the
    // answer is 2.
    EXPECT_EQ(document.findFeatureVector(str("T"), {}, {2.5}, {}, {}, {}), 2);
    EXPECT_EQ(document.findFeatureVector(str("T"), {4}, {2.5, 7}, {str("M8")}, {{1, 2}}, {{1, 2, 3}}), 2);
    // An element the vector does not have reads as 0.
    EXPECT_EQ(document.findFeatureVector(str("T"), {}, {2.5, 7, 0}, {}, {}, {}), 2);
    struct missS {
        const char* what;
        int position;
    };
    // Each miss differs from vector 2 in one respect. The long 5 differs from 4, and "m8" differs
    // by case. The 2D point is off by 2e-8 and the 3D point by 0.1. A third double of 1 is
    // compared against the missing element, which reads 0. The type "t" differs by case.
    const missS misses[] = {
        {"long", document.findFeatureVector(str("T"), {5}, {}, {}, {}, {})},
        {"string case", document.findFeatureVector(str("T"), {}, {}, {str("m8")}, {}, {})},
        {"2D", document.findFeatureVector(str("T"), {}, {}, {}, {{1, 2 + 2e-8}}, {})},
        {"3D", document.findFeatureVector(str("T"), {}, {}, {}, {}, {{1, 2, 3.1}})},
        {"more than there are", document.findFeatureVector(str("T"), {}, {2.5, 7, 1}, {}, {}, {})},
        {"type", document.findFeatureVector(str("t"), {}, {}, {}, {}, {})},
    };
    for (const missS& m : misses) EXPECT_EQ(m.position, -1) << m.what;
}

// m carries 1, 2, 3 in elements 12 to 14. The type-2 location at position 1 stores 1, 2 and 3+5e-9
// and matches. Moving element 14 by 2e-8 makes it miss.
TEST(ParamDocument, FindLocationComparesTheTypeAndEveryMatrixElement) {
    const std::string tree = "PDOC { PLOCS { PLOC { TYPE { 0 } PLOCVALS { 1 2 3 0 0 0 } }"
                             " PLOC { TYPE { 2 } PLOCVALS { 1 2 " + num(3 + 5e-9) + " } }"
                             " PLOC { TYPE { 2 } PLOCVALS { 1 2 3 9 } } } }";
    metaObjectC doc = parsed(tree.c_str());
    m3dParamDocumentC document(doc.getTreePtr(), 0);
    const double m[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 1, 2, 3, 1};
    EXPECT_EQ(document.findLocation(2, m), 1);
    EXPECT_EQ(document.findLocation(0, m), 0);
    EXPECT_EQ(document.findLocation(4, m), -1);
    double off[16];
    for (int i = 0; i < 16; ++i) off[i] = m[i];
    off[14] += 2e-8;
    EXPECT_EQ(document.findLocation(2, off), -1);

    // The values are compared by count as well: { 1 2 3 9 } skips location 1, which has three
    // values, and matches location 2. The empty list matches the first location of type 2.
    EXPECT_EQ(document.findLocationByValues(2, {1, 2, 3}), 1);
    EXPECT_EQ(document.findLocationByValues(2, {1, 2, 3, 9}), 2);
    EXPECT_EQ(document.findLocationByValues(2, {}), 1);
    EXPECT_EQ(document.findLocationByValues(0, {1, 2, 3.5}), -1);
}

// SELECTEDINSTANCE is looked up by name among the root model's PMODELIREFS, so it depends on
// finding ROOTMODEL first.
TEST(ParamDocument, TheRootModelAndItsSelectedInstanceGoByName) {
    const char* text =
        "PDOC { PDOCPREFS { ROOTMODEL { \"R\" } SELECTEDINSTANCE { \"B\" } }"
        " PMODELS { PMODEL { NAME { \"R\" } PMODELIREFS { 0 1 } } }"
        " PMODELIS { PMODELI { NAME { \"A\" } } PMODELI { NAME { \"B\" } } } }";
    metaObjectC tree = parsed(text);
    m3dParamDocumentC document(tree.getTreePtr(), 0);
    EXPECT_EQ(document.getRootModel().getTreePtr(), element(tree, "PMODELS", 0));
    EXPECT_EQ(document.getSelectedInstance().getTreePtr(), element(tree, "PMODELIS", 1));

    metaObjStrC(at(tree, {"PDOCPREFS", "ROOTMODEL"}), 0).set(str("Nobody"));
    // With the root model renamed to "Nobody", neither lookup finds anything.
    EXPECT_FALSE(document.getRootModel().isValid());
    EXPECT_FALSE(document.getSelectedInstance().isValid());
}

TEST(ParamDocument, TheUnitChangeScalesEveryLocationAndVectorOnce) {
    const char* text =
        "PDOC { PLOCS { PLOC { TYPE { 2 } PLOCVALS { 5 10 15 } } PLOC { TYPE { 0 } PLOCVALS { 10 0 0 45 0 0 } } }"
        " PFEATVECS { PFEATVEC { TYPE { \"free\" } PDELS { 40 } PV2ELS { POINT { 10 20 } } } } }";
    metaObjectC tree = parsed(text);
    m3dParamDocumentC document(tree.getTreePtr(), 0);
    document.setUnitBase(10, true);
    EXPECT_EQ(valuesOf(metaObjectC(element(tree, "PLOCS", 0), 0).findChild(str("PLOCVALS"))),
              (valuesT{0.5, 1, 1.5}));
    EXPECT_EQ(valuesOf(metaObjectC(element(tree, "PLOCS", 1), 0).findChild(str("PLOCVALS"))),
              (valuesT{1, 0, 0, 45, 0, 0}));
    EXPECT_EQ(valuesAt(tree, {"PFEATVECS", "PFEATVEC", "PDELS"}), (valuesT{4}));
    EXPECT_EQ(valuesAt(tree, {"PFEATVECS", "PFEATVEC", "PV2ELS", "POINT"}), (valuesT{1, 2}));
    EXPECT_EQ(valuesAt(tree, {"PDOCPREFS", "UNITBASE"}), (valuesT{10}));

    // The same base, none, or a base that is no number: nothing changes.
    const std::string after = textOf(tree.getTreePtr());
    // 10 is already the stored base. Zero of either sign, NaN and infinity are rejected, so the
    // text must stay identical.
    for (double unit : {10.0, -0.0, 0.0, std::numeric_limits<double>::quiet_NaN(),
                        std::numeric_limits<double>::infinity()}) {
        SCOPED_TRACE(unit);
        document.setUnitBase(unit, false);
        EXPECT_EQ(textOf(tree.getTreePtr()), after);
    }

    // From 10 to 1000 the lengths shrink by 100.
    document.setUnitBase(1000, false);
    metatest::expectNear(valuesOf(metaObjectC(element(tree, "PLOCS", 0), 0).findChild(str("PLOCVALS"))),
                         {0.005, 0.01, 0.015});
}
