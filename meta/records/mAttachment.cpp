/*
 * Stores and reads attachment records and writes their data to disk, either straight to the target
 * or through a temporary file that the geometry format manager converts. saveToFile compares the
 * file types of NAME and the target: on a match the bytes go to the target directly; otherwise
 * conversionFileC makes a new, uniquely named file in the target's folder, the data is written
 * there, and each format is tried in turn until one conversion reports success. The small dispatch
 * helpers turn every failed component call into 0 or empty text. The temporary file is removed
 * when its conversionFileC leaves scope, after the conversion calls have returned.
 */
#include "mAttachment.h"

#include <windows.h>

#include <atomic>

#include "metaObjScalar.h"
#include "recordAccess.h"

namespace {

// A nonzero rc and a result that is not an integer both give 0, so callers cannot tell a failed
// call from a genuine 0.
int resultInt(unsigned rc, const mzComVariantC& result) {
    int value = 0;
    if (rc != 0 || result.getInt(&value) != 0) return 0;
    return value;
}

mzComStringC resultText(unsigned rc, const mzComVariantC& result) {
    mzComStringC text;
    if (rc != 0 || result.getString(&text) != 0) return mzComStringC();
    return text;
}

mzComStringC callForText(const mzIDispatchC& object, const char* method) {
    mzComVariantC result;
    unsigned rc = object.invokeMethod(mzComStringC(method), mzComVariantArrayC(), result);
    return resultText(rc, result);
}

bool fileExists(const mzComStringC& path) {
    return GetFileAttributesW(path.toStdWString().c_str()) != INVALID_FILE_ATTRIBUTES;
}

// The temporary file of a conversion: a new file in the target's folder
// under a name no file there has, ending in the attachment's file type.
// Removed when this object ends, once it was created.
class conversionFileC {
public:
    conversionFileC() = default;
    conversionFileC(const conversionFileC&) = delete;
    conversionFileC& operator=(const conversionFileC&) = delete;
    // Runs on every return of saveToFile and saveToFileAs that follows a successful create, so the
    // file is removed only after the converter has finished with it.
    ~conversionFileC() {
        if (!created_) return;
        pathUnlink(path_);
        // The catalog's removal is asked first; the file goes in any case.
        if (fileExists(native_)) DeleteFileW(native_.toStdWString().c_str());
    }

    // False when no such file could be made.
    bool create(const mzComStringC& target, const mzComStringC& attachmentName) {
        // The target goes through a path component so that its folder can be read back below; the
        // attachment name is parsed the same way.
        mzIDispatchC targetPath = createPathName();
        pathAppend(targetPath, target);
        pathExt(targetPath);
        mzIDispatchC namePath = createPathName();
        pathAppend(namePath, attachmentFileName(attachmentName));
        pathExt(namePath);

        mzComStringC folder = defaultValueText(pathFolder(targetPath));
        // A target in a folder whose folder the path component does not tell
        // would put the file elsewhere.
        if (folder.isEmpty() && attachmentFileName(target) != target) return false;
        // NAME is cut to its last component both before and after the path component parses it, so
        // a NAME such as "..\x\part.stp" yields only "part.stp".
        mzComStringC fileName = attachmentFileName(defaultValueText(pathFileName(namePath)));
        mzComStringC type = attachmentFileType(fileName);
        // Example: "part.stp" with type ".stp" gives left(8 - 4) = "part"; a NAME of just ".stp"
        // leaves an empty stem, which becomes "attachment".
        mzComStringC stem = fileName.left(fileName.length() - type.length());
        if (stem.isEmpty()) stem = mzComStringC("attachment");

        // Shared by all instances and threads, so two conversions in one process do not pick the
        // same name; the process id keeps processes apart, giving names like "part~1234_1.stp".
        static std::atomic<unsigned> counter{0};
        // Only an "exists" error moves on to the next name; any other error ends the attempt at
        // once.
        for (int attempt = 0; attempt < 100; ++attempt) {
            mzComStringC unique = stem + "~" + mzComStringC::number(unsigned(GetCurrentProcessId())) + "_" +
                                  mzComStringC::number(++counter) + type;
            // A fresh component on each attempt, so the folder and the name are not appended onto
            // the previous attempt's path.
            path_ = createPathName();
            if (!folder.isEmpty()) pathAppend(path_, folder);
            pathAppend(path_, unique);
            native_ = pathNative(path_);
            if (native_.isEmpty()) return false;
            // CREATE_NEW fails on an existing file, so no file already there is opened or
            // truncated; the empty file is closed at once and filled later through native().
            HANDLE file = CreateFileW(native_.toStdWString().c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                      FILE_ATTRIBUTE_NORMAL, nullptr);
            if (file != INVALID_HANDLE_VALUE) {
                CloseHandle(file);
                created_ = true;
                return true;
            }
            DWORD error = GetLastError();
            if (error != ERROR_FILE_EXISTS && error != ERROR_ALREADY_EXISTS) return false;
        }
        return false;
    }

    const mzIDispatchC& path() const { return path_; }
    const mzComStringC& native() const { return native_; }

private:
    mzIDispatchC path_;
    mzComStringC native_;
    bool created_ = false;
};

}  // namespace

// ---------------------------------------------------------------------------
// Attachments

mzComStringC mAttachmentC::getName() const { return readString(*this, "NAME"); }
mzComStringC mAttachmentC::getIdent() const { return readString(*this, "IDENT"); }
mzComStringC mAttachmentC::getMimeType() const { return readString(*this, "MIMETYPE"); }

mAttachmentDataC mAttachmentC::getData() const {
    return mAttachmentDataC(writable(*this).getOrCreateChild(mAttachmentDataC::typeKey()), 0);
}

