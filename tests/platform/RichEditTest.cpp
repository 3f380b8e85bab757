// The rich edit: lines as laid out at the control's width, the line messages, scrolling by
// whole lines, text changes, character and paragraph formats (checked by pixels), scroll bars.
#include <gtest/gtest.h>

#include <QFontMetricsF>
#include <QKeyEvent>
#include <QScrollBar>
#include <QTextEdit>

#include <algorithm>
#include <cmath>
#include <vector>
#include <string>

#include "ControlsFixture.h"
#include "FontFixture.h"
#include "Fonts.h"
#include "RxRichEd.h"
#include "SysColorNames.h"
#include "TestUtil.h"


namespace {


AnsiString A(const char* utf8) { return Utf8ToAnsi(utf8); }

int LineCount(TControl* c) { return static_cast<int>(c->Perform(EM_GETLINECOUNT, 0, 0)); }
int FirstVisible(TControl* c) { return static_cast<int>(c->Perform(EM_GETFIRSTVISIBLELINE, 0, 0)); }
int LineScroll(TControl* c, int lines) { return static_cast<int>(c->Perform(EM_LINESCROLL, 0, static_cast<LPARAM>(lines))); }
// The lines in view, counted as the problem text view counts them: the line at the bottom
// edge less the first line, plus one.
int VisibleLines(TControl* c)
{
  POINTL p{0, c->Height()};
  const LRESULT ch = c->Perform(EM_CHARFROMPOS, 0, reinterpret_cast<LPARAM>(&p));
  return static_cast<int>(c->Perform(EM_LINEFROMCHAR, static_cast<WPARAM>(ch), 0)) - FirstVisible(c) + 1;
}

// Keys that type the characters, as a Russian keyboard sends them.
void Type(const QString& text)
{
  for (QChar ch : text) {
    const int key = ch.toUpper().unicode();
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, QString(ch));
    QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier, QString(ch));
    QApplication::sendEvent(QApplication::focusWidget(), &press);
    QApplication::sendEvent(QApplication::focusWidget(), &release);
  }
}

QTextEdit* EditorOf(TControl* c) { return ControlWidget(c)->findChild<QTextEdit*>(); }

int PixelsOfPoints(int points) { return static_cast<int>(std::lround(points * 20 * 96 / 1440.0)); }

// The font the text is drawn in at a size, as the toolkit measures it.
QFont TextFont(int points)
{
  QFont f(FontFamilyFor("Comic Sans MS"));
  f.setPixelSize(PixelsOfPoints(points));
  f.setKerning(false);
  f.setHintingPreference(QFont::PreferFullHinting);
  return f;
}
int LineHeight(int points) { return static_cast<int>(std::ceil(QFontMetricsF(TextFont(points)).height())); }

// The text format of the game's problem text: face, size, justified, indents.
void FormatText(TRxCustomRichEdit* e, int points, bool indents = true)
{
  e->SelectAll();
  e->SelAttributes()->SetName("Comic Sans MS");
  e->SelAttributes()->SetSize(points);
  if (indents) {
    e->Paragraph()->SetAlignment(paJustify);
    e->Paragraph()->SetFirstIndent(25);
    e->Paragraph()->SetLeftIndent(-23);
    e->Paragraph()->SetRightIndent(2);
  }
  e->SetSelStart(0);
}

AnsiString ShortParagraphs(int n, const char* prefix = "Строка ")
{
  AnsiString s;
  for (int i = 0; i < n; ++i) s += (i ? "\r\n" : "") + A(prefix) + IntToStr(i + 1);
  return s;
}

const char* const kWord = "слово";
AnsiString Words(int n)
{
  AnsiString s;
  for (int i = 0; i < n; ++i) s += (i ? " " : "") + A(kWord);
  return s;
}
// A width that holds exactly `perLine` words of Words() at the size, with `spare` pixels (by
// default half a word) left over.
int WidthForWords(int points, int perLine, qreal spare = -1)
{
  const QFontMetricsF fm(TextFont(points));
  const qreal w = fm.horizontalAdvance(QString::fromUtf8(kWord)), s = fm.horizontalAdvance(QLatin1Char(' '));
  return static_cast<int>(std::ceil(perLine * w + (perLine - 1) * s + (spare < 0 ? (w + s) / 2 : spare)));
}

