// Layer-internal: how controls live on Qt widgets. Game code never includes this header.
//
// Every control owns a TControlWidget that forwards the toolkit's events to it as messages,
// and a surface: a picture of the control's size that its canvas draws into and that the
// widget shows. A windowed control also has an overlay for what is drawn on its window
// through GetDC, stacked over its windowless children and under its windowed ones.
#pragma once

#include <QImage>
#include <QWidget>

#include <exception>
#include <functional>
#include <vector>

#include "Controls.h"
#include "ControlsBinding.h"
#include "GraphicsQt.h"

class TControlWidget;
class TOverlayWidget;
struct TWindowDC;

// The context of a control's own surface.
struct TSurfaceDC : HDC__ {
  explicit TSurfaceDC(TControlImpl* impl) : Impl(impl) {}
  QImage* Target() override;
  void Changed(const QRect& rect) override;
  QImage Read(const QRect& rect) override;
  TControlImpl* Impl;
};

// The context GetDC gives for a window: reads see the window as composed, drawing goes to
// its overlay.
struct TWindowDC : HDC__ {
  explicit TWindowDC(TWinControl* window);
  ~TWindowDC() override;
  QImage* Target() override;
  void Changed(const QRect& rect) override;
  QImage Read(const QRect& rect) override;
  TWinControl* Window;  // null once the window is gone
};

// Where the keys of a control with a client widget went: filled by the default handling.
struct TKeyRelay {
  bool DownReached = false;
  bool UpReached = false;
  QString Chars;
};

struct TControlImpl : TControlBinding {
  explicit TControlImpl(TControl* control);
  ~TControlImpl() override;

  TControlWidget* Widget = nullptr;

  QImage Surface;  // ARGB32_Premultiplied, the control's size
  TSurfaceDC DC;

  // Windowed controls only.
  QImage Overlay;
  TOverlayWidget* OverlayWidget = nullptr;
  std::vector<TWindowDC*> WindowDCs;
  QWidget* Client = nullptr;  // an embedded toolkit widget (EmbedClientWidget)
  TKeyRelay* Relay = nullptr;
  // While a key goes on to the client after the control's messages had it: the client
  // leaves some keys (Enter, Esc, arrows it does not use, releases), and the toolkit hands
  // those on to the control's widget, which must not deliver them a second time.
  bool ForwardingToClient = false;

  void EnsureSurface();
  void SurfaceChanged(const QRect& rect);
  // Paints if a repaint is pending, reporting exceptions (later, when `deferReport`).
  void PaintIfNeeded(bool deferReport);
  QImage& EnsureOverlay();
  void ClearOverlay(const QRect& rect);  // an empty rectangle clears it all

  void MakeWindowed() override;
  void WindowGone() override;
  void Invalidate() override;
  void PaintNow() override;
  void UpdateCursor() override;
  void ApplyGeometry() override;
  void ApplyVisible() override;
  void ApplyEnabled() override;
  void SetToolTip(const AnsiString& text) override;
  void ClearOverlay(const TRect& rect) override;
  void SetParentWidget(TControlBinding* parent) override;
  void Restack(const std::vector<TControl*>& windowless, const std::vector<TControl*>& windowed) override;
  TPoint ScreenOrigin() const override;
  bool WindowShown() const override;
  bool HasFocus() const override;
  bool MouseCaptured() const override;
  void SetMouseCapture(bool value) override;
  bool RelayKey(const TMessage& m) override;
  HDC__* SurfaceDC() override { return &DC; }
};

class TControlWidget : public QWidget {
public:
  TControlWidget(TControlImpl* impl);
  TControlImpl* Impl;  // null once the control is gone
  int EventDepth = 0;

protected:
  bool event(QEvent* e) override;
  void paintEvent(QPaintEvent* e) override;
  void mousePressEvent(QMouseEvent* e) override;
  void mouseReleaseEvent(QMouseEvent* e) override;
  void mouseDoubleClickEvent(QMouseEvent* e) override;
  void mouseMoveEvent(QMouseEvent* e) override;
  void wheelEvent(QWheelEvent* e) override;
  void leaveEvent(QEvent* e) override;
  void keyPressEvent(QKeyEvent* e) override;
  void keyReleaseEvent(QKeyEvent* e) override;
  void focusInEvent(QFocusEvent* e) override;
  void focusOutEvent(QFocusEvent* e) override;
  void resizeEvent(QResizeEvent* e) override;
  void moveEvent(QMoveEvent* e) override;
  void closeEvent(QCloseEvent* e) override;
  void changeEvent(QEvent* e) override;

};

class TOverlayWidget : public QWidget {
public:
  TOverlayWidget(TControlImpl* impl, QWidget* parent);
  TControlImpl* Impl;

protected:
  void paintEvent(QPaintEvent* e) override;
};

// Makes a toolkit widget (a line edit, a text view...) the client of a windowed control, as
// the standard controls wrap the toolkit's editors: it fills the control and follows its
// size, takes the control's keyboard focus (clicks focus it), and its input goes through
// the control's messages first: mouse and focus events become the control's messages and
// then reach the client; the wheel goes to the focused control only; a key reaches the
// client only as the control's default handling receives it (WM_KEYDOWN passed on, WM_CHAR
// with the characters that are left after key preview and OnKeyPress), so OnKeyPress can
// replace or discard typed characters. The client is owned by the control's widget.
void EmbedClientWidget(TWinControl* control, QWidget* client);
// Brings a window to the front where the platform stacks windows.
void RaiseWindow(QWidget* w);
// Defined by the forms layer.
void HandleLayerException(std::exception_ptr e);
QCursor CursorForId(TCursor id, bool& known);
void RegisterFormsHooks();

// What a window shows: its surface, its windowless children, its overlay and its windowed
// children composed (RGB32, client size). Pending repaints are done first, except for
// controls painting right now.
QImage ComposeWindow(TWinControl* window);
// The control of a widget, or of its nearest ancestor that has one.
TControl* ControlOfWidget(QWidget* w);
// The windowed control of a handle, or null.
TWinControl* FindWindowControl(HWND wnd);
// Every live control, for refreshes that concern all (cursors, colours).
const std::vector<TControl*>& AllControls();

// The key map: the virtual key of a toolkit key (0 when none), and the key data of a key
// message (repeat count 1, scan code, Alt, previous state, transition).
WORD VirtualKey(int key, bool keypad);
LPARAM KeyData(unsigned scanCode, bool alt, bool autoRepeat, bool up);
