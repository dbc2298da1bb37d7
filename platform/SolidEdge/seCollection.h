// The collections of the stand-in's object model: Item by 1-based index or by
// key, Count, _NewEnum, Application and Parent come from one template; a
// collection adds only its own members (Add, Open, Save ...).
//
// How to add a collection (Sheets of a draft document, say):
//
//   class seSheetsC final : public seCollectionT<seSheetsC, seSheetC> {
//   public:
//       explicit seSheetsC(seDocumentC* doc) : seCollectionT(classInfoOf()), doc_(doc) {}
//       static const seClassS& classInfoOf();
//       // Read by the template (public):
//       size_t count() const;                  // the number of items
//       seComPtrT<seSheetC> at(size_t i) const; // item i, 0-based (an owned item's
//                                              // plain pointer does as well)
//       IDispatch* applicationObject() const;  // for Application; null: E_UNEXPECTED
//       IDispatch* parentObject() const;       // for Parent; null: E_UNEXPECTED
//       // The key function: the names Item takes for an item (without regard
//       // to case, usually).
//       static bool hasKey(const seSheetC& sheet, const std::wstring& key);
//   private:
//       HRESULT addMember(seCallC& c);         // its own members
//       seComPtrT<seDocumentC> doc_;
//   };
//
//   const seClassS& seSheetsC::classInfoOf() {
//       using S = seSheetsC;
//       static const seClassS cls{L"Sheets", IID_Sheets, {}, {
//           S::itemMember(did::sheets::Item, &S::hasKey),  // without a key: by index only
//           S::countMember(did::sheets::Count),
//           S::applicationMember(did::sheets::Application),
//           S::parentMember(did::sheets::Parent),
//           S::newEnumMember(),
//           memberOf<S>(L"Add", did::sheets::Add, seMethod, &S::addMember),
//       }};
//       return cls;
//   }
//
// Only the members a collection lists need their part of the interface above:
// a collection without Parent does without parentObject(). An item made on
// demand (a view over the document's state) is made again for every Item.
#pragma once

#include <windows.h>
#include <oaidl.h>

#include <string>
#include <vector>

#include "seObject.h"

namespace sestandin {

// _NewEnum's enumerator over a snapshot of a collection's items, taken when
// it was asked for.
seComPtrT<IEnumVARIANT> makeItemEnumerator(std::vector<seComPtrT<IDispatch>> items);

template <class Derived, class Item>
class seCollectionT : public seObjectC {
public:
    using keyF = bool (*)(const Item&, const std::wstring&);

    // Item (index): the item at a 1-based index; DISP_E_BADINDEX outside the
    // collection. With a key function a string argument is a key instead:
    // the first item that has it, E_INVALIDARG when none has.
    // A method, as Automation declares a collection's Item: clients call it
    // as a method and a property read at once.
    static seMemberS itemMember(DISPID id, keyF key = nullptr) {
        return {L"Item", id, seMethod, [key](seObjectC& o, seCallC& c) {
                    return static_cast<Derived&>(o).answerItem(c, key);
                }, declare(L"var")};
    }
    static seMemberS countMember(DISPID id) {
        return {L"Count", id, seGet, [](seObjectC& o, seCallC& c) -> HRESULT {
                    c.returnLong(long(static_cast<Derived&>(o).count()));
                    return S_OK;
                }, declare(L"unconfirmed:")};
    }
    static seMemberS applicationMember(DISPID id) {
        return {L"Application", id, seGet, [](seObjectC& o, seCallC& c) {
                    return returnOwner(c, static_cast<Derived&>(o).applicationObject());
                }, declare(L"unconfirmed:")};
    }
    static seMemberS parentMember(DISPID id) {
        return {L"Parent", id, seGet, [](seObjectC& o, seCallC& c) {
                    return returnOwner(c, static_cast<Derived&>(o).parentObject());
                }, declare(L"unconfirmed:")};
    }
    // _NewEnum: an IEnumVARIANT with every item as an object; a property
    // read, as Automation declares it.
    static seMemberS newEnumMember(DISPID id = DISPID_NEWENUM) {
        return {L"_NewEnum", id, seGet, [](seObjectC& o, seCallC& c) {
                    return static_cast<Derived&>(o).answerNewEnum(c);
                }, declare(L"unconfirmed:")};
    }

protected:
    explicit seCollectionT(const seClassS& cls) : seObjectC(cls) {}

private:
    static HRESULT returnOwner(seCallC& c, IDispatch* owner) {
        if (!owner) return E_UNEXPECTED;  // the collection is detached
        c.returnObject(owner);
        return S_OK;
    }

    const Derived& self() const { return static_cast<const Derived&>(*this); }
    seComPtrT<Item> itemAt(size_t index) const { return seComPtrT<Item>(self().at(index)); }

    HRESULT answerItem(seCallC& c, keyF key) const {
        if (HRESULT hr = c.needArgs(1, 1); FAILED(hr)) return hr;
        const VARIANT& v = c.arg(0);
        size_t n = self().count();
        if (key && V_VT(&v) == VT_BSTR) {
            std::wstring name(V_BSTR(&v) ? V_BSTR(&v) : L"");
            for (size_t i = 0; i < n; ++i)
                if (seComPtrT<Item> item = itemAt(i); item && key(*item.get(), name)) {
                    c.returnObject(item->dispatch());
                    return S_OK;
                }
            return E_INVALIDARG;
        }
        long index = 0;
        if (HRESULT hr = c.longArg(0, index); FAILED(hr)) return hr;
        if (index < 1 || size_t(index) > n) return DISP_E_BADINDEX;
        seComPtrT<Item> item = itemAt(size_t(index - 1));
        c.returnObject(item ? item->dispatch() : nullptr);
        return S_OK;
    }

    HRESULT answerNewEnum(seCallC& c) const {
        if (HRESULT hr = c.needArgs(0, 0); FAILED(hr)) return hr;
        std::vector<seComPtrT<IDispatch>> items;
        for (size_t i = 0, n = self().count(); i < n; ++i)
            if (seComPtrT<Item> item = itemAt(i)) items.emplace_back(item->dispatch());
        seComPtrT<IEnumVARIANT> enumerator = makeItemEnumerator(std::move(items));
        VARIANT v;
        V_VT(&v) = VT_UNKNOWN;
        V_UNKNOWN(&v) = enumerator.get();
        c.returnVariant(v);  // adds the caller's reference
        return S_OK;
    }
};

}  // namespace sestandin