class RichEditTest : public ::testing::Test {
protected:
  static void SetUpTestSuite()
  {
    // The game's font stands in for "Comic Sans MS", added as the game adds it.
    Font = new TTextViewFont("richedit");
  }
  static void TearDownTestSuite()
  {
    delete Font;
    Font = nullptr;
  }
  static inline TTextViewFont* Font = nullptr;

  TShownForm F{560, 520};

  TRxRichEdit* Make(int width, int height, TScrollStyle bars = ssNone)
  {
    auto* e = new TRxRichEdit(F.Form);
    e->SetParent(F.Form);
    e->SetBorderStyle(bsNone);
    e->SetScrollBars(bars);
    e->SetColor(clWhite);
    e->Font()->SetColor(clBlack);
    e->SetBounds(10, 10, width, height);
    return e;
  }
};


// Dark pixels of a row band: the leftmost and rightmost column, or -1 when none.
struct TInk {
  int Left = -1, Right = -1;
};
TInk InkOf(const QImage& img, int top, int bottom)
{
  TInk ink;
  for (int y = std::max(top, 0); y < std::min(bottom, img.height()); ++y)
    for (int x = 0; x < img.width(); ++x)
      if (qGray(img.pixel(x, y)) < 128) {
        if (ink.Left < 0 || x < ink.Left) ink.Left = x;
        if (x > ink.Right) ink.Right = x;
      }
  return ink;
}

}  // namespace

// ---- Lines at each text size ------------------------------------------------------------------

class RichEditSizeTest : public RichEditTest, public ::testing::WithParamInterface<int> {};

TEST_P(RichEditSizeTest, CountsLinesAsLaidOutAtTheCurrentWidth)
{
  const int pt = GetParam();
  const int h = LineHeight(pt);
  auto* e = Make(WidthForWords(pt, 5), 10 * h + h / 2);
  F.Show();

  // Short paragraphs: a line each; a final break adds an empty last line.
  e->SetText(ShortParagraphs(40));
  FormatText(e, pt, false);
  EXPECT_EQ(LineCount(e), 40);
  e->SetText(ShortParagraphs(40) + "\r\n");
  FormatText(e, pt, false);
  EXPECT_EQ(LineCount(e), 41);

  // One long paragraph wraps at five words a line, then at eight on a wider control.
  e->SetText(Words(61));
  FormatText(e, pt, false);
  EXPECT_EQ(LineCount(e), 13);
  EXPECT_EQ(VisibleLines(e), 11);  // ten whole lines and half of one
  e->SetWidth(WidthForWords(pt, 8));
  EXPECT_EQ(LineCount(e), 8);
  EXPECT_EQ(VisibleLines(e), 8);   // the rest of the view is below the text

  // Scrolling goes by whole lines: the view's top is the top of line k.
  e->SetWidth(WidthForWords(pt, 5));
  LineScroll(e, 2);
  EXPECT_EQ(FirstVisible(e), 2);
  EXPECT_EQ(EditorOf(e)->verticalScrollBar()->value(), 2 * h);
  EXPECT_EQ(VisibleLines(e), 11);
}

TEST_P(RichEditSizeTest, JustifiedTextStartsAtTheIndentsAndReachesTheRightIndent)
{
  const int pt = GetParam();
  const int h = LineHeight(pt);
  const int width = 300;
  auto* e = Make(width, h);
  auto* other = new TTestPanel(F.Form);  // takes the focus: no caret in the picture
  other->SetParent(F.Form);
  other->SetBounds(500, 500, 10, 10);
  F.Show();
  other->SetFocus();
  const AnsiString paragraphs[] = {
      A("Три друга \u2014 Антон, Борис и Виктор \u2014 пришли на рынок. Один купил яблоки, другой "
        "груши, третий сливы. Антон не покупал груш, а Борис не любит ни груш, ни слив."),
      A("Подсказка: каждый купил что-то одно, и никто не купил того же, что другой."),
      A("Кто что купил?"),
  };
  e->SetText(paragraphs[0] + "\r\n" + paragraphs[1] + "\r\n" + paragraphs[2]);
  FormatText(e, pt);
  const int lines = LineCount(e);
  ASSERT_GE(lines, 5);
  e->SetHeight(lines * h + 4);  // every line in view

  const QImage img = Shot(e);
  SaveControlShot(e, "richedit-justified-" + std::to_string(pt) + "pt");
  const int first = PixelsOfPoints(25), rest = PixelsOfPoints(2), right = width - PixelsOfPoints(2);
  // Where each paragraph begins, as character indexes.
  std::vector<LRESULT> starts{0};
  for (int i = 0; i < 2; ++i)
    starts.push_back(starts.back() + static_cast<LRESULT>(paragraphs[i].size()) + 1);
  auto startsParagraph = [&](int line) {
    return line >= lines || std::count(starts.begin(), starts.end(), e->Perform(EM_LINEINDEX, line, 0)) > 0;
  };
  for (int k = 0; k < lines; ++k) {
    const TInk ink = InkOf(img, k * h + 1, (k + 1) * h - 1);
    ASSERT_GE(ink.Left, 0) << "line " << k << " shows nothing";
    // A paragraph's first line starts at the start indent, the others at start + offset;
    // a glyph's own side bearing may add a pixel or two.
    const int start = startsParagraph(k) ? first : rest;
    EXPECT_GE(ink.Left, start) << "line " << k;
    EXPECT_LE(ink.Left, start + 3) << "line " << k;
    EXPECT_LT(ink.Right, right) << "line " << k;
    // Justified lines reach the right indent; a paragraph's last line is left as it is.
    if (!startsParagraph(k + 1)) {
      EXPECT_GE(ink.Right, right - 3) << "line " << k;
    }
  }
  // The one-line paragraph is short and not stretched.
  EXPECT_LT(InkOf(img, (lines - 1) * h + 1, lines * h - 1).Right, right - 60);
}

