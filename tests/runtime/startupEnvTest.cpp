// The start-up resolver: reference syntax, the six variable sources and
// their order, the start.env reader (sections, conditions, includes, long
// lines), the search for start.env, and the bounds that stop cycles. Every
// case that reads tables asks a copy of the start-up probe placed in its
// fixture directory, which searches start.env from there as a library of
// the catalog does.

#include <windows.h>

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "startupEnvInternal.h"
#include "startupFixtures.h"
#include "testSupport.h"

using namespace startupfixtures;
using testsupport::narrow;

namespace {

const std::string longLine = "LONG=" + std::string(1018, 'a') + "TAIL=" + std::string(972, 'b');

// The catalog of most resolver tests: a start.env with every kind of line,
// an include chain that includes itself, and a marker file for exists.
std::wstring mainFixture(const std::wstring& name) {
    std::wstring dir = fixtureDir(name);
    makeDirectories(dir + L"\\inc");
    writeFile(dir + L"\\marker.txt", "x");
    writeFile(dir + L"\\start.env",
              "; the catalog of the resolver tests\n"
              "# another comment\n"
              "[environs]\n"
              "TARVENN=C:/x\n"
              "PATH=$PATH;C:/a\n"
              "BOTH=from-startenv\n"
              "VXNAME = value\n"
              "CYC_A=$CYC_B\n"
              "CYC_B=$CYC_A\n"
              "SELFCASE=$selfcase!\n"
              "WITHNOEQUALS\n"
              "=nameless\n"
              "\n"
              "REDEFINED=first\n"
              "REDEFINED=second\n"
              "[environs(VELARIX_UNSET_VARIABLE=x)]\n"
              "INACTIVE=1\n"
              "  [environs]\n"
              "AFTERBLANKS=1\n"
              "[ENVIRONS]\r\n"
              "CAPS=1\r\n"
              "[exists($DirOfThisFile/marker.txt)]\n"
              "EXISTS_YES=1\n"
              "[exists($DirOfThisFile/absent.txt)]\n"
              "EXISTS_NO=1\n"
              "[exists($DirOfThisFile/marker.txt]\n"
              "EXISTS_NOCLOSE=1\n"
              "[include($DirOfThisFile/inc/more.env)]\n"
              "AFTERINCLUDE=1\n"
              "[include($DirOfThisFile/inc/missing.env)]\n"
              "[environs]\n"
              "LATE=$INCVAR-late\n" +
                  longLine + "\n");
    writeFile(dir + L"\\inc\\more.env",
              "[environs]\n"
              "INCVAR=inc\n"
              "[include($DirOfThisFile/inc/more.env)]\n"
              "[include($DirOfThisFile/inc/other.env)]\n"
              "[environs]\n"
              "INC_AFTER=1\n");
    writeFile(dir + L"\\inc\\other.env",
              "[include($DirOfThisFile/inc/more.env)]\n"
              "[environs]\n"
              "OTHER=1\n");
    return dir;
}

struct resolveCaseS {
    const wchar_t* text;
    unsigned sources;
    std::wstring expected;
};

void expectResolves(const startupProbeC& probe, const std::vector<resolveCaseS>& cases) {
    for (const auto& c : cases)
        EXPECT_EQ(narrow(probe.resolve(c.text, c.sources)), narrow(c.expected))
            << "text " << narrow(c.text) << ", sources " << c.sources;
}

}  // namespace

