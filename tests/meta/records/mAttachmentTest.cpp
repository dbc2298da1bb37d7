// Attachments: loading and direct saving, the conversion through the
// catalog's format manager with its temporary file, and the look-up by
// identifier and MIME type.
#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "engineTestHelpers.h"
#include "mAttachment.h"
#include "metaTestHelpers.h"
#include "testSupport.h"

using metatest::parsed;

namespace {

// The stand-in's components: what they record and their switches.
struct standInS {
    // Each member is a function pointer found by its export name; complete() is true only when all
    // seven look-ups gave a non-null pointer, and each test asserts it before calling any of them.
    void (*setFormats)(const wchar_t*) =
        enginetest::standInExport<void (*)(const wchar_t*)>("tcTestGeoFormatSetFormats");
    void (*failConversions)(int) = enginetest::standInExport<void (*)(int)>("tcTestGeoFormatFail");
    // conversionCount and conversion(i) work as a pair: a test remembers the count before a save
    // and later reads only the records from that index on.
    int (*conversionCount)() = enginetest::standInExport<int (*)()>("tcTestGeoFormatCallCount");
    const wchar_t* (*conversion)(int) = enginetest::standInExport<const wchar_t* (*)(int)>("tcTestGeoFormatCall");
    // failPaths, like failConversions, takes 1 to switch the failure on and 0 to switch it off, as
    // the failing-component cases below show.
    void (*failPaths)(int) = enginetest::standInExport<void (*)(int)>("tcTestPathnameFail");
    int (*unlinkCount)() = enginetest::standInExport<int (*)()>("tcTestPathnameUnlinkCount");
    const wchar_t* (*unlinked)(int) = enginetest::standInExport<const wchar_t* (*)(int)>("tcTestPathnameUnlinked");
    bool complete() const {
        return setFormats && failConversions && conversionCount && conversion && failPaths && unlinkCount && unlinked;
    }
};

// One conversion the format manager was asked for.
struct conversionS {
    std::wstring format, source, target, options;
    bool sourceExisted = false;
};

// Parses each conversion record from index first up to the current count; a record is split on '|'
// into format, source, target, options and a flag, and only the exact text "existed" sets
// sourceExisted. For example, "IGES|src|dst||existed" gives IGES, src, dst, empty options and
// true.
std::vector<conversionS> conversionsSince(const standInS& standIn, int first) {
    std::vector<conversionS> out;
    for (int i = first; i < standIn.conversionCount(); ++i) {
        std::wstring record = standIn.conversion(i);
        std::vector<std::wstring> fields;
        size_t start = 0;
        // Each pass pushes the field that ends at a bar and moves start past that bar; the text
        // after the last bar is pushed below, so four bars yield five fields.
        for (size_t bar; (bar = record.find(L'|', start)) != std::wstring::npos; start = bar + 1)
            fields.push_back(record.substr(start, bar - start));
        fields.push_back(record.substr(start));
        // A record that does not split into exactly five fields is skipped rather than read out of
        // range.
        if (fields.size() != 5) continue;
        out.push_back({fields[0], fields[1], fields[2], fields[3], fields[4] == L"existed"});
    }
    return out;
}

// A fresh folder of its own for each use.
std::wstring freshFolder(const wchar_t* name) {
    // The folder is reused across runs under the same name, so the files listed in it are deleted
    // first; the filesIn checks then see only what the current save wrote.
    std::wstring folder = testsupport::scratchDir(std::wstring(L"attachments-") + name);
    for (const auto& file : testsupport::filesIn(folder)) DeleteFileW((folder + L"\\" + file).c_str());
    return folder;
}

using testsupport::filesIn;
using testsupport::readFileBytes;

void writeFile(const std::wstring& path, const std::string& bytes) {
    // ASSERT_NE in a void helper returns only from the helper, so a failed open skips the write
    // while the calling test carries on.
    FILE* file = _wfopen(path.c_str(), L"wb");
    ASSERT_NE(file, nullptr);
    std::fwrite(bytes.data(), 1, bytes.size(), file);
    std::fclose(file);
}

mzComStringC text(const std::wstring& w) { return mzComStringC(w.c_str()); }

// An attachment list with one attachment of the name holding "solid".
struct attachmentS {
    // The members are initialised in their declared order, tree, then list, then attachment; list
    // and attachment are built from tree, so that order must be kept.
    explicit attachmentS(const char* name)
        : tree(parsed((std::string("ATTACHMENTS { ATTACH { NAME { \"") + name + "\" } IDENT { \"g\" } } }").c_str())),
          list(tree.getTreePtr(), 0),
          attachment(getAttachmentAt(list, 0)) {
        // The five bytes "solid" become the attachment's data, which a direct save copies
        // unchanged and a conversion appends after its header line.
        attachment.getData().set("solid", 5, 0);
    }
    metaObjectC tree;
    metaObjKeyContainerC list;
    mAttachmentC attachment;
};

// When the path has no separator, find_last_of returns npos: folderOf then yields the whole
// string, and in nameOf npos + 1 wraps to 0, so it also yields the whole string.
std::wstring folderOf(const std::wstring& path) { return path.substr(0, path.find_last_of(L"\\/")); }
std::wstring nameOf(const std::wstring& path) { return path.substr(path.find_last_of(L"\\/") + 1); }

}  // namespace

