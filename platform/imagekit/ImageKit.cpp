#include "ImageKit.h"

#include <QImage>
#include <QImageReader>
#include <QString>

#include <cstring>
#include <system_error>

#include "FilePaths.h"
#include "GraphicsQt.h"
#include "Windows.h"

namespace {

TPixelFormat FormatOfDepth(int bitsPerPixel)
{
  switch (bitsPerPixel) {
    case 1: return pf1bit;
    case 4: return pf4bit;
    case 8: return pf8bit;
    case 15: return pf15bit;
    case 16: return pf16bit;
    case 32: return pf32bit;
    default: return pf24bit;
  }
}

}  // namespace

bool ReadJpegFile(const AnsiString& fileName, int bitsPerPixel, TBitmap* target, int options)
{
  if (!target) return false;
  const std::filesystem::path path = MapPath(fileName);
  std::error_code ec;
  if (!std::filesystem::is_regular_file(path, ec)) return false;
  // Only a JPEG will do: the format is fixed, not guessed from the content or the name.
  QImageReader reader(QString::fromStdString(path.string()), "jpeg");
  reader.setAutoDetectImageFormat(false);
  reader.setDecideFormatFromContent(false);
  QImage image;
  if (!reader.read(&image) || image.isNull()) return false;
  SetBitmapImage(*target, image);
  target->SetPixelFormat(FormatOfDepth(bitsPerPixel));
  return true;
}

namespace {

constexpr std::size_t kInfoHeader = 40;

void PutLe(unsigned char* p, std::uint32_t v, int n)
{
  for (int i = 0; i < n; ++i) p[i] = static_cast<unsigned char>(v >> (8 * i));
}

// Built for each vector unit the processor may have, chosen when the program starts: these
// loops are most of what a picture's trip through a DIB costs.
#if defined(__x86_64__) && defined(__GNUC__)
#define TAZ_VECTOR_CLONES __attribute__((target_clones("avx2", "ssse3", "default")))
#else
#define TAZ_VECTOR_CLONES
#endif

// A row of 32-bit pixels as a DIB's 24-bit ones: blue, green, red.
TAZ_VECTOR_CLONES void Row32To24(const QRgb* __restrict src, unsigned char* __restrict dst, int width)
{
  for (int x = 0; x < width; ++x) {
    const QRgb v = src[x];
    dst[3 * x + 0] = static_cast<unsigned char>(v);
    dst[3 * x + 1] = static_cast<unsigned char>(v >> 8);
    dst[3 * x + 2] = static_cast<unsigned char>(v >> 16);
  }
}

// A row of red, green, blue bytes as blue, green, red.
void RowRgbToBgr(const unsigned char* src, unsigned char* dst, int width)
{
  for (int x = 0; x < width; ++x) {
    dst[3 * x + 0] = src[3 * x + 2];
    dst[3 * x + 1] = src[3 * x + 1];
    dst[3 * x + 2] = src[3 * x + 0];
  }
}

std::size_t DibStride(int width) { return (static_cast<std::size_t>(width) * 3 + 3) & ~std::size_t(3); }

std::size_t DibSize(const QImage& image) { return kInfoHeader + DibStride(image.width()) * static_cast<std::size_t>(image.height()); }

// Writes the image as a 24-bit DIB: the header, then bottom-up rows padded to 4 bytes; every
// byte, the header's unused fields and the rows' padding too.
void WriteDIB(const QImage& source, unsigned char* p)
{
  // Bitmaps and the scaled pictures hold 32-bit pixels, read as they are; other formats go
  // through a converted copy first.
  const bool direct = source.format() == QImage::Format_RGB32;
  const QImage image = direct ? source : source.convertToFormat(QImage::Format_RGB888);
  const int w = image.width(), h = image.height();
  const std::size_t row = static_cast<std::size_t>(w) * 3;
  const std::size_t stride = DibStride(w);
  std::memset(p, 0, kInfoHeader);
  PutLe(p, kInfoHeader, 4);
  PutLe(p + 4, static_cast<std::uint32_t>(w), 4);
  PutLe(p + 8, static_cast<std::uint32_t>(h), 4);  // positive: bottom-up
  PutLe(p + 12, 1, 2);
  PutLe(p + 14, 24, 2);
  PutLe(p + 20, static_cast<std::uint32_t>(stride * static_cast<std::size_t>(h)), 4);
  for (int y = 0; y < h; ++y) {
    unsigned char* out = p + kInfoHeader + stride * static_cast<std::size_t>(h - 1 - y);
    std::memset(out + row, 0, stride - row);
    if (direct)
      Row32To24(reinterpret_cast<const QRgb*>(image.constScanLine(y)), out, w);
    else
      RowRgbToBgr(image.constScanLine(y), out, w);
  }
}

// A block's DIB kept as the 32-bit picture it is made from (shared with it, not copied),
// written out only if someone locks the block. The kit's own operations read the picture
// itself: reading the DIB back would give exactly its pixels.
struct TDibOfImage : TDeferredContent {
  explicit TDibOfImage(const QImage& image) : Image(image) {}
  void Fill(void* block) const override { WriteDIB(Image, static_cast<unsigned char*>(block)); }
  QImage Image;  // RGB32
};

// A 24-bit DIB of the image in a new block.
HGLOBAL ImageToDIB(const QImage& image)
{
  HGLOBAL block = nullptr;
  if (image.format() == QImage::Format_RGB32) {
    block = GlobalAllocDeferred(DibSize(image), std::make_unique<TDibOfImage>(image));
  } else if ((block = GlobalAlloc(GMEM_MOVEABLE, DibSize(image)))) {
    WriteDIB(image, static_cast<unsigned char*>(GlobalLock(block)));
    GlobalUnlock(block);
  }
  if (!block) throw EOutOfMemory("Out of memory");
  return block;
}

// The 32-bit picture of a block the kit made that no one has locked since, or null.
const QImage* KitPicture(HGLOBAL dib)
{
  const auto* content = dynamic_cast<const TDibOfImage*>(GlobalDeferredContent(dib));
  return content ? &content->Image : nullptr;
}

// Reads the block's DIB into the bitmap through the bitmap's own checked reader; false when
// there is none, the bitmap left as it was.
bool LoadDIB(HGLOBAL dib, TBitmap& into)
{
  const void* p = GlobalLock(dib);
  if (!p) return false;
  try {
    into.LoadFromDIB(p, GlobalSize(dib));
  } catch (const Exception&) {
    GlobalUnlock(dib);
    return false;
  }
  GlobalUnlock(dib);
  return !into.Empty();
}

}  // namespace

