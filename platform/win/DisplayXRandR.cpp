// Display modes of an X display through XRandR 1.3: the modes of the primary output (or the
// first active one), switched on its CRTC. The screen is resized with the CRTC so that the
// desktop is as big as the mode, and both are put back as they were.
//
// This is the only source file of the layer that includes the X11 headers: they define None,
// Bool, Status, Success and more as macros, so they come last and nothing of ours follows them
// but this file's own code.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <sstream>
#include <string>
#include <vector>

#include "DisplayBackend.h"

#include <X11/Xlib.h>
#include <X11/extensions/Xrandr.h>

namespace {

// X errors arrive asynchronously; while a change is made they are caught here instead of
// ending the program (Xlib's default handler exits).
bool gXError = false;

int CatchXError(Display*, XErrorEvent*)
{
  gXError = true;
  return 0;
}

class TErrorTrap {
public:
  explicit TErrorTrap(Display* dpy) : FDpy(dpy)
  {
    XSync(FDpy, False);
    gXError = false;
    FOld = XSetErrorHandler(CatchXError);
  }
  ~TErrorTrap()
  {
    XSync(FDpy, False);
    XSetErrorHandler(FOld);
  }
  TErrorTrap(const TErrorTrap&) = delete;
  TErrorTrap& operator=(const TErrorTrap&) = delete;
  // True when nothing failed so far.
  bool Ok()
  {
    XSync(FDpy, False);
    return !gXError;
  }

private:
  Display* FDpy;
  XErrorHandler FOld;
};

DWORD RateOf(const XRRModeInfo& m)
{
  if (m.hTotal == 0 || m.vTotal == 0) return 0;
  double lines = static_cast<double>(m.hTotal) * static_cast<double>(m.vTotal);
  if (m.modeFlags & RR_DoubleScan) lines *= 2;
  if (m.modeFlags & RR_Interlace) lines /= 2;
  return static_cast<DWORD>(std::lround(static_cast<double>(m.dotClock) / lines));
}

bool Sideways(Rotation r) { return (r & (RR_Rotate_90 | RR_Rotate_270)) != 0; }

const XRRModeInfo* FindModeInfo(const XRRScreenResources* res, RRMode id)
{
  for (int i = 0; i < res->nmode; ++i)
    if (res->modes[i].id == id) return &res->modes[i];
  return nullptr;
}

// What the server says now: resources, the output used and its CRTC.
struct TSnapshot {
  XRRScreenResources* Res = nullptr;
  XRRCrtcInfo* Crtc = nullptr;
  RRCrtc CrtcId = 0;
  RROutput Output = 0;
  struct TEntry {
    TDisplayMode Mode;
    RRMode Id;
  };
  std::vector<TEntry> Entries;
  std::string OutputName;

  TSnapshot() = default;
  TSnapshot(const TSnapshot&) = delete;
  TSnapshot& operator=(const TSnapshot&) = delete;
  ~TSnapshot()
  {
    if (Crtc) XRRFreeCrtcInfo(Crtc);
    if (Res) XRRFreeScreenResources(Res);
  }
};

class TXRandRSource final : public TDisplaySource {
public:
  TXRandRSource(Display* dpy) : FDpy(dpy)
  {
    FRoot = DefaultRootWindow(dpy);
    const int screen = DefaultScreen(dpy);
    FDepth = static_cast<DWORD>(DefaultDepth(dpy, screen));
    const int w = DisplayWidth(dpy, screen), h = DisplayHeight(dpy, screen);
    FMmPerPixelX = w > 0 ? static_cast<double>(DisplayWidthMM(dpy, screen)) / w : 0;
    FMmPerPixelY = h > 0 ? static_cast<double>(DisplayHeightMM(dpy, screen)) / h : 0;
  }

  ~TXRandRSource() override
  {
    Restore();
    XCloseDisplay(FDpy);
  }

