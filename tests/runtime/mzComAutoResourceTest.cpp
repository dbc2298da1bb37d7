// Resource and translation registration: the order in which the bundles and
// domains reach the engine at start and stop, engines without the
// registries, the contents of the two embedded bundles (read here with a
// reader of the test's own), and the stand-in registry's checks of the
// tables it is given.
#include "mzComAutoResource.h"

#include <windows.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <iterator>
#include <map>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include <gtest/gtest.h>

#include "engineTestHelpers.h"
#include "mzComEngine.h"
#include "mzComServerState.h"

using namespace enginetest;

namespace {

// ---------------------------------------------------------------------------
// The engine's call log, each call as "<operation> <bundle domain or
// domain> <result>".

std::string narrowed(const std::wstring& w) { return std::string(w.begin(), w.end()); }

// Maps the two embedded bundles to their domain names, so call lines compare by name rather than
// by address. Any other pointer, such as a fixture bundle, reads as "other".
std::string bundleLabel(const void* bundle) {
    if (bundle == &velarixCadLibraryBundle) return "DarOdoZiziro_do";
    if (bundle == &velarixAddinBundle) return "velarix";
    return "other";
}

// Copies the core library's log of registry calls. It reads the count once, then each entry by
// index. A read that returns nonzero ends the copy early, so the vector can be shorter than the
// count. Without both exports the test fails but goes on with an empty log.
std::vector<tcEngineCallS> engineCalls() {
    std::vector<tcEngineCallS> calls;
    auto count = standInExport<tcTestEngineCallCountF>("tcTestEngineCallCount");
    auto call = standInExport<tcTestEngineCallF>("tcTestEngineCall");
    if (!count || !call) {
        ADD_FAILURE() << "the core library offers no call log";
        return calls;
    }
    for (int i = 0, n = count(); i < n; ++i) {
        tcEngineCallS c{};
        if (call(i, &c) != 0) break;
        calls.push_back(c);
    }
    return calls;
}

std::vector<std::string> callLines() {
    std::vector<std::string> lines;
    for (const tcEngineCallS& c : engineCalls()) {
        // A call with a bundle pointer is labelled by bundleLabel, otherwise by its text narrowed
        // one code unit to one char. Only ASCII survives that intact. For example, the first start
        // yields "registerResource velarix 0".
        std::string what = c.argument ? bundleLabel(c.argument) : narrowed(c.text);
        lines.push_back(std::string(c.operation) + " " + what + " " + std::to_string(c.result));
    }
    return lines;
}

// Tests clear the log before the step whose calls they check, so calls from earlier steps do not
// appear.
void clearCalls() {
    if (auto clear = standInExport<tcTestEngineCallClearF>("tcTestEngineCallClear")) clear();
}

typedef std::vector<std::string> linesT;

// Binding the engine runs the inits; the last stop runs the dones.
void startServer() {
    // ASSERT_EQ in a void helper returns only from the helper. A failure here skips the server
    // start but does not end the calling test.
    mzComPtrT<mzIComEngine> engine;
    ASSERT_EQ(mzComGetEngineRemote(engine), 0u);
    ASSERT_EQ(mzComStartServer(1), 0u);
}
void stopServer() { ASSERT_EQ(mzComStopServer(), 0u); }

// The library's four registrations, in the order of the start-up code.
void makeRegistrations() {
    mzComAutoResource::instance();
    mzComAutoTranslator::instance();
    addinModuleResource();
    addinModuleTranslator();
}

// ---------------------------------------------------------------------------
// A reader of the resource bundle and translation catalog formats.

uint16_t be16(const unsigned char* p) { return uint16_t((p[0] << 8) | p[1]); }
// Every number in the tables is stored high byte first, so the bytes 0,0,0,8 read as 8.
uint32_t be32(const unsigned char* p) { return (uint32_t(be16(p)) << 16) | be16(p + 2); }

// Shifts in four bits per UTF-16 unit, folds the top nibble down by 23 bits and keeps 28 bits. For
// "ab": 0x61, then (0x61<<4)+0x62 = 0x672, with no top bits to fold.
uint32_t resourceNameHash(const std::u16string& name) {
    uint32_t h = 0;
    for (char16_t c : name) {
        h = (h << 4) + c;
        h ^= (h & 0xf0000000u) >> 23;
        h &= 0x0fffffffu;
    }
    return h;
}

// Shifts in each Latin-1 byte, moves any top nibble 24 bits down into the low bits and clears it
// from the top. For "a" the result is 0x61.
uint32_t catalogHash(const std::string& latin1) {
    uint32_t h = 0;
    for (unsigned char c : latin1) {
        h = (h << 4) + c;
        uint32_t g = h & 0xf0000000u;
        if (g) h ^= g >> 24;
        h &= ~g;
    }
    // A zero result is reported as 1, so the empty text hashes to 1.
    return h ? h : 1;
}

// storedHash is the value written in the table. It is kept apart from the text so it can be
// compared with a recomputed hash.
struct nameS {
    std::u16string text;
    uint32_t storedHash;
};

// A name record is a 16-bit length in UTF-16 units, a 32-bit stored hash, then the units high byte
// first from byte 6. The fixture record 0,1, 0,0,0,0x64, 0,'d' reads as text "d" with hash 0x64.
nameS nameAt(const mzResourceBundleS& b, uint32_t offset) {
    const unsigned char* p = b.names + offset;
    nameS n{u"", be32(p + 2)};
    for (uint16_t i = 0, length = be16(p); i < length; ++i) n.text += char16_t(be16(p + 6 + 2 * i));
    return n;
}

// Each node is 14 bytes: name offset at 0 and flags at 4, where 2 marks a directory. A directory
// has its child count at 6 and its first child index at 10. A file has country at 6, language at 8
// and payload offset at 10. Node 3 starts at byte 42.
const unsigned char* nodeAt(const mzResourceBundleS& b, uint32_t index) { return b.tree + 14 * size_t(index); }

struct fileS {
    std::string name;
    uint32_t storedHash;
    uint16_t flags, country, language;
    std::string data;
};

// The files of the directory "translations" in tree order.
std::vector<fileS> translationFiles(const mzResourceBundleS& b) {
    std::vector<fileS> files;
    // Node 0 is the root. Its single child must be the directory "translations".
    const unsigned char* root = nodeAt(b, 0);
    EXPECT_EQ(be16(root + 4), 2) << "the root is a directory";
    EXPECT_EQ(be32(root + 6), 1u) << "the root holds one entry";
    const unsigned char* dir = nodeAt(b, be32(root + 10));
    nameS dirName = nameAt(b, be32(dir));
    EXPECT_EQ(dirName.text, u"translations");
    EXPECT_EQ(dirName.storedHash, 0x0dfc1113u);
    EXPECT_EQ(be16(dir + 4), 2);
    // A directory's children are consecutive nodes starting at its first-child index, so node
    // first + i is child i. Each stored name hash must match the hash recomputed from the text.
    for (uint32_t i = 0, first = be32(dir + 10), n = be32(dir + 6); i < n; ++i) {
        const unsigned char* node = nodeAt(b, first + i);
        nameS name = nameAt(b, be32(node));
        EXPECT_EQ(name.storedHash, resourceNameHash(name.text));
        // A payload is a 32-bit length followed by that many bytes, and only those bytes are
        // copied. In the fixture, offset 7 gives length 1 and "x".
        const unsigned char* payload = b.payload + be32(node + 10);
        files.push_back({std::string(name.text.begin(), name.text.end()), name.storedHash, be16(node + 4),
                         be16(node + 6), be16(node + 8),
                         std::string(reinterpret_cast<const char*>(payload + 4), be32(payload))});
    }
    return files;
}

struct catalogS {
    bool valid = false;
    std::string language;
    std::string pluralRules;
    std::vector<std::pair<uint32_t, uint32_t>> hashes;  // (hash, message offset)
    std::string messages;
};

// The first 16 bytes must equal the fixed signature table. After that come sections, each a
// one-byte tag, a 32-bit length and the body. Anything malformed returns with valid still false,
// though fields filled before the failure stay set.
catalogS readCatalog(const std::string& data) {
    static const unsigned char magic[16] = {0x3c, 0xb8, 0x64, 0x18, 0xca, 0xef, 0x9c, 0x95,
                                            0xcd, 0x21, 0x1c, 0xbf, 0x60, 0xa1, 0xbd, 0xdd};
    catalogS c;
    if (data.size() < 16 || data.compare(0, 16, std::string(reinterpret_cast<const char*>(magic), 16)) != 0)
        return c;
    auto bytes = reinterpret_cast<const unsigned char*>(data.data());
    size_t at = 16;
    while (at + 5 <= data.size()) {
        unsigned tag = bytes[at];
        uint32_t length = be32(bytes + at + 1);
        at += 5;
        // A zero length, or a length running past the data, ends the parse as invalid. Here at
        // never exceeds the size, so data.size() - at cannot underflow even for a huge length.
        if (length == 0 || length > data.size() - at) return c;
        std::string section = data.substr(at, length);
        if (tag == 0xa7) {
            c.language = section;
        } else if (tag == 0x88) {
            c.pluralRules = section;
        } else if (tag == 0x69) {
            c.messages = section;
        } else if (tag == 0x42) {
            // The hash section is a run of 8-byte pairs: a hash, then a message offset into the
            // messages section. A remainder shorter than 8 bytes is skipped.
            for (size_t i = 0; i + 8 <= length; i += 8)
                c.hashes.emplace_back(be32(bytes + at + i), be32(bytes + at + i + 4));
        } else {
            // An unknown tag leaves the catalog invalid.
            return c;
        }
        at += length;
    }
    // The catalog is valid only when the sections end exactly at the data's end. One to four bytes
    // left over, too few for a section header, leave it invalid.
    c.valid = at == data.size();
    return c;
}

struct messageS {
    std::string source;  // Latin-1
    std::u16string translation;
};

// The message at offset: a translation, then comment, source text and
// context (both of the others empty), then the end tag.
messageS messageAt(const catalogS& c, uint32_t offset) {
    messageS m;
    auto p = reinterpret_cast<const unsigned char*>(c.messages.data());
    size_t at = offset;
    // Walks tagged fields until tag 1, which has no length; every other tag carries a 32-bit
    // length. Tag 3 is the translation in UTF-16, high byte first, and tag 6 the source bytes.
    // Tags 7 and 8 must be empty. Any other tag is reported but still skipped by its length.
    for (;;) {
        unsigned tag = p[at++];
        if (tag == 1) break;
        uint32_t length = be32(p + at);
        at += 4;
        if (tag == 3)
            for (uint32_t i = 0; i < length; i += 2) m.translation += char16_t(be16(p + at + i));
        else if (tag == 6)
            m.source = c.messages.substr(at, length);
        else
            EXPECT_TRUE((tag == 7 || tag == 8) && length == 0) << "tag " << tag;
        at += length;
    }
    return m;
}

// The translation of a source text found through the hash table.
std::u16string lookUp(const catalogS& c, const std::string& sourceLatin1) {
    // Scans every pair and compares the source as well, so two texts sharing a hash still resolve.
    // With no match it returns the marker "<missing>", which the tests compare against.
    uint32_t h = catalogHash(sourceLatin1);
    for (const auto& [hash, offset] : c.hashes) {
        if (hash != h) continue;
        messageS m = messageAt(c, offset);
        if (m.source == sourceLatin1) return m.translation;
    }
    return u"<missing>";
}

// The fourteen languages each bundle must hold, one file named domain_language.qm per language.
// "de" is the source language.
const char* const kLanguages[] = {"it", "tr", "pl", "en", "ja", "cz", "ko",
                                  "de", "zh_CHT", "pt", "ru", "es", "zh", "fr"};

}  // namespace

