// The core library's variant service ("getVariantService") and variant list
// service ("getVariantArrayService"), and the cross-module forms of their
// values: a variant and a list are each one field, the handle of an object
// of the service (null until an operation creates it). The add-in's variant
// and list classes have exactly these layouts, so they are handed to the
// services by address.
//
// Out handles receive a new handle owned by the caller. Reads return 0 on
// success and leave their target unchanged when they fail. String, list and
// object targets are cells: a cell with a null handle receives a new one,
// otherwise the value is assigned into the handle it holds (an object cell
// releases what it held).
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

// The record through which a module registers a native value type
// (operation 69): the ID the service assigns (0 until then), the size of a
// value in bytes and the type's functions. The stream arguments are data
// stream cells (one mzStreamH each); the add-in's mzComNativeTypeS has the
// same layout with its own value classes.
struct mzNativeTypeRecordS {
    mzNativeTypeId typeId;
    int32_t size;
    void (*typeName)(mzStringCellS* out);
    void* (*create)(const void* source);
    void (*copy)(const void* source, void* target);
    void (*destroy)(void* value);
    bool (*read)(void* value, void* stream);
    bool (*write)(const void* value, void* stream);
};

// Operations in slot order; 0..2 are mzIUnknown.
struct mzIVariantService : mzIUnknown {
    virtual unsigned createEmpty(mzVarH* out) = 0;                                    // 3
    virtual unsigned createCopy(mzVarH source, mzVarH* out) = 0;                      // 4
    virtual unsigned createBool(bool v, mzVarH* out) = 0;                             // 5
    virtual unsigned createPointer(void* p, mzVarH* out) = 0;                         // 6
    virtual unsigned createList(const mzVariantArrayCellS* list, mzVarH* out) = 0;    // 7
    virtual unsigned createDouble(const double* v, mzVarH* out) = 0;                  // 8
    virtual unsigned unused9() = 0;                                                   // 9
    virtual unsigned createInt(const int* v, mzVarH* out) = 0;                        // 10
    // An object value holds a reference of the object (a null object too).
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
    // Reads without conversion: only a value of exactly that kind.
    virtual unsigned getBool(mzVarH h, bool* out) = 0;                                // 27
    virtual unsigned getInt(mzVarH h, int* out) = 0;                                  // 28
    virtual unsigned getDouble(mzVarH h, double* out) = 0;                            // 29
    virtual unsigned getString(mzVarH h, mzStringCellS* out) = 0;                     // 30
    virtual unsigned getList(mzVarH h, mzVariantArrayCellS* out) = 0;                 // 31
    virtual unsigned getPointer(mzVarH h, void** out) = 0;                            // 32
    virtual unsigned unused33() = 0;                                                  // 33
    virtual unsigned unused34() = 0;                                                  // 34
    virtual unsigned getObject(mzVarH h, mzIUnknown** cell) = 0;                      // 35
    // Reads with conversion: a number (int, double, 64-bit) or a bool
    // converts to bool, int, double and 64-bit; every value converts to its
    // own kind; numbers, bools and strings convert to text.
    virtual unsigned toBool(mzVarH h, bool* out) = 0;                                 // 36
    virtual unsigned toInt(mzVarH h, int* out) = 0;                                   // 37
    virtual unsigned toDouble(mzVarH h, double* out) = 0;                             // 38
    virtual unsigned toString(mzVarH h, mzStringCellS* out) = 0;                      // 39
    virtual unsigned toList(mzVarH h, mzVariantArrayCellS* out) = 0;                  // 40
    virtual unsigned toPointer(mzVarH h, void** out) = 0;                             // 41
    virtual unsigned unused42() = 0;                                                  // 42
    virtual unsigned unused43() = 0;                                                  // 43
    virtual unsigned toObject(mzVarH h, mzIUnknown** cell) = 0;                       // 44
    // Kind tests: 1 or 0 into the byte.
    virtual unsigned isNumber(mzVarH h, uint8_t* out) = 0;                            // 45
    virtual unsigned isBool(mzVarH h, uint8_t* out) = 0;                              // 46
    virtual unsigned isString(mzVarH h, uint8_t* out) = 0;                            // 47
    virtual unsigned isObject(mzVarH h, uint8_t* out) = 0;                            // 48
    virtual unsigned isPointer(mzVarH h, uint8_t* out) = 0;                           // 49
    virtual unsigned isList(mzVarH h, uint8_t* out) = 0;                              // 50
    // The kind number; 0 is empty.
    virtual unsigned kind(mzVarH h, int* out) = 0;                                    // 51
    virtual unsigned isKind(mzVarH h, unsigned n, uint8_t* out) = 0;                  // 52
    virtual unsigned equal(mzVarH h, mzVarH other, int flag, uint8_t* out) = 0;       // 53
    // Texts; every value has one (the empty value the empty text).
    virtual unsigned text(mzVarH h, mzStringCellS* out) = 0;                          // 54
    virtual unsigned valueText(mzVarH h, mzStringCellS* out) = 0;                     // 55
    virtual unsigned unused56() = 0;                                                  // 56
    virtual unsigned kindName(mzVarH h, mzStringCellS* out) = 0;                      // 57
    virtual unsigned displayText(mzVarH h, mzStringCellS* out) = 0;                   // 58
    virtual unsigned unused59() = 0;                                                  // 59
    virtual unsigned unused60() = 0;                                                  // 60
    virtual unsigned unused61() = 0;                                                  // 61
    // Native values: fixed-size records copied in and out under a type ID.
    virtual unsigned hasNativeOf(mzVarH h, mzNativeTypeId type, mzEngineAccessorF eng, uint8_t* out) = 0; // 62
    virtual unsigned hasNative(mzVarH h, uint8_t* out) = 0;                                              // 63
    virtual unsigned getNative(mzVarH h, mzNativeTypeId type, mzEngineAccessorF eng, void* record) = 0;   // 64
    // 0 when the variant holds a native value of the type equal to the record.
    virtual unsigned sameNative(mzVarH h, mzNativeTypeId type, mzEngineAccessorF eng, const void* record) = 0; // 65
    virtual unsigned setNative(mzVarH h, mzNativeTypeId type, mzEngineAccessorF eng, const void* record) = 0; // 66
    // The type ID of the native vector of three doubles.
    virtual unsigned vectorTypeId(mzEngineAccessorF eng, mzNativeTypeId* out) = 0;                       // 67
    // 0 when the two variants hold values of the same kind.
    virtual unsigned sameKind(mzVarH h, mzVarH other) = 0;                                               // 68
    // Registers a native value type: one ID per type name (the vector's
    // name gets the ID of operation 67), written into the record's first
    // field; values of the type are then held by the record's size.
    virtual unsigned registerNativeType(mzEngineAccessorF eng, mzNativeTypeRecordS* record) = 0;        // 69
    virtual unsigned unused70() = 0;                                                  // 70
    virtual unsigned unused71() = 0;                                                  // 71
    virtual unsigned createInt64(const int64_t* v, mzVarH* out) = 0;                  // 72
    virtual unsigned setInt64(mzVarH h, int64_t v) = 0;                               // 73
    virtual unsigned getInt64(mzVarH h, int64_t* out) = 0;                            // 74
    virtual unsigned toInt64(mzVarH h, int64_t* out) = 0;                             // 75
};