HGLOBAL BitmapToDIB(const TBitmap* bitmap)
{
  if (!bitmap || bitmap->Empty()) throw EImageKitError("Cannot convert an empty bitmap");
  return ImageToDIB(BitmapImage(*bitmap));
}

HGLOBAL ScaleDIB(HGLOBAL dib, int width, int height)
{
  // Any other block's picture is read into a bitmap kept for the purpose: the same picture
  // size comes back again and again, and its buffer is then filled again, not made anew.
  static auto* read = new TBitmap();
  const QImage* image = nullptr;
  if (width >= 1 && height >= 1) {
    image = KitPicture(dib);
    if (!image && LoadDIB(dib, *read)) image = &BitmapImage(*read);
  }
  if (!image) {
    MessageBoxA(nullptr, "Cannot scale the picture.", "Image", MB_OK | MB_ICONERROR);
    return nullptr;
  }
  return ImageToDIB(image->scaled(width, height, Qt::IgnoreAspectRatio, Qt::SmoothTransformation));
}

void DIBToBitmap(HGLOBAL dib, TBitmap* target)
{
  if (!target) return;
  if (const QImage* image = KitPicture(dib)) {
    // The bitmap shares the picture: no copy at all.
    SetBitmapImage(*target, *image);
  } else if (!LoadDIB(dib, *target)) {
    // Straight into the bitmap's own buffer when it has the picture's size and no other
    // picture shares it.
    return;
  }
  target->SetPixelFormat(pf24bit);
}
