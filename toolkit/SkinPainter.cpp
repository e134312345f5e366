/*
 * Loads a texture pack of skin images, uploads it and caches a pointer for each skin image id. It
 * then draws widget parts by queuing textured quads through queue and flushing them. Untextured
 * fills, outlines and colours go through Canvas(): the canvas installed with setCanvas, or else
 * the shared OpenGL one. The canvas colour also tints the queued images, so most draws set white
 * first. Most colour-changing draws end by restoring white, but drawHighlight's colours and
 * setHighlightColor's colour are left for the caller.
 */
#include "toolkit/SkinPainter.h"

#include <cstdlib>

#include "core/Log.h"
#include "toolkit/SkinCanvas.h"

namespace {

// Null makes Canvas() use SkinCanvas::gl(). setCanvas returns the old value so a recorder can be
// installed and then removed again.
SkinCanvas* gCanvas = nullptr;
SkinCanvas* Canvas() { return gCanvas ? gCanvas : SkinCanvas::gl(); }

int Width(const Rect* r) { return r->right - r->left; }
int Height(const Rect* r) { return r->bottom - r->top; }

}  // namespace

// A skin that fails to load is fatal here: the failure is logged and the process exits with -1.
// The three-argument constructor reports failure through ok instead.
SkinPainter::SkinPainter(const char* path) {
  if (!init(path, nullptr)) {
    LogToChannel(kLogError, "Toolkit", "The skin \"%s\" could not be loaded; quitting.\n", path);
    std::exit(-1);
  }
}

SkinPainter::SkinPainter(const char* path, const TexturePageUploader& uploader, bool* ok) {
  const bool loaded = init(path, uploader);
  if (ok)
    *ok = loaded;
}

// pack_ is created before load is tried, so it exists even when false is returned, and images_ is
// then left unfilled. With an uploader, the images are packed into pages no larger than
// kMaxPageSide. A nonzero pack result is only logged and loading goes on. Pixel data is freed only
// after the upload, and each image is looked up once here so later draws index images_ directly.
bool SkinPainter::init(const char* path, const TexturePageUploader& uploader) {
  pack_ = TexturePack::create();
  if (!pack_->load(path))
    return false;
  if (uploader) {
    if (pack_->pack(TexturePackLayout::kMaxPageSide, uploader))
      LogToChannel(kLogError, "Toolkit", "Some skin images are larger than a texture page\n");
  } else {
    UploadTexturePack(pack_);
  }
  pack_->freePixels();
  for (int id = 0; id < kSkinImageCount; ++id)
    images_[id] = pack_->findImage(static_cast<uint32_t>(id));
  return true;
}

// This can also run after a failed init, because pack_ is set before the load is tried.
SkinPainter::~SkinPainter() {
  if (pack_)
    pack_->destroy();
}

SkinCanvas* SkinPainter::setCanvas(SkinCanvas* canvas) {
  SkinCanvas* previous = gCanvas;
  gCanvas = canvas;
  return previous;
}

TexturePackImage* SkinPainter::findImage(int id) const {
  // Any id outside 0 to kSkinImageCount - 1 gives null, and imageSize then reports 0 by 0.
  return (id >= 0 && id < kSkinImageCount) ? images_[id] : nullptr;
}

Point SkinPainter::imageSize(int id) const {
  const TexturePackImage* image = findImage(id);
  return image ? Point{image->width, image->height} : Point{};
}

void SkinPainter::white() { Canvas()->setColor(255, 255, 255, 255); }

void SkinPainter::queue(int id, int x, int y, int w, int h, int orientation) {
  QueueTextureImage(pack_, findImage(id), x, y, w, h, orientation);
}

// ---- primitives ----

void SkinPainter::queueIcon(int id, int x, int y, int orientation) {
  const Point s = imageSize(id);
  queue(id, x, y, s.x, s.y, orientation);
}

// White lets the icon show its own colours, since the canvas colour tints image draws.
void SkinPainter::drawIcon(int id, int x, int y) {
  white();
  queueIcon(id, x, y, 0);
  flush(true);
}

// ---- backgrounds and highlights ----

void SkinPainter::drawBackground(const Rect* r) {
  white();
  queue(kSkinBackground, r->left, r->top, Width(r), Height(r), 0);
  flush(true);
}

