// The fat scroll bar: its style objects, geometry, setters, mouse states, auto-repeat,
// dragging, leaving, repaints and what it paints.
#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QTest>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "ControlsFixture.h"
#include "FatScrollBar.h"

namespace {

// Counts whole repaints and size recomputations.
class TProbeBar : public TFatScrollBar {
public:
  using TFatScrollBar::TFatScrollBar;
  // Counts calls of Paint, the repaint of the whole bar. A change that draws only its own part
  // does not count here, and the tests rely on that difference.
  int Paints = 0;
  // Counts recomputations of the geometry, whether they come from SetBounds or from a WM_SIZE
  // message.
  int Resizes = 0;

protected:
  void Paint() override
  {
    ++Paints;
    TFatScrollBar::Paint();
  }
  void Resize() override
  {
    ++Resizes;
    TFatScrollBar::Resize();
  }
};

// One tick of the auto-repeat, as the timer delivers it.
void Tick(TFatScrollBar* bar) { bar->RepeatTimer()->OnTimer(bar->RepeatTimer()); }

// These colours hold blue in the high byte and red in the low one. 0xC4EDFD is thus red FD, green
// ED, blue C4, a pale yellow.
constexpr TColor BorderColor = 0x808080;
constexpr TColor SColor = 0xC4EDFD;
constexpr TColor HotColor = 0x9AE1FC;

// Writes the three states of one layer. Each write that changes a value notifies separately and
// can repaint a bar up to three times, so tests that count repaints take their starting count
// after the look is applied.
void SetColours(TStateStyleProperty* p, TColor cold, TColor hot, TColor down)
{
  p->SetColorCold(cold);
  p->SetColorHot(hot);
  p->SetColorDown(down);
}

// The look the problem text view gives its bar.
void ApplyTextViewLook(TFatScrollBar* bar)
{
  // Here "down" differs from "cold" only in the arrow's fill. A pressed arrow button shows by its
  // triangle alone, and a pressed scroller looks like a cold one.
  SetColours(bar->StyleArrow()->Border(), clBlack, clBlack, clBlack);
  SetColours(bar->StyleArrow()->Fill(), clBlack, clBlack, SColor);
  SetColours(bar->StyleArrowButton()->Border(), BorderColor, BorderColor, BorderColor);
  SetColours(bar->StyleArrowButton()->Fill(), SColor, HotColor, SColor);
  SetColours(bar->StyleScroller()->Border(), BorderColor, BorderColor, BorderColor);
  SetColours(bar->StyleScroller()->Fill(), SColor, HotColor, SColor);
  SetColours(bar->StyleTrack()->Border(), BorderColor, BorderColor, BorderColor);
  SetColours(bar->StyleTrack()->Fill(), clWhite, clWhite, clWhite);
}

// A look in which every style, layer and state has a colour of its own.
enum TStyleIndex { siArrow, siArrowButton, siTrack, siScroller };
// Red encodes the style, green the state and blue the layer, so a wrong pixel tells what was
// painted instead. A scroller fill, for instance, has red 40 + 50 * 3 = 190 and blue 200.
TColor Probe(TStyleIndex style, bool fill, TPartState state)
{
  const int r = 40 + 50 * style, g = 40 + 80 * state, b = fill ? 200 : 100;
  return r | (g << 8) | (b << 16);
}
TStyleProperty* StyleOf(TFatScrollBar* bar, TStyleIndex s)
{
  switch (s) {
    case siArrow: return bar->StyleArrow();
    case siArrowButton: return bar->StyleArrowButton();
    case siTrack: return bar->StyleTrack();
    default: return bar->StyleScroller();
  }
}
// Fills all 24 combinations of four styles, two layers and three states. Each write can repaint
// the bar, so count repaints only after this call.
void ApplyProbeLook(TFatScrollBar* bar)
{
  for (TStyleIndex s : {siArrow, siArrowButton, siTrack, siScroller}) {
    SetColours(StyleOf(bar, s)->Border(), Probe(s, false, psCold), Probe(s, false, psHot), Probe(s, false, psDown));
    SetColours(StyleOf(bar, s)->Fill(), Probe(s, true, psCold), Probe(s, true, psHot), Probe(s, true, psDown));
  }
}

// Rectangles are compared as text so that a failed check prints its coordinates.
std::string Str(const TRect& r)
{
  return "(" + std::to_string(r.Left) + ", " + std::to_string(r.Top) + ", " + std::to_string(r.Right) + ", " +
         std::to_string(r.Bottom) + ")";
}
std::string Str(const std::array<TPoint, 3>& t)
{
  std::string s;
  for (const TPoint& p : t) s += "(" + std::to_string(p.x) + ", " + std::to_string(p.y) + ")";
  return s;
}

// A shown form with the text view's bar: vertical, 25 wide, set up as the view does it.
class FatScrollBarTest : public ::testing::Test {
protected:
  // The bar covers x 10 to 35 of a form 80 wide, which leaves room to move the pointer off the bar
  // and stay on the form.
  static constexpr int BarLeft = 10, BarTop = 60;
  TShownForm F{80, 480};
  TProbeBar* Bar = nullptr;
  std::vector<TObject*> Changes;  // senders of OnChange

  // Builds the bar on the hidden form, with Position 3 in a range of 0 to 10. At the default
  // height that makes a travel of 302 - 2 * 22 - 20 = 238 pixels.
  void MakeBar(int height = 302)
  {
    Bar = new TProbeBar(F.Form);
    Bar->SetParent(F.Form);
    Bar->SetKind(sbVertical);
    Bar->OnChange = [this](TObject* s) { Changes.push_back(s); };
    Bar->SetArrowStretch(37);
    Bar->SetLargeChange(5);
    Bar->SetSmallChange(1);
    Bar->SetMin(0);
    Bar->SetMax(5);
    ApplyTextViewLook(Bar);
    // The bounds come before the scroller and arrow widths because both are clamped to the bar's
    // length. On the new bar's height of 18 an arrow width of 22 would not survive.
    Bar->SetBounds(BarLeft, BarTop, 25, height);
    Bar->SetScrollerWidth(20);
    Bar->SetScrollInterval(50);
    Bar->SetArrowWidth(22);
    Bar->SetMax(10);
    Bar->SetPosition(3);
    // The handler was attached early, so SetPosition(3) has already been recorded. Tests must
    // start with an empty list.
    Changes.clear();
  }
  void ShowBar(int height = 302)
  {
    MakeBar(height);
    // 9999 is the longest interval the setter accepts, far longer than a test that calls Tick
    // needs. MakeBar's 50 ms could add steps of its own.
    Bar->SetScrollInterval(9999);  // the tests deliver the ticks themselves
    F.Show();
    // Showing the form paints the bar, so the count starts after it.
    Bar->Paints = 0;
  }
  // What the screen shows at a point of the bar.
  static TColor At(const QImage& shot, int x, int y) { return PixelOf(shot, BarLeft + x, BarTop + y); }
  // Pictures the whole form, so points of the bar need the offset that At adds.
  QImage Screen() const { return Shot(F.Form); }
};

}  // namespace

