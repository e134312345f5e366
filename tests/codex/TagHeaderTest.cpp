/*
 * Exercises the reading, writing, checking and naming functions for 64-byte tag headers against
 * bytes built by the fixture. Headers come in a current layout and an old one, told apart by the
 * signature in bytes 60-63. The generic reader picks the layout from the first header's signature,
 * while the two table readers each assume one layout. StreamOf fills a temporary stream and
 * rewinds it. StreamBytes rewinds a stream and reads it all back, leaving the position at the end
 * so that a later write appends.
 */
#include "codex/TagHeader.h"

#include <gtest/gtest.h>

#include <cstring>

#include "TagFixture.h"

using fixture::Bytes;
using fixture::FourCC;

namespace {

// A temporary stream holding the bytes, positioned at the start.
FILE* StreamOf(const Bytes& bytes) {
  // A tmpfile stream is removed when closed; empty input skips the write and gives an empty
  // stream.
  FILE* f = std::tmpfile();
  if (!bytes.empty()) std::fwrite(bytes.data(), 1, bytes.size(), f);
  std::rewind(f);
  return f;
}

Bytes StreamBytes(FILE* f) {
  Bytes out;
  // Rewinding reads from the start whatever the current position; the loop stops at end of file,
  // so a later write on this stream appends after the existing bytes.
  std::rewind(f);
  int c;
  while ((c = std::fgetc(f)) != EOF) out.push_back(uint8_t(c));
  return out;
}

// Each field gets a distinct non-default value, so a field decoded from the wrong offset shows as
// a mismatch; size is not the body length, since these headers are built with no body.
fixture::TagFields SampleFields() {
  fixture::TagFields f;
  f.identifier = 0x1234;
  f.flags = 0x56;
  f.type = 0x78;
  f.name = "Red Fox Scout";
  f.group = FourCC("unit");
  f.tagId = FourCC("ReFS");
  f.dataOffset = 64;
  f.size = 0x0A0B0C0D;
  f.user = 0x00000100;
  f.version = 0x0203;
  f.foundationIndex = 0x11;
  f.ownerIndex = 0x22;
  return f;
}

}  // namespace

TEST(TagHeaderReading, CurrentHeaderDecodesEveryField) {
  FILE* f = StreamOf(fixture::CurrentHeader(SampleFields(), 0));
  TagHeader h;
  // The return value is the number of bytes read, 64 per header, and the stream must be left just
  // past the header.
  ASSERT_EQ(ReadTagHeaders(&h, f, 1), 64u);
  EXPECT_EQ(std::ftell(f), 64);
  std::fclose(f);
  EXPECT_EQ(h.identifier, 0x1234);
  EXPECT_EQ(h.flags, 0x56);
  EXPECT_EQ(h.type, 0x78);
  EXPECT_STREQ(h.name, "Red Fox Scout");
  EXPECT_EQ(h.group, FourCC("unit"));
  EXPECT_EQ(h.tagId, FourCC("ReFS"));
  EXPECT_EQ(h.dataOffset, 64u);
  EXPECT_EQ(h.size, 0x0A0B0C0Du);
  EXPECT_EQ(h.user, 0x100u);
  EXPECT_EQ(h.version, 0x0203);
  EXPECT_EQ(h.foundationIndex, 0x11);
  EXPECT_EQ(h.ownerIndex, 0x22);
  EXPECT_EQ(h.signature, kTagSignature);
}

TEST(TagHeaderReading, ReadingAndWritingBackGivesTheSameBytesExceptByte35) {
  fixture::TagFields fields = SampleFields();
  // 32 name bytes fill bytes 4-35, so the last lands in byte 35; the reader drops it to keep a
  // terminating zero, and the writer writes it as zero.
  fields.name = std::string(32, 'n');  // byte 35 non-zero in the file
  Bytes original = fixture::CurrentHeader(fields, 0);
  FILE* in = StreamOf(original);
  TagHeader h;
  ASSERT_EQ(ReadTagHeaders(&h, in, 1), 64u);
  std::fclose(in);
  FILE* out = std::tmpfile();
  ASSERT_EQ(WriteTagHeaders(&h, out, 1), 64u);
  Bytes written = StreamBytes(out);
  std::fclose(out);
  Bytes expected = original;
  // Only byte 35 may differ: every other field must return to its offset unchanged.
  expected[35] = 0;
  EXPECT_EQ(written, expected);
}