INSTANTIATE_TEST_SUITE_P(Sizes, RichEditSizeTest, ::testing::Values(7, 8, 10, 11, 13),
                         [](const auto& info) { return std::to_string(info.param) + "pt"; });

// ---- Lines in view and scrolling --------------------------------------------------------------

TEST_F(RichEditTest, BottomEdgeAnswersTheLastVisibleLine)
{
  const int h = LineHeight(10);
  auto* e = Make(300, 6 * h);
  F.Show();
  e->SetText(ShortParagraphs(20));
  FormatText(e, 10);
  // Six whole lines: the edge row belongs to the line below, which is not in view.
  EXPECT_EQ(VisibleLines(e), 6);
  // One more pixel row shows the top of the seventh line, which counts.
  e->SetHeight(6 * h + 1);
  EXPECT_EQ(VisibleLines(e), 7);
  LineScroll(e, 5);
  EXPECT_EQ(VisibleLines(e), 7);
  // Points beyond the edges answer characters of the lines at those edges.
  POINTL far{-50, 10 * h};
  const LRESULT ch = e->Perform(EM_CHARFROMPOS, 0, reinterpret_cast<LPARAM>(&far));
  EXPECT_EQ(e->Perform(EM_LINEFROMCHAR, static_cast<WPARAM>(ch), 0), 11);
  EXPECT_EQ(e->Perform(EM_LINEINDEX, 11, 0), ch);  // x beyond the left edge: the line's start
}

TEST_F(RichEditTest, LineScrollMovesByWholeLinesAndStopsAtTheEnds)
{
  const int h = LineHeight(10);
  auto* e = Make(300, 10 * h + h / 2);
  F.Show();
  e->SetText(ShortParagraphs(30));
  FormatText(e, 10);
  QScrollBar* bar = EditorOf(e)->verticalScrollBar();

  const struct {
    int Lines, First;
  } steps[] = {{3, 3}, {-2, 1}, {-10, 0}, {25, 25}, {100, 29}, {1, 29}, {-29, 0}};
  for (const auto& s : steps) {
    EXPECT_EQ(LineScroll(e, s.Lines), TRUE);
    EXPECT_EQ(FirstVisible(e), s.First) << "after " << s.Lines;
    EXPECT_EQ(bar->value(), s.First * h) << "after " << s.Lines;
  }

  // On screen: a line down moves the picture up by one line height.
  const QImage top = Shot(e);
  LineScroll(e, 1);
  const QImage down = Shot(e);
  EXPECT_EQ(down.copy(0, 0, 300, 9 * h), top.copy(0, h, 300, 9 * h));
  // At the end the last line is at the top and nothing is below it.
  LineScroll(e, 100);
  const QImage end = Shot(e);
  EXPECT_GE(InkOf(end, 0, h).Left, 0);
  EXPECT_LT(InkOf(end, h, end.height()).Left, 0);
}

