/*
 * Keeps an integer range and a position clamped into it, and draws them as a framed bar with a
 * percentage. A setter returns early on an unchanged value; otherwise it stores the value and
 * invalidates. Paint works out bar and text afresh from the three numbers.
 */
#include "TFlatGaugeUnit.h"

#include <algorithm>
#include <string>

#include "FlatPaint.h"

TFlatGauge::TFlatGauge(TComponent* AOwner) : TGraphicControl(AOwner)
{
  SetControlStyle(ControlStyle() + TControlStyle{csOpaque});
  SetColor(clWhite);
  SetBounds(Left(), Top(), 100, 25);
}

void TFlatGauge::SetMinValue(int value)
{
  if (value == FMinValue) return;
  FMinValue = value;
  // The bounds are put in order before the clamp, which is undefined for a low bound above the
  // high one. From 0..100 at 40, a minimum of 120 gives 120..120 at 120.
  FMaxValue = std::max(FMaxValue, value);
  FProgress = std::clamp(FProgress, FMinValue, FMaxValue);
  Invalidate();
}

void TFlatGauge::SetMaxValue(int value)
{
  if (value == FMaxValue) return;
  FMaxValue = value;
  FMinValue = std::min(FMinValue, value);
  FProgress = std::clamp(FProgress, FMinValue, FMaxValue);
  Invalidate();
}

void TFlatGauge::SetProgress(int value)
{
  value = std::clamp(value, FMinValue, FMaxValue);
  if (value == FProgress) return;
  FProgress = value;
  Invalidate();
}

int TFlatGauge::PercentDone() const
{
  // Widened before subtracting, as the distance between two int bounds can overflow int. With
  // 10..40 at 23 the result is 13 * 100 / 30 = 43.
  const long long range = static_cast<long long>(FMaxValue) - FMinValue;
  if (range <= 0) return 0;
  return static_cast<int>((static_cast<long long>(FProgress) - FMinValue) * 100 / range);
}

void TFlatGauge::SetShowText(bool value)
{
  if (value == FShowText) return;
  FShowText = value;
  Invalidate();
}

void TFlatGauge::SetColorBorder(TColor value)
{
  if (value == FColorBorder) return;
  FColorBorder = value;
  Invalidate();
}

void TFlatGauge::SetBarColor(TColor value)
{
  if (value == FBarColor) return;
  FBarColor = value;
  Invalidate();
}

void TFlatGauge::Paint()
{
  TCanvas* c = Canvas();
  const TRect r = ClientRect();
  c->Brush()->SetStyle(bsSolid);
  c->Brush()->SetColor(Color());
  c->FillRect(r);
  DrawFrame(c, r, FColorBorder, FColorBorder);

  const TRect inner(r.Left + 1, r.Top + 1, r.Right - 1, r.Bottom - 1);
  const long long range = static_cast<long long>(FMaxValue) - FMinValue;
  // Stays 0 for an empty range or a control too narrow to have an inside.
  int filled = 0;
  if (range > 0 && inner.Width() > 0)
    filled = static_cast<int>((static_cast<long long>(FProgress) - FMinValue) * inner.Width() / range);
  const TRect bar(inner.Left, inner.Top, inner.Left + filled, inner.Bottom);
  if (filled > 0) {
    c->Brush()->SetColor(FBarColor);
    c->FillRect(bar);
  }
  if (!FShowText) return;

  c->SetFont(Font());
  const AnsiString text = std::to_string(PercentDone()) + "%";
  const TSize ts = c->TextExtent(text);
  const int x = (r.Width() - ts.cx) / 2, y = (r.Height() - ts.cy) / 2;
  c->Brush()->SetStyle(bsClear);
  // The part of the text over the bar takes the background colour, the rest the font's.
  c->TextRect(TRect(bar.Right, inner.Top, inner.Right, inner.Bottom), x, y, text);
  if (filled > 0) {
    // Changed only once the background part is drawn. Both parts use the same x and y, so the two
    // clipped pieces meet as one text.
    c->Font()->SetColor(Color());
    c->TextRect(bar, x, y, text);
  }
}
