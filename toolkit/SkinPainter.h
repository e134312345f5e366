// Draws every standard part of the interface from the texture-pack images
// (backgrounds, borders, title bars, shadows, buttons, check boxes, scroll
// bars, tabs, expanders, group frames, highlights) and answers the metrics
// layout code needs. Rectangles are (left, top, right, bottom) in current
// drawing coordinates; nothing here knows about windows.
#pragma once

#include <cstdint>

#include "core/Rect.h"
#include "toolkit/TextureQueue.h"
#include "toolkitdata/TexturePack.h"

class SkinCanvas;

// Image ids of the skin (the texture pack must hold each one drawn).
enum SkinImage : int {
  kSkinBackground = 0, kSkinBorderEdge = 1, kSkinThinEdge = 2, kSkinThinCorner = 3,
  kSkinButtonMiddle = 4, kSkinButtonLeft = 6, kSkinButtonRight = 8,
  kSkinTitleActive = 10, kSkinTitleInactive = 11, kSkinCheckBox = 12,
  kSkinBorderCorner1 = 16, kSkinBorderCorner2 = 17,
  kSkinGroupRight = 18, kSkinGroupLeft = 19, kSkinGroupTopRight = 20, kSkinGroupTopLeft = 21,
  kSkinGroupBottomRight = 22, kSkinGroupBottomLeft = 23, kSkinLock = 24, kSkinExpander = 25,
  kSkinMenuBackground = 26, kSkinSubmenuArrow = 27,
  kSkinScrollTrack = 38, kSkinScrollUp = 40, kSkinScrollDown = 43,
  kSkinShadowEdge = 46, kSkinShadowEdgeSmall = 47, kSkinShadowCorner = 48,
  kSkinShadowCornerSmall = 49, kSkinCloseBox = 52, kSkinCollapseBox = 58, kSkinZoomBox = 61,
  kSkinTabMiddle = 64, kSkinTabLeft = 66, kSkinTabRight = 68,
  kSkinThumbGrip = 70, kSkinThumbBody = 71, kSkinThumbStart = 74, kSkinThumbEnd = 76,
  kSkinImageCount = 81,
};

// Edge and corner flags of drawBorder.
enum SkinBorderEdges : int {
  kBorderLeft = 1, kBorderTop = 2, kBorderRight = 4, kBorderBottom = 8,
  kBorderCorners1 = 0xF0, kBorderCorners2 = 0xF00, kBorderFull = 0xF0F,
};

// Title-bar boxes of drawTitleBox.
enum SkinTitleBox : int { kTitleBoxClose = 0, kTitleBoxZoom = 1, kTitleBoxCollapse = 2 };

class SkinPainter {
 public:
  // Loads the pack at path and uploads it with OpenGL; ends the program with
  // exit code -1 when the pack cannot be loaded.
  explicit SkinPainter(const char* path = "res/texturepack");
  // Loads the pack and hands its pages to uploader (no OpenGL needed);
  // ok is false when the pack cannot be loaded.
  SkinPainter(const char* path, const TexturePageUploader& uploader, bool* ok);
  ~SkinPainter();
  SkinPainter(const SkinPainter&) = delete;
  SkinPainter& operator=(const SkinPainter&) = delete;

  // Replaces the untextured drawing target (null = OpenGL); returns the previous one.
  static SkinCanvas* setCanvas(SkinCanvas* canvas);
  // The image with that id (0..80), or null.
  TexturePackImage* findImage(int id) const;
  // The image's size, 0 x 0 when it is missing.
  Point imageSize(int id) const;
  TexturePack* pack() const { return pack_; }

  // ---- primitives ----
  // Queues image id at its own size; does not flush.
  void queueIcon(int id, int x, int y, int orientation);
  // White; draws image id at its own size.
  void drawIcon(int id, int x, int y);

  // ---- backgrounds and highlights ----
  void drawBackground(const Rect* r);
  // Grey (96, 96, 96) tint of the background; the colour stays set.
  void drawDisabledBackground(const Rect* r);
  void drawMenuBackground(const Rect* r);
  // Flags: 1 active colour, 2 fill (alpha 128), 4 outline 2 px (alpha 192; the fill is then inset by 2).
  void drawHighlight(const Rect* r, int flags);
  // The highlight colour with alpha 192 when strong, else 128.
  void setHighlightColor(int active, int strong);
  // Opaque black when dark, else opaque white.
  void setTextColor(int dark);
  // A translucent white box with a 1-pixel outline.
  void drawRubberBand(const Rect* r);

  // ---- window frame parts ----
  void drawTitleBar(const Rect* r, int active);
  int titleBarHeight() const { return 22; }
  // Queues the box only; the next drawing operation's flush draws it.
  void drawTitleBox(const Rect* r, int box, int pressed);
  Point* titleBoxSize(Point* out) const;
  // Edges and corners of the thick border (SkinBorderEdges).
  void drawBorder(const Rect* r, int edges);
  int borderWidth() const;
  void drawThinBorder(const Rect* r);
  int thinBorderWidth() const;
  // The drop shadow outside the right and bottom edges (16 px active, else 8).
  void drawShadow(const Rect* r, int active);

  // ---- widget parts ----
  void drawButton(const Rect* r, int pressed);
  // Both points get (left end + right end + 24, button height).
  void buttonMinimumSize(Point* a, Point* b) const;
  // States 0 off, 1 on, 2 pressed while on, 3 pressed while off.
  void drawCheckBox(const Rect* r, int state);
  Point* checkBoxSize(Point* out) const;
  void drawDropdownArrow(int enabled, int pressed, int x, int y);
  void drawScrollBar(const Rect* r, int horizontal, int firstPressed, int secondPressed,
                     int enabled);
  void drawScrollThumb(const Rect* r, int horizontal, int pressed);
  int scrollBarWidth() const;
  void drawExpander(const Rect* r, int expanded);
  void drawSubmenuArrow(const Rect* r);
  Point* submenuArrowSize(Point* out) const;
  void drawGroupFrame(const Rect* r);
  void drawTab(const Rect* tab, int selected);
  // The tab and label rectangles for a label textWidth wide.
  void tabMetrics(int textWidth, Rect* tab, Rect* label) const;
  int tabOverlap() const { return 8; }
  int highlightOutset() const { return 2; }

 private:
  bool init(const char* path, const TexturePageUploader& uploader);
  void white();
  // Queues image id over (x, y, w, h) with an orientation.
  void queue(int id, int x, int y, int w, int h, int orientation);
  void flush(bool sorted) { FlushTextureQueue(sorted ? 1 : 0); }

  TexturePack* pack_ = nullptr;
  TexturePackImage* images_[kSkinImageCount] = {};
};
