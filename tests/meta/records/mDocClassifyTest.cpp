// Classification records: index access by item key, class membership
// through the parent lists, the records of a class and the variable
// look-ups.
#include <gtest/gtest.h>

#include <string>

#include "mDocClassify.h"
#include "metaTestHelpers.h"

using metatest::childKeys;
using metatest::liveNodes;
using metatest::parsed;
using metatest::textOf;

namespace {

// Classification "tvn" with four identifier records: A (parents B, C),
// B, D (parent A) and A again; the first A has two variables with one VARID.
const char* const kList =
    "DOCCLASSIFYLIST {"
    " NOTE"
    " DOCCLASSIFYINFO { NAME { \"other\" } }"
    " DOCCLASSIFYINFO { NAME { \"tvn\" } DOCCLASSIFYIDLIST {"
    "  DOCCLASSIFYIDINFO { CLASSID { \"A\" } INSTID { \"a1\" } DOCCLASSPARENTLST { \"B\" \"C\" }"
    "   DOCCLASSIFYVARLIST {"
    "    DOCCLASSIFYVARINFO { VARID { \"M\" } VARNAME { \"Mass\" } VALUE { \"1.5\" } UNIT { \"kg\" } }"
    "    DOCCLASSIFYVARINFO { VARID { \"M\" } VARNAME { \"Mass2\" } VALUE { \"9\" } } } }"
    "  DOCCLASSIFYIDINFO { CLASSID { \"B\" } INSTID { \"b1\" } }"
    "  DOCCLASSIFYIDINFO { CLASSID { \"D\" } INSTID { \"d1\" } DOCCLASSPARENTLST { \"A\" }"
    "   DOCCLASSIFYVARLIST { DOCCLASSIFYVARINFO { VARID { \"M\" } VARNAME { \"Mass\" } VALUE { \"2\" } } } }"
    "  DOCCLASSIFYIDINFO { CLASSID { \"A\" } INSTID { \"a2\" } } } }"
    " DOCCLASSIFYINFO { NAME { 7 } } }";

std::string instOf(const mDocClassifyIdInfoC& record) {
    if (!record.isValid()) return "<none>";
    return getTypedProperty<metaObjStrC>(const_cast<mDocClassifyIdInfoC&>(record), "INSTID").toStdString();
}

}  // namespace

TEST(MetaDocClassify, ListsCountOnlyTheirItemsAndCreateTheSubListsTheyRead) {
    metaObjectC tree = parsed(kList);
    mDocClassifyListC list(tree.getTreePtr(), 0);
    // The NOTE child is not counted: three DOCCLASSIFYINFO items remain.
    ASSERT_EQ(list.getCount(), 3);
    EXPECT_EQ(list.getAt(0).getName().toStdString(), "other");
    EXPECT_EQ(list.getAt(1).getName().toStdString(), "tvn");
    // A NAME that holds a number reads back as empty text.
    EXPECT_EQ(list.getAt(2).getName().toStdString(), "");  // NAME holds a number
    EXPECT_FALSE(list.getAt(3).isValid());
    EXPECT_FALSE(list.getAt(-1).isValid());

    mDocClassifyInfoC other = list.getAt(0);
    // Reading the id list of "other" appends an empty DOCCLASSIFYIDLIST, and a second read returns
    // that same node rather than a new one.
    mDocClassifyIdListC ids = other.getIdList();
    EXPECT_EQ(ids.getCount(), 0);
    EXPECT_EQ(childKeys(other), "NAME DOCCLASSIFYIDLIST");
    EXPECT_EQ(other.getIdList().getTreePtr(), ids.getTreePtr());

    // Built from scratch with the adders and setters.
    mDocClassifyListC made = mDocClassifyListC::create(1);
    mDocClassifyInfoC info = made.add();
    info.setName(mzComStringC("tvn"));
    mDocClassifyIdInfoC record = info.getIdList().add();
    record.setClassId(mzComStringC("A"));
    record.setInstId(mzComStringC("a1"));
    mDocClassifyVarInfoC variable = record.getVarList().add();
    variable.setVarId(mzComStringC("M"));
    variable.setVarName(mzComStringC("Mass"));
    variable.setValue(mzComStringC("1.5"));
    variable.setUnit(mzComStringC("kg"));
    EXPECT_EQ(textOf(made.getTreePtr()),
              "DOCCLASSIFYLIST { DOCCLASSIFYINFO { NAME { \"tvn\" } DOCCLASSIFYIDLIST { DOCCLASSIFYIDINFO {"
              " CLASSID { \"A\" } INSTID { \"a1\" } DOCCLASSIFYVARLIST { DOCCLASSIFYVARINFO {"
              " VARID { \"M\" } VARNAME { \"Mass\" } VALUE { \"1.5\" } UNIT { \"kg\" } } } } } } }");
}

