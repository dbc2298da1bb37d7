// The catalog's exchange service "iface.xchgservice" and meta option
// service "iface.metaoptionservice" of the stand-in.
//
// The exchange service answers its requests from the answer table
// (object "xchg"; each answers 1 by default): "StartFlushlynDialog",
// "CloseFlushlynDialog", "ExportFileFromNerrowdesk", "NativeCheckin",
// "postProcessNativeCheckin", "startShapeSeek". These requests hand their
// work to the catalog's own programs and leave nothing here that a later
// call reads back; the add-in takes only the truth of the answer, and the
// catalog answers 1 for a request it carried out. A test gives another
// answer through the table (0, empty, a text) or makes the call fail
// (tcTestServiceFail). "GetServerApplicationWrapper" (application) answers
// a new wrapper object unless the table says otherwise. "ExecuteCallback"
// (code, dictionary) runs the callback code (xchgCallback.cpp).
//
// The meta option service completes the creation options of a meta
// document: "SetupObject" (meta object) and "SetupObjectWithConfigName"
// (meta object, configuration name) read the node the meta object wraps
// and journal it as "<method>.node" ("node:<hex>", "node:none" when the
// object wraps none, "node:no meta object" when it is no catalog meta
// object), and the second the configuration name it was given as
// "SetupObjectWithConfigName.config"; they answer from the table (object
// "metaoption"), 1 by default: the catalog's answer once it has set the
// options up. The settings a catalog would put into the options are put by
// the tests themselves.
#include "xchgComponents.h"

namespace teskcore {

// Runs "ExecuteCallback" (xchgCallback.cpp).
unsigned executeCallbackCode(const callArgumentsC& arguments, mzVariantCellS* result, std::wstring& error);

namespace {

const wchar_t* const kRequests[] = {
    L"StartFlushlynDialog", L"CloseFlushlynDialog", L"ExportFileFromNerrowdesk",
    L"NativeCheckin",       L"postProcessNativeCheckin", L"startShapeSeek",
};

class xchgServiceC final : public serviceObjectC {
public:
    xchgServiceC() : serviceObjectC(L"iface.xchgservice", true) {}

protected:
    unsigned call(const std::wstring& name, unsigned flags, const callArgumentsC& arguments, mzVariantCellS* result,
                  std::wstring& error) override {
        if (!(flags & 1)) {
            error = L"no property " + name;
            return 1;
        }
        for (const wchar_t* request : kRequests)
            if (sameNoCase(name, request)) return xchgAnswer("xchg", name, L"int:1", result);
        if (sameNoCase(name, L"GetServerApplicationWrapper") && arguments.count() == 1)
            return xchgAnswer("xchg", name, L"object", result);
        if (sameNoCase(name, L"ExecuteCallback") && arguments.count() == 2)
            return executeCallbackCode(arguments, result, error);
        error = L"no method " + name;
        return 1;
    }
};

std::wstring nodeText(mzIUnknown* object) {
    if (!object) return L"node:no meta object";
    mzIUnknown* meta = nullptr;
    if (object->QueryInterface(mzIIDS("prxMetaBaseI"), &meta) != 0 || !meta) return L"node:no meta object";
    metaNodeH node = nullptr;
    static_cast<prxMetaBaseI*>(meta)->getMetaTreePtr(&node, 0);
    meta->Release();
    if (!node) return L"node:none";
    wchar_t text[40];
    swprintf(text, 40, L"node:%llx", static_cast<unsigned long long>(reinterpret_cast<uintptr_t>(node)));
    return text;
}

class metaOptionServiceC final : public serviceObjectC {
public:
    metaOptionServiceC() : serviceObjectC(L"iface.metaoptionservice", true) {}

protected:
    unsigned call(const std::wstring& name, unsigned flags, const callArgumentsC& arguments, mzVariantCellS* result,
                  std::wstring& error) override {
        bool plain = sameNoCase(name, L"SetupObject") && arguments.count() == 1;
        bool named = sameNoCase(name, L"SetupObjectWithConfigName") && arguments.count() == 2;
        if (!(flags & 1) || (!plain && !named)) {
            error = L"no method " + name;
            return 1;
        }
        mzIUnknown* object = arguments.object(0);
        journalCall(narrowText(name) + ".node", this, nodeText(object), 0);
        if (object) object->Release();
        std::wstring configuration;
        if (named) {
            if (!arguments.text(1, configuration)) configuration = L"kind:" + std::to_wstring(arguments.kind(1));
            journalCall(narrowText(name) + ".config", this, configuration, 0);
        }
        return xchgAnswer("metaoption", name, L"int:1", result);
    }
};

}  // namespace

mzIUnknown* newXchgService() { return new xchgServiceC(); }
mzIUnknown* newMetaOptionService() { return new metaOptionServiceC(); }

}  // namespace teskcore
