// The problem list box: layout and fitting, painting in both modes and disabled, selection
// and loading, presses on rows and bands, the auto-repeat, double clicks, the wheel, sorted
// and assigned rows, and the timer that all boxes share.
#include <gtest/gtest.h>

#include <QColor>
#include <QCursor>
#include <QImage>
#include <QStyleHints>
#include <QWheelEvent>

#include <memory>
#include <string>
#include <vector>

#include "ControlsFixture.h"
#include "FLatListBoxEx.h"
#include "ResourceModule.h"
#include "SysUtils.h"
#include "TestUtil.h"

namespace {

// Mark pictures, each of its own colour.
constexpr TColor DiffColor[3] = {0x20B020, 0x20B0B0, 0x2020B0};
constexpr TColor StateColor[2] = {0xB02020, 0xB020B0};
constexpr TColor FormColor = 0xD8E4E8;
constexpr TColor Border = 0x8396A0;
constexpr TColor SelectFill = 0x9CDEF7;
constexpr TColor White = 0xFFFFFF;
constexpr TColor Grey = 0x808080;
constexpr TColor Black = 0x000000;

Bytes DataFile(const std::string& text)
{
  Bytes b;
  PutBytes(b, "M");
  PutI32(b, static_cast<long>(text.size()));
  PutBytes(b, text);
  PutU8(b, akInteger);
  TAnswerBlock answer;
  answer.SetNumber(7);
  b.insert(b.end(), answer.Bytes, answer.Bytes + 32);
  PutU8(b, 1);  // one string entry: its size, the count, the characters
  PutU8(b, 6);
  PutU8(b, 5);
  PutBytes(b, "Ответ");
  PutI32(b, 0);
  return b;
}

// Where a row of a box with arrow bands and ItemHeight 22 lies.
int RowTop(int r) { return 13 + 24 * r; }
int RowMid(int r) { return RowTop(r) + 11; }

// The pointer goes where the press will be: the box reads the cursor's position.
void PointAt(TControl* c, int x, int y) { QCursor::setPos(ControlWidget(c)->mapToGlobal(QPoint(x, y))); }
void PressAt(TControl* c, int x, int y, Qt::MouseButton b = Qt::LeftButton)
{
  PointAt(c, x, y);
  Press(c, x, y, b);
}
void ReleaseAt(TControl* c, int x, int y, Qt::MouseButton b = Qt::LeftButton)
{
  PointAt(c, x, y);
  Release(c, x, y, b);
}
void ClickOn(TControl* c, int x, int y, Qt::MouseButton b = Qt::LeftButton)
{
  PressAt(c, x, y, b);
  Release(c, x, y, b);
}
void DoubleClickAt(TControl* c, int x, int y)
{
  PointAt(c, x, y);
  QTest::mouseDClick(ControlWindow(c), Qt::LeftButton, Qt::NoModifier, WindowPoint(c, x, y));
}
void Wheel(TControl* over, int delta)
{
  QWidget* w = ControlWidget(over);
  const QPointF local(5, 5);
  QWheelEvent e(local, w->mapToGlobal(local), QPoint(), QPoint(0, delta), Qt::NoButton, Qt::NoModifier,
                Qt::NoScrollPhase, false);
  QApplication::sendEvent(w, &e);
}
void Tick() { ScrollTimer->OnTimer(ScrollTimer); }

bool Dark(TColor c) { return (c & 0xFF) + ((c >> 8) & 0xFF) + ((c >> 16) & 0xFF) < 200; }

// Pixels of the region that pass the test.
template <class F>
int CountPixels(const QImage& img, const TRect& r, F test)
{
  int n = 0;
  for (int y = r.Top; y < r.Bottom; ++y)
    for (int x = r.Left; x < r.Right; ++x) n += test(PixelOf(img, x, y));
  return n;
}

class ListBoxTest : public ::testing::Test {
protected:
  static void SetUpTestSuite()
  {
    Dir = new TempDir("listbox");
    std::string rc;
    const char* diff[3] = {"mDIFF1", "mDIFF2", "mDIFF3"};
    for (int i = 0; i < 3; ++i) {
      WriteFileBytes(*Dir / (std::string(diff[i]) + ".bmp"), MakeBmp24(16, 16, DiffColor[i]));
      rc += std::string(diff[i]) + " BITMAP \"" + diff[i] + ".bmp\"\n";
    }
    for (int i = 0; i < 2; ++i) {
      const std::string name = "S" + std::to_string(i + 1);
      WriteFileBytes(*Dir / (name + ".bmp"), MakeBmp24(9, 9, StateColor[i]));
      rc += name + " BITMAP \"" + name + ".bmp\"\n";
    }
    ASSERT_TRUE(BuildResourceModule(Dir->Path(), rc, *Dir / "Media.dll"));
    Module = LoadLibraryA((Dir->Str() + "/Media.dll").c_str());
    ASSERT_NE(Module, nullptr);
    QImage img(40, 30, QImage::Format_RGB888);
    img.fill(QColor(30, 90, 200));
    ASSERT_TRUE(img.save(QString::fromStdString((*Dir / "pic.jpg").string()), "JPEG"));
  }

  static void TearDownTestSuite()
  {
    FreeLibrary(Module);
    Module = nullptr;
    delete Dir;
    Dir = nullptr;
  }

