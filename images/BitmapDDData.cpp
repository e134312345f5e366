/*
 * Drag-and-drop payload that carries a bitmap with its collection and the cell or frame it was
 * dragged from, together with the feedback routine that measures or draws that bitmap at the
 * pointer.
 */
#include "images/BitmapDDData.h"

#include "images/Collection.h"
#include "toolkit/Focus.h"

BitmapDDData::BitmapDDData(int32_t kind, Collection* owner, Bitmap* dragged, FrameCell* cell, SequenceFrame* frame)
    : collection(owner), bitmap(dragged), sourceCell(cell), sourceFrame(frame) {
  type = kind;
  // The first payload ever built registers one drawing routine for both the shadow and the colour
  // bitmap drags; later constructions skip it.
  static bool registered = false;
  if (!registered) {
    registered = true;
    RegisterDragFeedback(kDragShadowBitmap, DrawBitmapDragImage);
    RegisterDragFeedback(kDragColorBitmap, DrawBitmapDragImage);
  }
}

void DrawBitmapDragImage(Rect* measureOut, Point pos, Window::DragDropData* payload) {
  const auto* data = dynamic_cast<const BitmapDDData*>(payload);
  if (data == nullptr) return;
  const int w = data->dragWidth, h = data->dragHeight;
  // When measuring, only the rectangle is filled and nothing is drawn.
  if (measureOut) {
    *measureOut = Rect{pos.x - w / 2, pos.y - h / 2, pos.x + w, pos.y + h};
    return;
  }
  if (data->collection && data->bitmap) data->collection->drawBitmap(data->bitmap, 0, pos.x - w / 2, pos.y - h / 2, w, h);
}