TEST_F(RichEditTest, HiddenControlLaysOutAndShowsWhereItWasScrolled)
{
  const int h = LineHeight(10);
  auto* hidden = Make(250, 8 * h);
  hidden->SetVisible(false);
  hidden->SetText(Words(200));
  FormatText(hidden, 10);
  const int lines = LineCount(hidden);
  EXPECT_GT(lines, 20);
  LineScroll(hidden, 5);
  EXPECT_EQ(FirstVisible(hidden), 5);

  // A twin that was always shown, scrolled the same way, shows the same.
  auto* shown = Make(250, 8 * h);
  shown->SetLeft(280);
  shown->SetText(Words(200));
  FormatText(shown, 10);
  F.Show();
  EXPECT_EQ(LineCount(shown), lines);
  LineScroll(shown, 5);
  hidden->SetVisible(true);
  QApplication::processEvents();
  EXPECT_EQ(FirstVisible(hidden), 5);
  EXPECT_EQ(Shot(hidden), Shot(shown));
}

// ---- Text and changes -------------------------------------------------------------------------

namespace {

// A rich edit that formats its text on every change, as the problem text view does.
class TFormattingEdit : public TRxCustomRichEdit {
public:
  using TRxCustomRichEdit::TRxCustomRichEdit;
  int Changes = 0;

protected:
  void Change() override
  {
    ++Changes;
    FormatText(this, 10);
    TRxCustomRichEdit::Change();
  }
};

}  // namespace

TEST_F(RichEditTest, SettingTextReportsOneChangeAndFormattingNone)
{
  auto* e = new TFormattingEdit(F.Form);
  e->SetParent(F.Form);
  e->SetBounds(10, 10, 300, 200);
  int fired = 0;
  e->OnChange = [&](TObject* s) { fired += s == e; };
  F.Show();

  // Any line break becomes a paragraph break, read back as CR LF, in 1251.
  e->SetText(A("Первая\nвторая\rтретья\r\nчетвёртая"));
  EXPECT_EQ(e->Changes, 1);
  EXPECT_EQ(fired, 1);
  EXPECT_EQ(e->Text(), A("Первая\r\nвторая\r\nтретья\r\nчетвёртая"));
  EXPECT_EQ(LineCount(e), 4);
  EXPECT_EQ(e->SelAttributes()->Size(), 10);  // formatted by the change

  // The same text again is no change; formatting alone is none either.
  e->SetText(e->Text());
  FormatText(e, 13);
  QApplication::processEvents();
  EXPECT_EQ(fired, 1);

  // A new text puts the caret at the start and the view at the top.
  e->SetText(ShortParagraphs(60));
  LineScroll(e, 10);
  e->SetSelStart(100);
  e->SetText(ShortParagraphs(61));
  EXPECT_EQ(fired, 3);
  EXPECT_EQ(e->SelStart(), 0);
  EXPECT_EQ(FirstVisible(e), 0);

  // The paragraphs as a list: one change per operation, one for a batch.
  e->Lines()->Clear();
  EXPECT_EQ(e->Lines()->Count(), 0);
  e->Lines()->Add(A("один"));
  e->Lines()->Add(A("два"));
  EXPECT_EQ(e->Text(), A("один\r\nдва"));
  EXPECT_EQ(e->Lines()->Get(1), A("два"));
  const int before = fired;
  e->Lines()->SetText(A("а\r\nб\r\nв\r\n"));
  EXPECT_EQ(fired, before + 1);
  EXPECT_EQ(e->Lines()->Count(), 3);
  // Text up to a NUL, as a window's text ends there.
  e->SetText(AnsiString("ab\0cd", 5));
  EXPECT_EQ(e->Text(), "ab");
}

TEST_F(RichEditTest, TypingChangesTheTextAndReportsIt)
{
  auto* e = Make(300, 100);
  int fired = 0;
  e->OnChange = [&](TObject*) { ++fired; };
  F.Show();
  e->SetFocus();
  ASSERT_TRUE(e->Focused());
  Type(QString::fromUtf8("Да"));
  QTest::keyClick(F.Window(), Qt::Key_Return);  // Enter types a paragraph break
  Type(QString::fromUtf8("нет"));
  QApplication::processEvents();
  EXPECT_EQ(e->Text(), A("Да\r\nнет"));
  EXPECT_GE(fired, 1);
  EXPECT_EQ(LineCount(e), 2);

  // Read-only: keys change nothing.
  const int now = fired;
  e->SetReadOnly(true);
  QTest::keyClick(F.Window(), 'x');
  QApplication::processEvents();
  EXPECT_EQ(e->Text(), A("Да\r\nнет"));
  EXPECT_EQ(fired, now);
}

