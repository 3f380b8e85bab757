// The controls' toolkit binding: each control's widget and surface, what GetDC gives for a
// window, the composition of what a window shows, and the delivery of the toolkit's mouse,
// wheel, key and focus events to the controls as messages (capture, double clicks, enter and
// leave). The class library's rules are in Controls.cpp.
#include "ControlsQt.h"

#include <QApplication>
#include <QCursor>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPaintEvent>
#include <QPointer>
#include <QTimer>
#include <QWheelEvent>
#include <QWindow>

#include <algorithm>
#include <unordered_set>

#include "CursorHandle.h"
#include "Fonts.h"
#include "Forms.h"
#include "WinMisc.h"

namespace {

// The controls that have a binding, in order of creation: Make appends and the destructor of
// TControlImpl removes. The reference is live, so code that runs handlers while walking it has to
// work from a copy, as SendToControls does.
std::vector<TControl*>& Registry()
{
  // Never freed: controls may outlive the static objects (freed at exit by the application).
  static auto* all = new std::vector<TControl*>();
  return *all;
}

// The controls that count as windows. MakeWindowed inserts and WindowGone erases; a window handle
// is valid exactly while its control is in this set.
std::unordered_set<TWinControl*>& Windows()
{
  static auto* all = new std::unordered_set<TWinControl*>();
  return *all;
}

// The control under the pointer and the control holding the mouse, as the class library
// tracks them for CM_MOUSEENTER / CM_MOUSELEAVE.
TControl* gMouseControl = nullptr;
// Set by a press on a csCaptureMouse control or by SetMouseCapture. These are plain pointers, so a
// control that goes away has to be dropped from them through CancelMouseTracking.
TControl* gCaptureControl = nullptr;
TControl* gPressedControl = nullptr;  // the press that the toolkit's grab follows
// Modifiers and buttons of the last delivered event, kept so that CurrentShiftState can answer
// between events. Key events refresh the modifiers but leave the buttons as the last mouse event
// set them.
Qt::KeyboardModifiers gModifiers;
Qt::MouseButtons gButtons;
int gPaintDepth = 0;  // inside the toolkit's paint of some widget

// Removes the first match; an absent control is no error.
void EraseOne(std::vector<TControl*>& v, TControl* c)
{
  auto it = std::find(v.begin(), v.end(), c);
  if (it != v.end()) v.erase(it);
}

QRect ToQRect(const TRect& r) { return QRect(r.Left, r.Top, r.Width(), r.Height()); }

// Goes through SHORT so that a negative coordinate, usual while the mouse is held outside the
// control, survives in 16 bits: x = -5 is stored as 0xFFFB and the receiver has to sign-extend it.
LPARAM PointParam(int x, int y) { return MAKELPARAM(static_cast<WORD>(static_cast<SHORT>(x)), static_cast<WORD>(static_cast<SHORT>(y))); }

// The MK_ flags have no bit for Alt, which is why KeysToShiftState takes Alt from gModifiers
// instead.
WPARAM MouseKeys(Qt::MouseButtons buttons, Qt::KeyboardModifiers mods)
{
  WPARAM k = 0;
  if (buttons & Qt::LeftButton) k |= MK_LBUTTON;
  if (buttons & Qt::RightButton) k |= MK_RBUTTON;
  if (buttons & Qt::MiddleButton) k |= MK_MBUTTON;
  if (mods & Qt::ShiftModifier) k |= MK_SHIFT;
  if (mods & Qt::ControlModifier) k |= MK_CONTROL;
  return k;
}

bool Destroying(const TControl* c) { return c->ComponentState().Contains(csDestroying); }

// Moves the "pointer is here" mark to another control and sends the leave and enter messages that
// follow from it. Null means that the pointer is over no control. Handlers run inside, so callers
// check afterwards that their own control still lives.
void UpdateMouseControl(TControl* under)
{
  // A control being freed counts as no control, so it is not entered again on its way out.
  if (under && Destroying(under)) under = nullptr;
  if (under == gMouseControl) return;
  TControl* old = gMouseControl;
  TControl* capture = gCaptureControl;
  // Stored before the leave message goes out: a handler that calls back in here sees the new
  // state, and the test before the enter message can tell whether the handler changed it.
  gMouseControl = under;
  // While the mouse is held, only the control holding it hears of entering and leaving.
  if (old && !Destroying(old) && (!capture || old == capture)) SafeCall([&] { old->Perform(CM_MOUSELEAVE, 0, 0); });
  // The leave handler may have freed or changed things.
  if (under && gMouseControl == under && (!capture || under == capture))
    SafeCall([&] { under->Perform(CM_MOUSEENTER, 0, 0); });
}

// The end of a press: the control under the pointer, which did not hear of entering while the
// mouse was held by another, hears of it now.
void EndCapture(TControl* under)
{
  // Remembered before the globals are cleared, and they are cleared before UpdateMouseControl
  // runs; with the capture still set, the enter message to another control would be held back.
  TControl* capture = gCaptureControl;
  gPressedControl = nullptr;
  gCaptureControl = nullptr;
  // Suppose A held the mouse and the pointer went over B: gMouseControl is already B, though B was
  // told nothing. Forgetting it makes UpdateMouseControl(B) see a change and send CM_MOUSEENTER.
  if (capture && gMouseControl != capture) gMouseControl = nullptr;
  UpdateMouseControl(under);
}

// Counts the events now running on a widget, nested ones included. The destructor of TControlImpl
// reads the count to decide whether the widget may be deleted at once, which also keeps W valid
// until this guard ends.
struct TEventDepth {
  explicit TEventDepth(TControlWidget* w) : W(w) { ++W->EventDepth; }
  ~TEventDepth() { --W->EventDepth; }
  TControlWidget* W;
};

// The leading :: is needed: inside this namespace the plain name finds this overload and hides the
// global one.
WORD VirtualKey(const QKeyEvent* e) { return ::VirtualKey(e->key(), e->modifiers() & Qt::KeypadModifier); }

LPARAM KeyData(const QKeyEvent* e, bool up)
{
  return ::KeyData(e->nativeScanCode(), e->modifiers() & Qt::AltModifier, e->isAutoRepeat(), up);
}

// Declared early because TControlBinding::Make calls it, while its body needs the handlers at the
// end of the file.
void RegisterLayerHooks();

}  // namespace

// ---- Layer helpers ------------------------------------------------------------------------------

void RaiseWindow(QWidget* w)
{
  // The offscreen and minimal platforms have no stacking of windows to change.
  const QString p = QGuiApplication::platformName();
  // Concerns top-level windows alone; a child widget is still raised among its siblings on these
  // platforms.
  if (w->isWindow() && (p == QLatin1String("offscreen") || p == QLatin1String("minimal"))) return;
  w->raise();
}

// Runs a handler so that its exception is reported here instead of unwinding through the toolkit's
// event code, which is not built to pass exceptions on. The call may have freed the control, so
// the caller has to check before it touches it again.
void SafeCall(const std::function<void()>& f)
{
  try {
    f();
  } catch (...) {
    ReportException(std::current_exception(), false);
  }
}

