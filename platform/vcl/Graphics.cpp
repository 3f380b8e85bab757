// The graphics classes' rules: fonts, pens, brushes, bitmaps, pictures and canvases. Bitmaps
// are read from DIBs by our own decoder, so that a malformed resource can never make it read
// past its data. What is drawn and how pixels are kept is the binding's (GraphicsQt.cpp,
// behind GraphicsBinding.h).
#include "Graphics.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <map>
#include <optional>
#include <typeinfo>
#include <vector>

#include "../win/Windows.h"
#include "GraphicsBinding.h"
#include "Jpeg.h"

namespace {

// Holds the values behind drawing (fonts, pens, brushes), the images, and the canvas that brings
// them together. A load reads bytes, DecodeDib checks them fully and then fills the bitmap's
// pixels, and Changed reports the result. Changes travel upwards through OnChange: a bitmap's
// canvas tells the bitmap, and a graphic tells the picture that adopted it. Canvas drawing passes
// through RequireDC, which finds a live context and selects the current font, pen and brush before
// the binding draws.
constexpr int kMaxDimension = 16384;
constexpr std::uint32_t kBiRgb = 0;
constexpr std::uint32_t kBiBitFields = 3;

// The single way out for malformed data, so a caller sees the same EInvalidGraphic whichever check
// failed.
[[noreturn]] void InvalidBitmap() { throw EInvalidGraphic("Bitmap image is not valid"); }

// A pixel as the binding keeps it: 0xFFRRGGBB.
constexpr std::uint32_t Rgb(int r, int g, int b)
{
  return 0xFF000000u | (static_cast<std::uint32_t>(r) << 16) | (static_cast<std::uint32_t>(g) << 8) |
         static_cast<std::uint32_t>(b);
}

// Reads little-endian numbers at a byte offset: 28 00 00 00 in hexadecimal gives 40. Nothing is
// checked against Size here, so a caller must first make sure that the 2 or 4 bytes exist.
struct TReader {
  const unsigned char* P;
  std::size_t Size;
  std::uint16_t U16(std::size_t off) const { return static_cast<std::uint16_t>(P[off] | (P[off + 1] << 8)); }
  std::uint32_t U32(std::size_t off) const
  {
    return static_cast<std::uint32_t>(P[off]) | (static_cast<std::uint32_t>(P[off + 1]) << 8) |
           (static_cast<std::uint32_t>(P[off + 2]) << 16) | (static_cast<std::uint32_t>(P[off + 3]) << 24);
  }
};

// One colour channel of a 16- or 32-bit pixel, given by its bit mask. Any mask is safe: the
// masked value never exceeds the mask's own value, so it scales into 0..255.
struct TChannel {
  // Max is the mask moved down to bit 0, the largest value the channel can hold. An empty mask
  // leaves it 0, which Value takes as a channel that is absent.
  std::uint32_t Mask = 0;
  int Shift = 0;
  std::uint32_t Max = 0;

