// Calls by method name on scripting objects: the method maps and their
// process-wide cache, the choice among overloads, the default-member
// fallbacks, the thread marshalling of calls from foreign threads, and the
// failure reports with their texts.
#include <comdef.h>

#include <string>

#include "mzComDispatch.h"
#include "mzComEngine.h"
#include "mzComException.h"
#include "mzComLog.h"
#include "proxyAutoTypeCast.h"
#include "proxyObject.h"
#include "proxyObjectPrivate.h"

namespace {

const char kInvokeSourceFile[] = "..\\..\\libs\\TeskCore\\loader\\proxyobj";
const char kInvokeSignature[] =
    "unsigned int __cdecl proxyObjectC::invokeByName(const class mzComStringC &,unsigned int,const class "
    "mzComVariantArrayC &,class mzComVariantC &,class mzComPtrT<struct mzIException> &)";

// Records are static data whose base chains end; the bound only keeps a
// record that names itself among its bases from recursing without end.
constexpr int kMaxRecordDepth = 64;

constexpr unsigned kCallKindMask = 0xF;
constexpr unsigned kQuietProbe = 0x100;
constexpr unsigned kAsyncCall = 0x200;

void writeLog(int level, const mzComStringC& text) {
    logChannelWrite(logChannelProxyObj, unsigned(level), kInvokeSourceFile, kInvokeSignature, __LINE__, text);
}

bool logAllows(int level) { return logChannelAllows(logChannelProxyObj, level); }

mzComStringC entryName(const proxyMethodEntryS& entry) { return mzComStringC(entry.name ? entry.name : ""); }

// Whether the record's table, or one of its bases' tables, has an entry
// marked thread-safe.
bool tablesHaveThreadSafe(const proxyClassInfoS& record, int depth) {
    if (record.methods) {
        for (const proxyMethodEntryS* e = record.methods; e->name; ++e)
            if (e->kind & proxyKindThreadSafe) return true;
    }
    if (!record.bases || depth >= kMaxRecordDepth) return false;
    for (const proxyClassInfoS* const* b = record.bases; *b; ++b)
        if (tablesHaveThreadSafe(**b, depth + 1)) return true;
    return false;
}

void collectMethods(const proxyClassInfoS& record, proxyMethodMapT& map, int depth) {
    if (record.methods) {
        for (const proxyMethodEntryS* e = record.methods; e->stub; ++e)
            map[proxyMethodKey(entryName(*e))].push_back(proxyMethodCandidateS{&record, e});
    }
    if (!record.bases || depth >= kMaxRecordDepth) return;
    for (const proxyClassInfoS* const* b = record.bases; *b; ++b) collectMethods(**b, map, depth + 1);
}

// How deep the default-member fallbacks of the calling thread are nested.
// An object whose default member gives itself (or a ring of such objects)
// would otherwise forward the call to itself without end.
thread_local int fallbackDepth = 0;

class fallbackLevelC {
public:
    fallbackLevelC() { ++fallbackDepth; }
    ~fallbackLevelC() { --fallbackDepth; }
    fallbackLevelC(const fallbackLevelC&) = delete;
    fallbackLevelC& operator=(const fallbackLevelC&) = delete;
};

rwSpinLockC settleLock;

bool fallbacksExhausted() { return fallbackDepth >= proxyObjectCPrivate::kMaxDefaultChain; }

unsigned forwardTo(mzIDispatch* target, const mzComStringC& name, unsigned flags, proxyAutoParaListC& list,
                   mzComVariantC& result) {
    if (!target) return 1;
    mzComVariantArrayC values;
    list.toVariantArray(values);
    mzComPtrT<mzIException> local;
    return target->invokeByName(name, flags, values, result, local);
}

// The text of a caught _com_error.
mzComStringC comErrorText(const _com_error& error) {
    mzComStringC text;
    if (const auto* message = error.ErrorMessage()) text = mzComStringC(message);
    if (text.isEmpty()) text = mzComStringC("unknown");
    IErrorInfo* info = error.ErrorInfo();
    if (info) {
        text += "-";
        _bstr_t description = error.Description();
        if (description.length() > 0) text += mzComStringC(description);
        _bstr_t source = error.Source();
        if (source.length() > 0) text += mzComStringC(source);
        info->Release();
    }
    return text;
}

// One line per candidate of the called name along the first bases.
mzComStringC candidateLines(const proxyClassInfoS& start, const mzComStringC& name, const mzComStringC& shownName) {
    mzComStringC lines;
    int count = 0;
    int depth = 0;
    for (const proxyClassInfoS* r = &start; r && depth < kMaxRecordDepth; ++depth) {
        if (r->methods) {
            for (const proxyMethodEntryS* e = r->methods; e->name; ++e) {
                if (entryName(*e).compare(name, 0) != 0) continue;
                mzComStringC line;
                switch (e->kind) {
                    case proxyKindCall:
                        line = "call ";
                        break;
                    case proxyKindGet:
                        line = "get ";
                        break;
                    case proxyKindPut:
                        line = "set ";
                        break;
                    default:
                        break;
                }
                proxyTypeListT types = nullptr;
                if (e->stub) {
                    proxyAutoParaListC none;
                    proxyAutoTypeCastC holder;
                    try {
                        e->stub(nullptr, none, holder, types, false);
                    } catch (...) {
                        types = nullptr;  // a stub that cannot describe itself lists no types
                    }
                }
                mzComStringC parameters;
                if (types && types[0]) {
                    line += proxyTypeName(*types[0]);
                    for (int i = 1; types[i]; ++i) {
                        if (i > 1) parameters += ",";
                        parameters += proxyTypeName(*types[i]);
                    }
                }
                line += " ";
                line += shownName;
                line += "(";
                line += parameters;
                line += ")";
                if (count++ > 0) lines += "\n";
                lines += line;
            }
        }
        r = r->bases ? r->bases[0] : nullptr;
    }
    return lines;
}

}  // namespace

