// Small scripting classes of the tests, with hand-written method tables:
//
//   testShapeC (base proxyObjectC)   GetName, Kind, property Tag (get and
//                                    put), methods that fail in each way
//   testWidgetC (base testShapeC)    GetName again, overloads of Add, Sum
//                                    (any count), Typed, property Child
//                                    returning an item, Items(index)
//                                    returning an item, Fast (0x8000), Slow
//                                    (0x4000), Plain, Again (calls back into
//                                    the object), by-reference arguments
//   testItemC (base proxyObjectC)    default member: a call with any count
//                                    and a put; property Value
//   testLoopC (base proxyObjectC)    default member that gives the object
//                                    itself
//
// The classes live in a named namespace: the shapes behind the tables must
// have external linkage, or the compiler may assume it sees every object of
// them.
#pragma once

#include <windows.h>

#include <comdef.h>

#include <functional>
#include <string>
#include <vector>

#include "mzComException.h"
#include "mzComString.h"
#include "mzComVariant.h"
#include "proxyAutoTypeCast.h"
#include "proxyClassInfo.h"
#include "proxyObject.h"
#include "proxyObjectPrivate.h"

namespace proxytest {

// An int argument: strict takes only an int, converting whatever converts.
inline int intArg(proxyAutoParaListC& list, int i, bool conversionAllowed) {
    mzComVariantC value = list.arg(i).value.resolveValue();
    int out = 0;
    // A nonzero result from toInt or getInt counts as failure. The stub then throws a type-cast
    // exception instead of returning 0, so a strict call with a string where an int belongs fails
    // inside the stub that was tried.
    if ((conversionAllowed ? value.toInt(&out) : value.getInt(&out)) != 0) throwTypeCastException();
    return out;
}

// The same conversion flag as intArg goes through to the argument's own toString.
inline mzComStringC stringArg(proxyAutoParaListC& list, int i, bool conversionAllowed) {
    return list.arg(i).toString(conversionAllowed);
}

// A write-back that always fails, and counts how often it ran.
class failingWriteBackC : public proxy_helper::proxyAutoTypeCastRefHelperC {
public:
    // Only the pointer to the counter is kept, so the counted int, such as a widget's
    // writeBackRuns, must outlive every write-back run.
    explicit failingWriteBackC(int* runs) : runs_(runs) {}
    // Binding never fails; only the write-back does.
    bool attach(const mzComVariantC&) override { return true; }
    // Each run increments the counter before reporting failure. With the two helpers that
    // SetBadRef binds, running both write-backs leaves the counter at 2.
    bool writeBack() override {
        ++*runs_;
        return false;
    }

private:
    int* runs_;
};

// An object answering "mzIUnknown" only.
class plainObjectC : public mzComBaseC {};

class testItemC;

// The class table lists proxyObjectC's table as the only base, and getClassInfo hands the static
// table to the proxy code for each object.
class testShapeC : public proxyObjectC {
public:
    static const proxyClassInfoS& classInfo();
    // The override returns the class's own static table, so a widget reached through a testShapeC
    // pointer still reports the widget table.
    const proxyClassInfoS& getClassInfo() override { return classInfo(); }

    // Starts as "plain"; the Tag get and put stubs read and write it.
    mzComStringC tag = mzComStringC("plain");
};

// The default put writes value and Value reads it; calls counts only default-member calls.
class testItemC : public proxyObjectC {
public:
    static const proxyClassInfoS& classInfo();
    const proxyClassInfoS& getClassInfo() override { return classInfo(); }

    mzComStringC value;
    int calls = 0;
};

class testWidgetC : public testShapeC {
public:
    // Three items are made up front, so Items accepts the indices 0, 1 and 2; each is held by an
    // mzComPtrT in the vector.
    testWidgetC() {
        for (int i = 0; i < 3; ++i) items.push_back(mzComPtrT<mzIDispatch>(new testItemC));
    }
    static const proxyClassInfoS& classInfo();
    const proxyClassInfoS& getClassInfo() override { return classInfo(); }

