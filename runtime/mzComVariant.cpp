// mzComVariantC, mzComVariantArrayC and the element reference: every
// operation is one call of the core library's variant or variant list
// service; the resolving operations walk objects through their interfaces.
#include "mzComVariant.h"

#include <utility>
#include <vector>

#include "mzComEngine.h"
#include "startupLoader.h"

namespace {

// Binds the two services by their exported names. Scalar, string and object variants use the
// first; lists and their elements use the second.
coreServiceT<mzIVariantService> variantServiceAccess("getVariantService");
coreServiceT<mzIVariantArrayService> listServiceAccess("getVariantArrayService");

// Both helpers hand op the bound service and return the service's code unchanged.
template <class OpF>
unsigned callVariants(OpF&& op) {
    return variantServiceAccess.call(op);
}
template <class OpF>
unsigned callLists(OpF&& op) {
    return listServiceAccess.call(op);
}

// The engine accessor handed to the native-value operations.
unsigned engineAccessor(mzIUnknown** cell) {
    // The engine is fetched fresh on each call; a failed fetch or a null engine gives 1 and leaves
    // cell untouched.
    mzComPtrT<mzIComEngine> engine;
    if (mzComGetEngineRemote(engine) != 0 || !engine) return 1;
    // A null cell still returns 0, so the service can use the accessor just to ask whether an
    // engine exists.
    if (cell) mzComStoreInCell(cell, engine.get());
    return 0;
}

mzVarH newEmptyHandle() {
    // h stays null when the service creates nothing, so callers test the returned handle before
    // using it.
    mzVarH h = nullptr;
    callVariants([&](mzIVariantService* s) { return s->createEmpty(&h); });
    return h;
}

mzVarArrH newEmptyList() {
    mzVarArrH h = nullptr;
    callLists([&](mzIVariantArrayService* s) { return s->createEmpty(&h); });
    return h;
}

// A byte test of the service; false for a null handle.
bool byteTest(mzVarH h, unsigned (mzIVariantService::*test)(mzVarH, uint8_t*)) {
    // A null handle never reaches the service. Otherwise result starts at 0, so a service that
    // writes nothing also reads as false.
    if (!h) return false;
    uint8_t result = 0;
    callVariants([&](mzIVariantService* s) { return (s->*test)(h, &result); });
    return result != 0;
}

// A text operation of the service into a string made empty first; empty for
// a null handle.
mzComStringC textOf(mzVarH h, unsigned (mzIVariantService::*op)(mzVarH, mzStringCellS*)) {
    // The string is made empty before the call, so a null handle or a service that writes nothing
    // gives empty text rather than stale text.
    mzComStringC text;
    if (h) callVariants([&](mzIVariantService* s) { return (s->*op)(h, text.cell()); });
    return text;
}

// The objects met on a walk through dispatch objects or symbol references,
// held so that an address cannot be reused by a new object while the walk
// runs. visit is false for an object met before and once the chain is longer
// than the limit.
class chainGuardC {
public:
    // Objects are compared by their mzIUnknown identity, so two interface pointers of one object
    // count as the same visit. When that query fails, the raw pointer is used instead.
    bool visit(mzIUnknown* object) {
        mzComPtrT<mzIUnknown> identity;
        if (mzComQueryUnknown(object, identity) != 0) identity = object;
        for (const auto& seen : seen_)
            if (seen.get() == identity.get()) return false;
        // With kMaxChain 3, the first three distinct objects are stored and the fourth visit
        // returns false, because seen_ already holds 3.
        if (int(seen_.size()) >= mzComVariantC::kMaxChain) return false;
        seen_.push_back(std::move(identity));
        return true;
    }

private:
    // Holding references keeps each visited object alive, so its address cannot be reused by a new
    // object while the walk runs.
    std::vector<mzComPtrT<mzIUnknown>> seen_;
};

// The symbol reference a variant holds; empty when none.
mzComPtrT<mzScriptSymbolRefI> heldSymbol(const mzComVariantC& v) {
    mzComPtrT<mzIUnknown> object;
    mzComPtrT<mzScriptSymbolRefI> symbol;
    // A failed getObject, or an object without the symbol interface, leaves symbol empty.
    if (v.getObject(&object) == 0) mzComQuerySymbolRef(object.get(), symbol);
    return symbol;
}

}  // namespace

