// Layer-internal: what the display-mode functions need of a display that can switch modes.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "Windows.h"

struct TDisplayMode {
  DWORD Width = 0;
  DWORD Height = 0;
  DWORD Bits = 0;
  DWORD Rate = 0;  // Hz; 0 when the display does not tell
  friend bool operator==(const TDisplayMode&, const TDisplayMode&) = default;
};

class TDisplaySource {
public:
  virtual ~TDisplaySource() = default;
  // The modes, read afresh, each once, in the display's order.
  virtual std::vector<TDisplayMode> Modes() = 0;
  virtual bool Current(TDisplayMode& mode) = 0;
  // The mode to return to: the one in use before the first switch, or the current one.
  virtual bool Desktop(TDisplayMode& mode) = 0;
  // Switches to one of Modes(); the first switch remembers the desktop mode.
  virtual bool SwitchTo(const TDisplayMode& mode) = 0;
  // Back to the remembered desktop mode; true when there is nothing to undo.
  virtual bool Restore() = 0;
  // Offers one more mode (a test's way to make a virtual display switch); false when the
  // display cannot take it.
  virtual bool AddMode(DWORD, DWORD, DWORD) { return false; }
  // The desktop configuration to give back, as one line of text that RestoreSavedDesktop can
  // apply from another process: the one remembered at the first switch; with `orCurrent`,
  // the one in use when nothing is switched yet. Empty when there is nothing to give back.
  virtual std::string SavedDesktop(bool orCurrent) { return {}; }
};

// Puts back a configuration that SavedDesktop described, on its own connection to the
// display named in it; true when it is in place (also when it already was).
bool RestoreSavedDesktop(const std::string& saved);

// XRandR on the X display `displayName` (empty: $DISPLAY). Null, with `why` set, when the
// display cannot be opened, lacks XRandR 1.3, is an XWayland server or has no active output.
// The source restores the desktop mode when destroyed.
std::unique_ptr<TDisplaySource> OpenXRandRSource(const std::string& displayName, std::string* why);
