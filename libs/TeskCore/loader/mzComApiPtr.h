// Module-wide holders of engine objects: a server-state event of priority 0
// and a dispatch client in one object. A holder kept in a module-wide
// variable releases its object when the server stops, while the engine still
// runs, instead of at unload after the engine is gone. What it is given after
// the stop stays until its destructor.
//
//   static TeskCadComm::mzComApiPtrT<mzIDispatchC> menu;
//   menu = mzIDispatchC::createComponent("iface.menuservice", 0);
//   menu.invoke("Open", mzComStringC("Main"));
//
// Code that uses it links the dispatch client (velarix_loader).
#pragma once

#include <type_traits>

#include "mzComDispatch.h"
#include "mzComServerState.h"

namespace TeskCadComm {

template <class T>
class mzComApiPtrT : public mzComServerStateEventC, public T {
public:
    // Every constructor links the event with priority 0 and, as its last
    // step, runs serverInit when the server already runs (which does nothing).
    mzComApiPtrT() : mzComServerStateEventC(0), T() { initIfServerRunning(); }
    mzComApiPtrT(const mzComPtrT<mzIDispatch>& dispatch)
        requires(!std::is_same_v<T, mzComPtrT<mzIDispatch>>)
        : mzComServerStateEventC(0), T(dispatch) {
        initIfServerRunning();
    }
    mzComApiPtrT(const T& held) : mzComServerStateEventC(0), T(held) { initIfServerRunning(); }
    mzComApiPtrT(const mzComApiPtrT& other) : mzComServerStateEventC(0), T(static_cast<const T&>(other)) {
        initIfServerRunning();
    }
    // Releases the held object; the event is unlinked after it.
    ~mzComApiPtrT() override { T::release(); }

    // Assignment changes only the held object; the event stays where it is
    // in the list.
    mzComApiPtrT& operator=(const mzComApiPtrT& other) {
        T::operator=(static_cast<const T&>(other));
        return *this;
    }
    mzComApiPtrT& operator=(const T& held) {
        T::operator=(held);
        return *this;
    }
    mzComApiPtrT& operator=(const mzComPtrT<mzIDispatch>& dispatch)
        requires(!std::is_same_v<T, mzComPtrT<mzIDispatch>>)
    {
        T::operator=(dispatch);
        return *this;
    }

    unsigned serverInit() override { return 0; }
    // Empties the holder while the engine still runs.
    unsigned serverDone() override {
        T::release();
        return 0;
    }
};

}  // namespace TeskCadComm
