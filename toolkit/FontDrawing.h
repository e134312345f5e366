// The interface font on screen: its glyph pages as OpenGL textures, and
// text drawn from the quads the font lays out.
#pragma once

#include "core/Rect.h"
#include "toolkitdata/BitmapFont.h"

// Reads the font file, packs its glyphs into alpha textures as large as the
// GL allows (the font deletes them when destroyed). Null when the file is
// missing or refused.
BitmapFont* LoadBitmapFont(const char* path);

// Draws (or, with kTextMeasureOnly, measures) text into rect in the current
// GL colour from style 0-3; returns the width of the widest line.
int DrawBitmapText(BitmapFont* font, const char* text, int style, int flags, const Rect* rect);
