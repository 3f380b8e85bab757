#include <gtest/gtest.h>

#include "FlatUtilitys.h"
#include "HSLUtils.h"

TEST(FlatColors, HslRoundTripsAndKnownValues)
{
  struct Case {
    TColor rgb;
    int h, s, l;
  } cases[] = {
      {0x0000FF, 0, 240, 120},    // red
      {0x00FF00, 80, 240, 120},   // green
      {0xFF0000, 160, 240, 120},  // blue
      {0x7F7F7F, 160, 0, 120},    // a grey has the undefined hue, 2/3 of the scale
      {0xFFFFFF, 160, 0, 240},
      {0x000000, 160, 0, 0},
  };
  for (const Case& c : cases) {
    int h, s, l;
    RGBtoHSL(c.rgb, h, s, l);
    EXPECT_EQ(h, c.h) << std::hex << c.rgb;
    EXPECT_EQ(s, c.s) << std::hex << c.rgb;
    EXPECT_EQ(l, c.l) << std::hex << c.rgb;
    EXPECT_EQ(HSLtoRGB(h, s, l), c.rgb) << std::hex << c.rgb;
  }
}

TEST(FlatColors, AdvancedBorderColourDarkensTheLightness)
{
  // The list box's colour 0xE1EAEB with the default 40 percent.
  int h, s, l;
  RGBtoHSL(0xE1EAEB, h, s, l);
  TColor border = CalcAdvancedColor(0xE1EAEB, 0x8396A0, 40, darken);
  int h2, s2, l2;
  RGBtoHSL(border, h2, s2, l2);
  EXPECT_NEAR(l2, l + 10 - 40, 1);
  EXPECT_NEAR(h2, h, 2);
  EXPECT_EQ(CalcAdvancedColor(0xE1EAEB, 0x8396A0, 0, darken), 0x8396A0) << "0 percent keeps the border";
  EXPECT_EQ(CalcAdvancedColor(0x101010, 1, 100, darken), 0x000000) << "never below black";
  // A system colour is resolved first.
  EXPECT_EQ(CalcAdvancedColor(clBtnFace, 0, 10, darken), CalcAdvancedColor(ColorToRGB(clBtnFace), 0, 10, darken));
}
