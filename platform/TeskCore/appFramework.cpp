// The engine's service framework of the stand-in, as the engine's
// getFramework hands it out: the user application's part
// ("mzIComAppFramework"), the quit call ("mzIComServiceFramework") and the
// two message interfaces ("mzIComAppMessageIface", "mzIComAppMessageIfaceExt"),
// each of which a test can make the engine refuse (tcTestEngineRefuse).
//
// State: the application object handed over with flags 0 (held until it is
// taken back with the flag 128), the registered application, whether it was
// initialised, and the life-cycle signals connected through the framework's
// dispatch ("connectsignal" signal, receiver, method). A test can emit a
// signal (tcTestFrameworkEmit): the framework calls the connected method on
// each receiver. Taking the application back also lets go of every
// receiver. The dispatch answers "EventLoop" and "ServiceLoop" (nothing to
// do) and the property "externalConnectionCount": the number of connected
// receivers.
//
// Every call is journaled and can be made to fail (tcTestServiceFail) under
// its name.
#include <windows.h>

#include <cstdio>
#include <mutex>
#include <string>
#include <vector>

#include "serviceObjects.h"

namespace teskcore {
namespace {

struct connectionS {
    std::wstring signal;
    std::wstring method;
    mzIUnknown* receiver;  // one reference
};

std::mutex frameworkLock;
std::vector<connectionS> connections;

std::wstring textOf(const mzStringCellS* cell) { return cellText(cell); }

// Lets go of every receiver (outside the lock: a receiver's release may
// reach the framework again).
void dropConnections() {
    std::vector<connectionS> dropped;
    {
        std::lock_guard<std::mutex> hold(frameworkLock);
        dropped.swap(connections);
    }
    for (connectionS& c : dropped)
        if (c.receiver) c.receiver->Release();
}

class frameworkDispatchC final : public serviceObjectC {
public:
    frameworkDispatchC() : serviceObjectC(L"service framework", true) {}

protected:
    unsigned call(const std::wstring& name, unsigned flags, const callArgumentsC& arguments, mzVariantCellS* result,
                  std::wstring& error) override {
        if ((flags & 1) && sameNoCase(name, L"connectsignal") && arguments.count() == 3) {
            std::wstring signal, method;
            mzIUnknown* receiver = arguments.object(1);
            if (!arguments.text(0, signal) || !arguments.text(2, method) || signal.empty() || method.empty() ||
                !receiver) {
                if (receiver) receiver->Release();
                error = L"connectsignal needs a signal, a receiver and a method";
                return 1;
            }
            std::lock_guard<std::mutex> hold(frameworkLock);
            connections.push_back({signal, method, receiver});
            return 0;
        }
        if ((flags & 1) && (sameNoCase(name, L"EventLoop") || sameNoCase(name, L"ServiceLoop")) &&
            arguments.count() == 0)
            return 0;
        if ((flags & 2) && sameNoCase(name, L"externalConnectionCount") && arguments.count() == 0) {
            int count;
            {
                std::lock_guard<std::mutex> hold(frameworkLock);
                count = int(connections.size());
            }
            return setResultInt(result, count);
        }
        error = L"no member " + name;
        return 1;
    }
};

frameworkDispatchC* frameworkDispatch() {
    static frameworkDispatchC* instance = new frameworkDispatchC();  // lives until the process ends
    return instance;
}

class serviceFrameworkC final : public mzIComAppFramework,
                                public mzIComServiceFramework,
                                public mzIComAppMessageIface,
                                public mzIComAppMessageIfaceExt {
public:
    mzIUnknown* identity() { return static_cast<mzIComAppFramework*>(this); }

    unsigned QueryInterface(const mzIIDS& id, mzIUnknown** cell) override {
        if (!cell || engineRefuses(id)) return 1;
        mzIUnknown* answer = nullptr;
        if (id.equalsName("mzIUnknown") || id.equalsName("mzIComAppFramework"))
            answer = identity();
        else if (id.equalsName("mzIComServiceFramework"))
            answer = static_cast<mzIComServiceFramework*>(this);
        else if (id.equalsName("mzIComAppMessageIface"))
            answer = static_cast<mzIComAppMessageIface*>(this);
        else if (id.equalsName("mzIComAppMessageIfaceExt"))
            answer = static_cast<mzIComAppMessageIfaceExt*>(this);
        if (!answer) return 1;
        storeObject(cell, answer);
        return 0;
    }
    int AddRef() override { return 1; }
    int Release() override { return 1; }

    // mzIComAppFramework.
    unsigned registerApplication(const mzStringCellS* name, const mzStringCellS* information,
                                 const mzStringCellS* prefix, const mzStringCellS* folder,
                                 const mzStringCellS* configName) override {
        std::wstring text = textOf(name) + L"|" + textOf(information) + L"|" + textOf(prefix) + L"|" +
                            textOf(folder) + L"|" + textOf(configName);
        return run("registerApplication", text, [&] {
            if (textOf(name).empty()) return 1u;
            std::lock_guard<std::mutex> hold(frameworkLock);
            registered_ = textOf(name);
            return 0u;
        });
    }
    unsigned setApplicationObject(mzIUnknown* application, unsigned flags) override {
        return run("setApplicationObject", objectText(application) + L"|int:" + std::to_wstring(flags), [&] {
            mzIUnknown* old;
            if (flags & 128) {
                std::lock_guard<std::mutex> hold(frameworkLock);
                old = application_;
                application_ = nullptr;
                initialised_ = false;
            } else {
                if (!application) return 1u;
                application->AddRef();
                std::lock_guard<std::mutex> hold(frameworkLock);
                old = application_;
                application_ = application;
            }
            if (old) old->Release();
            if (flags & 128) dropConnections();
            return 0u;
        });
    }
    // The application object held, with a reference for the caller; null
    // when none is held.
    mzIUnknown* application() {
        std::lock_guard<std::mutex> hold(frameworkLock);
        if (application_) application_->AddRef();
        return application_;
    }

    unsigned getDispatch(mzIUnknown** cell) override {
        return run("getDispatch", L"", [&] {
            if (!cell) return 1u;
            storeObject(cell, frameworkDispatch());
            return 0u;
        });
    }
    unsigned initApplication(int mode) override {
        return run("initApplication", L"int:" + std::to_wstring(mode), [&] {
            std::lock_guard<std::mutex> hold(frameworkLock);
            if (registered_.empty()) return 1u;
            initialised_ = true;
            return 0u;
        });
    }
    unsigned setParentWindow(uint64_t window) override {
        wchar_t text[40];
        swprintf(text, 40, L"window:%llx", static_cast<unsigned long long>(window));
        return run("setParentWindow", text, [&] { return 0u; });
    }

    // mzIComServiceFramework.
    unsigned frameworkCall3(unsigned, void*) override { return run("frameworkCall3", L"", [] { return 0u; }); }
    unsigned frameworkCall4(unsigned, unsigned) override { return run("frameworkCall4", L"", [] { return 0u; }); }
    unsigned quit() override { return run("quit", L"", [] { return 0u; }); }

    // The message interfaces: the texts are journaled, the box answers IDOK.
    unsigned showMessageBox(const mzStringCellS* text, int type, int* result) override {
        return run("showMessageBox", textOf(text) + L"|int:" + std::to_wstring(type), [&] {
            if (result) *result = IDOK;
            return 0u;
        });
    }
    unsigned showWindowMessage(const mzStringCellS* text) override {
        return run("showWindowMessage", textOf(text), [] { return 0u; });
    }
    // The description and source of the exception, then the extra text.
    unsigned showException(mzIUnknown* exception, const mzStringCellS* text) override {
        std::wstring shown = L"no exception";
        exceptionShapeI* e = nullptr;
        if (exception && exception->QueryInterface(mzIIDS("mzIException"), reinterpret_cast<mzIUnknown**>(&e)) == 0 &&
            e) {
            mzStringCellS description{nullptr}, source{nullptr};
            e->getDescription(&description);
            e->getSource(&source);
            shown = cellText(&description) + L"|" + cellText(&source);
            if (description.handle) theStringService()->release(&description.handle);
            if (source.handle) theStringService()->release(&source.handle);
            e->Release();
        }
        return run("showException", shown + L"|" + textOf(text), [&] { return exception ? 0u : 1u; });
    }

private:
    template <class F>
    unsigned run(const char* operation, const std::wstring& arguments, F&& body) {
        callHook(operation);
        unsigned rc = callFails(operation) ? 1u : body();
        journalCall(operation, identity(), arguments, rc);
        return rc;
    }

    mzIUnknown* application_ = nullptr;
    std::wstring registered_;
    bool initialised_ = false;
};

serviceFrameworkC& serviceFramework() {
    static serviceFrameworkC* instance = new serviceFrameworkC();  // lives until the process ends
    return *instance;
}

}  // namespace

mzIUnknown* theServiceFramework() { return serviceFramework().identity(); }

mzIUnknown* theUserApplication() { return serviceFramework().application(); }

}  // namespace teskcore