TEST(TagHeaderWriting, ByteThirtyFiveIsWrittenZeroWhateverMemoryHolds) {
  TagHeader h;
  // The whole struct is zeroed and then all 32 name bytes are set with no terminator, so the
  // writer must zero byte 35 by itself rather than copy it.
  std::memset(&h, 0, sizeof h);
  std::memset(h.name, 'q', 32);
  h.signature = kTagSignature;
  FILE* out = std::tmpfile();
  ASSERT_EQ(WriteTagHeaders(&h, out, 1), 64u);
  Bytes written = StreamBytes(out);
  std::fclose(out);
  // Byte 34 holds name character 31, which is written as given.
  EXPECT_EQ(written[34], 'q');
  EXPECT_EQ(written[35], 0);
}

TEST(TagHeaderReading, NameOfThirtyOneCharactersSurvivesAndAThirtySecondIsDropped) {
  const std::string name31(31, 'x');
  // A 31-character name and the same name with a 32nd character must both read back as the 31
  // characters; written back, both give those characters at bytes 4-34 and a zero at 35.
  for (const std::string& name : {name31, name31 + "Y"}) {
    SCOPED_TRACE(name.size());
    fixture::TagFields fields = SampleFields();
    fields.name = name;
    FILE* f = StreamOf(fixture::CurrentHeader(fields, 0));
    TagHeader h;
    ASSERT_EQ(ReadTagHeaders(&h, f, 1), 64u);
    std::fclose(f);
    EXPECT_EQ(std::string(h.name), name31);
    FILE* out = std::tmpfile();
    WriteTagHeaders(&h, out, 1);
    Bytes written = StreamBytes(out);
    std::fclose(out);
    EXPECT_EQ(std::string(written.begin() + 4, written.begin() + 35), name31);
    EXPECT_EQ(written[35], 0);
  }
}

TEST(TagHeaderReading, OldHeaderTakesTheVersionFromTheLowSixteenBits) {
  fixture::OldTagFields old;
  old.name = "Ancient";
  old.group = FourCC("soun");
  old.tagId = FourCC("anc1");
  // Only the low 16 bits count, so this word gives version 2.
  old.versionWord = 0x00010002;
  // Non-zero fillers in the unused words show that none of them is copied into a decoded field.
  old.unused1 = 0xAAAA;
  old.unused2 = 0xBBBB;
  old.dataOffset = 64;
  old.size = 300;
  old.unused3 = 0xCCCCCCCC;
  FILE* f = StreamOf(fixture::OldHeader(old, 0));
  TagHeader h;
  ASSERT_EQ(ReadTagHeaders(&h, f, 1), 64u);
  std::fclose(f);
  EXPECT_STREQ(h.name, "Ancient");
  EXPECT_EQ(h.group, FourCC("soun"));
  EXPECT_EQ(h.tagId, FourCC("anc1"));
  EXPECT_EQ(h.version, 2);
  EXPECT_EQ(h.dataOffset, 64u);
  EXPECT_EQ(h.size, 300u);
  // Fields the old layout lacks come out as zero.
  EXPECT_EQ(h.identifier, 0);
  EXPECT_EQ(h.flags, 0);
  EXPECT_EQ(h.type, 0);
  EXPECT_EQ(h.user, 0u);
  EXPECT_EQ(h.foundationIndex, 0);
  EXPECT_EQ(h.ownerIndex, 0);
  EXPECT_EQ(h.signature, kOldTagSignature);

  // Written again, it carries 'vyr2' only if the writer sets it.
  FILE* out = std::tmpfile();
  // The header keeps the old signature it was read with; the writer does not replace it.
  WriteTagHeaders(&h, out, 1);
  EXPECT_EQ(fixture::GetU32(StreamBytes(out), 60), FourCC("vyrm"));
  h.signature = kTagSignature;
  // StreamBytes read to the end, so this second header is appended at offset 64, and its signature
  // lies at 64 + 60 = 124.
  WriteTagHeaders(&h, out, 1);
  Bytes both = StreamBytes(out);
  std::fclose(out);
  EXPECT_EQ(fixture::GetU32(both, 124), FourCC("vyr2"));
}