mzIVariantService* mzComVariantService() { return variantServiceAccess.get(); }
mzIVariantArrayService* mzComVariantArrayService() { return listServiceAccess.get(); }

// ---------------------------------------------------------------------------
// mzComVariantC: construction and assignment

mzComVariantC::mzComVariantC() : handle_(newEmptyHandle()) {}

// handle_ is set to null before the call, so if createCopy writes nothing the new variant holds no
// handle. The source handle is passed as it is, null included.
mzComVariantC::mzComVariantC(const mzComVariantC& other) : handle_(nullptr) {
    mzVarH source = other.handle_;
    callVariants([&](mzIVariantService* s) { return s->createCopy(source, &handle_); });
}

mzComVariantC::mzComVariantC(int value) : handle_(nullptr) {
    // The service takes the value by address and makes its own variant, so the local copy of value
    // is enough.
    callVariants([&](mzIVariantService* s) { return s->createInt(&value, &handle_); });
}

mzComVariantC::mzComVariantC(double value) : handle_(nullptr) {
    callVariants([&](mzIVariantService* s) { return s->createDouble(&value, &handle_); });
}

void mzComVariantC::makeBool(bool value) {
    // This writes handle_ without releasing it first; assignBool calls it only when handle_ is
    // null.
    callVariants([&](mzIVariantService* s) { return s->createBool(value, &handle_); });
}

mzComVariantC::mzComVariantC(const mzComStringC& value) : handle_(nullptr) {
    callVariants([&](mzIVariantService* s) { return s->createString(value.cell(), &handle_); });
}

// Both text forms convert to a string first (-1 reads up to the terminator) and then use the
// string constructor.
mzComVariantC::mzComVariantC(const char* text) : mzComVariantC(mzComStringC(text, -1)) {}

mzComVariantC::mzComVariantC(const wchar_t* text) : mzComVariantC(mzComStringC(text, -1)) {}

mzComVariantC::mzComVariantC(const mzComVariantArrayC& list) : handle_(nullptr) {
    callVariants([&](mzIVariantService* s) { return s->createList(list.cell(), &handle_); });
}

mzComVariantC::mzComVariantC(mzIUnknown* object) : handle_(nullptr) { makeObject(object); }

void mzComVariantC::makeObject(mzIUnknown* object) {
    callVariants([&](mzIVariantService* s) { return s->createObject(object, &handle_); });
}

mzComVariantC::mzComVariantC(mzNativeTypeId type, const void* record) : handle_(newEmptyHandle()) {
    // The empty variant is made first and the native record is stored into it. engineAccessor lets
    // the service reach the engine while doing so. If no empty variant could be made, the record
    // is dropped.
    if (handle_) callVariants([&](mzIVariantService* s) { return s->setNative(handle_, type, &engineAccessor, record); });
}

void mzComVariantC::releaseHandle() {
    if (!handle_) return;
    // handle_ is nulled after the call as well, so the variant holds no handle afterwards whatever
    // the service wrote back.
    callVariants([&](mzIVariantService* s) { return s->release(&handle_); });
    handle_ = nullptr;
}

mzComVariantC::~mzComVariantC() { releaseHandle(); }

mzComVariantC& mzComVariantC::operator=(const mzComVariantC& other) {
    // Self-assignment returns early, before the service sees one handle as both target and source.
    if (this == &other) return *this;
    mzVarH source = other.handle_;
    // An existing handle is overwritten in place through assign. Only a variant without a handle,
    // for example one that was moved from, gets a fresh copy.
    if (handle_)
        callVariants([&](mzIVariantService* s) { return s->assign(handle_, source); });
    else
        callVariants([&](mzIVariantService* s) { return s->createCopy(source, &handle_); });
    return *this;
}

