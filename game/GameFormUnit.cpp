// The problem screens' base and the game screen's handlers. The game screen's component
// table is in GameFormUnitComponents.cpp, the dealing in GameFormUnitLevels.cpp.
#include "GameFormUnit.h"

#include <chrono>

#include "AnswerFormUnit.h"
#include "Catalogue.h"
#include "Dialogs.h"
#include "GameFormUnitLevels.h"
#include "ImageKit.h"
#include "MessageBoxFormUnit.h"
#include "ReplyFormUnit.h"
#include "SysUtils.h"

// Cleared by the form's destructor, if it still points at that form.
TGameForm* GameForm = nullptr;

namespace {

// The size of the picture beside the list; the same numbers size the preview bitmap and its frame.
constexpr int PreviewWidth = 335;
constexpr int PreviewHeight = 350;
constexpr Word KeyEnter = 13;
constexpr Word KeyEsc = 27;

}  // namespace

// ---- TAbstractForm ------------------------------------------------------------------------

TAbstractForm::TAbstractForm(TComponent* AOwner) : TForm(AOwner)
{
  FExeDir = ExtractFileDir(Application->ExeName());
  FMode = 0;
}

TAbstractForm::~TAbstractForm()
{
  // A screen freed without closing (the application going away) still frees its catalogue.
  if (FCatalogue) FreeCatalogue();
}

// Mode 0 is the list, any other value the view of one problem's text. Without a current problem
// the mode stays as it is, and leaving the list also needs a problem that has loaded. A change
// redraws the whole screen.
void TAbstractForm::SetMode(Byte Mode)
{
  if (!ProblemsList || !ProblemsList->CurrentProblem()) return;
  if (Mode != 0 && !LoadedProblem()) {
    ShowNotLoaded();
    return;
  }
  FMode = Mode;
  RefreshView();
}

// The leading :: picks the free function; without it the method would call itself.
void TAbstractForm::LoadCatalogue() { ::LoadCatalogue(FCatalogue, FExeDir); }

void TAbstractForm::FreeCatalogue() { ::FreeCatalogue(FCatalogue); }

// Tells the caller whether the screen is still there. After a failed load the form is asked to
// close: if it does, the result is false and the caller must stop, as closing has freed the
// catalogue. If the player refuses the close query, the result is true and the list holds the
// problems read before the failure.
bool TAbstractForm::OpenCatalogue()
{
  if (FCatalogue) FreeCatalogue();
  FCatalogue = new TList;
  try {
    LoadCatalogue();
  } catch (...) {
    MessageDlg("Невозможно загрузить список задач", mtError, {mbOK}, 0);
    Close();
    return !Releasing();
  }
  return true;
}

// Gives the selected problem only if it is also the one in FLoaded, so null covers both an empty
// selection and a problem whose loading failed.
TProblem* TAbstractForm::LoadedProblem() const
{
  TProblem* current = ProblemsList ? ProblemsList->CurrentProblem() : nullptr;
  return current && current == FLoaded ? current : nullptr;
}

void TAbstractForm::ShowNotLoaded()
{
  MessageBoxForm->ShowError("Эта головоломка не загрузилась: её нельзя открыть.");
}

// ---- TGameForm ----------------------------------------------------------------------------

TGameForm::TGameForm(TUser* User, TComponent* AOwner) : TAbstractForm(AOwner), FUser(User)
{
  // The controls have to exist before handlers can be bound to them.
  CreateComponents();
  BindEvents();
}

TGameForm::~TGameForm()
{
  if (GameForm == this) GameForm = nullptr;
}

// The cast is unchecked and relies on the list holding TProblemEx objects. Unlike LoadedProblem,
// this also returns a problem that failed to load.
TProblemEx* TGameForm::Current() const
{
  return static_cast<TProblemEx*>(ProblemsList->CurrentProblem());
}

