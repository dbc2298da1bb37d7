/*
 * Reads a part's annotation sets and acts only on face sets. For each face annotation, a record
 * named sys_faceattributecolor collects its r, g and b double properties into a colour. That
 * colour's face style is found or created, and an entry pairs the style with the face at the
 * annotation's point. For a record named sys_faceattributetext, its non-double properties become
 * 3D text attributes, and their coordinate systems are gathered. Entries build up across sets and
 * are applied through the first model's body after each face set. All gathered text systems are
 * grouped once at the end.
 */
#include "annotationSets.h"

#include <cmath>

#include "TeskCadCommLog.h"
#include "blends.h"
#include "featureColors.h"
#include "m3dAnnotation.h"
#include "m3dPart.h"
#include "seLog.h"
#include "solidedge/seDispIds.h"

using seCom::dispatchPtrT;

namespace {

namespace did = solidedge::dispid;
constexpr GUID kIID_FaceStyles = {0xA5E9BF70, 0xA66F, 0x11CE, {0x81, 0x5F, 0x08, 0x00, 0x36, 0x01, 0xE5, 0x04}};
constexpr GUID kIID_FaceStyle = {0x7F5EF5C0, 0xA66F, 0x11CE, {0x81, 0x5F, 0x08, 0x00, 0x36, 0x01, 0xE5, 0x04}};
constexpr GUID kIID_Body = {0x09FCA073, 0xDFBF, 0x11D0, {0xA2, 0x75, 0x08, 0x00, 0x36, 0xC5, 0xED, 0x02}};

std::wstring wide(const _bstr_t& text) {
    const wchar_t* p = text;
    // A null string becomes empty, so a style name read from the document is never null.
    return p ? p : L"";
}

// Class and property names are compared after case folding, so "R" matches "r".
mzComStringC folded(mzComStringC text) {
    text.caseFold();
    return text;
}

// The part document's styles into the map (a name already there keeps its
// style); the count is read anew in every round.
void readFaceStyles(gen3dPartC* part, meta3dComAnnotationSetsC::faceStyleMapT& styles, dispatchPtrT& faceStyles) {
    // faceStyles is fetched anew on every call, but emplace never overwrites, so styles already in
    // the map keep their objects.
    faceStyles = seCom::queryDispatch(seCom::getObject(part->partDocument, did::partStyles::FaceStyles), kIID_FaceStyles);
    seCom::needObject(faceStyles.GetInterfacePtr());
    // The collection is 1-based, and its count is read again each round.
    for (long i = 1; i <= seCom::toLong(seCom::get(faceStyles, did::faceStyles::Count)); ++i) {
        dispatchPtrT style = seCom::queryDispatch(seCom::item(faceStyles, i), kIID_FaceStyle);
        seCom::needObject(style.GetInterfacePtr());
        styles.emplace(wide(seCom::toText(seCom::get(style, did::faceStyle::Name))), style);
    }
}

}  // namespace

void checkAnnotationPlace(const vectorC3d<double>& point, const vectorC3d<double>& normal) {
    const double values[6] = {point.x, point.y, point.z, normal.x, normal.y, normal.z};
    // Six values are checked in one call, and a failure names the place generically, not the
    // single annotation.
    checkFiniteNumbers(values, 6, mzComStringC("ANNOTATIONFACE in ANNOTATIONSETS"));
}

meta3dComAnnotationSetsC::meta3dComAnnotationSetsC() : myMetaComC(m3dAnnotationSetsC::typeKey()) {}

dispatchPtrT meta3dComAnnotationSetsC::findFaceAtAnnotation(dispatchPtrT& model, const vectorC3d<double>& point,
                                                            const vectorC3d<double>& normal) {
    // Uses the same ray search that blends use, so a face is found the same way in both.
    return findFace(model, point, normal);
}

void meta3dComAnnotationSetsC::addColorAnnots(gen3dPartC* part, vectorC3d<double> color, vectorC3d<double> point,
                                              vectorC3d<double> normal, faceStyleMapT& styles,
                                              dispatchPtrT& faceStyles, colorEntryListT& entries) {
    SE_LOG(5000, mzComStringC("Valid face color, search SolidEdge face"));
    // The place is checked before the colour, so a non-finite point fails the build even when the
    // colour would only be skipped.
    checkAnnotationPlace(point, normal);
    // No style can hold a colour that is not a number: it is skipped as a
    // style that cannot be made.
    if (!std::isfinite(color.x) || !std::isfinite(color.y) || !std::isfinite(color.z)) {
        SE_LOG(5000, mzComStringC("Face color is not finite, skipped"));
        return;
    }
    dispatchPtrT face = findFaceAtAnnotation(part->model, point, normal);
    // No face means no entry, and no style is created for this colour.
    if (!face) return;
    SE_LOG(5000, mzComStringC("SolidEdge face found"));
    std::wstring name = wide(faceStyleName(color.x, color.y, color.z));
    dispatchPtrT style;
    // Styles are looked up by the name faceStyleName gives for the three components, so a name
    // already in the map reuses its style.
    auto found = styles.find(name);
    if (found != styles.end()) {
        style = found->second;
    } else {
        SE_LOG(5000, mzComStringC("Stylename not found, create new one"));
        // A new style is added under the colour's name, based on the name of the part's face style
        // 1, and then given the colour.
        dispatchPtrT baseStyle = partFaceStyle(part->partDocument, 1);
        _bstr_t baseName = seCom::toText(seCom::get(baseStyle, did::faceStyle::Name));
        style = seCom::callObject(faceStyles, did::faceStyles::Add, {seCom::bstr(name.c_str()), seCom::bstr(baseName)});
        // If Add returns null, nothing is cached or entered, and the face keeps its style.
        if (style) {
            SE_LOG(5000, mzComStringC("New face style created"));
            setFaceStyleColours(style, color.x, color.y, color.z);
            styles.emplace(name, style);
        }
    }
    if (style) entries.push_back({face, style, name});
}

