/*
 * Builds the payload for dragging several bitmaps and paints its feedback: up to
 * kMaxDrawnDragItems items stacked diagonally, a highlight over their union and a count label.
 * ItemRect places each item and BitmapGridDragArea unions those rectangles. The painter uses the
 * same area whether it is measuring or drawing, so the measured feedback matches what is drawn.
 */
#include "imageui/BitmapGridDDData.h"

#include <algorithm>
#include <cstdio>
#include <set>

#include "images/Collection.h"
#include "imageui/BitmapDrawing.h"
#include "toolkit/Focus.h"
#include "toolkit/Geometry.h"
#include "toolkit/ToolkitSkin.h"
#include "toolkit/WindowSystem.h"

namespace {

// Text and highlight flags of the label and the area.
constexpr int kDragLabelTextFlags = 342;
constexpr int kDragAreaHighlight = 6;

// Item i is offset by 16 i pixels along both axes; item 2, for example, is offset by 32.
Rect ItemRect(const BitmapDDData& item, Point pos, int index) {
  const int o = 16 * index, w = item.dragWidth, h = item.dragHeight;
  return Rect{pos.x + o - w / 2, pos.y + o - h / 2, pos.x + o + w, pos.y + o + h};
}

uint32_t DrawnItems(const BitmapGridDDData& data) {
  return std::min<uint32_t>(static_cast<uint32_t>(data.items.size()), kMaxDrawnDragItems);
}

}  // namespace

BitmapGridDDData::BitmapGridDDData(int32_t kind, Collection* owner, int32_t from) : collection(owner), source(from) {
  type = kind;
  // The set holds each kind already registered, so each kind registers the painter once.
  static std::set<int32_t> registered;
  if (registered.insert(kind).second) RegisterDragFeedback(kind, DrawBitmapGridDragImage);
}

std::string BitmapGridDragLabel(const BitmapGridDDData& data) {
  char text[32];
  std::snprintf(text, sizeof text, "<%d Bitmaps>", static_cast<int>(data.items.size()));
  return text;
}

Rect BitmapGridDragArea(const BitmapGridDDData& data, Point pos) {
  const uint32_t n = DrawnItems(data);
  // An empty list covers a zero-sized rectangle at the mouse.
  if (n == 0) return Rect{pos.x, pos.y, pos.x, pos.y};
  Rect area = ItemRect(*data.items[0], pos, 0);
  for (uint32_t i = 1; i < n; ++i) area = geom::Union(area, ItemRect(*data.items[i], pos, static_cast<int>(i)));
  return area;
}

void DrawBitmapGridDragImage(Rect* measureOut, Point pos, Window::DragDropData* payload) {
  const auto* data = dynamic_cast<const BitmapGridDDData*>(payload);
  if (data == nullptr) return;
  const Rect area = BitmapGridDragArea(*data, pos);
  if (measureOut) {
    *measureOut = area;
    return;
  }
  const uint32_t n = DrawnItems(*data);
  for (uint32_t i = 0; i < n; ++i) {
    const BitmapDDData& item = *data->items[i];
    if (!item.collection || !item.bitmap) continue;
    const Rect r = ItemRect(item, pos, static_cast<int>(i));
    // Drawn at 1.5 w x 1.5 h, which is exactly the extent of ItemRect (from x - w / 2 to x + w).
    DrawCollectionBitmap(*item.collection, item.bitmap, 0, r.left, r.top, item.dragWidth + item.dragWidth / 2,
                         item.dragHeight + item.dragHeight / 2);
  }
  // The highlight and label come after the bitmaps, so they are drawn over them; the label counts
  // every item, not only the drawn ones.
  SkinHighlight(&area, kDragAreaHighlight);
  const std::string label = BitmapGridDragLabel(*data);
  FontDrawText(TheWindowSystem().defaultFont, label.c_str(), 0, kDragLabelTextFlags, &area);
}
