/*
 * Builds a part's extruded and revolved body features through the CAD system's automation
 * interface, from the BASE and CUT items of the build tree. Each handler's execute passes the
 * item's parent node to buildBodyFeature. That function checks the item's numbers are finite and
 * dispatches to buildExtrudeFeat or buildRotateFeat; after a base feature it clears the part's
 * noModelYet flag, then builds the threads. Both builders use featureStartS to find the sketch
 * record and gather its profiles, then pass one long positional argument list. A part's first
 * feature goes through the Models collection and sets actPart->model; later features are added to
 * the model's protrusion or cutout collection and their status is checked. recordFeature then
 * stores the feature in the part context and, under the "adjustable" creation option, binds its
 * driving dimension to a part variable through makeFeatureAdjustable.
 */
#include "bodyFeatures.h"

#include <cmath>
#include <numbers>

#include "TeskCadCommLog.h"
#include "featureHandlers.h"
#include "m3dPart.h"
#include "mDocumentCreationOptions.h"
#include "seErrors.h"
#include "seLog.h"
#include "solidedge/seDispIds.h"
#include "solidedge/seIds.h"

using seCom::dispatchPtrT;

namespace {

namespace did = solidedge::dispid;

// Interface IDs passed to seCom::queryDispatch for the variables collection, the list a variable
// query returns, a single variable and a dimension, so the dispids used after each query apply to
// that interface.
constexpr GUID kIID_Variables = {0x7647EDC6, 0x19D6, 0x11CF, {0xBC, 0xFB, 0x08, 0x00, 0x36, 0x8A, 0x11, 0x02}};
constexpr GUID kIID_VariableList = {0x1033E6A2, 0x2F02, 0x11CF, {0xBD, 0x0C, 0x08, 0x00, 0x36, 0x8A, 0x11, 0x02}};
constexpr GUID kIID_Variable = {0x7647EDC3, 0x19D6, 0x11CF, {0xBC, 0xFB, 0x08, 0x00, 0x36, 0x8A, 0x11, 0x02}};
constexpr GUID kIID_Dimension = {0x3F12B760, 0x2211, 0x11CE, {0x9B, 0x15, 0x08, 0x00, 0x36, 0x01, 0xCE, 0xDF}};

// A VARIANT holding a null dispatch pointer, used for each optional object argument of the feature
// calls.
_variant_t nullObject() { return seCom::disp(nullptr); }

// Exchanges the side codes 1 and 2, and 4 and 5, and leaves every other value as it is: swapped(4)
// is 5 and swapped(13) is 13. Applying it twice gives the input back, which the draft side relies
// on.
long swapped(long side) { return side == 1 ? 2 : side == 2 ? 1 : side == 4 ? 5 : side == 5 ? 4 : side; }

// Element count of a one-dimensional array from its bounds. An empty vector from collectProfiles
// has bounds 0 and -1, so it gives 0.
long profileCount(SAFEARRAY* array) {
    long lower = 0, upper = -1;
    seCom::check(SafeArrayGetLBound(array, 1, &lower));
    seCom::check(SafeArrayGetUBound(array, 1, &upper));
    return upper - lower + 1;
}

// Only the yes or no answer of getSingleCircleProfile is needed, so both output pointers are null.
bool singleCircle(seSketchDataC* sketch) { return getSingleCircleProfile(*sketch, nullptr, nullptr) != 0; }

// Throws errorC with text unless the feature's Status reads featureStatusOk; the missing argument
// fills the property's optional parameter.
void checkStatus(IDispatch* feature, const mzComStringC& text) {
    if (seCom::toLong(seCom::get(feature, did::feature::Status, {seCom::missing()})) != solidedge::featureStatusOk) throw errorC(text);
}

// First item of a collection (items are 1-based), or an empty pointer when Count is 0.
dispatchPtrT firstItem(IDispatch* collection) {
    if (seCom::toLong(seCom::get(collection, did::features::Count)) == 0) return {};
    return seCom::item(collection, 1);
}

// The record of the new feature, its dimensions and, when asked, the bound
// driving dimension.
void recordFeature(gen3dPartC* part, m3dFeatBodyC& node, const dispatchPtrT& feature, int makeAdjustable,
                   double value) {
    // The record is keyed by the build node, so findFeatureData and buildFeatureThreads can reach
    // this feature later.
    seFeatureDataC* record = part->addFeatureData(node);
    record->feature = seCom::queryDispatch(feature, IID_IDispatch);
    long unused = 0;
    seCom::safeArrayOwnerS dimensions;
    // Dimensions fills a count, which is ignored, and an array of dimension objects;
    // safeArrayOwnerS holds the array, so it is freed when this function returns.
    seCom::call(feature, did::feature::Dimensions, {seCom::longRef(&unused), seCom::objectArrayRef(&dimensions.array)});
    // The extent's tree node is the driving value that makeFeatureAdjustable looks up among the
    // part's expression references.
    if (makeAdjustable) makeFeatureAdjustable(part, node.getExtent().getTreePtr(), dimensions.array, value);
}

int adjustableOption(gen3dPartC* part) {
    // Missing setting reads 0, so features are bound to variables only when the option is set.
    return part->getCreationOptions().getSetting(mzComStringC("adjustable"), 0).getInt(0);
}

void buildBodyFeature(metaTreePtrT node, void* data, const mzComStringC& key, int isBaseFeature) {
    // The handler runs on a child of the feature item; the item itself is the parent, and with no
    // parent nothing is built.
    metaTreePtrT featureNode = node.getParent();
    if (!featureNode) return;
    gen3dPartC* part = partContextOf(data, key);
    int makeAdjustable = adjustableOption(part);
    m3dFeatBodyC body(featureNode, 0);
    mzComStringC item = itemText(key, body.getName());
    // Any body that is not an extrusion is built as a revolution.
    if (body.isExtrude()) {
        m3dFeatExtrudeC extrusion(featureNode, 0);
        const double numbers[2] = {extrusion.getFirstParam(), extrusion.getDraftAngle()};
        // The numbers are checked before any CAD call, so a bad item fails with its own item text
        // and leaves the model unchanged.
        checkFiniteNumbers(numbers, 2, item);
        buildExtrudeFeat(extrusion, part, isBaseFeature, makeAdjustable);
    } else {
        m3dFeatRotateC revolution(featureNode, 0);
        const double angle = revolution.getFirstParam();
        checkFiniteNumbers(&angle, 1, item);
        buildRotateFeat(revolution, part, isBaseFeature, makeAdjustable);
    }
    // Only a base feature clears the flag. A cut built first leaves it set, so the next extrusion
    // still goes through the model-creating branch.
    if (isBaseFeature) part->noModelYet = 0;
    // Runs after recordFeature has added this feature's record, which the threads are built on.
    buildFeatureThreads(part, body);
}

// What both builders start with: the feature's names, its sketch record
// (errorC with the unknown-sketch text when there is none) and the
// sketch's profiles.
struct featureStartS {
    mzComStringC name, used;
    seSketchDataC* sketch = nullptr;
    seCom::safeArrayOwnerS profiles;
    long count = 0;
    bool reversed = false;

