// Extended attributes: value texts by kind, the lookup by name, the
// language lists with their fallback, and the variables of an identifier
// text.
#include <gtest/gtest.h>

#include <string>

#include "mExtAttr.h"
#include "metaTestHelpers.h"

using metatest::childKeys;
using metatest::parsed;
using metatest::textOf;

namespace {

metaTreePtrT childWithKey(metaTreePtrT node, const char* key) {
    return metaObjectC(node, 0).findChild(mzComStringC(key));
}

std::string valueOf(const mExtAttrBaseC& attribute) {
    if (!attribute.isValid()) return "<none>";
    return attribute.getValueText().toStdString();
}

}  // namespace

TEST(MetaExtAttr, TheValueTextIsWrittenByTheKindRegisteredForTheNodesKey) {
    struct caseS {
        const char* tree;
        const char* text;
    };
    const caseS cases[] = {
        {"EXTATTRSTR { NAME { \"a\" } VALUE { \"steel\" } }", "steel"},
        {"EXTATTRVAL { NAME { \"w\" } VALUE { 2.5 } }", "2.5"},
        {"EXTATTRVAL { NAME { \"w\" } VALUE { 0.30000000000000004 } }", "0.3"},
        {"EXTATTRVAL { NAME { \"w\" } VALUE { 1e20 } }", "1e+20"},
        {"EXTATTRVAL { NAME { \"w\" } VALUE { \"2.5\" } }", "0"},
        {"EXTATTRVAR { NAME { \"v\" } VALUE { \"L=50\" } }", "L=50"},
        {"EXTATTRFOO { NAME { \"a\" } VALUE { \"x\" } }", ""},
        {"\"no key\"", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.tree);
        metaObjectC tree = parsed(c.tree);
        // Seen through the interface, as a list hands attributes out.
        mExtAttrBaseC generic(tree.getTreePtr(), 0);
        EXPECT_EQ(generic.getValueText().toStdString(), c.text);
    }
    EXPECT_EQ(mExtAttrBaseC().getValueText().toStdString(), "");

    // A typed view gives the same text, and the number kind its number.
    metaObjectC number = parsed("EXTATTRVAL { NAME { \"w\" } VALUE { 2.5 } }");
    mExtAttrValC typed(number.getTreePtr(), 0);
    int found = 0;
    EXPECT_EQ(typed.getValue(&found), 2.5);
    EXPECT_EQ(found, 1);
    EXPECT_EQ(typed.getValueText().toStdString(), "2.5");
}

TEST(MetaExtAttr, AttributesAreFoundByNameWithoutRegardToCaseFirstOneFirst) {
    metaObjectC tree = parsed(
        "EXTATTRLIST { MARK EXTATTRSTR { NAME { \"Color\" } VALUE { \"red\" } }"
        " EXTATTRVAL { NAME { \"COLOR\" } VALUE { 3 } } EXTATTRSTR { NAME { \"size\" } VALUE { \"M\" } } }");
    mExtAttrListC list(tree.getTreePtr(), 0);

    EXPECT_EQ(valueOf(list.findAttribute(mzComStringC("color"))), "red");
    EXPECT_EQ(valueOf(list.findAttribute(mzComStringC("SIZE"))), "M");
    EXPECT_EQ(valueOf(list.findAttribute(mzComStringC("colour"))), "<none>");
    EXPECT_EQ(valueOf(mExtAttrListC().findAttribute(mzComStringC("color"))), "<none>");
    // Every child is read as an attribute: the marker passed gained a NAME.
    EXPECT_EQ(childKeys(list.getChildAt(0)), "NAME");

    // Appended attributes are found like parsed ones.
    mExtAttrStrC added(list.appendAttribute(mExtAttrStrC::typeKey()), 0);
    added.setName(mzComStringC("Finish"));
    added.setValue(mzComStringC("matt"));
    EXPECT_EQ(valueOf(list.findAttribute(mzComStringC("FINISH"))), "matt");
}

TEST(MetaExtAttr, TheLanguageSelectionFallsBackToDefaultAndThenToTheOwnersList) {
    const char* owner =
        "DOC { EXTATTRLIST { EXTATTRSTR { NAME { \"owner\" } VALUE { \"o\" } }"
        "                    EXTATTRSTR { NAME { \"both\" } VALUE { \"o-both\" } } }"
        " EXTLANGATTR {"
        "  PAIR { ATTRLANGIDENT { \"de\" } EXTATTRLIST { EXTATTRSTR { NAME { \"de\" } VALUE { \"d\" } } } }"
        "  PAIR { ATTRLANGIDENT { \"default\" } EXTATTRLIST {"
        "    EXTATTRSTR { NAME { \"dflt\" } VALUE { \"f\" } } EXTATTRSTR { NAME { \"both\" } VALUE { \"f-both\" } } } }"
        "  PAIR { ATTRLANGIDENT { \"de\" } EXTATTRLIST { EXTATTRSTR { NAME { \"late\" } VALUE { \"l\" } } } } } }";
    struct caseS {
        const char* language;
        const char* name;
        int fallback;
        const char* value;
    };
    const caseS cases[] = {
        {"de", "de", 0, "d"},         {"de", "dflt", 1, "f"},
        {"de", "dflt", 0, "<none>"},  {"de", "owner", 1, "o"},
        {"de", "both", 1, "f-both"},  {"de", "late", 1, "<none>"},  // only the first "de" pair counts
        {"DE", "de", 0, "<none>"},                                  // identifiers compare exactly
        {"fr", "dflt", 1, "f"},       {"fr", "owner", 1, "o"},
        {"fr", "owner", 0, "<none>"}, {"de", "missing", 1, "<none>"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.language) + "/" + c.name + "/" + std::to_string(c.fallback));
        metaObjectC tree = parsed(owner);
        EXPECT_EQ(valueOf(findExtAttr(tree, mzComStringC(c.language), mzComStringC(c.name), c.fallback)), c.value);
    }

    // The list chosen for a language without a name.
    metaObjectC tree = parsed(owner);
    EXPECT_EQ(valueOf(getExtAttrListFor(tree, mzComStringC("de"), 0).findAttribute(mzComStringC("de"))), "d");
    EXPECT_EQ(valueOf(getExtAttrListFor(tree, mzComStringC("fr"), 1).findAttribute(mzComStringC("dflt"))), "f");
    EXPECT_FALSE(getExtAttrListFor(tree, mzComStringC("fr"), 0).isValid());

    // Without a "default" list the fallback goes straight to the owner's list.
    metaObjectC noDefault = parsed(
        "DOC { EXTATTRLIST { EXTATTRSTR { NAME { \"owner\" } VALUE { \"o\" } } }"
        " EXTLANGATTR { PAIR { ATTRLANGIDENT { \"de\" } EXTATTRLIST } } }");
    EXPECT_EQ(valueOf(findExtAttr(noDefault, mzComStringC("de"), mzComStringC("owner"), 1)), "o");
    EXPECT_EQ(getExtAttrListFor(noDefault, mzComStringC("fr"), 1).getTreePtr(),
              childWithKey(noDefault.getTreePtr(), "EXTATTRLIST"));
}

