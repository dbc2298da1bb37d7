// mzComPathC: every operation is one call of the core library's path service,
// through its second interface where the class uses that one.
#include "mzComPath.h"

#include <cstdio>
#include <cstdlib>
#include <string>

#include "startupLoader.h"

namespace {

coreServiceT<mzIPathService> pathServiceAccess("getPathService");

template <class OpF>
unsigned callPathService(OpF&& op) {
    return pathServiceAccess.call(op);
}

// The second interface of the path service, asked for anew; empty when the
// service is not bound or does not answer it. Released by the caller's
// smart pointer at the end of its operation.
mzComPtrT<mzIPathService2> secondInterface() {
    mzComPtrT<mzIPathService2> second;
    if (mzIPathService* service = pathServiceAccess.get()) second.queryAssign(service);
    return second;
}

mzPathH newHandleFromText(const mzComStringC& text) {
    mzPathH h = nullptr;
    callPathService([&](mzIPathService* s) { return s->createFromText(text.cell(), &h); });
    return h;
}

// The runtime library's value of an environment variable, read wide (a
// folder name beyond the ANSI code page stays whole); an empty value counts
// as not set.
const wchar_t* environmentValue(const wchar_t* name) {
    const wchar_t* value = _wgetenv(name);
    return (value && *value) ? value : nullptr;
}

// A prefix for a name of the temporary directory: separators, drive colons
// and ".." would let it name a place outside that directory, so they become
// '_'.
std::wstring fileNamePart(std::wstring text) {
    for (wchar_t& c : text) {
        if (c == L'\\' || c == L'/' || c == L':') c = L'_';
    }
    for (size_t dots = text.find(L".."); dots != std::wstring::npos; dots = text.find(L".."))
        text.replace(dots, 2, L"__");
    return text;
}

}  // namespace

mzIPathService* mzComPathService() { return pathServiceAccess.get(); }

mzComPathC::mzComPathC() : handle_(newHandleFromText(mzComStringC())) {}

mzComPathC::mzComPathC(const mzComStringC& text) : handle_(newHandleFromText(text)) {}

mzComPathC::mzComPathC(const mzComPathC& other) : handle_(nullptr) {
    if (mzComPtrT<mzIPathService2> second = secondInterface()) {
        second->createCopy(other.handle_, &handle_);
    } else {
        handle_ = newHandleFromText(other.toString());
    }
}

mzComPathC::~mzComPathC() {
    // A null handle has nothing to hand back (a moved-from value, or one made
    // while the service was absent): no service call, so no fatal message.
    if (!handle_) return;
    if (mzComPtrT<mzIPathService2> second = secondInterface()) second->release(handle_);
    handle_ = nullptr;
}

mzComPathC& mzComPathC::operator=(const mzComPathC& other) {
    if (this == &other) return *this;
    if (mzComPtrT<mzIPathService2> second = secondInterface()) {
        if (handle_) {
            second->assign(handle_, other.handle_);
        } else {
            second->createCopy(other.handle_, &handle_);
        }
    } else {
        // Without the second interface the old handle cannot be handed back;
        // the service keeps it.
        handle_ = newHandleFromText(other.toString());
    }
    return *this;
}

mzComPathC& mzComPathC::operator=(mzComPathC&& other) noexcept {
    if (this == &other) return *this;
    mzPathH old = handle_;
    handle_ = other.handle_;
    other.handle_ = nullptr;
    if (old) {
        if (mzComPtrT<mzIPathService2> second = secondInterface()) second->release(old);
    }
    return *this;
}

mzComPathC mzComPathC::fromOutHandle(mzPathH handle) {
    // An operation that left no handle gives the empty path, which still has
    // a handle whenever the service is there.
    if (!handle) handle = newHandleFromText(mzComStringC());
    mzComPathC path{adoptTag{}};
    path.handle_ = handle;
    return path;
}

