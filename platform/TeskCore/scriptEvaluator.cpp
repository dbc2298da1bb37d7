// The stand-in's tiny script evaluator (see scriptEvaluator.h): a tokenizer,
// a recursive-descent parser into a small tree, and the walk that runs it
// over values of the variant service.
#include "scriptEvaluator.h"

#include <windows.h>

#include <cerrno>
#include <cstdio>
#include <cwchar>
#include <limits>
#include <memory>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "serviceObjects.h"
#include "services.h"

namespace teskcore {

namespace {

// Limit on the parser's nesting counter. A statement, each expression, each "not" and each unary
// minus add one level, so one pair of parentheses costs three levels and about 66 nested pairs
// already fail with "nesting too deep".
constexpr int kMaxDepth = 200;

// Variant kinds of the variant service.
enum : int { kEmpty = 0, kBool = 1, kInt = 2, kDouble = 3, kString = 4, kList = 5, kObject = 6 };

// Every value operation goes through this one variant service; neither valueC nor the runner keeps
// a service pointer of its own.
mzIVariantService* variants() { return theVariantService(); }

// ---------------------------------------------------------------------------
// Values: an owned variant handle.

class valueC {
public:
    // Holds one variant handle and releases it on destruction. A null handle stands for the Empty
    // value, and kind() reports it as kEmpty without asking the service.
    valueC() = default;
    ~valueC() { reset(); }
    // Copying asks the service for a new handle, so each valueC releases only its own; copying an
    // empty value leaves the handle null.
    valueC(const valueC& o) {
        if (o.h_) variants()->createCopy(o.h_, &h_);
    }
    // Copy-and-swap: the old handle ends up in the temporary and is released when that temporary
    // leaves scope.
    valueC& operator=(const valueC& o) {
        if (this != &o) {
            valueC copy(o);
            std::swap(h_, copy.h_);
        }
        return *this;
    }
    // Moving leaves the source null, so only one owner ever releases the handle.
    valueC(valueC&& o) noexcept : h_(o.h_) { o.h_ = nullptr; }
    // Swaps instead of releasing: the old handle goes to the source and is released when the
    // source is destroyed.
    valueC& operator=(valueC&& o) noexcept {
        std::swap(h_, o.h_);
        return *this;
    }

    // A null source gives the empty value without any service call.
    static valueC ofCopy(mzVarH source) {
        valueC v;
        if (source) variants()->createCopy(source, &v.h_);
        return v;
    }
    static valueC ofBool(bool b) {
        valueC v;
        variants()->createBool(b, &v.h_);
        return v;
    }
    // The service takes the number by pointer, hence the local parameter passed by address here
    // and in ofDouble.
    static valueC ofInt(int n) {
        valueC v;
        variants()->createInt(&n, &v.h_);
        return v;
    }
    static valueC ofDouble(double d) {
        valueC v;
        variants()->createDouble(&d, &v.h_);
        return v;
    }
    // Builds a temporary string cell from the text, creates the variant from it and then releases
    // the cell's handle, so the returned value owns only the variant handle.
    static valueC ofText(const std::wstring& text) {
        valueC v;
        mzStringCellS cell{nullptr};
        setCellText(&cell, text);
        variants()->createString(&cell, &v.h_);
        theStringService()->release(&cell.handle);
        return v;
    }
    static valueC ofObject(mzIUnknown* object) {
        valueC v;
        variants()->createObject(object, &v.h_);
        return v;
    }
    // Takes over a handle.
    static valueC adopt(mzVarH h) {
        // No copy is made: the value becomes the owner, so the caller must not release the handle
        // again. member() uses this for the result handle that the call filled in.
        valueC v;
        v.h_ = h;
        return v;
    }