// ---- Style objects ----------------------------------------------------------------------------

TEST(FatScrollBarStyles, StartBlackSolidAndEmptyAndCannotBeAssignedWhole)
{
  TStyleProperty style(nullptr);
  for (TStateStyleProperty* p : {style.Border(), style.Fill()}) {
    EXPECT_EQ(p->ColorCold(), 0);
    EXPECT_EQ(p->ColorHot(), 0);
    EXPECT_EQ(p->ColorDown(), 0);
    EXPECT_EQ(p->StyleCold(), bsSolid);
    EXPECT_EQ(p->StyleHot(), bsSolid);
    EXPECT_EQ(p->StyleDown(), bsSolid);
    EXPECT_TRUE(p->PatternCold()->Empty());
    EXPECT_TRUE(p->PatternHot()->Empty());
    EXPECT_TRUE(p->PatternDown()->Empty());
  }
  TStyleProperty other(nullptr);
  // Neither class takes part in Assign, so the call ends in the error that TPersistent raises. A
  // look has to be copied property by property.
  EXPECT_THROW(other.Assign(&style), EConvertError);
  EXPECT_THROW(other.Fill()->Assign(style.Fill()), EConvertError);
}

TEST(FatScrollBarStyles, EveryEffectiveChangeReachesTheStyleOnceWithTheStyleAsSender)
{
  // The style stands alone here, without a bar, so the list holds exactly what the style itself
  // reports.
  TStyleProperty style(nullptr);
  std::vector<TObject*> senders;
  style.OnChange = [&](TObject* s) { senders.push_back(s); };
  TBitmap picture;
  picture.SetSize(2, 2);

  struct TRow {
    const char* Name;
    // WriteSame writes the value a new layer already holds, WriteNew a different one. The pattern
    // rows are the exception: PatternDown writes an empty pattern both times and must notify both
    // times.
    std::function<void(TStateStyleProperty*)> WriteSame, WriteNew;
    bool SameNotifies;
  };
  const std::vector<TRow> rows = {
      {"ColorCold", [](auto* p) { p->SetColorCold(0); }, [](auto* p) { p->SetColorCold(0x123456); }, false},
      {"ColorHot", [](auto* p) { p->SetColorHot(0); }, [](auto* p) { p->SetColorHot(clBtnFace); }, false},
      {"ColorDown", [](auto* p) { p->SetColorDown(0); }, [](auto* p) { p->SetColorDown(1); }, false},
      {"StyleCold", [](auto* p) { p->SetStyleCold(bsSolid); }, [](auto* p) { p->SetStyleCold(bsClear); }, false},
      {"StyleHot", [](auto* p) { p->SetStyleHot(bsSolid); }, [](auto* p) { p->SetStyleHot(bsCross); }, false},
      {"StyleDown", [](auto* p) { p->SetStyleDown(bsSolid); }, [](auto* p) { p->SetStyleDown(bsDiagCross); }, false},
      // A pattern write is never compared: an equal picture notifies too.
      {"PatternCold", [&](auto* p) { p->SetPatternCold(&picture); }, [&](auto* p) { p->SetPatternCold(&picture); }, true},
      {"PatternHot", [&](auto* p) { p->SetPatternHot(nullptr); }, [&](auto* p) { p->SetPatternHot(&picture); }, true},
      {"PatternDown", [&](auto* p) { p->SetPatternDown(nullptr); }, [&](auto* p) { p->SetPatternDown(nullptr); }, true},
  };
  // The two layers are separate objects that both start from the defaults, so "the same value" is
  // still right when the rows run again for the fill.
  for (TStateStyleProperty* layer : {style.Border(), style.Fill()}) {
    for (const TRow& row : rows) {
      senders.clear();
      row.WriteSame(layer);
      EXPECT_EQ(senders.size(), row.SameNotifies ? 1u : 0u) << row.Name;
      senders.clear();
      row.WriteNew(layer);
      ASSERT_EQ(senders.size(), 1u) << row.Name;
      EXPECT_EQ(senders[0], &style) << row.Name;
    }
  }
  // The rows above only count notifications; these two lines check that the values were stored, in
  // the right layer.
  EXPECT_EQ(style.Fill()->ColorCold(), 0x123456);
  EXPECT_EQ(style.Border()->StyleDown(), bsDiagCross);

  // A state object reports itself to its style; without a handler a change stops there.
  std::vector<TObject*> stateSenders;
  // This replaces the link from the fill to its style, so later changes of the fill no longer
  // reach the style. The last check therefore writes to the border, whose link is still in place.
  style.Fill()->OnChange = [&](TObject* s) { stateSenders.push_back(s); };
  style.Fill()->SetColorHot(0x42);
  EXPECT_EQ(stateSenders, std::vector<TObject*>{style.Fill()});
  style.OnChange = nullptr;
  senders.clear();
  style.Border()->SetColorHot(0x43);
  EXPECT_TRUE(senders.empty());
}

TEST(FatScrollBarStyles, PatternIsACopyAndNoBitmapEmptiesIt)
{
  TStyleProperty style(nullptr);
  TStateStyleProperty* p = style.Fill();
  // The pattern bitmap belongs to the state object and stays the same object throughout. A write
  // changes its contents and an empty write clears it, so a pointer to it remains valid.
  TBitmap* own = p->PatternDown();
  auto* picture = new TBitmap();
  picture->SetSize(3, 2);
  picture->SetPixel(1, 1, clRed);
  p->SetPatternDown(picture);
  delete picture;  // the caller's bitmap stays the caller's
  EXPECT_EQ(p->PatternDown(), own);
  EXPECT_EQ(own->Width(), 3);
  // Read after the source was deleted, so the pixel can only come from a copy.
  EXPECT_EQ(own->GetPixel(1, 1), clRed);
  p->SetPatternDown(nullptr);
  EXPECT_EQ(p->PatternDown(), own);
  EXPECT_TRUE(own->Empty());
}

// ---- Geometry ---------------------------------------------------------------------------------

