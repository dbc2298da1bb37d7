// The out arguments of the add-ins' event sinks. Solid Edge reads, and
// frees, whatever an out argument holds when the sink returns, so a sink
// writes every one of them on every way out: a null text, 0 or false where
// it has no answer.
#pragma once

#include <windows.h>
#include <oleauto.h>

namespace sinkOut {

inline void clear(BSTR* text) {
    if (text) *text = nullptr;
}
inline void clear(long* number) {
    if (number) *number = 0;
}
inline void clear(VARIANT_BOOL* flag) {
    if (flag) *flag = VARIANT_FALSE;
}
// Clears each argument (before the sink starts its work).
template <class... T>
void clearAll(T*... outs) {
    (clear(outs), ...);
}

// Frees a text the sink has written and clears it: a sink that gives no
// answer hands nothing back.
inline void drop(BSTR* text) {
    if (!text) return;
    SysFreeString(*text);
    *text = nullptr;
}

// The answer of an event the sink does not handle: every out argument
// cleared, E_NOTIMPL.
template <class... T>
HRESULT notHandled(T*... outs) {
    clearAll(outs...);
    return E_NOTIMPL;
}

}  // namespace sinkOut
