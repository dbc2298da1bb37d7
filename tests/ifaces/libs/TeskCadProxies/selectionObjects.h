// What the tests of the selection classes share: native objects of any of
// the ten classes, the method-table entry of a name, and a stub called
// straight, as one pass of the dispatcher calls it.
#pragma once

#include <string>

#include "answeringObjects.h"
#include "nativeObjects.h"

namespace proxiestest {

// A native object of a selection class, built on its wrapper over no
// dispatch: operations it does not override fail as calls on null objects.
template <class W>
class nativeOfT : public W, public recorderS {
public:
    nativeOfT() : W(mzIDispatchC()) {}
    mzIDispatchC GetDispatch() override { return nativeDispatchOf(this); }
};

inline const proxyMethodEntryS* entryNamed(const proxyClassInfoS& record, const char* name, int argc) {
    for (const proxyMethodEntryS* e = record.methods; e->name; ++e)
        if (std::string(e->name) == name && e->argc == argc) return e;
    ADD_FAILURE() << record.className << " has no entry " << name << "/" << argc;
    return nullptr;
}

// The stub of the entry run on the object with the arguments, in the pass
// that convert names; the value it stored.
inline mzComVariantC runStub(const proxyMethodEntryS* entry, proxyObjectC* object, const mzComVariantArrayC& arguments,
                             bool convert) {
    proxyAutoParaListC list(arguments);
    proxyAutoTypeCastC result;
    proxyTypeListT types = nullptr;
    entry->stub(object, list, result, types, convert);
    return result.value;
}

// The catalog's answers to the vector and matrix getters.
inline bool sameVector(const vectorC3d<double>& v, double x, double y, double z) {
    return v.x == x && v.y == y && v.z == z;
}
inline bool allZero(const matrixC4x4<double>& m) {
    for (double e : m.m)
        if (e != 0) return false;
    return true;
}

}  // namespace proxiestest
