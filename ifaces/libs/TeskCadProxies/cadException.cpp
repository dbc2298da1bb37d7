// The proxy layer's exception.
#include "cadException.h"

namespace TeskCadProxies {

// The one-message form fixes code -1 and source "Proxies"; throwUnknownFeatureType throws through
// it, so its exception carries those two values.
cadExceptionC::cadExceptionC(const mzComStringC& message)
    : code_(-1), source_(mzComStringC("Proxies")), message_(message) {}

cadExceptionC::cadExceptionC(const mzComStringC& source, const mzComStringC& message)
    : code_(-1), source_(source), message_(message) {}

cadExceptionC::cadExceptionC(int code, const mzComStringC& source, const mzComStringC& message)
    : code_(code), source_(source), message_(message) {}

// The copy constructor and the assignment both copy code, source and message field by field, so a
// copy thrown or caught by value keeps all three.
cadExceptionC::cadExceptionC(const cadExceptionC& other)
    : code_(other.code_), source_(other.source_), message_(other.message_) {}

cadExceptionC& cadExceptionC::operator=(const cadExceptionC& other) {
    code_ = other.code_;
    source_ = other.source_;
    message_ = other.message_;
    return *this;
}

// The destructor is virtual, so a derived exception is destroyed in full through a reference to
// this class.
cadExceptionC::~cadExceptionC() = default;

}  // namespace TeskCadProxies
