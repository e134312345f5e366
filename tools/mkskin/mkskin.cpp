// Draws every interface image of the skin procedurally and writes them as a
// texture pack: a dark neutral theme with one blue accent, crisp 1-pixel
// outlines and bevels, anti-aliased only where shapes are round or slanted. Deterministic: the same bytes every run.
//
// Usage: mkskin OUTPUT
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <map>
#include <vector>

#include "tools/LittleEndianBytes.h"

namespace {

struct Color {
  float r, g, b, a;
};
Color Rgb(int r, int g, int b, int a = 255) {
  return {r / 255.0f, g / 255.0f, b / 255.0f, a / 255.0f};
}
Color Mix(Color x, Color y, float t) {
  return {x.r + (y.r - x.r) * t, x.g + (y.g - x.g) * t, x.b + (y.b - x.b) * t,
          x.a + (y.a - x.a) * t};
}
Color WithAlpha(Color c, float a) { return {c.r, c.g, c.b, a}; }

// ---- palette ----
const Color kWindow = Rgb(57, 59, 64);        // window background
const Color kMenu = Rgb(45, 47, 51);          // menu background
const Color kOutline = Rgb(20, 21, 24);       // outer outlines
const Color kFrameLight = Rgb(92, 96, 103);   // frame body, lit
const Color kFrameDark = Rgb(72, 75, 81);     // frame body, shaded
const Color kInset = Rgb(33, 35, 38);         // sunken fields
const Color kRaisedTop = Rgb(90, 94, 101);    // raised controls, top
const Color kRaisedBottom = Rgb(70, 73, 79);  // raised controls, bottom
const Color kSheen = Rgb(124, 129, 137);      // 1-pixel highlight on raised controls
const Color kGlyph = Rgb(214, 217, 222);      // symbols
const Color kGlyphDim = Rgb(112, 115, 121);   // symbols when disabled
const Color kAccent = Rgb(52, 116, 222);      // the one accent colour
const Color kAccentDark = Rgb(33, 84, 176);
const Color kAccentLight = Rgb(108, 160, 240);

struct Image {
  int id, w, h;
  std::vector<Color> px;
  Image(int id_, int w_, int h_) : id(id_), w(w_), h(h_), px(size_t(w_) * h_, Color{0, 0, 0, 0}) {}
  Color& at(int x, int y) { return px[size_t(y) * w + x]; }
  // Source-over blend of c with coverage k.
  void blend(int x, int y, Color c, float k = 1.0f) {
    if (x < 0 || y < 0 || x >= w || y >= h) return;
    Color& d = at(x, y);
    const float sa = c.a * k;
    const float oa = sa + d.a * (1 - sa);
    if (oa <= 0) { d = Color{0, 0, 0, 0}; return; }
    d.r = (c.r * sa + d.r * d.a * (1 - sa)) / oa;
    d.g = (c.g * sa + d.g * d.a * (1 - sa)) / oa;
    d.b = (c.b * sa + d.b * d.a * (1 - sa)) / oa;
    d.a = oa;
  }
};

using Inside = std::function<bool(float, float)>;
using Paint = std::function<Color(float, float)>;

// Fills the shape with 4 x 4 supersampling; paint gives the colour at a pixel centre.
void Fill(Image& im, const Inside& inside, const Paint& paint) {
  for (int y = 0; y < im.h; ++y)
    for (int x = 0; x < im.w; ++x) {
      int hits = 0;
      for (int sy = 0; sy < 4; ++sy)
        for (int sx = 0; sx < 4; ++sx)
          if (inside(x + (sx + 0.5f) / 4, y + (sy + 0.5f) / 4)) ++hits;
      if (hits) im.blend(x, y, paint(x + 0.5f, y + 0.5f), hits / 16.0f);
    }
}
void Fill(Image& im, const Inside& inside, Color c) {
  Fill(im, inside, [c](float, float) { return c; });
}

// A rectangle with rounded corners of radius r.
Inside RoundRect(float x0, float y0, float x1, float y1, float r) {
  return [=](float x, float y) {
    if (x < x0 || y < y0 || x > x1 || y > y1) return false;
    const float cx = std::clamp(x, x0 + r, x1 - r), cy = std::clamp(y, y0 + r, y1 - r);
    return (x - cx) * (x - cx) + (y - cy) * (y - cy) <= r * r;
  };
}
Inside Box(float x0, float y0, float x1, float y1) { return RoundRect(x0, y0, x1, y1, 0); }
// The ring between two rounded rectangles: an outline of thickness t.
Inside Ring(float x0, float y0, float x1, float y1, float r, float t) {
  auto outer = RoundRect(x0, y0, x1, y1, r);
  auto inner = RoundRect(x0 + t, y0 + t, x1 - t, y1 - t, std::max(0.0f, r - t));
  return [=](float x, float y) { return outer(x, y) && !inner(x, y); };
}
// A triangle (any winding).
Inside Triangle(float ax, float ay, float bx, float by, float cx, float cy) {
  return [=](float x, float y) {
    auto side = [&](float px, float py, float qx, float qy) {
      return (qx - px) * (y - py) - (qy - py) * (x - px);
    };
    const float d1 = side(ax, ay, bx, by), d2 = side(bx, by, cx, cy), d3 = side(cx, cy, ax, ay);
    const bool neg = d1 < 0 || d2 < 0 || d3 < 0, pos = d1 > 0 || d2 > 0 || d3 > 0;
    return !(neg && pos);
  };
}
// A thick line segment with round ends.
Inside Segment(float ax, float ay, float bx, float by, float t) {
  return [=](float x, float y) {
    const float dx = bx - ax, dy = by - ay;
    const float len2 = dx * dx + dy * dy;
    float k = len2 > 0 ? ((x - ax) * dx + (y - ay) * dy) / len2 : 0;
    k = std::clamp(k, 0.0f, 1.0f);
    const float px = ax + k * dx - x, py = ay + k * dy - y;
    return px * px + py * py <= t * t / 4;
  };
}
Inside Circle(float cx, float cy, float r) {
  return [=](float x, float y) { return (x - cx) * (x - cx) + (y - cy) * (y - cy) <= r * r; };
}
Inside Union(Inside a, Inside b) {
  return [=](float x, float y) { return a(x, y) || b(x, y); };
}
Inside Minus(Inside a, Inside b) {
  return [=](float x, float y) { return a(x, y) && !b(x, y); };
}
Paint Vertical(Color top, Color bottom, float y0, float y1) {
  return [=](float, float y) { return Mix(top, bottom, std::clamp((y - y0) / (y1 - y0), 0.0f, 1.0f)); };
}

// Crops part of a larger drawing into an image with its own id.
Image Crop(const Image& src, int id, int x, int y, int w, int h) {
  Image out(id, w, h);
  for (int j = 0; j < h; ++j)
    for (int i = 0; i < w; ++i) out.at(i, j) = src.px[size_t(y + j) * src.w + x + i];
  return out;
}

std::vector<Image> gImages;
Image& Add(Image im) {
  gImages.push_back(std::move(im));
  return gImages.back();
}

// ---- backgrounds ----

// A flat field: large areas stay clean and calm.
Image Background(int id, Color base) {
  Image im(id, 64, 64);
  for (Color& c : im.px) c = base;
  return im;
}

// ---- frames ----

// Thick border rows from the inner side (row 0) to the outer side.
const Color kBorderRows[4] = {Rgb(28, 29, 32), kFrameDark, kFrameLight, kOutline};

Image ThickEdge() {
  Image im(1, 16, 4);
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 16; ++x) im.at(x, y) = kBorderRows[y];
  return im;
}

