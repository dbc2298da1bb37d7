// The main job until the CAD stand-in hosts the add-in: reads a sample meta
// tree through the catalog's tree library, prints its shape, and loads the
// add-in library to show that it loads and answers as a COM server.
#include <windows.h>
#include <ole2.h>

#include <cstdio>
#include <string>
#include <vector>

#include "tesk/IMetaTreeApi.h"
#include "standin/testRecords.h"

namespace {

// Returns the running program's folder by cutting the path at its last backslash or slash; a path
// with neither comes back whole.
std::wstring moduleDir() {
    wchar_t path[MAX_PATH * 4];
    DWORD n = GetModuleFileNameW(nullptr, path, DWORD(sizeof path / sizeof path[0]));
    std::wstring p(path, n);
    return p.substr(0, p.find_last_of(L"\\/"));
}

// Converts in two passes: the first asks only for the UTF-8 length, the second fills a string of
// exactly that size.
std::string narrow(const std::wstring& w) {
    int n = WideCharToMultiByte(CP_UTF8, 0, w.data(), int(w.size()), nullptr, 0, nullptr, nullptr);
    std::string s(size_t(n), '\0');
    WideCharToMultiByte(CP_UTF8, 0, w.data(), int(w.size()), s.data(), n, nullptr, nullptr);
    return s;
}

// Reads nodes through the tree interface and their text through the string service; nodes and
// maxDepth keep adding up over every print call.
struct treeReader {
    IMetaTreeApi* api;
    mzIStringService* strings;
    int nodes = 0;
    int maxDepth = 0;

    std::wstring text(mzStrH h) {
        tcWideTextS r;
        strings->writeWide(h, &r);
        return r.text;
    }

    // The kinds are tested in order: key, then string, then number, then raw, so a keyed node
    // always shows its key. The cell is released on every branch. Numbers use %g, so 2.5 prints
    // "2.5" and 1e20 prints "1e+20".
    std::string describe(metaNodeH node) {
        bool isKey = false, isString = false, isNumber = false;
        api->hasKey(node, &isKey);
        api->hasString(node, &isString);
        api->hasNumber(node, &isNumber);
        mzStringCellS cell{nullptr};
        strings->createEmpty(&cell.handle);
        std::string out;
        if (isKey) {
            api->getKey(node, cell);
            out = narrow(text(cell.handle));
        } else if (isString) {
            api->getString(node, cell);
            out = "\"" + narrow(text(cell.handle)) + "\"";
        } else if (isNumber) {
            double d = 0.0;
            api->getDouble(node, &d);
            char buf[64];
            std::snprintf(buf, sizeof buf, "%g", d);
            out = buf;
        } else {
            bool isRaw = false;
            api->hasRaw(node, &isRaw);
            if (isRaw) {
                api->valueText(node, 1, 0, cell);
                out = narrow(text(cell.handle));
            } else {
                out = "(node)";
            }
        }
        strings->release(&cell.handle);
        return out;
    }

    // Any node without a key counts as a value.
    bool isValue(metaNodeH node) {
        bool isKey = false;
        api->hasKey(node, &isKey);
        return !isKey;
    }

    // A keyed node whose children are all values prints on one line with them.
    bool valuesOnly(metaNodeH node, std::string& line) {
        // Folding needs at least one child, and every child must be an unkeyed leaf. Ten numeric
        // children give eight values and then " ..." once. n keeps counting past eight, so later
        // children are still checked.
        metaNodeH child = nullptr;
        api->getFirstChild(node, &child);
        if (!child) return false;
        std::string values;
        for (int n = 0; child; ++n) {
            metaNodeH grandChild = nullptr;
            api->getFirstChild(child, &grandChild);
            if (!isValue(child) || grandChild) return false;
            if (n == 8) {
                values += " ...";
            } else if (n < 8) {
                std::string v = describe(child);
                // Line breaks inside a value become spaces, so the folded line stays on one line.
                for (auto& c : v)
                    if (c == '\n' || c == '\r') c = ' ';
                values += " " + v;
            }
            metaNodeH next = nullptr;
            api->getNext(child, &next);
            child = next;
        }
        line = describe(node) + " =" + values;
        return true;
    }

    // Prints the tree as an outline; iterative so that deep trees cannot
    // exhaust the stack.
    void print(metaNodeH root, int maxLines) {
        // Siblings are pushed before children and popped last-in first-out. A node's first child
        // is therefore visited before its next sibling, which gives a depth-first outline in
        // reading order.
        struct frame { metaNodeH node; int depth; };
        std::vector<frame> stack{{root, 0}};
        int lines = 0;
        while (!stack.empty()) {
            frame f = stack.back();
            stack.pop_back();
            // Every node visited is counted, including those past the line limit.
            ++nodes;
            if (f.depth > maxDepth) maxDepth = f.depth;
            std::string line;
            bool folded = valuesOnly(f.node, line);
            if (!folded) line = describe(f.node);
            // After maxLines lines, one indented "..." is printed and nothing more, while counting
            // goes on through the whole tree.
            if (lines < maxLines) {
                std::printf("%*s%s\n", f.depth * 2, "", line.c_str());
                if (++lines == maxLines) std::printf("%*s...\n", f.depth * 2, "");
            }
            metaNodeH next = nullptr;
            api->getNext(f.node, &next);
            // At depth 0 the next sibling is not followed, so only the root's own tree is read.
            if (next && f.depth > 0) stack.push_back({next, f.depth});
            metaNodeH child = nullptr;
            api->getFirstChild(f.node, &child);
            // Folded children are never pushed; countFrom adds their count, and they add one level
            // of depth.
            if (folded) {
                int count = 0;
                api->countFrom(child, &count);
                nodes += count;
                if (f.depth + 1 > maxDepth) maxDepth = f.depth + 1;
            } else if (child) {
                stack.push_back({child, f.depth + 1});
            }
        }
    }
};

}  // namespace