TEST(FatScrollBarGeometry, PercentOfRoundsHalfToEven)
{
  // Ties go to the even neighbour: 25 * 50% = 12.5 gives 12 and 10 * 35% = 3.5 gives 4. Other
  // values go to the nearest: 25 * 63% = 15.75 gives 16. The triangles' corners below depend on
  // this rounding.
  struct TCase {
    int Value, Percent, Expected;
  };
  for (const TCase& c : {TCase{25, 50, 12}, TCase{25, 37, 9}, TCase{22, 37, 8}, TCase{22, 63, 14},
                         TCase{25, 63, 16}, TCase{10, 25, 2}, TCase{10, 35, 4}, TCase{1, 50, 0}, TCase{3, 50, 2},
                         TCase{18, 50, 9}, TCase{0, 37, 0}, TCase{461, 100, 461}})
    EXPECT_EQ(PercentOf(c.Value, c.Percent), c.Expected) << c.Value << " " << c.Percent;
}

TEST(FatScrollBarGeometry, NewBarIsHorizontal150By18WithTheDefaultLook)
{
  // Built without owner or parent: the defaults and the geometry must be there before the bar has
  // a window.
  TFatScrollBar bar(nullptr);
  EXPECT_EQ(bar.Kind(), sbHorizontal);
  EXPECT_EQ(bar.Width(), 150);
  EXPECT_EQ(bar.Height(), 18);
  EXPECT_EQ(bar.ArrowWidth(), 18);
  EXPECT_EQ(bar.ArrowStretch(), 35);
  EXPECT_EQ(bar.ScrollerWidth(), 18);
  EXPECT_EQ(bar.Min(), 0);
  EXPECT_EQ(bar.Max(), 100);
  EXPECT_EQ(bar.Position(), 0);
  EXPECT_EQ(bar.LargeChange(), 5);
  EXPECT_EQ(bar.SmallChange(), 1);
  EXPECT_EQ(bar.ScrollInterval(), 50);
  EXPECT_FALSE(bar.RepeatTimer()->Enabled());
  EXPECT_EQ(bar.PressedPart(), spNone);
  for (TScrollPart p : {spBackArrow, spForwardArrow, spBackTrack, spForwardTrack, spScroller})
    EXPECT_EQ(bar.PartState(p), psCold);

  // The horizontal parts meet without sharing; the scroller reaches a row beyond each edge.
  EXPECT_EQ(Str(bar.PartRect(spBackArrow)), "(0, 0, 18, 18)");
  // The forward arrow is measured back from the far end: 150 - 18 = 132.
  EXPECT_EQ(Str(bar.PartRect(spForwardArrow)), "(132, 0, 150, 18)");
  EXPECT_EQ(Str(bar.PartRect(spScroller)), "(18, -1, 36, 19)");
  // At Position 0 the scroller touches the back arrow, so this piece is empty: it starts and ends
  // at 18.
  EXPECT_EQ(Str(bar.PartRect(spBackTrack)), "(18, 0, 18, 18)");
  EXPECT_EQ(Str(bar.PartRect(spForwardTrack)), "(36, 0, 132, 18)");
  // The tip lies at 35% of the arrow's 18 pixels, 6.3 rounded to 6, and the base at 65%, 11.7
  // rounded to 12. The same two values spread the base across the bar, with the tip at half, 9.
  EXPECT_EQ(Str(bar.ArrowPoints(spBackArrow)), "(6, 9)(12, 6)(12, 12)");
  // Mirrored from the far end: 150 - 6 = 144 for the tip and 150 - 12 = 138 for the base.
  EXPECT_EQ(Str(bar.ArrowPoints(spForwardArrow)), "(144, 9)(138, 6)(138, 12)");

  // Each row lists the border and then the fill, both in the order cold, hot, down.
  struct TLook {
    TStyleProperty* Style;
    TColor Border[3], Fill[3];
  };
  for (const TLook& l : {TLook{bar.StyleArrow(), {clWindowText, clWindow, clWindow}, {clWindowText, clWindow, clWindow}},
                         TLook{bar.StyleArrowButton(), {clBtnShadow, clBtnShadow, clWindow}, {clBtnFace, clBtnShadow, clWindowText}},
                         TLook{bar.StyleTrack(), {clBtnShadow, clBtnShadow, clWindow}, {clWindow, clBtnShadow, clWindowText}},
                         TLook{bar.StyleScroller(), {clBtnShadow, clBtnShadow, clWindow}, {clBtnFace, clBtnShadow, clWindowText}}}) {
    const TStateStyleProperty* b = l.Style->Border();
    const TStateStyleProperty* f = l.Style->Fill();
    EXPECT_EQ((std::vector<TColor>{b->ColorCold(), b->ColorHot(), b->ColorDown(), f->ColorCold(), f->ColorHot(), f->ColorDown()}),
              (std::vector<TColor>{l.Border[0], l.Border[1], l.Border[2], l.Fill[0], l.Fill[1], l.Fill[2]}));
    EXPECT_EQ(b->StyleHot(), bsSolid);
    EXPECT_TRUE(f->PatternCold()->Empty());
  }
}

TEST_F(FatScrollBarTest, TextViewBarTrianglesAndParts)
{
  // Only the height differs, so the back triangle must stay put while the forward one keeps its
  // distances of 8 and 14 from the bottom.
  for (int h : {302, 461}) {
    MakeBar(h);
    EXPECT_EQ(Str(Bar->ArrowPoints(spBackArrow)), "(12, 8)(9, 14)(16, 14)") << h;
    EXPECT_EQ(Str(Bar->ArrowPoints(spForwardArrow)),
              "(12, " + std::to_string(h - 8) + ")(9, " + std::to_string(h - 14) + ")(16, " + std::to_string(h - 14) + ")")
        << h;
    // The part rectangles below hold for 302 only. The taller bar comes last and is left for the
    // form, its owner, to free.
    if (h != 302) continue;
    // Travel 238, offset 71; neighbours share one row at each joint.
    EXPECT_EQ(Str(Bar->PartRect(spScroller)), "(0, 92, 25, 114)");
    // Starts one row inside the back arrow, at 21, and ends at 93, so it shares row 92 with the
    // scroller. A press on that row hits both parts, which a later test uses.
    EXPECT_EQ(Str(Bar->PartRect(spBackTrack)), "(0, 21, 25, 93)");
    EXPECT_EQ(Str(Bar->PartRect(spForwardTrack)), "(0, 113, 25, 281)");
    EXPECT_EQ(Str(Bar->PartRect(spBackArrow)), "(0, 0, 25, 22)");
    EXPECT_EQ(Str(Bar->PartRect(spForwardArrow)), "(0, 280, 25, 302)");
    FreeAndNil(Bar);
  }
}

