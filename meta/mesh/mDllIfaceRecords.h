// The description of an interface library: a general record, its output
// formats and its input/output pairs, below the description's root node
// (of any key); its option pages are in mDllIfaceOptions.h.
//
//   INFO       NAME, VERSION, DESC, DATE (strings)
//   OUTFMTS    OUTFMT records: NAME, GROUP, FILEEXT, TOOLBARBMP, DESC
//              (strings) and OUTMODE (integer)
//   IOPAIRS    IOPAIR records, each holding
//     INFMT    NAME, INMODE (integer), GROUP, FILEEXT, TOOLBARBMP, DESC
//   OPTIONS    the option pages
//
// The records are written, never read back, by this system. The adders
// never look for an existing format: every call appends a new record.
#pragma once

#include "metaObjContainer.h"

class mBaseDllC : public metaObjectC {
public:
    META_VIEW_CONSTRUCTORS(mBaseDllC, metaObjectC)
    ~mBaseDllC() override = default;
};

class mDllIfaceInfoC : public mBaseDllC {
public:
    META_VIEW_CONSTRUCTORS(mDllIfaceInfoC, mBaseDllC)
    ~mDllIfaceInfoC() override = default;
    static const mzComStringC& typeKey();

    void setName(const mzComStringC& name);
    void setVersion(const mzComStringC& version);
    void setDescription(const mzComStringC& description);
    void setDate(const mzComStringC& date);
};

class mFormatItemC : public mBaseDllC {
public:
    META_VIEW_CONSTRUCTORS(mFormatItemC, mBaseDllC)
    ~mFormatItemC() override = default;

    void setName(const mzComStringC& name);
    void setGroup(const mzComStringC& group);
    void setFileExt(const mzComStringC& extension);
    void setToolbarBitmap(const mzComStringC& bitmap);
    void setDescription(const mzComStringC& description);
};

class mInFormatItemC : public mFormatItemC {
public:
    META_VIEW_CONSTRUCTORS(mInFormatItemC, mFormatItemC)
    ~mInFormatItemC() override = default;
    static const mzComStringC& typeKey();

    void setInMode(int mode);
};

class mOutFormatItemC : public mFormatItemC {
public:
    META_VIEW_CONSTRUCTORS(mOutFormatItemC, mFormatItemC)
    ~mOutFormatItemC() override = default;
    static const mzComStringC& typeKey();

    void setOutMode(int mode);
};

class mOutFormatItemsC : public mBaseDllC, public metaObjKeyContainerTemplateC<mOutFormatItemC> {
public:
    META_VIEW_CONSTRUCTORS(mOutFormatItemsC, mBaseDllC)
    ~mOutFormatItemsC() override = default;
    static const mzComStringC& typeKey();

    using metaObjKeyContainerTemplateC<mOutFormatItemC>::getCount;
};

class mIoPairC : public mBaseDllC {
public:
    META_VIEW_CONSTRUCTORS(mIoPairC, mBaseDllC)
    ~mIoPairC() override = default;
    static const mzComStringC& typeKey();

    mInFormatItemC getInFormat();
};

class mIoPairsC : public metaObjKeyContainerTemplateC<mIoPairC>, public mBaseDllC {
public:
    META_VIEW_CONSTRUCTORS(mIoPairsC, metaObjKeyContainerTemplateC<mIoPairC>)
    ~mIoPairsC() override = default;
    static const mzComStringC& typeKey();

    using metaObjKeyContainerTemplateC<mIoPairC>::getCount;
};

// The modes an output format and an input format can store (what a mode
// means is the reader's business; this system only writes them).
enum class mOutFormatModeE { mode0 = 0, mode1 = 1, mode2 = 2, mode3 = 3 };
enum class mInFormatModeE { mode0 = 0, mode2 = 2, mode3 = 3 };

// The records below a description's node, each found or created.
mDllIfaceInfoC getInfo(metaObjectC& description);
mOutFormatItemsC getOutFormats(metaObjectC& description);
mIoPairsC getIoPairs(metaObjectC& description);

// Writes NAME, VERSION, DESC and DATE of "INFO", in this order.
void setInfo(metaObjectC& description, const mzComStringC& name, const mzComStringC& version,
             const mzComStringC& text, const mzComStringC& date);
// A new "OUTFMT" with NAME, GROUP, FILEEXT, TOOLBARBMP, DESC and OUTMODE.
mOutFormatItemC addOutFormat(metaObjectC& description, mOutFormatModeE mode, const mzComStringC& name,
                             const mzComStringC& group, const mzComStringC& extension, const mzComStringC& bitmap,
                             const mzComStringC& text);
// A new "IOPAIR" whose "INFMT" holds NAME, INMODE, GROUP, FILEEXT,
// TOOLBARBMP and DESC.
mIoPairC addIoPair(metaObjectC& description, mInFormatModeE mode, const mzComStringC& name,
                   const mzComStringC& group, const mzComStringC& extension, const mzComStringC& bitmap,
                   const mzComStringC& text);
