// Controls on Qt widgets: messages, bounds, visibility, colours and fonts, painting into
// surfaces, the mouse (capture, double clicks, wheel, enter and leave), keys and focus.
#include "Controls.h"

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
#include "WinMisc.h"
#include "ControlsQt.h"
#include "Forms.h"

namespace {

std::vector<TControl*>& Registry()
{
  // Never freed: controls may outlive the static objects (freed at exit by the application).
  static auto* all = new std::vector<TControl*>();
  return *all;
}

std::unordered_set<TWinControl*>& Windows()
{
  static auto* all = new std::unordered_set<TWinControl*>();
  return *all;
}

// The control under the pointer and the control holding the mouse, as the class library
// tracks them for CM_MOUSEENTER / CM_MOUSELEAVE.
TControl* gMouseControl = nullptr;
TControl* gCaptureControl = nullptr;
TControl* gPressedControl = nullptr;  // the press that the toolkit's grab follows
Qt::KeyboardModifiers gModifiers;
Qt::MouseButtons gButtons;
int gPaintDepth = 0;  // inside the toolkit's paint of some widget

void EraseOne(std::vector<TControl*>& v, TControl* c)
{
  auto it = std::find(v.begin(), v.end(), c);
  if (it != v.end()) v.erase(it);
}

QRect ToQRect(const TRect& r) { return QRect(r.Left, r.Top, r.Width(), r.Height()); }

LPARAM PointParam(int x, int y) { return MAKELPARAM(static_cast<WORD>(static_cast<SHORT>(x)), static_cast<WORD>(static_cast<SHORT>(y))); }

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

void UpdateMouseControl(TControl* under)
{
  if (under && Destroying(under)) under = nullptr;
  if (under == gMouseControl) return;
  TControl* old = gMouseControl;
  TControl* capture = gCaptureControl;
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
  TControl* capture = gCaptureControl;
  gPressedControl = nullptr;
  gCaptureControl = nullptr;
  if (capture && gMouseControl != capture) gMouseControl = nullptr;
  UpdateMouseControl(under);
}

struct TEventDepth {
  explicit TEventDepth(TControlWidget* w) : W(w) { ++W->EventDepth; }
  ~TEventDepth() { --W->EventDepth; }
  TControlWidget* W;
};

WORD CyrillicKey(char32_t c)
{
  // The Latin key on the same place of the standard Russian layout.
  static const char32_t kLetters[] = U"ЙЦУКЕНГШЩЗФЫВАПРОЛДЯЧСМИТЬ";
  static const char kKeys[] = "QWERTYUIOPASDFGHJKLZXCVBNM";
  for (int i = 0; kLetters[i]; ++i)
    if (kLetters[i] == c) return static_cast<WORD>(kKeys[i]);
  switch (c) {
    case U'Х': return VK_OEM_4;
    case U'Ъ': return VK_OEM_6;
    case U'Ж': return VK_OEM_1;
    case U'Э': return VK_OEM_7;
    case U'Б': return VK_OEM_COMMA;
    case U'Ю': return VK_OEM_PERIOD;
    case U'Ё': return VK_OEM_3;
    default: return 0;
  }
}

WORD VirtualKey(const QKeyEvent* e)
{
  const int k = e->key();
  const bool keypad = e->modifiers() & Qt::KeypadModifier;
  if (k >= Qt::Key_0 && k <= Qt::Key_9) return static_cast<WORD>(keypad ? VK_NUMPAD0 + (k - Qt::Key_0) : k);
  if (k >= Qt::Key_A && k <= Qt::Key_Z) return static_cast<WORD>(k);
  if (k >= Qt::Key_F1 && k <= Qt::Key_F24) return static_cast<WORD>(VK_F1 + (k - Qt::Key_F1));
  switch (k) {
    case Qt::Key_Return:
    case Qt::Key_Enter: return VK_RETURN;
    case Qt::Key_Escape: return VK_ESCAPE;
    case Qt::Key_Tab:
    case Qt::Key_Backtab: return VK_TAB;
    case Qt::Key_Backspace: return VK_BACK;
    case Qt::Key_Space: return VK_SPACE;
    case Qt::Key_Left: return VK_LEFT;
    case Qt::Key_Up: return VK_UP;
    case Qt::Key_Right: return VK_RIGHT;
    case Qt::Key_Down: return VK_DOWN;
    case Qt::Key_PageUp: return VK_PRIOR;
    case Qt::Key_PageDown: return VK_NEXT;
    case Qt::Key_Home: return VK_HOME;
    case Qt::Key_End: return VK_END;
    case Qt::Key_Insert: return VK_INSERT;
    case Qt::Key_Delete: return VK_DELETE;
    case Qt::Key_Shift: return VK_SHIFT;
    case Qt::Key_Control: return VK_CONTROL;
    case Qt::Key_Alt: return VK_MENU;
    case Qt::Key_Meta: return VK_LWIN;
    case Qt::Key_Menu: return VK_APPS;
    case Qt::Key_Pause: return VK_PAUSE;
    case Qt::Key_CapsLock: return VK_CAPITAL;
    case Qt::Key_NumLock: return VK_NUMLOCK;
    case Qt::Key_ScrollLock: return VK_SCROLL;
    case Qt::Key_Print: return VK_SNAPSHOT;
    case Qt::Key_Clear: return VK_CLEAR;
    case Qt::Key_Asterisk: return keypad ? VK_MULTIPLY : static_cast<WORD>('8');
    case Qt::Key_Plus: return keypad ? VK_ADD : VK_OEM_PLUS;
    case Qt::Key_Minus: return keypad ? VK_SUBTRACT : VK_OEM_MINUS;
    case Qt::Key_Period: return keypad ? VK_DECIMAL : VK_OEM_PERIOD;
    case Qt::Key_Slash: return keypad ? VK_DIVIDE : VK_OEM_2;
    case Qt::Key_Semicolon:
    case Qt::Key_Colon: return VK_OEM_1;
    case Qt::Key_Equal: return VK_OEM_PLUS;
    case Qt::Key_Comma:
    case Qt::Key_Less: return VK_OEM_COMMA;
    case Qt::Key_Greater: return VK_OEM_PERIOD;
    case Qt::Key_Question: return VK_OEM_2;
    case Qt::Key_QuoteLeft:
    case Qt::Key_AsciiTilde: return VK_OEM_3;
    case Qt::Key_BracketLeft:
    case Qt::Key_BraceLeft: return VK_OEM_4;
    case Qt::Key_Backslash:
    case Qt::Key_Bar: return VK_OEM_5;
    case Qt::Key_BracketRight:
    case Qt::Key_BraceRight: return VK_OEM_6;
    case Qt::Key_Apostrophe:
    case Qt::Key_QuoteDbl: return VK_OEM_7;
    default: break;
  }
  if (k >= 0x0400 && k <= 0x04FF) return CyrillicKey(QChar(k).toUpper().unicode());
  return 0;
}

LPARAM KeyData(const QKeyEvent* e, bool up)
{
  LPARAM data = 1 | ((static_cast<LPARAM>(e->nativeScanCode()) & 0xFF) << 16);
  if (e->modifiers() & Qt::AltModifier) data |= LPARAM{1} << 29;
  if (e->isAutoRepeat() || up) data |= LPARAM{1} << 30;
  if (up) data |= LPARAM{1} << 31;
  return data;
}

void RegisterLayerHooks();

}  // namespace

// ---- Layer helpers ------------------------------------------------------------------------------

void RaiseWindow(QWidget* w)
{
  // The offscreen and minimal platforms have no stacking of windows to change.
  const QString p = QGuiApplication::platformName();
  if (w->isWindow() && (p == QLatin1String("offscreen") || p == QLatin1String("minimal"))) return;
  w->raise();
}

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
  if (!deferred && gPaintDepth == 0) {
    HandleLayerException(e);
    return;
  }
  // Not from inside a paint: the report runs a modal box.
  QTimer::singleShot(0, qApp, [e] { HandleLayerException(e); });
}

