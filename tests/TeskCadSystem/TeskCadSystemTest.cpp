// The file and path functions of TeskCadSystem against the core library
// stand-in: their results, and the trace record each one writes at level
// 5000 on "tarvenn.codetrack" when the channel lets it through.
#include "TeskCadSystem.h"

#include <windows.h>

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "moduleRegistry.h"
#include "mzComLog.h"
#include "standin/testRecords.h"
#include "testSupport.h"

namespace {

// One trace record, copied out of the log service's record into owned strings so that it stays
// valid after the records are cleared.
struct recordS {
    std::string channel;
    unsigned level;
    std::string sourceFile;
    std::string signature;
    std::string text;
};

// Finds the module that holds the log service: the first pointer stored in the service object is
// taken as an address, GetModuleHandleExW maps it to the module containing it, and the named
// export is then looked up there. The refcount is left unchanged, so nothing has to be freed. The
// result is null when there is no service, no module or no such export, so every caller must check
// it.
template <class F>
F logExport(const char* name) {
    HMODULE module = nullptr;
    mzILogService* service = logServiceGet();
    if (service)
        GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                           static_cast<LPCWSTR>(*reinterpret_cast<void**>(service)), &module);
    FARPROC found = module ? GetProcAddress(module, name) : nullptr;
    // The cast goes through a plain function pointer to get from FARPROC to the requested function
    // type.
    return reinterpret_cast<F>(reinterpret_cast<void (*)()>(found));
}

// Drains the log: it copies every record by index and then clears them, so each call returns only
// what was written since the previous call. It is also called just to discard records. If any of
// the three exports is missing, it returns an empty list and clears nothing. A record whose fetch
// does not answer 0 is skipped.
std::vector<recordS> takeRecords() {
    std::vector<recordS> out;
    auto count = logExport<tcTestLogRecordCountF>("tcTestLogRecordCount");
    auto record = logExport<tcTestLogRecordF>("tcTestLogRecord");
    auto clear = logExport<void (*)()>("tcTestLogClear");
    if (!count || !record || !clear) return out;
    // The count is read once, before the loop starts.
    for (int i = 0, n = count(); i < n; ++i) {
        tcLogRecordS r{};
        if (record(i, &r) == 0) out.push_back({r.channel, r.level, r.sourceFile, r.signature, r.text});
    }
    clear();
    return out;
}

std::vector<std::string> texts(const std::vector<recordS>& records) {
    std::vector<std::string> out;
    for (const auto& r : records) out.push_back(r.text);
    return out;
}

// CreateDirectoryW fails once the directory exists, and that failure is ignored, so every test
// shares the same directory.
std::wstring fixtureDir() {
    std::wstring dir = testsupport::scratchDir(L"teskcadsystem");
    CreateDirectoryW(dir.c_str(), nullptr);
    return dir;
}

// CREATE_ALWAYS truncates a file left over from an earlier run, so afterwards the file exists and
// is empty. Only its existence matters to the tests.
bool writeFile(const std::wstring& path) {
    HANDLE file = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return false;
    CloseHandle(file);
    return true;
}

// The expected trace texts convert through mzComStringC, the same string class the traced
// functions are given.
std::string s8(const std::wstring& w) { return mzComStringC(w.c_str()).toStdString(); }
mzComStringC str(const std::wstring& w) { return mzComStringC(w.c_str()); }

// Every test starts with the code-track channel at the given level of the
// log service, fetched anew on first use, and no records.
class TeskCadSystemTraces : public ::testing::Test {
protected:
    // Sets the channel level inside the log service, then puts -2 into the cached level so the
    // next trace fetches the level again. Without that, a level cached by an earlier test would
    // decide what is written. The final takeRecords discards records left from before. A failed
    // ASSERT here returns only from this helper.
    void useLevel(int level) {
        auto setLevel = logExport<void (*)(const char*, int)>("tcTestLogSetLevel");
        ASSERT_NE(setLevel, nullptr);
        setLevel("tarvenn.codetrack", level);
        logChannelCodetrack.level = -2;
        takeRecords();
    }
    // Records are written at 5000, so at this level every one of them passes.
    void SetUp() override { useLevel(5000); }
};

}  // namespace