    // failed and beforeUnknown open the error text: an extrusion with an unknown sketch reads
    // "last extruded protrusion failed: " + name + ", unknown sketch: " + used.
    featureStartS(m3dFeatBodyC& feature, gen3dPartC* part, const char* failed, const char* beforeUnknown) {
        name = feature.getName();
        used = feature.getUsed();
        sketch = part->findSketchData(used);
        if (!sketch) throw errorC(mzComStringC(failed) + name + beforeUnknown + "unknown sketch: " + used);
        collectProfiles(sketch->profiles, profiles.array);
        count = profileCount(profiles.array);
        // The reversed plane decides the side swaps and the profile side in both builders.
        reversed = sketch->isPlaneReversed();
    }
};

}  // namespace

meta3dComFeatBaseC::meta3dComFeatBaseC() : myMetaComC(m3dFeatBaseC::typeKey()) {}

void meta3dComFeatBaseC::execute(metaReaderC&, metaTreePtrT node, void* data) {
    GEN3D_EXECUTE_FRAME({ buildBodyFeature(node, data, key, 1); });
}

meta3dComFeatCutC::meta3dComFeatCutC() : myMetaComC(m3dFeatCutC::typeKey()) {}

void meta3dComFeatCutC::execute(metaReaderC&, metaTreePtrT node, void* data) {
    GEN3D_EXECUTE_FRAME({ buildBodyFeature(node, data, key, 0); });
}