int wmain(int argc, wchar_t** argv) {
    std::wstring root = moduleDir();  // <build>\bin
    std::wstring tarvennBin = root + L"\\..\\tarvenn\\bin\\x86\\64";
    // With no argument, the sample is found relative to the program's folder.
    std::wstring sample = argc > 1 ? argv[1] : root + L"\\..\\..\\examples\\plate.meta";

    // With LOAD_WITH_ALTERED_SEARCH_PATH, each library's own imports are looked up beside it.
    HMODULE core = LoadLibraryExW((tarvennBin + L"\\TeskCore.dll").c_str(), nullptr, LOAD_WITH_ALTERED_SEARCH_PATH);
    HMODULE meta = LoadLibraryExW((tarvennBin + L"\\TeskMetaApi.dll").c_str(), nullptr, LOAD_WITH_ALTERED_SEARCH_PATH);
    if (!core || !meta) {
        std::printf("could not load the catalog libraries from %s\n", narrow(tarvennBin).c_str());
        return 2;
    }
    // The cast goes through void* to turn the FARPROC into the export's own function type.
    auto getStrings = reinterpret_cast<mzServiceExportF>(reinterpret_cast<void*>(GetProcAddress(core, "getStringService")));
    auto getApi = reinterpret_cast<getIMetaTreeApiF>(reinterpret_cast<void*>(GetProcAddress(meta, "getIMetaTreeApi")));
    mzIUnknown* stringCell = nullptr;
    IMetaTreeApi* api = nullptr;
    if (getStrings) getStrings(&stringCell);
    if (getApi) getApi(&api);
    // A missing export and an export that hands back null end the run alike, with status 2.
    if (!stringCell || !api) {
        std::printf("the catalog libraries do not offer their services\n");
        return 2;
    }
    treeReader reader{api, static_cast<mzIStringService*>(stringCell)};

    wchar_t full[MAX_PATH * 4];
    // The sample path is made absolute for the printout; if that fails, the given path is kept.
    if (GetFullPathNameW(sample.c_str(), DWORD(sizeof full / sizeof full[0]), full, nullptr)) sample = full;
    std::printf("sample meta tree: %s\n", narrow(sample).c_str());
    mzStringCellS path{nullptr};
    reader.strings->createFromWide(sample.c_str(), -1, &path.handle);
    metaNodeH tree = nullptr;
    api->loadFile(path, &tree);
    reader.strings->release(&path.handle);
    if (!tree) {
        std::printf("the file could not be read as a meta tree\n");
        return 1;
    }
    reader.print(tree, 60);
    // Depth counts from 0, so a lone root reports one level.
    std::printf("read %d nodes, %d levels deep\n", reader.nodes, reader.maxDepth + 1);
    api->release(tree);

    int status = 0;
    const struct {
        const wchar_t* name;
        CLSID addInClass;
    } libraries[] = {
        {L"velarix.dll", {0xB6EB5901, 0xE978, 0x11D0, {0xB9, 0xE9, 0x08, 0x01, 0x36, 0x23, 0x06, 0x02}}},
        {L"velarixboot.dll", {0x06549BB2, 0xAC05, 0x47C1, {0xBD, 0xF2, 0x88, 0xD8, 0x24, 0x47, 0x3B, 0x40}}},
    };
    for (const auto& library : libraries) {
        const wchar_t* name = library.name;
        // The add-in libraries are taken from the program's own folder.
        HMODULE addin = LoadLibraryExW((root + L"\\" + name).c_str(), nullptr, LOAD_WITH_ALTERED_SEARCH_PATH);
        if (!addin) {
            std::printf("%s did not load (error %lu)\n", narrow(name).c_str(), GetLastError());
            status = 1;
            continue;
        }
        auto getClassObject = reinterpret_cast<HRESULT(WINAPI*)(REFCLSID, REFIID, void**)>(
            reinterpret_cast<void*>(GetProcAddress(addin, "DllGetClassObject")));
        IClassFactory* factory = nullptr;
        // A library without DllGetClassObject counts as E_FAIL, so it fails like a refused class.
        HRESULT hr = getClassObject ? getClassObject(library.addInClass, IID_IClassFactory, reinterpret_cast<void**>(&factory))
                                    : E_FAIL;
        std::printf("%s loaded; DllGetClassObject answers 0x%08lx (%s)\n", narrow(name).c_str(), (unsigned long)hr,
                    hr == S_OK ? "its add-in class is served" : "unexpected");
        // The factory is released before FreeLibrary, because its code lives in that library.
        if (factory) factory->Release();
        if (hr != S_OK) status = 1;
        FreeLibrary(addin);
    }
    // 0 when every library served its class, 1 when any did not or the tree could not be read, 2
    // when the catalog libraries or their services are missing.
    return status;
}
