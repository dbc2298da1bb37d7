// The engine object "tvntools.metaobjectfactory" of the stand-in: "Create"
// (key text) answers a new catalog meta object, an object that answers
// "mzIDispatch" and "prxMetaBaseI" and wraps one node once it is bound
// ("setMetaTreePtr", journaled as "setMetaTreePtr(node:<hex>|int:<mode>)").
// The answer table (object "metafactory", method "Create") can make it
// answer otherwise; its answer "plain" is an object without "prxMetaBaseI".
// By name the meta object answers "GetKey" with the key it was made for,
// and "LoadFile" (path) reads the meta tree of the file through the catalog's
// meta tree library and binds its root: the object then owns that tree and
// releases it when it is bound anew or goes, and its key is the root's; it
// answers 1, and an unreadable file fails the call with the path and the
// library's reason.
#include "tesk/IMetaTreeApi.h"
#include "xchgComponents.h"

namespace teskcore {

namespace {

// The meta tree library beside this one (the one the add-in uses, when it is
// loaded already); null when it cannot be loaded.
HMODULE metaTreeModule() {
    if (HMODULE loaded = GetModuleHandleW(L"TeskMetaApi.dll")) return loaded;
    HMODULE self = nullptr;
    if (!GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                            reinterpret_cast<LPCWSTR>(&metaTreeModule), &self))
        return nullptr;
    wchar_t path[MAX_PATH * 2] = {};
    DWORD n = GetModuleFileNameW(self, path, MAX_PATH * 2);
    if (n == 0 || n >= MAX_PATH * 2) return nullptr;
    std::wstring beside(path, n);
    beside = beside.substr(0, beside.find_last_of(L"\\/") + 1) + L"TeskMetaApi.dll";
    return LoadLibraryW(beside.c_str());  // kept until the process ends
}

IMetaTreeApi* metaTreeApi() {
    HMODULE module = metaTreeModule();
    auto get = module ? reinterpret_cast<getIMetaTreeApiF>(
                            reinterpret_cast<void (*)()>(GetProcAddress(module, "getIMetaTreeApi")))
                      : nullptr;
    IMetaTreeApi* api = nullptr;
    if (get) get(&api);
    return api;
}

// Why the library could not read the last file of this thread.
std::wstring metaTreeError() {
    HMODULE module = metaTreeModule();
    auto text = module ? reinterpret_cast<const char* (*)()>(
                             reinterpret_cast<void (*)()>(GetProcAddress(module, TM_TEST_LAST_ERROR)))
                       : nullptr;
    const char* reason = text ? text() : nullptr;
    return reason && *reason ? wideText(reason) : std::wstring(L"the file cannot be read");
}

class metaObjectC final : public serviceObjectC, public prxMetaBaseI {
public:
    explicit metaObjectC(const std::wstring& key) : serviceObjectC(L"catalog meta object", false), key_(key) {}
    ~metaObjectC() override { dropOwnTree(); }

    unsigned QueryInterface(const mzIIDS& id, mzIUnknown** cell) override { return serviceObjectC::QueryInterface(id, cell); }
    int AddRef() override { return serviceObjectC::AddRef(); }
    int Release() override { return serviceObjectC::Release(); }

    unsigned getMetaTreePtr(metaNodeH* out, int) override {
        if (!out) return 1;
        *out = node_;
        return 0;
    }
    unsigned setMetaTreePtr(metaNodeH node, int mode) override {
        if (node != node_) dropOwnTree();
        node_ = node;
        wchar_t text[64];
        swprintf(text, 64, L"node:%llx|int:%d", static_cast<unsigned long long>(reinterpret_cast<uintptr_t>(node)),
                 mode);
        journalCall("setMetaTreePtr", static_cast<dispatchLikeI*>(this), text, 0);
        return 0;
    }

protected:
    bool answersInterface(const mzIIDS& id, mzIUnknown** cell) override {
        if (!id.equalsName("prxMetaBaseI")) return false;
        storeObject(cell, static_cast<prxMetaBaseI*>(this));
        return true;
    }
    unsigned call(const std::wstring& name, unsigned flags, const callArgumentsC& arguments, mzVariantCellS* result,
                  std::wstring& error) override {
        if (sameNoCase(name, L"GetKey")) return setResultString(result, key_);
        std::wstring path;
        if (sameNoCase(name, L"LoadFile") && arguments.count() == 1 && arguments.text(0, path)) {
            IMetaTreeApi* api = metaTreeApi();
            if (!api) {
                error = L"the meta tree library cannot be loaded";
                return 1;
            }
            mzStringCellS file{nullptr};
            setCellText(&file, path);
            metaNodeH root = nullptr;
            unsigned rc = api->loadFile(file, &root);
            theStringService()->release(&file.handle);
            if (rc != 0 || !root) {
                error = L"no meta tree in '" + path + L"': " + metaTreeError();
                return 1;
            }
            dropOwnTree();
            node_ = ownTree_ = root;
            mzStringCellS key{nullptr};
            if (api->getKey(root, key) == 0) key_ = cellText(&key);
            if (key.handle) theStringService()->release(&key.handle);
            return setResultInt(result, 1);
        }
        error = L"no method " + name;
        return 1;
    }

private:
    void dropOwnTree() {
        if (!ownTree_) return;
        if (IMetaTreeApi* api = metaTreeApi()) api->release(ownTree_);
        if (node_ == ownTree_) node_ = nullptr;
        ownTree_ = nullptr;
    }

    std::wstring key_;
    metaNodeH node_ = nullptr;
    metaNodeH ownTree_ = nullptr;  // the tree LoadFile read
};

class metaObjectFactoryC final : public serviceObjectC {
public:
    metaObjectFactoryC() : serviceObjectC(L"tvntools.metaobjectfactory", false) {}

protected:
    unsigned call(const std::wstring& name, unsigned flags, const callArgumentsC& arguments, mzVariantCellS* result,
                  std::wstring& error) override {
        if (!(flags & 1) || !sameNoCase(name, L"Create") || arguments.count() != 1) {
            error = L"no method " + name;
            return 1;
        }
        std::wstring key;
        arguments.text(0, key);
        std::wstring answer;
        if (xchgAnswerFor("metafactory", name, answer)) {
            if (answer != L"plain") return xchgStoreAnswer(result, answer);
            mzIUnknown* plain = newAnsweringObject();
            plain->AddRef();
            unsigned rc = setResultObject(result, plain);
            plain->Release();
            return rc;
        }
        metaObjectC* object = new metaObjectC(key);
        object->AddRef();
        unsigned rc = setResultObject(result, static_cast<dispatchLikeI*>(object));
        object->Release();
        return rc;
    }
};

}  // namespace

mzIUnknown* newMetaObjectFactory() { return new metaObjectFactoryC(); }

}  // namespace teskcore