// The top-left corner matching the edges: the bands meet square, so the
// outline and the lit band run unbroken round the corner. The second set
// softens the outermost pixel for frames that stand on the desktop.
Image ThickCorner(int id, bool soft) {
  Image im(id, 4, 4);
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 4; ++x) im.at(x, y) = kBorderRows[3 - std::min(x, y)];
  if (soft) im.at(0, 0) = WithAlpha(kOutline, 0.5f);
  return im;
}

// ---- title bars and their boxes ----

Image TitleBar(int id, bool active) {
  Image im(id, 32, 22);
  const Color top = active ? Rgb(64, 128, 228) : Rgb(84, 88, 95);
  const Color bottom = active ? Rgb(38, 92, 188) : Rgb(66, 69, 75);
  const Color sheen = active ? Rgb(118, 168, 244) : Rgb(110, 114, 122);
  for (int y = 0; y < 22; ++y)
    for (int x = 0; x < 32; ++x) im.at(x, y) = Mix(top, bottom, y / 21.0f);
  for (int x = 0; x < 32; ++x) im.at(x, 0) = sheen;
  return im;
}

// Box body: a raised square, or an accent square when pressed.
void BoxBody(Image& im, bool pressed) {
  const float s = static_cast<float>(im.w);
  if (pressed)
    Fill(im, Box(0, 0, s, s), Vertical(kAccentDark, kAccent, 0, s));
  else
    Fill(im, Box(0, 0, s, s), Vertical(kRaisedTop, kRaisedBottom, 0, s));
  Fill(im, Box(0, 0, s, 1), pressed ? WithAlpha(kOutline, 0.5f) : WithAlpha(kSheen, 0.9f));
}