void collectProfiles(IDispatch* profiles, SAFEARRAY*& out) {
    long count = seCom::toLong(seCom::get(profiles, did::profiles::Count));
    out = SafeArrayCreateVector(VT_DISPATCH, 0, ULONG(count));
    if (!out) throw _com_error(E_OUTOFMEMORY);
    for (long i = 1; i <= count; ++i) {
        dispatchPtrT item = seCom::item(profiles, i);
        long index = i - 1;
        seCom::check(SafeArrayPutElement(out, &index, item.GetInterfacePtr()));
    }
}

void buildExtrudeFeat(m3dFeatExtrudeC& extFeat, gen3dPartC* actPart, int isBaseFeature, int makeAdjustable) {
    logTracedFrameT(__FILE__, __func__, __LINE__, "buildExtrudeFeat( extFeat, actPart, isBaseFeature, makeAdjustable)",
                    5000, [&]() {
        featureStartS start(extFeat, actPart, "last extruded protrusion failed: ", ", ");
        const mzComStringC &name = start.name, &used = start.used;
        seSketchDataC* sketch = start.sketch;
        long count = start.count;
        bool reversed = start.reversed;
        double d = extFeat.getFirstParam();
        int kind = extFeat.getExtentMode();
        double a = extFeat.getDraftAngle();
        long profileSide = 1;

        // Kind 0 starts on side 2 and the other kinds on side 1. The second extent stays at 44
        // unless kind 2 makes it mirror the first. With kind 2 and a 5° draft: extent2 13, side2
        // 2, distance2 d, and angle2 is also converted from 5°.
        long extent1 = 13, side1 = kind == 0 ? 2 : 1, extent2 = 44, side2 = 44;
        double distance2 = 0, angle1 = a, angle2 = 0;
        if (kind == 2) extent2 = 13, side2 = 2, distance2 = d, angle2 = a;
        // Only a one-sided extent follows a reversed plane; a kind 2 extent already covers both
        // sides.
        if (kind != 2 && reversed) side1 = swapped(side1);
        long treatment = 44, draftSide = 44;
        // A draft angle switches the treatment and picks a draft side. For a = -3, kind 0, on a
        // reversed single-circle sketch, the side goes 4, then 5 for the negative sign, then back
        // to 4. Only the angle's size goes on, in radians: 3° becomes about 0.0524.
        if (a != 0) {
            treatment = 173;
            draftSide = kind == 1 ? 5 : 4;
            if (a < 0) draftSide = swapped(draftSide);
            if (reversed && singleCircle(sketch)) draftSide = swapped(draftSide);
            angle1 = std::fabs(angle1) * std::numbers::pi / 180;
            angle2 = std::fabs(angle2) * std::numbers::pi / 180;
        }
        bool createsModel = actPart->noModelYet != 0;
        // Side 2 only for a cut on an existing model whose reversed sketch has one profile that is
        // not a single circle.
        if (!createsModel && !isBaseFeature && reversed && count == 1 && !singleCircle(sketch)) profileSide = 2;

        // One long receives both by-reference outputs of the call; its value is not read.
        long unused = 0;
        // The arguments are positional, and the same list serves all three calls below, so any
        // change to the order affects every branch.
        seCom::argsT args = {seCom::i4(count), seCom::objectArrayRef(&start.profiles.array), seCom::i4(profileSide),
                             seCom::i4(extent1), seCom::i4(side1), seCom::r8(d), nullObject(),
                             seCom::longRef(&unused), nullObject(), seCom::i4(44), seCom::r8(0.0),
                             seCom::i4(treatment), seCom::i4(draftSide), seCom::r8(angle1), seCom::i4(0),
                             seCom::i4(44), seCom::i4(44), seCom::r8(0.0), seCom::r8(0.0), seCom::i4(extent2),
                             seCom::i4(side2), seCom::r8(distance2), nullObject(), seCom::longRef(&unused),
                             nullObject(), seCom::i4(44), seCom::r8(0.0), seCom::i4(treatment),
                             seCom::i4(draftSide), seCom::r8(angle2), seCom::i4(0), seCom::i4(44), seCom::i4(44),
                             seCom::r8(0.0), seCom::r8(0.0)};
        dispatchPtrT feature;
        if (createsModel) {
            dispatchPtrT models = seCom::getObject(actPart->partDocument, did::partDocument::Models);
            actPart->model = seCom::callObject(models, did::models::AddFiniteExtrudedProtrusion, args);
            // A new model has just this feature, so its first extruded protrusion is the feature
            // to record.
            feature = firstItem(seCom::getObject(actPart->model, did::model::ExtrudedProtrusions));
        } else if (isBaseFeature) {
            feature = seCom::callObject(seCom::getObject(actPart->model, did::model::ExtrudedProtrusions), did::features::AddExtruded, args);
            checkStatus(feature, mzComStringC("last extruded protrusion failed: ") + name + ", sketch: " + used);
        } else {
            feature = seCom::callObject(seCom::getObject(actPart->model, did::model::ExtrudedCutouts), did::features::AddExtruded, args);
            checkStatus(feature, mzComStringC("last extruded cutout failed: ") + name + ", sketch: " + used);
        }
        // The distance d becomes the value of a newly created variable.
        recordFeature(actPart, extFeat, feature, makeAdjustable, d);
    });
}

