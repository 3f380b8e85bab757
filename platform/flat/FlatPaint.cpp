// The drawing routines of FlatPaint.h that draw through the canvas alone.
#include "FlatPaint.h"

#include <algorithm>

// Moves each channel of a towards b by percent, rounding to the nearest step: 10 towards 21 at 50
// gives 16.
TColor MixColors(TColor a, TColor b, int percent)
{
  const TColor ca = ColorToRGB(a), cb = ColorToRGB(b);
  // Within 0 to 100 a channel stays between its two ends, so the mask cannot wrap it.
  percent = std::clamp(percent, 0, 100);
  auto part = [&](int shift) {
    const int x = (ca >> shift) & 0xFF, y = (cb >> shift) & 0xFF;
    return (x + ((y - x) * percent + (y >= x ? 50 : -50)) / 100) & 0xFF;
  };
  return part(0) | (part(8) << 8) | (part(16) << 16);
}

// ---- Frames and text ----------------------------------------------------------------------------

void DrawFrame(TCanvas* canvas, const TRect& r, TColor topLeft, TColor bottomRight)
{
  if (r.Width() <= 0 || r.Height() <= 0) return;
  TBrush* b = canvas->Brush();
  b->SetStyle(bsSolid);
  b->SetColor(topLeft);
  canvas->FillRect(TRect(r.Left, r.Top, r.Right, r.Top + 1));
  canvas->FillRect(TRect(r.Left, r.Top, r.Left + 1, r.Bottom));
  // Drawn second, this colour takes the top-right and bottom-left corner pixels.
  b->SetColor(bottomRight);
  canvas->FillRect(TRect(r.Left, r.Bottom - 1, r.Right, r.Bottom));
  canvas->FillRect(TRect(r.Right - 1, r.Top, r.Right, r.Bottom));
}

void DrawCaption(TCanvas* canvas, int x, int y, const AnsiString& text, bool enabled)
{
  if (text.empty()) return;
  canvas->Brush()->SetStyle(bsClear);
  if (enabled) {
    canvas->TextOut(x, y, text);
    return;
  }
  const TColor keep = canvas->Font()->Color();
  // The light copy lies one pixel down and right under the dark one, which makes the embossed
  // look; the font colour is restored afterwards, the clear brush is not.
  canvas->Font()->SetColor(clBtnHighlight);
  canvas->TextOut(x + 1, y + 1, text);
  canvas->Font()->SetColor(clBtnShadow);
  canvas->TextOut(x, y, text);
  canvas->Font()->SetColor(keep);
}

// ---- Glyphs -------------------------------------------------------------------------------------

int GlyphWidth(const TBitmap* glyph, int numGlyphs)
{
  // Callers take 0 to mean there is no glyph and then drop the spacing too.
  if (!glyph || glyph->Empty()) return 0;
  return glyph->Width() / std::max(numGlyphs, 1);
}
