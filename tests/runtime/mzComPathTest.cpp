// Paths over the core library's path service: taking a path apart, the file
// system tests and operations, the temporary directory and names with and
// without the service's second interface, and the handles that the second
// interface hands back.
#include "mzComPath.h"

#include <windows.h>

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "coreValueHelpers.h"
#include "testSupport.h"

using valuetest::envGuardC;
using valuetest::liveValues;
using valuetest::secondPathInterfaceC;
using valuetest::text;

namespace {

// Builds a per-test folder under the scratch area and empties it one level deep, so each run
// starts from the same state; the returned path has no trailing separator, which the directory
// checks below compare against.
std::wstring freshDir(const wchar_t* name) {
    std::wstring dir = testsupport::scratchDir(L"paths") + L"\\" + name;
    // Start empty: remove what an earlier run left (one level is enough here).
    WIN32_FIND_DATAW found;
    // The pattern lists every entry, including "." and "..". On a first run the folder does not
    // exist yet, so the search fails and there is nothing to clear.
    HANDLE search = FindFirstFileW((dir + L"\\*").c_str(), &found);
    if (search != INVALID_HANDLE_VALUE) {
        do {
            std::wstring entry = dir + L"\\" + found.cFileName;
            if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
                // A non-zero wcscmp means the names differ, so the two navigation entries are
                // skipped. RemoveDirectoryW only removes an empty subfolder, which is why one
                // level is enough only while subfolders hold nothing.
                if (wcscmp(found.cFileName, L".") && wcscmp(found.cFileName, L"..")) RemoveDirectoryW(entry.c_str());
            } else {
                DeleteFileW(entry.c_str());
            }
        } while (FindNextFileW(search, &found));
        FindClose(search);
    }
    // When the folder survived from an earlier run this call fails; its result is ignored because
    // the folder is usable either way.
    CreateDirectoryW(dir.c_str(), nullptr);
    return dir;
}

// CREATE_ALWAYS truncates an existing file, so a rerun rewrites the content. The result reports
// only whether the file could be opened.
bool writeFile(const std::wstring& path, const char* content) {
    HANDLE file = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return false;
    DWORD written = 0;
    WriteFile(file, content, DWORD(strlen(content)), &written, nullptr);
    CloseHandle(file);
    return true;
}

// Reads the file system directly, without the path service, so the service's own exists, copy and
// remove answers can be checked against it.
bool onDisk(const std::wstring& path) { return GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES; }

// Converts through c_str, so the text ends at the first zero character.
mzComStringC w(const std::wstring& s) { return mzComStringC(s.c_str()); }

}  // namespace

// The default path must print as empty text. Each row gives the expected parts of one path, for
// example "C:/data/sub/asm.tar.gz": the extension is only what follows the last dot ("gz"), and
// the base name keeps the earlier dot ("asm.tar").
TEST(ComPath, TakesAPathApart) {
    ASSERT_NE(mzComPathService(), nullptr);
    EXPECT_EQ(text(mzComPathC().toString()), "");

    struct rowS {
        const char* path;
        const char* extension;
        const char* fileName;
        const char* baseName;
        const char* directory;
    };
    // The edge rows pin down several rules. A leading dot (".profile") is part of the name, not an
    // extension. A dot in a folder name ("dot.dir") is ignored. A drive root and a UNC share keep
    // their trailing separator in directory(). The empty path gives empty parts.
    const std::vector<rowS> rows = {
        {"C:\\data\\part.par", "par", "part.par", "part", "C:\\data"},
        {"C:/data/sub/asm.tar.gz", "gz", "asm.tar.gz", "asm.tar", "C:/data/sub"},
        {"part.par", "par", "part.par", "part", ""},
        {"C:\\top.txt", "txt", "top.txt", "top", "C:\\"},
        {"C:\\data\\noext", "", "noext", "noext", "C:\\data"},
        {"C:\\data\\.profile", "", ".profile", ".profile", "C:\\data"},
        {"C:\\dot.dir\\file", "", "file", "file", "C:\\dot.dir"},
        {"\\\\server\\share\\x.doc", "doc", "x.doc", "x", "\\\\server\\share\\"},
        {"", "", "", "", ""},
    };
    for (const auto& row : rows) {
        mzComPathC path{mzComStringC(row.path)};
        EXPECT_EQ(text(path.toString()), row.path);
        EXPECT_EQ(text(path.extension()), row.extension) << row.path;
        EXPECT_EQ(text(path.fileName()), row.fileName) << row.path;
        EXPECT_EQ(text(path.baseName()), row.baseName) << row.path;
        EXPECT_EQ(text(path.directory().toString()), row.directory) << row.path;
    }
}