    mzVarH handle() const { return h_; }
    // A failing kind query counts as the empty value, so callers never see an error code here.
    int kind() const {
        int k = kEmpty;
        if (!h_ || variants()->kind(h_, &k) != 0) return kEmpty;
        return k;
    }
    // True only when the service call succeeds and reports a number; a null handle is never a
    // number.
    bool isNumber() const {
        uint8_t b = 0;
        return h_ && variants()->isNumber(h_, &b) == 0 && b;
    }
    // All three return false for the empty value as well as on a failed conversion.
    bool toDouble(double& d) const { return h_ && variants()->toDouble(h_, &d) == 0; }
    bool toInt(int& n) const { return h_ && variants()->toInt(h_, &n) == 0; }
    bool toBool(bool& b) const { return h_ && variants()->toBool(h_, &b) == 0; }
    // The text of the value: a text as it is, numbers and bools converted,
    // the empty value the empty text; false for the other kinds.
    bool toText(std::wstring& text) const {
        // The empty value is answered without a service call, so Empty & "x" gives "x".
        if (kind() == kEmpty) {
            text.clear();
            return true;
        }
        mzStringCellS cell{nullptr};
        // The service may have set a handle even though it failed, so that handle is released
        // before returning.
        if (variants()->toString(h_, &cell) != 0) {
            if (cell.handle) theStringService()->release(&cell.handle);
            return false;
        }
        text = cellText(&cell);
        theStringService()->release(&cell.handle);
        return true;
    }
    // The held object with a reference; null when there is none.
    mzIUnknown* object() const {
        // Callers release the returned object; typeName() and member() call Release as soon as
        // they are done with it.
        if (kind() != kObject) return nullptr;
        mzIUnknown* o = nullptr;
        if (variants()->getObject(h_, &o) != 0) return nullptr;
        return o;
    }

private:
    void reset() {
        // The service takes the handle's address, and the field is set to null again afterwards.
        if (h_) variants()->release(&h_);
        h_ = nullptr;
    }
    mzVarH h_ = nullptr;
};

// ---------------------------------------------------------------------------
// Tokens.

enum class tokE { end, newline, number, text, name, op };

// One token and the line it was read on; the newline token made from "\n" carries the line that it
// ends.
struct tokenS {
    tokE kind = tokE::end;
    std::wstring text;  // the name, the operator, the text's content or the number's spelling
    int line = 1;
};

// Case-insensitive comparison used for all keywords, function names and variable names, so "IF",
// "If" and "if" are the same word.
bool sameWord(const std::wstring& a, const wchar_t* b) { return _wcsicmp(a.c_str(), b) == 0; }

// Turns the code into tokens that always finish with one end token; the parser relies on that
// token when it looks one token ahead. It stops at the first unknown character or unterminated
// text, with a message naming the line.
bool tokenize(const std::wstring& code, std::vector<tokenS>& out, std::wstring& error) {
    size_t i = 0;
    int line = 1;
    auto push = [&](tokE kind, std::wstring text) { out.push_back(tokenS{kind, std::move(text), line}); };
    while (i < code.size()) {
        wchar_t c = code[i];
        // ":" and ";" separate statements just like a line break, so "a = 1: b = 2" holds two
        // statements; only "\n" advances the line count.
        if (c == L'\n' || c == L':' || c == L';') {
            push(tokE::newline, L"");
            if (c == L'\n') ++line;
            ++i;
        } else if (c == L' ' || c == L'\t' || c == L'\r') {
            ++i;
        } else if (c == L'\'') {
            while (i < code.size() && code[i] != L'\n') ++i;
        } else if (c == L'"') {
            std::wstring text;
            ++i;
            bool closed = false;
            while (i < code.size()) {
                // Inside a text a doubled quote stands for one quote: "say ""hi""" yields say
                // "hi".
                if (code[i] == L'"') {
                    if (i + 1 < code.size() && code[i + 1] == L'"') {
                        text += L'"';
                        i += 2;
                        continue;
                    }
                    ++i;
                    closed = true;
                    break;
                }
                // A line break ends the scan with the text still open, so a text can never span
                // lines.
                if (code[i] == L'\n') break;
                text += code[i++];
            }
            if (!closed) {
                error = L"unterminated text in line " + std::to_wstring(line);
                return false;
            }
            push(tokE::text, text);
        } else if (iswdigit(c)) {
            size_t start = i;
            while (i < code.size() && iswdigit(code[i])) ++i;
            // The fraction is taken only when a digit follows the dot: "3.5" is one number, while
            // in "3.x" the dot becomes an operator token for member access.
            if (i + 1 < code.size() && code[i] == L'.' && iswdigit(code[i + 1])) {
                ++i;
                while (i < code.size() && iswdigit(code[i])) ++i;
            }
            // No sign is read here: "-5" becomes the operator "-" and the number 5, and the parser
            // builds a unary minus from them.
            push(tokE::number, code.substr(start, i - start));
        } else if (iswalpha(c) || c == L'_') {
            size_t start = i;
            while (i < code.size() && (iswalnum(code[i]) || code[i] == L'_')) ++i;
            push(tokE::name, code.substr(start, i - start));
        } else {
            // The two-character operators are tried first so that "<=" is not split into "<" and
            // "="; substr stops at the end of the code, so a last character gives a one-character
            // string.
            std::wstring two = code.substr(i, 2);
            if (two == L"<>" || two == L"<=" || two == L">=") {
                push(tokE::op, two);
                i += 2;
            } else if (std::wstring(L"()=<>+-*/&,.").find(c) != std::wstring::npos) {
                push(tokE::op, std::wstring(1, c));
                ++i;
            } else {
                error = L"unexpected character '" + std::wstring(1, c) + L"' in line " + std::to_wstring(line);
                return false;
            }
        }
    }
    push(tokE::end, L"");
    return true;
}

// ---------------------------------------------------------------------------
// The tree.

struct exprS {
    enum kindE { literal, variable, unary, binary, function, member } kind = literal;
    std::wstring name;  // variable, operator, function or member name
    valueC value;       // literal
    bool call = false;  // member: with parentheses
    // For a member node, args[0] is the object expression and the remaining entries are the call
    // arguments.
    std::vector<std::unique_ptr<exprS>> args;  // operands, arguments; member: args[0] is the object
};
using exprP = std::unique_ptr<exprS>;

// For write and append, a is the path and b the text; for if, a is the condition. As the parser
// builds them, the then and else parts each hold at most one statement.
struct stmtS {
    enum kindE { returnS, throwS, raiseS, recordS, writeS, appendS, assignS, ifS, exprStmt } kind = exprStmt;
    std::wstring name;
    exprP a, b;
    std::vector<std::unique_ptr<stmtS>> thenPart, elsePart;
};
using stmtP = std::unique_ptr<stmtS>;

// The one-argument built-ins. The node stores the spelling from this table, not the one in the
// code, so the runner only compares against these lowercase names.
const wchar_t* const kFunctions[] = {L"len",   L"ucase",    L"lcase",    L"cstr",   L"cint",
                                     L"cdbl",  L"cbool",    L"typename", L"isobject", L"isempty"};
const wchar_t* const kStatementWords[] = {L"return", L"throw", L"raise", L"record", L"write",
                                          L"append", L"set",   L"if",    L"then",   L"else"};

// Recursive descent with one method per precedence level, from lowest to highest: or, and, not,
// comparison, "&", "+"/"-", "*"/"/"/mod, unary minus, member access. After the first fail() ok_
// stays false and every method returns quickly with placeholder nodes, so only the first error is
// reported.
class parserC {
public:
    explicit parserC(std::vector<tokenS> tokens) : t_(std::move(tokens)) {}

