// The collections of the CAD stand-in: every collection answers Count, Item
// by 1-based index (and by key where it takes keys) and _NewEnum alike, and a
// collection derived from the template adds its own members to the shared
// ones.
#include <windows.h>
#include <ole2.h>

#include <gtest/gtest.h>

#include "dispatchCall.h"
#include "seCollection.h"
#include "seModel.h"
#include "solidedge/seDispIds.h"
#include "standInFixture.h"

using namespace sestandin;
using namespace setest;
namespace did = solidedge::dispid;

namespace {

class Collections : public standInFixtureC {
protected:
    void addAddIn(const wchar_t* classIdText, const wchar_t* progId) {
        seAddInRegistrationS r;
        r.classIdText = classIdText;
        r.progId = progId;
        app->addIns()->add(r);
    }
};

std::wstring labelOf(IUnknown* object) {
    seObjectC* o = seObjectC::fromUnknown(object);
    return o ? o->label() : L"(not a stand-in object)";
}

// The labels _NewEnum's enumerator gives, fetched two at a time.
std::vector<std::wstring> enumerated(IDispatch* collection) {
    seVariantC r;
    EXPECT_EQ(invoke(collection, DISPID_NEWENUM, DISPATCH_METHOD | DISPATCH_PROPERTYGET, {}, r.get()), S_OK);
    EXPECT_EQ(r.vt(), VT_UNKNOWN);
    std::vector<std::wstring> labels;
    if (r.vt() != VT_UNKNOWN || !V_UNKNOWN(r.get())) return labels;
    auto e = seComPtrT<IUnknown>(V_UNKNOWN(r.get())).as<IEnumVARIANT>(IID_IEnumVARIANT);
    if (!e) return {L"(no IEnumVARIANT)"};
    for (;;) {
        VARIANT got[2];
        ULONG fetched = 99;
        HRESULT hr = e->Next(2, got, &fetched);
        EXPECT_LE(fetched, 2u);
        for (ULONG i = 0; i < fetched; ++i) {
            EXPECT_EQ(V_VT(&got[i]), VT_DISPATCH);
            labels.push_back(labelOf(V_DISPATCH(&got[i])));
            VariantClear(&got[i]);
        }
        if (hr != S_OK) {
            EXPECT_EQ(hr, S_FALSE) << "the end of the items";
            break;
        }
    }
    return labels;
}

}  // namespace

