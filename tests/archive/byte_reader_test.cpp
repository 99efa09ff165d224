/*
 * Checks that the byte reader hands out its buffer in order, and that a read it refuses throws the
 * damage text and changes neither the position nor the destination.
 */
#include "archive/byte_reader.h"

#include <gtest/gtest.h>

#include "archive/load_failure.h"

namespace {

void ExpectDamaged(ByteReader& reader, std::int32_t count) {
  const std::int32_t before = reader.position;
  // Filled beforehand so that bytes copied before the throw would show.
  std::uint8_t sink[8] = {0x55, 0x55, 0x55, 0x55, 0x55, 0x55, 0x55, 0x55};
  try {
    reader.Read(sink, count);
    ADD_FAILURE() << "read of " << count << " succeeded";
  } catch (const LoadFailure& failure) {
    EXPECT_STREQ(failure.what(), "Damaged data");
  }
  EXPECT_EQ(reader.position, before);
  EXPECT_EQ(sink[0], 0x55);
}

TEST(ByteReader, ReadsUpToTheEndAndNotBeyond) {
  ByteReader reader;
  reader.buffer = {1, 2, 3, 4, 5};
  std::uint8_t out[5] = {};
  reader.Read(out, 2);
  EXPECT_EQ(out[1], 2);
  EXPECT_EQ(reader.Remaining(), 3);
  // Two of five bytes are gone, so four is one too many.
  ExpectDamaged(reader, 4);
  ExpectDamaged(reader, -1);
  reader.Read(out, 3);
  EXPECT_EQ(out[2], 5);
  EXPECT_EQ(reader.Remaining(), 0);
  reader.Read(out, 0);
  ExpectDamaged(reader, 1);

  reader.position = 1;  // loaders step back to re-read
  // Bytes 2 and 3, low byte first, give 0x0302.
  EXPECT_EQ(reader.ReadValue<std::uint16_t>(), 0x0302);
}

TEST(ByteReader, EmptyReader) {
  ByteReader reader;
  EXPECT_EQ(reader.Remaining(), 0);
  ExpectDamaged(reader, 1);
}

}  // namespace
