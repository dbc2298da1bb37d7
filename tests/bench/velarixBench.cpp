// The side-by-side timings of scripts/bench: each pair runs in this one
// process, its two sides interleaved, and prints the median of several
// repetitions of each side and their ratio.
//
//   velarixbench [repetitions [section]]   every pair, or one section's
//   velarixbench --load <file>     loads the library and ends (one side of
//                                  the load pair, run as a process of its own)
//
// The trees are built through the meta tree library; the raw sides walk them
// through its interface alone and rewrite the same numbers the views do, and
// both trees are compared before the figures count. After each pass the
// live node and variant counts must be back at their starting values.
#include <windows.h>
#include <oleauto.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "m3dAsm.h"
#include "m3dMatrix.h"
#include "m3dNesting.h"
#include "m3dSketchShapes.h"
#include "mzComVariant.h"
#include "metaObjContainer.h"
#include "proxyAutoTypeCast.h"
#include "proxyClassInfo.h"
#include "proxyObject.h"
#include "tesk/IMetaTreeApi.h"
#include "testSupport.h"

namespace {

int repetitions = 7;
bool failed = false;

double now() {
    static LARGE_INTEGER frequency = [] {
        LARGE_INTEGER f;
        QueryPerformanceFrequency(&f);
        return f;
    }();
    LARGE_INTEGER t;
    QueryPerformanceCounter(&t);
    return double(t.QuadPart) / double(frequency.QuadPart);
}

double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values.empty() ? 0.0 : values[values.size() / 2];
}

struct pairS {
    double a = 0.0;
    double b = 0.0;
};

// a and b in turns (which goes first alternates), each timed alone; the
// medians in seconds.
pairS measure(const std::function<void()>& a, const std::function<void()>& b, int reps = repetitions) {
    std::vector<double> ta, tb;
    for (int r = 0; r < reps; ++r) {
        for (int side = 0; side < 2; ++side) {
            bool first = (side == 0) == (r % 2 == 0);
            double start = now();
            (first ? a : b)();
            double took = now() - start;
            (first ? ta : tb).push_back(took);
        }
    }
    return pairS{median(ta), median(tb)};
}

void printPair(const char* what, const char* aName, const char* bName, pairS p, double unit = 1e3,
               const char* unitName = "ms") {
    std::printf("%-44s %-16s %10.3f %s   %-18s %10.3f %s   ratio %6.2f\n", what, aName, p.a * unit, unitName, bName,
                p.b * unit, unitName, p.b > 0 ? p.a / p.b : 0.0);
}

void check(bool ok, const char* what) {
    if (ok) return;
    std::printf("FAILED: %s\n", what);
    failed = true;
}

// -- Live counts ---------------------------------------------------------------

int liveNodes() {
    getMetaTreeApi();
    auto fn = reinterpret_cast<tmTestCounterF>(
        reinterpret_cast<void (*)()>(GetProcAddress(GetModuleHandleW(L"TeskMetaApi.dll"), TM_TEST_LIVE_NODES)));
    return fn ? fn() : -1;
}

// Calls of the operations of the tree library stand-in's interface table so
// far (exact while one thread calls); it wraps, so only differences count.
unsigned interfaceCalls() {
    getMetaTreeApi();
    auto fn = reinterpret_cast<tmTestCounterF>(reinterpret_cast<void (*)()>(
        GetProcAddress(GetModuleHandleW(L"TeskMetaApi.dll"), "tmTestInterfaceCallCount")));
    return fn ? unsigned(fn()) : 0u;
}

// The stand-in's node layout: "packed", or "plain" for its benchmark copy.
const char* nodeLayout() {
    getMetaTreeApi();
    auto fn = reinterpret_cast<const char* (*)()>(reinterpret_cast<void (*)()>(
        GetProcAddress(GetModuleHandleW(L"TeskMetaApi.dll"), "tmTestNodeLayout")));
    return fn ? fn() : "unknown";
}

// The tree library calls that f makes, per member.
double callsPerMember(int members, const std::function<void()>& f) {
    unsigned before = interfaceCalls();
    f();
    return double(interfaceCalls() - before) / members;
}

