// One step of an interactive selection: its name, prompt and help texts,
// base type, the least and most selections it needs, its filter, the
// context it belongs to, its two callbacks and the selections collected so
// far. All of it lives in the catalog's query; a query has no operation
// that sets its context.
#pragma once

#include "cadProxyDecls.h"

namespace TeskCadProxies {

// All members are pure virtual; a native query or the wrapper below supplies them.
class cadSelectionQueryC : public familyInterfaceT<cadSelectionQueryC, proxyObjectC> {
public:
    static const proxyClassInfoS& classInfo();

    // Gives the object behind the proxy; it has no entry in the method table.
    virtual mzIDispatchC GetDispatch() = 0;
    // Name, prompt text, help text and base type are each a pair of string getter and setter; each
    // setter returns the int the query reports.
    virtual mzComStringC GetName() = 0;
    virtual int SetName(mzComStringC name) = 0;
    virtual mzComStringC GetPromptText() = 0;
    virtual int SetPromptText(mzComStringC text) = 0;
    virtual mzComStringC GetHelpText() = 0;
    virtual int SetHelpText(mzComStringC text) = 0;
    virtual mzComStringC GetBaseType() = 0;
    virtual int SetBaseType(mzComStringC type) = 0;
    // Minimum and maximum are plain ints; nothing in this code checks that the minimum is at most
    // the maximum or that either is non-negative, so that is left to the query.
    virtual int GetMinimumSelectionsRequired() = 0;
    virtual int SetMinimumSelectionsRequired(int count) = 0;
    virtual int GetMaximumSelectionsRequired() = 0;
    virtual int SetMaximumSelectionsRequired(int count) = 0;
    virtual ProxyPtrT<cadSelectionFilterC> GetSelectionFilter() = 0;
    virtual int SetSelectionFilter(ProxyPtrT<cadSelectionFilterC> filter) = 0;
    // Returns a context proxy, the interface whose AddSelectionQuery takes a query.
    virtual ProxyPtrT<cadSelectionContextC> GetSelectionContext() = 0;
    virtual ProxyPtrT<cadSelectionQueryCallbackC> GetSelectionQueryCallback() = 0;
    virtual int SetSelectionQueryCallback(ProxyPtrT<cadSelectionQueryCallbackC> callback) = 0;
    // cadSelectionContextC derives from cadSelectionQueryFinishedC, so a context object is of the
    // interface this callback needs.
    virtual ProxyPtrT<cadSelectionQueryFinishedC> GetSelectionQueryFinishedCallback() = 0;
    virtual int SetSelectionQueryFinishedCallback(ProxyPtrT<cadSelectionQueryFinishedC> callback) = 0;
    // Count and index lookup walk the selections collected so far; GetSelections returns them all
    // as one variant array.
    virtual int GetCountSelections() = 0;
    virtual ProxyPtrT<cadSelectionC> GetSelectionByIndex(int index) = 0;
    virtual mzComVariantArrayC GetSelections() = 0;
    virtual int ClearSelections() = 0;
    virtual int AddSelection(ProxyPtrT<cadSelectionC> selection) = 0;
    // Execute takes one variant. OnQueryCallbackFinished takes a text and a variant with the query
    // itself implied, unlike the context's OnQueryFinished, which also receives the query.
    virtual int Execute(mzComVariantC value) = 0;
    virtual int OnQueryCallbackFinished(mzComStringC text, mzComVariantC value) = 0;
};

// The wrapper derives from T, which must declare every member overridden here; the converter in
// the .cpp uses the default.
template <class T = cadSelectionQueryC>
class cadSelectionQueryVBST : public T {
public:
    // explicit keeps an mzIDispatchC from becoming a wrapper without being asked; every call below
    // goes to the object kept here.
    explicit cadSelectionQueryVBST(const mzIDispatchC& dispatch) : dispatch_(dispatch) {}