TEST_F(FatScrollBarTest, SetBoundsAlwaysRecomputesAndKindSwapsNothing)
{
  MakeBar();
  Bar->Resizes = 0;
  Bar->SetBounds(BarLeft, BarTop, 25, 302);  // unchanged
  EXPECT_EQ(Bar->Resizes, 1);
  Bar->Resizes = 0;
  Bar->SetBounds(BarLeft, BarTop, 25, 402);  // a real change resizes twice
  EXPECT_EQ(Bar->Resizes, 2);
  EXPECT_EQ(Str(Bar->PartRect(spForwardArrow)), "(0, 380, 25, 402)");
  // The scroller's rectangle is (0, 122, 25, 144) here, since 22 + 101 - 1 = 122, so the track
  // piece begins on its last row, 143.
  EXPECT_EQ(Str(Bar->PartRect(spForwardTrack)), "(0, 143, 25, 381)");  // travel 338, offset 101
  Bar->Resizes = 0;
  // The message alone also recomputes once, without any call of SetBounds.
  Bar->Perform(WM_SIZE, SIZE_RESTORED, 0);
  EXPECT_EQ(Bar->Resizes, 1);

  Bar->Paints = 0;
  // The 25 by 402 box is kept, so the bar is now only 25 long. The arrow width is not clamped
  // again: it stays 22, although SetArrowWidth would allow no more than 12 at this length.
  Bar->SetKind(sbHorizontal);
  EXPECT_EQ(Bar->Width(), 25);
  EXPECT_EQ(Bar->Height(), 402);
  EXPECT_EQ(Bar->ArrowWidth(), 22);
  EXPECT_EQ(Bar->ScrollerWidth(), 20);
  // Measured from the new end, 25 - 22 = 3, so the two arrows overlap.
  EXPECT_EQ(Str(Bar->PartRect(spForwardArrow)), "(3, 0, 25, 402)");
  EXPECT_EQ(Bar->Paints, 1);
}

// ---- Setters ----------------------------------------------------------------------------------

TEST_F(FatScrollBarTest, SettersRefuseAndClamp)
{
  // Starting from the text view's bar: vertical 25 x 302, arrows 22, scroller 20, Min 0,
  // Max 10, Position 3, LargeChange 5, SmallChange 1, ArrowStretch 37, ScrollInterval 50.
  struct TRow {
    const char* Name;
    // A row that has to prepare the bar first sets Paints back to 0 itself, so that only the write
    // under test is counted.
    std::function<void(TProbeBar*)> Write;
    std::function<int(TProbeBar*)> Read;
    int Expected;
    int Paints;  // whole repaints
  };
  const auto Pos = [](TProbeBar* b) { return b->Position(); };
  // Two rules show in these rows. The stretch and the two widths are clamped: on a bar 25 long an
  // arrow gets 2 to 12, and the longest scroller, 302 - 44 - 1 = 257, leaves one pixel of travel.
  // The interval, the steps, the range and the position instead refuse a bad value and keep the
  // old one without a repaint. LargeChange may equal SmallChange, but SmallChange may not be
  // raised to LargeChange.
  const std::vector<TRow> rows = {
      {"ArrowStretch 0 stores 1", [](auto* b) { b->SetArrowStretch(0); }, [](auto* b) { return b->ArrowStretch(); }, 1, 1},
      {"ArrowStretch 150 stores 100", [](auto* b) { b->SetArrowStretch(150); }, [](auto* b) { return b->ArrowStretch(); }, 100, 1},
      {"ArrowStretch equal", [](auto* b) { b->SetArrowStretch(37); }, [](auto* b) { return b->ArrowStretch(); }, 37, 0},
      {"ScrollInterval 0", [](auto* b) { b->SetScrollInterval(0); }, [](auto* b) { return b->ScrollInterval(); }, 50, 0},
      {"ScrollInterval 10000", [](auto* b) { b->SetScrollInterval(10000); }, [](auto* b) { return b->ScrollInterval(); }, 50, 0},
      {"ScrollInterval 9999", [](auto* b) { b->SetScrollInterval(9999); }, [](auto* b) { return static_cast<int>(b->RepeatTimer()->Interval()); }, 9999, 0},
      {"SmallChange = LargeChange", [](auto* b) { b->SetSmallChange(5); }, [](auto* b) { return b->SmallChange(); }, 1, 0},
      {"SmallChange 0", [](auto* b) { b->SetSmallChange(0); }, [](auto* b) { return b->SmallChange(); }, 1, 0},
      {"SmallChange 4", [](auto* b) { b->SetSmallChange(4); }, [](auto* b) { return b->SmallChange(); }, 4, 0},
      {"LargeChange = SmallChange", [](auto* b) { b->SetLargeChange(1); }, [](auto* b) { return b->LargeChange(); }, 1, 0},
      {"LargeChange 0", [](auto* b) { b->SetLargeChange(0); }, [](auto* b) { return b->LargeChange(); }, 5, 0},
      {"Max -1", [](auto* b) { b->SetMax(-1); }, [](auto* b) { return b->Max(); }, 10, 0},
      {"Max below Min", [](auto* b) { b->SetMin(4); b->Paints = 0; b->SetMax(3); }, [](auto* b) { return b->Max(); }, 10, 0},
      {"Min above Max", [](auto* b) { b->SetMin(11); }, [](auto* b) { return b->Min(); }, 0, 0},
      {"Min -1", [](auto* b) { b->SetMin(-1); }, [](auto* b) { return b->Min(); }, 0, 0},
      {"Min 2", [](auto* b) { b->SetMin(2); }, [](auto* b) { return b->Min(); }, 2, 1},
      {"Max below Position keeps Position", [](auto* b) { b->SetMax(2); }, Pos, 3, 1},
      {"Position equal", [](auto* b) { b->SetPosition(3); }, Pos, 3, 0},
      {"Position Min - 1", [](auto* b) { b->SetPosition(-1); }, Pos, 3, 0},
      {"Position Max + 1", [](auto* b) { b->SetPosition(11); }, Pos, 3, 0},
      {"Position below a raised Min", [](auto* b) { b->SetMin(4); b->Paints = 0; b->SetPosition(3); b->SetPosition(2); }, Pos, 3, 0},
      {"ArrowWidth 100 on a 25-long bar", [](auto* b) { b->SetBounds(BarLeft, BarTop, 25, 25); b->Paints = 0; b->SetArrowWidth(100); }, [](auto* b) { return b->ArrowWidth(); }, 12, 1},
      {"ArrowWidth 1", [](auto* b) { b->SetBounds(BarLeft, BarTop, 25, 25); b->Paints = 0; b->SetArrowWidth(1); }, [](auto* b) { return b->ArrowWidth(); }, 2, 1},
      {"ArrowWidth clamps to the same", [](auto* b) { b->SetArrowWidth(22); }, [](auto* b) { return b->ArrowWidth(); }, 22, 0},
      {"ScrollerWidth 0", [](auto* b) { b->SetScrollerWidth(0); }, [](auto* b) { return b->ScrollerWidth(); }, 2, 1},
      {"ScrollerWidth longer than the track", [](auto* b) { b->SetScrollerWidth(1000); }, [](auto* b) { return b->ScrollerWidth(); }, 302 - 44 - 1, 1},
  };
  // Every row gets a fresh bar, because a write left over from one row would shift the limits of
  // the next.
  for (const TRow& row : rows) {
    MakeBar();
    Bar->Paints = 0;
    row.Write(Bar);
    EXPECT_EQ(row.Read(Bar), row.Expected) << row.Name;
    EXPECT_EQ(Bar->Paints, row.Paints) << row.Name;
    // None of the rows moves the position, so none may report a change. That includes lowering Max
    // below Position, which leaves Position outside the range.
    EXPECT_TRUE(Changes.empty()) << row.Name;
    FreeAndNil(Bar);
  }
}