void ReportException(std::exception_ptr e, bool deferred)
{
  // Shown at once only if the caller did not ask for a delay and no widget is being painted;
  // otherwise it waits for the event loop. The copied exception_ptr keeps the exception alive
  // until then.
  if (!deferred && gPaintDepth == 0) {
    HandleLayerException(e);
    return;
  }
  // Not from inside a paint: the report runs a modal box.
  QTimer::singleShot(0, qApp, [e] { HandleLayerException(e); });
}

// Climbs from a widget to the nearest one that belongs to a control, so a widget nested in an
// embedded client gives the control around it. The first control or overlay widget ends the climb,
// even if its control is gone, and then the result is null.
TControl* ControlOfWidget(QWidget* w)
{
  for (; w; w = w->parentWidget()) {
    if (auto* cw = dynamic_cast<TControlWidget*>(w)) return cw->Impl ? cw->Impl->Control : nullptr;
    if (auto* ow = dynamic_cast<TOverlayWidget*>(w)) return ow->Impl ? ow->Impl->Control : nullptr;
  }
  return nullptr;
}

// The handle is the control's address. It is looked up as a bare value and not dereferenced here,
// so a handle that is not in Windows() gives null.
TWinControl* FindWindowControl(HWND wnd)
{
  auto* c = reinterpret_cast<TWinControl*>(wnd);
  return (c && Windows().count(c)) ? c : nullptr;
}

const std::vector<TControl*>& AllControls() { return Registry(); }

// Answers from the last delivered event and does not ask the toolkit for the present state.
TShiftState CurrentShiftState()
{
  TShiftState s;
  if (gModifiers & Qt::ShiftModifier) s << ssShift;
  if (gModifiers & Qt::ControlModifier) s << ssCtrl;
  if (gModifiers & Qt::AltModifier) s << ssAlt;
  if (gButtons & Qt::LeftButton) s << ssLeft;
  if (gButtons & Qt::RightButton) s << ssRight;
  if (gButtons & Qt::MiddleButton) s << ssMiddle;
  return s;
}

// For the flags that came with a mouse message; Alt has no flag there and comes from the last
// event.
TShiftState KeysToShiftState(WPARAM keys)
{
  TShiftState s;
  if (keys & MK_SHIFT) s << ssShift;
  if (keys & MK_CONTROL) s << ssCtrl;
  if (keys & MK_LBUTTON) s << ssLeft;
  if (keys & MK_RBUTTON) s << ssRight;
  if (keys & MK_MBUTTON) s << ssMiddle;
  if (gModifiers & Qt::AltModifier) s << ssAlt;
  return s;
}

// Drops the control silently: no leave message is sent, as its receiver may be on its way out.
void CancelMouseTracking(TControl* control)
{
  if (gMouseControl == control) gMouseControl = nullptr;
  if (gCaptureControl == control) gCaptureControl = nullptr;
  if (gPressedControl == control) gPressedControl = nullptr;
}

// ---- Surfaces and contexts ----------------------------------------------------------------------

QImage* TSurfaceDC::Target()
{
  // Brings the image to the control's present size before anyone draws on it; a control without
  // area has no target, hence the null.
  Impl->EnsureSurface();
  return Impl->Surface.isNull() ? nullptr : &Impl->Surface;
}

void TSurfaceDC::Changed(const QRect& rect) { Impl->SurfaceChanged(rect); }

QImage TSurfaceDC::Read(const QRect& rect)
{
  // A control's canvas reads what the screen shows there.
  TControl* c = Impl->Control;
  QImage whole;
  QPoint offset;
  // A window is composed by itself. A windowless control is part of its parent's picture, so that
  // is composed and the rectangle is shifted: (0,0) of a control at 10,20 is read at 10,20.
  if (auto* w = dynamic_cast<TWinControl*>(c)) {
    whole = ComposeWindow(w);
  } else if (c->Parent()) {
    whole = ComposeWindow(c->Parent());
    offset = QPoint(c->Left(), c->Top());
  } else {
    return HDC__::Read(rect);
  }
  // Negative sizes become 0, and what lies outside the composed picture stays black.
  QImage out(std::max(rect.width(), 0), std::max(rect.height(), 0), QImage::Format_RGB32);
  out.fill(qRgb(0, 0, 0));
  QPainter p(&out);
  p.drawImage(QPoint(0, 0), whole, rect.translated(offset));
  return out;
}

// Registers with the window's binding, so that the binding can clear Window if the window goes
// before the context does.
TWindowDC::TWindowDC(TWinControl* window) : Window(window) { window->Impl(LayerKey())->WindowDCs.push_back(this); }

TWindowDC::~TWindowDC()
{
  // Cleared by the binding when the window went first; then there is no list left to leave.
  if (!Window) return;
  auto& v = Window->Impl(LayerKey())->WindowDCs;
  v.erase(std::remove(v.begin(), v.end(), this), v.end());
}

// Drawing through a window's context lands on the overlay, not on the surface. It therefore shows
// above the windowless children and lasts until ClearOverlay, which the window's next repaint
// calls.
QImage* TWindowDC::Target() { return Window ? &Window->Impl(LayerKey())->EnsureOverlay() : nullptr; }

void TWindowDC::Changed(const QRect& rect)
{
  if (Window && Window->Impl(LayerKey())->OverlayWidget) Window->Impl(LayerKey())->OverlayWidget->update(rect);
}

// Reads the composed picture, not just the overlay; once the window is gone the result is plain
// black.
QImage TWindowDC::Read(const QRect& rect)
{
  QImage out(std::max(rect.width(), 0), std::max(rect.height(), 0), QImage::Format_RGB32);
  out.fill(qRgb(0, 0, 0));
  if (!Window) return out;
  const QImage whole = ComposeWindow(Window);
  QPainter p(&out);
  p.drawImage(QPoint(0, 0), whole, rect);
  return out;
}

// Builds the window's picture from the bottom up: surface, embedded client, windowless children,
// overlay, then windowed children with their own contents. This is the stacking Restack gives the
// widgets, and the two have to agree. The image is at least 1 by 1.
QImage ComposeWindow(TWinControl* window)
{
  TControlImpl* impl = window->Impl(LayerKey());
  // Does nothing while the window is already painting, so a paint handler that reads its own
  // canvas gets what is drawn so far instead of a second paint inside the first.
  impl->PaintIfNeeded(false);
  QImage img(std::max(window->Width(), 1), std::max(window->Height(), 1), QImage::Format_RGB32);
  img.fill(qRgb(0, 0, 0));
  QPainter p(&img);
  if (!impl->Surface.isNull()) p.drawImage(0, 0, impl->Surface);
  // isVisibleTo asks whether the client would show if the control did, so a window not yet on the
  // screen is composed with its client too.
  if (impl->Client && impl->Client->isVisibleTo(impl->Widget)) impl->Client->render(&p, QPoint(0, 0));
  for (int i = 0; i < window->ControlCount(); ++i) {
    TControl* c = window->Controls(i);
    // Windowed children wait for the second loop, because they lie above the overlay.
    if (!c->Visible() || dynamic_cast<TWinControl*>(c)) continue;
    c->Impl(LayerKey())->PaintIfNeeded(false);
    if (!c->Impl(LayerKey())->Surface.isNull()) p.drawImage(c->Left(), c->Top(), c->Impl(LayerKey())->Surface);
  }
  if (!impl->Overlay.isNull()) p.drawImage(0, 0, impl->Overlay);
  for (int i = 0; i < window->ControlCount(); ++i) {
    auto* w = dynamic_cast<TWinControl*>(window->Controls(i));
    if (!w || !w->Visible()) continue;
    p.drawImage(w->Left(), w->Top(), ComposeWindow(w));
  }
  return img;
}

