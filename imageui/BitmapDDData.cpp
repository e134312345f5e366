/*
 * Builds the drag payload for one collection bitmap and paints its feedback under the mouse. The
 * constructor registers the painter, fitDragSize sets the size it uses, and DrawBitmapDragImage
 * measures or draws from that size.
 */
#include "imageui/BitmapDDData.h"

#include "images/Collection.h"
#include "imageui/BitmapDrawing.h"
#include "toolkit/Focus.h"

BitmapDDData::BitmapDDData(int32_t kind, Collection* owner, Bitmap* dragged, FrameCell* cell, SequenceFrame* frame)
    : collection(owner), bitmap(dragged), sourceCell(cell), sourceFrame(frame) {
  type = kind;
  // The static flag makes the first construction of either kind register the painter for both
  // kinds.
  static bool registered = false;
  if (!registered) {
    registered = true;
    RegisterDragFeedback(kDragShadowBitmap, DrawBitmapDragImage);
    RegisterDragFeedback(kDragColorBitmap, DrawBitmapDragImage);
  }
}

void BitmapDDData::fitDragSize(uint32_t side) {
  uint32_t w = 0, h = 0;
  FitSizeInSquare(static_cast<uint32_t>(bitmap->width), static_cast<uint32_t>(bitmap->height), &w, &h, side);
  dragWidth = static_cast<int32_t>(w);
  dragHeight = static_cast<int32_t>(h);
}

void DrawBitmapDragImage(Rect* measureOut, Point pos, Window::DragDropData* payload) {
  const auto* data = dynamic_cast<const BitmapDDData*>(payload);
  if (data == nullptr) return;
  const int w = data->dragWidth, h = data->dragHeight;
  if (measureOut) {
    *measureOut = Rect{pos.x - w / 2, pos.y - h / 2, pos.x + w, pos.y + h};
    return;
  }
  if (data->collection && data->bitmap)
    DrawCollectionBitmap(*data->collection, data->bitmap, 0, pos.x - w / 2, pos.y - h / 2, w, h);
}
