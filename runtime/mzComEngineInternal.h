// Test hooks of the engine access, not part of the shipped interface.
#pragma once

// Runs the unload cleanup of the engine binding now.
void runEngineCleanupForTesting();
// How long a start or stop waits for another one under way (0: the two
// minutes it waits in the product); the bound it replaces.
unsigned setTransitionWaitForTesting(unsigned milliseconds);
// Makes mzComProcessTerminating answer value (0 or 1); -1 asks the system again.
void setProcessTerminatingForTesting(int value);
