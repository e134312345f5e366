/*
 * Tests StructInstance, which holds one structure's bytes. read() takes them from a big-endian
 * stream, swapping each element by its type's width and zeroing padding, and write() swaps them
 * back and returns the size. memberAddress and memberValue reach single members. An instance built
 * over an address is a view into another instance's bytes. Definitions come from the shipped
 * resource files or from snippets added to a registry. Inputs are built with ByteWriter and pass
 * through temporary streams.
 */
#include "tagdata/StructInstance.h"

#include <gtest/gtest.h>

#include <cstring>

#include "tagdata/StructRegistry.h"
#include "tagdata/XmlDefinitions.h"

namespace {

// Big-endian bytes assembled by hand.
struct ByteWriter {
  std::vector<uint8_t> b;
  ByteWriter& u8(uint8_t v) { b.push_back(v); return *this; }
  // Values go high byte first, the order read() expects; each call returns the writer so calls
  // chain.
  ByteWriter& u16(uint16_t v) { return u8(uint8_t(v >> 8)).u8(uint8_t(v)); }
  ByteWriter& u32(uint32_t v) { return u16(uint16_t(v >> 16)).u16(uint16_t(v)); }
};

// A stream holding the bytes, positioned at its start.
FILE* StreamOf(const std::vector<uint8_t>& bytes) {
  // The caller closes the returned stream.
  FILE* f = std::tmpfile();
  if (!bytes.empty()) std::fwrite(bytes.data(), 1, bytes.size(), f);
  std::rewind(f);
  return f;
}

// After write() the stream position equals the bytes written, so ftell sizes the buffer before
// rewinding to read them back. write()'s own count goes to *result.
std::vector<uint8_t> Written(const StructInstance& instance, uint32_t* result) {
  FILE* f = std::tmpfile();
  *result = instance.write(f);
  std::vector<uint8_t> out(size_t(std::ftell(f)));
  std::rewind(f);
  if (!out.empty()) {
    EXPECT_EQ(std::fread(out.data(), 1, out.size(), f), out.size());
  }
  std::fclose(f);
  return out;
}

template <typename T>
T Element(const StructInstance& instance, const StructMember& member, uint32_t index) {
  T value;
  // memcpy avoids unaligned access at odd offsets. An index past the member's count reaches the
  // bytes that follow it, which one test uses to see padding.
  std::memcpy(&value, instance.memberAddress(member) + index * sizeof(T), sizeof(T));
  return value;
}

class StructInstanceTest : public ::testing::Test {
 protected:
  // Snippets go into this fixture's own registry through addDefinitions, without the shipped
  // files.
  void add(const std::string& body) {
    std::string text = "<varnxmlfile>" + body + "</varnxmlfile>";
    auto root = ParseXmlDefinitionText(text.data(), text.size());
    ASSERT_NE(root, nullptr);
    registry.addDefinitions(*root);
  }
  StructRegistry registry;
};

class ShippedInstanceTest : public ::testing::Test {
 protected:
  void SetUp() override {
    LoadXmlDefinitions(VARN_RES_DIR);
    registry.build();
  }
  void TearDown() override { UnloadXmlDefinitions(); }
  StructRegistry registry;
};

// The collection sits at 0. Then come 166 words from offset 4: 1, 0, 163 words of 0xFF00 + i, and
// a final 0, so index 164 holds 0xFF00 + 162. Last come 48 reserve bytes of 0xA5 from 336, which
// read() turns to zeros.
TEST_F(ShippedInstanceTest, ACoreBodyReadsItsCollectionAndValuesAndWritesBackWithTheReserveZeroed) {
  const StructDefinition* core = registry.find("core");
  ASSERT_NE(core, nullptr);
  ByteWriter body;
  body.u32(0x12345678);
  body.u16(1).u16(0);
  for (int i = 0; i < 163; ++i) body.u16(uint16_t(0xFF00 + i));
  body.u16(0);
  for (int i = 0; i < 48; ++i) body.u8(0xA5);
  ASSERT_EQ(body.b.size(), 384u);

  StructInstance instance(*core);
  FILE* in = StreamOf(body.b);
  ASSERT_EQ(instance.read(in), 384u);
  std::fclose(in);
  EXPECT_EQ(instance.memberValue(*core->findMember("collection")), 0x12345678u);
  const StructMember& values = *core->findMember("values");
  EXPECT_EQ(Element<uint16_t>(instance, values, 0), 1);
  EXPECT_EQ(Element<uint16_t>(instance, values, 1), 0);
  EXPECT_EQ(Element<uint16_t>(instance, values, 2), 0xFF00);
  EXPECT_EQ(Element<uint16_t>(instance, values, 164), 0xFF00 + 162);
  EXPECT_EQ(Element<uint16_t>(instance, values, 165), 0);
  for (uint32_t i = 336; i < 384; ++i) ASSERT_EQ(instance.data()[i], 0) << i;

  // Even reserve bytes set in memory are written as zeros.
  std::memset(instance.data() + 336, 0x77, 48);
  uint32_t result = 0;
  std::vector<uint8_t> out = Written(instance, &result);
  EXPECT_EQ(result, 384u);
  std::vector<uint8_t> expected = body.b;
  std::fill(expected.begin() + 336, expected.end(), 0);
  EXPECT_EQ(out, expected);
}

// Fields at 0, 8, 24, 88, 100, 104, 110, 116 and 122 take 8 + 16 + 64 + 12 + 4 + 6 + 6 + 6 + 134 =
// 256 bytes. None is padding, so every byte read is written back.
TEST_F(ShippedInstanceTest, AMediBodyReadsItsWavesAndWritesBackByteIdentical) {
  const StructDefinition* medi = registry.find("medi");
  ASSERT_NE(medi, nullptr);
  ByteWriter body;
  body.u32(0x01020304).u32(0x05060708);
  for (int i = 0; i < 16; ++i) body.u8(uint8_t(0x10 + i));
  for (int i = 0; i < 16; ++i) body.u32(0xA0000000u + uint32_t(i) * 0x01010101u);
  for (int i = 0; i < 6; ++i) body.u16(uint16_t(0xB000 + i));
  body.u32(0xCAFEF00D);
  body.u16(uint16_t(-512)).u16(1024).u16(3);     // amplitudes x, y, z
  body.u16(16384).u16(uint16_t(-8192)).u16(1);   // frequencies x, y, z
  body.u16(0xD001).u16(0xD002).u16(0xD003);
  for (int i = 0; i < 134; ++i) body.u8(uint8_t(0xFF - i));
  ASSERT_EQ(body.b.size(), 256u);

  StructInstance instance(*medi);
  FILE* in = StreamOf(body.b);
  ASSERT_EQ(instance.read(in), 256u);
  std::fclose(in);
  const StructMember& amplitude = *medi->findMember("wave_amplitude");
  const StructMember& frequency = *medi->findMember("wave_frequency");
  EXPECT_EQ(Element<int16_t>(instance, amplitude, 0), -512);
  EXPECT_EQ(Element<int16_t>(instance, amplitude, 1), 1024);
  EXPECT_EQ(Element<int16_t>(instance, amplitude, 2), 3);
  EXPECT_EQ(Element<int16_t>(instance, frequency, 0), 16384);
  EXPECT_EQ(Element<int16_t>(instance, frequency, 1), -8192);
  EXPECT_EQ(instance.memberValue(amplitude), 0xFE00u);  // zero-extended
  EXPECT_EQ(instance.memberValue(*medi->findMember("unknown_0")), 0x01020304u);
  EXPECT_EQ(Element<uint32_t>(instance, *medi->findMember("unknown_0"), 1), 0x05060708u);
  EXPECT_EQ(instance.memberValue(*medi->findMember("unknown_100")), 0xCAFEF00Du);
  EXPECT_EQ(Element<uint16_t>(instance, *medi->findMember("unknown_116"), 2), 0xD003);
  EXPECT_EQ(instance.memberValue(*medi->findMember("unknown_122")), 0xFFu);

  uint32_t result = 0;
  EXPECT_EQ(Written(instance, &result), body.b);
  EXPECT_EQ(result, 256u);
}

// 383 bytes are one short of core's 384, and read() returns 0 rather than a partial count.
TEST_F(ShippedInstanceTest, AShortBodyCannotBeRead) {
  StructInstance instance(*registry.find("core"));
  FILE* in = StreamOf(std::vector<uint8_t>(383, 1));
  EXPECT_EQ(instance.read(in), 0u);
  std::fclose(in);
}

// 1 byte + 5 padding + 2 for the short = 8. Padding reads as zeros, the short 0x22 0x33 is held
// swapped in memory, and padding overwritten with 0xEE still writes as zeros.
TEST_F(StructInstanceTest, PaddingReadsAndWritesAsZeros) {
  add("<struct name=\"s\"><byte name=\"a\"/><padding count=\"5\"/><short name=\"b\"/></struct>");
  const StructDefinition* s = registry.find("s");
  StructInstance instance(*s);
  ASSERT_EQ(instance.size(), 8u);
  FILE* in = StreamOf({0x11, 1, 2, 3, 4, 5, 0x22, 0x33});
  ASSERT_EQ(instance.read(in), 8u);
  std::fclose(in);
  EXPECT_EQ(std::vector<uint8_t>(instance.data(), instance.data() + 8),
            (std::vector<uint8_t>{0x11, 0, 0, 0, 0, 0, 0x33, 0x22}));
  std::memset(instance.data() + 1, 0xEE, 5);
  uint32_t result = 0;
  EXPECT_EQ(Written(instance, &result), (std::vector<uint8_t>{0x11, 0, 0, 0, 0, 0, 0x22, 0x33}));
  EXPECT_EQ(result, 8u);
}

// 4 + 1 + 8 + 4 = 17 bytes: a color of count 2 takes 8 bytes, swapped as four 16-bit words, so
// element 3 is 0x0708. The fixed 0x00018000 reads as 98304.
TEST_F(StructInstanceTest, EveryWidthIsSwappedByElementAndColorsAreFourWords) {
  add("<struct name=\"s\"><real name=\"r\"/><char name=\"c\"/><color name=\"k\" count=\"2\"/>"
      "<fixed name=\"f\"/></struct>");
  const StructDefinition* s = registry.find("s");
  ByteWriter body;
  body.u32(0x3FC00000);  // 1.5f
  body.u8(0x80);
  body.u16(0x0102).u16(0x0304).u16(0x0506).u16(0x0708);
  body.u32(0x00018000);
  StructInstance instance(*s);
  FILE* in = StreamOf(body.b);
  ASSERT_EQ(instance.read(in), 17u);
  std::fclose(in);
  EXPECT_EQ(Element<float>(instance, *s->findMember("r"), 0), 1.5f);
  EXPECT_EQ(Element<int8_t>(instance, *s->findMember("c"), 0), -128);
  EXPECT_EQ(Element<uint16_t>(instance, *s->findMember("k"), 3), 0x0708);
  EXPECT_EQ(instance.memberValue(*s->findMember("f")), 98304u);
  uint32_t result = 0;
  EXPECT_EQ(Written(instance, &result), body.b);
}

// With every byte 0xFF, the short gives 65535 and the char 255, not sign-extended values.
TEST_F(StructInstanceTest, MemberValueIsZeroExtendedWhateverTheSignedness) {
  add("<struct name=\"s\"><short name=\"s\"/><word name=\"w\"/><char name=\"c\"/><long name=\"l\"/></struct>");
  const StructDefinition* s = registry.find("s");
  StructInstance instance(*s);
  std::memset(instance.data(), 0xFF, instance.size());
  EXPECT_EQ(instance.memberValue(*s->findMember("s")), 65535u);
  EXPECT_EQ(instance.memberValue(*s->findMember("w")), 65535u);
  EXPECT_EQ(instance.memberValue(*s->findMember("c")), 255u);
  EXPECT_EQ(instance.memberValue(*s->findMember("l")), 0xFFFFFFFFu);
}

// pair is 2 + 2 padding + 4 = 8 bytes, and triple is 4 + 3 × 8 + 8 = 36. The body holds four pairs
// with a = 0x100 + i and padding 0xEEEE.
TEST_F(StructInstanceTest, ANestedRunReadsEachElementAndAViewSeesOneElement) {
  add("<struct name=\"pair\"><short name=\"a\"/><padding count=\"2\"/><real name=\"b\"/></struct>"
      "<struct name=\"triple\"><long name=\"n\"/><substruct name=\"p\" struct=\"pair\" count=\"3\"/>"
      "<substruct name=\"one\" struct=\"pair\"/></struct>");
  const StructDefinition* triple = registry.find("triple");
  const StructDefinition* pair = registry.find("pair");
  ASSERT_EQ(triple->size(), 36u);
  ByteWriter body;
  body.u32(3);
  for (int i = 0; i < 4; ++i) body.u16(uint16_t(0x100 + i)).u16(0xEEEE).u32(0x40000000u + uint32_t(i));
  StructInstance instance(*triple);
  FILE* in = StreamOf(body.b);
  ASSERT_EQ(instance.read(in), 36u);
  std::fclose(in);
  // One pair size past p's address is element 1, with a = 0x101 and b = 0x40000001.
  StructInstance second(*pair, instance.memberAddress(*triple->findMember("p")) + pair->size());
  EXPECT_EQ(second.size(), 8u);
  EXPECT_EQ(second.memberValue(*pair->findMember("a")), 0x101u);
  EXPECT_EQ(second.memberValue(*pair->findMember("b")), 0x40000001u);
  EXPECT_EQ(Element<uint16_t>(second, *pair->findMember("a"), 1), 0);  // padding
  // one follows p's three elements, so its a is the fourth pair's 0x103.
  StructInstance last(*pair, instance.memberAddress(*triple->findMember("one")));
  EXPECT_EQ(last.memberValue(*pair->findMember("a")), 0x103u);
  // A view's writes land in the owner's bytes.
  uint16_t changed = 0x0A0B;
  std::memcpy(second.memberAddress(*pair->findMember("a")), &changed, 2);
  uint32_t result = 0;
  std::vector<uint8_t> out = Written(instance, &result);
  ASSERT_EQ(out.size(), 36u);
  // second's a sits at 4 + 8 = 12 in the owner, and write() puts it back big-endian as 0x0A 0x0B.
  EXPECT_EQ(out[12], 0x0A);
  EXPECT_EQ(out[13], 0x0B);
  EXPECT_EQ(out[14], 0);  // padding written as zeros
}

}  // namespace