TEST(MetaExtAttr, LookupsCreateTheListsTheyReadAndNeverMatchAMissingIdentifier) {
    metaObjectC tree = parsed("DOC { EXTLANGATTR { NOPAIR PAIR { EXTATTRLIST } } }");
    mExtAttrLanguageListC languages = getExtAttrLanguageList(tree);
    EXPECT_FALSE(languages.findPair(mzComStringC("de")).isValid());
    // The pair without identifier gained an empty one; the other child is left.
    EXPECT_EQ(textOf(languages.getTreePtr()), "EXTLANGATTR { NOPAIR PAIR { EXTATTRLIST ATTRLANGIDENT } }");

    metaObjectC bare = parsed("DOC");
    EXPECT_EQ(valueOf(findExtAttr(bare, mzComStringC("de"), mzComStringC("x"), 1)), "<none>");
    EXPECT_EQ(childKeys(bare), "EXTLANGATTR EXTATTRLIST");
    metaObjectC bareNoFallback = parsed("DOC");
    findExtAttr(bareNoFallback, mzComStringC("de"), mzComStringC("x"), 0);
    EXPECT_EQ(childKeys(bareNoFallback), "EXTLANGATTR");
}

TEST(MetaExtAttr, VariablesComeFromTheAssignmentsAfterTheLeadingSection) {
    metaObjectC tree = parsed("EXTATTRLIST { EXTATTRSTR { NAME { \"c\" } VALUE { \"kept\" } } }");
    mExtAttrListC list(tree.getTreePtr(), 0);
    // The leading section "ID},003{X=" holds an assignment that is not read.
    list.addVariables(mzComStringC("ID},003{X=1}{A=1}{B=x\\}y} junk {A=2}{C=3}{open=4"));
    EXPECT_EQ(textOf(list.getTreePtr()),
              "EXTATTRLIST { EXTATTRSTR { NAME { \"c\" } VALUE { \"kept\" } }"
              " EXTATTRVAR { NAME { \"A\" } VALUE { \"1\" } }"
              " EXTATTRVAR { NAME { \"B\" } VALUE { \"x\\\\}y\" } } }");
    EXPECT_EQ(valueOf(list.findAttribute(mzComStringC("B"))), "x\\}y");

    // A name is anything up to "=", braces included; an existing name is
    // never overwritten, whatever its kind.
    list.addVariables(mzComStringC("{{n}=v}{C=new}"));
    EXPECT_EQ(valueOf(list.findAttribute(mzComStringC("{n}"))), "v");
    EXPECT_EQ(valueOf(list.findAttribute(mzComStringC("c"))), "kept");
}

TEST(MetaExtAttr, TheLeadingSectionEndsAfterItsLengthFieldAndNeverPastTheText) {
    struct caseS {
        const char* text;
        int length;
        const char* mValue;
    };
    const caseS cases[] = {
        {"abcdef", 0, ""},
        {"ab},003xyzREST", 10, ""},
        {"ab},000REST", 7, ""},
        {"ab},xyzREST", 5, ""},
        {"a\",002xyREST", 8, ""},
        {"a\",002xy},001zREST", 8, ""},  // the earlier separator counts
        {"{M=12}},005abcdeREST", 16, "12"},
        {"x},005{M=7}", 11, "7"},
        {"x},003{M=7}", 9, ""},  // "{M=" ends the section
        {"x},005{M=7", 10, ""},  // no "}" after "{M="
        {"ab},009xyz", 10, ""},  // the field promises more than there is
        {"ab},", 4, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(identLeadingSectionLength(mzComStringC(c.text)), c.length);
        EXPECT_EQ(identMValue(mzComStringC(c.text)).toStdString(), c.mValue);
    }

    // A section that ends at the end of the text leaves no variables.
    metaObjectC tree = parsed("EXTATTRLIST");
    mExtAttrListC list(tree.getTreePtr(), 0);
    list.addVariables(mzComStringC("ab},099{A=1}"));
    EXPECT_EQ(list.getCount(), 0);
}