  bool Read(TSnapshot& s)
  {
    s.Res = XRRGetScreenResourcesCurrent(FDpy, FRoot);
    if (!s.Res) return false;
    std::vector<RROutput> order;
    const RROutput primary = XRRGetOutputPrimary(FDpy, FRoot);
    if (primary) order.push_back(primary);
    for (int i = 0; i < s.Res->noutput; ++i)
      if (s.Res->outputs[i] != primary) order.push_back(s.Res->outputs[i]);
    for (RROutput out : order) {
      XRROutputInfo* info = XRRGetOutputInfo(FDpy, s.Res, out);
      if (!info) continue;
      if (info->connection == RR_Connected && info->crtc) {
        s.CrtcId = info->crtc;
        s.Output = out;
        s.Crtc = XRRGetCrtcInfo(FDpy, s.Res, info->crtc);
        s.OutputName.assign(info->name, static_cast<std::size_t>(std::max(0, info->nameLen)));
        const bool sideways = s.Crtc && Sideways(s.Crtc->rotation);
        for (int k = 0; k < info->nmode; ++k) {
          const XRRModeInfo* mi = FindModeInfo(s.Res, info->modes[k]);
          if (!mi) continue;
          TDisplayMode m{sideways ? mi->height : mi->width, sideways ? mi->width : mi->height, FDepth, RateOf(*mi)};
          // Timings that differ only in ways the game cannot ask for are one mode.
          const bool seen = std::any_of(s.Entries.begin(), s.Entries.end(),
                                        [&](const TSnapshot::TEntry& e) { return e.Mode == m; });
          if (!seen) s.Entries.push_back({m, mi->id});
        }
        XRRFreeOutputInfo(info);
        return s.Crtc != nullptr;
      }
      XRRFreeOutputInfo(info);
    }
    return false;
  }

  std::vector<TDisplayMode> Modes() override
  {
    TSnapshot s;
    std::vector<TDisplayMode> modes;
    if (!Read(s)) return modes;
    for (const auto& e : s.Entries) modes.push_back(e.Mode);
    return modes;
  }

  bool Current(TDisplayMode& mode) override
  {
    TSnapshot s;
    return Read(s) && ModeOfCrtc(s, mode);
  }

  bool Desktop(TDisplayMode& mode) override
  {
    if (FSaved.Valid) {
      mode = FSaved.Shown;
      return true;
    }
    return Current(mode);
  }

  bool SwitchTo(const TDisplayMode& mode) override
  {
    TSnapshot s;
    if (!Read(s)) return false;
    const auto it = std::find_if(s.Entries.begin(), s.Entries.end(),
                                 [&](const TSnapshot::TEntry& e) { return e.Mode == mode; });
    if (it == s.Entries.end()) return false;
    if (s.Crtc->mode == it->Id) return true;
    if (!FSaved.Valid && !Capture(s, FSaved)) return false;
    // The desktop becomes just big enough for every active CRTC with this one's new size.
    int needW = s.Crtc->x + static_cast<int>(mode.Width);
    int needH = s.Crtc->y + static_cast<int>(mode.Height);
    for (int i = 0; i < s.Res->ncrtc; ++i) {
      if (s.Res->crtcs[i] == s.CrtcId) continue;
      XRRCrtcInfo* other = XRRGetCrtcInfo(FDpy, s.Res, s.Res->crtcs[i]);
      if (!other) continue;
      if (other->mode) {
        needW = std::max(needW, other->x + static_cast<int>(other->width));
        needH = std::max(needH, other->y + static_cast<int>(other->height));
      }
      XRRFreeCrtcInfo(other);
    }
    std::vector<RROutput> outputs(s.Crtc->outputs, s.Crtc->outputs + s.Crtc->noutput);
    return Apply(s, s.CrtcId, it->Id, s.Crtc->x, s.Crtc->y, s.Crtc->rotation, outputs, needW, needH);
  }

  bool AddMode(DWORD width, DWORD height, DWORD rate) override
  {
    TSnapshot s;
    if (!Read(s) || width == 0 || height == 0) return false;
    std::string name = std::to_string(width) + "x" + std::to_string(height) + "_" + std::to_string(rate);
    XRRModeInfo info{};
    info.width = width;
    info.height = height;
    info.hTotal = width + 160;
    info.vTotal = height + 45;
    info.dotClock = static_cast<unsigned long>(rate) * info.hTotal * info.vTotal;
    info.name = name.data();
    info.nameLength = static_cast<unsigned int>(name.size());
    TErrorTrap trap(FDpy);
    const RRMode id = XRRCreateMode(FDpy, FRoot, &info);
    if (!trap.Ok() || !id) return false;
    XRRAddOutputMode(FDpy, s.Output, id);
    return trap.Ok();
  }

