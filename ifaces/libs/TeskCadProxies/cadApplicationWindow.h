// The CAD application's main window; it adds nothing to a window.
#pragma once

#include "cadWindow.h"

namespace TeskCadProxies {

class cadApplicationWindowC : public familyInterfaceT<cadApplicationWindowC, cadWindowC> {
public:
    static const proxyClassInfoS& classInfo();
};

template <class T = cadApplicationWindowC>
class cadApplicationWindowVBST : public cadWindowVBST<T> {
public:
    using cadWindowVBST<T>::cadWindowVBST;
    mzIDispatchC GetDispatch() override { return this->dispatch_; }
};

// Null for null, the native application window itself, else a new wrapper.
template <>
ProxyPtrT<cadApplicationWindowC> proxyFromDispatch<cadApplicationWindowC>(const mzIDispatchC& dispatch);

}  // namespace TeskCadProxies
