// resgen: builds a module's embedded resource bundle from translation
// sources. It runs on the build machine and writes a C++ source file that
// defines the bundle record (mzResourceBundleS) with its three tables.
//
//   resgen <languages file> <messages file> <domain> <symbol> <output file>
//
// The bundle holds one directory "translations" with one compiled
// translation catalog per language, named <domain>_<suffix>.qm, country 0
// and language 1. The source language's catalog holds no messages (its
// texts are the keys); every other catalog translates every message.
//
// Languages file, one language a line: file suffix, locale name written
// into the catalog, "source" or "target", then the plural rules of the
// language as hexadecimal bytes (none for a language with one form).
//
// Messages file: blocks separated by blank lines; each block starts with
// "<source suffix>: <source text>" and has one "<suffix>: <translation>"
// line per target language. Texts are UTF-8; source texts must be Latin-1
// characters. Lines starting with '#' are comments.
//
// Standard C++ only, so that any host compiler builds it.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

typedef std::vector<unsigned char> bytesT;

struct errorS {
    std::string text;
};

[[noreturn]] void fail(const std::string& file, int line, const std::string& what) {
    std::ostringstream s;
    s << file;
    if (line > 0) s << ":" << line;
    s << ": error: " << what;
    throw errorS{s.str()};
}

// ---------------------------------------------------------------------------
// Big-endian writing.

void put8(bytesT& out, unsigned v) { out.push_back(static_cast<unsigned char>(v)); }
void put16(bytesT& out, unsigned v) {
    put8(out, (v >> 8) & 0xff);
    put8(out, v & 0xff);
}
void put32(bytesT& out, uint32_t v) {
    put16(out, (v >> 16) & 0xffff);
    put16(out, v & 0xffff);
}
void putBytes(bytesT& out, const bytesT& bytes) { out.insert(out.end(), bytes.begin(), bytes.end()); }

// ---------------------------------------------------------------------------
// Texts.

// The code points of a UTF-8 text; an invalid sequence is an error.
std::u32string decodeUtf8(const std::string& text, const std::string& file, int line) {
    std::u32string out;
    for (size_t i = 0; i < text.size();) {
        unsigned char c = static_cast<unsigned char>(text[i]);
        int extra = c < 0x80 ? 0 : (c & 0xe0) == 0xc0 ? 1 : (c & 0xf0) == 0xe0 ? 2 : (c & 0xf8) == 0xf0 ? 3 : -1;
        if (extra < 0) fail(file, line, "invalid UTF-8");
        char32_t cp = extra == 0 ? c : extra == 1 ? (c & 0x1f) : extra == 2 ? (c & 0x0f) : (c & 0x07);
        for (int k = 1; k <= extra; ++k) {
            if (i + size_t(k) >= text.size()) fail(file, line, "invalid UTF-8");
            unsigned char d = static_cast<unsigned char>(text[i + size_t(k)]);
            if ((d & 0xc0) != 0x80) fail(file, line, "invalid UTF-8");
            cp = (cp << 6) | (d & 0x3f);
        }
        static const char32_t smallest[] = {0, 0x80, 0x800, 0x10000};
        if (cp < smallest[extra] || cp > 0x10ffff || (cp >= 0xd800 && cp <= 0xdfff))
            fail(file, line, "invalid UTF-8");
        out += cp;
        i += size_t(extra) + 1;
    }
    return out;
}

std::u16string toUtf16(const std::u32string& text) {
    std::u16string out;
    for (char32_t cp : text) {
        if (cp < 0x10000) {
            out += char16_t(cp);
        } else {
            cp -= 0x10000;
            out += char16_t(0xd800 + (cp >> 10));
            out += char16_t(0xdc00 + (cp & 0x3ff));
        }
    }
    return out;
}

std::u16string asciiToUtf16(const std::string& text) { return std::u16string(text.begin(), text.end()); }

// ---------------------------------------------------------------------------
// The hashes of the two formats.

// Resource bundle names: over the UTF-16 code units.
uint32_t nameHash(const std::u16string& name) {
    uint32_t h = 0;
    for (char16_t c : name) {
        h = (h << 4) + uint32_t(c);
        h ^= (h & 0xf0000000u) >> 23;
        h &= 0x0fffffffu;
    }
    return h;
}

