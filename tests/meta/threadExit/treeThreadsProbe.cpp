// A program of its own, run by the meta tests: 8 threads released together
// each build a tree of their own with references, write it as text, read it
// back with the reference pass and check every target, a number of rounds
// (argument 1, 20 by default); so do 8 new threads after them, for a number
// of waves (argument 2, 4 by default); then the program returns from main. Exit code 0 when every check held,
// 1 when one failed, 2 when a thread could not be started; a program that
// does not end is what the test watches for.
#include <windows.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "m3dFeatPattern.h"
#include "metaObject.h"
#include "metaObjectRef.h"

namespace {

constexpr int kThreads = 8;

std::atomic<int> failures{0};
HANDLE releaseAll = nullptr;
int rounds = 20;

metaTreePtrT nthChild(metaTreePtrT node, int index) { return metaTreeNth(node.getFirstChild(), index); }

void check(bool holds) {
    if (!holds) failures.fetch_add(1);
}

// One round on the calling thread: a tree "R { A { B } C PART {...} MOREF
// MOREF }" whose two references point at B and C, written and read back.
void oneRound(int thread, int round) {
    std::string text = "R { A { B { " + std::to_string(thread) + " } } C { " + std::to_string(round) +
                       " } PART { ITEMS { FEATPATTERN { NAME { \"P\" } } } } }";
    metaObjectC tree(metaParseTextS{}, mzComStringC(text.c_str()), 1, 0);
    metaTreePtrT a = nthChild(tree.getTreePtr(), 0);
    metaTreePtrT b = nthChild(a, 0);
    metaTreePtrT c = nthChild(tree.getTreePtr(), 1);
    metaObjectRefC toB(tree.appendNewChild(mzComStringC("MOREF")), 0);
    toB.setTarget(b);
    metaObjectRefC toC(tree.appendNewChild(mzComStringC("MOREF")), 0);
    toC.setTarget(c);
    check(toB.getTarget() == b && toC.getTarget() == c);

    // The pattern's own thread state is used as a build would use it.
    metaTreePtrT items = nthChild(nthChild(tree.getTreePtr(), 2), 0);
    m3dFeatPatternC pattern(nthChild(items, 0), 0);
    (void)pattern.getSolidOperation();

    mzComStringC written = tree.getText(1, 0);
    metaObjectC back(metaParseTextS{}, written, 1, 1);
    metaTreePtrT backB = nthChild(nthChild(back.getTreePtr(), 0), 0);
    metaTreePtrT backC = nthChild(back.getTreePtr(), 1);
    check(metaObjectRefC(nthChild(back.getTreePtr(), 3), 0).getTarget() == backB);
    check(metaObjectRefC(nthChild(back.getTreePtr(), 4), 0).getTarget() == backC);
}

DWORD WINAPI worker(LPVOID parameter) {
    int thread = int(reinterpret_cast<intptr_t>(parameter));
    WaitForSingleObject(releaseAll, INFINITE);
    for (int round = 0; round < rounds; ++round) oneRound(thread, round);
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    SetErrorMode(SEM_FAILCRITICALERRORS | SEM_NOGPFAULTERRORBOX | SEM_NOOPENFILEERRORBOX);
    if (argc > 1) rounds = std::atoi(argv[1]);
    const int waves = argc > 2 ? std::atoi(argv[2]) : 4;
    // Each wave: new threads, released together, joined.
    for (int wave = 0; wave < waves; ++wave) {
        releaseAll = CreateEventW(nullptr, TRUE, FALSE, nullptr);
        std::vector<HANDLE> threads;
        for (int i = 0; i < kThreads; ++i) {
            HANDLE thread = CreateThread(nullptr, 0, &worker, reinterpret_cast<LPVOID>(intptr_t(i)), 0, nullptr);
            if (!thread) return 2;
            threads.push_back(thread);
        }
        SetEvent(releaseAll);
        WaitForMultipleObjects(DWORD(threads.size()), threads.data(), TRUE, INFINITE);
        for (HANDLE thread : threads) CloseHandle(thread);
        CloseHandle(releaseAll);
    }
    std::printf("checks failed: %d\n", failures.load());
    std::fflush(stdout);
    return failures.load() == 0 ? 0 : 1;
}
