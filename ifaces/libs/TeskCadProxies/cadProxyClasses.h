// The scripting classes of the library, as a table of their class-info
// getters. Referring to the table keeps every class unit, and with it its
// registrar, in a module that links the library.
#pragma once

#include <cstddef>

#include "proxyClassInfo.h"

namespace TeskCadProxies {

typedef const proxyClassInfoS& (*cadProxyClassInfoF)();

// The getters in a fixed order; their number into count (when not null).
const cadProxyClassInfoF* cadProxyClassInfoGetters(std::size_t* count);

}  // namespace TeskCadProxies