TEST(MetaDocClassify, ARecordBelongsToItsClassAndItsParentsOnly) {
    metaObjectC tree = parsed("DOCCLASSIFYIDINFO { CLASSID { \"A\" } DOCCLASSPARENTLST { \"B\" \"C\" } }");
    mDocClassifyIdInfoC record(tree.getTreePtr(), 0);
    struct caseS {
        const char* classId;
        int belongs;
    };
    // A record belongs to its own CLASSID or to any entry of its parent list, compared whole and
    // with case: "a" fails, "" fails, and "BC" fails even though B and C are both parents.
    const caseS cases[] = {{"A", 1}, {"B", 1}, {"C", 1}, {"a", 0}, {"D", 0}, {"", 0}, {"BC", 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.classId);
        EXPECT_EQ(record.belongsTo(mzComStringC(c.classId)), c.belongs);
    }

    // Asking the parents of a record without them leaves an empty list.
    metaObjectC bare = parsed("DOCCLASSIFYIDINFO { CLASSID { \"X\" } }");
    mDocClassifyIdInfoC plain(bare.getTreePtr(), 0);
    // The own class matches before the parents are read, so this check leaves the keys untouched.
    EXPECT_EQ(plain.belongsTo(mzComStringC("X")), 1);
    EXPECT_EQ(childKeys(plain), "CLASSID");
    // Checking "Y" has to read the parent list, and reading it appends an empty one.
    EXPECT_EQ(plain.belongsTo(mzComStringC("Y")), 0);
    EXPECT_EQ(childKeys(plain), "CLASSID DOCCLASSPARENTLST");
}

TEST(MetaDocClassify, TheRecordsOfAClassComeInListOrderAndOutOfRangeIsEmpty) {
    metaObjectC tree = parsed(kList);
    mDocClassifyListC list(tree.getTreePtr(), 0);
    mDocClassifyInfoC tvn = list.findByName(mzComStringC("tvn"));
    ASSERT_TRUE(tvn.isValid());

    struct caseS {
        const char* classId;
        int index;
        const char* inst;
    };
    // The records of A come in list order: a1 by its own class, d1 through its parent A, then a2.
    // B finds a1 through its parents, then b1; C finds only a1. Any index past the end, or a
    // negative one, gives none.
    const caseS cases[] = {
        {"A", 0, "a1"}, {"A", 1, "d1"}, {"A", 2, "a2"}, {"A", 3, "<none>"}, {"A", -1, "<none>"},
        {"B", 0, "a1"}, {"B", 1, "b1"}, {"C", 0, "a1"}, {"C", 1, "<none>"}, {"Z", 0, "<none>"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.classId) + " " + std::to_string(c.index));
        EXPECT_EQ(instOf(tvn.getIdInfoOf(mzComStringC(c.classId), c.index)), c.inst);
    }
    // getIdInfosOf gives the same three records for A that the index look-up walks.
    EXPECT_EQ(tvn.getIdInfosOf(mzComStringC("A")).size(), 3u);

    // The name look-up is exact.
    EXPECT_FALSE(list.findByName(mzComStringC("TVN")).isValid());
    EXPECT_FALSE(list.findByName(mzComStringC("tv")).isValid());
}

TEST(MetaDocClassify, VariablesAreLookedUpByFieldTheFirstMatchWinning) {
    metaObjectC tree = parsed(kList);
    mDocClassifyListC list(tree.getTreePtr(), 0);
    mDocClassifyInfoC tvn = list.findByName(mzComStringC("tvn"));
    mDocClassifyIdInfoC a1 = tvn.getIdInfoOf(mzComStringC("A"), 0);
    mzComStringC none("none");

    // Two variables share VARID M; the first one's value, 1.5, wins.
    EXPECT_EQ(a1.getVarValueById(mzComStringC("M"), none).toStdString(), "1.5");
    EXPECT_EQ(a1.getVarValueByName(mzComStringC("Mass2"), none).toStdString(), "9");
    // Name look-ups are case-sensitive, so "mass" falls back to the default.
    EXPECT_EQ(a1.getVarValueByName(mzComStringC("mass"), none).toStdString(), "none");
    // getVarValue matches any field: the first variable whose UNIT is kg gives its VALUE, 1.5.
    EXPECT_EQ(a1.getVarValue(mzComStringC("UNIT"), mzComStringC("kg"), none).toStdString(), "1.5");
    EXPECT_EQ(a1.getVarByName(mzComStringC("Mass2")).getValue().toStdString(), "9");
    EXPECT_FALSE(a1.getVarByName(mzComStringC("Volume")).isValid());

    // A record without variables answers the default and keeps an empty list.
    mDocClassifyIdInfoC b1 = tvn.getIdInfoOf(mzComStringC("B"), 1);
    EXPECT_EQ(b1.getVarValueByName(mzComStringC("Mass"), none).toStdString(), "none");
    // Reading b1's variables appends an empty list. The parent list was appended earlier, when the
    // search for class B read each record's parents.
    EXPECT_EQ(childKeys(b1), "CLASSID INSTID DOCCLASSPARENTLST DOCCLASSIFYVARLIST");

    // The first record of a class whose variable has the value.
    struct caseS {
        const char* value;
        const char* inst;
    };
    // d1's Mass is 2 and a1's is 1.5, so each value finds its own record. An empty value matches
    // a2, which has no such variable, while "3" matches nothing.
    const caseS cases[] = {{"2", "d1"}, {"1.5", "a1"}, {"", "a2"}, {"3", "<none>"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value);
        EXPECT_EQ(instOf(tvn.findIdInfoByVariable(mzComStringC("A"), mzComStringC("VARNAME"), mzComStringC("Mass"),
                                                  mzComStringC(c.value))),
                  c.inst);
    }

    // The look-up's pattern is released.
    int live = liveNodes();
    a1.getVarValueById(mzComStringC("M"), none);
    a1.getVarValueById(mzComStringC("X"), none);
    EXPECT_EQ(liveNodes(), live);
}

