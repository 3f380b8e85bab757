// The problem text view: its companions and their places, the overflow rule and the scroll
// bar, scrolling through the bar, the zoom buttons and their limits, visibility, freeing.
#include <gtest/gtest.h>

#include <QFontMetricsF>
#include <QTest>

#include <cmath>
#include <filesystem>
#include <string>

#include "ControlsFixture.h"
#include "FontFixture.h"
#include "ButtonInk.h"
#include "Fonts.h"
#include "RxRichEditEx.h"
#include "TestUtil.h"

namespace fs = std::filesystem;

namespace {


// The height of a text line at a zoom level, as the toolkit lays the game's font out.
int LineHeight(int level)
{
  QFont f(FontFamilyFor("Comic Sans MS"));
  f.setPixelSize(static_cast<int>(std::lround(FontSizes[level] * 20 * 96 / 1440.0)));
  f.setKerning(false);
  f.setHintingPreference(QFont::PreferFullHinting);
  return static_cast<int>(std::ceil(QFontMetricsF(f).height()));
}

AnsiString Paragraphs(int n)
{
  AnsiString s;
  for (int i = 0; i < n; ++i) s += (i ? "\r\n" : "") + AnsiString("Строка ") + IntToStr(i + 1);
  return s;
}

const char* const kProblem =
    "Три друга — Антон, Борис и Виктор — пришли на рынок. Один купил яблоки, другой груши, "
    "третий сливы. Антон не покупал груш, а Борис не любит ни груш, ни слив. Виктор же давно "
    "хотел попробовать сливы, но в этот день их не оказалось у его любимого продавца.\r\n"
    "Каждый купил что-то одно, и никто не купил того же, что другой. Продавцы запомнили "
    "покупателей: первый продавал только яблоки, второй только груши, третий только сливы, "
    "и каждый видел ровно одного из друзей.\r\n"
    "Известно также, что Антон пришёл раньше всех, а Борис позже Виктора. Тот, кто купил "
    "груши, пришёл вторым, а покупатель яблок ушёл с рынка последним, потому что долго "
    "выбирал самые спелые и красивые плоды, перебирая их один за другим.\r\n"
    "Кто что купил, и у кого из продавцов побывал Виктор?";

constexpr int ViewLeft = 6, ViewTop = 81, ViewWidth = 344, ViewHeight = 459;

class RichEditExTest : public ::testing::Test {
protected:
  static void SetUpTestSuite()
  {
    Font = new TTextViewFont("richeditex");
  }
  static void TearDownTestSuite()
  {
    delete Font;
    Font = nullptr;
  }
  static inline TTextViewFont* Font = nullptr;

  TShownForm F{800, 600};
  TRichEditEx* View = nullptr;

  // The view as the screens' form descriptions make it, hidden at start; the form is shown.
  void Make()
  {
    F.Form->BeginLoading();
    View = new TRichEditEx(F.Form);
    View->SetName("ProblemText");
    View->SetParent(F.Form);
    View->SetBounds(ViewLeft, ViewTop, ViewWidth, ViewHeight);
    View->SetEditWidth(344);
    View->SetBorderColor(clGray);
    View->SetSColor(12905981);
    View->SetHotColor(10150396);
    View->SetColor(clWhite);
    View->SetVisible(false);
    View->SetTabOrder(5);
    View->SetHint("Текст головоломки");
    F.Form->EndLoading();
    F.Show();
  }
  // Problem mode: the view is shown, then the text is put in.
  void ShowText(const AnsiString& text)
  {
    View->SetVisible(true);
    View->SetText(text);
  }
  int FirstVisible() { return static_cast<int>(View->Perform(EM_GETFIRSTVISIBLELINE, 0, 0)); }
  // Lines that fit in the view at a level, a line only partly in view included.
  static int LinesInView(int level) { return (ViewHeight + LineHeight(level) - 1) / LineHeight(level); }
};

TRect BoundsOf(TControl* c) { return c->BoundsRect(); }
TRect Box(int left, int top, int width, int height) { return TRect(left, top, left + width, top + height); }

}  // namespace