TEST(TagHeaderReading, OldNameKeepsThirtyOneCharacters) {
  fixture::OldTagFields old;
  old.name = std::string(32, 'o');
  FILE* f = StreamOf(fixture::OldHeader(old, 0));
  TagHeader h;
  ASSERT_EQ(ReadTagHeaders(&h, f, 1), 64u);
  std::fclose(f);
  EXPECT_EQ(std::string(h.name), std::string(31, 'o'));
}

TEST(TagHeaderReading, FirstHeaderSignatureDecidesForAll) {
  fixture::TagFields cur = SampleFields();
  fixture::OldTagFields old;
  old.name = "Old";
  old.group = FourCC("soun");
  old.tagId = FourCC("oldx");
  old.size = 5;

  // Current first: the old one is decoded at current positions.
  Bytes pair = fixture::Concat(fixture::CurrentHeader(cur, 0), fixture::OldHeader(old, 0));
  // The old header here is decoded at current offsets, so its group comes from bytes 36-39, where
  // the old layout keeps its id; its signature still reads as old because both layouts keep it at
  // bytes 60-63.
  FILE* f = StreamOf(pair);
  TagHeader h[2];
  // Two headers give 128 bytes.
  ASSERT_EQ(ReadTagHeaders(h, f, 2), 128u);
  std::fclose(f);
  EXPECT_EQ(h[0].group, FourCC("unit"));
  EXPECT_EQ(h[1].group, FourCC("oldx")) << "bytes 36-39 hold the old tag id";
  EXPECT_EQ(h[1].signature, kOldTagSignature);

  // Old first: the current one is decoded at old positions.
  pair = fixture::Concat(fixture::OldHeader(old, 0), fixture::CurrentHeader(cur, 0));
  // The old layout now applies to the second, current header as well, so that header's group and
  // size words are read as its id and its data offset.
  f = StreamOf(pair);
  ASSERT_EQ(ReadTagHeaders(h, f, 2), 128u);
  std::fclose(f);
  EXPECT_EQ(h[0].tagId, FourCC("oldx"));
  EXPECT_EQ(h[1].tagId, FourCC("unit")) << "bytes 36-39 are the old layout's tag id";
  EXPECT_EQ(h[1].dataOffset, 0x0A0B0C0Du) << "bytes 48-51 are the old layout's data offset";
}

TEST(TagHeaderReading, RefusesShortStreamsZeroCountsAndUnknownSignatures) {
  TagHeader h;
  // 63 bytes are one short of a header, so the read fails.
  FILE* f = StreamOf(Bytes(63, 0));
  EXPECT_EQ(ReadTagHeaders(&h, f, 1), 0u);
  std::fclose(f);

  fixture::TagFields cur = SampleFields();
  f = StreamOf(fixture::CurrentHeader(cur, 0));
  // A count of zero reads nothing and returns zero.
  EXPECT_EQ(ReadTagHeaders(&h, f, 0), 0u);
  TagHeader two[2];
  // The stream holds only one header, so a request for two must fail as a whole and return zero,
  // not the 64 bytes of the first.
  EXPECT_EQ(ReadTagHeaders(two, f, 2), 0u) << "a short read of the second header";
  std::fclose(f);

  cur.signature = FourCC("vyr3");
  Bytes raw = fixture::CurrentHeader(cur, 0);
  f = StreamOf(raw);
  // A signature that is neither of the two known values is refused.
  EXPECT_EQ(ReadTagHeaders(&h, f, 1), 0u);
  std::fclose(f);
  EXPECT_EQ(std::memcmp(&h, raw.data(), 64), 0) << "the output holds the raw bytes";
}

TEST(TagHeaderReading, CurrentAndOldTableReadersDoNotTestSignatures) {
  fixture::TagFields cur = SampleFields();
  cur.signature = FourCC("????");
  FILE* f = StreamOf(fixture::CurrentHeader(cur, 0));
  TagHeader h;
  // ReadCurrentTagHeaders decodes by the current layout whatever bytes 60-63 hold.
  ASSERT_EQ(ReadCurrentTagHeaders(&h, f, 1), 64u);
  std::fclose(f);
  EXPECT_EQ(h.tagId, FourCC("ReFS"));

  fixture::OldTagFields old;
  old.tagId = FourCC("oldy");
  // The high half is set and the low half is 7, so the old reader must take only the low 16 bits.
  old.versionWord = 0xFFFF0007;
  f = StreamOf(fixture::OldHeader(old, 0));
  ASSERT_EQ(ReadOldTagHeaders(&h, f, 1), 64u);
  std::fclose(f);
  EXPECT_EQ(h.tagId, FourCC("oldy"));
  EXPECT_EQ(h.version, 7);
}

