/*
 * Turns a document's state into a line-based text and back, and keeps that text in a UTF-8 file.
 * writeDocumentText emits the lines in the order readDocumentText needs: header, type, status,
 * units, property sets, occurrences with their placements, assembly patterns, relations, then
 * model or draft lines. readDocumentText parses into a local state and hands it over only on
 * success, so a refused text leaves the caller's state untouched. saveDocumentFile reads its own
 * text back before writing, so it never writes a file that loadDocumentFile would refuse. Small
 * lookups tie each document type to its file word and ProgID.
 */
#include "seDocumentState.h"

#include <algorithm>

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cwchar>
#include <cwctype>

#include "seModelFile.h"
#include "solidedge/seIds.h"

namespace sestandin {

namespace {

// A document file larger than this is not read (a document of the stand-in
// is a few kilobytes; anything near this is not one of ours).
constexpr DWORD maxFileSize = 64u * 1024u * 1024u;

// One row per document type, linking its code, its word in the file and its ProgID; the four
// lookups below scan typeNames in order, and a code not in the table gets no word or ProgID from
// it.
struct typeNameS {
    long type;
    const wchar_t* word;
    const wchar_t* progId;
};
const typeNameS typeNames[] = {
    {solidedge::documentTypePart, L"part", solidedge::progIdPartDocument},
    {solidedge::documentTypeAssembly, L"assembly", solidedge::progIdAssemblyDocument},
    {solidedge::documentTypeDraft, L"draft", solidedge::progIdDraftDocument},
};

// Every listed property starts as an empty string; the flag is written as the word "extensible"
// after the set's name.
sePropertySetS makeSet(const wchar_t* name, std::initializer_list<const wchar_t*> texts, bool extensible = false) {
    sePropertySetS set;
    set.name = name;
    set.extensible = extensible;
    for (const wchar_t* t : texts) set.properties.push_back({t, seVariantC::ofString(L"")});
    return set;
}

// The value of a property as its file words: the type name and the value.
std::wstring valueText(const VARIANT& v) {
    // Only the nine types isPropertyType accepts are written with a value; any other type is
    // written as "VT_EMPTY", so such a value comes back empty after a save and load. A null BSTR
    // is written as an empty quoted text.
    switch (V_VT(&v)) {
    case VT_EMPTY: return L"VT_EMPTY";
    case VT_I2: return L"VT_I2 " + std::to_wstring(V_I2(&v));
    case VT_I4: return L"VT_I4 " + std::to_wstring(V_I4(&v));
    case VT_I8: return L"VT_I8 " + std::to_wstring(V_I8(&v));
    case VT_R4: return L"VT_R4 " + numberText(V_R4(&v));
    case VT_R8: return L"VT_R8 " + numberText(V_R8(&v));
    case VT_DATE: return L"VT_DATE " + numberText(V_DATE(&v));
    case VT_BOOL: return std::wstring(L"VT_BOOL ") + (V_BOOL(&v) ? L"true" : L"false");
    case VT_BSTR:
        return L"VT_BSTR " + quoteText(V_BSTR(&v) ? std::wstring(V_BSTR(&v), SysStringLen(V_BSTR(&v))) : std::wstring());
    }
    return L"VT_EMPTY";
}

// w[at] is the type word, and apart from VT_EMPTY exactly one value word must follow and close the
// line. For example, "property Title VT_I4 12" is read with at = 2, so w.size() must be 4. On
// failure, error holds the reason.
bool parseValue(const std::vector<std::wstring>& w, size_t at, seVariantC& out, std::wstring& error) {
    if (at >= w.size()) {
        error = L"a property without a type";
        return false;
    }
    const std::wstring& type = w[at];
    bool hasValue = at + 1 < w.size();
    if (type == L"VT_EMPTY") {
        if (hasValue) {
            error = L"VT_EMPTY takes no value";
            return false;
        }
        out = seVariantC();
        return true;
    }
    if (!hasValue || at + 2 != w.size()) {
        error = L"a property value must be one word after its type";
        return false;
    }
    const std::wstring& text = w[at + 1];
    // The old value is cleared before any check below, so a value word that is refused still
    // leaves out empty.
    VARIANT* v = out.get();
    VariantClear(v);
    long l = 0;
    double d = 0;
    if (type == L"VT_I2") {
        // parseLong accepts the full 32-bit range, so 40000 parses but is refused here because it
        // does not fit a SHORT.
        if (!parseLong(text, l) || l < -32768 || l > 32767) {
            error = L"not a 16-bit integer: " + text;
            return false;
        }
        V_VT(v) = VT_I2;
        V_I2(v) = SHORT(l);
    } else if (type == L"VT_I4") {
        if (!parseLong(text, l)) {
            error = L"not a 32-bit integer: " + text;
            return false;
        }
        V_VT(v) = VT_I4;
        V_I4(v) = l;
    } else if (type == L"VT_I8") {
        // errno catches overflow, and *end catches trailing characters such as "12x". Empty text
        // is checked separately because wcstoll leaves end on the terminator and returns 0.
        wchar_t* end = nullptr;
        errno = 0;
        long long ll = std::wcstoll(text.c_str(), &end, 10);
        if (errno || !end || *end || text.empty()) {
            error = L"not a 64-bit integer: " + text;
            return false;
        }
        V_VT(v) = VT_I8;
        V_I8(v) = ll;
    } else if (type == L"VT_R4" || type == L"VT_R8" || type == L"VT_DATE") {
        if (!parseDouble(text, d)) {
            error = L"not a number: " + text;
            return false;
        }
        if (type == L"VT_R4") {
            V_VT(v) = VT_R4;
            // The number is parsed as a double and narrowed, so a VT_R4 value keeps only float
            // precision.
            V_R4(v) = float(d);
        } else if (type == L"VT_R8") {
            V_VT(v) = VT_R8;
            V_R8(v) = d;
        } else {
            // A VT_DATE is kept as the raw double the file holds.
            V_VT(v) = VT_DATE;
            V_DATE(v) = d;
        }
    } else if (type == L"VT_BOOL") {
        if (text != L"true" && text != L"false") {
            error = L"not true or false: " + text;
            return false;
        }
        V_VT(v) = VT_BOOL;
        V_BOOL(v) = text == L"true" ? VARIANT_TRUE : VARIANT_FALSE;
    } else if (type == L"VT_BSTR") {
        V_VT(v) = VT_BSTR;
        V_BSTR(v) = SysAllocStringLen(text.data(), UINT(text.size()));
    } else {
        error = L"unknown value type " + type;
        return false;
    }
    return true;
}

}  // namespace

// The same nine types that valueText writes and parseValue reads.
bool isPropertyType(VARTYPE vt) {
    switch (vt) {
    case VT_EMPTY:
    case VT_I2:
    case VT_I4:
    case VT_I8:
    case VT_R4:
    case VT_R8:
    case VT_DATE:
    case VT_BOOL:
    case VT_BSTR: return true;
    }
    return false;
}

// Parts and assemblies keep a part model (assemblies only its coordinate
// systems so far).
bool hasPartModel(long type) { return type == solidedge::documentTypePart || type == solidedge::documentTypeAssembly; }

// The units are zeroed apart from the first. The property sets come in a fixed order, where only
// Custom is extensible and a draft gets no MechanicalModeling set. Only parts and assemblies get
// the default part model.
seDocumentStateS seDocumentStateS::defaults(long type) {
    seDocumentStateS s;
    s.type = type;
    s.units.assign(unitCount, 0);
    s.units[0] = 17;  // length in the default template's metric unit
    s.propertySets.push_back(makeSet(L"SummaryInformation", {L"Title", L"Subject", L"Author", L"Keywords", L"Comments"}));
    s.propertySets.push_back(makeSet(L"DocumentSummaryInformation", {L"Category", L"Manager", L"Company"}));
    s.propertySets.push_back(makeSet(L"ProjectInformation", {L"Document Number", L"Revision", L"Project Name"}));
    if (type != solidedge::documentTypeDraft) s.propertySets.push_back(makeSet(L"MechanicalModeling", {L"Material"}));
    s.propertySets.push_back(makeSet(L"Custom", {}, true));
    if (hasPartModel(type)) s.model = sePartModelS::defaults();
    // An assembly keeps the default model without its reference planes.
    if (type == solidedge::documentTypeAssembly) s.model.refPlanes.clear();
    return s;
}

// The first set whose name matches regardless of case, or null. readDocumentText relies on it to
// refuse a second set whose name differs only in case.
sePropertySetS* seDocumentStateS::findSet(const std::wstring& name) {
    for (auto& set : propertySets)
        if (equalsNoCase(set.name, name)) return &set;
    return nullptr;
}

// A type missing from the table is written as its number. documentTypeOfWord does not accept that
// word, so the text is refused on reading, and saveDocumentFile therefore refuses to save such a
// document.
std::wstring documentTypeWord(long type) {
    for (const auto& t : typeNames)
        if (t.type == type) return t.word;
    return std::to_wstring(type);
}

// Matches the word exactly, with case, unlike typeOfProgId.
bool documentTypeOfWord(const std::wstring& word, long& type) {
    for (const auto& t : typeNames)
        if (word == t.word) {
            type = t.type;
            return true;
        }
    return false;
}

std::wstring progIdOfType(long type) {
    for (const auto& t : typeNames)
        if (t.type == type) return t.progId;
    return {};
}

// Compares the ProgID without regard to case; type is written only on a match.
bool typeOfProgId(const std::wstring& progId, long& type) {
    for (const auto& t : typeNames)
        if (equalsNoCase(progId, t.progId)) {
            type = t.type;
            return true;
        }
    return false;
}

// True when all 16 matrix values equal those of a default-constructed placement and neither flag
// is set; writeDocumentText writes no placement line for such an occurrence.
bool seOccurrencePlacementS::isDefault() const {
    static const seOccurrencePlacementS identity;
    return std::equal(matrix, matrix + 16, identity.matrix) && !adjustable && !madeAdjustable;
}

namespace {
// The draft's lines (below readDocumentText).
bool isDraftKey(const std::wstring& key);
std::wstring writeDraftText(const seDraftS& draft);
bool readDraftLine(const std::vector<std::wstring>& w, seDraftS& draft, std::wstring& error);
}  // namespace

namespace {

// "assemblypattern" name, five numbers, "occurrences" n and n indices,
// "members" m and m indices; the occurrences must be the document's.
bool readAssemblyPatternLine(const std::vector<std::wstring>& w, seDocumentStateS& state, std::wstring& why) {
    seAssemblyPatternS a;
    // Reading starts at 2 because w[0] is the keyword and w[1] the name.
    size_t at = 2;
    // Advances at only when a number was read, so the first failure stops the whole chain below.
    auto number = [&](long& out) {
        if (at >= w.size() || !parseLong(w[at], out)) return false;
        ++at;
        return true;
    };
    // Expects the word, a non-negative count, then exactly that many indices. Each index must
    // point into the occurrences read so far, so "occurrences 2 0 1" needs two occurrence lines
    // above it.
    auto list = [&](const wchar_t* word, std::vector<long>& out) {
        long n = 0;
        if (at >= w.size() || w[at] != word) return false;
        ++at;
        if (!number(n) || n < 0) return false;
        for (long i = 0; i < n; ++i) {
            long v = 0;
            if (!number(v) || v < 0 || size_t(v) >= state.occurrences.size()) return false;
            out.push_back(v);
        }
        return true;
    };
    // Checked before w[1] is read; the lambdas above are only called after this.
    if (w.size() < 2) {
        why = L"an assembly pattern without a name";
        return false;
    }
    a.name = w[1];
    // The final at != w.size() test refuses any words left after the members list.
    if (!number(a.patternOccurrence) || !number(a.patternFeature) || !number(a.seedOccurrence) || !number(a.seedFeature) ||
        !number(a.seedCopy) || !list(L"occurrences", a.occurrences) || !list(L"members", a.members) || at != w.size()) {
        why = L"a malformed assembly pattern " + a.name;
        return false;
    }
    state.assemblyPatterns.push_back(std::move(a));
    return true;
}

}  // namespace

// The order matters to the reader: occurrences come before their placement and pattern lines, and
// the type comes before model or draft lines. Units are written with 1-based indices, so units[0]
// becomes "unit 1 …".
std::wstring writeDocumentText(const seDocumentStateS& state) {
    std::wstring t = L"sedocument 1\n";
    t += L"type " + documentTypeWord(state.type) + L"\n";
    t += L"status " + std::to_wstring(state.status) + L"\n";
    t += L"geometricversion " + std::to_wstring(state.geometricVersion) + L"\n";
    for (size_t i = 0; i < state.units.size(); ++i)
        t += L"unit " + std::to_wstring(i + 1) + L" " + std::to_wstring(state.units[i]) + L"\n";
    for (const auto& set : state.propertySets) {
        t += L"propertyset " + quoteText(set.name) + (set.extensible ? L" extensible" : L"") + L"\n";
        for (const auto& p : set.properties) t += L"property " + quoteText(p.name) + L" " + valueText(p.value.ref()) + L"\n";
        t += L"end\n";
    }
    for (size_t i = 0; i < state.occurrences.size(); ++i) {
        t += L"occurrence " + quoteText(state.occurrences[i]) + L"\n";
        // placements may be shorter than occurrences; a missing or default placement writes no
        // line.
        if (i >= state.placements.size() || state.placements[i].isDefault()) continue;
        const seOccurrencePlacementS& p = state.placements[i];
        t += L"placement";
        for (double v : p.matrix) t += L" " + numberText(v);
        // Puts the words at 17 to 20 exactly where readDocumentText looks for them: "placement",
        // 16 numbers, "adjustable" with its flag, then "made" with its flag, 21 words in all.
        t += std::wstring(L" adjustable ") + (p.adjustable ? L"1" : L"0") + L" made " + (p.madeAdjustable ? L"1" : L"0") + L"\n";
    }
    for (const auto& a : state.assemblyPatterns) {
        t += L"assemblypattern " + quoteText(a.name);
        for (long v : {a.patternOccurrence, a.patternFeature, a.seedOccurrence, a.seedFeature, a.seedCopy})
            t += L" " + std::to_wstring(v);
        t += L" occurrences " + std::to_wstring(a.occurrences.size());
        for (long v : a.occurrences) t += L" " + std::to_wstring(v);
        t += L" members " + std::to_wstring(a.members.size());
        for (long v : a.members) t += L" " + std::to_wstring(v);
        t += L"\n";
    }
    for (const auto& r : state.relations) {
        t += L"relation3d";
        for (double v : r) t += L" " + numberText(v);
        t += L"\n";
    }
    // The reader refuses model lines in a draft and draft lines in a part or assembly, so each
    // type writes only its own kind.
    if (hasPartModel(state.type)) t += writeModelText(state.model);
    if (state.type == solidedge::documentTypeDraft) t += writeDraftText(state.draft);
    return t;
}

namespace {

bool isDraftKey(const std::wstring& key) { return key == L"sheet" || key == L"group" || key == L"element2d"; }

// The groups are written before the elements because the reader checks each element's group index
// against the groups read so far.
std::wstring writeDraftText(const seDraftS& draft) {
    std::wstring t = L"sheet " + numberText(draft.sheetWidth) + L" " + numberText(draft.sheetHeight) + L"\n";
    for (const auto& g : draft.groups) t += L"group " + quoteText(g) + L"\n";
    for (const auto& e : draft.elements) {
        t += L"element2d " + e.kind + L" " + std::to_wstring(e.group) + L" " + quoteText(e.style);
        for (double v : e.numbers) t += L" " + numberText(v);
        t += L"\n";
    }
    return t;
}

// The caller passes only non-empty lines whose first word passed isDraftKey. A sheet line whose
// numbers fail to parse falls through to the malformed-line error.
bool readDraftLine(const std::vector<std::wstring>& w, seDraftS& draft, std::wstring& error) {
    if (w[0] == L"sheet" && w.size() == 3) {
        if (parseDouble(w[1], draft.sheetWidth) && parseDouble(w[2], draft.sheetHeight)) return true;
    } else if (w[0] == L"group" && w.size() == 2) {
        draft.groups.push_back(w[1]);
        return true;
    } else if (w[0] == L"element2d" && w.size() >= 4) {
        seDraftElementS e;
        e.kind = w[1];
        e.style = w[3];
        double group = 0;
        // With two groups, any value from -1 up to below 2 is taken, and long() truncates it, so
        // 1.5 becomes group 1.
        if (!parseDouble(w[2], group) || group < -1 || group >= double(draft.groups.size())) {
            error = L"an element of no group: " + w[2];
            return false;
        }
        e.group = long(group);
        for (size_t i = 4; i < w.size(); ++i) {
            double v = 0;
            if (!parseDouble(w[i], v)) {
                error = L"not a number: " + w[i];
                return false;
            }
            e.numbers.push_back(v);
        }
        draft.elements.push_back(e);
        return true;
    }
    error = L"malformed line: " + w[0];
    return false;
}

}  // namespace

// lineNo counts every line, blank and comment lines too, so the numbers in error match the file.
bool readDocumentText(const std::wstring& text, seDocumentStateS& out, std::wstring& error) {
    seDocumentStateS state;
    state.units.assign(unitCount, 0);
    bool header = false, haveType = false, haveModel = false;
    sePropertySetS* set = nullptr;
    size_t lineNo = 0, pos = 0;
    auto fail = [&](const std::wstring& why) {
        error = L"line " + std::to_wstring(lineNo) + L": " + why;
        return false;
    };
    // The <= together with the break below also handles a last line that has no newline: when end
    // reaches text.size(), the line is processed and the loop stops.
    while (pos <= text.size()) {
        size_t end = text.find(L'\n', pos);
        if (end == std::wstring::npos) end = text.size();
        std::wstring line = text.substr(pos, end - pos);
        pos = end + 1;
        ++lineNo;
        // Lines ending in CRLF are read like lines ending in LF.
        if (!line.empty() && line.back() == L'\r') line.pop_back();
        std::vector<std::wstring> w;
        if (!splitWords(line, w)) return fail(L"unterminated or malformed text");
        // Blank lines and lines whose first word starts with # are skipped.
        if (w.empty() || w[0][0] == L'#') {
            if (end == text.size()) break;
            continue;
        }
        const std::wstring& key = w[0];
        // The first line that is not skipped must be exactly "sedocument 1".
        if (!header) {
            if (key != L"sedocument" || w.size() != 2) return fail(L"not a document file of this program");
            if (w[1] != L"1") return fail(L"unsupported format version " + w[1]);
            header = true;
        } else if (set) {
            if (key == L"end" && w.size() == 1) {
                set = nullptr;
            } else if (key == L"property" && w.size() >= 3) {
                sePropertyS p;
                p.name = w[1];
                if (p.name.empty()) return fail(L"a property without a name");
                // Property names must be unique within a set, regardless of case.
                for (const auto& other : set->properties)
                    if (equalsNoCase(other.name, p.name)) return fail(L"property " + p.name + L" twice");
                std::wstring why;
                if (!parseValue(w, 2, p.value, why)) return fail(why);
                set->properties.push_back(std::move(p));
            } else {
                return fail(L"expected a property or end: " + key);
            }
        } else if (key == L"type" && w.size() == 2) {
            // A second type line is accepted and overwrites the first.
            if (!documentTypeOfWord(w[1], state.type)) return fail(L"unknown document type " + w[1]);
            haveType = true;
        } else if (key == L"status" && w.size() == 2) {
            if (!parseLong(w[1], state.status)) return fail(L"not a 32-bit integer: " + w[1]);
        } else if (key == L"geometricversion" && w.size() == 2) {
            if (!parseLong(w[1], state.geometricVersion)) return fail(L"not a 32-bit integer: " + w[1]);
        } else if (key == L"unit" && w.size() == 3) {
            long index = 0, value = 0;
            if (!parseLong(w[1], index) || index < 1 || size_t(index) > unitCount)
                return fail(L"unit type out of range: " + w[1]);
            if (!parseLong(w[2], value)) return fail(L"not a 32-bit integer: " + w[2]);
            state.units[size_t(index - 1)] = value;
        } else if (key == L"propertyset" && (w.size() == 2 || (w.size() == 3 && w[2] == L"extensible"))) {
            if (w[1].empty()) return fail(L"a property set without a name");
            if (state.findSet(w[1])) return fail(L"property set " + w[1] + L" twice");
            state.propertySets.push_back({w[1], w.size() == 3, {}});
            // set points into propertySets. It stays usable because nothing else can be added to
            // the vector until the set's end line clears it.
            set = &state.propertySets.back();
        } else if (key == L"occurrence" && w.size() == 2) {
            state.occurrences.push_back(w[1]);
        } else if (key == L"placement" && w.size() == 21 && w[17] == L"adjustable" && w[19] == L"made") {
            // Belongs to the occurrence line right before it.
            if (state.occurrences.empty()) return fail(L"a placement without an occurrence");
            // Refused when the latest occurrence already has its placement.
            if (state.placements.size() >= state.occurrences.size()) return fail(L"a second placement for one occurrence");
            // Gives the earlier occurrences without a placement line a default placement, so index
            // i always matches occurrence i. With three occurrences and no placements yet, two
            // defaults are added and then this one.
            state.placements.resize(state.occurrences.size() - 1);
            seOccurrencePlacementS p;
            for (size_t i = 0; i < 16; ++i)
                if (!parseDouble(w[1 + i], p.matrix[i])) return fail(L"not a number: " + w[1 + i]);
            if ((w[18] != L"0" && w[18] != L"1") || (w[20] != L"0" && w[20] != L"1"))
                return fail(L"a placement flag is neither 0 nor 1");
            p.adjustable = w[18] == L"1";
            p.madeAdjustable = w[20] == L"1";
            state.placements.push_back(p);
        } else if (key == L"assemblypattern") {
            std::wstring why;
            if (!readAssemblyPatternLine(w, state, why)) return fail(why);
        } else if (key == L"relation3d") {
            std::vector<double> numbers;
            for (size_t i = 1; i < w.size(); ++i) {
                double v = 0;
                if (!parseDouble(w[i], v)) return fail(L"not a number: " + w[i]);
                numbers.push_back(v);
            }
            if (numbers.size() != seRelationRecordSize)
                return fail(L"a relation of " + std::to_wstring(numbers.size()) + L" numbers");
            // The first number is the kind: it must be a whole number from 0 up to below
            // seRelationKinds.
            if (numbers[0] != std::floor(numbers[0]) || numbers[0] < 0 || numbers[0] >= seRelationKinds)
                return fail(L"a relation of no known kind: " + w[1]);
            state.relations.push_back(std::move(numbers));
        } else if (isDraftKey(key)) {
            std::wstring why;
            // The type line must come before any draft line.
            if (!haveType || state.type != solidedge::documentTypeDraft) return fail(L"a sheet line in a document that is no draft");
            if (!readDraftLine(w, state.draft, why)) return fail(why);
        } else if (isModelKey(key)) {
            std::wstring why;
            if (!haveType || !hasPartModel(state.type)) return fail(L"a model line in a document without a model");
            // The model line must come before the other model lines it introduces.
            if (key == L"model") haveModel = true;
            else if (!haveModel) return fail(key + L" before the model line");
            if (!readModelLine(w, state.model, why)) return fail(why);
        } else {
            return fail(L"unknown or malformed line: " + key);
        }
        if (end == text.size()) break;
    }
    // The order of these checks decides which error an incomplete file reports.
    if (!header) return fail(L"empty file");
    if (set) return fail(L"property set " + set->name + L" without end");
    if (!haveType) return fail(L"no document type");
    // A file written without its model has the default template's.
    if (!haveModel) state.model = seDocumentStateS::defaults(state.type).model;
    out = std::move(state);
    return true;
}

namespace {

// The first word of a document's text outside its quoted texts that is a
// number but not a finite one ("nan", "-inf"), with its line; false when
// there is none.
bool notFiniteWord(const std::wstring& text, size_t& line, std::wstring& word) {
    // Quoted texts are skipped so that a title such as "inf" is not counted. An unclosed quote
    // ends at the end of its line, and every other run of non-space characters is tried as a
    // number.
    line = 1;
    for (size_t pos = 0; pos < text.size();) {
        wchar_t ch = text[pos];
        if (ch == L'\n') {
            ++line, ++pos;
        } else if (std::iswspace(ch)) {
            ++pos;
        } else if (ch == L'"') {
            // Up to the closing quote; a backslash escapes what follows.
            for (++pos; pos < text.size() && text[pos] != L'"' && text[pos] != L'\n'; ++pos)
                if (text[pos] == L'\\') ++pos;
            if (pos < text.size() && text[pos] == L'"') ++pos;
        } else {
            size_t end = pos;
            while (end < text.size() && !std::iswspace(text[end])) ++end;
            word = text.substr(pos, end - pos);
            double d = 0;
            if (parseDouble(word, d) && !std::isfinite(d)) return true;
            pos = end;
        }
    }
    return false;
}

}  // namespace

HRESULT saveDocumentFile(const std::wstring& fileName, const seDocumentStateS& state, std::wstring* why) {
    if (fileName.empty()) return E_INVALIDARG;
    std::wstring text = writeDocumentText(state);
    // A document holding a number that is not finite, or whose text the
    // reader refuses, is never written: its file could not be opened again.
    size_t line = 0;
    std::wstring word, reason;
    seDocumentStateS readBack;
    // The non-finite check runs first; the read-back runs only when it finds nothing.
    bool refused = notFiniteWord(text, line, word);
    if (refused) reason = L"line " + std::to_wstring(line) + L": not a finite number: " + word;
    else refused = !readDocumentText(text, readBack, reason);
    if (refused) {
        if (why) *why = L"the document cannot be written, its file could not be read again: " + reason;
        return E_FAIL;
    }
    std::string bytes = utf8(text);
    // Written to a temporary file beside the target and moved over it, so that
    // a failed write never leaves half a document.
    std::wstring temp = fileName + L".sesave";
    HANDLE h = CreateFileW(temp.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE) return HRESULT_FROM_WIN32(GetLastError());
    DWORD written = 0;
    // A short write, where written is less than the size, counts as a failure even when WriteFile
    // succeeds.
    BOOL ok = WriteFile(h, bytes.data(), DWORD(bytes.size()), &written, nullptr) && written == bytes.size();
    DWORD error = ok ? 0 : GetLastError();
    CloseHandle(h);
    if (!ok) {
        DeleteFileW(temp.c_str());
        // A short write leaves no error code, so ERROR_WRITE_FAULT is reported instead.
        return HRESULT_FROM_WIN32(error ? error : ERROR_WRITE_FAULT);
    }
    // Replaces an existing target. On failure the temporary file is deleted and the target is left
    // as it was.
    if (!MoveFileExW(temp.c_str(), fileName.c_str(), MOVEFILE_REPLACE_EXISTING)) {
        error = GetLastError();
        DeleteFileW(temp.c_str());
        return HRESULT_FROM_WIN32(error);
    }
    return S_OK;
}

// state changes only when the whole text is read, because readDocumentText moves its result in
// only on success.
HRESULT loadDocumentFile(const std::wstring& fileName, seDocumentStateS& state, std::wstring& error) {
    if (fileName.empty()) return E_INVALIDARG;
    HANDLE h = CreateFileW(fileName.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                           FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE) {
        DWORD e = GetLastError();
        error = L"cannot open " + fileName;
        return HRESULT_FROM_WIN32(e);
    }
    LARGE_INTEGER size = {};
    if (!GetFileSizeEx(h, &size) || size.QuadPart > maxFileSize) {
        CloseHandle(h);
        error = fileName + L" is too large to be a document";
        return HRESULT_FROM_WIN32(ERROR_BAD_FORMAT);
    }
    std::string bytes(size_t(size.QuadPart), '\0');
    DWORD read = 0;
    // An empty file skips ReadFile, so read stays 0 and the text later fails with "empty file".
    BOOL ok = bytes.empty() || ReadFile(h, bytes.data(), DWORD(bytes.size()), &read, nullptr);
    DWORD e = ok ? 0 : GetLastError();
    CloseHandle(h);
    if (!ok) {
        error = L"cannot read " + fileName;
        return HRESULT_FROM_WIN32(e);
    }
    // Trims the buffer to what was actually read, in case ReadFile returned fewer bytes than the
    // size.
    bytes.resize(read);
    // A NUL byte marks the file as not text before any UTF-8 decoding.
    if (bytes.find('\0') != std::string::npos) {
        error = fileName + L" is not a text file";
        return HRESULT_FROM_WIN32(ERROR_BAD_FORMAT);
    }
    std::wstring why;
    if (!readDocumentText(fromUtf8(bytes), state, why)) {
        error = fileName + L": " + why;
        return HRESULT_FROM_WIN32(ERROR_BAD_FORMAT);
    }
    return S_OK;
}

// The first call asks only for the buffer size, terminator included. The second call returns the
// length without the terminator, which resize then drops. If the first call fails the input is
// returned unchanged; if the second fails the result is empty.
std::wstring fullPathOf(const std::wstring& fileName) {
    if (fileName.empty()) return {};
    DWORD n = GetFullPathNameW(fileName.c_str(), 0, nullptr, nullptr);
    if (!n) return fileName;
    std::wstring full(n, L'\0');
    n = GetFullPathNameW(fileName.c_str(), n, full.data(), nullptr);
    full.resize(n);
    return full;
}

// Returns what follows the last slash or backslash, so "C:\a\b.par" gives "b.par" and a path
// ending in a separator gives an empty name.
std::wstring fileNamePart(const std::wstring& path) {
    size_t slash = path.find_last_of(L"\\/");
    return slash == std::wstring::npos ? path : path.substr(slash + 1);
}

}  // namespace sestandin
