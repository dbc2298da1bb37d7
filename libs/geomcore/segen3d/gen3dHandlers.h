// The handler family of the 3D walk: every handler class, each declared
// with the builder of its node kind, on the base of gen3dHandlerBase.h.
// registerGen3dHandlers (seCreate3d.h) adds them to the reader.
#pragma once

#include "annotationSets.h"
#include "assemblyHandler.h"
#include "featureHandlers.h"
#include "gen3dHandlerBase.h"
#include "itemHandlers.h"
#include "matesHandler.h"
#include "partHandler.h"
