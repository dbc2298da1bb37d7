#include "seOccurrences.h"

#include <windows.h>
#include <winnetwk.h>

#include "TeskCadCommLog.h"
#include "TeskCadWinCOM.h"
#include "m3dAsm.h"
#include "m3dNesting.h"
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

// The walks below follow an assembly into its sub-assemblies, and those into
// theirs: as far as Solid Edge nests them, and without end for an assembly
// that holds itself. Each keeps its own stack (one entry per sub-assembly
// on the path it follows) instead of recursing, and none follows more
// sub-assemblies nested into each other than the views' passes follow
// documents: a walk that would go deeper stops, writes an error record
// naming the walk and the occurrence it stopped at, and answers what it
// answers when it finds nothing.
constexpr size_t kOccurrenceNestingLimit = size_t(m3dNestingLimit);

void logNestedTooDeep(const char* walk, IDispatch* occurrence) {
    logChannelS& channel = codetrackChannel();
    if (!logChannelAllows(channel, logLevelException)) return;
    mzComStringC name = mzComStringC::fromBstr(TeskCadWin::getDispatchName(occurrence));
    mzComStringC text = mzComStringC(walk) + ": sub-assemblies nest deeper than " +
                        mzComStringC::number(unsigned(kOccurrenceNestingLimit), 10) + " levels at the occurrence '" +
                        name + "'; the walk stops";
    logChannelWrite(channel, logLevelException, __FILE__, walk, __LINE__, text);
}

// One assembly on a walk's path: its collection of occurrences, their count
// and the next one the walk takes.
struct occurrenceLevelS {
    dispatchPtrT container;
    dispatchPtrT collection;
    long count = 0;
    long next = 0;
};

// A level entered: its collection, read from the first item on.
occurrenceLevelS occurrenceLevelOf(dispatchPtrT collection) {
    occurrenceLevelS level;
    level.count = seCom::byName::count(collection);
    level.collection = std::move(collection);
    level.next = 1;
    return level;
}

// The callback's answer for one occurrence. A callback that throws is tried
// once more with the same occurrence: that try's result is dropped and its
// exception passes.
dispatchPtrT callWithOneMoreTry(occurrenceCallbackF callback, void* context, const dispatchPtrT& occurrence) {
    try {
        return callback(context, occurrence);
    } catch (...) {
        callback(context, occurrence);
        return {};
    }
}

// The occurrences of the document, descending into those of its
// sub-assemblies, each handed to the callback; the first non-null result
// ends the walk. stopped (when given) tells whether the walk stopped at the
// nesting bound.
dispatchPtrT walkOccurrences(dispatchPtrT document, occurrenceCallbackF callback, void* context, bool* stopped) {
    std::vector<occurrenceLevelS> path;
    auto enter = [&](dispatchPtrT doc) { path.push_back(occurrenceLevelOf(seCom::byName::getObject(doc, L"Occurrences"))); };
    enter(document);
    while (!path.empty()) {
        occurrenceLevelS& level = path.back();
        if (level.next > level.count) {
            path.pop_back();
            continue;
        }
        dispatchPtrT item = seCom::byName::item(level.collection, level.next++);
        if (typeOf(item) == seOccType::subAssembly) {
            if (path.size() > kOccurrenceNestingLimit) {
                logNestedTooDeep("forEachOccurrence", item);
                if (stopped) *stopped = true;
                return {};
            }
            enter(seCom::byName::getObject(item, L"OccurrenceDocument"));
            continue;
        }
        if (dispatchPtrT r = callWithOneMoreTry(callback, context, item)) return r;
    }
    return {};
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
        // Depth first, the last occurrence of each collection first; a
        // sub-assembly without a collection or count holds nothing.
        std::vector<occurrenceLevelS> path;
        auto enter = [&](dispatchPtrT holder) {
            occurrenceLevelS level;
            level.collection = childCollection(holder);
            if (!level.collection) return;
            if (!seCom::byName::getLong(level.collection, L"Count", level.count)) return;
            level.container = std::move(holder);
            level.next = level.count;
            path.push_back(std::move(level));
        };
        enter(container);
        while (!path.empty()) {
            occurrenceLevelS& level = path.back();
            if (level.next < 1) {
                path.pop_back();
                continue;
            }
            dispatchPtrT item = seCom::byName::item(level.collection, level.next--);
            if (!item) continue;
            if (typeOf(item) == seOccType::subOccurrence) {
                dispatchPtrT occurrence = seCom::byName::getObject(item, L"ThisAsOccurrence");
                if (occurrence) item = occurrence;
            }
            if (seCom::sameObject(item, child)) return level.container;
            if (typeOf(item) == seOccType::subAssembly) {
                if (path.size() > kOccurrenceNestingLimit) {
                    logNestedTooDeep("getParentOcc", item);
                    return {};
                }
                enter(item);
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
        // Pre-order: a sub-assembly, then what it holds, then its next sibling.
        const size_t listed = list.size();
        std::vector<occurrenceLevelS> path;
        auto enter = [&](const dispatchPtrT& holder) { path.push_back(occurrenceLevelOf(childCollection(holder))); };
        enter(assembly);
        while (!path.empty()) {
            occurrenceLevelS& level = path.back();
            if (level.next > level.count) {
                path.pop_back();
                continue;
            }
            dispatchPtrT item = seCom::byName::item(level.collection, level.next++);
            bool sub = seCom::byName::flag(item, L"Subassembly");
            if (typeOf(item) == seOccType::subOccurrence) {
                list.push_back(seCom::byName::getObject(item, L"ThisAsOccurrence"));
            } else if (sub) {
                list.push_back(item);
                if (path.size() > kOccurrenceNestingLimit) {
                    // Nothing of a walk that stopped is listed.
                    list.resize(listed);
                    logNestedTooDeep("getAllChildsOfAsm", item);
                    return;
                }
                enter(item);
            } else {
                list.push_back(item);
            }
        }
    });
}