Image TitleBox(int id, int kind, bool pressed) {
  Image im(id, 14, 14);
  BoxBody(im, pressed);
  const float o = pressed ? 1.0f : 0.0f;  // pressed symbols sink by a pixel
  const Color c = pressed ? Rgb(255, 255, 255) : kGlyph;
  if (kind == 0) {  // close: a cross
    Fill(im, Union(Segment(4 + o, 4 + o, 10 + o, 10 + o, 1.6f), Segment(10 + o, 4 + o, 4 + o, 10 + o, 1.6f)), c);
  } else if (kind == 1) {  // zoom: a window outline with a heavier top, on whole pixels
    Fill(im, Ring(3 + o, 3 + o, 11 + o, 11 + o, 0, 1), c);
    Fill(im, Box(3 + o, 3 + o, 11 + o, 5 + o), c);
  } else {  // collapse: a bar two pixels high
    Fill(im, Box(3 + o, 8 + o, 11 + o, 10 + o), c);
  }
  return im;
}

// ---- buttons and tabs: drawn whole, then cut into ends and middle ----

void AddButtonSet(bool pressed) {
  Image whole(0, 16, 20);
  Fill(whole, RoundRect(0, 0, 16, 20, 3), kOutline);
  if (pressed) {
    Fill(whole, RoundRect(1, 1, 15, 19, 2), Vertical(Rgb(38, 40, 44), Rgb(52, 54, 59), 1, 19));
    Fill(whole, Box(1, 1, 15, 2), WithAlpha(kOutline, 0.6f));
  } else {
    Fill(whole, RoundRect(1, 1, 15, 19, 2), Vertical(kRaisedTop, kRaisedBottom, 1, 19));
    Fill(whole, Minus(RoundRect(1, 1, 15, 19, 2), Box(0, 2, 16, 20)), kSheen);
  }
  const int p = pressed ? 1 : 0;
  Add(Crop(whole, 6 + p, 0, 0, 4, 20));
  Add(Crop(whole, 4 + p, 4, 0, 8, 20));
  Add(Crop(whole, 8 + p, 12, 0, 4, 20));
}

void AddTabSet(bool selected) {
  // A card with slanted sides: 6-pixel ends around an 8-pixel middle.
  Image whole(0, 20, 20);
  const float top = selected ? 0.0f : 2.0f;
  auto card = [&](float inset) {
    return [=](float x, float y) {
      if (y < top + inset || y > 20) return false;
      const float slant = (20 - y) * 4.0f / 20.0f;  // sides lean in by 4 pixels at the top
      return x >= 1 + slant + inset && x <= 19 - slant - inset;
    };
  };
  Fill(whole, card(0), kOutline);
  if (selected) {
    Fill(whole, card(1), Vertical(Rgb(70, 74, 80), kWindow, top, 20));
    Fill(whole, [&](float x, float y) { return card(1)(x, y) && y < top + 3; }, kAccent);
  } else {
    Fill(whole, card(1), Vertical(Rgb(58, 60, 65), Rgb(46, 48, 52), top, 20));
    Fill(whole, Box(0, 19, 20, 20), kOutline);  // the page edge runs under unselected tabs
  }
  const int p = selected ? 1 : 0;
  Add(Crop(whole, 66 + p, 0, 0, 6, 20));
  Add(Crop(whole, 64 + p, 6, 0, 8, 20));
  Add(Crop(whole, 68 + p, 14, 0, 6, 20));
}

// ---- check boxes ----