int liveVariants() {
    auto fn = reinterpret_cast<int (*)(const char*)>(
        reinterpret_cast<void (*)()>(GetProcAddress(GetModuleHandleW(L"TeskCore.dll"), "tcTestLiveValues")));
    return fn ? fn("variant") : -1;
}

struct liveCountsS {
    int nodes = liveNodes();
    int variants = liveVariants();
    void expectSame(const char* pass) const {
        int n = liveNodes(), v = liveVariants();
        if (n == nodes && v == variants) return;
        std::printf("FAILED: %s leaves %d live nodes (%d before) and %d live variants (%d before)\n", pass, n, nodes,
                    v, variants);
        failed = true;
    }
};

// -- Trees ----------------------------------------------------------------------

IMetaTreeApi* api() { return getMetaTreeApi(); }

metaTreePtrT keyNode(const char* key) { return metaTreeNewKeyNode(mzComStringC(key, -1)); }

void appendTo(metaTreePtrT parent, metaTreePtrT child) { metaTreeAppend(child, parent); }

// An assembly of members, each a placement (16 numbers), a part document with
// a name, empty feature and tool document lists, and 90 further numbers
// that neither pass touches: 114 nodes per member.
metaTreePtrT buildAssembly(int members) {
    metaTreePtrT assembly = keyNode("ASSEMBLY");
    for (int i = 0; i < members; ++i) {
        metaTreePtrT member = keyNode("MEMBER");
        metaTreePtrT mat = keyNode("MAT");
        for (int k = 0; k < 16; ++k) {
            double value = (k % 5 == 0) ? 1.0 : 0.0;
            if (k >= 12 && k < 15) value = double(i * (k - 11)) + 0.25;
            appendTo(mat, metaTreeNewDoubleNode(value));
        }
        appendTo(member, mat);
        metaTreePtrT part = keyNode("PART");
        metaTreePtrT name = keyNode("NAME");
        appendTo(name, metaTreeNewStringNode(mzComStringC("part", -1)));
        appendTo(part, name);
        appendTo(part, keyNode("ITEMS"));
        appendTo(part, keyNode("TOOLDOCS"));
        appendTo(member, part);
        metaTreePtrT fill = keyNode("BENCHDATA");
        for (int k = 0; k < 89; ++k) appendTo(fill, metaTreeNewDoubleNode(double(k)));
        appendTo(member, fill);
        appendTo(assembly, member);
    }
    return assembly;
}

int countNodes(metaTreePtrT root) {
    int n = 0;
    metaTreeWalkPreOrder(root, true, [&](metaTreePtrT) {
        ++n;
        return false;
    });
    return n;
}

// The raw side: the interface's own calls, one string cell for every key.
struct rawWalkerC {
    IMetaTreeApi* a = api();
    mzComStringC keyText;
    mzComStringC member = mzComStringC("MEMBER", -1);
    mzComStringC mat = mzComStringC("MAT", -1);

    metaNodeH first(metaNodeH n) {
        metaNodeH out = nullptr;
        a->getFirstChild(n, &out);
        return out;
    }
    metaNodeH next(metaNodeH n) {
        metaNodeH out = nullptr;
        a->getNext(n, &out);
        return out;
    }
    bool keyIs(metaNodeH n, const mzComStringC& key) {
        return a->getKey(n, *keyText.cell()) == 0 && keyText == key;
    }
    // f(16 numbers) on the placement of every member.
    template <class F>
    void eachPlacement(metaTreePtrT assembly, F&& f) {
        for (metaNodeH m = first(assembly.node()); m; m = next(m)) {
            if (!keyIs(m, member)) continue;
            metaNodeH list = first(m);
            while (list && !keyIs(list, mat)) list = next(list);
            if (!list) continue;
            double values[16];
            metaNodeH nodes[16];
            int n = 0;
            for (metaNodeH v = first(list); v && n < 16; v = next(v), ++n) {
                nodes[n] = v;
                a->getDouble(v, &values[n]);
            }
            if (n != 16) continue;
            f(values);
            for (int k = 0; k < 16; ++k) a->setDouble(nodes[k], values[k]);
        }
    }
};

