// Writer and reader of the library's text format (see metaText.h). Both walk
// iteratively, so the depth of a tree never reaches the call stack.
#include "metaText.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <vector>

namespace metatree {

namespace {

// Character sets shared by the writer and the reader. A key can't start with a digit, '-', '+' or
// '.', so the reader can tell an unquoted key from a number by its first character.
bool isNameStart(wchar_t c) { return (c >= L'A' && c <= L'Z') || (c >= L'a' && c <= L'z') || c == L'_'; }
bool isNameChar(wchar_t c) { return isNameStart(c) || (c >= L'0' && c <= L'9') || c == L'.' || c == L'-'; }
bool isNumberChar(wchar_t c) { return (c >= L'0' && c <= L'9') || c == L'.' || c == L'-' || c == L'+' || c == L'e' || c == L'E'; }
bool isSpace(wchar_t c) { return c == L' ' || c == L'\t' || c == L'\n' || c == L'\r'; }
bool isHigh(wchar_t c) { return c >= 0xD800 && c <= 0xDBFF; }
bool isLow(wchar_t c) { return c >= 0xDC00 && c <= 0xDFFF; }

// True when s can be written as a key without quotes, e.g. "MAT" or "a.b-1"; "1a", "" and "a b"
// need quotes.
bool isBareName(const std::wstring& s) {
    if (s.empty() || !isNameStart(s[0])) return false;
    for (wchar_t c : s)
        if (!isNameChar(c)) return false;
    return true;
}

void appendHex4(std::wstring& out, unsigned code) {
    static const wchar_t digits[] = L"0123456789ABCDEF";
    out += L"\\u";
    for (int shift = 12; shift >= 0; shift -= 4) out += digits[(code >> shift) & 0xF];
}

// Escapes the chosen quote and the backslash so the reader's quoted() restores s exactly; the
// other quote kind passes through as is, e.g. ' inside a double-quoted string.
void appendQuoted(std::wstring& out, const std::wstring& s, wchar_t quote) {
    out += quote;
    for (size_t i = 0; i < s.size(); ++i) {
        wchar_t c = s[i];
        if (c == quote || c == L'\\') {
            out += L'\\';
            out += c;
        } else if (c == L'\n') {
            out += L"\\n";
        } else if (c == L'\r') {
            out += L"\\r";
        } else if (c == L'\t') {
            out += L"\\t";
        } else if (c < 0x20 || c == 0x7F) {
            appendHex4(out, unsigned(c));
        } else if (isHigh(c) && i + 1 < s.size() && isLow(s[i + 1])) {
            out += c;
            out += s[++i];
        } else if (isHigh(c) || isLow(c)) {
            appendHex4(out, unsigned(c));  // an unpaired surrogate stays readable and encodable
        } else {
            out += c;
        }
    }
    out += quote;
}

// Finite values use %.17g, e.g. 0.1 is written as 0.10000000000000001 and 1e20 as 1e+20;
// non-finite ones become the # words that special() reads. snprintf writes only ASCII here, so
// widening it char by char is exact.
void appendNumber(std::wstring& out, double v) {
    if (std::isnan(v)) {
        out += L"#nan";
    } else if (std::isinf(v)) {
        out += v < 0 ? L"#-inf" : L"#inf";
    } else {
        char buffer[40];
        int n = std::snprintf(buffer, sizeof buffer, "%.17g", v);
        for (int i = 0; i < n; ++i) out += wchar_t(buffer[i]);
    }
}

// Always 16 hex digits after '$', e.g. 255 gives $00000000000000FF, which is the most digits raw()
// accepts.
void appendRaw(std::wstring& out, uint64_t raw) {
    static const wchar_t digits[] = L"0123456789ABCDEF";
    out += L'$';
    for (int shift = 60; shift >= 0; shift -= 4) out += digits[(raw >> shift) & 0xF];
}

// A key-only node (kNone with a key) is just its key, a node with neither is "~", a key-less value
// is the value alone, and otherwise the head is "key = value". Keys that aren't bare names go in
// single quotes.
void appendHead(std::wstring& out, const metaNodeS* n) {
    if (n->hasKey) {
        if (isBareName(*n->key))
            out += *n->key;
        else
            appendQuoted(out, *n->key, L'\'');
    }
    if (n->kind == metaNodeS::kNone) {
        if (!n->hasKey) out += L'~';
        return;
    }
    if (n->hasKey) out += L" = ";
    switch (n->kind) {
    case metaNodeS::kString: appendQuoted(out, n->text, L'"'); break;
    case metaNodeS::kNumber: appendNumber(out, n->value); break;
    case metaNodeS::kRaw: appendRaw(out, n->raw); break;
    case metaNodeS::kNone: break;
    }
}

// Two spaces per level, capped at 64 columns from depth 32 on.
void appendIndent(std::wstring& out, int depth) {
    // Indentation stops growing at some depth, so that deep trees stay linear in size.
    int columns = 2 * (depth < 32 ? depth : 32);
    out.append(size_t(columns), L' ');
}

// At most 16 childless children can share the head's line, and their joined text, without the
// braces, may be at most 160 characters.
constexpr int kInlineChildren = 16;
constexpr size_t kInlineWidth = 160;

// The children of n on the head's line when they are few leaves; empty otherwise.
std::wstring inlineChildren(const metaNodeS* n) {
    std::wstring line;
    int count = 0;
    for (const metaNodeS* c = n->firstChild; c; c = c->next) {
        // A child with its own children rules out the inline form. ++count runs only for leaves,
        // so a 17th leaf also rules it out. Example: A with leaves B and C gives " { B C }", so
        // the line reads "A { B C }".
        if (c->firstChild || ++count > kInlineChildren) return {};
        line += L' ';
        appendHead(line, c);
        if (line.size() > kInlineWidth) return {};
    }
    return L" {" + line + L" }";
}

}  // namespace

// Only the head: no indentation, braces or newline.
std::wstring headText(const metaNodeS* node) {
    std::wstring out;
    appendHead(out, node);
    return out;
}

// Walks without recursion. depth counts the levels below node, descend moves to the first child,
// and the inner loop moves to the next sibling or climbs through parent, closing one brace per
// level. Children written inline never set descend, so the walk doesn't visit them again.
std::wstring writeText(const metaNodeS* node, bool withSiblings, bool oneLine) {
    std::wstring out;
    const metaNodeS* n = node;
    int depth = 0;
    for (;;) {
        bool descend = false;
        // One-line form, e.g. A with children B and C gives "A { B C }": " { " opens, siblings are
        // joined by a space, and each climb adds " }".
        if (oneLine) {
            appendHead(out, n);
            if (n->firstChild) {
                out += L" { ";
                descend = true;
            }
        } else {
            appendIndent(out, depth);
            appendHead(out, n);
            // Multi-line form: the head at two spaces per level, then either the inline children
            // or " {" with the children on the following lines and a "}" at the head's
            // indentation.
            if (n->firstChild) {
                std::wstring inl = inlineChildren(n);
                if (inl.empty()) {
                    out += L" {";
                    descend = true;
                } else {
                    out += inl;
                }
            }
            out += L'\n';
        }
        if (descend) {
            n = n->firstChild;
            ++depth;
            continue;
        }
        // Next sibling, or climb out of finished child lists.
        for (;;) {
            // At depth 0, n is node or one of its later siblings. Nodes above node are never
            // reached, so the walk stays within node's subtree and, with withSiblings, the
            // siblings after it.
            if (depth == 0) {
                if (withSiblings && n->next) {
                    n = n->next;
                    if (oneLine) out += L' ';
                    break;
                }
                return out;
            }
            if (n->next) {
                n = n->next;
                if (oneLine) out += L' ';
                break;
            }
            // The parent is the node whose " {" opened this list, because depth > 0 is reached
            // only by descending.
            n = n->parent;
            --depth;
            if (oneLine) {
                out += L" }";
            } else {
                appendIndent(out, depth);
                out += L"}\n";
            }
        }
    }
}

namespace {

// Parses s_ in one pass. run() loops over braces and nodes, and head() with its helpers reads a
// single node. Each helper returns false only after fail() has stored the message in error_, and
// run() then frees everything it built. line_ counts the newlines passed so far and becomes each
// node's location.
class parserC {
public:
    parserC(const std::wstring& text, std::string& error) : s_(text), error_(error) {}

