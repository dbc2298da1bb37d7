// Test hook of the core library loader, not part of the shipped interface.
#pragma once

// Forgets the loader with its module map and library directory: the next
// bind creates it anew and resolves the directory again. Libraries already
// loaded stay loaded; slots already bound stay bound.
void resetStartupLoaderForTesting();
