// The look of a part: its body colour and its material.
#pragma once

#include "m3dPart.h"
#include "metaObjValue.h"

// "RGBCOLOR": red, green and blue as a list of three doubles.
class m3dColorRGBC : public metaObjPoint3dC {
public:
    META_VIEW_CONSTRUCTORS(m3dColorRGBC, metaObjPoint3dC)
    ~m3dColorRGBC() override = default;
    static const mzComStringC& typeKey();
};

// "MATERIAL", with its transparency "MATTRANSPARENCY" (a double).
class m3dMaterialC : public metaObjectC {
public:
    META_VIEW_CONSTRUCTORS(m3dMaterialC, metaObjectC)
    ~m3dMaterialC() override = default;
    static const mzComStringC& typeKey();
    bool hasMaterialTransparency() const;
    double getTransparency(int* found = nullptr);
};
