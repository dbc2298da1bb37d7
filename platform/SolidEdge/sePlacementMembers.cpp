// Document members the placement strategies use beside the model's:
// "SeekWriteAccess" (16-bit -1) clears "ReadOnly" unless the file is
// read-only on disk (a test makes it refuse through the journal's failures).
#include "seModel.h"
#include "sePart.h"

namespace sestandin {

std::vector<seMemberS> placementDocumentMembers() {
    return {
        {L"SeekWriteAccess", 1072, seMethod, [](seObjectC& o, seCallC& c) -> HRESULT {
             auto& d = static_cast<seDocumentC&>(o);
             DWORD attributes = d.fullName().empty() ? INVALID_FILE_ATTRIBUTES : GetFileAttributesW(d.fullName().c_str());
             if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_READONLY)) {
                 c.returnBool(false);
                 return S_OK;
             }
             d.readOnlyFlag() = false;
             c.returnBool(true);
             return S_OK;
         }},
    };
}

}  // namespace sestandin