TEST_F(RichEditTest, MouseGoesThroughTheControlAndTheWheelToTheFocusedControl)
{
  const int h = LineHeight(10);
  auto* e = Make(300, 5 * h);
  e->SetText(ShortParagraphs(30));
  FormatText(e, 10);
  auto* other = new TTestPanel(F.Form);
  other->SetParent(F.Form);
  other->SetBounds(400, 10, 50, 50);
  TLog log;
  e->OnMouseDown = [&](TObject*, TMouseButton, TShiftState, int x, int y) {
    log.push_back("down " + std::to_string(x) + "," + std::to_string(y));
  };
  e->OnMouseUp = [&](TObject*, TMouseButton, TShiftState, int x, int y) { log.push_back("up"); };
  e->OnEnter = [&](TObject*) { log.push_back("enter"); };
  F.Form->OnMouseWheelDown = [&](TObject*, TShiftState, TPoint, bool& handled) {
    log.push_back("form wheel");
    handled = true;
  };
  F.Show();
  other->SetFocus();
  log.clear();

  // A turn of the wheel over the text scrolls nothing itself: the focused control and then
  // its form hear of it.
  QWidget* viewport = EditorOf(e)->viewport();
  const QPoint at(20, 20);
  QWheelEvent wheel(at, viewport->mapToGlobal(at), QPoint(), QPoint(0, -120), Qt::NoButton, Qt::NoModifier,
                    Qt::NoScrollPhase, false);
  QApplication::sendEvent(viewport, &wheel);
  EXPECT_EQ(FirstVisible(e), 0);
  EXPECT_EQ(EditorOf(e)->verticalScrollBar()->value(), 0);
  EXPECT_EQ(log, (TLog{"form wheel"}));

  // A click on the text comes as the control's messages, once each, and takes the focus.
  log.clear();
  ClickAt(e, 40, 2 * h + 3);
  EXPECT_EQ(log, (TLog{"enter", "down 40," + std::to_string(2 * h + 3), "up"}));
  EXPECT_TRUE(e->Focused());
  EXPECT_EQ(e->Perform(EM_LINEFROMCHAR, static_cast<WPARAM>(-1), 0), 2);  // the caret went there
}

TEST_F(RichEditTest, SelectionShowsOnlyWhileTheControlHasTheFocus)
{
  auto* e = Make(300, 60);
  e->SetText(A("Выделенный текст"));
  auto* other = new TTestPanel(F.Form);
  other->SetParent(F.Form);
  other->SetBounds(400, 10, 50, 50);
  F.Show();
  e->SetFocus();
  e->SelectAll();
  const QColor highlight = EditorOf(e)->palette().color(QPalette::Active, QPalette::Highlight);
  auto shows = [&](const QColor& c) {
    const QImage img = Shot(e);
    for (int y = 0; y < img.height(); ++y)
      for (int x = 0; x < img.width(); ++x)
        if (img.pixelColor(x, y) == c) return true;
    return false;
  };
  EXPECT_TRUE(shows(highlight));
  other->SetFocus();
  EXPECT_FALSE(shows(highlight));
  EXPECT_EQ(e->SelLength(), 16);  // still selected, only not shown
  e->SetHideSelection(false);
  EXPECT_TRUE(shows(highlight));
}

// ---- Formats ----------------------------------------------------------------------------------

