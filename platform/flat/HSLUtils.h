// Conversions between RGB colours and hue, saturation and lightness on the 0..240 scale.
#pragma once

#include "../vcl/SysColorNames.h"

constexpr int HLSMax = 240;

// `color` is a plain 0x00BBGGRR colour (resolve system colours with ColorToRGB first).
void RGBtoHSL(TColor color, int& hue, int& saturation, int& lightness);
TColor HSLtoRGB(int hue, int saturation, int lightness);
