/*
 * Keeps the module's server-state events in a doubly linked list inside its block, oldest to
 * newest, guarded by a lazily built critical section. Events link themselves on construction, move
 * to the newest end on assignment and unlink on destruction. runServerInit calls serverInit over a
 * priority-sorted snapshot, releasing the lock around each call, and runServerDone walks the same
 * order backwards. The block's state (0 idle, 1 during init, 2 after init) is read and written
 * atomically, so initIfServerRunning can check it without the lock.
 */
#include "mzComServerState.h"

#include <algorithm>
#include <atomic>
#include <vector>

#include "baseRuntime.h"

namespace {

// Both live in zero-filled static storage, so events built by static
// constructors of any unit can link themselves before this unit's own
// constructors have run.
lazyCriticalSectionC listLock;

void lockList() { listLock.enter(); }
void unlockList() { listLock.leave(); }

// The lock and unlock functions travel with the block, so code holding only the block's address
// can take the same list lock.
mzServerStateBlockS block = {0, nullptr, nullptr, &lockList, &unlockList};

// atomic_ref makes these reads and writes atomic whether or not the list lock is held.
int32_t blockState() { return std::atomic_ref<int32_t>(block.state).load(); }
void setBlockState(int32_t state) { std::atomic_ref<int32_t>(block.state).store(state); }

// Callers hold the list lock.
void link(mzServerStateEventBaseC* event) {
    // The event becomes the newest; oldest is set only when the list was empty, so linking A, then
    // B, gives oldest A and newest B.
    event->older = block.newest;
    event->newer = nullptr;
    if (block.newest) block.newest->newer = event;
    block.newest = event;
    if (!block.oldest) block.oldest = event;
}

// Works at any position; for an event with null links that is neither end, nothing in the list
// changes.
void unlink(mzServerStateEventBaseC* event) {
    if (event->older) event->older->newer = event->newer;
    if (event->newer) event->newer->older = event->older;
    if (block.oldest == event) block.oldest = event->newer;
    if (block.newest == event) block.newest = event->older;
    event->older = nullptr;
    event->newer = nullptr;
}

// A linear scan that lets the runners skip events destroyed while the lock was released.
bool isLinked(const mzServerStateEventBaseC* event) {
    for (mzServerStateEventBaseC* e = block.oldest; e; e = e->newer)
        if (e == event) return true;
    return false;
}

// The events in construction order, stably sorted by descending priority.
std::vector<mzServerStateEventBaseC*> orderedEvents() {
    std::vector<mzServerStateEventBaseC*> events;
    for (mzServerStateEventBaseC* e = block.oldest; e; e = e->newer) events.push_back(e);
    // stable_sort keeps construction order among equal priorities: A(0), B(100), C(0) built in
    // that order give B, A, C.
    std::stable_sort(events.begin(), events.end(),
                     [](const mzServerStateEventBaseC* a, const mzServerStateEventBaseC* b) {
                         return a->priority > b->priority;
                     });
    return events;
}

}  // namespace

mzComServerStateEventC::mzComServerStateEventC(int eventPriority) {
    priority = eventPriority;
    lazyCriticalSectionLockC hold(listLock);
    link(this);
}

// The base is default-constructed, so the copy starts with fresh links rather than the other
// event's list position.
mzComServerStateEventC::mzComServerStateEventC(const mzComServerStateEventC& other) : mzServerStateEventBaseC() {
    priority = other.priority;
    lazyCriticalSectionLockC hold(listLock);
    link(this);
}

mzComServerStateEventC& mzComServerStateEventC::operator=(const mzComServerStateEventC& other) {
    lazyCriticalSectionLockC hold(listLock);
    int otherPriority = other.priority;
    // Self-assignment also works: the event is unlinked, then relinked at the newest end.
    unlink(this);
    priority = otherPriority;
    link(this);
    return *this;
}

mzComServerStateEventC::~mzComServerStateEventC() {
    lazyCriticalSectionLockC hold(listLock);
    unlink(this);
}

void mzComServerStateEventC::initIfServerRunning() {
    if (blockState() > 0) serverInit();
}

mzServerStateBlockS* mzComServerStateBlock() { return &block; }

void runServerInit() {
    lazyCriticalSectionLockC hold(listLock);
    // Only an idle block starts, so a second call during or after init returns at once.
    if (blockState() != 0) return;
    setBlockState(1);
    std::vector<mzServerStateEventBaseC*> events = orderedEvents();
    for (mzServerStateEventBaseC* event : events) {
        // The snapshot may hold events destroyed while the lock was released; events built
        // meanwhile are not in it and rely on initIfServerRunning seeing state 1.
        if (!isLinked(event)) continue;
        // Released so serverInit can construct or destroy events, which take this lock.
        hold.unlock();
        event->serverInit();
        hold.lock();
    }
    setBlockState(2);
}

void runServerDone() {
    lazyCriticalSectionLockC hold(listLock);
    if (blockState() == 0) return;
    // Set to 0 before the walk, so events built during serverDone do not run serverInit through
    // initIfServerRunning.
    setBlockState(0);
    std::vector<mzServerStateEventBaseC*> events = orderedEvents();
    // Walks the init order backwards.
    for (auto it = events.rbegin(); it != events.rend(); ++it) {
        if (!isLinked(*it)) continue;
        hold.unlock();
        (*it)->serverDone();
        hold.lock();
    }
}