// Joining inserts a separator in the style the path already uses (backslash or slash), adds none
// after a trailing separator, and returns a new path.
TEST(ComPath, JoinsSetsExtensionsAndNormalises) {
    mzComPathC dir{mzComStringC("C:\\out")};
    EXPECT_EQ(text((dir + mzComStringC("part.par")).toString()), "C:\\out\\part.par");
    EXPECT_EQ(text((mzComPathC(mzComStringC("C:\\out\\")) + mzComStringC("a")).toString()), "C:\\out\\a");
    EXPECT_EQ(text((mzComPathC(mzComStringC("C:/out")) + mzComStringC("a")).toString()), "C:/out/a");
    EXPECT_EQ(text(dir.toString()), "C:\\out");  // + leaves the operand alone

    // An export name: the base name followed by a new extension.
    mzComPathC part{mzComStringC("C:\\out\\part.par")};
    // setExtension returns 0 when it succeeds. It replaces only the last extension, and an empty
    // extension drops the dot as well.
    EXPECT_EQ(part.setExtension(mzComStringC("x_t")), 0u);
    EXPECT_EQ(text(part.toString()), "C:\\out\\part.x_t");
    part.setExtension(mzComStringC(".stp"));  // a leading dot is not doubled
    EXPECT_EQ(text(part.toString()), "C:\\out\\part.stp");
    part.setExtension(mzComStringC(""));
    EXPECT_EQ(text(part.toString()), "C:\\out\\part");

    // Two names of the same file normalise to the same text.
    mzComPathC a{mzComStringC("C:\\Data\\Sub\\..\\Part.PAR")};
    mzComPathC b{mzComStringC("c:/data//part.par")};
    EXPECT_EQ(text(a.normalized().toString()), text(b.normalized().toString()));
    EXPECT_EQ(text(a.normalized().normalized().toString()), text(a.normalized().toString()));

    // A drive letter with a separator and a UNC prefix both count as absolute; a bare relative
    // path does not.
    EXPECT_TRUE(mzComPathC(mzComStringC("C:\\x")).isAbsolute());
    EXPECT_TRUE(mzComPathC(mzComStringC("\\\\server\\share")).isAbsolute());
    EXPECT_FALSE(mzComPathC(mzComStringC("x\\y")).isAbsolute());
}