  explicit TChannel(std::uint32_t mask) : Mask(mask)
  {
    if (mask) {
      Shift = std::countr_zero(mask);
      Max = mask >> Shift;
    }
  }
  int Value(std::uint32_t pixel) const
  {
    if (!Max) return 0;
    // Scales with rounding to the nearest. For mask 0x7C00, Shift is 10 and Max 31; a pixel of
    // 0x4000 gives v = 16 and (16 * 255 + 15) / 31 = 132. The arithmetic is 64-bit because a mask
    // may fill all 32 bits, and v * 255 would then overflow.
    const std::uint64_t v = (pixel & Mask) >> Shift;
    return static_cast<int>((v * 255 + Max / 2) / Max);
  }
};

// Built for each vector unit the processor may have, chosen when the program starts: reading
// a picture's rows is most of what reading or scaling a picture through a DIB costs.
#if defined(__x86_64__) && defined(__GNUC__)
#define TAZ_VECTOR_CLONES __attribute__((target_clones("avx2", "ssse3", "default")))
#else
#define TAZ_VECTOR_CLONES
#endif

// A row of 24-bit pixels (blue, green, red) as 32-bit ones.
TAZ_VECTOR_CLONES void Row24(const unsigned char* __restrict src, std::uint32_t* __restrict dst, int width)
{
  // Reads exactly 3 * width bytes, so row padding is left alone. The two buffers must not overlap,
  // as __restrict promises the compiler.
  for (int x = 0; x < width; ++x)
    dst[x] = 0xFF000000u | src[3 * x + 0] | (static_cast<std::uint32_t>(src[3 * x + 1]) << 8) |
             (static_cast<std::uint32_t>(src[3 * x + 2]) << 16);
}

// Decodes a packed DIB. `pixelOffset` is where the pixels start (a file's own offset), or
// npos for right after the header, masks and colour table.
void DecodeDib(const unsigned char* data, std::size_t size, std::size_t pixelOffset, TBitmapPixels& out,
               TPixelFormat& format)
{
  // The checks run in a strict order: each one makes sure that the bytes the next step reads are
  // there. Four bytes allow the header size to be read, and the full header allows its fields.
  const TReader r{data, size};
  if (!data || size < 4) InvalidBitmap();
  const std::uint32_t headerSize = r.U32(0);
  // BITMAPINFOHEADER, its two extensions with the masks inside, V4 and V5.
  if (headerSize != 40 && headerSize != 52 && headerSize != 56 && headerSize != 108 && headerSize != 124)
    InvalidBitmap();
  if (size < headerSize) InvalidBitmap();

  const std::int32_t width = static_cast<std::int32_t>(r.U32(4));
  const std::int32_t rawHeight = static_cast<std::int32_t>(r.U32(8));
  const int bits = r.U16(14);
  const std::uint32_t compression = r.U32(16);
  const std::uint32_t colorsUsed = r.U32(32);
  // A negative height marks rows stored from the top down. It is widened before the sign is
  // turned, because the smallest 32-bit value has no positive 32-bit counterpart; widened, it
  // becomes 2147483648 and fails the limit below.
  const bool topDown = rawHeight < 0;
  const std::int64_t height = topDown ? -static_cast<std::int64_t>(rawHeight) : rawHeight;
  // The limit also bounds the sums further down: at 16384 pixels of 32 bits a row takes 65536
  // bytes, and 16384 such rows take 1 GiB.
  if (width <= 0 || width > kMaxDimension || height <= 0 || height > kMaxDimension) InvalidBitmap();
  if (bits != 1 && bits != 4 && bits != 8 && bits != 16 && bits != 24 && bits != 32) InvalidBitmap();
  // Compressed forms are refused. Bit masks are accepted only at 16 and 32 bits, where the pixel
  // loops use them.
  if (compression != kBiRgb && !(compression == kBiBitFields && (bits == 16 || bits == 32))) InvalidBitmap();

  std::size_t pos = headerSize;
  std::uint32_t masks[3] = {0, 0, 0};
  // With a 40-byte header the three masks are extra data, so pos moves past them. The longer
  // headers hold them at offset 40, which the header size check has already covered.
  if (compression == kBiBitFields) {
    std::size_t at = 40;  // inside the longer headers, else right after the header
    if (headerSize == 40) {
      if (size - pos < 12) InvalidBitmap();
      at = pos;
      pos += 12;
    }
    for (int i = 0; i < 3; ++i) masks[i] = r.U32(at + 4 * i);
  } else if (bits == 16) {
    // The layout used without masks: five bits for each channel, red highest, and the top bit
    // ignored.
    masks[0] = 0x7C00;
    masks[1] = 0x03E0;
    masks[2] = 0x001F;
  } else if (bits == 32) {
    // The top byte belongs to no mask, so whatever it holds is dropped and the pixel comes out
    // opaque.
    masks[0] = 0x00FF0000;
    masks[1] = 0x0000FF00;
    masks[2] = 0x000000FF;
  }

  // The colour table: a palette for 1, 4 and 8 bits (all 2^bits entries when the count is
  // 0); at higher depths only an optional table that the pixels follow.
  std::uint64_t entries = colorsUsed;
  if (bits <= 8 && entries == 0) entries = 1u << bits;
  // Dividing the remaining bytes instead of multiplying the count keeps a huge count from wrapping
  // round.
  if (entries > (size - pos) / 4) InvalidBitmap();
  const std::size_t paletteAt = pos;
  pos += static_cast<std::size_t>(entries) * 4;
  std::vector<std::uint32_t> palette;
  if (bits <= 8) {
    // A table may list more colours than the depth can index. The extra ones are not kept, but pos
    // has already stepped over them, so the pixels are still found.
    const std::size_t usable = std::min<std::size_t>(static_cast<std::size_t>(entries), std::size_t{1} << bits);
    // The palette always has 2^bits entries, so any index a pixel can hold lies inside it and the
    // loops need no check.
    palette.resize(std::size_t{1} << bits, Rgb(0, 0, 0));  // indexes past the table are black
    for (std::size_t i = 0; i < usable; ++i) {
      // A table entry is stored as blue, green, red and an unused byte.
      const unsigned char* q = data + paletteAt + 4 * i;
      palette[i] = Rgb(q[2], q[1], q[0]);
    }
  }

  if (pixelOffset == static_cast<std::size_t>(-1)) pixelOffset = pos;
  // Rows are padded to whole groups of 4 bytes. Five pixels of 24 bits make 120 bits, and (120 +
  // 31) / 32 * 4 = 16 bytes, one of them padding.
  const std::uint64_t stride = (static_cast<std::uint64_t>(width) * bits + 31) / 32 * 4;
  const std::uint64_t needed = stride * static_cast<std::uint64_t>(height);
  // The offset is tested first, since size - pixelOffset would wrap if it were larger than size.
  // Once this passes, the row loops stay within the data.
  if (pixelOffset > size || needed > size - pixelOffset) InvalidBitmap();

  // At 24 bits and below 16 the masks are zero, and these channels are not used.
  const TChannel red(masks[0]), green(masks[1]), blue(masks[2]);
  // Every pixel is written below: a buffer of the same size that no other picture shares is
  // filled again instead of made anew (the checks above have all passed, so `out` is only
  // touched now).
  PreparePixels(out, width, static_cast<int>(height));
  // One loop per depth: the depth is looked at once, not at every pixel.
  auto rows = [&](auto pixel) {
    for (std::int64_t row = 0; row < height; ++row) {
      const unsigned char* src = data + pixelOffset + static_cast<std::size_t>(row * static_cast<std::int64_t>(stride));
      const int y = static_cast<int>(topDown ? row : height - 1 - row);
      std::uint32_t* line = PixelRow(out, y);
      for (int x = 0; x < width; ++x) line[x] = pixel(src, x);
    }
  };
  switch (bits) {
    // The leftmost pixel is the highest bit. Pixel 10 is in byte 1, shifted right by 7 - 2 = 5.
    case 1: rows([&](const unsigned char* src, int x) { return palette[(src[x >> 3] >> (7 - (x & 7))) & 1]; }); break;
    // Two pixels share a byte, the even one in the upper half.
    case 4: rows([&](const unsigned char* src, int x) { return palette[(src[x >> 1] >> ((x & 1) ? 0 : 4)) & 0x0F]; }); break;
    case 8: rows([&](const unsigned char* src, int x) { return palette[src[x]]; }); break;
    case 16:
      rows([&](const unsigned char* src, int x) {
        const std::uint32_t v = static_cast<std::uint32_t>(src[2 * x] | (src[2 * x + 1] << 8));
        return Rgb(red.Value(v), green.Value(v), blue.Value(v));
      });
      break;
    case 24:
      // Has its own loop, so that a whole row goes to Row24 in one call instead of a call for each
      // pixel.
      for (std::int64_t row = 0; row < height; ++row) {
        const int y = static_cast<int>(topDown ? row : height - 1 - row);
        Row24(data + pixelOffset + static_cast<std::size_t>(row * static_cast<std::int64_t>(stride)),
              PixelRow(out, y), width);
      }
      break;
    case 32:
      rows([&](const unsigned char* src, int x) {
        const std::uint32_t v = TReader{src + 4 * x, 4}.U32(0);
        return Rgb(red.Value(v), green.Value(v), blue.Value(v));
      });
      break;
  }

  switch (bits) {
    case 1: format = pf1bit; break;
    case 4: format = pf4bit; break;
    case 8: format = pf8bit; break;
    // The masks decide, wherever they came from: five bits for each channel is pf15bit, and any
    // other set is pf16bit.
    case 16: format = (masks[0] == 0x7C00 && masks[1] == 0x03E0 && masks[2] == 0x001F) ? pf15bit : pf16bit; break;
    case 24: format = pf24bit; break;
    default: format = pf32bit; break;
  }
}

}  // namespace

