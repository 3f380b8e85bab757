// Colour routines of the flat component pack.
#pragma once

#include "../vcl/SysColorNames.h"
#include "../vcl/System.h"

// The pack's own colours: a light grey face with a grey-blue frame.
constexpr TColor clFlatFace = 0xE1EAEB;
constexpr TColor clFlatBorder = 0x8396A0;

using TAdvColors = Byte;  // a percentage, 0..100

enum TColorCalcType { lighten, darken };

// The border colour derived from a control's colour: `color` (a system colour is resolved
// first) with its lightness on the 0..240 scale raised by 10 and then moved by `percent`
// (lowered for darken, raised for lighten), kept within 0..240; hue and saturation stay.
// A percent of 0 leaves `original` as it is.
TColor CalcAdvancedColor(TColor color, TColor original, TAdvColors percent, TColorCalcType calcType);