TEST(StartupResolver, ExpandsReferencesFromTheStartEnvAndOverrideTables) {
    std::wstring dir = mainFixture(L"resolver-main");
    const std::string ascii = testsupport::readFileBytes(dir + L"\\start.env");
    std::string utf16 = "\xFF\xFE";
    for (char c : ascii) utf16 += std::string{c, '\0'};
    // The same file as 8-bit text and as an editor saves it in Unicode.
    const struct {
        const char* name;
        std::string bytes;
    } encodings[] = {
        {"8-bit", ascii}, {"UTF-8 with its mark", "\xEF\xBB\xBF" + ascii}, {"UTF-16 with its mark", utf16}};
    for (const auto& encoding : encodings) {
        SCOPED_TRACE(encoding.name);
        ASSERT_TRUE(writeFile(dir + L"\\start.env", encoding.bytes));
        startupProbeC probe(dir);
        ASSERT_TRUE(probe.loaded()) << narrow(probe.path());
        probe.setOverride(L"BOTH", L"from-override");

        expectResolves(probe, {
            // Every reference form, and forms that are no reference.
            {L"$TARVENN/bin/x86/64", 127, L"C:/x/bin/x86/64"},
            {L"$(TARVENN)/bin/x86/64", 127, L"C:/x/bin/x86/64"},
            {L"${TARVENN}/bin/x86/64", 127, L"C:/x/bin/x86/64"},
            {L"%TARVENN%/bin/x86/64", 127, L"C:/x/bin/x86/64"},
            {L"$(TARVENN}/bin/x86/64", 127, L"$(TARVENN}/bin/x86/64"},
            {L"${TARVENN)/bin", 127, L"${TARVENN)/bin"},
            {L"$(TARVENN", 127, L"$(TARVENN"},
            {L"cost 5$", 127, L"cost 5$"},
            {L"50% of it", 127, L"50% of it"},
            {L"%%, $ and $()", 127, L"%%, $ and $()"},
            // Names ignore case in every source.
            {L"$tarvenn", 127, L"C:/x"},
            {L"%TarVenn%", 127, L"C:/x"},
            // Each reference is replaced where it stands, even when an unknown
            // reference before it starts with the same text.
            {L"$TARVENNX and $TARVENN", 127, L"$TARVENNX and C:/x"},
            {L"$TARVENN$TARVENN", 127, L"C:/xC:/x"},
            // A self-reference in the same case is dropped; the start-up table
            // comes before the process environment's PATH.
            {L"$PATH", 127, L";C:/a"},
            // The override table comes first; with only the start-up source
            // selected the start.env value is found.
            {L"$BOTH", 127, L"from-override"},
            {L"$BOTH", 0x10, L"from-startenv"},
            {L"$TARVENN", 0x01, L"$TARVENN"},
            {L"$REDEFINED", 0x10, L"second"},
            // Blanks around "=" belong to the name and the value.
            {L"%VXNAME %", 0x10, L" value"},
            {L"$VXNAME", 0x10, L"$VXNAME"},
            // Lines without "=" or without a name define nothing.
            {L"$WITHNOEQUALS", 0x10, L"$WITHNOEQUALS"},
            // Sections: capitals open one, leading blanks and an inactive
            // condition do not; exists tests the expanded path.
            {L"$CAPS", 0x10, L"1"},
            {L"$INACTIVE", 0x10, L"$INACTIVE"},
            {L"$AFTERBLANKS", 0x10, L"$AFTERBLANKS"},
            {L"$EXISTS_YES", 0x10, L"1"},
            {L"$EXISTS_NO", 0x10, L"$EXISTS_NO"},
            {L"$EXISTS_NOCLOSE", 0x10, L"$EXISTS_NOCLOSE"},
            // Includes, also of a file that includes itself and one that
            // includes it back; lines after an include header until the next
            // section are skipped; a missing include is skipped.
            {L"$INCVAR", 0x10, L"inc"},
            {L"$INC_AFTER", 0x10, L"1"},
            {L"$OTHER", 0x10, L"1"},
            {L"$AFTERINCLUDE", 0x10, L"$AFTERINCLUDE"},
            {L"$LATE", 0x10, L"inc-late"},
            // A 2000-character line is read as two lines.
            {L"$LONG", 0x10, std::wstring(1018, L'a')},
            {L"$TAIL", 0x10, std::wstring(972, L'b')},
            {L"$DirOfThisFile", 0x10, withSlashes(dir)},
            // Cycles end: a reference to a variable whose expansion is under way
            // stays unresolved, after which the self-reference rule drops it.
            {L"[$CYC_A]", 127, L"[]"},
            {L"[$CYC_B]", 127, L"[]"},
            {L"$SELFCASE", 127, L"$selfcase!"},
            // The operating-system table.
            {L"$OSNAME-$OSSIZE.$OSDLLEXT", 0x01, L"x86-64.dll"},
        });
    }
}

