// Graphics of the class library: colours, fonts, pens, brushes, canvases, bitmaps, pictures.
//
// A canvas draws through a device context (HDC, DeviceContext.h): a bitmap's pixels, a
// control's own surface, or a window. Drawing follows the Windows rules: rectangles exclude
// their right and bottom edges, a line leaves out its last pixel, FrameRect frames with the
// brush, TextOut puts the top of the text cell at y, and with a brush of style bsClear text
// and hatches are drawn without background.
#pragma once

#include <functional>
#include <initializer_list>
#include <memory>
#include <span>
#include <vector>

#include "Classes.h"
#include "ClassesComponent.h"
#include "SysColorNames.h"
#include "SystemSet.h"
#include "Types.h"

struct HINSTANCE__;
struct HDC__;
struct HBRUSH__;
struct TFontCache;     // the binding's font for a TFont (GraphicsQt.h)
struct TBitmapPixels;  // the binding's pixels of a TBitmap (GraphicsQt.h)

// Frees what the binding made for a font, a bitmap or a context (where their types are whole).
struct TBindingFree {
  void operator()(TFontCache* p) const;
  void operator()(TBitmapPixels* p) const;
  void operator()(HDC__* p) const;
};

// 0x00BBGGRR, or a system colour reference (0x80000000 | index; SysColorNames.h).
using TColor = std::int32_t;
constexpr TColor clBlack = 0x000000;
constexpr TColor clMaroon = 0x000080;
constexpr TColor clGreen = 0x008000;
constexpr TColor clOlive = 0x008080;
constexpr TColor clNavy = 0x800000;
constexpr TColor clPurple = 0x800080;
constexpr TColor clTeal = 0x808000;
constexpr TColor clGray = 0x808080;
constexpr TColor clSilver = 0xC0C0C0;
constexpr TColor clRed = 0x0000FF;
constexpr TColor clLime = 0x00FF00;
constexpr TColor clYellow = 0x00FFFF;
constexpr TColor clBlue = 0xFF0000;
constexpr TColor clFuchsia = 0xFF00FF;
constexpr TColor clAqua = 0xFFFF00;
constexpr TColor clLtGray = 0xC0C0C0;
constexpr TColor clDkGray = 0x808080;
constexpr TColor clWhite = 0xFFFFFF;
constexpr TColor clMoneyGreen = 0xC0DCC0;
constexpr TColor clSkyBlue = 0xF0CAA6;
constexpr TColor clCream = 0xF0FBFF;
constexpr TColor clMedGray = 0xA4A0A0;
constexpr TColor clNone = 0x1FFFFFFF;
constexpr TColor clDefault = 0x20000000;

struct TSize {
  int cx = 0;
  int cy = 0;
  friend constexpr bool operator==(const TSize&, const TSize&) = default;
};

enum TPixelFormat { pfDevice, pf1bit, pf4bit, pf8bit, pf15bit, pf16bit, pf24bit, pf32bit, pfCustom };

// ---- Fonts, pens, brushes -------------------------------------------------------------------

class TGraphicsObject : public TPersistent {
public:
  // Fired after every change of a property.
  TNotifyEvent OnChange;

protected:
  void Changed();
};

enum TFontStyle { fsBold, fsItalic, fsUnderline, fsStrikeOut };
using TFontStyles = Set<TFontStyle, fsBold, fsStrikeOut>;
enum TFontPitch { fpDefault, fpVariable, fpFixed };
using TFontCharset = Byte;
constexpr TFontCharset ANSI_CHARSET = 0;
constexpr TFontCharset DEFAULT_CHARSET = 1;
constexpr TFontCharset SYMBOL_CHARSET = 2;
constexpr TFontCharset RUSSIAN_CHARSET = 204;

// Name is a face name (1251); a face the system lacks but an added font file stands in for
// ("Comic Sans MS") is drawn with that file's family. Height < 0 is the character height in
// pixels, Height > 0 the cell height (character height plus internal leading, from the font's
// own metrics); Size is in points at 96 dots per inch (Height = -Size * 96 / 72). The default
// font is "MS Sans Serif", Height -11, colour clWindowText.
class TFont : public TGraphicsObject {
public:
  TFont();
  ~TFont() override;