  bool Restore() override
  {
    if (!FSaved.Valid) return true;
    TSnapshot s;
    if (!Read(s)) return false;
    const bool ok = Apply(s, FSaved.CrtcId, FSaved.Mode, FSaved.X, FSaved.Y, FSaved.Rot, FSaved.Outputs,
                          FSaved.ScreenW, FSaved.ScreenH);
    if (ok) FSaved.Valid = false;
    return ok;
  }

  std::string SavedDesktop(bool orCurrent) override
  {
    TSaved saved = FSaved;
    if (!saved.Valid) {
      TSnapshot s;
      if (!orCurrent || !Read(s) || !Capture(s, saved)) return {};
    }
    std::string line = DisplayString(FDpy);
    for (unsigned long v : {static_cast<unsigned long>(saved.CrtcId), static_cast<unsigned long>(saved.Mode),
                            static_cast<unsigned long>(saved.X), static_cast<unsigned long>(saved.Y),
                            static_cast<unsigned long>(saved.Rot), static_cast<unsigned long>(saved.ScreenW),
                            static_cast<unsigned long>(saved.ScreenH), static_cast<unsigned long>(saved.Outputs.size())})
      line += " " + std::to_string(v);
    for (RROutput o : saved.Outputs) line += " " + std::to_string(static_cast<unsigned long>(o));
    return line;
  }

  // Takes over a configuration that SavedDesktop of another connection described, as if this
  // source had switched away from it; false when the line is not one.
  bool Adopt(const std::string& fields)
  {
    std::istringstream in(fields);
    unsigned long crtc = 0, mode = 0, rot = 0, count = 0;
    long x = 0, y = 0;
    int w = 0, h = 0;
    if (!(in >> crtc >> mode >> x >> y >> rot >> w >> h >> count) || count > 64) return false;
    TSaved saved;
    for (unsigned long i = 0; i < count; ++i) {
      unsigned long o = 0;
      if (!(in >> o)) return false;
      saved.Outputs.push_back(static_cast<RROutput>(o));
    }
    saved.Valid = true;
    saved.CrtcId = static_cast<RRCrtc>(crtc);
    saved.Mode = static_cast<RRMode>(mode);
    saved.X = static_cast<int>(x);
    saved.Y = static_cast<int>(y);
    saved.Rot = static_cast<Rotation>(rot);
    saved.ScreenW = w;
    saved.ScreenH = h;
    FSaved = saved;
    return true;
  }

  // True when the display shows the remembered configuration already.
  bool ShowsSaved()
  {
    TSnapshot s;
    if (!FSaved.Valid || !Read(s) || s.CrtcId != FSaved.CrtcId) return false;
    int w = 0, h = 0;
    RootSize(w, h);
    return s.Crtc->mode == FSaved.Mode && s.Crtc->x == FSaved.X && s.Crtc->y == FSaved.Y &&
           s.Crtc->rotation == FSaved.Rot && w == FSaved.ScreenW && h == FSaved.ScreenH;
  }

  void Forget() { FSaved.Valid = false; }

private:
  struct TSaved;
  // The configuration of the snapshot's CRTC and the screen's size, to come back to.
  bool Capture(const TSnapshot& s, TSaved& saved)
  {
    TDisplayMode shown;
    if (!ModeOfCrtc(s, shown)) return false;
    saved.Valid = true;
    saved.Shown = shown;
    saved.CrtcId = s.CrtcId;
    saved.Mode = s.Crtc->mode;
    saved.X = s.Crtc->x;
    saved.Y = s.Crtc->y;
    saved.Rot = s.Crtc->rotation;
    saved.Outputs.assign(s.Crtc->outputs, s.Crtc->outputs + s.Crtc->noutput);
    RootSize(saved.ScreenW, saved.ScreenH);
    return true;
  }

  bool ModeOfCrtc(const TSnapshot& s, TDisplayMode& mode) const
  {
    const XRRModeInfo* mi = s.Crtc ? FindModeInfo(s.Res, s.Crtc->mode) : nullptr;
    if (!mi) return false;
    const bool sideways = Sideways(s.Crtc->rotation);
    mode = TDisplayMode{sideways ? mi->height : mi->width, sideways ? mi->width : mi->height, FDepth, RateOf(*mi)};
    return true;
  }

