// Feature patterns: a pattern whose points form a rectangular grid or lie
// on a circle becomes a pattern feature over a profile pattern, its empty
// places suppressed; every other pattern is expanded into plain copies of
// its base feature.
#pragma once

#include "featPatternGeom.h"

// The value occurs in the list.
bool containsIndex(const featPatternIndexListT& indices, int value);