void TGameForm::FormCreate(TObject*)
{
  FRandom.seed(static_cast<std::mt19937::result_type>(
      std::chrono::system_clock::now().time_since_epoch().count()));
  // Made and sized before the first selection, because ProblemsListChangeItem scales each picture
  // to this bitmap's width and height.
  FPreview = std::make_unique<TBitmap>();
  FPreview->SetSize(PreviewWidth, PreviewHeight);
  SetWidth(800);
  SetHeight(600);

  FPanelBitmap = std::make_unique<TBitmap>();
  FPanelBitmap->LoadFromResourceName(MediaModule, "GAMEPANEL");
  PanelImage->Brush()->SetBitmap(FPanelBitmap.get());
  FTextureBitmap = std::make_unique<TBitmap>();
  FTextureBitmap->LoadFromResourceName(MediaModule, "TEXTURE");
  Brush()->SetBitmap(FTextureBitmap.get());

  if (!OpenCatalogue()) return;

  if (FUser->FPicture) UserImage->Picture()->SetBitmap(FUser->FPicture.get());
  NameLabel->SetCaption(FUser->FName);
  // A user who already has a dealt level goes on with it; an empty one gets level 1 here, as
  // FillList throws on an empty level.
  if (FUser->FProblemsOnLevel->FCount == 0) BuildLevel(1);
  FillList();
  ProblemsList->SelectIndex(0);
}

void TGameForm::ProblemsListChangeItem(TObject*)
{
  // Comes first, since the picture read below belongs to the newly selected problem.
  ProblemLoaded();
  if (TProblem* p = ProblemsList->CurrentProblem()) {
    // Both memory blocks are owned here: the full-size one is freed once the scaled copy is made,
    // the scaled one after its pixels are in FPreview. The scaled handle may be null, hence the
    // test.
    HGLOBAL dib = BitmapToDIB(p->FImage.get());
    HGLOBAL scaled = ScaleDIB(dib, FPreview->Width(), FPreview->Height());
    GlobalFree(dib);
    DIBToBitmap(scaled, FPreview.get());
    if (scaled) GlobalFree(scaled);
  }
  RefreshView();
}

// Brings every control into line with the mode, the selected problem and the user's score and
// level. It changes none of these, so it can be called after any step that does.
void TGameForm::RefreshView()
{
  TProblemEx* p = Current();
  const bool loaded = LoadedProblem() != nullptr;
  const bool listMode = FMode == 0;

  StatusPanel->SetVisible(listMode);
  ProblemsList->SetVisible(listMode);
  ProblemText->SetVisible(!listMode);
  if (listMode) {
    ProblemImage->SetBounds(460, 190, PreviewWidth, PreviewHeight);
    ImageShape->SetBounds(460, 190, PreviewWidth, PreviewHeight);
    DecideButton->SetCaption("решить");
    if (p) {
      // A problem that failed to load has no picture of its own: show none rather than the
      // previous problem's.
      ProblemImage->Picture()->SetBitmap(loaded ? FPreview.get() : nullptr);
      ProblemName->SetCaption(p->FName);
      // Difficulty counts from 0 and the pictures from 1: difficulty 0 loads DIFF1.
      DiffImage->Picture()->Bitmap()->LoadFromResourceName(MediaModule, "DIFF" + IntToStr(p->FDifficulty + 1));
      BonusImage->Picture()->Bitmap()->LoadFromResourceName(MediaModule,
                                                            "COST" + IntToStr(SolveBonus[p->FDifficulty]));
      AnswerImage->Picture()->Bitmap()->LoadFromResourceName(MediaModule,
                                                             "COST" + IntToStr(AnswerPrice[p->FDifficulty]));
    } else {
      // With nothing selected both buttons are switched off here, and the block at the end, which
      // needs a problem, leaves them so.
      ProblemImage->Picture()->SetGraphic(nullptr);
      ProblemName->SetCaption("");
      BuyButton->SetEnabled(false);
      DecideButton->SetEnabled(false);
    }
  } else if (p) {
    ProblemImage->SetBounds(355, 80, 440, 460);
    ImageShape->SetBounds(355, 80, 440, 460);
    DecideButton->SetCaption("ответить");
    ProblemImage->Picture()->SetBitmap(p->FImage.get());
    ProblemText->SetText(p->GetText());
  }

  ScoresLabel->SetCaption(IntToStr(FUser->FScores));
  ProgressBar->SetProgress(LevelProgress(*FUser->FProblemsOnLevel, FCatalogue).Percent());
  LevelLabel->SetCaption(IntToStr(FUser->FLevel));
  ProblemsList->Repaint();
  if (p) {
    // A solved problem cannot be answered again, but its solution can still be opened.
    DecideButton->SetEnabled(p->FSolved == 0);
    BuyButton->SetEnabled(true);
    if (p->FAnswerOpened == 0) {
      TBitmap price;
      price.LoadFromResourceName(MediaModule, "PRICE");
      BuyButton->SetGlyph(&price);
      // A score equal to the price is enough: at a price of 5 the button works with 5 points and
      // is disabled with 4. Once the solution is open, the price sign goes and the score no longer
      // matters.
      if (static_cast<Integer>(AnswerPrice[p->FDifficulty]) > FUser->FScores) BuyButton->SetEnabled(false);
    } else {
      BuyButton->SetGlyph(nullptr);
    }
  }
}

