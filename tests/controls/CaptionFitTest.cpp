// Caption fit: the texts of the windows fit their boxes in the game font, in the controls
// and at the sizes the windows use them; and the check itself finds and names an overflow.
#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "ControlsFixture.h"
#include "AlphaLabel.h"
#include "Buttons.h"
#include "CaptionFit.h"
#include "StdCtrls.h"
#include "SysUtils.h"
#include "TFlatButtonUnit.h"
#include "TFlatRadioButtonUnit.h"
#include "TFlatSpeedButtonUnit.h"
#include "dxButton.h"

namespace {

// Selects the control class that MakeBox builds for a row. Several kinds share handling there: the
// label settings go by a cast to TCustomLabel, while a glyph is only valid on kLarge.
enum TKind { kRadio, kFlatButton, kFlatSpeed, kLarge, kSpeed, kLabel, kAlpha };

// One box to build. The rows below fill it by position, so the field order is part of the table: a
// new field belongs at the end with a default. A row that names its own Face has to spell out Wrap
// and Glyph first, as the "Arial" rows do with false and 0.
struct TBox {
  TKind Kind;
  const char* Name;
  const char* Caption;
  int Px;  // character height in pixels
  bool Bold;
  int W, H;
  // Reaches only controls derived from TCustomLabel; for the others MakeBox ignores it.
  bool Wrap = false;
  int Glyph = 0;  // a square glyph of this size beside the caption
  const char* Face = "Comic Sans MS";
};

// Every fixed box of the windows, with the captions they show in it.
const std::vector<TBox> kWindowBoxes = {
    // player dialog
    {kRadio, "LoadGameRB", "Продолжить игру", 13, true, 137, 33},
    {kRadio, "NewGameRB", "Новая игра", 13, true, 113, 25},
    {kFlatButton, "UserOKButton", "OK", 11, false, 73, 22},
    {kFlatButton, "BackButton", "Назад", 11, false, 73, 22},
    {kFlatButton, "DeleteButton", "Удалить", 11, false, 73, 21},
    {kLabel, "LabelName", "(волшебник)", 13, false, 81, 18},
    {kLabel, "LabelName1", "Котёнок", 13, false, 81, 18},
    {kLabel, "LabelName2", "Щенок", 13, false, 81, 18},
    {kLabel, "LabelName3", "Совёнок", 13, false, 81, 18},
    {kLabel, "LabelName4", "Лисёнок", 13, false, 81, 18},
    {kLabel, "LabelName5", "Зайчонок", 13, false, 81, 18},
    // start screen
    {kLarge, "NewGameButton", "Новая игра", 35, false, 249, 41},
    {kLarge, "GolovolomkiButton", "Головоломки", 35, false, 249, 41},
    {kLarge, "ExitButton", "Выйти", 35, false, 249, 41},
    {kSpeed, "AboutButton", "?", 29, false, 41, 41},
    {kAlpha, "GameLabel",
     "   Войти в игровой режим. Здесь вам предложат пройти по нескольким уровням и набрать "
     "максимальное кол-во очков, решая головоломки.",
     13, false, 257, 72, true},
    {kAlpha, "ProblemsLabel",
     "Войти в сборник головоломок. В нем представлены все головоломки, встречающиеся в игре, "
     "здесь же можно посмотреть все ответы к ним.",
     13, false, 254, 72, true},
    {kAlpha, "ExitLabel", "Выйти в Windows", 13, false, 110, 18},
    // game screen
    {kLarge, "BuyButton", "посмотреть ответ", 19, false, 197, 33, false, 24},
    {kLarge, "DecideButton", "решить", 19, false, 120, 33},
    {kLarge, "DecideButton2", "ответить", 19, false, 120, 33},
    {kLarge, "CloseButton", "назад", 19, false, 120, 33},
    {kLabel, "Label4", "Сложность головоломки", 13, false, 97, 39, true},
    {kLabel, "Label6", "Бонус за решение", 13, false, 73, 39, true},
    {kLabel, "Label7", "Посмотреть ответ", 13, false, 81, 36, true},
    {kLabel, "Label1", "Уровень ", 20, false, 84, 28},
    // collection screen
    {kLarge, "AnswerButton", "посмотреть ответ", 19, false, 185, 33},
    {kLarge, "DecideButton3", "ответить", 19, false, 129, 33},
    {kLarge, "CloseButton2", "назад", 19, false, 129, 33},
    // answer dialog
    {kFlatButton, "ReplyOkButton", "ОК", 11, false, 65, 22},
    {kFlatButton, "ReplyCancelButton", "Отмена", 11, false, 65, 22},
    // message box
    {kFlatButton, "BoxOkButton", "Ok", 13, false, 65, 20},
    {kFlatButton, "BoxYesButton", "Да", 13, false, 65, 20},
    {kFlatButton, "BoxCancelBtn", "Нет", 13, false, 65, 20},
    // about box, solution viewer
    {kFlatButton, "AboutOKButton", "OK", 11, false, 90, 23},
    {kFlatButton, "ViewerOkButton", "OK", 11, false, 97, 25},
    {kFlatSpeed, "ZoomOutBtn", "-", 16, false, 25, 25},
    {kFlatSpeed, "ZoomInBtn", "+", 16, false, 25, 25},
    // launcher
    {kSpeed, "SpeedButton1", "СТАРТ!", 20, true, 129, 33, false, 0, "Arial"},
    {kSpeed, "SpeedButton2", "Выход", 20, false, 129, 33, false, 0, "Arial"},
};

// Builds one control from its row, owned by the form and parented to it. A caller may move it to
// another parent afterwards, as the overflow test does; the form still frees it.
TControl* MakeBox(TForm* form, const TBox& b, int left = 0, int top = 0)
{
  TControl* c = nullptr;
  switch (b.Kind) {
    case kRadio: c = new TFlatRadioButton(form); break;
    case kFlatButton: c = new TFlatButton(form); break;
    case kFlatSpeed: c = new TFlatSpeedButton(form); break;
    case kLarge: c = new TdxButton(form); break;
    case kSpeed: c = new TSpeedButton(form); break;
    case kLabel: c = new TLabel(form); break;
    case kAlpha: {
      auto* a = new TAlphaLabel(form);
      a->SetAlpha(255);
      c = a;
      break;
    }
  }
  c->SetName(b.Name);
  c->SetParent(form);
  // Automatic sizing has to be off before the bounds are set. A label that sizes itself would grow
  // to its caption, drop the row's W and H, and leave no overflow to find.
  if (auto* l = dynamic_cast<TCustomLabel*>(c)) {
    l->SetAutoSize(false);
    l->SetWordWrap(b.Wrap);
  }
  c->SetBounds(left, top, b.W, b.H);
  c->Font()->SetName(b.Face);
  // A negative height asks for the character height, a positive one for the cell height with its
  // internal leading. With Px 13 the font gets -13.
  c->Font()->SetHeight(-b.Px);
  if (b.Bold) c->Font()->SetStyle(TFontStyles{fsBold});
  c->SetCaption(b.Caption);
  if (b.Glyph > 0) {
    TBitmap glyph;
    glyph.SetSize(b.Glyph, b.Glyph);
    // The cast is unchecked, so a row with a nonzero Glyph must be of kind kLarge.
    static_cast<TdxButton*>(c)->SetGlyph(&glyph);
  }
  return c;
}

// Gives each test a fresh form, 800 by 600, which stays hidden until a test calls F.Show().
class CaptionFitTest : public ::testing::Test {
protected:
  // Declared before F, so it exists before the form is built and is destroyed after the form.
  TGameFont Font;
  TShownForm F{800, 600};
};

// Puts all the rows on one form and checks them in a single call, so one run can report every
// caption that is too large.
TEST_F(CaptionFitTest, EveryBoxOfTheWindowsHoldsItsCaptionInTheGameFont)
{
  // Column by column, so that a picture of the form shows every box as it draws.
  F.Form->SetColor(0xC4EDFD);
  // Made as a form description makes them: the fading labels take their place when loaded.
  F.Form->BeginLoading();
  int x = 4, y = 4;
  for (const TBox& b : kWindowBoxes) {
    // 596 is the form's height of 600 less a margin of 4. ProblemsLabel would run from 567 to 639,
    // so it opens the second column at x = 269. The column step of 265 clears the widest box, 257,
    // by 8 pixels.
    if (y + b.H > 596) {
      x += 265;
      y = 4;
    }
    MakeBox(F.Form, b, x, y);
    y += b.H + 6;
  }
  // Loading has to end before the check, because the fading labels are only in place after it.
  F.Form->EndLoading();
  ExpectCaptionsFit(F.Form);
  // The form is shown and saved only when the variable names a directory; the check above has
  // already run on the hidden form.
  if (const char* dir = std::getenv("TAZMERIN_SHOTS"); dir && *dir) {
    F.Show();
    Shot(F.Form).save(QString(dir) + "/caption-fit.png");
  }
}

// Puts two captions that overflow and three controls that must not be reported on a panel, then
// checks the findings and the list of allowed names.
TEST_F(CaptionFitTest, NamesEachOverflowWithItsPixels)
{
  auto* panel = new TTestPanel(F.Form);
  panel->SetName("Panel");
  panel->SetParent(F.Form);
  panel->SetBounds(0, 0, 400, 200);
  // The table's first row cut from 137 to 60 pixels wide, so its single line is too long.
  TBox radio{kRadio, "LoadGameRB", "Продолжить игру", 13, true, 60, 33};
  TControl* rb = MakeBox(F.Form, radio);
  // Moved from the form to the panel, since the finding is expected under the name of its parent:
  // "Panel.LoadGameRB".
  rb->SetParent(panel);
  // Wraps to two lines within its 81 pixels, but the height is cut from the table's 36 to 20. It
  // is therefore too tall without being too wide.
  TBox wrapped{kLabel, "Label7", "Посмотреть ответ", 13, false, 81, 20, true};
  MakeBox(F.Form, wrapped)->SetParent(panel);
  TBox fits{kFlatButton, "CancelBtn", "Нет", 13, false, 65, 20};
  MakeBox(F.Form, fits)->SetParent(panel);
  // A label that sizes itself never overflows; one of zero width is never seen.
  auto* autoLabel = new TLabel(F.Form);
  autoLabel->SetParent(panel);
  autoLabel->SetCaption("Очень длинная надпись, которая растягивает метку");
  auto* hidden = new TFlatButton(F.Form);
  hidden->SetParent(panel);
  hidden->SetBounds(0, 0, 0, 17);
  hidden->SetCaption("Это глюк!!!");

  const std::vector<TCaptionOverflow> found = FindCaptionOverflows(F.Form);
  // Must stop the test on failure, because the next lines index both findings.
  ASSERT_EQ(found.size(), 2u);
  // The order of the findings is left open. If neither is the radio button, r is simply found[1]
  // and the name check below fails.
  const TCaptionOverflow& r = found[0].Control == "Panel.LoadGameRB" ? found[0] : found[1];
  const TCaptionOverflow& l = found[0].Control == "Panel.LoadGameRB" ? found[1] : found[0];
  EXPECT_EQ(r.Control, "Panel.LoadGameRB");
  EXPECT_EQ(r.Kind, "radio button");
  // Of the 60 pixels, 19 are not available to the caption, which leaves 41.
  EXPECT_EQ(r.Room, 60 - 19);
  EXPECT_GT(r.Dx(), 50);
  EXPECT_EQ(r.Dy(), 0);
  EXPECT_EQ(l.Control, "Panel.Label7");
  EXPECT_LE(l.Dx(), 0);
  EXPECT_EQ(l.RoomHeight, 20);
  EXPECT_GT(l.Dy(), 0) << "two lines do not fit a label one line high";
  // The expected text is built from the measured overflow, so the test does not depend on an exact
  // caption width.
  EXPECT_NE(r.Describe().find(std::to_string(r.Dx()) + " px over"), std::string::npos) << r.Describe();
  EXPECT_NE(r.Describe().find(AnsiToUtf8("Продолжить игру")), std::string::npos) << r.Describe();

  // The macro passes only if the call raises exactly one non-fatal failure containing this text.
  // Allowing Label7 must therefore silence the label and leave the radio button reported.
  EXPECT_NONFATAL_FAILURE(ExpectCaptionsFit(F.Form, {"Label7"}), "Panel.LoadGameRB");
  // An allowed name may be the control's own name or the name with its parent in front.
  ExpectCaptionsFit(F.Form, {"LoadGameRB", "Panel.Label7"});  // both allowed: no failure
}

}  // namespace