// ---- Fonts, pens, brushes ---------------------------------------------------------------------

void TGraphicsObject::Changed()
{
  if (OnChange) OnChange(this);
}

TFont::TFont() = default;
TFont::~TFont() = default;

void TFont::Change()
{
  // The cached toolkit font goes before the listeners are told, so one that measures text in its
  // handler gets the new font.
  FCache.reset();
  Changed();
}

void TFont::SetName(const AnsiString& name)
{
  // An empty name is ignored, and the font keeps the name it has.
  if (name.empty() || name == FName) return;
  FName = name;
  Change();
}

void TFont::SetHeight(int height)
{
  if (height == FHeight) return;
  FHeight = height;
  Change();
}

// Sizes are points at 96 pixels per inch and the opposite sign of the height. A height of -11
// gives 8.25, so 8 points; a positive height gives a negative size.
int TFont::Size() const { return static_cast<int>(std::lround(-FHeight * 72.0 / 96.0)); }

// Rounding goes to whole pixels: 10 points become 13.33, stored as -13, and Size reads that back
// as 9.75, rounded to 10.
void TFont::SetSize(int points) { SetHeight(-static_cast<int>(std::lround(points * 96.0 / 72.0))); }

void TFont::SetStyle(TFontStyles style)
{
  if (style == FStyle) return;
  FStyle = style;
  Change();
}

