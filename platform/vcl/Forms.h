// Forms, the application object and the screen.
//
// MAKING A FORM
//   A form class derives from TForm and builds its components in its constructor, as its
//   form description lists them, inside the loading state; OnCreate fires afterwards, once
//   the whole object exists. Write the component table like this:
//
//     class TAboutForm : public TForm {
//     public:
//       TImage* Image1 = nullptr;
//       TFlatButton* OKButton = nullptr;
//       explicit TAboutForm(TComponent* AOwner) : TForm(AOwner) {
//         BeginLoading();                          // csLoading on the form and what it owns
//         SetName("AboutForm");
//         SetBorderStyle(bsNone);  SetPosition(poScreenCenter);  SetKeyPreview(true);
//         SetClientWidth(560);  SetClientHeight(484);  SetColor(0x01F7FF);
//         Image1 = new TImage(this);  Image1->SetName("Image1");  Image1->SetParent(this);
//         Image1->SetBounds(78, 12, 409, 225);
//         OKButton = new TFlatButton(this);  OKButton->SetName("OKButton");
//         OKButton->SetParent(this);  OKButton->SetBounds(451, 443, 90, 23);
//         EndLoading();                            // Loaded on the form, then each component
//         OnClose = [this](TObject* s, TCloseAction& a) { FormClose(s, a); };   // events
//         OKButton->OnClick = [this](TObject* s) { OKButtonClick(s); };
//       }
//     };
//
//   Components are created in the order of the description, each with the form as owner and
//   its parent set first; properties follow in the description's order. Create forms through
//   Application->CreateForm(ref) or NewForm<T>(args...): both construct the form and then
//   call AfterConstruction, which fires OnCreate (an exception from OnCreate goes to
//   Application->HandleException and the form is still made). A bare `new TMyForm(owner)`,
//   which would never fire OnCreate, does not compile. Free a form with Free, FreeAndNil,
//   Release or delete.
//
// CLOSING
//   Close() asks OnCloseQuery, then runs OnClose with caHide (or the action the form's use
//   implies); caHide hides, caMinimize minimizes, caFree frees the form later (Release: after
//   the event being handled, never under the caller's feet), caNone keeps it open. Closing
//   the main form ends Application->Run. A modal form's Close only sets ModalResult to
//   mrCancel: ShowModal's loop then asks OnCloseQuery and runs OnClose (caNone keeps it open,
//   caFree frees it after ShowModal has returned).
#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <vector>

#include "Controls.h"
#include "LayerKey.h"

class TApplicationEvents;
struct TModalLoop;

enum TCloseAction { caNone, caHide, caFree, caMinimize };
using TCloseEvent = std::function<void(TObject* Sender, TCloseAction& Action)>;
using TCloseQueryEvent = std::function<void(TObject* Sender, bool& CanClose)>;

enum TPosition {
  poDesigned,
  poDefault,
  poDefaultPosOnly,
  poDefaultSizeOnly,
  poScreenCenter,
  poDesktopCenter,
  poMainFormCenter,
  poOwnerFormCenter
};
enum TFormStyle { fsNormal, fsMDIChild, fsMDIForm, fsStayOnTop };
enum TWindowState { wsNormal, wsMinimized, wsMaximized };
enum TBorderIcon { biSystemMenu, biMinimize, biMaximize, biHelp };
using TBorderIcons = Set<TBorderIcon, biSystemMenu, biHelp>;
enum TFormStateElement { fsCreating, fsVisible, fsShowing, fsModal, fsCreatedMDIChild, fsActivated };
using TFormState = Set<TFormStateElement, fsCreating, fsActivated>;

class TCustomForm : public TWinControl {
public:
  explicit TCustomForm(TComponent* AOwner);
  ~TCustomForm() override;

  void AfterConstruction() override;
  void BeforeDestruction() override;
  void Dispatch(TMessage& message) override;

  void Show();
  void Hide();
  // Runs a modal loop until ModalResult becomes non-zero and the close is allowed; returns
  // the result. The form blocks the application's other windows meanwhile. Raises
  // EInvalidOperation "Cannot make a visible window modal" for a form already visible.
  int ShowModal();
  void Close();
  // Frees the form from the event loop, after the event being handled.
  void Release();
  // True once Release was asked for (the form is about to be freed).
  bool Releasing() const { return FReleasing; }
  bool CloseQuery();

  TModalResult ModalResult() const { return FModalResult; }
  void SetModalResult(TModalResult value);
  TFormState FormState() const { return FFormState; }