  void SetUp() override
  {
    ASSERT_EQ(ScrollTimer, nullptr) << "no box is left from another test";
    SavedModule = MediaModule;
    MediaModule = Module;
    F.Form->SetColor(FormColor);
    // Somewhere else for the focus to go.
    Other = new TTestPanel(F.Form);
    Other->SetParent(F.Form);
    Other->SetBounds(580, 495, 15, 15);
  }

  void TearDown() override
  {
    MediaModule = SavedModule;
    Application->OnException = nullptr;
  }

  // A catalogue problem with its own data file ("Текст <id>") and the shared picture.
  TProblem* Problem(Word id, TDifficulty difficulty = dfEasy, const AnsiString& name = "")
  {
    const std::string data = "p" + std::to_string(id) + ".dat";
    WriteFileBytes(*Dir / data, DataFile("Текст " + std::to_string(id)));
    Catalogue.push_back(std::make_unique<TProblem>(id, difficulty, name.empty() ? "Задача " + IntToStr(id) : name,
                                                   Dir->Str() + "\\pic.jpg", Dir->Str() + "\\" + data));
    return Catalogue.back().get();
  }

  // A box as a screen's form description makes it: 450 by 460, rows of 22. The form is not
  // shown yet: its height is fitted when its window is made.
  TFlatListBoxEx* NewBox(bool gameMode = true, bool scrollBars = true, int left = 10, int width = 450,
                         TForm* form = nullptr)
  {
    if (!form) form = F.Form;
    form->BeginLoading();
    auto* box = new TFlatListBoxEx(form);
    box->SetName("ProblemsList" + IntToStr(form->ComponentCount()));
    box->SetParent(form);
    box->SetBounds(left, 10, width, 460);
    box->SetItemHeight(22);
    box->SetScrollBars(scrollBars);
    box->SetGameMode(gameMode);
    form->EndLoading();
    box->OnChangeItem = [this](TObject*) { ++Changes; };
    return box;
  }

  // Fills the box as the game screen does, with `n` problems (ids 1..n).
  void Fill(TFlatListBoxEx* box, int n, const std::vector<TProblemState>& states = {})
  {
    box->ClearProblems();
    for (int i = 0; i < n; ++i) {
      TProblemState state;
      state.Id = static_cast<Word>(i + 1);
      if (i < static_cast<int>(states.size())) state = states[static_cast<std::size_t>(i)];
      box->AddProblem(Problem(static_cast<Word>(i + 1), static_cast<TDifficulty>(i % 3)), &state);
    }
    box->UpdateItemRects();
    box->SelectIndex(0);
  }

  static inline TempDir* Dir = nullptr;
  static inline HMODULE Module = nullptr;
  HMODULE SavedModule = nullptr;
  std::vector<std::unique_ptr<TProblem>> Catalogue;  // outlives the form
  int Changes = 0;
  TShownForm F{600, 520};
  TTestPanel* Other = nullptr;
};

}  // namespace

// ---- Layout ------------------------------------------------------------------------------

TEST_F(ListBoxTest, FitsItsHeightToWholeRows)
{
  struct Case {
    bool scrollBars;
    int rows, firstTop, height;
  } cases[] = {{true, 18, 13, 456}, {false, 19, 3, 460}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.scrollBars);
    TShownForm form(600, 520);
    TFlatListBoxEx* box = NewBox(true, c.scrollBars, 10, 450, form.Form);
    form.Show();
    EXPECT_EQ(box->Height(), c.height);
    ASSERT_EQ(box->VisibleRows(), c.rows);
    ASSERT_EQ(box->ItemRects().size(), static_cast<std::size_t>(c.rows));
    for (int r = 0; r < c.rows; ++r) EXPECT_EQ(box->ItemRects()[r], Rect(3, c.firstTop + 24 * r, 447, c.firstTop + 24 * r + 22));

    // Painting changes no hit area.
    const std::vector<TRect> before = box->ItemRects();
    (void)Shot(box);
    (void)Shot(box);
    EXPECT_EQ(box->ItemRects(), before);
  }

  // Switched at run time, the bands add or take 20 pixels and the rows stay; a new row height
  // keeps the row count too.
  TFlatListBoxEx* box = NewBox(true, false);
  F.Show();
  box->SetScrollBars(true);
  EXPECT_EQ(box->Height(), 480);
  EXPECT_EQ(box->VisibleRows(), 19);
  EXPECT_EQ(box->ItemRects()[0], Rect(3, 13, 447, 35));
  box->SetItemHeight(20);
  EXPECT_EQ(box->Height(), 22 * 19 + 24);
  EXPECT_EQ(box->VisibleRows(), 19);
  box->SetScrollBars(false);
  EXPECT_EQ(box->Height(), 22 * 19 + 4);
  EXPECT_EQ(box->VisibleRows(), 19);
  box->SetItemHeight(-3);
  EXPECT_EQ(box->ItemHeight(), 1);
  EXPECT_EQ(box->Height(), 3 * 19 + 4);
}

TEST_F(ListBoxTest, MissingMarkPictureFailsTheFormDescription)
{
  MediaModule = nullptr;
  F.Form->BeginLoading();
  auto* box = new TFlatListBoxEx(F.Form);
  box->SetParent(F.Form);
  try {
    F.Form->EndLoading();
    ADD_FAILURE() << "no exception";
  } catch (const EResNotFound& e) {
    EXPECT_EQ(e.Message(), "Resource mDIFF1 not found");
  }
}

// ---- Painting ----------------------------------------------------------------------------