TEST(MetaAttachment, AFileOfTheSameTypeIsWrittenDirectly) {
    standInS standIn;
    ASSERT_TRUE(standIn.complete());
    std::wstring folder = freshFolder(L"direct");
    attachmentS a("part.STP");
    int conversions = standIn.conversionCount();

    // The attachment's type .STP matches the target's .stp despite the case, and STEP is allowed,
    // so the save writes directly: it returns 1 and records no conversion.
    EXPECT_EQ(a.attachment.saveToFile(text(folder + L"\\copy.stp"), mzComStringC("STEP")), 1);
    EXPECT_EQ(readFileBytes(folder + L"\\copy.stp"), "solid");
    EXPECT_EQ(standIn.conversionCount(), conversions);
    // A direct save leaves no temporary file beside the copy.
    EXPECT_EQ(filesIn(folder), std::vector<std::wstring>{L"copy.stp"});

    // Loading a file replaces the data; a missing file changes nothing.
    writeFile(folder + L"\\source.bin", std::string("a\0b", 3));
    // A successful load returns 1 and replaces the data; the missing file returns 0 and leaves
    // "a\0b" in place, as the save below shows.
    EXPECT_EQ(a.attachment.loadFromFile(text(folder + L"\\source.bin")), 1);
    EXPECT_EQ(a.attachment.loadFromFile(text(folder + L"\\missing.bin")), 0);
    // Even with an empty format list, the matching type .Stp lets the save write directly.
    EXPECT_EQ(a.attachment.saveToFile(text(folder + L"\\again.Stp"), mzComStringC("")), 1);
    EXPECT_EQ(readFileBytes(folder + L"\\again.Stp"), std::string("a\0b", 3));

    // Without data nothing is written.
    metaObjectC emptyTree = parsed("ATTACH { NAME { \"e.stp\" } }");
    mAttachmentC empty(emptyTree.getTreePtr(), 0);
    // An attachment without data writes nothing and returns 0.
    EXPECT_EQ(empty.saveToFile(text(folder + L"\\empty.stp"), mzComStringC("STEP")), 0);
}

TEST(MetaAttachment, AConversionTriesTheFormatsInOrderAndAlwaysRemovesItsFile) {
    standInS standIn;
    ASSERT_TRUE(standIn.complete());
    // Only STEP is accepted by the format manager; the cases show that the match ignores case,
    // because "step" converts.
    standIn.setFormats(L"STEP");
    struct caseS {
        const char* formats;
        int result;
        std::vector<std::wstring> tried;
    };
    // Formats are tried in list order until one converts: IGES fails and step succeeds, giving 2;
    // STEP succeeds at once, so IGES is never tried; JT and IGES both fail, giving 0; the empty
    // entry stops the list after JT; and an empty list tries nothing.
    const caseS cases[] = {
        {"IGES,step", 2, {L"IGES", L"step"}},
        {"STEP,IGES", 2, {L"STEP"}},
        {"JT,IGES", 0, {L"JT", L"IGES"}},
        {"JT,,STEP", 0, {L"JT"}},  // an empty entry ends the list
        {"", 0, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.formats);
        std::wstring folder = freshFolder(L"convert");
        attachmentS a("part.stp");
        std::wstring target = folder + L"\\out.igs";
        // Both counters are taken before the save, so only this save's records and removals are
        // compared.
        int first = standIn.conversionCount();
        int unlinks = standIn.unlinkCount();

        EXPECT_EQ(a.attachment.saveToFile(text(target), mzComStringC(c.formats)), c.result);

        std::vector<conversionS> calls = conversionsSince(standIn, first);
        ASSERT_EQ(calls.size(), c.tried.size());
        // The catalog's path component is asked to remove the file, once.
        ASSERT_EQ(standIn.unlinkCount(), unlinks + 1);
        if (!calls.empty()) {
            // The file removed is the temporary source handed to the first conversion.
            EXPECT_EQ(std::wstring(standIn.unlinked(unlinks)), calls[0].source);
        }
        for (size_t i = 0; i < calls.size(); ++i) {
            EXPECT_EQ(calls[i].format, c.tried[i]);
            EXPECT_EQ(calls[i].target, target);
            EXPECT_EQ(calls[i].options, L"");
            // The temporary file lies in the target's folder and keeps the
            // attachment's type; it existed while it was converted.
            EXPECT_EQ(folderOf(calls[i].source), folder);
            EXPECT_EQ(nameOf(calls[i].source).substr(0, 5), L"part~");
            EXPECT_EQ(calls[i].source.substr(calls[i].source.size() - 4), L".stp");
            EXPECT_TRUE(calls[i].sourceExisted);
        }
        // Only the converted target is left.
        if (c.result == 2) {
            EXPECT_EQ(filesIn(folder), std::vector<std::wstring>{L"out.igs"});
            // The output is the converter's header line, naming the format that succeeded,
            // followed by the data; c.tried.back() is that format, because the list stops at the
            // first success.
            EXPECT_EQ(readFileBytes(target), "converted " + testsupport::narrow(c.tried.back()) + " from .stp\nsolid");
        } else {
            // A failed conversion leaves nothing at all, not even the temporary file.
            EXPECT_EQ(filesIn(folder), std::vector<std::wstring>{});
        }
    }
    // Resetting the accepted formats keeps this setting from reaching the later tests.
    standIn.setFormats(nullptr);
}

