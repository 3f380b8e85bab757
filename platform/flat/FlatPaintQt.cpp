// The drawing routines of FlatPaint.h that need the toolkit.
#include "FlatPaint.h"

#include <QPainter>

#include <algorithm>

#include "GraphicsQt.h"

// ---- Frames and text ----------------------------------------------------------------------------

void DrawFocusFrame(TCanvas* canvas, const TRect& r, TColor color)
{
  // An empty rectangle has no edge, and Right - 1 or Bottom - 1 would fall outside it.
  if (r.Width() <= 0 || r.Height() <= 0) return;
  TCanvasPainter cp(canvas, false);
  if (!cp.Active()) return;
  cp.P().setPen(ToQColor(color));
  // Plots a point only where x + y is even, so the two edges that share a corner agree on it. From
  // (0, 0) a top edge 5 wide gets dots at x = 0, 2 and 4.
  auto dot = [&](int x, int y) {
    if (((x + y) & 1) == 0) cp.P().drawPoint(x, y);
  };
  for (int x = r.Left; x < r.Right; ++x) {
    dot(x, r.Top);
    dot(x, r.Bottom - 1);
  }
  for (int y = r.Top; y < r.Bottom; ++y) {
    dot(r.Left, y);
    dot(r.Right - 1, y);
  }
}

// ---- Glyphs -------------------------------------------------------------------------------------

void DrawGlyph(TCanvas* canvas, int x, int y, const TBitmap* glyph, int numGlyphs, TGlyphState state)
{
  const int w = GlyphWidth(glyph, numGlyphs);
  // Returns before the glyph is dereferenced below.
  if (w <= 0) return;
  numGlyphs = std::max(numGlyphs, 1);
  int index = static_cast<int>(state);
  bool grey = false;
  // A state with no picture of its own in the strip uses picture 0, greyed only for gsDisabled.
  if (index >= numGlyphs) {
    grey = state == gsDisabled;
    index = 0;
  }
  const QImage& strip = BitmapImage(*glyph);
  QImage img = strip.copy(index * w, 0, w, strip.height()).convertToFormat(QImage::Format_RGB32);
  // The transparent colour is the bottom-left pixel of the whole strip, so all its pictures share
  // one key.
  const QRgb key = strip.pixel(0, strip.height() - 1) & 0x00FFFFFFu;
  if (grey) {
    // A light grey copy that keeps the shapes; the transparent colour stays out.
    for (int yy = 0; yy < img.height(); ++yy) {
      auto* line = reinterpret_cast<QRgb*>(img.scanLine(yy));
      for (int xx = 0; xx < img.width(); ++xx) {
        if ((line[xx] & 0x00FFFFFFu) == key) continue;
        // Maps black to 128 and white to 255.
        const int g = 128 + qGray(line[xx]) / 2;
        QRgb v = qRgb(g, g, g);
        // A grey that equals the key would vanish, so one bit of red changes: with key C0C0C0,
        // grey 192 becomes (193, 192, 192).
        if ((v & 0x00FFFFFFu) == key) v = qRgb(g ^ 1, g, g);
        line[xx] = v;
      }
    }
  }
  gdi::DrawImage(canvas->Handle(), TRect(x, y, x + w, y + img.height()), img, false, key);
}