TControl* ControlOfWidget(QWidget* w)
{
  for (; w; w = w->parentWidget()) {
    if (auto* cw = dynamic_cast<TControlWidget*>(w)) return cw->Impl ? cw->Impl->Control : nullptr;
    if (auto* ow = dynamic_cast<TOverlayWidget*>(w)) return ow->Impl ? ow->Impl->Control : nullptr;
  }
  return nullptr;
}

TWinControl* FindWindowControl(HWND wnd)
{
  auto* c = reinterpret_cast<TWinControl*>(wnd);
  return (c && Windows().count(c)) ? c : nullptr;
}

const std::vector<TControl*>& AllControls() { return Registry(); }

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

void CancelMouseTracking(TControl* control)
{
  if (gMouseControl == control) gMouseControl = nullptr;
  if (gCaptureControl == control) gCaptureControl = nullptr;
  if (gPressedControl == control) gPressedControl = nullptr;
}

TCustomForm* GetParentForm(const TControl* control)
{
  const TControl* c = control;
  while (c && c->Parent()) c = c->Parent();
  return const_cast<TCustomForm*>(dynamic_cast<const TCustomForm*>(c));
}

// ---- Surfaces and contexts ----------------------------------------------------------------------

QImage* TSurfaceDC::Target()
{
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
  if (auto* w = dynamic_cast<TWinControl*>(c)) {
    whole = ComposeWindow(w);
  } else if (c->Parent()) {
    whole = ComposeWindow(c->Parent());
    offset = QPoint(c->Left(), c->Top());
  } else {
    return HDC__::Read(rect);
  }
  QImage out(std::max(rect.width(), 0), std::max(rect.height(), 0), QImage::Format_RGB32);
  out.fill(qRgb(0, 0, 0));
  QPainter p(&out);
  p.drawImage(QPoint(0, 0), whole, rect.translated(offset));
  return out;
}

TWindowDC::TWindowDC(TWinControl* window) : Window(window) { window->Impl()->WindowDCs.push_back(this); }

TWindowDC::~TWindowDC()
{
  if (!Window) return;
  auto& v = Window->Impl()->WindowDCs;
  v.erase(std::remove(v.begin(), v.end(), this), v.end());
}

QImage* TWindowDC::Target() { return Window ? &Window->Impl()->EnsureOverlay() : nullptr; }

void TWindowDC::Changed(const QRect& rect)
{
  if (Window && Window->Impl()->OverlayWidget) Window->Impl()->OverlayWidget->update(rect);
}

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

