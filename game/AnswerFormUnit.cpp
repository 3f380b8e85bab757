/*
 * Shows one text in a borderless modal window laid out wholly in code. The constructor keeps the
 * text in FText, FormShow hands it to the rich edit, and the change event this raises formats it
 * at the current font level; the zoom buttons reach the same formatting through SetFontLevel. A
 * zero-width button takes the focus off the text, so keys go to the form's key preview, while
 * wheel turns are passed to the text as scroll messages. Closing frees the form, and its
 * destructor clears AnswerForm.
 */
#include "AnswerFormUnit.h"

#include "InkCaption.h"
#include "MyGameClasses.h"
#include "RxRichEditEx.h"

TAnswerForm* AnswerForm = nullptr;

namespace {

// TColor holds blue, green, red from the high byte down: 0xC4EDFD is red FD, green ED, blue C4, a
// pale cream.
constexpr TColor FormColor = 0xC4EDFD;
constexpr TColor HotColor = 0x9AE1FC;

// The hidden button that holds the focus: Enter and Esc belong to the window, so the sink
// takes no key of its own (a focused push button would otherwise take Enter for itself
// before the window's key preview saw it).
class TFocusSink : public TButton {
public:
  using TButton::TButton;
  // Returning without a call to TButton leaves the message's result as it came, so the sender goes
  // on looking for another taker of the key.
  void Dispatch(TMessage& m) override
  {
    if (m.Msg == CM_DIALOGKEY) return;  // not taken: the form's keys go on
    TButton::Dispatch(m);
  }

protected:
  // Both key methods go straight to TWinControl, passing over whatever TButton would do with the
  // key.
  void KeyDown(Word& key, TShiftState shift) override { TWinControl::KeyDown(key, shift); }
  void KeyUp(Word& key, TShiftState shift) override { TWinControl::KeyUp(key, shift); }
};

// The height is negated because a negative font height measures the characters alone, while a
// positive one includes the leading above them and would give smaller letters.
void SetComicFont(TControl* c, int pixels)
{
  c->Font()->SetName("Comic Sans MS");
  c->Font()->SetHeight(-pixels);
  c->Font()->SetColor(clBlack);
}

// A template, so that TFlatButton and the speed buttons can share one set of colours through
// setters of the same names.
template <class TButtonKind>
void SetButtonLook(TButtonKind* b)
{
  b->SetColor(FormColor);
  b->SetColorFocused(HotColor);
  b->SetColorDown(FormColor);
  b->SetColorBorder(clGray);
  b->SetColorHighLight(clBlack);
}

}  // namespace

TAnswerForm::TAnswerForm(TComponent* AOwner, const AnsiString& Text) : TForm(AOwner)
{
  BeginLoading();
  SetName("AnswerForm");
  SetBorderStyle(bsNone);
  SetBorderIcons({});
  SetClientWidth(425);
  SetClientHeight(415);
  SetPosition(poScreenCenter);
  SetColor(FormColor);
  SetKeyPreview(true);
  SetScaled(false);
  SetCaption("AnswerForm");
  SetCursor(crArrow);
  Font()->SetName("MS Sans Serif");
  Font()->SetHeight(-11);

  Shape1 = PlaceControl<TShape>(this, "Shape1", this, 8, 8, 409, 375);
  Shape1->Brush()->SetStyle(bsClear);
  Shape1->Pen()->SetColor(clGray);

  // One pixel inside Shape1 on each side (9 to 416 within 8 to 417 across), so the text does not
  // cover the grey frame.
  AnswerText = PlaceControl<TRxRichEdit>(this, "AnswerText", this, 9, 9, 407, 373);
  AnswerText->SetBorderStyle(bsNone);
  AnswerText->SetCursor(crArrow);
  AnswerText->SetTabOrder(2);

  // The buttons overlap by one pixel to share a border: this one ends at 272 + 97 = 369 and the
  // next starts at 368. The last ends at 392 + 25 = 417, level with the frame.
  OkButton = PlaceControl<TFlatButton>(this, "OkButton", this, 272, 382, 97, 25);
  SetButtonLook(OkButton);
  OkButton->SetCaption("OK");
  SetComicFont(OkButton, 11);
  OkButton->SetCursor(crArrow);
  OkButton->SetModalResult(mrOk);
  OkButton->SetTabOrder(0);

  // The signs are centred by their ink, as on the text view's zoom buttons.
  ZoomOutBtn = PlaceControl<TInkCaptionButton<TFlatSpeedButton>>(this, "ZoomOutBtn", this, 368, 382,
                                                                 25, 25);
  SetButtonLook(ZoomOutBtn);
  ZoomOutBtn->SetCaption("-");
  ZoomOutBtn->SetHint("Уменьшить шрифт");
  ZoomOutBtn->SetShowHint(true);
  ZoomOutBtn->SetCursor(crHandPoint);
  SetComicFont(ZoomOutBtn, 16);

  ZoomInBtn = PlaceControl<TInkCaptionButton<TFlatSpeedButton>>(this, "ZoomInBtn", this, 392, 382,
                                                                25, 25);
  SetButtonLook(ZoomInBtn);
  ZoomInBtn->SetCaption("+");
  ZoomInBtn->SetHint("Увеличить шрифт");
  ZoomInBtn->SetShowHint(true);
  ZoomInBtn->SetCursor(crHandPoint);
  SetComicFont(ZoomInBtn, 16);

  Focus = PlaceControl<TFocusSink>(this, "Focus", this, 184, 392, 0, 17);
  Focus->SetCaption("Это глюк!!!");
  Focus->SetTabOrder(1);
  EndLoading();

  // Handlers are bound once all the controls exist. AnswerText's OnChange has to be in place
  // before FormShow sets the text, or the text would appear unformatted.
  OnClose = [this](TObject* s, TCloseAction& a) { FormClose(s, a); };
  OnKeyDown = [this](TObject* s, Word& k, TShiftState sh) { FormKeyDown(s, k, sh); };
  OnMouseWheelDown = [this](TObject* s, TShiftState sh, TPoint p, bool& h) { FormMouseWheelDown(s, sh, p, h); };
  OnMouseWheelUp = [this](TObject* s, TShiftState sh, TPoint p, bool& h) { FormMouseWheelUp(s, sh, p, h); };
  OnShow = [this](TObject* s) { FormShow(s); };
  AnswerText->OnChange = [this](TObject* s) { AnswerTextChange(s); };
  AnswerText->OnEnter = [this](TObject* s) { AnswerTextEnter(s); };
  OkButton->OnClick = [this](TObject* s) { OkButtonClick(s); };
  ZoomOutBtn->OnClick = [this](TObject* s) { ZoomOutBtnClick(s); };
  ZoomInBtn->OnClick = [this](TObject* s) { ZoomInBtnClick(s); };

  FFontLevel = 3;
  FText = Text;
}