Image CheckBox(int id, bool on, bool pressed) {
  Image im(id, 13, 13);
  Fill(im, RoundRect(0, 0, 13, 13, 2.5f), kOutline);
  if (on) {
    const Color a = pressed ? kAccentDark : kAccent;
    Fill(im, RoundRect(1, 1, 12, 12, 1.5f), Vertical(pressed ? kAccentDark : kAccentLight, a, 1, 12));
    Fill(im, Union(Segment(3.2f, 6.6f, 5.4f, 8.9f, 1.7f), Segment(5.4f, 8.9f, 9.8f, 3.9f, 1.7f)),
         Rgb(255, 255, 255));
  } else {
    Fill(im, RoundRect(1, 1, 12, 12, 1.5f), Vertical(pressed ? Rgb(26, 27, 30) : kInset, pressed ? Rgb(40, 42, 46) : Rgb(44, 46, 50), 1, 12));
    if (pressed) Fill(im, Ring(1, 1, 12, 12, 1.5f, 1), WithAlpha(kAccent, 0.8f));
  }
  return im;
}

// ---- group frame: a thin rounded line, drawn whole and cut ----

void AddGroupFrame() {
  Image whole(0, 16, 16);
  Fill(whole, Ring(0.5f, 0.5f, 15.5f, 15.5f, 3, 1), Rgb(84, 88, 95));
  Add(Crop(whole, 18, 12, 4, 4, 8));  // right edge
  Add(Crop(whole, 19, 0, 4, 4, 8));   // left edge
  Add(Crop(whole, 20, 12, 0, 4, 4));  // top-right
  Add(Crop(whole, 21, 0, 0, 4, 4));   // top-left
  Add(Crop(whole, 22, 12, 12, 4, 4)); // bottom-right
  Add(Crop(whole, 23, 0, 12, 4, 4));  // bottom-left
}

// ---- small symbols ----

Image Lock() {
  Image im(24, 12, 12);
  Fill(im, Ring(3, 0.5f, 9, 8, 3, 1.4f), kGlyph);
  Fill(im, RoundRect(1.5f, 5, 10.5f, 11.5f, 1.5f), Vertical(Rgb(236, 206, 120), Rgb(196, 152, 64), 5, 11.5f));
  Fill(im, Ring(1.5f, 5, 10.5f, 11.5f, 1.5f, 0.8f), WithAlpha(Rgb(90, 66, 20), 0.9f));
  Fill(im, Union(Circle(6, 7.8f, 1.1f), Box(5.5f, 8, 6.5f, 10)), Rgb(90, 66, 20));
  return im;
}

Image Expander() {
  Image im(25, 9, 9);
  Fill(im, Triangle(0.5f, 2, 8.5f, 2, 4.5f, 7), kGlyph);  // pointing down
  return im;
}

Image SubmenuArrow() {
  Image im(27, 5, 9);
  Fill(im, Triangle(0.5f, 0.5f, 4.5f, 4.5f, 0.5f, 8.5f), kGlyph);  // pointing right
  return im;
}

// ---- scroll bars ----

Image ScrollTrack(int id, bool enabled) {
  Image im(id, 14, 16);
  const Color body = enabled ? Rgb(36, 38, 41) : Rgb(46, 48, 52);
  for (int y = 0; y < 16; ++y)
    for (int x = 0; x < 14; ++x) im.at(x, y) = body;
  for (int y = 0; y < 16; ++y) {
    im.at(0, y) = kOutline;
    im.at(13, y) = Mix(body, kOutline, 0.5f);
  }
  return im;
}

// Arrow buttons: 0 normal, 1 disabled, 2 pressed; up or down.
Image ScrollArrow(int id, bool down, int state) {
  Image im(id, 14, 14);
  Fill(im, Box(0, 0, 14, 14), kOutline);
  if (state == 2)
    Fill(im, RoundRect(1, 1, 13, 13, 1.5f), Vertical(kAccentDark, kAccent, 1, 13));
  else
    Fill(im, RoundRect(1, 1, 13, 13, 1.5f), Vertical(state ? Rgb(62, 64, 69) : kRaisedTop, state ? Rgb(54, 56, 60) : kRaisedBottom, 1, 13));
  if (state == 0) Fill(im, Box(2, 1, 12, 2), kSheen);
  const Color c = state == 1 ? kGlyphDim : state == 2 ? Rgb(255, 255, 255) : kGlyph;
  if (down)
    Fill(im, Triangle(3.5f, 5, 10.5f, 5, 7, 9), c);
  else
    Fill(im, Triangle(3.5f, 9, 10.5f, 9, 7, 5), c);
  return im;
}

