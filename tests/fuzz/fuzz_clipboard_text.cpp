// Clipboard text: any bytes offered as UTF-8 become the game's character set,
// and the game's text goes back to UTF-8 that converts to the same again.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "core/GameText.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string offered(reinterpret_cast<const char*>(data), size);
  const std::string game = Utf8ToGameText(offered);
  const std::string utf8 = GameTextToUtf8(game);
  if (Utf8ToGameText(utf8) != game) std::abort();
  // Game text itself may hold any byte.
  const std::string back = GameTextToUtf8(offered);
  (void)Utf8ToGameText(back);
  return 0;
}
