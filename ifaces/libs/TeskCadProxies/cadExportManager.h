// The export service of the catalog ("iface.cadexportmanager"): per CAD
// instance, given as its scripting root, an export mode, the export
// history, callback and CAD export handlers, and the instance's
// registration.
#pragma once

#include "cadExportHistoryEntry.h"

namespace TeskCadProxies {

// The CAD instance travels as a proxy to its scripting root, and every manager operation takes it
// as its first parameter.
typedef ProxyPtrT<cadScriptingRootC> cadInstanceT;

// This is the abstract interface; cadExportManagerVBST implements every operation by forwarding
// it, under the same name, to a script dispatch.
class cadExportManagerC : public familyInterfaceT<cadExportManagerC, proxyObjectC> {
public:
    // The record is defined in the source file and built once; it lists every operation below
    // except GetDispatch.
    static const proxyClassInfoS& classInfo();

    // GetDispatch returns the dispatch the calls go to. The method table does not expose it to
    // scripts.
    virtual mzIDispatchC GetDispatch() = 0;
    virtual mzComStringC GetExportMode(cadInstanceT instance) = 0;
    // The mode is plain text, read back by GetExportMode for the same instance.
    virtual int SetExportMode(cadInstanceT instance, mzComStringC mode) = 0;
    // The count, the presence test and the int results of the operations below are the script's
    // answers, converted by forwardCall to the declared type.
    virtual int GetCountHistoryEntries(cadInstanceT instance) = 0;
    virtual bool HasHistoryEntry(cadInstanceT instance, mzComStringC key) = 0;
    // The script's list as it comes.
    virtual mzComVariantArrayC GetHistoryEntries(cadInstanceT instance) = 0;
    // Null when the answer holds no object.
    virtual ProxyPtrT<cadExportHistoryEntryC> GetHistoryEntry(cadInstanceT instance, mzComStringC key) = 0;
    // The node goes as a new catalog meta object on it (the empty value
    // when none can be made).
    virtual int AddHistoryEntry(cadInstanceT instance, mzComStringC first, mzComStringC second, metaTreePtrT node,
                                mzIDispatchC object) = 0;
    // RemoveHistoryEntry takes the same kind of key text as HasHistoryEntry and GetHistoryEntry.
    virtual int RemoveHistoryEntry(cadInstanceT instance, mzComStringC key) = 0;
    // AddCallbackHandler takes four texts and a handler object, while RemoveCallbackHandler takes
    // only the first two texts.
    virtual int AddCallbackHandler(cadInstanceT instance, mzComStringC first, mzComStringC second,
                                   mzComStringC third, mzComStringC fourth, mzIDispatchC handler) = 0;
    virtual int RemoveCallbackHandler(cadInstanceT instance, mzComStringC first, mzComStringC second) = 0;
    // AddCadExportHandler takes five texts and a handler object, while RemoveCadExportHandler
    // takes the first four texts.
    virtual int AddCadExportHandler(cadInstanceT instance, mzComStringC first, mzComStringC second,
                                    mzComStringC third, mzComStringC fourth, mzComStringC fifth,
                                    mzIDispatchC handler) = 0;
    virtual int RemoveCadExportHandler(cadInstanceT instance, mzComStringC first, mzComStringC second,
                                       mzComStringC third, mzComStringC fourth) = 0;
    // RegisterCadInstance pairs the instance with an object; UnregisterCadInstance takes the
    // instance alone.
    virtual int RegisterCadInstance(cadInstanceT instance, mzIDispatchC object) = 0;
    virtual int UnregisterCadInstance(cadInstanceT instance) = 0;
};

// Each operation sends the instance first (the empty value for null).
template <class T = cadExportManagerC>
class cadExportManagerVBST : public T {
public:
    // The wrapper keeps the given dispatch as it is; no type is asked.
    explicit cadExportManagerVBST(const mzIDispatchC& dispatch) : dispatch_(dispatch) {}
    // On the engine component "iface.cadexportmanager"; on a null dispatch
    // when it cannot be created (every call then fails).
    cadExportManagerVBST() : dispatch_(createComponentDispatch(mzComStringC("iface.cadexportmanager"))) {}

