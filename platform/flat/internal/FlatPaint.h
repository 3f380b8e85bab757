// Layer-internal: drawing routines the flat controls and the large button share. Those that
// need the toolkit are in FlatPaintQt.cpp, the others in FlatPaint.cpp. Game code never
// includes this header.
#pragma once

#include "Graphics.h"

// A colour between two others: `percent` of the way from `a` to `b` (system colours are
// resolved first).
TColor MixColors(TColor a, TColor b, int percent);

// A one-pixel frame along the inside of `r`: the top and left edges in `topLeft`, the bottom
// and right ones in `bottomRight`.
void DrawFrame(TCanvas* canvas, const TRect& r, TColor topLeft, TColor bottomRight);
// A dotted frame along the inside of `r`, every other pixel, as a focus mark.
void DrawFocusFrame(TCanvas* canvas, const TRect& r, TColor color);
// One line of text with its cell's top-left corner at (x, y), in the canvas's font;
// disabled text is embossed (a highlight copy one pixel down and right under a shadow one).
void DrawCaption(TCanvas* canvas, int x, int y, const AnsiString& text, bool enabled);

// Which picture of a button's glyph strip to show.
enum TGlyphState { gsUp, gsDisabled, gsDown, gsExclusive };
// The width of one picture of a glyph strip of `numGlyphs` pictures side by side.
int GlyphWidth(const TBitmap* glyph, int numGlyphs);
// Draws one picture of the strip at (x, y) without the pixels of the strip's transparent
// colour (its bottom-left pixel). A disabled glyph without a picture of its own is drawn
// greyed.
void DrawGlyph(TCanvas* canvas, int x, int y, const TBitmap* glyph, int numGlyphs, TGlyphState state);
