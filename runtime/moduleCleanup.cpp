// Cleanup of one module's registrations: its cleanup entries and the
// thread-local values of its slots.
#include "baseRuntime.h"
#include "moduleRegistry.h"
#include "threadSlots.h"

namespace {

bool liesInModule(globalCleanupFn callback, void* context) {
    const std::wstring& path = *static_cast<const std::wstring*>(context);
    return moduleFilePathOf(reinterpret_cast<const void*>(callback)) == path;
}

}  // namespace

void runModuleCleanups(const void* codeAddress) {
    std::wstring path = moduleFilePathOf(codeAddress);
    baselog_global_cleanup(path.c_str());
    // An address outside every module selects nothing.
    if (path.empty()) return;
    runSelectedGlobalCleanups(&liesInModule, &path);
    if (mzTlsGlobal::state() == mzTlsGlobal::ready) mzTlsGlobal::instance()->cleanupModule(path);
}
