/*
 * Builds the synthetic font with line height 14, reads it back from its bytes, packs its pages
 * with a loader that returns texture 0, and makes it the default font. It then takes a copy of the
 * current platform hooks, replaces the beep, cursor, pointer and clipboard hooks with ones that do
 * nothing, and installs the copy, so every other hook keeps its previous value.
 * RemoveWidgetTestFont clears the default before freeing the font.
 */
#include "WidgetTestFont.h"

#include "../toolkitdata/FontBytes.h"
#include "toolkit/ToolkitPlatform.h"
#include "toolkit/Window.h"
#include "toolkitdata/BitmapFont.h"

namespace tk {

BitmapFont* InstallWidgetTestFont() {
  SyntheticFont spec;
  spec.lineHeight = 14;
  const std::vector<uint8_t> bytes = spec.build();
  BitmapFont* font = BitmapFont::readBytes(bytes.data(), bytes.size());
  if (font) font->pack(256, [](FontPage&) { return 0u; });
  SetDefaultFont(font);
  ToolkitPlatform hooks = GetToolkitPlatform();
  hooks.beep = [] {};
  hooks.setCursor = [](int) {};
  hooks.setMousePos = [](int, int) {};
  hooks.showCursor = [](int) {};
  hooks.getClipboardText = [](std::string*) { return 0; };
  hooks.setClipboardText = [](const std::string&) { return 0; };
  SetToolkitPlatform(hooks);
  return font;
}

void RemoveWidgetTestFont(BitmapFont* font) {
  SetDefaultFont(nullptr);
  BitmapFont::destroy(font);
}

}  // namespace tk
