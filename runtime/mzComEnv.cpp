// mzComEnvC: every operation is one call of the core library's environment
// service.
#include "mzComEnv.h"

#include "startupLoader.h"

namespace {

// The environment service is bound through the name "getEnvService"; every operation below goes
// through this one accessor.
coreServiceT<mzIEnvService> envServiceAccess("getEnvService");

template <class OpF>
unsigned callEnvService(OpF&& op) {
    return envServiceAccess.call(op);
}

}  // namespace

mzIEnvService* mzComEnvService() { return envServiceAccess.get(); }

mzComEnvC::mzComEnvC(const wchar_t* block) : handle_(nullptr) {
    // handle_ starts null, so it stays null if create never runs.
    callEnvService([&](mzIEnvService* s) { return s->create(block, &handle_); });
}

mzComEnvC& mzComEnvC::operator=(mzComEnvC&& other) noexcept {
    // Without this guard a self-move would release the handle it still owns.
    if (this == &other) return *this;
    mzEnvH old = handle_;
    handle_ = other.handle_;
    other.handle_ = nullptr;
    // The old handle is released only after the new one is taken over.
    if (old) callEnvService([&](mzIEnvService* s) { return s->release(old); });
    return *this;
}

mzComEnvC::~mzComEnvC() {
    callEnvService([&](mzIEnvService* s) { return s->release(handle_); });
    handle_ = nullptr;
}

unsigned mzComEnvC::lookup(const mzComStringC& name, mzComStringC& value) const {
    return callEnvService([&](mzIEnvService* s) { return s->lookup(handle_, name.cell(), value.cell()); });
}

bool mzComEnvC::hasEntry(bool nonEmpty, unsigned index) const {
    // Starts at 0, so a call that never runs or writes nothing answers false.
    uint8_t result = 0;
    callEnvService([&](mzIEnvService* s) { return s->hasEntry(handle_, nonEmpty ? 1 : 0, index, &result); });
    return result != 0;
}
