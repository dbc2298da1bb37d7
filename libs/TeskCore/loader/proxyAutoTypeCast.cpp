// Argument list, argument holder, write-backs, type names and exceptions of
// the call stubs.
#include "proxyAutoTypeCast.h"

#include <new>
#include <utility>

#include "mzComDispatch.h"
#include "mzComEngine.h"
#include "proxyObject.h"

// ---------------------------------------------------------------------------
// Exceptions.

proxyExecuteExceptionC::proxyExecuteExceptionC(const mzComStringC& d, const mzComStringC& s, int c)
    : code(c), source(s), description(d) {}

proxyExecuteExceptionC::proxyExecuteExceptionC(const proxyExecuteExceptionC& other)
    : code(other.code), source(other.source), description(other.description) {}

proxyExecuteExceptionC::~proxyExecuteExceptionC() = default;

proxyExecuteComExceptionC::proxyExecuteComExceptionC(const mzComPtrT<mzIException>& e, int c)
    : code(c), exception(e) {}

proxyExecuteComExceptionC::proxyExecuteComExceptionC(const proxyExecuteComExceptionC& other)
    : code(other.code), exception(other.exception) {}

proxyExecuteComExceptionC::~proxyExecuteComExceptionC() = default;

// Code 1 is also the default code of proxyAutoTypeCastExceptionC, so every conversion failure
// raised through this helper carries the same code.
void throwTypeCastException() { throw proxyAutoTypeCastExceptionC(1); }

void throwProxyExecuteException(const mzComStringC& description, const mzComStringC& source, int code) {
    throw proxyExecuteExceptionC(description, source, code);
}

void throwProxyExecuteComException(const mzComPtrT<mzIException>& exception, int code) {
    throw proxyExecuteComExceptionC(exception, code);
}

// ---------------------------------------------------------------------------
// Write-back contents.

namespace proxy_helper {

// Each overload succeeds exactly when the variant service's converter returns 0. This overload
// copies and cannot fail, so a helper of mzComVariantC attaches to any value whose symbol chain
// resolves.
bool proxyContentFromVariant(const mzComVariantC& value, mzComVariantC& out) {
    out = value;
    return true;
}
bool proxyContentFromVariant(const mzComVariantC& value, mzComVariantArrayC& out) {
    return value.toVariantArray(&out) == 0;
}
bool proxyContentFromVariant(const mzComVariantC& value, mzComStringC& out) { return value.toString(&out) == 0; }
bool proxyContentFromVariant(const mzComVariantC& value, int& out) { return value.toInt(&out) == 0; }
bool proxyContentFromVariant(const mzComVariantC& value, double& out) { return value.toDouble(&out) == 0; }
bool proxyContentFromVariant(const mzComVariantC& value, bool& out) { return value.toBool(&out) == 0; }

}  // namespace proxy_helper

// ---------------------------------------------------------------------------
// Holder.

proxyAutoTypeCastC::proxyAutoTypeCastC() : writeBack(nullptr) {}

proxyAutoTypeCastC::proxyAutoTypeCastC(mzComVariantC&& initial) : value(std::move(initial)), writeBack(nullptr) {}

// A helper still bound when the holder goes is deleted without writing back; only commitWriteBack
// writes.
proxyAutoTypeCastC::~proxyAutoTypeCastC() { dropWriteBack(); }

bool proxyAutoTypeCastC::isObject() const {
    mzComPtrT<mzIUnknown> object;
    // Both the status and the pointer must pass, so an object value holding a null pointer counts
    // as no object.
    return value.getObject(&object) == 0 && object;
}

mzComStringC proxyAutoTypeCastC::toString(bool conversionAllowed) const {
    return proxyArgToString(*this, conversionAllowed);
}

bool proxyAutoTypeCastC::toBool(bool conversionAllowed) const {
    mzComVariantC resolved;
    // Both modes follow default members through resolveValue. Strict mode then rejects anything
    // failing isNumber before conversion is tried. Allowed mode hands any resolved value to toInt,
    // and the variant service alone decides whether it fits. Example: a resolved 5 gives true, and
    // 0 gives false.
    if (value.resolveValue(resolved) != 0) throwTypeCastException();
    if (!conversionAllowed && !resolved.isNumber()) throwTypeCastException();
    int number = 0;
    if (resolved.toInt(&number) != 0) throwTypeCastException();
    return number != 0;
}

