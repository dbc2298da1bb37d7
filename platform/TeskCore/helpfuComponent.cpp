// The catalog component "tvntools.helpfu" of the core library stand-in.
// Its one method, "MD5Calculate" (text, alphabet, maximum length), answers
// the MD5 digest of the text's UTF-8 bytes as a string: digest byte i
// becomes the character of the alphabet at (byte modulo the alphabet's
// length), and the result is cut to the maximum length (at most 16
// characters). Every call is recorded for the tests, and a test switch makes
// the method fail.
#include <windows.h>

#include <atomic>
#include <cstdint>
#include <cstring>
#include <mutex>
#include <string>
#include <vector>

#include "serviceObjects.h"

namespace teskcore {


namespace {

// ---------------------------------------------------------------------------
// MD5 (RFC 1321).

class md5C {
public:
    md5C() : state_{0x67452301u, 0xefcdab89u, 0x98badcfeu, 0x10325476u} {}

    void update(const uint8_t* data, size_t n) {
        for (size_t i = 0; i < n; ++i) {
            block_[used_++] = data[i];
            if (used_ == 64) {
                transform();
                used_ = 0;
            }
        }
        length_ += uint64_t(n) * 8;
    }

    void finish(uint8_t digest[16]) {
        uint64_t bits = length_;
        static const uint8_t pad = 0x80;
        update(&pad, 1);
        static const uint8_t zero = 0;
        while (used_ != 56) update(&zero, 1);
        uint8_t size[8];
        for (int i = 0; i < 8; ++i) size[i] = uint8_t(bits >> (8 * i));
        update(size, 8);
        for (int i = 0; i < 16; ++i) digest[i] = uint8_t(state_[i / 4] >> (8 * (i % 4)));
    }

private:
    static uint32_t rotl(uint32_t x, int c) { return (x << c) | (x >> (32 - c)); }

    void transform() {
        static const uint32_t k[64] = {
            0xd76aa478, 0xe8c7b756, 0x242070db, 0xc1bdceee, 0xf57c0faf, 0x4787c62a, 0xa8304613, 0xfd469501,
            0x698098d8, 0x8b44f7af, 0xffff5bb1, 0x895cd7be, 0x6b901122, 0xfd987193, 0xa679438e, 0x49b40821,
            0xf61e2562, 0xc040b340, 0x265e5a51, 0xe9b6c7aa, 0xd62f105d, 0x02441453, 0xd8a1e681, 0xe7d3fbc8,
            0x21e1cde6, 0xc33707d6, 0xf4d50d87, 0x455a14ed, 0xa9e3e905, 0xfcefa3f8, 0x676f02d9, 0x8d2a4c8a,
            0xfffa3942, 0x8771f681, 0x6d9d6122, 0xfde5380c, 0xa4beea44, 0x4bdecfa9, 0xf6bb4b60, 0xbebfbc70,
            0x289b7ec6, 0xeaa127fa, 0xd4ef3085, 0x04881d05, 0xd9d4d039, 0xe6db99e5, 0x1fa27cf8, 0xc4ac5665,
            0xf4292244, 0x432aff97, 0xab9423a7, 0xfc93a039, 0x655b59c3, 0x8f0ccc92, 0xffeff47d, 0x85845dd1,
            0x6fa87e4f, 0xfe2ce6e0, 0xa3014314, 0x4e0811a1, 0xf7537e82, 0xbd3af235, 0x2ad7d2bb, 0xeb86d391};
        static const int r[64] = {7, 12, 17, 22, 7, 12, 17, 22, 7, 12, 17, 22, 7, 12, 17, 22,
                                  5, 9,  14, 20, 5, 9,  14, 20, 5, 9,  14, 20, 5, 9,  14, 20,
                                  4, 11, 16, 23, 4, 11, 16, 23, 4, 11, 16, 23, 4, 11, 16, 23,
                                  6, 10, 15, 21, 6, 10, 15, 21, 6, 10, 15, 21, 6, 10, 15, 21};
        uint32_t m[16];
        for (int i = 0; i < 16; ++i)
            m[i] = uint32_t(block_[4 * i]) | uint32_t(block_[4 * i + 1]) << 8 | uint32_t(block_[4 * i + 2]) << 16 |
                   uint32_t(block_[4 * i + 3]) << 24;
        uint32_t a = state_[0], b = state_[1], c = state_[2], d = state_[3];
        for (int i = 0; i < 64; ++i) {
            uint32_t f;
            int g;
            if (i < 16) {
                f = (b & c) | (~b & d);
                g = i;
            } else if (i < 32) {
                f = (d & b) | (~d & c);
                g = (5 * i + 1) % 16;
            } else if (i < 48) {
                f = b ^ c ^ d;
                g = (3 * i + 5) % 16;
            } else {
                f = c ^ (b | ~d);
                g = (7 * i) % 16;
            }
            uint32_t next = d;
            d = c;
            c = b;
            b = b + rotl(a + f + k[i] + m[g], r[i]);
            a = next;
        }
        state_[0] += a;
        state_[1] += b;
        state_[2] += c;
        state_[3] += d;
    }