TEST_F(ListBoxTest, PaintsGameRows)
{
  TFlatListBoxEx* box = NewBox();
  F.Show();
  // Row 0: easy, not solved, no tries (selected); row 1: medium, solved, 3 tries; row 2: a
  // difficulty and a state no valid data holds.
  TProblemState states[3] = {{1, 0, 0, 0}, {2, 1, 1, 3}, {3, 5, 0, 12}};
  box->AddProblem(Problem(1, dfEasy), &states[0]);
  box->AddProblem(Problem(2, dfMedium), &states[1]);
  box->AddProblem(Problem(3, static_cast<TDifficulty>(7)), &states[2]);
  box->SelectIndex(0);
  const QImage img = Shot(box);
  SaveControlShot(box, "listbox-game-selected");
  const TColor font = ColorToRGB(box->Font()->Color());

  // Outer frame, bands in the parent's colour, the white area.
  EXPECT_EQ(PixelOf(img, 0, 200), Border);
  EXPECT_EQ(PixelOf(img, 449, 200), Border);
  EXPECT_EQ(PixelOf(img, 5, 5), FormColor);
  EXPECT_EQ(PixelOf(img, 5, 450), FormColor);
  EXPECT_EQ(PixelOf(img, 20, 11), White);

  struct Probe {
    const char* what;
    int x, y;
    TColor color;
  } probes[] = {
      // The selected row: fill from 29 to 447 framed in the border colour.
      {"row frame left", 29, RowMid(0), Border},
      {"row frame top", 200, RowTop(0), Border},
      {"row frame right", 446, RowMid(0), Border},
      {"selection fill", 380, RowTop(0) + 3, SelectFill},
      {"right of the row", 447, RowMid(0), White},
      {"between state and row", 27, RowMid(0), White},
      // State mark 4..26, framed in the border colour.
      {"state mark", 15, RowMid(0), StateColor[0]},
      {"state frame", 4, RowMid(0), Border},
      {"state frame right", 25, RowMid(0), Border},
      // Wrong-try square 396..418: the parent's colour, framed in the font colour.
      {"tries frame", 396, RowMid(0), font},
      {"tries frame right", 417, RowMid(0), font},
      {"tries fill", 398, RowTop(0) + 2, FormColor},
      {"between squares", 420, RowMid(0), SelectFill},
      // Difficulty mark 422..444.
      {"difficulty frame", 422, RowMid(0), font},
      {"difficulty mark", 433, RowMid(0), DiffColor[0]},
      {"difficulty frame right", 443, RowMid(0), font},
      {"right of the mark", 444, RowMid(0), SelectFill},
      // An unselected row: no fill, frames in the border colour.
      {"unselected", 380, RowTop(1) + 3, White},
      {"unselected tries frame", 396, RowMid(1), Border},
      {"unselected tries fill", 398, RowTop(1) + 2, FormColor},
      {"unselected difficulty frame", 422, RowMid(1), Border},
      {"medium mark", 433, RowMid(1), DiffColor[1]},
      {"solved mark", 15, RowMid(1), StateColor[1]},
      // No valid difficulty or state: the squares without a picture.
      {"no difficulty mark", 433, RowMid(2), White},
      {"its frame", 422, RowMid(2), Border},
      {"no state mark", 15, RowMid(2), White},
      {"its state frame", 4, RowMid(2), Border},
  };
  for (const Probe& p : probes) EXPECT_EQ(PixelOf(img, p.x, p.y), p.color) << p.what;

  // Names and the numbers of wrong tries (0 shows too) are written in the font colour.
  for (int r = 0; r < 3; ++r) {
    SCOPED_TRACE(r);
    EXPECT_GT(CountPixels(img, Rect(32, RowTop(r), 200, RowTop(r) + 22), Dark), 10) << "name";
    EXPECT_GT(CountPixels(img, Rect(397, RowTop(r) + 1, 417, RowTop(r) + 21), Dark), 3) << "tries";
  }
  // Rows past the last item stay empty.
  EXPECT_EQ(CountPixels(img, Rect(1, RowTop(3), 449, RowTop(17) + 22), [](TColor c) { return c != White; }), 0);
}

