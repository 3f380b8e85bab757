// The fading label: its defaults and bounds, the fade step and the ticks, the blend, and what
// it shows on its parent (the background captured at its first paint, the caption blended
// over it at the design position).
#include <gtest/gtest.h>

#include <QTest>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "ControlsFixture.h"
#include "AlphaLabel.h"

namespace {

// One tick of the fade, as the timer delivers it.
void Tick(TAlphaLabel* l) { l->FadeTimer()->OnTimer(l->FadeTimer()); }

// The start screen's caption colour.
constexpr TColor Navy = 0x800000;

// The form's background picture: a light pattern of many colours, as a picture behind the
// start screen's captions would be.
TColor Bg(int x, int y) { return (0xB0 + x % 80) | ((0xB0 + (y * 3) % 80) << 8) | ((0xD0 + (x + y) % 48) << 16); }

// The blend of one pixel, channel by channel, rounded to the nearest integer.
TColor Mix(TColor t, TColor b, int a)
{
  TColor out = 0;
  for (int s = 0; s <= 16; s += 8) {
    const int tc = (t >> s) & 0xFF, bc = (b >> s) & 0xFF;
    out |= ((a * tc + (255 - a) * bc + 127) / 255) << s;
  }
  return out;
}

// A label that fails while painting its caption.
class TFailingLabel : public TAlphaLabel {
public:
  using TAlphaLabel::TAlphaLabel;

protected:
  void Paint() override
  {
    TAlphaLabel::Paint();
    throw Exception("caption failed");
  }
};

// A shown form with one fading label on it, made as a form description makes it (the start
// screen's settings, in their order). As on the start screen, the background picture comes
// with the form's creation event, after loading: the form's brush tiles it.
class AlphaLabelTest : public ::testing::Test {
protected:
  static constexpr int FormW = 320, FormH = 160;
  static constexpr int DesignLeft = 40, DesignTop = 60, LabelW = 254, LabelH = 72;
  TShownForm F{FormW, FormH};
  TBitmap Background;
  TAlphaLabel* Label = nullptr;

  template <class TLabelClass = TAlphaLabel>
  void Make(Byte alpha, TColor fontColor = Navy)
  {
    F.Form->BeginLoading();
    Label = new TLabelClass(F.Form);
    Label->SetParent(F.Form);
    Label->SetAutoSize(false);
    Label->SetBounds(DesignLeft, DesignTop, LabelW, LabelH);
    Label->SetCaption("Войти в сборник головоломок. В нем представлены все головоломки, встречающиеся в игре.");
    Label->SetWordWrap(true);
    Label->Font()->SetColor(fontColor);
    Label->Font()->SetHeight(-13);
    Label->Font()->SetStyle(TFontStyles{fsBold});
    Label->SetAlpha(alpha);
    Label->SetShowTime(500);
    Label->SetMinAlpha(0);
    Label->SetMaxAlpha(255);
    F.Form->EndLoading();
    Background.SetSize(FormW, FormH);
    for (int y = 0; y < FormH; ++y)
      for (int x = 0; x < FormW; ++x) Background.SetPixel(x, y, Bg(x, y));
    F.Form->Brush()->SetBitmap(&Background);
  }
  QImage Screen() const { return Shot(F.Form); }
  static bool InDesignRect(int x, int y)
  {
    return x >= DesignLeft && x < DesignLeft + LabelW && y >= DesignTop && y < DesignTop + LabelH;
  }
  // Pixels of the shot that differ from the background, inside and outside the design rect.
  static void CountChanged(const QImage& shot, int& inside, int& outside)
  {
    inside = outside = 0;
    for (int y = 0; y < FormH; ++y)
      for (int x = 0; x < FormW; ++x)
        if (PixelOf(shot, x, y) != Bg(x, y)) ++(InDesignRect(x, y) ? inside : outside);
  }
  // Points inside the design rect where the shot shows exactly `c`.
  static std::vector<QPoint> PointsOf(const QImage& shot, TColor c)
  {
    std::vector<QPoint> v;
    for (int y = DesignTop; y < DesignTop + LabelH; ++y)
      for (int x = DesignLeft; x < DesignLeft + LabelW; ++x)
        if (PixelOf(shot, x, y) == c) v.emplace_back(x, y);
    return v;
  }
};

}  // namespace

