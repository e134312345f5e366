// The toolkit core's only calls into the skin painter and the bitmap font.
// Every call tolerates a null painter or font (it then draws nothing and
// measures 0), so the window logic runs headless in tests.
#pragma once

#include "toolkit/Geometry.h"

class BitmapFont;
class SkinPainter;

// Frame metrics read from the skin painter (tests may set them directly).
struct FrameMetrics {
  int borderWidth;      // B: height of skin image 1
  int thinBorderWidth;  // height of skin image 2
  Point titleBoxSize;   // size of skin image 52
};

FrameMetrics ReadSkinMetrics(SkinPainter* painter);

void SkinTitleBar(const Rect* r, int active);
void SkinTitleBox(const Rect* r, int box, int pressed);
void SkinBorder(const Rect* r, int edges);
void SkinThinBorder(const Rect* r);
void SkinShadow(const Rect* r, int active);
void SkinBackground(const Rect* r);
void SkinDisabledBackground(const Rect* r);
void SkinHighlight(const Rect* r, int flags);

int FontLineHeight(BitmapFont* font);
int FontTextWidth(BitmapFont* font, const char* text, int style);
int FontTextHeight(BitmapFont* font, const char* text, int style, int flags, int width);
int FontDrawText(BitmapFont* font, const char* text, int style, int flags, const Rect* r);