TEST(StartupResolver, OverrideAndOperatingSystemTablesKeepTheLastDefinition) {
    startupProbeC probe(fixtureDir(L"resolver-empty"));
    ASSERT_TRUE(probe.loaded()) << narrow(probe.path());
    probe.setOverride(L"VX_OVER", L"one");
    probe.setOverride("vx_over", "two");
    probe.setOverride("VX_LONGOVER", std::string(1500, 'o').c_str());
    // The fixed operating-system values replace earlier sets at the first use.
    probe.setOsValue(L"OSNAME", L"other");
    probe.setOsValue("VX_OS", "own");
    expectResolves(probe, {
        {L"$VX_OVER", 0x20, L"two"},
        {L"$VX_OVER", 0x1F, L"$VX_OVER"},
        {L"$VX_LONGOVER", 0x20, std::wstring(1023, L'o')},
        {L"$OSNAME/$VX_OS", 0x01, L"x86/own"},
    });
    probe.setOsValue(L"OSNAME", L"later");
    EXPECT_EQ(narrow(probe.resolve(L"$OSNAME", 0x01)), "later");
}

TEST(StartupResolver, ConditionalSectionsMatchTheEnvironmentValue) {
    std::wstring dir = fixtureDir(L"resolver-conditions");
    writeFile(dir + L"\\start.env",
              "[environs(VELARIX_MODE=*test*)]\nM_CONTAINS=1\n"
              "[environs(VELARIX_MODE=test*)]\nM_BEGINS=1\n"
              "[environs(VELARIX_MODE=*ing)]\nM_ENDS=1\n"
              "[environs(VELARIX_MODE=Testing)]\nM_EQUALS=1\n"
              "[environs(VELARIX_MODE=*)]\nM_ANY=1\n"
              "[environs(VELARIX_MODE=)]\nM_EMPTY=1\n"
              "[environs(VELARIX_MODE=te*ng)]\nM_LITERAL=1\n"
              "[environs(=testing)]\nM_NONAME=1\n"
              "[environs(VELARIX_MODE=testing]\nM_NOCLOSE=1\n"
              "[environs(VELARIX_MODE)]\nM_NOEQUALS=1\n");
    const std::vector<std::wstring> names = {L"M_CONTAINS", L"M_BEGINS", L"M_ENDS",   L"M_EQUALS", L"M_ANY",
                                             L"M_EMPTY",    L"M_LITERAL", L"M_NONAME", L"M_NOCLOSE", L"M_NOEQUALS"};
    struct rowS {
        const wchar_t* mode;  // null: not set
        std::vector<std::wstring> active;
    };
    const std::vector<rowS> rows = {
        {L"unit-TEST-run", {L"M_CONTAINS", L"M_ANY", L"M_EMPTY"}},
        {L"testing", {L"M_CONTAINS", L"M_BEGINS", L"M_ENDS", L"M_EQUALS", L"M_ANY", L"M_EMPTY"}},
        {L"singing", {L"M_ENDS", L"M_ANY", L"M_EMPTY"}},
        {L"TE*NG", {L"M_LITERAL", L"M_ANY", L"M_EMPTY"}},
        {nullptr, {L"M_ANY", L"M_EMPTY"}},
    };
    for (const auto& row : rows) {
        envVarC mode(L"VELARIX_MODE", row.mode);
        startupProbeC probe(dir);
        ASSERT_TRUE(probe.loaded()) << narrow(probe.path());
        for (const auto& name : names) {
            bool expected = false;
            for (const auto& a : row.active) expected = expected || a == name;
            std::wstring reference = L"$" + name;
            EXPECT_EQ(probe.resolve(reference, 0x10), expected ? L"1" : reference)
                << narrow(name) << " with VELARIX_MODE=" << (row.mode ? narrow(row.mode) : "(unset)");
        }
    }
}