// The checks run across a full start, stop and restart of one server. Calls are cleared before
// each stop, so the stop's lines stand alone.
TEST(AutoResource, BundlesRegisterBeforeDomainsAndOnlyTheBundlesAreWithdrawn) {
    makeRegistrations();
    EXPECT_EQ(mzComAutoResource::instance(), mzComAutoResource::instance());
    EXPECT_EQ(addinModuleTranslator(), addinModuleTranslator());
    // Resources have priority 100 and translators 90. That matches the start lines: both bundles
    // register before either domain, even though makeRegistrations alternates resource and
    // translator.
    EXPECT_EQ(mzComAutoResource::instance()->eventPriority(), 100);
    EXPECT_EQ(addinModuleResource()->eventPriority(), 100);
    EXPECT_EQ(mzComAutoTranslator::instance()->eventPriority(), 90);
    EXPECT_EQ(addinModuleTranslator()->eventPriority(), 90);
    EXPECT_TRUE(callLines().empty()) << "nothing reaches the engine while the server is stopped";

    startServer();
    EXPECT_EQ(callLines(), (linesT{"registerResource DarOdoZiziro_do 0", "registerResource velarix 0",
                                   "registerDomain DarOdoZiziro_do 0", "registerDomain velarix 0"}));
    clearCalls();
    stopServer();
    // The stop withdraws the bundles in the reverse of their start order and sends nothing for the
    // domains.
    EXPECT_EQ(callLines(), (linesT{"unregisterResource velarix 0", "unregisterResource DarOdoZiziro_do 0"}));

    // A second run registers again; the domains were never withdrawn.
    clearCalls();
    startServer();
    stopServer();
    // Four registrations at the start plus two withdrawals at the stop.
    EXPECT_EQ(callLines().size(), 6u);
}