TEST(MetaAttachment, TheAttachmentsNameNeverSteersWhereFilesAreWrittenOrRemoved) {
    standInS standIn;
    ASSERT_TRUE(standIn.complete());
    standIn.setFormats(L"IGES");
    std::wstring folder = freshFolder(L"user");
    std::wstring elsewhere = freshFolder(L"elsewhere");
    // The user's own file under the attachment's bare name, in the target's
    // folder and in the folder the name points to.
    writeFile(folder + L"\\part.stp", "user's file");
    writeFile(elsewhere + L"\\part.stp", "other file");

    // The names cover the bare name, two relative spellings that lead into the other folder, and a
    // drive-relative name.
    const char* names[] = {"part.stp", "..\\\\elsewhere\\\\part.stp", "../elsewhere/part.stp", "C:part.stp"};
    for (const char* name : names) {
        SCOPED_TRACE(name);
        attachmentS a(name);
        int first = standIn.conversionCount();
        // Each save converts with IGES and returns 2, whatever the name says.
        EXPECT_EQ(a.attachment.saveToFile(text(folder + L"\\out.igs"), mzComStringC("IGES")), 2);
        std::vector<conversionS> calls = conversionsSince(standIn, first);
        ASSERT_EQ(calls.size(), 1u);
        // The temporary file always lies in the target's folder and never takes the bare name
        // part.stp, so the user's files in either folder are neither overwritten nor removed.
        EXPECT_EQ(folderOf(calls[0].source), folder);
        EXPECT_NE(nameOf(calls[0].source), L"part.stp");

        EXPECT_EQ(readFileBytes(folder + L"\\part.stp"), "user's file");
        EXPECT_EQ(readFileBytes(elsewhere + L"\\part.stp"), "other file");
        EXPECT_EQ(filesIn(folder), (std::vector<std::wstring>{L"out.igs", L"part.stp"}));
        EXPECT_EQ(filesIn(elsewhere), std::vector<std::wstring>{L"part.stp"});
    }
    standIn.setFormats(nullptr);
}

