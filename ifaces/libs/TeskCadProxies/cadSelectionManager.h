// The catalog's selection manager, as the scripting root hands it out: it
// creates, registers, finds and unregisters selection contexts, queries and
// filters, creates selections, keeps the preselections, hands out query
// callbacks by name and names the three outcomes of a selection step. All
// of that lives in the catalog's object.
#pragma once

#include "cadProxyDecls.h"

namespace TeskCadProxies {

// All members are pure virtual; a native manager or the wrapper below supplies them.
class cadSelectionManagerC : public familyInterfaceT<cadSelectionManagerC, proxyObjectC> {
public:
    static const proxyClassInfoS& classInfo();

    // Gives the object behind the proxy; it has no entry in the method table.
    virtual mzIDispatchC GetDispatch() = 0;
    virtual int Reset() = 0;
    // Contexts are created without arguments and registered and unregistered by object, but tested
    // and fetched by name.
    virtual ProxyPtrT<cadSelectionContextC> CreateSelectionContext() = 0;
    virtual int RegisterSelectionContext(ProxyPtrT<cadSelectionContextC> context) = 0;
    virtual int UnregisterSelectionContext(ProxyPtrT<cadSelectionContextC> context) = 0;
    virtual bool HasSelectionContext(mzComStringC name) = 0;
    virtual ProxyPtrT<cadSelectionContextC> GetSelectionContext(mzComStringC name) = 0;
    // Queries follow the same pattern as contexts: create, register or unregister by object, test
    // or fetch by name.
    virtual ProxyPtrT<cadSelectionQueryC> CreateSelectionQuery() = 0;
    virtual int RegisterSelectionQuery(ProxyPtrT<cadSelectionQueryC> query) = 0;
    virtual int UnregisterSelectionQuery(ProxyPtrT<cadSelectionQueryC> query) = 0;
    virtual bool HasSelectionQuery(mzComStringC name) = 0;
    virtual ProxyPtrT<cadSelectionQueryC> GetSelectionQuery(mzComStringC name) = 0;
    // Filters follow the same pattern again.
    virtual ProxyPtrT<cadSelectionFilterC> CreateSelectionFilter() = 0;
    virtual int RegisterSelectionFilter(ProxyPtrT<cadSelectionFilterC> filter) = 0;
    virtual int UnregisterSelectionFilter(ProxyPtrT<cadSelectionFilterC> filter) = 0;
    virtual bool HasSelectionFilter(mzComStringC name) = 0;
    virtual ProxyPtrT<cadSelectionFilterC> GetSelectionFilter(mzComStringC name) = 0;
    // The three outcome words come from the manager on each call; nothing in this code holds them.
    virtual mzComStringC ResultSucceeded() = 0;
    virtual mzComStringC ResultAborted() = 0;
    virtual mzComStringC ResultFailed() = 0;
    virtual ProxyPtrT<cadSelectionC> CreateSelection() = 0;
    // Preselections come back as one variant array with no conversion of its elements; adding and
    // removing take one selection proxy each.
    virtual mzComVariantArrayC GetPreselections() = 0;
    virtual int ClearPreselections() = 0;
    virtual int AddPreselection(ProxyPtrT<cadSelectionC> selection) = 0;
    virtual int RemovePreselection(ProxyPtrT<cadSelectionC> selection) = 0;
    // Query callbacks are only fetched here, by name; the manager has no operation that registers
    // one.
    virtual ProxyPtrT<cadSelectionQueryCallbackC> GetSelectionQueryCallback(mzComStringC name) = 0;
};

// Every operation sends its own name, but the three outcome words, which the
// catalog's manager spells with a small first letter.
template <class T = cadSelectionManagerC>
class cadSelectionManagerVBST : public T {
public:
    // explicit keeps an mzIDispatchC from becoming a wrapper without being asked; every call below
    // goes to the object kept here.
    explicit cadSelectionManagerVBST(const mzIDispatchC& dispatch) : dispatch_(dispatch) {}

