// Bridge to the skin painter and the bitmap font. Until those are part of
// the build these measure 0 and draw nothing.
#include "toolkit/ToolkitSkin.h"

FrameMetrics ReadSkinMetrics(SkinPainter*) { return FrameMetrics{0, 0, Point{0, 0}}; }

void SkinTitleBar(const Rect*, int) {}
void SkinTitleBox(const Rect*, int, int) {}
void SkinBorder(const Rect*, int) {}
void SkinThinBorder(const Rect*) {}
void SkinShadow(const Rect*, int) {}
void SkinBackground(const Rect*) {}
void SkinDisabledBackground(const Rect*) {}
void SkinHighlight(const Rect*, int) {}

int FontLineHeight(BitmapFont*) { return 0; }
int FontTextWidth(BitmapFont*, const char*, int) { return 0; }
int FontTextHeight(BitmapFont*, const char*, int, int, int) { return 0; }
int FontDrawText(BitmapFont*, const char*, int, int, const Rect*) { return 0; }
