// The forms' toolkit binding: each form's top-level window (its flags, title, state and
// modality), the event loops, the toolkit's application object, the screen's size and the
// application's cursor. The rules of forms, the application and the screen are in Forms.cpp.
#include <QApplication>
#include <QCursor>
#include <QEventLoop>
#include <QGuiApplication>
#include <QPointer>
#include <QScreen>
#include <QTimer>
#include <QWindow>

#include <cstdlib>

#include "ControlsQt.h"
#include "CursorHandle.h"
#include "FormsBinding.h"
#include "SysColors.h"

namespace {

// Carries out on Qt widgets what the form, application and screen rules ask for. Most calls go
// from a form through its Impl to its QWidget and change one thing there: flags, title, state,
// modality or focus. The application part either makes the QApplication itself, kept in gOwnApp,
// or works with one that already exists; only its own is deleted at exit, after the forms. Events
// flow the other way through the hooks and the exception handler, which pass them to Application.
QWidget* WidgetOf(const TControl* c) { return c->Impl(LayerKey())->Widget; }

// Quit ends the innermost Exec running on this loop. Called before Exec it has no effect, because
// QEventLoop starts each exec afresh.
struct TQtModalLoop final : TModalLoop {
  void Exec(bool dialog) override { Loop.exec(dialog ? QEventLoop::DialogExec : QEventLoop::AllEvents); }
  void Quit() override { Loop.quit(); }
  QEventLoop Loop;
};

// Stays null when the QApplication was made elsewhere, and FreeFormsAtExit then registers nothing.
QApplication* gOwnApp = nullptr;

void TearDown()
{
  // The forms go before the toolkit does: FreeFormsAtExit registers this at exit.
  Application->DestroyComponents();
  delete gOwnApp;
  gOwnApp = nullptr;
}

}  // namespace

std::unique_ptr<TModalLoop> TModalLoop::Make() { return std::make_unique<TQtModalLoop>(); }

void HandleLayerException(std::exception_ptr e) { Application->HandleException(e); }

// ---- A form's top-level window ----------------------------------------------------------------

void ApplyFormWindowFlags(TCustomForm* form, TFormBorderStyle border, TFormStyle style)
{
  QWidget* w = WidgetOf(form);
  // The flags are built from nothing each time, so a style left behind leaves no hint set. The
  // dialog and tool cases replace Qt::Window instead of adding to it, since those types already
  // contain the window bit.
  Qt::WindowFlags f = Qt::Window;
  switch (border) {
    case bsNone: f |= Qt::FramelessWindowHint; break;
    case bsDialog: f = Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint; break;
    case bsToolWindow:
    case bsSizeToolWin: f = Qt::Tool; break;
    default: break;
  }
  if (style == fsStayOnTop) f |= Qt::WindowStaysOnTopHint;
  if (w->windowFlags() == f) return;
  // setWindowFlags hides the widget, so its visibility is read before the call and restored after
  // it. The geometry is applied again in between, before the window can reappear.
  const bool visible = w->isVisible();
  w->setWindowFlags(f);
  form->Impl(LayerKey())->ApplyGeometry();
  if (visible) w->show();
}

void SetFormWindowTitle(TCustomForm* form, const AnsiString& text) { WidgetOf(form)->setWindowTitle(ToQString(text)); }

void ShowFormWindow(TCustomForm* form) { WidgetOf(form)->show(); }

void HideFormWindow(TCustomForm* form) { WidgetOf(form)->hide(); }

void ShowFormWindowNormal(TCustomForm* form) { WidgetOf(form)->showNormal(); }

void RaiseFormWindow(TCustomForm* form, bool activate)
{
  QWidget* w = WidgetOf(form);
  RaiseWindow(w);
  if (activate) w->activateWindow();
}

TWindowState FormWindowState(const TCustomForm* form)
{
  QWidget* w = WidgetOf(form);
  // Minimized is tested first because a window minimized from the maximized state carries both
  // bits.
  if (w->isMinimized()) return wsMinimized;
  if (w->isMaximized()) return wsMaximized;
  return wsNormal;
}

void SetFormWindowState(TCustomForm* form, TWindowState state)
{
  QWidget* w = WidgetOf(form);
  switch (state) {
    // Minimizing keeps the maximized bit, so the window can come back maximized. Maximizing must
    // clear the minimized bit, or FormWindowState would still answer wsMinimized.
    case wsMinimized: w->setWindowState(w->windowState() | Qt::WindowMinimized); break;
    case wsMaximized: w->setWindowState((w->windowState() & ~Qt::WindowMinimized) | Qt::WindowMaximized); break;
    default: w->setWindowState(w->windowState() & ~(Qt::WindowMinimized | Qt::WindowMaximized)); break;
  }
}