mzComPtrT<mzIDispatch> proxyAutoTypeCastC::toDispatchPtr(bool conversionAllowed) const {
    return proxyArgToDispatch(*this, conversionAllowed);
}

void* proxyAutoTypeCastC::toNativeObject(const std::type_info& type) {
    mzComVariantC resolved;
    // Unlike toBool, this follows script symbol references, not dispatch default members.
    if (value.resolveSymbolChain(resolved) != 0) throwTypeCastException();
    mzComPtrT<mzIUnknown> object;
    if (resolved.toObject(&object) != 0 || !object) throwTypeCastException();
    mzComPtrT<mzIComNativePointer> native;
    if (native.queryAssign(object.get()) != 0 || !native) throwTypeCastException();
    mzComStringC typeName;
    mzComTypeName(type, typeName);
    void* pointer = nullptr;
    if (native->getNativePointer(typeName, &moduleToken, pointer) != 0 || !pointer) throwTypeCastException();
    // Replacing the value with the resolved object drops the symbol reference the argument came
    // as, so later reads of this holder see the object directly.
    value = mzComVariantC(object.get());
    return pointer;
}

void proxyAutoTypeCastC::setInt(int v) { value = v; }

void proxyAutoTypeCastC::setString(const mzComStringC& v) { value = v; }

void proxyAutoTypeCastC::setDispatch(const mzComPtrT<mzIDispatch>& v) { value = v; }

void proxyAutoTypeCastC::bindWriteBack(proxy_helper::proxyAutoTypeCastRefHelperC* helper) {
    if (!helper) return;
    // The new helper attaches before the old one is dropped, so a failed attach leaves any earlier
    // binding in place. The helper is deleted here because the caller has handed over ownership.
    if (!helper->attach(value)) {
        delete helper;
        throwTypeCastException();
    }
    // Dropping first keeps a previously bound helper from leaking when it is replaced.
    dropWriteBack();
    writeBack = helper;
}

bool proxyAutoTypeCastC::commitWriteBack() {
    proxy_helper::proxyAutoTypeCastRefHelperC* helper = writeBack;
    if (!helper) return true;
    // The field is cleared before the helper runs, so the holder never points at a helper that is
    // about to be deleted, even when writeBack throws.
    writeBack = nullptr;
    bool ok = false;
    try {
        ok = helper->writeBack();
    } catch (...) {
        ok = false;  // a helper that throws counts as a failed write-back
    }
    // Deleted on success and on failure alike, so a helper is committed at most once.
    delete helper;
    return ok;
}

void proxyAutoTypeCastC::dropWriteBack() {
    delete writeBack;
    writeBack = nullptr;
}

// ---------------------------------------------------------------------------
// Argument list.

proxyAutoParaListC::proxyAutoParaListC() : count_(0), items_(nullptr), lastIndex_(-1) {}

proxyAutoParaListC::proxyAutoParaListC(const mzComVariantArrayC& arguments)
    : count_(0), items_(nullptr), lastIndex_(-1) {
    int n = arguments.size();
    if (n <= 0) return;
    // Raw storage with placement new builds each holder straight from its element, since holders
    // cannot be copied or assigned. count_ grows only after a holder is built, so it always counts
    // constructed holders.
    items_ = static_cast<proxyAutoTypeCastC*>(::operator new[](sizeof(proxyAutoTypeCastC) * size_t(n)));
    for (; count_ < n; ++count_) new (&items_[count_]) proxyAutoTypeCastC(arguments[count_]);
}

proxyAutoParaListC::~proxyAutoParaListC() {
    // A failed write-back here has nobody to report to; the dispatcher has
    // run and reported them already, so only lists dropped on a failure path
    // get here with helpers left.
    writeBackAll();
    // Holders are destroyed in reverse order of construction, after writeBackAll, because the
    // helpers live inside them.
    for (int i = count_; i-- > 0;) items_[i].~proxyAutoTypeCastC();
    ::operator delete[](items_);
    items_ = nullptr;
    count_ = 0;
}

proxyAutoTypeCastC& proxyAutoParaListC::arg(int i) {
    // The index is recorded before the range check, so a rejected index is still reported.
    // Example: arg(3) on a two-argument list throws, yet lastIndex() returns 3.
    lastIndex_ = i;
    if (i < 0 || i >= count_) throwTypeCastException();
    return items_[i];
}

