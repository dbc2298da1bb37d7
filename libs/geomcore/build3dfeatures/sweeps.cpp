// Swept protrusions and cutouts: the profiles of every sketch the sweep
// names (a path and a cross section, typically) with one origin per
// sketch, the start of its first shape. A sweep can be a part's first body
// feature and then creates the model (and gets no record).
#include "TeskCadCommLog.h"
#include "bodyFeatures.h"
#include "featureHandlers.h"
#include "mzComDispatch.h"
#include "seErrors.h"
#include "seFaces.h"
#include "solidedge/seDispIds.h"

using seCom::dispatchPtrT;

namespace {

namespace did = solidedge::dispid;
constexpr long kProfileType = 48;

struct arrayHolderS {
    SAFEARRAY* array = nullptr;
    ~arrayHolderS() {
        if (array) SafeArrayDestroy(array);
    }
};

long elementCount(SAFEARRAY* array) {
    long lower = 0, upper = -1;
    seCom::check(SafeArrayGetLBound(array, 1, &lower));
    seCom::check(SafeArrayGetUBound(array, 1, &upper));
    return upper - lower + 1;
}

// Appends the profiles of one collection to the common array.
void appendProfiles(IDispatch* profiles, SAFEARRAY*& all) {
    arrayHolderS some;
    collectProfiles(profiles, some.array);
    long have = all ? elementCount(all) : 0, more = elementCount(some.array);
    SAFEARRAY* joined = SafeArrayCreateVector(VT_DISPATCH, 0, ULONG(have + more));
    if (!joined) throw _com_error(E_OUTOFMEMORY);
    for (long i = 0; i < have + more; ++i) {
        IDispatch* element = nullptr;
        long from = i < have ? i : i - have;
        seCom::check(SafeArrayGetElement(i < have ? all : some.array, &from, &element));
        HRESULT hr = SafeArrayPutElement(joined, &i, element);
        if (element) element->Release();
        if (FAILED(hr)) {
            SafeArrayDestroy(joined);
            seCom::check(hr);
        }
    }
    if (all) SafeArrayDestroy(all);
    all = joined;
}

// The sketch's origin in the first profile's coordinates, as an array of
// two doubles in a variant.
_variant_t originOf(seSketchDataC& sketch) {
    point2dS start, end;
    sketch.getLoop(0).getShapeAt(0).getEndPoints(start, end);
    double matrix[16];
    sketch.getMatrix(matrix);
    double point[2] = {start.x, start.y};
    dispatchPtrT first = seCom::item(sketch.profiles, 1);
    seCom::needObject(first.GetInterfacePtr());
    toProfileCoordinates(first, matrix, point);
    SAFEARRAY* xy = nullptr;
    seCom::check(makeDoubleSafeArray2(point[0], point[1], xy));
    _variant_t v;
    V_VT(&v) = VT_ARRAY | VT_R8;
    V_ARRAY(&v) = xy;  // the variant owns the array
    return v;
}

_variant_t arrayVariant(VARTYPE type, SAFEARRAY* array) {
    _variant_t v;
    V_VT(&v) = VT_ARRAY | type;
    V_ARRAY(&v) = array;
    return v;
}

}  // namespace

meta3dComFeatSweepC::meta3dComFeatSweepC() : myMetaComC(m3dFeatSweepC::typeKey()) {}

void meta3dComFeatSweepC::execute(metaReaderC&, metaTreePtrT node, void* data) {
    logTracedFrameT(__FILE__, __func__, __LINE__, "execute(reader,node,data)", 5000, [&]() {
        metaTreePtrT sweepNode = node.getParent();
        if (!sweepNode) return;
        gen3dPartC* part = partContextOf(data, key);
        m3dFeatSweepC sweep(sweepNode, 0);
        blockArrayT<mzComStringC, 8> names;
        sweep.getSketchList().getStrings(names);
        long n = long(names.size());

        SAFEARRAY* profiles = nullptr;
        SAFEARRAY* origins = SafeArrayCreateVector(VT_VARIANT, 0, ULONG(n));
        if (!origins) throw _com_error(E_OUTOFMEMORY);
        _variant_t originsVariant = arrayVariant(VT_VARIANT, origins);
        for (long i = 0; i < n; ++i) {
            seSketchDataC* sketch = part->findSketchData(names[size_t(i)]);
            if (!sketch)
                throw errorC(mzComStringC("last swept feature failed: ") + sweep.getName() + ", unknown sketch: " +
                             names[size_t(i)]);
            seCom::needObject(sketch->profiles.GetInterfacePtr());
            appendProfiles(sketch->profiles, profiles);
            _variant_t origin = originOf(*sketch);
            seCom::check(SafeArrayPutElement(origins, &i, &origin));
        }
        if (!profiles) profiles = SafeArrayCreateVector(VT_DISPATCH, 0, 0);
        _variant_t profilesVariant = arrayVariant(VT_DISPATCH, profiles);
        // No profile at all: the array has no elements, which the count refuses.
        long count = 0;
        if (SafeArrayGetDim(profiles) == 1) count = elementCount(profiles);
        if (count < 1) throw _com_error(E_INVALIDARG);
        SAFEARRAY* types = SafeArrayCreateVector(VT_I4, 0, ULONG(count));
        if (!types) throw _com_error(E_OUTOFMEMORY);
        _variant_t typesVariant = arrayVariant(VT_I4, types);
        for (long i = 0; i < count; ++i) {
            long type = kProfileType;
            seCom::check(SafeArrayPutElement(types, &i, &type));
        }

        // The fifth argument is required: an empty VARIANT is a value given,
        // not an argument left out.
        seCom::argsT args = {seCom::i4(n), profilesVariant, typesVariant, originsVariant, _variant_t(), seCom::i4(1),
                             seCom::i4(44), seCom::r8(0.0), seCom::disp(nullptr), seCom::i4(44), seCom::r8(0.0),
                             seCom::disp(nullptr), seCom::i4(50), seCom::r8(0.0), seCom::i4(50), seCom::r8(0.0),
                             seCom::missing(), seCom::missing()};
        int solidOp = sweep.getSolidOp();
        if (solidOp == 0 && part->noModelYet) {
            dispatchPtrT models = seCom::getObject(part->partDocument, did::partDocument::Models);
            part->model = seCom::callObject(models, did::partFeatures::AddSweptModel, args);
            part->noModelYet = 0;
            return;
        }
        dispatchPtrT feature = seCom::callObject(seCom::getObject(part->model, solidOp == 0 ? did::partFeatures::SweptProtrusions : did::partFeatures::SweptCutouts),
                                                 did::partFeatures::AddSwept, args);
        if (solidOp == 0) part->noModelYet = 0;
        seFeatureDataC* record = part->addFeatureData(sweep);
        record->feature = seCom::queryDispatch(feature, IID_IDispatch);
    });
}
