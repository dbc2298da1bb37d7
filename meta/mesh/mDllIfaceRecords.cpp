/*
 * Writes the description records of an interface library into a meta tree. Each setter stores one
 * named property on its record through setTypedProperty. The free functions find or create the
 * INFO, OUTFMTS and IOPAIRS children below a description node and fill them. Output and input
 * formats are both filled through fillFormat, so they share one field order and differ only in
 * where their mode is written: INMODE right after NAME, OUTMODE after DESC.
 */
#include "mDllIfaceRecords.h"

#include "metaKeys.h"
#include "metaObjScalar.h"

namespace {

// Every string field goes through this helper, so each is stored as a metaObjStrC property under
// its name.
void setString(metaObjectC& record, const char* name, const mzComStringC& value) {
    setTypedProperty<metaObjStrC>(record, name, value);
}

// NAME, then the mode when it is given first, then the other fields of a
// format record.
template <class ModeF>
void fillFormat(mFormatItemC& format, const mzComStringC& name, ModeF&& writeMode, const mzComStringC& group,
                const mzComStringC& extension, const mzComStringC& bitmap, const mzComStringC& text) {
    format.setName(name);
    // writeMode runs right after NAME. A no-op lambda leaves the mode to the caller, which then
    // writes it after DESC.
    writeMode();
    format.setGroup(group);
    format.setFileExt(extension);
    format.setToolbarBitmap(bitmap);
    format.setDescription(text);
}

}  // namespace

// These are the keys under which getInfo, getOutFormats, getIoPairs and getInFormat find or create
// their children.
const mzComStringC& mDllIfaceInfoC::typeKey() { return metaKeyOnce<"INFO">(); }
const mzComStringC& mInFormatItemC::typeKey() { return metaKeyOnce<"INFMT">(); }
const mzComStringC& mOutFormatItemC::typeKey() { return metaKeyOnce<"OUTFMT">(); }
const mzComStringC& mOutFormatItemsC::typeKey() { return metaKeyOnce<"OUTFMTS">(); }
const mzComStringC& mIoPairC::typeKey() { return metaKeyOnce<"IOPAIR">(); }
const mzComStringC& mIoPairsC::typeKey() { return metaKeyOnce<"IOPAIRS">(); }

void mDllIfaceInfoC::setName(const mzComStringC& name) { setString(*this, "NAME", name); }
void mDllIfaceInfoC::setVersion(const mzComStringC& version) { setString(*this, "VERSION", version); }
void mDllIfaceInfoC::setDescription(const mzComStringC& description) { setString(*this, "DESC", description); }
void mDllIfaceInfoC::setDate(const mzComStringC& date) { setString(*this, "DATE", date); }

void mFormatItemC::setName(const mzComStringC& name) { setString(*this, "NAME", name); }
void mFormatItemC::setGroup(const mzComStringC& group) { setString(*this, "GROUP", group); }
void mFormatItemC::setFileExt(const mzComStringC& extension) { setString(*this, "FILEEXT", extension); }
void mFormatItemC::setToolbarBitmap(const mzComStringC& bitmap) { setString(*this, "TOOLBARBMP", bitmap); }
void mFormatItemC::setDescription(const mzComStringC& description) { setString(*this, "DESC", description); }

// Both modes are stored as plain integers; the adders pass their enums converted with int(mode).
void mInFormatItemC::setInMode(int mode) { setTypedProperty<metaObjIntC>(*this, "INMODE", mode); }
void mOutFormatItemC::setOutMode(int mode) { setTypedProperty<metaObjIntC>(*this, "OUTMODE", mode); }

// A pair has a single INFMT child, so repeated calls return a view on the same node rather than
// adding another.
mInFormatItemC mIoPairC::getInFormat() { return mInFormatItemC(getOrCreateChild(mInFormatItemC::typeKey()), 0); }

// The INFO child is found or created on each call, so calling getInfo on a fresh description adds
// the node.
mDllIfaceInfoC getInfo(metaObjectC& description) {
    return mDllIfaceInfoC(description.getOrCreateChild(mDllIfaceInfoC::typeKey()), 0);
}

mOutFormatItemsC getOutFormats(metaObjectC& description) {
    return mOutFormatItemsC(description.getOrCreateChild(mOutFormatItemsC::typeKey()), 0);
}

mIoPairsC getIoPairs(metaObjectC& description) {
    return mIoPairsC(description.getOrCreateChild(mIoPairsC::typeKey()), 0);
}

void setInfo(metaObjectC& description, const mzComStringC& name, const mzComStringC& version,
             const mzComStringC& text, const mzComStringC& date) {
    // Because getInfo reuses an existing INFO child, repeated setInfo calls write to the same
    // record instead of adding new ones.
    mDllIfaceInfoC info = getInfo(description);
    info.setName(name);
    info.setVersion(version);
    info.setDescription(text);
    info.setDate(date);
}

mOutFormatItemC addOutFormat(metaObjectC& description, mOutFormatModeE mode, const mzComStringC& name,
                             const mzComStringC& group, const mzComStringC& extension, const mzComStringC& bitmap,
                             const mzComStringC& text) {
    mOutFormatItemC format = getOutFormats(description).add();
    // The empty lambda makes fillFormat write NAME through DESC with no mode, so OUTMODE is
    // written last.
    fillFormat(format, name, [] {}, group, extension, bitmap, text);
    format.setOutMode(int(mode));
    return format;
}

mIoPairC addIoPair(metaObjectC& description, mInFormatModeE mode, const mzComStringC& name,
                   const mzComStringC& group, const mzComStringC& extension, const mzComStringC& bitmap,
                   const mzComStringC& text) {
    // The pair is appended first; its INFMT child is then created by getInFormat and filled.
    mIoPairC pair = getIoPairs(description).add();
    mInFormatItemC format = pair.getInFormat();
    fillFormat(format, name, [&] { format.setInMode(int(mode)); }, group, extension, bitmap, text);
    // The pair is returned, not its input format; a caller reaches the format again through
    // getInFormat.
    return pair;
}