// The nesting walk that a pass measuring first makes before its first
// write, alone. The scale counts as it goes and makes no such walk.
void nestingCheck(metaTreePtrT assembly) {
    check(m3dNestingDepth(assembly) <= m3dNestingLimit, "the assembly passes the nesting check");
}

// A pass open around the measured one, with its transaction and the pass
// keys: a scale inside it joins it and journals nothing of its own.
struct openPassS {
    explicit openPassS(metaTreePtrT tree) : guard(tree, "velarixbench"), edits(guard, true) {}
    m3dNestingGuardC guard;
    m3dNestingTransactionC edits;
};

// The scale, which counts its levels and journals its edits, against the
// same scale inside a pass that is already open (whose transaction journals
// it and keeps the keys), in turns as measure takes them.
pairS checkedAgainstUnchecked(const std::function<void()>& scale, metaTreePtrT tree) {
    std::vector<double> checked, unchecked;
    for (int r = 0; r < repetitions; ++r) {
        for (int side = 0; side < 2; ++side) {
            bool first = (side == 0) == (r % 2 == 0);
            if (first) {
                double start = now();
                scale();
                checked.push_back(now() - start);
                continue;
            }
            openPassS open(tree);
            check(open.guard.allowed(), "the assembly's pass opens");
            double start = now();
            scale();
            unchecked.push_back(now() - start);
        }
    }
    return pairS{median(checked), median(unchecked)};
}

