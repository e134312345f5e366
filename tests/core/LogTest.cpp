/*
 * Checks that LogToChannel formats printf-style arguments, passes level, channel and text to the
 * sink installed by SetLogSink, and cuts the text at 4095 characters.
 */
#include "core/Log.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

TEST(LogToChannel, SinkReceivesFormattedTextAndCutsAt4095) {
  std::vector<std::string> lines;
  LogSink old = SetLogSink([&](int level, const std::string& channel, const std::string& text) {
    lines.push_back(std::to_string(level) + "|" + channel + "|" + text);
  });
  LogToChannel(kLogWarning, "Codex", "duplicate %s %d\n", "x", 7);
  std::string big(5000, 'a');
  LogToChannel(kLogInfo, "Codex", "%s", big.c_str());
  // The old sink goes back before the asserts, since a failing ASSERT_EQ returns early and would
  // leave the sink writing into this test's local vector.
  SetLogSink(old);
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0], "1|Codex|duplicate x 7\n");
  // 5000 'a's through "%s" keep 4095 of them after the "0|Codex|" prefix.
  EXPECT_EQ(lines[1].size(), std::string("0|Codex|").size() + 4095);
}
