// Attachments: files carried inside a meta tree.
//
//   ATTACH    NAME (the file name with its type), IDENT, MIMETYPE, ATTDATA
//   ATTDATA   the file's bytes as text
//
// Attachments are the ATTACH children of a list node; other children are
// ignored. Saving an attachment under a target of another file type
// converts it through the catalog's geometry format manager
// ("tvntools.geoformatmgr"): the data is first written to a temporary file
// in the target's folder, whose name keeps the attachment's file type (the
// converter reads the type from it), and the manager converts that file
// into the target. Paths are built with the catalog's path component
// ("tvntools.pathname").
//
// NAME comes with the catalog data and is never trusted as a path: only its
// final file-name component is used, and the temporary file gets a name of
// its own that no existing file has (it is created new, so a user's file
// in the target folder is neither overwritten nor removed). The temporary
// file is removed again on every path once it was created.
//
// Nothing throws. Failed component calls leave the dispatch client's
// failure in the calling thread's last-exception cell.
#pragma once

#include "metaKeys.h"
#include "metaObjBinData.h"
#include "metaObjContainer.h"
#include "mzComDispatch.h"

class mAttachmentDataC : public metaObjBinDataC {
public:
    META_VIEW_CONSTRUCTORS(mAttachmentDataC, metaObjBinDataC)
    ~mAttachmentDataC() override = default;

    static const mzComStringC& typeKey() { return metaKeyOnce<"ATTDATA">(); }
};

class mAttachmentC : public metaObjectC {
public:
    META_VIEW_CONSTRUCTORS(mAttachmentC, metaObjectC)
    ~mAttachmentC() override = default;

    static const mzComStringC& typeKey() { return metaKeyOnce<"ATTACH">(); }

    mzComStringC getName() const;
    mzComStringC getIdent() const;
    mzComStringC getMimeType() const;
    // ATTDATA, created when missing.
    mAttachmentDataC getData() const;

    // The file's bytes become the data; nonzero when they did.
    int loadFromFile(const mzComStringC& path);
    // 1 when the data was written to the target directly (its file type is
    // the attachment's, compared without regard to case), 2 when one of the
    // formats (separated by ","; an empty entry ends the list) converted it,
    // 0 on failure.
    int saveToFile(const mzComStringC& target, const mzComStringC& formats);
    // 2 when the format converted the data into the target with the
    // options, else 0.
    int saveToFileAs(const mzComStringC& target, const mzComStringC& format, const mzComStringC& options);
};

// The ATTACH children of a list.
int getAttachmentCount(const metaObjKeyContainerC& list);
// An empty view when the index is out of range.
mAttachmentC getAttachmentAt(const metaObjKeyContainerC& list, int index);
// The first attachment whose IDENT equals ident and, unless mimeType is
// empty, whose MIMETYPE contains it (both case-sensitive); an empty view
// when there is none.
mAttachmentC findAttachment(const metaObjKeyContainerC& list, const mzComStringC& ident, const mzComStringC& mimeType);

// The catalog's components, new for each use; empty when the engine cannot
// create them.
mzIDispatchC createGeoFormatManager();
mzIDispatchC createPathName();

// The calls of the components. A failed call, or a result of the wrong
// kind, gives 0 or an empty text (or client).
int pathAppend(mzIDispatchC path, mzComStringC text);
mzComStringC pathExt(mzIDispatchC path);
mzIDispatchC pathFolder(mzIDispatchC path);
mzIDispatchC pathFileName(mzIDispatchC path);
mzComStringC defaultValueText(mzIDispatchC object);
mzComStringC pathNative(mzIDispatchC path);
int pathUnlink(mzIDispatchC path);
int callConvertFile(mzIDispatchC manager, mzComStringC source, mzComStringC target, mzComStringC format,
                    mzComStringC options);

// The file type of the final file-name component of a path, dot included
// (".stp" of "C:\dir.v2\part.stp"); empty when that component has no dot.
mzComStringC attachmentFileType(const mzComStringC& path);
// The final file-name component of a path (after the last "\", "/" or ":").
mzComStringC attachmentFileName(const mzComStringC& path);