void SkinPainter::drawDisabledBackground(const Rect* r) {
  // The grey tint scales the background image to 96/255 of its brightness, about 38 percent.
  Canvas()->setColor(96, 96, 96, 255);
  queue(kSkinBackground, r->left, r->top, Width(r), Height(r), 0);
  flush(true);
}

void SkinPainter::drawMenuBackground(const Rect* r) {
  white();
  queue(kSkinMenuBackground, r->left, r->top, Width(r), Height(r), 0);
  flush(true);
}

// Bit 1 picks blue (0, 64, 192) over grey (192, 192, 192). Bit 2 fills at alpha 128, and bit 4
// draws a 2-pixel outline at alpha 192 and insets the fill by 2 so the two don't overlap. For
// example, flags 7 on (0, 0, 20, 10) fills (2, 2, 18, 8) and outlines the full rectangle.
void SkinPainter::drawHighlight(const Rect* r, int flags) {
  const uint8_t rg = (flags & 1) ? 0 : 192;
  const uint8_t g = (flags & 1) ? 64 : 192;
  if (flags & 2) {
    Canvas()->setColor(rg, g, 192, 128);
    const int inset = (flags & 4) ? 2 : 0;
    Canvas()->fillRect({r->left + inset, r->top + inset, r->right - inset, r->bottom - inset});
  }
  if (flags & 4) {
    Canvas()->setColor(rg, g, 192, 192);
    Canvas()->drawOutline(*r, 2);
  }
  white();
}

// Unlike drawHighlight, the colour is left set for the caller's own drawing.
void SkinPainter::setHighlightColor(int active, int strong) {
  const uint8_t alpha = strong ? 192 : 128;
  if (active)
    Canvas()->setColor(0, 64, 192, alpha);
  else
    Canvas()->setColor(192, 192, 192, alpha);
}

void SkinPainter::setTextColor(int dark) {
  const uint8_t v = dark ? 0 : 255;
  Canvas()->setColor(v, v, v, 255);
}

void SkinPainter::drawRubberBand(const Rect* r) {
  Canvas()->setColor(255, 255, 255, 96);
  Canvas()->fillRect(*r);
  Canvas()->setColor(255, 255, 255, 255);
  // The offset puts the lines on pixel centres.
  const float l = static_cast<float>(r->left) + 0.375f, t = static_cast<float>(r->top) + 0.375f;
  const float rr = static_cast<float>(r->right) + 0.375f,
              b = static_cast<float>(r->bottom) + 0.375f;
  const float loop[8] = {l, t, rr, t, rr, b, l, b};
  Canvas()->lineLoop(loop, 4);
  white();
}

// ---- window frame parts ----

void SkinPainter::drawTitleBar(const Rect* r, int active) {
  // This does not set white first, so the current canvas colour tints the title bar.
  queue(active ? kSkinTitleActive : kSkinTitleInactive, r->left, r->top, Width(r), Height(r), 0);
  flush(false);
}

// The pressed look of each box is the image two ids after its normal one. Any box value other than
// zoom or collapse draws the close box.
void SkinPainter::drawTitleBox(const Rect* r, int box, int pressed) {
  int id = kSkinCloseBox;
  if (box == kTitleBoxZoom)
    id = kSkinZoomBox;
  else if (box == kTitleBoxCollapse)
    id = kSkinCollapseBox;
  queue(id + (pressed ? 2 : 0), r->left, r->top, Width(r), Height(r), 0);
}

// All title boxes are sized from the close-box image.
Point* SkinPainter::titleBoxSize(Point* out) const {
  *out = imageSize(kSkinCloseBox);
  return out;
}

