/*
 * Turns an annotation thread into settings on the CAD system's hole data. setHoleThreadData does
 * the work in order: the thread kind, then the texts from processUnitBase, then the diameter
 * option with both diameters, the standard, and last the length from processThreadLength.
 * processUnitBase matches the thread's description against rules from the "Threads" options; the
 * rules sit in a function-local static list that is filled when first found empty.
 * processThreadLength bounds the length by the face that getThreadSelectGeometry finds and
 * getThreadFaceLength measures. calcTVNDescrToSEDescr is a separate direct lookup of one
 * description key in the same options section.
 */
#include "seThreads.h"

#include <cmath>
#include <regex>
#include <string>
#include <vector>

#include "TeskCadCommContext.h"
#include "TeskCadCommMenu.h"
#include "m3dPart.h"
#include "seFaces.h"
#include "seLog.h"
#include "solidedge/seDispIds.h"
#include "solidedge/seIds.h"

using seCom::dispatchPtrT;

namespace {

namespace did = solidedge::dispid;

// One configured rule: a pattern that has to match the whole description, and the format string
// that match.format applies to the captures.
struct threadRuleS {
    std::wregex pattern;
    std::wstring replacement;
};

// The list lives for the whole process and is refilled only while empty. If the options hold no
// keys, every call reads them again. If a bad pattern raises partway, the rules before it make the
// list non-empty, so the options are never read again.
std::vector<threadRuleS>& threadDescriptionRules() {
    static std::vector<threadRuleS> rules;
    return rules;
}

std::wstring wide(const mzComStringC& s) { return s.toStdWString(); }

// Key i is paired with value i. A key with no value at its index gets an empty replacement, and
// values past the last key are ignored.
void fillRules(std::vector<threadRuleS>& rules) {
    TeskCadComm::globalOptionsC options = TeskCadComm::getGlobalOptions(mzComStringC("velarix"));
    mzComVariantArrayC keys = options.getOptionKeys(mzComStringC("Threads"), mzComStringC(""));
    mzComVariantArrayC values = options.getOptionArray(mzComStringC("Threads"), mzComStringC(""));
    for (int i = 0; i < keys.size(); ++i) {
        std::wstring pattern = wide(TeskCadComm::variantToString(keys[i]));
        // Braces in a key become parentheses, so the key "M{.*}" is compiled as "M(.*)" with one
        // capture group for $1.
        for (wchar_t& c : pattern) {
            if (c == L'{') c = L'(';
            else if (c == L'}') c = L')';
        }
        std::wstring replacement = i < values.size() ? wide(TeskCadComm::variantToString(values[i])) : std::wstring();
        // A bad pattern raises here; the rules before it stay.
        rules.push_back({std::wregex(pattern, std::regex_constants::ECMAScript), replacement});
    }
}

void putDouble(IDispatch* o, DISPID id, double v) { seCom::put(o, id, seCom::r8(v)); }
void putText(IDispatch* o, DISPID id, const mzComStringC& v) { seCom::put(o, id, seCom::bstr(v.toBstr())); }

// Returns 0 when the thread has no part ancestor. threadsPerUnit then divides by zero and yields
// NaN, so the number is left out of the text.
double partUnitBase(m3dAnnotationThreadC& thread) {
    metaTreePtrT partNode = thread.findAncestor(m3dPartC::typeKey());
    if (!partNode) return 0;
    return m3dPartC(partNode, 0).getPartDocPrefs().getUnitBase(nullptr);
}

// Only the first three coordinates are read, so each vector needs at least three values.
double distance3(const std::vector<double>& a, const std::vector<double>& b) {
    double dx = a[0] - b[0], dy = a[1] - b[1], dz = a[2] - b[2];
    return std::sqrt(dx * dx + dy * dy + dz * dz);
}

}  // namespace

// Rounds to one decimal by scaling by 10. For designUnitBase 10, pitch 1.5 and unitBase 1: 6.666…
// times 10 is 66.67, which rounds to 67, giving 6.7. A zero pitch or unit base gives infinity or
// NaN, and both come back as NaN.
double threadsPerUnit(double designUnitBase, double pitch, double unitBase) {
    double tpu = std::round(designUnitBase / (pitch * unitBase) * 10) / 10;
    return std::isfinite(tpu) ? tpu : NAN;
}

// Splits at the last two commas. "A,B,C" gives "A", "B", "C"; "A,C" gives "A", "", "C"; text
// without a comma stays whole in first. Earlier commas stay in first: "a,b,c,d" gives "a,b", "c",
// "d".
void splitThreadText(const mzComStringC& text, mzComStringC& first, mzComStringC& second, mzComStringC& third) {
    std::wstring all = wide(text);
    size_t last = all.rfind(L',');
    first = mzComStringC(all.c_str());
    second = mzComStringC("");
    third = mzComStringC("");
    if (last == std::wstring::npos) return;
    third = mzComStringC(all.substr(last + 1).c_str());
    std::wstring rest = all.substr(0, last);
    size_t before = rest.rfind(L',');
    if (before == std::wstring::npos) {
        first = mzComStringC(rest.c_str());
        return;
    }
    first = mzComStringC(rest.substr(0, before).c_str());
    second = mzComStringC(rest.substr(before + 1).c_str());
}

