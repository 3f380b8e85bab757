/*
 * Derives one colour from another by going to hue, saturation and lightness, shifting the
 * lightness and converting back.
 */
#include "FlatUtilitys.h"

#include <algorithm>

#include "HSLUtils.h"

TColor CalcAdvancedColor(TColor color, TColor original, TAdvColors percent, TColorCalcType calcType)
{
  if (percent == 0) return original;
  int h, s, l;
  RGBtoHSL(ColorToRGB(color), h, s, l);
  l += 10;
  l = calcType == darken ? l - percent : l + percent;
  return HSLtoRGB(h, s, std::clamp(l, 0, HLSMax));
}