// Translation catalog messages: over the bytes of source text and comment;
// never 0.
uint32_t messageHash(const bytesT& key) {
    uint32_t h = 0;
    for (unsigned char c : key) {
        h = (h << 4) + c;
        uint32_t g = h & 0xf0000000u;
        if (g) h ^= g >> 24;
        h &= ~g;
    }
    return h ? h : 1;
}

// ---------------------------------------------------------------------------
// Sources.

struct languageS {
    std::string suffix;
    std::string locale;
    bool source = false;
    bytesT pluralRules;
};

struct messageS {
    bytesT sourceLatin1;
    std::map<std::string, std::u16string> translations;  // by suffix
};

std::string trimmed(const std::string& s) {
    size_t b = s.find_first_not_of(" \t\r");
    if (b == std::string::npos) return "";
    size_t e = s.find_last_not_of(" \t\r");
    return s.substr(b, e - b + 1);
}

bool isName(const std::string& s) {
    if (s.empty()) return false;
    for (char c : s)
        if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '-'))
            return false;
    return true;
}

std::vector<std::string> readLines(const std::string& file) {
    std::ifstream in(file, std::ios::binary);
    if (!in) fail(file, 0, "cannot be read");
    std::vector<std::string> lines;
    std::string line;
    while (std::getline(in, line)) lines.push_back(line);
    if (!lines.empty() && lines[0].compare(0, 3, "\xef\xbb\xbf") == 0) lines[0].erase(0, 3);
    return lines;
}

std::vector<languageS> readLanguages(const std::string& file) {
    std::vector<languageS> languages;
    std::set<std::string> suffixes;
    int sources = 0;
    std::vector<std::string> lines = readLines(file);
    for (size_t n = 0; n < lines.size(); ++n) {
        int line = int(n) + 1;
        std::string text = trimmed(lines[n]);
        if (text.empty() || text[0] == '#') continue;
        std::istringstream words(text);
        languageS lang;
        std::string role;
        words >> lang.suffix >> lang.locale >> role;
        if (!isName(lang.suffix) || !isName(lang.locale)) fail(file, line, "expected a suffix and a locale name");
        if (role != "source" && role != "target") fail(file, line, "expected \"source\" or \"target\"");
        lang.source = role == "source";
        std::string hex;
        while (words >> hex) {
            if (hex.size() != 2 || hex.find_first_not_of("0123456789abcdefABCDEF") != std::string::npos)
                fail(file, line, "a plural rule byte is not two hexadecimal digits: " + hex);
            lang.pluralRules.push_back(static_cast<unsigned char>(std::stoul(hex, nullptr, 16)));
        }
        if (!suffixes.insert(lang.suffix).second) fail(file, line, "language " + lang.suffix + " given twice");
        if (lang.source) ++sources;
        languages.push_back(lang);
    }
    if (sources != 1) fail(file, 0, "exactly one language must be the source language");
    return languages;
}

