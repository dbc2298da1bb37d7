/*
 * Implements the IEnumVARIANT that _NewEnum hands out: a fixed vector of dispatch references
 * walked by a cursor, which Next and Skip advance, Reset rewinds and Clone copies.
 * makeItemEnumerator wraps a new enumerator starting at the first item in a reference the caller
 * then owns.
 */
#include "seCollection.h"

#include "seUnknown.h"

namespace sestandin {

namespace {

class seItemEnumeratorC final : public seUnknownT<seItemEnumeratorC, IEnumVARIANT, IID_IEnumVARIANT> {
public:
    seItemEnumeratorC(std::vector<seComPtrT<IDispatch>> items, size_t next) : items_(std::move(items)), next_(next) {}

    HRESULT STDMETHODCALLTYPE Next(ULONG wanted, VARIANT* out, ULONG* fetched) override {
        if (fetched) *fetched = 0;
        if (!out) return E_POINTER;
        // COM lets the fetched count be null only when a single element is asked for.
        if (wanted > 1 && !fetched) return E_INVALIDARG;
        ULONG n = 0;
        for (; n < wanted && next_ < items_.size(); ++n, ++next_) {
            VariantInit(&out[n]);
            V_VT(&out[n]) = VT_DISPATCH;
            V_DISPATCH(&out[n]) = items_[next_].get();
            // Each VARIANT handed out carries its own reference for the caller to release; a null
            // item goes out as a null VT_DISPATCH.
            if (IDispatch* item = V_DISPATCH(&out[n])) item->AddRef();
        }
        if (fetched) *fetched = n;
        // With 2 items left and 3 wanted, out[0] and out[1] are filled, fetched is 2 and the
        // answer is S_FALSE.
        return n == wanted ? S_OK : S_FALSE;
    }
    HRESULT STDMETHODCALLTYPE Skip(ULONG count) override {
        // With 5 items and next_ at 3, Skip(4) finds 2 left, moves next_ to 5 and answers S_FALSE.
        size_t left = items_.size() - next_;
        next_ += count < left ? count : left;
        return count <= left ? S_OK : S_FALSE;
    }
    HRESULT STDMETHODCALLTYPE Reset() override {
        next_ = 0;
        return S_OK;
    }
    // The clone copies the item vector and the cursor, so the two enumerators advance
    // independently.
    HRESULT STDMETHODCALLTYPE Clone(IEnumVARIANT** out) override {
        if (!out) return E_POINTER;
        *out = new seItemEnumeratorC(items_, next_);
        return S_OK;
    }

private:
    std::vector<seComPtrT<IDispatch>> items_;
    size_t next_;
};

}  // namespace

seComPtrT<IEnumVARIANT> makeItemEnumerator(std::vector<seComPtrT<IDispatch>> items) {
    return seComPtrT<IEnumVARIANT>::adopt(new seItemEnumeratorC(std::move(items), 0));
}

}  // namespace sestandin