// The thumb is drawn whole (14 wide, with caps 4 high) and cut into parts.
void AddThumbSet(bool pressed) {
  Image whole(0, 14, 32);
  const Color top = pressed ? kAccentLight : Rgb(104, 108, 116);
  const Color bottom = pressed ? kAccent : Rgb(86, 90, 97);
  auto shape = RoundRect(2, 0.5f, 12, 31.5f, 4);
  Fill(whole, shape, [&](float x, float) { return Mix(top, bottom, (x - 2) / 10); });
  Fill(whole, Ring(2, 0.5f, 12, 31.5f, 4, 1), WithAlpha(kOutline, 0.8f));
  const int p = pressed ? 1 : 0;
  Add(Crop(whole, 74 + p, 0, 0, 14, 4));    // start cap
  Add(Crop(whole, 76 + p, 0, 28, 14, 4));   // end cap
  Image body = Crop(whole, pressed ? 72 : 71, 0, 12, 14, 8);
  Image grip = Crop(whole, pressed ? 73 : 70, 0, 9, 14, 14);
  for (int k = 0; k < 3; ++k) {  // three ridges across the middle
    const float y = 4 + k * 2.5f;
    Fill(grip, Box(4, y, 10, y + 1), WithAlpha(kOutline, 0.55f));
    Fill(grip, Box(4, y + 1, 10, y + 2), WithAlpha(Rgb(255, 255, 255), 0.22f));
  }
  Add(std::move(body));
  Add(std::move(grip));
}

// ---- shadows: dark at the window's side, fading to clear ----

float ShadowFalloff(float d, float s) {
  const float t = std::clamp(1.0f - d / s, 0.0f, 1.0f);
  return 0.42f * t * t;
}

Image ShadowEdge(int id, int s) {
  Image im(id, s, s);
  for (int y = 0; y < s; ++y)
    for (int x = 0; x < s; ++x) im.at(x, y) = Color{0, 0, 0, ShadowFalloff(x + 0.5f, s)};
  return im;
}

Image ShadowCorner(int id, int s) {
  Image im(id, s, s);
  for (int y = 0; y < s; ++y)
    for (int x = 0; x < s; ++x) {
      const float dx = x + 0.5f, dy = s - (y + 0.5f);
      im.at(x, y) = Color{0, 0, 0, ShadowFalloff(std::sqrt(dx * dx + dy * dy), s)};
    }
  return im;
}

// ---- the geometry viewer's view buttons: pan, rotate, zoom ----

Image ViewButton(int id, int tool, int state) {  // state 0 normal, 1 disabled, 2 pressed
  Image im(id, 15, 15);
  Fill(im, RoundRect(0, 0, 15, 15, 3), kOutline);
  if (state == 2)
    Fill(im, RoundRect(1, 1, 14, 14, 2), Vertical(kAccentDark, kAccent, 1, 14));
  else
    Fill(im, RoundRect(1, 1, 14, 14, 2), Vertical(state ? Rgb(62, 64, 69) : kRaisedTop, state ? Rgb(54, 56, 60) : kRaisedBottom, 1, 14));
  if (state == 0) Fill(im, Minus(RoundRect(1, 1, 14, 14, 2), Box(0, 2, 15, 15)), kSheen);
  const Color c = state == 1 ? kGlyphDim : state == 2 ? Rgb(255, 255, 255) : kGlyph;
  if (tool == 0) {  // pan: four arrows
    Inside s = Union(Segment(7.5f, 4, 7.5f, 11, 1.2f), Segment(4, 7.5f, 11, 7.5f, 1.2f));
    s = Union(s, Triangle(7.5f, 2, 5.3f, 4.6f, 9.7f, 4.6f));
    s = Union(s, Triangle(7.5f, 13, 5.3f, 10.4f, 9.7f, 10.4f));
    s = Union(s, Triangle(2, 7.5f, 4.6f, 5.3f, 4.6f, 9.7f));
    s = Union(s, Triangle(13, 7.5f, 10.4f, 5.3f, 10.4f, 9.7f));
    Fill(im, s, c);
  } else if (tool == 1) {  // rotate: an open circle with an arrow head
    auto ring = Minus(Circle(7.5f, 7.5f, 4.6f), Circle(7.5f, 7.5f, 3.3f));
    auto gap = [](float x, float y) { return x > 7.5f && y < 7.5f && (x - 7.5f) > (7.5f - y) * 0.2f; };
    Fill(im, Union(Minus(ring, gap), Triangle(7.2f, 0.8f, 7.2f, 5.8f, 10.8f, 3.3f)), c);
  } else {  // zoom: a magnifier
    auto lens = Minus(Circle(6.3f, 6.3f, 4.1f), Circle(6.3f, 6.3f, 2.8f));
    Fill(im, Union(lens, Segment(9.3f, 9.3f, 12.2f, 12.2f, 2.0f)), c);
  }
  return im;
}