TEST_F(Collections, EveryCollectionAnswersCountItemAndEnumerationAlike) {
    auto part = add(L"SolidEdge.PartDocument");
    auto draft = add(L"SolidEdge.DraftDocument");
    addAddIn(L"{11111111-2222-3333-4444-555555555555}", L"First.AddIn");
    addAddIn(L"{66666666-7777-8888-9999-000000000000}", L"Second.AddIn");
    auto sets = getObject(part.get(), did::document::PropertySets);
    auto custom = callObject(sets.get(), did::propertySets::Item, {seVariantC::ofString(L"Custom")});
    for (const wchar_t* name : {L"Alpha", L"Beta", L"Gamma"})
        ASSERT_TRUE(callObject(custom.get(), did::propertySet::Add, {seVariantC::ofString(name), seVariantC::ofLong(1)}));

    struct caseS {
        const char* what;
        seComPtrT<IDispatch> collection;
        DISPID count;
        DISPID item;
        const wchar_t* key;       // a key Item takes, null for a collection by index only
        const wchar_t* keyLabel;  // the item of that key
    } cases[] = {
        {"Documents", docs, did::documents::Count, did::documents::Item, L"part1", L"PartDocument Part1"},
        {"AddIns", getObject(app->dispatch(), did::application::AddIns), did::addIns::Count, did::addIns::Item,
         L"second.addin", L"AddIn {66666666-7777-8888-9999-000000000000}"},
        {"PropertySets", sets, did::propertySets::Count, did::propertySets::Item, L"custom", L"PropertySet Custom"},
        {"PropertySet", custom, did::propertySet::Count, did::propertySet::Item, L"BETA", L"Property Beta"},
        {"UnitsOfMeasure", getObject(part.get(), did::document::UnitsOfMeasure), did::unitsOfMeasure::Count,
         did::unitsOfMeasure::Item, nullptr, nullptr},
        {"Windows", getObject(app->dispatch(), did::application::Windows), did::windows::Count, did::windows::Item,
         nullptr, nullptr},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.what);
        IDispatch* coll = c.collection.get();
        ASSERT_TRUE(coll);
        long n = number(get(coll, c.count));
        ASSERT_GE(n, 2);
        EXPECT_EQ(idOf(coll, L"_newenum"), DISPID_NEWENUM);

        // Enumeration gives the items of Item 1 .. Count, in that order.
        std::vector<std::wstring> byIndex;
        for (long i = 1; i <= n; ++i)
            byIndex.push_back(labelOf(callObject(coll, c.item, {seVariantC::ofLong(i)}).get()));
        EXPECT_EQ(enumerated(coll), byIndex);
        // Item is a method: called as Automation clients call it (a method
        // and a property read at once) it answers like the method.
        seVariantC r;
        ASSERT_EQ(invoke(coll, c.item, DISPATCH_METHOD | DISPATCH_PROPERTYGET, {seVariantC::ofLong(n)}, r.get()), S_OK);
        EXPECT_EQ(labelOf(V_DISPATCH(r.get())), byIndex.back());

        for (long outside : {0L, -1L, n + 1})
            EXPECT_EQ(invoke(coll, c.item, DISPATCH_METHOD, {seVariantC::ofLong(outside)}, r.get()), DISP_E_BADINDEX)
                << outside;
        {
            // Calls off Item's declaration, on purpose: kept out of the run's shapes.
            seShapeProbeC probe;
            EXPECT_EQ(invoke(coll, c.item, DISPATCH_PROPERTYGET, {seVariantC::ofLong(1)}, r.get()), DISP_E_MEMBERNOTFOUND);
            EXPECT_EQ(invoke(coll, c.item, DISPATCH_METHOD, {}, r.get()), DISP_E_BADPARAMCOUNT);
            EXPECT_EQ(invoke(coll, c.item, DISPATCH_METHOD, {seVariantC::ofLong(1), seVariantC::ofLong(1)}, r.get()),
                      DISP_E_BADPARAMCOUNT);
        }
        if (c.key) {
            // A key is found without regard to case; an unknown key is refused.
            EXPECT_EQ(labelOf(callObject(coll, c.item, {seVariantC::ofString(c.key)}).get()), c.keyLabel);
            EXPECT_EQ(invoke(coll, c.item, DISPATCH_METHOD, {seVariantC::ofString(L"no such key")}, r.get()),
                      E_INVALIDARG);
        } else {
            // Without keys a string is an index, as far as it is a number.
            EXPECT_EQ(labelOf(callObject(coll, c.item, {seVariantC::ofString(L"2")}).get()), byIndex[1]);
            EXPECT_EQ(invoke(coll, c.item, DISPATCH_METHOD, {seVariantC::ofString(L"two")}, r.get()),
                      DISP_E_TYPEMISMATCH);
        }
    }
}

TEST_F(Collections, AnEnumeratorIsASnapshotThatSkipsResetsAndClones) {
    add(L"SolidEdge.PartDocument");
    add(L"SolidEdge.AssemblyDocument");
    add(L"SolidEdge.DraftDocument");
    seVariantC r;
    ASSERT_EQ(invoke(docs.get(), DISPID_NEWENUM, DISPATCH_PROPERTYGET, {}, r.get()), S_OK);
    auto e = seComPtrT<IUnknown>(V_UNKNOWN(r.get())).as<IEnumVARIANT>(IID_IEnumVARIANT);
    ASSERT_TRUE(e);
    // Closing a document afterwards does not change what the enumerator gives.
    ASSERT_EQ(invoke(callObject(docs.get(), did::documents::Item, {seVariantC::ofLong(1)}).get(), did::document::Close,
                     DISPATCH_METHOD, {}),
              S_OK);
    EXPECT_EQ(number(get(docs.get(), did::documents::Count)), 2);

    auto next = [](IEnumVARIANT* en, std::wstring& label) {
        VARIANT v;
        HRESULT hr = en->Next(1, &v, nullptr);  // one item needs no count back
        if (hr == S_OK) {
            label = labelOf(V_DISPATCH(&v));
            VariantClear(&v);
        }
        return hr;
    };
    std::wstring label;
    EXPECT_EQ(e->Skip(1), S_OK);
    ASSERT_EQ(next(e.get(), label), S_OK);
    EXPECT_EQ(label, L"AssemblyDocument Assembly1");
    seComPtrT<IEnumVARIANT> copy;
    ASSERT_EQ(e->Clone(copy.put()), S_OK);
    EXPECT_EQ(e->Skip(5), S_FALSE) << "fewer items were left";
    VARIANT none[2];
    ULONG fetched = 7;
    EXPECT_EQ(e->Next(2, none, &fetched), S_FALSE);
    EXPECT_EQ(fetched, 0u);
    EXPECT_EQ(e->Next(2, none, nullptr), E_INVALIDARG) << "more than one item needs the count back";
    // The clone goes on from where the original stood.
    ASSERT_EQ(next(copy.get(), label), S_OK);
    EXPECT_EQ(label, L"DraftDocument Draft1");
    EXPECT_EQ(next(copy.get(), label), S_FALSE);
    EXPECT_EQ(e->Reset(), S_OK);
    ASSERT_EQ(next(e.get(), label), S_OK);
    EXPECT_EQ(label, L"PartDocument Part1") << "the closed document is still in the snapshot";
}

