// Geometry helpers, the mouse position and wheel setting, the message box, the shell's "open"
// and the program's own file name.
#include "WinMisc.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCursor>
#include <QDesktopServices>
#include <QEventLoop>
#include <QMessageBox>
#include <QPointer>
#include <QProcess>
#include <QPushButton>
#include <QStyleHints>
#include <QTimer>
#include <QUrl>

#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <system_error>

#include "AnsiQt.h"
#include "FilePaths.h"
#include "SysUtils.h"

namespace fs = std::filesystem;

// ---- Geometry ----------------------------------------------------------------------------

BOOL PtInRect(const RECT& rect, const POINT& pt)
{
  // Half-open test: with Left 0 and Right 10, x = 9 is inside and x = 10 is not, so adjoining
  // rectangles share no point and an empty one contains none.
  return pt.x >= rect.Left && pt.x < rect.Right && pt.y >= rect.Top && pt.y < rect.Bottom ? TRUE : FALSE;
}

BOOL PtInRect(const RECT* rect, POINT pt) { return rect ? PtInRect(*rect, pt) : FALSE; }

BOOL InflateRect(RECT& rect, int dx, int dy)
{
  // Each edge moves outwards by its delta, so the width grows by 2 * dx and the height by 2 * dy.
  // Negative deltas shrink, and nothing stops the edges from crossing.
  rect.Left -= dx;
  rect.Top -= dy;
  rect.Right += dx;
  rect.Bottom += dy;
  return TRUE;
}

BOOL InflateRect(RECT* rect, int dx, int dy) { return rect ? InflateRect(*rect, dx, dy) : FALSE; }

BOOL OffsetRect(RECT& rect, int dx, int dy)
{
  rect.Left += dx;
  rect.Top += dy;
  rect.Right += dx;
  rect.Bottom += dy;
  return TRUE;
}

BOOL OffsetRect(RECT* rect, int dx, int dy) { return rect ? OffsetRect(*rect, dx, dy) : FALSE; }

// ---- Input -------------------------------------------------------------------------------

namespace {

// The cast fails both when there is no application object and when it is a plain QCoreApplication;
// the cursor, style hints and desktop services used below need the GUI kind.
bool HaveGuiApp() { return qobject_cast<QGuiApplication*>(QCoreApplication::instance()) != nullptr; }

}  // namespace

BOOL GetCursorPos(POINT& pt)
{
  // On failure `pt` keeps its old value.
  if (!HaveGuiApp()) return FALSE;
  const QPoint p = QCursor::pos();
  pt = POINT(p.x(), p.y());
  return TRUE;
}

BOOL GetCursorPos(POINT* pt) { return pt ? GetCursorPos(*pt) : FALSE; }

BOOL SystemParametersInfoA(UINT action, UINT, PVOID pvParam, UINT)
{
  if (action != SPI_GETWHEELSCROLLLINES || !pvParam) return FALSE;
  // The desktop's setting as the platform theme reports it; three lines is everyone's default.
  int lines = HaveGuiApp() ? QGuiApplication::styleHints()->wheelScrollLines() : 3;
  *static_cast<UINT*>(pvParam) = static_cast<UINT>(lines);
  return TRUE;
}

// ---- Hooks -------------------------------------------------------------------------------

namespace {

// Replaceable behaviour shared by the message box and the shell call. An empty member means that
// the built-in path is taken.
struct THooks {
  TWindowWidgetResolver Resolve;
  TMessageBoxHook BoxHook;
  TOpenUrlHandler OpenUrl;
  TShellExecuteHook Shell;
};

THooks& Hooks()
{
  // A function-local static is built on first use, so a setter works even when called during
  // another file's static initialisation.
  static THooks h;
  return h;
}

// Returns a copy of the hook, so a callable that replaces itself through its setter while running
// is not destroyed under its own feet.
template <class F>
F Get(F THooks::*member)
{
  return Hooks().*member;
}

}  // namespace

void SetWindowWidgetResolver(TWindowWidgetResolver resolver)
{
  Hooks().Resolve = std::move(resolver);
}

void SetMessageBoxHook(TMessageBoxHook hook)
{
  Hooks().BoxHook = std::move(hook);
}

void SetOpenUrlHandler(TOpenUrlHandler handler)
{
  Hooks().OpenUrl = std::move(handler);
}

void SetShellExecuteHook(TShellExecuteHook hook)
{
  Hooks().Shell = std::move(hook);
}

// ---- Message box -------------------------------------------------------------------------