void benchAssemblies() {
    std::printf("\n-- assemblies: view pass against a raw walk that rewrites the same numbers\n");
    const int sizes[] = {25000, 100000, 250000};
    double perNodeScale[3] = {}, perNodeTransform[3] = {};
    double rawPerNodeScale[3] = {}, rawPerNodeTransform[3] = {};
    // Tree library calls per member: view and raw scale, view and raw
    // transform, the nesting walk.
    enum { viewScale, uncheckedScale, rawScale, viewTransform, rawTransform, nesting, callKinds };
    double calls[callKinds][3] = {};
    double nestingShare = 0.0, addedShare = 0.0;
    // A quarter turn about z and its inverse, taken in turns, with a shift.
    double turn[16] = {0, 1, 0, 0, -1, 0, 0, 0, 0, 0, 1, 0, 5, -3, 2, 1};
    double back[16];
    invertMatrix4x4(turn, back);
    for (int s = 0; s < 3; ++s) {
        liveCountsS live;
        int members = sizes[s] / 114;
        metaTreePtrT viewTree = buildAssembly(members);
        metaTreePtrT rawTree = buildAssembly(members);
        int nodes = countNodes(viewTree);
        check(metaTreeCompare(viewTree, rawTree, 1) == 0, "the two assemblies are built equal");
        rawWalkerC raw;
        int scaleRound = 0, viewTransformRound = 0, rawTransformRound = 0;
        int viewScaleRound = 0;
        auto viewScalePass = [&] { m3dAsmC(viewTree, 0).scale((viewScaleRound++ % 2) ? 0.5 : 2.0); };
        auto rawScalePass = [&] {
            double factor = (scaleRound++ % 2) ? 0.5 : 2.0;
            raw.eachPlacement(rawTree, [&](double* m) { scaleMatrixTranslation(m, factor); });
        };
        auto viewTransformPass = [&] { m3dAsmC(viewTree, 0).transform((viewTransformRound++ % 2) ? back : turn); };
        auto rawTransformPass = [&] {
            const double* matrix = (rawTransformRound++ % 2) ? back : turn;
            raw.eachPlacement(rawTree, [&](double* m) {
                double out[16];
                multMatrix4x4(matrix, m, out);
                for (int k = 0; k < 16; ++k) m[k] = out[k];
            });
        };
        pairS scale = measure(viewScalePass, rawScalePass);
        check(metaTreeCompare(viewTree, rawTree, 1) == 0, "scale: the view and the raw walk give equal trees");
        pairS transform = measure(viewTransformPass, rawTransformPass);
        check(metaTreeCompare(viewTree, rawTree, 1) == 0, "transform: the view and the raw walk give equal trees");
        // Per member of one pass, counted over two (there and back, so that
        // the trees stay equal).
        auto callsPerPass = [&](const std::function<void()>& pass) {
            auto twice = [&] {
                pass();
                pass();
            };
            return callsPerMember(members, twice) / 2;
        };
        calls[viewScale][s] = callsPerPass(viewScalePass);
        {
            openPassS open(viewTree);
            calls[uncheckedScale][s] = callsPerPass(viewScalePass);
        }
        calls[rawScale][s] = callsPerPass(rawScalePass);
        calls[viewTransform][s] = callsPerPass(viewTransformPass);
        calls[rawTransform][s] = callsPerPass(rawTransformPass);
        calls[nesting][s] = callsPerMember(members, [&] { nestingCheck(viewTree); });
        check(metaTreeCompare(viewTree, rawTree, 1) == 0, "the counted passes give equal trees");
        // The nesting walk of the passes that measure first (a walk over every
        // member's document), against the scale, which does not make it;
        // and what checking as it goes adds to the scale.
        pairS share = measure([&] { nestingCheck(viewTree); }, viewScalePass);
        pairS added = checkedAgainstUnchecked(viewScalePass, viewTree);
        metaTreeRelease(viewTree);
        metaTreeRelease(rawTree);
        raw.keyText = mzComStringC();
        live.expectSame("the assembly passes");
        char what[96];
        std::snprintf(what, sizeof what, "scale of %d members (%d nodes)", members, nodes);
        printPair(what, "m3dAsmC::scale", "raw walk", scale);
        std::snprintf(what, sizeof what, "transform of %d members (%d nodes)", members, nodes);
        printPair(what, "m3dAsmC::transform", "raw walk", transform);
        std::snprintf(what, sizeof what, "a nesting walk, against the scale");
        printPair(what, "nesting walk", "m3dAsmC::scale", share);
        printPair("the scale, against it inside an open pass", "m3dAsmC::scale", "inside", added);
        perNodeScale[s] = scale.a / nodes;
        perNodeTransform[s] = transform.a / nodes;
        rawPerNodeScale[s] = scale.b / nodes;
        rawPerNodeTransform[s] = transform.b / nodes;
        nestingShare = share.b > 0 ? share.a / share.b : 0.0;
        addedShare = added.a > 0 ? (added.a - added.b) / added.a : 0.0;
    }
    double growth[2] = {perNodeScale[2] / perNodeScale[0], perNodeTransform[2] / perNodeTransform[0]};
    double rawGrowth[2] = {rawPerNodeScale[2] / rawPerNodeScale[0], rawPerNodeTransform[2] / rawPerNodeTransform[0]};
    std::printf("per node at 250,000 against 25,000 nodes: scale %.2f, transform %.2f (at most 1.3)\n", growth[0],
                growth[1]);
    // The raw walk does a fixed amount of work per member: what its time per
    // node grows by is the memory's share (trees beyond the caches), which
    // the view passes meet as well. Divided by it, the growth no longer
    // depends on how the tree library lays its nodes out.
    std::printf("the raw walk, for comparison: scale %.2f, transform %.2f\n", rawGrowth[0], rawGrowth[1]);
    std::printf("relative growth, the view's over the raw walk's: scale %.2f, transform %.2f (at most 1.3)\n",
                growth[0] / rawGrowth[0], growth[1] / rawGrowth[1]);
    // The walk that the passes measuring first make, against the whole scale;
    // and the share of the scale's time that it takes longer for checking
    // as it goes.
    std::printf("a nesting walk against the scale at 250,000 nodes: %.2f; what checking adds to the scale: %.2f\n",
                nestingShare, addedShare);
    std::printf("tree library calls per member at 25,000, 100,000 and 250,000 nodes:\n");
    static const char* const callNames[callKinds] = {"m3dAsmC::scale",
                                                     "the scale inside an open pass",
                                                     "raw walk (scale)",
                                                     "m3dAsmC::transform",
                                                     "raw walk (transform)",
                                                     "a nesting walk (measuring first)"};
    for (int k = 0; k < callKinds; ++k)
        std::printf("  %-32s %8.1f %8.1f %8.1f\n", callNames[k], calls[k][0], calls[k][1], calls[k][2]);
}

// -- Sketches ---------------------------------------------------------------------