void buildRotateFeat(m3dFeatRotateC& rotFeat, gen3dPartC* actPart, int isBaseFeature, int makeAdjustable) {
    logTracedFrameT(__FILE__, __func__, __LINE__, "buildRotateFeat(rotFeat, actPart, isBaseFeature, makeAdjustable )",
                    5000, [&]() {
        featureStartS start(rotFeat, actPart, "last revolved protrusion failed: ", " ");
        const mzComStringC &name = start.name, &used = start.used;
        seSketchDataC* sketch = start.sketch;
        long count = start.count;
        bool reversed = start.reversed;
        // Converted to radians at once, so the call and any new variable both get radians: 90°
        // gives about 1.5708.
        double w = rotFeat.getFirstParam() * std::numbers::pi / 180;
        int kind = rotFeat.getExtentMode();
        long profileSide = 1;

        // The opposite of the extrusion's rule: kind 0 starts on side 1 here and the other kinds
        // on side 2.
        long extent1 = 13, side1 = kind == 0 ? 1 : 2, extent2 = 44, side2 = 44;
        double angle2 = 0;
        if (kind == 2) extent2 = 13, side2 = 1, angle2 = w;
        if (reversed) {
            if (kind != 2) side1 = swapped(side1);
            // For cuts only: a reversed sketch that is not a single circle takes profile side 2.
            if (!isBaseFeature && !singleCircle(sketch)) profileSide = 2;
        }
        // Receives both by-reference outputs; it starts at 1 and its result is not read.
        long one = 1;
        // sketch->axis is the revolution axis stored with the sketch record.
        seCom::argsT args = {seCom::i4(count), seCom::objectArrayRef(&start.profiles.array), seCom::disp(sketch->axis),
                             seCom::i4(profileSide), seCom::i4(extent1), seCom::i4(side1), seCom::r8(w),
                             nullObject(), seCom::longRef(&one), seCom::i4(extent2), seCom::i4(side2),
                             seCom::r8(angle2), nullObject(), seCom::longRef(&one)};
        mzComStringC protrusionFailed = mzComStringC("last revolved protrusion failed ") + name + ", sketch: " + used;
        dispatchPtrT feature;
        // A cut is tested first, so it is always added to the model's cutouts; only a base feature
        // on a part without a model creates the model.
        if (!isBaseFeature) {
            feature = seCom::callObject(seCom::getObject(actPart->model, did::model::RevolvedCutouts), did::features::AddRevolved, args);
            checkStatus(feature, mzComStringC("last revolved cutout failed ") + name + ", sketch: " + used);
        } else if (!actPart->noModelYet) {
            feature = seCom::callObject(seCom::getObject(actPart->model, did::model::RevolvedProtrusions), did::features::AddRevolved, args);
            checkStatus(feature, protrusionFailed);
        } else {
            dispatchPtrT models = seCom::getObject(actPart->partDocument, did::partDocument::Models);
            actPart->model = seCom::callObject(models, did::models::AddFiniteRevolvedProtrusion, args);
            feature = firstItem(seCom::getObject(actPart->model, did::model::RevolvedProtrusions));
            checkStatus(feature, protrusionFailed);
        }
        recordFeature(actPart, rotFeat, feature, makeAdjustable, w);
    });
}

