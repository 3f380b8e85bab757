// Forms as top-level Qt windows, modal loops, the application object and the screen.
#include "Forms.h"

#include <QApplication>
#include <QCursor>
#include <QEventLoop>
#include <QGuiApplication>
#include <QScreen>
#include <QTimer>
#include <QWindow>

#include <algorithm>
#include <cstdlib>

#include "CursorHandle.h"
#include "SysColors.h"
#include "ControlsQt.h"

// A modal loop of a form or of the application, under a name of the layer's own.
struct TModalLoop : QEventLoop {};

TApplication* Application = new TApplication(nullptr);
TScreen* Screen = new TScreen(nullptr);

namespace {

QWidget* WidgetOf(TControl* c) { return c->Impl(LayerKey())->Widget; }

void BroadcastSysColorChange()
{
  for (int i = 0; i < Screen->FormCount(); ++i) {
    TCustomForm* f = Screen->Forms(i);
    SafeCall([&] { f->Perform(CM_SYSCOLORCHANGE, 0, 0); });
  }
}

}  // namespace

void HandleLayerException(std::exception_ptr e) { Application->HandleException(e); }


// ---- TCustomForm --------------------------------------------------------------------------------

TCustomForm::TCustomForm(TComponent* AOwner) : TWinControl(AOwner), FCanvas(std::make_unique<TControlCanvas>(this))
{
  FFormState << fsCreating;
  Impl(LayerKey())->IsForm = true;
  SetControlStyle(ControlStyle() + TControlStyle{csAcceptsControls});
  // A form starts hidden, in its own colour and font.
  FVisible = false;
  SetColor(clBtnFace);
  SetParentColor(false);
  SetParentFont(false);
  SetParentShowHint(false);
  ApplyWindowFlags();
  SetBounds(0, 0, 320, 240);
  Screen->AddForm(this, LayerKey());
}

TCustomForm::~TCustomForm()
{
  *FAlive = false;
  if (FModalLoop) FModalLoop->quit();
  Screen->RemoveForm(this, LayerKey());
  Application->FormDestroyed(this, LayerKey());
}

void TCustomForm::AfterConstruction()
{
  FFormState >> fsCreating;
  if (FCreated) return;
  FCreated = true;
  // An exception from OnCreate is reported; the form is made all the same.
  try {
    if (OnCreate) OnCreate(this);
  } catch (...) {
    Application->HandleException(std::current_exception());
  }
}

void TCustomForm::BeforeDestruction()
{
  TWinControl::BeforeDestruction();
  if (Visible()) {
    WidgetOf(this)->hide();
  }
  try {
    if (OnDestroy) OnDestroy(this);
  } catch (...) {
    Application->HandleException(std::current_exception());
  }
}

void TCustomForm::Dispatch(TMessage& m)
{
  switch (m.Msg) {
    case WM_PAINT: WMPaint(m); break;
    case WM_CLOSE: Close(); break;
    case CM_VISIBLECHANGED:
      if (m.WParam)
        ShowWindow();
      else
        HideWindow();
      break;
    case CM_DIALOGKEY:
      if (m.WParam == VK_TAB && !CurrentShiftState().Contains(ssCtrl)) {
        SelectNext(FActiveControl, !CurrentShiftState().Contains(ssShift), true);
        m.Result = 1;
        return;
      }
      TWinControl::Dispatch(m);
      break;
    case CM_ACTIVATE:
      FActive = true;
      FFormState << fsActivated;
      Screen->FormActivated(this, true, LayerKey());
      if (OnActivate) OnActivate(this);
      break;
    case CM_DEACTIVATE:
      FActive = false;
      Screen->FormActivated(this, false, LayerKey());
      if (OnDeactivate) OnDeactivate(this);
      break;
    case WM_SIZE:
      TWinControl::Dispatch(m);
      if (Application->MainForm() == this) {
        if (m.WParam == SIZE_MINIMIZED)
          Application->DoMinimize();
        else
          Application->DoRestore();
      }
      break;
    default: TWinControl::Dispatch(m); break;
  }
}

