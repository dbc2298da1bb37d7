// Files whose folder and name hold characters outside the system's code
// page (a user folder of a Polish or Chinese user): every road that moves a
// value's bytes between a file and the tree writes and reads them.
#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "engineTestHelpers.h"
#include "m3dFeatBody.h"
#include "mAttachment.h"
#include "mGeomRepresentation.h"
#include "metaObjBinData.h"
#include "metaObjScalar.h"
#include "metaTestHelpers.h"
#include "testSupport.h"

namespace widenames {

// "Łódź 測試": no code page but UTF-8 holds all of them.
const std::wstring kBeyond = L"\u0141\u00f3d\u017a \u6e2c\u8a66";

bool inAnsiCodePage(const std::wstring& text) {
    if (GetACP() == CP_UTF8) return true;
    BOOL lost = FALSE;
    int n = WideCharToMultiByte(CP_ACP, WC_NO_BEST_FIT_CHARS, text.c_str(), -1, nullptr, 0, nullptr, &lost);
    return n > 0 && !lost;
}

bool writeWhole(const std::wstring& path, const std::string& bytes) {
    FILE* file = _wfopen(path.c_str(), L"wb");
    if (!file) return false;
    bool written = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    return std::fclose(file) == 0 && written;
}

// An empty folder <scratch>\wide-names\Łódź 測試\<row>.
std::wstring emptyFolder(const std::wstring& row) {
    std::wstring folder = testsupport::scratchDir(L"wide-names\\" + kBeyond + L"\\" + row);
    for (const auto& name : testsupport::filesIn(folder)) DeleteFileW((folder + L"\\" + name).c_str());
    return folder;
}

mzComStringC text(const std::wstring& w) { return mzComStringC::fromWide(w.c_str()); }

// One road: reads the source file into a tree and writes the target file
// from it; its result as the road reports it.
struct roadS {
    const wchar_t* row;
    const wchar_t* targetType;
    std::function<int(const std::wstring& source, const std::wstring& target)> run;
    int result;                // what the road answers
    const char* targetPrefix;  // what the target holds before the source's bytes
};

// An attachment named like the source file, its data loaded from it.
struct loadedAttachmentS {
    explicit loadedAttachmentS(const std::wstring& source) {
        setTypedProperty<metaObjStrC>(attachment, "NAME", text(kBeyond + L".stp"));
        loaded = attachment.loadFromFile(text(source));
    }
    metaObjectC tree = metatest::parsed("ATTACH");
    mAttachmentC attachment{tree.getTreePtr(), 0};
    int loaded = 0;
};

}  // namespace widenames

TEST(WideFileNames, EveryFileRoadWritesAndReadsNamesOutsideTheCodePage) {
    using namespace widenames;
    // The case shows something only where the narrow names lose characters.
    ASSERT_FALSE(inAnsiCodePage(kBeyond)) << "the system's code page holds the test's characters";

    auto setFormats = enginetest::standInExport<void (*)(const wchar_t*)>("tcTestGeoFormatSetFormats");
    ASSERT_TRUE(setFormats);
    setFormats(L"IGES");
    struct formatsBackS {
        void (*set)(const wchar_t*);
        ~formatsBackS() { set(nullptr); }
    } formatsBack{setFormats};

    const std::string bytes("ISO-10303-21;\0\xff solid", 21);
    const roadS roads[] = {
        {L"binary data", L".stp",
         [](const std::wstring& source, const std::wstring& target) {
             metaObjectC tree = metatest::parsed("BIN");
             metaObjBinDataC bin(tree.getTreePtr(), 0);
             return bin.loadFromFile(text(source)) && bin.saveToFile(text(target)) ? 1 : 0;
         },
         1, ""},
        {L"attachment", L".STP",
         [](const std::wstring& source, const std::wstring& target) {
             loadedAttachmentS a(source);
             return a.loaded == 1 ? a.attachment.saveToFile(text(target), mzComStringC("IGES")) : -1;
         },
         1, ""},
        {L"attachment converted", L".igs",
         [](const std::wstring& source, const std::wstring& target) {
             loadedAttachmentS a(source);
             return a.loaded == 1 ? a.attachment.saveToFile(text(target), mzComStringC("JT,IGES")) : -1;
         },
         2, "converted IGES from .stp\n"},
        {L"attachment as one format", L".igs",
         [](const std::wstring& source, const std::wstring& target) {
             loadedAttachmentS a(source);
             if (a.loaded != 1) return -1;
             return a.attachment.saveToFileAs(text(target), mzComStringC("IGES"), mzComStringC(""));
         },
         2, "converted IGES from .stp\n"},
        {L"foreign feature", L".stp",
         [](const std::wstring& source, const std::wstring& target) {
             metaObjectC tree = metatest::parsed("FOEFEAT");
             m3dFeatForeignC feature(tree.getTreePtr(), 0);
             if (!feature.setForeignData(mzComStringC("STEP"), mzComStringC("214"), text(source))) return -1;
             if (feature.getInfo().getFileName().toStdWString() != source.substr(source.rfind(L'\\') + 1)) return -2;
             return feature.saveForeignData(text(target));
         },
         1, ""},
        {L"alternative format", L".stp",
         [](const std::wstring& source, const std::wstring& target) {
             metaObjectC tree = metatest::parsed("ALTFMTREP");
             mGeomRepAltFormatC::addContentFromFile(tree, text(source), text(kBeyond + L".stp"), mzComStringC("STEP"),
                                                    mzComStringC("214"), mzComStringC(""));
             mGeomRepAltFormatContentC content(mGeomRepAltFormatC(tree.getTreePtr(), 0).getContent().getTreePtr(), 0);
             return content.isValid() && content.saveToFile(text(target)) ? 1 : 0;
         },
         1, ""},
    };
    for (const auto& road : roads) {
        SCOPED_TRACE(testsupport::narrow(road.row));
        std::wstring folder = emptyFolder(road.row);
        std::wstring sourceName = kBeyond + L" source.stp", targetName = kBeyond + L" copy" + road.targetType;
        std::wstring source = folder + L"\\" + sourceName, target = folder + L"\\" + targetName;
        ASSERT_TRUE(writeWhole(source, bytes));
        // The name in the system's 8-bit encoding names no file.
        FILE* narrowOpen = std::fopen(text(source).toLocal8Bit().c_str(), "rb");
        EXPECT_EQ(narrowOpen, nullptr);
        if (narrowOpen) std::fclose(narrowOpen);

        EXPECT_EQ(road.run(source, target), road.result);
        EXPECT_EQ(testsupport::readFileBytes(target), road.targetPrefix + bytes);
        // A conversion's temporary file is gone again.
        std::vector<std::wstring> expected = {sourceName, targetName};
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(testsupport::filesIn(folder), expected);
    }
}
