/*
 * Serves a draft document's sheet over dispatch. ActiveSheet makes a sheet, which hands out its
 * setup, its groups and one element collection per kind, and each Add appends to the document's
 * draft state. Every object here is a thin view holding its document and an index, never data of
 * its own, so elements, styles and groups find their data by position in the state's vectors at
 * each call. The second half provides the installation data object: a custom interface with one
 * working call, a static class factory, and the registry keys and class object registration that
 * let COM create it.
 */
#include "seDraft.h"

#include <cmath>

#include "seModel.h"
#include "seSizeBox.h"
#include "solidedge/seDispIds.h"
#include "solidedge/seIds.h"
#include "solidedge/seInterfaces.h"

namespace sestandin {

namespace did = solidedge::dispid;

namespace {

// The kinds of element, with the number of doubles their Add takes and the
// position of the Long orientation among them (-1 for none).
struct elementKindS {
    const wchar_t* kind;
    const wchar_t* collection;
    DISPID sheetId;
    DISPID groupId;
    size_t arguments;
    // Index of the Add argument that is read as a Long; the ellipse and the elliptic arc both use
    // position 5.
    int orientationAt;
};
// Indexed by the kind number that seDraftElementsC and elementCollectionMembers hold, so the order
// here fixes which collection each index means.
const elementKindS elementKinds[] = {
    {L"line", L"Lines2d", did::sheet::Lines2d, did::draftGroup::Lines2d, 4, -1},
    {L"circle", L"Circles2d", did::sheet::Circles2d, did::draftGroup::Circles2d, 3, -1},
    {L"arc", L"Arcs2d", did::sheet::Arcs2d, did::draftGroup::Arcs2d, 6, -1},
    {L"ellipse", L"Ellipses2d", did::sheet::Ellipses2d, did::draftGroup::Ellipses2d, 6, 5},
    {L"ellipticarc", L"EllipticArcs2d", did::sheet::EllipticArcs2d, did::draftGroup::EllipticArcs2d, 8, 5},
};

// Every view below reaches its data through this, so a change made through one object is seen
// through any other object of the same document.
seDraftS& draftOf(const seComPtrT<seDocumentC>& doc) { return doc->state().draft; }

// What a kind's Add declares: its doubles, the orientation a Long.
seDeclS addDeclaration(const elementKindS& kind) {
    // For a line the loop yields "unconfirmed: r8, r8, r8, r8"; for an ellipse the sixth entry
    // (index 5) becomes " i4" instead.
    std::wstring text = L"unconfirmed:";
    for (size_t i = 0; i < kind.arguments; ++i)
        text += std::wstring(i ? L"," : L"") + (int(i) == kind.orientationAt ? L" i4" : L" r8");
    return declare(text.c_str());
}

// The line style of one element: 10 its name.
class seStyleC final : public seObjectC {
public:
    seStyleC(seDocumentC* doc, size_t element) : seObjectC(classInfoOf()), doc_(doc), element_(element) {}
    static const seClassS& classInfoOf() {
        static const seClassS cls{L"GeometryStyle2d", GUID_NULL, {}, {
            {L"LinearName", did::geometryStyle::LinearName, seGetPut, [](seObjectC& o, seCallC& c) -> HRESULT {
                 auto& s = as<seStyleC>(o);
                 // The element is looked up by index at each call rather than held, so get and put
                 // act on the current state entry.
                 std::wstring& style = draftOf(s.doc_).elements[s.element_].style;
                 if (c.kind == seGet) {
                     c.returnString(style);
                     return S_OK;
                 }
                 // A put passes the stored style string itself to c.stringValue, so the value is
                 // meant to land in the document state, not in this object.
                 return c.stringValue(style);
             }, declare(L"unconfirmed: = bstr")},
        }};
        return cls;
    }

private:
    seComPtrT<seDocumentC> doc_;
    size_t element_;
};

// One element: 1 its style object.
class seDraftElementC final : public seObjectC {
public:
    seDraftElementC(seDocumentC* doc, size_t element) : seObjectC(classInfoOf()), doc_(doc), element_(element) {}
    static const seClassS& classInfoOf() {
        static const seClassS cls{L"Element2d", GUID_NULL, {}, {
            {L"Style", did::draftElement::Style, seGet, [](seObjectC& o, seCallC& c) -> HRESULT {
                 auto& e = as<seDraftElementC>(o);
                 // Each read makes a new style object for the same element index; nothing is
                 // cached.
                 seComPtrT<seStyleC> style = makeObject<seStyleC>(e.doc_.get(), e.element_);
                 c.returnObject(style->dispatch());
                 return S_OK;
             }, declare(L"unconfirmed:")},
        }};
        return cls;
    }
    // The label counts from 1: the element at index 0 reads "Element2d 1".
    std::wstring label() const override { return L"Element2d " + std::to_wstring(element_ + 1); }

private:
    seComPtrT<seDocumentC> doc_;
    size_t element_;
};

// The collection of one kind of element on the sheet or on a group: 100
// adds one.
class seDraftElementsC final : public seObjectC {
public:
    seDraftElementsC(seDocumentC* doc, size_t kind, long group)
        : seObjectC(classOf(kind)), doc_(doc), kind_(kind), group_(group) {}