    // Skips empty separators, parses one statement and then requires a separator or the end, so "a
    // = 1 b = 2" on one line fails with "end of statement expected".
    bool parse(std::vector<stmtP>& out, std::wstring& error) {
        while (ok_) {
            while (is(tokE::newline)) ++p_;
            if (is(tokE::end)) break;
            stmtP s = statement();
            if (!ok_) break;
            out.push_back(std::move(s));
            if (!is(tokE::newline) && !is(tokE::end)) fail(L"end of statement expected");
        }
        if (!ok_) error = error_;
        return ok_;
    }

private:
    const tokenS& cur() const { return t_[p_]; }
    bool is(tokE k) const { return cur().kind == k; }
    bool isOp(const wchar_t* op) const { return cur().kind == tokE::op && cur().text == op; }
    bool isWord(const wchar_t* w) const { return cur().kind == tokE::name && sameWord(cur().text, w); }
    // Keeps only the first message; its line is taken from the token at which parsing stopped.
    void fail(const std::wstring& what) {
        if (!ok_) return;
        ok_ = false;
        error_ = L"syntax error in line " + std::to_wstring(cur().line) + L": " + what;
    }
    bool expectOp(const wchar_t* op) {
        if (!isOp(op)) {
            fail(std::wstring(L"'") + op + L"' expected");
            return false;
        }
        ++p_;
        return true;
    }

    // The destructor takes the level back on every return path, failures included, so depth_
    // always matches the guarded calls that are still active.
    struct depthGuardS {
        parserC& p;
        explicit depthGuardS(parserC& parser) : p(parser) {
            if (++p.depth_ > kMaxDepth) p.fail(L"nesting too deep");
        }
        ~depthGuardS() { --p.depth_; }
    };

    stmtP statement() {
        depthGuardS guard(*this);
        auto s = std::make_unique<stmtS>();
        if (!ok_) return s;
        if (isWord(L"return")) {
            ++p_;
            s->kind = stmtS::returnS;
            // The expression is optional: "return" alone, or "return" right before "else", leaves
            // a empty, and the runner then returns the Empty value.
            if (!is(tokE::newline) && !is(tokE::end) && !isWord(L"else")) s->a = expr();
        } else if (isWord(L"throw") || isWord(L"raise") || isWord(L"record")) {
            s->kind = isWord(L"throw") ? stmtS::throwS : isWord(L"raise") ? stmtS::raiseS : stmtS::recordS;
            ++p_;
            s->a = expr();
        } else if (isWord(L"write") || isWord(L"append")) {
            s->kind = isWord(L"write") ? stmtS::writeS : stmtS::appendS;
            ++p_;
            s->a = expr();
            // Both write and append need two expressions separated by a comma: first the path,
            // then the text.
            if (expectOp(L",")) s->b = expr();
        } else if (isWord(L"if")) {
            ++p_;
            s->kind = stmtS::ifS;
            s->a = expr();
            if (!isWord(L"then")) {
                fail(L"'then' expected");
                return s;
            }
            ++p_;
            // The then part is a single statement. An "else" counts only when it follows directly,
            // before any separator, so in "if a then if b then x else y" the else belongs to the
            // inner if, and an else on the next line fails with "'else' not expected here".
            s->thenPart.push_back(statement());
            if (isWord(L"else")) {
                ++p_;
                s->elsePart.push_back(statement());
            }
        } else {
            bool hasSet = isWord(L"set");
            if (hasSet) ++p_;
            // Looking one token ahead stays in range because a name token is never last; the end
            // token always follows it. "set" is optional, so "set x = 1" and "x = 1" build the
            // same assignment.
            if (is(tokE::name) && t_[p_ + 1].kind == tokE::op && t_[p_ + 1].text == L"=") {
                if (!assignable(cur().text)) {
                    fail(L"'" + cur().text + L"' cannot be assigned");
                    return s;
                }
                s->kind = stmtS::assignS;
                s->name = cur().text;
                p_ += 2;
                s->a = expr();
            } else if (hasSet) {
                fail(L"assignment expected after 'set'");
            } else {
                s->kind = stmtS::exprStmt;
                s->a = expr();
            }
        }
        return s;
    }

