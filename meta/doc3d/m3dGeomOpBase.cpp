#include "m3dGeomOpBase.h"

#include "blockArray.h"
#include "m3dNesting.h"
#include "metaKeys.h"
#include "metaViewRegistry.h"

int m3dGeomOpBaseC::scale(double factor) {
    return metaForwardToPrototype<m3dGeomOpBaseC>(this, 0, [&](m3dGeomOpBaseC* p) { return p->scale(factor); });
}

int m3dGeomOpBaseC::transform(const double matrix[16]) {
    if (!matrix) return 0;
    return metaForwardToPrototype<m3dGeomOpBaseC>(this, 0, [&](m3dGeomOpBaseC* p) { return p->transform(matrix); });
}

m3dGeomOpBaseC* m3dGeomOpBaseC::prototypeForKey(const mzComStringC& key) {
    metaObjectC* found = metaObjectInterfaceHlpGlbC::getInstance()->findPrototype(
        interfaceIndexOf<m3dGeomOpBaseC>(kInterfaceName), key);
    return dynamic_cast<m3dGeomOpBaseC*>(found);
}

namespace {

// op on the prototype registered for each matching child, bound to the
// child for the call. A fixed enumerator, so that what the children's
// operations change does not restart the walk. Every child that matches a
// key has that key, so its class is looked up once for the pass; without a
// key, a child whose key is the previous child's takes the same class.
template <class OpF>
void forEachMatchingChild(const metaObjectC& parent, metaTreePtrT first, const mzComStringC& key, OpF&& op) {
    if (!first) return;
    // While the pass keys are kept, the children with one of them are found
    // by the tree library, before the first operation runs.
    m3dPassKeyE passKey;
    const m3dPassKeysC* kept = m3dPassKeysHeld();
    if (kept && m3dPassKeyOf(key, passKey)) {
        blockArrayT<metaTreePtrT, 8> matching;
        for (metaTreePtrT c = m3dPassFindFrom(*kept, passKey, first); c;
             c = m3dPassFindFrom(*kept, passKey, c.getNext()))
            matching.pushBack(c);
        m3dGeomOpBaseC* prototype = matching.size() ? m3dGeomOpBaseC::prototypeForKey(key) : nullptr;
        for (uint64_t i = 0; prototype && i < matching.size(); ++i) {
            metaPrototypeGuardT<m3dGeomOpBaseC> guard(prototype, matching[i]);
            guard.activate();
            op(prototype);
        }
        return;
    }
    metaObjEnumC live = parent.getChildEnum();
    metaObjEnumC children(live, true);
    bool every = key.isEmpty();
    metaTreeKeyMatcherC matcher(key);
    m3dGeomOpBaseC* prototype = nullptr;
    bool looked = false;
    // Made by their first use.
    mzComStringC childKey = mzComStringC::adoptHandle(nullptr);
    mzComStringC lastKey = mzComStringC::adoptHandle(nullptr);
    for (bool valid = children.isValid(); valid; valid = children.next()) {
        metaTreePtrT child = children.getCurrent();
        if (!every) {
            if (!matcher.matches(child)) continue;
            if (!looked) prototype = m3dGeomOpBaseC::prototypeForKey(key);
        } else {
            // A node without a key has no class.
            if (!metaTreeReadKey(child, childKey)) continue;
            if (!looked || childKey != lastKey) {
                prototype = childKey.isEmpty() ? nullptr : m3dGeomOpBaseC::prototypeForKey(childKey);
                lastKey = childKey;
            }
        }
        looked = true;
        if (!prototype) continue;
        metaPrototypeGuardT<m3dGeomOpBaseC> guard(prototype, child);
        guard.activate();
        op(prototype);
    }
}

}  // namespace

// A container whose children are containers (mates in mates, annotation
// sets in sets, blend faces in blend faces) recurses once per level through
// the classes' own scale and transform: a container of the key of the one
// that holds it is one more level of the pass, which stops at the bound.
// A container without children opens no pass: it adds no level and has
// nothing to edit.
bool m3dGeomOpBaseC::scaleChildren(double factor, const mzComStringC& key) {
    metaTreePtrT first = getTreePtr() ? getTreePtr().getFirstChild() : metaTreePtrT();
    if (getTreePtr() && !first) return true;
    return m3dRunPass(getTreePtr(), "m3dGeomOpBaseC::scaleChildren", m3dPassEditsE::edits, false,
                      [&](const m3dNestingGuardC& nesting) {
        forEachMatchingChild(*this, first, key, [&](m3dGeomOpBaseC* p) { p->scale(factor); });
        return true;
    }).value;
}

bool m3dGeomOpBaseC::transformChildren(const double matrix[16], const mzComStringC& key) {
    if (!matrix) return false;
    metaTreePtrT first = getTreePtr() ? getTreePtr().getFirstChild() : metaTreePtrT();
    if (getTreePtr() && !first) return true;
    return m3dRunPass(getTreePtr(), "m3dGeomOpBaseC::transformChildren", m3dPassEditsE::edits, false,
                      [&](const m3dNestingGuardC& nesting) {
        forEachMatchingChild(*this, first, key, [&](m3dGeomOpBaseC* p) { p->transform(matrix); });
        return true;
    }).value;
}
