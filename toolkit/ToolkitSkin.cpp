// Bridge to the skin painter and the bitmap font.
#include "toolkit/ToolkitSkin.h"

#include "toolkit/WindowSystem.h"

#include "toolkit/FontDrawing.h"
#include "toolkit/SkinPainter.h"
#include "toolkitdata/BitmapFont.h"

namespace {
// The painter is looked up on every call, so a replaced skin takes effect at the next draw. Each
// Skin wrapper below draws nothing when there is none.
SkinPainter* Skin() { return TheWindowSystem().skin; }
}  // namespace

FrameMetrics ReadSkinMetrics(SkinPainter* p) {
  // Without a painter, both border widths and the title box size are 0.
  if (!p) return FrameMetrics{0, 0, Point{0, 0}};
  Point box;
  p->titleBoxSize(&box);
  return FrameMetrics{p->borderWidth(), p->thinBorderWidth(), box};
}

void SkinTitleBar(const Rect* r, int active) {
  if (SkinPainter* p = Skin()) p->drawTitleBar(r, active);
}
void SkinTitleBox(const Rect* r, int box, int pressed) {
  if (SkinPainter* p = Skin()) p->drawTitleBox(r, box, pressed);
}
void SkinBorder(const Rect* r, int edges) {
  if (SkinPainter* p = Skin()) p->drawBorder(r, edges);
}
void SkinThinBorder(const Rect* r) {
  if (SkinPainter* p = Skin()) p->drawThinBorder(r);
}
void SkinShadow(const Rect* r, int active) {
  if (SkinPainter* p = Skin()) p->drawShadow(r, active);
}
void SkinBackground(const Rect* r) {
  if (SkinPainter* p = Skin()) p->drawBackground(r);
}
void SkinDisabledBackground(const Rect* r) {
  if (SkinPainter* p = Skin()) p->drawDisabledBackground(r);
}
void SkinHighlight(const Rect* r, int flags) {
  if (SkinPainter* p = Skin()) p->drawHighlight(r, flags);
}

// Each font helper returns 0 for a null font or null text, without calling into the font.
int FontLineHeight(BitmapFont* f) { return f ? BitmapFont::lineHeight(f) : 0; }
int FontTextWidth(BitmapFont* f, const char* text, int style) {
  return f && text ? BitmapFont::textWidth(f, text, style) : 0;
}
int FontTextHeight(BitmapFont* f, const char* text, int style, int flags, int width) {
  return f && text ? BitmapFont::textHeight(f, text, style, flags, width) : 0;
}
// Returns DrawBitmapText's result unchanged.
int FontDrawText(BitmapFont* f, const char* text, int style, int flags, const Rect* r) {
  return f && text ? DrawBitmapText(f, text, style, flags, r) : 0;
}