void makeFeatureAdjustable(gen3dPartC* part, metaTreePtrT drivingValue, SAFEARRAY* dimensions, double value) {
    // Each missing level (expressions, references, any reference entry) ends the call with no
    // change to the document.
    metaTreePtrT exprNode = metaObjectC(part->getTreePtr(), 0).findChild(m3dPartExprC::typeKey());
    if (!exprNode) return;
    metaTreePtrT refsNode = metaObjectC(exprNode, 0).findChild(m3dPartExprRefsC::typeKey());
    if (!refsNode) return;
    if (!metaObjectC(refsNode, 0).hasChild(m3dPartExprRefC::typeKey())) return;
    m3dPartExprRefsC refs(refsNode, 0);
    // Fetched and checked before the entry lookup, so a part document without variables throws
    // even when no entry matches.
    dispatchPtrT variables = seCom::queryDispatch(seCom::getObject(part->partDocument, did::partDocument::Variables), kIID_Variables);
    seCom::needObject(variables.GetInterfacePtr());
    m3dPartExprRefC entry = findPartExprRefByTarget(refs, drivingValue);
    if (!entry.isValid()) return;
    mzComStringC expression = entry.getExpression();
    blockArrayT<mzComStringC, 8> depends;
    entry.getDependVars().getStrings(depends);
    // Only a plain variable name is bound.
    if (depends.size() != 1 || depends[0].compare(expression) != 0) return;

    // An expression "L1" whose only dependency is "L1" gets here; "L1*2" or an expression with two
    // dependencies returned above.
    _bstr_t name = expression.toBstr();
    dispatchPtrT found = seCom::queryDispatch(
        seCom::callObject(variables, did::variables::Query,
                          {seCom::bstr(name), seCom::missing(), seCom::missing(), seCom::missing()}),
        kIID_VariableList);
    seCom::needObject(found.GetInterfacePtr());
    long existing = seCom::toLong(seCom::get(found, did::variableList::Count));
    dispatchPtrT variable;
    // An existing variable keeps its value; only a new one is given value.
    if (existing) {
        variable = seCom::item(found, 1);
    } else {
        variable = seCom::queryDispatch(
            seCom::callObject(variables, did::variables::Add, {seCom::bstr(name), seCom::bstr(L""), seCom::missing()}),
            kIID_Variable);
        seCom::put(variable, did::variable::Value, seCom::r8(value));
    }
    // Without dimensions the new variable stays, but nothing is bound to it.
    if (!dimensions) return;
    long lower = 0, upper = -1;
    seCom::check(SafeArrayGetLBound(dimensions, 1, &lower));
    seCom::check(SafeArrayGetUBound(dimensions, 1, &upper));
    for (long i = lower; i <= upper; ++i) {
        IDispatch* element = nullptr;
        seCom::check(SafeArrayGetElement(dimensions, &i, &element));
        // SafeArrayGetElement hands out an added reference; held adopts it without another AddRef,
        // so it is released each iteration.
        dispatchPtrT held(element, false);
        dispatchPtrT dimension = seCom::queryDispatch(held, kIID_Dimension);
        seCom::needObject(dimension.GetInterfacePtr());
        // Only dimensions whose Type reads 1 are candidates. The first one is bound, and the loop
        // ends there.
        if (seCom::toLong(seCom::get(dimension, did::dimension::Type)) != 1) continue;
        seCom::put(dimension, did::dimension::Variable, seCom::bstr(name));
        // Registered only with a new variable, and with the dimension's displayed text.
        if (!existing) part->addAdjustableDimension(variable, seCom::toText(seCom::get(dimension, did::dimension::Text)));
        return;
    }
}
