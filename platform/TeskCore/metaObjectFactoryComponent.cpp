// The engine object "tvntools.metaobjectfactory" of the stand-in: "Create"
// (key text) answers a new catalog meta object, an object that answers
// "mzIDispatch" and "prxMetaBaseI" and wraps one node once it is bound
// ("setMetaTreePtr", journaled as "setMetaTreePtr(node:<hex>|int:<mode>)").
// The answer table (object "metafactory", method "Create") can make it
// answer otherwise; its answer "plain" is an object without "prxMetaBaseI".
// By name the meta object answers "GetKey" with the key it was made for.
#include "xchgComponents.h"

namespace teskcore {

namespace {

class metaObjectC final : public serviceObjectC, public prxMetaBaseI {
public:
    explicit metaObjectC(const std::wstring& key) : serviceObjectC(L"catalog meta object", false), key_(key) {}

    unsigned QueryInterface(const mzIIDS& id, mzIUnknown** cell) override { return serviceObjectC::QueryInterface(id, cell); }
    int AddRef() override { return serviceObjectC::AddRef(); }
    int Release() override { return serviceObjectC::Release(); }

    unsigned getMetaTreePtr(metaNodeH* out) override {
        if (!out) return 1;
        *out = node_;
        return 0;
    }
    unsigned setMetaTreePtr(metaNodeH node, int mode) override {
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
    unsigned call(const std::wstring& name, unsigned flags, const callArgumentsC&, mzVariantCellS* result,
                  std::wstring& error) override {
        if (sameNoCase(name, L"GetKey")) return setResultString(result, key_);
        error = L"no method " + name;
        return 1;
    }

private:
    std::wstring key_;
    metaNodeH node_ = nullptr;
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
