// Graphics of the class library: colours and bitmaps.
#pragma once

#include <memory>

#include "Classes.h"

struct HINSTANCE__;
class QImage;

// 0x00BBGGRR, or a system colour reference (0x80000000 | index).
using TColor = std::int32_t;
constexpr TColor clBlack = 0x000000;
constexpr TColor clWhite = 0xFFFFFF;
constexpr TColor clNone = 0x1FFFFFFF;
constexpr TColor clDefault = 0x20000000;

enum TPixelFormat { pfDevice, pf1bit, pf4bit, pf8bit, pf15bit, pf16bit, pf24bit, pf32bit, pfCustom };

class TGraphic : public TPersistent {
public:
  virtual int Width() const = 0;
  virtual int Height() const = 0;
  virtual bool Empty() const = 0;
};

// A bitmap. Its pixels are kept as 24-bit colour whatever PixelFormat says; PixelFormat
// records what was loaded or asked for.
class TBitmap : public TGraphic {
public:
  TBitmap();
  ~TBitmap() override;

  int Width() const override;
  int Height() const override;
  bool Empty() const override;  // no pixels (width or height 0)
  void SetWidth(int w);
  void SetHeight(int h);
  void SetSize(int w, int h);
  TPixelFormat PixelFormat() const { return FPixelFormat; }
  void SetPixelFormat(TPixelFormat pf) { FPixelFormat = pf; }

  void Assign(const TPersistent* source) override;

  // Loads a bitmap resource (a DIB) of the module by name or by number. A resource the
  // module lacks raises EResNotFound "Resource %s not found" (the name, or the number in
  // decimal); a resource that is not a readable DIB raises EInvalidGraphic.
  void LoadFromResourceName(HINSTANCE__* instance, const AnsiString& name);
  void LoadFromResourceID(HINSTANCE__* instance, int id);
  // Reads the bytes of a DIB (a BITMAPINFOHEADER or later header, palette or bit-field
  // masks, pixels) as stored in a bitmap resource. EInvalidGraphic when malformed.
  void LoadFromDIB(const void* data, std::size_t size);
  // A .bmp file.
  void LoadFromFile(const AnsiString& fileName);

  TColor GetPixel(int x, int y) const;  // 0x00BBGGRR; clNone outside
  void SetPixel(int x, int y, TColor c);

  // The layer's own access to the pixels.
  QImage& Image();
  const QImage& Image() const;
  void SetImage(const QImage& image);

private:
  std::unique_ptr<QImage> FImage;
  TPixelFormat FPixelFormat = pfDevice;
};

TAZ_EXCEPTION_CLASS(EInvalidGraphic, Exception);
