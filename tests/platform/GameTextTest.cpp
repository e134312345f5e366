/*
 * Tests conversion between the game's one-byte character set and UTF-8 in both directions, and the
 * clipboard carrying game bytes. ResetCharMap runs before and after each test, so every test
 * starts from the default map and leaves it behind.
 */
#include "core/GameText.h"

#include <gtest/gtest.h>

#include "core/CharMap.h"
#include "platform/Clipboard.h"

namespace {

class GameText : public ::testing::Test {
 protected:
  void SetUp() override { ResetCharMap(); }
  void TearDown() override { ResetCharMap(); }
};

TEST_F(GameText, GameBytesLeaveAsTheirCharactersInUtf8) {
  struct Case {
    const char* name;
    std::string game;
    std::string utf8;
  } const cases[] = {
      {"ASCII", "Abc 1", "Abc 1"},
      {"bullet 0xA5", "\xA5", "\xE2\x80\xA2"},
      {"A umlaut 0x80", "\x80", "\xC3\x84"},
      {"currency sign 0xDB", "\xDB", "\xC2\xA4"},
      {"Apple logo 0xF0", "\xF0", "\xEF\xA3\xBF"},
      {"control characters", "\t\r\n", "\t\r\n"},
      {"embedded zero", std::string("a\0b", 3), std::string("a\0b", 3)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(GameTextToUtf8(c.game), c.utf8);
    EXPECT_EQ(Utf8ToGameText(c.utf8), c.game);
  }
}

// Characters with no place in the set become fallbacks, for example é to 0x8E. A character outside
// the basic plane gives two 0xFF bytes, one per UTF-16 unit, and a malformed byte gives one 0xFF.
TEST_F(GameText, CharactersOutsideTheGameSetBecomeTheirFallbackBytes) {
  struct Case {
    const char* name;
    std::string utf8;
    std::string game;
  } const cases[] = {
      {"euro sign", "\xE2\x82\xAC", "\xFF"},
      {"e acute", "\xC3\xA9", "\x8E"},
      {"emoji: two UTF-16 units", "\xF0\x9F\x98\x80", "\xFF\xFF"},
      {"malformed byte", "\xFF", "\xFF"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(Utf8ToGameText(c.utf8), c.game);
  }
}

TEST_F(GameText, ClipboardTextTravelsAsUtf8AndComesBackAsGameBytes) {
  OsUseMemoryClipboard(true);
  ASSERT_EQ(OsSetClipboardText("Bullet \xA5 and \x8E"), 1);
  std::string back;
  ASSERT_EQ(OsGetClipboardText(&back), 1);
  // The game bytes 0xA5 and 0x8E come back unchanged after the round trip.
  EXPECT_EQ(back, "Bullet \xA5 and \x8E");
  OsUseMemoryClipboard(false);
}

}  // namespace