// A sketch of loops of four lines each (29 nodes per loop).
metaTreePtrT buildSketch(int loops) {
    metaTreePtrT sketch = keyNode("SKETCH");
    for (int i = 0; i < loops; ++i) {
        metaTreePtrT loop = keyNode("LOOP");
        double corners[5][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}, {0, 0}};
        for (int k = 0; k < 4; ++k) {
            metaTreePtrT line = keyNode("LINE");
            for (int e = 0; e < 2; ++e) {
                metaTreePtrT point = keyNode("POINT");
                appendTo(point, metaTreeNewDoubleNode(corners[k + e][0] + i));
                appendTo(point, metaTreeNewDoubleNode(corners[k + e][1]));
                appendTo(line, point);
            }
            appendTo(loop, line);
        }
        appendTo(sketch, loop);
    }
    return sketch;
}

void benchSketches() {
    std::printf("\n-- sketches: the loops scaled and transformed\n");
    const int sizes[] = {500, 2000};
    double perLoop[2][2] = {};
    for (int s = 0; s < 2; ++s) {
        liveCountsS live;
        metaTreePtrT sketch = buildSketch(sizes[s]);
        m3dLoopsC loops(sketch, 0);
        int scaleRound = 0, moveRound = 0;
        matrix3x3S shift = matrix3x3S::identity();
        shift.m[6] = 1.5;
        shift.m[7] = -0.5;
        matrix3x3S unshift = matrix3x3S::identity();
        unshift.m[6] = -1.5;
        unshift.m[7] = 0.5;
        pairS p = measure([&] { loops.scale((scaleRound++ % 2) ? 0.5 : 2.0); },
                          [&] { loops.transform((moveRound++ % 2) ? unshift : shift); });
        metaTreeRelease(sketch);
        live.expectSame("the sketch passes");
        char what[96];
        std::snprintf(what, sizeof what, "sketch of %d loops", sizes[s]);
        printPair(what, "m3dLoopsC::scale", "::transform", p);
        perLoop[s][0] = p.a / sizes[s];
        perLoop[s][1] = p.b / sizes[s];
    }
    std::printf("per loop at 2,000 against 500 loops: scale %.2f, transform %.2f (at most 1.3)\n",
                perLoop[1][0] / perLoop[0][0], perLoop[1][1] / perLoop[0][1]);
}

// -- Indexed reads --------------------------------------------------------------------

void benchIndexedReads() {
    std::printf("\n-- indexed container reads: per access, without and with an edit of each child\n");
    const int sizes[] = {10000, 100000};
    double perAccess[2] = {};
    for (int s = 0; s < 2; ++s) {
        liveCountsS live;
        int n = sizes[s];
        metaTreePtrT node = keyNode("NAMES");
        for (int i = 0; i < n; ++i) appendTo(node, metaTreeNewStringNode(mzComStringC("name", -1)));
        metaObjListStrContainerC list(node, 0);
        const mzComStringC other("other", -1);
        int total = 0;
        pairS p = measure(
            [&] {
                for (int i = 0; i < list.getCount(); ++i) {
                    int found = 0;
                    list.getString(i, &found);
                    total += found;
                }
            },
            [&] {
                for (int i = 0; i < list.getCount(); ++i) {
                    int found = 0;
                    mzComStringC text = list.getString(i, &found);
                    list.setString(i, found ? other : text, nullptr);
                }
            },
            5);
        check(total == 5 * n, "every read finds its child");
        metaTreeRelease(node);
        live.expectSame("the indexed reads");
        char what[96];
        std::snprintf(what, sizeof what, "%d children", n);
        pairS perOne{p.a / n, p.b / n};
        printPair(what, "read", "read and edit", perOne, 1e9, "ns");
        perAccess[s] = perOne.b;
    }
    std::printf("per access with an edit at 100,000 against 10,000 children: %.2f (at most 1.3)\n",
                perAccess[1] / perAccess[0]);
}

// -- Calls by name ------------------------------------------------------------------

struct counterS {
    int calls = 0;
    int twice(int value) {
        ++calls;
        return 2 * value;
    }
};

counterS target;

