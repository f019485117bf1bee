/*
 * Tests DatReader, a little-endian cursor over a byte vector that exposes pos and size, together
 * with the checkCount limit. Each read checks its whole width before moving. On failure it throws
 * DatError with the start position, the bytes needed and the size, and it leaves pos where it was.
 * The cases cover packed counts of 1, 2 or 4 bytes, strings with a 7-bit varint length, strings
 * with a 16-bit length padded to a 4-byte boundary counted from the start of the span, and count
 * limits that include the limit itself.
 */
#include "dat/dat_reader.hpp"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "dat/dat_error.hpp"
#include "tests/support/byte_writer.hpp"
#include "tests/support/thrown.hpp"

namespace ve {
namespace {

using test::ByteWriter;
using test::kNothingThrown;
using test::thrownMessage;

// Gives the DatError message from running one read on a fresh reader over the bytes.
std::string readError(const std::vector<uint8_t>& bytes, const std::function<void(DatReader&)>& read) {
  DatReader reader(bytes);
  return thrownMessage<DatError>([&] { read(reader); });
}

TEST(DatReaderTest, ReadsLittleEndianScalarsInOrder) {
  ByteWriter w;
  w.u8(0xAB).u16(0x1234).u32(0xDEADBEEF).f32(-2.5f).pad(3).u32(7);
  DatReader reader(w.data());
  EXPECT_EQ(reader.u8(), 0xAB);
  EXPECT_EQ(reader.u16(), 0x1234);
  EXPECT_EQ(reader.u32(), 0xDEADBEEFu);
  EXPECT_EQ(reader.f32(), -2.5f);
  reader.skip(3);
  EXPECT_EQ(reader.u32(), 7u);
  // 1 + 2 + 4 + 4 + 3 + 4 is 18 bytes, all of them consumed.
  EXPECT_EQ(reader.pos, reader.size);
}

TEST(DatReaderTest, RequireZeroAtTheEndPassesButAByteThere) {
  const std::vector<uint8_t> bytes(10);
  DatReader reader(bytes);
  reader.skip(10);
  // A zero-width check at the end is allowed. A one-byte read there throws, and pos stays at 10.
  EXPECT_NO_THROW(reader.require(0));
  EXPECT_EQ(thrownMessage<DatError>([&] { reader.u8(); }), "read past end (pos 10, need 1, size 10)");
  EXPECT_EQ(reader.pos, 10u);
}

TEST(DatReaderTest, EveryReadChecksItsWidthBeforeMoving) {
  struct Case {
    const char* name;
    std::function<void(DatReader&)> read;
    const char* error;
  };
  // Each error reports the first width the read needs. count reads a u32 before checking its
  // limit, packedU32 and string7 read one leading byte, and paddedString reads a two-byte length.
  const Case cases[] = {
      {"u8", [](DatReader& r) { r.u8(); }, "read past end (pos 8, need 1, size 8)"},
      {"u16", [](DatReader& r) { r.u16(); }, "read past end (pos 8, need 2, size 8)"},
      {"u32", [](DatReader& r) { r.u32(); }, "read past end (pos 8, need 4, size 8)"},
      {"f32", [](DatReader& r) { r.f32(); }, "read past end (pos 8, need 4, size 8)"},
      {"skip", [](DatReader& r) { r.skip(1); }, "read past end (pos 8, need 1, size 8)"},
      {"count", [](DatReader& r) { r.count(5, "hook"); }, "read past end (pos 8, need 4, size 8)"},
      {"packedU32", [](DatReader& r) { r.packedU32(); }, "read past end (pos 8, need 1, size 8)"},
      {"string7", [](DatReader& r) { r.string7(); }, "read past end (pos 8, need 1, size 8)"},
      {"paddedString", [](DatReader& r) { r.paddedString(); }, "read past end (pos 8, need 2, size 8)"},
  };
  const std::vector<uint8_t> bytes(8);
  for (const Case& c : cases) {
    DatReader reader(bytes);
    reader.skip(8);
    EXPECT_EQ(thrownMessage<DatError>([&] { c.read(reader); }), c.error) << c.name;
    EXPECT_EQ(reader.pos, 8u) << c.name;
  }
  // Partial scalars fail too, reporting where the read began.
  DatReader reader(bytes);
  // At pos 5 of 8 only three bytes remain, so a 4-byte read or skip is refused whole rather than
  // partly done.
  reader.skip(5);
  EXPECT_EQ(thrownMessage<DatError>([&] { reader.u32(); }), "read past end (pos 5, need 4, size 8)");
  EXPECT_EQ(thrownMessage<DatError>([&] { reader.skip(4); }), "read past end (pos 5, need 4, size 8)");
}

TEST(DatReaderTest, PackedCounts) {
  struct Case {
    std::vector<uint8_t> bytes;
    uint32_t value;
  };
  // If the high bit is clear, one byte is the value. A 10 prefix gives two bytes, (b0 & 0x3F) << 8
  // | b1, so BF FF makes 0x3FFF. A 11 prefix gives four bytes, (b0 & 0x3F) << 24 | b1 << 16 | a
  // little-endian u16, so C0 01 34 12 makes 0x11234.
  const Case cases[] = {
      {{0x00}, 0},
      {{0x7F}, 127},
      {{0x80, 0x01}, 1},
      {{0x80, 0x80}, 0x80},
      {{0xBF, 0xFF}, 0x3FFF},
      {{0xC0, 0x01, 0x34, 0x12}, 0x11234},
      {{0xFF, 0xFF, 0xFF, 0xFF}, 0x3FFFFFFF},
  };
  for (const Case& c : cases) {
    DatReader reader(c.bytes);
    EXPECT_EQ(reader.packedU32(), c.value) << c.value;
    EXPECT_EQ(reader.pos, c.bytes.size()) << c.value;
  }
}

TEST(DatReaderTest, PackedCountsRoundTripThroughTheWriter) {
  for (uint32_t value : {0u, 0x7Fu, 0x80u, 0x3FFFu, 0x4000u, 0x12345678u, 0x3FFFFFFFu}) {
    ByteWriter w;
    w.packedU32(value);
    DatReader reader(w.data());
    EXPECT_EQ(reader.packedU32(), value);
    EXPECT_EQ(reader.pos, reader.size);
  }
}

TEST(DatReaderTest, TruncatedPackedCountFailsAtTheMissingByte) {
  // The four-byte form reads its first two bytes and then a u16, so the second failure is at pos 2
  // needing 2.
  EXPECT_EQ(readError({0x80}, [](DatReader& r) { r.packedU32(); }), "read past end (pos 1, need 1, size 1)");
  EXPECT_EQ(readError({0xC0, 0x01, 0x34}, [](DatReader& r) { r.packedU32(); }),
            "read past end (pos 2, need 2, size 3)");
}

TEST(DatReaderTest, String7ReadsVarintLengths) {
  ByteWriter w;
  // 0x85 gives 5 and sets the continuation bit, then 0x01 adds 1 << 7, so the length is 133. The
  // string ends at 2 + 133 = 135.
  w.u8(0x85).u8(0x01).bytes(std::string(133, 'x')).u8(0x03).bytes("abc").u8(0);
  DatReader reader(w.data());
  EXPECT_EQ(reader.string7(), std::string(133, 'x'));
  EXPECT_EQ(reader.pos, 135u);
  EXPECT_EQ(reader.string7(), "abc");
  EXPECT_EQ(reader.string7(), "");
  EXPECT_EQ(reader.pos, reader.size);

  for (size_t length : {0u, 1u, 127u, 128u, 16384u}) {
    ByteWriter text;
    text.string7(std::string(length, 'q'));
    DatReader back(text.data());
    EXPECT_EQ(back.string7().size(), length);
    EXPECT_EQ(back.pos, back.size);
  }
}

TEST(DatReaderTest, String7LengthFaults) {
  struct Case {
    std::vector<uint8_t> bytes;
    const char* error;
  };
  // The length stops at five bytes. 0x0F << 28 is 4026531840, which fails the bounds check before
  // any buffer is sized.
  const Case cases[] = {
      // A fifth length byte with its high bit set: stops before a sixth byte is read.
      {{0x80, 0x80, 0x80, 0x80, 0x80}, "bad string length"},
      // A length near 4 GiB is refused by the bounds check, not allocated.
      {{0x80, 0x80, 0x80, 0x80, 0x0F}, "read past end (pos 5, need 4026531840, size 5)"},
      {{0x03, 'a', 'b'}, "read past end (pos 1, need 3, size 3)"},
      {{0x81}, "read past end (pos 1, need 1, size 1)"},
  };
  for (const Case& c : cases) EXPECT_EQ(readError(c.bytes, [](DatReader& r) { r.string7(); }), c.error);

  // Bits shifted beyond bit 31 are lost: 0x70 << 28 leaves a length of 0.
  const std::vector<uint8_t> wrapped = {0x80, 0x80, 0x80, 0x80, 0x70};
  DatReader reader(wrapped);
  EXPECT_EQ(reader.string7(), "");
  EXPECT_EQ(reader.pos, 5u);
}

TEST(DatReaderTest, PaddedStringAlignsFromTheSpanStart) {
  ByteWriter w;
  w.paddedString("hello").paddedString("ab").paddedString("");
  // Each string is a 2-byte length plus its text, padded up to a multiple of 4 from the start of
  // the span.
  EXPECT_EQ(w.size(), 16u);  // 2 + 5 -> 8, 2 + 2 -> 12, 2 -> 16
  DatReader reader(w.data());
  EXPECT_EQ(reader.paddedString(), "hello");
  EXPECT_EQ(reader.pos, 8u);
  EXPECT_EQ(reader.paddedString(), "ab");
  EXPECT_EQ(reader.pos, 12u);
  EXPECT_EQ(reader.paddedString(), "");
  EXPECT_EQ(reader.pos, 16u);
}

TEST(DatReaderTest, PaddedStringFaults) {
  struct Case {
    std::vector<uint8_t> bytes;
    const char* error;
  };
  // 2 + 5 = 7 must pad to 8, and 2 + 1 = 3 must pad to 4. With those padding bytes missing, the
  // error is an alignment failure rather than a read failure.
  const Case cases[] = {
      // The string is complete but its padding is missing.
      {{5, 0, 'h', 'e', 'l', 'l', 'o'}, "align past end"},
      {{1, 0, 'x'}, "align past end"},
      {{5, 0, 'h', 'e', 'l', 'l'}, "read past end (pos 2, need 5, size 6)"},
      {{0xFF, 0xFF, 'x', 'y'}, "read past end (pos 2, need 65535, size 4)"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(readError(c.bytes, [](DatReader& r) { r.paddedString(); }), c.error);
  }
}

TEST(DatReaderTest, CountLimitIsInclusive) {
  ByteWriter w;
  w.u32(1024).u32(1025);
  DatReader reader(w.data());
  // The limit includes its own value. The message names the kind and the rejected count, and a
  // limit of 0 refuses even the largest u32.
  EXPECT_EQ(reader.count(1024, "hook"), 1024u);
  EXPECT_EQ(thrownMessage<DatError>([&] { reader.count(1024, "hook"); }), "implausible hook count 1025");

  EXPECT_EQ(thrownMessage<DatError>([] { checkCount(0x10000, 0x10000, "polygon"); }), kNothingThrown);
  EXPECT_EQ(thrownMessage<DatError>([] { checkCount(70000, 0x10000, "polygon"); }),
            "implausible polygon count 70000");
  EXPECT_EQ(thrownMessage<DatError>([] { checkCount(0xFFFFFFFFu, 0, "alpha map"); }),
            "implausible alpha map count 4294967295");
}

TEST(DatErrorTest, CarriesItsMessageAndIsAStandardException) {
  const std::string text = "bad B-tree root";
  const DatError fromString(text);
  const DatError fromLiteral("align past end");
  // A copy keeps the message, and a thrown DatError can be caught as std::exception with the same
  // what() text.
  const DatError copy(fromString);
  EXPECT_STREQ(copy.what(), "bad B-tree root");
  EXPECT_STREQ(fromLiteral.what(), "align past end");
  EXPECT_EQ(thrownMessage<std::exception>([] { throw DatError("directory too deep"); }),
            "directory too deep");
}

}  // namespace
}  // namespace ve