TEST_F(ListBoxTest, PaintsCollectionRowsAndTheDisabledLook)
{
  TFlatListBoxEx* box = NewBox(false);
  TFlatListBoxEx* game = NewBox();
  game->Hide();
  F.Show();
  for (Word id = 1; id <= 2; ++id) box->AddProblem(Problem(id, dfHard), nullptr);
  box->SelectIndex(0);
  QImage img = Shot(box);
  SaveControlShot(box, "listbox-collection-selected");
  const TColor font = ColorToRGB(box->Font()->Color());
  // The row starts at 3: no state column, no wrong-try square.
  EXPECT_EQ(PixelOf(img, 3, RowMid(0)), Border);
  EXPECT_EQ(PixelOf(img, 4, RowMid(0)), SelectFill);
  EXPECT_EQ(PixelOf(img, 398, RowTop(0) + 2), SelectFill);
  EXPECT_EQ(PixelOf(img, 422, RowMid(0)), font);
  EXPECT_EQ(PixelOf(img, 433, RowMid(0)), DiffColor[2]);
  EXPECT_EQ(PixelOf(img, 433, RowMid(1)), DiffColor[2]);

  // Disabled (in game mode): the selection stays, the names are embossed, no marks.
  box->Hide();
  game->Show();
  Fill(game, 25);
  game->SetEnabled(false);
  img = Shot(game);
  SaveControlShot(game, "listbox-disabled");
  EXPECT_EQ(game->SelectedIndex(), 0);
  EXPECT_NE(game->CurrentProblem(), nullptr);
  EXPECT_EQ(PixelOf(img, 380, RowTop(0) + 3), SelectFill);
  EXPECT_EQ(PixelOf(img, 433, RowMid(0)), SelectFill) << "no difficulty mark";
  EXPECT_EQ(PixelOf(img, 398, RowTop(0) + 2), SelectFill) << "no wrong-try square";
  EXPECT_EQ(PixelOf(img, 15, RowMid(0)), White) << "no state mark";
  EXPECT_EQ(PixelOf(img, 4, RowMid(0)), White);
  EXPECT_EQ(PixelOf(img, 433, RowMid(1)), White);
  const TColor shadow = ColorToRGB(clBtnShadow);
  const TColor highlight = ColorToRGB(clBtnHighlight);
  const TRect name0(32, RowTop(0), 200, RowTop(0) + 22);
  EXPECT_GT(CountPixels(img, name0, [&](TColor c) { return c == shadow; }), 10);
  EXPECT_GT(CountPixels(img, name0, [&](TColor c) { return c == highlight; }), 5) << "visible on the fill";
  EXPECT_EQ(CountPixels(img, Rect(1, 12, 449, 444), [&](TColor c) { return c == font; }), 0);
  // Both arrows grey although the list could go down.
  EXPECT_EQ(PixelOf(img, 225, 5), Grey);
  EXPECT_EQ(PixelOf(img, 225, game->Height() - 6), Grey);

  // Items changing while disabled keep the highlighted row; enabled, they clear it.
  game->AddProblem(Problem(40), nullptr);
  EXPECT_EQ(game->SelectedIndex(), 0);
  game->SetEnabled(true);
  game->AddProblem(Problem(41), nullptr);
  EXPECT_EQ(game->SelectedIndex(), -1);
  EXPECT_NE(game->CurrentProblem(), nullptr) << "the loaded copy stays";
}

TEST_F(ListBoxTest, EachPaintDrawsTheWholePictureWhateverPaintedBefore)
{
  // Boxes of other sizes, modes and states paint in between; the first box's picture comes
  // back the same, with nothing of theirs in it.
  TFlatListBoxEx* game = NewBox();
  TFlatListBoxEx* narrow = NewBox(false, false, 20, 345);
  F.Show();
  Fill(game, 25);
  for (Word id = 1; id <= 30; ++id) narrow->AddProblem(Problem(id, dfHard), nullptr);
  narrow->SelectIndex(3);
  const QImage first = Shot(game);

  narrow->Repaint();
  narrow->SetEnabled(false);
  narrow->Repaint();
  EXPECT_EQ(PixelOf(Shot(narrow), 200, 3 + 24 * 3 + 2), SelectFill) << "the other box painted";
  game->SelectIndex(2);
  game->Repaint();
  EXPECT_FALSE(Shot(game) == first) << "the box painted again";
  game->SelectIndex(0);
  game->Repaint();
  EXPECT_TRUE(Shot(game) == first);
}

TEST_F(ListBoxTest, ArrowsShowWhetherAStepIsPossible)
{
  TFlatListBoxEx* box = NewBox();
  F.Show();
  const int upY = 5, downY = box->Height() - 6;
  struct Case {
    int items, wheelDowns;
    TColor up, down;
  } cases[] = {
      {5, 0, Grey, Grey},     // fewer items than rows
      {18, 0, Grey, Grey},    // exactly the rows
      {19, 0, Grey, Black},   // one more
      {25, 1, Black, Black},  // in the middle
      {25, 3, Black, Grey},   // at the end
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.items * 10 + c.wheelDowns);
    Fill(box, c.items);
    box->SetFocus();
    while (box->TopIndex() > 0) Wheel(box, 120);
    for (int i = 0; i < c.wheelDowns; ++i) Wheel(box, -120);
    const QImage img = Shot(box);
    EXPECT_EQ(PixelOf(img, 225, upY), c.up);
    EXPECT_EQ(PixelOf(img, 225, downY), c.down);
    // A grey arrow has a white copy one pixel down and right.
    EXPECT_EQ(PixelOf(img, 228, 7), c.up == Grey ? White : FormColor);
  }
  box->SetColorArrow(0x0000C0);
  EXPECT_EQ(PixelOf(Shot(box), 225, upY), 0x0000C0);
}

// ---- Selection ---------------------------------------------------------------------------

