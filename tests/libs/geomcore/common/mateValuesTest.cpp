// The values of a mate as the assembly builder reads them.
#include <gtest/gtest.h>

#include "mateValues.h"
#include "metaObject.h"

// Row one: FREEVAL 2 wins over VALUE 1. Row four: MINVAL equals MAXVAL, so the range is not free.
// Row five: 3 and 3.000002 differ, so even that small gap makes it free. Row six: the absent
// MINVAL reads 0 against MAXVAL 5, so it is free. Row seven: both bounds are absent and read 0, so
// it is not free.
TEST(MateValues, TheOffsetPrefersTheFreeValueAndTheRangeNeedsDistinctBounds) {
    struct caseS {
        const char* text;
        double offset;
        bool rangeFree;
    };
    const caseS cases[] = {
        {"TRANSZ { VALUE { 1.0 } FREEVAL { 2.0 } }", 2, false},
        {"TRANSZ { VALUE { 1.5 } MINVAL { 0.0 } MAXVAL { 4.0 } }", 1.5, false},
        {"TRANSZ", 0, false},
        {"ROTATEZ { FREEVAL { 30.0 } MINVAL { 3.0 } MAXVAL { 3.0 } }", 30, false},
        {"TRANSZ { FREEVAL { 3.0 } MINVAL { 3.0 } MAXVAL { 3.000002 } }", 3, true},
        // An absent bound reads as 0.
        {"TRANSZ { FREEVAL { 1.0 } MAXVAL { 5.0 } }", 1, true},
        {"TRANSZ { FREEVAL { 1.0 } }", 1, false},
    };
    for (const caseS& c : cases) {
        SCOPED_TRACE(c.text);
        // Each case's text is parsed into its own tree, and the view reads that tree.
        metaObjectC mate(metaParseTextS{}, mzComStringC(c.text), 1, 0);
        m3dMateTransZC view(mate.getTreePtr(), 0);
        EXPECT_EQ(getMateOffset(view), c.offset);
        EXPECT_EQ(isMateRangeFree(view), c.rangeFree);
    }
    // A view with no tree reads an offset of 0 and a range that is not free.
    EXPECT_EQ(getMateOffset(m3dMateTransZC()), 0);
    EXPECT_FALSE(isMateRangeFree(m3dMateTransZC()));
}
