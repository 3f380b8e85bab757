// Layer-internal: the toolkit's side of the graphics: colours, fonts, pixels and device contexts
// on Qt, and the drawing routines that TCanvas and the Windows drawing functions share
// (declared in GraphicsBinding.h; this header adds what takes the toolkit's types). Game code
// never includes this header.
#pragma once

#include <QBrush>
#include <QColor>
#include <QFont>
#include <QImage>
#include <QPainter>
#include <QPoint>
#include <QRect>
#include <QString>

#include <optional>
#include <span>

#include "AnsiQt.h"
#include "DeviceContext.h"
#include "Windows.h"
#include "Graphics.h"
#include "GraphicsBinding.h"

// Colours. A system colour resolves through the application's table; clNone and clDefault
// give black.
QRgb ToQRgb(TColor color);
inline QColor ToQColor(TColor color) { return QColor::fromRgb(ToQRgb(color)); }
TColor FromQRgb(QRgb rgb);

// The toolkit's font for a TFont's settings (colour aside). It is made when first asked for
// and again after the settings changed or fonts were added or removed, since a face may then
// stand for another family.
struct TFontCache {
  QFont Font;
  int Generation = -1;
  static const QFont& Of(const TFont& font);
};
inline const QFont& ToQFont(const TFont& font) { return TFontCache::Of(font); }

// The pixels of a bitmap: an image of the toolkit (RGB32, or null when empty).
struct TBitmapPixels : QImage {
  TBitmapPixels() = default;
  explicit TBitmapPixels(const QImage& image) : QImage(image) {}
  TBitmapPixels& operator=(const QImage& image)
  {
    QImage::operator=(image);
    return *this;
  }
  static TBitmapPixels& Of(const TBitmap& bitmap) { return *bitmap.FImage; }
  static void Set(TBitmap& bitmap, const QImage& image);
};
inline QImage& BitmapImage(TBitmap& bitmap) { return TBitmapPixels::Of(bitmap); }
inline const QImage& BitmapImage(const TBitmap& bitmap) { return TBitmapPixels::Of(bitmap); }
// Gives the bitmap these pixels (converted to RGB32) and tells its watchers.
inline void SetBitmapImage(TBitmap& bitmap, const QImage& image) { TBitmapPixels::Set(bitmap, image); }

struct TPenState {
  TColor Color = clBlack;
  int Width = 1;
  TPenStyle Style = psSolid;
};

// Windows-like metrics of a font: ascent and descent from the font's OS/2 table (Windows
// lays text out with those), the cell height their sum.
struct TFontMetricsWin {
  int Ascent = 0;
  int Descent = 0;
  int Height() const { return Ascent + Descent; }
};
TFontMetricsWin WinMetrics(const QFont& font);
// Tells the fonts that added or removed font files may change what a face stands for.
void FontsChanged();
int TextAdvance(const QFont& font, const QString& text);

// A device context: where drawing goes, how its pixels are read back, and the objects
// selected into it.
struct HDC__ {
  HDC__();
  virtual ~HDC__();
  HDC__(const HDC__&) = delete;
  HDC__& operator=(const HDC__&) = delete;

  // The image drawn on, or null when there is nothing to draw on (an empty bitmap).
  virtual QImage* Target() = 0;
  // Where logical (0, 0) lies in the target.
  virtual QPoint Origin() const { return QPoint(); }
  // The logical rectangle drawing may touch.
  virtual QRect Bounds();
  // Called after drawing changed the logical rectangle.
  virtual void Changed(const QRect& rect) {}
  // The pixels as seen, for a logical rectangle; parts outside the context are black. The
  // result is QImage::Format_RGB32 of the rectangle's size.
  virtual QImage Read(const QRect& rect);

  QFont Font;
  TColor TextColor = clBlack;
  int BkMode = 2;  // OPAQUE
  TColor BkColor = clWhite;
  TPenState Pen;
  HBRUSH__ Brush;
  QPoint PenPos;
};

// A context on a bitmap's pixels.
struct TBitmapDC : HDC__ {
  explicit TBitmapDC(TBitmap* bitmap) : Bitmap(bitmap) {}
  QImage* Target() override;
  TBitmap* Bitmap;
};

// The toolkit's brush for a brush (a bitmap brush tiles its pixels from the origin).
QBrush ToQBrush(const HBRUSH__& brush);

namespace gdi {
// Draws an image into the destination rectangle, scaled smoothly or not, leaving out the
// pixels of `key` when given.
void DrawImage(HDC__* dst, const TRect& dest, const QImage& image, bool smooth, std::optional<QRgb> key);
}  // namespace gdi

// A painter on a context's target in logical coordinates, clipped to the context's bounds;
// tells the context what changed (what Touch was given) when it ends. Edges are aliased
// unless `antialias`; text is smoothed.
class TDCPainter {
public:
  explicit TDCPainter(HDC__* dc, bool antialias = false) : FDC(dc)
  {
    QImage* t = dc ? dc->Target() : nullptr;
    if (!t || t->isNull()) return;
    FBounds = dc->Bounds();
    FActive = FPainter.begin(t);
    if (!FActive) return;
    // A painter is made for every drawing call: it is set up only where it differs from a
    // new painter on the whole target (an aliased one that smooths text).
    const QPoint origin = dc->Origin();
    if (!origin.isNull()) FPainter.translate(origin);
    if (FBounds != t->rect().translated(-origin)) FPainter.setClipRect(FBounds);
    if (FPainter.testRenderHint(QPainter::Antialiasing) != antialias) FPainter.setRenderHint(QPainter::Antialiasing, antialias);
    if (antialias) FPainter.setRenderHint(QPainter::SmoothPixmapTransform, true);
    if (!FPainter.testRenderHint(QPainter::TextAntialiasing)) FPainter.setRenderHint(QPainter::TextAntialiasing, true);
  }
  ~TDCPainter()
  {
    if (!FActive) return;
    FPainter.end();
    const QRect changed = FChanged.intersected(FBounds);
    if (!changed.isEmpty()) FDC->Changed(changed);
  }
  TDCPainter(const TDCPainter&) = delete;
  TDCPainter& operator=(const TDCPainter&) = delete;

  bool Active() const { return FActive; }
  QPainter& P() { return FPainter; }
  void Touch(const QRect& r) { FChanged = FChanged.united(r); }
  // Everything the painter may reach counts as changed.
  void TouchAll() { FChanged = FBounds; }

private:
  HDC__* FDC;
  QPainter FPainter;
  QRect FBounds;
  QRect FChanged;
  bool FActive = false;
};

// A painter on what a canvas draws on (its context, with the canvas's objects selected), for
// drawing the canvas's own routines cannot do; the whole of it counts as changed. Do not
// draw through the canvas itself while one is open.
class TCanvasPainter : public TDCPainter {
public:
  TCanvasPainter(TCanvas* canvas, bool antialias) : TDCPainter(canvas->Handle(), antialias) { TouchAll(); }
};