// ---- Mouse states and painting ----------------------------------------------------------------

namespace {

// A point inside each part's fill, away from its frame and its triangle, and one on its frame.
struct TProbePoint {
  // The points are fixed for the bar of 302 rows at Position 3. Another height, arrow width or
  // position needs new ones.
  TScrollPart Part;
  TStyleIndex Style;
  TPoint Fill, Frame;
};
// The scroller covers rows 92 to 113 here, so row 103 lies in its middle.
const TProbePoint ProbePoints[] = {
    {spBackArrow, siArrowButton, {3, 3}, {0, 5}},
    {spForwardArrow, siArrowButton, {3, 298}, {0, 290}},
    {spBackTrack, siTrack, {12, 50}, {0, 50}},
    {spForwardTrack, siTrack, {12, 200}, {0, 200}},
    {spScroller, siScroller, {12, 103}, {24, 103}},
};
// Inside each triangle, and on its base line.
const TPoint TriangleInside[] = {{12, 12}, {12, 291}};
// The base lines lie at 14 and 302 - 14 = 288. Both triangle arrays hold the back arrow first,
// then the forward arrow, matching the first two states passed to expectStates.
const TPoint TriangleEdge[] = {{12, 14}, {12, 288}};

}  // namespace

TEST_F(FatScrollBarTest, PartsTurnHotAndDownUnderTheMouseAndPaintAtOnce)
{
  ShowBar();
  ApplyProbeLook(Bar);
  // Compares the states the bar reports with the colours on the screen, all from one picture, so a
  // state that changed without being painted fails as well.
  const auto expectStates = [&](const char* when, TPartState back, TPartState fwd, TPartState backTrack,
                                TPartState fwdTrack, TPartState scroller) {
    // Indexed by the part's enum value below, so the order of these five must follow TScrollPart.
    const TPartState want[] = {back, fwd, backTrack, fwdTrack, scroller};
    const QImage shot = Screen();
    for (const TProbePoint& p : ProbePoints) {
      const TPartState s = want[p.Part];
      EXPECT_EQ(Bar->PartState(p.Part), s) << when << " part " << int(p.Part);
      EXPECT_EQ(At(shot, p.Fill.x, p.Fill.y), Probe(p.Style, true, s)) << when << " fill of part " << int(p.Part);
      EXPECT_EQ(At(shot, p.Frame.x, p.Frame.y), Probe(p.Style, false, s)) << when << " frame of part " << int(p.Part);
    }
    for (int a = 0; a < 2; ++a) {
      const TPartState s = want[a];
      // A triangle has no state of its own: it takes the state of the arrow button it lies on.
      EXPECT_EQ(At(shot, TriangleInside[a].x, TriangleInside[a].y), Probe(siArrow, true, s)) << when << " triangle " << a;
      EXPECT_EQ(At(shot, TriangleEdge[a].x, TriangleEdge[a].y), Probe(siArrow, false, s)) << when << " outline " << a;
    }
  };
  expectStates("cold", psCold, psCold, psCold, psCold, psCold);

  // Taken after the probe look, whose colour writes each repaint the whole bar.
  const int paints = Bar->Paints;
  Move(Bar, 12, 100);
  expectStates("over the scroller", psCold, psCold, psCold, psCold, psHot);
  Move(Bar, 12, 290);
  expectStates("over the forward arrow", psCold, psHot, psCold, psCold, psCold);
  Press(Bar, 12, 290);
  EXPECT_EQ(Bar->Cursor(), crHandPoint);
  EXPECT_EQ(Bar->PressedPart(), spForwardArrow);
  expectStates("pressed on the forward arrow", psCold, psDown, psCold, psCold, psCold);
  Release(Bar, 12, 290);
  EXPECT_EQ(Bar->Cursor(), crArrow);
  EXPECT_EQ(Bar->PressedPart(), spNone);
  // The pointer is still over the arrow after the release, so the part goes back to hot and not to
  // cold.
  expectStates("released", psCold, psHot, psCold, psCold, psCold);
  // A right press makes the part hot, not down, and presses nothing.
  Press(Bar, 12, 10, Qt::RightButton);
  EXPECT_EQ(Bar->PressedPart(), spNone);
  expectStates("right press", psHot, psCold, psCold, psCold, psCold);
  Release(Bar, 12, 10, Qt::RightButton);
  // State changes paint their part alone, never the whole bar.
  EXPECT_EQ(Bar->Paints, paints);

  // An accepted Position paints the track pieces and the scroller at once.
  Bar->SetPosition(7);  // offset 167: scroller (0, 188, 25, 210)
  EXPECT_EQ(Changes, std::vector<TObject*>{Bar});
  EXPECT_EQ(Bar->Paints, paints);
  const QImage shot = Screen();
  // The scroller has moved from 92 to 188, so row 200 changes from track to scroller and row 103
  // from scroller to track. The pointer rests on the back arrow, so both are cold.
  EXPECT_EQ(At(shot, 12, 200), Probe(siScroller, true, psCold));
  EXPECT_EQ(At(shot, 12, 103), Probe(siTrack, true, psCold));
  EXPECT_EQ(At(shot, 12, 188), Probe(siScroller, false, psCold));
}

