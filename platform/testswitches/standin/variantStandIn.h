// Test switches of the stand-in's variant service.
#pragma once

// While switched on (1), the variant service makes no object of a native
// value: its toObject fails as for a value without object; 0 switches it
// back ("tcTestVariantNoNativeObjects").
typedef void (*tcTestVariantNoNativeObjectsF)(int on);