    // Also used by primary() to refuse these words where a variable is read.
    static bool assignable(const std::wstring& name) {
        for (const wchar_t* w : kStatementWords)
            if (sameWord(name, w)) return false;
        for (const wchar_t* w : {L"and", L"or", L"not", L"mod", L"true", L"false", L"empty", L"nothing"})
            if (sameWord(name, w)) return false;
        return true;
    }

    exprP node(exprS::kindE kind, std::wstring name) {
        auto e = std::make_unique<exprS>();
        e->kind = kind;
        e->name = std::move(name);
        return e;
    }
    exprP binaryNode(const std::wstring& op, exprP a, exprP b) {
        exprP e = node(exprS::binary, op);
        e->args.push_back(std::move(a));
        e->args.push_back(std::move(b));
        return e;
    }

    exprP expr() {
        depthGuardS guard(*this);
        if (!ok_) return node(exprS::literal, L"");
        return orExpr();
    }
    // The loop makes the operator left-associative: "a or b or c" becomes (a or b) or c; andExpr
    // and the lower levels build their trees the same way.
    exprP orExpr() {
        exprP a = andExpr();
        while (ok_ && isWord(L"or")) {
            ++p_;
            a = binaryNode(L"or", std::move(a), andExpr());
        }
        return a;
    }
    exprP andExpr() {
        exprP a = notExpr();
        while (ok_ && isWord(L"and")) {
            ++p_;
            a = binaryNode(L"and", std::move(a), notExpr());
        }
        return a;
    }
    // "not" binds more loosely than comparisons, so "not a = b" means not (a = b); the recursion
    // also allows "not not x".
    exprP notExpr() {
        depthGuardS guard(*this);
        if (ok_ && isWord(L"not")) {
            ++p_;
            exprP e = node(exprS::unary, L"not");
            e->args.push_back(notExpr());
            return e;
        }
        return compare();
    }
    // Comparisons chain from left to right, so "a < b < c" compares the Boolean result of a < b
    // with c.
    exprP compare() {
        exprP a = concat();
        while (ok_ && (isOp(L"=") || isOp(L"<>") || isOp(L"<") || isOp(L">") || isOp(L"<=") || isOp(L">="))) {
            std::wstring op = cur().text;
            ++p_;
            a = binaryNode(op, std::move(a), concat());
        }
        return a;
    }
    // "&" binds more loosely than "+": "1 + 2 & 3" first adds to 3 and then joins the texts of 3
    // and 3.
    exprP concat() {
        exprP a = sum();
        while (ok_ && isOp(L"&")) {
            ++p_;
            a = binaryNode(L"&", std::move(a), sum());
        }
        return a;
    }
    exprP sum() {
        exprP a = product();
        while (ok_ && (isOp(L"+") || isOp(L"-"))) {
            std::wstring op = cur().text;
            ++p_;
            a = binaryNode(op, std::move(a), product());
        }
        return a;
    }
    exprP product() {
        exprP a = unaryExpr();
        // "mod" arrives as a name token, so the node always stores the lowercase "mod", whatever
        // spelling the code used.
        while (ok_ && (isOp(L"*") || isOp(L"/") || isWord(L"mod"))) {
            std::wstring op = isWord(L"mod") ? L"mod" : cur().text;
            ++p_;
            a = binaryNode(op, std::move(a), unaryExpr());
        }
        return a;
    }
    // Unary minus binds more tightly than "*" but more loosely than member access, so "-a.b"
    // negates the value of a.b.
    exprP unaryExpr() {
        depthGuardS guard(*this);
        if (ok_ && isOp(L"-")) {
            ++p_;
            exprP e = node(exprS::unary, L"-");
            e->args.push_back(unaryExpr());
            return e;
        }
        return postfix();
    }
    // Called with the current token at "("; "()" gives no arguments, otherwise it reads
    // comma-separated expressions until ")".
    void arguments(exprS& e) {
        // at "("
        ++p_;
        if (isOp(L")")) {
            ++p_;
            return;
        }
        while (ok_) {
            e.args.push_back(expr());
            if (isOp(L",")) {
                ++p_;
                continue;
            }
            expectOp(L")");
            break;
        }
    }
    // Builds member nodes from left to right: "a.b.c(1)" becomes the call c whose object is the
    // member b of a.
    exprP postfix() {
        exprP e = primary();
        while (ok_ && isOp(L".")) {
            ++p_;
            if (!is(tokE::name)) {
                fail(L"member name expected");
                break;
            }
            exprP m = node(exprS::member, cur().text);
            ++p_;
            m->args.push_back(std::move(e));
            if (isOp(L"(")) {
                m->call = true;
                arguments(*m);
            }
            e = std::move(m);
        }
        return e;
    }
    exprP primary() {
        if (!ok_) return node(exprS::literal, L"");
        const tokenS& t = cur();
        if (t.kind == tokE::number) {
            ++p_;
            exprP e = node(exprS::literal, L"");
            // A spelling without a dot becomes an Integer when it fits: "2147483647" is an
            // Integer, "2147483648" a Double; a value beyond long long sets errno and also falls
            // back to wcstod. Literals are never negative, so "-2147483648" negates the Double
            // 2147483648.
            if (t.text.find(L'.') == std::wstring::npos) {
                errno = 0;
                long long n = wcstoll(t.text.c_str(), nullptr, 10);
                if (errno == 0 && n <= std::numeric_limits<int>::max())
                    e->value = valueC::ofInt(int(n));
                else
                    e->value = valueC::ofDouble(wcstod(t.text.c_str(), nullptr));
            } else {
                e->value = valueC::ofDouble(wcstod(t.text.c_str(), nullptr));
            }
            return e;
        }
        if (t.kind == tokE::text) {
            ++p_;
            exprP e = node(exprS::literal, L"");
            e->value = valueC::ofText(t.text);
            return e;
        }
        if (t.kind == tokE::op && t.text == L"(") {
            ++p_;
            exprP e = expr();
            expectOp(L")");
            return e;
        }
        if (t.kind == tokE::name) {
            std::wstring name = t.text;
            ++p_;
            exprP e = node(exprS::literal, L"");
            if (sameWord(name, L"true") || sameWord(name, L"false")) {
                e->value = valueC::ofBool(sameWord(name, L"true"));
                return e;
            }
            // "empty" leaves the literal's handle null, which is the Empty value.
            if (sameWord(name, L"empty")) return e;
            if (sameWord(name, L"nothing")) {
                e->value = valueC::ofObject(nullptr);
                return e;
            }
            // A function name needs parentheses and exactly one argument; "len" alone or "len(a,
            // b)" is a syntax error.
            for (const wchar_t* f : kFunctions) {
                if (sameWord(name, f)) {
                    exprP fn = node(exprS::function, f);
                    if (!isOp(L"(")) {
                        fail(L"'(' expected after " + name);
                        return fn;
                    }
                    arguments(*fn);
                    if (ok_ && fn->args.size() != 1) fail(name + L" takes one argument");
                    return fn;
                }
            }
            if (!assignable(name)) {
                fail(L"'" + name + L"' not expected here");
                return e;
            }
            // Whether the variable exists is checked only at run time.
            return node(exprS::variable, name);
        }
        fail(t.kind == tokE::end || t.kind == tokE::newline ? std::wstring(L"value expected")
                                                             : L"unexpected '" + t.text + L"'");
        return node(exprS::literal, L"");
    }

