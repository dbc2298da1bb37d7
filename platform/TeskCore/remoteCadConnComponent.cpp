// The remote CAD connection "tvntools.remotecadconn" of the stand-in, with
// simulated server applications that call the connection's owner back.
//
// A connection keeps the properties put on it ("CadName", "CadDesc",
// "insertHandler", "cancelHandler", "updateHandler", "Owner", "OutFormat",
// "OutVersion"; each readable again) and an option dictionary (property
// "Options", a "scripting.dictionary"). Its methods: "Register" (int)
// registers it with the server applications, "Remove" () withdraws it
// (both answer 1), "ServerCount" () answers how many server applications
// it reaches (the number a test set, 1 at first, while it is registered;
// else 0), "ActivateServerApplications" (flag) answers 1 and runs the
// actions a test set for activation, "GetServerApplications" () answers a
// list of one object per server application reached. The answer table
// (object "remotecad") can change each method's answer.
//
// A simulated server application calls the owner ("Owner") from a thread
// of its own, by the handler names put on the connection ("InsertHandler",
// "CancelHandler" and "UpdateHandler" when none was put), with a new export
// handler as the one argument. The call goes through the owner's own call
// by name, which carries it to the owner's thread when the owner is bound
// to one. The export handler's "Export" (connection, target) or
// (target, second, third) writes the target file as the line
// "part <OutFormat> <OutVersion>" and answers 1, unless the answer table
// (object "handler") says otherwise; every call is journaled.
//
// A connection whose last reference has gone is not freed: it lets go of
// its owner and options and stays in memory marked released, so that a
// call that still reaches it (a client calling through a pointer it holds
// no reference on) is counted ("callsOnReleased") instead of running in
// freed memory. A test can make every call on a connection take a while
// (tcTestRemoteCadCallDelay), as a call into a busy catalog does, and can
// make "Remove" answer only once callbacks that it starts on a server thread
// of that connection have ended (tcTestRemoteCadOnRemove), as a catalog does
// that withdraws a connection only after its own threads' calls into the
// add-in are done.
#include <atomic>
#include <mutex>

#include "xchgComponents.h"

namespace teskcore {

// The value as the result of a call (dictionaryComponent.cpp).
unsigned setResultValue(mzVariantCellS* result, mzVarH value);

namespace {

class connectionC;

struct simulatorS {
    std::mutex lock;
    std::vector<connectionC*> made;  // in order of creation; null once destroyed
    int servers = 1;
    std::wstring activateActions;
    int activateDelay = 0;
    std::vector<HANDLE> threads;
    std::vector<std::string> answers;
    std::vector<connectionC*> released;  // kept, never freed
    int callsOnReleased = 0;
    int callDelay = 0;  // milliseconds every call on a connection takes
    std::wstring removeActions;  // the callbacks "Remove" waits for
    int removeWait = 0;          // at most this many milliseconds
    size_t base = 0;             // the tests count connections from here
};

simulatorS& simulator() {
    static simulatorS* s = new simulatorS();  // lives until the process ends
    return *s;
}

bool writeTextFile(const std::wstring& path, const std::string& text) {
    HANDLE file = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return false;
    DWORD written = 0;
    bool ok = WriteFile(file, text.data(), DWORD(text.size()), &written, nullptr) && written == text.size();
    CloseHandle(file);
    return ok;
}

class exportHandlerC final : public serviceObjectC {
public:
    exportHandlerC(const std::wstring& format, const std::wstring& version)
        : serviceObjectC(L"export handler", false), format_(format), version_(version) {}

protected:
    unsigned call(const std::wstring& name, unsigned flags, const callArgumentsC& arguments, mzVariantCellS* result,
                  std::wstring& error) override {
        std::wstring target;
        bool withConnection = arguments.count() == 2 && arguments.text(1, target);
        bool withTexts = arguments.count() == 3 && arguments.text(0, target);
        if (!(flags & 1) || !sameNoCase(name, L"Export") || (!withConnection && !withTexts)) {
            error = L"no method " + name;
            return 1;
        }
        std::wstring answer;
        if (xchgAnswerFor("handler", name, answer) && answer != L"write") return xchgStoreAnswer(result, answer);
        if (!writeTextFile(target, "part " + narrowText(format_) + " " + narrowText(version_) + "\n")) {
            error = L"cannot write " + target;
            return 1;
        }
        return setResultInt(result, 1);
    }

private:
    std::wstring format_, version_;
};

class connectionC final : public serviceObjectC {
public:
    // The base's own count is not used (permanent): the connection counts
    // itself, so that it leaves the simulator's list in the same step in
    // which its count reaches 0.
    connectionC() : serviceObjectC(L"tvntools.remotecadconn", true) {
        options_ = newDictionary();
        options_->AddRef();
        std::lock_guard<std::mutex> hold(simulator().lock);
        index_ = int(simulator().made.size());
        simulator().made.push_back(this);
    }
    ~connectionC() override = default;