    static const seClassS& classOf(size_t kind) {
        // Built once, on first use, with one class per entry of elementKinds, so classOf needs a
        // kind below that count.
        static const std::vector<seClassS> classes = [] {
            std::vector<seClassS> all;
            for (size_t k = 0; k < sizeof elementKinds / sizeof elementKinds[0]; ++k)
                all.push_back(seClassS{elementKinds[k].collection, GUID_NULL, {}, {
                    {L"Add", did::elements2d::Add, seMethod, [](seObjectC& o, seCallC& c) { return as<seDraftElementsC>(o).add(c); },
                     addDeclaration(elementKinds[k])},
                    {L"Count", did::groups::Count, seGet, [](seObjectC& o, seCallC& c) -> HRESULT {
                         auto& list = as<seDraftElementsC>(o);
                         long n = 0;
                         for (const auto& e : draftOf(list.doc_).elements)
                             if (e.group == list.group_ && e.kind == elementKinds[list.kind_].kind) ++n;
                         c.returnLong(n);
                         return S_OK;
                     }, declare(L"unconfirmed:")},
                }});
            return all;
        }();
        return classes[kind];
    }

private:
    HRESULT add(seCallC& c) {
        const elementKindS& kind = elementKinds[kind_];
        // Exactly the kind's number of arguments is accepted, no more and no fewer.
        if (HRESULT hr = c.needArgs(kind.arguments, kind.arguments); FAILED(hr)) return hr;
        // The element is built whole before it is appended, so a failing argument leaves the
        // drawing unchanged.
        seDraftElementS e;
        e.kind = kind.kind;
        e.group = group_;
        for (size_t i = 0; i < kind.arguments; ++i) {
            double v = 0;
            if (int(i) == kind.orientationAt) {
                long orientation = 0;
                if (HRESULT hr = c.longArg(i, orientation); FAILED(hr)) return hr;
                // The orientation is kept among the numbers as a double, e.g. 1 becomes 1.0 at
                // position 5.
                v = double(orientation);
            } else if (HRESULT hr = variantToDouble(*c.args[i], v); FAILED(hr)) {
                return hr;
            } else if (!std::isfinite(v)) {
                // A drawing keeps no number that is not finite either.
                return refuseNotFiniteArg(c, i);
            }
            e.numbers.push_back(v);
        }
        seDraftS& draft = draftOf(doc_);
        draft.elements.push_back(e);
        // The new element is the last of the vector, so its index is size() - 1.
        seComPtrT<seDraftElementC> element = makeObject<seDraftElementC>(doc_.get(), draft.elements.size() - 1);
        c.returnObject(element->dispatch());
        return S_OK;
    }

