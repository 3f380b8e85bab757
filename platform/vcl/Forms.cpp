// The class library's forms, application object and screen: closing, modal results, focus
// and activation, the forms' and the application's bookkeeping, the main form, exceptions and
// the cursor table. What the toolkit does for them (windows, event loops, the toolkit's
// application object, the screen) is behind FormsBinding.h; FormsQt.cpp is that binding.
#include "Forms.h"

#include <algorithm>

#include "ControlsBinding.h"
#include "FormsBinding.h"
#include "Windows.h"

TApplication* Application = new TApplication(nullptr);
TScreen* Screen = new TScreen(nullptr);

// The form count is read again on each pass because a handler may create or destroy forms.
void BroadcastSysColorChange()
{
  for (int i = 0; i < Screen->FormCount(); ++i) {
    TCustomForm* f = Screen->Forms(i);
    SafeCall([&] { f->Perform(CM_SYSCOLORCHANGE, 0, 0); });
  }
}

// ---- TCustomForm --------------------------------------------------------------------------------

TCustomForm::TCustomForm(TComponent* AOwner) : TWinControl(AOwner), FCanvas(std::make_unique<TControlCanvas>(this))
{
  FFormState << fsCreating;
  FImpl->IsForm = true;
  SetControlStyle(ControlStyle() + TControlStyle{csAcceptsControls});
  // A form starts hidden, in its own colour and font.
  FVisible = false;
  SetColor(clBtnFace);
  SetParentColor(false);
  SetParentFont(false);
  SetParentShowHint(false);
  ApplyWindowFlags();
  SetBounds(0, 0, 320, 240);
  // The screen keeps a bare pointer, which the destructor takes out again.
  Screen->AddForm(this, LayerKey());
}

// The shared flag is cleared first: ShowModal and a pending Release hold copies of it and use them
// to learn that the form is gone. Quitting the loop lets a ShowModal still running on this form
// return, and the screen and application then drop their pointers.
TCustomForm::~TCustomForm()
{
  *FAlive = false;
  if (FModalLoop) FModalLoop->Quit();
  Screen->RemoveForm(this, LayerKey());
  Application->FormDestroyed(this, LayerKey());
}

void TCustomForm::AfterConstruction()
{
  FFormState >> fsCreating;
  // Keeps OnCreate to a single run even if this is called again.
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
    HideFormWindow(this);
  }
  // As with OnCreate, an exception from the handler is reported and does not stop the destruction.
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
    // Visibility becomes a real window here: ShowWindow and HideWindow are reached through this
    // message, and both do nothing if the window is already in the wanted state.
    case CM_VISIBLECHANGED:
      if (m.WParam)
        ShowWindow();
      else
        HideWindow();
      break;
    case CM_DIALOGKEY:
      // Tab moves the focus on from the active control, backwards with Shift, and is marked as
      // handled. With Ctrl held it is passed to the base class like other dialog keys.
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
      // The screen is told before the handler runs, so Screen->ActiveForm() already names this
      // form inside OnActivate.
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
      // Only the main form's state stands for the whole application; other forms can be minimized
      // without OnMinimize being raised on it.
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
  PaintOnCanvas(FCanvas.get(), FImpl->SurfaceDC(), m, [this] { Paint(); });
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

void TCustomForm::ApplyWindowFlags() { ApplyFormWindowFlags(this, FBorderStyle, FFormStyle); }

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
  SetFormWindowTitle(this, text);
}

// Centres the form on the screen, the main form or the owner, and leaves its bounds alone for
// other positions. A 320 by 240 form on a 1024 by 768 screen goes to 352, 264. If the form to
// centre on is absent, or is this form itself, the screen is used instead.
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
  if (FImpl->WindowShown()) return;
  // OnShow runs before the window appears, so it can still resize the form, which PlaceOnShow then
  // centres at its new size, or hide it again.
  DoShow();
  if (!Visible()) return;  // hidden again by OnShow
  CreateShowingHandles(this);
  PlaceOnShow();
  ApplyWindowFlags();
  ShowFormWindow(this);
  RaiseFormWindow(this, true);
  // The focus goes to the active control, or to the first tab stop.
  if (!FActiveControl || !FActiveControl->CanFocus()) FActiveControl = FindNextControl(nullptr, true, true);
  if (FActiveControl) {
    TWinControl* c = FActiveControl;
    FocusControlWindow(c);
    SetFocusedControl(c, LayerKey());
  }
}

