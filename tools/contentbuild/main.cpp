// contentbuild: lays out the game folder's content from the readable sources in content/.
//
//   contentbuild --source content --out build/game --work build/content-work
//                --font /usr/share/fonts/.../Font.ttf --font-license .../copyright
//                --windres i686-w64-mingw32-windres --ld i686-w64-mingw32-ld
//
// Writes list.lst, Data/<id>.dat, Images/<id>.jpg, Media.dll, cursor.cur, hand.cur,
// Fonts/comic.ttf and Fonts/LICENSE. Every source is checked first; any fault is reported
// with its file and line and the program exits with 1, so the build stops.

#include "Cp1251.h"
#include "Files.h"
#include "Images.h"
#include "Media.h"
#include "Puzzle.h"

#include <QCommandLineParser>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFont>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QRawFont>
#include <algorithm>
#include <cstdio>
#include <map>
#include <optional>
#include <vector>

using namespace cb;

namespace {

constexpr int kPictureWidth = 440, kPictureHeight = 460;
constexpr int kJpegQuality = 90;

// An empty file and an unreadable one both return an empty array, so callers must look at `ok` and
// not at the size.
QByteArray ReadAll(const QString& path, bool& ok)
{
  QFile f(path);
  ok = f.open(QIODevice::ReadOnly);
  return ok ? f.readAll() : QByteArray();
}

// Loads the game font for the pictures' text and checks that it can write the game's texts.
bool InstallFont(const QString& path, QStringList& errors)
{
  const int id = QFontDatabase::addApplicationFont(path);
  const QStringList families = QFontDatabase::applicationFontFamilies(id);
  if (id < 0 || families.isEmpty()) {
    errors << QStringLiteral("%1: cannot load the font").arg(path);
    return false;
  }
  // QRawFont reads this very file, so the glyph test is not masked by the fallback to other
  // installed fonts that ordinary text drawing may use.
  QRawFont raw(path, 16);
  for (unsigned c = 0x20; c < 0x100; ++c) {
    const char32_t cp = Cp1251ToUnicode(static_cast<unsigned char>(c));
    // Walks the Windows-1251 bytes from 0x20 up and demands glyphs just for the Russian letters
    // with Ё and ё, printable ASCII, guillemets, both dashes, the ellipsis and the numero sign.
    // Byte 0xC0, for instance, is U+0410 and is required; other characters of the code page may be
    // missing from the font.
    const bool letter = (cp >= 0x0410 && cp <= 0x044F) || cp == 0x0401 || cp == 0x0451 ||
                        (cp >= 0x20 && cp < 0x7F) || cp == 0x00AB || cp == 0x00BB ||
                        cp == 0x2014 || cp == 0x2013 || cp == 0x2026 || cp == 0x2116;
    if (letter && !raw.supportsCharacter(static_cast<uint>(cp))) {
      errors << QStringLiteral("%1: the font has no glyph for U+%2")
                    .arg(path)
                    .arg(static_cast<uint>(cp), 4, 16, QLatin1Char('0'));
      return false;
    }
  }
  // The pictures name the game's face; it resolves to the font shipped with the game.
  QFont::insertSubstitution(QStringLiteral("Comic Sans MS"), families.first());
  return true;
}

// Removes files of the given suffix that this run did not write.
void RemoveStale(const QDir& dir, const QString& suffix, const QStringList& keep)
{
  // Deletes any file with the suffix whose name is not in `keep`, whoever put it there, so `dir`
  // must be a folder this program owns. Subfolders are not entered.
  for (const QFileInfo& fi : dir.entryInfoList({QStringLiteral("*.") + suffix}, QDir::Files))
    if (!keep.contains(fi.fileName()))
      QFile::remove(fi.absoluteFilePath());
}

// With `lenient`, a faulty puzzle is left out with a warning instead of failing the build
// (for a tree whose puzzles are still being written).
bool BuildPuzzles(const QString& sourceDir, const QString& outDir, bool lenient,
                  QStringList& errors)
{
  const QDir src(sourceDir);
  const QDir puzzlesDir(src.filePath(QStringLiteral("puzzles")));
  const QDir picturesDir(src.filePath(QStringLiteral("pictures")));
  // `errors` may arrive with messages in it, so each stage compares the count with this starting
  // value to learn whether it added any.
  const int before = errors.size();

  // The order is numeric, unlike that of the file names, where 10.txt comes before 2.txt.
  std::map<int, TPuzzle> puzzles;  // sorted by id
  const QStringList files = puzzlesDir.entryList({QStringLiteral("*.txt")}, QDir::Files,
                                                 QDir::Name);
  for (const QString& name : files) {
    const QString path = puzzlesDir.filePath(name);
    // Faults are gathered per file first, so the lenient mode can drop them without touching
    // `errors`.
    QStringList faults;
    bool ok = false;
    const QByteArray bytes = ReadAll(path, ok);
    std::optional<TPuzzle> p;
    if (!ok)
      faults << QStringLiteral("%1: cannot read the file").arg(path);
    else
      p = ParsePuzzle(path, bytes, faults);
    if (p && !QFileInfo::exists(picturesDir.filePath(p->Picture)))
      faults << QStringLiteral("%1: missing picture %2").arg(path, picturesDir.filePath(p->Picture));
    if (p && faults.isEmpty()) {
      // Two files can share an id although each matches its own name: 7.txt and 007.txt both give
      // 7. The emplace keeps the first, and its path goes into the message.
      auto [it, fresh] = puzzles.emplace(p->Id, *p);
      if (!fresh)
        faults << QStringLiteral("%1: id %2 is also used by %3").arg(path).arg(p->Id)
                      .arg(it->second.SourcePath);
    }
    // Only the first fault of the file is printed here. Leniency ends with this loop: a picture
    // that cannot be rendered or encoded below still fails the build.
    if (lenient && !faults.isEmpty()) {
      std::fprintf(stderr, "contentbuild: warning: left out: %s\n", qPrintable(faults.first()));
      continue;
    }
    errors << faults;
  }
  if (errors.size() != before)
    return false;

  // Render every picture before anything is written, so a bad one leaves the folder alone.
  std::map<int, QByteArray> jpegs;
  for (const auto& [id, p] : puzzles) {
    const QString svg = picturesDir.filePath(p.Picture);
    QStringList warnings;
    const QImage img = RenderSvg(svg, kPictureWidth, kPictureHeight, Qt::white, warnings);
    if (img.isNull()) {
      errors << QStringLiteral("%1: %2 is not a readable SVG file").arg(p.SourcePath, svg);
      continue;
    }
    for (const QString& w : warnings)
      std::fprintf(stderr, "%s: warning: %s\n", qPrintable(svg), qPrintable(w));
    // Once the check after this loop has passed, each puzzle has a non-empty entry here, so the
    // lookup during writing does not insert an empty one.
    jpegs[id] = EncodeJpeg(img, kJpegQuality);
    if (jpegs[id].isEmpty())
      errors << QStringLiteral("%1: cannot encode the picture as JPEG").arg(svg);
  }
  if (errors.size() != before)
    return false;

  const QDir out(outDir);
  QStringList dataFiles, imageFiles;
  for (const auto& [id, p] : puzzles) {
    const QString dat = QStringLiteral("%1.dat").arg(id);
    const QString jpg = QStringLiteral("%1.jpg").arg(id);
    const std::string data = EncodeDataFile(p);
    // The size is passed explicitly because the data holds zero bytes, for instance in the 32-bit
    // lengths; taken as a C string it would end at the first of them.
    WriteIfChanged(out.filePath(QStringLiteral("Data/") + dat),
                   QByteArray(data.data(), static_cast<qsizetype>(data.size())), errors);
    WriteIfChanged(out.filePath(QStringLiteral("Images/") + jpg), jpegs[id], errors);
    dataFiles << dat;
    imageFiles << jpg;
  }
  // The collection screen lists the catalogue in file order: easy first, then by id.
  std::vector<const TPuzzle*> listed;
  // The pointers lead into the map's nodes and stay valid because the map is not changed any more.
  for (const auto& [id, p] : puzzles)
    listed.push_back(&p);
  // The sort must be stable to keep the id order within one difficulty: 3 (hard), 5 (easy) and 9
  // (easy) come out as 5, 9, 3.
  std::stable_sort(listed.begin(), listed.end(), [](const TPuzzle* a, const TPuzzle* b) {
    return a->Difficulty < b->Difficulty;
  });
  std::string lst;
  for (const TPuzzle* p : listed) {
    const std::string id = std::to_string(p->Id);
    lst += "[" + id + "]\r\n";
    lst += "Difficult=" + std::to_string(p->Difficulty) + "\r\n";
    // The name is already in Windows-1251, so the list is built from bytes and not from a QString.
    // Encode has refused control characters, so a name cannot break its line.
    lst += "Name=" + p->Name + "\r\n";
    lst += "ImageFN=" + id + ".jpg\r\n";
    lst += "DataFN=" + id + ".dat\r\n";
    lst += "\r\n";
  }
  // Makes sure both folders exist even if there are no puzzles to write.
  QDir().mkpath(out.filePath(QStringLiteral("Data")));
  QDir().mkpath(out.filePath(QStringLiteral("Images")));
  // Puzzles left out in lenient mode are not in the lists either, so their files from an earlier
  // run go too.
  RemoveStale(QDir(out.filePath(QStringLiteral("Data"))), QStringLiteral("dat"), dataFiles);
  RemoveStale(QDir(out.filePath(QStringLiteral("Images"))), QStringLiteral("jpg"), imageFiles);
  WriteIfChanged(out.filePath(QStringLiteral("list.lst")),
                 QByteArray(lst.data(), static_cast<qsizetype>(lst.size())), errors);
  std::printf("contentbuild: %zu puzzles\n", puzzles.size());
  return errors.size() == before;
}

bool CopyFont(const QString& font, const QString& license, const QString& outDir,
              QStringList& errors)
{
  bool ok1 = false, ok2 = false;
  // Both files are read before either is written, so a missing licence leaves the Fonts folder as
  // it was. If neither can be read, the message names the font.
  const QByteArray f = ReadAll(font, ok1), l = ReadAll(license, ok2);
  if (!ok1 || !ok2) {
    errors << QStringLiteral("cannot read %1").arg(ok1 ? license : font);
    return false;
  }
  const QDir out(outDir);
  WriteIfChanged(out.filePath(QStringLiteral("Fonts/comic.ttf")), f, errors);
  WriteIfChanged(out.filePath(QStringLiteral("Fonts/LICENSE")), l, errors);
  // True here means that both sources were read. Messages added by the writes are caught by the
  // errors.isEmpty() test at the end of main.
  return true;
}

}  // namespace