TEST(StartupResolver, FindsTheNearestStartEnvAndTheInstallDirectorysOne) {
    // The search starts beside the library and walks up to the first
    // start.env found; TARVENN_INSTALLDIR of that file (not of the process
    // environment) names a file path whose last component is removed, so a
    // trailing separator searches inside the directory itself. The install
    // directory's file is read after the first one into the same table.
    // Every file tells where it lies.
    struct rowS {
        const wchar_t* library;         // directory of the probe, relative to the fixture
        const wchar_t* fileInstallDir;  // TARVENN_INSTALLDIR in a's start.env, relative; null: none
        const wchar_t* envInstallDir;   // the same in the process environment
        const wchar_t* where;           // the file read last
        const wchar_t* dirOfThisFile;   // its directory, relative to the fixture
        const wchar_t* later;           // what only the install directory's file defines
    };
    const std::vector<rowS> rows = {
        {L"\\a", nullptr, nullptr, L"a", L"\\a", L"$LATER"},
        {L"\\a\\b\\c", nullptr, nullptr, L"a", L"\\a", L"$LATER"},
        {L"\\a\\b\\c", L"\\inst\\", nullptr, L"inst", L"\\inst", L"2"},
        {L"\\a\\b\\c", L"\\inst", nullptr, L"top", L"", L"$LATER"},
        {L"\\a\\b\\c", nullptr, L"\\inst\\", L"a", L"\\a", L"$LATER"},
    };
    int n = 0;
    for (const auto& row : rows) {
        std::wstring dir = fixtureDir(L"resolver-walk" + std::to_wstring(++n));
        SCOPED_TRACE("library in " + narrow(row.library) + ", TARVENN_INSTALLDIR " +
                     (row.fileInstallDir ? "in the file " + narrow(row.fileInstallDir) : "not in the file") +
                     (row.envInstallDir ? ", in the environment " + narrow(row.envInstallDir) : ""));
        makeDirectories(dir + L"\\a\\b\\c");
        makeDirectories(dir + L"\\inst");
        ASSERT_TRUE(writeFile(dir + L"\\start.env", "[environs]\nWHERE=top\n"));
        ASSERT_TRUE(writeFile(dir + L"\\a\\start.env",
                              "[environs]\nWHERE=a\nKEEP=a\n" +
                                  (row.fileInstallDir ? "TARVENN_INSTALLDIR=" + narrow(dir + row.fileInstallDir) + "\n"
                                                      : std::string())));
        ASSERT_TRUE(writeFile(dir + L"\\a\\b\\c\\start.env.d", "[environs]\nWHERE=c\n"));
        ASSERT_TRUE(writeFile(dir + L"\\inst\\start.env", "[environs]\nWHERE=inst\nLATER=2\n"));
        envVarC installDir(L"TARVENN_INSTALLDIR", row.envInstallDir ? (dir + row.envInstallDir).c_str() : nullptr);
        startupProbeC probe(dir + row.library);
        ASSERT_TRUE(probe.loaded()) << narrow(probe.path());
        expectResolves(probe, {
            {L"$WHERE", 0x10, row.where},
            {L"$KEEP", 0x10, L"a"},
            {L"$LATER", 0x10, row.later},
            {L"$DirOfThisFile", 0x10, withSlashes(dir + row.dirOfThisFile)},
        });
    }
}

TEST(StartupResolver, NoStartEnvWhenDisabledButOtherSourcesAnswer) {
    std::wstring dir = mainFixture(L"resolver-disabled");
    envVarC process(L"VX_PROCESS", L"from-process");
    struct rowS {
        const wchar_t* value;
        bool read;
    };
    for (const rowS& row : {rowS{L"1", false}, rowS{L"01", false}, rowS{L"0", true}, rowS{L"yes", true}}) {
        envVarC disable(L"TARVENN_NOSTARTENV", row.value);
        startupProbeC probe(dir);
        ASSERT_TRUE(probe.loaded()) << narrow(probe.path());
        probe.setOverride(L"VX_OVER", L"over");
        std::string when = "TARVENN_NOSTARTENV=" + narrow(row.value);
        EXPECT_EQ(narrow(probe.resolve(L"$TARVENN", 0x10)), row.read ? "C:/x" : "$TARVENN") << when;
        EXPECT_EQ(narrow(probe.resolve(L"$VX_PROCESS|$VX_OVER|$OSNAME", 127)), "from-process|over|x86") << when;
    }
}