void TFont::SetColor(TColor color)
{
  if (color == FColor) return;
  FColor = color;
  Changed();  // the toolkit font does not hold the colour
}

void TFont::SetCharset(TFontCharset charset)
{
  if (charset == FCharset) return;
  FCharset = charset;
  Change();
}

void TFont::SetPitch(TFontPitch pitch)
{
  if (pitch == FPitch) return;
  FPitch = pitch;
  Change();
}

void TFont::Assign(const TPersistent* source)
{
  // A null source or one of another class fails the cast and is left to the base class.
  const auto* f = dynamic_cast<const TFont*>(source);
  if (!f) {
    TPersistent::Assign(source);
    return;
  }
  if (f == this) return;
  // Compared before the fields are overwritten, so an equal font keeps its cache and nobody is
  // told. Otherwise all six fields are in place before the single notification.
  const bool same = FName == f->FName && FHeight == f->FHeight && FStyle == f->FStyle && FColor == f->FColor &&
                    FCharset == f->FCharset && FPitch == f->FPitch;
  FName = f->FName;
  FHeight = f->FHeight;
  FStyle = f->FStyle;
  FColor = f->FColor;
  FCharset = f->FCharset;
  FPitch = f->FPitch;
  if (!same) Change();
}

void TPen::SetColor(TColor color)
{
  if (color == FColor) return;
  FColor = color;
  Changed();
}

void TPen::SetWidth(int width)
{
  // Zero and negative widths become 1, and the comparison uses that value: setting 0 on a pen of
  // width 1 reports nothing.
  width = std::max(width, 1);
  if (width == FWidth) return;
  FWidth = width;
  Changed();
}

void TPen::SetStyle(TPenStyle style)
{
  if (style == FStyle) return;
  FStyle = style;
  Changed();
}

void TPen::SetMode(TPenMode mode)
{
  if (mode == FMode) return;
  FMode = mode;
  Changed();
}

void TPen::Assign(const TPersistent* source)
{
  // Unlike the setters, this reports a change even when the values are equal.
  const auto* p = dynamic_cast<const TPen*>(source);
  if (!p) {
    TPersistent::Assign(source);
    return;
  }
  FColor = p->FColor;
  FWidth = p->FWidth;
  FStyle = p->FStyle;
  FMode = p->FMode;
  Changed();
}

// The brush data is itself the handle the drawing code receives, so it is registered for as long
// as the brush lives.
TBrush::TBrush() : FData(std::make_unique<HBRUSH__>()) { RegisterBrush(FData.get(), true); }
// Unregistered first: the data is freed only after this body, when the members are destroyed.
TBrush::~TBrush() { RegisterBrush(FData.get(), false); }

TColor TBrush::Color() const { return FData->Color; }
TBrushStyle TBrush::Style() const { return FData->Style; }

void TBrush::SetColor(TColor color)
{
  // The same colour is still a change on a clear brush, because it makes the brush solid.
  if (color == FData->Color && FData->Style != bsClear) return;
  FData->Color = color;
  // A colour makes a clear brush solid again, as in the class library.
  if (FData->Style == bsClear) FData->Style = bsSolid;
  Changed();
}

void TBrush::SetStyle(TBrushStyle style)
{
  if (style == FData->Style) return;
  FData->Style = style;
  Changed();
}

void TBrush::SetBitmap(TBitmap* bitmap)
{
  FBitmap = bitmap;
  // The pattern is made from the bitmap at this call, and null removes it. There is no test for an
  // equal pointer, so setting the same bitmap again builds its pattern anew.
  FData->Pattern = bitmap ? PatternOf(*bitmap) : nullptr;
  Changed();
}

