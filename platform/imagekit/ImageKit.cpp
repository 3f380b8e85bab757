#include "ImageKit.h"

#include <QImage>
#include <QImageReader>
#include <QString>

#include <system_error>

#include "FilePaths.h"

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
  target->SetImage(image);
  target->SetPixelFormat(FormatOfDepth(bitsPerPixel));
  return true;
}