extern "C" {

__declspec(dllexport) int tcTestFrameworkEmit(const char* signal) {
    std::wstring wanted = teskcore::wideText(signal ? signal : "");
    std::vector<teskcore::connectionS> targets;
    {
        std::lock_guard<std::mutex> hold(teskcore::frameworkLock);
        for (const auto& c : teskcore::connections) {
            if (c.signal != wanted) continue;
            c.receiver->AddRef();
            targets.push_back(c);
        }
    }
    if (targets.empty()) return -1;
    int succeeded = 0;
    for (auto& c : targets) {
        teskcore::dispatchLikeI* dispatch = nullptr;
        if (c.receiver->QueryInterface(mzIIDS("mzIDispatch"), reinterpret_cast<mzIUnknown**>(&dispatch)) == 0 &&
            dispatch) {
            mzStringCellS name{nullptr};
            mzVariantArrayCellS arguments{nullptr};
            mzVariantCellS result{nullptr};
            mzIUnknown* exception = nullptr;
            teskcore::setCellText(&name, c.method);
            teskcore::theVariantArrayService()->createEmpty(&arguments.handle);
            if (dispatch->invokeByName(&name, 1, &arguments, &result, &exception) == 0) ++succeeded;
            if (exception) exception->Release();
            if (result.handle) teskcore::theVariantService()->release(&result.handle);
            teskcore::theVariantArrayService()->release(&arguments.handle);
            teskcore::theStringService()->release(&name.handle);
            dispatch->Release();
        }
        c.receiver->Release();
    }
    return succeeded;
}

}  // extern "C"
