// The interface images on screen: a texture pack's pages as OpenGL
// textures, and a small queue of image draws flushed in one pass.
#pragma once

#include <cstdint>
#include <functional>

#include "toolkitdata/TexturePack.h"

// Packs every image of pack into RGBA pages as large as the GL allows (at
// most TexturePackLayout::kMaxPageSide) and makes their nearest-filtered
// textures, which the pack deletes when it is repacked or destroyed.
void UploadTexturePack(TexturePack* pack);

// One queued draw.
struct TextureDraw {
  int16_t sx, sy, sw, sh;  // source part in image pixels
  int16_t x, y, w, h;      // destination in current GL coordinates
  TexturePack* pack;
  TexturePackImage* image;  // null draws nothing
  int orientation;
};

// Receives the draws of a flush instead of OpenGL (tests, recorders).
using TextureFlushHook = std::function<void(const TextureDraw* draws, int count)>;

// Appends a draw of the whole image; null images are skipped at flush.
void QueueTextureImage(TexturePack* pack, TexturePackImage* image, int x, int y, int width, int height,
                       int orientation);
// Draws every queued draw (sorted by pack and page when asked) and empties the queue.
void FlushTextureQueue(int sortByPage);
// Replaces the flush target (empty = OpenGL); returns the previous hook.
TextureFlushHook SetTextureFlushHook(TextureFlushHook hook);