namespace {

struct TBoxButton {
  QMessageBox::StandardButton Button;
  int Id;
  const char* Text;  // as a Russian desktop labels it
};

// The order of each list matters: the default-button number in `type` and the widgets made by
// MessageBoxA are matched to it by index.
std::vector<TBoxButton> ButtonsOf(UINT type)
{
  const TBoxButton ok{QMessageBox::Ok, IDOK, "ОК"};
  const TBoxButton cancel{QMessageBox::Cancel, IDCANCEL, "Отмена"};
  const TBoxButton abort{QMessageBox::Abort, IDABORT, "Прервать"};
  const TBoxButton retry{QMessageBox::Retry, IDRETRY, "Повтор"};
  const TBoxButton ignore{QMessageBox::Ignore, IDIGNORE, "Пропустить"};
  const TBoxButton yes{QMessageBox::Yes, IDYES, "Да"};
  const TBoxButton no{QMessageBox::No, IDNO, "Нет"};
  // Shares Qt's Retry button with `retry`, as `cont` shares Ignore, but carries a different ID.
  // The answer therefore has to come from this table, not from Qt's button value.
  const TBoxButton tryAgain{QMessageBox::Retry, IDTRYAGAIN, "Повторить"};
  const TBoxButton cont{QMessageBox::Ignore, IDCONTINUE, "Продолжить"};
  switch (type & 0xF) {
    case MB_OKCANCEL: return {ok, cancel};
    case MB_ABORTRETRYIGNORE: return {abort, retry, ignore};
    case MB_YESNOCANCEL: return {yes, no, cancel};
    case MB_YESNO: return {yes, no};
    case MB_RETRYCANCEL: return {retry, cancel};
    case MB_CANCELTRYCONTINUE: return {cancel, tryAgain, cont};
    default: return {ok};
  }
}

QMessageBox::Icon IconOf(UINT type)
{
  // The icon sits in bits 4 to 7, apart from the button set in bits 0 to 3: type 0x34 gives a
  // warning icon here and Yes/No in ButtonsOf.
  switch (type & 0xF0) {
    case MB_ICONERROR: return QMessageBox::Critical;
    case MB_ICONQUESTION: return QMessageBox::Question;
    case MB_ICONWARNING: return QMessageBox::Warning;
    case MB_ICONINFORMATION: return QMessageBox::Information;
    default: return QMessageBox::NoIcon;
  }
}

// The answer of Esc and of closing the box: Cancel, a lone OK, No, or Abort.
std::size_t EscapeIndex(const std::vector<TBoxButton>& buttons)
{
  // Cancel gets a full pass of its own before No is tried: in Yes/No/Cancel, No stands first in
  // the list, yet Esc must mean Cancel.
  for (std::size_t i = 0; i < buttons.size(); ++i)
    if (buttons[i].Id == IDCANCEL) return i;
  for (std::size_t i = 0; i < buttons.size(); ++i)
    if (buttons[i].Id == IDNO) return i;
  return 0;  // OK alone, or Abort of Abort/Retry/Ignore
}

bool NobodyCanAnswer()
{
  const QString p = QGuiApplication::platformName();
  return p == QLatin1String("offscreen") || p == QLatin1String("minimal");
}

}  // namespace