// One button with two jobs: from the list it opens the selected problem, and from the problem view
// it asks for the reply.
void TGameForm::DecideButtonClick(TObject*)
{
  PlayClickSound(this);
  if (FMode == 0) {
    // SetMode itself checks that the problem has loaded and shows the message if not.
    SetMode(1);
    return;
  }
  TProblemEx* p = Current();
  if (!LoadedProblem()) {
    ShowNotLoaded();
    return;
  }
  QForm = NewForm<TQForm>(this, FUser, p);
  const int result = QForm->ShowModal();
  // mrYes is a right reply and returns to the list; mrNo is a wrong one and stays on the problem.
  // Any other result, such as a cancelled dialog, shows no message.
  if (result == mrYes) {
    MessageBoxForm->ShowTrueAnswer();
    SetMode(0);
  } else if (result == mrNo) {
    MessageBoxForm->ShowFalseAnswer();
  }
  if (LevelProgress(*FUser->FProblemsOnLevel, FCatalogue).Complete()) LevelComplete();
  RefreshView();
}

void TGameForm::BuyButtonClick(TObject*)
{
  PlayClickSound(this);
  TProblemEx* p = Current();
  if (!p) return;
  if (!LoadedProblem()) {
    ShowNotLoaded();
    return;
  }
  // The question is asked just for the first opening; a solution already paid for opens straight
  // away.
  if (p->FAnswerOpened == 0 &&
      MessageBoxForm->Ask("Хотите посмотреть ответ за " + IntToStr(AnswerPrice[p->FDifficulty]) + " очков?") !=
          mrOk)
    return;
  // The button is enabled only while the score covers the price or the solution is open.
  if (!p->BuyAnswer(FUser)) return;
  // Done before the viewer opens, so the new score and the button without its price show behind
  // it.
  RefreshView();
  // Not deleted here: the viewer frees itself on closing.
  AnswerForm = NewForm<TAnswerForm>(this, p->GetAnswerText());
  AnswerForm->ShowModal();
}

void TGameForm::CloseButtonClick(TObject*)
{
  PlayClickSound(this);
  // From a problem this steps back to the list; from the list it leaves the screen.
  if (FMode == 0)
    Close();
  else
    SetMode(0);
}

void TGameForm::FormCloseQuery(TObject*, bool& CanClose)
{
  // Runs for each Close(), including those made by OpenCatalogue and LevelComplete, so the player
  // can refuse these too. Anything but mrOk keeps the screen open.
  CanClose = MessageBoxForm->Ask("Хотите выйти в главное меню?") == mrOk;
}

void TGameForm::FormClose(TObject*, TCloseAction& Action)
{
  // Leaves FCatalogue null, so the base destructor does not free it a second time.
  FreeCatalogue();
  FUser->SaveToRegistry();
  // The background bitmaps and the preview go with the form: the brushes keep copies of
  // their pixels, but still point at the bitmaps.
  Action = caFree;
}