    // One item made with the widget: every Child get returns this same object.
    mzComPtrT<mzIDispatch> child = mzComPtrT<mzIDispatch>(new testItemC);
    std::vector<mzComPtrT<mzIDispatch>> items;
    // Raised by each failing write-back that SetBadRef binds.
    int writeBackRuns = 0;
    // The holder of the object lock while Fast ran (0: free).
    LONG lockOwnerSeenByFast = -1;
};

// The default member returns the object itself and counts each call, so a test can see how often a
// chain of default calls followed it.
class testLoopC : public proxyObjectC {
public:
    static const proxyClassInfoS& classInfo();
    const proxyClassInfoS& getClassInfo() override { return classInfo(); }
    int calls = 0;
};

// An unchecked cast: only for pointers that hold a testItemC, such as a widget's child and items.
inline testItemC* itemOf(const mzComPtrT<mzIDispatch>& p) { return static_cast<testItemC*>(p.get()); }

// The stubs.
struct stubsS {
    // The class table's cast from the proxy base to the concrete class; the stubs receive its
    // result as the void* t.
    template <class T>
    static void* castTo(proxyObjectC* object) {
        return static_cast<T*>(object);
    }

    // testShapeC
    static void shapeName(void* t, proxyAutoParaListC&, proxyAutoTypeCastC& r, proxyTypeListT& types, bool) {
        // Every stub first fills types and does its work only when t is non-null, so a call with a
        // null t yields just the signature. The first listed type is the result (void for none),
        // and the rest are the arguments.
        types = proxyTypeListOf<mzComStringC>();
        if (t) r.setString("shape");
    }
    static void kind(void* t, proxyAutoParaListC&, proxyAutoTypeCastC& r, proxyTypeListT& types, bool) {
        types = proxyTypeListOf<mzComStringC>();
        if (t) r.setString("shape-kind");
    }
    static void tagGet(void* t, proxyAutoParaListC&, proxyAutoTypeCastC& r, proxyTypeListT& types, bool) {
        types = proxyTypeListOf<mzComStringC>();
        if (t) r.setString(static_cast<testShapeC*>(t)->tag);
    }
    static void tagSet(void* t, proxyAutoParaListC& a, proxyAutoTypeCastC&, proxyTypeListT& types, bool c) {
        types = proxyTypeListOf<void, mzComStringC>();
        // A put takes its one argument with the caller's conversion flag.
        if (t) static_cast<testShapeC*>(t)->tag = stringArg(a, 0, c);
    }
    static void fail(void* t, proxyAutoParaListC&, proxyAutoTypeCastC&, proxyTypeListT& types, bool) {
        types = proxyTypeListOf<void>();
        // Fail and FailQuiet throw the same kind of exception, differing in source, description
        // and the code passed (1 against 0).
        if (t) throwProxyExecuteException("boom", "ShapeSource", 1);
    }
    static void failQuiet(void* t, proxyAutoParaListC&, proxyAutoTypeCastC&, proxyTypeListT& types, bool) {
        types = proxyTypeListOf<void>();
        if (t) throwProxyExecuteException("bare", "QuietSource", 0);
    }
    static void failCom(void* t, proxyAutoParaListC&, proxyAutoTypeCastC&, proxyTypeListT& types, bool) {
        types = proxyTypeListOf<void>();
        // The component exception is wrapped through the proxy's COM-exception helper.
        if (t) throwProxyExecuteComException(mzComMakeException("ComSource", "component failure"), 1);
    }
    static void failPtr(void* t, proxyAutoParaListC&, proxyAutoTypeCastC&, proxyTypeListT& types, bool) {
        types = proxyTypeListOf<void>();
        // Here the exception pointer itself is thrown, not passed through a proxy helper.
        if (t) throw mzComMakeException("PtrSource", "passed on");
    }
    static void failComError(void* t, proxyAutoParaListC&, proxyAutoTypeCastC&, proxyTypeListT& types, bool) {
        types = proxyTypeListOf<void>();
        // A standard _com_error with E_FAIL, and below a plain int: the stubs cover proxy,
        // COM-pointer, _com_error and unrelated throws.
        if (t) throw _com_error(E_FAIL);
    }
    static void failOther(void* t, proxyAutoParaListC&, proxyAutoTypeCastC&, proxyTypeListT& types, bool) {
        types = proxyTypeListOf<void>();
        if (t) throw 42;
    }

