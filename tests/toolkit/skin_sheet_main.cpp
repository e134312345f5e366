// Draws the skin sheet with the generated skin and saves it as a PNG.
// Usage (under Xvfb): skin_sheet OUTPUT.png [TEXTUREPACK]
#include <GL/gl.h>

#include <cstdio>
#include <string>

#include "GLTestContext.h"
#include "SkinSheet.h"
#include "toolkit/FontDrawing.h"
#include "toolkit/SkinPainter.h"
#include "toolkitdata/BitmapFont.h"

namespace {
BitmapFont* gFont = nullptr;
// Draws a white label in a 300 x 20 box whose top-left corner is at (x, y), using the font that
// main loaded.
void Label(const char* text, int x, int y) {
  const Rect r{x, y, x + 300, y + 20};
  glColor4ub(255, 255, 255, 255);
  DrawBitmapText(gFont, text, 0, 0x100, &r);
}
}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: skin_sheet OUTPUT.png [TEXTUREPACK]\n");
    return 2;
  }
  // The second argument, if given, replaces the default texture pack directory under VARN_RES_DIR.
  const std::string pack = argc > 2 ? argv[2] : std::string(VARN_RES_DIR) + "/texturepack";
  if (!gltest::Open()) {
    std::fprintf(stderr, "skin_sheet: no display\n");
    return 1;
  }
  SkinPainter painter(pack.c_str());
  gFont = LoadBitmapFont((std::string(VARN_RES_DIR) + "/tessel.varnfont").c_str());
  gltest::BeginFrame();
  // If the font failed to load, no label function is passed, so the sheet is drawn without labels.
  skinsheet::Draw(painter, gFont ? Label : nullptr);
  BitmapFont::destroy(gFont);
  // Reads the whole frame back so it can be written as a PNG. The exit status is 0 only if the
  // write succeeds.
  const auto pixels = gltest::ReadPixels(0, 0, gltest::kWidth, gltest::kHeight);
  return gltest::WritePng(argv[1], gltest::kWidth, gltest::kHeight, pixels) ? 0 : 1;
}
