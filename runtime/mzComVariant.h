// Variants and variant lists of the add-in. mzComVariantC and
// mzComVariantArrayC keep no data themselves: each owns one handle of an
// object of a core library service, the variant service
// ("getVariantService") or the variant list service
// ("getVariantArrayService"), and forwards every operation to it. Their
// layouts are the one-field cells mzVariantCellS and mzVariantArrayCellS.
//
// Ownership as for strings: constructors create a handle, the destructor
// releases it, copies make a new one, a move leaves a null handle behind.
// Reads on a null handle return 1 (tests false, texts empty) without calling
// the service; writes create the handle first. Reads return 0 on success and
// leave their target unchanged when they fail.
//
// Also here: the element reference that indexing a list yields, script
// symbol references (objects of class "MZSCR.Symbol" answering
// "mzScriptSymbolRefI") and the native vector record.
#pragma once

#include <concepts>
#include <cstdint>

#include "mzComBase.h"
#include "mzComNativeType.h"
#include "mzComString.h"
#include "tesk/variantService.h"

class mzComVariantArrayC;
class mzComVariantArrayElementC;

// The services, bound on first use and kept for the library's life; null
// (after the fatal message "Error Load Service:getVariantService",
// respectively "...:getVariantArrayService") when the core library does not
// offer them. The next call tries again.
mzIVariantService* mzComVariantService();
mzIVariantArrayService* mzComVariantArrayService();

// A script variable handed to the add-in: a dispatch object whose default
// member (empty name) is the value, written with the property-put flag 4
// and one argument, followed by two operations of its own. The lowest bit of
// the flag word tells whether the reference stands for its value.
struct mzScriptSymbolRefI : mzIDispatch {
    virtual unsigned getValue(mzComVariantC& out) = 0;  // 4
    virtual unsigned getFlags(int& out) = 0;            // 5
};
MZ_INTERFACE_ID(mzScriptSymbolRefI, IID_mzScriptSymbolRefI)

// The native value through which points, directions and normals travel
// between scripts and scripting objects; its type ID comes from the variant
// service (mzComVariantC::nativeTypeId).
using mzComNativeVectorS = vectorC3d<double>;

class mzComVariantC {
public:
    // The empty value.
    mzComVariantC();
    mzComVariantC(const mzComVariantC& other);
    mzComVariantC(mzComVariantC&& other) noexcept : handle_(other.handle_) { other.handle_ = nullptr; }
    mzComVariantC(int value);
    mzComVariantC(double value);
    // Only for a bool argument, so that no pointer ever becomes a bool value.
    template <class B>
        requires std::same_as<B, bool>
    mzComVariantC(B value) : handle_(nullptr) {
        makeBool(value);
    }
    mzComVariantC(const mzComStringC& value);
    mzComVariantC(const char* text);
    mzComVariantC(const wchar_t* text);
    mzComVariantC(const mzComVariantArrayC& list);
    // An object value holding the pointer as given (a null pointer too).
    mzComVariantC(mzIUnknown* object);
    // The pointer's object asked for "mzIUnknown"; a null pointer, or one
    // that does not answer, gives a null object value.
    template <class T>
    mzComVariantC(const mzComPtrT<T>& object) : handle_(nullptr) {
        mzComPtrT<mzIUnknown> identity;
        identity.queryAssign(object.get());
        makeObject(identity.get());
    }
    // A scripting object (any class with getControllingObject): its
    // controlling object, which is the object itself unless it is
    // aggregated, so that scripts always see one identity.
    template <class P>
        requires requires(P* p) {
            { p->getControllingObject() } -> std::convertible_to<mzIUnknown*>;
        }
    mzComVariantC(P* proxy) : handle_(nullptr) {
        makeObject(proxy ? proxy->getControllingObject() : nullptr);
    }
    // A native value: a copy of the record of the type.
    mzComVariantC(mzNativeTypeId type, const void* record);
    ~mzComVariantC();

    mzComVariantC& operator=(const mzComVariantC& other);
    mzComVariantC& operator=(mzComVariantC&& other) noexcept;
    // Each value replaces the old one of any kind.
    mzComVariantC& operator=(int value);
    mzComVariantC& operator=(double value);
    template <class B>
        requires std::same_as<B, bool>
    mzComVariantC& operator=(B value) {
        assignBool(value);
        return *this;
    }
    mzComVariantC& operator=(const mzComStringC& value);
    mzComVariantC& operator=(const char* text);
    mzComVariantC& operator=(const wchar_t* text);
    mzComVariantC& operator=(const mzComVariantArrayC& list);
    mzComVariantC& operator=(mzIUnknown* object);
    template <class P>
        requires requires(P* p) {
            { p->getControllingObject() } -> std::convertible_to<mzIUnknown*>;
        }
    mzComVariantC& operator=(P* proxy) {
        return *this = (proxy ? proxy->getControllingObject() : static_cast<mzIUnknown*>(nullptr));
    }
    template <class T>
    mzComVariantC& operator=(const mzComPtrT<T>& object) {
        mzComPtrT<mzIUnknown> identity;
        identity.queryAssign(object.get());
        return *this = identity.get();
    }

