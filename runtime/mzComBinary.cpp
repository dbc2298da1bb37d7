// mzComBinaryC: every operation is one call of the core library's binary
// service.
#include "mzComBinary.h"

#include "startupLoader.h"

namespace {

// One binding of the binary service shared by every mzComBinaryC. Each method hands it a lambda
// that makes exactly one service call, and the constructors pass the address of handle_ as the out
// cell that the service fills.
coreServiceT<mzIBinaryService> binaryServiceAccess("getBinaryService");

}  // namespace

mzIBinaryService* mzComBinaryService() { return binaryServiceAccess.get(); }

mzComBinaryC::mzComBinaryC() : handle_(nullptr) {
    // handle_ is set to null before the call, so the destructor still has a defined handle to hand
    // back if the service does not fill the cell.
    binaryServiceAccess.call([&](mzIBinaryService* s) { return s->createEmpty(&handle_); });
}

mzComBinaryC::mzComBinaryC(const mzComBinaryC& other) : handle_(nullptr) {
    binaryServiceAccess.call([&](mzIBinaryService* s) { return s->createCopy(other.handle_, &handle_); });
}

mzComBinaryC::mzComBinaryC(const void* data, unsigned count) : handle_(nullptr) {
    binaryServiceAccess.call([&](mzIBinaryService* s) { return s->createFromBytes(data, count, &handle_); });
}

mzComBinaryC::~mzComBinaryC() {
    binaryServiceAccess.call([&](mzIBinaryService* s) { return s->release(&handle_); });
}

mzComBinaryC& mzComBinaryC::operator=(const mzComBinaryC& other) {
    // Returning early on self-assignment keeps the service from being given the same handle as
    // both target and source.
    if (this == &other) return *this;
    // handle_ is null only after a move or after adopting a null handle. assign then has no
    // target, so createCopy makes a new one instead.
    if (handle_) {
        binaryServiceAccess.call([&](mzIBinaryService* s) { return s->assign(handle_, other.handle_); });
    } else {
        // A moved-from value gets a handle of its own again.
        binaryServiceAccess.call([&](mzIBinaryService* s) { return s->createCopy(other.handle_, &handle_); });
    }
    return *this;
}

mzComBinaryC& mzComBinaryC::operator=(mzComBinaryC&& other) noexcept {
    if (this == &other) return *this;
    // The old handle is released only after this value has taken other's handle and other has been
    // left null. other's destructor then hands back null, and each handle is released exactly
    // once.
    mzBinH old = handle_;
    handle_ = other.handle_;
    other.handle_ = nullptr;
    if (old) binaryServiceAccess.call([&](mzIBinaryService* s) { return s->release(&old); });
    return *this;
}

mzComBinaryC mzComBinaryC::adoptHandle(mzBinH handle) noexcept {
    // The tag constructor makes no service call. A createEmpty here would make a handle that the
    // next line would overwrite.
    mzComBinaryC value{adoptTag{}};
    value.handle_ = handle;
    return value;
}

unsigned mzComBinaryC::size() const {
    // n starts at 0, so size() returns 0 if the service does not write it.
    unsigned n = 0;
    binaryServiceAccess.call([&](mzIBinaryService* s) { return s->size(handle_, &n); });
    return n;
}

unsigned mzComBinaryC::setData(const void* data, unsigned count) {
    return binaryServiceAccess.call([&](mzIBinaryService* s) { return s->setData(handle_, data, count); });
}

const void* mzComBinaryC::data() const {
    const void* p = nullptr;
    binaryServiceAccess.call([&](mzIBinaryService* s) { return s->data(handle_, &p); });
    return p;
}