QImage ComposeWindow(TWinControl* window)
{
  TControlImpl* impl = window->Impl();
  impl->PaintIfNeeded(false);
  QImage img(std::max(window->Width(), 1), std::max(window->Height(), 1), QImage::Format_RGB32);
  img.fill(qRgb(0, 0, 0));
  QPainter p(&img);
  if (!impl->Surface.isNull()) p.drawImage(0, 0, impl->Surface);
  if (impl->Client && impl->Client->isVisibleTo(impl->Widget)) impl->Client->render(&p, QPoint(0, 0));
  for (int i = 0; i < window->ControlCount(); ++i) {
    TControl* c = window->Controls(i);
    if (!c->Visible() || dynamic_cast<TWinControl*>(c)) continue;
    c->Impl()->PaintIfNeeded(false);
    if (!c->Impl()->Surface.isNull()) p.drawImage(c->Left(), c->Top(), c->Impl()->Surface);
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

TControlImpl::TControlImpl(TControl* control) : Control(control), DC(this) {}

TControlImpl::~TControlImpl()
{
  for (TWindowDC* dc : WindowDCs) dc->Window = nullptr;
  WindowDCs.clear();
  if (OverlayWidget) OverlayWidget->Impl = nullptr;
  if (Widget) {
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

void TControlImpl::EnsureSurface()
{
  const int w = Control->Width(), h = Control->Height();
  if (w <= 0 || h <= 0) {
    Surface = QImage();
    return;
  }
  if (Surface.width() == w && Surface.height() == h) return;
  QImage img(w, h, QImage::Format_ARGB32_Premultiplied);
  img.fill(Windowed ? ToQRgb(Control->Color()) : qRgba(0, 0, 0, 0));
  if (!Surface.isNull()) {
    QPainter p(&img);
    p.setCompositionMode(QPainter::CompositionMode_Source);
    p.drawImage(0, 0, Surface);
  }
  Surface = img;
  NeedsPaint = true;
}

void TControlImpl::SurfaceChanged(const QRect& rect)
{
  if (!Painting && Widget) Widget->update(rect);
}

void TControlImpl::Invalidate()
{
  NeedsPaint = true;
  if (Widget) Widget->update();
}

void TControlImpl::PaintNow()
{
  if (Painting) return;
  TControl* c = Control;
  NeedsPaint = false;
  EnsureSurface();
  NeedsPaint = false;
  if (Surface.isNull()) return;
  struct TGuard {
    TControlImpl* I;
    ~TGuard() { I->Painting = false; }
  } guard{this};
  Painting = true;
  if (Windowed) {
    // A window's repaint covers what was drawn on it and repaints its windowless children,
    // which lie on it.
    ClearOverlay(QRect());
    auto* w = static_cast<TWinControl*>(c);
    for (int i = 0; i < w->ControlCount(); ++i) {
      TControl* child = w->Controls(i);
      if (dynamic_cast<TWinControl*>(child)) continue;
      child->Impl()->NeedsPaint = true;
      if (child->Impl()->Widget) child->Impl()->Widget->update();
    }
    c->Perform(WM_ERASEBKGND, reinterpret_cast<WPARAM>(static_cast<HDC__*>(&DC)), 0);
  } else {
    if (c->Parent()) c->Parent()->Impl()->ClearOverlay(ToQRect(c->BoundsRect()));
    if (!c->ControlStyle().Contains(csOpaque)) Surface.fill(qRgba(0, 0, 0, 0));
  }
  c->Perform(WM_PAINT, reinterpret_cast<WPARAM>(static_cast<HDC__*>(&DC)), 0);
  if (Widget) Widget->update();
}

void TControlImpl::PaintIfNeeded(bool deferReport)
{
  if (!NeedsPaint || Painting) return;
  try {
    PaintNow();
  } catch (...) {
    ReportException(std::current_exception(), deferReport);
  }
}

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
  if (!OverlayWidget && Widget) {
    OverlayWidget = new TOverlayWidget(this, Widget);
    OverlayWidget->setGeometry(0, 0, size.width(), size.height());
    OverlayWidget->show();
    static_cast<TWinControl*>(Control)->Restack();
  }
  return Overlay;
}

void TControlImpl::ClearOverlay(const QRect& rect)
{
  if (Overlay.isNull()) return;
  QPainter p(&Overlay);
  p.setCompositionMode(QPainter::CompositionMode_Source);
  const QRect r = rect.isEmpty() ? Overlay.rect() : rect;
  p.fillRect(r, QColor(0, 0, 0, 0));
  if (OverlayWidget) OverlayWidget->update(r);
}

void TControlImpl::UpdateCursor()
{
  if (!Widget) return;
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
  if (IsForm) {
    Widget->move(Control->Left(), Control->Top());
    Widget->resize(std::max(w, 1), std::max(h, 1));
  } else {
    Widget->setGeometry(Control->Left(), Control->Top(), w, h);
  }
  if (OverlayWidget) OverlayWidget->setGeometry(0, 0, std::max(w, 1), std::max(h, 1));
  if (Client) Client->setGeometry(0, 0, w, h);
}

void TControlImpl::ApplyVisible()
{
  if (!Widget || IsForm) return;
  const bool show = Control->Visible() && Control->Parent();
  Widget->setVisible(show);
  if (!Windowed) {
    // Disabled windowless controls let the mouse through to their parent.
    Widget->setAttribute(Qt::WA_TransparentForMouseEvents, !Control->Enabled());
  }
}

void CreateShowingHandles(TWinControl* control)
{
  if (!control->Visible() && !dynamic_cast<TCustomForm*>(control)) return;
  control->HandleNeeded();
  for (int i = 0; i < control->ControlCount(); ++i)
    if (auto* w = dynamic_cast<TWinControl*>(control->Controls(i)))
      if (w->Visible()) CreateShowingHandles(w);
}

// ---- Widgets ------------------------------------------------------------------------------------

TControlWidget::TControlWidget(TControlImpl* impl) : QWidget(nullptr), Impl(impl)
{
  setMouseTracking(true);
  setFocusPolicy(Qt::NoFocus);
  setContextMenuPolicy(Qt::PreventContextMenu);
  setAttribute(Qt::WA_NoSystemBackground);
  setAutoFillBackground(false);
}

bool TControlWidget::event(QEvent* e)
{
  TEventDepth depth(this);
  // A control being freed hears nothing more from the toolkit (hiding its window makes the
  // toolkit send leave and focus events).
  if (Impl && Destroying(Impl->Control)) {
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
      // Tab and Shift+Tab too: keyboard navigation is the form's (CM_DIALOGKEY).
      keyPressEvent(static_cast<QKeyEvent*>(e));
      return true;
    case QEvent::ShortcutOverride:
      e->accept();
      return true;
    default: break;
  }
  return QWidget::event(e);
}

void TControlWidget::paintEvent(QPaintEvent* e)
{
  if (!Impl) return;
  ++gPaintDepth;
  struct TDepth {
    ~TDepth() { --gPaintDepth; }
  } depth;
  Impl->PaintIfNeeded(true);
  if (!Impl || Impl->Surface.isNull()) return;
  QPainter p(this);
  if (Impl->Windowed) p.setCompositionMode(QPainter::CompositionMode_Source);
  p.drawImage(e->rect(), Impl->Surface, e->rect());
}

// The toolkit's input as the control's messages. `w` is the control's widget (it may be freed
// by the control's handlers: every step checks it), `pos` the point in the control's client
// area, `inside` whether it lies within the control.
namespace {

bool Alive(const QPointer<TControlWidget>& w) { return w && w->Impl; }

void DeliverMouseButton(QPointer<TControlWidget> w, QMouseEvent* e, bool down, bool dbl, QPoint pos, bool inside)
{
  if (!Alive(w)) return;
  TControl* c = w->Impl->Control;
  gModifiers = e->modifiers();
  gButtons = e->buttons();
  UINT msg = 0;
  const bool dblOk = c->ControlStyle().Contains(csDoubleClicks);
  switch (e->button()) {
    case Qt::LeftButton: msg = down ? (dbl && dblOk ? WM_LBUTTONDBLCLK : WM_LBUTTONDOWN) : WM_LBUTTONUP; break;
    case Qt::RightButton: msg = down ? (dbl && dblOk ? WM_RBUTTONDBLCLK : WM_RBUTTONDOWN) : WM_RBUTTONUP; break;
    case Qt::MiddleButton: msg = down ? (dbl && dblOk ? WM_MBUTTONDBLCLK : WM_MBUTTONDOWN) : WM_MBUTTONUP; break;
    default: return;
  }
  if (down) {
    gPressedControl = c;
    if (c->ControlStyle().Contains(csCaptureMouse)) gCaptureControl = c;
    UpdateMouseControl(c);
    if (!Alive(w)) return;
  } else if (!c->ControlStyle().Contains(csCaptureMouse) && !inside) {
    // A control that does not capture the mouse does not hear of a release elsewhere.
    if (e->buttons() == Qt::NoButton) gPressedControl = gCaptureControl = nullptr;
    return;
  }
  const WPARAM keys = MouseKeys(e->buttons(), e->modifiers());
  SafeCall([&] { c->Perform(msg, keys, PointParam(pos.x(), pos.y())); });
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
    UpdateMouseControl(c);
  } else {
    // While the mouse is held its moves come here wherever the pointer is.
    QWidget* under = QApplication::widgetAt(e->globalPosition().toPoint());
    UpdateMouseControl(under ? ControlOfWidget(under) : nullptr);
    if (!Alive(w)) return;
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
  if (QWidget* fw = QApplication::focusWidget(); fw && fw->window() == w->window()) target = ControlOfWidget(fw);
  if (!target) target = GetParentForm(w->Impl->Control);
  if (!target) target = w->Impl->Control;
  int delta = e->angleDelta().y();
  if (delta == 0) delta = e->angleDelta().x();
  if (delta == 0) return;
  const QPoint g = e->globalPosition().toPoint();
  const WPARAM wp = MAKEWPARAM(static_cast<WORD>(MouseKeys(e->buttons(), e->modifiers())),
                               static_cast<WORD>(static_cast<SHORT>(delta)));
  SafeCall([&] { target->Perform(WM_MOUSEWHEEL, wp, PointParam(g.x(), g.y())); });
}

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
    if (mask && !alt) {
      SafeCall([&] {
        if (c->Perform(CM_WANTSPECIALKEY, vk, 0) != 0) return;
        if (c->Perform(WM_GETDLGCODE, 0, 0) & mask) return;
        if (TCustomForm* form = GetParentForm(c)) used = form->Perform(CM_DIALOGKEY, vk, KeyData(e, false)) != 0;
      });
    }
    if (used || !Alive(w)) return;
    SafeCall([&] { c->Perform(alt ? WM_SYSKEYDOWN : WM_KEYDOWN, vk, KeyData(e, false)); });
    if (!Alive(w)) return;
  }
  // The characters the key makes, as Windows' WM_CHAR does, whatever became of the key.
  const QString text = e->text();
  for (QChar ch : text) {
    if (ch.isSurrogate() || ch.unicode() == 0x7F) continue;
    unsigned char b = 0;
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
  if (!vk) return;
  const bool alt = e->modifiers() & Qt::AltModifier;
  SafeCall([&] { c->Perform(alt ? WM_SYSKEYUP : WM_KEYUP, vk, KeyData(e, true)); });
}

}  // namespace

void TControlWidget::mousePressEvent(QMouseEvent* e)
{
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
  TClientFilter(TControlWidget* control, QWidget* client) : QObject(client), FControl(control), FClient(client) {}

  bool eventFilter(QObject* watched, QEvent* e) override
  {
    if (watched != FClient || FForwarding || !Alive(FControl)) return false;
    if (Destroying(FControl->Impl->Control)) return false;
    TEventDepth depth(FControl);
    QPointer<TControlWidget> w(FControl);
    switch (e->type()) {
      case QEvent::KeyPress: return KeyPress(w, static_cast<QKeyEvent*>(e));
      case QEvent::KeyRelease: {
        TKeyRelay relay;
        FControl->Impl->Relay = &relay;
        DeliverKeyRelease(w, static_cast<QKeyEvent*>(e));
        if (!Alive(w)) return true;
        w->Impl->Relay = nullptr;
        return !relay.UpReached;
      }
      case QEvent::ShortcutOverride: return false;
      case QEvent::MouseButtonPress:
      case QEvent::MouseButtonRelease:
      case QEvent::MouseButtonDblClick: {
        auto* me = static_cast<QMouseEvent*>(e);
        const QPoint p = FClient->mapTo(w, me->position().toPoint());
        DeliverMouseButton(w, me, e->type() != QEvent::MouseButtonRelease, e->type() == QEvent::MouseButtonDblClick,
                           p, w->rect().contains(p));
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
    if (relay.DownReached && relay.Chars == text) return false;
    if (relay.Chars.isEmpty()) return true;
    QKeyEvent typed(QEvent::KeyPress, Qt::Key_unknown, e->modifiers() & ~Qt::ControlModifier, relay.Chars);
    FForwarding = true;
    QCoreApplication::sendEvent(FClient, &typed);
    FForwarding = false;
    return true;
  }

  QPointer<TControlWidget> FControl;
  QWidget* FClient;
  bool FForwarding = false;
};

}  // namespace

void EmbedClientWidget(TWinControl* control, QWidget* client)
{
  TControlImpl* impl = control->Impl();
  client->setParent(impl->Widget);
  client->setGeometry(impl->Widget->rect());
  client->setFocusPolicy(Qt::StrongFocus);
  client->setContextMenuPolicy(Qt::PreventContextMenu);
  client->installEventFilter(new TClientFilter(impl->Widget, client));
  impl->Widget->setFocusProxy(client);
  impl->Client = client;
  client->show();
}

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
  if (width() != c->Width() || height() != c->Height())
    SafeCall([&] { c->SetBounds(c->Left(), c->Top(), width(), height()); });
}

void TControlWidget::moveEvent(QMoveEvent* e)
{
  if (!Impl || !Impl->IsForm || !isWindow()) return;
  TControl* c = Impl->Control;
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
  if (e->type() == QEvent::ActivationChange)
    SafeCall([&] { c->Perform(isActiveWindow() ? CM_ACTIVATE : CM_DEACTIVATE, 0, 0); });
  else if (e->type() == QEvent::WindowStateChange)
    SafeCall([&] { c->Perform(WM_SIZE, isMinimized() ? SIZE_MINIMIZED : SIZE_RESTORED, PointParam(c->Width(), c->Height())); });
}

TOverlayWidget::TOverlayWidget(TControlImpl* impl, QWidget* parent) : QWidget(parent), Impl(impl)
{
  setAttribute(Qt::WA_TransparentForMouseEvents);
  setAttribute(Qt::WA_NoSystemBackground);
  setFocusPolicy(Qt::NoFocus);
}

void TOverlayWidget::paintEvent(QPaintEvent* e)
{
  if (!Impl || Impl->Overlay.isNull()) return;
  QPainter p(this);
  p.drawImage(e->rect(), Impl->Overlay, e->rect());
}

// ---- TControl -----------------------------------------------------------------------------------

TControl::TControl(TComponent* AOwner)
    : TComponent(AOwner), FFont(std::make_unique<TFont>()), FImpl(std::make_unique<TControlImpl>(this))
{
  RegisterLayerHooks();
  FFont->OnChange = [this](TObject*) { FontChanged(); };
  FImpl->Widget = new TControlWidget(FImpl.get());
  FImpl->Widget->hide();
  Registry().push_back(this);
  FImpl->UpdateCursor();
}

TControl::~TControl()
{
  Destroying();
  CancelMouseTracking(this);
  if (FParent) FParent->RemoveControl(this);
  EraseOne(Registry(), this);
  FImpl.reset();
}

LRESULT TControl::Perform(UINT msg, WPARAM wParam, LPARAM lParam)
{
  TMessage m{msg, wParam, lParam, 0};
  WndProc(m);
  return m.Result;
}

void TControl::WndProc(TMessage& message) { Dispatch(message); }

void TControl::Dispatch(TMessage& m)
{
  switch (m.Msg) {
    case WM_LBUTTONDOWN: WMMouseDown(m, mbLeft); break;
    case WM_RBUTTONDOWN: WMMouseDown(m, mbRight); break;
    case WM_MBUTTONDOWN: WMMouseDown(m, mbMiddle); break;
    case WM_LBUTTONDBLCLK: WMMouseDblClk(m, mbLeft); break;
    case WM_RBUTTONDBLCLK: WMMouseDblClk(m, mbRight); break;
    case WM_MBUTTONDBLCLK: WMMouseDblClk(m, mbMiddle); break;
    case WM_LBUTTONUP: WMMouseUp(m, mbLeft); break;
    case WM_RBUTTONUP:
      WMMouseUp(m, mbRight);
      DefaultHandler(m);  // the context menu follows a right click
      break;
    case WM_MBUTTONUP: WMMouseUp(m, mbMiddle); break;
    case WM_MOUSEMOVE: WMMouseMove(m); break;
    case WM_MOUSEWHEEL: WMMouseWheel(m); break;
    case WM_CONTEXTMENU: WMContextMenu(m); break;
    case CM_ENABLEDCHANGED: CMEnabledChanged(m); break;
    case CM_VISIBLECHANGED: CMVisibleChanged(m); break;
    case CM_COLORCHANGED: CMColorChanged(m); break;
    case CM_FONTCHANGED: CMFontChanged(m); break;
    case CM_PARENTCOLORCHANGED: CMParentColorChanged(m); break;
    case CM_PARENTFONTCHANGED: CMParentFontChanged(m); break;
    case CM_PARENTSHOWHINTCHANGED: CMParentShowHintChanged(m); break;
    case CM_MOUSEENTER: CMMouseEnter(m); break;
    case CM_MOUSELEAVE: CMMouseLeave(m); break;
    case CM_SYSCOLORCHANGE:
    case CM_TEXTCHANGED: Invalidate(); break;
    case CM_CURSORCHANGED: FImpl->UpdateCursor(); break;
    case CM_HINTCHANGED:
    case CM_SHOWHINTCHANGED: UpdateHint(); break;
    default: DefaultHandler(m); break;
  }
}

void TControl::DefaultHandler(TMessage& m)
{
  // What the window procedure of Windows does with the messages that matter here.
  if (TKeyRelay* relay = FImpl->Relay) {
    // Keys that reach the default handling go on to an embedded client widget.
    switch (m.Msg) {
      case WM_KEYDOWN:
      case WM_SYSKEYDOWN: relay->DownReached = true; return;
      case WM_KEYUP:
      case WM_SYSKEYUP: relay->UpReached = true; return;
      case WM_CHAR:
      case WM_SYSCHAR: relay->Chars += QChar(static_cast<char16_t>(AnsiCharToUnicode(static_cast<unsigned char>(m.WParam)))); return;
      default: break;
    }
  }
  switch (m.Msg) {
    case WM_RBUTTONUP: {
      const TPoint p = ClientToScreen(TPoint(GET_X_LPARAM(m.LParam), GET_Y_LPARAM(m.LParam)));
      HWND wnd = nullptr;
      if (auto* w = dynamic_cast<TWinControl*>(this)) wnd = w->Handle();
      Perform(WM_CONTEXTMENU, reinterpret_cast<WPARAM>(wnd), PointParam(p.x, p.y));
      break;
    }
    case WM_CONTEXTMENU:
    case WM_MOUSEWHEEL:
      // Not taken here: the parent gets it.
      if (FParent) m.Result = FParent->Perform(m.Msg, m.WParam, m.LParam);
      break;
    default: break;
  }
}

void TControl::WMMouseDown(TMessage& m, TMouseButton button)
{
  if (button == mbLeft) {
    if (FControlStyle.Contains(csClickEvents)) FControlState << csClicked;
    FControlState << csLButtonDown;
  }
  if (!FControlStyle.Contains(csNoStdEvents))
    MouseDown(button, KeysToShiftState(m.WParam), GET_X_LPARAM(m.LParam), GET_Y_LPARAM(m.LParam));
}

void TControl::WMMouseDblClk(TMessage& m, TMouseButton button)
{
  if (button == mbLeft && FControlStyle.Contains(csClickEvents)) DblClick();
  if (!FControlStyle.Contains(csNoStdEvents))
    MouseDown(button, KeysToShiftState(m.WParam) + TShiftState{ssDouble}, GET_X_LPARAM(m.LParam),
              GET_Y_LPARAM(m.LParam));
}

void TControl::WMMouseUp(TMessage& m, TMouseButton button)
{
  const int x = GET_X_LPARAM(m.LParam), y = GET_Y_LPARAM(m.LParam);
  if (button == mbLeft) {
    FControlState >> csLButtonDown;
    if (FControlState.Contains(csClicked)) {
      FControlState >> csClicked;
      if (ClientRect().Contains(TPoint(x, y))) Click();
    }
  }
  if (!FControlStyle.Contains(csNoStdEvents)) MouseUp(button, KeysToShiftState(m.WParam), x, y);
}

void TControl::WMMouseMove(TMessage& m)
{
  if (!FControlStyle.Contains(csNoStdEvents))
    MouseMove(KeysToShiftState(m.WParam), GET_X_LPARAM(m.LParam), GET_Y_LPARAM(m.LParam));
}

void TControl::WMMouseWheel(TMessage& m)
{
  const TShiftState shift = KeysToShiftState(GET_KEYSTATE_WPARAM(m.WParam));
  const TPoint pos(GET_X_LPARAM(m.LParam), GET_Y_LPARAM(m.LParam));
  if (DoMouseWheel(shift, GET_WHEEL_DELTA_WPARAM(m.WParam), pos))
    m.Result = 1;
  else
    DefaultHandler(m);
}

void TControl::WMContextMenu(TMessage& m)
{
  const TPoint screen(GET_X_LPARAM(m.LParam), GET_Y_LPARAM(m.LParam));
  const TPoint pos = (screen.x == -1 && screen.y == -1) ? TPoint(-1, -1) : ScreenToClient(screen);
  bool handled = false;
  DoContextPopup(pos, handled);
  if (handled)
    m.Result = 1;
  else
    DefaultHandler(m);
}

void TControl::CMEnabledChanged(TMessage&) { Invalidate(); }

void TControl::CMVisibleChanged(TMessage&)
{
  FImpl->ApplyVisible();
  if (FVisible && FParent) {
    if (auto* w = dynamic_cast<TWinControl*>(this); w && FParent->Showing()) CreateShowingHandles(w);
  }
  if (FParent && FAlign != alNone) FParent->Realign();
}

void TControl::CMColorChanged(TMessage&) { Invalidate(); }
void TControl::CMFontChanged(TMessage&) { Invalidate(); }

void TControl::CMParentColorChanged(TMessage& m)
{
  if (!FParentColor || !FParent) return;
  SetColor(m.WParam ? static_cast<TColor>(m.LParam) : FParent->Color());
  FParentColor = true;
}

void TControl::CMParentFontChanged(TMessage&)
{
  if (!FParentFont || !FParent) return;
  SetFont(FParent->Font());
  FParentFont = true;
}

void TControl::CMParentShowHintChanged(TMessage&)
{
  if (!FParentShowHint || !FParent) return;
  SetShowHint(FParent->ShowHint());
  FParentShowHint = true;
}

void TControl::CMMouseEnter(TMessage& m)
{
  if (m.LParam == 0 && OnMouseEnter) OnMouseEnter(this);
}

void TControl::CMMouseLeave(TMessage& m)
{
  if (m.LParam == 0 && OnMouseLeave) OnMouseLeave(this);
}

void TControl::SetParent(TWinControl* parent)
{
  if (parent == FParent) return;
  for (TControl* p = parent; p; p = p->Parent())
    if (p == this) throw EInvalidOperation("A control cannot have itself or its child as parent");
  if (FParent) FParent->RemoveControl(this);
  if (parent) {
    parent->InsertControl(this);
    Perform(CM_PARENTCOLORCHANGED, 0, 0);
    Perform(CM_PARENTFONTCHANGED, 0, 0);
    Perform(CM_PARENTSHOWHINTCHANGED, 0, 0);
  }
}

void TControl::SetBounds(int left, int top, int width, int height)
{
  width = std::max(width, 0);
  height = std::max(height, 0);
  if (left == FLeft && top == FTop && width == FWidth && height == FHeight) return;
  const TRect old = BoundsRect();
  const bool sized = width != FWidth || height != FHeight;
  const bool moved = left != FLeft || top != FTop;
  FLeft = left;
  FTop = top;
  FWidth = width;
  FHeight = height;
  FImpl->ApplyGeometry();
  if (sized) FImpl->Invalidate();
  if (FImpl->Windowed) {
    if (FImpl->HandleCreated) {
      if (sized) Perform(WM_SIZE, SIZE_RESTORED, PointParam(FWidth, FHeight));
      if (moved) Perform(WM_MOVE, 0, PointParam(FLeft, FTop));
    }
  } else {
    // The places a windowless control left and took are repainted on its parent.
    if (FParent) {
      FParent->Impl()->ClearOverlay(ToQRect(old));
      FParent->Impl()->ClearOverlay(ToQRect(BoundsRect()));
    }
    if (!ComponentState().Contains(csLoading)) Resize();
  }
  if (FParent && FAlign != alNone) FParent->Realign();
}

TPoint TControl::ClientOrigin() const
{
  const QPoint p = FImpl->Widget->mapToGlobal(QPoint(0, 0));
  return TPoint(p.x(), p.y());
}

TPoint TControl::ScreenToClient(const TPoint& p) const
{
  const TPoint o = ClientOrigin();
  return TPoint(p.x - o.x, p.y - o.y);
}

TPoint TControl::ClientToScreen(const TPoint& p) const
{
  const TPoint o = ClientOrigin();
  return TPoint(p.x + o.x, p.y + o.y);
}

void TControl::SetVisible(bool visible)
{
  if (visible == FVisible) return;
  VisibleChanging();
  FVisible = visible;
  Perform(CM_VISIBLECHANGED, visible ? 1 : 0, 0);
}

bool TControl::Showing() const
{
  if (!FVisible) return false;
  if (FImpl->IsForm) return FImpl->Widget->isVisible();
  return FParent && FParent->Showing();
}

void TControl::SetEnabled(bool enabled)
{
  if (enabled == FEnabled) return;
  FEnabled = enabled;
  if (FImpl->Windowed)
    FImpl->Widget->setEnabled(enabled);
  else
    FImpl->Widget->setAttribute(Qt::WA_TransparentForMouseEvents, !enabled);
  Perform(CM_ENABLEDCHANGED, 0, 0);
}

void TControl::SetColor(TColor color)
{
  if (color == FColor) return;
  FColor = color;
  FParentColor = false;
  Perform(CM_COLORCHANGED, 0, 0);
}

void TControl::SetParentColor(bool value)
{
  if (value == FParentColor) return;
  FParentColor = value;
  if (value && FParent) Perform(CM_PARENTCOLORCHANGED, 0, 0);
}

void TControl::SetFont(const TFont* font)
{
  if (font) FFont->Assign(font);
}

void TControl::FontChanged()
{
  FParentFont = false;
  Perform(CM_FONTCHANGED, 0, 0);
}

void TControl::SetParentFont(bool value)
{
  if (value == FParentFont) return;
  FParentFont = value;
  if (value && FParent) Perform(CM_PARENTFONTCHANGED, 0, 0);
}

void TControl::SetCursor(TCursor cursor)
{
  if (cursor == FCursor) return;
  FCursor = cursor;
  Perform(CM_CURSORCHANGED, 0, 0);
}

void TControl::SetHint(const AnsiString& hint)
{
  if (hint == FHint) return;
  FHint = hint;
  Perform(CM_HINTCHANGED, 0, 0);
}

void TControl::SetShowHint(bool value)
{
  FParentShowHint = false;
  if (value == FShowHint) return;
  FShowHint = value;
  Perform(CM_SHOWHINTCHANGED, 0, 0);
  if (auto* w = dynamic_cast<TWinControl*>(this)) w->NotifyControls(CM_PARENTSHOWHINTCHANGED);
}

void TControl::SetParentShowHint(bool value)
{
  if (value == FParentShowHint) return;
  FParentShowHint = value;
  if (value && FParent) Perform(CM_PARENTSHOWHINTCHANGED, 0, 0);
}

void TControl::UpdateHint()
{
  if (!FImpl->Widget) return;
  AnsiString shortHint = FHint.substr(0, FHint.find('|'));
  FImpl->Widget->setToolTip(FShowHint && !shortHint.empty() ? ToQString(shortHint) : QString());
}

void TControl::SetText(const AnsiString& text)
{
  if (text == FText) return;
  FText = text;
  Perform(CM_TEXTCHANGED, 0, 0);
}

void TControl::SetAlign(TAlign align)
{
  if (align == FAlign) return;
  FAlign = align;
  if (FParent) FParent->Realign();
}

bool TControl::MouseCapture() const { return gCaptureControl == this; }

void TControl::SetMouseCapture(bool value)
{
  if (value) {
    gCaptureControl = this;
    if (FImpl->Widget->isVisible()) FImpl->Widget->grabMouse();
  } else if (gCaptureControl == this) {
    gCaptureControl = nullptr;
    if (QWidget::mouseGrabber() == FImpl->Widget) FImpl->Widget->releaseMouse();
  }
}

void TControl::Invalidate() { FImpl->Invalidate(); }

void TControl::Update()
{
  if (FImpl->NeedsPaint && !FImpl->Painting) SafeCall([&] { PaintNow(); });
}

void TControl::Repaint()
{
  FImpl->NeedsPaint = true;
  Update();
}

void TControl::PaintNow() { FImpl->PaintNow(); }

void TControl::BringToFront()
{
  if (!FParent) return;
  auto& list = FImpl->Windowed ? FParent->FWinControls : FParent->FControls;
  EraseOne(list, this);
  list.push_back(this);
  FParent->Restack();
}

void TControl::SendToBack()
{
  if (!FParent) return;
  auto& list = FImpl->Windowed ? FParent->FWinControls : FParent->FControls;
  EraseOne(list, this);
  list.insert(list.begin(), this);
  FParent->Restack();
}

void TControl::Click()
{
  if (OnClick) OnClick(this);
}

void TControl::DblClick()
{
  if (OnDblClick) OnDblClick(this);
}

void TControl::Loaded() { TComponent::Loaded(); }

void TControl::MouseDown(TMouseButton button, TShiftState shift, int x, int y)
{
  if (OnMouseDown) OnMouseDown(this, button, shift, x, y);
}

void TControl::MouseMove(TShiftState shift, int x, int y)
{
  if (OnMouseMove) OnMouseMove(this, shift, x, y);
}

void TControl::MouseUp(TMouseButton button, TShiftState shift, int x, int y)
{
  if (OnMouseUp) OnMouseUp(this, button, shift, x, y);
}

bool TControl::DoMouseWheel(TShiftState shift, int wheelDelta, TPoint mousePos)
{
  bool handled = false;
  if (OnMouseWheel) OnMouseWheel(this, shift, wheelDelta, mousePos, handled);
  if (handled) return true;
  // One Down or Up per whole notch; a part of a notch waits for the rest.
  FWheelAccumulator += wheelDelta;
  bool result = false;
  while (std::abs(FWheelAccumulator) >= WHEEL_DELTA) {
    if (FWheelAccumulator < 0) {
      FWheelAccumulator += WHEEL_DELTA;
      result = DoMouseWheelDown(shift, mousePos) || result;
    } else {
      FWheelAccumulator -= WHEEL_DELTA;
      result = DoMouseWheelUp(shift, mousePos) || result;
    }
  }
  return result;
}

bool TControl::DoMouseWheelDown(TShiftState shift, TPoint mousePos)
{
  bool handled = false;
  if (OnMouseWheelDown) OnMouseWheelDown(this, shift, mousePos, handled);
  return handled;
}

bool TControl::DoMouseWheelUp(TShiftState shift, TPoint mousePos)
{
  bool handled = false;
  if (OnMouseWheelUp) OnMouseWheelUp(this, shift, mousePos, handled);
  return handled;
}

void TControl::DoContextPopup(TPoint mousePos, bool& handled)
{
  if (OnContextPopup) OnContextPopup(this, mousePos, handled);
}

void TControl::Resize()
{
  if (OnResize) OnResize(this);
}

void TControl::Notification(TComponent* component, TOperation operation)
{
  TComponent::Notification(component, operation);
}

// ---- TWinControl --------------------------------------------------------------------------------

TWinControl::TWinControl(TComponent* AOwner) : TControl(AOwner), FBrush(std::make_unique<TBrush>())
{
  Impl()->Windowed = true;
  Impl()->Widget->setAttribute(Qt::WA_OpaquePaintEvent);
  FBrush->SetColor(Color());
  Windows().insert(this);
  Impl()->UpdateCursor();
}

TWinControl::~TWinControl()
{
  Destroying();
  // Leave the parent while this is still a whole windowed control, so the form forgets it
  // as its active or entered control (by ~TControl it is no longer one).
  if (Parent()) Parent()->RemoveControl(this);
  Windows().erase(this);
  // A parent frees its child controls.
  while (!FControls.empty() || !FWinControls.empty()) {
    TControl* c = !FWinControls.empty() ? FWinControls.back() : FControls.back();
    RemoveControl(c);
    c->Free();
  }
}

TControl* TWinControl::Controls(int index) const
{
  const int n = static_cast<int>(FControls.size());
  if (index < 0 || index >= ControlCount()) throw EListError("List index out of bounds (%d)", {index});
  return index < n ? FControls[static_cast<std::size_t>(index)] : FWinControls[static_cast<std::size_t>(index - n)];
}

bool TWinControl::ContainsControl(const TControl* control) const
{
  for (const TControl* c = control; c; c = c->Parent())
    if (c == this) return true;
  return false;
}

void TWinControl::InsertControl(TControl* control)
{
  control->FParent = this;
  if (auto* w = dynamic_cast<TWinControl*>(control)) {
    FWinControls.push_back(control);
    FTabList.push_back(w);
  } else {
    FControls.push_back(control);
  }
  QWidget* cw = control->Impl()->Widget;
  cw->setParent(Impl()->Widget, Qt::Widget);
  control->Impl()->ApplyGeometry();
  control->Impl()->UpdateCursor();
  Restack();
  control->Impl()->ApplyVisible();
  if (auto* w = dynamic_cast<TWinControl*>(control); w && w->Visible() && Showing()) CreateShowingHandles(w);
  if (control->Align() != alNone) Realign();
}

void TWinControl::RemoveControl(TControl* control)
{
  if (control->FParent != this) return;
  if (TCustomForm* form = GetParentForm(this)) form->ControlRemoving(control);
  EraseOne(FControls, control);
  EraseOne(FWinControls, control);
  FTabList.erase(std::remove(FTabList.begin(), FTabList.end(), control), FTabList.end());
  control->FParent = nullptr;
  if (!control->Impl()->Windowed) Impl()->ClearOverlay(ToQRect(control->BoundsRect()));
  if (QWidget* cw = control->Impl()->Widget) {
    cw->hide();
    cw->setParent(nullptr);
  }
  if (control->Align() != alNone) Realign();
}

void TWinControl::Restack()
{
  for (TControl* c : FControls) c->Impl()->Widget->raise();
  if (Impl()->OverlayWidget) Impl()->OverlayWidget->raise();
  for (TControl* c : FWinControls) c->Impl()->Widget->raise();
}

HWND TWinControl::Handle()
{
  CreateHandle();
  return reinterpret_cast<HWND>(this);
}

bool TWinControl::HandleAllocated() const { return Impl()->HandleCreated; }

void TWinControl::CreateParams(TCreateParams& params)
{
  params.Caption = Text();
  params.X = Left();
  params.Y = Top();
  params.Width = Width();
  params.Height = Height();
  params.WndParent = Parent() ? reinterpret_cast<HWND>(Parent()) : nullptr;
  params.WindowClass.hCursor = LoadCursorA(nullptr, IDC_ARROW);
}

void TWinControl::CreateHandle()
{
  TControlImpl* impl = Impl();
  if (impl->HandleCreated) return;
  if (Parent()) Parent()->CreateHandle();
  impl->HandleCreated = true;
  TCreateParams params;
  CreateParams(params);
  if (!impl->ClassCursorKnown) {
    impl->ClassCursor = params.WindowClass.hCursor;
    impl->ClassCursorKnown = true;
  }
  impl->UpdateCursor();
  // A new window hears of its size and place.
  Perform(WM_SIZE, SIZE_RESTORED, PointParam(Width(), Height()));
  Perform(WM_MOVE, 0, PointParam(Left(), Top()));
}

void TWinControl::Dispatch(TMessage& m)
{
  switch (m.Msg) {
    case WM_SIZE: WMSize(m); break;
    case WM_MOVE: WMMove(m); break;
    case WM_ERASEBKGND: WMEraseBkgnd(m); break;
    case WM_SETFOCUS: WMSetFocus(m); break;
    case WM_KILLFOCUS: WMKillFocus(m); break;
    case WM_KEYDOWN:
    case WM_SYSKEYDOWN: WMKeyDown(m); break;
    case WM_KEYUP:
    case WM_SYSKEYUP: WMKeyUp(m); break;
    case WM_CHAR: WMChar(m); break;
    case CM_DIALOGKEY: CMDialogKey(m); break;
    case CM_SYSCOLORCHANGE: CMSysColorChange(m); break;
    case CM_ENTER: DoEnter(); break;
    case CM_EXIT: DoExit(); break;
    case CM_COLORCHANGED:
      FBrush->SetColor(Color());
      TControl::Dispatch(m);
      NotifyControls(CM_PARENTCOLORCHANGED);
      break;
    case CM_FONTCHANGED:
      TControl::Dispatch(m);
      NotifyControls(CM_PARENTFONTCHANGED);
      break;
    case CM_ENABLEDCHANGED:
      // A disabled window gives the focus away.
      if (!Enabled() && Focused())
        if (TCustomForm* f = GetParentForm(this); f && f != this) f->SetFocusedControl(f);
      TControl::Dispatch(m);
      break;
    default: TControl::Dispatch(m); break;
  }
}

void TWinControl::WMSize(TMessage& m)
{
  Realign();
  if (!ComponentState().Contains(csLoading)) Resize();
}

void TWinControl::WMMove(TMessage&) {}

void TWinControl::WMEraseBkgnd(TMessage& m)
{
  if (!ControlStyle().Contains(csOpaque)) {
    auto* dc = reinterpret_cast<HDC__*>(m.WParam);
    if (dc) gdi::FillRect(dc, ClientRect(), *FBrush->Handle());
  }
  m.Result = 1;
}

void TWinControl::WMSetFocus(TMessage&)
{
  if (TCustomForm* form = GetParentForm(this)) form->SetFocusedControl(this);
}

void TWinControl::WMKillFocus(TMessage&) {}

void TWinControl::DoEnter()
{
  if (OnEnter) OnEnter(this);
}

void TWinControl::DoExit()
{
  if (OnExit) OnExit(this);
}

bool TWinControl::DoKeyDown(TMessage& m)
{
  TCustomForm* form = GetParentForm(this);
  if (form && form != this && form->KeyPreview() && form->DoKeyDown(m)) return true;
  Word key = static_cast<Word>(m.WParam);
  if (!ControlStyle().Contains(csNoStdEvents)) {
    TShiftState shift = CurrentShiftState() - TShiftState{ssLeft, ssRight, ssMiddle};
    KeyDown(key, shift);
    m.WParam = key;
  }
  return key == 0;
}

bool TWinControl::DoKeyUp(TMessage& m)
{
  TCustomForm* form = GetParentForm(this);
  if (form && form != this && form->KeyPreview() && form->DoKeyUp(m)) return true;
  Word key = static_cast<Word>(m.WParam);
  if (!ControlStyle().Contains(csNoStdEvents)) {
    TShiftState shift = CurrentShiftState() - TShiftState{ssLeft, ssRight, ssMiddle};
    KeyUp(key, shift);
    m.WParam = key;
  }
  return key == 0;
}

bool TWinControl::DoKeyPress(TMessage& m)
{
  TCustomForm* form = GetParentForm(this);
  if (form && form != this && form->KeyPreview() && form->DoKeyPress(m)) return true;
  char key = static_cast<char>(static_cast<unsigned char>(m.WParam));
  if (!ControlStyle().Contains(csNoStdEvents)) {
    KeyPress(key);
    m.WParam = static_cast<unsigned char>(key);
  }
  return key == 0;
}

void TWinControl::WMKeyDown(TMessage& m)
{
  if (!DoKeyDown(m)) DefaultHandler(m);
}

void TWinControl::WMKeyUp(TMessage& m)
{
  if (!DoKeyUp(m)) DefaultHandler(m);
}

void TWinControl::WMChar(TMessage& m)
{
  if (!DoKeyPress(m)) DefaultHandler(m);
}

void TWinControl::KeyDown(Word& key, TShiftState shift)
{
  if (OnKeyDown) OnKeyDown(this, key, shift);
}

void TWinControl::KeyPress(char& key)
{
  if (OnKeyPress) OnKeyPress(this, key);
}

void TWinControl::KeyUp(Word& key, TShiftState shift)
{
  if (OnKeyUp) OnKeyUp(this, key, shift);
}

void TWinControl::CMDialogKey(TMessage& m)
{
  // Offered to the child controls (default and cancel buttons take Enter and Esc).
  Broadcast(m);
}

void TWinControl::CMSysColorChange(TMessage& m)
{
  Invalidate();
  Broadcast(m);
}

void TWinControl::Broadcast(TMessage& m)
{
  const std::vector<TControl*> all = [this] {
    std::vector<TControl*> v(FControls);
    v.insert(v.end(), FWinControls.begin(), FWinControls.end());
    return v;
  }();
  for (TControl* c : all) {
    if (!ContainsControl(c) || c->Parent() != this) continue;
    c->WndProc(m);
    if (m.Result != 0) return;
  }
}

void TWinControl::NotifyControls(UINT msg)
{
  TMessage m{msg, 0, 0, 0};
  Broadcast(m);
}

void TWinControl::Invalidate() { TControl::Invalidate(); }

bool TWinControl::CanFocus() const
{
  TCustomForm* form = GetParentForm(this);
  if (!form) return false;
  for (const TControl* c = this; c && c != form; c = c->Parent())
    if (!c->Visible() || !c->Enabled()) return false;
  return form->Enabled() || form == this;
}

void TWinControl::SetFocus()
{
  TCustomForm* form = GetParentForm(this);
  if (!form) throw EInvalidOperation("Control '%s' has no parent window", {Name()});
  form->FocusControl(this);
}

bool TWinControl::Focused() const
{
  QWidget* fw = QApplication::focusWidget();
  return fw && (fw == Impl()->Widget || (fw == Impl()->Client && Impl()->Client));
}

int TWinControl::TabOrder() const
{
  if (!Parent()) return -1;
  const auto& list = Parent()->FTabList;
  auto it = std::find(list.begin(), list.end(), this);
  return it == list.end() ? -1 : static_cast<int>(it - list.begin());
}

void TWinControl::SetTabOrder(int order)
{
  if (!Parent()) return;
  auto& list = Parent()->FTabList;
  auto it = std::find(list.begin(), list.end(), this);
  if (it == list.end()) return;
  list.erase(it);
  order = std::clamp(order, 0, static_cast<int>(list.size()));
  list.insert(list.begin() + order, this);
}

void TWinControl::GetTabOrderList(std::vector<TWinControl*>& list) const
{
  for (TWinControl* c : FTabList) {
    list.push_back(c);
    c->GetTabOrderList(list);
  }
}

TWinControl* TWinControl::FindNextControl(TWinControl* current, bool goForward, bool checkTabStop) const
{
  std::vector<TWinControl*> list;
  GetTabOrderList(list);
  if (list.empty()) return nullptr;
  const int n = static_cast<int>(list.size());
  int start = -1;
  for (int i = 0; i < n; ++i)
    if (list[static_cast<std::size_t>(i)] == current) start = i;
  if (start < 0) start = goForward ? n - 1 : 0;
  int i = start;
  for (int step = 0; step < n; ++step) {
    i = goForward ? (i + 1) % n : (i - 1 + n) % n;
    TWinControl* c = list[static_cast<std::size_t>(i)];
    if (c == current) break;
    if (c->CanFocus() && (!checkTabStop || c->TabStop())) return c;
  }
  return nullptr;
}

void TWinControl::SelectNext(TWinControl* current, bool goForward, bool checkTabStop)
{
  if (TWinControl* next = FindNextControl(current, goForward, checkTabStop)) next->SetFocus();
}

void TWinControl::Realign()
{
  if (FAligning) return;
  TRect rect = ClientRect();
  AlignControls(nullptr, rect);
}

void TWinControl::AlignControls(TControl*, TRect& rect)
{
  FAligning = true;
  struct TDone {
    TWinControl* W;
    ~TDone() { W->FAligning = false; }
  } done{this};
  std::vector<TControl*> all(FControls);
  all.insert(all.end(), FWinControls.begin(), FWinControls.end());
  for (TAlign kind : {alTop, alBottom, alLeft, alRight, alClient}) {
    for (TControl* c : all) {
      if (c->Align() != kind || !c->Visible()) continue;
      switch (kind) {
        case alTop:
          c->SetBounds(rect.Left, rect.Top, rect.Width(), c->Height());
          rect.Top += c->Height();
          break;
        case alBottom:
          c->SetBounds(rect.Left, rect.Bottom - c->Height(), rect.Width(), c->Height());
          rect.Bottom -= c->Height();
          break;
        case alLeft:
          c->SetBounds(rect.Left, rect.Top, c->Width(), rect.Height());
          rect.Left += c->Width();
          break;
        case alRight:
          c->SetBounds(rect.Right - c->Width(), rect.Top, c->Width(), rect.Height());
          rect.Right -= c->Width();
          break;
        default: c->SetBounds(rect.Left, rect.Top, rect.Width(), rect.Height()); break;
      }
    }
  }
}

// ---- TGraphicControl, TCustomControl, TControlCanvas --------------------------------------------

TGraphicControl::TGraphicControl(TComponent* AOwner) : TControl(AOwner), FCanvas(std::make_unique<TControlCanvas>(this))
{
}

TGraphicControl::~TGraphicControl() = default;

void TGraphicControl::Dispatch(TMessage& m)
{
  if (m.Msg == WM_PAINT)
    WMPaint(m);
  else
    TControl::Dispatch(m);
}

namespace {

// Runs one Paint with the canvas on the paint message's context (or the control's own),
// and detaches it again whatever Paint does.
template <class F>
void PaintOnCanvas(TCanvas* canvas, HDC__* own, const TMessage& m, F&& paint)
{
  auto* dc = reinterpret_cast<HDC__*>(m.WParam);
  struct TDetach {
    TCanvas* C;
    ~TDetach() { C->SetHandle(nullptr); }
  } detach{canvas};
  canvas->SetHandle(dc ? dc : own);
  paint();
}

}  // namespace

void TGraphicControl::WMPaint(TMessage& m)
{
  PaintOnCanvas(FCanvas.get(), &Impl()->DC, m, [this] { Paint(); });
}

TCustomControl::TCustomControl(TComponent* AOwner) : TWinControl(AOwner), FCanvas(std::make_unique<TControlCanvas>(this))
{
}

TCustomControl::~TCustomControl() = default;

void TCustomControl::Dispatch(TMessage& m)
{
  if (m.Msg == WM_PAINT)
    WMPaint(m);
  else
    TWinControl::Dispatch(m);
}

void TCustomControl::WMPaint(TMessage& m)
{
  PaintOnCanvas(FCanvas.get(), &Impl()->DC, m, [this] { Paint(); });
}

void TControlCanvas::CreateHandle() { SetHandle(&FControl->Impl()->DC); }

// ---- Hooks of the Windows layer -----------------------------------------------------------------

namespace {

LRESULT SendToControls(HWND wnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
  if (msg == WM_FONTCHANGE) FontsChanged();
  LRESULT result = 0;
  if (wnd == HWND_BROADCAST) {
    // Every top-level window of the application.
    std::vector<TWinControl*> tops;
    for (TControl* c : AllControls())
      if (c->Impl()->IsForm) tops.push_back(static_cast<TWinControl*>(c));
    for (TWinControl* w : tops)
      if (Windows().count(w)) SafeCall([&] { w->Perform(msg, wParam, lParam); });
    return 0;
  }
  if (TWinControl* w = FindWindowControl(wnd)) SafeCall([&] { result = w->Perform(msg, wParam, lParam); });
  return result;
}

void RegisterLayerHooks()
{
  static bool done = false;
  if (done) return;
  done = true;
  SetSendMessageHandler(SendToControls);
  SetClassCursorHandler([](HWND wnd, HCURSOR cursor) -> HCURSOR {
    TWinControl* w = FindWindowControl(wnd);
    if (!w) return nullptr;
    TControlImpl* impl = w->Impl();
    HCURSOR old = impl->ClassCursorKnown ? impl->ClassCursor : LoadCursorA(nullptr, IDC_ARROW);
    impl->ClassCursor = cursor;
    impl->ClassCursorKnown = true;
    impl->UpdateCursor();
    return old;
  });
  SetWindowWidgetResolver([](HWND wnd) -> QWidget* {
    TWinControl* w = FindWindowControl(wnd);
    return w ? w->Impl()->Widget : nullptr;
  });
  RegisterFormsHooks();
}

}  // namespace

// ---- Looking at controls ------------------------------------------------------------------------

#include <QDir>
#include <QPixmap>

#include "VclHooks.h"

QWidget* ControlWidget(TControl* control) { return control ? control->Impl()->Widget : nullptr; }

QWindow* ControlWindow(TControl* control)
{
  if (!control) return nullptr;
  QWidget* w = control->Impl()->Widget->window();
  return w ? w->windowHandle() : nullptr;
}

void SaveControlShot(TControl* control, const std::string& name)
{
  const char* dir = std::getenv("TAZMERIN_SHOTS");
  if (!dir || !*dir || !control) return;
  QDir().mkpath(QString::fromLocal8Bit(dir));
  const QPixmap shot = control->Impl()->Widget->grab();
  shot.save(QDir(QString::fromLocal8Bit(dir)).filePath(QString::fromStdString(name) + QStringLiteral(".png")), "PNG");
}
