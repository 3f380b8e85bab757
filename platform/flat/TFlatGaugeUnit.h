// The flat gauge of the flat component pack: a horizontal progress bar with an optional
// percentage text, windowless.
//
// The frame is ColorBorder, the background Color and the filled part BarColor, in
// proportion of Progress between MinValue and MaxValue. With ShowText the percentage done
// ("43%") is centred in the control's Font: in the font colour over the background and in
// the background colour over the bar.
#pragma once

#include "../vcl/Controls.h"
#include "FlatUtilitys.h"

class TFlatGauge : public TGraphicControl {
public:
  explicit TFlatGauge(TComponent* AOwner);

  // MinValue and MaxValue keep Min <= Max (a value past the other bound moves that bound
  // along); Progress is kept within them.
  int MinValue() const { return FMinValue; }
  void SetMinValue(int value);
  int MaxValue() const { return FMaxValue; }
  void SetMaxValue(int value);
  int Progress() const { return FProgress; }
  void SetProgress(int value);
  void AddProgress(int value) { SetProgress(FProgress + value); }
  // The whole percentage done, truncated; 0 when MinValue equals MaxValue.
  int PercentDone() const;

  bool ShowText() const { return FShowText; }
  void SetShowText(bool value);
  TColor ColorBorder() const { return FColorBorder; }
  void SetColorBorder(TColor value);
  TColor BarColor() const { return FBarColor; }
  void SetBarColor(TColor value);

protected:
  void Paint() override;

private:
  int FMinValue = 0;
  int FMaxValue = 100;
  int FProgress = 0;
  bool FShowText = true;
  TColor FColorBorder = clFlatBorder;
  TColor FBarColor = clFlatBorder;
};