TEST(AutoResource, RegistrationsMadeWhileTheServerRunsRegisterAtOnce) {
    startServer();
    clearCalls();
    // Calling the accessor while the server runs registers the bundle at once, without waiting for
    // the next start.
    addinModuleResource();
    EXPECT_EQ(callLines(), (linesT{"registerResource velarix 0"}));
    addinModuleTranslator();
    EXPECT_EQ(callLines(), (linesT{"registerResource velarix 0", "registerDomain velarix 0"}));
    clearCalls();
    stopServer();
    EXPECT_EQ(callLines(), (linesT{"unregisterResource velarix 0"}));
}

// An engine that lacks one registry or both: the other registrations still
// happen, and nothing fails.
TEST(AutoResource, AMissingRegistryLeavesTheOtherRegistrationsIntact) {
    // Each case lists the interfaces refused and the calls expected at start and at stop. Refusing
    // the translation registry leaves only bundle calls. Refusing the resource registry leaves
    // only domain calls and nothing at stop.
    struct caseS {
        std::vector<const char*> refused;
        linesT atStart, atStop;
    };
    const caseS cases[] = {
        {{"mzITranslationRegistry"},
         {"registerResource DarOdoZiziro_do 0", "registerResource velarix 0"},
         {"unregisterResource velarix 0", "unregisterResource DarOdoZiziro_do 0"}},
        {{"mzIResourceRegistry"}, {"registerDomain DarOdoZiziro_do 0", "registerDomain velarix 0"}, {}},
        {{"mzIResourceRegistry", "mzITranslationRegistry"}, {}, {}},
    };
    makeRegistrations();
    for (const caseS& c : cases) {
        SCOPED_TRACE(c.refused.size() == 1 ? c.refused[0] : "both");
        refuseInterface(nullptr, false);
        for (const char* name : c.refused) refuseInterface(name);
        clearCalls();
        startServer();
        EXPECT_EQ(callLines(), c.atStart);
        // Running an init or done again by hand while a registry is refused must still return 0.
        // The log is cleared before the stop, so these extra calls are not counted.
        EXPECT_EQ(mzComAutoTranslator::instance()->serverInit(), 0u);
        EXPECT_EQ(addinModuleResource()->serverDone(), 0u);
        EXPECT_EQ(addinModuleResource()->serverInit(), 0u);
        clearCalls();
        stopServer();
        EXPECT_EQ(callLines(), c.atStop);
    }
}