TEST(ComPath, TestsAndChangesTheFileSystem) {
    std::wstring dir = freshDir(L"filesystem");
    std::wstring file = dir + L"\\part.par";
    ASSERT_TRUE(writeFile(file, "solid"));

    mzComPathC filePath{w(file)};
    EXPECT_TRUE(filePath.exists());
    EXPECT_TRUE(filePath.isFile());
    EXPECT_FALSE(filePath.isDirectory());
    mzComPathC dirPath{w(dir)};
    EXPECT_TRUE(dirPath.exists());
    EXPECT_FALSE(dirPath.isFile());
    EXPECT_TRUE(dirPath.isDirectory());
    mzComPathC missing{w(dir + L"\\missing.par")};
    EXPECT_FALSE(missing.exists());
    EXPECT_FALSE(missing.isFile());
    EXPECT_FALSE(missing.isDirectory());

    // Copy, then delete the copy; a second delete finds nothing.
    std::wstring copy = dir + L"\\copy.par";
    // Copying a source that does not exist reports false and leaves no target behind.
    EXPECT_TRUE(filePath.copyTo(w(copy)));
    EXPECT_TRUE(onDisk(copy));
    EXPECT_FALSE(missing.copyTo(w(dir + L"\\never.par")));
    mzComPathC copyPath{w(copy)};
    EXPECT_TRUE(copyPath.remove());
    EXPECT_FALSE(onDisk(copy));
    EXPECT_FALSE(copyPath.remove());
    // remove only deletes files, so the folder the test still uses is left in place.
    EXPECT_FALSE(dirPath.remove());  // a directory is no file to delete
    EXPECT_TRUE(dirPath.exists());

    // An output folder with a missing parent is created in one go.
    mzComPathC nested{w(dir + L"\\out")};
    mzComPathC deeper = nested + mzComStringC("deeper");
    // The first call also creates the missing parent "out". The second call reports false because
    // nothing new was created.
    EXPECT_TRUE(deeper.makeDirectory());
    EXPECT_TRUE(deeper.isDirectory());
    EXPECT_FALSE(deeper.makeDirectory());  // already there: nothing created
    // RemoveDirectoryW only removes empty folders, so the inner folder goes first.
    RemoveDirectoryW((dir + L"\\out\\deeper").c_str());
    RemoveDirectoryW((dir + L"\\out").c_str());
}

// The temporary directory, through the service's second interface and
// through the runtime library when the service does not offer it.
TEST(ComPath, TemporaryDirectoryPrefersTmpToTemp) {
    // Each row sets or clears TMP and TEMP (nullptr means unset). TMP wins when both are set, and
    // with neither set the result is empty text.
    struct rowS {
        const wchar_t* tmp;
        const wchar_t* temp;
        const wchar_t* expected;
    };
    // A folder named beyond the ANSI code page stays whole ("Łódź 測試").
    const std::vector<rowS> rows = {
        {L"C:\\tmp-dir", L"C:\\temp-dir", L"C:\\tmp-dir"},
        {nullptr, L"C:\\temp-dir", L"C:\\temp-dir"},
        {L"C:\\tmp-dir", nullptr, L"C:\\tmp-dir"},
        {nullptr, nullptr, L""},
        {L"C:\\tmp-\u0141\u00f3d\u017a \u6e2c\u8a66", L"C:\\temp-dir", L"C:\\tmp-\u0141\u00f3d\u017a \u6e2c\u8a66"},
        {nullptr, L"C:\\temp-\u0141\u00f3d\u017a", L"C:\\temp-\u0141\u00f3d\u017a"},
    };
    // Every row runs twice: once with the service offering its second interface and once without
    // it, which forces the runtime-library path.
    for (bool second : {true, false}) {
        secondPathInterfaceC offer(second);
        ASSERT_TRUE(offer.available());
        for (const auto& row : rows) {
            envGuardC tmp(L"TMP", row.tmp);
            envGuardC temp(L"TEMP", row.temp);
            // Starting from other text shows that setToTempDirectory replaces the old content,
            // even when the result is empty.
            mzComPathC path{mzComStringC("C:\\before")};
            // Both sides go through narrow, so wide characters compare equal and failure messages
            // stay readable.
            EXPECT_EQ(testsupport::narrow(path.setToTempDirectory().toString().toStdWString()),
                      testsupport::narrow(row.expected))
                << (second ? "second interface, " : "fallback, ") << "TMP " << (row.tmp ? "set" : "unset") << ", TEMP "
                << (row.temp ? "set" : "unset");
        }
    }
}