namespace {

// Registry values written by a test and removed again, also when an earlier
// run left them behind.
class registryFixtureC {
public:
    ~registryFixtureC() {
        for (auto it = keys_.rbegin(); it != keys_.rend(); ++it) RegDeleteKeyW(it->first, it->second.c_str());
        for (const auto& v : values_) {
            HKEY key = nullptr;
            if (RegOpenKeyExW(v.root, v.key.c_str(), 0, KEY_SET_VALUE, &key) == ERROR_SUCCESS) {
                RegDeleteValueW(key, v.name.c_str());
                RegCloseKey(key);
            }
        }
    }

    // The default value of the catalog key of name (wow: under Wow6432Node).
    bool catalogValue(HKEY root, bool wow, const std::wstring& name, DWORD type, const void* data, DWORD bytes) {
        std::wstring key = std::wstring(wow ? L"Software\\Wow6432Node" : L"Software") + L"\\TARVENN\\PATH\\" + name;
        RegDeleteKeyW(root, key.c_str());
        HKEY handle = nullptr;
        if (RegCreateKeyExW(root, key.c_str(), 0, nullptr, 0, KEY_WRITE, nullptr, &handle, nullptr) != ERROR_SUCCESS)
            return false;
        keys_.push_back({root, key});
        LONG rc = RegSetValueExW(handle, nullptr, 0, type, static_cast<const BYTE*>(data), bytes);
        RegCloseKey(handle);
        return rc == ERROR_SUCCESS;
    }
    bool catalogString(HKEY root, bool wow, const std::wstring& name, const std::wstring& text, DWORD type = REG_SZ) {
        return catalogValue(root, wow, name, type, text.c_str(), DWORD((text.size() + 1) * sizeof(wchar_t)));
    }

    bool namedString(HKEY root, const std::wstring& key, const std::wstring& name, const std::wstring& text) {
        HKEY handle = nullptr;
        if (RegCreateKeyExW(root, key.c_str(), 0, nullptr, 0, KEY_WRITE, nullptr, &handle, nullptr) != ERROR_SUCCESS)
            return false;
        values_.push_back({root, key, name});
        LONG rc = RegSetValueExW(handle, name.c_str(), 0, REG_SZ, reinterpret_cast<const BYTE*>(text.c_str()),
                                 DWORD((text.size() + 1) * sizeof(wchar_t)));
        RegCloseKey(handle);
        return rc == ERROR_SUCCESS;
    }

private:
    struct valueS {
        HKEY root;
        std::wstring key;
        std::wstring name;
    };
    std::vector<std::pair<HKEY, std::wstring>> keys_;
    std::vector<valueS> values_;
};

}  // namespace