// The inits and dones are called directly, without startServer. Each must return 0 and leave the
// call log empty.
TEST(AutoResource, WithoutAnEngineEveryOperationReturnsZeroAndDoesNothing) {
    ASSERT_TRUE(useVariant(L"noengine"));
    makeRegistrations();
    for (mzComServerStateEventC* event :
         std::initializer_list<mzComServerStateEventC*>{mzComAutoResource::instance(), mzComAutoTranslator::instance(),
                                                        addinModuleResource(), addinModuleTranslator()}) {
        EXPECT_EQ(event->serverInit(), 0u);
        EXPECT_EQ(event->serverDone(), 0u);
    }
    EXPECT_TRUE(callLines().empty());
}

// Parses both embedded bundles with the reader above. It checks the tree, every catalog, and
// sample translations looked up through each catalog's hash table.
TEST(AutoResource, EachBundleHoldsOneCatalogPerLanguageInTheDirectoryTranslations) {
    struct bundleCaseS {
        const mzResourceBundleS* bundle;
        std::string domain;
        size_t messageCount;
        // (language, Latin-1 source text, translation) found through the hash table.
        std::vector<std::tuple<std::string, std::string, std::u16string>> lookUps;
    };
    const bundleCaseS bundles[] = {
        {&velarixCadLibraryBundle, "DarOdoZiziro_do", 7,
         {{"en", "Bauteil platzieren", u"Place part"},
          {"en", "M\xf6" "chten Sie das Muster mit Instanzen f\xfc" "llen?", u"Fill pattern with instances?"},
          {"ru", "Bauteil platzieren", u"Разместить деталь"}}},
        {&velarixAddinBundle, "velarix", 42,
         {{"en", "Datei existiert bereits", u"File already exists"},
          {"en", "Muster kann nicht erstellt werden", u"Failed to create pattern"},
          {"en", "%1 wurde nicht gefunden", u"%1 was not found"},
          {"en", "Kein Zugriff auf Feature bei schnellen Mustern", u"Can\u00b4t access occurrence, seems to be a fast pattern"},
          {"en", "Format C", u"Size C"},
          {"fr", "DIN A4", u"DIN A4"},
          {"pl", "Physikalische Eigenschaften k\xf6nnen nicht angewendet werden",
           u"Nie można zastosować właściwości fizycznych"},
          {"es", "Erstellen vom Dokument %1 mit ausgew\xe4hlter Vorlage %2 fehlgeschlagen.",
           u"No se pudo crear el documento %1 con la plantilla seleccionada %2."},
          {"fr", "Unbekannt", u"Inconnu"},
          {"zh_CHT", "Unbekannt", u"未知"},
          {"ja", "Fehler bei der Erstellung von Geometrie: %1",
           u"ジオメトリの作成中にエラーが発生しました: %1"}}},
    };
    // Anchors of the two hashes, so that neither drifts with the readers.
    EXPECT_EQ(resourceNameHash(u"velarix_de.qm"), 0x07df969du);
    EXPECT_EQ(catalogHash("Unbekannt"), 0x08c13914u);

    for (const bundleCaseS& bc : bundles) {
        SCOPED_TRACE(bc.domain);
        // The fourth field must be null, since the registry refuses a bundle with it set, as the
        // last test shows.
        EXPECT_EQ(bc.bundle->reserved, nullptr);
        std::vector<fileS> files = translationFiles(*bc.bundle);
        std::set<std::string> expectedNames, names;
        // For example, "velarix_de.qm".
        for (const char* language : kLanguages) expectedNames.insert(bc.domain + "_" + language + ".qm");
        std::map<std::string, catalogS> catalogs;
        uint32_t previousHash = 0;
        for (const fileS& f : files) {
            SCOPED_TRACE(f.name);
            names.insert(f.name);
            EXPECT_EQ(f.flags, 0);
            EXPECT_EQ(f.country, 0);
            EXPECT_EQ(f.language, 1);
            // Stored name hashes must not decrease from file to file; equal neighbours pass.
            EXPECT_GE(f.storedHash, previousHash) << "files are ordered by name hash";
            previousHash = f.storedHash;
            catalogS c = readCatalog(f.data);
            EXPECT_TRUE(c.valid);
            // Cuts the domain, the underscore and ".qm" off the name. For "velarix_de.qm" the
            // start is 7 + 1 = 8 and the length 13 - 7 - 4 = 2, giving "de".
            std::string language = f.name.substr(bc.domain.size() + 1, f.name.size() - bc.domain.size() - 4);
            if (language == "de") {
                EXPECT_EQ(c.language, "de");
                EXPECT_TRUE(c.hashes.empty() && c.messages.empty()) << "the source language holds no messages";
                EXPECT_FALSE(c.pluralRules.empty());
            } else {
                EXPECT_FALSE(c.language.empty());
                EXPECT_EQ(c.hashes.size(), bc.messageCount);
                uint32_t previous = 0;
                // Every pair must point at a message whose source hashes to the stored value, with
                // hashes nondecreasing and a nonempty translation.
                for (const auto& [hash, offset] : c.hashes) {
                    messageS m = messageAt(c, offset);
                    EXPECT_EQ(hash, catalogHash(m.source)) << m.source;
                    EXPECT_GE(hash, previous) << "the hash table is ordered";
                    EXPECT_FALSE(m.translation.empty());
                    previous = hash;
                }
            }
            catalogs[language] = c;
        }
        EXPECT_EQ(names, expectedNames);
        // If a language file is absent, operator[] creates an empty catalog. Its lookups then
        // return "<missing>" and fail the comparison.
        for (const auto& [language, source, translation] : bc.lookUps)
            EXPECT_EQ(lookUp(catalogs[language], source), translation) << language << " " << source;
    }

    // The engine's own check accepts both.
    startServer();
    // Registering both bundles at start runs the registry's own check. Every logged call must
    // carry an empty problem text and result 0.
    for (const tcEngineCallS& call : engineCalls()) {
        EXPECT_STREQ(call.text, L"");
        EXPECT_EQ(call.result, 0u);
    }
    stopServer();
}

