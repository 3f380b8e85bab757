// Layer-internal: the drawing the large button (dxButton.cpp) asks of the toolkit.
// dxButtonQt.cpp is the binding behind it.
#pragma once

#include "Graphics.h"

// The button's face on its canvas, the control's whole client area.
struct TdxButtonFace {
  int Width = 0;
  int Height = 0;
  // What shows in the corners: the parent's bitmap brush, tiled from the parent's origin
  // (`PatternOrigin` in the button's coordinates), or else `Background`.
  const TBrush* Pattern = nullptr;
  TPoint PatternOrigin;
  TColor Background = clBtnFace;
  // A rounded rectangle framed in `Frame`, shaded from `Top` to `Bottom`, with corners of
  // `Radius` pixels.
  TColor Top = clWhite;
  TColor Bottom = clWhite;
  TColor Frame = clBlack;
  double Radius = 2;
  // A fainter second frame inside the first marks the focus.
  bool Focused = false;
  // Smoothed edges (the high quality).
  bool Smooth = false;
};

void PaintDxButtonFace(TCanvas* canvas, const TdxButtonFace& face);