// ---- TControlImpl -------------------------------------------------------------------------------

TControlImpl* TControl::Impl(TLayerKey) const { return static_cast<TControlImpl*>(FImpl.get()); }

HDC__* SurfaceDCOf(TControl* control) { return control->Impl(LayerKey())->SurfaceDC(); }

// Creates the binding with a hidden widget that points back at it; ApplyVisible shows a child
// later. The caller owns the result, and its destructor takes the control out of the registry
// again.
std::unique_ptr<TControlBinding> TControlBinding::Make(TControl* control)
{
  RegisterLayerHooks();
  auto impl = std::make_unique<TControlImpl>(control);
  impl->Widget = new TControlWidget(impl.get());
  impl->Widget->hide();
  Registry().push_back(control);
  return impl;
}

TControlImpl::TControlImpl(TControl* control) : TControlBinding(control), DC(this) {}

TControlImpl::~TControlImpl()
{
  // Taken off the list first, so that a walk over the controls no longer finds one whose binding
  // is being torn down.
  EraseOne(Registry(), Control);
  // Contexts can outlive the window. With Window null they draw nowhere and don't touch the
  // window's list in their destructor.
  for (TWindowDC* dc : WindowDCs) dc->Window = nullptr;
  WindowDCs.clear();
  if (OverlayWidget) OverlayWidget->Impl = nullptr;
  if (Widget) {
    // Cleared before the widget goes: hiding or deleting it can still send events, and the
    // handlers stop at a null Impl.
    Widget->Impl = nullptr;
    if (Widget->EventDepth > 0) {
      // Freed from inside one of its own events: the widget goes once the event is over.
      Widget->hide();
      Widget->setParent(nullptr);
      Widget->deleteLater();
    } else {
      delete Widget;
    }
  }
}

// Makes the surface as large as the control and keeps the old picture at the top left. A control
// grown from 100 to 150 pixels wide keeps its 100 columns, and the other 50 get the background.
void TControlImpl::EnsureSurface()
{
  const int w = Control->Width(), h = Control->Height();
  // A control without area has a null surface, which callers test before they draw.
  if (w <= 0 || h <= 0) {
    Surface = QImage();
    return;
  }
  if (Surface.width() == w && Surface.height() == h) return;
  QImage img(w, h, QImage::Format_ARGB32_Premultiplied);
  // A window starts out in its own colour; a windowless control starts transparent, so that its
  // parent shows through where it draws nothing.
  img.fill(Windowed ? ToQRgb(Control->Color()) : qRgba(0, 0, 0, 0));
  if (!Surface.isNull()) {
    QPainter p(&img);
    // Copies the pixels with their alpha. Blending would let the new background shine through the
    // transparent parts of the old picture.
    p.setCompositionMode(QPainter::CompositionMode_Source);
    p.drawImage(0, 0, Surface);
  }
  Surface = img;
  NeedsPaint = true;
}

void TControlImpl::SurfaceChanged(const QRect& rect)
{
  // No update for single strokes during a paint, since PaintNow asks for one of the whole widget
  // at its end.
  if (!Painting && Widget) Widget->update(rect);
}

void TControlImpl::Invalidate()
{
  // Only marks the surface as stale. The painting happens at the next paint event or when somebody
  // composes the window, so several calls in a row cost one paint.
  NeedsPaint = true;
  if (Widget) Widget->update();
}

// Paints the control onto its surface by sending it the messages Windows would: WM_ERASEBKGND for
// windows, then WM_PAINT, both with the surface's context. Exceptions pass to the caller;
// PaintIfNeeded is the form that reports them.
void TControlImpl::PaintNow()
{
  if (Painting) return;
  TControl* c = Control;
  NeedsPaint = false;
  EnsureSurface();
  // EnsureSurface sets the flag when the size changed, and this paint answers it. It is cleared
  // before the handlers run, so an Invalidate from one of them stays noted for the next round.
  NeedsPaint = false;
  if (Surface.isNull()) return;
  // Created after the re-entry test above, so a nested call that returns early can't reset the
  // outer call's flag. It also resets the flag when a handler throws.
  ScopeExit guard([this] { Painting = false; });
  Painting = true;
  if (Windowed) {
    // A window's repaint covers what was drawn on it and repaints its windowless children,
    // which lie on it.
    ClearOverlay(QRect());
    auto* w = static_cast<TWinControl*>(c);
    for (int i = 0; i < w->ControlCount(); ++i) {
      TControl* child = w->Controls(i);
      if (dynamic_cast<TWinControl*>(child)) continue;
      // Marked, not painted here: the children paint when their own widget does or when the window
      // is composed.
      child->Impl(LayerKey())->NeedsPaint = true;
      if (child->Impl(LayerKey())->Widget) child->Impl(LayerKey())->Widget->update();
    }
    // The cast to HDC__* comes before the one to an integer because the receiver reads the value
    // as an HDC; the address of the base part need not be that of the whole object.
    c->Perform(WM_ERASEBKGND, reinterpret_cast<WPARAM>(static_cast<HDC__*>(&DC)), 0);
  } else {
    // The parent's overlay lies above this control and would hide the new picture. An empty
    // rectangle would clear the whole overlay, but a control without area has already returned
    // above.
    if (c->Parent()) c->Parent()->Impl(LayerKey())->ClearOverlay(ToQRect(c->BoundsRect()));
    // Wipes the last picture so that it does not show through the new one. An opaque control keeps
    // it, as its style promises to cover its whole area.
    if (!c->ControlStyle().Contains(csOpaque)) Surface.fill(qRgba(0, 0, 0, 0));
  }
  c->Perform(WM_PAINT, reinterpret_cast<WPARAM>(static_cast<HDC__*>(&DC)), 0);
  if (Widget) Widget->update();
}

// Paints if the surface is stale and reports what the handlers throw. PaintNow has cleared the
// flag by then, so a failing handler is not run again at each repaint, but after the next
// Invalidate. Pass true from a paint event.
void TControlImpl::PaintIfNeeded(bool deferReport)
{
  if (!NeedsPaint || Painting) return;
  try {
    PaintNow();
  } catch (...) {
    ReportException(std::current_exception(), deferReport);
  }
}

