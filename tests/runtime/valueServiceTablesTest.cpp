// The tables of operations of the value services cross into the core
// library: their slot numbers are fixed.
#include <gtest/gtest.h>

#include "tesk/binaryService.h"
#include "tesk/dataStreamService.h"
#include "tesk/envService.h"
#include "tesk/fileService.h"
#include "tesk/pathService.h"
#include "tesk/resolverService.h"
#include "tesk/textStreamService.h"
#include "vtableSlot.h"

using testsupport::vtableSlot;

// Each expectation pins the vtable slot where a method sits, because the core library calls these
// tables by slot number. Adding, removing or reordering a virtual method ahead of a checked one
// shifts its number and fails here.
TEST(ValueServiceTables, SlotNumbersAreFixed) {
    EXPECT_EQ(vtableSlot(&mzIBinaryService::createEmpty), 3);
    EXPECT_EQ(vtableSlot(&mzIBinaryService::release), 6);
    EXPECT_EQ(vtableSlot(&mzIBinaryService::data), 9);
    EXPECT_EQ(vtableSlot(&mzIBinaryService::assign), 12);

    // Only some methods are checked, so a change between two checked slots is caught only if it
    // moves a later checked method.
    EXPECT_EQ(vtableSlot(&mzIDataStreamService::createOver), 4);
    EXPECT_EQ(vtableSlot(&mzIDataStreamService::content), 6);
    EXPECT_EQ(vtableSlot(&mzIDataStreamService::readString), 7);
    EXPECT_EQ(vtableSlot(&mzIDataStreamService::writePath), 12);
    EXPECT_EQ(vtableSlot(&mzIDataStreamService::readInt), 13);
    EXPECT_EQ(vtableSlot(&mzIDataStreamService::writeBool), 20);
    EXPECT_EQ(vtableSlot(&mzIDataStreamService::readDouble), 21);
    EXPECT_EQ(vtableSlot(&mzIDataStreamService::writeDouble), 22);
    EXPECT_EQ(vtableSlot(&mzIDataStreamService::isOk), 23);
    EXPECT_EQ(vtableSlot(&mzIDataStreamService::isEmpty), 25);

    EXPECT_EQ(vtableSlot(&mzIPathService::createFromText), 3);
    EXPECT_EQ(vtableSlot(&mzIPathService::exists), 5);
    EXPECT_EQ(vtableSlot(&mzIPathService::text), 10);
    EXPECT_EQ(vtableSlot(&mzIPathService::removeFile), 14);
    EXPECT_EQ(vtableSlot(&mzIPathService::normalized), 20);
    // The mzIPathService2 slots continue past slot 20, the highest slot checked for mzIPathService
    // above, so a method added to mzIPathService moves these as well.
    EXPECT_EQ(vtableSlot(&mzIPathService2::release), 21);
    EXPECT_EQ(vtableSlot(&mzIPathService2::setTempFileName), 24);
    EXPECT_EQ(vtableSlot(&mzIPathService2::setTempDirectory), 25);

    // The release slot differs between tables (6, 5, 4), so each table's number is checked on its
    // own.
    EXPECT_EQ(vtableSlot(&mzIFileService::release), 5);
    EXPECT_EQ(vtableSlot(&mzIFileService::open), 7);
    EXPECT_EQ(vtableSlot(&mzIFileService::atEnd), 10);

    EXPECT_EQ(vtableSlot(&mzIEnvService::release), 4);
    EXPECT_EQ(vtableSlot(&mzIEnvService::hasEntry), 6);

    EXPECT_EQ(vtableSlot(&mzITextStreamService::release), 4);
    EXPECT_EQ(vtableSlot(&mzITextStreamService::readAll), 7);
    EXPECT_EQ(vtableSlot(&mzITextStreamService::atEnd), 11);

    // unused5 keeps its slot too, so deleting it from the declaration is caught here.
    EXPECT_EQ(vtableSlot(&mzIResolverService::resolve), 3);
    EXPECT_EQ(vtableSlot(&mzIResolverService::unused5), 5);
}
