// EnumDisplaySettingsA/ChangeDisplaySettingsA over one of three backends: XRandR on an X
// display, a presented 800x600 mode where the display cannot switch, or a script for tests.
#include "DisplayModes.h"

#include <QByteArray>
#include <QDeadlineTimer>
#include <QGuiApplication>
#include <QScreen>
#include <QString>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <optional>
#include <strings.h>

#include "DesktopWatch.h"
#include "DisplayBackend.h"

namespace {

constexpr DWORD kAllFields = DM_BITSPERPEL | DM_PELSWIDTH | DM_PELSHEIGHT | DM_DISPLAYFLAGS | DM_DISPLAYFREQUENCY;
constexpr WORD kSpecVersion = 0x0401;

// Where the display cannot switch, the game gets the one mode it asks for and plays in
// windows of that size.
class TWindowSource final : public TDisplaySource {
public:
  std::vector<TDisplayMode> Modes() override { return {kMode}; }
  bool Current(TDisplayMode& mode) override
  {
    mode = kMode;
    return true;
  }
  bool Desktop(TDisplayMode& mode) override { return Current(mode); }
  bool SwitchTo(const TDisplayMode&) override { return true; }
  bool Restore() override { return true; }

private:
  static constexpr TDisplayMode kMode{800, 600, 32, 60};
};

TDisplayMode ModeOf(const DEVMODEA& dm)
{
  return TDisplayMode{dm.dmPelsWidth, dm.dmPelsHeight, dm.dmBitsPerPel, dm.dmDisplayFrequency};
}

// The mode a request stands for: the fields it names, the current mode's values for the
// rest. A depth of 0 and a rate of 0 or 1 stand for "any".
struct TRequest {
  DWORD Width, Height;
  std::optional<DWORD> Bits, Rate;
};

TRequest RequestOf(const DEVMODEA& dm, const TDisplayMode& current)
{
  TRequest r{current.Width, current.Height, std::nullopt, std::nullopt};
  if (dm.dmFields & DM_PELSWIDTH) r.Width = dm.dmPelsWidth;
  if (dm.dmFields & DM_PELSHEIGHT) r.Height = dm.dmPelsHeight;
  if ((dm.dmFields & DM_BITSPERPEL) && dm.dmBitsPerPel != 0) r.Bits = dm.dmBitsPerPel;
  if ((dm.dmFields & DM_DISPLAYFREQUENCY) && dm.dmDisplayFrequency > 1) r.Rate = dm.dmDisplayFrequency;
  return r;
}

bool Matches(const TDisplayMode& m, const TRequest& r)
{
  return m.Width == r.Width && m.Height == r.Height && (!r.Bits || m.Bits == *r.Bits) &&
         (!r.Rate || m.Rate == *r.Rate);
}

// The mode to switch to for a request: the current one when it fits, else the first that
// does in the display's order.
std::optional<TDisplayMode> Choose(const std::vector<TDisplayMode>& modes, const TRequest& r,
                                   const std::optional<TDisplayMode>& current)
{
  if (current && Matches(*current, r)) return current;
  for (const TDisplayMode& m : modes)
    if (Matches(m, r)) return m;
  return std::nullopt;
}

void Fill(DEVMODEA& dm, const TDisplayMode& m)
{
  const WORD size = dm.dmSize;
  const WORD extra = dm.dmDriverExtra;
  std::memset(&dm, 0, sizeof dm);
  dm.dmSize = size;
  dm.dmDriverExtra = extra;
  dm.dmSpecVersion = kSpecVersion;
  dm.dmFields = kAllFields;
  dm.dmBitsPerPel = m.Bits;
  dm.dmPelsWidth = m.Width;
  dm.dmPelsHeight = m.Height;
  dm.dmDisplayFrequency = m.Rate;
}

struct TScript {
  std::vector<DEVMODEA> Modes;
  TDisplayChangeDecider Decide;
  DEVMODEA Desktop{};
  DEVMODEA Current{};
  std::vector<TDisplayChangeCall> Log;
};

struct TState {
  std::optional<TDisplayBackend> Kind;
  std::unique_ptr<TDisplaySource> Source;  // XRandR or Window
  TScript Script;
  // The XRandR source, when destroyed here at exit, gives the desktop its mode back.
};

TState& State()
{
  static TState s;
  return s;
}

bool EnvIs(const char* name, const char* value)
{
  const char* v = std::getenv(name);
  return v && strcasecmp(v, value) == 0;
}

bool DisplayCannotSwitch()
{
  if (EnvIs("TAZMERIN_DISPLAY", "window")) return true;
  QString platform;
  if (qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
    platform = QGuiApplication::platformName();
  else
    platform = QString::fromLocal8Bit(qgetenv("QT_QPA_PLATFORM")).section(':', 0, 0);
  if (!platform.isEmpty() && platform != QLatin1String("xcb")) return true;
  if (EnvIs("XDG_SESSION_TYPE", "wayland") || std::getenv("WAYLAND_DISPLAY")) return true;
  const char* display = std::getenv("DISPLAY");
  return !display || !*display;
}

// Gives the desktop its mode back and closes the source; the watcher is told what is left.
void CloseSource()
{
  TState& s = State();
  if (!s.Source) return;
  s.Source->Restore();
  WatchDesktop(s.Source->SavedDesktop(false));
  s.Source.reset();
}

void Install(TDisplayBackend kind, std::unique_ptr<TDisplaySource> source)
{
  TState& s = State();
  CloseSource();
  s.Source = std::move(source);
  s.Kind = kind;
}

void ChooseBackend()
{
  TState& s = State();
  if (s.Kind) return;
  if (!DisplayCannotSwitch()) {
    std::string why;
    if (auto x = OpenXRandRSource("", &why)) {
      Install(TDisplayBackend::XRandR, std::move(x));
      return;
    }
  }
  Install(TDisplayBackend::Window, std::make_unique<TWindowSource>());
}

// The script's own answer when the test gives no decider: like a real display.
LONG ScriptDefault(const TScript& script, const DEVMODEA* dm)
{
  if (!dm) return DISP_CHANGE_SUCCESSFUL;
  std::vector<TDisplayMode> modes;
  for (const DEVMODEA& m : script.Modes) modes.push_back(ModeOf(m));
  return Choose(modes, RequestOf(*dm, ModeOf(script.Current)), std::nullopt) ? DISP_CHANGE_SUCCESSFUL
                                                                             : DISP_CHANGE_BADMODE;
}

LONG ScriptChange(TScript& script, const DEVMODEA* dm, DWORD flags)
{
  TDisplayChangeCall call;
  call.HasMode = dm != nullptr;
  if (dm) call.Mode = *dm;
  call.Flags = flags;
  // The decider may enumerate or change modes itself; the log entry is added afterwards.
  const LONG result = script.Decide ? script.Decide(dm, flags) : ScriptDefault(script, dm);
  call.Result = result;
  if (result == DISP_CHANGE_SUCCESSFUL && !(flags & CDS_TEST)) script.Current = dm ? *dm : script.Desktop;
  script.Log.push_back(call);
  return result;
}

// The toolkit learns of a new screen size from the display's notices, a moment after the
// switch. Until then a window centred on the screen would be placed for the old size, so the
// switch waits (a second at most) until the toolkit sees the size the display now has.
void AwaitToolkitScreenSize(TDisplaySource& src)
{
  // Only a toolkit showing its windows on an X display hears of its changes.
  auto* app = qobject_cast<QGuiApplication*>(QCoreApplication::instance());
  TDisplayMode now;
  if (!app || QGuiApplication::platformName() != QLatin1String("xcb") || !src.Current(now)) return;
  const QSize want(static_cast<int>(now.Width), static_cast<int>(now.Height));
  auto seen = [&] {
    for (QScreen* screen : QGuiApplication::screens())
      if (screen->geometry().size() == want) return true;
    return false;
  };
  QDeadlineTimer deadline(1000);
  while (!seen() && !deadline.hasExpired())
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents, 20);
}

}  // namespace

