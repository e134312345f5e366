/*
 * Sends clipboard reads and writes either to a file-local memory clipboard or to the backend,
 * converting at the boundary. Images pass through the DIB encoder and decoder, and text is
 * converted between the game character set and UTF-8. The memory clipboard is used when the test
 * switch is on or the backend is the null one. Each set there clears the other kind, so it holds
 * either text or an image.
 */
#include "platform/Clipboard.h"

#include <cstdlib>
#include <cstring>
#include <vector>

#include "platform/Backend.h"
#include "core/Dib.h"
#include "core/GameText.h"

namespace {

// The memory clipboard holds one kind at a time, as the desktop's does.
struct MemoryClipboard {
  bool on = false;
  bool hasText = false;
  std::string text;  // UTF-8
  bool hasDib = false;
  std::vector<uint8_t> dib;
};
MemoryClipboard g_memory;

bool UseMemory() { return g_memory.on || std::strcmp(backend::Name(), "null") == 0; }

}  // namespace

int OsGetClipboardImage(uint8_t** rgb, int* width, int* height) {
  std::vector<uint8_t> block;
  if (UseMemory()) {
    if (!g_memory.hasDib) return 0;
    block = g_memory.dib;
  } else if (!backend::ClipboardGetDib(&block)) {
    return 0;
  }
  std::vector<uint8_t> pixels;
  int w = 0, h = 0;
  if (DecodeDib(block.data(), block.size(), &pixels, &w, &h) != DibError::kNone) return 0;
  // The pixels are copied into a malloc'd buffer because the caller frees them with free; every
  // earlier failure returns 0 before anything is allocated.
  uint8_t* out = static_cast<uint8_t*>(std::malloc(pixels.size()));
  if (!out) return 0;
  std::memcpy(out, pixels.data(), pixels.size());
  *rgb = out;
  *width = w;
  *height = h;
  return 1;
}

int OsSetClipboardImage(const uint8_t* rgb, int width, int height) {
  std::vector<uint8_t> block;
  if (!EncodeDib(rgb, width, height, &block)) return 0;
  if (UseMemory()) {
    g_memory.hasText = false;
    g_memory.hasDib = true;
    g_memory.dib = std::move(block);
    return 1;
  }
  return backend::ClipboardSetDib(block) ? 1 : 0;
}

int OsGetClipboardText(std::string* out) {
  std::string utf8;
  if (UseMemory()) {
    if (!g_memory.hasText) return 0;
    utf8 = g_memory.text;
  } else if (!backend::ClipboardGetText(&utf8)) {
    return 0;
  }
  *out = Utf8ToGameText(utf8);
  return 1;
}

int OsSetClipboardText(const std::string& text) {
  std::string utf8 = GameTextToUtf8(text);
  if (UseMemory()) {
    g_memory.hasDib = false;
    g_memory.hasText = true;
    g_memory.text = std::move(utf8);
    return 1;
  }
  return backend::ClipboardSetText(utf8) ? 1 : 0;
}

void OsUseMemoryClipboard(bool on) {
  // Resetting the whole struct drops any held text or image, whether the switch is turned on or
  // off.
  g_memory = MemoryClipboard{};
  g_memory.on = on;
}

void OsSetMemoryClipboardDib(const uint8_t* data, size_t size) {
  g_memory.hasText = false;
  g_memory.hasDib = true;
  g_memory.dib.assign(data, data + size);
}