// fileExists answers true only for an existing regular file, and pathExists only for an existing
// directory. An empty string is no file. Each call writes one record, in call order, ending in =1
// or =0.
TEST_F(TeskCadSystemTraces, FileAndPathTestsTellFilesFromDirectories) {
    std::wstring dir = fixtureDir();
    std::wstring file = dir + L"\\part.par";
    ASSERT_TRUE(writeFile(file));
    std::wstring missing = dir + L"\\missing.par";

    EXPECT_TRUE(TeskCadSystem::fileExists(str(file)));
    EXPECT_FALSE(TeskCadSystem::fileExists(str(dir)));
    EXPECT_FALSE(TeskCadSystem::fileExists(str(missing)));
    EXPECT_TRUE(TeskCadSystem::pathExists(str(dir)));
    EXPECT_FALSE(TeskCadSystem::pathExists(str(file)));
    EXPECT_FALSE(TeskCadSystem::pathExists(str(missing)));
    EXPECT_FALSE(TeskCadSystem::fileExists(mzComStringC("")));

    std::vector<recordS> records = takeRecords();
    EXPECT_EQ(texts(records), (std::vector<std::string>{
                                  "FileExists:" + s8(file) + "=1",
                                  "FileExists:" + s8(dir) + "=0",
                                  "FileExists:" + s8(missing) + "=0",
                                  "PathExists:" + s8(dir) + "=1",
                                  "PathExists:" + s8(file) + "=0",
                                  "PathExists:" + s8(missing) + "=0",
                                  "FileExists:=0",
                              }));
    // The ASSERT guards the indexing below. The fourth record is the first pathExists call.
    ASSERT_FALSE(records.empty());
    EXPECT_EQ(records[0].channel, "tarvenn.codetrack");
    EXPECT_EQ(records[0].level, 5000u);
    EXPECT_EQ(records[0].sourceFile, "TeskCadSystem\\TeskCadSystem");
    EXPECT_EQ(records[0].signature, "bool __cdecl TeskCadSystem::fileExists(const class mzComStringC &)");
    EXPECT_EQ(records[3].signature, "bool __cdecl TeskCadSystem::pathExists(const class mzComStringC &)");
}

TEST_F(TeskCadSystemTraces, CopiesAndDeletesFiles) {
    std::wstring dir = fixtureDir();
    std::wstring source = dir + L"\\source.par";
    std::wstring target = dir + L"\\target.par";
    ASSERT_TRUE(writeFile(source));
    // Removes a target left by an earlier run, so the first copy starts with no target.
    DeleteFileW(target.c_str());

    EXPECT_TRUE(TeskCadSystem::copyFile(str(source), str(target)));
    EXPECT_TRUE(TeskCadSystem::fileExists(str(target)));
    EXPECT_TRUE(TeskCadSystem::deleteFile(str(target)));
    EXPECT_FALSE(TeskCadSystem::deleteFile(str(target)));
    // The target was deleted just before, so copying it back fails and the source is left as it
    // was.
    EXPECT_FALSE(TeskCadSystem::copyFile(str(target), str(source)));  // nothing to copy
    EXPECT_FALSE(TeskCadSystem::deleteFile(str(dir)));                // a directory is no file
    EXPECT_TRUE(TeskCadSystem::pathExists(str(dir)));

    EXPECT_EQ(texts(takeRecords()), (std::vector<std::string>{
                                        "CopyFile:" + s8(source) + "->" + s8(target) + "=1",
                                        "FileExists:" + s8(target) + "=1",
                                        "deleteFile:" + s8(target) + "=1",
                                        "deleteFile:" + s8(target) + "=0",
                                        "CopyFile:" + s8(target) + "->" + s8(source) + "=0",
                                        "deleteFile:" + s8(dir) + "=0",
                                        "PathExists:" + s8(dir) + "=1",
                                    }));
}

// The name is the file name of the running test executable. The path is its full file path, so it
// ends in a backslash plus the name and never in a bare backslash.
TEST_F(TeskCadSystemTraces, NamesThisLibrary) {
    mzComStringC name = TeskCadSystem::currentModulName();
    mzComStringC path = TeskCadSystem::currentModulPath();
    EXPECT_EQ(name.toStdString(), "teskcadsystem_tests.exe");
    EXPECT_EQ(path.toStdWString(), std::wstring(currentModuleFilePath()));
    EXPECT_TRUE(path.endsWith(mzComStringC("\\") + name));
    EXPECT_FALSE(path.endsWith(mzComStringC("\\")));
    EXPECT_EQ(texts(takeRecords()), (std::vector<std::string>{
                                        "CurrentModulName=teskcadsystem_tests.exe",
                                        "CurrentModulPath=" + path.toStdString(),
                                    }));
}