void TBrush::Assign(const TPersistent* source)
{
  const auto* b = dynamic_cast<const TBrush*>(source);
  if (!b) {
    TPersistent::Assign(source);
    return;
  }
  // The fields are copied and the pointer is not, so this brush keeps its own registered handle.
  FData->Color = b->FData->Color;
  FData->Style = b->FData->Style;
  FData->Pattern = b->FData->Pattern;
  FBitmap = b->FBitmap;
  Changed();
}

// ---- TGraphic -------------------------------------------------------------------------------

void TGraphic::SetTransparent(bool value)
{
  if (FTransparent == value) return;
  FTransparent = value;
  Changed();
}

void TGraphic::Changed()
{
  if (OnChange) OnChange(this);
}

// ---- TBitmap --------------------------------------------------------------------------------

namespace {

// A bitmap's canvas always finds its way back to the bitmap's own context.
class TBitmapCanvas : public TCanvas {
public:
  // Holds the context without owning it; the bitmap does.
  explicit TBitmapCanvas(HDC__* dc) : FDC(dc) { SetHandle(dc); }

protected:
  // Runs from RequireDC when the canvas has no live handle, and puts the bitmap's context back.
  void CreateHandle() override { SetHandle(FDC); }

private:
  HDC__* FDC;
};

}  // namespace

TBitmap::TBitmap() : FImage(NewPixels()) {}

TBitmap::~TBitmap()
{
  // The canvas goes first, since it holds a plain pointer to the context.
  FCanvas.reset();
  FDC.reset();
}

int TBitmap::Width() const { return PixelsWidth(*FImage); }
int TBitmap::Height() const { return PixelsHeight(*FImage); }
bool TBitmap::Empty() const { return Width() == 0 || Height() == 0; }

void TBitmap::SetWidth(int w) { SetSize(w, Height()); }
void TBitmap::SetHeight(int h) { SetSize(Width(), h); }

void TBitmap::SetSize(int w, int h)
{
  // Negative sizes count as 0, and a bitmap with either side 0 is Empty.
  w = std::max(w, 0);
  h = std::max(h, 0);
  if (w == Width() && h == Height()) return;
  ResizePixels(*FImage, w, h);
  Changed();
}

void TBitmap::Assign(const TPersistent* source)
{
  const auto* other = dynamic_cast<const TBitmap*>(source);
  if (!other) {
    TPersistent::Assign(source);  // raises EConvertError
    return;
  }
  // Returning here keeps an assignment to itself from copying the pixels and reporting a change.
  if (other == this) return;
  AssignPixels(*FImage, *other->FImage);
  FPixelFormat = other->FPixelFormat;
  FTransparent = other->FTransparent;
  FTransparentColor = other->FTransparentColor;
  FTransparentMode = other->FTransparentMode;
  Changed();
}

void TBitmap::Draw(TCanvas* canvas, const TRect& rect) const
{
  if (!canvas || Empty() || rect.Width() <= 0 || rect.Height() <= 0) return;
  // The key stays unset for an opaque bitmap, which tells the binding to leave out no colour.
  std::optional<TColor> key;
  if (FTransparent) key = TransparentColor();
  const bool scaled = rect.Width() != Width() || rect.Height() != Height();
  DrawPixels(canvas->Handle(), rect, *FImage, scaled, key);
}

void TBitmap::LoadFromResourceName(HINSTANCE__* instance, const AnsiString& name)
{
  HRSRC res = FindResourceA(instance, name.c_str(), RT_BITMAP);
  if (!res) throw EResNotFound("Resource %s not found", {name});
  // A bitmap resource is a packed DIB without a file header, so its bytes go to the decoder as
  // they are.
  LoadFromDIB(LockResource(LoadResource(instance, res)), SizeofResource(instance, res));
}

void TBitmap::LoadFromResourceID(HINSTANCE__* instance, int id)
{
  // MAKEINTRESOURCEA keeps only 16 bits: without the range test, id 65537 would find resource 1.
  HRSRC res = (id >= 0 && id <= 0xFFFF) ? FindResourceA(instance, MAKEINTRESOURCEA(static_cast<unsigned>(id)), RT_BITMAP)
                                        : nullptr;
  if (!res) throw EResNotFound("Resource %s not found", {IntToStr(id)});
  LoadFromDIB(LockResource(LoadResource(instance, res)), SizeofResource(instance, res));
}

void TBitmap::LoadFromDIB(const void* data, std::size_t size)
{
  // The format is received in a local, so if the decoder raises, FPixelFormat keeps its value and
  // no change is reported.
  TPixelFormat format = pfDevice;
  DecodeDib(static_cast<const unsigned char*>(data), size, static_cast<std::size_t>(-1), *FImage, format);
  FPixelFormat = format;
  Changed();
}

