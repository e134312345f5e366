// The 'bina' body reader and writer on bodies assembled byte by byte.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "DialogFixture.h"
#include "tagdata/DialogControlTypes.h"
#include "tagdata/DialogData.h"

namespace {

using dialogfixture::Body;
using dialogfixture::Bytes;
using dialogfixture::Control;
using dialogfixture::Head;

// Reads body from a stream standing `prefix` bytes into its file.
uint64_t Read(DialogData& data, const Bytes& body, size_t prefix = 0) {
  FILE* f = std::tmpfile();
  EXPECT_NE(f, nullptr);
  // Filler bytes go ahead of the body so that the reader starts mid-file, as it would inside a
  // larger file.
  Bytes junk(prefix, 0xEE);
  if (prefix) std::fwrite(junk.data(), 1, junk.size(), f);
  if (!body.empty()) std::fwrite(body.data(), 1, body.size(), f);
  // The stream is left at the body's first byte; the reader's result is the number of bytes it
  // consumed, and the tests below expect 0 for every body it refuses.
  std::fseek(f, long(prefix), SEEK_SET);
  uint64_t n = ReadDialogBody(data, f);
  std::fclose(f);
  return n;
}

Bytes Write(const DialogData& data, uint64_t* count = nullptr) {
  FILE* f = std::tmpfile();
  EXPECT_NE(f, nullptr);
  uint64_t n = WriteDialogBody(data, f);
  if (count) *count = n;
  // After the write the position equals the bytes written, so the buffer is sized from ftell and
  // filled after a rewind; the writer's own count is compared separately.
  Bytes out(size_t(std::ftell(f)));
  std::rewind(f);
  if (!out.empty()) {
    EXPECT_EQ(std::fread(out.data(), 1, out.size(), f), out.size());
  }
  std::fclose(f);
  return out;
}

TEST(DialogData, ReadsTheLayoutFieldByField) {
  // Body takes the rectangles as top, left, bottom, right (10, 20, 210, 340), while Rect is
  // compared as {20, 10, 340, 210}, so the pairs appear swapped between the two. The 64 filler
  // bytes check that the count excludes them.
  const Bytes body = Body(3, 10, 20, 210, 340,
                          {{"butt", 7, 100, 30, 120, 90, "OK"}, {"stat", -2, 5, 6, 25, 206, "Title\nline"}});
  DialogData data;
  ASSERT_EQ(Read(data, body, 64), body.size());
  EXPECT_EQ(data.version, 3);
  EXPECT_EQ(data.rect, (Rect{20, 10, 340, 210}));
  ASSERT_EQ(data.controls.size(), 2u);
  EXPECT_EQ(data.controls[0].type, fixture::FourCC("butt"));
  EXPECT_EQ(data.controls[0].id, 7);
  EXPECT_EQ(data.controls[0].rect, (Rect{30, 100, 90, 120}));
  EXPECT_EQ(data.controls[0].text, "OK");
  EXPECT_EQ(data.controls[1].type, fixture::FourCC("stat"));
  EXPECT_EQ(data.controls[1].id, -2);
  EXPECT_EQ(data.controls[1].rect, (Rect{6, 5, 206, 25}));
  EXPECT_EQ(data.controls[1].text, "Title\nline");
}

TEST(DialogData, TwoControlsOkAndEmptyEndWithOK00) {
  DialogData data;
  data.version = 1;
  data.rect = Rect{0, 0, 100, 50};
  data.controls.resize(2);
  data.controls[0].type = fixture::FourCC("butt");
  data.controls[0].text = "OK";
  data.controls[1].type = fixture::FourCC("stat");
  uint64_t n = 0;
  const Bytes out = Write(data, &n);
  // The size is a 12-byte header, two 24-byte control records and 4 text bytes: "OK" with its
  // terminator, then the empty string's terminator.
  ASSERT_EQ(out.size(), 12u + 48u + 4u);
  EXPECT_EQ(n, out.size());
  EXPECT_EQ(Bytes(out.end() - 4, out.end()), (Bytes{'O', 'K', 0, 0}));
  EXPECT_EQ(out, Body(1, 0, 0, 50, 100, {{"butt", 0, 0, 0, 0, 0, "OK"}, {"stat", 0, 0, 0, 0, 0, ""}}));
}

TEST(DialogData, RoundTripsByteForByteAndZeroesReservedFields) {
  const std::vector<Control> controls = {{"butt", 1, 10, 11, 30, 61, "Start"},
                                         {"edit", 2, -5, -6, 400, 32767, ""},
                                         {"zzzz", -32768, 0, 0, 0, 0, "unknown type"}};
  // A version of -1, negative and extreme coordinates and an unknown control type all survive the
  // round trip unchanged.
  const Bytes clean = Body(-1, 0, 0, 480, 640, controls);
  DialogData data;
  ASSERT_EQ(Read(data, clean), clean.size());
  EXPECT_EQ(Write(data), clean);

  // The same body with every reserved byte set: the writer zeroes them.
  std::vector<Control> dirty = controls;
  // Filling the reserved bytes does not change what the reader accepts, and the writer emits
  // zeroes there.
  for (Control& c : dirty) c.reservedFill = 0xA5;
  DialogData again;
  ASSERT_EQ(Read(again, Body(-1, 0, 0, 480, 640, dirty)), clean.size());
  EXPECT_EQ(Write(again), clean);
}

TEST(DialogData, VersionIsWrittenAsItsLow16BitsAndRectanglesClamp) {
  DialogData data;
  data.version = 0x12345;
  data.rect = Rect{-40000, 0, 40000, 10};
  data.controls.resize(1);
  const Bytes out = Write(data);
  ASSERT_GE(out.size(), 12u);
  // Only the low 16 bits of 0x12345 are written. Offsets 6 and 10 hold the header's left and
  // right, where -40000 and 40000 saturate to the 16-bit limits.
  EXPECT_EQ(fixture::GetU16(out, 0), 0x2345);
  EXPECT_EQ(fixture::GetU16(out, 6), 0x8000);  // left clamped to -32768
  EXPECT_EQ(fixture::GetU16(out, 10), 0x7FFF);  // right clamped to 32767
}

TEST(DialogData, RefusesBadBodies) {
  const std::vector<Control> one = {{"butt", 1, 0, 0, 10, 10, "A"}};
  const Bytes whole = Head(0, 1, 0, 0, 1, 1, one);
  struct Case {
    const char* what;
    Bytes body;
  } cases[] = {
      {"empty", {}},
      {"short header", Bytes(11, 0)},
      {"count 0", fixture::Concat(Head(0, 0, 0, 0, 1, 1, {}), Bytes{'x', 0})},
      {"negative count", fixture::Concat(Head(0, -1, 0, 0, 1, 1, one), Bytes{'x', 0})},
      {"records short", Bytes(Head(0, 2, 0, 0, 1, 1, one))},
      {"records cut mid-way", Bytes(whole.begin(), whole.end() - 3)},
      {"no text area", Head(0, 1, 0, 0, 1, 1, one)},
      {"huge count, few bytes", fixture::Concat(Head(0, 32767, 0, 0, 1, 1, one), Bytes{0})},
  };
  // The cases cover a missing or short header, counts of zero, negative or above the records
  // present, a record cut three bytes short, and records with no text bytes after them.
  for (const Case& c : cases) {
    DialogData data;
    EXPECT_EQ(Read(data, c.body), 0u) << c.what;
  }
}

TEST(DialogData, ShortTextAreasStayWithinTheBytesRead) {
  const std::vector<Control> three = {{"butt", 1, 0, 0, 1, 1, ""}, {"butt", 2, 0, 0, 1, 1, ""},
                                      {"butt", 3, 0, 0, 1, 1, ""}};
  const Bytes head = Head(0, 3, 0, 0, 1, 1, three);
  struct Case {
    Bytes texts;
    std::vector<std::string> expected;
  } cases[] = {
      {{'a', 'b'}, {"ab", "", ""}},               // one unterminated string
      {{'a', 0, 'b'}, {"a", "b", ""}},            // the last one unterminated
      {{0}, {"", "", ""}},                        // one empty string
      {{'a', 0, 'b', 0, 'c', 0, 'd', 0}, {"a", "b", "c"}},  // surplus bytes ignored
  };
  for (const Case& c : cases) {
    DialogData data;
    // The five preset controls are replaced by exactly the three the header declares.
    data.controls.resize(5);  // fitted to the count
    // The count includes every text byte in the stream, even the surplus ones past the third
    // string.
    ASSERT_EQ(Read(data, fixture::Concat(head, c.texts)), head.size() + c.texts.size());
    ASSERT_EQ(data.controls.size(), 3u);
    // Strings missing from a short text area come back empty, and an unterminated string ends
    // where the bytes end.
    for (size_t i = 0; i < 3; ++i) EXPECT_EQ(data.controls[i].text, c.expected[i]) << i;
  }
}

TEST(DialogData, ABodySizeBoundsTheTextArea) {
  // An archive entry: the body is followed by the bytes of other entries.
  const Bytes body = Body(1, 0, 0, 10, 10, {{"butt", 1, 0, 0, 1, 1, "Go"}});
  // The 32 filler bytes stand before the body and "next entry" follows it, so an unbounded read
  // runs on into bytes that are not part of the body.
  const Bytes archive = fixture::Concat(fixture::Concat(Bytes(32, 0xEE), body), fixture::Text("next entry\0"));
  FILE* f = std::tmpfile();
  ASSERT_NE(f, nullptr);
  std::fwrite(archive.data(), 1, archive.size(), f);
  struct Case {
    int64_t bodySize;
    uint64_t expected;
  } cases[] = {
      {int64_t(body.size()), body.size()},       // the declared body
      {-1, archive.size() - 32},                 // no size: to the end of the file
      {int64_t(body.size()) + 1000, archive.size() - 32},  // a size beyond the file is cut to it
      {12 + 24, 0},                              // no text area left
      {11, 0},                                   // not even the header
  };
  // A bodySize of -1 reads to the end of the file, and a size beyond the file is cut to it. A size
  // of 36 covers only the header and the one record, and 11 falls short of the header, so both are
  // refused with 0. The first text stays "Go" either way, because it ends at its own terminator.
  for (const Case& c : cases) {
    std::fseek(f, 32, SEEK_SET);
    DialogData data;
    EXPECT_EQ(ReadDialogBody(data, f, c.bodySize), c.expected) << c.bodySize;
    if (c.expected) {
      EXPECT_EQ(data.controls.at(0).text, "Go");
    }
  }
  std::fclose(f);
}

TEST(DialogData, WriterRefusesDialogsItsReaderWouldRefuse) {
  DialogData none;
  EXPECT_EQ(Write(none), Bytes{});
  // n starts at 1 to show that the writer sets the count to 0 when it refuses.
  uint64_t n = 1;
  Write(none, &n);
  EXPECT_EQ(n, 0u);
  DialogData many;
  // 32768 controls is one more than the largest count the 16-bit field can hold, so the writer
  // refuses.
  many.controls.resize(32768);
  Write(many, &n);
  EXPECT_EQ(n, 0u);
}

TEST(DialogControlTypes, TableAndNames) {
  int count = 0;
  while (DialogControlTypes[count].name) ++count;
  EXPECT_EQ(count, 37);
  EXPECT_EQ(DialogControlTypes[37].code, 0xFFFFFFFFu);
  EXPECT_EQ(DialogControlTypeName(fixture::FourCC("bann")), "Banner");
  EXPECT_EQ(DialogControlTypeName(fixture::FourCC("pbli")), "Plyer List (Buddy)");
  // Lookup tells case apart, so "STAT" and "stat" have different names.
  EXPECT_EQ(DialogControlTypeName(fixture::FourCC("STAT")), "Monster Status");
  EXPECT_EQ(DialogControlTypeName(fixture::FourCC("stat")), "Static Text");
  EXPECT_EQ(DialogControlTypeName(fixture::FourCC("lstg")), "Tag List");
  EXPECT_EQ(DialogControlTypeName(fixture::FourCC("zq9!")), "Unknown(zq9!)");
  // An unknown code is shown as its characters, and the trailing zero bytes of 0x41420000 do not
  // appear in the name.
  EXPECT_EQ(DialogControlTypeName(0x41420000u), "Unknown(AB)");
}

}  // namespace