void TCustomForm::WMPaint(TMessage& m)
{
  PaintOnCanvas(FCanvas.get(), Impl(LayerKey())->SurfaceDC(), m, [this] { Paint(); });
}

void TCustomForm::Paint()
{
  if (OnPaint) OnPaint(this);
}

void TCustomForm::DoShow()
{
  if (OnShow) OnShow(this);
}

void TCustomForm::DoHide()
{
  if (OnHide) OnHide(this);
}

void TCustomForm::DoClose(TCloseAction& action)
{
  if (OnClose) OnClose(this, action);
}

void TCustomForm::ApplyWindowFlags()
{
  QWidget* w = WidgetOf(this);
  Qt::WindowFlags f = Qt::Window;
  switch (FBorderStyle) {
    case bsNone: f |= Qt::FramelessWindowHint; break;
    case bsDialog: f = Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint; break;
    case bsToolWindow:
    case bsSizeToolWin: f = Qt::Tool; break;
    default: break;
  }
  if (FFormStyle == fsStayOnTop) f |= Qt::WindowStaysOnTopHint;
  if (w->windowFlags() == f) return;
  const bool visible = w->isVisible();
  w->setWindowFlags(f);
  Impl(LayerKey())->ApplyGeometry();
  if (visible) w->show();
}

void TCustomForm::SetBorderStyle(TFormBorderStyle style)
{
  if (style == FBorderStyle) return;
  FBorderStyle = style;
  ApplyWindowFlags();
}

void TCustomForm::SetFormStyle(TFormStyle style)
{
  if (style == FFormStyle) return;
  FFormStyle = style;
  ApplyWindowFlags();
}

void TCustomForm::SetText(const AnsiString& text)
{
  TWinControl::SetText(text);
  WidgetOf(this)->setWindowTitle(ToQString(text));
}

void TCustomForm::PlaceOnShow()
{
  TCustomForm* around = nullptr;
  switch (FPosition) {
    case poScreenCenter:
    case poDesktopCenter:
      SetBounds((Screen->Width() - Width()) / 2, (Screen->Height() - Height()) / 2, Width(), Height());
      return;
    case poMainFormCenter: around = Application->MainForm(); break;
    case poOwnerFormCenter: around = dynamic_cast<TCustomForm*>(Owner()); break;
    default: return;
  }
  if (!around || around == this) around = nullptr;
  if (!around) {
    SetBounds((Screen->Width() - Width()) / 2, (Screen->Height() - Height()) / 2, Width(), Height());
    return;
  }
  SetBounds(around->Left() + (around->Width() - Width()) / 2, around->Top() + (around->Height() - Height()) / 2,
            Width(), Height());
}

void TCustomForm::ShowWindow()
{
  QWidget* w = WidgetOf(this);
  if (w->isVisible()) return;
  DoShow();
  if (!Visible()) return;  // hidden again by OnShow
  CreateShowingHandles(this);
  PlaceOnShow();
  ApplyWindowFlags();
  w->show();
  RaiseWindow(w);
  w->activateWindow();
  // The focus goes to the active control, or to the first tab stop.
  if (!FActiveControl || !FActiveControl->CanFocus()) FActiveControl = FindNextControl(nullptr, true, true);
  if (FActiveControl) {
    TWinControl* c = FActiveControl;
    WidgetOf(c)->setFocus(Qt::OtherFocusReason);
    SetFocusedControl(c, LayerKey());
  }
}

void TCustomForm::HideWindow()
{
  QWidget* w = WidgetOf(this);
  if (!w->isVisible()) return;
  w->hide();
  DoHide();
}

void TCustomForm::Show()
{
  SetVisible(true);
  QWidget* w = WidgetOf(this);
  if (w->isMinimized()) w->showNormal();
  RaiseWindow(w);
}