void TBitmap::LoadFromFile(const AnsiString& fileName)
{
  std::vector<unsigned char> bytes;
  {
    // The inner block closes the file before decoding starts, so it is not held open by a slow or
    // failing decode.
    TFileStream f(fileName, fmOpenRead | fmShareDenyWrite);
    const Int64 size = f.Size();
    // The 1 GiB limit comes before the buffer is allocated and keeps the size within what the cast
    // to Integer can hold.
    if (size > (Int64{1} << 30)) InvalidBitmap();
    bytes.resize(static_cast<std::size_t>(size));
    if (size > 0) f.ReadBuffer(bytes.data(), static_cast<Integer>(size));
  }
  // The 14-byte file header: "BM", file size, two reserved words, offset of the pixels.
  constexpr std::size_t kFileHeader = 14;
  if (bytes.size() < kFileHeader || bytes[0] != 'B' || bytes[1] != 'M') InvalidBitmap();
  const TReader r{bytes.data(), bytes.size()};
  // The file counts this offset from its own start, while DecodeDib counts from the DIB header,
  // hence the 14 taken off. An offset of 54 becomes 40, directly after a 40-byte header without a
  // colour table.
  const std::uint32_t offBits = r.U32(10);
  // An offset that does not point past the file header means "right after the colour table".
  const std::size_t pixelOffset = offBits > kFileHeader ? offBits - kFileHeader : static_cast<std::size_t>(-1);
  TPixelFormat format = pfDevice;
  DecodeDib(bytes.data() + kFileHeader, bytes.size() - kFileHeader, pixelOffset, *FImage, format);
  FPixelFormat = format;
  Changed();
}

TColor TBitmap::GetPixel(int x, int y) const
{
  // clNone marks a position outside the bitmap, so callers need not check the bounds themselves.
  if (x < 0 || y < 0 || x >= Width() || y >= Height()) return clNone;
  return PixelAt(*FImage, x, y);
}

void TBitmap::SetPixel(int x, int y, TColor c)
{
  if (x < 0 || y < 0 || x >= Width() || y >= Height()) return;
  SetPixelAt(*FImage, x, y, c);
  // Each pixel set sends its own notification.
  Changed();
}

TCanvas* TBitmap::Canvas()
{
  // Made on first use, so a bitmap that is only loaded and drawn never needs a context. Later
  // calls return the same canvas, which the bitmap owns.
  if (!FCanvas) {
    // Drawing through the canvas counts as a change of the bitmap, so pictures and the
    // controls showing them hear of it.
    FDC.reset(NewBitmapDC(this, [this] { Changed(); }));
    FCanvas = std::make_unique<TBitmapCanvas>(FDC.get());
  }
  return FCanvas.get();
}

TColor TBitmap::TransparentColor() const
{
  // In the other mode the bottom left pixel gives the colour, as it is now: for a height of 32
  // that is (0, 31). An empty bitmap has no such pixel and answers clDefault.
  if (FTransparentMode == tmFixed) return FTransparentColor;
  if (Empty()) return clDefault;
  return GetPixel(0, Height() - 1);
}

void TBitmap::SetTransparentColor(TColor color)
{
  FTransparentColor = color;
  // Choosing a colour also fixes the mode, or TransparentColor would go on reading the corner
  // pixel. It does not turn transparency on; SetTransparent does that.
  FTransparentMode = tmFixed;
  Changed();
}

void TBitmap::SetTransparentMode(TTransparentMode mode)
{
  if (mode == FTransparentMode) return;
  FTransparentMode = mode;
  Changed();
}

// ---- TPicture -------------------------------------------------------------------------------

namespace {

std::map<AnsiString, TPicture::TGraphicFactory>& Formats()
{
  // Built at first use, so formats can be registered while other static objects are being set up.
  // It is never deleted, so it also outlasts them at exit. Keys are lower case without a dot.
  static auto* formats = new std::map<AnsiString, TPicture::TGraphicFactory>{
      {"bmp", [] { return std::unique_ptr<TGraphic>(new TBitmap()); }},
      {"jpg", [] { return std::unique_ptr<TGraphic>(new TJPEGImage()); }},
      {"jpeg", [] { return std::unique_ptr<TGraphic>(new TJPEGImage()); }},
  };
  return *formats;
}

}  // namespace

TPicture::TPicture() = default;
TPicture::~TPicture() = default;

void TPicture::RegisterFileFormat(const AnsiString& ext, TGraphicFactory factory)
{
  // Registering an extension again replaces its factory.
  Formats()[LowerCase(ext)] = std::move(factory);
}