    seComPtrT<seDocumentC> doc_;
    size_t kind_;
    long group_;
};

// The element collections of a holder (sheet or group), by its ids.
template <class Holder>
std::vector<seMemberS> elementCollectionMembers(bool ofGroup) {
    // Holder needs a public doc and a group() method; seGroupC and seSheetC supply both, which is
    // why their doc is public.
    std::vector<seMemberS> members;
    // k is captured by value, so each member keeps its own kind index.
    for (size_t k = 0; k < sizeof elementKinds / sizeof elementKinds[0]; ++k)
        members.push_back({elementKinds[k].collection, ofGroup ? elementKinds[k].groupId : elementKinds[k].sheetId, seGet,
                           [k](seObjectC& o, seCallC& c) -> HRESULT {
                               auto& h = as<Holder>(o);
                               // The collection takes the holder's group, -1 for the sheet, so its
                               // Add files new elements under that holder.
                               seComPtrT<seDraftElementsC> list = makeObject<seDraftElementsC>(h.doc.get(), k, h.group());
                               c.returnObject(list->dispatch());
                               return S_OK;
                           }, declare(L"unconfirmed:")});
    return members;
}

class seGroupC final : public seObjectC {
public:
    // index is the group's position in the draft's groups vector.
    seGroupC(seDocumentC* doc, long index) : seObjectC(classInfoOf()), doc(doc), index_(index) {}
    static const seClassS& classInfoOf() {
        static const seClassS cls{L"Group", GUID_NULL, {}, elementCollectionMembers<seGroupC>(true)};
        return cls;
    }
    long group() const { return index_; }
    // The label uses the group's name by its index; names need not be unique.
    std::wstring label() const override { return L"Group " + draftOf(doc).groups[size_t(index_)]; }
    seComPtrT<seDocumentC> doc;

private:
    long index_;
};

// The groups of the sheet: 100 (name) makes one.
class seGroupsC final : public seObjectC {
public:
    explicit seGroupsC(seDocumentC* doc) : seObjectC(classInfoOf()), doc_(doc) {}
    static const seClassS& classInfoOf() {
        static const seClassS cls{L"Groups", SolidEdgeDraft::IID_Groups, {}, {
            {L"Add", did::groups::Add, seMethod, [](seObjectC& o, seCallC& c) -> HRESULT {
                 auto& g = as<seGroupsC>(o);
                 if (HRESULT hr = c.needArgs(1, 1); FAILED(hr)) return hr;
                 std::wstring name;
                 if (HRESULT hr = c.stringArg(0, name); FAILED(hr)) return hr;
                 seDraftS& draft = draftOf(g.doc_);
                 // Names are appended without a check, so two groups may share a name; each group
                 // is known by its position.
                 draft.groups.push_back(name);
                 seComPtrT<seGroupC> group = makeObject<seGroupC>(g.doc_.get(), long(draft.groups.size() - 1));
                 c.returnObject(group->dispatch());
                 return S_OK;
             }, declare(L"unconfirmed: bstr")},
            {L"Count", did::groups::Count, seGet, [](seObjectC& o, seCallC& c) -> HRESULT {
                 c.returnLong(long(draftOf(as<seGroupsC>(o).doc_).groups.size()));
                 return S_OK;
             }},
        }};
        return cls;
    }

private:
    seComPtrT<seDocumentC> doc_;
};

// The sheet's setup: 13 its width, 11 its height.
class seSheetSetupC final : public seObjectC {
public:
    explicit seSheetSetupC(seDocumentC* doc) : seObjectC(classInfoOf()), doc_(doc) {}
    static const seClassS& classInfoOf() {
        // extent makes one get/put member for a double field of seDraftS, chosen by pointer to
        // member, so width and height share one handler.
        auto extent = [](const wchar_t* name, DISPID id, double seDraftS::*field, seDeclS decl = {}) {
            return seMemberS{name, id, seGetPut, [field](seObjectC& o, seCallC& c) -> HRESULT {
                                 seDraftS& draft = draftOf(as<seSheetSetupC>(o).doc_);
                                 if (c.kind == seGet) {
                                     c.returnDouble(draft.*field);
                                     return S_OK;
                                 }
                                 // A put goes through c.doubleValue with the draft's own field.
                                 return c.doubleValue(draft.*field);
                             }, std::move(decl)};
        };
        static const seClassS cls{L"SheetSetup", GUID_NULL, {}, {
            extent(L"SheetWidth", did::sheetSetup::SheetWidth, &seDraftS::sheetWidth, declare(L"unconfirmed:")),
            extent(L"SheetHeight", did::sheetSetup::SheetHeight, &seDraftS::sheetHeight, declare(L"unconfirmed:")),
        }};
        return cls;
    }

private:
    seComPtrT<seDocumentC> doc_;
};

class seSheetC final : public seObjectC {
public:
    explicit seSheetC(seDocumentC* doc) : seObjectC(classInfoOf()), doc(doc) {}
    static const seClassS& classInfoOf() {
        // joinMembers combines the setup and groups members with the sheet's element collections,
        // whose group is -1 (see group()).
        static const seClassS cls{L"Sheet", GUID_NULL, {}, joinMembers({
            {L"SheetSetup", did::sheet::SheetSetup, seGet, [](seObjectC& o, seCallC& c) -> HRESULT {
                 seComPtrT<seSheetSetupC> setup = makeObject<seSheetSetupC>(as<seSheetC>(o).doc.get());
                 c.returnObject(setup->dispatch());
                 return S_OK;
             }, declare(L"unconfirmed:")},
            {L"Groups", did::sheet::Groups, seGet, [](seObjectC& o, seCallC& c) -> HRESULT {
                 seComPtrT<seGroupsC> groups = makeObject<seGroupsC>(as<seSheetC>(o).doc.get());
                 c.returnObject(groups->dispatch());
                 return S_OK;
             }, declare(L"unconfirmed:")},
        }, elementCollectionMembers<seSheetC>(false))};
        return cls;
    }
    long group() const { return -1; }
    seComPtrT<seDocumentC> doc;
};

// --- Installation data ------------------------------------------------------------------

class seInstallDataC final : public seObjectC, public SolidEdgeFramework::ISEInstallData {
public:
    seInstallDataC() : seObjectC(classInfoOf()) {}
    static const seClassS& classInfoOf() {
        // The interface id is answered with the custom interface (queryCustom),
        // not with the dispatch interface.
        static const seClassS cls{L"InstallData", GUID_NULL, {}, {}};
        return cls;
    }
    // All three IUnknown calls go to seObjectC, so the custom and dispatch interfaces share one
    // reference count and one identity.
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** out) override { return seObjectC::QueryInterface(iid, out); }
    ULONG STDMETHODCALLTYPE AddRef() override { return seObjectC::AddRef(); }
    ULONG STDMETHODCALLTYPE Release() override { return seObjectC::Release(); }
    // The slots before GetLanguageID answer E_NOTIMPL.
    HRESULT STDMETHODCALLTYPE reserved3() override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE reserved4() override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE reserved5() override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE reserved6() override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE reserved7() override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE reserved8() override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE reserved9() override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE reserved10() override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE reserved11() override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE reserved12() override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE reserved13() override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE reserved14() override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE reserved15() override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE GetLanguageID(unsigned long* languageId) override {
        // Recorded in the journal as vtable slot 16.
        seVtableCallC call(*this, L"GetLanguageID", 16, {});
        if (!languageId) return call.done(E_POINTER);
        // An injected failure answers its own HRESULT when its mode is hresult and E_FAIL for any
        // other mode, leaving *languageId untouched.
        if (call.injected()) return call.done(call.failure().mode == seFailureS::modeE::hresult ? call.failure().hr : E_FAIL);
        *languageId = installDataState().languageId;
        // Success is journaled with the id as text, e.g. "1033" for the default state.
        return call.done(S_OK, std::to_wstring(*languageId));
    }

protected:
    void* queryCustom(REFIID iid) override {
        if (!IsEqualIID(iid, SolidEdgeFramework::IID_InstallData)) return nullptr;
        // The reference is taken before the interface pointer is handed out, as QueryInterface
        // requires.
        seObjectC::AddRef();
        return static_cast<SolidEdgeFramework::ISEInstallData*>(this);
    }
};

class seInstallDataFactoryC final : public IClassFactory {
public:
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** out) override {
        if (!out) return E_POINTER;
        *out = nullptr;
        if (!IsEqualIID(iid, IID_IUnknown) && !IsEqualIID(iid, IID_IClassFactory)) return E_NOINTERFACE;
        *out = static_cast<IClassFactory*>(this);
        return S_OK;
    }
    // The factory is one static object, so no reference count is kept and these return fixed
    // numbers.
    ULONG STDMETHODCALLTYPE AddRef() override { return 2; }
    ULONG STDMETHODCALLTYPE Release() override { return 1; }
    HRESULT STDMETHODCALLTYPE CreateInstance(IUnknown* outer, REFIID iid, void** out) override {
        if (!out) return E_POINTER;
        *out = nullptr;
        if (outer) return CLASS_E_NOAGGREGATION;
        // Checked at each creation, so clearing available after registration makes later creations
        // fail.
        if (!installDataState().available) return CLASS_E_CLASSNOTAVAILABLE;
        seComPtrT<seInstallDataC> object = makeObject<seInstallDataC>();
        // The requested interface is taken from the dispatch; the local pointer's own reference
        // ends with this call, leaving the caller's.
        return object->dispatch()->QueryInterface(iid, out);
    }
    HRESULT STDMETHODCALLTYPE LockServer(BOOL) override { return S_OK; }
};