void TCustomForm::Hide() { SetVisible(false); }

int TCustomForm::ShowModal()
{
  if (Visible() || !Enabled() || FFormState.Contains(fsModal))
    throw EInvalidOperation("Cannot make a visible window modal");
  SetMouseCapture(false);
  std::shared_ptr<bool> alive = FAlive;
  QWidget* w = WidgetOf(this);
  TModalLoop loop;
  FModalLoop = &loop;
  FFormState << fsModal;
  FModalResult = mrNone;
  w->setWindowModality(Qt::ApplicationModal);
  Application->ModalLoopStarted(&loop, LayerKey());
  ScopeExit end([this, &loop, alive] {
    Application->ModalLoopEnded(&loop, LayerKey());
    if (!*alive) return;
    FModalLoop = nullptr;
    FFormState >> fsModal;
    if (Visible()) Hide();
    Impl(LayerKey())->Widget->setWindowModality(Qt::NonModal);
  });
  Show();
  while (*alive) {
    if (Application->Terminated()) {
      FModalResult = mrCancel;
      break;
    }
    if (FModalResult != mrNone) {
      CloseModal();
      if (!*alive) break;
      if (FModalResult != mrNone) break;
    }
    loop.exec(QEventLoop::DialogExec);
  }
  if (!*alive) return mrCancel;
  return FModalResult;
}

void TCustomForm::CloseModal()
{
  try {
    TCloseAction action = caNone;
    if (CloseQuery()) {
      action = caHide;
      DoClose(action);
    }
    switch (action) {
      case caNone: FModalResult = mrNone; break;
      case caFree: Release(); break;
      default: break;
    }
  } catch (...) {
    FModalResult = mrNone;
    Application->HandleException(std::current_exception());
  }
}

void TCustomForm::SetModalResult(TModalResult value)
{
  FModalResult = value;
  if (FModalLoop && value != mrNone) FModalLoop->quit();
}

void TCustomForm::QuitModalLoop()
{
  if (FModalLoop) FModalLoop->quit();
}

bool TCustomForm::CloseQuery()
{
  bool canClose = true;
  if (OnCloseQuery) OnCloseQuery(this, canClose);
  return canClose;
}

void TCustomForm::Close()
{
  if (FFormState.Contains(fsModal)) {
    SetModalResult(mrCancel);
    return;
  }
  if (!CloseQuery()) return;
  TCloseAction action = caHide;
  DoClose(action);
  if (action == caNone) return;
  if (Application->MainForm() == this)
    Application->Terminate();
  else if (action == caHide)
    Hide();
  else if (action == caMinimize)
    SetWindowState(wsMinimized);
  else
    Release();
}

void TCustomForm::Release()
{
  if (FReleasing) return;
  FReleasing = true;
  std::shared_ptr<bool> alive = FAlive;
  TCustomForm* self = this;
  QTimer::singleShot(0, qApp, [self, alive] {
    if (*alive) self->Free();
  });
}

TWindowState TCustomForm::WindowState() const
{
  QWidget* w = Impl(LayerKey())->Widget;
  if (w->isMinimized()) return wsMinimized;
  if (w->isMaximized()) return wsMaximized;
  return wsNormal;
}

void TCustomForm::SetWindowState(TWindowState state)
{
  QWidget* w = WidgetOf(this);
  switch (state) {
    case wsMinimized: w->setWindowState(w->windowState() | Qt::WindowMinimized); break;
    case wsMaximized: w->setWindowState((w->windowState() & ~Qt::WindowMinimized) | Qt::WindowMaximized); break;
    default: w->setWindowState(w->windowState() & ~(Qt::WindowMinimized | Qt::WindowMaximized)); break;
  }
}

