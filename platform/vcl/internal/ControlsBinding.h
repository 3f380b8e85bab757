// Layer-internal: what the class library's controls ask of the toolkit binding, in the
// layer's own types. Controls.cpp holds the rules of TControl and TWinControl (messages,
// bounds, focus, tab order, alignment) and reaches the widgets only through this seam;
// ControlsQt.cpp is the binding behind it (widgets, surfaces, event delivery, composition).
#pragma once

#include <exception>
#include <functional>
#include <memory>
#include <vector>

#include "Controls.h"
#include "LayerAccess.h"
#include "ScopeExit.h"

// The binding of one control. TControlImpl (ControlsQt.h) is the whole of it; this part is
// what the class library reads and calls.
struct TControlBinding {
  explicit TControlBinding(TControl* control) : Control(control) {}
  virtual ~TControlBinding() = default;
  TControlBinding(const TControlBinding&) = delete;
  TControlBinding& operator=(const TControlBinding&) = delete;

  // The binding of a new control: its widget is made hidden and without a parent.
  static std::unique_ptr<TControlBinding> Make(TControl* control);

  TControl* Control;
  bool Windowed = false;
  bool IsForm = false;
  bool NeedsPaint = true;
  bool Painting = false;
  // Windowed controls only.
  bool HandleCreated = false;
  HCURSOR ClassCursor = nullptr;
  bool ClassCursorKnown = false;

  // Makes the control a windowed one (it then paints the whole of its window).
  virtual void MakeWindowed() = 0;
  // The windowed control is going: the Windows layer no longer finds it by its handle.
  virtual void WindowGone() = 0;
  virtual void Invalidate() = 0;
  // Repaints now unless already painting; exceptions go on to the caller.
  virtual void PaintNow() = 0;
  virtual void UpdateCursor() = 0;
  virtual void ApplyGeometry() = 0;
  virtual void ApplyVisible() = 0;
  virtual void ApplyEnabled() = 0;
  virtual void SetToolTip(const AnsiString& text) = 0;
  // Clears what was drawn on the window through GetDC in the rectangle.
  virtual void ClearOverlay(const TRect& rect) = 0;
  // Puts the control's widget on the parent's (null: takes it off and hides it).
  virtual void SetParentWidget(TControlBinding* parent) = 0;
  // Stacks the children's widgets: the windowless ones, the overlay, the windowed ones.
  virtual void Restack(const std::vector<TControl*>& windowless, const std::vector<TControl*>& windowed) = 0;
  // The screen position of the client area's top-left corner.
  virtual TPoint ScreenOrigin() const = 0;
  // A form's window is on screen.
  virtual bool WindowShown() const = 0;
  // The keyboard focus is on the control's widget or its client widget.
  virtual bool HasFocus() const = 0;
  virtual bool MouseCaptured() const = 0;
  virtual void SetMouseCapture(bool value) = 0;
  // The default handling of a key message that an embedded client widget waits for (see
  // EmbedClientWidget); true when the message was taken.
  virtual bool RelayKey(const TMessage& m) = 0;
  // The context of the control's own surface.
  virtual HDC__* SurfaceDC() = 0;
};

// Runs code of the game from an event; an exception goes to the application's handler.
void SafeCall(const std::function<void()>& f);
// Hands an exception to Application->HandleException, now or from the event loop.
void ReportException(std::exception_ptr e, bool deferred);
// Makes the windows of a windowed control and of its visible windowed descendants.
void CreateShowingHandles(TWinControl* control);
// The context of a control's own surface (its paint draws there).
HDC__* SurfaceDCOf(TControl* control);
// The shift state of the modifiers (and buttons) held now.
TShiftState CurrentShiftState();
// Forgets a control that is going as the one under the pointer, holding or pressing the mouse.
void CancelMouseTracking(TControl* control);

// Runs one paint with the canvas on the paint message's context (or `own`), and detaches it
// again whatever the paint does.
template <class F>
void PaintOnCanvas(TCanvas* canvas, HDC__* own, const TMessage& m, F&& paint)
{
  auto* dc = reinterpret_cast<HDC__*>(m.WParam);
  ScopeExit detach([canvas] { canvas->SetHandle(nullptr); });
  canvas->SetHandle(dc ? dc : own);
  paint();
}