TDisplayBackend DisplayBackend()
{
  ChooseBackend();
  return *State().Kind;
}

void SetScriptedDisplayModes(std::vector<DEVMODEA> modes, TDisplayChangeDecider decide)
{
  Install(TDisplayBackend::Scripted, nullptr);
  TScript& script = State().Script;
  script = TScript{};
  script.Modes = std::move(modes);
  script.Decide = std::move(decide);
  if (!script.Modes.empty()) script.Desktop = script.Modes.front();
  script.Current = script.Desktop;
}

const std::vector<TDisplayChangeCall>& ScriptedDisplayChanges() { return State().Script.Log; }

bool UseXRandRDisplay(const std::string& displayName, std::string* why)
{
  CloseSource();
  if (auto x = OpenXRandRSource(displayName, why)) {
    Install(TDisplayBackend::XRandR, std::move(x));
    return true;
  }
  Install(TDisplayBackend::Window, std::make_unique<TWindowSource>());
  return false;
}

bool AddXRandRMode(DWORD width, DWORD height, DWORD rate)
{
  TState& s = State();
  return s.Kind == TDisplayBackend::XRandR && s.Source && s.Source->AddMode(width, height, rate);
}

void ResetDisplayModes()
{
  TState& s = State();
  CloseSource();
  s.Kind.reset();
  s.Script = TScript{};
}