  TWinControl* ActiveControl() const { return FActiveControl; }
  // Raises EInvalidOperation when the control cannot take the focus.
  void SetActiveControl(TWinControl* control);
  // Gives the control the focus (SetFocus of controls comes here).
  void FocusControl(TWinControl* control);
  // The focus moved to `control` (or to the form): OnExit and OnEnter run.
  void SetFocusedControl(TWinControl* control, TLayerKey);
  // A control leaves the form's tree.
  void ControlRemoving(TControl* control, TLayerKey);
  bool Active() const { return FActive; }

  TFormBorderStyle BorderStyle() const { return FBorderStyle; }
  void SetBorderStyle(TFormBorderStyle style);
  TBorderIcons BorderIcons() const { return FBorderIcons; }
  void SetBorderIcons(TBorderIcons icons) { FBorderIcons = icons; }
  TPosition Position() const { return FPosition; }
  void SetPosition(TPosition position) { FPosition = position; }
  TFormStyle FormStyle() const { return FFormStyle; }
  void SetFormStyle(TFormStyle style);
  TWindowState WindowState() const;
  void SetWindowState(TWindowState state);
  bool KeyPreview() const { return FKeyPreview; }
  void SetKeyPreview(bool value) { FKeyPreview = value; }
  bool Scaled() const { return FScaled; }
  void SetScaled(bool value) { FScaled = value; }
  void SetText(const AnsiString& text) override;
  TCanvas* Canvas() const { return FCanvas.get(); }

  TNotifyEvent OnCreate;
  TNotifyEvent OnDestroy;
  TNotifyEvent OnShow;
  TNotifyEvent OnHide;
  TNotifyEvent OnActivate;
  TNotifyEvent OnDeactivate;
  TNotifyEvent OnPaint;
  TCloseEvent OnClose;
  TCloseQueryEvent OnCloseQuery;

protected:
  virtual void Paint();
  virtual void DoShow();
  virtual void DoHide();
  virtual void DoClose(TCloseAction& action);
  void WMPaint(TMessage& m);

private:
  // Only the creation helpers make forms (see MAKING A FORM): they fire OnCreate once the
  // whole form exists.
  static void* operator new(std::size_t size) { return ::operator new(size); }
  static void* operator new[](std::size_t size) = delete;

public:
  // Freeing stays open to all (delete, FreeAndNil, Release), and matches the private new.
  static void operator delete(void* p) { ::operator delete(p); }

private:
  template <class T, class... A>
  friend T* NewComponent(A&&... args);
  friend class TApplication;
  void ShowWindow();
  void HideWindow();
  void CloseModal();
  void ApplyWindowFlags();
  void PlaceOnShow();
  void QuitModalLoop();

  std::unique_ptr<TCanvas> FCanvas;
  TWinControl* FActiveControl = nullptr;
  TWinControl* FEntered = nullptr;      // the deepest control OnEnter ran for
  TWinControl* FFocusTarget = nullptr;  // where the focus is moving to
  TModalResult FModalResult = mrNone;
  TFormState FFormState;
  TFormBorderStyle FBorderStyle = bsSizeable;
  TBorderIcons FBorderIcons{biSystemMenu, biMinimize, biMaximize};
  TPosition FPosition = poDesigned;
  TFormStyle FFormStyle = fsNormal;
  bool FKeyPreview = false;
  bool FScaled = true;
  bool FActive = false;
  bool FReleasing = false;
  bool FCreated = false;
  TModalLoop* FModalLoop = nullptr;
  std::shared_ptr<bool> FAlive = std::make_shared<bool>(true);
};

class TForm : public TCustomForm {
public:
  explicit TForm(TComponent* AOwner) : TCustomForm(AOwner) {}
};

// One line of a window's component table: a new T owned by `owner` (the form), named, put
// on `parent` and placed at left, top, width, height, in that order, as a form description
// loads a control. Its other properties follow on the next lines:
//   OKButton = PlaceControl<TFlatButton>(this, "OKButton", this, 451, 443, 90, 23);
template <class T>
T* PlaceControl(TComponent* owner, const AnsiString& name, TWinControl* parent, int left, int top,
                int width, int height)
{
  T* control = new T(owner);
  control->SetName(name);
  control->SetParent(parent);
  control->SetBounds(left, top, width, height);
  return control;
}

// Creates a form and fires its OnCreate: NewForm<TQForm>(owner, user, problem).
template <class T, class... A>
T* NewForm(A&&... args)
{
  return NewComponent<T>(static_cast<A&&>(args)...);
}

// ---- Application ----------------------------------------------------------------------------

using TExceptionEvent = std::function<void(TObject* Sender, const Exception& E)>;

class TApplication : public TComponent {
public:
  explicit TApplication(TComponent* AOwner);
  ~TApplication() override;