void SkinPainter::drawBorder(const Rect* r, int edges) {
  white();
  // The edge thickness is the edge image's height, and the left and right sides use it as their
  // width. Edges are queued and flushed before the corners.
  const int b = imageSize(kSkinBorderEdge).y;
  const int w = Width(r), h = Height(r);
  if (edges & kBorderTop)
    queue(kSkinBorderEdge, r->left, r->top, w, b, 8);
  if (edges & kBorderBottom)
    queue(kSkinBorderEdge, r->left, r->bottom - b, w, b, 0);
  if (edges & kBorderLeft)
    queue(kSkinBorderEdge, r->left, r->top, b, h, 10);
  if (edges & kBorderRight)
    queue(kSkinBorderEdge, r->right - b, r->top, b, h, 6);
  flush(false);
  // Corners: top-left, top-right, bottom-right, bottom-left.
  static const int kOrientation[4] = {0, 4, 12, 8};
  for (int i = 0; i < 4; ++i) {
    // Corner i is drawn when either of its two bits is set, and the first bit picks
    // kSkinBorderCorner1. For example, corner 1 (top-right) uses 0x20 and 0x200.
    const int first = 0x10 << i, second = 0x100 << i;
    if (!(edges & (first | second)))
      continue;
    const int id = (edges & first) ? kSkinBorderCorner1 : kSkinBorderCorner2;
    const Point s = imageSize(id);
    // Corners 1 and 2 sit against the right edge, and corners 2 and 3 against the bottom.
    const int x = (i == 1 || i == 2) ? r->right - s.x : r->left;
    const int y = (i >= 2) ? r->bottom - s.y : r->top;
    queue(id, x, y, s.x, s.y, kOrientation[i]);
  }
  flush(true);
}

int SkinPainter::borderWidth() const { return imageSize(kSkinBorderEdge).y; }

// All four edges and all four corners are always drawn, the edges flushed first.
void SkinPainter::drawThinBorder(const Rect* r) {
  white();
  const int b = imageSize(kSkinThinEdge).y;
  const int w = Width(r), h = Height(r);
  queue(kSkinThinEdge, r->left, r->top, w, b, 8);
  queue(kSkinThinEdge, r->left, r->bottom - b, w, b, 0);
  queue(kSkinThinEdge, r->left, r->top, b, h, 10);
  queue(kSkinThinEdge, r->right - b, r->top, b, h, 6);
  flush(false);
  const Point s = imageSize(kSkinThinCorner);
  queue(kSkinThinCorner, r->left, r->top, s.x, s.y, 0);
  queue(kSkinThinCorner, r->right - s.x, r->top, s.x, s.y, 4);
  queue(kSkinThinCorner, r->left, r->bottom - s.y, s.x, s.y, 8);
  queue(kSkinThinCorner, r->right - s.x, r->bottom - s.y, s.x, s.y, 12);
  flush(false);
}

int SkinPainter::thinBorderWidth() const { return imageSize(kSkinThinEdge).y; }

// The shadow lies outside r, beyond its right and bottom edges. For active (0, 0, 100, 50), s is
// 16: a corner at (100, 0), the right edge at y 16 to 50, a corner at (100, 50), the bottom edge
// at x 16 to 100 and a corner at (0, 50).
void SkinPainter::drawShadow(const Rect* r, int active) {
  const int s = active ? 16 : 8;
  const int edge = active ? kSkinShadowEdge : kSkinShadowEdgeSmall;
  const int corner = active ? kSkinShadowCorner : kSkinShadowCornerSmall;
  queue(corner, r->right, r->top, s, s, 0);
  queue(edge, r->right, r->top + s, s, Height(r) - s, 1);
  queue(corner, r->right, r->bottom, s, s, 2);
  queue(edge, r->left + s, r->bottom, Width(r) - s, s, 3);
  queue(corner, r->left, r->bottom, s, s, 12);
  flush(true);
}

// ---- widget parts ----

void SkinPainter::drawButton(const Rect* r, int pressed) {
  // The height comes from the left cap of the current state. The middle stretches between the
  // caps, whose positions use the unpressed right cap's width.
  const int p = pressed ? 1 : 0;
  const Point left = imageSize(kSkinButtonLeft + p);
  const int rightW = imageSize(kSkinButtonRight).x;
  const int h = left.y;
  queue(kSkinButtonLeft + p, r->left, r->top, left.x, h, 0);
  queue(kSkinButtonMiddle + p, r->left + left.x, r->top,
        (r->right - rightW) - (r->left + left.x), h, 0);
  queue(kSkinButtonRight + p, r->right - rightW, r->top, imageSize(kSkinButtonRight + p).x, h, 0);
  flush(true);
}

void SkinPainter::buttonMinimumSize(Point* a, Point* b) const {
  // The caps plus 24 pixels of middle, at the left cap's height. Both outputs are optional and
  // receive the same size.
  const Point size{imageSize(kSkinButtonLeft).x + imageSize(kSkinButtonRight).x + 24,
                   imageSize(kSkinButtonLeft).y};
  if (a)
    *a = size;
  if (b)
    *b = size;
}

