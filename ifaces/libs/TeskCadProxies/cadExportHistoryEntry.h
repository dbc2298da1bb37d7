// One entry of a CAD instance's export history, read-only: name, display
// name, meta file name, format, sub format and an options object.
#pragma once

#include "cadProxyDecls.h"

namespace TeskCadProxies {

class cadExportHistoryEntryC : public familyInterfaceT<cadExportHistoryEntryC, proxyObjectC> {
public:
    static const proxyClassInfoS& classInfo();

    virtual mzIDispatchC GetDispatch() = 0;
    virtual mzComStringC GetName() = 0;
    virtual mzComStringC GetDisplayName() = 0;
    virtual mzComStringC GetMetaFileName() = 0;
    virtual mzComStringC GetFormat() = 0;
    virtual mzComStringC GetSubFormat() = 0;
    // Null when the answer holds no object.
    virtual mzIDispatchC GetOptions() = 0;
};

template <class T = cadExportHistoryEntryC>
class cadExportHistoryEntryVBST : public T {
public:
    explicit cadExportHistoryEntryVBST(const mzIDispatchC& dispatch) : dispatch_(dispatch) {}

    mzIDispatchC GetDispatch() override { return dispatch_; }
    mzComStringC GetName() override { return forwardCall<mzComStringC>(dispatch_, "GetName"); }
    mzComStringC GetDisplayName() override { return forwardCall<mzComStringC>(dispatch_, "GetDisplayName"); }
    mzComStringC GetMetaFileName() override { return forwardCall<mzComStringC>(dispatch_, "GetMetaFileName"); }
    mzComStringC GetFormat() override { return forwardCall<mzComStringC>(dispatch_, "GetFormat"); }
    mzComStringC GetSubFormat() override { return forwardCall<mzComStringC>(dispatch_, "GetSubFormat"); }
    mzIDispatchC GetOptions() override { return forwardDispatch(dispatch_, "GetOptions"); }

protected:
    mzIDispatchC dispatch_;
};

// Every dispatch but null gets a new wrapper, a native entry's too.
template <>
ProxyPtrT<cadExportHistoryEntryC> proxyFromDispatch<cadExportHistoryEntryC>(const mzIDispatchC& dispatch);

}  // namespace TeskCadProxies
