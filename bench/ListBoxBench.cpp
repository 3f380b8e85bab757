// A full repaint of the problem list box of the game screen: 18 visible rows of a level of
// 33 problems, in game mode, with the real marks of the media module, the game font and the
// sample catalogue's names; against the same picture drawn with plain QPainter calls on a kept
// image and copied into a kept surface in one blit.
#include <benchmark/benchmark.h>

#include <QImage>
#include <QPainter>
#include <QPolygon>
#include <QString>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "Catalogue.h"
#include "FLatListBoxEx.h"
#include "Forms.h"
#include "GraphicsQt.h"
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

void RowCounters(benchmark::State& state)
{
  state.counters["rows"] = Rows;
  state.counters["per_row"] =
      benchmark::Counter(Rows, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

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
  RowCounters(state);
}
BENCHMARK(BM_ListBoxRepaint)->Unit(benchmark::kMicrosecond)->MeasureProcessCPUTime()->ComputeStatistics("min", Min);

// The baseline: what a program on the toolkit alone would do for the same picture. The same
// rows, marks, strings (held as the toolkit's strings), font and colours, drawn with one
// painter on an image kept between paints, then copied into a kept surface of the control's
// format in one blit.
struct PlainList {
  QFont font;
  QColor text, border, itemsRect, itemsSelect, bandColor, parentColor;
  QImage difficultyMarks[3], stateMarks[2];
  std::vector<QString> names, tries;
  std::vector<int> difficulty, solved;
  QImage offscreen{450, 456, QImage::Format_RGB32};
  QImage surface{450, 456, QImage::Format_ARGB32_Premultiplied};

  explicit PlainList(ListScreen& s)
  {
    font = ToQFont(*s.box->Font());
    text = ToQColor(s.box->Font()->Color());
    border = ToQColor(s.box->ColorBorder());
    itemsRect = ToQColor(s.box->ColorItemsRect());
    itemsSelect = ToQColor(s.box->ColorItemsSelect());
    bandColor = ToQColor(s.box->Color());
    parentColor = ToQColor(s.form->Color());
    for (int i = 0; i < 3; ++i) {
      TBitmap b;
      b.LoadFromResourceName(MediaModule, "mDIFF" + std::to_string(i + 1));
      difficultyMarks[i] = BitmapImage(b);
    }
    for (int i = 0; i < 2; ++i) {
      TBitmap b;
      b.LoadFromResourceName(MediaModule, "S" + std::to_string(i + 1));
      stateMarks[i] = BitmapImage(b);
    }
    for (int i = 0; i < Rows; ++i) {
      auto* p = static_cast<TProblem*>(s.catalogue->Get(i));
      names.push_back(ToQString(p->FName));
      tries.push_back(QString::number(i % 5));
      difficulty.push_back(p->FDifficulty);
      solved.push_back(i % 3 == 0);
    }
  }

  // A one-pixel frame along the inside of the rectangle.
  static void Frame(QPainter& p, const QRect& r, const QColor& c)
  {
    p.fillRect(r.left(), r.top(), r.width(), 1, c);
    p.fillRect(r.left(), r.bottom(), r.width(), 1, c);
    p.fillRect(r.left(), r.top(), 1, r.height(), c);
    p.fillRect(r.right(), r.top(), 1, r.height(), c);
  }

  void Paint()
  {
    const int w = offscreen.width(), h = offscreen.height();
    {
      QPainter p(&offscreen);
      p.fillRect(0, 0, w, h, itemsRect);
      Frame(p, QRect(0, 0, w, h), border);
      for (const QRect band : {QRect(0, 0, w, 11), QRect(0, h - 11, w, 11)}) {
        p.fillRect(band, bandColor);
        Frame(p, band, border);
      }
      const int x = w / 2 - 6, y2 = h - 7;
      p.setPen(Qt::white);
      p.setBrush(Qt::white);
      p.drawPolygon(QPolygon({QPoint(x + 5, 7), QPoint(x + 9, 7), QPoint(x + 7, 5)}));
      p.setPen(QColor(0x80, 0x80, 0x80));
      p.setBrush(QColor(0x80, 0x80, 0x80));
      p.drawPolygon(QPolygon({QPoint(x + 4, 6), QPoint(x + 8, 6), QPoint(x + 6, 4)}));
      p.setPen(Qt::black);
      p.setBrush(Qt::black);
      p.drawPolygon(QPolygon({QPoint(x + 4, y2), QPoint(x + 8, y2), QPoint(x + 6, y2 + 2)}));
      p.setFont(font);
      for (int r = 0; r < Rows; ++r) {
        const int top = 13 + r * 24;
        const QRect row(29, top, w - 3 - 29, 22);
        if (r == 0) {
          p.fillRect(row, itemsSelect);
          Frame(p, row, border);
        }
        const QRect t = row.adjusted(3, 0, -3, 0);
        const QColor squareFrame = r == 0 ? text : border;
        const QRect d(t.right() + 1 - 22, top, 22, 22);
        p.drawImage(d, difficultyMarks[difficulty[r]]);
        Frame(p, d, squareFrame);
        const QRect tr = d.translated(-26, 0);
        p.fillRect(tr, parentColor);
        Frame(p, tr, squareFrame);
        p.setPen(text);
        p.drawText(tr, Qt::AlignCenter | Qt::TextSingleLine, tries[r]);
        const QRect mark(4, top, 22, 22);
        p.drawImage(mark, stateMarks[solved[r]]);
        Frame(p, mark, border);
        p.drawText(t, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, names[r]);
      }
    }
    QPainter s(&surface);
    s.setCompositionMode(QPainter::CompositionMode_Source);
    s.drawImage(0, 0, offscreen);
  }
};

void BM_PlainQPainterList(benchmark::State& state)
{
  PlainList list(TheScreen());
  for (auto _ : state) list.Paint();
  // The same frame and selected fill as the box's picture.
  if (list.surface.pixel(0, 200) != ToQRgb(TheScreen().box->ColorBorder()) ||
      list.surface.pixel(380, 16) != ToQRgb(TheScreen().box->ColorItemsSelect()))
    state.SkipWithError("the picture is not the list");
  RowCounters(state);
}
BENCHMARK(BM_PlainQPainterList)->Unit(benchmark::kMicrosecond)->MeasureProcessCPUTime()->ComputeStatistics("min", Min);

}  // namespace
