// The exception of the scripting proxy layer: {code, source, message},
// thrown by value and caught by reference. Converters throw it for a type
// name they do not know, native classes for operations they do not
// implement. It is no scripting class and no component exception.
#pragma once

#include "mzComString.h"

namespace TeskCadProxies {

class cadExceptionC {
public:
    // Code -1, source "Proxies".
    explicit cadExceptionC(const mzComStringC& message);
    // Code -1.
    cadExceptionC(const mzComStringC& source, const mzComStringC& message);
    cadExceptionC(int code, const mzComStringC& source, const mzComStringC& message);
    cadExceptionC(const cadExceptionC& other);
    cadExceptionC& operator=(const cadExceptionC& other);
    virtual ~cadExceptionC();

    int code() const { return code_; }
    const mzComStringC& source() const { return source_; }
    const mzComStringC& message() const { return message_; }

private:
    int code_;
    mzComStringC source_;
    mzComStringC message_;
};

}  // namespace TeskCadProxies
