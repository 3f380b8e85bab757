#include "ImageKit.h"

#include <QImage>
#include <QImageReader>
#include <QString>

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

// A 24-bit DIB of the image in a new block.
HGLOBAL ImageToDIB(const QImage& source)
{
  // Bitmaps and the scaled pictures hold 32-bit pixels, read as they are; other formats go
  // through a converted copy first.
  const bool direct = source.format() == QImage::Format_RGB32;
  const QImage image = direct ? source : source.convertToFormat(QImage::Format_RGB888);
  const int w = image.width(), h = image.height();
  const std::size_t stride = (static_cast<std::size_t>(w) * 3 + 3) & ~std::size_t(3);
  const std::size_t size = kInfoHeader + stride * static_cast<std::size_t>(h);
  HGLOBAL block = GlobalAlloc(GHND, size);
  if (!block) throw EOutOfMemory("Out of memory");
  auto* p = static_cast<unsigned char*>(GlobalLock(block));
  PutLe(p, kInfoHeader, 4);
  PutLe(p + 4, static_cast<std::uint32_t>(w), 4);
  PutLe(p + 8, static_cast<std::uint32_t>(h), 4);  // positive: bottom-up
  PutLe(p + 12, 1, 2);
  PutLe(p + 14, 24, 2);
  PutLe(p + 20, static_cast<std::uint32_t>(stride * static_cast<std::size_t>(h)), 4);
  for (int y = 0; y < h; ++y) {
    unsigned char* row = p + kInfoHeader + stride * static_cast<std::size_t>(h - 1 - y);
    if (direct) {
      const auto* src = reinterpret_cast<const QRgb*>(image.constScanLine(y));
      for (int x = 0; x < w; ++x) {
        row[3 * x] = static_cast<unsigned char>(qBlue(src[x]));
        row[3 * x + 1] = static_cast<unsigned char>(qGreen(src[x]));
        row[3 * x + 2] = static_cast<unsigned char>(qRed(src[x]));
      }
      continue;
    }
    const uchar* src = image.constScanLine(y);
    for (int x = 0; x < w; ++x) {
      row[3 * x] = src[3 * x + 2];  // blue
      row[3 * x + 1] = src[3 * x + 1];
      row[3 * x + 2] = src[3 * x];
    }
  }
  GlobalUnlock(block);
  return block;
}

// The picture held by a block, through the bitmap's own checked DIB reader.
bool DIBToImage(HGLOBAL dib, QImage& out)
{
  const void* p = GlobalLock(dib);
  if (!p) return false;
  TBitmap decoded;
  try {
    decoded.LoadFromDIB(p, GlobalSize(dib));
  } catch (const Exception&) {
    GlobalUnlock(dib);
    return false;
  }
  GlobalUnlock(dib);
  out = BitmapImage(decoded);
  return !out.isNull();
}

}  // namespace

HGLOBAL BitmapToDIB(const TBitmap* bitmap)
{
  if (!bitmap || bitmap->Empty()) throw EImageKitError("Cannot convert an empty bitmap");
  return ImageToDIB(BitmapImage(*bitmap));
}

HGLOBAL ScaleDIB(HGLOBAL dib, int width, int height)
{
  QImage image;
  if (width < 1 || height < 1 || !DIBToImage(dib, image)) {
    MessageBoxA(nullptr, "Cannot scale the picture.", "Image", MB_OK | MB_ICONERROR);
    return nullptr;
  }
  return ImageToDIB(image.scaled(width, height, Qt::IgnoreAspectRatio, Qt::SmoothTransformation));
}

void DIBToBitmap(HGLOBAL dib, TBitmap* target)
{
  QImage image;
  if (!target || !DIBToImage(dib, image)) return;
  SetBitmapImage(*target, image);
  target->SetPixelFormat(pf24bit);
}
