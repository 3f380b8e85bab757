// A full repaint of the problem list box of the game screen: 18 visible rows of a level of
// 33 problems, in game mode, with the real marks of the media module, the game font and the
// sample catalogue's names. Absolute time and time per row.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "Catalogue.h"
#include "FLatListBoxEx.h"
#include "Forms.h"
#include "MyGameClasses.h"

namespace {

// The box, counting the paints that reach it: a repaint that does not paint would measure
// nothing.
class TCountingListBox : public TFlatListBoxEx {
public:
  using TFlatListBoxEx::TFlatListBoxEx;
  long Paints = 0;
  TColor PixelAt(int x, int y) { return Canvas()->Pixels(x, y); }

protected:
  void Paint() override
  {
    ++Paints;
    TFlatListBoxEx::Paint();
  }
};

constexpr int LevelProblems = 33;  // a whole level 5
constexpr int Rows = 18;

struct ListScreen {
  AnsiString game = TAZ_BENCH_GAME_DIR;
  TList* catalogue = new TList;
  TForm* form = nullptr;
  TCountingListBox* box = nullptr;

  ListScreen()
  {
    LoadCatalogue(catalogue, game);
    if (catalogue->Count() < LevelProblems) std::abort();
    MediaModule = LoadLibraryA((game + "\\Media.dll").c_str());
    if (!MediaModule) std::abort();
    AddFontResourceA((game + "\\Fonts\\comic.ttf").c_str());

    form = NewForm<TForm>(nullptr);
    form->BeginLoading();
    form->SetBorderStyle(bsNone);
    form->SetBounds(0, 0, 800, 600);
    form->SetColor(0xD8E4E8);
    form->Font()->SetName("Comic Sans MS");
    form->Font()->SetSize(10);
    // As the screen's form description makes it: 450 by 460 with the arrow bands and rows
    // of 22, which fits the height to 18 whole rows.
    box = new TCountingListBox(form);
    box->SetName("ProblemsList");
    box->SetParent(form);
    box->SetBounds(10, 75, 450, 460);
    box->SetItemHeight(22);
    box->SetScrollBars(true);
    box->SetGameMode(true);
    form->EndLoading();
    form->Show();
    for (int i = 0; i < 10; ++i) Application->ProcessMessages();

    // A player half way through the level: some solved, some tried.
    for (int i = 0; i < LevelProblems; ++i) {
      auto* p = static_cast<TProblem*>(catalogue->Get(i));
      TProblemState state{p->FId, static_cast<Byte>(i % 3 == 0), 0, static_cast<Word>(i % 5)};
      box->AddProblem(p, &state);
    }
    box->UpdateItemRects();
    box->SelectIndex(0);
    Application->ProcessMessages();
    if (box->VisibleRows() != Rows || box->Height() != 456) std::abort();
  }
};

// Made once and never freed: the program ends with it.
ListScreen& TheScreen()
{
  static ListScreen* s = new ListScreen;
  return *s;
}

// The machine may be busy with other work: the fastest repetition shows the code's own cost.
double Min(const std::vector<double>& v) { return *std::min_element(v.begin(), v.end()); }

// Paints the box into its picture at once (Paint draws the rows on a bitmap of its own and
// copies it in), as a screen does after every selection and scroll.
void BM_ListBoxRepaint(benchmark::State& state)
{
  ListScreen& s = TheScreen();
  const long before = s.box->Paints;
  for (auto _ : state) s.box->Repaint();
  if (s.box->Paints - before < static_cast<long>(state.iterations())) state.SkipWithError("the box did not paint every time");
  // The picture holds the frame and the selected row's fill.
  if (s.box->PixelAt(0, 200) != s.box->ColorBorder() || s.box->PixelAt(380, 16) != s.box->ColorItemsSelect())
    state.SkipWithError("the picture is not the list");
  state.counters["rows"] = Rows;
  state.counters["per_row"] =
      benchmark::Counter(Rows, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_ListBoxRepaint)->Unit(benchmark::kMicrosecond)->ComputeStatistics("min", Min);

}  // namespace