void TCustomForm::HideWindow()
{
  // Keeps OnHide from running for a form whose window was never shown, such as one hidden again by
  // its own OnShow.
  if (!FImpl->WindowShown()) return;
  HideFormWindow(this);
  DoHide();
}

void TCustomForm::Show()
{
  SetVisible(true);
  // A form that is already visible may be minimized or covered, so Show also restores and raises
  // it.
  if (FormWindowState(this) == wsMinimized) ShowFormWindowNormal(this);
  RaiseFormWindow(this, false);
}

void TCustomForm::Hide() { SetVisible(false); }

// Shows the form and runs a nested event loop until FModalResult is set, the application
// terminates or the form is destroyed. The form may be deleted by a handler while the loop runs,
// so the local copy of the alive flag is tested before members are touched again.
int TCustomForm::ShowModal()
{
  if (Visible() || !Enabled() || FFormState.Contains(fsModal))
    throw EInvalidOperation("Cannot make a visible window modal");
  SetMouseCapture(false);
  std::shared_ptr<bool> alive = FAlive;
  const std::unique_ptr<TModalLoop> loop = TModalLoop::Make();
  FModalLoop = loop.get();
  FFormState << fsModal;
  FModalResult = mrNone;
  SetFormWindowModal(this, true);
  Application->ModalLoopStarted(loop.get(), LayerKey());
  // As on Windows, the window under the modal one is active again after it, so the keyboard
  // goes back to it (the toolkit leaves no window active otherwise): the modal window below,
  // else the active one, else the main form. Activation arrives later than the call, so the
  // active window alone may not be known yet.
  TCustomForm* mainForm = Application->MainForm();
  const std::function<void()> activateBefore = ActiveWindowRestorer(mainForm != this ? mainForm : nullptr);
  // Runs on every way out, exceptions included. It is declared after the loop and so runs before
  // the loop is destroyed, while the pointer in the application's list is still good. The form is
  // hidden before the window below is activated, and is left untouched if it no longer exists.
  ScopeExit end([this, l = loop.get(), alive, activateBefore] {
    Application->ModalLoopEnded(l, LayerKey());
    if (*alive) {
      FModalLoop = nullptr;
      FFormState >> fsModal;
      if (Visible()) Hide();
      SetFormWindowModal(this, false);
    }
    activateBefore();
  });
  Show();
  while (*alive) {
    if (Application->Terminated()) {
      FModalResult = mrCancel;
      break;
    }
    // A result only asks for the end: CloseModal may refuse and set it back to mrNone, and then
    // the loop goes on. The result is also tested before the first Exec, so one set in OnShow
    // closes the form without waiting for an event.
    if (FModalResult != mrNone) {
      CloseModal();
      if (!*alive) break;
      if (FModalResult != mrNone) break;
    }
    loop->Exec(true);
  }
  // The result was a member of the form and went with it, so a destroyed form reports mrCancel.
  if (!*alive) return mrCancel;
  return FModalResult;
}

// Asks CloseQuery and then OnClose whether the modal form may end. A refusal from either, or an
// exception, sets the result back to mrNone and so keeps the form open. With caFree the form is
// released later, so ShowModal can still read the result.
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
  // Quitting makes Exec return so that ShowModal looks at the result. Outside a modal run the
  // value is merely stored, and ShowModal resets it when it starts.
  if (FModalLoop && value != mrNone) FModalLoop->Quit();
}

void TCustomForm::QuitModalLoop()
{
  if (FModalLoop) FModalLoop->Quit();
}

bool TCustomForm::CloseQuery()
{
  bool canClose = true;
  if (OnCloseQuery) OnCloseQuery(this, canClose);
  return canClose;
}

// A modal form only gets the result mrCancel here; CloseQuery and OnClose are then asked by
// CloseModal, so they are not asked twice. Otherwise any action but caNone on the main form ends
// the application, whether the handler chose to hide, minimize or free it.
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

// Deletion is put off through RunLater so that a handler of this form can call Release and still
// return into a living object. FReleasing keeps a second call from queueing another deletion, and
// the alive flag covers a form deleted by other means in between.
void TCustomForm::Release()
{
  if (FReleasing) return;
  FReleasing = true;
  std::shared_ptr<bool> alive = FAlive;
  TCustomForm* self = this;
  RunLater([self, alive] {
    if (*alive) self->Free();
  });
}