mzComVariantC& mzComVariantC::operator=(mzComVariantC&& other) noexcept {
    if (this == &other) return *this;
    // The variant's own handle is released before it takes over the source's, and the source is
    // left null.
    releaseHandle();
    handle_ = other.handle_;
    other.handle_ = nullptr;
    return *this;
}

mzComVariantC& mzComVariantC::operator=(int value) {
    // This set-or-create pattern is repeated for each kind below. A variant that was moved from
    // becomes usable again by assignment.
    if (handle_)
        callVariants([&](mzIVariantService* s) { return s->setInt(handle_, value); });
    else
        callVariants([&](mzIVariantService* s) { return s->createInt(&value, &handle_); });
    return *this;
}

mzComVariantC& mzComVariantC::operator=(double value) {
    if (handle_)
        callVariants([&](mzIVariantService* s) { return s->setDouble(handle_, value); });
    else
        callVariants([&](mzIVariantService* s) { return s->createDouble(&value, &handle_); });
    return *this;
}

void mzComVariantC::assignBool(bool value) {
    if (handle_)
        callVariants([&](mzIVariantService* s) { return s->setBool(handle_, value); });
    else
        makeBool(value);
}

mzComVariantC& mzComVariantC::operator=(const mzComStringC& value) {
    if (handle_)
        callVariants([&](mzIVariantService* s) { return s->setString(handle_, value.cell()); });
    else
        callVariants([&](mzIVariantService* s) { return s->createString(value.cell(), &handle_); });
    return *this;
}

mzComVariantC& mzComVariantC::operator=(const char* text) { return *this = mzComStringC(text, -1); }

mzComVariantC& mzComVariantC::operator=(const wchar_t* text) { return *this = mzComStringC(text, -1); }

mzComVariantC& mzComVariantC::operator=(const mzComVariantArrayC& list) {
    if (handle_)
        callVariants([&](mzIVariantService* s) { return s->setList(handle_, list.cell()); });
    else
        callVariants([&](mzIVariantService* s) { return s->createList(list.cell(), &handle_); });
    return *this;
}

mzComVariantC& mzComVariantC::operator=(mzIUnknown* object) {
    if (handle_)
        callVariants([&](mzIVariantService* s) { return s->setObject(handle_, object); });
    else
        makeObject(object);
    return *this;
}

// ---------------------------------------------------------------------------
// Native values

unsigned mzComVariantC::setNative(mzNativeTypeId type, const void* record) {
    if (!handle_) {
        // The new variant's code, not a made-up success: a type the service
        // does not know leaves this variant without a value.
        mzComVariantC fresh;
        // 1 means not even an empty variant could be made, for example when the service is absent.
        if (!fresh.handle_) return 1;
        unsigned rc = fresh.setNative(type, record);
        *this = std::move(fresh);
        return rc;
    }
    // The variant's own handle stays in place; the record is written into it through the service.
    return callVariants([&](mzIVariantService* s) { return s->setNative(handle_, type, &engineAccessor, record); });
}

unsigned mzComVariantC::getNativeValue(mzNativeTypeId type, void* record) const {
    // A variant without a handle reports 1 and leaves record untouched.
    if (!handle_) return 1;
    return callVariants([&](mzIVariantService* s) { return s->getNative(handle_, type, &engineAccessor, record); });
}

unsigned mzComVariantC::nativeTypeId(mzNativeTypeId* out) {
    // This form does not use the variant's handle. It asks the service for a type id through the
    // engine accessor.
    if (!out) return 1;
    return callVariants([&](mzIVariantService* s) { return s->vectorTypeId(&engineAccessor, out); });
}

void mzComVariantC::nativeTypeId(mzComNativeTypeS& record) {
    // The service's code is dropped. The caller's record is passed to the service under its record
    // type through a reinterpret_cast.
    callVariants([&](mzIVariantService* s) {
        return s->registerNativeType(&engineAccessor, reinterpret_cast<mzNativeTypeRecordS*>(&record));
    });
}

// ---------------------------------------------------------------------------
// Reads