// ---- Settings ---------------------------------------------------------------------------------

TEST(AlphaLabelSettings, StartOpaqueTransparentWithAnIdleTimerAndTheOneSecondStep)
{
  TAlphaLabel label(nullptr);
  EXPECT_EQ(label.Alpha(), 255);
  EXPECT_EQ(label.MinAlpha(), 0);
  EXPECT_EQ(label.MaxAlpha(), 255);
  EXPECT_EQ(label.ShowTime(), 1000);
  EXPECT_TRUE(label.Transparent());
  EXPECT_FALSE(label.FadeTimer()->Enabled());
  EXPECT_EQ(label.FadeTimer()->Interval(), 10u);
  EXPECT_EQ(label.FadeTimer()->Owner(), &label);
  label.SetAlpha(0);
  label.FadeIn();
  EXPECT_TRUE(label.FadeTimer()->Enabled());
  Tick(&label);
  EXPECT_EQ(label.Alpha(), 3);  // 255 / 100 = 2.55
}

TEST(AlphaLabelSettings, BoundsRefuseToMeetOrCrossAndNeverRecomputeTheStep)
{
  TAlphaLabel label(nullptr);
  label.SetMinAlpha(255);  // equal to the upper bound
  EXPECT_EQ(label.MinAlpha(), 0);
  label.SetMaxAlpha(0);  // equal to the lower bound
  EXPECT_EQ(label.MaxAlpha(), 255);
  label.SetMinAlpha(200);
  EXPECT_EQ(label.MinAlpha(), 200);
  label.SetMaxAlpha(200);
  label.SetMaxAlpha(150);
  EXPECT_EQ(label.MaxAlpha(), 255);
  label.SetMaxAlpha(201);
  EXPECT_EQ(label.MaxAlpha(), 201);
  label.SetMinAlpha(201);
  label.SetMinAlpha(250);
  EXPECT_EQ(label.MinAlpha(), 200);

  // The step is still the one ShowTime 1000 gave with 0 and 255, and a fade still runs the
  // whole way, past both bounds.
  label.SetAlpha(0);
  label.FadeIn();
  Tick(&label);
  EXPECT_EQ(label.Alpha(), 3);
  label.SetAlpha(254);
  Tick(&label);
  EXPECT_EQ(label.Alpha(), 255);
  EXPECT_FALSE(label.FadeTimer()->Enabled());
  // Setting ShowTime again takes the bounds as they are now: 1 / 100, kept at 1.
  label.SetShowTime(1000);
  label.SetAlpha(0);
  label.FadeIn();
  Tick(&label);
  EXPECT_EQ(label.Alpha(), 1);
}

TEST(AlphaLabelSettings, StepFromShowTimeRoundsHalvesToEvenAndStaysWithinAByte)
{
  struct TCase {
    Word ShowTime;
    Byte Min, Max;
    int Step;
    const char* Why;
  };
  const TCase cases[] = {
      {500, 0, 255, 5, "5.1"},
      {1000, 0, 255, 3, "2.55"},
      {1020, 0, 255, 2, "2.5 goes to the even 2"},
      {100, 0, 35, 4, "3.5 goes to the even 4"},
      {10, 0, 255, 255, "the shortest time that fits"},
      {5099, 0, 255, 1, "the longest time that fits"},
      {5100, 0, 255, 1, "0.5 would give 0: a fade that never ends"},
      {65535, 0, 255, 1, "far too long"},
      {9, 0, 255, 255, "283 would not fit a byte"},
      {0, 0, 255, 255, "no time at all"},
      {1000, 200, 255, 1, "0.55 with narrow bounds"},
  };
  for (const TCase& c : cases) {
    TAlphaLabel label(nullptr);
    label.SetMaxAlpha(c.Max);
    label.SetMinAlpha(c.Min);
    label.SetShowTime(c.ShowTime);
    EXPECT_EQ(label.ShowTime(), c.ShowTime);
    label.SetAlpha(0);
    label.FadeIn();
    Tick(&label);
    EXPECT_EQ(label.Alpha(), c.Step) << c.ShowTime << " ms: " << c.Why;
    EXPECT_EQ(label.FadeTimer()->Enabled(), c.Step < 255) << c.ShowTime;
  }
}