void TPicture::Changed()
{
  if (OnChange) OnChange(this);
}

void TPicture::Adopt(std::unique_ptr<TGraphic> graphic)
{
  // Takes ownership and destroys the former graphic. The new one's OnChange is overwritten so that
  // its changes reach the picture's listeners, and the exchange itself is reported once.
  FGraphic = std::move(graphic);
  if (FGraphic) FGraphic->OnChange = [this](TObject*) { Changed(); };
  Changed();
}

void TPicture::SetGraphic(const TGraphic* graphic)
{
  // The picture stores a copy and the caller keeps its graphic. Passing the graphic it already
  // holds must stop here, as nothing needs copying.
  if (graphic == FGraphic.get()) return;
  if (!graphic) {
    Adopt(nullptr);
    return;
  }
  std::unique_ptr<TGraphic> copy;
  // Classes derived from TBitmap take this branch too and are copied as a plain TBitmap.
  if (dynamic_cast<const TBitmap*>(graphic)) {
    copy = std::make_unique<TBitmap>();
  } else {
    // Other classes are copied through a fresh object of the class registered for them.
    for (auto& [ext, factory] : Formats()) {
      // Makes one object of each format until the exact class matches; a class derived from a
      // registered one does not match. The reference lets typeid see the object's real class.
      std::unique_ptr<TGraphic> g = factory();
      const TGraphic& made = *g;
      if (typeid(made) == typeid(*graphic)) {
        copy = std::move(g);
        break;
      }
    }
    if (!copy) throw EInvalidGraphic("Cannot assign a graphic of an unregistered class");
  }
  // Filled before it is adopted, so listeners hear of one change, and the old graphic stays if the
  // copy raises.
  copy->Assign(graphic);
  Adopt(std::move(copy));
}

TBitmap* TPicture::Bitmap()
{
  // Always returns a bitmap: a picture that is empty or holds another kind of graphic gets a new,
  // empty one, and the former graphic is lost. Ask for it only where that is wanted.
  auto* bmp = dynamic_cast<TBitmap*>(FGraphic.get());
  if (!bmp) {
    Adopt(std::make_unique<TBitmap>());
    bmp = static_cast<TBitmap*>(FGraphic.get());
  }
  return bmp;
}

int TPicture::Width() const { return FGraphic ? FGraphic->Width() : 0; }
int TPicture::Height() const { return FGraphic ? FGraphic->Height() : 0; }

void TPicture::Assign(const TPersistent* source)
{
  // Null clears the picture. A picture or a graphic as the source ends in SetGraphic, and so in a
  // copy.
  if (!source) {
    SetGraphic(nullptr);
  } else if (const auto* pic = dynamic_cast<const TPicture*>(source)) {
    if (pic != this) SetGraphic(pic->Graphic());
  } else if (const auto* g = dynamic_cast<const TGraphic*>(source)) {
    SetGraphic(g);
  } else {
    TPersistent::Assign(source);
  }
}

void TPicture::LoadFromFile(const AnsiString& fileName)
{
  AnsiString ext = ExtractFileExt(fileName);
  // The dot is removed and the rest lowered to match the keys: "Photo.JPG" is looked up as "jpg".
  if (!ext.empty() && ext[0] == '.') ext.erase(0, 1);
  auto it = Formats().find(LowerCase(ext));
  if (it == Formats().end()) throw EInvalidGraphic("Unknown picture file extension (.%s)", {ext});
  std::unique_ptr<TGraphic> g = it->second();
  // Loading comes before adopting, so a file that cannot be read leaves the present picture in
  // place.
  g->LoadFromFile(fileName);
  Adopt(std::move(g));
}

// ---- TCanvas ----------------------------------------------------------------------------------

TCanvas::TCanvas() : FFont(std::make_unique<TFont>()), FPen(std::make_unique<TPen>()), FBrush(std::make_unique<TBrush>())
{
}

TCanvas::~TCanvas() = default;

// These setters copy values into the canvas's own objects, so the caller's font, pen or brush may
// be freed afterwards.
void TCanvas::SetFont(const TFont* font) { FFont->Assign(font); }
void TCanvas::SetPen(const TPen* pen) { FPen->Assign(pen); }
void TCanvas::SetBrush(const TBrush* brush) { FBrush->Assign(brush); }

void TCanvas::SetHandle(HDC__* dc) { FHandle = dc; }

