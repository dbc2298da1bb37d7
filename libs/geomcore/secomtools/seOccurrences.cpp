#include "seOccurrences.h"

#include <windows.h>
#include <winnetwk.h>

#include "TeskCadCommLog.h"
#include "TeskCadWinCOM.h"
#include "m3dAsm.h"
#include "m3dPart.h"
#include "mDocumentCreationOptions.h"
#include "mzComPath.h"
#include "seErrors.h"
#include "seLog.h"
#include "solidedge/seDispIds.h"
#include "solidedge/seIds.h"

using seCom::dispatchPtrT;
namespace did = solidedge::dispid;

namespace {

long typeOf(IDispatch* o) { return TeskCadWin::getDispatchType(o); }

bool isPartType(long t) { return t == 1 || t == 8; }
bool isAssemblyType(long t) { return t == 3 || t == 10; }

// The option "adjustable" of a document read as an integer; not 0 is true.
bool adjustableOption(mDocumentC document) {
    mzComStringC text = document.getCreationOptions().getSetting(mzComStringC("adjustable"), 1).getValue();
    return text.toInt() != 0;
}

// "SubOccurrences" of a sub-assembly occurrence, else "Occurrences".
dispatchPtrT childCollection(IDispatch* container) {
    return seCom::byName::getObject(container,
                                    typeOf(container) == seOccType::subAssembly ? L"SubOccurrences" : L"Occurrences");
}

void applyAdjustable(IDispatch* occurrence, IDispatch* doc, const OccurrenceProps& props) {
    long t = typeOf(doc);
    if (isPartType(t) && props.makeAdjustable) {
        if (!seCom::byName::call(occurrence, L"MakeAdjustablePart")) throw _com_error(E_FAIL);
    } else if (isAssemblyType(t) && props.adjustable) {
        if (!seCom::byName::put(occurrence, L"Adjustable", seCom::i2(-1))) throw _com_error(E_FAIL);
    }
}

void logNotAdjustable(IDispatch* doc) {
    mzComStringC name = mzComStringC::fromBstr(TeskCadWin::getDispatchName(doc));
    SE_LOG(5000, mzComStringC("Document ") + name + " couldn`t be made adjustable");
}

}  // namespace

bool readOccurrenceProps(OccurrenceProps& props, const metaObjectC& document) {
    mzComStringC key = document.getKey();
    if (key == m3dAsmC::typeKey()) {
        m3dAsmC assembly(document.getTreePtr(), 0);
        props.adjustable = adjustableOption(assembly);
        m3dMembersC members = assembly.getMembers();
        int n = members.getMemberCount();
        if (n == 0) props.makeAdjustable = false;
        for (int i = 0; i < n; ++i) {
            m3dMemberC member = members.getMember(i);
            if (!member.hasPart()) continue;
            props.makeAdjustable = adjustableOption(member.getPart());
            break;
        }
    } else if (key == m3dPartC::typeKey()) {
        props.makeAdjustable = adjustableOption(m3dPartC(document.getTreePtr(), 0));
    }
    return true;
}

dispatchPtrT getParentOcc(dispatchPtrT container, dispatchPtrT child) {
    return logTracedFrameT(__FILE__, __func__, __LINE__, "getParentOcc(activeDoc, childOcc)", 5000, [&]() -> dispatchPtrT {
        dispatchPtrT collection = childCollection(container);
        if (!collection) return {};
        long count = 0;
        if (!seCom::byName::getLong(collection, L"Count", count)) return {};
        for (long i = count; i >= 1; --i) {
            dispatchPtrT item = seCom::byName::item(collection, i);
            if (!item) continue;
            if (typeOf(item) == seOccType::subOccurrence) {
                dispatchPtrT occurrence = seCom::byName::getObject(item, L"ThisAsOccurrence");
                if (occurrence) item = occurrence;
            }
            if (seCom::sameObject(item, child)) return container;
            if (typeOf(item) == seOccType::subAssembly) {
                dispatchPtrT found = getParentOcc(item, child);
                if (found) return found;
            }
        }
        return {};
    });
}