    // The handle and the cross-module cell (same layout).
    mzVarH handle() const noexcept { return handle_; }
    mzVariantCellS* cell() noexcept { return reinterpret_cast<mzVariantCellS*>(this); }
    const mzVariantCellS* cell() const noexcept { return reinterpret_cast<const mzVariantCellS*>(this); }
    // A variant that takes over a handle the caller owns.
    static mzComVariantC adoptHandle(mzVarH handle) noexcept {
        mzComVariantC v(adoptTag{});
        v.handle_ = handle;
        return v;
    }

    // Native values. setNative on a null handle makes a new native variant.
    unsigned setNative(mzNativeTypeId type, const void* record);
    unsigned getNativeValue(mzNativeTypeId type, void* record) const;
    // The type ID of the native vector (one service call; callers keep it).
    static unsigned nativeTypeId(mzNativeTypeId* out);
    // Registers the type the record describes; the service writes the ID it
    // assigns into the record's first field. Called while that field is 0.
    static void nativeTypeId(mzComNativeTypeS& record);

    // Reads of exactly the held kind; nonzero on a mismatch.
    unsigned getBool(bool* out) const;
    unsigned getInt(int* out) const;
    unsigned getDouble(double* out) const;
    unsigned getString(mzComStringC* out) const;
    unsigned getArray(mzComVariantArrayC* out) const;
    unsigned getObject(mzComPtrT<mzIUnknown>* out) const;
    // Converting reads: a number or a bool converts to bool (non-zero is
    // true), int and double; a value converts to its own kind; numbers,
    // bools and strings convert to text.
    unsigned toBool(bool* out) const;
    unsigned toInt(int* out) const;
    unsigned toDouble(double* out) const;
    unsigned toString(mzComStringC* out) const;
    unsigned toVariantArray(mzComVariantArrayC* out) const;
    unsigned toObject(mzComPtrT<mzIUnknown>* out) const;

    bool isNumber() const;
    bool isArray() const;
    // True for a null handle too.
    bool isEmpty() const;
    // A null own handle is unequal to anything.
    bool operator==(const mzComVariantC& other) const;
    bool operator!=(const mzComVariantC& other) const { return !(*this == other); }

    // Every value has a text; empty for a null handle.
    mzComStringC asString() const;
    mzComStringC typeName() const;
    mzComStringC displayText() const;

    // Makes the value empty.
    void clear();
    // Stores a new empty handle without releasing an old one (raw storage).
    void init();

    // The held object's "mzIDispatch"; 0 only when one was obtained. out is
    // reset when the object does not answer, left when no object is held.
    unsigned toDispatch(mzComPtrT<mzIDispatch>& out) const;
    // The same as a test: true (failure) when no object is held or it does
    // not answer; out is then empty.
    bool queryDispatch(mzComPtrT<mzIDispatch>& out) const;
    // The held object's "mzScriptSymbolRefI"; empty when there is none.
    mzComPtrT<mzScriptSymbolRefI> symbolRef() const;

    // The value behind dispatch objects: while the value holds an object
    // answering "mzIDispatch", it is replaced by the result of that object's
    // default method. A value that is no dispatch gives a copy; a failed call
    // gives the result as the call left it. A chain that comes back to an
    // object already met, or is longer than kMaxChain, fails: the value form
    // gives the empty value, the code form 1.
    mzComVariantC resolveValue() const;
    unsigned resolveValue(mzComVariantC& out) const;
    // The value of a symbol reference whose flag is set; otherwise a copy.
    mzComVariantC resolveSymbol() const;
    // The value behind every symbol reference met, whatever its flag: the
    // first value that is no symbol reference. Cycles fail as above.
    mzComVariantC resolveSymbolValue() const;
    unsigned resolveSymbolValue(mzComVariantC& out) const;
    // The reference to write into: after resolveSymbol, the last symbol
    // reference of the chain of references held as values (a variant
    // holding it), or the resolved value when it holds no reference. Cycles
    // fail as above.
    mzComVariantC resolveSymbolChain() const;
    unsigned resolveSymbolChain(mzComVariantC& out) const;

    // Tests of the held object.
    bool holdsObject() const;
    bool holdsDispatch() const;
    // A symbol reference with the flag set.
    bool holdsBoundSymbol() const;

    // Further operations of the service.
    static mzComVariantC fromPointer(void* pointer);    // 6
    static mzComVariantC fromInt64(int64_t value);      // 72
    void setPointer(void* pointer);                     // 16
    void setInt64(int64_t value);                       // 73
    unsigned getPointer(void** out) const;              // 32
    unsigned toPointer(void** out) const;               // 41
    unsigned getInt64(int64_t* out) const;              // 74
    unsigned toInt64(int64_t* out) const;               // 75
    bool isBool() const;                                // 46
    bool isString() const;                              // 47
    bool isObject() const;                              // 48
    bool isPointer() const;                             // 49
    int kind() const;                                   // 51; 0 for a null handle
    bool isKind(unsigned kind) const;                   // 52
    mzComStringC text() const;                          // 54
    bool hasNative(mzNativeTypeId type) const;          // 62
    bool hasNative() const;                             // 63
    bool sameNative(mzNativeTypeId type, const void* record) const;  // 65
    bool sameKind(const mzComVariantC& other) const;    // 68