#define MZ_VARIANT_READ(method, op, type)                                                   \
    unsigned mzComVariantC::method(type* out) const {                                       \
        if (!handle_ || !out) return 1;                                                     \
        return callVariants([&](mzIVariantService* s) { return s->op(handle_, out); });     \
    }

// Each line expands to a reader that returns 1 for a null handle or a null out, and otherwise the
// service's code. On a failed read, out keeps whatever it held before.
MZ_VARIANT_READ(getBool, getBool, bool)
MZ_VARIANT_READ(getInt, getInt, int)
MZ_VARIANT_READ(getDouble, getDouble, double)
MZ_VARIANT_READ(toBool, toBool, bool)
MZ_VARIANT_READ(toInt, toInt, int)
MZ_VARIANT_READ(toDouble, toDouble, double)
MZ_VARIANT_READ(getPointer, getPointer, void*)
MZ_VARIANT_READ(toPointer, toPointer, void*)
MZ_VARIANT_READ(getInt64, getInt64, int64_t)
MZ_VARIANT_READ(toInt64, toInt64, int64_t)

#undef MZ_VARIANT_READ

unsigned mzComVariantC::getString(mzComStringC* out) const {
    if (!handle_ || !out) return 1;
    // The service writes into out's cell, so out's existing string handle receives the text.
    return callVariants([&](mzIVariantService* s) { return s->getString(handle_, out->cell()); });
}

unsigned mzComVariantC::toString(mzComStringC* out) const {
    if (!handle_ || !out) return 1;
    return callVariants([&](mzIVariantService* s) { return s->toString(handle_, out->cell()); });
}

unsigned mzComVariantC::getArray(mzComVariantArrayC* out) const {
    if (!handle_ || !out) return 1;
    return callVariants([&](mzIVariantService* s) { return s->getList(handle_, out->cell()); });
}

unsigned mzComVariantC::toVariantArray(mzComVariantArrayC* out) const {
    if (!handle_ || !out) return 1;
    return callVariants([&](mzIVariantService* s) { return s->toList(handle_, out->cell()); });
}

unsigned mzComVariantC::getObject(mzComPtrT<mzIUnknown>* out) const {
    if (!handle_ || !out) return 1;
    // The object arrives through out's cell, replacing what out held.
    return callVariants([&](mzIVariantService* s) { return s->getObject(handle_, out->cell()); });
}

unsigned mzComVariantC::toObject(mzComPtrT<mzIUnknown>* out) const {
    if (!handle_ || !out) return 1;
    return callVariants([&](mzIVariantService* s) { return s->toObject(handle_, out->cell()); });
}

// ---------------------------------------------------------------------------
// Tests and texts

bool mzComVariantC::isNumber() const { return byteTest(handle_, &mzIVariantService::isNumber); }
bool mzComVariantC::isArray() const { return byteTest(handle_, &mzIVariantService::isList); }
bool mzComVariantC::isBool() const { return byteTest(handle_, &mzIVariantService::isBool); }
bool mzComVariantC::isString() const { return byteTest(handle_, &mzIVariantService::isString); }
bool mzComVariantC::isObject() const { return byteTest(handle_, &mzIVariantService::isObject); }
bool mzComVariantC::isPointer() const { return byteTest(handle_, &mzIVariantService::isPointer); }
bool mzComVariantC::hasNative() const { return byteTest(handle_, &mzIVariantService::hasNative); }

int mzComVariantC::kind() const {
    int result = 0;
    // result starts at 0, so a variant without a handle, or one the service does not answer for,
    // has kind 0. isEmpty below is therefore true for a null handle.
    if (handle_) callVariants([&](mzIVariantService* s) { return s->kind(handle_, &result); });
    return result;
}

bool mzComVariantC::isEmpty() const { return kind() == 0; }

bool mzComVariantC::isKind(unsigned n) const {
    if (!handle_) return false;
    uint8_t result = 0;
    // Kind numbers are passed through to the service as they are. As with the byte tests, a
    // missing answer reads as false.
    callVariants([&](mzIVariantService* s) { return s->isKind(handle_, n, &result); });
    return result != 0;
}

