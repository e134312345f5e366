/*
 * Tests reading and writing colour table files of 768 RGB bytes, which may be followed by a
 * big-endian two-byte colour count and a two-byte transparent index. ReadColorTable fills a
 * 768-byte table from a file, zeroes the entries past the count and reports the count.
 * ParseColorTable does the same from a byte buffer. WriteColorTable emits the table, adding the
 * trailer when fewer than 256 colours are written. A failing write must leave the target untouched
 * and report the path with the reason.
 */
#include "images/ColorTableFile.h"

#include <gtest/gtest.h>

#include <signal.h>
#include <sys/resource.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <iterator>
#include <string>
#include <vector>

#include "../core/TempTree.h"

namespace {

using Bytes = std::vector<uint8_t>;

// 256 entries whose bytes count up from 1 (wrapping), so every byte of the
// table is distinguishable from a cleared one in the first entries.
Bytes CountingTable() {
  Bytes b(768);
  for (size_t i = 0; i < b.size(); ++i) b[i] = static_cast<uint8_t>(1 + i % 255);
  return b;
}

class ColorTableFileTest : public TempTree {
 protected:
  // Stores the bytes under rel in the temporary tree, passing them as a string.
  void put(const std::string& rel, const Bytes& bytes) { file(rel, std::string(bytes.begin(), bytes.end())); }
  // Reads the whole file back byte by byte; a file that cannot be opened gives an empty vector.
  Bytes contents(const std::string& rel) const {
    Bytes out;
    FILE* f = std::fopen(path(rel).c_str(), "rb");
    if (!f) return out;
    int c;
    while ((c = std::fgetc(f)) != EOF) out.push_back(static_cast<uint8_t>(c));
    std::fclose(f);
    return out;
  }
};

TEST_F(ColorTableFileTest, ReadsTheCountOrTakes256WhenItIsAbsent) {
  struct Case {
    const char* name;
    size_t size;        // bytes of the file
    int countField;     // -1: none; else the big-endian count at 768
    bool ok;
    uint32_t count;
  } cases[] = {
      {"plain table", 768, -1, true, 256},
      {"table with count 16", 772, 16, true, 16},
      {"count without transparent index", 770, 16, true, 16},
      {"one byte after the table", 769, -1, true, 256},
      {"count of 0", 772, 0, true, 0},
      {"count of 256", 772, 256, true, 256},
      {"count above 256 taken as 256", 772, 0x1234, true, 256},
      {"bytes after the trailer are ignored", 900, 3, true, 3},
      {"short file", 500, -1, false, 0},
      {"empty file", 0, -1, false, 0},
      {"one byte short", 767, -1, false, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Bytes bytes = CountingTable();
    // Padding with 0xEE fills the count and index slots and anything after them, so a case that
    // has a count writes it explicitly.
    bytes.resize(c.size, 0xEE);
    if (c.countField >= 0) {
      bytes[768] = static_cast<uint8_t>(c.countField >> 8);
      bytes[769] = static_cast<uint8_t>(c.countField);
    }
    put("t.act", bytes);
    uint8_t rgb[768];
    // Sentinel values show whether a failed read touched either output.
    std::fill(rgb, rgb + 768, 0xAB);
    uint32_t count = 12345;
    ASSERT_EQ(ReadColorTable(path("t.act"), rgb, &count), c.ok);
    if (!c.ok) {
      EXPECT_EQ(count, 12345u);
      EXPECT_EQ(rgb[0], 0xAB) << "a failed read leaves the table alone";
      continue;
    }
    EXPECT_EQ(count, c.count);
    Bytes expect = CountingTable();
    // Entries past the count must read as zero: a count of 16 keeps bytes 0..47 and clears bytes
    // 48..767.
    for (size_t i = c.count * 3; i < 768; ++i) expect[i] = 0;
    EXPECT_EQ(Bytes(rgb, rgb + 768), expect);
  }
}

TEST_F(ColorTableFileTest, MissingFileFailsAndCountMayBeNull) {
  uint8_t rgb[768] = {};
  EXPECT_FALSE(ReadColorTable(path("absent.act"), rgb, nullptr));
  put("t.act", CountingTable());
  EXPECT_TRUE(ReadColorTable(path("t.act"), rgb, nullptr));
  EXPECT_EQ(rgb[767], CountingTable()[767]);
}

TEST_F(ColorTableFileTest, Writing256ColoursGivesExactlyTheTable) {
  Bytes table = CountingTable();
  ASSERT_TRUE(WriteColorTable(path("w.act"), table.data(), 256));
  EXPECT_EQ(contents("w.act"), table);
}

TEST_F(ColorTableFileTest, WritingFewerColoursAddsZerosCountAndNoTransparentIndex) {
  Bytes table = CountingTable();
  ASSERT_TRUE(WriteColorTable(path("w.act"), table.data(), 16));
  Bytes expect(table.begin(), table.begin() + 48);
  expect.resize(768, 0);
  // Trailer: the count 16 big-endian, then 0xFF 0xFF in the transparent index slot.
  expect.insert(expect.end(), {0x00, 0x10, 0xFF, 0xFF});
  EXPECT_EQ(contents("w.act"), expect);

  uint8_t back[768];
  uint32_t count = 0;
  ASSERT_TRUE(ReadColorTable(path("w.act"), back, &count));
  EXPECT_EQ(count, 16u);
  EXPECT_EQ(Bytes(back, back + 768), Bytes(expect.begin(), expect.begin() + 768));
}

// Every failure leaves the old file byte-identical and names the file with
// the reason; a full disk is a file-size limit here.
TEST_F(ColorTableFileTest, AFailedWriteKeepsTheOldFileAndSaysWhy) {
  Bytes table = CountingTable();
  const Bytes old = {'o', 'l', 'd'};
  put("w.act", old);
  const OpResult tooMany = WriteColorTable(path("w.act"), table.data(), 257);
  EXPECT_TRUE(tooMany.failed()) << "would read past the table";
  EXPECT_EQ(tooMany.message(), "'" + path("w.act") + "': not a colour table of at most 256 colours");
  const OpResult noFolder = WriteColorTable(path("no/such/folder/w.act"), table.data(), 256);
  EXPECT_TRUE(noFolder.failed());
  EXPECT_EQ(noFolder.message(), "'" + path("no/such/folder/w.act") + "': " + std::strerror(ENOENT));
  struct rlimit before;
  ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &before), 0);
  // Ignoring SIGXFSZ makes a write past the limit fail with EFBIG instead of ending the process.
  void (*oldHandler)(int) = signal(SIGXFSZ, SIG_IGN);
  // A limit of 100 bytes is below the 772 that a 16-colour file needs, so the write cannot
  // complete.
  struct rlimit small = {100, before.rlim_max};
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
  const OpResult written = WriteColorTable(path("w.act"), table.data(), 16);
  // The limit and the signal handler are restored before the checks, so a failing check cannot
  // leave them in place.
  setrlimit(RLIMIT_FSIZE, &before);
  signal(SIGXFSZ, oldHandler);
  EXPECT_TRUE(written.failed());
  EXPECT_EQ(written.message(), "'" + path("w.act") + "': " + std::strerror(EFBIG));
  EXPECT_EQ(contents("w.act"), old);
  // Only the original w.act may remain in the tree's root.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(root), std::filesystem::directory_iterator()), 1)
      << "no temporary file is left";
}

TEST(ParseColorTable, NeverReadsPastTheGivenBytes) {
  // Exactly sized heap blocks: AddressSanitizer reports any read beyond them.
  for (size_t size : {size_t{768}, size_t{769}, size_t{770}}) {
    std::vector<uint8_t> data(size, 0x7F);
    uint8_t rgb[768];
    uint32_t count = 0;
    ASSERT_TRUE(ParseColorTable(data.data(), data.size(), rgb, &count));
    // At 769 bytes there is no whole count field, so 256 is taken; at 770 the count 0x7F7F is
    // clamped to 256.
    EXPECT_EQ(count, 256u);  // 0x7F7F is above 256
  }
  uint8_t rgb[768];
  EXPECT_FALSE(ParseColorTable(nullptr, 768, rgb, nullptr));
}

}  // namespace
