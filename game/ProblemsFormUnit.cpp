// The collection screen: component table, event bindings, handlers.
#include "ProblemsFormUnit.h"

#include "AnswerFormUnit.h"
#include "GameFormUnitTable.h"
#include "MessageBoxFormUnit.h"
#include "ReplyFormUnit.h"
#include "SysUtils.h"

using namespace ScreenTable;

TProblemsForm* ProblemsForm = nullptr;

namespace {

constexpr Word KeyEnter = 13;
constexpr Word KeyEsc = 27;

}  // namespace

// The controls must exist before BindEvents attaches handlers to them.
TProblemsForm::TProblemsForm(TComponent* AOwner) : TAbstractForm(AOwner)
{
  CreateComponents();
  BindEvents();
}

TProblemsForm::~TProblemsForm()
{
  // The global is cleared only while it points at this form, so destroying one instance does not
  // lose another.
  if (ProblemsForm == this) ProblemsForm = nullptr;
}

// ---- Component table ------------------------------------------------------------------------

void TProblemsForm::CreateComponents()
{
  BeginLoading();
  SetName("ProblemsForm");
  SetBorderStyle(bsNone);
  SetBorderIcons({});
  SetPosition(poScreenCenter);
  SetKeyPreview(true);
  SetScaled(false);
  // A starting size only: the buttons reach down to 552 + 33 = 585, and FormCreate enlarges the
  // form to 800 by 600 to hold them.
  SetClientWidth(790);
  SetClientHeight(536);
  SetColor(clCream);
  SetCaption("ProblemsForm");
  SetCursor(crArrow);
  Font()->SetName("MS Sans Serif");
  Font()->SetHeight(-11);

  FlatTabControl1 = MakeBand(this, "FlatTabControl1", this, 0, 0, 800, 75);
  PanelImage = PlaceControl<TShape>(this, "PanelImage", FlatTabControl1, 0, 0, 800, 75);
  PanelImage->Pen()->SetStyle(psClear);
  ProblemName = MakeLabel(this, "ProblemName", FlatTabControl1, 306, 18, 418, 49, 24);
  ProblemName->SetAutoSize(false);
  ProblemName->SetAlignment(taRightJustify);
  // This caption stays only until RefreshView puts in the name of the selected problem.
  ProblemName->SetCaption("Карточный проигрыш");
  GiveHint(ProblemName, "Имя текущей головоломки");
  DiffImage = PlaceControl<TImage>(this, "DiffImage", FlatTabControl1, 735, 12, 50, 50);
  Shape1 = MakeFrame(this, "Shape1", FlatTabControl1, 735, 12, 50, 50);
  GiveHint(Shape1, "Сложность");

  // The list and the text view take up the same area, and RefreshView shows one of them at a time.
  ProblemsList = PlaceControl<TFlatListBoxEx>(this, "ProblemsList", this, 5, 80, 345, 460);
  ProblemsList->SetItemHeight(22);
  ProblemsList->SetScrollBars(true);
  ProblemsList->SetColor(BandColor);
  ProblemsList->SetColorBorder(clGray);
  ProblemsList->SetColorItemsSelect(BandColor);
  ProblemsList->SetColorEasy(clBlack);
  ProblemsList->SetColorMedium(clBlack);
  ProblemsList->SetColorHard(clBlack);
  ProblemsList->SetGameMode(false);
  UseFont(ProblemsList, 17);
  GiveHint(ProblemsList, "Список головоломок");

  ProblemText = MakeProblemText(this, this);
  ProblemText->SetTabOrder(5);

  ProblemImage = PlaceControl<TImage>(this, "ProblemImage", this, 355, 80, 440, 460);
  ProblemImage->SetStretch(true);
  GiveHint(ProblemImage, "Картинка");
  Ramka = MakeFrame(this, "Ramka", this, 355, 80, 440, 460);
  GiveHint(Ramka, "Картинка");

  CloseButton = MakeButton(this, "CloseButton", this, 8, 552, 129, 33, "назад");
  GiveHint(CloseButton, "Вернуться в главное меню");
  AnswerButton = MakeButton(this, "AnswerButton", this, 460, 552, 185, 33, "посмотреть ответ");
  GiveHint(AnswerButton, "Посмотреть ответ на головоломку");
  DecideButton = MakeButton(this, "DecideButton", this, 664, 552, 129, 33, "решить");
  GiveHint(DecideButton, "Перейти к решению головоломки");
  EndLoading();
}

void TProblemsForm::BindEvents()
{
  BindScreenEvents(this);
  OnKeyDown = [this](TObject* s, Word& k, TShiftState sh) { FormKeyDown(s, k, sh); };
  // Only this screen has an AnswerButton, so the shared bindings leave it out.
  AnswerButton->OnClick = [this](TObject* s) { AnswerButtonClick(s); };
}

// ---- Handlers -----------------------------------------------------------------------------

void TProblemsForm::FormCreate(TObject*)
{
  // The brushes keep pointing at both bitmaps, so these are members that live as long as the form,
  // not locals.
  FPanelBitmap = std::make_unique<TBitmap>();
  FPanelBitmap->LoadFromResourceName(MediaModule, "ListPanel");
  PanelImage->Brush()->SetBitmap(FPanelBitmap.get());
  FTextureBitmap = std::make_unique<TBitmap>();
  FTextureBitmap->LoadFromResourceName(MediaModule, "texture");
  Brush()->SetBitmap(FTextureBitmap.get());
  SetWidth(800);
  SetHeight(600);

  // Going on after a failure would be wrong: FillAll dereferences the catalogue, and FormClose
  // frees it.
  if (!OpenCatalogue()) return;
  FillAll();
  // Selecting the first entry fills the rest of the screen: once its files load, the list
  // announces the change and ProblemsListChangeItem runs.
  ProblemsList->SelectIndex(0);
}