bool mzComVariantC::hasNative(mzNativeTypeId type) const {
    if (!handle_) return false;
    uint8_t result = 0;
    callVariants([&](mzIVariantService* s) { return s->hasNativeOf(handle_, type, &engineAccessor, &result); });
    return result != 0;
}

bool mzComVariantC::sameNative(mzNativeTypeId type, const void* record) const {
    if (!handle_) return false;
    // Only the service's code is used: 0 means the stored native value matches record; any other
    // code, including failure, gives false.
    return callVariants([&](mzIVariantService* s) { return s->sameNative(handle_, type, &engineAccessor, record); }) == 0;
}

bool mzComVariantC::sameKind(const mzComVariantC& other) const {
    if (!handle_) return false;
    mzVarH h = other.handle_;
    // other's handle may be null; it is passed on, and the service's code decides.
    return callVariants([&](mzIVariantService* s) { return s->sameKind(handle_, h); }) == 0;
}

bool mzComVariantC::operator==(const mzComVariantC& other) const {
    // A variant without a handle is never equal to anything, even another variant without a
    // handle.
    if (!handle_) return false;
    uint8_t equal = 0;
    mzVarH h = other.handle_;
    callVariants([&](mzIVariantService* s) { return s->equal(handle_, h, 0, &equal); });
    return equal != 0;
}

mzComStringC mzComVariantC::asString() const { return textOf(handle_, &mzIVariantService::valueText); }
mzComStringC mzComVariantC::text() const { return textOf(handle_, &mzIVariantService::text); }
mzComStringC mzComVariantC::typeName() const { return textOf(handle_, &mzIVariantService::kindName); }
mzComStringC mzComVariantC::displayText() const { return textOf(handle_, &mzIVariantService::displayText); }

void mzComVariantC::clear() {
    // Only the value is cleared; the handle stays, so the variant can still be assigned to in
    // place.
    if (handle_) callVariants([&](mzIVariantService* s) { return s->clear(handle_); });
}

// This writes handle_ without releasing it; setPointer and setInt64 call it only when handle_ is
// null.
void mzComVariantC::init() { handle_ = newEmptyHandle(); }

// ---------------------------------------------------------------------------
// Further kinds

mzComVariantC mzComVariantC::fromPointer(void* pointer) {
    mzVarH h = nullptr;
    callVariants([&](mzIVariantService* s) { return s->createPointer(pointer, &h); });
    // The new handle is adopted as it is, even when null, so a failed create gives a variant
    // without a handle.
    return adoptHandle(h);
}

mzComVariantC mzComVariantC::fromInt64(int64_t value) {
    mzVarH h = nullptr;
    callVariants([&](mzIVariantService* s) { return s->createInt64(&value, &h); });
    return adoptHandle(h);
}

void mzComVariantC::setPointer(void* pointer) {
    if (!handle_) init();
    // The second test covers an init that could make no handle.
    if (handle_) callVariants([&](mzIVariantService* s) { return s->setPointer(handle_, pointer); });
}

void mzComVariantC::setInt64(int64_t value) {
    if (!handle_) init();
    if (handle_) callVariants([&](mzIVariantService* s) { return s->setInt64(handle_, value); });
}

// ---------------------------------------------------------------------------
// Objects, dispatch objects and symbol references

unsigned mzComVariantC::toDispatch(mzComPtrT<mzIDispatch>& out) const {
    mzComPtrT<mzIUnknown> object;
    // No object, or no handle, gives 1. Otherwise the result is the query's code, so an object
    // without the dispatch interface fails too.
    if (getObject(&object) != 0) return 1;
    return out.queryAssign(object.get());
}

bool mzComVariantC::queryDispatch(mzComPtrT<mzIDispatch>& out) const {
    if (toDispatch(out) == 0) return false;
    out.release();
    return true;
}

mzComPtrT<mzScriptSymbolRefI> mzComVariantC::symbolRef() const { return heldSymbol(*this); }

bool mzComVariantC::holdsObject() const {
    mzComPtrT<mzIUnknown> object;
    // Success alone is not enough; a stored null object counts as holding nothing.
    return getObject(&object) == 0 && object;
}