    int AddRef() override {
        noteIfReleased();
        return InterlockedIncrement(&count_);
    }
    int Release() override {
        LONG n;
        {
            std::lock_guard<std::mutex> hold(simulator().lock);
            n = InterlockedDecrement(&count_);
            if (n < 0) ++simulator().callsOnReleased;
            if (n == 0) {
                simulator().made[size_t(index_)] = nullptr;
                simulator().released.push_back(this);
            }
        }
        if (n == 0) retire();
        return int(n);
    }

    // A call that begins or ends in a released connection is counted.
    unsigned invokeByName(const mzStringCellS* name, unsigned flags, const mzVariantArrayCellS* arguments,
                          mzVariantCellS* result, mzIUnknown** exception) override {
        noteIfReleased();
        int delay;
        {
            std::lock_guard<std::mutex> hold(simulator().lock);
            delay = simulator().callDelay;
        }
        if (delay > 0) Sleep(DWORD(delay));
        unsigned rc = serviceObjectC::invokeByName(name, flags, arguments, result, exception);
        noteIfReleased();
        return rc;
    }

    // Counts a use of a connection whose last reference has gone.
    void noteIfReleased() {
        if (!released_.load()) return;
        std::lock_guard<std::mutex> hold(simulator().lock);
        ++simulator().callsOnReleased;
    }

    // What a server application needs for a callback, read under the
    // simulator's lock: the owner (with a reference) and the handler name.
    mzIUnknown* ownerFor(const std::wstring& action, std::wstring& method, std::wstring& format,
                         std::wstring& version) {
        std::lock_guard<std::mutex> hold(lock_);
        method = action == L"insert" ? insertHandler_ : action == L"cancel" ? cancelHandler_ : updateHandler_;
        format = outFormat_;
        version = outVersion_;
        if (owner_) owner_->AddRef();
        return owner_;
    }
    bool registered() {
        std::lock_guard<std::mutex> hold(lock_);
        return registered_;
    }

protected:
    unsigned call(const std::wstring& name, unsigned flags, const callArgumentsC& arguments, mzVariantCellS* result,
                  std::wstring& error) override;

private:
    // What the destructor would let go of; the memory stays.
    void retire() {
        mzIUnknown* owner = nullptr;
        mzIUnknown* options = nullptr;
        {
            std::lock_guard<std::mutex> hold(lock_);
            released_.store(true);
            owner = owner_;
            options = options_;
            owner_ = nullptr;
            options_ = nullptr;
        }
        if (owner) owner->Release();
        if (options) options->Release();
    }
    unsigned callLive(const std::wstring& name, unsigned flags, const callArgumentsC& arguments,
                      mzVariantCellS* result, std::wstring& error);

    std::wstring* textProperty(const std::wstring& name) {
        if (sameNoCase(name, L"CadName")) return &cadName_;
        if (sameNoCase(name, L"CadDesc")) return &cadDesc_;
        if (sameNoCase(name, L"insertHandler")) return &insertHandler_;
        if (sameNoCase(name, L"cancelHandler")) return &cancelHandler_;
        if (sameNoCase(name, L"updateHandler")) return &updateHandler_;
        if (sameNoCase(name, L"OutFormat")) return &outFormat_;
        if (sameNoCase(name, L"OutVersion")) return &outVersion_;
        return nullptr;
    }

