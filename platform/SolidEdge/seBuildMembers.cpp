// What the 3D builder sets on documents beside their model (seServices.h
// describes seBuildStateS):
//
// Part documents (synchronous ones, type 8, too): 24753 the modelling mode (get, put); 24724 the section
// view flag (get, put); 5032 is the part family's (sePartFamily.cpp).
// Assembly documents: 24613 recorded only; 24578 the reference planes of
// the assembly (2 count, 0 item; the part's three default frames in a new
// assembly), each with 4 its normal, 5 its root point, 6 an in-plane
// direction (each filling an array by reference) and 8 visible; its 5
// (plane, distance, four optional) adds a parallel plane. The
// model's 47 is the part family's too.
#include "seModel.h"
#include "sePart.h"
#include "seSizeBox.h"
#include "solidedge/seDispIds.h"
#include "solidedge/seIds.h"

namespace sestandin {

namespace did = solidedge::dispid;

namespace {

// A synchronous part (type 8) answers the part members too, its modelling
// mode among them.
bool hasPartBody(const seDocumentC& d) {
    return (hasPartModel(d.type()) && !isAssembly(d)) || d.type() == solidedge::documentTypeSyncPart;
}

// A member of one kind of document; DISP_E_MEMBERNOTFOUND for the others.
seMemberS buildKindMember(const wchar_t* name, DISPID id, WORD kinds, bool (*fits)(const seDocumentC&),
                     std::function<HRESULT(seDocumentC&, seCallC&)> fn, seDeclS decl = {}) {
    return {name, id, kinds, [fits, fn](seObjectC& o, seCallC& c) -> HRESULT {
                seDocumentC& d = docOf(o);
                if (!fits(d)) return DISP_E_MEMBERNOTFOUND;
                return fn(d, c);
            }, std::move(decl)};
}

// The reference planes of an assembly: the default frames until it has
// planes of its own.
std::vector<seRefPlaneS>& assemblyPlanes(seDocumentC& d) {
    auto& planes = d.state().model.refPlanes;
    if (planes.empty()) planes = sePartModelS::defaults().refPlanes;
    return planes;
}

class seAsmRefPlaneC final : public seObjectC {
public:
    seAsmRefPlaneC(seDocumentC* doc, size_t index) : seObjectC(classInfoOf()), doc(doc), index(index) {}
    static const seClassS& classInfoOf() {
        auto frameMember = [](const wchar_t* name, DISPID id, seVec3 seFrameS::*field) {
            return seMemberS{name, id, seMethod, [field](seObjectC& o, seCallC& c) -> HRESULT {
                                 seVec3 v = static_cast<seAsmRefPlaneC&>(o).plane().frame.*field;
                                 return writeArrayArgument(c, 0, {v.x, v.y, v.z});
                             }, declare(L"&r8[]")};
        };
        static const seClassS cls{L"AsmRefPlane", GUID_NULL, {}, {
            frameMember(L"GetNormal", did::asmRefPlane::GetNormal, &seFrameS::n),
            frameMember(L"GetRootPoint", did::asmRefPlane::GetRootPoint, &seFrameS::o),
            frameMember(L"GetU", did::asmRefPlane::GetU, &seFrameS::u),
            {L"Visible", did::asmRefPlane::Visible, seGetPut, [](seObjectC& o, seCallC& c) -> HRESULT {
                 seRefPlaneS& p = static_cast<seAsmRefPlaneC&>(o).plane();
                 if (c.kind == seGet) {
                     c.returnBool(p.visible);
                     return S_OK;
                 }
                 return c.boolValue(p.visible);
             }, declare(L"unconfirmed: = bool")},
        }};
        return cls;
    }
    std::wstring label() const override { return L"AsmRefPlane " + plane().name; }
    seRefPlaneS& plane() const { return assemblyPlanes(*doc)[index]; }
    seDocumentC* doc;
    size_t index;
};

IDispatch* asmPlaneObject(seDocumentC* d, size_t index) {
    return d->cached(L"asmrefplane:" + std::to_wstring(index), [&]() -> seComPtrT<seObjectC> {
        return seComPtrT<seObjectC>::adopt(new seAsmRefPlaneC(d, index));
    });
}

class seAsmRefPlanesC final : public seCollectionT<seAsmRefPlanesC, seObjectC> {
public:
    explicit seAsmRefPlanesC(seDocumentC* doc) : seCollectionT(classInfoOf()), doc(doc) {}
    static const seClassS& classInfoOf() {
        using S = seAsmRefPlanesC;
        static const seClassS cls{L"AsmRefPlanes", GUID_NULL, {}, {
            S::itemMember(0),
            S::countMember(2),
            memberOf<S>(L"AddParallelByDistance", did::asmRefPlanes::AddParallelByDistance, seMethod, &S::addParallel,
                declare(L"unconfirmed: disp, r8, var?, var?, var?, var?")),
        }};
        return cls;
    }
    size_t count() const { return assemblyPlanes(*doc).size(); }
    seComPtrT<seObjectC> at(size_t i) const { return seComPtrT<seObjectC>(seObjectC::fromUnknown(asmPlaneObject(doc, i))); }
    seDocumentC* doc;

private:
    // (plane, distance, four optional): a plane parallel to one of the
    // assembly's at the distance along its normal.
    HRESULT addParallel(seCallC& c) {
        if (HRESULT hr = c.needArgs(2, 6); FAILED(hr)) return hr;
        const VARIANT& a = c.arg(0);
        auto* parent = V_VT(&a) == VT_DISPATCH && V_DISPATCH(&a) ? dynamic_cast<seAsmRefPlaneC*>(seObjectC::fromUnknown(V_DISPATCH(&a)))
                                                                 : nullptr;
        if (!parent || parent->doc != doc) return E_INVALIDARG;
        double distance = 0;
        if (HRESULT hr = geometryArgs(c, {{1, &distance}}); FAILED(hr)) return hr;
        auto& planes = assemblyPlanes(*doc);
        seRefPlaneS plane = planes[parent->index];
        plane.frame.o = plane.frame.o + distance * plane.frame.n;
        seExtentC extent;
        extent.frame(plane.frame);
        if (HRESULT hr = checkGeometry(c, extent, false); FAILED(hr)) return hr;
        plane.name = L"AsmRefPlane_" + std::to_wstring(planes.size() + 1);
        plane.visible = true;
        planes.push_back(plane);
        c.returnObject(asmPlaneObject(doc, planes.size() - 1));
        return S_OK;
    }
};

HRESULT recorded(seDocumentC&, seCallC&) { return S_OK; }

}  // namespace

std::vector<seMemberS> buildDocumentMembers() {
    return joinMembers({
        buildKindMember(L"ModelingMode", did::partDocument::ModelingMode, seGetPut, hasPartBody, [](seDocumentC& d, seCallC& c) -> HRESULT {
            if (c.kind == seGet) {
                c.returnLong(d.services.build.modelingMode);
                return S_OK;
            }
            return c.longValue(d.services.build.modelingMode);
        }, declare(L"unconfirmed: = i4")),
        buildKindMember(L"SectionViewFlag", did::partDocument::SectionViewFlag, seGetPut, hasPartBody, [](seDocumentC& d, seCallC& c) -> HRESULT {
            if (c.kind == seGet) {
                c.returnBool(d.services.build.sectionView);
                return S_OK;
            }
            return c.boolValue(d.services.build.sectionView);
        }, declare(L"unconfirmed: = bool")),
        buildKindMember(L"ActivateAll", did::assemblyDocument::ActivateAll, seMethod, isAssembly, recorded, declare(L"unconfirmed:")),
        buildKindMember(L"AsmRefPlanes", did::assemblyDocument::AsmRefPlanes, seGet, isAssembly, [](seDocumentC& d, seCallC& c) -> HRESULT {
            c.returnObject(d.cached(L"asmrefplanes", [&]() -> seComPtrT<seObjectC> {
                return seComPtrT<seObjectC>::adopt(new seAsmRefPlanesC(&d));
            }));
            return S_OK;
        }, declare(L"unconfirmed:")),
    }, pmiDimensionDocumentMembers());
}


}  // namespace sestandin