std::vector<messageS> readMessages(const std::string& file, const std::vector<languageS>& languages) {
    const languageS* sourceLanguage = nullptr;
    std::map<std::string, const languageS*> bySuffix;
    for (const languageS& lang : languages) {
        bySuffix[lang.suffix] = &lang;
        if (lang.source) sourceLanguage = &lang;
    }
    std::vector<messageS> messages;
    std::set<bytesT> sources;
    std::vector<std::string> lines = readLines(file);
    bool inBlock = false;
    int blockLine = 0;
    auto finishBlock = [&]() {
        if (!inBlock) return;
        for (const languageS& lang : languages)
            if (!lang.source && !messages.back().translations.count(lang.suffix))
                fail(file, blockLine, "the message has no translation for " + lang.suffix);
        inBlock = false;
    };
    for (size_t n = 0; n <= lines.size(); ++n) {
        int line = int(n) + 1;
        std::string raw = n < lines.size() ? lines[n] : "";
        if (!raw.empty() && raw.back() == '\r') raw.pop_back();
        if (trimmed(raw).empty()) {
            finishBlock();
            continue;
        }
        if (trimmed(raw)[0] == '#') continue;
        size_t colon = raw.find(':');
        if (colon == std::string::npos) fail(file, line, "expected \"<language>: <text>\"");
        std::string suffix = trimmed(raw.substr(0, colon));
        std::string text = raw.substr(colon + 1);
        if (!text.empty() && text[0] == ' ') text.erase(0, 1);
        if (text.empty()) fail(file, line, "the text is empty");
        auto lang = bySuffix.find(suffix);
        if (lang == bySuffix.end()) fail(file, line, "unknown language " + suffix);
        std::u32string codePoints = decodeUtf8(text, file, line);
        if (!inBlock) {
            if (lang->second != sourceLanguage)
                fail(file, line, "a message starts with its source text (" + sourceLanguage->suffix + ":)");
            messageS message;
            for (char32_t cp : codePoints) {
                if (cp > 0xff) fail(file, line, "a source text holds a character outside Latin-1");
                message.sourceLatin1.push_back(static_cast<unsigned char>(cp));
            }
            if (!sources.insert(message.sourceLatin1).second) fail(file, line, "the source text is given twice");
            messages.push_back(message);
            inBlock = true;
            blockLine = line;
            continue;
        }
        if (lang->second == sourceLanguage) fail(file, line, "a second source text without a blank line");
        if (!messages.back().translations.emplace(suffix, toUtf16(codePoints)).second)
            fail(file, line, "the translation for " + suffix + " is given twice");
    }
    if (messages.empty()) fail(file, 0, "no messages");
    return messages;
}

// ---------------------------------------------------------------------------
// The translation catalog format.

const unsigned char kCatalogMagic[16] = {0x3c, 0xb8, 0x64, 0x18, 0xca, 0xef, 0x9c, 0x95,
                                         0xcd, 0x21, 0x1c, 0xbf, 0x60, 0xa1, 0xbd, 0xdd};
enum catalogSectionE : unsigned { sectionHashes = 0x42, sectionMessages = 0x69, sectionPluralRules = 0x88,
                                  sectionLanguage = 0xa7 };
enum messageTagE : unsigned { tagEnd = 1, tagTranslation = 3, tagSourceText = 6, tagContext = 7, tagComment = 8 };

void putSection(bytesT& out, unsigned tag, const bytesT& data) {
    if (data.empty()) return;  // an empty section would end the catalog for a reader
    put8(out, tag);
    put32(out, uint32_t(data.size()));
    putBytes(out, data);
}

bytesT catalog(const languageS& lang, const std::vector<messageS>& messages) {
    bytesT out(kCatalogMagic, kCatalogMagic + sizeof kCatalogMagic);
    putSection(out, sectionLanguage, bytesT(lang.locale.begin(), lang.locale.end()));
    if (!lang.source) {
        // Messages by hash, each: translation, empty comment, source text,
        // empty context, end.
        std::vector<std::pair<uint32_t, const messageS*>> ordered;
        for (const messageS& m : messages) ordered.emplace_back(messageHash(m.sourceLatin1), &m);
        std::stable_sort(ordered.begin(), ordered.end(),
                         [](const auto& a, const auto& b) { return a.first < b.first; });
        bytesT hashes, records;
        for (const auto& [hash, m] : ordered) {
            put32(hashes, hash);
            put32(hashes, uint32_t(records.size()));
            const std::u16string& translation = m->translations.at(lang.suffix);
            put8(records, tagTranslation);
            put32(records, uint32_t(translation.size() * 2));
            for (char16_t c : translation) put16(records, c);
            put8(records, tagComment);
            put32(records, 0);
            put8(records, tagSourceText);
            put32(records, uint32_t(m->sourceLatin1.size()));
            putBytes(records, m->sourceLatin1);
            put8(records, tagContext);
            put32(records, 0);
            put8(records, tagEnd);
        }
        putSection(out, sectionHashes, hashes);
        putSection(out, sectionMessages, records);
    }
    putSection(out, sectionPluralRules, lang.pluralRules);
    return out;
}

// ---------------------------------------------------------------------------
// The resource bundle format.

struct bundleTablesS {
    bytesT tree, names, payload;
};