    // testWidgetC
    static void widgetName(void* t, proxyAutoParaListC&, proxyAutoTypeCastC& r, proxyTypeListT& types, bool) {
        types = proxyTypeListOf<mzComStringC>();
        if (t) r.setString("widget");
    }
    static void addInts(void* t, proxyAutoParaListC& a, proxyAutoTypeCastC& r, proxyTypeListT& types, bool c) {
        // Both Add entries take two arguments. If this int overload gets strings under strict
        // conversion, intArg throws the type-cast exception.
        types = proxyTypeListOf<int, int, int>();
        if (!t) return;
        int x = intArg(a, 0, c);
        int y = intArg(a, 1, c);
        r.setInt(x + y);
    }
    static void addStrings(void* t, proxyAutoParaListC& a, proxyAutoTypeCastC& r, proxyTypeListT& types, bool c) {
        types = proxyTypeListOf<mzComStringC, mzComStringC, mzComStringC>();
        if (!t) return;
        mzComStringC x = stringArg(a, 0, c);
        mzComStringC y = stringArg(a, 1, c);
        r.setString(x + y);
    }
    static void sum(void* t, proxyAutoParaListC& a, proxyAutoTypeCastC& r, proxyTypeListT& types, bool c) {
        // The parameter list in the type list matches the table's count of -1: any count. Sum(1,
        // 2, 3) gives 6, and Sum() gives 0.
        types = proxyTypeListOf<int, proxyAutoParaListC>();
        if (!t) return;
        int total = 0;
        for (int i = 0; i < a.count(); ++i) total += intArg(a, i, c);
        r.setInt(total);
    }
    static void typed(void* t, proxyAutoParaListC& a, proxyAutoTypeCastC& r, proxyTypeListT& types, bool c) {
        types = proxyTypeListOf<int, mzComStringC, mzComPtrT<mzIDispatch>>();
        if (!t) return;
        mzComStringC s = stringArg(a, 0, c);
        // The object argument is converted, so a bad second argument still fails, but only the
        // string's length is returned: ("abc", obj) gives 3.
        mzComPtrT<mzIDispatch> object = a.arg(1).toDispatchPtr(c);
        r.setInt(s.length());
    }
    static void childGet(void* t, proxyAutoParaListC&, proxyAutoTypeCastC& r, proxyTypeListT& types, bool) {
        types = proxyTypeListOf<mzComPtrT<mzIDispatch>>();
        if (t) r.setDispatch(static_cast<testWidgetC*>(t)->child);
    }
    static void itemAt(void* t, proxyAutoParaListC& a, proxyAutoTypeCastC& r, proxyTypeListT& types, bool c) {
        types = proxyTypeListOf<mzComPtrT<mzIDispatch>, int>();
        if (!t) return;
        auto* w = static_cast<testWidgetC*>(t);
        int i = intArg(a, 0, c);
        // Checked before indexing: -1 or 3 throws "no such item" with code 1 rather than reading
        // outside the vector.
        if (i < 0 || i >= int(w->items.size())) throwProxyExecuteException("no such item", "Items", 1);
        r.setDispatch(w->items[size_t(i)]);
    }
    static void fast(void* t, proxyAutoParaListC&, proxyAutoTypeCastC& r, proxyTypeListT& types, bool) {
        types = proxyTypeListOf<int>();
        if (!t) return;
        auto* w = static_cast<testWidgetC*>(t);
        // Fast is marked thread-safe in the table. It records which thread held the object's lock
        // while it ran and reports its own thread id.
        w->lockOwnerSeenByFast = w->privatePart()->lockOwnerThread;
        r.setInt(int(GetCurrentThreadId()));
    }
    // Shared by Slow, marked async, and Plain, so a test can compare the thread ids the two
    // report.
    static void threadId(void* t, proxyAutoParaListC&, proxyAutoTypeCastC& r, proxyTypeListT& types, bool) {
        types = proxyTypeListOf<int>();
        if (t) r.setInt(int(GetCurrentThreadId()));
    }
    static void again(void* t, proxyAutoParaListC&, proxyAutoTypeCastC& r, proxyTypeListT& types, bool) {
        types = proxyTypeListOf<mzComStringC>();
        if (!t) return;
        auto* w = static_cast<testWidgetC*>(t);
        mzComVariantC inner;
        mzComPtrT<mzIException> e;
        // Re-enters the same object by name while a call is running; GetName resolves to the
        // widget's entry. A nonzero status becomes a proxy exception, and on success the inner
        // result is copied whole into r.value.
        if (w->invokeByName("GetName", 1, mzComVariantArrayC(), inner, e) != 0) throwProxyExecuteException("x", "y", 1);
        r.value = inner;
    }
    static void setRef(void* t, proxyAutoParaListC& a, proxyAutoTypeCastC&, proxyTypeListT& types, bool) {
        types = proxyTypeListOf<void, proxyAutoTypeCastC>();
        // bindByReference gives a reference to the argument's int, and assigning 99 to it is what
        // the caller should see.
        if (t) a.arg(0).bindByReference<int>() = 99;
    }
    static void setBadRef(void* t, proxyAutoParaListC& a, proxyAutoTypeCastC& r, proxyTypeListT& types, bool) {
        types = proxyTypeListOf<int, proxyAutoTypeCastC, proxyAutoTypeCastC>();
        if (!t) return;
        auto* w = static_cast<testWidgetC*>(t);
        // Two failing write-backs are bound, one per argument, and the result 1 is set regardless;
        // whether the call then fails depends on the caller's write-back handling.
        a.arg(0).bindWriteBack(new failingWriteBackC(&w->writeBackRuns));
        a.arg(1).bindWriteBack(new failingWriteBackC(&w->writeBackRuns));
        r.setInt(1);
    }

