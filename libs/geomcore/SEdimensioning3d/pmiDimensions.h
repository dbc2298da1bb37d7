// PMI dimensions of a built part or assembly: each custom dimension record
// becomes a dimension between two coordinate systems in a standard view's
// plane. Every failure is caught here; the build goes on.
#pragma once

#include "m3dAsm.h"
#include "m3dPart.h"
#include "metaTreeApi.h"
#include "seCall.h"

void add_dimensions_part(const m3dPartC& part, metaTreePtrT node, seCom::dispatchPtrT& document);
void add_dimensions_assy(const m3dAsmC& assembly, metaTreePtrT node, seCom::dispatchPtrT& document);
