// A face of any kind but a plane, a cylinder or a cone: only the face operations.
#pragma once

#include "cadFace.h"

namespace TeskCadProxies {

class cadUnknownFaceC : public familyInterfaceT<cadUnknownFaceC, cadFaceC> {
public:
    static const proxyClassInfoS& classInfo();
};

template <class T = cadUnknownFaceC>
class cadUnknownFaceVBST : public cadFaceVBST<T> {
public:
    using cadFaceVBST<T>::cadFaceVBST;
};

// Null for null, the native unknown face itself, else a new wrapper; no type is
// asked.
template <>
ProxyPtrT<cadUnknownFaceC> proxyFromDispatch<cadUnknownFaceC>(const mzIDispatchC& dispatch);

}  // namespace TeskCadProxies
