// Typed options by section and name, lists of option values, the creation
// options of a meta tree node, the configuration key, the CAD side's option
// callback and the options providers.
#pragma once

#include "cadOptionCallback.h"
#include "cadOptionsProvider.h"

namespace TeskCadProxies {

// The list GetOptionsProviders hands back; the wrapper fills it with
// forwardProxyList<cadOptionsProviderC>, so its elements are provider proxies rather than strings.
typedef proxyListT<cadOptionsProviderC> optionsProviderListT;

// Options here are addressed by section and name, while cadOptionCallbackC and cadOptionsProviderC
// take a name alone. The creation-option getters go by meta tree node and name instead. Each
// method except GetDispatch has an entry with the same name and argument count in the table in
// cadOptionManager.cpp.
class cadOptionManagerC : public familyInterfaceT<cadOptionManagerC, proxyObjectC> {
public:
    // Defined in cadOptionManager.cpp. The reference it returns is to a function-local static, so
    // it stays valid for the life of the program.
    static const proxyClassInfoS& classInfo();

    virtual mzIDispatchC GetDispatch() = 0;
    virtual mzComStringC GetConfigKey() = 0;
    virtual int SetConfigKey(mzComStringC key) = 0;
    // Takes the callback as a proxy. The method table reads it from a script through
    // takeNativeProxyT<cadOptionCallbackC>, and the wrapper sends it on through variantFromProxy.
    virtual int SetCadCallback(ProxyPtrT<cadOptionCallbackC> callback) = 0;
    virtual mzComStringC GetStringOption(mzComStringC section, mzComStringC name) = 0;
    virtual int GetIntegerOption(mzComStringC section, mzComStringC name) = 0;
    virtual double GetDoubleOption(mzComStringC section, mzComStringC name) = 0;
    virtual bool GetBooleanOption(mzComStringC section, mzComStringC name) = 0;
    virtual int SetStringOption(mzComStringC section, mzComStringC name, mzComStringC value) = 0;
    virtual int SetIntegerOption(mzComStringC section, mzComStringC name, int value) = 0;
    virtual int SetDoubleOption(mzComStringC section, mzComStringC name, double value) = 0;
    virtual int SetBooleanOption(mzComStringC section, mzComStringC name, bool value) = 0;
    // Takes the same section and name as the single-value getters but answers a list of strings.
    virtual stringListT GetOptionCollection(mzComStringC section, mzComStringC name) = 0;
    // Takes the node alone; the four creation-option getters below take the node and then a name.
    virtual int InitCreationOptions(metaTreePtrT node) = 0;
    virtual mzComStringC GetStringCreationOption(metaTreePtrT node, mzComStringC name) = 0;
    virtual int GetIntegerCreationOption(metaTreePtrT node, mzComStringC name) = 0;
    virtual double GetDoubleCreationOption(metaTreePtrT node, mzComStringC name) = 0;
    virtual bool GetBooleanCreationOption(metaTreePtrT node, mzComStringC name) = 0;
    // Register and Unregister take the provider in the same proxy form, and the wrapper sends both
    // through variantFromProxy, as SetCadCallback does with its callback.
    virtual int RegisterOptionsProvider(ProxyPtrT<cadOptionsProviderC> provider) = 0;
    virtual int UnregisterOptionsProvider(ProxyPtrT<cadOptionsProviderC> provider) = 0;
    // An element without object gives null.
    virtual optionsProviderListT GetOptionsProviders() = 0;
    // Looks up one provider by name.
    virtual ProxyPtrT<cadOptionsProviderC> GetOptionsProvider(mzComStringC name) = 0;
};

// A node goes to the script as a new catalog meta object on it, made for
// each call (the empty value when none can be made).
template <class T = cadOptionManagerC>
class cadOptionManagerVBST : public T {
public:
    // Keeps the dispatch as given; nothing is checked here.
    explicit cadOptionManagerVBST(const mzIDispatchC& dispatch) : dispatch_(dispatch) {}

