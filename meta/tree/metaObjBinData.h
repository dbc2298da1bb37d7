// Bytes kept as text inside a meta tree.
//
// The node of a binary value holds three children: "CODE" (kind of code,
// always 0), "SIZE" (the number of bytes) and "DATA" (the bytes coded with 6
// bits per character, absent for 0 bytes). The DATA text of n bytes has
// (8n + 5) / 6 characters: the bit string of the bytes in order, each byte
// most significant bit first, cut into groups of 6 bits (the last group
// filled with zero bits), each group written as the character at its value
// in the code alphabet. Only the first 64 characters of the alphabet occur
// in DATA.
//
// A value is written whole: set clears the node before writing the three
// children. Reading creates an empty "SIZE" or "DATA" child when it is
// missing (typed property reads) and changes nothing else.
//
// A value holds at most kMaxBytes bytes (8n + 5 must fit in a signed 32-bit
// integer); larger values, a negative count, DATA with characters outside
// the 64 code characters, and files of more than kMaxBytes bytes are
// refused.
#pragma once

#include <cstdint>
#include <string>

#include "baseRuntime.h"
#include "metaObject.h"

// The code alphabet: the reverse table gives each of the 84 characters its
// position (kNoCode for any other byte); the identity table maps i to i.
class metaCodeAlphabetC : public singletonT<metaCodeAlphabetC, 0> {
    friend class singletonT<metaCodeAlphabetC, 0>;

public:
    static constexpr const char* singletonName = "metaCodeAlphabetC";
    static constexpr const char* kAlphabet =
        "0123456789abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ,;.:-_#'+*~!$%&/(){}=?";
    static constexpr uint8_t kNoCode = 0xFF;

    const char* alphabet() const { return alphabet_; }
    const uint8_t* reverseTable() const { return reverse_; }
    const uint8_t* identityTable() const { return identity_; }

private:
    metaCodeAlphabetC();
    ~metaCodeAlphabetC() = default;

    const char* alphabet_;
    uint8_t reverse_[256];
    uint8_t identity_[256];
};

// The number of output symbols regroupBits makes of inCount symbols of
// inWidth bits as symbols of outWidth bits (rounded up when the output is
// narrower, down when it is wider); -1 when that does not fit in a signed
// 32-bit integer or the arguments make no sense.
int regroupedLength(int inWidth, int inCount, int outWidth);

// Regroups the bit string of the input symbols (each mapped through
// inTable, then taken most significant bit first) into output symbols of
// outWidth bits, each written through outTable; the last output symbol is
// filled up with zero bits. False, writing nothing, when the output does
// not fit into outCapacity; else *outCount receives the number written.
// Null tables are the identity.
bool regroupBits(const uint8_t* input, int inWidth, int inCount, uint8_t* output, int outWidth, int outCapacity,
                 int* outCount, const uint8_t* inTable = nullptr, const uint8_t* outTable = nullptr);

class metaObjBinDataC : public metaObjectC {
public:
    META_VIEW_CONSTRUCTORS(metaObjBinDataC, metaObjectC)
    ~metaObjBinDataC() override = default;

    static constexpr int kMaxBytes = 268435455;

    // Replaces the node's content by the n bytes. False, leaving the node
    // as it was, on an empty view or for a count below 0 or above kMaxBytes.
    bool set(const void* bytes, int n, int code);
    // Decodes into the buffer; the number of bytes written, or -1 (nothing
    // written) when SIZE is not above 0, the capacity is below SIZE or below
    // what DATA decodes to, or DATA holds a character outside the code.
    int get(void* buffer, int capacity) const;

    int getSize() const;
    int getSize(int* found) const;
    void setSize(int n);
    void setCode(int code);
    // The raw DATA text.
    mzComStringC getText() const;
    void setText(const mzComStringC& text);

    // The bytes as a string of that length (zero bytes kept); the number of
    // bytes, 0 with an empty output on failure.
    int getAsString(mzComStringC& out) const;
    int getAsStdString(std::string& out) const;

    // Both open the file by its wide name, so that any character of the
    // path names the file.
    // The file's bytes as the value; false, the node unchanged, when the
    // file cannot be opened or read whole or is too large.
    bool loadFromFile(const mzComStringC& path);
    // The bytes into the file (replacing it); false when SIZE is 0, DATA
    // does not decode to SIZE bytes, or the file cannot be written whole.
    bool saveToFile(const mzComStringC& path) const;

    // A digest text of the DATA text by the catalog component
    // "tvntools.helpfu"; empty when the component is missing or fails.
    void getMD5(mzComStringC& out) const;

private:
    metaObjectC& self() const { return const_cast<metaObjBinDataC&>(*this); }
};