namespace {

// One message: its German source as the program writes it, and the English text expected from the
// "en" catalog.
struct sourceAndEnglishS {
    const wchar_t* source;
    const wchar_t* english;
};

// The add-in's own messages (domain "velarix"): German source, English.
const sourceAndEnglishS kAddinMessages[] = {
    {L"%1 wurde nicht gefunden", L"%1 was not found"},
    {L"Aktiver Dokumenttyp wird nicht unterst\u00fctzt", L"Type of active document is not supported"},
    {L"Bohrungsteil ist schreibgesch\u00fctzt", L"Drilling part is write protected"},
    {L"Das selektierte Bauteil ist schreibgesch\u00fctzt", L"A write protected part was selected"},
    {L"Datei existiert bereits", L"File already exists"},
    {L"Dokument konnte nicht geschlossen werden", L"Could not close document"},
    {L"Dokument konnte nicht gespeichert werden", L"Could not save document"},
    {L"Dokument mit der Maus platzieren", L"Place document with mouse"},
    {L"Ein ung\u00fcltiger Verbindungspunkt wurde selektiert", L"Invalid connection point was selected"},
    {L"Erstellen vom Dokument %1 mit ausgew\u00e4hlter Vorlage %2 fehlgeschlagen.",
     L"Could not create document %1 with template %2."},
    {L"Erstellen von Dokument %1 mit ausgew\u00e4hlter Vorlage %2 fehlgeschlagen.",
     L"Could not create document %1 with template %2."},
    {L"Es d\u00fcrfen keine Referenz Ebenen selektiert werden", L"No reference planes may be selected"},
    {L"Es konnte kein Dokument angelegt werden", L"Could not create new document"},
    {L"Es werden keine synchronen Bauteile unterst\u00fctzt", L"Synchronous documents are not supported"},
    {L"Es wurde keine zylindrische Fl\u00e4che am eingef\u00fcgten Teil gefunden",
     L"No cylindrical face was found in the inserted document"},
    {L"Es wurde keine zylindrische Fl\u00e4che am selektierten Teil gefunden",
     L"No cylindrical face was found in the selected document"},
    {L"Fehler bei der Erstellung von Geometrie: %1", L"Error while creating geometry: %1"},
    {L"Fehler beim \u00d6ffnen der Datei %1. Stellen Sie sicher ob das Format *.%2 unterst\u00fctzt wird",
     L"Error while open document %1. Please ensure that %2 is a supported format"},
    {L"Fehler in Quorvane Addin", L"Error in Quorvane Addin"},
    {L"Fehler w\u00e4hrend der Generierung", L"Error in Generation"},
    {L"Fehlerhaftes Dokument wurde \u00fcbergeben", L"Comitted document was corrupt"},
    {L"Generierung von %1 ist fehlgeschlagen", L"Could not create %1"},
    {L"Kein Zugriff auf Feature bei schnellen Mustern", L"Can\u00b4t access occurrence, seems to be a fast pattern"},
    {L"MaterialName: %1 ist nicht in der MaterialTabelle vorhanden",
     L"Material name: %1 could not be found in material table"},
    {L"Muster kann nicht erstellt werden", L"Failed to create pattern"},
    {L"Physikalische Eigenschaften k\u00f6nnen nicht angewendet werden", L"Can not apply physical properties"},
    {L"Punkt Beziehungen konnten nicht erstellt werden.", L"Can not create connect relations"},
    {L"Synchrone Dokumente werden nicht unterst\u00fctzt", L"Synchronous documents are not supported"},
    {L"Tangentiale Beziehungen konnten nicht erstellt werden", L"Can not create tangent relations"},
    {L"Template f\u00fcr Foreign Feature wurde nicht gefunden: %1", L"Could not find template for foreign feature: %1"},
    {L"Unbekannt", L"Unknown"},
    {L"Verkn\u00fcpfungen k\u00f6nnen nicht erstellt werden", L"Unable to create constraints"},
};

// The place-manager dialog's texts (domain "DarOdoZiziro_do").
const sourceAndEnglishS kPlaceDialogTexts[] = {
    {L"Bauteil platzieren", L"Place part"},
    {L"M\u00f6chten Sie das Muster mit Instanzen f\u00fcllen?", L"Fill pattern with instances?"},
    {L"Das Muster mit Instanzen f\u00fcllen", L"Fill pattern with instances"},
    {L"Instanzen nur an gew\u00e4hlten Positionen erstellen", L"Create instances only at selected locations"},
    {L"M\u00f6chten Sie in der Baugruppe Bohrl\u00f6cher erzeugen?", L"Create holes in the assembly document?"},
    {L"Bohrungen erzeugen", L"Create Drillings"},
};

// The catalogs keep their source texts in Latin-1, one byte a character.
std::string latin1(const std::wstring& text) {
    std::string out;
    for (wchar_t c : text) {
        EXPECT_LE(unsigned(c), 0xffu) << "not a Latin-1 text";
        out += char(static_cast<unsigned char>(c));
    }
    return out;
}

// On Windows wchar_t is 16 bits, so the widened text compares unit for unit with the English text.
std::wstring wide(const std::u16string& text) { return std::wstring(text.begin(), text.end()); }

// Maps each language to its parsed catalog, slicing the file name as in the test above. If two
// files give the same language, the later one wins.
std::map<std::string, catalogS> catalogsOf(const mzResourceBundleS& bundle, const std::string& domain) {
    std::map<std::string, catalogS> catalogs;
    for (const fileS& f : translationFiles(bundle))
        catalogs[f.name.substr(domain.size() + 1, f.name.size() - domain.size() - 4)] = readCatalog(f.data);
    return catalogs;
}

}  // namespace