void SkinPainter::drawCheckBox(const Rect* r, int state) {
  const int c = kSkinShadowCornerSmall, e = kSkinShadowEdgeSmall;
  // A small shadow starting 4 pixels inside the right and bottom edges goes under the box image.
  // It is flushed first, then the state image from kSkinCheckBox onward is drawn.
  queue(c, r->right - 4, r->top, 8, 8, 0);
  queue(e, r->right - 4, r->top + 8, 8, r->bottom - 4 - r->top - 8, 1);
  queue(c, r->right - 4, r->bottom - 4, 8, 8, 2);
  queue(e, r->left + 8, r->bottom - 4, r->right - 4 - r->left - 8, 8, 3);
  queue(c, r->left, r->bottom - 4, 8, 8, 12);
  flush(true);
  if (state < 0 || state > 3)
    state = 0;  // never passed; keeps the lookup inside the box images
  queue(kSkinCheckBox + state, r->left, r->top, Width(r), Height(r), 0);
  flush(true);
}

Point* SkinPainter::checkBoxSize(Point* out) const {
  *out = imageSize(kSkinCheckBox);
  return out;
}

void SkinPainter::drawDropdownArrow(int enabled, int pressed, int x, int y) {
  // Disabled uses the image one after kSkinScrollDown and pressed the one two after. The arrow is
  // drawn one pixel smaller than the up-arrow image in each direction.
  const int id = !enabled ? kSkinScrollDown + 1 : pressed ? kSkinScrollDown + 2 : kSkinScrollDown;
  const Point s = imageSize(kSkinScrollUp);
  queue(id, x, y, s.x - 1, s.y - 1, 0);
  flush(true);
}

void SkinPainter::drawScrollBar(const Rect* r, int horizontal, int firstPressed,
                                int secondPressed, int enabled) {
  white();
  const Point arrow = imageSize(kSkinScrollUp);
  const int w = arrow.x, h = arrow.y;
  const int track = enabled ? kSkinScrollTrack : kSkinScrollTrack + 1;
  const int first = !enabled ? kSkinScrollUp + 1 : firstPressed ? kSkinScrollUp + 2 : kSkinScrollUp;
  const int second =
      !enabled ? kSkinScrollDown + 1 : secondPressed ? kSkinScrollDown + 2 : kSkinScrollDown;
  // Vertical: the track fills the space between the arrows, and the arrows are right-aligned to
  // the track image's width. For bar (0, 0, 14, 100) with 14 by 14 arrows, the track spans y 14 to
  // 86. Horizontal uses the same images with an orientation and swapped arrow sides.
  if (!horizontal) {
    const int trackW = imageSize(kSkinScrollTrack).x;
    queue(track, r->left, r->top + h, Width(r), Height(r) - 2 * h, 0);
    queue(first, r->left + trackW - w, r->top, w, h, 0);
    queue(second, r->left + trackW - w, r->bottom - h, w, h, 0);
  } else {
    queue(track, r->left + w, r->top, Width(r) - 2 * w, Height(r), 2);
    queue(first, r->left, r->top, h, w, 6);
    queue(second, r->right - w, r->top, h, w, 6);
  }
  flush(false);
}

void SkinPainter::drawScrollThumb(const Rect* r, int horizontal, int pressed) {
  white();
  const int body = pressed ? 72 : kSkinThumbBody;
  const int grip = pressed ? 73 : kSkinThumbGrip;
  const int start = pressed ? 75 : kSkinThumbStart;
  const int end = pressed ? 77 : kSkinThumbEnd;
  // Over the whole body go a 14-pixel grip centred on the middle and 4-pixel caps at each end.
  if (!horizontal) {
    const int middle = (r->top + r->bottom) / 2;
    queue(body, r->left, r->top, Width(r), Height(r), 0);
    queue(grip, r->left, middle - 7, Width(r), 14, 0);
    queue(start, r->left, r->top, Width(r), 4, 0);
    queue(end, r->left, r->bottom - 4, Width(r), 4, 0);
  } else {
    const int middle = (r->left + r->right) / 2;
    queue(body, r->left, r->top, Width(r), Height(r), 6);
    queue(grip, middle - 7, r->top, 14, Height(r), 6);
    queue(start, r->left, r->top, 4, Height(r), 6);
    queue(end, r->right - 4, r->top, 4, Height(r), 6);
  }
  flush(false);
}