// ---- writing ----

uint8_t ToByte(float v) { return static_cast<uint8_t>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255)); }

std::vector<uint8_t> Serialise(std::vector<Image>& images) {
  std::sort(images.begin(), images.end(), [](const Image& a, const Image& b) { return a.id < b.id; });
  std::vector<uint8_t> out;
  Put32(out, static_cast<uint32_t>(images.size()));
  for (const Image& im : images) {
    out.insert(out.end(), 12, 0);
    Put16(out, im.w);
    Put16(out, im.h);
    out.insert(out.end(), 8, 0);
    Put32(out, im.id);
    for (const Color& c : im.px) {
      // Fully clear pixels carry no colour, so filtering never bleeds.
      const uint8_t a = ToByte(c.a);
      out.push_back(a ? ToByte(c.r) : 0);
      out.push_back(a ? ToByte(c.g) : 0);
      out.push_back(a ? ToByte(c.b) : 0);
      out.push_back(a);
    }
  }
  return out;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: mkskin OUTPUT\n");
    return 2;
  }
  Add(Background(0, kWindow));
  Add(Background(26, kMenu));
  Add(ThickEdge());
  Image thin(2, 16, 1);
  for (int x = 0; x < 16; ++x) thin.at(x, 0) = kOutline;
  Add(std::move(thin));
  Image thinCorner(3, 1, 1);
  thinCorner.at(0, 0) = kOutline;
  Add(std::move(thinCorner));
  AddButtonSet(false);
  AddButtonSet(true);
  Add(TitleBar(10, true));
  Add(TitleBar(11, false));
  Add(CheckBox(12, false, false));
  Add(CheckBox(13, true, false));
  Add(CheckBox(14, true, true));
  Add(CheckBox(15, false, true));
  Add(ThickCorner(16, false));
  Add(ThickCorner(17, true));
  AddGroupFrame();
  Add(Lock());
  Add(Expander());
  Add(SubmenuArrow());
  const int viewIds[3][3] = {{28, 29, 30}, {35, 36, 37}, {78, 79, 80}};
  for (int tool = 0; tool < 3; ++tool)
    for (int state = 0; state < 3; ++state) Add(ViewButton(viewIds[tool][state], tool, state));
  Add(ScrollTrack(38, true));
  Add(ScrollTrack(39, false));
  for (int state = 0; state < 3; ++state) {
    Add(ScrollArrow(40 + state, false, state));
    Add(ScrollArrow(43 + state, true, state));
  }
  Add(ShadowEdge(46, 16));
  Add(ShadowEdge(47, 8));
  Add(ShadowCorner(48, 16));
  Add(ShadowCorner(49, 8));
  Add(TitleBox(52, 0, false));
  Add(TitleBox(54, 0, true));
  Add(TitleBox(58, 2, false));
  Add(TitleBox(60, 2, true));
  Add(TitleBox(61, 1, false));
  Add(TitleBox(63, 1, true));
  AddTabSet(false);
  AddTabSet(true);
  AddThumbSet(false);
  AddThumbSet(true);

  const std::vector<uint8_t> bytes = Serialise(gImages);
  FILE* f = std::fopen(argv[1], "wb");
  if (!f || std::fwrite(bytes.data(), 1, bytes.size(), f) != bytes.size() || std::fclose(f) != 0) {
    std::fprintf(stderr, "mkskin: cannot write %s\n", argv[1]);
    return 1;
  }
  return 0;
}