void TGameForm::GlobalFormKeyDown(TObject*, Word& Key, TShiftState)
{
  // A key the handler acts on is used up, so a focused button does not click as well.
  if (Key == KeyEnter && DecideButton->Enabled()) {
    Key = 0;
    DecideButtonClick(this);
  } else if (Key == KeyEsc && CloseButton->Enabled()) {
    Key = 0;
    CloseButtonClick(this);
  }
}

void TGameForm::ProblemTextEnter(TObject*)
{
  // Passes the focus on so the text does not keep it. CanFocus is asked first because setting the
  // focus to a disabled control raises an exception, and the button is disabled for a solved
  // problem.
  if (DecideButton->CanFocus()) DecideButton->SetFocus();
}

void TGameForm::FormMouseWheelDown(TObject*, TShiftState, TPoint, bool&)
{
  // The text is hidden in the list mode, so the wheel moves it in mode 1 alone.
  if (FMode == 1) ProblemText->ScrollTo(static_cast<Word>(ProblemText->TopLine() + 1));
}

void TGameForm::FormMouseWheelUp(TObject*, TShiftState, TPoint, bool&)
{
  if (FMode == 1) ProblemText->ScrollTo(static_cast<Word>(ProblemText->TopLine() - 1));
}

void TGameForm::ProblemsListDblClick(TObject*)
{
  // Follows the button's state, so a solved problem does not open by a double click.
  if (ProblemsList->CurrentProblem() && DecideButton->Enabled()) DecideButtonClick(this);
}

// ---- Level dealing and progression ----------------------------------------------------------

void TGameForm::BuildLevel(Byte Level)
{
  // A result above zero means the level came out short. The player is told, and the level is
  // played with what was dealt.
  if (DealLevel(FCatalogue, Level, *FUser, FRandom) > 0)
    MessageBoxForm->ShowError("Для этого уровня не хватило головоломок: он неполный.");
}

TProblem* TGameForm::FindProblem(Word Id) const { return FindCatalogueProblem(FCatalogue, Id); }

void TGameForm::FillList()
{
  // Comes before the entries are cleared: LoadedProblem compares bare pointers, and one kept from
  // the old entries could match a new object at the same address.
  ForgetLoaded();
  ProblemsList->ClearProblems();
  const TProblemsList& level = *FUser->FProblemsOnLevel;
  if (level.FCount == 0) throw EInternalError("No problems for current level");
  for (int i = 0; i < level.FCount; ++i) {
    TProblemState entry;
    level.GetItem(i, entry);
    // An entry whose problem has left the catalogue stays in the level list (the catalogue
    // may be whole again next time) but is not listed.
    if (TProblem* problem = FindProblem(entry.Id)) ProblemsList->AddProblem(problem, &entry);
  }
  // Once, after the last entry has been added, rather than for each.
  ProblemsList->UpdateItemRects();
}

// At MaxLevel the game is won and the screen asks to close. Below it the order matters: the level
// is raised first, so that going from 1 to 2 deals for 2, and the list is filled from that deal
// before its first entry is selected.
void TGameForm::LevelComplete()
{
  if (FUser->FLevel >= MaxLevel) {
    MessageBoxForm->ShowPictureId(FUser->FLabelIndex, "Поздравляем с победой!");
    Close();
    return;
  }
  ++FUser->FLevel;
  ShowLevelUp();
  BuildLevel(FUser->FLevel);
  // Set directly, because SetMode would refuse without a current problem and would redraw before
  // the new list is in place.
  FMode = 0;
  FillList();
  ProblemsList->SelectIndex(0);
  RefreshView();
}

void TGameForm::ShowLevelUp()
{
  PlayResourceSound(LevelUpSound);
  MessageBoxForm->ShowPicture("LEVELUP", "Поздравляем с переходом на новый уровень!");
}