// ---- Fading -----------------------------------------------------------------------------------

TEST_F(AlphaLabelTest, FadesInAndOutInFiftyOneTicksAndTurnsRoundWithoutAJump)
{
  Make(0);
  F.Show();
  std::vector<int> seen;
  Label->FadeIn();
  for (int i = 0; i < 60 && Label->FadeTimer()->Enabled(); ++i) {
    Tick(Label);
    seen.push_back(Label->Alpha());
  }
  std::vector<int> up;
  for (int a = 5; a <= 250; a += 5) up.push_back(a);
  up.push_back(255);
  EXPECT_EQ(seen, up);
  EXPECT_EQ(seen.size(), 51u);

  seen.clear();
  Label->FadeOut();
  EXPECT_TRUE(Label->FadeTimer()->Enabled());
  for (int i = 0; i < 60 && Label->FadeTimer()->Enabled(); ++i) {
    Tick(Label);
    seen.push_back(Label->Alpha());
  }
  std::vector<int> down;
  for (int a = 250; a >= 0; a -= 5) down.push_back(a);
  EXPECT_EQ(seen, down);

  // Out in the middle of a fade in: on from where it stands.
  Label->FadeIn();
  for (int i = 0; i < 3; ++i) Tick(Label);
  EXPECT_EQ(Label->Alpha(), 15);
  Label->FadeOut();
  seen.clear();
  for (int i = 0; i < 10 && Label->FadeTimer()->Enabled(); ++i) {
    Tick(Label);
    seen.push_back(Label->Alpha());
  }
  EXPECT_EQ(seen, (std::vector<int>{10, 5, 0}));
  EXPECT_FALSE(Label->FadeTimer()->Enabled());
}

TEST_F(AlphaLabelTest, FadesOnItsOwnTimerInRealTime)
{
  Make(0);
  F.Show();
  Label->FadeIn();
  EXPECT_TRUE(QTest::qWaitFor([&] { return !Label->FadeTimer()->Enabled(); }, 5000));
  EXPECT_EQ(Label->Alpha(), 255);
  int inside = 0, outside = 0;
  CountChanged(Screen(), inside, outside);
  EXPECT_GT(inside, 100);
  EXPECT_EQ(outside, 0);

  Label->FadeOut();
  EXPECT_TRUE(QTest::qWaitFor([&] { return !Label->FadeTimer()->Enabled(); }, 5000));
  EXPECT_EQ(Label->Alpha(), 0);
  CountChanged(Screen(), inside, outside);
  EXPECT_EQ(inside, 0);
  EXPECT_EQ(outside, 0);
}

// ---- Blend ----------------------------------------------------------------------------------

TEST(AlphaLabelBlend, MixesEachChannelRoundedAndGivesKeyedPixelsTheBackground)
{
  TAlphaLabel label(nullptr);
  struct TCase {
    Byte Alpha;
    TColor Text, Back, Want;
  };
  const TCase cases[] = {
      {128, 0x000000, 0xFFFFFF, 0x7F7F7F},
      {255, 0x000000, 0xFFFFFF, 0x000000},
      {0, 0x000000, 0xFFFFFF, 0xFFFFFF},
      {128, 0x0000FF, 0x00FF00, 0x007F80},  // red 128, green 127, blue 0
      {51, 0x336699, 0xCCAA88, Mix(0x336699, 0xCCAA88, 51)},
  };
  constexpr TColor Key = 0x102030;
  for (const TCase& c : cases) {
    TBitmap text, back;
    text.SetSize(3, 1);
    back.SetSize(3, 1);
    text.SetPixel(0, 0, Key);
    text.SetPixel(1, 0, c.Text);
    text.SetPixel(2, 0, Key);  // a caption pixel of exactly the key colour
    back.SetPixel(0, 0, 0x445566);
    back.SetPixel(1, 0, c.Back);
    back.SetPixel(2, 0, 0x778899);
    label.Blend(&back, &text, c.Alpha);
    EXPECT_EQ(text.GetPixel(1, 0), c.Want) << int(c.Alpha);
    EXPECT_EQ(text.GetPixel(0, 0), 0x445566) << int(c.Alpha);
    EXPECT_EQ(text.GetPixel(2, 0), 0x778899) << int(c.Alpha);
  }
}