// setHoleThreadData picks option 1 when the thread diameter exceeds the feature diameter, and
// option 2 otherwise, including when the two are equal.
void setThreadDiameterOption1(dispatchPtrT& h) { seCom::byName::put(h, L"ThreadDiameterOption", seCom::intArg(1)); }
void setThreadDiameterOption2(dispatchPtrT& h) { seCom::byName::put(h, L"ThreadDiameterOption", seCom::intArg(2)); }

// An empty first part leaves Size untouched, but processUnitBase still writes SizeText and
// ThreadText with it.
void setHoleSizeText(dispatchPtrT& holeData, const mzComStringC& text) {
    if (text.isEmpty()) return;
    seCom::byName::put(holeData, L"Size", seCom::bstr(text.toBstr()));
}

// Any thread direction other than 0 appends " LH" before matching, so a rule must cover that
// suffix to match such a thread. Rules are tried in configured order.
bool processUnitBase(m3dAnnotationThreadC& thread, dispatchPtrT& holeData) {
    m3dAnnotationThreadSpecificationC threadSpec = thread.getThreadSpecification();
    mzComStringC description = thread.getThreadDescription();
    if (threadSpec.getThreadDirection() != 0) description += " LH";
    std::vector<threadRuleS>& rules = threadDescriptionRules();
    if (rules.empty()) fillRules(rules);

    std::wstring text = wide(description);
    const threadRuleS* rule = nullptr;
    std::wsmatch match;
    for (const threadRuleS& r : rules)
        if (std::regex_match(text, match, r.pattern)) {
            rule = &r;
            break;
        }
    if (!rule) {
        SE_LOG(5000, mzComStringC("Didnt find ") + description + " in cfg");
        return false;
    }
    std::wstring replaced = match.format(rule->replacement);
    double tpu = threadsPerUnit(thread.getDesignUnitBase(), threadSpec.getPitch(), partUnitBase(thread));
    // Without a finite number (no pitch, no part) the placeholder is emptied.
    std::wstring number = std::isfinite(tpu) ? wide(mzComStringC::number(tpu, 'g', 14)) : std::wstring();
    const std::wstring placeholder = L"{threadsperunit}";
    // Each search resumes after the inserted number, so the inserted text is never searched again.
    // With an empty number, each placeholder is simply deleted.
    for (size_t at = replaced.find(placeholder); at != std::wstring::npos; at = replaced.find(placeholder, at + number.size()))
        replaced.replace(at, placeholder.size(), number);

    mzComStringC first, second, third;
    splitThreadText(mzComStringC(replaced.c_str()), first, second, third);
    double diameter = threadSpec.getDiameter(), featureDiameter = threadSpec.getFeatureDiameter();
    // The hole diameter is written only when the feature diameter is the smaller one; otherwise
    // the hole data keeps its previous value.
    if (featureDiameter < diameter) putDouble(holeData, did::holeData::HoleDiameter, diameter);
    putText(holeData, did::holeData::SecondText, second);
    putText(holeData, did::holeData::ThirdText, third);
    setHoleSizeText(holeData, first);
    putText(holeData, did::holeData::SizeText, first);
    putText(holeData, did::holeData::ThreadText, first);
    return true;
}

// Without a feature, the large default means a thread never counts as full length. If no face is
// found, nothing about length is written. When length reaches to within 1e-6 of the available
// length, or beyond it, FullLength is set. Otherwise Length is truncated to six decimals:
// 12.3456789 becomes 12.345678. A measured length of 0 sets FullLength for any thread length above
// -1e-6.
void processThreadLength(IDispatch* feature, m3dAnnotationThreadC& thread, dispatchPtrT& holeData) {
    m3dAnnotationThreadSpecificationC threadSpec = thread.getThreadSpecification();
    double available = 1e10;
    if (feature) {
        dispatchPtrT face, edge;
        if (!getThreadSelectGeometry(thread, feature, face, edge)) {
            SE_LOG(5000, mzComStringC("threadFace not found ") + thread.getThreadDescription());
            return;
        }
        available = getThreadFaceLength(face);
    }
    double length = threadSpec.getLength();
    if (available - length < 1e-6)
        seCom::put(holeData, did::holeData::FullLength, seCom::i4(16));
    else
        putDouble(holeData, did::holeData::Length, std::floor(length * 1000000) / 1000000);
}

