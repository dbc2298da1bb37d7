#include "reader.h"

#include "TeskCadCommLog.h"
#include "m3dNesting.h"

namespace {

// The source file, signatures and lines under which the reader's records go.
const char* const kSourceFile = "libs\\TeskMetaApi\\metaread\\reader";
const char* const kExecuteSignature = "void __cdecl metaReaderC::execute(class metaTreePtrT,void *)";
const char* const kExeNodeSignature = "void __cdecl metaReaderC::exeNode(class metaTreePtrT,void *,int)";
constexpr int kExecuteLine = 61;
constexpr int kExeNodeLine = 75;
constexpr int kExeNodeStartLine = 94;
constexpr int kExeNodeEndLine = 100;

void logDispatch(const char* what, int line, const mzComStringC& key, uint32_t location) {
    logChannelS& channel = codetrackChannel();
    if (!logChannelAllows(channel, logLevelInfo)) return;
    mzComStringC text = mzComStringC(what) + key + "' at location " + mzComStringC::number(unsigned(location), 10);
    logChannelWrite(channel, logLevelInfo, kSourceFile, kExeNodeSignature, line, text);
}

}  // namespace

metaApiErrorC::metaApiErrorC(const mzComStringC& message) : std::runtime_error(message.toStdString()) {}

metaReaderC::metaReaderC(int ownsHandlers) : ownsHandlers_(ownsHandlers) {}

metaReaderC::~metaReaderC() {
    if (ownsHandlers_)
        for (uint64_t i = 0; i < handlers_.size(); ++i) delete handlers_[i];
    handlers_.clear();
}

void metaReaderC::addHandler(metaComC* handler) {
    if (handler) handlers_.pushBack(handler);
}

void metaReaderC::checkLocation(metaTreePtrT node) {
    uint32_t location = metaTreeGetLocation(node);
    if (location == location_) return;
    location_ = location;
    locationChanged(location);
}

void metaReaderC::execute(metaTreePtrT root, void* data) {
    logTracedFrameT(kSourceFile, kExecuteSignature, kExecuteLine, "execute(root,data)", logLevelTrace,
                    [&] { runExecute(root, data); });
}

void metaReaderC::exeNode(metaTreePtrT node, void* data, int forceClass) {
    logTracedFrameT(kSourceFile, kExeNodeSignature, kExeNodeLine, "exeNode(node,data,forceClass)", logLevelTrace,
                    [&] { runExeNode(node, data, forceClass); });
}

void metaReaderC::runExecute(metaTreePtrT root, void* data) {
    if (!root) throw metaApiErrorC(mzComStringC("Run to empty Node"));
    for (metaTreePtrT node = root; node; node = node.getNext()) exeNode(node, data, 0);
}

void metaReaderC::runExeNode(metaTreePtrT node, void* data, int forceClass) {
    if (!node) throw metaApiErrorC(mzComStringC("Exe to a NULL node"));
    // Handlers call back for the nodes nested in theirs, so the reader
    // recurses as deep as the tree: a guard bounds the walk (the first
    // dispatch measures the node's nesting before any handler builds
    // anything), and a tree refused ends the walk with the reader's error.
    // The walk is a dispatch: what the handlers run are passes of their
    // own, whose stop the handlers see in those passes' answers.
    m3dNestingGuardC nesting(node, "metaReaderC::exeNode", m3dNestingPassE::dispatch);
    if (!nesting.measureFirst())
        throw metaApiErrorC(mzComStringC("the tree nests deeper than the reader follows at: ") +
                            (metaTreeHasKey(node) ? node.getKey() : mzComStringC()));
    checkLocation(node);
    if (!metaTreeHasKey(node)) throw metaApiErrorC(mzComStringC("non name token"));
    mzComStringC key = node.getKey();
    metaComC* handler = nullptr;
    for (uint64_t i = 0; i < handlers_.size() && !handler; ++i)
        if (handlers_[i]->key == key) handler = handlers_[i];
    if (!handler) {
        if (forceClass) throw metaApiErrorC(mzComStringC("unknown commando:") + key);
        return;
    }
    logDispatch("ExeNode Start Name '", kExeNodeStartLine, key, location_);
    handler->execute(*this, node.getFirstChild(), data);
    logDispatch("ExeNode End Name '", kExeNodeEndLine, key, location_);
}