    metaNodeS* run();

private:
    const std::wstring& s_;
    std::string& error_;
    size_t pos_ = 0;
    uint32_t line_ = 1;
    std::wstring key_;  // the key being read, reused for every node

    // Stores "line N: message" in error_ and returns false, so callers can write return fail(...).
    bool fail(uint32_t line, const std::string& message) {
        error_ = "line " + std::to_string(line) + ": " + message;
        return false;
    }
    bool at(wchar_t c) const { return pos_ < s_.size() && s_[pos_] == c; }
    void skipSpace() {
        while (pos_ < s_.size() && isSpace(s_[pos_])) {
            if (s_[pos_] == L'\n') ++line_;
            ++pos_;
        }
    }
    // A number, raw value, '~' or bare key must be followed by whitespace, a brace, '=' or the
    // end, so "12ab" or "$FFx" is an error rather than two tokens.
    bool delimited() {
        if (pos_ >= s_.size()) return true;
        wchar_t c = s_[pos_];
        if (isSpace(c) || c == L'{' || c == L'}' || c == L'=') return true;
        return fail(line_, "unexpected " + describe(c));
    }
    // Printable ASCII is shown as the character and anything else as U+ with its hex code, e.g. a
    // tab is "character U+0009".
    static std::string describe(wchar_t c) {
        char buffer[32];
        if (c >= 0x21 && c < 0x7F)
            std::snprintf(buffer, sizeof buffer, "character '%c'", char(c));
        else
            std::snprintf(buffer, sizeof buffer, "character U+%04X", unsigned(c));
        return buffer;
    }

