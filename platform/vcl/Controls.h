// Controls of the class library: TControl, TWinControl, TGraphicControl, TCustomControl.
//
// MAKING A CONTROL CLASS
//   A windowless control (drawn on its parent, no focus, no keys) derives from
//   TGraphicControl; a windowed one (focus, keys, child controls, a window handle) from
//   TWinControl, or from TCustomControl when it paints itself. The constructor takes the owner
//   (TComponent*), sets the defaults (ControlStyle, size...), and the creator sets Parent:
//       auto* c = new TMyControl(form);  c->SetParent(form);  c->SetBounds(8, 8, 100, 20);
//
// PAINTING
//   Every control keeps its own picture (its surface). Invalidate() marks it for repainting;
//   the layer then repaints it before it is next shown: for a windowed control it first sends
//   WM_ERASEBKGND (the default fills the client area with Brush unless csOpaque is in
//   ControlStyle), for a windowless one it clears the picture (so the parent shows through)
//   unless csOpaque; then it sends WM_PAINT, whose default handling calls Paint(). Repaint()
//   and Update() paint at once (an exception from Paint is then reported, not raised). Paint
//   draws with Canvas(), whose font, pen and brush are its own (set Canvas()->SetFont(Font())
//   to write in the control's font, as in the class library). The canvas also works OUTSIDE Paint
//   (from a mouse handler or a setter): what is drawn goes into the same picture and shows
//   at the next screen refresh, until the control is repainted. Repainting a windowed control
//   repaints its windowless children too, as their pictures lie on it.
//   Z-order: a parent's windowless controls lie under its windowed ones; later siblings of
//   each kind lie over earlier ones (BringToFront / SendToBack change that).
//
// MESSAGES
//   Perform(msg, w, l) sends a message to the control: WndProc(msg) -> Dispatch(msg) -> the
//   handler, or DefaultHandler. To handle a message, override Dispatch:
//       void TMyBox::Dispatch(TMessage& m) {
//         switch (m.Msg) {
//           case WM_SIZE: TCustomControl::Dispatch(m); UpdateRows(); return;  // "inherited" first
//           case WM_LBUTTONDBLCLK: OnMyDblClick(); return;   // swallowed: no MouseDown/DblClick
//           default: TCustomControl::Dispatch(m);
//         }
//       }
//   Override WndProc to see every message before dispatch (call the base WndProc to go on).
//   Windows delivers input as messages: mouse (WM_LBUTTONDOWN..., LParam = client x, y as two
//   signed 16-bit halves, WParam = MK_ flags), WM_MOUSEWHEEL (to the FOCUSED control; high word
//   of WParam = delta), WM_CONTEXTMENU (after a right click; LParam = screen x, y), keys
//   (WM_KEYDOWN/WM_CHAR/WM_KEYUP, to the focused windowed control), focus (WM_SETFOCUS,
//   WM_KILLFOCUS), WM_SIZE/WM_MOVE (a windowed control, after a real change of its bounds once
//   its window exists), and the CM_ notifications of Messages.h.
//   The default handlers call the virtual methods MouseDown/MouseMove/MouseUp, Click,
//   DblClick, DoMouseWheel, KeyDown/KeyPress/KeyUp, DoEnter/DoExit, Resize, and these fire
//   the On... events; an override calls the base method to keep the event.
//   The mouse is captured by the control a button was pressed on (csCaptureMouse, on by
//   default): until the release, moves and the release go to it, with client coordinates
//   that may lie outside it.
//
// EXCEPTIONS raised by code the layer calls from an event (handlers, Paint, timers) are handed
// to Application->HandleException; they never leave through the toolkit.
//
// WRAPPING A TOOLKIT EDITOR (edits, rich edits, combo boxes): derive from TWinControl and give
// the control its toolkit widget with EmbedClientWidget (ControlsQt.h, layer-internal): keys,
// focus and mouse then pass through the control's messages (key preview, OnKeyPress changing
// the typed character) before the editor sees them.
//
// OWNERSHIP: a parent frees its child controls when it is freed (before its owner frees what
// it owns); a control freed on its own leaves its parent's and its owner's lists first.
#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "ClassesComponent.h"
#include "Graphics.h"
#include "LayerKey.h"
#include "Messages.h"
#include "SystemSet.h"

class TWinControl;
class TCanvas;
struct TControlImpl;
struct TControlBinding;

// ---- Types ------------------------------------------------------------------------------------

