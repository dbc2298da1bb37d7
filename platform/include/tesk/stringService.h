// The core library's string service ("getStringService") and the cross-module
// form of a string value.
//
// A string value is one field: the handle of a string object of this service.
// Interfaces that take a string by reference (the meta tree library, the
// variant service) take the address of such a cell; the add-in's string class
// has exactly this layout. A null handle reads as the empty string.
#pragma once

#include "tesk/mzBase.h"

// Declared as void*, so no module but the string service can read through it without a cast;
// callers store the value and pass it back to the service's operations.
typedef void* mzStrH;

// Keep this to the single handle field so that a cell's address can be passed wherever a string is
// taken by reference; an extra member would change its size and break the shared layout with the
// add-in's string class and with every interface that takes a cell's address.
struct mzStringCellS {
    mzStrH handle;
};

// Operations in slot order; 0..2 are mzIUnknown. "out" handles receive a new
// handle owned by the caller. Results: 0 success, 1 failure.
struct mzIStringService : mzIUnknown {
    // Slot numbers follow declaration order, so inserting, removing or reordering any entry shifts
    // every later slot and breaks callers built against this order; the unused entries keep the
    // later ones at their numbers.
    virtual unsigned createEmpty(mzStrH* out) = 0;                                          // 3
    // Hands out a second handle of the caller's own; assign below writes into a handle that
    // already exists and hands nothing out.
    virtual unsigned createCopy(mzStrH source, mzStrH* out) = 0;                             // 4
    virtual unsigned assign(mzStrH target, mzStrH source) = 0;                               // 5
    // This operation takes the handle's address rather than its value, so it can act on the
    // caller's cell itself; any handle received from a create or out operation belongs to the
    // caller and is passed here.
    virtual unsigned release(mzStrH* handle) = 0;                                            // 6
    // The byte creators take a pointer and an int length. Three of them share one signature and
    // differ only in slot, so the slot alone selects which one runs.
    virtual unsigned createFromBytes2(const char* text, int length, mzStrH* out) = 0;        // 7
    virtual unsigned createFromWide(const wchar_t* text, int length, mzStrH* out) = 0;       // 8
    virtual unsigned create3(const void* a, const void* b, int n, mzStrH* out) = 0;          // 9
    virtual unsigned createFromBytes3(const char* text, int length, mzStrH* out) = 0;        // 10
    virtual unsigned createFromBytes(const char* text, int length, mzStrH* out) = 0;         // 11
    // Takes 16-bit code units and a count, while createFromWide takes wchar_t, whose width depends
    // on the platform.
    virtual unsigned createFromUtf16(const uint16_t* codes, int count, mzStrH* out) = 0;     // 12
    // The write operations push the text out through a receiver object the caller supplies rather
    // than handing out a buffer; writeBytesSel also takes an int selector.
    virtual unsigned writeBytes(mzStrH h, mzIByteReceiver* r) = 0;                           // 13
    virtual unsigned writeWide(mzStrH h, mzIWCharReceiver* r) = 0;                           // 14
    virtual unsigned writeBytesSel(mzStrH h, int selector, mzIByteReceiver* r) = 0;          // 15
    virtual unsigned writeBytesForCheck(mzStrH h, mzIByteReceiver* r) = 0;                   // 16
    virtual unsigned writeBytesForName(mzStrH h, mzIByteReceiver* r) = 0;                    // 17
    virtual unsigned writeWideForBstr(mzStrH h, mzIWCharReceiver* r) = 0;                    // 18
    // Neither of these hands out a handle. Unlike combine2 and combine3 further down, which write
    // a new one to out, these take h and other and return only the result code.
    virtual unsigned append(mzStrH h, mzStrH other) = 0;                                     // 19
    virtual unsigned combineInPlace(mzStrH h, mzStrH other) = 0;                             // 20
    // substring, left and right each hand out a new handle of their own; the caller still holds h
    // and must release it as well.
    virtual unsigned substring(mzStrH h, int pos, int count, mzStrH* out) = 0;               // 21
    virtual unsigned left(mzStrH h, int n, mzStrH* out) = 0;                                 // 22
    virtual unsigned right(mzStrH h, int n, mzStrH* out) = 0;                                // 23
    virtual unsigned length(mzStrH h, int* out) = 0;                                         // 24
    virtual unsigned intProperty(mzStrH h, int* out) = 0;                                    // 25
    // The arg operations share one pattern: the source handle, one value, a field width and a
    // 16-bit fill code, with a new handle written to out. argDouble adds a format char and a
    // precision, and the int forms add a base.
    virtual unsigned argString(mzStrH h, mzStrH arg, int width, uint16_t fill, mzStrH* out) = 0;                   // 26
    virtual unsigned argDouble(mzStrH h, double v, int width, char fmt, int prec, uint16_t fill, mzStrH* out) = 0; // 27
    virtual unsigned argInt2(mzStrH h, int v, int width, int base, uint16_t fill, mzStrH* out) = 0;                // 28
    virtual unsigned argInt(mzStrH h, int v, int width, int base, uint16_t fill, mzStrH* out) = 0;                 // 29
    // caseSensitive is an int flag here and in compare, indexOf and lastIndexOf.
    virtual unsigned replaceAll(mzStrH h, mzStrH find, mzStrH repl, int caseSensitive) = 0;  // 30
    virtual unsigned replaceRange(mzStrH h, int pos, int count, mzStrH repl) = 0;            // 31
    virtual unsigned clear(mzStrH h) = 0;                                                    // 32
    // compare writes its outcome to out, so the returned value stays the success or failure code.
    virtual unsigned compare(mzStrH h, mzStrH other, int caseSensitive, int* out) = 0;       // 33
    virtual unsigned derivedCopy34(mzStrH h, mzStrH* out) = 0;                               // 34
    virtual unsigned derivedCopy35(mzStrH h, mzStrH* out) = 0;                               // 35
    virtual unsigned fill(mzStrH h, uint16_t ch, unsigned count) = 0;                        // 36
    virtual unsigned fromDouble(double v, char fmt, int prec, mzStrH* out) = 0;              // 37
    virtual unsigned fromInt(int v, int base, mzStrH* out) = 0;                              // 38
    virtual unsigned fromUnsigned(unsigned v, int base, mzStrH* out) = 0;                    // 39
    virtual unsigned optionCopy(mzStrH h, mzStrH* out) = 0;                                  // 40
    virtual unsigned indexOf(mzStrH h, mzStrH find, int start, int caseSensitive, int* out) = 0;      // 41
    virtual unsigned lastIndexOf(mzStrH h, mzStrH find, int start, int caseSensitive, int* out) = 0;  // 42
    virtual unsigned unused43() = 0;                                                         // 43
    virtual unsigned remove(mzStrH h, int pos, int count) = 0;                               // 44
    // query45, query46 and query53 declare a 64-bit return, unlike the unsigned result of every
    // other operation in this interface.
    virtual uint64_t query45(mzStrH h, unsigned arg) = 0;                                    // 45
    virtual uint64_t query46(mzStrH h, unsigned arg) = 0;                                    // 46
    // The to conversions report twice: once through the returned code and once through a bool
    // written via ok. There are int and int32_t forms, at slots 48, 49 and 51.
    virtual unsigned toDouble(mzStrH h, double* out, bool* ok) = 0;                          // 47
    virtual unsigned toInt(mzStrH h, int* out, bool* ok) = 0;                                // 48
    virtual unsigned toInt32a(mzStrH h, int32_t* out, bool* ok) = 0;                         // 49
    virtual unsigned toInt16(mzStrH h, int16_t* out, bool* ok) = 0;                          // 50
    virtual unsigned toInt32b(mzStrH h, int32_t* out, bool* ok) = 0;                         // 51
    // mapChar52 and mapChar54 take no string handle; they work on one 16-bit code passed by
    // address, which they can overwrite in place.
    virtual unsigned mapChar52(uint16_t* ch) = 0;                                            // 52
    virtual uint64_t query53(mzStrH h) = 0;                                                  // 53
    virtual unsigned mapChar54(uint16_t* ch) = 0;                                            // 54
    virtual unsigned changeCase(mzStrH h) = 0;                                               // 55
    virtual unsigned normalised(mzStrH h, mzStrH* out) = 0;                                  // 56
    virtual unsigned lowerCopy(mzStrH h, mzStrH* out) = 0;                                   // 57
    virtual unsigned charAt(mzStrH h, int index, uint16_t* out) = 0;                         // 58
    virtual unsigned setCharAt(mzStrH h, int index, uint16_t code) = 0;                      // 59
    // The charTest operations also take a code by value and no handle; each writes a byte except
    // charTest64, which writes an unsigned.
    virtual unsigned charTest60(uint16_t code, uint8_t* out) = 0;                            // 60
    virtual unsigned charTest61(uint16_t code, uint8_t* out) = 0;                            // 61
    virtual unsigned charTest62(uint16_t code, uint8_t* out) = 0;                            // 62
    virtual unsigned charTest63(uint16_t code, uint8_t* out) = 0;                            // 63
    virtual unsigned charTest64(uint16_t code, unsigned* out) = 0;                           // 64
    virtual unsigned charTest65(uint16_t code, uint8_t* out) = 0;                            // 65
    virtual unsigned charTest66(uint16_t code, uint8_t* out) = 0;                            // 66
    virtual unsigned unused67() = 0;                                                         // 67
    virtual unsigned unused68() = 0;                                                         // 68
    virtual unsigned derivedCopy69(mzStrH h, mzStrH* out) = 0;                               // 69
    // translate takes a second string as context beside h and hands out a new handle.
    virtual unsigned translate(mzStrH h, mzStrH context, mzStrH* out) = 0;                   // 70
    virtual unsigned combine3(mzStrH a, mzStrH b, mzStrH c, mzStrH* out) = 0;                // 71
    virtual unsigned combine2(mzStrH a, mzStrH b, mzStrH* out) = 0;                          // 72
    virtual unsigned derivedCopy73(mzStrH h, mzStrH* out) = 0;                               // 73
    virtual unsigned derivedCopy74(mzStrH h, mzStrH* out) = 0;                               // 74
    virtual unsigned derivedCopy75(mzStrH h, mzStrH* out) = 0;                               // 75
    virtual unsigned derivedCopy76(mzStrH h, mzStrH* out) = 0;                               // 76
    virtual unsigned derivedCopy77(mzStrH h, mzStrH* out) = 0;                               // 77
    virtual unsigned derivedCopy78(mzStrH h, mzStrH* out) = 0;                               // 78
    virtual unsigned changeWith2(mzStrH h, mzStrH a, mzStrH b) = 0;                          // 79
    // The 64-bit int operations occupy slots 80 to 82 at the end; any further operation has to go
    // after them so these slots keep their numbers.
    virtual unsigned argInt64(mzStrH h, int64_t v, int width, int base, uint16_t fill, mzStrH* out) = 0; // 80
    virtual unsigned toInt64(mzStrH h, int64_t* out, bool* ok) = 0;                          // 81
    virtual unsigned fromInt64(int64_t v, int base, mzStrH* out) = 0;                        // 82
};
