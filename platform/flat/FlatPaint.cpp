#include "FlatPaint.h"

#include <QPainter>

#include <algorithm>

#include "GraphicsQt.h"

TColor MixColors(TColor a, TColor b, int percent)
{
  const TColor ca = ColorToRGB(a), cb = ColorToRGB(b);
  percent = std::clamp(percent, 0, 100);
  auto part = [&](int shift) {
    const int x = (ca >> shift) & 0xFF, y = (cb >> shift) & 0xFF;
    return (x + ((y - x) * percent + (y >= x ? 50 : -50)) / 100) & 0xFF;
  };
  return part(0) | (part(8) << 8) | (part(16) << 16);
}

// ---- TCanvasPainter -----------------------------------------------------------------------------

struct TCanvasPainter::TData {
  HDC__* DC = nullptr;
  QPainter Painter;
  QRect Bounds;
  bool Active = false;
};

TCanvasPainter::TCanvasPainter(TCanvas* canvas, bool antialias) : FData(std::make_unique<TData>())
{
  HDC__* dc = canvas->Handle();
  QImage* target = dc ? dc->Target() : nullptr;
  if (!target || target->isNull()) return;
  FData->DC = dc;
  FData->Bounds = dc->Bounds();
  FData->Active = FData->Painter.begin(target);
  if (!FData->Active) return;
  FData->Painter.translate(dc->Origin());
  FData->Painter.setClipRect(FData->Bounds);
  FData->Painter.setRenderHint(QPainter::Antialiasing, antialias);
  FData->Painter.setRenderHint(QPainter::TextAntialiasing, true);
  FData->Painter.setRenderHint(QPainter::SmoothPixmapTransform, antialias);
}

TCanvasPainter::~TCanvasPainter()
{
  if (!FData->Active) return;
  FData->Painter.end();
  if (!FData->Bounds.isEmpty()) FData->DC->Changed(FData->Bounds);
}

bool TCanvasPainter::Active() const { return FData->Active; }
QPainter& TCanvasPainter::P() { return FData->Painter; }

// ---- Frames and text ----------------------------------------------------------------------------

void DrawFrame(TCanvas* canvas, const TRect& r, TColor topLeft, TColor bottomRight)
{
  if (r.Width() <= 0 || r.Height() <= 0) return;
  TBrush* b = canvas->Brush();
  b->SetStyle(bsSolid);
  b->SetColor(topLeft);
  canvas->FillRect(TRect(r.Left, r.Top, r.Right, r.Top + 1));
  canvas->FillRect(TRect(r.Left, r.Top, r.Left + 1, r.Bottom));
  b->SetColor(bottomRight);
  canvas->FillRect(TRect(r.Left, r.Bottom - 1, r.Right, r.Bottom));
  canvas->FillRect(TRect(r.Right - 1, r.Top, r.Right, r.Bottom));
}

void DrawFocusFrame(TCanvas* canvas, const TRect& r, TColor color)
{
  if (r.Width() <= 0 || r.Height() <= 0) return;
  TCanvasPainter cp(canvas, false);
  if (!cp.Active()) return;
  cp.P().setPen(ToQColor(color));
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

void DrawCaption(TCanvas* canvas, int x, int y, const AnsiString& text, bool enabled)
{
  if (text.empty()) return;
  canvas->Brush()->SetStyle(bsClear);
  if (enabled) {
    canvas->TextOut(x, y, text);
    return;
  }
  const TColor keep = canvas->Font()->Color();
  canvas->Font()->SetColor(clBtnHighlight);
  canvas->TextOut(x + 1, y + 1, text);
  canvas->Font()->SetColor(clBtnShadow);
  canvas->TextOut(x, y, text);
  canvas->Font()->SetColor(keep);
}

// ---- Glyphs -------------------------------------------------------------------------------------

int GlyphWidth(const TBitmap* glyph, int numGlyphs)
{
  if (!glyph || glyph->Empty()) return 0;
  return glyph->Width() / std::max(numGlyphs, 1);
}

void DrawGlyph(TCanvas* canvas, int x, int y, const TBitmap* glyph, int numGlyphs, TGlyphState state)
{
  const int w = GlyphWidth(glyph, numGlyphs);
  if (w <= 0) return;
  numGlyphs = std::max(numGlyphs, 1);
  int index = static_cast<int>(state);
  bool grey = false;
  if (index >= numGlyphs) {
    grey = state == gsDisabled;
    index = 0;
  }
  const QImage& strip = BitmapImage(*glyph);
  QImage img = strip.copy(index * w, 0, w, strip.height()).convertToFormat(QImage::Format_RGB32);
  const QRgb key = strip.pixel(0, strip.height() - 1) & 0x00FFFFFFu;
  if (grey) {
    // A light grey copy that keeps the shapes; the transparent colour stays out.
    for (int yy = 0; yy < img.height(); ++yy) {
      auto* line = reinterpret_cast<QRgb*>(img.scanLine(yy));
      for (int xx = 0; xx < img.width(); ++xx) {
        if ((line[xx] & 0x00FFFFFFu) == key) continue;
        const int g = 128 + qGray(line[xx]) / 2;
        QRgb v = qRgb(g, g, g);
        if ((v & 0x00FFFFFFu) == key) v = qRgb(g ^ 1, g, g);
        line[xx] = v;
      }
    }
  }
  gdi::DrawImage(canvas->Handle(), TRect(x, y, x + w, y + img.height()), img, false, key);
}
