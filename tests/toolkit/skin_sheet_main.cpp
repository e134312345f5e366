// Draws the skin sheet with the generated skin and saves it as a PNG.
// Usage (under Xvfb): skin_sheet OUTPUT.png [TEXTUREPACK]
#include <cstdio>
#include <string>

#include "GLTestContext.h"
#include "SkinSheet.h"
#include "toolkit/SkinPainter.h"

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: skin_sheet OUTPUT.png [TEXTUREPACK]\n");
    return 2;
  }
  const std::string pack = argc > 2 ? argv[2] : std::string(VARN_RES_DIR) + "/texturepack";
  if (!gltest::Open()) {
    std::fprintf(stderr, "skin_sheet: no display\n");
    return 1;
  }
  SkinPainter painter(pack.c_str());
  gltest::BeginFrame();
  skinsheet::Draw(painter);
  const auto pixels = gltest::ReadPixels(0, 0, gltest::kWidth, gltest::kHeight);
  return gltest::WritePng(argv[1], gltest::kWidth, gltest::kHeight, pixels) ? 0 : 1;
}