// Every message reads back from the compiled catalogs letter for letter:
// the English text through the hash table of the English catalog, and a
// translation of its own in every other target language.
TEST(AutoResource, EveryMessageReadsBackFromTheCompiledCatalogsAsWritten) {
    // The "en" catalog must return exactly the listed English text. Every other language except
    // "de" must return some nonempty translation.
    struct bundleCaseS {
        const mzResourceBundleS* bundle;
        std::string domain;
        std::vector<sourceAndEnglishS> messages;
    };
    const bundleCaseS bundles[] = {
        {&velarixAddinBundle, "velarix", {std::begin(kAddinMessages), std::end(kAddinMessages)}},
        {&velarixCadLibraryBundle, "DarOdoZiziro_do", {std::begin(kPlaceDialogTexts), std::end(kPlaceDialogTexts)}},
    };
    for (const bundleCaseS& bc : bundles) {
        SCOPED_TRACE(bc.domain);
        std::map<std::string, catalogS> catalogs = catalogsOf(*bc.bundle, bc.domain);
        // Stops the test when a bundle holds a different number of catalogs than there are
        // languages.
        ASSERT_EQ(catalogs.size(), std::size(kLanguages));
        for (const sourceAndEnglishS& m : bc.messages) {
            const std::string source = latin1(m.source);
            EXPECT_EQ(wide(lookUp(catalogs["en"], source)), std::wstring(m.english)) << source;
            for (const char* language : kLanguages) {
                // "de" holds no messages, and "en" was checked exactly just above.
                if (std::string(language) == "de" || std::string(language) == "en") continue;
                const std::u16string translation = lookUp(catalogs[language], source);
                EXPECT_NE(translation, u"<missing>") << language << " " << source;
                EXPECT_FALSE(translation.empty()) << language << " " << source;
            }
        }
    }
    // The answer "No" of the holes question has no entry anywhere.
    for (const auto& [language, catalog] : catalogsOf(velarixCadLibraryBundle, "DarOdoZiziro_do"))
        EXPECT_EQ(lookUp(catalog, "Bohrungen nicht erzeugen"), u"<missing>") << language;
}

