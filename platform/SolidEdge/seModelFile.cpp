/*
 * Converts a part model (sePartModelS) to keyword-led text lines and reads it back from them.
 * writeModelText emits the lines in the order that readModelLine depends on, and readModelLine is
 * called once per already-split line. It handles the structural keys itself, passes detail keys to
 * readModelDetailLine, and that passes the keys in itemKeys to readModelItemLine. Many keys extend
 * the most recently read profile, hole data, feature or PMI text, or check an index against what
 * has been read so far, so parents and referenced items must come before the lines that use them.
 * A "model" line resets the whole model, so it must come first; every reader returns false with
 * error set on a malformed line.
 */
#include "seModelFile.h"

#include <algorithm>
#include <cmath>

#include "seVariant.h"

namespace sestandin {

namespace {

// Writes a point or direction as three space-separated numbers, the layout that frameOf reads back
// as nine numbers for origin, normal and U.
std::wstring vec(seVec3 v) { return numberText(v.x) + L" " + numberText(v.y) + L" " + numberText(v.z); }

// Indexed by the element kind's integer value, so the order must match seElement2dS::kindE;
// elementOf maps a word back to its position in this table.
const wchar_t* const elementKindWords[] = {L"line", L"arc", L"circle"};
// Indexed by the feature kind's integer value when writing, and searched by position when reading
// a "feature" line.
const wchar_t* const featureKinds[] = {L"extrudedprotrusion", L"revolvedprotrusion", L"extrudedcutout", L"revolvedcutout",
                                       L"hole", L"sweptprotrusion", L"sweptcutout", L"pattern"};
constexpr int featureKindCount = int(sizeof(featureKinds) / sizeof(featureKinds[0]));
// Ties the table length to the last enumerator, so adding a feature kind without adding its word
// here fails to compile instead of indexing past the table.
static_assert(featureKindCount == int(seFeatureS::kindE::pattern) + 1, "every feature kind has its word in the file");

// Always writes all eleven numbers whatever the kind, so every element line has the kind word plus
// exactly 11 numbers, which elementOf requires.
std::wstring elementText(const seElement2dS& e) {
    std::wstring t = elementKindWords[int(e.kind)];
    for (double d : {e.x1, e.y1, e.x2, e.y2, e.xm, e.ym, e.cx, e.cy, e.r, e.a0, e.sweep}) t += L" " + numberText(d);
    return t;
}

// Reads the words from at on as numbers; false unless exactly n are there.
bool numbers(const std::vector<std::wstring>& w, size_t at, size_t n, std::vector<double>& out, std::wstring& error) {
    out.clear();
    // The word count must match exactly, so trailing words are rejected as well as missing ones;
    // e.g. a refplane line needs 3 + 9 = 12 words.
    if (w.size() != at + n) {
        error = w[0] + L" needs " + std::to_wstring(n) + L" numbers";
        return false;
    }
    for (size_t i = at; i < w.size(); ++i) {
        double d = 0;
        // Infinite and NaN values are refused even when they parse, so a stored model never holds
        // non-finite coordinates from this reader.
        if (!parseDouble(w[i], d) || !std::isfinite(d)) {
            error = L"not a finite number: " + w[i];
            return false;
        }
        out.push_back(d);
    }
    return true;
}

bool frameOf(const std::vector<double>& v, size_t at, seFrameS& out, std::wstring& error) {
    seVec3 o{v[at], v[at + 1], v[at + 2]}, n{v[at + 3], v[at + 4], v[at + 5]}, u{v[at + 6], v[at + 7], v[at + 8]};
    // Only a zero-length normal or U is refused; the vectors are otherwise handed to seFrameS::of
    // as they stand.
    if (length(n) == 0 || length(u) == 0) {
        error = L"a frame needs a normal and a U";
        return false;
    }
    out = seFrameS::of(o, n, u);
    return true;
}

bool flagOf(const std::wstring& word, bool& out, std::wstring& error) {
    // Flags are written as "0" or "1" only, so any other spelling, including "true", is an error.
    if (word != L"0" && word != L"1") {
        error = L"not 0 or 1: " + word;
        return false;
    }
    out = word == L"1";
    return true;
}

bool elementOf(const std::vector<std::wstring>& w, seElement2dS& e, std::wstring& error) {
    // A bare "element" or "axis" line has no kind word to look up.
    if (w.size() < 2) {
        error = w[0] + L" without a kind";
        return false;
    }
    int kind = -1;
    for (int k = 0; k < 3; ++k)
        if (w[1] == elementKindWords[k]) kind = k;
    if (kind < 0) {
        error = L"unknown element kind " + w[1];
        return false;
    }
    std::vector<double> v;
    // The 11 numbers start after the key and kind word, so the line must have exactly 13 words.
    if (!numbers(w, 2, 11, v, error)) return false;
    e.kind = seElement2dS::kindE(kind);
    e.x1 = v[0], e.y1 = v[1], e.x2 = v[2], e.y2 = v[3], e.xm = v[4], e.ym = v[5];
    e.cx = v[6], e.cy = v[7], e.r = v[8], e.a0 = v[9], e.sweep = v[10];
    return true;
}

// A non-negative index below a bound.
// A counted list of whole numbers from w[at] on ("n v1 ... vn"); at moves
// past it. False when the count or a value is not a number or the words
// run out.
bool countedLongs(const std::vector<std::wstring>& w, size_t& at, std::vector<long>& out) {
    long n = 0;
    // at < w.size() is tested first, which keeps w.size() - at - 1 from wrapping below zero; e.g.
    // words {"x","2","5","7"} with at = 1 read 5 and 7 and leave at at 4.
    if (at >= w.size() || !parseLong(w[at], n) || n < 0 || w.size() - at - 1 < size_t(n)) return false;
    out.clear();
    for (long k = 0; k < n; ++k) {
        long value = 0;
        // Values are not range-checked here; callers such as blend and familymember reject
        // negative ones themselves.
        if (!parseLong(w[at + 1 + size_t(k)], value)) return false;
        out.push_back(value);
    }
    at += 1 + size_t(n);
    return true;
}

// Writes the leading space, the count and the values, which is the "n v1 ... vn" layout that
// countedLongs reads back.
std::wstring countedText(const std::vector<long>& values) {
    std::wstring t = L" " + std::to_wstring(values.size());
    for (long v : values) t += L" " + std::to_wstring(v);
    return t;
}

bool indexOf(const std::wstring& word, size_t bound, size_t& out) {
    long v = -1;
    // Accepts 0 to bound - 1 only, so a bound of zero rejects every word; callers use this to
    // demand that the referenced item was read before.
    if (!parseLong(word, v) || v < 0 || size_t(v) >= bound) return false;
    out = size_t(v);
    return true;
}

// --- Profile points, dimensions, the part family, face styles, blends, PMI
// texts and groups ------------------------------------------------------------

const wchar_t* const columnKinds[] = {L"dimension", L"variable", L"featuredepth"};
// Indexed by seBlendS::kindE when writing and searched with kindIndex when reading, so the order
// must match the enum.
const wchar_t* const blendKinds[] = {L"round", L"equalchamfer", L"unequalchamfer"};

// The position of word among the words of a table; -1 when it is none.
template <size_t N>
int kindIndex(const wchar_t* const (&table)[N], const std::wstring& word) {
    // Compares against every entry in turn; a word found in no entry gives -1, which callers treat
    // as an unknown kind.
    for (size_t k = 0; k < N; ++k)
        if (word == table[k]) return int(k);
    return -1;
}

// A counted list of numbers from w[at] on ("n v1 ... vn"); at moves past it.
bool countedDoubles(const std::vector<std::wstring>& w, size_t& at, std::vector<double>& out) {
    long n = -1;
    out.clear();
    // Same count check as countedLongs; unlike it, at is advanced as values are read, so on
    // failure at may already have moved.
    if (at >= w.size() || !parseLong(w[at], n) || n < 0 || w.size() - at - 1 < size_t(n)) return false;
    ++at;
    for (long i = 0; i < n; ++i, ++at) {
        double d = 0;
        // Non-finite numbers fail the whole list, as in numbers.
        if (!parseDouble(w[at], d) || !std::isfinite(d)) return false;
        out.push_back(d);
    }
    return true;
}
std::wstring countedText(const std::vector<double>& values) {
    std::wstring t = L" " + std::to_wstring(values.size());
    for (double d : values) t += L" " + numberText(d);
    return t;
}
// A counted list of words (texts written quoted).
bool countedWords(const std::vector<std::wstring>& w, size_t& at, std::vector<std::wstring>& out) {
    long n = -1;
    out.clear();
    if (at >= w.size() || !parseLong(w[at], n) || n < 0 || w.size() - at - 1 < size_t(n)) return false;
    ++at;
    // The words are taken as they stand; the writer puts each one through quoteText.
    for (long i = 0; i < n; ++i) out.push_back(w[at++]);
    return true;
}
std::wstring countedText(const std::vector<std::wstring>& texts) {
    std::wstring t = L" " + std::to_wstring(texts.size());
    for (const auto& text : texts) t += L" " + quoteText(text);
    return t;
}

// An attachment line is the key, the quoted object, a 0/1 flag and three coordinates: six words,
// which attachOf requires.
std::wstring attachText(const wchar_t* key, const sePmiAttachS& a) {
    return std::wstring(key) + L" " + quoteText(a.object) + (a.flag ? L" 1 " : L" 0 ") + numberText(a.x) + L" " +
           numberText(a.y) + L" " + numberText(a.z) + L"\n";
}
bool attachOf(const std::vector<std::wstring>& w, sePmiAttachS& a, std::wstring& error) {
    std::vector<double> v;
    // When the count is wrong, flagOf is never called because of short-circuiting, so error stays
    // empty and gets the general message; a bad flag keeps flagOf's own message.
    if (w.size() != 6 || !flagOf(w[2], a.flag, error)) {
        if (error.empty()) error = w[0] + L" needs an object, a flag and a point";
        return false;
    }
    a.object = w[1];
    if (!numbers(w, 3, 3, v, error)) return false;
    a.x = v[0], a.y = v[1], a.z = v[2];
    return true;
}
// A plane index of the part: -1 for none, else one of its reference planes.
bool planeOf(const std::wstring& word, const sePartModelS& m, int& out) {
    long v = -2;
    // -1 is the only negative value allowed; e.g. with two reference planes, -1, 0 and 1 pass and
    // 2 fails, so refplane lines must come before any line that names a plane.
    if (!parseLong(word, v) || v < -1 || (v >= 0 && size_t(v) >= m.refPlanes.size())) return false;
    out = int(v);
    return true;
}

// The keys handled by readModelItemLine; isModelItemKey uses this table to decide which lines go
// there.
const wchar_t* const itemKeys[] = {L"point",        L"morerelation",  L"dimension",     L"familycolumn",
                                   L"familymember", L"familyapplied", L"facestyle",     L"partstyles",
                                   L"facestyleofface", L"blend",      L"pmitext",       L"pmiattach",
                                   L"pmiwork",      L"pmiworkattach", L"partgroup"};

bool isModelItemKey(const std::wstring& key) { return kindIndex(itemKeys, key) >= 0; }

std::wstring writeModelItemsText(const sePartModelS& m) {
    std::wstring t;
    for (size_t i = 0; i < m.profiles.size(); ++i) {
        const seProfileS& p = m.profiles[i];
        // Profiles with neither points nor further relations write nothing, and reading leaves
        // both empty, so omitting them loses nothing.
        if (p.points.empty() && p.moreRelations.empty()) continue;
        // Points and further relations follow a "profile" line naming it.
        t += L"point " + std::to_wstring(i) + L" " + std::to_wstring(p.points.size());
        for (const auto& pt : p.points) t += L" " + numberText(pt.first) + L" " + numberText(pt.second);
        t += L"\n";
        for (const auto& r : p.moreRelations)
            t += L"morerelation " + std::to_wstring(i) + L" " + std::to_wstring(r.first) + L" " + quoteText(r.second) + L"\n";
    }
    for (const auto& d : m.dimensions)
        t += L"dimension " + quoteText(d.name) + L" " + numberText(d.value) + (d.displayed ? L" 1 " : L" 0 ") +
             std::to_wstring(d.type) + L" " + std::to_wstring(d.profile) + L" " + quoteText(d.measures) + L"\n";
    for (const auto& c : m.family.columns)
        t += L"familycolumn " + std::wstring(columnKinds[int(c.kind)]) + L" " + std::to_wstring(c.index) + L" " +
             quoteText(c.variable) + L"\n";
    for (const auto& member : m.family.members) {
        t += L"familymember " + quoteText(member.name) + L" " + quoteText(member.fileName) + L" " +
             std::to_wstring(member.values.size());
        // A member value that is not set is written as "-" so the list keeps its positions;
        // familymember reads "-" back as {false, 0}.
        for (const auto& v : member.values) t += L" " + (v.first ? numberText(v.second) : std::wstring(L"-"));
        // Copied into a vector of long so that the long overload of countedText writes it.
        std::vector<long> suppressed(member.suppressed.begin(), member.suppressed.end());
        t += countedText(suppressed) + countedText(member.writtenFiles) + L"\n";
    }
    // A negative applied index means no member is applied, and then no line is written.
    if (m.family.applied >= 0) t += L"familyapplied " + std::to_wstring(m.family.applied) + L"\n";
    for (const auto& style : m.faceStyles) {
        t += L"facestyle " + quoteText(style.name) + L" " + quoteText(style.parent) + L" " + numberText(style.value25) + L" " +
             std::to_wstring(style.colours.size());
        for (const auto& c : style.colours) {
            // Copied into a vector of double so that the double overload of countedText writes the
            // colour values.
            std::vector<double> values(c.second.begin(), c.second.end());
            t += L" " + std::to_wstring(c.first) + countedText(values);
        }
        t += L"\n";
    }
    // Always written, even with no face styles; the reader then accepts index 0 as the only value.
    t += L"partstyles " + std::to_wstring(m.bodyStyle) + L" " + std::to_wstring(m.defaultStyle) + L"\n";
    for (const auto& f : m.faceStyleOfFace)
        t += L"facestyleofface " + std::to_wstring(f.first) + L" " + std::to_wstring(f.second) + L"\n";
    for (const auto& b : m.blends) {
        std::vector<long> edges(b.edges.begin(), b.edges.end());
        t += L"blend " + std::wstring(blendKinds[int(b.kind)]) + L" " + std::to_wstring(b.faceId) + countedText(edges) +
             countedText(b.values) + L"\n";
    }
    for (const auto& text : m.pmiTexts) {
        t += L"pmitext " + std::to_wstring(text.plane) + L" " + std::to_wstring(text.positionKind) +
             (text.shown ? L" 1 " : L" 0 ") + quoteText(text.text) + countedText(text.position) + countedText(text.offset) +
             L"\n";
        for (const auto& a : text.attach) t += attachText(L"pmiattach", a);
    }
    // The pmiwork line is written only when it carries a plane or attachments; an absent line
    // leaves the defaults the model reset gave.
    if (m.pmiWork.plane >= 0 || !m.pmiWork.attach.empty()) {
        t += L"pmiwork " + std::to_wstring(m.pmiWork.plane) + L"\n";
        for (const auto& a : m.pmiWork.attach) t += attachText(L"pmiworkattach", a);
    }
    // Group members are written quoted, as a count followed by the names.
    for (const auto& g : m.groups) t += L"partgroup " + quoteText(g.name) + countedText(g.members) + L"\n";
    return t;
}

bool readModelItemLine(const std::vector<std::wstring>& w, sePartModelS& m, std::wstring& error) {
    const std::wstring& key = w[0];
    // Keeps an error already set by a helper such as flagOf or numbers, and uses the general
    // message only when none was set.
    auto fail = [&](const std::wstring& why) {
        if (error.empty()) error = why;
        return false;
    };
    std::vector<double> v;
    if (key == L"point" || key == L"morerelation") {
        size_t profile = 0;
        // Both point and morerelation name a profile by index, so they need at least three words
        // and a profile that has already been read.
        if (w.size() < 3 || !indexOf(w[1], m.profiles.size(), profile)) return fail(key + L" needs a profile before it");
        seProfileS& p = m.profiles[profile];
        if (key == L"morerelation") {
            long id = 0;
            if (w.size() != 4 || !parseLong(w[2], id)) return fail(L"morerelation needs a profile, an id and a text");
            // Relations are appended, so each morerelation line adds one.
            p.moreRelations.push_back({id, w[3]});
            return true;
        }
        long n = -1;
        // The point count n must be followed by exactly 2n numbers; e.g. "point 0 2 1 2 3 4" gives
        // the points (1,2) and (3,4).
        if (!parseLong(w[2], n) || n < 0 || w.size() != 3 + 2 * size_t(n) || !numbers(w, 3, 2 * size_t(n), v, error))
            return fail(L"point needs a profile and a counted list of points");
        // A point line replaces the profile's earlier points instead of adding to them.
        p.points.clear();
        for (long k = 0; k < n; ++k) p.points.push_back({v[2 * size_t(k)], v[2 * size_t(k) + 1]});
        return true;
    }
    if (key == L"dimension") {
        seFamilyDimensionS d;
        long profile = -2;
        // Seven words: key, name, value, displayed flag, type, profile index (-1 for none) and the
        // measured text.
        if (w.size() != 7 || !parseDouble(w[2], d.value) || !std::isfinite(d.value) || !flagOf(w[3], d.displayed, error) ||
            !parseLong(w[4], d.type) || !parseLong(w[5], profile) || profile < -1 ||
            (profile >= 0 && size_t(profile) >= m.profiles.size()))
            return fail(L"dimension needs a name, a value, a flag, a type, a profile and a text");
        d.name = w[1];
        d.profile = int(profile);
        d.measures = w[6];
        m.dimensions.push_back(d);
        return true;
    }
    if (key == L"familycolumn") {
        seFamilyColumnS c;
        // The kind is looked up only when the line has exactly four words, so any other length
        // fails through kind < 0.
        const int kind = w.size() == 4 ? kindIndex(columnKinds, w[1]) : -1;
        long index = -2;
        if (kind < 0 || !parseLong(w[2], index) || index < -1) return fail(L"familycolumn needs a kind, an index and a name");
        c.kind = seFamilyColumnS::kindE(kind);
        // Only a dimension column must name a dimension that has already been read; other kinds
        // accept any index of -1 or more.
        if (c.kind == seFamilyColumnS::kindE::dimension && (index < 0 || size_t(index) >= m.dimensions.size()))
            return fail(L"a family column names an unknown dimension");
        c.index = int(index);
        c.variable = w[3];
        m.family.columns.push_back(c);
        return true;
    }
    if (key == L"familymember") {
        seFamilyMemberS member;
        long n = -1;
        // Layout: key, name, file name, value count n, n values, a counted list of suppressed ids,
        // then a counted list of written files.
        bool ok = w.size() >= 4 && parseLong(w[3], n) && n >= 0 && w.size() >= 4 + size_t(n);
        size_t at = 4;
        for (long k = 0; ok && k < n; ++k, ++at) {
            double d = 0;
            // The loop header still advances at after continue, so "-" uses up its word and
            // records a value that is not set.
            if (w[at] == L"-") {
                member.values.push_back({false, 0});
                continue;
            }
            ok = parseDouble(w[at], d) && std::isfinite(d);
            member.values.push_back({true, d});
        }
        std::vector<long> suppressed;
        // at == w.size() rejects trailing words; e.g. "familymember a b 2 1.5 - 1 3 0" gives
        // values {1.5, not set}, suppressed {3} and no written files.
        ok = ok && countedLongs(w, at, suppressed) && countedWords(w, at, member.writtenFiles) && at == w.size();
        // Suppressed ids must be non-negative; any negative one fails the whole line.
        for (long f : suppressed) ok = ok && f >= 0;
        if (!ok) return fail(L"malformed familymember");
        member.name = w[1];
        member.fileName = w[2];
        member.suppressed.assign(suppressed.begin(), suppressed.end());
        m.family.members.push_back(member);
        return true;
    }
    if (key == L"familyapplied") {
        size_t applied = 0;
        // The applied index must name a member that has already been read, which is why the writer
        // puts familyapplied after the members.
        if (w.size() != 2 || !indexOf(w[1], m.family.members.size(), applied))
            return fail(L"familyapplied needs a member before it");
        m.family.applied = int(applied);
        return true;
    }
    if (key == L"facestyle") {
        seFaceStyleS style;
        double value25 = 0;
        long n = -1;
        // Layout: key, name, parent, value25, colour-entry count n, then n times a member id
        // followed by a counted list of numbers.
        bool ok = w.size() >= 5 && parseDouble(w[3], value25) && std::isfinite(value25) && parseLong(w[4], n) && n >= 0;
        size_t at = 5;
        for (long k = 0; ok && k < n; ++k) {
            long member = 0;
            std::vector<double> values;
            // The ++at moves past the member id so the counted list starts at the next word; e.g.
            // "7 3 0.1 0.2 0.3" is member 7 with three values.
            ok = at < w.size() && parseLong(w[at], member) && countedDoubles(w, ++at, values);
            // Colour values are narrowed to float when stored; a failed entry may be pushed, but
            // the style is dropped by the check below.
            style.colours.push_back({member, std::vector<float>(values.begin(), values.end())});
        }
        if (!ok || at != w.size()) return fail(L"malformed facestyle");
        style.name = w[1];
        style.parent = w[2];
        style.value25 = float(value25);
        m.faceStyles.push_back(style);
        return true;
    }
    if (key == L"partstyles") {
        size_t body = 0, fallback = 0;
        // With no face styles read, the bound is raised to 1, so index 0 is still accepted;
        // otherwise both indices must name existing styles.
        const size_t bound = std::max<size_t>(m.faceStyles.size(), 1);
        if (w.size() != 3 || !indexOf(w[1], bound, body) || !indexOf(w[2], bound, fallback))
            return fail(L"partstyles needs two face styles before it");
        m.bodyStyle = long(body), m.defaultStyle = long(fallback);
        return true;
    }
    if (key == L"facestyleofface") {
        long face = 0;
        size_t style = 0;
        // The face id is any long, but the style must already have been read.
        if (w.size() != 3 || !parseLong(w[1], face) || !indexOf(w[2], m.faceStyles.size(), style))
            return fail(L"facestyleofface needs a face id and a face style before it");
        m.faceStyleOfFace.push_back({face, long(style)});
        return true;
    }
    if (key == L"blend") {
        seBlendS b;
        const int kind = w.size() >= 3 ? kindIndex(blendKinds, w[1]) : -1;
        std::vector<long> edges;
        size_t at = 3;
        // Layout: key, kind word, face id, counted edge ids, counted values, with nothing after.
        bool ok = kind >= 0 && parseLong(w[2], b.faceId) && countedLongs(w, at, edges) && countedDoubles(w, at, b.values) &&
                  at == w.size();
        // Edge ids must be non-negative before they are stored.
        for (long e : edges) ok = ok && e >= 0;
        if (!ok) return fail(L"malformed blend");
        b.kind = seBlendS::kindE(kind);
        b.edges.assign(edges.begin(), edges.end());
        m.blends.push_back(b);
        return true;
    }
    if (key == L"pmitext") {
        sePmiTextS text;
        size_t at = 5;
        // Layout: key, plane (-1 or a reference plane), position kind, shown flag, text, counted
        // position, counted offset; seven words is the minimum, with both counts zero.
        if (w.size() < 7 || !planeOf(w[1], m, text.plane) || !parseLong(w[2], text.positionKind) ||
            !flagOf(w[3], text.shown, error) || !countedDoubles(w, at, text.position) ||
            !countedDoubles(w, at, text.offset) || at != w.size())
            return fail(L"malformed pmitext");
        text.text = w[4];
        m.pmiTexts.push_back(text);
        return true;
    }
    if (key == L"pmiattach" || key == L"pmiworkattach") {
        // A pmiattach line belongs to the most recent pmitext, which is why the writer puts each
        // text's attachments right after it.
        if (key == L"pmiattach" && m.pmiTexts.empty()) return fail(L"pmiattach before any pmitext");
        sePmiAttachS a;
        if (!attachOf(w, a, error)) return false;
        (key == L"pmiattach" ? m.pmiTexts.back().attach : m.pmiWork.attach).push_back(a);
        return true;
    }
    if (key == L"pmiwork") {
        // planeOf assigns only on success, so a rejected plane leaves the earlier value.
        if (w.size() != 2 || !planeOf(w[1], m, m.pmiWork.plane)) return fail(L"pmiwork needs a plane or -1");
        return true;
    }
    // Only partgroup reaches this point, since the caller comes here only for keys in itemKeys and
    // every other one of them is handled above.
    seGroupS g;
    size_t at = 2;
    // Group member names are taken as they stand, with no check that they name anything.
    if (w.size() < 3 || !countedWords(w, at, g.members) || at != w.size()) return fail(L"malformed partgroup");
    g.name = w[1];
    m.groups.push_back(g);
    return true;
}

// The lines that add to what a line before them made: a profile's fixed
// elements, relations and hole points, a hole data's settings, a feature's
// hole data and bound variables; and the threads, variables and dimension
// variables.
bool readModelDetailLine(const std::vector<std::wstring>& w, sePartModelS& m, std::wstring& error) {
    const std::wstring& key = w[0];
    // Unlike the fail in readModelItemLine, this one always overwrites error.
    auto fail = [&](const std::wstring& why) {
        error = why;
        return false;
    };
    std::vector<double> v;
    if (key == L"fixed" || key == L"relation" || key == L"holepoint") {
        if (m.profiles.empty()) return fail(key + L" before any profile");
        // These lines always extend the last profile read, so they must follow their profile's
        // line and elements.
        seProfileS& p = m.profiles.back();
        if (key == L"fixed") {
            size_t e = 0;
            // The element index is checked against elements already read, so fixed lines must come
            // after the profile's element lines, as the writer emits them.
            if (w.size() != 2 || !indexOf(w[1], p.elements.size(), e)) return fail(L"fixed needs an element of the profile");
            p.fixed.push_back(e);
            return true;
        }
        if (key == L"relation") {
            seRelation2dS r;
            // Each key point must be 0, 1 or 2; both elements must already exist in the last
            // profile.
            if (w.size() != 5 || !indexOf(w[1], p.elements.size(), r.element1) || !parseLong(w[2], r.point1) ||
                !indexOf(w[3], p.elements.size(), r.element2) || !parseLong(w[4], r.point2) || r.point1 < 0 || r.point1 > 2 ||
                r.point2 < 0 || r.point2 > 2)
                return fail(L"relation needs two elements of the profile and their key points");
            p.relations.push_back(r);
            return true;
        }
        // A hole point is exactly two finite numbers; numbers sets the error itself.
        if (!numbers(w, 1, 2, v, error)) return false;
        p.holePoints.push_back({v[0], v[1]});
        return true;
    }
    if (key == L"holedata") {
        seHoleDataS h;
        // Hole data starts a new record; the holenumber, holetext and holesetting lines that
        // follow add to it.
        if (w.size() != 3 || !parseLong(w[1], h.type) || !parseDouble(w[2], h.diameter) || !std::isfinite(h.diameter))
            return fail(L"holedata needs a type and a diameter");
        m.holeData.push_back(h);
        return true;
    }
    if (key == L"holenumber" || key == L"holetext" || key == L"holesetting") {
        if (m.holeData.empty()) return fail(key + L" before any holedata");
        seHoleDataS& h = m.holeData.back();
        long id = 0;
        if (key == L"holesetting") {
            if (w.size() != 3) return fail(L"holesetting needs a name and a value");
            h.named.push_back({w[1], w[2]});
            return true;
        }
        // holenumber and holetext share the layout: an id and a value, exactly three words.
        if (w.size() != 3 || !parseLong(w[1], id)) return fail(key + L" needs a member and a value");
        if (key == L"holetext") {
            h.texts.push_back({id, w[2]});
            return true;
        }
        double d = 0;
        if (!parseDouble(w[2], d) || !std::isfinite(d)) return fail(L"not a finite number: " + w[2]);
        h.numbers.push_back({id, d});
        return true;
    }
    if (key == L"featureholedata" || key == L"featurevariable") {
        if (m.features.empty()) return fail(key + L" before any feature");
        seFeatureS& f = m.features.back();
        size_t index = 0;
        if (key == L"featureholedata") {
            // Only a hole feature may name hole data, and the hole data must already have been
            // read, which is why the writer puts holedata before features.
            if (f.kind != seFeatureS::kindE::hole || w.size() != 2 || !indexOf(w[1], m.holeData.size(), index))
                return fail(L"featureholedata needs a hole and a holedata before it");
            f.holeData = int(index);
            return true;
        }
        // The slot must be 0 to 63; resize pads with empty names, e.g. "featurevariable 3 d" on an
        // empty list makes four slots with 0 to 2 empty, which the writer then skips.
        if (w.size() != 3 || !indexOf(w[1], 64, index)) return fail(L"featurevariable needs a dimension and a name");
        if (f.boundVariables.size() <= index) f.boundVariables.resize(index + 1);
        f.boundVariables[index] = w[2];
        return true;
    }
    if (key == L"profilepattern") {
        if (m.profiles.empty()) return fail(L"profilepattern before any profile");
        seProfilePatternS pp;
        long kind = 0;
        // The pointer tables give the order of the 15 fixed fields after the kind, which must
        // match the order in writeModelText.
        double* reals1[] = {&pp.x, &pp.y, &pp.width, &pp.height, &pp.angle};
        long* longs1[] = {&pp.count1, &pp.count2};
        double* reals2[] = {&pp.spacing1, &pp.spacing2, &pp.cx, &pp.cy, &pp.px, &pp.py};
        long* longs2[] = {&pp.sense, &pp.count};
        // Kind must be 1 or 2; 18 words covers the key, kind, 15 fixed fields and the first list
        // count at index 17.
        bool ok = w.size() >= 18 && parseLong(w[1], kind) && (kind == 1 || kind == 2);
        size_t at = 2;
        for (double* d : reals1) ok = ok && parseDouble(w[at++], *d) && std::isfinite(*d);
        for (long* l : longs1) ok = ok && parseLong(w[at++], *l);
        for (double* d : reals2) ok = ok && parseDouble(w[at++], *d) && std::isfinite(*d);
        for (long* l : longs2) ok = ok && parseLong(w[at++], *l);
        // Each parse runs only while ok holds, so no word past the end is read once something
        // fails.
        ok = ok && countedLongs(w, at, pp.suppressed) && countedLongs(w, at, pp.elements) && at == w.size();
        seProfileS& p = m.profiles.back();
        // Pattern elements must index elements of the last profile, so the pattern line comes
        // after its profile's elements.
        for (long e : pp.elements) ok = ok && e >= 0 && size_t(e) < p.elements.size();
        if (!ok) return fail(L"malformed profilepattern");
        pp.kind = seProfilePatternS::kindE(kind);
        // A profile holds one pattern; a later profilepattern line replaces it.
        p.pattern = pp;
        return true;
    }
    if (key == L"featuresweep" || key == L"featurepattern") {
        if (m.features.empty()) return fail(key + L" before any feature");
        seFeatureS& f = m.features.back();
        size_t at = 2;
        if (key == L"featuresweep") {
            long origins = 0;
            // Only swept features accept this line. Layout: key, sketch count, counted sweep
            // types, origin count k, then 2k numbers; e.g. "featuresweep 1 1 0 1 0.5 0.5" has one
            // type and one origin.
            bool ok = (f.kind == seFeatureS::kindE::sweptProtrusion || f.kind == seFeatureS::kindE::sweptCutout) &&
                      w.size() >= 4 && parseLong(w[1], f.sweepSketches) && countedLongs(w, at, f.sweepTypes) &&
                      at < w.size() && parseLong(w[at], origins) && origins >= 0 && w.size() == at + 1 + 2 * size_t(origins);
            f.sweepOrigins.clear();
            // Origins are cleared first, so the line replaces earlier ones; a non-finite pair
            // stops the loop and fails the line.
            for (long k = 0; ok && k < origins; ++k) {
                double u = 0, v = 0;
                ok = parseDouble(w[at + 1 + 2 * size_t(k)], u) && parseDouble(w[at + 2 + 2 * size_t(k)], v) && std::isfinite(u) &&
                     std::isfinite(v);
                f.sweepOrigins.push_back({u, v});
            }
            if (!ok) return fail(L"malformed featuresweep");
            return true;
        }
        long profile = -1;
        bool deleted = false;
        std::vector<long> sources, threads;
        // Only a pattern feature accepts this line; it names an existing profile and a 0/1 deleted
        // flag.
        bool ok = f.kind == seFeatureS::kindE::pattern && w.size() >= 5 && parseLong(w[1], profile) && profile >= 0 &&
                  size_t(profile) < m.profiles.size() && flagOf(w[2], deleted, error);
        at = 3;
        ok = ok && countedLongs(w, at, sources) && countedLongs(w, at, threads) && at == w.size();
        // Each source must be a feature read before this one: source + 1 < features.size() means
        // below the last index, e.g. with three features, 0 or 1.
        for (long source : sources) ok = ok && source >= 0 && size_t(source) + 1 < m.features.size();
        // Keeps flagOf's message when that is what failed.
        if (!ok) {
            if (error.empty()) error = L"malformed featurepattern";
            return false;
        }
        f.patternProfile = int(profile);
        f.deleted = deleted;
        f.patternSources.assign(sources.begin(), sources.end());
        f.patternThreads.assign(threads.begin(), threads.end());
        return true;
    }
    if (key == L"thread") {
        seThreadS t;
        size_t data = 0;
        // The hole data must already have been read; the writer puts thread lines after all hole
        // data and features.
        if (w.size() != 6 || !indexOf(w[1], m.holeData.size(), data) || !parseLong(w[2], t.faceId) ||
            !flagOf(w[3], t.cylindrical, error) || !flagOf(w[4], t.removed, error)) {
            if (error.empty()) error = L"thread needs a holedata, a face id, two flags and a text";
            return false;
        }
        t.holeData = int(data);
        t.text = w[5];
        m.threads.push_back(t);
        return true;
    }
    if (key == L"variable") {
        double d = 0;
        // Variables are appended in file order under the quoted name; repeated names are kept as
        // separate entries.
        if (w.size() != 3 || !parseDouble(w[2], d) || !std::isfinite(d)) return fail(L"variable needs a name and a value");
        m.variables.push_back({w[1], d});
        return true;
    }
    if (key == L"dimensionvariable") {
        if (w.size() != 3) return fail(L"dimensionvariable needs a name and a text");
        m.dimensionVariables.push_back({w[1], w[2]});
        return true;
    }
    // Anything not handled above goes to readModelItemLine only when it is a listed item key;
    // otherwise the line is rejected.
    if (isModelItemKey(key)) return readModelItemLine(w, m, error);
    return fail(L"not a model line: " + key);
}

}  // namespace

std::wstring writeModelText(const sePartModelS& m) {
    // The model line is written first because reading it resets the whole model.
    std::wstring t = L"model " + std::wstring(m.hasModel ? L"1" : L"0") + L" " + std::to_wstring(m.profileSets) + L" " +
                     std::to_wstring(m.sketches) + L"\n";
    // Reference planes come before profiles and features, so plane indices in later pmitext and
    // pmiwork lines refer to planes already read.
    for (const auto& p : m.refPlanes)
        t += L"refplane " + quoteText(p.name) + (p.visible ? L" 1 " : L" 0 ") + vec(p.frame.o) + L" " + vec(p.frame.n) + L" " +
             vec(p.frame.u) + L"\n";
    for (const auto& cs : m.coordinateSystems) {
        t += L"coordinatesystem " + quoteText(cs.name) + (cs.visible ? L" 1" : L" 0");
        // Writes every entry of cs.m; coordinatesystem reading expects exactly 16 numbers.
        for (double d : cs.m) t += L" " + numberText(d);
        t += L"\n";
    }
    for (const auto& p : m.profiles) {
        // The set number is written as stored; reading requires it to be 1 to profileSets +
        // sketches.
        t += L"profile " + std::to_wstring(p.set) + (p.visible ? L" 1 " : L" 0 ") + vec(p.frame.o) + L" " + vec(p.frame.n) + L" " +
             vec(p.frame.u) + L"\n";
        for (const auto& e : p.elements) t += L"element " + elementText(e) + L"\n";
        // The axis line is written only when hasAxis is set, and reading sets hasAxis when it
        // meets one.
        if (p.hasAxis) t += L"axis " + elementText(p.axis) + L"\n";
        // Fixed and relation lines follow the elements so their indices are in range when read
        // back.
        for (size_t e : p.fixed) t += L"fixed " + std::to_wstring(e) + L"\n";
        for (const auto& r : p.relations)
            t += L"relation " + std::to_wstring(r.element1) + L" " + std::to_wstring(r.point1) + L" " +
                 std::to_wstring(r.element2) + L" " + std::to_wstring(r.point2) + L"\n";
        for (const auto& hp : p.holePoints) t += L"holepoint " + numberText(hp.first) + L" " + numberText(hp.second) + L"\n";
        // A pattern of kind none writes nothing; the reader accepts only kinds 1 and 2.
        if (p.pattern.kind != seProfilePatternS::kindE::none) {
            const seProfilePatternS& pp = p.pattern;
            t += L"profilepattern " + std::to_wstring(int(pp.kind));
            for (double d : {pp.x, pp.y, pp.width, pp.height, pp.angle}) t += L" " + numberText(d);
            for (long l : {pp.count1, pp.count2}) t += L" " + std::to_wstring(l);
            for (double d : {pp.spacing1, pp.spacing2, pp.cx, pp.cy, pp.px, pp.py}) t += L" " + numberText(d);
            for (long l : {pp.sense, pp.count}) t += L" " + std::to_wstring(l);
            t += countedText(pp.suppressed) + countedText(pp.elements) + L"\n";
        }
    }
    // Each hole data line is followed by its own number, text and setting lines, since those
    // extend the last hole data read.
    for (const auto& h : m.holeData) {
        t += L"holedata " + std::to_wstring(h.type) + L" " + numberText(h.diameter) + L"\n";
        for (const auto& n : h.numbers) t += L"holenumber " + std::to_wstring(n.first) + L" " + numberText(n.second) + L"\n";
        for (const auto& x : h.texts) t += L"holetext " + std::to_wstring(x.first) + L" " + quoteText(x.second) + L"\n";
        for (const auto& x : h.named) t += L"holesetting " + quoteText(x.first) + L" " + quoteText(x.second) + L"\n";
    }
    for (const auto& f : m.features) {
        // Thirteen words come before the profile indices: key, kind, name, extent, side, distance,
        // extent2, side2, distance2, angle, draft, forced status and the profile count.
        t += L"feature " + std::wstring(featureKinds[int(f.kind)]) + L" " + quoteText(f.name);
        for (long l : {f.extent, f.side}) t += L" " + std::to_wstring(l);
        t += L" " + numberText(f.distance);
        for (long l : {f.extent2, f.side2}) t += L" " + std::to_wstring(l);
        for (double d : {f.distance2, f.angle, f.draft}) t += L" " + numberText(d);
        t += L" " + std::to_wstring(f.forcedStatus) + L" " + std::to_wstring(f.profiles.size());
        for (int index : f.profiles) t += L" " + std::to_wstring(index);
        t += L"\n";
        // Hole data index -1 or below means none, and then no line is written.
        if (f.holeData >= 0) t += L"featureholedata " + std::to_wstring(f.holeData) + L"\n";
        // Empty slots are skipped; reading resizes the list to the highest slot given.
        for (size_t i = 0; i < f.boundVariables.size(); ++i)
            if (!f.boundVariables[i].empty())
                t += L"featurevariable " + std::to_wstring(i) + L" " + quoteText(f.boundVariables[i]) + L"\n";
        // Sweep and pattern detail lines follow their feature directly, since the reader attaches
        // them to the last feature.
        if (f.kind == seFeatureS::kindE::sweptProtrusion || f.kind == seFeatureS::kindE::sweptCutout) {
            t += L"featuresweep " + std::to_wstring(f.sweepSketches) + countedText(f.sweepTypes) + L" " +
                 std::to_wstring(f.sweepOrigins.size());
            for (const auto& o : f.sweepOrigins) t += L" " + numberText(o.first) + L" " + numberText(o.second);
            t += L"\n";
        }
        if (f.kind == seFeatureS::kindE::pattern) {
            std::vector<long> sources(f.patternSources.begin(), f.patternSources.end());
            std::vector<long> threads(f.patternThreads.begin(), f.patternThreads.end());
            t += L"featurepattern " + std::to_wstring(f.patternProfile) + (f.deleted ? L" 1" : L" 0") + countedText(sources) +
                 countedText(threads) + L"\n";
        }
    }
    for (const auto& th : m.threads)
        t += L"thread " + std::to_wstring(th.holeData) + L" " + std::to_wstring(th.faceId) + (th.cylindrical ? L" 1" : L" 0") +
             (th.removed ? L" 1 " : L" 0 ") + quoteText(th.text) + L"\n";
    for (const auto& v : m.variables) t += L"variable " + quoteText(v.first) + L" " + numberText(v.second) + L"\n";
    for (const auto& v : m.dimensionVariables)
        t += L"dimensionvariable " + quoteText(v.first) + L" " + quoteText(v.second) + L"\n";
    // Item lines go last, so the profiles, planes, dimensions and face styles they index have all
    // been read first.
    return t + writeModelItemsText(m);
}

// Covers the keys that readModelLine and readModelDetailLine handle themselves, then those of
// readModelItemLine.
bool isModelKey(const std::wstring& key) {
    for (const wchar_t* k : {L"model", L"refplane", L"coordinatesystem", L"profile", L"element", L"axis", L"fixed", L"relation",
                             L"holepoint", L"holedata", L"holenumber", L"holetext", L"holesetting", L"feature",
                             L"featureholedata", L"featurevariable", L"featuresweep", L"featurepattern", L"profilepattern", L"thread", L"variable", L"dimensionvariable"})
        if (key == k) return true;
    return isModelItemKey(key);
}

// Dispatches on the key: structural lines here, then readModelDetailLine, which passes item keys
// on to readModelItemLine.
bool readModelLine(const std::vector<std::wstring>& w, sePartModelS& m, std::wstring& error) {
    const std::wstring& key = w[0];
    std::vector<double> v;
    if (key == L"model") {
        long sets = 0, sketches = 0;
        bool has = false;
        // Both counts must be non-negative; they give the range of set numbers that profile lines
        // may use.
        if (w.size() != 4 || !flagOf(w[1], has, error) || !parseLong(w[2], sets) || !parseLong(w[3], sketches) || sets < 0 ||
            sketches < 0) {
            if (error.empty()) error = L"model needs a flag and two counts";
            return false;
        }
        // Replaces the whole model, discarding anything read before this line.
        m = sePartModelS();
        m.hasModel = has;
        m.profileSets = int(sets), m.sketches = int(sketches);
        return true;
    }
    if (key == L"refplane") {
        seRefPlaneS p;
        if (w.size() < 3 || !flagOf(w[2], p.visible, error)) {
            if (error.empty()) error = L"refplane needs a name and a visible flag";
            return false;
        }
        p.name = w[1];
        // Nine numbers give origin, normal and U for the plane's frame; a zero normal or U fails
        // in frameOf.
        if (!numbers(w, 3, 9, v, error) || !frameOf(v, 0, p.frame, error)) return false;
        m.refPlanes.push_back(p);
        return true;
    }
    if (key == L"coordinatesystem") {
        seCoordinateSystemS cs;
        if (w.size() < 3 || !flagOf(w[2], cs.visible, error)) {
            if (error.empty()) error = L"coordinatesystem needs a name and a visible flag";
            return false;
        }
        cs.name = w[1];
        if (!numbers(w, 3, 16, v, error)) return false;
        // Exactly 16 numbers were read, and they are copied into cs.m in file order.
        std::copy(v.begin(), v.end(), cs.m);
        m.coordinateSystems.push_back(cs);
        return true;
    }
    if (key == L"profile") {
        seProfileS p;
        long set = 0;
        // The set must lie from 1 to profileSets + sketches; e.g. with 2 profile sets and 1
        // sketch, sets 1 to 3 are accepted.
        if (w.size() < 3 || !parseLong(w[1], set) || set < 1 || set > m.profileSets + m.sketches ||
            !flagOf(w[2], p.visible, error)) {
            if (error.empty()) error = L"profile needs the number of a set or sketch and a visible flag";
            return false;
        }
        p.set = int(set);
        if (!numbers(w, 3, 9, v, error) || !frameOf(v, 0, p.frame, error)) return false;
        m.profiles.push_back(p);
        return true;
    }
    if (key == L"element" || key == L"axis") {
        // Elements and the axis belong to the last profile read.
        if (m.profiles.empty()) {
            error = key + L" before any profile";
            return false;
        }
        seElement2dS e;
        if (!elementOf(w, e, error)) return false;
        seProfileS& p = m.profiles.back();
        if (key == L"element") {
            p.elements.push_back(e);
        } else {
            // An axis must be of kind line; an arc or circle axis is rejected.
            if (e.kind != seElement2dS::kindE::line) {
                error = L"an axis is a line";
                return false;
            }
            p.hasAxis = true;
            p.axis = e;
        }
        return true;
    }
    if (key == L"feature") {
        seFeatureS f;
        int kind = -1;
        if (w.size() >= 2)
            for (int k = 0; k < featureKindCount; ++k)
                if (w[1] == featureKinds[k]) kind = k;
        long count = -1;
        // The profile count is at index 12 and must match the remaining words exactly; e.g. a
        // count of 2 needs 15 words.
        if (kind < 0 || w.size() < 13 || !parseLong(w[12], count) || count < 0 || w.size() != 13 + size_t(count)) {
            error = L"malformed feature";
            return false;
        }
        f.kind = seFeatureS::kindE(kind);
        f.name = w[2];
        // These values are parsed but, unlike most numbers elsewhere, are not checked for being
        // finite here.
        if (!parseLong(w[3], f.extent) || !parseLong(w[4], f.side) || !parseDouble(w[5], f.distance) ||
            !parseLong(w[6], f.extent2) || !parseLong(w[7], f.side2) || !parseDouble(w[8], f.distance2) ||
            !parseDouble(w[9], f.angle) || !parseDouble(w[10], f.draft) || !parseLong(w[11], f.forcedStatus)) {
            error = L"malformed feature values";
            return false;
        }
        for (long i = 0; i < count; ++i) {
            long index = 0;
            // Each profile index must name a profile already read, which is why profiles are
            // written before features.
            if (!parseLong(w[size_t(13 + i)], index) || index < 0 || size_t(index) >= m.profiles.size()) {
                error = L"a feature names an unknown profile: " + w[size_t(13 + i)];
                return false;
            }
            f.profiles.push_back(int(index));
        }
        m.features.push_back(f);
        return true;
    }
    return readModelDetailLine(w, m, error);
}

}  // namespace sestandin
