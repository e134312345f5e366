#include "core/StringUtil.h"

#include <gtest/gtest.h>

TEST(NextPowerOfTwo, RoundsUpAndKeepsPowers) {
  EXPECT_EQ(NextPowerOfTwo(0), 0u);
  EXPECT_EQ(NextPowerOfTwo(1), 1u);
  EXPECT_EQ(NextPowerOfTwo(5), 8u);
  EXPECT_EQ(NextPowerOfTwo(8), 8u);
  EXPECT_EQ(NextPowerOfTwo((1u << 30) + 1), 1u << 31);
}
