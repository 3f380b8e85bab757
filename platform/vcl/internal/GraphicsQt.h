// Layer-internal: device contexts and brushes on Qt, and the drawing routines that TCanvas and
// the Windows drawing functions share. Game code never includes this header.
#pragma once

#include <QColor>
#include <QFont>
#include <QImage>
#include <QPoint>
#include <QRect>
#include <QString>

#include <optional>
#include <span>

#include "AnsiQt.h"
#include "DeviceContext.h"
#include "Windows.h"
#include "Graphics.h"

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

struct HBRUSH__ {
  TColor Color = clWhite;
  TBrushStyle Style = bsSolid;
  QImage Pattern;  // a bitmap brush when not null
  bool Created = false;  // made by CreateSolidBrush: DeleteObject frees it
  bool IsNull() const { return Pattern.isNull() && Style == bsClear; }
};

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

// Whether a pointer is a live context (Windows functions check the handles they get).
bool IsLiveDC(HDC__* dc);
bool IsLiveBrush(HBRUSH__* brush);
void RegisterBrush(HBRUSH__* brush, bool live);

// Drawing routines on a context, in logical coordinates. Rectangles exclude right and bottom.
namespace gdi {
void FillRect(HDC__* dc, const TRect& rect, const HBRUSH__& brush);
void FrameRect(HDC__* dc, const TRect& rect, const HBRUSH__& brush);
void Rectangle(HDC__* dc, const TRect& rect);
void Ellipse(HDC__* dc, const TRect& rect);
void RoundRect(HDC__* dc, const TRect& rect, int rx, int ry);
void Polygon(HDC__* dc, std::span<const TPoint> points);
void Polyline(HDC__* dc, std::span<const TPoint> points);
void LineTo(HDC__* dc, int x, int y);
void TextOut(HDC__* dc, int x, int y, const AnsiString& text);
void TextRect(HDC__* dc, const TRect& rect, int x, int y, const AnsiString& text, bool opaque);
int DrawText(HDC__* dc, const AnsiString& text, TRect& rect, UINT format);
TColor GetPixel(HDC__* dc, int x, int y);
void SetPixel(HDC__* dc, int x, int y, TColor color);
// Copies a source rectangle to a destination rectangle (scaling when the sizes differ).
bool StretchBlt(HDC__* dst, const TRect& dest, HDC__* src, const TRect& source, DWORD rop);
// Draws an image into the destination rectangle, scaled smoothly or not, leaving out the
// pixels of `key` when given.
void DrawImage(HDC__* dst, const TRect& dest, const QImage& image, bool smooth, std::optional<QRgb> key);
}  // namespace gdi
