// Layer-internal: what the graphics classes (Graphics.cpp: fonts, pens, brushes, bitmaps,
// pictures, canvases) ask of the toolkit, in the layer's own types. GraphicsQt.cpp is the
// binding behind it; GraphicsQt.h adds the toolkit's side of it for the rest of the binding.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>

#include "Graphics.h"

// A brush: what TBrush and the brush handles of the Windows functions hold. The pixels of a
// bitmap brush are taken when the bitmap is given and never change afterwards, so copies of
// a brush share them.
struct HBRUSH__ {
  TColor Color = clWhite;
  TBrushStyle Style = bsSolid;
  std::shared_ptr<const TBitmapPixels> Pattern;  // a bitmap brush when set
  bool Created = false;  // made by CreateSolidBrush: DeleteObject frees it
  bool IsNull() const { return !Pattern && Style == bsClear; }
};

// Whether the brush fills with a bitmap (what its bitmap held when it was given the brush).
inline bool BrushHasPattern(const TBrush& brush) { return brush.Handle()->Pattern != nullptr; }

// Whether a pointer is a live context or brush (Windows functions check the handles they get).
bool IsLiveDC(HDC__* dc);
bool IsLiveBrush(HBRUSH__* brush);
void RegisterBrush(HBRUSH__* brush, bool live);

// ---- The pixels of a bitmap ---------------------------------------------------------------------
// 32-bit pixels 0xFFRRGGBB, rows top to bottom; empty when either side is 0.
TBitmapPixels* NewPixels();
int PixelsWidth(const TBitmapPixels& pixels);
int PixelsHeight(const TBitmapPixels& pixels);
// The pixels of another bitmap (shared until either is written to).
void AssignPixels(TBitmapPixels& to, const TBitmapPixels& from);
// A new size; the pixels that remain keep their place, new ones are white. EOutOfMemory when
// the pixels cannot be had.
void ResizePixels(TBitmapPixels& pixels, int w, int h);
// Makes the pixels w x h (both at least 1) to be written row by row through PixelRow; a
// buffer of that size that no other bitmap shares is kept (its old pixels stay until
// overwritten). EOutOfMemory when the pixels cannot be had.
void PreparePixels(TBitmapPixels& pixels, int w, int h);
std::uint32_t* PixelRow(TBitmapPixels& pixels, int y);
// Inside the bitmap only.
TColor PixelAt(const TBitmapPixels& pixels, int x, int y);
void SetPixelAt(TBitmapPixels& pixels, int x, int y, TColor color);
// The bitmap's pixels as a brush pattern, or null when it is empty.
std::shared_ptr<const TBitmapPixels> PatternOf(const TBitmap& bitmap);
// Draws the pixels into the destination rectangle, scaled smoothly or not, leaving out the
// pixels of `key` when given.
void DrawPixels(HDC__* dc, const TRect& dest, const TBitmapPixels& pixels, bool smooth, std::optional<TColor> key);
// A context on the bitmap's pixels that calls `changed` after drawing changed them.
HDC__* NewBitmapDC(TBitmap* bitmap, std::function<void()> changed);
// Decodes a JPEG file's bytes into the bitmap's pixels (JpegQt.cpp). EInvalidGraphic "JPEG
// error", the bitmap unchanged, when they are not a readable JPEG.
void LoadJpegPixels(TBitmap& bitmap, const void* data, std::size_t size);

// ---- Text -----------------------------------------------------------------------------------------
// The advance of one line in the font, and its cell height (the Windows ascent plus descent).
int TextWidthOf(const TFont& font, const AnsiString& text);
int TextHeightOf(const TFont& font);

// ---- Drawing on a context ---------------------------------------------------------------------
// In logical coordinates; rectangles exclude right and bottom.
namespace gdi {
// Selects the canvas's font, pen and brush into the context (what TCanvas::Handle hands out).
void SelectObjects(HDC__* dc, const TFont& font, const TPen& pen, const TBrush& brush);
TPoint PenPos(HDC__* dc);
void MoveTo(HDC__* dc, int x, int y);
// The logical rectangle drawing may touch.
TRect Bounds(HDC__* dc);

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
}  // namespace gdi
