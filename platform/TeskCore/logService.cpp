// The log service of the core library stand-in. Channel levels come from the
// test configuration (tcTestLogSetLevel); records are kept in memory with
// channel, level, source file, signature, line and text, for the tests to
// read back.
#include <windows.h>

#include <deque>
#include <map>
#include <mutex>
#include <string>

#include "services.h"
#include "standin/testRecords.h"

namespace teskcore {

namespace {

struct storedRecordS {
    std::string channel;
    unsigned level = 0;
    std::string sourceFile;
    std::string signature;
    int line = 0;
    std::string text;
};

// Collects the UTF-8 text of a string cell.
class textCollectorC : public mzIByteReceiver {
public:
    unsigned QueryInterface(const mzIIDS& id, mzIUnknown** cell) override {
        if (!cell) return 1;
        if (id.equalsName("mzIUnknown") || id.equalsName("mzIByteReceiver")) {
            if (*cell) (*cell)->Release();
            *cell = this;
            return 0;
        }
        return 1;
    }
    int AddRef() override { return 1; }
    int Release() override { return 1; }
    unsigned receive(const char* chars, int count) override {
        if (chars && count > 0) text.append(chars, size_t(count));
        return 0;
    }
    std::string text;
};

std::string textOfCell(const mzStringCellS* cell) {
    textCollectorC collector;
    if (cell && cell->handle) theStringService()->writeBytesForCheck(cell->handle, &collector);
    return collector.text;
}

// Channels not configured receive nothing.
constexpr int kSilent = 100001;

class logServiceC : public staticServiceT<mzILogService> {
public:
    logServiceC() : staticServiceT<mzILogService>("mzILogService") {}

    unsigned fetchLevel(logChannelS* channel) override {
        if (!channel) return 1;
        std::lock_guard<std::mutex> hold(lock_);
        ++fetches_;
        channel->level = levelOf(channel->name);
        return 0;
    }

    unsigned writeArgs(logChannelS* channel, unsigned level, const char* sourceFile, const char* signature, int line,
                       const void*, const void*, const void*, const void*) override {
        return store(channel, level, sourceFile, signature, line, std::string());
    }

    unsigned write(logChannelS* channel, unsigned level, const char* sourceFile, const char* signature, int line,
                   const mzStringCellS* text) override {
        return store(channel, level, sourceFile, signature, line, textOfCell(text));
    }

    unsigned reserved6() override { return 0; }
    unsigned reserved7() override { return 0; }
    unsigned reserved8() override { return 0; }
    unsigned reserved9() override { return 0; }
    unsigned reserved10() override { return 0; }

    unsigned releaseChannel(logChannelS* channel) override {
        if (!channel) return 1;
        std::lock_guard<std::mutex> hold(lock_);
        ++releases_;
        return 0;
    }

    void setLevel(const char* channel, int level) {
        std::lock_guard<std::mutex> hold(lock_);
        if (channel)
            levels_[channel] = level;
        else
            defaultLevel_ = level;
    }
    int recordCount() {
        std::lock_guard<std::mutex> hold(lock_);
        return int(records_.size());
    }
    int record(int index, tcLogRecordS* out) {
        std::lock_guard<std::mutex> hold(lock_);
        if (!out || index < 0 || size_t(index) >= records_.size()) return 1;
        const storedRecordS& r = records_[size_t(index)];
        *out = {r.channel.c_str(), r.level, r.sourceFile.c_str(), r.signature.c_str(), r.line, r.text.c_str()};
        return 0;
    }
    void clear() {
        std::lock_guard<std::mutex> hold(lock_);
        records_.clear();
    }
    int counter(const char* which) {
        std::lock_guard<std::mutex> hold(lock_);
        std::string w = which ? which : "";
        if (w == "fetches") return fetches_;
        if (w == "releases") return releases_;
        return -1;
    }

private:
    int levelOf(const char* name) const {
        if (!name) return defaultLevel_;
        auto found = levels_.find(name);
        return found == levels_.end() ? defaultLevel_ : found->second;
    }

    unsigned store(logChannelS* channel, unsigned level, const char* sourceFile, const char* signature, int line,
                   std::string text) {
        storedRecordS r;
        r.channel = channel && channel->name ? channel->name : "";
        r.level = level;
        r.sourceFile = sourceFile ? sourceFile : "";
        r.signature = signature ? signature : "";
        r.line = line;
        r.text = std::move(text);
        std::lock_guard<std::mutex> hold(lock_);
        records_.push_back(std::move(r));
        return 0;
    }

    std::mutex lock_;
    std::map<std::string, int> levels_;
    int defaultLevel_ = kSilent;
    std::deque<storedRecordS> records_;
    int fetches_ = 0;
    int releases_ = 0;
};

logServiceC& logService() {
    static logServiceC* service = new logServiceC();  // lives until the process ends
    return *service;
}

}  // namespace

mzILogService* theLogService() { return &logService(); }

}  // namespace teskcore

using teskcore::logService;

// Test instrumentation of the log service.
extern "C" {

// The level the service answers for the channel from now on (a null channel
// sets the level of every channel not named; initially 100001, nothing).
__declspec(dllexport) void tcTestLogSetLevel(const char* channel, int level) { logService().setLevel(channel, level); }
__declspec(dllexport) int tcTestLogRecordCount() { return logService().recordCount(); }
// 0 and the record at index (texts valid until tcTestLogClear); 1 when there is none.
__declspec(dllexport) int tcTestLogRecord(int index, tcLogRecordS* out) {
    return logService().record(index, out);
}
__declspec(dllexport) void tcTestLogClear() { logService().clear(); }
// "fetches" or "releases": how often the service was asked for a level or
// told to forget a channel.
__declspec(dllexport) int tcTestLogCounter(const char* which) { return logService().counter(which); }

}  // extern "C"
