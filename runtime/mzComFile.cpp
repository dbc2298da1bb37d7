// mzComFileC: every operation is one call of the core library's file service.
#include "mzComFile.h"

#include "startupLoader.h"

namespace {

// Bound by its export name on first use, for every operation of this file.
coreServiceT<mzIFileService> fileServiceAccess("getFileService");

template <class OpF>
unsigned callFileService(OpF&& op) {
    return fileServiceAccess.call(op);
}

}  // namespace

mzIFileService* mzComFileService() { return fileServiceAccess.get(); }

mzComFileC::mzComFileC() : handle_(nullptr) {
    // handle_ is already null here, so it stays null when the service call does not fill it.
    callFileService([&](mzIFileService* s) { return s->createEmpty(&handle_); });
}

mzComFileC::mzComFileC(const mzComStringC& name) : handle_(nullptr) {
    callFileService([&](mzIFileService* s) { return s->createFromName(name.cell(), &handle_); });
}

mzComFileC& mzComFileC::operator=(mzComFileC&& other) noexcept {
    if (this == &other) return *this;
    mzFileH old = handle_;
    handle_ = other.handle_;
    other.handle_ = nullptr;
    // The old handle goes back only after both members are updated, so this object and other never
    // share a handle.
    if (old) callFileService([&](mzIFileService* s) { return s->release(&old); });
    return *this;
}

mzComFileC::~mzComFileC() {
    // The service receives the handle's address, and the handle is handed back even when it is
    // null.
    callFileService([&](mzIFileService* s) { return s->release(&handle_); });
}

bool mzComFileC::exists() const {
    // result starts at 0, so an absent or failing service reads as false; the same holds for open,
    // isOpen and atEnd.
    uint8_t result = 0;
    callFileService([&](mzIFileService* s) { return s->exists(handle_, &result); });
    return result != 0;
}

bool mzComFileC::open(unsigned mode) {
    uint8_t result = 0;
    callFileService([&](mzIFileService* s) { return s->open(mode, handle_, &result); });
    return result != 0;
}

unsigned mzComFileC::close() {
    return callFileService([&](mzIFileService* s) { return s->close(handle_); });
}

bool mzComFileC::isOpen() const {
    uint8_t result = 0;
    callFileService([&](mzIFileService* s) { return s->isOpen(handle_, &result); });
    return result != 0;
}

bool mzComFileC::atEnd() const {
    uint8_t result = 0;
    callFileService([&](mzIFileService* s) { return s->atEnd(handle_, &result); });
    return result != 0;
}
