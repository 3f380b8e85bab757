// Layer-internal: the drawing the flat radio button (TFlatRadioButtonUnit.cpp) asks of the
// toolkit. TFlatRadioButtonUnitQt.cpp is the binding behind it.
#pragma once

#include <optional>

#include "Graphics.h"

// The round mark in the square `mark`, with smoothed edges: a one-pixel ring in `border`
// filled with `fill`, and a dot in `dot` in its middle when given (the button is checked).
void PaintRadioMark(TCanvas* canvas, const TRect& mark, TColor border, TColor fill, std::optional<TColor> dot);