seInstallDataFactoryC installDataFactory;
DWORD installDataCookie = 0;

HRESULT writeClassKey(const std::wstring& key, const std::wstring& value) {
    HKEY h = nullptr;
    // Creates the key under HKEY_CLASSES_ROOT or opens it when present, so registering again
    // overwrites the value.
    LONG r = RegCreateKeyExW(HKEY_CLASSES_ROOT, key.c_str(), 0, nullptr, 0, KEY_WRITE, nullptr, &h, nullptr);
    if (r != ERROR_SUCCESS) return HRESULT_FROM_WIN32(r);
    // Sets the key's default value; the size counts the terminating null, e.g. 5 characters give
    // 12 bytes.
    r = RegSetValueExW(h, nullptr, 0, REG_SZ, reinterpret_cast<const BYTE*>(value.c_str()),
                       DWORD((value.size() + 1) * sizeof(wchar_t)));
    RegCloseKey(h);
    // ERROR_SUCCESS turns into S_OK.
    return HRESULT_FROM_WIN32(r);
}

}  // namespace

std::vector<seMemberS> draftDocumentMembers() {
    return {
        {L"ActiveSheet", did::draftDocument::ActiveSheet, seGet, [](seObjectC& o, seCallC& c) -> HRESULT {
             auto& doc = as<seDocumentC>(o);
             // The member sits on every document class, so a document that is not a draft answers
             // as if it did not exist.
             if (doc.type() != solidedge::documentTypeDraft) return DISP_E_MEMBERNOTFOUND;
             // A new sheet object is made for each call.
             seComPtrT<seSheetC> sheet = makeObject<seSheetC>(&doc);
             c.returnObject(sheet->dispatch());
             return S_OK;
         }, declare(L"unconfirmed:")},
    };
}