void SetFormWindowModal(TCustomForm* form, bool modal)
{
  // Qt applies a change of modality only when the window is next shown, so set it while the form
  // is hidden.
  WidgetOf(form)->setWindowModality(modal ? Qt::ApplicationModal : Qt::NonModal);
}

void FocusControlWindow(TWinControl* control) { WidgetOf(control)->setFocus(Qt::OtherFocusReason); }

std::function<void()> ActiveWindowRestorer(TCustomForm* fallback)
{
  // Call this before the new window opens and run the returned function after it closes. A modal
  // window is preferred to the active one, and the fallback form serves when neither exists.
  // QPointer turns null if the widget is destroyed meanwhile, and the function then does nothing.
  QPointer<QWidget> before = QApplication::activeModalWidget();
  if (!before) before = QApplication::activeWindow();
  if (!before && fallback) before = WidgetOf(fallback);
  return [before] {
    if (before && before->isVisible()) before->activateWindow();
  };
}

// ---- The application ----------------------------------------------------------------------------

void RunLater(std::function<void()> f) { QTimer::singleShot(0, qApp, std::move(f)); }

void ProcessToolkitEvents(bool wait)
{
  QCoreApplication::processEvents(wait ? QEventLoop::WaitForMoreEvents : QEventLoop::AllEvents);
}

void InitializeToolkit(int& argc, char** argv)
{
  // The command line is kept before QApplication is made, because Qt removes the options it
  // recognizes from the arguments.
  SetCommandLine(argc, argv);
  if (!QCoreApplication::instance()) {
    // The toolkit keeps its arguments for its whole life, which ends after main() returns.
    static int count = argc;
    gOwnApp = new QApplication(count, argv);
  }
  if (auto* app = qobject_cast<QGuiApplication*>(QCoreApplication::instance())) app->setQuitOnLastWindowClosed(false);
}

void MakeToolkitApplication()
{
  // QApplication keeps references to the count and the argument array, so all three objects are
  // static. The name must not change afterwards, as argv points into its buffer.
  static int argc = 1;
  static std::string name = ParamStr(0).empty() ? std::string("tazmerin") : AnsiToUtf8(ParamStr(0));
  static char* argv[] = {name.data(), nullptr};
  if (!QCoreApplication::instance()) gOwnApp = new QApplication(argc, argv);
  // Closing the last window must not end the event loop: forms may all be hidden while the program
  // goes on, and Terminate decides when it stops.
  if (auto* app = qobject_cast<QGuiApplication*>(QCoreApplication::instance())) app->setQuitOnLastWindowClosed(false);
}

void FreeFormsAtExit()
{
  // Registered after a run, when the toolkit's own static objects exist, so that this runs
  // before they are destroyed.
  static bool registered = false;
  // Later runs find the flag set, so TearDown is registered once. Exit handlers run in reverse
  // order of registration.
  if (gOwnApp && !registered) {
    registered = true;
    std::atexit(TearDown);
  }
}

void RegisterFormsHooks()
{
  SetSysColorsChangedHandler(BroadcastSysColorChange);
  // Without a GUI application the connection is skipped. States other than active, such as hidden
  // or suspended, count as deactivation.
  if (auto* app = qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
    QObject::connect(app, &QGuiApplication::applicationStateChanged, app,
                     [](Qt::ApplicationState s) { Application->DoActivate(s == Qt::ApplicationActive); });
}

// ---- The screen ---------------------------------------------------------------------------------

int PrimaryScreenWidth()
{
  QScreen* s = QGuiApplication::primaryScreen();
  // With no screen present, 800 by 600 stands in, so callers never get a zero size.
  return s ? s->geometry().width() : 800;
}

int PrimaryScreenHeight()
{
  QScreen* s = QGuiApplication::primaryScreen();
  return s ? s->geometry().height() : 600;
}

bool HasGuiApplication() { return qobject_cast<QGuiApplication*>(QCoreApplication::instance()) != nullptr; }

void SetOverrideCursor(TCursor id)
{
  // Qt keeps override cursors on a stack: each call here pushes one and needs one
  // RestoreOverrideCursor. An id without a cursor shows the arrow.
  bool known = false;
  const QCursor c = CursorForId(id, known);
  QGuiApplication::setOverrideCursor(known ? c : QCursor(Qt::ArrowCursor));
}

void RestoreOverrideCursor() { QGuiApplication::restoreOverrideCursor(); }

void UpdateAllCursors()
{
  for (TControl* c : AllControls()) c->Impl(LayerKey())->UpdateCursor();
}

QCursor CursorForId(TCursor id, bool& known)
{
  known = true;
  // crNone is settled before the table is asked, since Screen->Cursors gives null for it too, and
  // null below means that no cursor is known.
  if (id == crNone) return QCursor(Qt::BlankCursor);
  HCURSOR h = Screen->Cursors(id);
  if (!h) {
    known = false;
    return QCursor();
  }
  return h->Cursor;
}