enum TShiftStateElement { ssShift, ssAlt, ssCtrl, ssLeft, ssRight, ssMiddle, ssDouble };
using TShiftState = Set<TShiftStateElement, ssShift, ssDouble>;
enum TMouseButton { mbLeft, mbRight, mbMiddle };

using TCursor = SmallInt;
constexpr TCursor crDefault = 0;
constexpr TCursor crNone = -1;
constexpr TCursor crArrow = -2;
constexpr TCursor crCross = -3;
constexpr TCursor crIBeam = -4;
constexpr TCursor crSizeNESW = -6;
constexpr TCursor crSizeNS = -7;
constexpr TCursor crSizeNWSE = -8;
constexpr TCursor crSizeWE = -9;
constexpr TCursor crUpArrow = -10;
constexpr TCursor crHourGlass = -11;
constexpr TCursor crDrag = -12;
constexpr TCursor crNoDrop = -13;
constexpr TCursor crHSplit = -14;
constexpr TCursor crVSplit = -15;
constexpr TCursor crMultiDrag = -16;
constexpr TCursor crSQLWait = -17;
constexpr TCursor crNo = -18;
constexpr TCursor crAppStart = -19;
constexpr TCursor crHelp = -20;
constexpr TCursor crHandPoint = -21;
constexpr TCursor crSizeAll = -22;
constexpr TCursor crSize = -22;

using TModalResult = int;
constexpr TModalResult mrNone = 0;
constexpr TModalResult mrOk = 1;
constexpr TModalResult mrCancel = 2;
constexpr TModalResult mrAbort = 3;
constexpr TModalResult mrRetry = 4;
constexpr TModalResult mrIgnore = 5;
constexpr TModalResult mrYes = 6;
constexpr TModalResult mrNo = 7;
constexpr TModalResult mrAll = 8;
constexpr TModalResult mrNoToAll = 9;
constexpr TModalResult mrYesToAll = 10;

enum TAlign { alNone, alTop, alBottom, alLeft, alRight, alClient, alCustom };
enum TAnchorKind { akLeft, akTop, akRight, akBottom };
using TAnchors = Set<TAnchorKind, akLeft, akBottom>;

enum TFormBorderStyle { bsNone, bsSingle, bsSizeable, bsDialog, bsToolWindow, bsSizeToolWin };
using TBorderStyle = TFormBorderStyle;  // bsNone or bsSingle for controls

enum TControlStyleElement {
  csAcceptsControls,
  csCaptureMouse,
  csDesignInteractive,
  csClickEvents,
  csFramed,
  csSetCaption,
  csOpaque,
  csDoubleClicks,
  csFixedWidth,
  csFixedHeight,
  csNoDesignVisible,
  csReplicatable,
  csNoStdEvents,
  csDisplayDragImage,
  csReflector,
  csActionClient,
  csMenuEvents
};
using TControlStyle = Set<TControlStyleElement, csAcceptsControls, csMenuEvents>;

enum TControlStateElement {
  csLButtonDown,
  csClicked,
  csPalette,
  csReadingState,
  csAlignmentNeeded,
  csFocusing,
  csCreating,
  csPaintCopy,
  csCustomPaint,
  csDestroyingHandle,
  csDocking
};
using TControlState = Set<TControlStateElement, csLButtonDown, csDocking>;

using TMouseEvent = std::function<void(TObject* Sender, TMouseButton Button, TShiftState Shift, int X, int Y)>;
using TMouseMoveEvent = std::function<void(TObject* Sender, TShiftState Shift, int X, int Y)>;
using TKeyEvent = std::function<void(TObject* Sender, Word& Key, TShiftState Shift)>;
using TKeyPressEvent = std::function<void(TObject* Sender, char& Key)>;
using TMouseWheelEvent =
    std::function<void(TObject* Sender, TShiftState Shift, int WheelDelta, TPoint MousePos, bool& Handled)>;
using TMouseWheelUpDownEvent = std::function<void(TObject* Sender, TShiftState Shift, TPoint MousePos, bool& Handled)>;
using TContextPopupEvent = std::function<void(TObject* Sender, TPoint MousePos, bool& Handled)>;

// The window class and styles a windowed control's window is made with. CreateParams fills
// it when the window is first needed; the layer uses WindowClass.hCursor (the cursor shown
// where the control's own Cursor is crDefault; null keeps whatever the pointer showed) and
// the caption.
struct TCreateParams {
  AnsiString Caption;
  DWORD Style = 0;
  DWORD ExStyle = 0;
  int X = 0, Y = 0, Width = 0, Height = 0;
  HWND WndParent = nullptr;
  struct {
    UINT style = 0;
    HCURSOR hCursor = nullptr;
  } WindowClass;
};