HDC__* TCanvas::RequireDC()
{
  // A context may have ended since the last call, so a dead handle is dropped first. CreateHandle
  // then gets a chance to supply one, and only if it does not is the exception raised.
  if (FHandle && !IsLiveDC(FHandle)) FHandle = nullptr;
  if (!FHandle) CreateHandle();
  if (!FHandle) throw EInvalidOperation("Canvas does not allow drawing");
  // Selected at each call, so a change to the font, pen or brush takes effect at the next drawing
  // without the canvas listening for it.
  gdi::SelectObjects(FHandle, *FFont, *FPen, *FBrush);
  return FHandle;
}

HDC__* TCanvas::Handle() { return RequireDC(); }

TPoint TCanvas::PenPos() { return gdi::PenPos(RequireDC()); }

void TCanvas::SetPenPos(const TPoint& p) { MoveTo(p.x, p.y); }
void TCanvas::MoveTo(int x, int y) { gdi::MoveTo(RequireDC(), x, y); }
void TCanvas::LineTo(int x, int y) { gdi::LineTo(RequireDC(), x, y); }

// The brush selected into the context is the canvas's own.
void TCanvas::FillRect(const TRect& rect) { gdi::FillRect(RequireDC(), rect, *FBrush->Handle()); }
void TCanvas::FrameRect(const TRect& rect) { gdi::FrameRect(RequireDC(), rect, *FBrush->Handle()); }

void TCanvas::Rectangle(int x1, int y1, int x2, int y2) { gdi::Rectangle(RequireDC(), TRect(x1, y1, x2, y2)); }
void TCanvas::Ellipse(int x1, int y1, int x2, int y2) { gdi::Ellipse(RequireDC(), TRect(x1, y1, x2, y2)); }

void TCanvas::RoundRect(int x1, int y1, int x2, int y2, int x3, int y3)
{
  gdi::RoundRect(RequireDC(), TRect(x1, y1, x2, y2), x3, y3);
}

void TCanvas::Polygon(std::span<const TPoint> points) { gdi::Polygon(RequireDC(), points); }
void TCanvas::Polyline(std::span<const TPoint> points) { gdi::Polyline(RequireDC(), points); }

void TCanvas::Draw(int x, int y, const TGraphic* graphic)
{
  if (!graphic || graphic->Empty()) return;
  // Raises for a canvas without a context before the graphic's own Draw begins. The graphic is
  // drawn at its natural size.
  RequireDC();
  graphic->Draw(this, TRect(x, y, x + graphic->Width(), y + graphic->Height()));
}

void TCanvas::StretchDraw(const TRect& rect, const TGraphic* graphic)
{
  if (!graphic || graphic->Empty()) return;
  RequireDC();
  graphic->Draw(this, rect);
}

void TCanvas::CopyRect(const TRect& dest, TCanvas* source, const TRect& sourceRect)
{
  if (!source) return;
  // Both canvases are made ready before anything is copied, so a failure on either side leaves the
  // target untouched.
  HDC__* dst = RequireDC();
  HDC__* src = source->RequireDC();
  gdi::StretchBlt(dst, dest, src, sourceRect, FCopyMode);
}

void TCanvas::TextOut(int x, int y, const AnsiString& text)
{
  HDC__* dc = RequireDC();
  gdi::TextOut(dc, x, y, text);
  // The pen ends at the right of the text, ready for more: text 42 pixels wide drawn at x = 10
  // leaves it at 52, with y unchanged.
  gdi::MoveTo(dc, x + TextWidthOf(*FFont, text), y);
}

void TCanvas::TextRect(const TRect& rect, int x, int y, const AnsiString& text)
{
  gdi::TextRect(RequireDC(), rect, x, y, text, FBrush->Style() != bsClear);
}

// Measuring uses the font alone and needs no context, so it works on a canvas that cannot be drawn
// on.
int TCanvas::TextWidth(const AnsiString& text) { return TextWidthOf(*FFont, text); }
// The height is the font's and the text does not matter: an empty string gives the same value.
int TCanvas::TextHeight(const AnsiString&) { return TextHeightOf(*FFont); }
TSize TCanvas::TextExtent(const AnsiString& text) { return TSize{TextWidth(text), TextHeight(text)}; }

// Reading a pixel also needs a live context, so it raises like a drawing call when there is none.
TColor TCanvas::Pixels(int x, int y) { return gdi::GetPixel(RequireDC(), x, y); }
void TCanvas::SetPixels(int x, int y, TColor color) { gdi::SetPixel(RequireDC(), x, y, color); }

TRect TCanvas::ClipRect() { return gdi::Bounds(RequireDC()); }
