// Draws every glyph of the four styles and a few laid-out texts into an
// 800 x 600 frame; the drawing test probes it and font_sheet saves it.
#pragma once

class BitmapFont;

namespace fontsheet {

// Where the sheet puts the probed texts.
constexpr int kGlyphTop = 10;       // first glyph row of style 0; each style takes 4 rows of 20 px
constexpr int kRowHeight = 20;
constexpr int kProbeLeft = 20, kProbeTop = 520;  // "llll" in plain, then in bold 100 px right

void Draw(BitmapFont* font);

}  // namespace fontsheet