// The variant list service: ordered lists of variants, indexes from 0.
// Elements are copies: storing a variant copies its value into the list,
// reading an element hands out a new variant handle holding a copy.
struct mzIVariantArrayService : mzIUnknown {
    virtual unsigned createEmpty(mzVarArrH* out) = 0;                                 // 3
    // A null source gives a new empty list.
    virtual unsigned createCopy(mzVarArrH source, mzVarArrH* out) = 0;                // 4
    virtual unsigned release(mzVarArrH* handle) = 0;                                  // 5
    virtual unsigned assign(mzVarArrH target, mzVarArrH source) = 0;                  // 6
    // New elements are empty; a smaller size drops the elements past it.
    virtual unsigned setSize(mzVarArrH h, unsigned size) = 0;                         // 7
    // A new variant handle (released through the variant service).
    virtual unsigned getElement(mzVarArrH h, int index, mzVarH* out) = 0;             // 8
    virtual unsigned setElement(mzVarArrH h, int index, mzVarH value) = 0;            // 9
    virtual unsigned size(mzVarArrH h, unsigned* out) = 0;                            // 10
    // A cell with a null handle appends an empty value.
    virtual unsigned append(mzVarArrH h, const mzVariantCellS* value) = 0;            // 11
    // 0 when the list holds a value equal to the given one.
    virtual unsigned contains(mzVarArrH h, const mzVariantCellS* value) = 0;          // 12
    virtual unsigned unused13() = 0;                                                  // 13
    virtual unsigned unused14() = 0;                                                  // 14
    virtual unsigned unused15() = 0;                                                  // 15
    // A new list of at most count elements from start on.
    virtual unsigned slice(mzVarArrH h, unsigned start, unsigned count, mzVarArrH* out) = 0;  // 16
    virtual unsigned clear(mzVarArrH h) = 0;                                          // 17
    // Inserts the value before the index (the size appends).
    virtual unsigned insertAt(mzVarArrH h, unsigned index, const mzVariantCellS* value) = 0;  // 18
    virtual unsigned removeAt(mzVarArrH h, unsigned index) = 0;                       // 19
};
