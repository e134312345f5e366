// Clipboard text (game character set inside the program, UTF-8 outside) and
// 24-bit images (top-down RGB inside, the DIB form of Dib.h on the way).
#pragma once

#include <cstdint>
#include <string>

// 1 when the clipboard holds a 24-bit picture: *rgb is a new malloc'd buffer
// of width x height x 3 bytes (top-down RGB, freed by the caller with free).
// 0 otherwise; nothing is allocated then.
int OsGetClipboardImage(uint8_t** rgb, int* width, int* height);
// Replaces the clipboard's contents by the picture; nonzero on success.
int OsSetClipboardImage(const uint8_t* rgb, int width, int height);
// 1 when the clipboard holds text: out receives it in the game character set.
int OsGetClipboardText(std::string* out);
// Replaces the clipboard's contents by the text; nonzero on success.
int OsSetClipboardText(const std::string& text);

// ---- Test hooks ----
// Keeps the clipboard in memory instead of the desktop's (the null backend
// always does), so tests neither see nor disturb other programs.
void OsUseMemoryClipboard(bool on);
// Puts a raw DIB block on the memory clipboard, as another program might.
void OsSetMemoryClipboardDib(const uint8_t* data, size_t size);
