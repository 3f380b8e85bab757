// Layer-internal: which display-mode backend runs, and a scripted mode list for tests.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "Windows.h"

enum class TDisplayBackend {
  XRandR,    // the X display's primary output, switched for real
  Window,    // one presented 800x600 mode; the desktop is never touched
  Scripted,  // a list given by SetScriptedDisplayModes
};

// The backend in use; the first call (or the first display-mode call) chooses it:
// TAZMERIN_DISPLAY=window, a Qt platform other than xcb (offscreen, wayland...), a Wayland
// session, no X display, no XRandR 1.3 or an XWayland server all give Window; else XRandR.
TDisplayBackend DisplayBackend();

// Decides the result of one ChangeDisplaySettingsA call of the script; `mode` is null for the
// return to the desktop mode.
using TDisplayChangeDecider = std::function<LONG(const DEVMODEA* mode, DWORD flags)>;

struct TDisplayChangeCall {
  bool HasMode = false;  // false for ChangeDisplaySettingsA(nullptr, ...)
  DEVMODEA Mode{};       // the record as passed
  DWORD Flags = 0;
  LONG Result = 0;
};

// Replaces the display by a script: EnumDisplaySettingsA lists `modes` in order, exactly as
// given (the caller's dmSize and dmDriverExtra kept); ENUM_CURRENT_SETTINGS answers the first
// mode until a change succeeds, then the mode last set. Each ChangeDisplaySettingsA is decided
// by `decide`; without it a record succeeds when it matches a listed mode (as for a real
// display) and the return to the desktop always succeeds. The previous backend is closed
// first (restoring its desktop mode).
void SetScriptedDisplayModes(std::vector<DEVMODEA> modes, TDisplayChangeDecider decide = {});
// The ChangeDisplaySettingsA calls made since the script was set.
const std::vector<TDisplayChangeCall>& ScriptedDisplayChanges();

// Uses XRandR on the named X display (":5"), whatever the platform and environment say.
// False, with `why` set, when that display cannot be opened or offers no mode switching;
// the backend is then Window.
bool UseXRandRDisplay(const std::string& displayName, std::string* why = nullptr);

// Adds a mode of `width` x `height` at `rate` Hz to the output that the XRandR backend uses.
// A virtual X server offers only its own size; tests give it a second one to switch to.
// False on any other backend or when the server refuses.
bool AddXRandRMode(DWORD width, DWORD height, DWORD rate);

// Returns to the desktop mode if a mode was switched, closes the display connection and
// forgets the backend, so the next call chooses again. Also done at program exit.
void ResetDisplayModes();