    // testItemC
    static void itemCall(void* t, proxyAutoParaListC& a, proxyAutoTypeCastC& r, proxyTypeListT& types, bool) {
        types = proxyTypeListOf<mzComStringC, proxyAutoParaListC>();
        if (!t) return;
        auto* item = static_cast<testItemC*>(t);
        ++item->calls;
        // The argument count fills %1: a call with two arguments gives "item got 2".
        r.setString(mzComStringC("item got %1").arg(a.count()));
    }
    static void itemPut(void* t, proxyAutoParaListC& a, proxyAutoTypeCastC&, proxyTypeListT& types, bool c) {
        types = proxyTypeListOf<void, mzComStringC>();
        if (t) static_cast<testItemC*>(t)->value = stringArg(a, 0, c);
    }
    static void itemValue(void* t, proxyAutoParaListC&, proxyAutoTypeCastC& r, proxyTypeListT& types, bool) {
        types = proxyTypeListOf<mzComStringC>();
        if (t) r.setString(static_cast<testItemC*>(t)->value);
    }

    // testLoopC
    static void self(void* t, proxyAutoParaListC&, proxyAutoTypeCastC& r, proxyTypeListT& types, bool) {
        types = proxyTypeListOf<mzComPtrT<mzIDispatch>>();
        if (!t) return;
        auto* loop = static_cast<testLoopC*>(t);
        ++loop->calls;
        // Returns a new pointer to the same object, so following the default member again lands on
        // the same loop.
        r.setDispatch(mzComPtrT<mzIDispatch>(static_cast<mzIDispatch*>(loop)));
    }
};

// The tables are function-local statics, built once on first use. bases is a null-ended list, and
// each method entry is name, kind, argument count and stub, ended by an all-null entry.
inline const proxyClassInfoS& testShapeC::classInfo() {
    static const proxyClassInfoS* const bases[] = {&proxyObjectC::classInfo(), nullptr};
    // Tag appears twice, once as a get and once as a put; entries with one name are told apart by
    // kind.
    static const proxyMethodEntryS methods[] = {
        {"GetName", proxyKindCall, 0, &stubsS::shapeName},
        {"Kind", proxyKindCall, 0, &stubsS::kind},
        {"Tag", proxyKindGet, 0, &stubsS::tagGet},
        {"Tag", proxyKindPut, 1, &stubsS::tagSet},
        {"Fail", proxyKindCall, 0, &stubsS::fail},
        {"FailQuiet", proxyKindCall, 0, &stubsS::failQuiet},
        {"FailCom", proxyKindCall, 0, &stubsS::failCom},
        {"FailPtr", proxyKindCall, 0, &stubsS::failPtr},
        {"FailComError", proxyKindCall, 0, &stubsS::failComError},
        {"FailOther", proxyKindCall, 0, &stubsS::failOther},
        {nullptr, 0, 0, nullptr},
    };
    static const proxyClassInfoS info = {"testShapeC", &stubsS::castTo<testShapeC>, bases, methods,
                                         nullptr, 0, nullptr};
    return info;
}

inline const proxyClassInfoS& testWidgetC::classInfo() {
    // testShapeC's table is the base here, so shape entries such as Tag and Fail also serve
    // widgets. The widget's own GetName entry has the same name and kind as the shape's.
    static const proxyClassInfoS* const bases[] = {&testShapeC::classInfo(), nullptr};
    static const proxyMethodEntryS methods[] = {
        {"GetName", proxyKindCall, 0, &stubsS::widgetName},
        {"Add", proxyKindCall, 2, &stubsS::addInts},
        {"Add", proxyKindCall, 2, &stubsS::addStrings},
        {"Sum", proxyKindCall, -1, &stubsS::sum},
        {"Typed", proxyKindCall, 2, &stubsS::typed},
        {"Child", proxyKindGet, 0, &stubsS::childGet},
        {"Items", proxyKindCall, 1, &stubsS::itemAt},
        {"Fast", proxyKindCall | proxyKindThreadSafe, 0, &stubsS::fast},
        {"Slow", proxyKindCall | proxyKindAsync, 0, &stubsS::threadId},
        {"Plain", proxyKindCall, 0, &stubsS::threadId},
        {"Again", proxyKindCall, 0, &stubsS::again},
        {"SetRef", proxyKindCall, 1, &stubsS::setRef},
        {"SetBadRef", proxyKindCall, 2, &stubsS::setBadRef},
        {nullptr, 0, 0, nullptr},
    };
    static const proxyClassInfoS info = {"testWidgetC", &stubsS::castTo<testWidgetC>, bases, methods,
                                         nullptr, 0, nullptr};
    return info;
}

inline const proxyClassInfoS& testItemC::classInfo() {
    static const proxyClassInfoS* const bases[] = {&proxyObjectC::classInfo(), nullptr};
    // The empty name marks the default member: a call with any count (-1) and a put with one
    // argument.
    static const proxyMethodEntryS methods[] = {
        {"", proxyKindCall, -1, &stubsS::itemCall},
        {"", proxyKindPut, 1, &stubsS::itemPut},
        {"Value", proxyKindGet, 0, &stubsS::itemValue},
        {nullptr, 0, 0, nullptr},
    };
    static const proxyClassInfoS info = {"testItemC", &stubsS::castTo<testItemC>, bases, methods,
                                         nullptr, 0, nullptr};
    return info;
}

inline const proxyClassInfoS& testLoopC::classInfo() {
    static const proxyClassInfoS* const bases[] = {&proxyObjectC::classInfo(), nullptr};
    static const proxyMethodEntryS methods[] = {
        {"", proxyKindCall | proxyKindGet, 0, &stubsS::self},
        {nullptr, 0, 0, nullptr},
    };
    static const proxyClassInfoS info = {"testLoopC", &stubsS::castTo<testLoopC>, bases, methods,
                                         nullptr, 0, nullptr};
    return info;
}

// Runs work on a thread of its own. join waits at most the given time; a
// thread still running then is left to the end of the process, so that no
// test hangs.
class workerThreadC {
public:
    explicit workerThreadC(std::function<void()> work) : work_(std::move(work)) {
        // The thread starts in the constructor with this as its argument, and CreateThread writes
        // its id into id_.
        handle_ = CreateThread(nullptr, 0, &workerThreadC::run, this, 0, &id_);
    }
    ~workerThreadC() {
        // The handle is closed only if the thread ended within 30 seconds; otherwise it is left
        // open.
        if (handle_ && join(30000)) CloseHandle(handle_);
    }
    workerThreadC(const workerThreadC&) = delete;
    workerThreadC& operator=(const workerThreadC&) = delete;

