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
