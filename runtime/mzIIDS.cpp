// Text forms of identifier records and unique identifiers.
//
// Name form: "0000:" followed by the name. Byte form: the length as four
// lowercase hexadecimal digits, ":", then each data byte as two lowercase
// hexadecimal digits.
#include <windows.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "mzComBase.h"
#include "mzComString.h"

namespace {

int hexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

volatile LONG uniqueIdCounter = 0;

// Length of a text of at most limit characters that need not be terminated.
size_t boundedLength(const char* text, size_t limit) {
    size_t n = 0;
    while (n < limit && text[n]) ++n;
    return n;
}

}  // namespace

mzComStringC mzIIDS::toString() const {
    std::string text;
    if (length == 0) {
        text = "0000:";
        text.append(name, boundedLength(name, sizeof name));
    } else {
        static const char digits[] = "0123456789abcdef";
        unsigned n = length < 32 ? length : 32;
        char head[8];
        std::snprintf(head, sizeof head, "%04x:", n);
        text = head;
        for (unsigned i = 0; i < n; ++i) {
            unsigned char b = static_cast<unsigned char>(name[i]);
            text += digits[b >> 4];
            text += digits[b & 15];
        }
    }
    return mzComStringC(text.c_str(), int(text.size()));
}

bool mzIIDS::fromString(const char* text, unsigned n) {
    if (!text) return false;
    n = unsigned(boundedLength(text, n));
    if (n >= 5 && std::memcmp(text, "0000:", 5) == 0) {
        std::memset(name, 0, sizeof name);
        length = 0;
        unsigned rest = n - 5;
        std::memcpy(name, text + 5, rest < 31 ? rest : 31);
        return true;
    }
    if (n < 5 || text[4] != ':') return false;
    unsigned count = 0;
    for (int i = 0; i < 4; ++i) {
        int v = hexValue(text[i]);
        if (v < 0) return false;
        count = count * 16 + unsigned(v);
    }
    // The record holds at most 32 bytes: a longer length is refused and the
    // record keeps its previous content.
    if (count > 32) return false;
    std::memset(name, 0, sizeof name);
    length = count;
    const char* p = text + 5;
    unsigned left = n - 5;
    for (unsigned i = 0; i < count; ++i) {
        if (left < 2) return false;
        int hi = hexValue(p[0]), lo = hexValue(p[1]);
        if (hi < 0 || lo < 0) return false;
        name[i] = char((hi << 4) | lo);
        p += 2;
        left -= 2;
    }
    return true;
}

bool mzIIDS::fromString(const mzComStringC& text) {
    std::string s = text.toStdString();
    return fromString(s.c_str(), unsigned(s.size()));
}

unsigned mzComCreateUniqueId(const char* prefix, mzIIDS& out) {
    if (!prefix || std::strlen(prefix) > 6) return 1;
    char buffer[64];
    LONG counter = InterlockedIncrement(&uniqueIdCounter) - 1;
    int written = std::snprintf(buffer, sizeof buffer, "%3s:%8x:%8x:%4x", prefix, unsigned(GetCurrentProcessId()),
                                unsigned(GetCurrentThreadId()), unsigned(counter));
    if (written < 0) return 1;
    unsigned n = unsigned(std::strlen(buffer));
    out.fromBytes(buffer, n < 32 ? n : 32);
    return 0;
}