    uint32_t state_[4];
    uint8_t block_[64] = {};
    size_t used_ = 0;
    uint64_t length_ = 0;
};


// ---------------------------------------------------------------------------
// What the tests read back.

std::mutex helpLock;
std::vector<std::string> lastArguments;  // "string:<text>", "int:<n>" or "kind:<n>", in order
int callCount = 0;
std::atomic<bool> helpFailCalls{false};

// The argument's kind and value as text, and the values the method uses.
std::string describe(const callArgumentsC& arguments, int i, std::wstring* text, int* number) {
    if (arguments.text(i, *text)) return "string:" + narrowText(*text);
    if (arguments.integer(i, *number)) return "int:" + std::to_string(*number);
    return "kind:" + std::to_string(arguments.kind(i));
}

class helpfuComponentC final : public serviceObjectC {
public:
    helpfuComponentC() : serviceObjectC(L"tvntools.helpfu", false) {}

protected:
    unsigned call(const std::wstring& name, unsigned flags, const callArgumentsC& arguments, mzVariantCellS* result,
                  std::wstring&) override {
        if (!sameNoCase(name, L"MD5Calculate") || !(flags & 1)) return 1;
        const int count = arguments.count();
        std::vector<std::string> described;
        std::wstring texts[3];
        int numbers[3] = {0, 0, -1};
        for (int i = 0; i < count; ++i) {
            std::wstring text;
            int number = 0;
            described.push_back(describe(arguments, i, &text, &number));
            if (i < 3) {
                texts[i] = std::move(text);
                numbers[i] = number;
            }
        }
        // The digest of the text's UTF-8 bytes: its description without
        // "string:".
        uint8_t digest[16];
        if (!described.empty()) {
            const std::string& first = described[0];
            const size_t skip = first.rfind("string:", 0) == 0 ? 7 : first.size();
            md5C md5;
            md5.update(reinterpret_cast<const uint8_t*>(first.data()) + skip, first.size() - skip);
            md5.finish(digest);
        }
        {
            std::lock_guard<std::mutex> hold(helpLock);
            lastArguments = std::move(described);
            ++callCount;
        }
        if (helpFailCalls || count != 3 || texts[1].empty() || numbers[2] < 0 || !result) return 1;
        std::wstring answer;
        for (int i = 0; i < 16 && i < numbers[2]; ++i) answer += texts[1][digest[i] % texts[1].size()];

        return setResultString(result, answer);
    }
};

}  // namespace

mzIUnknown* newHelpfuComponent() { return new helpfuComponentC(); }

}  // namespace teskcore

extern "C" {

// "MD5Calculate" fails from now on (1) or works again (0); the arguments
// are recorded either way.
__declspec(dllexport) void tcTestHelpfuFail(int fail) { teskcore::helpFailCalls = fail != 0; }
// How often "MD5Calculate" was called.
__declspec(dllexport) int tcTestHelpfuCallCount() {
    std::lock_guard<std::mutex> hold(teskcore::helpLock);
    return teskcore::callCount;
}
// The index-th argument of the last call as "string:<text>" (UTF-8),
// "int:<n>" or "kind:<n>"; null past the last. Valid until the next call.
__declspec(dllexport) const char* tcTestHelpfuArgument(int index) {
    std::lock_guard<std::mutex> hold(teskcore::helpLock);
    if (index < 0 || size_t(index) >= teskcore::lastArguments.size()) return nullptr;
    return teskcore::lastArguments[size_t(index)].c_str();
}

}  // extern "C"