// Lists the whole catalogue in its own order, with no choice by level or difficulty. The catalogue
// must exist.
void TProblemsForm::FillAll()
{
  for (int i = 0; i < FCatalogue->Count(); ++i) ProblemsList->AddProblem(FCatalogue->At<TProblem>(i), nullptr);
}

// ProblemLoaded comes first because LoadedProblem, and through it the answer and decide buttons,
// depends on what it records. The picture is set here and not in RefreshView, since a change of
// mode keeps the same problem.
void TProblemsForm::ProblemsListChangeItem(TObject*)
{
  ProblemLoaded();
  if (TProblem* p = ProblemsList->CurrentProblem()) ProblemImage->Picture()->SetBitmap(p->FImage.get());
  RefreshView();
}

// Serves both a new selection and a change of mode, so it sets every part that depends on either.
// With nothing selected the screen stays as it was.
void TProblemsForm::RefreshView()
{
  TProblem* p = ProblemsList->CurrentProblem();
  if (!p) return;
  DecideButton->SetEnabled(true);
  AnswerButton->SetEnabled(true);
  ProblemName->SetCaption(p->FName);
  // Difficulties count from 0 and the resources from 1: an easy problem loads DIFF1, a hard one
  // DIFF3.
  DiffImage->Picture()->Bitmap()->LoadFromResourceName(MediaModule, "DIFF" + IntToStr(p->FDifficulty + 1));
  if (FMode != 0) {
    ProblemsList->SetVisible(false);
    DecideButton->SetCaption("ответить");
    ProblemText->SetVisible(true);
    ProblemText->SetText(p->GetText());
  } else {
    DecideButton->SetCaption("решить");
    ProblemsList->SetVisible(true);
    ProblemText->SetVisible(false);
  }
  ProblemsList->Repaint();
}

// One button, two steps: in list mode it opens the problem's text, and in problem mode it asks for
// the answer. SetMode itself turns down a problem that failed to load.
void TProblemsForm::DecideButtonClick(TObject*)
{
  PlayClickSound(this);
  if (FMode == 0) {
    SetMode(1);
    return;
  }
  TProblem* p = LoadedProblem();
  if (!p) {
    ShowNotLoaded();
    return;
  }
  QForm = NewForm<TQForm>(this, nullptr, p);
  const int result = QForm->ShowModal();
  // A right answer returns to the list before the praise appears. A wrong one stays in problem
  // mode, so the player can try again, and any other result changes nothing.
  if (result == mrYes) {
    SetMode(0);
    MessageBoxForm->ShowTrueAnswer();
  } else if (result == mrNo) {
    MessageBoxForm->ShowFalseAnswer();
  }
}

void TProblemsForm::AnswerButtonClick(TObject*)
{
  PlayClickSound(this);
  // With nothing selected the click is silently ignored; the notice is kept for a selected problem
  // whose files failed to load.
  if (!ProblemsList->CurrentProblem()) return;
  TProblem* p = LoadedProblem();
  if (!p) {
    ShowNotLoaded();
    return;
  }
  AnswerForm = NewForm<TAnswerForm>(this, p->GetAnswerText());
  AnswerForm->ShowModal();
}

// Goes back one step at a time: from the text to the list, and only from the list out of the
// screen, where FormCloseQuery asks first.
void TProblemsForm::CloseButtonClick(TObject*)
{
  PlayClickSound(this);
  if (FMode != 0)
    SetMode(0);
  else
    Close();
}

void TProblemsForm::FormCloseQuery(TObject*, bool& CanClose)
{
  // Esc in the box counts as "Нет", so the screen stays open.
  CanClose = MessageBoxForm->Ask("Хотите выйти в главное меню?") == mrOk;
}

void TProblemsForm::FormClose(TObject*, TCloseAction& Action)
{
  // Runs after the question was answered with yes; the form is released afterwards through caFree,
  // so the catalogue is freed here.
  FreeCatalogue();
  // The background bitmaps go with the form (the brushes still point at them).
  Action = caFree;
}

void TProblemsForm::FormKeyDown(TObject*, Word& Key, TShiftState)
{
  // A key the handler acts on is used up, so a focused button does not click as well.
  if (Key == KeyEnter) {
    // Enter does what DecideButton does in the current mode, so pressing it twice leads from the
    // list to the answer dialog.
    Key = 0;
    DecideButtonClick(this);
  } else if (Key == KeyEsc) {
    Key = 0;
    CloseButtonClick(this);
  }
}

void TProblemsForm::FormMouseWheelDown(TObject*, TShiftState, TPoint, bool&)
{
  // One wheel step moves the text by one line; in list mode this handler does nothing.
  if (FMode != 0) ProblemText->ScrollTo(static_cast<Word>(ProblemText->TopLine() + 1));
}

void TProblemsForm::FormMouseWheelUp(TObject*, TShiftState, TPoint, bool&)
{
  if (FMode != 0) ProblemText->ScrollTo(static_cast<Word>(ProblemText->TopLine() - 1));
}

void TProblemsForm::ProblemTextEnter(TObject*)
{
  // Passes the focus on, so the text view does not keep it. The check matters because SetFocus
  // raises an error on a control that is disabled or hidden.
  if (DecideButton->CanFocus()) DecideButton->SetFocus();
}

void TProblemsForm::ProblemsListDblClick(TObject*)
{
  // The list is visible only in list mode, so a double click opens the selected problem's text.
  if (ProblemsList->CurrentProblem()) DecideButtonClick(this);
}