int findOccurrenceDocumentByFileName(dispatchPtrT document, const mzComStringC& fileName, dispatchPtrT& out) {
    // A failure inside an assembly ends the search of that assembly; the
    // assembly that holds it goes on with its next occurrence.
    std::vector<occurrenceLevelS> path;
    auto enter = [&](const dispatchPtrT& doc) {
        path.push_back(occurrenceLevelOf(seCom::byName::getObject(doc, L"Occurrences")));
    };
    try {
        enter(document);
    } catch (...) {
        return 0;
    }
    while (!path.empty()) {
        try {
            occurrenceLevelS& level = path.back();
            if (level.next > level.count) {
                path.pop_back();
                continue;
            }
            dispatchPtrT item = seCom::byName::item(level.collection, level.next++);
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
                if (path.size() > kOccurrenceNestingLimit) {
                    logNestedTooDeep("findOccurrenceDocumentByFileName", item);
                    return 0;
                }
                try {
                    enter(sub);
                } catch (...) {
                }
            }
        } catch (...) {
            path.pop_back();
        }
    }
    return 0;
}

namespace {

// The walk's callback that keeps every occurrence it is handed.
dispatchPtrT collectOccurrence(void* list, dispatchPtrT occurrence) {
    static_cast<std::vector<dispatchPtrT>*>(list)->push_back(std::move(occurrence));
    return {};
}

}  // namespace

dispatchPtrT forEachOccurrence(dispatchPtrT document, occurrenceCallbackF callback, void* context) {
    return walkOccurrences(std::move(document), callback, context, nullptr);
}

bool makeAdjustableOcc(dispatchPtrT occurrence, OccurrenceProps& props) {
    dispatchPtrT doc;
    try {
        doc = seCom::byName::getObject(occurrence, L"OccurrenceDocument");
        long t = typeOf(doc);
        if (isPartType(t) && props.makeAdjustable) {
            applyAdjustable(occurrence, doc, props);
        } else if (isAssemblyType(t)) {
            // The occurrences below are found before anything is made
            // adjustable: stopped at the nesting bound, the walk leaves the
            // occurrence and every one below it as they were.
            std::vector<dispatchPtrT> children;
            bool stopped = false;
            walkOccurrences(doc, collectOccurrence, &children, &stopped);
            if (stopped) throw errorC(mzComStringC("sub-assemblies nest too deep"), 0);
            applyAdjustable(occurrence, doc, props);
            for (const dispatchPtrT& child : children) callWithOneMoreTry(makeAllChildrenAdjustable, &props, child);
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
