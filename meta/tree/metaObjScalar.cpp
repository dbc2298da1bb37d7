/*
 * Implements the scalar views. Each method picks the value node (the first child of the bound
 * attribute node, or the bound node itself), tests it for the class's kind with a library
 * predicate, and then reads or writes it through the tree library. Every get clears *found first,
 * and the read helpers set it to 1 only after a successful read. A missing node, a wrong kind or a
 * failed conversion therefore all give the default with found 0. First-child setters go through
 * setFirstChild; node-itself setters only write into an existing node of their kind.
 */
#include "metaObjScalar.h"

#include <climits>
#include <cmath>

namespace {

typedef bool (*kindTestF)(metaTreePtrT node);

void setFound(int* found, int value) {
    if (found) *found = value;
}

// The value node of a first-child view when it holds the kind; else null.
metaTreePtrT firstChildOfKind(const metaObjectC& view, kindTestF kind) {
    if (!view.isValid()) return metaTreePtrT();
    metaTreePtrT value = view.getTreePtr().getFirstChild();
    // A first child of another kind reads as absent, so a string view over a number child reports
    // found 0.
    return value && kind(value) ? value : metaTreePtrT();
}

// The node of a node-itself view when it holds the kind; else null.
metaTreePtrT nodeOfKind(const metaObjectC& view, kindTestF kind) {
    metaTreePtrT node = view.getTreePtr();
    return node && kind(node) ? node : metaTreePtrT();
}

// Writes into the first child when it holds the kind; creates the value
// node as first child when there is no child; else changes nothing.
template <class WriteF, class CreateF>
void setFirstChild(metaObjectC& view, kindTestF kind, WriteF write, CreateF create) {
    if (!view.isValid()) return;
    metaTreePtrT node = view.getTreePtr();
    metaTreePtrT value = node.getFirstChild();
    // A first child of another kind is left alone, not replaced. A node is created only when the
    // attribute has no children at all.
    if (value) {
        if (kind(value)) write(value);
        return;
    }
    metaTreePtrT created = create();
    // A created node that cannot be inserted is released. A null result from create adds nothing.
    if (created && !metaTreeInsertFirst(created, node)) metaTreeRelease(created);
}

mzComStringC readString(metaTreePtrT value, int* found) {
    mzComStringC text;
    // On failure the text stays empty and found stays at the 0 its caller set.
    if (value && metaTreeGetString(value, text)) setFound(found, 1);
    return text;
}

double readDouble(metaTreePtrT value, int* found) {
    double number = 0.0;
    if (value && metaTreeGetDouble(value, &number)) {
        setFound(found, 1);
        return number;
    }
    // 0.0 is returned on failure even if metaTreeGetDouble wrote into number.
    return 0.0;
}

int readInt(metaTreePtrT value, int* found) {
    int foundNumber = 0;
    // A local flag lets the conversion run only after a successful read, while *found still gets
    // the result. For example 3.9 reads 3 and -3.9 reads -3.
    double number = readDouble(value, &foundNumber);
    setFound(found, foundNumber);
    return foundNumber ? metaNumberToInt(number) : 0;
}

}  // namespace

int metaNumberToInt(double value) {
    // NaN is tested first because it fails both bound comparisons, and casting it to int is
    // undefined.
    if (std::isnan(value)) return 0;
    // The bounds catch infinities and values out of range: 3e9 gives INT_MAX and -3e9 gives
    // INT_MIN. Only values strictly inside the range reach the cast, where it is defined.
    if (value >= 2147483647.0) return INT_MAX;
    if (value <= -2147483648.0) return INT_MIN;
    return static_cast<int>(value);  // truncates toward zero
}

// ---------------------------------------------------------------------------
// First-child classes

mzComStringC metaObjStrC::get(int* found) const {
    setFound(found, 0);
    return readString(firstChildOfKind(*this, metaTreeHasString), found);
}

void metaObjStrC::set(const mzComStringC& value) {
    setFirstChild(
        *this, metaTreeHasString, [&](metaTreePtrT node) { metaTreeSetString(node, value); },
        [&] { return metaTreeNewStringNode(value); });
}

// A null pointer is written as an empty string instead of being read.
void metaObjStrC::set(const char* value) { set(mzComStringC(value ? value : "", -1)); }

double metaObjDoubleC::get(int* found) const {
    setFound(found, 0);
    return readDouble(firstChildOfKind(*this, metaTreeHasNumber), found);
}

void metaObjDoubleC::set(double value) {
    setFirstChild(
        *this, metaTreeHasNumber, [&](metaTreePtrT node) { metaTreeSetDouble(node, value); },
        [&] { return metaTreeNewDoubleNode(value); });
}

int metaObjIntC::get(int* found) const {
    setFound(found, 0);
    return readInt(firstChildOfKind(*this, metaTreeHasNumber), found);
}

void metaObjIntC::set(int value) {
    setFirstChild(
        *this, metaTreeHasNumber, [&](metaTreePtrT node) { metaTreeSetInt(node, value); },
        [&] { return metaTreeNewIntNode(value); });
}

mzComStringC metaObjKeyC::get(int* found) const {
    setFound(found, 0);
    metaTreePtrT value = firstChildOfKind(*this, metaTreeHasKey);
    // Any first child passing metaTreeHasKey counts as found, and its key is the value.
    if (!value) return mzComStringC();
    setFound(found, 1);
    return value.getKey();
}

void metaObjKeyC::set(const mzComStringC& value) {
    setFirstChild(
        *this, metaTreeHasKey, [&](metaTreePtrT node) { metaTreeSetKey(node, value); },
        [&] { return metaTreeNewKeyNode(value); });
}

mzComVariantC metaObjRawC::get(int* found) const {
    setFound(found, 0);
    mzComVariantC variant;
    metaTreePtrT value = firstChildOfKind(*this, metaTreeHasRaw);
    // found becomes 1 only when the library also produces the variant.
    if (value && metaTreeGetVariant(value, variant)) setFound(found, 1);
    return variant;
}

void metaObjRawC::set(uint64_t value) {
    setFirstChild(
        *this, metaTreeHasRaw, [&](metaTreePtrT node) { metaTreeSetRaw(node, value); },
        [&] { return metaTreeNewRawNode(value); });
}

// ---------------------------------------------------------------------------
// Node-itself classes

mzComStringC metaObjStrNodeC::get(int* found) const {
    setFound(found, 0);
    return readString(nodeOfKind(*this, metaTreeHasString), found);
}

void metaObjStrNodeC::set(const mzComStringC& value) {
    // Never creates a node. A bound node of another kind, or none, leaves the tree unchanged.
    if (metaTreePtrT node = nodeOfKind(*this, metaTreeHasString)) metaTreeSetString(node, value);
}

double metaObjDoubleNodeC::get(int* found) const {
    setFound(found, 0);
    return readDouble(nodeOfKind(*this, metaTreeHasNumber), found);
}

void metaObjDoubleNodeC::set(double value) {
    if (metaTreePtrT node = nodeOfKind(*this, metaTreeHasNumber)) metaTreeSetDouble(node, value);
}

int metaObjIntNodeC::get(int* found) const {
    setFound(found, 0);
    return readInt(nodeOfKind(*this, metaTreeHasNumber), found);
}

void metaObjIntNodeC::set(int value) {
    if (metaTreePtrT node = nodeOfKind(*this, metaTreeHasNumber)) metaTreeSetInt(node, value);
}
