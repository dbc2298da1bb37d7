// "TEXT": a text of a 2D drawing, reached through the shape interface by
// its key. The text's own content (its string, position and style) belongs
// to the drawing model; as a shape it keeps the interface's neutral
// answers, so a plain shape view over a text changes nothing and reports
// no geometry.
#pragma once

#include "mBaseShape2d.h"
#include "metaKeys.h"

class m2dTextC : public mBaseShape2dC {
public:
    META_VIEW_CONSTRUCTORS(m2dTextC, mBaseShape2dC)
    ~m2dTextC() override = default;

    static const mzComStringC& typeKey() { return metaKeyOnce<"TEXT">(); }
};
