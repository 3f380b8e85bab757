// formpicture: renders a picture that a window stores with itself (the launcher's splash,
// the about box's picture) from its SVG source, for the build to embed in the program.
//
//   formpicture --svg content/forms/Splash.svg --size 400x400 --font comic.ttf --out Splash.jpg
//
// The output's extension picks the format: .jpg (quality 90) or .bmp (24 bits). Text in the
// SVG names "Comic Sans MS", which resolves to the game font given with --font.

#include "contentbuild/Images.h"

#include <QCommandLineParser>
#include <QFile>
#include <QFont>
#include <QFontDatabase>
#include <QGuiApplication>
#include <cstdio>

int main(int argc, char** argv)
{
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
    qputenv("QT_QPA_PLATFORM", "offscreen");
  QGuiApplication app(argc, argv);
  QCommandLineParser cl;
  const QCommandLineOption svg(QStringLiteral("svg"), QStringLiteral("source"), QStringLiteral("file"));
  const QCommandLineOption size(QStringLiteral("size"), QStringLiteral("WIDTHxHEIGHT"), QStringLiteral("size"));
  const QCommandLineOption font(QStringLiteral("font"), QStringLiteral("the game font"), QStringLiteral("file"));
  const QCommandLineOption out(QStringLiteral("out"), QStringLiteral(".jpg or .bmp"), QStringLiteral("file"));
  cl.addOptions({svg, size, font, out});
  cl.process(app);
  const QStringList wh = cl.value(size).split(QLatin1Char('x'));
  const int w = wh.value(0).toInt(), h = wh.size() == 2 ? wh[1].toInt() : 0;
  if (!cl.isSet(svg) || !cl.isSet(out) || w <= 0 || h <= 0) {
    std::fprintf(stderr, "formpicture: --svg, --size WxH and --out are required\n");
    return 2;
  }
  if (cl.isSet(font)) {
    const int id = QFontDatabase::addApplicationFont(cl.value(font));
    const QStringList families = QFontDatabase::applicationFontFamilies(id);
    if (families.isEmpty()) {
      std::fprintf(stderr, "formpicture: cannot load the font %s\n", qPrintable(cl.value(font)));
      return 1;
    }
    QFont::insertSubstitution(QStringLiteral("Comic Sans MS"), families.first());
  }
  QStringList warnings;
  const QImage img = cb::RenderSvg(cl.value(svg), w, h, Qt::white, warnings);
  for (const QString& warning : warnings)
    std::fprintf(stderr, "%s: warning: %s\n", qPrintable(cl.value(svg)), qPrintable(warning));
  if (img.isNull()) {
    std::fprintf(stderr, "formpicture: %s is not a readable SVG file\n", qPrintable(cl.value(svg)));
    return 1;
  }
  const QString target = cl.value(out);
  const QByteArray bytes = target.endsWith(QStringLiteral(".bmp"), Qt::CaseInsensitive)
                               ? cb::EncodeBmp24(img)
                               : cb::EncodeJpeg(img, 90);
  QFile f(target);
  if (bytes.isEmpty() || !f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size()) {
    std::fprintf(stderr, "formpicture: cannot write %s\n", qPrintable(target));
    return 1;
  }
  return 0;
}