bool mzComVariantC::holdsDispatch() const {
    mzComPtrT<mzIDispatch> dispatch;
    return toDispatch(dispatch) == 0;
}

bool mzComVariantC::holdsBoundSymbol() const {
    mzComPtrT<mzScriptSymbolRefI> symbol = heldSymbol(*this);
    int flags = 0;
    // A symbol counts only when getFlags succeeds and bit 0 of its flags is set. Any failure along
    // the way gives false.
    return symbol && symbol->getFlags(flags) == 0 && (flags & 1);
}

unsigned mzComVariantC::resolveValue(mzComVariantC& out) const {
    mzComPtrT<mzIDispatch> dispatch;
    // A value that holds no dispatch object is its own result, copied out with code 0.
    if (toDispatch(dispatch) != 0) {
        out = *this;
        return 0;
    }
    chainGuardC guard;
    mzComVariantC result;
    for (;;) {
        // A dispatch object met twice (for example A gives B, and B gives A again), or a chain
        // longer than kMaxChain, ends the walk with out cleared and code 1.
        if (!guard.visit(dispatch.get())) {
            out.clear();
            return 1;
        }
        // result is cleared before each invoke, so an invoke that writes nothing does not leave
        // the previous step's value behind.
        result.clear();
        mzComPtrT<mzIException> exception;  // the caller asks for no exception
        // A failing invoke still ends with code 0 and hands out result as it stands after the
        // call.
        if (dispatch->invokeByName(mzComStringC(), 1, mzComVariantArrayC(), result, exception) != 0) {
            out = result;
            return 0;
        }
        mzComPtrT<mzIDispatch> next;
        // The first result that is not a dispatch object ends the walk. For example, A gives B and
        // B gives 5, so out is 5.
        if (result.toDispatch(next) != 0) {
            out = result;
            return 0;
        }
        dispatch = std::move(next);
    }
}

mzComVariantC mzComVariantC::resolveValue() const {
    mzComVariantC out;
    // The code is dropped; on a cycle the returned variant is cleared.
    resolveValue(out);
    return out;
}

mzComVariantC mzComVariantC::resolveSymbol() const {
    mzComPtrT<mzScriptSymbolRefI> symbol = heldSymbol(*this);
    int flags = 0;
    // Exactly one step: the value is read only from a symbol whose flag bit 0 is set. Any other
    // case, including a failed read, returns a copy of this variant.
    if (symbol && symbol->getFlags(flags) == 0 && (flags & 1)) {
        mzComVariantC value;
        if (symbol->getValue(value) == 0) return value;
    }
    return *this;
}

unsigned mzComVariantC::resolveSymbolValue(mzComVariantC& out) const {
    chainGuardC guard;
    mzComVariantC value = *this;
    // The walk reads symbol after symbol until the value holds none. A repeated symbol, an
    // overlong chain or a failed read clears out and returns 1.
    for (mzComPtrT<mzScriptSymbolRefI> symbol = heldSymbol(value); symbol; symbol = heldSymbol(value)) {
        mzComVariantC next;
        if (!guard.visit(symbol.get()) || symbol->getValue(next) != 0) {
            out.clear();
            return 1;
        }
        value = std::move(next);
    }
    out = std::move(value);
    return 0;
}

mzComVariantC mzComVariantC::resolveSymbolValue() const {
    mzComVariantC out;
    resolveSymbolValue(out);
    return out;
}

unsigned mzComVariantC::resolveSymbolChain(mzComVariantC& out) const {
    // The first step goes through resolveSymbol, so a symbol with flag bit 0 set is read once
    // before the walk starts.
    mzComVariantC last = resolveSymbol();
    mzComPtrT<mzScriptSymbolRefI> symbol = heldSymbol(last);
    if (!symbol) {
        out = std::move(last);
        return 0;
    }
    chainGuardC guard;
    // The walk ends with the last variant that still holds a symbol, not with that symbol's value.
    // For example, if S2 holds S3 and S3 holds 7, out is the variant holding S3.
    for (;;) {
        mzComVariantC value;
        if (!guard.visit(symbol.get()) || symbol->getValue(value) != 0) {
            out.clear();
            return 1;
        }
        mzComPtrT<mzScriptSymbolRefI> next = heldSymbol(value);
        if (!next) break;
        symbol = std::move(next);
        last = std::move(value);  // holds the reference the walk goes on with
    }
    out = std::move(last);
    return 0;
}