  const AnsiString& Name() const { return FName; }
  void SetName(const AnsiString& name);
  int Height() const { return FHeight; }
  void SetHeight(int height);
  int Size() const;
  void SetSize(int points);
  TFontStyles Style() const { return FStyle; }
  void SetStyle(TFontStyles style);
  TColor Color() const { return FColor; }
  void SetColor(TColor color);
  TFontCharset Charset() const { return FCharset; }
  void SetCharset(TFontCharset charset);
  TFontPitch Pitch() const { return FPitch; }
  void SetPitch(TFontPitch pitch);
  int PixelsPerInch() const { return 96; }

  void Assign(const TPersistent* source) override;

private:
  friend struct TFontCache;
  void Change();
  AnsiString FName = "MS Sans Serif";
  int FHeight = -11;
  TFontStyles FStyle;
  TColor FColor = clWindowText;
  TFontCharset FCharset = DEFAULT_CHARSET;
  TFontPitch FPitch = fpDefault;
  mutable std::unique_ptr<TFontCache, TBindingFree> FCache;
};

enum TPenStyle { psSolid, psDash, psDot, psDashDot, psDashDotDot, psClear, psInsideFrame };
enum TPenMode { pmBlack, pmWhite, pmNop, pmNot, pmCopy, pmNotCopy, pmMergePenNot, pmMaskPenNot,
                pmMergeNotPen, pmMaskNotPen, pmMerge, pmNotMerge, pmMask, pmNotMask, pmXor, pmNotXor };

// Only pmCopy draws as such; the other modes are kept and drawn as pmCopy.
class TPen : public TGraphicsObject {
public:
  TColor Color() const { return FColor; }
  void SetColor(TColor color);
  int Width() const { return FWidth; }
  void SetWidth(int width);  // below 1 counts as 1
  TPenStyle Style() const { return FStyle; }
  void SetStyle(TPenStyle style);
  TPenMode Mode() const { return FMode; }
  void SetMode(TPenMode mode);
  void Assign(const TPersistent* source) override;

private:
  TColor FColor = clBlack;
  int FWidth = 1;
  TPenStyle FStyle = psSolid;
  TPenMode FMode = pmCopy;
};

enum TBrushStyle { bsSolid, bsClear, bsHorizontal, bsVertical, bsFDiagonal, bsBDiagonal, bsCross, bsDiagCross };

class TBitmap;

// A brush with a Bitmap tiles it from the origin of the surface drawn on (a form's top-left
// corner for its background); Color and Style do not count then. The brush takes a copy of the
// bitmap's pixels when it is set, so the bitmap may be freed afterwards (as a pattern brush
// keeps its own copy); Bitmap() still answers the object given.
class TBrush : public TGraphicsObject {
public:
  TBrush();
  ~TBrush() override;
  TColor Color() const;
  void SetColor(TColor color);
  TBrushStyle Style() const;
  void SetStyle(TBrushStyle style);
  TBitmap* Bitmap() const { return FBitmap; }
  void SetBitmap(TBitmap* bitmap);
  void Assign(const TPersistent* source) override;
  // The brush as a Windows brush handle, valid while the brush lives.
  HBRUSH__* Handle() const { return FData.get(); }

private:
  std::unique_ptr<HBRUSH__> FData;
  TBitmap* FBitmap = nullptr;
};

// ---- Graphics ---------------------------------------------------------------------------------

class TCanvas;

class TGraphic : public TPersistent {
public:
  virtual int Width() const = 0;
  virtual int Height() const = 0;
  virtual bool Empty() const = 0;
  virtual void SetWidth(int w) = 0;
  virtual void SetHeight(int h) = 0;
  // Draws the graphic scaled into the rectangle of the canvas (TCanvas::Draw and
  // StretchDraw call it).
  virtual void Draw(TCanvas* canvas, const TRect& rect) const = 0;
  virtual void LoadFromFile(const AnsiString& fileName) = 0;
  bool Transparent() const { return FTransparent; }
  virtual void SetTransparent(bool value);

  TNotifyEvent OnChange;

protected:
  void Changed();
  bool FTransparent = false;
};