    mzIDispatchC GetDispatch() override { return dispatch_; }
    // Each member sends its name with its arguments: proxy arguments go through variantFromProxy,
    // proxy results come back through forwardProxy for the interface wanted, and strings and
    // counts go as they are.
    int Reset() override { return forwardCall<int>(dispatch_, "Reset"); }
    ProxyPtrT<cadSelectionContextC> CreateSelectionContext() override {
        return forwardProxy<cadSelectionContextC>(dispatch_, "CreateSelectionContext");
    }
    int RegisterSelectionContext(ProxyPtrT<cadSelectionContextC> context) override {
        return forwardCall<int>(dispatch_, "RegisterSelectionContext", variantFromProxy(context));
    }
    int UnregisterSelectionContext(ProxyPtrT<cadSelectionContextC> context) override {
        return forwardCall<int>(dispatch_, "UnregisterSelectionContext", variantFromProxy(context));
    }
    bool HasSelectionContext(mzComStringC name) override {
        return forwardCall<bool>(dispatch_, "HasSelectionContext", name);
    }
    ProxyPtrT<cadSelectionContextC> GetSelectionContext(mzComStringC name) override {
        return forwardProxy<cadSelectionContextC>(dispatch_, "GetSelectionContext", name);
    }
    ProxyPtrT<cadSelectionQueryC> CreateSelectionQuery() override {
        return forwardProxy<cadSelectionQueryC>(dispatch_, "CreateSelectionQuery");
    }
    int RegisterSelectionQuery(ProxyPtrT<cadSelectionQueryC> query) override {
        return forwardCall<int>(dispatch_, "RegisterSelectionQuery", variantFromProxy(query));
    }
    int UnregisterSelectionQuery(ProxyPtrT<cadSelectionQueryC> query) override {
        return forwardCall<int>(dispatch_, "UnregisterSelectionQuery", variantFromProxy(query));
    }
    bool HasSelectionQuery(mzComStringC name) override { return forwardCall<bool>(dispatch_, "HasSelectionQuery", name); }
    ProxyPtrT<cadSelectionQueryC> GetSelectionQuery(mzComStringC name) override {
        return forwardProxy<cadSelectionQueryC>(dispatch_, "GetSelectionQuery", name);
    }
    ProxyPtrT<cadSelectionFilterC> CreateSelectionFilter() override {
        return forwardProxy<cadSelectionFilterC>(dispatch_, "CreateSelectionFilter");
    }
    int RegisterSelectionFilter(ProxyPtrT<cadSelectionFilterC> filter) override {
        return forwardCall<int>(dispatch_, "RegisterSelectionFilter", variantFromProxy(filter));
    }
    int UnregisterSelectionFilter(ProxyPtrT<cadSelectionFilterC> filter) override {
        return forwardCall<int>(dispatch_, "UnregisterSelectionFilter", variantFromProxy(filter));
    }
    bool HasSelectionFilter(mzComStringC name) override {
        return forwardCall<bool>(dispatch_, "HasSelectionFilter", name);
    }
    ProxyPtrT<cadSelectionFilterC> GetSelectionFilter(mzComStringC name) override {
        return forwardProxy<cadSelectionFilterC>(dispatch_, "GetSelectionFilter", name);
    }
    // These are the only calls in this wrapper whose sent name differs from the member's; a script
    // calling a native manager uses the capitalised names from the method table instead.
    mzComStringC ResultSucceeded() override { return forwardCall<mzComStringC>(dispatch_, "resultSucceeded"); }
    mzComStringC ResultAborted() override { return forwardCall<mzComStringC>(dispatch_, "resultAborted"); }
    mzComStringC ResultFailed() override { return forwardCall<mzComStringC>(dispatch_, "resultFailed"); }
    ProxyPtrT<cadSelectionC> CreateSelection() override {
        return forwardProxy<cadSelectionC>(dispatch_, "CreateSelection");
    }
    // The array is returned as the catalog's object sends it; its elements are not turned into
    // proxies here.
    mzComVariantArrayC GetPreselections() override {
        return forwardCall<mzComVariantArrayC>(dispatch_, "GetPreselections");
    }
    int ClearPreselections() override { return forwardCall<int>(dispatch_, "ClearPreselections"); }
    int AddPreselection(ProxyPtrT<cadSelectionC> selection) override {
        return forwardCall<int>(dispatch_, "AddPreselection", variantFromProxy(selection));
    }
    int RemovePreselection(ProxyPtrT<cadSelectionC> selection) override {
        return forwardCall<int>(dispatch_, "RemovePreselection", variantFromProxy(selection));
    }
    ProxyPtrT<cadSelectionQueryCallbackC> GetSelectionQueryCallback(mzComStringC name) override {
        return forwardProxy<cadSelectionQueryCallbackC>(dispatch_, "GetSelectionQueryCallback", name);
    }

protected:
    // Protected, so a class derived from this wrapper can reach the same object.
    mzIDispatchC dispatch_;
};

// Null for null, the native manager itself, else a new wrapper; no type is
// asked.
template <>
ProxyPtrT<cadSelectionManagerC> proxyFromDispatch<cadSelectionManagerC>(const mzIDispatchC& dispatch);

}  // namespace TeskCadProxies
