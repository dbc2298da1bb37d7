// Numbers as text for the meta views.
#pragma once

#include "mzComString.h"

// The number as the string service writes it with the format character and
// precision ('g' and 14 write 2.5 as "2.5" and 1e20 as "1e+20").
mzComStringC doubleToString(double value, char format, int precision);
