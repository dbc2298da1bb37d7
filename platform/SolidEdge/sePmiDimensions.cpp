// PMI dimensions of parts and assemblies.
//
// PMI object (a part's 24747, an assembly's 24669): 2 the dimension
// collection (interface {630DF5A0-2211-11CE-9B15-08003601CEDF}). The
// collection: 18 its setup object, 19 (setup) a new dimension from what the
// setup holds. The setup: 5 resets it; 3, 4, 10 (Long), 8 (plane), 6 (edge)
// and 12 (VARIANT_BOOL) are kept; 2 (Long index 0 or 1, object, four
// VARIANT_BOOL, three doubles) sets a measured vertex, or a reference to
// one seen through occurrences.
//
// A dimension: 0 its value (the distance of the measured points along the
// setup's edge, the straight distance without one; 0 until both are set),
// 1610694668 deletes it (every later call fails), 42 the setup's edge or
// null, 17602 its plane, 17500 an object answering 7 (Long), 24577 a Long,
// 2 an object keeping 45 (double) and 29 (Long), 12297 the text scale
// (1.0 at first); 10, 11, 14, 17609, 19, 23, 27 and 34 keep what is put.
//
// Assembly documents: 24581 their coordinate systems, the collection of a
// part's 24688.
#include <cmath>
#include <map>

#include "seCollection.h"
#include "seModel.h"
#include "sePart.h"
#include "solidedge/seDispIds.h"
#include "solidedge/seIds.h"

namespace sestandin {

namespace did = solidedge::dispid;

namespace {

// Builds PMI dimension objects for the CAD automation interface. A document's dimension collection
// is fetched from the document's cache under a fixed key, and the collection owns a single setup
// object. The setup's methods fill a setupS record field by field. "Add" copies that record into a
// new dimension numbered by its position, and the dimension works out its value from the two
// measured points and the optional edge. Dimensions and their format and display objects answer
// "kept" members from a per-object map of put values. Deleting a dimension flags it, so that every
// later member call on it fails.
seObjectC* objectOfArg(seCallC& c, size_t i) {
    if (!c.has(i)) return nullptr;
    const VARIANT& v = c.arg(i);
    if ((V_VT(&v) == VT_DISPATCH || V_VT(&v) == VT_UNKNOWN) && V_UNKNOWN(&v)) return seObjectC::fromUnknown(V_UNKNOWN(&v));
    return nullptr;
}

// What the setup object holds.
struct setupS {
    // Each entry is keyed by the DISPID of the setup method that wrote it, so each of the three
    // kind methods overwrites only its own entry. Nothing in this file reads the map back.
    std::map<DISPID, long> kinds;  // 3, 4, 10
    // Set by SetProjected and carried into each dimension, but value() does not read it.
    bool flag12 = false;
    seComPtrT<seObjectC> plane;
    seComPtrT<seObjectC> edge;
    // Filled by SetElement at index 0 or 1. "Add" refuses a setup unless both points and the plane
    // are set.
    seComPtrT<seObjectC> measured[2];
};

// An object keeping what is put into some of its members.
class seKeptValuesC : public seObjectC {
public:
    // The class passed in decides which kept members the object answers: a dimension's, or the
    // format or display class.
    explicit seKeptValuesC(const seClassS& cls) : seObjectC(cls) {}
    // Holds only ids that have been put. A get for an id that is missing answers the member's
    // initial value.
    std::map<DISPID, seVariantC> values;