// Creates the overlay on first use, so a window nobody draws on through a context has none. A
// change of size keeps the old drawing at the top left and leaves the new part transparent.
QImage& TControlImpl::EnsureOverlay()
{
  const QSize size(std::max(Control->Width(), 1), std::max(Control->Height(), 1));
  if (Overlay.size() != size) {
    QImage img(size, QImage::Format_ARGB32_Premultiplied);
    img.fill(qRgba(0, 0, 0, 0));
    if (!Overlay.isNull()) {
      QPainter p(&img);
      p.setCompositionMode(QPainter::CompositionMode_Source);
      p.drawImage(0, 0, Overlay);
    }
    Overlay = img;
  }
  // The new widget comes out on top of its siblings, so Restack has to move the windowed children
  // back above it.
  if (!OverlayWidget && Widget) {
    OverlayWidget = new TOverlayWidget(this, Widget);
    OverlayWidget->setGeometry(0, 0, size.width(), size.height());
    OverlayWidget->show();
    static_cast<TWinControl*>(Control)->Restack();
  }
  return Overlay;
}

// An empty rectangle stands for the whole overlay.
void TControlImpl::ClearOverlay(const QRect& rect)
{
  if (Overlay.isNull()) return;
  QPainter p(&Overlay);
  // Needed to erase: in the default mode, painting with a fully transparent colour changes
  // nothing.
  p.setCompositionMode(QPainter::CompositionMode_Source);
  const QRect r = rect.isEmpty() ? Overlay.rect() : rect;
  p.fillRect(r, QColor(0, 0, 0, 0));
  if (OverlayWidget) OverlayWidget->update(r);
}

void TControlImpl::UpdateCursor()
{
  if (!Widget) return;
  // The control's own cursor comes first, then the class cursor of a window. An id that
  // CursorForId does not know skips the class cursor and falls through to the parent's shape.
  const TCursor id = Control->Cursor();
  if (id != crDefault) {
    bool known = false;
    const QCursor cur = CursorForId(id, known);
    if (known) {
      Widget->setCursor(cur);
      return;
    }
  } else if (Windowed) {
    // A window shows its class cursor; without one the pointer keeps its shape, which the
    // toolkit gives as the parent's cursor.
    HCURSOR cls = ClassCursorKnown ? ClassCursor : LoadCursorA(nullptr, IDC_ARROW);
    if (cls) {
      Widget->setCursor(cls->Cursor);
      return;
    }
  }
  Widget->unsetCursor();
}

void TControlImpl::ApplyGeometry()
{
  if (!Widget) return;
  const int w = std::max(Control->Width(), 0), h = std::max(Control->Height(), 0);
  // For a top-level widget, move places the frame while setGeometry would place the area inside
  // it. moveEvent compares x() and y(), which count the frame too, so both directions use the same
  // measure.
  if (IsForm) {
    Widget->move(Control->Left(), Control->Top());
    Widget->resize(std::max(w, 1), std::max(h, 1));
  } else {
    Widget->setGeometry(Control->Left(), Control->Top(), w, h);
  }
  // At least 1 by 1, the same lower bound EnsureOverlay uses for the image.
  if (OverlayWidget) OverlayWidget->setGeometry(0, 0, std::max(w, 1), std::max(h, 1));
  if (Client) Client->setGeometry(0, 0, w, h);
}

void TControlImpl::MakeWindowed()
{
  // Turns the control into a window: its handle is accepted by FindWindowControl from here on. The
  // control must be a TWinControl, as the code that tests Windowed casts on the strength of it.
  Windowed = true;
  // Promises the toolkit that the paint covers the whole widget, so it need not draw what lies
  // beneath first.
  Widget->setAttribute(Qt::WA_OpaquePaintEvent);
  Windows().insert(static_cast<TWinControl*>(Control));
}

// From here on messages to the handle find no control and are dropped, although the object itself
// may still exist.
void TControlImpl::WindowGone() { Windows().erase(static_cast<TWinControl*>(Control)); }

void TControlImpl::ClearOverlay(const TRect& rect) { ClearOverlay(ToQRect(rect)); }

void TControlImpl::ApplyEnabled()
{
  // A disabled windowless control stays an enabled widget and merely becomes transparent to the
  // mouse.
  if (Windowed)
    Widget->setEnabled(Control->Enabled());
  else
    Widget->setAttribute(Qt::WA_TransparentForMouseEvents, !Control->Enabled());
}

void TControlImpl::SetToolTip(const AnsiString& text)
{
  if (Widget) Widget->setToolTip(text.empty() ? QString() : ToQString(text));
}

// The toolkit hides a widget whenever its parent changes, so ApplyVisible has to run afterwards
// for a control that should show.
void TControlImpl::SetParentWidget(TControlBinding* parent)
{
  if (!Widget) return;
  if (parent) {
    Widget->setParent(static_cast<TControlImpl*>(parent)->Widget, Qt::Widget);
  } else {
    // Without a parent the widget counts as a top-level window; hidden, it does not appear on the
    // desktop as one.
    Widget->hide();
    Widget->setParent(nullptr);
  }
}

// Each raise puts a widget on top of those before it, so the calls run from bottom to top and both
// lists must be given in that order.
void TControlImpl::Restack(const std::vector<TControl*>& windowless, const std::vector<TControl*>& windowed)
{
  for (TControl* c : windowless) c->Impl(LayerKey())->Widget->raise();
  if (OverlayWidget) OverlayWidget->raise();
  for (TControl* c : windowed) c->Impl(LayerKey())->Widget->raise();
}

TPoint TControlImpl::ScreenOrigin() const
{
  const QPoint p = Widget->mapToGlobal(QPoint(0, 0));
  return TPoint(p.x(), p.y());
}

bool TControlImpl::WindowShown() const { return Widget->isVisible(); }

// With an embedded client the focus sits on the client, through the focus proxy, and counts as the
// control's own.
bool TControlImpl::HasFocus() const
{
  QWidget* fw = QApplication::focusWidget();
  return fw && (fw == Widget || (Client && fw == Client));
}

bool TControlImpl::MouseCaptured() const { return gCaptureControl == Control; }

void TControlImpl::SetMouseCapture(bool value)
{
  if (value) {
    gCaptureControl = Control;
    // The toolkit lets only visible widgets grab the mouse; a hidden control is merely recorded as
    // the holder.
    if (Widget->isVisible()) Widget->grabMouse();
  } else if (gCaptureControl == Control) {
    // Reached just by the present holder, so a control that gives up a capture it has lost does
    // not take it from another. The toolkit's grab is checked separately, because a capture that
    // began with a press does not call grabMouse.
    gCaptureControl = nullptr;
    if (QWidget::mouseGrabber() == Widget) Widget->releaseMouse();
  }
}