// ---------------------------------------------------------------------------
// Method-map cache.

std::wstring proxyMethodKey(const mzComStringC& name) {
    std::wstring key = name.toStdWString();
    if (!key.empty()) CharUpperBuffW(&key[0], DWORD(key.size()));
    return key;
}

proxyObjectCPrivateCache::~proxyObjectCPrivateCache() {
    for (auto& entry : maps_) delete entry.second;
}

const proxyMethodMapT* proxyObjectCPrivateCache::methodMapFor(const proxyClassInfoS& record) {
    {
        rwSpinLockGuardC hold(lock_, rwSpinLockGuardC::shared);
        auto found = maps_.find(&record);
        if (found != maps_.end()) return found->second;
    }
    rwSpinLockGuardC hold(lock_, rwSpinLockGuardC::exclusive);
    auto found = maps_.find(&record);
    if (found != maps_.end()) return found->second;
    auto* map = new proxyMethodMapT();
    collectMethods(record, *map, 0);
    maps_.emplace(&record, map);
    return map;
}

// ---------------------------------------------------------------------------
// Look-ups.

// The two fields are settled under a lock of their own rather than the
// object lock: a thread-safe method called from a foreign thread must run at
// once even while the owning thread holds the object lock (and may be
// waiting for that very call).
void proxyObjectCPrivate::ensureMethodMap(const proxyClassInfoS& record) {
    if (methodMap) return;
    const proxyMethodMapT* map = proxyObjectCPrivateCache::instance()->methodMapFor(record);
    const bool threadSafe = tablesHaveThreadSafe(record, 0);
    rwSpinLockGuardC hold(settleLock, rwSpinLockGuardC::exclusive);
    if (methodMap) return;
    hasThreadSafeMethods = threadSafe;
    // The flag is in place before the map is published: a thread that sees
    // the map without the lock also sees the flag.
    MemoryBarrier();
    methodMap = map;
}

