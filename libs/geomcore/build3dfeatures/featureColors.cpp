/*
 * Gives a built feature's faces a colour through a face style named after its RGB value.
 * setFeatureColor builds that name with faceStyleName and compares it with the document's default
 * style, fetched as kind 1 through partFaceStyle. If they differ, it searches the FaceStyles
 * collection by name. Only when nothing matches does it add a new style derived from the default
 * one and set its four colour members. Each face in the feature's Faces collection then gets the
 * style unless it already has it.
 */
#include "featureColors.h"

#include <cmath>
#include <cstdio>

#include "TeskCadCommLog.h"
#include "seLog.h"
#include "solidedge/seDispIds.h"

using seCom::dispatchPtrT;

namespace {

namespace did = solidedge::dispid;
// Interface IDs for the face style collection, a single face style and a face, used with
// seCom::queryDispatch.
constexpr GUID kIID_FaceStyles = {0xA5E9BF70, 0xA66F, 0x11CE, {0x81, 0x5F, 0x08, 0x00, 0x36, 0x01, 0xE5, 0x04}};
constexpr GUID kIID_FaceStyle = {0x7F5EF5C0, 0xA66F, 0x11CE, {0x81, 0x5F, 0x08, 0x00, 0x36, 0x01, 0xE5, 0x04}};
constexpr GUID kIID_Face = {0x09FCA063, 0xDFBF, 0x11D0, {0xA2, 0x75, 0x08, 0x00, 0x36, 0xC5, 0xED, 0x02}};

_bstr_t styleNameOf(IDispatch* style) { return seCom::toText(seCom::get(style, did::faceStyle::Name)); }

// A null BSTR counts as empty, so two null names match; the comparison is exact and
// case-sensitive.
bool sameText(const _bstr_t& a, const _bstr_t& b) {
    const wchar_t* x = a;
    const wchar_t* y = b;
    return std::wstring(x ? x : L"") == std::wstring(y ? y : L"");
}

}  // namespace

_bstr_t faceStyleName(double red, double green, double blue) {
    wchar_t text[200];
    // "%f" writes six decimals: (1, 0.5, 0) gives "RGB(1.000000,0.500000,0.000000)", so colours
    // equal to six decimals share one style.
    std::swprintf(text, 200, L"RGB(%f,%f,%f)", red, green, blue);
    return _bstr_t(text);
}

void setFaceStyleColours(IDispatch* style, double red, double green, double blue) {
    for (DISPID id : {did::faceStyle::Colour3, did::faceStyle::Colour1, did::faceStyle::Colour4, did::faceStyle::Colour2})
        seCom::call(style, id, {seCom::r4(float(red)), seCom::r4(float(green)), seCom::r4(float(blue))});
}

double roundToMultiple(double value, double step) {
    double whole = 0;
    double fraction = std::modf(value / step, &whole);
    // modf splits the quotient, and a fraction of 0.5 or more moves the whole part away from zero.
    // For 7.5 step 2: 3.75 becomes 4, giving 8. For -1 step 2: the whole part is -0, which is not
    // below 0, so the fraction's sign decides, -0.5 becomes -1, giving -2.
    if (std::fabs(fraction) >= 0.5) whole += whole < 0 || (whole == 0 && fraction < 0) ? -1 : 1;
    return whole * step;
}

dispatchPtrT partFaceStyle(IDispatch* document, long kind) {
    IDispatch* style = nullptr;
    _variant_t out;
    // The out-argument points at the local pointer, so the call writes the style into it.
    V_VT(&out) = VT_BYREF | VT_DISPATCH;
    V_DISPATCHREF(&out) = &style;
    seCom::call(document, did::partStyles::GetStyle, {seCom::i4(kind), out});
    // Adopts the returned reference before needObject can throw, so it is released either way.
    dispatchPtrT owned(style, false);
    seCom::needObject(style);
    return owned;
}

int setFeatureColor(gen3dPartC* part, seFeatureDataC* featureData, vectorC3d<double> color) {
    if (!part || !featureData) return 0;
    _bstr_t name = faceStyleName(color.x, color.y, color.z);
    IDispatch* document = part->partDocument;

    dispatchPtrT baseStyle = partFaceStyle(document, 1);
    _bstr_t baseName = styleNameOf(baseStyle);

    dispatchPtrT style;
    // A default style whose name already matches is used without searching the collection.
    if (sameText(baseName, name)) style = baseStyle;
    dispatchPtrT styles;
    if (!style) {
        styles = seCom::queryDispatch(seCom::getObject(document, did::partStyles::FaceStyles), kIID_FaceStyles);
        seCom::needObject(styles.GetInterfacePtr());
        long count = seCom::toLong(seCom::get(styles, did::faceStyles::Count));
        for (long i = 1; i <= count && !style; ++i) {
            dispatchPtrT candidate = seCom::queryDispatch(
                seCom::itemAt(styles, did::faceStyles::Item, {seCom::intArg(int(i))}),
                kIID_FaceStyle);
            seCom::needObject(candidate.GetInterfacePtr());
            if (sameText(styleNameOf(candidate), name)) style = candidate;
        }
    }
    if (!style) {
        SE_LOG(5000, mzComStringC("Stylename not found, create new one"));
        // Only reached after the search, so styles is set; the new style is named after the colour
        // and derived from the default style's name.
        style = seCom::callObject(styles, did::faceStyles::Add, {seCom::bstr(name), seCom::bstr(baseName)});
        if (style) {
            SE_LOG(5000, mzComStringC("New face style created"));
            setFaceStyleColours(style, color.x, color.y, color.z);
        }
    }
    seCom::needObject(style.GetInterfacePtr());

    // Faces is fetched by name with the argument 1.
    dispatchPtrT faces = seCom::byName::getObject(featureData->feature, L"Faces", {seCom::i4(1)});
    long count = seCom::toLong(seCom::get(faces, did::topologyCollection::Count));
    for (long i = 1; i <= count; ++i) {
        dispatchPtrT face = seCom::queryDispatch(
            seCom::itemAt(faces, did::topologyCollection::Item, {seCom::intArg(int(i))}), kIID_Face);
        seCom::needObject(face.GetInterfacePtr());
        dispatchPtrT current = seCom::getObject(face, did::partStyles::FaceStyle);
        // Written only when the face has a different style object.
        if (!seCom::sameObject(current, style)) seCom::put(face, did::partStyles::FaceStyle, seCom::disp(style));
    }
    return 1;
}