// Notes which key messages got as far as the control's default handling while TClientFilter
// delivers a key. Outside such a delivery Relay is null and the answer is false; true means that
// the message was noted for the client.
bool TControlImpl::RelayKey(const TMessage& m)
{
  if (!Relay) return false;
  switch (m.Msg) {
    case WM_KEYDOWN:
    case WM_SYSKEYDOWN: Relay->DownReached = true; return true;
    case WM_KEYUP:
    case WM_SYSKEYUP: Relay->UpReached = true; return true;
    case WM_CHAR:
    case WM_SYSCHAR:
      // The message carries one ANSI byte, turned back into Unicode so that the filter can compare
      // the result with the event's text.
      Relay->Chars += QChar(static_cast<char16_t>(AnsiCharToUnicode(static_cast<unsigned char>(m.WParam))));
      return true;
    default: return false;
  }
}

void TControlImpl::ApplyVisible()
{
  // Forms are left out, so their visibility is not changed here.
  if (!Widget || IsForm) return;
  // A control without a parent stays hidden, since its widget would open as a window of its own.
  const bool show = Control->Visible() && Control->Parent();
  Widget->setVisible(show);
  if (!Windowed) {
    // Disabled windowless controls let the mouse through to their parent.
    Widget->setAttribute(Qt::WA_TransparentForMouseEvents, !Control->Enabled());
  }
}

// ---- Widgets ------------------------------------------------------------------------------------

TControlWidget::TControlWidget(TControlImpl* impl) : QWidget(nullptr), Impl(impl)
{
  // Moves are wanted with no button down too; hovering and the enter and leave messages depend on
  // them.
  setMouseTracking(true);
  // The toolkit must not move the focus by a click or Tab on its own; that is left to the
  // controls' handling of those messages.
  setFocusPolicy(Qt::NoFocus);
  setContextMenuPolicy(Qt::PreventContextMenu);
  setAttribute(Qt::WA_NoSystemBackground);
  setAutoFillBackground(false);
}

bool TControlWidget::event(QEvent* e)
{
  // Held for the whole event, so that a handler which frees the control leaves the widget alive
  // until this returns.
  TEventDepth depth(this);
  // A control being freed hears nothing more from the toolkit (hiding its window makes the
  // toolkit send leave and focus events).
  if (Impl && Destroying(Impl->Control)) {
    // Input, focus and window events end here as handled. Other types, painting among them, go on
    // to the usual handling.
    switch (e->type()) {
      case QEvent::Enter:
      case QEvent::Leave:
      case QEvent::MouseButtonPress:
      case QEvent::MouseButtonRelease:
      case QEvent::MouseButtonDblClick:
      case QEvent::MouseMove:
      case QEvent::Wheel:
      case QEvent::KeyPress:
      case QEvent::KeyRelease:
      case QEvent::FocusIn:
      case QEvent::FocusOut:
      case QEvent::Close:
      case QEvent::ActivationChange:
      case QEvent::WindowStateChange: return true;
      default: break;
    }
  }
  switch (e->type()) {
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
      // A key its client left, handed on by the toolkit: the control had it already.
      if (Impl && Impl->ForwardingToClient) {
        // Accepted so that the toolkit does not offer the key to the parent widgets either.
        e->accept();
        return true;
      }
      if (e->type() == QEvent::KeyRelease) break;
      // Tab and Shift+Tab too: keyboard navigation is the form's (CM_DIALOGKEY).
      keyPressEvent(static_cast<QKeyEvent*>(e));
      return true;
    case QEvent::ShortcutOverride:
      // Accepting makes the toolkit send the key as an ordinary press instead of firing a
      // shortcut, so the control's messages see it first.
      e->accept();
      return true;
    default: break;
  }
  return QWidget::event(e);
}

void TControlWidget::paintEvent(QPaintEvent* e)
{
  if (!Impl) return;
  // Tells ReportException that a paint is running, so that it puts off its modal box.
  ++gPaintDepth;
  ScopeExit depth([] { --gPaintDepth; });
  Impl->PaintIfNeeded(true);
  // Tested again because the paint handlers may have freed the control.
  if (!Impl || Impl->Surface.isNull()) return;
  QPainter p(this);
  // A window's pixels replace what is there; a windowless control is blended so that its parent
  // shows through.
  if (Impl->Windowed) p.setCompositionMode(QPainter::CompositionMode_Source);
  p.drawImage(e->rect(), Impl->Surface, e->rect());
}