    // The longest chain of dispatch objects or symbol references followed.
    static constexpr int kMaxChain = 64;

private:
    friend class mzComVariantArrayElementC;
    struct adoptTag {};
    explicit mzComVariantC(adoptTag) noexcept : handle_(nullptr) {}

    void makeBool(bool value);
    void assignBool(bool value);
    void makeObject(mzIUnknown* object);
    void releaseHandle();

    mzVarH handle_;
};

// An element of a list: a variant holding a copy of the element's value, the
// list's handle (not owned) and the index. Assigning a variant stores its
// value in the list and reads the copy again; changing the copy in any other
// way leaves the list as it is. It must not outlive the list.
class mzComVariantArrayElementC : public mzComVariantC {
public:
    mzComVariantArrayElementC(mzVarArrH list, int index);
    mzComVariantArrayElementC(const mzComVariantArrayElementC& other) = default;

    // Stores nothing when the variant has no handle.
    mzComVariantArrayElementC& operator=(const mzComVariantC& value);
    mzComVariantArrayElementC& operator=(const mzComVariantArrayElementC& other) {
        return *this = static_cast<const mzComVariantC&>(other);
    }

    int index() const noexcept { return index_; }

private:
    mzVarArrH list_;
    int index_;
};

class mzComVariantArrayC {
public:
    // The empty list.
    mzComVariantArrayC();
    // A copy of a list without handle is a new empty list.
    mzComVariantArrayC(const mzComVariantArrayC& other);
    mzComVariantArrayC(mzComVariantArrayC&& other) noexcept : handle_(other.handle_) { other.handle_ = nullptr; }
    ~mzComVariantArrayC();

    mzComVariantArrayC& operator=(const mzComVariantArrayC& other);
    mzComVariantArrayC& operator=(mzComVariantArrayC&& other) noexcept;

    mzVarArrH handle() const noexcept { return handle_; }
    mzVariantArrayCellS* cell() noexcept { return reinterpret_cast<mzVariantArrayCellS*>(this); }
    const mzVariantArrayCellS* cell() const noexcept { return reinterpret_cast<const mzVariantArrayCellS*>(this); }
    static mzComVariantArrayC adoptHandle(mzVarArrH handle) noexcept {
        mzComVariantArrayC a(adoptTag{});
        a.handle_ = handle;
        return a;
    }

    // 0 for a list without handle.
    int size() const;
    // The element at the index; an index outside the list gives an element
    // whose copy has no handle (it reads as empty and stores nothing).
    mzComVariantArrayElementC operator[](int index);
    // A copy of the element's value.
    mzComVariantC operator[](int index) const;

    void append(const mzComVariantC& value);
    // An object value holding the object asked for "mzIUnknown" (a null
    // object, or one that does not answer, gives an object value without
    // object).
    void appendObject(mzIUnknown* object);
    // New elements are empty.
    void resize(unsigned size);
    void removeAt(unsigned index);
    void clear();

    // Further operations of the service.
    bool contains(const mzComVariantC& value) const;                 // 12
    mzComVariantArrayC slice(unsigned start, unsigned count) const;  // 16
    void insertAt(unsigned index, const mzComVariantC& value);       // 18

private:
    struct adoptTag {};
    explicit mzComVariantArrayC(adoptTag) noexcept : handle_(nullptr) {}

    mzVarArrH handle_;
};

static_assert(sizeof(mzComVariantC) == sizeof(mzVariantCellS), "a variant is one handle");
static_assert(sizeof(mzComVariantArrayC) == sizeof(mzVariantArrayCellS), "a list is one handle");

// Script symbol references and object queries.

// The object asked for "mzScriptSymbolRefI", respectively "mzIUnknown", into
// out; out is reset when the object is null or does not answer. 0 when out
// holds an answer.
unsigned mzComQuerySymbolRef(mzIUnknown* object, mzComPtrT<mzScriptSymbolRefI>& out);
unsigned mzComQueryUnknown(mzIUnknown* object, mzComPtrT<mzIUnknown>& out);
// A new symbol reference made by the engine from the class "MZSCR.Symbol",
// holding the empty value, or the given one.
unsigned mzComCreateSymbolRef(mzComPtrT<mzScriptSymbolRefI>& out);
unsigned mzComCreateSymbolRef(const mzComVariantC& value, mzComPtrT<mzScriptSymbolRefI>& out);
// Writes the reference's value (the empty name, flag 4, one argument).
unsigned mzComSetSymbolValue(mzScriptSymbolRefI* symbol, const mzComVariantC& value);
