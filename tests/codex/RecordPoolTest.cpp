#include "codex/RecordPool.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

namespace {

struct PooledRecord {
  int value = 7;
  std::string text = "fresh";
};

}  // namespace

TEST(RecordPool, RecordsStayPutAcrossBlocksAndFreedSlotsComeBackFirst) {
  RecordPool<PooledRecord, 16> pool;
  std::vector<PooledRecord*> made;
  for (int i = 0; i < 50; ++i) {  // more than three blocks
    PooledRecord* r = pool.make();
    EXPECT_EQ(r->value, 7) << "a new record is default-made";
    r->value = i;
    r->text = "record " + std::to_string(i);
    made.push_back(r);
  }
  EXPECT_EQ(std::set<PooledRecord*>(made.begin(), made.end()).size(), made.size()) << "every record has its own slot";
  for (int i = 0; i < 50; ++i) {
    EXPECT_EQ(made[i]->value, i) << "later blocks do not move earlier records";
    EXPECT_EQ(made[i]->text, "record " + std::to_string(i));
  }
  pool.release(made[3]);
  pool.release(made[40]);
  PooledRecord* again = pool.make();
  EXPECT_EQ(again, made[40]) << "the slot released last is reused first";
  EXPECT_EQ(again->value, 7);
  EXPECT_EQ(again->text, "fresh");
  EXPECT_EQ(pool.make(), made[3]);
  EXPECT_EQ(made[4]->text, "record 4") << "neighbours are untouched";
  for (PooledRecord* r : made) pool.release(r);
}

#ifdef VARN_POOL_ASAN  // the pool's own word that AddressSanitizer is on

TEST(RecordPool, AReleasedRecordIsPoisonedWholeUntilItIsMadeAgain) {
  RecordPool<PooledRecord, 16> pool;
  PooledRecord* first = pool.make();
  PooledRecord* second = pool.make();
  pool.release(first);
  pool.release(second);  // its free-list link names the first
  for (PooledRecord* r : {first, second}) {
    const auto* bytes = reinterpret_cast<const unsigned char*>(r);
    for (size_t i = 0; i < sizeof(PooledRecord); ++i)
      EXPECT_TRUE(__asan_address_is_poisoned(bytes + i)) << "byte " << i << " of a released record";
  }
  EXPECT_EQ(pool.make(), second);
  PooledRecord* again = pool.make();
  EXPECT_EQ(again, first) << "the link was read through the poison";
  EXPECT_EQ(__asan_region_is_poisoned(again, sizeof(PooledRecord)), nullptr);
  EXPECT_EQ(again->text, "fresh");
  pool.release(again);
  pool.release(second);
}
#endif