// The toolkit's input as the control's messages. `w` is the control's widget (it may be freed
// by the control's handlers: every step checks it), `pos` the point in the control's client
// area, `inside` whether it lies within the control.
namespace {

// Two ways to be gone: the widget was deleted, or the control was freed and its widget only waits
// for deleteLater with a null Impl.
bool Alive(const QPointer<TControlWidget>& w) { return w && w->Impl; }

void DeliverMouseButton(QPointer<TControlWidget> w, QMouseEvent* e, bool down, bool dbl, QPoint pos, bool inside)
{
  if (!Alive(w)) return;
  TControl* c = w->Impl->Control;
  gModifiers = e->modifiers();
  gButtons = e->buttons();
  UINT msg = 0;
  // Without csDoubleClicks the second press arrives as a plain button-down message, so fast clicks
  // still count one by one.
  const bool dblOk = c->ControlStyle().Contains(csDoubleClicks);
  switch (e->button()) {
    case Qt::LeftButton: msg = down ? (dbl && dblOk ? WM_LBUTTONDBLCLK : WM_LBUTTONDOWN) : WM_LBUTTONUP; break;
    case Qt::RightButton: msg = down ? (dbl && dblOk ? WM_RBUTTONDBLCLK : WM_RBUTTONDOWN) : WM_RBUTTONUP; break;
    case Qt::MiddleButton: msg = down ? (dbl && dblOk ? WM_MBUTTONDBLCLK : WM_MBUTTONDOWN) : WM_MBUTTONUP; break;
    default: return;
  }
  if (down) {
    gPressedControl = c;
    // Set before the enter message and the press go out, so handlers already find the mouse
    // captured.
    if (c->ControlStyle().Contains(csCaptureMouse)) gCaptureControl = c;
    // A press can be the first event over a control; this makes it hear of entering before it
    // hears of the button.
    UpdateMouseControl(c);
    if (!Alive(w)) return;
  } else if (!c->ControlStyle().Contains(csCaptureMouse) && !inside) {
    // A control that does not capture the mouse does not hear of a release elsewhere.
    if (e->buttons() == Qt::NoButton) gPressedControl = gCaptureControl = nullptr;
    return;
  }
  // The toolkit's button set already reflects the change: WM_LBUTTONDOWN carries MK_LBUTTON and
  // WM_LBUTTONUP does not.
  const WPARAM keys = MouseKeys(e->buttons(), e->modifiers());
  SafeCall([&] { c->Perform(msg, keys, PointParam(pos.x(), pos.y())); });
  // The hold ends with the last button, not the first: releasing the right one while the left is
  // down keeps it. It comes after the message, so the button-up handler still finds the capture in
  // place.
  if (!down && e->buttons() == Qt::NoButton) {
    QWidget* under = QApplication::widgetAt(e->globalPosition().toPoint());
    EndCapture(under ? ControlOfWidget(under) : nullptr);
  }
}

void DeliverMouseMove(QPointer<TControlWidget> w, QMouseEvent* e, QPoint pos, bool inside)
{
  if (!Alive(w)) return;
  TControl* c = w->Impl->Control;
  gModifiers = e->modifiers();
  gButtons = e->buttons();
  if (e->buttons() == Qt::NoButton) {
    // With no button down the toolkit sends moves to the widget under the pointer, so this control
    // is the one.
    UpdateMouseControl(c);
  } else {
    // While the mouse is held its moves come here wherever the pointer is.
    QWidget* under = QApplication::widgetAt(e->globalPosition().toPoint());
    // Keeps track of the control under the pointer although the moves come here. If the mouse is
    // captured, only the holder is told.
    UpdateMouseControl(under ? ControlOfWidget(under) : nullptr);
    if (!Alive(w)) return;
    // A control that does not capture hears of a drag just while the pointer is over it.
    if (!c->ControlStyle().Contains(csCaptureMouse) && !inside) return;
  }
  if (!Alive(w)) return;
  SafeCall([&] { c->Perform(WM_MOUSEMOVE, MouseKeys(e->buttons(), e->modifiers()), PointParam(pos.x(), pos.y())); });
}

void DeliverWheel(QPointer<TControlWidget> w, QWheelEvent* e)
{
  if (!Alive(w)) return;
  gModifiers = e->modifiers();
  gButtons = e->buttons();
  // The wheel turns for the control with the keyboard focus, as on Windows.
  TControl* target = nullptr;
  // The focus counts only within the window the wheel was turned over; otherwise the form of that
  // control gets the message, or the control itself if it has no form.
  if (QWidget* fw = QApplication::focusWidget(); fw && fw->window() == w->window()) target = ControlOfWidget(fw);
  if (!target) target = GetParentForm(w->Impl->Control);
  if (!target) target = w->Impl->Control;
  int delta = e->angleDelta().y();
  // A purely horizontal turn is passed on as a vertical one; an event without any movement sends
  // nothing.
  if (delta == 0) delta = e->angleDelta().x();
  if (delta == 0) return;
  // WM_MOUSEWHEEL carries screen coordinates, unlike the other mouse messages here.
  const QPoint g = e->globalPosition().toPoint();
  // The turn is a signed high word: a usual notch forward is 120, one backward is -120 and is
  // stored as 0xFF88.
  const WPARAM wp = MAKEWPARAM(static_cast<WORD>(MouseKeys(e->buttons(), e->modifiers())),
                               static_cast<WORD>(static_cast<SHORT>(delta)));
  SafeCall([&] { target->Perform(WM_MOUSEWHEEL, wp, PointParam(g.x(), g.y())); });
}

// Plays one key press as Windows would: the form's dialog keys first, then the key-down message,
// then one character message for each ANSI character of the text. A handler may free the control
// at any step, so each message is followed by a check.
void DeliverKeyPress(QPointer<TControlWidget> w, QKeyEvent* e)
{
  if (!Alive(w)) return;
  auto* c = dynamic_cast<TWinControl*>(w->Impl->Control);
  if (!c) return;
  gModifiers = e->modifiers();
  const WORD vk = VirtualKey(e);
  const bool alt = e->modifiers() & Qt::AltModifier;
  if (vk) {
    // Keys of the form's keyboard interface, unless the control wants them itself.
    LRESULT mask = 0;
    switch (vk) {
      case VK_TAB: mask = DLGC_WANTTAB; break;
      case VK_LEFT:
      case VK_RIGHT:
      case VK_UP:
      case VK_DOWN: mask = DLGC_WANTARROWS; break;
      case VK_RETURN:
      case VK_ESCAPE:
      case VK_EXECUTE:
      case VK_CANCEL: mask = DLGC_WANTALLKEYS; break;
      default: break;
    }
    bool used = false;
    // mask is zero for keys that are not the dialog's, and Alt combinations skip this step as
    // well.
    if (mask && !alt) {
      SafeCall([&] {
        // Two ways for the control to keep the key: a nonzero answer here, or the matching bit in
        // the WM_GETDLGCODE answer below. A memo that returns DLGC_WANTTAB gets Tab as a key;
        // otherwise the form is asked.
        if (c->Perform(CM_WANTSPECIALKEY, vk, 0) != 0) return;
        if (c->Perform(WM_GETDLGCODE, 0, 0) & mask) return;
        if (TCustomForm* form = GetParentForm(c)) used = form->Perform(CM_DIALOGKEY, vk, KeyData(e, false)) != 0;
      });
    }
    // A key the form used ends here, without key-down or character messages: a Tab that moved the
    // focus types nothing.
    if (used || !Alive(w)) return;
    SafeCall([&] { c->Perform(alt ? WM_SYSKEYDOWN : WM_KEYDOWN, vk, KeyData(e, false)); });
    if (!Alive(w)) return;
  }
  // The characters the key makes, as Windows' WM_CHAR does, whatever became of the key.
  const QString text = e->text();
  for (QChar ch : text) {
    // Half of a surrogate pair is no character of its own, and 0x7F is the text the toolkit gives
    // to Delete, for which Windows sends no WM_CHAR.
    if (ch.isSurrogate() || ch.unicode() == 0x7F) continue;
    unsigned char b = 0;
    // A character that the ANSI conversion can't express is skipped; the rest of the text still
    // goes out.
    if (!UnicodeToAnsiChar(ch.unicode(), b)) continue;
    SafeCall([&] { c->Perform(alt ? WM_SYSCHAR : WM_CHAR, b, KeyData(e, false)); });
    if (!Alive(w)) return;
  }
}

void DeliverKeyRelease(QPointer<TControlWidget> w, QKeyEvent* e)
{
  if (!Alive(w)) return;
  auto* c = dynamic_cast<TWinControl*>(w->Impl->Control);
  if (!c) return;
  gModifiers = e->modifiers();
  const WORD vk = VirtualKey(e);
  // Releases make no characters, so without a virtual key there is nothing to send.
  if (!vk) return;
  const bool alt = e->modifiers() & Qt::AltModifier;
  SafeCall([&] { c->Perform(alt ? WM_SYSKEYUP : WM_KEYUP, vk, KeyData(e, true)); });
}

}  // namespace

void TControlWidget::mousePressEvent(QMouseEvent* e)
{
  // Accepted so that the toolkit does not offer the event to the parent widget, which would
  // deliver the same press to a second control.
  e->accept();
  const QPoint p = e->position().toPoint();
  DeliverMouseButton(this, e, true, false, p, rect().contains(p));
}

void TControlWidget::mouseReleaseEvent(QMouseEvent* e)
{
  e->accept();
  const QPoint p = e->position().toPoint();
  DeliverMouseButton(this, e, false, false, p, rect().contains(p));
}

void TControlWidget::mouseDoubleClickEvent(QMouseEvent* e)
{
  e->accept();
  const QPoint p = e->position().toPoint();
  // The toolkit sends this event in place of the second press, so it counts as button down with
  // the double flag set; the release follows as usual.
  DeliverMouseButton(this, e, true, true, p, rect().contains(p));
}