namespace {

// A collection made from the template as a new one would be: buttons kept
// by the collection, keyed by their command id's text, with Application,
// Parent and an Add of its own.
class buttonShelfC final : public seCollectionT<buttonShelfC, seButtonC> {
public:
    explicit buttonShelfC(seApplicationC* app) : seCollectionT(classInfoOf()), app_(app) {}
    static const seClassS& classInfoOf() {
        using S = buttonShelfC;
        static const seClassS cls{L"ButtonShelf",
                                  GUID_NULL,
                                  {},
                                  {
                                      S::itemMember(0, &S::hasKey),
                                      S::countMember(1),
                                      S::applicationMember(2),
                                      S::parentMember(3),
                                      memberOf<S>(L"Add", 4, seMethod, &S::addMember, declare(L"i4")),
                                      S::newEnumMember(),
                                  }};
        return cls;
    }
    size_t count() const { return buttons_.size(); }
    seButtonC* at(size_t index) const { return buttons_[index].get(); }
    IDispatch* applicationObject() const { return app_ ? app_->dispatch() : nullptr; }
    IDispatch* parentObject() const { return app_ ? app_->dispatch() : nullptr; }
    static bool hasKey(const seButtonC& button, const std::wstring& key) {
        return std::to_wstring(button.commandId()) == key;
    }
    void detach() { app_ = nullptr; }

private:
    HRESULT addMember(seCallC& c) {
        long id = 0;
        if (HRESULT hr = c.needArgs(1, 1); FAILED(hr)) return hr;
        if (HRESULT hr = c.longArg(0, id); FAILED(hr)) return hr;
        buttons_.push_back(makeObject<seButtonC>(L"Part", L"Shelf", id));
        c.returnObject(buttons_.back()->dispatch());
        return S_OK;
    }
    seApplicationC* app_;
    std::vector<seComPtrT<seButtonC>> buttons_;
};

}  // namespace

TEST_F(Collections, ADerivedCollectionAddsItsOwnMembersToTheSharedOnes) {
    auto shelf = makeObject<buttonShelfC>(app.get());
    IDispatch* s = shelf->dispatch();
    for (long id : {7001, 7002})
        ASSERT_TRUE(callObject(s, idOf(s, L"Add"), {seVariantC::ofLong(id)}));
    EXPECT_EQ(number(get(s, idOf(s, L"Count"))), 2);
    EXPECT_EQ(labelOf(callObject(s, 0, {seVariantC::ofString(L"7002")}).get()), L"CommandBarButton 7002");
    EXPECT_EQ(labelOf(callObject(s, 0, {seVariantC::ofLong(1)}).get()), L"CommandBarButton 7001");
    EXPECT_EQ(enumerated(s), (std::vector<std::wstring>{L"CommandBarButton 7001", L"CommandBarButton 7002"}));
    EXPECT_EQ(getObject(s, idOf(s, L"Application")).get(), app->dispatch());
    EXPECT_EQ(getObject(s, idOf(s, L"Parent")).get(), app->dispatch());

    // Detached, the collection no longer reaches its owners.
    shelf->detach();
    seVariantC r;
    EXPECT_EQ(invoke(s, 2, DISPATCH_PROPERTYGET, {}, r.get()), E_UNEXPECTED);
    EXPECT_EQ(invoke(s, 3, DISPATCH_PROPERTYGET, {}, r.get()), E_UNEXPECTED);
    {
        seShapeProbeC probe;  // off Count's declaration on purpose
        EXPECT_EQ(invoke(s, 1, DISPATCH_PROPERTYPUT, {seVariantC::ofLong(3)}), DISP_E_MEMBERNOTFOUND)
            << "Count is read-only";
    }
    // So do the collections of a shut-down application.
    auto addIns = getObject(app->dispatch(), did::application::AddIns);
    app->shutdown();
    EXPECT_EQ(invoke(docs.get(), did::documents::Application, DISPATCH_PROPERTYGET, {}, r.get()), E_UNEXPECTED);
    EXPECT_EQ(invoke(addIns.get(), did::addIns::Application, DISPATCH_PROPERTYGET, {}, r.get()), E_UNEXPECTED);
    EXPECT_EQ(number(get(docs.get(), did::documents::Count)), 0);
}