void TCustomForm::SetActiveControl(TWinControl* control)
{
  if (control == FActiveControl) return;
  if (control && (control == this || GetParentForm(control) != this ||
                  (!ComponentState().Contains(csLoading) && !control->CanFocus())))
    throw EInvalidOperation("Cannot focus a disabled or invisible window");
  if (!control) {
    FActiveControl = nullptr;
    return;
  }
  FocusControl(control);
}

void TCustomForm::FocusControl(TWinControl* control)
{
  if (!control) return;
  if (GetParentForm(control) != this) throw EInvalidOperation("Cannot focus a control of another form");
  if (!control->CanFocus()) throw EInvalidOperation("Cannot focus a disabled or invisible window");
  if (!WidgetOf(this)->isVisible()) {
    // Taken up when the form shows.
    FActiveControl = control;
    return;
  }
  QWidget* w = WidgetOf(control);
  w->setFocus(Qt::OtherFocusReason);
  // The toolkit gives the focus only to the active window; the form's own idea of the
  // focused control follows at once.
  SetFocusedControl(control, LayerKey());
}

void TCustomForm::SetFocusedControl(TWinControl* control, TLayerKey)
{
  TWinControl* target = control == this ? nullptr : control;
  if (target && GetParentForm(target) != this) return;
  FActiveControl = target;
  if (target == FEntered) return;
  // OnExit runs from the control that had the focus up to the one holding both; OnEnter from
  // there down to the new one. A handler that moves the focus on takes over.
  FFocusTarget = target;
  while (FEntered && !(target && FEntered->ContainsControl(target))) {
    TWinControl* leaving = FEntered;
    FEntered = leaving->Parent() == this ? nullptr : leaving->Parent();
    leaving->Perform(CM_EXIT, 0, 0);
    if (FFocusTarget != target) return;
  }
  while (FEntered != target) {
    TWinControl* next = target;
    while (next->Parent() != (FEntered ? FEntered : static_cast<TWinControl*>(this))) next = next->Parent();
    FEntered = next;
    next->Perform(CM_ENTER, 0, 0);
    if (FFocusTarget != target) return;
  }
}

void TCustomForm::ControlRemoving(TControl* control, TLayerKey)
{
  auto* w = dynamic_cast<TWinControl*>(control);
  if (!w) return;
  if (FActiveControl && w->ContainsControl(FActiveControl)) FActiveControl = nullptr;
  if (FEntered && w->ContainsControl(FEntered)) FEntered = w->Parent() == this ? nullptr : w->Parent();
  if (FFocusTarget && w->ContainsControl(FFocusTarget)) FFocusTarget = nullptr;
}

// ---- TApplication -------------------------------------------------------------------------------

TApplication::TApplication(TComponent* AOwner) : TComponent(AOwner) {}

TApplication::~TApplication() = default;

namespace {

QApplication* gOwnApp = nullptr;

void TearDown()
{
  // The forms go before the toolkit does: Run registers this at exit.
  Application->DestroyComponents();
  delete gOwnApp;
  gOwnApp = nullptr;
}

}  // namespace

void InitializeToolkit(int& argc, char** argv)
{
  SetCommandLine(argc, argv);
  if (!QCoreApplication::instance()) {
    // The toolkit keeps its arguments for its whole life, which ends after main() returns.
    static int count = argc;
    gOwnApp = new QApplication(count, argv);
  }
  if (auto* app = qobject_cast<QGuiApplication*>(QCoreApplication::instance())) app->setQuitOnLastWindowClosed(false);
}

void TApplication::Initialize()
{
  static int argc = 1;
  static std::string name = ParamStr(0).empty() ? std::string("tazmerin") : AnsiToUtf8(ParamStr(0));
  static char* argv[] = {name.data(), nullptr};
  if (!QCoreApplication::instance()) gOwnApp = new QApplication(argc, argv);
  if (auto* app = qobject_cast<QGuiApplication*>(QCoreApplication::instance())) app->setQuitOnLastWindowClosed(false);
}

