// Draws the font sheet with the generated font and saves it as a PNG.
// Usage (under Xvfb): font_sheet OUTPUT.png [FONT]
#include <cstdio>
#include <string>

#include "FontSheet.h"
#include "GLTestContext.h"
#include "toolkit/FontDrawing.h"
#include "toolkitdata/BitmapFont.h"

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: font_sheet OUTPUT.png [FONT]\n");
    return 2;
  }
  const std::string path = argc > 2 ? argv[2] : std::string(VARN_RES_DIR) + "/tessel.varnfont";
  if (!gltest::Open()) {
    std::fprintf(stderr, "font_sheet: no display\n");
    return 1;
  }
  BitmapFont* font = LoadBitmapFont(path.c_str());
  if (!font) {
    std::fprintf(stderr, "font_sheet: cannot load %s\n", path.c_str());
    return 1;
  }
  gltest::BeginFrame(32, 34, 38);
  fontsheet::Draw(font);
  const auto pixels = gltest::ReadPixels(0, 0, gltest::kWidth, gltest::kHeight);
  BitmapFont::destroy(font);
  return gltest::WritePng(argv[1], gltest::kWidth, gltest::kHeight, pixels) ? 0 : 1;
}
