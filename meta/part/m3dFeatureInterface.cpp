// The feature interface: slots 2 to 9 of m3dFeatGenC forward by node key to
// the class registered under "m3dFeatGenC"; the body, cut, base, sweep and
// drilling answers of slots 3, 5 and 6.
#include "m3dFeatBody.h"
#include "m3dFeatDrilling.h"
#include "m3dFeature.h"
#include "m3dFeatureCollection.h"
#include "m3dFeatureRename.h"
#include "m3dNesting.h"

#include "metaViewRegistry.h"

namespace {

// The feature node whose alternate history was renamed last on this thread
// (by the default of slot 6 or a class that renames its history itself).
thread_local metaNodeH historyRenamedLast = nullptr;

// op on the prototype registered for self's node, bound to that node for
// the call; fallback() when there is none or self is that prototype.
template <class R, class OpF, class FallbackF>
R forwardFeature(m3dFeatGenC* self, OpF&& op, FallbackF&& fallback) {
    std::pair<m3dFeatGenC*, metaTreePtrT> found = findFeaturePrototype(self->getTreePtr());
    m3dFeatGenC* prototype = found.first;
    if (!prototype || prototype == self) return fallback();
    metaPrototypeGuardT<m3dFeatGenC> guard(prototype, found.second);
    guard.activate();
    return op(prototype);
}

}  // namespace

int m3dFeatGenC::interfaceIndex() { return interfaceIndexOf<m3dFeatGenC>(kInterfaceName); }

m3dFeatGenC* m3dFeatGenC::prototypeForKey(const mzComStringC& nodeKey) {
    metaObjectC* found = metaObjectInterfaceHlpGlbC::getInstance()->findPrototype(interfaceIndex(), nodeKey);
    return dynamic_cast<m3dFeatGenC*>(found);
}

std::pair<m3dFeatGenC*, metaTreePtrT> findFeaturePrototype(metaTreePtrT node) {
    if (!node || !node.hasKey()) return {nullptr, node};
    return {m3dFeatGenC::prototypeForKey(node.getKey()), node};
}

// ---------------------------------------------------------------------------
// Defaults

unsigned m3dFeatGenC::getAxes(featureAxisListT& axes) {
    return forwardFeature<unsigned>(
        this, [&](m3dFeatGenC* p) { return p->getAxes(axes); }, [] { return 0u; });
}

int m3dFeatGenC::getSolidOperation() {
    return forwardFeature<int>(
        this, [](m3dFeatGenC* p) { return p->getSolidOperation(); }, [] { return 2; });
}

int m3dFeatGenC::buildAlternateHistory() {
    return forwardFeature<int>(
        this, [](m3dFeatGenC* p) { return p->buildAlternateHistory(); }, [] { return 1; });
}

int m3dFeatGenC::getUsedFeatures(m3dNameListT& names) {
    return forwardFeature<int>(
        this, [&](m3dFeatGenC* p) { return p->getUsedFeatures(names); }, [] { return 1; });
}

int m3dFeatGenC::renameReference(const mzComStringC& oldName, const mzComStringC& newName) {
    return m3dRunPass(getTreePtr(), "m3dFeatGenC::renameReference", m3dPassEditsE::edits, 0,
                      [&](const m3dNestingGuardC&) {
        metaNodeH self = getTreePtr().node();
        historyRenamedLast = nullptr;
        int count = forwardFeature<int>(
            this, [&](m3dFeatGenC* p) { return p->renameReference(oldName, newName); }, [] { return 0; });
        // The history is renamed on the view the call came in on, also when
        // the call was forwarded. A forwarded call has, as a rule, renamed it
        // on the prototype already, and a second pass would find no old name
        // left: it is skipped then, so that every history is walked once
        // however deep histories nest.
        if (!self || historyRenamedLast != self) {
            if (hasAlternateHistory()) count += getAlternateHistory().renameReference(oldName, newName);
        }
        historyRenamedLast = self;
        return count;
    }).value;
}

void m3dNoteHistoryRenamed(metaTreePtrT feature) { historyRenamedLast = feature.node(); }

bool m3dFeatGenC::isAxisParallel(const double vector[3]) {
    return forwardFeature<bool>(
        this, [&](m3dFeatGenC* p) { return p->isAxisParallel(vector); }, [] { return false; });
}

m3dFeatAlternateHistoryC m3dFeatGenC::getAlternateHistory() {
    return forwardFeature<m3dFeatAlternateHistoryC>(
        this, [](m3dFeatGenC* p) { return p->getAlternateHistory(); },
        [this] { return m3dFeatAlternateHistoryC(getOrCreateChild("HISTORY"), 0); });
}

bool m3dFeatGenC::hasAlternateHistory() {
    return forwardFeature<bool>(
        this, [](m3dFeatGenC* p) { return p->hasAlternateHistory(); },
        [this] { return hasChild(m3dFeatAlternateHistoryC::typeKey()); });
}

// ---------------------------------------------------------------------------
// Body features

int m3dFeatBodyC::getUsedFeatures(m3dNameListT& names) {
    names.pushBack(getUsed());
    return 1;
}

int m3dFeatBodyC::renameReference(const mzComStringC& oldName, const mzComStringC& newName) {
    return m3dRunPass(getTreePtr(), "m3dFeatBodyC::renameReference", m3dPassEditsE::edits, 0,
                      [&](const m3dNestingGuardC&) {
                          int count = 0;
                          if (getUsed() == oldName) {
                              setUsed(newName);
                              count = 1;
                          }
                          return count + m3dFeatGenC::renameReference(oldName, newName);
                      }).value;
}

int m3dFeatBaseC::getSolidOperation() { return 0; }
int m3dFeatCutC::getSolidOperation() { return 1; }
int m3dFeatDrillingC::getSolidOperation() { return 1; }

// ---------------------------------------------------------------------------
// Sweeps

int m3dFeatSweepC::getSolidOperation() { return getSolidOp() != 0 ? 1 : 0; }

int m3dFeatSweepC::getUsedFeatures(m3dNameListT& names) {
    m3dFeatSweepSketchListC list = getSketchList();
    int n = list.getCount();
    for (int i = 0; i < n; ++i) names.pushBack(list.getString(i, nullptr));
    return 1;
}

int m3dFeatSweepC::renameReference(const mzComStringC& oldName, const mzComStringC& newName) {
    return m3dRunPass(getTreePtr(), "m3dFeatSweepC::renameReference", m3dPassEditsE::edits, 0,
                      [&](const m3dNestingGuardC& nesting) {
        int count = 0;
        // Renaming changes values only, so the names are walked as they stand.
        blockArrayT<metaTreePtrT, 8> names = getSketchList().snapshot();
        for (uint64_t i = 0; i < names.size(); ++i) {
            mzComStringC name;
            metaTreeGetString(names[i], name);
            if (name != oldName) continue;
            metaTreeSetString(names[i], newName);
            ++count;
        }
        count += m3dFeatGenC::renameReference(oldName, newName);
        return count;
    }).value;
}
