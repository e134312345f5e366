// What is carried when several collection bitmaps are dragged (from the
// bitmap browser or a sequence editor), and the painter that draws them.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "imageui/BitmapDDData.h"

struct GridPosition {
  int32_t column = 0;
  int32_t row = 0;
};

struct BitmapGridDDData : Window::DragDropData {
  Collection* collection = nullptr;
  int32_t originColumn = 0;  // grid position of the pressed item (sequence editor)
  int32_t originRow = 0;
  std::vector<GridPosition> positions;               // of every item (sequence editor)
  std::vector<std::unique_ptr<BitmapDDData>> items;  // one per dragged bitmap, owned
  int32_t source = 0;  // 0 bitmap browser, 1 sequence editor

  // Empty lists, origin 0. The first payload of a kind registers
  // DrawBitmapGridDragImage for it.
  BitmapGridDDData(int32_t kind, Collection* collection, int32_t source);
};

// At most this many items are drawn, each 16 pixels lower and further right.
constexpr uint32_t kMaxDrawnDragItems = 8;

// The label drawn over the items: "<N Bitmaps>" with every item counted.
std::string BitmapGridDragLabel(const BitmapGridDDData& data);
// Area covered by the first eight items at the mouse position: the union
// of (x + o - w / 2, y + o - h / 2) to (x + o + w, y + o + h), o = 16 i.
Rect BitmapGridDragArea(const BitmapGridDDData& data, Point pos);
// Drag feedback: with measureOut only the area; otherwise the first eight
// items, the highlighted area and the label.
void DrawBitmapGridDragImage(Rect* measureOut, Point pos, Window::DragDropData* payload);