int MessageBoxA(HWND wnd, LPCSTR text, LPCSTR caption, UINT type)
{
  const std::vector<TBoxButton> buttons = ButtonsOf(type);
  // Bits 8 to 11 hold the zero-based default: 0x100 gives index 1, the second button. A number
  // past the list, such as 0x200 with Yes/No, falls back to the first button.
  std::size_t defaultIndex = (type & 0xF00) >> 8;
  if (defaultIndex >= buttons.size()) defaultIndex = 0;
  const std::size_t escapeIndex = EscapeIndex(buttons);
  const AnsiString boxText = text ? text : "";
  const AnsiString boxCaption = caption ? caption : "Ошибка";

  const TMessageBoxHook hook = Get(&THooks::BoxHook);
  // Widgets need a full QApplication, not just a GUI one. This check also comes first so that the
  // platform name is asked for only when an application exists. With a hook installed the box is
  // built even on a platform without a user.
  if (!qobject_cast<QApplication*>(QCoreApplication::instance()) || (!hook && NobodyCanAnswer())) {
    std::fprintf(stderr, "%s: %s\n", AnsiToUtf8(boxCaption).c_str(), AnsiToUtf8(boxText).c_str());
    return buttons[defaultIndex].Id;
  }

  QWidget* owner = nullptr;
  if (wnd) {
    const TWindowWidgetResolver resolve = Get(&THooks::Resolve);
    if (resolve) owner = resolve(wnd);
  }
  // On the heap and watched: an owner freed while the box is open takes the box with it.
  QPointer<QMessageBox> box = new QMessageBox(IconOf(type), ToQString(boxCaption), ToQString(boxText),
                                              QMessageBox::NoButton, owner);
  // Kept parallel to `buttons`: the same index gives the widget and its ID.
  std::vector<QPushButton*> made;
  for (const TBoxButton& b : buttons) {
    QPushButton* button = box->addButton(b.Button);
    button->setText(QString::fromUtf8(b.Text));
    made.push_back(button);
  }
  box->setDefaultButton(made[defaultIndex]);
  box->setEscapeButton(made[escapeIndex]);
  if (owner)
    box->setWindowModality(Qt::WindowModal);
  else if (type & (MB_TASKMODAL | MB_SYSTEMMODAL))
    box->setWindowModality(Qt::ApplicationModal);
  else
    box->setWindowModality(Qt::NonModal);  // an ownerless box blocks only its caller

  QEventLoop loop;
  QObject::connect(box, &QDialog::finished, &loop, &QEventLoop::quit);
  // If the owner deletes the box, `finished` may never come; without this second connection the
  // loop would go on waiting.
  QObject::connect(box, &QObject::destroyed, &loop, &QEventLoop::quit);
  if (hook) {
    QMessageBox* b = box;
    // The zero timer fires once the event loop runs, so the hook sees a box already shown. With
    // the box as context object, the call is dropped if the box dies first.
    QTimer::singleShot(0, b, [b, hook] { hook(*b); });
  }
  box->show();
  // The loop is entered only while the box is still open. A quit sent before exec() has no effect,
  // so waiting for a box already closed would never end.
  if (box && box->isVisible()) loop.exec();

  // Starts as the Esc answer, which stands when the box was destroyed or no listed button was
  // clicked.
  int result = buttons[escapeIndex].Id;
  if (box) {
    QAbstractButton* clicked = box->clickedButton();
    for (std::size_t i = 0; i < made.size(); ++i)
      if (made[i] == clicked) result = buttons[i].Id;
    // Deleting the box also takes it off its owner's child list, so the owner will not delete it
    // again.
    delete box.data();
  }
  return result;
}

// ---- Shell -------------------------------------------------------------------------------

namespace {

constexpr int kShellDone = 42;  // any value above 32 means success

// The pointer only carries a small number for the caller to compare; it must not be dereferenced.
HINSTANCE ShellResult(int v) { return reinterpret_cast<HINSTANCE>(static_cast<std::uintptr_t>(v)); }

bool OpenUrl(const QUrl& url)
{
  // Invalid addresses are refused before the handler is consulted; an installed handler then
  // replaces the desktop's opener entirely.
  if (!url.isValid()) return false;
  const TOpenUrlHandler handler = Get(&THooks::OpenUrl);
  if (handler) return handler(url);
  return HaveGuiApp() && QDesktopServices::openUrl(url);
}

// "scheme:" of two letters or more (one letter is a drive), or a bare "www." address.
bool LooksLikeUrl(const AnsiString& s, QUrl& url)
{
  std::size_t i = 0;
  auto alpha = [](char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); };
  auto digit = [](char c) { return c >= '0' && c <= '9'; };
  if (!s.empty() && alpha(s[0])) {
    i = 1;
    while (i < s.size() && (alpha(s[i]) || digit(s[i]) || s[i] == '+' || s[i] == '-' || s[i] == '.')) ++i;
    if (i >= 2 && i < s.size() && s[i] == ':') {
      url = QUrl(ToQString(s), QUrl::TolerantMode);
      return true;
    }
  }
  if (s.size() > 4 && AnsiSameText(s.substr(0, 4), "www.")) {
    url = QUrl(QStringLiteral("http://") + ToQString(s), QUrl::TolerantMode);
    return true;
  }
  return false;
}

fs::path Absolute(const fs::path& p)
{
  // The error_code overload reports failure instead of throwing; the path is then used as it was
  // given.
  std::error_code ec;
  fs::path a = fs::absolute(p, ec);
  return ec ? p : a;
}

bool Exists(const fs::path& p)
{
  std::error_code ec;
  return fs::exists(p, ec);
}

}  // namespace