    std::vector<tokenS> t_;
    size_t p_ = 0;
    int depth_ = 0;
    bool ok_ = true;
    std::wstring error_;
};

// Tokenizing and parsing report into the same error string, so the caller sees whichever message
// came first.
bool parseScript(const std::wstring& code, std::vector<stmtP>& out, std::wstring& error) {
    std::vector<tokenS> tokens;
    if (!tokenize(code, tokens, error)) return false;
    parserC parser(std::move(tokens));
    return parser.parse(out, error);
}

// ---------------------------------------------------------------------------
// Running.

std::mutex recordLock;
// Shared by all runs in the process and guarded by recordLock.
std::vector<std::wstring>& recordList() {
    static std::vector<std::wstring>* list = new std::vector<std::wstring>();  // lives until the process ends
    return *list;
}

// Carries run-time errors; error() throws it and only evaluateScript catches it.
struct runErrorS {
    std::wstring text;
};

class runnerC {
public:
    // The given variables are copied into vars_, so assignments never change the caller's values;
    // if a name occurs twice, findVar finds only the first.
    runnerC(const std::vector<scriptVariableS>& variables, scriptOutcomeS& outcome) : outcome_(outcome) {
        for (const scriptVariableS& v : variables) vars_.emplace_back(v.name, valueC::ofCopy(v.value));
    }

    // Runs the statements; true when "return" ended them.
    bool run(const std::vector<stmtP>& statements, valueC& last) {
        // A "return" inside an if also ends the enclosing list, because run() passes the true up
        // through runStatement.
        for (const stmtP& s : statements)
            if (runStatement(*s, last)) return true;
        return false;
    }

private:
    [[noreturn]] static void error(const std::wstring& text) { throw runErrorS{text}; }

    // Linear, case-insensitive search; a stored name keeps the spelling of its first assignment.
    valueC* findVar(const std::wstring& name) {
        for (auto& entry : vars_)
            if (sameWord(entry.first, name.c_str())) return &entry.second;
        return nullptr;
    }

    // A value that has no text becomes a run-time error here rather than a failure code.
    std::wstring textOf(const valueC& v) {
        std::wstring text;
        if (!v.toText(text)) error(L"type mismatch: no text");
        return text;
    }

    bool truth(const valueC& v) {
        bool b = false;
        if (!v.toBool(b)) error(L"type mismatch: no truth value");
        return b;
    }