// ---------------------------------------------------------------------------
// The stand-in's check of the tables it is given.

namespace {

// Bytes placed at the very end of a readable page followed by an
// inaccessible one: a read past them faults unless it is checked first.
class guardedBytesC {
public:
    // Reserves and commits two pages, makes the second no-access, and copies the bytes so they end
    // exactly at the boundary. The byte just after them faults on read. With the 12-byte payload
    // on 4096-byte pages, the data starts at byte 4084.
    explicit guardedBytesC(const std::vector<unsigned char>& bytes) {
        SYSTEM_INFO info;
        GetSystemInfo(&info);
        page_ = info.dwPageSize;
        base_ = static_cast<unsigned char*>(VirtualAlloc(nullptr, 2 * page_, MEM_RESERVE | MEM_COMMIT, PAGE_READWRITE));
        DWORD old;
        VirtualProtect(base_ + page_, page_, PAGE_NOACCESS, &old);
        data_ = base_ + page_ - bytes.size();
        std::copy(bytes.begin(), bytes.end(), data_);
    }
    // Releasing the whole reservation frees both pages, the no-access one included.
    ~guardedBytesC() { VirtualFree(base_, 0, MEM_RELEASE); }
    guardedBytesC(const guardedBytesC&) = delete;
    guardedBytesC& operator=(const guardedBytesC&) = delete;
    const unsigned char* data() const { return data_; }

private:
    size_t page_ = 0;
    unsigned char* base_ = nullptr;
    unsigned char* data_ = nullptr;
};

// These writers mirror be16 and be32, high byte first, so set32(b, 10, 0x62) writes 0,0,0,0x62.
void set16(std::vector<unsigned char>& b, size_t at, uint16_t v) {
    b[at] = uint8_t(v >> 8);
    b[at + 1] = uint8_t(v);
}
void set32(std::vector<unsigned char>& b, size_t at, uint32_t v) {
    set16(b, at, uint16_t(v >> 16));
    set16(b, at + 2, uint16_t(v));
}

// A small bundle: the root holds the directory "d" with the files "a"
// ("abc") and "b" ("x").
struct fixtureS {
    // Four 14-byte nodes: the root (flag 2, one child from node 1), "d" (two children from node
    // 2), and the files "a" and "b". Both files have language 1, with payload offsets 0 and 7.
    std::vector<unsigned char> tree = {
        0, 0, 0, 0,  0, 2,  0, 0, 0, 1,  0, 0, 0, 1,              // 0: root, 1 child from node 1
        0, 0, 0, 0,  0, 2,  0, 0, 0, 2,  0, 0, 0, 2,              // 1: "d", 2 children from node 2
        0, 0, 0, 8,  0, 0,  0, 0,  0, 1,  0, 0, 0, 0,             // 2: "a", payload 0
        0, 0, 0, 16, 0, 0,  0, 0,  0, 1,  0, 0, 0, 7,             // 3: "b", payload 7
    };
    // Three 8-byte name records at offsets 0, 8 and 16. Each stored hash equals the character's
    // code, which is what resourceNameHash gives a one-character name.
    std::vector<unsigned char> names = {
        0, 1,  0, 0, 0, 0x64,  0, 'd',  // 0
        0, 1,  0, 0, 0, 0x61,  0, 'a',  // 8
        0, 1,  0, 0, 0, 0x62,  0, 'b',  // 16
    };
    // Two payloads, each a 32-bit length then the bytes: "abc" at 0 and "x" at 7, twelve bytes in
    // all.
    std::vector<unsigned char> payload = {0, 0, 0, 3, 'a', 'b', 'c', 0, 0, 0, 1, 'x'};
    // The case "fourth field set" points this at the fixture itself.
    const void* reserved = nullptr;
};

// Returns an empty pointer when the engine cannot be had or does not offer the resource registry.
mzComPtrT<mzIResourceRegistry> resourceRegistry() {
    mzComPtrT<mzIComEngine> engine;
    mzComPtrT<mzIResourceRegistry> registry;
    if (mzComGetEngineRemote(engine) == 0 && engine)
        engine->QueryInterface(IID_mzIResourceRegistry(), registry.cell());
    return registry;
}

}  // namespace

