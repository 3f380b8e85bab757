/*
 * Builds the answer dialog in code, shows only the entry controls that suit the problem's answer
 * kind, and turns what was entered into a TAnswerBlock for the problem to judge. The constructor
 * places every control and hides the entries; FormCreate then reveals and wires the right ones.
 * For integer lists one edit serves several numbers: FValues keeps a text per list item, EditExit
 * stores into it and ListChange loads from it. OkButtonClick validates, fills the reply and sets
 * the modal result, which decides whether the dialog closes.
 */
#include "ReplyFormUnit.h"

#include "MessageBoxFormUnit.h"

TQForm* QForm = nullptr;

namespace {

constexpr TColor FormColor = 0xC4EDFD;
constexpr TColor HotColor = 0x9AE1FC;

// In the toolkit's font convention a negative height measures the characters without the internal
// leading, so pixels is the character height and not the line height.
void SetComicFont(TControl* c, int pixels)
{
  c->Font()->SetName("Comic Sans MS");
  c->Font()->SetHeight(-pixels);
  c->Font()->SetColor(clBlack);
}

void SetButtonLook(TFlatButton* b)
{
  b->SetColorFocused(HotColor);
  b->SetColorDown(FormColor);
  b->SetColorBorder(clGray);
  b->SetColorHighLight(clBlack);
  SetComicFont(b, 11);
}

}  // namespace

TQForm::TQForm(TComponent* AOwner, TUser* User, TProblem* Problem) : TForm(AOwner)
{
  // Properties are set between BeginLoading and EndLoading, and the handlers are attached only
  // afterwards, so none of these assignments can run a handler on a half-built form.
  BeginLoading();
  SetName("QForm");
  SetBorderStyle(bsNone);
  SetBorderIcons({});
  SetClientWidth(376);
  SetClientHeight(185);
  SetColor(FormColor);
  SetPosition(poScreenCenter);
  SetKeyPreview(true);
  SetCaption("ReplyForm");
  SetCursor(crArrow);

  Shape1 = PlaceControl<TShape>(this, "Shape1", this, 8, 8, 361, 169);
  Shape1->Brush()->SetStyle(bsClear);
  Shape1->Pen()->SetColor(clGray);

  Ramka = PlaceControl<TShape>(this, "Ramka", this, 16, 16, 345, 89);
  Ramka->Brush()->SetColor(FormColor);
  Ramka->Pen()->SetColor(clGray);

  QText = PlaceControl<TLabel>(this, "QText", this, 30, 18, 318, 23);
  QText->SetAlignment(taCenter);
  QText->SetWordWrap(true);
  QText->SetTransparent(true);
  QText->SetAutoSize(true);
  QText->Constraints()->SetMinWidth(318);
  QText->Constraints()->SetMaxWidth(319);
  QText->Constraints()->SetMaxHeight(84);
  SetComicFont(QText, 16);

  Label1 = PlaceControl<TLabel>(this, "Label1", this, 16, 120, 65, 17);
  Label1->SetCaption("Ваш ответ");
  SetComicFont(Label1, 13);

  TimeRamka = PlaceControl<TShape>(this, "TimeRamka", this, 88, 120, 61, 25);
  TimeRamka->Pen()->SetColor(clGray);
  TimeRamka->SetVisible(false);

  TimeEdit = PlaceControl<TMyMaskEdit>(this, "TimeEdit", this, 95, 123, 53, 21);
  TimeEdit->SetBorderStyle(bsNone);
  TimeEdit->SetColor(clWhite);
  // The 1 in the mask's second field keeps the colons in Text, and Reply::ReadTime needs them. The
  // 0 places want a digit, while the 9 accepts a blank, so " 9:05:00" can be entered.
  TimeEdit->SetEditMask("!90:00:00;1;_");
  TimeEdit->SetMaxLength(8);
  TimeEdit->SetText("  :  :  ");
  TimeEdit->SetAutoSelect(false);
  SetComicFont(TimeEdit, 11);
  TimeEdit->SetVisible(false);

  OkButton = PlaceControl<TFlatButton>(this, "OkButton", this, 297, 148, 65, 22);
  OkButton->SetCaption("ОК");
  // OkButtonClick sets the form's result itself on each of its paths: mrYes or mrNo after judging,
  // mrNone when the entry is refused.
  OkButton->SetModalResult(mrYes);
  SetButtonLook(OkButton);

  CancelButton = PlaceControl<TFlatButton>(this, "CancelButton", this, 225, 148, 65, 22);
  CancelButton->SetCaption("Отмена");
  // This button carries no result of its own; CancelButtonClick closes the form, and that is what
  // ends the modal loop.
  CancelButton->SetModalResult(mrNone);
  SetButtonLook(CancelButton);

  Edit = PlaceControl<TRAFlatEdit>(this, "Edit", this, 88, 120, 97, 21);
  Edit->SetColor(clWhite);
  SetComicFont(Edit, 11);
  Edit->SetVisible(false);

  List = PlaceControl<TFlatComboBox>(this, "List", this, 88, 120, 97, 23);
  List->SetStyle(csDropDownList);
  List->SetColor(clWhite);
  List->SetColorArrowBackground(HotColor);
  List->SetColorBorder(clGray);
  List->SetItemHeight(15);
  List->SetItemIndex(-1);
  SetComicFont(List, 11);
  List->SetVisible(false);

  OkButton->SetTabOrder(0);
  CancelButton->SetTabOrder(1);
  Edit->SetTabOrder(2);
  List->SetTabOrder(3);
  TimeEdit->SetTabOrder(4);
  for (TControl* c : {static_cast<TControl*>(Shape1), static_cast<TControl*>(Ramka), static_cast<TControl*>(QText),
                      static_cast<TControl*>(Label1), static_cast<TControl*>(TimeRamka), static_cast<TControl*>(TimeEdit),
                      static_cast<TControl*>(OkButton), static_cast<TControl*>(CancelButton), static_cast<TControl*>(Edit),
                      static_cast<TControl*>(List)})
    c->SetCursor(crArrow);
  EndLoading();

  OnCreate = [this](TObject* s) { FormCreate(s); };
  OnClose = [this](TObject* s, TCloseAction& a) { FormClose(s, a); };
  OnKeyDown = [this](TObject* s, Word& k, TShiftState sh) { FormKeyDown(s, k, sh); };
  OkButton->OnClick = [this](TObject* s) { OkButtonClick(s); };
  CancelButton->OnClick = [this](TObject* s) { CancelButtonClick(s); };
  List->OnChange = [this](TObject* s) { ListChange(s); };

  // FormCreate reads FProblem without a null check, so OnCreate must not fire before these fields
  // are set and the problem must not be null.
  FUser = User;
  FProblem = Problem;
  FValues.reset();
}

