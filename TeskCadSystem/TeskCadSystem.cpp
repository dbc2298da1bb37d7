// The file and path functions of TeskCadSystem over the path value, the
// resolver service and the string service of the core library.
#include "TeskCadSystem.h"

#include "moduleRegistry.h"
#include "mzComLog.h"
#include "mzComPath.h"
#include "startupLoader.h"
#include "tesk/resolverService.h"

namespace TeskCadSystem {

namespace {

const char* const kSourceFile = "TeskCadSystem\\TeskCadSystem";
constexpr int kTraceLevel = logLevelTrace;

coreServiceT<mzIResolverService> resolverServiceAccess("getResolverService");

// Writes the trace built by makeText when the channel lets a record of level
// 5000 through; otherwise no text is built.
template <class TextF>
void trace(const char* signature, int line, TextF&& makeText) {
    if (!logChannelAllows(logChannelCodetrack, kTraceLevel)) return;
    logChannelWrite(logChannelCodetrack, kTraceLevel, kSourceFile, signature, line, makeText());
}

mzComStringC resultText(bool result) { return mzComStringC::number(result ? 1 : 0, 10); }

}  // namespace

bool fileExists(const mzComStringC& path) {
    mzComPathC p(path);
    bool result = p.exists() && p.isFile();
    trace("bool __cdecl TeskCadSystem::fileExists(const class mzComStringC &)", __LINE__,
          [&] { return "FileExists:" + path + "=" + resultText(result); });
    return result;
}

bool pathExists(const mzComStringC& path) {
    mzComPathC p(path);
    bool result = p.exists() && p.isDirectory();
    trace("bool __cdecl TeskCadSystem::pathExists(const class mzComStringC &)", __LINE__,
          [&] { return "PathExists:" + path + "=" + resultText(result); });
    return result;
}

bool copyFile(const mzComStringC& source, const mzComStringC& target) {
    bool result = mzComPathC(source).copyTo(target);
    trace("bool __cdecl TeskCadSystem::copyFile(const class mzComStringC &,const class mzComStringC &)", __LINE__,
          [&] { return "CopyFile:" + source + "->" + target + "=" + resultText(result); });
    return result;
}

bool deleteFile(const mzComStringC& file) {
    bool result = mzComPathC(file).remove();
    trace("bool __cdecl TeskCadSystem::deleteFile(const class mzComStringC &)", __LINE__,
          [&] { return "deleteFile:" + file + "=" + resultText(result); });
    return result;
}

mzComStringC currentModulName() {
    mzComStringC name(currentModuleFileName());
    trace("class mzComStringC __cdecl TeskCadSystem::currentModulName(void)", __LINE__,
          [&] { return "CurrentModulName=" + name; });
    return name;
}

mzComStringC currentModulPath() {
    mzComStringC path(currentModuleFilePath());
    trace("class mzComStringC __cdecl TeskCadSystem::currentModulPath(void)", __LINE__,
          [&] { return "CurrentModulPath=" + path; });
    return path;
}

mzComStringC resolveEnvironment(const mzComStringC& text) {
    const char* signature = "class mzComStringC __cdecl TeskCadSystem::resolveEnvironment(const class mzComStringC &)";
    trace(signature, __LINE__, [&] { return "Resolve Input =" + text; });
    mzComStringC result("");
    resolverServiceAccess.call(
        [&](mzIResolverService* s) { return s->resolve(text.cell(), result.cell(), mzResolveAllSources); });
    trace(signature, __LINE__, [&] { return "Resolve Output=" + result; });
    return result;
}

mzComStringC translateString(const mzComStringC& text) {
    // The context is computed once per process (the initialisation of a
    // function-local static is safe under concurrent first calls). It is
    // never destroyed: a destructor at unload would call into the core
    // library, which may be gone by then.
    static const mzComStringC* const context = new mzComStringC(currentModulName());
    mzComStringC result = text.translate(*context);
    trace("class mzComStringC __cdecl TeskCadSystem::translateString(const class mzComStringC &)", __LINE__,
          [&] { return "Translate '" + text + "'->'" + result + "'"; });
    return result;
}

}  // namespace TeskCadSystem