mzComVariantArrayC& proxyAutoParaListC::toVariantArray(mzComVariantArrayC& out, valueModeE mode) const {
    // Resetting out discards any earlier content, so the result has exactly count_ elements.
    out = mzComVariantArrayC();
    for (int i = 0; i < count_; ++i) {
        const mzComVariantC& v = items_[i].value;
        switch (mode) {
            case resolvedSymbol:
                out.append(v.resolveSymbol());
                break;
            case resolvedValue:
                out.append(v.resolveValue());
                break;
            // Covers asIs and any other mode value.
            default:
                out.append(v);
                break;
        }
    }
    return out;
}

bool proxyAutoParaListC::writeBackAll(int* failedIndex) {
    bool ok = true;
    for (int i = 0; i < count_; ++i) {
        if (!items_[i].hasWriteBack()) continue;
        // After the first failure ok stays false, so later holders only drop their helpers.
        // *failedIndex is written only at that failure and so keeps the first failing index.
        // Example: helpers at 0, 2 and 3, with 2 failing: 0 is written, 2 sets the index to 2, 3
        // is dropped, and the result is false.
        if (!ok) {
            items_[i].dropWriteBack();
            continue;
        }
        if (!items_[i].commitWriteBack()) {
            ok = false;
            if (failedIndex) *failedIndex = i;
        }
    }
    return ok;
}

// ---------------------------------------------------------------------------
// Type names.

mzComStringC proxyTypeName(const std::type_info& type) {
    struct nameS {
        const std::type_info& type;
        const char* name;
    };
    // The function-local static table is built once. The lookup below is a linear scan comparing
    // type_info with ==; no type appears twice, so entry order does not matter.
    static const nameS names[] = {
        {typeid(int*), "int"},
        {typeid(int), "int"},
        {typeid(double*), "double"},
        {typeid(double), "double"},
        {typeid(mzComStringC*), "string"},
        {typeid(mzComStringC), "string"},
        {typeid(mzIDispatchC*), "object"},
        {typeid(mzIDispatchC), "object"},
        {typeid(mzComPtrT<mzIDispatch>*), "object"},
        {typeid(mzComPtrT<mzIDispatch>), "object"},
        {typeid(mzComPtrT<mzIUnknown>*), "object"},
        {typeid(mzComPtrT<mzIUnknown>), "object"},
        {typeid(proxyObjectC**), "object"},
        {typeid(proxyObjectC*), "object"},
        {typeid(proxyAutoTypeCastC**), "any"},
        {typeid(proxyAutoTypeCastC*), "any"},
        {typeid(proxyAutoParaListC**), "list of any"},
        {typeid(proxyAutoParaListC*), "list of any"},
    };
    for (const nameS& entry : names) {
        if (entry.type == type) return mzComStringC(entry.name);
    }
    // The list holds the pointer type of each position; the name is that of
    // the position's own type.
    mzComStringC cleaned;
    mzComTypeName(type, cleaned);
    // Only one trailing '*' is removed, so the name of a pointer-to-pointer type keeps one star.
    if (cleaned.endsWith('*')) cleaned = cleaned.left(cleaned.length() - 1);
    return cleaned;
}

// ---------------------------------------------------------------------------
// Argument conversions.

mzComStringC proxyArgToString(const proxyAutoTypeCastC& argument, bool conversionAllowed) {
    mzComVariantC resolved;
    if (argument.value.resolveValue(resolved) != 0) throwTypeCastException();
    mzComStringC text;
    // Allowed mode calls toString, which converts. Strict mode calls getString, which, as
    // variantToString below relies on, takes only a held string.
    unsigned rc = conversionAllowed ? resolved.toString(&text) : resolved.getString(&text);
    if (rc != 0) throwTypeCastException();
    return text;
}

mzComPtrT<mzIDispatch> proxyArgToDispatch(const proxyAutoTypeCastC& argument, bool) {
    mzComPtrT<mzIDispatch> dispatch;
    // resolveSymbol follows a script variable but not a dispatch default member. A null dispatch
    // fails even when toDispatch returns 0.
    if (argument.value.resolveSymbol().toDispatch(dispatch) != 0 || !dispatch) throwTypeCastException();
    return dispatch;
}

mzComStringC variantToString(const mzComVariantC& value) {
    mzComStringC text;
    // Any non-zero status yields an empty string, so an empty result does not tell a held empty
    // string from a non-string value.
    if (value.getString(&text) != 0) return mzComStringC();
    return text;
}
