// Pictures: SVG rendering and the file formats the game reads (JPEG, 24-bit BMP, cursor).
#pragma once

#include <QByteArray>
#include <QColor>
#include <QImage>
#include <QString>
#include <QStringList>

namespace cb {

// Renders the SVG file at exactly width x height over `background` (transparent when the
// colour has alpha 0). Warnings of the SVG renderer are appended to `warnings`.
// A file that is not a readable SVG gives a null image.
QImage RenderSvg(const QString& path, int width, int height, const QColor& background,
                 QStringList& warnings);

QByteArray EncodeJpeg(const QImage& image, int quality);

// A Windows BMP file: BITMAPFILEHEADER, BITMAPINFOHEADER, 24-bit bottom-up rows.
QByteArray EncodeBmp24(const QImage& image);

// A Windows .cur file with one 32-bit image and its AND mask; the hot spot is kept in the
// directory entry.
QByteArray EncodeCursor(const QImage& image, int hotX, int hotY);

}  // namespace cb