mzComVariantC mzComVariantC::resolveSymbolChain() const {
    mzComVariantC out;
    resolveSymbolChain(out);
    return out;
}

unsigned mzComQuerySymbolRef(mzIUnknown* object, mzComPtrT<mzScriptSymbolRefI>& out) {
    return out.queryAssign(object);
}

unsigned mzComQueryUnknown(mzIUnknown* object, mzComPtrT<mzIUnknown>& out) { return out.queryAssign(object); }

unsigned mzComCreateSymbolRef(mzComPtrT<mzScriptSymbolRefI>& out) {
    mzComPtrT<mzIUnknown> object;
    // A symbol reference is made as a new object of the registered name "MZSCR.Symbol", and its
    // symbol interface is then queried.
    if (mzComCreateObjectByName("MZSCR.Symbol", IID_mzIUnknown(), object.cell()) != 0) {
        out.release();
        return 1;
    }
    return mzComQuerySymbolRef(object.get(), out);
}

unsigned mzComCreateSymbolRef(const mzComVariantC& value, mzComPtrT<mzScriptSymbolRefI>& out) {
    if (mzComCreateSymbolRef(out) != 0) return 1;
    // If the value cannot be set, the new reference is released, so out is never left holding a
    // half-made symbol.
    if (mzComSetSymbolValue(out.get(), value) != 0) {
        out.release();
        return 1;
    }
    return 0;
}

unsigned mzComSetSymbolValue(mzScriptSymbolRefI* symbol, const mzComVariantC& value) {
    if (!symbol) return 1;
    // The value travels as the only argument of an invoke with an empty name. The invoke's result
    // and exception are dropped; only its code is returned.
    mzComVariantArrayC arguments;
    arguments.append(value);
    mzComVariantC result;
    mzComPtrT<mzIException> exception;
    return symbol->invokeByName(mzComStringC(), 4, arguments, result, exception);
}

// ---------------------------------------------------------------------------
// mzComVariantArrayElementC

mzComVariantArrayElementC::mzComVariantArrayElementC(mzVarArrH list, int index)
    : mzComVariantC(adoptTag{}), list_(list), index_(index) {
    // The element's handle comes from the list. With a null list, or an index the service does not
    // fill, the element holds no handle.
    if (list_) callLists([&](mzIVariantArrayService* s) { return s->getElement(list_, index_, &handle_); });
}

mzComVariantArrayElementC& mzComVariantArrayElementC::operator=(const mzComVariantC& value) {
    mzVarH source = value.handle();
    // A value without a handle, or an element without a list, is ignored, and the element keeps
    // its old value.
    if (!source || !list_) return *this;
    if (callLists([&](mzIVariantArrayService* s) { return s->setElement(list_, index_, source); }) != 0) return *this;
    // Only after a successful store is the element's handle released and fetched again, so the
    // element shows the list's stored value. A failed store leaves both untouched.
    releaseHandle();
    callLists([&](mzIVariantArrayService* s) { return s->getElement(list_, index_, &handle_); });
    return *this;
}

// ---------------------------------------------------------------------------
// mzComVariantArrayC

mzComVariantArrayC::mzComVariantArrayC() : handle_(newEmptyList()) {}

mzComVariantArrayC::mzComVariantArrayC(const mzComVariantArrayC& other) : handle_(nullptr) {
    mzVarArrH source = other.handle_;
    // A copy of a list without a handle gets a fresh empty list instead of a null handle.
    if (source)
        callLists([&](mzIVariantArrayService* s) { return s->createCopy(source, &handle_); });
    else
        handle_ = newEmptyList();
}

