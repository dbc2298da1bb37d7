// Calls through IDispatch as a client of the stand-in makes them.
#pragma once

#include <windows.h>
#include <oaidl.h>

#include <string>
#include <vector>

#include "seComPtr.h"
#include "seVariant.h"

namespace setest {

using sestandin::seComPtrT;
using sestandin::seVariantC;

// Arguments in declaration order; flags DISPATCH_*. A put passes its value
// as the last argument.
inline HRESULT invoke(IDispatch* object, DISPID id, WORD flags, std::vector<seVariantC> args, VARIANT* result = nullptr) {
    // DISPPARAMS holds its arguments last first, so args is walked from its end; the VARIANT
    // structs copied here stay owned by args, which lives until Invoke returns.
    std::vector<VARIANT> reversed;
    for (size_t i = args.size(); i-- > 0;) reversed.push_back(args[i].ref());
    // A put or putref must name its value DISPID_PROPERTYPUT; after the reversal the value given
    // last sits at rgvarg[0], the slot this one named id marks.
    DISPID putId = DISPID_PROPERTYPUT;
    // An empty argument list passes a null array with a count of 0.
    DISPPARAMS params = {reversed.empty() ? nullptr : reversed.data(), nullptr, UINT(reversed.size()), 0};
    if (flags & (DISPATCH_PROPERTYPUT | DISPATCH_PROPERTYPUTREF)) {
        params.rgdispidNamedArgs = &putId;
        params.cNamedArgs = 1;
    }
    // No EXCEPINFO or failing argument position is asked for, so the caller has only the HRESULT.
    return object->Invoke(id, IID_NULL, 0, flags, &params, result, nullptr, nullptr);
}

inline DISPID idOf(IDispatch* object, const wchar_t* name) {
    DISPID id = DISPID_UNKNOWN;
    LPOLESTR n = const_cast<LPOLESTR>(name);
    // The HRESULT is dropped; a name the object does not know gives DISPID_UNKNOWN.
    object->GetIDsOfNames(IID_NULL, &n, 1, 0, &id);
    return id;
}

inline seVariantC get(IDispatch* object, DISPID id, std::vector<seVariantC> args = {}) {
    seVariantC r;
    // The HRESULT is ignored, so a caller tells a failed get only by the type of the value
    // returned.
    invoke(object, id, DISPATCH_PROPERTYGET, std::move(args), r.get());
    return r;
}

inline seComPtrT<IDispatch> getObject(IDispatch* object, DISPID id, std::vector<seVariantC> args = {},
                                      WORD flags = DISPATCH_PROPERTYGET) {
    seVariantC r;
    invoke(object, id, flags, std::move(args), r.get());
    // Anything but an object, including the result of a failed call, gives a null pointer.
    if (r.vt() != VT_DISPATCH) return {};
    return seComPtrT<IDispatch>(V_DISPATCH(r.get()));
}

inline seComPtrT<IDispatch> callObject(IDispatch* object, DISPID id, std::vector<seVariantC> args = {}) {
    // The same as getObject, but invoked as a method.
    return getObject(object, id, std::move(args), DISPATCH_METHOD);
}

inline HRESULT put(IDispatch* object, DISPID id, seVariantC value) {
    // The value becomes the only argument, which invoke names DISPID_PROPERTYPUT.
    return invoke(object, id, DISPATCH_PROPERTYPUT, {value});
}

inline std::wstring text(const seVariantC& v) {
    std::wstring s;
    sestandin::variantToString(v.ref(), s);
    return s;
}

inline long number(const seVariantC& v) {
    // l starts at -1, which is what comes back if variantToLong does not write it.
    long l = -1;
    sestandin::variantToLong(v.ref(), l);
    return l;
}

inline seVariantC missing() {
    seVariantC v;
    V_VT(v.get()) = VT_ERROR;
    // VT_ERROR holding DISP_E_PARAMNOTFOUND is how Automation marks an optional argument left out.
    V_ERROR(v.get()) = DISP_E_PARAMNOTFOUND;
    return v;
}

// The interface id in the object's type information.
inline GUID typeInfoGuid(IDispatch* object) {
    // GUID_NULL comes back when the object gives no type information or its attributes cannot be
    // read.
    GUID g = GUID_NULL;
    ITypeInfo* info = nullptr;
    if (SUCCEEDED(object->GetTypeInfo(0, 0, &info)) && info) {
        TYPEATTR* attr = nullptr;
        if (SUCCEEDED(info->GetTypeAttr(&attr)) && attr) {
            g = attr->guid;
            // The TYPEATTR and the ITypeInfo are both released once the guid has been copied out.
            info->ReleaseTypeAttr(attr);
        }
        info->Release();
    }
    return g;
}

}  // namespace setest