void setHoleThreadData(IDispatch* feature, m3dAnnotationThreadC& thread, dispatchPtrT& holeData) {
    m3dAnnotationThreadSpecificationC threadSpec = thread.getThreadSpecification();
    seCom::put(holeData, did::holeData::ThreadKind, seCom::i4(164));
    // Its result is not checked, so diameters, standard and length are written even when no rule
    // matched.
    processUnitBase(thread, holeData);
    double diameter = threadSpec.getDiameter(), featureDiameter = threadSpec.getFeatureDiameter();
    // FeatureDiameter always receives the smaller value and ThreadDiameter the larger; the option
    // records which case applied.
    if (diameter > featureDiameter) {
        setThreadDiameterOption1(holeData);
        putDouble(holeData, did::holeData::FeatureDiameter, featureDiameter);
        putDouble(holeData, did::holeData::ThreadDiameter, diameter);
    } else {
        setThreadDiameterOption2(holeData);
        putDouble(holeData, did::holeData::FeatureDiameter, diameter);
        putDouble(holeData, did::holeData::ThreadDiameter, featureDiameter);
    }
    seCom::put(holeData, did::holeData::ThreadStandard, seCom::i4(149));
    processThreadLength(feature, thread, holeData);
}

// The face is searched at the midpoint between the feature-diameter start and end points. With no
// face, the function returns false before any edge search and leaves edge untouched. A missing
// Faces or Edges collection yields a null result instead of a search.
bool getThreadSelectGeometry(m3dAnnotationThreadC& thread, IDispatch* feature, dispatchPtrT& face, dispatchPtrT& edge) {
    dispatchPtrT faces = seCom::byName::getObject(feature, L"Faces", {seCom::intArg(1)});
    dispatchPtrT edges = seCom::byName::getObject(feature, L"Edges", {seCom::intArg(1)});
    m3dAnnotationThreadSpecificationC threadSpec = thread.getThreadSpecification();
    double s[3], e[3];
    threadSpec.getFeatureDiameterStartPoint(s);
    threadSpec.getFeatureDiameterEndPoint(e);
    vectorC3d<double> start{s[0], s[1], s[2]}, end{e[0], e[1], e[2]};
    vectorC3d<double> middle{(s[0] + e[0]) * 0.5, (s[1] + e[1]) * 0.5, (s[2] + e[2]) * 0.5};
    face = faces ? findCylinderFaceAtPoint(faces, middle) : dispatchPtrT();
    if (!face) {
        SE_LOG(5000, mzComStringC("threadFace not found "));
        return false;
    }
    edge = edges ? findCircleEdgeAtPoint(edges, start) : dispatchPtrT();
    if (!edge && edges) edge = findCircleEdgeAtPoint(edges, end);
    return face && edge;
}

// Only a face whose geometry is a cylinder is measured. Edges are scanned in order, and any edge
// whose CurveKind isn't 2 is skipped. The first qualifying circle's centre is kept and its
// distance to the next one's centre is returned. Fewer than two such edges, a centre with fewer
// than three values, or any exception gives 0.
double getThreadFaceLength(IDispatch* face) {
    try {
        dispatchPtrT geometry =
            seCom::queryDispatch(seCom::getObject(face, did::face::Geometry), SolidEdgeGeometry::IID_Cylinder);
        if (!geometry) return 0;
        dispatchPtrT edges = seCom::getObject(face, did::face::Edges);
        std::vector<double> first;
        for (long j = 1; j <= seCom::toLong(seCom::get(edges, did::topologyCollection::Count)); ++j) {
            dispatchPtrT edge =
                seCom::queryDispatch(seCom::item(edges, j), SolidEdgeGeometry::IID_Edge);
            if (seCom::toLong(seCom::get(edge, did::edge::CurveKind)) != 2) continue;
            dispatchPtrT circle =
                seCom::queryDispatch(seCom::getObject(edge, did::edge::Geometry), SolidEdgeGeometry::IID_Circle);
            seCom::doubleArrayC centre;
            seCom::call(circle, did::geometry::CircleCenter, {seCom::arrayRef(centre.ref())});
            std::vector<double> c = centre.values();
            if (c.size() < 3) return 0;
            if (first.empty()) {
                first = c;
                continue;
            }
            return distance3(first, c);
        }
    } catch (...) {
    }
    return 0;
}

// An exact key lookup with no pattern or brace handling. An absent key logs and returns the empty
// text.
mzComStringC calcTVNDescrToSEDescr(const mzComStringC& description) {
    mzComVariantC value = TeskCadComm::getGlobalOptions(mzComStringC("velarix"))
                              .getOption(mzComStringC("Threads"), description, mzComVariantC());
    mzComStringC text = TeskCadComm::variantToString(value);
    if (text.isEmpty()) SE_LOG(5000, mzComStringC("Didnt find ") + description + " in cfg");
    return text;
}