void TApplication::FormCreated(TCustomForm* form)
{
  if (!FMainForm) FMainForm = form;
}

void TApplication::FormDestroyed(TCustomForm* form, TLayerKey)
{
  if (FMainForm == form) FMainForm = nullptr;
  FMinimizedForms.erase(std::remove(FMinimizedForms.begin(), FMinimizedForms.end(), form), FMinimizedForms.end());
}

void RestartApplication()
{
  Application->FTerminated = false;
  Application->FMainForm = nullptr;
}

void TApplication::Run()
{
  if (!FMainForm) return;
  if (FShowMainForm && !FMainForm->Visible()) FMainForm->Show();
  TModalLoop loop;
  ModalLoopStarted(&loop, LayerKey());
  while (!FTerminated) loop.exec();
  ModalLoopEnded(&loop, LayerKey());
  // At exit the application's forms go, then the toolkit. Registered now, when the toolkit's
  // own static objects exist, so that this runs before they are destroyed.
  static bool registered = false;
  if (gOwnApp && !registered) {
    registered = true;
    std::atexit(TearDown);
  }
}

void TApplication::Terminate()
{
  FTerminated = true;
  for (TModalLoop* l : FLoops) l->quit();
}

void TApplication::ModalLoopStarted(TModalLoop* loop, TLayerKey) { FLoops.push_back(loop); }

void TApplication::ModalLoopEnded(TModalLoop* loop, TLayerKey) { FLoops.erase(std::remove(FLoops.begin(), FLoops.end(), loop), FLoops.end()); }

void TApplication::ProcessMessages() { QCoreApplication::processEvents(QEventLoop::AllEvents); }

void TApplication::HandleMessage() { QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents); }

void TApplication::Minimize()
{
  if (FMinimized) return;
  FMinimizedForms.clear();
  for (int i = 0; i < Screen->FormCount(); ++i) {
    TCustomForm* f = Screen->Forms(i);
    if (f->Visible()) FMinimizedForms.push_back(f);
  }
  FMinimized = true;  // before the windows change state, so their notices add nothing
  for (TCustomForm* f : FMinimizedForms) f->SetWindowState(wsMinimized);
  FMinimized = false;
  DoMinimize();
}

void TApplication::Restore()
{
  if (!FMinimized) return;
  const std::vector<TCustomForm*> forms = FMinimizedForms;
  FMinimizedForms.clear();
  for (TCustomForm* f : forms)
    for (int i = 0; i < Screen->FormCount(); ++i)
      if (Screen->Forms(i) == f) f->SetWindowState(wsNormal);
  DoRestore();
}

void TApplication::DoMinimize()
{
  if (FMinimized) return;
  FMinimized = true;
  if (OnMinimize) OnMinimize(this);
  const std::vector<TApplicationEvents*> events = FEvents;
  for (TApplicationEvents* e : events)
    if (std::find(FEvents.begin(), FEvents.end(), e) != FEvents.end() && e->OnMinimize) e->OnMinimize(this);
}

void TApplication::DoRestore()
{
  if (!FMinimized) return;
  FMinimized = false;
  if (OnRestore) OnRestore(this);
  const std::vector<TApplicationEvents*> events = FEvents;
  for (TApplicationEvents* e : events)
    if (std::find(FEvents.begin(), FEvents.end(), e) != FEvents.end() && e->OnRestore) e->OnRestore(this);
}

void TApplication::DoActivate(bool active)
{
  if (active == FActive) return;
  FActive = active;
  const TNotifyEvent& own = active ? OnActivate : OnDeactivate;
  if (own) own(this);
  const std::vector<TApplicationEvents*> events = FEvents;
  for (TApplicationEvents* e : events) {
    if (std::find(FEvents.begin(), FEvents.end(), e) == FEvents.end()) continue;
    const TNotifyEvent& h = active ? e->OnActivate : e->OnDeactivate;
    if (h) h(this);
  }
}