TEST(TagHeaderCheck, AcceptsOnlyKnownSignaturesWithTheRightSizeComputedIn64Bits) {
  struct Case {
    const char* what;
    Bytes raw;
    uint32_t fileSize;
    bool accepted;
  };
  fixture::TagFields cur = SampleFields();
  // A body of 10 bytes, so a file of 64 + 10 = 74 bytes matches.
  cur.size = 10;
  // With 32-bit sums, 64 + 0xFFFFFFD2 wraps to 10 and would match the 10-byte file; in 64 bits the
  // sum is 0x100000012, so the header is refused.
  fixture::TagFields wrap = SampleFields();
  wrap.size = 0xFFFFFFD2u;  // 10 - 64 in 32-bit arithmetic
  fixture::TagFields sig = SampleFields();
  sig.size = 10;
  sig.signature = FourCC("abcd");
  // As these cases require, the check reads bytes 48-51 as the size for old headers too. An old
  // data offset of 10 there gives 64 + 10 = 74 and is accepted. An offset of 64 gives 128 and is
  // refused even though the old size field holds 10.
  fixture::OldTagFields oldMatch;
  oldMatch.dataOffset = 10;  // the word the current layout reads as size
  fixture::OldTagFields oldOther;
  oldOther.dataOffset = 64;
  oldOther.size = 10;
  Case cases[] = {
      {"size matches", fixture::CurrentHeader(cur, 0), 74, true},
      {"size one short", fixture::CurrentHeader(cur, 0), 73, false},
      {"file of 10 bytes", fixture::CurrentHeader(wrap, 0), 10, false},
      {"file of 0 bytes", fixture::CurrentHeader(wrap, 0), 0, false},
      {"unknown signature", fixture::CurrentHeader(sig, 0), 74, false},
      {"old file whose offset word equals the body length", fixture::OldHeader(oldMatch, 0), 74, true},
      {"old file with its real size", fixture::OldHeader(oldOther, 0), 74, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TagHeader h;
    // CheckTagHeader takes the raw 64 bytes and the file's length and reports whether the header
    // is accepted.
    EXPECT_EQ(CheckTagHeader(&h, c.raw.data(), c.fileSize), c.accepted);
  }
}

TEST(TagHeaderNames, MarkerIsFoundAnywhereInTheName) {
  TagHeader h;
  std::memset(&h, 0, sizeof h);
  SetTagHeaderName(&h, "plain name");
  EXPECT_FALSE(HasNameMarker(&h));
  // The marker follows another character, so it must be found when it is not at the start.
  SetTagHeaderName(&h, (std::string("x") + NameMarker).c_str());
  EXPECT_TRUE(HasNameMarker(&h));
  // The marker must be short enough to fit after the 'x' within a 31-character name.
  EXPECT_LT(std::strlen(NameMarker), 31u);
}

TEST(TagHeaderReading, EntryTableReaderAgreesWithTheDescriptorOnAnyBytes) {
  Bytes raw(64 * 50);
  uint32_t seed = 12345;
  for (uint8_t& b : raw) {
    // A linear congruential step from a fixed seed gives the same pseudo-random bytes on every
    // run; each byte is the top byte of the state.
    seed = seed * 1664525u + 1013904223u;
    b = uint8_t(seed >> 24);
  }
  FILE* f = StreamOf(raw);
  TagHeader rows[50];
  // Fifty rows of arbitrary bytes, signatures included, are read with the current-layout table
  // reader.
  ASSERT_EQ(ReadCurrentTagHeaders(rows, f, 50), 64u * 50);
  std::fclose(f);
  for (int i = 0; i < 50; ++i) {
    SCOPED_TRACE(i);
    TagHeader expected;
    DecodeTagHeader(&expected, raw.data() + 64 * i);
    // Each row read from the stream must equal, over 64 bytes, what DecodeTagHeader makes of the
    // same slice.
    EXPECT_EQ(std::memcmp(&rows[i], &expected, 64), 0);
  }
}
