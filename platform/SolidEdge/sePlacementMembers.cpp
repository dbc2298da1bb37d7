// Document members the placement strategies use beside the model's:
// "SeekWriteAccess" (16-bit -1) clears "ReadOnly" unless the file is
// read-only on disk (a test makes it refuse through the journal's failures).
#include "seModel.h"
#include "sePart.h"
#include "solidedge/seIds.h"

namespace sestandin {

bool setDocumentType(IDispatch* document, long type) {
    auto* d = dynamic_cast<seDocumentC*>(seObjectC::fromUnknown(document));
    if (!d) return false;
    long now = d->state().type;
    bool partToPart = now == solidedge::documentTypePart && type == 8;
    bool assemblyToAssembly = now == solidedge::documentTypeAssembly && type == solidedge::documentTypeSyncAssembly;
    if (!partToPart && !assemblyToAssembly) return false;
    d->state().type = type;
    return true;
}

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
         }, declare(L"unconfirmed: i2")},
    };
}

}  // namespace sestandin