TEST(MetaDocClassify, TheDocumentsListIsParsedFromItsTextOnceAndKeptInStepByTheSetters) {
    metaObjectC tree =
        parsed("DOCATTR { CLASSIFICATIONINFO { \"DOCCLASSIFYLIST { DOCCLASSIFYINFO { NAME { \\\"tvn\\\" } } }\" } }");
    mDocumentAttrC attributes(tree.getTreePtr(), 0);
    // The first read parses CLASSIFICATIONINFO and appends the parsed DOCCLASSIFYLIST beside it.
    mDocClassifyListC list = attributes.getClassificationList();
    ASSERT_TRUE(list.isValid());
    EXPECT_EQ(list.getAt(0).getName().toStdString(), "tvn");
    EXPECT_EQ(childKeys(tree), "CLASSIFICATIONINFO DOCCLASSIFYLIST");
    // The second read returns the node, without parsing the text again.
    setTypedProperty<metaObjStrC>(attributes, "CLASSIFICATIONINFO", mzComStringC("DOCCLASSIFYLIST"));
    EXPECT_EQ(attributes.getClassificationList().getTreePtr(), list.getTreePtr());
    EXPECT_EQ(list.getCount(), 1);

    // Setting the text refreshes the list in place.
    attributes.setClassificationInfo(mzComStringC("DOCCLASSIFYLIST { DOCCLASSIFYINFO { NAME { \"din\" } } }"));
    EXPECT_EQ(attributes.getClassificationList().getTreePtr(), list.getTreePtr());
    EXPECT_EQ(list.getAt(0).getName().toStdString(), "din");

    // Setting the list refreshes the node and writes the text.
    mDocClassifyListC made = mDocClassifyListC::create(1);
    made.add().setName(mzComStringC("iso"));
    // setClassificationList copies the content of made into the existing node, which the old view
    // then shows, and writes the text, which parses back to the same form.
    attributes.setClassificationList(made);
    EXPECT_EQ(list.getAt(0).getName().toStdString(), "iso");
    metaObjectC back = parsed(attributes.getClassificationInfo().toStdString().c_str());
    EXPECT_EQ(textOf(back.getTreePtr()), textOf(made.getTreePtr()));

    // Without a list node only the text changes.
    metaObjectC textOnly = parsed("DOCATTR");
    mDocumentAttrC plain(textOnly.getTreePtr(), 0);
    // Without a DOCCLASSIFYLIST node, both setters change only the text and append no node.
    plain.setClassificationList(made);
    EXPECT_EQ(childKeys(textOnly), "CLASSIFICATIONINFO");
    plain.setClassificationInfo(mzComStringC("DOCCLASSIFYLIST"));
    EXPECT_EQ(childKeys(textOnly), "CLASSIFICATIONINFO");
}

TEST(MetaDocClassify, ATextThatIsNoClassificationListAppendsNothing) {
    struct caseS {
        const char* what;
        const char* text;
        const char* list;  // the list appended, as text; "" for none
    };
    // Malformed text, empty text and another root append nothing. For a list followed by more,
    // only the list is appended and the trailer is dropped.
    const caseS cases[] = {
        {"malformed", "DOCCLASSIFYLIST { DOCCLASSIFYINFO {", ""},
        {"empty", "", ""},
        {"another root", "OTHER { DOCCLASSIFYINFO }", ""},
        {"a list and more", "DOCCLASSIFYLIST { DOCCLASSIFYINFO } TRAILER { 1 }", "DOCCLASSIFYLIST { DOCCLASSIFYINFO }"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        metaObjectC tree = parsed("DOCATTR");
        mDocumentAttrC attributes(tree.getTreePtr(), 0);
        setTypedProperty<metaObjStrC>(attributes, "CLASSIFICATIONINFO", mzComStringC(c.text));
        int live = liveNodes();
        // Three reads check that repeated failed parses neither append a node nor leave parsed
        // nodes alive.
        for (int read = 0; read < 3; ++read) attributes.getClassificationList();
        metaTreePtrT appended = attributes.findChild(mzComStringC("DOCCLASSIFYLIST"));
        if (*c.list) {
            EXPECT_EQ(textOf(appended), c.list);
            EXPECT_EQ(childKeys(tree), "CLASSIFICATIONINFO DOCCLASSIFYLIST");
        } else {
            EXPECT_EQ(childKeys(tree), "CLASSIFICATIONINFO");
            EXPECT_FALSE(attributes.getClassificationList().isValid());
            EXPECT_EQ(liveNodes(), live);  // nothing parsed was left over
        }
    }
}