TAnswerForm::~TAnswerForm()
{
  // The viewer frees itself: the unit variable must not outlive it.
  if (AnswerForm == this) AnswerForm = nullptr;
}

void TAnswerForm::SetFontLevel(Byte Level)
{
  ZoomInBtn->SetEnabled(true);
  ZoomOutBtn->SetEnabled(true);
  // The level is stored as given, without clamping. The zoom handlers step by one from a start of
  // 3, and the button disabled at 1 or 5 is what stops them leaving the range.
  if (Level >= 5) ZoomInBtn->SetEnabled(false);
  if (Level <= 1) ZoomOutBtn->SetEnabled(false);
  FFontLevel = Level;
  AnswerTextChange(this);
}

void TAnswerForm::FormShow(TObject* Sender)
{
  AnswerText->SetText(FText);
}

void TAnswerForm::FormClose(TObject* Sender, TCloseAction& Action)
{
  Action = caFree;
}

void TAnswerForm::FormKeyDown(TObject* Sender, Word& Key, TShiftState Shift)
{
  // Goes through the button, so a key gives the same click sound and the same mrOk as the mouse.
  if (Key == VK_RETURN || Key == VK_ESCAPE) OkButton->Click();
}

void TAnswerForm::FormMouseWheelDown(TObject* Sender, TShiftState Shift, TPoint MousePos, bool& Handled)
{
  // EM_LINESCROLL takes columns in the first argument and lines in the second: one line down here,
  // -1 for one line up below.
  AnswerText->Perform(EM_LINESCROLL, 0, 1);
}

void TAnswerForm::FormMouseWheelUp(TObject* Sender, TShiftState Shift, TPoint MousePos, bool& Handled)
{
  AnswerText->Perform(EM_LINESCROLL, 0, static_cast<LPARAM>(-1));
}

void TAnswerForm::AnswerTextChange(TObject* Sender)
{
  // Unlike the problem text view, the viewer keeps its place in the text and leaves the
  // scroll bars to the rich edit.
  ApplyProblemTextFormat(AnswerText, FFontLevel);
}

void TAnswerForm::AnswerTextEnter(TObject* Sender)
{
  Focus->SetFocus();
}

void TAnswerForm::OkButtonClick(TObject* Sender)
{
  // Just the sound: the closing comes from the button's modal result.
  PlayClickSound(Sender);
}

void TAnswerForm::ZoomOutBtnClick(TObject* Sender)
{
  PlayClickSound(Sender);
  SetFontLevel(static_cast<Byte>(FFontLevel - 1));
}

void TAnswerForm::ZoomInBtnClick(TObject* Sender)
{
  PlayClickSound(Sender);
  SetFontLevel(static_cast<Byte>(FFontLevel + 1));
}