TEST_F(FatScrollBarTest, ShotsOfTheColdHotAndDownBar)
{
  ShowBar();
  QImage shot = Screen();
  // The text view's look: white track, pale yellow buttons and scroller, grey frames.
  EXPECT_EQ(At(shot, 12, 50), clWhite);
  EXPECT_EQ(At(shot, 12, 103), SColor);
  EXPECT_EQ(At(shot, 3, 3), SColor);
  EXPECT_EQ(At(shot, 12, 12), clBlack);
  EXPECT_EQ(At(shot, 0, 50), BorderColor);
  EXPECT_EQ(At(shot, 12, 21), BorderColor);  // the row the back arrow and the track share
  SaveControlShot(Bar, "fatscrollbar-cold");

  // Only the scroller's fill changes when hot; the frames keep the same grey in every state of
  // this look.
  Move(Bar, 12, 100);
  shot = Screen();
  EXPECT_EQ(At(shot, 12, 103), HotColor);
  SaveControlShot(Bar, "fatscrollbar-hot-scroller");
  Move(Bar, 12, 10);
  shot = Screen();
  EXPECT_EQ(At(shot, 3, 3), HotColor);
  EXPECT_EQ(At(shot, 12, 12), clBlack);
  SaveControlShot(Bar, "fatscrollbar-hot-arrow");
  Press(Bar, 12, 10);
  shot = Screen();
  // Down, the button keeps its colour and the triangle takes it, inside a black outline.
  EXPECT_EQ(At(shot, 3, 3), SColor);
  EXPECT_EQ(At(shot, 12, 12), SColor);
  EXPECT_EQ(At(shot, 12, 14), clBlack);
  SaveControlShot(Bar, "fatscrollbar-down-arrow");
  Release(Bar, 12, 10);

  // The default look of a new horizontal bar.
  auto* plain = new TFatScrollBar(F.Form);
  plain->SetParent(F.Form);
  plain->SetBounds(5, 5, 70, 18);
  // The travel is 70 - 2 * 18 - 18 = 16 pixels, and 40% of it is 6.4, rounded to 6. The scroller
  // therefore starts at 18 + 6 = 24.
  plain->SetPosition(40);
  SaveControlShot(plain, "fatscrollbar-default-horizontal");
  shot = Shot(F.Form);
  // The default look holds system colours, which must be resolved before they can equal a pixel.
  EXPECT_EQ(PixelOf(shot, 5 + 30, 5 + 9), ColorToRGB(clBtnFace));  // scroller (24, -1, 42, 19)
  EXPECT_EQ(PixelOf(shot, 5 + 50, 5 + 9), ColorToRGB(clWindow));   // track
}

TEST_F(FatScrollBarTest, PatternsPaintInPlaceOfColourUntilEmptied)
{
  ShowBar();
  // Red where x + y is even, blue where it is odd. The picture is repeated over the track: point
  // 12, 50 is red, its right neighbour blue, and 13, 51 red again.
  TBitmap checker;
  checker.SetSize(2, 2);
  checker.SetPixel(0, 0, clRed);
  checker.SetPixel(1, 1, clRed);
  checker.SetPixel(1, 0, clBlue);
  checker.SetPixel(0, 1, clBlue);
  Bar->StyleTrack()->Fill()->SetPatternCold(&checker);
  EXPECT_EQ(Bar->Paints, 1);
  QImage shot = Screen();
  EXPECT_EQ(At(shot, 12, 50), clRed);
  EXPECT_EQ(At(shot, 13, 50), clBlue);
  EXPECT_EQ(At(shot, 13, 51), clRed);
  EXPECT_EQ(At(shot, 12, 200), clRed);
  EXPECT_EQ(At(shot, 0, 50), BorderColor);  // the frame keeps its colour
  // An empty pattern hands the painting back to the colour, which the pattern had covered but not
  // changed.
  Bar->StyleTrack()->Fill()->SetPatternCold(nullptr);
  EXPECT_EQ(Bar->Paints, 2);
  shot = Screen();
  EXPECT_EQ(At(shot, 12, 50), clWhite);
  EXPECT_EQ(At(shot, 13, 50), clWhite);
}

TEST_F(FatScrollBarTest, OneRepaintPerEffectiveStyleChange)
{
  ShowBar();
  const std::vector<TStyleProperty*> styles = {Bar->StyleArrow(), Bar->StyleArrowButton(), Bar->StyleTrack(),
                                               Bar->StyleScroller()};
  for (TStyleProperty* style : styles) {
    for (TStateStyleProperty* layer : {style->Border(), style->Fill()}) {
      Bar->Paints = 0;
      // Writing back the value just read must not repaint, for the colour as for the style below
      // it.
      layer->SetColorHot(layer->ColorHot());
      layer->SetStyleDown(layer->StyleDown());
      EXPECT_EQ(Bar->Paints, 0);
      layer->SetColorDown(0x010203);
      EXPECT_EQ(Bar->Paints, 1);
      layer->SetStyleCold(bsCross);
      EXPECT_EQ(Bar->Paints, 2);
      layer->SetPatternHot(nullptr);  // empty already, yet notified
      EXPECT_EQ(Bar->Paints, 3);
    }
  }
  // The repaint shows the new look at once.
  Bar->Paints = 0;
  // The loop left every cold style at bsCross. It has to be solid again before the colour can be
  // expected at a single pixel.
  Bar->StyleScroller()->Fill()->SetStyleCold(bsSolid);
  Bar->StyleScroller()->Fill()->SetColorCold(clRed);
  EXPECT_EQ(Bar->Paints, 2);
  EXPECT_EQ(At(Screen(), 12, 103), clRed);

  // The bar hears of a style, never of its state objects; without the bar's handler the
  // change stops at the style.
  std::vector<TObject*> senders;
  // This takes the place of the bar's own handler on the track style. The change still arrives
  // with the style as sender, but the bar no longer hears of it and does not repaint.
  Bar->StyleTrack()->OnChange = [&](TObject* s) { senders.push_back(s); };
  Bar->Paints = 0;
  Bar->StyleTrack()->Fill()->SetColorHot(0x0A0B0C);
  EXPECT_EQ(senders, std::vector<TObject*>{Bar->StyleTrack()});
  EXPECT_EQ(Bar->Paints, 0);
}

// ---- Auto-repeat ------------------------------------------------------------------------------

