// The batch-export option page: the one option page the system defines
// itself, with the settings of batch export runs.
//
//   OPTPAGE
//     MODULE     "DarOdoZiziro_do" (the add-in's translation module)
//     ID         "OPTPAGEBATCHEXPORT"
//     DESC       "Batch Export"
//     PRIORITY   0
//     OPTITEMS   four OPTITEM children, each ID, DESC, TYP, GROUP (the
//                empty text), DEFVAL:
//                "batchmode" (bool, 0): suppress the CAD system's messages
//                "batchrestartlimit" (int, 100): parts before a restart
//                "batchtimeout" (int, 180): longest time of one step, in s
//                "batchallcadformats" (bool, 1, and HIG 1): apply to all
//                CAD formats
//     SHOWINAPP  "Harbrook", "Calderhub", "tollimar"
//
// The item descriptions are German texts; their "ü" is stored as U+00FC.
#pragma once

#include "mDllIfaceOptions.h"

class mDllBatchExportPageC : public mDllIfaceOptionPageC {
public:
    mDllBatchExportPageC() = default;
    // Binds the view like a view copy (an owning source gives an own copy
    // of the tree, owned -1 keeps the source's flag) and fills the node
    // when it has no "ID" child; a node with one is only wrapped.
    mDllBatchExportPageC(const metaObjectVirtualDataBaseC& page, int owned);
    ~mDllBatchExportPageC() override = default;

    // The four items (an item with the same ID, ignoring case, is reused)
    // and the three application names.
    void addItems();
};

// A new unattached "OPTPAGE" filled as the batch-export page.
mDllBatchExportPageC createBatchExportPage(int owned);
// A new batch-export page appended to the description's transfer pages.
void addBatchExportPage(metaObjectC& description);

// The settings of the description's batch-export page ("VAL", else
// "DEFVAL", truncated); 0 without the page or the item.
int readBatchMode(mDllIfaceOptionsC options);
int readBatchRestartLimit(mDllIfaceOptionsC options);
int readBatchTimeout(mDllIfaceOptionsC options);