  // Makes the toolkit's application object when there is none yet.
  void Initialize();
  // Creates a form owned by the application: `ref` is set before OnCreate fires. The first
  // form created is the main form.
  template <class T>
  void CreateForm(T*& ref)
  {
    ref = nullptr;
    T* form = new T(this);
    ref = form;
    form->AfterConstruction();
    FormCreated(form);
  }
  // Shows the main form and runs the event loop until Terminate (closing the main form).
  void Run();
  void Terminate();
  bool Terminated() const { return FTerminated; }
  void ProcessMessages();
  // Waits for the next event and handles it.
  void HandleMessage();
  void Minimize();
  void Restore();
  void BringToFront();
  bool Active() const;

  TCustomForm* MainForm() const { return FMainForm; }
  const AnsiString& Title() const { return FTitle; }
  void SetTitle(const AnsiString& title);
  AnsiString ExeName() const;
  bool ShowMainForm() const { return FShowMainForm; }
  void SetShowMainForm(bool value) { FShowMainForm = value; }

  // An exception no handler took: EAbort is ignored; with OnException (the application's or
  // an application events component's) that handler gets it; otherwise the standard error
  // box shows its message (a full stop added unless it ends with one) with Title as caption,
  // an error icon and an OK button. The program goes on.
  void HandleException(const Exception& e);
  void HandleException(std::exception_ptr e);
  void ShowException(const Exception& e);

  TExceptionEvent OnException;
  TNotifyEvent OnActivate;
  TNotifyEvent OnDeactivate;
  TNotifyEvent OnMinimize;
  TNotifyEvent OnRestore;

  // What the toolkit tells of the application's windows (tests play it too).
  void DoMinimize();
  void DoRestore();
  void DoActivate(bool active);
  // The layer's bookkeeping.
  void AddEvents(TApplicationEvents* events, TLayerKey);
  void RemoveEvents(TApplicationEvents* events, TLayerKey);
  void ModalLoopStarted(TModalLoop* loop, TLayerKey);
  void ModalLoopEnded(TModalLoop* loop, TLayerKey);
  void FormDestroyed(TCustomForm* form, TLayerKey);

private:
  friend void RestartApplication();
  void FormCreated(TCustomForm* form);
  TCustomForm* FMainForm = nullptr;
  AnsiString FTitle;
  bool FTerminated = false;
  bool FShowMainForm = true;
  bool FMinimized = false;
  bool FActive = false;
  std::vector<TApplicationEvents*> FEvents;
  std::vector<TModalLoop*> FLoops;
  std::vector<TCustomForm*> FMinimizedForms;
};

extern TApplication* Application;

// A program's main() calls this first, before any font, cursor or window call: it keeps the
// command line (SetCommandLine) and makes the toolkit's application object, which lives
// until the program ends (the forms the application owns are freed before it goes).
// Application->Initialize makes one too when there is none yet.
void InitializeToolkit(int& argc, char** argv);

// Multicasts the application's events to the form it sits on.
class TApplicationEvents : public TComponent {
public:
  explicit TApplicationEvents(TComponent* AOwner);
  ~TApplicationEvents() override;

  TExceptionEvent OnException;
  TNotifyEvent OnActivate;
  TNotifyEvent OnDeactivate;
  TNotifyEvent OnMinimize;
  TNotifyEvent OnRestore;
};

// ---- Screen ---------------------------------------------------------------------------------

class TScreen : public TComponent {
public:
  explicit TScreen(TComponent* AOwner);
  ~TScreen() override;

  // The cursor of a TCursor id. The slots of the standard shapes start with the system's
  // cursors; a slot set to null (or an id never set) shows what crDefault shows; crDefault
  // set to null is the system arrow; crNone is no cursor (null). Handles put into the table
  // belong to it: one that no slot holds any more is destroyed (system cursors are shared
  // and stay).
  HCURSOR Cursors(TCursor id) const;
  void SetCursors(TCursor id, HCURSOR cursor);
  // A cursor over the whole application (crDefault: none).
  TCursor Cursor() const { return FCursor; }
  void SetCursor(TCursor cursor);

  int Width() const;
  int Height() const;
  int PixelsPerInch() const { return 96; }
  TCustomForm* ActiveForm() const;
  TWinControl* ActiveControl() const;
  int FormCount() const { return static_cast<int>(FForms.size()); }
  TCustomForm* Forms(int index) const;

  // The layer's bookkeeping.
  void AddForm(TCustomForm* form, TLayerKey);
  void RemoveForm(TCustomForm* form, TLayerKey);
  void FormActivated(TCustomForm* form, bool active, TLayerKey);

private:
  std::vector<std::pair<TCursor, HCURSOR>> FCursors;
  HCURSOR FDefaultCursor = nullptr;
  TCursor FCursor = crDefault;
  bool FOverride = false;
  std::vector<TCustomForm*> FForms;
  TCustomForm* FActiveForm = nullptr;
};

extern TScreen* Screen;