// ---- What the parent shows ----------------------------------------------------------------------

TEST_F(AlphaLabelTest, LoadingMovesTheControlToTheCornerAndAlphaZeroShowsExactlyTheBackground)
{
  Make(0);
  EXPECT_EQ(Label->BoundsRect(), TRect(0, 0, LabelW, LabelH));
  F.Show();
  const QImage shot = Screen();
  int inside = 0, outside = 0;
  CountChanged(shot, inside, outside);
  EXPECT_EQ(inside, 0);
  EXPECT_EQ(outside, 0);  // the corner the control sits in shows the background too
}

TEST_F(AlphaLabelTest, AHiddenLabelDrawsNothingUntilShown)
{
  Make(0);
  Label->Hide();
  F.Show();
  Label->SetAlpha(255);
  int inside = 0, outside = 0;
  CountChanged(Screen(), inside, outside);
  EXPECT_EQ(inside, 0);
  Label->Show();
  QApplication::processEvents();
  CountChanged(Screen(), inside, outside);
  EXPECT_GT(inside, 100);
  EXPECT_EQ(outside, 0);
}

TEST_F(AlphaLabelTest, BlendsTheCaptionAtItsDesignPositionAsTheAlphaGoes)
{
  Make(255);
  F.Show();
  QImage shot = Screen();
  SaveControlShot(F.Form, "AlphaLabel-opaque");
  int inside = 0, outside = 0;
  CountChanged(shot, inside, outside);
  EXPECT_EQ(outside, 0);
  const std::vector<QPoint> solid = PointsOf(shot, Navy);
  EXPECT_GT(solid.size(), 200u);
  // Every pixel the caption leaves alone shows the background as it was.
  std::vector<QPoint> bare;
  for (int y = DesignTop; y < DesignTop + LabelH; ++y)
    for (int x = DesignLeft; x < DesignLeft + LabelW; ++x)
      if (PixelOf(shot, x, y) == Bg(x, y)) bare.emplace_back(x, y);
  EXPECT_GT(bare.size(), static_cast<std::size_t>(LabelW * LabelH / 2));

  for (int alpha : {128, 50, 200}) {
    Label->SetAlpha(static_cast<Byte>(alpha));
    shot = Screen();
    if (alpha == 128) SaveControlShot(F.Form, "AlphaLabel-mid-fade");
    for (const QPoint& p : solid)
      ASSERT_EQ(PixelOf(shot, p.x(), p.y()), Mix(Navy, Bg(p.x(), p.y()), alpha))
          << "alpha " << alpha << " at " << p.x() << ", " << p.y();
    for (const QPoint& p : bare) ASSERT_EQ(PixelOf(shot, p.x(), p.y()), Bg(p.x(), p.y())) << "alpha " << alpha;
    CountChanged(shot, inside, outside);
    EXPECT_EQ(outside, 0) << alpha;
  }
}

