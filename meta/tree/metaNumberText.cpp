/*
 * Forwards the number conversion to the string service's number function unchanged.
 */
#include "metaNumberText.h"

mzComStringC doubleToString(double value, char format, int precision) {
    return mzComStringC::number(value, format, precision);
}
