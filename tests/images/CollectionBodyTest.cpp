/*
 * Tests reading and writing the big-endian body of an image collection. The tests cover the exact
 * layout of an empty collection, every record of a hand-assembled fixture, stable round trips,
 * boards that stand in for bitmaps that cannot be read, size limits, and one refusal reason for
 * each malformed body. Read and Write wrap readBody and writeBody. Read passes the fixed name "Tag
 * Name" and tag flags 6, which become the collection's name and flags, and a readBitmaps switch.
 * Layout offsets come from CollectionFixture and from the 320-byte header built in the first test.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "../fuzz/AllocationWatch.h"
#include "CollectionFixture.h"
#include "codex/TagHeader.h"
#include "images/BitmapCodec.h"
#include "images/Collection.h"

namespace {

// Reads four bytes at `at` as one big-endian word, so 00 00 00 04 gives 4. There is no bounds
// check, so the caller must keep at + 3 inside b.
uint32_t Be32(const Bytes& b, size_t at) {
  return (uint32_t(b[at]) << 24) | (uint32_t(b[at + 1]) << 16) | (uint32_t(b[at + 2]) << 8) | b[at + 3];
}

// tagFlags stands for the tag header's user flags. The flags test below shows they, not the body,
// set Collection::flags. With readBitmaps false, no bitmap records are loaded.
CollectionError Read(Collection* c, const Bytes& body, bool readBitmaps = true, uint32_t tagFlags = 6) {
  return c->readBody(body.data(), body.size(), "Tag Name", tagFlags, readBitmaps);
}

// A write error is reported as a test failure, but whatever bytes were produced are still
// returned, so the calling test goes on.
Bytes Write(Collection* c) {
  Bytes out;
  EXPECT_EQ(CollectionErrorName(c->writeBody(&out)), std::string("none"));
  return out;
}

// The header is 320 bytes. Its slots sit at 64 (colour tables), 80 (hue changes), 96 (bitmap
// entries), 112 (cells), 128 (sequences) and 144 (shadows). The word at 248 holds the base, 320,
// and the word at 252 holds 2080, the body length past the base (2400 - 320). The one colour table
// is a count of 256, 28 zeros and 2048 bytes (8 per entry), which is 2080 bytes.
TEST(CollectionBody, WritesAnEmptyCollectionAsHeaderAndOneColourTable) {
  Collection c;
  Bytes body = Write(&c);
  ASSERT_EQ(body.size(), 2400u);
  ByteBuilder expected;
  expected.u32(0).u32(6).zeros(56);
  expected.u32(1).u32(0).u32(2080).u32(0);  // colour table
  expected.zeros(16);                       // hue changes
  expected.u32(0).u32(2080).u32(0).u32(0);  // bitmap entries
  expected.zeros(16);                       // cells
  expected.u32(0).u32(2080).u32(0).u32(0);  // sequence entries
  expected.zeros(16);                       // shadows
  expected.zeros(32 + 56).u32(320).u32(2080).zeros(64);
  expected.u32(256).zeros(28 + 2048);
  EXPECT_EQ(body, expected.bytes);
}

// write fills group, version and user (from flags) in the tag header and starts the body at
// dataOffset. The stream therefore ends at 64 + 2400.
TEST(CollectionBody, WriteSetsTheTagHeaderAndWritesAtTheDataOffset) {
  Collection c;
  c.flags = 0x21;
  TagHeader header{};
  header.dataOffset = 64;
  FILE* f = std::tmpfile();
  ASSERT_TRUE(c.write(f, &header));
  EXPECT_EQ(header.group, 0x2E323536u);
  EXPECT_EQ(header.version, 4);
  EXPECT_EQ(header.user, 0x21u);
  std::fflush(f);
  EXPECT_EQ(std::ftell(f), 64 + 2400);

  // read takes the body length from header.size and the name from the tag header, so both are set
  // before reading back.
  header.size = 2400;
  SetTagHeaderName(&header, "From Header");
  Collection back;
  ASSERT_TRUE(back.read(f, &header, true));
  EXPECT_STREQ(back.name, "From Header");
  EXPECT_EQ(back.flags, 0x21u);
  std::fclose(f);
}

// The fixture has two bitmaps, one hue change and one sequence of 2 views by 2 frames, with
// shadows. Some indices deliberately name nothing.
TEST(CollectionBody, ReadsEveryRecordOfAHandAssembledBody) {
  CollectionFixture fx;
  Collection c;
  ASSERT_EQ(CollectionErrorName(Read(&c, fx.b.bytes)), std::string("none"));
  EXPECT_STREQ(c.name, "Tag Name");
  EXPECT_EQ(c.headerWord, 0x12345678u);
  EXPECT_EQ(c.flags, 6u);  // from the tag header, not header word 4
  EXPECT_EQ(c.colorTable().entries[10].red, 10);
  EXPECT_EQ(c.colorTable().entries[10].green, 245);
  EXPECT_EQ(c.colorTable().entries[10].blue, 5);

  ASSERT_EQ(c.hueChangeCount(), 1u);
  const HueChange* h = c.hueChange(0);
  EXPECT_STREQ(h->name, "reds");
  EXPECT_EQ(h->startHue, 0xE000);
  EXPECT_EQ(h->endHue, 0x2000);
  EXPECT_EQ(h->affectedMask[0], 0xA5);
  EXPECT_EQ(h->minSaturation, 0x100);
  EXPECT_EQ(h->medianHue, 0x400);
  EXPECT_EQ(h->useAs, 1);
  EXPECT_EQ(h->replacementColor.red, 0xFF00);
  EXPECT_EQ(h->replacementColor.flags, 1);
  EXPECT_EQ(h->mode, 3);
  EXPECT_EQ(h->kept[0], 9);
  EXPECT_EQ(h->kept[6], 3);

  ASSERT_EQ(c.bitmapCount(), 2u);
  EXPECT_STREQ(c.bitmap(0)->name, "opaque");
  EXPECT_EQ(c.bitmap(0)->width, 3);
  // A header with width 0 gives the 256 x 256 board.
  EXPECT_STREQ(c.bitmap(1)->name, "broken");
  EXPECT_EQ(c.bitmap(1)->width, 256);
  EXPECT_EQ(c.bitmap(1)->height, 256);

  ASSERT_EQ(c.sequenceCount(), 1u);
  Sequence* s = c.sequence(0);
  EXPECT_STREQ(s->name, "walk");
  EXPECT_EQ(s->flags(), 6u);
  EXPECT_EQ(s->header.scale, 0x18000);
  EXPECT_EQ(s->viewCount(), 2);
  EXPECT_EQ(s->frameCount(), 2);
  EXPECT_EQ(s->header.ticksPerFrame, 3);
  EXPECT_EQ(s->header.kept1[2], 13);
  EXPECT_EQ(s->header.firstSoundTag, 0x73312020u);
  EXPECT_EQ(s->header.keySoundTag, 0xFFFFFFFFu);
  EXPECT_EQ(s->header.transferPeriod, -10);
  EXPECT_EQ(s->header.bottom, -10 * 65536);
  EXPECT_EQ(s->header.kept2[1], 22);
  EXPECT_EQ(s->frame(0).kept[1], 32);
  EXPECT_TRUE(s->frame(0).viewIndex.empty());

  const FrameCell& c00 = s->cell(0, 0);
  EXPECT_EQ(c00.flags, 1u);
  EXPECT_EQ(c00.regX, 4);
  EXPECT_EQ(c00.regY, 50);
  EXPECT_EQ(c00.keyX, 1);
  EXPECT_EQ(c00.savedBitmapIndex, 0);
  EXPECT_EQ(c00.savedRegY, 50);
  EXPECT_EQ(c00.highResBitmapIndex, 0);  // cleared without flag 0x20
  EXPECT_EQ(c00.highResRegX, 0);
  // A cell that has just been read starts at the natural scale, whatever its record holds.
  EXPECT_EQ(c00.currentScale, kNaturalCellScale);
  EXPECT_EQ(c00.bitmap, c.bitmap(0));
  const FrameCell& c01 = s->cell(0, 1);
  EXPECT_EQ(c01.highResScale, 0x20000);
  EXPECT_EQ(c01.highResRegX, 9);
  EXPECT_EQ(c01.bitmap, c.bitmap(1));
  // Bitmap index 7 names nothing; cell index 0xFFFF leaves the defaults.
  EXPECT_EQ(s->cell(1, 0).bitmap, nullptr);
  EXPECT_EQ(s->cell(1, 1).bitmap, nullptr);
  EXPECT_EQ(s->cell(1, 1).highResBitmapIndex, -1);

  EXPECT_EQ(s->frame(0).shadow.flags, 1u);
  EXPECT_EQ(s->frame(0).shadow.y, -65536);
  EXPECT_EQ(s->frame(0).shadow.bitmap, nullptr);
  EXPECT_EQ(s->frame(1).shadow.x, 0x30000);
  EXPECT_EQ(s->frame(1).shadow.bitmap, c.bitmap(1));
  // Extents over the measured cells: (4, 50) in 3 x 2 and (-3, 7) in 256 x 256.
  EXPECT_EQ(s->extents[0], 50);
  EXPECT_EQ(s->extents[1], 4);
  EXPECT_EQ(s->extents[2], 259);
  EXPECT_EQ(s->extents[3], 249);
}

// Three read/write cycles show the format settles after the first write.
TEST(CollectionBody, WritingWhatWasReadGivesEveryFieldBack) {
  CollectionFixture fx;
  Collection c;
  ASSERT_EQ(Read(&c, fx.b.bytes), CollectionError::kNone);
  Bytes first = Write(&c);
  Collection again;
  ASSERT_EQ(Read(&again, first), CollectionError::kNone);
  Bytes second = Write(&again);
  // The first cycle gives the cell without record (index 0xFFFF) a record
  // of its own, whose high-res index then reads as 0; from there on writing
  // what was read changes nothing.
  EXPECT_EQ(first[2720 + 30], 0xFF);
  EXPECT_EQ(second[2720 + 30], 0x00);
  Collection third;
  ASSERT_EQ(Read(&third, second), CollectionError::kNone);
  EXPECT_EQ(Write(&third), second);

  Sequence* s = again.sequence(0);
  EXPECT_EQ(s->header.firstSoundTag, 0x73312020u);
  EXPECT_EQ(s->frame(0).kept[2], 33);
  EXPECT_EQ(s->cell(0, 1).highResScale, 0x20000);
  EXPECT_EQ(s->frame(1).shadow.bitmap, again.bitmap(1));
  EXPECT_EQ(again.hueChange(0)->kept[3], 6);
  // Every view gets a record of its own; frames their shadow's position.
  EXPECT_EQ(Be32(first, 112), 4u);  // cells
  EXPECT_EQ(Be32(first, 144), 2u);  // shadows
  EXPECT_EQ(s->frame(1).shadowIndex, 1);
  // Frame 1's views take the cell records after frame 0's two, at positions 2 and 3.
  EXPECT_EQ(s->frame(1).viewIndex, std::vector<uint16_t>({2, 3}));
  // The unreadable bitmap is saved as its board.
  EXPECT_EQ(again.bitmap(1)->width, 256);
}

// The hue range 0xE000 to 0x2000 wraps through zero, around red. Only the colour table decides
// which entries fall in the range.
TEST(CollectionBody, AffectedMasksAreRecomputedWhenWritten) {
  Collection c;
  uint8_t rgb[] = {255, 0, 0, 0, 255, 0, 255, 40, 40, 200, 200, 200};
  c.setColorTable(rgb, 4);
  HueChange* h = c.addHueChange("reds");
  h->startHue = 0xE000;
  h->endHue = 0x2000;
  h->affectedMask[0] = 0xFF;
  Bytes body = Write(&c);
  Collection back;
  ASSERT_EQ(Read(&back, body), CollectionError::kNone);
  // 0x05 sets bits 0 and 2, for entries 0 and 2. Entry 1 (green) lies outside the range, and entry
  // 3 is grey.
  EXPECT_EQ(back.hueChange(0)->affectedMask[0], 0x05);  // pure red and (255, 40, 40); grey has no saturation
  EXPECT_EQ(h->affectedMask[0], 0xFF);                 // memory keeps what it had
}

// Bitmap names are cut to 62 characters in the body. Sequence names keep all 63.
TEST(CollectionBody, BitmapNamesComeBackWithAtMost62Characters) {
  Collection c;
  const std::string longName(63, 'n');
  uint8_t pair[2] = {255, 1};
  c.addBitmap(longName.c_str(), 0, pair, 1, 1, kIndexAlphaFormat, nullptr);
  c.addSequence(std::string(63, 's').c_str());
  Collection back;
  ASSERT_EQ(Read(&back, Write(&c)), CollectionError::kNone);
  EXPECT_EQ(std::string(back.bitmap(0)->name), std::string(62, 'n'));
  EXPECT_EQ(std::string(back.sequence(0)->name), std::string(63, 's'));
}

TEST(CollectionBody, ASequenceWithoutFramesIsWrittenWithoutTheFramesFlag) {
  Collection c;
  Sequence* s = c.addSequence("still");
  // This gives 3 views and 0 frames. Writing clears kSequenceHasFrames on the sequence in memory,
  // not only in the bytes.
  s->setDimensions(3, 0);
  Bytes body = Write(&c);
  EXPECT_EQ(s->flags() & kSequenceHasFrames, 0u);
  Collection back;
  ASSERT_EQ(Read(&back, body), CollectionError::kNone);
  EXPECT_EQ(back.sequence(0)->frameCount(), 0);
  EXPECT_EQ(back.sequence(0)->viewCount(), 3);
}

TEST(CollectionBody, ReadingWithoutBitmapsLeavesNoPointersAndTheNoRotationBit) {
  CollectionFixture fx;
  // Both reads start from the same sequence flags, 0x7. When bitmaps are loaded the 0x4 bit is
  // dropped, leaving 3. Without bitmaps it stays.
  fx.b.put32(CollectionFixture::kSequenceBody, 0x7);  // mirrored and no rotation
  Collection c;
  ASSERT_EQ(Read(&c, fx.b.bytes, false), CollectionError::kNone);
  EXPECT_EQ(c.bitmapCount(), 0u);
  Sequence* s = c.sequence(0);
  EXPECT_EQ(s->flags(), 7u);
  EXPECT_EQ(s->cell(0, 0).bitmap, nullptr);
  EXPECT_EQ(s->frame(1).shadow.bitmap, nullptr);

  Collection full;
  ASSERT_EQ(Read(&full, fx.b.bytes, true), CollectionError::kNone);
  EXPECT_EQ(full.sequence(0)->flags(), 3u);
}

TEST(CollectionBody, UnreadableBitmapsOfAColourMapAlternateColourAndGreyBoards) {
  CollectionFixture fx;
  // Both bodies unreadable: bitmap 0 points past the end.
  fx.b.put32(CollectionFixture::kBitmapEntries + 64, 0x7FFFFFF0);
  Collection c;
  // The tag flags 0x100 differ from the default 6 used elsewhere.
  ASSERT_EQ(Read(&c, fx.b.bytes, true, 0x100), CollectionError::kNone);
  std::vector<uint8_t> pairs;
  ASSERT_TRUE(c.bitmap(0)->decodePixels(&pairs));
  // Colour board: dark = nearest to black among 1..255, light = nearest to white.
  const uint32_t dark = NearestPaletteIndex(c.colorTable(), 1, 255, 0);
  const uint32_t light = NearestPaletteIndex(c.colorTable(), 1, 255, 0xFFFFFF);
  EXPECT_EQ(pairs[1], dark);
  // The squares are 16 pixels wide, so pixel 16 starts the next square of the board.
  EXPECT_EQ(pairs[16 * 2 + 1], light);
  EXPECT_EQ(c.bitmap(0)->flags & kBitmapGrey, 0);
  ASSERT_TRUE(c.bitmap(1)->decodePixels(&pairs));
  EXPECT_NE(c.bitmap(1)->flags & kBitmapGrey, 0);
  // Grey squares 0 and 255; stored as 8-bit pixels, index 0 reads back transparent.
  EXPECT_EQ(pairs[0], 0);
  EXPECT_EQ(pairs[16 * 2], 255);
  EXPECT_EQ(pairs[16 * 2 + 1], 255);
  // Pixel (16 * 256 + 16) is row 16, column 16. It lands on the same square colour as pixel 0.
  EXPECT_EQ(pairs[(16 * 256 + 16) * 2], 0);
}

// Builds a body whose `count` bitmap entries all point past the data, optionally padded with zeros
// to padTo bytes.
Bytes UnreadableBitmaps(uint32_t count, size_t padTo = 0) { return UnreadableBitmapsBody(count, padTo); }

// The bytes one board takes in a written body: the size in the bitmap entry
// of a collection whose only bitmap is a board.
uint32_t WrittenBoardBytes() {
  Collection c;
  EXPECT_EQ(Read(&c, UnreadableBitmaps(1)), CollectionError::kNone);
  const Bytes out = Write(&c);
  // The bitmap entries start at base + the offset in the bitmap slot. Each entry holds a 64-byte
  // name, then the data offset at +64 and the size at +68.
  const size_t entries = CollectionFixture::kBase + Be32(out, CollectionFixture::kBitmapSlot + 4);
  return Be32(out, entries + 68);
}

TEST(CollectionBody, UnreadableBitmapsShareOneBoard) {
  // 1000 entries pointing nowhere: the boards that replace them cost about
  // one board in memory, not 1000.
  const Bytes body = UnreadableBitmaps(1000);
  // Allocation counting may be unavailable. In that case only the sharing checks run.
  const bool watched = allocation_watch::available();
  const size_t before = allocation_watch::held();
  Collection c;
  ASSERT_EQ(CollectionErrorName(Read(&c, body)), std::string("none"));
  const size_t grown = allocation_watch::held() - before;
  ASSERT_EQ(c.bitmapCount(), 1000u);
  for (uint32_t i = 0; i < c.bitmapCount(); ++i) {
    EXPECT_EQ(c.bitmap(i)->width, 256);
    EXPECT_TRUE(c.bitmap(i)->data.sharesWith(c.bitmap(0)->data)) << i;
    EXPECT_TRUE(c.bitmap(i)->mask.sharesWith(c.bitmap(0)->mask)) << i;
  }
  if (watched) {
    // The limit of 2048 bytes per bitmap is far below one full 256 x 256 board each, so the boards
    // must share their storage.
    EXPECT_LT(grown, size_t(1000) * 2048);
  }
  // Changing one board leaves the others as they were.
  Bitmap* first = c.bitmap(0);
  std::vector<uint8_t> pairs(16 * 2, 255);
  // Re-encoding bitmap 0 as 4 x 4 must not touch the storage that bitmap 1 still uses. Bitmap 1
  // still decodes to 256 * 256 pairs.
  first->encodeIndexAlpha(pairs.data(), 4, 4);
  EXPECT_EQ(c.bitmap(1)->width, 256);
  std::vector<uint8_t> decoded;
  ASSERT_TRUE(c.bitmap(1)->decodePixels(&decoded));
  EXPECT_EQ(decoded.size(), size_t(256) * 256 * 2);
  Bytes out;
  EXPECT_EQ(c.writeBody(&out), CollectionError::kNone);
}

TEST(CollectionBody, RefusesMoreBitmapEntriesThanTheWriterStores) {
  Collection most;
  // 32768 entries is the most allowed. Reading without bitmaps keeps the board limit tested below
  // out of play.
  EXPECT_EQ(CollectionErrorName(Read(&most, UnreadableBitmaps(32768), false)), std::string("none"));
  Collection more;
  EXPECT_EQ(CollectionErrorName(Read(&more, UnreadableBitmaps(32769), false)), std::string("too-many-bitmaps"));
}

// Each board writes 66,608 bytes; boards may write 64 MiB (67,108,864 bytes)
// in all, whatever the size of the body: 1007 boards (67,074,256 bytes) are
// read, 1008 (67,140,864 bytes) are not.
TEST(CollectionBody, UnreadableBitmapsAreRefusedOnlyWhenTheirBoardsWouldWriteMoreThan64MiB) {
  // 1007 * 66,608 = 67,074,256, which fits in 64 MiB. 1008 boards come to 67,140,864, which does
  // not.
  ASSERT_EQ(WrittenBoardBytes(), 66608u);

  // A small damaged collection: 11 lost bitmaps in a body of 3,808 bytes,
  // whose boards write 192 times the body. It is read and saved whole.
  const Bytes small = UnreadableBitmaps(11);
  ASSERT_EQ(small.size(), 3808u);
  Collection damaged;
  ASSERT_EQ(CollectionErrorName(Read(&damaged, small)), std::string("none"));
  EXPECT_EQ(damaged.unreadableBitmapCount(), 11u);
  Collection salvaged;
  // Once written, the boards are ordinary bitmaps, so reading them back finds none unreadable.
  ASSERT_EQ(CollectionErrorName(Read(&salvaged, Write(&damaged))), std::string("none"));
  ASSERT_EQ(salvaged.bitmapCount(), 11u);
  EXPECT_EQ(salvaged.unreadableBitmapCount(), 0u);
  EXPECT_EQ(salvaged.bitmap(10)->width, 256);

  Collection most;
  EXPECT_EQ(CollectionErrorName(Read(&most, UnreadableBitmaps(1007))), std::string("none"));
  EXPECT_EQ(most.bitmapCount(), 1007u);
  Collection more;
  EXPECT_EQ(CollectionErrorName(Read(&more, UnreadableBitmaps(1008))), std::string("too-many-boards"));
  // The refusal still counts every unreadable entry it found.
  EXPECT_EQ(more.unreadableBitmapCount(), 1008u);
  // Padding the body with zeros changes nothing: 4096 boards (273 MB) in a
  // body of 2.2 MB are refused.
  Collection padded;
  EXPECT_EQ(CollectionErrorName(Read(&padded, UnreadableBitmaps(4096, 2200000))), std::string("too-many-boards"));
  // Without bitmaps nothing is written back, and the body is read.
  Collection names;
  EXPECT_EQ(CollectionErrorName(Read(&names, UnreadableBitmaps(4096), false)), std::string("none"));
}

TEST(CollectionBody, BitmapPixelsThatFailToDecodeBecomeABoardThatCanBeSaved) {
  CollectionFixture fx;
  // Bitmap 0: a run that overshoots the row.
  fx.b.put16(CollectionFixture::kBitmap0 + 52 + 4 + 6, 9);
  Collection c;
  ASSERT_EQ(Read(&c, fx.b.bytes), CollectionError::kNone);
  EXPECT_EQ(c.bitmap(0)->width, 256);
  EXPECT_STREQ(c.bitmap(0)->name, "opaque");
  Bytes out;
  EXPECT_EQ(c.writeBody(&out), CollectionError::kNone);
}

// One fixture per fault, each refused with its own reason.
struct BadCollection {
  const char* name;
  // Breaks a fresh fixture in place before it is read.
  void (*breakIt)(CollectionFixture&);
  CollectionError error;
};

TEST(CollectionBody, RefusesEveryMalformedBodyWithItsReason) {
  using F = CollectionFixture;
  // In sequence_entries_past_end, 3464 - 320 - 127 leaves only 127 bytes for a 128-byte entry.
  // base_beyond_body is reported as a colour table fault, since that is the first record read from
  // the base. A body size of 63 is shorter than the 64-byte sequence header.
  const BadCollection cases[] = {
      {"truncated_header", [](F& f) { f.b.bytes.resize(319); }, CollectionError::kHeaderTruncated},
      {"no_color_table", [](F& f) { f.b.put32(F::kColorSlot, 0); }, CollectionError::kNoColorTable},
      {"color_tables_beyond_body", [](F& f) { f.b.put32(F::kColorSlot, 2); }, CollectionError::kColorTablesOutOfBounds},
      {"hue_count_beyond_body", [](F& f) { f.b.put32(F::kHueSlot, 0x10000000); },
       CollectionError::kHueChangesOutOfBounds},
      {"cell_offset_beyond_body", [](F& f) { f.b.put32(F::kCellSlot + 4, 0xFFFFFFF0); },
       CollectionError::kCellsOutOfBounds},
      {"sequence_entries_past_end", [](F& f) { f.b.put32(F::kSequenceSlot + 4, 3464 - 320 - 127); },
       CollectionError::kSequenceEntriesOutOfBounds},
      {"shadow_count_beyond_body", [](F& f) { f.b.put32(F::kShadowSlot, 200); },
       CollectionError::kShadowsOutOfBounds},
      {"bitmap_entries_beyond_body", [](F& f) { f.b.put32(F::kBitmapSlot, 5); },
       CollectionError::kBitmapEntriesOutOfBounds},
      {"base_beyond_body", [](F& f) { f.b.put32(248, 0x10000); }, CollectionError::kColorTablesOutOfBounds},
      {"sequence_body_beyond_body", [](F& f) { f.b.put32(F::kSequenceEntries + 68, 1000); },
       CollectionError::kSequenceBodyOutOfBounds},
      {"sequence_body_offset_wraps", [](F& f) { f.b.put32(F::kSequenceEntries + 64, 0xFFFFFFFF); },
       CollectionError::kSequenceBodyOutOfBounds},
      {"sequence_body_shorter_than_header", [](F& f) { f.b.put32(F::kSequenceEntries + 68, 63); },
       CollectionError::kSequenceBodyTooShort},
      {"sequence_frames_beyond_body_size", [](F& f) { f.b.put32(F::kSequenceEntries + 68, 163); },
       CollectionError::kSequenceBodyTooShort},
      {"sequence_views_beyond_body_size", [](F& f) { f.b.put16(F::kSequenceBody + 8, 40000); },
       CollectionError::kSequenceBodyTooShort},
  };
  // Each case breaks its own new fixture, so faults never stack. The returned reason must also
  // match lastError.
  for (const BadCollection& c : cases) {
    SCOPED_TRACE(c.name);
    CollectionFixture fx;
    c.breakIt(fx);
    Collection collection;
    EXPECT_EQ(CollectionErrorName(Read(&collection, fx.b.bytes)), std::string(CollectionErrorName(c.error)));
    EXPECT_EQ(collection.lastError(), c.error);
  }
}

TEST(CollectionBody, RefusesSequencesThatUnfoldIntoMoreCellsThanTheWriterStores) {
  // 40 sequence entries sharing one body of 1 frame x 30000 views: 60 KB of
  // file, 1.2 million cells in memory, where a written body holds 32768.
  ByteBuilder b;
  const uint32_t entries = 40, views = 30000;
  // The colour table fills the first 2080 bytes past the base, so the sequence entries follow it.
  // bodySize is the 64-byte header, one 46-byte frame and a 16-bit index per view: 64 + 46 + 60000
  // = 60110.
  const uint32_t colour = 0, table = 2080, body = table + entries * 128;
  const uint32_t bodySize = 64 + 46 + 2 * views;
  b.u32(0).u32(6).zeros(56);
  b.u32(1).u32(colour).u32(2080).u32(0).zeros(16).zeros(16).zeros(16);
  b.u32(entries).u32(table).u32(entries * 128).u32(0).zeros(16);
  // The word at 252 spans the entries and the one shared body.
  b.zeros(32 + 56).u32(320).u32(body + bodySize).zeros(64);
  b.u32(256).zeros(2076);
  // Each 128-byte entry is a name, the shared body offset and size, and 56 zeros. All 40 entries
  // point at the same body.
  for (uint32_t i = 0; i < entries; ++i) b.text("s", 64).u32(body).u32(bodySize).zeros(56);
  // This sequence header gives flags 2, scale 0x10000, 30000 views and 1 frame.
  b.u32(2).u32(0x10000).u16(views).u16(1).zeros(64 - 12);
  b.u16(0xFFFF).zeros(44);
  // Every view index is 0xFFFF, so no cell refers to a record.
  for (uint32_t v = 0; v < views; ++v) b.u16(0xFFFF);
  Collection c;
  EXPECT_EQ(CollectionErrorName(Read(&c, b.bytes)), std::string("too-many-cells"));
  // Two entries are too many as well; one reads fine.
  b.put32(128, 2);
  Collection two;
  EXPECT_EQ(CollectionErrorName(Read(&two, b.bytes, false)), std::string("too-many-cells"));
  b.put32(128, 1);
  Collection d;
  EXPECT_EQ(CollectionErrorName(Read(&d, b.bytes, false)), std::string("none"));
  EXPECT_EQ(d.sequenceCount(), 1u);
}

TEST(CollectionBody, ReadFromAStreamRefusesAHeaderPastTheFile) {
  CollectionFixture fx;
  FILE* f = std::tmpfile();
  // Only 300 of the body's bytes reach the file, fewer than the 320-byte header.
  std::fwrite(fx.b.bytes.data(), 1, 300, f);
  TagHeader header{};
  header.dataOffset = 0;
  header.size = static_cast<uint32_t>(fx.b.size());
  Collection c;
  EXPECT_FALSE(c.read(f, &header, true));
  EXPECT_EQ(c.lastError(), CollectionError::kHeaderTruncated);
  // A data offset past the end of the file fails as a read rather than as a short header.
  header.dataOffset = 5000;
  Collection d;
  EXPECT_FALSE(d.read(f, &header, true));
  EXPECT_EQ(d.lastError(), CollectionError::kReadFailed);
  std::fclose(f);
}

TEST(CollectionBody, RefusesToWriteMoreCellsThanSixteenBitIndicesReach) {
  Collection c;
  // 64 views x 513 frames = 32832 cells, which is over the 32768 a body holds. The refusal leaves
  // out empty.
  c.addSequence("big")->setDimensions(64, 513);
  Bytes out;
  EXPECT_EQ(c.writeBody(&out), CollectionError::kTooManyCells);
  EXPECT_TRUE(out.empty());
  Collection d;
  // 40000 frames are refused even with no views, hence no cells.
  d.addSequence("long")->setDimensions(0, 40000);
  EXPECT_EQ(d.writeBody(&out), CollectionError::kTooManyFrames);
}

TEST(CollectionBody, SavesTheCellsOwnValuesWhileHighResolutionCellsAreShown) {
  Collection c;
  uint8_t pair[2] = {255, 1};
  Bitmap* low = c.addBitmap("low", 0, pair, 1, 1, kIndexAlphaFormat, nullptr);
  Bitmap* high = c.addBitmap("high", 0, pair, 1, 1, kIndexAlphaFormat, nullptr);
  Sequence* s = c.addSequence("s");
  FrameCell& cell = s->cell(0, 0);
  // Flag 0x20 keeps the high-resolution fields. Without it they are cleared on reading, as the
  // fixture test shows.
  cell.flags = 0x20;
  cell.bitmap = low;
  cell.regX = 5;
  cell.regY = 6;
  cell.highResBitmapIndex = 1;
  cell.highResRegX = 50;
  cell.highResRegY = 60;
  cell.highResScale = 0x50000;
  // Showing high-resolution frames points the cell at bitmap 1.
  c.useHighResFrames(true);
  ASSERT_EQ(cell.bitmap, high);
  Collection back;
  ASSERT_EQ(Read(&back, Write(&c)), CollectionError::kNone);
  const FrameCell& b = back.sequence(0)->cell(0, 0);
  // Writing saves the cell's own bitmap, low (index 0), and its own registration point, not the
  // high-resolution values being shown.
  EXPECT_EQ(b.bitmap, back.bitmap(0));
  EXPECT_EQ(b.regX, 5);
  EXPECT_EQ(b.regY, 6);
  EXPECT_EQ(b.highResBitmapIndex, 1);
  EXPECT_EQ(b.highResRegX, 50);
}

}  // namespace