TEST_F(AlphaLabelTest, CaptionPixelsOfTheKeyColourShowTheBackgroundEvenWhenOpaque)
{
  // The caption is painted over the background, whose top-left pixel becomes the key: where
  // a caption of exactly that colour covers a pixel whole, the background shows, at the
  // first paint and at every later one. (Only the smoothed edges of its letters show.)
  const TColor key = Bg(DesignLeft, DesignTop);
  Make(255, key);
  F.Show();
  const QImage first = Screen();
  // Where a navy caption covers pixels whole.
  Label->Font()->SetColor(Navy);
  Label->SetAlpha(255);
  const std::vector<QPoint> solid = PointsOf(Screen(), Navy);
  ASSERT_GT(solid.size(), 200u);
  Label->Font()->SetColor(key);
  Label->SetAlpha(255);
  const QImage later = Screen();
  for (const QPoint& p : solid) {
    ASSERT_EQ(PixelOf(first, p.x(), p.y()), Bg(p.x(), p.y())) << p.x() << ", " << p.y();
    ASSERT_EQ(PixelOf(later, p.x(), p.y()), Bg(p.x(), p.y())) << p.x() << ", " << p.y();
  }
  int inside = 0, outside = 0;
  CountChanged(later, inside, outside);
  EXPECT_EQ(outside, 0);
}

TEST_F(AlphaLabelTest, TheCaptionsEdgesBlendWithADarkBackgroundWithoutAHalo)
{
  // Over a dark picture every pixel of the label lies between the caption's colour and the
  // background under it, channel by channel: no edge of a letter comes out lighter than
  // both (the light halo that smoothed edges leave when they are mixed with white).
  Make(255);
  const auto dark = [](int x, int y) -> TColor { return 0x30 + x % 24 + ((0x18 + y % 16) << 8) + ((0x20 + (x + y) % 20) << 16); };
  for (int y = 0; y < FormH; ++y)
    for (int x = 0; x < FormW; ++x) Background.SetPixel(x, y, dark(x, y));
  F.Form->Brush()->SetBitmap(&Background);
  F.Show();
  for (int alpha : {255, 128, 40, 255}) {
    Label->SetAlpha(static_cast<Byte>(alpha));
    const QImage shot = Screen();
    if (alpha == 128) SaveControlShot(F.Form, "AlphaLabel-dark-mid-fade");
    int light = 0, caption = 0;
    for (int y = DesignTop; y < DesignTop + LabelH; ++y)
      for (int x = DesignLeft; x < DesignLeft + LabelW; ++x) {
        const TColor p = PixelOf(shot, x, y), b = dark(x, y);
        if (p != b) ++caption;
        for (int s = 0; s <= 16; s += 8) {
          const int pc = (p >> s) & 0xFF, bc = (b >> s) & 0xFF, tc = (Navy >> s) & 0xFF;
          if (pc > std::max(bc, tc) + 1 || pc < std::min(bc, tc) - 1) {
            ++light;
            break;
          }
        }
      }
    EXPECT_EQ(light, 0) << "alpha " << alpha;
    EXPECT_GT(caption, 200) << "alpha " << alpha;
  }
}

TEST_F(AlphaLabelTest, KeepsTheBackgroundOfItsFirstPaint)
{
  Make(0);
  F.Show();
  (void)Screen();
  // The picture under the label changes and the window repaints; the label still blends
  // over what it saw first.
  Background.Canvas()->Brush()->SetColor(clRed);
  Background.Canvas()->FillRect(TRect(0, 0, FormW, FormH));
  F.Form->Brush()->SetBitmap(&Background);
  F.Form->Invalidate();
  QApplication::processEvents();
  const QImage shot = Screen();
  for (int y = 0; y < FormH; y += 3)
    for (int x = 0; x < FormW; x += 3)
      ASSERT_EQ(PixelOf(shot, x, y), InDesignRect(x, y) ? Bg(x, y) : clRed) << x << ", " << y;
}

TEST_F(AlphaLabelTest, ACaptionThatFailsToPaintIsStillBlendedOntoTheParent)
{
  std::vector<std::string> errors;
  Application->OnException = [&](TObject*, const Exception& e) { errors.push_back(e.Message()); };
  Make<TFailingLabel>(255);
  F.Show();
  const QImage shot = Screen();
  Application->OnException = nullptr;
  ASSERT_FALSE(errors.empty());
  EXPECT_EQ(errors[0], "caption failed");
  EXPECT_GT(PointsOf(shot, Navy).size(), 200u);
}