void TControlWidget::mouseMoveEvent(QMouseEvent* e)
{
  e->accept();
  const QPoint p = e->position().toPoint();
  DeliverMouseMove(this, e, p, rect().contains(p));
}

void TControlWidget::wheelEvent(QWheelEvent* e)
{
  e->accept();
  DeliverWheel(this, e);
}

void TControlWidget::leaveEvent(QEvent* e)
{
  // Climbs from the tracked control through its parents: leaving counts if the pointer was on this
  // control or on one inside it. If another control has been entered already, its mark stays.
  if (!Impl) return;
  TControl* c = Impl->Control;
  // Leaving this widget for its parent or for outside the window: a move over the parent
  // corrects the guess.
  for (TControl* m = gMouseControl; m; m = m->Parent())
    if (m == c) {
      UpdateMouseControl(nullptr);
      break;
    }
  QWidget::leaveEvent(e);
}

void TControlWidget::keyPressEvent(QKeyEvent* e)
{
  e->accept();
  DeliverKeyPress(this, e);
}

void TControlWidget::keyReleaseEvent(QKeyEvent* e)
{
  e->accept();
  DeliverKeyRelease(this, e);
}

// ---- Client widgets -----------------------------------------------------------------------------

namespace {

// Routes a client widget's input through its control's messages (see EmbedClientWidget).
class TClientFilter : public QObject {
public:
  // The client is the filter's parent, so the filter is destroyed with it and FClient stays valid
  // for the filter's life.
  TClientFilter(TControlWidget* control, QWidget* client) : QObject(client), FControl(control), FClient(client) {}

  // True keeps the event from the client, false lets it through. Keys are held back and handed on
  // by Forward if the control leaves them; mouse and focus events go to the control first and then
  // to the client as well.
  bool eventFilter(QObject* watched, QEvent* e) override
  {
    // FForwarding lets the filter's own resent event reach the client instead of coming round
    // again.
    if (watched != FClient || FForwarding || !Alive(FControl)) return false;
    if (Destroying(FControl->Impl->Control)) return false;
    TEventDepth depth(FControl);
    QPointer<TControlWidget> w(FControl);
    switch (e->type()) {
      case QEvent::KeyPress: return KeyPress(w, static_cast<QKeyEvent*>(e));
      case QEvent::KeyRelease: {
        TKeyRelay relay;
        // Points at a local, so it must be cleared before this returns. If the control was freed,
        // the binding that held the pointer is gone with it.
        FControl->Impl->Relay = &relay;
        DeliverKeyRelease(w, static_cast<QKeyEvent*>(e));
        if (!Alive(w)) return true;
        w->Impl->Relay = nullptr;
        if (relay.UpReached) Forward(w, e);
        return true;
      }
      case QEvent::ShortcutOverride: return false;
      case QEvent::MouseButtonPress:
      case QEvent::MouseButtonRelease:
      case QEvent::MouseButtonDblClick: {
        auto* me = static_cast<QMouseEvent*>(e);
        // The control's messages use its own coordinates, so the point is converted from the
        // client's.
        const QPoint p = FClient->mapTo(w, me->position().toPoint());
        DeliverMouseButton(w, me, e->type() != QEvent::MouseButtonRelease, e->type() == QEvent::MouseButtonDblClick,
                           p, w->rect().contains(p));
        // The client still acts on the press, to place its caret for example, unless a handler
        // freed the control and the client with it.
        return !Alive(w);
      }
      case QEvent::MouseMove: {
        auto* me = static_cast<QMouseEvent*>(e);
        const QPoint p = FClient->mapTo(w, me->position().toPoint());
        DeliverMouseMove(w, me, p, w->rect().contains(p));
        return !Alive(w);
      }
      case QEvent::Wheel:
        DeliverWheel(w, static_cast<QWheelEvent*>(e));
        // Kept from the client: the message went to the control with the focus, which need not be
        // this one.
        return true;
      case QEvent::FocusIn: {
        TControl* c = w->Impl->Control;
        SafeCall([&] { c->Perform(WM_SETFOCUS, 0, 0); });
        return false;
      }
      case QEvent::FocusOut: {
        TControl* c = w->Impl->Control;
        SafeCall([&] { c->Perform(WM_KILLFOCUS, 0, 0); });
        return false;
      }
      default: return false;
    }
  }

private:
  bool KeyPress(QPointer<TControlWidget> w, QKeyEvent* e)
  {
    TKeyRelay relay;
    w->Impl->Relay = &relay;
    DeliverKeyPress(w, e);
    if (!Alive(w)) return true;
    w->Impl->Relay = nullptr;
    // The client takes the key as the control's default handling received it: unchanged,
    // with other characters, only its characters (a key used up by OnKeyDown still types, as
    // WM_CHAR follows on Windows), or not at all.
    const QString text = e->text();
    // A plain 'a' that no handler touched is sent on as the original event. So is an arrow key:
    // its text and Chars are both empty, and DownReached tells that it was left for the client.
    if (relay.DownReached && relay.Chars == text) {
      Forward(w, e);
      return true;
    }
    if (relay.Chars.isEmpty()) return true;
    // Reached when the characters differ or the key-down was used up: if a handler turned 'a' into
    // 'b', the client gets 'b' alone. Key_unknown and the removed Control flag make it read as
    // typed text, not as a command.
    QKeyEvent typed(QEvent::KeyPress, Qt::Key_unknown, e->modifiers() & ~Qt::ControlModifier, relay.Chars);
    Forward(w, &typed);
    return true;
  }

  // The client has the key; what it leaves stops at the control's widget (see
  // ForwardingToClient), as the control's messages had the key already.
  void Forward(const QPointer<TControlWidget>& w, QEvent* e)
  {
    // Two flags for two places: this one passes the event through the filter, the other stops an
    // unused key at the control's widget, where event() would deliver it a second time.
    FForwarding = true;
    w->Impl->ForwardingToClient = true;
    // The client may be deleted while it handles the event, and this filter with it, so members
    // are touched afterwards only if the client still exists.
    QPointer<QWidget> client(FClient);
    QCoreApplication::sendEvent(FClient, e);
    if (client) FForwarding = false;
    if (Alive(w)) w->Impl->ForwardingToClient = false;
    e->accept();
  }

  QPointer<TControlWidget> FControl;
  QWidget* FClient;
  bool FForwarding = false;
};

}  // namespace

// Puts a toolkit widget inside a control, filling it. The control's widget becomes its parent and
// so its owner; the filter gives the control's messages the first look at its input.
void EmbedClientWidget(TWinControl* control, QWidget* client)
{
  TControlImpl* impl = control->Impl(LayerKey());
  client->setParent(impl->Widget);
  client->setGeometry(impl->Widget->rect());
  client->setFocusPolicy(Qt::StrongFocus);
  client->setContextMenuPolicy(Qt::PreventContextMenu);
  client->installEventFilter(new TClientFilter(impl->Widget, client));
  // Focus given to the control's widget goes to the client, which is why HasFocus tests both.
  impl->Widget->setFocusProxy(client);
  impl->Client = client;
  // Needed because changing the parent hid the client.
  client->show();
}

