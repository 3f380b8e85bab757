// Layer-internal: what the forms, the application and the screen ask of the toolkit, in the
// layer's own types. Forms.cpp holds their rules (closing, modal results, the forms' and the
// application's bookkeeping, focus, activation, the main form, exceptions); FormsQt.cpp is
// the binding behind this seam (the forms' top-level windows, the event loops, the toolkit's
// application object, the screen and the application's cursor).
#pragma once

#include <functional>
#include <memory>

#include "Forms.h"

// A loop of the toolkit's events, run by a modal form or by the application.
struct TModalLoop {
  virtual ~TModalLoop() = default;
  TModalLoop() = default;
  TModalLoop(const TModalLoop&) = delete;
  TModalLoop& operator=(const TModalLoop&) = delete;

  static std::unique_ptr<TModalLoop> Make();

  // Handles events until Quit (`dialog`: as the toolkit runs a modal dialog's loop).
  virtual void Exec(bool dialog) = 0;
  virtual void Quit() = 0;
};

// ---- A form's top-level window ----

// Gives the window the frame and stacking that the border style and form style ask for; a
// shown window shows again with them.
void ApplyFormWindowFlags(TCustomForm* form, TFormBorderStyle border, TFormStyle style);
void SetFormWindowTitle(TCustomForm* form, const AnsiString& text);
void ShowFormWindow(TCustomForm* form);
void HideFormWindow(TCustomForm* form);
// Shows a minimized or maximized window at its normal size.
void ShowFormWindowNormal(TCustomForm* form);
// Brings the window to the front where the platform stacks windows; `activate` makes it the
// active window too.
void RaiseFormWindow(TCustomForm* form, bool activate);
TWindowState FormWindowState(const TCustomForm* form);
void SetFormWindowState(TCustomForm* form, TWindowState state);
// Whether the window blocks the application's other windows.
void SetFormWindowModal(TCustomForm* form, bool modal);
// Puts the keyboard focus on a control's window (the toolkit gives it only to the active
// window).
void FocusControlWindow(TWinControl* control);
// What makes the window active now (the active modal window first, else the active window,
// else `fallback`'s) the active one again later, if it is still shown then.
std::function<void()> ActiveWindowRestorer(TCustomForm* fallback);

// ---- The application ----

// Runs `f` from the event loop, after the event being handled.
void RunLater(std::function<void()> f);
// Handles the events that are waiting (`wait`: waits for one first).
void ProcessToolkitEvents(bool wait);
// Makes the toolkit's application object, with the program's name, when there is none yet.
void MakeToolkitApplication();
// After the application's first run: at exit its forms go, then the toolkit's application
// object if the layer made it.
void FreeFormsAtExit();
// Sends CM_SYSCOLORCHANGE to every form (the system colours changed).
void BroadcastSysColorChange();

// ---- The screen ----

int PrimaryScreenWidth();
int PrimaryScreenHeight();
// Whether there is a toolkit application that shows windows (and so cursors).
bool HasGuiApplication();
// Shows the cursor of the id over the whole application (the arrow when the table has none),
// and takes away the one shown before.
void SetOverrideCursor(TCursor id);
void RestoreOverrideCursor();
// Every control takes its cursor from the table again.
void UpdateAllCursors();