// Shift state of mouse message key flags (MK_), plus Alt as held now.
TShiftState KeysToShiftState(WPARAM keys);
// The form a control sits on (the top of its parent chain when that is a form), or null.
class TCustomForm;
TCustomForm* GetParentForm(const class TControl* control);

// ---- TControl ---------------------------------------------------------------------------------

class TControl : public TComponent {
public:
  explicit TControl(TComponent* AOwner);
  ~TControl() override;

  // Messages.
  LRESULT Perform(UINT msg, WPARAM wParam = 0, LPARAM lParam = 0);
  virtual void WndProc(TMessage& message);
  virtual void Dispatch(TMessage& message);
  virtual void DefaultHandler(TMessage& message);

  TWinControl* Parent() const { return FParent; }
  virtual void SetParent(TWinControl* parent);

  int Left() const { return FLeft; }
  int Top() const { return FTop; }
  int Width() const { return FWidth; }
  int Height() const { return FHeight; }
  void SetLeft(int v) { SetBounds(v, FTop, FWidth, FHeight); }
  void SetTop(int v) { SetBounds(FLeft, v, FWidth, FHeight); }
  void SetWidth(int v) { SetBounds(FLeft, FTop, v, FHeight); }
  void SetHeight(int v) { SetBounds(FLeft, FTop, FWidth, v); }
  // Negative sizes count as 0. A real change of a windowless control repaints the places it
  // left and took and calls Resize (outside loading); a windowed control's window gets
  // WM_MOVE / WM_SIZE, whose default handling calls Resize.
  virtual void SetBounds(int left, int top, int width, int height);
  TRect BoundsRect() const { return TRect(FLeft, FTop, FLeft + FWidth, FTop + FHeight); }
  void SetBoundsRect(const TRect& r) { SetBounds(r.Left, r.Top, r.Width(), r.Height()); }
  virtual TRect ClientRect() const { return TRect(0, 0, FWidth, FHeight); }
  int ClientWidth() const { return ClientRect().Width(); }
  int ClientHeight() const { return ClientRect().Height(); }
  virtual void SetClientWidth(int w) { SetWidth(w); }
  virtual void SetClientHeight(int h) { SetHeight(h); }
  // The screen position of the client area's top-left corner.
  TPoint ClientOrigin() const;
  TPoint ScreenToClient(const TPoint& p) const;
  TPoint ClientToScreen(const TPoint& p) const;

  bool Visible() const { return FVisible; }
  // Calls VisibleChanging first (which may raise to refuse), then sends CM_VISIBLECHANGED.
  void SetVisible(bool visible);
  void Show() { SetVisible(true); }
  void Hide() { SetVisible(false); }
  // Visible, and so are all its parents up to a visible form.
  bool Showing() const;
  bool Enabled() const { return FEnabled; }
  virtual void SetEnabled(bool enabled);

  TColor Color() const { return FColor; }
  void SetColor(TColor color);
  bool ParentColor() const { return FParentColor; }
  void SetParentColor(bool value);
  TFont* Font() const { return FFont.get(); }
  void SetFont(const TFont* font);
  bool ParentFont() const { return FParentFont; }
  void SetParentFont(bool value);

  // Resolved through Screen->Cursors. crDefault shows the cursor of the window the control
  // lies on (its window class cursor).
  TCursor Cursor() const { return FCursor; }
  void SetCursor(TCursor cursor);
  // The hint is shown as a tooltip (the part before a '|') while ShowHint holds.
  const AnsiString& Hint() const { return FHint; }
  void SetHint(const AnsiString& hint);
  bool ShowHint() const { return FShowHint; }
  void SetShowHint(bool value);
  bool ParentShowHint() const { return FParentShowHint; }
  void SetParentShowHint(bool value);

  // The control's text: the caption of labels, buttons and forms, the text of edits.
  const AnsiString& Caption() const { return FText; }
  void SetCaption(const AnsiString& caption) { SetText(caption); }
  const AnsiString& Text() const { return FText; }
  virtual void SetText(const AnsiString& text);

  TControlStyle ControlStyle() const { return FControlStyle; }
  void SetControlStyle(TControlStyle style) { FControlStyle = style; }
  TControlState ControlState() const { return FControlState; }
  void SetControlState(TControlState state) { FControlState = state; }

  TAlign Align() const { return FAlign; }
  void SetAlign(TAlign align);
  TAnchors Anchors() const { return FAnchors; }
  void SetAnchors(TAnchors anchors) { FAnchors = anchors; }

