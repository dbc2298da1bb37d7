// The builders a file conversion hands its trees to, replaceable by tests
// (to make a builder fail in a chosen way); the defaults are the 3D
// builder and the part-family builder.
#pragma once

#include "metaObject.h"
#include "seCreate3d.h"
#include "seOccurrences.h"

struct convertFileBuildersS {
    int (*build3d)(seCreation3dS& context, metaTreePtrT& root, OccurrenceProps& occProps);
    int (*buildFamily)(seCreation3dS& context, metaObjectC& tree);
};

// The builders in use; a test may change them and must put back what it
// found (defaultConvertFileBuilders()).
convertFileBuildersS& convertFileBuilders();
convertFileBuildersS defaultConvertFileBuilders();
