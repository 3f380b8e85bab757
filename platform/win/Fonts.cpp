// Font files registered with the application (never with the desktop), and the family that
// a missing Windows face maps to.
#include "Fonts.h"

#include <QFontDatabase>
#include <QGuiApplication>
#include <QStringList>

#include <filesystem>
#include <system_error>
#include <vector>

#include "AnsiQt.h"
#include "FilePaths.h"

namespace fs = std::filesystem;

namespace {

const char* const kComicFace = "Comic Sans MS";

// Windows font files by name, and the face each holds: a file of that name added here is
// taken to stand in for that face, whatever family it really has.
struct TKnownFile {
  const char* FileName;
  const char* Face;
};
constexpr TKnownFile kKnownFiles[] = {
    {"comic.ttf", "Comic Sans MS"},
    {"comicbd.ttf", "Comic Sans MS"},
};

struct TAdded {
  std::string Path;  // canonical
  int Id = -1;
  int Refs = 0;
  QStringList Families;
  QString StandsFor;  // the Windows face the file's name stands for, if known
};

struct TFonts {
  std::vector<TAdded> Added;  // oldest first
  TSendMessageHandler Handler;
};

TFonts& Fonts()
{
  static TFonts f;
  return f;
}

bool HaveGuiApp() { return qobject_cast<QGuiApplication*>(QCoreApplication::instance()) != nullptr; }

std::string KeyOf(LPCSTR fileName)
{
  std::error_code ec;
  fs::path p = fs::absolute(MapPath(fileName), ec);
  if (ec) return {};
  fs::path c = fs::weakly_canonical(p, ec);
  return (ec ? p : c).string();
}

QString FaceForFile(const std::string& path)
{
  const AnsiString name = PathToAnsi(fs::path(path).filename());
  for (const TKnownFile& k : kKnownFiles)
    if (AnsiSameText(name, k.FileName)) return QString::fromLatin1(k.Face);
  return {};
}

}  // namespace

int AddFontResourceA(LPCSTR fileName)
{
  if (!fileName || !*fileName || !HaveGuiApp()) return 0;
  const std::string key = KeyOf(fileName);
  std::error_code ec;
  if (key.empty() || !fs::is_regular_file(key, ec)) return 0;

  TFonts& f = Fonts();
  for (auto it = f.Added.begin(); it != f.Added.end(); ++it) {
    if (it->Path != key) continue;
    TAdded again = *it;
    ++again.Refs;
    f.Added.erase(it);
    f.Added.push_back(again);  // now the one added last
    return static_cast<int>(again.Families.size());
  }
  const int id = QFontDatabase::addApplicationFont(QString::fromStdString(key));
  if (id < 0) return 0;
  QStringList families = QFontDatabase::applicationFontFamilies(id);
  if (families.isEmpty()) {
    QFontDatabase::removeApplicationFont(id);
    return 0;
  }
  f.Added.push_back(TAdded{key, id, 1, families, FaceForFile(key)});
  return static_cast<int>(families.size());
}

BOOL RemoveFontResourceA(LPCSTR fileName)
{
  if (!fileName || !*fileName) return FALSE;
  const std::string key = KeyOf(fileName);
  TFonts& f = Fonts();
  for (auto it = f.Added.begin(); it != f.Added.end(); ++it) {
    if (it->Path != key) continue;
    if (--it->Refs == 0) {
      if (HaveGuiApp()) QFontDatabase::removeApplicationFont(it->Id);
      f.Added.erase(it);
    }
    return TRUE;
  }
  return FALSE;
}

QString FontFamilyFor(const AnsiString& faceName)
{
  const QString face = ToQString(faceName);
  if (face.isEmpty() || !HaveGuiApp()) return face;
  if (QFontDatabase::families().contains(face, Qt::CaseInsensitive)) return face;

  TFonts& f = Fonts();
  for (auto it = f.Added.rbegin(); it != f.Added.rend(); ++it)
    if (!it->StandsFor.isEmpty() && it->StandsFor.compare(face, Qt::CaseInsensitive) == 0)
      return it->Families.front();
  if (face.compare(QLatin1String(kComicFace), Qt::CaseInsensitive) == 0 && !f.Added.empty())
    return f.Added.back().Families.front();
  return face;
}

void SetSendMessageHandler(TSendMessageHandler handler)
{
  TFonts& f = Fonts();
  f.Handler = std::move(handler);
}

LRESULT SendMessageA(HWND wnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
  // A copy: a message may set another handler meanwhile.
  const TSendMessageHandler handler = Fonts().Handler;
  return handler ? handler(wnd, msg, wParam, lParam) : 0;
}