bool TApplication::Active() const { return FActive; }

void TApplication::BringToFront()
{
  if (TCustomForm* f = Screen->ActiveForm() ? Screen->ActiveForm() : FMainForm) {
    RaiseWindow(WidgetOf(f));
    WidgetOf(f)->activateWindow();
  }
}

void TApplication::SetTitle(const AnsiString& title)
{
  // Only kept: the toolkit's display name would be added to every window's caption.
  FTitle = title;
}

AnsiString TApplication::ExeName() const { return ParamStr(0); }

void TApplication::AddEvents(TApplicationEvents* events, TLayerKey) { FEvents.push_back(events); }

void TApplication::RemoveEvents(TApplicationEvents* events, TLayerKey)
{
  FEvents.erase(std::remove(FEvents.begin(), FEvents.end(), events), FEvents.end());
}

void TApplication::HandleException(std::exception_ptr e)
{
  try {
    std::rethrow_exception(e);
  } catch (const Exception& ex) {
    HandleException(ex);
  } catch (const std::exception& ex) {
    HandleException(Exception(ex.what()));
  } catch (...) {
    HandleException(Exception("Unknown exception"));
  }
}

void TApplication::HandleException(const Exception& e)
{
  if (dynamic_cast<const EAbort*>(&e)) return;
  try {
    bool taken = false;
    if (OnException) {
      OnException(this, e);
      taken = true;
    }
    const std::vector<TApplicationEvents*> events = FEvents;
    for (TApplicationEvents* ev : events)
      if (std::find(FEvents.begin(), FEvents.end(), ev) != FEvents.end() && ev->OnException) {
        ev->OnException(this, e);
        taken = true;
      }
    if (!taken) ShowException(e);
  } catch (...) {
    // A failing handler must not take the program down.
  }
}

void TApplication::ShowException(const Exception& e)
{
  AnsiString msg = e.Message();
  if (!msg.empty() && static_cast<unsigned char>(msg.back()) > '.') msg += '.';
  AnsiString caption = FTitle;
  if (caption.empty()) {
    caption = ExtractFileName(ParamStr(0));
    const auto dot = caption.rfind('.');
    if (dot != AnsiString::npos) caption.erase(dot);
  }
  MessageBoxA(nullptr, msg.c_str(), caption.c_str(), MB_OK | MB_ICONERROR | MB_TASKMODAL);
}

TApplicationEvents::TApplicationEvents(TComponent* AOwner) : TComponent(AOwner) { Application->AddEvents(this, LayerKey()); }

TApplicationEvents::~TApplicationEvents() { Application->RemoveEvents(this, LayerKey()); }

// ---- TScreen ------------------------------------------------------------------------------------

TScreen::TScreen(TComponent* AOwner) : TComponent(AOwner) {}

TScreen::~TScreen() = default;

HCURSOR TScreen::Cursors(TCursor id) const
{
  if (id == crNone) return nullptr;
  HCURSOR def = FDefaultCursor ? FDefaultCursor : LoadCursorA(nullptr, IDC_ARROW);
  if (id == crDefault) return def;
  for (const auto& [slot, cursor] : FCursors)
    if (slot == id) return cursor ? cursor : def;
  // Slots of the standard shapes start with the system's cursor of that shape.
  LPCSTR name = nullptr;
  switch (id) {
    case crArrow: name = IDC_ARROW; break;
    case crCross: name = IDC_CROSS; break;
    case crIBeam: name = IDC_IBEAM; break;
    case crSizeNESW: name = IDC_SIZENESW; break;
    case crSizeNS: name = IDC_SIZENS; break;
    case crSizeNWSE: name = IDC_SIZENWSE; break;
    case crSizeWE: name = IDC_SIZEWE; break;
    case crUpArrow: name = IDC_UPARROW; break;
    case crHourGlass:
    case crSQLWait: name = IDC_WAIT; break;
    case crNo:
    case crNoDrop: name = IDC_NO; break;
    case crAppStart: name = IDC_APPSTARTING; break;
    case crHelp: name = IDC_HELP; break;
    case crHandPoint: name = IDC_HAND; break;
    case crSizeAll: name = IDC_SIZEALL; break;
    default: break;
  }
  if (name)
    if (HCURSOR c = LoadCursorA(nullptr, name)) return c;
  return def;
}

