/*
 * Builds one modal box and reshapes it for each notice or question. The caption is set first, then
 * the frame, the box and the buttons are placed from the measured width of the text. The controls
 * keep their state between calls, so the notices start with Reset, while a question sets its
 * second button and captions itself. The buttons, Enter and Esc set a modal result, which ends
 * ShowModal and which Ask returns.
 */
#include "MessageBoxFormUnit.h"

#include "MyGameClasses.h"

// The collection screen calls through this pointer without a check, so the box must exist before
// that screen needs it.
TMessageBoxForm* MessageBoxForm = nullptr;

namespace {

constexpr TColor kBoxColour = 0xC4EDFD;      // cream, the colour of the game's dialogs
constexpr TColor kFocusedColour = 0x9AE1FC;  // a focused button
constexpr int kPictureWidth = 50;            // the picture box; wider pictures are clipped

// Every part of the box shows the arrow.
template <class T>
T* Place(TMessageBoxForm* form, const char* name, int left, int top, int width, int height)
{
  T* c = PlaceControl<T>(form, name, form, left, top, width, height);
  c->SetCursor(crArrow);
  return c;
}

void GameFont(TFont* font)
{
  font->SetName("Comic Sans MS");
  font->SetHeight(-13);
  font->SetColor(clBlack);
}

void ButtonLook(TFlatButton* b)
{
  b->SetColor(kBoxColour);
  b->SetColorDown(kBoxColour);
  b->SetColorFocused(kFocusedColour);
  b->SetColorBorder(clGray);
  b->SetColorHighLight(clBlack);
  GameFont(b->Font());
}

}  // namespace

TMessageBoxForm::TMessageBoxForm(TComponent* AOwner) : TForm(AOwner)
{
  BeginLoading();
  SetName("MessageBoxForm");
  SetBorderStyle(bsNone);
  SetBorderIcons({});
  SetClientWidth(233);
  SetClientHeight(78);
  SetColor(kBoxColour);
  SetFormStyle(fsStayOnTop);
  SetPosition(poScreenCenter);
  SetKeyPreview(true);
  SetCursor(crArrow);
  SetScaled(false);

  Ramka = Place<TShape>(this, "Ramka", 8, 8, 226, 62);
  Ramka->Brush()->SetStyle(bsClear);
  Ramka->Pen()->SetColor(clGray);

  Text = Place<TLabel>(this, "Text", 25, 17, 65, 17);
  // The layouts read the label's width right after setting the caption, so it has to follow the
  // text on a single line.
  Text->SetAutoSize(true);
  Text->SetWordWrap(false);
  GameFont(Text->Font());

  Image = Place<TImage>(this, "Image", 14, 14, kPictureWidth, 50);
  Image->SetTransparent(true);
  Image->SetVisible(false);

  OKButton = Place<TFlatButton>(this, "OKButton", 161, 42, 65, 20);
  ButtonLook(OKButton);
  OKButton->SetModalResult(mrOk);
  OKButton->SetTabOrder(0);

  CancelBtn = Place<TFlatButton>(this, "CancelBtn", 89, 42, 65, 20);
  CancelBtn->SetCaption("Нет");
  ButtonLook(CancelBtn);
  CancelBtn->SetModalResult(mrCancel);
  CancelBtn->SetTabOrder(1);
  CancelBtn->SetVisible(false);
  EndLoading();

  OnKeyDown = [this](TObject* s, Word& key, TShiftState shift) { FormKeyDown(s, key, shift); };
  OKButton->OnClick = [this](TObject* s) { OKButtonClick(s); };
  CancelBtn->OnClick = [this](TObject* s) { CancelBtnClick(s); };
}

void TMessageBoxForm::Reset()
{
  Text->SetLeft(18);
  Image->SetVisible(false);
  CancelBtn->SetVisible(false);
  OKButton->SetCaption("Ok");
}

void TMessageBoxForm::ShowError(const AnsiString& Msg)
{
  Reset();
  Text->SetCaption(Msg);
  // For a text 200 wide the box is 236, the frame runs from 8 to 228 and the button from 155 to
  // 220, leaving 8 pixels to the frame's edge.
  const int w = Text->Width();
  SetWidth(w + 36);
  Ramka->SetWidth(w + 20);
  OKButton->SetLeft(w - 45);
  PlayResourceSound(ErrorSound);
  ShowModal();  // poScreenCenter centres the box as it shows
}

// For a text 200 wide, the text runs from 77 to 277, the frame ends at 8 + 275 = 283 and the box
// is 291 wide. Callers place their buttons afterwards, because they need this new width.
void TMessageBoxForm::LayOutWithPicture(const AnsiString& Msg)
{
  Image->SetVisible(true);
  Text->SetCaption(Msg);
  Text->SetLeft(kPictureWidth + 27);
  Ramka->SetWidth(Text->Width() + kPictureWidth + 25);
  SetWidth(Ramka->Width() + 16);
}

void TMessageBoxForm::ShowPicture(const AnsiString& PictureName, const AnsiString& Msg)
{
  Reset();
  Image->Picture()->Bitmap()->LoadFromResourceName(MediaModule, PictureName);
  LayOutWithPicture(Msg);
  OKButton->SetLeft(Width() - OKButton->Width() - 16);
  ShowModal();
}

void TMessageBoxForm::ShowPictureId(int PictureId, const AnsiString& Msg)
{
  Reset();
  Image->Picture()->Bitmap()->LoadFromResourceID(MediaModule, PictureId);
  LayOutWithPicture(Msg);
  OKButton->SetLeft(Width() - OKButton->Width() - 16);
  ShowModal();
}

int TMessageBoxForm::Ask(const AnsiString& Msg)
{
  Image->Picture()->Bitmap()->LoadFromResourceName(MediaModule, "QUESTION");
  CancelBtn->SetVisible(true);
  LayOutWithPicture(Msg);
  // In a box 291 wide, "Нет" starts at 210 and "Да" at 138, which leaves 7 pixels between them.
  // Both buttons are 65 wide, so either width serves here.
  CancelBtn->SetLeft(Width() - OKButton->Width() - 16);
  OKButton->SetLeft(CancelBtn->Left() - 72);
  OKButton->SetCaption("Да");
  PlayResourceSound(ErrorSound);
  return ShowModal();
}

void TMessageBoxForm::ShowTrueAnswer()
{
  // The sound comes first because ShowPicture returns only when the box is closed.
  PlayResourceSound(TrueAnswerSound);
  ShowPicture("TRUEANSWERB", "Поздравляем с правильным ответом!");
}

void TMessageBoxForm::ShowFalseAnswer()
{
  PlayResourceSound(FalseAnswerSound);
  ShowPicture("FALSEANSWERB", "Ответ неправильный, подумайте получше!");
}

// Key preview brings the keys here first. In a notice the two results make no difference, since
// the notices discard what ShowModal returns.
void TMessageBoxForm::FormKeyDown(TObject*, Word& Key, TShiftState)
{
  if (Key == 13)
    SetModalResult(mrOk);
  else if (Key == 27)
    SetModalResult(mrCancel);
}

// Only the sound is needed here; the button's own modal result closes the box.
void TMessageBoxForm::OKButtonClick(TObject* Sender) { PlayClickSound(Sender); }

void TMessageBoxForm::CancelBtnClick(TObject* Sender) { PlayClickSound(Sender); }
