/*
 * Lays out the start screen and leads from it into the game, the collection and the about box. The
 * constructor builds the controls and wires them; FormCreate loads the background from the media
 * module, so that module must be loaded before the form is made. The mode buttons create their
 * screens on demand and run them modally, and a new game first obtains its player from the
 * selection dialog. Every request to leave goes through Close and so through the question in
 * FormCloseQuery. Losing activation minimises the application, which in turn switches the display
 * mode.
 */
#include "StartScreen.h"

#include "AboutFormUnit.h"
#include "GameFormUnit.h"
#include "MessageBoxFormUnit.h"
#include "ProblemsFormUnit.h"
#include "UserSelectUnit.h"
#include "Windows.h"

TMainForm* MainForm = nullptr;
std::unique_ptr<TUser> CurrentUser;

namespace {

constexpr TColor kPlainColour = 0xF4FEFB;  // seen only where the background is missing

void GameFont(TFont* font, int pixels, TColor colour)
{
  font->SetName("Comic Sans MS");
  font->SetHeight(-pixels);
  font->SetColor(colour);
}

// The three buttons share left edge, width and height and differ in top, caption and tab order.
// Tops 48 apart with a height of 41 leave a gap of 7 pixels.
TdxButton* BigButton(TMainForm* form, const char* name, int top, const char* caption, int tabOrder)
{
  auto* b = PlaceControl<TdxButton>(form, name, form, 272, top, 249, 41);
  b->SetCaption(caption);
  b->SetColor(clNavy);
  GameFont(b->Font(), 35, clWindowText);
  b->SetCursor(crHandPoint);
  b->SetQuality(bqHigh);
  b->SetTabOrder(tabOrder);
  return b;
}

TAlphaLabel* FadingLabel(TMainForm* form, const char* name, int left, int top, int width, int height,
                         const char* caption, TAlignment alignment, bool wordWrap)
{
  auto* l = PlaceControl<TAlphaLabel>(form, name, form, left, top, width, height);
  // Automatic sizing goes off before the caption is set, so the label keeps the given box;
  // wrapping and right alignment depend on that width.
  l->SetAutoSize(false);
  l->SetCaption(caption);
  l->SetAlignment(alignment);
  l->SetWordWrap(wordWrap);
  GameFont(l->Font(), 13, clNavy);
  // ShowTime is read while the bounds still hold 0 and 255: a step of 5 per tick.
  l->SetAlpha(0);
  l->SetShowTime(500);
  l->SetMinAlpha(0);
  l->SetMaxAlpha(255);
  return l;
}

}  // namespace

TMainForm::TMainForm(TComponent* AOwner) : TForm(AOwner)
{
  // As in the answer dialog, the handlers are attached after EndLoading, so setting up the
  // controls triggers none of them.
  BeginLoading();
  SetName("MainForm");
  SetBorderStyle(bsNone);
  SetBorderIcons({});
  SetPosition(poScreenCenter);
  SetClientWidth(790);  // the design size; FormCreate makes it the screen's
  SetClientHeight(614);
  SetColor(kPlainColour);
  SetKeyPreview(true);
  // Positions are in pixels for the fixed 800 x 600 mode, so the form must not be rescaled to the
  // monitor's font size.
  SetScaled(false);

  NewGameButton = BigButton(this, "NewGameButton", 440, "Новая игра", 0);
  GolovolomkiButton = BigButton(this, "GolovolomkiButton", 488, "Головоломки", 1);
  ExitButton = BigButton(this, "ExitButton", 536, "Выйти", 2);

  AboutButton = PlaceControl<TSpeedButton>(this, "AboutButton", this, 760, -5, 41, 41);
  AboutButton->SetCaption("?");
  AboutButton->SetFlat(true);
  GameFont(AboutButton->Font(), 29, clWindowText);
  AboutButton->SetCursor(crHandPoint);

  GameLabel = FadingLabel(this, "GameLabel", 8, 424, 257, 72,
                          "   Войти в игровой режим. Здесь вам предложат пройти по нескольким уровням и "
                          "набрать максимальное кол-во очков, решая головоломки.",
                          taRightJustify, true);
  ProblemsLabel = FadingLabel(this, "ProblemsLabel", 528, 472, 254, 72,
                              "Войти в сборник головоломок. В нем представлены все головоломки, встречающиеся в "
                              "игре, здесь же можно посмотреть все ответы к ним.",
                              taLeftJustify, true);
  ExitLabel = FadingLabel(this, "ExitLabel", 154, 547, 110, 18, "Выйти в Windows", taLeftJustify, false);

  // The form owns this component, which therefore goes when the form goes. Its events concern the
  // whole application and not just this window.
  ApplicationEvents = new TApplicationEvents(this);
  ApplicationEvents->SetName("ApplicationEvents");
  EndLoading();

  OnCreate = [this](TObject* s) { FormCreate(s); };
  OnClose = [this](TObject* s, TCloseAction& a) { FormClose(s, a); };
  OnCloseQuery = [this](TObject* s, bool& c) { FormCloseQuery(s, c); };
  OnKeyDown = [this](TObject* s, Word& k, TShiftState sh) { FormKeyDown(s, k, sh); };
  NewGameButton->OnClick = [this](TObject* s) { NewGameButtonClick(s); };
  NewGameButton->OnMouseEnter = [this](TObject* s) { NewGameButtonMouseEnter(s); };
  NewGameButton->OnMouseLeave = [this](TObject* s) { NewGameButtonMouseLeave(s); };
  GolovolomkiButton->OnClick = [this](TObject* s) { GolovolomkiButtonClick(s); };
  GolovolomkiButton->OnMouseEnter = [this](TObject* s) { GolovolomkiButtonMouseEnter(s); };
  GolovolomkiButton->OnMouseLeave = [this](TObject* s) { GolovolomkiButtonMouseLeave(s); };
  ExitButton->OnClick = [this](TObject* s) { FlatButton1Click(s); };
  ExitButton->OnMouseEnter = [this](TObject* s) { FlatButton1MouseEnter(s); };
  ExitButton->OnMouseLeave = [this](TObject* s) { FlatButton1MouseLeave(s); };
  AboutButton->OnClick = [this](TObject* s) { AboutButtonClick(s); };
  ApplicationEvents->OnDeactivate = [this](TObject* s) { ApplicationEventsDeactivate(s); };
  ApplicationEvents->OnMinimize = [this](TObject* s) { ApplicationEventsMinimize(s); };
  ApplicationEvents->OnRestore = [this](TObject* s) { ApplicationEventsRestore(s); };
}