TEST_F(ListBoxTest, SelectionLoadsOnlyTheSelectedCopy)
{
  TFlatListBoxEx* box = NewBox();
  F.Show();
  box->SelectIndex(0);
  EXPECT_EQ(Changes, 0) << "an empty box selects nothing";
  EXPECT_EQ(box->CurrentProblem(), nullptr);

  Fill(box, 3, {{1, 1, 1, 2}});
  EXPECT_EQ(Changes, 1);
  TProblem* first = box->CurrentProblem();
  ASSERT_NE(first, nullptr);
  EXPECT_NE(first, Catalogue[0].get()) << "the box's own copy";
  EXPECT_EQ(first->GetText(), "Текст 1");
  auto* ex = dynamic_cast<TProblemEx*>(first);
  ASSERT_NE(ex, nullptr);
  EXPECT_EQ(ex->FSolved, 1);
  EXPECT_EQ(ex->FWrongTries, 2);
  EXPECT_EQ(ex->FAnswerOpened, 1);

  box->SelectIndex(2);
  EXPECT_EQ(Changes, 2);
  EXPECT_EQ(box->CurrentProblem()->GetText(), "Текст 3");
  EXPECT_EQ(first->FText, nullptr) << "the previous copy is unloaded";
  EXPECT_EQ(box->SelectedIndex(), 2);

  // Past the last item: nothing at all. Selecting again reads the files again.
  box->SelectIndex(3);
  box->SelectIndex(-5);
  EXPECT_EQ(Changes, 2);
  EXPECT_EQ(box->SelectedIndex(), 2);
  WriteFileBytes(*Dir / "p3.dat", DataFile("Новый текст"));
  box->SelectIndex(2);
  EXPECT_EQ(Changes, 3);
  EXPECT_EQ(box->CurrentProblem()->GetText(), "Новый текст");

  // Collection mode makes plain copies and reads no state.
  TFlatListBoxEx* list = NewBox(false);
  list->AddProblem(Problem(9), nullptr);
  list->SelectIndex(0);
  ASSERT_NE(list->CurrentProblem(), nullptr);
  EXPECT_EQ(dynamic_cast<TProblemEx*>(list->CurrentProblem()), nullptr);
  EXPECT_EQ(list->CurrentProblem()->FId, 9);
}

TEST_F(ListBoxTest, ALoadErrorReachesTheCaller)
{
  TFlatListBoxEx* box = NewBox(false);
  F.Show();
  box->AddProblem(Problem(1), nullptr);
  Catalogue.push_back(std::make_unique<TProblem>(2, dfEasy, "Без картинки", Dir->Str() + "\\none.jpg",
                                                 Dir->Str() + "\\p1.dat"));
  box->AddProblem(Catalogue.back().get(), nullptr);
  box->SelectIndex(0);
  TProblem* first = box->CurrentProblem();
  ASSERT_EQ(Changes, 1);

  try {
    box->SelectIndex(1);
    ADD_FAILURE() << "no exception";
  } catch (const ELoadError& e) {
    EXPECT_EQ(e.Message(), "The BitMap for the problem id - 2 is missing!");
  }
  EXPECT_EQ(Changes, 1) << "no OnChangeItem";
  EXPECT_EQ(box->SelectedIndex(), 1);
  ASSERT_NE(box->CurrentProblem(), nullptr);
  EXPECT_EQ(box->CurrentProblem()->FId, 2);
  EXPECT_EQ(first->FText, nullptr);

  // From a press, the application's error report gets it, and the press goes no further.
  std::vector<std::string> errors;
  Application->OnException = [&](TObject*, const Exception& e) { errors.push_back(e.Message()); };
  int downs = 0;
  box->OnMouseDown = [&](TObject*, TMouseButton, TShiftState, int, int) { ++downs; };
  box->SelectIndex(0);
  Other->SetFocus();
  ClickOn(box, 100, RowMid(1));
  EXPECT_EQ(errors, (std::vector<std::string>{"The BitMap for the problem id - 2 is missing!"}));
  EXPECT_EQ(Changes, 2);
  EXPECT_EQ(downs, 0);
  EXPECT_FALSE(box->Focused());
  // The next selection unloads the failed copy first.
  box->SelectIndex(0);
  EXPECT_EQ(box->CurrentProblem()->GetText(), "Текст 1");
}

TEST_F(ListBoxTest, ClearingKeepsTheScrollPosition)
{
  TFlatListBoxEx* box = NewBox();
  F.Show();
  Fill(box, 25);
  box->SetFocus();
  Wheel(box, -120);
  Wheel(box, -120);
  ASSERT_EQ(box->TopIndex(), 6);
  box->ClearProblems();
  EXPECT_EQ(box->Items()->Count(), 0);
  EXPECT_EQ(box->CurrentProblem(), nullptr);
  EXPECT_EQ(box->TopIndex(), 6);
  box->SelectIndex(0);
  EXPECT_EQ(box->CurrentProblem(), nullptr);

  // Refilled with fewer items, the wheel brings the last page back into view.
  Fill(box, 20);
  EXPECT_EQ(box->TopIndex(), 6);
  Wheel(box, -120);
  EXPECT_EQ(box->TopIndex(), 2);
}

TEST_F(ListBoxTest, ItemsPast255AreSelectableButNotHighlighted)
{
  TFlatListBoxEx* box = NewBox(false);
  for (int i = 0; i < 257; ++i) box->AddProblem(Problem(static_cast<Word>(i + 1)), nullptr);
  box->SelectIndex(256);
  ASSERT_NE(box->CurrentProblem(), nullptr);
  EXPECT_EQ(box->CurrentProblem()->GetText(), "Текст 257");
  EXPECT_EQ(box->SelectedIndex(), -1);
  box->SelectIndex(255);
  EXPECT_EQ(box->SelectedIndex(), 255);
}

// ---- Presses -----------------------------------------------------------------------------