TEST_F(FatScrollBarTest, HeldArrowStepsPerTickAndStopsAtTheEnd)
{
  ShowBar();
  // Two steps below Max, so the ticks that follow reach the end and then go beyond it.
  Bar->SetPosition(8);
  Changes.clear();
  Press(Bar, 12, 290);
  EXPECT_TRUE(Bar->RepeatTimer()->Enabled());
  EXPECT_EQ(Bar->Position(), 8);  // a press steps nothing by itself
  Tick(Bar);
  EXPECT_EQ(Bar->Position(), 9);
  Tick(Bar);
  EXPECT_EQ(Bar->Position(), 10);
  // At the end further ticks change nothing and report nothing, but the timer keeps running until
  // the button is released.
  Tick(Bar);
  Tick(Bar);
  EXPECT_EQ(Bar->Position(), 10);
  EXPECT_EQ(Changes.size(), 2u);  // nothing more fires at the end
  EXPECT_TRUE(Bar->RepeatTimer()->Enabled());
  Release(Bar, 12, 290);
  EXPECT_FALSE(Bar->RepeatTimer()->Enabled());

  // The back arrow steps down to Min.
  Bar->SetSmallChange(4);
  Bar->SetMin(1);
  Press(Bar, 12, 5);
  // The third tick would go from 2 to -2. It is cut to Min instead, and the fourth finds nothing
  // left to do.
  for (int i = 0; i < 4; ++i) Tick(Bar);
  EXPECT_EQ(Bar->Position(), 1);  // 10, 6, 2, then Min
  Release(Bar, 12, 5);
}

TEST_F(FatScrollBarTest, HeldTrackPagesUntilTheScrollerReachesThePointer)
{
  ShowBar();
  // Pages of two positions, so the scroller needs several ticks to reach the pointer.
  Bar->SetLargeChange(2);
  Bar->SetPosition(0);
  Changes.clear();
  Press(Bar, 12, 220);
  EXPECT_EQ(Bar->PressedPart(), spForwardTrack);
  std::vector<int> seen;
  // Two ticks more than the four that page. At Position 6 the scroller covers 164 to 186 and row
  // 220 is still track; at 8 it covers 211 to 233 and the pointer is on it.
  for (int i = 0; i < 6; ++i) {
    Tick(Bar);
    seen.push_back(Bar->Position());
  }
  // At 8 the scroller (0, 211, 25, 233) lies under the pointer: the next tick stops.
  EXPECT_EQ(seen, (std::vector<int>{2, 4, 6, 8, 8, 8}));
  EXPECT_EQ(Changes.size(), 4u);
  EXPECT_FALSE(Bar->RepeatTimer()->Enabled());
  // The mouse has not moved since the press. The states follow the scroller as it slides under the
  // resting pointer.
  EXPECT_EQ(Bar->PartState(spScroller), psHot);
  EXPECT_EQ(Bar->PartState(spForwardTrack), psCold);
  Release(Bar, 12, 220);
}

TEST_F(FatScrollBarTest, LeavingAPressedArrowStopsTheRepeatAndComingBackResumesIt)
{
  ShowBar();
  Press(Bar, 12, 290);
  Move(Bar, 50, 290);  // off the bar, button held
  EXPECT_EQ(Bar->PartState(spForwardArrow), psCold);
  // With the pointer off the pressed arrow a tick steps nothing, and afterwards the timer is off.
  Tick(Bar);
  EXPECT_EQ(Bar->Position(), 3);
  EXPECT_FALSE(Bar->RepeatTimer()->Enabled());
  Move(Bar, 12, 291);
  // The pressed part is remembered while the pointer is away, so returning with the button held
  // makes it down again without a new press.
  EXPECT_EQ(Bar->PartState(spForwardArrow), psDown);
  EXPECT_TRUE(Bar->RepeatTimer()->Enabled());
  Tick(Bar);
  EXPECT_EQ(Bar->Position(), 4);
  // Released away from it: the repeat stops, the part stays the pressed one until the next press.
  Release(Bar, 50, 291);
  EXPECT_FALSE(Bar->RepeatTimer()->Enabled());
  EXPECT_EQ(Bar->PressedPart(), spForwardArrow);
  // A new press replaces the remembered part.
  Press(Bar, 12, 50);
  EXPECT_EQ(Bar->PressedPart(), spBackTrack);
  Release(Bar, 12, 50);
}

TEST_F(FatScrollBarTest, PressOnTheRowSharedByTrackAndScrollerDrags)
{
  ShowBar();
  // Row 92 is the last row of the back track piece and the first of the scroller's rectangle. Both
  // turn down, but the scroller counts as the pressed part.
  Press(Bar, 12, 92);
  EXPECT_EQ(Bar->PressedPart(), spScroller);
  EXPECT_EQ(Bar->PartState(spBackTrack), psDown);
  EXPECT_EQ(Bar->PartState(spScroller), psDown);
  EXPECT_TRUE(Bar->RepeatTimer()->Enabled());  // started for the track piece
  // The timer runs although the scroller is held. The first tick must not page; it only switches
  // the timer off.
  Tick(Bar);
  EXPECT_EQ(Bar->Position(), 3);
  EXPECT_FALSE(Bar->RepeatTimer()->Enabled());
  // With nothing between the pointer and the rectangle's top, this is 10 * 128 / 238 = 5.4,
  // rounded to 5.
  Move(Bar, 12, 150);  // grabbed at the rectangle's top: (150 - 22) / 238 of Max
  EXPECT_EQ(Bar->Position(), 5);
  Release(Bar, 12, 150);
}

TEST_F(FatScrollBarTest, RealTimeRepeat)
{
  ShowBar();
  // Replaces the 9999 ms from ShowBar, since here the real timer has to fire.
  Bar->SetScrollInterval(200);
  Bar->SetPosition(0);
  // Released before one interval: nothing.
  Press(Bar, 12, 290);
  Release(Bar, 12, 290);
  // Longer than one interval, so a timer left running after the release would show as a step.
  QTest::qWait(250);
  EXPECT_EQ(Bar->Position(), 0);
  // Held for two and a half intervals: two steps. Moving over the held arrow does not start
  // the interval afresh.
  // The hold is timed by the clock, not by counting waits, which a busy machine stretches.
  Press(Bar, 12, 290);
  QElapsedTimer held;
  held.start();
  for (int i = 1; held.elapsed() < 500; ++i) {
    // The last wait is shortened to what remains of the 500 ms. The steps are due at 200 and 400
    // ms and a third at 600, so the release has about 100 ms to spare on either side.
    QTest::qWait(static_cast<int>(std::min<qint64>(50, 500 - held.elapsed())));
    // Switches between x = 13 and x = 12 so that every pass sends a real move within the arrow.
    Move(Bar, 12 + i % 2, 290);
  }
  Release(Bar, 12, 290);
  EXPECT_EQ(Bar->Position(), 2);
  QTest::qWait(250);
  EXPECT_EQ(Bar->Position(), 2);
}

// ---- Dragging ---------------------------------------------------------------------------------