TEST_F(RichEditExTest, CompanionsLieAroundTheViewAndFollowTheScrollBar)
{
  Make();
  ShowText("Короткий текст.");
  // The four companions belong to the view and lie on the form.
  for (TControl* c : std::initializer_list<TControl*>{View->ScrollBar(), View->ZoomInBtn(), View->ZoomOutBtn(), View->Frame()}) {
    EXPECT_EQ(c->Owner(), View);
    EXPECT_EQ(c->Parent(), F.Form);
  }
  EXPECT_EQ(BoundsOf(View->ZoomOutBtn()), Box(302, 540, 25, 25));
  EXPECT_EQ(BoundsOf(View->ZoomInBtn()), Box(326, 540, 25, 25));
  EXPECT_EQ(BoundsOf(View->Frame()), Box(5, 80, 346, 461));
  EXPECT_EQ(BoundsOf(View->ScrollBar()), Box(350, 80, 25, 461));
  EXPECT_EQ(View->ScrollBar()->ArrowWidth(), 22);
  EXPECT_EQ(View->ScrollBar()->ScrollInterval(), 50);
  EXPECT_EQ(View->ZoomInBtn()->Caption(), "+");
  EXPECT_EQ(View->ZoomOutBtn()->Hint(), "Уменьшить шрифт");
  EXPECT_EQ(View->ZoomInBtn()->Hint(), "Увеличить шрифт");

  // A text that overflows: the view narrows, frame and bar move in, the buttons stay.
  ShowText(Paragraphs(60));
  EXPECT_TRUE(View->ScrollBarShown());
  EXPECT_EQ(View->Width(), 320);
  EXPECT_EQ(BoundsOf(View->Frame()), Box(5, 80, 322, 461));
  EXPECT_EQ(BoundsOf(View->ScrollBar()), Box(326, 80, 25, 461));
  EXPECT_EQ(BoundsOf(View->ZoomOutBtn()), Box(302, 540, 25, 25));
  EXPECT_EQ(BoundsOf(View->ZoomInBtn()), Box(326, 540, 25, 25));
  EXPECT_NE(View->ScrollBar()->ScrollerWidth(), 20);
  // A move puts the scroller length back to 20 until the next change.
  View->SetTop(ViewTop + 1);
  EXPECT_EQ(View->ScrollBar()->ScrollerWidth(), 20);
  EXPECT_EQ(BoundsOf(View->Frame()), Box(5, 81, 322, 461));
  SaveControlShot(F.Form, "richeditex-overflow");
}

TEST_F(RichEditExTest, ScrollBarShowsWhenTheTextHasMoreLinesThanTheView)
{
  Make();
  const int v = LinesInView(3);
  // Exactly as many lines as the view shows (and an empty last line, which does not count).
  for (const AnsiString& text : {Paragraphs(v), Paragraphs(v) + "\r\n"}) {
    ShowText(text);
    EXPECT_FALSE(View->ScrollBarShown());
    EXPECT_FALSE(View->ScrollBar()->Visible());
    EXPECT_EQ(View->Width(), 344);
    EXPECT_EQ(View->VisibleLineCount(), v);
    View->ScrollTo(1);
    EXPECT_EQ(View->TopLine(), 0);
    EXPECT_EQ(FirstVisible(), 0);
  }
  // One line more: narrower, with the bar; Max is the lines less the lines in view plus 1.
  ShowText(Paragraphs(v + 1));
  EXPECT_TRUE(View->ScrollBarShown());
  EXPECT_TRUE(View->ScrollBar()->Visible());
  EXPECT_EQ(View->Width(), 320);
  EXPECT_EQ(View->ScrollBar()->Max(), 2);
  EXPECT_EQ(View->ScrollBar()->ScrollerWidth(), 461 / 2);
  // The text format is on the whole text.
  EXPECT_EQ(View->SelStart(), 0);
  EXPECT_EQ(View->SelLength(), 0);
  View->SelectAll();
  EXPECT_EQ(View->SelAttributes()->Name(), "Comic Sans MS");
  EXPECT_EQ(View->SelAttributes()->Size(), 10);
  EXPECT_EQ(View->Paragraph()->Alignment(), paJustify);
  EXPECT_EQ(View->Paragraph()->FirstIndent(), 25);
  EXPECT_EQ(View->Paragraph()->LeftIndent(), -23);
  EXPECT_EQ(View->Paragraph()->RightIndent(), 2);
  // A long paragraph counts its lines at the narrower width.
  ShowText(kProblem);
  View->SetFontLevel(5);
  ASSERT_TRUE(View->ScrollBarShown());
  const int lines = static_cast<int>(View->Perform(EM_GETLINECOUNT, 0, 0));
  EXPECT_EQ(View->ScrollBar()->Max(), lines - View->VisibleLineCount() + 1);
}

