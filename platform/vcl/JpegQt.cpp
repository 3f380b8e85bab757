// The JPEG decoder behind TJPEGImage (Jpeg.cpp): the toolkit's.
#include <QByteArray>
#include <QImage>

#include "GraphicsQt.h"

void LoadJpegPixels(TBitmap& bitmap, const void* data, std::size_t size)
{
  QImage img;
  if (!img.loadFromData(QByteArray(static_cast<const char*>(data), static_cast<qsizetype>(size)), "JPEG") || img.isNull())
    throw EInvalidGraphic("JPEG error");
  SetBitmapImage(bitmap, img);
}