TQForm::~TQForm()
{
  // The dialog frees itself: the unit variable must not outlive it.
  if (QForm == this) QForm = nullptr;
}

// Chooses the entry controls by answer kind. They all start hidden, so a kind handled by the
// default branch shows the question and the buttons alone.
void TQForm::FormCreate(TObject* Sender)
{
  const TStrings* questions = FProblem->FQuestions.get();
  // A problem whose data holds no strings at all has no question line to show.
  QText->SetCaption(questions && questions->Count() > 0 ? questions->Get(0) : AnsiString());
  // Centres the label in its frame. The caption has to be set first because the label sizes itself
  // to it: at height 23 the top is 16 + (89 - 23) / 2 = 49, and at the maximum height of 84 it is
  // 18.
  QText->SetTop(Ramka->Top() + (Ramka->Height() - QText->Height()) / 2);

  switch (FProblem->FAnswerKind) {
    case akInteger:
      Edit->SetVisible(true);
      Edit->OnKeyPress = [this](TObject* s, char& k) { CharFilter(s, k); };
      break;
    case akText:
      Edit->SetVisible(true);
      // The edit is multi-line (for its right alignment): Enter would otherwise leave a
      // line break in the answer after a refused reply.
      Edit->OnKeyPress = [this](TObject* s, char& k) { LineFilter(s, k); };
      break;
    case akTime:
      TimeEdit->SetVisible(true);
      TimeRamka->SetVisible(true);
      break;
    case akChoice:
      List->SetVisible(true);
      // String 0 is the question itself, so the choices start at index 1 and list item 0 holds
      // string 1.
      for (int i = 1; questions && i < questions->Count(); ++i) List->Items()->Add(questions->Get(i));
      break;
    case akIntegerList: {
      List->SetVisible(true);
      Edit->SetVisible(true);
      // Moves the edit clear of the list, which ends at 88 + 97 = 185, since both are visible for
      // this kind.
      Edit->SetLeft(195);
      FValues = std::make_unique<TStringList>();
      // The reply holds seven numbers: names past the seventh are not offered.
      const int names = Reply::NamedNumbers(questions);
      // List items and FValues grow together, so one index serves both. With four strings, items 0
      // to 2 name strings 1 to 3 and each starts with an empty stored text.
      for (int i = 1; i <= names; ++i) {
        List->Items()->Add(questions->Get(i));
        FValues->Add(AnsiString());
      }
      List->OnChange = [this](TObject* s) { ListChange(s); };
      Edit->OnKeyPress = [this](TObject* s, char& k) { CharFilter(s, k); };
      Edit->OnExit = [this](TObject* s) { EditExit(s); };
      break;
    }
    default: break;
  }
  // The focus goes to the first visible entry in tab order (Edit, List, TimeEdit) when
  // the dialog shows.
}

