// Scalar views: typed access to the value of one attribute.
//
// The first-child classes (metaObjStrC, metaObjDoubleC, metaObjIntC,
// metaObjKeyC, metaObjRawC) are bound to the keyed attribute node and keep
// the value in its first child; a set on an attribute without children
// creates that value node. The node-itself classes (metaObjStrNodeC,
// metaObjDoubleNodeC, metaObjIntNodeC) are bound to the value node and never
// create nodes.
//
// get(found) sets *found (when given) to 1 and returns the value when the
// value node exists and holds the class's kind, else to 0 and returns the
// default: 0.0, 0, the empty string or the empty variant. getValue() is get
// without the flag. set writes only into a value of the class's own kind: a
// string is never written over a number, nor a number over a string or a
// name token. Integers and doubles are one numeric kind: an integer view
// reads any number, truncated toward zero and saturated to the signed 32-bit
// range (NaN reads 0).
//
// The typed property of a record view is a key and a scalar class:
//   int n = getTypedProperty<metaObjIntC>(record, "COUNT", &found);
//   setTypedProperty<metaObjIntC>(record, "COUNT", 3);
// The keyed child is found or created first, so reading a missing property
// leaves an empty child with that key behind.
#pragma once

#include <cstdint>

#include "metaObject.h"

// A number as a signed 32-bit integer: truncated toward zero, saturated at
// the ends of the range, 0 for NaN.
int metaNumberToInt(double value);

class metaObjStrC : public metaObjectC {
public:
    META_VIEW_CONSTRUCTORS(metaObjStrC, metaObjectC)
    mzComStringC get(int* found) const;
    mzComStringC getValue() const { return get(nullptr); }
    void set(const mzComStringC& value);
    void set(const char* value);
};

class metaObjDoubleC : public metaObjectC {
public:
    META_VIEW_CONSTRUCTORS(metaObjDoubleC, metaObjectC)
    double get(int* found) const;
    double getValue() const { return get(nullptr); }
    void set(double value);
};

class metaObjIntC : public metaObjectC {
public:
    META_VIEW_CONSTRUCTORS(metaObjIntC, metaObjectC)
    int get(int* found) const;
    int getValue() const { return get(nullptr); }
    void set(int value);
};

// The value is a name token: the first child's key.
class metaObjKeyC : public metaObjectC {
public:
    META_VIEW_CONSTRUCTORS(metaObjKeyC, metaObjectC)
    mzComStringC get(int* found) const;
    mzComStringC getValue() const { return get(nullptr); }
    void set(const mzComStringC& value);
};

// A raw 64-bit value, read as the variant the library hands out.
class metaObjRawC : public metaObjectC {
public:
    META_VIEW_CONSTRUCTORS(metaObjRawC, metaObjectC)
    mzComVariantC get(int* found) const;
    mzComVariantC getValue() const { return get(nullptr); }
    void set(uint64_t value);
};

class metaObjStrNodeC : public metaObjectC {
public:
    META_VIEW_CONSTRUCTORS(metaObjStrNodeC, metaObjectC)
    mzComStringC get(int* found) const;
    mzComStringC getValue() const { return get(nullptr); }
    void set(const mzComStringC& value);
};

class metaObjDoubleNodeC : public metaObjectC {
public:
    META_VIEW_CONSTRUCTORS(metaObjDoubleNodeC, metaObjectC)
    double get(int* found) const;
    double getValue() const { return get(nullptr); }
    void set(double value);
};

class metaObjIntNodeC : public metaObjectC {
public:
    META_VIEW_CONSTRUCTORS(metaObjIntNodeC, metaObjectC)
    int get(int* found) const;
    int getValue() const { return get(nullptr); }
    void set(int value);
};

template <class ScalarT>
auto getTypedProperty(metaObjectC& record, const mzComStringC& key, int* found = nullptr) {
    ScalarT view(record.getOrCreateChild(key), 0);
    return view.get(found);
}

template <class ScalarT>
auto getTypedProperty(metaObjectC& record, const char* key, int* found = nullptr) {
    return getTypedProperty<ScalarT>(record, mzComStringC(key, -1), found);
}

template <class ScalarT, class ValueT>
void setTypedProperty(metaObjectC& record, const mzComStringC& key, const ValueT& value) {
    ScalarT view(record.getOrCreateChild(key), 0);
    view.set(value);
}

template <class ScalarT, class ValueT>
void setTypedProperty(metaObjectC& record, const char* key, const ValueT& value) {
    setTypedProperty<ScalarT>(record, mzComStringC(key, -1), value);
}
