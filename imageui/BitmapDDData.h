// What is carried when one collection bitmap is dragged between the pages
// of the collection editor, and the painter that draws it under the mouse.
#pragma once

#include <cstdint>

#include "toolkit/Window.h"

class Collection;
struct Bitmap;
struct FrameCell;
struct SequenceFrame;

// Payload types of bitmap drags.
enum BitmapDragKind : int32_t {
  kDragShadowBitmap = 1,
  kDragColorBitmap = 2,
  kDragBitmapGrid = 3,
};

struct BitmapDDData : Window::DragDropData {
  Collection* collection = nullptr;
  Bitmap* bitmap = nullptr;
  FrameCell* sourceCell = nullptr;       // the sequence cell it came from, or null
  SequenceFrame* sourceFrame = nullptr;  // the frame whose shadow it was, or null
  int32_t dragWidth = 0;                 // size of the drag image; set by the creator
  int32_t dragHeight = 0;

  // kind: kDragShadowBitmap or kDragColorBitmap (the payload type). The
  // first payload registers DrawBitmapDragImage for both kinds.
  BitmapDDData(int32_t kind, Collection* collection, Bitmap* bitmap, FrameCell* sourceCell,
               SequenceFrame* sourceFrame);

  // Sets the drag size to the bitmap's fitted in a square of side (see
  // FitSizeInSquare).
  void fitDragSize(uint32_t side);
};

// Drag feedback of one bitmap at the mouse position: with measureOut only
// the covered area, (x - w / 2, y - h / 2) to (x + w, y + h); otherwise the
// bitmap drawn w x h from (x - w / 2, y - h / 2).
void DrawBitmapDragImage(Rect* measureOut, Point pos, Window::DragDropData* payload);