TEST_F(RichEditExTest, ScrollsThroughTheBarByWholeLinesWithinItsRange)
{
  Make();
  ShowText(Paragraphs(40));
  const int max = View->ScrollBar()->Max();
  ASSERT_EQ(max, 40 - LinesInView(3) + 1);

  View->ScrollTo(3);
  EXPECT_EQ(View->TopLine(), 3);
  EXPECT_EQ(View->ScrollBar()->Position(), 3);
  EXPECT_EQ(FirstVisible(), 3);
  // The screens' wheel rule in 16-bit arithmetic: up from line 0 asks for 65535, which the
  // bar refuses; down at Max is refused too.
  View->ScrollTo(0);
  View->ScrollTo(static_cast<Word>(View->TopLine() - 1));
  EXPECT_EQ(View->TopLine(), 0);
  EXPECT_EQ(FirstVisible(), 0);
  View->ScrollTo(static_cast<Word>(max));
  EXPECT_EQ(FirstVisible(), max);
  View->ScrollTo(static_cast<Word>(View->TopLine() + 1));
  EXPECT_EQ(View->TopLine(), max);
  EXPECT_EQ(FirstVisible(), max);

  // The bar's own arrow moves the text too (one step of its auto-repeat while held).
  View->ScrollTo(0);
  TFatScrollBar* bar = View->ScrollBar();
  const TRect down = bar->PartRect(spForwardArrow);
  const int x = (down.Left + down.Right) / 2, y = (down.Top + down.Bottom) / 2;
  Press(bar, x, y);
  bar->RepeatTimer()->OnTimer(bar->RepeatTimer());
  Release(bar, x, y);
  EXPECT_EQ(bar->Position(), 1);
  EXPECT_EQ(View->TopLine(), 1);
  EXPECT_EQ(FirstVisible(), 1);
  SaveControlShot(F.Form, "richeditex-scrolled");
}

TEST_F(RichEditExTest, ZoomStepsWithinFiveLevelsAndReturnsToTheTop)
{
  Make();
  ShowText(kProblem);
  EXPECT_EQ(View->FontLevel(), 3);
  EXPECT_TRUE(View->ZoomInBtn()->Enabled());
  EXPECT_TRUE(View->ZoomOutBtn()->Enabled());
  auto click = [this](TControl* b) { ClickAt(b, 12, 12); };
  auto size = [this] {
    View->SelectAll();
    const int s = View->SelAttributes()->Size();
    View->SetSelStart(0);
    return s;
  };

  SaveControlShot(F.Form, "richeditex-level-3");
  click(View->ZoomInBtn());
  SaveControlShot(F.Form, "richeditex-level-4");
  click(View->ZoomInBtn());
  SaveControlShot(F.Form, "richeditex-level-5");
  EXPECT_EQ(View->FontLevel(), 5);
  EXPECT_EQ(size(), 13);
  EXPECT_FALSE(View->ZoomInBtn()->Enabled());
  click(View->ZoomInBtn());  // disabled: nothing
  EXPECT_EQ(View->FontLevel(), 5);

  // Scrolled down, a zoom brings the text back to the top.
  ASSERT_TRUE(View->ScrollBarShown());
  View->ScrollTo(2);
  ASSERT_EQ(FirstVisible(), 2);
  click(View->ZoomOutBtn());
  EXPECT_TRUE(View->ZoomInBtn()->Enabled());
  EXPECT_EQ(View->TopLine(), 0);
  EXPECT_EQ(FirstVisible(), 0);
  EXPECT_EQ(size(), 11);

  for (int i = 0; i < 3; ++i) click(View->ZoomOutBtn());
  SaveControlShot(F.Form, "richeditex-level-1");
  EXPECT_EQ(View->FontLevel(), 1);
  EXPECT_EQ(size(), 7);
  EXPECT_FALSE(View->ZoomOutBtn()->Enabled());
  click(View->ZoomInBtn());
  SaveControlShot(F.Form, "richeditex-level-2");
  EXPECT_EQ(View->FontLevel(), 2);
  EXPECT_TRUE(View->ZoomOutBtn()->Enabled());

  // A level asked for from elsewhere stays within the table.
  View->SetFontLevel(9);
  EXPECT_EQ(View->FontLevel(), 5);
  View->SetFontLevel(0);
  EXPECT_EQ(View->FontLevel(), 1);
}