TEST_F(ListBoxTest, PressesOnRows)
{
  TFlatListBoxEx* box = NewBox();
  F.Show();
  int downs = 0;
  box->OnMouseDown = [&](TObject*, TMouseButton, TShiftState, int, int) { ++downs; };

  // An empty box: a press selects nothing.
  ClickOn(box, 100, RowMid(0));
  EXPECT_EQ(Changes, 0);
  EXPECT_EQ(downs, 1);

  Fill(box, 5);
  Changes = 0;
  Other->SetFocus();
  ClickOn(box, 100, RowMid(3));
  EXPECT_EQ(box->SelectedIndex(), 3);
  EXPECT_EQ(box->CurrentProblem()->GetText(), "Текст 4");
  EXPECT_EQ(Changes, 1);
  EXPECT_EQ(downs, 2);
  EXPECT_TRUE(box->Focused());

  // Right and middle presses on a row only reach the standard mouse-down.
  ClickOn(box, 100, RowMid(1), Qt::RightButton);
  ClickOn(box, 100, RowMid(1), Qt::MiddleButton);
  EXPECT_EQ(box->SelectedIndex(), 3);
  EXPECT_EQ(Changes, 1);
  EXPECT_EQ(downs, 4);

  // Below the last item: focus, repaint and the event, but no new selection.
  TProblem* current = box->CurrentProblem();
  Other->SetFocus();
  ClickOn(box, 100, RowMid(8));
  EXPECT_EQ(box->CurrentProblem(), current);
  EXPECT_EQ(box->SelectedIndex(), 3);
  EXPECT_EQ(Changes, 2);
  EXPECT_TRUE(box->Focused());

  // In the gap between two rows, outside any band: nothing but the mouse-down.
  ClickOn(box, 100, RowTop(1) - 1);
  EXPECT_EQ(Changes, 2);
  EXPECT_EQ(downs, 6);

  // The scroll position counts: row 0 shows item 2 after two steps.
  Fill(box, 25);
  Changes = 0;
  ClickOn(box, 100, box->Height() - 5);
  ClickOn(box, 100, box->Height() - 5);
  ASSERT_EQ(box->TopIndex(), 2);
  ClickOn(box, 100, RowMid(0));
  EXPECT_EQ(box->SelectedIndex(), 2);
  EXPECT_EQ(box->CurrentProblem()->GetText(), "Текст 3");
}

TEST_F(ListBoxTest, PressesOnTheBands)
{
  TFlatListBoxEx* box = NewBox();
  TFlatListBoxEx* plain = NewBox(true, false);
  plain->Hide();
  F.Show();
  Fill(box, 20);  // two items below the last row
  const int bottom = box->Height() - 5;
  struct Step {
    int y;
    Qt::MouseButton button;
    int top;
  } steps[] = {
      {5, Qt::LeftButton, 0},  // at the start already
      {bottom, Qt::LeftButton, 1},
      {bottom, Qt::RightButton, 2},
      {bottom, Qt::MiddleButton, 2},  // the last item is in view
      {5, Qt::MiddleButton, 1},
      {0, Qt::LeftButton, 0},
  };
  for (const Step& s : steps) {
    SCOPED_TRACE(s.y * 10 + static_cast<int>(s.button));
    Other->SetFocus();
    PressAt(box, 200, s.y, s.button);
    EXPECT_EQ(box->TopIndex(), s.top);
    EXPECT_TRUE(box->Focused());
    EXPECT_TRUE(ScrollTimer->Enabled()) << "the auto-repeat starts even where no step is possible";
    EXPECT_EQ(ScrollTimer->Interval(), 600u);
    ReleaseAt(box, 200, s.y, s.button);
    EXPECT_FALSE(ScrollTimer->Enabled());
  }
  EXPECT_EQ(box->SelectedIndex(), 0);
  EXPECT_EQ(Changes, 1);

  // Without bands those pixel rows belong to the rows.
  box->Hide();
  plain->Show();
  Fill(plain, 25);
  ClickOn(plain, 200, 4);
  EXPECT_EQ(plain->TopIndex(), 0);
  EXPECT_EQ(plain->SelectedIndex(), 0);
  ClickOn(plain, 200, plain->Height() - 5);
  EXPECT_EQ(plain->TopIndex(), 0);
  EXPECT_EQ(plain->SelectedIndex(), 18);
}

TEST_F(ListBoxTest, AutoRepeatSteps)
{
  TFlatListBoxEx* box = NewBox();
  F.Show();
  Fill(box, 22);  // four items below the last row
  const int bottom = box->Height() - 5;

  PressAt(box, 200, bottom);
  EXPECT_EQ(box->TopIndex(), 1);
  struct State {
    int top;
    bool enabled;
    unsigned interval;
  } afterTicks[] = {{2, true, 100}, {3, true, 100}, {4, true, 100}, {4, false, 100}};
  for (const State& s : afterTicks) {
    Tick();
    EXPECT_EQ(box->TopIndex(), s.top);
    EXPECT_EQ(ScrollTimer->Enabled(), s.enabled);
    EXPECT_EQ(ScrollTimer->Interval(), s.interval);
  }
  ReleaseAt(box, 200, bottom);
  EXPECT_FALSE(ScrollTimer->Enabled());
  EXPECT_EQ(ScrollTimer->Interval(), 600u);

  // Upwards to the start.
  PressAt(box, 200, 5);
  EXPECT_EQ(box->TopIndex(), 3);
  for (int top : {2, 1, 0}) {
    Tick();
    EXPECT_EQ(box->TopIndex(), top);
    EXPECT_TRUE(ScrollTimer->Enabled());
  }
  Tick();
  EXPECT_FALSE(ScrollTimer->Enabled());
  EXPECT_EQ(box->TopIndex(), 0);
  ReleaseAt(box, 200, 5);

  // In real time: one step at the press, the next after 600 ms, then every 100 ms.
  PressAt(box, 200, bottom);
  EXPECT_EQ(box->TopIndex(), 1);
  QTest::qWait(300);
  EXPECT_EQ(box->TopIndex(), 1);
  QTest::qWait(600);
  EXPECT_GE(box->TopIndex(), 3);
  ReleaseAt(box, 200, bottom);
  const int released = box->TopIndex();
  QTest::qWait(250);
  EXPECT_EQ(box->TopIndex(), released);
}

