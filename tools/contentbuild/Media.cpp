/*
 * Reads the list of pictures, sounds, strings and cursors and builds from it the resource module
 * and the cursor files beside it. ReadMediaList checks media.txt line by line and then that the
 * names the game needs are there; BuildMedia takes the resulting entries. Waves and bitmaps become
 * files in the work folder, named by a resource script that also carries the strings, and two
 * external tools turn the script into Media.dll. Problems are appended to one error list, and both
 * steps judge success by whether it grew, so a single run can report many of them.
 */
#include "Media.h"

#include "Files.h"
#include "Images.h"
#include "Sounds.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QSvgRenderer>
#include <map>
#include <set>

namespace cb {

namespace {

// What the game takes from the module and beside it.
const QStringList kWaves = {"CLICK", "ERROR", "LEVELUP", "TRUEANSWER", "FALSEANSWER"};
// Names are compared without regard to case, but within one type only, so LEVELUP and
// TRUEANSWER-like names may also occur among the waves.
const QStringList kBitmaps = {"StartScreen", "GAMEPANEL", "TEXTURE", "ListPanel", "QUESTION",
                              "TRUEANSWERB", "FALSEANSWERB", "LEVELUP", "DIFF1", "DIFF2",
                              "DIFF3", "COST10", "COST20", "COST30", "COST40", "PRICE",
                              "mDIFF1", "mDIFF2", "mDIFF3", "S1", "S2", "1", "2", "3", "4", "5"};
const QStringList kStrings = {"1", "2", "3", "4", "5"};
const QStringList kCursors = {"cursor.cur", "hand.cur"};

QString Where(const QString& file, int line)
{
  return QStringLiteral("%1:%2").arg(file).arg(line);
}

// Accepts what fits a 16-bit resource number: 65535 passes, 65536 and 123456 do not. The limit of
// five digits also keeps toInt from overflowing.
bool IsNumber(const QString& s)
{
  static const QRegularExpression re(QStringLiteral("^[0-9]{1,5}$"));
  return re.match(s).hasMatch() && s.toInt() <= 65535;
}

// A string for the resource script: quotes doubled, backslashes escaped.
QString RcQuote(const QString& s)
{
  // For example, say "hi" becomes "say ""hi""" and a\b becomes "a\\b".
  QString r = s;
  r.replace(QLatin1String("\\"), QLatin1String("\\\\"));
  r.replace(QLatin1String("\""), QLatin1String("\"\""));
  return QLatin1Char('"') + r + QLatin1Char('"');
}

// Runs a tool to its end in the given folder. Failing to start, crashing and a nonzero exit code
// each add an error and return false.
bool Run(const QString& program, const QStringList& args, const QString& cwd,
         QStringList& errors)
{
  QProcess p;
  p.setWorkingDirectory(cwd);
  // Joins error output with normal output, so the message below shows what the tool said in either
  // stream.
  p.setProcessChannelMode(QProcess::MergedChannels);
  p.start(program, args);
  if (!p.waitForStarted()) {
    errors << QStringLiteral("cannot start %1").arg(program);
    return false;
  }
  // -1 means no time limit; a tool that hangs holds up the build.
  p.waitForFinished(-1);
  const QString out = QString::fromLocal8Bit(p.readAll()).trimmed();
  if (p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) {
    errors << QStringLiteral("%1 %2 failed:\n%3").arg(program, args.join(QLatin1Char(' ')), out);
    return false;
  }
  return true;
}

// Requires the SVG's own size to equal the listed one, so the picture is not scaled or distorted
// when it is rendered at the listed size.
bool CheckSvgSize(const QString& path, int w, int h, const QString& where, QStringList& errors)
{
  QSvgRenderer svg(path);
  if (!svg.isValid()) {
    errors << QStringLiteral("%1: %2 is not a readable SVG file").arg(where, path);
    return false;
  }
  const QSize size = svg.defaultSize();
  if (size != QSize(w, h)) {
    errors << QStringLiteral("%1: %2 is %3 x %4, the list says %5 x %6")
                  .arg(where, path).arg(size.width()).arg(size.height()).arg(w).arg(h);
    return false;
  }
  return true;
}

}  // namespace

// A bad line is reported and skipped, and reading goes on, so one run shows the faults of the
// whole list. On false the list may be partly filled and should not be built.
bool ReadMediaList(const QString& mediaDir, TMediaList& list, QStringList& errors)
{
  const QString path = QDir(mediaDir).filePath(QStringLiteral("media.txt"));
  QFile f(path);
  if (!f.open(QIODevice::ReadOnly)) {
    errors << QStringLiteral("%1: cannot read the media list").arg(path);
    return false;
  }
  const QStringList lines = QString::fromUtf8(f.readAll()).split(QLatin1Char('\n'));
  // The error list may already hold entries from earlier steps, so success means that none were
  // added here.
  const int before = errors.size();
  // Filled only by lines that passed the other checks. It serves both to find duplicates and to
  // check for required names at the end.
  std::map<QString, std::set<QString>> seen;  // type -> upper-case names
  for (int i = 0; i < lines.size(); ++i) {
    const QString t = lines[i].trimmed();
    if (t.isEmpty() || t.startsWith(QLatin1Char('#')))
      continue;
    const QString where = Where(path, i + 1);
    QStringList w = t.split(QRegularExpression(QStringLiteral("\\s+")));
    TMediaEntry e;
    e.Line = i + 1;
    // value() gives an empty string for a missing word, so a short line reaches the format error
    // below instead of reading out of range.
    e.Type = w.value(0);
    e.Name = w.value(1);
    bool ok = true;
    // Reads one word as a number of zero or more and clears ok otherwise. It never sets ok back,
    // so one bad number spoils the line whatever follows.
    auto number = [&](int idx) {
      bool good = false;
      int v = w.value(idx).toInt(&good);
      ok = ok && good && v >= 0;
      return v;
    };
    if (e.Type == QLatin1String("bitmap") && w.size() == 5) {
      e.Source = w[2];
      e.Width = number(3);
      e.Height = number(4);
      ok = ok && e.Width > 0 && e.Height > 0;
    } else if (e.Type == QLatin1String("wave") && w.size() == 3) {
      e.Source = w[2];
      if (!SoundRecipes().contains(e.Source)) {
        errors << QStringLiteral("%1: unknown sound recipe '%2' (known: %3)")
                      .arg(where, e.Source, SoundRecipes().join(QStringLiteral(", ")));
        continue;
      }
    } else if (e.Type == QLatin1String("string") && w.size() >= 3) {
      // Cut from the line itself and not joined from the words, so runs of spaces inside the text
      // survive: "string 3 Well  done" keeps both spaces.
      e.Text = t.section(QRegularExpression(QStringLiteral("\\s+")), 2);
      ok = IsNumber(e.Name);
    } else if (e.Type == QLatin1String("cursor") && w.size() == 7) {
      e.Source = w[2];
      e.Width = number(3);
      e.Height = number(4);
      e.HotX = number(5);
      e.HotY = number(6);
      // A cursor's directory entry has one byte for each side, which allows at most 256. The hot
      // spot counts from zero, so it must be less than the size: 31 is the last valid value for
      // 32.
      ok = ok && e.Width > 0 && e.Width <= 256 && e.Height > 0 && e.Height <= 256 &&
           e.HotX < e.Width && e.HotY < e.Height;
    } else
      ok = false;
    if (!ok) {
      errors << QStringLiteral("%1: expected 'bitmap NAME FILE.svg W H', 'wave NAME RECIPE', "
                               "'string NUMBER TEXT' or 'cursor FILE.cur FILE.svg W H HOTX HOTY'")
                    .arg(where);
      continue;
    }
    // A wave's source is a recipe name and a string has none, so only bitmaps and cursors are
    // looked up as files. They must lie directly in the media folder.
    if (!e.Source.isEmpty() && e.Type != QLatin1String("wave")) {
      if (e.Source.contains(QLatin1Char('/')) || !QFile::exists(QDir(mediaDir).filePath(e.Source))) {
        errors << QStringLiteral("%1: missing picture %2").arg(where, e.Source);
        continue;
      }
    }
    // insert() reports false when the name is already there. Types are kept apart, so a wave and a
    // bitmap may share a name.
    if (!seen[e.Type].insert(e.Name.toUpper()).second) {
      errors << QStringLiteral("%1: %2 '%3' is listed twice (names ignore case)")
                    .arg(where, e.Type, e.Name);
      continue;
    }
    list.Entries.push_back(e);
  }
  // A required entry whose line was rejected above is missing from seen too, so it is reported a
  // second time here.
  auto require = [&](const QString& type, const QStringList& names) {
    for (const QString& n : names)
      if (!seen[type].count(n.toUpper()))
        errors << QStringLiteral("%1: the game needs %2 '%3'").arg(path, type, n);
  };
  require(QStringLiteral("wave"), kWaves);
  require(QStringLiteral("bitmap"), kBitmaps);
  require(QStringLiteral("string"), kStrings);
  require(QStringLiteral("cursor"), kCursors);
  return errors.size() == before;
}

// Expects a list that ReadMediaList accepted. Files already written stay in place when a later
// entry or tool fails.
bool BuildMedia(const QString& mediaDir, const TMediaList& list, const QString& workDir,
                const QString& outDir, const TTools& tools, QStringList& errors)
{
  const QString listPath = QDir(mediaDir).filePath(QStringLiteral("media.txt"));
  QDir().mkpath(workDir);
  const QDir work(workDir), media(mediaDir), out(outDir);
  // Counts from here, so errors of earlier steps do not stop this one.
  const int before = errors.size();

  QString rc;
  // No comments: the script does not pass through a C preprocessor.
  rc += QStringLiteral("LANGUAGE 0, 0\n\n");
  QStringList strings;
  for (const TMediaEntry& e : list.Entries) {
    const QString where = Where(listPath, e.Line);
    if (e.Type == QLatin1String("wave")) {
      // A bare file name is enough in the script because the tools run with the work folder as
      // their current folder.
      const QString file = QStringLiteral("wave-%1.wav").arg(e.Name);
      WriteIfChanged(work.filePath(file), SynthesizeSound(e.Source), errors);
      rc += QStringLiteral("%1 WAVE \"%2\"\n").arg(e.Name, file);
    } else if (e.Type == QLatin1String("bitmap")) {
      const QString src = media.filePath(e.Source);
      // Goes on with the next entry after a mismatch; the error count stops the build after the
      // loop.
      if (!CheckSvgSize(src, e.Width, e.Height, where, errors))
        continue;
      QStringList warnings;
      // 24-bit bitmaps have no alpha, so transparent parts of the drawing come out white.
      const QImage img = RenderSvg(src, e.Width, e.Height, Qt::white, warnings);
      // A renderer warning counts as an error here: a drawing that was only partly understood must
      // not reach the game.
      for (const QString& w : warnings)
        errors << QStringLiteral("%1: %2: %3").arg(where, e.Source, w);
      const QString file = QStringLiteral("bitmap-%1.bmp").arg(e.Name);
      WriteIfChanged(work.filePath(file), EncodeBmp24(img), errors);
      rc += QStringLiteral("%1 BITMAP \"%2\"\n").arg(e.Name, file);
    } else if (e.Type == QLatin1String("string")) {
      // Strings are gathered apart because they go into one STRINGTABLE block after the loop.
      strings << QStringLiteral("  %1, %2\n").arg(e.Name, RcQuote(e.Text));
    } else if (e.Type == QLatin1String("cursor")) {
      const QString src = media.filePath(e.Source);
      if (!CheckSvgSize(src, e.Width, e.Height, where, errors))
        continue;
      QStringList warnings;
      const QImage img = RenderSvg(src, e.Width, e.Height, Qt::transparent, warnings);
      for (const QString& w : warnings)
        errors << QStringLiteral("%1: %2: %3").arg(where, e.Source, w);
      // Cursors are separate files beside the module, so they go straight to the output folder and
      // get no line in the script.
      WriteIfChanged(out.filePath(e.Name), EncodeCursor(img, e.HotX, e.HotY), errors);
    }
  }
  if (!strings.isEmpty())
    rc += QStringLiteral("\nSTRINGTABLE\nBEGIN\n") + strings.join(QString()) +
          QStringLiteral("END\n");
  // The tools are not started with an incomplete script.
  if (errors.size() != before)
    return false;

  // The script is UTF-8, which the code page 65001 given to the resource compiler matches.
  WriteIfChanged(work.filePath(QStringLiteral("media.rc")), rc.toUtf8(), errors);
  // The script has no directives, so it needs no C preprocessor: cat hands it over as is.
  if (!Run(tools.Windres,
           {QStringLiteral("--preprocessor=cat"), QStringLiteral("-c"), QStringLiteral("65001"),
            QStringLiteral("-i"), QStringLiteral("media.rc"), QStringLiteral("-O"),
            QStringLiteral("coff"), QStringLiteral("-o"), QStringLiteral("media.o")},
           workDir, errors))
    return false;
  // A module of resources only: no entry point, no time stamp, no symbols.
  if (!Run(tools.Ld,
           {QStringLiteral("-shared"), QStringLiteral("-e"), QStringLiteral("0"),
            QStringLiteral("--no-insert-timestamp"), QStringLiteral("-s"),
            QStringLiteral("--subsystem"), QStringLiteral("windows"), QStringLiteral("-o"),
            QStringLiteral("Media.dll"), QStringLiteral("media.o")},
           workDir, errors))
    return false;
  // The linker writes to the work folder; the result is copied from there so that an unchanged
  // module keeps its time stamp in the output folder.
  QFile dll(work.filePath(QStringLiteral("Media.dll")));
  if (!dll.open(QIODevice::ReadOnly)) {
    errors << QStringLiteral("the linker wrote no Media.dll");
    return false;
  }
  WriteIfChanged(out.filePath(QStringLiteral("Media.dll")), dll.readAll(), errors);
  return errors.size() == before;
}

}  // namespace cb