void meta3dComAnnotationSetsC::applyFaceStyles(gen3dPartC* part, const colorEntryListT& entries) {
    // An empty list returns before the models are touched.
    if (entries.empty()) return;
    dispatchPtrT model = seCom::item(seCom::getObject(part->partDocument, did::partDocument::Models), 1);
    dispatchPtrT body = seCom::queryDispatch(seCom::getObject(model, did::model::Body), kIID_Body);
    seCom::needObject(body.GetInterfacePtr());
    for (const auto& entry : entries) {
        // Each entry gets its own one-element array. The variant takes it over and frees it at the
        // end of each round.
        SAFEARRAY* faces = SafeArrayCreateVector(VT_DISPATCH, 0, 1);
        if (!faces) throw _com_error(E_OUTOFMEMORY);
        _variant_t array;
        V_VT(&array) = VT_ARRAY | VT_DISPATCH;
        V_ARRAY(&array) = faces;
        long first = 0;
        seCom::check(SafeArrayPutElement(faces, &first, entry.face.GetInterfacePtr()));
        // SetFacesStyle is given the count 1, the array and the entry's style.
        seCom::call(body, did::partStyles::SetFacesStyle, {seCom::i4(1), array, seCom::disp(entry.style)});
    }
}

void meta3dComAnnotationSetsC::execute(metaReaderC&, metaTreePtrT node, void* data) {
    logTracedFrameT(__FILE__, __func__, __LINE__, "execute(reader,node,data)", 5000, [&]() {
        metaTreePtrT setsNode = node.getParent();
        if (!setsNode) {
            // An empty node reaches the handler without a child: no sets.
            SE_LOG(5000, mzComStringC("AnnotationSets found: 0"));
            return;
        }
        gen3dPartC* part = partContextOf(data, key);
        m3dAnnotationSetsC sets(setsNode, 0);
        int count = sets.getCount();
        SE_LOG(5000, mzComStringC("AnnotationSets found: ") + mzComStringC::number(count));
        faceStyleMapT styles;
        dispatchPtrT faceStyles;
        colorEntryListT entries;
        std::vector<dispatchPtrT> textSystems;
        const mzComStringC colorName("sys_faceattributecolor"), textName("sys_faceattributetext");
        for (int s = 0; s < count; ++s) {
            // Runs for every set, face set or not, so faceStyles is current before any style is
            // added.
            readFaceStyles(part, styles, faceStyles);
            m3dAnnotationSetC set = sets.getAt(s);
            // Sets with any other key are skipped whole.
            if (!set.keyEquals(mzComStringC("ANNOTATIONSETFACE"))) continue;
            SE_LOG(5000, mzComStringC("AnnotationSet for face found"));
            for (int a = 0; a < set.getCount(); ++a) {
                m3dAnnotationFaceC annotation(set.getAt(a).getTreePtr(), 0);
                double p[3], n[3];
                annotation.getPoint(p);
                annotation.getDirection(n);
                vectorC3d<double> point = vectorOf(p), normal = vectorOf(n), color;
                bool coloured = false;
                mRCClassInstanceC instance = annotation.getClassRecord();
                mzComStringC instanceName = folded(instance.getName());
                mRCClassInstancePropertiesC properties = instance.getProperties();
                // A double property counts only in a colour record; any other property counts only
                // in a text record. So a double in a text record and a non-double in a colour
                // record are both ignored.
                for (int i = 0; i < properties.getCount(); ++i) {
                    mRCClassInstancePropertyC property = properties.getAt(i);
                    if (property.keyEquals(mRCClassInstanceDoublePropertyC::typeKey())) {
                        if (!(instanceName == colorName)) continue;
                        SE_LOG(5000, mzComStringC("Face color found"));
                        mzComStringC component = folded(property.getName());
                        double value = mRCClassInstanceDoublePropertyC(property.getTreePtr(), 0).getValue();
                        // An unknown component name still marks the annotation as coloured, but
                        // changes no component.
                        if (component == mzComStringC("r")) color.x = value;
                        else if (component == mzComStringC("g")) color.y = value;
                        else if (component == mzComStringC("b")) color.z = value;
                        coloured = true;
                    } else if (instanceName == textName) {
                        dispatchPtrT system;
                        // A system is gathered only on result 1 with a non-null system.
                        if (create3DTextAttribute(property, part, point, normal, system) == 1 && system)
                            textSystems.push_back(system);
                    }
                }
                // One colour entry per annotation, made after all its properties are read.
                if (coloured) addColorAnnots(part, color, point, normal, styles, faceStyles, entries);
            }
            // entries is never cleared, so each later face set applies the entries of earlier sets
            // again along with its own.
            applyFaceStyles(part, entries);
        }
        groupPmiCoordinateSystems(part, textSystems);
    });
}
