// The core library's variant service ("getVariantService") and the
// cross-module form of a variant value (one field: the handle of a variant
// object of this service, null until a writing operation creates it).
#pragma once

#include "tesk/stringService.h"

typedef void* mzVarH;
typedef void* mzVarArrH;

struct mzVariantCellS {
    mzVarH handle;
};
struct mzVariantArrayCellS {
    mzVarArrH handle;
};

// Type ID of a native value record, handed out by the service (operation 67).
typedef uint32_t mzNativeTypeId;
// The engine accessor passed to the native-value operations.
typedef unsigned (*mzEngineAccessorF)(mzIUnknown** cell);

// Operations in slot order; 0..2 are mzIUnknown. Reads return 0 on success.
struct mzIVariantService : mzIUnknown {
    virtual unsigned createEmpty(mzVarH* out) = 0;                                    // 3
    virtual unsigned createCopy(mzVarH source, mzVarH* out) = 0;                      // 4
    virtual unsigned createBool(bool v, mzVarH* out) = 0;                             // 5
    virtual unsigned createPointer(void* p, mzVarH* out) = 0;                         // 6
    virtual unsigned createList(const mzVariantArrayCellS* list, mzVarH* out) = 0;    // 7
    virtual unsigned createDouble(const double* v, mzVarH* out) = 0;                  // 8
    virtual unsigned unused9() = 0;                                                   // 9
    virtual unsigned createInt(const int* v, mzVarH* out) = 0;                        // 10
    virtual unsigned createObject(mzIUnknown* obj, mzVarH* out) = 0;                  // 11
    virtual unsigned createString(const mzStringCellS* s, mzVarH* out) = 0;           // 12
    virtual unsigned unused13() = 0;                                                  // 13
    virtual unsigned unused14() = 0;                                                  // 14
    virtual unsigned setBool(mzVarH h, bool v) = 0;                                   // 15
    virtual unsigned setPointer(mzVarH h, void* p) = 0;                               // 16
    virtual unsigned assign(mzVarH target, mzVarH source) = 0;                        // 17
    virtual unsigned setList(mzVarH h, const mzVariantArrayCellS* list) = 0;          // 18
    virtual unsigned setDouble(mzVarH h, double v) = 0;                               // 19
    virtual unsigned setInt(mzVarH h, int v) = 0;                                     // 20
    virtual unsigned setString(mzVarH h, const mzStringCellS* s) = 0;                 // 21
    virtual unsigned setObject(mzVarH h, mzIUnknown* obj) = 0;                        // 22
    virtual unsigned unused23() = 0;                                                  // 23
    virtual unsigned unused24() = 0;                                                  // 24
    virtual unsigned release(mzVarH* handle) = 0;                                     // 25
    virtual unsigned clear(mzVarH h) = 0;                                             // 26
    virtual unsigned getBool(mzVarH h, bool* out) = 0;                                // 27
    virtual unsigned getInt(mzVarH h, int* out) = 0;                                  // 28
    virtual unsigned getDouble(mzVarH h, double* out) = 0;                            // 29
    virtual unsigned getString(mzVarH h, mzStringCellS* out) = 0;                     // 30
    virtual unsigned getList(mzVarH h, mzVariantArrayCellS* out) = 0;                 // 31
    virtual unsigned getPointer(mzVarH h, void** out) = 0;                            // 32
    virtual unsigned unused33() = 0;                                                  // 33
    virtual unsigned unused34() = 0;                                                  // 34
    virtual unsigned getObject(mzVarH h, mzIUnknown** cell) = 0;                      // 35
    virtual unsigned toBool(mzVarH h, bool* out) = 0;                                 // 36
    virtual unsigned toInt(mzVarH h, int* out) = 0;                                   // 37
    virtual unsigned toDouble(mzVarH h, double* out) = 0;                             // 38
    virtual unsigned toString(mzVarH h, mzStringCellS* out) = 0;                      // 39
    virtual unsigned toList(mzVarH h, mzVariantArrayCellS* out) = 0;                  // 40
    virtual unsigned toPointer(mzVarH h, void** out) = 0;                             // 41
    virtual unsigned unused42() = 0;                                                  // 42
    virtual unsigned unused43() = 0;                                                  // 43
    virtual unsigned toObject(mzVarH h, mzIUnknown** cell) = 0;                       // 44
    virtual unsigned isNumber(mzVarH h, uint8_t* out) = 0;                            // 45
    virtual unsigned kindTest46(mzVarH h, uint8_t* out) = 0;                          // 46
    virtual unsigned kindTest47(mzVarH h, uint8_t* out) = 0;                          // 47
    virtual unsigned kindTest48(mzVarH h, uint8_t* out) = 0;                          // 48
    virtual unsigned kindTest49(mzVarH h, uint8_t* out) = 0;                          // 49
    virtual unsigned isList(mzVarH h, uint8_t* out) = 0;                              // 50
    virtual unsigned kind(mzVarH h, int* out) = 0;                                    // 51
    virtual unsigned isKind(mzVarH h, unsigned n, uint8_t* out) = 0;                  // 52
    virtual unsigned equal(mzVarH h, mzVarH other, int flag, uint8_t* out) = 0;       // 53
    virtual unsigned text(mzVarH h, mzStringCellS* out) = 0;                          // 54
    virtual unsigned valueText(mzVarH h, mzStringCellS* out) = 0;                     // 55
    virtual unsigned unused56() = 0;                                                  // 56
    virtual unsigned kindName(mzVarH h, mzStringCellS* out) = 0;                      // 57
    virtual unsigned displayText(mzVarH h, mzStringCellS* out) = 0;                   // 58
    virtual unsigned unused59() = 0;                                                  // 59
    virtual unsigned unused60() = 0;                                                  // 60
    virtual unsigned unused61() = 0;                                                  // 61
    virtual unsigned hasNativeOf(mzVarH h, mzNativeTypeId type, mzEngineAccessorF eng, uint8_t* out) = 0; // 62
    virtual unsigned hasNative(mzVarH h, uint8_t* out) = 0;                                              // 63
    virtual unsigned getNative(mzVarH h, mzNativeTypeId type, mzEngineAccessorF eng, void* record) = 0;   // 64
    virtual unsigned nativeOp65(mzVarH h, mzNativeTypeId type, mzEngineAccessorF eng, void* p) = 0;       // 65
    virtual unsigned setNative(mzVarH h, mzNativeTypeId type, mzEngineAccessorF eng, const void* record) = 0; // 66
    virtual unsigned vectorTypeId(mzEngineAccessorF eng, mzNativeTypeId* out) = 0;                       // 67
    virtual unsigned query68(void* a, void* b) = 0;                                                      // 68
    virtual unsigned unused69() = 0;                                                  // 69
    virtual unsigned unused70() = 0;                                                  // 70
    virtual unsigned unused71() = 0;                                                  // 71
    virtual unsigned createInt64(const int64_t* v, mzVarH* out) = 0;                  // 72
    virtual unsigned setInt64(mzVarH h, int64_t v) = 0;                               // 73
    virtual unsigned getInt64(mzVarH h, int64_t* out) = 0;                            // 74
    virtual unsigned toInt64(mzVarH h, int64_t* out) = 0;                             // 75
};