TEST(ComPath, TemporaryFileNamesAreFreshNamesInTheTemporaryDirectory) {
    std::wstring dir = freshDir(L"temp");
    // TMP points at the freshly emptied folder, so each generated name must land directly in it.
    envGuardC tmp(L"TMP", dir.c_str());
    for (bool second : {true, false}) {
        secondPathInterfaceC offer(second);
        SCOPED_TRACE(second ? "second interface" : "fallback");
        mzComPathC first;
        first.tempFileName(mzComStringC("dumpmeta"), mzComStringC("ps3"));
        std::wstring name = first.toString().toStdWString();
        EXPECT_EQ(text(first.directory().toString()), testsupport::narrow(dir));
        EXPECT_EQ(text(first.extension()), "ps3");
        // The runtime library of the test platform keeps only the first three
        // characters of a prefix; the service keeps all of it.
        std::string expectedStart = second ? "dumpmeta" : "dum";
        // rfind with a start of 0 tests for a prefix. With the fallback only "dum" of "dumpmeta"
        // is expected.
        EXPECT_EQ(text(first.fileName()).rfind(expectedStart, 0), 0u) << text(first.fileName());
        // tempFileName only makes up a name; it does not create the file.
        EXPECT_FALSE(onDisk(name));

        // Once that name is taken, the next one differs.
        ASSERT_TRUE(writeFile(name, "taken"));
        mzComPathC next;
        next.tempFileName(mzComStringC("dumpmeta"), mzComStringC("ps3"));
        EXPECT_NE(next.toString().toStdWString(), name);
        EXPECT_FALSE(next.exists());
        // Removes the claimed file so the second loop pass starts with an empty folder.
        DeleteFileW(name.c_str());
    }
}

TEST(ComPath, TemporaryNamePrefixCannotLeaveTheTemporaryDirectory) {
    std::wstring dir = freshDir(L"temp-prefix");
    envGuardC tmp(L"TMP", dir.c_str());
    for (bool second : {true, false}) {
        secondPathInterfaceC offer(second);
        mzComPathC path;
        // Both the prefix and the extension try to climb out with "..". The generated file must
        // still sit in the temporary folder itself.
        path.tempFileName(mzComStringC("..\\..\\evil"), mzComStringC("..\\x"));
        EXPECT_EQ(text(path.directory().toString()), testsupport::narrow(dir)) << text(path.toString());
    }
}

TEST(ComPath, SecondInterfaceHandsHandlesBack) {
    ASSERT_NE(mzComPathService(), nullptr);
    // liveValues counts the path objects the core library still holds. A negative answer means the
    // counter could not be reached.
    int before = liveValues("path");
    ASSERT_GE(before, 0);
    {
        mzComPathC a{mzComStringC("C:\\a.par")};
        mzComPathC b(a);
        mzComPathC c;
        c = a;
        c = c;  // self-assignment keeps the handle and the text
        mzComPathC d = a + mzComStringC("x");
        d = a.directory();
        mzComPathC moved(static_cast<mzComPathC&&>(b));
        // A moved-from path holds no handle; its handle now belongs to moved.
        EXPECT_EQ(b.handle(), nullptr);
        EXPECT_EQ(text(c.toString()), "C:\\a.par");
        EXPECT_EQ(text(moved.toString()), "C:\\a.par");
        c.tempFileName(mzComStringC("t"), mzComStringC("tmp"));
        c.setToTempDirectory();
        // Four handles are live: a, c, d and moved. The temporaries from + and directory() and d's
        // earlier handle have already been released, and the temporary-name calls replaced c's
        // content without adding a handle.
        EXPECT_EQ(liveValues("path"), before + 4);
    }
    // Leaving the scope releases every handle the block created.
    EXPECT_EQ(liveValues("path"), before);
}

// Without the second interface a copy needs its own handle. Changing the copy's extension must
// leave the original's text untouched.
TEST(ComPath, WithoutSecondInterfaceCopiesAreIndependentPaths) {
    secondPathInterfaceC offer(false);
    ASSERT_TRUE(offer.available());
    mzComPathC original{mzComStringC("C:\\data\\part.par")};
    mzComPathC copy(original);
    EXPECT_NE(copy.handle(), original.handle());
    EXPECT_EQ(text(copy.toString()), "C:\\data\\part.par");
    copy.setExtension(mzComStringC("asm"));
    EXPECT_EQ(text(original.toString()), "C:\\data\\part.par");

    mzComPathC assigned;
    assigned = original;
    // Assignment follows the same rule as copying: a separate handle with the same text.
    EXPECT_NE(assigned.handle(), original.handle());
    EXPECT_EQ(text(assigned.toString()), "C:\\data\\part.par");
}
