/*
 * Turns SVG files into pixels and pixels into complete JPEG, BMP and cursor files held in memory.
 * RenderSvg produces the image, and the encoders take any QImage and convert it to the pixel
 * format they need. The BMP and cursor encoders build their bytes by hand from the same
 * little-endian helpers and share one info header. While rendering, a process-wide Qt message
 * handler diverts SVG warnings into the caller's list through two globals, so renderings must not
 * overlap.
 */
#include "Images.h"

#include <QBuffer>
#include <QImageWriter>
#include <QLoggingCategory>
#include <QPainter>
#include <QSvgRenderer>

namespace cb {

namespace {

// Set only while RenderSvg runs; it points to the caller's list and is not owned.
QStringList* gWarnings = nullptr;
QtMessageHandler gPrevious = nullptr;

void CollectSvgWarnings(QtMsgType type, const QMessageLogContext& ctx, const QString& msg)
{
  // The prefix also matches subcategories of qt.svg. Other messages go on to the handler that was
  // installed before.
  if (gWarnings && ctx.category && QByteArray(ctx.category).startsWith("qt.svg")) {
    *gWarnings << msg;
    return;
  }
  if (gPrevious)
    gPrevious(type, ctx, msg);
}

// Low byte first, as Windows files want it, whatever the byte order of the machine: 0x1234 is
// written as 34 12.
void Put16(QByteArray& b, quint16 v)
{
  b.append(static_cast<char>(v & 0xFF));
  b.append(static_cast<char>(v >> 8));
}

void Put32(QByteArray& b, quint32 v)
{
  for (int i = 0; i < 4; ++i)
    b.append(static_cast<char>((v >> (8 * i)) & 0xFF));
}

// A positive height means rows stored from the bottom up, so callers must write their last row
// first.
void PutInfoHeader(QByteArray& b, int width, int height, int bits, quint32 imageSize)
{
  Put32(b, 40);
  Put32(b, static_cast<quint32>(width));
  Put32(b, static_cast<quint32>(height));
  Put16(b, 1);
  Put16(b, static_cast<quint16>(bits));
  Put32(b, 0);  // BI_RGB
  Put32(b, imageSize);
  Put32(b, 3780);  // 96 dpi
  Put32(b, 3780);
  Put32(b, 0);
  Put32(b, 0);
}

}  // namespace

QImage RenderSvg(const QString& path, int width, int height, const QColor& background,
                 QStringList& warnings)
{
  gWarnings = &warnings;
  gPrevious = qInstallMessageHandler(CollectSvgWarnings);
  QImage image;
  {
    // The inner block ends the painter before the image is returned and destroys the renderer
    // while its warnings are still being collected.
    QSvgRenderer svg(path);
    if (svg.isValid()) {
      image = QImage(width, height, QImage::Format_ARGB32_Premultiplied);
      image.fill(background);
      QPainter p(&image);
      p.setRenderHint(QPainter::Antialiasing);
      p.setRenderHint(QPainter::TextAntialiasing);
      p.setRenderHint(QPainter::SmoothPixmapTransform);
      svg.render(&p, QRectF(0, 0, width, height));
    }
  }
  qInstallMessageHandler(gPrevious);
  gWarnings = nullptr;
  return image;
}

QByteArray EncodeJpeg(const QImage& image, int quality)
{
  QByteArray out;
  QBuffer buf(&out);
  buf.open(QIODevice::WriteOnly);
  QImageWriter w(&buf, "jpeg");
  w.setQuality(quality);
  w.setOptimizedWrite(true);
  // RGB32 drops the alpha channel, which JPEG cannot store. A failed write gives an empty array.
  if (!w.write(image.convertToFormat(QImage::Format_RGB32)))
    return {};
  return out;
}

QByteArray EncodeBmp24(const QImage& source)
{
  const QImage image = source.convertToFormat(QImage::Format_RGB32);
  const int w = image.width(), h = image.height();
  // BMP rows are padded to a multiple of four bytes: 5 pixels take 15 bytes and the stride is 16.
  const int stride = (w * 3 + 3) & ~3;
  const quint32 pixels = static_cast<quint32>(stride) * static_cast<quint32>(h);
  QByteArray b;
  b.reserve(static_cast<int>(54 + pixels));
  b.append("BM");
  Put32(b, 54 + pixels);
  Put32(b, 0);
  Put32(b, 54);
  PutInfoHeader(b, w, h, 24, pixels);
  for (int y = h - 1; y >= 0; --y) {
    const auto* line = reinterpret_cast<const QRgb*>(image.constScanLine(y));
    for (int x = 0; x < w; ++x) {
      b.append(static_cast<char>(qBlue(line[x])));
      b.append(static_cast<char>(qGreen(line[x])));
      b.append(static_cast<char>(qRed(line[x])));
    }
    for (int pad = w * 3; pad < stride; ++pad)
      b.append('\0');
  }
  return b;
}

QByteArray EncodeCursor(const QImage& source, int hotX, int hotY)
{
  const QImage image = source.convertToFormat(QImage::Format_ARGB32);
  const int w = image.width(), h = image.height();
  // One bit per pixel, padded to 32 bits: a width of 32 needs 4 bytes a row, 33 needs 8.
  const int maskStride = ((w + 31) / 32) * 4;
  const quint32 xorSize = static_cast<quint32>(w * h * 4);
  const quint32 andSize = static_cast<quint32>(maskStride * h);
  const quint32 dibSize = 40 + xorSize + andSize;

  QByteArray b;
  // ICONDIR: reserved, type 2 (cursor), one image.
  Put16(b, 0);
  Put16(b, 2);
  Put16(b, 1);
  // ICONDIRENTRY: size, colour count, reserved, hot spot, data size and offset.
  b.append(static_cast<char>(w >= 256 ? 0 : w));
  // One byte cannot hold 256, so the format writes it as 0.
  b.append(static_cast<char>(h >= 256 ? 0 : h));
  b.append('\0');
  b.append('\0');
  Put16(b, static_cast<quint16>(hotX));
  Put16(b, static_cast<quint16>(hotY));
  Put32(b, dibSize);
  // The picture data follows the 6-byte directory and its single 16-byte entry.
  Put32(b, 6 + 16);
  // The DIB counts the colour image and the mask in its height.
  PutInfoHeader(b, w, 2 * h, 32, xorSize + andSize);
  for (int y = h - 1; y >= 0; --y) {
    const auto* line = reinterpret_cast<const QRgb*>(image.constScanLine(y));
    for (int x = 0; x < w; ++x) {
      b.append(static_cast<char>(qBlue(line[x])));
      b.append(static_cast<char>(qGreen(line[x])));
      b.append(static_cast<char>(qRed(line[x])));
      b.append(static_cast<char>(qAlpha(line[x])));
    }
  }
  // AND mask: 1 where the screen shows through.
  for (int y = h - 1; y >= 0; --y) {
    const auto* line = reinterpret_cast<const QRgb*>(image.constScanLine(y));
    // Bits start at zero, meaning opaque, and the highest bit is the leftmost pixel: x = 10 sets
    // 0x20 in byte 1. Only fully transparent pixels are marked.
    QByteArray row(maskStride, '\0');
    for (int x = 0; x < w; ++x)
      if (qAlpha(line[x]) == 0)
        row[x / 8] = static_cast<char>(row[x / 8] | (0x80 >> (x % 8)));
    b.append(row);
  }
  return b;
}

}  // namespace cb