TWindowState TCustomForm::WindowState() const { return FormWindowState(this); }

void TCustomForm::SetWindowState(TWindowState state) { SetFormWindowState(this, state); }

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
  // Before the window is shown there is nothing to focus; ShowWindow later uses the stored control
  // if it can still take the focus.
  if (!FImpl->WindowShown()) {
    // Taken up when the form shows.
    FActiveControl = control;
    return;
  }
  FocusControlWindow(control);
  // The toolkit gives the focus only to the active window; the form's own idea of the
  // focused control follows at once.
  SetFocusedControl(control, LayerKey());
}

// Moves the form's record of the focus and raises the exit and enter messages along the parent
// chain. Going from an edit in panel A to an edit in panel B sends exit to the first edit and to
// A, then enter to B and to the second edit. The form itself counts as no control, and a control
// of another form is ignored.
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
    // FEntered is moved on before the message is sent, so a handler that changes the focus starts
    // its own walk from the right place. The outer walk then sees another FFocusTarget and stops.
    FEntered = leaving->Parent() == this ? nullptr : leaving->Parent();
    leaving->Perform(CM_EXIT, 0, 0);
    if (FFocusTarget != target) return;
  }
  while (FEntered != target) {
    // Climbs from the target to the ancestor lying directly below FEntered, so containers are
    // entered from the outside in, one on each pass.
    TWinControl* next = target;
    while (next->Parent() != (FEntered ? FEntered : static_cast<TWinControl*>(this))) next = next->Parent();
    FEntered = next;
    next->Perform(CM_ENTER, 0, 0);
    if (FFocusTarget != target) return;
  }
}

// Drops the pointers that lead into a control being removed. FEntered falls back to the parent, so
// a later walk goes on from a control that remains. Clearing FFocusTarget also stops a walk in
// progress, which would otherwise go on using the removed target.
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

void TApplication::Initialize() { MakeToolkitApplication(); }

void TApplication::FormCreated(TCustomForm* form)
{
  // The first form reported here becomes the main form and stays so until it is destroyed.
  if (!FMainForm) FMainForm = form;
}

void TApplication::FormDestroyed(TCustomForm* form, TLayerKey)
{
  if (FMainForm == form) FMainForm = nullptr;
  // Keeps a destroyed form out of the list that Restore works from.
  FMinimizedForms.erase(std::remove(FMinimizedForms.begin(), FMinimizedForms.end(), form), FMinimizedForms.end());
}

// Clears the two fields that would stop a second Run: the terminated flag, and the old main form,
// which would keep FormCreated from taking a new one.
void RestartApplication()
{
  Application->FTerminated = false;
  Application->FMainForm = nullptr;
}

void TApplication::Run()
{
  // Without a main form no loop is started and the call returns at once.
  if (!FMainForm) return;
  if (FShowMainForm && !FMainForm->Visible()) FMainForm->Show();
  const std::unique_ptr<TModalLoop> loop = TModalLoop::Make();
  // Registering the loop lets Terminate reach it. Exec may return for other reasons, so it is
  // entered again until the flag is set, and the forms are freed only after that.
  ModalLoopStarted(loop.get(), LayerKey());
  while (!FTerminated) loop->Exec(false);
  ModalLoopEnded(loop.get(), LayerKey());
  FreeFormsAtExit();
}

// The flag is set before the loops are told to quit, because each tests it on waking. Nested
// ShowModal calls then end with mrCancel one after another until control is back in Run.
void TApplication::Terminate()
{
  FTerminated = true;
  for (TModalLoop* l : FLoops) l->Quit();
}

// The list borrows the loops; Run and ShowModal own them and take them out before they are
// destroyed.
void TApplication::ModalLoopStarted(TModalLoop* loop, TLayerKey) { FLoops.push_back(loop); }

void TApplication::ModalLoopEnded(TModalLoop* loop, TLayerKey) { FLoops.erase(std::remove(FLoops.begin(), FLoops.end(), loop), FLoops.end()); }

void TApplication::ProcessMessages() { ProcessToolkitEvents(false); }

void TApplication::HandleMessage() { ProcessToolkitEvents(true); }