TEST_F(FatScrollBarTest, DraggingFollowsThePointerAndStopsAtTheEnds)
{
  ShowBar();
  Press(Bar, 12, 100);
  EXPECT_EQ(Bar->PressedPart(), spScroller);
  // Only arrows and track pieces repeat; a press on the scroller alone starts no timer.
  EXPECT_FALSE(Bar->RepeatTimer()->Enabled());
  Move(Bar, 12, 150);
  EXPECT_EQ(Bar->Position(), 5);
  // Position 5 puts the scroller at offset 119, so its rectangle starts at 22 + 119 - 1 = 140. It
  // follows the rounded position, not the pointer's exact row.
  EXPECT_EQ(Str(Bar->PartRect(spScroller)), "(0, 140, 25, 162)");
  EXPECT_EQ(Bar->PartState(spScroller), psDown);  // no state changes while dragging
  const QImage shot = Screen();
  EXPECT_EQ(At(shot, 12, 150), SColor);
  EXPECT_EQ(At(shot, 12, 103), clWhite);

  struct TStep {
    int Y, Position;
  };
  // Grabbed 8 rows below the rectangle's top: Position = 10 * (y - 30) / 238.
  for (const TStep& s : {TStep{60, 1}, TStep{-40, 1}, TStep{20, 0}, TStep{-5, 0}, TStep{250, 9}, TStep{400, 9},
                         TStep{290, 9}, TStep{268, 10}})
    {
      Move(Bar, 12, s.Y);
      EXPECT_EQ(Bar->Position(), s.Position) << s.Y;
    }
  EXPECT_EQ(Changes.size(), 5u);  // 5, 1, 0, 9, 10
  Release(Bar, 40, 268);
  EXPECT_EQ(Bar->PressedPart(), spScroller);  // released away from it
  // The scroller is still remembered as the pressed part, so this shows that dragging depends on
  // the button being held and not on that memory alone.
  Move(Bar, 12, 150);
  EXPECT_EQ(Bar->Position(), 10);  // without the button nothing drags
}

TEST_F(FatScrollBarTest, HorizontalDragCountsFromTheScrollerItself)
{
  F.Show();
  auto* bar = new TFatScrollBar(F.Form);
  bar->SetParent(F.Form);
  bar->SetBounds(0, 20, 150, 18);  // travel 96
  // Grabbed 2 pixels into the scroller, which starts at 18. At 68 the offset is 68 - 2 - 18 = 48,
  // half of the travel, so the position is 50 of 100. Along this axis the rectangle has no extra
  // pixel, unlike the vertical one.
  Press(bar, 20, 9);
  Move(bar, 68, 9);
  EXPECT_EQ(bar->Position(), 50);
  EXPECT_EQ(Str(bar->PartRect(spScroller)), "(66, -1, 84, 19)");
  Release(bar, 68, 9);
}

// ---- Entering and leaving ---------------------------------------------------------------------

TEST_F(FatScrollBarTest, LeavingMakesEverythingColdAndReportsOnce)
{
  ShowBar();
  TLog log;
  Bar->OnMouseIn = [&](TObject* s) { log.push_back(s == Bar ? "in" : "in?"); };
  Bar->OnMouseOut = [&](TObject* s) { log.push_back(s == Bar ? "out" : "out?"); };
  Bar->OnMouseMove = [&](TObject*, TShiftState shift, int x, int y) {
    log.push_back("move " + std::to_string(x) + "," + std::to_string(y) + (shift.Empty() ? "" : " buttons"));
  };
  // Starts with the pointer on the form, so that the next move really enters the bar.
  Move(F.Form, 60, 30);
  Move(Bar, 12, 100);
  EXPECT_EQ(log, (TLog{"in", "move 12,100"}));
  EXPECT_EQ(Bar->PartState(spScroller), psHot);
  EXPECT_EQ(At(Screen(), 12, 103), HotColor);

  log.clear();
  const int paints = Bar->Paints;
  Move(F.Form, 60, 30);
  // Leaving arrives as a move to -1,-1, a point outside the vertical bar's parts, followed by the
  // single "out".
  EXPECT_EQ(log, (TLog{"move -1,-1", "out"}));
  EXPECT_EQ(Bar->PartState(spScroller), psCold);
  EXPECT_EQ(At(Screen(), 12, 103), SColor);
  // The scroller was painted cold again on its own, without a repaint of the whole bar.
  EXPECT_EQ(Bar->Paints, paints);

  // Entering repaints nothing until the first move over a part.
  log.clear();
  // The message carries no pointer position, so no part can turn hot from it.
  Bar->Perform(CM_MOUSEENTER);
  EXPECT_EQ(log, TLog{"in"});
  EXPECT_EQ(Bar->PartState(spScroller), psCold);
}

// ---- Cases the game never makes ---------------------------------------------------------------

TEST_F(FatScrollBarTest, EmptyRangeAndNoTravelKeepTheScrollerAtTheStart)
{
  ShowBar();
  // Must come before Max is lowered, because lowering Max leaves Position as it is and 3 would
  // then lie outside the range.
  Bar->SetPosition(0);
  Bar->SetMax(0);  // a range of one value
  // With Min equal to Max there is no range to divide by. The offset is 0, and the rectangle runs
  // from 22 - 1 = 21 to 22 + 20 + 1 = 43.
  EXPECT_EQ(Str(Bar->PartRect(spScroller)), "(0, 21, 25, 43)");
  Changes.clear();
  Press(Bar, 12, 30);
  // A drag far down the track, which would change the position if the range held more than one
  // value.
  Move(Bar, 12, 200);
  Release(Bar, 12, 200);
  EXPECT_EQ(Bar->Position(), 0);
  EXPECT_TRUE(Changes.empty());

  // A bar shrunk below arrows and scroller: nothing to travel.
  Bar->SetMax(10);
  Bar->SetPosition(6);
  Bar->SetBounds(BarLeft, BarTop, 25, 50);  // travel 50 - 44 - 20 < 0
  // Position is 6, yet the scroller is drawn at the start: a negative travel counts as none.
  EXPECT_EQ(Str(Bar->PartRect(spScroller)), "(0, 21, 25, 43)");
  Changes.clear();
  Press(Bar, 12, 30);
  // The drag must not turn the missing travel into a new position, so 6 is kept although the
  // scroller is drawn at the start.
  Move(Bar, 12, 45);
  Release(Bar, 12, 45);
  EXPECT_EQ(Bar->Position(), 6);
  EXPECT_TRUE(Changes.empty());
  SaveControlShot(Bar, "fatscrollbar-no-travel");
}