enum TTransparentMode { tmAuto, tmFixed };

// A bitmap. Its pixels are kept as 24-bit colour whatever PixelFormat says; PixelFormat
// records what was loaded or asked for. A transparent bitmap is drawn without the pixels of
// its TransparentColor: by default (tmAuto) the colour of its bottom-left pixel.
class TBitmap : public TGraphic {
public:
  TBitmap();
  ~TBitmap() override;

  int Width() const override;
  int Height() const override;
  bool Empty() const override;  // no pixels (width or height 0)
  void SetWidth(int w) override;
  void SetHeight(int h) override;
  void SetSize(int w, int h);
  TPixelFormat PixelFormat() const { return FPixelFormat; }
  void SetPixelFormat(TPixelFormat pf) { FPixelFormat = pf; }

  void Assign(const TPersistent* source) override;
  void Draw(TCanvas* canvas, const TRect& rect) const override;

  // Loads a bitmap resource (a DIB) of the module by name or by number. A resource the
  // module lacks raises EResNotFound "Resource %s not found" (the name, or the number in
  // decimal); a resource that is not a readable DIB raises EInvalidGraphic.
  void LoadFromResourceName(HINSTANCE__* instance, const AnsiString& name);
  void LoadFromResourceID(HINSTANCE__* instance, int id);
  // Reads the bytes of a DIB (a BITMAPINFOHEADER or later header, palette or bit-field
  // masks, pixels) as stored in a bitmap resource. EInvalidGraphic when malformed.
  void LoadFromDIB(const void* data, std::size_t size);
  // A .bmp file.
  void LoadFromFile(const AnsiString& fileName) override;

  TColor GetPixel(int x, int y) const;  // 0x00BBGGRR; clNone outside
  void SetPixel(int x, int y, TColor c);

  // Drawing into the bitmap's pixels. The canvas lives as long as the bitmap.
  TCanvas* Canvas();

  TColor TransparentColor() const;
  void SetTransparentColor(TColor color);  // also makes the mode tmFixed
  TTransparentMode TransparentMode() const { return FTransparentMode; }
  void SetTransparentMode(TTransparentMode mode);

private:
  friend struct TBitmapPixels;
  std::unique_ptr<TBitmapPixels, TBindingFree> FImage;
  TPixelFormat FPixelFormat = pfDevice;
  std::unique_ptr<TCanvas> FCanvas;
  std::unique_ptr<HDC__, TBindingFree> FDC;
  TColor FTransparentColor = clDefault;
  TTransparentMode FTransparentMode = tmAuto;
};

TAZ_EXCEPTION_CLASS(EInvalidGraphic, Exception);
TAZ_EXCEPTION_CLASS(EInvalidGraphicOperation, Exception);

// A picture holds one graphic of any class. Bitmap() makes it a bitmap (an empty one when it
// held something else) and answers it. LoadFromFile picks the class by the file's extension:
// ".bmp" is built in, other classes register their extension (RegisterFileFormat).
class TPicture : public TPersistent {
public:
  TPicture();
  ~TPicture() override;

  TGraphic* Graphic() const { return FGraphic.get(); }
  // Takes a copy of the graphic (null empties the picture).
  void SetGraphic(const TGraphic* graphic);
  TBitmap* Bitmap();
  void SetBitmap(const TBitmap* bitmap) { SetGraphic(bitmap); }
  int Width() const;
  int Height() const;
  void Assign(const TPersistent* source) override;
  // EInvalidGraphic "Unknown picture file extension (.%s)" for an extension nobody registered.
  void LoadFromFile(const AnsiString& fileName);

  using TGraphicFactory = std::function<std::unique_ptr<TGraphic>()>;
  // `ext` without the dot, compared without regard to case.
  static void RegisterFileFormat(const AnsiString& ext, TGraphicFactory factory);

  TNotifyEvent OnChange;

private:
  void Changed();
  void Adopt(std::unique_ptr<TGraphic> graphic);
  std::unique_ptr<TGraphic> FGraphic;
};

// ---- Canvas -----------------------------------------------------------------------------------