bool proxyObjectCPrivate::hasMethod(const proxyClassInfoS& record, const mzComStringC& name, unsigned required) {
    ensureMethodMap(record);
    auto found = methodMap->find(proxyMethodKey(name));
    if (found == methodMap->end()) return false;
    for (const proxyMethodCandidateS& c : found->second)
        if ((unsigned(c.entry->kind) & required) == required) return true;
    return false;
}

bool proxyObjectCPrivate::hasAsyncMethod(const proxyClassInfoS& record, const mzComStringC& name, unsigned bits) {
    return hasMethod(record, name, bits | proxyKindAsync);
}

bool proxyObjectCPrivate::hasThreadSafeMethod(const proxyClassInfoS& record, const mzComStringC& name,
                                              unsigned bits) {
    return hasMethod(record, name, bits | proxyKindThreadSafe);
}

bool proxyObjectCPrivate::classHasThreadSafeMethods(const proxyClassInfoS& record) {
    ensureMethodMap(record);
    return hasThreadSafeMethods;
}

bool proxyObjectCPrivate::findAndCall(const proxyClassInfoS& record, const mzComStringC& name, unsigned callKind,
                                      proxyAutoParaListC& arguments, mzComVariantC& result, proxyTypeListT& types) {
    ensureMethodMap(record);
    auto found = methodMap->find(proxyMethodKey(name));
    if (found == methodMap->end()) return false;
    for (bool conversionAllowed : {false, true}) {
        for (const proxyMethodCandidateS& c : found->second) {
            const proxyMethodEntryS& e = *c.entry;
            if ((unsigned(e.kind) & callKind) == 0) continue;
            if (e.argc != -1 && e.argc != arguments.count()) continue;
            proxyAutoTypeCastC holder;
            void* target = c.record->cast ? c.record->cast(owner) : owner;
            try {
                e.stub(target, arguments, holder, types, conversionAllowed);
            } catch (const proxyAutoTypeCastExceptionC&) {
                continue;
            }
            result = std::move(holder.value);
            return true;
        }
    }
    return false;
}

bool proxyObjectCPrivate::callWithFallbacks(const mzComStringC& name, unsigned callKind,
                                            proxyAutoParaListC& arguments, mzComVariantC& result,
                                            proxyTypeListT& types) {
    const proxyClassInfoS& record = owner->getClassInfo();
    if (findAndCall(record, name, callKind, arguments, result, types)) return true;
    if (fallbacksExhausted()) return false;
    fallbackLevelC level;

    const mzComStringC defaultName;
    mzComPtrT<mzIDispatch> object;
    if (callKind == proxyKindCall) {
        // A property of that name without arguments whose object's default
        // member takes the call.
        {
            proxyAutoParaListC none;
            findAndCall(record, name, proxyKindGet, none, result, types);
        }
        if (result.toDispatch(object) == 0 && object &&
            forwardTo(object.get(), defaultName, proxyKindCall, arguments, result) == 0)
            return true;
        // The object's own default method without arguments, whose object
        // takes the call by its name.
        object.release();
        {
            proxyAutoParaListC none;
            findAndCall(record, defaultName, proxyKindCall, none, result, types);
        }
        if (result.toDispatch(object) == 0 && object &&
            forwardTo(object.get(), name, proxyKindCall, arguments, result) == 0)
            return true;
        return false;
    }
    if (callKind == proxyKindPut && arguments.count() > 1) {
        // An indexed put: the first argument selects an object, whose
        // default member takes the rest.
        mzComVariantArrayC all;
        arguments.toVariantArray(all);
        mzComVariantArrayC first = all.slice(0, 1);
        mzComVariantArrayC rest = all.slice(1, unsigned(all.size() - 1));
        mzComVariantC selected;
        mzComPtrT<mzIException> temporary;
        unsigned r = owner->invokeByName(name, proxyKindCall, first, selected, temporary);
        if (r == 0 && selected.toDispatch(object) == 0 && object &&
            object->invokeByName(defaultName, proxyKindPut, rest, result, temporary) == 0)
            return true;
        return false;
    }
    {
        proxyAutoParaListC none;
        findAndCall(record, defaultName, proxyKindCall, none, result, types);
    }
    if (result.toDispatch(object) == 0 && object && forwardTo(object.get(), name, callKind, arguments, result) == 0)
        return true;
    return false;
}

