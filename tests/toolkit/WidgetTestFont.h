// A synthetic interface font for widget tests: line height 14 (so
// Window::lineHeight is 16) and 6 px per character in style 0. Its pages are
// packed in memory with no texture, so it can be the default font of
// headless tests.
#pragma once

class BitmapFont;

namespace tk {
// Makes the font and installs it as the default font. Also keeps the
// platform's beep, cursor, pointer and clipboard calls away from the display
// (beeps and cursors are still counted and recorded).
BitmapFont* InstallWidgetTestFont();
// Restores no default font and frees the font.
void RemoveWidgetTestFont(BitmapFont* font);
}  // namespace tk