// The scripting object: one method "Twice" taking an int.
class benchObjectC : public proxyObjectC {
public:
    static const proxyClassInfoS& classInfo();
    const proxyClassInfoS& getClassInfo() override { return classInfo(); }
};

void* castBench(proxyObjectC* object) { return static_cast<benchObjectC*>(object); }

void stubTwice(void* self, proxyAutoParaListC& arguments, proxyAutoTypeCastC& result, proxyTypeListT& types,
               bool conversionAllowed) {
    types = proxyTypeListOf<int, int>();
    if (!self) return;
    int value = 0;
    const mzComVariantC& argument = arguments.arg(0).value;
    if (argument.getInt(&value) != 0 && (!conversionAllowed || argument.resolveValue().toInt(&value) != 0))
        throwTypeCastException();
    result.setInt(target.twice(value));
}

const proxyClassInfoS& benchObjectC::classInfo() {
    static const proxyClassInfoS* const bases[] = {&proxyObjectC::classInfo(), nullptr};
    static const proxyMethodEntryS methods[] = {
        {"Twice", proxyKindCall, 1, &stubTwice},
        {nullptr, 0, 0, nullptr},
    };
    static const proxyClassInfoS info = {"benchObjectC", &castBench, bases, methods, nullptr, 0, nullptr};
    return info;
}

// The same method behind the system's standard dispatcher.
struct standardTargetS {
    virtual HRESULT STDMETHODCALLTYPE QueryInterface(REFIID, void**) { return E_NOINTERFACE; }
    virtual ULONG STDMETHODCALLTYPE AddRef() { return 2; }
    virtual ULONG STDMETHODCALLTYPE Release() { return 1; }
    virtual int STDMETHODCALLTYPE Twice(int value) { return target.twice(value); }
};

void benchCalls() {
    std::printf("\n-- a call by name of a method taking one int\n");
    liveCountsS live;
    const int calls = 20000;
    long long byName = 0, standardSum = 0;
    {
        benchObjectC* object = new benchObjectC();
        object->AddRef();
        mzComVariantArrayC arguments;
        arguments.append(mzComVariantC(21));
        mzComStringC name("Twice", -1);

        static PARAMDATA parameter = {const_cast<OLECHAR*>(L"value"), VT_I4};
        static METHODDATA method = {const_cast<OLECHAR*>(L"Twice"), &parameter, 1, 3, CC_STDCALL, 1,
                                    DISPATCH_METHOD, VT_I4};
        static INTERFACEDATA description = {&method, 1};
        ITypeInfo* info = nullptr;
        IUnknown* standard = nullptr;
        IDispatch* dispatch = nullptr;
        standardTargetS standardTarget;
        bool ready = CreateDispTypeInfo(&description, LOCALE_SYSTEM_DEFAULT, &info) == S_OK;
        // The type info made may be a class that implements the interface:
        // the dispatcher wants the interface's own.
        TYPEATTR* attributes = nullptr;
        if (ready && info->GetTypeAttr(&attributes) == S_OK) {
            bool isClass = attributes->typekind == TKIND_COCLASS;
            info->ReleaseTypeAttr(attributes);
            HREFTYPE reference = 0;
            ITypeInfo* interfaceInfo = nullptr;
            if (isClass && info->GetRefTypeOfImplType(0, &reference) == S_OK &&
                info->GetRefTypeInfo(reference, &interfaceInfo) == S_OK) {
                info->Release();
                info = interfaceInfo;
            }
        }
        ready = ready && CreateStdDispatch(nullptr, &standardTarget, info, &standard) == S_OK &&
                     standard->QueryInterface(IID_IDispatch, reinterpret_cast<void**>(&dispatch)) == S_OK;
        check(ready, "the standard dispatcher is made");
        pairS p = measure(
            [&] {
                for (int i = 0; i < calls; ++i) {
                    mzComVariantC result;
                    mzComPtrT<mzIException> exception;
                    object->invokeByName(name, proxyKindCall, arguments, result, exception);
                    int value = 0;
                    result.getInt(&value);
                    byName += value;
                }
            },
            [&] {
                if (!dispatch) return;
                for (int i = 0; i < calls; ++i) {
                    LPOLESTR names[] = {const_cast<LPOLESTR>(L"Twice")};
                    DISPID id = 0;
                    dispatch->GetIDsOfNames(IID_NULL, names, 1, LOCALE_SYSTEM_DEFAULT, &id);
                    VARIANT argument;
                    VariantInit(&argument);
                    argument.vt = VT_I4;
                    argument.lVal = 21;
                    DISPPARAMS parameters = {&argument, nullptr, 1, 0};
                    VARIANT result;
                    VariantInit(&result);
                    HRESULT hr = dispatch->Invoke(id, IID_NULL, LOCALE_SYSTEM_DEFAULT, DISPATCH_METHOD, &parameters,
                                                  &result, nullptr, nullptr);
                    if (FAILED(hr) && i == 0) std::printf("the standard dispatcher answers 0x%08lx\n", long(hr));
                    standardSum += result.vt == VT_I4 ? result.lVal : 0;
                    VariantClear(&result);
                }
            });
        const long long expected = 42LL * calls * repetitions;
        check(byName == expected, "invokeByName calls the method");
        check(standardSum == expected, "the standard dispatcher calls the method");
        printPair("one int, per call", "invokeByName", "standard", pairS{p.a / calls, p.b / calls}, 1e9, "ns");
        if (dispatch) dispatch->Release();
        if (standard) standard->Release();
        if (info) info->Release();
        object->Release();
    }
    live.expectSame("the calls by name");
}