TEST_F(ListBoxTest, DoubleClicks)
{
  TFlatListBoxEx* box = NewBox();
  TFlatListBoxEx* plain = NewBox(true, false);
  plain->Hide();
  F.Show();
  Fill(box, 25);
  int dbl = 0, downs = 0;
  box->OnDblClick = [&](TObject* sender) {
    EXPECT_EQ(sender, box);
    ++dbl;
  };
  box->OnMouseDown = [&](TObject*, TMouseButton, TShiftState, int, int) { ++downs; };
  int standard = 0;
  static_cast<TControl*>(box)->OnDblClick = [&](TObject*) { ++standard; };
  Changes = 0;

  DoubleClickAt(box, 100, RowMid(4));
  EXPECT_EQ(dbl, 1);
  EXPECT_EQ(box->SelectedIndex(), 4);
  EXPECT_EQ(Changes, 1) << "the second press does not select again";
  EXPECT_EQ(downs, 1);

  // On a band the second press is dropped: one step, no double click.
  DoubleClickAt(box, 100, box->Height() - 5);
  EXPECT_EQ(box->TopIndex(), 1);
  EXPECT_EQ(dbl, 1);
  EXPECT_FALSE(ScrollTimer->Enabled());

  // Without bands, the same 11 pixel rows raise nothing, but the first press selects.
  box->Hide();
  plain->Show();
  Fill(plain, 5);
  plain->OnDblClick = [&](TObject*) { ++dbl; };
  DoubleClickAt(plain, 100, 8);
  EXPECT_EQ(dbl, 1);
  EXPECT_EQ(plain->SelectedIndex(), 0);
  // Empty space counts like a row.
  DoubleClickAt(plain, 100, 200);
  EXPECT_EQ(dbl, 2);
  EXPECT_EQ(standard, 0);
}

// ---- Wheel -------------------------------------------------------------------------------

TEST_F(ListBoxTest, WheelTurnsWholeNotchesOnly)
{
  TFlatListBoxEx* box = NewBox();
  F.Show();
  Fill(box, 25);  // 18 rows: the last page starts at 7
  int formWheel = 0;
  F.Form->OnMouseWheel = [&](TObject*, TShiftState, int, TPoint, bool&) { ++formWheel; };
  box->SetFocus();
  QStyleHints* hints = QGuiApplication::styleHints();
  const int savedLines = hints->wheelScrollLines();
  hints->setWheelScrollLines(3);

  struct Case {
    int delta, top;
  } cases[] = {
      {-120, 3}, {-120, 6}, {-120, 7},  // the last step stops at the last page
      {-120, 7}, {-240, 7}, {120, 4},  {-30, 4}, {240, 4},
      {120, 1},  {120, 0},  {120, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.delta);
    Wheel(box, c.delta);
    EXPECT_EQ(box->TopIndex(), c.top);
  }
  EXPECT_EQ(formWheel, 0) << "the box keeps the wheel to itself";
  EXPECT_EQ(box->SelectedIndex(), 0);

  // Only the low byte counts; the registered wheel message turns it too.
  box->Perform(WM_MOUSEWHEEL, MAKEWPARAM(0, 0x0188), 0);
  EXPECT_EQ(box->TopIndex(), 3);
  SendMessageA(box->Handle(), RegisterWindowMessageA("MSWHEEL_ROLLMSG"), MAKEWPARAM(0, static_cast<WORD>(120)), 0);
  EXPECT_EQ(box->TopIndex(), 0);

  // The desktop's setting is read at every turn.
  hints->setWheelScrollLines(5);
  Wheel(box, -120);
  EXPECT_EQ(box->TopIndex(), 5);
  hints->setWheelScrollLines(savedLines);

  // Fewer items than rows: nothing to scroll.
  Fill(box, 5);
  while (box->TopIndex() > 0) Wheel(box, 120);
  Wheel(box, -120);
  EXPECT_EQ(box->TopIndex(), 0);
}

TEST(ListBoxWheelStep, PageSettingsScrollByThePage)
{
  EXPECT_EQ(WheelScrollStep(3, 18), 3);
  EXPECT_EQ(WheelScrollStep(0, 18), 18);
  EXPECT_EQ(WheelScrollStep(WHEEL_PAGESCROLL, 18), 18);
  EXPECT_EQ(WheelScrollStep(WHEEL_PAGESCROLL, -1), 0) << "a box too small for a row never moves";
  EXPECT_EQ(WheelScrollStep(0x7FFFFFFFu, 18), 0xFFFF);
}

// ---- Rows from lists, sorting ------------------------------------------------------------