int mAttachmentC::loadFromFile(const mzComStringC& path) { return getData().loadFromFile(path) ? 1 : 0; }

// Example: NAME "part.STP" with target "C:\out\part.stp" writes the bytes directly and returns 1;
// a target "part.igs" takes the conversion path.
int mAttachmentC::saveToFile(const mzComStringC& target, const mzComStringC& formats) {
    if (attachmentFileType(getName()).compare(attachmentFileType(target), 0) == 0)
        return getData().saveToFile(target) ? 1 : 0;

    conversionFileC temporary;
    // When create fails, nothing is written; when the write fails after create, the destructor
    // still removes the created file.
    if (!temporary.create(target, getName()) || !getData().saveToFile(temporary.native())) return 0;
    mzIDispatchC manager = createGeoFormatManager();
    mzComStringC rest = formats;
    // Formats are tried in order, "a,b" trying a and then b; the first nonzero convertFile result
    // returns 2 and leaves later formats untried.
    for (mzComStringC format = rest.takeToken(mzComStringC(",")); !format.isEmpty();
         format = rest.takeToken(mzComStringC(",")))
        if (callConvertFile(manager, temporary.native(), target, format, mzComStringC()) != 0) return 2;
    // Also reached when formats is empty, since no conversion is then tried at all.
    return 0;
}

int mAttachmentC::saveToFileAs(const mzComStringC& target, const mzComStringC& format, const mzComStringC& options) {
    conversionFileC temporary;
    if (!temporary.create(target, getName()) || !getData().saveToFile(temporary.native())) return 0;
    mzIDispatchC manager = createGeoFormatManager();
    // Only the one format is tried, with the caller's options, and there is no direct write even
    // when the file types match.
    return callConvertFile(manager, pathNative(temporary.path()), target, format, options) != 0 ? 2 : 0;
}

// ---------------------------------------------------------------------------
// Attachment lists

int getAttachmentCount(const metaObjKeyContainerC& list) { return list.getCount(mAttachmentC::typeKey()); }

mAttachmentC getAttachmentAt(const metaObjKeyContainerC& list, int index) {
    return mAttachmentC(list.getChild(mAttachmentC::typeKey(), index), 0);
}

mAttachmentC findAttachment(const metaObjKeyContainerC& list, const mzComStringC& ident, const mzComStringC& mimeType) {
    // The count is read again on every pass.
    for (int i = 0; i < getAttachmentCount(list); ++i) {
        mAttachmentC attachment = getAttachmentAt(list, i);
        // An empty mimeType matches any MIMETYPE, so IDENT alone decides; when several attachments
        // share an IDENT, the first in list order is returned.
        if (attachment.getIdent() == ident && (mimeType.isEmpty() || attachment.getMimeType().contains(mimeType, 1)))
            return attachment;
    }
    return mAttachmentC();
}

// ---------------------------------------------------------------------------
// The components

mzIDispatchC createGeoFormatManager() { return mzIDispatchC::createByName("tvntools.geoformatmgr"); }
mzIDispatchC createPathName() { return mzIDispatchC::createByName("tvntools.pathname"); }

// The text is packed as the single argument of append.
int pathAppend(mzIDispatchC path, mzComStringC text) {
    mzComVariantC result;
    unsigned rc = path.invokeMethod(mzComStringC("append"), dispatchPackArguments(text), result);
    return resultInt(rc, result);
}

mzComStringC pathExt(mzIDispatchC path) { return callForText(path, "Ext"); }
// Both properties return dispatch objects; their text is read through defaultValueText, as create
// does.
mzIDispatchC pathFolder(mzIDispatchC path) { return path.getPropertyDispatch(mzComStringC("Path")); }
mzIDispatchC pathFileName(mzIDispatchC path) { return path.getPropertyDispatch(mzComStringC("Name")); }

mzComStringC defaultValueText(mzIDispatchC object) {
    mzComVariantC result;
    unsigned rc = object.invokeDefault(result);
    return resultText(rc, result);
}

mzComStringC pathNative(mzIDispatchC path) { return callForText(path, "native"); }

int pathUnlink(mzIDispatchC path) {
    mzComVariantC result;
    unsigned rc = path.invokeMethod(mzComStringC("unlink"), mzComVariantArrayC(), result);
    return resultInt(rc, result);
}

int callConvertFile(mzIDispatchC manager, mzComStringC source, mzComStringC target, mzComStringC format,
                    mzComStringC options) {
    mzComVariantC result;
    unsigned rc = manager.invokeMethod(mzComStringC("convertFile"),
                                       dispatchPackArguments(source, target, format, options), result);
    return resultInt(rc, result);
}

// ---------------------------------------------------------------------------
// File names

mzComStringC attachmentFileName(const mzComStringC& path) {
    // Example: in "C:\dir.v2\part.stp" the last "\" at 9 lies after ":" at 1, so mid(10) gives
    // "part.stp"; a path with no separator comes back whole.
    int end = -1;
    for (const char* separator : {"\\", "/", ":"}) {
        int at = path.lastIndexOf(mzComStringC(separator), -1, 1);
        if (at > end) end = at;
    }
    return end < 0 ? path : path.mid(end + 1);
}

mzComStringC attachmentFileType(const mzComStringC& path) {
    mzComStringC name = attachmentFileName(path);
    // The dot is searched only in the final component, so a dot in a folder such as "dir.v2" is
    // never taken as the type; "a.tar.gz" gives ".gz".
    int dot = name.lastIndexOf(mzComStringC("."), -1, 1);
    return dot < 0 ? mzComStringC() : name.mid(dot);
}