    DWORD id() const { return id_; }
    // True when no thread was made, or when it ended within the wait. finished polls with a zero
    // wait.
    bool join(DWORD timeoutMs = 10000) { return !handle_ || WaitForSingleObject(handle_, timeoutMs) == WAIT_OBJECT_0; }
    bool finished() { return join(0); }

private:
    static DWORD WINAPI run(void* self) {
        // The thread calls the work through the object, so the object must stay alive while it
        // runs.
        static_cast<workerThreadC*>(self)->work_();
        return 0;
    }
    std::function<void()> work_;
    HANDLE handle_ = nullptr;
    DWORD id_ = 0;
};

// A manual-reset event.
class eventC {
public:
    // Manual reset, created unset: once set it stays set, and every later wait passes at once.
    eventC() : handle_(CreateEventW(nullptr, TRUE, FALSE, nullptr)) {}
    ~eventC() { CloseHandle(handle_); }
    eventC(const eventC&) = delete;
    eventC& operator=(const eventC&) = delete;
    void set() { SetEvent(handle_); }
    // False on timeout; the default bound is 10 seconds.
    bool wait(DWORD timeoutMs = 10000) { return WaitForSingleObject(handle_, timeoutMs) == WAIT_OBJECT_0; }

private:
    HANDLE handle_;
};

// The source, description and code of each exception of a chain, outermost
// first, as "source | description | code".
inline std::vector<std::string> chainOf(mzComPtrT<mzIException> e) {
    std::vector<std::string> out;
    // The depth cap ends the walk after 16 entries even if inner exceptions go on.
    for (int depth = 0; e && depth < 16; ++depth) {
        mzComStringC source, description;
        // -1 is what the entry shows if getCode does not write the code.
        int code = -1;
        e->getSource(source);
        e->getDescription(description);
        e->getCode(code);
        // A source of "S", a description of "d" and a code of 1 give "S | d | 1".
        out.push_back(source.toStdString() + " | " + description.toStdString() + " | " + std::to_string(code));
        mzComPtrT<mzIException> next;
        // getInner yields the next inner exception; a null one ends the loop.
        e->getInner(next);
        e = next;
    }
    return out;
}

// Arguments in order.
template <class... A>
mzComVariantArrayC argsOf(const A&... values) {
    mzComVariantArrayC list;
    (list.append(mzComVariantC(values)), ...);
    return list;
}

}  // namespace proxytest
