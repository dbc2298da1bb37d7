/*
 * Builds the batch-export option page from a fixed table of items and a list of application names,
 * and reads its integer settings back from an options description. The constructor fills a page
 * node only when it has no "ID" child yet, so wrapping a page that is already filled leaves it as
 * it is. createBatchExportPage and addBatchExportPage both fill their new node through that
 * constructor.
 */
#include "mDllBatchExportPage.h"

#include <windows.h>

#include <string>

namespace {

mzComStringC text(const char* ascii) { return mzComStringC(ascii, -1); }

// Text in code page 1252, decoded here rather than by the string service,
// whose 8-bit form follows the process's own code page.
mzComStringC fromCodePage1252(const char* bytes) {
    // The first call measures the wide length, terminator included; if that fails, the bytes are
    // used through the string service as they are.
    int n = MultiByteToWideChar(1252, 0, bytes, -1, nullptr, 0);
    if (n <= 0) return text(bytes);
    // n counts the terminator, so the buffer holds it too and c_str stops there.
    std::wstring wide(size_t(n), L'\0');
    MultiByteToWideChar(1252, 0, bytes, -1, wide.data(), n);
    return mzComStringC(wide.c_str(), -1);
}

struct batchItemS {
    const char* id;
    const char* description;  // code page 1252
    const char* type;
    double defaultValue;
    bool hig;
};

// Each entry becomes one item: its ID, its DESC converted from code page 1252, its TYP, an empty
// GROUP and its DEFVAL, plus HIG 1 only when hig is set.
const batchItemS kItems[] = {
    {"batchmode", "Meldungen im CAD-System unterdr\xFC" "cken", "bool", 0.0, false},
    {"batchrestartlimit", "Anzahl Teile vor Neustart", "int", 100.0, false},
    {"batchtimeout", "Maximale Verarbeitungszeit f\xFC" "r einen Schritt (Sekunden)", "int", 180.0, false},
    {"batchallcadformats", "Auf alle CAD-Formate anwenden", "bool", 1.0, true},
};

const char* const kApplications[] = {"Harbrook", "Calderhub", "tollimar"};

const char* const kPageId = "OPTPAGEBATCHEXPORT";

int readSetting(mDllIfaceOptionsC& options, const char* itemId) {
    // getTransferPages finds or creates its child, so even reading a setting may add
    // "TRANSFEROPTPAGES" under the options.
    mDllIfaceOptionPageC page = options.getTransferPages().findPage(text(kPageId));
    return page.findItem(text(itemId)).getIntValue();
}

}  // namespace

mDllBatchExportPageC::mDllBatchExportPageC(const metaObjectVirtualDataBaseC& page, int owned)
    : mDllIfaceOptionPageC(page, owned) {
    // An invalid view, or a page that already has an "ID", is left alone, so wrapping it again
    // does not append the application names a second time.
    if (!isValid() || hasChild(text("ID"))) return;
    setModule("DarOdoZiziro_do");
    setId(kPageId);
    setDescription("Batch Export");
    setPriority(0);
    addItems();
}

void mDllBatchExportPageC::addItems() {
    for (const batchItemS& entry : kItems) {
        mzComStringC id = text(entry.id);
        mDllIfaceOptItemC item = findOrAddItem(id);
        item.setDescription(fromCodePage1252(entry.description));
        item.setType(text(entry.type));
        item.setGroup(mzComStringC());
        findItem(id).setDefault(entry.defaultValue);
        if (entry.hig) findItem(id).setHig(1.0);
    }
    mDllIfaceOptShowInAppC showInApp = getShowInApp();
    // SHOWINAPP is appended to, not replaced, so each call of addItems adds the three names again.
    for (const char* application : kApplications) showInApp.append(text(application));
}

mDllBatchExportPageC createBatchExportPage(int owned) {
    metaTreePtrT node = metaTreeNewKeyNode(mDllIfaceOptionPageC::typeKey());
    // Filled through a sharing view, then held with the flag asked for, so
    // that the new tree is not copied on the way.
    mDllBatchExportPageC page(mDllIfaceOptionPageC(node, 0), 0);
    page.attach(node, owned);
    return page;
}

void addBatchExportPage(metaObjectC& description) {
    mDllIfaceOptionPageC page = getOptions(description).getTransferPages().addNewPage(mDllIfaceOptionPageC::typeKey());
    // The view is dropped at once; its construction alone fills the newly appended node in place.
    mDllBatchExportPageC filled(page, -1);
}

int readBatchMode(mDllIfaceOptionsC options) { return readSetting(options, "batchmode"); }
int readBatchRestartLimit(mDllIfaceOptionsC options) { return readSetting(options, "batchrestartlimit"); }
int readBatchTimeout(mDllIfaceOptionsC options) { return readSetting(options, "batchtimeout"); }