  bool MouseCapture() const;
  void SetMouseCapture(bool value);

  virtual void Invalidate();
  virtual void Update();
  virtual void Repaint();
  void Refresh() { Repaint(); }
  void BringToFront();
  void SendToBack();

  virtual void Click();
  virtual void DblClick();

  void Loaded() override;

  TNotifyEvent OnClick;
  TNotifyEvent OnDblClick;
  TMouseEvent OnMouseDown;
  TMouseEvent OnMouseUp;
  TMouseMoveEvent OnMouseMove;
  TNotifyEvent OnMouseEnter;
  TNotifyEvent OnMouseLeave;
  TMouseWheelEvent OnMouseWheel;
  TMouseWheelUpDownEvent OnMouseWheelDown;
  TMouseWheelUpDownEvent OnMouseWheelUp;
  TContextPopupEvent OnContextPopup;
  TNotifyEvent OnResize;

  // The toolkit binding behind the control.
  TControlImpl* Impl(TLayerKey) const;

protected:
  virtual void MouseDown(TMouseButton button, TShiftState shift, int x, int y);
  virtual void MouseMove(TShiftState shift, int x, int y);
  virtual void MouseUp(TMouseButton button, TShiftState shift, int x, int y);
  // OnMouseWheel, then, for each whole notch (120) gathered so far, OnMouseWheelDown or
  // OnMouseWheelUp; true when a handler set Handled.
  virtual bool DoMouseWheel(TShiftState shift, int wheelDelta, TPoint mousePos);
  virtual bool DoMouseWheelDown(TShiftState shift, TPoint mousePos);
  virtual bool DoMouseWheelUp(TShiftState shift, TPoint mousePos);
  virtual void DoContextPopup(TPoint mousePos, bool& handled);
  virtual void Resize();
  // Called before Visible changes (Visible still has the old value).
  virtual void VisibleChanging() {}
  void Notification(TComponent* component, TOperation operation) override;

  // The default handlers Dispatch calls; an override of Dispatch may call them itself.
  void WMMouseDown(TMessage& m, TMouseButton button);
  void WMMouseUp(TMessage& m, TMouseButton button);
  void WMMouseDblClk(TMessage& m, TMouseButton button);
  void WMMouseMove(TMessage& m);
  void WMMouseWheel(TMessage& m);
  void WMContextMenu(TMessage& m);
  void CMEnabledChanged(TMessage& m);
  void CMVisibleChanged(TMessage& m);
  void CMColorChanged(TMessage& m);
  void CMFontChanged(TMessage& m);
  void CMParentColorChanged(TMessage& m);
  void CMParentFontChanged(TMessage& m);
  void CMParentShowHintChanged(TMessage& m);
  void CMMouseEnter(TMessage& m);
  void CMMouseLeave(TMessage& m);

  // Paints the control's picture now (erase, WM_PAINT); see PAINTING above.
  void PaintNow();

private:
  friend class TWinControl;
  friend class TCustomForm;
  friend class TControlCanvas;
  friend class TGraphicControl;
  friend class TCustomControl;
  friend struct TControlImpl;
  void FontChanged();
  void UpdateHint();

  TWinControl* FParent = nullptr;
  int FLeft = 0, FTop = 0, FWidth = 0, FHeight = 0;
  bool FVisible = true;
  bool FEnabled = true;
  TColor FColor = clWindow;
  bool FParentColor = true;
  std::unique_ptr<TFont> FFont;
  bool FParentFont = true;
  bool FFontSetting = false;
  TCursor FCursor = crDefault;
  AnsiString FHint;
  bool FShowHint = false;
  bool FParentShowHint = true;
  AnsiString FText;
  TControlStyle FControlStyle{csCaptureMouse, csClickEvents, csSetCaption, csDoubleClicks};
  TControlState FControlState;
  TAlign FAlign = alNone;
  TAnchors FAnchors{akLeft, akTop};
  int FWheelAccumulator = 0;
  std::unique_ptr<TControlBinding> FImpl;
};

// ---- TWinControl ------------------------------------------------------------------------------

class TWinControl : public TControl {
public:
  explicit TWinControl(TComponent* AOwner);
  ~TWinControl() override;

  void Dispatch(TMessage& message) override;

  // All child controls: the windowless ones first, then the windowed ones, each in z-order.
  int ControlCount() const { return static_cast<int>(FControls.size() + FWinControls.size()); }
  TControl* Controls(int index) const;
  // The child controls' insertion and removal (SetParent calls these).
  void InsertControl(TControl* control);
  void RemoveControl(TControl* control);
  bool ContainsControl(const TControl* control) const;