void getOccurrenceMatrix(dispatchPtrT occurrence, dispatchPtrT searchRoot, double matrix[16]) {
    dispatchPtrT occ = seCom::queryDispatch(occurrence, SolidEdgeAssembly::IID_Occurrence);
    std::vector<std::vector<double>> list;
    for (;;) {
        dispatchPtrT parent = getParentOcc(searchRoot, occ);
        seCom::needObject(occ.GetInterfacePtr());
        seCom::doubleArrayC array;
        seCom::call(occ, did::occurrence::GetMatrix, {seCom::arrayRef(array.ref())});
        std::vector<double> m(16);
        for (long k = 0; k < 16; ++k) m[k] = array.at(k);
        list.push_back(m);
        dispatchPtrT parentDoc = seCom::byName::getObject(parent, L"OccurrenceDocument");
        occ = seCom::queryDispatch(parent, SolidEdgeAssembly::IID_Occurrence);
        if (!parentDoc) break;
    }
    double result[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    for (size_t e = list.size(); e-- > 0;) {
        const std::vector<double>& a = list[e];
        double product[16];
        for (int r = 0; r < 4; ++r)
            for (int c = 0; c < 4; ++c) {
                double s = 0;
                for (int k = 0; k < 4; ++k) s += a[r * 4 + k] * result[k * 4 + c];
                product[r * 4 + c] = s;
            }
        std::copy(product, product + 16, result);
    }
    std::copy(result, result + 16, matrix);
}

dispatchPtrT getParentDocOfFace(dispatchPtrT face) {
    dispatchPtrT parent = seCom::byName::getObject(face, L"Parent");
    long t = typeOf(parent);
    if (t == seOccType::subAssembly) return seCom::byName::getObject(parent, L"OccurrenceDocument");
    if (t == seOccType::occurrences) return seCom::byName::getObject(parent, L"Parent");
    const char* text = "parent is neither subasm nor occurrence collection";
    SE_LOG(5000, mzComStringC(text));
    throw errorC(mzComStringC(text), 0);
}

dispatchPtrT getParentOccDocument(dispatchPtrT occurrence) {
    dispatchPtrT application = seCom::byName::getObject(occurrence, L"Application");
    dispatchPtrT active = seCom::byName::getObject(application, L"ActiveDocument");
    dispatchPtrT parent = getParentOcc(active, occurrence);
    dispatchPtrT doc = seCom::byName::getObject(parent, L"OccurrenceDocument");
    return doc ? doc : active;
}

dispatchPtrT resolveReferenceObject(dispatchPtrT object) {
    if (typeOf(object) == seOccType::reference) return seCom::byName::getObject(object, L"Object");
    return object;
}

int resolveReferenceInPlace(dispatchPtrT& object) {
    if (typeOf(object) == seOccType::reference) {
        dispatchPtrT target = seCom::byName::getObject(object, L"Object");
        if (target) object = target;
    }
    return 1;
}

void getAllChildsOfAsm(dispatchPtrT assembly, std::vector<dispatchPtrT>& list) {
    logTracedFrameT(__FILE__, __func__, __LINE__, "getAllChildsOfAsm(asmDsp, list)", 5000, [&]() {
        if (!assembly) return;
        dispatchPtrT collection = childCollection(assembly);
        long count = seCom::byName::count(collection);
        for (long i = 1; i <= count; ++i) {
            dispatchPtrT item = seCom::byName::item(collection, i);
            bool sub = seCom::byName::flag(item, L"Subassembly");
            if (typeOf(item) == seOccType::subOccurrence) {
                list.push_back(seCom::byName::getObject(item, L"ThisAsOccurrence"));
            } else if (sub) {
                list.push_back(item);
                getAllChildsOfAsm(item, list);
            } else {
                list.push_back(item);
            }
        }
    });
}

int findOccurrenceDocumentByFileName(dispatchPtrT document, const mzComStringC& fileName, dispatchPtrT& out) {
    try {
        dispatchPtrT occurrences = seCom::byName::getObject(document, L"Occurrences");
        long count = seCom::byName::count(occurrences);
        for (long i = 1; i <= count; ++i) {
            dispatchPtrT item = seCom::byName::item(occurrences, i);
            _bstr_t recorded;
            seCom::byName::getText(item, L"OccurrenceFileName", recorded);
            mzComStringC name = mzComPathC(mzComStringC::fromBstr(recorded)).normalized().toString();
            _bstr_t wide = fileName.toBstr();
            std::wstring drive = wide.length() >= 2 ? std::wstring(static_cast<const wchar_t*>(wide), 2) : std::wstring();
            wchar_t connection[1024];
            DWORD size = 1024;
            if (!drive.empty() && WNetGetConnectionW(drive.c_str(), connection, &size) == NO_ERROR)
                name.replace(mzComStringC(connection), mzComStringC(drive.c_str()), true);
            if (name == fileName) {
                out = seCom::byName::getObject(item, L"OccurrenceDocument");
                return 1;
            }
            if (typeOf(item) == seOccType::subAssembly) {
                dispatchPtrT sub = seCom::byName::getObject(item, L"OccurrenceDocument");
                if (findOccurrenceDocumentByFileName(sub, fileName, out) == 1) return 1;
            }
        }
    } catch (...) {
    }
    return 0;
}

dispatchPtrT forEachOccurrence(dispatchPtrT document, occurrenceCallbackF callback, void* context) {
    dispatchPtrT occurrences = seCom::byName::getObject(document, L"Occurrences");
    long count = seCom::byName::count(occurrences);
    for (long i = 1; i <= count; ++i) {
        dispatchPtrT item = seCom::byName::item(occurrences, i);
        dispatchPtrT r;
        if (typeOf(item) == seOccType::subAssembly) {
            r = forEachOccurrence(seCom::byName::getObject(item, L"OccurrenceDocument"), callback, context);
        } else {
            try {
                r = callback(context, item);
            } catch (...) {
                // One more try with the same item; its result is dropped and
                // its exception passes.
                callback(context, item);
                r = nullptr;
            }
        }
        if (r) return r;
    }
    return {};
}

bool makeAdjustableOcc(dispatchPtrT occurrence, OccurrenceProps& props) {
    dispatchPtrT doc;
    try {
        doc = seCom::byName::getObject(occurrence, L"OccurrenceDocument");
        long t = typeOf(doc);
        if (isPartType(t) && props.makeAdjustable) {
            applyAdjustable(occurrence, doc, props);
        } else if (isAssemblyType(t)) {
            applyAdjustable(occurrence, doc, props);
            forEachOccurrence(doc, makeAllChildrenAdjustable, &props);
        }
    } catch (...) {
        props = OccurrenceProps();
        logNotAdjustable(doc);
        return false;
    }
    props = OccurrenceProps();
    return true;
}

dispatchPtrT makeAllChildrenAdjustable(void* props, dispatchPtrT occurrence) {
    OccurrenceProps copy = *static_cast<OccurrenceProps*>(props);
    dispatchPtrT doc = seCom::byName::getObject(occurrence, L"OccurrenceDocument");
    try {
        applyAdjustable(occurrence, doc, copy);
    } catch (...) {
        logNotAdjustable(doc);
    }
    return {};
}