  void RootSize(int& w, int& h)
  {
    Window root;
    int x, y;
    unsigned int uw = 0, uh = 0, border, depth;
    XGetGeometry(FDpy, FRoot, &root, &x, &y, &uw, &uh, &border, &depth);
    w = static_cast<int>(uw);
    h = static_cast<int>(uh);
  }

  void SetScreenSize(int w, int h)
  {
    XRRSetScreenSize(FDpy, FRoot, w, h, static_cast<int>(std::lround(w * FMmPerPixelX)),
                     static_cast<int>(std::lround(h * FMmPerPixelY)));
  }

  // Sets the CRTC and gives the screen the size `screenW` x `screenH`: grown before the CRTC
  // when it must hold a bigger mode, shrunk after it.
  bool Apply(const TSnapshot& s, RRCrtc crtc, RRMode mode, int x, int y, Rotation rot,
             std::vector<RROutput> outputs, int screenW, int screenH)
  {
    int minW = 0, minH = 0, maxW = 0, maxH = 0;
    if (XRRGetScreenSizeRange(FDpy, FRoot, &minW, &minH, &maxW, &maxH)) {
      screenW = std::clamp(screenW, minW, std::max(minW, maxW));
      screenH = std::clamp(screenH, minH, std::max(minH, maxH));
    }
    int curW = 0, curH = 0;
    RootSize(curW, curH);
    XGrabServer(FDpy);
    bool ok;
    {
      TErrorTrap trap(FDpy);
      const int bigW = std::max(curW, screenW), bigH = std::max(curH, screenH);
      if (bigW != curW || bigH != curH) SetScreenSize(bigW, bigH);
      const int status = XRRSetCrtcConfig(FDpy, s.Res, crtc, CurrentTime, x, y, mode, rot, outputs.data(),
                                          static_cast<int>(outputs.size()));
      ok = status == RRSetConfigSuccess && trap.Ok();
      if (ok && (bigW != screenW || bigH != screenH)) SetScreenSize(screenW, screenH);
      ok = trap.Ok() && ok;
    }
    XUngrabServer(FDpy);
    XFlush(FDpy);
    return ok;
  }

  struct TSaved {
    bool Valid = false;
    TDisplayMode Shown;
    RRCrtc CrtcId = 0;
    RRMode Mode = 0;
    int X = 0, Y = 0;
    Rotation Rot = RR_Rotate_0;
    std::vector<RROutput> Outputs;
    int ScreenW = 0, ScreenH = 0;
  };

  Display* FDpy;
  Window FRoot;
  DWORD FDepth;
  double FMmPerPixelX, FMmPerPixelY;
  TSaved FSaved;
};

}  // namespace

std::unique_ptr<TDisplaySource> OpenXRandRSource(const std::string& displayName, std::string* why)
{
  auto fail = [&](const char* reason) {
    if (why) *why = reason;
    return std::unique_ptr<TDisplaySource>();
  };
  Display* dpy = XOpenDisplay(displayName.empty() ? nullptr : displayName.c_str());
  if (!dpy) return fail("cannot open the X display");
  int eventBase = 0, errorBase = 0, major = 0, minor = 0;
  if (!XRRQueryExtension(dpy, &eventBase, &errorBase) || !XRRQueryVersion(dpy, &major, &minor) ||
      major < 1 || (major == 1 && minor < 3)) {
    XCloseDisplay(dpy);
    return fail("the X display has no XRandR 1.3");
  }
  auto source = std::make_unique<TXRandRSource>(dpy);  // owns the connection from here on
  TSnapshot s;
  if (!source->Read(s)) return fail("the X display has no active output");
  // XWayland only pretends to switch, for full-screen windows of its own choosing.
  if (s.OutputName.rfind("XWAYLAND", 0) == 0) return fail("XWayland cannot switch modes");
  return source;
}

bool RestoreSavedDesktop(const std::string& saved)
{
  const std::size_t blank = saved.find(' ');
  if (blank == std::string::npos) return false;
  Display* dpy = XOpenDisplay(saved.substr(0, blank).c_str());
  if (!dpy) return false;
  TXRandRSource source(dpy);  // owns the connection
  if (!source.Adopt(saved.substr(blank + 1))) {
    source.Forget();
    return false;
  }
  if (source.ShowsSaved()) {
    source.Forget();
    return true;
  }
  const bool ok = source.Restore();
  source.Forget();  // one attempt: the destructor tries no second one
  return ok;
}
