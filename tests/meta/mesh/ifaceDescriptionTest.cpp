// Interface descriptions: the general record is written in place, formats
// and pairs are appended with their fields in a fixed order.
#include <gtest/gtest.h>

#include "mDllIfaceRecords.h"
#include "meshTestHelpers.h"

using metatest::parsed;
using metatest::str;
using metatest::textOf;

TEST(IfaceDescriptions, TheGeneralRecordIsWrittenOnceInItsOrder) {
    metaObjectC description = parsed("IFACE");
    // The second call replaces the first record instead of adding another INFO. The fields are
    // always written as NAME, VERSION, DESC, DATE.
    setInfo(description, str("old"), str("0.1"), str("first"), str("2020-01-01"));
    setInfo(description, str("conv"), str("2.4"), str("a converter"), str("2026-12-15"));
    EXPECT_EQ(textOf(description.getTreePtr()),
              "IFACE { INFO { NAME { \"conv\" } VERSION { \"2.4\" } DESC { \"a converter\" } DATE { \"2026-12-15\" } } }");
}

TEST(IfaceDescriptions, FormatsAndPairsAreAppendedWithTheirModeInPlace) {
    metaObjectC description = parsed("IFACE");
    // The arguments land as NAME, GROUP, FILEEXT, TOOLBARBMP and DESC, and mode2 is written last
    // as OUTMODE { 2 }.
    mOutFormatItemC out = addOutFormat(description, mOutFormatModeE::mode2, str("STEP"), str("neutral"), str("stp"),
                                       str("step.bmp"), str("STEP AP214"));
    // A second format with the same name is appended as its own OUTFMT, not merged with the first.
    addOutFormat(description, mOutFormatModeE::mode0, str("STEP"), str(""), str("step"), str(""), str(""));
    // In a pair's INFMT, the mode INMODE { 3 } follows NAME directly, before the other fields.
    mIoPairC pair = addIoPair(description, mInFormatModeE::mode3, str("IGES"), str("neutral"), str("igs"),
                              str("iges.bmp"), str("IGES 5.3"));

    EXPECT_EQ(textOf(out.getTreePtr()),
              "OUTFMT { NAME { \"STEP\" } GROUP { \"neutral\" } FILEEXT { \"stp\" } TOOLBARBMP { \"step.bmp\" }"
              " DESC { \"STEP AP214\" } OUTMODE { 2 } }");
    EXPECT_EQ(metatest::childKeys(meshtest::at(description.getTreePtr(), {"OUTFMTS"})), "OUTFMT OUTFMT");
    EXPECT_EQ(getOutFormats(description).getCount(), 2);
    EXPECT_EQ(textOf(meshtest::at(description.getTreePtr(), {"IOPAIRS"})),
              "IOPAIRS { IOPAIR { INFMT { NAME { \"IGES\" } INMODE { 3 } GROUP { \"neutral\" } FILEEXT { \"igs\" }"
              " TOOLBARBMP { \"iges.bmp\" } DESC { \"IGES 5.3\" } } } }");
    // The returned pair views the IOPAIR node itself, not its INFMT.
    EXPECT_EQ(pair.getTreePtr(), meshtest::at(description.getTreePtr(), {"IOPAIRS", "IOPAIR"}));
    // OUTFMTS and IOPAIRS are created in the order of their first use.
    EXPECT_EQ(metatest::childKeys(description), "OUTFMTS IOPAIRS");
}