    volatile LONG count_ = 0;
    std::atomic<bool> released_{false};
    std::mutex lock_;
    int index_ = 0;
    bool registered_ = false;
    std::wstring cadName_, cadDesc_, outFormat_, outVersion_;
    std::wstring insertHandler_ = L"InsertHandler", cancelHandler_ = L"CancelHandler",
                 updateHandler_ = L"UpdateHandler";
    mzIUnknown* owner_ = nullptr;
    mzIUnknown* options_ = nullptr;
};

// ---------------------------------------------------------------------------
// The server threads.

struct fireS {
    int index;
    std::vector<std::wstring> actions;
    int delay;
};

std::vector<std::wstring> splitActions(const std::wstring& text) {
    std::vector<std::wstring> out;
    size_t start = 0;
    while (start <= text.size()) {
        size_t comma = text.find(L',', start);
        if (comma == std::wstring::npos) comma = text.size();
        if (comma > start) out.push_back(text.substr(start, comma - start));
        start = comma + 1;
    }
    return out;
}

void recordAnswer(const std::string& answer) {
    std::lock_guard<std::mutex> hold(simulator().lock);
    simulator().answers.push_back(answer);
}

// One callback of the owner; the owner's answer is recorded.
void callOwner(int index, const std::wstring& action) {
    std::wstring method, format, version;
    mzIUnknown* owner = nullptr;
    connectionC* connection = nullptr;
    {
        // A connection listed is alive: it leaves the list under this lock
        // when its last reference goes.
        std::lock_guard<std::mutex> hold(simulator().lock);
        connection = simulator().made[size_t(index)];
        if (connection) connection->AddRef();
    }
    if (connection) {
        owner = connection->ownerFor(action, method, format, version);
        connection->Release();
    }
    if (!owner) {
        recordAnswer(narrowText(action) + " without owner");
        return;
    }
    exportHandlerC* handler = new exportHandlerC(format, version);
    handler->AddRef();
    mzVariantArrayCellS list{nullptr};
    theVariantArrayService()->createEmpty(&list.handle);
    mzVariantCellS argument{nullptr};
    theVariantService()->createObject(handler, &argument.handle);
    theVariantArrayService()->append(list.handle, &argument);
    theVariantService()->release(&argument.handle);
    mzStringCellS name{nullptr};
    setCellText(&name, method);
    mzVariantCellS result{nullptr};
    mzIUnknown* exception = nullptr;
    unsigned rc = static_cast<dispatchLikeI*>(owner)->invokeByName(&name, 1, &list, &result, &exception);
    int answer = 0;
    if (rc == 0 && result.handle && theVariantService()->toInt(result.handle, &answer) != 0) answer = 0;
    recordAnswer(rc == 0 ? narrowText(method) + "=" + std::to_string(answer) : narrowText(method) + " failed");
    if (result.handle) theVariantService()->release(&result.handle);
    if (exception) exception->Release();
    theStringService()->release(&name.handle);
    theVariantArrayService()->release(&list.handle);
    handler->Release();
    owner->Release();
}

DWORD WINAPI serverThread(void* parameter) {
    fireS* fire = static_cast<fireS*>(parameter);
    if (fire->delay > 0) Sleep(DWORD(fire->delay));
    for (const std::wstring& action : fire->actions) callOwner(fire->index, action);
    delete fire;
    return 0;
}

// The thread is kept for tcTestRemoteCadJoin; started gets its handle too.
int startServerThread(int index, const std::wstring& actions, int delay, HANDLE* started = nullptr) {
    std::vector<std::wstring> list = splitActions(actions);
    for (const std::wstring& action : list)
        if (action != L"insert" && action != L"cancel" && action != L"update") return 1;
    {
        std::lock_guard<std::mutex> hold(simulator().lock);
        if (index < 0 || size_t(index) >= simulator().made.size()) return 1;
    }
    fireS* fire = new fireS{index, list, delay};  // index: in the whole list
    HANDLE thread = CreateThread(nullptr, 0, &serverThread, fire, 0, nullptr);
    if (!thread) {
        delete fire;
        return 1;
    }
    if (started) *started = thread;
    std::lock_guard<std::mutex> hold(simulator().lock);
    simulator().threads.push_back(thread);
    return 0;
}

// ---------------------------------------------------------------------------
// The connection's calls.

// A call in a released connection does nothing (invokeByName counts it).
unsigned connectionC::call(const std::wstring& name, unsigned flags, const callArgumentsC& arguments,
                           mzVariantCellS* result, std::wstring& error) {
    if (released_.load()) {
        error = L"the connection was released";
        return 1;
    }
    return callLive(name, flags, arguments, result, error);
}

unsigned connectionC::callLive(const std::wstring& name, unsigned flags, const callArgumentsC& arguments,
                               mzVariantCellS* result, std::wstring& error) {
    std::wstring answer;
    if (flags & 4) {
        if (arguments.count() != 1) {
            error = L"a property takes one value";
            return 1;
        }
        std::lock_guard<std::mutex> hold(lock_);
        if (sameNoCase(name, L"Owner")) {
            mzIUnknown* owner = arguments.object(0);
            if (owner_) owner_->Release();
            owner_ = owner;
            return 0;
        }
        std::wstring* property = textProperty(name);
        if (!property || !arguments.text(0, *property)) {
            error = L"no text property " + name;
            return 1;
        }
        return 0;
    }
    if (flags & 2) {
        if (sameNoCase(name, L"Options")) {
            std::lock_guard<std::mutex> hold(lock_);
            return setResultObject(result, options_);
        }
        std::lock_guard<std::mutex> hold(lock_);
        if (sameNoCase(name, L"Owner")) return setResultObject(result, owner_);
        if (std::wstring* property = textProperty(name)) return setResultString(result, *property);
        error = L"no property " + name;
        return 1;
    }
    if (xchgAnswerFor("remotecad", name, answer)) return xchgStoreAnswer(result, answer);
    int number = 0;
    if (sameNoCase(name, L"Register") && arguments.count() == 1 && arguments.integer(0, number)) {
        std::lock_guard<std::mutex> hold(lock_);
        registered_ = true;
        return setResultInt(result, 1);
    }
    if (sameNoCase(name, L"Remove") && arguments.count() == 0) {
        {
            std::lock_guard<std::mutex> hold(lock_);
            registered_ = false;
        }
        std::wstring actions;
        int bound;
        {
            std::lock_guard<std::mutex> hold(simulator().lock);
            actions = simulator().removeActions;
            bound = simulator().removeWait;
        }
        HANDLE thread = nullptr;
        if (!actions.empty() && startServerThread(index_, actions, 0, &thread) == 0) {
            const DWORD waited = WaitForSingleObject(thread, DWORD(bound > 0 ? bound : 0));
            recordAnswer(waited == WAIT_OBJECT_0 ? "Remove waited for its callbacks"
                                                 : "Remove gave up waiting for its callbacks");
        }
        return setResultInt(result, 1);
    }
    if (sameNoCase(name, L"ServerCount") && arguments.count() == 0) {
        int servers;
        {
            std::lock_guard<std::mutex> hold(simulator().lock);
            servers = simulator().servers;
        }
        return setResultInt(result, registered() ? servers : 0);
    }
    if (sameNoCase(name, L"ActivateServerApplications") && arguments.count() == 1 && arguments.integer(0, number)) {
        std::wstring actions;
        int delay;
        {
            std::lock_guard<std::mutex> hold(simulator().lock);
            actions = simulator().activateActions;
            delay = simulator().activateDelay;
        }
        if (!actions.empty() && startServerThread(index_, actions, delay) != 0) {
            error = L"the server applications cannot be started";
            return 1;
        }
        return setResultInt(result, 1);
    }
    if (sameNoCase(name, L"GetServerApplications") && arguments.count() == 0) {
        int servers;
        {
            std::lock_guard<std::mutex> hold(simulator().lock);
            servers = simulator().servers;
        }
        std::vector<mzIUnknown*> applications;
        for (int i = 0; registered() && i < servers; ++i) {
            applications.push_back(newAnsweringObject());
            applications.back()->AddRef();
        }
        unsigned rc = setResultObjects(result, applications);
        for (mzIUnknown* application : applications) application->Release();
        return rc;
    }
    error = L"no method " + name;
    return 1;
}

}  // namespace

mzIUnknown* newRemoteCadConnection() { return new connectionC(); }

}  // namespace teskcore