mzComPathC mzComPathC::operator+(const mzComStringC& relative) const {
    mzPathH h = nullptr;
    callPathService([&](mzIPathService* s) { return s->join(handle_, relative.cell(), &h); });
    return fromOutHandle(h);
}

mzComPathC mzComPathC::normalized() const {
    mzPathH h = nullptr;
    callPathService([&](mzIPathService* s) { return s->normalized(handle_, &h); });
    return fromOutHandle(h);
}

mzComPathC mzComPathC::directory() const {
    mzPathH h = nullptr;
    callPathService([&](mzIPathService* s) { return s->directory(handle_, &h); });
    return fromOutHandle(h);
}

bool mzComPathC::test(unsigned (mzIPathService::*op)(mzPathH, uint8_t*)) const {
    uint8_t result = 0;
    callPathService([&](mzIPathService* s) { return (s->*op)(handle_, &result); });
    return result != 0;
}

bool mzComPathC::exists() const { return test(&mzIPathService::exists); }
bool mzComPathC::isFile() const { return test(&mzIPathService::isFile); }
bool mzComPathC::isDirectory() const { return test(&mzIPathService::isDirectory); }
bool mzComPathC::isAbsolute() const { return test(&mzIPathService::isAbsolute); }
bool mzComPathC::isReadOnly() const { return test(&mzIPathService::isReadOnly); }
bool mzComPathC::makeDirectory() const { return test(&mzIPathService::makeDirectory); }
bool mzComPathC::remove() const { return test(&mzIPathService::removeFile); }

bool mzComPathC::copyTo(const mzComStringC& target) const {
    uint8_t result = 0;
    callPathService([&](mzIPathService* s) { return s->copyTo(handle_, target.cell(), &result); });
    return result != 0;
}

mzComStringC mzComPathC::textOf(unsigned (mzIPathService::*op)(mzPathH, mzStringCellS*)) const {
    mzComStringC text;
    callPathService([&](mzIPathService* s) { return (s->*op)(handle_, text.cell()); });
    return text;
}

mzComStringC mzComPathC::toString() const { return textOf(&mzIPathService::text); }
mzComStringC mzComPathC::extension() const { return textOf(&mzIPathService::extension); }
mzComStringC mzComPathC::fileName() const { return textOf(&mzIPathService::fileName); }
mzComStringC mzComPathC::baseName() const { return textOf(&mzIPathService::baseName); }

unsigned mzComPathC::setExtension(const mzComStringC& extension) {
    return callPathService([&](mzIPathService* s) { return s->setExtension(handle_, extension.cell()); });
}

unsigned mzComPathC::clearAt() {
    return callPathService([&](mzIPathService* s) { return s->clearAt(&handle_); });
}

mzComPathC& mzComPathC::setToTempDirectory() {
    if (mzComPtrT<mzIPathService2> second = secondInterface()) {
        second->setTempDirectory(handle_);
        return *this;
    }
    *this = mzComPathC();
    const wchar_t* dir = environmentValue(L"TMP");
    if (!dir) dir = environmentValue(L"TEMP");
    if (dir) *this = mzComPathC(mzComStringC(dir));
    return *this;
}

mzComPathC& mzComPathC::tempFileName(const mzComStringC& prefix, const mzComStringC& extension) {
    if (mzComPtrT<mzIPathService2> second = secondInterface()) {
        second->setTempFileName(handle_, prefix.cell(), extension.cell());
        return *this;
    }
    mzComPathC dir;
    dir.setToTempDirectory();
    std::wstring dirText = dir.toString().toStdWString();
    std::wstring prefixText = fileNamePart(prefix.toStdWString());
    mzComPathC name;
    if (wchar_t* made = _wtempnam(dirText.c_str(), prefixText.c_str())) {
        name = mzComPathC(mzComStringC(made));
        std::free(made);
    }
    // When the runtime library made no name, the result is the empty path.
    name.setExtension(extension);
    *this = name;
    return *this;
}
