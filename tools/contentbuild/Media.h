// The resource module Media.dll and the cursor files, from content/media/media.txt.
#pragma once

#include <QString>
#include <QStringList>
#include <vector>

namespace cb {

struct TMediaEntry {
  int Line = 0;
  QString Type;    // bitmap, wave, string, cursor
  QString Name;    // resource name or number; the file name for a cursor
  QString Source;  // SVG file or sound recipe
  QString Text;    // a string's text
  int Width = 0, Height = 0;
  int HotX = 0, HotY = 0;
};

struct TMediaList {
  std::vector<TMediaEntry> Entries;
};

// Reads and checks the media list: every resource the game loads must be there, once.
bool ReadMediaList(const QString& mediaDir, TMediaList& list, QStringList& errors);

struct TTools {
  QString Windres, Ld;
};

// Renders, synthesises and links; writes Media.dll, cursor.cur and hand.cur into `outDir`.
bool BuildMedia(const QString& mediaDir, const TMediaList& list, const QString& workDir,
                const QString& outDir, const TTools& tools, QStringList& errors);

}  // namespace cb