extern "C" {

__declspec(dllexport) void tcTestRemoteCadServers(int count) {
    std::lock_guard<std::mutex> hold(teskcore::simulator().lock);
    teskcore::simulator().servers = count;
}

__declspec(dllexport) int tcTestRemoteCadCount(const char* which) {
    std::string w = which ? which : "";
    std::vector<teskcore::connectionC*> made;
    {
        std::lock_guard<std::mutex> hold(teskcore::simulator().lock);
        made = teskcore::simulator().made;
    }
    if (w == "made") {
        std::lock_guard<std::mutex> hold(teskcore::simulator().lock);
        return int(made.size() - teskcore::simulator().base);
    }
    if (w == "callsOnReleased") {
        std::lock_guard<std::mutex> hold(teskcore::simulator().lock);
        return teskcore::simulator().callsOnReleased;
    }
    if (w != "registered") return -1;
    int n = 0;
    // Counted under the lock again, so that no connection goes meanwhile.
    std::lock_guard<std::mutex> hold(teskcore::simulator().lock);
    for (teskcore::connectionC* connection : teskcore::simulator().made) n += connection && connection->registered();
    return n;
}

__declspec(dllexport) void tcTestRemoteCadCallDelay(int milliseconds) {
    std::lock_guard<std::mutex> hold(teskcore::simulator().lock);
    teskcore::simulator().callDelay = milliseconds;
}

// From now on "Remove" runs the actions on a server thread of its
// connection and answers once they have ended, waiting at most bound
// milliseconds; the answers record "Remove waited for its callbacks" or
// "Remove gave up waiting for its callbacks". Null or empty actions: off.
__declspec(dllexport) void tcTestRemoteCadOnRemove(const char* actions, int bound) {
    std::lock_guard<std::mutex> hold(teskcore::simulator().lock);
    teskcore::simulator().removeActions = teskcore::wideText(actions ? actions : "");
    teskcore::simulator().removeWait = bound;
}

__declspec(dllexport) int tcTestRemoteCadFire(int index, const char* actions, int delay) {
    size_t base;
    {
        std::lock_guard<std::mutex> hold(teskcore::simulator().lock);
        base = teskcore::simulator().base;
    }
    if (index < 0) return 1;
    return teskcore::startServerThread(int(base) + index, teskcore::wideText(actions ? actions : ""), delay);
}

// The simulation starts afresh for the next test: connections are counted
// (tcTestRemoteCadCount "made", tcTestRemoteCadFire) from the next one made,
// the answers are forgotten, one server application, and no actions on
// activation or removal and no call delay. The connections made before stay
// what they are.
__declspec(dllexport) void tcTestRemoteCadReset() {
    teskcore::simulatorS& s = teskcore::simulator();
    std::lock_guard<std::mutex> hold(s.lock);
    s.base = s.made.size();
    s.answers.clear();
    s.servers = 1;
    s.activateActions.clear();
    s.activateDelay = 0;
    s.callDelay = 0;
    s.removeActions.clear();
    s.removeWait = 0;
}

__declspec(dllexport) void tcTestRemoteCadOnActivate(const char* actions, int delay) {
    std::lock_guard<std::mutex> hold(teskcore::simulator().lock);
    teskcore::simulator().activateActions = teskcore::wideText(actions ? actions : "");
    teskcore::simulator().activateDelay = delay;
}

__declspec(dllexport) int tcTestRemoteCadJoin(int timeout) {
    std::vector<HANDLE> threads;
    {
        std::lock_guard<std::mutex> hold(teskcore::simulator().lock);
        threads = teskcore::simulator().threads;
    }
    const ULONGLONG end = GetTickCount64() + ULONGLONG(timeout > 0 ? timeout : 0);
    int running = 0;
    for (HANDLE thread : threads) {
        ULONGLONG now = GetTickCount64();
        DWORD left = now >= end ? 0 : DWORD(end - now);
        if (WaitForSingleObject(thread, left) != WAIT_OBJECT_0) ++running;
    }
    return running;
}

__declspec(dllexport) const char* tcTestRemoteCadAnswer(int index) {
    static std::string last;
    std::lock_guard<std::mutex> hold(teskcore::simulator().lock);
    if (index < 0 || size_t(index) >= teskcore::simulator().answers.size()) return nullptr;
    last = teskcore::simulator().answers[size_t(index)];
    return last.c_str();
}

}  // extern "C"
