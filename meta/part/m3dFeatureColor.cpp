// The face colour of a feature: a feature annotation whose "FACD" text is
// a runtime-class instance named "SYS_FaceAttributeColor" with the double
// properties "R", "G" and "B". It is read from, removed from and written to
// the feature's annotation sets.
//
// Reading takes the colour annotations of every set and answers only when
// there is exactly one. So that a colour just written reads back, and a
// removed colour is gone, removing and writing clear the colour
// annotations of every set, not only of the feature set the writer fills.
#include "m3dFeature.h"

#include "m3dAnnotation.h"
#include "mRuntimeClass.h"
#include "metaKeys.h"

namespace {

const char kColorClassName[] = "SYS_FaceAttributeColor";
const char* const kColorLetters[3] = {"R", "G", "B"};

// Whether the annotation's "FACD" string contains the colour class name
// (case-sensitive); creates nothing.
bool isColorAnnotation(metaTreePtrT annotation) {
    metaTreePtrT facd = metaObjectC(annotation, 0).findChild(metaKey("FACD"));
    if (!facd) return false;
    int found = 0;
    mzComStringC text = metaObjStrC(facd, 0).get(&found);
    return found && text.indexOf(metaKey(kColorClassName), 0, 1) >= 0;
}

// Detaches and releases the colour annotations of the set, last to first;
// how many.
int removeColorAnnotations(metaTreePtrT set) {
    int removed = 0;
    metaTreePtrT child = set.getFirstChild();
    metaTreePtrT last;
    for (; child; child = child.getNext()) last = child;
    for (metaTreePtrT node = last; node;) {
        metaTreePtrT previous;
        for (metaTreePtrT c = set.getFirstChild(); c && c != node; c = c.getNext()) previous = c;
        if (isColorAnnotation(node)) {
            metaTreeRelease(metaTreePtrT::detach(node));
            ++removed;
        }
        node = previous;
    }
    return removed;
}

// The same over every set of the "ANNOTATIONSETS" node.
int removeColorAnnotationsFromSets(metaTreePtrT sets) {
    int removed = 0;
    for (metaTreePtrT set = sets ? sets.getFirstChild() : metaTreePtrT(); set; set = set.getNext())
        removed += removeColorAnnotations(set);
    return removed;
}

}  // namespace

bool m3dFeatGenC::getFaceColor(double rgb[3]) {
    if (!rgb) return false;
    metaTreePtrT setsNode = findChild(metaKey("ANNOTATIONSETS"));
    if (!setsNode) return false;
    m3dAnnotationSetsC sets(setsNode, 0);
    m3dAnnotationListT colors = sets.getAnnotationsByClassName(kColorClassName);
    if (colors.size() != 1) return false;

    // The parsed instance belongs to the view and goes with it.
    mRCClassInstanceC instance = colors[0].getClassRecord();
    if (!instance.isValid()) return false;
    mRCClassInstancePropertiesC properties = instance.getProperties();
    double values[3];
    for (int i = 0; i < 3; ++i) {
        // Matched by name, first in list order; a missing one is not added.
        mRCClassInstancePropertyC property = properties.findProperty(metaKey(kColorLetters[i]), mzComStringC());
        values[i] = property.isValid() ? mRCClassInstanceDoublePropertyC(property.getTreePtr(), 0).getValue() : 0.0;
    }
    for (int i = 0; i < 3; ++i) rgb[i] = values[i];
    return true;
}

bool m3dFeatGenC::removeFaceColor() {
    metaTreePtrT sets = findChild(metaKey("ANNOTATIONSETS"));
    if (!sets) return false;
    return removeColorAnnotationsFromSets(sets) > 0;
}

void m3dFeatGenC::setFaceColor(const double rgb[3]) {
    if (!rgb || !isValid()) return;
    m3dAnnotationSetsC sets = getAnnotationSets();
    m3dAnnotationSetC set = sets.getAnnotationSet(m3dAnnotationSetFeatureC::typeKey());
    if (!set.isValid()) return;
    removeColorAnnotationsFromSets(sets.getTreePtr());
    set.resetCache();

    m3dAnnotationC annotation = set.appendAnnotation(m3dAnnotationFeatureC::typeKey());
    if (!annotation.isValid()) return;
    // The instance is built on its own and released when the view goes;
    // only its text is kept.
    mRCClassInstanceC instance = mRCClassInstanceC::create(1);
    if (!instance.isValid()) return;
    instance.setName(kColorClassName);
    mRCClassInstancePropertiesC properties = instance.getProperties();
    for (int i = 0; i < 3; ++i) {
        mRCClassInstancePropertyC property =
            properties.findProperty(metaKey(kColorLetters[i]), mRCClassInstanceDoublePropertyC::typeKey());
        mRCClassInstanceDoublePropertyC(property.getTreePtr(), 0).setValue(rgb[i]);
    }
    annotation.setFacd(instance.getText(1, 0));
}
