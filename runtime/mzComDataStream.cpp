// mzComDataStreamC: every operation is one call of the core library's data
// stream service.
#include "mzComDataStream.h"

#include "startupLoader.h"

namespace {

// One binding of the data stream service shared by every mzComDataStreamC in this file.
coreServiceT<mzIDataStreamService> streamServiceAccess("getDataStreamService");

// Every method in this file goes through this helper and discards the returned code. Failed reads
// show only through isOk().
template <class OpF>
unsigned callStreamService(OpF&& op) {
    return streamServiceAccess.call(op);
}

}  // namespace

mzIDataStreamService* mzComDataStreamService() { return streamServiceAccess.get(); }

mzComDataStreamC::mzComDataStreamC() : handle_(nullptr) {
    callStreamService([&](mzIDataStreamService* s) { return s->createEmpty(&handle_); });
}

mzComDataStreamC::mzComDataStreamC(const mzComBinaryC& content) : handle_(nullptr) {
    // The service gets the handle of content rather than its bytes, and the new stream gets a
    // handle of its own in handle_.
    callStreamService([&](mzIDataStreamService* s) { return s->createOver(content.handle(), &handle_); });
}

mzComDataStreamC& mzComDataStreamC::operator=(mzComDataStreamC&& other) noexcept {
    // Same order as a move of a binary value. The old handle is released only after the swap, so
    // other is left null and each handle is released once.
    if (this == &other) return *this;
    mzStreamH old = handle_;
    handle_ = other.handle_;
    other.handle_ = nullptr;
    if (old) callStreamService([&](mzIDataStreamService* s) { return s->release(&old); });
    return *this;
}

mzComDataStreamC::~mzComDataStreamC() {
    // The destructor hands back whatever handle_ holds, including the null left behind by a move.
    callStreamService([&](mzIDataStreamService* s) { return s->release(&handle_); });
}

mzComBinaryC mzComDataStreamC::content() const {
    // h stays null if the service gives no handle.
    mzBinH h = nullptr;
    callStreamService([&](mzIDataStreamService* s) { return s->content(handle_, &h); });
    // With no handle from the service, a default-constructed value is returned instead of adopting
    // null, so the caller gets a value whose handle comes from createEmpty.
    if (!h) return mzComBinaryC();
    // The out handle already belongs to the caller. adoptHandle takes it over without another
    // copy, and the returned value's destructor releases it once.
    return mzComBinaryC::adoptHandle(h);
}

mzComDataStreamC& mzComDataStreamC::operator>>(mzComStringC& value) {
    // The service reads into the handle that value already holds, so the caller's object keeps its
    // handle and only its content changes. The same holds for the binary and path reads below.
    callStreamService([&](mzIDataStreamService* s) { return s->readString(handle_, value.handle()); });
    return *this;
}
mzComDataStreamC& mzComDataStreamC::operator<<(const mzComStringC& value) {
    callStreamService([&](mzIDataStreamService* s) { return s->writeString(handle_, value.handle()); });
    return *this;
}
mzComDataStreamC& mzComDataStreamC::operator>>(mzComBinaryC& value) {
    callStreamService([&](mzIDataStreamService* s) { return s->readBinary(handle_, value.handle()); });
    return *this;
}
mzComDataStreamC& mzComDataStreamC::operator<<(const mzComBinaryC& value) {
    callStreamService([&](mzIDataStreamService* s) { return s->writeBinary(handle_, value.handle()); });
    return *this;
}
mzComDataStreamC& mzComDataStreamC::operator>>(mzComPathC& value) {
    callStreamService([&](mzIDataStreamService* s) { return s->readPath(handle_, value.handle()); });
    return *this;
}
mzComDataStreamC& mzComDataStreamC::operator<<(const mzComPathC& value) {
    callStreamService([&](mzIDataStreamService* s) { return s->writePath(handle_, value.handle()); });
    return *this;
}

mzComDataStreamC& mzComDataStreamC::operator>>(int32_t& value) {
    callStreamService([&](mzIDataStreamService* s) { return s->readInt(handle_, &value); });
    return *this;
}
mzComDataStreamC& mzComDataStreamC::operator<<(int32_t value) {
    // Numbers are passed by address in both directions. For writes, this is the address of the
    // by-value parameter, which is valid only for the duration of this call.
    callStreamService([&](mzIDataStreamService* s) { return s->writeInt(handle_, &value); });
    return *this;
}
mzComDataStreamC& mzComDataStreamC::operator>>(uint32_t& value) {
    callStreamService([&](mzIDataStreamService* s) { return s->readUInt(handle_, &value); });
    return *this;
}
mzComDataStreamC& mzComDataStreamC::operator<<(uint32_t value) {
    callStreamService([&](mzIDataStreamService* s) { return s->writeUInt(handle_, &value); });
    return *this;
}
mzComDataStreamC& mzComDataStreamC::operator>>(int64_t& value) {
    callStreamService([&](mzIDataStreamService* s) { return s->readInt64(handle_, &value); });
    return *this;
}
mzComDataStreamC& mzComDataStreamC::operator<<(int64_t value) {
    callStreamService([&](mzIDataStreamService* s) { return s->writeInt64(handle_, &value); });
    return *this;
}
mzComDataStreamC& mzComDataStreamC::operator>>(bool& value) {
    callStreamService([&](mzIDataStreamService* s) { return s->readBool(handle_, &value); });
    return *this;
}
mzComDataStreamC& mzComDataStreamC::operator<<(bool value) {
    callStreamService([&](mzIDataStreamService* s) { return s->writeBool(handle_, &value); });
    return *this;
}
mzComDataStreamC& mzComDataStreamC::operator>>(double& value) {
    callStreamService([&](mzIDataStreamService* s) { return s->readDouble(handle_, &value); });
    return *this;
}
mzComDataStreamC& mzComDataStreamC::operator<<(double value) {
    callStreamService([&](mzIDataStreamService* s) { return s->writeDouble(handle_, &value); });
    return *this;
}

bool mzComDataStreamC::isOk() const {
    // ok starts at 0, so a service that does not write it gives false. Any nonzero byte counts as
    // true; for example, 2 gives true.
    uint8_t ok = 0;
    callStreamService([&](mzIDataStreamService* s) { return s->isOk(handle_, &ok); });
    return ok != 0;
}
bool mzComDataStreamC::atEnd() const {
    // Works like isOk: end starts at 0, and any nonzero byte from the service gives true.
    uint8_t end = 0;
    callStreamService([&](mzIDataStreamService* s) { return s->atEnd(handle_, &end); });
    return end != 0;
}
bool mzComDataStreamC::isEmpty() const {
    uint8_t empty = 0;
    callStreamService([&](mzIDataStreamService* s) { return s->isEmpty(handle_, &empty); });
    return empty != 0;
}
