// Shell documents: the search by CAD identity, the file look-up, the
// default name with its variable references, variants and variable sets.
#include <gtest/gtest.h>
#include <windows.h>

#include <string>

#include "metaTestHelpers.h"
#include "pShell.h"

using metatest::childKeys;
using metatest::liveNodes;
using metatest::parsed;
using metatest::textOf;

namespace {

std::string identOf(const pShellDocBaseC& document) {
    if (!document.isValid()) return "<none>";
    return metatest::textOf(document.getTreePtr());
}

// A document with a default name template and the given current variables.
metaObjectC named(const char* defaultNb, const char* variables) {
    std::string text = std::string("DOCUMENT { DEFAULTNB { \"") + defaultNb + "\" } CURVARSET { " + variables + " } }";
    return parsed(text.c_str());
}

std::string var(const char* name, const char* value) {
    return std::string("VAR { VARNAME { \"") + name + "\" } VARVALUE { \"" + value + "\" } }";
}

}  // namespace

TEST(MetaShell, TheCadIdentitySearchIsDepthFirstAndCaseSensitive) {
    const char* tree =
        "DOCUMENT { CADIDENT { \"root\" } MEMBERS {"
        " DOCUMENT { CADIDENT { \"A\" } MEMBERS { DOCUMENT { CADIDENT { \"X\" } } } }"
        " DOCUMENT { MEMBERS { DOCUMENT { CADIDENT { \"abc\" } } } }"
        " DOCUMENT { CADIDENT { \"X\" } }"
        " DOCUMENT { CADIDENT { \"root\" } } } }";
    struct caseS {
        const char* ident;
        const char* found;  // the found document as text
    };
    const caseS cases[] = {
        {"root", "root"},  // the document itself before a member with the same identity
        {"X", "DOCUMENT { CADIDENT { \"X\" } }"},
        {"abc", "DOCUMENT { CADIDENT { \"abc\" } }"},
        {"ABC", "<none>"},
        {"", "DOCUMENT { MEMBERS { DOCUMENT { CADIDENT { \"abc\" } } } CADIDENT }"},  // the first without one
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.ident);
        metaObjectC root = parsed(tree);
        pShellDocBaseC document(root.getTreePtr(), 0);
        pShellDocBaseC found = document.findByCadIdent(mzComStringC(c.ident));
        if (std::string(c.found) == "root")
            EXPECT_EQ(found.getTreePtr(), root.getTreePtr());
        else
            EXPECT_EQ(identOf(found), c.found);
    }

    // A member's members come before the next member; every document
    // visited gains a CADIDENT and none gains MEMBERS.
    metaObjectC root = parsed(
        "DOCUMENT { MEMBERS { DOCUMENT { CADIDENT { \"A\" } MEMBERS { DOCUMENT { CADIDENT { \"m\" } } } }"
        " DOCUMENT { CADIDENT { \"m\" } NOTE } DOCUMENT } }");
    pShellDocBaseC document(root.getTreePtr(), 0);
    EXPECT_EQ(identOf(document.findByCadIdent(mzComStringC("m"))), "DOCUMENT { CADIDENT { \"m\" } }");
    EXPECT_FALSE(document.findByCadIdent(mzComStringC("none")).isValid());
    EXPECT_EQ(textOf(root.getTreePtr()),
              "DOCUMENT { MEMBERS { DOCUMENT { CADIDENT { \"A\" } MEMBERS { DOCUMENT { CADIDENT { \"m\" } } } }"
              " DOCUMENT { CADIDENT { \"m\" } NOTE } DOCUMENT { CADIDENT } } CADIDENT }");
    EXPECT_FALSE(pShellDocBaseC().findByCadIdent(mzComStringC("")).isValid());
}

TEST(MetaShell, DeeplyNestedMembersAreSearchedWithoutRunningOutOfStack) {
    // Built from the inside out: each level is the only member of the next.
    metaObjectC inner = parsed("DOCUMENT { CADIDENT { \"deep\" } }");
    metaTreePtrT chain = inner.copyNode(1);
    for (int i = 0; i < 3000; ++i) {
        metaObjectC level(mzComStringC("DOCUMENT"), 0);
        metaObjectC(level.appendNewChild(mzComStringC("MEMBERS")), 0).appendChild(chain, 0);
        chain = level.getTreePtr();
    }
    metaObjectC root(chain, 1);

    // On a thread with a small stack, which a search that recursed once per
    // level would overflow.
    struct searchS {
        metaTreePtrT root;
        std::string found;
        static DWORD WINAPI run(void* p) {
            searchS* search = static_cast<searchS*>(p);
            pShellDocBaseC document(search->root, 0);
            search->found = document.findByCadIdent(mzComStringC("deep")).getCadIdent().toStdString();
            return 0;
        }
    } search{root.getTreePtr(), ""};
    HANDLE thread =
        CreateThread(nullptr, 128 * 1024, &searchS::run, &search, STACK_SIZE_PARAM_IS_A_RESERVATION, nullptr);
    ASSERT_NE(thread, nullptr);
    WaitForSingleObject(thread, INFINITE);
    DWORD code = 1;
    GetExitCodeThread(thread, &code);
    CloseHandle(thread);
    EXPECT_EQ(code, 0u);
    EXPECT_EQ(search.found, "deep");
}