    bool quoted(wchar_t quote, std::wstring& out);
    bool number(metaNodeS* n);
    bool raw(metaNodeS* n);
    bool special(metaNodeS* n);
    bool value(metaNodeS* n);
    bool head(metaNodeS* n);
};

bool parserC::quoted(wchar_t quote, std::wstring& out) {
    uint32_t startLine = line_;
    ++pos_;
    for (;;) {
        if (pos_ >= s_.size()) return fail(startLine, "unterminated string");
        wchar_t c = s_[pos_];
        if (c == quote) {
            ++pos_;
            return true;
        }
        if (c == L'\n' || c == L'\r') return fail(startLine, "unterminated string");
        if (c < 0x20) return fail(line_, "control " + describe(c) + " in a string");
        if (c != L'\\') {
            out += c;
            ++pos_;
            continue;
        }
        // A backslash as the last character leaves no escape to read.
        if (pos_ + 1 >= s_.size()) return fail(startLine, "unterminated string");
        wchar_t e = s_[pos_ + 1];
        pos_ += 2;
        switch (e) {
        case L'\\': out += L'\\'; break;
        case L'"': out += L'"'; break;
        case L'\'': out += L'\''; break;
        case L'n': out += L'\n'; break;
        case L'r': out += L'\r'; break;
        case L't': out += L'\t'; break;
        case L'u': {
            unsigned code = 0;
            for (int i = 0; i < 4; ++i, ++pos_) {
                wchar_t h = pos_ < s_.size() ? s_[pos_] : L'\0';
                unsigned d;
                if (h >= L'0' && h <= L'9')
                    d = unsigned(h - L'0');
                else if (h >= L'A' && h <= L'F')
                    d = unsigned(h - L'A' + 10);
                else if (h >= L'a' && h <= L'f')
                    d = unsigned(h - L'a' + 10);
                else
                    return fail(line_, "bad \\u escape in a string");
                code = code * 16 + d;
            }
            out += wchar_t(code);
            break;
        }
        default: return fail(line_, "unknown escape in a string");
        }
    }
}

// Takes the longest run of number characters as the token, so "1.2.3" or "1-2" fails as a whole. A
// leading '+' is skipped because from_chars doesn't accept one, and a lone "+" then becomes empty
// and is rejected.
bool parserC::number(metaNodeS* n) {
    size_t start = pos_;
    while (pos_ < s_.size() && isNumberChar(s_[pos_])) ++pos_;
    std::string token;
    for (size_t i = start; i < pos_; ++i) token += char(s_[i]);
    const char* first = token.data();
    const char* last = first + token.size();
    if (first != last && *first == '+') ++first;
    double v = 0.0;
    auto result = std::from_chars(first, last, v, std::chars_format::general);
    // The parse must reach the token's end, e.g. "1e" stops before the 'e' and fails.
    if (result.ptr != last || first == last) return fail(line_, "bad number '" + token + "'");
    // from_chars reports underflow and overflow alike. strtod on the same token tells them apart,
    // returning infinity only on overflow: "1e400" fails, and "1e-400" keeps strtod's result.
    if (result.ec == std::errc::result_out_of_range) {
        // Underflow reads as the nearest value; overflow is an error.
        double magnitude = std::strtod(first, nullptr);
        if (std::isinf(magnitude)) return fail(line_, "number out of range '" + token + "'");
        v = magnitude;
    } else if (result.ec != std::errc()) {
        return fail(line_, "bad number '" + token + "'");
    }
    n->kind = metaNodeS::kNumber;
    n->value = v;
    return delimited();
}

// Reads '$' and up to 16 hex digits of either case. The 17th digit fails before v can overflow,
// e.g. $1 reads as 1 and a lone $ fails.
bool parserC::raw(metaNodeS* n) {
    ++pos_;
    uint64_t v = 0;
    int digits = 0;
    while (pos_ < s_.size()) {
        wchar_t h = s_[pos_];
        unsigned d;
        if (h >= L'0' && h <= L'9')
            d = unsigned(h - L'0');
        else if (h >= L'A' && h <= L'F')
            d = unsigned(h - L'A' + 10);
        else if (h >= L'a' && h <= L'f')
            d = unsigned(h - L'a' + 10);
        else
            break;
        if (++digits > 16) return fail(line_, "raw value longer than 16 hex digits");
        v = v * 16 + d;
        ++pos_;
    }
    if (digits == 0) return fail(line_, "hex digits expected after '$'");
    n->kind = metaNodeS::kRaw;
    n->raw = v;
    return delimited();
}

// Matches the three # words at pos_ exactly as the writer spells them, so "#INF" and "#in" are
// unknown, and "#infx" matches #inf but then fails delimited().
bool parserC::special(metaNodeS* n) {
    static const struct {
        const wchar_t* text;
        double value;
    } words[] = {{L"#inf", HUGE_VAL}, {L"#-inf", -HUGE_VAL}, {L"#nan", NAN}};
    for (const auto& w : words) {
        size_t len = std::char_traits<wchar_t>::length(w.text);
        if (s_.compare(pos_, len, w.text) == 0) {
            pos_ += len;
            n->kind = metaNodeS::kNumber;
            n->value = w.value;
            return delimited();
        }
    }
    return fail(line_, "unknown value after '#'");
}

// Picks the value form by its first character: '"' string, '$' raw, '#' special word, and a digit,
// sign or '.' number.
bool parserC::value(metaNodeS* n) {
    if (pos_ >= s_.size()) return fail(line_, "value expected at the end of the text");
    wchar_t c = s_[pos_];
    if (c == L'"') {
        n->kind = metaNodeS::kString;
        return quoted(L'"', n->text);
    }
    if (c == L'$') return raw(n);
    if (c == L'#') return special(n);
    if ((c >= L'0' && c <= L'9') || c == L'-' || c == L'+' || c == L'.') return number(n);
    return fail(line_, "value expected, found " + describe(c));
}

// Called only with pos_ on a non-space character. '~' gives a node with neither key nor value, and
// a character that can't start a key starts a key-less value. Otherwise a key is read, and an '='
// after it, with optional whitespace around it, introduces the value, as in "FLAGS = $FF". A key
// without '=' leaves the node with only its key.
bool parserC::head(metaNodeS* n) {
    wchar_t c = s_[pos_];
    if (c == L'~') {
        ++pos_;
        return delimited();
    }
    if (!isNameStart(c) && c != L'\'') return value(n);
    // key_ is reused for every node, so it is cleared before quoted() appends to it.
    key_.clear();
    if (c == L'\'') {
        if (!quoted(L'\'', key_)) return false;
    } else {
        size_t start = pos_;
        while (pos_ < s_.size() && isNameChar(s_[pos_])) ++pos_;
        key_.assign(s_, start, pos_ - start);
        if (!delimited()) return false;
    }
    n->setKey(key_);
    // If setKey leaves hasKey false, the node is rejected as having an empty key.
    if (!n->hasKey) return fail(line_, "empty key");
    skipSpace();
    if (!at(L'=')) return true;
    ++pos_;
    skipSpace();
    return value(n);
}

// Top-level nodes are chained through first and tail, and nested ones under parent. openLines
// holds the line of each open '{', so its size is the current nesting.
metaNodeS* parserC::run() {
    error_.clear();
    metaNodeS* first = nullptr;  // first top-level node
    metaNodeS* tail = nullptr;   // last top-level node
    metaNodeS* parent = nullptr; // node whose braces are open
    metaNodeS* last = nullptr;   // node a following '{' opens
    std::vector<uint32_t> openLines;
    bool ok = true;
    for (;;) {
        skipSpace();
        if (pos_ >= s_.size()) break;
        wchar_t c = s_[pos_];
        if (c == L'{') {
            // A '{' opens the node just read. Clearing last makes "A { {" and "A { } {" errors, so
            // each node gets at most one brace block.
            if (!last) {
                ok = fail(line_, "'{' without a node before it");
                break;
            }
            parent = last;
            last = nullptr;
            openLines.push_back(line_);
            ++pos_;
            continue;
        }
        if (c == L'}') {
            if (!parent) {
                ok = fail(line_, "'}' without a matching '{'");
                break;
            }
            // Closing returns to the parent's parent, which is null at the top level.
            parent = parent->parent;
            last = nullptr;
            openLines.pop_back();
            ++pos_;
            continue;
        }
        // A node inside d open braces counts as level d + 1, so the deepest allowed node sits
        // inside kMaxNesting - 1 braces.
        if (openLines.size() + 1 > size_t(kMaxNesting)) {
            ok = fail(line_, "nesting deeper than " + std::to_string(kMaxNesting) + " levels");
            break;
        }
        // The node is linked before head() reads it, so after a failure freeChain(first) frees it
        // together with the rest.
        metaNodeS* n = newNode();
        n->location = line_;
        if (parent) {
            linkChain(n, parent, parent->lastChild, nullptr);
        } else {
            n->prev = tail;
            if (tail)
                tail->next = n;
            else
                first = n;
            tail = n;
        }
        last = n;
        if (!head(n)) {
            ok = false;
            break;
        }
    }
    // Names the innermost brace still open, by the line of its '{'.
    if (ok && !openLines.empty()) ok = fail(line_, "missing '}' for the '{' of line " + std::to_string(openLines.back()));
    // A text of only whitespace gives no node and is an error.
    if (ok && !first) ok = fail(line_, "no node in the text");
    if (!ok) {
        freeChain(first);
        return nullptr;
    }
    return first;
}

}  // namespace

// run() clears error first, so error is empty on success.
metaNodeS* parseText(const std::wstring& text, std::string& error) {
    parserC parser(text, error);
    return parser.run();
}

}  // namespace metatree