    // A member that keeps a put value and answers it (or the initial value).
    static seMemberS kept(const wchar_t* name, DISPID id, seVariantC initial, seDeclS decl = {}) {
        // One lambda serves both get and put. The initial value is captured per member, so each
        // member has its own default.
        return {name, id, seGetPut, [id, initial](seObjectC& o, seCallC& c) -> HRESULT {
                    auto& self = static_cast<seKeptValuesC&>(o);
                    // For a deleted dimension this fails every kept member with E_UNEXPECTED.
                    // Format and display objects use the base usable() and always pass.
                    if (HRESULT hr = self.usable(); FAILED(hr)) return hr;
                    if (c.kind == seGet) {
                        auto it = self.values.find(id);
                        c.returnVariant(it == self.values.end() ? initial.ref() : it->second.ref());
                        return S_OK;
                    }
                    // A put with no value returns DISP_E_PARAMNOTFOUND and stores nothing.
                    if (!c.value) return DISP_E_PARAMNOTFOUND;
                    // No type check is made here, so the variant as put is what later gets answer.
                    self.values[id] = seVariantC(derefVariant(*c.value));
                    return S_OK;
                }, std::move(decl)};
    }
    // Overridden by sePmiDimensionC to refuse calls after "Delete".
    virtual HRESULT usable() const { return S_OK; }
};

const seClassS& formatClass() {
    // Offset and Orientation answer 0 until put.
    static const seClassS cls{L"PMIDimensionFormat", GUID_NULL, {}, {
        seKeptValuesC::kept(L"Offset", did::pmiDimensionFormat::Offset, seVariantC::ofDouble(0), declare(L"unconfirmed: = r8")),
        seKeptValuesC::kept(L"Orientation", did::pmiDimensionFormat::Orientation, seVariantC::ofLong(0), declare(L"unconfirmed: = i4")),
    }};
    return cls;
}

const seClassS& displayDataClass() {
    static const seClassS cls{L"PMIDimensionDisplay", GUID_NULL, {}, {
        {L"Kind", did::pmiDimensionDisplay::Kind, seMethod, [](seObjectC&, seCallC& c) -> HRESULT {
             // Answers 0 for every call.
             c.returnLong(0);
             return S_OK;
         }, declare(L"unconfirmed:")},
    }};
    return cls;
}

class sePmiDimensionC final : public seKeptValuesC {
public:
    // The setupS is taken as its own copy, so later calls on the setup object, "Reset" included,
    // do not change this dimension. The objects it points to are still shared.
    sePmiDimensionC(setupS setup, size_t number)
        : seKeptValuesC(classInfoOf()), setup(std::move(setup)), number(number),
          format(seComPtrT<seKeptValuesC>::adopt(new seKeptValuesC(formatClass()))),
          display(seComPtrT<seKeptValuesC>::adopt(new seKeptValuesC(displayDataClass()))) {}
    static const seClassS& classInfoOf();
    std::wstring label() const override { return L"PMIDimension " + std::to_wstring(number); }
    // The flag is never cleared, so once deleted a dimension keeps failing with E_UNEXPECTED.
    HRESULT usable() const override { return deleted ? E_UNEXPECTED : S_OK; }

    // Example: points (0,0,0) and (3,4,0) give 5 with no edge. With an axis edge whose normal is
    // (0,0,2) the unit axis is (0,0,1), giving 0. An axis of (1,0,0) gives 3.
    double value() const {
        seVec3 p[2];
        for (int k = 0; k < 2; ++k)
            if (!setup.measured[k] || !worldPointOf(setup.measured[k].get(), p[k])) return 0;
        seVec3 d = p[1] - p[0];
        seFrameS frame;
        bool axis = false;
        // The edge counts only when geometryFrameOf reports an axis; otherwise the straight length
        // is used. fabs makes the order of the two points irrelevant.
        if (setup.edge && geometryFrameOf(setup.edge.get(), frame, axis) && axis) return std::fabs(dot(d, unit(frame.n)));
        return length(d);
    }