// This is the track image's width, which ScrollableWindow uses as its bar thickness.
int SkinPainter::scrollBarWidth() const { return imageSize(kSkinScrollTrack).x; }

void SkinPainter::drawExpander(const Rect* r, int expanded) {
  white();
  Point s = imageSize(kSkinExpander);
  // A collapsed expander swaps width and height and uses another orientation. It is centred in r
  // either way, so a 9 by 5 image in a 20 by 20 rectangle starts at (5, 7).
  if (!expanded)
    s = Point{s.y, s.x};
  queue(kSkinExpander, r->left + (Width(r) - s.x) / 2, r->top + (Height(r) - s.y) / 2, s.x, s.y,
        expanded ? 0 : 6);
  flush(false);
}

void SkinPainter::drawSubmenuArrow(const Rect* r) {
  const Point s = imageSize(kSkinSubmenuArrow);
  const int dx = (Width(r) - s.x) / 2, dy = (Height(r) - s.y) / 2;
  // The image is centred, and its drawn size is r minus twice the margin. For width 11 and image
  // 8, dx is 1 and 9 pixels are drawn.
  queue(kSkinSubmenuArrow, r->left + dx, r->top + dy, Width(r) - 2 * dx, Height(r) - 2 * dy, 0);
  flush(true);
}

Point* SkinPainter::submenuArrowSize(Point* out) const {
  *out = imageSize(kSkinSubmenuArrow);
  return out;
}

void SkinPainter::drawGroupFrame(const Rect* r) {
  // The corner width comes from the top-right image, the top height from the top-left and the
  // bottom height from the bottom-left. The left and right edge images also serve, with
  // orientations, as the top and bottom strips.
  const int w = imageSize(kSkinGroupTopRight).x;
  const int t = imageSize(kSkinGroupTopLeft).y;
  const int b = imageSize(kSkinGroupBottomLeft).y;
  queue(kSkinGroupTopLeft, r->left, r->top, w, t, 0);
  queue(kSkinGroupLeft, r->left + w, r->top, Width(r) - 2 * w, t, 3);
  queue(kSkinGroupTopRight, r->right - w, r->top, w, t, 0);
  queue(kSkinGroupRight, r->right - w, r->top + t, w, Height(r) - t - b, 1);
  queue(kSkinGroupBottomRight, r->right - w, r->bottom - b, w, b, 0);
  queue(kSkinGroupRight, r->left + w, r->bottom - b, Width(r) - 2 * w, b, 3);
  queue(kSkinGroupBottomLeft, r->left, r->bottom - b, w, b, 0);
  queue(kSkinGroupLeft, r->left, r->top + t, w, Height(r) - t - b, 1);
  flush(true);
}

void SkinPainter::drawTab(const Rect* tab, int selected) {
  // The selected look is the image one after each part, but the middle's extent uses the
  // unselected caps' widths.
  const int p = selected ? 1 : 0;
  const Point left = imageSize(kSkinTabLeft + p);
  const int leftW = imageSize(kSkinTabLeft).x;
  const int rightW = imageSize(kSkinTabRight).x;
  const int h = imageSize(kSkinTabLeft).y;
  const Point right = imageSize(kSkinTabRight + p);
  queue(kSkinTabLeft + p, tab->left, tab->top, left.x, left.y, 0);
  queue(kSkinTabMiddle + p, tab->left + leftW, tab->top, (tab->right - rightW) - (tab->left + leftW),
        h, 0);
  queue(kSkinTabRight + p, tab->right - rightW, tab->top, right.x, right.y, 0);
  flush(true);
}

void SkinPainter::tabMetrics(int textWidth, Rect* tab, Rect* label) const {
  const Point left = imageSize(kSkinTabLeft);
  const int rightW = imageSize(kSkinTabRight).x;
  // The tab is the left cap, the text, 4 pixels and the right cap wide. With 6-pixel caps 20 high
  // and text 40, the tab is (0, 0, 56, 20) and the label (6, 2, 50, 19).
  if (tab)
    *tab = Rect{0, 0, left.x + textWidth + 4 + rightW, left.y};
  if (label)
    *label = Rect{left.x, 2, left.x + textWidth + 4, left.y - 1};
}