// -- Loading ----------------------------------------------------------------------------

std::wstring ownPath() {
    wchar_t path[MAX_PATH];
    GetModuleFileNameW(nullptr, path, MAX_PATH);
    return path;
}

// Runs this program with --load file and waits for its end; false when it
// could not be started or did not load the file.
bool loadInProcess(const std::wstring& file) {
    std::wstring command = L"\"" + ownPath() + L"\" --load \"" + file + L"\"";
    STARTUPINFOW startup = {};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process = {};
    if (!CreateProcessW(nullptr, &command[0], nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &process))
        return false;
    WaitForSingleObject(process.hProcess, INFINITE);
    DWORD code = 1;
    GetExitCodeProcess(process.hProcess, &code);
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    return code == 0;
}

void benchLoading() {
    std::printf("\n-- loading a library in a process of its own (whole processes)\n");
    std::wstring own = ownPath();
    std::wstring addIn = own.substr(0, own.find_last_of(L"\\/") + 1) + L"velarix.dll";
    std::wstring core = testsupport::tarvennBinDir() + L"\\TeskCore.dll";
    bool loaded = true;
    pairS p = measure([&] { loaded = loadInProcess(addIn) && loaded; }, [&] { loaded = loadInProcess(core) && loaded; },
                      9);
    check(loaded, "both libraries load");
    printPair("process loading the library", "velarix.dll", "TeskCore.dll", p);
}

}  // namespace

int main(int argc, char** argv) {
    SetErrorMode(SEM_FAILCRITICALERRORS | SEM_NOGPFAULTERRORBOX | SEM_NOOPENFILEERRORBOX);
    if (argc == 3 && std::string(argv[1]) == "--load") {
        HMODULE module = LoadLibraryExA(argv[2], nullptr, LOAD_WITH_ALTERED_SEARCH_PATH);
        return module ? 0 : 1;
    }
    if (argc > 1) repetitions = std::max(5, std::atoi(argv[1]));
    std::printf("velarix benchmark: medians of %d repetitions, the two sides of each pair interleaved; "
                "tree library node layout: %s\n",
                repetitions, nodeLayout());
    // A second argument runs only the pairs whose section it names
    // ("assemblies", "sketches", "reads", "calls", "loading").
    std::string only = argc > 2 ? argv[2] : "";
    auto wanted = [&](const char* section) { return only.empty() || only == section; };
    if (wanted("assemblies")) benchAssemblies();
    if (wanted("sketches")) benchSketches();
    if (wanted("reads")) benchIndexedReads();
    if (wanted("calls")) benchCalls();
    if (wanted("loading")) benchLoading();
    std::printf("\n%s\n", failed ? "FAILED" : "all checks passed");
    return failed ? 1 : 0;
}
