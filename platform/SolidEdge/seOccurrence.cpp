// The occurrences of an assembly document (sePart.h describes the model).
#include <algorithm>
#include <cmath>
#include <memory>

#include "seCollection.h"
#include "seModel.h"
#include "sePart.h"
#include "seSizeBox.h"
#include "solidedge/seDispIds.h"
#include "solidedge/seIds.h"

namespace sestandin {

namespace did = solidedge::dispid;

namespace {

// The values the Type properties below answer: for the list of occurrences, for an occurrence of
// an assembly file, of a part file, and for a sub-occurrence.
constexpr long kOccurrencesType = -825730197;      // 0xCEC85B6B
constexpr long kAssemblyOccurrenceType = -1879909116;  // 0x8FF2DD04
constexpr long kPartOccurrenceType = 0x600251C5;
constexpr long kSubOccurrenceType = -1020639365;   // 0xC32A477B

// Either of the two assembly document types counts, both for choosing an occurrence's class and
// for its Subassembly answer.
bool isAssemblyType(long t) { return t == solidedge::documentTypeAssembly || t == solidedge::documentTypeSyncAssembly; }

// Set by a test: an occurrence of an assembly file answers the type of an
// occurrence of a part file.
bool subAssembliesAnswerPartType = false;

class seOccurrencesC;

class seOccurrenceC final : public seObjectC {
public:
    // The class, and with it whether SubOccurrences is offered, is fixed here from the file's type
    // when the object is made; it does not follow later changes of the record.
    seOccurrenceC(seDocumentC* owner, size_t index, bool assemblyFile)
        : seObjectC(classOf(assemblyFile)), owner(owner), index(index) {}
    static const seClassS& classOf(bool assemblyFile);
    std::wstring label() const override { return L"Occurrence " + name(); }
    // The record comes from the orphan copy once the occurrence is removed, otherwise from the
    // owner's list by index; the index must then be in range, and occurrenceRecords() may first
    // append records for files placed by other roads.
    seDocumentC::occurrenceS& record() const { return orphan ? *orphan : owner->occurrenceRecords()[index]; }
    // Occurrences of one file are numbered from 1 in list order: with records a.par, b.par, a.par,
    // index 2 is named "a.par:2" and index 1 "b.par:1".
    std::wstring name() const {
        // "<file name>:<n>", n counting the occurrences of that file.
        const auto& all = owner->occurrenceRecords();
        std::wstring file = fileNamePart(all[index].fileName);
        int n = 0;
        for (size_t i = 0; i <= index; ++i)
            if (fileNamePart(all[i].fileName) == file) ++n;
        return file + L":" + std::to_wstring(n);
    }
    // A file whose document could not be loaded has a null document and so counts as no
    // subassembly.
    bool subassembly() const { return record().document && isAssemblyType(record().document->type()); }
    seDocumentC* owner;
    size_t index;
    // A removed occurrence keeps its last record.
    std::unique_ptr<seDocumentC::occurrenceS> orphan;
};

class seSubOccurrenceC final : public seObjectC {
public:
    // The parent pointer is not a counted reference: the list that makes sub-occurrences keeps the
    // parent alive through the document cache.
    seSubOccurrenceC(seOccurrenceC* parent, size_t index) : seObjectC(classInfoOf()), parent(parent), index(index) {}
    static const seClassS& classInfoOf();
    seOccurrenceC* parent;  // held by the parent's document cache
    size_t index;           // among the occurrences of the sub-assembly's document
};

IDispatch* occurrencesObject(seDocumentC* d);

// An index past the records gives null; otherwise the document cache keyed "occurrence:<index>"
// hands back the same object on every call, so assemblyFile only matters the first time an index
// is asked for.
IDispatch* occurrenceObject(seDocumentC* d, size_t index) {
    auto& records = d->occurrenceRecords();
    if (index >= records.size()) return nullptr;
    bool assemblyFile = records[index].document && isAssemblyType(records[index].document->type());
    return d->cached(L"occurrence:" + std::to_wstring(index), [&]() -> seComPtrT<seObjectC> {
        return seComPtrT<seObjectC>::adopt(new seOccurrenceC(d, index, assemblyFile));
    });
}

// The Occurrences of a document, or the SubOccurrences of an occurrence of
// an assembly file.
class seOccurrenceListC final : public seCollectionT<seOccurrenceListC, seObjectC> {
public:
    // A SubOccurrences list counts the occurrences of the placed document, and none when that
    // document could not be loaded.
    seOccurrenceListC(const seClassS& cls, seDocumentC* doc, seOccurrenceC* sub) : seCollectionT(cls), doc(doc), sub(sub) {}
    size_t count() const {
        if (sub) return sub->record().document ? sub->record().document->occurrenceRecords().size() : 0;
        return doc->occurrenceRecords().size();
    }
    // Items are numbered from 1, so position i of the collection is Item(i + 1).
    seComPtrT<seObjectC> at(size_t i) const { return seComPtrT<seObjectC>(seObjectC::fromUnknown(item(long(i + 1)))); }
    IDispatch* parentObject() const { return sub ? sub->dispatch() : doc->dispatch(); }
    IDispatch* applicationObject() const { return doc->application() ? doc->application()->dispatch() : nullptr; }
    IDispatch* item(long i) const;
    seDocumentC* doc;
    seOccurrenceC* sub;  // SubOccurrences of this occurrence; null for the document's Occurrences
};

// Items run from 1 to count(); anything else gives null, so Item(0) and negative numbers find
// nothing.
IDispatch* seOccurrenceListC::item(long i) const {
    if (i < 1 || size_t(i) > count()) return nullptr;
    if (!sub) return occurrenceObject(doc, size_t(i - 1));
    seOccurrenceC* parent = sub;
    // Sub-occurrences are cached in the owning document under the parent's label plus the 1-based
    // position, so asking twice gives the same object.
    return doc->cached(sub->label() + L":sub:" + std::to_wstring(i), [&]() -> seComPtrT<seObjectC> {
        return seComPtrT<seObjectC>::adopt(new seSubOccurrenceC(parent, size_t(i - 1)));
    });
}

}  // namespace

// Returns the index of the new record, which is also the key of its cached object.
size_t addOccurrenceRecord(seDocumentC* d, const std::wstring& file, const seComPtrT<seDocumentC>& placed, const double m[16]) {
    // Fetching the records before pushing to the state matters: afterwards occurrenceRecords()
    // would see a state entry without a record and append one of its own, and the push_back below
    // would then add the file a second time.
    auto& records = d->occurrenceRecords();  // in step with the state first
    d->state().occurrences.push_back(fullPathOf(file));
    seDocumentC::occurrenceS rec;
    rec.fileName = fullPathOf(file);
    rec.document = placed;
    std::copy(m, m + 16, rec.matrix);
    records.push_back(rec);
    return records.size() - 1;
}

namespace {

// An occurrence's matrix: DISP_E_TYPEMISMATCH for an argument that is no
// array of 16 numbers, the call's refusal for a number that is not finite.
HRESULT readMatrix(seCallC& c, size_t i, double m[16]) {
    // Only the first 16 values are taken; a longer array is accepted and the rest ignored, and a
    // failure of geometryArray is passed on as it is.
    std::vector<double> values;
    if (HRESULT hr = geometryArray(c, i, values, DISP_E_TYPEMISMATCH); FAILED(hr)) return hr;
    if (values.size() < 16) return DISP_E_TYPEMISMATCH;
    std::copy(values.begin(), values.begin() + 16, m);
    return S_OK;
}

const seClassS& occurrencesClass() {
    static const seClassS cls{L"Occurrences", SolidEdgeAssembly::IID_Occurrences, {}, {
        seOccurrenceListC::countMember(did::occurrences::Count), seOccurrenceListC::itemMember(did::occurrences::Item),
        seOccurrenceListC::newEnumMember(), seOccurrenceListC::parentMember(1030),
        {L"Type", did::Type, seGet, [](seObjectC&, seCallC& c) -> HRESULT {
             c.returnLong(kOccurrencesType);
             return S_OK;
         }, declare(L"unconfirmed:")},
        {L"AddWithMatrix", did::occurrences::AddWithMatrix, seMethod, [](seObjectC& o, seCallC& c) -> HRESULT {
             // A file name that is not a string gives DISP_E_TYPEMISMATCH; if the file cannot be
             // loaded its HRESULT is returned and no record is added, and the error text is
             // dropped.
             seDocumentC* d = as<seOccurrenceListC>(o).doc;
             std::wstring file;
             double m[16];
             if (FAILED(c.stringArg(0, file))) return DISP_E_TYPEMISMATCH;
             if (HRESULT hr = readMatrix(c, 1, m); FAILED(hr)) return hr;
             seComPtrT<seDocumentC> placed;
             std::wstring error;
             if (HRESULT hr = d->occurrenceDocument(file, placed, error); FAILED(hr)) return hr;
             c.returnObject(occurrenceObject(d, addOccurrenceRecord(d, file, placed, m)));
             return S_OK;
         }, declare(L"bstr, &r8[]")},
        // (file name): at the identity matrix, with the ground relations of
        // an insertion; none for a file that cannot be read.
        {L"AddByFileName", 1093, seMethod, [](seObjectC& o, seCallC& c) -> HRESULT {
             // Does what addOccurrenceRecord does, with the identity matrix, then adds the ground
             // relations for the new index.
             seDocumentC* d = as<seOccurrenceListC>(o).doc;
             std::wstring file;
             if (FAILED(c.stringArg(0, file))) return DISP_E_TYPEMISMATCH;
             seComPtrT<seDocumentC> placed;
             std::wstring error;
             if (HRESULT hr = d->occurrenceDocument(file, placed, error); FAILED(hr)) return hr;
             // As in addOccurrenceRecord, the records are fetched before the state grows so that
             // no record is added twice.
             auto& records = d->occurrenceRecords();
             d->state().occurrences.push_back(fullPathOf(file));
             seDocumentC::occurrenceS rec;
             rec.fileName = fullPathOf(file);
             rec.document = placed;
             const double identity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
             std::copy(identity, identity + 16, rec.matrix);
             records.push_back(rec);
             // Runs after push_back so that the new index already names a record.
             addInsertionGroundRelations(d, records.size() - 1);
             c.returnObject(occurrenceObject(d, records.size() - 1));
             return S_OK;
         }, declare(L"unconfirmed: bstr")},
    }};
    return cls;
}

// Removes an occurrence from its assembly: its relations go, the later ones
// move up (their objects keep their identity), the removed object keeps
// its record.
void removeOccurrence(seOccurrenceC& occ) {
    // A second removal of the same object does nothing.
    if (occ.orphan) return;
    seDocumentC* d = occ.owner;
    size_t index = occ.index;
    auto& records = d->occurrenceRecords();
    if (index >= records.size()) return;
    // The relations and patterns are told while the index still names the removed occurrence,
    // before anything shifts.
    occurrenceRemoved(d, index);
    assemblyPatternsOccurrenceRemoved(d, index);
    // The cache entry is taken out while keep holds the object, so it stays alive while its record
    // is copied into orphan.
    seComPtrT<seObjectC> keep = d->takeCached(L"occurrence:" + std::to_wstring(index));
    occ.orphan = std::make_unique<seDocumentC::occurrenceS>(records[index]);
    records.erase(records.begin() + long(index));
    // The state's file and placement lists are cut at the same index; otherwise the next
    // occurrenceRecords() call would find more files than records and append the removed one
    // again.
    auto& files = d->state().occurrences;
    if (index < files.size()) files.erase(files.begin() + long(index));
    auto& placements = d->state().placements;
    if (index < placements.size()) placements.erase(placements.begin() + long(index));
    // Records has already shrunk by one, so i runs over the old indices of every later occurrence:
    // with four records and index 1 removed, the entries at 2 and 3 move to 1 and 2, and each
    // object learns its new index.
    for (size_t i = index + 1; i <= records.size(); ++i) {
        seComPtrT<seObjectC> moved = d->takeCached(L"occurrence:" + std::to_wstring(i));
        if (moved) static_cast<seOccurrenceC*>(moved.get())->index = i - 1;
        d->putCached(L"occurrence:" + std::to_wstring(i - 1), moved);
    }
}

// Without an interface id the class answers only IDispatch; Item sits at dispatch id 0, the
// default member, so a script can index the list directly.
const seClassS& subOccurrencesClass() {
    static const seClassS cls{L"SubOccurrences", GUID_NULL, {}, {seOccurrenceListC::countMember(1050), seOccurrenceListC::itemMember(0),
        seOccurrenceListC::newEnumMember(), seOccurrenceListC::parentMember(1030)}};
    return cls;
}

// One Occurrences object per document, kept in the document cache.
IDispatch* occurrencesObject(seDocumentC* d) {
    return d->cached(L"occurrences", [&]() -> seComPtrT<seObjectC> {
        return seComPtrT<seObjectC>::adopt(new seOccurrenceListC(occurrencesClass(), d, nullptr));
    });
}

// The 16 values of the matrix go into argument i.
HRESULT writeMatrix(seCallC& c, size_t i, const double m[16]) {
    return writeArrayArgument(c, i, std::vector<double>(m, m + 16));
}

// (six doubles by reference): the origin in assembly coordinates, then the
// rotation as angles in radians about X, Y and Z, in the order the rotation
// turns a row vector: about Z first, then Y, then X (R = Rz * Ry * Rx).
// With the Y turn at a quarter (gimbal lock) the X angle is taken as 0.
HRESULT occurrenceTransform(seObjectC& o, seCallC& c) {
    // The matrix is read as a row-vector transform: the translation is m[12..14] and m[8] holds
    // the sine of the Y angle. With the identity, m[8] is 0 and all three angles come out 0.
    if (HRESULT hr = c.needArgs(6, 6); FAILED(hr)) return hr;
    const double* m = as<seOccurrenceC>(o).record().matrix;
    // The clamp keeps asin defined when rounding puts m[8] a little beyond 1 or -1.
    double angleY = std::asin(std::clamp(m[8], -1.0, 1.0));
    double angleX = 0.0, angleZ = 0.0;
    // Within 1e-12 of a quarter turn about Y the X and Z angles cannot be told apart, so the whole
    // remaining turn is read as Z from m[1] and m[5].
    if (std::fabs(m[8]) < 1.0 - 1e-12) {
        angleX = std::atan2(-m[9], m[10]);
        angleZ = std::atan2(-m[4], m[0]);
    } else {
        angleZ = std::atan2(m[1], m[5]);
    }
    const double values[6] = {m[12], m[13], m[14], angleX, angleY, angleZ};
    for (size_t i = 0; i < 6; ++i)
        if (HRESULT hr = writeDoubleRef(c, i, values[i]); FAILED(hr)) return hr;
    return S_OK;
}

// Two classes are built once each, with the same name and interface id; only the one for assembly
// files has SubOccurrences.
const seClassS& seOccurrenceC::classOf(bool assemblyFile) {
    auto members = [](bool assemblyFile) {
        long type = assemblyFile ? kAssemblyOccurrenceType : kPartOccurrenceType;
        auto document = [](seObjectC& o, seCallC& c) -> HRESULT {
            c.returnObject(as<seOccurrenceC>(o).record().document.get());
            return S_OK;
        };
        auto fileName = [](seObjectC& o, seCallC& c) -> HRESULT {
            c.returnString(as<seOccurrenceC>(o).record().fileName);
            return S_OK;
        };
        auto subassembly = [](seObjectC& o, seCallC& c) -> HRESULT {
            c.returnBool(as<seOccurrenceC>(o).subassembly());
            return S_OK;
        };
        std::vector<seMemberS> list = {
            {L"Type", did::Type, seGet, [type](seObjectC&, seCallC& c) -> HRESULT {
                 // The test flag is read at each call, so setting it changes the answer of
                 // occurrences that already exist.
                 c.returnLong(type == kAssemblyOccurrenceType && subAssembliesAnswerPartType ? kPartOccurrenceType : type);
                 return S_OK;
             }, declare(L"unconfirmed:")},
            {L"Name", 1051, seGet, [](seObjectC& o, seCallC& c) -> HRESULT {
                 c.returnString(as<seOccurrenceC>(o).name());
                 return S_OK;
             }, declare(L"unconfirmed:")},
            {L"Application", 1052, seGet, [](seObjectC& o, seCallC& c) -> HRESULT {
                 c.returnObject(as<seOccurrenceC>(o).owner->application());
                 return S_OK;
             }, declare(L"unconfirmed:")},
            {L"OccurrenceDocument", did::occurrence::OccurrenceDocument, seGet, document, declare(L"unconfirmed:")},
            {L"PartDocument", did::occurrence::PartDocument, seGet, [](seObjectC& o, seCallC& c) -> HRESULT {
                 auto& occ = as<seOccurrenceC>(o);
                 // Null for an occurrence of an assembly file, and also when the placed file could
                 // not be loaded.
                 c.returnObject(occ.subassembly() ? nullptr : occ.record().document.get());
                 return S_OK;
             }, declare(L"unconfirmed:")},
            {L"OccurrenceFileName", did::occurrence::OccurrenceFileName, seGet, fileName, declare(L"unconfirmed:")},
            {L"Subassembly", did::occurrence::Subassembly, seGet, subassembly, declare(L"unconfirmed:")},
            {L"Parent", 1030, seGet, [](seObjectC& o, seCallC& c) -> HRESULT {
                 c.returnObject(occurrencesObject(as<seOccurrenceC>(o).owner));
                 return S_OK;
             }, declare(L"unconfirmed:")},
            {L"GetMatrix", did::occurrence::GetMatrix, seMethod, [](seObjectC& o, seCallC& c) -> HRESULT {
                 return writeMatrix(c, 0, as<seOccurrenceC>(o).record().matrix);
             }, declare(L"&r8[]")},
            {L"PutMatrix", did::occurrence::PutMatrix, seMethod, [](seObjectC& o, seCallC& c) -> HRESULT {
                 double m[16];
                 if (HRESULT hr = readMatrix(c, 0, m); FAILED(hr)) return hr;
                 std::copy(m, m + 16, as<seOccurrenceC>(o).record().matrix);
                 return S_OK;
             }, declare(L"&r8[], bool")},
            {L"MakeAdjustablePart", 1053, seMethod, [](seObjectC& o, seCallC&) -> HRESULT {
                 auto& occ = as<seOccurrenceC>(o);
                 // Only a subassembly is refused; an occurrence whose file did not load counts as
                 // a part here.
                 if (occ.subassembly()) return E_FAIL;
                 occ.record().madeAdjustable = true;
                 return S_OK;
             }, declare(L"unconfirmed:")},
            {L"Adjustable", 1054, seGetPut, [](seObjectC& o, seCallC& c) -> HRESULT {
                 auto& occ = as<seOccurrenceC>(o);
                 if (c.kind == seGet) {
                     c.returnBool(occ.record().adjustable);
                     return S_OK;
                 }
                 return c.boolValue(occ.record().adjustable);
             }, declare(L"unconfirmed: = bool")},
        };
        // The flags the assembly builder sets.
        auto flag = [](const wchar_t* name, DISPID id, bool seDocumentC::occurrenceS::*field) {
            return seMemberS{name, id, seGetPut, [field](seObjectC& o, seCallC& c) -> HRESULT {
                                 auto& rec = as<seOccurrenceC>(o).record();
                                 if (c.kind == seGet) {
                                     c.returnBool(rec.*field);
                                     return S_OK;
                                 }
                                 return c.boolValue(rec.*field);
                             }, declare(L"unconfirmed: = bool")};
        };
        list.push_back({L"Delete", 1094, seMethod, [](seObjectC& o, seCallC&) -> HRESULT {
                            // Deleting an occurrence that is already removed still answers S_OK.
                            removeOccurrence(as<seOccurrenceC>(o));
                            return S_OK;
                        }, declare(L"unconfirmed:")});
        list.push_back({L"GetTransform", did::occurrence::GetTransform, seMethod, occurrenceTransform, declare(L"&r8, &r8, &r8, &r8, &r8, &r8")});
        list.push_back(flag(L"IncludeInBom", did::occurrence::IncludeInBom, &seDocumentC::occurrenceS::includeInBom));
        list.push_back(flag(L"Displayed", did::occurrence::Displayed, &seDocumentC::occurrenceS::displayed));
        list.push_back({L"Relations3d", did::occurrence::Relations3d, seGet, [](seObjectC& o, seCallC& c) -> HRESULT {
                            auto& occ = as<seOccurrenceC>(o);
                            c.returnObject(occurrenceRelationsObject(occ.owner, occ.index));
                            return S_OK;
                        }, declare(L"unconfirmed:")});
        // Only the class for assembly files offers SubOccurrences.
        if (assemblyFile)
            list.push_back({L"SubOccurrences", 1055, seGet, [](seObjectC& o, seCallC& c) -> HRESULT {
                                auto& occ = as<seOccurrenceC>(o);
                                seOccurrenceC* p = &occ;
                                // The list is cached under the occurrence's label, so each asking
                                // returns the same list, and the cache keeps the parent pointer of
                                // its sub-occurrences alive.
                                c.returnObject(occ.owner->cached(occ.label() + L":suboccurrences", [&]() -> seComPtrT<seObjectC> {
                                    return seComPtrT<seObjectC>::adopt(new seOccurrenceListC(subOccurrencesClass(), occ.owner, p));
                                }));
                                return S_OK;
                            }, declare(L"unconfirmed:")});
        return list;
    };
    static const seClassS partFile{L"Occurrence", SolidEdgeAssembly::IID_Occurrence, {},
                                   joinMembers(members(false), interpartOccurrenceMembers())};
    static const seClassS assemblyFileClass{L"Occurrence", SolidEdgeAssembly::IID_Occurrence, {},
                                            joinMembers(members(true), interpartOccurrenceMembers())};
    return assemblyFile ? assemblyFileClass : partFile;
}

const seClassS& seSubOccurrenceC::classInfoOf() {
    static const seClassS cls{L"SubOccurrence", GUID_NULL, {}, {
        {L"Type", did::Type, seGet, [](seObjectC&, seCallC& c) -> HRESULT {
             c.returnLong(kSubOccurrenceType);
             return S_OK;
         }, declare(L"unconfirmed:")},
        {L"ThisAsOccurrence", 1056, seGet, [](seObjectC& o, seCallC& c) -> HRESULT {
             auto& s = as<seSubOccurrenceC>(o);
             // The occurrence at the same index in the sub-assembly's own document, reached
             // through that document's cache, so it is the same object its Occurrences gives; null
             // when the parent's file was not loaded.
             seDocumentC* sub = s.parent->record().document.get();
             c.returnObject(sub ? occurrenceObject(sub, s.index) : nullptr);
             return S_OK;
         }, declare(L"unconfirmed:")},
        {L"Parent", 1030, seGet, [](seObjectC& o, seCallC& c) -> HRESULT {
             c.returnObject(as<seSubOccurrenceC>(o).parent);
             return S_OK;
         }, declare(L"unconfirmed:")},
        // The document of the occurrence it stands for.
        {L"SubOccurrenceDocument", 1095, seGet, [](seObjectC& o, seCallC& c) -> HRESULT {
             auto& s = as<seSubOccurrenceC>(o);
             seDocumentC* sub = s.parent->record().document.get();
             // No document or an index past its occurrences gives a null object with S_OK rather
             // than a failure.
             if (!sub || s.index >= sub->occurrenceRecords().size()) {
                 c.returnObject(nullptr);
                 return S_OK;
             }
             c.returnObject(sub->occurrenceRecords()[s.index].document.get());
             return S_OK;
         }, declare(L"unconfirmed:")},
    }};
    return cls;
}

}  // namespace

// False for anything that is no occurrence, and for one already removed, so callers never get a
// stale index.
bool occurrenceOf(seObjectC* object, seDocumentC*& owner, size_t& index) {
    auto* occ = dynamic_cast<seOccurrenceC*>(object);
    if (!occ || occ->orphan) return false;
    owner = occ->owner;
    index = occ->index;
    return true;
}

IDispatch* occurrenceItem(seDocumentC* owner, size_t index) { return occurrenceObject(owner, index); }

// Any document type other than the two assembly types answers DISP_E_MEMBERNOTFOUND, as if it had
// no such member.
std::vector<seMemberS> occurrenceDocumentMembers() {
    return {{L"Occurrences", did::assemblyDocument::Occurrences, seGet, [](seObjectC& o, seCallC& c) -> HRESULT {
                 auto& d = static_cast<seDocumentC&>(o);
                 if (!isAssemblyType(d.type())) return DISP_E_MEMBERNOTFOUND;
                 c.returnObject(occurrencesObject(&d));
                 return S_OK;
             }, declare(L"unconfirmed:")}};
}

std::vector<seDocumentC::occurrenceS>& seDocumentC::occurrenceRecords() {
    // Files placed by other roads (a drop) join with the identity matrix.
    while (occurrenceRecords_.size() < state_.occurrences.size()) {
        occurrenceS rec;
        size_t i = occurrenceRecords_.size();
        rec.fileName = state_.occurrences[i];
        // Only the placement part of the record is overwritten, and only when the state holds a
        // placement for this index.
        if (i < state_.placements.size()) static_cast<seOccurrencePlacementS&>(rec) = state_.placements[i];
        std::wstring error;
        // A file that cannot be loaded still gets a record, with a null document; the error is not
        // reported.
        occurrenceDocument(rec.fileName, rec.document, error);
        occurrenceRecords_.push_back(rec);
    }
    return occurrenceRecords_;
}

// Documents are shared by full path, so a file placed twice has one document object. A failed load
// is not remembered and is tried again on the next call, and out is left as it was.
HRESULT seDocumentC::occurrenceDocument(const std::wstring& fileName, seComPtrT<seDocumentC>& out, std::wstring& error) {
    std::wstring full = fullPathOf(fileName);
    auto it = placedDocuments_.find(full);
    if (it != placedDocuments_.end()) {
        out = it->second;
        return S_OK;
    }
    seDocumentStateS state;
    if (HRESULT hr = loadDocumentFile(full, state, error); FAILED(hr)) return hr;
    out = makeObject<seDocumentC>(app_, std::move(state), fileNamePart(full), full);
    placedDocuments_[full] = out;
    return S_OK;
}

// The test switch read by the Type of occurrences of assembly files.
void setSubAssembliesAnswerPartType(bool partType) { subAssembliesAnswerPartType = partType; }

}  // namespace sestandin