unsigned proxyObjectCPrivate::forwardCall(mzIDispatchC& target, const mzComStringC& name, unsigned flags,
                                          proxyAutoParaListC& arguments, mzComVariantC& result) {
    return forwardTo(target.get(), name, flags, arguments, result);
}

// ---------------------------------------------------------------------------
// The call.

mzIDispatchC::mzIDispatchC(proxyObjectC* object) {
    if (object) queryAssign(static_cast<mzIDispatch*>(object));
}

namespace {

// Carries the call to the object's creator thread through the engine's
// thread marshaller.
unsigned marshalCall(proxyObjectC& object, proxyObjectCPrivate& p, const mzComStringC& name, unsigned flags,
                     const mzComVariantArrayC& arguments, mzComVariantC& result,
                     mzComPtrT<mzIException>& exception) {
    if (logAllows(logLevelInfo))
        writeLog(logLevelInfo, mzComStringC("object is not thread safe -> starting thread marshalling"));
    mzComPtrT<mzIUnknown> marshaller;
    if (mzComCreateObject(IID_mzISystemMarshaller(), IID_mzISystemMarshallerV5(), marshaller.cell()) != 0 ||
        !marshaller)
        return 1;  // no exception: the caller only learns that the call did not run
    if (p.hasAsyncMethod(object.getClassInfo(), name, flags & kCallKindMask)) flags |= kAsyncCall;
    mzIDispatchC target(&object);
    auto* calls = static_cast<mzISystemMarshallerV5*>(marshaller.get());
    unsigned rc = calls->invokeInThread(p.creatorThreadId, target.cell(), name.cell(), flags, arguments.cell(),
                                        result.cell(), exception.cell());
    marshaller.release();
    return rc;
}

mzComStringC argumentText(proxyAutoParaListC& list) {
    if (list.count() == 0) return mzComStringC();
    mzComVariantArrayC values;
    list.toVariantArray(values);
    mzComStringC joined;
    for (int i = 0; i < values.size(); ++i) {
        mzComVariantC v = values[i];
        mzComStringC kind = v.typeName();
        if (kind.isEmpty()) kind = "unknown";
        mzComStringC shown = v.displayText();
        if (shown.isEmpty()) shown = "empty";
        if (i > 0) joined += ",";
        joined += kind;
        joined += "=";
        joined += shown;
    }
    return "(" + joined + ")";
}

}  // namespace