    setupS setup;
    // The dimension's one-based position at the time of "Add", e.g. "PMIDimension 1". Deleted
    // dimensions stay in the collection, so a number is never reused.
    size_t number;
    bool deleted = false;
    seComPtrT<seKeptValuesC> format;
    seComPtrT<seKeptValuesC> display;
};

const seClassS& sePmiDimensionC::classInfoOf() {
    using D = sePmiDimensionC;
    // Answers a null object when pick yields null, e.g. "Edge" when the setup had no axis.
    auto object = [](const wchar_t* name, DISPID id, WORD kinds, std::function<seObjectC*(D&)> pick, seDeclS decl = {}) {
        return seMemberS{name, id, kinds, [pick](seObjectC& o, seCallC& c) -> HRESULT {
                             auto& d = static_cast<D&>(o);
                             if (HRESULT hr = d.usable(); FAILED(hr)) return hr;
                             seObjectC* p = pick(d);
                             c.returnObject(p ? p->dispatch() : nullptr);
                             return S_OK;
                         }, std::move(decl)};
    };
    static const seClassS cls{L"PMIDimension", GUID_NULL, {}, {
        {L"Value", did::pmiDimension::Value, seGet, [](seObjectC& o, seCallC& c) -> HRESULT {
             auto& d = static_cast<D&>(o);
             if (HRESULT hr = d.usable(); FAILED(hr)) return hr;
             c.returnDouble(d.value());
             return S_OK;
         }, declare(L"unconfirmed:")},
        {L"Delete", did::pmiDimension::Delete, seMethod, [](seObjectC& o, seCallC&) -> HRESULT {
             auto& d = static_cast<D&>(o);
             if (HRESULT hr = d.usable(); FAILED(hr)) return hr;
             d.deleted = true;
             return S_OK;
         }, declare(L"unconfirmed:")},
        object(L"Edge", did::pmiDimension::Edge, seGet, [](D& d) { return d.setup.edge.get(); }, declare(L"unconfirmed:")),
        object(L"PMIPlane", did::pmiDimension::PMIPlane, seGet, [](D& d) { return d.setup.plane.get(); }, declare(L"unconfirmed:")),
        object(L"DisplayData", did::pmiDimension::DisplayData, seMethod, [](D& d) { return d.display.get(); }, declare(L"unconfirmed:")),
        object(L"Format", did::pmiDimension::Format, seGet, [](D& d) { return d.format.get(); }, declare(L"unconfirmed:")),
        {L"DisplayKind", did::pmiDimension::DisplayKind, seGet, [](seObjectC& o, seCallC& c) -> HRESULT {
             // Always answers 0 unless the dimension is deleted.
             if (HRESULT hr = static_cast<D&>(o).usable(); FAILED(hr)) return hr;
             c.returnLong(0);
             return S_OK;
         }, declare(L"unconfirmed:")},
        kept(L"TextScale", did::pmiDimension::TextScale, seVariantC::ofDouble(1.0), declare(L"unconfirmed: = r8")),
        kept(L"BreakPosition", did::pmiDimension::BreakPosition, seVariantC::ofLong(0), declare(L"unconfirmed: = i4")),
        kept(L"BreakDistance", did::pmiDimension::BreakDistance, seVariantC::ofDouble(0), declare(L"unconfirmed: = r8")),
        kept(L"Shown", did::pmiDimension::Shown, seVariantC::ofBool(false), declare(L"unconfirmed: = bool")),
        kept(L"TrackDistanceFlag", did::pmiDimension::TrackDistanceFlag, seVariantC::ofBool(true), declare(L"unconfirmed: = bool")),
        kept(L"TrackDistance", did::pmiDimension::TrackDistance, seVariantC::ofDouble(0), declare(L"unconfirmed: = r8")),
        kept(L"PrefixString", did::pmiDimension::PrefixString, seVariantC::ofString(L""), declare(L"unconfirmed: = bstr")),
        kept(L"OverrideString", did::pmiDimension::OverrideString, seVariantC::ofString(L""), declare(L"unconfirmed: = bstr")),
        kept(L"DisplayType", did::pmiDimension::DisplayType, seVariantC::ofLong(0), declare(L"unconfirmed: = i4")),
    }};
    return cls;
}

class sePmiSetupC final : public seObjectC {
public:
    sePmiSetupC() : seObjectC(classInfoOf()) {}
    static const seClassS& classInfoOf();
    setupS setup;
};

const seClassS& sePmiSetupC::classInfoOf() {
    using S = sePmiSetupC;
    // Needs exactly one Long argument and stores it under the method's own DISPID.
    auto kind = [](const wchar_t* name, DISPID id, seDeclS decl = {}) {
        return seMemberS{name, id, seMethod, [id](seObjectC& o, seCallC& c) -> HRESULT {
                             long v = 0;
                             if (HRESULT hr = c.needArgs(1, 1); FAILED(hr)) return hr;
                             if (HRESULT hr = c.longArg(0, v); FAILED(hr)) return hr;
                             static_cast<S&>(o).setup.kinds[id] = v;
                             return S_OK;
                         }, std::move(decl)};
    };
    // Uses a pointer to a setupS member, so SetPlane and SetAxis share this code.
    auto objectKept = [](const wchar_t* name, DISPID id, seComPtrT<seObjectC> setupS::*field, seDeclS decl = {}) {
        return seMemberS{name, id, seMethod, [field](seObjectC& o, seCallC& c) -> HRESULT {
                             // A non-object argument also makes objectOfArg return null, so it
                             // clears the field too.
                             if (HRESULT hr = c.needArgs(1, 1); FAILED(hr)) return hr;
                             // A null object clears it.
                             static_cast<S&>(o).setup.*field = seComPtrT<seObjectC>(objectOfArg(c, 0));
                             return S_OK;
                         }, std::move(decl)};
    };
    static const seClassS cls{L"PMIDimensionSetup", GUID_NULL, {}, {
        {L"Reset", did::pmiDimensionSetup::Reset, seMethod, [](seObjectC& o, seCallC&) -> HRESULT {
             // Replaces the whole record, dropping the plane, edge, points, kinds and flag
             // together.
             static_cast<S&>(o).setup = setupS();
             return S_OK;
         }, declare(L"unconfirmed:")},
        kind(L"SetDimensionType", did::pmiDimensionSetup::SetDimensionType, declare(L"unconfirmed: i4")),
        kind(L"SetMeasureType", did::pmiDimensionSetup::SetMeasureType, declare(L"unconfirmed: i4")),
        kind(L"SetOrientationType", did::pmiDimensionSetup::SetOrientationType, declare(L"unconfirmed: i4")),
        objectKept(L"SetPlane", did::pmiDimensionSetup::SetPlane, &setupS::plane, declare(L"unconfirmed: disp")),
        objectKept(L"SetAxis", did::pmiDimensionSetup::SetAxis, &setupS::edge, declare(L"unconfirmed: disp")),
        {L"SetProjected", did::pmiDimensionSetup::SetProjected, seMethod, [](seObjectC& o, seCallC& c) -> HRESULT {
             if (HRESULT hr = c.needArgs(1, 1); FAILED(hr)) return hr;
             return c.boolArg(0, static_cast<S&>(o).setup.flag12);
         }, declare(L"unconfirmed: bool")},
        {L"SetElement", did::pmiDimensionSetup::SetElement, seMethod, [](seObjectC& o, seCallC& c) -> HRESULT {
             // Needs exactly nine arguments: index, object, four VARIANT_BOOL and three doubles.
             if (HRESULT hr = c.needArgs(9, 9); FAILED(hr)) return hr;
             long index = 0;
             if (HRESULT hr = c.longArg(0, index); FAILED(hr)) return hr;
             seObjectC* element = objectOfArg(c, 1);
             seVec3 ignored;
             // Example: index 2, or an element with no world point, returns E_INVALIDARG and
             // leaves the setup as it was.
             if (index < 0 || index > 1 || !element || !worldPointOf(element, ignored)) return E_INVALIDARG;
             // The four flags and three doubles are only checked for type and then discarded.
             for (size_t k = 2; k < 6; ++k) {
                 bool b = false;
                 if (HRESULT hr = c.boolArg(k, b); FAILED(hr)) return hr;
             }
             for (size_t k = 6; k < 9; ++k) {
                 double d = 0;
                 if (HRESULT hr = c.doubleArg(k, d); FAILED(hr)) return hr;
             }
             // Stored only after every argument has passed, so a failing call keeps the earlier
             // point.
             static_cast<S&>(o).setup.measured[index] = seComPtrT<seObjectC>(element);
             return S_OK;
         }, declare(L"unconfirmed: i4, disp, bool, bool, bool, bool, r8, r8, r8")},
    }};
    return cls;
}

class sePmiDimensionsC final : public seObjectC {
public:
    // Made once with the collection. Every "Setup" get returns this same object.
    sePmiDimensionsC() : seObjectC(classInfoOf()), setupObject(seComPtrT<sePmiSetupC>::adopt(new sePmiSetupC())) {}
    static const seClassS& classInfoOf() {
        using S = sePmiDimensionsC;
        static const seClassS cls{L"PMIDimensions", SolidEdgePart::IID_Dimensions, {}, {
            {L"Setup", did::pmiDimensions::Setup, seGet, [](seObjectC& o, seCallC& c) -> HRESULT {
                 c.returnObject(static_cast<S&>(o).setupObject->dispatch());
                 return S_OK;
             }, declare(L"unconfirmed:")},
            {L"Add", did::pmiDimensions::Add, seMethod, [](seObjectC& o, seCallC& c) -> HRESULT {
                 auto& self = static_cast<S&>(o);
                 if (HRESULT hr = c.needArgs(1, 1); FAILED(hr)) return hr;
                 auto* setup = dynamic_cast<sePmiSetupC*>(objectOfArg(c, 0));
                 // Accepts any sePmiSetupC, not only this collection's own. The plane and both
                 // points are required; the edge is optional.
                 if (!setup || !setup->setup.plane || !setup->setup.measured[0] || !setup->setup.measured[1]) return E_INVALIDARG;
                 // The number is computed before the push, so the first dimension gets 1.
                 self.dimensions.push_back(seComPtrT<sePmiDimensionC>::adopt(new sePmiDimensionC(setup->setup, self.dimensions.size() + 1)));
                 c.returnObject(self.dimensions.back()->dispatch());
                 return S_OK;
             }, declare(L"unconfirmed: disp")},
        }};
        return cls;
    }
    seComPtrT<sePmiSetupC> setupObject;
    // Holds a reference to every dimension added, deleted ones included.
    std::vector<seComPtrT<sePmiDimensionC>> dimensions;
};

// For any document that isn't an assembly the member answers DISP_E_MEMBERNOTFOUND, as if absent.
seMemberS assemblyOnly(const wchar_t* name, DISPID id, IDispatch* (*make)(seDocumentC*), seDeclS decl = {}) {
    return {name, id, seGet, [make](seObjectC& o, seCallC& c) -> HRESULT {
                auto& d = static_cast<seDocumentC&>(o);
                if (!isAssembly(d)) return DISP_E_MEMBERNOTFOUND;
                c.returnObject(make(&d));
                return S_OK;
            }, std::move(decl)};
}

}  // namespace

// docOf maps the owning object to its document. A null result gives E_UNEXPECTED.
std::vector<seMemberS> pmiDimensionMembers(seDocumentC* (*docOf)(seObjectC&)) {
    return {
        {L"PMIDimensions", did::pmi::Dimensions, seGet, [docOf](seObjectC& o, seCallC& c) -> HRESULT {
             seDocumentC* d = docOf(o);
             if (!d) return E_UNEXPECTED;
             // The lambda builds a collection only when the document's cache asks for one under
             // this key.
             c.returnObject(d->cached(L"pmidimensions", []() -> seComPtrT<seObjectC> {
                 return seComPtrT<seObjectC>::adopt(new sePmiDimensionsC());
             }));
             return S_OK;
         }, declare(L"unconfirmed:")},
    };
}

// Both members are assembly-only; a part's PMI comes through pmiDimensionMembers instead.
std::vector<seMemberS> pmiDimensionDocumentMembers() {
    return {
        assemblyOnly(L"PMI", did::assemblyDocument::PMI, &documentPmiObject, declare(L"unconfirmed:")),
        assemblyOnly(L"CoordinateSystems", did::assemblyDocument::CoordinateSystems, &coordinateSystemsObject, declare(L"unconfirmed:")),
    };
}

}  // namespace sestandin