// Blanks separate arguments except inside quotes. A quote left open takes in the rest of the text.
std::vector<AnsiString> SplitCommandLine(const AnsiString& s)
{
  std::vector<AnsiString> args;
  std::size_t i = 0;
  const std::size_t n = s.size();
  auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; };
  while (true) {
    while (i < n && blank(s[i])) ++i;
    if (i >= n) break;
    AnsiString arg;
    bool quoted = false;
    while (i < n && (quoted || !blank(s[i]))) {
      if (s[i] == '\\') {
        std::size_t slashes = 0;
        while (i < n && s[i] == '\\') {
          ++slashes;
          ++i;
        }
        if (i < n && s[i] == '"') {
          // Before a quote, each pair of backslashes becomes one. An odd one left over makes the
          // quote literal: three and a quote give \". With an even count the quote stays unread,
          // and the next pass opens or closes quoting.
          arg.append(slashes / 2, '\\');
          if (slashes % 2) {
            arg += '"';
            ++i;
          }
        } else {
          // Backslashes not followed by a quote are kept as they are, so C:\dir\file needs no
          // doubling.
          arg.append(slashes, '\\');
        }
      } else if (s[i] == '"') {
        // Inside quotes a doubled quote stands for one literal quote and quoting goes on: "a""b"
        // gives a"b.
        if (quoted && i + 1 < n && s[i + 1] == '"') {
          arg += '"';
          i += 2;
        } else {
          quoted = !quoted;
          ++i;
        }
      } else {
        arg += s[i++];
      }
    }
    // Pushed even when empty, so a pair of quotes alone passes an empty argument.
    args.push_back(arg);
  }
  return args;
}

HINSTANCE ShellExecuteA(HWND, LPCSTR operation, LPCSTR file, LPCSTR parameters, LPCSTR directory, INT showCmd)
{
  // The hook takes over before any check, with null texts turned into empty ones, and its result
  // is returned unchanged.
  if (const TShellExecuteHook hook = Get(&THooks::Shell)) {
    auto text = [](LPCSTR s) { return s ? AnsiString(s) : AnsiString(); };
    return hook({text(operation), text(file), text(parameters), text(directory), showCmd});
  }
  if (operation && *operation && !SameText(operation, "open")) return ShellResult(SE_ERR_NOASSOC);
  if (!file || !*file) return ShellResult(SE_ERR_FNF);
  const AnsiString name = file;

  QUrl url;
  if (LooksLikeUrl(name, url)) return ShellResult(OpenUrl(url) ? kShellDone : SE_ERR_NOASSOC);

  fs::path path = Absolute(MapPath(name));
  // Tried only when the exact name is missing, so an existing "tool.exe" wins over "tool".
  if (!Exists(path) && AnsiSameText(ExtractFileExt(name), ".exe")) {
    const fs::path bare = Absolute(MapPath(name.substr(0, name.size() - 4)));
    if (Exists(bare)) path = bare;
  }
  std::error_code ec;
  // An existing parent folder means that only the file is missing; otherwise the path itself is
  // reported as wrong.
  if (!Exists(path)) return ShellResult(fs::is_directory(path.parent_path(), ec) ? SE_ERR_FNF : SE_ERR_PNF);
  const QString nativePath = QString::fromStdString(path.string());
  // Folders are tested first because access() also grants X_OK on a folder that may be searched,
  // which would send it on towards being started.
  if (fs::is_directory(path, ec) || access(path.c_str(), X_OK) != 0)
    return ShellResult(OpenUrl(QUrl::fromLocalFile(nativePath)) ? kShellDone : SE_ERR_NOASSOC);
  // What remains has execute permission but may still be, say, a device or a pipe; only regular
  // files are started.
  if (!fs::is_regular_file(path, ec)) return ShellResult(SE_ERR_ACCESSDENIED);

  fs::path workDir = directory && *directory ? Absolute(MapPath(directory)) : fs::current_path(ec);
  // Also catches a failed current_path(), which yields an empty path.
  if (!fs::is_directory(workDir, ec)) return ShellResult(SE_ERR_PNF);

  QStringList args;
  for (const AnsiString& a : SplitCommandLine(parameters ? parameters : "")) args << ToQString(a);
  // The program by its absolute path, with its arguments as a list: no shell and no search
  // of PATH is involved, so nothing in a name can change what runs.
  QProcess process;
  process.setProgram(nativePath);
  process.setArguments(args);
  process.setWorkingDirectory(QString::fromStdString(workDir.string()));
  // Success means that the program was started, not how it ends; being detached, it outlives the
  // local `process` object.
  if (!process.startDetached()) return ShellResult(ERROR_BAD_FORMAT);
  return ShellResult(kShellDone);
}

// ---- Modules -----------------------------------------------------------------------------

DWORD GetModuleFileNameA(HMODULE module, LPSTR fileName, DWORD size)
{
  if (module || !fileName || size == 0) return 0;
  const AnsiString path = ParamStr(0);
  // Strictly less, to leave room for the terminator: a path of 10 characters needs a size of at
  // least 11.
  if (path.size() < size) {
    std::memcpy(fileName, path.c_str(), path.size() + 1);
    return static_cast<DWORD>(path.size());
  }
  // With size 8, seven characters and the terminator are written and 8 is returned, which tells
  // the caller that the path was cut.
  std::memcpy(fileName, path.data(), size - 1);
  fileName[size - 1] = '\0';
  return size;
}