// The copy modes of CopyRect: the raster operations of BitBlt.
constexpr DWORD cmSrcCopy = 0x00CC0020;
constexpr DWORD cmSrcPaint = 0x00EE0086;
constexpr DWORD cmSrcAnd = 0x008800C6;
constexpr DWORD cmSrcInvert = 0x00660046;
constexpr DWORD cmNotSrcCopy = 0x00330008;
constexpr DWORD cmDstInvert = 0x00550009;
constexpr DWORD cmBlackness = 0x00000042;
constexpr DWORD cmWhiteness = 0x00FF0062;

// Drawing on a canvas without a device context raises EInvalidOperation ("Canvas does not
// allow drawing"). Handle() hands out the context with the canvas's font, pen and brush
// selected into it, for the DeviceContext.h functions (DrawTextA, FrameRect...).
// SetHandle points the canvas at another context (a bitmap's, say); SetHandle(nullptr) takes
// it back to its own.
class TCanvas : public TPersistent {
public:
  TCanvas();
  ~TCanvas() override;

  TFont* Font() const { return FFont.get(); }
  void SetFont(const TFont* font);  // copies
  TPen* Pen() const { return FPen.get(); }
  void SetPen(const TPen* pen);
  TBrush* Brush() const { return FBrush.get(); }
  void SetBrush(const TBrush* brush);
  DWORD CopyMode() const { return FCopyMode; }
  void SetCopyMode(DWORD mode) { FCopyMode = mode; }

  HDC__* Handle();
  void SetHandle(HDC__* dc);
  bool HandleAllocated() const { return FHandle != nullptr; }

  TPoint PenPos();
  void SetPenPos(const TPoint& p);
  void MoveTo(int x, int y);
  void LineTo(int x, int y);
  void FillRect(const TRect& rect);
  void FrameRect(const TRect& rect);
  void Rectangle(int x1, int y1, int x2, int y2);
  void Rectangle(const TRect& rect) { Rectangle(rect.Left, rect.Top, rect.Right, rect.Bottom); }
  void Ellipse(int x1, int y1, int x2, int y2);
  void Ellipse(const TRect& rect) { Ellipse(rect.Left, rect.Top, rect.Right, rect.Bottom); }
  void RoundRect(int x1, int y1, int x2, int y2, int x3, int y3);
  // Filled with the brush (alternate rule), outlined with the pen.
  void Polygon(std::span<const TPoint> points);
  void Polygon(std::initializer_list<TPoint> points) { Polygon(std::span<const TPoint>(points.begin(), points.size())); }
  void Polyline(std::span<const TPoint> points);
  void Polyline(std::initializer_list<TPoint> points) { Polyline(std::span<const TPoint>(points.begin(), points.size())); }
  // The graphic at its own size with its top-left corner at (x, y).
  void Draw(int x, int y, const TGraphic* graphic);
  // The graphic scaled smoothly into the rectangle.
  void StretchDraw(const TRect& rect, const TGraphic* graphic);
  // Copies (scaling when the sizes differ) from another canvas through CopyMode.
  void CopyRect(const TRect& dest, TCanvas* source, const TRect& sourceRect);

  void TextOut(int x, int y, const AnsiString& text);
  // TextOut clipped to the rectangle; with a brush other than bsClear the rectangle is
  // filled first.
  void TextRect(const TRect& rect, int x, int y, const AnsiString& text);
  int TextWidth(const AnsiString& text);
  int TextHeight(const AnsiString& text);
  TSize TextExtent(const AnsiString& text);

  TColor Pixels(int x, int y);
  void SetPixels(int x, int y, TColor color);
  TRect ClipRect();

  void Lock() {}
  void Unlock() {}

  TNotifyEvent OnChange;

protected:
  // Called when the canvas needs a context and has none: a subclass sets one (SetHandle).
  virtual void CreateHandle() {}
  // The context with the canvas's objects selected into it; raises when there is none.
  HDC__* RequireDC();

private:
  std::unique_ptr<TFont> FFont;
  std::unique_ptr<TPen> FPen;
  std::unique_ptr<TBrush> FBrush;
  HDC__* FHandle = nullptr;
  DWORD FCopyMode = cmSrcCopy;
};