int main(int argc, char** argv)
{
  // Lets the program run without a display. It must come before the QGuiApplication, which picks
  // its platform plugin on construction; a value set by the caller is kept.
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
    qputenv("QT_QPA_PLATFORM", "offscreen");
  QGuiApplication app(argc, argv);

  QCommandLineParser cl;
  cl.setApplicationDescription(QStringLiteral("Builds the game's content folder."));
  cl.addHelpOption();
  const QCommandLineOption source(QStringLiteral("source"), QStringLiteral("content sources"),
                                  QStringLiteral("dir"));
  const QCommandLineOption out(QStringLiteral("out"), QStringLiteral("game folder"),
                               QStringLiteral("dir"));
  const QCommandLineOption work(QStringLiteral("work"), QStringLiteral("scratch folder"),
                                QStringLiteral("dir"));
  const QCommandLineOption font(QStringLiteral("font"), QStringLiteral("the game font (TrueType)"),
                                QStringLiteral("file"));
  const QCommandLineOption license(QStringLiteral("font-license"),
                                   QStringLiteral("the font's licence text"), QStringLiteral("file"));
  const QCommandLineOption windres(QStringLiteral("windres"), QStringLiteral("resource compiler"),
                                   QStringLiteral("program"));
  const QCommandLineOption ld(QStringLiteral("ld"), QStringLiteral("PE linker"),
                              QStringLiteral("program"));
  const QCommandLineOption lenient(QStringLiteral("lenient"),
                                   QStringLiteral("leave faulty puzzles out instead of failing"));
  cl.addOptions({source, out, work, font, license, windres, ld, lenient});
  cl.process(app);
  // `lenient` is the one option left out of this list, being a plain switch. A missing option
  // exits with 2, a failed build with 1.
  for (const auto& o : {source, out, work, font, license, windres, ld})
    if (!cl.isSet(o)) {
      std::fprintf(stderr, "contentbuild: --%s is required\n", qPrintable(o.names().first()));
      return 2;
    }

  const QString srcDir = cl.value(source), outDir = cl.value(out);
  QStringList errors;
  TMediaList media;
  const QString mediaDir = QDir(srcDir).filePath(QStringLiteral("media"));
  // The font comes first because its substitution must be in place before BuildPuzzles renders the
  // pictures.
  bool ok = InstallFont(cl.value(font), errors);
  // With the call on the left of &&, the media list is read even if the font failed, so both sets
  // of faults are reported. The steps below have `ok` on the left and are skipped after a failure.
  ok = ReadMediaList(mediaDir, media, errors) && ok;
  ok = ok && BuildPuzzles(srcDir, outDir, cl.isSet(lenient), errors);
  ok = ok && BuildMedia(mediaDir, media, cl.value(work), outDir,
                        {cl.value(windres), cl.value(ld)}, errors);
  ok = ok && CopyFont(cl.value(font), cl.value(license), outDir, errors);
  for (const QString& e : errors)
    std::fprintf(stderr, "contentbuild: error: %s\n", qPrintable(e));
  return ok && errors.isEmpty() ? 0 : 1;
}