// Serves controls without a client; with one, the focus events reach the client and the filter
// sends the same messages.
void TControlWidget::focusInEvent(QFocusEvent* e)
{
  if (!Impl) return;
  TControl* c = Impl->Control;
  SafeCall([&] { c->Perform(WM_SETFOCUS, 0, 0); });
}

void TControlWidget::focusOutEvent(QFocusEvent* e)
{
  if (!Impl) return;
  TControl* c = Impl->Control;
  SafeCall([&] { c->Perform(WM_KILLFOCUS, 0, 0); });
}

void TControlWidget::resizeEvent(QResizeEvent* e)
{
  // Only a window's size comes from outside (the window manager); a child's is ours.
  if (!Impl || !Impl->IsForm || !isWindow()) return;
  TControl* c = Impl->Control;
  // The comparison ends the circle: SetBounds leads to a resize of the widget, and the event that
  // follows finds the sizes equal.
  if (width() != c->Width() || height() != c->Height())
    SafeCall([&] { c->SetBounds(c->Left(), c->Top(), width(), height()); });
}

void TControlWidget::moveEvent(QMoveEvent* e)
{
  if (!Impl || !Impl->IsForm || !isWindow()) return;
  TControl* c = Impl->Control;
  // The same guard against a circle as for the size.
  if (x() != c->Left() || y() != c->Top()) SafeCall([&] { c->SetBounds(x(), y(), c->Width(), c->Height()); });
}

void TControlWidget::closeEvent(QCloseEvent* e)
{
  // Windows close through the form's Close, which asks OnCloseQuery and hides or frees.
  e->ignore();
  if (!Impl) return;
  TControl* c = Impl->Control;
  SafeCall([&] { c->Perform(WM_CLOSE, 0, 0); });
}

void TControlWidget::changeEvent(QEvent* e)
{
  QWidget::changeEvent(e);
  if (!Impl || !Impl->IsForm) return;
  TControl* c = Impl->Control;
  // Both directions come as the same event, so the present state of the window tells activation
  // from deactivation.
  if (e->type() == QEvent::ActivationChange)
    SafeCall([&] { c->Perform(isActiveWindow() ? CM_ACTIVATE : CM_DEACTIVATE, 0, 0); });
  else if (e->type() == QEvent::WindowStateChange)
    SafeCall([&] { c->Perform(WM_SIZE, isMinimized() ? SIZE_MINIMIZED : SIZE_RESTORED, PointParam(c->Width(), c->Height())); });
}

TOverlayWidget::TOverlayWidget(TControlImpl* impl, QWidget* parent) : QWidget(parent), Impl(impl)
{
  // The overlay covers the whole window; without this it would catch the clicks meant for the
  // controls beneath it.
  setAttribute(Qt::WA_TransparentForMouseEvents);
  setAttribute(Qt::WA_NoSystemBackground);
  setFocusPolicy(Qt::NoFocus);
}

void TOverlayWidget::paintEvent(QPaintEvent* e)
{
  if (!Impl || Impl->Overlay.isNull()) return;
  QPainter p(this);
  // Blended in the default mode, so the surface and the windowless children show wherever nothing
  // was drawn through a context.
  p.drawImage(e->rect(), Impl->Overlay, e->rect());
}

// ---- Hooks of the Windows layer -----------------------------------------------------------------

namespace {

// Receives the messages sent to a window handle and performs them on the control at once. An
// unknown handle gives 0, and so does a handler that throws.
LRESULT SendToControls(HWND wnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
  // Comes before the delivery, so that handlers of the message already work with the new fonts.
  if (msg == WM_FONTCHANGE) FontsChanged();
  LRESULT result = 0;
  if (wnd == HWND_BROADCAST) {
    // Every top-level window of the application.
    std::vector<TWinControl*> tops;
    // Collected first, because handlers may create or free controls and so change the registry
    // during the walk. Each window is then looked up again right before its turn, as an earlier
    // handler may have freed it.
    for (TControl* c : AllControls())
      if (c->Impl(LayerKey())->IsForm) tops.push_back(static_cast<TWinControl*>(c));
    for (TWinControl* w : tops)
      if (Windows().count(w)) SafeCall([&] { w->Perform(msg, wParam, lParam); });
    return 0;
  }
  if (TWinControl* w = FindWindowControl(wnd)) SafeCall([&] { result = w->Perform(msg, wParam, lParam); });
  return result;
}

// Called for each new control, but connects the handlers just once.
void RegisterLayerHooks()
{
  static bool done = false;
  if (done) return;
  done = true;
  SetSendMessageHandler(SendToControls);
  SetClassCursorHandler([](HWND wnd, HCURSOR cursor) -> HCURSOR {
    TWinControl* w = FindWindowControl(wnd);
    if (!w) return nullptr;
    TControlImpl* impl = w->Impl(LayerKey());
    // Returns the cursor in force before, as callers of the Windows function expect in order to
    // restore it. Until one has been set that is the arrow.
    HCURSOR old = impl->ClassCursorKnown ? impl->ClassCursor : LoadCursorA(nullptr, IDC_ARROW);
    impl->ClassCursor = cursor;
    // Tells a class cursor set to null, which leaves the shape to the parent, from one that was
    // not set at all, which means the arrow.
    impl->ClassCursorKnown = true;
    impl->UpdateCursor();
    return old;
  });
  SetWindowWidgetResolver([](HWND wnd) -> QWidget* {
    TWinControl* w = FindWindowControl(wnd);
    return w ? w->Impl(LayerKey())->Widget : nullptr;
  });
  RegisterFormsHooks();
}

}  // namespace

// ---- Looking at controls ------------------------------------------------------------------------

#include <QDir>
#include <QPixmap>

#include "VclHooks.h"

QWidget* ControlWidget(TControl* control) { return control ? control->Impl(LayerKey())->Widget : nullptr; }

// Gives the native window of the top-level widget around the control; null as long as the toolkit
// has not created it.
QWindow* ControlWindow(TControl* control)
{
  if (!control) return nullptr;
  QWidget* w = control->Impl(LayerKey())->Widget->window();
  return w ? w->windowHandle() : nullptr;
}

// Does nothing unless the environment variable names a directory, so calls can stay in place at no
// cost. The directory is created if it is missing.
void SaveControlShot(TControl* control, const std::string& name)
{
  const char* dir = std::getenv("TAZMERIN_SHOTS");
  if (!dir || !*dir || !control) return;
  QDir().mkpath(QString::fromLocal8Bit(dir));
  // grab renders the widget with its children, so the control need not be visible on the screen.
  const QPixmap shot = control->Impl(LayerKey())->Widget->grab();
  shot.save(QDir(QString::fromLocal8Bit(dir)).filePath(QString::fromStdString(name) + QStringLiteral(".png")), "PNG");
}
