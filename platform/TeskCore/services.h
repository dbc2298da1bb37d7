// The service objects of the core library stand-in.
#pragma once

#include "stubService.h"
#include "tesk/variantService.h"

namespace teskcore {

mzIStringService* theStringService();
mzIVariantService* theVariantService();
int liveStringCount();

}  // namespace teskcore