BOOL EnumDisplaySettingsA(LPCSTR, DWORD modeNum, DEVMODEA* devMode)
{
  if (!devMode) return FALSE;
  ChooseBackend();
  TState& s = State();

  if (*s.Kind == TDisplayBackend::Scripted) {
    const DEVMODEA* m = nullptr;
    if (modeNum == ENUM_CURRENT_SETTINGS)
      m = &s.Script.Current;
    else if (modeNum == ENUM_REGISTRY_SETTINGS)
      m = &s.Script.Desktop;
    else if (modeNum < s.Script.Modes.size())
      m = &s.Script.Modes[modeNum];
    if (!m) return FALSE;
    const WORD size = devMode->dmSize;
    const WORD extra = devMode->dmDriverExtra;
    *devMode = *m;
    devMode->dmSize = size;
    devMode->dmDriverExtra = extra;
    return TRUE;
  }

  TDisplayMode mode;
  bool ok = false;
  if (modeNum == ENUM_CURRENT_SETTINGS) {
    ok = s.Source->Current(mode);
  } else if (modeNum == ENUM_REGISTRY_SETTINGS) {
    ok = s.Source->Desktop(mode);
  } else {
    const std::vector<TDisplayMode> modes = s.Source->Modes();
    ok = modeNum < modes.size();
    if (ok) mode = modes[modeNum];
  }
  if (!ok) return FALSE;
  Fill(*devMode, mode);
  return TRUE;
}

LONG ChangeDisplaySettingsA(const DEVMODEA* devMode, DWORD flags)
{
  ChooseBackend();
  TState& s = State();
  if (*s.Kind == TDisplayBackend::Scripted) return ScriptChange(s.Script, devMode, flags);

  TDisplaySource& src = *s.Source;
  if (!devMode) {
    if (flags & CDS_TEST) return DISP_CHANGE_SUCCESSFUL;
    const bool restored = src.Restore();
    WatchDesktop(src.SavedDesktop(false));
    if (restored && *s.Kind == TDisplayBackend::XRandR) AwaitToolkitScreenSize(src);
    return restored ? DISP_CHANGE_SUCCESSFUL : DISP_CHANGE_FAILED;
  }
  std::optional<TDisplayMode> current;
  TDisplayMode cur;
  if (src.Current(cur)) current = cur;
  const TRequest request = RequestOf(*devMode, current.value_or(TDisplayMode{}));
  const std::optional<TDisplayMode> target = Choose(src.Modes(), request, current);
  if (!target) return DISP_CHANGE_BADMODE;
  if (flags & CDS_TEST) return DISP_CHANGE_SUCCESSFUL;
  if (current && *target == *current) return DISP_CHANGE_SUCCESSFUL;
  // The watcher knows the desktop before the switch starts, so that even a kill in the middle
  // of it gives the desktop back.
  WatchDesktop(src.SavedDesktop(true));
  const bool switched = src.SwitchTo(*target);
  WatchDesktop(src.SavedDesktop(false));
  if (switched && *s.Kind == TDisplayBackend::XRandR) AwaitToolkitScreenSize(src);
  return switched ? DISP_CHANGE_SUCCESSFUL : DISP_CHANGE_FAILED;
}