TMainForm::~TMainForm()
{
  // Members are destroyed after this body, so the brush lets go of the picture while it still
  // exists. This also covers a form that is destroyed without FormClose having run.
  Brush()->SetBitmap(nullptr);
  // CurrentUser is a global and would otherwise live on until the program's static objects are
  // destroyed.
  CurrentUser.reset();
}

void TMainForm::CreateParams(TCreateParams& Params)
{
  // The base class fills Params first; called afterwards, it could overwrite the cursor.
  // CustomCursor is read when the window is created, so it has to be loaded by then.
  TForm::CreateParams(Params);
  Params.WindowClass.hCursor = CustomCursor;
}

// ---- Handlers --------------------------------------------------------------------------------

void TMainForm::FormCreate(TObject*)
{
  // Makes the window as large as the display mode the program block has switched to, in place of
  // the design size.
  SetWidth(800);
  SetHeight(600);
  FBackground = std::make_unique<TBitmap>();
  // A missing picture (or media module) raises here; the screen then opens in its plain colour.
  FBackground->LoadFromResourceName(MediaModule, "StartScreen");
  Brush()->SetBitmap(FBackground.get());
}

void TMainForm::FormClose(TObject*, TCloseAction&)
{
  // The brush was given a raw pointer to the picture, so it is detached before the picture is
  // freed; the reverse order would leave it pointing at freed memory.
  Brush()->SetBitmap(nullptr);
  FBackground.reset();
}

// Runs for each Close call, from Escape or from the exit button. Any result other than mrOk keeps
// the program open.
void TMainForm::FormCloseQuery(TObject*, bool& CanClose)
{
  MessageBoxForm->Ask("Хотите выйти в Windows?");
  CanClose = MessageBoxForm->ModalResult() == mrOk;
}

void TMainForm::FormKeyDown(TObject*, Word& Key, TShiftState)
{
  // 27 is the Escape key, seen here whichever button has the focus because key preview is on.
  if (Key == 27) Close();
}

// Bound to ExitButton, as are FlatButton1MouseEnter and FlatButton1MouseLeave.
void TMainForm::FlatButton1Click(TObject*) { Close(); }

// Gets a player, then opens the game with it. Cancelling the dialog leaves CurrentUser as it was.
void TMainForm::NewGameButtonClick(TObject*)
{
  UserSelectDialog = NewForm<TUserSelectDialog>(this);
  if (UserSelectDialog->ShowModal() != mrOk) {
    FreeAndNil(UserSelectDialog);
    return;
  }
  // The player is taken out of the dialog before the dialog is freed. The assignment destroys the
  // previous player, and it must come before the game screen is made, which receives the raw
  // pointer.
  CurrentUser = UserSelectDialog->TakeUser();
  FreeAndNil(UserSelectDialog);
  GameForm = NewForm<TGameForm>(CurrentUser.get(), this);
  // A screen that closed itself while it was made (its catalogue unreadable, "Да" to the
  // question) is on its way out: it is not shown.
  if (!GameForm->Releasing()) GameForm->ShowModal();
}

void TMainForm::GolovolomkiButtonClick(TObject*)
{
  // No player is passed, unlike the game screen, and CurrentUser stays untouched.
  ProblemsForm = NewForm<TProblemsForm>(this);
  // Not shown when it closed itself while it was made (see NewGameButtonClick).
  if (!ProblemsForm->Releasing()) ProblemsForm->ShowModal();
}

void TMainForm::AboutButtonClick(TObject*)
{
  Application->CreateForm(AboutForm);
  AboutForm->ShowModal();
}

// Each button has its own label: entering fades it in, leaving fades it out.
void TMainForm::NewGameButtonMouseEnter(TObject*) { GameLabel->FadeIn(); }
void TMainForm::NewGameButtonMouseLeave(TObject*) { GameLabel->FadeOut(); }
void TMainForm::GolovolomkiButtonMouseEnter(TObject*) { ProblemsLabel->FadeIn(); }
void TMainForm::GolovolomkiButtonMouseLeave(TObject*) { ProblemsLabel->FadeOut(); }
void TMainForm::FlatButton1MouseEnter(TObject*) { ExitLabel->FadeIn(); }
void TMainForm::FlatButton1MouseLeave(TObject*) { ExitLabel->FadeOut(); }

// Starts the cycle: switching to another program minimises this one, OnMinimize gives the desktop
// its mode back, and OnRestore returns to 800 x 600.
void TMainForm::ApplicationEventsDeactivate(TObject*) { Application->Minimize(); }

// A null mode with flags 0 asks Windows for the mode stored in the registry, so no earlier mode
// has to be remembered.
void TMainForm::ApplicationEventsMinimize(TObject*) { ChangeDisplaySettingsA(nullptr, 0); }

void TMainForm::ApplicationEventsRestore(TObject*) { SetDisplayMode(800, 600); }
