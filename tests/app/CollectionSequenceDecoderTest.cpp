// The structure editors' view of a decoded collection: its sequence names.
#include <gtest/gtest.h>

#include <cstdio>

#include "CollectionFixture.h"
#include "app/CollectionSequenceDecoder.h"
#include "codex/TagHeader.h"

namespace {

// Writes the first count bytes to a temporary file and rewinds it so the decoder reads from the
// start. count can be less than the full body to make a truncated one.
FILE* BodyFile(const std::vector<uint8_t>& bytes, size_t count) {
  FILE* f = std::tmpfile();
  std::fwrite(bytes.data(), 1, count, f);
  std::rewind(f);
  return f;
}

TEST(CollectionSequenceDecoder, ListsTheSequenceNamesOfAHandAssembledBody) {
  CollectionFixture fx;
  FILE* f = BodyFile(fx.b.bytes, fx.b.size());
  TagHeader header{};
  header.size = static_cast<uint32_t>(fx.b.size());
  std::unique_ptr<CollectionSequences> names = DecodeCollectionSequences(f, &header);
  std::fclose(f);
  ASSERT_NE(names, nullptr);
  // The hand-built body holds one sequence; an index past the count returns null.
  ASSERT_EQ(names->sequenceCount(), 1u);
  EXPECT_STREQ(names->sequenceName(0), "walk");
  EXPECT_EQ(names->sequenceName(1), nullptr);
}

TEST(CollectionSequenceDecoder, RefusesATruncatedBody) {
  CollectionFixture fx;
  FILE* f = BodyFile(fx.b.bytes, 300);
  TagHeader header{};
  // The header claims the full size while the file holds only 300 bytes, so the read comes up
  // short.
  header.size = static_cast<uint32_t>(fx.b.size());
  EXPECT_EQ(DecodeCollectionSequences(f, &header), nullptr);
  // A null file is refused the same way.
  EXPECT_EQ(DecodeCollectionSequences(nullptr, &header), nullptr);
  std::fclose(f);
}

}  // namespace