void TQForm::FormClose(TObject* Sender, TCloseAction& Action)
{
  // ListChange, EditExit and FormKeyDown test FValues for null, so an event that arrives after
  // this point stores and loads nothing. caFree then hands the deletion of the form to the
  // toolkit.
  FValues.reset();
  Action = caFree;
}

// Key preview is on, so the form sees these keys before the focused control does, and Enter and
// Escape work from every entry.
void TQForm::FormKeyDown(TObject* Sender, Word& Key, TShiftState Shift)
{
  if (Key == VK_RETURN) {
    // Enter judges without moving the focus, so the number being typed is stored first,
    // as leaving the edit for the OK button stores it.
    if (FValues && ActiveControl() == Edit) EditExit(Edit);
    OkButton->Click();
  } else if (Key == VK_ESCAPE) {
    CancelButton->Click();
  }
}

// Builds the reply for the answer kind and lets the problem judge it. A refused entry returns
// early with mrNone, so CheckAnswer sees only replies that passed the format checks.
void TQForm::OkButtonClick(TObject* Sender)
{
  PlayClickSound(Sender);
  // A wrongly formed entry: the notice, and the dialog stays open.
  auto refuse = [this](const char* message) {
    MessageBoxForm->ShowError(message);
    SetModalResult(mrNone);
  };
  TAnswerBlock reply;
  switch (FProblem->FAnswerKind) {
    case akInteger: {
      Integer number = 0;
      if (!Reply::ReadInteger(Edit->Text(), number)) return refuse("Ответ должен быть целым числом.");
      reply.SetNumber(number);
      break;
    }
    case akText:
      if (Edit->Text().empty()) return refuse("Введите свой ответ!");
      reply.SetText(Edit->Text());
      break;
    case akTime: {
      double time = 0;
      if (!Reply::ReadTime(TimeEdit->Text(), time)) return refuse("Ответ должен быть временем!");
      reply.SetTime(time);
      break;
    }
    case akChoice:
      if (List->Text().empty()) return refuse("Введите свой ответ!");
      reply.SetText(List->Text());
      break;
    case akIntegerList: {
      const int n = FValues ? FValues->Count() : 0;
      // FormCreate adds at most seven texts, so the count fits the byte.
      reply.SetCount(static_cast<Byte>(n));
      // Blank numbers are looked for before any is converted, so a missing entry is reported ahead
      // of a malformed one. For the texts 5, blank, 7 the loop stops at i = 1 and selects the
      // second name; the number typed next is then stored in that slot.
      for (int i = 0; i < n; ++i) {
        if (FValues->Get(i).empty()) {
          MessageBoxForm->ShowError("Введите следующие число.");
          List->SetItemIndex(i);
          Edit->SetText(AnsiString());
          Edit->SetFocus();
          SetModalResult(mrNone);
          return;
        }
      }
      for (int i = 0; i < n; ++i) {
        Integer number = 0;
        if (!Reply::ReadInteger(FValues->Get(i), number)) return refuse("Все ответы должны быть целыми числами.");
        reply.SetNumbers(i, number);
      }
      break;
    }
    default: break;
  }
  // A wrong answer closes the dialog too, with mrNo. FUser may be null here and is passed on as it
  // is.
  SetModalResult(FProblem->CheckAnswer(FUser, reply) ? mrYes : mrNo);
}

void TQForm::CancelButtonClick(TObject* Sender)
{
  PlayClickSound(Sender);
  Close();
}

void TQForm::ListChange(TObject* Sender)
{
  // A choice problem uses the list without the edit, and a hidden control must not be given the
  // focus.
  if (!Edit->Visible()) return;
  // Leaving the edit for the list has already run EditExit under the old index. Type 12 for item 0
  // and pick item 1: the 12 goes to slot 0, then the text of slot 1 appears.
  if (List->ItemIndex() != -1 && FValues) Edit->SetText(FValues->Get(List->ItemIndex()));
  Edit->SetFocus();
}

void TQForm::EditExit(TObject* Sender)
{
  // With no item selected the index is -1 and there is no slot to write to, so the typed text is
  // not stored.
  if (List->ItemIndex() != -1 && FValues) FValues->Put(List->ItemIndex(), Edit->Text());
}

void TQForm::CharFilter(TObject* Sender, char& Key)
{
  // Key 8 is backspace. Setting Key to 0 discards the character, which also stops control
  // characters such as the 22 of Ctrl+V.
  if ((Key < '0' || Key > '9') && Key != 8) Key = 0;
}

void TQForm::LineFilter(TObject* Sender, char& Key)
{
  if (Key == '\r' || Key == '\n') Key = 0;
}