  // The window handle. Asking for it makes the window (and its parents') if not made yet:
  // CreateParams is read and WM_SIZE and WM_MOVE arrive. Windows are otherwise made when the
  // control first shows.
  HWND Handle();
  bool HandleAllocated() const;
  void HandleNeeded() { Handle(); }

  // Raises EInvalidOperation "Cannot focus a disabled or invisible window" when CanFocus is
  // false. On a form that is not shown yet the control becomes the form's ActiveControl.
  virtual void SetFocus();
  bool Focused() const;
  virtual bool CanFocus() const;
  int TabOrder() const;
  void SetTabOrder(int order);
  bool TabStop() const { return FTabStop; }
  void SetTabStop(bool value) { FTabStop = value; }
  // The windowed descendants in tab order (depth first).
  void GetTabOrderList(std::vector<TWinControl*>& list) const;
  // The next (or previous) control after `current` in tab order that can take the focus
  // (and is a tab stop when checkTabStop); null when none.
  TWinControl* FindNextControl(TWinControl* current, bool goForward, bool checkTabStop) const;
  void SelectNext(TWinControl* current, bool goForward, bool checkTabStop);

  TBrush* Brush() const { return FBrush.get(); }

  // Sends the message to every child control.
  void Broadcast(TMessage& message);
  void NotifyControls(UINT msg);
  // Places the aligned child controls (Align) in the client area.
  void Realign();
  void Invalidate() override;

  TNotifyEvent OnEnter;
  TNotifyEvent OnExit;
  TKeyEvent OnKeyDown;
  TKeyPressEvent OnKeyPress;
  TKeyEvent OnKeyUp;

protected:
  virtual void CreateParams(TCreateParams& params);
  // Makes the window (see Handle()).
  virtual void CreateHandle();
  virtual void KeyDown(Word& key, TShiftState shift);
  virtual void KeyPress(char& key);
  virtual void KeyUp(Word& key, TShiftState shift);
  virtual void DoEnter();
  virtual void DoExit();
  virtual void AlignControls(TControl* control, TRect& rect);
  // With KeyPreview the form sees the key first; true when the key was used up (set to 0).
  bool DoKeyDown(TMessage& m);
  bool DoKeyPress(TMessage& m);
  bool DoKeyUp(TMessage& m);

  void WMSize(TMessage& m);
  void WMMove(TMessage& m);
  void WMEraseBkgnd(TMessage& m);
  void WMSetFocus(TMessage& m);
  void WMKillFocus(TMessage& m);
  void WMKeyDown(TMessage& m);
  void WMKeyUp(TMessage& m);
  void WMChar(TMessage& m);
  void CMDialogKey(TMessage& m);
  void CMSysColorChange(TMessage& m);

private:
  friend class TControl;
  friend struct TControlImpl;
  friend class TCustomForm;
  void Restack();

  std::vector<TControl*> FControls;      // windowless children
  std::vector<TControl*> FWinControls;   // windowed children
  std::vector<TWinControl*> FTabList;
  std::unique_ptr<TBrush> FBrush;
  bool FTabStop = false;
  bool FAligning = false;
};

// ---- TGraphicControl and TCustomControl --------------------------------------------------

class TGraphicControl : public TControl {
public:
  explicit TGraphicControl(TComponent* AOwner);
  ~TGraphicControl() override;
  void Dispatch(TMessage& message) override;
  TCanvas* Canvas() const { return FCanvas.get(); }

protected:
  virtual void Paint() {}
  // The default handling of WM_PAINT: Paint on Canvas.
  void WMPaint(TMessage& m);

private:
  std::unique_ptr<TCanvas> FCanvas;
};

class TCustomControl : public TWinControl {
public:
  explicit TCustomControl(TComponent* AOwner);
  ~TCustomControl() override;
  void Dispatch(TMessage& message) override;
  TCanvas* Canvas() const { return FCanvas.get(); }

protected:
  virtual void Paint() {}
  void WMPaint(TMessage& m);

private:
  std::unique_ptr<TCanvas> FCanvas;
};

// The canvas of a control: its own picture, unless pointed elsewhere with SetHandle.
class TControlCanvas : public TCanvas {
public:
  explicit TControlCanvas(TControl* control) : FControl(control) {}
  TControl* Control() const { return FControl; }

protected:
  void CreateHandle() override;

private:
  TControl* FControl;
};