    mzIDispatchC GetDispatch() override { return dispatch_; }
    // Each member sends its own name with its arguments and returns what forwardCall or
    // forwardProxy yields for the declared result type.
    mzComStringC GetName() override { return forwardCall<mzComStringC>(dispatch_, "GetName"); }
    int SetName(mzComStringC name) override { return forwardCall<int>(dispatch_, "SetName", name); }
    mzComStringC GetPromptText() override { return forwardCall<mzComStringC>(dispatch_, "GetPromptText"); }
    int SetPromptText(mzComStringC text) override { return forwardCall<int>(dispatch_, "SetPromptText", text); }
    mzComStringC GetHelpText() override { return forwardCall<mzComStringC>(dispatch_, "GetHelpText"); }
    int SetHelpText(mzComStringC text) override { return forwardCall<int>(dispatch_, "SetHelpText", text); }
    mzComStringC GetBaseType() override { return forwardCall<mzComStringC>(dispatch_, "GetBaseType"); }
    int SetBaseType(mzComStringC type) override { return forwardCall<int>(dispatch_, "SetBaseType", type); }
    int GetMinimumSelectionsRequired() override { return forwardCall<int>(dispatch_, "GetMinimumSelectionsRequired"); }
    // The count is forwarded unchanged, with no range check in this code.
    int SetMinimumSelectionsRequired(int count) override {
        return forwardCall<int>(dispatch_, "SetMinimumSelectionsRequired", count);
    }
    int GetMaximumSelectionsRequired() override { return forwardCall<int>(dispatch_, "GetMaximumSelectionsRequired"); }
    int SetMaximumSelectionsRequired(int count) override {
        return forwardCall<int>(dispatch_, "SetMaximumSelectionsRequired", count);
    }
    ProxyPtrT<cadSelectionFilterC> GetSelectionFilter() override {
        return forwardProxy<cadSelectionFilterC>(dispatch_, "GetSelectionFilter");
    }
    int SetSelectionFilter(ProxyPtrT<cadSelectionFilterC> filter) override {
        return forwardCall<int>(dispatch_, "SetSelectionFilter", variantFromProxy(filter));
    }
    ProxyPtrT<cadSelectionContextC> GetSelectionContext() override {
        return forwardProxy<cadSelectionContextC>(dispatch_, "GetSelectionContext");
    }
    ProxyPtrT<cadSelectionQueryCallbackC> GetSelectionQueryCallback() override {
        return forwardProxy<cadSelectionQueryCallbackC>(dispatch_, "GetSelectionQueryCallback");
    }
    int SetSelectionQueryCallback(ProxyPtrT<cadSelectionQueryCallbackC> callback) override {
        return forwardCall<int>(dispatch_, "SetSelectionQueryCallback", variantFromProxy(callback));
    }
    ProxyPtrT<cadSelectionQueryFinishedC> GetSelectionQueryFinishedCallback() override {
        return forwardProxy<cadSelectionQueryFinishedC>(dispatch_, "GetSelectionQueryFinishedCallback");
    }
    int SetSelectionQueryFinishedCallback(ProxyPtrT<cadSelectionQueryFinishedC> callback) override {
        return forwardCall<int>(dispatch_, "SetSelectionQueryFinishedCallback", variantFromProxy(callback));
    }
    int GetCountSelections() override { return forwardCall<int>(dispatch_, "GetCountSelections"); }
    ProxyPtrT<cadSelectionC> GetSelectionByIndex(int index) override {
        return forwardProxy<cadSelectionC>(dispatch_, "GetSelectionByIndex", index);
    }
    mzComVariantArrayC GetSelections() override { return forwardCall<mzComVariantArrayC>(dispatch_, "GetSelections"); }
    int ClearSelections() override { return forwardCall<int>(dispatch_, "ClearSelections"); }
    int AddSelection(ProxyPtrT<cadSelectionC> selection) override {
        return forwardCall<int>(dispatch_, "AddSelection", variantFromProxy(selection));
    }
    // The parameter is named argument here and value in the interface; an override matches by type
    // only.
    int Execute(mzComVariantC argument) override { return forwardCall<int>(dispatch_, "Execute", argument); }
    int OnQueryCallbackFinished(mzComStringC text, mzComVariantC argument) override {
        return forwardCall<int>(dispatch_, "OnQueryCallbackFinished", text, argument);
    }

protected:
    // Protected, so a class derived from this wrapper can reach the same object.
    mzIDispatchC dispatch_;
};

// Null for null, the native query itself, else a new wrapper; no type is
// asked.
template <>
ProxyPtrT<cadSelectionQueryC> proxyFromDispatch<cadSelectionQueryC>(const mzIDispatchC& dispatch);

}  // namespace TeskCadProxies
