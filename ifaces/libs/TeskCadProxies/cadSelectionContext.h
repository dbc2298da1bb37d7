// A selection context: the queries of one interactive selection task, in
// order, with the selections each collected, its name, the name of the
// query that runs first, a workflow callback and a callback told when it
// has finished. A context is itself a query-finished callback. All of it
// lives in the catalog's context.
#pragma once

#include "cadProxyDecls.h"
#include "cadSelectionQueryFinished.h"

namespace TeskCadProxies {

// The class passes itself and its base interface to familyInterfaceT. Every member below is pure
// virtual, so only a native implementation or the wrapper further down can be instantiated.
// GetDispatch is not declared here, yet the wrapper overrides it, so a base must declare it.
class cadSelectionContextC : public familyInterfaceT<cadSelectionContextC, cadSelectionQueryFinishedC> {
public:
    // Defined in the .cpp; returns the one record that holds the method table scripts reach.
    static const proxyClassInfoS& classInfo();

    virtual mzComStringC GetName() = 0;
    virtual int SetName(mzComStringC name) = 0;
    virtual mzComStringC GetFirstQueryName() = 0;
    virtual int SetFirstQueryName(mzComStringC name) = 0;
    virtual ProxyPtrT<cadSelectionWorkflowC> GetWorkflowCallback() = 0;
    virtual int SetWorkflowCallback(ProxyPtrT<cadSelectionWorkflowC> callback) = 0;
    virtual ProxyPtrT<cadSelectionContextFinishedC> GetContextFinishedCallback() = 0;
    virtual int SetContextFinishedCallback(ProxyPtrT<cadSelectionContextFinishedC> callback) = 0;
    // Queries are reached by count and index or by name; nothing in this code checks the index
    // range or says what an unknown name yields.
    virtual int GetCountSelectionQueries() = 0;
    virtual ProxyPtrT<cadSelectionQueryC> GetSelectionQueryByName(mzComStringC name) = 0;
    virtual ProxyPtrT<cadSelectionQueryC> GetSelectionQueryByIndex(int index) = 0;
    virtual int AddSelectionQuery(ProxyPtrT<cadSelectionQueryC> query) = 0;
    virtual int RemoveSelectionQuery(ProxyPtrT<cadSelectionQueryC> query) = 0;
    virtual int ClearSelectionQueries() = 0;
    virtual int ClearSelections() = 0;
    // Selections are reached through a query, given either as the query object or by its name; the
    // array forms hand back variants, not typed proxies.
    virtual int GetCountSelectionsByQuery(ProxyPtrT<cadSelectionQueryC> query) = 0;
    virtual int GetCountSelectionsByQueryName(mzComStringC queryName) = 0;
    virtual mzComVariantArrayC GetSelectionsByQuery(ProxyPtrT<cadSelectionQueryC> query) = 0;
    virtual mzComVariantArrayC GetSelectionsByQueryName(mzComStringC queryName) = 0;
    // The index forms return one typed selection proxy each.
    virtual ProxyPtrT<cadSelectionC> GetSelectionByQueryAndIndex(ProxyPtrT<cadSelectionQueryC> query, int index) = 0;
    virtual ProxyPtrT<cadSelectionC> GetSelectionByQueryNameAndIndex(mzComStringC queryName, int index) = 0;
    virtual int Execute(mzComVariantC value) = 0;
};

// The one wrapper level of a context; it forwards the inherited
// OnQueryFinished too.
template <class T = cadSelectionContextC>
class cadSelectionContextVBST : public T {
public:
    // explicit keeps an mzIDispatchC from turning into a wrapper without being asked; the object
    // kept here is the target of every forwarding call below.
    explicit cadSelectionContextVBST(const mzIDispatchC& dispatch) : dispatch_(dispatch) {}

