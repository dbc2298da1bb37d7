/*
 * Records the WindowState of every visible Solid Edge window, keyed by its hWnd, at construction
 * and writes those states back in apply. Both walk the Application's Windows collection through
 * forEachWindow, which turns each COM error into a skip. apply matches windows by handle only, so
 * a window not seen at construction is left alone.
 */
#include "windowStateGuard.h"

#include "solidedge/seDispIds.h"
#include "solidedge/seIds.h"

namespace did = solidedge::dispid;

namespace {

// Each window of the Application (items 1 to Count, by an INT index) as a
// window interface; a window that cannot be reached is skipped, a
// collection that cannot be read ends the walk.
template <class F>
void forEachWindow(IDispatch* application, F&& visit) {
    seCom::dispatchPtrT windows;
    long count = 0;
    // A failure reading the collection or its count ends the walk with nothing visited.
    try {
        windows = seCom::getObject(application, did::application::Windows);
        if (!windows) return;
        count = seCom::toLong(seCom::get(windows, did::windows::Count));
    } catch (const _com_error&) {
        return;
    }
    for (long i = 1; i <= count; ++i) {
        try {
            // Windows are indexed from 1 with an INT argument; an error on one window is swallowed
            // and the walk moves on to the next.
            seCom::dispatchPtrT item = seCom::itemAt(windows, did::windows::Item, {seCom::intArg(int(i))});
            if (!item) continue;
            seCom::dispatchPtrT window = seCom::queryDispatch(item, SolidEdgeFramework::IID_Window);
            if (window) visit(window.GetInterfacePtr());
        } catch (const _com_error&) {
        }
    }
}

}  // namespace

windowStateGuardC::windowStateGuardC(seCom::dispatchPtrT application) : application_(std::move(application)) {
    if (!application_) return;
    forEachWindow(application_, [&](IDispatch* window) {
        if (!seCom::toBool(seCom::get(window, did::window::Visible))) return;
        long handle = seCom::toLong(seCom::get(window, did::window::hWnd));
        long state = seCom::toLong(seCom::get(window, did::window::WindowState));
        // insert keeps the first state when two windows report the same handle.
        states_.insert({handle, state});
    });
}

void windowStateGuardC::apply() {
    // Nothing is restored without an Application or when no visible window was recorded.
    if (!application_ || states_.empty()) return;
    forEachWindow(application_, [&](IDispatch* window) {
        auto saved = states_.find(seCom::toLong(seCom::get(window, did::window::hWnd)));
        if (saved != states_.end()) seCom::put(window, did::window::WindowState, seCom::i4(saved->second));
    });
}