seInstallDataStateS& installDataState() {
    // One state for the process, made on the first call; tests and the host change it through the
    // returned reference.
    static seInstallDataStateS state;
    return state;
}

HRESULT registerInstallDataClass() {
    wchar_t text[64] = {0};
    // 64 characters hold the braced GUID text with room to spare.
    StringFromGUID2(solidedge::CLSID_InstallData, text, 64);
    std::wstring progId = solidedge::progIdInstallData;
    // The program id's CLSID key is written first, then the class id's ProgID key; the first
    // failure stops registration.
    if (HRESULT hr = writeClassKey(progId + L"\\CLSID", text); FAILED(hr)) return hr;
    if (HRESULT hr = writeClassKey(L"CLSID\\" + std::wstring(text) + L"\\ProgID", progId); FAILED(hr))
        return hr;
    // The keys are rewritten on each call, but the class object is registered only once until it
    // is revoked.
    if (installDataCookie) return S_OK;
    return CoRegisterClassObject(solidedge::CLSID_InstallData, &installDataFactory, CLSCTX_INPROC_SERVER | CLSCTX_LOCAL_SERVER,
                                 REGCLS_MULTIPLEUSE, &installDataCookie);
}

void revokeInstallDataClass() {
    // Without a registration nothing happens; clearing the cookie lets registerInstallDataClass
    // register again, while the registry keys stay.
    if (!installDataCookie) return;
    CoRevokeClassObject(installDataCookie);
    installDataCookie = 0;
}

}  // namespace sestandin