TEST(StartupResolver, ReadsTheCatalogRegistryKeysAndTheSystemValues) {
    startupProbeC probe(fixtureDir(L"resolver-empty"));
    ASSERT_TRUE(probe.loaded()) << narrow(probe.path());
    registryFixtureC reg;
    HKEY user = HKEY_CURRENT_USER, machine = HKEY_LOCAL_MACHINE;
    ASSERT_TRUE(reg.catalogString(user, false, L"VX_USER", L"from-user"));
    ASSERT_TRUE(reg.catalogString(user, true, L"VX_UWOW", L"from-user-wow"));
    ASSERT_TRUE(reg.catalogString(machine, false, L"VX_MACHINE", L"from-machine"));
    ASSERT_TRUE(reg.catalogString(machine, true, L"VX_MWOW", L"from-machine-wow"));
    ASSERT_TRUE(reg.catalogString(user, false, L"VX_BOTH", L"user-both"));
    ASSERT_TRUE(reg.catalogString(machine, false, L"VX_BOTH", L"machine-both"));
    ASSERT_TRUE(reg.catalogString(user, false, L"VX_MAINFIRST", L"main"));
    ASSERT_TRUE(reg.catalogString(user, true, L"VX_MAINFIRST", L"wow"));
    ASSERT_TRUE(reg.catalogString(user, false, L"VX_STR126", std::wstring(126, L'q')));
    ASSERT_TRUE(reg.catalogString(user, false, L"VX_STR127", std::wstring(127, L'q')));
    ASSERT_TRUE(reg.catalogString(user, false, L"VX_EXPAND", L"%VX_USER%+x", REG_EXPAND_SZ));
    ASSERT_TRUE(reg.catalogString(user, false, L"VX_EMPTY", L""));
    // Other types are taken as characters, never beyond the bytes returned.
    const DWORD dword = 0x00420041;
    ASSERT_TRUE(reg.catalogValue(user, false, L"VX_DWORD", REG_DWORD, &dword, sizeof dword));
    const unsigned char odd[] = {'C', 0, 'D'};
    ASSERT_TRUE(reg.catalogValue(user, false, L"VX_ODDBIN", REG_BINARY, odd, sizeof odd));
    const std::string full(254, 'A');
    ASSERT_TRUE(reg.catalogValue(user, false, L"VX_FULLBIN", REG_BINARY, full.data(), DWORD(full.size())));
    const wchar_t multi[] = L"first\0second\0";
    ASSERT_TRUE(reg.catalogValue(user, false, L"VX_MULTI", REG_MULTI_SZ, multi, sizeof multi));
    ASSERT_TRUE(reg.namedString(user, L"Environment", L"VX_ENVKEY", L"from-environment-key"));

    wchar_t windowsDir[MAX_PATH] = {};
    GetWindowsDirectoryW(windowsDir, MAX_PATH);
    expectResolves(probe, {
        {L"$VX_USER", 0x02, L"from-user"},
        {L"$VX_UWOW", 0x02, L"from-user-wow"},
        {L"$VX_MACHINE", 0x04, L"from-machine"},
        {L"$VX_MACHINE", 0x02, L"$VX_MACHINE"},
        {L"$VX_MWOW", 0x04, L"from-machine-wow"},
        {L"$VX_USER", 0x04, L"$VX_USER"},
        {L"$VX_BOTH", 127, L"user-both"},
        {L"$VX_BOTH", 0x04, L"machine-both"},
        {L"$vx_mainfirst", 0x02, L"main"},
        {L"$VX_STR126", 0x02, std::wstring(126, L'q')},
        {L"$VX_STR127", 0x02, L"$VX_STR127"},
        {L"$VX_EXPAND", 0x02, L"from-user+x"},
        {L"$VX_EMPTY", 127, L"$VX_EMPTY"},
        {L"$VX_DWORD", 0x02, L"AB"},
        {L"$VX_ODDBIN", 0x02, L"C"},
        {L"$VX_FULLBIN", 0x02, std::wstring(127, wchar_t(0x4141))},
        {L"$VX_MULTI", 0x02, L"first"},
        {L"$VX_ENVKEY", 0x08, L"from-environment-key"},
        {L"$VX_ENVKEY", 0x02, L"$VX_ENVKEY"},
        {L"$systemroot", 0x08, windowsDir},
    });
    std::wstring temp = probe.resolve(L"$SystemTemp", 0x08);
    ASSERT_FALSE(temp.empty());
    EXPECT_EQ(temp.back(), L'\\');
    EXPECT_NE(probe.resolve(L"$UserAppData", 0x08), L"$UserAppData");
}

TEST(StartupResolver, TokenizerReportsReferencesInOrder) {
    auto refs = tokenizeReferences(L"a$B_1-%c d%$(E)${F}$");
    ASSERT_EQ(refs.size(), 4u);
    EXPECT_EQ(narrow(refs[0].text), "$B_1");
    EXPECT_EQ(narrow(refs[0].name), "B_1");
    EXPECT_EQ(refs[0].position, 1u);
    EXPECT_EQ(narrow(refs[1].text), "%c d%");
    EXPECT_EQ(narrow(refs[1].name), "c d");
    EXPECT_EQ(narrow(refs[2].text), "$(E)");
    EXPECT_EQ(narrow(refs[3].text), "${F}");
    auto bare = tokenizeReferences(L"$-x");
    ASSERT_EQ(bare.size(), 1u);
    EXPECT_EQ(narrow(bare[0].text), "$");
    EXPECT_TRUE(bare[0].name.empty());
}