TEST_F(RichEditTest, FormatsReadBackAsSetAndTheFaceResolvesToTheAddedFont)
{
  auto* e = Make(300, 100);
  e->SetText(A("Текст задачи\r\nвторой абзац"));
  FormatText(e, 11);
  e->SelectAll();
  EXPECT_EQ(e->SelLength(), 25);
  EXPECT_EQ(e->SelAttributes()->Name(), "Comic Sans MS");
  EXPECT_EQ(e->SelAttributes()->Size(), 11);
  EXPECT_EQ(e->SelAttributes()->Height(), -15);
  EXPECT_EQ(e->Paragraph()->Alignment(), paJustify);
  EXPECT_EQ(e->Paragraph()->FirstIndent(), 25);
  EXPECT_EQ(e->Paragraph()->LeftIndent(), -23);
  EXPECT_EQ(e->Paragraph()->RightIndent(), 2);
  const TParaFormat2 p = e->Paragraph()->GetAttributes();
  EXPECT_EQ(p.dxStartIndent, 500);
  EXPECT_EQ(p.dxOffset, -460);
  EXPECT_EQ(p.dxRightIndent, 40);
  // The second paragraph has them too; the toolkit draws the added font.
  e->SetSelStart(20);
  EXPECT_EQ(e->Paragraph()->FirstIndent(), 25);
  const QTextCharFormat f = EditorOf(e)->textCursor().charFormat();
  EXPECT_EQ(f.fontFamilies().toStringList().value(0), FontFamilyFor("Comic Sans MS"));
  EXPECT_NE(FontFamilyFor("Comic Sans MS"), "Comic Sans MS");

  // One attribute at a time, the others stay.
  e->SelectAll();
  e->Paragraph()->SetLeftIndent(0);
  EXPECT_EQ(e->Paragraph()->FirstIndent(), 25);
  EXPECT_EQ(e->Paragraph()->RightIndent(), 2);
  e->SelAttributes()->SetStyle(TFontStyles{fsBold});
  EXPECT_EQ(e->SelAttributes()->Size(), 11);
  EXPECT_TRUE(e->SelAttributes()->Style().Contains(fsBold));
}

TEST_F(RichEditTest, ColourFontColourAndBorderShow)
{
  auto* e = Make(200, 60);
  e->SetColor(static_cast<TColor>(0xC4EDFD));
  e->Font()->SetColor(clRed);
  e->SetText(A("Ж"));
  FormatText(e, 13, false);
  auto* framed = Make(200, 60);
  framed->SetTop(100);
  framed->SetBorderStyle(bsSingle);
  F.Show();
  F.Form->SetFocus();  // no caret
  const QImage img = Shot(e);
  EXPECT_EQ(PixelOf(img, 150, 40), static_cast<TColor>(0xC4EDFD));
  const TInk ink = InkOf(img, 0, 20);
  ASSERT_GE(ink.Left, 0);
  bool red = false;
  for (int x = ink.Left; x <= ink.Right; ++x) red = red || PixelOf(img, x, 10) == clRed;
  EXPECT_TRUE(red);
  // A single border: a one-pixel frame, the text inside it.
  const QImage f = Shot(framed);
  EXPECT_EQ(PixelOf(f, 0, 30), ColorToRGB(clBtnShadow));
  EXPECT_EQ(PixelOf(f, 199, 30), ColorToRGB(clBtnShadow));
  EXPECT_EQ(PixelOf(f, 1, 30), clWhite);
}

// ---- Scroll bars --------------------------------------------------------------------------------

TEST_F(RichEditTest, ScrollBarShowsOnlyWhenTheTextNeedsItAndNarrowsTheLines)
{
  const int h = LineHeight(10);
  const int width = WidthForWords(10, 5, 4);  // the bar leaves room for four words a line
  auto* e = Make(width, 6 * h, ssBoth);
  // The same text on a bar-less control as wide as the text area beside the bar.
  const int barWidth = EditorOf(e)->verticalScrollBar()->sizeHint().width();
  auto* narrow = Make(width - barWidth, 6 * h, ssNone);
  narrow->SetLeft(300);
  auto* none = Make(width, 6 * h, ssNone);
  none->SetTop(200);
  F.Show();

  e->SetText(Words(20));
  FormatText(e, 10, false);
  QApplication::processEvents();
  EXPECT_FALSE(EditorOf(e)->verticalScrollBar()->isVisible());
  EXPECT_EQ(LineCount(e), 4);

  for (TRxRichEdit* c : {e, narrow, none}) {
    c->SetText(Words(60));
    FormatText(c, 10, false);
  }
  QApplication::processEvents();
  EXPECT_TRUE(EditorOf(e)->verticalScrollBar()->isVisible());
  EXPECT_EQ(EditorOf(e)->viewport()->width(), width - barWidth);
  EXPECT_EQ(LineCount(e), LineCount(narrow));
  EXPECT_GT(LineCount(e), LineCount(none));
  EXPECT_FALSE(EditorOf(none)->verticalScrollBar()->isVisible());
  SaveControlShot(e, "richedit-scrollbar");

  // Back to a text that fits: the bar goes and the lines widen again.
  e->SetText(Words(20));
  FormatText(e, 10, false);
  QApplication::processEvents();
  EXPECT_FALSE(EditorOf(e)->verticalScrollBar()->isVisible());
  EXPECT_EQ(LineCount(e), 4);
}
