/*
 * Checks the byte run-length codec, whose stream is pairs of a value byte and a count byte holding
 * the run length minus one. Encode and DecodeFile push data through a temporary FILE so that
 * WriteByteRLE and ReadByteRLE see real streams, while DecodeByteRLE reads from memory. The tests
 * pin the exact bytes written, how many stream bytes a read consumes, that output stops at the
 * requested length, and that an incomplete pair gives zero.
 */
#include "core/ByteRLE.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <random>
#include <vector>

namespace {

using Bytes = std::vector<uint8_t>;

Bytes Encode(const Bytes& data, uint32_t* result) {
  FILE* f = std::tmpfile();
  EXPECT_NE(f, nullptr);
  *result = WriteByteRLE(f, data.data(), static_cast<uint32_t>(data.size()));
  // The file starts empty, so the position after the write is the size of the stream.
  Bytes out(static_cast<size_t>(std::ftell(f)));
  std::rewind(f);
  EXPECT_EQ(std::fread(out.data(), 1, out.size(), f), out.size());
  std::fclose(f);
  return out;
}

// Decodes length bytes from stream through a FILE; out has guard bytes after
// length that must stay 0xEE.
uint32_t DecodeFile(const Bytes& stream, uint32_t length, Bytes* out) {
  FILE* f = std::tmpfile();
  EXPECT_NE(f, nullptr);
  if (!stream.empty()) std::fwrite(stream.data(), 1, stream.size(), f);
  std::rewind(f);
  out->assign(length + 8, 0xEE);
  uint32_t consumed = ReadByteRLE(f, out->data(), length);
  std::fclose(f);
  return consumed;
}

TEST(ByteRLE, WritesRunsOfAtMost256) {
  struct Case {
    Bytes data;
    Bytes stream;
  };
  // A run longer than 256 is split into pairs. For example, 300 bytes become 256 (count 0xFF) plus
  // 44 (count 0x2B). Two equal bytes that are not adjacent stay separate runs.
  const Case cases[] = {
      {Bytes(300, 0x41), {0x41, 0xFF, 0x41, 0x2B}},
      {Bytes(257, 0x07), {0x07, 0xFF, 0x07, 0x00}},
      {Bytes(256, 0x07), {0x07, 0xFF}},
      {{0x01, 0x02}, {0x01, 0x00, 0x02, 0x00}},
      {{0x05, 0x05, 0x06, 0x05}, {0x05, 0x01, 0x06, 0x00, 0x05, 0x00}},
      {{}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.data.size());
    uint32_t written = 0;
    EXPECT_EQ(Encode(c.data, &written), c.stream);
    EXPECT_EQ(written, c.stream.size());
  }
}

TEST(ByteRLE, ReadsTheStreamItIsGiven) {
  Bytes out;
  // Only the first two pairs are needed for 300 bytes, so 4 is returned and the trailing 0x99
  // bytes stay unread.
  EXPECT_EQ(DecodeFile({0x41, 0xFF, 0x41, 0x2B, 0x99, 0x99}, 300, &out), 4u);
  EXPECT_EQ(Bytes(out.begin(), out.begin() + 300), Bytes(300, 0x41));
  EXPECT_EQ(out[300], 0xEE);
}

TEST(ByteRLE, RoundTripsSeededRandomData) {
  std::mt19937 rng(1234);
  for (uint32_t length : {1u, 2u, 255u, 256u, 257u, 1000u, 4099u}) {
    SCOPED_TRACE(length);
    Bytes data(length);
    // About two thirds of the bytes follow i / 97, which makes runs of up to 97 equal bytes;
    // random bytes break them up.
    for (uint32_t i = 0; i < length; ++i) data[i] = static_cast<uint8_t>((rng() % 3 == 0) ? rng() : (i / 97));
    uint32_t written = 0;
    Bytes stream = Encode(data, &written);
    Bytes out;
    EXPECT_EQ(DecodeFile(stream, length, &out), stream.size());
    EXPECT_EQ(Bytes(out.begin(), out.begin() + length), data);
    Bytes mem(length + 8, 0xEE);
    EXPECT_EQ(DecodeByteRLE(stream.data(), stream.size(), mem.data(), length), stream.size());
    EXPECT_EQ(mem, out);
  }
}

TEST(ByteRLE, DamagedFinalRunIsCutAtTheRequestedLength) {
  Bytes out;
  // The pairs describe 3 + 256 bytes, but only 10 are asked for, so the second run is cut to 7.
  // The whole 4-byte stream still counts as consumed.
  EXPECT_EQ(DecodeFile({0x11, 0x02, 0x22, 0xFF}, 10, &out), 4u);
  EXPECT_EQ(out, (Bytes{0x11, 0x11, 0x11, 0x22, 0x22, 0x22, 0x22, 0x22, 0x22, 0x22, 0xEE, 0xEE, 0xEE, 0xEE, 0xEE,
                        0xEE, 0xEE, 0xEE}));
  Bytes mem(18, 0xEE);
  EXPECT_EQ(DecodeByteRLE(Bytes{0x11, 0x02, 0x22, 0xFF}.data(), 4, mem.data(), 10), 4u);
  EXPECT_EQ(mem, out);
}

TEST(ByteRLE, ShortStreamOrZeroLengthGivesZero) {
  Bytes out;
  EXPECT_EQ(DecodeFile({0x11, 0x02, 0x22}, 10, &out), 0u);  // the second run is half there
  EXPECT_EQ(DecodeFile({}, 1, &out), 0u);
  EXPECT_EQ(DecodeFile({0x11, 0x00}, 0, &out), 0u);
  uint8_t one = 0;
  const uint8_t stream[3] = {1, 5, 2};
  EXPECT_EQ(DecodeByteRLE(stream, 3, &one, 0), 0u);
  uint8_t big[16];
  // Six bytes come from the first pair, then the lone byte 2 is half a pair, so the result is 0
  // even though some output was written.
  EXPECT_EQ(DecodeByteRLE(stream, 3, big, 7), 0u);
  EXPECT_EQ(DecodeByteRLE(nullptr, 0, big, 1), 0u);
}

}  // namespace
