// mzComTextStreamC: every operation is one call of the core library's text
// stream service.
#include "mzComTextStream.h"

#include "startupLoader.h"

namespace {

// Looks up the text stream service by the name the core library exports it under; every method
// below reaches the service only through this accessor.
coreServiceT<mzITextStreamService> textStreamServiceAccess("getTextStreamService");

// Runs op with the bound service and passes its code on; most stream methods drop that code and
// report through their out values instead.
template <class OpF>
unsigned callTextStreamService(OpF&& op) {
    return textStreamServiceAccess.call(op);
}

}  // namespace

mzITextStreamService* mzComTextStreamService() { return textStreamServiceAccess.get(); }

mzComTextStreamC::mzComTextStreamC(const mzComStringC& text) : handle_(nullptr) {
    // handle_ starts null, so a stream the service does not create still has a defined handle for
    // the destructor and for moves.
    callTextStreamService([&](mzITextStreamService* s) { return s->createOver(text.handle(), &handle_); });
}

mzComTextStreamC& mzComTextStreamC::operator=(mzComTextStreamC&& other) noexcept {
    // Excluding self-move first matters, because otherwise the handle would be released and then
    // kept.
    if (this == &other) return *this;
    // The old handle is set aside and released only after this object holds the new one and the
    // source is nulled, matching the move constructor's moved-from state.
    mzTextStreamH old = handle_;
    handle_ = other.handle_;
    other.handle_ = nullptr;
    if (old) callTextStreamService([&](mzITextStreamService* s) { return s->release(&old); });
    return *this;
}

mzComTextStreamC::~mzComTextStreamC() { release(); }

unsigned mzComTextStreamC::release() {
    // The handle goes by address so that the service can write to it. The destructor calls this
    // whatever the handle is, null included.
    return callTextStreamService([&](mzITextStreamService* s) { return s->release(&handle_); });
}

unsigned mzComTextStreamC::write(const mzComStringC& text) {
    return callTextStreamService([&](mzITextStreamService* s) { return s->write(text.cell(), handle_); });
}

unsigned mzComTextStreamC::write(const char* text) {
    return callTextStreamService([&](mzITextStreamService* s) { return s->writeText(text, handle_); });
}

mzComStringC mzComTextStreamC::readLine(unsigned maxLength) {
    mzComStringC text;
    // The service writes the line into the cell of a fresh empty string, so a call that writes
    // nothing returns empty text.
    callTextStreamService([&](mzITextStreamService* s) { return s->readLine(maxLength, handle_, text.cell()); });
    return text;
}

mzComStringC mzComTextStreamC::readAll() {
    mzComStringC text;
    callTextStreamService([&](mzITextStreamService* s) { return s->readAll(handle_, text.cell()); });
    return text;
}

mzComStringC mzComTextStreamC::read(unsigned count) {
    mzComStringC text;
    callTextStreamService([&](mzITextStreamService* s) { return s->read(count, handle_, text.cell()); });
    return text;
}

unsigned mzComTextStreamC::remaining() const {
    unsigned n = 0;
    // n starts at 0, so a stream the service gives no answer for reports nothing left.
    callTextStreamService([&](mzITextStreamService* s) { return s->remaining(handle_, &n); });
    return n;
}

bool mzComTextStreamC::atEnd() const {
    // end starts at 1, so without an answer from the service the stream counts as finished and a
    // read-until-end loop stops.
    uint8_t end = 1;
    callTextStreamService([&](mzITextStreamService* s) { return s->atEnd(handle_, &end); });
    return end != 0;
}