TEST(MetaShell, FilesAreFoundWithEitherSeparatorAndAnyLetterCase) {
    const char* tree =
        "DOCUMENT { USEDFILES { \"c:/parts/a.prt\" \"C:\\\\x\\\\b.asm\" \"c:/both.par\" }"
        " WANTFILES { \"D:\\\\Want\\\\w.dft\" \"C:/BOTH.PAR\" } }";
    struct caseS {
        const char* name;
        const char* found;
    };
    const caseS cases[] = {
        {"C:\\Parts\\A.PRT", "c:/parts/a.prt"},
        {"c:/x/B.ASM", "C:/x/b.asm"},
        {"d:/want/W.dft", "D:/Want/w.dft"},
        {"C:\\Both.par", "c:/both.par"},  // USEDFILES first
        {"c:/parts", ""},
        {"", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        metaObjectC root = parsed(tree);
        pShellDocBaseC document(root.getTreePtr(), 0);
        EXPECT_EQ(document.findFile(mzComStringC(c.name)).toStdString(), c.found);
    }

    // The empty name looks at nothing; any other name creates the lists.
    metaObjectC bare = parsed("DOCUMENT");
    pShellDocBaseC document(bare.getTreePtr(), 0);
    document.findFile(mzComStringC(""));
    EXPECT_EQ(childKeys(bare), "");
    document.findFile(mzComStringC("a.prt"));
    EXPECT_EQ(childKeys(bare), "USEDFILES WANTFILES");
}

TEST(MetaShell, TheDefaultNameReplacesEveryReferenceByItsCurrentValue) {
    struct caseS {
        const char* defaultNb;
        std::string variables;
        const char* name;
    };
    const caseS cases[] = {
        {"M$D.x$L.", var("D", "10") + var("L", "50"), "M10x50"},
        {"A$B.C", var("B", "x"), "AxC"},
        {"A$Z.C", var("B", "x"), "AC"},
        {"A$B", var("B", "x"), "A$B"},
        {"A$.C", var("", "e"), "AeC"},
        {"$b.", var("B", "upper"), "upper"},
        {"$A.", var("A", "$B.") + var("B", "done"), "done"},  // a value put in is scanned again
        {"$B.$A.", var("A", "1") + var("B", "1$A"), "1"},     // then "$A$A.": "A$A" is no variable
        {"", var("B", "x"), ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.defaultNb);
        metaObjectC root = named(c.defaultNb, c.variables.c_str());
        pShellDocBaseC document(root.getTreePtr(), 0);
        EXPECT_EQ(document.resolveDefaultName().toStdString(), c.name);
    }

    // Without CURVARSET every reference goes and an empty set is left.
    metaObjectC root = parsed("DOCUMENT { DEFAULTNB { \"P$D.-$L.\" } }");
    pShellDocBaseC document(root.getTreePtr(), 0);
    EXPECT_EQ(document.resolveDefaultName().toStdString(), "P-");
    EXPECT_EQ(childKeys(root), "DEFAULTNB CURVARSET");
}

TEST(MetaShell, ValuesReferringToThemselvesOrEachOtherEnd) {
    const std::string cases[] = {
        var("A", "$A."), var("A", "$B.") + var("B", "$A."), var("A", "x$A.$A."),  // grows with every round
    };
    for (const auto& variables : cases) {
        SCOPED_TRACE(variables);
        metaObjectC root = named("N$A.", variables.c_str());
        pShellDocBaseC document(root.getTreePtr(), 0);
        std::string name = document.resolveDefaultName().toStdString();
        // The text stands as far as the bounded replacements got.
        EXPECT_EQ(name.substr(0, 1), "N");
        EXPECT_NE(name.find('$'), std::string::npos);
        EXPECT_LT(name.size(), size_t(6 * pShellDocBaseC::kMaxNameReferences));
    }
}

TEST(MetaShell, AVariantIsAddedOnceAndMovesToTheEndWhenReplaced) {
    metaObjectC root = parsed("DOCUMENT { CADIDENT { \"c\" } }");
    pShellDocBaseC document(root.getTreePtr(), 0);
    int live = liveNodes();
    pShellVariantC first = document.addVariant(mzComStringC("L"), mzComStringC("50"), 0);
    pShellVariantC again = document.addVariant(mzComStringC("L"), mzComStringC("50"), 0);
    EXPECT_EQ(again.getTreePtr(), first.getTreePtr());
    EXPECT_EQ(textOf(root.getTreePtr()),
              "DOCUMENT { CADIDENT { \"c\" } VARIANT { VARNAME { \"L\" } VARVALUE { \"50\" } } }");
    EXPECT_EQ(liveNodes(), live + 5);  // the variant's nodes; the pattern is gone

    // Another value is another variant.
    document.addVariant(mzComStringC("L"), mzComStringC("60"), 0);
    EXPECT_EQ(childKeys(root), "CADIDENT VARIANT VARIANT");

    // Replacing: the matching variant loses its extra children and moves last.
    metaObjectC other =
        parsed("DOCUMENT { VARIANT { VARNAME { \"L\" } VARVALUE { \"50\" } EXTRA { 1 } } CADIDENT { \"c\" } }");
    pShellDocBaseC replaced(other.getTreePtr(), 0);
    pShellVariantC moved = replaced.addVariant(mzComStringC("L"), mzComStringC("50"), 1);
    EXPECT_EQ(textOf(other.getTreePtr()),
              "DOCUMENT { CADIDENT { \"c\" } VARIANT { VARNAME { \"L\" } VARVALUE { \"50\" } } }");
    EXPECT_TRUE(moved.isVariant());
    EXPECT_EQ(moved.getValueAsDouble(), 50.0);

    // A node of another key with the same fields is no variant.
    metaObjectC lookalike = parsed("DOCUMENT { VAR { VARNAME { \"L\" } VARVALUE { \"50\" } } }");
    pShellDocBaseC withVar(lookalike.getTreePtr(), 0);
    withVar.addVariant(mzComStringC("L"), mzComStringC("50"), 0);
    EXPECT_EQ(childKeys(lookalike), "VAR VARIANT");
    EXPECT_FALSE(pShellDocBaseC().addVariant(mzComStringC("L"), mzComStringC("50"), 0).isValid());
}

TEST(MetaShell, VariableSetsFindByNameIgnoringCaseAndReadNumbersWithEitherSeparator) {
    metaObjectC root = parsed(
        "CURVARSET { VAR { VARNAME { \"D\" } VARVALUE { \"1,5\" } } NOTE"
        " VAR { VARNAME { \"d\" } VARVALUE { \"2.25\" } } VAR { VARNAME { \"T\" } VARVALUE { \"M8\" } }"
        " VAR { VARNAME { 4 } VARVALUE { 5 } } }");
    pShellCurVarSetC set(root.getTreePtr(), 0);
    ASSERT_EQ(set.getCount(), 4);
    EXPECT_EQ(set.findByName(mzComStringC("d")).getValueAsDouble(), 1.5);
    EXPECT_EQ(set.getAt(1).getValueAsDouble(), 2.25);
    EXPECT_EQ(set.findByName(mzComStringC("T")).getValueAsDouble(), 0.0);
    EXPECT_FALSE(set.getAt(-1).isValid());
    EXPECT_FALSE(set.getAt(set.getCount()).isValid());

    // A number where a string belongs reads empty and is not overwritten.
    pShellVarValueC numeric = set.getAt(3);
    EXPECT_EQ(numeric.getName().toStdString(), "");
    numeric.setValue(mzComStringC("6"));
    EXPECT_EQ(textOf(numeric.getTreePtr()), "VAR { VARNAME { 4 } VARVALUE { 5 } }");

    // findOrAdd appends an unnamed variable each time it finds nothing.
    pShellVarValueC x = set.findOrAdd(mzComStringC("X"));
    EXPECT_EQ(childKeys(x), "");
    set.findOrAdd(mzComStringC("X"));
    EXPECT_EQ(set.getCount(), 6);
    EXPECT_EQ(set.findOrAdd(mzComStringC("t")).getTreePtr(), set.getAt(2).getTreePtr());

    // The description sets work alike wherever their node is.
    metaObjectC descriptions = parsed("DESCS { VAR { VARNAME { \"Len\" } VARVALUE { \"10\" } } }");
    pShellVarDescSetC descs(descriptions.getTreePtr(), 0);
    EXPECT_EQ(descs.findByName(mzComStringC("LEN")).getValue().toStdString(), "10");

    // Variants are told by their key.
    pShellVariantC made = pShellVariantC::create(1);
    EXPECT_TRUE(made.isVariant());
    EXPECT_FALSE(pShellVariantC::isVariant(set.getTreePtr()));
    EXPECT_FALSE(pShellVariantC::isVariant(metaTreePtrT()));
}