// The table covers the forms $NAME, $(NAME), ${name} and %NAME%. The lowercase name still
// resolves. Mismatched brackets are left untouched. A value that contains a reference is resolved
// in turn. OSNAME resolves to x86 without being set here. Unknown names and a lone % or $ stay as
// they are, and empty input gives empty output.
TEST_F(TeskCadSystemTraces, ResolvesVariableReferencesThroughTheCoreLibrary) {
    SetEnvironmentVariableW(L"VELARIX_RESOLVE_ROOT", L"C:/x");
    SetEnvironmentVariableW(L"VELARIX_RESOLVE_NESTED", L"$VELARIX_RESOLVE_ROOT/nested");
    struct rowS {
        const char* text;
        const char* expected;
    };
    const std::vector<rowS> rows = {
        {"$VELARIX_RESOLVE_ROOT/bin/x86/64", "C:/x/bin/x86/64"},
        {"$(VELARIX_RESOLVE_ROOT)/bin", "C:/x/bin"},
        {"${velarix_resolve_root}/bin", "C:/x/bin"},
        {"%VELARIX_RESOLVE_ROOT%/bin", "C:/x/bin"},
        {"$(VELARIX_RESOLVE_ROOT}/bin", "$(VELARIX_RESOLVE_ROOT}/bin"},
        {"$VELARIX_RESOLVE_NESTED;$OSNAME", "C:/x/nested;x86"},
        {"$VELARIX_NOT_SET and a lone % and a $", "$VELARIX_NOT_SET and a lone % and a $"},
        {"", ""},
    };
    for (const auto& row : rows)
        EXPECT_EQ(TeskCadSystem::resolveEnvironment(mzComStringC(row.text)).toStdString(), row.expected) << row.text;

    // A variable that refers to itself ends.
    SetEnvironmentVariableW(L"VELARIX_RESOLVE_LOOP", L"a$VELARIX_RESOLVE_LOOP");
    // The check is only that the self-reference ends and yields something. The exact text is not
    // pinned.
    EXPECT_FALSE(TeskCadSystem::resolveEnvironment(mzComStringC("$VELARIX_RESOLVE_LOOP")).isEmpty());
    // A null value deletes each variable, so later tests see none of them.
    SetEnvironmentVariableW(L"VELARIX_RESOLVE_LOOP", nullptr);
    SetEnvironmentVariableW(L"VELARIX_RESOLVE_ROOT", nullptr);
    SetEnvironmentVariableW(L"VELARIX_RESOLVE_NESTED", nullptr);

    // Discards the records of the table above, so exactly the two records of the next call remain:
    // the input and the output.
    takeRecords();
    TeskCadSystem::resolveEnvironment(mzComStringC("%OSSIZE%"));
    std::vector<recordS> records = takeRecords();
    EXPECT_EQ(texts(records), (std::vector<std::string>{"Resolve Input =%OSSIZE%", "Resolve Output=64"}));
    ASSERT_EQ(records.size(), 2u);
    EXPECT_EQ(records[0].signature,
              "class mzComStringC __cdecl TeskCadSystem::resolveEnvironment(const class mzComStringC &)");
}

// Translating first asks for the module name, which is traced once. Later calls reuse it.
TEST_F(TeskCadSystemTraces, TranslatesInTheContextOfThisLibrary) {
    // The stand-in has no translations: every text translates to itself.
    EXPECT_EQ(TeskCadSystem::translateString(mzComStringC("Place part")).toStdString(), "Place part");
    EXPECT_EQ(TeskCadSystem::translateString(mzComStringC("")).toStdString(), "");
    // The context name is computed once, on the first call.
    EXPECT_EQ(texts(takeRecords()), (std::vector<std::string>{
                                        "CurrentModulName=teskcadsystem_tests.exe",
                                        "Translate 'Place part'->'Place part'",
                                        "Translate ''->''",
                                    }));
}

// At 10000 the channel drops the level-5000 records, yet every function still answers as it does
// when traced.
TEST_F(TeskCadSystemTraces, AboveLevel5000NothingIsTracedAndResultsStayTheSame) {
    useLevel(10000);
    std::wstring dir = fixtureDir();
    std::wstring file = dir + L"\\quiet.par";
    ASSERT_TRUE(writeFile(file));
    EXPECT_TRUE(TeskCadSystem::fileExists(str(file)));
    EXPECT_FALSE(TeskCadSystem::pathExists(str(file)));
    EXPECT_TRUE(TeskCadSystem::deleteFile(str(file)));
    EXPECT_EQ(TeskCadSystem::currentModulName().toStdString(), "teskcadsystem_tests.exe");
    EXPECT_EQ(TeskCadSystem::resolveEnvironment(mzComStringC("$OSDLLEXT")).toStdString(), "dll");
    // The cached level, reset to -2 by useLevel, was fetched again from the service.
    EXPECT_EQ(logChannelCodetrack.level, 10000);
    EXPECT_TRUE(takeRecords().empty());
}