    mzIDispatchC GetDispatch() override { return dispatch_; }
    // Each forwarded call sends the member name and its arguments through forwardCall and reads
    // the answer as the template argument's type.
    mzComStringC GetConfigKey() override { return forwardCall<mzComStringC>(dispatch_, "GetConfigKey"); }
    int SetConfigKey(mzComStringC key) override { return forwardCall<int>(dispatch_, "SetConfigKey", key); }
    int SetCadCallback(ProxyPtrT<cadOptionCallbackC> callback) override {
        return forwardCall<int>(dispatch_, "SetCadCallback", variantFromProxy(callback));
    }
    mzComStringC GetStringOption(mzComStringC section, mzComStringC name) override {
        return forwardCall<mzComStringC>(dispatch_, "GetStringOption", section, name);
    }
    int GetIntegerOption(mzComStringC section, mzComStringC name) override {
        return forwardCall<int>(dispatch_, "GetIntegerOption", section, name);
    }
    double GetDoubleOption(mzComStringC section, mzComStringC name) override {
        return forwardCall<double>(dispatch_, "GetDoubleOption", section, name);
    }
    bool GetBooleanOption(mzComStringC section, mzComStringC name) override {
        return forwardCall<bool>(dispatch_, "GetBooleanOption", section, name);
    }
    int SetStringOption(mzComStringC section, mzComStringC name, mzComStringC value) override {
        return forwardCall<int>(dispatch_, "SetStringOption", section, name, value);
    }
    int SetIntegerOption(mzComStringC section, mzComStringC name, int value) override {
        return forwardCall<int>(dispatch_, "SetIntegerOption", section, name, value);
    }
    int SetDoubleOption(mzComStringC section, mzComStringC name, double value) override {
        return forwardCall<int>(dispatch_, "SetDoubleOption", section, name, value);
    }
    int SetBooleanOption(mzComStringC section, mzComStringC name, bool value) override {
        return forwardCall<int>(dispatch_, "SetBooleanOption", section, name, value);
    }
    stringListT GetOptionCollection(mzComStringC section, mzComStringC name) override {
        // The answer is read as an mzComVariantArrayC and turned into a stringListT by
        // stringListFrom.
        return stringListFrom(forwardCall<mzComVariantArrayC>(dispatch_, "GetOptionCollection", section, name));
    }
    int InitCreationOptions(metaTreePtrT node) override {
        return forwardCall<int>(dispatch_, "InitCreationOptions", metaObjectValue(node));
    }
    // The node goes first and the name second, the same order in which the method table's takers
    // read them in cadOptionManager.cpp.
    mzComStringC GetStringCreationOption(metaTreePtrT node, mzComStringC name) override {
        return forwardCall<mzComStringC>(dispatch_, "GetStringCreationOption", metaObjectValue(node), name);
    }
    int GetIntegerCreationOption(metaTreePtrT node, mzComStringC name) override {
        return forwardCall<int>(dispatch_, "GetIntegerCreationOption", metaObjectValue(node), name);
    }
    double GetDoubleCreationOption(metaTreePtrT node, mzComStringC name) override {
        return forwardCall<double>(dispatch_, "GetDoubleCreationOption", metaObjectValue(node), name);
    }
    bool GetBooleanCreationOption(metaTreePtrT node, mzComStringC name) override {
        return forwardCall<bool>(dispatch_, "GetBooleanCreationOption", metaObjectValue(node), name);
    }
    int RegisterOptionsProvider(ProxyPtrT<cadOptionsProviderC> provider) override {
        return forwardCall<int>(dispatch_, "RegisterOptionsProvider", variantFromProxy(provider));
    }
    int UnregisterOptionsProvider(ProxyPtrT<cadOptionsProviderC> provider) override {
        return forwardCall<int>(dispatch_, "UnregisterOptionsProvider", variantFromProxy(provider));
    }
    optionsProviderListT GetOptionsProviders() override {
        // forwardProxyList builds the provider list straight from the answer to
        // GetOptionsProviders.
        return forwardProxyList<cadOptionsProviderC>(dispatch_, "GetOptionsProviders");
    }
    ProxyPtrT<cadOptionsProviderC> GetOptionsProvider(mzComStringC name) override {
        // The answer is first taken as a raw mzComVariantC, so proxyFromVariant, not forwardCall,
        // decides how it becomes a provider proxy.
        return proxyFromVariant<cadOptionsProviderC>(forwardCall<mzComVariantC>(dispatch_, "GetOptionsProvider", name));
    }

protected:
    // The dispatch every forwarded call goes to. It is set in the constructor, and no method shown
    // changes it.
    mzIDispatchC dispatch_;
};

// Null for null, the native manager itself, else a new wrapper; no type is
// asked.
template <>
ProxyPtrT<cadOptionManagerC> proxyFromDispatch<cadOptionManagerC>(const mzIDispatchC& dispatch);

}  // namespace TeskCadProxies