unsigned proxyObjectC::invokeByName(const mzComStringC& name, unsigned flags, const mzComVariantArrayC& arguments,
                                    mzComVariantC& result, mzComPtrT<mzIException>& exception) {
    if (logAllows(logLevelInfo))
        writeLog(logLevelInfo, mzComStringC("called invokebyname with name=%1,flags=%2").arg(name).arg(int(flags)));
    proxyObjectCPrivate& p = *d;

    bool takeLock = true;
    if (p.threadBound && uint64_t(currentThreadId()) != p.creatorThreadId) {
        if (!p.hasThreadSafeMethod(getClassInfo(), name, flags & kCallKindMask))
            return marshalCall(*this, p, name, flags, arguments, result, exception);
        takeLock = false;  // a thread-safe method runs here without the object lock
    }

    if (logAllows(logLevelTrace))
        writeLog(logLevelTrace,
                 mzComStringC("called invokebyname in correct thread=%1,flags=%2").arg(name).arg(int(flags)));
    // The call writes its result straight into result, which starts empty
    // as the fallbacks expect (they read it between their steps, and pass
    // it on to the calls they forward); every way the call fails clears it
    // again below.
    result.clear();
    proxyAutoParaListC list(arguments);
    proxyTypeListT types = nullptr;
    int kind = 0;
    int code = 1;
    mzComPtrT<mzIException> caught;
    bool found = false;

    try {
        // The object lock is held for the call alone, and let go on every
        // way out of it.
        proxyObjectLockHolderC hold(takeLock ? this : nullptr);
        found = p.callWithFallbacks(name, flags & kCallKindMask, list, result, types);
    } catch (const proxyExecuteExceptionC& e) {
        if (logAllows(logLevelInfo))
            writeLog(logLevelInfo,
                     mzComStringC("execute exception s=%1,d=%2").arg(e.source).arg(e.description));
        caught = mzComMakeException(e.source, e.description);
        kind = 1;
        code = e.code;
    } catch (const proxyExecuteComExceptionC& e) {
        caught = e.exception;
        kind = 2;
        code = e.code;
    } catch (const mzComPtrT<mzIException>& e) {
        caught = e;
        kind = 2;
    } catch (const _com_error& e) {
        caught = mzComMakeException(mzComStringC("_com_error"), "additional info '" + comErrorText(e) + "'");
        kind = 3;
    } catch (...) {
        if (logAllows(logLevelInfo)) writeLog(logLevelInfo, mzComStringC("unhandled exception"));
        caught = mzComMakeException(mzComStringC(), mzComStringC("unhandled exception"));
        kind = 3;
    }

    // The by-reference arguments go back before the call counts as done; a
    // write-back that fails makes the call fail as a type mismatch on that
    // argument.
    int mismatchIndex = list.lastIndex();
    if (found) {
        int failedIndex = -1;
        if (list.writeBackAll(&failedIndex)) {
            if (logAllows(logLevelInfo)) writeLog(logLevelInfo, mzComStringC("invokebyname ok"));
            return 0;
        }
        found = false;
        kind = -1;
        mismatchIndex = failedIndex;
    }

    result.clear();
    if (kind == 0 && (flags & kQuietProbe)) return 4;
    if (code == 0 && caught) {
        exception = caught;
        return 1;
    }

    // The failure report.
    const mzComStringC shownName = name.isEmpty() ? mzComStringC("defcall") : name;
    const mzComStringC callText = shownName + argumentText(list);
    const char* recordName = getClassInfo().className;
    const mzComStringC className(recordName ? recordName : "");
    if (kind == 0 && mismatchIndex != -1) kind = -1;
    mzComStringC source;
    mzComStringC description;
    bool listCandidates = false;
    unsigned rc = 1;
    if (kind == -1) {
        source = "'" + callText + "' on object '" + className + "'";
        description = "type mismatch on parameter " + mzComStringC::number(mismatchIndex + 1);
        listCandidates = true;
    } else if (kind > 0) {
        source = "'" + callText + "' on object '" + className + "'";
        description = "runtime error";
    } else {
        const char* prefix = (flags & proxyKindPut) ? "set " : ((flags & proxyKindGet) ? "get " : "");
        source = prefix + ("'" + callText + "' is not member of object '" + className + "'");
        listCandidates = true;
        rc = 4;
    }
    if (listCandidates) {
        mzComStringC lines = candidateLines(getClassInfo(), name, shownName);
        if (!lines.isEmpty()) {
            description += "\ncandidates are:\n";
            description += lines;
        }
    }
    if (description.isEmpty()) description = "Object call error";
    mzComPtrT<mzIException> report = mzComMakeException(source, description);
    if (kind > 0 && caught) {
        caught->setInner(report.get());
        exception = caught;
    } else {
        exception = report;
    }
    if (logAllows(logLevelInfo))
        writeLog(logLevelInfo, mzComStringC("invokebyname failed: %1, %2").arg(source).arg(description));
    return rc;
}
