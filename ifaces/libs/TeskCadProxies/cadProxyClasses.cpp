// The table of the library's scripting classes.
#include "cadProxyClasses.h"

#include <iterator>

#include "cadDialog.h"
#include "cadDialogCallback.h"
#include "cadDialogManager.h"
#include "cadProxyInfo.h"
#include "cadStartInfo.h"

namespace TeskCadProxies {

const cadProxyClassInfoF* cadProxyClassInfoGetters(std::size_t* count) {
    static const cadProxyClassInfoF getters[] = {
        &cadDialogManagerC::classInfo, &cadDialogC::classInfo,    &cadDialogCallbackC::classInfo,
        &cadStartInfoC::classInfo,     &cadProxyInfoC::classInfo,
    };
    if (count) *count = std::size(getters);
    return getters;
}

}  // namespace TeskCadProxies
