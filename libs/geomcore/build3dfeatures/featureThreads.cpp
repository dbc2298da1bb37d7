/*
 * For each thread annotation of a body feature, checks that its sizes and points are finite and
 * then builds a native thread on the part's last feature. buildNativeThread adds hole data, fills
 * it from the annotation, finds the face and edge to select, and adds a thread feature on them.
 * The thread's text is taken from the hole data's size text. A thread whose status is ok is
 * recorded on the last feature's record; any other thread is logged and deleted.
 */
#include "TeskCadCommLog.h"
#include "bodyFeatures.h"
#include "featureHandlers.h"
#include "seHoles.h"
#include "seLog.h"
#include "seThreads.h"
#include "solidedge/seDispIds.h"
#include "solidedge/seIds.h"

using seCom::dispatchPtrT;

namespace {

namespace did = solidedge::dispid;
constexpr GUID kIID_ThreadInfo = {0x0FD1A8BF, 0xE221, 0x11CE, {0x81, 0xB1, 0x08, 0x00, 0x36, 0x3A, 0x1E, 0x02}};

// The sizes the hole data is given and the points its face and edge are
// searched at.
void checkThreadNumbers(m3dAnnotationThreadC& thread, const mzComStringC& item) {
    m3dAnnotationThreadSpecificationC threadData = thread.getThreadSpecification();
    // Slots 0 to 2 hold diameter, feature diameter and length, 3 to 5 the start point and 6 to 8
    // the end point, so all nine are checked in one call.
    double values[9] = {threadData.getDiameter(), threadData.getFeatureDiameter(), threadData.getLength()};
    threadData.getFeatureDiameterStartPoint(values + 3);
    threadData.getFeatureDiameterEndPoint(values + 6);
    checkFiniteNumbers(values, 9, item);
}

}  // namespace

void buildFeatureThreads(gen3dPartC* part, m3dFeatBodyC& feature) {
    m3dAnnotationSetThreadC threads = feature.getAnnotationSetThread();
    int count = threads.getChildCount();
    for (int i = 0; i < count; ++i) {
        m3dAnnotationThreadC thread(threads.getChildAt(i), 0);
        const mzComStringC threadKey = metaObjectC(thread.getTreePtr(), 0).getKey();
        const mzComStringC featureKey = metaObjectC(feature.getTreePtr(), 0).getKey();
        // The failure text names the thread inside its feature, as "<thread key> in <feature
        // text>".
        checkThreadNumbers(thread, threadKey + mzComStringC(" in ") + itemText(featureKey, feature.getName()));
        buildNativeThread(part, thread);
    }
}

// Works on lastFeatureData(), so it must run right after the feature being threaded is built.
// Returns 1 when the thread is kept and 0 when no face or edge is found or the status is not ok.
int buildNativeThread(gen3dPartC* part, m3dAnnotationThreadC thread) {
    dispatchPtrT holeData = addHoleData(part->partDocument, 37, 0.0);
    seFeatureDataC* last = part->lastFeatureData();
    dispatchPtrT feature = last->feature;
    setHoleThreadData(feature, thread, holeData);
    dispatchPtrT face, edge;
    // Without a face and edge there is nothing to select, so no thread feature is created.
    if (!getThreadSelectGeometry(thread, feature, face, edge)) return 0;
    long type = 29;
    // Each selection argument is a one-element array: one face, its type and one edge.
    _variant_t faces = oneElementArray(VT_DISPATCH, face.GetInterfacePtr());
    _variant_t types = oneElementArray(VT_I4, &type);
    _variant_t edges = oneElementArray(VT_DISPATCH, edge.GetInterfacePtr());
    dispatchPtrT threadFeature = seCom::callObject(seCom::getObject(part->model, did::model::Threads), did::threads::Add,
                                                   {seCom::disp(holeData), seCom::i4(1), faces, types, edges,
                                                    seCom::missing()});
    dispatchPtrT info = seCom::queryDispatch(seCom::getObject(threadFeature, did::thread::Info), kIID_ThreadInfo);
    seCom::needObject(info.GetInterfacePtr());
    seCom::put(info, did::threadInfo::Text, seCom::bstr(seCom::toText(seCom::get(holeData, did::holeData::SizeText))));
    if (seCom::toLong(seCom::get(threadFeature, did::thread::Status, {seCom::missing()})) == solidedge::featureStatusOk) {
        // The shared empty record of a part without features stays empty.
        if (part->features.size()) last->addedFeatures.pushBack({threadFeature});
        return 1;
    }
    SE_LOG(5000, mzComStringC("thread removed ") + thread.getThreadDescription());
    // Deleting keeps a failed thread out of the model; only kept threads reach the feature record.
    seCom::call(threadFeature, did::thread::Delete);
    return 0;
}
