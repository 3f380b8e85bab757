/*
 * Converts packed colours to hue, saturation and lightness and back in integer arithmetic.
 * RGBtoHSL gives a grey the saturation 0 and a placeholder hue, and HSLtoRGB does not read the hue
 * in that case. For other colours HSLtoRGB works out a low and a high level, and HueToRGB places
 * each channel between them.
 */
#include "HSLUtils.h"

#include <algorithm>

namespace {

constexpr int RGBMax = 255;
constexpr int Undefined = HLSMax * 2 / 3;  // the hue of a grey

// Over hue 0..240 the level climbs from n1 to n2 up to 40, stays at n2 up to 120, falls back by
// 160 and then stays at n1. The caller may be up to one turn outside the range.
int HueToRGB(int n1, int n2, int hue)
{
  if (hue < 0) hue += HLSMax;
  if (hue > HLSMax) hue -= HLSMax;
  if (hue < HLSMax / 6) return n1 + ((n2 - n1) * hue + HLSMax / 12) / (HLSMax / 6);
  if (hue < HLSMax / 2) return n2;
  if (hue < HLSMax * 2 / 3) return n1 + ((n2 - n1) * (HLSMax * 2 / 3 - hue) + HLSMax / 12) / (HLSMax / 6);
  return n1;
}

}  // namespace

void RGBtoHSL(TColor color, int& hue, int& saturation, int& lightness)
{
  const int r = color & 0xFF, g = (color >> 8) & 0xFF, b = (color >> 16) & 0xFF;
  const int cMax = std::max({r, g, b}), cMin = std::min({r, g, b});
  lightness = ((cMax + cMin) * HLSMax + RGBMax) / (2 * RGBMax);
  if (cMax == cMin) {
    saturation = 0;
    hue = Undefined;
    return;
  }
  const int sum = cMax + cMin, diff = cMax - cMin;
  if (lightness <= HLSMax / 2)
    saturation = (diff * HLSMax + sum / 2) / sum;
  else
    saturation = (diff * HLSMax + (2 * RGBMax - sum) / 2) / (2 * RGBMax - sum);
  // Each delta is the channel's distance below the maximum, scaled to 0..40. Greys have returned
  // already, so diff is not 0. Pure red gives 0, 40 and 40, hence hue 0.
  const int rDelta = ((cMax - r) * (HLSMax / 6) + diff / 2) / diff;
  const int gDelta = ((cMax - g) * (HLSMax / 6) + diff / 2) / diff;
  const int bDelta = ((cMax - b) * (HLSMax / 6) + diff / 2) / diff;
  if (r == cMax) hue = bDelta - gDelta;
  else if (g == cMax) hue = HLSMax / 3 + rDelta - bDelta;
  else hue = 2 * HLSMax / 3 + gDelta - rDelta;
  if (hue < 0) hue += HLSMax;
  if (hue > HLSMax) hue -= HLSMax;
}

TColor HSLtoRGB(int hue, int saturation, int lightness)
{
  lightness = std::clamp(lightness, 0, HLSMax);
  saturation = std::clamp(saturation, 0, HLSMax);
  int r, g, b;
  if (saturation == 0) {
    r = g = b = lightness * RGBMax / HLSMax;
  } else {
    // magic2 is the high level and magic1 the low one. Lightness 120 with saturation 240 gives 240
    // and 0, so hue 0 becomes (255, 0, 0).
    const int magic2 = lightness <= HLSMax / 2
                           ? (lightness * (HLSMax + saturation) + HLSMax / 2) / HLSMax
                           : lightness + saturation - (lightness * saturation + HLSMax / 2) / HLSMax;
    const int magic1 = 2 * lightness - magic2;
    auto channel = [&](int h) {
      return std::clamp((HueToRGB(magic1, magic2, h) * RGBMax + HLSMax / 2) / HLSMax, 0, RGBMax);
    };
    r = channel(hue + HLSMax / 3);
    g = channel(hue);
    b = channel(hue - HLSMax / 3);
  }
  return static_cast<TColor>(r | (g << 8) | (b << 16));
}