    // Callers can use the returned dispatch to reach the object the wrapper forwards to.
    mzIDispatchC GetDispatch() override { return dispatch_; }
    mzComStringC GetExportMode(cadInstanceT instance) override {
        // Each forwarder converts the instance with variantFromProxy before passing it, and the
        // remaining arguments follow in the order of the C++ parameters.
        return forwardCall<mzComStringC>(dispatch_, "GetExportMode", variantFromProxy(instance));
    }
    int SetExportMode(cadInstanceT instance, mzComStringC mode) override {
        // The mode text follows the instance unchanged.
        return forwardCall<int>(dispatch_, "SetExportMode", variantFromProxy(instance), mode);
    }
    int GetCountHistoryEntries(cadInstanceT instance) override {
        return forwardCall<int>(dispatch_, "GetCountHistoryEntries", variantFromProxy(instance));
    }
    bool HasHistoryEntry(cadInstanceT instance, mzComStringC key) override {
        return forwardCall<bool>(dispatch_, "HasHistoryEntry", variantFromProxy(instance), key);
    }
    mzComVariantArrayC GetHistoryEntries(cadInstanceT instance) override {
        return forwardCall<mzComVariantArrayC>(dispatch_, "GetHistoryEntries", variantFromProxy(instance));
    }
    ProxyPtrT<cadExportHistoryEntryC> GetHistoryEntry(cadInstanceT instance, mzComStringC key) override {
        // The answer is first taken as a variant so that proxyFromVariant can turn an object in it
        // into a history entry, which by that class's converter is always a new wrapper.
        return proxyFromVariant<cadExportHistoryEntryC>(
            forwardCall<mzComVariantC>(dispatch_, "GetHistoryEntry", variantFromProxy(instance), key));
    }
    int AddHistoryEntry(cadInstanceT instance, mzComStringC first, mzComStringC second, metaTreePtrT node,
                        mzIDispatchC object) override {
        // The script receives the instance, the two texts, the meta value built from the node and
        // then the object, in that order.
        return forwardCall<int>(dispatch_, "AddHistoryEntry", variantFromProxy(instance), first, second,
                                metaObjectValue(node), object);
    }
    int RemoveHistoryEntry(cadInstanceT instance, mzComStringC key) override {
        return forwardCall<int>(dispatch_, "RemoveHistoryEntry", variantFromProxy(instance), key);
    }
    int AddCallbackHandler(cadInstanceT instance, mzComStringC first, mzComStringC second, mzComStringC third,
                           mzComStringC fourth, mzIDispatchC handler) override {
        // The handler object goes last, after the four texts in their given order.
        return forwardCall<int>(dispatch_, "AddCallbackHandler", variantFromProxy(instance), first, second, third,
                                fourth, handler);
    }
    int RemoveCallbackHandler(cadInstanceT instance, mzComStringC first, mzComStringC second) override {
        return forwardCall<int>(dispatch_, "RemoveCallbackHandler", variantFromProxy(instance), first, second);
    }
    int AddCadExportHandler(cadInstanceT instance, mzComStringC first, mzComStringC second, mzComStringC third,
                            mzComStringC fourth, mzComStringC fifth, mzIDispatchC handler) override {
        // As with the callback handler, the handler object goes last, here after five texts.
        return forwardCall<int>(dispatch_, "AddCadExportHandler", variantFromProxy(instance), first, second, third,
                                fourth, fifth, handler);
    }
    int RemoveCadExportHandler(cadInstanceT instance, mzComStringC first, mzComStringC second, mzComStringC third,
                               mzComStringC fourth) override {
        return forwardCall<int>(dispatch_, "RemoveCadExportHandler", variantFromProxy(instance), first, second, third,
                                fourth);
    }
    int RegisterCadInstance(cadInstanceT instance, mzIDispatchC object) override {
        return forwardCall<int>(dispatch_, "RegisterCadInstance", variantFromProxy(instance), object);
    }
    int UnregisterCadInstance(cadInstanceT instance) override {
        return forwardCall<int>(dispatch_, "UnregisterCadInstance", variantFromProxy(instance));
    }

protected:
    // This dispatch is the wrapper's only state, and every call goes to it. The default
    // constructor leaves it null when the component cannot be created.
    mzIDispatchC dispatch_;
};

// Every dispatch but null gets a new wrapper, a native manager's too.
template <>
ProxyPtrT<cadExportManagerC> proxyFromDispatch<cadExportManagerC>(const mzIDispatchC& dispatch);

}  // namespace TeskCadProxies