    // Returns dispatch_, the object held since construction, which is the object every call goes
    // to.
    mzIDispatchC GetDispatch() override { return dispatch_; }
    // The query goes through variantFromProxy before it is sent, as every proxy argument in this
    // class does; text and argument go as they are.
    int OnQueryFinished(ProxyPtrT<cadSelectionQueryC> query, mzComStringC text, mzComVariantC argument) override {
        return forwardCall<int>(dispatch_, "OnQueryFinished", variantFromProxy(query), text, argument);
    }
    // Each forwarding member sends its own name with its arguments and returns what forwardCall
    // yields for the declared result type; string, int and variant arguments pass unchanged.
    mzComStringC GetName() override { return forwardCall<mzComStringC>(dispatch_, "GetName"); }
    int SetName(mzComStringC name) override { return forwardCall<int>(dispatch_, "SetName", name); }
    mzComStringC GetFirstQueryName() override { return forwardCall<mzComStringC>(dispatch_, "GetFirstQueryName"); }
    int SetFirstQueryName(mzComStringC name) override { return forwardCall<int>(dispatch_, "SetFirstQueryName", name); }
    // Proxy results use forwardProxy with the interface wanted, so the caller gets a ProxyPtrT of
    // that type and not a raw dispatch.
    ProxyPtrT<cadSelectionWorkflowC> GetWorkflowCallback() override {
        return forwardProxy<cadSelectionWorkflowC>(dispatch_, "GetWorkflowCallback");
    }
    int SetWorkflowCallback(ProxyPtrT<cadSelectionWorkflowC> callback) override {
        return forwardCall<int>(dispatch_, "SetWorkflowCallback", variantFromProxy(callback));
    }
    ProxyPtrT<cadSelectionContextFinishedC> GetContextFinishedCallback() override {
        return forwardProxy<cadSelectionContextFinishedC>(dispatch_, "GetContextFinishedCallback");
    }
    int SetContextFinishedCallback(ProxyPtrT<cadSelectionContextFinishedC> callback) override {
        return forwardCall<int>(dispatch_, "SetContextFinishedCallback", variantFromProxy(callback));
    }
    int GetCountSelectionQueries() override { return forwardCall<int>(dispatch_, "GetCountSelectionQueries"); }
    ProxyPtrT<cadSelectionQueryC> GetSelectionQueryByName(mzComStringC name) override {
        return forwardProxy<cadSelectionQueryC>(dispatch_, "GetSelectionQueryByName", name);
    }
    ProxyPtrT<cadSelectionQueryC> GetSelectionQueryByIndex(int index) override {
        return forwardProxy<cadSelectionQueryC>(dispatch_, "GetSelectionQueryByIndex", index);
    }
    int AddSelectionQuery(ProxyPtrT<cadSelectionQueryC> query) override {
        return forwardCall<int>(dispatch_, "AddSelectionQuery", variantFromProxy(query));
    }
    int RemoveSelectionQuery(ProxyPtrT<cadSelectionQueryC> query) override {
        return forwardCall<int>(dispatch_, "RemoveSelectionQuery", variantFromProxy(query));
    }
    int ClearSelectionQueries() override { return forwardCall<int>(dispatch_, "ClearSelectionQueries"); }
    int ClearSelections() override { return forwardCall<int>(dispatch_, "ClearSelections"); }
    int GetCountSelectionsByQuery(ProxyPtrT<cadSelectionQueryC> query) override {
        return forwardCall<int>(dispatch_, "GetCountSelectionsByQuery", variantFromProxy(query));
    }
    int GetCountSelectionsByQueryName(mzComStringC queryName) override {
        return forwardCall<int>(dispatch_, "GetCountSelectionsByQueryName", queryName);
    }
    mzComVariantArrayC GetSelectionsByQuery(ProxyPtrT<cadSelectionQueryC> query) override {
        return forwardCall<mzComVariantArrayC>(dispatch_, "GetSelectionsByQuery", variantFromProxy(query));
    }
    mzComVariantArrayC GetSelectionsByQueryName(mzComStringC queryName) override {
        return forwardCall<mzComVariantArrayC>(dispatch_, "GetSelectionsByQueryName", queryName);
    }
    // Builds its result in two steps, forwardDispatch for the call and then proxyFromDispatch for
    // cadSelectionC, where its by-name sibling below uses forwardProxy.
    ProxyPtrT<cadSelectionC> GetSelectionByQueryAndIndex(ProxyPtrT<cadSelectionQueryC> query, int index) override {
        return proxyFromDispatch<cadSelectionC>(
            forwardDispatch(dispatch_, "GetSelectionByQueryAndIndex", variantFromProxy(query), index));
    }
    ProxyPtrT<cadSelectionC> GetSelectionByQueryNameAndIndex(mzComStringC queryName, int index) override {
        return forwardProxy<cadSelectionC>(dispatch_, "GetSelectionByQueryNameAndIndex", queryName, index);
    }
    // The parameter is named argument here and value in the interface; an override matches by type
    // only.
    int Execute(mzComVariantC argument) override { return forwardCall<int>(dispatch_, "Execute", argument); }

protected:
    // Protected, so a class derived from this wrapper can call the same object.
    mzIDispatchC dispatch_;
};

// Null for null, the native context itself, else a new wrapper; no type is
// asked.
template <>
ProxyPtrT<cadSelectionContextC> proxyFromDispatch<cadSelectionContextC>(const mzIDispatchC& dispatch);

}  // namespace TeskCadProxies