TEST(MetaAttachment, FailingComponentsGiveZeroAndLeaveNoFileBehind) {
    standInS standIn;
    ASSERT_TRUE(standIn.complete());
    standIn.setFormats(L"STEP");
    struct caseS {
        const char* what;
        // The before and after members are plain function pointers; the lambdas below capture
        // nothing, so they convert to them.
        void (*before)(const standInS&);
        void (*after)(const standInS&);
        int conversions;
    };
    // Each case switches one failure on before the saves and off after them; in all three no
    // conversion record is added.
    const caseS cases[] = {
        {"the path component fails", [](const standInS& s) { s.failPaths(1); },
         [](const standInS& s) { s.failPaths(0); }, 0},
        {"the format manager fails", [](const standInS& s) { s.failConversions(1); },
         [](const standInS& s) { s.failConversions(0); }, 0},
        {"no format manager", [](const standInS&) { enginetest::refuseInterface("tvntools.geoformatmgr"); },
         [](const standInS&) { enginetest::refuseInterface("tvntools.geoformatmgr", false); }, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::wstring folder = freshFolder(L"failing");
        attachmentS a("part.stp");
        int first = standIn.conversionCount();
        c.before(standIn);
        // Both saveToFile and saveToFileAs answer 0 while the failure is on.
        EXPECT_EQ(a.attachment.saveToFile(text(folder + L"\\out.igs"), mzComStringC("JT,STEP")), 0);
        EXPECT_EQ(a.attachment.saveToFileAs(text(folder + L"\\out.igs"), mzComStringC("STEP"), mzComStringC("")), 0);
        // EXPECT does not abort, so the switch is always turned off before the next case runs.
        c.after(standIn);
        EXPECT_EQ(standIn.conversionCount() - first, c.conversions);
        EXPECT_EQ(filesIn(folder), std::vector<std::wstring>{});
    }

    // The component wrappers answer neutrally on an empty client.
    EXPECT_EQ(pathAppend(mzIDispatchC(), mzComStringC("x")), 0);
    EXPECT_EQ(pathNative(mzIDispatchC()).toStdString(), "");
    EXPECT_EQ(defaultValueText(pathFolder(mzIDispatchC())).toStdString(), "");
    EXPECT_EQ(
        callConvertFile(mzIDispatchC(), mzComStringC("a"), mzComStringC("b"), mzComStringC("STEP"), mzComStringC("")),
        0);
    standIn.setFormats(nullptr);
}

TEST(MetaAttachment, SavingAsOneFormatPassesItsOptionsAndRemovesTheFile) {
    standInS standIn;
    ASSERT_TRUE(standIn.complete());
    standIn.setFormats(L"STEP");
    struct caseS {
        const char* format;
        int result;
    };
    // STEP is accepted and gives 2; JT is refused and gives 0, yet both still record exactly one
    // call carrying the options.
    const caseS cases[] = {{"STEP", 2}, {"JT", 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.format);
        std::wstring folder = freshFolder(L"saveas");
        // Same type as the target: saving as a format converts all the same.
        attachmentS a("part.stp");
        int first = standIn.conversionCount();
        EXPECT_EQ(
            a.attachment.saveToFileAs(text(folder + L"\\out.stp"), mzComStringC(c.format), mzComStringC("AP=214")),
            c.result);
        std::vector<conversionS> calls = conversionsSince(standIn, first);
        ASSERT_EQ(calls.size(), 1u);
        EXPECT_EQ(calls[0].options, L"AP=214");
        EXPECT_TRUE(calls[0].sourceExisted);
        // The temporary file is gone either way; only a successful conversion leaves out.stp.
        EXPECT_EQ(filesIn(folder), c.result ? std::vector<std::wstring>{L"out.stp"} : std::vector<std::wstring>{});
    }
    standIn.setFormats(nullptr);
}

TEST(MetaAttachment, AttachmentsAreFoundByIdentifierAndAContainedMimeType) {
    // The NOTE between the ATTACH entries is not an attachment, so the count below is 3.
    metaObjectC tree = parsed(
        "ATTACHMENTS { ATTACH { IDENT { \"pic\" } MIMETYPE { \"image/png\" } NAME { \"a\" } } NOTE"
        " ATTACH { IDENT { \"geo\" } MIMETYPE { \"model/step\" } NAME { \"b\" } }"
        " ATTACH { IDENT { \"pic\" } MIMETYPE { \"image/jpeg\" } NAME { \"c\" } } }");
    metaObjKeyContainerC list(tree.getTreePtr(), 0);
    struct caseS {
        const char* ident;
        const char* mime;
        const char* name;
    };
    // The identifier must match exactly, so "PIC" finds nothing; the MIME type only has to be
    // contained, but case counts, so "JPEG" finds nothing. An empty type or "image" matches both
    // pic entries, and the first, a, wins.
    const caseS cases[] = {
        {"pic", "", "a"},      {"pic", "jpeg", "c"}, {"pic", "image", "a"},    {"pic", "JPEG", "<none>"},
        {"PIC", "", "<none>"}, {"geo", "step", "b"}, {"geo", "png", "<none>"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.ident) + "/" + c.mime);
        mAttachmentC found = findAttachment(list, mzComStringC(c.ident), mzComStringC(c.mime));
        EXPECT_EQ(found.isValid() ? found.getName().toStdString() : "<none>", c.name);
    }
    EXPECT_EQ(getAttachmentCount(list), 3);
    // Index 3 lies past the three attachments, so the result is invalid.
    EXPECT_FALSE(getAttachmentAt(list, 3).isValid());
}

TEST(MetaAttachment, FileTypesComeFromTheFinalNameComponent) {
    struct caseS {
        const char* path;
        const char* name;
        const char* type;
    };
    // The name is what follows the last backslash, slash or drive colon. The type runs from the
    // last dot in that name, so the dot in dir.v2 is ignored and c.tar.gz gives .gz; a name
    // without a dot gives an empty type.
    const caseS cases[] = {
        {"C:\\dir.v2\\part.STP", "part.STP", ".STP"},
        {"a/b/c.tar.gz", "c.tar.gz", ".gz"},
        {"C:\\dir.v2\\README", "README", ""},
        {"C:x.igs", "x.igs", ".igs"},
        {"plain", "plain", ""},
        {"", "", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(attachmentFileName(mzComStringC(c.path)).toStdString(), c.name);
        EXPECT_EQ(attachmentFileType(mzComStringC(c.path)).toStdString(), c.type);
    }
}