void TScreen::SetCursors(TCursor id, HCURSOR cursor)
{
  if (id == crNone) return;
  HCURSOR old = nullptr;
  if (id == crDefault) {
    old = FDefaultCursor;
    FDefaultCursor = cursor;
  } else {
    auto it = std::find_if(FCursors.begin(), FCursors.end(), [id](const auto& p) { return p.first == id; });
    if (it != FCursors.end()) {
      old = it->second;
      FCursors.erase(it);
    }
    // A slot set to null falls back to what crDefault shows.
    FCursors.emplace_back(id, cursor);
  }
  // The table owns its handles: one no slot holds any more is destroyed.
  if (old && old != cursor && old != FDefaultCursor &&
      std::none_of(FCursors.begin(), FCursors.end(), [old](const auto& p) { return p.second == old; }))
    DestroyCursor(old);
  for (TControl* c : AllControls()) c->Impl(LayerKey())->UpdateCursor();
  if (FCursor != crDefault) SetCursor(FCursor);
}

void TScreen::SetCursor(TCursor cursor)
{
  auto* app = qobject_cast<QGuiApplication*>(QCoreApplication::instance());
  FCursor = cursor;
  if (!app) return;
  if (FOverride) {
    QGuiApplication::restoreOverrideCursor();
    FOverride = false;
  }
  if (cursor == crDefault) return;
  bool known = false;
  const QCursor c = CursorForId(cursor, known);
  QGuiApplication::setOverrideCursor(known ? c : QCursor(Qt::ArrowCursor));
  FOverride = true;
}

int TScreen::Width() const
{
  QScreen* s = QGuiApplication::primaryScreen();
  return s ? s->geometry().width() : 800;
}

int TScreen::Height() const
{
  QScreen* s = QGuiApplication::primaryScreen();
  return s ? s->geometry().height() : 600;
}

TCustomForm* TScreen::ActiveForm() const { return FActiveForm; }

TWinControl* TScreen::ActiveControl() const { return FActiveForm ? FActiveForm->ActiveControl() : nullptr; }

TCustomForm* TScreen::Forms(int index) const
{
  if (index < 0 || index >= FormCount()) throw EListError("List index out of bounds (%d)", {index});
  return FForms[static_cast<std::size_t>(index)];
}

void TScreen::AddForm(TCustomForm* form, TLayerKey) { FForms.push_back(form); }

void TScreen::RemoveForm(TCustomForm* form, TLayerKey)
{
  FForms.erase(std::remove(FForms.begin(), FForms.end(), form), FForms.end());
  if (FActiveForm == form) FActiveForm = nullptr;
}

void TScreen::FormActivated(TCustomForm* form, bool active, TLayerKey)
{
  if (active)
    FActiveForm = form;
  else if (FActiveForm == form)
    FActiveForm = nullptr;
}

QCursor CursorForId(TCursor id, bool& known)
{
  known = true;
  if (id == crNone) return QCursor(Qt::BlankCursor);
  HCURSOR h = Screen->Cursors(id);
  if (!h) {
    known = false;
    return QCursor();
  }
  return h->Cursor;
}

void RegisterFormsHooks()
{
  SetSysColorsChangedHandler(BroadcastSysColorChange);
  if (auto* app = qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
    QObject::connect(app, &QGuiApplication::applicationStateChanged, app,
                     [](Qt::ApplicationState s) { Application->DoActivate(s == Qt::ApplicationActive); });
}
