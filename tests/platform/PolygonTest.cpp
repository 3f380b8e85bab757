// Polygons pixel by pixel: the inside filled by the top-left rule (a pixel whose centre lies
// on a left or top edge is in, one on a right or bottom edge is out), the one-pixel outline
// drawn over it. The triangles are the fat scroll bar's arrows, at the places the bar puts
// them: a hole in one of them shows to every player.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "Graphics.h"

namespace {

constexpr TColor Pen = clRed;
constexpr TColor Fill = clBlue;

// The pixels of `area` as text, one string per row: 'P' pen, 'B' brush, '.' untouched.
std::vector<std::string> Picture(const TBitmap& bmp, const TRect& area)
{
  std::vector<std::string> rows;
  for (int y = area.Top; y < area.Bottom; ++y) {
    std::string row;
    for (int x = area.Left; x < area.Right; ++x) {
      const TColor c = bmp.GetPixel(x, y);
      row += c == Pen ? 'P' : c == Fill ? 'B' : c == clWhite ? '.' : '?';
    }
    rows.push_back(row);
  }
  return rows;
}

std::string Joined(const std::vector<std::string>& rows)
{
  std::string s;
  for (const std::string& r : rows) s += "\n" + r;
  return s;
}

}  // namespace

TEST(Polygon, ScrollBarArrowsAreSolidInEveryOrientation)
{
  struct TCase {
    const char* Name;
    int Width, Height;
    std::vector<TPoint> Points;
    TRect Area;
    std::vector<std::string> Want;
  };
  const TCase cases[] = {
      // The text view's bar: 25 wide, ArrowWidth 22, ArrowStretch 37; the forward arrow
      // of a bar 30 high.
      {"up", 25, 30, {TPoint(12, 8), TPoint(9, 14), TPoint(16, 14)}, TRect(8, 7, 18, 16),
       {"..........",
        "....P.....",
        "...PBP....",
        "...PBP....",
        "..PBBBP...",
        "..PBBBBP..",
        ".PBBBBBP..",
        ".PPPPPPPP.",
        ".........."}},
      {"down", 25, 30, {TPoint(12, 22), TPoint(9, 16), TPoint(16, 16)}, TRect(8, 15, 18, 24),
       {"..........",
        ".PPPPPPPP.",
        ".PBBBBBP..",
        "..PBBBBP..",
        "..PBBBP...",
        "...PBP....",
        "...PBP....",
        "....P.....",
        ".........."}},
      // A new bar: horizontal, 150 x 18, ArrowWidth 18, ArrowStretch 35.
      {"left", 150, 18, {TPoint(6, 9), TPoint(12, 6), TPoint(12, 12)}, TRect(5, 5, 14, 14),
       {".........",
        "......PP.",
        "....PPBP.",
        "..PPBBBP.",
        ".PPBBBBP.",
        "...PPBBP.",
        ".....PPP.",
        ".......P.",
        "........."}},
      {"right", 150, 18, {TPoint(144, 9), TPoint(138, 6), TPoint(138, 12)}, TRect(137, 5, 146, 14),
       {".........",
        ".PP......",
        ".PBPP....",
        ".PBBBPP..",
        ".PBBBBPP.",
        ".PBBPP...",
        ".PPP.....",
        ".P.......",
        "........."}},
  };
  for (const TCase& c : cases) {
    TBitmap bmp;
    bmp.SetSize(c.Width, c.Height);  // white
    TCanvas* canvas = bmp.Canvas();
    canvas->Pen()->SetColor(Pen);
    canvas->Brush()->SetColor(Fill);
    canvas->Polygon(c.Points);
    EXPECT_EQ(Joined(Picture(bmp, c.Area)), Joined(c.Want)) << c.Name;
    // Nothing outside the area shown.
    int outside = 0;
    for (int y = 0; y < c.Height; ++y)
      for (int x = 0; x < c.Width; ++x)
        if (!c.Area.Contains(TPoint(x, y)) && bmp.GetPixel(x, y) != clWhite) ++outside;
    EXPECT_EQ(outside, 0) << c.Name;
  }
}

TEST(Polygon, WithoutAPenTheInsideFollowsTheTopLeftRuleAndSharedEdgesPaintOnce)
{
  // A square as a polygon fills what FillRect fills: the right and bottom edges stay out.
  // Cut along a diagonal, its two halves cover the same pixels, each pixel exactly once.
  const std::vector<TPoint> square = {TPoint(2, 3), TPoint(12, 3), TPoint(12, 11), TPoint(2, 11)};
  const std::vector<TPoint> halves[] = {{TPoint(2, 3), TPoint(12, 3), TPoint(2, 11)},
                                        {TPoint(12, 3), TPoint(12, 11), TPoint(2, 11)}};
  auto paint = [](const std::vector<TPoint>& pts) {
    auto bmp = std::make_unique<TBitmap>();
    bmp->SetSize(16, 16);
    bmp->Canvas()->Pen()->SetStyle(psClear);
    bmp->Canvas()->Brush()->SetColor(Fill);
    bmp->Canvas()->Polygon(pts);
    return bmp;
  };
  const auto whole = paint(square);
  const auto first = paint(halves[0]);
  const auto second = paint(halves[1]);
  for (int y = 0; y < 16; ++y)
    for (int x = 0; x < 16; ++x) {
      const bool inRect = x >= 2 && x < 12 && y >= 3 && y < 11;
      EXPECT_EQ(whole->GetPixel(x, y) == Fill, inRect) << x << ", " << y;
      const int times = (first->GetPixel(x, y) == Fill) + (second->GetPixel(x, y) == Fill);
      EXPECT_EQ(times, inRect ? 1 : 0) << x << ", " << y;
    }
}
