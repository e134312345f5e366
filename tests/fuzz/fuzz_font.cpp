// Feeds arbitrary bytes to the font reader; an accepted font is packed and
// used to measure and lay out a few texts.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "toolkitdata/BitmapFont.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  BitmapFont* font = BitmapFont::readBytes(data, size);
  if (!font)
    return 0;
  if (font->pack(512, [](FontPage&) { return 1u; })) {
    static const char* const kTexts[] = {"a|bb|ic\td\r\ne", "\xFF\x80|o|x\x01 wrap me", ""};
    const Rect r{0, 0, 40, 30};
    std::vector<GlyphQuad> quads;
    for (const char* t : kTexts) {
      BitmapFont::layoutText(font, t, 2, kTextWrap | kTextCenter | kTextShadow, &r, &quads);
      BitmapFont::textWidth(font, t, 1);
      BitmapFont::textHeight(font, t, 0, 0, 17);
      BitmapFont::charIndexAt(font, t, 0, 9);
    }
  }
  BitmapFont::destroy(font);
  return 0;
}
