// The native command and event of the add-in: templates over the command
// and event interfaces whose name, parameters, results, observers and
// subscriptions live in an engine object ("iface.cadcommandbase",
// "iface.cadeventbase") to which they forward by name, while their own work
// runs in virtual operations of the derived class.
//
// A native command runs the catalog's command protocol around onExecute:
// results cleared, the observers told "OnBegin", then "OnComplete" with the
// success value, or "OnException" with an exception object when a
// cadExceptionC came out of the work.
#pragma once

#include "cadException.h"
#include "cadProxies.h"
#include "proxyAutoTypeCast.h"
#include "mzComServerState.h"

namespace TeskCadProxies {

// Calls by name on a dispatch with a text and an integer, an object or a
// second text; 0 on success (the failure stays in the thread's slot).
int callWithTextInt(const mzIDispatchC& target, const char* method, const mzComStringC& text, int value);
int callWithTextObject(const mzIDispatchC& target, const char* method, const mzComStringC& text,
                       const mzIDispatchC& object);
int callWithTextText(const mzIDispatchC& target, const char* method, const mzComStringC& text,
                     const mzComStringC& second);

// A new engine object of the class as a dispatch ("mzIDispatch"); null when
// it cannot be made.
mzIDispatchC createEngineDispatch(const char* className);

// The object the engine's object factory builds under the name; null when
// the factory or the object is missing.
mzIDispatchC buildEngineObject(const char* name);

// The virtual called with a cadExceptionC turned into
// proxyExecuteExceptionC {message, source, code}; other exceptions pass.
template <class F>
decltype(auto) proxyExceptionGuard(F&& body) {
    try {
        return std::forward<F>(body)();
    } catch (const cadExceptionC& e) {
        throw proxyExecuteExceptionC(e.message(), e.source(), e.code());
    }
}

// Logs at 5000 that a native object outlived the engine connection.
void warnNotDestroyedBeforeTerm(const char* what);

// The forwarders are the wrapper's, on the base command; GetDispatch is a
// dispatch on this object.
template <class T = cadCommandC>
class cadCommandImplT : public cadCommandVBST<T>, public mzComServerStateEventC {
public:
    cadCommandImplT() : cadCommandVBST<T>(buildEngineObject("iface.cadcommandbase")), mzComServerStateEventC(0) {}
    ~cadCommandImplT() override { this->dispatch_ = mzIDispatchC(); }

    // The listener part: nothing at start; a warning when the connection
    // stops while the command still exists.
    unsigned serverInit() override { return 0; }
    unsigned serverDone() override {
        warnNotDestroyedBeforeTerm("native command");
        return 0;
    }

    mzIDispatchC GetDispatch() override { return nativeDispatchOf(this); }
    ProxyPtrT<cadCommandC> Clone() override {
        return proxyExceptionGuard([&] { return onClone(); });
    }

    // The command protocol. A failing protocol call does not stop it.
    int Execute() override {
        mzIDispatchC results = createEngineDispatch("scripting.dictionary");
        try {
            call(baseCommand(), "ClearResults");
            call(results, "RemoveAll");
            callWithTextObject(baseCommand(), "NotifyObserver", mzComStringC("OnBegin"), results);
            const int result = onExecute();
            call(baseCommand(), "ClearParameters");
            call(results, "RemoveAll");
            callWithTextInt(results, "Add", mzComStringC("Success"), result);
            callWithTextObject(baseCommand(), "NotifyObserver", mzComStringC("OnComplete"), results);
            return result;
        } catch (const cadExceptionC& e) {
            mzIDispatchC exception = createEngineDispatch("tvntools.exception");
            putProperty(exception, "Number", mzComVariantC(e.code()));
            putProperty(exception, "Source", mzComVariantC(e.source()));
            putProperty(exception, "Description", mzComVariantC(e.message()));
            call(results, "RemoveAll");
            callWithTextObject(results, "Add", mzComStringC("Exception"), exception);
            callWithTextObject(baseCommand(), "NotifyObserver", mzComStringC("OnException"), results);
            throw proxyExecuteExceptionC(e.message(), e.source(), 1);
        }
    }

    // A new command of the same class; here "Not Implemented".
    virtual ProxyPtrT<cadCommandC> onClone() { throw cadExceptionC(mzComStringC("Not Implemented")); }
    // The command's own work.
    virtual int onExecute() = 0;

protected:
    // The base command.
    const mzIDispatchC& baseCommand() const { return this->dispatch_; }

private:
    static void call(const mzIDispatchC& target, const char* name) {
        mzComVariantC ignored;
        target.invokeByName(mzComStringC(name), 1, mzComVariantArrayC(), ignored);
    }
    static void putProperty(const mzIDispatchC& target, const char* name, const mzComVariantC& value) {
        target.setProperty(mzComStringC(name), value);
    }
};

// The subscription forwarders and NotifySubscribers are the wrapper's, on
// the base event.
template <class T = cadEventC>
class cadEventImplT : public cadEventVBST<T>, public mzComServerStateEventC {
public:
    cadEventImplT() : cadEventVBST<T>(buildEngineObject("iface.cadeventbase")), mzComServerStateEventC(0) {}
    ~cadEventImplT() override { this->dispatch_ = mzIDispatchC(); }

    unsigned serverInit() override { return 0; }
    unsigned serverDone() override {
        warnNotDestroyedBeforeTerm("native event");
        return 0;
    }

    mzIDispatchC GetDispatch() override { return nativeDispatchOf(this); }
    bool IsEnabled() override {
        return proxyExceptionGuard([&] { return onIsEnabled(); });
    }
    int Enable() override {
        return proxyExceptionGuard([&] { return onEnable(); });
    }
    int Disable() override {
        return proxyExceptionGuard([&] { return onDisable(); });
    }

    virtual bool onIsEnabled() = 0;
    virtual int onEnable() = 0;
    virtual int onDisable() = 0;
};

}  // namespace TeskCadProxies