bundleTablesS bundle(const std::string& domain, const std::vector<languageS>& languages,
                     const std::vector<messageS>& messages) {
    struct fileS {
        std::u16string name;
        uint32_t hash;
        bytesT data;
    };
    std::vector<fileS> files;
    for (const languageS& lang : languages) {
        std::u16string name = asciiToUtf16(domain + "_" + lang.suffix + ".qm");
        files.push_back({name, nameHash(name), catalog(lang, messages)});
    }
    // A directory's children are ordered by name hash, so that a reader can
    // search them.
    std::sort(files.begin(), files.end(),
              [](const fileS& a, const fileS& b) { return a.hash != b.hash ? a.hash < b.hash : a.name < b.name; });

    bundleTablesS t;
    auto putName = [&](const std::u16string& name) {
        uint32_t offset = uint32_t(t.names.size());
        put16(t.names, unsigned(name.size()));
        put32(t.names, nameHash(name));
        for (char16_t c : name) put16(t.names, c);
        return offset;
    };
    const uint16_t directory = 2;
    uint32_t dirName = putName(u"translations");
    // Node 0: the root, one child at node 1.
    put32(t.tree, 0);
    put16(t.tree, directory);
    put32(t.tree, 1);
    put32(t.tree, 1);
    // Node 1: "translations", its files from node 2.
    put32(t.tree, dirName);
    put16(t.tree, directory);
    put32(t.tree, uint32_t(files.size()));
    put32(t.tree, 2);
    for (const fileS& f : files) {
        put32(t.tree, putName(f.name));
        put16(t.tree, 0);
        put16(t.tree, 0);  // country
        put16(t.tree, 1);  // language
        put32(t.tree, uint32_t(t.payload.size()));
        put32(t.payload, uint32_t(f.data.size()));
        putBytes(t.payload, f.data);
    }
    return t;
}

// ---------------------------------------------------------------------------
// Output.

void putArray(std::ostringstream& out, const char* name, const bytesT& bytes) {
    out << "const unsigned char " << name << "[" << bytes.size() << "] = {";
    for (size_t i = 0; i < bytes.size(); ++i) {
        if (i % 16 == 0) out << "\n   ";
        char hex[8];
        std::snprintf(hex, sizeof hex, " 0x%02x,", bytes[i]);
        out << hex;
    }
    out << "\n};\n";
}

std::string source(const std::string& domain, const std::string& symbol, const std::string& messagesFile,
                   const bundleTablesS& t) {
    std::ostringstream out;
    std::string sourceName = messagesFile.substr(messagesFile.find_last_of("/\\") + 1);
    out << "// Generated by resgen from " << sourceName << ": the resource bundle of the\n"
        << "// translation domain \"" << domain << "\". Do not edit.\n"
        << "#include \"tesk/engineService.h\"\n\n"
        << "namespace {\n";
    putArray(out, "tree", t.tree);
    putArray(out, "names", t.names);
    putArray(out, "payload", t.payload);
    out << "}  // namespace\n\n"
        << "extern const mzResourceBundleS " << symbol << ";\n"
        << "const mzResourceBundleS " << symbol << " = {tree, names, payload, nullptr};\n";
    return out.str();
}

bool isIdentifier(const std::string& s) {
    if (s.empty() || (s[0] >= '0' && s[0] <= '9')) return false;
    for (char c : s)
        if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_')) return false;
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 6) {
        std::fprintf(stderr, "usage: resgen <languages file> <messages file> <domain> <symbol> <output file>\n");
        return 2;
    }
    const std::string languagesFile = argv[1], messagesFile = argv[2], domain = argv[3], symbol = argv[4],
                      outputFile = argv[5];
    try {
        if (!isName(domain)) fail(domain, 0, "the domain is not a plain name");
        if (!isIdentifier(symbol)) fail(symbol, 0, "the symbol is not an identifier");
        std::vector<languageS> languages = readLanguages(languagesFile);
        std::vector<messageS> messages = readMessages(messagesFile, languages);
        std::string text = source(domain, symbol, messagesFile, bundle(domain, languages, messages));
        std::ofstream out(outputFile, std::ios::binary | std::ios::trunc);
        out << text;
        out.close();
        if (!out) fail(outputFile, 0, "cannot be written");
    } catch (const errorS& e) {
        std::fprintf(stderr, "resgen: %s\n", e.text.c_str());
        std::remove(outputFile.c_str());
        return 1;
    }
    return 0;
}
