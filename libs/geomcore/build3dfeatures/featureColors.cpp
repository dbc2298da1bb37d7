#include "featureColors.h"

#include <cmath>
#include <cstdio>

#include "TeskCadCommLog.h"
#include "TeskCadWinCOM.h"
#include "seByName.h"
#include "seLog.h"

using seCom::dispatchPtrT;

namespace {

constexpr DISPID kGetStyle = 24708, kFaceStyles = 24711, kStyleName = 1, kStylesCount = 3, kItem = 0, kAddStyle = 6;
constexpr DISPID kFacesCount = 23, kFaceStyle = 605;
constexpr GUID kIID_FaceStyles = {0xA5E9BF70, 0xA66F, 0x11CE, {0x81, 0x5F, 0x08, 0x00, 0x36, 0x01, 0xE5, 0x04}};
constexpr GUID kIID_FaceStyle = {0x7F5EF5C0, 0xA66F, 0x11CE, {0x81, 0x5F, 0x08, 0x00, 0x36, 0x01, 0xE5, 0x04}};
constexpr GUID kIID_Face = {0x09FCA063, 0xDFBF, 0x11D0, {0xA2, 0x75, 0x08, 0x00, 0x36, 0xC5, 0xED, 0x02}};

_bstr_t styleNameOf(IDispatch* style) { return seCom::toText(seCom::get(style, kStyleName)); }

bool sameText(const _bstr_t& a, const _bstr_t& b) {
    const wchar_t* x = a;
    const wchar_t* y = b;
    return std::wstring(x ? x : L"") == std::wstring(y ? y : L"");
}

}  // namespace

_bstr_t faceStyleName(double red, double green, double blue) {
    wchar_t text[200];
    std::swprintf(text, 200, L"RGB(%f,%f,%f)", red, green, blue);
    return _bstr_t(text);
}

void setFaceStyleColours(IDispatch* style, double red, double green, double blue) {
    for (DISPID id : {DISPID(1610678335), DISPID(1610678331), DISPID(1610678337), DISPID(1610678333)})
        seCom::call(style, id, {seCom::r4(float(red)), seCom::r4(float(green)), seCom::r4(float(blue))});
}

double roundToMultiple(double value, double step) {
    double whole = 0;
    double fraction = std::modf(value / step, &whole);
    if (std::fabs(fraction) >= 0.5) whole += whole < 0 || (whole == 0 && fraction < 0) ? -1 : 1;
    return whole * step;
}

int setFeatureColor(gen3dPartC* part, seFeatureDataC* featureData, vectorC3d<double> color) {
    if (!part || !featureData) return 0;
    _bstr_t name = faceStyleName(color.x, color.y, color.z);
    IDispatch* document = part->partDocument;

    IDispatch* base = nullptr;
    _variant_t out;
    V_VT(&out) = VT_BYREF | VT_DISPATCH;
    V_DISPATCHREF(&out) = &base;
    seCom::call(document, kGetStyle, {seCom::i4(1), out});
    dispatchPtrT baseStyle(base, false);
    seCom::needObject(base);
    _bstr_t baseName = styleNameOf(baseStyle);

    dispatchPtrT style;
    if (sameText(baseName, name)) style = baseStyle;
    dispatchPtrT styles;
    if (!style) {
        styles = seCom::queryDispatch(seCom::getObject(document, kFaceStyles), kIID_FaceStyles);
        seCom::needObject(styles.GetInterfacePtr());
        long count = seCom::toLong(seCom::get(styles, kStylesCount));
        for (long i = 1; i <= count && !style; ++i) {
            dispatchPtrT candidate = seCom::queryDispatch(
                seCom::objectOf(seCom::invoke(styles, kItem, DISPATCH_METHOD | DISPATCH_PROPERTYGET, {seCom::intArg(int(i))})),
                kIID_FaceStyle);
            seCom::needObject(candidate.GetInterfacePtr());
            if (sameText(styleNameOf(candidate), name)) style = candidate;
        }
    }
    if (!style) {
        SE_LOG(5000, mzComStringC("Stylename not found, create new one"));
        style = seCom::callObject(styles, kAddStyle, {seCom::bstr(name), seCom::bstr(baseName)});
        if (style) {
            SE_LOG(5000, mzComStringC("New face style created"));
            setFaceStyleColours(style, color.x, color.y, color.z);
        }
    }
    seCom::needObject(style.GetInterfacePtr());

    TeskCadWin::invokeHelperC helper;
    IDispatch* faceList = nullptr;
    helper.getProperty(featureData->feature.GetInterfacePtr(), "Faces", faceList, 1L);
    dispatchPtrT faces(faceList, false);
    seCom::needObject(faceList);
    long count = seCom::toLong(seCom::get(faces, kFacesCount));
    for (long i = 1; i <= count; ++i) {
        dispatchPtrT face = seCom::queryDispatch(
            seCom::objectOf(seCom::invoke(faces, kItem, DISPATCH_METHOD | DISPATCH_PROPERTYGET, {seCom::intArg(int(i))})), kIID_Face);
        seCom::needObject(face.GetInterfacePtr());
        dispatchPtrT current = seCom::getObject(face, kFaceStyle);
        if (!seByName::sameObject(current, style)) seCom::put(face, kFaceStyle, seCom::disp(style));
    }
    return 1;
}
