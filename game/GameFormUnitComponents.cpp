// The game screen's component table and event bindings.
#include "GameFormUnit.h"
#include "GameFormUnitTable.h"

using namespace ScreenTable;

// Every control is owned by the form, but its parent decides where its coordinates start. A band
// must be made before the controls inside it, since its pointer is their parent. BindEvents may
// run only after this method, because it dereferences the list, the text view and the buttons made
// here.
void TGameForm::CreateComponents()
{
  BeginLoading();
  SetName("GameForm");
  SetBorderStyle(bsNone);
  SetBorderIcons({});
  SetKeyPreview(true);
  SetPosition(poScreenCenter);
  SetScaled(false);
  SetColor(clCream);
  SetCursor(crArrow);
  UseFont(this, 11);

  ProblemImage = PlaceControl<TImage>(this, "ProblemImage", this, 460, 190, 330, 350);
  // The frame is made after the picture so that it is drawn on top, and its clear brush lets the
  // picture show through. It is 5 pixels wider than the picture: 460 + 335 = 795, level with the
  // right edge of StatusPanel.
  ImageShape = MakeFrame(this, "ImageShape", this, 460, 190, 335, 350);
  GiveHint(ImageShape, "Картинка");

  TopPanel = MakeBand(this, "TopPanel", this, 0, 0, 800, 75);
  PanelImage = PlaceControl<TShape>(this, "PanelImage", TopPanel, 0, 0, 800, 75);
  PanelImage->Pen()->SetStyle(psClear);
  PanelImage->Brush()->SetStyle(bsClear);
  ScoresLabel = MakeLabel(this, "ScoresLabel", TopPanel, 728, 15, 54, 40, 29);
  ScoresLabel->Font()->SetStyle({fsBold});
  ScoresLabel->SetAlignment(taRightJustify);
  GiveHint(ScoresLabel, "Очки");
  NameLabel = MakeLabel(this, "NameLabel", TopPanel, 67, 20, 182, 29, 21);
  GiveHint(NameLabel, "Имя пользователя");
  UserImage = PlaceControl<TImage>(this, "UserImage", TopPanel, 12, 12, 50, 50);
  UserImage->SetStretch(true);
  LevelLabel = MakeLabel(this, "LevelLabel", TopPanel, 695, 2, 12, 38, 27);
  ProgressBar = PlaceControl<TFlatGauge>(this, "ProgressBar", TopPanel, 593, 42, 113, 25);
  ProgressBar->SetColor(BandColor);
  ProgressBar->SetColorBorder(clGray);
  ProgressBar->SetBarColor(clGray);
  UseFont(ProgressBar, 16);
  GiveHint(ProgressBar, "Решенные головоломки");
  Shape4 = MakeFrame(this, "Shape4", TopPanel, 12, 12, 50, 50);
  GiveHint(Shape4, "Логотип пользователя");
  Label1 = MakeLabel(this, "Label1", TopPanel, 592, 7, 84, 28, 20);
  Label1->SetCaption("Уровень ");
  ProblemName = MakeLabel(this, "ProblemName", TopPanel, 241, 35, 312, 26, 21);
  // With automatic sizing the label would shrink to its caption and centring would have no effect;
  // the fixed width of 312 keeps each name centred in the same place.
  ProblemName->SetAutoSize(false);
  ProblemName->SetAlignment(taCenter);
  GiveHint(ProblemName, "Имя текущей головоломки");

  CloseButton = MakeButton(this, "CloseButton", this, 5, 552, 120, 33, "назад");
  DecideButton = MakeButton(this, "DecideButton", this, 675, 552, 120, 33, "решить");
  BuyButton = MakeButton(this, "BuyButton", this, 460, 552, 197, 33, "посмотреть ответ");

  StatusPanel = MakeBand(this, "StatusPanel", this, 460, 80, 335, 105);
  DiffImage = PlaceControl<TImage>(this, "DiffImage", StatusPanel, 45, 45, 50, 50);
  BonusImage = PlaceControl<TImage>(this, "BonusImage", StatusPanel, 144, 45, 50, 50);
  AnswerImage = PlaceControl<TImage>(this, "AnswerImage", StatusPanel, 240, 45, 50, 50);
  struct Caption {
    TLabel** Field;
    const char* Name;
    int L, T, W, H;
    const char* Text;
  };
  // Each row carries the address of a member, so the loop can store the label it makes in the
  // right field.
  for (const Caption& c : {Caption{&Label4, "Label4", 24, 2, 97, 39, "Сложность головоломки"},
                           Caption{&Label6, "Label6", 134, 2, 73, 39, "Бонус за решение"},
                           Caption{&Label7, "Label7", 224, 3, 81, 36, "Посмотреть ответ"}}) {
    TLabel* label = MakeLabel(this, c.Name, StatusPanel, c.L, c.T, c.W, c.H, 13);
    label->SetAutoSize(false);
    label->SetAlignment(taCenter);
    label->SetWordWrap(true);
    label->SetCaption(c.Text);
    *c.Field = label;
  }
  // These frames repeat the positions of the three images above, so an image and its frame have to
  // be moved together.
  Shape1 = MakeFrame(this, "Shape1", StatusPanel, 45, 45, 50, 50);
  Shape2 = MakeFrame(this, "Shape2", StatusPanel, 144, 45, 50, 50);
  Shape3 = MakeFrame(this, "Shape3", StatusPanel, 240, 45, 50, 50);

  ProblemsList = PlaceControl<TFlatListBoxEx>(this, "ProblemsList", this, 5, 80, 450, 460);
  ProblemsList->SetItemHeight(22);
  ProblemsList->SetScrollBars(true);
  ProblemsList->SetColor(BandColor);
  ProblemsList->SetColorArrow(clOlive);
  ProblemsList->SetColorBorder(clGray);
  ProblemsList->SetColorItemsSelect(BandColor);
  ProblemsList->SetColorDecidedText(clBlue);
  // The three difficulties share one colour, so the text does not tell them apart; only the
  // decided entries get a colour of their own.
  ProblemsList->SetColorEasy(clBlack);
  ProblemsList->SetColorMedium(clBlack);
  ProblemsList->SetColorHard(clBlack);
  // Current() depends on this setting: the selected copy is a TProblemEx in game mode only.
  ProblemsList->SetGameMode(true);
  UseFont(ProblemsList, 17);

  // The list shows first; RefreshView swaps the two.
  ProblemText = MakeProblemText(this, this);
  EndLoading();
}

// Needs the controls from CreateComponents. The handlers hold a plain pointer to the form, so they
// must not be called once it is gone.
void TGameForm::BindEvents()
{
  BindScreenEvents(this);
  // The form previews every key; the buttons get no handler of their own, so that one press
  // acts once.
  OnKeyDown = [this](TObject* s, Word& k, TShiftState sh) { GlobalFormKeyDown(s, k, sh); };
  BuyButton->OnClick = [this](TObject* s) { BuyButtonClick(s); };
}