void TApplication::Minimize()
{
  if (FMinimized) return;
  FMinimizedForms.clear();
  for (int i = 0; i < Screen->FormCount(); ++i) {
    TCustomForm* f = Screen->Forms(i);
    if (f->Visible()) FMinimizedForms.push_back(f);
  }
  FMinimized = true;  // before the windows change state, so their notices add nothing
  // The main form's size message calls DoMinimize, which returns at once while the flag is set.
  // The flag is then cleared so that the call below raises OnMinimize exactly once, after all the
  // windows have changed.
  for (TCustomForm* f : FMinimizedForms) f->SetWindowState(wsMinimized);
  FMinimized = false;
  DoMinimize();
}

// Brings back only the forms that Minimize recorded as visible. It works on a copy and looks each
// form up on the screen first, since a handler may destroy one on the way. If the main form's size
// message has already raised OnRestore, the last call finds the flag clear and does nothing.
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
  // Handlers may create or destroy TApplicationEvents objects, so the walk uses a copy, and each
  // entry is looked up in the live list before it is touched. DoRestore, DoActivate and
  // HandleException do the same.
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
  // A repeated notice of the same state raises no event.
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
  if (TCustomForm* f = Screen->ActiveForm() ? Screen->ActiveForm() : FMainForm) RaiseFormWindow(f, true);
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

// Rethrows to find the type and passes everything on as an Exception: a standard one keeps its
// text, anything else gets a fixed one. Being caught here by reference, an Exception keeps its
// derived type for the handlers and for the EAbort test.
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

// EAbort ends an operation silently. Otherwise the application's handler and every registered
// events object with a handler are called in turn, and the message box appears only if there was
// none.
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
  // Adds a full stop when the last character sorts after one: a final letter gets it, a final full
  // stop or exclamation mark does not. The unsigned cast keeps letters above 127 from counting as
  // negative.
  if (!msg.empty() && static_cast<unsigned char>(msg.back()) > '.') msg += '.';
  AnsiString caption = FTitle;
  // Without a title the program's file name stands in, cut at its last dot, so game.exe gives
  // game.
  if (caption.empty()) {
    caption = ExtractFileName(ParamStr(0));
    const auto dot = caption.rfind('.');
    if (dot != AnsiString::npos) caption.erase(dot);
  }
  MessageBoxA(nullptr, msg.c_str(), caption.c_str(), MB_OK | MB_ICONERROR | MB_TASKMODAL);
}

// Registered for exactly as long as it lives, so the application's list holds no pointer to a
// destroyed object.
TApplicationEvents::TApplicationEvents(TComponent* AOwner) : TComponent(AOwner) { Application->AddEvents(this, LayerKey()); }

TApplicationEvents::~TApplicationEvents() { Application->RemoveEvents(this, LayerKey()); }

// ---- TScreen ------------------------------------------------------------------------------------

TScreen::TScreen(TComponent* AOwner) : TComponent(AOwner) {}

TScreen::~TScreen() = default;

// Looks in the table first, then among the system's shapes, and falls back to the default cursor,
// so only crNone gives null by intent. An entry in the table hides the system shape of the same
// number.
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
    // The old entry is removed before the new one is added, so each slot appears at most once and
    // the search for other users of the old handle does not find the slot being replaced.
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
  UpdateAllCursors();
  // The override in force may have been made from the replaced cursor, so it is set again from the
  // new table.
  if (FCursor != crDefault) SetCursor(FCursor);
}

// Keeps at most one override in place: the previous one is taken off before another is set, so
// they do not pile up and crDefault leaves none. Without a GUI application the value is only
// remembered.
void TScreen::SetCursor(TCursor cursor)
{
  FCursor = cursor;
  if (!HasGuiApplication()) return;
  if (FOverride) {
    RestoreOverrideCursor();
    FOverride = false;
  }
  if (cursor == crDefault) return;
  SetOverrideCursor(cursor);
  FOverride = true;
}

int TScreen::Width() const { return PrimaryScreenWidth(); }

int TScreen::Height() const { return PrimaryScreenHeight(); }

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

// A deactivation clears the active form only if it is still this one. When B is activated before
// A's deactivation arrives, B stays active.
void TScreen::FormActivated(TCustomForm* form, bool active, TLayerKey)
{
  if (active)
    FActiveForm = form;
  else if (FActiveForm == form)
    FActiveForm = nullptr;
}