mzComVariantArrayC::~mzComVariantArrayC() {
    // A list that was moved from holds a null handle and skips the service here.
    if (handle_) callLists([&](mzIVariantArrayService* s) { return s->release(&handle_); });
}

mzComVariantArrayC& mzComVariantArrayC::operator=(const mzComVariantArrayC& other) {
    if (this == &other) return *this;
    mzVarArrH source = other.handle_;
    // As with variants, an existing handle is overwritten in place and only a null one gets a
    // fresh copy.
    if (handle_)
        callLists([&](mzIVariantArrayService* s) { return s->assign(handle_, source); });
    else
        callLists([&](mzIVariantArrayService* s) { return s->createCopy(source, &handle_); });
    return *this;
}

mzComVariantArrayC& mzComVariantArrayC::operator=(mzComVariantArrayC&& other) noexcept {
    if (this == &other) return *this;
    if (handle_) callLists([&](mzIVariantArrayService* s) { return s->release(&handle_); });
    handle_ = other.handle_;
    other.handle_ = nullptr;
    return *this;
}

int mzComVariantArrayC::size() const {
    // A list without a handle, or one the service does not answer for, reports size 0.
    unsigned n = 0;
    if (handle_) callLists([&](mzIVariantArrayService* s) { return s->size(handle_, &n); });
    return int(n);
}

// The element keeps this list's handle and the index, so assigning to it writes into this list.
mzComVariantArrayElementC mzComVariantArrayC::operator[](int index) { return mzComVariantArrayElementC(handle_, index); }

mzComVariantC mzComVariantArrayC::operator[](int index) const {
    mzVarH h = nullptr;
    // The read-only form returns an adopted handle; an index the service does not fill gives a
    // variant without a handle.
    if (handle_) callLists([&](mzIVariantArrayService* s) { return s->getElement(handle_, index, &h); });
    return mzComVariantC::adoptHandle(h);
}

void mzComVariantArrayC::append(const mzComVariantC& value) {
    // A list without a handle, for example one that was moved from, gets a fresh empty list before
    // the append.
    if (!handle_) handle_ = newEmptyList();
    if (handle_) callLists([&](mzIVariantArrayService* s) { return s->append(handle_, value.cell()); });
}

void mzComVariantArrayC::appendObject(mzIUnknown* object) {
    mzComPtrT<mzIUnknown> identity;
    // The stored object is the mzIUnknown identity; if that query fails, the variant appended
    // holds a null object.
    mzComQueryUnknown(object, identity);
    append(mzComVariantC(identity.get()));
}

void mzComVariantArrayC::resize(unsigned size) {
    if (!handle_) handle_ = newEmptyList();
    if (handle_) callLists([&](mzIVariantArrayService* s) { return s->setSize(handle_, size); });
}

void mzComVariantArrayC::removeAt(unsigned index) {
    if (handle_) callLists([&](mzIVariantArrayService* s) { return s->removeAt(handle_, index); });
}

void mzComVariantArrayC::clear() {
    if (handle_) callLists([&](mzIVariantArrayService* s) { return s->clear(handle_); });
}

// Only the service's code counts: 0 means found. A list without a handle contains nothing.
bool mzComVariantArrayC::contains(const mzComVariantC& value) const {
    if (!handle_) return false;
    return callLists([&](mzIVariantArrayService* s) { return s->contains(handle_, value.cell()); }) == 0;
}

mzComVariantArrayC mzComVariantArrayC::slice(unsigned start, unsigned count) const {
    mzVarArrH h = nullptr;
    if (handle_) callLists([&](mzIVariantArrayService* s) { return s->slice(handle_, start, count, &h); });
    // A failed or skipped slice falls back to a new empty list, so the result always has a handle
    // unless even that create fails.
    if (!h) h = newEmptyList();
    return adoptHandle(h);
}

void mzComVariantArrayC::insertAt(unsigned index, const mzComVariantC& value) {
    if (!handle_) handle_ = newEmptyList();
    if (handle_) callLists([&](mzIVariantArrayService* s) { return s->insertAt(handle_, index, value.cell()); });
}
