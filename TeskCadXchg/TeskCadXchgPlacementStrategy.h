// The scripting object through which the place-manager dialog talks to one
// placement strategy: option keys of its icon and preview image.
#pragma once

#include "mzComString.h"
#include "proxyObject.h"

namespace TeskCadXchg {

class cadPlacementStrategyC : public proxyObjectC {
public:
    cadPlacementStrategyC();
    ~cadPlacementStrategyC() override;

    static const proxyClassInfoS& classInfo();
    const proxyClassInfoS& getClassInfo() override;
    static const mzIIDS& interfaceId();

    void SetIconNameKey(const mzComStringC& key) { iconNameKey = key; }
    void SetIconPreviewNameKey(const mzComStringC& key) { iconPreviewNameKey = key; }

    mzComStringC cadKey;
    mzComStringC iconNameKey;
    mzComStringC iconPreviewNameKey;
};

}  // namespace TeskCadXchg