    // "write" creates or truncates the file, while "append" opens or creates it and writes at the
    // end. Empty text skips WriteFile and counts as success, leaving an empty or unchanged file;
    // narrowText does the conversion to bytes.
    static bool writeFile(const std::wstring& path, const std::wstring& text, bool append) {
        if (path.empty()) return false;
        std::string bytes = narrowText(text);
        HANDLE file = CreateFileW(path.c_str(), append ? FILE_APPEND_DATA : GENERIC_WRITE, FILE_SHARE_READ, nullptr,
                                  append ? OPEN_ALWAYS : CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
        if (file == INVALID_HANDLE_VALUE) return false;
        DWORD written = 0;
        BOOL ok = bytes.empty() || WriteFile(file, bytes.data(), DWORD(bytes.size()), &written, nullptr);
        CloseHandle(file);
        return ok && written == bytes.size();
    }

    bool runStatement(const stmtS& s, valueC& last) {
        switch (s.kind) {
        case stmtS::returnS:
            last = s.a ? eval(*s.a) : valueC();
            return true;
        case stmtS::throwS:
            // throw ends the run: error() throws, so no break is needed and control never falls
            // into the next case.
            error(textOf(eval(*s.a)));
        case stmtS::raiseS:
            // raise records its message but lets the script go on; a later raise replaces the
            // earlier text.
            outcome_.raised = textOf(eval(*s.a));
            outcome_.hasRaised = true;
            return false;
        case stmtS::recordS: {
            // Stored both in this run's outcome and in the process-wide list, the latter under the
            // lock.
            std::wstring text = textOf(eval(*s.a));
            outcome_.records.push_back(text);
            std::lock_guard<std::mutex> hold(recordLock);
            recordList().push_back(text);
            return false;
        }
        case stmtS::writeS:
        case stmtS::appendS: {
            std::wstring path = textOf(eval(*s.a));
            std::wstring text = textOf(eval(*s.b));
            // The path is evaluated before the text, so an error in the path expression comes
            // first.
            if (!writeFile(path, text, s.kind == stmtS::appendS)) error(L"cannot write the file '" + path + L"'");
            return false;
        }
        case stmtS::assignS: {
            valueC v = eval(*s.a);
            // An existing case-insensitive match is replaced in place; otherwise a new variable is
            // appended.
            if (valueC* slot = findVar(s.name))
                *slot = std::move(v);
            else
                vars_.emplace_back(s.name, std::move(v));
            return false;
        }
        case stmtS::ifS:
            // The condition must convert to a truth value; when it is false and there is no else,
            // the empty list runs and nothing happens.
            return run(truth(eval(*s.a)) ? s.thenPart : s.elsePart, last);
        case stmtS::exprStmt:
            // Only expression statements and return set last, so the script's result is the value
            // of the last one that ran; assignments leave it as it was.
            last = eval(*s.a);
            return false;
        }
        return false;
    }

    static std::wstring typeName(const valueC& v) {
        switch (v.kind()) {
        case kEmpty:
            return L"Empty";
        case kBool:
            return L"Boolean";
        case kInt:
            return L"Integer";
        case kDouble:
            return L"Double";
        case kString:
            return L"String";
        case kList:
            return L"List";
        // object() added a reference, which is released at once because only the test for null is
        // needed.
        case kObject: {
            mzIUnknown* o = v.object();
            if (!o) return L"Nothing";
            o->Release();
            return L"Object";
        }
        default:
            return L"Other";
        }
    }

    // The argument is evaluated once before dispatch, and the names compared are the lowercase
    // ones from kFunctions.
    valueC function(const exprS& e) {
        valueC a = eval(*e.args[0]);
        const std::wstring& f = e.name;
        if (f == L"len") return valueC::ofInt(int(textOf(a).size()));
        if (f == L"ucase" || f == L"lcase") {
            std::wstring text = textOf(a);
            // Maps case one UTF-16 code unit at a time with towupper and towlower.
            for (wchar_t& c : text) c = f == L"ucase" ? wchar_t(towupper(c)) : wchar_t(towlower(c));
            return valueC::ofText(text);
        }
        if (f == L"cstr") return valueC::ofText(textOf(a));
        if (f == L"cint" || f == L"cdbl") {
            double d = 0;
            // A text must be a number in full: wcstod skips leading white space, but "12abc", "12
            // " or the empty text is a type mismatch.
            if (a.kind() == kString) {
                std::wstring text = textOf(a);
                wchar_t* end = nullptr;
                d = wcstod(text.c_str(), &end);
                if (text.empty() || (end && *end)) error(L"type mismatch: '" + text + L"' is no number");
            } else if (!a.toDouble(d)) {
                error(L"type mismatch: no number");
            }
            if (f == L"cdbl") return valueC::ofDouble(d);
            // cint rounds half away from zero: 2.5 gives 3, -2.5 gives -3 and 2.4 gives 2; a value
            // outside the int range, and NaN because both comparisons are false, is an overflow
            // error.
            if (!(d > -2147483648.5 && d < 2147483647.5)) error(L"overflow");
            return valueC::ofInt(int(d < 0 ? d - 0.5 : d + 0.5));
        }
        if (f == L"cbool") return valueC::ofBool(truth(a));
        if (f == L"typename") return valueC::ofText(typeName(a));
        if (f == L"isobject") return valueC::ofBool(a.kind() == kObject);
        // Only isempty is left at this point, since the parser builds nodes only for names in
        // kFunctions.
        return valueC::ofBool(a.kind() == kEmpty);  // isempty
    }

    valueC member(const exprS& e) {
        valueC target = eval(*e.args[0]);
        mzIUnknown* object = target.object();
        if (!object) error(L"object required for '" + e.name + L"'");
        mzIUnknown* callee = nullptr;
        unsigned rc = object->QueryInterface(mzIIDS("mzIDispatch"), &callee);
        // The reference from object() is released right away; callee holds its own reference from
        // QueryInterface.
        object->Release();
        if (rc != 0 || !callee) error(L"object cannot be called by name: '" + e.name + L"'");

        mzVariantArrayCellS list{nullptr};
        theVariantArrayService()->createEmpty(&list.handle);
        // When an argument's evaluation throws, the array and the callee reference are released
        // before the error moves on.
        try {
            for (size_t i = 1; i < e.args.size(); ++i) {
                valueC arg = eval(*e.args[i]);
                mzVariantCellS cell{arg.handle()};
                theVariantArrayService()->append(list.handle, &cell);
            }
        } catch (...) {
            theVariantArrayService()->release(&list.handle);
            callee->Release();
            throw;
        }
        mzStringCellS name{nullptr};
        setCellText(&name, e.name);
        mzVariantCellS result{nullptr};
        mzIUnknown* exception = nullptr;
        // The flag passed depends only on whether the member was written with parentheses: 1 with
        // them, 2 without.
        rc = static_cast<dispatchLikeI*>(callee)->invokeByName(&name, e.call ? 1u : 2u, &list, &result, &exception);
        theStringService()->release(&name.handle);
        theVariantArrayService()->release(&list.handle);
        callee->Release();
        // The result is adopted before rc is checked, so a handle the call filled in is released
        // even when the call failed.
        valueC out = valueC::adopt(result.handle);
        if (rc != 0) {
            std::wstring text = L"call of '" + e.name + L"' failed";
            mzIUnknown* shape = nullptr;
            // When the exception exposes mzIException and its description is not empty, the text
            // becomes, for example, "call of 'open' failed: not found".
            if (exception && exception->QueryInterface(mzIIDS("mzIException"), &shape) == 0 && shape) {
                mzStringCellS description{nullptr};
                if (static_cast<exceptionShapeI*>(shape)->getDescription(&description) == 0) {
                    std::wstring d = cellText(&description);
                    if (!d.empty()) text += L": " + d;
                }
                if (description.handle) theStringService()->release(&description.handle);
                shape->Release();
            }
            if (exception) exception->Release();
            error(text);
        }
        if (exception) exception->Release();
        return out;
    }

    // Two texts with "+" are joined; otherwise both sides must be numbers. Integer pairs, except
    // with "/", are computed in long long: 2147483647 + 1 gives the Double 2147483648, and mod
    // keeps the dividend's sign, so -7 mod 3 is -1. "/" always gives a Double: 7 / 2 is 3.5.
    valueC arithmetic(const std::wstring& op, const valueC& a, const valueC& b) {
        if (op == L"+" && a.kind() == kString && b.kind() == kString) return valueC::ofText(textOf(a) + textOf(b));
        if (!a.isNumber() || !b.isNumber()) error(L"type mismatch in '" + op + L"'");
        if (a.kind() == kInt && b.kind() == kInt && op != L"/") {
            int x = 0, y = 0;
            a.toInt(x);
            b.toInt(y);
            long long r = 0;
            if (op == L"+") r = (long long)x + y;
            else if (op == L"-") r = (long long)x - y;
            else if (op == L"*") r = (long long)x * y;
            else {  // mod
                if (y == 0) error(L"division by zero");
                r = (long long)x % y;
            }
            if (r >= std::numeric_limits<int>::min() && r <= std::numeric_limits<int>::max())
                return valueC::ofInt(int(r));
            return valueC::ofDouble(double(r));
        }
        double x = 0, y = 0;
        a.toDouble(x);
        b.toDouble(y);
        if (op == L"+") return valueC::ofDouble(x + y);
        if (op == L"-") return valueC::ofDouble(x - y);
        if (op == L"*") return valueC::ofDouble(x * y);
        // The check covers only "/" and the Double mod, since "+", "-" and "*" have already
        // returned.
        if (y == 0) error(L"division by zero");
        if (op == L"/") return valueC::ofDouble(x / y);
        // The Double mod uses the truncated quotient: 7.5 mod 2 is 7.5 - 2*3 = 1.5, and -7.5 mod 2
        // is -1.5.
        return valueC::ofDouble(x - y * double((long long)(x / y)));  // mod
    }

    valueC comparison(const std::wstring& op, const valueC& a, const valueC& b) {
        int order = 0;  // -1, 0, 1
        // Numbers and Booleans compare as doubles. Texts and Empty compare code unit by code unit,
        // case-sensitive, so Empty = "" is true and "a" < "B" is false.
        bool numeric = (a.isNumber() || a.kind() == kBool) && (b.isNumber() || b.kind() == kBool);
        if (numeric) {
            double x = 0, y = 0;
            a.toDouble(x);
            b.toDouble(y);
            order = x < y ? -1 : x > y ? 1 : 0;
        } else if ((a.kind() == kString || a.kind() == kEmpty) && (b.kind() == kString || b.kind() == kEmpty)) {
            int c = textOf(a).compare(textOf(b));
            order = c < 0 ? -1 : c > 0 ? 1 : 0;
        } else if (op == L"=" || op == L"<>") {
            uint8_t same = 0;
            mzVarH x = a.handle(), y = b.handle();
            bool equal = (!x && !y) || (x && y && variants()->equal(x, y, 0, &same) == 0 && same);
            return valueC::ofBool(op == L"=" ? equal : !equal);
        } else {
            error(L"type mismatch in '" + op + L"'");
        }
        bool r = op == L"=" ? order == 0 : op == L"<>" ? order != 0 : op == L"<" ? order < 0
               : op == L">" ? order > 0 : op == L"<=" ? order <= 0 : order >= 0;
        return valueC::ofBool(r);
    }

    // A literal returns a copy of the stored value, so the tree is not changed and can run again;
    // reading a variable also copies it.
    valueC eval(const exprS& e) {
        switch (e.kind) {
        case exprS::literal:
            return e.value;
        case exprS::variable: {
            valueC* v = findVar(e.name);
            if (!v) error(L"unknown name '" + e.name + L"'");
            return *v;
        }
        case exprS::unary: {
            valueC a = eval(*e.args[0]);
            if (e.name == L"not") return valueC::ofBool(!truth(a));
            // Negating an Integer keeps an Integer, except the smallest int, which becomes the
            // Double 2147483648.
            if (a.kind() == kInt) {
                int n = 0;
                a.toInt(n);
                if (n != std::numeric_limits<int>::min()) return valueC::ofInt(-n);
            }
            double d = 0;
            if (!a.isNumber() || !a.toDouble(d)) error(L"type mismatch in '-'");
            return valueC::ofDouble(-d);
        }
        case exprS::binary: {
            const std::wstring& op = e.name;
            // and/or short-circuit: in "false and x" the right side is never evaluated, so an
            // unknown name there raises no error.
            if (op == L"and" || op == L"or") {
                bool x = truth(eval(*e.args[0]));
                if (op == L"and" && !x) return valueC::ofBool(false);
                if (op == L"or" && x) return valueC::ofBool(true);
                return valueC::ofBool(truth(eval(*e.args[1])));
            }
            valueC a = eval(*e.args[0]);
            valueC b = eval(*e.args[1]);
            // "&" joins the texts of any two values that have text: "a" & 1 gives "a1".
            if (op == L"&") return valueC::ofText(textOf(a) + textOf(b));
            if (op == L"+" || op == L"-" || op == L"*" || op == L"/" || op == L"mod") return arithmetic(op, a, b);
            return comparison(op, a, b);
        }
        case exprS::function:
            return function(e);
        case exprS::member:
            return member(e);
        }
        return valueC();
    }

    scriptOutcomeS& outcome_;
    std::vector<std::pair<std::wstring, valueC>> vars_;
};

}  // namespace

// Only parses: nothing runs and no record is made. The error is written only on failure and only
// when a pointer is given.
bool checkScript(const std::wstring& code, std::wstring* error) {
    std::vector<stmtP> statements;
    std::wstring text;
    bool ok = parseScript(code, statements, text);
    if (!ok && error) *error = text;
    return ok;
}

scriptOutcomeS evaluateScript(const std::wstring& code, const std::vector<scriptVariableS>& variables,
                              mzVariantCellS* result) {
    scriptOutcomeS outcome;
    std::vector<stmtP> statements;
    // A parse error returns with the message in outcome.error, before anything runs and with
    // result untouched.
    if (!parseScript(code, statements, outcome.error)) return outcome;
    valueC last;
    try {
        runnerC runner(variables, outcome);
        runner.run(statements, last);
    } catch (const runErrorS& failure) {
        // A run-time error likewise returns without touching result.
        outcome.error = failure.text;
        return outcome;
    }
    outcome.ok = true;
    if (result) {
        // A cell without a handle gets a new one, a copy or an empty value; an existing handle is
        // assigned to or cleared, so the caller's cell keeps its handle.
        if (!result->handle) {
            if (last.handle())
                variants()->createCopy(last.handle(), &result->handle);
            else
                variants()->createEmpty(&result->handle);
        } else if (last.handle()) {
            variants()->assign(result->handle, last.handle());
        } else {
            variants()->clear(result->handle);
        }
    }
    return outcome;
}

// Returns a copy taken under the lock, so later records or clears do not change it.
std::vector<std::wstring> allScriptRecords() {
    std::lock_guard<std::mutex> hold(recordLock);
    return recordList();
}

}  // namespace teskcore

extern "C" {

// How many texts the scripts' "record" statements left since the last clear.
__declspec(dllexport) int tcTestScriptRecordCount() {
    // Counts the records of all scripts in the process, not just those of one run.
    std::lock_guard<std::mutex> hold(teskcore::recordLock);
    return int(teskcore::recordList().size());
}
// The index-th recorded text (UTF-16); null past the last. Valid until the
// next clear.
__declspec(dllexport) const wchar_t* tcTestScriptRecord(int index) {
    std::lock_guard<std::mutex> hold(teskcore::recordLock);
    auto& list = teskcore::recordList();
    if (index < 0 || size_t(index) >= list.size()) return nullptr;
    return list[size_t(index)].c_str();
}
__declspec(dllexport) void tcTestScriptRecordClear() {
    std::lock_guard<std::mutex> hold(teskcore::recordLock);
    // Empties only the process-wide list; the records already held in each outcome stay as they
    // are.
    teskcore::recordList().clear();
}

}  // extern "C"