TEST(ResourceRegistry, TakesOnlyWellFormedBundlesAndNeverReadsPastTheirTables) {
    struct caseS {
        const char* what;
        std::function<void(fixtureS&)> change;
        const wchar_t* problem;  // part of the recorded text; null: accepted
    };
    // Each change hits one field by byte offset. names 10 is the hash of "a"; names 8 and 16 are
    // the lengths of "a" and "b". tree 4 is the root's flags; tree 20 and 24 are the child count
    // and first child of "d". tree 28 and 32 are node 2's name offset and flags; tree 42 and 52
    // are node 3's name and payload offsets. payload 7 is the length of "x".
    const caseS cases[] = {
        {"well formed", [](fixtureS&) {}, nullptr},
        {"wrong name hash", [](fixtureS& f) { set32(f.names, 10, 0x62); }, L"hash of \"a\" is wrong"},
        {"root is a file", [](fixtureS& f) { set16(f.tree, 4, 0); }, L"root node is not a directory"},
        {"files out of hash order", [](fixtureS& f) {
             // Swapping the names of nodes 2 and 3 puts "b" (hash 0x62) before "a" (hash 0x61).
             set32(f.tree, 28, 16);
             set32(f.tree, 42, 8);
         },
         L"not ordered by name hash"},
        {"one name twice", [](fixtureS& f) { set32(f.tree, 42, 8); }, L"\"/d/a\" appears twice"},
        {"children before their directory", [](fixtureS& f) { set32(f.tree, 24, 1); }, L"outside the tree"},
        {"a billion children", [](fixtureS& f) { set32(f.tree, 20, 0x40000000); }, L"outside the tree"},
        {"a child past the tree", [](fixtureS& f) { set32(f.tree, 20, 3); }, L"not readable"},
        {"a name past the names", [](fixtureS& f) { set32(f.tree, 42, 20); }, L"outside the names"},
        {"a name longer than the names", [](fixtureS& f) { set16(f.names, 16, 2); }, L"runs past the names"},
        {"an empty name", [](fixtureS& f) { set16(f.names, 8, 0); }, L"a name is empty"},
        {"a payload longer than the payload", [](fixtureS& f) { set32(f.payload, 7, 2); }, L"\"/d/b\" is not there"},
        {"a payload offset past the payload", [](fixtureS& f) { set32(f.tree, 52, 12); },
         L"\"/d/b\" is not there"},
        {"unknown flags", [](fixtureS& f) { set16(f.tree, 32, 1); }, L"\"/d/a\" has unknown flags"},
        {"fourth field set", [](fixtureS& f) { f.reserved = &f; }, L"fourth field is not null"},
    };
    mzComPtrT<mzIResourceRegistry> registry = resourceRegistry();
    ASSERT_TRUE(registry);
    for (const caseS& c : cases) {
        SCOPED_TRACE(c.what);
        fixtureS f;
        c.change(f);
        // Each table ends at a no-access page. A check that reads past a table faults instead of
        // reading on. A child count of 3 on "d" would reach node 4, just past the tree, where "not
        // readable" is expected.
        guardedBytesC tree(f.tree), names(f.names), payload(f.payload);
        mzResourceBundleS bundle{tree.data(), names.data(), payload.data(), f.reserved};
        clearCalls();
        // Each registration must log exactly one call, carrying the bundle's address and the same
        // result the registry returned. Its text holds the problem for a refused bundle and is
        // empty otherwise.
        unsigned rc = registry->registerResource(&bundle);
        std::vector<tcEngineCallS> calls = engineCalls();
        ASSERT_EQ(calls.size(), 1u);
        EXPECT_STREQ(calls[0].operation, "registerResource");
        EXPECT_EQ(calls[0].argument, &bundle);
        EXPECT_EQ(calls[0].result, rc);
        // An accepted bundle is withdrawn at once, so the next case starts with nothing
        // registered. A refused bundle must answer 1 to the withdrawal.
        if (!c.problem) {
            EXPECT_EQ(rc, 0u);
            EXPECT_STREQ(calls[0].text, L"");
            EXPECT_EQ(registry->unregisterResource(&bundle), 0u);
        } else {
            EXPECT_EQ(rc, 1u);
            EXPECT_NE(std::wstring(calls[0].text).find(c.problem), std::wstring::npos) << narrowed(calls[0].text);
            EXPECT_EQ(registry->unregisterResource(&bundle), 1u) << "a refused bundle is not registered";
        }
    }

    // Missing records and tables, twice registered, never registered.
    fixtureS f;
    mzResourceBundleS bundle{f.tree.data(), f.names.data(), f.payload.data(), nullptr};
    mzResourceBundleS noNames{f.tree.data(), nullptr, f.payload.data(), nullptr};
    clearCalls();
    // Each call below logs one entry, in this order: a null record, a bundle lacking its names
    // table, a first registration, a duplicate, a withdrawal, and a second withdrawal of a bundle
    // no longer registered.
    EXPECT_EQ(registry->registerResource(nullptr), 1u);
    EXPECT_EQ(registry->registerResource(&noNames), 1u);
    EXPECT_EQ(registry->registerResource(&bundle), 0u);
    EXPECT_EQ(registry->registerResource(&bundle), 1u);
    EXPECT_EQ(registry->unregisterResource(&bundle), 0u);
    EXPECT_EQ(registry->unregisterResource(&bundle), 1u);
    std::vector<std::wstring> texts;
    for (const tcEngineCallS& call : engineCalls()) texts.push_back(call.text);
    // Accepted calls log an empty text, so the expected list mixes problem texts and empty strings
    // in call order.
    EXPECT_EQ(texts, (std::vector<std::wstring>{L"no readable bundle record", L"a table is missing", L"",
                                                L"already registered", L"", L"not registered"}));
}