TEST_F(RichEditExTest, ZoomSignsSitInTheMiddleOfTheirButtonsAndGreyWhenDisabled)
{
  // Placed by the ink of the sign, not by the font's cell, so this holds for any face.
  Make();
  ShowText("Короткий текст.");
  auto inkOf = [this](TControl* b) { return InkOf(Shot(F.Form), b->BoundsRect(), View->SColor()); };
  const TButtonInk in = inkOf(View->ZoomInBtn()), out = inkOf(View->ZoomOutBtn());
  for (const TButtonInk& ink : {in, out}) {
    ASSERT_GT(ink.Pixels, 3);
    EXPECT_LE(std::abs(ink.OffX2), 1) << ink.Box.Left << ".." << ink.Box.Right;
    EXPECT_LE(std::abs(ink.OffY2), 1) << ink.Box.Top << ".." << ink.Box.Bottom;
    EXPECT_LT(ink.Darkest, 40);  // black
  }
  // Level 5 disables "+", level 1 "-": the sign stays where it was, flat (no highlight
  // lighter than the face), clearly lighter than black and clearly darker than the face.
  for (int level : {5, 1}) {
    View->SetFontLevel(static_cast<Byte>(level));
    TControl* off = level == 5 ? static_cast<TControl*>(View->ZoomInBtn()) : View->ZoomOutBtn();
    const TButtonInk& was = level == 5 ? in : out;
    const TButtonInk ink = inkOf(off);
    if (level == 5) SaveControlShot(F.Form, "richeditex-plus-disabled");
    EXPECT_EQ(ink.Box, was.Box) << level;
    EXPECT_LE(ink.Brightest, ink.FaceLevel) << level;
    EXPECT_GE(ink.Darkest, 60) << level;
    EXPECT_LE(ink.Darkest, ink.FaceLevel - 60) << level;
  }
}

TEST_F(RichEditExTest, CompanionsTakeTheViewsVisibility)
{
  Make();
  TControl* companions[] = {View->ScrollBar(), View->ZoomInBtn(), View->ZoomOutBtn(), View->Frame()};
  for (TControl* c : companions) EXPECT_FALSE(c->Visible());
  // Shown with a text that fits: the bar shows too, until the text changes.
  View->SetText("Короткий текст.");
  View->SetVisible(true);
  for (TControl* c : companions) EXPECT_TRUE(c->Visible());
  View->SetText("Другой короткий текст.");
  EXPECT_FALSE(View->ScrollBar()->Visible());
  View->SetVisible(false);
  for (TControl* c : companions) EXPECT_FALSE(c->Visible());
}

TEST_F(RichEditExTest, LaterColoursRepaintTheViewButLeaveTheCompanions)
{
  Make();
  ShowText("Текст.");
  View->SetBorderColor(clRed);
  View->SetSColor(clLime);
  View->SetHotColor(clBlue);
  EXPECT_EQ(View->ZoomInBtn()->ColorBorder(), clGray);
  EXPECT_EQ(View->ZoomInBtn()->Color(), static_cast<TColor>(12905981));
  EXPECT_EQ(View->ZoomOutBtn()->ColorFocused(), static_cast<TColor>(10150396));
  EXPECT_EQ(View->ScrollBar()->StyleTrack()->Border()->ColorCold(), clGray);
  EXPECT_EQ(View->Frame()->Pen()->Color(), static_cast<TColor>(0x808080));
  EXPECT_EQ(View->Frame()->Brush()->Style(), bsClear);
}

TEST_F(RichEditExTest, OwnerMustBeAWindowAndTheViewFreesItsCompanions)
{
  // An owner that is not a window: the invalid-typecast error.
  auto* component = new TComponent(nullptr);
  EXPECT_THROW(new TRichEditEx(component), EInvalidCast);
  EXPECT_EQ(component->ComponentCount(), 0);
  component->Free();

  // No owner: the companions have no parent.
  auto* loose = new TRichEditEx(nullptr);
  EXPECT_EQ(loose->ScrollBar()->Parent(), nullptr);
  loose->Free();

  // Freed with its form, or on its own: the companions go with it, each once.
  Make();
  const int controls = F.Form->ControlCount();
  View->Free();
  EXPECT_EQ(F.Form->ControlCount(), controls - 5);
  // A companion freed by someone else first is not freed again.
  auto* second = new TRichEditEx(F.Form);
  second->SetParent(F.Form);
  second->Frame()->Free();
  EXPECT_EQ(second->Frame(), nullptr);
  second->Free();
}