TEST_F(ListBoxTest, SortedRowsAndAssignedItems)
{
  TFlatListBoxEx* box = NewBox(false);
  F.Show();
  box->AddProblem(Problem(1, dfEasy, "Вишня"), nullptr);
  box->AddProblem(Problem(2, dfEasy, "арбуз"), nullptr);
  box->SelectIndex(1);
  ASSERT_EQ(box->SelectedIndex(), 1);

  // Switching on sorts the rows with their copies and clears the highlight.
  box->SetSorted(true);
  EXPECT_EQ(box->Items()->Text(), "арбуз\r\nВишня\r\n");
  EXPECT_EQ(box->SelectedIndex(), -1);
  EXPECT_EQ(static_cast<TProblem*>(box->Items()->GetObject(0))->FId, 2);
  // New rows go to their place; a name already there (ignoring case) gets no row.
  box->AddProblem(Problem(3, dfEasy, "Банан"), nullptr);
  box->AddProblem(Problem(4, dfEasy, "АРБУЗ"), nullptr);
  EXPECT_EQ(box->Items()->Text(), "арбуз\r\nБанан\r\nВишня\r\n");
  box->SelectIndex(1);
  EXPECT_EQ(box->CurrentProblem()->FId, 3);
  box->SetSorted(false);
  box->AddProblem(Problem(5, dfEasy, "Абрикос"), nullptr);
  EXPECT_EQ(box->Items()->Get(3), "Абрикос");
  box->ClearProblems();
  EXPECT_EQ(box->Items()->Count(), 0);

  // An assigned list is trimmed in place and copied; a list of more than 256 is ignored.
  TStringList given;
  given.Add("  Первая  ");
  given.Add("\tВторая");
  box->SetItems(&given);
  EXPECT_EQ(given.Get(0), "Первая");
  EXPECT_EQ(box->Items()->Text(), "Первая\r\nВторая\r\n");
  TStringList many;
  for (int i = 0; i < 257; ++i) many.Add(" x");
  box->SetItems(&many);
  EXPECT_EQ(box->Items()->Count(), 2);
  EXPECT_EQ(many.Get(0), " x");
  // Rows without copies: painted by name, selected without loading, kept by ClearProblems.
  box->SelectIndex(1);
  EXPECT_EQ(box->SelectedIndex(), 1);
  EXPECT_EQ(box->CurrentProblem(), nullptr);
  (void)Shot(box);
  box->ClearProblems();
  EXPECT_EQ(box->Items()->Count(), 2);
}

// ---- Colours -----------------------------------------------------------------------------

TEST_F(ListBoxTest, DerivedBorderColour)
{
  TFlatListBoxEx* box = NewBox(false);
  F.Show();
  EXPECT_EQ(box->Color(), FormColor) << "the parent's colour";
  box->SetAdvColorBorder(30);
  EXPECT_EQ(box->ColorBorder(), Border) << "nothing derived while off";

  box->SetUseAdvColors(true);
  EXPECT_EQ(box->ColorBorder(), CalcAdvancedColor(FormColor, Border, 30, darken));
  EXPECT_NE(box->ColorBorder(), Border);
  EXPECT_EQ(PixelOf(Shot(box), 0, 100), box->ColorBorder());

  // The parent's new colour, and a system colour change after the colour was set by hand.
  F.Form->SetColor(0x40A0C0);
  EXPECT_EQ(box->Color(), 0x40A0C0);
  EXPECT_EQ(box->ColorBorder(), CalcAdvancedColor(0x40A0C0, Border, 30, darken));
  box->SetColor(0x808000);
  EXPECT_FALSE(box->ParentColor());
  box->Perform(CM_SYSCOLORCHANGE, 0, 0);
  EXPECT_TRUE(box->ParentColor());
  EXPECT_EQ(box->Color(), 0x40A0C0);

  const TColor kept = box->ColorBorder();
  box->SetAdvColorBorder(0);
  EXPECT_EQ(box->ColorBorder(), kept);
  box->SetUseAdvColors(false);
  EXPECT_FALSE(box->ParentColor());
}

// ---- The shared timer --------------------------------------------------------------------

TEST_F(ListBoxTest, TheTimerOutlivesAnyOneBox)
{
  TFlatListBoxEx* first = NewBox(true, true, 10, 280);
  TFlatListBoxEx* second = NewBox(true, true, 300, 280);
  F.Show();
  Fill(first, 25);
  Fill(second, 25);
  TTimer* timer = ScrollTimer;
  ASSERT_NE(timer, nullptr);

  // The first box's repeat is running when it goes: the timer stops and forgets it.
  PressAt(first, 200, first->Height() - 5);
  ASSERT_TRUE(ScrollTimer->Enabled());
  Other->SetFocus();  // the forms layer forgets a focused control freed on its own too late
  first->Free();
  ASSERT_EQ(ScrollTimer, timer);
  EXPECT_FALSE(ScrollTimer->Enabled());
  EXPECT_FALSE(static_cast<bool>(ScrollTimer->OnTimer));
  Release(F.Form, 300, 300);

  // The box left keeps a working auto-repeat.
  PressAt(second, 200, second->Height() - 5);
  EXPECT_EQ(second->TopIndex(), 1);
  Tick();
  EXPECT_EQ(second->TopIndex(), 2);
  QTest::qWait(300);
  EXPECT_GE(second->TopIndex(), 3);
  ReleaseAt(second, 200, second->Height() - 5);

  // The last box takes the timer with it; a new box makes a new one.
  second->Free();
  EXPECT_EQ(ScrollTimer, nullptr);
  TFlatListBoxEx* third = NewBox();
  ASSERT_NE(ScrollTimer, nullptr);
  EXPECT_FALSE(ScrollTimer->Enabled());
  EXPECT_EQ(ScrollTimer->Interval(), 600u);
  third->Free();
  EXPECT_EQ(ScrollTimer, nullptr);
}
